/*
 * Turns the replies of four upstream systems into lines of a goods document. The two Read
 * functions sort a raw reply into refused, malformed or a list of items; CopyUpstreamItems then
 * finds the medicine of each item, fills a line from it and from the item, and prices the line in
 * the way its source needs. Items without a medicine are collected as message texts, while a date
 * or number that cannot be read throws and ends the copy. Two lookups link a supplier's code with
 * its platform id, one in each direction.
 */
#include "UpstreamBills.h"

#include "GoodsDocument.h"
#include "RefCopy.h"

#include "base/DateHelpers.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "db/SqlText.h"
#include "docs/LineAmounts.h"
#include "docs/Rounding.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace purchasing {

namespace {

// Trimmed of blanks and control characters at both ends.
QString trimmed(const QString& s)
{
    // Everything up to U+0020 goes, so "\t A12 \r\n" becomes "A12" and a text of blanks alone
    // becomes empty. Wider blanks such as U+3000 stay, unlike with QString::trimmed.
    qsizetype a = 0, b = s.size();
    while (a < b && s[a].unicode() <= u' ')
        ++a;
    while (b > a && s[b - 1].unicode() <= u' ')
        --b;
    return s.mid(a, b - a);
}


// The medicine columns every source fills from the BM_YP row, target first.
const char* const kDrugColumns[][2] = {{"YPBM", "BM"}, {"YPTM", "TM"},     {"YPMC", "MC"},     {"YPGG", "GG"},
                                       {"JXMC", "JXMC"}, {"CDMC", "CDMC"}, {"SCCJ", "SCCJ"},   {"PZWH", "PZWH"},
                                       {"YXFL", "YXFL"}, {"YBBM", "YBBM"}, {"YXQX", "YXQX"},   {"JLDW", "JLDW"},
                                       {"MJSL", "MJSL"}, {"CB", "CB_FLAG"}, {"JG", "JG_FLAG"}};

// Documents differ in their columns; one that lacks the column is passed over without an error.
void setIfColumn(RowSet& lines, int row, const QString& column, const QVariant& value)
{
    if (lines.columnIndex(column) >= 0)
        lines.setValue(row, column, value);
}

// The medicine of the item by its outside code; false (no row) when none.
bool findDrug(RowSet& drug, UpstreamSystem system, const QJsonObject& item, QString& prefix)
{
    db::Connection& c = drug.connection();
    switch (system) {
    case UpstreamSystem::Yonyou: {
        // An empty code names no medicine (it would meet every one whose code is empty).
        QStringList conditions;
        QList<QPair<QString, QVariant>> values;
        // The item's id and its code are both looked up in YYBM, since either may be the one
        // stored there. Id "17" with code "A5" gives "YYBM=:id or YYBM=:code"; an empty one drops
        // out of the condition.
        const QString id = trimmed(ReplyText(item, "product_id")), code = trimmed(ReplyText(item, "product_code"));
        if (!id.isEmpty()) {
            conditions << QStringLiteral("YYBM=:id");
            values.append({QStringLiteral("id"), id});
        }
        if (!code.isEmpty()) {
            conditions << QStringLiteral("YYBM=:code");
            values.append({QStringLiteral("code"), code});
        }
        if (conditions.isEmpty())
            return false;
        // The copy reads row 0, so the order by BM, here and in the other cases, settles which
        // medicine wins when several match: the lowest BM.
        drug.Open(QStringLiteral("select * from BM_YP where ") + conditions.join(QStringLiteral(" or ")) +
                      QStringLiteral(" order by BM"),
                  values);
        break;
    }
    case UpstreamSystem::Duoshou: {
        const QString id = trimmed(ReplyText(item, "product_id"));
        if (id.isEmpty())
            return false;
        drug.Open(QStringLiteral("select * from BM_YP where DSBM=:id order by BM"), {{QStringLiteral("id"), id}});
        break;
    }
    case UpstreamSystem::Sk: {
        // Taken as sent, without trimming, both here and in the message for an item not found.
        const QString spid = ReplyText(item, "spid");
        if (spid.isEmpty())
            return false;
        drug.Open(QStringLiteral("select * from BM_YP where SKBM=:id order by BM"), {{QStringLiteral("id"), spid}});
        break;
    }
    case UpstreamSystem::Trace: {
        const QJsonArray codes = item.value(QLatin1String("codeInfoListDtoList")).toArray();
        // The first code alone decides: "81234567890123456789" gives "8123456". The prefix goes
        // back to the caller even when no medicine is found, because unmatchedLines shows it.
        prefix = codes.isEmpty() ? QString() : ReplyText(codes.first().toObject(), "code").left(7);
        QString sql = QStringLiteral("select * from BM_YP where PZWH=:pz");
        QList<QPair<QString, QVariant>> values{{QStringLiteral("pz"), ReplyText(item, "approvalNo")}};
        // Without codes the approval number must do alone, and the first medicine by BM that
        // carries it is taken.
        if (!prefix.isEmpty()) {
            const db::TextCondition gtin = db::MatchText(c.dialect(), db::Name("gtin"), QStringLiteral("gtin"), prefix);
            sql += QStringLiteral(" and ") + gtin.sql;
            values.append({gtin.param, gtin.value});
        }
        drug.Open(sql + QStringLiteral(" order by BM"), values);
        break;
    }
    }
    return drug.count() > 0;
}

// The closing message's lines for an item not found; a name the reply does not carry is left out.
QStringList unmatchedLines(UpstreamSystem system, const QJsonObject& item, const QString& prefix)
{
    const auto named = [](const QString& name, QStringList codes) {
        QStringList out;
        if (!name.trimmed().isEmpty())
            out << QStringLiteral("药品名称：") + name;
        // Empty codes go before the join, so id "17" without a product code reads "17" and not
        // "17/". The code line is added even when no code is left.
        codes.removeAll(QString());
        out << QStringLiteral("药品编码：") + codes.join(QLatin1Char('/'));
        return out;
    };
    switch (system) {
    case UpstreamSystem::Yonyou:
        return named(ReplyText(item, "product_name"),
                     {trimmed(ReplyText(item, "product_id")), trimmed(ReplyText(item, "product_code"))});
    case UpstreamSystem::Duoshou:
        return named(ReplyText(item, "product_name"), {trimmed(ReplyText(item, "product_id"))});
    case UpstreamSystem::Sk:
        return named(ReplyText(item, "spmch"), {ReplyText(item, "spid")});
    case UpstreamSystem::Trace:
        // These are the two values findDrug searched by, so the operator can compare them with the
        // medicine's record.
        return {QStringLiteral("药品名称：") + ReplyText(item, "prodName"),
                QStringLiteral("批准文号：") + ReplyText(item, "approvalNo"), QStringLiteral("追溯码前7位：") + prefix};
    }
    return {};
}

// A date as the reply gives it into the line's date field; a text the field cannot take stops
// the copy with its name.
void setDate(RowSet& lines, int row, const char* column, const QString& text)
{
    const QString name = QLatin1String(column);
    // A date the reply leaves out empties the field, so no earlier value stays on a line that is
    // being reused.
    if (text.isEmpty()) {
        lines.setValue(row, name, QVariant());
        return;
    }
    // A column the lines do not have is skipped; the error is kept for a text the column refuses.
    // Lines filled before the error are not taken back here.
    const int c = lines.columnIndex(name);
    if (c >= 0 && !lines.TrySetValue(row, c, text))
        throw db::DbError(QLatin1Char('[') + (name == QLatin1String("SCRQ") ? QStringLiteral("生产日期") : QStringLiteral("有效期至")) +
                          QStringLiteral("]不是合法的日期：") + text);
}

// A number of the reply; a text that is none stops the copy with its name.
double number(const QJsonObject& item, const char* key, const QString& label)
{
    // Absent and blank both count as 0. Parsing follows the C locale, so "12.5" is read while
    // "1,200" throws.
    const QString t = trimmed(ReplyText(item, key));
    if (t.isEmpty())
        return 0;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok)
        throw db::DbError(QLatin1Char('[') + label + QStringLiteral("]不是合法的数字：") + t);
    return v;
}

}  // namespace

