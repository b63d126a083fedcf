// The match list: the caller's rows that matched a typed code or name, read-only, with the
// columns the caller made visible; the user takes one (Enter, "+", double click, "选中(&O)") or
// cancels (Esc). Partners and medicines use the same window.
#pragma once

#include <QDialog>

class DataGrid;
class RowSet;

class TFormShowWLDW : public QDialog {
    Q_OBJECT
public:
    TFormShowWLDW(QWidget* owner, RowSet& rows, int row, const QString& caption);

    int currentRow() const;
    void setCurrentRow(int row);

    DataGrid* DBGridEh1;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    RowSet& rows_;
};
