/*
 * Breaks a package into smaller units: it shares out the package's cost, posts the package and its
 * pieces to stock, and hooks the split's checks into the document framework. CompleteSplitShares
 * settles the percentages, SplitLineAmounts turns them into quantities and amounts, and
 * KeepSplitTotal puts the rounding remainder on one line. UseSplitRules installs the callbacks;
 * its posting callback leads to PostSplit for approval and unapproval alike. Throughout, the
 * pieces' amounts are meant to add up to the package's cost to the cent.
 */
#include "Split.h"
#include "FormHelpers.h"

#include "DocumentPosting.h"
#include "InventoryPosting.h"
#include "RowWrites.h"

#include "base/Prompter.h"
#include "db/Db.h"
#include "db/FixedPoint.h"
#include "db/RowSet.h"
#include "docs/Balances.h"
#include "docs/Rounding.h"
#include "print/BillPrintValues.h"

#include <optional>
#include <set>

namespace inventory {

using namespace documents;

namespace {

using namespace helpers;

// Drops any message the rounding leaves; only the number is wanted here.
double rounded(int decimals, double value)
{
    PendingMessage ignored;
    return RoundChecked(nullptr, decimals, QString(), value, &ignored);
}

PendingMessage warning(const QString& t) { return PendingMessage{t, kHint, mb::IconWarning}; }

DocumentKindDecl splitKind()
{
    DocumentKindDecl k;
    k.K = QStringLiteral("CLD");
    k.caption = QStringLiteral("拆零单");
    k.headerTable = db::Name("CLD_ZB");
    k.linesTable = db::Name("CLD_MX");
    k.partnerLabel.clear();
    k.departmentLabel = QStringLiteral("部门");
    k.buyerLabel.clear();
    k.posts = QStringLiteral("库管岗,销售岗");
    k.positiveQuantity = false;
    k.quantityLabel = QStringLiteral("数量");
    k.quantityName = QStringLiteral("SL");
    k.noLinesMessage = QStringLiteral("还没有填写拆零药品明细呢！");
    // The print's total is 0: the header has no total column.
    k.printTotal.clear();
    // No voucher is made of a split: nothing but the right and the stock refuses its unapproval.
    k.unapprovalRules = {};
    k.columns = {
        {"NB", "序号", true, false},       {"YPBM", "药品编码", true, false}, {"YPTM", "药品条码", true, false},
        {"YPMC", "药品名称", true, false}, {"YPGG", "规格", true, false},     {"JXMC", "剂型", true, false},
        {"CDMC", "产地", true, false},     {"SCCJ", "生产厂家", true, false}, {"SCPH", "生产批号", true, false},
        {"YXQZ", "有效期至", true, false}, {"JLDW", "单位", true, false},     {"SL", "数量", true, false},
        {"DJ", "单价", true, true},        {"JE", "金额", true, true},        {"HWBH", "货位编号", true, true},
    };
    k.costColumns = QStringLiteral("[DJ][JE]");
    // Copies the caption, so it has to come after the caption is set.
    k.movementKinds = {k.caption};
    k.billEntry = QStringLiteral("CLD_ZB,拆零单");
    k.windowClass = QStringLiteral("TFormKC_CLD");
    return k;
}

}  // namespace

const DocumentKindDecl& SplitKind()
{
    // The static reference makes the registration run once, at the first call; later calls return
    // the same declaration.
    static const DocumentKindDecl& k = DocumentKinds::Register(splitKind());
    return k;
}

// The missing field is reported first, because CompleteSplitShares stops at it before the total
// has been judged.
QString SplitShareCheck::refusal() const
{
    if (!missing.isEmpty())
        return QStringLiteral("当前行的[") + missing + QStringLiteral("]还没有填写呢！");
    if (!totalIs100)
        return QStringLiteral("[分摊成本比例]的合计不等于100！");
    return {};
}

SplitShareCheck CompleteSplitShares(QList<SplitShare>& rows)
{
    SplitShareCheck check;
    const int n = int(rows.size());
    if (n == 0)
        return check;
    const double even = rounded(2, 100.0 / n);
    // The running total in hundredths, so 33.33 + 33.33 + 33.34 is 100 exactly.
    FixedSum s(2);
    for (int r = 0; r < n; ++r) {
        SplitShare& row = rows[r];
        if (row.code.trimmed().isEmpty())
            check.missing = QStringLiteral("药品编码");
        else if (!(row.number > 0))
            check.missing = QStringLiteral("数量");
        // The first incomplete row ends the walk and is recorded in row; the rows before it keep
        // the shares they were given.
        if (!check.missing.isEmpty()) {
            check.row = r;
            return check;
        }
        // A share that was typed is left alone, and nothing is filled in once the running total
        // has reached 100.
        if (row.share == 0 && s.value() < 100)
            row.share = r < n - 1 ? even : FixedSum(2).add(100).subtract(s.value()).value();
        s.add(row.share);
    }
    check.totalIs100 = s.value() == 100;
    return check;
}

// Puts the whole difference between cost and lines on the line current; an index outside the list
// changes nothing. With a cost of 100 and three lines of 33.33, the total is 99.99 and the chosen
// line becomes 33.34.
void KeepSplitTotal(QList<SplitOutput>& lines, double cost, int current)
{
    if (current < 0 || current >= lines.size())
        return;
    FixedSum total(2);
    for (const SplitOutput& l : lines)
        total.add(l.JE);
    if (total.value() != rounded(2, cost))
        lines[current].JE = FixedSum(2).add(lines[current].JE).subtract(total.value()).add(cost).value();
}

void SplitLineAmounts(QList<SplitOutput>& lines, double quantity, double cost, int qtyDecimals, int priceDecimals)
{
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        SplitOutput& l = lines[i];
        l.SL = rounded(qtyDecimals, quantity * l.SPLIT_NUM);
        l.JE = rounded(2, cost * l.CBBL / 100);
        l.DJ = l.SL != 0 ? rounded(priceDecimals, l.JE / l.SL) : 0;
    }
    KeepSplitTotal(lines, cost, 0);
}

