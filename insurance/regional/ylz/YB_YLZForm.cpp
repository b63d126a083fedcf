/*
 * Exchanges JSON with the vendor's program through two text files: a request is written, then the
 * first line of the reply file is polled until it brings a verdict or the polls run out. Init sets
 * the paths and has to run before the first request. Card reading, sales and uploads all go
 * through Exchange, whose busy_ flag admits one request at a time. ReadCard leaves the cardholder
 * in dm_.InsuredPerson, where SyncSale picks the person up for an insured sale. The uploads of
 * stock documents, suppliers and drugs share upload() and differ in the UploadKind record they
 * pass to it.
 */
#include "YB_YLZForm.h"

#include "RegionalCardholder.h"
#include "RegionalText.h"

#include "base/Prompter.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "session/DMForm.h"
#include "session/SystemSettings.h"

#include <QApplication>
#include <QCursor>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QTimer>
#include <functional>

using regional::ShortNumber;

namespace {

const QString kHint = QStringLiteral("提示：");
const QString kVendor = QStringLiteral("易联众");
const QString kTrue = QStringLiteral("TRUE");

QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

// A null amount becomes an empty text, not "0", so the receiver can tell the two apart.
QString numberText(const QVariant& v) { return v.isNull() ? QString() : ShortNumber(v.toDouble()); }

// Writes a JSON string literal with its quotes. Quotes, backslashes and control characters are
// escaped; everything else, Chinese included, stays as it is and becomes UTF-8 when the request is
// written.
QString quoted(const QString& s)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : s) {
        switch (c.unicode()) {
        case '"': out += QStringLiteral("\\\""); break;
        case '\\': out += QStringLiteral("\\\\"); break;
        case '\n': out += QStringLiteral("\\n"); break;
        case '\r': out += QStringLiteral("\\r"); break;
        case '\t': out += QStringLiteral("\\t"); break;
        case '\b': out += QStringLiteral("\\b"); break;
        case '\f': out += QStringLiteral("\\f"); break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    return out + QLatin1Char('"');
}

// An entity member as a number: a JSON text or number.
std::optional<double> amountOf(const QJsonObject& entity, const QString& name)
{
    // The number 12.5 and the text " 12.50 " both give 12.5. A missing member, an empty text or a
    // word gives no value, which keeps an unreadable amount distinct from a real zero.
    const QJsonValue v = entity.value(name);
    if (v.isDouble())
        return v.toDouble();
    bool ok = false;
    const double d = v.toString().trimmed().toDouble(&ok);
    return ok ? std::optional<double>(d) : std::nullopt;
}

bool notOffered(QWidget* owner, const QString& function) { return insurance::Require(owner, kVendor, false, function); }

}  // namespace

namespace ylz {

// Renders recursively with four blanks per level: "in" indents the children, "out" the closing
// bracket. At depth 0 the children get four blanks and the bracket none; at depth 1 it is eight
// and four.
QString Json::render(int depth) const
{
    const QString in(4 * (depth + 1), QLatin1Char(' '));
    const QString out(4 * depth, QLatin1Char(' '));
    switch (kind) {
    case Kind::Text:
        return quoted(text);
    case Kind::List: {
        // Without this case an empty list would come out as brackets around an empty line.
        if (items.isEmpty())
            return QStringLiteral("[]");
        QStringList parts;
        for (const Json& j : items)
            parts << in + j.render(depth + 1);
        return QStringLiteral("[\n") + parts.join(QStringLiteral(",\n")) + QLatin1Char('\n') + out + QLatin1Char(']');
    }
    case Kind::Object: {
        if (members.isEmpty())
            return QStringLiteral("{}");
        QStringList parts;
        for (const auto& [name, value] : members)
            parts << in + quoted(name) + QStringLiteral(": ") + value.render(depth + 1);
        return QStringLiteral("{\n") + parts.join(QStringLiteral(",\n")) + QLatin1Char('\n') + out + QLatin1Char('}');
    }
    }
    return {};
}

}  // namespace ylz

