#include "YB_QueryForms.h"

#include "YB_Nation.h"
#include "YB_NationService.h"

#include "base/Prompter.h"
#include "docs/DataUtils.h"
#include "session/DMForm.h"
#include "session/InsuranceModules.h"
#include "ui/BLL_2.h"
#include "ui/MsgUtils.h"
#include "ui/WindowRegistry.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>

namespace {

const QString kPsnNo = QStringLiteral("*人员编号：");
const QString kMdtrtId = QStringLiteral("*就诊ID：");

bool warnEmpty(QWidget* owner, const QLineEdit* edit, const char* label)
{
    return WarnIfEmpty(owner, edit->text(), QString::fromUtf8(label));
}

}  // namespace

// ---- 5101 ----

TFormYB_Ksxxcx::TFormYB_Ksxxcx(QWidget* owner, TFormDM& dm)
    : TFormYB_PlatformQuery(owner, dm, QStringLiteral("5101"), QStringLiteral("科室信息查询"))
{
    setObjectName(QStringLiteral("FormYB_Ksxxcx"));
    BtnCancel = AddButton(QStringLiteral("撤销"), "BtnCancel");
    connect(BtnCancel, &QPushButton::clicked, this, &TFormYB_Ksxxcx::BtnCancelClick);
}

bool TFormYB_Ksxxcx::Query(TYB_NationService& service, QJsonValue& answer)
{
    return service.QueryDepartments(this, answer);
}

void TFormYB_Ksxxcx::BtnCancelClick()
{
    if (!HasRows())
        return;
    if (!AskYesNo(this, QStringLiteral("您确信要撤销当前行科室吗？")))
        return;
    TYB_NationService* s = service();
    if (!s)
        return;
    // The platform answers the department as hosp_dept_codg / hosp_dept_name: the cancel takes
    // BM and MC when the report has them filled, else those, so it never sends an empty code.
    const auto either = [this](const char* own, const char* platform) {
        const QString value = RowText(QLatin1String(own));
        return value.isEmpty() ? RowText(QLatin1String(platform)) : value;
    };
    std::unique_ptr<RowSet> department = TDicService::CreateDictDataSet(dm_.MainConnection);
    const int row = department->Append();
    department->setValue(row, QStringLiteral("BM"), either("BM", "hosp_dept_codg"));
    department->setValue(row, QStringLiteral("MC"), either("MC", "hosp_dept_name"));
    s->RevokeDepartment(this, *department, row);
}

// ---- 5102 ----

TFormYB_Yzryxxcx::TFormYB_Yzryxxcx(QWidget* owner, TFormDM& dm)
    : TFormYB_PlatformQuery(owner, dm, QStringLiteral("5102"), QStringLiteral("医执人员信息查询"))
{
    setObjectName(QStringLiteral("FormYB_Yzryxxcx"));
    cbx_psn_type = AddCombo(QStringLiteral("*医务人员类别："), "cbx_psn_type");
    cbx_psn_type->addItems({QStringLiteral("医师"), QStringLiteral("护士"), QStringLiteral("药师"), QStringLiteral("医技人员")});
    cbx_psn_type->setCurrentIndex(0);
    edt_certno = AddEdit(QStringLiteral("证件号码："), "edt_certno");
    edt_prac_psn_name = AddEdit(QStringLiteral("执业人员姓名："), "edt_prac_psn_name");
    edt_prac_psn_code = AddEdit(QStringLiteral("执业人员代码："), "edt_prac_psn_code");
}

bool TFormYB_Yzryxxcx::Query(TYB_NationService& service, QJsonValue& answer)
{
    // The items stand for "1" to "4"; the box never stands on no item.
    const QString type = QString::number(qMax(0, cbx_psn_type->currentIndex()) + 1);
    return service.QueryPractitioners(this, type, edt_certno->text(), edt_prac_psn_name->text(),
                                      edt_prac_psn_code->text(), answer);
}

// ---- 5201 ----

