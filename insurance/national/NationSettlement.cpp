// A pharmacy sale through the platform: the settlement input from the sale's header and lines
// (with the preset prescription when the sale has none), pre-settlement 2101, settlement 2102,
// cancellation 2103, reversal 2601, and the small operations the settlement dialog and the facade
// call. The money calls tell the number and message id that went out and whether an answer came
// back, so a lost answer is reversed exactly and the sale is never settled twice.
#include "YB_NationService.h"

#include "NationHttp.h"
#include "NationSaleRows.h"

#include "base/Prompter.h"
#include "db/DateTimeUtils.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "docs/Rounding.h"
#include "session/DMForm.h"
#include "ui/MsgUtils.h"

#include <QJsonArray>
#include <QScopeGuard>
#include <QSet>

using nation::TextOf;
using namespace nation::rows;

namespace {

const QString kHint = QStringLiteral("提示：");
// The districts whose fee details carry the line's trace codes.
const QString kTraceCodeDistricts = QStringLiteral("湖北,陕西,山西,甘肃,安徽,黑龙江");
// Districts where a sale of medical type 41 goes out without dise_codg and dise_name.
const QString kNoDisease41 = QStringLiteral("山西,陕西");

// The key parameter is called k in all four statements here, since the row helpers that run them
// take one key value.
const QString kMedicineSql = QStringLiteral("select YBBM, YPLX, BZGG, CL_FLAG from BM_YP where BM=:k");
const QString kApprovalSql = QStringLiteral("select BZ from YB_YPXX where YbCode=:k");
const QString kRxNoSql = QStringLiteral("select hi_rxno from CFD_ZB where ID=:k");
const QString kPresetSql =
    QStringLiteral("select DZ, DH, SFZH, JBBM, ZDJG, KSBM, KSMC, BMBM, BMMC from CFD_ZB where ID=:k");

// The messages that move money: the caller's hook runs before these only.
const QSet<QString> kMoneyTrans{QStringLiteral("2102"), QStringLiteral("2102B"), QStringLiteral("2207"),
                                QStringLiteral("2103"), QStringLiteral("2208"), QStringLiteral("2601")};

// With no owner nothing is shown, so a call without a window does not stop at a box; the caller
// still gets its false.
void hint(QWidget* owner, const QString& text)
{
    if (owner)
        MsgBox(owner, text, kHint, mb::IconWarning);
}

double round4(double v) { return RoundChecked(nullptr, 4, QString(), v); }

// setl_time as the platform gives it: a text, or the epoch milliseconds as a number.
QString timeText(const QJsonValue& v)
{
    if (v.isDouble())
        return QString::number(qint64(v.toDouble()));
    return TextOf(v);
}

// The platform may send an amount as 12.5 or as the text "12.50"; both give 12.5. A missing or
// unreadable value gives 0, so 0 is no proof that the platform reported a zero.
double numberOf(const QJsonValue& v) { return v.isDouble() ? v.toDouble() : TextOf(v).toDouble(); }

}  // namespace

// Runs a money call with the caller's hook placed in the Api object for its duration. The hook is
// told the number and message id before the message goes out, which gives the caller the chance to
// record them while nothing has been sent yet.
bool TYB_NationService::moneyCall(const nation::BeforeSend& beforeSend, const std::function<bool()>& call)
{
    if (beforeSend) {
        bool ran = false;
        Api->BeforeSend = [&beforeSend, &ran](const QString& infno, const QString& msgid) {
            // The money message only (not a password check or a sign-in on the way), once.
            if (ran || !kMoneyTrans.contains(infno))
                return true;
            ran = true;
            // The caller's answer is passed on as it is. Delivery is NotSent, because at this
            // point the message has an id but has not left.
            return beforeSend(nation::SentTrans{infno, msgid, nation::Delivery::NotSent, {}});
        };
    }
    // Declared outside the condition, so the hook is also taken off when none was given, and on
    // each way out of call. A hook left in place would be asked about messages of later
    // operations.
    const auto disarm = qScopeGuard([this] { Api->BeforeSend = nullptr; });
    return call();
}