TFormYB_YLZ::TFormYB_YLZ(TFormDM& dm) : dm_(dm) {}

// Only builds the paths. The folder is neither checked nor created here, so a missing one shows up
// later as a failed write.
void TFormYB_YLZ::Init()
{
    folder_ = QDir(dm_.ProgramFolder).filePath(QStringLiteral("yddjjk"));
    requestFile_ = QDir(folder_).filePath(QStringLiteral("request.txt"));
    replyFile_ = QDir(folder_).filePath(QStringLiteral("reply.txt"));
}

bool TFormYB_YLZ::WriteRequest(const QString& body)
{
    // The path is empty until Init has run.
    if (requestFile_.isEmpty())
        return false;
    // The removal has to come before the write: once the request is there the vendor may answer,
    // and a later removal could delete the fresh reply.
    if (QFile::exists(replyFile_) && !QFile::remove(replyFile_))
        return false;  // a stale answer must never be taken for this request's
    QFile f(requestFile_);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // The request names the person: readable by the cashier's account alone.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QByteArray bytes = body.toUtf8();
    const bool written = f.write(bytes) == bytes.size();
    f.close();
    // The error is read after the close because closing flushes the buffer, and a full disk may
    // show only then.
    return written && f.error() == QFileDevice::NoError;
}

// Returns the first line without its line end; further lines are ignored. A file that is missing
// or cannot be opened gives an empty text, which the poll in Exchange takes as "no answer yet".
QString TFormYB_YLZ::ReadReply() const
{
    QFile f(replyFile_);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QByteArray line = f.readLine();
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}

// Returns true only for an answer that reports success; otherwise error holds the reason. lost
// separates the failures: it stays false when another request is running, when the request could
// not be written and when the vendor answered with an error, and becomes true when no verdict came
// in time, so the vendor may have acted all the same.
bool TFormYB_YLZ::Exchange(const ylz::Json& request, QJsonObject& entity, QString& error, bool* lost)
{
    error.clear();
    if (lost)
        *lost = false;
    // The event loop below still runs timers, so one of their handlers can get here during a wait.
    // It is turned away before WriteRequest, which would otherwise remove the reply the first
    // exchange is waiting for.
    if (busy_) {
        error = QStringLiteral("上一次医保请求尚未应答");
        return false;
    }
    if (!WriteRequest(request.render())) {
        error = QStringLiteral("写入请求文件失败");
        return false;
    }
    busy_ = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Three states: empty while there is no verdict, then true or false.
    std::optional<bool> result;
    QEventLoop loop;
    QTimer poll;
    int polls = 0;
    // The handler refers to this function's local variables, which works because the function does
    // not return before the loop has quit and the timer is stopped.
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        ++polls;
        const QString reply = ReadReply();
        if (!reply.isEmpty()) {
            // A reply caught half written does not parse as an object, sets no verdict and is
            // simply read again at the next tick.
            const QJsonDocument doc = QJsonDocument::fromJson(reply.toUtf8());
            const QJsonObject o = doc.object();
            const QString state = o.value(QStringLiteral("reply")).toString();
            // The flags are compared as text. A JSON boolean true would read as an empty string
            // here, and the polling would go on.
            if (doc.isObject() && state == kTrue) {
                if (o.value(QStringLiteral("success")).toString() == kTrue) {
                    const QString method = o.value(QStringLiteral("method")).toString();
                    // Only these three methods hand their entity to the caller; for others the
                    // caller's object stays untouched. ReadCard depends on YDSFSK and SyncSale on
                    // YPLSXX being listed.
                    if (method == QLatin1String("YPJHXX") || method == QLatin1String("YDSFSK") ||
                        method == QLatin1String("YPLSXX"))
                        entity = o.value(QStringLiteral("entity")).toObject();
                    result = true;
                } else {
                    error = o.value(QStringLiteral("error")).toString();
                    result = false;
                }
            } else if (doc.isObject() && state == QLatin1String("ERROR")) {
                // ERROR in "reply" ends the wait just as a refused request does. Any other state
                // leaves the verdict open.
                error = o.value(QStringLiteral("error")).toString();
                result = false;
            }
        }
        // The reply is read before the count is checked, so an answer arriving by the last tick
        // still counts. The wait lasts about Polls times PollMs milliseconds.
        if (result || polls >= Polls)
            loop.quit();
    });
    poll.start(PollMs);
    // Paint and timers go on; keys and clicks wait, so nothing starts a second exchange.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    poll.stop();
    QApplication::restoreOverrideCursor();
    busy_ = false;
    // No verdict within the allowed polls. The request file stays where it is, and the next
    // WriteRequest truncates it.
    if (!result) {
        if (lost)
            *lost = true;
        if (error.isEmpty())
            error = QStringLiteral("读取应答文件超时");
        return false;
    }
    // The request names the person and is not needed once answered.
    QFile::remove(requestFile_);
    // False here means the vendor answered with an error, whose text is already in error; lost
    // stays false.
    return *result;
}

