// The catalogue-match and department filings, the platform's information queries, the file
// transfer and the catalogue download: one input each through CallTrans, the failure shown in the
// error box, the named node of the answer handed back. Success texts and counts are the callers'.
#include "YB_NationApi.h"

#include "NationHttp.h"

#include "db/DateTimeUtils.h"
#include "db/RowSet.h"
#include "session/DMForm.h"
#include "ui/MsgUtils.h"

#include <QDir>
#include <QJsonArray>

using namespace nation;

namespace {

// The members read from an answer: code decides acceptance through failed(), message goes to the
// error box, and output holds the result. A rejected call leaves the caller's out parameter as it
// was, because each method returns before assigning it.
const QString kCode = QStringLiteral("code");
const QString kMessage = QStringLiteral("message");
const QString kOutput = QStringLiteral("output");
// Used in two directions: as the wrapper around most inputs, and in UploadFile as the member of
// the GetZipFileBytes answer that holds the file's bytes.
const QString kData = QStringLiteral("data");

// No code at all is no acceptance either.
bool failed(const QJsonObject& out) { return !out.contains(kCode) || TextOf(out.value(kCode)) == QLatin1String("0"); }

QString messageOf(const QJsonObject& out) { return TextOf(out.value(kMessage)); }

// Whatever type the column holds becomes text, so figures read from a row go out as JSON strings,
// not numbers. The column name is decoded as Latin-1 and has to be plain ASCII.
QString cell(const RowSet& rows, int row, const char* column)
{
    return rows.value(row, QString::fromLatin1(column)).toString();
}

// Read anew at each call, so a client left running past midnight files under the new day.
QString today() { return QDate::currentDate().toString(fmt::ShortDate); }

// Both bounds hand over the same moment, the start of the day; only the first argument, 1 or 2,
// makes them differ. A query for a single day therefore passes the same date to dayStart and
// dayEnd.
QString dayStart(const QDate& d) { return DateTimeUtils::FormatDateTimeBound(1, d.startOfDay()); }
QString dayEnd(const QDate& d) { return DateTimeUtils::FormatDateTimeBound(2, d.startOfDay()); }

// A node the answer lacks is no value.
QJsonValue present(const QJsonValue& v) { return v.isUndefined() ? QJsonValue() : v; }

// Ferrox answers where it stored the file; its separators may be either kind and doubled.
QString localPath(const QString& answered)
{
    // An empty answer stays empty, so the caller can tell that no file name came back.
    if (answered.isEmpty())
        return answered;
    QString path = answered;
    path.replace(u'\\', u'/');
    return QDir::toNativeSeparators(QDir::cleanPath(path));
}

// The districts whose Ferrox hands the compressed file to the client, which sends it along.
const QString kZipInClient = QStringLiteral("重庆,湖北,江西,黑龙江");

}  // namespace