// Gives any scalar member as text, since sources send the same value now as a string, now as a
// number. Fifteen digits keep 0.1 as "0.1" and a 12-digit code whole. A missing member, null, an
// array or an object gives an empty text, which callers treat as not sent.
QString ReplyText(const QJsonObject& o, const char* key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isString())
        return v.toString();
    if (v.isDouble())
        return QString::number(v.toDouble(), 'g', 15);
    if (v.isBool())
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return QString();
}

UpstreamReply ReadSalesOutReply(const QString& reply)
{
    UpstreamReply r;
    // A blank reply is not malformed: the result goes back as constructed, without a message.
    if (reply.trimmed().isEmpty())
        return r;
    const QJsonDocument json = QJsonDocument::fromJson(reply.toUtf8());
    // A JSON array at the top counts as malformed here, whereas ReadSkBillReply expects exactly
    // that.
    if (!json.isObject()) {
        r.status = UpstreamReply::Status::Malformed;
        r.message = QStringLiteral("上游企业出库单的返回内容无法识别，未复制任何药品！");
        return r;
    }
    const QJsonObject o = json.object();
    const QJsonValue code = o.value(QLatin1String("retcode"));
    // 0 is the refusal, not the success, and may come as the text "0" or as a number. A reply
    // without retcode is no refusal and goes on to its list.
    if ((code.isString() && code.toString().trimmed() == QLatin1String("0")) || (code.isDouble() && code.toInt() == 0)) {
        r.status = UpstreamReply::Status::Refused;
        r.message = o.value(QLatin1String("retmsg")).toString();
        return r;
    }
    r.status = UpstreamReply::Status::Items;
    // A missing list gives an empty array: status Items with nothing to copy.
    r.items = o.value(QLatin1String("list")).toArray();
    return r;
}