// Shared by settlement and cancellation: it runs the call under the hook and turns the answer into
// a SettleResult. VisitNumber is left to the callers, as only the settlement has to read it from
// the answer.
bool TYB_NationService::settledCall(const nation::BeforeSend& beforeSend, nation::SettleResult& result,
                                    QJsonObject& output,
                                    const std::function<bool(QJsonObject& output, nation::SentTrans& sent)>& call)
{
    nation::SentTrans sent;
    const bool ok = moneyCall(beforeSend, [&] { return call(output, sent); });
    // Copied before the success test, because after a failure the caller needs the delivery state
    // most.
    result.sent = sent;
    if (!ok) {
        // Perhaps settled: the id to reverse goes back as the business sequence.
        if (result.unknown())
            result.BusinessSequence = sent.msgid;
        return false;
    }
    const QJsonObject setl = output.value(QStringLiteral("setlinfo")).toObject();
    result.SettlementNumber = TextOf(setl.value(QStringLiteral("setl_id")));
    // Missing fields do not fail the call: the platform has accepted it by now, so the result is
    // filled with what there is, and the whole output is kept as text in SettlementData.
    result.SettlementDate = timeText(setl.value(QStringLiteral("setl_time")));
    result.Balance = numberOf(setl.value(QStringLiteral("balc")));
    result.BusinessSequence = Api->MsgId;
    result.SettlementData = nation::Compact(output);
    return true;
}

// The key under which an unanswered settlement is remembered. With no header loaded it is empty,
// so such calls share one key.
QString TYB_NationService::billOfSale() const
{
    return HeaderDataSet && HeaderDataSet->count() > 0 ? Text(HeaderDataSet->value(0, QStringLiteral("ID"))) : QString();
}

// Answers true when the sale on screen has a settlement without an answer on record, and then puts
// that earlier call into result, so the caller has the number and id to reverse. It does not ask
// the platform; the record goes away when ReverseTrans succeeds for that id.
bool TYB_NationService::stillUnknown(QWidget* owner, const QString& failure, nation::SettleResult& result) const
{
    const QString bill = billOfSale();
    const auto earlier = unknownSettlements_.constFind(bill);
    if (earlier == unknownSettlements_.constEnd())
        return false;
    // The platform may hold the first one: it is reversed (or reconciled), never sent again.
    ShowErrorBox(owner, failure,
                 QStringLiteral("单据[") + bill + QStringLiteral("]的结算(") + earlier->infno + QStringLiteral("，") +
                     earlier->msgid + QStringLiteral(")没有收到应答，请先冲正"));
    result.sent = *earlier;
    return true;
}

void TYB_NationService::noteUnknown(const nation::SettleResult& result)
{
    // Does nothing for a settled or refused sale. The key is the sale in HeaderDataSet at this
    // moment, so the header must still be the one that was sent.
    if (result.unknown())
        unknownSettlements_.insert(billOfSale(), result.sent);
}

