/*
 * Turns a medicine's definition into component lines over the stock batches, totals an assembly
 * and posts it to stock. The filler and the totals work on plain values and write nothing; the
 * save hooks take the header's JE and DJ from the same totals. Posting starts again from the rows
 * stored in ASS_ZB and ASS_MX: it reads both, locks the stock rows and then the medicines, moves
 * the stock and carries cost differences back into the stored amounts. Approval posts the
 * components before the product, reversal the product before the components.
 */
#include "Assembly.h"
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

#include <algorithm>
#include <optional>
#include <set>

namespace inventory {

using namespace documents;

namespace {

using namespace helpers;

// A null column gives an invalid QDate, which stands for "no date" in the component lines.
QDate dateOf(const QVariant& v) { return v.isNull() ? QDate() : db::toDateTime(v).date(); }

// RoundChecked with no window and no field name; whatever message it leaves is dropped, so callers
// get only the number.
double rounded(int decimals, double value)
{
    PendingMessage ignored;
    return RoundChecked(nullptr, decimals, QString(), value, &ignored);
}

PendingMessage warning(const QString& t) { return PendingMessage{t, kHint, mb::IconWarning}; }

DocumentKindDecl assemblyKind()
{
    DocumentKindDecl k;
    k.K = QStringLiteral("ASS");
    k.numberKind = QStringLiteral("ZZD");
    k.caption = QStringLiteral("组装单");
    k.headerTable = db::Name("ASS_ZB");
    k.linesTable = db::Name("ASS_MX");
    k.partnerLabel.clear();
    k.departmentLabel = QStringLiteral("部门");
    k.buyerLabel.clear();
    k.posts = QStringLiteral("库管岗,销售岗");
    // Matches the line check, which refuses a quantity of 0 but lets a negative one through.
    k.positiveQuantity = false;
    k.quantityLabel = QStringLiteral("数量");
    k.quantityName = QStringLiteral("SL");
    k.noLinesMessage = QStringLiteral("还没有填写组装药品明细呢！");
    // The header has no total to print.
    k.printTotal.clear();
    k.unapprovalRules = {NotBookedRule()};
    k.columns = {
        {"NB", "序号", true, false},         {"YPBM", "药品编码", true, true}, {"YPMC", "药品名称", true, false},
        {"YPGG", "规格", true, false},       {"JXMC", "剂型", true, false},    {"CDMC", "产地", true, false},
        {"SCCJ", "生产厂家", true, false},   {"SCPH", "生产批号", true, true}, {"SCRQ", "生产日期", true, false},
        {"YXQZ", "有效期至", true, false},   {"JLDW", "单位", true, false},    {"SL", "数量", true, true},
        {"DJ", "单价", true, true},          {"JE", "金额", true, true},
    };
    k.ellipsisFields = {QStringLiteral("SCPH")};
    k.costColumns = QStringLiteral("[DJ][JE]");
    k.movementKinds = {k.caption};
    k.billEntry = QStringLiteral("ASS_ZB,组装单");
    k.windowClass = QStringLiteral("TFormKC_ZZD");
    return k;
}

}  // namespace

// The declaration is registered on the first call and the same reference is returned from then on,
// so repeated calls do not register the kind again.
const DocumentKindDecl& AssemblyKind()
{
    static const DocumentKindDecl& k = DocumentKinds::Register(assemblyKind());
    return k;
}

// Walks the definition and spends each component's need over its batches. For 3 units at ASS_NUM 2
// the need is 6: rows with KYSL 4 and 5 give lines of 4 and 2, while a single row with 4 gives a
// line of 4 and one of 2 without a batch. It only reads; nothing is reserved, so the stock may
// have changed by the time the lines are posted.
ComponentFill FillComponents(db::Connection& c, const QString& stockDept, const QString& CKBM, const QString& product,
                             double quantity, int qtyDecimals)
{
    ComponentFill fill;
    struct Definition {
        QString code, YPMC, YPGG, JXMC, CDMC, SCCJ, JLDW;
        double number = 0;
    };
    // Read in full first, so that this query is finished before the per-component queries run on
    // the same connection.
    QList<Definition> definition;
    {
        db::Query q(c, QStringLiteral("select ASS_YPBM, YPMC, YPGG, JXMC, CDMC, SCCJ, JLDW, ASS_NUM from YP_ASS "
                                      "where YPBM=:bm order by ASS_YPBM"));
        q.bind(QStringLiteral("bm"), product).exec();
        while (q.next())
            definition.append({text(q.value(0)), text(q.value(1)), text(q.value(2)), text(q.value(3)),
                               text(q.value(4)), text(q.value(5)), text(q.value(6)), q.value(7).toDouble()});
    }
    // Lets the caller tell a product without a definition from one whose needs all came to 0; both
    // give no lines.
    fill.defined = !definition.isEmpty();
    for (const Definition& d : definition) {
        // Rounded before the loop, so that the comparison with 0 below works on a quantity at the
        // document's own decimals. A need of 0 makes no line for this component.
        double need = rounded(qtyDecimals, quantity * d.number);
        ComponentLine base;
        base.YPBM = d.code;
        base.YPMC = d.YPMC;
        base.YPGG = d.YPGG;
        base.JXMC = d.JXMC;
        base.CDMC = d.CDMC;
        base.SCCJ = d.SCCJ;
        base.JLDW = d.JLDW;
        // The price for what no batch covers; it stays 0 when the medicine has no row in BM_YP,
        // and CB then stays empty too.
        double JJ = 0;
        {
            db::Query m(c, QStringLiteral("select YXQX, CB_FLAG, JJ from BM_YP where BM=:bm"));
            m.bind(QStringLiteral("bm"), d.code).exec();
            if (m.next()) {
                base.YXQX = m.value(0).toInt();
                base.CB = text(m.value(1));
                JJ = m.value(2).toDouble();
            }
        }
        // Earliest expiry first, a row without one before all (both kinds alike); within one
        // expiry the higher batch number first.
        db::Query s(c, QStringLiteral("select SCPH, RKPH, SCRQ, YXQZ, KYSL, CBJJ from KC_KCDTB "
                                      "where BMBM=:bm and CKBM=:ck and YPBM=:yp and KYSL>0 "
                                      "order by case when YXQZ is null then 0 else 1 end, YXQZ, SCPH desc, RKPH"));
        s.bind(QStringLiteral("bm"), stockDept).bind(QStringLiteral("ck"), CKBM).bind(QStringLiteral("yp"), d.code).exec();
        // Once the batches run out this stays false and next() is not called again.
        bool more = true;
        // Ends for certain: each turn uses up a batch row, and the turn after the last row takes
        // the whole remainder, which leaves 0.
        while (need != 0) {
            ComponentLine line = base;
            more = more && s.next();
            if (more) {
                line.SCPH = text(s.value(0));
                line.RKPH = text(s.value(1));
                line.SCRQ = dateOf(s.value(2));
                line.YXQZ = dateOf(s.value(3));
                // Takes the smaller of the batch's stock and the open need. A negative need is
                // smaller than any KYSL above 0, so it goes whole to the first batch.
                line.SL = std::min(s.value(4).toDouble(), need);
                line.DJ = s.value(5).toDouble();
            } else {
                line.SL = need;
                line.DJ = JJ;
            }
            // Each line is rounded to cents by itself, and the totals add these rounded amounts,
            // so the footer agrees with the lines shown.
            line.JE = rounded(2, line.SL * line.DJ);
            // Rounded again because binary subtraction leaves a residue: 0.8 less 0.7 less 0.1 is
            // about 8E-17, not 0, and would add a stray line without a batch.
            need = rounded(qtyDecimals, need - line.SL);
            fill.lines.append(line);
        }
    }
    return fill;
}

double FeeOf(double unitFee, double quantity) { return rounded(2, unitFee * quantity); }

// With FY 5, lines of 10.00 and 20.50 and SL 3, lines is 30.50, JE 35.50 and DJ 11.8333 at four
// decimals. DJ is derived from the rounded JE, so DJ times SL need not give JE back exactly.
AssemblyTotals TotalsOf(double FY, const QList<double>& lineAmounts, double SL, int priceDecimals)
{
    AssemblyTotals t;
    FixedSum sum(2);
    for (const double je : lineAmounts)
        sum.add(je);
    t.lines = sum.value();
    t.JE = rounded(2, FixedSum(2).add(FY).add(t.lines).value());
    // A quantity of 0 would divide by zero; DJ keeps its initial 0 instead.
    if (SL != 0)
        t.DJ = rounded(priceDecimals, t.JE / SL);
    return t;
}

// Product and components go to PostStockLine with their amounts as stored; the policy and the
// approve flag in doc are what tell the directions apart. Any failure leaves by exception with
// part of the work possibly done, so the caller's transaction has to be rolled back.
void PostAssembly(db::Connection& c, const PostingSettings& settings, const QString& id, bool approve)
{
    QVariantMap h;
    {
        db::Query q(c, QStringLiteral("select BMBM, CKBM, CKMC, YPBM, CB, SCPH, RKPH, RQ, SCRQ, YXQX, YXQZ, SL, JE "
                                      "from ASS_ZB where ID=:id"));
        q.bind(QStringLiteral("id"), id).exec();
        if (!q.next())
            throw PostingError(QStringLiteral("单据已被其他用户修改或删除。"));
        const char* names[] = {"BMBM", "CKBM", "CKMC", "YPBM", "CB", "SCPH", "RKPH",
                               "RQ",   "SCRQ", "YXQX", "YXQZ", "SL", "JE"};
        // Pairs names with columns by position: the list above and the select must keep the same
        // order and length.
        for (int i = 0; i < int(std::size(names)); ++i)
            h.insert(QString::fromLatin1(names[i]), q.value(i));
    }
    const QString dept = text(h.value(QStringLiteral("BMBM")));
    // Stock rows are kept under the stock department, which need not be the department on the
    // document; every stock line below uses this one.
    const QString stockDept = StockDepartmentOf(c, dept);
    if (stockDept.isEmpty())
        throw PostingError(QStringLiteral("部门(") + dept + QStringLiteral(")不存在！"));

    // Builds a line for either leg. Department and warehouse come from the header, so components
    // always leave the warehouse the product enters.
    auto stockLine = [&](const QVariant& YPBM, const QVariant& CB, const QVariant& SCPH, const QVariant& RKPH,
                         const QVariant& SL, const QVariant& JE) {
        StockLine s;
        s.BMBM = stockDept;
        s.CKBM = text(h.value(QStringLiteral("CKBM")));
        s.CKMC = text(h.value(QStringLiteral("CKMC")));
        s.YPBM = text(YPBM);
        s.CB = text(CB);
        s.SCPH = text(SCPH);
        s.RKPH = text(RKPH);
        s.quantity = SL.toDouble();
        s.value = JE.toDouble();
        return s;
    };
    // The product: dated from the header whichever way it posts.
    StockLine product = stockLine(h.value("YPBM"), h.value("CB"), h.value("SCPH"), h.value("RKPH"), h.value("SL"),
                                  h.value("JE"));
    product.columns = {{db::Name("RKRQ"), h.value("RQ")},
                       {db::Name("SCRQ"), h.value("SCRQ")},
                       {db::Name("YXQX"), h.value("YXQX")},
                       {db::Name("YXQZ"), h.value("YXQZ")}};

    struct Dates {
        QVariant SCRQ, YXQX, YXQZ;
    };
    // Three parallel lists: index i is the same ASS_MX row in each. Anything that reorders or
    // filters one must do so to all, or dates and cost corrections land on the wrong line.
    QList<StockLine> components;
    QList<Dates> dates;
    QVariantList numbers;  // the components' NB
    {
        db::Query q(c, QStringLiteral("select YPBM, CB, SCPH, RKPH, SL, JE, SCRQ, YXQX, YXQZ, NB from ASS_MX "
                                      "where ID=:id order by NB"));
        q.bind(QStringLiteral("id"), id).exec();
        while (q.next()) {
            components.append(stockLine(q.value(0), q.value(1), q.value(2), q.value(3), q.value(4), q.value(5)));
            dates.append({q.value(6), q.value(7), q.value(8)});
            numbers.append(q.value(9));
        }
    }

    StockPostingContext ctx{c, settings.priceDecimals, settings.allowNegative, settings.automaticReceiptBatches};
    const StockPolicy& productPolicy = PolicyFor(StockKind::AssemblyProduct);
    const StockPolicy& sourcePolicy = PolicyFor(StockKind::AssemblySource);
    const StockDocument doc{QStringLiteral("ASS"), id, approve};
    // Both legs key their rows by the stored batches: one read for update, in key order, holds the
    // product's row and the components' together.
    QList<StockLine> all = components;
    // Prepended to a copy, so that components keeps its indexes in step with dates and numbers.
    all.prepend(product);
    LockStockRows(ctx, sourcePolicy, doc, all);
    // Collected for both legs before locking, so the medicines are locked in one call after the
    // stock rows. The set drops duplicates, so a mark that both legs report is passed once.
    std::set<QString> marks = StockMarkMayChange(ctx, productPolicy, doc, {product});
    marks.merge(StockMarkMayChange(ctx, sourcePolicy, doc, components));
    LockMedicines(c, marks);
    // No step reads a stock row back while the rows are walked: on PostgreSQL their writes go
    // together at the end, a statement per set of columns.
    std::optional<RowWrites> writes;
    // The context holds a bare pointer into the optional, which therefore has to live until the
    // final write. On other databases the optional stays empty and the last step is skipped.
    if (c.kind() == db::Kind::PostgreSQL)
        ctx.writes = &writes.emplace(c);

    // The approval takes the parts first: a part that empties its batch costs what the batch still
    // held, and the product comes in at what its parts cost.
    FixedSum costDifference(2);
    // Reversal takes the product out first, the mirror of approval. Its value is the JE stored in
    // the header, which already contains any cost difference the approval added.
    if (!approve)
        PostStockLine(ctx, productPolicy, doc, product);
    for (qsizetype i = components.size() - 1; i >= 0; --i) {
        const StockLine& line = components[i];
        const StockPostResult posted = PostStockLine(ctx, sourcePolicy, doc, line);
        // The stock may give out a value other than the line's amount: a line of 10.00 that
        // empties a batch still holding 10.02 gives 0.02. The sum is taken at two decimals so that
        // no binary residue counts as a difference, and a line that posted nothing is left alone.
        if (const double difference = FixedSum(2).add(posted.value).subtract(line.value).value();
            posted.posted && difference != 0) {
            // Corrects the stored line itself, found by ID and NB, so that a later reversal reads
            // the amount that really left the stock.
            MoveStoredAmounts(c, db::Name("ASS_MX"), {{db::Name("ID"), id}, {db::Name("NB"), numbers[i]}},
                              {{db::Name("JE"), 1}}, difference);
            costDifference.add(difference);
        }
        // A row this line made takes the line's dates; a found one keeps its own.
        if (posted.created)
            WriteStockRowColumns(ctx, line, posted.RKPH,
                                 {{db::Name("SCRQ"), dates[i].SCRQ}, {db::Name("YXQX"), dates[i].YXQX},
                                  {db::Name("YXQZ"), dates[i].YXQZ}});
    }
    if (approve) {
        // With a header JE of 35.50 and a difference of 0.02, the stored JE becomes 35.52 and the
        // product enters at 35.52.
        if (costDifference.value() != 0) {
            MoveStoredAmounts(c, db::Name("ASS_ZB"), {{db::Name("ID"), id}}, {{db::Name("JE"), 1}}, costDifference.value());
            // product was filled before the header was corrected, so its value has to follow by
            // hand, or stock and document would disagree.
            product.value = FixedSum(2).add(product.value).add(costDifference.value()).value();
        }
        PostStockLine(ctx, productPolicy, doc, product);
    }
    // Has to come after the last posting step, the product's on approval, because the steps above
    // may still queue rows.
    if (writes)
        writes->write();
}

// The hooks are stored in kind and run after this function has returned, so they capture the
// settings by value. In the checks an empty PendingMessage means passed.
void UseAssemblyRules(DocKind& kind, const PostingSettings& settings)
{
    const int priceDecimals = settings.priceDecimals;
    kind.defaults = [](GoodsDocument& doc) {
        // The product's row is found again by its receipt batch: the empty text, never null.
        doc.setHeaderValue(QStringLiteral("RKPH"), QString(""));
        doc.setHeaderValue(QStringLiteral("SCPH"), QString(""));
    };
    // An approved assembly has posted what it holds: its save writes the note and the product's
    // expiry, everything else stays as stored and nothing is recomputed.
    kind.prepareHeader = [](GoodsDocument& doc) {
        if (!doc.approved())
            return;
        RowSet& h = doc.header();
        // An untouched header has nothing to put back. Otherwise each changed column except BZ and
        // YXQZ gets its original value again.
        if (h.state(0) != RowSet::State::Unchanged)
            for (const RowSet::Column& c : h.columns())
                if (c.name.compare(QLatin1String("BZ"), Qt::CaseInsensitive) != 0 &&
                    c.name.compare(QLatin1String("YXQZ"), Qt::CaseInsensitive) != 0 &&
                    h.value(0, c.name) != h.originalValue(0, c.name))
                    h.setValue(0, c.name, h.originalValue(0, c.name));
        // Drops the pending edits of the lines, so none of them reaches the database with the
        // note.
        doc.lines().CancelUpdates();
    };
    kind.headerCheck = [](GoodsDocument& doc, QString& focus) {
        if (doc.approved())
            return PendingMessage{};
        // Checked in this order, and the first empty field is the one reported and focused.
        for (const auto& [column, label] :
             {std::pair{"CKBM", "仓库"}, std::pair{"JBRBM", "组装人"}, std::pair{"YPBM", "组装药品"}}) {
            if (text(doc.headerValue(QString::fromLatin1(column))).isEmpty()) {
                focus = QString::fromLatin1(column);
                return warning(QStringLiteral("请先填写[") + QString::fromUtf8(label) + QStringLiteral("]！"));
            }
        }
        // Only a product with CB "A" must carry a batch number; for others an empty one is
        // accepted.
        if (text(doc.headerValue(QStringLiteral("CB"))) == QLatin1String("A") &&
            text(doc.headerValue(QStringLiteral("SCPH"))).isEmpty()) {
            focus = QStringLiteral("SCPH");
            return warning(QStringLiteral("还没有填写[生产批号]呢！"));
        }
        // Written as a negation so that an empty quantity, read as 0, is refused together with
        // negative ones.
        if (!(doc.headerValue(QStringLiteral("SL")).toDouble() > 0)) {
            focus = QStringLiteral("SL");
            return warning(QStringLiteral("[组装数量]不正确！"));
        }
        for (const char* column : {"SCPH", "RKPH"})
            if (doc.headerValue(QString::fromLatin1(column)).isNull())
                doc.setHeaderValue(QString::fromLatin1(column), QString(""));
        return PendingMessage{};
    };
    kind.lineCheck = [](GoodsDocument& doc, int row) {
        if (doc.approved())
            return PendingMessage{};
        const RowSet& lines = doc.lines();
        QString missing;
        // When both quantity and batch are missing, the batch check below overwrites this and the
        // message names the batch.
        if (lines.value(row, QStringLiteral("SL")).toDouble() == 0)
            missing = QStringLiteral("数量");
        if (text(lines.value(row, QStringLiteral("CB"))) == QLatin1String("A") &&
            text(lines.value(row, QStringLiteral("SCPH"))).isEmpty())
            missing = QStringLiteral("生产批号");
        if (!missing.isEmpty())
            return warning(QStringLiteral("当前行的[") + missing + QStringLiteral("]还没有填写呢！"));
        // Null batches become empty text, as in the header, because stock rows are found by batch.
        for (const char* column : {"SCPH", "RKPH"})
            if (lines.value(row, QString::fromLatin1(column)).isNull())
                doc.lines().setValue(row, QString::fromLatin1(column), QString(""));
        // Done once per check of the lines, at the first row, whose medicine name is handed over
        // for the summary.
        if (row == 0)
            FillBillSummary(doc.context().connection, doc.kind().K, doc.header(), 0,
                            text(lines.value(0, QStringLiteral("YPMC"))));
        return PendingMessage{};
    };
    // The product enters at the cost of the lines stored with it, whatever the window showed.
    kind.closingCheck = [priceDecimals](GoodsDocument& doc, QString&) {
        if (doc.approved())
            return PendingMessage{};
        QList<double> amounts;
        for (int r = 0; r < doc.lines().count(); ++r)
            amounts << doc.lines().value(r, QStringLiteral("JE")).toDouble();
        const AssemblyTotals t = TotalsOf(doc.headerValue(QStringLiteral("FY")).toDouble(), amounts,
                                          doc.headerValue(QStringLiteral("SL")).toDouble(), priceDecimals);
        // Written only when different, so a header whose totals already agree is not touched.
        if (doc.headerValue(QStringLiteral("JE")).toDouble() != t.JE)
            doc.setHeaderValue(QStringLiteral("JE"), t.JE);
        if (doc.headerValue(QStringLiteral("DJ")).toDouble() != t.DJ)
            doc.setHeaderValue(QStringLiteral("DJ"), t.DJ);
        return PendingMessage{};
    };
    // Only the document's id is handed over; PostAssembly reads the amounts from the database, so
    // the rows must be stored before this runs.
    kind.posting = [settings](GoodsDocument& doc, bool approve) {
        PostAssembly(doc.context().connection, settings, doc.currentId(), approve);
    };
}

}  // namespace inventory
