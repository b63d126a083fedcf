/*
 * Checks assemblies, where components are used up to make one product, from filling the lines to
 * approval and its reverse. The fixture writes catalogue, definition and stock rows directly,
 * drives the GoodsDocument or the posting functions, and compares the whole of KC_KCDTB as one
 * text, so an unexpected row or figure fails as well. Each change loads the document anew, so the
 * tests see what was stored and not what an object remembers. Two tests run two connections in
 * parallel, and the last one compares the declaration of the kind with the registry and the
 * ledger.
 */
#include "Assembly.h"

#include "DataModuleTest.h"
#include "InventoryPosting.h"
#include "StockPosting.h"
#include "db/Db.h"
#include "docs/Balances.h"
#include "docs/DocumentHelpers.h"
#include "docs/Numbering.h"
#include "report/MovementKind.h"
#include "ui/WindowRegistry.h"

#include <atomic>
#include <latch>
#include <thread>

using namespace inventory;
using namespace documents;

namespace {

// A stock row as a test states it: kysl fills both KCSL and KYSL, and the amount is derived as
// kysl times cbjj.
struct Stock {
    const char* ypbm;
    const char* scph;
    double kysl;
    double cbjj;
    const char* yxqz;  // "yyyy-MM-dd", empty: none
};

// A component line as stored. The amount je is given, not computed, so a test can price a line
// differently from its batch.
struct Part {
    const char* ypbm;
    const char* cb;
    const char* scph;
    double sl;
    double je;
    const char* yxqz = "";
};

// An empty or malformed text gives an invalid date-time, which the tests use for "no expiry".
QDateTime day(const char* d)
{
    const QDate date = QDate::fromString(QString::fromLatin1(d), "yyyy-MM-dd");
    return date.isValid() ? QDateTime(date, QTime(0, 0)) : QDateTime();
}

// A store D1 (warehouse K1, a second K2); product P (by batch, fee 1.5 a unit) made of X (by
// batch, JJ 2) and Z (not stocked, JJ 1); Q a product without definition.
class AssemblyTest : public testkit::DataModuleTest {
protected:
    // The base class sets up first, since dm and the connection are used right after.
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->OperatorName = "张三";
        dm->OperatorCode = "E0";
        dm->MachineCode = "01";
        dm->SessionDate = QDate(2024, 3, 1);
        // Three decimals for prices and two for quantities; expected prices such as 0.286 depend
        // on the first.
        dm->Settings.PriceDecimals = 3;
        dm->Settings.QtyDecimals = 2;
        db::exec(conn(), "insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG) values ('D1', '门店', '*', 0, '自营', 'T')");
        db::exec(conn(), "insert into BM_YP (BM, MC, QY_FLAG, YXQX, CB_FLAG, JJ, FY) values "
                         "('P', '组合装', 'T', 0, 'A', 0, 1.5), ('X', '阿莫西林', 'T', 360, 'A', 2, 0), "
                         "('Z', '棉签', 'T', 0, 'N', 1, 0), ('Q', '单品', 'T', 0, 'A', 0, 0)");
        define("P", {{"X", 3}});
        // Kept as a member so that a test can alter it before it makes a document; kind() reads it
        // at each call.
        settings = PostingSettingsOf(dm->Settings);
    }

