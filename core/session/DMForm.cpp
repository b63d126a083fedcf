#include "session/DMForm.h"

#include "base/FileUtils.h"
#include "base/LogUtils.h"
#include "base/ProductLines.h"
#include "base/Prompter.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QHostInfo>
#include <QStyleFactory>

TFormDM* FormDM = nullptr;

TFormDM::TFormDM(const QString& programFolder, QObject* parent)
    : QObject(parent), ProgramFolder(programFolder)
{
    setObjectName(QStringLiteral("FormDM"));
    IniDefault = std::make_unique<IniFile>(QDir(programFolder).filePath(QStringLiteral("Default.ini")));
    IniPrintFormat = std::make_unique<IniFile>(QDir(programFolder).filePath(QStringLiteral("PrintFormat.ini")));
    // The user's runtime folder, as a named lock is per user session.
    LockFolder = EnsureRuntimeFolder();
    if (LockFolder.isEmpty())
        LockFolder = QDir::tempPath() + QStringLiteral("/pharmacy-") + qEnvironmentVariable("USER", QStringLiteral("user"));
    MainConnection.setErrorHandler([this](const db::DbError& e) { MainConnectionExecuteComplete(e); });
    if (!FormDM)
        FormDM = this;
}

TFormDM::~TFormDM()
{
    if (FormDM == this)
        FormDM = nullptr;
}

TFormDM::StartResult TFormDM::InitAppConfig(const QString& programKind)
{
    const IniFile& ini = *IniDefault;
    SoftType = ini.ReadInteger(QStringLiteral("Public"), QStringLiteral("SoftType"), 2);
    if (SoftType < 0 || SoftType > 2)
        return StartResult::InvalidProductLine;
    const ProductLine line = ProductLineOf(SoftType);
    ProductTitle = line.brand + ini.ReadString(line.section, line.nameKey, line.defaultName);

    // The lock is held for the life of the process; a crashed copy leaves a stale lock, which
    // QLockFile recognises by its dead process.
    const QString name = programKind + u'-' + ProductTitle;
    QString fileName = name;
    fileName.replace(u'/', u'_');
    QDir().mkpath(LockFolder);
    instanceLock_ = std::make_unique<QLockFile>(QDir(LockFolder).filePath(fileName + QStringLiteral(".lock")));
    instanceLock_->setStaleLockTime(0);
    if (!instanceLock_->tryLock(0)) {
        instanceLock_.reset();
        MsgBox(nullptr, QStringLiteral("程序已经运行!"), QStringLiteral("提示"), mb::Ok);
        return StartResult::AlreadyRunning;
    }

    const QString wholesale = QStringLiteral("批发版");
    WholesaleMode = ini.ReadString(QStringLiteral("Public"), QStringLiteral("VerType1"), QString()) == wholesale ||
                    ini.ReadString(QStringLiteral("Public"), QStringLiteral("VerType2"), QString()) == wholesale;
    return StartResult::Ok;
}

