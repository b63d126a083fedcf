/*
 * Edits the medicine list in a grid, with pages of further fields below it and tools for the
 * selected medicine. The grid rows, the page editors and the side row from YP_FB hold one medicine
 * between them; currentMoved keeps them together by posting the old side row, opening the new one
 * and refilling the editors. Typed cells pass through EnterField, page edits through
 * editorChanged. Side data of unsaved medicines waits in unsavedSide_ until the save writes it, so
 * postSide has to run before each save. While loading_ is set, refilled editors are not taken for
 * edits.
 */
#include "MedicineForm.h"
#include "MedicineCategories.h"
#include "ImportDataForm.h"
#include "InputPriceForm.h"
#include "MedicineFields.h"
#include "SideDialogs.h"
#include "StockPosting.h"

#include "session/DMForm.h"
#include "session/InsuranceModules.h"
#include "session/Rights.h"
#include "ui/WindowRegistry.h"
#include "docs/DataUtils.h"
#include "net/ApiService.h"
#include "docs/DocumentHelpers.h"
#include "lists/ListPaging.h"
#include "lists/Pickers.h"
#include "lists/Pinyin.h"
#include "ui/DataGrid.h"
#include "ui/GridSetup.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QApplication>
#include <QEventLoop>
#include <QTimer>

namespace masterdata {

namespace {

// The section name is also the description's component name. closeEvent spells the same text out
// when it writes MoreProperty, so both must change together or the check box would no longer be
// remembered.
const QString kSection = QStringLiteral("FormZL_YP");

// The window's own rights test: it asks nothing and tells nothing.
bool hasRight(TFormDM& dm, const char* key)
{
    // The quotes belong to the search: without them a key that is the beginning of a longer one
    // would be found inside it.
    return dm.IsAdmin() || dm.OtherRights.contains(QLatin1Char('\'') + QLatin1String(key) + QLatin1Char('\''));
}
// Editor keys with this prefix belong to the side row in YP_FB; the rest name columns of the
// medicine itself. showRow and editorChanged cut the prefix off to get the column.
const QString kSidePrefix = QStringLiteral("YP_FB.");
// Only these columns travel with a medicine that is not saved yet: postSide copies them and
// WriteMedicineSideRows writes them. A side editor added to the pages needs its column here too,
// or its text is lost for new medicines.
const QStringList kSideColumns = {"XZ", "BZ_N", "BZ_Z", "BZ_W", "YT"};

CodeTableLook medicineLook()
{
    CodeTableLook l;
    l.operatorLayout = true;
    l.extraCostColumns = QStringLiteral("[MLL]");
    l.shownColumns = {"BM",      "TM",     "MC",      "TYMC",   "GG",      "JXBM",        "JXMC",   "CDMC",
                      "SCCJ",    "PZWH",   "SSXK",    "YXQX",   "JXQX",    "JLDW",        "JJ",     "PFJ",
                      "LSJ",     "HYJ",    "ZDJ",     "ZGJ",    "YBBM",    "device_id",   "BZGG",   "package_qty",
                      "XGTS",    "XGSL",   "XDSL",    "YXFL",   "JYBLBJ",  "JG_FLAG",     "CL_FLAG", "SY_FLAG",
                      "ZP_FLAG", "DZ_FLAG", "JF_FLAG", "HWBH",  "JP",      "LB",          "QY_FLAG", "MLL"};
    l.titles = {{QStringLiteral("MLL"), QStringLiteral("毛利率(%)")}};
    l.checkColumns = {"YB_FLAG", "SY_FLAG", "ZP_FLAG", "DZ_FLAG", "JF_FLAG", "JG_FLAG", "CL_FLAG", "QY_FLAG"};
    l.greyDisabled = true;
    l.frozenColumns = 4;
    l.treeExtras = true;
    l.printPaper = 8;
    return l;
}

// The window's list also shows the margin rate, derived from the prices of the row and never stored.
CodeTableDescription medicineWindowDescription()
{
    // The column is added to this window's copy, so other users of MedicineDescription do not get
    // it.
    CodeTableDescription d = MedicineDescription();
    d.displayColumns.append({QStringLiteral("MLL"), [](const RowSet& rows, int row) {
                                 return MarginRate(rows.value(row, QStringLiteral("LSJ")), rows.value(row, QStringLiteral("JJ")));
                             }, {}});
    return d;
}

// The look-up columns' pickers, the wholesaler's item picker and the insurance drug picker open
// from their "...".
const QStringList kEllipsisColumns = {"JXBM", "CDMC", "SCCJ", "JLDW", "SKBM", "YBBM"};

QComboBox* listBox(QWidget* parent, const QStringList& items, bool editable)
{
    auto* box = new QComboBox(parent);
    box->setEditable(editable);
    box->addItems(items);
    return box;
}

}  // namespace

CodeTableDescription MedicineDescription()
{
    CodeTableDescription d = ItemDescription(db::Name("BM_YP"), db::Name("BM_YPLB"), QStringLiteral("药品类别"),
                                             QStringLiteral("0001"), QStringLiteral("药品编码"));
    d.caption = QStringLiteral("药品资料");
    d.componentName = kSection;
    d.requiredMessage = QStringLiteral("当前行的[%1]还没有填呢！");
    d.inUseColumn = db::Name("YPBM");
    d.inUseCaption = QStringLiteral("药品");
    d.ownSideTables = {QStringLiteral("YP_FB")};
    d.filter = FilterKind::Chooser;
    d.paging = true;
    d.pinyinColumns = {QStringLiteral("MC"), QStringLiteral("TYMC")};
    // Stock-in approvals write medicines too (their prices, supplier, shelf life).
    d.lockRows = [](db::Connection& c, const QStringList& codes) {
        // The codes are gathered first and locked in one call, so the order is decided by RowLocks
        // and not by the order in which the rows were edited.
        documents::RowLocks locks;
        for (const QString& code : codes)
            locks.addMedicine(code);
        locks.lock(c);
    };
    return d;
}

// Carries the habits of the last row over to a new one. After a row with YXQX 720, JXQX 60 and
// CB_FLAG "A" the new row gets the same three values; after one costed "M" it gets "M" and no
// shelf life. With lastRow below 0 the values are 360, 30 and "A".
void MedicineDefaults(RowSet& rows, int row, int lastRow)
{
    QString shelf, warning, costing;
    if (lastRow >= 0) {
        shelf = rows.value(lastRow, QStringLiteral("YXQX")).toString();
        warning = rows.value(lastRow, QStringLiteral("JXQX")).toString();
        costing = rows.value(lastRow, QStringLiteral("CB_FLAG")).toString();
    }
    if (shelf.isEmpty())
        shelf = QStringLiteral("360");
    if (warning.isEmpty())
        warning = QStringLiteral("30");
    if (costing.isEmpty())
        costing = QStringLiteral("A");
    // A list of fewer columns (the medicine picker's) sets those it has.
    const auto set = [&rows, row](const QString& column, const QVariant& value) {
        if (rows.columnIndex(column) >= 0)
            rows.setValue(row, column, value);
    };
    set(QStringLiteral("CB_FLAG"), costing);
    for (const char* flag : {"ZP_FLAG", "YB_FLAG", "JG_FLAG", "CL_FLAG"})
        set(QString::fromLatin1(flag), QStringLiteral("F"));
    for (const char* flag : {"SY_FLAG", "DZ_FLAG", "JF_FLAG", "QY_FLAG"})
        set(QString::fromLatin1(flag), QStringLiteral("T"));
    // Only batch-costed medicines take expiry dates, so only they copy the shelf life.
    if (costing == QLatin1String("A")) {
        rows.setValue(row, QStringLiteral("YXQX"), shelf.toInt());
        rows.setValue(row, QStringLiteral("JXQX"), warning.toInt());
    }
}

SqlFilter MedicineNodeCondition(const db::Dialect& d, const QString& node)
{
    if (node == QLatin1String("%"))
        return {};
    if (node == QLatin1String("??"))
        return {QStringLiteral("LB IS NULL OR LB=:lb_none"), {{QStringLiteral("lb_none"), QStringLiteral("")}}};
    if (node == QLatin1String("@@"))
        return {QStringLiteral("LB=:lb_pct"), {{QStringLiteral("lb_pct"), QStringLiteral("%")}}};
    const db::TextCondition m = db::MatchCodePrefix(d, db::Name("LB"), QStringLiteral("node"), node);
    return {m.sql, {{m.param, m.value}}};
}

// Runs on the connection the save hands to the hook, so the side rows are written along with their
// medicines. The map is keyed by row serial and not by code, because the code of a new medicine
// can still change before it is saved; the one written is the code at this moment.
void WriteMedicineSideRows(db::Connection& c, const RowSet& medicines, const QStringList& deletedCodes,
                           const QHash<quint64, QVariantMap>& newSideRows)
{
    for (const QString& code : deletedCodes)
        db::exec(c, QStringLiteral("DELETE FROM YP_FB WHERE YPBM=:c"), {{QStringLiteral("c"), code}});
    for (int row = 0; row < medicines.count(); ++row) {
        const auto it = newSideRows.constFind(medicines.rowSerial(row));
        if (it == newSideRows.constEnd())
            continue;
        QStringList columns{QStringLiteral("YPBM")}, values{QStringLiteral(":ypbm")};
        QList<QPair<QString, QVariant>> params{{QStringLiteral("ypbm"), medicines.value(row, QStringLiteral("BM"))}};
        for (const QString& column : kSideColumns)
            if (it->contains(column)) {
                // The column names come from the fixed list and only the values from the editors,
                // which go in as parameters.
                columns << column;
                values << QLatin1Char(':') + column.toLower();
                params.append({column.toLower(), it->value(column)});
            }
        // Clearing first makes the insert replace a side row left under the same code instead of
        // adding a second one. params.first() has to remain the code, as this statement binds
        // nothing else.
        db::exec(c, QStringLiteral("DELETE FROM YP_FB WHERE YPBM=:ypbm"), {params.first()});
        db::exec(c,
                 QStringLiteral("INSERT INTO YP_FB (") + columns.join(u',') + QStringLiteral(") VALUES (") +
                     values.join(u',') + u')',
                 params);
    }
}

}  // namespace masterdata