// Copies the preset prescription into the open sale: its id, the patient, doctor and pharmacist
// fields and the diagnosis. It changes the header row itself, which is how BuildSettlementInput
// sees the values when it reads the same row afterwards.
void TYB_NationService::ApplyPresetPrescription()
{
    if (!HeaderDataSet || HeaderDataSet->count() == 0)
        return;
    RowSet& h = *HeaderDataSet;
    const QString preId = dm_.Settings.YB_PreId;
    const QList<QVariantMap> rows = Rows(dm_.MainConnection, kPresetSql, preId);
    // A prescription that is not found gives an empty row, and the columns taken from it then come
    // out as empty texts; the id is still written.
    const QVariantMap cfd = rows.value(0);
    const auto c = [&cfd](const char* column) { return Text(Get(cfd, QString::fromLatin1(column))); };
    h.setValue(0, QStringLiteral("ID_CFD"), preId);
    // The patient fields are filled as a group, and only when the sale has no SFZH yet, so a buyer
    // already entered is not overwritten or mixed with the prescription's. The name comes from the
    // insured person, not from the prescription.
    if (Text(h.value(0, QStringLiteral("SFZH"))).isEmpty()) {
        h.setValue(0, QStringLiteral("DWMC"), PsnName);
        h.setValue(0, QStringLiteral("LXDZ"), c("DZ"));
        h.setValue(0, QStringLiteral("LXDH"), c("DH"));
        h.setValue(0, QStringLiteral("SFZH"), c("SFZH"));
    }
    h.setValue(0, QStringLiteral("doctor_certtype"), Api->DoctorCertType);
    h.setValue(0, QStringLiteral("doctor_certno"), Api->DoctorCertNo);
    h.setValue(0, QStringLiteral("doctor_certnumber"), Api->DoctorCode);
    h.setValue(0, QStringLiteral("doctor_name"), Api->DoctorName);
    h.setValue(0, QStringLiteral("pharmacist_certtype"), Api->PharmacistCertType);
    h.setValue(0, QStringLiteral("pharmacist_certno"), Api->PharmacistCertNo);
    h.setValue(0, QStringLiteral("pharmacist_certnumber"), Api->PharmacistCode);
    h.setValue(0, QStringLiteral("pharmacist_name"), Api->PharmacistName);
    h.setValue(0, QStringLiteral("disease_code"), c("JBBM"));
    h.setValue(0, QStringLiteral("disease_name"), c("ZDJG"));
    // KSBM decides for code and name together: filled, it brings KSMC with it, otherwise BMBM and
    // BMMC are used. Choosing the name on its own could pair it with the code of another
    // department.
    const bool clinicDept = !c("KSBM").isEmpty();
    const QString code = clinicDept ? c("KSBM") : c("BMBM");
    const QString name = clinicDept ? c("KSMC") : c("BMMC");
    EncounterDto.insert(QStringLiteral("adm_dept_codg"), code);
    EncounterDto.insert(QStringLiteral("dscg_dept_codg"), code);
    EncounterDto.insert(QStringLiteral("adm_dept_name"), name);
    EncounterDto.insert(QStringLiteral("dscg_dept_name"), name);
}

