/*
 * Builds one modal report window in two kinds, Summary and Allocation, the second with extra
 * filters for medical type and place of settlement. The constructor loads the code lists, copies
 * them into the filter boxes, gives report_ its columns and puts a model and a read-only grid over
 * it. tbHZClick turns the inputs into a filter and refills report_; export and print then work
 * from that same model, so they show nothing until it has run. kind_ decides which controls exist,
 * and the handlers test it before they touch the Allocation ones. The two subclasses choose the
 * kind and the object name, and the registry creates them by procedure name.
 */
#include "YB_SettlementReportForms.h"

#include "base/DateHelpers.h"
#include "base/Prompter.h"
#include "db/Db.h"
#include "docs/AmountInWords.h"
#include "docs/DataUtils.h"
#include "lists/Pickers.h"
#include "print/PreviewForm.h"
#include "print/PrintFormatForms.h"
#include "print/TablePrint.h"
#include "session/DMForm.h"
#include "ui/DataGrid.h"
#include "ui/ExcelExport.h"
#include "ui/HotKeys.h"
#include "ui/MsgUtils.h"
#include "ui/WaitCursor.h"
#include "ui/WindowRegistry.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QRadioButton>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// The "no restriction" code: codeBox preselects the entry that carries it, and codeOf hands it out
// when nothing is chosen.
const QString kAll = QStringLiteral("%");
const QString kDay = QStringLiteral("yyyy-MM-dd");

// Copies the rows into the box once, trimmed caption as text and untrimmed key as data, so the
// RowSet must be open before the call and later changes to it don't reach the box.
QComboBox* codeBox(QWidget* parent, const char* name, const RowSet& rows, const char* key, const char* caption)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    for (int r = 0; r < rows.count(); ++r)
        box->addItem(rows.value(r, QLatin1String(caption)).toString().trimmed(), rows.value(r, QLatin1String(key)).toString());
    // findData gives -1 when the list has no "%" entry, and qMax turns that into the first entry.
    // On an empty box Qt keeps the index at -1, which codeOf reads as "%".
    box->setCurrentIndex(qMax(0, box->findData(kAll)));
    return box;
}

// A null box counts as "%" too, so a filter whose control was not created for this kind restricts
// nothing.
QString codeOf(const QComboBox* box) { return box && box->currentIndex() >= 0 ? box->currentData().toString() : kAll; }

}  // namespace