// Reads the card and fills dm_.InsuredPerson, then looks up the shop's member card by the person
// number. The person is not touched until the exchange has succeeded and the balance has proved to
// be a number.
bool TFormYB_YLZ::ReadCard(QWidget* owner, QString& memberCard, QString& cardNumber, int mode)
{
    ylz::Json request;
    request.add(QStringLiteral("method"), QStringLiteral("YDSFSK")).add(QStringLiteral("request"), kTrue);
    QJsonObject e;
    QString error;
    if (!Exchange(request, e, error)) {
        MsgBox(owner, QStringLiteral("读卡失败,原因：") + error, kHint, mb::IconWarning);
        return false;
    }
    const std::optional<double> balance = amountOf(e, QStringLiteral("grzhye"));
    if (!balance) {
        MsgBox(owner,
               QStringLiteral("读卡失败,原因：[账户余额]不是数字(") + e.value(QStringLiteral("grzhye")).toString() +
                   QStringLiteral(")"),
               kHint, mb::IconWarning);
        return false;
    }
    InsuredPerson& p = dm_.InsuredPerson;
    p.PersonNumber = e.value(QStringLiteral("cardno")).toString();
    p.PersonCode = e.value(QStringLiteral("id0000")).toString();
    p.PersonName = e.value(QStringLiteral("xming0")).toString();
    p.PersonSex = e.value(QStringLiteral("xbie00")).toString();
    p.PersonAge = e.value(QStringLiteral("brnl00")).toString();
    // Type, area code and insurance type are not taken from the reply; they are cleared so that
    // nothing of the previous cardholder remains.
    p.PersonType.clear();
    p.PersonUnit = e.value(QStringLiteral("dwmc00")).toString();
    p.AreaCode.clear();
    p.InsuranceType.clear();
    p.AccountBalance = *balance;
    // Has to follow the assignments above, since the search uses the person number just read.
    regional::FindMemberCard(dm_, p.PersonNumber, memberCard, cardNumber);
    // Mode 1 shows the cardholder; any other mode reads the card without a window.
    if (mode == 1)
        regional::ShowCardholder(owner, p, QStringLiteral("提示"));
    return true;
}

