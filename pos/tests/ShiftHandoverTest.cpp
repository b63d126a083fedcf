// The shift handover on both kinds: the figures of a cashier's open shift (two cashiers, a document
// stamped earlier, an unapproved one), the initial cash carried or typed, the confirmation that
// stamps and stores (also what was approved meanwhile, nothing on a failure), the numbering, the
// session handed to the successor, the deletion of held sales, the print values, and the window
// driven offscreen with its refusals and its print.
#include "shift/Handover.h"
#include "shift/XS201Form.h"
#include "shift/XS204Form.h"
#include "shift/XS_JBDForm.h"

#include "DataModuleTest.h"
#include "Modal.h"
#include "PdfText.h"
#include "PtyPair.h"

#include "base/IniFile.h"
#include "base/Passwords.h"
#include "db/Db.h"
#include "print/CurrentPrinter.h"
#include "print/PreviewForm.h"
#include "print/ShippedFormats.h"
#include "session/FrontRights.h"
#include "ui/DataGrid.h"
#include "ui/WindowRegistry.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStringDecoder>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The fixed session date of the fixture. Documents are dated relative to it, so "yesterday's sale"
// and the stored RQ stay the same whenever the suite runs.
const QDate kToday(2026, 5, 6);

// Fixture with one cashier's open shift, Y01, surrounded by documents that must not count.
// prepare() empties the tables involved and stores known rows through sale(), document() and
// topUp(); the tests then open a Handover or the window on them and read the results back with
// header(), stampOf() and initialCash(). Several expected totals in the tests are sums over these
// rows, so changing an amount here shifts them: open cash is 60 + 30 on sales, 5 on the return and
// 200 on top-ups.
class ShiftHandoverTest : public testkit::DataModuleTest {
protected:
    ShiftHandoverTest() : DataModuleTest(testkit::Contents::BaseData, "zsy", "Y01") {}
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->SessionDate = kToday;
        dm->OperatorCode = "Y01";
        dm->OperatorId = "0001";
        dm->OperatorName = "张收银";
        dm->OperatorDept = "01";
        dm->MachineCode = "01";
        // The key is stored with its own single quotes; the front desk right is looked up in this
        // quoted form.
        dm->MenuRights = "'QT_XSMX'";
        // Emptied first because the tests count whole tables, for instance two rows in JBD_ZB
        // after two handovers or no row in GG_LOG after a cancelled one.
        for (const char* t : {"BM_YG", "BM_BM", "XSD_ZB", "XSD_JS", "XSD_MX", "XTD_ZB", "XTD_JS", "CZD_ZB", "CZD_JS",
                              "JBD_ZB", "JBD_MX", "JG_JGDTB", "YB_JSXX", "GG_LOG"})
            db::exec(conn(), QString("delete from ") + t);
        db::exec(conn(), "insert into BM_BM (BM, MC, CC, FL) values ('01', '一店', 0, '*')");
        // Only Y02 qualifies as successor when posts are limited: Y03 lacks the post 结算岗 and
        // belongs to department 02, and Y04 is disabled. Y02 has a password of its own, so a check
        // that accepted the leaving cashier's password would show. The tripled quotes in the
        // rights leave one pair of quotes inside the stored text.
        db::exec(conn(),
                 "insert into BM_YG (BM, ID, MC, BMBM, DLMC, MM, QY_FLAG, GW, QX_CD, QX_DJ, QX_BM, QX_QT, CSJE) values "
                 "('Y01', '0001', '张收银', '01', 'zsy', :m1, 'T', '结算岗', '', '', '', '', 0), "
                 "('Y02', '0002', '李接班', '01', 'ljb', :m2, 'T', '销售岗,结算岗', '''QT_XSMX''', '''XSD1''', "
                 "'''01''', '''SEE_CB''', 0), "
                 "('Y03', '0003', '王另一', '02', 'wly', :m1, 'T', '销售岗', '', '', '', '', 0), "
                 "('Y04', '0004', '赵停用', '01', 'zty', :m1, 'F', '结算岗', '', '', '', '', 0)",
                 {{"m1", Passwords::Hash("pw1")}, {"m2", Passwords::Hash("pw2")}});
        // The shift of 张收银: two open sales (one from yesterday), a return, two top-ups.
        sale("S1", today(9), "张收银", "T", {}, 100, 100, 0, 1, 2, {{"01", "现金", 0, 60}, {"02", "银行卡", 1, 40}});
        // Dated the day before the session but still unstamped, so it belongs to the open shift:
        // an unstamped document counts whatever its date. It also brings the only unpaid amount of
        // the shift, WJS 20.
        sale("S2", day(kToday.addDays(-1), 17), "张收银", "T", {}, 50, 30, 20, 0, 0, {{"01", "现金", 0, 30}});
        // Stamped by an earlier handover, unapproved, another cashier's: none of the shift.
        sale("S3", today(8), "张收银", "T", "OLD", 999, 999, 0, 0, 0, {{"01", "现金", 0, 999}});
        // The excluded sales carry amounts of their own (999, 77, 88), so a wrong total tells
        // which one slipped in: sales cash of 167 instead of 90 would mean this one was counted.
        sale("S4", today(10), {}, "F", {}, 77, 0, 77, 0, 0, {{"01", "现金", 0, 77}});
        // document() writes Y01's name as ZDR here too, and only SHR names the other cashier. The
        // sale therefore proves that the approver, not the person who typed it, decides whose
        // shift it is.
        sale("S5", today(11), "王另一", "T", {}, 88, 88, 0, 0, 0, {{"01", "现金", 0, 88}});
        // The return is the only document paid by method 03. That method ends up with a refund and
        // no takings, which gives a line with a negative balance.
        document("XTD", "R1", today(12), "张收银", "T", {}, 20, 20, 0, 0, 0, {{"03", "微信", 1, 15}, {"01", "现金", 0, 5}});
        // The 0 in the method is not used: topUp() writes its own amount argument to the
        // settlement row.
        topUp("C1", "张收银", {}, 200, {"01", "现金", 0, 0});
        topUp("C2", "张收银", {}, 100, {"04", "支付宝", 1, 0});
        topUp("C3", "王另一", {}, 500, {"01", "现金", 0, 0});
    }

    static QDateTime day(const QDate& d, int hour) { return QDateTime(d, QTime(hour, 0)); }
    static QDateTime today(int hour) { return day(kToday, hour); }

    // One settlement row of a document. In the fixture's rows kind is 0 for cash and 1 for the
    // other methods; it is stored as LX.
    struct Settlement {
        QString code, name;
        int kind;
        double amount;
    };
    // Stores a document head and its settlement rows for one table family: "XSD" writes XSD_ZB and
    // XSD_JS, "XTD" writes XTD_ZB and XTD_JS. The prefix goes into the SQL text because a table
    // name cannot be bound, so pass literals only. The amounts are stored as given and not checked
    // against the settlement. Pass c to write through a second connection; without it the test's
    // own is used.
    void document(const QString& kind, const QString& id, const QDateTime& at, const QString& approver,
                  const QString& approved, const QString& stamp, double yjs, double ejs, double wjs, double tje,
                  double zzk, const QList<Settlement>& settlement, db::Connection* c = nullptr)
    {
        db::Connection& to = c ? *c : conn();
        db::exec(to,
                 QString("insert into %1_ZB (ID, RQ, SH, SHR, ZDR, ID_JBD, YJS, EJS, WJS, TJE, ZZK) values "
                         "(:id, :rq, :sh, :shr, :zdr, :jbd, :yjs, :ejs, :wjs, :tje, :zzk)")
                     .arg(kind),
                 {{"id", id}, {"rq", at}, {"sh", approved}, {"shr", approver}, {"zdr", "张收银"}, {"jbd", stamp},
                  {"yjs", yjs}, {"ejs", ejs}, {"wjs", wjs}, {"tje", tje}, {"zzk", zzk}});
        // Settlement rows are numbered from 1 in list order. An empty list stores a head without
        // settlement, as the held sale H2 has.
        int xh = 0;
        for (const Settlement& s : settlement)
            db::exec(to, QString("insert into %1_JS (ID, XH, BM, MC, LX, JSJE) values (:id, :xh, :bm, :mc, :lx, :je)").arg(kind),
                     {{"id", id}, {"xh", ++xh}, {"bm", s.code}, {"mc", s.name}, {"lx", s.kind}, {"je", s.amount}});
    }
    void sale(const QString& id, const QDateTime& at, const QString& approver, const QString& approved,
              const QString& stamp, double yjs, double ejs, double wjs, double tje, double zzk,
              const QList<Settlement>& settlement, db::Connection* c = nullptr)
    {
        document("XSD", id, at, approver, approved, stamp, yjs, ejs, wjs, tje, zzk, settlement, c);
    }
    // Stores an approved top-up, always at 13:00 of the session date. Its tables have other
    // columns than sales and returns, so document() cannot serve. The single payment method is
    // written twice, in the head (JSFSBM, JSFSMC) and as settlement row 1, and both carry the same
    // amount.
    void topUp(const QString& id, const QString& approver, const QString& stamp, double amount, const Settlement& method)
    {
        db::exec(conn(),
                 "insert into CZD_ZB (ID, RQ, SH, SHR, ZDR, ID_JBD, JE, ZS, HJ, JSFSBM, JSFSMC) values "
                 "(:id, :rq, 'T', :shr, :shr, :jbd, :je, 0, :je, :bm, :mc)",
                 {{"id", id}, {"rq", today(13)}, {"shr", approver}, {"jbd", stamp}, {"je", amount}, {"bm", method.code},
                  {"mc", method.name}});
        db::exec(conn(), "insert into CZD_JS (ID, XH, BM, MC, LX, JSJE) values (:id, 1, :bm, :mc, :lx, :je)",
                 {{"id", id}, {"bm", method.code}, {"mc", method.name}, {"lx", method.kind}, {"je", amount}});
    }
    // Reads one column of a stored handover. The column name is pasted into the statement since
    // only values can be bound. A null column comes back as a null QVariant, which the tests use
    // to tell an empty figure from 0.
    QVariant header(const QString& id, const QString& column)
    {
        return db::scalar(conn(), "select " + column + " from JBD_ZB where ID=:id", {{"id", id}});
    }
    // An unstamped document reads as "", whether its ID_JBD is null or empty, so the tests need
    // not tell the two apart.
    QString stampOf(const QString& table, const QString& id)
    {
        return db::scalar(conn(), "select ID_JBD from " + table + " where ID=:id", {{"id", id}}).toString();
    }
    double initialCash(const QString& code)
    {
        return db::scalar(conn(), "select CSJE from BM_YG where BM=:bm", {{"bm", code}}).toDouble();
    }
    // The lines as "BM MC SK TK YE" texts.
    static QStringList lineTexts(RowSet& lines)
    {
        // Each text holds XH, BM, SK, TK and YE. A null SK or TK reads as 0 here, while a null YE
        // shows as "-". The refund by method 03 becomes "3 03 0 15 -15".
        QStringList out;
        for (int r = 0; r < lines.count(); ++r)
            out << QString("%1 %2 %3 %4 %5")
                       .arg(lines.value(r, "XH").toInt())
                       .arg(lines.value(r, "BM").toString())
                       .arg(lines.value(r, "SK").toDouble())
                       .arg(lines.value(r, "TK").toDouble())
                       .arg(lines.value(r, "YE").isNull() ? QString("-") : QString::number(lines.value(r, "YE").toDouble()));
        return out;
    }
    // Another workstation's connection.
    std::unique_ptr<db::Connection> other()
    {
        // Uses the same parameters as the test's own connection but is a connection of its own, so
        // its writes reach the handover only through the database. The caller owns it and closes
        // it by letting it go out of scope.
        auto c = std::make_unique<db::Connection>();
        c->open(database().params());
        return c;
    }
};

}  // namespace

