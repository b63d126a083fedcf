// 密码签字: an employee of a department (and the departments below it) holding a post chooses his
// name and types his password, checked as at login. Accepted: the properties "SignerCode" and
// "SignerName" hold the signer (what ShowSignDialog reads).
#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
class TFormDM;

class TFormSign : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString SignerCode MEMBER SignerCode)
    Q_PROPERTY(QString SignerName MEMBER SignerName)
public:
    TFormSign(QWidget* owner, TFormDM& dm, const QString& deptCode, const QString& post);

    void btSureClick();

    QString SignerCode;
    QString SignerName;
    QComboBox* ComboBox_User;
    QLineEdit* Edit_Password;
    QPushButton* btSure;
    QPushButton* btExit;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    TFormDM& dm_;
    QString dept_;
};

// Registers "TFormSign" (arguments: the department code, the post).
void RegisterSignDialog();
