// The invoicing uploads of stock lines (3501, 3502 and their batch forms), the trace-code readers
// and the upload flag of a line. A line is flagged only after the platform accepted it, in a
// statement of its own after the call; a flag that cannot be written stops the upload, since the
// line would otherwise be sent, and counted at the platform, again.
#include "YB_NationApi.h"

#include "NationHttp.h"

#include "base/DateHelpers.h"
#include "db/DateTimeUtils.h"
#include "db/Db.h"
#include "db/SqlText.h"
#include "docs/Rounding.h"
#include "base/IniFile.h"
#include "session/DMForm.h"
#include "ui/MsgUtils.h"

#include <QJsonArray>
#include <utility>

using namespace nation;

namespace {

// Members of the platform's answer that the uploads here read: the code decides between acceptance
// and refusal, the message becomes the caller's error text.
const QString kCode = QStringLiteral("code");
const QString kMessage = QStringLiteral("message");

// An answer without a code counts as failed, so an empty object is not taken for acceptance and no
// line is flagged on it. With a code present, the text 0 is the one refusal; 1 or another value
// passes.
bool failed(const QJsonObject& out) { return !out.contains(kCode) || TextOf(out.value(kCode)) == QLatin1String("0"); }

// The line tables the uploads flag, by document kind: the only tables FlagLineUploaded writes.
const std::pair<const char*, db::Name> kFlaggedTables[] = {
    {"QCKCD", db::Name("QCKCD_MX")}, {"DBD", db::Name("DBD_MX")}, {"BSD", db::Name("BSD_MX")},
    {"BYD", db::Name("BYD_MX")},     {"PDD", db::Name("PDD_MX")},
};
// The documents the local service uploads: never sent from here, only their marks corrected by
// the invoicing window.
const std::pair<const char*, db::Name> kCorrectedTables[] = {
    {"RKD", db::Name("RKD_MX")}, {"THD", db::Name("THD_MX")},
    {"XSD", db::Name("XSD_MX")}, {"XTD", db::Name("XTD_MX")},
};

// Finds a line table by its document kind or by its own name, ignoring case: "dbd" and "DBD_MX"
// both give DBD_MX. The pointer leads into the static array, so it stays valid and the caller must
// not free it; null means that neither column matched.
template <std::size_t N>
const db::Name* tableIn(const std::pair<const char*, db::Name> (&tables)[N], const QString& kindOrTable)
{
    // The binding has to be a reference: the address returned below is that of the array element,
    // and with a copy it would dangle as soon as the loop ended.
    for (const auto& [kind, table] : tables)
        if (kindOrTable.compare(QLatin1String(kind), Qt::CaseInsensitive) == 0 ||
            kindOrTable.compare(table.text(), Qt::CaseInsensitive) == 0)
            return &table;
    return nullptr;
}

// The narrow lookup, for kinds that are sent from here. RKD gives null in this one although
// flaggedOrCorrectedTable finds it.
const db::Name* flaggedTable(const QString& kindOrTable) { return tableIn(kFlaggedTables, kindOrTable); }

// The wide lookup behind FlagLineUploaded: it must also reach the tables whose marks are merely
// corrected, so it tries the flagged tables first and then the corrected ones.
const db::Name* flaggedOrCorrectedTable(const QString& kindOrTable)
{
    const db::Name* table = flaggedTable(kindOrTable);
    return table ? table : tableIn(kCorrectedTables, kindOrTable);
}

// An invalid date is passed on as an invalid QDateTime, which leaves the text for a missing date
// to FormatDateDash instead of to each caller.
QString dateText(const QDate& date) { return DateHelpers::FormatDateDash(date.isValid() ? date.startOfDay() : QDateTime()); }

double round4(double value) { return RoundChecked(nullptr, 4, QString(), value); }

// 山西's factor: the packing size (BZGG) as a number, 1 when it is none or 0.
double shanxiFactor(const QString& bzgg)
{
    // Text that is not wholly a number fails the conversion and gives 1: "12" gives 12, "12片"
    // gives 1. Zero is turned into 1 as well because StockLineObject divides a price by this
    // factor.
    bool ok = false;
    const double f = bzgg.trimmed().toDouble(&ok);
    return ok && f != 0 ? f : 1;
}

// The catalogue type of an insurance code (empty when the catalogue has no such row).
QString catalogueType(db::Connection& c, const QString& code)
{
    // Reads the first row alone, so a code listed twice takes whichever row the database returns
    // first. An exception thrown here reaches the try blocks of the two stock uploads, which turn
    // it into errorMsg.
    db::Query q(c, QStringLiteral("select YbType from YB_YPXX where YbCode=:code"));
    q.bind(QStringLiteral("code"), code).exec();
    return q.next() ? q.value(0).toString() : QString();
}

}  // namespace