// Files one row per call, so a caller with several medicines loops over them and gets a box for
// each refusal. The own code BM and the catalogue code YBBM sent here are the pair that
// RevokeCatalogueMatch takes as hilistId and medListCodg.
bool TYB_NationApi::UploadCatalogueMatch(QWidget* owner, const QString& beginDate, const QString& endDate,
                                         const RowSet& drugs, int row)
{
    QJsonObject item;
    item.insert(QStringLiteral("fixmedins_hilist_id"), cell(drugs, row, "BM"));
    item.insert(QStringLiteral("fixmedins_hilist_name"), cell(drugs, row, "MC"));
    item.insert(QStringLiteral("list_type"), cell(drugs, row, "YbType"));
    item.insert(QStringLiteral("med_list_codg"), cell(drugs, row, "YBBM"));
    // Both dates go out exactly as given; the caller has to pass them already in the platform's
    // text form.
    item.insert(QStringLiteral("begndate"), beginDate);
    item.insert(QStringLiteral("enddate"), endDate);
    item.insert(QStringLiteral("aprvno"), cell(drugs, row, "PZWH"));
    item.insert(QStringLiteral("dosform"), cell(drugs, row, "JXMC"));
    // Members without a local value are sent as empty strings, so the item keeps the same set of
    // members for every medicine.
    item.insert(QStringLiteral("exct_cont"), QString());
    item.insert(QStringLiteral("item_cont"), QString());
    item.insert(QStringLiteral("prcunt"), cell(drugs, row, "JLDW"));
    item.insert(QStringLiteral("spec"), cell(drugs, row, "GG"));
    item.insert(QStringLiteral("pacspec"), cell(drugs, row, "BZGG"));
    item.insert(QStringLiteral("memo"), QString());
    item.insert(QStringLiteral("scdz"), cell(drugs, row, "CDMC"));
    item.insert(QStringLiteral("prdr_name"), cell(drugs, row, "SCCJ"));
    // 3301 takes an array under data even for one item, whereas 3302 below takes a bare object
    // under the same name; the two shapes are not interchangeable.
    const QJsonObject out = CallTrans(QStringLiteral("3301"), QJsonObject{{kData, QJsonArray{item}}});
    if (failed(out)) {
        ShowErrorBox(owner, QStringLiteral("上传失败"), messageOf(out));
        return false;
    }
    return true;
}

// Names the match by four values: the pharmacy's code from the settings, the own code, the
// catalogue code and the list type. The last three come from the caller, so no row set is needed.
bool TYB_NationApi::RevokeCatalogueMatch(QWidget* owner, const QString& hilistId, const QString& medListCodg,
                                         const QString& listType)
{
    QJsonObject data;
    data.insert(QStringLiteral("fixmedins_code"), dm_.Settings.YB_UserId);
    data.insert(QStringLiteral("fixmedins_hilist_id"), hilistId);
    data.insert(QStringLiteral("med_list_codg"), medListCodg);
    data.insert(QStringLiteral("list_type"), listType);
    const QJsonObject out = CallTrans(QStringLiteral("3302"), QJsonObject{{kData, data}});
    if (failed(out)) {
        ShowErrorBox(owner, QStringLiteral("撤销失败"), messageOf(out));
        return false;
    }
    return true;
}

// 3401 and 3402 send the same department; the platform asks for figures a pharmacy has none of,
// so they go out as the fixed placeholders it accepts.
static QJsonObject departmentInfo(const RowSet& departments, int row, const QString& centerCode)
{
    QJsonObject d;
    d.insert(QStringLiteral("hosp_dept_codg"), cell(departments, row, "BM"));
    d.insert(QStringLiteral("caty"), cell(departments, row, "LB"));
    d.insert(QStringLiteral("hosp_dept_name"), cell(departments, row, "MC"));
    // The start is the day of the call, for a change (3402) as well as for a first filing; it is
    // not taken from the row.
    d.insert(QStringLiteral("begntime"), today());
    d.insert(QStringLiteral("itro"), QStringLiteral("*"));
    d.insert(QStringLiteral("dept_resper_name"), QStringLiteral("*"));
    d.insert(QStringLiteral("dept_resper_tel"), QStringLiteral("*"));
    d.insert(QStringLiteral("dept_med_serv_scp"), QStringLiteral("*"));
    d.insert(QStringLiteral("dept_estbdat"), QStringLiteral("1972-07-10"));
    // The counts are JSON numbers, unlike the cells above, which are text.
    d.insert(QStringLiteral("aprv_bed_cnt"), 1);
    d.insert(QStringLiteral("hi_crtf_bed_cnt"), 1);
    d.insert(QStringLiteral("poolarea_no"), centerCode);
    d.insert(QStringLiteral("dr_psncnt"), 1);
    d.insert(QStringLiteral("phar_psncnt"), 1);
    d.insert(QStringLiteral("nurs_psncnt"), 1);
    d.insert(QStringLiteral("tecn_psncnt"), 1);
    d.insert(QStringLiteral("memo"), QStringLiteral("*"));
    return d;
}

