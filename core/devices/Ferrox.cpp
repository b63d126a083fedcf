/*
 * Enrols and checks fingers and stamps pictures, through a registered dialog or by running a
 * sibling program. The two fingerprint routines read the device setting anew at each call and
 * branch on it. With the sibling program, text travels through one exchange file: it is cleared or
 * rewritten before the run, then read and deleted after it. The answer is taken from that file
 * alone, as the result of the run is not looked at.
 */
#include "devices/Ferrox.h"

#include "base/IniFile.h"
#include "base/Prompter.h"
#include "base/RunAndWait.h"
#include "lists/Pickers.h"
#include "session/DMForm.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

namespace {

const QString kProgram = QStringLiteral("Ferrox/ferrox");
const QString kExchangeFile = QStringLiteral("Ferrox/Fingerprint.dat");
const QString kDialog = QStringLiteral("TFormFingerprint");
const QString kDialogDevice = QStringLiteral("设备(1)");
const QString kFerroxDevice = QStringLiteral("设备(2)");
const QString kHint = QStringLiteral("提示：");
// A template this short is no enrolment.
constexpr int kShortTemplate = 10;

// Without a loaded IniDefault the name is empty, which matches neither device and so counts as
// none.
QString device(const TFormDM& dm)
{
    return dm.IniDefault ? dm.IniDefault->ReadString(QStringLiteral("Public"), QStringLiteral("Fingerprint"), {})
                         : QString();
}

bool ferroxThere(const TFormDM& dm) { return QFileInfo(ferrox::ProgramPath(dm.ProgramFolder)).isFile(); }

void tellFerroxMissing(TFormDM& dm)
{
    MsgBox(dm.MainForm.data(), QStringLiteral("[Ferrox.exe]文件不存在！"), kHint, mb::IconWarning);
}

// The exchange file's first line, the file then removed; empty when there is none.
QString takeFirstLine(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QByteArray line = f.readLine();
    // Closed before the removal, because Windows refuses to delete a file that is still open.
    f.close();
    QFile::remove(path);
    // "1\r\n" becomes "1", so that callers can compare the bare text.
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}

// The template as the file's only line, in a file made new for the owner alone.
void writeExchangeFile(const QString& path, const QString& text)
{
    // NewOnly refuses a file that exists, so an old one has to go first; the owner-only
    // permissions then hold from the moment of creation.
    QFile::remove(path);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFile::ReadOwner | QFile::WriteOwner))
        throw std::runtime_error(QStringLiteral("cannot write %1: %2").arg(path, f.errorString()).toStdString());
    const QByteArray bytes = (text + QStringLiteral("\r\n")).toUtf8();
    // write() may do no more than fill Qt's buffer; flush() brings a full disk to light before the
    // other program reads the file.
    if (f.write(bytes) != bytes.size() || !f.flush()) {
        // Kept before remove(), which resets the file's error text.
        const QString reason = f.errorString();
        f.remove();
        throw std::runtime_error(QStringLiteral("cannot write %1: %2").arg(path, reason).toStdString());
    }
}

}  // namespace

namespace ferrox {

QString ProgramPath(const QString& programFolder) { return QDir(programFolder).filePath(kProgram); }
QString ExchangeFilePath(const QString& programFolder) { return QDir(programFolder).filePath(kExchangeFile); }

}  // namespace ferrox

QString RegisterFingerprint(TFormDM& dm)
{
    const QString chosen = device(dm);
    QString captured;
    if (chosen == kDialogDevice) {
        QVariantMap record;
        Pickers::Request request;
        request.args[QStringLiteral("Mode")] = QStringLiteral("1");
        request.record = &record;
        Pickers::Run(kDialog, request);
        captured = record.value(QStringLiteral("Template")).toString();
    } else if (chosen == kFerroxDevice) {
        if (!ferroxThere(dm)) {
            tellFerroxMissing(dm);
            return {};
        }
        // An answer left by an earlier command must not pass for this enrolment.
        const QString exchange = ferrox::ExchangeFilePath(dm.ProgramFolder);
        // When the old file cannot be deleted, the program is not started and the enrolment ends
        // empty.
        if (QFileInfo::exists(exchange) && !QFile::remove(exchange))
            return {};
        RunAndWait(ferrox::ProgramPath(dm.ProgramFolder), {QStringLiteral("-finger_register")}, 1);
        captured = takeFirstLine(exchange);
    }
    // Ten characters are dropped, eleven are kept. With no known device, captured is still empty
    // here and gives an empty result too.
    return captured.size() > kShortTemplate ? captured : QString();
}

bool VerifyFingerprint(TFormDM& dm, const QString& storedTemplate)
{
    if (storedTemplate.size() < kShortTemplate) {
        MsgBox(dm.MainForm.data(), QStringLiteral("请先在[基础资料-员工资料]中注册指纹信息！"), kHint, mb::IconWarning);
        return false;
    }
    const QString chosen = device(dm);
    if (chosen == kDialogDevice) {
        Pickers::Request request;
        request.args[QStringLiteral("Mode")] = QStringLiteral("2");
        request.args[QStringLiteral("Template")] = storedTemplate;
        return Pickers::Run(kDialog, request);
    }
    if (chosen != kFerroxDevice)
        return false;
    if (!ferroxThere(dm)) {
        tellFerroxMissing(dm);
        return false;
    }
    const QString exchange = ferrox::ExchangeFilePath(dm.ProgramFolder);
    writeExchangeFile(exchange, storedTemplate);
    // Should the program leave the file as it was, its first line is still the one-line template
    // of ten or more characters, which cannot equal "1", so the check fails.
    RunAndWait(ferrox::ProgramPath(dm.ProgramFolder), {QStringLiteral("-finger_verify")}, 1);
    // No answer file is no match.
    return takeFirstLine(exchange) == QLatin1String("1");
}

// Does not ask for the fingerprint device: stamping needs the program file to be there, whatever
// the setting says.
bool AddPictureWatermark(TFormDM& dm, const QString& picture, const QString& stamp)
{
    if (!ferroxThere(dm))
        return false;
    RunAndWait(ferrox::ProgramPath(dm.ProgramFolder), {QStringLiteral("-wartermark"), picture, stamp}, 1);
    return true;
}