// Gives the codes of one line in the shape the platform takes, one object per code. A line without
// codes gives an empty array, which is still sent as drugtracinfo.
QJsonArray TYB_NationApi::GetTraceCodes(const QString& docKind, const QString& docId, const QString& lineUid)
{
    // The query object is made at the first need and then kept. All three trace-code readers share
    // it, so each of them repeats this check and none depends on another having run first.
    if (!TraceCodeQuery)
        TraceCodeQuery = std::make_unique<nation::TraceCodeQuery>(dm_.MainConnection);
    QJsonArray codes;
    for (const QString& code : TraceCodeQuery->Codes(docKind, docId, lineUid))
        codes.append(QJsonObject{{QStringLiteral("drug_trac_codg"), code}});
    return codes;
}

// The same codes as GetTraceCodes, but as plain text: two codes A and B give "A,B", and a line
// without codes gives an empty string.
QString TYB_NationApi::GetTraceCodeText(const QString& docKind, const QString& docId, const QString& lineUid)
{
    if (!TraceCodeQuery)
        TraceCodeQuery = std::make_unique<nation::TraceCodeQuery>(dm_.MainConnection);
    return TraceCodeQuery->Codes(docKind, docId, lineUid).join(u',');
}

// Sets yb_upload of the line with this ID and XH. The table may be given as a kind or as a table
// name, and error may be null. True means that the statement ran; the number of rows it touched is
// not looked at. Callers that get false stop their upload.
bool TYB_NationApi::FlagLineUploaded(const QString& table, const QString& id, int xh, int flag, QString* error)
{
    // The caller's text serves merely as a search key. The name that goes into the statement comes
    // from the fixed lists, so a table outside them ends here and cannot be updated.
    const db::Name* name = flaggedOrCorrectedTable(table);
    if (!name) {
        if (error)
            *error = QStringLiteral("不能标记[") + table + QStringLiteral("]的上传状态");
        return false;
    }
    db::Connection& c = dm_.MainConnection;
    try {
        // A transfer line can be marked from two uploads, and 3 records that both happened. Stored
        // 1 with flag 2 becomes 3, stored 1 with flag 1 stays 1, and stored 3 with flag 1 stays 3.
        // A stored 0 or null fails the first test and takes the flag itself.
        const bool transfer = name->text() == QLatin1String("DBD_MX");
        const QString value = transfer ? QStringLiteral("case when yb_upload in (1,2,3) and yb_upload<>:flag then 3 "
                                                        "else :flag2 end")
                                       : QStringLiteral(":flag");
        db::Query q(c, QStringLiteral("update ") + name->sql(c.dialect()) + QStringLiteral(" set yb_upload=") + value +
                           QStringLiteral(" where ID=:ID and XH=:XH"));
        // The transfer statement needs the value in two places and gives each its own parameter
        // name. flag2 is bound just for that form, since the plain statement has no such
        // parameter.
        q.bind(QStringLiteral("flag"), flag);
        if (transfer)
            q.bind(QStringLiteral("flag2"), flag);
        q.bind(QStringLiteral("ID"), id).bind(QStringLiteral("XH"), xh).exec();
    } catch (const std::exception& e) {
        // The exception ends here as text, so the callers handle an unwritten flag like any other
        // failed step.
        if (error)
            *error = QString::fromUtf8(e.what());
        return false;
    }
    return true;
}

