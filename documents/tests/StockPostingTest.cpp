#include "RowWrites.h"
#include "StockPosting.h"

#include "catalogue/Catalogue.h"
#include "db/RowSet.h"
#include "LockMeeting.h"
#include "TestDatabase.h"
#include "docs/Balances.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <latch>
#include <mutex>
#include <optional>
#include <thread>
#include <tuple>

using namespace documents;

namespace {

// A stock line of department 01, warehouse K1.
StockLine line(const QString& ypbm, const QString& scph, double quantity, double value, const QString& cb = "A",
               const QString& rkph = "")
{
    StockLine l;
    l.BMBM = "01";
    l.CKBM = "K1";
    l.CKMC = "主库";
    l.YPBM = ypbm;
    l.SCPH = scph;
    l.RKPH = rkph;
    l.CB = cb;
    l.quantity = quantity;
    l.value = value;
    return l;
}

const StockDocument kApprove{"RKD", "2405060001", true};
const StockDocument kUnapprove{"RKD", "2405060001", false};

class StockPostingTest : public testkit::BothKinds {
protected:
    StockPostingTest() : BothKinds(testkit::Contents::SystemTables) {}

    void prepare() override
    {
        db::exec(conn(), "insert into BM_YP (BM, MC, QY_FLAG) values ('Y1', '甲', 'T'), ('Y2', '乙', 'T'), ('Y3', '丙', 'T')");
    }

    // The has-stock marks of the medicines as they stand, and as the stock rows say they should:
    // "Y1:01/K1,02/K1 …".
    QString marks()
    {
        QStringList out;
        db::Query q(conn(), "select BM, KCBJ from BM_YP where KCBJ is not null order by BM");
        q.exec();
        while (q.next()) {
            QStringList pairs = q.value(1).toString().split(QChar(0x1e), Qt::SkipEmptyParts);
            pairs.replaceInStrings(QString(QChar(0x1f)), "/");
            out << q.value(0).toString() + ':' + pairs.join(',');
        }
        return out.join(' ');
    }
    QString counted()
    {
        QStringList out;
        db::Query q(conn(), "select YPBM, BMBM, CKBM from KC_KCDTB where KYSL > 0 and YPBM in (select BM from BM_YP) "
                            "group by YPBM, BMBM, CKBM order by YPBM, BMBM, CKBM");
        q.exec();
        QString medicine;
        QStringList pairs;
        while (q.next()) {
            if (q.value(0).toString() != medicine && !medicine.isEmpty()) {
                out << medicine + ':' + pairs.join(',');
                pairs.clear();
            }
            medicine = q.value(0).toString();
            pairs << q.value(1).toString() + '/' + q.value(2).toString();
        }
        if (!medicine.isEmpty())
            out << medicine + ':' + pairs.join(',');
        return out.join(' ');
    }

    StockPostingContext context(db::Connection& c) { return StockPostingContext{c, 2, false, false}; }

    // A stock row as it stands: "KCSL/KYSL/KCJE/CBJJ" (and "/YDSL/JCSL/JRSL" when asked), or "none".
    QString stock(const QString& ypbm, const QString& scph = "B1", const QString& rkph = "", bool all = false)
    {
        db::Query q(conn(), "select KCSL, KYSL, KCJE, CBJJ, YDSL, JCSL, JRSL from KC_KCDTB where BMBM='01' and "
                            "CKBM='K1' and YPBM=:y and SCPH=:s and RKPH=:r");
        q.bind("y", ypbm).bind("s", scph).bind("r", rkph).exec();
        if (!q.next())
            return "none";
        QStringList parts;
        for (int i = 0; i < (all ? 7 : 4); ++i)
            parts << QString::number(q.value(i).toDouble());
        return parts.join('/');
    }
    int rows() { return db::scalar(conn(), "select count(*) from KC_KCDTB").toInt(); }
    void seed(const QString& ypbm, const QString& scph, double kcsl, double kcje, double cbjj, int zt = 0)
    {
        db::exec(conn(),
                 "insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH, KCSL, KYSL, KCJE, CBJJ, ZT) "
                 "values ('01', 'K1', '主库', :y, :s, '', :q, :q, :je, :cb, :zt)",
                 {{"y", ypbm}, {"s", scph}, {"q", kcsl}, {"je", kcje}, {"cb", cbjj}, {"zt", zt}});
    }
    // Posts the lines from the last to the first in one committed transaction; the refusal's text or "".
    QString post(StockPostingContext ctx, const StockPolicy& policy, const StockDocument& doc,
                 const QList<StockLine>& lines)
    {
        try {
            db::Transaction t(ctx.connection);
            for (int i = int(lines.size()) - 1; i >= 0; --i)
                PostStockLine(ctx, policy, doc, lines[i]);
            t.commit();
        } catch (const PostingError& e) {
            return e.text();
        }
        return {};
    }
};

}  // namespace

TEST_P(StockPostingTest, ReceiptsCreateTheRowAndAddToIt)
{
    auto ctx = context(conn());
    const StockPolicy& in = PolicyFor(StockKind::StockIn);
    {
        db::Transaction t(conn());
        const StockPostResult skipped = PostStockLine(ctx, in, kApprove, line("Y0", "B1", 10, 100, "N"));
        EXPECT_FALSE(skipped.posted);
        EXPECT_EQ(rows(), 0) << "a line without costing never reaches the stock table";

        StockLine first = line("Y1", "B1", 10, 100);
        first.columns = {{db::Name("DWBM"), "G01"}, {db::Name("DWMC"), "某供应商"}, {db::Name("RKRQ"), QDate(2024, 5, 6)},
                         {db::Name("YXQX"), 730}};
        const StockPostResult made = PostStockLine(ctx, in, kApprove, first);
        EXPECT_TRUE(made.posted);
        EXPECT_TRUE(made.created);
        EXPECT_EQ(made.availableBefore, 0);
        EXPECT_EQ(stock("Y1"), "10/10/100/10");

        // A second line of the same key sees the first one's change.
        const StockPostResult again = PostStockLine(ctx, in, kApprove, line("Y1", "B1", 10, 120));
        EXPECT_FALSE(again.created);
        EXPECT_EQ(again.availableBefore, 10);
        EXPECT_EQ(stock("Y1"), "20/20/220/11");

        PostStockLine(ctx, in, kApprove, line("Y2", "B1", 3, 100));
        t.commit();
    }
    EXPECT_EQ(stock("Y1"), "20/20/220/11");
    EXPECT_EQ(stock("Y2"), "3/3/100/33.33") << "the average cost at the price decimals";
    db::Query q(conn(), "select CKMC, DWBM, DWMC, RKRQ, YXQX, ZT from KC_KCDTB where YPBM='Y1'");
    q.exec();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "主库");
    EXPECT_EQ(q.value(1).toString(), "G01");
    EXPECT_EQ(q.value(2).toString(), "某供应商");
    EXPECT_EQ(db::toDateTime(q.value(3)).date(), QDate(2024, 5, 6));
    EXPECT_EQ(q.value(4).toInt(), 730);
    EXPECT_EQ(q.value(5).toInt(), 0) << "columns the posting does not set keep their defaults";
}

// After the rows are locked (and the missing ones made), only the first line that reaches a row
// made for this posting is told it made it: a posting that dates new rows dates them once, and
// never a row that was there.
TEST_P(StockPostingTest, TheFirstLineOfARowTheLocksMadeIsToldItMadeIt)
{
    seed("Y2", "B1", 4, 40, 10);
    const QList<StockLine> lines = {line("Y1", "B1", 1, 10), line("Y2", "B1", 1, 10), line("Y1", "B1", 2, 20)};
    auto ctx = context(conn());
    db::Transaction t(conn());
    LockStockRows(ctx, PolicyFor(StockKind::StockIn), kApprove, lines);
    QList<bool> made;
    for (int i = int(lines.size()) - 1; i >= 0; --i)
        made.prepend(PostStockLine(ctx, PolicyFor(StockKind::StockIn), kApprove, lines[i]).created);
    EXPECT_EQ(made, QList<bool>({false, false, true}));
    t.commit();
    EXPECT_EQ(stock("Y1"), "3/3/30/10");
}

