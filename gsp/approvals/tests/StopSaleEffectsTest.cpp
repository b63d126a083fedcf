// What the notices do to the rest of the system, on both kinds: once a stop-sale notice is approved
// the delivery note, the till and the transfer refuse the batch, the sales batch list refuses it and
// the medicine picker's "stopped only" list shows it; a release lets them post again. And two
// workstations approving one notice while a delivery note posts from the batch.
#include "GSP_NoticeForm.h"

#include "DataModuleTest.h"
#include "LockMeeting.h"
#include "MedicinePicking.h"
#include "StockPosting.h"
#include "db/Db.h"

#include <gtest/gtest.h>

#include <latch>
#include <thread>

namespace {

using namespace gsp;
using namespace documents;

const QString kLost = QStringLiteral("单据已被其他用户修改或删除。");

// Department 01: Y1 batch B1 in warehouses K1 and K2 (10 each), batch B2 in K1; Y2 elsewhere only.
class StopSaleEffectsTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->SessionDate = QDate(2026, 6, 1);
        dm->OperatorDept = "01";
        dm->OperatorCode = "E1";
        dm->OperatorName = QStringLiteral("张三");
        dm->MachineCode = "10";
        db::exec(conn(), "insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG) values ('01', '本店', '*', 0, '自营', 'T')");
        db::exec(conn(), "insert into BM_YP (BM, MC, QY_FLAG, LB, JP, CB_FLAG) values ('Y1', '阿莫西林胶囊', 'T', '01', "
                         "'AMXLJN', 'A'), ('Y2', '阿司匹林', 'T', '01', 'ASPL', 'A')");
        db::exec(conn(), "insert into KC_KCDTB (BMBM, CKBM, YPBM, SCPH, RKPH, KCSL, KYSL, KCJE, CBJJ, ZT) values "
                         "('01', 'K1', 'Y1', 'B1', 'R1', 10, 10, 50, 5, 0), ('01', 'K2', 'Y1', 'B1', 'R2', 10, 10, 50, 5, 0), "
                         "('01', 'K1', 'Y1', 'B2', 'R3', 10, 10, 50, 5, 0)");
    }
    // A saved notice of Y1's batch B1 in 01.
    QString notice(Notice& n)
    {
        n.Load(n.document().OfferNumber());
        RowSet m(conn());
        n.FindMedicines("Y1", false, m);
        EXPECT_EQ(m.count(), 1);
        n.TakeMedicine(m, 0);
        n.TakeBatch("B1");
        if (n.description().withReason)
            n.setValue("TSYY", QStringLiteral("抽检不合格"));
        n.Save(dm->SessionDate);
        return n.document().number();
    }
    static StockLine out(const QString& ckbm, const QString& rkph, double quantity)
    {
        StockLine l;
        l.BMBM = "01";
        l.CKBM = ckbm;
        l.YPBM = "Y1";
        l.SCPH = "B1";
        l.RKPH = rkph;
        l.CB = "A";
        l.quantity = quantity;
        l.value = quantity * 5;
        return l;
    }
    // One line posted by the kind's policy in its own transaction: its refusal, or empty.
    static QString post(db::Connection& c, StockKind kind, const StockLine& line)
    {
        try {
            StockPostingContext ctx{c, 2, false, false};
            const StockDocument doc{QStringLiteral("XSD"), QStringLiteral("X1"), true};
            db::Transaction t(c);
            LockStockRows(ctx, PolicyFor(kind), doc, {line});
            PostStockLine(ctx, PolicyFor(kind), doc, line);
            t.commit();
        } catch (const PostingError& e) {
            return e.text();
        }
        return {};
    }
    double available(const QString& ckbm, const QString& rkph)
    {
        return db::scalar(conn(), "select KYSL from KC_KCDTB where CKBM=:k and RKPH=:r", {{"k", ckbm}, {"r", rkph}})
            .toDouble();
    }
    QStringList stoppedOnlyList()
    {
        masterdata::MedicineListOptions o;
        o.stoppedOnly = true;
        const SqlFilter f = masterdata::MedicineListCondition(conn().dialect(), o);
        db::Query q(conn(), "select BM from BM_YP where " + f.sql + " order by BM");
        f.bindTo(q);
        q.exec();
        QStringList codes;
        while (q.next())
            codes << q.value(0).toString();
        return codes;
    }
    QString batchRefusal(const QString& rkph)
    {
        RowSet batches(conn());
        masterdata::OpenBatches(batches, "01", "K1", "Y1");
        for (int r = 0; r < batches.count(); ++r)
            if (batches.value(r, "RKPH").toString() == rkph)
                return masterdata::BatchRefusal(batches, r, "XSD", dm->SessionDate);
        return "missing";
    }
};