// Builds one line's object for a count (3501, change false) or a stock change (3502, change true).
// The common members go in first and the district's part follows, because insert replaces a member
// that already exists and the district's value has to win. invChgType, docKind and mode matter for
// a change, traceCodes for a count.
QJsonObject TYB_NationApi::StockLineObject(const StockLine& line, bool change, const QString& invChgType,
                                           const QString& docKind, const QString& mode, const QJsonArray* traceCodes)
{
    QJsonObject o;
    if (change)
        o.insert(QStringLiteral("inv_chg_type"), invChgType);
    o.insert(QStringLiteral("fixmedins_hilist_id"), line.YPBM);
    o.insert(QStringLiteral("fixmedins_hilist_name"), line.YPMC);
    // A count is dated by invdate; a change carries inv_chg_time instead, set further down.
    if (!change)
        o.insert(QStringLiteral("invdate"), DateHelpers::FormatDateDash(line.RQ));
    // For a change the same SL goes out twice, as cnt and as inv_cnt; a count sends inv_cnt alone.
    if (change)
        o.insert(QStringLiteral("cnt"), line.SL);
    o.insert(QStringLiteral("inv_cnt"), line.SL);
    o.insert(QStringLiteral("manu_lotnum"), line.SCPH);
    o.insert(QStringLiteral("manu_date"), dateText(line.SCRQ));
    o.insert(QStringLiteral("expy_end"), dateText(line.YXQZ));
    if (change)
        o.insert(QStringLiteral("pric"), line.DJ);
    // The test looks for 非 anywhere in the type. A type without it, an empty one included, is sent
    // as 1.
    o.insert(QStringLiteral("rx_flag"), line.YPLX.contains(QStringLiteral("非")) ? QStringLiteral("0") : QStringLiteral("1"));
    if (change) {
        o.insert(QStringLiteral("inv_chg_time"), DateTimeUtils::FormatDateTimeBound(0, line.RQ));
        o.insert(QStringLiteral("inv_chg_opter_name"), line.JBRMC);
    }
    o.insert(QStringLiteral("memo"), QString());
    o.insert(QStringLiteral("med_list_codg"), line.YBBM);
    // The comparison is exact: a capital T gives 1, while a small t or an empty flag gives 0.
    if (change)
        o.insert(QStringLiteral("trdn_flag"), line.CL_FLAG == QLatin1String("T") ? QStringLiteral("1") : QStringLiteral("0"));

    // Keeps the last 30 characters, so the end of a long number survives: one of 34 characters
    // loses its first four. A shorter number is kept whole and an empty one stays empty.
    const QString inboundBatch = line.RKPH.right(30);
    switch (District().StockLine()) {
    case StockLineVariant::Shandong:
        // Joined from fixed text and two fields: YPBM 1001 with SCPH A7 gives RKD1001-A7.
        o.insert(QStringLiteral("prod_stoin_id"), QStringLiteral("RKD") + line.YPBM + u'-' + line.SCPH);
        // These members belong to the count alone. pric is among them because the common part
        // above sends it for a change but not for a count.
        if (!change) {
            o.insert(QStringLiteral("prod_type"), QStringLiteral("1"));
            o.insert(QStringLiteral("ord_no"), QString());
            o.insert(QStringLiteral("pric"), line.DJ);
            o.insert(QStringLiteral("batch_number"), line.SCPH);
            o.insert(QStringLiteral("spler_code"), line.BMBM);
            o.insert(QStringLiteral("spler_name"), line.BMMC);
            o.insert(QStringLiteral("storageroomname"), line.CKMC);
            o.insert(QStringLiteral("stockstatus"), QStringLiteral("1"));
        }
        o.insert(QStringLiteral("fixmedins_bchno"), inboundBatch);
        break;
    case StockLineVariant::Shanxi: {
        // Amounts are multiplied and the price divided by the same factor, so the product holds
        // apart from rounding: SL 2, DJ 30 and factor 12 give 24 at 2.5, and both come to 60.
        const double f = shanxiFactor(line.BZGG);
        // Replaces the cnt set above. The condition keeps a count free of a cnt member that the
        // common part did not give it.
        if (change)
            o.insert(QStringLiteral("cnt"), round4(line.SL * f));
        o.insert(QStringLiteral("inv_cnt"), round4(line.SL * f));
        o.insert(QStringLiteral("pric"), round4(line.DJ / f));
        if (!change)
            o.insert(QStringLiteral("purc_pric"), round4(line.DJ / f));
        // This costs one catalogue query per line; a code that is not in the catalogue sends an
        // empty list_type.
        o.insert(QStringLiteral("list_type"), catalogueType(dm_.MainConnection, line.YBBM));
        o.insert(QStringLiteral("cnt_pric_type"), QStringLiteral("2"));
        o.insert(QStringLiteral("min_pac_cnt"), f);
        // A line without RKPH still needs a batch number, so YPBM and SCPH stand in for it, as
        // 1001-A7.
        o.insert(QStringLiteral("fixmedins_bchno"), line.RKPH.isEmpty() ? line.YPBM + u'-' + line.SCPH : inboundBatch);
        break;
    }
    case StockLineVariant::Hunan:
        o.insert(QStringLiteral("fixmedins_bchno"), inboundBatch);
        break;
    case StockLineVariant::IdXh:
        // Built from the line's own key instead of the inbound number: ID K5 with XH 3 gives K5-3.
        o.insert(QStringLiteral("fixmedins_bchno"), line.ID + u'-' + QString::number(line.XH));
        break;
    }

    // Codes handed in by the caller take the place of those stored for the count line, and the
    // stored ones are then not read at all. Without them the codes are looked up under QCKCD.
    if (!change) {
        o.insert(QStringLiteral("drugtracinfo"),
                 traceCodes ? *traceCodes : GetTraceCodes(QStringLiteral("QCKCD"), line.ID, line.UID));
    } else {
        // Mode 1 sends an empty list and skips the lookup; every other mode reads the codes stored
        // for the document.
        o.insert(QStringLiteral("drugtracinfo"),
                 mode == QLatin1String("1") ? QJsonArray() : GetTraceCodes(docKind, line.ID, line.UID));
        o.insert(QStringLiteral("trac_codg_pac_hery"), QStringLiteral("1"));
    }
    return o;
}