// The order of the steps matters: lists before the boxes that copy them, report columns before the
// model, the model before the grid columns are styled, and the connections last, so that filling
// the controls triggers no handler.
TFormYB_SettlementReport::TFormYB_SettlementReport(QWidget* owner, TFormDM& dm, nation::SettlementReport kind)
    : QDialog(owner), dm_(dm), kind_(kind), departments_(dm.MainConnection), personTypes_(dm.MainConnection),
      medicalTypes_(dm.MainConnection), medicalNames_(dm.MainConnection), divisions_(dm.MainConnection),
      report_(dm.MainConnection)
{
    // Caption and printKey_ follow the kind together. The print formats are looked up and set up
    // under printKey_, so the two kinds keep separate formats.
    const bool allocation = kind_ == nation::SettlementReport::Allocation;
    setWindowTitle(allocation ? QStringLiteral("医疗费用核拨表") : QStringLiteral("医疗费用结算汇总表"));
    printKey_ = allocation ? QStringLiteral("YB102") : QStringLiteral("YB101");
    setModal(true);
    resize(1000, 600);

    LoadDepartmentLookup(dm_, departments_, false, true, QStringLiteral("ALL"));
    TDataSetUtils::OpenCodeList(personTypes_, QStringLiteral("BM_RYLB"), QStringLiteral("all"));
    TDataSetUtils::OpenCodeList(medicalTypes_, QStringLiteral("BM_YLLB"), QStringLiteral("all"));
    // A second read of the medical types, limited to rows with QY_FLAG 'T'. It serves tbHZClick as
    // a source of names, while medicalTypes_ fills the filter box.
    medicalNames_.Open(QStringLiteral("select * from BM_YLLB where QY_FLAG=:flag order by BM"),
                       {{QStringLiteral("flag"), QStringLiteral("T")}});
    if (allocation)
        TDataSetUtils::OpenDictList(divisions_, QStringLiteral("BM_XZQH"), QString());

    auto* layout = new QVBoxLayout(this);
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Makes one toolbar action. The key passed in must match the letter after & in the caption,
    // because the shortcut is set apart from the caption text.
    const auto action = [this](const QString& caption, const char* name, Qt::Key key) {
        QAction* a = ToolBar1->addAction(caption);
        a->setObjectName(QLatin1String(name));
        // The caption's Alt key, whether or not the toolbar's button shows the mnemonic.
        a->setShortcut(QKeySequence(Qt::ALT | key));
        a->setShortcutContext(Qt::WindowShortcut);
        return a;
    };
    tbHZ = action(QStringLiteral("汇总[&H]"), "tbHZ", Qt::Key_H);
    tbDC = action(QStringLiteral("导出[&O]"), "tbDC", Qt::Key_O);
    tbPrint = action(QStringLiteral("打印[&P]"), "tbPrint", Qt::Key_P);
    tbPrintFormat = action(QStringLiteral("格式[&G]"), "tbPrintFormat", Qt::Key_G);
    tbExit = action(QStringLiteral("退出[&E]"), "tbExit", Qt::Key_E);
    layout->addWidget(ToolBar1);

    auto* grid = new QGridLayout;
    // The session date comes before the workstation's clock, which is used when the session has no
    // valid date. Both ends of the period start on this day, so the first summary covers a single
    // day.
    const QDate today = dm_.SessionDate.isValid() ? dm_.SessionDate : QDate::currentDate();
    DateTimePicker1 = DateHelpers::NewDateBox(this, "DateTimePicker1", today);
    DateTimePicker2 = DateHelpers::NewDateBox(this, "DateTimePicker2", today);
    Period = new QComboBox(this);
    Period->setObjectName(QStringLiteral("Period"));
    DateHelpers::FillDatePresets(Period);
    auto* range = new QHBoxLayout;
    range->addWidget(DateTimePicker1);
    range->addWidget(new QLabel(QStringLiteral("至"), this));
    range->addWidget(DateTimePicker2);
    range->addWidget(Period);
    grid->addWidget(new QLabel(allocation ? QStringLiteral("日期：") : QStringLiteral("日期范围："), this), 0, 0);
    grid->addLayout(range, 0, 1);
    DBLookupComboboxEh_BM = codeBox(this, "DBLookupComboboxEh_BM", departments_, "BM", "MC");
    // Replaces the "%" preselection made by codeBox with the operator's own department. If that
    // code isn't in the list, the box falls back to its first entry.
    DBLookupComboboxEh_BM->setCurrentIndex(qMax(0, DBLookupComboboxEh_BM->findData(dm_.OperatorDept)));
    grid->addWidget(new QLabel(QStringLiteral("部门："), this), 0, 2);
    grid->addWidget(DBLookupComboboxEh_BM, 0, 3);
    DBLookupComboboxEh_psn_type = codeBox(this, "DBLookupComboboxEh_psn_type", personTypes_, "BM", "MC");
    grid->addWidget(new QLabel(QStringLiteral("人员类别："), this), 1, 0);
    grid->addWidget(DBLookupComboboxEh_psn_type, 1, 1);
    // These controls stay null for Summary. Code that uses them must test kind_ first, as
    // tbHZClick and PrintValue do.
    if (allocation) {
        DBLookupComboboxEh_med_type = codeBox(this, "DBLookupComboboxEh_med_type", medicalTypes_, "BM", "MC");
        grid->addWidget(new QLabel(QStringLiteral("医疗类别："), this), 1, 2);
        grid->addWidget(DBLookupComboboxEh_med_type, 1, 3);
        auto* where = new QHBoxLayout;
        RbLocal = new QRadioButton(QStringLiteral("本地结算"), this);
        RbForeign = new QRadioButton(QStringLiteral("异地结算"), this);
        RbAll = new QRadioButton(QStringLiteral("全部结算"), this);
        RbLocal->setObjectName(QStringLiteral("RbLocal"));
        RbForeign->setObjectName(QStringLiteral("RbForeign"));
        RbAll->setObjectName(QStringLiteral("RbAll"));
        // Radio buttons with the same parent widget exclude each other in Qt, so the three need no
        // button group, and one of them is checked from the start.
        RbAll->setChecked(true);
        where->addWidget(RbLocal);
        where->addWidget(RbForeign);
        where->addWidget(RbAll);
        grid->addLayout(where, 2, 1, 1, 3);
    }
    layout->addLayout(grid);

    // The set gets its columns here and no rows. The model and the grid below take their columns
    // from it, so this has to come first.
    nation::SetupSettlementReportColumns(report_, kind_);
    model_ = std::make_unique<RowSetModel>(report_);
    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->setModel(model_.get());
    // Grid column i is styled from report column i, which holds as long as the grid keeps the
    // set's column order. The double bound covers a grid with more or fewer columns than the set.
    for (int i = 0; i < DBGridEh1->columns().size() && i < report_.columns().size(); ++i) {
        GridColumn& g = DBGridEh1->columns()[i];
        const RowSet::Column::Display& d = report_.columns()[i].display;
        g.title = d.caption;
        // Eight pixels for each unit of display width: a width of 12 gives 96, and a width of 0 is
        // raised to 1 and gives 8.
        g.width = qMax(d.width, 1) * 8;
        g.readOnly = true;
        if (report_.columns()[i].LX == QLatin1String("numeric"))
            g.decimals = 2;
    }
    DBGridEh1->applyColumns();
    layout->addWidget(DBGridEh1, 1);

    // activated fires when the user picks an entry, also the same one again, and not when code
    // sets the index. A preset can therefore be applied anew after the dates were edited by hand.
    // The session date is read at that moment, not taken from the constructor.
    connect(Period, &QComboBox::activated, this, [this] {
        const QDate session = dm_.SessionDate.isValid() ? dm_.SessionDate : QDate::currentDate();
        DateHelpers::GetPresetDateRange(Period->currentText(), session, DateTimePicker1, DateTimePicker2);
    });
    connect(tbHZ, &QAction::triggered, this, &TFormYB_SettlementReport::tbHZClick);
    connect(tbDC, &QAction::triggered, this, &TFormYB_SettlementReport::tbDCClick);
    connect(tbPrint, &QAction::triggered, this, &TFormYB_SettlementReport::tbPrintClick);
    connect(tbPrintFormat, &QAction::triggered, this, &TFormYB_SettlementReport::tbPrintFormatClick);
    connect(tbExit, &QAction::triggered, this, &QDialog::reject);
}

