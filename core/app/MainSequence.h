#pragma once

#include "base/FileUtils.h"  // EnsureRuntimeFolder

#include <QString>

#include <exception>

class QTranslator;

// The start-up of a GUI program from process start to the end of the message loop.
// programKind is "后台" for the back office and "前台" for the front desk.
int RunMainSequence(int argc, char** argv, const QString& programKind);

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