UpstreamReply ReadSkBillReply(const QString& reply)
{
    UpstreamReply r;
    if (reply.trimmed().isEmpty())
        return r;
    const QJsonDocument json = QJsonDocument::fromJson(reply.toUtf8());
    // This source sends the bare array of items with no code around it, so there is no refusal to
    // recognise.
    if (!json.isArray()) {
        r.status = UpstreamReply::Status::Malformed;
        r.message = QStringLiteral("上游企业出库单的返回内容无法识别，未复制任何药品！");
        return r;
    }
    r.status = UpstreamReply::Status::Items;
    r.items = json.array();
    return r;
}

QString SupplierPlatformId(db::Connection& c, const QString& supplierCode)
{
    // A blank code is not looked up, as it could meet a supplier row whose BM is blank.
    if (supplierCode.trimmed().isEmpty())
        return QString();
    return db::scalar(c, QStringLiteral("select DWBH from BM_WLDW where BM=:bm"), {{QStringLiteral("bm"), supplierCode}})
        .toString()
        .trimmed();
}

bool SupplierOfSender(db::Connection& c, const QString& senderId, QString& code, QString& name)
{
    // A blank sender would match suppliers that have no DWBH. On false, code and name keep what
    // the caller had in them.
    if (senderId.trimmed().isEmpty())
        return false;
    // When several suppliers share the id, the one with the lowest BM is taken.
    db::Query q(c, QStringLiteral("select BM, MC from BM_WLDW where DWBH=:id order by BM"));
    q.bind(QStringLiteral("id"), senderId).exec();
    if (!q.next())
        return false;
    code = q.value(0).toString().trimmed();
    name = q.value(1).toString().trimmed();
    return true;
}

