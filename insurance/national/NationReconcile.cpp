// The reconciliation and clearing operations: the walks over the reconciliation window's grouped
// rows, the detail file of the stored settlements, the applications and the monthly XML, the two
// batch uploads of a period and the small texts the windows share. Every selection binds its
// values; every sum is added in cents, so a month of settlements adds up to the cent the
// platform adds.
#include "YB_NationService.h"

#include "NationHttp.h"

#include "db/DateTimeUtils.h"
#include "db/Db.h"
#include "db/FixedPoint.h"
#include "db/RowSet.h"
#include "docs/DocumentHelpers.h"
#include "docs/Rounding.h"
#include "session/DMForm.h"
#include "ui/MsgUtils.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>

using nation::TextOf;

namespace {

// Caption that marks the summary line among the grouped rows. ReconcileTotals compares with it, so
// the caption written into the rows must match this text exactly.
const QString kTotalRow = QStringLiteral("【合计】");
// Form of the days sent in reconciliation and settlement requests. The monthly XML uses days
// without dashes and does not share this format.
const QString kDay = QStringLiteral("yyyy-MM-dd");

// Shorthand for reading a cell as text by column name; the window's rows keep codes in columns
// ending in an underscore, beside others without it.
QString text(const RowSet& rows, int row, const char* column)
{
    return rows.value(row, QLatin1String(column)).toString();
}

// Reads a cell as a number. The result is a double, so amounts taken through it are added up in a
// FixedSum and not with plain addition.
double number(const RowSet& rows, int row, const char* column)
{
    return rows.value(row, QLatin1String(column)).toDouble();
}

// Walks are bracketed by the window's controls: off while walking, back on the first row after,
// whichever way the walk ends.
class ControlsOff {
public:
    // Calls the callback with false at once, and the destructor calls it with true. An empty
    // callback is allowed, so the walks also run without a window.
    explicit ControlsOff(const nation::Controls& controls) : controls_(controls)
    {
        if (controls_)
            controls_(false);
    }
    // Being a destructor, this also runs on an early return or an exception, so the controls do
    // not stay off.
    ~ControlsOff()
    {
        if (controls_)
            controls_(true);
    }
    // A copy would call the callback with true a second time, possibly in the middle of the walk,
    // so copying is ruled out.
    ControlsOff(const ControlsOff&) = delete;
    ControlsOff& operator=(const ControlsOff&) = delete;

private:
    // A reference, not a copy: the callback passed in must outlive this object. That holds for the
    // walks here, which pass on their own parameter.
    const nation::Controls& controls_;
};

// A number in its ordinary text form: 12.5, 30, 0.
QString plain(double value)
{
    // Rounding comes first so that binary noise does not reach the text: 0.1 + 0.2 is held as
    // 0.30000000000000004 and is written as 0.3.
    return FloatToGeneralText(RoundToScale(kAmountScale, value));
}

// The three characters that would change the XML's structure; every other value goes as it is.
QString xmlValue(const QString& value)
{
    // One pass over the source characters, so the ampersands it writes are not escaped again;
    // three replacements in a row would need the ampersand first. Quotes can stay as they are
    // because element puts values between tags, not into attributes.
    QString out;
    out.reserve(value.size());
    for (const QChar c : value) {
        if (c == u'&')
            out += QStringLiteral("&amp;");
        else if (c == u'<')
            out += QStringLiteral("&lt;");
        else if (c == u'>')
            out += QStringLiteral("&gt;");
        else
            out += c;
    }
    return out;
}

// Escapes the value but writes the tag as given, so tags must be fixed names from the code and not
// data.
QString element(const char* tag, const QString& value)
{
    const QString name = QString::fromLatin1(tag);
    return u'<' + name + u'>' + xmlValue(value) + QStringLiteral("</") + name + u'>';
}

// Shared frame of the application and the cancellation. The elements are joined in the order
// given, with no separator.
QString monthlyXml(const QStringList& elements)
{
    return QStringLiteral("<DATA><INPUTS><INPUT>") + elements.join(QString()) +
           QStringLiteral("</INPUT></INPUTS></DATA>");
}

}  // namespace

