/*
 * Drives CheckoutPayment without a window and compares everything it leaves behind with a table of
 * expected texts. Each Case is a small script: run() stores a sale, open() reads its row sets and
 * builds a checkout over them, the steps call the checkout's methods, and the lines, header,
 * message boxes and callback calls are then rendered and compared. The script's steps share one
 * Sale and one prompter, so their order matters and boxes add up across reopenings. Two plain
 * tests at the end use MemorySale instead, for amounts due with three places and for the cursor's
 * walk through the lines.
 */
#include "CheckoutPayment.h"
#include "CheckoutMethods.h"

#include "ScriptedPrompter.h"
#include "TestDatabase.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "docs/Rounding.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

using settlement::CheckoutPayment;
using settlement::CheckoutSettings;

// Null becomes "-" while a stored zero becomes "0", so the expected texts can tell an empty amount
// from one set to 0. The reopened insurance line relies on this: "2 04 0 - - -".
QString amount(const QVariant& v) { return v.isNull() ? QStringLiteral("-") : FloatToGeneralText(v.toDouble()); }

// A box as the tests read it: caption, "!" for the warning icon, text.
QString rendered(const testkit::Prompt& p)
{
    // The masked flags are compared with the whole constant, because a plain non-zero test would
    // also accept an icon that shares just one of its bits.
    return p.caption + ((p.flags & mb::IconWarning) == mb::IconWarning ? " ! " : " ") + p.text;
}
// These two build expected texts in the form rendered() gives, so the separators here and there
// must change together.
QString warning(const QString& text) { return "提示： ! " + text; }
QString notice(const QString& text) { return "提示： " + text; }

// Compared character for character with what the checkout shows, full-width punctuation included.
const QString kAboveDue = warning("当前结算方式的[收款]不能大于[应收金额]！");
const QString kNonCashAboveDue = warning("所有非现金的[结算方式]，其[实收]合计不能大于[应收金额]！");
const QString kScanOnly = warning("当前结算方式不能直接输入[收款]！");

// One checkout: its sale's steps and what the sale holds afterwards.
struct Case {
    // The cases name their fields with designated initializers, which C++ accepts only in
    // declaration order. A new field needs a default, and moving one means reordering the cases
    // that use it.
    const char* name;
    double due;
    // "BM=text" types into the line of method BM; F2 reset, F3 points, OK, ESC closing; "save"
    // closes and saves header and lines; "approve" approves the stored sale; "open" reads the
    // sale again and opens a new checkout; "clean" expects nothing pending in header or lines.
    QStringList steps;
    // "XH BM SK ZL JSJE DXJF" of every line that holds any of them; the other lines hold none.
    QStringList rows;
    // Counts empty lines too. An open checkout has 7, one for each enabled method except 09; after
    // OK just the used ones remain, so two methods used give 2.
    int count;           // lines at the end
    // In the cases below XJS and EJS both equal SK less ZL, and WJS is the amount due less that.
    // Two deposits of 60 and 50 on 100 due give "110 0 110 110 -10", so WJS may go negative before
    // OK.
    const char* header;  // "SK ZL XJS EJS WJS" of the header
    QStringList prompts = {};
    bool confirmed = false;
    bool till = false;
    // An empty string stores null in both JSFSBM and JSFSMC, not empty text.
    const char* method = "09";             // the header's method at the start ("": none)
    const char* methodAfter = "09 多帐户";  // the header's method and its name at the end
    const char* cursor = nullptr;          // the method of the current line at the end (null: not checked)
    // At 0 the checks of the message line and of pointsOffered are skipped.
    double points = 0;                     // the member's remaining points
    // Points per unit of money: at 100, an amount of 3.5 costs 350 points. 0 switches the points
    // payment off.
    double rate = 100;
    bool pointsOffered = false;
    bool secondCash = false;  // the methods also have 10 现金二, a second cash method
};

// The enabled methods of the account set: cash 01, deposit 02, stored-value card 03, insurance
// card 04, Alipay 05, WeChat 06, points 08 and the multi-account 09; a disabled 11. [Public] JSFS: 01.
class CheckoutPaymentTest : public testkit::BothKinds {
protected:
    CheckoutPaymentTest() : BothKinds(testkit::Contents::BaseData) {}
    void prepare() override
    {
        InsertCheckoutMethods(conn());
        // The disabled method must be filtered out by the query in open(); if it got through, the
        // line counts of 7 would become 8.
        db::exec(conn(), "insert into BM_JSFS (BM, MC, LX, KMBM, QY_FLAG) values ('11', '支票', 1, '1002', 'F')");
    }

