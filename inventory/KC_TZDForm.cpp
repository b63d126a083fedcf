/*
 * Keeps the document's department, warehouse and generated lines in step. A warehouse choice goes
 * through WarehouseChosen(), a department choice or a loaded document through departmentChanged();
 * both store the header values first and then call generate(), which replaces the lines. StockDept
 * holds the resolved stock department that the warehouse list and the generation work with. The
 * rows of warehouses_ must match the entries of cbCK, because the box's index is used as a row
 * number. shownDept_ and loading_ keep a stored document from being regenerated merely because it
 * is shown.
 */
#include "KC_TZDForm.h"
#include "CostAdjustment.h"
#include "FormHelpers.h"

#include "db/Db.h"
#include "db/RowSet.h"
#include "docs/DocumentHelpers.h"
#include "docs/Rounding.h"
#include "lists/Pickers.h"
#include "print/BillPrintValues.h"
#include "print/PreviewForm.h"
#include "base/Prompter.h"
#include "session/DMForm.h"
#include "ui/DataGrid.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolBar>

namespace inventory {

namespace {

using namespace helpers;

// Delete or Backspace in the warehouse box clears the choice.
class ClearingKeys : public QObject {
public:
    ClearingKeys(QObject* parent, std::function<void()> cleared) : QObject(parent), cleared_(std::move(cleared)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
                cleared_();
                // Returning true consumes the key, so the box does not act on it as well; other
                // events go on to the base filter.
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> cleared_;
};

const QString kPrintTitle = QStringLiteral("库存成本差异调整单");

}  // namespace

TFormKC_TZD::TFormKC_TZD(QWidget* owner, TFormDM& dm, bool asTab)
    : TMoneyDocumentForm(owner, dm, QStringLiteral("FormKC_TZD"), CostAdjustmentKind(), asTab),
      warehouses_(std::make_unique<RowSet>(dm.MainConnection)), settings_(documents::PostingSettingsOf(dm.Settings))
{
    UseCostAdjustmentRules(doc_->kind(), settings_);
    // Set after the rules are installed, so these defaults replace whatever the kind carried
    // before.
    doc_->kind().defaults = [this](GoodsDocument& d) {
        d.setHeaderValue(QStringLiteral("BMBM"), dm_.OperatorDept);
        d.setHeaderValue(QStringLiteral("JBRBM"), dm_.OperatorCode);
        d.setHeaderValue(QStringLiteral("ZY"), QString());
        d.setHeaderValue(QStringLiteral("BZ"), QString());
    };
    sumColumns = {QStringLiteral("JE")};
    btJSLC->hide();

    cbCK = new QComboBox(headerPanel);
    cbCK->setObjectName(QStringLiteral("DBLookupComboboxEh_CK"));
    addHeaderField(2, 0, QStringLiteral("仓  库："), cbCK, 9);
    Edit_CKMC = readOnlyBox("DBEdit_CKMC");
    Edit_CKMC->setParent(headerPanel);
    header()->addWidget(Edit_CKMC, 2, 2, 1, 2);
    // The filter is owned by the box and goes with it. Setting the index from code does not emit
    // activated, so WarehouseChosen() is called by hand. On an approved document the key is still
    // swallowed but nothing changes.
    cbCK->installEventFilter(new ClearingKeys(cbCK, [this] {
        if (!doc_->isOpen() || doc_->approved())
            return;
        cbCK->setCurrentIndex(-1);
        WarehouseChosen();
    }));

    // The lines come from the generation only.
    for (const char* name : {"navInsert", "navDelete"})
        if (QAction* a = navigator->findChild<QAction*>(QString::fromLatin1(name)))
            a->setVisible(false);
    // activated comes from the user's choice only, so filling or selecting in fillWarehouses()
    // does not rebuild the lines.
    connect(cbCK, &QComboBox::activated, this, [this] { WarehouseChosen(); });
    // After the frame's own handler has taken the department.
    connect(cbBM, &QComboBox::activated, this, [this] { departmentChanged(); });
    grid_->setToolTip(QStringLiteral("双击－显示药品图例（片） 、库存数量"));
    // A clinic section's stock is its parent's.
    openDepartments(cbBM, *departments_, false);
    refreshControls();
}

// Defined here because destroying the unique_ptr needs the complete RowSet type.
TFormKC_TZD::~TFormKC_TZD() = default;

QString TFormKC_TZD::stockDepartment() const { return StockDept; }

QString TFormKC_TZD::pictureDepartment() const { return StockDept; }

// Agrees with the hidden navigator buttons and with command 801; a change to one of the three
// needs the others changed too.
bool TFormKC_TZD::lineRemovable(int) { return false; }

void TFormKC_TZD::fillWarehouses()
{
    LoadWarehouseLookup(*warehouses_, StockDept, QString());
    FillLookupBox(cbCK, *warehouses_, QStringLiteral("BM"), QStringLiteral("MC"));
    // A stored code that is not in the list gives index -1: the box then shows no choice while
    // Edit_CKMC still shows the stored name.
    cbCK->setCurrentIndex(cbCK->findData(text(doc_->headerValue(QStringLiteral("CKBM")))));
    Edit_CKMC->setText(text(doc_->headerValue(QStringLiteral("CKMC"))));
}

void TFormKC_TZD::departmentChanged()
{
    if (!doc_->isOpen())
        return;
    const QString dept = text(doc_->headerValue(QStringLiteral("BMBM")));
    StockDept = dept;
    // StockDept starts as the header's department and is then resolved, while dept keeps the
    // header's own code for the comparison with shownDept_.
    ResolveStockDepartment(dm_, StockDept);
    LoadWarehouseLookup(*warehouses_, StockDept, QString());
    // Choosing the same department again leaves a stored document alone, but a new one is checked
    // again. During the load of a stored document nothing is rewritten.
    if (!doc_->approved() && !dept.isEmpty() && (dept != shownDept_ || doc_->isNew()) && !loading_) {
        // The only warehouse of the stock department is the document's; else none yet.
        const QString code = warehouses_->count() == 1 ? text(warehouses_->value(0, QStringLiteral("BM"))) : QString();
        // With two warehouses the code is empty, so a warehouse chosen earlier is dropped and
        // generate() runs with no warehouse. If the header already had none, nothing has changed
        // and the lines stay.
        if (code != text(doc_->headerValue(QStringLiteral("CKBM")))) {
            doc_->setHeaderValue(QStringLiteral("CKBM"), code);
            doc_->setHeaderValue(QStringLiteral("CKMC"),
                                 warehouses_->count() == 1 ? warehouses_->value(0, QStringLiteral("MC")) : QVariant());
            // Must be set here as well, since the return below skips the assignment at the end.
            shownDept_ = dept;
            fillWarehouses();
            // The warehouse taken is a warehouse chosen: its lines come (none for no warehouse).
            generate(code);
            return;
        }
    }
    shownDept_ = dept;
    fillWarehouses();
}

void TFormKC_TZD::generate(const QString& warehouse)
{
    // The previous lines are not kept. The grid is reset once the new ones are there, the first is
    // selected if there is one, and the footer is refreshed last because it reads the header
    // total.
    GenerateCostAdjustmentLines(*doc_, StockDept, warehouse, this);
    linesReset();
    if (doc_->lines().count() > 0)
        setCurrentLine(0);
    refreshFooters();
}

void TFormKC_TZD::WarehouseChosen()
{
    if (!doc_->isOpen() || doc_->approved())
        return;
    const int r = cbCK->currentIndex();
    // An index of -1 is a valid state meaning no warehouse: the code becomes empty, the name null,
    // and the generation still runs.
    const bool chosen = r >= 0 && r < warehouses_->count();
    const QString code = chosen ? text(warehouses_->value(r, QStringLiteral("BM"))) : QString();
    doc_->setHeaderValue(QStringLiteral("CKBM"), code);
    doc_->setHeaderValue(QStringLiteral("CKMC"), chosen ? warehouses_->value(r, QStringLiteral("MC")) : QVariant());
    Edit_CKMC->setText(text(doc_->headerValue(QStringLiteral("CKMC"))));
    generate(code);
}

void TFormKC_TZD::documentLoaded(GoodsDocument::LoadResult result)
{
    TMoneyDocumentForm::documentLoaded(result);
    if (doc_->isOpen()) {
        // With shownDept_ empty, a department in the header counts as changed, so a created
        // document takes the only warehouse at once. Any other load result sets loading_, which
        // blocks that step.
        shownDept_.clear();
        loading_ = result != GoodsDocument::LoadResult::Created;
        departmentChanged();
        loading_ = false;
    } else {
        StockDept.clear();
        cbCK->setCurrentIndex(-1);
        Edit_CKMC->clear();
    }
    refreshFooters();
}

void TFormKC_TZD::refreshControls()
{
    TMoneyDocumentForm::refreshControls();
    // Comes after the base refresh, so the button ends hidden whatever the base does with it.
    btJSLC->hide();
}

void TFormKC_TZD::focusHeaderField(const QString& column)
{
    if (column == QLatin1String("CKBM"))
        cbCK->setFocus();
    else
        TMoneyDocumentForm::focusHeaderField(column);
}

void TFormKC_TZD::refreshFooters()
{
    const int je = grid_->columnOf(QStringLiteral("JE"));
    if (je >= 0) {
        // The footer shows the header's ZJE and does not add up the grid, so it is right only once
        // that value is current.
        const double total = doc_->isOpen() ? doc_->headerValue(QStringLiteral("ZJE")).toDouble() : 0;
        grid_->columns()[je].footer = FormatFloatText(12, 2, false, total);
    }
    const int nb = grid_->columnOf(QStringLiteral("NB"));
    if (nb >= 0)
        grid_->columns()[nb].footer = QStringLiteral("合  计");
    grid_->refreshFooter();
}

bool TFormKC_TZD::RunCommand(int command)
{
    switch (command) {
    case 801:
        // No line is removed but by the generation.
        return true;
    default:
        return TMoneyDocumentForm::RunCommand(command);
    }
}

void TFormKC_TZD::Print()
{
    const ChosenFormat chosen = LoadPrintFormat();
    if (chosen.ticketLayout)
        return;
    const BillPrintValues values(BillPrintContextOf(dm_), doc_->header(), 0, &doc_->lines(), kPrintTitle,
                                 doc_->headerValue(QStringLiteral("ZJE")).toDouble());
    const report::ReportData data = PrintData(values);
    const bool preview = chosen.lookup.preview;
    // The completion message needs a report that came back true and was not a preview.
    if (report::ShowReport(this, chosen.report, data.datasets, data.variables, preview, chosen.copies(), rowsPerPage) &&
        !preview)
        MsgBox(this, QStringLiteral("打印完成！"), kHint, mb::Ok);
}

}  // namespace inventory
