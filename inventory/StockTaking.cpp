/*
 * Declares the stock-taking document (PDD), generates its lines, keeps its totals and posts the
 * gains and losses to stock. Lines come from a preparation list or from the book stock; editing a
 * counted quantity recalculates its difference against the book and selects the line. A Button
 * save keeps the unselected lines, while the other save modes drop them before the checks.
 * Approval then posts the stored document and can refuse if the book quantities have moved since.
 * FLAG "T" marks a selected line throughout, and calcEnabled holds back recalculation during bulk
 * changes.
 */
#include "StockTaking.h"
#include "FormHelpers.h"

#include "DocumentPosting.h"
#include "GoodsDocument.h"
#include "InventoryPosting.h"
#include "MoneyDocument.h"

#include "base/Prompter.h"
#include "docs/Balances.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "docs/DocumentHelpers.h"
#include "docs/Rounding.h"
#include "print/BillPrintValues.h"
#include "session/DMForm.h"
#include "session/InsuranceModules.h"
#include "session/SystemSettings.h"

#include <QHash>
#include <cmath>
#include <memory>
#include <optional>

namespace inventory {

using namespace documents;

// Shown by the first unapproval rule, while the stored header's ZT is '1'.
const QString kCountingInProgress = QStringLiteral("该单正在进行盘点，不能取消审核！");

namespace {

using namespace helpers;

PendingMessage warning(const QString& t) { return PendingMessage{t, kHint, mb::IconWarning}; }

// Quantities are doubles, and sums of batch rows pick up rounding noise, so equality is judged
// within 0.000001: 0.1 + 0.2 counts as equal to 0.3.
bool sameQuantity(double a, double b) { return std::fabs(a - b) < 0.000001; }

QList<DocColumn> stockTakingColumns()
{
    return {
        {"NB", "序号", true, false},        {"YPBM", "药品编码", true, true},   {"YPTM", "药品条码", true, false},
        {"YPMC", "药品名称", true, false},  {"YPGG", "规格", true, false},      {"JXMC", "剂型", true, false},
        {"CDMC", "产地", true, false},      {"SCCJ", "生产厂家", true, false},  {"RKPH", "入库批号", true, true},
        {"SCPH", "生产批号", true, true},   {"SCRQ", "生产日期", true, true},   {"YXQZ", "有效期至", true, true},
        {"JLDW", "单位", true, false},      {"ZMSL", "帐面数量", true, false},  {"SPSL", "实盘数量", true, true},
        {"SL", "盈亏数量", true, false},    {"DJ", "单价", true, true},         {"JE", "盈亏金额", true, true},
        {"KCJE", "库存金额", true, false},  {"HWBH", "货位编号", true, true},   {"FLAG", "选择", true, true},
    };
}

// Starts from the common money document declaration and overrides what differs for a stock-taking.
DocumentKindDecl stockTakingKind()
{
    MoneyDocOptions o;
    o.K = QStringLiteral("PDD");
    o.caption = QStringLiteral("盘点单");
    o.headerTable = db::Name("PDD_ZB");
    o.linesTable = db::Name("PDD_MX");
    o.lineKey = "YPBM";
    o.lineNumber = "NB";
    o.noLinesMessage = QStringLiteral("还没有填写盘点药品明细呢！");
    o.summaryLineColumn = QStringLiteral("YPMC");
    o.printTotal = QStringLiteral("ZJE");
    o.noticeOnlyWhenShown = true;
    o.columns = stockTakingColumns();
    // The options must be complete before this call; later settings go on k itself. Both rules
    // below test for null explicitly because in SQL a comparison with null is not true, so ZT<>'1'
    // alone would refuse a header whose ZT was never set.
    DocumentKindDecl k = MoneyDocKind(o);
    // Counting in progress first, then the voucher: both judged on the stored header in the claim.
    k.unapprovalRules = {UnapprovalRule{QStringLiteral("(ZT is null or ZT<>'1')"), kCountingInProgress},
                         UnapprovalRule{QStringLiteral("(PZH is null or PZH='')"), kBookedRefusal}};
    k.buyerLabel = QStringLiteral("库管员");
    k.posts = QStringLiteral("库管岗");
    k.partnerLabel.clear();
    // The right comes before the save that the approval runs.
    k.saveBeforeApproveRight = false;
    k.costColumns = QStringLiteral("[DJ][JE]");
    k.ellipsisFields = {QStringLiteral("SCPH")};
    k.movementKinds = {k.caption};
    k.billEntry = QStringLiteral("PDD_ZB,盘点单");
    k.windowClass = QStringLiteral("TFormKC_PDD");
    return k;
}

// The lines' columns by name, found once for a generator's many lines.
class Columns {
public:
    // Keeps a reference, so the row set must outlive this object, and its columns must stay in
    // place because the cached positions are not looked up again.
    explicit Columns(RowSet& lines) : lines_(lines) {}
    void set(int row, const QString& column, const QVariant& value)
    {
        auto it = at_.constFind(column);
        if (it == at_.cend())
            it = at_.insert(column, lines_.columnIndex(column));
        // A missing column stops the generation with an error instead of leaving that value out of
        // the line unnoticed.
        if (*it < 0)
            throw db::DbError(QStringLiteral("no column %1 in the row set").arg(column));
        lines_.setValue(row, *it, value);
    }

private:
    RowSet& lines_;
    QHash<QString, int> at_;
};

// The line columns a generated line copies from a row of medicine columns.
template <typename Setter>
void copyMedicine(Setter& lines, int row, const RowSet& from, int at, bool fromMedicine)
{
    // Pairs the line's column with its name in the medicine table. fromMedicine picks the second
    // name as the source; otherwise the source already uses the line's own names, as the
    // preparation list does.
    static const std::pair<const char*, const char*> medicine[] = {
        {"YPBM", "BM"}, {"YPTM", "TM"},     {"YPMC", "MC"},     {"YPGG", "GG"},     {"JXMC", "JXMC"},
        {"CDMC", "CDMC"}, {"SCCJ", "SCCJ"}, {"YXQX", "YXQX"}, {"JLDW", "JLDW"}, {"CB", "CB_FLAG"}};
    for (const auto& [to, of] : medicine)
        lines.set(row, QString::fromLatin1(to), from.value(at, QString::fromLatin1(fromMedicine ? of : to)));
}

// flag: the lines' FLAG column, found once (a lookup by name walks the columns).
bool selected(const RowSet& lines, int flag, int r) { return text(lines.value(r, flag)) == QLatin1String("T"); }

// The lines not selected go. A row goes in time of the whole set, so many of them (a book stock
// counted in a few places) go at once: the selected lines first, the rest taken off the end, then
// the lines back in their order.
void dropUnselected(RowSet& lines)
{
    // Example: 5000 lines with 30 selected leave 4970 to drop, which is over 200, so the sorting
    // route is taken; 40 unselected lines are removed singly.
    const int flag = lines.columnIndex(QStringLiteral("FLAG"));
    int unselected = 0;
    for (int r = 0; r < lines.count(); ++r)
        unselected += !selected(lines, flag, r);
    if (unselected == 0)
        return;
    if (unselected <= 200) {
        // Walks backwards, so removing a row does not shift the rows still to be looked at.
        for (int r = lines.count() - 1; r >= 0; --r)
            if (!selected(lines, flag, r))
                lines.Remove(r);
        return;
    }
    // Turns empty or unexpected flags into "F" first, so the descending sort has just two values
    // and puts every "T" line at the front as one block.
    for (int r = 0; r < lines.count(); ++r)
        if (!selected(lines, flag, r) && text(lines.value(r, flag)) != QLatin1String("F"))
            lines.setValue(r, QStringLiteral("FLAG"), QStringLiteral("F"));
    lines.Sort(QStringLiteral("FLAG"), Qt::DescendingOrder);
    int first = 0;
    while (first < lines.count() && selected(lines, flag, first))
        ++first;
    lines.RemoveFrom(first);
    // NB is the line number, so sorting by it undoes the reordering by FLAG.
    lines.Sort(QStringLiteral("NB"), Qt::AscendingOrder);
}

// A stock row held in memory while lines are generated. The dates stay QVariant so that an empty
// date remains empty when it is copied to a line.
struct StockRow {
    QString SCPH, RKPH, HWBH;
    QVariant SCRQ, YXQZ;
    double KCSL = 0, KCJE = 0, CBJJ = 0;
};

}  // namespace

// Registers the kind on the first call; later calls return the same registered declaration.
const DocumentKindDecl& StockTakingKind()
{
    static const DocumentKindDecl& k = DocumentKinds::Register(stockTakingKind());
    return k;
}

// The refusal text of the book check; 'owned' is the quantity found in stock at approval, not the
// one stored in the line.
QString BookQuantityChangedText(double owned)
{
    return QStringLiteral("当前行药品的[帐面数量]发生变化，其值(即当前库存数量)为") + FloatToGeneralText(owned) +
           QStringLiteral("。") + QStringLiteral("\n\n") + QStringLiteral("建议在该盘点单中取消选择该药品或重新生成盘点单。");
}

// Describes the document to the common posting and runs it in either direction. The hooks capture
// local variables by reference, so they are valid only until this function returns and must not be
// kept beyond PostDocument.
void PostStockTaking(db::Connection& c, const PostingSettings& settings, const QString& id, bool approve,
                     bool verifyBook)
{
    PostingDeclaration k;
    k.kind = QStringLiteral("PDD");
    k.headerTable = db::Name("PDD_ZB");
    k.headerColumns = {db::Name("ID"), db::Name("BMBM"), db::Name("CKBM"), db::Name("CKMC")};
    k.linesTable = db::Name("PDD_MX");
    k.lineColumns = {db::Name("NB"),   db::Name("YPBM"), db::Name("SCPH"), db::Name("RKPH"),
                     db::Name("CB"),   db::Name("SL"),   db::Name("JE"),   db::Name("ZMSL"),
                     db::Name("SCRQ"), db::Name("YXQX"), db::Name("YXQZ"), db::Name("HWBH")};
    k.stockKind = StockKind::StockTaking;
    k.headerWarehouse = true;
    // The row takes the line's dates and location whichever way it posts.
    k.lineRowColumns = {db::Name("SCRQ"), db::Name("YXQX"), db::Name("YXQZ"), db::Name("HWBH")};
    k.traceCodes = false;
    // No step reads a stock row from the table: the book check works from the locked figures.
    k.writesLinesTogether = true;
    // Filled at the first line and reused for the rest, since all lines share the header's
    // department. An empty answer ends the posting with an error before that line's department is
    // set.
    std::optional<QString> stockDept;
    k.stockLine = [&c, &stockDept](const PostingRun& run, int, StockLine& s) {
        if (!stockDept) {
            const QString dept = text(run.header.value(QStringLiteral("BMBM")));
            stockDept = StockDepartmentOf(c, dept);
            if (stockDept->isEmpty())
                throw PostingError(QStringLiteral("部门(") + dept + QStringLiteral(")不存在！"));
        }
        s.BMBM = *stockDept;
        // A counted medicine that is not stocked still brings its row to the count.
        if (s.CB == QLatin1String("N"))
            s.CB.clear();
    };
    // The row being posted, noted by beforeLine so that the book check, which receives only the
    // stock line and the quantity, can find the matching ZMSL.
    int current = -1;
    k.beforeLine = [&current](PostingRun&, int row) { current = row; };
    // The book comparison belongs to approval alone. A reversal skips it, because the approval
    // itself has already moved the stock away from ZMSL.
    const bool checksBook = approve && verifyBook;
    k.lockRows = [&current, checksBook](PostingRun& run) {
        // No step writes a stock row but the line's own: the rows are written by their places.
        run.stock.writesByPlace = true;
        if (!checksBook)
            return;
        const PostingRun* r = &run;
        // Compares the line's stored book quantity with the stock quantity handed in. If the line
        // was made at 10 and 2 units have left since, owned is 8 and the posting is refused,
        // because the stored difference was worked out against 10.
        run.stock.rowFound = [r, &current](const StockLine&, double owned) {
            if (!sameQuantity(r->line(current, QStringLiteral("ZMSL")).toDouble(), owned))
                throw PostingError(BookQuantityChangedText(owned));
        };
    };
    PostDocument(c, k, settings, id, approve);
}

// Fills just the posting settings part of the rules; the members that StockTakingRules adds keep
// their initial values until the caller sets them.
StockTakingRules MakeStockTakingRules(const SystemSettings& s)
{
    StockTakingRules r;
    static_cast<PostingSettings&>(r) = PostingSettingsOf(s);
    return r;
}

// Sums SL and JE over the lines whose FLAG is "T". Losses are negative, so gains and losses offset
// each other: differences of 5 and -2 give a total of 3.
StockTakingTotals SelectedTotals(const RowSet& lines)
{
    StockTakingTotals t;
    // Each column found once: a lookup by name walks the columns.
    const int flag = lines.columnIndex(QStringLiteral("FLAG")), sl = lines.columnIndex(QStringLiteral("SL")),
              je = lines.columnIndex(QStringLiteral("JE"));
    // A row set without the FLAG column has no selection to add up and yields zero totals.
    if (flag < 0)
        return t;
    for (int r = 0; r < lines.count(); ++r) {
        if (text(lines.value(r, flag)) != QLatin1String("T"))
            continue;
        t.SL += lines.value(r, sl).toDouble();
        t.JE += lines.value(r, je).toDouble();
    }
    return t;
}

// Fills the kind's hooks for the checks, calculations, upload and posting. Several of them depend
// on the save mode: a Button save may store an incomplete count, while the other modes demand what
// an approval needs.
void UseStockTakingRules(DocKind& kind, StockTakingRules rules)
{
    // The hooks live on in the kind after this call returns, so those that need the rules share
    // ownership of one read-only copy.
    auto shared = std::make_shared<const StockTakingRules>(std::move(rules));
    // 仓库 comes between the department and the keeper.
    kind.buyerLabel.clear();
    // The general demand for lines is switched off because a Button save may store an empty
    // document; closingCheck makes that demand for the other modes.
    kind.linesRequired = false;
    // Checks the warehouse first and the keeper second, and reports the first empty one with its
    // column in 'focus'. An empty message means that the header passes.
    kind.headerCheck = [](GoodsDocument& doc, QString& focus) {
        for (const auto& [column, label] : {std::pair{"CKBM", "仓库"}, std::pair{"JBRBM", "库管员"}}) {
            if (text(doc.headerValue(QString::fromLatin1(column))).isEmpty()) {
                focus = QString::fromLatin1(column);
                return warning(QStringLiteral("请先填写[") + QString::fromUtf8(label) + QStringLiteral("]！"));
            }
        }
        return PendingMessage{};
    };
    // Lines are dropped here so that the later checks see just what will be stored. The totals
    // follow the removal, though they count selected lines in any case.
    kind.prepareHeader = [](GoodsDocument& doc) {
        RowSet& lines = doc.lines();
        // Only the silent saves keep the selected lines alone.
        if (doc.saveMode() != DocSaveMode::Button)
            dropUnselected(lines);
        doc.Totals(nullptr);
    };
    kind.lineCheck = [](GoodsDocument& doc, int row) {
        if (doc.saveMode() == DocSaveMode::Button)
            return PendingMessage{};
        // A medicine whose CB is "A" is kept by batch, so its line needs a production batch
        // number. On row 0 the summary is also filled, using the name of the first line left after
        // the unselected ones were dropped.
        const RowSet& lines = doc.lines();
        if (text(lines.value(row, QStringLiteral("CB"))) == QLatin1String("A") &&
            text(lines.value(row, QStringLiteral("SCPH"))).isEmpty())
            return warning(QStringLiteral("当前行的[") + QStringLiteral("生产批号") + QStringLiteral("]还没有填写呢！"));
        if (row == 0)
            FillBillSummary(doc.context().connection, doc.kind().K, doc.header(), 0,
                            text(lines.value(0, QStringLiteral("YPMC"))));
        return PendingMessage{};
    };
    // Catches a document that had lines but none selected: prepareHeader has emptied it by now, so
    // the count is 0.
    kind.closingCheck = [](GoodsDocument& doc, QString&) {
        if (doc.saveMode() != DocSaveMode::Button && doc.lines().count() == 0)
            return warning(doc.kind().noLinesMessage);
        return PendingMessage{};
    };
    // Writes the rounded totals of the selected lines to the header. The null tests matter for a
    // total of 0: an empty ZSL also reads as 0, so without them a new document would keep an empty
    // total instead of 0.
    kind.totals = [](GoodsDocument& d, int, QWidget* w) {
        const StockTakingTotals t = SelectedTotals(d.lines());
        const double zsl = RoundAmountChecked(w, QStringLiteral("总数量"), t.SL);
        const double zje = RoundAmountChecked(w, QStringLiteral("总金额"), t.JE);
        // Only real changes: an approved document opened must not look edited.
        if (d.headerValue(QStringLiteral("ZSL")).toDouble() != zsl || d.headerValue(QStringLiteral("ZSL")).isNull())
            d.setHeaderValue(QStringLiteral("ZSL"), zsl);
        if (d.headerValue(QStringLiteral("ZJE")).toDouble() != zje || d.headerValue(QStringLiteral("ZJE")).isNull())
            d.setHeaderValue(QStringLiteral("ZJE"), zje);
    };
    // Recalculates a line after one of its fields changed. SPSL sets the difference, the selection
    // and the amount; DJ sets the amount again from the existing difference; FLAG and JE just
    // renew the totals, so an amount typed by hand is kept.
    kind.lineCalculation = [](GoodsDocument& d, int row, const QString& field, QWidget* owner) {
        RowSet& lines = d.lines();
        if (field == QLatin1String("SPSL")) {
            if (!d.calcEnabled)
                return;
            // Switched off while the line's other fields are set, so that changes to FLAG and JE
            // do not start totals of their own; a single Totals call follows once the line is
            // consistent.
            d.calcEnabled = false;
            // With 10 in the books, 8 counted and a price of 2.5, SL becomes -2 and JE -5.
            const double sl = lines.value(row, QStringLiteral("SPSL")).toDouble() - lines.value(row, QStringLiteral("ZMSL")).toDouble();
            lines.setValue(row, QStringLiteral("SL"), sl);
            lines.setValue(row, QStringLiteral("FLAG"), QStringLiteral("T"));
            lines.setValue(row, QStringLiteral("JE"),
                           RoundAmountChecked(owner, QStringLiteral("盈亏金额"), sl * lines.value(row, QStringLiteral("DJ")).toDouble()));
            d.calcEnabled = true;
            d.Totals(owner);
        } else if (field == QLatin1String("DJ")) {
            if (!d.calcEnabled)
                return;
            lines.setValue(row, QStringLiteral("JE"),
                           RoundAmountChecked(owner, QStringLiteral("盈亏金额"),
                                              lines.value(row, QStringLiteral("SL")).toDouble() *
                                                  lines.value(row, QStringLiteral("DJ")).toDouble()));
            d.Totals(owner);
        } else if (field == QLatin1String("FLAG") || field == QLatin1String("JE")) {
            if (d.calcEnabled)
                d.Totals(owner);
        }
    };
    // Returning false reports that the upload did not succeed. Other vendors and Button saves pass
    // straight through, without asking for the insurance module.
    kind.beforeWrite = [shared](GoodsDocument& doc, DocSaveMode mode, QWidget* owner) {
        // Only the silent saves (print, export, approval) upload.
        if (mode == DocSaveMode::Button || shared->insuranceVendor != kRegionalVendor)
            return true;
        InsuranceModule* regional = shared->insurance ? shared->insurance() : nullptr;
        if (!regional) {
            MsgBox(owner, QStringLiteral("同步盘点单失败,原因：医保接口没有启动"), kHint, mb::IconWarning);
            return false;
        }
        // The upload runs only if the module offers it; otherwise Require's refusal is the result.
        return insurance::Require(owner, kRegionalVendor, regional->OffersStocktakeSync(), QStringLiteral("同步盘点单")) &&
               regional->SyncStocktake(owner, doc.header(), doc.lines());
    };
    // The book check setting is asked for at the moment of posting, so a change applies to
    // documents already open. With no such function set, the check is on.
    kind.posting = [shared](GoodsDocument& doc, bool approve) {
        PostStockTaking(doc.context().connection, *shared, doc.currentId(), approve,
                        !shared->verifyBook || shared->verifyBook());
    };
}

// Finds the price column that values gains and losses from the name configured in GG_XTBL. Both
// generators treat the result CBJJ specially: it means the cost of the stock row, not a price
// looked up for the medicine.
QString GainLossPriceField(db::Connection& c)
{
    const QString caption = text(db::scalar(c, QStringLiteral("select DJ_PDD from GG_XTBL") + c.dialect().limit(1)));
    return PriceNameToField(caption, QStringLiteral("CBJJ"));
}

// Collects what the generators need to know about one warehouse. The lookups keep copies of the
// department and warehouse but only a pointer to dm, so dm must outlive the scope.
StockTakingScope MakeStockTakingScope(TFormDM& dm, const QString& stockDept, const QString& warehouse,
                                      const QString& priceField)
{
    StockTakingScope s;
    s.stockDept = stockDept;
    s.warehouse = warehouse;
    s.priceField = priceField;
    TFormDM* m = &dm;
    s.linePrice = [m, stockDept, priceField](const QString& drug, double def) {
        return GetDeptPrice(*m, stockDept, drug, priceField, def);
    };
    s.shelfLocation = [m, stockDept, warehouse](const QString& drug, const QString& batch, const QString& own) {
        return GetStockLocation(*m, stockDept, warehouse, drug, batch, own, 2);
    };
    return s;
}

// Replaces the document's lines with the differences between the preparation list and the
// warehouse's stock. Returns true when at least one medicine differed; false means no difference,
// or a document that is closed or locked and was left untouched.
bool GenerateFromPreparationList(GoodsDocument& doc, const StockTakingScope& scope, QWidget* owner)
{
    if (!doc.isOpen() || doc.locked())
        return false;
    db::Connection& c = doc.context().connection;
    RowSet& lines = doc.lines();
    Columns cols(lines);
    const bool was = doc.calcEnabled;
    // Lines are filled field by field below, so recalculation stays off until all of them are
    // complete; the earlier state is put back at the end.
    doc.calcEnabled = false;
    if (lines.count() > 0)
        lines.RemoveFrom(0);

    // The warehouse's stock in one statement, by medicine and then earliest expiry first.
    QHash<QString, QList<StockRow>> stock;
    {
        // Rows without an expiry date sort before the dated ones, because the test for not null is
        // false for them. The order decides how a count is spread: the last row of a medicine
        // takes the remaining difference.
        db::Query q(c, QStringLiteral("select YPBM, SCPH, RKPH, SCRQ, YXQZ, KCSL, KCJE, CBJJ, HWBH from KC_KCDTB "
                                      "where BMBM=:bm and CKBM=:ck and KCSL<>0 order by YPBM, (YXQZ is not null), YXQZ, ") +
                           c.dialect().bytewise(QStringLiteral("SCPH")) + QStringLiteral(", ") +
                           c.dialect().bytewise(QStringLiteral("RKPH")));
        q.bind(QStringLiteral("bm"), scope.stockDept).bind(QStringLiteral("ck"), scope.warehouse).exec();
        while (q.next())
            stock[text(q.value(0))].append(StockRow{text(q.value(1)), text(q.value(2)), text(q.value(8)), q.value(3),
                                                    q.value(4), q.value(5).toDouble(), q.value(6).toDouble(),
                                                    q.value(7).toDouble()});
    }
    RowSet list(c);
    list.Open(QStringLiteral("select * from PDD_FB where CKBM=:ckbm order by NB"),
              {{QStringLiteral("ckbm"), scope.warehouse}});

    const bool byCost = scope.priceField == QLatin1String("CBJJ");
    bool differed = false;
    for (int f = 0; f < list.count(); ++f) {
        const QString code = text(list.value(f, QStringLiteral("YPBM")));
        double counted = list.value(f, QStringLiteral("SPSL")).toDouble();
        // A medicine with no stock row gives an empty list and a book quantity of 0, so it is
        // skipped when nothing was counted and gets a line when something was.
        const QList<StockRow> rows = stock.value(code);
        double book = 0;
        for (const StockRow& s : rows)
            book += s.KCSL;
        // The comparison is per medicine, not per batch: 10 and 5 in the books against a count of
        // 15 produce no line.
        if (sameQuantity(book, counted))
            continue;
        differed = true;
        const QString cb = text(list.value(f, QStringLiteral("CB")));
        // Looked up once per medicine, since its lines share this price. By cost, each line
        // instead takes the CBJJ of its own stock row, or 0 when there is none.
        const double listPrice = !byCost && scope.linePrice ? scope.linePrice(code, 0) : 0;
        const auto newLine = [&](const StockRow* s) {
            const int row = lines.Append();
            copyMedicine(cols, row, list, f, false);
            cols.set(row, QStringLiteral("FLAG"), QStringLiteral("T"));
            // The stock row's own location wins; the one in the preparation list fills in when
            // that is empty or there is no stock row.
            const QString location = s && !s->HWBH.isEmpty() ? s->HWBH : text(list.value(f, QStringLiteral("HWBH")));
            cols.set(row, QStringLiteral("HWBH"), location);
            cols.set(row, QStringLiteral("DJ"), byCost ? (s ? s->CBJJ : 0) : listPrice);
            return row;
        };
        const auto amount = [&](int row, double sl) {
            cols.set(row, QStringLiteral("JE"),
                           RoundAmountChecked(owner, QStringLiteral("盈亏金额"), lines.value(row, QStringLiteral("DJ")).toDouble() * sl));
        };
        // Nothing in the books: the whole count is a gain on one line, with no book quantity or
        // batch to copy.
        if (rows.isEmpty()) {
            const int row = newLine(nullptr);
            cols.set(row, QStringLiteral("SPSL"), counted);
            cols.set(row, QStringLiteral("SL"), counted);
            amount(row, counted);
            continue;
        }
        // 'counted' holds what is still to be placed. For CB "A" with batches of 10 and 5 and a
        // count of 12, the first line takes SPSL 10 and leaves 2; the last takes SPSL 2 and SL 2 -
        // 5 = -3, which equals 12 - 15.
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const StockRow& s = rows[i];
            const int row = newLine(&s);
            cols.set(row, QStringLiteral("ZMSL"), s.KCSL);
            cols.set(row, QStringLiteral("KCJE"), s.KCJE);
            if (cb == QLatin1String("M")) {
                // The count goes on the first row; the batch columns stay empty.
                cols.set(row, QStringLiteral("SPSL"), counted);
                // For the same rows of 10 and 5 and a count of 12, CB "M" gives SL 12 - 10 = 2 on
                // the first line. Nothing is left for the second, so its SL is 0 - 5 = -5, and
                // together they make -3 again.
                cols.set(row, QStringLiteral("SL"), counted - s.KCSL);
                amount(row, counted - s.KCSL);
            } else {
                cols.set(row, QStringLiteral("SCPH"), s.SCPH);
                cols.set(row, QStringLiteral("RKPH"), s.RKPH);
                cols.set(row, QStringLiteral("SCRQ"), s.SCRQ);
                cols.set(row, QStringLiteral("YXQZ"), s.YXQZ);
                cols.set(row, QStringLiteral("SPSL"), s.KCSL);
            }
            if (i + 1 < rows.size()) {
                counted -= lines.value(row, QStringLiteral("SPSL")).toDouble();
            } else if (cb == QLatin1String("A")) {
                // The last batch carries the whole difference.
                cols.set(row, QStringLiteral("SPSL"), counted);
                cols.set(row, QStringLiteral("SL"), counted - s.KCSL);
                amount(row, counted - s.KCSL);
            }
        }
    }
    // The keys of the new lines in one pass: a line at a time would walk the used keys each time.
    doc.AdoptLines(0);
    doc.calcEnabled = was;
    doc.Totals(owner);
    return differed;
}