// Adds a column in fixed point, with a scale taken from the column's own definition. An unknown
// column gives 0, the same result as an empty set of rows, so a misspelt name does not show as an
// error.
double nation::SumColumn(const RowSet& rows, const QString& column)
{
    const int index = rows.columnIndex(column);
    if (index < 0)
        return 0;
    const RowSet::Column& c = rows.columns().at(index);
    // A numeric column with XSW 3 is added at scale 3, or at kMaxScale if that is lower. Other
    // types, and numeric columns with XSW 0, use the amount scale.
    const int scale = c.LX == QLatin1String("numeric") && c.XSW > 0 ? qMin(c.XSW, FixedSum::kMaxScale) : kAmountScale;
    FixedSum sum(scale);
    for (int row = 0; row < rows.count(); ++row)
        sum += rows.value(row, index).toDouble();
    return sum.value();
}

// ---- Totals ----

void TYB_NationService::ReconcileTotals(QWidget* owner, RowSet& totals, const QDate& beginDate, const QDate& endDate,
                                        bool isForeign, const nation::Controls& controls)
{
    if (!Guard(owner))
        return;
    const ControlsOff off(controls);
    const QString begin = beginDate.toString(kDay);
    const QString end = endDate.toString(kDay);
    for (int row = 0; row < totals.count(); ++row) {
        // The summary row repeats the sums of the others; sent as well, its amounts would be
        // reconciled a second time.
        if (text(totals, row, "mdtrtarea_admvs") == kTotalRow)
            continue;
        // Created anew for every row, so a call that gives no answer cannot leave the previous
        // row's verdict behind.
        QJsonObject stmtinfo;
        Api->ReconcileTotals3201(owner, text(totals, row, "mdtrtarea_admvs_"), text(totals, row, "clr_optins_"),
                                 text(totals, row, "clr_type_"), text(totals, row, "insutype_"), begin, end,
                                 number(totals, row, "medfee_sumamt"), number(totals, row, "fund_pay_sumamt"),
                                 number(totals, row, "acct_pay"), number(totals, row, "wlt_fee_sumamt"),
                                 totals.value(row, QStringLiteral("fixmedins_setl_cnt")).toInt(), isForeign, stmtinfo);
        QString result;
        // The code is turned into words before it is stored, so the row holds the text and not the
        // platform's number. The description beside it is stored as received.
        StatementResultText(TextOf(stmtinfo.value(QStringLiteral("stmt_rslt"))), result);
        totals.setValue(row, QStringLiteral("stmt_rslt"), result);
        totals.setValue(row, QStringLiteral("stmt_rslt_dscr"), TextOf(stmtinfo.value(QStringLiteral("stmt_rslt_dscr"))));
    }
}

// ---- Details ----

QString TYB_NationService::DetailFolder() const
{
    // Ends with a separator, because ReconcileDetails appends the file name to it directly.
    return QDir::toNativeSeparators(QDir(dm_.ProgramFolder).filePath(QStringLiteral("Ferrox/upload"))) +
           QDir::separator();
}

