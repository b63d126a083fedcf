/*
 * Runs an order proposal in a modal window: scope() gathers the inputs, the subclass's query()
 * wraps them in a ProposalQuery, the query fills a RowSet and show() puts that set into the grid.
 * A subclass constructor places its inputs and then calls start(), which shows the empty list.
 * Generating goes the same way twice, with Define for an empty list and Run for the filled one.
 * The result stays with the window for the caller, while done() saves the options and closes the
 * lookup sets.
 */
#include "CG_DHD_ReferForm.h"

#include "base/DateHelpers.h"
#include "base/Prompter.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "lists/Pickers.h"
#include "session/DMForm.h"
#include "ui/DataGrid.h"
#include "ui/GridSetup.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QVBoxLayout>

namespace purchasing {

TProposalForm::TProposalForm(QWidget* owner, TFormDM& dm, const QString& caption, const QString& deptCode,
                             const QString& supplierCode, bool withCategory)
    : QDialog(owner), dm_(dm), supplier_(supplierCode), depts_(std::make_unique<RowSet>(dm.MainConnection)),
      categories_(std::make_unique<RowSet>(dm.MainConnection)), result_(std::make_unique<RowSet>(dm.MainConnection))
{
    setWindowTitle(caption);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setModal(true);
    resize(960, 560);

    auto* toolbar = new QHBoxLayout;
    auto button = [this, toolbar](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        // In a QDialog push buttons are auto-default, and Enter in an input box would press one of
        // them.
        b->setAutoDefault(false);
        toolbar->addWidget(b);
        return b;
    };
    tbGenerate = button("tbGenerate", QStringLiteral("生成[&G]"));
    tbOK = button("tbOK", QStringLiteral("确定[&O]"));
    tbExit = button("tbExit", QStringLiteral("退出[&E]"));
    toolbar->addStretch(1);

    inputs_ = new QGridLayout;
    // Labels in columns 0 and 2, their boxes sharing the width.
    inputs_->setColumnStretch(1, 1);
    inputs_->setColumnStretch(3, 1);
    // Created here but placed by the subclass, since the windows put it in different cells.
    DBLookupComboboxEh_BM = new QComboBox(this);
    DBLookupComboboxEh_BM->setObjectName(QStringLiteral("DBLookupComboboxEh_BM"));
    // The departments with stock of their own that the operator may see, "全部" first.
    LoadDepartmentLookup(dm_, *depts_, true, true, QStringLiteral("ALL"));
    FillLookupBox(DBLookupComboboxEh_BM, *depts_, QStringLiteral("BM"), QStringLiteral("MC"));
    // A deptCode that is not in the list gives index -1, no selection, which scope() reads as "%".
    DBLookupComboboxEh_BM->setCurrentIndex(DBLookupComboboxEh_BM->findData(deptCode));
    // Without a category the pointer stays null, and scope() leaves the category as ForOperator
    // set it.
    if (withCategory) {
        DBLookupComboboxEh_LB = new QComboBox(this);
        DBLookupComboboxEh_LB->setObjectName(QStringLiteral("DBLookupComboboxEh_LB"));
        IndentTreeLookup(*categories_, QStringLiteral("select * from BM_YPLB where QY_FLAG='T' order by BM"),
                         QStringLiteral("ALL"));
        FillLookupBox(DBLookupComboboxEh_LB, *categories_, QStringLiteral("BM"), QStringLiteral("MC"));
        DBLookupComboboxEh_LB->setCurrentIndex(DBLookupComboboxEh_LB->findData(QStringLiteral("%")));
    }

    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->view()->setSelectionBehavior(QAbstractItemView::SelectRows);

    // Built on the dialog, this becomes its layout(), so a subclass can add a widget below the
    // grid.
    auto* column = new QVBoxLayout(this);
    column->addLayout(toolbar);
    column->addLayout(inputs_);
    column->addWidget(DBGridEh1, 1);

    connect(tbGenerate, &QPushButton::clicked, this, &TProposalForm::tbGenerateClick);
    connect(tbOK, &QPushButton::clicked, this, &TProposalForm::tbOKClick);
    connect(tbExit, &QPushButton::clicked, this, &TProposalForm::tbExitClick);
}

// Defaulted here, where RowSet is a complete type; the header only declares it, and unique_ptr
// needs the full type to delete.
TProposalForm::~TProposalForm() = default;

// The session's date goes before the computer's clock, which serves only when the session has no
// valid date.
QDate TProposalForm::today() const { return dm_.SessionDate.isValid() ? dm_.SessionDate : QDate::currentDate(); }

// The pointers come in by reference and are the caller's fields, set here. The end date is
// today(); the caller chooses the start date.
void TProposalForm::addPeriod(int row, QDateEdit*& from, QDateEdit*& to, QComboBox*& presets, const QDate& fromDate)
{
    from = DateHelpers::NewDateBox(this, "DateTimePicker1", fromDate);
    to = DateHelpers::NewDateBox(this, "DateTimePicker2", today());
    presets = new QComboBox(this);
    presets->setObjectName(QStringLiteral("ComboBox_sd"));
    DateHelpers::FillDatePresets(presets);
    auto* line = new QHBoxLayout;
    line->addWidget(from);
    line->addWidget(new QLabel(QStringLiteral("至"), this));
    line->addWidget(to);
    line->addWidget(presets);
    inputs_->addWidget(new QLabel(QStringLiteral("日期范围："), this), row, 0);
    inputs_->addLayout(line, row, 1);
    // Local copies for the lambda: it outlives this call, so it must not hold the reference
    // parameters.
    QComboBox* box = presets;
    QDateEdit* a = from;
    QDateEdit* b = to;
    connect(presets, &QComboBox::currentIndexChanged, this,
            [this, box, a, b] { DateHelpers::GetPresetDateRange(box->currentText(), today(), a, b); });
}

ProposalScope TProposalForm::scope() const
{
    ProposalScope s = ProposalScope::ForOperator(dm_, supplier_);
    const QString dept = DBLookupComboboxEh_BM->currentData().toString();
    s.department = dept.isEmpty() ? QStringLiteral("%") : dept;
    if (DBLookupComboboxEh_LB) {
        const QString category = DBLookupComboboxEh_LB->currentData().toString();
        s.category = category.isEmpty() ? QStringLiteral("%") : category;
    }
    return s;
}

namespace {

// The widgets of a layout that take the focus, in the order they are laid out.
void collectFocusable(QLayout* layout, QList<QWidget*>& out)
{
    auto take = [&out](QLayoutItem* item) {
        if (QWidget* w = item->widget(); w && w->focusPolicy() != Qt::NoFocus)
            out << w;
        else if (item->layout())
            collectFocusable(item->layout(), out);
    };
    // A grid is walked by row and column, because its item index follows the order of adding and
    // not the place on the screen.
    if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
        for (int r = 0; r < grid->rowCount(); ++r)
            for (int c = 0; c < grid->columnCount(); ++c)
                if (QLayoutItem* item = grid->itemAtPosition(r, c))
                    take(item);
        return;
    }
    for (int i = 0; i < layout->count(); ++i)
        take(layout->itemAt(i));
}

}  // namespace

