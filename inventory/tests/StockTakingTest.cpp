#include "StockTaking.h"

#include "DataModuleTest.h"
#include "StockPosting.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "docs/Balances.h"
#include "report/MovementKind.h"
#include "session/SystemSettings.h"
#include "ui/WindowRegistry.h"

#include <atomic>
#include <latch>
#include <mutex>
#include <thread>

using namespace inventory;
using namespace documents;

namespace {

DocumentContext quiet(db::Connection& c)
{
    DocumentContext ctx{c, "李四", "E1", "", "02", QDate(2024, 3, 1), {}, {}, {}, {}, {}};
    ctx.stateChanged = [](QWidget*, const QVariantMap&, const QString&) { return true; };
    ctx.showPostMessages = [] { return false; };
    return ctx;
}

struct Line {
    const char* ypbm;
    const char* cb;
    const char* scph;
    double zmsl;
    double sl;
    double je;
    const char* rkph = "";
    const char* hwbh = "H-9";
};

// A store D1 (warehouse K1, clinic section C1 under it); Y1 by batch ("A", category 01), Y2 moving
// average ("M", category 0101), Y3 not stocked ("N", category 02), Y4 by batch without stock.
class StockTakingTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->OperatorName = "张三";
        dm->OperatorCode = "E0";
        dm->MachineCode = "01";
        dm->SessionDate = QDate(2024, 3, 1);
        dm->Settings.PriceDecimals = 2;
        db::exec(conn(), "insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG) values ('D1', '门店', '*', 0, '自营', 'T'), "
                         "('C1', '内科', 'D1', 1, '科室', 'T')");
        db::exec(conn(), "insert into BM_YP (BM, TM, MC, LB, QY_FLAG, YXQX, CB_FLAG, JJ, HWBH) values "
                         "('Y1', '6901', '阿莫西林', '01', 'T', 360, 'A', 8, 'Y1-OWN'), "
                         "('Y2', '6902', '阿司匹林', '0101', 'T', 0, 'M', 5, ''), "
                         "('Y3', '6903', '棉签', '02', 'T', 0, 'N', 1, ''), "
                         "('Y4', '6904', '头孢', '02', 'T', 0, 'A', 1, '')");
        rules = MakeStockTakingRules(dm->Settings);
    }
    DocKind kind(bool verify = true)
    {
        DocKind k(StockTakingKind());
        StockTakingRules r = rules;
        r.verifyBook = [verify] { return verify; };
        UseStockTakingRules(k, r);
        return k;
    }
    // A new document of D1 and K1 (not stored).
    std::unique_ptr<GoodsDocument> fresh(const QString& id = "P1")
    {
        auto d = std::make_unique<GoodsDocument>(MakeDocumentContext(*dm, nullptr), kind());
        d->Load(id);
        d->setHeaderValue("BMBM", "D1");
        d->setHeaderValue("CKBM", "K1");
        d->setHeaderValue("CKMC", "常温库");
        d->setHeaderValue("JBRBM", "E0");
        return d;
    }
    void stock(const char* ypbm, const char* scph, const char* rkph, double kcsl, double kcje, double cbjj,
               const QDate& expires = {}, const char* hwbh = "OLD", double kysl = -1e9)
    {
        db::exec(conn(), "insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH, KCSL, KYSL, KCJE, CBJJ, HWBH, YXQZ) "
                         "values ('D1', 'K1', '常温库', :yp, :ph, :rk, :sl, :ky, :je, :cb, :hw, :yx)",
                 {{"yp", ypbm}, {"ph", scph}, {"rk", rkph}, {"sl", kcsl}, {"ky", kysl == -1e9 ? kcsl : kysl},
                  {"je", kcje}, {"cb", cbjj}, {"hw", hwbh},
                  {"yx", expires.isValid() ? QVariant(QDateTime(expires, QTime(0, 0))) : QVariant()}});
    }
    void counted(const char* ypbm, double spsl, const char* cb, int nb)
    {
        db::exec(conn(), "insert into PDD_FB (CKBM, NB, XH, YPBM, YPMC, CB, SPSL, HWBH) values ('K1', :nb, :nb, :yp, :yp, "
                         ":cb, :sl, 'LIST')",
                 {{"nb", nb}, {"yp", ypbm}, {"cb", cb}, {"sl", spsl}});
    }
    // A stored, unapproved stock-taking of 'dept', warehouse K1.
    void store(const QString& id, const QList<Line>& lines, const char* dept = "D1")
    {
        db::exec(conn(), "insert into PDD_ZB (ID, RQ, BMBM, CKBM, CKMC, JBRBM, ZDR, SH) values (:id, :rq, :bm, 'K1', "
                         "'常温库', 'E0', '张三', 'F')",
                 {{"id", id}, {"rq", QDateTime(QDate(2024, 3, 1), QTime(0, 0))}, {"bm", dept}});
        for (int i = 0; i < lines.size(); ++i) {
            const Line& l = lines[i];
            db::exec(conn(), "insert into PDD_MX (ID, NB, XH, YPBM, YPMC, CB, SCPH, RKPH, ZMSL, SPSL, SL, DJ, JE, HWBH, "
                             "YXQX, FLAG) values (:id, :nb, :nb, :yp, :yp, :cb, :ph, :rk, :zm, :sp, :sl, 1, :je, :hw, 0, 'T')",
                     {{"id", id}, {"nb", i + 1}, {"yp", l.ypbm}, {"cb", l.cb}, {"ph", l.scph}, {"rk", l.rkph},
                      {"zm", l.zmsl}, {"sp", l.zmsl + l.sl}, {"sl", l.sl}, {"je", l.je}, {"hw", l.hwbh}});
        }
    }
    // Each stock row as "medicine/batch/receipt:KCSL/KYSL/KCJE/CBJJ location".
    QString rows()
    {
        QStringList out;
        db::Query s(conn(), "select YPBM, SCPH, RKPH, KCSL, KYSL, KCJE, CBJJ, HWBH from KC_KCDTB order by YPBM, SCPH, RKPH");
        s.exec();
        while (s.next()) {
            QStringList f;
            for (int i = 3; i <= 6; ++i)
                f << QString::number(s.value(i).toDouble());
            out << QString("%1/%2/%3:%4 %5")
                       .arg(s.value(0).toString(), s.value(1).toString(), s.value(2).toString(), f.join('/'),
                            s.value(7).toString());
        }
        return out.join(" | ");
    }
    // Each line as "medicine batch ZMSL/SPSL/SL JE@DJ FLAG location".
    static QStringList lines(const RowSet& l)
    {
        QStringList out;
        const auto n = [](const QVariant& v) { return v.isNull() ? QString("-") : QString::number(v.toDouble()); };
        for (int r = 0; r < l.count(); ++r)
            out << QString("%1 %2 %3/%4/%5 %6@%7 %8 %9")
                       .arg(l.value(r, "YPBM").toString(), l.value(r, "SCPH").toString(), n(l.value(r, "ZMSL")),
                            n(l.value(r, "SPSL")), n(l.value(r, "SL")), n(l.value(r, "JE")), n(l.value(r, "DJ")),
                            l.value(r, "FLAG").toString(), l.value(r, "HWBH").toString());
        return out;
    }
    DocResult approve(const QString& id, bool verify = true)
    {
        GoodsDocument d(MakeDocumentContext(*dm, nullptr), kind(verify));
        d.Load(id);
        return d.Approve(nullptr);
    }
    DocResult unapprove(const QString& id)
    {
        GoodsDocument d(MakeDocumentContext(*dm, nullptr), kind());
        d.Load(id);
        return d.Unapprove(nullptr);
    }
    QString state(const QString& id)
    {
        db::Query q(conn(), "select SH, SHR from PDD_ZB where ID=:id");
        q.bind("id", id).exec();
        return q.next() ? q.value(0).toString() + "/" + q.value(1).toString() : QString();
    }

    StockTakingRules rules;
};

}  // namespace

