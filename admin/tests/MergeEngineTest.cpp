/*
 * Merges a store's documents into a head office's set and reads back what that left there: copied
 * rows, stock, partner balances, settled items and the MergeReport. A test seeds both databases
 * through put() and the helpers built on it, calls merge(), and compares query results as text
 * with cells joined by '|'. The expected figures rest on two rules of the engine: settlements
 * apply after the documents they refer to have landed, and a table that fails is rolled back whole
 * while the tables before it stay.
 */
#include "exchange/MergeEngine.h"
#include "TestDatabase.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <atomic>
#include <thread>

using namespace exchange;

namespace {

const QString kKey = QStringLiteral("chain key");
const QDate kDay(2026, 6, 15);
const QDateTime kAt(kDay, QTime(10, 0));

using Values = QList<QPair<QString, QVariant>>;

// The column names double as the names of the bound parameters, so {"ID", "RK1"} becomes column ID
// with the marker :ID. Table and column names go into the SQL text as they are and only the values
// are bound. A column given twice would be named twice in the insert.
void put(db::Connection& c, const QString& table, const Values& values)
{
    QStringList names, marks;
    for (const auto& [k, v] : values) {
        names << k;
        marks << u':' + k;
    }
    db::exec(c, "insert into " + table + " (" + names.join(',') + ") values (" + marks.join(',') + ")", values);
}

// Turns a result into comparable text, one string per row. Numbers go through double so that both
// database kinds print alike: 10.00 reads "10" and 3.3333 stays "3.3333", with six significant
// digits at most. A value that arrives as a string keeps its spelling even if it looks like a
// number.
QStringList rows(db::Connection& c, const QString& sql, const QVariantMap& params = {})
{
    db::Query q(c, sql);
    for (auto it = params.begin(); it != params.end(); ++it)
        q.bind(it.key(), it.value());
    q.exec();
    QStringList out;
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < q.columnCount(); ++i) {
            const QVariant v = q.value(i);
            bool isNumber = false;
            const double d = v.toDouble(&isNumber);
            cells << (v.isNull() ? QStringLiteral("null") : isNumber && v.typeId() != QMetaType::QString ? QString::number(d) : v.toString());
        }
        out << cells.join(u'|');
    }
    // The order is that of the joined text, not of the query, so an "order by" has no effect and
    // expected lists must be written in text order.
    out.sort();
    return out;
}

// Gives an empty string when the query finds no row, which some tests use to show that a row is
// absent. With several rows it is the first in text order.
QString one(db::Connection& c, const QString& sql, const QVariantMap& params = {}) { return rows(c, sql, params).value(0); }

ListedTable listed(db::Connection& c, const QString& table)
{
    for (const ListedTable& t : ListTables(c, TableList::Business))
        if (t.table == table)
            return t;
    // This marks the test as failed but does not stop it; the merge then goes on with a default
    // ListedTable.
    ADD_FAILURE() << "not listed: " << table.toStdString();
    return {};
}

// The head office is the fixture's set (both kinds); a store is a SQLite set of its own.
class MergeEngineTest : public testkit::BothKinds {
protected:
    MergeEngineTest() : BothKinds(testkit::Contents::BaseData) {}
    // The store is SQLite even when the head office is PostgreSQL, so the second kind also tests
    // the merge from one database kind into another.
    void prepare() override { store_ = std::make_unique<testkit::TestDatabase>(db::Kind::SQLite, testkit::Contents::BaseData); }

    db::Connection& store() { return store_->conn(); }

    // Merges the named header tables in the order given; the line tables are not named, yet their
    // rows travel too. Only documents with SH 'T' are selected. The options carry the decimals for
    // the average cost, which one test varies, and a fixed day, so that no result hangs on today's
    // date.
    MergeReport merge(const QStringList& tables, int priceDecimals = 4, bool partners = false)
    {
        QList<ListedTable> list;
        for (const QString& t : tables)
            list << listed(conn(), t);
        MergeSource s;
        s.connection = &store();
        s.where = " where SH=:sh";
        s.params = {{"sh", "T"}};
        return MergeDocuments(s, conn(), MergeProfile::StoreDocuments(), list, partners, {priceDecimals, 2, kDay});
    }

    // Makes a partner with all five balances at zero, so that a balance read after the merge is
    // exactly what the merge added.
    void partner(db::Connection& c, const QString& bm, int dwlx = 1, const Values& more = {})
    {
        Values v{{"BM", bm}, {"MC", "单位" + bm}, {"DWLX", dwlx}, {"YINSYE", 0}, {"YUSYE", 0}, {"YINFYE", 0}, {"YUFYE", 0}, {"WLYE", 0}};
        for (const auto& m : more) {
            // A value in more replaces the default of the same name instead of being appended,
            // because the insert may name a column only once. {{"YINSYE", 7}} therefore changes
            // the zero already in the list, while {"LJJF", 100} is added at the end.
            const auto same = std::find_if(v.begin(), v.end(), [&](const auto& x) { return x.first == m.first; });
            if (same != v.end())
                same->second = m.second;
            else
                v << m;
        }
        put(c, "BM_WLDW", v);
    }

    // Reads one stock row as KCSL|KYSL|KCJE|CBJJ, always in department 0001. The batch is not part
    // of the filter, so a test should keep one batch per medicine and warehouse. The result is
    // empty if there is no row.
    QString stock(db::Connection& c, const QString& ypbm, const QString& ckbm = "01")
    {
        return one(c, "select KCSL, KYSL, KCJE, CBJJ from KC_KCDTB where BMBM='0001' and CKBM=:ck and YPBM=:yp",
                   {{"ck", ckbm}, {"yp", ypbm}});
    }

    std::unique_ptr<testkit::TestDatabase> store_;
};

// The defaults P1, R1 and warehouse 01 make lines of the same medicine meet in one stock row.
// Unlike in partner(), more is only appended, so it must not repeat a column that is already set
// here.
Values line(const QString& id, int nb, const QString& ypbm, double sl, double je, const Values& more = {})
{
    Values v{{"ID", id}, {"NB", nb}, {"YPBM", ypbm}, {"SCPH", "P1"}, {"RKPH", "R1"}, {"SL", sl}, {"JE", je}, {"CKBM", "01"}, {"CKMC", "一库"}};
    v << more;
    return v;
}