    // The sets a sales window holds for one sale, read afresh, and a checkout over them.
    struct Sale {
        // The checkout works directly on these sets, so it is declared after them: members are
        // destroyed in reverse order, and the payment goes before the sets do.
        std::unique_ptr<RowSet> header, lines, methods;
        std::unique_ptr<CheckoutPayment> payment;
        QList<QPair<int, double>> totals;  // the callback's calls since the checkout opened
    };

    // Drops the old checkout before replacing the sets under it, and clears the totals so that
    // they show this opening alone. Edits not saved by then are lost, because the sets are read
    // from the database again.
    void open(Sale& s, const Case& c, const QString& id)
    {
        s.payment.reset();
        s.totals.clear();
        s.header = std::make_unique<RowSet>(conn());
        s.header->Open("select * from XSD_ZB where ID = :id", {{"id", id}}, db::Name("XSD_ZB"));
        s.lines = std::make_unique<RowSet>(conn());
        s.lines->Open("select * from XSD_JS where ID = :id order by XH", {{"id", id}}, db::Name("XSD_JS"));
        s.methods = std::make_unique<RowSet>(conn());
        s.methods->Open("select * from BM_JSFS where QY_FLAG = 'T' order by BM", {}, db::Name("BM_JSFS"));
        // The extra method exists in this set alone. Since just the header and lines are ever
        // saved, BM_JSFS stays unchanged for the other cases.
        if (c.secondCash) {
            const int m = s.methods->Append();
            s.methods->setValue(m, "BM", "10");
            s.methods->setValue(m, "MC", "现金二");
            s.methods->setValue(m, "LX", 0);
        }
        // "01" is the default method, which a sale without one takes at the till when OK is
        // pressed with nothing received.
        CheckoutSettings settings{c.till, "01", c.rate};
        // The callback holds a reference to the Sale, so the Sale must stay where it is while the
        // payment lives. run() keeps it as a local for that reason.
        s.payment = std::make_unique<CheckoutPayment>(nullptr, *s.header, *s.lines, *s.methods, nullptr, settings,
                                                      [&s](int kind, double value) { s.totals.append({kind, value}); });
        s.payment->setRemainingPoints(c.points);
        s.payment->Open();
    }

    // Steps address lines by method because OK removes unused lines and so shifts the row numbers.
    // After OK a method that was not used gives -1, which run() reports as a failure.
    int lineOf(const RowSet& lines, const QString& bm)
    {
        for (int r = 0; r < lines.count(); ++r)
            if (lines.value(r, "BM").toString() == bm)
                return r;
        return -1;
    }