// Reconciles single settlements by file: it collects the period's settlements, writes them to a
// text file, uploads it, starts 3202 with the file's number and the sums, and downloads the result
// file. Each step needs the one before it, and resultFile is assigned only after the last one
// succeeds.
bool TYB_NationService::ReconcileDetails(QWidget* owner, const QString& deptCode, const QString& regionCode,
                                         const QString& payDept, const QString& payType, const QDate& beginDate,
                                         const QDate& endDate, bool isForeign, QString& resultFile)
{
    if (!Guard(owner))
        return false;
    const nation::District district = District();
    const QString begin = beginDate.toString(kDay);
    const QString end = endDate.toString(kDay);

    // Here no detail file is built. The request goes out with an empty file number and zero sums,
    // and the answer's ObjectKey is what the download needs.
    if (district.Among(QStringLiteral("黑龙江"))) {
        QJsonValue output;
        if (!Api->ReconcileDetails3202(owner, QString(), regionCode, payDept, payType, QString(), begin, end, 0, 0, 0,
                                       0, 0, isForeign, output))
            return false;
        QString local;
        if (!Api->DownloadFile(owner, QString(), TextOf(output.toObject().value(QStringLiteral("ObjectKey"))), local))
            return false;
        resultFile = local;
        return true;
    }

    // The settled sales of the period, those returned by a return of the same settlement and
    // visit left out.
    SqlFilter range = SqlDateRange(beginDate, endDate, QStringLiteral("setl"));
    // J names the outer settlement, so that the subquery added below can compare its own rows with
    // it.
    QString sql = QStringLiteral("select * from YB_JSXX J where DJLX='XSD' and Status='1' and SettlementDate between ") +
                  range.sql + QStringLiteral(" and BMBM=:dept and RegionCode=:region and PayDept=:paydept");
    // The extra values join the parameters of the date range, so one bindTo call binds them all.
    // Each name must match its placeholder in the text.
    range.params.append({QStringLiteral("dept"), deptCode});
    range.params.append({QStringLiteral("region"), regionCode});
    range.params.append({QStringLiteral("paydept"), payDept});
    // For 陕西 the pay type does not narrow the selection, so neither the condition nor its
    // parameter is added; the two must go together.
    if (!district.Among(QStringLiteral("陕西"))) {
        sql += QStringLiteral(" and PayType=:paytype");
        range.params.append({QStringLiteral("paytype"), payType});
    }
    // A sale drops out when a return with status 1 has both the same settlement number and the
    // same visit number. A match on one of them is not enough.
    sql += QStringLiteral(
        " and not exists(select 1 from YB_JSXX where DJLX='XTD' and Status='1' "
        "and SettlementNumber=J.SettlementNumber and VisitNumber=J.VisitNumber) order by SettlementDate");

    const bool gansu = district.Among(QStringLiteral("甘肃"));
    QByteArray lines;
    // The sums are built from the same rows as the lines, in the same loop, so the totals sent
    // later describe exactly the uploaded file.
    FixedSum fund(kAmountScale), account(kAmountScale), wallet(kAmountScale), cash(kAmountScale);
    int count = 0;
    {
        db::Query q(dm_.MainConnection, sql);
        range.bindTo(q);
        q.exec();
        while (q.next()) {
            const auto v = [&q](const char* column) { return q.value(QLatin1String(column)); };
            // The order of these seven fields is the file's format: settlement, visit, person,
            // three amounts and a flag. There is no heading line, so moving a field changes its
            // meaning.
            QStringList fields{v("SettlementNumber").toString(),
                               v("VisitNumber").toString(),
                               v("PersonCode").toString(),
                               plain(v("HJ").toDouble()),
                               plain(v("TCZF").toDouble()),
                               plain(v("GRZF").toDouble()),
                               v("DJLX").toString() == QLatin1String("XTD") ? QStringLiteral("0") : QStringLiteral("1")};
            // 甘肃 gets an eighth field, a small JSON object with the wallet amount.
            if (gansu)
                fields << nation::CompactInOrder({{QStringLiteral("wlt_fee_sumamt"), plain(v("QBZF").toDouble())}});
            // Fields are separated by tabs and each line ends in CR LF, the last one too. The
            // bytes are UTF-8, and their number is compared with what was written to the file.
            lines += fields.join(u'\t').toUtf8() + "\r\n";
            fund += v("TCZF").toDouble();
            account += v("GRZF").toDouble();
            wallet += v("QBZF").toDouble();
            cash += v("ZFZF").toDouble();
            ++count;
        }
    }
    // With no settlement in the period there is nothing to upload. The method returns false
    // without a message, so an empty period looks to the caller like a step that failed.
    if (count == 0)
        return false;

    // The name carries the local time to the second, so two runs within the same second would use
    // the same file.
    const QString name = QStringLiteral("dmxz_") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss")) +
                         QStringLiteral(".txt");
    const QString path = DetailFolder() + name;
    QDir().mkpath(DetailFolder());
    QFile file(path);
    // Opening and writing are tested together, and a write that stores fewer bytes than lines
    // holds counts as failed, for example on a full disk.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(lines) != lines.size()) {
        ShowErrorBox(owner, QStringLiteral("文件写入失败"), QDir::toNativeSeparators(path) + u' ' + file.errorString());
        return false;
    }
    // Closed before the upload, so that buffered bytes are on disk when the file is read.
    file.close();

    QString fileQueryNo;
    // UploadFile gets the bare name, not the path. A call that succeeds but gives no file number
    // is also treated as failed, since 3202 has nothing to refer to without it.
    if (!Api->UploadFile(owner, name, fileQueryNo) || fileQueryNo.isEmpty())
        return false;
    // The local file is removed only after a successful upload; after a failed one it stays in the
    // folder.
    QFile::remove(path);

    // The total fee is the sum of the four payment parts, not of the HJ column: fund 50, account
    // 20, cash 10 and wallet 5 give 85. It therefore agrees with the parts by construction.
    FixedSum fee(kAmountScale);
    fee += fund.value();
    fee += account.value();
    fee += cash.value();
    fee += wallet.value();
    QJsonValue fileinfo;
    if (!Api->ReconcileDetails3202(owner, fileQueryNo, regionCode, payDept, payType, QString(), begin, end,
                                   fee.value(), fund.value(), cash.value(), wallet.value(), count, isForeign, fileinfo))
        return false;
    const QJsonObject info = fileinfo.toObject();
    QString local;
    if (!Api->DownloadFile(owner, TextOf(info.value(QStringLiteral("file_qury_no"))),
                           TextOf(info.value(QStringLiteral("filename"))), local))
        return false;
    resultFile = local;
    return true;
}