// A line of a kind whose header names the warehouse.
Values headerLine(const QString& id, int nb, const QString& ypbm, double sl, double je, const Values& more = {})
{
    Values v = line(id, nb, ypbm, sl, je, more);
    // The two warehouse columns are taken out again after more was added, so they cannot be passed
    // back in through more either.
    v.removeIf([](const auto& x) { return x.first == "CKBM" || x.first == "CKMC"; });
    return v;
}

TEST_P(MergeEngineTest, StockMovesAsTheStoresApprovalMovedIt)
{
    // A stock-in of 3 for 10 on a new row, at four price decimals.
    put(store(), "RKD_ZB", {{"ID", "RK1"}, {"RQ", kAt}, {"SH", "T"}, {"BMBM", "0001"}, {"DWBM", "G1"}, {"DWMC", "甲"}, {"YJS", 0}, {"XJS", 0}});
    put(store(), "RKD_MX", line("RK1", 1, "Y1", 3, 10, {{"BZ", "note"}}));
    // A sale of a batch the head office never had; a line of cost method N; a loss of 2.
    put(store(), "XSD_ZB", {{"ID", "XS1"}, {"RQ", kAt}, {"SH", "T"}, {"BMBM", "0001"}, {"YJS", 0}, {"XJS", 0}});
    // The sale's value comes from XSCB, not from JE, and is the cost of the whole line: 2 units
    // with XSCB 7 take 7 off the stock value, not 14.
    put(store(), "XSD_MX", line("XS1", 1, "Y2", 2, 0, {{"XSCB", 7}}));
    put(store(), "XSD_MX", line("XS1", 2, "Y3", 5, 0, {{"XSCB", 9}, {"CB", "N"}}));
    // A transfer within one row, a stock-taking of -2, an adjustment of 5 on a line of method N.
    put(conn(), "KC_KCDTB", {{"BMBM", "0001"}, {"CKBM", "01"}, {"YPBM", "Y4"}, {"SCPH", "P1"}, {"RKPH", "R1"}, {"KCSL", 10}, {"KYSL", 10}, {"KCJE", 20}, {"CBJJ", 2}});
    put(store(), "DBD_ZB", {{"ID", "DB1"}, {"RQ", kAt}, {"SH", "T"}, {"DCBMBM", "0001"}, {"DCCKBM", "01"}, {"DRBMBM", "0001"}, {"DRCKBM", "01"}});
    // The receiving side adds JE 9 and the sending side takes DBCB 8. Both sides name the same
    // stock row, so the quantity ends where it began, 10 + 4 - 4, while the value rises by 1.
    put(store(), "DBD_MX", headerLine("DB1", 1, "Y4", 4, 9, {{"DBCB", 8}, {"DWBM", "G2"}, {"DWMC", "乙"}}));
    put(store(), "PDD_ZB", {{"ID", "PD1"}, {"RQ", kAt}, {"SH", "T"}, {"BMBM", "0001"}, {"CKBM", "01"}});
    put(store(), "PDD_MX", headerLine("PD1", 1, "Y4", -2, -4));
    put(store(), "TZD_ZB", {{"ID", "TZ1"}, {"RQ", kAt}, {"SH", "T"}, {"BMBM", "0001"}, {"CKBM", "01"}});
    // The store's adjustment lines carry a cost method here: N does not keep a value-only line out.
    store().execute("alter table TZD_MX add CB varchar(1)");
    // The line has no quantity, so only the value moves, and a positive JE lowers it: 17 - 5 = 12,
    // which over the remaining 8 units gives the average of 1.5.
    put(store(), "TZD_MX", {{"ID", "TZ1"}, {"NB", 1}, {"YPBM", "Y4"}, {"SCPH", "P1"}, {"RKPH", "R1"}, {"JE", 5}, {"CB", "N"}});
    // Not approved: nothing of it travels.
    put(store(), "BSD_ZB", {{"ID", "BS1"}, {"RQ", kAt}, {"SH", "F"}, {"BMBM", "0001"}, {"CKBM", "01"}});
    put(store(), "BSD_MX", headerLine("BS1", 1, "Y4", 1, 2));

    const MergeReport r = merge({"RKD_ZB", "XSD_ZB", "DBD_ZB", "PDD_ZB", "TZD_ZB", "BSD_ZB"});
    ASSERT_TRUE(r.ok()) << r.failure->reason.toStdString();
    EXPECT_EQ(stock(conn(), "Y1"), "3|3|10|3.3333");
    EXPECT_EQ(one(conn(), "select RKRQ is not null, DWBM, DWMC, BZ, CKMC from KC_KCDTB where YPBM='Y1'"), "1|G1|甲|note|一库");
    EXPECT_EQ(stock(conn(), "Y2"), "-2|-2|-7|0") << "a decrease on an unknown batch makes the row";
    EXPECT_EQ(stock(conn(), "Y3"), "") << "cost method N moves nothing";
    EXPECT_EQ(one(conn(), "select count(*) from XSD_MX where ID='XS1'"), "2") << "but its line is copied";
    // Y4: 10/20; transfer +9-8 → 10/21; stock-taking -2/-4 → 8/17; adjustment -5 → 8/12.
    EXPECT_EQ(stock(conn(), "Y4"), "8|8|12|1.5");
    EXPECT_EQ(one(conn(), "select DWBM, DWMC from KC_KCDTB where YPBM='Y4'"), "G2|乙") << "transfer data on the row";
    EXPECT_EQ(one(conn(), "select count(*) from BSD_ZB"), "0");
    EXPECT_EQ(r.copied.value("RKD_ZB"), 1);
    // Y3 is missing from BM_YP as well but is not reported, since its line moved no stock. Y4 is
    // reported although it had a stock row before the merge: what counts is the medicine table,
    // not the stock.
    EXPECT_EQ(r.unknownMedicines, QStringList({"Y1", "Y2", "Y4"})) << "the head office's BM_YP has none of them";
}