    // A fatal assertion in here leaves this function only, so the calling test goes on with its
    // next case.
    void run(const Case& c, const QString& id)
    {
        // Knows the names of 09, 01 and 02. A case that starts on another method needs its name
        // added here, or the header gets the name of 02.
        const QString name = QString(c.method) == "09" ? "多帐户" : QString(c.method) == "01" ? "现金" : "预存款";
        // A null that still carries the string type, so the parameter is bound as a missing text
        // rather than as a value without a type.
        const QVariant none{QMetaType::fromType<QString>()};
        db::exec(conn(),
                 "insert into XSD_ZB (ID, YJS, SH, JSFSBM, JSFSMC) values (:id, :due, 'F', :bm, :mc)",
                 {{"id", id}, {"due", c.due}, {"bm", *c.method ? QVariant(c.method) : none},
                  {"mc", *c.method ? QVariant(name) : none}});
        testkit::ScriptedPrompter prompter;
        Sale s;
        open(s, c, id);
        for (const QString& step : c.steps) {
            SCOPED_TRACE(step.toStdString());
            // Tested first, since whatever contains "=" is typed input. The result of
            // SetReceivedText is not looked at: a refusal shows up in the prompts and in the
            // unchanged line.
            if (step.contains('=')) {
                const int row = lineOf(*s.lines, step.section('=', 0, 0));
                ASSERT_GE(row, 0) << "no line of that method";
                s.payment->SetReceivedText(row, step.section('=', 1));
            } else if (step == "F2") {
                s.payment->Reset();
            } else if (step == "F3") {
                s.payment->PayWithPoints();
            } else if (step == "OK") {
                s.payment->Confirm();
            } else if (step == "ESC") {
                s.payment->Close();
            } else if (step == "save") {
                // Close keeps the lines after an OK but empties the checkout without one. A "save"
                // that does not follow "OK" therefore stores a cancelled checkout.
                s.payment->Close();
                RowSet::ApplyUpdatesTogether({s.header.get(), s.lines.get()});
            } else if (step == "approve") {
                // Changes the database row alone. The open checkout does not see it, so "approve"
                // needs an "open" after it to become read-only.
                db::exec(conn(), "update XSD_ZB set SH = 'T' where ID = :id", {{"id", id}});
            } else if (step == "open") {
                open(s, c, id);
            } else if (step == "clean") {
                EXPECT_FALSE(s.header->HasPendingUpdates());
                EXPECT_FALSE(s.lines->HasPendingUpdates());
            } else {
                FAIL() << "unknown step";
            }
        }

        QStringList rows;
        for (int r = 0; r < s.lines->count(); ++r) {
            const QStringList amounts = {amount(s.lines->value(r, "SK")), amount(s.lines->value(r, "ZL")),
                                         amount(s.lines->value(r, "JSJE")), amount(s.lines->value(r, "DXJF"))};
            if (amounts != QStringList(4, "-"))
                rows << QStringLiteral("%1 %2 ").arg(s.lines->value(r, "XH").toInt()).arg(s.lines->value(r, "BM").toString()) +
                            amounts.join(' ');
        }
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(s.lines->count(), c.count);
        QStringList header;
        for (const char* column : {"SK", "ZL", "XJS", "EJS", "WJS"})
            header << amount(s.header->value(0, column));
        EXPECT_EQ(header.join(' '), c.header);
        EXPECT_EQ(s.header->value(0, "JSFSBM").toString() + ' ' + s.header->value(0, "JSFSMC").toString(),
                  c.methodAfter);
        QStringList prompts;
        for (const testkit::Prompt& p : prompter.prompts())
            prompts << rendered(p);
        EXPECT_EQ(prompts, c.prompts);
        EXPECT_EQ(s.payment->confirmed(), c.confirmed);
        if (c.cursor) {
            EXPECT_EQ(s.lines->value(s.payment->currentRow(), "BM").toString(), c.cursor);
        }
        // The message line is expected to keep the opening figure: after 350 of 500 points are
        // spent it still says 500, and just the box names the 150 left.
        if (c.points > 0) {
            EXPECT_EQ(s.payment->messageLine(), "剩余积分：" + FloatToGeneralText(c.points));
            EXPECT_EQ(s.payment->pointsEnabled(), c.pointsOffered);
        }
        // An approved sale must not trigger the callback at all. Otherwise the last call must
        // carry the header's SK exactly; the assertion on the list guards back(), which is
        // undefined on an empty list.
        if (s.payment->readOnly()) {
            EXPECT_TRUE(s.totals.isEmpty()) << "an approved sale is not recalculated";
        } else {
            ASSERT_FALSE(s.totals.isEmpty());
            EXPECT_EQ(s.totals.back().first, CheckoutPayment::kTotalReceived);
            EXPECT_EQ(s.totals.back().second, s.header->value(0, "SK").toDouble()) << "the display gets the total received";
        }
    }
};

