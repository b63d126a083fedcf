// The e-prescription journeys on the service: the pharmacy's (authorisation, download, picture,
// verification, the pharmacist's review and the sale's detail before its settlement) and the
// clinic's upload of its own prescription (registration, visit, pre-check, the institution's
// signature and the file). Every read of the prescription and the sale is by a bound key.
#include "YB_NationService.h"

#include "NationHttp.h"
#include "NationSaleRows.h"

#include "db/DateTimeUtils.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "session/DMForm.h"
#include "ui/MsgUtils.h"

#include <QJsonArray>
#include <QJsonDocument>

using nation::TextOf;
using namespace nation::rows;

namespace {

// RxCheckUpload and the builders read these rows by column name through Get, so a column renamed
// in the table does not break the build: its value simply arrives as empty text.
const QString kHeaderSql = QStringLiteral("select * from CFD_ZB where ID=:k");
// The join is an inner one: a line whose YPBM has no row in BM_YP is not returned at all, while a
// drug found there with an empty YBBM still comes through. YBBM and TYMC come from the drug table
// and feed medListCodg and drugGenname in BuildRxPreCheck.
const QString kLinesSql = QStringLiteral("select M.*, Y.YBBM, Y.TYMC from CFD_MX M, BM_YP Y where M.YPBM=Y.BM and M.ID=:k");
const QString kPharmacistSql = QStringLiteral("select GJBM, SFZH, MC from BM_YG where BM=:k");

QString stamp(const QDateTime& t) { return DateTimeUtils::FormatDateTimeBound(0, t); }
// The value goes through Time's text and is parsed back, so date-time columns and ISO strings end
// up alike and milliseconds are dropped. An empty or unreadable value gives an invalid QDateTime,
// which ReviewTimeText turns into empty text.
QDateTime timeOf(const QVariant& v) { return QDateTime::fromString(Time(v), QStringLiteral("yyyy-MM-dd hh:mm:ss")); }

// QJsonDocument takes only an object or an array as its root, so these two are printed with
// indentation and a plain value falls through to TextOf.
QString indented(const QJsonValue& v)
{
    if (v.isObject())
        return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Indented));
    if (v.isArray())
        return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Indented));
    return TextOf(v);
}

}  // namespace

namespace nation {

// Chooses the precision of the review time by its clock part. A value on the 5th at 00:00:00 goes
// out as the bare day, and one at 08:30:00 goes out with its time. A review stored at exactly
// midnight therefore cannot be told from one stored without a time.
QString ReviewTimeText(const QDateTime& when)
{
    // An invalid time has to leave here as empty text, before the clock part is compared and
    // formatted.
    if (!when.isValid())
        return {};
    return when.time() == QTime(0, 0) ? when.toString(QStringLiteral("yyyy-MM-dd")) : stamp(when);
}

}  // namespace nation

// The person is taken from the members PsnName, PsnCertType and CertNo, not from the arguments, so
// they must already hold the right patient when this is called. When InitInterface fails, output
// is left as the caller passed it.
bool TYB_NationService::RxAuthQuery(QWidget* owner, const QString& ecToken, const QString& regSn, QJsonValue& output)
{
    if (!Api->InitInterface(owner, false))
        return false;
    return Api->RxAuthQuery(owner, PsnName, PsnCertType, CertNo, ecToken, regSn, output);
}

bool TYB_NationService::RxInfoDownload(QWidget* owner, const QString& epcToken, const QString& authRxno,
                                       QJsonValue& output)
{
    if (!Api->InitInterface(owner, false))
        return false;
    return Api->RxInfoDld(owner, epcToken, authRxno, output);
}

bool TYB_NationService::GenRxFile(QWidget* owner, int width, int height, const QString& rxFile, QJsonValue& data)
{
    if (!Api->InitInterface(owner, false))
        return false;
    return Api->GenRxFile(owner, width, height, rxFile, data);
}