// Sends count lines in one of two ways. Singly, each line is sent by 3501 and flagged before the
// next one goes; in batch districts all lines go in one 3501A call and are flagged afterwards. A
// failure in the single way leaves the earlier lines sent and flagged, so a repeat should be given
// just the rest.
bool TYB_NationApi::UploadInventoryCount(const QList<StockLine>& lines, const QJsonArray* traceCodes,
                                         QString& errorMsg)
{
    const QString table = QStringLiteral("QCKCD_MX");
    // Codes from the caller force the single way even in a batch district, since they belong to
    // one line and not to a whole list.
    const bool batch = IsBatchDistrict() && !traceCodes;
    QJsonArray detail;
    try {
        for (const StockLine& line : lines) {
            const QJsonObject o = StockLineObject(line, false, {}, {}, {}, traceCodes);
            // Nothing leaves the program while the objects are being built, so an exception at any
            // line of a batch ends the upload with no line sent.
            if (batch) {
                detail.append(o);
                continue;
            }
            const QJsonObject out = CallTrans(QStringLiteral("3501"), QJsonObject{{QStringLiteral("invinfo"), o}});
            if (failed(out)) {
                errorMsg = TextOf(out.value(kMessage));
                return false;
            }
            // With the caller's own codes just the first line is sent, and it is left unflagged;
            // further lines in the list are ignored.
            if (traceCodes)
                return true;
            if (!FlagLineUploaded(table, line.ID, line.XH, 1, &errorMsg))
                return false;
        }
    } catch (const std::exception& e) {
        errorMsg = QString::fromUtf8(e.what());
        return false;
    }
    // In the single way each line was already sent and flagged inside the loop. An empty list also
    // arrives here and counts as success.
    if (!batch)
        return true;
    const QJsonObject out = CallTrans(QStringLiteral("3501A"), QJsonObject{{QStringLiteral("invinfoDetail"), detail}});
    if (failed(out)) {
        errorMsg = TextOf(out.value(kMessage));
        return false;
    }
    for (auto it = lines.crbegin(); it != lines.crend(); ++it)
        if (!FlagLineUploaded(table, it->ID, it->XH, 1, &errorMsg))
            return false;
    return true;
}

// Sends stock changes by 3502 or, in batch districts, by one 3502A. The value written to yb_upload
// is the caller's flag, which lets a transfer be marked from either of its sides; see
// FlagLineUploaded for how the two marks combine.
bool TYB_NationApi::UploadStockChange(const QList<StockLine>& lines, const QString& invChgType,
                                      const QString& docKind, const QString& mode, QString& errorMsg, int flag)
{
    const bool batch = IsBatchDistrict();
    // Mode 2 ends the single way after its first line. In a batch district it has no such effect:
    // all the lines are sent.
    const bool firstOnly = mode == QLatin1String("2");
    // The two ways treat mode differently. A batch flags in mode 1 alone, while the single way
    // flags in every mode but 2. So mode 2 flags nothing in either.
    const bool flagLines = batch ? mode == QLatin1String("1") : !firstOnly;
    // A kind whose lines cannot be flagged would be sent again by every upload: refused unsent.
    if (flagLines && !flaggedTable(docKind)) {
        // RKD or THD ends here too when flagging is due: FlagLineUploaded would accept them, but
        // flaggedTable holds just the kinds sent from here. The check comes before the first call
        // because a refusal afterwards would be too late.
        errorMsg = QStringLiteral("不能标记[") + docKind + QStringLiteral("_MX]的上传状态");
        return false;
    }
    QJsonArray detail;
    try {
        for (const StockLine& line : lines) {
            const QJsonObject o = StockLineObject(line, true, invChgType, docKind, mode, nullptr);
            if (batch) {
                detail.append(o);
                continue;
            }
            const QJsonObject out = CallTrans(QStringLiteral("3502"), QJsonObject{{QStringLiteral("invinfo"), o}});
            if (failed(out)) {
                errorMsg = TextOf(out.value(kMessage));
                return false;
            }
            // The first line was accepted and mode 2 asks for no more, so its flag stays as it
            // was.
            if (firstOnly)
                return true;
            if (!FlagLineUploaded(docKind, line.ID, line.XH, flag, &errorMsg))
                return false;
        }
    } catch (const std::exception& e) {
        errorMsg = QString::fromUtf8(e.what());
        return false;
    }
    if (!batch)
        return true;
    const QJsonObject out = CallTrans(QStringLiteral("3502A"), QJsonObject{{QStringLiteral("invinfoDetail"), detail}});
    if (failed(out)) {
        errorMsg = TextOf(out.value(kMessage));
        return false;
    }
    // Batches in modes other than 1 were accepted as well but leave yb_upload untouched, and the
    // caller cannot tell the difference from the result.
    if (flagLines)
        for (auto it = lines.crbegin(); it != lines.crend(); ++it)
            if (!FlagLineUploaded(docKind, it->ID, it->XH, flag, &errorMsg))
                return false;
    return true;
}

