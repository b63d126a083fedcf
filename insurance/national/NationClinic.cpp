// A clinic's insured sale as an outpatient visit of the platform: registration (2201), the visit
// with its diagnosis (2203), the sale's lines as fee details (2204), pre-settlement (2206) and
// settlement (2207). A failed step undoes the earlier ones in reverse order; a pre-settled visit
// that is abandoned is undone the same way. The prescription's writes (its date, the doctor and
// department derived for the registration) go in short transactions of their own, never while a
// message is out.
#include "YB_NationService.h"

#include "NationHttp.h"
#include "NationSaleRows.h"

#include "db/Db.h"
#include "db/RowSet.h"
#include "docs/Rounding.h"
#include "session/DMForm.h"
#include "ui/MsgUtils.h"

#include <QJsonArray>

using nation::TextOf;
using namespace nation::rows;

namespace {

// The row read here travels through the chain as a map. OutpatientRegister may fill its doctor and
// department columns before the visit and the fee details read them by name.
const QString kPrescriptionSql = QStringLiteral(
    "select ID, ID_GHD, RQ, CFYS, BMBM, BMMC, YSBM, YSMC, YSNO, KSBM, KSMC, KSLB, med_type, ZS, JBBM, ZDJG, CFLY "
    "from CFD_ZB where ID=:k");
// The order matters when one medicine stands on two lines: UploadFeeDetails takes the dosage of
// the first match, so the lower XH wins.
const QString kPrescriptionLinesSql = QStringLiteral("select YPBM, YL, DW, PCMC, TS, YF from CFD_MX where ID=:k order by XH");
// The doctor and department columns carry the same names as in CFD_ZB, which lets
// OutpatientRegister read either row through one reference.
const QString kRegistrationSql = QStringLiteral("select RQ, YSBM, YSMC, YSNO, KSBM, KSMC, KSLB from GHD_ZB where ID=:k");
// The first employee of the name, as the preset staff take it.
const QString kPractitionerSql = QStringLiteral("select GJBM from BM_YG where MC=:k order by BM");
const QString kDeptCategorySql = QStringLiteral("select LB from BM_BM where BM=:k");
// The catalogue code behind a medicine. An empty one stops the whole fee upload, since the line
// could not be named to the platform.
const QString kMedicineSql = QStringLiteral("select YBBM from BM_YP where BM=:k");
const QString kApprovalSql = QStringLiteral("select BZ from YB_YPXX where YbCode=:k");
const QString kVisitFile = QStringLiteral("处方文件.pdf");
// Districts where the disease chosen on the service, if there is one, goes out in place of the
// prescription's own diagnosis.
const QString kOwnDiseaseDistricts = QStringLiteral("甘肃,湖北,湖南");

// Without an owner the text is dropped and only the caller's return value tells of the failure.
void info(QWidget* owner, const QString& text)
{
    if (owner)
        ShowMessageInfo(owner, text);
}

QString field(const QVariantMap& row, const char* column) { return Text(Get(row, QString::fromLatin1(column))); }

}  // namespace

