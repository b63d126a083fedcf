/*
 * Common window for attendance reports over a date range and a department; title, label and
 * columns are handed to the constructor. tbHZClick() collects the boxes into a filter, passes it
 * to read() to fill the frame's table, and shows the result. It also keeps the dates it asked for,
 * which tbDYClick() later puts in the page header.
 */
#include "AttendanceReportDialog.h"

#include "BookReportForm.h"

#include "lists/Pickers.h"
#include "session/DMForm.h"
#include "ui/DataGrid.h"
#include "ui/HotKeys.h"
#include "ui/WaitCursor.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QPushButton>

namespace {
// Stands for all departments: the entry preselected in the box, and the code used when the box
// yields none.
const QString kAll = QStringLiteral("%");
}

TAttendanceReportDialog::TAttendanceReportDialog(QWidget* owner, TFormDM& dm, const QString& objectName,
                                                 const QString& caption, const QString& departmentLabel,
                                                 const QList<ResultColumn>& columns)
    : TReportDialog(owner, dm, objectName, caption), dm_(dm), departments_(dm.MainConnection)
{
    frame->exportTitle = caption;
    frame->grid->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Without this the frame's own handlers would answer the same click as the ones connected
    // below.
    disconnect(frame->btPrint, nullptr, frame, nullptr);
    disconnect(frame->btExport, nullptr, frame, nullptr);
    connect(frame->btPrint, &QPushButton::clicked, this, [this] { tbDYClick(); });
    connect(frame->btExport, &QPushButton::clicked, this, [this] { tbOutClick(); });

    const DateRangeBoxes range = MakeDateRangeBoxes(this, dm, false);
    DateTimePicker1 = range.from;
    DateTimePicker2 = range.to;
    ComboBox_sd = range.presets;
    frame->addBox(QStringLiteral("日期范围："), DateTimePicker1);
    frame->addBox(QStringLiteral("至"), DateTimePicker2);
    frame->boxes->addWidget(ComboBox_sd);

    DBLookupComboBox_BM = new QComboBox(this);
    DBLookupComboBox_BM->setObjectName(QStringLiteral("DBLookupComboBox_BM"));
    DBLookupComboBox_BM->setMaxVisibleItems(20);
    // The lookup rows must be loaded before the box is filled from them.
    LoadDepartmentLookup(dm, departments_, false, true, QStringLiteral("ALL"));
    FillLookupBox(DBLookupComboBox_BM, departments_, QStringLiteral("BM"), QStringLiteral("MC"));
    // findData() gives -1 when there is no such entry; the first entry is then selected instead.
    DBLookupComboBox_BM->setCurrentIndex(std::max(0, DBLookupComboBox_BM->findData(kAll)));
    frame->addBox(departmentLabel, DBLookupComboBox_BM);

    frame->table().AddColumns(columns);
    frame->showTable();
    frame->grid->setFooterVisible(false);

    frame->printOptions.PaperSize = 9;
    frame->printOptions.Orientation = 0;
    frame->printOptions.TitleAlign = 0;
    frame->printOptions.HeaderAlign = 0;
    // Set once, when the window is built, unlike the page header, which is made anew for each
    // print.
    frame->printOptions.FooterText = QStringLiteral("制表日期：") + dm.SessionDate.toString(QStringLiteral("yyyy-MM-dd"));
    resize(960, 560);
    // Alt and a button's letter act at once, as in every window of the program.
    new WindowMnemonics(this);
}

QString TAttendanceReportDialog::departmentCode() const
{
    const QString code = DBLookupComboBox_BM->currentData().toString();
    return code.isEmpty() ? kAll : code;
}

attendance::ReportFilter TAttendanceReportDialog::filter() const
{
    attendance::ReportFilter f;
    f.from = DateTimePicker1->date();
    f.to = DateTimePicker2->date();
    f.department = departmentCode();
    return f;
}

void TAttendanceReportDialog::tbHZClick()
{
    const attendance::ReportFilter f = filter();
    // Kept as texts at query time, so a print names the period of the rows shown even if the date
    // boxes have been changed since.
    FirstDate = f.from.toString(QStringLiteral("yyyy-MM-dd"));
    SecondDate = f.to.toString(QStringLiteral("yyyy-MM-dd"));
    WaitCursor wait;
    read(f);
    frame->showTable();
    frame->grid->setFooterVisible(false);
    // Everything but the names and texts stands centred.
    static const QStringList left{QStringLiteral("RQ"),   QStringLiteral("BMMC"), QStringLiteral("YGMC"),
                                  QStringLiteral("QJSY"), QStringLiteral("BZ"),   QStringLiteral("CZYMC"),
                                  QStringLiteral("YGBM")};
    // The test for QDSJ concerns the whole table, not the single column: a report without that
    // column keeps its alignments as they are.
    for (GridColumn& c : frame->grid->columns())
        if (!left.contains(c.field) && frame->table().column(QStringLiteral("QDSJ")))
            c.alignment = Qt::AlignCenter;
    // Needed after the loop, which changes only the column descriptions; this brings them to the
    // grid.
    frame->grid->applyColumns();
}

void TAttendanceReportDialog::tbDYClick()
{
    frame->printOptions.PageHeader = QStringLiteral("日期:") + FirstDate + QStringLiteral("至") + SecondDate;
    frame->Print();
}

void TAttendanceReportDialog::tbOutClick()
{
    frame->Export();
}
