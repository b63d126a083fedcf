/*
 * Checks how receipts, payments, incomes and expenses settle a partner's open items and move the
 * partner's balances, and that an unapproval puts everything back. Source and opening documents
 * are inserted directly; settlement() then creates a document, lists the open items into its lines
 * and enters amounts, and Approve posts them. Results are read from the tables through open() and
 * balances(), messages through prompter. Some tests run two threads on connections of their own
 * against the same document and accept either winner, but just one.
 */
#include "MoneySettlement.h"
#include "OpenItems.h"

#include "DataModuleTest.h"
#include "db/Db.h"

#include <atomic>
#include <latch>
#include <thread>

using namespace settlement;

namespace {

// The automatic allocation: amounts over open amounts in order, in whole cents.
TEST(AllocateOpenItemsTest, WalksTheLinesInOrder)
{
    // current holds the amounts the lines have before the walk, and an empty list means none.
    // total is the sum the walk hands out.
    struct Case {
        const char* name;
        QList<double> open, current;
        double amount;
        QList<double> expected;
        double total;
    };
    // Traced for 70 over 60, 30, 50: the first line takes 60, the second the remaining 10, and the
    // walk stops, so the third keeps its 3. The total is 70 and not 73, since kept amounts are not
    // counted. With 90 the second line is covered exactly, so the walk goes on and turns the third
    // line's 7 into 0.
    const Case cases[] = {
        {"the rest goes to the first line it does not cover", {60, 30, 50}, {}, 100, {60, 30, 10}, 100},
        {"nothing received: every line in full", {60, 30, 50.5}, {}, 0, {60, 30, 50.5}, 140.5},
        {"the walk stops: later lines keep theirs", {60, 30, 50}, {1, 2, 3}, 70, {60, 10, 3}, 70},
        {"an exact cover leaves the next with nothing", {60, 30, 50}, {0, 0, 7}, 90, {60, 30, 0}, 90},
        {"cents sum exactly", {0.1, 0.2, 0.7}, {}, 0.3, {0.1, 0.2, 0}, 0.3},
        {"cents of many lines", {0.01, 0.01, 0.01, 1234567.89}, {}, 0, {0.01, 0.01, 0.01, 1234567.89}, 1234567.92},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No case expects -1, so a total that is not written shows up.
        double total = -1;
        // Exact equality holds because the amounts are counted in cents: 0.1 + 0.2 in doubles is
        // not 0.3, while 10 + 20 cents is 30.
        EXPECT_EQ(AllocateOpenItems(c.open, c.current, c.amount, &total), c.expected);
        EXPECT_EQ(total, c.total);
    }
}

// A context of its own connection (threads): no boxes.
DocumentContext quiet(db::Connection& c)
{
    // Positional initialisation: the values have to follow the member order of DocumentContext.
    DocumentContext ctx{c, "李四", "E1", "", "02", QDate(2024, 5, 6), {}, {}, {}, {}, {}};
    // Both callbacks answer without touching a widget, since this context is used on worker
    // threads and Qt widgets belong to the main thread.
    ctx.stateChanged = [](QWidget*, const QVariantMap&, const QString&) { return false; };
    ctx.showPostMessages = [] { return false; };
    return ctx;
}

// Customer C1 and supplier S1 of department D1 (handler E1), the cash method 01.
class MoneySettlementTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->OperatorName = "张三";
        dm->OperatorCode = "E0";
        dm->MachineCode = "01";
        dm->SessionDate = QDate(2024, 5, 6);
        // The last column follows from the other four: WLYE = YINSYE - YUSYE - YINFYE + YUFYE. S1
        // gives 0 - 0 - 1000 + 0 = -1000. The balances expected further down keep this equation,
        // so a test that changes one column here has to change WLYE with it.
        db::exec(conn(), "insert into BM_WLDW (BM, MC, JP, DWLX, LLBM, LLR, YINSYE, YUSYE, YINFYE, YUFYE, WLYE) values "
                         "('C1', '客户甲', 'KHJ', 2, 'D1', 'E1', 1000, 0, 0, 0, 1000), "
                         "('S1', '供货商乙', 'GHSY', 1, 'D1', 'E1', 0, 0, 1000, 0, -1000)");
        db::exec(conn(), "insert into BM_JSFS (BM, MC, LX, KMBM, KMQC, KM1BM, QY_FLAG) values "
                         "('01', '现金', 0, '1001', '库存现金', '1001', 'T')");
    }
    // An approved (or not) source document of the partner.
    void source(const QString& table, const QString& id, const QString& partner, double open, const QString& rq,
                const char* sh = "T", const char* dept = "D1", const char* bj = nullptr)
    {
        // These four tables carry their amount in ZJE, the others used here in YJS. The listing
        // reports either one as YJS.
        const bool fromTotal = table == "FKD_ZB" || table == "SKD_ZB" || table == "SRD_ZB" || table == "ZCD_ZB";
        // The document starts unsettled, with EJS 0 and WJS the whole amount. The BJ column, its
        // placeholder and its value appear together or not at all, so the statement has no
        // parameter left unbound. The table name is concatenated because a name cannot be bound.
        db::exec(conn(),
                 "insert into " + table + " (ID, RQ, DWBM, BMBM, SH, " + (fromTotal ? "ZJE" : "YJS") + ", EJS, WJS, ZY" +
                     (bj ? ", BJ" : "") + ") values (:id, :rq, :dw, :bm, :sh, :y, 0, :w, :zy" + (bj ? ", :bj" : "") + ")",
                 bj ? QList<QPair<QString, QVariant>>{{"id", id}, {"rq", rq + " 00:00:00"}, {"dw", partner}, {"bm", dept},
                                                     {"sh", sh}, {"y", open}, {"w", open}, {"zy", id + "摘要"}, {"bj", bj}}
                    : QList<QPair<QString, QVariant>>{{"id", id}, {"rq", rq + " 00:00:00"}, {"dw", partner}, {"bm", dept},
                                                     {"sh", sh}, {"y", open}, {"w", open}, {"zy", id + "摘要"}});
    }
    // An opening document with one line of the kind.
    void opening(const QString& id, const QString& partner, const QString& kind, double open, const QString& rq,
                 const char* sh = "T")
    {
        // The approval state sits in the header and the amounts in the line, so tests can change
        // one without the other.
        db::exec(conn(), "insert into QCWLD_ZB (ID, RQ, SH) values (:id, :rq, :sh)",
                 {{"id", id}, {"rq", rq + " 00:00:00"}, {"sh", sh}});
        // Line number 7 on a document with a single line: the listing has to return the stored XH
        // and cannot pass by counting rows.
        db::exec(conn(), "insert into QCWLD_MX (ID, XH, NB, DJLX, DJID, DJRQ, DWBM, KXLX, YJS, EJS, WJS, BMBM, ZY) values "
                         "(:id, 7, 1, '期初往来余额单', :id, :rq, :dw, :kx, :y, 0, :y, 'D1', '老账')",
                 {{"id", id}, {"rq", rq + " 00:00:00"}, {"dw", partner}, {"kx", kind}, {"y", open}});
    }
    QString open(const QString& table, const QString& id)
    {
        // The result reads "settled/open", for example "60.13/40.12". A null counts as 0 here, and
        // "gone" means that there is no such row.
        db::Query q(conn(), "select EJS, WJS from " + table + " where ID=:id");
        q.bind("id", id).exec();
        return q.next() ? QString("%1/%2").arg(q.value(0).toDouble()).arg(q.value(1).toDouble()) : "gone";
    }
    QString balances(const QString& code)
    {
        // The values are joined in this column order, so "869.87/0/0/70/939.87" means a YINSYE of
        // 869.87, a YUFYE of 70 and a WLYE of 939.87.
        db::Query q(conn(), "select YINSYE, YUSYE, YINFYE, YUFYE, WLYE from BM_WLDW where BM=:bm");
        q.bind("bm", code).exec();
        if (!q.next())
            return "none";
        QStringList out;
        for (int i = 0; i < 5; ++i)
            out << QString::number(q.value(i).toDouble());
        return out.join('/');
    }
    static QStringList listed(const QList<OpenItem>& items)
    {
        // An item becomes a text such as "XSD:XSD1:10:10", that is kind, number, amount to settle
        // and amount still open. One comparison then covers content and order.
        QStringList out;
        for (const OpenItem& i : items)
            out << i.kind + ":" + i.id + ":" + QString::number(i.YJS) + ":" + QString::number(i.WJS);
        return out;
    }
    std::unique_ptr<GoodsDocument> document(const SettlementFamily& f)
    {
        // The context comes from the fixture's data module, so messages of these documents land in
        // prompter, unlike those of quiet().
        return std::make_unique<GoodsDocument>(MakeDocumentContext(*dm, nullptr), SettlementKind(f));
    }
    // A new receipt or payment of the partner with its open items listed and the amounts typed.
    std::unique_ptr<GoodsDocument> settlement(const SettlementFamily& f, const QString& id, const QString& partner,
                                              const QList<double>& amounts, bool advance = false, double received = 0)
    {
        auto d = document(f);
        // EXPECT and not ASSERT, because a failing ASSERT returns without a value and does not
        // compile in a function that returns one.
        EXPECT_EQ(d->Load(id), GoodsDocument::LoadResult::Created);
        d->setHeaderValue("DWBM", partner);
        d->setHeaderValue("DWMC", partner);
        d->setHeaderValue("BMBM", "D1");
        d->setHeaderValue("JBRBM", "E1");
        d->setHeaderValue("JSFSBM", "01");
        // BJ decides the shape of the document: F settles listed items line by line, T is an
        // advance without lines, of which just the amount is entered.
        d->setHeaderValue("BJ", advance ? "T" : "F");
        // Removes the row a new document starts with, so that the listed items begin at row 0.
        d->lines().RemoveFrom(0);
        if (!advance) {
            // The listing fixes the line order, so amounts[r] belongs to the r-th open item. With
            // fewer amounts the remaining lines stay without one; surplus amounts are ignored.
            FillOpenItems(*d, ListOpenItems(conn(), f, partner, "D1", QDate(2024, 5, 6)));
            for (int r = 0; r < amounts.size() && r < d->lines().count(); ++r)
                d->lines().setValue(r, "XJS", amounts[r]);
            // Adds the typed amounts up into the header, so it has to come after them. An advance
            // has no lines to add up and gets its ZJE directly.
            ApplyLineTotals(f, *d);
        } else {
            d->setHeaderValue("ZJE", received);
        }
        return d;
    }
    bool approve(const SettlementFamily& f, const QString& id)
    {
        // Loads a new object from the database, so the approval works on what was stored and not
        // on what the creating document still holds in memory.
        auto d = document(f);
        d->Load(id);
        return d->Approve(nullptr).ok;
    }
    bool unapprove(const SettlementFamily& f, const QString& id)
    {
        auto d = document(f);
        d->Load(id);
        return d->Unapprove(nullptr).ok;
    }
};

}  // namespace

