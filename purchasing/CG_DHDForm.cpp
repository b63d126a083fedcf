#include "CG_DHDForm.h"

#include "ui/DataGrid.h"

namespace purchasing {

DocKind PurchaseOrderKind()
{
    DocKind k;
    k.K = QStringLiteral("DHD");
    k.caption = QStringLiteral("采购订货单");
    k.headerTable = db::Name("DHD_ZB");
    k.linesTable = db::Name("DHD_MX");
    k.quantityLabel = QStringLiteral("数量(必须大于零)");
    k.quantityName = QStringLiteral("SL_DH");
    k.buyerLabel = QStringLiteral("采购人");
    k.posts = QStringLiteral("采购岗");
    k.saveBeforeApproveRight = true;
    return k;
}

TFormCG_DHD::TFormCG_DHD(QWidget* owner, TFormDM& dm, bool asTab)
    : TPurchaseDocumentForm(owner, dm, QStringLiteral("FormCG_DHD"), PurchaseOrderKind(), asTab)
{
    // The lines' default layout before the operator's own.
    setDefaultColumns({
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
    });
    start();
}

}  // namespace purchasing