// A line without batch numbers (NULL in the store's file) moves the row of the empty numbers, as
// the postings make it, twice in one batch.
TEST_P(MergeEngineTest, ALineWithoutBatchNumbersMovesTheRowOfTheEmptyNumbers)
{
    // The row holds empty strings where the lines hold NULL. In SQL a NULL equals nothing, so a
    // plain comparison of the batch numbers would miss this row and start another one.
    put(conn(), "KC_KCDTB", {{"BMBM", "0001"}, {"CKBM", "01"}, {"YPBM", "Y1"}, {"SCPH", ""}, {"RKPH", ""}, {"KCSL", 5}, {"KYSL", 5}, {"KCJE", 10}, {"CBJJ", 2}});
    put(store(), "XSD_ZB", {{"ID", "XS1"}, {"RQ", kAt}, {"SH", "T"}, {"BMBM", "0001"}});
    for (int nb : {1, 2})
        put(store(), "XSD_MX", {{"ID", "XS1"}, {"NB", nb}, {"YPBM", "Y1"}, {"SCPH", QVariant()}, {"RKPH", QVariant()}, {"SL", 1}, {"XSCB", 2}, {"CKBM", "01"}});
    const MergeReport r = merge({"XSD_ZB"});
    ASSERT_TRUE(r.ok()) << r.failure->reason.toStdString();
    // The single result row shows that no second stock row was made. Both lines hit it, each
    // taking 1 unit and a cost of 2: 5 - 2 = 3 units and 10 - 4 = 6 in value.
    EXPECT_EQ(rows(conn(), "select SCPH, RKPH, KCSL, KCJE from KC_KCDTB"), QStringList({"||3|6"}));
}

TEST_P(MergeEngineTest, AverageCostByThePriceDecimals)
{
    for (const auto& [decimals, cost] : {std::pair{4, "3.3333"}, std::pair{2, "3.33"}}) {
        SCOPED_TRACE(decimals);
        // Both rounds use the document RK1, so the copy from the first must go, or the second
        // merge would find it already held and move nothing. The stock row goes too, because the
        // average is 10 / 3 only if this receipt is all there is.
        db::exec(conn(), "delete from KC_KCDTB");
        db::exec(conn(), "delete from RKD_ZB");
        db::exec(conn(), "delete from RKD_MX");
        db::exec(store(), "delete from RKD_ZB");
        db::exec(store(), "delete from RKD_MX");
        put(store(), "RKD_ZB", {{"ID", "RK1"}, {"RQ", kAt}, {"SH", "T"}, {"BMBM", "0001"}});
        put(store(), "RKD_MX", line("RK1", 1, "Y1", 3, 10));
        ASSERT_TRUE(merge({"RKD_ZB"}, decimals).ok());
        EXPECT_EQ(one(conn(), "select CBJJ from KC_KCDTB"), cost);
    }
}

TEST_P(MergeEngineTest, AStockInOverwritesTheReceiptDataOfABatch)
{
    // The stock row starts with 1 unit worth 1 and the receipt adds 1 worth 3, which gives 2 units
    // worth 4 and an average of 2. The average is not seeded here, so the 2 that is read back can
    // only come from the merge.
    put(conn(), "KC_KCDTB", {{"BMBM", "0001"}, {"CKBM", "01"}, {"YPBM", "Y1"}, {"SCPH", "P1"}, {"RKPH", "R1"}, {"KCSL", 1}, {"KYSL", 1}, {"KCJE", 1}, {"DWBM", "OLD"}, {"BZ", "old"}, {"CKMC", "旧名"}});
    put(store(), "RKD_ZB", {{"ID", "RK1"}, {"RQ", kAt}, {"SH", "T"}, {"BMBM", "0001"}, {"DWBM", "NEW"}, {"DWMC", "新"}});
    put(store(), "RKD_MX", line("RK1", 1, "Y1", 1, 3, {{"BZ", "new"}}));
    ASSERT_TRUE(merge({"RKD_ZB"}).ok());
    EXPECT_EQ(one(conn(), "select KCSL, KCJE, CBJJ, DWBM, DWMC, BZ, CKMC from KC_KCDTB"), "2|4|2|NEW|新|new|旧名")
        << "the warehouse name is set only on a new row";
}

