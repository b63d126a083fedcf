// The write-off window (核销单, TFormJS_HXD) on the money-document frame: the type, the partner
// with its balances, and two sides of the partner's open items, each with its navigator, automatic
// allocation and refresh. Lines come only from the listings; the user types what each line writes
// off. The rules and the posting are WriteOff.h's.
#pragma once

#include "MoneyDocumentForm.h"
#include "WriteOff.h"

class QCheckBox;
class QSplitter;

class TFormJS_HXD : public TMoneyDocumentForm {
    Q_OBJECT
public:
    TFormJS_HXD(QWidget* owner, TFormDM& dm, bool asTab = true);
    ~TFormJS_HXD() override;

    QComboBox* ComboBox1 = nullptr;   // the type
    QCheckBox* CheckBox1 = nullptr;   // 分部门核销
    QSplitter* Splitter1 = nullptr;
    DataGrid* DBGridEh2 = nullptr;    // side 2 (side 1 is the frame's grid)
    QToolBar* DBNavigator2 = nullptr;
    QAction* tbAuto1 = nullptr;
    QAction* tbRefresh1 = nullptr;
    QAction* tbAuto2 = nullptr;
    QAction* tbRefresh2 = nullptr;

    DataGrid& grid2() { return *DBGridEh2; }
    int currentLine2() const;
    void setCurrentLine2(int row);
    // The side's total as its footer shows it.
    QString footerOf(int side) const;

    void SQL_ZBDWBMSetText(const QString& text, bool typed = true);
    void btTSClick();
    // Both sides listed afresh for the partner, type and department.
    void LoadSides();
    void LoadSide(int side);
    void AutoClick(int side);
    void TypeChosen();
    void btOKClick() override;
    void Print() override;
    bool RunCommand(int command) override;

protected:
    void documentLoaded(GoodsDocument::LoadResult result) override;
    void documentLeft() override;
    void writeHeader() override;
    void refreshControls() override;
    void approvalChanged(bool approved) override;
    void focusHeaderField(const QString& column) override;
    void lineFieldChanged(int row, const QString& field) override;
    void linesChanged() override;
    void refreshFooters() override;
    void closeEvent(QCloseEvent* event) override;

private:
    const settlement::WriteOffType& type() const;
    void sidesShown();
    void focusSide(int side, int row);
    void side2Edited(int row, const QString& field);
    RowSetModel* model2_ = nullptr;
    bool inEdit2_ = false;
};
