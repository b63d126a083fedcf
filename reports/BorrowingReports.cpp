#include "BorrowingReports.h"

namespace reports {

namespace {

using report::LineSum;

constexpr int kQty = 4;

ResultColumn text(const char* field, const QString& title, int width)
{
    return MakeResultColumn(QLatin1String(field), QStringLiteral("varchar"), title, -1, width);
}

ResultColumn number(const QString& field, const QString& title)
{
    return MakeResultColumn(field, QStringLiteral("numeric"), title, -1, 90);
}

struct Figures {
    const char* objectName;
    const char* caption;
    const char* conditionSet;
    const char* moved;     // the movement's family: borrowed in, or lent out
    const char* returned;  // its return's
    // Result fields and titles: period moved, period returned, cumulative moved, cumulative
    // returned, outstanding.
    const char* fields[5];
    const char* titles[5];
};

report::LineReportDeclaration declare(const Figures& f)
{
    report::LineReportDeclaration d;
    d.objectName = QLatin1String(f.objectName);
    d.caption = QString::fromUtf8(f.caption);
    d.conditionSet = QLatin1String(f.conditionSet);
    d.pageHeaderDays = true;
    // Each family's cumulative lines summed by medicine, then the names once: two reads of a
    // hundred thousand medicines each cost more than the sums.
    d.oneStatement = true;
    d.columns = {text("YPBM", QStringLiteral("药品编码"), 100), text("YPMC", QStringLiteral("药品名称"), 160),
                 text("YPGG", QStringLiteral("规格"), 100),     text("JXMC", QStringLiteral("剂型"), 80),
                 text("SCCJ", QStringLiteral("生产厂家"), 160), text("JLDW", QStringLiteral("单位"), 40)};
    QString field[5];
    for (int i = 0; i < 5; ++i) {
        field[i] = QLatin1String(f.fields[i]);
        d.columns << number(field[i], QString::fromUtf8(f.titles[i]));
        d.numeric << LineSum{field[i], QString(), kQty};
    }
    const QString moved = QLatin1String(f.moved), returned = QLatin1String(f.returned);
    d.reads = {{moved, {{QStringLiteral("SL"), field[0]}}, 1, false},
               {moved, {{QStringLiteral("SL"), field[2]}}, 1, true},
               {returned, {{QStringLiteral("SL"), field[1]}}, 1, false},
               {returned, {{QStringLiteral("SL"), field[3]}}, 1, true}};
    // A return above what was borrowed leaves the outstanding figure negative, shown as it is.
    d.derived = {{field[4], {{field[2], 1}, {field[3], -1}}}};
    return d;
}

}  // namespace

const report::LineReportDeclaration& BorrowedInReport()
{
    static const report::LineReportDeclaration decl =
        declare({"FormKc101", "借入药品明细表", "KC_101", "ORD0", "OCD1",
                 {"BQJR", "BQGH", "LJJR", "LJGH", "LJWH"},
                 {"本期借入", "本期归还", "累计借入", "累计归还", "尚未归还"}});
    return decl;
}

const report::LineReportDeclaration& LentOutReport()
{
    static const report::LineReportDeclaration decl =
        declare({"FormKc102", "借出药品明细表", "KC_102", "OCD0", "ORD1",
                 {"BQJC", "BQSH", "LJJC", "LJSH", "LJWS"},
                 {"本期借出", "本期收回", "累计借出", "累计收回", "尚未收回"}});
    return decl;
}

}  // namespace reports