// Runs the chain registration, visit, fee details, pre-settlement, each step needing the visit
// number of the first. On every false return output is an empty object. On true the registration
// and fees stay open at the platform until OutpatientSettle completes them or UndoPreSettlement
// takes them back.
bool TYB_NationService::PreSettlePrescription(QWidget* owner, QJsonObject& output)
{
    output = QJsonObject();
    if (!HeaderDataSet || HeaderDataSet->count() == 0) {
        info(owner, QStringLiteral("请先选择处方"));
        return false;
    }
    RowSet& h = *HeaderDataSet;
    // Set before the prescription is checked, so the API object already holds this sale's ID even
    // when one of the checks below ends the call.
    Api->BillId = Text(h.value(0, QStringLiteral("ID")));
    QString idCfd = Text(h.value(0, QStringLiteral("ID_CFD")));
    // The preset stands in only for a sale without a prescription: ID_CFD "" with YB_PreId "P1"
    // gives idCfd "P1", while ID_CFD "C7" is kept and the preset is not applied.
    if (idCfd.isEmpty() && !dm_.Settings.YB_PreId.isEmpty()) {
        idCfd = dm_.Settings.YB_PreId;
        ApplyPresetPrescription();
    }
    // Reached with an empty id only when the sale has no prescription and no preset is configured
    // either.
    if (idCfd.isEmpty()) {
        info(owner, QStringLiteral("请先选择处方"));
        return false;
    }
    // QList::value gives an empty map when the query returns no row, so the emptiness test below
    // is the test for a missing prescription.
    QVariantMap prescription = Rows(dm_.MainConnection, kPrescriptionSql, idCfd).value(0);
    if (prescription.isEmpty()) {
        info(owner, QStringLiteral("处方单不存在"));
        return false;
    }
    // Stored only with the derived doctor columns (OutpatientRegister), as the visit's date.
    Put(prescription, QStringLiteral("RQ"), h.value(0, QStringLiteral("RQ")));
    // A prescription without a registration gets an id made from its own, "C7" becoming "C7T". The
    // same text must serve the table lookup, the 2201 message and a later cancellation, so it is
    // worked out once here.
    QString registration = field(prescription, "ID_GHD");
    if (registration.isEmpty())
        registration = idCfd + u'T';

    // The member is overwritten even on failure, so an empty result also clears the number of an
    // earlier visit. The prescription is passed by reference because registration may complete it.
    VisitNumber = OutpatientRegister(owner, registration, prescription);
    if (VisitNumber.isEmpty())
        return false;
    // The undo calls show their own failures; the chain ends either way.
    const auto cancelRegistration = [&] { CancelOutpatientRegister(owner, VisitNumber, registration, PsnNo, {}, {}); };
    if (!UploadOutpatientVisit(owner, VisitNumber, prescription)) {
        cancelRegistration();
        return false;
    }
    // These lines supply only dosage and usage. What is charged comes from the sale's own lines in
    // LinesDataSet.
    const QList<QVariantMap> lines = Rows(dm_.MainConnection, kPrescriptionLinesSql, idCfd);
    // Only the registration is cancelled on failure; CancelFeeDetails is for an upload that has
    // reported success.
    if (!UploadFeeDetails(owner, VisitNumber, prescription, lines)) {
        cancelRegistration();
        return false;
    }
    // Nothing is taken back from this call, so pre-settlement follows whatever comes of it.
    RunRuleAnalysis(owner, QStringLiteral("7"));
    // Both earlier steps are open by now. The fees hang on the visit, so they are withdrawn before
    // the registration, and output is emptied so that no partial answer reaches the caller.
    if (!OutpatientPreSettle(owner, VisitNumber, output)) {
        output = QJsonObject();
        CancelFeeDetails(owner, VisitNumber, PsnNo);
        cancelRegistration();
        return false;
    }
    // Recorded only once every step has succeeded. A chain that failed has already run its own
    // undo, and marking it open would make UndoPreSettlement cancel it a second time.
    openRegistration_ = registration;
    feesOpen_ = true;
    return true;
}