// Builds the one message used by both PreSettle and Settle from the header row, the lines and the
// person held by the service. It has effects beyond input: it may apply the preset prescription,
// and it sets SettlementType, the disease members, EncounterDto and Api->BillId. These stay
// changed when a later check returns false, while input is then still empty.
bool TYB_NationService::BuildSettlementInput(QWidget* owner, QJsonObject& input)
{
    input = QJsonObject();
    if (!HeaderDataSet || HeaderDataSet->count() == 0) {
        hint(owner, QStringLiteral("请先选择处方"));
        return false;
    }
    const RowSet& h = *HeaderDataSet;
    const auto head = [&h](const char* column) { return Text(h.value(0, QString::fromLatin1(column))); };
    const QString id = head("ID");
    const QString rq = Time(h.value(0, QStringLiteral("RQ")));
    QString idCfd = head("ID_CFD");
    // A prescription already on the sale wins over the preset one, so the preset is applied at
    // most once per sale: after that the header has its ID_CFD.
    if (idCfd.isEmpty() && !dm_.Settings.YB_PreId.isEmpty()) {
        idCfd = dm_.Settings.YB_PreId;
        ApplyPresetPrescription();
    }
    // These fields must be read after the preset was applied, because it writes the pharmacist and
    // the diagnosis into the header. Read earlier, they would be empty for a sale that takes them
    // from the preset.
    const QString yjs = head("YJS");
    const QString pharmacistCode = head("pharmacist_certnumber");
    const QString pharmacistName = head("pharmacist_name");
    const QString diseaseCode = head("disease_code");
    const QString diseaseName = head("disease_name");
    Api->BillId = id;
    if (idCfd.isEmpty()) {
        hint(owner, QStringLiteral("请先选择处方"));
        return false;
    }
    // The platform's own prescription number, if the prescription has one; the line loop falls
    // back to the local id.
    const QString hiRxno = Lookup(dm_.MainConnection, kRxNoSql, idCfd);
    const nation::District district = District();

    QJsonObject druginfo;
    druginfo.insert(QStringLiteral("mdtrt_cert_type"), MdtrtCertType);
    druginfo.insert(QStringLiteral("mdtrt_cert_no"), MdtrtCertNo);
    druginfo.insert(QStringLiteral("psn_no"), PsnNo);
    druginfo.insert(QStringLiteral("begntime"), rq);
    druginfo.insert(QStringLiteral("medfee_sumamt"), yjs);
    druginfo.insert(QStringLiteral("insutype"), Insutype);
    // The insured's home decides two things together: the settlement type and whether the sale's
    // id goes out as invono. For other persons the key is present but empty.
    if (IsLocalInsured()) {
        SettlementType = QStringLiteral("1");
        druginfo.insert(QStringLiteral("invono"), id);
    } else {
        SettlementType = QStringLiteral("2");
        druginfo.insert(QStringLiteral("invono"), QString());
    }
    // Both conditions are needed: the listed districts still send the disease for other medical
    // types, and other districts send it for type 41 too. A disease chosen on the service goes
    // before the one in the sale's header.
    if (!(district.Among(kNoDisease41) && MedType == QLatin1String("41"))) {
        druginfo.insert(QStringLiteral("dise_codg"), DiseaseCode.isEmpty() ? diseaseCode : DiseaseCode);
        druginfo.insert(QStringLiteral("dise_name"), DiseaseName.isEmpty() ? diseaseName : DiseaseName);
    }
    // The members are filled from the header after the message fields, for later use. From then on
    // they count as chosen, so a next build takes them before the header.
    if (DiseaseCode.isEmpty())
        DiseaseCode = diseaseCode;
    if (DiseaseName.isEmpty())
        DiseaseName = diseaseName;
    druginfo.insert(QStringLiteral("acct_used_flag"), AcctUsedFlag);
    druginfo.insert(QStringLiteral("med_type"), MedType);

    // The diagnosis entry takes the disease from the sale's header, also where druginfo carries
    // the one chosen on the service.
    const QJsonObject diagnosis{{QStringLiteral("dise_id"), QStringLiteral("1")},
                                {QStringLiteral("inout_dise_type"), QStringLiteral("1")},
                                {QStringLiteral("maindise_flag"), QStringLiteral("1")},
                                {QStringLiteral("dias_srt_no"), QStringLiteral("1")},
                                {QStringLiteral("dise_codg"), diseaseCode},
                                {QStringLiteral("dise_name"), diseaseName},
                                {QStringLiteral("dise_date"), rq}};
    // One district rule names both lists in EncounterDto: diagnose_dtos goes with order_dtos,
    // fsi_diagnose_dtos with fsi_order_dtos. The two inserts must use the same flag.
    const bool plain = district.PlainEncounterKey();
    EncounterDto.insert(QStringLiteral("wardarea_codg"), QString());
    EncounterDto.insert(QStringLiteral("wardno"), QString());
    EncounterDto.insert(QStringLiteral("bedno"), QString());
    EncounterDto.insert(QStringLiteral("adm_date"), rq);
    EncounterDto.insert(QStringLiteral("dscg_date"), rq);
    EncounterDto.insert(QStringLiteral("dscg_main_dise_codg"), diseaseCode);
    EncounterDto.insert(QStringLiteral("dscg_main_dise_name"), diseaseName);
    EncounterDto.insert(QStringLiteral("dr_codg"), pharmacistCode);
    EncounterDto.insert(QStringLiteral("adm_dept_codg"), QStringLiteral("0046"));
    EncounterDto.insert(QStringLiteral("dscg_dept_codg"), QStringLiteral("0046"));
    EncounterDto.insert(QStringLiteral("adm_dept_name"), QStringLiteral("全科"));
    EncounterDto.insert(QStringLiteral("dscg_dept_name"), QStringLiteral("全科"));
    EncounterDto.insert(plain ? QStringLiteral("diagnose_dtos") : QStringLiteral("fsi_diagnose_dtos"),
                        QJsonArray{diagnosis});

    if (!LinesDataSet || LinesDataSet->count() == 0) {
        hint(owner, QStringLiteral("请先输入药品信息"));
        return false;
    }
    // The walk goes by index: the window's current line is never moved, so every exit leaves it.
    RowSet& lines = *LinesDataSet;
    const bool anhui = district.Among(QStringLiteral("安徽"));
    const bool shanxi = district.Is(QStringLiteral("山西"));
    const bool shaanxi = district.Is(QStringLiteral("陕西"));
    const bool traceCodes = district.Among(kTraceCodeDistricts);
    // Stays 0 in districts outside the trace code list and is sent all the same.
    double traceCount = 0;
    QJsonArray drugdetail, orders;
    for (int row = 0; row < lines.count(); ++row) {
        const auto line = [&lines, row](const char* column) { return lines.value(row, QString::fromLatin1(column)); };
        const QString ypbm = Text(line("YPBM"));
        const QString ypmc = Text(line("YPMC"));
        // A medicine that is not found gives an empty row and so an empty YBBM, and ends in the
        // same hint as one without an insurance code. One such line stops the whole build; no
        // partial message is made.
        const QVariantMap medicine = Rows(dm_.MainConnection, kMedicineSql, ypbm).value(0);
        const QString ybbm = Text(Get(medicine, QStringLiteral("YBBM")));
        if (ybbm.isEmpty()) {
            hint(owner, QStringLiteral("编码为[") + ypbm + QStringLiteral("]的药品没有做目录对照"));
            return false;
        }
        const QString split = Text(Get(medicine, QStringLiteral("CL_FLAG"))) == QLatin1String("T") ? QStringLiteral("1")
                                                                                                  : QStringLiteral("0");
        // A missing, unreadable or zero pack size counts as 1, which keeps the division below
        // defined and leaves count and price as they are.
        double package = StrToFloatDefault(Text(Get(medicine, QStringLiteral("BZGG"))), 0);
        if (package == 0)
            package = 1;

        QJsonObject fee;
        fee.insert(QStringLiteral("feedetl_sn"), Text(line("XH")));
        if (anhui && Text(line("hosp_appr_flag")).isEmpty()) {
            const QString note = Lookup(dm_.MainConnection, kApprovalSql, ybbm);
            QString flag;
            // No note on the catalogue entry gives 0 and the note 是 gives 1, both without a
            // question. Another note is shown to the user, whose yes gives 1 and no gives 2.
            if (note.isEmpty())
                flag = QStringLiteral("0");
            else if (note == QStringLiteral("是"))
                flag = QStringLiteral("1");
            else
                flag = AskYesNo(owner, u'[' + ypmc + QStringLiteral("]的限制类型是:") + note + u'\n' +
                                           QStringLiteral("是否审批通过?"))
                           ? QStringLiteral("1")
                           : QStringLiteral("2");
            fee.insert(QStringLiteral("mydc_way_dscr"), flag);
            // Saved with the sale's lines by the window, so the next pre-settlement asks nothing.
            lines.setValue(row, QStringLiteral("hosp_appr_flag"), flag);
        }
        // The number and rx_circ_flag go together: with a platform number the flag is 1, with the
        // local id it is 0. The order line further down reuses the same number.
        const QString rxno = hiRxno.isEmpty() ? idCfd : hiRxno;
        fee.insert(QStringLiteral("rx_circ_flag"), hiRxno.isEmpty() ? QStringLiteral("0") : QStringLiteral("1"));
        fee.insert(QStringLiteral("rxno"), rxno);
        fee.insert(QStringLiteral("fee_ocur_time"), rq);
        fee.insert(QStringLiteral("med_list_codg"), ybbm);
        fee.insert(QStringLiteral("medins_list_codg"), ypbm);
        const double sl = line("SL").toDouble();
        const double dj = line("DJ").toDouble();
        const double hj = line("HJ").toDouble();
        if (hj == 0) {
            fee.insert(QStringLiteral("pric"), 0);
        } else if (shanxi) {
            // This district is sent the count in the smaller unit. With sl 2, a pack of 10 and dj
            // 25 it gets cnt 20 and pric 2.5, where others get 2 and 25; the product is 50 in
            // both. The four-decimal rounding can move that product slightly when dj does not
            // divide evenly, but det_item_fee_sumamt below is still hj itself.
            fee.insert(QStringLiteral("cnt"), round4(sl * package));
            fee.insert(QStringLiteral("pric"), round4(dj / package));
        } else {
            fee.insert(QStringLiteral("cnt"), sl);
            fee.insert(QStringLiteral("pric"), dj);
        }
        fee.insert(QStringLiteral("det_item_fee_sumamt"), hj);
        fee.insert(QStringLiteral("bilg_dr_codg"), pharmacistCode);
        fee.insert(QStringLiteral("bilg_dr_name"), pharmacistName);
        fee.insert(QStringLiteral("tcmdrug_used_way"), QStringLiteral("1"));
        if (traceCodes) {
            // The codes are looked up by the line's identity, so the sale's id, the line's UID and
            // XH and the batch have to be those under which they were recorded.
            nation::SaleLineCodes codes;
            codes.ID = id;
            codes.UID = Text(line("UID"));
            codes.SCPH = Text(line("SCPH"));
            codes.XH = line("XH").toInt();
            codes.KCSL = line("KCSL").toDouble();
            fee.insert(QStringLiteral("drug_trac_info"),
                       Api->GetSaleLineTraceCodes(QStringLiteral("XSD"), split, package, codes, traceCount));
        }
        drugdetail.append(fee);

        // Reads the values back from the finished fee entry, so the order line repeats what the
        // fee details say, including the district's conversion. Taking sl and dj again would let
        // the two drift apart.
        const auto asText = [&fee](const char* key) {
            const QJsonValue v = fee.value(QLatin1String(key));
            return v.isDouble() ? FloatToGeneralText(v.toDouble()) : TextOf(v);
        };
        OrderLine o;
        // The same serial number as the fee entry, which ties the order line to it.
        o.rxId = TextOf(fee.value(QStringLiteral("feedetl_sn")));
        o.rxno = rxno;
        o.listType = ListType(dm_.MainConnection, ybbm, shaanxi);
        o.code = ybbm;
        o.name = ypmc;
        o.dosform = Text(line("JXMC"));
        o.level = ListLevelCode(Text(line("JYBLBJ")));
        o.price = dj;
        o.hospCode = ypbm;
        o.cnt = asText("cnt");
        o.pric = asText("pric");
        o.sumamt = asText("det_item_fee_sumamt");
        o.spec = Text(line("YPGG"));
        o.unit = Text(line("JLDW"));
        o.date = rq;
        o.deptCode = QStringLiteral("101");
        o.deptName = QStringLiteral("全科");
        o.drCode = pharmacistCode;
        o.drName = pharmacistName;
        const QJsonObject order = OrderObject(o);
        orders.append(order);
    }
    // Reached only when every line passed; after an earlier exit EncounterDto keeps the orders of
    // the previous build. The orders stay in EncounterDto and are not part of the message returned
    // in input.
    EncounterDto.insert(plain ? QStringLiteral("order_dtos") : QStringLiteral("fsi_order_dtos"), orders);
    druginfo.insert(QStringLiteral("minpacunt_drug_trac_cnt"), traceCount);
    druginfo.insert(QStringLiteral("mcs_trac_cnt"), 0);
    input = QJsonObject{{QStringLiteral("druginfo"), druginfo}, {QStringLiteral("drugdetail"), drugdetail}};
    return true;
}