// Gives one object per trace code of a sale line. count is added to and not reset, so a caller can
// total several lines by passing the same variable; it has to set the start value itself.
QJsonArray TYB_NationApi::GetSaleLineTraceCodes(const QString& docKind, const QString& dismantleFlag, double factor,
                                                const SaleLineCodes& line, double& count)
{
    if (!TraceCodeQuery)
        TraceCodeQuery = std::make_unique<nation::TraceCodeQuery>(dm_.MainConnection);
    const bool shanxi = District().Among(QStringLiteral("山西"));
    QJsonArray out;
    for (const QString& code : TraceCodeQuery->Codes(docKind, line.ID, line.UID)) {
        QJsonObject o;
        o.insert(QStringLiteral("feedetl_sn"), QString::number(line.XH));
        // 山西 takes three parts divided by bars: batch, stock in the smaller unit and code. KCSL
        // 2.5 with factor 12 puts 30 in the middle. Elsewhere the bare code is sent.
        o.insert(QStringLiteral("drug_trac_codg"),
                 shanxi ? line.SCPH + u'|' + FloatToGeneralText(round4(line.KCSL * factor)) + u'|' + code : code);
        o.insert(QStringLiteral("trdn_flag"), dismantleFlag);
        o.insert(QStringLiteral("min_prcunt_type"), QStringLiteral("2"));
        out.append(o);
        // Just lines with flag 0 are counted, one per code: three codes raise count by 3, while
        // with another flag they are sent but leave count alone.
        if (dismantleFlag == QLatin1String("0"))
            count += 1;
    }
    return out;
}

// Collects the shop's details from the database and the settings, sends them by 3500 and shows the
// outcome in a box on owner. There is no result for the caller to test.
void TYB_NationApi::UploadInstitutionInfo(QWidget* owner)
{
    QString address, phone;
    try {
        db::Query q(dm_.MainConnection, QStringLiteral("select DZ, DH from GG_XTBL"));
        q.exec();
        // Without a row, address and phone stay empty and the upload still goes ahead; a failing
        // query stops it.
        if (q.next()) {
            address = q.value(0).toString();
            phone = q.value(1).toString();
        }
    } catch (const std::exception& e) {
        ShowErrorBox(owner, QStringLiteral("上传医疗机构基本信息失败"), QString::fromUtf8(e.what()));
        return;
    }
    // What the platform shows of the shop beyond GG_XTBL is the installation's own.
    const auto yb = [this](const char* key, const QString& fallback) {
        // The settings file is optional: without one, each value takes the fallback given at the
        // call.
        return dm_.IniDefault ? dm_.IniDefault->ReadString(QStringLiteral("YB"), QString::fromLatin1(key), fallback)
                              : fallback;
    };
    QJsonObject info;
    info.insert(QStringLiteral("phac_addr"), address);
    info.insert(QStringLiteral("phac_time"), yb("PhacTime", QStringLiteral("7:30-21:00")));
    info.insert(QStringLiteral("phac_tel"), phone);
    info.insert(QStringLiteral("offline_flag"), QStringLiteral("1"));
    info.insert(QStringLiteral("online_pick_flag"), QStringLiteral("0"));
    info.insert(QStringLiteral("online_del_flag"), QStringLiteral("0"));
    info.insert(QStringLiteral("del_cost"), yb("DelCost", QStringLiteral("市区8元")));
    info.insert(QStringLiteral("system_name"), yb("ContactName", QString()));
    info.insert(QStringLiteral("system_phone"), phone);
    info.insert(QStringLiteral("inv_up_mod"), QStringLiteral("1"));
    info.insert(QStringLiteral("pric_up_mod"), QStringLiteral("1"));
    info.insert(QStringLiteral("longitude"), yb("Longitude", QString()));
    info.insert(QStringLiteral("latitude"), yb("Latitude", QString()));
    const QJsonObject out = CallTrans(QStringLiteral("3500"), QJsonObject{{QStringLiteral("baseinfo"), info}});
    if (failed(out)) {
        ShowErrorBox(owner, QStringLiteral("上传医疗机构基本信息失败"), TextOf(out.value(kMessage)));
        return;
    }
    ShowMessageInfo(owner, QStringLiteral("上传医疗机构基本信息成功"));
}

