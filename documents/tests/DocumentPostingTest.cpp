#include "DocumentPosting.h"

#include "TestDatabase.h"
#include "docs/Balances.h"

#include <functional>
#include <memory>

using namespace documents;

namespace {

// A made-up outbound kind over the sales delivery's tables: it takes stock out of the rows by the
// line's XSCB and moves the customer's receivable by WJS. Department 01, warehouse K1; the stock of
// Y1 in batch B1/R1 (10 at 100) and of Y2 in batch B2 under the receipt batch the rule gives its "A"
// line (5 at 50); a customer C1 owing nothing. The document S1: Y1 4 (cost 40), Y2 2 (cost 20, no
// receipt batch of its own), Y3 not stocked ("N"), to be paid 30; one trace code.
class DocumentPostingTest : public testkit::BothKinds {
protected:
    DocumentPostingTest() : BothKinds(testkit::Contents::SystemTables) {}

    void prepare() override
    {
        db::exec(conn(), "insert into BM_WLDW (BM, MC, DWLX, QY_FLAG, YINSYE, WLYE) values ('C1', '甲客户', 2, 'T', 0, 0)");
        db::exec(conn(), "insert into BM_YP (BM, MC, QY_FLAG, CB_FLAG) values ('Y1', '阿莫西林', 'T', 'M'), "
                         "('Y2', '阿司匹林', 'T', 'A'), ('Y3', '棉签', 'T', 'N')");
        db::exec(conn(), "insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH, KCSL, KYSL, KCJE, CBJJ, DWBM) values "
                         "('01', 'K1', '主库', 'Y1', 'B1', 'R1', 10, 10, 100, 10, ''), "
                         "('01', 'K1', '主库', 'Y2', 'B2', 'XSDS1', 5, 5, 50, 10, '')");
        db::exec(conn(), "insert into XSD_ZB (ID, RQ, DWBM, DWMC, BMBM, SH, WJS) values "
                         "('S1', '2024-05-06 09:00:00', 'C1', '甲客户', '01', 'F', 30)");
        db::exec(conn(), "insert into XSD_MX (ID, NB, XH, YPBM, CB, CKBM, CKMC, SCPH, RKPH, SL, JE, XSCB, HWBH) values "
                         "('S1', 1, 1, 'Y1', 'M', 'K1', '主库', 'B1', 'R1', 4, 60, 40, 'A-1'), "
                         "('S1', 2, 2, 'Y2', 'A', 'K1', '主库', 'B2', '', 2, 30, 20, 'A-2'), "
                         "('S1', 3, 3, 'Y3', 'N', '', '', '', '', 1, 5, 0, '')");
        db::exec(conn(), "insert into JG_JGDTB (DJLX, DJID, UID, CODE, NB, SH) values ('XSD', 'S1', 'U1', 'C1', 1, 'F')");
        settings.priceDecimals = 2;
        settings.automaticReceiptBatches = true;
    }

    static PostingDeclaration declaration()
    {
        PostingDeclaration k;
        k.kind = "XSD";
        k.headerTable = db::Name("XSD_ZB");
        k.headerColumns = {db::Name("ID"), db::Name("DWBM"), db::Name("BMBM"), db::Name("WJS")};
        k.linesTable = db::Name("XSD_MX");
        k.lineColumns = {db::Name("NB"),   db::Name("YPBM"), db::Name("CKBM"), db::Name("CKMC"), db::Name("SCPH"),
                         db::Name("RKPH"), db::Name("CB"),   db::Name("SL"),   db::Name("XSCB"), db::Name("HWBH")};
        k.stockKind = StockKind::SalesDelivery;
        k.approvalHeaderColumns = {{db::Name("DWBM"), db::Name("DWBM")}};
        k.lineRowColumns = {db::Name("HWBH")};
        k.locksMedicine = [](const PostingRun& run, int row) { return run.stockLines.at(row).CB != "N"; };
        k.partner = {"DWBM", "客户", "YINSYE", "WJS"};
        return k;
    }

