/*
 * Gives the book report windows their shared behaviour by wiring a report frame's callbacks and
 * buttons to the window. The constructor connects run, exit and print; a derived window then adds
 * the date boxes and the format button in the order it wants them. A report run can check the
 * pickers' range first, hold a wait cursor while computing, and hand the range to the print layout
 * through a callback. The date boxes must be added before the range is checked, because the
 * pickers are null until then.
 */
#include "BookReportForm.h"

#include "books/Books.h"
#include "base/DateHelpers.h"
#include "print/PrintFormatForms.h"
#include "session/DMForm.h"
#include "ui/BLL_2.h"
#include "ui/DataGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTableView>

namespace {
const QString kHint = QStringLiteral("提示：");
}  // namespace

TBookReportForm::TBookReportForm(QWidget* owner, TFormDM& dm, const QString& objectName, const QString& caption,
                                 const QString& printKey, bool asTab)
    : TReportForm(owner, dm, objectName, caption, asTab)
{
    // Run() executes inside an Operation that carries the failure text, so a report needs no such
    // wrapper of its own.
    frame->run = [this] {
        Operation op(this, kOperationFailed);
        Run();
    };
    frame->exit = [this] { close(); };
    frame->printKey = printKey;
    frame->grid->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Drops every connection from the print button to the frame, so a click reaches only
    // tbPrintClick(). With the frame's handler left in place, one click would be handled twice.
    disconnect(frame->btPrint, nullptr, frame, nullptr);
    connect(frame->btPrint, &QPushButton::clicked, this, [this] { tbPrintClick(); });
}

void TBookReportForm::addFormatButton()
{
    tbPrintFormat = new QPushButton(QStringLiteral("格式[&G]"));
    tbPrintFormat->setObjectName(QStringLiteral("tbPrintFormat"));
    frame->addButton(tbPrintFormat);
    connect(tbPrintFormat, &QPushButton::clicked, this, [this] { tbPrintFormatClick(); });
}

DateRangeBoxes MakeDateRangeBoxes(QWidget* owner, const TFormDM& dm, bool fromMonthStart)
{
    DateRangeBoxes r{new QDateEdit(owner), new QDateEdit(owner), new QComboBox(owner)};
    for (QDateEdit* e : {r.from, r.to}) {
        e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        e->setCalendarPopup(true);
    }
    r.from->setObjectName(QStringLiteral("DateTimePicker1"));
    r.to->setObjectName(QStringLiteral("DateTimePicker2"));
    // Without a valid session date the computer's date is used. The day is also captured by value
    // below, so presets keep counting from the day the boxes were made.
    const QDate today = dm.SessionDate.isValid() ? dm.SessionDate : QDate::currentDate();
    r.from->setDate(fromMonthStart ? QDate(today.year(), today.month(), 1) : today);
    r.to->setDate(today);
    r.presets->setObjectName(QStringLiteral("ComboBox_sd"));
    // Filled before the signal is connected, because adding the first item changes the current
    // text and would move the dates just set.
    DateHelpers::FillDatePresets(r.presets);
    QObject::connect(r.presets, &QComboBox::currentTextChanged, owner, [from = r.from, to = r.to, today](const QString& preset) {
        DateHelpers::GetPresetDateRange(preset, today, from, to);
    });
    return r;
}

void TBookReportForm::addDateRange()
{
    const DateRangeBoxes range = MakeDateRangeBoxes(this, frame->dm(), true);
    DateTimePicker1 = range.from;
    DateTimePicker2 = range.to;
    ComboBox_sd = range.presets;
    frame->addBox(QStringLiteral("日期范围："), DateTimePicker1);
    frame->addBox(QStringLiteral("至"), DateTimePicker2);
    frame->boxes->addWidget(ComboBox_sd);
}

bool TBookReportForm::rangeInOneYear()
{
    if (!books::SpansYears(DateTimePicker1->date(), DateTimePicker2->date()))
        return true;
    MsgBox(this, books::CrossYearMessage(), kHint, mb::Ok | mb::IconWarning);
    return false;
}

report::VariableCallback TBookReportForm::rangeVariables(const QString& start, const QString& end,
                                                         const QVariantMap& more)
{
    // Captures copies, so the callback may outlive the caller's variables. The two range names win
    // over equal names in 'more', and an unknown name gives nullopt rather than an empty value.
    return [start, end, more](const report::VariableRequest& r) -> std::optional<QVariant> {
        if (r.name == QStringLiteral("起始日期"))
            return start;
        if (r.name == QStringLiteral("截止日期"))
            return end;
        if (const auto it = more.constFind(r.name); it != more.constEnd())
            return it.value();
        return std::nullopt;
    };
}

ResultColumn TBookReportForm::column(const QString& field, const QString& type, const QString& title, int decimals,
                                     int width, bool shown)
{
    ResultColumn c;
    c.field = field;
    c.type = type;
    c.title = title;
    c.decimals = decimals;
    c.width = width;
    c.shown = shown;
    return c;
}

// Qt keeps override cursors on a stack, so each one set needs one restore. Pairing them in an
// object keeps that true on early returns and exceptions, and lets them nest.
TBookReportForm::WaitCursor::WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }

TBookReportForm::WaitCursor::~WaitCursor() { QApplication::restoreOverrideCursor(); }

void TBookReportForm::tbPrintClick()
{
    // The message appears only when Print() reports true.
    if (frame->Print())
        MsgBox(this, QStringLiteral("打印完成！"), kHint, mb::Ok);
}

void TBookReportForm::tbPrintFormatClick() { OpenPrintFormatSetup(frame->dm(), QStringLiteral("BB"), frame->printKey); }