// Members are destroyed in reverse order of declaration, so model_ goes before report_, the set it
// was made over. Keep that order in the class.
TFormYB_SettlementReport::~TFormYB_SettlementReport() = default;

// Reads the controls into a filter, empties report_ and has ReadSettlementReport fill it again. A
// database error is kept as text until the grid is usable again and is shown after that.
void TFormYB_SettlementReport::tbHZClick()
{
    nation::SettlementReportFilter f;
    f.from = DateTimePicker1->date();
    f.to = DateTimePicker2->date();
    f.department = codeOf(DBLookupComboboxEh_BM);
    f.personType = codeOf(DBLookupComboboxEh_psn_type);
    // For Summary medicalType and local keep the defaults of the filter struct.
    if (kind_ == nation::SettlementReport::Allocation) {
        f.medicalType = codeOf(DBLookupComboboxEh_med_type);
        // 1 stands for local, 2 for foreign and 0 for all settlements.
        f.local = RbLocal->isChecked() ? 1 : RbForeign->isChecked() ? 2 : 0;
    }
    // Holds pointers to the window's own sets, not copies, so those sets must outlive the call
    // that reads them. divisions_ was opened for Allocation alone.
    nation::SettlementReportNames names;
    names.medicalTypes = &medicalNames_;
    names.personTypes = &personTypes_;
    names.divisions = &divisions_;
    QString error;
    {
        // The inner block ends the life of busy before the error box opens.
        WaitCursor busy;
        DBGridEh1->setEnabled(false);
        // The former rows go before the read, so a read that fails can't leave the last report
        // standing under the new filter.
        report_.RemoveFrom(0);
        report_.MergeChangeLog();
        try {
            nation::ReadSettlementReport(dm_, kind_, f, names, report_);
        } catch (const db::DbError& e) {
            error = e.message();
        }
        // Reached after a database error as well: the grid then shows what report_ holds at that
        // point and is enabled again.
        model_->refresh();
        DBGridEh1->setEnabled(true);
    }
    if (!error.isEmpty())
        ShowErrorBox(this, QStringLiteral("汇总失败"), error);
}