TEST_P(StopSaleEffectsTest, AStoppedBatchIsRefusedByTheDeliveryNoteTheTillAndTheTransferUntilItsRelease)
{
    const StockKind kinds[] = {StockKind::SalesDelivery, StockKind::TillSale, StockKind::TransferOut};
    EXPECT_EQ(stoppedOnlyList(), QStringList());
    Notice stop(*dm, StopSaleNotice());
    notice(stop);
    ASSERT_EQ(stop.ApproveNotice(true), QString());
    for (StockKind kind : kinds) {
        SCOPED_TRACE(int(kind));
        EXPECT_EQ(post(conn(), kind, out("K2", "R2", 1)), QStringLiteral("当前行的药品已经停售！"));
        EXPECT_EQ(available("K2", "R2"), 10);
        EXPECT_EQ(post(conn(), kind, out("K1", "R1", 1)), QStringLiteral("当前行的药品已经停售！"));
    }
    EXPECT_EQ(available("K1", "R1"), 10);
    EXPECT_EQ(batchRefusal("R1"), QStringLiteral("当前行的药品已禁售！")) << "the sales batch list";
    EXPECT_EQ(batchRefusal("R3"), QString()) << "another batch of the medicine sells";
    EXPECT_EQ(stoppedOnlyList(), QStringList{"Y1"}) << "the picker's stopped-only list";

    Notice release(*dm, ReleaseNotice());
    notice(release);
    ASSERT_EQ(release.ApproveNotice(true), QString());
    double left = 10;
    for (StockKind kind : kinds) {
        SCOPED_TRACE(int(kind));
        EXPECT_EQ(post(conn(), kind, out("K1", "R1", 1)), QString());
        EXPECT_EQ(available("K1", "R1"), --left);
    }
    EXPECT_EQ(batchRefusal("R1"), QString());
    EXPECT_EQ(stoppedOnlyList(), QStringList());

    // The release unapproved: stopped again.
    ASSERT_EQ(release.ApproveNotice(false), QString());
    EXPECT_EQ(post(conn(), StockKind::SalesDelivery, out("K2", "R2", 1)), QStringLiteral("当前行的药品已经停售！"));
}

TEST_P(StopSaleEffectsTest, TwoWorkstationsApproveOneNoticeWhileADeliveryNotePostsFromTheBatch)
{
    Notice n(*dm, StopSaleNotice());
    const NoticeTarget target{notice(n), "01", "Y1", "B1"};
    const auto approve = [&target](db::Connection& c) {
        return ApproveNoticeRows(c, StopSaleNotice(), target, true, QStringLiteral("李四"));
    };
    const auto deliver = [](db::Connection& c) { return post(c, StockKind::SalesDelivery, out("K1", "R1", 1)); };

    // The first approval and the note meet at the row a third workstation holds: the notice,
    // first in the queue, stops the batch and the note is refused. Nothing is half-written.
    // The holder only locks the row: a holder that changed it would leave a new version, which
    // PostgreSQL lets the two waiters race for, and the note now and then won.
    const testkit::LockMeetingOutcome met = testkit::MeetAtHeldRow(
        database(),
        [](db::Connection& c) {
            db::scalar(c, QStringLiteral("select BZ from KC_KCDTB where CKBM='K1' and RKPH='R1'") +
                              c.dialect().forUpdate());
        },
        approve, deliver);
    EXPECT_EQ(met.first, QString());
    const double left = available("K1", "R1");
    if (database().kind() == db::Kind::PostgreSQL) {
        EXPECT_EQ(met.second, QStringLiteral("当前行的药品已经停售！"));
    }
    if (met.second.isEmpty()) {
        EXPECT_EQ(left, 9) << "the note posted before the stop";
    } else {
        EXPECT_EQ(left, 10) << met.second.toStdString();
    }
    EXPECT_EQ(db::scalar(conn(), "select count(*) from KC_KCDTB where SCPH='B1' and ZT=1").toInt(), 2);
    EXPECT_EQ(db::scalar(conn(), "select SH from GSP_TSTZD where ID=:id", {{"id", target.number}}).toString(), "T");

    // Unapproved, then three at once: of the two approvals one wins; the note goes before or is
    // refused, and the rows stand as one of the orders left them.
    db::exec(conn(), "update GSP_TSTZD set SH='F' where ID=:id", {{"id", target.number}});
    db::exec(conn(), "update KC_KCDTB set ZT=0");
    QString outcome[3];
    {
        std::latch start(3);
        auto run = [&](int i, const std::function<QString(db::Connection&)>& work) {
            auto c = database().connect();
            start.arrive_and_wait();
            try {
                outcome[i] = work(*c);
            } catch (const std::exception& e) {
                outcome[i] = QString::fromUtf8(e.what());
            }
        };
        std::thread a(run, 0, approve), b(run, 1, approve), d(run, 2, deliver);
        a.join();
        b.join();
        d.join();
    }
    QStringList approvals{outcome[0], outcome[1]};
    approvals.sort();
    EXPECT_EQ(approvals, (QStringList{QString(), kLost}));
    EXPECT_EQ(db::scalar(conn(), "select count(*) from KC_KCDTB where SCPH='B1' and ZT=1").toInt(), 2);
    const double after = available("K1", "R1");
    if (outcome[2].isEmpty()) {
        EXPECT_EQ(after, left - 1);
    } else {
        EXPECT_EQ(outcome[2], QStringLiteral("当前行的药品已经停售！"));
        EXPECT_EQ(after, left);
    }
}

INSTANTIATE_BOTH_KINDS(StopSaleEffectsTest);

}  // namespace