// The figures the locks read are handed to a caller that writes the row itself, as the lines posted
// since left them; a row they did not read, or a savepoint opened since, gives none (PostgreSQL
// alone takes the locks).
TEST_P(StockPostingTest, TheLockedFiguresFollowTheLinesPostedSince)
{
    db::exec(conn(), "insert into KC_KCDTB (BMBM, CKBM, YPBM, SCPH, RKPH, KCSL, KYSL, YDSL, JCSL, JRSL, KCJE, CBJJ, ZT) "
                     "values ('01', 'K1', 'Y2', 'B1', '', 4, 2.5, 1, 0.5, 0, 40, 10, 1)");
    const QList<StockLine> lines = {line("Y1", "B1", 1, 10, "M"), line("Y2", "B1", 2, 30, "M")};
    auto ctx = context(conn());
    db::Transaction t(conn());
    LockStockRows(ctx, PolicyFor(StockKind::StockIn), kApprove, lines);
    const auto figures = [&](const StockLine& l) {
        const auto f = LockedStockRow(ctx, l, l.RKPH);
        return f ? QString("%1/%2/%3/%4/%5/%6/%7/%8")
                       .arg(f->KCSL)
                       .arg(f->KYSL)
                       .arg(f->YDSL)
                       .arg(f->JCSL)
                       .arg(f->JRSL)
                       .arg(f->KCJE)
                       .arg(f->CBJJ)
                       .arg(f->ZT)
                 : QString("none");
    };
    if (conn().kind() != db::Kind::PostgreSQL) {
        EXPECT_EQ(figures(lines[1]), "none");
        return;
    }
    EXPECT_EQ(figures(lines[0]), "0/0/0/0/0/0/0/0") << "made by the locks";
    EXPECT_EQ(figures(lines[1]), "4/2.5/1/0.5/0/40/10/1");
    EXPECT_EQ(figures(line("Y3", "B1", 1, 1, "M")), "none");
    PostStockLine(ctx, PolicyFor(StockKind::StockIn), kApprove, lines[1]);
    EXPECT_EQ(figures(lines[1]), "6/4.5/1/0.5/0/70/11.67/1");
    {
        db::Transaction inner(conn());
        EXPECT_EQ(figures(lines[1]), "none") << "a savepoint may roll back what they would show";
    }
    EXPECT_EQ(figures(lines[1]), "6/4.5/1/0.5/0/70/11.67/1");
}

// The rows the locks make keep their keys whatever characters a batch holds (the marks of an array
// literal among them, and a batch named NULL), and the warehouse name, or none when the line has none.
TEST_P(StockPostingTest, RowsTheLocksMakeKeepTheirKeysAndWarehouseName)
{
    const QStringList batches = {"a\"b", "c\\d", "e,f", "{g}", " h i ", "NULL", ""};
    QList<StockLine> lines;
    for (const QString& b : batches)
        lines << line("Y1", b, 1, 10);
    StockLine unnamed = line("Y2", "B1", 2, 20);
    unnamed.CKMC = QString();
    lines << unnamed;
    auto ctx = context(conn());
    db::Transaction t(conn());
    LockStockRows(ctx, PolicyFor(StockKind::StockIn), kApprove, lines);
    QList<bool> made;
    for (int i = int(lines.size()) - 1; i >= 0; --i)
        made.prepend(PostStockLine(ctx, PolicyFor(StockKind::StockIn), kApprove, lines[i]).created);
    EXPECT_EQ(made, QList<bool>(lines.size(), true));
    t.commit();
    EXPECT_EQ(rows(), lines.size());
    for (const QString& b : batches)
        EXPECT_EQ(stock("Y1", b), "1/1/10/10") << b.toStdString();
    EXPECT_EQ(stock("Y2"), "2/2/20/10");
    EXPECT_EQ(db::scalar(conn(), "select count(*) from KC_KCDTB where YPBM='Y1' and CKMC='主库'").toInt(), batches.size());
    EXPECT_EQ(db::scalar(conn(), "select count(*) from KC_KCDTB where YPBM='Y2' and CKMC is null").toInt(), 1);
    // A posting of one key alone takes the statements of a single row: the same keys, the name or none.
    for (const QString& b : batches) {
        StockLine one = line("Y3", b, 1, 10);
        if (b.isEmpty())
            one.CKMC = QString();
        auto single = context(conn());
        db::Transaction alone(conn());
        LockStockRows(single, PolicyFor(StockKind::StockIn), kApprove, {one});
        EXPECT_TRUE(PostStockLine(single, PolicyFor(StockKind::StockIn), kApprove, one).created) << b.toStdString();
        alone.commit();
        EXPECT_EQ(stock("Y3", b), "1/1/10/10") << b.toStdString();
    }
    EXPECT_EQ(db::scalar(conn(), "select count(*) from KC_KCDTB where YPBM='Y3' and CKMC is null").toInt(), 1);
    EXPECT_EQ(db::scalar(conn(), "select count(*) from KC_KCDTB where YPBM='Y3' and CKMC='主库'").toInt(), batches.size() - 1);
}

// Lines of one posting that write different columns (descriptive ones or none, in another order,
// the average cost or not, another kind's columns) each write their own values.
TEST_P(StockPostingTest, LinesWritingDifferentColumnsInOnePosting)
{
    seed("Y1", "B1", 10, 100, 10);
    seed("Y2", "B1", 2, 20, 10);
    seed("Y3", "B1", 10, 100, 10);
    auto with = [](StockLine l, QList<QPair<db::Name, QVariant>> columns) {
        l.columns = std::move(columns);
        return l;
    };
    const struct Step {
        StockKind kind;
        StockLine line;
    } steps[] = {
        {StockKind::StockIn, with(line("Y1", "B1", 2, 30), {{db::Name("DWBM"), "G01"}, {db::Name("HWBH"), "A1"}})},
        {StockKind::StockIn, with(line("Y1", "B1", 1, 10), {{db::Name("HWBH"), "B2"}, {db::Name("DWBM"), "G02"}})},
        {StockKind::SalesDelivery, line("Y2", "B1", 2, 20)},  // to 0: the average cost stays
        {StockKind::StockIn, with(line("Y3", "B1", 2, 30), {{db::Name("HWBH"), "C3"}})},
        {StockKind::SalesOrder, line("Y3", "B1", 1, 0)},
        {StockKind::StockIn, with(line("Y1", "B1", 1, 10), {{db::Name("DWBM"), "G03"}})},
    };
    auto ctx = context(conn());
    {
        db::Transaction t(conn());
        for (const Step& s : steps)
            PostStockLine(ctx, PolicyFor(s.kind), kApprove, s.line);
        t.commit();
    }
    const struct Row {
        QString ypbm, figures, DWBM, HWBH;
    } expected[] = {
        {"Y1", "14/14/150/10.71/0/0/0", "G03", "B2"},
        {"Y2", "0/0/0/10/0/0/0", "", ""},
        {"Y3", "12/11/130/10.83/1/0/0", "", "C3"},
    };
    for (const Row& r : expected) {
        SCOPED_TRACE(r.ypbm.toStdString());
        EXPECT_EQ(stock(r.ypbm, "B1", "", true), r.figures);
        db::Query q(conn(), "select DWBM, HWBH from KC_KCDTB where YPBM=:y");
        q.bind("y", r.ypbm).exec();
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), r.DWBM);
        EXPECT_EQ(q.value(1).toString(), r.HWBH);
    }
}

TEST_P(StockPostingTest, AnIssueTakesFromItsOwnBatch)
{
    seed("Y1", "B1", 10, 100, 10);
    seed("Y1", "B2", 5, 60, 12);
    auto ctx = context(conn());
    const StockPolicy& out = PolicyFor(StockKind::PurchaseReturn);
    EXPECT_EQ(post(ctx, out, kApprove, {line("Y1", "B2", 4, 48)}), "");
    EXPECT_EQ(stock("Y1", "B2"), "1/1/12/12");
    EXPECT_EQ(stock("Y1", "B1"), "10/10/100/10");

    // Emptied, the row keeps its last average cost, and whatever rest of value the amounts left.
    EXPECT_EQ(post(ctx, out, kApprove, {line("Y1", "B2", 1, 12), line("Y1", "B1", 10, 90)}), "");
    EXPECT_EQ(stock("Y1", "B2"), "0/0/0/12");
    EXPECT_EQ(stock("Y1", "B1"), "0/0/10/10");
    EXPECT_EQ(rows(), 2) << "a row that returns to 0 stays";
}

// Taking 5 out of a row with 3 available: refused with the text of the kind, and nothing of the
// document stays (its other line had already posted); the kinds without the check go negative.
TEST_P(StockPostingTest, NegativeStockIsRefusedAndNothingIsWritten)
{
    struct Case {
        StockKind kind;
        bool approve;
        double available;
        QString refusal;  // empty: posts
    } cases[] = {
        {StockKind::PurchaseReturn, true, 3, "审核通过后，当前行药品的可用库存数量(3)将为负数！"},
        {StockKind::StockIn, false, 3, "取消审核后，当前行药品的可用库存数量(3)将为负数！"},
        {StockKind::SalesDelivery, true, 2.5, "审核通过后，当前行药品的可用库存数量(2.5)将为负数！"},
        {StockKind::TillSale, true, 3, "落单后，当前行药品的可用库存数量(3)将为负数！"},
        {StockKind::TransferOut, true, 3, "审核通过后，调出仓库当前行药品的可用库存数量(3)将为负数！"},
        {StockKind::SplitSource, true, 3, "审核通过后，拆零药品的可用库存数量(3)将为负数！"},
        {StockKind::TillReturn, false, 3, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.refusal.isEmpty() ? QString("no check") : c.refusal).toStdString());
        db::exec(conn(), "delete from KC_KCDTB");
        seed("Y1", "B1", c.available, c.available * 10, 10);
        const QString before = stock("Y1");
        auto ctx = context(conn());
        const StockDocument doc{"XSD", "2405060009", c.approve};
        const QString refusal =
            post(ctx, PolicyFor(c.kind), doc, {line("Y1", "B1", 5, 50), line("Y2", "B1", -1, -10)});
        EXPECT_EQ(refusal, c.refusal);
        if (!c.refusal.isEmpty()) {
            EXPECT_EQ(stock("Y1"), before);
            EXPECT_EQ(stock("Y2"), "none") << "the line posted before the refusal is rolled back";
            ctx.allowNegative = true;
            EXPECT_EQ(post(ctx, PolicyFor(c.kind), doc, {line("Y1", "B1", 5, 50)}), "") << "ALLOW_FKC";
        }
        EXPECT_EQ(stock("Y1"), QString("%1/%1/%2/10").arg(c.available - 5).arg(c.available * 10 - 50))
            << "below 0 the average cost stays";
    }
}