// Sends a sale as one request. With flag "1" the person comes from dm_.InsuredPerson and the reply
// must hold all the amounts; with any other flag the buyer's name comes from the header and the
// shares are set to zero. shares is written only on success, and lost has the same meaning as in
// Exchange.
bool TFormYB_YLZ::SyncSale(QWidget* owner, const RowSet& header, const RowSet& lines, const QString& flag,
                           InsuranceShares& shares, bool* lost)
{
    if (lost)
        *lost = false;
    if (lines.count() == 0) {
        MsgBox(owner, QStringLiteral("无上传数据！"), kHint, mb::IconWarning);
        return false;
    }
    ylz::Json list;
    list.kind = ylz::Json::Kind::List;
    for (int i = 0; i < lines.count(); ++i) {
        const QString drug = text(lines.value(i, QStringLiteral("YPBM")));
        // The generic name and insurance code are not taken from the sale's lines but looked up
        // per drug. A drug absent from BM_YP is still sent, with both texts empty.
        db::Query q(dm_.MainConnection, QStringLiteral("select TYMC, YBBM from BM_YP where BM=:bm"));
        q.bind(QStringLiteral("bm"), drug);
        q.exec();
        const bool known = q.next();
        ylz::Json line;
        line.add(QStringLiteral("ypbh00"), drug)
            .add(QStringLiteral("ypmc00"), text(lines.value(i, QStringLiteral("YPMC"))))
            .add(QStringLiteral("bzmc00"), known ? text(q.value(0)) : QString())
            .add(QStringLiteral("ybbh00"), known ? text(q.value(1)) : QString())
            .add(QStringLiteral("xh0000"), text(lines.value(i, QStringLiteral("JXMC"))))
            .add(QStringLiteral("ypgg00"), text(lines.value(i, QStringLiteral("YPGG"))))
            .add(QStringLiteral("ypcjmc"), text(lines.value(i, QStringLiteral("SCCJ"))))
            .add(QStringLiteral("dwmc00"), text(lines.value(i, QStringLiteral("JLDW"))))
            .add(QStringLiteral("sjlsj0"), numberText(lines.value(i, QStringLiteral("DJ"))))
            .add(QStringLiteral("ypsl00"), numberText(lines.value(i, QStringLiteral("SL"))))
            .add(QStringLiteral("stockcode"), text(lines.value(i, QStringLiteral("SCPH"))));
        list.items.append(line);
    }
    // The format has no AM/PM part, so hh counts 24 hours: five past two in the afternoon is sent
    // as 140500 after the eight digits of the day.
    const QDateTime when = header.value(0, QStringLiteral("RQ")).toDateTime();
    const bool insured = flag == QLatin1String("1");
    ylz::Json param;
    // The document number is the prefix and the header's ID, so ID 57 gives "XS-57".
    // SettleAtCheckout records the same text as visit and settlement number, so the two places
    // must be changed together.
    param.add(QStringLiteral("lsmxlb"), list)
        .add(QStringLiteral("lsdjh0"), QStringLiteral("XS-") + text(header.value(0, QStringLiteral("ID"))))
        .add(QStringLiteral("lsrq00"), when.toString(QStringLiteral("yyyyMMddhhmmss")))
        .add(QStringLiteral("sfyb00"), flag);
    const InsuredPerson& p = dm_.InsuredPerson;
    if (insured)
        param.add(QStringLiteral("id0000"), p.PersonCode)
            .add(QStringLiteral("cardno"), p.PersonNumber)
            .add(QStringLiteral("xming0"), p.PersonName);
    else
        param.add(QStringLiteral("xming0"), text(header.value(0, QStringLiteral("DWMC"))));
    // These three amounts are always sent as zero; the sale's whole total goes into bcbxf0.
    const QString zero = QStringLiteral("0");
    param.add(QStringLiteral("wxzfe0"), zero)
        .add(QStringLiteral("ylzfje"), zero)
        .add(QStringLiteral("zfbzfe"), zero)
        .add(QStringLiteral("bcbxf0"), numberText(header.value(0, QStringLiteral("ZJE"))));
    ylz::Json request;
    request.add(QStringLiteral("method"), QStringLiteral("YPLSXX"))
        .add(QStringLiteral("request"), kTrue)
        .add(QStringLiteral("param"), param);
    QJsonObject e;
    QString error;
    // lost is handed through so that the checkout learns whether the sale may have been settled
    // despite the failure.
    if (!Exchange(request, e, error, lost)) {
        MsgBox(owner, QStringLiteral("同步医保销售出库单失败,原因：") + error, kHint, mb::IconWarning);
        return false;
    }
    // Works on a copy: if an amount proves unreadable, the caller's shares stay as they were.
    // Members not reset here keep the caller's values.
    InsuranceShares s = shares;
    s.TCZF = s.GRZF = s.GWYBZ = s.ZFZF = s.GRZHYE = 0;
    if (insured) {
        QStringList wrong;
        // Notes an unreadable amount and returns 0 instead of stopping, so one message can name
        // all the wrong ones. The text "abc" in jjzfe0, for example, is listed as 基金支付[abc].
        const auto amount = [&](const char* name, const char* caption) {
            const std::optional<double> d = amountOf(e, QLatin1String(name));
            if (!d)
                wrong << QString::fromUtf8(caption) + QLatin1Char('[') + e.value(QLatin1String(name)).toString() +
                             QLatin1Char(']');
            return d.value_or(0);
        };
        s.TCZF = amount("jjzfe0", "基金支付");
        s.GRZF = amount("zhzfe0", "账户支付");
        s.GWYBZ = amount("gwybz0", "公务员补助");
        s.ZFZF = amount("grzfe0", "个人现金支付");
        s.GRZHYE = amount("grzhye", "账户余额");
        if (!wrong.isEmpty()) {
            // The vendor settled, but what it answered cannot be booked: kept as an open answer.
            if (lost)
                *lost = true;
            MsgBox(owner,
                   QStringLiteral("同步医保销售出库单失败,原因：返回的金额不是数字：") + wrong.join(QStringLiteral("、")),
                   kHint, mb::IconWarning);
            return false;
        }
    }
    // The total adds fund, account and cash; GWYBZ and the balance are not part of the sum. 60
    // from the fund, 30 from the account and 10 in cash give 100.
    s.HJ = s.TCZF + s.GRZF + s.ZFZF;
    shares = s;
    return true;
}

