/*
 * Shows a year's payroll totals in a report window, either per person with a column for each month
 * or per month as a single amount. Running the report checks the year, loads the rows for the
 * chosen layout into persons_ or months_, and has showChosen rebuild the grid from them. Printing
 * and exporting also go through showChosen first, so the grid and the title follow the radio
 * button as it stands at that moment, without a new query.
 */
#include "GZ_HZBForm.h"

#include "base/Prompter.h"
#include "db/DateTimeUtils.h"
#include "session/DMForm.h"
#include "ui/DataGrid.h"
#include "ui/WaitCursor.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

const QString kCaption = QStringLiteral("工资汇总表");
const QString kByPerson = QStringLiteral("分人汇总表");
const QString kByMonth = QStringLiteral("分月汇总表");

ResultColumn col(const QString& field, const QString& type, const QString& title, int decimals, int width)
{
    return MakeResultColumn(field, type, title, decimals, width);
}

QList<ResultColumn> personColumns()
{
    QList<ResultColumn> c{col(QStringLiteral("BM"), QStringLiteral("varchar"), QStringLiteral("编码"), -1, 70),
                          col(QStringLiteral("MC"), QStringLiteral("varchar"), QStringLiteral("姓名"), -1, 80)};
    // The field names L1 to L12 must match the keys that showChosen inserts; the visible titles
    // are the month numbers.
    for (int n = 1; n <= 12; ++n)
        c.append(col(QStringLiteral("L%1").arg(n), QStringLiteral("numeric"), QString::number(n) + QStringLiteral("月"),
                     2, 75));
    c.append(col(QStringLiteral("HJ"), QStringLiteral("numeric"), QStringLiteral("合计"), 2, 85));
    return c;
}

QList<ResultColumn> monthColumns()
{
    return {col(QStringLiteral("YF"), QStringLiteral("varchar"), QStringLiteral("月份"), -1, 60),
            col(QStringLiteral("ZJE"), QStringLiteral("numeric"), QStringLiteral("实发工资"), 2, 100)};
}

// A zero is no amount: the cell stays empty.
QVariant amount(double v)
{
    return v == 0 ? QVariant() : QVariant(v);
}

}  // namespace

TFormGZ_HZB::TFormGZ_HZB(QWidget* owner, TFormDM& dm) : TReportForm(owner, dm, QStringLiteral("FormGZ_HZB"), kCaption)
{
    frame->exportTitle = kCaption;
    frame->grid->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Drops the connections from these two buttons to the frame before connecting the form's own
    // handlers. Otherwise one click could also run the frame's handler, without the refreshed rows
    // and the title set here.
    disconnect(frame->btPrint, nullptr, frame, nullptr);
    disconnect(frame->btExport, nullptr, frame, nullptr);
    connect(frame->btPrint, &QPushButton::clicked, this, [this] { tbDYClick(); });
    connect(frame->btExport, &QPushButton::clicked, this, [this] { tbOutClick(); });
    frame->btRun->setObjectName(QStringLiteral("tbHZ"));
    frame->btPrint->setObjectName(QStringLiteral("tbDY"));
    frame->btExport->setObjectName(QStringLiteral("tbOut"));

    Edit_ND = new QLineEdit(QString::number(dm.SessionDate.year()), this);
    Edit_ND->setObjectName(QStringLiteral("Edit_ND"));
    Edit_ND->setMaxLength(4);
    rb1 = new QRadioButton(kByPerson, this);
    rb1->setObjectName(QStringLiteral("rb1"));
    rb2 = new QRadioButton(kByMonth, this);
    rb2->setObjectName(QStringLiteral("rb2"));
    rb1->setChecked(true);
    frame->addBox(QStringLiteral("年度："), Edit_ND);
    frame->addBox(QStringLiteral("报表类型："), rb1);
    frame->boxes->addWidget(rb2);
    frame->boxes->addStretch();

    // Matches the initial choice of rb1, so the empty grid already has the per-person columns
    // before the first run.
    frame->table().AddColumns(personColumns());
    frame->showTable();
    frame->grid->setFooterVisible(false);
}

bool TFormGZ_HZB::byPerson() const
{
    return rb1->isChecked();
}

QString TFormGZ_HZB::title() const
{
    return frame->dm().Settings.DWMC + (byPerson() ? kByPerson : kByMonth);
}

void TFormGZ_HZB::showChosen()
{
    // Works only from the stored lists. Each layout keeps the rows of its own last run, so
    // switching the radio button and printing shows that layout's earlier result, or no rows if it
    // has not been run.
    ResultTable& t = frame->table();
    if (byPerson()) {
        frame->ResetColumns(personColumns());
        for (const payroll::PersonSummaryRow& r : persons_) {
            QVariantMap v{{QStringLiteral("BM"), r.bm}, {QStringLiteral("MC"), r.mc}, {QStringLiteral("HJ"), amount(r.total)}};
            // months is indexed from 0 while the fields count from 1: months[0] fills L1 and
            // months[11] fills L12.
            for (int n = 0; n < 12; ++n)
                v.insert(QStringLiteral("L%1").arg(n + 1), amount(r.months[n]));
            r.totals ? t.AppendTotalsRow(v) : t.AppendRow(v);
        }
    } else {
        frame->ResetColumns(monthColumns());
        for (const payroll::MonthSummaryRow& r : months_) {
            const QVariantMap v{{QStringLiteral("YF"), r.yf}, {QStringLiteral("ZJE"), amount(r.zje)}};
            r.totals ? t.AppendTotalsRow(v) : t.AppendRow(v);
        }
    }
    frame->showTable();
    frame->grid->setFooterVisible(false);
}

void TFormGZ_HZB::tbHZClick()
{
    Operation op(this, kOperationFailed);
    const QString year = Edit_ND->text().trimmed();
    // The year stays text and is passed on as typed, apart from trimmed blanks. A refused year
    // returns before any query, leaving the grid and the stored rows as they were.
    if (!payroll::IsYearText(year)) {
        MsgBox(this, payroll::YearRefusal(), QStringLiteral("提示："), mb::Ok | mb::IconWarning);
        Edit_ND->setFocus();
        return;
    }
    // Created after the check so that the refusal box does not appear under a wait cursor; it
    // lasts until the rows are shown.
    WaitCursor wait;
    if (byPerson())
        persons_ = payroll::SummaryByPerson(frame->dm().MainConnection, year);
    else
        months_ = payroll::SummaryByMonth(frame->dm().MainConnection, year);
    showChosen();
}

void TFormGZ_HZB::tbDYClick()
{
    // Rebuilds the grid first, because the radio button may have changed since the last run and
    // title() already follows it.
    showChosen();
    frame->printOptions.Title = title();
    frame->printOptions.PageHeader.clear();
    frame->printOptions.FooterText = QStringLiteral("制表日期：") + QDate::currentDate().toString(fmt::ShortDate);
    frame->printOptions.PaperSize = 9;
    frame->printOptions.Orientation = 0;
    frame->printOptions.TitleAlign = 0;
    frame->printOptions.HeaderAlign = 0;
    frame->Print();
}

void TFormGZ_HZB::tbOutClick()
{
    showChosen();
    // Replaces the general caption set in the constructor with the unit's name and the chosen
    // report type, worked out anew for each export.
    frame->exportTitle = title();
    frame->Export();
}
