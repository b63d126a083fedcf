/*
 * Sets up the outgoing window on top of the shared trace-code window: it passes Out as the
 * direction, keeps the split value, and makes a double click remove the clicked code and refresh
 * the count.
 */
#include "InputJGBM2Form.h"

#include "ui/DataGrid.h"

#include <QAbstractItemView>

TFormInputJGBM2::TFormInputJGBM2(QWidget* owner, TFormDM& dm, const QVariantMap& header, QVariantMap& line, RowSet& codes,
                                 const QString& kind, const QString& split, const QStringList& usedUids)
    : TTraceCodeWindow(owner, dm, masterdata::TraceCodeEntry::Direction::Out, kind, header, line, codes, usedUids),
      Split(split)
{
    setObjectName(QStringLiteral("FormInputJGBM2"));
    DBGridEh1->setToolTip(QStringLiteral("双击=>移出"));
    if (entry_.viewing())
        btOK->hide();
    connect(DBGridEh1->view(), &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        entry_.removeAt(index.row());
        showCount();
    });
}
