/*
 * Checks the rules for a voucher's content apart from any window. Completeness, account columns
 * and item precedence are plain functions tested on values; the next machine number and the lookup
 * of summary phrases read tables, so their fixtures run on each kind of database. Most tests walk
 * a table of cases, with SCOPED_TRACE naming the case that failed.
 */
#include "vouchers/VoucherRecord.h"

#include "TestDatabase.h"
#include "db/Db.h"

#include <gtest/gtest.h>

using namespace vouchers;

namespace {

// Turns yuan into whole cents, so that sums compare exactly: 0.10 + 0.20 against 0.30 becomes 10 +
// 20 = 30, where the sum of the doubles would differ.
LineAmounts line(const char* kmbm, const char* zy, double debit, double credit)
{
    return {kmbm, zy, ToCents(debit), ToCents(credit)};
}

}  // namespace

// A line is checked for itself as well as the voucher as a whole: 50 in debit and 50 in credit on
// one line balance, yet give OneSide. An account made of a blank counts as no account.
TEST(VoucherRecord, CompleteVoucherRules)
{
    struct Case {
        const char* name;
        QList<LineAmounts> lines;
        Completeness expected;
        // Index of the offending line from 0, or -1 when the result concerns no single line.
        int line;
    };
    const Case cases[] = {
        {"cents add up exactly",
         {line("1001", "a", 0.10, 0), line("1001", "a", 0.20, 0), line("5101", "a", 0, 0.30)},
         Completeness::Complete,
         -1},
        {"a cent apart", {line("1001", "a", 100.00, 0), line("5101", "a", 0, 99.99)}, Completeness::Unbalanced, -1},
        {"both sides on one line", {line("1001", "a", 50, 50)}, Completeness::OneSide, 0},
        {"no side",
         {line("1001", "a", 10, 0), line("5101", "a", 0, 10), line("5101", "a", 0, 0)},
         Completeness::OneSide,
         2},
        {"no lines", {}, Completeness::NoLines, -1},
        {"no account", {line("1001", "a", 10, 0), line(" ", "a", 0, 10)}, Completeness::NoAccount, 1},
        {"no summary", {line("1001", "", 10, 0), line("5101", "a", 0, 10)}, Completeness::NoSummary, 0},
        {"negative amounts balance", {line("1001", "a", -5, 0), line("5101", "a", 0, -5)}, Completeness::Complete, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts at a value no case expects, so a call that leaves it unset fails even where -1 is
        // right.
        int at = 99;
        EXPECT_EQ(CheckComplete(c.lines, &at), c.expected);
        EXPECT_EQ(at, c.line);
    }
}

// The item's code is appended to the account code and takes the first free level column: 1131 with
// partner 0001 gives 11310001 in KM2BM, and 113101 gives 1131010001 in KM3BM. With three levels
// used no column is free, so 11310101D1 stands in KMBM alone.
TEST(VoucherRecord, AccountColumnsWithAndWithoutAnItem)
{
    const Item partner{ItemKind::Partner, "0001", "甲药业"};
    struct Case {
        const char* name;
        // The three flags after the name say whether the account takes a partner, a department or
        // an employee, in this order.
        Account account;
        Item item;
        QStringList expected;  // KM1BM, KM2BM, KM3BM, KMBM, KMQC, DWBM, BMBM, YGBM
    };
    const Case cases[] = {
        {"one level, no item", {"1131", "1131", "应收账款"}, {}, {"1131", "", "", "1131", "应收账款", "", "", ""}},
        {"one level, partner",
         {"1131", "1131", "应收账款", true},
         partner,
         {"1131", "11310001", "", "11310001", "应收账款 - 甲药业(0001)", "0001", "", ""}},
        {"two levels, partner",
         {"113101", "1131,113101", "应收账款 - 药店", true},
         partner,
         {"1131", "113101", "1131010001", "1131010001", "应收账款 - 药店 - 甲药业(0001)", "0001", "", ""}},
        {"three levels, department",
         {"11310101", "1131,113101,11310101", "应收账款 - 药店 - 北区", false, true},
         {ItemKind::Department, "D1", "门店"},
         {"1131", "113101", "11310101", "11310101D1", "应收账款 - 药店 - 北区 - 门店(D1)", "", "D1", ""}},
        {"two levels, employee",
         {"113302", "1133,113302", "其他应收款 - 职员", false, false, true},
         {ItemKind::Employee, "E7", "王五"},
         {"1133", "113302", "113302E7", "113302E7", "其他应收款 - 职员 - 王五(E7)", "", "", "E7"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AccountColumns a = ColumnsFor(c.account, c.item);
        // The order must match the one noted at the expected field, as the lists are compared by
        // position.
        EXPECT_EQ(QStringList({a.km1, a.km2, a.km3, a.kmbm, a.kmqc, a.dwbm, a.bmbm, a.ygbm}), c.expected);
    }
}

// An account may carry several flags, but a line gets one item. The flags are dropped one after
// another, so each call shows the next kind in rank.
TEST(VoucherRecord, ItemPrecedenceEmployeeOverDepartmentOverPartner)
{
    EXPECT_EQ(ItemKindFor({"1", "1", "x", true, true, true}), ItemKind::Employee);
    EXPECT_EQ(ItemKindFor({"1", "1", "x", true, true, false}), ItemKind::Department);
    EXPECT_EQ(ItemKindFor({"1", "1", "x", true, false, false}), ItemKind::Partner);
    EXPECT_EQ(ItemKindFor({"1", "1", "x"}), ItemKind::None);
}

class VoucherNumbers : public testkit::BothKinds {
protected:
    VoucherNumbers() : BothKinds(testkit::Contents::SystemTables) {}
    // Writes the number as both ID and PZH, which makes each stored header unique.
    void stored(const QString& pzh)
    {
        db::exec(conn(), "insert into JZPZ_ZB (ID, PZH, DJLX, SH) values (:id, :id, 'XSD', 'T')", {{"id", pzh}});
    }
};

// A number is yyMMdd, the last four characters of the operator code, the source digit and a
// five-digit counter: 240506 + 0123 + 9 + 00001.
TEST_P(VoucherNumbers, OneAboveTheGreatestOfTheSamePrefix)
{
    const QDate day(2024, 5, 6);
    EXPECT_EQ(NextMachineNumber(conn(), day, "OP0123", '9'), "2405060123900001");
    // The greater number is stored first, so the answer 42 comes from the maximum and not from the
    // newest row.
    stored("2405060123900041");
    stored("2405060123900007");
    stored("2405060123500099");  // another source digit
    stored("2405070123900500");  // another day
    EXPECT_EQ(NextMachineNumber(conn(), day, "OP0123", '9'), "2405060123900042");
    // XX0123 ends in the same four characters as OP0123 and so continues its series: for digit 5
    // the greatest is 99 and the next 100.
    EXPECT_EQ(NextMachineNumber(conn(), day, "XX0123", '5'), "2405060123500100");

    // A code of two characters is taken whole: numbers of 14 characters, and a
    // three-character code that begins the same does not count.
    EXPECT_EQ(NextMachineNumber(conn(), day, "AB", '9'), "240506AB900001");
    // This is code AB9 with digit 9 and counter 3, 15 characters long. It also begins with
    // 240506AB9, the prefix of code AB with digit 9, so only its length tells the two apart.
    stored("240506AB99"
           "00003");
    stored("240506AB900002");
    EXPECT_EQ(NextMachineNumber(conn(), day, "AB", '9'), "240506AB900003");
    EXPECT_EQ(NextMachineNumber(conn(), day, "AB", '9').size(), 14);
}

class SummaryPhrases : public testkit::BothKinds {
protected:
    SummaryPhrases() : BothKinds(testkit::Contents::SystemTables) {}
};

// Covers the order of lookup: a code or a single match by initials answers at once, several
// matches call the picker, and text without a match is kept.
TEST_P(SummaryPhrases, TypedTextAgainstCodesAndInitials)
{
    // The initials XSSK and XSTK share XS, but only the first contains SK. That makes "xs"
    // ambiguous and "sk" unique, and shows that a match need not start at the first letter.
    db::exec(conn(), "insert into BM_ZY (BM, MC, JP, QY_FLAG) values ('01', '销售收款', "
                     "'XSSK', 'T'), "
                     "('02', '销售退款', 'XSTK', 'T'), ('03', '提现', 'TX', 'T')");
    QStringList asked;
    const auto pick = [&](std::optional<QString> answer) {
        // The answer is captured by value because this function outlives the call of pick; asked
        // is shared by reference, so the test can see whether the picker was called and with what
        // text.
        return [&asked, answer](const QString& text) {
            asked << text;
            return answer;
        };
    };
    struct Case {
        const char* typed;
        std::optional<QString> answer;
        QString expected;
        QStringList asked;
    };
    const Case cases[] = {
        {"03", std::nullopt, "提现", {}},                 // by code
        {"sk", std::nullopt, "销售收款", {}},             // initials, either case
        {"xs", QString("销售退款"), "销售退款", {"xs"}},  // several: the picker's choice
        {"xs", std::nullopt, "旧摘要", {"xs"}},           // picker cancelled: unchanged
        {"付货款", std::nullopt, "付货款", {}},           // none: kept as typed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Cleared for each case, otherwise the text asked in one case would count in the next.
        asked.clear();
        EXPECT_EQ(ResolveSummary(conn(), c.typed, "旧摘要", pick(c.answer)), c.expected);
        EXPECT_EQ(asked, c.asked);
    }
}

// A TEST_P body runs only for suites instantiated like this, so a new fixture of this sort needs
// its own line.
INSTANTIATE_BOTH_KINDS(VoucherNumbers);
INSTANTIATE_BOTH_KINDS(SummaryPhrases);
