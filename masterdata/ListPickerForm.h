// The read-only list picker: rows its window (or the caller) read, shown in a grid nobody can
// edit, with a panel text and "选中(&O)". A double click, the button or "+" anywhere (consumed)
// chooses; Esc cancels; Enter moves through the list cell by cell and elsewhere to the next control,
// unless a window makes Enter choose where it says. What a choice takes is the window's takeRow:
// by default the row's BM and the name column, and a row without a code keeps the window open.
// The single-choice organisation pickers and the match lists are made of it.
#pragma once

#include <QDialog>
#include <QList>
#include <QString>

class DataGrid;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;
class RowSet;
class RowSetModel;

namespace masterdata {

// A column the list shows: its title and width in characters (0: as the rows say).
struct ListColumn {
    QString field;
    QString title;
    int width = 0;
};

class TListPicker : public QDialog {
    Q_OBJECT
public:
    TListPicker(QWidget* owner, const QString& caption,
                const QString& panelText = QStringLiteral("双击.回车或+ =>选中  Esc=>退出"));

    int currentRow() const;  // the first row when none is current; -1 for an empty list
    void setCurrentRow(int row);
    // Takes the current row; closes with OK when takeRow accepts it.
    void Choose();

    QString ChosenCode, ChosenName;

    DataGrid* DBGridEh1;
    QPushButton* tbChoice;
    QLabel* lbHint;

protected:
    // Shows the rows read-only (check-box columns stay tickable): only the listed columns, or
    // with none listed the columns, titles and widths the rows' display gives. Call it last in
    // the window's constructor: the keys of every child pass the window from then on.
    void showRows(RowSet& rows, const QList<ListColumn>& shown = {});
    void setCheckColumn(const QString& field);
    RowSet* rows() const { return rows_; }
    RowSetModel* model() const { return model_; }
    // Widgets the window adds above the list, and the row of the panel and its button.
    QVBoxLayout* top() const { return top_; }
    QHBoxLayout* panel() const { return panel_; }

    // The result from a row (-1: the list is empty); false keeps the window open.
    virtual bool takeRow(int row);
    // Where Enter chooses instead of moving on.
    virtual bool entersChoose(QObject* /*watched*/) const { return false; }
    QString nameColumn = QStringLiteral("MC");
    bool plusChooses = true;

    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void nextCell();

    RowSet* rows_ = nullptr;
    RowSetModel* model_ = nullptr;
    QVBoxLayout* top_;
    QHBoxLayout* panel_;
};

}  // namespace masterdata