TEST_P(MergeEngineTest, SettlementsAndAmortisations)
{
    partner(conn(), "K1");
    partner(store(), "K1");
    // The sale is already at the head office and is not part of this merge, so its 40|60 can come
    // only from the receipt's first line.
    put(conn(), "XSD_ZB", {{"ID", "XS0"}, {"RQ", kAt}, {"SH", "T"}, {"YJS", 100}, {"EJS", 0}, {"WJS", 100}});
    // Two opening lines of one item, partner and kind: only the higher ID is settled.
    put(conn(), "QCWLD_MX", {{"ID", "QC1"}, {"XH", 1}, {"DJID", "Q"}, {"DWBM", "K1"}, {"KXLX", "应收账款"}, {"EJS", 0}, {"WJS", 50}});
    put(conn(), "QCWLD_MX", {{"ID", "QC2"}, {"XH", 1}, {"DJID", "Q"}, {"DWBM", "K1"}, {"KXLX", "应收账款"}, {"EJS", 0}, {"WJS", 50}});
    put(conn(), "QCWLD_MX", {{"ID", "QC3"}, {"XH", 1}, {"DJID", "Q"}, {"DWBM", "K1"}, {"KXLX", "预收账款"}, {"EJS", 0}, {"WJS", 50}});
    put(store(), "SKD_ZB", {{"ID", "SK1"}, {"RQ", kAt}, {"SH", "T"}, {"DWBM", "K1"}, {"ZJE", 40}, {"YSE", 40}, {"YFE", 0}, {"BJ", "F"}});
    put(store(), "SKD_MX", {{"ID", "SK1"}, {"XH", 1}, {"DJLX", "XSD"}, {"DJID", "XS0"}, {"XJS", 40}});
    // A receipt line that names an opening item reaches the line of kind 应收账款, so its 5 lands on
    // QC2 and not on the 预收账款 line QC3.
    put(store(), "SKD_MX", {{"ID", "SK1"}, {"XH", 2}, {"DJLX", "QCWLD"}, {"DJID", "Q"}, {"XJS", 5}});
    put(store(), "SKD_MX", {{"ID", "SK1"}, {"XH", 3}, {"DJLX", "NOSUCH"}, {"DJID", "X"}, {"XJS", 5}});
    put(store(), "SKD_MX", {{"ID", "SK1"}, {"XH", 4}, {"DJLX", "XSD'--"}, {"DJID", "XS0"}, {"XJS", 5}});
    // Write-offs: type 0 settles the advance with POS 1 and the receivable otherwise; type 9 nothing.
    put(store(), "HXD_ZB", {{"ID", "HX1"}, {"RQ", kAt}, {"SH", "T"}, {"DWBM", "K1"}, {"ZJE", 0}, {"LX", "0"}});
    put(store(), "HXD_MX", {{"ID", "HX1"}, {"POS", 1}, {"XH", 1}, {"DJLX", "QCWLD"}, {"DJID", "Q"}, {"XJS", 7}});
    put(store(), "HXD_MX", {{"ID", "HX1"}, {"POS", 2}, {"XH", 1}, {"DJLX", "QCWLD"}, {"DJID", "Q"}, {"XJS", 3}});
    put(store(), "HXD_ZB", {{"ID", "HX9"}, {"RQ", kAt}, {"SH", "T"}, {"DWBM", "K1"}, {"ZJE", 0}, {"LX", "9"}});
    // This line names an item that exists and is open. XS0 still ends at 40 and not 41, and the
    // line is not counted in withoutSettledItem either.
    put(store(), "HXD_MX", {{"ID", "HX9"}, {"POS", 1}, {"XH", 1}, {"DJLX", "XSD"}, {"DJID", "XS0"}, {"XJS", 1}});
    // Amortisations: 30 against 20 open (capped), 30 against 50 open, one against a line fully amortised.
    put(conn(), "FSD_MX", {{"ID", "FS1"}, {"XH", 1}, {"KM1BM", "6601"}, {"DTX", 100}, {"ETX", 80}, {"WTX", 20}});
    put(conn(), "FSD_MX", {{"ID", "FS2"}, {"XH", 1}, {"KM1BM", "6601"}, {"DTX", 100}, {"ETX", 50}, {"WTX", 50}});
    put(conn(), "FSD_MX", {{"ID", "FS3"}, {"XH", 1}, {"KM1BM", "6601"}, {"DTX", 10}, {"ETX", 10}, {"WTX", 0}});
    put(store(), "TXD_ZB", {{"ID", "TX1"}, {"RQ", kAt}, {"SH", "T"}});
    // One document amortises all three lines. FS1 takes only the 20 still open and ends at 100|0,
    // FS2 takes the full 30 and goes from 50|50 to 80|20, and FS3 has nothing open and stays as it
    // is.
    for (const auto& [xh, id] : {std::pair{1, "FS1"}, std::pair{2, "FS2"}, std::pair{3, "FS3"}})
        put(store(), "TXD_MX", {{"ID", "TX1"}, {"XH", xh}, {"DJID", id}, {"KM1BM", "6601"}, {"XTX", 30}});

    const MergeReport r = merge({"SKD_ZB", "HXD_ZB", "TXD_ZB"});
    ASSERT_TRUE(r.ok()) << r.failure->reason.toStdString();
    EXPECT_EQ(one(conn(), "select EJS, WJS from XSD_ZB where ID='XS0'"), "40|60") << "an odd kind text is a value, never SQL";
    // QC2 gathers 5 from the receipt and 3 from the write-off line with POS 2, so 8 is settled and
    // 42 left. QC3 gets the 7 of the line with POS 1. QC1 has the same item, partner and kind as
    // QC2 but the lower ID, and is not touched.
    EXPECT_EQ(rows(conn(), "select ID, EJS, WJS from QCWLD_MX"), QStringList({"QC1|0|50", "QC2|8|42", "QC3|7|43"}));
    EXPECT_EQ(rows(conn(), "select ID, ETX, WTX from FSD_MX"), QStringList({"FS1|100|0", "FS2|80|20", "FS3|10|0"}));
    EXPECT_EQ(r.withoutSettledItem, 3) << "the unknown kind, the quoted kind and the fully amortised line";
}

// Which opening balance a write-off line settles, by the write-off's LX and the line's POS.
TEST_P(MergeEngineTest, AWriteOffLineSettlesTheBalanceItsTypeAndSideName)
{
    partner(conn(), "K1");
    const QStringList kinds{"应收账款", "应付账款", "预收账款", "预付账款"};
    struct Case {
        int lx, pos;
        const char* settled;  // none: copied, applies nothing
    };
    // Types 0 to 2 settle a different balance on each side, while types 3 and 4 settle the same
    // one whatever the POS.
    const Case cases[] = {{0, 1, "预收账款"}, {0, 2, "应收账款"}, {1, 1, "预付账款"}, {1, 2, "应付账款"}, {2, 1, "应收账款"}, {2, 2, "应付账款"},
                          {3, 1, "应收账款"}, {3, 2, "应收账款"}, {4, 1, "应付账款"}, {4, 2, "应付账款"}, {9, 1, nullptr}};
    QStringList expected;
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const Case& c = cases[i];
        const QString item = QString("Q%1").arg(i), doc = QString("HX%1").arg(i);
        // Each case has an item of its own with one open line for each of the four kinds, so a
        // settlement that hits the wrong kind shows up as well as one that is missing. For case 0
        // the 预收账款 line of Q0 must read 1|99 and the other three 0|100.
        for (int k = 0; k < kinds.size(); ++k) {
            put(conn(), "QCWLD_MX", {{"ID", QString("QC%1-%2").arg(i).arg(k)}, {"XH", 1}, {"DJID", item}, {"DWBM", "K1"}, {"KXLX", kinds[k]}, {"EJS", 0}, {"WJS", 100}});
            const bool settled = c.settled && kinds[k] == QString::fromUtf8(c.settled);
            expected << QString("%1|%2|%3|%4").arg(item, kinds[k]).arg(settled ? 1 : 0).arg(settled ? 99 : 100);
        }
        put(store(), "HXD_ZB", {{"ID", doc}, {"RQ", kAt}, {"SH", "T"}, {"DWBM", "K1"}, {"ZJE", 0}, {"LX", QString::number(c.lx)}});
        put(store(), "HXD_MX", {{"ID", doc}, {"POS", c.pos}, {"XH", 1}, {"DJLX", "QCWLD"}, {"DJID", item}, {"XJS", 1}});
    }
    // rows() returns its result in text order, so the expected list has to be put in the same
    // order before the two are compared.
    expected.sort();
    const MergeReport r = merge({"HXD_ZB"});
    ASSERT_TRUE(r.ok()) << r.failure->reason.toStdString();
    EXPECT_EQ(rows(conn(), "select DJID, KXLX, EJS, WJS from QCWLD_MX"), expected);
    // The count includes the type 9 line: a line that settles nothing is still copied.
    EXPECT_EQ(one(conn(), "select count(*) from HXD_MX"), QString::number(std::size(cases)));
}

