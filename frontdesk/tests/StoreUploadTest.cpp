// The till's upload straight into the head office's database: the store's set on each kind, the
// head office a PostgreSQL database beside it (and, for the killed child and the stores at once,
// the head office on each kind).
#include "exchange/StoreUpload.h"
#include "StockPosting.h"
#include "docs/Balances.h"

#include "KilledPosting.h"
#include "TestDatabase.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <atomic>
#include <thread>

using namespace exchange;

namespace {

const QDate kDay(2026, 6, 15);
const QDateTime kAt(kDay, QTime(10, 0));
const MergeSettings kSettings{2, 2, kDay};

using Values = QList<QPair<QString, QVariant>>;

void put(db::Connection& c, const QString& table, const Values& values)
{
    QStringList names, marks;
    for (const auto& [k, v] : values) {
        names << k;
        marks << u':' + k;
    }
    db::exec(c, "insert into " + table + " (" + names.join(',') + ") values (" + marks.join(',') + ")", values);
}

QStringList rows(db::Connection& c, const QString& sql)
{
    db::Query q(c, sql);
    q.exec();
    QStringList out;
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < q.columnCount(); ++i) {
            const QVariant v = q.value(i);
            bool isNumber = false;
            const double d = v.toDouble(&isNumber);
            cells << (v.isNull() ? QStringLiteral("null")
                      : v.typeId() == QMetaType::QDateTime ? v.toDateTime().toString(QStringLiteral("yyyy-MM-dd"))
                      : isNumber && v.typeId() != QMetaType::QString ? QString::number(d) : v.toString());
        }
        out << cells.join(u'|');
    }
    out.sort();
    return out;
}

QString one(db::Connection& c, const QString& sql) { return rows(c, sql).value(0); }

// Everything an upload may write at the head office, compared whole.
const QStringList kWritten = {"KC_KCDTB", "BM_WLDW", "HY_CARD", "XSD_ZB", "XSD_MX", "XSD_JS", "YB_JSXX", "XTD_ZB", "XTD_MX",
                              "CLD_ZB",   "CLD_MX",  "PDD_ZB",  "PDD_MX", "CZD_ZB", "DFD_ZB", "JBD_ZB"};
QStringList whole(db::Connection& c)
{
    QStringList out;
    for (const QString& t : kWritten)
        for (const QString& r : rows(c, "select * from " + t))
            out << t + ": " + r;
    return out;
}

void tickOnly(db::Connection& store, const QStringList& tables)
{
    db::exec(store, "update GG_TB_ZB set IsExecute='F'");
    for (const QString& t : tables)
        db::exec(store, "update GG_TB_ZB set IsExecute='T' where TableName=:t", {{"t", t}});
}

void stockRow(db::Connection& c, const QString& ypbm, double kcsl, double kcje, double cbjj, const QString& ckbm = "01")
{
    put(c, "KC_KCDTB", {{"BMBM", "0001"}, {"CKBM", ckbm}, {"YPBM", ypbm}, {"SCPH", "P1"}, {"RKPH", "R1"}, {"KCSL", kcsl}, {"KYSL", kcsl},
                        {"KCJE", kcje}, {"CBJJ", cbjj}});
}

void partner(db::Connection& c, const QString& bm, int dwlx, const Values& more = {})
{
    // DJRQ given: its default is the moment of the insert, which two sets compared whole would not share.
    Values v{{"BM", bm},      {"MC", "单位" + bm}, {"DWLX", dwlx}, {"YINSYE", 0},
             {"YUSYE", 0},    {"YINFYE", 0},        {"YUFYE", 0},  {"WLYE", 0},
             {"DJRQ", QStringLiteral("2026-01-01 00:00:00")}};
    for (const auto& m : more) {
        const auto same = std::find_if(v.begin(), v.end(), [&](const auto& x) { return x.first == m.first; });
        if (same != v.end())
            same->second = m.second;
        else
            v << m;
    }
    put(c, "BM_WLDW", v);
}