// There is no result to test: success shows only in rxSignVerifySn. If InitInterface fails, that
// string keeps whatever the caller had in it, so clear it before the call if it is tested
// afterwards. RxCheckUpload takes the same serial number as input.
void TYB_NationService::RxInfoVerify(QWidget* owner, const QString& hiRxno, const QString& rxTraceCode,
                                     const QString& rxFile, const QString& epcToken, QString& rxSignVerifySn)
{
    if (!Api->InitInterface(owner, false))
        return;
    Api->RxInfoVerify(owner, hiRxno, rxTraceCode, rxFile, epcToken, rxSignVerifySn);
}

// Sends the pharmacist's review and gets its number back in rxChkBizSn, which the sale upload then
// has to quote. As in RxInfoVerify, a failed InitInterface leaves that string untouched.
void TYB_NationService::RxCheckUpload(QWidget* owner, const QString& hiRxno, const QString& epcToken,
                                      const QString& ecToken, const QString& rxSignVerifySn,
                                      const QString& pharCertno, const QVariantMap& prescription,
                                      QString& rxChkBizSn)
{
    if (!Api->InitInterface(owner, false))
        return;
    // Reading through Get lets the code name columns in upper case although PostgreSQL returns
    // them in lower case.
    const auto v = [&prescription](const char* column) { return Get(prescription, QString::fromLatin1(column)); };
    // Only status 4 is sent as "1". Every other value, a null or missing SFZT included, is sent as
    // "0". Text is applied first so that a numeric column and a text column compare the same way.
    const QString state = Text(v("SFZT")) == QLatin1String("4") ? QStringLiteral("1") : QStringLiteral("0");
    Api->RxChkUpld(owner, hiRxno, epcToken, ecToken, rxSignVerifySn, state, nation::ReviewTimeText(timeOf(v("SFRQ"))),
                   QStringLiteral("01"), pharCertno, Text(v("SFYS")), Text(v("GJBM")), Text(v("PZ")), rxChkBizSn);
}

// Builds the sale message without sending it. The rows passed in must carry all the columns read
// below, since they are fetched by name. With no lines at all it still succeeds and gives an empty
// rxSaleDrugDetl array.
bool TYB_NationService::BuildRxSaleUpload(QWidget* owner, const QString& hiRxno, const QString& rxChkBizSn,
                                          const RowSet& header, const RowSet& lines, QJsonObject& message)
{
    // The result is emptied first and filled only at the very end, so after a false return the
    // caller holds an empty object and not half a message.
    message = QJsonObject();
    QJsonObject m;
    m.insert(QStringLiteral("hiRxno"), hiRxno);
    m.insert(QStringLiteral("fixmedinsCode"), dm_.Settings.YB_UserId);
    m.insert(QStringLiteral("fixmedinsName"), dm_.Settings.YB_UserName);
    // These keys are sent with empty text and not left out, so the message has the same set of
    // keys for every sale.
    for (const char* empty : {"rchkPharCertType", "rchkPharCertno", "rchkPharName", "dspeerCertType", "dspeerCertno",
                              "dspeerName"})
        m.insert(QString::fromLatin1(empty), QString());
    m.insert(QStringLiteral("rxChkBizSn"), rxChkBizSn);
    m.insert(QStringLiteral("hiFeesetlFlag"), QString());
    m.insert(QStringLiteral("psnCashPay"), 0);
    for (const char* empty : {"setlId", "mdtrtId", "mdtrtareaNo"})
        m.insert(QString::fromLatin1(empty), QString());
    // Only the first header row counts. Its ID and time are repeated on every detail line as
    // stooutNo and stooutTime; without a header row both are empty.
    const QString id = header.count() > 0 ? Text(header.value(0, QStringLiteral("ID"))) : QString();
    const QString time = header.count() > 0 ? stamp(timeOf(header.value(0, QStringLiteral("RQ")))) : QString();
    QJsonArray detail;
    for (int row = 0; row < lines.count(); ++row) {
        const auto line = [&lines, row](const char* column) { return Text(lines.value(row, QString::fromLatin1(column))); };
        // One drug without a catalogue code stops the whole sale. With three lines and the second
        // lacking YBBM, the user is told that line's YPBM, the third line is not looked at and
        // nothing is returned in message.
        if (line("YBBM").isEmpty()) {
            ShowMessageInfo(owner, QStringLiteral("编码为[") + line("YPBM") + QStringLiteral("]的药品没有做目录对照"));
            return false;
        }
        QJsonObject d;
        d.insert(QStringLiteral("rtalDocno"), line("XH"));
        d.insert(QStringLiteral("stooutNo"), id);
        d.insert(QStringLiteral("stooutTime"), time);
        d.insert(QStringLiteral("medListCodg"), line("YBBM"));
        d.insert(QStringLiteral("medinsListCodg"), line("YPBM"));
        d.insert(QStringLiteral("drugProdname"), line("YPMC"));
        d.insert(QStringLiteral("drugGenname"), line("YPMC"));
        d.insert(QStringLiteral("drugSpec"), line("YPGG"));
        d.insert(QStringLiteral("drugDosform"), line("JXMC"));
        d.insert(QStringLiteral("prdrName"), line("SCCJ"));
        d.insert(QStringLiteral("aprvno"), line("PZWH"));
        d.insert(QStringLiteral("manuLotnum"), line("SCPH"));
        d.insert(QStringLiteral("bchno"), line("RKPH"));
        d.insert(QStringLiteral("drugstdcode"), QString());
        // The trace codes are not in the line itself: they are looked up for each line by the pair
        // ID and UID under the document kind "XSD", so both columns must be present in lines.
        d.insert(QStringLiteral("drugTraceCodg"), Api->GetTraceCodeText(QStringLiteral("XSD"), line("ID"), line("UID")));
        d.insert(QStringLiteral("drugProdBarc"), QString());
        d.insert(QStringLiteral("shelfLoc"), QString());
        d.insert(QStringLiteral("drugTotlcnt"), qint64(lines.value(row, QStringLiteral("SL")).toDouble()));
        d.insert(QStringLiteral("drugTotlcntEmp"), line("JLDW"));
        // The amount goes out as a JSON number, read straight from the column; most other fields
        // of the line are sent as text.
        d.insert(QStringLiteral("drugSumamt"), lines.value(row, QStringLiteral("JE")).toDouble());
        detail.append(d);
    }
    m.insert(QStringLiteral("rxSaleDrugDetl"), detail);
    message = m;
    return true;
}

