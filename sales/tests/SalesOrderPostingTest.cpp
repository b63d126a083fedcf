#include "SalesDeliveryPosting.h"
#include "SalesKinds.h"
#include "SalesOrderPosting.h"
#include "XS_BHDForm.h"
#include "XS_DHDForm.h"

#include "DataModuleTest.h"
#include "LockMeeting.h"
#include "SellerLogin.h"
#include "db/Db.h"
#include "docs/DocumentHelpers.h"

#include <QElapsedTimer>
#include <atomic>
#include <thread>

using namespace sales;
using namespace documents;

namespace {

// Store PD1 with batch B1 of Y1 (10 at 5); the customer C1 with nothing prepaid; the order D1 of
// department PD1 for C1: Y1 in two lines (3 and 2), Y2 (4) and Y3 not kept in stock, 50 prepaid.
class SalesOrderPostingTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->OperatorName = "张三";
        dm->OperatorCode = "E0";
        dm->SessionDate = QDate(2024, 5, 6);
        db::exec(conn(), "insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG) values ('PD1', '销售部', '*', 0, '自营', 'T')");
        db::exec(conn(), "insert into BM_YP (BM, MC, QY_FLAG, YXQX, CB_FLAG) values ('Y1', '阿莫西林', 'T', 360, 'A'), "
                         "('Y2', '阿司匹林', 'T', 0, 'M'), ('Y3', '棉签', 'T', 0, 'N')");
        db::exec(conn(), "insert into BM_WLDW (BM, MC, DWLX, QY_FLAG, YUFYE, YINFYE, YINSYE, YUSYE, WLYE) values "
                         "('C1', '王客户', 2, 'T', 0, 0, 0, 0, 0)");
        db::exec(conn(), "insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH, KCSL, KYSL, YDSL, KCJE, CBJJ, ZT) values "
                         "('PD1', 'K1', '常温库', 'Y1', 'B1', 'R1', 10, 10, 0, 50, 5, 0)");
        storeOrder("D1", 50);
    }
    void storeOrder(const QString& id, const QVariant& prepaid, const QString& department = "PD1")
    {
        db::exec(conn(), "insert into XDD_ZB (ID, RQ, DWBM, DWMC, BMBM, BMMC, JBRBM, JSFSBM, ZDR, SH, YJS, LX, ZY) values (:id, "
                         "'2024-05-06 09:30:00', 'C1', '王客户', :bm, '销售部', 'E0', '01', '张三', 'F', :yjs, '批发', '订货')",
                 {{"id", id}, {"yjs", prepaid}, {"bm", department}});
        db::exec(conn(), "insert into XDD_MX (ID, NB, XH, YPBM, YPMC, CB, SL, YFSL, WFSL) values "
                         "(:id, 1, 1, 'Y1', '阿莫西林', 'A', 3, 0, 3), (:id, 2, 2, 'Y2', '阿司匹林', 'M', 4, 0, 4), "
                         "(:id, 3, 3, 'Y3', '棉签', 'N', 1, 0, 1), (:id, 4, 4, 'Y1', '阿莫西林', 'A', 2, 0, 2)",
                 {{"id", id}});
    }
    std::unique_ptr<GoodsDocument> order(const QString& id = "D1")
    {
        auto d = std::make_unique<GoodsDocument>(MakeDocumentContext(*dm, nullptr), SalesOrderKind());
        EXPECT_EQ(d->Load(id), GoodsDocument::LoadResult::Loaded);
        return d;
    }
    // A stored note X1 of 4 of Y1 from B1, filled from the order D1.
    void storeNote(const QString& department = "PD1")
    {
        db::exec(conn(), "insert into XSD_ZB (ID, RQ, DWBM, BMBM, JBRBM, JSFSBM, ZDR, SH, YJS, XJS, EJS, WJS, ID_DHD, LX, PJLX, "
                         "SKQX, ZY) values ('X1', '2024-05-06 10:00:00', 'C1', :bm, 'E0', '01', '张三', 'F', 0, 0, 0, 0, 'D1', "
                         "'批发', '0', 0, '销售出库')",
                 {{"bm", department}});
        db::exec(conn(), "insert into XSD_MX (ID, NB, XH, YPBM, CB, CKBM, CKMC, SCPH, RKPH, SL, XSCB) values "
                         "('X1', 1, 1, 'Y1', 'A', 'K1', '常温库', 'B1', 'R1', 4, 20)");
    }
    // The note's kind, posting on the stock department its window resolved.
    DocKind noteKind(const QString& stock = "PD1")
    {
        SalesDeliveryRules rules = MakeSalesDeliveryRules(dm->Settings);
        rules.stockDepartment = [stock] { return stock; };
        DocKind k = DeliveryNoteKind();
        UseSalesDeliveryRules(k, rules);
        return k;
    }
    // An approval or reversal on a workstation of its own: empty when it went through.
    static testkit::LockWork posting(const DocKind& kind, const char* id, bool approve)
    {
        return [kind, id, approve](db::Connection& c) -> QString {
            DocumentContext ctx{c, "张三", "E0", "", "01", QDate(2024, 5, 6), {}, {}, {}, {}, {}};
            ctx.showPostMessages = [] { return false; };
            GoodsDocument d(ctx, kind);
            d.Load(id);
            return approve ? (d.Approve(nullptr).ok ? QString() : "refused") : (d.Unapprove(nullptr).ok ? QString() : "refused");
        };
    }
    // The reservation rows, the order's state and the customer's advance.
    QString effects()
    {
        QStringList out;
        db::Query s(conn(), "select YPBM, CKMC, SCPH, RKPH, KCSL, KYSL, YDSL, KCJE from KC_KCDTB where CKBM='' "
                            "order by YPBM, SCPH");
        s.exec();
        while (s.next())
            out << QString("%1/%2/%3/%4:%5/%6/%7/%8")
                       .arg(s.value(0).toString(), s.value(1).toString(), s.value(2).toString(), s.value(3).toString())
                       .arg(s.value(4).toDouble())
                       .arg(s.value(5).toDouble())
                       .arg(s.value(6).toDouble())
                       .arg(s.value(7).toDouble());
        db::Query h(conn(), "select ID, SH, WJS from XDD_ZB order by ID");
        h.exec();
        while (h.next())
            out << QString("%1:%2/%3").arg(h.value(0).toString(), h.value(1).toString(),
                                           h.value(2).isNull() ? "null" : QString::number(h.value(2).toDouble()));
        out << "YUSYE " + QString::number(db::scalar(conn(), "select YUSYE from BM_WLDW where BM='C1'").toDouble()) +
                   " WLYE " + QString::number(db::scalar(conn(), "select WLYE from BM_WLDW where BM='C1'").toDouble());
        return out.join(" | ");
    }
};