// Each source and opening kind of both families, the department unless on behalf, approved and
// open only, by date then number within a source, the sources in their order.
TEST_P(MoneySettlementTest, ListingTakesEverySourceInItsOrder)
{
    // XSD1 and XSD2 share a date and are inserted in reverse, so the number has to decide; XSD0 is
    // earlier and comes first. XSDF is not approved, XSDX belongs to department D2 and XSDO to
    // partner C2, so none of these three is expected.
    source("XSD_ZB", "XSD2", "C1", 20, "2024-03-02");
    source("XSD_ZB", "XSD1", "C1", 10, "2024-03-02");
    source("XSD_ZB", "XSD0", "C1", 5, "2024-01-09");
    source("XSD_ZB", "XSDF", "C1", 5, "2024-01-09", "F");
    source("XSD_ZB", "XSDX", "C1", 5, "2024-01-09", "T", "D2");
    source("XSD_ZB", "XSDO", "C2", 5, "2024-01-09");
    source("DHD_ZB", "DHD1", "C1", 30, "2024-04-01");
    // A negative open amount is listed with its sign, while an amount of 0, as in SRD0 below,
    // drops out.
    source("THD_ZB", "THD1", "C1", -40, "2024-04-01");
    // Of the payments an advance (BJ is T) is open for a receipt; FKD2 with F is left out.
    source("FKD_ZB", "FKD1", "C1", 50, "2024-04-01", "T", "D1", "T");
    source("FKD_ZB", "FKD2", "C1", 50, "2024-04-01", "T", "D1", "F");
    source("SRD_ZB", "SRD1", "C1", 60, "2024-04-01");
    source("SRD_ZB", "SRD0", "C1", 0, "2024-04-01");
    // A receipt takes the opening kinds 应收账款 and 预付账款. The other two, 应付账款 and 预收账款, are listed
    // for a payment.
    opening("QC1", "C1", "应收账款", 70, "2023-01-01");
    opening("QC2", "C1", "预付账款", 80, "2023-01-01");
    opening("QC3", "C1", "应付账款", 90, "2023-01-01");
    opening("QC4", "C1", "预收账款", 95, "2023-01-01");
    const QList<OpenItem> items = ListOpenItems(conn(), ReceiptFamily(), "C1", "D1", QDate(2024, 5, 6));
    // The openings come last although they are dated 2023: the order of the sources goes before
    // the date.
    EXPECT_EQ(listed(items), QStringList({"DHD:DHD1:30:30", "XSD:XSD0:5:5", "XSD:XSD1:10:10", "XSD:XSD2:20:20",
                                          "THD:THD1:-40:-40", "FKD:FKD1:50:50", "SRD:SRD1:60:60",
                                          "QCWLD-YS:QC1:70:70", "QCWLD-YF:QC2:80:80"}));
    // The indexes below need nine items, so a shorter list has to end the test here.
    ASSERT_EQ(items.size(), 9);
    EXPECT_EQ(items[7].summary, "期初往来余额-应收账款-老账");
    EXPECT_EQ(items[7].openingId, "QC1");
    EXPECT_EQ(items[7].openingLine, 7);
    EXPECT_EQ(items[1].summary, "XSD0摘要");

    // On behalf: every department.
    EXPECT_EQ(ListOpenItems(conn(), ReceiptFamily(), "C1", "", QDate(2024, 5, 6)).size(), 10);

    // The payment's sources and opening kinds.
    source("RKD_ZB", "RKD1", "S1", 300, "2024-04-01");
    source("XDD_ZB", "XDD1", "S1", 10, "2024-04-01");
    source("XTD_ZB", "XTD1", "S1", 20, "2024-04-01");
    source("SKD_ZB", "SKD1", "S1", 50, "2024-04-01", "T", "D1", "T");
    source("ZCD_ZB", "ZCD1", "S1", 40, "2024-04-01");
    opening("QC5", "S1", "应付账款", 70, "2023-01-01");
    opening("QC6", "S1", "预收账款", 80, "2023-01-01");
    // The suffix is read within its family: QCWLD-YF is 预付账款 in a receipt but 应付账款 in a payment.
    EXPECT_EQ(listed(ListOpenItems(conn(), PaymentFamily(), "S1", "D1", QDate(2024, 5, 6))),
              QStringList({"XDD:XDD1:10:10", "RKD:RKD1:300:300", "XTD:XTD1:20:20", "SKD:SKD1:50:50", "ZCD:ZCD1:40:40",
                           "QCWLD-YF:QC5:70:70", "QCWLD-YS:QC6:80:80"}));

    // An approved opening document dated in the year: only documents from 1 January.
    db::exec(conn(), "insert into QCWLD_ZB (ID, RQ, SH) values ('QCY', '2024-12-31 23:59:59', 'T')");
    // The start is 1 January of the date's year if an approved opening document falls into that
    // year, here even in its last second, and 1899-01-01 if there is none. 2025 has none, while
    // 2023 has the openings inserted above.
    EXPECT_EQ(OpenItemsStart(conn(), QDate(2024, 5, 6)), QDate(2024, 1, 1));
    EXPECT_EQ(OpenItemsStart(conn(), QDate(2025, 1, 1)), QDate(1899, 1, 1));
    EXPECT_EQ(OpenItemsStart(conn(), QDate(2023, 12, 31)), QDate(2023, 1, 1)) << "the opening documents themselves";
    // With the start at 1 January 2024 the two openings of 2023 drop out, which leaves seven of
    // the nine items.
    EXPECT_EQ(listed(ListOpenItems(conn(), ReceiptFamily(), "C1", "D1", QDate(2024, 5, 6))),
              QStringList({"DHD:DHD1:30:30", "XSD:XSD0:5:5", "XSD:XSD1:10:10", "XSD:XSD2:20:20", "THD:THD1:-40:-40",
                           "FKD:FKD1:50:50", "SRD:SRD1:60:60"}));
    db::exec(conn(), "update QCWLD_ZB set SH='F' where ID='QCY'");
    EXPECT_EQ(OpenItemsStart(conn(), QDate(2024, 5, 6)), QDate(1899, 1, 1));
}