// A sales line of the batch P1/R1 in the first warehouse.
Values saleLine(const QString& id, int nb, const QString& ypbm, double sl, double xscb, const Values& more = {})
{
    Values v{{"ID", id},  {"NB", nb},   {"YPBM", ypbm},   {"SCPH", "P1"},     {"RKPH", "R1"},
             {"SL", sl},  {"JE", 0},    {"XSCB", xscb},   {"CKBM", "01"},     {"CKMC", "一库"},
             {"SCRQ", QDateTime(QDate(2026, 1, 2), QTime())}, {"YXQX", 24}, {"YXQZ", QDateTime(QDate(2028, 1, 1), QTime())}};
    for (const auto& m : more) {
        const auto same = std::find_if(v.begin(), v.end(), [&](const auto& x) { return x.first == m.first; });
        if (same != v.end())
            same->second = m.second;
        else
            v << m;
    }
    return v;
}

// The store is the fixture's set (both kinds); the head office a PostgreSQL database of its own.
class StoreUpload : public testkit::BothKinds {
protected:
    StoreUpload() : BothKinds(testkit::Contents::BaseData) {}
    void prepare() override
    {
        REQUIRE_POSTGRES();
        head_ = std::make_unique<testkit::TestDatabase>(db::Kind::PostgreSQL, testkit::Contents::BaseData);
    }
    db::Connection& store() { return conn(); }
    db::Connection& head() { return head_->conn(); }

    MergeReport upload(const QStringList& ticked, bool partners = false)
    {
        tickOnly(store(), ticked);
        return frontdesk::UploadToHeadOffice(store(), head(), frontdesk::UploadTables(store()), kDay, kDay, partners, kSettings);
    }

    std::unique_ptr<testkit::TestDatabase> head_;
};

TEST_P(StoreUpload, TheListIsTheNineDocumentTablesInTheCataloguesOrder)
{
    db::exec(store(), "update GG_TB_ZB set IsExecute=case when TableName='XSD_ZB' then 'T' else 'F' end");
    QStringList names;
    QString sale;
    for (const ListedTable& t : frontdesk::UploadTables(store())) {
        names << t.table;
        if (t.ticked)
            sale = t.table + u'|' + t.displayName + u'|' + t.upDownFlag;
    }
    EXPECT_EQ(names, QStringList({"JBD_ZB", "CZD_ZB", "DFD_ZB", "XSD_ZB", "XTD_ZB", "BHD_ZB", "CFD_ZB", "CLD_ZB", "PDD_ZB"}));
    EXPECT_EQ(sale, "XSD_ZB|销售出库单|111");
}

// A sale paid in full: the copy settled, the customer's receivable unchanged, the head office's
// batch moved by the sale's cost; a second upload of the period writes nothing.
TEST_P(StoreUpload, ASalePaidInFullAndTheSamePeriodTwice)
{
    partner(head(), "K1", 1);
    stockRow(head(), "Y1", 10, 40, 4);
    put(store(), "XSD_ZB", {{"ID", "XS1"}, {"RQ", kAt}, {"SH", "T"}, {"BMBM", "0001"}, {"DWBM", "K1"}, {"YJS", 15}, {"XJS", 15}, {"EJS", 0}, {"WJS", 15}});
    put(store(), "XSD_MX", saleLine("XS1", 1, "Y1", 2, 7.5));
    put(store(), "XSD_MX", saleLine("XS1", 2, "Y2", 1, 3, {{"CB", "N"}}));
    put(store(), "XSD_JS", {{"ID", "XS1"}, {"XH", 1}, {"JSJE", 15}});
    put(store(), "YB_JSXX", {{"DJLX", "XSD"}, {"DJID", "XS1"}, {"HJ", 15}});
    // Not approved, and a day after the period: neither travels.
    put(store(), "XSD_ZB", {{"ID", "XS2"}, {"RQ", kAt}, {"SH", "F"}, {"BMBM", "0001"}});
    put(store(), "XSD_ZB", {{"ID", "XS3"}, {"RQ", QDateTime(kDay.addDays(1), QTime(0, 0))}, {"SH", "T"}, {"BMBM", "0001"}});

    const MergeReport r = upload({"XSD_ZB"});
    ASSERT_TRUE(r.ok()) << r.failure->reason.toStdString();
    EXPECT_EQ(r.log.value(0), "销售出库单: 1 条");
    EXPECT_EQ(rows(head(), "select ID, EJS, WJS from XSD_ZB"), QStringList({"XS1|15|0"}));
    EXPECT_EQ(one(head(), "select YINSYE, WLYE from BM_WLDW where BM='K1'"), "0|0") << "nothing left open";
    // 10 worth 40.00 less 2 at 7.50: 8 worth 32.50, average 4.0625 at two places.
    EXPECT_EQ(one(head(), "select KCSL, KYSL, KCJE, CBJJ, SCRQ, YXQX, YXQZ from KC_KCDTB where YPBM='Y1'"), "8|8|32.5|4.06|2026-01-02|24|2028-01-01");
    EXPECT_EQ(one(head(), "select count(*) from KC_KCDTB where YPBM='Y2'"), "0") << "a line of cost method N moves no stock";
    EXPECT_EQ(one(head(), "select count(*) from XSD_MX"), "2") << "but it is copied";
    EXPECT_EQ(one(head(), "select count(*) from XSD_JS"), "1");
    EXPECT_EQ(rows(head(), "select DJLX, DJID, HJ from YB_JSXX"), QStringList({"XSD|XS1|15"})) << "the till's insurance rows travel";

    const QStringList before = whole(head());
    const MergeReport again = upload({"XSD_ZB"});
    ASSERT_TRUE(again.ok());
    EXPECT_FALSE(again.log.join('\n').contains(" 条")) << again.log.join('\n').toStdString();
    EXPECT_EQ(whole(head()), before);
}

