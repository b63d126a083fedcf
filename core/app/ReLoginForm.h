// Another operator takes over the session: the operator check of the login, then the login state
// and what follows the operator in the settings. Three wrong passwords close it with Cancel.
#pragma once

#include "app/Login.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class TFormDM;

class TFormReLogin : public QDialog {
    Q_OBJECT
public:
    TFormReLogin(QWidget* parent, TFormDM& dm);

    void BitBtn1Click();
    int FailedAttempts() const { return failedAttempts_; }

    QLineEdit* LabeledEdit1;  // login name
    QLineEdit* LabeledEdit2;  // password
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
    QLabel* Image1;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    TFormDM& dm_;
    LoginService service_;
    int failedAttempts_ = 0;
};