TEST_P(StockPostingTest, AStoppedBatchRefusesOnlyWhatLeavesIt)
{
    struct Case {
        StockKind kind;
        bool approve;
        double quantity;
        bool refused;
    } cases[] = {
        {StockKind::SalesDelivery, true, 1, true},
        {StockKind::TillSale, true, 1, true},
        {StockKind::TransferOut, true, 1, true},
        {StockKind::SalesDelivery, false, 1, false},  // the unapproval brings it back
        {StockKind::SalesDelivery, true, -1, false},  // a line taking goods back
        {StockKind::PurchaseReturn, true, 1, false},  // no check for that kind
        {StockKind::StockIn, true, 1, false},
    };
    seed("Y1", "B1", 10, 100, 10, 1);
    auto ctx = context(conn());
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.kind));
        const QString before = stock("Y1");
        const QString refusal =
            post(ctx, PolicyFor(c.kind), StockDocument{"XSD", "1", c.approve}, {line("Y1", "B1", c.quantity, 0)});
        EXPECT_EQ(refusal, c.refused ? kStoppedFromSale : QString());
        if (c.refused)
            EXPECT_EQ(stock("Y1"), before);
        else
            EXPECT_NE(stock("Y1"), before);
    }
    EXPECT_EQ(db::scalar(conn(), "select ZT from KC_KCDTB").toInt(), 1) << "postings never change the stop";
}

TEST_P(StockPostingTest, TheReceiptBatchOfTheRow)
{
    struct Case {
        StockKind kind;
        QString cb, scph, ownBatch;
        bool automatic;
        QString expected;
    } cases[] = {
        {StockKind::StockIn, "A", "B1", "", true, "RKD2405060001"},
        {StockKind::StockIn, "A", "B1", "", false, ""},
        {StockKind::StockIn, "A", "B1", "R7", true, "R7"},
        {StockKind::StockIn, "M", "", "", true, ""},
        {StockKind::PurchaseReturn, "A", "B1", "", true, ""},  // the line's own batch, no rule
        {StockKind::PriceCorrection, "A", "B1", "", true, ""},
        {StockKind::PriceCorrection, "A", "B1", "R7", true, "R7"},
        {StockKind::SalesOrder, "A", "B1", "R7", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("%1 %2 '%3' %4").arg(int(c.kind)).arg(c.cb, c.ownBatch).arg(int(c.automatic)).toStdString());
        db::exec(conn(), "delete from KC_KCDTB");
        auto ctx = context(conn());
        ctx.automaticReceiptBatches = c.automatic;
        ctx.allowNegative = true;
        db::Transaction t(conn());
        const StockPostResult r = PostStockLine(ctx, PolicyFor(c.kind), kApprove, line("Y1", c.scph, 2, 20, c.cb, c.ownBatch));
        EXPECT_EQ(r.RKPH, c.expected);
        EXPECT_EQ(r.RKPH, ReceiptBatchOf(ctx, PolicyFor(c.kind), kApprove, line("Y1", c.scph, 2, 20, c.cb, c.ownBatch)));
        EXPECT_EQ(db::scalar(conn(), "select RKPH from KC_KCDTB where SCPH=:s", {{"s", c.scph}}).toString(), c.expected);
        t.commit();
    }

    // Batch-less moving-average lines share the warehouse's one row.
    db::exec(conn(), "delete from KC_KCDTB");
    auto ctx = context(conn());
    ctx.automaticReceiptBatches = true;
    EXPECT_EQ(post(ctx, PolicyFor(StockKind::StockIn), kApprove, {line("Y1", "", 10, 100, "M"), line("Y1", "", 10, 120, "M")}),
              "");
    EXPECT_EQ(stock("Y1", ""), "20/20/220/11");
    EXPECT_EQ(rows(), 1);
}

// What each kind moves on a row of 10 at 100 (a line of 2 at 30; the opening stock also lends 1 and
// borrows 3): KCSL/KYSL/KCJE/CBJJ/YDSL/JCSL/JRSL.
TEST_P(StockPostingTest, EachKindMovesItsColumns)
{
    struct Case {
        StockKind kind;
        bool approve;
        QString expected;
    } cases[] = {
        {StockKind::StockIn, true, "12/12/130/10.83/0/0/0"},
        {StockKind::SalesDelivery, true, "8/8/70/8.75/0/0/0"},
        {StockKind::PriceCorrection, true, "10/10/70/7/0/0/0"},
        {StockKind::PriceCorrection, false, "10/10/130/13/0/0/0"},
        {StockKind::CostAdjustment, true, "10/10/70/7/0/0/0"},
        {StockKind::CostAdjustment, false, "10/10/130/13/0/0/0"},
        {StockKind::OpeningStock, true, "12/12/130/10.83/0/1/3"},
        {StockKind::SalesOrder, true, "10/8/100/10/2/0/0"},
        {StockKind::SalesOrder, false, "10/12/100/10/-2/0/0"},
        {StockKind::OtherInboundBorrowing, true, "10/12/100/10/0/0/2"},
        {StockKind::OtherInboundReturn, true, "10/12/100/10/0/-2/0"},
        {StockKind::OtherOutboundLending, true, "10/8/100/10/0/2/0"},
        {StockKind::OtherOutboundReturn, true, "10/8/100/10/0/0/-2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("%1 %2").arg(int(c.kind)).arg(int(c.approve)).toStdString());
        db::exec(conn(), "delete from KC_KCDTB");
        seed("Y1", "B1", 10, 100, 10);
        StockLine l = line("Y1", "B1", 2, 30);
        l.lentOut = 1;
        l.borrowedIn = 3;
        auto ctx = context(conn());
        ctx.allowNegative = true;
        EXPECT_EQ(post(ctx, PolicyFor(c.kind), StockDocument{"X", "1", c.approve}, {l}), "");
        EXPECT_EQ(stock("Y1", "B1", "", true), c.expected);
    }
}

TEST_P(StockPostingTest, AnAverageCostOutOfRangeStopsThePosting)
{
    auto ctx = context(conn());
    const QString refusal = post(ctx, PolicyFor(StockKind::StockIn), kApprove, {line("Y1", "B1", 0.0001, 1e11)});
    EXPECT_TRUE(refusal.startsWith("[成本均价]的值[")) << refusal.toStdString();
    EXPECT_EQ(rows(), 0) << "nothing is committed at an average cost of 0";
}

// Unapproval gives back exactly what the approval brought, and approving again gives the same stock.
TEST_P(StockPostingTest, UnapprovalRestoresTheRowsExactly)
{
    seed("Y1", "B1", 7, 70, 10);
    auto ctx = context(conn());
    ctx.automaticReceiptBatches = true;
    const StockPolicy& in = PolicyFor(StockKind::StockIn);
    const QList<StockLine> lines = {line("Y1", "B1", 3, 36, "A", "OLD"), line("Y1", "B1", 3, 36, "M"),
                                    line("Y1", "B1", 2, 25, "M"), line("Y2", "B5", 4, 50)};
    auto snapshot = [&] {
        return QStringList{stock("Y1"), stock("Y1", "B1", "OLD"), stock("Y2", "B5", "RKD2405060001")}.join(' ');
    };
    ASSERT_EQ(post(ctx, in, kApprove, lines), "");
    const QString approved = snapshot();
    EXPECT_EQ(approved, "12/12/131/10.92 3/3/36/12 4/4/50/12.5");
    // The reversal takes the lines as the approval left them: the derived batch on the line.
    QList<StockLine> kept = lines;
    kept[3].RKPH = "RKD2405060001";
    ASSERT_EQ(post(ctx, in, kUnapprove, kept), "");
    EXPECT_EQ(snapshot(), "7/7/70/10 0/0/0/12 0/0/0/12.5");
    ASSERT_EQ(post(ctx, in, kApprove, lines), "");
    EXPECT_EQ(snapshot(), approved);
}

// A line that takes the last of a batch priced at an awkward average (48.26 for 1.33, 36.2857 each)
// takes what the batch holds, not its rounded cost (1.33 x 36.29 = 48.27), so the emptied row holds
// nothing; the unapproval of the line as stored then gives back exactly what left.
TEST_P(StockPostingTest, ALineEmptyingItsRowTakesTheRowsRemainingValue)
{
    const StockDocument approve{"XSD", "2405060001", true}, unapprove{"XSD", "2405060001", false};
    const struct {
        StockKind kind;
        const char* name;
        bool takesRemainder;
    } kinds[] = {{StockKind::SalesDelivery, "sale", true},     {StockKind::TillSale, "till sale", true},
                 {StockKind::Loss, "loss", true},              {StockKind::SplitSource, "split package", true},
                 {StockKind::AssemblySource, "assembly part", true}, {StockKind::TransferOut, "transfer out", true},
                 {StockKind::PurchaseReturn, "purchase return (the supplier's amount)", false}};
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.name);
        db::exec(conn(), "delete from KC_KCDTB");
        seed("Y1", "B1", 1.33, 48.26, 36.2857);
        const StockPolicy& policy = PolicyFor(k.kind);
        EXPECT_EQ(policy.takesRemainder, k.takesRemainder);
        auto ctx = context(conn());
        StockPostResult taken;
        {
            db::Transaction t(conn());
            taken = PostStockLine(ctx, policy, approve, line("Y1", "B1", 1.33, 48.27));
            t.commit();
        }
        if (!k.takesRemainder) {
            EXPECT_EQ(taken.value, 48.27);
            EXPECT_EQ(stock("Y1"), "0/0/-0.01/36.2857");
            continue;
        }
        EXPECT_EQ(taken.value, 48.26);
        EXPECT_EQ(stock("Y1"), "0/0/0/36.2857") << "an emptied row holds no value";
        ASSERT_EQ(post(ctx, policy, unapprove, {line("Y1", "B1", 1.33, taken.value)}), "");
        EXPECT_EQ(stock("Y1"), "1.33/1.33/48.26/36.29") << "the unapproval restores quantity and value exactly";

        // A partial take keeps its own cost; the line that then empties the row takes the rest,
        // also when both are lines of one posting reading the row once.
        db::Transaction t(conn());
        const QList<StockLine> lines{line("Y1", "B1", 0.33, 11.98), line("Y1", "B1", 1, 36.29)};
        LockStockRows(ctx, policy, approve, lines);
        const StockPostResult partial = PostStockLine(ctx, policy, approve, lines[1]);
        EXPECT_EQ(partial.value, 36.29);
        const StockPostResult last = PostStockLine(ctx, policy, approve, lines[0]);
        EXPECT_EQ(last.value, 11.97);
        t.commit();
        EXPECT_EQ(stock("Y1"), "0/0/0/36.27");
    }
    // Goods coming back into a row, or a reversal, never take a remainder.
    db::exec(conn(), "delete from KC_KCDTB");
    seed("Y1", "B1", 1.33, 48.26, 36.2857);
    auto ctx = context(conn());
    db::Transaction t(conn());
    EXPECT_EQ(PostStockLine(ctx, PolicyFor(StockKind::SalesReturn), unapprove, line("Y1", "B1", 1.33, 48.27)).value, 48.27);
    t.commit();
    EXPECT_EQ(stock("Y1"), "0/0/-0.01/36.2857");
}