    // Replaces the product's definition. The component's code is also stored as its name, which
    // later shows whether a name came from the definition or from the catalogue.
    void define(const char* product, const QList<QPair<const char*, double>>& parts)
    {
        db::exec(conn(), "delete from YP_ASS where YPBM=:p", {{"p", product}});
        for (const auto& [code, n] : parts)
            db::exec(conn(), "insert into YP_ASS (YPBM, ASS_YPBM, YPMC, JLDW, ASS_NUM) values (:p, :c, :c, '盒', :n)",
                     {{"p", product}, {"c", code}, {"n", n}});
    }
    // RKPH is stored as an empty text and not as null, the form that the "(null)" mark in rows()
    // tells apart.
    void stock(const Stock& s, const char* ck = "K1")
    {
        db::exec(conn(), "insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH, KCSL, KYSL, KCJE, CBJJ, YXQZ) "
                         "values ('D1', :ck, '常温库', :yp, :ph, '', :sl, :sl, :je, :cb, :xq)",
                 {{"ck", ck}, {"yp", s.ypbm}, {"ph", s.scph}, {"sl", s.kysl}, {"je", s.kysl * s.cbjj},
                  {"cb", s.cbjj}, {"xq", day(s.yxqz)}});
    }
    // A stored, unapproved assembly of 'sl' units of P, batch PB1, expiring 2026-01-01, at the fee
    // 'fy' (JE the fee and the lines).
    void store(const QString& id, double sl, double fy, const QList<Part>& parts, const char* ck = "K1")
    {
        // The header amount is the fee plus the line amounts: fee 3 with lines of 12 and 8 gives
        // 23.
        double je = fy;
        for (const Part& p : parts)
            je += p.je;
        db::exec(conn(), "insert into ASS_ZB (ID, RQ, BMBM, CKBM, CKMC, JBRBM, ZDR, YPBM, YPMC, CB, SCPH, RKPH, YXQX, "
                         "YXQZ, SL, FY, JE, SH) values (:id, :rq, 'D1', :ck, '常温库', 'E0', '张三', 'P', '组合装', 'A', "
                         "'PB1', '', 0, :xq, :sl, :fy, :je, 'F')",
                 {{"id", id}, {"rq", day("2024-03-01")}, {"ck", ck}, {"xq", day("2026-01-01")}, {"sl", sl}, {"fy", fy}, {"je", je}});
        // Lines are numbered from 1. DJ is stored as 0, so the amounts that the tests expect in
        // stock rest on JE.
        for (int i = 0; i < parts.size(); ++i) {
            const Part& p = parts[i];
            db::exec(conn(), "insert into ASS_MX (ID, NB, XH, YPBM, YPMC, CB, SCPH, RKPH, YXQX, YXQZ, SL, DJ, JE) "
                             "values (:id, :nb, :nb, :yp, :yp, :cb, :ph, '', 0, :xq, :sl, 0, :je)",
                     {{"id", id}, {"nb", i + 1}, {"yp", p.ypbm}, {"cb", p.cb}, {"ph", p.scph}, {"xq", day(p.yxqz)},
                      {"sl", p.sl}, {"je", p.je}});
        }
    }
    // Each stock row as "warehouse/medicine/batch:KCSL/KYSL/KCJE/CBJJ expiry".
    QString rows()
    {
        QStringList out;
        // The fixed order makes the text comparable; P sorts before X within a warehouse, so a
        // product row comes in front of its parts.
        db::Query s(conn(), "select CKBM, YPBM, SCPH, KCSL, KYSL, KCJE, CBJJ, YXQZ, RKPH from KC_KCDTB "
                            "order by CKBM, YPBM, SCPH");
        s.exec();
        while (s.next()) {
            QStringList f;
            for (int i = 3; i <= 6; ++i)
                f << QString::number(s.value(i).toDouble());
            // A null RKPH is marked, so a posting that left it null would fail the comparison. A
            // row without expiry ends in a blank, which the expected texts must keep.
            out << QString("%1/%2/%3%4:%5 %6")
                       .arg(s.value(0).toString(), s.value(1).toString(), s.value(2).toString(),
                            s.value(8).isNull() ? "(null)" : "", f.join('/'),
                            db::toDateTime(s.value(7)).date().toString("yyyy-MM-dd"));
        }
        return out.join(" | ");
    }
    // Gives "T/张三" once approved, "F/" when nobody has approved yet, and an empty text when the
    // document does not exist.
    QString state(const QString& id)
    {
        db::Query q(conn(), "select SH, SHR from ASS_ZB where ID=:id");
        q.bind("id", id).exec();
        return q.next() ? q.value(0).toString() + "/" + q.value(1).toString() : QString();
    }
    // Works on a copy of the declaration, so the rules with this test's settings do not touch the
    // shared one.
    DocKind kind()
    {
        DocKind k(AssemblyKind());
        UseAssemblyRules(k, settings);
        return k;
    }
    std::unique_ptr<GoodsDocument> document()
    {
        return std::make_unique<GoodsDocument>(MakeDocumentContext(*dm, nullptr), kind());
    }
    // A new document for each change: a second step starts from the stored state, as a newly
    // opened one would.
    bool change(const QString& id, bool approve)
    {
        auto d = document();
        d->Load(id);
        return (approve ? d->Approve(nullptr) : d->Unapprove(nullptr)).ok;
    }
    // Writes a line as medicine/batch:quantity@price=amount. A line without batch has nothing
    // after the slash, as in "X/:2@2=4".
    static QString describe(const ComponentFill& f)
    {
        QStringList out;
        for (const ComponentLine& l : f.lines)
            out << QString("%1/%2:%3@%4=%5").arg(l.YPBM, l.SCPH).arg(l.SL).arg(l.DJ).arg(l.JE);
        return out.join(" ");
    }

    PostingSettings settings;
};

}  // namespace