    // Posts in a transaction of its own; the refusal's text, or "" when it committed.
    QString post(const PostingDeclaration& k, const QString& id, bool approve)
    {
        try {
            db::Transaction t(conn());
            PostDocument(conn(), k, settings, id, approve);
            t.commit();
        } catch (const PostingError& e) {
            return e.text();
        }
        return {};
    }

    // Everything a posting may move: stock rows, the lines' receipt batches, trace codes, receivable.
    QString effects()
    {
        QStringList out;
        db::Query s(conn(), "select YPBM, RKPH, KCSL, KYSL, KCJE, CBJJ from KC_KCDTB order by YPBM, RKPH");
        s.exec();
        while (s.next())
            out << QString("%1/%2:%3/%4/%5/%6")
                       .arg(s.value(0).toString(), s.value(1).toString())
                       .arg(s.value(2).toDouble())
                       .arg(s.value(3).toDouble())
                       .arg(s.value(4).toDouble())
                       .arg(s.value(5).toDouble());
        db::Query l(conn(), "select NB, RKPH from XSD_MX where ID='S1' order by NB");
        l.exec();
        while (l.next())
            out << QString("line %1:%2").arg(l.value(0).toInt()).arg(l.value(1).toString());
        out << "code " + db::scalar(conn(), "select SH from JG_JGDTB where DJID='S1'").toString();
        out << QString("owed %1/%2")
                   .arg(db::scalar(conn(), "select YINSYE from BM_WLDW where BM='C1'").toDouble())
                   .arg(db::scalar(conn(), "select WLYE from BM_WLDW where BM='C1'").toDouble());
        return out.join(" | ");
    }

    PostingSettings settings;
};

// Another connection finds the row locked (PostgreSQL): its FOR UPDATE NOWAIT is refused.
bool heldElsewhere(db::Connection& other, const QString& table, const QString& where)
{
    try {
        db::Query q(other, "select 1 from " + table + " where " + where + " for update nowait");
        q.exec();
        while (q.next()) {
        }
    } catch (const db::DbError&) {
        return true;
    }
    return false;
}

struct StockLineHook {
    explicit StockLineHook(std::function<void(const StockLine&)> hook) { SetStockLineHookForTests(std::move(hook)); }
    ~StockLineHook() { SetStockLineHookForTests({}); }
};

}  // namespace

// The steps run in the one order: medicines chosen, the stock rows and medicines held before the
// kind's own rows, the lines last to first (the "N" line gets its step before but no stock row),
// trace codes and the partner's balance before the final steps, the partner's row held last.
TEST_P(DocumentPostingTest, StepsRunInTheOneOrder)
{
    const bool pg = GetParam() == db::Kind::PostgreSQL;
    std::unique_ptr<db::Connection> other = pg ? database().connect() : nullptr;
    auto held = [&](const QString& table, const QString& where) {
        return heldElsewhere(*other, table, where) ? QString("held") : QString("free");
    };
    QStringList steps;
    PostingDeclaration k = declaration();
    k.locksMedicine = [&steps](const PostingRun& run, int row) {
        steps << "medicine " + run.stockLines.at(row).YPBM;
        return run.stockLines.at(row).CB != "N";
    };
    k.lockRows = [&](PostingRun&) {
        steps << "own rows";
        if (pg)
            steps << "stock " + held("KC_KCDTB", "YPBM='Y1'") + "/" + held("KC_KCDTB", "YPBM='Y2'") + ", medicines " +
                         held("BM_YP", "BM='Y1'") + "/" + held("BM_YP", "BM='Y3'") + ", partner " +
                         held("BM_WLDW", "BM='C1'");
    };
    k.beforeLine = [&steps](PostingRun&, int row) { steps << QString("before %1").arg(row + 1); };
    // The trace codes' state and the receivable as the posting's own connection sees them.
    auto codeAndOwed = [](db::Connection& c) {
        return "code " + db::scalar(c, "select SH from JG_JGDTB where DJID='S1'").toString() + ", owed " +
               QString::number(db::scalar(c, "select YINSYE from BM_WLDW where BM='C1'").toDouble());
    };
    k.afterLine = [&](PostingRun& run, int row, const StockPostResult& posted) {
        steps << QString("after %1 %2, ").arg(row + 1).arg(posted.RKPH) + codeAndOwed(run.connection);
    };
    k.finish = [&](PostingRun& run) {
        steps << "finish, " + codeAndOwed(run.connection);
        if (pg)
            steps << "partner " + held("BM_WLDW", "BM='C1'");
    };
    StockLineHook hook([&steps](const StockLine& line) { steps << "stock line " + line.YPBM; });

    ASSERT_EQ(post(k, "S1", true), "");
    QStringList expected{"medicine Y1", "medicine Y2", "medicine Y3", "own rows"};
    if (pg)
        expected << "stock held/held, medicines held/free, partner free";
    expected << "before 3"
             << "before 2"
             << "stock line Y2"
             << "after 2 XSDS1, code F, owed 0"
             << "before 1"
             << "stock line Y1"
             << "after 1 R1, code F, owed 0"
             << "finish, code T, owed 30";
    if (pg)
        expected << "partner held";
    EXPECT_EQ(steps.join('\n').toStdString(), expected.join('\n').toStdString());
}