// Approve, unapprove, approve: the sources and the partner as after one approval; the debt lines
// lower the receivable, the advance lines the prepaid balance.
TEST_P(MoneySettlementTest, ReceiptPostingSettlesAndReversesExactly)
{
    // Gives the partner a prepaid balance of 100 for the advance line to draw on, and raises WLYE
    // by the same amount.
    db::exec(conn(), "update BM_WLDW set YUFYE=100, WLYE=1100 where BM='C1'");
    source("DHD_ZB", "DHD1", "C1", 30, "2024-04-01");
    source("XSD_ZB", "XSD1", "C1", 100.25, "2024-03-02");
    opening("QC1", "C1", "应收账款", 70, "2023-01-01");
    // DHD1, XSD1, QC1 in list order.
    auto d = settlement(ReceiptFamily(), "R1", "C1", {30, 60.13, 70});
    // 30 + 60.13 + 70 = 160.13. DHD1 is the advance line and makes up YFE; XSD1 and QC1 are debts
    // and make up YSE.
    EXPECT_EQ(d->headerValue("ZJE").toDouble(), 160.13);
    EXPECT_EQ(d->headerValue("YSE").toDouble(), 130.13);
    EXPECT_EQ(d->headerValue("YFE").toDouble(), 30);
    ASSERT_TRUE(d->Approve(nullptr).ok);
    EXPECT_EQ(open("DHD_ZB", "DHD1"), "30/0");
    EXPECT_EQ(open("XSD_ZB", "XSD1"), "60.13/40.12");
    EXPECT_EQ(db::scalar(conn(), "select WJS from QCWLD_MX where ID='QC1'").toDouble(), 0);
    const QString once = balances("C1");
    // The receivable falls by YSE, 1000 - 130.13 = 869.87, the prepaid balance by YFE, 100 - 30 =
    // 70, and WLYE by both, 1100 - 160.13 = 939.87.
    EXPECT_EQ(once, "869.87/0/0/70/939.87");
    EXPECT_EQ(db::scalar(conn(), "select count(*) from SKD_JS where ID='R1' and XH=1 and BM='01' and JSJE=160.13").toInt(), 1)
        << "one settlement line of the method and the amount";
    EXPECT_EQ(db::scalar(conn(), "select ZY from SKD_ZB where ID='R1'").toString(), "收款[收款：C1]");

    ASSERT_TRUE(d->Unapprove(nullptr).ok);
    EXPECT_EQ(open("DHD_ZB", "DHD1"), "0/30");
    EXPECT_EQ(open("XSD_ZB", "XSD1"), "0/100.25");
    // Back to the values set at the start of the test; a cent left over by the reversal would show
    // in the text.
    EXPECT_EQ(balances("C1"), "1000/0/0/100/1100");
    // This approval goes through a newly loaded document, so it depends on what the unapproval has
    // stored.
    ASSERT_TRUE(approve(ReceiptFamily(), "R1"));
    EXPECT_EQ(balances("C1"), once);
    EXPECT_EQ(open("XSD_ZB", "XSD1"), "60.13/40.12");
}

