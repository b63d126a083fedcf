/*
 * Builds the window shared by the purchase and the sales journal, with flow_ fixed at construction
 * and choosing the titles, the partner picker and the settlement-method box. Run collects the
 * controls through filters(), has journals::JournalQuery make the paged statement and shows it in
 * the frame, then puts the count under DJLX. The conditions dialog and the partner box run no
 * query themselves; what they leave in condition_ and in the boxes counts from the next Run. A
 * double click hands the row's DJLX and DJID to WindowRegistry.
 */
#include "JournalForm.h"

#include "base/Prompter.h"
#include "db/Db.h"
#include "lists/Pickers.h"
#include "lists/QueryConditionsForm.h"
#include "session/DMForm.h"
#include "ui/DataGrid.h"
#include "ui/GridSetup.h"
#include "ui/WaitCursor.h"
#include "ui/WindowRegistry.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace {
// JournalQuery compares the method with this same text and adds no settlement condition when they
// are equal.
const QString kAll = QStringLiteral("%");

bool sales(journals::Flow f) { return f == journals::Flow::Sales; }
}  // namespace

TJournalForm::TJournalForm(QWidget* owner, TFormDM& dm, journals::Flow flow)
    : TFilterReportForm(owner, dm, sales(flow) ? QStringLiteral("FormCX_LSZ_XS") : QStringLiteral("FormCX_LSZ_CG"),
                        sales(flow) ? QStringLiteral("药品销售流水帐") : QStringLiteral("药品采购流水帐"),
                        {sales(flow) ? QStringLiteral("LSZ_XS") : QStringLiteral("LSZ_CG"), FilterReportOptions::Period::Range, true}),
      flow_(flow), methods_(dm.MainConnection)
{
    tbTJ = new QPushButton(QStringLiteral("条件[&T]"), this);
    tbTJ->setObjectName(QStringLiteral("tbTJ"));
    tbTJ->setAutoDefault(false);
    frame->addButton(tbTJ, tbPrint);
    tbBL = new QPushButton(QStringLiteral("表栏[&B]"), this);
    tbBL->setObjectName(QStringLiteral("tbBL"));
    tbBL->setAutoDefault(false);
    frame->addButton(tbBL);
    connect(tbTJ, &QPushButton::clicked, this, &TJournalForm::tbTJClick);
    connect(tbBL, &QPushButton::clicked, this, &TJournalForm::tbBLClick);

    partner = addPartnerEntry([this] { Edit_WLDWExit(); });
    // The picker of the flow's partners: suppliers for purchases, customers for sales.
    disconnect(partner.pick, &QPushButton::clicked, nullptr, nullptr);
    connect(partner.pick, &QPushButton::clicked, this, [this] {
        QString code, name;
        // A cancelled pick leaves the code and the name in the boxes as they were.
        if (!PickPartner(code, name, sales(flow_) ? QStringLiteral("KH") : QStringLiteral("GHS")))
            return;
        partner.code->setText(code.trimmed());
        partner.name->setText(name.trimmed());
    });
    CheckBox1 = new QCheckBox(QStringLiteral("未结清(未结算>0)"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox2 = new QCheckBox(QStringLiteral("已结清(未结算=0)"), this);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    frame->boxes->addWidget(CheckBox1);
    frame->boxes->addWidget(CheckBox2);
    // Both ticked would list nothing: one unticks the other, in both journals.
    connect(CheckBox1, &QCheckBox::toggled, this, [this](bool on) {
        // Unticking emits toggled as well, with on false; the test ends the exchange there. Both
        // boxes may therefore be unticked, which filters() reads as any settlement.
        if (on)
            CheckBox2->setChecked(false);
    });
    connect(CheckBox2, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            CheckBox1->setChecked(false);
    });
    // The purchase journal gets no such box: the pointer stays null, and filters() tests it before
    // reading.
    if (sales(flow)) {
        DBLookupComboBox_JSFS = new QComboBox(this);
        DBLookupComboBox_JSFS->setObjectName(QStringLiteral("DBLookupComboBox_JSFS"));
        methods_.Open(QStringLiteral("select BM, MC from BM_JSFS where QY_FLAG='T' and LX<9 order by BM"));
        // Added first, so it is the choice the box starts with: a new journal is not narrowed by
        // method.
        DBLookupComboBox_JSFS->addItem(QStringLiteral("全部"), kAll);
        for (int r = 0; r < methods_.count(); ++r)
            DBLookupComboBox_JSFS->addItem(methods_.value(r, QStringLiteral("MC")).toString().trimmed(),
                                           methods_.value(r, QStringLiteral("BM")).toString());
        frame->addBox(QStringLiteral("结算方式："), DBLookupComboBox_JSFS);
    }
    table().AddColumns(journals::JournalColumns(flow));
    // Must be set before hideUnlaidColumns, which looks for the operator's stored layout under
    // this key.
    frame->layoutKey = objectName();
    frame->printOptions.PaperSize = 8;
    frame->printOptions.Orientation = 0;
    frame->printOptions.TitleAlign = 1;
    // The two dates are read when the print asks for them, so they are the boxes' dates at that
    // moment, not those of the last Run. Any other name is left unanswered with nullopt.
    frame->printVariables = [this](const report::VariableRequest& r) -> std::optional<QVariant> {
        if (r.name == QStringLiteral("起始日期"))
            return DateTimePicker1->date().toString(QStringLiteral("yyyy-MM-dd"));
        if (r.name == QStringLiteral("截止日期"))
            return DateTimePicker2->date().toString(QStringLiteral("yyyy-MM-dd"));
        return std::nullopt;
    };
    connect(DBGridEh1->view(), &QTableView::doubleClicked, this,
            [this](const QModelIndex& index) { DBGridEh1DblClick(index.row()); });
    finishCreation();
    hideUnlaidColumns();
}

journals::JournalFilters TJournalForm::filters() const
{
    journals::JournalFilters f;
    f.from = DateTimePicker1->date();
    f.to = DateTimePicker2->date();
    f.department = departmentCode();
    // An empty code means any partner; JournalQuery then adds no condition on Z.DWBM.
    f.partner = partner.code->text().trimmed();
    if (CheckBox1->isChecked())
        f.settled = journals::JournalFilters::Settled::Open;
    else if (CheckBox2->isChecked())
        f.settled = journals::JournalFilters::Settled::Closed;
    // Without the box the method keeps its default "%".
    if (DBLookupComboBox_JSFS)
        f.method = boxCode(DBLookupComboBox_JSFS);
    f.extra = condition_;
    return f;
}

void TJournalForm::Run()
{
    Operation op(this, kOperationFailed);
    WaitCursor wait;
    // Empties the rows of the previous search before the new statement is built and read.
    table().Clear();
    frame->showPaged(journals::JournalQuery(dm_, flow_, filters()));
    // Has to follow showPaged, since the count is asked of the result just shown. With 250 lines
    // found, the DJLX footer reads 250.
    frame->setFooters({{QStringLiteral("DJLX"), QString::number(frame->paged()->count())}});
    hideUnlaidColumns();
    // An empty result has no row to select, so the current index is set only when the model has
    // one.
    if (frame->model() && frame->model()->rowCount() > 0)
        DBGridEh1->view()->setCurrentIndex(frame->model()->index(0, 0));
}

// One row in GG_TB_GS for this operator and layout key is enough to leave the visibility alone.
// Without one, the journal's default list is hidden again; Run calls this after each new result so
// that the defaults hold there too.
void TJournalForm::hideUnlaidColumns()
{
    const int stored = db::scalar(dm_.MainConnection,
                                  QStringLiteral("SELECT COUNT(*) FROM GG_TB_GS WHERE CZYBM=:c AND BBName=:b"),
                                  {{QStringLiteral("c"), dm_.OperatorCode}, {QStringLiteral("b"), frame->layoutKey}})
                           .toInt();
    if (stored != 0)
        return;
    // A field the grid lacks gives a negative index and is skipped. The flags take effect with
    // applyColumns, called once after the loop.
    for (const QString& field : journals::JournalHiddenColumns(flow_))
        if (const int i = DBGridEh1->columnOf(field); i >= 0)
            DBGridEh1->columns()[i].visible = false;
    DBGridEh1->applyColumns();
}

void TJournalForm::tbTJClick()
{
    TFormCX_TJ d(dm_, dm_.MainConnection, qApp->activeWindow(),
                 sales(flow_) ? QStringLiteral("LSZ_XS") : QStringLiteral("LSZ_CG"));
    // Cancelling keeps the condition accepted earlier; it is not cleared.
    if (d.exec() != QDialog::Accepted)
        return;
    // The dialog's conditions again, over the columns of both parts of the statement.
    condition_ = BuildConditionFilter(dm_.MainConnection, journals::JournalConditionItems(flow_, d.Items()),
                                      d.Conditions(), QStringLiteral("tj"));
}

// The cost fields go along so that the dialog knows which columns depend on the cost right; they
// differ between the flows.
void TJournalForm::tbBLClick() { OpenColumnStyleDialog(*DBGridEh1, frame->layoutKey, journals::JournalCostFields(flow_)); }

void TJournalForm::Edit_WLDWExit()
{
    const QString text = partner.code->text().trimmed();
    // An empty box asks for no lookup and no message: it is the normal way to search over every
    // partner.
    if (text.isEmpty())
        return;
    QString code, name;
    FindPartnerByText(dm_, this, text, QStringLiteral("无符合条件的往来单位！"), code, name);
    // Replacing the typed text with the found code would emit the box's change signals; the
    // blocker holds them back until the method returns. The name box is not covered by it.
    const QSignalBlocker quiet(partner.code);
    partner.code->setText(code.trimmed());
    partner.name->setText(name.trimmed());
}

void TJournalForm::DBGridEh1DblClick(int row)
{
    // Covers a double click before the first Run, when there is no paged result, and a row outside
    // the table.
    if (!frame->paged() || row < 0 || row >= table().count())
        return;
    const QString kind = table().value(row, QStringLiteral("DJLX")).toString();
    // DJLX is the key the registry opens documents by. A kind it has no window for gets the
    // registry's message and nothing is opened.
    if (!WindowRegistry::CanOpenBill(kind)) {
        WindowRegistry::SayMissing(this, kind);
        return;
    }
    WindowRegistry::OpenBillForm(kind, table().value(row, QStringLiteral("DJID")).toString(), 0);
}
