#include "YB_Nation.h"

#include "NationHttp.h"
#include "YB_ChangePassForm.h"
#include "YB_CatalogueForms.h"
#include "YB_CheckLedgerForm.h"
#include "YB_DyjcForm.h"
#include "YB_JxcUploadForm.h"
#include "YB_MBBA_ListForm.h"
#include "YB_NationSettlementForm.h"
#include "YB_PersonInfoForm.h"
#include "YB_QueryForms.h"
#include "YB_SettlementReportForms.h"
#include "YB_ShowWarnsForm.h"
#include "YB_MedInsureApi.h"
#include "YB_NationApi.h"
#include "YB_YPXXForm.h"

#include "db/RowSet.h"
#include "devices/Ferrox.h"
#include "session/DMForm.h"
#include "session/PrescriptionAssistant.h"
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

void TYB_Nation::LastEcVoucher(QString& ecToken, QString& regSn) const
{
    ecToken = service_ ? service_->EcToken : QString();
    regSn = service_ ? service_->RegSn : QString();
}

namespace {

// The assistant's actions over Ferrox's dispatcher, whatever vendor runs: the running facade's
// transport when the platform is the vendor, else one of its own.
class NationAssistant : public PrescriptionAssistant {
public:
    explicit NationAssistant(TFormDM& dm) : dm_(dm) {}
    bool MiTrxSubmit(const QString& prescriptionNumber, AssistantAnswer& answer) override
    {
        return answered(::MiTrxSubmit(api(), prescriptionNumber), answer);
    }
    bool MiTrxCreateQrcode(const QString& prescriptionNumber, const QString& deptCode, AssistantAnswer& answer) override
    {
        return answered(::MiTrxCreateQrcode(api(), prescriptionNumber, deptCode), answer);
    }
    bool MiTrxDownloadImage(const QString& hiRxno, AssistantAnswer& answer) override
    {
        return answered(::MiTrxDownloadImage(api(), hiRxno), answer);
    }

private:
    TYB_NationApi& api()
    {
        if (TYB_Nation* nation = NationInsurance(dm_))
            return *nation->Service().Api;
        if (!own_)
            own_ = std::make_unique<TYB_NationApi>(dm_);
        return *own_;
    }
    // The dispatcher's answer ("1" success, its output the action's data) in the assistant's
    // shape ("0" success). A transport failure is a refusal with its message, never a success.
    static bool answered(const QJsonObject& out, AssistantAnswer& answer)
    {
        const bool ok = nation::TextOf(out.value(QStringLiteral("code"))) == QLatin1String("1");
        answer.code = ok ? QStringLiteral("0") : QStringLiteral("-1");
        answer.message = nation::TextOf(out.value(QStringLiteral("message")));
        answer.data = ok ? out.value(QStringLiteral("output")).toVariant() : QVariant();
        return true;
    }
    TFormDM& dm_;
    std::unique_ptr<TYB_NationApi> own_;
};

}  // namespace

void RegisterNationalInsurance()
{
    InsuranceModules::Register(insurance::kNational, [] { return std::make_unique<TYB_Nation>(*FormDM); });
    PrescriptionAssistants::Register([] { return std::make_unique<NationAssistant>(*FormDM); });
    WindowRegistry::Register(QStringLiteral("TFormYB_ChangePass"),
                             [](QWidget* owner, const QStringList&) { return new TFormYB_ChangePass(owner); });
    WindowRegistry::Register(QStringLiteral("TFormYB_ShowWarns"),
                             [](QWidget* owner, const QStringList&) { return new TFormYB_ShowWarns(owner, *FormDM); });
    WindowRegistry::Register(QStringLiteral("TFormYB_Dyjc"),
                             [](QWidget* owner, const QStringList&) { return new TFormYB_Dyjc(owner, *FormDM); });
    RegisterNationalCatalogueWindow();
    // The person dialog works for the running facade's service; without the facade there is none.
    WindowRegistry::Register(QStringLiteral("TFormYB_PersonInfo"), [](QWidget* owner, const QStringList&) -> QWidget* {
        TYB_Nation* nation = NationInsurance(*FormDM);
        return nation ? new TFormYB_PersonInfo(owner, *FormDM, nation->Service()) : nullptr;
    });
    RegisterChronicFilingWindows();
    RegisterCheckLedgerWindow();
    RegisterPlatformQueryWindows();
    RegisterSettlementReportWindows();
    RegisterCatalogueWindows();
    RegisterJxcUploadWindow();
    // The menu's sign-in and sign-out: without the national module running the user is told so.
    WindowRegistry::RegisterCommand(QStringLiteral("YB_SignIn"), [](QWidget* owner) {
        TYB_Nation* nation = NationInsurance(*FormDM);
        if (insurance::RequireRunning(owner, insurance::kNational, nation))
            nation->SignIn(owner);
    });
    WindowRegistry::RegisterCommand(QStringLiteral("YB_SignOut"), [](QWidget* owner) {
        TYB_Nation* nation = NationInsurance(*FormDM);
        if (insurance::RequireRunning(owner, insurance::kNational, nation))
            nation->SignOut(owner);
    });
}