// Settles which doctor and department the registration names, then sends 2201. Returns the
// platform's visit number, or an empty string on failure, which the caller takes as the signal to
// stop. The prescription's RQ must already hold the visit's date.
QString TYB_NationService::OutpatientRegister(QWidget* owner, const QString& registrationId, QVariantMap& prescription)
{
    const QVariantMap ghd = Rows(dm_.MainConnection, kRegistrationSql, registrationId).value(0);
    QString doctorCode, doctorName, practitioner, deptCode, deptName, category;
    const QString cfys = field(prescription, "CFYS");
    // Three sources, in this order: a row in GHD_ZB is used as it stands; without one, a
    // prescription with an empty CFYS supplies its own stored columns; otherwise the values are
    // derived from CFYS. For example, no registration row and CFYS "A" leads to the derivation,
    // while the same CFYS with a registration row is ignored.
    const QVariantMap& from = ghd.isEmpty() ? prescription : ghd;
    if (!ghd.isEmpty() || cfys.isEmpty()) {
        doctorCode = field(from, "YSBM");
        doctorName = field(from, "YSMC");
        practitioner = field(from, "YSNO");
        deptCode = field(from, "KSBM");
        deptName = field(from, "KSMC");
        category = field(from, "KSLB");
    } else {
        // CFYS holds only a name, so it serves as the doctor's code too; the practitioner code has
        // to be looked up from it.
        doctorCode = doctorName = cfys;
        deptCode = field(prescription, "BMBM");
        deptName = field(prescription, "BMMC");
        practitioner = Lookup(dm_.MainConnection, kPractitionerSql, cfys);
        // A name without a code still gets a non-empty text, so the check for an empty
        // practitioner further down stops only the two branches that read stored columns.
        if (practitioner.isEmpty())
            practitioner = QStringLiteral("***");
        // Looked up by the prescription's department code, with a fixed text when that department
        // has no category.
        category = Lookup(dm_.MainConnection, kDeptCategorySql, deptCode);
        if (category.isEmpty())
            category = QStringLiteral("未知");
        // The derived values go into the map as well as the table: UploadOutpatientVisit and
        // UploadFeeDetails read YSNO, YSMC, KSBM and KSMC from it without querying again.
        Put(prescription, QStringLiteral("YSBM"), doctorCode);
        Put(prescription, QStringLiteral("YSMC"), doctorName);
        Put(prescription, QStringLiteral("YSNO"), practitioner);
        Put(prescription, QStringLiteral("KSBM"), deptCode);
        Put(prescription, QStringLiteral("KSMC"), deptName);
        Put(prescription, QStringLiteral("KSLB"), category);
        // Stored before anything is sent, and kept whatever the platform answers later.
        db::Transaction t(dm_.MainConnection);
        db::Query q(dm_.MainConnection,
                    QStringLiteral("update CFD_ZB set RQ=:rq, YSBM=:ysbm, YSMC=:ysmc, YSNO=:ysno, KSBM=:ksbm, "
                                   "KSMC=:ksmc, KSLB=:kslb where ID=:id"));
        // Bound as a date and time, not as the text that the messages carry.
        q.bind(QStringLiteral("rq"), Get(prescription, QStringLiteral("RQ")).toDateTime())
            .bind(QStringLiteral("ysbm"), doctorCode)
            .bind(QStringLiteral("ysmc"), doctorName)
            .bind(QStringLiteral("ysno"), practitioner)
            .bind(QStringLiteral("ksbm"), deptCode)
            .bind(QStringLiteral("ksmc"), deptName)
            .bind(QStringLiteral("kslb"), category)
            .bind(QStringLiteral("id"), field(prescription, "ID"))
            .exec();
        t.commit();
    }
    // Checked before any message goes out, so there is nothing at the platform to undo when this
    // returns.
    if (practitioner.isEmpty()) {
        info(owner, QStringLiteral("医师[") + doctorName + QStringLiteral("]在员工资料中的[医保中心编码]为空"));
        return {};
    }
    QJsonObject data;
    data.insert(QStringLiteral("psn_no"), PsnNo);
    data.insert(QStringLiteral("insutype"), Insutype);
    data.insert(QStringLiteral("begntime"), Time(Get(prescription, QStringLiteral("RQ"))));
    data.insert(QStringLiteral("mdtrt_cert_type"), MdtrtCertType);
    data.insert(QStringLiteral("mdtrt_cert_no"), MdtrtCertNo);
    // The cancellation sends this id again together with the visit number, which is why
    // PreSettlePrescription keeps it in openRegistration_.
    data.insert(QStringLiteral("ipt_otp_no"), registrationId);
    data.insert(QStringLiteral("atddr_no"), practitioner);
    data.insert(QStringLiteral("dr_name"), doctorName);
    data.insert(QStringLiteral("dept_code"), deptCode);
    data.insert(QStringLiteral("dept_name"), deptName);
    data.insert(QStringLiteral("caty"), category);
    // The key is left out altogether elsewhere and for other visit types, not sent empty.
    if (District().Is(QStringLiteral("湖南")) && IsChronicMedType(MedType))
        data.insert(QStringLiteral("med_type"), MedType);
    QJsonObject output;
    if (!Api->Register2201(owner, QJsonObject{{QStringLiteral("data"), data}}, output))
        return {};
    // An answer without a data object is read as an empty one by Qt, so it raises no error here;
    // the caller judges by the resulting text.
    return TextOf(output.value(QStringLiteral("data")).toObject().value(QStringLiteral("mdtrt_id")));
}