// A sale of a customer the head office does not have: the note, its lines and the stock arrive,
// no balance moves, and the customer comes afterwards with the store's own balances.
TEST_P(StoreUpload, ASaleOfAPartnerTheHeadOfficeLacks)
{
    stockRow(head(), "Y1", 10, 40, 4);
    partner(store(), "K9", 1, {{"YINSYE", 6}, {"WLYE", 6}, {"DJRQ", kAt}});
    put(store(), "HY_CARD", {{"CARD", "C9"}, {"FKRQ", kAt}});
    put(store(), "HY_CARD", {{"CARD", "C0"}, {"FKRQ", kAt.addDays(-3)}});
    put(store(), "XSD_ZB", {{"ID", "XS1"}, {"RQ", kAt}, {"SH", "T"}, {"BMBM", "0001"}, {"DWBM", "K9"}, {"YJS", 10}, {"XJS", 4}});
    put(store(), "XSD_MX", saleLine("XS1", 1, "Y1", 1, 4));
    const MergeReport r = upload({"XSD_ZB"}, true);
    ASSERT_TRUE(r.ok()) << r.failure->reason.toStdString();
    EXPECT_EQ(one(head(), "select EJS, WJS from XSD_ZB"), "4|6");
    EXPECT_EQ(one(head(), "select KCSL, KCJE from KC_KCDTB"), "9|36");
    EXPECT_EQ(rows(head(), "select BM, YINSYE, WLYE from BM_WLDW where BM='K9'"), QStringList({"K9|6|6"})) << "as the store holds it";
    EXPECT_EQ(rows(head(), "select CARD from HY_CARD"), QStringList({"C9"})) << "only the cards issued in the period";
    const QString log = r.log.join('\n');
    EXPECT_TRUE(log.contains("往来单位: 1 条")) << log.toStdString();
    EXPECT_TRUE(log.contains("会员卡: 1 条"));
    EXPECT_TRUE(log.contains("总店没有往来单位的单据: 1 张")) << "the disagreement is told";
}

