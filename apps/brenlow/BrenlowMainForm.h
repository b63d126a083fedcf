// The reporter's main window: it sits in the tray, checks the site's public address on its timer
// and publishes a changed one under the company code (AddressReporter), and backs the default
// server account set up once a night (NightlyBackup). Minimise and close hide it to the tray; the
// program ends only through the tray's 退出, after a confirmation.
#pragma once

#include "BackupRestore.h"
#include "ReporterSettings.h"

#include <QDate>
#include <QDateTime>
#include <QMainWindow>
#include <functional>
#include <memory>

class IniFile;
class QAction;
class QLabel;
class QLineEdit;
class QLockFile;
class QMenu;
class QSystemTrayIcon;
class QTextBrowser;
class QTimer;
class QToolButton;

namespace brenlow {

class TFormMain : public QMainWindow {
    Q_OBJECT
public:
    struct Options {
        bool trayAvailable = true;                 // false: the window stays on screen
        std::function<bool()> online;              // the connection state (HasInternetConnection)
        std::function<QDateTime()> clock;          // the backup clock's time (now)
        BackupRestore::DumpProgram dump;           // how a server set is dumped
    };
    // program: the reporter's executable (the autostart entry's command).
    TFormMain(const QString& programFolder, const QString& program, Options options, QWidget* parent = nullptr);
    ~TFormMain() override;

    QToolButton* tbCmd = nullptr;
    QToolButton* tbOption = nullptr;
    QLineEdit* LabeledEdit_IP = nullptr;
    QTextBrowser* RichEdit1 = nullptr;
    QLabel* panels[3] = {};
    QMenu* PopupMenu1 = nullptr;
    QAction* pmCmd = nullptr;
    QAction* pmOption = nullptr;
    QAction* pmExit = nullptr;
    QTimer* Timer1 = nullptr;
    QTimer* Timer2 = nullptr;

    bool running() const { return running_; }
    // Whether the window is to be on screen after the start ("-auto" hides it; no account or no
    // tray shows it).
    bool showAtStart() const { return showAtStart_ || !tray_; }
    void setShowAtStart(bool show) { showAtStart_ = show; }
    QSystemTrayIcon* tray() const { return tray_; }
    const AddressReporter& reporter() const { return reporter_; }
    const NetHelper& net() const { return net_; }

    void LoadSettings();
    void tbCmdClick(bool bySender);
    void tbOptionClick();
    void pmExitClick();
    void Timer1Timer();
    void Timer2Timer();
    // The tray's double click: shows a hidden window, hides a shown one.
    void toggleWindow();

Q_SIGNALS:
    // The user confirmed the exit: the program ends.
    void exitRequested();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool StartService(bool bySender);
    bool StopService();
    void ShowServiceState();
    void SetTrayIcon(int mode);
    void setCommandCaption();

    QString programFolder_;
    QString program_;
    Options options_;
    std::unique_ptr<IniFile> ini_;
    NetHelper net_;
    AddressReporter reporter_;
    QSystemTrayIcon* tray_ = nullptr;
    bool running_ = false;
    bool busy_ = false;
    bool exiting_ = false;
    bool showAtStart_ = true;
    QDate lastBackup_;
};

// What the start of the program made: its one-instance lock and its window (none when another
// copy runs: then "程序已经运行!" was shown).
struct Started {
    std::unique_ptr<QLockFile> lock;
    std::unique_ptr<TFormMain> window;
};
// "-auto" or "/auto", in any letter case, among the arguments (the program's name left out).
bool HasAutoSwitch(const QStringList& arguments);
// The program's start: the lock "Brenlow" in lockFolder, the window, the service started; the
// window shown unless the switch says hidden and the tray can hold it.
Started StartBrenlow(const QString& programFolder, const QString& program, const QStringList& arguments,
                     const QString& lockFolder, TFormMain::Options options);

}  // namespace brenlow
