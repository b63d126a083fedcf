// The frame of the filtered reports (the settlement and purchase reports and those after them): the report frame as a tab with 格式 beside its buttons, the
// filter strip (a period with its presets, or one date, or none; the operator's permitted
// departments under "全部"; optionally the handler, maker and approver of the department's staff,
// reset to "全部" whenever the department changes), an empty grid until 汇总, and a Summarise that
// keeps its period for the print and replaces every row. Print takes the report code's format,
// else the plain table ("打印完成！" after a print without preview); export titles in 黑体 18.
#pragma once

#include "db/RowSet.h"
#include "report/ReportForm.h"
#include "report/ReportScope.h"

#include <QDate>

#include <functional>
#include <memory>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;

struct FilterReportOptions {
    // The report's print format (GG_BB short name); empty: only the plain table, no 格式 button.
    QString code;
    enum class Period { Range, OneDate, None };
    Period period = Period::Range;
    bool department = true;
    QString departmentLabel = QStringLiteral("部门：");
    // The three staff boxes after the report's own filters.
    bool people = false;
    QString dateLabel = QStringLiteral("截止日期：");  // the one date's label
};

class TFilterReportForm : public TReportForm {
    Q_OBJECT
public:
    ~TFilterReportForm() override;
    void ComboBox_sdChange();
    void tbPrintClick();
    void tbPrintFormatClick();
    void tbDCClick();

    ResultTable& table() { return frame->table(); }
    // The department chosen ("%" for 全部) and the name the box shows for it.
    QString departmentCode() const;
    QString departmentName() const;
    QString departmentShownText() const;  // the name as listed, its level indentation kept
    // Sets the department box by code; false when it is not listed (nothing changes then).
    bool setDepartment(const QString& code);
    // The staff boxes: the chosen code ("%" for 全部), the name shown; set by code.
    static QString boxCode(const QComboBox* box);
    QString staffName(const QComboBox* box) const;
    bool setStaff(QComboBox* box, const QString& code);
    // Chooses the code's item; a code the box does not list (another department's person, a
    // method disabled since) is added as "code name" so that it still filters, and such an added
    // item goes again when another code is chosen this way.
    static void chooseOrAdd(QComboBox* box, const QString& code, const QString& name);
    // The name an item carries (the added ones, and the items a report fills with it).
    static constexpr int kNameRole = Qt::UserRole + 1;
    // The staff boxes as filters: the handler's code, the maker's and approver's names.
    report::StaffFilters staffFilters() const;

    QPushButton* tbHZ;
    QPushButton* tbDC;
    QPushButton* tbPrint;
    QPushButton* tbPrintFormat = nullptr;
    QPushButton* tbExit;
    QDateEdit* DateTimePicker1 = nullptr;
    QDateEdit* DateTimePicker2 = nullptr;
    QComboBox* ComboBox_sd = nullptr;
    QComboBox* DBLookupComboboxEh_BM = nullptr;
    QComboBox* DBLookupComboBox_JBR = nullptr;
    QComboBox* DBLookupComboBox_ZDR = nullptr;
    QComboBox* DBLookupComboBox_SHR = nullptr;
    DataGrid* DBGridEh1;

    // The period of the last Summarise, "yyyy-mm-dd 00:00:00" and "yyyy-mm-dd 23:59:59".
    QString FDateFrom, FDateTo;

protected:
    // The report adds its columns and its own boxes, then calls finishCreation().
    TFilterReportForm(QWidget* owner, TFormDM& dm, const QString& objectName, const QString& caption,
                          const FilterReportOptions& options);
    // The staff boxes and the stretch after the report's boxes; the department "%" (which fills
    // the staff list), then the empty grid.
    void finishCreation();
    // The partner entry "往来单位：" (code box, picker button, sunken name): a change of the code
    // empties the name; the button picks a partner (supplier kind first) into both. Leaving the
    // box calls exit, each time (callOnEveryExit).
    struct PartnerEntry {
        QLineEdit* code;
        QPushButton* pick;
        QLabel* name;
    };
    PartnerEntry addPartnerEntry(std::function<void()> exit);
    // Calls exit each time the box loses the focus to another control, its text changed or not
    // (editingFinished fires only after a change); not while the window is being taken down.
    void callOnEveryExit(QLineEdit* box, std::function<void()> exit);
    // The report's own check before anything is read (false after its message).
    virtual bool checkFilters() { return true; }
    // The report's queries into the emptied table, over the scope of the pickers and department.
    virtual void summarise(const report::ReportScope& scope) = 0;
    // After a department was set, by the user or the program.
    virtual void departmentChanged();
    // The date of the print's footer "制表日期：", taken at each print.
    virtual QDate printDate() const;

    void Run() override;
    void keyPressEvent(QKeyEvent* event) override;
    // A Summarise that failed part-way: the grid shows the rows it read.
    void resumeAfterError() override { frame->showTable(); }

    TFormDM& dm_;
    FilterReportOptions options_;
    bool printFooter_ = true;  // the plain table's footer "制表日期：" (else none)

private:
    QComboBox* staffBox(const char* name, const QString& label);

    RowSet departments_;
    RowSet staff_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