// Takes the visible columns of the grid, so a column hidden there is left out of the sheet as
// well.
void TFormYB_SettlementReport::tbDCClick()
{
    ExcelExportOptions options;
    options.Title = windowTitle();
    options.TitleFontName = QStringLiteral("黑体");
    options.TitleFontSize = 18;
    options.Columns = VisibleColumns(*DBGridEh1->view());
    ExportDataSetToExcel(this, *model_, options);
}

// The page header is made from the date boxes as they stand at the time of printing, for example
// 日期范围:2024-01-01至2024-01-31. The footer carries the session date, not the end of the period.
TablePrintOptions TFormYB_SettlementReport::printOptions() const
{
    TablePrintOptions options;
    options.Title = windowTitle();
    options.PageHeader = QStringLiteral("日期范围:") + DateTimePicker1->date().toString(kDay) + QStringLiteral("至") +
                         DateTimePicker2->date().toString(kDay);
    const QDate today = dm_.SessionDate.isValid() ? dm_.SessionDate : QDate::currentDate();
    options.FooterText = QStringLiteral("制表日期：") + today.toString(kDay);
    options.PaperSize = 9;
    return options;
}

// Called back by the report engine for each variable name it asks about. nullopt means that the
// name isn't one of this window's; a known name with an empty value still returns a value.
std::optional<QVariant> TFormYB_SettlementReport::PrintValue(const QString& name) const
{
    if (name == QStringLiteral("起始日期"))
        return DateTimePicker1->date().toString(kDay);
    if (name == QStringLiteral("截止日期"))
        return DateTimePicker2->date().toString(kDay);
    if (name == QStringLiteral("部门"))
        return DBLookupComboboxEh_BM->currentText().trimmed();
    if (name == QStringLiteral("医疗机构编码"))
        return dm_.Settings.YB_UserId;
    // The names below belong to Allocation. Leaving here also keeps Summary away from
    // DBLookupComboboxEh_med_type, which is null there.
    if (kind_ != nation::SettlementReport::Allocation)
        return std::nullopt;
    if (name == QStringLiteral("医疗类别"))
        return DBLookupComboboxEh_med_type->currentText().trimmed();
    if (name == QStringLiteral("DXJE")) {
        // The money words carry the totals row's medical-fee total, not its person-times.
        const int last = report_.count() - 1;
        // The totals are taken from the last row: with 5 rows that is row 4. An empty report gives
        // 0 in words rather than no value.
        const double total = last >= 0 ? report_.value(last, QStringLiteral("medfee_sumamt")).toDouble() : 0;
        return AmountInChineseWords(total);
    }
    return std::nullopt;
}

