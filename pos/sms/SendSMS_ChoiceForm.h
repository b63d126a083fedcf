// The stored phrases ("常用短语选择"): categories in a tree, the category's phrases in a grid with
// the text of the current one under it. Phrases are added, edited and deleted in memory and
// written together by 保存; 选中 closes with the chosen text, the company's line appended when
// ticked. Categories are added and deleted (with their phrases) at once.
#pragma once

#include "db/RowSet.h"

#include <QDialog>
#include <memory>

class DataGrid;
class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TFormDM;

class TFormSendSMS_Choice : public QDialog {
    Q_OBJECT
public:
    TFormSendSMS_Choice(QWidget* owner, TFormDM& dm);
    ~TFormSendSMS_Choice() override;

    void BuildTree();
    void tvChange(QTreeWidgetItem* current);
    void nvInsertClick();
    void nvDeleteClick();
    bool Save();  // true when written
    void btOKClick();
    void btAddLBClick();
    void btDelLBClick();
    // After OK: the chosen phrase.
    QString ChosenText() const { return chosen_; }
    QString currentCategory() const { return category_; }
    RowSet& Phrases() { return phrases_; }
    int currentRow() const;

    QTreeWidget* tv;
    DataGrid* DBGridEh1;
    QPlainTextEdit* DBMemo1;
    QToolButton *nvInsert, *nvDelete;
    QPushButton *btSave, *btOK, *btExit;
    QLineEdit* Edit_LB;
    QPushButton *btAddLB, *btDelLB;
    QCheckBox* CheckBox1;

    void done(int result) override;

private:
    void openPhrases();
    void showCurrent();

    TFormDM& dm_;
    RowSet phrases_;
    std::unique_ptr<RowSetModel> model_;
    QString category_;
    QString chosen_;
    bool building_ = false;
    bool showing_ = false;
};