// An empty psnNo means the person currently held by the service. The chain's own undo passes empty
// region and area codes; the parameters let a caller name others.
bool TYB_NationService::CancelOutpatientRegister(QWidget* owner, const QString& mdtrtId, const QString& iptOtpNo,
                                                 const QString& psnNo, const QString& regionCode,
                                                 const QString& areaCode)
{
    const QJsonObject data{{QStringLiteral("psn_no"), psnNo.isEmpty() ? PsnNo : psnNo},
                           {QStringLiteral("mdtrt_id"), mdtrtId},
                           {QStringLiteral("ipt_otp_no"), iptOtpNo}};
    return Api->CancelRegister2202(owner, QJsonObject{{QStringLiteral("data"), data}}, regionCode, areaCode);
}

// Builds the 2203 message and, beside it, the visit half of EncounterDto; UploadFeeDetails adds
// the orders to the same object later. One time, the prescription's RQ, fills every date field, so
// the two cannot disagree.
bool TYB_NationService::UploadOutpatientVisit(QWidget* owner, const QString& mdtrtId, const QVariantMap& prescription)
{
    const QString time = Time(Get(prescription, QStringLiteral("RQ")));
    const bool ownDisease = District().Among(kOwnDiseaseDistricts);
    const QString jbbm = field(prescription, "JBBM");
    const QString zdjg = field(prescription, "ZDJG");
    const QString medType = field(prescription, "med_type");

    // The prescription file as Ferrox reads it; unreadable, the visit goes without it.
    QJsonValue rxIn = QJsonObject();
    // Only the answer code "1" with data that parses replaces the empty object prepared above. A
    // missing file, another code or a parse error leaves it in place, and the upload continues.
    const QJsonObject file = Api->CallHelper(QStringLiteral("GetFileBytes"), QJsonObject{{QStringLiteral("filename"), kVisitFile}});
    if (TextOf(file.value(QStringLiteral("code"))) == QLatin1String("1")) {
        QString error;
        const QJsonValue parsed = nation::ParseValue(TextOf(file.value(QStringLiteral("data"))), &error);
        if (error.isEmpty())
            rxIn = parsed;
    }

    QJsonObject visit;
    visit.insert(QStringLiteral("mdtrt_id"), mdtrtId);
    visit.insert(QStringLiteral("psn_no"), PsnNo);
    // The type stored with the prescription wins; the service's MedType fills in when it is empty.
    visit.insert(QStringLiteral("med_type"), medType.isEmpty() ? MedType : medType);
    visit.insert(QStringLiteral("begntime"), time);
    visit.insert(QStringLiteral("main_cond_dscr"), field(prescription, "ZS"));
    // Code and name fall back separately. In a listed district DiseaseCode "D1" beats JBBM "J2",
    // but with DiseaseName empty the name still comes from ZDJG. The diagnosis entry below uses
    // the prescription's values in every district.
    visit.insert(QStringLiteral("dise_codg"), ownDisease && !DiseaseCode.isEmpty() ? DiseaseCode : jbbm);
    visit.insert(QStringLiteral("dise_name"), ownDisease && !DiseaseName.isEmpty() ? DiseaseName : zdjg);
    visit.insert(QStringLiteral("rxIn"), rxIn);
    visit.insert(QStringLiteral("rxfilename"), kVisitFile);
    visit.insert(QStringLiteral("rxfixmedinsCode"), field(prescription, "CFLY"));
    visit.insert(QStringLiteral("rxfixmedinsName"), field(prescription, "CFLY"));
    visit.insert(QStringLiteral("birctrl_type"), QString());
    visit.insert(QStringLiteral("birctrl_matn_date"), QString());
    visit.insert(QStringLiteral("matn_type"), QString());
    visit.insert(QStringLiteral("geso_val"), QStringLiteral("0"));

    // The visit carries exactly one diagnosis, so its type, sequence number and validity flag are
    // constants.
    QJsonObject diagnosis;
    diagnosis.insert(QStringLiteral("diag_type"), QStringLiteral("1"));
    diagnosis.insert(QStringLiteral("diag_srt_no"), 1);
    diagnosis.insert(QStringLiteral("diag_time"), time);
    diagnosis.insert(QStringLiteral("diag_code"), jbbm);
    diagnosis.insert(QStringLiteral("diag_name"), zdjg);
    diagnosis.insert(QStringLiteral("diag_dept"), field(prescription, "KSMC"));
    diagnosis.insert(QStringLiteral("dise_dor_no"), field(prescription, "YSNO"));
    diagnosis.insert(QStringLiteral("dise_dor_name"), field(prescription, "YSMC"));
    diagnosis.insert(QStringLiteral("vali_flag"), QStringLiteral("1"));

    // EncounterDto is a member that outlives the call. Inserting an existing key replaces its
    // value, so these fields of an earlier visit are overwritten, not added to.
    EncounterDto.insert(QStringLiteral("wardarea_codg"), QString());
    EncounterDto.insert(QStringLiteral("wardno"), QString());
    EncounterDto.insert(QStringLiteral("bedno"), QString());
    // Admission and discharge share one moment, and further down one department, because an
    // outpatient visit has no stay between them.
    EncounterDto.insert(QStringLiteral("adm_date"), time);
    EncounterDto.insert(QStringLiteral("dscg_date"), time);
    EncounterDto.insert(QStringLiteral("dscg_main_dise_codg"), jbbm);
    EncounterDto.insert(QStringLiteral("dscg_main_dise_name"), zdjg);
    EncounterDto.insert(QStringLiteral("dr_codg"), field(prescription, "YSNO"));
    EncounterDto.insert(QStringLiteral("adm_dept_codg"), field(prescription, "KSBM"));
    EncounterDto.insert(QStringLiteral("dscg_dept_codg"), field(prescription, "KSBM"));
    EncounterDto.insert(QStringLiteral("adm_dept_name"), field(prescription, "KSMC"));
    EncounterDto.insert(QStringLiteral("dscg_dept_name"), field(prescription, "KSMC"));
    const QJsonObject dise{{QStringLiteral("dise_id"), QStringLiteral("1")},
                           {QStringLiteral("inout_dise_type"), QStringLiteral("1")},
                           {QStringLiteral("maindise_flag"), QStringLiteral("1")},
                           {QStringLiteral("dias_srt_no"), QStringLiteral("1")},
                           {QStringLiteral("dise_codg"), jbbm},
                           {QStringLiteral("dise_name"), zdjg},
                           {QStringLiteral("dise_date"), time}};
    // The district decides the key's name. UploadFeeDetails makes the same choice for the orders,
    // and the two must change together or the object would mix both naming styles.
    EncounterDto.insert(District().PlainEncounterKey() ? QStringLiteral("diagnose_dtos") : QStringLiteral("fsi_diagnose_dtos"),
                        QJsonArray{dise});

    // The visit is a single object while the diagnoses form an array, even with one entry.
    const QJsonObject input{{QStringLiteral("mdtrtinfo"), visit}, {QStringLiteral("diseinfo"), QJsonArray{diagnosis}}};
    return Api->UploadVisit2203(owner, MedType, input);
}

