/*
 * Carries one request to a sibling program and back through two files, in a fixed order: the
 * program is looked for, the input written, an earlier answer deleted, the program run, and the
 * first line of the new answer decoded. The object holds nothing but the two parts of the folder
 * path, so what one run leaves for the next lies on disk. The outcome tells the caller how far the
 * request got: NotSent means that the program was never started, while after Lost the request may
 * have been carried out.
 */
#include "HalvynExchange.h"

#include "RegionalText.h"

#include "base/IniFile.h"
#include "base/Prompter.h"
#include "base/RunAndWait.h"
#include "session/DMForm.h"
#include "ui/WaitCursor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QJsonArray>

#include <algorithm>

namespace regional {

namespace {

const QString kHint = QStringLiteral("提示：");
constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

void tell(QWidget* owner, const QString& text) { MsgBox(owner, text, kHint, mb::IconWarning); }

// A member read as text, whatever JSON type the program wrote it in.
QString textOf(const QJsonValue& v)
{
    // Tested by type because QJsonValue::toString() gives an empty text for a number or an object:
    // a retCode written as the number 1 would otherwise not count as a refusal.
    if (v.isString())
        return v.toString();
    if (v.isDouble())
        return ShortNumber(v.toDouble());
    if (v.isBool())
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    // A nested object or array goes on as compact JSON, so a caller can parse retData again.
    if (v.isObject())
        return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    if (v.isArray())
        return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    // Null and a missing member both come out empty; an answer without retData is therefore still
    // Answered.
    return {};
}

}  // namespace

HalvynExchange::HalvynExchange(QString programFolder, QString word)
    : programFolder_(std::move(programFolder)), word_(std::move(word))
{
}

QString HalvynExchange::InstallFolder(const TFormDM& dm)
{
    const QString set = dm.IniDefault ? dm.IniDefault->ReadString(QStringLiteral("YB"), QStringLiteral("HalvynFolder"),
                                                                  QString())
                                      : QString();
    return set.trimmed().isEmpty() ? dm.ProgramFolder : set.trimmed();
}

QString HalvynExchange::folder() const { return QDir(programFolder_).filePath(word_); }
QString HalvynExchange::program() const { return QDir(folder()).filePath(QStringLiteral("Halvyn")); }
QString HalvynExchange::inputFile() const { return QDir(folder()).filePath(QStringLiteral("input.txt")); }
QString HalvynExchange::outputFile() const { return QDir(folder()).filePath(QStringLiteral("output.txt")); }

QString HalvynExchange::TimeOutText() { return QStringLiteral("调用医保接口超时！"); }

HalvynExchange::Outcome HalvynExchange::Exchange(QWidget* owner, const QString& request, QString& answer,
                                                 int limitSeconds, bool secret)
{
    const QString exe = program();
    if (!QFileInfo(exe).isFile()) {
        tell(owner, QLatin1Char('[') + exe + QStringLiteral("]文件不存在！"));
        return Outcome::NotSent;
    }
    const QString input = inputFile();
    const QString output = outputFile();
    {
        // The block closes the file before the program is started on it.
        QFile f(input);
        const QByteArray bytes = ToGbk(request);
        // Owner-only before the request goes in: a 华倍 request carries the vendor's key.
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || !f.setPermissions(kOwnerOnly) ||
            f.write(bytes) != bytes.size() || !f.flush()) {
            tell(owner, QLatin1Char('[') + input + QStringLiteral("]文件无法写入：") + f.errorString());
            return Outcome::NotSent;
        }
    }
    if (QFileInfo::exists(output) && !QFile::remove(output)) {
        // An old answer read after this run would pass for its own.
        tell(owner, QLatin1Char('[') + output + QStringLiteral("]文件无法删除！"));
        return Outcome::NotSent;
    }
    bool timedOut = false;
    {
        WaitCursor busy;
        // Nothing is taken from the call but timedOut; a program that did not start is noticed by
        // the missing output file below.
        RunAndWait(exe, {word_}, 0, std::max(1, limitSeconds) * 1000, timedOut);
    }
    // Before the time-out is looked at, so that a killed run's request is deleted as well.
    if (secret)
        QFile::remove(input);
    if (timedOut)
        return Outcome::Lost;

    QFile out(output);
    if (!out.exists()) {
        tell(owner, QStringLiteral("调用医保接口失败，请安装.net Framework3.0或以上版本"));
        return Outcome::Refused;
    }
    if (!out.open(QIODevice::ReadOnly)) {
        tell(owner, QLatin1Char('[') + output + QStringLiteral("]文件无法读取：") + out.errorString());
        return Outcome::Refused;
    }
    // readLine() keeps the line end, so a line closed by CR LF loses first the LF, then the CR.
    QByteArray line = out.readLine();
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    if (line.trimmed().isEmpty()) {
        tell(owner, QStringLiteral("调用医保接口失败，[") + output + QStringLiteral("]文件没有内容！"));
        return Outcome::Refused;
    }
    const QJsonDocument doc = QJsonDocument::fromJson(FromGbk(line).toUtf8());
    if (!doc.isObject() || !doc.object().contains(QStringLiteral("retCode"))) {
        tell(owner, QStringLiteral("调用医保接口失败，[") + output + QStringLiteral("]的内容无法识别！"));
        return Outcome::Refused;
    }
    const QJsonObject o = doc.object();
    // Only "1" refuses; any other code passes as an answer.
    if (textOf(o.value(QStringLiteral("retCode"))) == QLatin1String("1")) {
        tell(owner, textOf(o.value(QStringLiteral("retMessage"))));
        return Outcome::Refused;
    }
    // answer is written here alone; after any other outcome it keeps what the caller had in it.
    answer = textOf(o.value(QStringLiteral("retData")));
    return Outcome::Answered;
}

}  // namespace regional
