// The clinic's template pickers: one frame (the category tree of a mode, the templates of the
// chosen category, their save walk and the keys that choose) used by the medical-record picker
// "<<病历模板>>选择" (BL_MBXX, five record texts back) and the prescription picker "<<处方模板>>选择"
// (CF_MBXX with its CF_MBMX lines, the template's id back). The pickers are also where the
// templates are written: added, changed, enabled and deleted in the grid, stored by 保存.
#pragma once

#include "TemplateCategories.h"

#include <QDialog>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>

class DataGrid;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;
class RowSet;
class RowSetModel;
class TFormDM;

namespace clinic {

// Times a day of a template line's frequency: the clinic's codes "11" to "14" and "qd", "bid",
// "tid", "qid" (exactly so) give 1 to 4; any other 0.
int TemplateTimesPerDay(const QString& code);
// A template line's total: none (ZL stays) unless dose, frequency, days and measure are all given,
// the frequency counts and the arithmetic holds (a measure of 0 gives none).
std::optional<double> TemplateLineTotal(const QVariant& yl, const QString& frequency, const QVariant& ts,
                                        const QVariant& jl);

class TTemplatePickerForm : public QDialog {
    Q_OBJECT
public:
    ~TTemplatePickerForm() override;

    RowSet& templates() { return *SQL_ZB; }
    QString CurrentCategory = kCategoryRoot;
    // The template row the grid stands on (-1: none).
    int currentTemplate() const;
    void setCurrentTemplate(int row);

    void RadioButton1Click();
    void RadioButton2Click();
    void tv_lbChange(QTreeWidgetItem* current, QTreeWidgetItem* previous);
    void tv_lbClick(QTreeWidgetItem* item);
    bool tbSaveClick();
    void tbChoiceClick();
    void SQL_ZBAfterInsert();
    void SQL_ZBDelete();
    void Edit_FilterContentChange();

    QLineEdit* Edit_FilterContent;
    QPushButton* nvFirst;
    QPushButton* nvPrior;
    QPushButton* nvNext;
    QPushButton* nvLast;
    QPushButton* nvInsert;
    QPushButton* nvDelete;
    QPushButton* tbSave;
    QPushButton* tbChoice;
    QPushButton* tbExit;
    QRadioButton* RadioButton1;
    QRadioButton* RadioButton2;
    QTreeWidget* tv_lb;
    DataGrid* DBGridEh1;
    QCheckBox* CheckBox1;

    void done(int result) override;

protected:
    TTemplatePickerForm(QWidget* owner, TFormDM& dm, const TemplateLibrary& library);
    // The subclass's constructor ends with it: the window acts as if "个人" were clicked.
    void start();
    // The template grid's columns in their order: field, title; with a "…" button or a tick.
    struct Column {
        const char* field;
        const char* title;
        bool ellipsis = false;
        bool tick = false;
    };
    void shapeTemplateGrid(std::initializer_list<Column> columns);
    QVBoxLayout* body() const { return body_; }
    // The grid shows the rows again, standing on the row (its column kept).
    void refreshTemplates(int row);

    // The chosen row's values into the results.
    virtual void takeResult(int row) = 0;
    // The template the grid stands on changed, or the list was read again.
    virtual void templateChanged() {}
    // The templates listed were read again (pending line edits go with them).
    virtual void templatesListed() {}
    virtual bool hasPendingLines() const { return false; }
    // False after telling the user which line stops the save.
    virtual bool checkLines() { return true; }
    // Inside the save's transaction, after the templates.
    virtual void applyLines() {}
    virtual void afterSave() {}
    virtual void templateEllipsis(int row, const QString& field) { Q_UNUSED(row) Q_UNUSED(field) }

    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    TFormDM& dm_;
    const TemplateLibrary& library_;
    std::unique_ptr<RowSet> SQL_ZB;
    RowSetModel* model_ = nullptr;
    int mode_ = kPersonalMode;

private:
    void modeChosen(int mode);
    void ReloadTree();
    void listTemplates();
    bool hasPending() const;
    bool canChoose() const;

    QVBoxLayout* body_ = nullptr;
    QTreeWidgetItem* shownNode_ = nullptr;
    bool switching_ = false;
    int lastTemplate_ = -2;
};

class TFormMZ_ChoiceBLMB : public TTemplatePickerForm {
    Q_OBJECT
public:
    TFormMZ_ChoiceBLMB(QWidget* owner, TFormDM& dm);

    QString ChiefComplaint, PresentIllness, PastHistory, PhysicalExamination, Diagnose;

    // A text column's "…": the phrase pickers for the complaint, history and examination, the
    // disease picker for the diagnosis; an empty answer keeps the text.
    void columnButton(int row, const QString& field);

protected:
    void takeResult(int row) override;
    void templateEllipsis(int row, const QString& field) override { columnButton(row, field); }
};

class TFormMZ_ChoiceCFMB : public TTemplatePickerForm {
    Q_OBJECT
public:
    TFormMZ_ChoiceCFMB(QWidget* owner, TFormDM& dm);
    ~TFormMZ_ChoiceCFMB() override;

    QString ChosenTemplateId;

    // The lines of the listed templates; the grid shows the current template's.
    RowSet& lines() { return *SQL_MX; }
    int currentLine() const;
    void setCurrentLine(int row, const QString& field = {});
    // A new line of the current template (-1 without one).
    int SQL_MXAfterInsert();
    void lineDelete();
    // A medicine's text typed into the line's code cell: one match fills the line, several go to
    // the match list; nothing found (or cancelled) steps the focus one column back.
    bool medicineTyped(int row, const QString& typed);
    // The code cell's "…": each picked medicine as if typed, a new line for each further one.
    void pickMedicines(int row);
    // The dose unit, usage and frequency cells, typed (filter) or by their "…" (none).
    bool codeEntered(int row, const QString& field, const QString& typed, bool typedIn);
    void CalcTotal(int row);

    QPushButton* nv2First;
    QPushButton* nv2Prior;
    QPushButton* nv2Next;
    QPushButton* nv2Last;
    QPushButton* nv2Insert;
    QPushButton* nv2Delete;
    DataGrid* DBGridEh2 = nullptr;

protected:
    void takeResult(int row) override;
    void templateChanged() override;
    void templatesListed() override;
    bool hasPendingLines() const override;
    bool checkLines() override;
    void applyLines() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void shapeLineGrid();
    // The grid shows the rows again, standing on the row (its column kept).
    void refreshLines(int row);
    void stepBack(int row);
    QString currentId() const;

    std::unique_ptr<RowSet> SQL_MX;
    RowSetModel* lineModel_ = nullptr;
    bool filling_ = false;
};

// Both pickers in the picker registry ("TFormMZ_ChoiceBLMB", "TFormMZ_ChoiceCFMB").
void RegisterTemplatePickers();

}  // namespace clinic
