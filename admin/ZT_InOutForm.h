// Table import and export (数据导入导出): whole ticked tables to and from files in a folder
// (TableInOut.h).
#pragma once

#include <QDialog>
#include <QList>

class QCheckBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class TFormDM;
class TableTickList;

class TFormZT_InOut : public QDialog {
    Q_OBJECT
public:
    TFormZT_InOut(QWidget* parent, TFormDM& dm);
    ~TFormZT_InOut() override;

    void CheckBox1Click(QCheckBox* box);
    void tbStartClick();
    void ImportData();
    void ExportData();
    void Image1Click();
    void done(int result) override;

    TableTickList* List;
    QList<QCheckBox*> ClassBoxes;       // 基础数据 … 系统数据, each with its IsType in property "IsType"
    QList<QRadioButton*> Operations;    // 导入(添加), 导入(替换), 导出
    QList<QRadioButton*> FileTypes;     // DBF, XLS, Dat
    QLineEdit* Edit1;                   // 文件存放位置
    QPushButton* Image1;
    QProgressBar* ProgressBar1;
    QPushButton* tbStart;
    QPushButton* tbExit;

private:
    int chosen(const QList<QRadioButton*>& group) const;
    TFormDM& dm_;
};