bool TYB_NationService::PreSettle(QWidget* owner, QJsonObject& output)
{
    // Emptied first, so that after a failed build the caller does not find the figures of an
    // earlier pre-settlement.
    output = QJsonObject();
    QJsonObject input;
    if (!BuildSettlementInput(owner, input))
        return false;
    return Api->PharmacyPreSettle2101(owner, input, output);
}

// The order is: refuse a sale whose first settlement has no answer, run the rule analysis, build
// the message afresh, send it, record an unknown outcome. certNo, psnNo and the three amounts go
// to the password check; the message itself is built from the sale and the service's own members.
bool TYB_NationService::Settle(QWidget* owner, const QString& certNo, const QString& psnNo,
                               const QString& medfeeSumamt, const QString& fundPaySumamt, const QString& acctPay,
                               nation::SettleResult& result, const nation::BeforeSend& beforeSend)
{
    // Before everything else, so that a sale waiting for its reversal costs no analysis, no
    // questions and no password prompt.
    if (stillUnknown(owner, QStringLiteral("药店正式结算失败"), result))
        return false;
    RunRuleAnalysis(owner, QStringLiteral("10"));
    QJsonObject input;
    // Built again and not taken over from PreSettle, so edits made to the sale in between are in
    // the message. The amounts passed in are the caller's, so an edit calls for a new
    // pre-settlement first.
    if (!BuildSettlementInput(owner, input))
        return false;
    QJsonObject output;
    const bool ok = settledCall(beforeSend, result, output, [&](QJsonObject& out, nation::SentTrans& sent) {
        return Api->PharmacySettle2102(owner, MdtrtCertType, certNo, CardNo, psnNo, PsnName, medfeeSumamt,
                                       fundPaySumamt, acctPay, input, out, &sent);
    });
    // Must come before the return and apart from ok: the outcome to be remembered is one of the
    // failures.
    noteUnknown(result);
    if (ok)
        result.VisitNumber =
            TextOf(output.value(QStringLiteral("setlinfo")).toObject().value(QStringLiteral("mdtrt_id")));
    return ok;
}

