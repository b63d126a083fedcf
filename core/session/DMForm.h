// The data module: the connections, the two settings files and the login state that every window
// of the program reads, plus the few services of its own (start-up checks, worker jobs, reconnect).
#pragma once

#include "session/AsyncFunc.h"
#include "base/IniFile.h"
#include "session/InsuranceModules.h"
#include "session/SystemSettings.h"
#include "db/Db.h"

#include <QDate>
#include <QList>
#include <QLockFile>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <memory>

class QStackedWidget;
class QTabBar;

class TFormDM : public QObject {
    Q_OBJECT
public:
    enum class StartResult { Ok, InvalidProductLine, AlreadyRunning };

    // Opens Default.ini and PrintFormat.ini in the program folder. Both connections start closed.
    explicit TFormDM(const QString& programFolder, QObject* parent = nullptr);
    ~TFormDM() override;

    // Product line, title and wholesale mode from Default.ini, and the single-instance lock named
    // programKind + "-" + title. On AlreadyRunning the user has been told; the caller ends.
    StartResult InitAppConfig(const QString& programKind);
    void EnableSkin();
    // Starts work on a worker thread; done then runs on the GUI thread with the error text.
    TAsyncFuncThread* RunAsync(TAsyncFuncThread::Work work, TAsyncFuncThread::Done done);
    // The same for work on the account set: it gets a connection of its own, opened on the worker
    // thread with MainConnection's parameters and closed when it ends (never MainConnection,
    // which belongs to the GUI thread).
    TAsyncFuncThread* RunAsync(TAsyncFuncThread::DbWork work, TAsyncFuncThread::Done done);
    // Ends the database use of a login. Default.ini is closed too: the login ends after this.
    void CloseAllConnections();
    // Reopens the account-set connection after a command failed because the connection was lost.
    void MainConnectionExecuteComplete(const db::DbError& error);

    // The database server's date and time (SQLite: this computer's clock); sets SessionDate.
    QDateTime GetServerNow();
    // A file's time (kind 0 created, 1 last written, 2 last read) in local time, to the 2 seconds a
    // DOS date-time keeps; invalid when the file does not exist or the kind is unknown.
    static QDateTime GetFileDateTime(const QString& fileName, int kind);
    QString GetSessionDateText() const;  // "yyyymmdd"
    // This computer's name and address ("0.0.0.0" when its name does not resolve).
    void GetLocalIP();
    // Loads Default.ini and the account set's options after a login; starts from the defaults.
    void LoadSystemSettings();
    // Appends an event to the system log while connected; its errors never reach the caller.
    void WriteSystemLog(const QString& content);
    static QString NewLogId(const QDateTime& at = {});  // "yyyymmddhhnnsszzz"
    // The module of the configured insurance vendor (none for "无" or an unknown name).
    void StartInsuranceModule();
    bool CheckInsuranceConfigured(QWidget* owner);
    bool ReadInsuranceCard(QWidget* owner, QString& memberCard, QString& cardNumber, int mode);
    InsuranceModule* Insurance() const { return insurance_.get(); }
    // The insured person last read; the modules' card readings fill it.
    ::InsuredPerson InsuredPerson;
    // Child windows and their tabs in the main window. Tab 0 ("导航窗口") belongs to the navigator.
    void PlaceChildForm(QWidget* window, const QString& posMode, const QString& frameMode);
    void CreateChildTab(QWidget* window);
    void ActivateChildTab(QWidget* window);
    void CloseChildTab(QWidget* window);
    // The window of a tab (null for a tab whose window is gone, and for the navigator's).
    QWidget* ChildOfTab(int index) const;
    // Shows the window of the selected tab (the tab strip's change).
    void ShowTabWindow(int index);
    // The open child windows, in the order of their tabs.
    QList<QWidget*> ChildWindows() const;

    // The built-in administrator "admin" (the login keeps its name in lower case).
    bool IsAdmin() const { return LoginName == QLatin1String("admin"); }

    // Settings files, open from start-up until CloseAllConnections.
    QString ProgramFolder;
    std::unique_ptr<IniFile> IniDefault;
    std::unique_ptr<IniFile> IniPrintFormat;
    // Where the single-instance lock lives (the user's runtime folder unless set before InitAppConfig).
    QString LockFolder;

    int SoftType = 2;
    QString ProductTitle;
    bool WholesaleMode = false;

    // Login state: written by the login, read by every window when it acts.
    QString AccountSetName;
    int AccountSetKind = 0;  // GG_ZT.ZTType: 0 head office, 1 store
    int DBType = 0;          // 0 file (SQLite), other: server (PostgreSQL)
    int ServiceLine = 1;
    QString DatabaseName;    // the file's full path, or the server database
    QString DBUserID;
    QString DBServerName;
    QString LoginName;
    // A salted hash of the password typed at the last login or switch: what the screen lock
    // checks (a password change later leaves it alone). The password itself is not kept.
    QString LoginPasswordHash;
    QString OperatorCode;
    QString OperatorId;
    QString OperatorName;
    QString OperatorDept;
    QString MenuRights;
    QString BillRights;
    QString DeptRights;
    QString OtherRights;
    QString MachineCode;
    QString ComputerName;
    QString ComputerIP = QStringLiteral("0.0.0.0");
    // The national platform's local division codes, each followed by ",", then [YB] CenterCode:
    // built once by its service object.
    QString LocalAdmdvs;
    // The command number of the hot key matched by the last key press (0: none).
    int HotKeyCommand = 0;
    // Approval notices of the document windows ("审核通过成功！"); off while approving in bulk.
    bool ShowPostMessages = true;
    // The maker's contact data for the About window (installation values; empty hides it).
    QString VendorName;
    QString VendorAddress;
    QString VendorPhone;
    QString VendorWebsite;
    // Everything the settings loader fills (Default.ini and the account set's options).
    SystemSettings Settings;

    db::Connection MainConnection;  // the account set
    db::Connection ZTConnection;    // the account-set list
    QDate SessionDate;               // the business date: the database server's today
    QPointer<QWidget> MainForm;      // the main window, once it exists
    QPointer<QTabBar> MainPageControl;
    QPointer<QStackedWidget> ChildArea;

Q_SIGNALS:
    // A window saved rows of the table (its catalogue name): lists and trees shown from it follow.
    void TableChanged(const QString& table);

private:
    std::unique_ptr<QLockFile> instanceLock_;
    std::unique_ptr<InsuranceModule> insurance_;
    QList<QPointer<QWidget>> tabWindows_;  // one per tab of MainPageControl
    bool reconnecting_ = false;
    QString lastLogId_;  // the key of this program's last log entry
};

// The one data module of the process (tests make their own).
extern TFormDM* FormDM;
