/*
 * Declares the four sales document kinds as data: tables, side tables, rules, columns and hooks
 * that the general document code works from. Each builder starts from common() and then sets what
 * differs, so the delivery note and the return are close twins, the order adds posting, and the
 * replenishment request is the leanest. The public functions build and register a kind on their
 * first call and return the same registered object afterwards.
 */
#include "SalesKinds.h"

#include "SalesLines.h"
#include "SalesOrderPosting.h"

#include <QDateTime>

namespace sales {

// The extern declaration in the header gives this constant external linkage; without that include
// a namespace-level const would be local to this file.
const QString kInsuranceKeepsDocument = QStringLiteral("该单已有医保结算记录，不能删除！");

namespace {

// The delivery note and the return share this one table, so its rows are found by DJLX together
// with DJID, where the settlement tables are separate for each kind.
DocSideTable traceCodes() { return DocSideTable{db::Name("JG_JGDTB"), db::Name("NB"), db::Name("DJLX"), db::Name("DJID")}; }

// The insurance settlement of the document: the note's checkout writes it, a return only shows its
// own. Either keeps its document: deleting it would orphan the record of money that moved.
DocSideTable insurance(bool written)
{
    // The second name stays empty: the settlement lines and trace codes name a row number column
    // there, the insurance record has none.
    DocSideTable s{db::Name("YB_JSXX"), {}, db::Name("DJLX"), db::Name("DJID")};
    s.written = written;
    s.keepsDocument = kInsuranceKeepsDocument;
    return s;
}

// The due date from the date and the term in days, at every save.
std::function<void(GoodsDocument&)> dueDate(const QString& term, const QString& due)
{
    // The column names are captured by value because the function is stored in the declaration and
    // runs long after dueDate has returned; captured references would dangle.
    return [term, due](GoodsDocument& d) {
        const QDateTime date = d.headerValue(QStringLiteral("RQ")).toDateTime();
        // An empty term is no days: the due date is the document's own.
        const QVariant days = d.headerValue(term);
        // A term of 30 gives RQ plus 30 days. Text that is no number converts to 0 and so acts
        // like an empty term. Without a valid RQ the due date keeps its old value.
        if (date.isValid())
            d.setHeaderValue(due, date.addDays(days.isNull() ? 0 : days.toInt()));
    };
}

// The columns up to the package size (GG) and maker; the note also shows the licence holder, so its
// batch is the eleventh column and the return's the tenth.
QList<DocColumn> medicineColumns(bool licenceHolder)
{
    // Nine columns come before the optional licence holder, and each kind appends its batch column
    // right after this list. A column added here therefore shifts the batch and everything behind
    // it in both the note and the return.
    QList<DocColumn> c{
        {"NB", "序号", true, false},       {"YPBM", "药品编码", true, true},  {"YPTM", "药品条码", true, false},
        {"YPMC", "药品名称", true, false}, {"YPGG", "规格", true, false},     {"JXMC", "剂型", true, false},
        {"CDMC", "产地", true, false},     {"SCCJ", "生产厂家", true, false}, {"PZWH", "批准文号", false, false},
    };
    if (licenceHolder)
        c.append({"SSXK", "上市许可持有人", false, false});
    return c;
}

// Shared by the note, the return and the order, so a change here reaches all three. The
// replenishment request lists its own DJ and JE instead. The list is built at program start, so
// the kind functions must not be called from another file's static initialiser, which may run
// earlier.
const QList<DocColumn> kPriceColumns{
    {"YJ", "原价", false, true},    {"YJ_HS", "含税原价", false, true}, {"ZK", "折扣(%)", true, true},
    {"DJ", "单价", true, true},     {"DJ_HS", "含税单价", true, true},  {"JE", "金额", true, true},
    {"RT", "税率(%)", false, true}, {"SE", "税额", false, true},        {"HJ", "价税合计", true, true},
};

// Must be called before a builder's own settings: the order replaces quantityLabel and the request
// replaces buyerLabel, and a later call would undo both.
void common(DocumentKindDecl& k, const QString& code, const QString& caption, const QString& windowClass)
{
    k.K = code;
    k.caption = caption;
    k.quantityLabel = QStringLiteral("数量");
    // The note and the return list XS in their columns and not SL; on a delivery note SL is XS
    // times the doses.
    k.quantityName = QStringLiteral("SL");
    k.buyerLabel = QStringLiteral("业务员");
    k.partnerLabel = QStringLiteral("客户");
    k.posts = QStringLiteral("销售岗");
    // For the delivery note this gives "XSD_ZB,销售出库单": the header table's name, a comma and the
    // caption.
    k.billEntry = code + QStringLiteral("_ZB,") + caption;
    k.windowClass = windowClass;
    k.lineCalculation = SalesLineCalculation;
    // A sale's prices are no costs.
    k.costColumns.clear();
}

// The one kind that shows the licence holder, the lowest and highest price and the second
// reviewer. Batch dates and warehouse are filled from the stock row that ChooseSalesBatch takes.
DocumentKindDecl deliveryNote()
{
    DocumentKindDecl k;
    common(k, QStringLiteral("XSD"), QStringLiteral("销售出库单"), QStringLiteral("TFormXS_XSD"));
    k.headerTable = db::Name("XSD_ZB");
    k.linesTable = db::Name("XSD_MX");
    // Written in this order after the lines: settlement lines, the insurance row, trace codes.
    k.sides = {DocSideTable{db::Name("XSD_JS"), db::Name("XH")}, insurance(true), traceCodes()};
    k.recheckState = true;
    // In the claim: a lost claim earns the refusal.
    k.unapprovalRules = {NotBookedRule(), NotSettledRule(QStringLiteral("round(coalesce(EJS,0),2)=round(coalesce(XJS,0),2)"))};
    // A gift and a line not kept in stock may have no quantity: the line check judges it.
    k.positiveQuantity = false;
    k.prepareHeader = dueDate(QStringLiteral("SKQX"), QStringLiteral("SKQZ"));
    k.columns = medicineColumns(true);
    k.columns += QList<DocColumn>{
        {"SCPH", "生产批号", true, true}, {"SCRQ", "生产日期", true, false}, {"YXQZ", "有效期至", true, false},
        {"JLDW", "单位", true, false},    {"XS", "数量", true, true},
    };
    // Columns are appended in the order of the list, so the prices stand between the quantity and
    // the note's remaining columns.
    k.columns += kPriceColumns;
    k.columns += QList<DocColumn>{
        {"DJ_LSJ", "零售价", false, false}, {"DJ_ZDJ", "最低价", false, false}, {"DJ_ZGJ", "最高价", false, false},
        {"ZP", "赠品", true, false},        {"DZ", "打折", false, true},        {"ZKJE", "折扣额", false, false},
        {"CBJJ", "成本均价", false, false}, {"XSCB", "销售成本", false, false}, {"XSML", "销售毛利", false, false},
        {"JS", "整件数", true, false},      {"SS", "散装数", true, false},      {"CKBM", "仓库编码", false, false},
        {"CKMC", "仓库名称", false, false}, {"HWBH", "货位编号", true, false},  {"YXFL", "营销分类", false, false},
        {"TSFL", "特殊药品分类", false, false}, {"BZQK", "包装情况", false, true}, {"ZLZK", "质量状况", false, true},
        {"FHJL", "复核结论", false, true},  {"FHR2", "复核人二", false, false}, {"Notes", "备注", true, true},
    };
    k.ellipsisFields = {QStringLiteral("SCPH"), QStringLiteral("XS")};
    // Written out separately from the caption: a changed caption does not change this name.
    k.movementKinds = {QStringLiteral("销售出库单")};
    k.review.approvalCentreUnderGsp = true;
    k.review.reviewView = true;
    return k;
}

// Mirrors the delivery note with its own tables, and adds the inspection result, second inspector
// and return reason. The price limits and the licence holder are left out.
DocumentKindDecl salesReturn()
{
    DocumentKindDecl k;
    common(k, QStringLiteral("XTD"), QStringLiteral("销售退货单"), QStringLiteral("TFormXS_THD"));
    k.headerTable = db::Name("XTD_ZB");
    k.linesTable = db::Name("XTD_MX");
    k.sides = {DocSideTable{db::Name("XTD_JS"), db::Name("XH")}, insurance(false), traceCodes()};
    k.recheckState = true;
    // The comparison works at two decimals and takes null as 0, so EJS null against XJS 0, or
    // 100.004 against 100.00, counts as equal.
    k.unapprovalRules = {NotBookedRule(), NotSettledRule(QStringLiteral("round(coalesce(EJS,0),2)=round(coalesce(XJS,0),2)"))};
    k.positiveQuantity = false;
    // The return's term and due date are in FKQX and FKQZ, where the note has SKQX and SKQZ; the
    // rule for the date is the same.
    k.prepareHeader = dueDate(QStringLiteral("FKQX"), QStringLiteral("FKQZ"));
    k.columns = medicineColumns(false);
    // SCRQ and YXQZ have their last flag set here but not on the note: a return's batch is typed
    // or scanned later, while the note copies these dates from stock.
    k.columns += QList<DocColumn>{
        {"SCPH", "生产批号", true, true}, {"SCRQ", "生产日期", true, true}, {"YXQZ", "有效期至", true, true},
        {"JLDW", "单位", true, false},    {"XS", "数量", true, true},
    };
    k.columns += kPriceColumns;
    k.columns += QList<DocColumn>{
        {"ZP", "赠品", true, false},        {"DZ", "打折", false, true},        {"ZKJE", "折扣额", false, false},
        {"CBJJ", "成本均价", false, false}, {"XSCB", "销售成本", false, false}, {"XSML", "销售毛利", false, false},
        {"JS", "整件数", true, false},      {"SS", "散装数", true, false},      {"CKBM", "仓库编码", false, false},
        {"CKMC", "仓库名称", false, false}, {"HWBH", "货位编号", true, false},  {"BZQK", "包装情况", false, true},
        {"ZLZK", "质量状况", false, true},  {"YSJL", "验收结论", false, true},  {"YSR2", "验收人二", false, false},
        {"THYY", "退货原因", true, true},
    };
    k.ellipsisFields = {QStringLiteral("SCPH"), QStringLiteral("XS")};
    k.movementKinds = {QStringLiteral("销售退货单")};
    k.review.approvalCentreUnderGsp = true;
    k.review.reviewView = true;
    return k;
}

// Has no batch, warehouse or location columns, since ChooseSalesBatch does nothing for an order.
// It also has neither insurance nor trace code side tables.
DocumentKindDecl salesOrder()
{
    DocumentKindDecl k;
    common(k, QStringLiteral("XDD"), QStringLiteral("销售订货单"), QStringLiteral("TFormXS_DHD"));
    k.headerTable = db::Name("XDD_ZB");
    k.linesTable = db::Name("XDD_MX");
    k.sides = {DocSideTable{db::Name("XDD_JS"), db::Name("XH")}};
    k.quantityLabel = QStringLiteral("数量(必须大于零)");
    // In the claim, and the delivered lines once more after the posting's locks.
    k.unapprovalRules = SalesOrderUnapprovalRules();
    // Captures nothing: the connection and document id are read when the posting runs, so the one
    // registered function serves any open order.
    k.posting = [](GoodsDocument& doc, bool approve) { PostSalesOrder(doc.context().connection, doc.currentId(), approve); };
    k.columns = {
        {"NB", "序号", true, false},       {"YPBM", "药品编码", true, true},   {"YPTM", "药品条码", true, false},
        {"YPMC", "药品名称", true, false}, {"YPGG", "规格", true, false},      {"JXMC", "剂型", true, false},
        {"CDMC", "产地", true, false},     {"SCCJ", "生产厂家", true, false},  {"PZWH", "批准文号", false, false},
        {"JLDW", "单位", true, false},     {"SL", "数量", true, true},
    };
    k.columns += kPriceColumns;
    // YFSL and WFSL split the ordered quantity into delivered and undelivered; a new line starts
    // with all of it in WFSL.
    k.columns += QList<DocColumn>{
        {"DJ_LSJ", "零售价", false, false}, {"ZP", "赠品", true, false},          {"JS", "整件数", true, false},
        {"SS", "散装数", true, false},      {"YFSL", "已发货数量", true, false}, {"WFSL", "未发货数量", true, false},
        {"KYSL", "库存数量", true, false},
    };
    k.review.approvalCentreUnderGsp = true;
    k.review.reviewView = true;
    return k;
}

// Has no side tables, no rules for taking back an approval and no review settings of its own.
DocumentKindDecl replenishment()
{
    DocumentKindDecl k;
    common(k, QStringLiteral("BHD"), QStringLiteral("销售补货单"), QStringLiteral("TFormXS_BHD"));
    k.headerTable = db::Name("BHD_ZB");
    k.linesTable = db::Name("BHD_MX");
    k.buyerLabel = QStringLiteral("经办人");
    // The approve button saves the request before it asks for the right; the claim (SH, SHR) is
    // all its approval writes.
    k.saveBeforeApproveRight = true;
    k.posting = [](GoodsDocument&, bool) {};
    k.quantityLabel = QStringLiteral("数量(必须大于零)");
    k.printTotal = QStringLiteral("ZJE");
    // No tax or discount columns: ChooseSalesPrice gives a request line the retail price and an
    // amount of quantity times price.
    k.columns = {
        {"NB", "序号", true, false},       {"YPBM", "药品编码", true, true},  {"YPTM", "药品条码", true, false},
        {"YPMC", "药品名称", true, false}, {"YPGG", "规格", true, false},     {"JXMC", "剂型", true, false},
        {"CDMC", "产地", true, false},     {"SCCJ", "生产厂家", true, false}, {"PZWH", "批准文号", false, false},
        {"JLDW", "单位", true, false},     {"SL", "数量", true, true},        {"JS", "整件数", true, true},
        {"SS", "散装数", true, true},      {"DJ", "单价", true, false},       {"JE", "金额", true, false},
        {"BZ", "备注", true, true},
    };
    return k;
}

}  // namespace

// The static reference makes the language run the builder and the registration once, even with
// several threads calling. It refers to the object that Register returns, not to the temporary
// passed in, so that object must live as long as the program uses the kind.
const DocumentKindDecl& DeliveryNoteKind()
{
    static const DocumentKindDecl& k = DocumentKinds::Register(deliveryNote());
    return k;
}

const DocumentKindDecl& SalesReturnKind()
{
    static const DocumentKindDecl& k = DocumentKinds::Register(salesReturn());
    return k;
}

const DocumentKindDecl& SalesOrderKind()
{
    static const DocumentKindDecl& k = DocumentKinds::Register(salesOrder());
    return k;
}

const DocumentKindDecl& ReplenishmentKind()
{
    static const DocumentKindDecl& k = DocumentKinds::Register(replenishment());
    return k;
}

// A kind is registered when its own function first runs. Calling this one makes sure that all four
// are registered, in the order listed.
QList<const DocumentKindDecl*> SalesKinds()
{
    return {&DeliveryNoteKind(), &SalesReturnKind(), &SalesOrderKind(), &ReplenishmentKind()};
}

}  // namespace sales
