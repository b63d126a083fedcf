// Find a medicine in a document's lines: the caller's grid moves to each line of the medicine in
// turn (from the first, or onward from the current line with the end question). In the scanning
// modes (1 stock-taking: SPSL "实盘数量", 2 scan check: FHSL "复核数量") the found line's batch
// and quantity are shown, and a typed quantity goes into that line through the grid's model;
// when the medicine is on no line the boxes are bound to nothing, so no count lands on a wrong
// line. The window writes nothing else: saving stays with the document.
#pragma once

#include "db/RowSet.h"

#include <QDialog>

class DataGrid;
class QLabel;
class QLineEdit;
class QPushButton;
class TFormDM;

class TFormSearchYP : public QDialog {
    Q_OBJECT
public:
    TFormSearchYP(QWidget* owner, TFormDM& dm, DataGrid& grid, int searchMode);

    // The code box's text as a medicine: typed text matches BM or TM exactly or JP in part;
    // chosen text (the ellipsis) only BM.
    void EnterMedicine(bool typed);
    void btEllipsisClick();
    // "从开始处搜索[&S]" / "搜索下一处[&N]".
    void btSearchClick();
    // The line the batch and quantity boxes stand for (-1: unbound).
    int boundRow() const { return bound_ ? currentLine() : -1; }

    QLabel* lbYPBM;
    QLineEdit* Edit_YPBM;
    QPushButton* btEllipsis;
    QLabel* stMC;
    QLabel* lbSCPH = nullptr;
    QLineEdit* Edit_SCPH = nullptr;
    QLabel* lbSL = nullptr;
    QLineEdit* Edit_SL = nullptr;
    QPushButton* btSearch;
    QPushButton* btExit;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    RowSet& lines() const;
    int currentLine() const;
    bool search();
    void codeChanged();
    void bind(bool on);
    void showBound();
    void storeQuantity();

    TFormDM& dm_;
    DataGrid& grid_;
    int mode_;
    QString quantityColumn_;
    bool startOver_ = true;
    bool bound_ = false;
    bool entering_ = false;
    RowSet matches_;
};