void TFormDM::EnableSkin()
{
    // Skins stand for a uniform look: the Fusion style on every platform.
    if (QStyle* style = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(style);
}

TAsyncFuncThread* TFormDM::RunAsync(TAsyncFuncThread::Work work, TAsyncFuncThread::Done done)
{
    auto* thread = new TAsyncFuncThread(std::move(work), std::move(done));
    thread->start();
    return thread;
}

TAsyncFuncThread* TFormDM::RunAsync(TAsyncFuncThread::DbWork work, TAsyncFuncThread::Done done)
{
    std::optional<db::ConnectParams> params;
    // Closed by a lost server too: the worker opens its own all the same.
    if (MainConnection.wanted())
        params = MainConnection.params();
    auto* thread = new TAsyncFuncThread(std::move(params), std::move(work), std::move(done));
    thread->start();
    return thread;
}

void TFormDM::CloseAllConnections()
{
    if (insurance_)
        insurance_->CloseSettlementForm();
    MainConnection.close();
    IniDefault.reset();
}

void TFormDM::MainConnectionExecuteComplete(const db::DbError& error)
{
    if (reconnecting_)
        return;
    if (!error.connectionLost() && !error.message().contains(QStringLiteral("连接失败")))
        return;
    // The connection reports a loss inside a posting only after its outermost guard has ended;
    // reopening earlier would let the rest of the posting run in autocommit.
    if (MainConnection.transactionDepth() > 0)
        return;
    reconnecting_ = true;
    MainConnection.close();
    try {
        MainConnection.reopen();
    } catch (const db::DbError& e) {
        // Told once: while the server stays away the connection tries again at each next
        // statement, whose own error reaches the window that ran it.
        // No prompt while a posting of this thread is open.
        if (db::OpenTransactions() == 0)
            MsgBox(nullptr, QStringLiteral("重连数据库发生错误：\n") + e.message(), QStringLiteral("错误"),
                   mb::IconError);
    }
    reconnecting_ = false;
}

QDateTime TFormDM::GetFileDateTime(const QString& fileName, int kind)
{
    const QFileInfo info(fileName);
    if (!info.exists())
        return {};
    QDateTime t;
    switch (kind) {
    case 0: t = info.birthTime().isValid() ? info.birthTime() : info.metadataChangeTime(); break;
    case 1: t = info.lastModified(); break;
    case 2: t = info.lastRead(); break;
    default: return {};
    }
    t = t.toLocalTime();
    const QTime time = t.time();
    return QDateTime(t.date(), QTime(time.hour(), time.minute(), time.second() / 2 * 2));
}

QDateTime TFormDM::GetServerNow()
{
    const QDateTime now = db::toDateTime(db::scalar(MainConnection, QStringLiteral("SELECT ") + MainConnection.dialect().now()));
    SessionDate = now.date();
    return now;
}

QString TFormDM::GetSessionDateText() const
{
    return SessionDate.toString(QStringLiteral("yyyyMMdd"));
}

void TFormDM::GetLocalIP()
{
    ComputerIP = QStringLiteral("0.0.0.0");
    ComputerName = QHostInfo::localHostName().left(100);
    const QHostInfo info = QHostInfo::fromName(ComputerName);
    if (info.error() != QHostInfo::NoError)
        return;
    for (const QHostAddress& a : info.addresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol)
            ComputerIP = a.toString();  // the last address listed wins
}

QString TFormDM::NewLogId(const QDateTime& at)
{
    return (at.isValid() ? at : QDateTime::currentDateTime()).toString(QStringLiteral("yyyyMMddhhmmsszzz"));
}

void TFormDM::WriteSystemLog(const QString& content)
{
    if (!MainConnection.isOpen())
        return;
    try {
        // Two entries within one millisecond (a switch logs the leaving and the new operator
        // at once) would share the key, and the second would be lost.
        QString id = NewLogId();
        if (id <= lastLogId_)
            id = QString::number(lastLogId_.toLongLong() + 1);
        lastLogId_ = id;
        const QDateTime time = GetServerNow();
        db::exec(MainConnection,
                 QStringLiteral("INSERT INTO GG_LOG (ID, LOGIN_TIME, BM, MC, CONTENT, COMPUTER_NAME, COMPUTER_IP) "
                                "VALUES (:id, :t, :bm, :mc, :content, :cn, :ip)"),
                 {{QStringLiteral("id"), id}, {QStringLiteral("t"), time}, {QStringLiteral("bm"), OperatorCode},
                  {QStringLiteral("mc"), OperatorName}, {QStringLiteral("content"), content},
                  {QStringLiteral("cn"), ComputerName}, {QStringLiteral("ip"), ComputerIP}});
    } catch (const db::DbError&) {
        // The log never interrupts its caller.
    }
}

namespace {
// A vendor's module that threw while starting is named in the day's log; the run goes on without one.
void WriteStartFailure(const QString& vendor, const QString& reason)
{
    try {
        WriteDebugLog(QStringLiteral("医保接口[") + vendor + QStringLiteral("]启动失败"), reason);
    } catch (...) {
    }
}
}  // namespace

void TFormDM::StartInsuranceModule()
{
    const QString& vendor = Settings.InsuranceVendor;
    // One live module: the earlier one (and the library it holds) goes before the next is made,
    // so it never answers for another vendor.
    insurance_.reset();
    try {
        if (auto module = InsuranceModules::Create(vendor)) {
            insurance_ = std::move(module);
            return;
        }
    } catch (const std::exception& e) {
        WriteStartFailure(vendor, QString::fromUtf8(e.what()));
        return;
    } catch (...) {
        WriteStartFailure(vendor, QString());
        return;
    }
    // A vendor set up without its module in this build is named once, not left to fail silently
    // at the first sale. "二维码" needs no module: the checkout reads the code itself.
    static QString told;
    if (vendor.isEmpty() || vendor == QStringLiteral("无") || vendor == insurance::kQrCode || vendor == told)
        return;
    told = vendor;
    MsgBox(MainForm, QStringLiteral("[") + vendor + QStringLiteral("]医保接口尚未提供！"), QStringLiteral("提示："),
           mb::IconWarning);
}

bool TFormDM::CheckInsuranceConfigured(QWidget* owner)
{
    if (Settings.InsuranceVendor != QStringLiteral("无"))
        return true;
    MsgBox(owner, QStringLiteral("请在[系统维护-账套选项-医保]中设置[接口类型]！"), QStringLiteral("提示："), mb::IconWarning);
    return false;
}

bool TFormDM::ReadInsuranceCard(QWidget* owner, QString& memberCard, QString& cardNumber, int mode)
{
    const QString& vendor = Settings.InsuranceVendor;
    if (vendor.isEmpty() || vendor == QStringLiteral("无"))
        return false;
    // 华倍 reads no card: its checkout asks for the person itself.
    if (vendor == QStringLiteral("华倍"))
        return true;
    if (!insurance::RequireRunning(owner, vendor, insurance_.get()))
        return false;
    return insurance_->ReadCard(owner, memberCard, cardNumber, mode);
}

void TFormDM::LoadSystemSettings()
{
    LoginContext ctx{MainConnection, IniDefault.get(), OperatorCode, LoginName, OtherRights, OperatorDept, SessionDate, {}};
    ::LoadSystemSettings(ctx);
    Settings = ctx.settings;
    OperatorDept = ctx.operatorDept;
}
