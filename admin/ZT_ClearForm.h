// Account-set data clearing (账套数据清理): empties the ticked tables of a set whose books are
// not yet enabled, and deletes disabled medicines that nothing uses (DataClearing.h).
#pragma once

#include <QDialog>
#include <QList>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class TFormDM;
class TableTickList;

class TFormZT_Clear : public QDialog {
    Q_OBJECT
public:
    TFormZT_Clear(QWidget* parent, TFormDM& dm);
    ~TFormZT_Clear() override;

    void CheckBox1Click(QCheckBox* box);
    void tbStartClick();
    void BitBtn1Click();

    TableTickList* List;
    QLabel* Label1;
    QList<QCheckBox*> ClassBoxes;  // 基础数据 … 期初数据, each with its IsType in property "IsType"
    QProgressBar* ProgressBar1;
    QPushButton* tbStart;
    QPushButton* BitBtn1;
    QPushButton* tbExit;

private:
    TFormDM& dm_;
};