// Replaces the document's lines with one line per stock row of the warehouse, narrowed by category
// and location prefixes. A closed or locked document is left as it is.
void GenerateFromBookStock(GoodsDocument& doc, const StockTakingScope& scope, const QString& category,
                           const QString& location, bool withNegative)
{
    if (!doc.isOpen() || doc.locked())
        return;
    db::Connection& c = doc.context().connection;
    const db::Dialect& d = c.dialect();
    RowSet& lines = doc.lines();
    Columns cols(lines);
    const bool was = doc.calcEnabled;
    doc.calcEnabled = false;
    if (lines.count() > 0)
        lines.RemoveFrom(0);

    const bool byCost = scope.priceField == QLatin1String("CBJJ");
    // The values are read by position below, so the order of this list must match. The medicine's
    // price column is added last, at position 19, and exists only when the price is not the cost.
    QString sql = QStringLiteral("select Y.BM, Y.TM, Y.MC, Y.GG, Y.JXMC, Y.CDMC, Y.SCCJ, Y.YXQX, Y.JLDW, Y.CB_FLAG, Y.HWBH, "
                                 "K.SCPH, K.RKPH, K.SCRQ, K.YXQZ, K.CBJJ, K.KCSL, K.KCJE, K.HWBH");
    if (!byCost)
        sql += QStringLiteral(", Y.") + db::Name::column(c, db::Name("BM_YP"), scope.priceField).sql(d);
    sql += QStringLiteral(" from BM_YP Y, KC_KCDTB K where Y.BM=K.YPBM and K.BMBM=:bm and K.CKBM=:ck");
    QList<QPair<QString, QVariant>> params{{QStringLiteral("bm"), scope.stockDept}, {QStringLiteral("ck"), scope.warehouse}};
    // Without this condition the result includes rows with a quantity of 0 as well as negative
    // ones.
    if (!withNegative)
        sql += QStringLiteral(" and K.KCSL>0");
    if (!location.trimmed().isEmpty()) {
        const db::TextCondition m = db::MatchText(d, "K.HWBH", QStringLiteral("hw"), location.trimmed(), db::TextMatch::StartsWith);
        sql += QStringLiteral(" and ") + m.sql;
        params << qMakePair(m.param, QVariant(m.value));
    }
    // An empty category and a lone "%" both mean all categories, so neither adds a condition.
    if (!category.trimmed().isEmpty() && category.trimmed() != QLatin1String("%")) {
        const db::TextCondition m = db::MatchText(d, "Y.LB", QStringLiteral("lb"), category.trimmed(), db::TextMatch::StartsWith);
        sql += QStringLiteral(" and ") + m.sql;
        params << qMakePair(m.param, QVariant(m.value));
    }
    sql += QStringLiteral(" order by Y.LB, Y.BM, (K.YXQZ is not null), K.YXQZ, ") + d.bytewise(QStringLiteral("K.SCPH"));
    db::Query q(c, sql);
    for (const auto& [name, value] : params)
        q.bind(name, value);
    q.exec();
    // The line columns for the first ten selected values, in the same order as the select list.
    static const char* const medicine[] = {"YPBM", "YPTM", "YPMC", "YPGG", "JXMC", "CDMC", "SCCJ", "YXQX", "JLDW", "CB"};
    while (q.next()) {
        const int row = lines.Append();
        for (int i = 0; i < 10; ++i)
            cols.set(row, QString::fromLatin1(medicine[i]), q.value(i));
        const QString code = text(q.value(0));
        cols.set(row, QStringLiteral("SCPH"), q.value(11));
        cols.set(row, QStringLiteral("RKPH"), q.value(12));
        cols.set(row, QStringLiteral("SCRQ"), q.value(13));
        cols.set(row, QStringLiteral("YXQZ"), q.value(14));
        // Position 19 may be read only when the price is not the cost. It serves as the default
        // for the department's price lookup.
        cols.set(row, QStringLiteral("DJ"),
                       byCost ? q.value(15).toDouble() : (scope.linePrice ? scope.linePrice(code, q.value(19).toDouble()) : 0));
        cols.set(row, QStringLiteral("ZMSL"), q.value(16));
        // The count starts equal to the book quantity and the line unselected. Entering a count
        // selects it through lineCalculation; lines left at "F" are dropped by the save modes
        // other than Button.
        cols.set(row, QStringLiteral("SPSL"), q.value(16));
        cols.set(row, QStringLiteral("KCJE"), q.value(17));
        cols.set(row, QStringLiteral("FLAG"), QStringLiteral("F"));
        // The stock row's location comes first. If it is empty, the lookup gets the medicine, the
        // batch and the medicine's own location.
        QString place = text(q.value(18));
        if (place.isEmpty() && scope.shelfLocation)
            place = scope.shelfLocation(code, text(q.value(11)), text(q.value(10)));
        cols.set(row, QStringLiteral("HWBH"), place);
    }
    doc.AdoptLines(0);
    doc.calcEnabled = was;
    doc.Totals(nullptr);
}

}  // namespace inventory