bool TYB_NationApi::UploadDepartment(QWidget* owner, const RowSet& departments, int row)
{
    const QJsonObject out = CallTrans(
        QStringLiteral("3401"),
        QJsonObject{{QStringLiteral("deptinfo"), departmentInfo(departments, row, dm_.Settings.YB_CenterCode)}});
    if (failed(out)) {
        ShowErrorBox(owner, QStringLiteral("上传失败"), messageOf(out));
        return false;
    }
    return true;
}

// Sends the complete department again, not just what differs, so the row must hold the code,
// category and name as they are to stand after the change.
bool TYB_NationApi::ChangeDepartment(QWidget* owner, const RowSet& departments, int row)
{
    const QJsonObject out = CallTrans(
        QStringLiteral("3402"),
        QJsonObject{{QStringLiteral("deptinfo"), departmentInfo(departments, row, dm_.Settings.YB_CenterCode)}});
    if (failed(out)) {
        ShowErrorBox(owner, QStringLiteral("变更失败"), messageOf(out));
        return false;
    }
    return true;
}

// Builds its own short input instead of using departmentInfo: only code, name and date go out.
bool TYB_NationApi::RevokeDepartment(QWidget* owner, const RowSet& departments, int row)
{
    QJsonObject d;
    d.insert(QStringLiteral("hosp_dept_codg"), cell(departments, row, "BM"));
    d.insert(QStringLiteral("hosp_dept_name"), cell(departments, row, "MC"));
    d.insert(QStringLiteral("begntime"), today());
    const QJsonObject out = CallTrans(QStringLiteral("3403"), QJsonObject{{QStringLiteral("deptinfo"), d}});
    if (failed(out)) {
        ShowErrorBox(owner, QStringLiteral("撤销失败"), messageOf(out));
        return false;
    }
    return true;
}

namespace {

// One query: its input, and the node of `output` it answers (empty: the whole output).
struct QuerySpec {
    // Decoded as Latin-1 in query(), as node is, so both must stay ASCII. The specs are filled by
    // position, so the order of these three fields matters.
    const char* infno;
    // Must be a literal and never null: query() looks at its first character to see whether a node
    // is wanted.
    const char* node;
    // The box's title, decoded as UTF-8 because it is Chinese.
    const char* failure;
};

}  // namespace

// The shared path of the plain queries: call, check, show the refusal, pick the node. Queries that
// need extra CallTrans arguments, take a ready-made input or treat a missing output differently
// call CallTrans themselves.
static bool query(TYB_NationApi& api, QWidget* owner, const QuerySpec& spec, const QJsonObject& input,
                  QJsonValue& output)
{
    const QJsonObject out = api.CallTrans(QString::fromLatin1(spec.infno), input);
    if (failed(out)) {
        ShowErrorBox(owner, QString::fromUtf8(spec.failure), messageOf(out));
        return false;
    }
    const QJsonValue result = out.value(kOutput);
    // A missing or non-object output reads as an empty object, so a wanted node is then undefined
    // and becomes null. With node "mdtrtinfo" and output {}, the caller gets true and a null
    // value: accepted, but nothing found under that name.
    output = present(*spec.node ? result.toObject().value(QString::fromLatin1(spec.node)) : result);
    return true;
}

// Wraps the pairs as the data member: {{"psn_no", "1"}} becomes {"data": {"psn_no": "1"}}. An
// empty value is still sent, as an empty string, and of a key given twice the later value stays.
static QJsonObject inData(std::initializer_list<std::pair<const char*, QString>> members)
{
    QJsonObject d;
    for (const auto& [key, value] : members)
        d.insert(QString::fromLatin1(key), value);
    return QJsonObject{{kData, d}};
}

