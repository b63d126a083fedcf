// "从[采购入库单]中选取药品": the lines of one stock-in with their label ticks (FLAG), for the label
// and price-tag windows. The number is typed (leaving the box loads the lines) or chosen from the
// approved stock-ins; 确定 saves the ticks in one transaction and returns the number (ChosenID).
// A save that fails is rolled back, told, and the picker returns not-OK.
#pragma once

#include <QDialog>

#include <memory>

class DataGrid;
class QLineEdit;
class QPushButton;
class QToolButton;
class RowSet;
class RowSetModel;
class TFormDM;

class TFormCX_RKD : public QDialog {
    Q_OBJECT
public:
    TFormCX_RKD(QWidget* owner, TFormDM& dm);
    ~TFormCX_RKD() override;

    void Edit1Change();
    void Edit1Exit();
    void Image1Click();
    void BitBtn1Click();  // 全选
    void BitBtn2Click();  // 全撤
    void tbChoiceClick();
    RowSet& lines() { return *lines_; }

    QString ChosenID;
    QLineEdit* Edit1;
    QToolButton* Image1;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
    QPushButton* tbChoice;
    QPushButton* tbExit;
    DataGrid* DBGridEh1;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void setAll(const QString& flag);
    TFormDM& dm_;
    std::unique_ptr<RowSet> lines_;
    RowSetModel* model_ = nullptr;
};
