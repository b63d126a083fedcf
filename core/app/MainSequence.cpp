/*
 * Takes a GUI program from process start to the end of its message loop, and decides how it ends
 * when an exception escapes an event handler. The outer sequence creates the application object,
 * which translators, fonts and windows need. The inner one builds the data module and hands it by
 * reference to the main-window step. Both objects live on the stack, so the data module is
 * destroyed before the application. Login must be accepted before the windows are registered and
 * the step runs, and the step's return value becomes the exit code.
 */
#include "app/MainSequence.h"
#include "app/ChangeZTForm.h"
#include "app/ChangePassForm.h"
#include "app/CheckCenterForm.h"

#include "ui/ChildForm.h"
#include "session/DMForm.h"
#include "app/LoginForm.h"
#include "app/MainForm.h"
#include "app/HelpForms.h"
#include "app/RemindForm.h"
#include "base/DateHelpers.h"
#include "base/LogUtils.h"
#include "db/Db.h"
#include "net/ApiService.h"
#include "net/Http.h"
#include "devices/SetupXPFormatForm.h"
#include "print/BillPrintValues.h"
#include "print/PrintFormatForms.h"
#include "print/PrintLabelForms.h"
#include "print/ReportDesigner.h"
#include "print/ReportEngine.h"
#include "ui/BLL_2.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QLocale>
#include <QTimer>
#include <QTranslator>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// An exception that escapes an event handler stops at its child window's boundary; anywhere else
// it is reported and ends the program.
class ProgramApplication : public QApplication {
public:
    using QApplication::QApplication;
    // Qt delivers events through this call, so the try block still knows the receiver when a
    // handler throws. CatchEscapedException is asked first; its true counts the event as handled
    // and the loop goes on.
    bool notify(QObject* receiver, QEvent* event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (...) {
            if (TChildForm::CatchEscapedException(receiver, event, std::current_exception()))
                return true;
            // The box runs an event loop; a second escape during it only ends the program.
            static bool reporting = false;
            if (!reporting) {
                reporting = true;
                ReportEscapedException(std::current_exception());
            }
            std::fprintf(stderr, "unhandled exception in an event handler; the program ends\n");
            // _Exit runs no destructors or exit handlers, so nothing unwinds through Qt's own
            // frames and no cleanup code works on half-changed state.
            std::_Exit(1);
        }
    }
};

// QApplication aborts the process when it cannot reach a display, so the environment is looked at
// first. QT_QPA_PLATFORM counts as well, because a platform such as "offscreen" needs no display
// server.
bool haveDisplay()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

}  // namespace

void ReportEscapedException(std::exception_ptr error)
{
    const QString text = ExceptionText(error);
    try {
        WriteDebugLog(QStringLiteral("程序错误"), text);
    } catch (const std::exception&) {
        // The box still tells the user.
    }
    // A modal box would keep the transaction and its locks open until somebody clicks it, so the
    // error stays in the log alone.
    if (db::OpenTransactions() > 0)
        return;
    MsgBox(QApplication::activeWindow(), QStringLiteral("程序发生错误，将要退出：\n") + text, QStringLiteral("出错信息"),
           mb::IconError);
}

ChineseSupport LoadChineseSupport(QTranslator& translator, const QString& folder)
{
    ChineseSupport found;
    // Qt's own texts (calendar, day and month names) are Chinese whatever the machine's locale;
    // dates the program shows or reads keep their own form (DateTimeUtils.h).
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    const QString dir = folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : folder;
    const QString name = QStringLiteral("qtbase_zh_CN");
    // The translator is installed only after a successful load. Qt keeps just the pointer, which
    // is why the object comes from the caller and must not be a local here.
    found.translation = translator.load(name, dir) && QCoreApplication::installTranslator(&translator);
    if (!found.translation)
        qWarning().noquote() << "start-up:" << name + QStringLiteral(".qm") << "not found in" << dir
                             << "- Qt's standard buttons and dialogs stay in English";
    found.font = !QFontDatabase::families(QFontDatabase::SimplifiedChinese).isEmpty();
    if (!found.font)
        qWarning().noquote() << "start-up: no installed font covers Simplified Chinese - Chinese texts may not show";
    const QStringList missingFaces = report::MissingPrintFaces();
    found.printFaces = missingFaces.isEmpty();
    if (!found.printFaces)
        qWarning().noquote() << "start-up: the print faces" << missingFaces.join(QStringLiteral(", "))
                             << "are not installed - text copied from printed PDFs may read wrong characters";
    return found;
}