// A silent save drops the lines without an amount; a toolbar save keeps them.
TEST_P(MoneySettlementTest, ASilentSaveDropsLinesWithoutAmount)
{
    source("XSD_ZB", "XSD1", "C1", 100, "2024-03-02");
    source("XSD_ZB", "XSD2", "C1", 50, "2024-03-03");
    // One amount for two items: the line of XSD2 stays without one.
    auto d = settlement(ReceiptFamily(), "R1", "C1", {40});
    ASSERT_TRUE(d->Save(DocSaveMode::Button, nullptr).ok);
    EXPECT_EQ(db::scalar(conn(), "select count(*) from SKD_MX where ID='R1'").toInt(), 2);
    // Approve saves silently first, so the stored lines fall from 2 to 1 and XSD2 is not touched
    // by the posting.
    ASSERT_TRUE(d->Approve(nullptr).ok);
    EXPECT_EQ(db::scalar(conn(), "select count(*) from SKD_MX where ID='R1'").toInt(), 1);
    EXPECT_EQ(open("XSD_ZB", "XSD2"), "0/50");
}

// The save's checks: amounts, the 0.01 margin, a line above its open amount, the deduction.
TEST_P(MoneySettlementTest, TheChecksOfAReceipt)
{
    source("XSD_ZB", "XSD1", "C1", 100, "2024-03-02");
    {
        auto d = settlement(ReceiptFamily(), "R1", "C1", {});
        prompter.clear();
        EXPECT_FALSE(d->Save(DocSaveMode::Button, nullptr).ok);
        EXPECT_EQ(prompter.texts(), QStringList{"还没有填写[实收金额]或[调减]呢！"});
        // The amount is still missing here, so the new message shows that the settlement method is
        // checked before it.
        d->setHeaderValue("JSFSBM", QVariant());
        prompter.clear();
        EXPECT_FALSE(d->Save(DocSaveMode::Button, nullptr).ok);
        EXPECT_EQ(prompter.texts(), QStringList{"请先填写[结算方式]！"});
    }
    struct Case {
        double line, received;
        const char* message;
    };
    // The amount received may exceed the line total by 0.01 but not by 0.02. In the last case both
    // are equal, so it is the limit of the line itself, 100.01 against 100 open, that refuses.
    const Case cases[] = {
        {50, 50.01, ""},
        {50, 50.02, "[实收金额]不能大于[收款合计]！"},
        {100.01, 100.01, "当前行的[本次收款]大于[未结算金额]！"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.received);
        // The first case stays saved but unapproved and takes nothing from XSD1, so the next
        // number finds the full 100 open again.
        auto d = settlement(ReceiptFamily(), QString("RC%1").arg(++n), "C1", {c.line});
        // Set after settlement(), whose line totals would otherwise overwrite it.
        d->setHeaderValue("ZJE", c.received);
        prompter.clear();
        EXPECT_EQ(d->Save(DocSaveMode::Button, nullptr).ok, QString(c.message).isEmpty());
        EXPECT_EQ(prompter.texts().value(0), QString(c.message).isEmpty() ? "保存成功！" : c.message);
    }
    // An advance receipt needs only its amount.
    auto a = settlement(ReceiptFamily(), "RA", "C1", {}, true, 0);
    prompter.clear();
    EXPECT_FALSE(a->Save(DocSaveMode::Button, nullptr).ok);
    EXPECT_EQ(prompter.texts(), QStringList{"还没有填写[实收金额]呢！"});

    // The deduction: with the right the difference moves into TJE, without it TJE stays empty.
    auto d = settlement(ReceiptFamily(), "RD", "C1", {80});
    d->setHeaderValue("ZJE", 70);
    // The flag is the right to deduct. 80 on the line less 70 received gives a TJE of 10 when it
    // is true; when it is false the difference is left as it is.
    AmountReceivedChanged(ReceiptFamily(), *d, false);
    EXPECT_TRUE(d->headerValue("TJE").isNull());
    AmountReceivedChanged(ReceiptFamily(), *d, true);
    EXPECT_EQ(d->headerValue("TJE").toDouble(), 10);
    // The other direction: a typed TJE lowers the amount received, 80 - 25.5 = 54.5.
    d->setHeaderValue("TJE", 25.5);
    DeductionChanged(ReceiptFamily(), *d);
    EXPECT_EQ(d->headerValue("ZJE").toDouble(), 54.5);
    ApplyLineTotals(ReceiptFamily(), *d);
    EXPECT_EQ(d->headerValue("ZJE").toDouble(), 80) << "a line edit takes the total again";
    EXPECT_TRUE(d->headerValue("TJE").isNull());
}