TEST_P(MergeEngineTest, SettlementColumnsAndPartnerValues)
{
    partner(conn(), "K1");
    partner(conn(), "M1", 3, {{"LJXF", 0}, {"LJJF", 100}, {"DXJF", 0}, {"SYJF", 100}, {"CARD_CZ", 0}, {"CARD_YE", 0}, {"CARD_XF", 0}});
    // The store has this sale as fully settled, 100|0. The copy starts again from the amount paid
    // on the document itself, 30|70, because later settlements arrive as documents of their own
    // and would otherwise count twice.
    put(store(), "XSD_ZB", {{"ID", "XS1"}, {"RQ", kAt}, {"SH", "T"}, {"DWBM", "K1"}, {"YJS", 100}, {"XJS", 30}, {"EJS", 100}, {"WJS", 0}});
    put(store(), "XSD_ZB", {{"ID", "XS2"}, {"RQ", kAt}, {"SH", "T"}, {"DWBM", "NOBODY"}, {"YJS", 10}, {"XJS", 0}});
    put(store(), "XSD_ZB", {{"ID", "XS3"}, {"RQ", kAt}, {"SH", "T"}, {"DWBM", ""}, {"YJS", 10}, {"XJS", 0}});
    put(store(), "XSD_ZB", {{"ID", "XS4"}, {"RQ", kAt}, {"SH", "T"}, {"DWBM", "M1"}, {"YJS", 50}, {"XJS", 50}, {"DXJF", 20}, {"BCJF", 5}, {"CZJE", 30}});
    // The lower-case 't' in BJ counts as set: the whole ZJE of 500 becomes an advance and the copy
    // is opened at 0|500. With BJ 'F' in SK2 the settlement columns are left null and YSE reduces
    // the receivable instead.
    put(store(), "SKD_ZB", {{"ID", "SK1"}, {"RQ", kAt}, {"SH", "T"}, {"DWBM", "K1"}, {"ZJE", 500}, {"BJ", "t"}, {"EJS", 500}, {"WJS", 0}});
    put(store(), "SKD_ZB", {{"ID", "SK2"}, {"RQ", kAt}, {"SH", "T"}, {"DWBM", "K1"}, {"ZJE", 200}, {"YSE", 200}, {"YFE", 0}, {"BJ", "F"}});
    put(store(), "DHD_ZB", {{"ID", "DH1"}, {"RQ", kAt}, {"SH", "T"}, {"DWBM", "K1"}, {"YJS", 0}, {"EJS", 9}});
    // The store's EJS of 9 is dropped here too. The copy starts at 0 settled with the whole YJS
    // open, and that 50 is what goes onto the partner's YUFYE.
    put(store(), "DHD_ZB", {{"ID", "DH2"}, {"RQ", kAt}, {"SH", "T"}, {"DWBM", "K1"}, {"YJS", 50}, {"EJS", 9}});
    put(store(), "HXD_ZB", {{"ID", "HX3"}, {"RQ", kAt}, {"SH", "T"}, {"DWBM", "K1"}, {"ZJE", 11}, {"LX", "3"}});
    put(store(), "HXD_ZB", {{"ID", "HX4"}, {"RQ", kAt}, {"SH", "T"}, {"DWBM", "K1"}, {"ZJE", 11}, {"LX", "4"}});
    put(store(), "CZD_ZB", {{"ID", "CZ1"}, {"RQ", kAt}, {"SH", "T"}, {"DWBM", "M1"}, {"HJ", 300}});
    put(store(), "BSD_ZB", {{"ID", "BS1"}, {"RQ", kAt}, {"SH", "T"}, {"BMBM", "0001"}, {"CKBM", "01"}});

    const MergeReport r = merge({"XSD_ZB", "SKD_ZB", "DHD_ZB", "HXD_ZB", "CZD_ZB", "BSD_ZB"});
    ASSERT_TRUE(r.ok()) << r.failure->reason.toStdString();
    // XS2 and XS3 get their settlement columns although one names an unknown partner and the other
    // none: the columns need the partner column in the table, not a partner that exists.
    EXPECT_EQ(rows(conn(), "select ID, EJS, WJS from XSD_ZB"), QStringList({"XS1|30|70", "XS2|0|10", "XS3|0|10", "XS4|50|0"}));
    EXPECT_EQ(rows(conn(), "select ID, EJS, WJS from SKD_ZB"), QStringList({"SK1|0|500", "SK2|null|null"}));
    EXPECT_EQ(rows(conn(), "select ID, EJS, WJS from DHD_ZB"), QStringList({"DH1|0|0", "DH2|0|50"}));
    // K1: +70 receivable, +500 advance, -200 receivable, +50 advance paid; write-offs 3 and 4 nothing.
    EXPECT_EQ(one(conn(), "select YINSYE, YUSYE, YINFYE, YUFYE, WLYE from BM_WLDW where BM='K1'"), "-130|500|0|50|-580");
    // M1: a top-up of 300 and a sale redeeming 20 points paid 30 by card (no card check at the head office).
    EXPECT_EQ(one(conn(), "select CARD_CZ, CARD_YE, CARD_XF, YUSYE, WLYE, LJXF, DXJF, SYJF from BM_WLDW where BM='M1'"),
              "300|270|30|270|-270|50|20|85");
    EXPECT_EQ(r.withoutPartner, 1) << "the unknown partner; an empty code is no partner at all";
}