// Asks the platform to delete records sent under a batch number. The outcome is in errorMsg alone:
// empty means accepted.
void TYB_NationApi::DeleteInvoicingData(const QString& fixmedinsBchno, const QString& invDataType, QString& errorMsg)
{
    const QJsonObject record{{QStringLiteral("fixmedins_bchno"), fixmedinsBchno},
                             {QStringLiteral("inv_data_type"), invDataType}};
    const nation::District district = District();
    QJsonObject out;
    // Districts differ in transaction and in shape: 3507A with an array under goodDetail, 3507
    // with an array under data, or 3507 with the bare object under data. The record itself is the
    // same in all three.
    if (district.Among(QStringLiteral("内蒙古,陕西")))
        out = CallTrans(QStringLiteral("3507A"), QJsonObject{{QStringLiteral("goodDetail"), QJsonArray{record}}});
    else if (district.Is(QStringLiteral("山东")))
        out = CallTrans(QStringLiteral("3507"), QJsonObject{{QStringLiteral("data"), QJsonArray{record}}});
    else
        out = CallTrans(QStringLiteral("3507"), QJsonObject{{QStringLiteral("data"), record}});
    // errorMsg is written on success too, which clears an older text. The uploads returning bool
    // differ: most leave errorMsg as it was when they succeed.
    errorMsg = failed(out) ? TextOf(out.value(kMessage)) : QString();
}

// Sends one stock row by 3568. No upload flag is written, so the same row can be sent again at
// will.
bool TYB_NationApi::UploadDrugStock(const StockListRow& row, QString& errorMsg)
{
    QJsonObject o;
    o.insert(QStringLiteral("prod_type"), QStringLiteral("1"));
    o.insert(QStringLiteral("med_list_codg"), row.YBBM);
    o.insert(QStringLiteral("fixmedins_hilist_id"), row.YPBM);
    o.insert(QStringLiteral("fixmedins_hilist_name"), row.YPMC);
    o.insert(QStringLiteral("inv_cnt"), row.KCSL);
    o.insert(QStringLiteral("pric"), row.LSJ);
    o.insert(QStringLiteral("stockstatus"), QStringLiteral("1"));
    o.insert(QStringLiteral("vali_flag"), QStringLiteral("0"));
    o.insert(QStringLiteral("memo"), QString());
    const QJsonObject out = CallTrans(QStringLiteral("3568"), QJsonObject{{QStringLiteral("invinfo"), o}});
    if (failed(out)) {
        errorMsg = TextOf(out.value(kMessage));
        return false;
    }
    return true;
}

bool TYB_NationApi::UploadDrugStockList(const QList<StockListRow>& rows, QString& errorMsg)
{
    // All rows travel in a single 3501C call, with the shop's code and name given once beside the
    // list; the answer therefore holds for the whole list and not per row.
    QJsonArray list;
    for (const StockListRow& row : rows)
        list.append(QJsonObject{{QStringLiteral("drugProdname"), row.YPMC},
                                {QStringLiteral("invCnt"), row.KCSL},
                                {QStringLiteral("medListCodg"), row.YBBM},
                                {QStringLiteral("rtalPric"), row.LSJ}});
    const QJsonObject data{{QStringLiteral("fixmedinsCode"), dm_.Settings.YB_UserId},
                           {QStringLiteral("fixmedinsName"), dm_.Settings.YB_UserName},
                           {QStringLiteral("list"), list}};
    const QJsonObject out = CallTrans(QStringLiteral("3501C"), QJsonObject{{QStringLiteral("data"), data}});
    if (failed(out)) {
        errorMsg = TextOf(out.value(kMessage));
        return false;
    }
    return true;
}