// The list row's flags: "1" sends headers and lines (stock moves), "" headers only (none moves).
TEST_P(StoreUpload, TheFlagsDecideWhatTravelsWithAHeader)
{
    stockRow(head(), "Y1", 10, 40, 4);
    struct Case {
        const char* flags;
        const char* lines;  // head office's XSD_MX|XSD_JS|YB_JSXX counts
        const char* stock;
    } cases[] = {{"111", "1|1|1", "9|36"}, {"1", "1|0|0", "9|36"}, {"", "0|0|0", "10|40"}, {"011", "0|1|1", "10|40"}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        for (const char* t : {"XSD_ZB", "XSD_MX", "XSD_JS", "YB_JSXX"}) {
            db::exec(head(), QString("delete from ") + t);
            db::exec(store(), QString("delete from ") + t);
        }
        db::exec(head(), "update KC_KCDTB set KCSL=10, KYSL=10, KCJE=40");
        const QString id = QString("XS%1").arg(++n);
        put(store(), "XSD_ZB", {{"ID", id}, {"RQ", kAt}, {"SH", "T"}, {"BMBM", "0001"}});
        put(store(), "XSD_MX", saleLine(id, 1, "Y1", 1, 4));
        put(store(), "XSD_JS", {{"ID", id}, {"XH", 1}, {"JSJE", 4}});
        put(store(), "YB_JSXX", {{"DJLX", "XSD"}, {"DJID", id}});
        db::exec(store(), "update GG_TB_ZB set UpDownFlag=:f where TableName='XSD_ZB'", {{"f", QString::fromLatin1(c.flags)}});
        const MergeReport r = upload({"XSD_ZB"});
        ASSERT_TRUE(r.ok()) << r.failure->reason.toStdString();
        EXPECT_EQ(one(head(), "select count(*) from XSD_ZB"), "1");
        EXPECT_EQ(one(head(), "select (select count(*) from XSD_MX), (select count(*) from XSD_JS), (select count(*) from YB_JSXX)"), c.lines);
        EXPECT_EQ(one(head(), "select KCSL, KCJE from KC_KCDTB"), c.stock);
    }
}

// The other stock kinds: a return in by the line's warehouse at its cost (a batch the head office
// never held gets its row), a stock-taking by the header's warehouse at the line's amount, a split
// taking the package out by the header and putting the split medicines in by the lines.
TEST_P(StoreUpload, ReturnsStockTakingsAndSplitsMoveTheHeadOfficesStock)
{
    stockRow(head(), "PKG", 4, 40, 10);
    stockRow(head(), "Y1", 10, 40, 4);
    partner(head(), "K1", 1);
    put(store(), "XTD_ZB", {{"ID", "XT1"}, {"RQ", kAt}, {"SH", "T"}, {"BMBM", "0001"}, {"DWBM", "K1"}, {"YJS", 9}, {"XJS", 2}});
    put(store(), "XTD_MX", saleLine("XT1", 1, "Y5", 3, 9, {{"CKBM", "02"}, {"CKMC", "二库"}}));
    put(store(), "PDD_ZB", {{"ID", "PD1"}, {"RQ", kAt}, {"SH", "T"}, {"BMBM", "0001"}, {"CKBM", "01"}, {"CKMC", "一库"}});
    put(store(), "PDD_MX", {{"ID", "PD1"}, {"NB", 1}, {"YPBM", "Y1"}, {"SCPH", "P1"}, {"RKPH", "R1"}, {"SL", -2}, {"JE", -8}});
    put(store(), "CLD_ZB", {{"ID", "CL1"}, {"RQ", kAt}, {"SH", "T"}, {"BMBM", "0001"}, {"CKBM", "01"}, {"CKMC", "一库"}, {"YPBM", "PKG"},
                            {"SCPH", "P1"}, {"RKPH", "R1"}, {"SL", 1}, {"JE", 10}});
    put(store(), "CLD_MX", {{"ID", "CL1"}, {"NB", 1}, {"YPBM", "Y1"}, {"SCPH", "P1"}, {"RKPH", "R1"}, {"SL", 5}, {"JE", 10}});
    const MergeReport r = upload({"XTD_ZB", "PDD_ZB", "CLD_ZB"});
    ASSERT_TRUE(r.ok()) << r.failure->reason.toStdString();
    EXPECT_EQ(rows(head(), "select YPBM, CKBM, CKMC, KCSL, KYSL, KCJE, CBJJ, YXQX from KC_KCDTB"),
              QStringList({"PKG|01|null|3|3|30|10|null", "Y1|01|null|13|13|42|3.23|null", "Y5|02|二库|3|3|9|3|24"}));
    EXPECT_EQ(one(head(), "select EJS, WJS from XTD_ZB"), "2|7");
    EXPECT_EQ(one(head(), "select YINFYE, WLYE from BM_WLDW where BM='K1'"), "7|-7") << "a return owes the customer its open amount";
}