TEST_P(StockPostingTest, OnlyInsideATransactionAndOnlyDescriptiveColumns)
{
    auto ctx = context(conn());
    const StockPolicy& in = PolicyFor(StockKind::StockIn);
    EXPECT_THROW(PostStockLine(ctx, in, kApprove, line("Y1", "B1", 1, 1)), std::logic_error);
    db::Transaction t(conn());
    StockLine l = line("Y1", "B1", 1, 1);
    l.columns = {{db::Name("KCSL"), 5}};
    EXPECT_THROW(PostStockLine(ctx, in, kApprove, l), std::logic_error);
    EXPECT_THROW(PostStockLine(ctx, in, kApprove, l), std::logic_error) << "refused again, not remembered";
    l.columns = {{db::Name("HWBH"), "A1"}, {db::Name("rkph"), "X"}};
    EXPECT_THROW(PostStockLine(ctx, in, kApprove, l), std::logic_error) << "a key column in any case";
    EXPECT_EQ(rows(), 0);
}

// Two writers that flag a batch's rows by a condition meet at a row a posting holds and changes:
// each holds every row first and then writes them all, the changed row too, with the posting's
// change kept. Outside a transaction the lock would be gone at once: refused.
TEST_P(StockPostingTest, RowsLockedByAConditionAreAllReachedByTheWriteAfter)
{
    seed("Y1", "B1", 4, 40, 10);
    db::exec(conn(), "insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH, KCSL, KYSL, KCJE, CBJJ, ZT) "
                     "values ('01', 'K2', '分库', 'Y1', 'B1', '', 0, 0, 0, 10, 0), "
                     "('01', 'K1', '主库', 'Y1', 'B2', '', 3, 3, 30, 10, 0)");
    const QString rows = "BMBM=:b and YPBM=:y and SCPH=:s";
    const QList<QPair<QString, QVariant>> params{{"b", "01"}, {"y", "Y1"}, {"s", "B1"}};
    EXPECT_THROW(LockStockRowsWhere(conn(), rows, params), std::logic_error);
    const testkit::LockWork flag = [&](db::Connection& c) {
        db::Transaction t(c);
        LockStockRowsWhere(c, rows, params);
        QList<QPair<QString, QVariant>> write = params;
        write.append({"zt", 1});
        const int changed = db::exec(c, "update KC_KCDTB set ZT=:zt where " + rows, write);
        t.commit();
        return QString::number(changed);
    };
    const auto out = testkit::MeetAtHeldRow(
        database(),
        [](db::Connection& c) {
            db::exec(c, "update KC_KCDTB set KCSL=5, KYSL=5, KCJE=50 where CKBM='K1' and YPBM='Y1' and SCPH='B1'");
        },
        flag, flag);
    EXPECT_EQ(out.first, "2");
    EXPECT_EQ(out.second, "2");
    EXPECT_EQ(stock("Y1"), "5/5/50/10") << "the holder's change is kept";
    EXPECT_EQ(db::scalar(conn(), "select count(*) from KC_KCDTB where ZT=1").toInt(), 2);
    EXPECT_EQ(db::scalar(conn(), "select ZT from KC_KCDTB where SCPH='B2'").toInt(), 0) << "another batch untouched";
}

// A document of many thousand rows (a large opening stock) is locked in statements the server can
// plan, and so are many rows taken through the locker of the other writers.
TEST_P(StockPostingTest, ManyThousandRowsAreLocked)
{
    QList<StockLine> lines;
    RowLocks locks;
    for (int i = 0; i < 8000; ++i) {
        const QString m = QString("Y%1").arg(i, 4, 10, QChar('0'));
        lines << line(m, "B1", 1, 1);
        locks.addStockRowsOf("01", "K2", m);
        locks.addDepartmentPricesOf(m);
    }
    auto ctx = context(conn());
    db::Transaction t(conn());
    EXPECT_NO_THROW(LockStockRows(ctx, PolicyFor(StockKind::StockIn), kApprove, lines));
    EXPECT_NO_THROW(locks.lock(conn()));
}

// A document long enough that its locks sort in more work memory: every row is read (the ones it
// made and the stored ones, with their figures), and the transaction's setting is back to what it
// was, as is the session's after it.
TEST_P(StockPostingTest, ALongDocumentsLocksPutTheSortMemoryBack)
{
    if (conn().kind() != db::Kind::PostgreSQL)
        GTEST_SKIP() << "SQLite takes no row locks";
    db::exec(conn(), "insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH, KCSL, KYSL, KCJE, CBJJ) "
                     "select '01', 'K1', '主库', 'Y' || lpad(x::text, 5, '0'), 'B1', '', 2, 2, 20, 10 "
                     "from generate_series(0, 5999) x");
    QList<StockLine> lines;
    for (int i = 0; i < 12000; ++i)
        lines << line(QString("Y%1").arg(i, 5, 10, QChar('0')), "B1", 1, 10);
    const auto workMemory = [&] { return db::scalar(conn(), "select current_setting('work_mem')").toString(); };
    db::exec(conn(), "set work_mem = '5MB'");
    {
        auto ctx = context(conn());
        db::Transaction t(conn());
        db::exec(conn(), "set local work_mem = '6MB'");
        LockStockRows(ctx, PolicyFor(StockKind::StockIn), kApprove, lines);
        EXPECT_EQ(workMemory(), "6MB");
        const auto stored = LockedStockRow(ctx, lines[5999], "");
        const auto made = LockedStockRow(ctx, lines[6000], "");
        ASSERT_TRUE(stored && made);
        EXPECT_EQ(QString("%1/%2").arg(stored->KCSL).arg(stored->KCJE), "2/20");
        EXPECT_EQ(QString("%1/%2").arg(made->KCSL).arg(made->KCJE), "0/0");
        EXPECT_EQ(db::scalar(conn(), "select count(*) from KC_KCDTB").toInt(), 12000);
        t.commit();
    }
    EXPECT_EQ(workMemory(), "5MB");
    db::exec(conn(), "reset work_mem");
}