// Cancels by the person, settlement and visit numbers and needs no open sale. As with Settle, a
// lost answer shows in result.sent, and BusinessSequence then holds the id to reverse. It is not
// entered in unknownSettlements_, so keeping that id is up to the caller.
bool TYB_NationService::CancelSettlement(QWidget* owner, const QString& psnNo, const QString& visitNumber,
                                         const QString& settlementNumber, const QString& regionCode,
                                         const QString& areaCode, nation::SettleResult& result,
                                         const nation::BeforeSend& beforeSend)
{
    if (!Api->InitInterface(owner, false) || !Api->EnsureSignedIn(owner))
        return false;
    const QJsonObject data{{QStringLiteral("psn_no"), psnNo},
                           {QStringLiteral("setl_id"), settlementNumber},
                           {QStringLiteral("mdtrt_id"), visitNumber}};
    QJsonObject input{{QStringLiteral("data"), data}};
    QJsonObject output;
    // Set before sending, so the result names the visit also when the cancellation fails.
    result.VisitNumber = visitNumber;
    return settledCall(beforeSend, result, output, [&](QJsonObject& out, nation::SentTrans& sent) {
        return Api->PharmacyCancel2103(owner, regionCode, areaCode, input, out, &sent);
    });
}

bool TYB_NationService::ReverseTrans(QWidget* owner, const QString& psnNo, const QString& reversedMsgId,
                                     const QString& reversedInfno, nation::SentTrans* sent,
                                     const nation::BeforeSend& beforeSend)
{
    if (!Api->InitInterface(owner, false) || !Api->EnsureSignedIn(owner))
        return false;
    nation::SentTrans own;
    const bool ok = moneyCall(beforeSend, [&] { return Api->Reverse2601(owner, psnNo, reversedMsgId, reversedInfno, &own); });
    if (sent)
        *sent = own;
    // Only a reversal that succeeded lifts the block on settling the sale again; after a failed
    // one the entry stays. Entries are found by message id, since the caller may reverse a sale
    // that is not the one on screen. Reversing a cancellation matches no entry and changes nothing
    // here.
    if (ok)
        for (auto it = unknownSettlements_.begin(); it != unknownSettlements_.end();)
            it = it->msgid == reversedMsgId ? unknownSettlements_.erase(it) : std::next(it);
    return ok;
}