// The filler over the definition and the warehouse's rows, each case on fresh rows.
TEST_P(AssemblyTest, FillTakesTheComponentsOverTheirBatches)
{
    struct Case {
        const char* name;
        QList<QPair<const char*, double>> definition;
        QList<Stock> stock;
        double quantity;
        QString lines;
    };
    // In the first case 2 units at 3 each need 6 of X: B1 expires first and gives its 4 at 3 = 12,
    // then B2 gives 2 at 4 = 8. In the last case 0.33 times 1.005 is 0.33165, stored as 0.33.
    const Case cases[] = {
        {"the earlier expiry first, then the rest from the next",
         {{"X", 3}},
         {{"X", "B2", 5, 4, "2025-06-01"}, {"X", "B1", 4, 3, "2025-01-01"}},
         2,
         "X/B1:4@3=12 X/B2:2@4=8"},
        {"what no row covers goes without batch at JJ", {{"X", 3}}, {{"X", "B1", 4, 3, "2025-01-01"}}, 2,
         "X/B1:4@3=12 X/:2@2=4"},
        {"within one expiry the higher batch first",
         {{"X", 3}},
         {{"X", "B1", 10, 3, "2025-01-01"}, {"X", "B2", 10, 4, "2025-01-01"}},
         1,
         "X/B2:3@4=12"},
        {"a row without expiry comes first", {{"X", 1}},
         {{"X", "B1", 10, 3, "2025-01-01"}, {"X", "B0", 10, 5, ""}}, 1, "X/B0:1@5=5"},
        {"rows without available stock and of other warehouses are passed over", {{"X", 1}},
         {{"X", "B1", 0, 3, "2025-01-01"}}, 2, "X/:2@2=4"},
        {"a component not stocked gets a line at JJ", {{"Z", 2}}, {}, 1.5, "Z/:3@1=3"},
        {"every component in turn", {{"X", 1}, {"Z", 1}}, {{"X", "B1", 10, 3, "2025-01-01"}}, 2,
         "X/B1:2@3=6 Z/:2@1=2"},
        {"amounts at 2 decimals", {{"X", 0.33}}, {{"X", "B1", 10, 1.005, "2025-01-01"}}, 1, "X/B1:0.33@1.005=0.33"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db::exec(conn(), "delete from KC_KCDTB");
        define("P", c.definition);
        for (const Stock& s : c.stock)
            stock(s);
        // This row expires before the others and holds plenty, so it would be picked in the cases
        // using X if the warehouse were ignored.
        stock({"X", "OTHER", 100, 9, "2020-01-01"}, "K2");
        const ComponentFill f = FillComponents(conn(), "D1", "K1", "P", c.quantity, 2);
        EXPECT_TRUE(f.defined);
        EXPECT_EQ(describe(f), c.lines);
    }
    // A product without definition is told apart from one whose components merely lack stock: the
    // latter still gets lines, at JJ.
    const ComponentFill none = FillComponents(conn(), "D1", "K1", "Q", 2, 2);
    EXPECT_FALSE(none.defined);
    EXPECT_TRUE(none.lines.isEmpty());
    // The line keeps the component's copies of the definition and its catalogue's cost method.
    define("P", {{"X", 1}});
    // The stock of the last case is still there, with 10 of B1, so a single unit needs one line.
    const ComponentFill f = FillComponents(conn(), "D1", "K1", "P", 1, 2);
    ASSERT_EQ(f.lines.size(), 1);
    // The name is the "X" written by define, not the catalogue's 阿莫西林, whereas CB and the 360 of
    // YXQX come from the catalogue.
    EXPECT_EQ(f.lines[0].YPMC, "X");
    EXPECT_EQ(f.lines[0].JLDW, "盒");
    EXPECT_EQ(f.lines[0].CB, "A");
    EXPECT_EQ(f.lines[0].YXQX, 360);
}

TEST_P(AssemblyTest, FeeAndTotals)
{
    // The fee is the rate times the quantity, at two decimals.
    EXPECT_EQ(FeeOf(1.5, 3), 4.5);
    EXPECT_EQ(FeeOf(0.335, 3), 1.01);  // 1.005 away from zero
    struct Case {
        double FY;
        QList<double> lines;
        double SL;
        double lineSum, JE, DJ;
    };
    // JE is the fee plus the lines and DJ is JE over the quantity at three decimals: 3 + 12 + 8 =
    // 23, and 23 / 2 = 11.5; 2 / 7 gives 0.286. With quantity 0 the price is 0 instead of a
    // division.
    const Case cases[] = {
        {3, {12, 8}, 2, 20, 23, 11.5},
        {0.1, {0.2}, 3, 0.2, 0.3, 0.1},
        {1, {1, 1}, 3, 2, 3, 1},
        {1, {1}, 7, 1, 2, 0.286},
        {5, {}, 0, 0, 5, 0},
    };
    for (const Case& c : cases) {
        const AssemblyTotals t = TotalsOf(c.FY, c.lines, c.SL, 3);
        EXPECT_DOUBLE_EQ(t.lines, c.lineSum);
        EXPECT_DOUBLE_EQ(t.JE, c.JE);
        EXPECT_DOUBLE_EQ(t.DJ, c.DJ);
    }
}

// Approval takes the components out at their line amounts and puts the product in at JE;
// unapproval restores every row; approving again equals one approval.
TEST_P(AssemblyTest, ApprovalAndItsExactReverse)
{
    stock({"X", "B1", 4, 3, "2025-01-01"});
    stock({"X", "B2", 5, 4, "2025-06-01"});
    // The Z line moves no stock row but still counts in the cost: 3 + 12 + 8 + 2 = 25, so two
    // units come in at 12.5 each.
    store("A1", 2, 3, {{"X", "A", "B1", 4, 12}, {"X", "A", "B2", 2, 8}, {"Z", "N", "", 2, 2}});
    const QString before = rows();
    // B1 is used up but its row stays with its price; B2 goes from 5 to 3 and its amount from 20
    // to 12.
    const QString approved = "K1/P/PB1:2/2/25/12.5 2026-01-01 | K1/X/B1:0/0/0/3 2025-01-01 | "
                             "K1/X/B2:3/3/12/4 2025-06-01";
    ASSERT_TRUE(change("A1", true));
    EXPECT_EQ(state("A1"), "T/张三");
    EXPECT_EQ(rows(), approved);
    // The product row made by the approval carries the document's date.
    EXPECT_EQ(db::scalar(conn(), "select RKRQ from KC_KCDTB where YPBM='P'").toDateTime().date(), QDate(2024, 3, 1));
    ASSERT_TRUE(change("A1", false));
    EXPECT_EQ(state("A1"), "F/张三");
    // The product's row stays, emptied.
    EXPECT_EQ(rows(), "K1/P/PB1:0/0/0/12.5 2026-01-01 | " + before);
    // The second approval meets the emptied product row instead of making one, and must still end
    // at 2 units and 25.
    ASSERT_TRUE(change("A1", true));
    EXPECT_EQ(rows(), approved);
}

// An assembly taking the last 3 of a batch holding 10 (3.3333 each) takes the 10, not the 9.99
// it priced: the line and the product's amount follow, so the product comes in at what its parts
// cost; the part's row is left at nothing, and the unapproval gives it back exactly.
TEST_P(AssemblyTest, APartEmptyingItsBatchCostsWhatTheBatchHeld)
{
    // Inserted directly because stock() would derive the amount as 3 times 3.333 = 9.999, and the
    // case needs a row holding 10.
    db::exec(conn(), "insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH, KCSL, KYSL, KCJE, CBJJ) "
                     "values ('D1', 'K1', '常温库', 'X', 'B1', '', 3, 3, 10, 3.333)");
    store("A1", 1, 1.5, {{"X", "A", "B1", 3, 9.99}});
    // The stored line amount and header amount, to show that the approval writes its correction
    // back to the document.
    const auto amounts = [&] {
        return QString("%1/%2")
            .arg(db::scalar(conn(), "select JE from ASS_MX where ID='A1'").toDouble())
            .arg(db::scalar(conn(), "select JE from ASS_ZB where ID='A1'").toDouble());
    };
    ASSERT_TRUE(change("A1", true));
    // The product comes in at 10 + 1.5 = 11.5 and not at the 11.49 stored before. The part's row
    // ends with amount 0, with no cent left over.
    EXPECT_EQ(rows(), "K1/P/PB1:1/1/11.5/11.5 2026-01-01 | K1/X/B1:0/0/0/3.333 ");
    EXPECT_EQ(amounts(), "10/11.5");
    ASSERT_TRUE(change("A1", false));
    EXPECT_EQ(rows(), "K1/P/PB1:0/0/0/11.5 2026-01-01 | K1/X/B1:3/3/10/3.333 ");
    // The document keeps the corrected amounts after the unapproval; it does not go back to 9.99.
    // That is why the 10 can be returned in full.
    EXPECT_EQ(amounts(), "10/11.5");
}

TEST_P(AssemblyTest, RefusalsLeaveEverythingAsItWas)
{
    struct Case {
        const char* name;
        QList<Stock> stock;
        QList<Part> parts;
        const char* ck;
        bool approveFirst;  // approved, then the product sold before the unapproval
        QString refusal;
    };
    // The number in brackets is the available quantity before the change: 3 in stock against 4
    // wanted, 0 where K2 has no row, and 1 left of the 2 products that the unapproval would take
    // back.
    const Case cases[] = {
        {"a component short, with its quantity before the change", {{"X", "B1", 3, 3, "2025-01-01"}},
         {{"X", "A", "B1", 4, 12}}, "K1", false,
         "审核通过失败！原因：审核通过后，当前行药品的可用库存数量(3)将为负数！"},
        {"the warehouse changed after filling: a new row would go negative", {{"X", "B1", 4, 3, "2025-01-01"}},
         {{"X", "A", "B1", 4, 12}}, "K2", false,
         "审核通过失败！原因：审核通过后，当前行药品的可用库存数量(0)将为负数！"},
        {"the product partly sold refuses the unapproval", {{"X", "B1", 4, 3, "2025-01-01"}},
         {{"X", "A", "B1", 4, 12}}, "K1", true,
         "取消审核失败！原因：取消审核后，组装药品的可用库存数量(1)将为负数！"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db::exec(conn(), "delete from KC_KCDTB");
        for (const Stock& s : c.stock)
            stock(s);
        const QString id = QString("R%1").arg(++n);
        store(id, 2, 3, c.parts, c.ck);
        if (c.approveFirst) {
            ASSERT_TRUE(change(id, true));
            // One of the two products is gone: the amount was 3 + 12 = 15, so 7.5 remains with the
            // other.
            db::exec(conn(), "update KC_KCDTB set KCSL=1, KYSL=1, KCJE=7.5 where YPBM='P'");
        }
        // Taken after the preparation, so the comparison covers the refused step alone.
        const QString before = rows();
        // Drops messages of the preparing approval; the check below then demands exactly one text,
        // the refusal.
        prompter.clear();
        EXPECT_FALSE(change(id, !c.approveFirst));
        EXPECT_EQ(prompter.texts(), QStringList{c.refusal});
        EXPECT_EQ(state(id), c.approveFirst ? "T/张三" : "F/");
        // Also shows for K2 that no new row is left behind by the refused posting.
        EXPECT_EQ(rows(), before);
    }
    // Booked: the voucher stops the unapproval before anything moves.
    db::exec(conn(), "delete from KC_KCDTB");
    stock({"X", "B1", 4, 3, "2025-01-01"});
    store("R9", 2, 3, {{"X", "A", "B1", 4, 12}});
    ASSERT_TRUE(change("R9", true));
    // A voucher number in PZH is what makes the document booked; stock would allow this
    // unapproval, so the refusal can only come from the voucher.
    db::exec(conn(), "update ASS_ZB set PZH='记-1' where ID='R9'");
    const QString before = rows();
    prompter.clear();
    EXPECT_FALSE(change("R9", false));
    EXPECT_EQ(prompter.texts(), QStringList{"该单已记帐，取消审核前，请先反记帐(编制)！"});
    EXPECT_EQ(state("R9"), "T/张三");
    EXPECT_EQ(rows(), before);
}

// A component row the approval makes takes the line's dates; a found row keeps its own.
TEST_P(AssemblyTest, NewComponentRowsTakeTheLineDates)
{
    // Set before the document is made, since kind() takes over the settings then. B9 has no stock
    // row, and its posting would otherwise be refused.
    settings.allowNegative = true;
    stock({"X", "B1", 4, 3, "2025-01-01"});
    store("A1", 1, 5, {{"X", "A", "B1", 1, 3, "2030-01-01"}, {"X", "A", "B9", 1, 2, "2027-05-01"}});
    ASSERT_TRUE(change("A1", true));
    // B1 keeps 2025-01-01 although the line says 2030, while the new B9 row takes 2027-05-01 from
    // its line. The product costs 5 + 3 + 2 = 10.
    EXPECT_EQ(rows(), "K1/P/PB1:1/1/10/10 2026-01-01 | K1/X/B1:3/3/9/3 2025-01-01 | K1/X/B9:-1/-1/-2/0 2027-05-01");
}

// The save checks the header and lines and stores the totals of the lines it keeps.
TEST_P(AssemblyTest, SaveChecksAndRecomputesTheTotals)
{
    // The two maps replace single values of a complete document, so each case differs from a valid
    // one only in what it names.
    struct Case {
        const char* name;
        QVariantMap header;
        QVariantMap line;
        QString refusal;
    };
    const QString missing = "当前行的[%1]还没有填写呢！";
    // The case without quantity and batch fixes the order of the checks: the batch is asked for
    // first. Lines with CB "N" need neither a batch nor a positive quantity.
    const Case cases[] = {
        {"complete", {}, {}, ""},
        {"no warehouse", {{"CKBM", ""}}, {}, "请先填写[仓库]！"},
        {"no assembler", {{"JBRBM", ""}}, {}, "请先填写[组装人]！"},
        {"no product", {{"YPBM", ""}}, {}, "请先填写[组装药品]！"},
        {"a batch product without batch", {{"SCPH", ""}}, {}, "还没有填写[生产批号]呢！"},
        {"a product of one row needs none", {{"SCPH", ""}, {"CB", "M"}}, {}, ""},
        {"no quantity", {{"SL", 0}}, {}, "[组装数量]不正确！"},
        {"a line without quantity", {}, {{"SL", 0}}, missing.arg("数量")},
        {"without quantity and batch names the batch", {}, {{"SL", 0}, {"SCPH", ""}}, missing.arg("生产批号")},
        {"a negative quantity of an N line passes", {}, {{"SL", -1}, {"CB", "N"}, {"SCPH", ""}}, ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString id = QString("S%1").arg(++n);
        auto d = document();
        d->Load(id);
        // JE is set to 99 on purpose, a value that the save has to replace.
        const std::pair<const char*, QVariant> header[] = {{"BMBM", "D1"}, {"CKBM", "K1"}, {"JBRBM", "E0"},
                                                           {"YPBM", "P"},  {"CB", "A"},    {"SCPH", "PB1"},
                                                           {"SL", 2},      {"FY", 3},      {"JE", 99}};
        for (const auto& [column, value] : header)
            d->setHeaderValue(column, value);
        // After the defaults, as the later value wins.
        for (auto it = c.header.cbegin(); it != c.header.cend(); ++it)
            d->setHeaderValue(it.key(), it.value());
        // Row 0 can be filled without AppendLine; further lines have to be appended.
        RowSet& l = d->lines();
        for (const auto& [column, value] : {std::pair<const char*, QVariant>{"YPBM", "X"}, {"YPMC", "阿莫西林"},
                                            {"CB", "A"}, {"SCPH", "B1"}, {"SL", 4}, {"DJ", 3}, {"JE", 12}})
            l.setValue(0, column, value);
        for (auto it = c.line.cbegin(); it != c.line.cend(); ++it)
            l.setValue(0, it.key(), it.value());
        const int second = d->AppendLine();
        for (const auto& [column, value] : {std::pair<const char*, QVariant>{"YPBM", "Z"}, {"CB", "N"}, {"SL", 1},
                                            {"DJ", 1}, {"JE", 1}})
            l.setValue(second, column, value);
        // A line deleted after the totals were shown no longer counts.
        const int gone = d->AppendLine();
        for (const auto& [column, value] : {std::pair<const char*, QVariant>{"YPBM", "Z"}, {"CB", "N"}, {"SL", 5},
                                            {"DJ", 1}, {"JE", 5}})
            l.setValue(gone, column, value);
        d->RemoveLine(gone);
        prompter.clear();
        EXPECT_EQ(d->Save(GoodsDocument::SaveMode::Button, nullptr).ok, c.refusal.isEmpty());
        // Exactly one message is expected, so a refused save must stop at its first finding.
        EXPECT_EQ(prompter.texts(), QStringList{c.refusal.isEmpty() ? "保存成功！" : c.refusal});
        if (c.refusal.isEmpty() && n == 1) {
            db::Query q(conn(), "select JE, DJ, RKPH from ASS_ZB where ID=:id");
            q.bind("id", id).exec();
            ASSERT_TRUE(q.next());
            // 3 for the fee, 12 and 1 for the lines kept make 16, or 8 for each of 2 units. The
            // removed line would have made it 21.
            EXPECT_DOUBLE_EQ(q.value(0).toDouble(), 16);
            EXPECT_DOUBLE_EQ(q.value(1).toDouble(), 8);
            // RKPH was not set by the test and must be stored as an empty text, not as null.
            EXPECT_TRUE(!q.value(2).isNull() && q.value(2).toString().isEmpty());
        }
    }
    // The header is complete here and no line is filled in, so the refusal is about the missing
    // lines.
    auto empty = document();
    empty->Load("E1");
    for (const auto& [column, value] : {std::pair<const char*, QVariant>{"BMBM", "D1"}, {"CKBM", "K1"},
                                        {"JBRBM", "E0"}, {"YPBM", "Q"}, {"CB", "M"}, {"SL", 1}})
        empty->setHeaderValue(column, value);
    prompter.clear();
    EXPECT_FALSE(empty->Save(GoodsDocument::SaveMode::Button, nullptr).ok);
    EXPECT_EQ(prompter.texts(), QStringList{"还没有填写组装药品明细呢！"});
}

// An assembly and a money-account transfer drawn on one day take one sequence.
TEST_P(AssemblyTest, NumbersComeFromTheSharedCounter)
{
    auto d = document();
    ASSERT_EQ(d->New(), GoodsDocument::LoadResult::Created);
    const QString first = d->currentId();
    // A product with CB "N" needs no batch, which keeps the header short.
    for (const auto& [column, value] : {std::pair<const char*, QVariant>{"BMBM", "D1"}, {"CKBM", "K1"},
                                        {"JBRBM", "E0"}, {"YPBM", "Z"}, {"CB", "N"}, {"SL", 1}})
        d->setHeaderValue(column, value);
    RowSet& l = d->lines();
    for (const auto& [column, value] :
         {std::pair<const char*, QVariant>{"YPBM", "Z"}, {"CB", "N"}, {"SL", 1}, {"DJ", 1}, {"JE", 1}})
        l.setValue(0, column, value);
    ASSERT_TRUE(d->Save(GoodsDocument::SaveMode::Button, nullptr).ok);
    NumberingContext n{conn(), dm->OperatorCode, dm->OperatorId, dm->MachineCode, dm->SessionDate};
    // Drawn after the assembly's number with the same operator, machine and date. The last four
    // digits are compared as a number and must be exactly one higher.
    const QString transfer = Numbering::NewBillNumber(n, "ZZD");
    EXPECT_NE(transfer, first);
    EXPECT_EQ(transfer.right(4).toInt(), first.right(4).toInt() + 1) << first.toStdString() << " " << transfer.toStdString();
}

// The state an assembly was loaded in, against the stored one: approval and voucher. A save that
// lost its hold on a document approved meanwhile tells so and writes nothing.
TEST_P(AssemblyTest, TheStateCheckSeesApprovalAndVoucher)
{
    store("A1", 1, 0, {{"X", "A", "B1", 3, 9}});
    store("A2", 1, 0, {{"X", "A", "B1", 3, 9}});
    // A1 is approved without a voucher, A2 has a voucher without approval, so each of the two
    // columns is tested alone.
    db::exec(conn(), "update ASS_ZB set SH='T', PZH='' where ID='A1'");
    db::exec(conn(), "update ASS_ZB set PZH='PZ01' where ID='A2'");
    const QString changed = "当前单据的审核状态已经发生变化，不能再执行该操作，请重新打开单据或进入再试！";
    // The header map is the state as loaded; a difference from the stored SH or PZH is what counts
    // as changed. A document that no longer exists is not reported.
    const struct {
        const char* name;
        QVariantMap header;
        bool changed;
    } cases[] = {
        {"as stored", {{"ID", "A1"}, {"SH", "T"}, {"PZH", ""}}, false},
        {"approved meanwhile", {{"ID", "A1"}, {"SH", "F"}, {"PZH", ""}}, true},
        {"booked meanwhile", {{"ID", "A2"}, {"SH", "F"}, {"PZH", ""}}, true},
        {"booked as loaded", {{"ID", "A2"}, {"SH", "F"}, {"PZH", "PZ01"}}, false},
        {"gone", {{"ID", "A9"}, {"SH", "F"}, {"PZH", ""}}, false},
    };
    QWidget owner;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prompter.clear();
        EXPECT_EQ(BillStateChanged(*dm, &owner, c.header, "ASS"), c.changed);
        EXPECT_EQ(prompter.texts(), c.changed ? QStringList{changed} : QStringList());
    }

    store("A3", 1, 0, {{"X", "A", "B1", 3, 9}});
    auto d = document();
    d->Load("A3");
    // Approved behind the loaded document, which still believes SH to be "F".
    db::exec(conn(), "update ASS_ZB set SH='T' where ID='A3'");
    d->setHeaderValue("BZ", "晚到的备注");
    prompter.clear();
    const DocResult r = d->Save(GoodsDocument::SaveMode::Button, &owner);
    // The result carries the reason, so a caller can tell this refusal from a failed check of the
    // input.
    EXPECT_TRUE(r.stateChanged);
    EXPECT_EQ(prompter.texts(), QStringList{changed});
    // The remark was set only in memory, and must not have reached the table.
    EXPECT_TRUE(db::scalar(conn(), "select BZ from ASS_ZB where ID='A3'").toString().isEmpty());
}

// One assembly approved from two connections at once posts once.
TEST_P(AssemblyTest, TwoConnectionsApproveOneAssemblyOnce)
{
    stock({"X", "B1", 10, 3, "2025-01-01"});
    store("A1", 2, 0, {{"X", "A", "B1", 4, 12}});
    std::atomic<int> succeeded{0};
    // Holds both threads until each has loaded the document. Both then see it unapproved, and only
    // the posting itself can decide between them.
    std::latch ready(2);
    auto work = [&] {
        // Each thread needs its own connection and context, since two transactions have to
        // compete.
        auto c = database().connect();
        DocumentContext ctx{*c, "李四", "E1", "", "02", QDate(2024, 3, 1), {}, {}, {}, {}, {}};
        // These callbacks answer at once without showing anything, so the threads open no window.
        ctx.stateChanged = [](QWidget*, const QVariantMap&, const QString&) { return true; };
        ctx.showPostMessages = [] { return false; };
        GoodsDocument d(ctx, kind());
        d.Load("A1");
        ready.arrive_and_wait();
        succeeded += d.Approve(nullptr).ok;
    };
    std::thread a(work), b(work);
    a.join();
    b.join();
    EXPECT_EQ(succeeded.load(), 1);
    // 4 of 10 are taken once, leaving 6 worth 18; a second posting would leave 2 and double the
    // product.
    EXPECT_EQ(rows(), "K1/P/PB1:2/2/12/6 2026-01-01 | K1/X/B1:6/6/18/3 2025-01-01");
}

// Two assemblies taking one batch at once: the second sees what the first left.
TEST_P(AssemblyTest, TwoAssembliesOfOneBatchLoseNoChange)
{
    stock({"X", "B1", 10, 3, "2025-01-01"});
    store("A1", 1, 0, {{"X", "A", "B1", 3, 9}});
    store("A2", 1, 0, {{"X", "A", "B1", 4, 12}});
    std::latch ready(2);
    // Goes below the document: it claims the header itself and calls PostAssembly in the same
    // transaction, so the test is about the stock rows alone.
    auto work = [&](const QString& id) {
        auto c = database().connect();
        // Waits before the transaction begins, so that neither thread holds a lock while waiting
        // for the other.
        ready.arrive_and_wait();
        db::Transaction t(*c);
        db::Query claim(*c, "update ASS_ZB set SH='T', SHR='李四' where ID=:id and SH='F'");
        claim.bind("id", id).exec();
        PostAssembly(*c, settings, id, true);
        t.commit();
    };
    std::thread a(work, QString("A1")), b(work, QString("A2"));
    a.join();
    b.join();
    // The result is the same whichever goes first: 10 - 3 - 4 = 3 left, worth 9, and two products
    // at 9 + 12 = 21. A lost update would leave 7 or 6.
    EXPECT_EQ(rows(), "K1/P/PB1:2/2/21/10.5 2026-01-01 | K1/X/B1:3/3/9/3 2025-01-01");
}

// The opener's table and the ledger (core) cannot see the declaration: compared here.
TEST(AssemblyKindTest, DeclarationAgreesWithTheBillOpenerAndTheLedger)
{
    const DocumentKindDecl& k = AssemblyKind();
    // Compares addresses: the registry must return the declaration itself, not an equal copy.
    EXPECT_EQ(DocumentKinds::Find("ASS"), &k);
    // Kind code, header table and caption must all lead to the same entry and window class.
    for (const QString& key : QStringList{k.K, k.headerTable.text(), k.caption}) {
        const WindowRegistry::BillKind found = WindowRegistry::FindBillKind(key);
        EXPECT_EQ(found.entry, k.billEntry) << key.toStdString();
        EXPECT_EQ(found.className, k.windowClass) << key.toStdString();
    }
    // The product's leg in, the components' out.
    QStringList legs;
    // Picks the ledger's movements by header table. The product stands on the header, so its leg
    // has no lines table; the components' leg names ASS_MX.
    for (const report::MovementKind& m : report::LedgerKinds())
        if (m.header.text() == k.headerTable.text()) {
            EXPECT_TRUE(k.movementKinds.contains(m.name()));
            legs << QString::number(m.sort) + ":" + m.lines.text();
        }
    EXPECT_EQ(legs, (QStringList{"4:", "13:ASS_MX"}));
}

// Without this the TEST_P cases would have no parameters to run with; AssemblyKindTest is a plain
// TEST and does not depend on it.
INSTANTIATE_BOTH_KINDS(AssemblyTest);
