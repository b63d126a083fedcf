#include "ShowWLDWForm.h"

#include "db/RowSet.h"
#include "ui/DataGrid.h"

#include <QAbstractItemView>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

class ReadOnlyModel : public RowSetModel {
public:
    using RowSetModel::RowSetModel;
    Qt::ItemFlags flags(const QModelIndex& index) const override { return RowSetModel::flags(index) & ~Qt::ItemIsEditable; }
};

bool choosingKey(int key) { return key == Qt::Key_Plus || key == Qt::Key_Return || key == Qt::Key_Enter; }

}  // namespace

TFormShowWLDW::TFormShowWLDW(QWidget* owner, RowSet& rows, int row, const QString& caption)
    : QDialog(owner), rows_(rows)
{
    setObjectName(QStringLiteral("FormShowWLDW"));
    setWindowTitle(caption.isEmpty() ? QStringLiteral("<<往来单位>>选择") : caption);
    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setModel(new ReadOnlyModel(rows_, this));
    // The caller decided which columns show and how they are labelled.
    const int charWidth = fontMetrics().horizontalAdvance(QLatin1Char('0'));
    for (int i = 0; i < DBGridEh1->columns().size() && i < int(rows_.columns().size()); ++i) {
        GridColumn& c = DBGridEh1->columns()[i];
        const RowSet::Column::Display& d = rows_.columns()[i].display;
        c.readOnly = true;
        c.visible = d.visible;
        if (!d.caption.isEmpty())
            c.title = d.caption;
        if (d.width > 0)
            c.width = d.width * charWidth;
    }
    DBGridEh1->applyColumns();

    auto* panel = new QHBoxLayout;
    panel->addWidget(new QLabel(QStringLiteral("双击.回车或+ =>选中  Esc=>退出"), this));
    panel->addStretch();
    auto* choose = new QPushButton(QStringLiteral("选中(&O)"), this);
    choose->setAutoDefault(false);
    panel->addWidget(choose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DBGridEh1, 1);
    layout->addLayout(panel);
    connect(choose, &QPushButton::clicked, this, &QDialog::accept);
    connect(DBGridEh1->view(), &QAbstractItemView::doubleClicked, this, &QDialog::accept);
    DBGridEh1->view()->installEventFilter(this);
    setCurrentRow(row);
}

int TFormShowWLDW::currentRow() const
{
    const int row = DBGridEh1->view()->currentIndex().row();
    return row >= 0 ? row : (rows_.count() > 0 ? 0 : -1);
}

void TFormShowWLDW::setCurrentRow(int row)
{
    if (rows_.count() == 0)
        return;
    int column = 0;
    while (column < DBGridEh1->columns().size() - 1 && !DBGridEh1->columns()[column].visible)
        ++column;
    DBGridEh1->view()->setCurrentIndex(DBGridEh1->model()->index(std::clamp(row, 0, rows_.count() - 1), column));
}

void TFormShowWLDW::keyPressEvent(QKeyEvent* event)
{
    if (choosingKey(event->key())) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TFormShowWLDW::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == DBGridEh1->view() && event->type() == QEvent::KeyPress &&
        choosingKey(static_cast<QKeyEvent*>(event)->key())) {
        accept();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