// Change comes out of cash alone. With 100 due and a deposit of 30, cash of 100 settles 70 and
// returns 30. With two cash methods, 60 in 01, 20 in 10 and a deposit of 50 make 130: of the 30
// change, 10 returns its whole 20 and 01 the other 10. At the till the header takes the one method
// used, or 09 when there are two; in the back office it keeps its own.
TEST_P(CheckoutPaymentTest, SplitsTheSaleOverTheMethodsAndKeepsTheHeaderTotals)
{
    // Some amounts are chosen for their rounding. In doubles 0.1 + 0.2 exceeds 0.3, so an
    // unrounded comparison would refuse the exact payment, and 0.29 * 100 falls just below 29, so
    // truncating would charge 28 points. With 500 points at rate 100, 12 due uses all of them for
    // 5 and leaves 7 open.
    const QList<Case> cases = {
        {.name = "deposit 30 and cash 100: the change out of the cash", .due = 100,
         .steps = {"02=30", "01=100", "OK"}, .rows = {"1 01 100 30 70 -", "2 02 30 - 30 -"}, .count = 2,
         .header = "130 30 100 100 0", .confirmed = true},
        {.name = "deposit 100 and cash 50: the cash settles nothing", .due = 100,
         .steps = {"02=100", "01=50", "OK"}, .rows = {"1 01 50 50 - -", "2 02 100 - 100 -"}, .count = 2,
         .header = "150 50 100 100 0", .confirmed = true},
        {.name = "cash may receive more than is due, a non-cash line not", .due = 100,
         .steps = {"02=100.01", "01=150"}, .rows = {"1 01 150 50 100 -"}, .count = 7, .header = "150 50 100 100 0",
         .prompts = {kAboveDue}, .cursor = "01"},
        {.name = "a text that is no amount, or has too many places", .due = 100, .steps = {"01=12x", "01=1.234"},
         .rows = {}, .count = 7, .header = "0 0 0 0 100",
         .prompts = {"提示 [收款]的值[12x]不是合法的数字！", "提示 对于[收款]的值[1.234],其小数部分超出允许范围！"}},
        {.name = "two non-cash lines above what is due are refused at OK", .due = 100,
         .steps = {"02=60", "03=50", "OK"}, .rows = {"2 02 60 - 60 -", "3 03 50 - 50 -"}, .count = 7,
         .header = "110 0 110 110 -10", .prompts = {kNonCashAboveDue}},
        {.name = "a cent above is refused", .due = 100, .steps = {"02=50", "03=50.01", "OK"},
         .rows = {"2 02 50 - 50 -", "3 03 50.01 - 50.01 -"}, .count = 7, .header = "100.01 0 100.01 100.01 -0.01",
         .prompts = {kNonCashAboveDue}},
        {.name = "tenths that doubles hold inexactly add up to what is due", .due = 0.3,
         .steps = {"02=0.1", "03=0.2", "OK"}, .rows = {"1 02 0.1 - 0.1 -", "2 03 0.2 - 0.2 -"}, .count = 2,
         .header = "0.3 0 0.3 0.3 0", .confirmed = true},
        {.name = "the scan payments may be typed in the back office", .due = 100,
         .steps = {"05=30", "06=20", "01=50", "OK"}, .rows = {"1 01 50 - 50 -", "2 05 30 - 30 -", "3 06 20 - 20 -"},
         .count = 3, .header = "100 0 100 100 0", .confirmed = true},
        {.name = "two cash methods give the change once, each at most what it received", .due = 100,
         .steps = {"01=60", "10=20", "02=50", "OK"}, .rows = {"1 01 60 10 50 -", "2 02 50 - 50 -", "3 10 20 20 - -"},
         .count = 3, .header = "130 30 100 100 0", .confirmed = true, .secondCash = true},
        {.name = "nothing received and OK in the back office", .due = 100, .steps = {"OK"}, .rows = {}, .count = 0,
         .header = "0 0 0 0 100", .confirmed = true},
        {.name = "nothing received and OK at the till: the default method", .due = 100, .steps = {"OK"}, .rows = {},
         .count = 0, .header = "0 0 0 0 100", .confirmed = true, .till = true, .method = "", .methodAfter = "01 现金"},
        {.name = "at the till a sale opens on its own method", .due = 100, .steps = {}, .rows = {}, .count = 7,
         .header = "0 0 0 0 100", .till = true, .method = "02", .methodAfter = "02 预存款", .cursor = "02"},
        {.name = "one method at the till names the sale's method; scan payments only by their buttons", .due = 100,
         .steps = {"05=10", "06=10", "02=100", "OK"}, .rows = {"1 02 100 - 100 -"}, .count = 1,
         .header = "100 0 100 100 0", .prompts = {kScanOnly, kScanOnly}, .confirmed = true, .till = true,
         .method = "01", .methodAfter = "02 预存款"},
        {.name = "two methods at the till: the multi-account method", .due = 100, .steps = {"02=40", "01=100", "OK"},
         .rows = {"1 01 100 40 60 -", "2 02 40 - 40 -"}, .count = 2, .header = "140 40 100 100 0", .confirmed = true,
         .till = true, .method = "01", .methodAfter = "09 多帐户"},
        {.name = "points worth more than is due pay it", .due = 3.5, .steps = {"F3"}, .rows = {"7 08 3.5 - 3.5 350"},
         .count = 7, .header = "3.5 0 3.5 3.5 0", .prompts = {notice("本次共消耗350点积分，剩余150点积分。")},
         .cursor = "08", .points = 500, .pointsOffered = true},
        {.name = "points worth less than is due are all used", .due = 12, .steps = {"F3"}, .rows = {"7 08 5 - 5 500"},
         .count = 7, .header = "5 0 5 5 7", .prompts = {notice("本次共消耗500点积分，剩余0点积分。")}, .points = 500,
         .pointsOffered = true},
        {.name = "points for an amount that doubles hold inexactly", .due = 0.29, .steps = {"F3"},
         .rows = {"7 08 0.29 - 0.29 29"}, .count = 7, .header = "0.29 0 0.29 0.29 0",
         .prompts = {notice("本次共消耗29点积分，剩余471点积分。")}, .points = 500, .pointsOffered = true},
        {.name = "a points line typed over loses its points", .due = 3.5, .steps = {"F3", "08=2"},
         .rows = {"7 08 2 - 2 -"}, .count = 7, .header = "2 0 2 2 1.5",
         .prompts = {notice("本次共消耗350点积分，剩余150点积分。")}, .points = 500, .pointsOffered = true},
        {.name = "no points rate: no points payment", .due = 12, .steps = {"F3"}, .rows = {}, .count = 7,
         .header = "0 0 0 0 12", .points = 500, .rate = 0},
        {.name = "nothing due: no points payment", .due = 0, .steps = {"F3"}, .rows = {}, .count = 7,
         .header = "0 0 0 0 0", .points = 500},
        {.name = "reopened after OK: the lines used, the insurance line back at 0", .due = 100,
         .steps = {"04=20", "01=80", "OK", "save", "open"}, .rows = {"1 01 80 - 80 -", "2 04 0 - - -"}, .count = 2,
         .header = "80 0 80 80 20", .cursor = "04"},
        {.name = "reopened and reset: one line per method again, saved over the old ones", .due = 100,
         .steps = {"04=20", "01=80", "OK", "save", "open", "F2", "02=100", "OK", "save", "open"},
         .rows = {"1 02 100 - 100 -"}, .count = 1, .header = "100 0 100 100 0"},
        {.name = "an approved sale opens read-only and stays as it is", .due = 100,
         .steps = {"02=30", "01=100", "OK", "save", "approve", "open", "01=5", "F2", "OK", "ESC", "clean"},
         .rows = {"1 01 100 30 70 -", "2 02 30 - 30 -"}, .count = 2, .header = "130 30 100 100 0", .confirmed = true},
        {.name = "cancelled: no lines, nothing received", .due = 100, .steps = {"02=30", "01=100", "ESC"}, .rows = {},
         .count = 0, .header = "0 0 0 0 100"},
        {.name = "cancelled after reopening: the saved lines are gone", .due = 100,
         .steps = {"02=30", "01=100", "OK", "save", "open", "ESC", "save", "open"}, .rows = {}, .count = 7,
         .header = "0 0 0 0 100"},
    };
    // Every case gets its own ID, S1, S2 and so on, so stored sales of earlier cases can stay in
    // the tables without being picked up.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        run(c, QStringLiteral("S%1").arg(++n));
    }
}