// A gone document is refused before anything moves; without an open transaction the posting refuses to run.
TEST_P(DocumentPostingTest, RefusesAGoneDocumentAndAPostingWithoutTransaction)
{
    const QString before = effects();
    EXPECT_EQ(post(declaration(), "S9", true), "单据已被其他用户修改或删除。");
    EXPECT_EQ(effects(), before);
    EXPECT_THROW(PostDocument(conn(), declaration(), settings, "S1", true), std::logic_error);
    EXPECT_EQ(effects(), before);
}

// A kind's own change of the partner's row sees the balance already moved and is written with it;
// a partner without a row is no refusal while no balance moves (the change is then not asked
// for), and refuses the whole posting when one does.
TEST_P(DocumentPostingTest, TheKindsChangeOfThePartnerGoesWithItsBalance)
{
    struct Case {
        const char* name;
        const char* partner;
        double amount;
        QString refusal;
        QString owed;  // YINSYE/WLYE/LJXF of C1 after the approval
        int changes;
    };
    const Case cases[] = {
        {"balance and change", "C1", 30, "", "30/30/7", 1},
        {"change alone", "C1", 0, "", "0/0/7", 1},
        {"no row, nothing owed", "C9", 0, "", "0/0/0", 0},
        {"no row, owed", "C9", 30, "客户(C9)不存在！", "0/0/0", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db::exec(conn(), "update BM_WLDW set YINSYE=0, WLYE=0, LJXF=0 where BM='C1'");
        db::exec(conn(), "update XSD_ZB set SH='F', DWBM=:p, WJS=:w where ID='S1'", {{"p", QString(c.partner)}, {"w", c.amount}});
        db::exec(conn(), "delete from KC_KCDTB");
        db::exec(conn(), "insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH, KCSL, KYSL, KCJE, CBJJ) values "
                         "('01', 'K1', '主库', 'Y1', 'B1', 'R1', 10, 10, 100, 10), "
                         "('01', 'K1', '主库', 'Y2', 'B2', 'XSDS1', 5, 5, 50, 10)");
        PostingDeclaration k = declaration();
        int changes = 0;
        double seen = -1;
        k.partnerChange = [&](PostingRun&, PartnerRow& partner) {
            ++changes;
            seen = partner.number("YINSYE");
            partner.set("LJXF", 7);
        };
        const QString before = effects();
        EXPECT_EQ(post(k, "S1", true), c.refusal);
        if (!c.refusal.isEmpty()) {
            EXPECT_EQ(effects(), before) << "nothing of the posting stays";
        }
        EXPECT_EQ(changes, c.changes);
        if (changes) {
            EXPECT_EQ(seen, c.amount) << "the change sees the moved balance";
        }
        db::Query q(conn(), "select YINSYE, WLYE, LJXF from BM_WLDW where BM='C1'");
        q.exec();
        ASSERT_TRUE(q.next());
        EXPECT_EQ(QString("%1/%2/%3").arg(q.value(0).toDouble()).arg(q.value(1).toDouble()).arg(q.value(2).toDouble()),
                  c.owed);
    }
}

// The first line takes more than its row holds: the refusal names it, and what the walk had
// posted already (the second line, its kept receipt batch) is gone with the rest.
TEST_P(DocumentPostingTest, NegativeStockRefusesTheWholePosting)
{
    db::exec(conn(), "update XSD_MX set SL=11 where ID='S1' and NB=1");
    const QString before = effects();
    EXPECT_EQ(post(declaration(), "S1", true), "审核通过后，当前行药品的可用库存数量(10)将为负数！");
    EXPECT_EQ(effects(), before);
    EXPECT_EQ(db::scalar(conn(), "select DWBM from KC_KCDTB where YPBM='Y2'").toString(), "");
}

// Unapproval takes back exactly what the approval moved, from the same rows even when the
// workstation's receipt-batch option changed meanwhile; the header's columns the approval wrote
// on the row stay. Approving again moves what the first approval moved.
TEST_P(DocumentPostingTest, UnapprovalReversesExactly)
{
    const QString before = effects();
    ASSERT_EQ(post(declaration(), "S1", true), "");
    const QString approved = effects();
    EXPECT_EQ(approved, "Y1/R1:6/6/60/10 | Y2/XSDS1:3/3/30/10 | line 1:R1 | line 2:XSDS1 | line 3: | code T | "
                        "owed 30/30");
    db::Query row(conn(), "select DWBM, HWBH from KC_KCDTB where YPBM='Y2'");
    row.exec();
    ASSERT_TRUE(row.next());
    EXPECT_EQ(row.value(0).toString() + " " + row.value(1).toString(), "C1 A-2");

    settings.automaticReceiptBatches = false;
    db::exec(conn(), "update KC_KCDTB set DWBM='C9' where YPBM='Y2'");
    ASSERT_EQ(post(declaration(), "S1", false), "");
    QString reversed = before;
    EXPECT_EQ(effects(), reversed.replace("line 2:", "line 2:XSDS1")) << "only the kept receipt batch stays";
    EXPECT_EQ(db::scalar(conn(), "select DWBM from KC_KCDTB where YPBM='Y2'").toString(), "C9");

    ASSERT_EQ(post(declaration(), "S1", true), "");
    EXPECT_EQ(effects(), approved);
}

// The medicines whose has-stock mark the lines will change are held with the posting's other
// locks, before the first line, even by a kind that locks no medicine of its own: the mark's
// triggers then wait for no medicine in the order of the lines, where two postings could each hold
// what the other waits for (PostgreSQL).
TEST_P(DocumentPostingTest, TheMedicinesWhoseMarksTheLinesChangeAreHeldFirst)
{
    if (GetParam() != db::Kind::PostgreSQL)
        GTEST_SKIP() << "a file set has no row locks";
    PostingDeclaration k = declaration();
    k.locksMedicine = nullptr;
    // Y1's line takes all of its only batch; Y2's leaves 3 of 5.
    db::exec(conn(), "update XSD_MX set SL=10, XSCB=100 where ID='S1' and NB=1");
    std::unique_ptr<db::Connection> other = database().connect();
    QStringList held;
    StockLineHook hook([&](const StockLine&) {
        if (!held.isEmpty())
            return;
        for (const QString y : {"Y1", "Y2"})
            held << y + ':' + (heldElsewhere(*other, "BM_YP", "BM='" + y + "'") ? "held" : "free");
    });
    EXPECT_EQ(post(k, "S1", true), "");
    EXPECT_EQ(held.join(' '), "Y1:held Y2:free") << "approval empties Y1's batch";
    held.clear();
    EXPECT_EQ(post(k, "S1", false), "");
    EXPECT_EQ(held.join(' '), "Y1:held Y2:free") << "unapproval fills it again";
    EXPECT_TRUE(db::scalar(conn(), "select KCBJ from BM_YP where BM='Y1'").isValid());
}

INSTANTIATE_BOTH_KINDS(DocumentPostingTest);

// A long document of a kind that writes its lines together: 300 lines over 260 rows, more than one
// statement reads (SQLite reads them together, PostgreSQL locks them), 40 rows reached by two
// lines, every fifth row missing until the posting makes it. Each line moves its own row from what
// the line before it on that row left; each made row is told made to its first line only; the
// unapproval puts every figure back.
TEST_P(DocumentPostingTest, ALongDocumentsLinesEachMoveTheirOwnRow)
{
    constexpr int kRows = 260, kLines = 300;
    const auto code = [](int m) { return QString("L%1").arg(m, 3, 10, QLatin1Char('0')); };
    const auto rowOf = [](int n) { return n < kRows ? n : (n - kRows) * 6; };
    {
        db::Transaction t(conn());
        for (int m = 0; m < kRows; ++m) {
            db::exec(conn(), "insert into BM_YP (BM, MC, QY_FLAG, CB_FLAG) values (:m, :m, 'T', 'M')", {{"m", code(m)}});
            if (m % 5 != 0)
                db::exec(conn(), "insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH, KCSL, KYSL, KCJE, CBJJ) "
                                 "values ('01', 'K1', '主库', :m, 'B1', 'R1', :q, :q, :v, 2)",
                         {{"m", code(m)}, {"q", 100 + m}, {"v", 2 * (100 + m)}});
        }
        db::exec(conn(), "insert into XSD_ZB (ID, RQ, DWBM, DWMC, BMBM, SH, WJS) values "
                         "('S2', '2024-05-06 09:00:00', 'C1', '甲客户', '01', 'F', 0)");
        for (int n = 0; n < kLines; ++n)
            db::exec(conn(), "insert into XSD_MX (ID, NB, XH, YPBM, CB, CKBM, CKMC, SCPH, RKPH, SL, JE, XSCB, HWBH) values "
                             "('S2', :nb, :nb, :m, 'M', 'K1', '主库', 'B1', 'R1', :sl, 0, :cb, '')",
                     {{"nb", n + 1}, {"m", code(rowOf(n))}, {"sl", 1 + n % 3}, {"cb", 2 * (1 + n % 3)}});
        t.commit();
    }
    const auto figures = [&] {
        QStringList out;
        db::Query s(conn(), "select YPBM, KCSL, KYSL, KCJE from KC_KCDTB where YPBM like 'L%' order by YPBM");
        s.exec();
        while (s.next())
            out << QString("%1:%2/%3/%4").arg(s.value(0).toString()).arg(s.value(1).toDouble()).arg(s.value(2).toDouble())
                       .arg(s.value(3).toDouble());
        return out;
    };
    QStringList expected;
    QStringList made;
    for (int m = 0; m < kRows; ++m) {
        double q = m % 5 != 0 ? 100 + m : 0;
        for (int n = 0; n < kLines; ++n)
            if (rowOf(n) == m)
                q += 1 + n % 3;
        expected << QString("%1:%2/%2/%3").arg(code(m)).arg(q).arg(2 * q);
        if (m % 5 == 0)
            made << code(m);
    }

    PostingDeclaration k = declaration();
    k.stockKind = StockKind::SalesReturn;
    k.writesLinesTogether = true;
    k.locksMedicine = nullptr;
    k.partner = {};
    QStringList told;
    k.afterLine = [&](PostingRun& run, int i, const StockPostResult& posted) {
        if (posted.created)
            told << run.stockLines.at(i).YPBM;
    };
    ASSERT_EQ(post(k, "S2", true), "");
    EXPECT_EQ(figures(), expected);
    told.sort();
    EXPECT_EQ(told, made);

    told.clear();
    ASSERT_EQ(post(k, "S2", false), "");
    QStringList back;
    for (int m = 0; m < kRows; ++m)
        back << (m % 5 != 0 ? QString("%1:%2/%2/%3").arg(code(m)).arg(100 + m).arg(2 * (100 + m)) : code(m) + ":0/0/0");
    EXPECT_EQ(figures(), back);
    EXPECT_TRUE(told.isEmpty());
}
