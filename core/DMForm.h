// The data module: the connections, the two settings files and the login state that every window
// of the program reads, plus the few services of its own (start-up checks, worker jobs, reconnect).
#pragma once

#include "AsyncFunc.h"
#include "IniFile.h"
#include "db/Db.h"

#include <QDate>
#include <QLockFile>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <memory>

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
    // Ends the database use of a login. Default.ini is closed too: the login ends after this.
    void CloseAllConnections();
    // Reopens the account-set connection after a command failed because the connection was lost.
    void MainConnectionExecuteComplete(const db::DbError& error);

    // Settings files, open from start-up until CloseAllConnections.
    QString ProgramFolder;
    std::unique_ptr<IniFile> IniDefault;
    std::unique_ptr<IniFile> IniPrintFormat;
    // Where the single-instance lock lives (the user's runtime folder unless set before InitAppConfig).
    QString LockFolder;

    int SoftType = 2;
    QString ProductTitle;
    bool WholesaleMode = false;

    db::Connection MainConnection;  // the account set
    db::Connection ZTConnection;    // the account-set list
    QDate SessionDate;               // the business date: the database server's today
    QPointer<QWidget> MainForm;      // the main window, once it exists

private:
    std::unique_ptr<QLockFile> instanceLock_;
    bool reconnecting_ = false;
};

// The one data module of the process (tests make their own).
extern TFormDM* FormDM;
