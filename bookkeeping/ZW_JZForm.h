// "月末结转损益": the month-end close of the current period and the undo of the last one, over
// books/MonthEndClose.h. The login's copies of the period follow what the close stored.
#pragma once

#include <QDialog>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TFormDM;

class TFormZW_JZ : public QDialog {
    Q_OBJECT
public:
    TFormZW_JZ(QWidget* owner, TFormDM& dm);

    void ShowMsg();
    void GetRQ(bool withPicker);
    void BitBtn1Click();
    void BitBtn2Click();

    QPlainTextEdit* Memo1;
    QComboBox* ComboBox1;
    QLineEdit* Edit1;
    QDateEdit* DateTimePicker1;
    QLineEdit* Edit2;
    QLineEdit* Edit3;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
    QString ProfitAccount;
    QDate FirstDay, LastDay;

protected:
    // Enter moves to the next control; Esc closes.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void periodStored(int year, int month, int startMonth);
    TFormDM& dm_;
};