// Checks the figures twice: as ReadShiftFigures() returns them, then as Handover::Open() lays them
// out in the header and the lines. A difference between the two halves points at the layout rather
// than at the reading.
TEST_P(ShiftHandoverTest, TheOpenShiftCountsTheCashiersApprovedUnstampedDocumentsPerKindAndMethod)
{
    const shift::ShiftFigures f = shift::ReadShiftFigures(conn(), "张收银");
    const shift::KindFigures& s = f.kinds[shift::Sales];
    EXPECT_EQ(s.count, 2) << "yesterday's open sale counts; the stamped, unapproved and other cashier's do not";
    EXPECT_DOUBLE_EQ(s.yjs, 150);
    EXPECT_DOUBLE_EQ(s.ejs, 130);
    EXPECT_DOUBLE_EQ(s.wjs, 20);
    EXPECT_DOUBLE_EQ(s.tje, 1);
    EXPECT_DOUBLE_EQ(s.zzk, 2);
    EXPECT_DOUBLE_EQ(s.cash, 90);
    EXPECT_EQ(f.kinds[shift::Returns].count, 1);
    EXPECT_DOUBLE_EQ(f.kinds[shift::Returns].cash, 5);
    EXPECT_EQ(f.kinds[shift::TopUps].count, 2);
    EXPECT_DOUBLE_EQ(f.kinds[shift::TopUps].cash, 200);
    // Returns are paid out of the drawer, so their cash is subtracted while sales and top-ups add
    // to it. Only cash enters: the 40 by card and the 100 by method 04 are left out.
    EXPECT_DOUBLE_EQ(f.takings(), 285) << "90 - 5 + 200";

    shift::Handover h(*dm);
    h.Open();
    RowSet& z = h.header();
    // The digit at the end of a header column is the kind: 1 for sales, 2 for returns, 3 for
    // top-ups. SL is the count and XJ the cash of that kind.
    EXPECT_EQ(z.value(0, "SL1").toInt(), 2);
    EXPECT_EQ(z.value(0, "SL3").toInt(), 2);
    // Top-ups have no YJS of their own, so the column stays null instead of showing 0.
    EXPECT_TRUE(z.value(0, "YJS3").isNull());
    EXPECT_TRUE(z.value(0, "TJE2").isNull()) << "a sum of 0 stays empty";
    EXPECT_DOUBLE_EQ(z.value(0, "XJ2").toDouble(), 5);
    EXPECT_DOUBLE_EQ(z.value(0, "YYJE").toDouble(), 285);
    // QXJE is the takings plus the initial cash. Y01 starts with 0 here, so it equals YYJE.
    EXPECT_DOUBLE_EQ(z.value(0, "QXJE").toDouble(), 285);
    EXPECT_EQ(z.value(0, "JBR").toString(), "张收银");
    EXPECT_EQ(z.value(0, "BMMC").toString(), "一店");
    EXPECT_EQ(z.value(0, "SH").toString(), "T");
    // Cash on all three kinds; the card on sales; WeChat only on the return; Alipay only on a top-up.
    EXPECT_EQ(lineTexts(h.lines()), (QStringList{"1 01 290 5 285", "2 02 40 0 40", "3 03 0 15 -15", "4 04 100 0 100"}));
}