bool TYB_NationService::RxSaleUpload(QWidget* owner, const QString& hiRxno, const QString& rxChkBizSn,
                                     const RowSet& header, const RowSet& lines)
{
    // The interface is opened before the message is built, because building already calls Api for
    // the trace codes. When opening fails, neither the lookup nor the upload takes place.
    if (!Api->InitInterface(owner, false))
        return false;
    QJsonObject message;
    if (!BuildRxSaleUpload(owner, hiRxno, rxChkBizSn, header, lines, message))
        return false;
    return Api->RxSelDrugUpld(owner, message);
}

// Puts together the pre-check from three sources: the prescription's header and lines, the visit
// number from registration, and the patient and card state held in members such as PsnNo,
// MdtrtCertNo and SettlementType. Those members must belong to this prescription's patient at the
// moment of the call. It changes no state and sends nothing.
QJsonObject TYB_NationService::BuildRxPreCheck(const QVariantMap& header, const QList<QVariantMap>& lines,
                                               const QString& ecToken, const QString& mdtrtId) const
{
    const auto h = [&header](const char* column) { return Text(Get(header, QString::fromLatin1(column))); };
    // One moment, the prescription's RQ, is the base of every time in the message: issue, visit,
    // diagnosis, start of medication and both end times. If RQ cannot be read, all of them derive
    // from an invalid time.
    const QDateTime rq = timeOf(Get(header, QStringLiteral("RQ")));
    const QString prscTime = stamp(rq);
    QJsonObject m;
    m.insert(QStringLiteral("mdtrtCertType"), MdtrtCertType);
    m.insert(QStringLiteral("mdtrtCertNo"), MdtrtCertNo);
    m.insert(QStringLiteral("cardSn"), CardSn);
    m.insert(QStringLiteral("ecToken"), ecToken);
    m.insert(QStringLiteral("authNo"), QString());
    m.insert(QStringLiteral("bizTypeCode"), QStringLiteral("01"));
    m.insert(QStringLiteral("insuPlcNo"), Api->InsuplcAdmdvs);
    m.insert(QStringLiteral("hospRxno"), h("ID"));
    m.insert(QStringLiteral("initRxno"), QString());
    m.insert(QStringLiteral("rxTypeCode"), QStringLiteral("1"));
    m.insert(QStringLiteral("prscTime"), prscTime);
    m.insert(QStringLiteral("rxDrugCnt"), QStringLiteral("1"));
    for (const char* empty : {"rxUsedWayCodg", "rxUsedWayName", "rxFrquCodg", "rxFrquName", "rxDosunt", "rxDoscnt",
                              "rxDrordDscr"})
        m.insert(QString::fromLatin1(empty), QString());
    m.insert(QStringLiteral("valiDays"), QStringLiteral("3"));
    // The end is exactly three days on: RQ on the 5th at 09:30 gives the 8th at 09:30. The 3 here
    // and the "3" in valiDays state the same period, so change them together.
    m.insert(QStringLiteral("valiEndTime"), stamp(rq.addDays(3)));
    m.insert(QStringLiteral("reptFlag"), QStringLiteral("0"));
    for (const char* empty : {"maxReptCnt", "reptdCnt", "minInrvDays"})
        m.insert(QString::fromLatin1(empty), QString());
    m.insert(QStringLiteral("rxCotnFlag"), QStringLiteral("0"));
    m.insert(QStringLiteral("longRxFlag"), QStringLiteral("0"));

    QJsonArray detail;
    for (const QVariantMap& line : lines) {
        const auto l = [&line](const char* column) { return Text(Get(line, QString::fromLatin1(column))); };
        // TS is needed as a number for the end time only; medcDays below sends the column's own
        // text. A null or non-numeric TS counts as 0 days, which makes the end of the medication
        // equal to its start.
        const int days = Get(line, QStringLiteral("TS")).toInt();
        QJsonObject d;
        d.insert(QStringLiteral("medListCodg"), l("YBBM"));
        d.insert(QStringLiteral("fixmedinsHilistId"), l("YPBM"));
        d.insert(QStringLiteral("hospPrepFlag"), QStringLiteral("0"));
        d.insert(QStringLiteral("rxItemTypeCode"), QStringLiteral("11"));
        d.insert(QStringLiteral("rxItemTypeName"), QStringLiteral("西药"));
        for (const char* empty : {"tcmdrugTypeName", "tcmdrugTypeCode", "tcmherbFoote", "mednTypeCode", "mednTypeName",
                                  "mainMedcFlag", "urgtFlag", "basMednFlag", "impDrugFlag"})
            d.insert(QString::fromLatin1(empty), QString());
        d.insert(QStringLiteral("drugProdname"), l("YPMC"));
        // The generic name falls back to the product name when the drug table has no TYMC, so the
        // field is empty only if both are.
        d.insert(QStringLiteral("drugGenname"), l("TYMC").isEmpty() ? l("YPMC") : l("TYMC"));
        d.insert(QStringLiteral("drugDosform"), l("JXMC"));
        d.insert(QStringLiteral("drugSpec"), l("YPGG"));
        d.insert(QStringLiteral("prdrName"), l("SCCJ"));
        d.insert(QStringLiteral("medcWayCodg"), QStringLiteral("01"));
        d.insert(QStringLiteral("medcWayDscr"), l("YF"));
        d.insert(QStringLiteral("medcBegntime"), prscTime);
        // Counted from the prescription's time: RQ on the 5th at 09:30 with TS 7 gives the 12th at
        // 09:30.
        d.insert(QStringLiteral("medcEndtime"), stamp(rq.addDays(days)));
        d.insert(QStringLiteral("medcDays"), l("TS"));
        d.insert(QStringLiteral("drugPric"), QString());
        d.insert(QStringLiteral("drugSumamt"), QString());
        d.insert(QStringLiteral("drugCnt"), l("ZL"));
        d.insert(QStringLiteral("drugDosunt"), l("JLDW"));
        // ZL and its unit JLDW are sent twice, here as the total and above as drugCnt and
        // drugDosunt. The single dose is a separate pair, YL with unit DW.
        d.insert(QStringLiteral("drugTotlcnt"), l("ZL"));
        d.insert(QStringLiteral("drugTotlcntEmp"), l("JLDW"));
        d.insert(QStringLiteral("sinDoscnt"), l("YL"));
        d.insert(QStringLiteral("sinDosunt"), l("DW"));
        d.insert(QStringLiteral("usedFrquCodg"), l("PCBM"));
        d.insert(QStringLiteral("usedFrquName"), l("PCMC"));
        d.insert(QStringLiteral("hospApprFlag"), QStringLiteral("1"));
        d.insert(QStringLiteral("extras"), QString());
        detail.append(d);
    }
    m.insert(QStringLiteral("rxdrugdetail"), detail);

    // A med_type carried by the prescription's row wins over the member MedType, which is used
    // when the column is missing or empty.
    const QString medType = h("med_type").isEmpty() ? MedType : h("med_type");
    QJsonObject visit;
    visit.insert(QStringLiteral("fixmedinsName"), dm_.Settings.YB_UserName);
    visit.insert(QStringLiteral("fixmedinsCode"), dm_.Settings.YB_UserId);
    visit.insert(QStringLiteral("mdtrtId"), mdtrtId);
    visit.insert(QStringLiteral("medType"), medType);
    visit.insert(QStringLiteral("iptOtpNo"), QStringLiteral("1"));
    visit.insert(QStringLiteral("otpIptFlag"), QStringLiteral("1"));
    visit.insert(QStringLiteral("psnNo"), PsnNo);
    visit.insert(QStringLiteral("patnName"), PsnName);
    visit.insert(QStringLiteral("psnCertType"), PsnCertType);
    visit.insert(QStringLiteral("certno"), CertNo);
    // NL may hold the word for "adult" in place of a number, and that word is sent as 30. Any
    // other text goes out as it stands: "45" stays "45", and an empty age stays empty.
    visit.insert(QStringLiteral("patnAge"), h("NL") == QStringLiteral("成人") ? QStringLiteral("30") : h("NL"));
    // Only the exact text 男 gives "1"; everything else, an empty XB included, gives "2".
    visit.insert(QStringLiteral("gend"), h("XB") == QStringLiteral("男") ? QStringLiteral("1") : QStringLiteral("2"));
    visit.insert(QStringLiteral("prscDeptName"), h("KSMC"));
    visit.insert(QStringLiteral("prscDeptCode"), h("KSBM"));
    visit.insert(QStringLiteral("drCode"), h("YSNO"));
    visit.insert(QStringLiteral("prscDrName"), h("YSMC"));
    visit.insert(QStringLiteral("prscDrCertType"), QStringLiteral("01"));
    visit.insert(QStringLiteral("prscDrCertno"), h("YSNO"));
    visit.insert(QStringLiteral("drProfttlCodg"), QStringLiteral("234"));
    visit.insert(QStringLiteral("drProfttlName"), QStringLiteral("医师"));
    visit.insert(QStringLiteral("drDeptCode"), h("KSBM"));
    visit.insert(QStringLiteral("drDeptName"), h("KSMC"));
    visit.insert(QStringLiteral("caty"), h("KSLB"));
    visit.insert(QStringLiteral("mdtrtTime"), prscTime);
    visit.insert(QStringLiteral("diseCodg"), QString());
    visit.insert(QStringLiteral("diseName"), QString());
    visit.insert(QStringLiteral("spDiseFlag"), QStringLiteral("0"));
    visit.insert(QStringLiteral("maindiagCode"), h("JBBM"));
    visit.insert(QStringLiteral("maindiagName"), h("ZDJG"));
    visit.insert(QStringLiteral("hiFeesetlType"), SettlementType);
    m.insert(QStringLiteral("mdtrtinfo"), visit);

    // The single diagnosis of the prescription, sent as an object and marked as the main one. Its
    // code and name come from the same JBBM and ZDJG as maindiagCode and maindiagName in the
    // visit, so the two places agree as long as they are changed together.
    QJsonObject disease;
    disease.insert(QStringLiteral("diagType"), QStringLiteral("1"));
    disease.insert(QStringLiteral("maindiagFlag"), QStringLiteral("1"));
    disease.insert(QStringLiteral("diagSrtNo"), QStringLiteral("1"));
    disease.insert(QStringLiteral("diagCode"), h("JBBM"));
    disease.insert(QStringLiteral("diagName"), h("ZDJG"));
    disease.insert(QStringLiteral("diagDept"), h("KSBM"));
    disease.insert(QStringLiteral("diagDrNo"), h("KSMC"));
    disease.insert(QStringLiteral("diagDrName"), h("YSMC"));
    disease.insert(QStringLiteral("diagTime"), prscTime);
    m.insert(QStringLiteral("diseinfo"), disease);
    return m;
}