// Settles an insured sale by sending it with flag "1". A false result with result.unknown set
// means the vendor may have settled without a usable answer; with unknown false, the vendor
// refused or the request was not carried out. The trace codes are not used.
bool TFormYB_YLZ::SettleAtCheckout(QWidget* owner, const RowSet& header, const RowSet& lines,
                                   const RowSet* /*traceCodes*/, InsuredPerson& person, CheckoutSettlement& result)
{
    // Without a header row there is no ID to build the document number from, so nothing is sent.
    if (header.count() < 1)
        return false;
    // Starts from the shares already in the result and writes them back only after success.
    InsuranceShares s = result.shares;
    bool lost = false;
    if (!SyncSale(owner, header, lines, QStringLiteral("1"), s, &lost)) {
        result.unknown = lost;
        return false;
    }
    result.shares = s;
    result.VisitNumber = QStringLiteral("XS-") + text(header.value(0, QStringLiteral("ID")));
    result.SettlementNumber = result.VisitNumber;
    result.settledAtVendor = true;
    // The balance from the settlement reply replaces the one read from the card.
    person.AccountBalance = s.GRZHYE;
    return true;
}

// Sends nothing to the vendor and ignores the record; the result is that of a requirement that is
// never met.
bool TFormYB_YLZ::CancelCheckout(QWidget* owner, const QVariantMap& /*record*/)
{
    return notOffered(owner, QStringLiteral("撤销医保结算"));
}