int RunMainSequence(int argc, char** argv, const QString& programKind)
{
    return RunMainSequence(argc, argv, programKind,
                           [programKind](TFormDM& dm) { return RunBackOfficeMainWindow(dm, programKind); });
}

int RunMainSequence(int argc, char** argv, const QString& programKind, const MainWindowStep& mainWindow)
{
    if (!haveDisplay()) {
        std::fprintf(stderr, "No graphical display: set DISPLAY (X11) or WAYLAND_DISPLAY to run the program.\n");
        return 1;
    }
    EnsureRuntimeFolder();
    ProgramApplication app(argc, argv);
    QTranslator qtTexts;
    LoadChineseSupport(qtTexts);
    DateHelpers::InstallDateBoxTyping();
    return RunLoggedInSequence(QCoreApplication::applicationDirPath(), programKind, mainWindow);
}

int RunLoggedInSequence(const QString& programFolder, const QString& programKind, const MainWindowStep& mainWindow)
{
    // Dates are "yyyy-mm-dd" and times "hh:nn:ss" everywhere (see DateTimeUtils.h); the settings
    // files are opened in the program folder with the data module.
    TFormDM dm(programFolder);
    net::ConfigureTransport(*dm.IniDefault);
    // Start results other than Ok end the program with exit code 0, before the skin or the login
    // window appears.
    switch (dm.InitAppConfig(programKind)) {
    case TFormDM::StartResult::Ok: break;
    case TFormDM::StartResult::InvalidProductLine:
    case TFormDM::StartResult::AlreadyRunning: return 0;
    }
    QApplication::setApplicationName(dm.ProductTitle);
    dm.EnableSkin();

    {
        // The inner block destroys the login window before the main-window step starts. Leaving
        // the dialog without acceptance returns 0 and unwinds the data module.
        const std::unique_ptr<TFormLogin> login =
            programKind == QStringLiteral("前台") ? TFormLogin::CreateForFrontDesk(nullptr) : std::make_unique<TFormLogin>();
        if (login->exec() != QDialog::Accepted)
            return 0;
    }
    dm.StartInsuranceModule();

    RegisterPrintFormatWindows();
    report::RegisterReportDesigner();
    RegisterCloudWindows();
    RegisterCheckCenterWindow();
    RegisterSwitchWindows();
    RegisterRemindWindow();
    RegisterHelpWindows();
    RegisterPrintLabelWindows();
    RegisterPasswordWindows();
    RegisterTicketLayoutEditor();
    RegisterBillPrintVariables();
    return mainWindow(dm);
}

int RunBackOfficeMainWindow(TFormDM& dm, const QString& programKind)
{
    // The entry is logged once per login (not at every refresh of the main window).
    dm.WriteSystemLog(QStringLiteral("进入[") + programKind + u']');
    TFormMain main(programKind);
    main.CreateNavigator();
    QApplication::processEvents();
    main.showMaximized();
    // The timer can fire only once events are processed again, so the start-up tasks run inside
    // exec(), after the window has been asked to show. With main as the context object, the call
    // is dropped if the window is gone first.
    QTimer::singleShot(100, &main, &TFormMain::RunStartupTasks);
    try {
        return QApplication::exec();
    } catch (...) {
        return 1;
    }
}
