// The on-site review "药师审方": a reviewing pharmacist of the prescription's department proves
// who they are by password or fingerprint and approves or returns the prescription. The typed
// password is checked against the employee's stored hash only at OK; it never fills a control.
// With the credential flag 1 the pharmacist's e-voucher is read through the insurance module,
// when it offers the reading. Enter moves to the next control.
#pragma once

#include <QDialog>

class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TFormDM;

namespace clinic {

class TFormXS_CF_Audit1 : public QDialog {
    Q_OBJECT
public:
    // verifyMode 0 fingerprint, otherwise password; credentialFlag 1 asks for the e-voucher.
    static TFormXS_CF_Audit1* CreateFor(QWidget* owner, TFormDM& dm, int credentialFlag, const QString& dept,
                                        const QString& prescriptionType, int verifyMode);

    void ComboBox_SFYSChange();
    void btGetTokenClick();
    void btSureClick();

    // Valid after OK.
    QString ReviewerName;
    QString ReviewResult;
    QString ReviewNote;
    QString ReviewerIdNumber;
    QString ReviewerNationalCode;
    QString ReviewerEcToken;

    QComboBox* ComboBox_SFYS;
    QLineEdit* Edit_GJBM;
    QLabel* Label_Password;
    QLineEdit* Edit_Password;
    QLineEdit* Edit_PZ;
    QRadioButton* RadioButton1;
    QRadioButton* RadioButton2;
    QPushButton* btGetToken;
    QPushButton* btSure;
    QPushButton* btCancel;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    TFormXS_CF_Audit1(QWidget* owner, TFormDM& dm, int credentialFlag, QString dept, QString prescriptionType,
                      int verifyMode);
    void ListReviewers();

    TFormDM& dm_;
    const int credentialFlag_;
    const QString dept_;
    const QString prescriptionType_;
    const int verifyMode_;
    QString reviewerCode_;
    QString reviewerTitle_;
    QString reviewerPost_;
    QString reviewerFingerprint_;
};

}  // namespace clinic
