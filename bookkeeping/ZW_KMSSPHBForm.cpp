/*
 * Shows a trial balance of accounts for a date range. The constructor lays out the columns, and
 * tbHZClick has TrialBalance compute the rows, copies them into the table and prepares the print
 * settings for the same range. The date boxes, the year check and the format button come from the
 * base class.
 */
#include "ZW_KMSSPHBForm.h"

#include "books/Ledgers.h"
#include "session/DMForm.h"
#include "ui/DataGrid.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTableView>

using namespace books;

namespace {
const QString kCaption = QStringLiteral("科目试算平衡表");
// An absent amount becomes a null cell, while an amount of zero stays a visible number.
QVariant money(const std::optional<qint64>& cents)
{
    return cents ? QVariant(vouchers::FromCents(*cents)) : QVariant();
}
}  // namespace

TFormZW_KMSSPHB::TFormZW_KMSSPHB(QWidget* owner, TFormDM& dm, bool asTab)
    : TBookReportForm(owner, dm, QStringLiteral("FormZW_KMSSPHB"), kCaption, QStringLiteral("ZW202"), asTab)
{
    frame->exportTitle = kCaption;
    addFormatButton();
    addDateRange();
    frame->boxes->addStretch();

    // The field names are the keys that tbHZClick fills, and a renamed field has to change in both
    // places.
    frame->table().AddColumns({
        column(QStringLiteral("KMBM"), QStringLiteral("varchar"), QStringLiteral("科目|编码"), -1, 80),
        column(QStringLiteral("KMMC"), QStringLiteral("varchar"), QStringLiteral("科目|名称"), -1, 160),
        column(QStringLiteral("FX"), QStringLiteral("varchar"), QStringLiteral("方向"), -1, 40, false),
        column(QStringLiteral("QCJFYE"), QStringLiteral("numeric"), QStringLiteral("期初余额|借方"), 2, 100),
        column(QStringLiteral("QCDFYE"), QStringLiteral("numeric"), QStringLiteral("期初余额|贷方"), 2, 100),
        column(QStringLiteral("BQJFJE"), QStringLiteral("numeric"), QStringLiteral("本期发生额|借方"), 2, 100),
        column(QStringLiteral("BQDFJE"), QStringLiteral("numeric"), QStringLiteral("本期发生额|贷方"), 2, 100),
        column(QStringLiteral("QMJFYE"), QStringLiteral("numeric"), QStringLiteral("期末余额|借方"), 2, 100),
        column(QStringLiteral("QMDFYE"), QStringLiteral("numeric"), QStringLiteral("期末余额|贷方"), 2, 100),
    });
    frame->showTable();
    frame->grid->setFooterVisible(false);
}

void TFormZW_KMSSPHB::tbHZClick()
{
    const QDate from = DateTimePicker1->date(), to = DateTimePicker2->date();
    // A range that fails the check ends the run before anything is touched, so the previous rows
    // and their print header still belong together.
    if (!rangeInOneYear())
        return;
    // The object lives to the end of the method, so the wait cursor covers the query and the
    // filling.
    const WaitCursor waiting;
    const QList<TrialRow> rows = TrialBalance(frame->dm().MainConnection, from, to);
    ResultTable& t = frame->table();
    t.Clear();
    for (const TrialRow& r : rows)
        t.AppendRow({{QStringLiteral("KMBM"), r.code},
                     {QStringLiteral("KMMC"), r.name},
                     {QStringLiteral("FX"), r.direction},
                     {QStringLiteral("QCJFYE"), money(r.openingDebit)},
                     {QStringLiteral("QCDFYE"), money(r.openingCredit)},
                     {QStringLiteral("BQJFJE"), money(r.movedDebit)},
                     {QStringLiteral("BQDFJE"), money(r.movedCredit)},
                     {QStringLiteral("QMJFYE"), money(r.closingDebit)},
                     {QStringLiteral("QMDFYE"), money(r.closingCredit)}});
    frame->showTable();
    // The footer is switched off again after each showTable, as in the constructor; the total is
    // already among the rows.
    frame->grid->setFooterVisible(false);
    // Header and print variables use the dates read at the start of the run. Changing the date
    // boxes afterwards does not alter what is printed until the next run.
    const QString start = from.toString(QStringLiteral("yyyy-MM-dd")), end = to.toString(QStringLiteral("yyyy-MM-dd"));
    frame->printOptions.Title = kCaption;
    frame->printOptions.PageHeader = QStringLiteral("日期范围:") + start + QStringLiteral("至") + end;
    frame->printOptions.FooterText.clear();
    frame->printOptions.PaperSize = 9;
    frame->printOptions.Orientation = 1;
    frame->printOptions.TitleAlign = 0;
    frame->printOptions.HeaderAlign = 0;
    frame->printVariables = rangeVariables(start, end);
}
