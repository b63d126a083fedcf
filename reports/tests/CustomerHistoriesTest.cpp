/*
 * Checks two customer histories, the overdue items and a member's consumption, against rows that
 * the fixtures insert. The first fixture supplies the customers, the session date and the insert
 * helpers; the second derives from it and adds a member's year. Each history is tested in two
 * layers: its reader fills a ResultTable directly, and its window is built or opened through the
 * registry and read through its widgets. The expected sums come from the inserted figures, so
 * changing one insert can alter several tests. Tests that register windows unregister them at
 * their end.
 */
#include "CX_CQWFKJLForm.h"
#include "CX_XFJLForm.h"
#include "CustomerHistories.h"
#include "ReportWindows.h"

#include "SalesCustomer.h"
#include "SalesKinds.h"
#include "SalesWindows.h"

#include "DataModuleTest.h"
#include "Modal.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "GoodsDocument.h"
#include "report/ResultTable.h"
#include "ui/DataGrid.h"
#include "ui/WindowRegistry.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {

QString cellText(const ResultTable& t, int row, const char* field)
{
    const QVariant v = t.value(row, field);
    if (v.isNull())
        return {};
    if (const ResultColumn* c = t.column(field); c && c->type == "numeric")
        return QString::number(v.toDouble());
    return v.toString().trimmed();
}

// Rows as "field|field|…" of the fields named.
QStringList rowsOf(const ResultTable& t, const QStringList& fields)
{
    QStringList out;
    for (int r = 0; r < t.count(); ++r) {
        QStringList cells;
        for (const QString& f : fields)
            cells << cellText(t, r, f.toLatin1().constData());
        out << cells.join('|');
    }
    return out;
}