// The caller's row is passed on to LineToFill for each item, and everything after that call works
// on the line it leaves there. The steps are optional callbacks: one that is not set is skipped.
UpstreamCopy CopyUpstreamItems(QWidget* owner, GoodsDocument& doc, UpstreamSystem system, const QJsonArray& items,
                               int& row, const UpstreamSteps& steps)
{
    UpstreamCopy result;
    // False for Yonyou alone, the source whose own retail price is written to LSJ below.
    result.salePricesTyped = system != UpstreamSystem::Yonyou;
    RowSet& lines = doc.lines();
    const LineSettings& settings = doc.context().lineSettings;
    // Held for the whole copy, so the document's own recalculation does not follow the many single
    // writes; the calculators are called explicitly instead.
    const CalcOffWhileFilling off(doc);
    RowSet drug(doc.context().connection);
    QString basis = settings.JJ_GZFS.trimmed().toUpper();
    // The same fallback as the repricing in StockInTotals.cpp: DJ when no basis is set or the
    // lines lack its column.
    if (basis.isEmpty() || lines.columnIndex(basis) < 0)
        basis = QStringLiteral("DJ");

    bool stopped = false;
    for (const QJsonValue& value : items) {
        const QJsonObject item = value.toObject();
        QString prefix;
        if (!findDrug(drug, system, item, prefix)) {
            result.unmatched << unmatchedLines(system, item, prefix);
            // With stopAtUnmatched the loop goes on looking up medicines but copies no more. For
            // items found, missing, found, missing, the first is copied, the second and fourth are
            // reported, and the third is left out.
            stopped = steps.stopAtUnmatched;
            continue;
        }
        if (stopped)
            continue;
        // No line to fill ends the loop at once; the items after it are neither copied nor
        // reported.
        if (LineToFill(doc, row) < 0)
            break;
        for (const auto& [to, from] : kDrugColumns)
            setIfColumn(lines, row, QLatin1String(to), drug.value(0, QLatin1String(from)));
        // Batch number and dates are written just for medicines that keep them: CB_FLAG "A" for
        // the batch, YXQX above 0 for the dates. For others the line's fields are left alone.
        const bool batch = drug.value(0, QStringLiteral("CB_FLAG")).toString().trimmed() == QLatin1String("A");
        const bool shelfLife = drug.value(0, QStringLiteral("YXQX")).toInt() > 0;
        RowSetLineFields line(lines, row);
        bool busy = false;
        switch (system) {
        case UpstreamSystem::Yonyou:
        case UpstreamSystem::Duoshou: {
            if (batch)
                lines.setValue(row, QStringLiteral("SCPH"), trimmed(ReplyText(item, "batch_no")));
            if (shelfLife) {
                // These two sources have their date texts normalised first; the dates of the other
                // two go to the field as sent.
                setDate(lines, row, "SCRQ", DateHelpers::NormalizeDateText(trimmed(ReplyText(item, "manufacture_date"))));
                setDate(lines, row, "YXQZ", DateHelpers::NormalizeDateText(trimmed(ReplyText(item, "expires_date"))));
            }
            lines.setValue(row, QStringLiteral("SL"), number(item, "quantity", QStringLiteral("数量")));
            lines.setValue(row, QStringLiteral("DJ"), number(item, "price", QStringLiteral("单价")));
            // The bill's price with the medicine's tax rate: the amounts, tax and packages follow
            // it, so a later edit of the line starts from a whole line.
            LineSettings fromPrice = settings;
            // Changed on a copy, so the document's settings keep their basis. The bill's price was
            // written to DJ, and with another basis the calculation would start from a different
            // column.
            fromPrice.JJ_GZFS = QStringLiteral("DJ");
            CalcPurchaseLine(owner, QStringLiteral("JJ"), line, 1, 100, drug.value(0, QStringLiteral("RT")).toDouble(),
                             fromPrice);
            // Follows SL in every branch, so that the package quantity belongs to the quantity
            // just copied.
            SyncPackageQuantity(QStringLiteral("SL"), line, settings.QtyDecimals, busy);
            if (steps.placeLine)
                steps.placeLine(row, drug);
            // Written after placeLine, so the bill's retail price stands even if that step sets
            // LSJ.
            if (system == UpstreamSystem::Yonyou)
                lines.setValue(row, QStringLiteral("LSJ"), number(item, "retail_price", QStringLiteral("零售价")));
            break;
        }
        case UpstreamSystem::Sk:
            if (batch)
                lines.setValue(row, QStringLiteral("SCPH"), ReplyText(item, "pihao"));
            if (shelfLife) {
                setDate(lines, row, "SCRQ", ReplyText(item, "baozhiqi"));
                setDate(lines, row, "YXQZ", ReplyText(item, "sxrq"));
            }
            lines.setValue(row, QStringLiteral("SL"), number(item, "shl", QStringLiteral("数量")));
            // 100 means no discount: the bill's price is taken as it is. It goes into the basis
            // column, where the calculation with the document's own settings looks for it.
            lines.setValue(row, QStringLiteral("ZK"), 100);
            lines.setValue(row, basis, number(item, "dj", QStringLiteral("单价")));
            CalcPurchaseLine(owner, QStringLiteral("JJ"), line, 0, 0, 0, settings);
            SyncPackageQuantity(QStringLiteral("SL"), line, settings.QtyDecimals, busy);
            if (steps.placeLine)
                steps.placeLine(row, drug);
            break;
        case UpstreamSystem::Trace: {
            if (batch)
                lines.setValue(row, QStringLiteral("SCPH"), ReplyText(item, "produceBatchNo"));
            if (shelfLife) {
                setDate(lines, row, "SCRQ", ReplyText(item, "produceDate"));
                setDate(lines, row, "YXQZ", ReplyText(item, "validEndDate"));
            }
            lines.setValue(row, QStringLiteral("SL"), number(item, "leastPkgAmount", QStringLiteral("数量")));
            SyncPackageQuantity(QStringLiteral("SL"), line, settings.QtyDecimals, busy);
            // No price is read from this bill, so the first source that applies is used: the
            // caller's tracePrice, then the supplier's last price, then the medicine's purchase
            // price JJ with the whole-document discount.
            if (steps.tracePrice) {
                steps.tracePrice(row, drug);
            } else if (steps.lastSupplierPrice && steps.lastSupplierPrice(row) > 0) {
                // CalcOrderLine works under the document's guard, which is off during the copy. It
                // is on for this one call and must be off again before the next field is written.
                doc.calcEnabled = true;
                CalcOrderLine(owner, QStringLiteral("SL"), line, doc.calcEnabled, settings);
                doc.calcEnabled = false;
            } else {
                lines.setValue(row, QStringLiteral("ZK"), steps.wholeDiscount);
                lines.setValue(row, basis, drug.value(0, QStringLiteral("JJ")).toDouble());
                CalcPurchaseLine(owner, QStringLiteral("JJ"), line, 0, 0, 0, settings);
            }
            if (steps.placeLine)
                steps.placeLine(row, drug);
            // Codes are handed over last, when the line is filled, priced and placed. Each code of
            // the item goes with the same row, not just the first, which served to find the
            // medicine.
            if (steps.traceCode)
                for (const QJsonValue& code : item.value(QLatin1String("codeInfoListDtoList")).toArray())
                    steps.traceCode(row, ReplyText(code.toObject(), "code"));
            break;
        }
        }
        // Counts filled lines; unmatched items and those passed over after a stop never get here.
        ++result.copied;
    }
    return result;
}

}  // namespace purchasing
