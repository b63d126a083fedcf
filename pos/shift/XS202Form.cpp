/*
 * Lists one cashier's documents of a chosen kind and period in a single grid that changes its
 * columns and titles with the kind. The kind comes from the second radio group, and a change there
 * empties the list and marks it as not listed until the next run. The flag listed_ ties the parts
 * together: double click, print and export do nothing while it is false. Unlike a dialog that
 * queries on opening, this one starts with an empty grid and waits for the run button.
 */
#include "XS202Form.h"

#include "ShiftLists.h"

#include "session/DMForm.h"
#include "ui/DataGrid.h"
#include "ui/GridSetup.h"
#include "ui/WaitCursor.h"
#include "ui/WindowRegistry.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

namespace {

// Qt makes radio buttons with the same parent exclude each other, so each group box passes itself
// as parent; under one shared parent the five buttons would form a single choice.
QRadioButton* radio(QWidget* parent, QHBoxLayout* layout, const QString& caption, bool checked)
{
    auto* r = new QRadioButton(caption, parent);
    r->setChecked(checked);
    layout->addWidget(r);
    return r;
}

}  // namespace

TFormXS202::TFormXS202(QWidget* owner, TFormDM& dm)
    : TReportDialog(owner, dm, QStringLiteral("FormXS202"), QStringLiteral("单据明细表")), dm_(dm)
{
    setWindowTitle(windowTitle() + QLatin1Char('-') + dm.OperatorName);
    resize(1000, 560);
    setWindowState(Qt::WindowMaximized);
    tbHZ = frame->btRun;
    tbDC = frame->btExport;
    tbPrint = frame->btPrint;
    tbExit = frame->btExit;
    DBGridEh1 = frame->grid;
    DBGridEh1->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->view()->setToolTip(QStringLiteral("双击 － 打开单据"));

    RadioGroup1 = new QGroupBox(QStringLiteral("汇总类型"), this);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    auto* g1 = new QHBoxLayout(RadioGroup1);
    rbOpen = radio(RadioGroup1, g1, QStringLiteral("未交班单据"), true);
    rbToday = radio(RadioGroup1, g1, QStringLiteral("今日单据"), false);
    RadioGroup2 = new QGroupBox(QStringLiteral("单据类型"), this);
    RadioGroup2->setObjectName(QStringLiteral("RadioGroup2"));
    auto* g2 = new QHBoxLayout(RadioGroup2);
    rbSales = radio(RadioGroup2, g2, QStringLiteral("销售出库单"), true);
    rbReturns = radio(RadioGroup2, g2, QStringLiteral("销售退货单"), false);
    rbTopUps = radio(RadioGroup2, g2, QStringLiteral("会员充值单"), false);
    CheckBox1 = new QCheckBox(QStringLiteral("未结算大于零(即欠帐)"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    frame->boxes->addWidget(RadioGroup1);
    frame->boxes->addWidget(RadioGroup2);
    frame->boxes->addWidget(CheckBox1);
    frame->boxes->addStretch();

    frame->exportTitle = windowTitle();
    frame->printOptions.Title = windowTitle();
    frame->printOptions.PaperSize = 9;
    frame->printOptions.Orientation = 0;
    frame->printOptions.FooterText = QStringLiteral("制表日期：") + dm.SessionDate.toString(QStringLiteral("yyyy-MM-dd"));
    frame->table().AddColumns(shift::ShiftDocumentColumns());
    // Nothing to print or export before a list was run.
    disconnect(tbPrint, &QPushButton::clicked, frame, nullptr);
    // A null slot removes every connection from this signal to frame, which would otherwise act on
    // the click as well; the handlers connected next test listed_ first.
    disconnect(tbDC, &QPushButton::clicked, frame, nullptr);
    connect(tbPrint, &QPushButton::clicked, this, &TFormXS202::tbPrintClick);
    connect(tbDC, &QPushButton::clicked, this, &TFormXS202::tbDCClick);
    // One change of kind toggles two buttons, one off and one on. Reacting to the one switched on
    // handles the change once, after the new choice is in place.
    for (QRadioButton* r : {rbSales, rbReturns, rbTopUps})
        connect(r, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                RadioGroup2Click();
        });
    connect(DBGridEh1->view(), &QTableView::doubleClicked, this, [this] { DBGridEh1DblClick(); });
    // showKindColumns edits the grid's columns, so it follows showTable here and wherever the
    // table is shown again.
    frame->showTable();
    showKindColumns();
}

int TFormXS202::documentKind() const
{
    // The number also indexes the window names in DBGridEh1DblClick, so the order there must
    // match; sales is the result when neither other button is checked.
    return rbReturns->isChecked() ? 1 : rbTopUps->isChecked() ? 2 : 0;
}

void TFormXS202::showKindColumns()
{
    const int kind = documentKind();
    const QList<ResultColumn>& declared = frame->table().columns();
    for (GridColumn& c : DBGridEh1->columns()) {
        // A column is shown when the kind uses it, the table declares it and the cost setting does
        // not hide it. column() may give null, so that test must stay ahead of the dereference.
        const ResultColumn* declaredColumn = frame->table().column(c.field);
        c.visible = shift::ShiftDocumentShows(kind, c.field) && declaredColumn &&
                    ResultTable::Visible(*declaredColumn, dm_.Settings.HideCost);
        // The title is worked out from the declared one, not from c.title, so a title set for one
        // kind does not carry over into the next.
        for (const ResultColumn& d : declared)
            if (d.field == c.field)
                c.title = shift::ShiftDocumentTitle(kind, c.field, d.title);
    }
    DBGridEh1->applyColumns();
}

void TFormXS202::RadioGroup2Click()
{
    // Another kind closes the list shown; the debts box belongs to sales and returns.
    frame->table().Clear();
    frame->showTable();
    listed_ = false;
    CheckBox1->setVisible(documentKind() != 2);
    showKindColumns();
}

void TFormXS202::tbHZClick()
{
    WaitCursor wait;
    const int kind = documentKind();
    frame->table().Clear();
    // The debts box is only hidden for top-ups and keeps its check mark, so the kind is tested
    // here too; a mark left from sales must not filter top-ups.
    shift::ReadShiftDocuments(dm_, frame->table(), kind, rbToday->isChecked() ? shift::Period::Today : shift::Period::Open,
                              kind != 2 && CheckBox1->isChecked());
    frame->showTable();
    showKindColumns();
    SetupGridFooter(*DBGridEh1, QStringLiteral("ID"), QStringLiteral("ZSL,ZJE,ZSE,ZHJ,TJE,YJS,EJS,WJS,ZZK,ZS"));
    DBGridEh1->view()->setCurrentIndex(DBGridEh1->view()->model()->index(0, 0));
    // Set once the rows are in place; from here double click, print and export respond, even if
    // the run found no documents.
    listed_ = true;
}

void TFormXS202::DBGridEh1DblClick()
{
    if (!listed_)
        return;
    const QModelIndex current = DBGridEh1->view()->currentIndex();
    if (!current.isValid())
        return;
    const QString id = frame->table().value(current.row(), QStringLiteral("ID")).toString();
    if (id.isEmpty())
        return;
    static const char* const windows[] = {"TFormXS_XSD_POS", "TFormXS_THD_POS", "TFormJS_CZD"};
    // The kind still matches the rows, because changing it clears them and listed_. After a run
    // for returns, documentKind() is 1 and picks the second name.
    WindowRegistry::RunModal(QLatin1String(windows[documentKind()]), nullptr, {id});
}

void TFormXS202::tbPrintClick()
{
    if (listed_)
        frame->Print();
}

void TFormXS202::tbDCClick()
{
    if (listed_)
        frame->Export();
}