using namespace masterdata;

// The hooks go in before start(), while the edit checks are wrapped after it, because they chain
// onto the hook the grid's model has by then. Signals are connected after the first states are
// set, so building the window does not trigger its own handlers.
TFormZL_YP::TFormZL_YP(QWidget* owner, TFormDM& dm)
    : TCodeTableForm(owner, dm, medicineWindowDescription(), medicineLook()), side_(dm.MainConnection)
{
    CodeTableHooks& h = table().hooks();
    h.afterInsert = MedicineDefaults;
    h.nodeCondition = [this](const QString& node) { return MedicineNodeCondition(this->dm().MainConnection.dialect(), node); };
    // Built anew on each call from the present state of the boxes. Index 0 of the class box means
    // no class was chosen, and with nothing to limit the text stays empty.
    h.condition = [this]() {
        QStringList parts;
        SqlFilter f;
        if (ComboBox_YXFL && ComboBox_YXFL->currentIndex() > 0) {
            parts << QStringLiteral("YXFL=:yxfl");
            f.params.append({QStringLiteral("yxfl"), ComboBox_YXFL->currentText()});
        }
        if (CheckBox2 && CheckBox2->isChecked())
            parts << QStringLiteral("QY_FLAG='T'");
        // CheckOtherRight returns true when the right is missing, so only operators without it get
        // this limit. NULL needs its own test because BJ<>'*' is not true for a NULL in SQL.
        if (CheckOtherRight(this->dm(), nullptr, QStringLiteral("SEE_ALL_YP")))
            parts << QStringLiteral("(BJ IS NULL OR BJ<>'*')");
        f.sql = parts.join(QStringLiteral(" AND "));
        return f;
    };
    h.joinSave = [this](db::Connection& c, const QStringList& deleted) {
        WriteMedicineSideRows(c, table().rows(), deleted, unsavedSide_);
    };

    tbImport = new QPushButton(QStringLiteral("导入[&I]"), this);
    tbJP = new QPushButton(QStringLiteral("简拼[&J]"), this);
    tbSplit = new QPushButton(QStringLiteral("拆零[&L]"), this);
    tbAssemble = new QPushButton(QStringLiteral("组装[&A]"), this);
    rbJC = new QPushButton(QStringLiteral("检测[&C]"), this);
    tbSync = new QPushButton(QStringLiteral("同步[&T]"), this);
    toolbar()->insertWidget(1, tbImport);
    // Import has just moved the later buttons one place on. The five buttons then take positions 4
    // to 8 in the order of the list.
    int at = 4;
    for (auto* b : {tbJP, tbSplit, tbAssemble, rbJC, tbSync})
        toolbar()->insertWidget(at++, b);
    // All start disabled. The constructor's end enables the ones that are ready at once, and
    // wireTools decides on the others when it connects them.
    for (auto* b : {tbImport, tbJP, tbSplit, tbAssemble, rbJC, tbSync}) {
        b->setAutoDefault(false);
        b->setEnabled(false);
    }
    tbSplit->setVisible(!dm.WholesaleMode);
    // Visibility alone decides whether synchronising is offered: wireTools enables the button in
    // any case.
    tbSync->setVisible(dm.IniDefault && !dm.IniDefault->ReadString(QStringLiteral("Public"), QStringLiteral("AppId"), QString()).isEmpty());

    ComboBox_YXFL = new QComboBox(this);
    ComboBox_YXFL->setObjectName(QStringLiteral("ComboBox_YXFL"));
    FillClassComboForFilter(dm, ComboBox_YXFL, QStringLiteral("药品营销分类"));
    filterBar()->insertWidget(3, new QLabel(QStringLiteral("营销分类："), this));
    filterBar()->insertWidget(4, ComboBox_YXFL);
    sbCopy = new QPushButton(QStringLiteral("整行复制(&F)"), this);
    sbPaste = new QPushButton(QStringLiteral("整行粘贴(&N)"), this);
    spGHS = new QPushButton(QStringLiteral("供货商(&G)"), this);
    // count() is read again for each button, so each goes in just before the last item of the bar
    // and the three keep their order.
    for (auto* b : {sbCopy, sbPaste, spGHS}) {
        b->setAutoDefault(false);
        b->setEnabled(false);
        filterBar()->insertWidget(filterBar()->count() - 1, b);
    }

    CheckBox1 = new QCheckBox(QStringLiteral("显示更多属性"), this);
    CheckBox2 = new QCheckBox(QStringLiteral("不显示停用药品"), this);
    // Both boxes get their state before their signals are connected. The handler of CheckBox1 uses
    // the pages, which are only built further down.
    CheckBox2->setChecked(true);
    CheckBox1->setChecked(dm.IniDefault && dm.IniDefault->ReadBool(kSection, QStringLiteral("MoreProperty"), false));
    auto* options = new QHBoxLayout;
    options->addWidget(CheckBox1);
    options->addWidget(CheckBox2);
    options->addStretch();
    bottom()->addLayout(options);
    buildPages();
    PC->setVisible(CheckBox1->isChecked());

    connect(ComboBox_YXFL, &QComboBox::currentIndexChanged, this, [this] { RefreshList(); });
    connect(CheckBox2, &QCheckBox::clicked, this, [this] { RefreshList(true); });
    // Hiding the pages posts the side data first, so a text just typed there is not left waiting
    // behind a hidden page.
    connect(CheckBox1, &QCheckBox::toggled, this, [this](bool on) {
        if (!on)
            postSide();
        PC->setVisible(on);
    });
    FillDrugSearchFields(ComboBox_FilterItems);

    start();
    // Without the right to change codes the code column is read-only.
    if (CheckOtherRight(dm, nullptr, QStringLiteral("YPBMTZ")))
        SetColumnsReadOnly(*DBGridEh1, QStringLiteral("[BM]"), true, QColor());

    // This has to come before the hook below, which captures it. A typed cell then meets the older
    // checks first, then the whole-number check, and last the rules of the field.
    SetIntegerColumnsOnSetText(*DBGridEh1, this, {QStringLiteral("YXQX"), QStringLiteral("JXQX")});
    // Typed fields with rules of their own, after the numeric entry check.
    RowSetModel* model = DBGridEh1->model();
    // False tells the model not to store the value, either because a check refused it or because
    // EnterField has already written the row. In the second case the whole row is announced as
    // changed, as a rule may have filled other columns too. True leaves the plain store to the
    // model.
    model->beforeEdit = [this, numbers = model->beforeEdit](int row, int column, const QVariant& value) {
        if (numbers && !numbers(row, column, value))
            return false;
        if (!EnterField(row, table().rows().columns()[column].name, value))
            return true;
        RowSetModel* m = DBGridEh1->model();
        Q_EMIT m->dataChanged(m->index(row, 0), m->index(row, m->columnCount() - 1));
        return false;
    };
    tbJP->setEnabled(true);
    tbImport->setEnabled(true);
    sbCopy->setEnabled(true);
    connect(tbImport, &QPushButton::clicked, this, &TFormZL_YP::Import);
    connect(tbJP, &QPushButton::clicked, this, &TFormZL_YP::RegenerateInitials);
    connect(sbCopy, &QPushButton::clicked, this, &TFormZL_YP::CopyRow);
    connect(sbPaste, &QPushButton::clicked, this, &TFormZL_YP::PasteRow);
    connect(DBGridEh1, &DataGrid::ellipsisClicked, this, &TFormZL_YP::EllipsisClick);
    DBGridEh1->view()->setToolTip(QStringLiteral("Ctrl+C=> 复制 ；Ctrl+V=> 粘贴 "));
    wireTools();
}

