/*
 * Sets up two code-table windows, one for regions and one for the manufacturers filed under them,
 * mostly by filling descriptions, looks and hooks that the shared frame works from. Each
 * constructor passes these to the base class, adds its own widgets and calls start() last, when
 * hooks and filter controls are in place. The manufacturer list is read for the region node, and
 * listOpened() then lays the live filter over it again. Import and the initials button change the
 * same row set directly, so each refreshes the grid's model afterwards.
 */
#include "Regions.h"

#include "ChoiceSCCJForm.h"
#include "ImportDataForm.h"

#include "session/DMForm.h"
#include "lists/ListPaging.h"
#include "ui/DataGrid.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace masterdata {

namespace {

const QString kCloseQuestion = QStringLiteral("数据没有保存，您确信要退出吗");

QLabel* helpText(QWidget* owner, const QString& text)
{
    auto* help = new QLabel(text, owner);
    help->setWordWrap(true);
    help->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return help;
}

}  // namespace

CodeTableDescription RegionDescription()
{
    CodeTableDescription d = CategoryDescription({db::Name("BM_DQ"), QStringLiteral("地区资料"), QStringLiteral("FormZL_DQ"), {}, {}, {}});
    // New codes are built on the node's code: under region 02, the first sub-region becomes 02001.
    d.firstSuffix = QStringLiteral("001");
    // The level column stays as it is: regions link by FL only.
    d.columns = {QStringLiteral("BM"), QStringLiteral("MC"), QStringLiteral("FL"), QStringLiteral("QY_FLAG")};
    d.closeQuestion = kCloseQuestion;
    return d;
}

void InstallManufacturerHooks(CodeTable& table)
{
    // Both lambdas keep the table by reference, so they must not be called once it has been
    // destroyed.
    table.hooks().nodeCondition = [&table](const QString& node) {
        return ManufacturerRegionCondition(table.connection().dialect(), node);
    };
    // Listed by code alone, whatever region a row is filed under.
    table.hooks().open = [&table](RowSet& rows, int, int, int& pageCount, int& recordCount) {
        const SqlFilter where = ManufacturerRegionCondition(rows.connection().dialect(), table.node());
        // The paging arguments are left unnamed because the list is read in one go, with the node
        // taken from the table at the moment of opening.
        rows.Open(QStringLiteral("SELECT * FROM BM_SCCJ WHERE ") + where.sql + QStringLiteral(" ORDER BY BM"), where.params,
                  db::Name("BM_SCCJ"));
        // All rows count as a single page: 40 manufacturers give 40 and 1, a region without any
        // gives 0 and 0.
        recordCount = rows.count();
        pageCount = recordCount > 0 ? 1 : 0;
    };
}

}  // namespace masterdata

using namespace masterdata;

namespace {

CodeTableLook regionLook()
{
    CodeTableLook l;
    l.shownColumns = {QStringLiteral("BM"), QStringLiteral("MC"), QStringLiteral("QY_FLAG")};
    return l;
}

// The hook keeps the connection by reference, so the connection has to outlive the window.
CodeTableHooks regionHooks(db::Connection& c)
{
    CodeTableHooks h;
    // The frame's own child check would say "类别"; a region names its sub-regions.
    h.beforeRemove = [&c](const RowSet& rows, int row, PendingMessage& refusal) {
        const QString code = rows.value(row, QStringLiteral("BM")).toString();
        // A row without a code cannot be a parent and goes without a query. Otherwise one row
        // whose FL equals the code is enough to refuse, hence the limit of 1; an invalid result
        // means there is no sub-region. With a row of FL 02 in the table, region 02 stays until
        // that row is gone.
        if (code.isEmpty() ||
            !db::scalar(c, QStringLiteral("SELECT 1 FROM BM_DQ WHERE FL=:fl") + c.dialect().limit(1), {{QStringLiteral("fl"), code}})
                 .isValid())
            return true;
        refusal = PendingMessage{QStringLiteral("请先删除该地区所属的子类！"), QStringLiteral("提示："), mb::Ok | mb::IconWarning};
        return false;
    };
    return h;
}

CodeTableDescription manufacturerWindowDescription()
{
    // Only texts and the component name are replaced here; whatever else the picker's description
    // sets stays in force.
    CodeTableDescription d = ManufacturerDescription();
    d.caption = QStringLiteral("生产厂家");
    d.componentName = QStringLiteral("FormZL_SCCJ");
    d.requiredMessage = QStringLiteral("当前行的[%1]还没有填呢！");
    d.closeQuestion = kCloseQuestion;
    return d;
}

CodeTableLook manufacturerLook()
{
    CodeTableLook l;
    l.operatorLayout = true;
    l.frozenColumns = 2;
    l.shownColumns = {"BM", "MC", "DZ", "DH", "LXR", "WEBSITE", "EMAIL", "uscc", "JP", "DQ", "QY_FLAG"};
    return l;
}

}  // namespace

TFormZL_DQ::TFormZL_DQ(QWidget* owner, TFormDM& dm)
    : TCodeTableForm(owner, dm, RegionDescription(), regionLook(), regionHooks(dm.MainConnection))
{
    bottom()->addWidget(helpText(
        this, QStringLiteral("说明：地区资料用于按地区对生产厂家进行分类，录入生产厂家之前请先设置好地区。"
                             "在左侧选中一个地区后增加的是它的下级地区（选中其上级地区则增加同级地区）；"
                             "选中根节点[地区资料]时列出并增加的是一级地区。下级地区的编码必须以上级地区的编码开头；"
                             "修改上级地区的编码前，请先修改其下级地区的编码。")));
    start();
}

