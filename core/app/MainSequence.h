#pragma once

#include "base/FileUtils.h"  // EnsureRuntimeFolder

#include <QString>

#include <exception>
#include <functional>

class QTranslator;
class TFormDM;

// What a program runs once its operator is logged in and the insurance module started: its main
// window until it closes; returns the exit code.
using MainWindowStep = std::function<int(TFormDM& dm)>;

// The start-up of a GUI program from process start to the end of the message loop.
// programKind is "后台" for the back office and "前台" for the front desk. Without a step the
// back office's tabbed main window runs.
int RunMainSequence(int argc, char** argv, const QString& programKind);
int RunMainSequence(int argc, char** argv, const QString& programKind, const MainWindowStep& mainWindow);

// The part of the start-up after the application exists (tests run it in their own): the data
// module on the program folder, the single-instance lock, skin, login, insurance module, the
// core's windows, then the main-window step. 0 without running the step when the program is
// already running or the login did not succeed.
int RunLoggedInSequence(const QString& programFolder, const QString& programKind, const MainWindowStep& mainWindow);
// The back office's step: the entry log, the tabbed main window and its start-up tasks, the
// message loop.
int RunBackOfficeMainWindow(TFormDM& dm, const QString& programKind);

// Tells about an exception that escaped an event handler, before the program ends: the error's
// text (the driver's text for a database error) goes to the transaction log and into an error box;
// while a transaction is open only to the log.
void ReportEscapedException(std::exception_ptr error);


// What start-up found for a Chinese user interface.
struct ChineseSupport {
    bool translation = false;  // Qt's own texts (standard buttons, dialogs) in Chinese
    bool font = false;         // a font family that covers Simplified Chinese
    bool printFaces = false;   // the faces prints use for 宋体 and 黑体
};
// Makes Chinese (China) the default locale, loads Qt's qtbase_zh_CN from `folder` (Qt's
// translations folder when empty) into `translator`, which the caller keeps for the life of the
// application, and looks for a Chinese font and the print faces. None is fatal when missing: the
// program goes on and the log says what is missing.
ChineseSupport LoadChineseSupport(QTranslator& translator, const QString& folder = QString());