// TEST_P bodies run only for a suite that is instantiated; the plain TESTs below need no such
// line.
INSTANTIATE_BOTH_KINDS(CheckoutPaymentTest);

// A sale held in memory, its amount due at three places (a caller's set need not be the stored
// table), over cash 01, deposit 02 and stored-value card 03.
struct MemorySale {
    // Never opened here. It comes first because the row sets are constructed from it and must be
    // destroyed before it.
    db::Connection none;
    RowSet header{none};
    RowSet lines{none};
    RowSet methods{none};
    explicit MemorySale(double due)
    {
        for (const char* c : {"ID", "SH", "JSFSBM", "JSFSMC"})
            header.AddColumn({c, "varchar"});
        // Three places here against two for the amounts received, so that what is due can fall
        // between two cents.
        header.AddColumn({"YJS", "numeric", 3});
        for (const char* c : {"SK", "ZL", "XJS", "EJS", "WJS"})
            header.AddColumn({c, "numeric", 2});
        for (const char* c : {"ID", "BM", "MC", "KM1BM", "KM2BM", "KM3BM", "KMBM", "KMQC", "PH"})
            lines.AddColumn({c, "varchar"});
        lines.AddColumn({"XH", "int"});
        lines.AddColumn({"LX", "int"});
        for (const char* c : {"SK", "ZL", "JSJE", "DXJF"})
            lines.AddColumn({c, "numeric", 2});
        for (const char* c : {"BM", "MC", "KM1BM", "KM2BM", "KM3BM", "KMBM", "KMQC"})
            methods.AddColumn({c, "varchar"});
        methods.AddColumn({"LX", "int"});
        header.Append();
        header.setValue(0, "ID", "M1");
        header.setValue(0, "SH", "F");
        header.setValue(0, "YJS", due);
        // The order fixes the row numbers the tests use: 0 is cash, 1 and 2 are the non-cash
        // methods. Names and accounts stay unset.
        for (auto [bm, lx] : {std::pair{"01", 0}, std::pair{"02", 1}, std::pair{"03", 2}}) {
            const int m = methods.Append();
            methods.setValue(m, "BM", bm);
            methods.setValue(m, "LX", lx);
        }
    }
};