// Uses the same 3202 call without a file: infno goes in where ReconcileDetails passes the file
// number, and the sums and the count are 0. The days are sent as time bounds, with 1 for the begin
// and 2 for the end, and the answer is returned unprocessed.
bool TYB_NationService::QueryDetailsPaged(QWidget* owner, const QString& regionCode, const QString& medType,
                                          const QString& infno, const QDate& beginDate, const QDate& endDate,
                                          QJsonValue& output)
{
    if (!Guard(owner))
        return false;
    return Api->ReconcileDetails3202(owner, infno, regionCode, QString(), QString(), medType,
                                     DateTimeUtils::FormatDateTimeBound(1, beginDate.startOfDay()),
                                     DateTimeUtils::FormatDateTimeBound(2, endDate.startOfDay()), 0, 0, 0, 0, 0,
                                     false, output);
}

// ---- Settlement applications ----

bool TYB_NationService::settlementApplication(QWidget* owner, RowSet& rows, const QDate& beginDate,
                                              const QDate& endDate, const nation::Controls& controls, bool cancel)
{
    if (!Guard(owner))
        return false;
    QJsonArray clrdata;
    QString division;
    bool twoDivisions = false;
    {
        const ControlsOff off(controls);
        for (int row = 0; row < rows.count() && !twoDivisions; ++row) {
            // Only rows marked "是" take part. Skipped rows do not count for the division check
            // either. ApplyMonthlySettlementXml takes the rows marked "否".
            if (text(rows, row, "is_local") != QStringLiteral("是"))
                continue;
            const QString rowDivision = text(rows, row, "mdtrtarea_admvs_");
            // One application goes to one division.
            if (!clrdata.isEmpty() && rowDivision != division) {
                twoDivisions = true;
                break;
            }
            division = rowDivision;
            QJsonObject item;
            item.insert(QStringLiteral("fund_pay_sumamt"), number(rows, row, "fund_pay_sumamt"));
            item.insert(QStringLiteral("acct_pay"), number(rows, row, "acct_pay"));
            // The value from clr_optins_ goes along only when cancelling; an application sends the
            // key with an empty text.
            item.insert(QStringLiteral("setl_optins"), cancel ? text(rows, row, "clr_optins_") : QString());
            item.insert(QStringLiteral("stmt_begndate"), beginDate.toString(kDay));
            item.insert(QStringLiteral("stmt_enddate"), endDate.toString(kDay));
            item.insert(QStringLiteral("insutype"), text(rows, row, "insutype_"));
            item.insert(QStringLiteral("med_type"), text(rows, row, "med_type_"));
            item.insert(QStringLiteral("clr_type"), text(rows, row, "clr_type_"));
            clrdata.append(item);
        }
    }
    // The message waits until the walk's block has ended, so the controls are on again while the
    // box is open.
    if (twoDivisions) {
        ShowMessageInfo(owner, QStringLiteral("定点医疗机构行政区划重复"));
        return false;
    }
    if (clrdata.isEmpty()) {
        ShowMessageInfo(owner, QStringLiteral("没有符合条件的数据"));
        return false;
    }
    const QJsonObject input{{QStringLiteral("clrdata"), clrdata}};
    return cancel ? Api->CancelSettlementApply3204a(owner, input, division)
                  : Api->ApplySettlement3202a(owner, input, division);
}