namespace {

// Runs 'work' on n threads at once, each with its own connection inside its own transaction,
// held open a moment after the posting so that the others meet it; the refusal texts.
QStringList atOnce(testkit::TestDatabase& database, int n, const std::function<void(StockPostingContext&, int)>& work)
{
    std::latch ready(n);
    std::mutex m;
    QStringList outcomes;
    std::vector<std::thread> threads;
    for (int i = 0; i < n; ++i)
        threads.emplace_back([&, i] {
            QString outcome;
            try {
                auto c = database.connect();
                ready.arrive_and_wait();
                StockPostingContext ctx{*c, 2, false, false};
                db::Transaction t(*c);
                work(ctx, i);
                std::this_thread::sleep_for(std::chrono::milliseconds(150));
                t.commit();
                outcome = "posted";
            } catch (const PostingError& e) {
                outcome = e.text();
            } catch (const std::exception& e) {
                outcome = QString::fromUtf8(e.what());
            }
            std::lock_guard<std::mutex> lock(m);
            outcomes << outcome;
        });
    for (auto& t : threads)
        t.join();
    outcomes.sort();
    return outcomes;
}

}  // namespace

// Two tills sell the last box of a batch at the same moment, each after a line of its own: one
// posts, the other is told, and its own line (posted before) is gone with it.
TEST_P(StockPostingTest, TwoTillsSellingTheLastBoxAtOnce)
{
    seed("Y1", "B1", 1, 10, 10);
    seed("Y2", "B1", 10, 100, 10);
    seed("Y3", "B1", 10, 100, 10);
    const QStringList outcomes = atOnce(database(), 2, [](StockPostingContext& ctx, int till) {
        const StockPolicy& sale = PolicyFor(StockKind::TillSale);
        const StockDocument doc{"LSD", "1", true};
        PostStockLine(ctx, sale, doc, line(till == 0 ? "Y2" : "Y3", "B1", 1, 10));
        PostStockLine(ctx, sale, doc, line("Y1", "B1", 1, 10));
    });
    EXPECT_EQ(outcomes, QStringList({"posted", "落单后，当前行药品的可用库存数量(0)将为负数！"}));
    EXPECT_EQ(stock("Y1"), "0/0/0/10");
    EXPECT_EQ(QStringList({stock("Y2"), stock("Y3")}).join(' ').count("9/9/90/10"), 1)
        << "only the winner's own line stays";
    EXPECT_EQ(QStringList({stock("Y2"), stock("Y3")}).join(' ').count("10/10/100/10"), 1);
    EXPECT_EQ(marks(), "Y2:01/K1 Y3:01/K1") << "the batch sold out leaves the mark of its medicine";
}

// Four stock-ins of a batch never received before, approved at the same moment, all post.
TEST_P(StockPostingTest, PostingsMakingTheSameNewRowAtOnce)
{
    const QStringList outcomes = atOnce(database(), 4, [](StockPostingContext& ctx, int) {
        PostStockLine(ctx, PolicyFor(StockKind::StockIn), kApprove, line("Y1", "B1", 5, 50));
    });
    EXPECT_EQ(outcomes, QStringList(4, QString("posted")));
    EXPECT_EQ(stock("Y1"), "20/20/200/10");
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(marks(), "Y1:01/K1");
}

// Two stock-ins approved at the same moment that take their rows first: both make the same new
// row and share one that is there. Both post into one row each, and only one of them is told it
// made the new row (the other waits for it at the insert and finds it made).
TEST_P(StockPostingTest, PostingsLockingTheSameNewRowAtOnce)
{
    seed("Y2", "B1", 4, 40, 10);
    std::atomic<int> madeNew{0}, madeExisting{0};
    const QStringList outcomes = atOnce(database(), 2, [&](StockPostingContext& ctx, int) {
        const StockPolicy& in = PolicyFor(StockKind::StockIn);
        const QList<StockLine> lines = {line("Y1", "B1", 1, 10), line("Y2", "B1", 1, 10)};
        LockStockRows(ctx, in, kApprove, lines);
        for (int i = int(lines.size()) - 1; i >= 0; --i)
            if (PostStockLine(ctx, in, kApprove, lines[i]).created)
                ++(i == 0 ? madeNew : madeExisting);
    });
    EXPECT_EQ(outcomes, QStringList(2, QString("posted")));
    EXPECT_EQ(rows(), 2);
    EXPECT_EQ(stock("Y1"), "2/2/20/10");
    EXPECT_EQ(stock("Y2"), "6/6/60/10");
    EXPECT_EQ(madeNew.load(), 1);
    EXPECT_EQ(madeExisting.load(), 0);
}

// A document just short of the length from which the rows there are passed over before the insert,
// and one of that length, every third of its rows there: the same rows made, and each line that
// reaches a row it made is told so, the others not.
TEST_P(StockPostingTest, ShortAndLongDocumentsMakeTheSameRows)
{
    for (const int length : {999, 1000}) {
        SCOPED_TRACE(length);
        db::exec(conn(), "delete from KC_KCDTB");
        QList<StockLine> lines;
        QList<bool> expected;
        {
            db::Transaction t(conn());
            for (int i = 0; i < length; ++i) {
                const QString m = QString("M%1").arg(i, 4, 10, QChar('0'));
                lines << line(m, "B1", 1, 10);
                expected << (i % 3 != 0);
                if (i % 3 == 0)
                    seed(m, "B1", 2, 20, 10);
            }
            t.commit();
        }
        auto ctx = context(conn());
        db::Transaction t(conn());
        LockStockRows(ctx, PolicyFor(StockKind::StockIn), kApprove, lines);
        QList<bool> made;
        for (int i = int(lines.size()) - 1; i >= 0; --i)
            made.prepend(PostStockLine(ctx, PolicyFor(StockKind::StockIn), kApprove, lines[i]).created);
        t.commit();
        EXPECT_EQ(made, expected);
        EXPECT_EQ(rows(), length);
        EXPECT_EQ(db::scalar(conn(), "select sum(KCSL) from KC_KCDTB").toDouble(), length + 2 * ((length + 2) / 3));
        EXPECT_EQ(db::scalar(conn(), "select count(*) from KC_KCDTB where CKMC='主库' and KCSL=1").toInt(),
                  length - (length + 2) / 3)
            << "the rows made, with their warehouse name";
    }
}

// The has-stock mark a picker reads says what the stock rows say after every kind of change: per
// medicine, the departments and warehouses with a row of available stock.
TEST_P(StockPostingTest, TheHasStockMarkFollowsTheRowsAfterEveryChange)
{
    auto at = [](const QString& dept, const QString& warehouse, const QString& ypbm, const QString& scph, double q) {
        StockLine l = line(ypbm, scph, q, q * 2);
        l.BMBM = dept;
        l.CKBM = warehouse;
        return l;
    };
    auto sql = [this](const QString& statement) {
        db::Transaction t(conn());
        conn().execute(statement);
        t.commit();
    };
    const StockDocument sale{"XSD", "2405060002", true};
    const StockDocument opening{"QCKCD", "2405060003", true};
    const StockDocument order{"XDD", "2405060004", true};
    const StockDocument orderBack{"XDD", "2405060004", false};
    struct Step {
        const char* what;
        std::function<void()> run;
        QString marked;
    };
    const std::vector<Step> steps{
        {"stock-in approved in two departments and two warehouses",
         [&] {
             EXPECT_EQ(post(context(conn()), PolicyFor(StockKind::StockIn), kApprove,
                            {at("01", "K1", "Y1", "B1", 10), at("01", "K1", "Y1", "B2", 5), at("01", "K2", "Y1", "B1", 1),
                             at("02", "K1", "Y2", "B1", 3)}),
                       "");
         },
         "Y1:01/K1,01/K2 Y2:02/K1"},
        {"a sale empties one of two batches",
         [&] { EXPECT_EQ(post(context(conn()), PolicyFor(StockKind::SalesDelivery), sale, {at("01", "K1", "Y1", "B1", 10)}), ""); },
         "Y1:01/K1,01/K2 Y2:02/K1"},
        {"a sale empties the warehouse's last batch",
         [&] { EXPECT_EQ(post(context(conn()), PolicyFor(StockKind::SalesDelivery), sale, {at("01", "K1", "Y1", "B2", 5)}), ""); },
         "Y1:01/K2 Y2:02/K1"},
        {"the stock-in unapproved in the other department",
         [&] { EXPECT_EQ(post(context(conn()), PolicyFor(StockKind::StockIn), kUnapprove, {at("02", "K1", "Y2", "B1", 3)}), ""); },
         "Y1:01/K2"},
        {"opening stock of one medicine in both departments",
         [&] {
             EXPECT_EQ(post(context(conn()), PolicyFor(StockKind::OpeningStock), opening,
                            {at("01", "K1", "Y3", "B1", 7), at("02", "K1", "Y3", "B1", 4)}),
                       "");
         },
         "Y1:01/K2 Y3:01/K1,02/K1"},
        {"a sales order reserves all of one department's stock (none left available)",
         [&] { EXPECT_EQ(post(context(conn()), PolicyFor(StockKind::SalesOrder), order, {at("01", "K1", "Y3", "B1", 7)}), ""); },
         "Y1:01/K2 Y3:02/K1"},
        {"and is unapproved", [&] { EXPECT_EQ(post(context(conn()), PolicyFor(StockKind::SalesOrder), orderBack, {at("01", "K1", "Y3", "B1", 7)}), ""); },
         "Y1:01/K2 Y3:01/K1,02/K1"},
        {"a line that takes and gives back the same row in one posting",
         [&] {
             EXPECT_EQ(post(context(conn()), PolicyFor(StockKind::OpeningStock), opening,
                            {at("01", "K2", "Y1", "B1", -1), at("01", "K2", "Y1", "B1", 1)}),
                       "");
         },
         "Y1:01/K2 Y3:01/K1,02/K1"},
        {"a row edited back to stock", [&] { sql("update KC_KCDTB set KYSL=2 where YPBM='Y1' and SCPH='B2'"); },
         "Y1:01/K1,01/K2 Y3:01/K1,02/K1"},
        {"a row with stock moved to another warehouse", [&] { sql("update KC_KCDTB set CKBM='K3' where YPBM='Y1' and SCPH='B2'"); },
         "Y1:01/K2,01/K3 Y3:01/K1,02/K1"},
        {"and to another medicine", [&] { sql("update KC_KCDTB set YPBM='Y2' where YPBM='Y1' and SCPH='B2'"); },
         "Y1:01/K2 Y2:01/K3 Y3:01/K1,02/K1"},
        {"a row of the smallest quantity the scale keeps",
         [&] { sql("update KC_KCDTB set KYSL=0.0001 where YPBM='Y1' and SCPH='B1' and CKBM='K1'"); },
         "Y1:01/K1,01/K2 Y2:01/K3 Y3:01/K1,02/K1"},
        {"rows purged", [&] { sql("delete from KC_KCDTB where YPBM='Y3' or (YPBM='Y1' and CKBM='K1')"); }, "Y1:01/K2 Y2:01/K3"},
    };
    EXPECT_EQ(marks(), "");
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.run();
        EXPECT_EQ(marks(), counted());
        EXPECT_EQ(marks(), step.marked);
    }
}