// The upload reports the total through its last parameter. With 120 products the pages 0, 1 and 2
// go out with a pause after the first two, since 50 and 100 are below 120, and the result is 3. A
// total of 0 still sends one page. A failed page ends the run and the result is the number sent
// before it.
int masterdata::UploadProductPages(const std::function<bool(int, int, int&)>& upload, const std::function<void()>& pause)
{
    constexpr int kPageSize = 50;
    int page = 0;
    int total = 0;
    do {
        if (!upload(page, kPageSize, total))
            return page;
        ++page;
        if (page * kPageSize < total && pause)
            pause();
    } while (page * kPageSize < total);
    return page;
}

namespace {

struct SideTool {
    const char* right;   // GG_QX key (empty: none)
    const char* window;  // WindowRegistry class (empty: not a window)
    bool needsCode;
    const char* name;    // what a missing window is called
};
// In the order of the buttons of "增强属性" (and of SideToolKind).
const SideTool kSideTools[] = {{"ZQ_YPSJ", "TFormZL_InputPrice", true, "药品售价设置"},
                               {"ZQ_HWBH", "TFormZL_InputHWBH", true, "货位编号设置"},
                               {"ZQ_KCYJ", "TFormZL_InputKCYJ", true, "库存预警设置"},
                               {"ZQ_KBXS", "TFormZL_InputKbxs", true, "捆绑销售设置"},
                               {"ZQ_YPTP", "", false, "药品图片设置"},
                               {"ZQ_YPDM", "TFormZL_InputYPDM", true, "一品多码设置"},
                               {"", "", false, ""}};

}  // namespace

// Empty both without a selected row and for a medicine that has no code yet. The cast is there
// because table() is called on a const window; the row set is only read.
QString TFormZL_YP::currentCode() const
{
    const int row = currentRow();
    return row >= 0 ? const_cast<TFormZL_YP*>(this)->table().rows().value(row, QStringLiteral("BM")).toString() : QString();
}

// A class that is not registered is passed over in silence, which fits the callers, whose buttons
// are disabled in that case.
void TFormZL_YP::openTool(const QString& windowClass, const QStringList& args)
{
    if (WindowRegistry::Has(windowClass))
        RunModalWindow(WindowRegistry::Create(windowClass, dm().MainForm, args));
}

void TFormZL_YP::wireTools()
{
    for (int i = 0; i < sideButtons.size() && i < int(std::size(kSideTools)); ++i) {
        const SideTool& t = kSideTools[i];
        // A tool without a window class says nothing through the registry; the picture and
        // insurance buttons get their state from their own tests below.
        if (*t.window)
            sideButtons[i]->setEnabled(WindowRegistry::Has(QLatin1String(t.window)));
        connect(sideButtons[i], &QPushButton::clicked, this, [this, i] { RunSideTool(i); });
    }
    // Pictures are shown by a picker and not by a registered window, so the other registry is
    // asked.
    sideButtons[4]->setEnabled(Pickers::Has(QStringLiteral("TFormShowPicture")));
    // A tool the operator has no right to stays disabled.
    for (int i = 0; i < sideButtons.size() && i < int(std::size(kSideTools)); ++i)
        if (*kSideTools[i].right && !hasRight(dm(), kSideTools[i].right))
            sideButtons[i]->setEnabled(false);
    InsuranceModule* insurance = dm().Insurance();
    sideButtons[6]->setEnabled(insurance && insurance->OffersDrugCatalogue());
    // The insurance module is fetched again at each double click and not captured, because it can
    // be replaced or stopped while the window is open.
    connect(DBGridEh1->view(), &QAbstractItemView::doubleClicked, this, [this] {
        if (dm().Insurance() && dm().Insurance()->OffersCatalogueItem())
            AddCatalogueItem();
    });

    // The toolbar's windows of other parts, by code (and name). The split and assembly definitions
    // are the medicine's own (owned by this window); one this build lacks is named when asked for.
    const struct {
        QPushButton* button;
        const char* window;
        bool needsCode;
        const char16_t* caption;  // the definition's, named when missing
    } tools[] = {{tbSplit, "TFormYPSplit", true, u"药品拆零定义"},
                 {tbAssemble, "TFormYPAssemble", true, u"药品组装定义"},
                 {rbJC, "TFormCheckError", false, nullptr},
                 {spGHS, "TFormCX_GHS", false, nullptr}};
    for (const auto& t : tools) {
        const QString window = QLatin1String(t.window);
        const QString definition = t.caption ? QString::fromUtf16(t.caption) : QString();
        // A tool with a caption stays enabled even when its window is not registered, since the
        // click then tells the operator which one is lacking. The others are disabled instead.
        t.button->setEnabled(!definition.isEmpty() || WindowRegistry::Has(window));
        const bool needsCode = t.needsCode;
        // The entries of tools end with this method, so the click handler takes copies of what it
        // needs.
        connect(t.button, &QPushButton::clicked, this, [this, window, needsCode, definition] {
            const QString code = currentCode();
            if (needsCode && code.isEmpty())
                return;
            if (!definition.isEmpty()) {
                // The definition windows belong to this window, unlike those opened through
                // openTool, which belong to the main form.
                if (WindowRegistry::Require(window, definition, this))
                    RunModalWindow(WindowRegistry::Create(window, this, {code}));
                return;
            }
            QStringList args;
            // Only the supplier history needs to know the medicine. The error check is opened
            // without arguments and also works with no row selected.
            if (window == QLatin1String("TFormCX_GHS"))
                args = {code, currentRow() >= 0 ? table().rows().value(currentRow(), QStringLiteral("MC")).toString() : QString()};
            openTool(window, args);
        });
    }
    tbSync->setEnabled(true);
    connect(tbSync, &QPushButton::clicked, this, &TFormZL_YP::SyncProducts);
}

