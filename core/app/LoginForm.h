// The login window: choose an account set, connect to it, check the operator, remember the login.
#pragma once

#include "session/AccountSetList.h"
#include "app/Login.h"

#include <QDialog>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

// The account-set box of the login and of the set switch: an item per named row, holding the
// row's place in the list.
void FillAccountSetBox(QComboBox* box, const QList<AccountSetRow>& rows);
// The chosen row's place, or -1 after telling why none can be taken.
int ChosenAccountSet(QWidget* owner, QComboBox* box, int rows);
// Tells why a set could not be connected ("提示：", warning icon).
void ShowConnectFailure(QWidget* owner, const LoginService::ConnectFailure& failure);
// The set on 'c' has no administrator password yet (LoginService::Check::NoAdminPassword): asks a
// new one twice and stores it. True when stored; 'chosen' then holds it.
bool SetFirstAdminPassword(QWidget* owner, db::Connection& c, QString& chosen);

class TFormLogin : public QDialog {
    Q_OBJECT
public:
    explicit TFormLogin(QWidget* parent = nullptr, const QString& captionSuffix = QString());
    // The front desk's login: its caption carries "-前台销售" after the title.
    static std::unique_ptr<TFormLogin> CreateForFrontDesk(QWidget* owner);

    // Opens the account-set management window; the program sets it (that window lives with the
    // administration tools).
    static std::function<void()> ShowAccountSetWindow;

    void btLoginClick();
    void btExitClick();
    void btAccountClick();
    void btHelpClick();
    void spClearListClick();
    void LoadAccountSetList();
    bool ConnectAccountSet();
    int FailedAttempts() const { return failedAttempts_; }
    bool Connected() const { return connected_; }

    QComboBox* ComboBox_ZT;
    QComboBox* DBLookupComboboxEh_LoginName;
    QLineEdit* Edit_Password;
    QCheckBox* CheckBox_User;
    QCheckBox* CheckBox_Password;
    QPushButton* spClearList;
    QPushButton* btLogin;
    QPushButton* btExit;
    QPushButton* btAccount;
    QPushButton* btHelp;
    QLabel* lbMsg;
    QPlainTextEdit* MemoInfo;
    QWidget* PanelHelp;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // F1/F2/F3 and Return of the window; false for any other key.
    bool windowKey(int key);
    void loginPicked(int index);
    void loadRemembered();
    QString typedLoginName() const;

    LoginService service_;
    QString captionSuffix_;
    QList<AccountSetRow> sets_;
    QList<RememberedLogin> remembered_;
    bool pendingAdministrator_ = false;
    bool connected_ = false;
    int failedAttempts_ = 0;
    bool filling_ = false;
};