// Both lines receive 50, each below what is due, so the limit for a single line passes and just
// their sum of 100 is judged at Confirm. Against 99.996 it is 0.004 too much and accepted, against
// 99.994 it is 0.006 and refused. 99.995 sits on the limit and has no exact double, so the
// comparison must tolerate that.
TEST(CheckoutPayment, NonCashLinesMaySettleAtMostHalfACentAboveWhatIsDue)
{
    const struct {
        double due;
        bool accepted;
    } cases[] = {{99.995, true}, {99.996, true}, {99.994, false}, {99.985, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.due);
        testkit::ScriptedPrompter prompter;
        MemorySale s(c.due);
        CheckoutPayment p(nullptr, s.header, s.lines, s.methods, nullptr, {false, "01", 0});
        p.Open();
        ASSERT_TRUE(p.SetReceivedText(1, "50"));
        ASSERT_TRUE(p.SetReceivedText(2, "50"));
        EXPECT_EQ(p.Confirm(), c.accepted);
        EXPECT_EQ(prompter.count(), c.accepted ? 0 : 1);
    }
}

// Enter returns true when the focus should go on to OK. Until then it steps through rows 0, 1 and
// 2, then to a place behind the last row, where currentRow stays 2 and just behindLastRow tells
// the difference.
TEST(CheckoutPayment, EnterWalksTheLinesAndMovesOnToOkOnceAllIsSettled)
{
    MemorySale s(100);
    CheckoutPayment p(nullptr, s.header, s.lines, s.methods, nullptr, {false, "01", 0});
    p.Open();
    ASSERT_EQ(p.currentRow(), 0);
    EXPECT_FALSE(p.Enter(true));
    EXPECT_EQ(p.currentRow(), 1);
    EXPECT_FALSE(p.Enter(true));
    EXPECT_FALSE(p.Enter(true));
    EXPECT_EQ(p.currentRow(), 2);
    EXPECT_TRUE(p.behindLastRow()) << "Enter on the last line moves behind it";
    EXPECT_FALSE(p.Enter(true));
    EXPECT_EQ(p.currentRow(), 0) << "and the next back to the first";
    EXPECT_FALSE(p.behindLastRow());

    // Cash may exceed what is due, so 120 on 100 settles the sale with 20 change. The two Enter
    // calls that follow move the cursor by one row between them.
    ASSERT_TRUE(p.SetReceivedText(0, "120"));
    EXPECT_TRUE(p.Enter(true)) << "settled: on to OK";
    EXPECT_FALSE(p.Enter(false)) << "not from another column";
    EXPECT_EQ(p.currentRow(), 1);
}

}  // namespace