// An initial cash left by an earlier handover (CSJE of the employee above 0) is fixed, and typing
// does not change it. With 0 stored, the typed amount counts, and nothing typed counts as 0.
TEST_P(ShiftHandoverTest, TheInitialCashIsCarriedReadOnlyOrTyped)
{
    struct Case {
        double stored;
        QVariant typed;
        bool carried;
        double csje, qxje;
    };
    // With 300 carried the typed 50 is ignored: 300 + 285 = 585. With nothing carried the typed
    // 100 gives 100 + 285 = 385, and an empty box leaves the takings, 285.
    const Case cases[] = {{300, 50.0, true, 300, 585}, {0, 100.0, false, 100, 385}, {0, QVariant(), false, 0, 285}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // Must precede Open(), which takes the stored amount over into the header.
        db::exec(conn(), "update BM_YG set CSJE=:je where BM='Y01'", {{"je", c.stored}});
        shift::Handover h(*dm);
        h.Open();
        EXPECT_EQ(h.initialCashCarried(), c.carried);
        h.SetInitialCash(c.typed);
        EXPECT_DOUBLE_EQ(h.header().value(0, "CSJE").toDouble(), c.csje);
        EXPECT_DOUBLE_EQ(h.header().value(0, "QXJE").toDouble(), c.qxje);
    }
}

// Follows one confirmation through each table it touches: the stamps on the documents, the initial
// cash of both employees, the handover's head and its lines. A second handover then shows that the
// first left nothing open.
TEST_P(ShiftHandoverTest, ConfirmingStampsTheShiftStoresItsFiguresAndCarriesTheCash)
{
    db::exec(conn(), "update BM_YG set CSJE=300 where BM='Y01'");
    shift::Handover h(*dm);
    h.Open();
    // BBYE is the cash that stays in the drawer. Confirm() makes it the successor's initial cash,
    // so 120 must appear as CSJE of Y02 afterwards.
    h.header().setValue(0, "BBYE", 120.0);
    h.header().setValue(0, "BZ", "零钱已清点");
    ASSERT_TRUE(h.CheckPassword("Y02", "pw2"));
    // pw1 is the leaving cashier's password; the check is against the employee code given, not
    // against the operator logged in.
    EXPECT_FALSE(h.CheckPassword("Y02", "pw1"));
    EXPECT_FALSE(h.CheckPassword("Y02", Passwords::Hash("pw2"))) << "the stored hash typed is no password";
    h.Confirm("Y02", "李接班");
    const QString n = h.number();
    // The five open documents of the shift, from the three tables; each must now carry the
    // handover's number as ID_JBD.
    for (const auto& [table, id] : QList<QPair<QString, QString>>{
             {"XSD_ZB", "S1"}, {"XSD_ZB", "S2"}, {"XTD_ZB", "R1"}, {"CZD_ZB", "C1"}, {"CZD_ZB", "C2"}})
        EXPECT_EQ(stampOf(table, id), n) << id.toStdString();
    // A stamp from an earlier handover is kept. Overwriting it would move a settled document into
    // this shift.
    EXPECT_EQ(stampOf("XSD_ZB", "S3"), "OLD");
    EXPECT_EQ(stampOf("XSD_ZB", "S4"), "");
    EXPECT_EQ(stampOf("XSD_ZB", "S5"), "");
    EXPECT_EQ(stampOf("CZD_ZB", "C3"), "");
    // The leaving cashier's initial cash is cleared as it passes on; otherwise the 300 would be
    // carried into that cashier's next shift as well.
    EXPECT_DOUBLE_EQ(initialCash("Y01"), 0);
    EXPECT_DOUBLE_EQ(initialCash("Y02"), 120);
    EXPECT_EQ(header(n, "GBR").toString(), "李接班");
    EXPECT_EQ(header(n, "SL1").toInt(), 2);
    EXPECT_DOUBLE_EQ(header(n, "CSJE").toDouble(), 300);
    // 300 carried + 285 taken. BBYE is not subtracted here; it is stored in its own column.
    EXPECT_DOUBLE_EQ(header(n, "QXJE").toDouble(), 585);
    EXPECT_DOUBLE_EQ(header(n, "BBYE").toDouble(), 120);
    EXPECT_EQ(header(n, "BZ").toString(), "零钱已清点");
    EXPECT_TRUE(header(n, "TJE2").isNull());
    EXPECT_FALSE(header(n, "SJ").isNull()) << "the handover's time";
    EXPECT_EQ(db::toDateTime(header(n, "RQ")).date(), kToday);
    // One line for each payment method used in the shift, 01 to 04, not one for each document.
    EXPECT_EQ(db::scalar(conn(), "select count(*) from JBD_MX where ID=:id", {{"id", n}}).toInt(), 4);
    EXPECT_DOUBLE_EQ(db::scalar(conn(), "select YE from JBD_MX where ID=:id and BM='03'", {{"id", n}}).toDouble(), -15);
    EXPECT_TRUE(db::scalar(conn(), "select SK from JBD_MX where ID=:id and BM='03'", {{"id", n}}).isNull())
        << "only refunded: no takings";

    // Nothing is left open: the next handover's shift is empty and still confirms.
    shift::Handover next(*dm);
    next.Open();
    // The last four characters of the number are its sequence, compared as integers so that
    // leading zeros do not matter.
    EXPECT_EQ(next.number().right(4).toInt(), n.right(4).toInt() + 1) << "the second of the day";
    EXPECT_TRUE(next.header().value(0, "SL1").isNull());
    EXPECT_DOUBLE_EQ(next.header().value(0, "YYJE").toDouble(), 0);
    EXPECT_EQ(next.lines().count(), 0);
    // dm still holds Y01, because Confirm() itself does not switch the operator. This is a second
    // handover by the same cashier to the same successor.
    next.Confirm("Y02", "李接班");
    EXPECT_DOUBLE_EQ(initialCash("Y02"), 120) << "an empty BBYE keeps the successor's initial cash";
    EXPECT_EQ(db::scalar(conn(), "select count(*) from JBD_ZB").toInt(), 2);
}