TFormYB_Jzxxcx::TFormYB_Jzxxcx(QWidget* owner, TFormDM& dm)
    : TFormYB_PlatformQuery(owner, dm, QStringLiteral("5201"), QStringLiteral("就诊信息查询"))
{
    setObjectName(QStringLiteral("FormYB_Jzxxcx"));
    AddPeriod(QStringLiteral("日期范围："));
    DBLookupComboboxEh_YLLB = AddCombo(QStringLiteral("*医疗类别："), "DBLookupComboboxEh_YLLB");
    FillCodeBox(DBLookupComboboxEh_YLLB, *TDicService::GetDictDataSet(dm.MainConnection, QStringLiteral("BM_YLLB"), 2));
    DBLookupComboboxEh_YLLB->setCurrentIndex(0);
    edt_psn_no = AddEdit(kPsnNo, "edt_psn_no");
    edt_mdtrt_id = AddEdit(QStringLiteral("就诊ID："), "edt_mdtrt_id");
    BtnFallback = AddButton(QStringLiteral("撤销"), "BtnFallback");
    connect(BtnFallback, &QPushButton::clicked, this, &TFormYB_Jzxxcx::BtnFallbackClick);
}

bool TFormYB_Jzxxcx::CheckInputs()
{
    return !WarnIfNotChosen(this, CodeOf(DBLookupComboboxEh_YLLB), QStringLiteral("医疗类别")) &&
           !warnEmpty(this, edt_psn_no, "人员编号");
}

bool TFormYB_Jzxxcx::Query(TYB_NationService& service, QJsonValue& answer)
{
    return service.QueryVisits(this, edt_psn_no->text(), DateTimePicker1->date(), DateTimePicker2->date(),
                               CodeOf(DBLookupComboboxEh_YLLB), edt_mdtrt_id->text(), answer);
}

void TFormYB_Jzxxcx::BtnFallbackClick()
{
    if (!HasRows())
        return;
    TYB_NationService* s = service();
    if (!s || !s->Guard(this))
        return;
    if (s->CancelOutpatientRegister(this, RowText(QStringLiteral("mdtrt_id")), RowText(QStringLiteral("ipt_otp_no")),
                                    RowText(QStringLiteral("psn_no")), {}, {}))
        ShowMessageInfo(this, QStringLiteral("门诊挂号撤销成功！"));
}

// ---- 5202 ----

TFormYB_Zdxxcx::TFormYB_Zdxxcx(QWidget* owner, TFormDM& dm)
    : TFormYB_PlatformQuery(owner, dm, QStringLiteral("5202"), QStringLiteral("诊断信息查询"))
{
    setObjectName(QStringLiteral("FormYB_Zdxxcx"));
    edt_psn_no = AddEdit(kPsnNo, "edt_psn_no");
    edt_mdtrt_id = AddEdit(kMdtrtId, "edt_mdtrt_id");
}

bool TFormYB_Zdxxcx::CheckInputs()
{
    return !warnEmpty(this, edt_psn_no, "人员编号") && !warnEmpty(this, edt_mdtrt_id, "就诊ID");
}

bool TFormYB_Zdxxcx::Query(TYB_NationService& service, QJsonValue& answer)
{
    return service.QueryDiagnoses(this, edt_psn_no->text(), edt_mdtrt_id->text(), answer);
}

// ---- 5203 ----

TFormYB_Jsxxcx::TFormYB_Jsxxcx(QWidget* owner, TFormDM& dm)
    : TFormYB_PlatformQuery(owner, dm, QStringLiteral("5203"), QStringLiteral("结算信息查询"))
{
    setObjectName(QStringLiteral("FormYB_Jsxxcx"));
    edt_psn_no = AddEdit(kPsnNo, "edt_psn_no");
    edt_mdtrt_id = AddEdit(kMdtrtId, "edt_mdtrt_id");
    BtnFallback = AddButton(QStringLiteral("撤销"), "BtnFallback");
    connect(BtnFallback, &QPushButton::clicked, this, &TFormYB_Jsxxcx::BtnFallbackClick);
}

bool TFormYB_Jsxxcx::CheckInputs()
{
    return !warnEmpty(this, edt_psn_no, "人员编号") && !warnEmpty(this, edt_mdtrt_id, "就诊ID");
}

bool TFormYB_Jsxxcx::Query(TYB_NationService& service, QJsonValue& answer)
{
    return service.QuerySettlements(this, edt_psn_no->text(), edt_mdtrt_id->text(), answer);
}

