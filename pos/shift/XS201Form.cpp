/*
 * Builds a report dialog around the base class's frame, which supplies the grid, the standard
 * buttons and the print options, and adds a period, a department filter and a button that opens
 * the current row. The constructor declares the columns, connects the signals and then runs the
 * first query itself, so the list is already read when the dialog appears. A later run reads the
 * filters again, replaces the rows and sets up the grid and its footer anew. Opening a row looks
 * up its ID in the table that the last run filled.
 */
#include "XS201Form.h"

#include "ShiftLists.h"

#include "base/DateHelpers.h"
#include "lists/Pickers.h"
#include "session/DMForm.h"
#include "ui/DataGrid.h"
#include "ui/GridSetup.h"
#include "ui/WindowRegistry.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

TFormXS201::TFormXS201(QWidget* owner, TFormDM& dm)
    : TReportDialog(owner, dm, QStringLiteral("FormXS201"), QStringLiteral("交接班记录")), dm_(dm),
      departments_(dm.MainConnection)
{
    resize(1000, 560);
    setWindowState(Qt::WindowMaximized);
    tbHZ = frame->btRun;
    tbDC = frame->btExport;
    tbPrint = frame->btPrint;
    tbExit = frame->btExit;
    tbOpen = new QPushButton(QStringLiteral("打开[&D]"), this);
    tbOpen->setObjectName(QStringLiteral("tbOpen"));
    tbOpen->setFlat(true);
    tbOpen->setAutoDefault(false);
    frame->addButton(tbOpen);
    DBGridEh1 = frame->grid;
    DBGridEh1->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->view()->setToolTip(QStringLiteral("双击 －-查询结算情况"));

    ComboBox_sd = new QComboBox(this);
    ComboBox_sd->setObjectName(QStringLiteral("ComboBox_sd"));
    // Filled before its signal is connected further down, so filling the list does not call
    // ComboBox_sdChange while the date boxes do not exist yet.
    DateHelpers::FillDatePresets(ComboBox_sd);
    DateTimePicker1 = DateHelpers::NewDateBox(this, "DateTimePicker1", dm.SessionDate);
    DateTimePicker2 = DateHelpers::NewDateBox(this, "DateTimePicker2", dm.SessionDate);
    DBLookupComboboxEh_BM = new QComboBox(this);
    DBLookupComboboxEh_BM->setObjectName(QStringLiteral("DBLookupComboboxEh_BM"));
    LoadDepartmentLookup(dm, departments_, false, true, QStringLiteral("ALL"));
    // The item shows code and name, but its data is the code alone, and tbHZClick filters by the
    // data.
    for (int r = 0; r < departments_.count(); ++r) {
        const QString code = departments_.value(r, QStringLiteral("BM")).toString();
        DBLookupComboboxEh_BM->addItem(code + QLatin1Char(' ') + departments_.value(r, QStringLiteral("MC")).toString(), code);
    }
    // findData gives -1 when no entry has the code "%"; max turns that into 0, so the first
    // department is selected instead of none.
    DBLookupComboboxEh_BM->setCurrentIndex(std::max(0, DBLookupComboboxEh_BM->findData(QStringLiteral("%"))));
    frame->boxes->addWidget(ComboBox_sd);
    frame->addBox(QStringLiteral("日期范围："), DateTimePicker1);
    frame->addBox(QStringLiteral("至"), DateTimePicker2);
    frame->addBox(QStringLiteral("部门："), DBLookupComboboxEh_BM);
    frame->boxes->addStretch();

    frame->exportTitle = windowTitle();
    frame->printOptions.Title = windowTitle();
    frame->printOptions.PaperSize = 9;
    frame->printOptions.Orientation = 1;
    frame->printOptions.FooterText = QStringLiteral("制表日期：") + dm.SessionDate.toString(QStringLiteral("yyyy-MM-dd"));

    frame->table().AddColumns(shift::HandoverRecordColumns());
    connect(ComboBox_sd, &QComboBox::currentTextChanged, this, [this] { ComboBox_sdChange(); });
    connect(tbOpen, &QPushButton::clicked, this, &TFormXS201::tbOpenClick);
    connect(DBGridEh1->view(), &QTableView::doubleClicked, this, [this] { tbOpenClick(); });
    // Runs last because it reads the filter boxes and fills the columns declared above.
    tbHZClick();
}

void TFormXS201::tbHZClick()
{
    const QDate from = DateTimePicker1->date();
    const QDate to = DateTimePicker2->date();
    // The header is taken from the dates of this run, so a printout names the period listed even
    // if the date boxes are edited afterwards.
    frame->printOptions.PageHeader = QStringLiteral("日期:") + from.toString(QStringLiteral("yyyy-MM-dd")) +
                                     QStringLiteral("至") + to.toString(QStringLiteral("yyyy-MM-dd"));
    frame->table().Clear();
    shift::ReadHandoverRecords(dm_, frame->table(), from, to, DBLookupComboboxEh_BM->currentData().toString());
    frame->showTable();
    DBGridEh1->setFrozenColumns(4);
    SetupGridFooter(*DBGridEh1, QStringLiteral("ID"), QStringLiteral("XJ1,XJ2,XJ3,YYJE"));
    DBGridEh1->view()->setCurrentIndex(DBGridEh1->view()->model()->index(0, 0));
}

void TFormXS201::ComboBox_sdChange()
{
    // Sets the date boxes and does not query; the list keeps the former period until the next run.
    DateHelpers::GetPresetDateRange(ComboBox_sd->currentText(), dm_.SessionDate, DateTimePicker1, DateTimePicker2);
}

void TFormXS201::tbOpenClick()
{
    // A double click has already made its cell current, so the button and the double click can
    // share this path. Without a current row, or with an empty ID, nothing opens.
    const QModelIndex current = DBGridEh1->view()->currentIndex();
    if (!current.isValid())
        return;
    const QString id = frame->table().value(current.row(), QStringLiteral("ID")).toString();
    if (!id.isEmpty())
        WindowRegistry::RunModal(QStringLiteral("TFormXS204"), this, {id});
}