// Open() shows figures that may be outdated by the time of the confirmation. Confirm() must store
// figures that match the documents it stamps; otherwise a sale would carry the number of a
// handover whose totals do not include it.
TEST_P(ShiftHandoverTest, ADocumentApprovedMeanwhileIsStampedAndCountedInTheStoredFigures)
{
    shift::Handover h(*dm);
    h.Open();
    EXPECT_EQ(h.header().value(0, "SL1").toInt(), 2);
    {
        // The block closes the second connection before Confirm() starts to write.
        auto c = other();
        sale("S6", today(14), "张收银", "T", {}, 10, 10, 0, 0, 0, {{"01", "现金", 0, 10}}, c.get());
    }
    h.Confirm("Y02", "李接班");
    EXPECT_EQ(stampOf("XSD_ZB", "S6"), h.number());
    EXPECT_EQ(header(h.number(), "SL1").toInt(), 3);
    // 60 + 30 + 10 from the late sale, so the takings become 100 - 5 + 200 = 295.
    EXPECT_DOUBLE_EQ(header(h.number(), "XJ1").toDouble(), 100);
    EXPECT_DOUBLE_EQ(header(h.number(), "YYJE").toDouble(), 295);
    // The window's rows show what was stored.
    EXPECT_EQ(h.header().value(0, "SL1").toInt(), 3);
    EXPECT_EQ(lineTexts(h.lines()).value(0), "1 01 300 5 295");
}

// The confirmation is all or nothing. The header's insert is made to fail, and stamps, lines and
// both initial cash amounts must be as they were, with the same Handover object still usable for
// another try.
TEST_P(ShiftHandoverTest, AFailedConfirmationStoresNothingAndCanBeRepeated)
{
    db::exec(conn(), "update BM_YG set CSJE=300 where BM='Y01'");
    shift::Handover h(*dm);
    h.Open();
    h.header().setValue(0, "BBYE", 50.0);
    // Another workstation took the number meanwhile: the header's insert fails at the key.
    {
        auto c = other();
        // Uses the number that h took at Open(), so the key collides only when h stores its own
        // header.
        db::exec(*c, "insert into JBD_ZB (ID, JBR) values (:id, '别人')", {{"id", h.number()}});
    }
    EXPECT_THROW(h.Confirm("Y02", "李接班"), db::DbError);
    EXPECT_FALSE(h.confirmed());
    EXPECT_EQ(stampOf("XSD_ZB", "S1"), "");
    EXPECT_EQ(stampOf("CZD_ZB", "C1"), "");
    // Both sides of the cash transfer are checked: clearing Y01 without crediting Y02 would lose
    // the 300.
    EXPECT_DOUBLE_EQ(initialCash("Y01"), 300);
    EXPECT_DOUBLE_EQ(initialCash("Y02"), 0);
    EXPECT_EQ(db::scalar(conn(), "select count(*) from JBD_MX").toInt(), 0);
    EXPECT_EQ(h.header().value(0, "SL1").toInt(), 2) << "the opening figures shown again";
    // SJ is the time of the handover, so after a failure it must be empty again in the shown
    // header.
    EXPECT_TRUE(h.header().value(0, "SJ").isNull());

    // Removes the colliding row, so the second Confirm() on the same object can store its header.
    db::exec(conn(), "delete from JBD_ZB");
    h.Confirm("Y02", "李接班");
    EXPECT_EQ(stampOf("XSD_ZB", "S1"), h.number());
    EXPECT_EQ(db::scalar(conn(), "select count(*) from JBD_MX").toInt(), 4);
}

// The number proposed is kept if it is free; otherwise the last four digits are raised until a
// free one is found.
TEST_P(ShiftHandoverTest, TheNumberPassesOverNumbersAlreadyStored)
{
    EXPECT_EQ(shift::FreeHandoverNumber(conn(), "2605060001010007"), "2605060001010007");
    db::exec(conn(), "insert into JBD_ZB (ID) values ('2605060001010007'), ('2605060001010008'), ('2605060001010010')");
    // 0007 and 0008 are taken, so 0009 is the answer. The stored 0010 does not matter: the search
    // stops at the first gap and does not continue from the highest number.
    EXPECT_EQ(shift::FreeHandoverNumber(conn(), "2605060001010007"), "2605060001010009");
    db::exec(conn(), "insert into JBD_ZB (ID) values ('X9999')");
    // Only the last four digits are counted up. 9999 goes to 0000 and the part before them stays
    // unchanged, so the length of the number never grows.
    EXPECT_EQ(shift::FreeHandoverNumber(conn(), "X9999"), "X0000") << "the last four digits wrap";
}