namespace {

// One upload's kind: the exchange method, the list's member, the failure's text, the success's
// (empty: none) and the members of a row and of the header.
struct UploadKind {
    QString method, list, failure, success;
    // Builds the object for the row at the given index; the name is empty when it was not found or
    // not looked up.
    std::function<ylz::Json(const RowSet&, int, const QString& genericName)> line;
    // May be left empty, and upload() then adds no header members.
    std::function<void(const RowSet&, ylz::Json&)> header;
    bool genericName = true;  // the drug's BM_YP.TYMC looked up per row
};

// Gives the day as eight digits; a null or invalid date becomes an empty text, so the member is
// still sent but blank.
QString day(const QVariant& v)
{
    const QDateTime t = db::toDateTime(v);
    return v.isNull() || !t.isValid() ? QString() : t.toString(QStringLiteral("yyyyMMdd"));
}

// A header without rows gives an empty text instead of reading a row that is not there.
QString headerText(const RowSet& header, const char* column)
{
    return header.count() > 0 ? text(header.value(0, QLatin1String(column))) : QString();
}

// The members every stock document's line starts with, up to its quantity.
ylz::Json lineStart(const RowSet& lines, int row, const QString& genericName)
{
    const auto v = [&](const char* c) { return text(lines.value(row, QLatin1String(c))); };
    ylz::Json j;
    j.add(QStringLiteral("ypbh00"), v("YPBM"))
        .add(QStringLiteral("ypmc00"), v("YPMC"))
        .add(QStringLiteral("bzmc00"), genericName)
        .add(QStringLiteral("xh0000"), v("JXMC"))
        .add(QStringLiteral("ypgg00"), v("YPGG"))
        .add(QStringLiteral("ypcjmc"), v("SCCJ"))
        .add(QStringLiteral("dwmc00"), v("JLDW"));
    return j;
}

// A stock document's line: its quantity member (and column), the reason of a loss or overflow,
// and the batch as "stockcode" for all but the stock-in.
std::function<ylz::Json(const RowSet&, int, const QString&)> documentLine(const char* quantityMember,
                                                                            const char* quantityColumn, bool reason,
                                                                            bool stockCode)
{
    // The captured names are copied as pointers, not as text, and the function lives on in a
    // static UploadKind. Pass string literals, not buffers that may go away.
    return [=](const RowSet& lines, int row, const QString& genericName) {
        ylz::Json j = lineStart(lines, row, genericName);
        j.add(QLatin1String(quantityMember), numberText(lines.value(row, QLatin1String(quantityColumn))));
        // Loss and overflow both carry this fixed reason, whatever the document itself says.
        if (reason)
            j.add(QStringLiteral("syyy00"), QStringLiteral("盘点"));
        const QString batch = text(lines.value(row, QStringLiteral("SCPH")));
        j.add(QStringLiteral("ypph00"), batch)
            .add(QStringLiteral("scrq00"), day(lines.value(row, QStringLiteral("SCRQ"))))
            .add(QStringLiteral("yxrq00"), day(lines.value(row, QStringLiteral("YXQZ"))))
            .add(QStringLiteral("ypjj00"), numberText(lines.value(row, QStringLiteral("DJ"))));
        // The same batch as in ypph00 above, sent a second time under this name.
        if (stockCode)
            j.add(QStringLiteral("stockcode"), batch);
        return j;
    };
}

// The header of a stock document: its number with the prefix, its date, and for loss and
// overflow the fixed time and the kind.
std::function<void(const RowSet&, ylz::Json&)> documentHeader(const char* numberMember, const char* prefix,
                                                              const char* dateMember, const char* lossKind = nullptr)
{
    // Captures pointers as documentLine does, so these arguments have to be string literals too.
    return [=](const RowSet& header, ylz::Json& param) {
        param.add(QLatin1String(numberMember), QLatin1String(prefix) + headerText(header, "ID"));
        QString date = header.count() > 0 ? day(header.value(0, QStringLiteral("RQ"))) : QString();
        // Appends a fixed six-digit time to the eight-digit day, giving the 14 digits of a full
        // timestamp.
        if (lossKind)
            date += QStringLiteral("102501");
        param.add(QLatin1String(dateMember), date);
        if (lossKind)
            param.add(QStringLiteral("sylx00"), QLatin1String(lossKind));
    };
}

// The record is built at the first call and reused, so the returned reference stays valid. Its
// success text is empty, which makes a successful upload silent.
const UploadKind& purchaseReceipt()
{
    static const UploadKind k{QStringLiteral("YPJHXX"), QStringLiteral("rkmxlb"),
                              QStringLiteral("同步医保采购入库单失败,原因："), {},
                              documentLine("hgsl00", "SL", false, false),
                              [](const RowSet& header, ylz::Json& param) {
                                  // The shared header part is built and called on the spot; number
                                  // and date go in first, then the supplier's code and name.
                                  documentHeader("ysdjh0", "RK-", "rkysrq")(header, param);
                                  param.add(QStringLiteral("gysbh0"), headerText(header, "DWBM"))
                                      .add(QStringLiteral("gysmc0"), headerText(header, "DWMC"));
                              }};
    return k;
}

const UploadKind& openingStock()
{
    // The vendor's method name ends in a blank.
    static const UploadKind k{QStringLiteral("YPKCXX "), QStringLiteral("kcmxlb"), QStringLiteral("同步期初库存单失败,原因："),
                              {}, documentLine("kcsl00", "SL", false, true), documentHeader("kcdjh0", "QC-", "sckcrq")};
    return k;
}

const UploadKind& stocktake()
{
    // The counted quantity, not the difference.
    static const UploadKind k{QStringLiteral("YPKCPD"), QStringLiteral("kcmxlb"), QStringLiteral("同步医保盘点单失败,原因："),
                              {}, documentLine("kcsl00", "SPSL", false, true), documentHeader("pddjh0", "PD-", "sckcrq")};
    return k;
}

// Uses the same method and list as overflow(). The vendor can tell them apart by the kind "01" and
// the prefix "BS-"; the quantity goes out as SL holds it, with no change of sign.
const UploadKind& loss()
{
    static const UploadKind k{QStringLiteral("YPSYXX"), QStringLiteral("symxlb"), QStringLiteral("同步报损单失败,原因："),
                              {}, documentLine("sysl00", "SL", true, true), documentHeader("sydjh0", "BS-", "sysj00", "01")};
    return k;
}

// Counterpart of loss() with kind "02" and prefix "BY-"; a change to the shared line layout
// concerns both.
const UploadKind& overflow()
{
    static const UploadKind k{QStringLiteral("YPSYXX"), QStringLiteral("symxlb"), QStringLiteral("同步报溢单失败,原因："),
                              {}, documentLine("sysl00", "SL", true, true), documentHeader("sydjh0", "BY-", "sysj00", "02")};
    return k;
}

// The rows come from the supplier list, so there is no document header and no generic name to look
// up. Unlike the stock documents, success is reported in a message.
const UploadKind& suppliers()
{
    static const UploadKind k{QStringLiteral("GYSXXGL"), QStringLiteral("gysxxlb"),
                              QStringLiteral("同步医保供应商信息失败,原因："), QStringLiteral("同步医保供应商信息成功！"),
                              [](const RowSet& rows, int row, const QString&) {
                                  const auto v = [&](const char* c) { return text(rows.value(row, QLatin1String(c))); };
                                  // The address goes twice: as the supplier's and as its warehouse's.
                                  ylz::Json j;
                                  j.add(QStringLiteral("gysbh0"), v("BM"))
                                      .add(QStringLiteral("gysmc0"), v("MC"))
                                      .add(QStringLiteral("gysdz0"), v("DZ"))
                                      .add(QStringLiteral("lxfs00"), v("DH"))
                                      .add(QStringLiteral("ckdz00"), v("DZ"))
                                      .add(QStringLiteral("lxr000"), v("LXR"));
                                  return j;
                              },
                              {}, false};
    return k;
}

// The rows already hold the generic name in TYMC, so the lookup per row is switched off.
const UploadKind& drugs()
{
    static const UploadKind k{QStringLiteral("YPXXGL"), QStringLiteral("ypxxlb"), QStringLiteral("同步医保药品信息失败,原因："),
                              QStringLiteral("同步医保药品信息成功！"),
                              [](const RowSet& rows, int row, const QString&) {
                                  // The list's own columns: nothing else is looked up.
                                  const auto v = [&](const char* c) { return text(rows.value(row, QLatin1String(c))); };
                                  ylz::Json j;
                                  j.add(QStringLiteral("ypbh00"), v("BM"))
                                      .add(QStringLiteral("ypmc00"), v("MC"))
                                      .add(QStringLiteral("bzmc00"), v("TYMC"))
                                      .add(QStringLiteral("xh0000"), v("JXMC"))
                                      .add(QStringLiteral("ypgg00"), v("GG"))
                                      .add(QStringLiteral("ypcjmc"), v("SCCJ"))
                                      .add(QStringLiteral("dwmc00"), v("JLDW"))
                                      .add(QStringLiteral("xmdj00"), numberText(rows.value(row, QStringLiteral("LSJ"))))
                                      .add(QStringLiteral("ybbh00"), v("YBBM"));
                                  return j;
                              },
                              {}, false};
    return k;
}

// Carries out any of the uploads: it turns the rows into a list, adds the header members where the
// kind has them, and sends everything as a single request. It returns true only when the vendor
// reported success.
bool upload(TFormYB_YLZ& module, db::Connection& c, QWidget* owner, const UploadKind& kind, const RowSet* header,
            const RowSet& rows)
{
    if (rows.count() == 0) {
        MsgBox(owner, QStringLiteral("无上传数据！"), kHint, mb::IconWarning);
        return false;
    }
    // Rows are read by index, so the grid's current row never moves.
    ylz::Json list;
    list.kind = ylz::Json::Kind::List;
    for (int i = 0; i < rows.count(); ++i) {
        QString genericName;
        // One query per row. A drug that is not found keeps an empty generic name and does not
        // stop the upload.
        if (kind.genericName) {
            db::Query q(c, QStringLiteral("select TYMC from BM_YP where BM=:bm"));
            q.bind(QStringLiteral("bm"), text(rows.value(i, QStringLiteral("YPBM"))));
            q.exec();
            if (q.next())
                genericName = text(q.value(0));
        }
        list.items.append(kind.line(rows, i, genericName));
    }
    ylz::Json param;
    param.add(kind.list, list);
    // Both are needed: supplier and drug uploads pass no header, and calling an empty
    // std::function would throw.
    if (header && kind.header)
        kind.header(*header, param);
    ylz::Json request;
    request.add(QStringLiteral("method"), kind.method).add(QStringLiteral("request"), kTrue).add(QStringLiteral("param"), param);
    QJsonObject entity;
    QString error;
    // Called without the lost argument, so a timeout is reported like any other failure, told
    // apart only by its text.
    if (!module.Exchange(request, entity, error)) {
        MsgBox(owner, kind.failure + error, kHint, mb::IconWarning);
        return false;
    }
    if (!kind.success.isEmpty())
        MsgBox(owner, kind.success, kHint, mb::Ok);
    return true;
}

}  // namespace