// Step B of the other kinds: which balance each moves, by which amount of the store's header.
TEST_P(MergeEngineTest, EachKindMovesItsOwnBalances)
{
    struct Case {
        const char* table;
        // Only what is special to the case; the loop adds ID, RQ, SH and DWBM, so these must not
        // be repeated here.
        Values header;
        const char* balances;  // YINSYE|YUSYE|YINFYE|YUFYE|WLYE|DXJF|SYJF of its partner
        const char* settlement; // EJS|WJS of the copy, empty: not read
    };
    const Case cases[] = {
        {"RKD_ZB", {{"YJS", 100}, {"XJS", 30}}, "0|0|70|0|-70|0|100", "30|70"},
        {"THD_ZB", {{"YJS", 100}, {"XJS", 30}}, "70|0|0|0|70|0|100", "30|70"},
        {"XTD_ZB", {{"YJS", 100}, {"XJS", 30}}, "0|0|70|0|-70|0|100", "30|70"},
        {"XDD_ZB", {{"YJS", 50}, {"EJS", 9}}, "0|50|0|0|-50|0|100", "0|50"},
        {"FKD_ZB", {{"ZJE", 500}, {"BJ", "Y"}, {"YFE", 7}}, "0|0|0|500|500|0|100", ""},
        {"FKD_ZB", {{"ZJE", 250}, {"BJ", "F"}, {"YFE", 200}, {"YSE", 50}}, "0|-50|-200|0|250|0|100", ""},
        {"SKD_ZB", {{"ZJE", 250}, {"BJ", "F"}, {"YSE", 200}, {"YFE", 50}}, "-200|0|0|-50|-250|0|100", ""},
        {"HXD_ZB", {{"ZJE", 10}, {"LX", "0"}}, "-10|-10|0|0|0|0|100", ""},
        {"HXD_ZB", {{"ZJE", 10}, {"LX", "1"}}, "0|0|-10|-10|0|0|100", ""},
        {"HXD_ZB", {{"ZJE", 10}, {"LX", "2"}}, "-10|0|-10|0|0|0|100", ""},
        // Income and expense take the store's open amount; the copy is reset to ZJE - XJS.
        {"SRD_ZB", {{"ZJE", 100}, {"XJS", 40}, {"EJS", 75}, {"WJS", 25}}, "25|0|0|0|25|0|100", "40|60"},
        {"ZCD_ZB", {{"ZJE", 100}, {"XJS", 40}, {"EJS", 75}, {"WJS", 25}}, "0|0|25|0|-25|0|100", "40|60"},
        {"DFD_ZB", {{"DXJF", 20}}, "0|0|0|0|0|20|80", ""},
    };
    QStringList tables;
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const Case& c = cases[i];
        const QString code = QString("P%1").arg(i);
        // Each case gets its own partner and document under the same number, so all cases can go
        // through one merge and a change booked to the wrong partner shows up in another case. The
        // 100 points leave room for the redemption of 20.
        partner(conn(), code, 1, {{"DXJF", 0}, {"SYJF", 100}});
        Values h{{"ID", QString("D%1").arg(i)}, {"RQ", kAt}, {"SH", "T"}, {"DWBM", code}};
        h << c.header;
        put(store(), c.table, h);
        // FKD_ZB and HXD_ZB occur in several cases but are merged once, with all their documents
        // together.
        if (!tables.contains(c.table))
            tables << c.table;
    }
    const MergeReport r = merge(tables);
    ASSERT_TRUE(r.ok()) << r.failure->reason.toStdString();
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(std::string(c.table) + " case " + std::to_string(i));
        EXPECT_EQ(one(conn(), QString("select YINSYE, YUSYE, YINFYE, YUFYE, WLYE, DXJF, SYJF from BM_WLDW where BM='P%1'").arg(i)), c.balances);
        // An empty text marks the cases that do not check the settlement columns; only the
        // partner's balances are compared for them.
        if (*c.settlement) {
            EXPECT_EQ(one(conn(), QString("select EJS, WJS from %1 where ID='D%2'").arg(c.table).arg(i)), c.settlement);
        }
    }
}

// Rows without a partner column get neither the settlement columns nor a partner's change.
TEST_P(MergeEngineTest, AHeaderWithoutAPartnerColumnGetsNeitherStep)
{
    partner(conn(), "K1");
    // SQLite refuses to drop a column that an index still uses, so the indexes naming DWBM have to
    // go first. sqlite_master can be read here because the store is SQLite in both runs.
    for (const QString& index : rows(store(), "select name from sqlite_master where type='index' and tbl_name='XSD_ZB' and sql like '%DWBM%'"))
        store().execute("drop index " + index);
    store().execute("alter table XSD_ZB drop column DWBM");
    put(store(), "XSD_ZB", {{"ID", "XS1"}, {"RQ", kAt}, {"SH", "T"}, {"BMBM", "0001"}, {"YJS", 100}, {"XJS", 30}, {"EJS", 100}, {"WJS", 0}});
    const MergeReport r = merge({"XSD_ZB"});
    ASSERT_TRUE(r.ok()) << r.failure->reason.toStdString();
    // With the column present this document would have become 30|70, as in the tests above. Here
    // the store's 100|0 stays, and DWBM is null because the head office's table still has the
    // column and nothing fills it.
    EXPECT_EQ(one(conn(), "select EJS, WJS, DWBM from XSD_ZB"), "100|0|null") << "the store's columns as they came";
    EXPECT_EQ(one(conn(), "select YINSYE, WLYE from BM_WLDW where BM='K1'"), "0|0");
    // A table without the column is not the same as a document with an unknown partner, so nothing
    // is counted.
    EXPECT_EQ(r.withoutPartner, 0);
}

