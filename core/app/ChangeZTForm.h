// The account-set switch (also the reconnection after a lost network): the chosen set is connected
// on a connection of its own and the operator checked there; only then does it become the
// session's connection. A failure leaves the session on the set it had.
#pragma once

#include "app/Login.h"
#include "session/AccountSetList.h"

#include <QDialog>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TFormDM;

class TFormChangeZT : public QDialog {
    Q_OBJECT
public:
    TFormChangeZT(QWidget* parent, TFormDM& dm);
    ~TFormChangeZT() override;

    // What the caller does once the window is closed: 0 nothing (no switch, or one refused with the
    // session unchanged); 1 the program ends (the session's connection could not be brought back,
    // or a fourth wrong password); 2 switched (the caller reloads the settings).
    int SwitchResult() const { return switchResult_; }
    bool Connected() const { return bool(candidate_); }
    int FailedAttempts() const { return failedAttempts_; }

    void LoadAccountSetList();
    bool ConnectAccountSet();
    void btLoginClick();
    void btAccountClick();

    QComboBox* ComboBox_ZT;
    QLineEdit* Edit_LoginName;
    QLineEdit* Edit_Password;
    QPushButton* btLogin;
    QPushButton* btExit;
    QPushButton* btAccount;
    QLabel* lbMsg;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Makes the connected set the session's; false when it could not (told, or the program ends).
    bool takeOver(const OperatorLogin& op);

    TFormDM& dm_;
    LoginService service_;
    QList<AccountSetRow> sets_;
    std::unique_ptr<db::Connection> candidate_;  // the chosen set, connected, not yet the session's
    ConnectedSet set_;
    int failedAttempts_ = 0;
    int switchResult_ = 0;
};

// The user and account-set switches, under their class names.
void RegisterSwitchWindows();