// The input is an empty object, without even a data member, as there is nothing to narrow the
// query by.
bool TYB_NationApi::QueryDepartments(QWidget* owner, QJsonValue& output)
{
    return query(*this, owner, {"5101", "feedetail", "科室信息查询失败"}, QJsonObject(), output);
}

// All four conditions are sent even when empty.
bool TYB_NationApi::QueryPractitioners(QWidget* owner, const QString& pracPsnType, const QString& certno,
                                       const QString& pracPsnName, const QString& pracPsnCode, QJsonValue& output)
{
    return query(*this, owner, {"5102", "feedetail", "医执人员信息查询失败"},
                 inData({{"prac_psn_type", pracPsnType},
                       {"certno", certno},
                       {"prac_psn_name", pracPsnName},
                       {"prac_psn_code", pracPsnCode}}),
                 output);
}

// Takes whole days: the dates carry no time, and dayStart and dayEnd turn them into the two
// bounds.
bool TYB_NationApi::QueryVisits(QWidget* owner, const QString& psnNo, const QDate& beginDate, const QDate& endDate,
                                const QString& medType, const QString& mdtrtId, QJsonValue& output)
{
    return query(*this, owner, {"5201", "mdtrtinfo", "就诊信息查询失败"},
                 inData({{"psn_no", psnNo},
                       {"begntime", dayStart(beginDate)},
                       {"endtime", dayEnd(endDate)},
                       {"med_type", medType},
                       {"mdtrt_id", mdtrtId}}),
                 output);
}

bool TYB_NationApi::QueryDiagnoses(QWidget* owner, const QString& psnNo, const QString& mdtrtId, QJsonValue& output)
{
    return query(*this, owner, {"5202", "diseinfo", "诊断信息查询失败"}, inData({{"psn_no", psnNo}, {"mdtrt_id", mdtrtId}}),
                 output);
}

bool TYB_NationApi::QuerySettlements(QWidget* owner, const QString& psnNo, const QString& mdtrtId, QJsonValue& output)
{
    return query(*this, owner, {"5203", "setlinfo", "结算信息查询失败"}, inData({{"psn_no", psnNo}, {"mdtrt_id", mdtrtId}}),
                 output);
}

// The empty node hands back output itself, so the caller must not expect a feedetail member to
// have been unwrapped, as it is for 5205.
bool TYB_NationApi::QueryFeeDetails(QWidget* owner, const QString& psnNo, const QString& mdtrtId,
                                    const QString& setlId, QJsonValue& output)
{
    return query(*this, owner, {"5204", "", "费用明细查询失败"},
                 inData({{"psn_no", psnNo}, {"mdtrt_id", mdtrtId}, {"setl_id", setlId}}), output);
}

bool TYB_NationApi::QueryChronicDrugRecords(QWidget* owner, const QString& psnNo, const QDate& beginDate,
                                            const QDate& endDate, QJsonValue& output)
{
    return query(*this, owner, {"5205", "feedetail", "人员慢特病用药记录查询失败"},
                 inData({{"psn_no", psnNo}, {"begntime", dayStart(beginDate)}, {"endtime", dayEnd(endDate)}}), output);
}

// cumYm is passed on as text without any check or reformatting.
bool TYB_NationApi::QueryCumulative(QWidget* owner, const QString& psnNo, const QString& cumYm, QJsonValue& output)
{
    return query(*this, owner, {"5206", "cuminfo", "人员累计信息查询失败"}, inData({{"psn_no", psnNo}, {"cum_ym", cumYm}}),
                 output);
}