// Top-ups and redemptions move the member's card and points; a sale redeeming more points than
// the head office's member holds fails its table with the member's text: the tables before it stay,
// nothing of it or of any later table, no partners and no cards.
TEST_P(StoreUpload, AFailingThirdTableKeepsTheTwoBeforeAndEndsTheUpload)
{
    partner(head(), "M1", 3, {{"LJXF", 0}, {"LJJF", 100}, {"DXJF", 0}, {"SYJF", 100}, {"CARD_CZ", 0}, {"CARD_YE", 0}, {"CARD_XF", 0}});
    put(store(), "JBD_ZB", {{"ID", "JB1"}, {"RQ", kAt}, {"SH", "T"}, {"BMBM", "0001"}});
    put(store(), "CZD_ZB", {{"ID", "CZ1"}, {"RQ", kAt}, {"SH", "T"}, {"BMBM", "0001"}, {"DWBM", "M1"}, {"HJ", 300}});
    put(store(), "DFD_ZB", {{"ID", "DF1"}, {"RQ", kAt}, {"SH", "T"}, {"BMBM", "0001"}, {"DWBM", "M1"}, {"DXJF", 30}});
    put(store(), "XSD_ZB", {{"ID", "XS1"}, {"RQ", kAt}, {"SH", "T"}, {"BMBM", "0001"}, {"DWBM", "M1"}, {"YJS", 9}, {"DXJF", 80}});
    put(store(), "XTD_ZB", {{"ID", "XT1"}, {"RQ", kAt}, {"SH", "T"}, {"BMBM", "0001"}});
    partner(store(), "K7", 1, {{"DJRQ", kAt}});
    put(store(), "HY_CARD", {{"CARD", "C7"}, {"FKRQ", kAt}});

    // Handover, top-up and redemption first (the catalogue's order): all three land.
    const MergeReport first = upload({"JBD_ZB", "CZD_ZB", "DFD_ZB"});
    ASSERT_TRUE(first.ok()) << first.failure->reason.toStdString();
    EXPECT_EQ(one(head(), "select CARD_CZ, CARD_YE, YUSYE, WLYE, DXJF, SYJF from BM_WLDW where BM='M1'"), "300|300|300|-300|30|70");

    db::exec(head(), "delete from JBD_ZB");
    db::exec(head(), "delete from CZD_ZB");
    const MergeReport r = upload({"JBD_ZB", "CZD_ZB", "XSD_ZB", "XTD_ZB"}, true);
    ASSERT_TRUE(r.failure);
    EXPECT_EQ(r.failure->text, "上传销售出库单失败！");
    EXPECT_EQ(r.failure->reason, "单位M1(M1)没有足够的[剩余积分]兑现！");
    EXPECT_EQ(rows(head(), "select ID from JBD_ZB"), QStringList({"JB1"}));
    EXPECT_EQ(rows(head(), "select ID from CZD_ZB"), QStringList({"CZ1"}));
    EXPECT_EQ(one(head(), "select count(*) from XSD_ZB"), "0");
    EXPECT_EQ(one(head(), "select count(*) from XTD_ZB"), "0") << "no later table";
    EXPECT_EQ(one(head(), "select count(*) from BM_WLDW where BM='K7'"), "0") << "no partners";
    EXPECT_EQ(one(head(), "select count(*) from HY_CARD"), "0") << "no cards";
    EXPECT_EQ(one(head(), "select CARD_YE, SYJF from BM_WLDW where BM='M1'"), "600|70") << "the second top-up landed, the sale did not";
    EXPECT_FALSE(r.log.join('\n').contains("往来单位")) << r.log.join('\n').toStdString();
}

INSTANTIATE_BOTH_KINDS(StoreUpload);