// Switching replaces the whole session: identity, login, rights and the settings that follow from
// the rights. Anything left from the previous cashier would let the successor work with the wrong
// rights.
TEST_P(ShiftHandoverTest, TheSuccessorTakesOverTheWholeSessionWithBothLogEntries)
{
    // Set to the opposite of what Y02's right SEE_CB leads to, so the check below fails if the
    // flags are merely kept.
    dm->Settings.HideCost = true;
    // The password is handed over as a hash; the plain text is not needed for the switch.
    shift::SwitchToSuccessor(*dm, "Y02", Passwords::Hash("pw2"), "前台");
    EXPECT_EQ(dm->OperatorCode, "Y02");
    EXPECT_EQ(dm->OperatorId, "0002");
    EXPECT_EQ(dm->OperatorName, "李接班");
    EXPECT_EQ(dm->LoginName, "ljb");
    EXPECT_EQ(dm->MenuRights, "'QT_XSMX'");
    EXPECT_EQ(dm->OtherRights, "'SEE_CB'");
    EXPECT_FALSE(dm->Settings.HideCost) << "the successor's rights flags are read again";
    EXPECT_TRUE(Passwords::Verify("pw2", dm->LoginPasswordHash));
    db::Query q(conn(), "select BM, CONTENT from GG_LOG order by ID");
    q.exec();
    QStringList log;
    while (q.next())
        log << q.value(0).toString() + " " + q.value(1).toString();
    // The exit is logged under the old operator's code and the entry under the new one, in that
    // order. The last argument of the switch appears in the brackets.
    EXPECT_EQ(log, (QStringList{"Y01 退出[前台]-交班", "Y02 进入[前台]-接班"}));
}

TEST_P(ShiftHandoverTest, DeletingHeldSalesTakesTheirRowsAndKeepsThoseWithUnfinishedInsurance)
{
    // Leaves S4 as the only earlier sale typed by Y01. H1 to H3 are stored after this update and
    // so keep Y01 as ZDR, which makes these four the held sales to decide on.
    db::exec(conn(), "update XSD_ZB set ZDR='王另一' where ID<>'S4'");
    sale("H1", today(15), {}, "F", {}, 30, 0, 30, 0, 0, {{"01", "现金", 0, 30}});
    sale("H2", today(15), {}, "F", {}, 40, 0, 40, 0, 0, {});
    sale("H3", today(15), {}, "F", {}, 50, 0, 50, 0, 0, {});
    for (const char* id : {"S4", "H1", "H2"})
        db::exec(conn(), "insert into XSD_MX (ID, NB, YPBM, SL) values (:id, 1, 'Y1', 1)", {{"id", id}});
    db::exec(conn(), "insert into JG_JGDTB (DJLX, DJID, UID, CODE, NB) values ('XSD', 'H1', 'u', 'c1', 1), "
                     "('XSD', 'S5', 'u', 'c2', 1)");
    // The insurance status decides: H1 has status 2 and may go, while H2 with 0 and H3 with 1 are
    // kept. S4 has no insurance record at all and goes too.
    db::exec(conn(), "insert into YB_JSXX (DJLX, DJID, Status) values ('XSD', 'H1', '2'), ('XSD', 'H2', '0'), "
                     "('XSD', 'H3', '1')");
    const shift::HeldSalesResult r = shift::DeleteHeldSales(conn(), "张收银");
    EXPECT_EQ(r.deleted, 2);
    EXPECT_EQ(r.kept, (QStringList{"H2", "H3"})) << "money may have moved at the insurer";
    // The head, goods lines and settlement must go together; rows left behind would belong to no
    // document.
    for (const char* id : {"S4", "H1"}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(db::scalar(conn(), "select count(*) from XSD_ZB where ID=:id", {{"id", id}}).toInt(), 0);
        EXPECT_EQ(db::scalar(conn(), "select count(*) from XSD_MX where ID=:id", {{"id", id}}).toInt(), 0);
        EXPECT_EQ(db::scalar(conn(), "select count(*) from XSD_JS where ID=:id", {{"id", id}}).toInt(), 0);
    }
    EXPECT_EQ(db::scalar(conn(), "select count(*) from JG_JGDTB").toInt(), 1) << "the approved sale's code stays";
    // The records of H2 and H3 remain. H1's insurance record has gone with its sale.
    EXPECT_EQ(db::scalar(conn(), "select count(*) from YB_JSXX").toInt(), 2);
    EXPECT_EQ(db::scalar(conn(), "select count(*) from XSD_MX where ID='H2'").toInt(), 1);
    EXPECT_EQ(db::scalar(conn(), "select count(*) from XSD_ZB where SH='T'").toInt(), 4);
}

// A print format may add text around a variable's name, so a name matches when it contains a known
// key, in either case. When it contains several, the order of the keys decides and not their
// position: both JBR_CSJE and CSJE_JBR give the cashier.
TEST_P(ShiftHandoverTest, PrintVariablesTakeTheFirstKeyTheNameContains)
{
    shift::Handover h(*dm);
    h.Open();
    h.header().setValue(0, "GBR", "李接班");
    h.header().setValue(0, "CSJE", 15.0);
    // CSJE was set directly in the row, so QXJE has to be brought up to date here: 285 + 15 = 300.
    shift::UpdateTotalCash(h.header());
    h.header().setValue(0, "BBYE", 100.0);
    const shift::HandoverPrintValues v(BillPrintContextOf(*dm), h.header(), h.lines());
    const QList<QPair<QString, QVariant>> cases{
        {"JBR", "张收银"},        {"jbrmc", "张收银"},      {"JBR_CSJE", "张收银"}, {"CSJE_JBR", "张收银"},
        {"GBRMC", "李接班"},      {"KDSL", 2},             {"TDSL1", 1},          {"CZSL", 2},
        {"BBSK", 90},             {"BBTK", 5},             {"BBCZ", 200},         {"XCSJE", 15},
        {"QXJE", 300},            {"YYJE", 285},           {"BBYE", 100},         {"SJJE", 200},
        {"SKHJ", 410},            {"YJS_JB", 150},         {"WJS_JB", 20},        {"JSFS_JB", "现金"},
        {"JSJE_JB", 285},
    };
    for (const auto& [name, expected] : cases) {
        SCOPED_TRACE(name.toStdString());
        const auto got = v.Value(name, 0);
        ASSERT_TRUE(got.has_value());
        if (expected.typeId() == QMetaType::QString)
            EXPECT_EQ(got->toString(), expected.toString());
        else
            EXPECT_DOUBLE_EQ(got->toDouble(), expected.toDouble());
    }
    // The second argument is the line, counted from 0, so 2 is the third line, method 03.
    EXPECT_EQ(v.Value("JSFS_JB", 2)->toString(), "微信") << "the current line's";
    EXPECT_EQ(v.Value("TITLE", 0).value_or(QVariant()).toString(), "交(接)班单") << "the shared document values";
}

