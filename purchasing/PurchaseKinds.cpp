/*
 * Builds the declarations that tell the shared document code how each purchasing document is
 * stored, shown, checked and copied from others. A private builder fills one declaration field by
 * field; its public accessor runs that builder on the first call, hands the result to
 * DocumentKinds::Register and returns the same registered object from then on. The declarations
 * hold data together with callbacks, so the line rules travel with the tables and columns they
 * read. The kinds also lean on each other: the quantity column one kind stores is the one another
 * kind names as its copy source, so a renamed column has to be followed through the copySources
 * lists.
 */
#include "PurchaseKinds.h"

#include "Acceptance.h"
#include "PriceCorrectionLines.h"
#include "PriceCorrectionPosting.h"
#include "PurchaseOrder.h"
#include "PurchaseReturnLines.h"

#include "db/RowSet.h"
#include "ui/BLL_2.h"

namespace purchasing {

namespace {

const QString kHint = QStringLiteral("提示：");

// Null and blank-only values both come back empty, so a field holding spaces counts as not filled
// in. The trim also lets a padded code such as "A  " compare equal to "A".
QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

// Built during static initialisation, like kHint, whereas the declarations are built on first
// request. A first request made from another source file's static initialiser could run before
// these two exist, so ask for a kind only once main has started.
const UnapprovalRule kNotBooked = NotBookedRule();
// The argument is the SQL condition on the header under which the document still counts as
// unsettled. The order compares WJS with YJS, the stock-in EJS with XJS. Rounding to two places
// hides tiny differences, and coalesce makes null equal to 0: YJS 100 with WJS 100 holds, YJS 100
// with WJS 60 does not, and two nulls hold.
UnapprovalRule notSettled(const QString& holds) { return NotSettledRule(holds); }

// The header columns the stock-in's pickers list (the window's declared fields).
QList<RefColumn> headerColumns(const QString& handler, bool orderColumns)
{
    // The acceptance and the price correction use this list for their pickers too, so a change
    // here shows in all three kinds. Without the order columns it has 12 entries, with them 16.
    // The totals alone carry a fourth value, 2. The caller's handler text is the title of JBRMC,
    // because each source names that person differently.
    QList<RefColumn> c{{"ID", QStringLiteral("单据编号"), 16},
                       {"RQ", QStringLiteral("单据日期"), 18},
                       {"BMMC", QStringLiteral("部门"), 12},
                       {"DWMC", QStringLiteral("供货商"), 20},
                       {"ZSL", QStringLiteral("总数量"), 10, 2},
                       {"ZJE", QStringLiteral("总金额"), 10, 2},
                       {"ZSE", QStringLiteral("总税额"), 10, 2},
                       {"ZHJ", QStringLiteral("总合计"), 10, 2},
                       {"JBRMC", handler, 8}};
    // Passed as true just for the DHD sources; the other sources, SHD, YSD and RKD, pass false and
    // so never ask their header for DHDD, LXR, LXDH or HTH.
    if (orderColumns)
        c += QList<RefColumn>{{"DHDD", QStringLiteral("到货地点"), 16},
                              {"LXR", QStringLiteral("联系人"), 8},
                              {"LXDH", QStringLiteral("联系电话"), 12},
                              {"HTH", QStringLiteral("合同号"), 12}};
    // Appended after the optional block, so the maker, the approver and the note close the list
    // whether or not the order columns are in it.
    c += QList<RefColumn>{{"ZDR", QStringLiteral("制单人"), 8}, {"SHR", QStringLiteral("审核人"), 8}, {"BZ", QStringLiteral("备注"), 20}};
    return c;
}

// The one builder here that leaves positiveQuantity at the declaration's default, in keeping with
// its quantity label; the others switch it off. The settlement side, header check, posting and
// unapproval rules set here are exactly what PurchaseOrderKind removes again, so a new
// settlement-related member may have to be cleared there as well.
DocumentKindDecl order()
{
    DocumentKindDecl k;
    k.K = QStringLiteral("DHD");
    k.caption = QStringLiteral("采购订货单");
    k.headerTable = db::Name("DHD_ZB");
    k.linesTable = db::Name("DHD_MX");
    k.sides = {DocSideTable{db::Name("DHD_JS"), db::Name("XH")}};
    k.quantityLabel = QStringLiteral("数量(必须大于零)");
    k.quantityName = QStringLiteral("SL_DH");
    k.buyerLabel = QStringLiteral("采购人");
    k.posts = QStringLiteral("采购岗");
    k.saveBeforeApproveRight = true;
    k.headerCheck = CheckOrderHeader;
    k.posting = PostOrderPrepayment;
    // Inside the posting, so that a refusal there fails the unapproval with its reason.
    k.unapprovalRules = {kNotBooked, notSettled(QStringLiteral("round(coalesce(WJS,0),2)=round(coalesce(YJS,0),2)")),
                         {QStringLiteral("not exists (select 1 from RKD_ZB R where R.ID_DHD=DHD_ZB.ID)"),
                          QStringLiteral("该单已被采购入库单(%1)引用，不能取消审核！"),
                          QStringLiteral("select min(R.ID) from RKD_ZB R where R.ID_DHD=DHD_ZB.ID")}};
    k.unapprovalRulesInPosting = true;
    // There are no batch or expiry columns, which is why the kinds that copy from DHD_MX copy
    // without a batch. The stock-in takes WDSL, not SL, as the quantity: of a line of 100 with 60
    // already delivered it is offered 40.
    k.columns = {
        {"NB", "序号", true, false},
        {"YPBM", "药品编码", true, true},
        {"YPTM", "药品条码", true, false},
        {"YPMC", "药品名称", true, false},
        {"YPGG", "规格", true, false},
        {"JXMC", "剂型", true, false},
        {"CDMC", "产地", true, false},
        {"SCCJ", "生产厂家", true, false},
        {"PZWH", "批准文号", false, false},
        {"JLDW", "单位", true, false},
        {"SL", "数量", true, true},
        {"YJ", "原价", false, true},
        {"YJ_HS", "含税原价", false, true},
        {"ZK", "折扣(%)", false, true},
        {"DJ", "单价", true, true},
        {"DJ_HS", "含税单价", false, true},
        {"JE", "金额", true, true},
        {"RT", "税率(%)", false, true},
        {"SE", "税额", false, true},
        {"HJ", "价税合计", false, true},
        {"JS", "整件数", true, true},
        {"SS", "散装数", true, true},
        {"YDSL", "已到货数量", false, false},
        {"WDSL", "未到货数量", false, false},
        {"KCSL", "上游企业库存数量", false, false},
        {"PFJ", "批发价", true, false},
        {"LSJ", "零售价", true, false},
        {"HYJ", "会员价", true, false},
        {"DWMC", "进价最低供货商", false, false},
        {"BZ", "备注", true, true},
    };
    // Header table and title, separated by a comma. The title is written out in each builder
    // instead of being put together from the caption, since the two are not equal in every kind.
    k.billEntry = QStringLiteral("DHD_ZB,采购订货单");
    k.windowClass = QStringLiteral("TFormCG_DHD");
    k.review.approvalCentreUnderGsp = true;
    k.review.reviewView = true;
    return k;
}

// The receipt declares no side tables: it has neither settlement lines nor trace codes. Its line
// check is therefore the main rule it brings along, and it sits in MissingReceiptLineItem so that
// it can be called without a document.
DocumentKindDecl receipt()
{
    DocumentKindDecl k;
    k.K = QStringLiteral("SHD");
    k.caption = QStringLiteral("采购收货单");
    k.headerTable = db::Name("SHD_ZB");
    k.linesTable = db::Name("SHD_MX");
    k.quantityLabel = QStringLiteral("数量");
    k.quantityName = QStringLiteral("SL");
    k.buyerLabel = QStringLiteral("收货人");
    k.posts = QStringLiteral("收货岗");
    // A line not kept in stock may arrive with quantity 0: the line check judges the quantity.
    k.positiveQuantity = false;
    k.printTotal = QStringLiteral("ZJE");
    // Overwrites the three columns without looking at what they hold. That suits a document just
    // created; run on a loaded one, it would replace the results somebody had entered.
    k.defaults = [](GoodsDocument& d) {
        d.setHeaderValue(QStringLiteral("SHTX_JL"), QStringLiteral("相符"));
        d.setHeaderValue(QStringLiteral("YSGJ_JL"), QStringLiteral("合格"));
        d.setHeaderValue(QStringLiteral("DHYP_JL"), QStringLiteral("合格"));
    };
    // A default-constructed PendingMessage means the line has no finding. Otherwise the message
    // names a single item, for example 当前行的[生产批号]还没有填写呢！, so a line lacking several items is
    // reported again after each correction.
    k.lineCheck = [](GoodsDocument& d, int row) {
        const QString item = MissingReceiptLineItem(d.lines(), row);
        if (item.isEmpty())
            return PendingMessage{};
        return PendingMessage{QStringLiteral("当前行的[") + item + QStringLiteral("]还没有填写呢！"), kHint, mb::IconWarning};
    };
    // QYWD and DHWD are listed for the receipt alone. The list does not cover everything the lines
    // must carry: the line check also reads CB and YXQX, which have no column here.
    k.columns = {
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
        {"SCRQ", "生产日期", true, true},
        {"YXQZ", "有效期至", true, true},
        {"JLDW", "单位", true, false},
        {"SL", "数量", true, true},
        {"YJ", "原价", false, true},
        {"YJ_HS", "含税原价", false, true},
        {"ZK", "折扣(%)", false, true},
        {"DJ", "单价", true, true},
        {"DJ_HS", "含税单价", false, true},
        {"JE", "金额", true, true},
        {"RT", "税率(%)", false, true},
        {"SE", "税额", false, true},
        {"HJ", "价税合计", false, true},
        {"JS", "整件数", true, true},
        {"SS", "散装数", true, true},
        {"QYWD", "起运温度", true, true},
        {"DHWD", "到货温度", true, true},
        {"PFJ", "批发价", true, true},
        {"LSJ", "零售价", true, true},
        {"HYJ", "会员价", true, true},
        {"BZ", "备注", true, true},
    };
    k.billEntry = QStringLiteral("SHD_ZB,采购收货单");
    k.windowClass = QStringLiteral("TFormCG_SHD");
    return k;
}

DocumentKindDecl acceptance()
{
    DocumentKindDecl k;
    k.K = QStringLiteral("YSD");
    k.caption = QStringLiteral("采购验收单");
    k.headerTable = db::Name("YSD_ZB");
    k.linesTable = db::Name("YSD_MX");
    // The lines' inspection pictures, a row per line by its XH: they go with their line.
    DocSideTable pictures{db::Name("YSD_TP"), db::Name("SN")};
    // Set before the assignment to k.sides, which stores a copy: a later change to this local
    // would not reach the declaration.
    pictures.lineKey = db::Name("SN");
    k.sides = {pictures};
    k.quantityLabel = QStringLiteral("数量");
    k.quantityName = QStringLiteral("SL");
    k.buyerLabel = QStringLiteral("验收人");
    k.posts = QStringLiteral("验收岗");
    // With the general quantity rule off, the verdict on a line's quantity is left to the line
    // check below.
    k.positiveQuantity = false;
    k.printTotal = QStringLiteral("ZJE");
    k.lineDefaults = [](GoodsDocument& doc, int row) { SetAcceptanceLineDefaults(doc.lines(), row); };
    // The finding depends on the document's own date, not on today's, so checking an old document
    // again judges it by the same day. toDate drops any time of day, and an empty RQ reaches the
    // check as an invalid date.
    k.lineCheck = [](GoodsDocument& doc, int row) {
        return AcceptanceLineFinding(doc.lines(), row, doc.headerValue(QStringLiteral("RQ")).toDate());
    };
    // SL appears here as the arrived quantity. The stock-in copies HGSL from these lines instead,
    // a column of YSD_MX that this list does not show, so the list must not be taken for the
    // table's full set of columns.
    k.columns = {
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
        {"SCRQ", "生产日期", true, true},
        {"YXQZ", "有效期至", true, true},
        {"JLDW", "单位", true, false},
        {"DHRQ", "到货日期", true, true},
        {"SL", "到货数量", true, true},
        {"YJ", "原价", false, true},
        {"YJ_HS", "含税原价", false, true},
        {"ZK", "折扣(%)", false, true},
        {"DJ", "单价", true, true},
        {"DJ_HS", "含税单价", false, true},
        {"JE", "金额", true, true},
        {"RT", "税率(%)", false, true},
        {"SE", "税额", false, true},
        {"HJ", "价税合计", false, true},
        {"JS", "整件数", true, true},
        {"SS", "散装数", true, true},
        {"PFJ", "批发价", true, true},
        {"LSJ", "零售价", true, true},
        {"HYJ", "会员价", true, true},
    };
    // 参考: an approved order (its quantities, no batch) or receipt (with its batch and tax rate),
    // each not yet taken and claimed by the acceptance's save.
    k.copySources = {
        {RefSource::DHD, db::Name("DHD_MX"), db::Name("SL"), RefPickMode::Unreferenced, false, true, false,
         headerColumns(QStringLiteral("采购人"), true)},
        {RefSource::SHD, db::Name("SHD_MX"), db::Name("SL"), RefPickMode::Unreferenced, true, true, false,
         headerColumns(QStringLiteral("收货人"), false)},
    };
    // The opener's table names the kind so.
    k.billEntry = QStringLiteral("YSD_ZB,采购验改单");
    k.windowClass = QStringLiteral("TFormCG_YSD");
    return k;
}

// The order of the side tables is part of the contract: TSettledPurchaseForm reads side 0 as
// settlement lines and side 1 as trace codes. Swapping them would make the form treat trace codes
// as payments. In the copy sources, the first flag after the pick mode goes with the batch, off
// for orders, which have none; the last goes with the warehouse and is set just for earlier
// stock-ins.
DocumentKindDecl stockIn()
{
    DocumentKindDecl k;
    k.K = QStringLiteral("RKD");
    k.caption = QStringLiteral("采购入库单");
    k.headerTable = db::Name("RKD_ZB");
    k.linesTable = db::Name("RKD_MX");
    // Settlement lines, then the trace codes (JG_JGDTB rows of kind "RKD" and the number).
    k.sides = {DocSideTable{db::Name("RKD_JS"), db::Name("XH"), {}, {}},
               DocSideTable{db::Name("JG_JGDTB"), db::Name("NB"), db::Name("DJLX"), db::Name("DJID")}};
    k.recheckState = true;
    // In the claim: a lost claim earns the refusal.
    k.unapprovalRules = {kNotBooked, notSettled(QStringLiteral("round(coalesce(EJS,0),2)=round(coalesce(XJS,0),2)"))};
    // A line of no quantity is kept: a copied order line may have nothing left to come.
    k.positiveQuantity = false;
    k.quantityName = QStringLiteral("SL");
    k.buyerLabel = QStringLiteral("入库人");
    k.posts = QStringLiteral("库管岗");
    k.printTotal = QStringLiteral("YJS");
    k.columns = {
        {"NB", "序号", true, false},
        {"YPBM", "药品编码", true, true},
        {"YPTM", "药品条码", true, false},
        {"YPMC", "药品名称", true, false},
        {"YPGG", "规格", true, false},
        {"JXMC", "剂型", true, false},
        {"CDMC", "产地", true, false},
        {"SCCJ", "生产厂家", true, false},
        {"PZWH", "批准文号", false, false},
        {"SSXK", "上市许可持有人", false, false},
        {"SCPH", "生产批号", true, true},
        {"SCRQ", "生产日期", true, true},
        {"YXQZ", "有效期至", true, true},
        {"JLDW", "单位", true, false},
        {"SL", "数量", true, true},
        {"YJ", "原价", false, true},
        {"YJ_HS", "含税原价", false, true},
        {"ZK", "折扣(%)", false, true},
        {"DJ", "单价", true, true},
        {"DJ_HS", "含税单价", false, true},
        {"JE", "金额", true, true},
        {"RT", "税率(%)", false, true},
        {"SE", "税额", false, true},
        {"HJ", "价税合计", false, true},
        {"ZKJE", "折扣额", false, false},
        {"PFJ", "批发价", false, true},
        {"LSJ", "零售价", false, true},
        {"HYJ", "会员价", false, true},
        {"JS", "整件数", true, true},
        {"SS", "散装数", true, true},
        {"CKBM", "仓库编码", false, true},
        {"CKMC", "仓库名称", false, false},
        {"HWBH", "货位编号", true, true},
        {"YXFL", "营销分类", true, true},
        {"YBBM", "医保编码", false, false},
        {"RKPH", "入库批号", false, true},
        {"BZ", "备注", true, true},
    };
    // The names refer to entries of the column list above, so renaming a column there means
    // renaming it here too.
    k.ellipsisFields = {QStringLiteral("CKBM"), QStringLiteral("SL")};
    k.upDownFields = {QStringLiteral("ZK")};
    // Orders (the undelivered WDSL) and acceptances (the qualified HGSL, batch and sale prices of
    // the line) are offered until copied; earlier stock-ins (SL, batch, their warehouses) always.
    k.copySources = {
        {RefSource::DHD, db::Name("DHD_MX"), db::Name("WDSL"), RefPickMode::Unreferenced, false, false, false,
         headerColumns(QStringLiteral("采购人"), true)},
        {RefSource::YSD, db::Name("YSD_MX"), db::Name("HGSL"), RefPickMode::Unreferenced, true, true, false,
         headerColumns(QStringLiteral("验收人"), false)},
        {RefSource::RKD, db::Name("RKD_MX"), db::Name("SL"), RefPickMode::Plain, true, false, true,
         headerColumns(QStringLiteral("入库人"), false)},
    };
    k.movementKinds = {QStringLiteral("采购入库单")};
    k.billEntry = QStringLiteral("RKD_ZB,采购入库单");
    k.windowClass = QStringLiteral("TFormCG_RKD");
    return k;
}

DocumentKindDecl openingStock()
{
    DocumentKindDecl k;
    k.K = QStringLiteral("QCKCD");
    k.caption = QStringLiteral("期初药品库存单");
    k.headerTable = db::Name("QCKCD_ZB");
    k.linesTable = db::Name("QCKCD_MX");
    // The trace codes are side 0 here, not side 1 as in the stock-in and the return, because this
    // kind has no settlement lines. Code shared between the kinds cannot assume one index.
    // JG_JGDTB holds the codes of several document kinds, so the kind and number columns are named
    // as well; a settlement table belongs to one kind and leaves them empty.
    k.sides = {DocSideTable{db::Name("JG_JGDTB"), db::Name("NB"), db::Name("DJLX"), db::Name("DJID")}};
    k.recheckState = true;
    // No settlement rule is needed, as the kind has no settlement lines.
    k.unapprovalRules = {NotCarriedOpeningRule()};
    // Zero is refused by the line check; a negative quantity passes.
    k.positiveQuantity = false;
    k.quantityLabel = QStringLiteral("数量");
    k.quantityName = QStringLiteral("SL");
    k.printTotal = QStringLiteral("ZJE");
    // PZWH has both flags on here, while the other kinds have them off. JCSL and JRSL occur in
    // this kind alone.
    k.columns = {
        {"NB", "序号", true, false},
        {"YPBM", "药品编码", true, true},
        {"YPTM", "药品条码", true, false},
        {"YPMC", "药品名称", true, false},
        {"YPGG", "规格", true, false},
        {"JXMC", "剂型", true, false},
        {"CDMC", "产地", true, false},
        {"SCCJ", "生产厂家", true, false},
        {"PZWH", "批准文号", true, true},
        {"SCPH", "生产批号", true, true},
        {"RKPH", "入库批号", false, true},
        {"SCRQ", "生产日期", true, true},
        {"YXQZ", "有效期至", true, true},
        {"JLDW", "单位", true, false},
        {"SL", "数量", true, true},
        {"JS", "整件数", true, true},
        {"SS", "散装数", true, true},
        {"DJ", "单价", true, true},
        {"JE", "金额", true, true},
        {"JCSL", "借出数量", false, true},
        {"JRSL", "借入数量", false, true},
        {"CKBM", "仓库编码", false, true},
        {"CKMC", "仓库名称", false, false},
        {"HWBH", "货位编号", true, true},
    };
    k.ellipsisFields = {QStringLiteral("CKBM"), QStringLiteral("SL")};
    // This name and the one in billEntry are 期初库存单, while the caption reads 期初药品库存单. Neither can
    // be derived from k.caption.
    k.movementKinds = {QStringLiteral("期初库存单")};
    k.billEntry = QStringLiteral("QCKCD_ZB,期初库存单");
    k.windowClass = QStringLiteral("TFormQC_KCD");
    return k;
}


// The purchase return: goods leave the stock rows its lines name, back to the supplier. Its
// settlement lines, then the outgoing trace codes (JG_JGDTB rows of kind "THD").
DocumentKindDecl purchaseReturn()
{
    DocumentKindDecl k;
    k.K = QStringLiteral("THD");
    k.caption = QStringLiteral("采购退货单");
    k.headerTable = db::Name("THD_ZB");
    k.linesTable = db::Name("THD_MX");
    // Same order as in the stock-in, settlement first and trace codes second, because both kinds
    // are served by the side indexes of TSettledPurchaseForm.
    k.sides = {DocSideTable{db::Name("THD_JS"), db::Name("XH"), {}, {}},
               DocSideTable{db::Name("JG_JGDTB"), db::Name("NB"), db::Name("DJLX"), db::Name("DJID")}};
    k.recheckState = true;
    // The line check judges the quantity: a line not kept in stock needs none.
    k.positiveQuantity = false;
    k.quantityName = QStringLiteral("SL");
    k.buyerLabel = QStringLiteral("退货人");
    k.posts = QStringLiteral("库管岗");
    k.printTotal = QStringLiteral("YJS");
    // SCRQ, YXQZ, CKBM and HWBH have their last flag off, where the stock-in has it on: these
    // values come with the stock row a line takes from. The form opens the production date, the
    // expiry and the warehouse to typing when negative stock is allowed.
    k.columns = {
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
        {"SCRQ", "生产日期", true, false},
        {"YXQZ", "有效期至", true, false},
        {"JLDW", "单位", true, false},
        {"SL", "数量", true, true},
        {"YJ", "原价", false, true},
        {"YJ_HS", "含税原价", false, true},
        {"ZK", "折扣(%)", false, true},
        {"DJ", "单价", true, true},
        {"DJ_HS", "含税单价", false, true},
        {"JE", "金额", true, true},
        {"RT", "税率(%)", false, true},
        {"SE", "税额", false, true},
        {"HJ", "价税合计", false, true},
        {"ZKJE", "折扣额", false, false},
        {"JS", "整件数", true, true},
        {"SS", "散装数", true, true},
        {"CKBM", "仓库编码", false, false},
        {"CKMC", "仓库名称", false, false},
        {"RKPH", "入库批号", false, true},
        {"HWBH", "货位编号", true, false},
    };
    // The batch cell's "..." is the batch picker, the quantity cell's the line's trace codes.
    k.ellipsisFields = {QStringLiteral("SCPH"), QStringLiteral("SL")};
    k.upDownFields = {QStringLiteral("ZK")};
    k.movementKinds = {QStringLiteral("采购退货单")};
    k.billEntry = QStringLiteral("THD_ZB,采购退货单");
    k.windowClass = QStringLiteral("TFormCG_THD");
    k.review.approvalCentreUnderGsp = true;
    k.review.reviewView = true;
    return k;
}

// The price correction: batches in stock re-valued, no quantity moved. Its settlement lines; no
// trace codes, no review view. The line rule and totals are its own (DJ = YJ − XJ, JE = SL × DJ),
// the save's checks the return's (a stocked line needs a warehouse and a quantity, a batch-managed
// one its batch); the posting (UsePriceCorrectionRules) needs the login's settings.
DocumentKindDecl priceCorrection()
{
    DocumentKindDecl k;
    k.K = QStringLiteral("CJD");
    k.caption = QStringLiteral("采购冲价单");
    k.headerTable = db::Name("CJD_ZB");
    k.linesTable = db::Name("CJD_MX");
    DocSideTable settlement{db::Name("CJD_JS"), db::Name("XH"), {}, {}};
    // The header's amounts rewrite them: their changes alone ask nothing at closing.
    settlement.askedOnClose = false;
    k.sides = {settlement};
    k.recheckState = true;
    // The line check judges the quantity: a negative one passes, a line not kept in stock needs none.
    k.positiveQuantity = false;
    k.quantityName = QStringLiteral("SL");
    k.buyerLabel = QStringLiteral("经办人");
    k.posts = QStringLiteral("库管岗");
    k.printTotal = QStringLiteral("YJS");
    k.subtotalColumn = QStringLiteral("JE");
    // There are no tax, discount or package columns, as a line holds just a quantity and two
    // prices. With SL 5, YJ 12 and XJ 10, DJ is 2 and JE is 10; with XJ 13, DJ is -1 and JE is -5,
    // so both signs are normal here.
    k.columns = {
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
        {"SCRQ", "生产日期", true, false},
        {"YXQZ", "有效期至", true, false},
        {"JLDW", "单位", true, false},
        {"SL", "数量", true, true},
        {"YJ", "原价", true, true},
        {"XJ", "现价", true, true},
        {"DJ", "差价", true, true},
        {"JE", "差额", true, true},
        {"CKBM", "仓库编码", false, false},
        {"CKMC", "仓库名称", false, false},
    };
    // The batch cell's "..." is the batch picker.
    k.ellipsisFields = {QStringLiteral("SCPH")};
    // 参考: an approved stock-in's lines, its batches and receipt batches with them.
    k.copySources = {{RefSource::RKD, db::Name("RKD_MX"), db::Name("SL"), RefPickMode::Plain, true, false, false,
                      headerColumns(QStringLiteral("入库人"), false)}};
    // No quantity moves: the stock ledger lists no row of it.
    k.billEntry = QStringLiteral("CJD_ZB,采购冲价单");
    k.windowClass = QStringLiteral("TFormCG_CJD");
    // This call and the next add their callbacks to the declaration itself, so they must run
    // before it is returned and registered.
    UsePriceCorrectionLines(k);
    UsePurchaseReturnChecks(k, ReturnChecks{});
    // An assignment, not an append: standing after the two calls, it decides the final list
    // whatever they may have put there.
    k.unapprovalRules = PriceCorrectionUnapprovalRules();
    k.unapprovalRulesInPosting = true;
    return k;
}
}  // namespace

// Names one item the receipt line still lacks, or returns an empty string. The tests run without
// else and each overwrites the result of the one before, so the last that fails wins. A line with
// CB "A", SL 0, no SCPH, YXQX 24 and no YXQZ yields 有效期至; once that is entered it yields 生产批号, and
// then 数量. Reordering the tests changes which item the user is asked for first.
QString MissingReceiptLineItem(const RowSet& lines, int row)
{
    const QString cb = text(lines.value(row, QStringLiteral("CB")));
    QString item;
    // Just an exact 0 counts as missing, and a null reads as 0 too; a negative quantity passes. CB
    // "N" exempts a line from this test but not from the expiry test below.
    if (cb != QLatin1String("N") && lines.value(row, QStringLiteral("SL")).toDouble() == 0)
        item = QStringLiteral("数量");
    if (cb == QLatin1String("A") && text(lines.value(row, QStringLiteral("SCPH"))).isEmpty())
        item = QStringLiteral("生产批号");
    // An expiry date is asked for only when YXQX is above 0. A null YXQX reads as 0 and asks for
    // nothing, and a null or unreadable YXQZ converts to an invalid date and counts as missing.
    if (lines.value(row, QStringLiteral("YXQX")).toInt() > 0 && !lines.value(row, QStringLiteral("YXQZ")).toDate().isValid())
        item = QStringLiteral("有效期至");
    return item;
}

// The static local runs order() and the registration once, even when several threads make the
// first call together. Callers may keep the reference, since each later call returns the same
// object. The accessors below follow the same pattern.
const DocumentKindDecl& OrderDocumentKind()
{
    static const DocumentKindDecl& k = DocumentKinds::Register(order());
    return k;
}

// The order without its settlement side, header check, posting and unapproval rules. It returns a
// copy by value, so clearing these members leaves the registered declaration untouched. Getting
// the copy also registers the order kind if nothing has done so yet.
DocKind PurchaseOrderKind()
{
    DocKind k = OrderDocumentKind();
    k.sides.clear();
    k.headerCheck = nullptr;
    k.posting = nullptr;
    k.unapprovalRules.clear();
    return k;
}

const DocumentKindDecl& ReceiptKind()
{
    static const DocumentKindDecl& k = DocumentKinds::Register(receipt());
    return k;
}

const DocumentKindDecl& AcceptanceKind()
{
    static const DocumentKindDecl& k = DocumentKinds::Register(acceptance());
    return k;
}

const DocumentKindDecl& StockInKind()
{
    static const DocumentKindDecl& k = DocumentKinds::Register(stockIn());
    return k;
}

const DocumentKindDecl& OpeningStockKind()
{
    static const DocumentKindDecl& k = DocumentKinds::Register(openingStock());
    return k;
}

const DocumentKindDecl& PurchaseReturnKind()
{
    static const DocumentKindDecl& k = DocumentKinds::Register(purchaseReturn());
    return k;
}

const DocumentKindDecl& PriceCorrectionKind()
{
    static const DocumentKindDecl& k = DocumentKinds::Register(priceCorrection());
    return k;
}

// Calling this registers whichever kinds are not registered yet; a braced list is evaluated from
// left to right, so they register in the order written. A kind whose accessor was called earlier
// keeps its earlier registration. The pointers refer to the accessors' static objects: the caller
// must not delete them. A new kind needs its accessor added here to be registered along with the
// rest.
QList<const DocumentKindDecl*> PurchaseKinds()
{
    return {&OrderDocumentKind(), &ReceiptKind(),       &AcceptanceKind(),     &StockInKind(),
            &OpeningStockKind(),  &PurchaseReturnKind(), &PriceCorrectionKind()};
}

}  // namespace purchasing