// One pass over the sale's lines builds two arrays: the fees for 2204 and the orders for
// EncounterDto. Everything is collected before anything is stored or sent, so a line that fails
// leaves neither a partial upload nor a changed order list.
bool TYB_NationService::UploadFeeDetails(QWidget* owner, const QString& mdtrtId, const QVariantMap& prescription,
                                         const QList<QVariantMap>& prescriptionLines)
{
    const QString time = Time(Get(prescription, QStringLiteral("RQ")));
    const QString rxno = field(prescription, "ID");
    const QString deptCode = field(prescription, "KSBM");
    const QString deptName = field(prescription, "KSMC");
    const QString doctorCode = field(prescription, "YSNO");
    const QString doctorName = field(prescription, "YSMC");
    const bool shaanxi = District().Is(QStringLiteral("陕西"));
    QJsonArray fees, orders;
    // No data set counts as no rows.
    const int count = LinesDataSet ? LinesDataSet->count() : 0;
    for (int row = 0; row < count; ++row) {
        const auto line = [this, row](const char* column) { return Text(LinesDataSet->value(row, QString::fromLatin1(column))); };
        const QString ypbm = line("YPBM");
        const QString ypmc = line("YPMC");
        const QString ybbm = Lookup(dm_.MainConnection, kMedicineSql, ypbm);
        // One unmapped medicine refuses the whole sale, as fees for only some lines would not add
        // up to the sale's total.
        if (ybbm.isEmpty()) {
            info(owner, QStringLiteral("编码为[") + ypbm + QStringLiteral("]的药品没有做目录对照"));
            return false;
        }
        QJsonObject fee;
        // The sale line's XH identifies the fee here and becomes the order's rxId below, which
        // ties the two records of one line together.
        fee.insert(QStringLiteral("feedetl_sn"), line("XH"));
        fee.insert(QStringLiteral("mdtrt_id"), mdtrtId);
        fee.insert(QStringLiteral("psn_no"), PsnNo);
        // CancelFeeDetails and outpatientData send this same batch number, so the three places
        // must be changed together.
        fee.insert(QStringLiteral("chrg_bchno"), QStringLiteral("0000"));
        fee.insert(QStringLiteral("dise_codg"), field(prescription, "JBBM"));
        fee.insert(QStringLiteral("rxno"), rxno);
        fee.insert(QStringLiteral("rx_circ_flag"), QStringLiteral("0"));
        fee.insert(QStringLiteral("fee_ocur_time"), time);
        fee.insert(QStringLiteral("med_list_codg"), ybbm);
        fee.insert(QStringLiteral("medins_list_codg"), ypbm);
        fee.insert(QStringLiteral("det_item_fee_sumamt"), line("HJ"));
        fee.insert(QStringLiteral("cnt"), line("SL"));
        fee.insert(QStringLiteral("pric"), line("DJ"));
        // The first prescription line with the same medicine code, upper or lower case alike,
        // supplies the usage; YL "2" and DW "片" make "2片". A sold medicine that is not on the
        // prescription goes out without these four keys.
        for (const QVariantMap& rx : prescriptionLines)
            if (field(rx, "YPBM").compare(ypbm, Qt::CaseInsensitive) == 0) {
                fee.insert(QStringLiteral("sin_dos_dscr"), field(rx, "YL") + field(rx, "DW"));
                fee.insert(QStringLiteral("used_frqu_dscr"), field(rx, "PCMC"));
                fee.insert(QStringLiteral("prd_days"), field(rx, "TS"));
                fee.insert(QStringLiteral("medc_way_dscr"), field(rx, "YF"));
                break;
            }
        // The billing and the ordering side are the same department and doctor, taken from the
        // prescription and not from the sale line.
        fee.insert(QStringLiteral("bilg_dept_codg"), deptCode);
        fee.insert(QStringLiteral("acord_dept_codg"), deptCode);
        fee.insert(QStringLiteral("bilg_dept_name"), deptName);
        fee.insert(QStringLiteral("acord_dept_name"), deptName);
        fee.insert(QStringLiteral("bilg_dr_codg"), doctorCode);
        fee.insert(QStringLiteral("orders_dr_code"), doctorCode);
        fee.insert(QStringLiteral("bilg_dr_name"), doctorName);
        fee.insert(QStringLiteral("orders_dr_name"), doctorName);
        const QString note = Lookup(dm_.MainConnection, kApprovalSql, ybbm);
        // The note in YB_YPXX decides: none gives "0", "是" gives "1" without a question, and any
        // other text is shown to the user, whose yes gives "1" and no gives "2". The question
        // comes up once for each such line, while the message is still being built.
        QString approval;
        if (note.isEmpty())
            approval = QStringLiteral("0");
        else if (note == QStringLiteral("是"))
            approval = QStringLiteral("1");
        else  // without an owner nobody is asked: not approved
            approval = AskYesNo(owner, u'[' + ypmc + QStringLiteral("]的限制类型是:") + note + u'\r' +
                                           QStringLiteral("是否审批通过?"))
                           ? QStringLiteral("1")
                           : QStringLiteral("2");
        fee.insert(QStringLiteral("hosp_appr_flag"), approval);
        fee.insert(QStringLiteral("tcmdrug_used_way"), QStringLiteral("1"));
        fee.insert(QStringLiteral("etip_flag"), QStringLiteral("0"));
        fee.insert(QStringLiteral("etip_hosp_code"), QString());
        fee.insert(QStringLiteral("dscg_tkdrug_flag"), QStringLiteral("0"));
        fee.insert(QStringLiteral("matn_fee_flag"), QStringLiteral("0"));
        fees.append(fee);

        // The order repeats the fee line's codes, quantities and amounts from the same row and the
        // same prescription values, so a change to one record usually needs the other changed too.
        OrderLine o;
        o.rxId = line("XH");
        o.rxno = rxno;
        o.listType = ListType(dm_.MainConnection, ybbm, shaanxi);
        o.code = ybbm;
        o.name = ypmc;
        o.dosform = line("JXMC");
        o.level = ListLevelCode(line("JYBLBJ"));
        // The price goes in twice, as a number here and as the data set's text in pric.
        o.price = LinesDataSet->value(row, QStringLiteral("DJ")).toDouble();
        o.hospCode = ypbm;
        o.cnt = line("SL");
        o.pric = line("DJ");
        o.sumamt = line("HJ");
        o.spec = line("YPGG");
        o.unit = line("JLDW");
        o.date = time;
        o.deptCode = deptCode;
        o.deptName = deptName;
        o.drCode = doctorCode;
        o.drName = doctorName;
        const QJsonObject order = OrderObject(o);
        orders.append(order);
    }
    // Replaces the whole order list of an earlier sale in one step; the key follows the same
    // district test as the diagnoses.
    EncounterDto.insert(District().PlainEncounterKey() ? QStringLiteral("order_dtos") : QStringLiteral("fsi_order_dtos"),
                        orders);
    return Api->UploadOutpatientFees2204(owner, QJsonObject{{QStringLiteral("feedetail"), fees}});
}