// The head office is the fixture's set (both kinds); stores are sets of their own.
class HeadOfficeUpload : public testkit::BothKinds {
protected:
    HeadOfficeUpload() : BothKinds(testkit::Contents::BaseData) {}
    void prepare() override
    {
        partner(conn(), "K1", 1);
        stockRow(conn(), "Y1", 1000, 1000, 1);
        stockRow(conn(), "Y2", 1000, 1000, 1);
    }
    testkit::TestDatabase& newStore(db::Kind kind = db::Kind::SQLite)
    {
        stores_.push_back(std::make_unique<testkit::TestDatabase>(kind, testkit::Contents::BaseData));
        return *stores_.back();
    }
    // A handover, a day's sales to K1 on both batches and a stock-taking.
    static void fill(db::Connection& s, const QString& prefix, int sales)
    {
        put(s, "JBD_ZB", {{"ID", prefix + "-JB1"}, {"RQ", kAt}, {"SH", "T"}, {"BMBM", "0001"}});
        for (int d = 0; d < sales; ++d) {
            const QString id = prefix + QString("-XS%1").arg(d);
            put(s, "XSD_ZB", {{"ID", id}, {"RQ", kAt}, {"SH", "T"}, {"BMBM", "0001"}, {"DWBM", "K1"}, {"YJS", 2}, {"XJS", 1}});
            // Half the documents list the batches the other way round.
            const QStringList order = d % 2 ? QStringList{"Y2", "Y1"} : QStringList{"Y1", "Y2"};
            for (int n = 0; n < 2; ++n)
                put(s, "XSD_MX", saleLine(id, n + 1, order[n], 1, 1));
        }
        put(s, "PDD_ZB", {{"ID", prefix + "-PD1"}, {"RQ", kAt}, {"SH", "T"}, {"BMBM", "0001"}, {"CKBM", "01"}});
        put(s, "PDD_MX", {{"ID", prefix + "-PD1"}, {"NB", 1}, {"YPBM", "Y1"}, {"SCPH", "P1"}, {"RKPH", "R1"}, {"SL", 1}, {"JE", 1}});
        tickOnly(s, {"JBD_ZB", "XSD_ZB", "PDD_ZB"});
    }
    std::vector<std::unique_ptr<testkit::TestDatabase>> stores_;
};

// The child of the next test: uploads the store given into the head office and halts inside the
// sales table, after its rows were written.
TEST(StoreUploadKilledChild, HaltsInsideTheSalesTable)
{
    const auto order = testkit::KilledPostingChildOrder();
    if (!order)
        GTEST_SKIP() << "run by HeadOfficeUpload.KilledMidTable";
    db::Connection head;
    head.open(order->params);
    db::Connection store;
    db::ConnectParams p;
    p.file = order->document;
    store.open(p);
    SetMergeHookForTests([](const QString& table, int written) {
        if (table != QLatin1String("XSD_ZB") || written == 0)
            return;
        std::fputs("halted\n", stdout);
        std::fflush(stdout);
        for (;;)
            std::this_thread::sleep_for(std::chrono::seconds(1));
    });
    frontdesk::UploadToHeadOffice(store, head, frontdesk::UploadTables(store), kDay, kDay, true, kSettings);
}

TEST_P(HeadOfficeUpload, KilledMidTableLeavesThatTableAbsentAndTheRerunCompletes)
{
    testkit::TestDatabase& s = newStore();
    fill(s.conn(), "A", 3);
    // What an uninterrupted upload leaves, on a head office of the same kind.
    testkit::TestDatabase reference(GetParam(), testkit::Contents::BaseData);
    partner(reference.conn(), "K1", 1);
    stockRow(reference.conn(), "Y1", 1000, 1000, 1);
    stockRow(reference.conn(), "Y2", 1000, 1000, 1);
    ASSERT_TRUE(frontdesk::UploadToHeadOffice(s.conn(), reference.conn(), frontdesk::UploadTables(s.conn()), kDay, kDay, true, kSettings).ok());

    ASSERT_TRUE(testkit::KillPostingMidway(database().params(), s.params().file, 0, "StoreUploadKilledChild.HaltsInsideTheSalesTable"));
    EXPECT_EQ(rows(conn(), "select ID from JBD_ZB"), QStringList({"A-JB1"})) << "the table before is whole";
    EXPECT_EQ(one(conn(), "select count(*) from XSD_ZB"), "0");
    EXPECT_EQ(one(conn(), "select count(*) from XSD_MX"), "0");
    EXPECT_EQ(rows(conn(), "select YPBM, KCSL from KC_KCDTB"), QStringList({"Y1|1000", "Y2|1000"}));
    EXPECT_EQ(one(conn(), "select YINSYE from BM_WLDW where BM='K1'"), "0");

    const MergeReport rerun = frontdesk::UploadToHeadOffice(s.conn(), conn(), frontdesk::UploadTables(s.conn()), kDay, kDay, true, kSettings);
    ASSERT_TRUE(rerun.ok()) << rerun.failure->reason.toStdString();
    EXPECT_EQ(whole(conn()), whole(reference.conn()));
}