// The list's generator: a medicine whose counted total differs from its book total gets a line per
// stock row, earliest expiry first; for "A" the earlier batches are counted at their book quantity
// and the last one takes the rest, for "M" the first row takes the count; a medicine without stock
// one line of the whole count; an "N" medicine gets its line too; nothing differing, no line.
TEST_P(StockTakingTest, TheListGeneratorPutsTheDifferenceOnTheLastBatch)
{
    stock("Y1", "B", "R2", 5, 15, 3, QDate(2026, 1, 1), "");
    stock("Y1", "A", "R1", 10, 20, 2, QDate(2025, 1, 1), "A-1");
    stock("Y2", "", "R1", 4, 20, 5, QDate(), "M-1");
    stock("Y2", "", "R2", 2, 10, 5, QDate(), "M-2");
    stock("Y1", "Z", "R3", 0, 0, 9, QDate(2024, 1, 1));  // no stock: not read
    struct Case {
        const char* name;
        QList<std::tuple<const char*, double, const char*>> list;
        QStringList lines;
        bool differed;
    };
    const Case cases[] = {
        {"10 + 5 counted 12", {{"Y1", 12, "A"}}, {"Y1 A 10/10/- -@2 T A-1", "Y1 B 5/2/-3 -9@3 T LIST"}, true},
        {"counted 8", {{"Y1", 8, "A"}}, {"Y1 A 10/10/- -@2 T A-1", "Y1 B 5/-2/-7 -21@3 T LIST"}, true},
        {"no stock row", {{"Y4", 3, "A"}}, {"Y4  -/3/3 0@0 T LIST"}, true},
        {"M with two rows", {{"Y2", 7, "M"}}, {"Y2  4/7/3 15@5 T M-1", "Y2  2/0/-2 -10@5 T M-2"}, true},
        {"an N medicine", {{"Y3", 2, "N"}}, {"Y3  -/2/2 0@0 T LIST"}, true},
        {"all equal", {{"Y1", 15, "A"}, {"Y2", 6, "M"}}, {}, false},
        {"an empty list", {}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db::exec(conn(), "delete from PDD_FB");
        int nb = 0;
        for (const auto& [code, count, cb] : c.list)
            counted(code, count, cb, ++nb);
        auto d = fresh();
        d->AppendLine();  // a line of before goes
        EXPECT_EQ(GenerateFromPreparationList(*d, MakeStockTakingScope(*dm, "D1", "K1", "CBJJ")), c.differed);
        EXPECT_EQ(lines(d->lines()), c.lines);
        const StockTakingTotals t = SelectedTotals(d->lines());
        EXPECT_EQ(d->headerValue("ZSL").toDouble(), t.SL);
        EXPECT_EQ(d->headerValue("ZJE").toDouble(), t.JE);
    }
}

// The book-stock generator lists the warehouse's rows by category, medicine, expiry and batch,
// counted at the book quantity and unselected; positive stock only unless negatives are asked
// for; a location and a category narrow it by prefix.
TEST_P(StockTakingTest, TheBookStockGeneratorListsTheRowsUnselected)
{
    stock("Y1", "A", "", 10, 20, 2, QDate(2025, 1, 1), "A-1");
    stock("Y1", "B", "", 0, 0, 3, QDate(2026, 1, 1), "");
    stock("Y2", "", "", -1, 0, 5, QDate(), "B-2");
    stock("Y3", "", "", 4, 4, 1, QDate(), "A-9");
    struct Case {
        const char* name;
        const char* category;
        const char* location;
        bool negative;
        QStringList lines;
    };
    const Case cases[] = {
        {"positive only", "%", "", false, {"Y1 A 10/10/- -@2 F A-1", "Y3  4/4/- -@1 F A-9"}},
        {"with the rest", "%", "", true,
         {"Y1 A 10/10/- -@2 F A-1", "Y1 B 0/0/- -@3 F Y1-OWN", "Y2  -1/-1/- -@5 F B-2", "Y3  4/4/- -@1 F A-9"}},
        {"location prefix", "", "a", true, {"Y1 A 10/10/- -@2 F A-1", "Y3  4/4/- -@1 F A-9"}},
        {"category 01 and below", "01", "", true,
         {"Y1 A 10/10/- -@2 F A-1", "Y1 B 0/0/- -@3 F Y1-OWN", "Y2  -1/-1/- -@5 F B-2"}},
        {"a category of its own", "0101", "", true, {"Y2  -1/-1/- -@5 F B-2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto d = fresh();
        GenerateFromBookStock(*d, MakeStockTakingScope(*dm, "D1", "K1", "CBJJ"), c.category, c.location, c.negative);
        EXPECT_EQ(lines(d->lines()), c.lines);
        EXPECT_EQ(d->headerValue("ZSL").toDouble(), 0) << "nothing selected";
    }
    // Approved uncounted: every line is unselected, so none is left.
    auto d = fresh();
    GenerateFromBookStock(*d, MakeStockTakingScope(*dm, "D1", "K1", "CBJJ"), "%", "", false);
    prompter.clear();
    EXPECT_FALSE(d->Approve(nullptr).ok);
    EXPECT_EQ(prompter.texts(), QStringList{"还没有填写盘点药品明细呢！"});
    EXPECT_EQ(d->lines().count(), 0);
}

// The approval keeps the counted lines of a long book-stock document in their order: hundreds of
// unselected lines go at once.
TEST_P(StockTakingTest, ManyUnselectedLinesGoAndTheCountedKeepTheirOrder)
{
    {
        db::Transaction t(conn());
        for (int b = 0; b < 260; ++b)
            stock("Y1", qPrintable(QString("B%1").arg(b, 3, 10, QChar('0'))), "", 2, 4, 2, QDate(2025, 1, 1).addDays(b));
        t.commit();
    }
    auto d = fresh("P8");
    GenerateFromBookStock(*d, MakeStockTakingScope(*dm, "D1", "K1", "CBJJ"), "%", "", false);
    ASSERT_EQ(d->lines().count(), 260);
    for (const int r : {250, 3, 120}) {
        d->lines().setValue(r, "SPSL", 5);
        d->LineFieldChanged(r, "SPSL");
    }
    ASSERT_TRUE(d->Approve(nullptr).ok) << prompter.texts().join('|').toStdString();
    EXPECT_EQ(lines(d->lines()), (QStringList{"Y1 B003 2/5/3 6@2 T OLD", "Y1 B120 2/5/3 6@2 T OLD",
                                              "Y1 B250 2/5/3 6@2 T OLD"}));
    QStringList stored;
    db::Query q(conn(), "select NB, SCPH from PDD_MX where ID='P8' order by NB");
    q.exec();
    while (q.next())
        stored << q.value(0).toString() + ":" + q.value(1).toString();
    EXPECT_EQ(stored, (QStringList{"1:B003", "2:B120", "3:B250"}));
    EXPECT_EQ(db::scalar(conn(), "select sum(KCSL) from KC_KCDTB").toDouble(), 529);
}

// Approval brings each row by the line's difference (a row brought to 0 keeps its average cost,
// a missing row is made, an "N" line posts too, the row takes the line's location); unapproval
// takes out exactly what went in.
TEST_P(StockTakingTest, ApprovalAndUnapprovalAreExact)
{
    stock("Y1", "A", "R1", 10, 25, 2.5);
    stock("Y1", "B", "R2", 4, 12, 3);
    stock("Y2", "", "", 3, 15, 5);
    store("P1", {{"Y1", "A", "A", 10, 2, 5, "R1", "H-1"},
                 {"Y1", "A", "B", 4, -4, -12, "R2", "H-2"},
                 {"Y2", "M", "", 3, -1, -5},
                 {"Y4", "M", "", 0, 2, 2},
                 {"Y3", "N", "", 0, 1, 1}});
    ASSERT_TRUE(approve("P1").ok) << prompter.texts().join('|').toStdString();
    EXPECT_EQ(state("P1"), "T/张三");
    EXPECT_EQ(rows(), "Y1/A/R1:12/12/30/2.5 H-1 | Y1/B/R2:0/0/0/3 H-2 | Y2//:2/2/10/5 H-9 | Y3//:1/1/1/1 H-9 | "
                      "Y4//:2/2/2/1 H-9");
    ASSERT_TRUE(unapprove("P1").ok) << prompter.texts().join('|').toStdString();
    EXPECT_EQ(state("P1"), "F/张三");
    EXPECT_EQ(rows(), "Y1/A/R1:10/10/25/2.5 H-1 | Y1/B/R2:4/4/12/3 H-2 | Y2//:3/3/15/5 H-9 | Y3//:0/0/0/1 H-9 | "
                      "Y4//:0/0/0/1 H-9");
}

// A gain of a batch line without receipt batch under RKPH_Auto reaches "PDD" + the number, kept
// on the line: unapproval after the setting flipped finds the same row.
TEST_P(StockTakingTest, TheDerivedReceiptBatchIsFoundAgainAfterTheSettingFlips)
{
    rules.automaticReceiptBatches = true;
    store("P7", {{"Y4", "A", "N1", 0, 3, 3}});
    ASSERT_TRUE(approve("P7").ok) << prompter.texts().join('|').toStdString();
    EXPECT_EQ(rows(), "Y4/N1/PDDP7:3/3/3/1 H-9");
    EXPECT_EQ(db::scalar(conn(), "select RKPH from PDD_MX where ID='P7'").toString(), "PDDP7");
    rules.automaticReceiptBatches = false;
    ASSERT_TRUE(unapprove("P7").ok) << prompter.texts().join('|').toStdString();
    EXPECT_EQ(rows(), "Y4/N1/PDDP7:0/0/0/1 H-9");
}

// With the book check a row that moved since the line was made refuses the approval, all rolled
// back; without it the line posts on the row as it is. Negative available stock is refused.
TEST_P(StockTakingTest, TheBookCheckAndTheNegativeCheckRefuse)
{
    stock("Y1", "A", "R1", 10, 20, 2);
    stock("Y2", "", "", 6, 30, 5);
    store("P2", {{"Y2", "M", "", 6, 1, 5}, {"Y1", "A", "A", 8, 2, 4, "R1"}});
    const QString before = rows();
    EXPECT_FALSE(approve("P2", true).ok);
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_EQ(prompter.last().text, "审核通过失败！原因：" + BookQuantityChangedText(10));
    EXPECT_EQ(rows(), before);
    EXPECT_EQ(state("P2"), "F/");

    prompter.clear();
    ASSERT_TRUE(approve("P2", false).ok) << prompter.texts().join('|').toStdString();
    EXPECT_EQ(rows(), "Y1/A/R1:12/12/24/2 H-9 | Y2//:7/7/35/5 H-9");

    // Reserved stock: 2 of 5 available, a loss of 4 would leave -2.
    db::exec(conn(), "delete from KC_KCDTB");
    stock("Y1", "A", "R1", 5, 10, 2, QDate(), "OLD", 2);
    store("P3", {{"Y1", "A", "A", 5, -4, -8, "R1"}});
    prompter.clear();
    EXPECT_FALSE(approve("P3").ok);
    EXPECT_EQ(prompter.texts(), QStringList{"审核通过失败！原因：审核通过后，当前行药品的可用库存数量(2)将为负数！"});
    EXPECT_EQ(state("P3"), "F/");
}

// Unapproval is refused while counting is in progress (ZT "1") and while booked (PZH set), counting
// first; the stock stays as approved.
TEST_P(StockTakingTest, CountingAndBookingRefuseTheUnapproval)
{
    stock("Y2", "", "", 6, 30, 5);
    store("P4", {{"Y2", "M", "", 6, 1, 5}});
    ASSERT_TRUE(approve("P4").ok);
    const QString approved = rows();
    struct Case {
        const char* zt;
        const char* pzh;
        QString refusal;
    };
    const Case cases[] = {
        {"1", "", kCountingInProgress},
        {"1", "记-1", kCountingInProgress},
        {"", "记-1", QStringLiteral("该单已记帐，取消审核前，请先反记帐(编制)！")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refusal.toStdString());
        db::exec(conn(), "update PDD_ZB set ZT=:zt, PZH=:pz where ID='P4'", {{"zt", c.zt}, {"pz", c.pzh}});
        GoodsDocument d(MakeDocumentContext(*dm, nullptr), kind());
        d.Load("P4");
        EXPECT_EQ(d.UnapprovalRefusal().text, c.refusal);
        prompter.clear();
        EXPECT_FALSE(d.Unapprove(nullptr).ok);
        EXPECT_EQ(state("P4"), "T/张三");
        EXPECT_EQ(rows(), approved);
    }
    db::exec(conn(), "update PDD_ZB set ZT='', PZH='' where ID='P4'");
    ASSERT_TRUE(unapprove("P4").ok);
    EXPECT_EQ(rows(), "Y2//:6/6/30/5 H-9");
}

// One stock-taking approved from two connections at once posts once.
TEST_P(StockTakingTest, TwoConnectionsApproveOnce)
{
    stock("Y2", "", "", 6, 30, 5);
    store("P5", {{"Y2", "M", "", 6, 2, 10}});
    std::atomic<int> succeeded{0};
    std::latch ready(2);
    auto work = [&] {
        auto c = database().connect();
        GoodsDocument d(quiet(*c), kind());
        d.Load("P5");
        ready.arrive_and_wait();
        succeeded += d.Approve(nullptr).ok;
    };
    std::thread a(work), b(work);
    a.join();
    b.join();
    EXPECT_EQ(succeeded.load(), 1);
    EXPECT_EQ(state("P5"), "T/李四");
    EXPECT_EQ(rows(), "Y2//:8/8/40/5 H-9");
}

// A clinic section's stock-taking posts into its parent's rows.
TEST_P(StockTakingTest, AClinicSectionPostsIntoItsParent)
{
    stock("Y2", "", "", 6, 30, 5);
    store("P6", {{"Y2", "M", "", 6, -6, -30}}, "C1");
    ASSERT_TRUE(approve("P6").ok) << prompter.texts().join('|').toStdString();
    EXPECT_EQ(rows(), "Y2//:0/0/0/5 H-9");
}

// The opener's table and the ledger (core) cannot see the declaration: compared here.
TEST(StockTakingKindTest, TheDeclarationAgreesWithTheBillOpenerAndTheLedger)
{
    const DocumentKindDecl& k = StockTakingKind();
    EXPECT_EQ(DocumentKinds::Find("PDD"), &k);
    for (const QString& key : QStringList{k.K, k.headerTable.text(), k.caption}) {
        const WindowRegistry::BillKind found = WindowRegistry::FindBillKind(key);
        EXPECT_EQ(found.entry, k.billEntry) << key.toStdString();
        EXPECT_EQ(found.className, k.windowClass) << key.toStdString();
    }
    int rows = 0;
    for (const report::MovementKind& m : report::LedgerKinds())
        if (m.header.text() == k.headerTable.text()) {
            ++rows;
            EXPECT_TRUE(k.movementKinds.contains(m.name())) << m.name().toStdString();
            EXPECT_EQ(m.lines.text(), k.linesTable.text());
        }
    EXPECT_EQ(rows, 1);
}

INSTANTIATE_BOTH_KINDS(StockTakingTest);
