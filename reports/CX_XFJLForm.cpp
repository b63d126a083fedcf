#include "CX_XFJLForm.h"

#include "CustomerHistories.h"
#include "StockRecords.h"

#include "db/RowSet.h"
#include "session/DMForm.h"
#include "ui/DataGrid.h"

#include <QColor>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

QPlainTextEdit* memo(QWidget* parent, const char* name, const QStringList& lines)
{
    auto* m = new QPlainTextEdit(parent);
    m->setObjectName(QLatin1String(name));
    m->setReadOnly(true);
    m->setPlainText(lines.join(u'\n'));
    m->setMaximumHeight(64);
    return m;
}

}  // namespace

TFormCX_XFJL::TFormCX_XFJL(QWidget* owner, TFormDM& dm, const QString& customerCode)
    : TReportDialog(owner, dm, QStringLiteral("FormCX_XFJL"), QStringLiteral("客户消费记录")), dm_(dm)
{
    resize(1000, 600);
    for (QPushButton* b : {frame->btRun, frame->btPrint, frame->btExport, frame->btExit})
        b->hide();
    DBGridEh1 = frame->grid;
    DBGridEh1->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ResultTable& t = frame->table();
    t.AddColumns(ConsumptionColumns());
    const ConsumptionSummary s = ReadConsumptionHistory(dm.MainConnection, t, customerCode.trimmed(), RecordsDay(dm));

    lbLJXF = new QLabel(s.consumption, this);
    lbLJXF->setObjectName(QStringLiteral("lbLJXF"));
    Memo1 = memo(this, "Memo1", s.points);
    Memo2 = memo(this, "Memo2", s.card);
    frame->boxes->addWidget(lbLJXF);
    frame->boxes->addWidget(Memo1);
    frame->boxes->addWidget(Memo2);

    frame->showTable();
    DBGridEh1->setFooterVisible(false);
    // Open rows in red (the totals row is never one).
    frame->model()->rowForeground = [this](int row) -> QVariant {
        const ResultTable& t = frame->table();
        if (t.isTotalsRow(row) || t.value(row, QStringLiteral("WJS")).toDouble() == 0)
            return {};
        return QColor(Qt::red);
    };

    lines_ = std::make_unique<ResultTable>(dm.MainConnection);
    lines_->AddColumns(ConsumptionLineColumns());
    DBGridEh2 = new DataGrid(this);
    DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));
    DBGridEh2->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The grid owns its model, which outlives the lines it shows.
    linesModel_ = new RowSetModel(lines_->rows(), DBGridEh2);
    DBGridEh2->setModel(linesModel_);
    lines_->ApplyTo(*DBGridEh2, dm, QString());
    layout()->addWidget(DBGridEh2);

    connect(DBGridEh1->view()->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { ClientDataSet1AfterScroll(current.isValid() ? current.row() : -1); });
    // A sort by a title resets the rows without moving the current row's signal: follow it again.
    connect(frame->model(), &QAbstractItemModel::modelReset, this, [this] {
        const QModelIndex current = DBGridEh1->view()->currentIndex();
        ClientDataSet1AfterScroll(current.isValid() ? current.row() : -1);
    });
    DBGridEh1->view()->setCurrentIndex(DBGridEh1->view()->model()->index(0, 1));
    ClientDataSet1AfterScroll(t.count() > 0 ? 0 : -1);
}

void TFormCX_XFJL::ClientDataSet1AfterScroll(int row)
{
    const ResultTable& t = frame->table();
    const bool valid = row >= 0 && row < t.count();
    ReadConsumptionLines(dm_.MainConnection, *lines_, valid ? t.value(row, QStringLiteral("LX")).toString() : QString(),
                         valid ? t.value(row, QStringLiteral("ID")).toString() : QString());
    linesModel_->refresh();
}

TFormCX_XFJL* TFormCX_XFJL::CreateFor(QWidget* owner, const QString& customerCode)
{
    return new TFormCX_XFJL(owner, *FormDM, customerCode);
}