TEST_P(MergeEngineTest, ARedemptionBeyondThePointsFailsItsTableAndStopsTheSource)
{
    // The partner has 10 points left and XS2 redeems 50. XS1 in the same table has nothing wrong
    // with it and is there to show that it is undone along with XS2.
    partner(conn(), "M1", 3, {{"LJJF", 10}, {"DXJF", 0}, {"SYJF", 10}});
    put(store(), "RKD_ZB", {{"ID", "RK1"}, {"RQ", kAt}, {"SH", "T"}, {"BMBM", "0001"}});
    put(store(), "RKD_MX", line("RK1", 1, "Y1", 1, 1));
    put(store(), "THD_ZB", {{"ID", "TH1"}, {"RQ", kAt}, {"SH", "T"}, {"BMBM", "0001"}});
    put(store(), "XSD_ZB", {{"ID", "XS1"}, {"RQ", kAt}, {"SH", "T"}, {"BMBM", "0001"}, {"YJS", 1}});
    put(store(), "XSD_MX", line("XS1", 1, "Y1", 1, 0, {{"XSCB", 1}}));
    put(store(), "XSD_MX", line("XS1", 2, "Y9", 1, 0, {{"XSCB", 1}}));
    put(store(), "XSD_ZB", {{"ID", "XS2"}, {"RQ", kAt}, {"SH", "T"}, {"DWBM", "M1"}, {"YJS", 1}, {"DXJF", 50}});
    put(store(), "BSD_ZB", {{"ID", "BS1"}, {"RQ", kAt}, {"SH", "T"}, {"BMBM", "0001"}, {"CKBM", "01"}});
    const MergeReport r = merge({"RKD_ZB", "THD_ZB", "XSD_ZB", "BSD_ZB"});
    // The test must stop here if there is no failure, because the next lines dereference it.
    ASSERT_TRUE(r.failure);
    EXPECT_EQ(r.failure->text, "上传销售出库单失败！");
    EXPECT_EQ(r.failure->reason, "单位M1(M1)没有足够的[剩余积分]兑现！");
    EXPECT_EQ(rows(conn(), "select ID from RKD_ZB"), QStringList({"RK1"}));
    EXPECT_EQ(rows(conn(), "select ID from THD_ZB"), QStringList({"TH1"}));
    EXPECT_EQ(one(conn(), "select count(*) from XSD_ZB"), "0") << "the failing table is rolled back whole";
    EXPECT_EQ(one(conn(), "select count(*) from XSD_MX"), "0");
    // This is the row the receipt RK1 made, 1 unit worth 1. Had the stock movement of XS1
    // survived, the quantity and value would both be 0.
    EXPECT_EQ(stock(conn(), "Y1"), "1|1|1|1") << "the sale's stock movement went with it";
    EXPECT_EQ(one(conn(), "select count(*) from BSD_ZB"), "0") << "later tables are not merged";
    // Y9 occurs only in the sale that was rolled back, so it is left out; Y1 is told because of
    // the receipt.
    EXPECT_EQ(r.unknownMedicines, QStringList({"Y1"})) << "only what landed is told";
}

TEST_P(MergeEngineTest, SettlementsComeAfterTheDocumentsTheySettle)
{
    partner(conn(), "K1");
    put(store(), "SKD_ZB", {{"ID", "SK1"}, {"RQ", kAt}, {"SH", "T"}, {"DWBM", "K1"}, {"ZJE", 40}, {"YSE", 40}, {"BJ", "F"}});
    put(store(), "SKD_MX", {{"ID", "SK1"}, {"XH", 1}, {"DJLX", "XSD"}, {"DJID", "XS1"}, {"XJS", 40}});
    put(store(), "XSD_ZB", {{"ID", "XS1"}, {"RQ", kAt}, {"SH", "T"}, {"DWBM", "K1"}, {"YJS", 100}, {"XJS", 0}, {"EJS", 40}, {"WJS", 60}});
    // The receipt is listed before the sale it settles, so the result depends on the engine
    // holding settlements back until all the documents are in.
    const MergeReport r = merge({"SKD_ZB", "XSD_ZB"});
    ASSERT_TRUE(r.ok());
    // The sale is copied as 0|100 and then settled by 40. Settling on top of the store's own 40|60
    // would give 80|20, and settling before the sale arrived would leave 0|100.
    EXPECT_EQ(one(conn(), "select EJS, WJS from XSD_ZB"), "40|60");
    // The sale adds 100 to the receivable and the receipt takes 40 off.
    EXPECT_EQ(one(conn(), "select YINSYE from BM_WLDW"), "60");
}

TEST_P(MergeEngineTest, AHeldDocumentIsLeftAloneAndADifferentCopyIsTold)
{
    // XS1 is held without lines and XS2 is held exactly as the store has it. The headers agree in
    // both cases, so telling XS1 apart takes a comparison of the lines as well.
    put(conn(), "XSD_ZB", {{"ID", "XS1"}, {"RQ", kAt}, {"SH", "T"}, {"BMBM", "0001"}, {"YJS", 5}});
    put(conn(), "XSD_ZB", {{"ID", "XS2"}, {"RQ", kAt}, {"SH", "T"}, {"BMBM", "0001"}, {"YJS", 5}});
    put(conn(), "XSD_MX", line("XS2", 1, "Y1", 1, 5, {{"XSCB", 1}}));
    put(store(), "XSD_ZB", {{"ID", "XS1"}, {"RQ", kAt}, {"SH", "T"}, {"BMBM", "0001"}, {"YJS", 5}});
    put(store(), "XSD_MX", line("XS1", 1, "Y1", 1, 5, {{"XSCB", 1}}));  // a line the held copy lacks
    put(store(), "XSD_ZB", {{"ID", "XS2"}, {"RQ", kAt}, {"SH", "T"}, {"BMBM", "0001"}, {"YJS", 5}});
    put(store(), "XSD_MX", line("XS2", 1, "Y1", 1, 5, {{"XSCB", 1}}));
    const MergeReport r = merge({"XSD_ZB"});
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.differing, QStringList({"XS1"}));
    EXPECT_EQ(one(conn(), "select count(*) from XSD_MX where ID='XS1'"), "0");
    // Neither document moves stock. A held document is skipped as a whole, so merging the same
    // store again does not book it twice, and a difference is reported but not repaired.
    EXPECT_EQ(one(conn(), "select count(*) from KC_KCDTB"), "0");
    EXPECT_TRUE(r.log.contains("已接收过但内容不同：XS1"));
    EXPECT_FALSE(r.log.join('\n').contains(" 条")) << "nothing new, no count line";
}