bool TYB_NationService::CheckTreatment(QWidget* owner, const QString& insutype, const QString& medType,
                                       const QString& beginTime, QJsonValue& trtInfo)
{
    if (!Api->InitInterface(owner, false) || !Api->EnsureSignedIn(owner))
        return false;
    // The person is always the one held by the service, so that person must have been read before
    // this call.
    return Api->CheckTreatment2001(owner, PsnNo, insutype, medType, beginTime, trtInfo);
}

bool TYB_NationService::QueryInstitution(QWidget* owner, const QString& fixmedinsType, const QString& fixmedinsName,
                                         const QString& fixmedinsCode, QJsonObject& output)
{
    if (!Api->InitInterface(owner, false) || !Api->EnsureSignedIn(owner))
        return false;
    return Api->QueryInstitution1201(owner, fixmedinsType, fixmedinsName, fixmedinsCode, output);
}

bool TYB_NationService::QueryDictionary(QWidget* owner, const QString& type, const QString& parentValue,
                                        const QString& date, const QString& valiFlag, QJsonArray& list)
{
    if (!Api->InitInterface(owner, false) || !Api->EnsureSignedIn(owner))
        return false;
    return Api->QueryDictionary1901(owner, type, parentValue, date, valiFlag, list);
}

// The filing's columns carry the same names as the message fields, so the list below is both the
// selection and the mapping: a further field needs its name added there.
bool TYB_NationService::FileChronicDisease(QWidget* owner, const QVariantMap& filing, QString& trtDclaDetlSn)
{
    if (!Api->InitInterface(owner, false) || !Api->EnsureSignedIn(owner))
        return false;
    QJsonObject data;
    for (const char* column : {"psn_no", "insutype", "opsp_dise_code", "opsp_dise_name", "tel", "addr", "insu_optins",
                               "ide_fixmedins_no", "ide_fixmedins_name", "hosp_ide_date", "diag_dr_codg",
                               "diag_dr_name", "begndate", "enddate"}) {
        const QString name = QString::fromLatin1(column);
        const QVariant value = Get(filing, name);
        // The three dates are formatted for the platform; a plain text conversion would leave
        // their form to the variant.
        if (name == QLatin1String("hosp_ide_date") || name == QLatin1String("begndate") || name == QLatin1String("enddate"))
            data.insert(name, DateTimeUtils::FormatDateTimeBound(0, value.toDateTime()));
        else
            data.insert(name, Text(value));
    }
    QJsonValue result;
    if (!Api->FileChronicDisease2503(owner, QJsonObject{{QStringLiteral("data"), data}}, result))
        return false;
    // The caller should keep this number: CancelChronicFiling asks for it. If an accepted answer
    // lacks it, the text is empty and the method still returns true.
    trtDclaDetlSn = TextOf(result.toObject().value(QStringLiteral("trt_dcla_detl_sn")));
    return true;
}

bool TYB_NationService::CancelChronicFiling(QWidget* owner, const QString& trtDclaDetlSn, const QString& psnNo,
                                            const QString& memo)
{
    return Api->CancelChronicDisease2504(owner, trtDclaDetlSn, psnNo, memo);
}

bool TYB_NationService::SignIn(QWidget* owner) { return Api->EnsureSignedIn(owner); }

// The owner is accepted for symmetry with SignIn but not used, and no outcome is reported back.
void TYB_NationService::SignOut(QWidget* /*owner*/) { Api->SignOut(); }