// Customer C1 on 2024-05-06: an opening document Q1 of 1 January with receivables and other kinds,
// and delivery notes around the start of the year and around today.
class CustomerHistoriesTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->LoginName = "zs";
        dm->OperatorName = "张三";
        dm->OperatorCode = "E0";
        dm->OperatorDept = "S1";
        dm->DeptRights = "'S1'";
        dm->SessionDate = QDate(2024, 5, 6);
        // C1 and C2 get documents in overdueSet; C3 and M1 get none there and stand for customers
        // with nothing overdue. M1 is the member whose year ConsumptionHistoryTest fills.
        db::exec(conn(), "insert into BM_WLDW (BM, MC, JP, DWLX, QY_FLAG) values ('C1', '甲客户', 'JKH', 2, 'T'), "
                         "('C2', '乙客户', 'YKH', 2, 'T'), ('C3', '丙客户', 'BKH', 2, 'T'), ('M1', '会员甲', 'HYJ', 3, 'T')");
    }
    void opening(const QString& id, const QString& rq, const QString& sh)
    {
        db::exec(conn(), "insert into QCWLD_ZB (ID, RQ, SH) values (:id, :rq, :sh)", {{"id", id}, {"rq", rq}, {"sh", sh}});
    }
    // The three amounts are stored as given and none is derived, so the caller keeps them in step,
    // as in 80 - 30 = 50. The default due date lies before the session date, so a line that takes
    // it is never left out of the overdue list because of its date.
    void openingLine(const QString& id, int xh, const QString& dw, const QString& kind, double yjs, double ejs, double wjs,
                     const QString& due = "2024-01-31 00:00:00")
    {
        db::exec(conn(),
                 "insert into QCWLD_MX (ID, XH, NB, DWBM, KXLX, ZY, YJS, EJS, WJS, JSQZ, BMMC, JBRMC) values "
                 "(:id, :xh, :xh, :dw, :kx, :zy, :y, :e, :w, :due, '一店', '王五')",
                 {{"id", id}, {"xh", xh}, {"dw", dw}, {"kx", kind}, {"zy", "期初" + id}, {"y", yjs}, {"e", ejs},
                  {"w", wjs}, {"due", due}});
    }
    // EJS is fixed at 0 and YJS takes the value of WJS, so a sale made here is wholly open, or has
    // nothing to pay when 0 is passed.
    void sale(const QString& id, const QString& rq, const QString& sh, double wjs, const QString& due,
              const QString& dw = "C1")
    {
        db::exec(conn(),
                 "insert into XSD_ZB (ID, RQ, DWBM, SH, ZY, YJS, EJS, WJS, SKQZ, BMMC, JBRMC) values "
                 "(:id, :rq, :dw, :sh, :zy, :y, 0, :w, :due, '一店', '王五')",
                 {{"id", id}, {"rq", rq}, {"dw", dw}, {"sh", sh}, {"zy", "销售" + id}, {"y", wjs}, {"w", wjs}, {"due", due}});
    }
    // The rows sit on either side of the rules for the list. With Q1 approved, C1 keeps three
    // items: Q1's first line (50 open), X2 (5) and X5 (6).
    void overdueSet()
    {
        opening("Q1", "2024-01-01 00:00:00", "T");
        // Due at 10:00 today, which still counts, while the next line is due at the first moment
        // of tomorrow and does not. The limit is the end of the session day, not its midnight; X5
        // and X6 test the same for sales.
        openingLine("Q1", 1, "C1", "应收账款", 80, 30, 50, "2024-05-06 10:00:00");
        openingLine("Q1", 2, "C1", "应收账款", 20, 0, 20, "2024-05-07 00:00:00");
        openingLine("Q1", 3, "C1", "应收账款", 9, 9, 0, "2024-02-01 00:00:00");
        int xh = 10;
        // These take the numbers 11 to 16, the default due date and an open 7, so the kind alone
        // has to keep them out. One that slipped in would raise the footer sum of 61.00 by 7.
        for (const char* kind : {"应付账款", "预收账款", "预付账款", "累计消费", "会员充值", "会员积分"})
            openingLine("Q1", ++xh, "C1", kind, 7, 0, 7);
        openingLine("Q1", 99, "C2", "应收账款", 5, 0, 5);
        // X1 is older than Q1 and X2 carries exactly Q1's date and time, so the pair shows on
        // which side of the start a sale at the boundary falls.
        sale("X1", "2023-12-20 09:00:00", "T", 10, "2024-01-10 00:00:00");
        sale("X2", "2024-01-01 00:00:00", "T", 5, "2024-02-01 00:00:00");
        sale("X3", "2024-03-01 00:00:00", "T", 0, "2024-03-10 00:00:00");
        sale("X4", "2024-03-02 00:00:00", "F", 4, "2024-03-10 00:00:00");
        sale("X5", "2024-04-01 00:00:00", "T", 6, "2024-05-06 23:00:00");
        sale("X6", "2024-04-02 00:00:00", "T", 3, "2024-05-07 00:00:00");
        sale("X7", "2024-04-03 00:00:00", "T", 2, "2024-04-10 00:00:00", "C2");
    }
};

}  // namespace