bool TYB_NationApi::QueryChronicBalance(QWidget* owner, const QString& insutype, const QString& diseNo,
                                        const QString& psnNo, QJsonValue& output)
{
    QJsonObject message;
    message.insert(QStringLiteral("psn_no"), psnNo);
    message.insert(QStringLiteral("insutype"), insutype);
    message.insert(QStringLiteral("diseNo"), diseNo);
    message.insert(QStringLiteral("fixmedinsCode"), dm_.Settings.YB_UserId);
    message.insert(QStringLiteral("insuplcAdmdvs"), InsuplcAdmdvs);
    // The two empty arguments only hold the places of the region and area codes that SendYH03
    // fills, so that the fifth can be given. query() has no way to pass it, hence the direct call.
    const QJsonObject out = CallTrans(QStringLiteral("5261"), message, {}, {}, true);
    if (failed(out)) {
        ShowErrorBox(owner, QStringLiteral("门特余额限额查询失败"), messageOf(out));
        return false;
    }
    output = present(out.value(kOutput));
    return true;
}

// The input goes out as it stands: unlike QueryCatalogue, nothing is wrapped here, so the caller
// builds the whole object.
bool TYB_NationApi::QueryRemoteSettlements(QWidget* owner, const QJsonObject& input, QJsonValue& output)
{
    const QJsonObject out = CallTrans(QStringLiteral("5267"), input);
    if (failed(out)) {
        ShowErrorBox(owner, QStringLiteral("查询失败") + messageOf(out));
        return false;
    }
    output = present(out.value(kOutput));
    return true;
}

bool TYB_NationApi::QueryChronicFilings(QWidget* owner, const QString& psnNo, QJsonValue& output)
{
    const QJsonObject out = CallTrans(QStringLiteral("5301"), inData({{"psn_no", psnNo}}));
    if (failed(out)) {
        ShowErrorBox(owner, QStringLiteral("人员慢特病备案查询失败"), messageOf(out));
        return false;
    }
    // Differs from query(): an accepted answer without output leaves the caller's value untouched,
    // while an output without feedetail sets it to null. The caller should therefore start from a
    // known value.
    if (out.contains(kOutput))
        output = present(out.value(kOutput).toObject().value(QStringLiteral("feedetail")));
    return true;
}

bool TYB_NationApi::QueryDesignatedInstitutions(QWidget* owner, const QString& psnNo, const QString& bizAppyType,
                                                QJsonValue& output)
{
    return query(*this, owner, {"5302", "psnfixmedin", "人员定点信息查询失败"},
                 inData({{"psn_no", psnNo}, {"biz_appy_type", bizAppyType}}), output);
}

// Uploads in one step or two. In the districts of kZipInClient the local helper first returns the
// compressed file, which then travels inside the 9101 input; elsewhere only the pharmacy code and
// file name are sent. fileQueryNo is set only after 9101 is accepted.
bool TYB_NationApi::UploadFile(QWidget* owner, const QString& fileName, QString& fileQueryNo)
{
    const QString failure = QStringLiteral("文件上传失败");
    QJsonObject params;
    params.insert(QStringLiteral("fixmedins_code"), dm_.Settings.YB_UserId);
    params.insert(QStringLiteral("filename"), fileName);
    if (District().Among(kZipInClient)) {
        // The same params serve twice: first as the helper's input, then, with the bytes added, as
        // fsUploadIn.
        const QJsonObject zipped = CallHelper(QStringLiteral("GetZipFileBytes"), params);
        if (failed(zipped)) {
            ShowErrorBox(owner, failure, messageOf(zipped));
            return false;
        }
        // The bytes as Ferrox gives them, passed on as they are; what is no JSON is no file.
        QString error;
        // The bytes arrive as JSON written out as text. Parsing them makes "in" a real JSON value:
        // the text [80,75] goes on as an array of two numbers, not as a quoted string.
        const QJsonValue bytes = ParseValue(TextOf(zipped.value(kData)), &error);
        // The error text is the test, not the value, since a parsed null could not be told from a
        // failed parse.
        if (!error.isEmpty()) {
            ShowErrorBox(owner, failure, error);
            return false;
        }
        params.insert(QStringLiteral("in"), bytes);
    }
    const QJsonObject out = CallTrans(QStringLiteral("9101"), QJsonObject{{QStringLiteral("fsUploadIn"), params}});
    if (failed(out)) {
        ShowErrorBox(owner, failure, messageOf(out));
        return false;
    }
    fileQueryNo = TextOf(out.value(kOutput).toObject().value(QStringLiteral("file_qury_no")));
    return true;
}