// A window's rows of a medicine neither show nor write its mark: an edit saved after a posting
// changed the mark goes through, and the mark stays the posting's.
TEST_P(StockPostingTest, AMedicineEditedWhileAPostingChangesItsMarkIsSaved)
{
    RowSet medicine(conn());
    medicine.Open("select * from BM_YP where BM='Y1'", {}, db::Name("BM_YP"));
    ASSERT_EQ(medicine.count(), 1);
    EXPECT_LT(medicine.columnIndex("KCBJ"), 0);
    EXPECT_EQ(post(context(conn()), PolicyFor(StockKind::StockIn), kApprove, {line("Y1", "B1", 2, 20)}), "");
    medicine.setValue(0, "MC", "甲片");
    EXPECT_NO_THROW(medicine.ApplyUpdates());
    EXPECT_EQ(db::scalar(conn(), "select MC from BM_YP where BM='Y1'").toString(), "甲片");
    EXPECT_EQ(marks(), "Y1:01/K1");
}

// A posting that rolls back leaves the marks as they were.
TEST_P(StockPostingTest, AFailedPostingLeavesTheMarksAsTheyWere)
{
    seed("Y1", "B1", 2, 20, 10);
    seed("Y2", "B1", 1, 10, 10);
    EXPECT_EQ(post(context(conn()), PolicyFor(StockKind::SalesDelivery), kApprove,
                   {line("Y2", "B1", 3, 30), line("Y1", "B1", 2, 20)}),
              "审核通过后，当前行药品的可用库存数量(1)将为负数！");
    EXPECT_EQ(marks(), "Y1:01/K1 Y2:01/K1");
}

// Gathered writes judge a value by the catalogue as it stands: a column widened or narrowed
// there between two postings of one connection counts from the next posting on.
TEST_P(StockPostingTest, GatheredWritesJudgeValuesByTheCatalogueAsItStands)
{
    // The catalogue of the stock rows' key and warehouse name.
    const int width = 4;
    int place = 0;
    for (const char* key : {"BMBM", "CKBM", "YPBM", "SCPH", "RKPH", "CKMC"})
        db::exec(conn(), "insert into GG_TB_MX (TableName, XH, MC, LX, XSW, AllowNull, KD) "
                         "values ('KC_KCDTB', :xh, :mc, 'varchar', 0, 'T', :kd)",
                 {{"xh", ++place}, {"mc", key}, {"kd", QString(key) == "CKMC" ? width : 20}});
    const QString name(width + 2, u'库');
    const auto kept = [&] {
        RowWrites writes(conn());
        return writes.set(RowTarget{"KC_KCDTB", {"BMBM", "CKBM", "YPBM", "SCPH", "RKPH"}, {}},
                          {"01", "K1", "Y1", "B1", ""}, {{db::Name("CKMC"), name}});
    };
    const auto widen = [&](int to) {
        db::exec(conn(), "update GG_TB_MX set KD=:kd where upper(TableName)='KC_KCDTB' and upper(MC)='CKMC'", {{"kd", to}});
    };
    EXPECT_FALSE(kept()) << "wider than its column";
    EXPECT_FALSE(kept()) << "the same catalogue, asked again";
    widen(width + 10);
    EXPECT_TRUE(kept()) << "the column widened";
    widen(width);
    EXPECT_FALSE(kept()) << "narrowed back";
}

