#include "YB_Nation.h"

#include "YB_ChangePassForm.h"
#include "YB_DyjcForm.h"
#include "YB_MBBA_ListForm.h"
#include "YB_NationSettlementForm.h"
#include "YB_PersonInfoForm.h"
#include "YB_ShowWarnsForm.h"

#include "db/RowSet.h"
#include "devices/Ferrox.h"
#include "session/DMForm.h"
#include "ui/WindowRegistry.h"

#include <QDialog>
#include <QFileInfo>
#include <QHostAddress>
#include <QProcess>
#include <QSysInfo>
#include <QTcpSocket>
#include <QUrl>

namespace nation {

QString FerroxExePath(const QString& programFolder, const QString& bits)
{
    return ferrox::ProgramPath(programFolder) + bits;
}

bool FerroxAnswers(const QString& serviceAddress, int timeoutMs)
{
    const QUrl url(serviceAddress.trimmed());
    const QString host = url.host().toLower();
    const bool loopback = host == QLatin1String("localhost") || QHostAddress(host).isLoopback();
    if (!url.isValid() || !loopback)
        return false;
    QTcpSocket socket;
    socket.connectToHost(host, quint16(url.port(80)));
    const bool answered = socket.waitForConnected(timeoutMs);
    socket.abort();
    return answered;
}

QString StartFerrox(const QString& programFolder, const QString& serviceAddress, bool is64Bit)
{
    if (FerroxAnswers(serviceAddress))
        return {};
    QString program = FerroxExePath(programFolder, is64Bit ? QStringLiteral("64") : QStringLiteral("32"));
    if (!QFileInfo::exists(program))
        program = FerroxExePath(programFolder, QString());
    if (!QFileInfo::exists(program))
        return {};
    if (!QProcess::startDetached(program, {QStringLiteral("-s")}, QFileInfo(program).absolutePath()))
        return {};
    return program;
}

}  // namespace nation

TYB_Nation::TYB_Nation(TFormDM& dm, std::shared_ptr<nation::ProvinceInterfaces> province)
    : dm_(dm), province_(std::move(province))
{
    const bool is64 = QSysInfo::currentCpuArchitecture().contains(QLatin1String("64"));
    ferroxStarted_ = nation::StartFerrox(dm_.ProgramFolder, dm_.Settings.YB_ServiceAddress, is64);
}

TYB_Nation::~TYB_Nation() = default;

bool TYB_Nation::ReadCard(QWidget* owner, QString& /*memberCard*/, QString& /*cardNumber*/, int /*mode*/)
{
    // Until the facade's card reading comes, a card button says so rather than doing nothing.
    WindowRegistry::SayMissing(owner, QStringLiteral("医保读卡"));
    return false;
}

TYB_NationService& TYB_Nation::Service()
{
    if (!service_)
        service_ = std::make_unique<TYB_NationService>(dm_, province_);
    return *service_;
}

TFormYB_NationSettlement& TYB_Nation::SettlementForm()
{
    if (!settlementForm_)
        settlementForm_ = std::make_unique<TFormYB_NationSettlement>(nullptr, dm_, Service());
    return *settlementForm_;
}

void TYB_Nation::CloseSettlementForm()
{
    if (settlementForm_)
        settlementForm_->SaveAndClose();
}

namespace {
// The department window's row as the filing reads it (BM, LB, MC).
void departmentRow(RowSet& row, const QString& code, const QString& classCode, const QString& name)
{
    for (const char* column : {"BM", "LB", "MC"})
        row.AddColumn(RowSet::Column{QString::fromLatin1(column), QStringLiteral("varchar")});
    const int r = row.Append();
    row.setValue(r, QStringLiteral("BM"), code);
    row.setValue(r, QStringLiteral("LB"), classCode);
    row.setValue(r, QStringLiteral("MC"), name);
}
}  // namespace

void TYB_Nation::UploadDepartment(QWidget* owner, const QString& code, const QString& classCode, const QString& name)
{
    RowSet row(dm_.MainConnection);
    departmentRow(row, code, classCode, name);
    Service().UploadDepartment(owner, row, 0);
}

void TYB_Nation::ChangeDepartment(QWidget* owner, const QString& code, const QString& classCode, const QString& name)
{
    RowSet row(dm_.MainConnection);
    departmentRow(row, code, classCode, name);
    Service().ChangeDepartment(owner, row, 0);
}

void TYB_Nation::AutoUploadInvoicing(const QString& deptId, const QDate& from, const QDate& to)
{
    Service().AutoUploadInvoicing(deptId, from, to);
}

void TYB_Nation::UploadTraceCodeBills(QWidget* owner, const QString& deptId, const QString& kind, const QDate& from,
                                      const QDate& to)
{
    Service().UploadTraceCodeBills(owner, deptId, kind, from, to);
}

TYB_Nation* NationInsurance(TFormDM& dm) { return dynamic_cast<TYB_Nation*>(dm.Insurance()); }

void RegisterNationalInsurance()
{
    InsuranceModules::Register(insurance::kNational, [] { return std::make_unique<TYB_Nation>(*FormDM); });
    WindowRegistry::Register(QStringLiteral("TFormYB_ChangePass"),
                             [](QWidget* owner, const QStringList&) { return new TFormYB_ChangePass(owner); });
    WindowRegistry::Register(QStringLiteral("TFormYB_ShowWarns"),
                             [](QWidget* owner, const QStringList&) { return new TFormYB_ShowWarns(owner, *FormDM); });
    WindowRegistry::Register(QStringLiteral("TFormYB_Dyjc"),
                             [](QWidget* owner, const QStringList&) { return new TFormYB_Dyjc(owner, *FormDM); });
    // The person dialog works for the running facade's service; without the facade there is none.
    WindowRegistry::Register(QStringLiteral("TFormYB_PersonInfo"), [](QWidget* owner, const QStringList&) -> QWidget* {
        TYB_Nation* nation = NationInsurance(*FormDM);
        return nation ? new TFormYB_PersonInfo(owner, *FormDM, nation->Service()) : nullptr;
    });
    RegisterChronicFilingWindows();
}