// Opens no transaction of its own, so the caller's has to cover it. It reads the stored document,
// locks the rows, posts the package, corrects the amounts and then posts the pieces. The approve
// flag travels inside doc to each step, so both directions take the same path.
void PostSplit(db::Connection& c, const PostingSettings& settings, const QString& id, bool approve)
{
    QVariantMap h;
    {
        db::Query q(c, QStringLiteral("select BMBM, CKBM, CKMC, YPBM, SCPH, RKPH, RQ, SCRQ, YXQX, YXQZ, SL, JE "
                                      "from CLD_ZB where ID=:id"));
        q.bind(QStringLiteral("id"), id).exec();
        if (!q.next())
            throw PostingError(QStringLiteral("单据已被其他用户修改或删除。"));
        // The names must stay in the order of the select list, because the values are fetched by
        // position.
        const char* names[] = {"BMBM", "CKBM", "CKMC", "YPBM", "SCPH", "RKPH", "RQ", "SCRQ", "YXQX", "YXQZ", "SL", "JE"};
        for (int i = 0; i < int(std::size(names)); ++i)
            h.insert(QString::fromLatin1(names[i]), q.value(i));
    }
    const QString dept = text(h.value(QStringLiteral("BMBM")));
    const QString stockDept = StockDepartmentOf(c, dept);
    if (stockDept.isEmpty())
        throw PostingError(QStringLiteral("部门(") + dept + QStringLiteral(")不存在！"));

    // Package and pieces share the header's department, warehouse and batch numbers; only
    // medicine, quantity and amount differ from line to line.
    auto stockLine = [&](const QVariant& YPBM, const QVariant& SL, const QVariant& JE) {
        StockLine s;
        s.BMBM = stockDept;
        s.CKBM = text(h.value(QStringLiteral("CKBM")));
        s.CKMC = text(h.value(QStringLiteral("CKMC")));
        s.YPBM = text(YPBM);
        // Package and outputs move whatever their cost method: no line is one the posting skips.
        s.CB.clear();
        s.SCPH = text(h.value(QStringLiteral("SCPH")));
        s.RKPH = text(h.value(QStringLiteral("RKPH")));
        s.quantity = SL.toDouble();
        s.value = JE.toDouble();
        return s;
    };
    const StockLine package = stockLine(h.value("YPBM"), h.value("SL"), h.value("JE"));

    // The outputs enter under the package's batch, dated from it, received on the split's date.
    QList<StockLine> outputs;
    QVariant firstOutput;  // its NB
    {
        db::Query q(c, QStringLiteral("select YPBM, SL, JE, SCRQ, YXQX, YXQZ, HWBH, NB from CLD_MX where ID=:id order by NB"));
        q.bind(QStringLiteral("id"), id).exec();
        while (q.next()) {
            StockLine s = stockLine(q.value(0), q.value(1), q.value(2));
            s.columns = {{db::Name("RKRQ"), h.value(QStringLiteral("RQ"))},
                         {db::Name("SCRQ"), q.value(3)},
                         {db::Name("YXQX"), q.value(4)},
                         {db::Name("YXQZ"), q.value(5)},
                         {db::Name("HWBH"), q.value(6)}};
            // The query is ordered by NB, so this is the key of outputs[0], the line that may take
            // a correction below.
            if (outputs.isEmpty())
                firstOutput = q.value(7);
            outputs.append(s);
        }
    }

    StockPostingContext ctx{c, settings.priceDecimals, settings.allowNegative, settings.automaticReceiptBatches};
    const StockPolicy& sourcePolicy = PolicyFor(StockKind::SplitSource);
    const StockPolicy& outputPolicy = PolicyFor(StockKind::SplitProduct);
    const StockDocument doc{QStringLiteral("CLD"), id, approve};
    const QList<StockLine> packages{package};
    // Both lists go into one call, so the rows of the package and of the pieces are locked before
    // the first of them is written.
    LockStockRows(ctx, doc, {{&sourcePolicy, &packages}, {&outputPolicy, &outputs}});
    // The medicines whose mark may change are gathered from both sides into one set, so one that
    // occurs on both is locked once, and before the posting begins.
    std::set<QString> marks = StockMarkMayChange(ctx, sourcePolicy, doc, packages);
    marks.merge(StockMarkMayChange(ctx, outputPolicy, doc, outputs));
    LockMedicines(c, marks);
    // No step reads a stock row back while the rows are walked: on PostgreSQL their writes go
    // together at the end, a statement per set of columns.
    std::optional<RowWrites> writes;
    // ctx holds a plain pointer into writes, so writes has to live until the last posting. On
    // other databases it stays empty and the final write() is skipped.
    if (c.kind() == db::Kind::PostgreSQL)
        ctx.writes = &writes.emplace(c);

    // The package goes first, because the value actually posted for it decides what the pieces
    // have to take in.
    const StockPostResult posted = PostStockLine(ctx, sourcePolicy, doc, package);
    // A package row made here takes the header's dates; a found one keeps its own.
    if (posted.created)
        WriteStockRowColumns(ctx, package, posted.RKPH,
                             {{db::Name("SCRQ"), h.value(QStringLiteral("SCRQ"))},
                              {db::Name("YXQX"), h.value(QStringLiteral("YXQX"))},
                              {db::Name("YXQZ"), h.value(QStringLiteral("YXQZ"))}});
    // A package that empties its batch takes what the batch still held, and the pieces take it in
    // (the first piece the difference, as the split's amounts keep their total).
    if (const double difference = FixedSum(2).add(posted.value).subtract(package.value).value();
        posted.posted && difference != 0) {
        // If the document says 50.00 and the batch still held 50.02, the header's JE grows by 0.02
        // and so does the first piece.
        MoveStoredAmounts(c, db::Name("CLD_ZB"), {{db::Name("ID"), id}}, {{db::Name("JE"), 1}}, difference);
        if (!outputs.isEmpty()) {
            // The line in memory and the stored line are moved by the same amount: the posting
            // below uses the first, and a later unapproval reads the second.
            outputs[0].value = FixedSum(2).add(outputs[0].value).add(difference).value();
            MoveStoredAmounts(c, db::Name("CLD_MX"), {{db::Name("ID"), id}, {db::Name("NB"), firstOutput}},
                              {{db::Name("JE"), 1}}, difference);
        }
    }
    // Has to follow the correction above, since outputs[0] may have been given a new value.
    for (qsizetype i = outputs.size() - 1; i >= 0; --i)
        PostStockLine(ctx, outputPolicy, doc, outputs[i]);
    // Sends the collected writes; left out, the stock changes gathered on PostgreSQL would not
    // reach the database.
    if (writes)
        writes->write();
}

