/*
 * Offers the names read by the given SQL for ticking and hands the choice back as text. TickNames
 * sets the XZ marks from the caller's text, the grid lets the operator change that column alone,
 * and tbChoiceClick collects the result through ChosenNames into ChosenText. The marks "T" and "F"
 * live in rows_, which the helpers and the grid's model share.
 */
#include "TickNamesPicker.h"

#include "session/DMForm.h"
#include "ui/DataGrid.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace masterdata {

void TickNames(RowSet& rows, const QString& text)
{
    for (int row = rows.count() - 1; row >= 0; --row) {
        const QString name = rows.value(row, QStringLiteral("MC")).toString();
        // An empty string occurs in every text, so without the isEmpty test a row with a blank MC
        // would open ticked.
        rows.setValue(row, QStringLiteral("XZ"),
                      !name.isEmpty() && text.contains(name) ? QStringLiteral("T") : QStringLiteral("F"));
    }
}

QString ChosenNames(const RowSet& rows)
{
    // With no row ticked the join gives an empty string, which tbChoiceClick takes as nothing
    // chosen.
    QStringList names;
    for (int row = 0; row < rows.count(); ++row)
        if (rows.value(row, QStringLiteral("XZ")).toString() == QLatin1String("T"))
            names << rows.value(row, QStringLiteral("MC")).toString();
    return names.join(QStringLiteral("、"));
}

}  // namespace masterdata

TTickNamesPicker::TTickNamesPicker(QWidget* owner, TFormDM& dm, const QString& objectName, const QString& caption,
                                   const QString& sql, const QString& nameTitle, const QString& currentText)
    : QDialog(owner), rows_(dm.MainConnection)
{
    setObjectName(objectName);
    setWindowTitle(caption);
    rows_.Open(sql);
    masterdata::TickNames(rows_, currentText);
    model_ = new RowSetModel(rows_, this);
    if (const int xz = rows_.columnIndex(QStringLiteral("XZ")); xz >= 0)
        model_->setCheckColumn(xz, true);
    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setModel(model_);
    for (GridColumn& c : DBGridEh1->columns()) {
        const bool name = c.field.compare(QLatin1String("MC"), Qt::CaseInsensitive) == 0;
        const bool tick = c.field.compare(QLatin1String("XZ"), Qt::CaseInsensitive) == 0;
        c.visible = name || tick;
        // Names stay read-only: ChosenNames returns them from the grid's own rows, so an edited
        // name would end up in the result.
        c.readOnly = !tick;
        c.title = name ? nameTitle : QStringLiteral("选择");
        if (tick)
            c.titleColor = Qt::blue;
    }
    DBGridEh1->applyColumns();
    tbChoice = new QPushButton(QStringLiteral("确定[&O]"), this);
    tbExit = new QPushButton(QStringLiteral("退出[&E]"), this);
    for (auto* b : {tbChoice, tbExit})
        b->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(tbChoice);
    buttons->addWidget(tbExit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DBGridEh1, 1);
    layout->addLayout(buttons);
    connect(tbChoice, &QPushButton::clicked, this, &TTickNamesPicker::tbChoiceClick);
    connect(tbExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(DBGridEh1->view(), &QTableView::doubleClicked, this, &TTickNamesPicker::tbChoiceClick);
    if (rows_.count() > 0)
        DBGridEh1->view()->setCurrentIndex(model_->index(0, std::max(0, rows_.columnIndex(QStringLiteral("MC")))));
    resize(360, 420);
}

void TTickNamesPicker::tbChoiceClick()
{
    // An attempt with nothing ticked leaves ChosenText empty and the dialog open, so leaving by
    // tbExit after it also ends with an empty text.
    ChosenText = masterdata::ChosenNames(rows_);
    if (!ChosenText.isEmpty())
        accept();
}
