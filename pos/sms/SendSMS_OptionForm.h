// The SMS account settings ("短信帐户设置"): account, provider type, the two templates and when
// each is sent. Every key of [SMS] is written back when the window closes, whichever way (there is
// no cancel); the password sealed, never in the clear.
#pragma once

#include <QDialog>

class QButtonGroup;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

class TFormSendSMS_Option : public QDialog {
    Q_OBJECT
public:
    explicit TFormSendSMS_Option(QWidget* owner);

    QLineEdit* UserIdEdit;
    QLineEdit* PwdMsk;
    QLineEdit* UserNameEdit;
    QGroupBox* rbProviderType;
    QPlainTextEdit* RichEdit1;
    QGroupBox* rbSendWay1;
    QPlainTextEdit* RichEdit2;
    QGroupBox* rbSendWay2;
    QListWidget* ListBox1;
    QPlainTextEdit* Memo1;
    QPushButton* BitBtn2;

    // The chosen item of a radio group (-1 none), and choosing one.
    static int itemIndex(QGroupBox* group);
    static void setItemIndex(QGroupBox* group, int index);
    // The double click on a list entry: the entry, trimmed, at the caret of the last template box entered.
    void ListBox1DblClick();

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void writeSettings();
    bool written_ = false;
};
