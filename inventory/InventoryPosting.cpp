/*
 * Describes the loss (报损单) and overflow (报溢单) documents to the shared document code and posts them
 * to stock. Each kind pairs a registered window declaration with a posting declaration.
 * UseInventoryRules hangs header, line, before-write and posting hooks on a DocKind; its posting
 * hook calls PostInventoryDocument, which turns the short posting declaration into a full
 * PostingDeclaration and hands it to PostDocument. Declarations are function-local statics, so the
 * hooks can keep pointers to them, and the settings are copied once and shared by the hooks that
 * need them.
 */
#include "InventoryPosting.h"
#include "FormHelpers.h"

#include "DocumentPosting.h"
#include "GoodsDocument.h"

#include "base/Prompter.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "docs/Balances.h"
#include "print/BillPrintValues.h"
#include "session/InsuranceModules.h"
#include "session/SystemSettings.h"

#include <memory>

namespace inventory {

using namespace documents;

namespace {

using namespace helpers;

// Builds the grid columns in display order; the last flag of an entry says whether it can be
// edited. The overflow gets 17 columns and the loss 18, because the reason BSYY goes in just
// before the closing HWBH.
QList<DocColumn> columnsOf(bool loss)
{
    QList<DocColumn> c = {
        {"NB", "序号", true, false},
        {"YPBM", "药品编码", true, true},
        {"YPTM", "药品条码", true, false},
        {"YPMC", "药品名称", true, false},
        {"YPGG", "规格", true, false},
        {"JXMC", "剂型", true, false},
        {"CDMC", "产地", true, false},
        {"SCCJ", "生产厂家", true, false},
        {"PZWH", "批准文号", false, false},
        {"SCPH", "生产批号", true, true},
        // The loss's dates come from the chosen batch (editable only with negative stock allowed);
        // a found batch of the overflow may not exist in stock and takes typed dates.
        {"SCRQ", "生产日期", true, !loss},
        {"YXQZ", "有效期至", true, !loss},
        {"JLDW", "单位", true, false},
        {"SL", "数量", true, true},
        {"DJ", "单价", true, true},
        {"JE", "金额", true, true},
    };
    if (loss)
        c.append({"BSYY", "报损原因", true, true});
    c.append({"HWBH", "货位编号", true, false});
    return c;
}

// Builds one declaration for both kinds, with the flag choosing tables, captions and window class.
// The result is a plain value; it gets a lasting address only when LossKind or OverflowKind
// registers it.
DocumentKindDecl inventoryKind(bool loss)
{
    DocumentKindDecl k;
    k.K = loss ? QStringLiteral("BSD") : QStringLiteral("BYD");
    k.caption = loss ? QStringLiteral("报损单") : QStringLiteral("报溢单");
    k.headerTable = loss ? db::Name("BSD_ZB") : db::Name("BYD_ZB");
    k.linesTable = loss ? db::Name("BSD_MX") : db::Name("BYD_MX");
    k.partnerLabel.clear();
    k.departmentLabel = QStringLiteral("部门");
    // The keeper is asked after the warehouse, by the kind's header check.
    k.buyerLabel.clear();
    k.posts = QStringLiteral("库管岗");
    // The line check names a zero quantity with the other missing items.
    k.positiveQuantity = false;
    k.quantityLabel = QStringLiteral("数量");
    k.quantityName = QStringLiteral("SL");
    k.printTotal = QStringLiteral("ZJE");
    k.unapprovalRules = {NotBookedRule()};
    k.columns = columnsOf(loss);
    // The batch has a chooser button in both kinds; the loss adds one for its reason, a column
    // that exists only there.
    k.ellipsisFields = {QStringLiteral("SCPH")};
    if (loss)
        k.ellipsisFields << QStringLiteral("BSYY");
    k.costColumns = QStringLiteral("[DJ][JE]");
    k.movementKinds = {k.caption};
    // Table name and caption joined by a comma: the loss gives "BSD_ZB,报损单".
    k.billEntry = (loss ? QStringLiteral("BSD_ZB,") : QStringLiteral("BYD_ZB,")) + k.caption;
    k.windowClass = loss ? QStringLiteral("TFormKC_BSD") : QStringLiteral("TFormKC_BYD");
    return k;
}

PendingMessage warning(const QString& textOfIt) { return PendingMessage{textOfIt, kHint, mb::IconWarning}; }

}  // namespace

const DocumentKindDecl& LossKind()
{
    // The static makes registration happen once, on the first call; later calls return the same
    // object, so its address can be compared and kept.
    static const DocumentKindDecl& k = DocumentKinds::Register(inventoryKind(true));
    return k;
}

const DocumentKindDecl& OverflowKind()
{
    static const DocumentKindDecl& k = DocumentKinds::Register(inventoryKind(false));
    return k;
}

// Calling this also registers both kinds if nothing has asked for them yet, the loss first.
QList<const DocumentKindDecl*> InventoryKinds() { return {&LossKind(), &OverflowKind()}; }

const InventoryPostingDecl& LossPosting()
{
    // The empty braces mean that a loss passes no extra header value to its stock rows, while the
    // line's dates do go along.
    static const InventoryPostingDecl d{QStringLiteral("BSD"), db::Name("BSD_ZB"), db::Name("BSD_MX"), StockKind::Loss,
                                        {}, {db::Name("SCRQ"), db::Name("YXQX"), db::Name("YXQZ")},
                                        QStringLiteral("同步报损单失败,原因：")};
    return d;
}

const InventoryPostingDecl& OverflowPosting()
{
    // Found goods date their row and put it on the line's shelf, whichever way they post.
    static const InventoryPostingDecl d{QStringLiteral("BYD"),
                                        db::Name("BYD_ZB"),
                                        db::Name("BYD_MX"),
                                        StockKind::Overflow,
                                        {{db::Name("RKRQ"), db::Name("RQ")}},
                                        {db::Name("SCRQ"), db::Name("YXQX"), db::Name("YXQZ"), db::Name("HWBH")},
                                        QStringLiteral("同步报溢单失败,原因：")};
    return d;
}

// Posts the document with this id, or takes its posting back, as approve says. The declaration is
// rebuilt on each call because its stockLine callback refers to this call's connection and locals.
void PostInventoryDocument(db::Connection& c, const InventoryPostingDecl& decl, const PostingSettings& settings,
                           const QString& id, bool approve)
{
    PostingDeclaration k;
    k.kind = decl.kind;
    k.headerTable = decl.headerTable;
    k.headerColumns = {db::Name("ID"), db::Name("BMBM"), db::Name("CKBM"), db::Name("CKMC")};
    // Every header column that a later step copies into a stock row must be loaded here, since
    // stockLine reads it from run.header. The following loops skip columns already listed, so one
    // named by two lists is read once.
    for (const auto& [row, column] : decl.headerRowColumns)
        k.headerColumns << column;
    for (const auto& [row, column] : decl.approvalHeaderRowColumns)
        if (!k.headerColumns.contains(column))
            k.headerColumns << column;
    for (const db::Name& column : decl.headerColumns)
        if (!k.headerColumns.contains(column))
            k.headerColumns << column;
    k.approvalHeaderColumns = decl.approvalHeaderRowColumns;
    k.stockKindOf = decl.stockKindOf;
    k.linesTable = decl.linesTable;
    k.lineColumns = {db::Name("NB"), db::Name("YPBM"), db::Name("SCPH"), db::Name("RKPH"),
                     db::Name("CB"), db::Name("SL"),   db::Name("JE")};
    // The line columns copied to stock rows must be read as well; duplicates of the fixed seven
    // are skipped.
    for (const db::Name& column : decl.lineRowColumns)
        if (!k.lineColumns.contains(column))
            k.lineColumns << column;
    k.stockKind = decl.stockKind;
    // A loss that empties its batch writes off what the batch still held: its total follows.
    if (PolicyFor(decl.stockKind).takesRemainder) {
        // ZJE is read and listed as a cost column only for kinds whose policy takes the remainder;
        // for others the header total stays out of the posting.
        k.headerColumns << db::Name("ZJE");
        k.headerCostColumns = {{db::Name("ZJE"), 1}};
    }
    k.headerWarehouse = true;
    k.lineRowColumns = decl.lineRowColumns;
    k.traceCodes = false;
    // No step reads a stock row back while the lines are walked: on PostgreSQL their writes go
    // together, a statement per table.
    k.writesLinesTogether = true;
    // The stored department decides, resolved once per posting: a clinic section's stock is its
    // parent's.
    std::optional<QString> stockDept;
    const QList<QPair<db::Name, db::Name>> headerRowColumns = decl.headerRowColumns;
    // The callback captures the connection and stockDept by reference, so it may run only while
    // this function is active, which holds for the PostDocument call below. The first line
    // resolves the department and the others reuse it; an unset optional means not looked up yet,
    // which differs from an empty result.
    k.stockLine = [&c, &stockDept, headerRowColumns](const PostingRun& run, int, StockLine& s) {
        if (!stockDept) {
            const QString dept = text(run.header.value(QStringLiteral("BMBM")));
            stockDept = StockDepartmentOf(c, dept);
            // A department gone from the list has no stock of its own to move.
            if (stockDept->isEmpty())
                throw PostingError(QStringLiteral("部门(") + dept + QStringLiteral(")不存在！"));
        }
        s.BMBM = *stockDept;
        // Values are looked up under the upper-case column name. Prepending puts these header
        // values ahead of whatever the row's column list already holds.
        for (const auto& [row, column] : headerRowColumns)
            s.columns.prepend(qMakePair(row, run.header.value(column.text().toUpper())));
    };
    PostDocument(c, k, settings, id, approve);
}

// Returns the caption of one missing item, or an empty string when the line is complete. The tests
// run in order and a later one replaces an earlier: with SL 0, YXQX 24 and no YXQZ the answer is
// 有效期至, and the quantity is named only once the date is filled.
QString MissingInventoryLineItem(const RowSet& lines, int row)
{
    QString missing;
    // An empty SL converts to 0 and therefore counts as missing too.
    if (lines.value(row, QStringLiteral("SL")).toDouble() == 0)
        missing = QStringLiteral("数量");
    // Only lines with CB "A" must name a batch; other lines may leave SCPH empty.
    if (text(lines.value(row, QStringLiteral("CB"))) == QLatin1String("A") &&
        text(lines.value(row, QStringLiteral("SCPH"))).isEmpty())
        missing = QStringLiteral("生产批号");
    // An expiry date is demanded only where a shelf life is set; a null or zero YXQX converts to 0
    // and asks for nothing.
    if (lines.value(row, QStringLiteral("YXQX")).toInt() > 0 && lines.value(row, QStringLiteral("YXQZ")).isNull())
        missing = QStringLiteral("有效期至");
    return missing;
}

InventoryRules MakeInventoryRules(const SystemSettings& s)
{
    InventoryRules r;
    // The cast assigns just the PostingSettings base part; members that InventoryRules itself adds
    // keep their defaults until the caller sets them.
    static_cast<PostingSettings&>(r) = PostingSettingsOf(s);
    return r;
}

// Installs the hooks on the kind. The posting declaration is kept by pointer and must outlive the
// kind, as the statics from LossPosting and OverflowPosting do; the rules are moved into a shared
// constant copy, so later changes to the caller's settings have no effect here.
void UseInventoryRules(DocKind& kind, const InventoryPostingDecl& posting, InventoryRules rules, InventoryUpload upload)
{
    auto shared = std::make_shared<const InventoryRules>(std::move(rules));
    const InventoryPostingDecl* decl = &posting;
    kind.headerCheck = [](GoodsDocument& doc, QString& focus) {
        // The warehouse is tested before the keeper, and the first empty one ends the check, with
        // its column handed back in focus so that the window can go to that box.
        for (const auto& [column, label] : {std::pair{"CKBM", "仓库"}, std::pair{"JBRBM", "库管员"}}) {
            if (text(doc.headerValue(QString::fromLatin1(column))).isEmpty()) {
                focus = QString::fromLatin1(column);
                return warning(QStringLiteral("请先填写[") + QString::fromUtf8(label) + QStringLiteral("]！"));
            }
        }
        return PendingMessage{};
    };
    kind.lineCheck = [](GoodsDocument& doc, int row) {
        const QString missing = MissingInventoryLineItem(doc.lines(), row);
        if (!missing.isEmpty())
            return warning(QStringLiteral("当前行的[") + missing + QStringLiteral("]还没有填写呢！"));
        if (row == 0)
            FillBillSummary(doc.context().connection, doc.kind().K, doc.header(), 0,
                            text(doc.lines().value(0, QStringLiteral("YPMC"))));
        return PendingMessage{};
    };
    kind.beforeWrite = [shared, upload, decl](GoodsDocument& doc, DocSaveMode mode, QWidget* owner) {
        // Only the silent saves (print, export, approval) upload.
        if (mode == DocSaveMode::Button || shared->insuranceVendor != kRegionalVendor || !upload)
            return true;
        // The module is asked for at each save rather than when the hooks are installed, so one
        // started in the meantime is found. An unset provider is treated like a module that isn't
        // running.
        InsuranceModule* regional = shared->insurance ? shared->insurance() : nullptr;
        // The platform wants every report: without its module nothing is saved.
        if (!regional) {
            MsgBox(owner, decl->uploadFailure + QStringLiteral("医保接口没有启动"), QStringLiteral("提示："),
                   mb::IconWarning);
            return false;
        }
        // The upload's own result decides whether the save goes on, and it runs before the
        // document is written.
        return upload(*regional, owner, doc.header(), doc.lines());
    };
    kind.posting = [shared, decl](GoodsDocument& doc, bool approve) {
        // Posts by the document's current id, so the figures come from the stored document rather
        // than from the window's rows.
        PostInventoryDocument(doc.context().connection, *decl, *shared, doc.currentId(), approve);
    };
}

}  // namespace inventory