// Gathered writes of rows that share a key part (the department, the medicine, a line number)
// change those rows and no other row that shares the part: the shared part goes bound once, the
// others as arrays. A row that is not there is still told when the table counts its rows, and the
// statement follows each case's own table, count and types on one connection, though its text is
// kept from one posting to the next.
TEST_P(StockPostingTest, GatheredWritesOfRowsSharingAKeyPartChangeOnlyThoseRows)
{
    if (conn().kind() != db::Kind::PostgreSQL)
        GTEST_SKIP() << "rows are gathered on PostgreSQL only";
    // The catalogue of the columns written.
    const struct {
        const char* table;
        const char* column;
        const char* type;
        int scale, width;
    } catalogue[] = {
        {"KC_KCDTB", "BMBM", "varchar", 0, 20}, {"KC_KCDTB", "CKBM", "varchar", 0, 20}, {"KC_KCDTB", "YPBM", "varchar", 0, 20},
        {"KC_KCDTB", "SCPH", "varchar", 0, 20}, {"KC_KCDTB", "RKPH", "varchar", 0, 20}, {"KC_KCDTB", "KCSL", "numeric", 4, 18},
        {"KC_KCDTB", "CKMC", "varchar", 0, 20}, {"XSD_MX", "ID", "varchar", 0, 16},     {"XSD_MX", "NB", "int", 0, 0},
        {"XSD_MX", "SL", "numeric", 2, 12},
    };
    int place = 0;
    for (const auto& c : catalogue)
        db::exec(conn(), "insert into GG_TB_MX (TableName, XH, MC, LX, XSW, AllowNull, KD) "
                         "values (:t, :xh, :mc, :lx, :xsw, 'T', :kd)",
                 {{"t", c.table}, {"xh", ++place}, {"mc", c.column}, {"lx", c.type}, {"xsw", c.scale}, {"kd", c.width}});
    for (const char* bm : {"01", "02"})
        for (const char* yp : {"Y1", "Y2"})
            db::exec(conn(), "insert into KC_KCDTB (BMBM, CKBM, YPBM, SCPH, RKPH, KCSL) values (:bm, 'K1', :yp, 'B1', '', 0)",
                     {{"bm", bm}, {"yp", yp}});
    for (const char* id : {"X1", "X2"})
        for (int nb : {1, 2})
            db::exec(conn(), "insert into XSD_MX (ID, NB, XH, SL) values (:id, :nb, :nb, 0)", {{"id", id}, {"nb", nb}});

    const RowTarget stockRows{"KC_KCDTB", {"BMBM", "CKBM", "YPBM", "SCPH", "RKPH"}, "a row was not written once"};
    const RowTarget stockRowsUncounted{"KC_KCDTB", {"BMBM", "CKBM", "YPBM", "SCPH", "RKPH"}, {}};
    const RowTarget saleLines{"XSD_MX", {"ID", "NB"}, "a line was not written once"};
    const RowTarget saleLinesUncounted{"XSD_MX", {"ID", "NB"}, {}};
    // A stock row's key: department, medicine, receipt batch.
    const auto row = [](const char* bm, const char* yp, const QString& rk = "") { return QVariantList{bm, "K1", yp, "B1", rk}; };
    const struct {
        const char* name;
        const RowTarget* target;
        QList<QVariantList> written;
        // The rows of the target's table after the write, in key order: a stock row's KCSL and
        // CKMC, a line's SL. Nothing changes where the write is refused.
        const char* after;
        const char* refusal = nullptr;
        const char* warehouseNameType = "varchar";  // CKMC's in the catalogue
    } cases[] = {
        {"one department", &stockRows, {row("01", "Y1"), row("01", "Y2")}, "01/Y1:1/007 01/Y2:2/007 02/Y1:0/ 02/Y2:0/"},
        {"one medicine", &stockRows, {row("01", "Y1"), row("02", "Y1")}, "01/Y1:1/007 01/Y2:0/ 02/Y1:2/007 02/Y2:0/"},
        {"nothing shared", &stockRows, {row("01", "Y1"), row("02", "Y2")}, "01/Y1:1/007 01/Y2:0/ 02/Y1:0/ 02/Y2:2/007"},
        {"everything but the medicine, three rows", &stockRows, {row("02", "Y2"), row("02", "Y1"), row("02", "Y2")},
         "01/Y1:0/ 01/Y2:0/ 02/Y1:2/007 02/Y2:3/007"},
        {"a row not there, the department shared", &stockRows, {row("01", "Y1"), row("01", "Y9")},
         "01/Y1:0/ 01/Y2:0/ 02/Y1:0/ 02/Y2:0/", "a row was not written once"},
        {"the same rows, not counted", &stockRowsUncounted, {row("01", "Y1"), row("01", "Y9")},
         "01/Y1:1/007 01/Y2:0/ 02/Y1:0/ 02/Y2:0/"},
        {"the same rows, counted again", &stockRows, {row("01", "Y1"), row("01", "Y9")},
         "01/Y1:0/ 01/Y2:0/ 02/Y1:0/ 02/Y2:0/", "a row was not written once"},
        {"the warehouse name a number in the catalogue", &stockRows, {row("01", "Y1"), row("01", "Y2")},
         "01/Y1:1/7 01/Y2:2/7 02/Y1:0/ 02/Y2:0/", nullptr, "numeric"},
        {"the warehouse name a text again", &stockRows, {row("01", "Y1"), row("01", "Y2")},
         "01/Y1:1/007 01/Y2:2/007 02/Y1:0/ 02/Y2:0/"},
        // A null batch stands for the empty one, as it does among the arrays.
        {"a null batch shared", &stockRows, {row("01", "Y1", QString()), row("02", "Y2", QString())},
         "01/Y1:1/007 01/Y2:0/ 02/Y1:0/ 02/Y2:2/007"},
        {"a null batch and an empty one", &stockRows, {row("01", "Y2", QString()), row("02", "Y1", "")},
         "01/Y1:0/ 01/Y2:1/007 02/Y1:2/007 02/Y2:0/"},
        {"a null batch, one row", &stockRows, {row("02", "Y1", QString())}, "01/Y1:0/ 01/Y2:0/ 02/Y1:1/007 02/Y2:0/"},
        // Not counted the first time: the counted write after it still tells every row it wrote.
        {"one line number, a line not there, not counted", &saleLinesUncounted, {{"X1", 1}, {"X3", 1}},
         "X1/1:1 X1/2:0 X2/1:0 X2/2:0"},
        {"one line number", &saleLines, {{"X1", 1}, {"X2", 1}}, "X1/1:1 X1/2:0 X2/1:2 X2/2:0"},
        {"one line number, a line not there", &saleLines, {{"X2", 2}, {"X3", 2}}, "X1/1:0 X1/2:0 X2/1:0 X2/2:0",
         "a line was not written once"},
        {"one document", &saleLines, {{"X2", 2}, {"X2", 1}}, "X1/1:0 X1/2:0 X2/1:2 X2/2:1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        db::exec(conn(), "update KC_KCDTB set KCSL=0, CKMC=''");
        db::exec(conn(), "update XSD_MX set SL=0");
        db::exec(conn(), "update GG_TB_MX set LX=:lx where TableName='KC_KCDTB' and MC='CKMC'", {{"lx", c.warehouseNameType}});
        const bool stock = c.target->table == db::Name("KC_KCDTB");
        {
            db::Transaction t(conn());
            RowWrites writes(conn());
            int n = 0;
            for (const QVariantList& key : c.written) {
                ++n;
                const QList<QPair<db::Name, QVariant>> values =
                    stock ? QList<QPair<db::Name, QVariant>>{{db::Name("KCSL"), n}, {db::Name("CKMC"), "007"}}
                          : QList<QPair<db::Name, QVariant>>{{db::Name("SL"), n}};
                ASSERT_TRUE(writes.set(*c.target, key, values));
            }
            QString refusal;
            try {
                writes.write();
                t.commit();
            } catch (const db::DbError& e) {
                refusal = e.message();
            }
            EXPECT_EQ(refusal, c.refusal ? QString(c.refusal) : QString());
        }
        QStringList rows;
        db::Query q(conn(), stock ? "select BMBM, YPBM, KCSL, CKMC from KC_KCDTB order by BMBM, YPBM"
                                  : "select ID, NB, SL from XSD_MX order by ID, NB");
        q.exec();
        while (q.next())
            rows << q.value(0).toString() + '/' + q.value(1).toString() + ':' + QString::number(q.value(2).toDouble()) +
                        (stock ? QString("/") + q.value(3).toString() : QString());
        EXPECT_EQ(rows.join(' '), c.after);
    }
}

// Gathered rows that write different sets of columns (a row the posting made also dated, an
// emptied one without its average cost) go together, and each row keeps what it does not write:
// by key and by place, counted or not, and a row not there is still told where rows are counted.
TEST_P(StockPostingTest, GatheredRowsWritingOtherColumnsKeepWhatTheyDoNotWrite)
{
    if (conn().kind() != db::Kind::PostgreSQL)
        GTEST_SKIP() << "rows are gathered on PostgreSQL only";
    int place = 0;
    for (const auto& [column, type, scale, width] :
         {std::tuple{"BMBM", "varchar", 0, 20}, {"CKBM", "varchar", 0, 20}, {"YPBM", "varchar", 0, 20},
          {"SCPH", "varchar", 0, 20}, {"RKPH", "varchar", 0, 20}, {"KCSL", "numeric", 4, 18}, {"KCJE", "numeric", 4, 18},
          {"CKMC", "varchar", 0, 20}})
        db::exec(conn(), "insert into GG_TB_MX (TableName, XH, MC, LX, XSW, AllowNull, KD) "
                         "values ('KC_KCDTB', :xh, :mc, :lx, :xsw, 'T', :kd)",
                 {{"xh", ++place}, {"mc", column}, {"lx", type}, {"xsw", scale}, {"kd", width}});
    for (const char* yp : {"Y1", "Y2", "Y3", "Y4"})
        db::exec(conn(), "insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH, KCSL, KCJE) "
                         "values ('01', 'K1', 'old', :yp, 'B1', '', 9, 90)",
                 {{"yp", yp}});
    const auto key = [](const char* yp) { return QVariantList{"01", "K1", yp, "B1", ""}; };
    const auto rows = [&] {
        QStringList out;
        db::Query q(conn(), "select YPBM, KCSL, KCJE, CKMC from KC_KCDTB order by YPBM");
        q.exec();
        while (q.next())
            out << QString("%1:%2/%3/%4").arg(q.value(0).toString()).arg(q.value(1).toDouble()).arg(q.value(2).toDouble())
                       .arg(q.value(3).toString());
        return out.join(' ');
    };
    using Values = QList<QPair<db::Name, QVariant>>;
    const Values both{{db::Name("KCSL"), 1}, {db::Name("KCJE"), 10}}, quantity{{db::Name("KCSL"), 2}};
    const struct {
        const char* name;
        bool counted, byPlace;
        QList<std::pair<const char*, Values>> written;
        const char* after;
        const char* refusal = nullptr;
    } cases[] = {
        {"one row without a column, counted", true, false,
         {{"Y1", both}, {"Y2", quantity}, {"Y3", both}},
         "Y1:1/10/old Y2:2/90/old Y3:1/10/old Y4:9/90/old"},
        {"a row with a column of its own, then one without, not counted", false, false,
         {{"Y1", both}, {"Y2", both}, {"Y2", {{db::Name("CKMC"), "new"}}}, {"Y4", quantity}},
         "Y1:1/10/old Y2:1/10/new Y3:9/90/old Y4:2/90/old"},
        {"by place", true, true,
         {{"Y4", quantity}, {"Y3", both}, {"Y3", {{db::Name("CKMC"), "new"}}}},
         "Y1:9/90/old Y2:9/90/old Y3:1/10/new Y4:2/90/old"},
        {"a row not there", true, false, {{"Y1", both}, {"Y9", quantity}}, "Y1:9/90/old Y2:9/90/old Y3:9/90/old Y4:9/90/old",
         "a row was not written once"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        db::exec(conn(), "update KC_KCDTB set KCSL=9, KCJE=90, CKMC='old'");
        const RowTarget target{"KC_KCDTB", {"BMBM", "CKBM", "YPBM", "SCPH", "RKPH"},
                               c.counted ? QStringLiteral("a row was not written once") : QString()};
        QString refusal;
        {
            db::Transaction t(conn());
            QHash<QString, QString> places;
            db::Query held(conn(), "select YPBM, ctid from KC_KCDTB order by YPBM for update");
            held.exec();
            while (held.next())
                places.insert(held.value(0).toString(), held.value(1).toString());
            RowWrites writes(conn());
            for (const auto& [yp, values] : c.written) {
                const QByteArray at = places.value(yp).toLatin1();
                ASSERT_TRUE(writes.set(target, key(yp), values, c.byPlace ? QLatin1StringView(at) : QLatin1StringView()));
            }
            try {
                writes.write();
                t.commit();
            } catch (const db::DbError& e) {
                refusal = e.message();
            }
        }
        EXPECT_EQ(refusal, c.refusal ? QString(c.refusal) : QString());
        EXPECT_EQ(rows(), c.after);
    }
}

// Lines in no order, several reaching the same row, and a second lock in the same transaction
// that adds rows to the first one's: each line finds its row as the lines before left it, and the
// rows end the same whether the writes are gathered or written line by line.
TEST_P(StockPostingTest, LinesInAnyOrderFindTheirLockedRowsAsTheLinesBeforeLeftThem)
{
    for (int i = 0; i < 30; ++i)
        seed(QString("M%1").arg(i, 2, 10, QChar('0')), "B1", 10, 100, 10);
    // Each medicine reached three times, in an order that is neither up nor down.
    QList<StockLine> lines;
    for (int round = 0; round < 3; ++round)
        for (int i = 0; i < 30; ++i) {
            const int m = (i * 7 + round * 11) % 30;
            lines << line(QString("M%1").arg(m, 2, 10, QChar('0')), "B1", 1 + round, 10 * (1 + round), "M");
        }
    // And five rows the locks make.
    for (int i = 0; i < 5; ++i)
        lines << line(QString("N%1").arg(4 - i), "B1", 2, 20, "M");
    const QList<StockLine> firstHalf = lines.mid(0, 40);
    for (const bool gathered : {false, true}) {
        SCOPED_TRACE(gathered ? "gathered" : "line by line");
        auto ctx = context(conn());
        {
            db::Transaction t(conn());
            LockStockRows(ctx, PolicyFor(StockKind::StockIn), kApprove, firstHalf);
            LockStockRows(ctx, PolicyFor(StockKind::StockIn), kApprove, lines);
            std::optional<RowWrites> writes;
            if (gathered && conn().kind() == db::Kind::PostgreSQL)
                ctx.writes = &writes.emplace(conn());
            for (const StockLine& l : lines)
                PostStockLine(ctx, PolicyFor(StockKind::StockIn), kApprove, l);
            if (writes)
                writes->write();
            if (conn().kind() == db::Kind::PostgreSQL) {
                const auto held = LockedStockRow(ctx, line("M07", "B1", 0, 0), "");
                ASSERT_TRUE(held);
                EXPECT_EQ(held->KCSL, 16);
                EXPECT_EQ(held->KCJE, 160);
                EXPECT_FALSE(LockedStockRow(ctx, line("M99", "B1", 0, 0), ""));
            }
            t.commit();
        }
        // Every medicine took 1 + 2 + 3 at 10 a unit, the made rows 2 at 10.
        for (int i = 0; i < 30; ++i)
            EXPECT_EQ(stock(QString("M%1").arg(i, 2, 10, QChar('0'))), "16/16/160/10") << i;
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(stock(QString("N%1").arg(i)), "2/2/20/10") << i;
        db::exec(conn(), "delete from KC_KCDTB where YPBM like 'N%'");
        db::exec(conn(), "update KC_KCDTB set KCSL=10, KYSL=10, KCJE=100, CBJJ=10");
    }
}

// A long run of gathered writes goes to the server in parts while rows are still kept: a row kept
// again after its part went (so without its place, as a line that wrote it keeps it) ends as the
// later write left it, rows given with the place their lock read go by it, and a place another
// statement of the transaction has moved since is refused rather than passed over. A part that
// fails is told by a later call, and nothing of the run stays after the rollback.
TEST_P(StockPostingTest, LongGatheredWritesGoInPartsAndByTheRowsPlaces)
{
    if (conn().kind() != db::Kind::PostgreSQL)
        GTEST_SKIP() << "rows are gathered on PostgreSQL only";
    int place = 0;
    for (const char* key : {"BMBM", "CKBM", "YPBM", "SCPH", "RKPH"})
        db::exec(conn(), "insert into GG_TB_MX (TableName, XH, MC, LX, XSW, AllowNull, KD) "
                         "values ('KC_KCDTB', :xh, :mc, 'varchar', 0, 'T', 20)",
                 {{"xh", ++place}, {"mc", key}});
    db::exec(conn(), "insert into GG_TB_MX (TableName, XH, MC, LX, XSW, AllowNull, KD) "
                     "values ('KC_KCDTB', 9, 'KCSL', 'numeric', 4, 'T', 16)");
    const int n = int(RowWrites::kSendFrom) * 2 + 7;
    db::exec(conn(), "insert into KC_KCDTB (BMBM, CKBM, YPBM, SCPH, RKPH, KCSL) select '01', 'K1', "
                     "'M' || lpad(x::text, 6, '0'), 'B1', '', 0 from generate_series(0, :n - 1) x",
             {{"n", n}});
    const RowTarget stockRows{"KC_KCDTB", {"BMBM", "CKBM", "YPBM", "SCPH", "RKPH"}, "a row was not written once"};
    const auto code = [](int i) { return QString("M%1").arg(i, 6, 10, QChar('0')); };
    const auto key = [&](int i) { return QVariantList{"01", "K1", code(i), "B1", ""}; };
    // The rows' places, read under their locks.
    const auto places = [&] {
        std::vector<QByteArray> out(static_cast<std::size_t>(n));
        db::Query q(conn(), "select YPBM, ctid from KC_KCDTB where YPBM like 'M%' order by YPBM for update");
        q.exec();
        while (q.next())
            out[std::size_t(q.value(0).toString().mid(1).toInt())] = q.value(1).toString().toLatin1();
        return out;
    };
    const auto sum = [&] { return db::scalar(conn(), "select sum(KCSL) from KC_KCDTB").toDouble(); };
    {
        db::Transaction t(conn());
        const std::vector<QByteArray> at = places();
        RowWrites writes(conn());
        for (int i = 0; i < n; ++i) {
            ASSERT_TRUE(writes.set(stockRows, key(i), {{db::Name("KCSL"), i + 1}}, QLatin1StringView(at[std::size_t(i)])));
            // The first row again once its part is on its way: after the rows of the next part.
            if (i == int(RowWrites::kSendFrom) + 3) {
                ASSERT_TRUE(writes.set(stockRows, key(0), {{db::Name("KCSL"), 1000000}}));
            }
        }
        writes.write();
        t.commit();
    }
    EXPECT_EQ(db::scalar(conn(), "select KCSL from KC_KCDTB where YPBM=:y", {{"y", code(0)}}).toDouble(), 1000000);
    EXPECT_EQ(db::scalar(conn(), "select KCSL from KC_KCDTB where YPBM=:y", {{"y", code(n - 1)}}).toDouble(), n);
    EXPECT_EQ(sum(), double(n) * (n + 1) / 2 - 1 + 1000000);
    const double before = sum();

    // A place moved by a statement of the transaction since its lock.
    {
        db::Transaction t(conn());
        const std::vector<QByteArray> at = places();
        db::exec(conn(), "update KC_KCDTB set KCSL=KCSL where YPBM=:y", {{"y", code(5)}});
        RowWrites writes(conn());
        for (int i = 0; i < 10; ++i)
            ASSERT_TRUE(writes.set(stockRows, key(i), {{db::Name("KCSL"), 7}}, QLatin1StringView(at[std::size_t(i)])));
        EXPECT_THROW(writes.write(), db::DbError);
    }
    EXPECT_EQ(sum(), before);

    // A part whose row is not there: told at a later set() or the write, and nothing stays.
    {
        QString refusal;
        try {
            db::Transaction t(conn());
            RowWrites writes(conn());
            writes.set(stockRows, QVariantList{"01", "K1", "A-gone", "B1", ""}, {{db::Name("KCSL"), 1}});
            for (int i = 0; i < n; ++i)
                writes.set(stockRows, key(i), {{db::Name("KCSL"), 5}});
            writes.write();
            t.commit();
        } catch (const db::DbError& e) {
            refusal = e.message();
        }
        EXPECT_EQ(refusal, "a row was not written once");
    }
    EXPECT_EQ(sum(), before);
}

INSTANTIATE_BOTH_KINDS(StockPostingTest);

// The posting keeps quantities and values at 4 places in memory, as the catalogue stores them.
TEST(StockPostingScale, IsTheCataloguesScale)
{
    for (const char* column : {"KCSL", "YDSL", "JCSL", "JRSL", "KYSL", "KCJE"}) {
        const CatalogueColumn* c = Catalogue::builtIn().column("KC_KCDTB", column);
        ASSERT_NE(c, nullptr) << column;
        EXPECT_EQ(c->XSW, 4) << column;
    }
}