// A null header marks a plain list without a document number or date.
bool TFormYB_YLZ::SyncSuppliers(QWidget* owner, const RowSet& rows) { return upload(*this, dm_.MainConnection, owner, suppliers(), nullptr, rows); }

bool TFormYB_YLZ::SyncDrugs(QWidget* owner, const RowSet& rows) { return upload(*this, dm_.MainConnection, owner, drugs(), nullptr, rows); }

// The header goes along by address because the document's number, date and supplier are taken from
// its first row.
bool TFormYB_YLZ::SyncPurchaseReceipt(QWidget* owner, const RowSet& header, const RowSet& lines)
{
    return upload(*this, dm_.MainConnection, owner, purchaseReceipt(), &header, lines);
}

bool TFormYB_YLZ::SyncOpeningStock(QWidget* owner, const RowSet& header, const RowSet& lines)
{
    return upload(*this, dm_.MainConnection, owner, openingStock(), &header, lines);
}

bool TFormYB_YLZ::SyncLoss(QWidget* owner, const RowSet& header, const RowSet& lines)
{
    return upload(*this, dm_.MainConnection, owner, loss(), &header, lines);
}

bool TFormYB_YLZ::SyncOverflow(QWidget* owner, const RowSet& header, const RowSet& lines)
{
    return upload(*this, dm_.MainConnection, owner, overflow(), &header, lines);
}

bool TFormYB_YLZ::SyncStocktake(QWidget* owner, const RowSet& header, const RowSet& lines)
{
    // The lines need the column SPSL here, where the other stock documents are read from SL.
    return upload(*this, dm_.MainConnection, owner, stocktake(), &header, lines);
}
