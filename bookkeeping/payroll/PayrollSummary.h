// The year's approved payroll summed per employee (one column per month) or per month, without
// window. Only the months whose header is approved count; the month text is read as a number, so
// "01" and "1" are both January and the months run 1 … 12.
#pragma once

#include <QList>
#include <QString>
#include <array>

namespace db {
class Connection;
}

namespace payroll {

// Four digits, or the year is refused ("请输入年度！").
bool IsYearText(const QString& year);
QString YearRefusal();

// A row of the per-employee table: the months' net pay and the year's; a zero is no amount.
struct PersonSummaryRow {
    QString bm, mc;                // cut to 10 characters
    std::array<double, 12> months{};
    double total = 0;
    bool totals = false;           // the last row, "合计"
};
// One row per line code and name of the year's approved months, ordered so, then "合计".
QList<PersonSummaryRow> SummaryByPerson(db::Connection& c, const QString& year);

struct MonthSummaryRow {
    QString yf;
    double zje = 0;
    bool totals = false;
};
// Each approved month's header total in month order, then "合计".
QList<MonthSummaryRow> SummaryByMonth(db::Connection& c, const QString& year);

}  // namespace payroll