// Four stores (SQLite files and PostgreSQL databases) upload at once while the head office posts
// on the same batches and customer: every change kept, no deadlock.
TEST_P(HeadOfficeUpload, FourStoresAndAHeadOfficePostingAtOnce)
{
    constexpr int kStores = 4, kSales = 10, kPostings = 20;
    for (int s = 0; s < kStores; ++s)
        fill(newStore(s % 2 && testkit::postgresConfigured() ? db::Kind::PostgreSQL : db::Kind::SQLite).conn(), QString("S%1").arg(s), kSales);
    std::atomic<int> failures{0};
    std::vector<std::string> errors(kStores + 1);
    std::vector<std::thread> threads;
    for (int s = 0; s < kStores; ++s)
        threads.emplace_back([&, s] {
            try {
                db::Connection store;
                store.open(stores_[s]->params());
                std::unique_ptr<db::Connection> head = database().connect();
                const MergeReport r =
                    frontdesk::UploadToHeadOffice(store, *head, frontdesk::UploadTables(store), kDay, kDay, false, kSettings);
                if (r.failure) {
                    ++failures;
                    errors[s] = r.failure->text.toStdString() + r.failure->reason.toStdString();
                }
            } catch (const std::exception& e) {
                ++failures;
                errors[s] = e.what();
            }
        });
    threads.emplace_back([&] {
        try {
            std::unique_ptr<db::Connection> c = database().connect();
            const documents::StockPolicy& policy = documents::PolicyFor(documents::StockKind::Overflow);
            for (int i = 0; i < kPostings; ++i) {
                db::Transaction tx(*c);
                documents::StockPostingContext ctx{*c, 2};
                const documents::StockDocument doc{"BYD", QString("P%1").arg(i), true};
                QList<documents::StockLine> lines;
                for (const char* y : {"Y2", "Y1"}) {
                    documents::StockLine l;
                    l.BMBM = "0001", l.CKBM = "01", l.YPBM = y, l.SCPH = "P1", l.RKPH = "R1", l.quantity = 1, l.value = 1;
                    lines << l;
                }
                documents::LockStockRows(ctx, policy, doc, lines);
                for (const documents::StockLine& l : lines)
                    documents::PostStockLine(ctx, policy, doc, l);
                PostPartnerBalance(*c, "K1", "客户", "YINSYE", true, 1);
                tx.commit();
            }
        } catch (const std::exception& e) {
            ++failures;
            errors[kStores] = e.what();
        }
    });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(failures.load(), 0) << [&] {
        std::string all;
        for (const std::string& e : errors)
            all += e + "\n";
        return all;
    }();
    const int sold = kStores * kSales;
    // Each store's stock-taking puts one Y1 back.
    const QString y1 = QString::number(1000 - sold + kPostings + kStores), y2 = QString::number(1000 - sold + kPostings);
    EXPECT_EQ(rows(conn(), "select YPBM, KCSL, KYSL, KCJE from KC_KCDTB"),
              QStringList({"Y1|" + y1 + '|' + y1 + '|' + y1, "Y2|" + y2 + '|' + y2 + '|' + y2}));
    EXPECT_EQ(one(conn(), "select YINSYE from BM_WLDW where BM='K1'"), QString::number(sold + kPostings));
    EXPECT_EQ(one(conn(), "select count(*) from XSD_MX"), QString::number(2 * sold));
    EXPECT_EQ(one(conn(), "select count(*) from JBD_ZB"), QString::number(kStores));
}

INSTANTIATE_BOTH_KINDS(HeadOfficeUpload);

}  // namespace
