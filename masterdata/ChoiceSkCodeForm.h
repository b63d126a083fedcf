// The upstream supplier's item picker: the wholesaler's list SK_YPXX, filtered in memory; the
// result is the item's internal id spid, never empty.
#pragma once

#include "db/RowSet.h"

#include <QDialog>

class QLineEdit;
class DataGrid;
class TFormDM;

namespace masterdata {
// Item number begins with the text, or name, dosage form or strength (GG) contain it.
void FilterUpstreamItems(RowSet& rows, const QString& text);
}  // namespace masterdata

class TFormChoiceSkCode : public QDialog {
    Q_OBJECT
public:
    TFormChoiceSkCode(QWidget* owner, TFormDM& dm, const QString& initialText);
    void Choose();
    RowSet& rows() { return rows_; }

    QString ChosenCode;
    QLineEdit* Edit_Filter;
    DataGrid* DBGridEh1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    RowSet rows_;
    RowSetModel* model_;
};