bool TYB_NationService::ApplySettlement(QWidget* owner, RowSet& rows, const QDate& beginDate, const QDate& endDate,
                                        const nation::Controls& controls)
{
    return settlementApplication(owner, rows, beginDate, endDate, controls, false);
}

bool TYB_NationService::CancelSettlementApply(QWidget* owner, RowSet& rows, const QDate& beginDate,
                                              const QDate& endDate, const nation::Controls& controls)
{
    return settlementApplication(owner, rows, beginDate, endDate, controls, true);
}

// Guard comes first, and a refusal there skips the call, so clrAppySn is then untouched.
bool TYB_NationService::ApplyClearing(QWidget* owner, const QString& clrType, const QString& clrYm, QString& clrAppySn)
{
    return Guard(owner) && Api->ApplyClearing3261(owner, clrType, clrYm, clrAppySn);
}

bool TYB_NationService::ApplyMonthlySettlement(QWidget* owner, const QString& clrType, const QString& insuAdmdvs,
                                               const QString& beginTime, const QString& endTime,
                                               QString& clrAppyEvtId)
{
    // Same order as in ApplyClearing: the transaction is sent only after Guard has agreed.
    return Guard(owner) && Api->ApplyMonthlySettlement2701A(owner, clrType, insuAdmdvs, beginTime, endTime, clrAppyEvtId);
}

// ---- Monthly settlement XML ----

bool TYB_NationService::ApplyMonthlySettlementXml(QWidget* owner, RowSet& rows, const QString& monSetlAppyId,
                                                  const QDate& beginDate, const QDate& endDate, QString& result,
                                                  const nation::Controls& controls)
{
    if (!Guard(owner))
        return false;
    qint64 clrCnt = 0;
    FixedSum fee(kAmountScale), pay(kAmountScale);
    // A flag of its own, because the count cannot tell the cases apart: a marked row with clr_cnt
    // 0 must still be sent, while no marked row at all must not.
    bool any = false;
    {
        const ControlsOff off(controls);
        for (int row = 0; row < rows.count(); ++row) {
            if (text(rows, row, "is_local") != QStringLiteral("否"))
                continue;
            any = true;
            clrCnt += rows.value(row, QStringLiteral("clr_cnt")).toLongLong();
            fee += number(rows, row, "medfee_sumamt");
            // The amount paid joins two columns, fund and account: 80 and 15 add 95 to pay. The
            // fee is summed separately from its own column.
            pay += number(rows, row, "fund_pay_sumamt");
            pay += number(rows, row, "acct_pay");
        }
    }
    if (!any) {
        ShowMessageInfo(owner, QStringLiteral("没有符合条件的数据"));
        return false;
    }
    // Each value passes through element and so is escaped, the operator's name included. The
    // amounts are written by plain, so 30.00 appears as 30.
    const QString xml = monthlyXml({
        element("MON_SETL_APPY_ID", monSetlAppyId),
        element("FIXMEDINS_NO", dm_.Settings.YB_UserId),
        element("CLR_CNT", QString::number(clrCnt)),
        element("MEDFEE_SUMAMT", plain(fee.value())),
        element("OPTINS_PAY_SUMAMT", plain(pay.value())),
        element("BEGNDATE", beginDate.toString(QStringLiteral("yyyyMMdd"))),
        element("ENDDATE", endDate.toString(QStringLiteral("yyyyMMdd"))),
        element("OPTER_NAME", dm_.OperatorName),
    });
    QString answer;
    if (!Api->ApplySettlement1608(owner, QJsonObject{{QStringLiteral("data"), xml}}, answer))
        return false;
    // The application month sits at a fixed place of the platform's answer; a shorter answer
    // holds none, and a part of it is no id to cancel with later.
    if (answer.size() < 38) {
        ShowErrorBox(owner, QStringLiteral("结算申请失败"), answer);
        return false;
    }
    result = answer.mid(32, 6);
    return true;
}