// Sends the next slice of rows and moves position past it; the caller repeats until position
// reaches the end of the list. position has already moved when the call is made, so after a
// failure it points behind the failed slice, and a retry has to put it back.
bool TYB_NationApi::SyncDrugListBatch(const QList<StockListRow>& rows, int& position, QString& errorMsg)
{
    QJsonArray list;
    int taken = 0;
    // taken counts the rows looked at, skipped ones included, so a slice may send fewer than
    // kSyncBatchRows. With a limit of 100, 250 rows would leave position at 100, 200 and 250.
    for (; position < rows.size() && taken < kSyncBatchRows; ++position, ++taken) {
        const StockListRow& row = rows.at(position);
        // Just codes that begin with a capital X, T or Z are sent. An empty code yields a null
        // character, which matches none of them, and at(0) is not called on it.
        const QChar first = row.YBBM.isEmpty() ? QChar() : row.YBBM.at(0);
        if (first != u'X' && first != u'T' && first != u'Z')
            continue;
        QJsonObject o;
        o.insert(QStringLiteral("fixmedinsCode"), dm_.Settings.YB_UserId);
        o.insert(QStringLiteral("fixmedinsHilistId"), row.YBBM);
        o.insert(QStringLiteral("medListCodg"), row.YBBM);
        o.insert(QStringLiteral("stasCodg"), QStringLiteral("1"));
        o.insert(QStringLiteral("stasName"), QStringLiteral("上架"));
        o.insert(QStringLiteral("selPric"), row.LSJ);
        o.insert(QStringLiteral("inv"), row.KCSL);
        list.append(o);
    }
    const QJsonObject out =
        CallTrans(QStringLiteral("drugListBatchSync"), QJsonObject{{QStringLiteral("fixMedinsDrugUpdateDTOList"), list}});
    if (failed(out)) {
        errorMsg = TextOf(out.value(kMessage));
        return false;
    }
    const QJsonObject output = out.value(QStringLiteral("output")).toObject();
    // Mismatches may come with an accepted answer, so errorMsg can hold text although the method
    // returns true. The text is cut to 255 characters.
    if (output.contains(QStringLiteral("disMatchErrorMsgs")))
        errorMsg = TextOf(output.value(QStringLiteral("disMatchErrorMsgs"))).left(255);
    // The flag is accepted as a boolean, a number or text: true, 1, "1" and "TRUE" all mean
    // success. Other text gives false, even though the call itself was accepted.
    const QJsonValue flag = output.value(QStringLiteral("flag"));
    if (flag.isBool())
        return flag.toBool();
    if (flag.isDouble())
        return flag.toDouble() != 0;
    const QString text = TextOf(flag).trimmed().toLower();
    return text == QLatin1String("true") || text == QLatin1String("1");
}

bool TYB_NationApi::UploadSupplierInfo(const QString& BM, const QString& MC, QString& errorMsg)
{
    QJsonObject o;
    o.insert(QStringLiteral("fixmedins_hilist_id"), BM);
    o.insert(QStringLiteral("entp_code"), BM);
    o.insert(QStringLiteral("entp_name"), MC);
    o.insert(QStringLiteral("entp_type"), QStringLiteral("1"));
    o.insert(QStringLiteral("forg_flag"), QStringLiteral("0"));
    o.insert(QStringLiteral("city_flag"), QStringLiteral("1"));
    o.insert(QStringLiteral("isreceipttype"), QStringLiteral("1"));
    const QJsonObject out = CallTrans(QStringLiteral("3569"), QJsonObject{{QStringLiteral("entpbaseinfo"), o}});
    if (failed(out)) {
        errorMsg = TextOf(out.value(kMessage));
        return false;
    }
    return true;
}