TFormZL_SCCJ::TFormZL_SCCJ(QWidget* owner, TFormDM& dm)
    : TCodeTableForm(owner, dm, manufacturerWindowDescription(), manufacturerLook())
{
    // Must come before start(), so that the list is opened with the region condition and not by
    // the frame's own query.
    InstallManufacturerHooks(table());
    tbImport = new QPushButton(QStringLiteral("导入[&I]"), this);
    tbJP = new QPushButton(QStringLiteral("简拼[&J]"), this);
    // An auto-default button of a dialog is pressed by Enter, which is needed here for moving
    // between the controls.
    for (auto* b : {tbImport, tbJP})
        b->setAutoDefault(false);
    toolbar()->insertWidget(1, tbImport);
    // The place is looked up after tbImport went in, as that insertion has shifted the buttons
    // behind it.
    toolbar()->insertWidget(toolbar()->indexOf(tbPrint) + 1, tbJP);
    connect(tbImport, &QPushButton::clicked, this, &TFormZL_SCCJ::Import);
    connect(tbJP, &QPushButton::clicked, this, [this] {
        // The initials are written to the row set past the model, so the grid shows them only
        // after the refresh.
        RegeneratePinyin(this, QStringLiteral("MC"), QStringLiteral("JP"), table().rows());
        DBGridEh1->model()->refresh();
    });

    // A column chooser over the live filter.
    ComboBox_FilterItems = new QComboBox(this);
    ComboBox_FilterItems->setObjectName(QStringLiteral("ComboBox_FilterItems"));
    // Items stand in the order of ManufacturerFilters(), because applyFilter() uses the combo's
    // index to pick the field from that same list.
    for (const FilterField& f : ManufacturerFilters())
        ComboBox_FilterItems->addItem(f.caption);
    filterBar()->insertWidget(filterBar()->indexOf(Edit_FilterContent), ComboBox_FilterItems);
    setTabOrder(ComboBox_FilterItems, Edit_FilterContent);  // made after the toolbar: Tab and Enter go on to the text
    // Clearing a filled box emits textChanged and so runs applyFilter() with the new field; a box
    // that is already empty emits nothing.
    connect(ComboBox_FilterItems, &QComboBox::currentIndexChanged, this, [this] { Edit_FilterContent->clear(); });
    connect(Edit_FilterContent, &QLineEdit::textChanged, this, &TFormZL_SCCJ::applyFilter);

    bottom()->addWidget(helpText(
        this, QStringLiteral("说明：请先在[基础资料->地区资料]中设置好地区。新增的生产厂家归入左侧所选的最下一级地区，"
                             "地区选错时可在[地区]一栏中修改。编码不能重复，只能由字母和数字组成，不能含有*、？、＃、[、]、'、！"
                             "等特殊字符，最长15位，最好以地区编码开头。简拼由名称生成。")));
    start();
}

void TFormZL_SCCJ::applyFilter()
{
    // The frame gets here through listOpened() as well, so controls and model are checked before
    // use.
    if (!ComboBox_FilterItems || !Edit_FilterContent)
        return;
    const QList<FilterField> fields = ManufacturerFilters();
    const int i = ComboBox_FilterItems->currentIndex();
    // With nothing chosen the index is -1 and the first field is used.
    ApplyLiveFilter(table().rows(), fields.value(i < 0 ? 0 : i), Edit_FilterContent->text());
    if (DBGridEh1->model())
        DBGridEh1->model()->refresh();
}

void TFormZL_SCCJ::listOpened() { applyFilter(); }

void TFormZL_SCCJ::Import()
{
    RowSet& rows = table().rows();
    PendingMessage refusal;
    // The refusals of a new row hold for imported ones: tried on a row that goes again at once.
    const int probe = table().addRow(refusal);
    if (probe < 0) {
        MsgBox(this, refusal);
        return;
    }
    // The probe has to go before the count is taken, as the count marks where the imported rows
    // begin.
    rows.Remove(probe);
    const int before = rows.count();
    {
        TFormImportData d(this, *DBGridEh1, QStringLiteral("FormZL_SCCJ"), dm());
        d.exec();
    }
    // Each imported row is made again as a new row (code, region, flag) with the sheet's values
    // over it; the name's setter builds the initials, an imported JP comes later and stays.
    QList<QList<QPair<QString, QVariant>>> imported;
    // The dialog is expected to append. With 12 rows before and 15 after, rows 14, 13 and 12 are
    // taken out; going backwards keeps the remaining indexes valid, and prepend restores the
    // sheet's order.
    for (int r = rows.count() - 1; r >= before; --r) {
        QList<QPair<QString, QVariant>> values;
        for (const RowSet::Column& c : rows.columns())
            if (!rows.value(r, c.name).isNull())
                values.append({c.name, rows.value(r, c.name)});
        imported.prepend(values);
        rows.Remove(r);
    }
    for (const auto& values : imported) {
        const int row = table().addRow(refusal);
        if (row < 0)
            break;
        for (const auto& [column, value] : values)
            table().setValue(row, column, value);
    }
    DBGridEh1->model()->refresh();
    // The rows added last have not been through the filter yet, so it is applied again with the
    // current text.
    applyFilter();
}