void TYB_Nation::UploadCatalogueMatches(QWidget* owner, const QString& drugCode)
{
    if (drugCode.isEmpty() && Service().District().Is(QStringLiteral("东软"))) {
        Service().SyncProducts(owner);
        return;
    }
    // The matches run from today to the same day a year on, by the database server's clock.
    const QDate today = dm_.GetServerNow().date();
    Service().UploadCatalogueMatches(owner, today.toString(QStringLiteral("yyyy-MM-dd")),
                                     today.addYears(1).toString(QStringLiteral("yyyy-MM-dd")), drugCode);
}

void TYB_Nation::RevokeCatalogueMatch(QWidget* owner, const QString& drugCode, const QString& code)
{
    Service().RevokeCatalogueMatch(owner, drugCode, code);
}

bool TYB_Nation::GetCumulativeInfo(QWidget* owner, const QString& personCode, const QString& settlementDate,
                                   QVariantMap& result)
{
    const QDate day = QDate::fromString(settlementDate.left(10), QStringLiteral("yyyy-MM-dd"));
    QJsonObject totals;
    if (!Service().CumulativeInfo(owner, personCode, day, totals) || totals.isEmpty())
        return false;
    result = totals.toVariantMap();
    return true;
}

namespace {
// The 东软 pushes run only on the platform under that district exactly.
bool neuSoftDistrict(const TFormDM& dm)
{
    return dm.Settings.InsuranceVendor == insurance::kNational && dm.Settings.YB_District == QStringLiteral("东软");
}
}  // namespace

bool TYB_Nation::SyncBillStock(QWidget* owner, const QString& kind, const QString& number, const QString& dataType,
                               const QList<BillStockLine>& lines)
{
    if (!neuSoftDistrict(dm_))
        return false;
    return Service().SyncDocumentStock(owner, kind, number, dataType, lines);
}

bool TYB_Nation::OffersStockSync() const { return neuSoftDistrict(dm_); }

bool TYB_Nation::SyncStock(QWidget* owner, const QString& deptCode)
{
    if (!neuSoftDistrict(dm_))
        return false;
    Service().SyncStock(owner, deptCode);
    return true;
}

bool TYB_Nation::uploadsAtCheckout() const
{
    const QString& district = dm_.Settings.YB_District;
    return district == QStringLiteral("广州") || district == QStringLiteral("山东") || district == QStringLiteral("东软");
}

bool TYB_Nation::uploadAtCheckout(QWidget* owner, const RowSet& header, const RowSet& lines, const RowSet* traceCodes,
                                  CheckoutSettlement& result)
{
    result.uploadOnly = true;
    const QString& district = dm_.Settings.YB_District;
    if (district == QStringLiteral("广州"))
        return Service().UploadGuangzhouSale(owner, header, lines);
    if (district == QStringLiteral("山东")) {
        if (traceCodes)
            return Service().UploadShandongSale(owner, header, lines, *traceCodes);
        RowSet none(dm_.MainConnection);
        none.Open(QStringLiteral("select UID, CODE from JG_JGDTB where 1=0"));
        return Service().UploadShandongSale(owner, header, lines, none);
    }
    if (district == QStringLiteral("东软"))
        return Service().SyncOrder(owner, header, lines);
    return false;
}
