/*
 * Shows what one customer was last charged for a medicine. The DrugCodeBox resolves the medicine,
 * whether given at creation, typed or picked, and reports by signal; its two signals lead to
 * showHistory, which empties the table and reads again. Nothing else in this code starts a read,
 * so the signals must be connected before the first load. The customer stays fixed, so a new
 * customer needs a new window.
 */
#include "XS113Form.h"

#include "db/Db.h"
#include "lists/DrugCodeBox.h"
#include "session/DMForm.h"
#include "ui/DataGrid.h"
#include "ui/HotKeys.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace sales {

// The nine fields are those ReadPriceHistory selects, in the same order; a field added to one
// belongs in the other too.
QList<ResultColumn> PriceHistoryColumns()
{
    // The quantity goes through this helper as well, so it is shown with the same number format as
    // the amounts.
    const auto money = [](const char* field, const QString& title) {
        return MakeResultColumn(QLatin1String(field), QStringLiteral("numeric"), title, 2, 80);
    };
    ResultColumn date = MakeResultColumn(QStringLiteral("RQ"), QStringLiteral("varchar"), QStringLiteral("日期"), -1, 90);
    date.dateFormat = QStringLiteral("yyyy/MM/dd");
    return {date,
            MakeResultColumn(QStringLiteral("ID"), QStringLiteral("varchar"), QStringLiteral("单号"), -1, 120),
            money("SL", QStringLiteral("数量")),
            money("DJ", QStringLiteral("单价")),
            money("JE", QStringLiteral("金额")),
            money("SE", QStringLiteral("税额")),
            money("HJ", QStringLiteral("价税合计")),
            MakeResultColumn(QStringLiteral("JBRMC"), QStringLiteral("varchar"), QStringLiteral("经办人"), -1, 70),
            MakeResultColumn(QStringLiteral("BZ"), QStringLiteral("varchar"), QStringLiteral("备注"), -1, 160)};
}

void ReadPriceHistory(db::Connection& c, ResultTable& out, const QString& customer, const QString& medicine)
{
    // The limit text comes last, so it cuts after sorting and keeps the newest lines. It counts
    // lines, not notes: a note with the medicine on two lines uses two of the ten. Numbers are
    // compared bytewise, so the order of notes of one day does not hang on the database's
    // collation.
    db::Query q(c, QStringLiteral("select Z.RQ,Z.ID,M.SL,M.DJ,M.JE,M.SE,M.HJ,Z.JBRMC,Z.BZ from XSD_ZB Z join XSD_MX M "
                                  "on Z.ID=M.ID where Z.DWBM=:dwbm and M.YPBM=:ypbm order by Z.RQ desc, ") +
                       c.dialect().bytewise(QStringLiteral("M.ID")) + QStringLiteral(" desc") + c.dialect().limit(10));
    q.bind(QStringLiteral("dwbm"), customer).bind(QStringLiteral("ypbm"), medicine).exec();
    // Rows are added to what the table holds; emptying it first is the caller's task.
    out.AppendRows(q);
}

TFormXS113::TFormXS113(QWidget* owner, TFormDM& dm, const QString& customer, const QString& medicine)
    : TReportDialog(owner, dm, QStringLiteral("FormXS113"), QStringLiteral("药品售价分析")), dm_(dm), customer_(customer)
{
    resize(820, 420);
    // The history reads itself whenever the medicine changes, so the frame's run button has no use
    // here; printing, export and exit are hidden with it.
    for (QPushButton* b : {frame->btRun, frame->btPrint, frame->btExport, frame->btExit})
        b->hide();
    DBGridEh1 = frame->grid;
    DBGridEh1->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    frame->table().AddColumns(PriceHistoryColumns());

    // Each pair names a field of the medicine and the object name of the box that shows it. The
    // box() calls below ask by the same field names, so a field missing here has no box there.
    drug_ = new DrugCodeBox(this, dm, {{QStringLiteral("MC"), "Edit_YPMC"}, {QStringLiteral("GG"), "Edit_YPGG"},
                                       {QStringLiteral("JXMC"), "Edit_JXMC"}, {QStringLiteral("SCCJ"), "Edit_SCCJ"},
                                       {QStringLiteral("CDMC"), "Edit_CDMC"}, {QStringLiteral("JLDW"), "Edit_JLDW"}});
    Edit_YPBM = drug_->code;
    btTS = drug_->picker;
    Edit_YPMC = drug_->box(QStringLiteral("MC"));
    Edit_YPGG = drug_->box(QStringLiteral("GG"));
    Edit_JXMC = drug_->box(QStringLiteral("JXMC"));
    Edit_SCCJ = drug_->box(QStringLiteral("SCCJ"));
    Edit_CDMC = drug_->box(QStringLiteral("CDMC"));
    Edit_JLDW = drug_->box(QStringLiteral("JLDW"));
    frame->addBox(QStringLiteral("药品："), Edit_YPBM);
    frame->boxes->addWidget(btTS);
    frame->addBox(QStringLiteral("品名："), Edit_YPMC);
    frame->addBox(QStringLiteral("规格："), Edit_YPGG);
    frame->addBox(QStringLiteral("剂型："), Edit_JXMC);
    frame->addBox(QStringLiteral("厂家："), Edit_SCCJ);
    frame->addBox(QStringLiteral("产地："), Edit_CDMC);
    frame->addBox(QStringLiteral("单位："), Edit_JLDW);
    frame->showTable();

    // A cleared medicine is passed on as an empty code, which empties the grid without a query.
    connect(drug_, &DrugCodeBox::cleared, this, [this] { showHistory(QString()); });
    connect(drug_, &DrugCodeBox::loaded, this, [this](const QString& code) {
        // Pending events are handled first, so the medicine's boxes can repaint before the query
        // holds up the window.
        QCoreApplication::processEvents();
        showHistory(code);
    });
    // Load works on the text in the code box, so the text has to be set first. The call stands
    // after both connections, or the first history would not be shown.
    Edit_YPBM->setText(medicine);
    LoadDrug(false);
}

// For callers without a TFormDM at hand: the global FormDM is used and must be set by then.
TFormXS113* TFormXS113::CreateFor(QWidget* owner, const QString& customer, const QString& medicine)
{
    return new TFormXS113(owner, *FormDM, customer, medicine);
}

void TFormXS113::showHistory(const QString& medicine)
{
    frame->table().Clear();
    // Without the Clear above, two medicines with ten lines each would leave twenty rows in the
    // grid.
    if (!medicine.isEmpty())
        ReadPriceHistory(dm_.MainConnection, frame->table(), customer_, medicine);
    frame->showTable();
}

void TFormXS113::LoadDrug(bool byUser) { drug_->Load(byUser); }

// Returns nothing, as the picked medicine arrives through the box's signals.
void TFormXS113::btTSClick() { drug_->Pick(); }

void TFormXS113::keyPressEvent(QKeyEvent* event)
{
    if (EnterToNextControl(this, focusWidget(), event->key(), 0))
        return;
    TReportDialog::keyPressEvent(event);
}

}  // namespace sales