// Needs both the application id and the month returned by ApplyMonthlySettlementXml; the sums are
// not repeated.
bool TYB_NationService::CancelMonthlySettlementXml(QWidget* owner, const QString& monSetlAppyId,
                                                   const QString& dataYm)
{
    if (!Guard(owner))
        return false;
    const QString xml = monthlyXml({
        element("MON_SETL_APPY_ID", monSetlAppyId),
        element("FIXMEDINS_NO", dm_.Settings.YB_UserId),
        element("DATA_YM", dataYm),
        element("OPTER_NAME", dm_.OperatorName),
    });
    return Api->CancelSettlementApply1618(owner, QJsonObject{{QStringLiteral("data"), xml}});
}

// ---- Batch uploads ----

int TYB_NationService::UploadSettlementLists(QWidget* owner, QString& errorMsg, const QDate& beginDate,
                                             const QDate& endDate)
{
    QList<nation::SettlementListRow> rows;
    // The block covers the database work alone, and every row is copied before the first upload.
    // The query object is therefore gone by the time the slower platform calls start.
    try {
        const SqlFilter range = SqlDateRange(beginDate, endDate, QStringLiteral("setl"));
        db::Query q(dm_.MainConnection,
                    QStringLiteral("select * from YB_JSXX where Status='1' and SettlementDate between ") + range.sql);
        range.bindTo(q);
        q.exec();
        while (q.next()) {
            const auto v = [&q](const char* column) { return q.value(QLatin1String(column)); };
            nation::SettlementListRow row;
            row.PersonCode = v("PersonCode").toString();
            row.VisitNumber = v("VisitNumber").toString();
            row.SettlementNumber = v("SettlementNumber").toString();
            row.DJLX = v("DJLX").toString();
            row.DJID = v("DJID").toString();
            row.BMBM = v("BMBM").toString();
            row.DiseaseName = v("DiseaseName").toString();
            row.DiseaseCode = v("DiseaseCode").toString();
            row.SettlementDate = v("SettlementDate").toDateTime();
            rows.append(row);
        }
    } catch (const db::DbError& e) {
        errorMsg = e.message();
        return -1;
    }
    // Stops at the first failure and takes nothing back: if the third of five rows fails, two have
    // been uploaded and the result is -1, not 2.
    for (const nation::SettlementListRow& row : rows)
        if (!Api->UploadSettlementList(owner, row, errorMsg))
            return -1;
    return int(rows.size());
}

