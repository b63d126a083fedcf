// The card password change of the platform's client: the old password, the new one twice. The
// caller reads LabeledEdit_OLD and LabeledEdit_NEW after an OK and clears them. (Not the
// operator's own login password: that is TFormChangePass.)
#pragma once

#include <QDialog>

class QKeyEvent;
class QLineEdit;
class QPushButton;

// The refusal of a new password and its repetition; empty when they can be taken.
QString CardPasswordRefusal(const QString& newPassword, const QString& verification);

class TFormYB_ChangePass : public QDialog {
    Q_OBJECT
public:
    explicit TFormYB_ChangePass(QWidget* owner);

    void BitBtn1Click();

    QLineEdit* LabeledEdit_OLD;
    QLineEdit* LabeledEdit_NEW;
    QLineEdit* LabeledEdit_V;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