// An advance receipt raises the advance received and stays open; once settled in part it cannot
// be unapproved.
TEST_P(MoneySettlementTest, AnAdvanceReceiptStaysOpenUntilSettled)
{
    auto d = settlement(ReceiptFamily(), "RA", "C1", {}, true, 500);
    ASSERT_TRUE(d->Approve(nullptr).ok);
    // The 500 go to the advance received in YUSYE and lower WLYE from 1000 to 500. The receivable
    // stays, as no item was settled.
    EXPECT_EQ(balances("C1"), "1000/500/0/0/500");
    EXPECT_EQ(open("SKD_ZB", "RA"), "0/500");
    // EJS is still null after the approval; open() shows that as the 0 in "0/500".
    EXPECT_TRUE(db::scalar(conn(), "select EJS from SKD_ZB where ID='RA'").isNull());
    // A payment lists it as an advance line and settles part of it.
    auto p = settlement(PaymentFamily(), "P1", "C1", {200});
    ASSERT_EQ(p->lines().count(), 1);
    EXPECT_EQ(p->lines().value(0, "DJLX").toString(), "SKD");
    EXPECT_EQ(p->lines().value(0, "YJS").toDouble(), 500);
    ASSERT_TRUE(p->Approve(nullptr).ok);
    EXPECT_EQ(open("SKD_ZB", "RA"), "200/300");
    // The payment uses up 200 of the advance: 300 remain in YUSYE, and WLYE becomes 1000 - 300 =
    // 700.
    EXPECT_EQ(balances("C1"), "1000/300/0/0/700");
    prompter.clear();
    EXPECT_FALSE(unapprove(ReceiptFamily(), "RA"));
    EXPECT_EQ(prompter.texts(), QStringList{"该单已有其它相关结算记录，不能取消审核！"});
    EXPECT_EQ(balances("C1"), "1000/300/0/0/700");
    // The order matters: the payment has to give its 200 back before the receipt counts as
    // unsettled and can be unapproved.
    ASSERT_TRUE(unapprove(PaymentFamily(), "P1"));
    ASSERT_TRUE(unapprove(ReceiptFamily(), "RA"));
    EXPECT_EQ(balances("C1"), "1000/0/0/0/1000");
}

// The payment: a stock-in of 300 and an advance receipt of 50 paid 350 by the automatic allocation.
TEST_P(MoneySettlementTest, APaymentSettlesStockInAndAdvanceReceipt)
{
    // Books the advance of 50 that belongs to SKA1: 0 - 50 - 1000 + 0 = -1050.
    db::exec(conn(), "update BM_WLDW set YUSYE=50, WLYE=-1050 where BM='S1'");
    source("RKD_ZB", "RKD1", "S1", 300, "2024-04-01");
    source("SKD_ZB", "SKA1", "S1", 50, "2024-03-01", "T", "D1", "T");
    auto d = settlement(PaymentFamily(), "P1", "S1", {});
    ASSERT_EQ(d->lines().count(), 2);
    EXPECT_EQ(d->lines().value(0, "DJID").toString(), "RKD1") << "the stock-in before the advance receipt";
    d->setHeaderValue("ZJE", 350);
    // 350 are spread in line order: 300 on RKD1 and the remaining 50 on SKA1. For a payment the
    // debts are summed in YFE and the advances in YSE, the reverse of a receipt.
    AutoAllocate(PaymentFamily(), *d);
    EXPECT_EQ(d->headerValue("YFE").toDouble(), 300);
    EXPECT_EQ(d->headerValue("YSE").toDouble(), 50);
    ASSERT_TRUE(d->Approve(nullptr).ok);
    // 1000 - 300 = 700 payable and 50 - 50 = 0 advance received leave a WLYE of -700.
    EXPECT_EQ(balances("S1"), "0/0/700/0/-700");
    EXPECT_EQ(open("RKD_ZB", "RKD1"), "300/0");
    EXPECT_EQ(open("SKD_ZB", "SKA1"), "50/0");
    EXPECT_EQ(db::scalar(conn(), "select ZY from FKD_ZB where ID='P1'").toString(), "付款[付款：S1]");
}