void TFormYB_Jsxxcx::BtnFallbackClick()
{
    if (!HasRows())
        return;
    QString psnNo = RowText(QStringLiteral("psn_no"));
    if (psnNo.isEmpty())
        psnNo = edt_psn_no->text();
    const QString medType = RowText(QStringLiteral("med_type"));
    const QString mdtrtId = RowText(QStringLiteral("mdtrt_id"));
    const QString setlId = RowText(QStringLiteral("setl_id"));
    const QString area = RowText(QStringLiteral("insu_optins"));
    Canceller cancel = canceller_;
    if (!cancel) {
        TYB_Nation* nation = NationInsurance(dm_);
        if (!nation) {
            MsgBox(this, QStringLiteral("[") + insurance::kNational + QStringLiteral("]医保接口尚未提供！"),
                   QStringLiteral("提示："), mb::IconWarning);
            return;
        }
        cancel = [nation](QWidget* owner, const QString& m, const QString& p, const QString& v, const QString& s,
                          const QString& r, const QString& a, SettlementOutcome& out) {
            return nation->CancelSettlement(owner, m, p, v, s, r, a, out);
        };
    }
    // The platform's money moves and the local record stays as it was: the log is what the
    // reconciliation finds it by.
    dm_.WriteSystemLog(QStringLiteral("医保撤销结算：人员 %1，就诊ID %2，结算ID %3，开始").arg(psnNo, mdtrtId, setlId));
    SettlementOutcome out;
    const bool ok = cancel(this, medType, psnNo, mdtrtId, setlId, QString(), area, out);
    dm_.WriteSystemLog(
        QStringLiteral("医保撤销结算：人员 %1，就诊ID %2，结算ID %3，%4，撤销结算ID %5，报文ID %6")
            .arg(psnNo, mdtrtId, setlId,
                 ok ? QStringLiteral("成功") : out.unknown ? QStringLiteral("结果不明") : QStringLiteral("失败"),
                 out.SettlementNumber, out.BusinessSequence));
    if (ok)
        ShowMessageInfo(this, QStringLiteral("撤销结算成功！"));
}

// ---- 5204 ----

TFormYB_Fymxcx::TFormYB_Fymxcx(QWidget* owner, TFormDM& dm)
    : TFormYB_PlatformQuery(owner, dm, QStringLiteral("5204"), QStringLiteral("费用明细查询"))
{
    setObjectName(QStringLiteral("FormYB_Fymxcx"));
    edt_psn_no = AddEdit(kPsnNo, "edt_psn_no");
    edt_mdtrt_id = AddEdit(kMdtrtId, "edt_mdtrt_id");
    edt_setl_id = AddEdit(QStringLiteral("结算ID："), "edt_setl_id");
}

bool TFormYB_Fymxcx::CheckInputs()
{
    return !warnEmpty(this, edt_psn_no, "人员编号") && !warnEmpty(this, edt_mdtrt_id, "就诊ID");
}

bool TFormYB_Fymxcx::Query(TYB_NationService& service, QJsonValue& answer)
{
    return service.QueryFeeDetails(this, edt_psn_no->text(), edt_mdtrt_id->text(), edt_setl_id->text(), answer);
}

// ---- 5205 ----

TFormYB_Yyxxcx::TFormYB_Yyxxcx(QWidget* owner, TFormDM& dm)
    : TFormYB_PlatformQuery(owner, dm, QStringLiteral("5205"), QStringLiteral("人员慢特病用药记录查询"))
{
    setObjectName(QStringLiteral("FormYB_Yyxxcx"));
    AddPeriod(QStringLiteral("*日期范围："));
    edt_psn_no = AddEdit(kPsnNo, "edt_psn_no");
}

bool TFormYB_Yyxxcx::CheckInputs() { return !warnEmpty(this, edt_psn_no, "人员编号"); }

bool TFormYB_Yyxxcx::Query(TYB_NationService& service, QJsonValue& answer)
{
    return service.QueryChronicDrugRecords(this, edt_psn_no->text(), DateTimePicker1->date(), DateTimePicker2->date(),
                                           answer);
}

// ---- 5206 ----

TFormYB_Ljxxcx::TFormYB_Ljxxcx(QWidget* owner, TFormDM& dm)
    : TFormYB_PlatformQuery(owner, dm, QStringLiteral("5206"), QStringLiteral("人员累计信息查询"))
{
    setObjectName(QStringLiteral("FormYB_Ljxxcx"));
    edt_psn_no = AddEdit(kPsnNo, "edt_psn_no");
    edt_cum_ym = AddEdit(QStringLiteral("*累计年月(格式：年年年年月月)："), "edt_cum_ym");
    edt_cum_ym->setMaxLength(6);
}