// Withdraws the visit's whole batch: no line number is sent, so single lines cannot be cancelled
// this way. An empty psnNo means the person held by the service.
bool TYB_NationService::CancelFeeDetails(QWidget* owner, const QString& mdtrtId, const QString& psnNo)
{
    const QJsonObject data{{QStringLiteral("mdtrt_id"), mdtrtId},
                           {QStringLiteral("chrg_bchno"), QStringLiteral("0000")},
                           {QStringLiteral("psn_no"), psnNo.isEmpty() ? PsnNo : psnNo}};
    return Api->CancelOutpatientFees2205(owner, QJsonObject{{QStringLiteral("data"), data}});
}

// The data object of 2206 and 2207.
static QJsonObject outpatientData(const TYB_NationService& s, const QString& psnNo, const QString& mdtrtId)
{
    // Built anew for each message from the service's current fields and the sale header. A header
    // changed between pre-settlement and settlement therefore changes the amount sent.
    const RowSet* h = s.HeaderDataSet;
    const bool hasHeader = h && h->count() > 0;
    QJsonObject data;
    data.insert(QStringLiteral("psn_no"), psnNo);
    data.insert(QStringLiteral("mdtrt_cert_type"), s.MdtrtCertType);
    data.insert(QStringLiteral("mdtrt_cert_no"), s.MdtrtCertNo);
    data.insert(QStringLiteral("med_type"), s.MedType);
    // Without a header row the total and the invoice number go out as empty text instead of
    // stopping the call.
    data.insert(QStringLiteral("medfee_sumamt"), hasHeader ? Text(h->value(0, QStringLiteral("YJS"))) : QString());
    data.insert(QStringLiteral("psn_setlway"), QStringLiteral("01"));
    data.insert(QStringLiteral("mdtrt_id"), mdtrtId);
    data.insert(QStringLiteral("chrg_bchno"), QStringLiteral("0000"));
    data.insert(QStringLiteral("insutype"), s.Insutype);
    data.insert(QStringLiteral("acct_used_flag"), s.AcctUsedFlag);
    // The sale's own ID serves as the invoice number, the same value that PreSettlePrescription
    // puts into BillId.
    data.insert(QStringLiteral("invono"), hasHeader ? Text(h->value(0, QStringLiteral("ID"))) : QString());
    return data;
}