// Installs the split's callbacks on kind. They run long after this call has returned, so atTill
// and settings are captured by value.
void UseSplitRules(DocKind& kind, const PostingSettings& settings, bool atTill)
{
    if (atTill)
        kind.departmentLabel.clear();
    kind.defaults = [](GoodsDocument& doc) {
        // The package's row is found again by its receipt batch: the empty text, never null.
        doc.setHeaderValue(QStringLiteral("RKPH"), QString(""));
        doc.setHeaderValue(QStringLiteral("SCPH"), QString(""));
    };
    // Returns the first objection and names its column in focus so that the form can go there. An
    // empty message means the header may be saved.
    kind.headerCheck = [atTill](GoodsDocument& doc, QString& focus) {
        QList<std::pair<const char*, const char*>> required{{"YPBM", "拆零药品"}};
        // At the till only the medicine is asked for; elsewhere the warehouse and the person doing
        // the split are required too.
        if (!atTill)
            required = {{"CKBM", "仓库"}, {"YPBM", "拆零药品"}, {"JBRBM", "拆零人"}};
        for (const auto& [column, label] : required) {
            if (text(doc.headerValue(QString::fromLatin1(column))).isEmpty()) {
                focus = QString::fromLatin1(column);
                return warning(QStringLiteral("请先填写[") + QString::fromUtf8(label) + QStringLiteral("]！"));
            }
        }
        // A medicine with CB "A" needs its batch number, while for the others an empty one is
        // accepted.
        if (text(doc.headerValue(QStringLiteral("CB"))) == QLatin1String("A") &&
            text(doc.headerValue(QStringLiteral("SCPH"))).isEmpty()) {
            focus = QStringLiteral("SCPH");
            return warning(QStringLiteral("还没有填写[生产批号]呢！"));
        }
        // Written as a negated comparison so that zero, negative numbers and an empty value, which
        // converts to 0, are refused alike.
        if (!(doc.headerValue(QStringLiteral("SL")).toDouble() > 0)) {
            focus = QStringLiteral("SL");
            return warning(QStringLiteral("[拆零数量]不正确！"));
        }
        // The defaults set these only on a new document; a field that has become null since is
        // turned back into the empty text before it is stored.
        for (const char* column : {"SCPH", "RKPH"})
            if (doc.headerValue(QString::fromLatin1(column)).isNull())
                doc.setHeaderValue(QString::fromLatin1(column), QString(""));
        FillBillSummary(doc.context().connection, doc.kind().K, doc.header(), 0,
                        text(doc.headerValue(QStringLiteral("YPMC"))));
        return PendingMessage{};
    };
    // The outputs carry the package's batch: the stored lines follow the header's.
    kind.lineCheck = [](GoodsDocument& doc, int row) {
        RowSet& lines = doc.lines();
        for (const char* column : {"SCPH", "RKPH"}) {
            const QString own = text(doc.headerValue(QString::fromLatin1(column)));
            // Null is tested separately because text() makes it look like an empty batch. A line
            // that already agrees is not set again.
            if (lines.value(row, QString::fromLatin1(column)).isNull() ||
                text(lines.value(row, QString::fromLatin1(column))) != own)
                lines.setValue(row, QString::fromLatin1(column), own);
        }
        return PendingMessage{};
    };
    // Passes the document's current id, not its lines: PostSplit reads header and pieces from the
    // database, so they must be stored by then.
    kind.posting = [settings](GoodsDocument& doc, bool approve) {
        PostSplit(doc.context().connection, settings, doc.currentId(), approve);
    };
}

}  // namespace inventory
