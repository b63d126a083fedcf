// A modal picker over one table read whole and narrowed in memory as the filter text changes:
// Up and Down in the filter box move the grid, Enter moves on, "选中[&O]" or a double click takes
// the current row's code (an empty code takes nothing), "退出[&E]" and Esc leave without choice.
#pragma once

#include "db/RowSet.h"

#include <QDialog>
#include <QHash>

#include <functional>

class QLineEdit;
class DataGrid;
class TFormDM;

namespace masterdata {

class TFilterPicker : public QDialog {
    Q_OBJECT
public:
    struct Shape {
        QString objectName, caption;
        QString sql;                               // the whole table, in its order
        QList<QPair<QString, QString>> titles;     // column, title
        bool onlyTitled = false;                   // show only the titled columns, in that order
        QHash<QString, int> decimals;              // places shown of number columns
        QString codeColumn;                        // what Choose takes
        std::function<void(RowSet&, const QString&)> filter;
    };
    TFilterPicker(QWidget* owner, TFormDM& dm, const Shape& shape, const QString& initialText);
    void Choose();
    RowSet& rows() { return rows_; }

    QString ChosenCode;
    QLineEdit* Edit_Filter;
    DataGrid* DBGridEh1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString codeColumn_;
    RowSet rows_;
    RowSetModel* model_;
};

}  // namespace masterdata