// Lines of a medicine share its reservation row, a line not kept in stock reserves nothing, the
// prepayment becomes the open amount and the customer's advance; the reversal takes it all back
// and a second approval moves exactly what the first did. An existing reservation row keeps its
// warehouse name.
TEST_P(SalesOrderPostingTest, ApproveReverseApprove)
{
    const QString before = effects();
    ASSERT_EQ(before, "D1:F/0 | YUSYE 0 WLYE 0");
    auto d = order();
    ASSERT_TRUE(d->Approve(nullptr).ok) << prompter.texts().join('|').toStdString();
    const QString once = effects();
    EXPECT_EQ(once, "Y1/预定/D1/:0/-5/5/0 | Y2/预定/D1/:0/-4/4/0 | D1:T/50 | YUSYE 50 WLYE -50");
    EXPECT_EQ(db::scalar(conn(), "select SHR from XDD_ZB where ID='D1'").toString(), "张三");
    EXPECT_EQ(db::scalar(conn(), "select KCSL from KC_KCDTB where SCPH='B1'").toDouble(), 10) << "stock itself untouched";

    ASSERT_TRUE(d->Unapprove(nullptr).ok) << prompter.texts().join('|').toStdString();
    EXPECT_EQ(effects(), "Y1/预定/D1/:0/0/0/0 | Y2/预定/D1/:0/0/0/0 | D1:F/50 | YUSYE 0 WLYE 0");
    db::exec(conn(), "update KC_KCDTB set CKMC='旧名' where YPBM='Y2' and SCPH='D1'");
    ASSERT_TRUE(d->Approve(nullptr).ok) << prompter.texts().join('|').toStdString();
    EXPECT_EQ(effects(), QString(once).replace("Y2/预定", "Y2/旧名"));
}