// Must run from the subclass constructor: there query() already resolves to the subclass, while in
// the base constructor it would still be pure virtual.
void TProposalForm::start()
{
    // Each window adds its inputs after the shared ones exist: Tab follows the screen, the grid last.
    QList<QWidget*> chain{tbGenerate, tbOK, tbExit};
    collectFocusable(inputs_, chain);
    chain << DBGridEh1;
    for (int i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);

    auto rows = std::make_unique<RowSet>(dm_.MainConnection);
    query(scope())->Define(*rows);
    show(std::move(rows));
}

// Takes over a new set and rebuilds the model over it. After the swap the parameter holds the old
// set, which is freed only when show() returns, so the old model is deleted before its data.
void TProposalForm::show(std::unique_ptr<RowSet> rows)
{
    RowSetModel* old = model_;
    result_.swap(rows);
    model_ = new RowSetModel(*result_, this);
    DBGridEh1->setModel(model_);
    delete old;
    const int charWidth = DBGridEh1->fontMetrics().averageCharWidth();
    // Columns are matched by position, up to the shorter of the two lists. Widths are given in
    // characters: 10 characters at 7 pixels give 10 × 7 + 8 = 78 pixels. A column without a
    // caption is hidden.
    for (int i = 0; i < int(result_->columns().size()) && i < int(DBGridEh1->columns().size()); ++i) {
        const RowSet::Column::Display& d = result_->columns()[i].display;
        GridColumn& g = DBGridEh1->columns()[i];
        if (!d.caption.isEmpty())
            g.title = d.caption;
        if (d.width > 0)
            g.width = d.width * charWidth + 8;
        g.visible = d.visible && !d.caption.isEmpty();
        g.readOnly = true;
    }
    SetupGridColumns(dm_, *DBGridEh1, QString(), QString());
    if (result_->count() > 0)
        DBGridEh1->view()->setCurrentIndex(model_->index(0, 0));
}

// beforeGenerate() comes first because it may correct the input boxes that query() then reads. One
// query object serves both Define and Run, so the empty and the filled list come from the same
// inputs.
void TProposalForm::tbGenerateClick()
{
    beforeGenerate();
    // The old list goes first; a failed run leaves it empty and its error to the program's display.
    auto empty = std::make_unique<RowSet>(dm_.MainConnection);
    std::unique_ptr<ProposalQuery> q = query(scope());
    q->Define(*empty);
    show(std::move(empty));
    auto rows = std::make_unique<RowSet>(dm_.MainConnection);
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The guard gives the cursor back also when Run throws; the last show() is then skipped.
        const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        q->Run(*rows);
    }
    show(std::move(rows));
}

void TProposalForm::tbOKClick() { accept(); }

void TProposalForm::tbExitClick() { reject(); }

// accept(), reject() and the close box end here, so the options are saved on a cancel too. closed_
// keeps a second call from saving again. result_ is left open, as the caller reads it afterwards.
void TProposalForm::done(int result)
{
    if (!closed_) {
        closed_ = true;
        saveOptions();
        depts_->Close();
        categories_->Close();
    }
    QDialog::done(result);
}

}  // namespace purchasing
