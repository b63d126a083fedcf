// The remote review "药师审方": the logged-in pharmacist approves or returns a prescription opened
// from the review queue, proving it is them by fingerprint or by their own password. Enter moves
// to the next control.
#pragma once

#include <QDialog>

class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TFormDM;

namespace clinic {

class TFormXS_CF_Audit0 : public QDialog {
    Q_OBJECT
public:
    // verifyMode 0 fingerprint, otherwise the operator's password.
    static TFormXS_CF_Audit0* CreateFor(QWidget* owner, TFormDM& dm, int verifyMode);

    void btSureClick();

    // Valid after OK.
    QString ReviewResult;
    QString ReviewNote;
    QString ReviewerNationalCode;

    QLineEdit* Edit_PZ;
    QLabel* Label_Password;
    QLineEdit* Edit_Password;
    QRadioButton* RadioButton1;
    QRadioButton* RadioButton2;
    QPushButton* btSure;
    QPushButton* btCancel;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    TFormXS_CF_Audit0(QWidget* owner, TFormDM& dm, int verifyMode);

    TFormDM& dm_;
    const int verifyMode_;
};

}  // namespace clinic