// Unlike the pharmacy's calls, this one does not call InitInterface itself, and neither do the
// signing and upload steps after it.
bool TYB_NationService::RxUploadPreCheck(QWidget* owner, const QVariantMap& header, const QList<QVariantMap>& lines,
                                         const QString& ecToken, const QString& mdtrtId, QJsonValue& output)
{
    return Api->RxUploadChk(owner, BuildRxPreCheck(header, lines, ecToken, mdtrtId), output);
}

// Builds the object that is used twice: RxInstitutionSign signs it and RxFileUpload sends it with
// the signature added. rxTraceCode and hiRxno come from the pre-check's answer, so this cannot run
// before it.
void TYB_NationService::BuildRxSignInput(const QVariantMap& header, const QString& rxTraceCode, const QString& hiRxno,
                                         const QString& mdtrtId, QJsonObject& input) const
{
    const auto h = [&header](const char* column) { return Text(Get(header, QString::fromLatin1(column))); };
    // The pharmacist is the one set in YB_YSBM, not someone named on the prescription. When no row
    // is found, value(0) on the empty list gives an empty map, and pharCode, pharCertno and
    // pharName become empty text without an error.
    const QVariantMap pharmacist = Rows(dm_.MainConnection, kPharmacistSql, dm_.Settings.YB_YSBM).value(0);
    const auto p = [&pharmacist](const char* column) { return Text(Get(pharmacist, QString::fromLatin1(column))); };
    input = QJsonObject();
    input.insert(QStringLiteral("rxTraceCode"), rxTraceCode);
    input.insert(QStringLiteral("hiRxno"), hiRxno);
    input.insert(QStringLiteral("mdtrtId"), mdtrtId);
    input.insert(QStringLiteral("patnName"), PsnName);
    input.insert(QStringLiteral("psnCertType"), PsnCertType);
    input.insert(QStringLiteral("certno"), CertNo);
    input.insert(QStringLiteral("fixmedinsName"), dm_.Settings.YB_UserName);
    input.insert(QStringLiteral("fixmedinsCode"), dm_.Settings.YB_UserId);
    input.insert(QStringLiteral("drCode"), h("YSNO"));
    input.insert(QStringLiteral("prscDrName"), h("YSMC"));
    input.insert(QStringLiteral("pharDeptName"), h("KSMC"));
    input.insert(QStringLiteral("pharDeptCode"), h("KSBM"));
    input.insert(QStringLiteral("pharProfttlCodg"), QStringLiteral("234"));
    input.insert(QStringLiteral("pharProfttlName"), QString());
    input.insert(QStringLiteral("pharCode"), p("GJBM"));
    input.insert(QStringLiteral("pharCertType"), QStringLiteral("01"));
    input.insert(QStringLiteral("pharCertno"), p("SFZH"));
    input.insert(QStringLiteral("pharName"), p("MC"));
    input.insert(QStringLiteral("pharPracCertNo"), QString());
    // The check time is the prescription's own RQ and not the current time, so building the input
    // again for the same prescription gives the same value.
    input.insert(QStringLiteral("pharChkTime"), stamp(timeOf(Get(header, QStringLiteral("RQ")))));
}