// The right is tested again here although the button was already disabled without it; this test
// gets the window as owner. A tool that needs a code does nothing for a medicine without one.
void TFormZL_YP::RunSideTool(int index)
{
    if (index < 0 || index >= int(std::size(kSideTools)))
        return;
    const SideTool& t = kSideTools[index];
    const int row = currentRow();
    const QString code = currentCode();
    if (t.needsCode && code.isEmpty())
        return;
    if (*t.right && CheckOtherRight(dm(), this, QLatin1String(t.right)))
        return;
    if (index == 6) {
        // The module may have been started again (another vendor, none) since the window opened.
        InsuranceModule* insurance = dm().Insurance();
        if (insurance::RequireRunning(this, dm().Settings.InsuranceVendor, insurance,
                                      insurance && insurance->OffersDrugCatalogue(), QStringLiteral("医保备案")))
            insurance->DrugCatalogue(this, table().rows());
        return;
    }
    QString main;
    // main stays empty for all tools but the barcodes, so the block at the end applies to that one
    // alone.
    OpenMedicineSideTool(dm(), this, table().rows(), row, SideToolKind(index), &main);
    if (index == 3)
        followBundleFlag(row, code);
    // The extra barcodes' main one becomes the medicine's barcode (a pending change).
    if (!main.isEmpty() && row >= 0 && row < table().rows().count()) {
        table().rows().setValue(row, QStringLiteral("TM"), table().fit(QStringLiteral("TM"), main));
        // The refresh rebuilds the view, so the row is selected again afterwards.
        DBGridEh1->model()->refresh();
        setCurrentRow(row);
    }
}

// Works on any row set with the medicine columns, so it does not depend on the window's own list.
// A row or tool out of range, or a medicine without a code, ends it quietly. The insurance tool
// lies beyond SideToolKind::Barcodes and is not handled here.
void masterdata::OpenMedicineSideTool(TFormDM& dm, QWidget* owner, const RowSet& medicines, int row, SideToolKind tool,
                                      QString* mainBarcode)
{
    const int index = int(tool);
    if (row < 0 || row >= medicines.count() || index < 0 || index > int(SideToolKind::Barcodes))
        return;
    const QString code = medicines.value(row, QStringLiteral("BM")).toString();
    if (code.isEmpty())
        return;
    if (tool == SideToolKind::Pictures) {
        ShowDrugPicture(owner, code, QString());
        return;
    }
    const QString window = QLatin1String(kSideTools[index].window);
    if (!WindowRegistry::Require(window, QString::fromUtf8(kSideTools[index].name), owner))
        return;
    // With the code, the name and the prices the list has more than one entry, so the registered
    // factory picks the constructor that takes the prices as shown. The prices must follow the
    // order of PriceColumns().
    if (tool == SideToolKind::Prices) {
        // Department prices start from the medicine's prices as shown, saved or not.
        QStringList args{code, medicines.value(row, QStringLiteral("MC")).toString()};
        for (const QString& column : masterdata::DeptPriceList::PriceColumns())
            args << medicines.value(row, column).toString();
        RunModalWindow(WindowRegistry::Create(window, dm.MainForm, args));
        return;
    }
    // These dialogs read their arguments by position: code, name, unit, storage place, then the
    // lowest and highest stock.
    if (tool != SideToolKind::Barcodes) {
        // The side dialogs take the caller's medicine as shown, saved or not.
        const SideMedicine m = SideMedicineOf(medicines, row);
        RunModalWindow(WindowRegistry::Create(window, dm.MainForm,
                                              {m.BM, m.MC, m.JLDW, m.HWBH, m.MIN_KC.toString(), m.MAX_KC.toString()}));
        return;
    }
    // The barcodes' caption names the medicine as shown.
    QWidget* w = WindowRegistry::Create(window, dm.MainForm, {code, medicines.value(row, QStringLiteral("MC")).toString()});
    // The dialog is run here and not through RunModalWindow because its MainBarcode property has
    // to be read after it closes and before it is deleted. mainBarcode may be null when the caller
    // has no use for it.
    if (auto* d = qobject_cast<QDialog*>(w)) {
        d->exec();
        if (mainBarcode)
            *mainBarcode = d->property("MainBarcode").toString();
        delete d;
        return;
    }
    RunModalWindow(w);
}

void TFormZL_YP::followBundleFlag(int row, const QString& code)
{
    // The bundle's save wrote KB_FLAG of the stored medicine; the list holds it as read, so the
    // medicine's next save finds its row.
    RowSet& rows = table().rows();
    // An inserted row has no stored medicine to read. If the code was changed but not saved, the
    // stored medicine still has its original code, so the edited one must not be used to look it
    // up.
    if (row < 0 || row >= rows.count() || rows.state(row) == RowSet::State::Inserted ||
        rows.originalValue(row, QStringLiteral("BM")).toString() != code || rows.columnIndex(QStringLiteral("KB_FLAG")) < 0)
        return;
    db::Query q(dm().MainConnection, QStringLiteral("SELECT KB_FLAG FROM BM_YP WHERE BM=:bm"));
    q.bind(QStringLiteral("bm"), code).exec();
    if (!q.next())
        return;
    // The value goes in as stored and not as an edit, so the row does not become a pending change
    // because of it.
    rows.SetStoredValue(row, QStringLiteral("KB_FLAG"), q.value(0));
    RowSetModel* m = DBGridEh1->model();
    Q_EMIT m->dataChanged(m->index(row, 0), m->index(row, m->columnCount() - 1));
}

