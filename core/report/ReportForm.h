// The report frame: a toolbar (汇总, 打印, 导出, 退出 and the report's own buttons), an area for the
// report's controls and a grid over the report's result, which is either a table held in memory
// or a paged result fetched as the grid scrolls. Print takes the operator's business print format
// of the report's key when one is chosen, else the plain table print; export writes the columns
// shown, a large result page by page. Cost columns never reach an operator without the cost right.
// TReportForm is the frame as a tab child window (the menu's reports, computed on 汇总);
// TReportDialog the same frame as a modal dialog filled at once (the drill-downs).
#pragma once

#include "ui/ChildForm.h"
#include "print/ReportEngine.h"
#include "print/TablePrint.h"
#include "report/PagedResult.h"
#include "report/ResultTable.h"
#include "ui/ExcelExport.h"

#include <QDialog>
#include <QVariantMap>
#include <functional>
#include <memory>

class DataGrid;
class QHBoxLayout;
class QPushButton;
class TFormDM;

class TReportView : public QWidget {
    Q_OBJECT
public:
    TReportView(QWidget* parent, TFormDM& dm);
    ~TReportView() override;

    QPushButton* btRun;
    QPushButton* btPrint;
    QPushButton* btExport;
    QPushButton* btExit;
    DataGrid* grid;
    // Where the report puts its own controls (boxes, labels), above the grid.
    QHBoxLayout* boxes;
    // A report's own button, placed before 退出 (or before the toolbar's button given).
    void addButton(QPushButton* button, QPushButton* before = nullptr);
    // A report's box with its label before it, in the row of boxes.
    void addBox(const QString& label, QWidget* box);

    ResultTable& table() { return *table_; }
    TFormDM& dm() const { return dm_; }
    // Shows the table as it is now (after the report filled it) with the operator's layout.
    void showTable();
    // The table takes other columns, without rows, and the grid shows them at once.
    void ResetColumns(const QList<ResultColumn>& columns);
    // Opens the paged result over the table's columns and shows its first page; the totals of the
    // query's totals columns become the footers.
    void showPaged(const PagedQuery& query);
    // The same over any source of pages, with the footers given (see setFooters).
    void showPages(std::unique_ptr<PageSource> source, const QVariantMap& footers = {});
    PagedResult* paged() const { return dynamic_cast<PagedResult*>(pages_.get()); }
    // A paged result: drops the rows held and shows its last page alone.
    void showLastPage();
    RowSetModel* model() const { return model_.get(); }
    // Footer texts: a total by field, shown at the column's decimals; a text as it is.
    void setFooters(const QVariantMap& values);

    QString layoutKey;  // the operator's grid layout (GG_TB_GS), also the business print format's key
    QString printKey;   // empty: always the plain table print
    TablePrintOptions printOptions;  // title (the window's when empty), page header, footer, paper
    report::VariableCallback printVariables;  // for a chosen print format
    QString exportTitle;                      // the window's title when empty
    std::function<void()> run;
    std::function<void()> exit;

    // The columns a print shows (those the grid shows, no cost column under HideCost).
    QList<TablePrintColumn> printColumns() const;
    QString printTitle() const;
    // True when the rows went straight to the printer through the business print format (no
    // preview), which some windows confirm.
    bool Print();
    // Writes the export to a file without asking (what 导出 writes once the file is chosen).
    bool WriteExport(const QString& fileName, QString& error);
    void Export();
    // The analysis chart over the rows shown, for the reports that offer one.
    void ShowChart(const QString& title, const QString& categoryField, const QString& valueField,
                   const QString& filter = {});

private:
    // The grid's columns to export: (model column, title, decimals), shown ones, cost ones out.
    struct Exported {
        int column;
        QString field;
        QString title;
        int decimals;
    };
    QList<Exported> exported() const;
    ExcelExportOptions exportOptions(const QList<Exported>& columns, bool byPosition) const;
    XlsxRows exportRows(const QList<Exported>& columns, std::shared_ptr<PageSource> reader) const;
    void setModel(std::unique_ptr<RowSetModel> model);

    TFormDM& dm_;
    std::unique_ptr<ResultTable> table_;
    std::unique_ptr<PageSource> pages_;
    std::unique_ptr<RowSetModel> model_;
    QHBoxLayout* toolbar_;
};

class TReportForm : public TChildForm {
    Q_OBJECT
public:
    TReportForm(QWidget* owner, TFormDM& dm, const QString& objectName, const QString& caption, bool asTab = true);
    TReportView* frame;

protected:
    // 汇总: the report computes its result.
    virtual void Run() {}
};

class TReportDialog : public QDialog {
    Q_OBJECT
public:
    TReportDialog(QWidget* owner, TFormDM& dm, const QString& objectName, const QString& caption);
    TReportView* frame;

protected:
    virtual void Run() {}
};