bool TYB_NationApi::UploadSettlementList(QWidget* /*owner*/, const SettlementListRow& row, QString& errorMsg)
{
    // hh without an AM/PM mark is the 24-hour clock. An invalid date gives empty text, and the
    // same text fills both the start and the end of the settlement below.
    const QString date = row.SettlementDate.isValid()
                             ? row.SettlementDate.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))
                             : QString();
    // Sent for the text members for which this row has no value.
    const QString star = QStringLiteral("*");
    QJsonObject s;
    s.insert(QStringLiteral("psn_no"), row.PersonCode);
    s.insert(QStringLiteral("mdtrt_id"), row.VisitNumber);
    s.insert(QStringLiteral("setl_id"), row.SettlementNumber);
    s.insert(QStringLiteral("ntly"), star);
    s.insert(QStringLiteral("prfs"), star);
    s.insert(QStringLiteral("dscg_caty"), star);
    s.insert(QStringLiteral("bill_code"), row.DJLX);
    s.insert(QStringLiteral("bill_no"), row.DJID);
    s.insert(QStringLiteral("biz_sn"), row.DJID);
    s.insert(QStringLiteral("setl_begn_date"), date);
    s.insert(QStringLiteral("setl_end_date"), date);
    s.insert(QStringLiteral("medins_fill_dept"), row.BMBM);
    s.insert(QStringLiteral("medins_fill_psn"), star);
    s.insert(QStringLiteral("diag_name"), row.DiseaseName);
    s.insert(QStringLiteral("diag_code"), row.DiseaseCode);
    QJsonObject input{{QStringLiteral("setlinfo"), s}};
    // These five lists are sent as empty arrays beside setlinfo, so the members are present
    // although there is nothing to put in them.
    for (const char* list : {"opspdiseinfo", "diseinfo", "oprninfo", "icuinfo", "bldinfo"})
        input.insert(QString::fromLatin1(list), QJsonArray());
    const QJsonObject out = CallTrans(QStringLiteral("4101a"), input);
    if (failed(out)) {
        errorMsg = TextOf(out.value(kMessage));
        return false;
    }
    return true;
}

// Sends one fee line by 4201. The row has one department and one doctor, so each fills both the
// billing members and the accepting or ordering ones.
bool TYB_NationApi::UploadFeeDetail(QWidget* /*owner*/, const FeeDetailRow& row, QString& errorMsg)
{
    QJsonObject f;
    f.insert(QStringLiteral("mdtrt_sn"), row.VisitNumber);
    f.insert(QStringLiteral("ipt_otp_no"), row.ID);
    f.insert(QStringLiteral("med_type"), row.MedicalType);
    f.insert(QStringLiteral("chrg_bchno"), QStringLiteral("0000"));
    f.insert(QStringLiteral("feedetl_sn"), QString::number(row.XH));
    f.insert(QStringLiteral("psn_cert_type"), QStringLiteral("01"));
    f.insert(QStringLiteral("certno"), row.PersonNumber);
    f.insert(QStringLiteral("psn_name"), row.PersonName);
    f.insert(QStringLiteral("fee_ocur_time"), DateTimeUtils::FormatDateTimeBound(0, row.RQ));
    f.insert(QStringLiteral("cnt"), row.SL);
    f.insert(QStringLiteral("pric"), row.DJ);
    f.insert(QStringLiteral("det_item_fee_sumamt"), row.HJ);
    f.insert(QStringLiteral("med_list_codg"), row.YBBM);
    f.insert(QStringLiteral("medins_list_codg"), row.YPBM);
    f.insert(QStringLiteral("medins_list_name"), row.YPMC);
    f.insert(QStringLiteral("med_chrgitm_type"), QStringLiteral("09"));
    f.insert(QStringLiteral("prodname"), row.TYMC);
    f.insert(QStringLiteral("bilg_dept_codg"), row.BMBM);
    f.insert(QStringLiteral("bilg_dept_name"), row.BMMC);
    f.insert(QStringLiteral("bilg_dr_codg"), row.doctor_certno);
    f.insert(QStringLiteral("bilg_dr_name"), row.doctor_name);
    f.insert(QStringLiteral("acord_dept_codg"), row.BMBM);
    f.insert(QStringLiteral("acord_dept_name"), row.BMMC);
    f.insert(QStringLiteral("orders_dr_code"), row.doctor_certno);
    f.insert(QStringLiteral("orders_dr_name"), row.doctor_name);
    f.insert(QStringLiteral("tcmdrug_used_way"), QStringLiteral("1"));
    f.insert(QStringLiteral("etip_flag"), QStringLiteral("0"));
    f.insert(QStringLiteral("etip_hosp_code"), QString());
    f.insert(QStringLiteral("dscg_tkdrug_flag"), QString());
    f.insert(QStringLiteral("memo"), QString());
    const QJsonObject out = CallTrans(QStringLiteral("4201"), QJsonObject{{QStringLiteral("feedetail"), f}});
    if (failed(out)) {
        errorMsg = TextOf(out.value(kMessage));
        return false;
    }
    return true;
}