// Lines stored in odd shapes reserve as the usual ones: only an upper-case "N" is not kept in
// stock, a line without a cost method is, and a line without a quantity still makes its
// medicine's row but adds nothing to it.
TEST_P(SalesOrderPostingTest, OddlyStoredLinesReserveAsTheUsualOnes)
{
    db::exec(conn(), "update XDD_MX set CB=null where ID='D1' and NB=2");
    db::exec(conn(), "insert into XDD_MX (ID, NB, XH, YPBM, YPMC, CB, SL, YFSL, WFSL) values "
                     "('D1', 5, 5, 'Y2', '阿司匹林', 'M', null, 0, 0), ('D1', 6, 6, 'Y3', '棉签', 'n', null, 0, 0)");
    {
        db::Transaction t(conn());
        sales::PostSalesOrder(conn(), "D1", true);
        t.commit();
    }
    EXPECT_EQ(effects(), "Y1/预定/D1/:0/-5/5/0 | Y2/预定/D1/:0/-4/4/0 | Y3/预定/D1/:0/0/0/0 | D1:F/50 | YUSYE 50 WLYE -50");
}

// One posting makes one reservation row (a medicine's two lines, reserved together) beside a row
// it finds: the found row keeps its name and the made one gets its own, and the reversal takes
// back exactly what went.
TEST_P(SalesOrderPostingTest, TwoLinesReachAMadeRowBesideAFoundOne)
{
    db::exec(conn(), "insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH, KCSL, KYSL, YDSL, KCJE, CBJJ, ZT) values "
                     "('PD1', '', '旧名', 'Y2', 'D1', '', 0, 0, 0, 0, 0, 0)");
    const auto post = [&](bool approve) {
        db::Transaction t(conn());
        sales::PostSalesOrder(conn(), "D1", approve);
        t.commit();
    };
    post(true);
    EXPECT_EQ(effects(), "Y1/预定/D1/:0/-5/5/0 | Y2/旧名/D1/:0/-4/4/0 | D1:F/50 | YUSYE 50 WLYE -50");
    post(false);
    EXPECT_EQ(effects(), "Y1/预定/D1/:0/0/0/0 | Y2/旧名/D1/:0/0/0/0 | D1:F/50 | YUSYE 0 WLYE 0");
}

