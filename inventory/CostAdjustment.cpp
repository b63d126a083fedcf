/*
 * Builds the cost-difference adjustment in three steps that follow one another: the kind is
 * declared on the money-document frame, its lines are generated from stock rows into the open
 * document, and the stored lines are handed to PostDocument. The save rules in between check the
 * header and refuse a document without lines, but leave the generated lines and total alone.
 * Posting takes just the document's id, so what it works on is the stored document and not the
 * rows in the window. Declaration, query and posting must agree on the columns of TZD_ZB and
 * TZD_MX.
 */
#include "CostAdjustment.h"
#include "FormHelpers.h"

#include "DocumentPosting.h"
#include "GoodsDocument.h"
#include "MoneyDocument.h"

#include "db/Db.h"
#include "db/FixedPoint.h"
#include "db/RowSet.h"
#include "docs/Numbering.h"
#include "docs/Rounding.h"
#include "print/BillPrintValues.h"

#include <memory>

namespace inventory {

using namespace documents;

namespace {

using namespace helpers;

PendingMessage warning(const QString& t) { return PendingMessage{t, kHint, mb::IconWarning}; }

QList<DocColumn> costAdjustmentColumns()
{
    // Every column read-only: the lines are the generation's.
    return {
        {"NB", "序号", true, false},       {"YPBM", "药品编码", true, false}, {"YPTM", "药品条码", true, false},
        {"YPMC", "药品名称", true, false}, {"YPGG", "规格", true, false},     {"JXMC", "剂型", true, false},
        {"CDMC", "产地", true, false},     {"SCCJ", "生产厂家", true, false}, {"SCPH", "生产批号", true, false},
        {"SCRQ", "生产日期", true, false}, {"YXQZ", "有效期至", true, false}, {"JLDW", "单位", true, false},
        {"JE", "成本差额", true, false},
    };
}

DocumentKindDecl costAdjustmentKind()
{
    MoneyDocOptions o;
    o.K = QStringLiteral("TZD");
    o.caption = QStringLiteral("库存成本差额调整单");
    o.headerTable = db::Name("TZD_ZB");
    o.linesTable = db::Name("TZD_MX");
    o.lineKey = "YPBM";
    o.lineNumber = "NB";
    o.noLinesMessage = QStringLiteral("还没有填药品明细呢！");
    o.summaryLineColumn = QStringLiteral("YPMC");
    o.printTotal = QStringLiteral("ZJE");
    o.noticeOnlyWhenShown = true;
    o.columns = costAdjustmentColumns();
    // The frame's declaration comes first and the assignments below replace fields in it, so they
    // have to stay after this call.
    DocumentKindDecl k = MoneyDocKind(o);
    k.buyerLabel = QStringLiteral("库管员");
    k.posts = QStringLiteral("库管岗");
    k.partnerLabel.clear();
    // The right comes before the save that the approval runs.
    k.saveBeforeApproveRight = false;
    k.costColumns = QStringLiteral("[JE]");
    k.movementKinds = {QStringLiteral("库存调整单")};
    k.billEntry = QStringLiteral("TZD_ZB,库存调整单");
    k.windowClass = QStringLiteral("TFormKC_TZD");
    return k;
}

}  // namespace

const DocumentKindDecl& CostAdjustmentKind()
{
    // The local static makes the registration run once, at the first call; later calls return the
    // same registered declaration.
    static const DocumentKindDecl& k = DocumentKinds::Register(costAdjustmentKind());
    return k;
}

void PostCostAdjustment(db::Connection& c, const PostingSettings& settings, const QString& id, bool approve)
{
    PostingDeclaration k;
    k.kind = QStringLiteral("TZD");
    k.headerTable = db::Name("TZD_ZB");
    k.headerColumns = {db::Name("ID"), db::Name("BMBM"), db::Name("CKBM"), db::Name("CKMC")};
    k.linesTable = db::Name("TZD_MX");
    // JE is the one figure listed and there is no quantity column, in line with an adjustment that
    // moves value and leaves quantities as they are.
    k.lineColumns = {db::Name("NB"), db::Name("YPBM"), db::Name("SCPH"), db::Name("RKPH"), db::Name("JE")};
    k.stockKind = StockKind::CostAdjustment;
    k.headerWarehouse = true;
    k.stockDepartmentOfHeader = true;
    k.linesHaveCostMethod = false;
    k.traceCodes = false;
    PostDocument(c, k, settings, id, approve);
}

void UseCostAdjustmentRules(DocKind& kind, PostingSettings settings)
{
    // One const copy is shared by the posting rule and its copies. An approval thus uses the
    // settings as they were when the rules were installed, even after the caller's object is gone.
    auto shared = std::make_shared<const PostingSettings>(settings);
    // 仓库 comes between the department and the keeper.
    kind.buyerLabel.clear();
    // closingCheck below refuses a document without lines in place of this flag, with the kind's
    // own message.
    kind.linesRequired = false;
    kind.headerCheck = [](GoodsDocument& doc, QString& focus) {
        // The warehouse is tested before the keeper and the first empty one ends the check, its
        // column going back in 'focus'. A value of blanks counts as empty, because text() trims.
        for (const auto& [column, label] : {std::pair{"CKBM", "仓库"}, std::pair{"JBRBM", "库管员"}}) {
            if (text(doc.headerValue(QString::fromLatin1(column))).isEmpty()) {
                focus = QString::fromLatin1(column);
                return warning(QStringLiteral("请先填写[") + QString::fromUtf8(label) + QStringLiteral("]！"));
            }
        }
        return PendingMessage{};
    };
    // The lines are written as generated: no line walk, and the generation's total stands.
    kind.lineCheck = [](GoodsDocument&, int) { return PendingMessage{}; };
    kind.totals = [](GoodsDocument&, int, QWidget*) {};
    kind.closingCheck = [](GoodsDocument& doc, QString&) {
        if (doc.lines().count() == 0)
            return warning(doc.kind().noLinesMessage);
        return PendingMessage{};
    };
    // Runs on the document's own connection, so the posting belongs to the transaction that is
    // open there.
    kind.posting = [shared](GoodsDocument& doc, bool approve) {
        PostCostAdjustment(doc.context().connection, *shared, doc.currentId(), approve);
    };
}

bool GenerateCostAdjustmentLines(GoodsDocument& doc, const QString& stockDept, const QString& warehouse,
                                 QWidget* owner)
{
    if (!doc.isOpen() || doc.locked())
        return false;
    RowSet& lines = doc.lines();
    // The old lines go before anything is read, so generating twice replaces the lines and does
    // not add to them.
    if (lines.count() > 0)
        lines.RemoveFrom(0);
    if (warehouse.isEmpty())
        return true;
    db::Connection& c = doc.context().connection;
    const db::Dialect& d = c.dialect();
    // A stock row with KCSL 0 and KCJE 3.27 gives a line with JE 3.27; a row with KCSL 0 and KCJE
    // 0 gives none. Sorting by bytes keeps the order, and so the numbers in NB, from depending on
    // the database's collation.
    db::Query q(c, QStringLiteral("select Y.BM, Y.TM, Y.MC, Y.GG, Y.JXMC, Y.CDMC, Y.SCCJ, K.SCPH, K.RKPH, K.SCRQ, "
                                  "K.YXQZ, Y.JLDW, K.KCJE from BM_YP Y, KC_KCDTB K where Y.BM=K.YPBM "
                                  "and K.BMBM=:bm and K.CKBM=:ck and K.KCSL=0 and K.KCJE<>0 order by ") +
                       d.bytewise(QStringLiteral("Y.LB")) + QStringLiteral(", ") + d.bytewise(QStringLiteral("Y.BM")) +
                       QStringLiteral(", ") + d.bytewise(QStringLiteral("K.SCPH")));
    q.bind(QStringLiteral("bm"), stockDept).bind(QStringLiteral("ck"), warehouse).exec();
    // The values are read by position: entry i takes the i-th selected column. The select and this
    // list must therefore change together, as must the fixed positions used below, 12 for KCJE and
    // 2 for MC.
    static const char* const copied[][2] = {
        {"YPBM", "BM"},     {"YPTM", "TM"},     {"YPMC", "MC"},     {"YPGG", "GG"},     {"JXMC", "JXMC"},
        {"CDMC", "CDMC"},   {"SCCJ", "SCCJ"},   {"SCPH", "SCPH"},   {"RKPH", "RKPH"},   {"SCRQ", "SCRQ"},
        {"YXQZ", "YXQZ"},   {"JLDW", "JLDW"},   {"JE", "KCJE"},
    };
    // Calculation is held back while the cells are filled, then put back to what it was and not
    // simply switched on, since the caller may have had it off already.
    const bool was = doc.calcEnabled;
    doc.calcEnabled = false;
    FixedSum total(2);
    int n = 0;
    QString firstName;
    while (q.next()) {
        const int row = doc.AppendLine();
        if (row < 0)
            break;
        ++n;
        lines.setValue(row, QStringLiteral("NB"), n);
        lines.setValue(row, QStringLiteral("XH"), Numbering::NewIntegerKey(n));
        for (int i = 0; i < int(std::size(copied)); ++i)
            lines.setValue(row, QString::fromLatin1(copied[i][0]), q.value(i));
        total.add(q.value(12).toDouble());
        if (n == 1)
            firstName = text(q.value(2));
    }
    doc.calcEnabled = was;
    if (n > 0)
        FillBillSummary(c, doc.kind().K, doc.header(), 0, firstName);
    // Written also when no stock row matched: the sum is then 0 and replaces the total of the
    // lines just removed.
    doc.setHeaderValue(QStringLiteral("ZJE"), RoundAmountChecked(owner, QStringLiteral("总金额"), total.value()));
    return true;
}

}  // namespace inventory
