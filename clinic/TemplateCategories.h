// The clinic's two template libraries (medical-record templates and prescription templates), each
// filed in a tree of categories, and the one category window both trees are kept in. A category is
// personal (mode 1, one employee's, seen only by them) or shared (mode 2, changed only by the
// administrator). The window lists the children of the chosen node, keeps its edits pending and
// writes them all in one transaction; a sub-category's code begins with its parent's code.
#pragma once

#include "db/RowSet.h"
#include "docs/IdTreeTable.h"
#include "db/SqlText.h"
#include "session/Rights.h"

#include <QDialog>
#include <QString>

class DataGrid;
class IdTreeEditor;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;
class TFormDM;

namespace clinic {

// One library: its category window and table, its picker and template table, and the word the
// picker's messages name a category with ("病历" / "处方").
struct TemplateLibrary {
    QString categoryClass;
    QString categoryCaption;
    db::Name categoryTable;
    QString pickerClass;
    QString pickerCaption;
    db::Name templateTable;
    QString word;
};
const TemplateLibrary& RecordTemplateLibrary();
const TemplateLibrary& PrescriptionTemplateLibrary();

inline constexpr int kPersonalMode = 1;
inline constexpr int kSharedMode = 2;
// The tree's root: no row, the parent of the top-level categories.
inline const QString kCategoryRoot = QStringLiteral("0");

// The categories a mode shows: a personal mode the operator's own, the shared mode every shared one.
SqlFilter CategoryModeFilter(int mode, const QString& operatorCode);

// The message a row's code fails with under a parent (the root, or the parent's code); empty
// when the code passes.
QString CategoryCodeMessage(const QString& parentId, const QString& parentCode, const QString& code);

// A library's categories as an id tree, seen in one mode: an added row takes the mode, and the
// operator as owner when personal.
class CategoryTable : public IdTreeTable {
public:
    CategoryTable(db::Connection& c, const TemplateLibrary& library);

    void setMode(int mode, const QString& operatorCode);
    int mode() const { return mode_; }
    SqlFilter modeFilter() const { return CategoryModeFilter(mode_, operator_); }

private:
    int mode_ = kPersonalMode;
    QString operator_;
};

// The category window of a library ("病历模板类别" / "处方模板类别"), modal.
class TTemplateCategoryForm : public QDialog {
    Q_OBJECT
public:
    TTemplateCategoryForm(QWidget* owner, TFormDM& dm, const TemplateLibrary& library);

    CategoryTable& table() { return table_; }
    const QString& CurrentPid() const { return table_.parentId(); }

    void RadioButton1Click();
    void RadioButton2Click();
    // True when saved; false too while the shared categories are not the operator's to save.
    bool tbSaveClick();
    void tbDCClick();
    void tbPrintClick();
    int currentRow() const;
    void setCurrentRow(int row);

    QPushButton* nvFirst;
    QPushButton* nvPrior;
    QPushButton* nvNext;
    QPushButton* nvLast;
    QPushButton* nvInsert;
    QPushButton* nvDelete;
    QPushButton* tbSave;
    QPushButton* tbDC;
    QPushButton* tbPrint;
    QPushButton* tbExit;
    QRadioButton* RadioButton1;
    QRadioButton* RadioButton2;
    QTreeWidget* tv_lb;
    DataGrid* DBGridEh1;

    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void modeChosen(int mode);

    TFormDM& dm_;
    const TemplateLibrary& library_;
    CategoryTable table_;
    IdTreeEditor* editor_ = nullptr;
};

// Both category windows in the window registry ("TFormMZ_BLMBLB", "TFormMZ_CFMBLB").
void RegisterTemplateCategoryWindows();

}  // namespace clinic