// Uploads the receipt lines of sales where the ZFZF amount equals the whole HJ amount. It has the
// same two phases and result values as UploadSettlementLists, but counts lines: one receipt with
// three lines returns 3.
int TYB_NationService::UploadCashFeeDetails(QWidget* owner, QString& errorMsg, const QDate& beginDate,
                                            const QDate& endDate)
{
    QList<nation::FeeDetailRow> rows;
    try {
        const SqlFilter range = SqlDateRange(beginDate, endDate, QStringLiteral("setl"));
        // All joins are inner, so a line whose YPBM has no match in BM_YP is left out. HJ occurs
        // in two tables: the selected one is the line's, while the condition uses the
        // settlement's.
        db::Query q(dm_.MainConnection,
                    QStringLiteral("select Z.ID,Z.RQ,Z.BMBM,Z.BMMC,Z.doctor_certno,Z.doctor_name,"
                                   "M.XH,M.SL,M.DJ,M.HJ,Y.YBBM,M.YPBM,M.YPMC,Y.TYMC,"
                                   "J.VisitNumber,J.MedicalType,J.PersonNumber,J.PersonName "
                                   "from XSD_ZB Z,XSD_MX M,YB_JSXX J,BM_YP Y "
                                   "where Z.ID=M.ID and M.YPBM=Y.BM and J.DJLX='XSD' and J.DJID=Z.ID and "
                                   "J.Status='1' and J.ZFZF=J.HJ and J.SettlementDate between ") +
                        range.sql + QStringLiteral(" order by Z.ID, M.XH"));
        range.bindTo(q);
        q.exec();
        while (q.next()) {
            const auto v = [&q](const char* column) { return q.value(QLatin1String(column)); };
            nation::FeeDetailRow row;
            // Receipt, settlement and person values repeat in every row, so each row can be
            // uploaded by itself without looking at its neighbours.
            row.ID = v("ID").toString();
            row.RQ = v("RQ").toDateTime();
            row.BMBM = v("BMBM").toString();
            row.BMMC = v("BMMC").toString();
            row.doctor_certno = v("doctor_certno").toString();
            row.doctor_name = v("doctor_name").toString();
            row.XH = v("XH").toInt();
            row.SL = v("SL").toDouble();
            row.DJ = v("DJ").toDouble();
            row.HJ = v("HJ").toDouble();
            row.YBBM = v("YBBM").toString();
            row.YPBM = v("YPBM").toString();
            row.YPMC = v("YPMC").toString();
            row.TYMC = v("TYMC").toString();
            row.VisitNumber = v("VisitNumber").toString();
            row.MedicalType = v("MedicalType").toString();
            row.PersonNumber = v("PersonNumber").toString();
            row.PersonName = v("PersonName").toString();
            rows.append(row);
        }
    } catch (const db::DbError& e) {
        errorMsg = e.message();
        return -1;
    }
    // Lines go out one by one in receipt and line order. A failure can therefore leave a receipt
    // with only its first lines uploaded.
    for (const nation::FeeDetailRow& row : rows)
        if (!Api->UploadFeeDetail(owner, row, errorMsg))
            return -1;
    return int(rows.size());
}

// ---- Texts ----

void TYB_NationService::StatementResultText(const QString& code, QString& text) const
{
    bool isNumber = false;
    const int value = code.toInt(&isNumber);
    // The code is the starting value, so whatever has no wording below is shown as received: a
    // non-numeric text, an unknown number such as 7, or 2, 3 and 101 for 湖南.
    text = code;
    if (!isNumber)
        return;
    const bool hunan = District().Is(QStringLiteral("湖南"));
    switch (value) {
    case -1: text = QStringLiteral("异常"); break;
    case 0: text = QStringLiteral("平"); break;
    // For 湖南 this code says only that the sides differ; elsewhere it also says which side has
    // more.
    case 1: text = hunan ? QStringLiteral("不平") : QStringLiteral("中心多"); break;
    case 2:
        if (!hunan)
            text = QStringLiteral("医药机构多");
        break;
    case 3:
        if (!hunan)
            text = QStringLiteral("数据不一致");
        break;
    case 101:
        if (!hunan)
            text = QStringLiteral("中心多");
        break;
    default: break;
    }
}

// Gives the text between the first opening bracket and the next closing one: "甲【乙】丙" gives "乙". If
// either bracket is missing, inner becomes empty and does not keep its old value.
void TYB_NationService::ExtractBracketed(const QString& text, QString& inner)
{
    const qsizetype open = text.indexOf(u'【');
    // The search starts behind the opening bracket, so a stray closing bracket before it is
    // ignored. With no opening bracket it starts at 0, which does no harm because the result is
    // then empty anyway.
    const qsizetype close = text.indexOf(u'】', open + 1);
    inner = open < 0 || close < 0 ? QString() : text.mid(open + 1, close - open - 1);
}

// Only 四川 has something to release here; for other districts the call does nothing, so a window
// can call it without asking for the district.
void TYB_NationService::ReleaseTransport()
{
    if (District().Is(QStringLiteral("四川")))
        Api->ReleaseComServer();
}