void TFormZL_YP::AddCatalogueItem()
{
    const int row = currentRow();
    InsuranceModule* insurance = dm().Insurance();
    if (row < 0 || !insurance)
        return;
    // "No" is the default button, so pressing Enter by accident starts nothing.
    if (MsgBox(this, QStringLiteral("您确信要新增三项目录吗?"), QStringLiteral("提示："),
               mb::YesNo | mb::IconQuestion | mb::DefaultButton2) != mb::IdYes)
        return;
    // The server's working date at midnight, as the whole run's entries are dated.
    const QDateTime day(dm().GetServerNow().date(), QTime(0, 0));
    insurance->AddCatalogueItem(this, day.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")), table().rows(), row);
    MsgBox(this, QStringLiteral("三项目录新增完毕!"), QStringLiteral("提示"), mb::Ok | mb::IconWarning);
}

void TFormZL_YP::SyncProducts()
{
    if (MsgBox(this, QStringLiteral("您确信要把药品资料同步到在线问诊服务的软件中吗？"), QStringLiteral("提示："),
               mb::YesNo | mb::IconQuestion | mb::DefaultButton2) != mb::IdYes)
        return;
    // UploadProductPages returns the number of pages sent whether or not it broke off, so the
    // failure is noted here on its own. -1 means that no page failed, as 0 is a valid page.
    int failedAt = -1;
    const int pages = UploadProductPages(
        [&failedAt](int page, int size, int& total) {
            if (UploadProductsPage(page, size, total))
                return true;
            failedAt = page;
            return false;
        },
        [] {
            // A small event loop waits two seconds between pages while the window goes on
            // repainting, which a plain sleep would prevent.
            QEventLoop wait;
            QTimer::singleShot(2000, &wait, &QEventLoop::quit);
            wait.exec();
        });
    Q_UNUSED(pages)
    // A failed page has told its own story.
    if (failedAt < 0)
        MsgBox(this, QStringLiteral("同步完成！"), QStringLiteral("提示："), mb::Ok);
}

// True means that the field was dealt with and the caller must not store it. That includes a
// purchase price the column refuses: the method returns at once and GZJ is not touched. False
// leaves the value to the usual store. Matching is done on the upper-case name, so the spelling in
// the list does not matter.
bool TFormZL_YP::EnterField(int row, const QString& column, const QVariant& value)
{
    RowSet& rows = table().rows();
    if (row < 0 || row >= rows.count())
        return false;
    const QString c = column.toUpper();
    const QString text = value.toString();
    MedicineFieldRules rules(dm(), table(), this);
    if (c == QLatin1String("TM") || c == QLatin1String("PZWH")) {
        rules.EnterBarcode(row, column, text);
    } else if (c == QLatin1String("GTIN")) {
        rules.EnterGtin(row, text);
    } else if (c == QLatin1String("DEVICE_ID")) {
        // The text is cut to 16 characters first and then to the column's own width, so the
        // shorter of the two limits holds.
        rows.setValue(row, column, text.isEmpty() ? QVariant() : QVariant(table().fit(column, text.left(16))));
    } else if (c == QLatin1String("JJ")) {
        // The tracking price follows the purchase price.
        if (!rows.TrySetValue(row, rows.columnIndex(column), text.isEmpty() ? QVariant() : value))
            return true;
        // Through the table, so the margin rate follows too.
        table().setValue(row, QStringLiteral("GZJ"), rows.value(row, column));
    } else if (c == QLatin1String("SKBM")) {
        // The wholesaler's item is linked at once, outside the save; a failure is not told.
        rows.setValue(row, column, text.isEmpty() ? QVariant() : QVariant(table().fit(column, text)));
        // Only a typed code is linked; emptying the field clears it in the medicine but sends no
        // statement to SK_YPXX.
        if (!text.isEmpty()) {
            QString error;
            TDataSetUtils::TryExecSql(dm().MainConnection, QStringLiteral("UPDATE SK_YPXX SET ypbm=:bm WHERE spid=:spid"), error,
                                      {{QStringLiteral("bm"), rows.value(row, QStringLiteral("BM"))}, {QStringLiteral("spid"), text}});
        }
    } else if (c == QLatin1String("TYMC")) {
        // Only a change of the name rebuilds the initials.
        rows.setValue(row, column, table().fit(column, text));
    } else if (!rules.LookUp(row, column, text)) {
        return false;
    }
    // A rule may have changed fields that the pages show, so they are refilled, but only if they
    // show this very row.
    if (row == shownRow_)
        showRow(row);
    return true;
}

void TFormZL_YP::Import()
{
    RowSet& rows = table().rows();
    // The dialog adds its rows at the end, so the count from before marks the first imported one.
    // If nothing came in, the loop and the final selection are both passed over.
    const int before = rows.count();
    {
        TFormImportData d(this, *DBGridEh1, QStringLiteral("ZL_YP"), dm());
        d.exec();
    }
    // Imported rows skip the new-row checks, codes and defaults: a real category selected fills
    // an empty LB, an empty QY_FLAG is "T"; the save's checks decide the rest. Through the table,
    // so initials (of a sheet without them) and the margin rate follow.
    const QString node = table().node();
    // The three marks for all, none and "%" are no categories and must not end up in LB.
    const bool category = !node.isEmpty() && node != QLatin1String("%") && node != QLatin1String("??") &&
                          node != QLatin1String("@@");
    for (int r = before; r < rows.count(); ++r) {
        if (category && rows.value(r, QStringLiteral("LB")).toString().isEmpty())
            table().setValue(r, QStringLiteral("LB"), node);
        if (rows.value(r, QStringLiteral("QY_FLAG")).toString().isEmpty())
            table().setValue(r, QStringLiteral("QY_FLAG"), QStringLiteral("T"));
        // Setting the name to the value it already has looks idle, but it runs the setter that
        // builds the initials. Rows whose sheet brought initials are left alone.
        if (rows.value(r, QStringLiteral("JP")).toString().isEmpty() && !rows.value(r, QStringLiteral("MC")).toString().isEmpty())
            table().setValue(r, QStringLiteral("MC"), rows.value(r, QStringLiteral("MC")));
    }
    DBGridEh1->model()->refresh();
    if (rows.count() > before)
        setCurrentRow(before);
}

// Cancelling one of the two code pickers returns before anything is repainted. Fields without
// special treatment go to PickLookUp, which ignores those that have no look-up.
void TFormZL_YP::EllipsisClick(int row, const QString& field)
{
    RowSet& rows = table().rows();
    if (row < 0 || row >= rows.count())
        return;
    if (field.compare(QLatin1String("SKBM"), Qt::CaseInsensitive) == 0) {
        Pickers::Request request{{{QStringLiteral("InitialText"), rows.value(row, QStringLiteral("MC"))}}};
        QVariantMap chosen;
        if (!Pickers::Run(QStringLiteral("TFormChoiceSkCode"), request, &chosen))
            return;
        const QString spid = chosen.value(QStringLiteral("spid")).toString();
        // The chosen item goes in as if typed, so it is linked at once.
        if (!spid.isEmpty())
            EnterField(row, QStringLiteral("SKBM"), spid);
    } else if (field.compare(QLatin1String("YBBM"), Qt::CaseInsensitive) == 0) {
        Pickers::Request request{{{QStringLiteral("FilterText"), rows.value(row, QStringLiteral("MC"))}}};
        QVariantMap chosen;
        if (!Pickers::Run(QStringLiteral("TFormChoiceYbCode"), request, &chosen))
            return;
        const QString code = chosen.value(QStringLiteral("YbCode")).toString();
        // The insurance code has no entry rule of its own, so it is cut to the column and stored
        // directly. It becomes a pending change that waits for the save.
        if (!code.isEmpty())
            rows.setValue(row, QStringLiteral("YBBM"), table().fit(QStringLiteral("YBBM"), code));
    } else {
        MedicineFieldRules(dm(), table(), this).PickLookUp(row, field);
        if (row == shownRow_)
            showRow(row);
    }
    RowSetModel* m = DBGridEh1->model();
    Q_EMIT m->dataChanged(m->index(row, 0), m->index(row, m->columnCount() - 1));
}

void TFormZL_YP::PackageBoxLeft(int box)
{
    const int row = currentRow();
    if (row < 0 || loading_)
        return;
    QLineEdit* boxes[] = {LabeledEdit_XBZ, LabeledEdit_ZBZ, LabeledEdit_DBZ};
    // The full text has to be read before the loop below cuts the boxes to 7 characters, as it is
    // what the platform is asked with.
    const QString left = boxes[box]->text();
    QStringList texts;
    for (QLineEdit* e : boxes) {
        e->setText(e->text().left(7));
        texts << e->text();
    }
    // The platform may have filled the name, the producer and other fields, which is why the whole
    // row and the pages are refreshed afterwards.
    MedicineFieldRules(dm(), table(), this).ApplyPackageCodes(row, texts, left);
    RowSetModel* m = DBGridEh1->model();
    Q_EMIT m->dataChanged(m->index(row, 0), m->index(row, m->columnCount() - 1));
    showRow(row);
}

// This is a full save and not just an update of the initials: other pending edits of the list are
// written with it. Only the medicines loaded in the list are covered, and the description turns
// paging on.
bool TFormZL_YP::RegenerateInitials()
{
    if (CheckOtherRight(dm(), this, QStringLiteral("YPTZ")))
        return false;
    if (MsgBox(this, QStringLiteral("您确信要重新生成简拼吗？"), QStringLiteral("提示"),
               mb::YesNo | mb::IconQuestion | mb::DefaultButton2) != mb::IdYes)
        return false;
    RowSet& rows = table().rows();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    setEnabled(false);
    for (int r = rows.count() - 1; r >= 0; --r) {
        const QString initials = table().fit(QStringLiteral("JP"),
                                             PinyinInitials(rows.value(r, QStringLiteral("MC")).toString() +
                                                                rows.value(r, QStringLiteral("TYMC")).toString(),
                                                            &dm().MainConnection));
        // An unchanged row is left alone, so it does not become a pending change and is not
        // written for nothing.
        if (rows.value(r, QStringLiteral("JP")).toString() != initials)
            rows.setValue(r, QStringLiteral("JP"), initials);
    }
    // Needed before the save, so that side data typed for a new medicine is in unsavedSide_ when
    // the hook reads it.
    postSide();
    const CodeTable::SaveResult result = table().save();
    setEnabled(true);
    QApplication::restoreOverrideCursor();
    DBGridEh1->model()->refresh();
    if (!result.saved) {
        // A row number points to a medicine that failed a check, so it is selected and its message
        // shown. Without one the failure concerns the save as a whole and the reason is given
        // instead.
        if (result.row >= 0) {
            setCurrentRow(result.row);
            MsgBox(this, result.message, QStringLiteral("提示："), mb::Ok | mb::IconWarning);
        } else {
            MsgBoxWithReason(this, QStringLiteral("生成简拼失败！"), result.reason, QStringLiteral("提示："),
                             mb::Ok | mb::IconWarning);
        }
        return false;
    }
    // Reached only after a successful save. After a failure the entries stay, so the next attempt
    // can still write them.
    unsavedSide_.clear();
    MsgBox(this, QStringLiteral("生成简拼成功！"), QStringLiteral("提示："), mb::Ok);
    return true;
}

void TFormZL_YP::CopyRow()
{
    const int row = currentRow();
    if (row < 0)
        return;
    // The values are copied, so later edits to the source row, or its removal, do not change what
    // will be pasted.
    copied_ = RowValuesButCode(table().rows(), row);
    sbPaste->setEnabled(true);
}

void TFormZL_YP::PasteRow()
{
    const int row = currentRow();
    if (row < 0 || copied_.isEmpty())
        return;
    RowSet& rows = table().rows();
    // In the list's column order, through the setters: what a field derives is overwritten by
    // the later copied fields, so the row ends as copied, with its own code.
    for (const RowSet::Column& c : rows.columns()) {
        const auto it = copied_.constFind(c.name);
        if (it == copied_.constEnd())
            continue;
        // The table's setter may derive other fields from this one, for instance the initials from
        // the name. GZJ follows JJ by hand below, because that rule belongs to EnterField, which
        // is not used here.
        table().setValue(row, c.name, *it);
        if (c.name.compare(QLatin1String("JJ"), Qt::CaseInsensitive) == 0)
            rows.setValue(row, QStringLiteral("GZJ"), *it);
    }
    // The second pass repairs copied fields that a later setter changed. If JP stands before MC in
    // the list, setting MC rebuilds the initials just pasted, and this puts the copied ones back.
    // It writes directly, so nothing is derived again.
    for (const RowSet::Column& c : rows.columns())
        if (const auto it = copied_.constFind(c.name); it != copied_.constEnd() && rows.value(row, c.name) != *it)
            rows.setValue(row, c.name, *it);
    DBGridEh1->model()->refresh();
    setCurrentRow(row);
}

void TFormZL_YP::buildPages()
{
    PC = new QTabWidget(this);
    PC->setObjectName(QStringLiteral("PC"));
    // Creates an editor and enters it in editors under its column; that entry is what makes
    // showRow fill it. The signal comes when the operator leaves the field or presses Enter, not
    // on each letter and not on setText. The object name cannot keep the dot: "YP_FB.XZ" becomes
    // "ed_YP_FB_XZ".
    const auto line = [this](QWidget* page, const QString& column) {
        auto* e = new QLineEdit(page);
        e->setObjectName(QStringLiteral("ed_") + QString(column).replace(u'.', u'_'));
        editors.insert(column, e);
        connect(e, &QLineEdit::editingFinished, this, [this, e, column] { editorChanged(column, e->text()); });
        return e;
    };
    const auto combo = [this](QWidget* page, const QString& column, const QStringList& items, bool editable) {
        QComboBox* box = listBox(page, items, editable);
        box->setObjectName(QStringLiteral("cb_") + column);
        editors.insert(column, box);
        // This signal also fires when the program changes the text, so refilling a box has to
        // happen under loading_ or with its signals blocked.
        connect(box, &QComboBox::currentTextChanged, this, [this, column](const QString& text) { editorChanged(column, text); });
        return box;
    };

    // 价格生成幅度(%)
    auto* margins = new QWidget(PC);
    auto* mf = new QFormLayout(margins);
    const QList<QPair<QString, QString>> marginFields = {
        {"FD_PFJ", "批发价："}, {"FD_LSJ", "零售价："}, {"FD_HYJ", "会员价："}, {"FD1", "售价一："},
        {"FD2", "售价二："},    {"FD3", "售价三："},    {"FD4", "售价四："},    {"FD5", "售价五："}};
    for (const auto& [column, label] : marginFields)
        mf->addRow(label, line(margins, column));
    // 提成率(额)
    auto* commission = new QWidget(PC);
    auto* cf = new QFormLayout(commission);
    cf->addRow(QStringLiteral("1.按药品销售毛利的"), line(commission, "TCL_LR"));
    cf->addRow(QStringLiteral("2.按药品销售金额的"), line(commission, "TCL_JE"));
    cf->addRow(QStringLiteral("3.每销售一件(以实际计量单位为准)药品提"), line(commission, "TCL_SL"));
    // GSP属性
    auto* gsp = new QWidget(PC);
    auto* gf = new QFormLayout(gsp);
    gf->addRow(QStringLiteral("药品类型："),
               combo(gsp, "YPLX",
                     {"", "处方药", "单轨制处方药", "双轨制处方药", "非处方药", "甲类非处方药", "乙类非处方药", "非药品"}, true));
    gf->addRow(QStringLiteral("养护类型："), combo(gsp, "BYFS", {"", "不需要养护", "常规养护", "重点养护"}, true));
    gf->addRow(QStringLiteral("验收属性："),
               combo(gsp, "YSSX",
                     {"", "进口药品", "特殊药品", "一般药品", "医疗器械", "中药饮片", "中药材", "保健品 ", "非药品"}, true));
    gf->addRow(QStringLiteral("存储条件："), combo(gsp, "CCTJ", {"", "常温", "阴凉", "冷藏", "冷冻"}, true));
    gf->addRow(QStringLiteral("注册证号："), line(gsp, "ZCZH"));
    gf->addRow(QStringLiteral("注册商标："), line(gsp, "ZCSB"));
    gf->addRow(QStringLiteral("产品标准："), line(gsp, "CPBZ"));
    gf->addRow(QStringLiteral("产品性状："), line(gsp, kSidePrefix + "XZ"));
    const QList<QPair<QString, QString>> classes = {
        {"GNFL", "药品功能分类"}, {"JYFL", "经营范围分类"}, {"TSFL", "特殊药品分类"}};
    for (const auto& [column, kind] : classes) {
        QComboBox* box = combo(gsp, column, {}, false);
        // The box is already connected when its entries are added, and the first entry would
        // otherwise be reported as an edit. The blocker ends with each turn of the loop.
        QSignalBlocker quiet(box);
        FillClassComboForEdit(dm(), box, kind);
        gf->addRow(kind + QStringLiteral("："), box);
    }
    gf->addRow(QStringLiteral("批文效期："), line(gsp, "PWXQ"));
    auto* packing = new QGroupBox(QStringLiteral("包装情况"), gsp);
    auto* pf = new QFormLayout(packing);
    pf->addRow(QStringLiteral("内："), line(packing, kSidePrefix + "BZ_N"));
    pf->addRow(QStringLiteral("中："), line(packing, kSidePrefix + "BZ_Z"));
    pf->addRow(QStringLiteral("外："), line(packing, kSidePrefix + "BZ_W"));
    gf->addRow(packing);
    // 追溯码: the package boxes are filled by the field rules of the medicine entry.
    auto* trace = new QWidget(PC);
    auto* tf = new QVBoxLayout(trace);
    auto* boxes = new QFormLayout;
    // The loop fills the three members through their addresses. These boxes are not entered in
    // editors, because they show parts of gtin and not columns; currentMoved fills them instead of
    // showRow.
    QLineEdit** packageBoxes[] = {&LabeledEdit_XBZ, &LabeledEdit_ZBZ, &LabeledEdit_DBZ};
    const char* names[] = {"LabeledEdit_XBZ", "LabeledEdit_ZBZ", "LabeledEdit_DBZ"};
    const char16_t* labels[] = {u"小包装药品标识码(&X)：", u"中包装药品标识码(&Z)：", u"大包装药品标识码(&D)："};
    for (int i = 0; i < 3; ++i) {
        *packageBoxes[i] = new QLineEdit(trace);
        (*packageBoxes[i])->setObjectName(QLatin1String(names[i]));
        boxes->addRow(QString::fromUtf16(labels[i]), *packageBoxes[i]);
        connect(*packageBoxes[i], &QLineEdit::editingFinished, this, [this, i] { PackageBoxLeft(i); });
    }
    tf->addLayout(boxes);
    tf->addWidget(new QLabel(QStringLiteral("可直接扫描不同包装单位对应的追溯码，软件会自动截取前7位。"), trace));
    tf->addWidget(new QLabel(QStringLiteral("主要用于入库和出库时在扫描不同包装单位的追溯码后匹配药品资料。"), trace));
    tf->addStretch();
    // 功能主治
    auto* uses = new QWidget(PC);
    auto* uf = new QVBoxLayout(uses);
    memoYT = new QPlainTextEdit(uses);
    memoYT->setObjectName(QStringLiteral("memo_YT"));
    editors.insert(kSidePrefix + "YT", memoYT);
    uf->addWidget(memoYT);
    // This signal comes with each change of the text, so the side row follows the typing and needs
    // no leaving of the field.
    connect(memoYT, &QPlainTextEdit::textChanged, this, [this] { editorChanged(kSidePrefix + "YT", memoYT->toPlainText()); });
    // 增强属性
    auto* more = new QWidget(PC);
    auto* af = new QVBoxLayout(more);
    auto* costing = new QGroupBox(QStringLiteral("成本核算方式"), more);
    auto* cl = new QHBoxLayout(costing);
    auto* group = new QButtonGroup(this);
    const QList<QPair<QString, QString>> kinds = {{"N", "&N.不核算"}, {"M", "&M.移动加权"}, {"A", "&A.先进先出或批次法"}};
    for (const auto& [code, text] : kinds) {
        auto* rb = new QRadioButton(text, costing);
        rb->setProperty("code", code);
        group->addButton(rb);
        cl->addWidget(rb);
        rbCosting << rb;
        // A change of choice signals twice, once for the button going off and once for the one
        // going on. Only the second carries the new costing method.
        connect(rb, &QRadioButton::toggled, this, [this, code](bool on) {
            if (on)
                editorChanged(QStringLiteral("CB_FLAG"), code);
        });
    }
    af->addWidget(costing);
    auto* supplier = new QHBoxLayout;
    supplier->addWidget(new QLabel(QStringLiteral("最近一次供货商："), more));
    QLineEdit* ghs = line(more, "GHSBM");
    supplier->addWidget(ghs);
    auto* pick = new QPushButton(QStringLiteral("..."), more);
    pick->setFixedWidth(28);
    supplier->addWidget(pick);
    auto* ghsmc = new QLineEdit(more);
    ghsmc->setReadOnly(true);
    // The name is read-only but still entered, so showRow fills it together with its code.
    editors.insert(QStringLiteral("GHSMC"), ghsmc);
    supplier->addWidget(ghsmc, 1);
    af->addLayout(supplier);
    connect(pick, &QPushButton::clicked, this, [this, ghs, ghsmc] {
        QString code = ghs->text(), name;
        if (!PickPartner(code, name, QStringLiteral("GHS")))
            return;
        // setText does not raise editingFinished, so the two changes have to be reported by hand.
        // The code goes first: its look-up writes code and name to the row, and the chosen name is
        // stored after it.
        ghs->setText(code);
        ghsmc->setText(name);
        editorChanged(QStringLiteral("GHSBM"), code);
        editorChanged(QStringLiteral("GHSMC"), name);
    });
    const QStringList sideCaptions = {"&1.药品售价设置", "&2.货位编号设置", "&3.库存预警设置", "&4.捆绑销售设置",
                                      "&5.药品图片设置", "&6.一品多码设置", "&7.医保备案(目录对照)"};
    for (const QString& caption : sideCaptions) {
        auto* b = new QPushButton(caption, more);
        b->setAutoDefault(false);
        sideButtons << b;
        af->addWidget(b);
    }
    const QString vendor = dm().Settings.InsuranceVendor;
    // The vendor setting decides whether the button is seen and how it is called. Whether it can
    // be clicked is decided separately in wireTools, from the running module.
    sideButtons.last()->setVisible(QStringList{"万达", "华倍", "易联众", "哈工大"}.contains(vendor));
    if (vendor == QStringLiteral("华倍"))
        sideButtons.last()->setText(QStringLiteral("&7.医保匹配"));
    else if (vendor == QStringLiteral("哈工大"))
        sideButtons.last()->setText(QStringLiteral("&7.三项目录新增"));
    af->addStretch();
    // 操作方法
    auto* help = new QLabel(QStringLiteral("操作方法：\n1. 先在左侧选择药品的最下一级类别，再点[+]增加药品。\n"
                                           "2. 药品编码建议使用数字或字母，不超过10位，以类别编码开头。\n"
                                           "3. 修改后点[保存]；点[导出]或[打印]输出当前页的药品。"),
                            PC);
    help->setAlignment(Qt::AlignTop | Qt::AlignLeft);

    // The pages scroll, so the list keeps most of the window.
    const auto scrolled = [this](QWidget* page) {
        auto* area = new QScrollArea(PC);
        area->setWidget(page);
        area->setWidgetResizable(true);
        area->setFrameShape(QFrame::NoFrame);
        return area;
    };
    const int marginsPage = PC->addTab(scrolled(margins), QStringLiteral("价格生成幅度(%)"));
    const int commissionPage = PC->addTab(scrolled(commission), QStringLiteral("提成率(额)"));
    const int gspPage = PC->addTab(scrolled(gsp), QStringLiteral("GSP属性"));
    PC->addTab(scrolled(trace), QStringLiteral("追溯码"));
    PC->addTab(uses, QStringLiteral("功能主治"));
    PC->addTab(scrolled(more), QStringLiteral("增强属性"));
    PC->addTab(help, QStringLiteral("操作方法"));
    PC->setMaximumHeight(260);
    // Pages without a right are built and then hidden, so their editors exist for every operator
    // and showRow needs no special case.
    PC->setTabVisible(marginsPage, hasRight(dm(), "ZQ_JGFD"));
    PC->setTabVisible(commissionPage, hasRight(dm(), "ZQ_TCLE"));
    PC->setCurrentIndex(gspPage);
    bottom()->addWidget(PC);
}

SqlFilter TFormZL_YP::searchCondition()
{
    // The search text is read when the condition is asked for, so each search uses what the box
    // holds at that time.
    return BuildDrugFilter(dm().MainConnection.dialect(), ComboBox_FilterItems->currentText(),
                           Edit_FilterContent->text());
}

void TFormZL_YP::listOpened()
{
    // What was typed for medicines that are gone with the old list is gone with them.
    unsavedSide_.clear();
}

void TFormZL_YP::layoutChanged()
{
    if (const int jj = DBGridEh1->columnOf(QStringLiteral("JJ")); jj >= 0 && dm().Settings.IsFranchiseDept) {
        // A franchise department does not see the purchase price. The column is hidden and not
        // removed, so its values remain in the rows.
        DBGridEh1->columns()[jj].visible = false;
        DBGridEh1->applyColumns();
    }
    if (const int yxfl = DBGridEh1->columnOf(QStringLiteral("YXFL")); yxfl >= 0) {
        QStringList names;
        // Starts at 1 because the first entry of the filter box stands for no filter and is no
        // class to choose for a medicine.
        for (int i = 1; i < ComboBox_YXFL->count(); ++i)
            names << ComboBox_YXFL->itemText(i);
        DBGridEh1->columns()[yxfl].pickList = names;
        const QStringList grades = {QStringLiteral("甲类"), QStringLiteral("乙类"), QStringLiteral("丙类")};
        if (const int j = DBGridEh1->columnOf(QStringLiteral("JYBLBJ")); j >= 0)
            DBGridEh1->columns()[j].pickList = grades;
        if (const int c = DBGridEh1->columnOf(QStringLiteral("CB_FLAG")); c >= 0)
            DBGridEh1->columns()[c].pickList = {QStringLiteral("M"), QStringLiteral("A"), QStringLiteral("N")};
        DBGridEh1->applyColumns();
    }
    for (const QString& field : kEllipsisColumns)
        if (const int c = DBGridEh1->columnOf(field); c >= 0)
            DBGridEh1->columns()[c].ellipsis = true;
    if (const int mll = DBGridEh1->columnOf(QStringLiteral("MLL")); mll >= 0)
        DBGridEh1->columns()[mll].decimals = 2;
    DBGridEh1->applyColumns();
}

bool TFormZL_YP::nodeClicked(QTreeWidgetItem* item)
{
    // The name given here is the one the window is registered under, and the function builds the
    // same window for the tree's command node.
    return runCommandNode(item, QStringLiteral("TFormZL_YPLB"), [this] { return new TFormZL_YPLB(dm().MainForm, dm()); });
}

// The side row must be opened before showRow, which reads it to fill the prefixed editors. A row
// below 0 or a medicine without a code leaves the package boxes empty.
void TFormZL_YP::currentMoved(int row)
{
    openSide(row);
    showRow(row);
    // The package boxes show the medicine's gtin, emptied first.
    const QString code = row >= 0 ? table().rows().value(row, QStringLiteral("BM")).toString() : QString();
    const QStringList boxes = PackageBoxes(code.isEmpty() ? QString() : table().rows().value(row, QStringLiteral("gtin")).toString());
    LabeledEdit_XBZ->setText(boxes[0]);
    LabeledEdit_ZBZ->setText(boxes[1]);
    LabeledEdit_DBZ->setText(boxes[2]);
}

// The side data takes one of two ways. For a stored medicine it is written to the database here
// and now, so moving to another row already saves it without the Save button. For a new one it is
// parked until its medicine is saved. True also means that there was nothing to post.
bool TFormZL_YP::postSide()
{
    if (!side_.HasPendingUpdates() || sideCode_.isEmpty())
        return true;
    if (sideOfNewRow_) {
        QVariantMap values;
        for (const QString& column : kSideColumns)
            values.insert(column, side_.value(0, column));
        // Keyed by the serial, which stays with the row when its code is edited. Null values are
        // parked too, so a text that was removed again stays removed.
        unsavedSide_.insert(sideSerial_, values);
        // The values are now in the map. Left pending, they would be posted again by the next
        // call.
        side_.CancelUpdates();
        return true;
    }
    try {
        side_.ApplyUpdates();
    } catch (const db::DbError& e) {
        MsgBoxWithReason(this, QStringLiteral("保存失败！"), e.message(), QStringLiteral("提示："), mb::Ok | mb::IconWarning);
        return false;
    }
    return true;
}

void TFormZL_YP::openSide(int row)
{
    // Opening replaces the rows held in side_, so pending edits of the previous medicine have to
    // be posted first, while sideCode_ and sideSerial_ still name it.
    postSide();
    RowSet& rows = table().rows();
    const QString code = row >= 0 ? rows.value(row, QStringLiteral("BM")).toString() : QString();
    if (code.isEmpty())
        return;  // a medicine without a code keeps the side data as it was
    sideCode_ = code;
    sideSerial_ = rows.rowSerial(row);
    sideOfNewRow_ = rows.state(row) == RowSet::State::Inserted;
    // A new medicine asks with QString() in place of its code, so a side row stored earlier under
    // the same code is not taken for its own.
    side_.Open(QStringLiteral("SELECT * FROM YP_FB WHERE YPBM=:c"), {{QStringLiteral("c"), sideOfNewRow_ ? QString() : code}},
               db::Name("YP_FB"));
    if (sideOfNewRow_)
        if (const auto it = unsavedSide_.constFind(sideSerial_); it != unsavedSide_.constEnd()) {
            // Parked values come back as an appended row, which counts as pending again. The next
            // postSide therefore parks them anew, along with any further edits.
            const int r = side_.Append();
            side_.setValue(r, QStringLiteral("YPBM"), code);
            for (auto v = it->begin(); v != it->end(); ++v)
                side_.setValue(r, v.key(), v.value());
        }
}

// Refills the editors from the row and the side row. The setters below raise change signals, and
// loading_ makes editorChanged ignore them; without it, showing a medicine would write to it.
void TFormZL_YP::showRow(int row)
{
    shownRow_ = row;
    loading_ = true;
    RowSet& rows = table().rows();
    for (auto it = editors.begin(); it != editors.end(); ++it) {
        QVariant value;
        if (it.key().startsWith(kSidePrefix)) {
            // A medicine without a side row shows empty side fields; the row is only created when
            // something is typed.
            if (side_.count() > 0)
                value = side_.value(0, it.key().mid(kSidePrefix.size()));
        } else if (row >= 0) {
            value = rows.value(row, it.key());
        }
        QString text = value.isNull() ? QString() : value.toString();
        // Numbers held as double are shown with two places, so 12.5 appears as 12.50.
        if (value.typeId() == QMetaType::Double)
            text = QString::number(value.toDouble(), 'f', 2);
        if (auto* e = qobject_cast<QLineEdit*>(it.value()))
            e->setText(text);
        else if (auto* b = qobject_cast<QComboBox*>(it.value()))
            b->setCurrentText(text);
        else if (auto* m = qobject_cast<QPlainTextEdit*>(it.value()))
            m->setPlainText(text);
    }
    const QString costing = row >= 0 ? rows.value(row, QStringLiteral("CB_FLAG")).toString() : QString();
    for (QRadioButton* rb : rbCosting)
        rb->setChecked(rb->property("code").toString() == costing);
    loading_ = false;
}

// Receives the edits of the pages. It does nothing while the editors are being filled or when
// shownRow_ no longer points to a row of the list.
void TFormZL_YP::editorChanged(const QString& column, const QVariant& value)
{
    if (loading_ || shownRow_ < 0 || shownRow_ >= table().rows().count())
        return;
    if (column.startsWith(kSidePrefix)) {
        // Without a code the side row still belongs to an earlier medicine, or to none, so the
        // text must not go into it.
        if (sideCode_.isEmpty())
            return;
        // The first side value typed creates the row with its key; later ones find it as row 0.
        if (side_.count() == 0) {
            const int r = side_.Append();
            side_.setValue(r, QStringLiteral("YPBM"), sideCode_);
        }
        side_.setValue(0, column.mid(kSidePrefix.size()), value);
        return;
    }
    RowSet& rows = table().rows();
    const int c = rows.columnIndex(column);
    // Leaving a field without a change also gets here. Comparing the texts keeps such a visit from
    // marking the medicine as changed.
    if (c < 0 || rows.value(shownRow_, c).toString() == value.toString())
        return;
    if (column == QLatin1String("GHSBM")) {
        // A typed supplier is looked up (an empty text keeps the supplier).
        EnterField(shownRow_, column, value);
        showRow(shownRow_);
        return;
    }
    // An emptied editor stores null and not an empty text, which numeric columns could not take.
    const QVariant stored = value.toString().isEmpty() ? QVariant() : value;
    // A text the column cannot hold, such as letters in a number, is refused here. The message
    // names it, and showRow then puts the stored value back into the editor.
    if (!rows.TrySetValue(shownRow_, c, stored)) {
        MsgBox(this, QStringLiteral("[") + column + QStringLiteral("]的值[") + value.toString() + QStringLiteral("]不正确！"),
               QStringLiteral("提示："), mb::Ok | mb::IconWarning);
        showRow(shownRow_);
        return;
    }
    const QModelIndex at = DBGridEh1->model()->index(shownRow_, c);
    Q_EMIT DBGridEh1->model()->dataChanged(at, at);
}

bool TFormZL_YP::Save()
{
    if (CheckOtherRight(dm(), this, QStringLiteral("YPTZ")))
        return false;
    // Comes before the inherited save, whose hook reads unsavedSide_. The side text typed last for
    // a new medicine would otherwise miss it.
    postSide();
    const bool saved = TCodeTableForm::Save();
    if (saved) {
        unsavedSide_.clear();
        // With sideCode_ empty, the postSide inside currentMoved returns at once. The row is then
        // opened afresh, and a medicine that was new until now is read as a stored one, with its
        // side row from the table.
        sideCode_.clear();
        currentMoved(currentRow());
    }
    return saved;
}

void TFormZL_YP::closeEvent(QCloseEvent* event)
{
    // Posted before the inherited handler runs, so the side data is out of side_ by the time that
    // handler decides about closing.
    postSide();
    TCodeTableForm::closeEvent(event);
    // The handler may have refused to close. The choice of pages is only remembered when the
    // window really goes.
    if (event->isAccepted() && dm().IniDefault)
        dm().IniDefault->WriteBool(QStringLiteral("FormZL_YP"), QStringLiteral("MoreProperty"), CheckBox1->isChecked());
}