// CheckFrontRight() returns true when the right is missing, not when it is held. The administrator
// login passes in either case without a menu key.
TEST_P(ShiftHandoverTest, TheFrontDeskRightNeedsTheQuotedKey)
{
    struct Case {
        QString login, menu;
        bool missing;
    };
    // The last two cases show why the quotes belong to the key: 'QT_XS' is merely the start of
    // another key, and QT_XSMX without quotes is not an entry of the list.
    const Case cases[] = {{"ADMIN", "", false}, {"admin", "", false},   {"zsy", "'QT_XSMX'", false},
                          {"zsy", "", true},    {"zsy", "'QT_XS'", true}, {"zsy", "QT_XSMX", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE((c.login + "/" + c.menu).toStdString());
        dm->LoginName = c.login;
        dm->MenuRights = c.menu;
        // Cleared in each round, because the count checked below is that of one case.
        prompter.clear();
        QWidget owner;
        EXPECT_EQ(CheckFrontRight(*dm, &owner, "QT_XSMX", "销售明细", QStringLiteral("\r")), c.missing);
        EXPECT_EQ(prompter.count(), c.missing ? 1 : 0);
        if (c.missing) {
            EXPECT_EQ(prompter.last().text,
                      "对不起，您没有[销售明细]权！\r请在[系统维护->权限设置->菜单->前台]中设置！");
        }
    }
}

// Drives the window through its refusals in their order: successor, password, then the question.
// Nothing may be stored until the question is answered with yes; after that the window locks,
// prints and hands over the session on closing.
TEST_P(ShiftHandoverTest, TheWindowRefusesWithoutSuccessorOrPasswordThenHandsOverAndPrints)
{
    QTemporaryDir dir;
    ASSERT_EQ(PrintFormats::LayShippedFormats(folder.path()), "");
    db::exec(conn(), "update GG_PZ set Preview='F' where ShortName='JBD'");
    db::exec(conn(), "update BM_YG set PrintFormatDJ='1' where BM='Y01'");
    // Sends the print to a PDF instead of a printer. The choice is shared by the whole program, so
    // it is put back at the end of the test.
    report::CurrentPrinter().outputFile = dir.filePath("jbd.pdf");
    dm->Settings.Limit_GW = true;  // only those holding the post 结算岗

    TFormXS_JBD w(nullptr, *dm, "后台");
    EXPECT_EQ(w.windowTitle(), "交接班单-张收银");
    EXPECT_FALSE(w.btPrint->isEnabled());
    ASSERT_EQ(w.DBLookupComboboxEh_GBR->count(), 2) << "an empty row and 李接班; the disabled and the other post left out";
    EXPECT_EQ(w.DBLookupComboboxEh_GBR->itemData(1).toString(), "Y02");
    EXPECT_EQ(w.Edit_ID->text(), w.handover().number());
    EXPECT_EQ(w.DBEdit_YYJE->text(), "285.00");
    EXPECT_EQ(w.overview().count(), 3);
    // The overview has one row for each kind in the order sales, returns, top-ups; row 1 is the
    // returns.
    EXPECT_EQ(w.overview().value(1, "TXJ").toDouble(), 5);
    EXPECT_TRUE(w.overview().value(2, "YJS").isNull()) << "top-ups show their count and cash only";
    EXPECT_TRUE(w.DBEdit_CSJE->isEnabled());

    // The initial cash typed follows into the total.
    w.DBEdit_CSJE->setText("");
    // Typed key by key because setText() does not emit textEdited. The total must follow during
    // typing: 285 + 15 = 300.
    QTest::keyClicks(w.DBEdit_CSJE, "15");
    EXPECT_EQ(w.DBEdit_QXJE->text(), "300.00");

    w.btJB->click();
    EXPECT_EQ(prompter.last().text, "请先填写[接班人]！");
    w.DBLookupComboboxEh_GBR->setCurrentIndex(1);
    EXPECT_EQ(w.DBEdit_GBR->text(), "李接班");
    w.Edit_Password->setText("wrong");
    w.btJB->click();
    EXPECT_EQ(prompter.last().text, "[密码]错,请重新填写!");
    w.Edit_Password->setText("pw2");
    // The answer must be set before the click: the question is asked and answered inside the
    // click's handler.
    prompter.answerNo();
    w.btJB->click();
    EXPECT_EQ(prompter.last().text, "您确信要交班吗？");
    EXPECT_EQ(db::scalar(conn(), "select count(*) from JBD_ZB").toInt(), 0);
    EXPECT_EQ(stampOf("XSD_ZB", "S1"), "");

    // The cash that stays in the drawer. It becomes Y02's initial cash and lowers the amount
    // handed over.
    QTest::keyClicks(w.DBEdit_LCXJ, "100");
    w.CheckBox1->setChecked(true);
    prompter.answerYes();
    w.btJB->click();
    EXPECT_EQ(prompter.last().text, "交(接)班成功！");
    EXPECT_EQ(stampOf("XSD_ZB", "S1"), w.handover().number());
    EXPECT_FALSE(w.btJB->isEnabled());
    EXPECT_FALSE(w.DBLookupComboboxEh_GBR->isEnabled());
    EXPECT_TRUE(w.btPrint->isEnabled());
    EXPECT_DOUBLE_EQ(initialCash("Y02"), 100);
    ASSERT_TRUE(QFile::exists(dir.filePath("jbd.pdf"))) << "ticked: printed at the confirmation";
    const QString text = testkit::PdfPageTexts(dir.filePath("jbd.pdf")).join("\n");
    EXPECT_TRUE(text.contains("交(接)班单")) << text.toStdString();
    EXPECT_TRUE(text.contains("李接班"));
    EXPECT_TRUE(text.contains("支付宝"));
    EXPECT_TRUE(text.contains("200")) << "cash handed over: 300 - 100";

    // Closing hands the session over.
    w.btTC->click();
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(dm->OperatorName, "李接班");
    // The tick for printing is remembered in the settings for the next handover.
    EXPECT_TRUE(dm->IniDefault->ReadBool("JBD", "print", false));
    report::CurrentPrinter() = report::PrinterChoice();
}

// A new installation where nobody published a format: a cashier on global formats prints the
// handover as it ships, previewed as its row says.
TEST_P(ShiftHandoverTest, WithNothingChosenTheHandoverPrintsItsShippedFormat)
{
    db::exec(conn(), "update BM_YG set PrintFormatDJ='2' where BM='Y01'");
    QTemporaryDir dir;
    report::CurrentPrinter().outputFile = dir.filePath("jbd.pdf");
    // With posts limited, Y02 is the only row after the empty one, so index 1 below selects that
    // employee.
    dm->Settings.Limit_GW = true;
    TFormXS_JBD w(nullptr, *dm, "前台");
    w.DBLookupComboboxEh_GBR->setCurrentIndex(1);
    w.Edit_Password->setText("pw2");
    prompter.answerYes();
    w.btJB->click();
    ASSERT_EQ(prompter.last().text, "交(接)班成功！");
    bool previewed = false;
    // Must be registered before the click, which does not return while the preview is open. The
    // hook prints and then rejects the dialog, and that lets the click finish.
    testkit::onNextModal([&](QWidget* preview) {
        previewed = true;
        preview->findChild<QPushButton*>("btnPrint")->click();
        static_cast<QDialog*>(preview)->reject();
    });
    prompter.clear();
    w.btPrint->click();
    EXPECT_TRUE(previewed);
    EXPECT_EQ(prompter.count(), 0) << prompter.texts().join('|').toStdString();
    ASSERT_TRUE(QFile::exists(dir.filePath("jbd.pdf")));
    const QString text = testkit::PdfPageTexts(dir.filePath("jbd.pdf")).join("\n");
    EXPECT_TRUE(text.contains("交(接)班单")) << text.toStdString();
    EXPECT_TRUE(text.contains("李接班"));
    report::CurrentPrinter() = report::PrinterChoice();
}

// Escape before a confirmation ends the window as rejected. The operator stays, and neither a log
// entry nor a handover is written.
TEST_P(ShiftHandoverTest, ClosingWithoutConfirmingSwitchesNobody)
{
    TFormXS_JBD w(nullptr, *dm, "前台");
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_EQ(w.result(), QDialog::Rejected);
    EXPECT_EQ(dm->OperatorName, "张收银");
    EXPECT_EQ(db::scalar(conn(), "select count(*) from GG_LOG").toInt(), 0);
    EXPECT_EQ(db::scalar(conn(), "select count(*) from JBD_ZB").toInt(), 0);
}

TEST_P(ShiftHandoverTest, TheKeyboardLeadsFromTheSuccessorToTheConfirmation)
{
    TFormXS_JBD w(nullptr, *dm, "前台");
    w.show();
    w.activateWindow();
    // Focus checks need an active window: QApplication::focusWidget() returns null without one.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    EXPECT_EQ(QApplication::focusWidget(), w.DBLookupComboboxEh_GBR) << "the successor box first";
    w.DBLookupComboboxEh_GBR->setCurrentIndex(w.DBLookupComboboxEh_GBR->findData("Y02"));

    // Enter goes on from box to box and, on the confirm button, confirms.
    w.Edit_Password->setFocus();
    QTest::keyClicks(w.Edit_Password, "pw2");
    QTest::keyClick(w.Edit_Password, Qt::Key_Return);
    // The first Enter only moves the focus. It must not confirm by itself, or the question would
    // appear while the password is still being typed.
    ASSERT_EQ(QApplication::focusWidget(), w.btJB);
    // Refused, so the test proves that Enter reaches the question without storing a handover.
    prompter.answerNo();
    QTest::keyClick(w.btJB, Qt::Key_Return);
    ASSERT_GT(prompter.count(), 0);
    EXPECT_EQ(prompter.last().text, "您确信要交班吗？");
    EXPECT_EQ(db::scalar(conn(), "select count(*) from JBD_ZB").toInt(), 0);
}

// An empty list must not shrink the box: its width has to hold a code and a name, measured in the
// box's own font. Confirming is refused with the same message as when no successor was chosen.
TEST_P(ShiftHandoverTest, WithNobodyToTakeOverTheSuccessorBoxStaysReadableAndConfirmingIsRefused)
{
    dm->Settings.Limit_YG = true;
    dm->OperatorDept = "99";  // no other employee in this department
    TFormXS_JBD w(nullptr, *dm, "前台");
    w.show();
    // The window must be shown first, since the layout gives the box its real width only then.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_EQ(w.DBLookupComboboxEh_GBR->count(), 1) << "the empty row only";
    const int codeAndName = w.DBLookupComboboxEh_GBR->fontMetrics().horizontalAdvance("Y0001 张三丰");
    EXPECT_GE(w.DBLookupComboboxEh_GBR->width(), codeAndName);
    w.btJB->click();
    EXPECT_EQ(prompter.last().text, "请先填写[接班人]！");
    EXPECT_EQ(db::scalar(conn(), "select count(*) from JBD_ZB").toInt(), 0);
}

TEST_P(ShiftHandoverTest, F8OpensTheDrawerAndATicketLayoutPrintsTheStoredHandover)
{
    QTemporaryDir dir;
    // A pair of connected terminals stands in for the drawer's port: the program writes to one end
    // and the test reads the other. It needs socat on the machine.
    testkit::PtyPair pty(dir.path());
    ASSERT_TRUE(pty.started) << "socat";
    dm->IniDefault->WriteString("Ports", "LPT1", pty.a);
    dm->Settings.QXFS = "LPT1";
    dm->Settings.QXSTR = "05:Chr(27)+'p'+Chr(0)+Chr(60)+Chr(255)";
    // The operator's own format of the handover: a ticket layout to a device file.
    db::exec(conn(), "update BM_YG set PrintFormatDJ='1' where BM='Y01'");
    const QString layout = dir.filePath("jbd.mvf");
    {
        IniFile ini(layout, IniFile::Encoding::Gbk);
        // The layout names the port LPT2, and the Ports section of the settings maps that name to
        // a file below. The ticket's bytes can so be read back from disk.
        ini.WriteString("Public", "XPPort", "LPT2");
        ini.WriteString("Title", "Count", "1");
        ini.WriteString("Title", "T0", "交班 [jbr] 接班 [gbr]");
        ini.WriteString("Data", "Count", "1");
        // A single data row in the layout is repeated for each settlement line of the handover,
        // while the title is printed with the header's values.
        ini.WriteString("Data", "D0", "[jsfs_jb] [jsje_jb]");
        ini.WriteString("Footer", "Count", "0");
    }
    dm->IniPrintFormat->WriteString("JBD", "FileName", layout);
    dm->IniPrintFormat->WriteBool("JBD", "Preview", false);
    dm->IniDefault->WriteString("Ports", "LPT2", dir.filePath("ticket.out"));

    TFormXS_JBD w(nullptr, *dm, "后台");
    QTest::keyClick(&w, Qt::Key_F8);
    // The five characters of the setting as bytes: 27 is 1B, p is 70, then 00, 60 is 3C and 255 is
    // FF. The length is given explicitly because the zero byte would otherwise end the text.
    EXPECT_EQ(pty.read(5), QByteArray("\x1B\x70\x00\x3C\xFF", 5));

    w.DBLookupComboboxEh_GBR->setCurrentIndex(w.DBLookupComboboxEh_GBR->findData("Y02"));
    w.Edit_Password->setText("pw2");
    prompter.answerYes();
    w.btJB->click();
    ASSERT_EQ(prompter.last().text, "交(接)班成功！");
    EXPECT_FALSE(QFile::exists(dir.filePath("ticket.out"))) << "not ticked: nothing printed yet";
    w.btPrint->click();
    QFile out(dir.filePath("ticket.out"));
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    // The ticket is written in GBK, so it has to be decoded before it can be compared with the
    // test's texts.
    const QString text = QStringDecoder("GBK").decode(out.readAll());
    EXPECT_TRUE(text.contains("交班 张收银 接班 李接班")) << text.toStdString();
    EXPECT_TRUE(text.contains("微信 -15.00")) << text.toStdString();
}

// The same breakdown is reached in two ways, by a double click in the records and by number
// through the document opener. Both must show exactly the lines stored in JBD_MX.
TEST_P(ShiftHandoverTest, AStoredHandoversSettlementBreakdownOpensFromItsRecordAndByNumber)
{
    FormDM = dm.get();
    dm->LoginName = "admin";
    shift::Handover h(*dm);
    h.Open();
    h.Confirm("Y02", "李接班");
    const QString n = h.number();
    RegisterShiftBreakdown();
    // Runs at every exit from the test, also when an ASSERT returns early, so the registration
    // does not reach the tests that follow.
    const auto unregister = qScopeGuard([] {
        WindowRegistry::Unregister("TFormXS204");
        WindowRegistry::UnregisterBillOpener("TFormXS204");
    });
    // What the breakdown shows, read off its grid: the title and each line's shown cells.
    struct Shown {
        QString title;
        QStringList rows;
        // Starts as true, and opened as false, so a dialog that never appeared cannot pass for a
        // read-only one.
        bool editable = true;
        bool opened = false;
    };
    // Builds the hook for the next modal dialog. It keeps a reference to the given Shown, which
    // must live until the dialog has closed.
    auto read = [](Shown& into) {
        return [&into](QWidget* w) {
            auto* d = qobject_cast<TFormXS204*>(w);
            // An ASSERT in here leaves only the hook and not the test. That is why the test itself
            // checks opened afterwards.
            ASSERT_NE(d, nullptr);
            into.opened = true;
            into.title = d->windowTitle();
            QTableView* v = d->DBGridEh1->view();
            into.editable = v->editTriggers() != QAbstractItemView::NoEditTriggers;
            for (int r = 0; r < v->model()->rowCount(); ++r) {
                QStringList cells;
                for (const char* f : {"BM", "MC", "SK", "TK", "YE"})
                    cells << d->DBGridEh1->cellText(v->model()->index(r, d->DBGridEh1->columnOf(f)));
                into.rows << cells.join(' ');
            }
            // Ends the dialog; without it the call that opened it would not return.
            QTest::keyClick(w, Qt::Key_Escape);
        };
    };
    // Builds the expected rows from the table in the form the grid shows them: amounts with two
    // decimals, null as an empty cell. The line of method 03 has no SK, so two spaces stand
    // between its name and 15.00.
    const QStringList stored = [&] {
        QStringList out;
        db::Query q(conn(), "select BM, MC, SK, TK, YE from JBD_MX where ID=:id order by XH");
        q.bind("id", n).exec();
        while (q.next()) {
            QStringList cells{q.value(0).toString(), q.value(1).toString()};
            for (int i = 2; i < 5; ++i)
                cells << (q.value(i).isNull() ? QString() : QString::number(q.value(i).toDouble(), 'f', 2));
            out << cells.join(' ');
        }
        return out;
    }();
    ASSERT_EQ(stored.size(), 4);

    // From the handover records: the record of the day, opened by a double click.
    TFormXS201 records(nullptr, *dm);
    ASSERT_EQ(records.table().count(), 1);
    Shown fromRecords;
    testkit::onNextModal(read(fromRecords));
    QTableView* list = records.DBGridEh1->view();
    list->setCurrentIndex(list->model()->index(0, 0));
    // The signal is handled before this statement returns, including the whole run of the dialog,
    // so fromRecords is filled on the next line.
    Q_EMIT list->doubleClicked(list->currentIndex());
    ASSERT_TRUE(fromRecords.opened);
    EXPECT_EQ(fromRecords.title, "交(接)班单结算情况  单号：" + n);
    EXPECT_EQ(fromRecords.rows, stored);
    EXPECT_FALSE(fromRecords.editable);

    // By number through the document opener; a number without lines shows an empty grid.
    Shown byNumber;
    testkit::onNextModal(read(byNumber));
    WindowRegistry::OpenBillForm("JBD_ZB", n, 0);
    ASSERT_TRUE(byNumber.opened);
    EXPECT_EQ(byNumber.rows, stored);
    Shown none;
    testkit::onNextModal(read(none));
    // An unknown number is no error: the dialog opens with its title and no rows, and no message
    // is shown.
    WindowRegistry::OpenBillForm("JBD_ZB", "X9999", 0);
    ASSERT_TRUE(none.opened);
    EXPECT_EQ(none.title, "交(接)班单结算情况  单号：X9999");
    EXPECT_TRUE(none.rows.isEmpty());
    EXPECT_EQ(prompter.count(), 0);
}

// The tests above are parameterized by database kind and run only through this instantiation.
INSTANTIATE_BOTH_KINDS(ShiftHandoverTest);