// Sends the data for the person held by the service, whereas OutpatientSettle takes the person
// number from its caller.
bool TYB_NationService::OutpatientPreSettle(QWidget* owner, const QString& mdtrtId, QJsonObject& output)
{
    QJsonObject input{{QStringLiteral("data"), outpatientData(*this, PsnNo, mdtrtId)}};
    return Api->OutpatientPreSettle2206(owner, input, output);
}

// Settles the visit left open by PreSettlePrescription, found through VisitNumber. The amounts
// passed in go to the API call beside the message; the message's own total is read from the sale
// header. False does not always mean unsettled: the caller has to look at result.unknown() as
// well.
bool TYB_NationService::OutpatientSettle(QWidget* owner, const QString& certNo, const QString& psnNo,
                                         const QString& medfeeSumamt, const QString& fundPaySumamt,
                                         const QString& acctPay, nation::SettleResult& result,
                                         const nation::BeforeSend& beforeSend)
{
    // Filled in before the first return, so the caller knows the visit even when nothing is sent.
    result.VisitNumber = VisitNumber;
    // Leaves before the open marks are touched, so the pre-settlement can still be undone after
    // this refusal.
    if (stillUnknown(owner, QStringLiteral("门诊正式结算失败"), result))
        return false;
    RunRuleAnalysis(owner, QStringLiteral("6"));
    QJsonObject input{{QStringLiteral("data"), outpatientData(*this, psnNo, VisitNumber)}};
    QJsonObject output;
    // The call is handed to settledCall as a function, which lets it place beforeSend and the
    // handling of the result around the message. The lambda only passes on the output and the sent
    // transaction it is given.
    const bool ok = settledCall(beforeSend, result, output, [&](QJsonObject& out, nation::SentTrans& sent) {
        return Api->OutpatientSettle2207(owner, MdtrtCertType, certNo, CardNo, psnNo, PsnName, medfeeSumamt,
                                         fundPaySumamt, acctPay, input, out, &sent);
    });
    // Runs after every outcome, success included, and before the marks below are cleared.
    noteUnknown(result);
    // Settled, or perhaps settled: the pre-settlement is no longer to be undone by its own steps.
    if (ok || result.unknown()) {
        // While this is set, UndoPreSettlement would cancel the fees and registration of a visit
        // that may already be paid. After a definite failure it stays set, so that the undo
        // remains possible.
        openRegistration_.clear();
        feesOpen_ = false;
    }
    return ok;
}

