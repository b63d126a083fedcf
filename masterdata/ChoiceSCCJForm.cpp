/*
 * Describes the manufacturer table to the shared code-table picker and builds the dialog on that
 * description. The description names the table, the region tree and the coding rule, the filters
 * name the searched columns, and the region condition turns a region code into SQL with its
 * parameter. The constructor installs the table hooks before start(), then lays its own titles and
 * visibility over the grid's columns.
 */
#include "ChoiceSCCJForm.h"

#include "Regions.h"

#include "session/DMForm.h"
#include "ui/BLL_2.h"
#include "ui/DataGrid.h"
#include "ui/GridSetup.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>

namespace masterdata {

CodeTableDescription ManufacturerDescription()
{
    CodeTableDescription d;
    d.kind = CodeTableKind::Item;
    d.table = db::Name("BM_SCCJ");
    d.componentName = QStringLiteral("FormChoiceSCCJ");
    d.treeTable = db::Name("BM_DQ");
    d.treeCaption = QStringLiteral("地区资料");
    d.treeEnabledOnly = true;
    d.treeFilledBy = QStringLiteral("基础资料->地区资料");
    // DQ holds the region code that ties a manufacturer to the BM_DQ tree. With the suffix below,
    // the first manufacturer of region 0101 is coded 0101001.
    d.categoryColumn = db::Name("DQ");
    d.firstSuffix = QStringLiteral("001");
    d.scope = QStringLiteral("dq");
    d.required = {{QStringLiteral("DQ"), QStringLiteral("地区")}, {QStringLiteral("BM"), QStringLiteral("编码")}};
    d.filter = FilterKind::Live;
    d.pinyinColumns = {QStringLiteral("MC")};
    d.closeQuestion = QStringLiteral("数据没有保存，您确信要退出吗");
    return d;
}

QList<FilterField> ManufacturerFilters()
{
    using M = db::TextMatch;
    // Codes match from their beginning, the other columns anywhere: "01" finds code 0101 but not
    // 2001, though under "全部" a telephone containing 01 matches as well.
    return {{QStringLiteral("全部"),
             {{"BM", M::StartsWith}, {"MC", M::Contains}, {"DZ", M::Contains}, {"DH", M::Contains}, {"JP", M::Contains}}},
            {QStringLiteral("编码"), {{"BM", M::StartsWith}}},
            {QStringLiteral("名称"), {{"MC", M::Contains}}},
            {QStringLiteral("地址"), {{"DZ", M::Contains}}},
            {QStringLiteral("电话"), {{"DH", M::Contains}}},
            {QStringLiteral("简拼"), {{"JP", M::Contains}}}};
}

SqlFilter ManufacturerRegionCondition(const db::Dialect& d, const QString& region)
{
    // "%" stands for the tree's root. It needs no parameter, and rows whose DQ is null stay out.
    if (region == QLatin1String("%"))
        return {QStringLiteral("DQ IS NOT NULL"), {}};
    // A prefix match takes in the regions below: "01" covers 01 and 0102, not 02.
    const db::TextCondition m = db::MatchText(d, db::Name("DQ"), QStringLiteral("dq"), region, db::TextMatch::StartsWith);
    return {m.sql, {{m.param, m.value}}};
}

}  // namespace masterdata

using namespace masterdata;

TFormChoiceSCCJ::TFormChoiceSCCJ(QWidget* owner, TFormDM& dm, const QString& searchText)
    : TCodeTablePicker(owner, dm, ManufacturerDescription(), ManufacturerFilters())
{
    setWindowTitle(QStringLiteral("<<生产厂家>>选择"));
    closeQuestion = table().description().closeQuestion;
    treeRootText = QStringLiteral("地区资料");
    // Must precede start(), so that the hooks are in place when the table is first used.
    InstallManufacturerHooks(table());
    auto* hotKeys = new QPushButton(QStringLiteral("热键[&H]"), this);
    auto* columns = new QPushButton(QStringLiteral("表栏[&B]"), this);
    toolbar()->insertWidget(3, hotKeys);
    // Position 4 already counts the button just inserted at 3, so the two stand side by side;
    // swapping the calls would change the order.
    toolbar()->insertWidget(4, columns);
    connect(hotKeys, &QPushButton::clicked, this, [this] {
        MsgBox(this, QStringLiteral("热键：[F1过滤][F2明细][F3地区]"), QStringLiteral("提示："), mb::Ok | mb::IconInformation);
    });
    connect(columns, &QPushButton::clicked, this, [this] { OpenColumnStyleDialog(*DBGridEh1, objectName(), QString()); });
    start(searchText);
    static const QList<QPair<QString, QString>> shown{
        {"BM", QStringLiteral("编码")},   {"MC", QStringLiteral("名称")},   {"DZ", QStringLiteral("地址")},
        {"DH", QStringLiteral("电话")},   {"LXR", QStringLiteral("联系人")}, {"USCC", QStringLiteral("统一社会信用代码")},
        {"WEBSITE", QStringLiteral("网址")}, {"EMAIL", QStringLiteral("邮箱")}, {"JP", QStringLiteral("简拼")},
        {"DQ", QStringLiteral("地区")},   {"QY_FLAG", QStringLiteral("启用")}};
    // Each column is hidden first and only the listed ones come back, so a further column in the
    // table stays out of sight. Names are compared without regard to case. WEBSITE and EMAIL get a
    // title but remain hidden.
    for (GridColumn& c : DBGridEh1->columns()) {
        c.visible = false;
        for (const auto& [field, title] : shown)
            if (c.field.compare(field, Qt::CaseInsensitive) == 0) {
                c.title = title;
                c.visible = field != QLatin1String("WEBSITE") && field != QLatin1String("EMAIL");
            }
    }
    DBGridEh1->setFrozenColumns(2);
    DBGridEh1->applyColumns();
    // Uses the same objectName() as the column dialog above; the two must agree to mean the same
    // grid.
    SetupGridColumns(dm, *DBGridEh1, objectName(), QString());
    rowsKeptBy(QStringLiteral("ZL_SCCJ"), QStringLiteral("生产厂家"));
}