bool TFormYB_Ljxxcx::CheckInputs()
{
    return !warnEmpty(this, edt_psn_no, "人员编号") && !warnEmpty(this, edt_cum_ym, "累计年月");
}

bool TFormYB_Ljxxcx::Query(TYB_NationService& service, QJsonValue& answer)
{
    return service.QueryCumulative(this, edt_psn_no->text(), edt_cum_ym->text(), answer);
}

// ---- 5301 ----

TFormYB_Mtbbacx::TFormYB_Mtbbacx(QWidget* owner, TFormDM& dm)
    : TFormYB_PlatformQuery(owner, dm, QStringLiteral("5301"), QStringLiteral("人员慢特病备案查询"))
{
    setObjectName(QStringLiteral("FormYB_Mtbbacx"));
    edt_psn_no = AddEdit(kPsnNo, "edt_psn_no");
}

bool TFormYB_Mtbbacx::CheckInputs() { return !warnEmpty(this, edt_psn_no, "人员编号"); }

bool TFormYB_Mtbbacx::Query(TYB_NationService& service, QJsonValue& answer)
{
    return service.QueryChronicFilings(this, edt_psn_no->text(), answer);
}

// ---- 5302 ----

TFormYB_Ryddxxcx::TFormYB_Ryddxxcx(QWidget* owner, TFormDM& dm)
    : TFormYB_PlatformQuery(owner, dm, QStringLiteral("5302"), QStringLiteral("人员定点信息查询 "))
{
    setObjectName(QStringLiteral("FormYB_Ryddxxcx"));
    edt_psn_no = AddEdit(kPsnNo, "edt_psn_no");
    DBLookupComboboxEh_YWSQLX = AddCombo(QStringLiteral("*业务申请类型："), "DBLookupComboboxEh_YWSQLX");
    FillCodeBox(DBLookupComboboxEh_YWSQLX,
                *TDicService::GetDictDataSet(dm.MainConnection, QStringLiteral("BM_YWSQLX"), 0));
    DBLookupComboboxEh_YWSQLX->setCurrentIndex(-1);
}

bool TFormYB_Ryddxxcx::CheckInputs()
{
    return !warnEmpty(this, edt_psn_no, "人员编号") &&
           !WarnIfEmpty(this, CodeOf(DBLookupComboboxEh_YWSQLX), QStringLiteral("业务申请类型"));
}

bool TFormYB_Ryddxxcx::Query(TYB_NationService& service, QJsonValue& answer)
{
    return service.QueryDesignatedInstitutions(this, edt_psn_no->text(), CodeOf(DBLookupComboboxEh_YWSQLX), answer);
}

// ---- registration ----

namespace {

template <class Form>
void registerQuery(const char* procedure)
{
    WindowRegistry::Register(QLatin1String(procedure),
                             [](QWidget* owner, const QStringList&) -> QWidget* { return new Form(owner, *FormDM); });
}

}  // namespace

void RegisterPlatformQueryWindows()
{
    registerQuery<TFormYB_Ksxxcx>("TYB_Nation.ShowKsxxcx");
    registerQuery<TFormYB_Yzryxxcx>("TYB_Nation.ShowYzryxxcx");
    registerQuery<TFormYB_Jzxxcx>("TYB_Nation.ShowJzxxcx");
    registerQuery<TFormYB_Zdxxcx>("TYB_Nation.ShowZdxxcx");
    registerQuery<TFormYB_Jsxxcx>("TYB_Nation.ShowJsxxcx");
    registerQuery<TFormYB_Fymxcx>("TYB_Nation.ShowFymxcx");
    registerQuery<TFormYB_Yyxxcx>("TYB_Nation.ShowYyxxcx");
    registerQuery<TFormYB_Ljxxcx>("TYB_Nation.ShowLjxxcx");
    registerQuery<TFormYB_Mtbbacx>("TYB_Nation.ShowMtbbacx");
    registerQuery<TFormYB_Ryddxxcx>("TYB_Nation.ShowRyddxxcx");
}