// Reverses a settlement named entirely by its arguments, so it does not depend on the visit the
// service currently holds and leaves the open marks alone.
bool TYB_NationService::CancelOutpatientSettle(QWidget* owner, const QString& psnNo, const QString& mdtrtId,
                                               const QString& setlId, const QString& regionCode,
                                               const QString& areaCode, nation::SettleResult& result,
                                               const nation::BeforeSend& beforeSend)
{
    // Interface first, then the sign-in, which is skipped when the first fails. A false from here
    // leaves result untouched, as nothing was sent.
    if (!Api->InitInterface(owner, false) || !Api->EnsureSignedIn(owner))
        return false;
    const QJsonObject data{{QStringLiteral("psn_no"), psnNo},
                           {QStringLiteral("setl_id"), setlId},
                           {QStringLiteral("mdtrt_id"), mdtrtId}};
    QJsonObject input{{QStringLiteral("data"), data}};
    QJsonObject output;
    // Set before the message, so an uncertain outcome still names the visit it concerns.
    result.VisitNumber = mdtrtId;
    return settledCall(beforeSend, result, output, [&](QJsonObject& out, nation::SentTrans& sent) {
        return Api->OutpatientCancel2208(owner, regionCode, areaCode, input, out, &sent);
    });
}

// Can be called again after a failure, because each mark is cleared only when its step succeeds.
// If the fees are withdrawn but the registration is not, it returns false with feesOpen_ off, and
// the next call sends only the registration's cancellation.
bool TYB_NationService::UndoPreSettlement(QWidget* owner)
{
    // Nothing pre-settled, or already settled or undone, counts as success.
    if (openRegistration_.isEmpty())
        return true;
    // As the chain's own undo: the fees, then the registration, each telling its own failure.
    if (feesOpen_ && CancelFeeDetails(owner, VisitNumber, PsnNo))
        feesOpen_ = false;
    // Tried even when the fees could not be withdrawn. Once the registration is gone both marks
    // are cleared, since no visit is left to hold the fees.
    if (CancelOutpatientRegister(owner, VisitNumber, openRegistration_, PsnNo, {}, {})) {
        openRegistration_.clear();
        feesOpen_ = false;
    }
    // The result rests on the registration alone, so a failed fee cancellation followed by a
    // successful one here still returns true.
    return openRegistration_.isEmpty();
}