bool TYB_NationApi::DownloadFile(QWidget* owner, const QString& fileQueryNo, const QString& fileName,
                                 QString& localFile)
{
    QJsonObject out;
    // This district fetches by file name alone through 3262, so fileQueryNo is not used there; the
    // others need the query number and the pharmacy code too.
    if (District().Among(QStringLiteral("黑龙江"))) {
        out = CallTrans(QStringLiteral("3262"), inData({{"filename", fileName}}));
    } else {
        QJsonObject in;
        in.insert(QStringLiteral("file_qury_no"), fileQueryNo);
        in.insert(QStringLiteral("filename"), fileName);
        in.insert(QStringLiteral("fixmedins_code"), dm_.Settings.YB_UserId);
        // The wrapper's name is all lower case here, unlike fsUploadIn in 9101; each must keep its
        // own spelling.
        out = CallTrans(QStringLiteral("9102"), QJsonObject{{QStringLiteral("fsdownloadin"), in}});
    }
    if (failed(out)) {
        ShowErrorBox(owner, QStringLiteral("文件下载失败"), messageOf(out));
        return false;
    }
    // Both transactions are read alike: the filename in the answer is where the file was stored,
    // not the name asked for.
    localFile = localPath(TextOf(out.value(kOutput).toObject().value(QStringLiteral("filename"))));
    return true;
}

// Two calls in a fixed order: the catalogue transaction infno yields a query number, and
// DownloadFile then fetches the file under it. A refusal of either ends the method after one box,
// with the title of the step that failed.
bool TYB_NationApi::DownloadCatalogue(QWidget* owner, const QString& infno, const QString& ver, QString& localFile)
{
    // An empty version goes out as "0"; any other text is sent unchanged.
    const QJsonObject out = CallTrans(infno, inData({{"ver", ver.isEmpty() ? QStringLiteral("0") : ver}}));
    if (failed(out)) {
        ShowErrorBox(owner, QStringLiteral("医疗目录下载失败"), messageOf(out));
        return false;
    }
    const QString fileQueryNo = TextOf(out.value(kOutput).toObject().value(QStringLiteral("file_qury_no")));
    return DownloadFile(owner, fileQueryNo, QStringLiteral("plc"), localFile);
}

// Takes only the inner members and adds the data wrapper itself; an input already wrapped would
// end up nested twice. The whole output comes back, or null if there is none.
bool TYB_NationApi::QueryCatalogue(QWidget* owner, const QString& infno, const QJsonObject& data, QJsonValue& output)
{
    const QJsonObject out = CallTrans(infno, QJsonObject{{kData, data}});
    if (failed(out)) {
        ShowErrorBox(owner, QStringLiteral("医疗目录查询失败"), messageOf(out));
        return false;
    }
    output = present(out.value(kOutput));
    return true;
}

// A notice without a result: the answer is dropped and no box is shown, so the caller cannot learn
// whether it was accepted. Outside 湖北 nothing is sent, so callers need not check the district
// first.
void TYB_NationApi::SendYH03(QWidget* /*owner*/, const QString& regionCode, const QString& areaCode,
                             const QString& mdtrtId, const QString& setlId, const QString& psnNo,
                             const QString& medType)
{
    if (!District().Is(QStringLiteral("湖北")))
        return;
    // The region and area codes are arguments of CallTrans itself, not members of data.
    CallTrans(QStringLiteral("YH03"),
              inData({{"mdtrt_id", mdtrtId}, {"setl_id", setlId}, {"psn_no", psnNo}, {"med_type", medType}}),
              regionCode, areaCode);
}