bool TYB_NationService::RxInstitutionSign(QWidget* owner, const QJsonObject& input, const QString& rxFileName,
                                          QJsonValue& output)
{
    QString original, file;
    // What is signed is the compact UTF-8 JSON of input, in base64. QJsonObject keeps its keys
    // sorted, so the order in which they were inserted does not affect the signed text, but any
    // changed value or added key does.
    Api->ToBase64Str(owner, QString::fromUtf8(QJsonDocument(input).toJson(QJsonDocument::Compact)), original);
    Api->FileToBase64Str(owner, rxFileName, file);
    const QJsonObject request{{QStringLiteral("fixmedinsCode"), dm_.Settings.YB_UserId},
                              {QStringLiteral("originalValue"), original},
                              {QStringLiteral("originalRxFile"), file},
                              {QStringLiteral("extras"), QString()}};
    return Api->RxFixmedinsSign(owner, request, output);
}

// Expects the same input that was signed, together with the rxFile and signDigest from the signing
// answer. Changing a field of input between the two calls would send data that the signature was
// not made over.
bool TYB_NationService::RxFileUpload(QWidget* owner, const QJsonObject& input, const QString& rxFile,
                                     const QString& signDigest, QJsonValue& output)
{
    // The additions go into a copy, so the caller's signed object stays as it was. A key already
    // present in it would be replaced.
    QJsonObject request = input;
    request.insert(QStringLiteral("rxFile"), rxFile);
    request.insert(QStringLiteral("signDigest"), signDigest);
    request.insert(QStringLiteral("extras"), QString());
    return Api->RxFileUpld(owner, request, output);
}