// Due today counts; older open sales count only through the opening balances when the year has
// an approved opening document; a sale at the first moment of the year is not missed; other
// opening kinds, future due dates, paid, unapproved and other customers' items never show.
TEST_P(CustomerHistoriesTest, OverdueItemsFromTheStart)
{
    overdueSet();
    // SORT leads each expected row: 0 marks the opening line and 1 a sale, which puts the opening
    // balance ahead of X2 although both are dated 1 January.
    const struct {
        const char* name;
        const char* openingState;
        const char* customer;
        QStringList rows;
    } cases[] = {
        {"with this year's opening document", "T", "C1",
         {"0|2024-01-01|期初往来余额单|Q1|80|30|50|2024-05-06", "1|2024-01-01|销售出库单|X2|5|0|5|2024-02-01",
          "1|2024-04-01|销售出库单|X5|6|0|6|2024-05-06"}},
        {"without one", "F", "C1",
         {"1|2023-12-20|销售出库单|X1|10|0|10|2024-01-10", "1|2024-01-01|销售出库单|X2|5|0|5|2024-02-01",
          "1|2024-04-01|销售出库单|X5|6|0|6|2024-05-06"}},
        {"another customer", "T", "C2", {"0|2024-01-01|期初往来余额单|Q1|5|0|5|2024-01-31", "1|2024-04-03|销售出库单|X7|2|0|2|2024-04-10"}},
        {"a quote in the code", "T", "C1' or '1'='1", {}},
        {"nobody", "T", "M1", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one database, so the state of Q1 is written on every pass and not left
        // over from the case before.
        db::exec(conn(), "update QCWLD_ZB set SH=:sh where ID='Q1'", {{"sh", c.openingState}});
        ResultTable t(conn());
        t.AddColumns(OverdueColumns());
        // The return value equals the number of rows, so this table has no totals row. For the
        // code with a quote it is 0: had that text become part of the SQL, '1'='1' would have let
        // rows through.
        EXPECT_EQ(ReadOverdueItems(conn(), t, c.customer, dm->SessionDate), c.rows.size());
        EXPECT_EQ(rowsOf(t, {"SORT", "RQ", "LX", "ID", "YJS", "EJS", "WJS", "JSQZ"}), c.rows);
    }
}

// The window: its caption, HasRows, the footer (count and sums), 继续销售 only with the right.
TEST_P(CustomerHistoriesTest, OverdueWindowOffersGoingOnOnlyWithTheRight)
{
    overdueSet();
    for (const bool right : {true, false}) {
        SCOPED_TRACE(right ? "with the right" : "without");
        // The rights are quoted codes in one text. They are set before the window is built,
        // because the button is checked straight after construction.
        dm->OtherRights = right ? "'CQWFKKHXS'" : "'HY_SEE'";
        TFormCX_CQWFKJL w(nullptr, *dm, "C1", "甲客户");
        EXPECT_EQ(w.windowTitle(), "客户超期未付款记录-甲客户");
        EXPECT_TRUE(w.property("HasRows").toBool());
        EXPECT_EQ(w.BitBtn1->text(), "继续销售(&O)");
        EXPECT_EQ(w.BitBtn2->text(), "停止销售(&C)");
        // isHidden() is asked and not isVisible(): the window is never shown, so isVisible() would
        // be false for both buttons whatever the right.
        EXPECT_EQ(w.BitBtn1->isHidden(), !right);
        EXPECT_FALSE(w.BitBtn2->isHidden());
        const DataGrid* g = w.DBGridEh1;
        // The ID column counts and the money columns sum the three items: 80 + 5 + 6 = 91, 30 + 0
        // + 0 = 30 and 50 + 5 + 6 = 61.
        EXPECT_EQ(g->footerText(g->columnOf("ID")), "3");
        EXPECT_EQ(g->footerText(g->columnOf("YJS")), "91.00");
        EXPECT_EQ(g->footerText(g->columnOf("EJS")), "30.00");
        EXPECT_EQ(g->footerText(g->columnOf("WJS")), "61.00");
    }
    // The property is read by name, and an unknown name would also read as false. The true result
    // in the loop above is what proves that HasRows exists.
    TFormCX_CQWFKJL none(nullptr, *dm, "M1", "会员甲");
    EXPECT_FALSE(none.property("HasRows").toBool());
}

// The note's customer entry: a customer without overdue items is taken without a window; one with
// them shows the list, 继续销售 takes the customer, Esc (or no right, only 停止销售) does not.
TEST_P(CustomerHistoriesTest, TheNoteAsksBeforeTakingAnOverdueCustomer)
{
    overdueSet();
    RegisterReportWindows();
    DocumentContext ctx = MakeDocumentContext(*dm, nullptr);
    // Both callbacks answer that no right is missing, so the cases differ by dm->OtherRights and
    // not by the document's context.
    ctx.billRightMissing = [](const QString&, const QString&) { return false; };
    ctx.otherRightMissing = [](const QString&) { return false; };
    GoodsDocument doc(ctx, sales::DeliveryNoteKind());
    ASSERT_NE(doc.Load("N1"), GoodsDocument::LoadResult::Nothing);
    sales::SalesCustomer entry(*dm, doc, nullptr);

    const struct {
        const char* name;
        const char* customer;
        const char* rights;
        int shown;  // 0 no window, 1 continue, 2 Esc, 3 stop
        const char* taken;
    } cases[] = {
        {"no overdue items", "C3", "'CQWFKKHXS'", 0, "C3"},
        {"go on", "C1", "'CQWFKKHXS'", 1, "C1"},
        {"Esc", "C1", "'CQWFKKHXS'", 2, "PREV"},
        {"no right: stop", "C1", "'HY_SEE'", 3, "PREV"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dm->OtherRights = c.rights;
        // Reset on every pass: "go on" leaves C1 in the header, and the Esc case with the same
        // customer could not then show that the value was left alone.
        doc.setHeaderValue("DWBM", "PREV");
        int shown = 0;
        bool offered = false;
        if (c.shown) {
            // Queued before EnterCustomer, because a modal window blocks that call until something
            // answers it. The handler refers to locals of this pass, so it must not stay pending
            // beyond it.
            testkit::onNextModal([&](QWidget* m) {
                auto* w = qobject_cast<TFormCX_CQWFKJL*>(m);
                // Some other window is closed uncounted, so shown stays 0 and the check below
                // fails instead of the test hanging.
                if (!w) {
                    m->close();
                    return;
                }
                ++shown;
                offered = !w->BitBtn1->isHidden();
                if (c.shown == 1)
                    w->BitBtn1->click();
                else if (c.shown == 2)
                    QTest::keyClick(w, Qt::Key_Escape);
                else
                    w->BitBtn2->click();
            });
        }
        entry.EnterCustomer(c.customer, true);
        testkit::cancelPendingModals();
        EXPECT_EQ(shown, c.shown ? 1 : 0);
        EXPECT_EQ(offered, c.shown == 1 || c.shown == 2);
        EXPECT_EQ(doc.headerValue("DWBM").toString().trimmed(), c.taken);
    }
    WindowRegistry::Unregister("TFormCX_CQWFKJL");
    WindowRegistry::Unregister("TFormCX_XFJL");
}

namespace {

// Member M1's year: opening Q1 (1 January) and a later Q2 with other carried-over values, a
// top-up, a sale, a return of part of it, a redemption; an unapproved sale and last year's.
class ConsumptionHistoryTest : public CustomerHistoriesTest {
protected:
    void prepare() override
    {
        CustomerHistoriesTest::prepare();
        opening("Q1", "2024-01-01 00:00:00", "T");
        openingLine("Q1", 1, "M1", "累计消费", 100, 0, 100);
        // The three amounts of a line feed three summary lines: for the points 40 earned, 10
        // redeemed and 30 left, for the card below 500, 200 and 300.
        openingLine("Q1", 2, "M1", "会员积分", 40, 10, 30);
        openingLine("Q1", 3, "M1", "会员充值", 500, 200, 300);
        // Q0 sorts before Q1 by number but is dated a month later, so choosing by ID instead of
        // date would turn the carried-over 100 into 999. Its line for C2 is that customer's
        // earliest and does count, with 7.
        opening("Q0", "2024-02-01 00:00:00", "T");
        openingLine("Q0", 1, "M1", "累计消费", 999, 0, 999);
        openingLine("Q0", 2, "C2", "累计消费", 7, 0, 7);
        db::exec(conn(), "insert into CZD_ZB (ID, RQ, DWBM, SH, HJ, BMMC, JBRMC, BZ) values "
                         "('CZ1', '2024-02-01 00:00:00', 'M1', 'T', 200, '一店', '王五', '充值')");
        // The table name goes in through arg() because it cannot be a bound parameter; the values
        // stay bound.
        const char* header = "insert into %1 (ID, RQ, DWBM, SH, ZSL, YJS, EJS, WJS, BCJF, DXJF, CZJE, BMMC, JBRMC) values "
                             "(:id, :rq, 'M1', :sh, :zsl, :y, :e, :w, :b, :d, :cz, '一店', '王五')";
        const auto doc = [&](const char* table, const QString& id, const QString& rq, const QString& sh, double zsl, double y,
                             double e, double w, double b, double d, double cz) {
            db::exec(conn(), QString(header).arg(table),
                     {{"id", id}, {"rq", rq}, {"sh", sh}, {"zsl", zsl}, {"y", y}, {"e", e}, {"w", w}, {"b", b},
                      {"d", d}, {"cz", cz}});
        };
        doc("XSD_ZB", "X1", "2024-03-01 00:00:00", "T", 3, 90, 60, 30, 9, 2, 50);
        doc("XSD_ZB", "X9", "2024-03-02 00:00:00", "F", 1, 11, 0, 11, 1, 0, 0);
        doc("XSD_ZB", "X0", "2023-12-31 23:00:00", "T", 1, 12, 12, 0, 1, 0, 0);
        // Stored with positive figures. The reader turns the signs, so T1 is listed with -1, -30
        // and -30.
        doc("XTD_ZB", "T1", "2024-03-05 00:00:00", "T", 1, 30, 30, 0, 3, 0, 10);
        db::exec(conn(), "insert into DFD_ZB (ID, RQ, DWBM, SH, DXJF, BMMC, JBRMC) values "
                         "('D1', '2024-04-01 00:00:00', 'M1', 'T', 5, '一店', '王五')");
        const char* line = "insert into %1 (ID, NB, XH, YPBM, YPMC, SL, DJ, JE) values (:id, :nb, :nb, :yp, :mc, :sl, 10, :je)";
        // The price is fixed at 10 in the statement and the amount follows from it, so a quantity
        // of 2 gives 20. One nb fills both NB and XH.
        const auto mx = [&](const char* table, const QString& id, int nb, const QString& yp, double sl) {
            db::exec(conn(), QString(line).arg(table),
                     {{"id", id}, {"nb", nb}, {"yp", yp}, {"mc", "药" + yp}, {"sl", sl}, {"je", sl * 10}});
        };
        mx("XSD_MX", "X1", 2, "Y2", 1);
        mx("XSD_MX", "X1", 1, "Y1", 2);
        mx("XTD_MX", "T1", 1, "Y1", 1);
    }
};

// The order of the cells in the expected upper rows. The top-up's 200 shows under CZJE, while the
// CZJE stored with sale X1 (50) shows under CZXF.
const QStringList kUpper{"LX", "ID", "ZSL", "YJS", "EJS", "WJS", "BCJF", "DXJF", "CZJE", "CZXF"};

}  // namespace

// A return enters with reversed signs; the total comes first and leaves the quantity out; the
// summaries add the earliest opening line of each kind from the start to the period.
TEST_P(ConsumptionHistoryTest, RowsTotalsAndSummaries)
{
    // The member's total row is 90 - 30 = 60, 60 - 30 = 30, 30 - 0 = 30, points 9 - 3 = 6,
    // redeemed 2 + 0 + 5 = 7, top-ups 200 and card use 50 - 10 = 40. These give the second figure
    // of the summaries: consumption is 100 + 60 = 160, the points left are 30 + (6 - 7) = 29 and
    // the card balance is 300 + (200 - 40) = 460.
    const struct {
        const char* name;
        const char* customer;
        QStringList rows;
        QString consumption;
        QStringList points, card;
    } cases[] = {
        {"a member's year",
         "M1",
         {"合  计|||60|30|30|6|7|200|40", "会员充值单|CZ1|||||||200|", "销售出库单|X1|3|90|60|30|9|2||50",
          "销售退货单|T1|-1|-30|-30|0|-3|0||-10", "兑现积分单|D1||||||5||"},
         "累计消费：    160.00  (上年结转    100.00 + 本年发生     60.00)",
         {"累计积分：     46.00  (上年结转     40.00 + 本年发生      6.00)",
          "兑现积分：     17.00  (上年结转     10.00 + 本年发生      7.00)",
          "剩余积分：     29.00  (上年结转     30.00 + 本年发生     -1.00)"},
         {"累计充值：    700.00  (上年结转    500.00 + 本年发生    200.00)",
          "累计消费：    240.00  (上年结转    200.00 + 本年发生     40.00)",
          "当前余额：    460.00  (上年结转    300.00 + 本年发生    160.00)"}},
        {"a customer without documents",
         "C2",
         {"合  计|||0|0|0|0|0|0|0"},
         "累计消费：      7.00  (上年结转      7.00 + 本年发生      0.00)",
         {"累计积分：      0.00  (上年结转      0.00 + 本年发生      0.00)",
          "兑现积分：      0.00  (上年结转      0.00 + 本年发生      0.00)",
          "剩余积分：      0.00  (上年结转      0.00 + 本年发生      0.00)"},
         {"累计充值：      0.00  (上年结转      0.00 + 本年发生      0.00)",
          "累计消费：      0.00  (上年结转      0.00 + 本年发生      0.00)",
          "当前余额：      0.00  (上年结转      0.00 + 本年发生      0.00)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResultTable t(conn());
        t.AddColumns(ConsumptionColumns());
        const ConsumptionSummary s = ReadConsumptionHistory(conn(), t, c.customer, dm->SessionDate);
        EXPECT_EQ(rowsOf(t, kUpper), c.rows);
        EXPECT_TRUE(t.isTotalsRow(0));
        EXPECT_EQ(s.consumption, c.consumption);
        EXPECT_EQ(s.points, c.points);
        EXPECT_EQ(s.card, c.card);
    }
    // Without this year's opening document: every approved document since 1899, and the carried-
    // over values of the earliest opening line of any year.
    db::exec(conn(), "update QCWLD_ZB set SH='F' where ID='Q1'");
    // Q7 is older than Q0, which stays approved, so its 5 has to win over 999.
    db::exec(conn(), "insert into QCWLD_ZB (ID, RQ, SH) values ('Q7', '2023-01-01 00:00:00', 'T')");
    openingLine("Q7", 1, "M1", "累计消费", 5, 0, 5);
    dm->SessionDate = QDate(2025, 2, 1);
    ResultTable t(conn());
    t.AddColumns(ConsumptionColumns());
    const ConsumptionSummary s = ReadConsumptionHistory(conn(), t, "M1", dm->SessionDate);
    // X0 of the last hour of 2023 now comes in, X9 stays out as unapproved, and the empty ID is
    // the total.
    EXPECT_EQ(rowsOf(t, {"ID"}), (QStringList{"", "X0", "CZ1", "X1", "T1", "D1"}));
    // The documents give 12 + 90 - 30 = 72, and the carried-over 5 makes 77.
    EXPECT_EQ(s.consumption, "累计消费：     77.00  (上年结转      5.00 + 本年发生     72.00)");
}

// The window: the summaries in their places, open rows red, the lower list following the row
// (a sale's or return's lines by NB, empty for the other rows).
TEST_P(ConsumptionHistoryTest, TheLowerListFollowsTheRow)
{
    TFormCX_XFJL w(nullptr, *dm, "M1");
    EXPECT_EQ(w.windowTitle(), "客户消费记录");
    EXPECT_EQ(w.lbLJXF->text(), "累计消费：    160.00  (上年结转    100.00 + 本年发生     60.00)");
    EXPECT_EQ(w.Memo1->toPlainText().split('\n').size(), 3);
    EXPECT_TRUE(w.Memo2->toPlainText().startsWith("累计充值：    700.00"));
    EXPECT_TRUE(w.Memo1->isReadOnly());
    QAbstractItemModel* upper = w.DBGridEh1->view()->model();
    // The colour is read from the model through ForegroundRole, so nothing has to be painted. The
    // total in row 0 also has 30 open and yet must not be red.
    const auto red = [&](int row) { return upper->data(upper->index(row, 2), Qt::ForegroundRole) == QVariant(QColor(Qt::red)); };
    EXPECT_FALSE(red(0)) << "the total";
    EXPECT_TRUE(red(2)) << "X1 is open";
    EXPECT_FALSE(red(3));

    // The rows are 0 the total, 1 CZ1, 2 X1, 3 T1 and 4 D1. X1 comes twice, the second time after
    // an empty list, to show that its lines come back.
    const struct {
        int row;
        QStringList lines;
    } steps[] = {
        {2, {"1|Y1|2", "2|Y2|1"}}, {1, {}}, {3, {"1|Y1|1"}}, {4, {}}, {2, {"1|Y1|2", "2|Y2|1"}}, {0, {}},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.row);
        w.DBGridEh1->view()->setCurrentIndex(upper->index(s.row, 2));
        // Both the table behind the list and the model the grid shows are checked, since one could
        // be refilled without the other.
        EXPECT_EQ(rowsOf(w.lines(), {"NB", "YPBM", "SL"}), s.lines);
        EXPECT_EQ(w.DBGridEh2->view()->model()->rowCount(), s.lines.size());
    }
}

// A sort by a title rebuilds the upper rows: the lower list no longer shows the lines of the row
// that was current before, and follows the row chosen after the sort.
TEST_P(ConsumptionHistoryTest, TheLowerListFollowsASort)
{
    TFormCX_XFJL w(nullptr, *dm, "M1");
    QAbstractItemModel* upper = w.DBGridEh1->view()->model();
    const int idColumn = w.DBGridEh1->columnOf("ID");
    // A sort moves the documents, so rows are looked up by number. An unknown number gives -1 and
    // thus an invalid index.
    const auto rowOf = [&](const QString& id) {
        for (int r = 0; r < upper->rowCount(); ++r)
            if (upper->data(upper->index(r, idColumn)).toString().trimmed() == id)
                return r;
        return -1;
    };
    w.DBGridEh1->view()->setCurrentIndex(upper->index(rowOf("X1"), 2));
    ASSERT_EQ(rowsOf(w.lines(), {"NB", "YPBM", "SL"}), QStringList({"1|Y1|2", "2|Y2|1"}));
    for (const int pass : {1, 2}) {
        SCOPED_TRACE(pass);
        w.DBGridEh1->sortByColumn(idColumn);
        // The test does not fix which row is current after the sort. The lines must belong to
        // whichever it is, and be empty for a row without lines or when no row is current.
        const QModelIndex current = w.DBGridEh1->view()->currentIndex();
        const QString currentId =
            current.isValid() ? upper->data(upper->index(current.row(), idColumn)).toString().trimmed() : QString();
        const QStringList expected = currentId == "X1" ? QStringList({"1|Y1|2", "2|Y2|1"})
                                     : currentId == "T1" ? QStringList({"1|Y1|1"})
                                                         : QStringList();
        EXPECT_EQ(rowsOf(w.lines(), {"NB", "YPBM", "SL"}), expected) << "current " << currentId.toStdString();
        EXPECT_EQ(w.DBGridEh2->view()->model()->rowCount(), expected.size());
        w.DBGridEh1->view()->setCurrentIndex(upper->index(rowOf("T1"), 2));
        EXPECT_EQ(rowsOf(w.lines(), {"NB", "YPBM", "SL"}), QStringList({"1|Y1|1"}));
    }
}

// The wrapper the sales windows call opens the registered window on the customer.
TEST_P(ConsumptionHistoryTest, TheSalesWrapperOpensIt)
{
    RegisterReportWindows();
    QString caption;
    int rows = 0;
    // Queued before the wrapper is called, since that call returns when the modal window closes.
    // Caption and row count are copied out while the window still exists, and Esc then ends it.
    testkit::onNextModal([&](QWidget* m) {
        caption = m->windowTitle();
        if (auto* w = qobject_cast<TFormCX_XFJL*>(m))
            rows = w->frame->table().count();
        QTest::keyClick(m, Qt::Key_Escape);
    });
    sales::ShowConsumptionHistory(nullptr, "M1");
    testkit::cancelPendingModals();
    EXPECT_EQ(caption, "客户消费记录");
    // The total and the four approved documents of 2024: CZ1, X1, T1 and D1.
    EXPECT_EQ(rows, 5);
    WindowRegistry::Unregister("TFormCX_CQWFKJL");
    WindowRegistry::Unregister("TFormCX_XFJL");
}

// GoogleTest runs the tests of a TEST_P suite through its instantiation, and a derived fixture is
// a suite of its own, so each needs a line here. The overdue tests are not repeated for
// ConsumptionHistoryTest.
INSTANTIATE_BOTH_KINDS(CustomerHistoriesTest);
INSTANTIATE_BOTH_KINDS(ConsumptionHistoryTest);
