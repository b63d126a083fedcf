// The transfer records over approved transfers (DBD): the transferred-drug acceptance record of
// the receiving department and the transfer delivery record. Both list by the receiving
// department and show, on a double click, the inspection pictures of the row's batch.
#include "GridDoubleClick.h"
#include "RecordFields.h"

#include "AcceptancePictures.h"

#include "base/Prompter.h"
#include "session/DMForm.h"
#include "ui/DataGrid.h"
#include "ui/WindowRegistry.h"

#include <QComboBox>
#include <QLabel>
#include <QTableView>

namespace gsp {

namespace {

using namespace fields;

const QString kPictureClass = QStringLiteral("TFormGSP_CheckPic");

// The inspection pictures of the current row's medicine and batch, for viewing only: the record
// stores nothing, so nothing may look changed there.
void ShowBatchPictures(TRegisterListForm& list)
{
    if (!list.queried() || list.rows().count() == 0)
        return;
    const int row = list.currentRow();
    if (!WindowRegistry::Require(kPictureClass, QStringLiteral("检验报告图片"), &list))
        return;
    const std::optional<AcceptancePictures> found =
        LatestAcceptancePictures(list.dm().MainConnection, list.rows().value(row, QStringLiteral("YPBM")).toString(),
                                 list.rows().value(row, QStringLiteral("SCPH")).toString());
    if (!found) {
        MsgBox(&list, QStringLiteral("未找到该药品的验收记录！"), QStringLiteral("提示："), mb::Ok);
        return;
    }
    QWidget* w = WindowRegistry::Create(kPictureClass, &list, {QStringLiteral("T")});
    if (!w)
        return;
    w->setProperty("Pictures", found->pictures);
    WindowRegistry::ShowModal(w);
}

RecordDescription transfer(const char* code, const char* caption)
{
    RecordDescription r;
    r.code = QString::fromLatin1(code);
    r.caption = QString::fromUtf8(caption);
    r.header = "DBD_ZB";
    r.lines = "DBD_MX";
    r.departmentColumn = "Z.DRBMBM";
    r.printShortName = r.code;
    r.listExtras = [](TRegisterListForm& list) {
        list.lbDepartment->setText(QStringLiteral("调入部门："));
        // The plain lookup box of the departments, twenty rows dropped down.
        list.DBLookupComboboxEh_BM->setObjectName(QStringLiteral("DBLookupComboBox_BM"));
        list.DBLookupComboboxEh_BM->setMaxVisibleItems(20);
        list.DBGridEh1->view()->setToolTip(QStringLiteral("双击－查看检验报告图片"));
        TRegisterListForm* form = &list;
        OnGridDoubleClick(*list.DBGridEh1, form, [form] { ShowBatchPictures(*form); });
    };
    return r;
}

// The medicine's columns both records show after the number and the date.
QList<RecordField> medicineFields(int first)
{
    return {
        text("YPMC", "M.YPMC", "药品名称", 50, first),
        text("TYMC", "Y.TYMC", "通用名称", 50, first + 1),
        text("YPGG", "M.YPGG", "规格", 50, first + 2),
        text("JXMC", "M.JXMC", "剂型", 10, first + 3),
        text("CDMC", "M.CDMC", "产地", 50, first + 4),
        text("SCCJ", "M.SCCJ", "生产厂家", 50, first + 5),
        text("PZWH", "Y.PZWH", "批准文号", 100, first + 6),
        text("SSXK", "Y.SSXK", "上市许可持有人", 100, first + 7),
    };
}

// The receiving department's result as recorded, and only once it recorded one: a transfer not
// yet accepted (YS not "T") claims no conclusion and no qualified quantity. An accepted line
// without its own entries counts as wholly qualified.
RecordField acceptedOnly(RecordField f, const QString& value, QList<QPair<QString, QVariant>> params)
{
    f.expression.sql = QStringLiteral("case when Z.YS=:tr_ys_") + f.name.text() + QStringLiteral(" then ") + value +
                       QStringLiteral(" end");
    params.prepend(qMakePair(QStringLiteral("tr_ys_") + f.name.text(), QVariant(QStringLiteral("T"))));
    f.expression.params = std::move(params);
    return f;
}

RecordDescription acceptance()
{
    RecordDescription r = transfer("DBYPYSJL", "调拨药品验收记录");
    r.fields = {text("ID", "Z.ID", "验收单号", 16, 1), date("YSRQ", "Z.YSRQ", "验收日期", 2)};
    r.fields += medicineFields(3);
    r.fields += QList<RecordField>{
        text("CCTJ", "Y.CCTJ", "存储条件", 30, 11),
        text("SCPH", "M.SCPH", "产品批号", 20, 12),
        date("SCRQ", "M.SCRQ", "生产日期", 13),
        date("YXQZ", "M.YXQZ", "有效期", 14),
        text("JLDW", "Y.JLDW", "单位", 4, 15),
        date("DHRQ", "Z.RQ", "到货日期", 16),
        decimal("SL", "M.SL", "到货数量", 17),
        acceptedOnly(decimal("HGSL", "M.HGSL", "验收合格数量", 18), QStringLiteral("coalesce(M.HGSL, M.SL)"), {}),
        decimal("DJ", "M.DJ", "单价", 19),
        acceptedOnly(text("YSJL", "M.YSJL", "验收结论", 10, 20),
                     QStringLiteral("coalesce(nullif(M.YSJL, :tr_none), :tr_pass)"),
                     {{QStringLiteral("tr_none"), QStringLiteral("")}, {QStringLiteral("tr_pass"), QStringLiteral("合格")}}),
        text("DCBMMC", "Z.DCBMMC", "调出部门", 50, 21),
        text("JBRMC", "Z.YSR", "验收人", 10, 22),
        text("YPBM", "M.YPBM", "药品编码", 20, 0),
    };
    return r;
}

RecordDescription delivery()
{
    RecordDescription r = transfer("DBYPPSJL", "调拨药品配送记录");
    r.fields = {text("ID", "Z.ID", "配送单号", 16, 1), date("YSRQ", "Z.YSRQ", "复核日期", 2)};
    r.fields += medicineFields(3);
    r.fields += QList<RecordField>{
        text("SCPH", "M.SCPH", "产品批号", 20, 11),
        date("SCRQ", "M.SCRQ", "生产日期", 12),
        date("YXQZ", "M.YXQZ", "有效期", 13),
        text("JLDW", "Y.JLDW", "单位", 4, 14),
        decimal("SL", "M.SL", "数量", 15),
        decimal("DJ", "M.DJ", "单价", 16),
        text("BZQK", "M.BZQK", "包装情况", 10, 17),
        text("ZLZK", "M.ZLZK", "质量状况", 10, 18),
        text("DCBMMC", "Z.DCBMMC", "调出部门", 50, 19),
        text("DRBMMC", "Z.DRBMMC", "调入部门", 50, 20),
        text("JBRMC", "Z.JBRMC", "配送人", 10, 21),
        text("YSR", "Z.YSR", "复核人", 10, 22),
        date("RQ", "Z.RQ", "配送日期", 0),
        text("YPBM", "M.YPBM", "药品编码", 20, 0),
    };
    return r;
}

}  // namespace

const QList<const RecordDescription*>& TransferRecords()
{
    static const RecordDescription accepted = acceptance();
    static const RecordDescription delivered = delivery();
    static const QList<const RecordDescription*> all{&accepted, &delivered};
    return all;
}

}  // namespace gsp
