/*
 * Lists medicines with their stock for one department and warehouse, leaving the reading itself to
 * OpenStockPage. The constructor stores the caller's choices, installs an open hook that turns
 * them and the current search fields into options, starts the list, and then titles, hides and
 * moves the grid columns. applyColumnRules lays the price, cost and quantity rules over that
 * layout and makes the columns read-only. It can run again after construction, so it works from
 * the stored members and not from the constructor's arguments.
 */
#include "ChoiceYP_KCForm.h"

#include "MedicineForm.h"
#include "MedicinePicking.h"

#include "session/DMForm.h"
#include "session/Rights.h"
#include "lists/ListPaging.h"
#include "ui/DataGrid.h"
#include "ui/GridSetup.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

using namespace masterdata;

namespace {

CodeTableDescription stockDescription()
{
    // Only the component name differs from the plain medicine list; a change to
    // MedicineDescription therefore reaches this picker too.
    CodeTableDescription d = MedicineDescription();
    d.componentName = QStringLiteral("FormChoiceYP_KC");
    return d;
}

}  // namespace

TFormChoiceYP_KC::TFormChoiceYP_KC(QWidget* owner, TFormDM& dm, const QString& deptCode, const QString& warehouseCode,
                                   const QString& priceField, const QString& docKind, const QString& single,
                                   QStringList& codes)
    : TMedicinePicker(owner, dm, stockDescription(), codes, single == QLatin1String("1")), dept_(deptCode),
      warehouse_(warehouseCode), priceField_(StockPriceColumn(priceField)), docKind_(docKind)
{
    setWindowTitle(QStringLiteral("药品选择"));
    pagingSection = QStringLiteral("FormChoiceYP_KC");
    pageCap = dm.Settings.PageSize2;
    for (QWidget* w : std::initializer_list<QWidget*>{tbSave, tbJP, nvInsert, nvDelete})
        w->hide();
    // A double click always chooses here.
    cbDoubleClick->setChecked(true);
    // Hidden while ticked, so the user has no way to switch choosing by double click off.
    cbDoubleClick->hide();
    // Collects the price columns other than the caller's as bracketed names: with PFJ the text
    // grows by [LSJ][HYJ][P1] and so on to [P5]. Without a price field nothing is added here.
    if (!priceField_.isEmpty())
        for (const char* p : {"PFJ", "LSJ", "HYJ", "P1", "P2", "P3", "P4", "P5"})
            if (priceField_.compare(QLatin1String(p), Qt::CaseInsensitive) != 0)
                hiddenColumns += u'[' + QLatin1String(p) + u']';
    // The options are gathered anew at each opening, so a changed node, search text or marketing
    // class counts at once. this->dm() is the member function; the plain name would mean the
    // constructor's parameter, which the lambda does not capture.
    table().hooks().open = [this](RowSet& rows, int pageSize, int page, int& pageCount, int& recordCount) {
        StockListOptions o;
        o.dept = dept_;
        o.warehouse = warehouse_;
        o.docKind = docKind_;
        o.allowNegative = this->dm().Settings.ALLOW_FKC;
        o.category = table().node();
        o.lacksSeeAll = CheckOtherRight(this->dm(), nullptr, QStringLiteral("SEE_ALL_YP"));
        o.marketingClass = marketingClass();
        o.searchCaption = ComboBox_FilterItems->currentText();
        o.searchText = Edit_FilterContent->text();
        OpenStockPage(rows, o, pageSize, page, pageCount, recordCount, SearchKeysAtOnce(o.searchText));
    };
    // The hook has to be in place by now: without it CodeTable would read the list with its own
    // SQL, which knows no department or warehouse.
    start();

    // Serves as the list of showable fields as well as their titles: a field missing here keeps
    // its raw name and stays invisible. Keys are upper case because the lookup below uses the
    // upper-cased field name.
    static const QHash<QString, QString> titles{
        {"BM", QStringLiteral("药品编码")},   {"TM", QStringLiteral("药品条码")},  {"MC", QStringLiteral("药品名称")},
        {"TYMC", QStringLiteral("通用名称")}, {"GG", QStringLiteral("规格")},      {"JXMC", QStringLiteral("剂型")},
        {"CDMC", QStringLiteral("产地")},     {"SCCJ", QStringLiteral("生产厂家")}, {"PZWH", QStringLiteral("批准文号")},
        {"JLDW", QStringLiteral("单位")},     {"SL", QStringLiteral("数量")},      {"JJ", QStringLiteral("进价")},
        {"PFJ", QStringLiteral("批发价")},    {"LSJ", QStringLiteral("零售价")},   {"HYJ", QStringLiteral("会员价")},
        {"P1", QStringLiteral("售价一")},     {"P2", QStringLiteral("售价二")},    {"P3", QStringLiteral("售价三")},
        {"P4", QStringLiteral("售价四")},     {"P5", QStringLiteral("售价五")},    {"YXFL", QStringLiteral("营销分类")},
        {"CB_FLAG", QStringLiteral("成本核算方式")}, {"YB_FLAG", QStringLiteral("医保")}, {"SY_FLAG", QStringLiteral("首营")},
        {"ZP_FLAG", QStringLiteral("赠品")},  {"DZ_FLAG", QStringLiteral("打折")}, {"JF_FLAG", QStringLiteral("积分")},
        {"JG_FLAG", QStringLiteral("电子监管")}, {"HWBH", QStringLiteral("货位编号")}, {"JP", QStringLiteral("简拼")}};
    // These have a title but start invisible; JJ, for example, is titled 进价 and not shown.
    static const QStringList hidden{"JJ", "P1", "P2", "P3", "P4", "P5", "CB_FLAG", "YB_FLAG", "SY_FLAG", "JG_FLAG", "HWBH"};
    for (GridColumn& c : DBGridEh1->columns()) {
        const QString field = c.field.toUpper();
        c.title = titles.value(field, c.field);
        c.visible = titles.contains(field) && !hidden.contains(field);
        c.readOnly = true;
    }
    DBGridEh1->setFrozenColumns(5);
    DBGridEh1->applyColumns();
    // The summed quantity comes last in the rows; the list shows it beside the unit.
    if (const int unit = DBGridEh1->columnOf(QStringLiteral("JLDW")), sl = DBGridEh1->columnOf(QStringLiteral("SL"));
        unit >= 0 && sl >= 0) {
        QHeaderView* header = DBGridEh1->view()->horizontalHeader();
        // Moves only the visual position, so columnOf and columns() keep their indexes. With the
        // unit at visual position 9 and the quantity at 20, the quantity lands at 10 and those
        // between shift right.
        header->moveSection(header->visualIndex(sl), header->visualIndex(unit) + 1);
    }
    SetupGridColumns(dm, *DBGridEh1, objectName(), hiddenColumns);
    // Runs after SetupGridColumns so that the rules have the last word over the layout. Called
    // from this constructor, it is this class's version that runs, not one of a further derived
    // class.
    applyColumnRules();
    if (table().rows().count() > 0)
        setCurrentRow(0);
}

void TFormChoiceYP_KC::applyColumnRules()
{
    SetPriceColumnsVisible(*DBGridEh1, priceField_ + QStringLiteral(",LSJ"), dm().Settings.HideCost);
    TMedicinePicker::applyColumnRules();
    // A sale without the right to see quantities shows none, whatever the cost right.
    if (docKind_ == QLatin1String("XSD") && CheckOtherRight(dm(), nullptr, QStringLiteral("POS_SEE_KCSL")))
        if (const int i = DBGridEh1->columnOf(QStringLiteral("SL")); i >= 0) {
            DBGridEh1->columns()[i].visible = false;
            DBGridEh1->applyColumns();
        }
    // Comes last and covers each column, whatever the steps above have set.
    for (GridColumn& c : DBGridEh1->columns())
        c.readOnly = true;
    DBGridEh1->applyColumns();
}