// Without a prepayment (0 or none) the open amount stays empty and the customer is not touched,
// even when the customer's row is gone; with one, a customer without a row refuses the approval.
TEST_P(SalesOrderPostingTest, ThePrepaymentMovesTheAdvance)
{
    struct Case {
        const char* name;
        QVariant prepaid;
        bool customerGone;
        const char* refusal;  // empty: approved
        const char* after;
    };
    const Case cases[] = {
        {"nothing prepaid", 0, false, "", "D2:T/null | YUSYE 0 WLYE 0"},
        {"no prepayment", QVariant(QMetaType(QMetaType::Double)), true, "", "D2:T/null | YUSYE 0 WLYE 0"},
        {"prepaid, customer gone", 20, true, "审核通过失败！原因：客户(C1)不存在！", "D2:F/0 | YUSYE 0 WLYE 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db::exec(conn(), "delete from XDD_ZB");
        db::exec(conn(), "delete from XDD_MX");
        db::exec(conn(), "delete from KC_KCDTB where CKBM=''");
        storeOrder("D2", c.prepaid);
        if (c.customerGone)
            db::exec(conn(), "update BM_WLDW set BM='C9' where BM='C1'");
        auto d = order("D2");
        prompter.clear();
        EXPECT_EQ(d->Approve(nullptr).ok, !*c.refusal);
        if (*c.refusal) {
            EXPECT_EQ(prompter.texts(), QStringList{c.refusal});
        }
        db::exec(conn(), "update BM_WLDW set BM='C1' where BM='C9'");
        QString reserved = effects();
        reserved = reserved.mid(reserved.indexOf("D2:"));
        EXPECT_EQ(reserved, c.after);
        if (*c.refusal) {
            EXPECT_EQ(db::scalar(conn(), "select count(*) from KC_KCDTB where CKBM=''").toInt(), 0) << "nothing reserved";
        }
    }
}

// Booked, its prepayment partly used, or delivered from, after this workstation loaded the order:
// the reversal is refused and nothing moves.
TEST_P(SalesOrderPostingTest, ReversalRefusedWhenBookedUsedOrDelivered)
{
    struct Case {
        const char* change;
        const char* refusal;
    };
    const Case cases[] = {
        {"update XDD_ZB set PZH='V1' where ID='D1'", "该单已记帐，取消审核前，请先反记帐(编制)！"},
        {"update XDD_ZB set WJS=30 where ID='D1'", "该单已有其它相关结算记录，不能取消审核！"},
        {"update XDD_MX set YFSL=1, WFSL=2 where ID='D1' and NB=1", "该单已有发货记录，不能取消审核！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        db::exec(conn(), "delete from XDD_ZB");
        db::exec(conn(), "delete from XDD_MX");
        db::exec(conn(), "delete from KC_KCDTB where CKBM=''");
        db::exec(conn(), "update BM_WLDW set YUSYE=0, WLYE=0");
        storeOrder("D1", 50);
        ASSERT_TRUE(order()->Approve(nullptr).ok);
        DocumentContext ctx = MakeDocumentContext(*dm, nullptr);
        GoodsDocument d(ctx, SalesOrderKind());
        d.Load("D1");
        auto other = database().connect();
        db::exec(*other, c.change);
        const QString approved = effects();
        prompter.clear();
        EXPECT_FALSE(d.Unapprove(nullptr).ok);
        EXPECT_EQ(prompter.texts(), QStringList{c.refusal});
        EXPECT_EQ(effects(), approved);
    }
}

// A delivery note released from the order and the order's reversal at the same moment, both
// waiting at the order's reservation row: the reversal, claimed while nothing was delivered yet,
// sees the note's delivery once it holds the row and is refused; the row keeps the note's release.
// The note's own reversal beside the order's: the order, delivered from when it was claimed, stays
// approved, and the row gets back exactly what the note released; then the order reverses to
// nothing reserved.
TEST_P(SalesOrderPostingTest, ReleaseAndReversalAtOnce)
{
    if (database().kind() != db::Kind::PostgreSQL)
        GTEST_SKIP() << "a file set has no row locks to meet at";
    ASSERT_TRUE(order()->Approve(nullptr).ok);
    db::exec(conn(), "insert into XSD_ZB (ID, RQ, DWBM, BMBM, JBRBM, JSFSBM, ZDR, SH, YJS, XJS, EJS, WJS, ID_DHD, LX, PJLX, SKQX, "
                     "ZY) values ('X1', '2024-05-06 10:00:00', 'C1', 'PD1', 'E0', '01', '张三', 'F', 0, 0, 0, 0, 'D1', '批发', "
                     "'0', 0, '销售出库')");
    db::exec(conn(), "insert into XSD_MX (ID, NB, XH, YPBM, CB, CKBM, CKMC, SCPH, RKPH, SL, XSCB) values "
                     "('X1', 1, 1, 'Y1', 'A', 'K1', '常温库', 'B1', 'R1', 4, 20)");
    SalesDeliveryRules rules = MakeSalesDeliveryRules(dm->Settings);
    DocKind noteKind = DeliveryNoteKind();
    UseSalesDeliveryRules(noteKind, rules);
    auto work = [](const DocKind& kind, const char* id, bool approve) {
        return [kind, id, approve](db::Connection& c) -> QString {
            DocumentContext ctx{c, "张三", "E0", "", "01", QDate(2024, 5, 6), {}, {}, {}, {}, {}};
            ctx.showPostMessages = [] { return false; };
            GoodsDocument d(ctx, kind);
            d.Load(id);
            return approve ? (d.Approve(nullptr).ok ? QString() : "refused") : (d.Unapprove(nullptr).ok ? QString() : "refused");
        };
    };
    auto hold = [](db::Connection& c) {
        db::exec(c, "select YDSL from KC_KCDTB where YPBM='Y1' and SCPH='D1' for update");
    };
    const DocKind orderKind = SalesOrderKind();
    auto out = testkit::MeetAtHeldRow(database(), hold, work(noteKind, "X1", true), work(orderKind, "D1", false));
    EXPECT_EQ(out.first, "");
    EXPECT_EQ(out.second, "refused");
    // 3 of the note's 4 were open on the order's first line of Y1.
    EXPECT_EQ(effects(), "Y1/预定/D1/:0/-2/2/0 | Y2/预定/D1/:0/-4/4/0 | D1:T/50 | YUSYE 50 WLYE -50");

    out = testkit::MeetAtHeldRow(database(), hold, work(noteKind, "X1", false), work(orderKind, "D1", false));
    EXPECT_EQ(out.first, "");
    EXPECT_EQ(out.second, "refused");
    EXPECT_EQ(effects(), "Y1/预定/D1/:0/-5/5/0 | Y2/预定/D1/:0/-4/4/0 | D1:T/50 | YUSYE 50 WLYE -50");
    EXPECT_EQ(db::scalar(conn(), "select sum(YFSL) from XDD_MX where ID='D1'").toDouble(), 0);
    ASSERT_TRUE(order()->Unapprove(nullptr).ok) << prompter.texts().join('|').toStdString();
    EXPECT_EQ(effects(), "Y1/预定/D1/:0/0/0/0 | Y2/预定/D1/:0/0/0/0 | D1:F/50 | YUSYE 0 WLYE 0");
}

// A note filled from an order that was reversed before the note's approval releases nothing and
// delivers nothing: the reservation rows and the order's lines stay as the reversal left them,
// and the note's own reversal gives nothing back. Also when the two meet at the reservation row
// with the order's reversal first: the note sees the order reversed once it gets to it.
TEST_P(SalesOrderPostingTest, ANoteReleasesOnlyFromAnApprovedOrder)
{
    const char* const reversed = "Y1/预定/D1/:0/0/0/0 | Y2/预定/D1/:0/0/0/0 | D1:F/50 | YUSYE 0 WLYE 0";
    for (const bool atOnce : {false, true}) {
        SCOPED_TRACE(atOnce ? "at once" : "one after the other");
        if (atOnce && database().kind() != db::Kind::PostgreSQL)
            continue;  // a file set has no row locks to meet at
        for (const char* t : {"XSD_ZB", "XSD_MX", "XDD_ZB", "XDD_MX"})
            db::exec(conn(), QString("delete from ") + t);
        db::exec(conn(), "delete from KC_KCDTB where CKBM=''");
        db::exec(conn(), "update KC_KCDTB set KCSL=10, KYSL=10, KCJE=50 where SCPH='B1'");
        db::exec(conn(), "update BM_WLDW set YUSYE=0, WLYE=0");
        storeOrder("D1", 50);
        ASSERT_TRUE(order()->Approve(nullptr).ok) << prompter.texts().join('|').toStdString();
        storeNote();
        const DocKind note = noteKind();
        if (atOnce) {
            auto hold = [](db::Connection& c) {
                db::exec(c, "select YDSL from KC_KCDTB where YPBM='Y1' and SCPH='D1' for update");
            };
            const auto out = testkit::MeetAtHeldRow(database(), hold, posting(SalesOrderKind(), "D1", false),
                                                    posting(note, "X1", true));
            EXPECT_EQ(out.first, "");
            EXPECT_EQ(out.second, "");
        } else {
            ASSERT_TRUE(order()->Unapprove(nullptr).ok) << prompter.texts().join('|').toStdString();
            ASSERT_EQ(posting(note, "X1", true)(conn()), "");
        }
        EXPECT_EQ(db::scalar(conn(), "select SH from XSD_ZB where ID='X1'").toString(), "T");
        EXPECT_EQ(db::scalar(conn(), "select KCSL from KC_KCDTB where SCPH='B1'").toDouble(), 6);
        EXPECT_EQ(effects(), reversed);
        EXPECT_EQ(db::scalar(conn(), "select sum(YFSL) from XDD_MX where ID='D1'").toDouble(), 0);
        EXPECT_EQ(db::scalar(conn(), "select sum(WFSL) from XDD_MX where ID='D1'").toDouble(), 10);

        // Approved again, the order has its reservation back; the note's reversal leaves it.
        ASSERT_TRUE(order()->Approve(nullptr).ok) << prompter.texts().join('|').toStdString();
        const QString approved = effects();
        ASSERT_EQ(posting(note, "X1", false)(conn()), "");
        EXPECT_EQ(effects(), approved);
        EXPECT_EQ(db::scalar(conn(), "select sum(YFSL) from XDD_MX where ID='D1'").toDouble(), 0);
    }
}

// An order's reversal that meets a delivery from it (one that holds the reservation row first and
// raises a line's delivered quantity) is refused as soon as it holds the rows: it never goes on
// to wait for a medicine that another workstation holds while it keeps the reservation rows.
TEST_P(SalesOrderPostingTest, ARefusedReversalWaitsForNoMedicine)
{
    if (database().kind() != db::Kind::PostgreSQL)
        GTEST_SKIP() << "a file set has no row locks to meet at";
    ASSERT_TRUE(order()->Approve(nullptr).ok);
    // Available stock beside the reservation, so the reversal would lift the row above 0 and
    // with it the medicine's stock mark.
    db::exec(conn(), "update KC_KCDTB set KYSL=-4 where YPBM='Y1' and SCPH='D1'");
    std::atomic<bool> held{false}, delivered{false}, waited{false};
    // The delivery as a note makes it: the reservation row, then the order's line.
    auto delivery = [&delivered](db::Connection& c) -> QString {
        db::Transaction t(c);
        db::exec(c, "select YDSL from KC_KCDTB where YPBM='Y1' and SCPH='D1' for update");
        db::exec(c, "update KC_KCDTB set YDSL=2, KYSL=-1 where YPBM='Y1' and SCPH='D1'");
        db::exec(c, "update XDD_MX set YFSL=4, WFSL=-1 where ID='D1' and NB=1");
        t.commit();
        delivered = true;
        return {};
    };
    // Another workstation holds the medicine and watches whether anyone waits once the delivery
    // is in.
    std::thread medicine([&] {
        auto m = database().connect();
        auto watcher = database().connect();
        const auto waiting = [&] {
            return db::scalar(*watcher, "select count(*) from pg_stat_activity where datname=current_database() and "
                                        "wait_event_type='Lock'")
                .toInt();
        };
        db::Transaction t(*m);
        db::exec(*m, "select BM from BM_YP where BM='Y1' for update");
        held = true;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 10000 && !delivered)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        QElapsedTimer after;
        after.start();
        while (after.elapsed() < 1500 && waiting() > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        waited = after.elapsed() >= 1500;
    });
    while (!held)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    auto hold = [](db::Connection& c) { db::exec(c, "select YDSL from KC_KCDTB where YPBM='Y1' and SCPH='D1' for update"); };
    const auto out = testkit::MeetAtHeldRow(database(), hold, delivery, posting(SalesOrderKind(), "D1", false));
    medicine.join();
    EXPECT_EQ(out.first, "");
    EXPECT_EQ(out.second, "refused");
    EXPECT_FALSE(waited) << "the refused reversal waited for the medicine";
    EXPECT_EQ(effects(), "Y1/预定/D1/:0/-1/2/0 | Y2/预定/D1/:0/-4/4/0 | D1:T/50 | YUSYE 50 WLYE -50");
}

// An order of a clinic section reserves on the section's store, where a note from it, posting on
// the same stock department, finds the rows and releases them.
TEST_P(SalesOrderPostingTest, ASectionsOrderReservesOnItsStore)
{
    db::exec(conn(), "insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG) values ('KS1', '内科', 'PD1', 1, '科室', 'T')");
    db::exec(conn(), "delete from XDD_ZB");
    db::exec(conn(), "delete from XDD_MX");
    storeOrder("D1", 50, "KS1");
    ASSERT_TRUE(order()->Approve(nullptr).ok) << prompter.texts().join('|').toStdString();
    EXPECT_EQ(db::scalar(conn(), "select count(*) from KC_KCDTB where CKBM='' and BMBM<>'PD1'").toInt(), 0);
    EXPECT_EQ(effects(), "Y1/预定/D1/:0/-5/5/0 | Y2/预定/D1/:0/-4/4/0 | D1:T/50 | YUSYE 50 WLYE -50");

    storeNote("KS1");
    QString stock = "KS1";
    ResolveStockDepartment(*dm, stock);
    ASSERT_EQ(posting(noteKind(stock), "X1", true)(conn()), "");
    EXPECT_EQ(db::scalar(conn(), "select KCSL from KC_KCDTB where SCPH='B1'").toDouble(), 6);
    // 3 of the note's 4 were open on the order's first line of Y1.
    EXPECT_EQ(effects(), "Y1/预定/D1/:0/-2/2/0 | Y2/预定/D1/:0/-4/4/0 | D1:T/50 | YUSYE 50 WLYE -50");
    EXPECT_EQ(db::scalar(conn(), "select sum(YFSL) from XDD_MX where ID='D1'").toDouble(), 4);
}

// The order window shows the customer's advance as the approval and the reversal leave it, and
// its buttons follow.
TEST_P(SalesOrderPostingTest, TheWindowShowsTheAdvanceAfterAPosting)
{
    LogInAsSeller(*dm);
    db::exec(conn(), "insert into BM_YG (BM, MC, QY_FLAG, BMBM, GW) values ('E0', '张三', 'T', 'PD1', '销售岗')");
    db::exec(conn(), "insert into BM_JSFS (BM, MC, LX, QY_FLAG) values ('01', '现金', 0, 'T')");
    dm->BillRights = "'XDD1','XDD2','XDD6','XDD7'";
    TFormXS_DHD w(nullptr, *dm, false);
    w.Edit_ID->setText("D1");
    w.Edit_IDExit();
    ASSERT_TRUE(w.document().isOpen());
    ASSERT_EQ(w.document().currentId(), "D1");
    EXPECT_TRUE(w.stYUSYE->text().isEmpty());
    prompter.clear();
    w.btOK->click();
    ASSERT_TRUE(w.document().approved()) << prompter.texts().join('|').toStdString();
    EXPECT_EQ(w.stYUSYE->text(), "50.00") << "the balances as stored now";
    EXPECT_FALSE(w.btOK->isEnabled());
    EXPECT_TRUE(w.btNotOK->isEnabled());
    w.btNotOK->click();
    ASSERT_FALSE(w.document().approved()) << prompter.texts().join('|').toStdString();
    EXPECT_TRUE(w.stYUSYE->text().isEmpty());
    EXPECT_TRUE(w.btOK->isEnabled());
}

// The request's approve button saves it before it asks for the right: an operator without the
// right still has it saved, unapproved; with the right it is approved by that operator.
TEST_P(SalesOrderPostingTest, ARequestIsSavedBeforeItsRight)
{
    LogInAsSeller(*dm);
    db::exec(conn(), "insert into BM_YG (BM, MC, QY_FLAG, BMBM, GW) values ('E0', '张三', 'T', 'PD1', '销售岗')");
    dm->LoginName = "zs";
    dm->BillRights = "'BHD1','BHD2'";
    std::unique_ptr<TFormXS_BHD> d(TFormXS_BHD::CreateFor(nullptr, *dm, "Q1", QString()));
    TReplenishmentForm& w = d->form();
    GoodsDocument& doc = w.document();
    ASSERT_TRUE(doc.isNew());
    doc.setHeaderValue("BMBM", "PD1");
    doc.setHeaderValue("JBRBM", "E0");
    doc.lines().setValue(0, "YPBM", "Y1");
    doc.lines().setValue(0, "YPMC", "阿莫西林");
    doc.lines().setValue(0, "SL", 6);
    prompter.clear();
    w.btOKClick();
    EXPECT_EQ(prompter.count(), 1) << prompter.texts().join('|').toStdString();
    EXPECT_TRUE(prompter.texts().value(0).contains("审核权")) << prompter.texts().join('|').toStdString();
    EXPECT_EQ(db::scalar(conn(), "select SH from BHD_ZB where ID='Q1'").toString(), "F");
    EXPECT_EQ(db::scalar(conn(), "select SL from BHD_MX where ID='Q1'").toDouble(), 6) << "saved";

    dm->BillRights = "'BHD1','BHD2','BHD6','BHD7'";
    prompter.clear();
    w.btOKClick();
    EXPECT_EQ(db::scalar(conn(), "select SH from BHD_ZB where ID='Q1'").toString(), "T");
    EXPECT_EQ(db::scalar(conn(), "select SHR from BHD_ZB where ID='Q1'").toString(), "张三");
    EXPECT_TRUE(doc.approved());
    w.btNotOKClick();
    EXPECT_EQ(db::scalar(conn(), "select SH from BHD_ZB where ID='Q1'").toString(), "F");
}

INSTANTIATE_BOTH_KINDS(SalesOrderPostingTest);

}  // namespace
