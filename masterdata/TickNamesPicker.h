// A picker over a small table of names (MC) with an in-memory tick column XZ: it opens with every
// name that occurs in a given text ticked (substring, so "XY" also ticks "X"), and returns the
// ticked names in the order of the rows joined by "、". Nothing ticked is not confirmed; XZ is
// never written.
#pragma once

#include "db/RowSet.h"

#include <QDialog>

class DataGrid;
class QPushButton;
class TFormDM;

namespace masterdata {
// XZ of every row: "T" when its name occurs in text, else "F" (in memory only).
void TickNames(RowSet& rows, const QString& text);
// The names of the ticked rows in the order of the rows, joined by "、".
QString ChosenNames(const RowSet& rows);
}  // namespace masterdata

class TTickNamesPicker : public QDialog {
    Q_OBJECT
public:
    // sql reads the rows (all of them, in the order offered); nameTitle heads the name column.
    TTickNamesPicker(QWidget* owner, TFormDM& dm, const QString& objectName, const QString& caption,
                     const QString& sql, const QString& nameTitle, const QString& currentText);

    // "确定[&O]" or a double click: the ticked names, closing only when there are some.
    void tbChoiceClick();
    RowSet& rows() { return rows_; }

    QString ChosenText;
    DataGrid* DBGridEh1;
    QPushButton* tbChoice;
    QPushButton* tbExit;

private:
    RowSet rows_;
    RowSetModel* model_;
};