// A source settled (or unapproved) meanwhile: the approval is refused, naming the line, and
// nothing is written.
TEST_P(MoneySettlementTest, ASourceChangedMeanwhileRefusesTheApproval)
{
    source("XSD_ZB", "XSD1", "C1", 100, "2024-03-02");
    source("XSD_ZB", "XSD2", "C1", 100, "2024-03-03");
    // The line for XSD2 asks for 80, too much once 50 are left. An unapproved source and a deleted
    // one get the same message.
    const struct {
        const char* change;
        const char* message;
    } cases[] = {
        {"update XSD_ZB set EJS=50, WJS=50 where ID='XSD2'", "审核通过失败！原因：当前行的[本次收款]大于[未结算金额]！"},
        {"update XSD_ZB set SH='F' where ID='XSD2'", "审核通过失败！原因：单据[XSD2]已不存在或未审核，不能结算！"},
        {"delete from XSD_ZB where ID='XSD2'", "审核通过失败！原因：单据[XSD2]已不存在或未审核，不能结算！"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        auto d = settlement(ReceiptFamily(), QString("R%1").arg(++n), "C1", {100, 80});
        ASSERT_EQ(d->lines().count(), 2);
        // The save passes because both items still have 100 open. The change comes after it, so it
        // is up to the approval to find it.
        ASSERT_TRUE(d->Save(DocSaveMode::Button, nullptr).ok);
        db::exec(conn(), c.change);
        prompter.clear();
        EXPECT_FALSE(d->Approve(nullptr).ok);
        EXPECT_EQ(prompter.texts(), QStringList{c.message});
        // The line of XSD1 is valid by itself and comes first; it must not stay settled when the
        // second line is refused.
        EXPECT_EQ(open("XSD_ZB", "XSD1"), "0/100");
        EXPECT_EQ(balances("C1"), "1000/0/0/0/1000");
        EXPECT_EQ(db::scalar(conn(), "select SH from SKD_ZB where ID=:id", {{"id", d->currentId()}}).toString(), "F");
        // Deleting and inserting brings XSD2 back from any of the three changes, the deletion
        // included.
        db::exec(conn(), "delete from XSD_ZB where ID='XSD2'");
        source("XSD_ZB", "XSD2", "C1", 100, "2024-03-03");
    }
}

// The income: received now 30 of 100 leaves 70 open and on the partner; a settled part holds the
// unapproval.
TEST_P(MoneySettlementTest, IncomePostsItsOpenAmount)
{
    auto d = std::make_unique<GoodsDocument>(MakeDocumentContext(*dm, nullptr), IncomeKind());
    ASSERT_EQ(d->Load("I1"), GoodsDocument::LoadResult::Created);
    d->setHeaderValue("DWBM", "C1");
    d->setHeaderValue("BMBM", "D1");
    d->setHeaderValue("JBRBM", "E1");
    d->setHeaderValue("JSFSBM", "01");
    d->lines().setValue(0, "KMBM", "6051");
    d->lines().setValue(0, "KMQC", "其他业务收入");
    d->lines().setValue(0, "JE", 100);
    // Carries the line's amount into the header. IncomeAmountsChanged does the same after a change
    // of XJS, so each has to follow its setValue.
    d->LineFieldChanged(0, "JE");
    EXPECT_EQ(d->headerValue("XJS").toDouble(), 100) << "everything received now by default";
    d->setHeaderValue("XJS", 130);
    IncomeAmountsChanged(*d);
    prompter.clear();
    EXPECT_FALSE(d->Save(DocSaveMode::Button, nullptr).ok);
    EXPECT_EQ(prompter.texts(), QStringList{"[本次现收]不能大于[应收金额]！"});
    d->setHeaderValue("XJS", 30);
    IncomeAmountsChanged(*d);
    // 100 due less 30 received now leaves 70 open; the 30 already count as settled in EJS.
    EXPECT_EQ(d->headerValue("WJS").toDouble(), 70);
    EXPECT_EQ(d->headerValue("EJS").toDouble(), 30);
    ASSERT_TRUE(d->Approve(nullptr).ok);
    // The open part alone goes to the receivable, 1000 + 70 = 1070. The 30 received at once appear
    // as the settlement line in SRD_JS.
    EXPECT_EQ(balances("C1"), "1070/0/0/0/1070");
    EXPECT_EQ(db::scalar(conn(), "select JSJE from SRD_JS where ID='I1' and XH=1").toDouble(), 30);

    // A receipt collects 20 of it; the income cannot be unapproved then.
    auto r = settlement(ReceiptFamily(), "R1", "C1", {20});
    ASSERT_EQ(r->lines().count(), 1);
    EXPECT_EQ(r->lines().value(0, "YJS").toDouble(), 100) << "the income's total as the amount to settle";
    ASSERT_TRUE(r->Approve(nullptr).ok);
    prompter.clear();
    auto again = std::make_unique<GoodsDocument>(MakeDocumentContext(*dm, nullptr), IncomeKind());
    again->Load("I1");
    EXPECT_EQ(again->headerValue("XJS").toDouble(), 30) << "loading keeps the stored amount received";
    // The income's own 30 in EJS are no obstacle, as the unapproval below succeeds with them. It
    // is the further 20 settled by R1 that refuse it here.
    EXPECT_FALSE(again->Unapprove(nullptr).ok);
    EXPECT_EQ(prompter.texts(), QStringList{"该单已有其它相关结算记录，不能取消审核！"});
    ASSERT_TRUE(unapprove(ReceiptFamily(), "R1"));
    ASSERT_TRUE(again->Unapprove(nullptr).ok);
    EXPECT_EQ(balances("C1"), "1000/0/0/0/1000");

    // Without a partner nothing moves.
    db::exec(conn(), "update SRD_ZB set DWBM=null where ID='I1'");
    auto none = std::make_unique<GoodsDocument>(MakeDocumentContext(*dm, nullptr), IncomeKind());
    none->Load("I1");
    ASSERT_TRUE(none->Approve(nullptr).ok);
    EXPECT_EQ(balances("C1"), "1000/0/0/0/1000");
}

// Two clerks settle 70 and 50 of one open 100 at once: one posts, the balance is lowered once.
TEST_P(MoneySettlementTest, TwoReceiptsCannotOverSettleOneItem)
{
    source("XSD_ZB", "XSD1", "C1", 100, "2024-03-02");
    // Both saves pass although 70 + 50 is more than the 100 open, because a save reserves nothing.
    // The limit has to hold at the approval.
    for (const auto& [id, amount] : {std::pair{"R1", 70.0}, std::pair{"R2", 50.0}})
        ASSERT_TRUE(settlement(ReceiptFamily(), id, "C1", {amount})->Save(DocSaveMode::Button, nullptr).ok);
    std::atomic<int> succeeded{0};
    // Neither thread gets past the latch before both have loaded, so both start from the same open
    // amount.
    std::latch ready(2);
    auto work = [&](const QString& id) {
        // The connection belongs to this thread and is declared before the document, so it is
        // destroyed after it.
        auto c = database().connect();
        GoodsDocument d(quiet(*c), SettlementKind(ReceiptFamily()));
        d.Load(id);
        ready.arrive_and_wait();
        // A success adds 1 and a refusal 0; the counter is atomic because both threads add to it.
        succeeded += d.Approve(nullptr).ok;
    };
    std::thread a(work, QString("R1")), b(work, QString("R2"));
    a.join();
    b.join();
    EXPECT_EQ(succeeded.load(), 1);
    const QString left = open("XSD_ZB", "XSD1");
    // Either receipt may win, but the balance has to fit the winner: 1000 - 70 = 930 or 1000 - 50
    // = 950. Both posting would give 880.
    EXPECT_TRUE(left == "70/30" || left == "50/50") << left.toStdString();
    EXPECT_EQ(balances("C1"), left == "70/30" ? "930/0/0/0/930" : "950/0/0/0/950");
}

// Several lines of one table (on PostgreSQL settled by one statement a table): each row moves by
// its own amount and back; a refusal anywhere leaves every row as it was and names what the
// steps one by one would.
TEST_P(MoneySettlementTest, SeveralLinesOfATableSettleEachRow)
{
    source("XSD_ZB", "XSD1", "C1", 100, "2024-03-02");
    source("XSD_ZB", "XSD2", "C1", 100, "2024-03-03");
    source("XSD_ZB", "XSD3", "C1", 100, "2024-03-04");
    opening("QC1", "C1", "应收账款", 70, "2023-01-01");
    opening("QC2", "C1", "应收账款", 50, "2023-01-01");
    // The open amounts of the two opening lines as one text, QC1 before QC2.
    const auto openings = [this] {
        return QString("%1/%2")
            .arg(db::scalar(conn(), "select WJS from QCWLD_MX where ID='QC1'").toDouble())
            .arg(db::scalar(conn(), "select WJS from QCWLD_MX where ID='QC2'").toDouble());
    };
    // The state before any settlement. It has to hold again after the unapproval and after each
    // refused approval.
    const auto untouched = [&] {
        for (const char* id : {"XSD1", "XSD2", "XSD3"})
            EXPECT_EQ(open("XSD_ZB", id), "0/100") << id;
        EXPECT_EQ(openings(), "70/50");
        EXPECT_EQ(balances("C1"), "1000/0/0/0/1000");
    };
    // The lines are XSD1, XSD2, XSD3, QC1 and QC2, each with a different amount so that mixed-up
    // rows would show. The openings keep 70 - 40 = 30 and 50 - 50 = 0, and the sum of 150.5 takes
    // the receivable to 849.5.
    auto d = settlement(ReceiptFamily(), "R1", "C1", {10, 20.5, 30, 40, 50});
    ASSERT_EQ(d->lines().count(), 5);
    ASSERT_TRUE(d->Approve(nullptr).ok);
    EXPECT_EQ(open("XSD_ZB", "XSD1"), "10/90");
    EXPECT_EQ(open("XSD_ZB", "XSD2"), "20.5/79.5");
    EXPECT_EQ(open("XSD_ZB", "XSD3"), "30/70");
    EXPECT_EQ(openings(), "30/0");
    EXPECT_EQ(balances("C1"), "849.5/0/0/0/849.5");
    ASSERT_TRUE(d->Unapprove(nullptr).ok);
    untouched();

    const QString tooMuch = "审核通过失败！原因：当前行的[本次收款]大于[未结算金额]！";
    // Each case spoils one line of the stored receipt and brings the statement that takes it back.
    // XSD3 has 20 open against 30 asked, QC2 30 against 50. An opening line that now belongs to
    // another partner is reported like one that is gone.
    const struct {
        const char* change;
        const char* undo;
        QString message;
    } cases[] = {
        {"update XSD_ZB set EJS=80, WJS=20 where ID='XSD3'", "update XSD_ZB set EJS=0, WJS=100 where ID='XSD3'", tooMuch},
        {"update XSD_ZB set SH='F' where ID='XSD2'", "update XSD_ZB set SH='T' where ID='XSD2'",
         "审核通过失败！原因：单据[XSD2]已不存在或未审核，不能结算！"},
        {"update QCWLD_MX set EJS=20, WJS=30 where ID='QC2'", "update QCWLD_MX set EJS=0, WJS=50 where ID='QC2'", tooMuch},
        {"update QCWLD_ZB set SH='F' where ID='QC2'", "update QCWLD_ZB set SH='T' where ID='QC2'",
         "审核通过失败！原因：单据[QC2]已不存在或未审核，不能结算！"},
        {"update QCWLD_MX set DWBM='S1' where ID='QC1'", "update QCWLD_MX set DWBM='C1' where ID='QC1'",
         "审核通过失败！原因：单据[QC1]已不存在或未审核，不能结算！"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        db::exec(conn(), c.change);
        prompter.clear();
        // R1 is loaded from the database again, with the five lines stored before its first
        // approval.
        EXPECT_FALSE(approve(ReceiptFamily(), "R1"));
        EXPECT_EQ(prompter.texts(), QStringList{c.message});
        // The change is undone before the check, because untouched() compares with the starting
        // amounts.
        db::exec(conn(), c.undo);
        untouched();
        EXPECT_EQ(db::scalar(conn(), "select SH from SKD_ZB where ID='R1'").toString(), "F");
    }
}

// Two receipts of several lines over the same documents: one posts, the other finds too little
// open and leaves nothing.
TEST_P(MoneySettlementTest, TwoReceiptsOfSeveralLinesCannotOverSettle)
{
    source("XSD_ZB", "XSD1", "C1", 100, "2024-03-02");
    source("XSD_ZB", "XSD2", "C1", 100, "2024-03-03");
    // Each receipt takes the same amount from both documents, 140 in total for R1 and 100 for R2,
    // so XSD1 and XSD2 must end up alike.
    for (const auto& [id, amount] : {std::pair{"R1", 70.0}, std::pair{"R2", 50.0}})
        ASSERT_TRUE(settlement(ReceiptFamily(), id, "C1", {amount, amount})->Save(DocSaveMode::Button, nullptr).ok);
    std::atomic<int> succeeded{0};
    std::latch ready(2);
    auto work = [&](const QString& id) {
        auto c = database().connect();
        GoodsDocument d(quiet(*c), SettlementKind(ReceiptFamily()));
        d.Load(id);
        ready.arrive_and_wait();
        succeeded += d.Approve(nullptr).ok;
    };
    std::thread a(work, QString("R1")), b(work, QString("R2"));
    a.join();
    b.join();
    EXPECT_EQ(succeeded.load(), 1);
    const QString left = open("XSD_ZB", "XSD1");
    EXPECT_TRUE(left == "70/30" || left == "50/50") << left.toStdString();
    // A different result here would mean that the loser had settled one of its lines before it was
    // refused.
    EXPECT_EQ(open("XSD_ZB", "XSD2"), left);
    // 1000 - 140 = 860 if R1 won, 1000 - 100 = 900 if R2 did.
    EXPECT_EQ(balances("C1"), left == "70/30" ? "860/0/0/0/860" : "900/0/0/0/900");
}

// A receipt of an opening line against the opening document's unapproval: one of them wins, and
// never both.
TEST_P(MoneySettlementTest, AReceiptAgainstTheOpeningsUnapproval)
{
    opening("QC1", "C1", "应收账款", 100, "2023-01-01");
    ASSERT_TRUE(settlement(ReceiptFamily(), "R1", "C1", {60})->Save(DocSaveMode::Button, nullptr).ok);
    std::atomic<int> receipt{0}, unapproved{0};
    std::latch ready(2);
    std::thread a([&] {
        auto c = database().connect();
        GoodsDocument d(quiet(*c), SettlementKind(ReceiptFamily()));
        d.Load("R1");
        ready.arrive_and_wait();
        receipt += d.Approve(nullptr).ok;
    });
    std::thread b([&] {
        // The opening document's unapproval as it posts: its claim, then its settled lines.
        auto c = database().connect();
        ready.arrive_and_wait();
        db::Transaction t(*c);
        // The condition on SH makes the update a claim: it reports one changed row just when the
        // document was still approved. Otherwise this side gives up.
        if (db::exec(*c, "update QCWLD_ZB set SH='F' where ID='QC1' and SH='T'") != 1)
            return;
        // Counted after the claim, so that a receipt which settled the line before it is seen. The
        // return skips the commit.
        if (db::scalar(*c, "select count(*) from QCWLD_MX where ID='QC1' and round(coalesce(EJS,0),2)<>0").toInt() > 0)
            return;
        t.commit();
        // Raised after the commit, so an attempt that gave up does not count.
        ++unapproved;
    });
    a.join();
    b.join();
    EXPECT_EQ(receipt + unapproved, 1);
    // If the receipt won, the line has 100 - 60 = 40 open; if the unapproval won, the receipt
    // itself must still be unapproved.
    if (receipt)
        EXPECT_EQ(db::scalar(conn(), "select WJS from QCWLD_MX where ID='QC1'").toDouble(), 40);
    else
        EXPECT_EQ(db::scalar(conn(), "select SH from SKD_ZB where ID='R1'").toString(), "F");
}


// The expense: paid now 30 of 100 leaves 70 payable; without a partner nothing moves; a payment
// that settled part of it holds the unapproval; approve, unapprove, approve equals one approval.
TEST_P(MoneySettlementTest, ExpensePostsItsPayable)
{
    // Builds an unsaved expense of 100 on a single line; a null partner leaves DWBM unset. XJS is
    // set after LineFieldChanged because, as the income test shows, that call can fill it with the
    // whole amount.
    auto expense = [&](const QString& id, const char* partner, double paidNow) {
        auto d = std::make_unique<GoodsDocument>(MakeDocumentContext(*dm, nullptr), ExpenseKind());
        EXPECT_EQ(d->Load(id), GoodsDocument::LoadResult::Created);
        if (partner)
            d->setHeaderValue("DWBM", partner);
        d->setHeaderValue("BMBM", "D1");
        d->setHeaderValue("JBRBM", "E1");
        d->setHeaderValue("JSFSBM", "01");
        d->lines().setValue(0, "KMBM", "6601");
        d->lines().setValue(0, "KMQC", "销售费用");
        d->lines().setValue(0, "JE", 100);
        d->LineFieldChanged(0, "JE");
        d->setHeaderValue("XJS", paidNow);
        IncomeAmountsChanged(*d);
        return d;
    };
    struct Case {
        double paidNow;
        const char* message;
    };
    // Paying exactly the amount due is allowed, one cent more is not. Neither document is
    // approved, so no balance moves.
    const Case checks[] = {{100.01, "[本次现付]不能大于[应付金额]！"}, {100, "保存成功！"}};
    for (const Case& c : checks) {
        auto d = expense(QString("EC%1").arg(c.paidNow), "S1", c.paidNow);
        prompter.clear();
        d->Save(DocSaveMode::Button, nullptr);
        EXPECT_EQ(prompter.texts(), QStringList{c.message});
    }
    {
        auto d = expense("EN", "S1", 0);
        // The one line loses its account, so there is no detail left to save.
        d->lines().setValue(0, "KMBM", QVariant());
        prompter.clear();
        EXPECT_FALSE(d->Save(DocSaveMode::Button, nullptr).ok);
        EXPECT_EQ(prompter.texts(), QStringList{"还没有填写费用明细呢！"});
    }

    auto d = expense("E1", "S1", 30);
    EXPECT_EQ(d->headerValue("WJS").toDouble(), 70);
    EXPECT_EQ(d->headerValue("EJS").toDouble(), 30);
    ASSERT_TRUE(d->Approve(nullptr).ok);
    const QString once = balances("S1");
    // The unpaid 70 raise the payable from 1000 to 1070 and lower WLYE to -1070, the mirror image
    // of an income.
    EXPECT_EQ(once, "0/0/1070/0/-1070");
    EXPECT_EQ(db::scalar(conn(), "select ZY from ZCD_ZB where ID='E1'").toString(), "支出[销售费用]");
    EXPECT_EQ(db::scalar(conn(), "select JSJE from ZCD_JS where ID='E1' and XH=1").toDouble(), 30);
    ASSERT_TRUE(d->Unapprove(nullptr).ok);
    EXPECT_EQ(balances("S1"), "0/0/1000/0/-1000");
    // The same object goes through all three steps, so its own state has to follow each of them.
    ASSERT_TRUE(d->Approve(nullptr).ok);
    EXPECT_EQ(balances("S1"), once);

    // A payment settles 20 of it: the expense's unapproval is refused.
    auto p = settlement(PaymentFamily(), "P1", "S1", {20});
    // One line, because EC100 was saved for the same partner but not approved and is therefore not
    // listed.
    ASSERT_EQ(p->lines().count(), 1);
    EXPECT_EQ(p->lines().value(0, "DJLX").toString(), "ZCD");
    // YJS is the whole expense, although just 70 of it are still open for this payment.
    EXPECT_EQ(p->lines().value(0, "YJS").toDouble(), 100);
    ASSERT_TRUE(p->Approve(nullptr).ok);
    prompter.clear();
    EXPECT_FALSE(d->Unapprove(nullptr).ok);
    EXPECT_EQ(prompter.texts(), QStringList{"该单已有其它相关结算记录，不能取消审核！"});
    // The payment has lowered the payable to 1070 - 20 = 1050, and the refused unapproval leaves
    // it there.
    EXPECT_EQ(balances("S1"), "0/0/1050/0/-1050");

    // Nothing is paid now, so the whole 100 stay open, but without a partner there is no balance
    // to book them to or to take them from.
    auto none = expense("E2", nullptr, 0);
    ASSERT_TRUE(none->Approve(nullptr).ok);
    ASSERT_TRUE(none->Unapprove(nullptr).ok);
    EXPECT_EQ(balances("S1"), "0/0/1050/0/-1050");
}

// Two connections approving one expense: one posting.
TEST_P(MoneySettlementTest, TwoConnectionsApproveAnExpenseOnce)
{
    {
        // The block ends this document before the threads start; they work from the stored expense
        // alone.
        auto d = std::make_unique<GoodsDocument>(MakeDocumentContext(*dm, nullptr), ExpenseKind());
        d->Load("E1");
        d->setHeaderValue("DWBM", "S1");
        d->setHeaderValue("BMBM", "D1");
        d->setHeaderValue("JBRBM", "E1");
        d->setHeaderValue("JSFSBM", "01");
        d->lines().setValue(0, "KMBM", "6601");
        d->lines().setValue(0, "JE", 100);
        d->LineFieldChanged(0, "JE");
        d->setHeaderValue("XJS", 40);
        IncomeAmountsChanged(*d);
        ASSERT_TRUE(d->Save(DocSaveMode::Button, nullptr).ok);
    }
    std::atomic<int> succeeded{0};
    std::latch ready(2);
    auto work = [&] {
        auto c = database().connect();
        GoodsDocument d(quiet(*c), ExpenseKind());
        d.Load("E1");
        ready.arrive_and_wait();
        succeeded += d.Approve(nullptr).ok;
    };
    std::thread a(work), b(work);
    a.join();
    b.join();
    EXPECT_EQ(succeeded.load(), 1);
    // 40 of 100 paid now leave 60 payable: one posting gives 1060, two would give 1120.
    EXPECT_EQ(balances("S1"), "0/0/1060/0/-1060");
}

// Needed for the TEST_P cases; AllocateOpenItemsTest is a plain TEST and runs without it.
INSTANTIATE_BOTH_KINDS(MoneySettlementTest);