// The held copy's date as the store's file may spell it: the same moment is the same document.
TEST_P(MergeEngineTest, AHeldDocumentsDateIsComparedAsAMomentNotAsText)
{
    // The spellings differ in fraction, separator and outer blanks, none of which changes the
    // moment. A bare date reads as midnight and so differs from the 10:00 that is held.
    const struct {
        const char* storeRQ;
        bool differs;
    } cases[] = {
        {"2026-06-15 10:00:00", false},
        {"2026-06-15 10:00:00.000", false},
        {"2026-06-15T10:00:00", false},
        {" 2026-06-15 10:00:00 ", false},
        {"2026-06-15 10:00:01", true},
        {"2026-06-16 10:00:00", true},
        {"2026-06-15", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.storeRQ);
        // Both sides are emptied for each spelling, so the only document compared is the one just
        // written.
        db::exec(conn(), "delete from XSD_ZB");
        db::exec(store(), "delete from XSD_ZB");
        put(conn(), "XSD_ZB", {{"ID", "XS1"}, {"RQ", kAt}, {"SH", "T"}, {"BMBM", "0001"}, {"YJS", 5}});
        // The date is bound as text, so SQLite keeps this exact spelling instead of the one the
        // driver would write for a QDateTime.
        put(store(), "XSD_ZB", {{"ID", "XS1"}, {"RQ", QString::fromLatin1(c.storeRQ)}, {"SH", "T"}, {"BMBM", "0001"}, {"YJS", 5}});
        const MergeReport r = merge({"XSD_ZB"});
        ASSERT_TRUE(r.ok());
        EXPECT_EQ(r.differing, c.differs ? QStringList({"XS1"}) : QStringList());
    }
}

// Texts the database might read as more than text land as they are, nulls as nulls: in the copied
// rows and in the stock rows they are the batch numbers of.
TEST_P(MergeEngineTest, AwkwardTextsAndNullsAreCopiedAsTheyAre)
{
    // Quotes, backslashes, braces, commas, tabs and line breaks could be taken for syntax in a
    // bulk or array format, the word NULL for a null, and the empty text for a missing value. The
    // blanks around one text must survive too.
    const QStringList texts{"a\"b", "back\\slash", "{x,y}", "NULL", "", " lead, trail ", "逗号，中文", "tab\tand\nline"};
    for (int i = 0; i < texts.size(); ++i) {
        const QString id = "XS" + QString::number(i);
        put(store(), "XSD_ZB", {{"ID", id}, {"RQ", kAt}, {"SH", "T"}, {"BMBM", "0001"}, {"DWMC", texts[i]}, {"BZ", QVariant()}});
        put(store(), "XSD_MX", line(id, 1, "Y1", 1, 2, {{"XSCB", 1}}));
        // The batch number is set afterwards because line() already fills SCPH, and passing it
        // again would name the column twice.
        db::exec(store(), "update XSD_MX set SCPH=:t where ID=:id", {{"t", texts[i]}, {"id", id}});
    }
    const MergeReport r = merge({"XSD_ZB"});
    ASSERT_TRUE(r.ok()) << r.failure->reason.toStdString();
    // Used instead of rows() because the brackets make the borders of a text visible: a null reads
    // <null>, the word reads [NULL], an empty text reads [] and outer blanks can be seen.
    const auto cells = [](db::Connection& c, const QString& sql) {
        db::Query q(c, sql);
        q.exec();
        QStringList out;
        while (q.next())
            out << (q.value(0).isNull() ? QStringLiteral("<null>") : u'[' + q.value(0).toString() + u']');
        out.sort();
        return out;
    };
    for (const char* sql : {"select DWMC from XSD_ZB", "select BZ from XSD_ZB", "select SCPH from XSD_MX"})
        EXPECT_EQ(cells(conn(), sql), cells(store(), sql)) << sql;
    // Each text must have a stock row of its own with one unit and a cost of 1 taken off. If two
    // batch numbers were merged into one row it would hold -2, drop out of the filter and make the
    // lists differ.
    EXPECT_EQ(cells(conn(), "select SCPH from KC_KCDTB where KCSL=-1 and KCJE=-1"), cells(store(), "select SCPH from XSD_MX"));
}

TEST_P(MergeEngineTest, PartnersAndCardsTheTargetLacksAreAddedNeverUpdated)
{
    // K1 exists on both sides with different balances, and the head office's 7 must stay. K2 is
    // new and comes with the store's balance of 3, since there is no document in this merge to
    // build it from.
    partner(conn(), "K1", 1, {{"YINSYE", 7}});
    partner(store(), "K1", 1, {{"YINSYE", 99}});
    partner(store(), "K2", 1, {{"YINSYE", 3}});
    put(store(), "HY_CARD", {{"CARD", "C1"}});
    // No document tables are listed, so whatever arrives comes from the partners flag alone.
    const MergeReport r = merge({}, 4, true);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(rows(conn(), "select BM, YINSYE from BM_WLDW"), QStringList({"K1|7", "K2|3"}));
    EXPECT_EQ(rows(conn(), "select CARD from HY_CARD"), QStringList({"C1"}));
    // The counts cover only what was added: K1 was held already, so one partner is reported and
    // not two. An empty line closes each group.
    EXPECT_EQ(r.log, QStringList({"往来单位: 1 条", "", "会员卡: 1 条", ""}));
}

INSTANTIATE_TEST_SUITE_P(Kinds, MergeEngineTest, ::testing::Values(db::Kind::SQLite, db::Kind::PostgreSQL), testkit::kindName);

}  // namespace