// Runs the clinic's whole upload in a fixed order, because each step needs what an earlier one
// returned: registration gives mdtrtId, the pre-check gives rxTraceCode and hiRxno, and signing
// gives rxFile and signDigest. True is returned only after the last step. A failure in a late step
// does not undo the earlier ones here.
bool TYB_NationService::UploadPrescription(QWidget* owner, const QString& prescriptionId)
{
    // An unknown prescriptionId gives an empty map and no error at this point; Get then returns
    // null for every column. The map is not const, and it is passed on to both the registration
    // and the visit step.
    QVariantMap header = Rows(dm_.MainConnection, kHeaderSql, prescriptionId).value(0);
    const QList<QVariantMap> lines = Rows(dm_.MainConnection, kLinesSql, prescriptionId);
    // Each step tells its own failure; the later ones are not run.
    const QString mdtrtId = OutpatientRegister(owner, Text(Get(header, QStringLiteral("ID_GHD"))), header);
    // Registration reports failure through an empty visit number, and every later step needs that
    // number.
    if (mdtrtId.isEmpty())
        return false;
    if (!UploadOutpatientVisit(owner, mdtrtId, header))
        return false;
    QJsonValue checked;
    // Success alone is not enough: the answer must be an object, because two of its fields are
    // read next. A null or plain value ends the run here.
    if (!RxUploadPreCheck(owner, header, lines, EcToken, mdtrtId, checked) || !checked.isObject())
        return false;
    const QJsonObject check = checked.toObject();
    QJsonObject input;
    BuildRxSignInput(header, TextOf(check.value(QStringLiteral("rxTraceCode"))),
                     TextOf(check.value(QStringLiteral("hiRxno"))), mdtrtId, input);
    QJsonValue signedOutput;
    // The same double test as for the pre-check, since the file and the digest are read out of
    // this answer. The second message box and the success notice further down are reached only if
    // the upload passes it too.
    if (!RxInstitutionSign(owner, input, QString(), signedOutput) || !signedOutput.isObject())
        return false;
    ShowLongMessage(QStringLiteral("电子处方签名结果"), QString(), indented(signedOutput));
    const QJsonObject signature = signedOutput.toObject();
    QJsonValue uploaded;
    if (!RxFileUpload(owner, input, TextOf(signature.value(QStringLiteral("rxFile"))),
                      TextOf(signature.value(QStringLiteral("signDigest"))), uploaded) ||
        !uploaded.isObject())
        return false;
    ShowLongMessage(QStringLiteral("电子处方上传结果"), QString(), indented(uploaded));
    ShowMessageInfo(owner, QStringLiteral("上传成功！"));
    return true;
}