// Builds a template from the grid's columns, offers it to ChoosePrintFormat as the built-in layout
// and then follows one of three ways: the plain preview, nothing for a ticket layout, or the
// chosen report.
void TFormYB_SettlementReport::tbPrintClick()
{
    const QList<TablePrintColumn> columns = TablePrintColumns(*DBGridEh1);
    const TablePrintOptions options = printOptions();
    const report::ReportTemplate builtIn = TablePrintTemplate(options, columns);
    const ChosenFormat chosen =
        ChoosePrintFormat(this, PrintFormats::ContextOf(dm_), PrintFormats::Family::Report, printKey_, builtIn);
    // With neither a format file nor a shipped layout chosen, the grid's data goes straight to the
    // preview, without PrintValue.
    if (chosen.lookup.fileName.isEmpty() && !chosen.shipped) {
        PrintPreviewDataSet(this, options, *model_, columns);
        return;
    }
    if (chosen.ticketLayout)
        return;
    QHash<QString, report::Dataset> data;
    // Templates find the rows under the dataset name DATA, so renaming it would cut existing
    // formats off from their rows.
    data.insert(QStringLiteral("DATA"), TablePrintDataset(*model_, columns));
    const report::VariableCallback variables = [this](const report::VariableRequest& r) { return PrintValue(r.name); };
    bool printed = false;
    const bool preview = chosen.lookup.preview;
    // The completion box appears when the report ran without preview and something was really
    // printed. After a preview or a cancelled print the window stays silent.
    if (report::ShowReport(this, chosen.report, data, variables, preview, chosen.copies(), chosen.rowsPerPage(),
                           &printed) &&
        !preview && printed)
        MsgBox(this, QStringLiteral("打印完成！"), QStringLiteral("提示："), mb::Ok);
}

// Passes the same printKey_ as tbPrintClick, so the formats edited here are the ones offered when
// printing.
void TFormYB_SettlementReport::tbPrintFormatClick() { OpenPrintFormatSetup(dm_, QStringLiteral("BB"), printKey_); }

// Enter is tried as a move to the next control first. QDialog would otherwise take it as a press
// of the default button. Keys not used up, such as Esc, go on to QDialog, which closes the window.
void TFormYB_SettlementReport::keyPressEvent(QKeyEvent* event)
{
    if (EnterToNextControl(this, focusWidget(), event->key(), 0))
        return;
    QDialog::keyPressEvent(event);
}

// Everything but the kind and the object name comes from the base class.
TFormYB_Jsxxhz::TFormYB_Jsxxhz(QWidget* owner, TFormDM& dm)
    : TFormYB_SettlementReport(owner, dm, nation::SettlementReport::Summary)
{
    setObjectName(QStringLiteral("FormYB_Jsxxhz"));
}

TFormYB_Ylfyhbb::TFormYB_Ylfyhbb(QWidget* owner, TFormDM& dm)
    : TFormYB_SettlementReport(owner, dm, nation::SettlementReport::Allocation)
{
    setObjectName(QStringLiteral("FormYB_Ylfyhbb"));
}

// Each lambda reads FormDM when its window is opened, so registration may run before FormDM is
// set, but opening may not. The string arguments of the call are ignored.
void RegisterSettlementReportWindows()
{
    WindowRegistry::Register(QStringLiteral("TYB_Nation.ShowJsxxhz"), [](QWidget* owner, const QStringList&) -> QWidget* {
        return new TFormYB_Jsxxhz(owner, *FormDM);
    });
    WindowRegistry::Register(QStringLiteral("TYB_Nation.ShowYlfyhbb"), [](QWidget* owner, const QStringList&) -> QWidget* {
        return new TFormYB_Ylfyhbb(owner, *FormDM);
    });
}
