/*
 * Merges filled branch databases into a head-office test database and compares the resulting rows,
 * log lines and failure lists with exact expected text. The usual path is to fill a store with raw
 * inserts, export it to a file, and receive that file through the fixture's own connection; the
 * concurrency test and the direct upload go from database to database without a file. A store must
 * be filled before it is exported, because the file holds what stood there at that moment. The
 * merge hook is shared by the whole process, so a test that sets it and goes on has to clear it
 * again.
 */
#include "exchange/MergeEngine.h"
#include "StockPosting.h"
#include "docs/Balances.h"

#include "KilledPosting.h"
#include "TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <atomic>
#include <thread>

using namespace exchange;

namespace {

// Goes into the exports and the receives alike, so a file refused in these tests is refused for
// its content, its department or its absence, not for a differing key.
const QString kKey = QStringLiteral("chain key");
const QDate kDay(2026, 6, 15);
// Ten in the morning of kDay, so a document or partner dated kAt falls inside the one-day range
// that exportOf asks for.
const QDateTime kAt(kDay, QTime(10, 0));
const MergeSettings kSettings{4, 2, kDay};

using Values = QList<QPair<QString, QVariant>>;

// Each column name doubles as its own placeholder: {{"BM", "K1"}} on table T becomes "insert into
// T (BM) values (:BM)". Table and column names are joined into the SQL text as they stand, so pass
// literals, and name a column once.
void put(db::Connection& c, const QString& table, const Values& values)
{
    QStringList names, marks;
    for (const auto& [k, v] : values) {
        names << k;
        marks << u':' + k;
    }
    db::exec(c, "insert into " + table + " (" + names.join(',') + ") values (" + marks.join(',') + ")", values);
}

// Returns one string per row with the cells joined by '|', sorted as text, so expected lists do
// not depend on the order in which a database hands out its rows. Duplicate rows stay duplicates,
// and an empty result is an empty list.
QStringList rows(db::Connection& c, const QString& sql)
{
    db::Query q(c, sql);
    q.exec();
    QStringList out;
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < q.columnCount(); ++i) {
            const QVariant v = q.value(i);
            // Text such as "0001" also converts to a number, so the type is tested as well and
            // codes keep their leading zeros. Real numbers go through double, so 3 and 3.00 both
            // print as 3. The null test comes first because a null would otherwise print as 0 or
            // as nothing. QString::number keeps six significant digits; the amounts used here are
            // far shorter.
            bool isNumber = false;
            const double d = v.toDouble(&isNumber);
            cells << (v.isNull() ? QStringLiteral("null")
                      : v.typeId() == QMetaType::QDateTime ? v.toDateTime().toString(Qt::ISODate)
                      : isNumber && v.typeId() != QMetaType::QString ? QString::number(d) : v.toString());
        }
        out << cells.join(u'|');
    }
    out.sort();
    return out;
}

// Everything a merge may write: the target compared whole.
const QStringList kWritten = {"KC_KCDTB", "BM_WLDW", "HY_CARD", "RKD_ZB", "RKD_MX", "XSD_ZB", "XSD_MX", "XSD_JS", "YB_JSXX",
                              "DBD_ZB", "DBD_MX", "SKD_ZB", "SKD_MX", "SKD_JS", "BSD_ZB", "BSD_MX", "THD_ZB", "THD_MX"};
// The table name in front of each row keeps equal rows of two tables apart and tells where a
// comparison failed. It selects every column, so compare only databases of the same kind and
// layout: the target with its earlier self, a rebuilt one or a reference.
QStringList whole(db::Connection& c)
{
    QStringList out;
    for (const QString& t : kWritten)
        for (const QString& r : rows(c, "select * from " + t))
            out << t + ": " + r;
    return out;
}

// The result follows the order of ListTables, not that of the argument, and a name that list does
// not hold is dropped silently. The merge order therefore comes from the program: the refusal test
// counts on XSD_ZB coming after RKD_ZB and THD_ZB.
QList<ListedTable> listOf(db::Connection& c, const QStringList& tables)
{
    QList<ListedTable> out;
    for (const ListedTable& t : ListTables(c, TableList::Business))
        if (tables.contains(t.table))
            out << t;
    return out;
}

const QStringList kKinds = {"RKD_ZB", "THD_ZB", "XSD_ZB", "DBD_ZB", "SKD_ZB", "BSD_ZB"};

// The batch P1 and R1 are fixed, so lines of the same goods and warehouse from different stores
// meet on one stock row. NB is fixed at 1, which suits documents with a single line. Columns in
// more are appended, so they must not repeat those set here.
Values stockLine(const QString& id, const QString& ypbm, double sl, const Values& more)
{
    Values v{{"ID", id}, {"NB", 1}, {"YPBM", ypbm}, {"SCPH", "P1"}, {"RKPH", "R1"}, {"SL", sl}};
    v << more;
    return v;
}

// conn() is the head office that receives; the stores are further databases kept beside it until
// the fixture is destroyed.
class MergeReceive : public testkit::BothKinds {
protected:
    MergeReceive() : BothKinds(testkit::Contents::BaseData) {}
    // K1 starts with zero balances, so what the merge posts can be read off directly. A test that
    // replaces database_ has to call this again, because the new database does not hold K1.
    void prepare() override
    {
        put(conn(), "BM_WLDW", {{"BM", "K1"}, {"MC", "客户一"}, {"DWLX", 1}, {"DJRQ", kAt}, {"YINSYE", 0}, {"YUSYE", 0}, {"YINFYE", 0}, {"YUFYE", 0}, {"WLYE", 0}});
    }

    // The returned reference stays valid when more stores are added, because the list holds
    // pointers. Tests later find a store by its place in stores_, that is by the order of
    // creation. Stores are SQLite unless told otherwise, whatever kind the head office is.
    testkit::TestDatabase& newStore(db::Kind kind = db::Kind::SQLite)
    {
        stores_.push_back(std::make_unique<testkit::TestDatabase>(kind, testkit::Contents::BaseData));
        return *stores_.back();
    }

    // Store A: a stock-in, a sale to K1 with an insurance row, a transfer and the receipt that
    // settles the sale, and a new supplier registered in the range.
    void fillStoreA(db::Connection& s)
    {
        // The head office does not know G1. The supplier arrives with these balances of 300 and
        // -300, which already contain the stock-in below, so posting that stock-in to the partner
        // as well would count it twice.
        put(s, "BM_WLDW", {{"BM", "G1"}, {"MC", "供应商"}, {"DWLX", 2}, {"DJRQ", kAt}, {"YINFYE", 300}, {"WLYE", -300}});
        put(s, "RKD_ZB", {{"ID", "A-RK1"}, {"RQ", kAt}, {"SH", "T"}, {"BMBM", "0001"}, {"DWBM", "G1"}, {"YJS", 300}, {"XJS", 0}});
        put(s, "RKD_MX", stockLine("A-RK1", "Y1", 10, {{"JE", 30}, {"CKBM", "01"}}));
        // The figures are those after settlement: EJS 70 is the 30 paid at once plus the 40 of
        // receipt A-SK1, which leaves 30 of the 100 open.
        put(s, "XSD_ZB", {{"ID", "A-XS1"}, {"RQ", kAt}, {"SH", "T"}, {"BMBM", "0001"}, {"DWBM", "K1"}, {"YJS", 100}, {"XJS", 30}, {"EJS", 70}, {"WJS", 30}});
        // XSCB 12 is the cost of 4 at 3 each, the price of the stock-in (30 for 10); JE 100 is the
        // sale amount and must not reach the stock value.
        put(s, "XSD_MX", stockLine("A-XS1", "Y1", 4, {{"JE", 100}, {"XSCB", 12}, {"CKBM", "01"}}));
        put(s, "YB_JSXX", {{"DJLX", "XSD"}, {"DJID", "A-XS1"}, {"HJ", 100}});
        // DRCKMC travels into the stock row made for warehouse 02. The stock-in names no
        // warehouse, so the row of 01 keeps a null name.
        put(s, "DBD_ZB", {{"ID", "A-DB1"}, {"RQ", kAt}, {"SH", "T"}, {"DCBMBM", "0001"}, {"DCCKBM", "01"}, {"DRBMBM", "0001"}, {"DRCKBM", "02"}, {"DRCKMC", "二库"}});
        put(s, "DBD_MX", stockLine("A-DB1", "Y1", 2, {{"JE", 6}, {"DBCB", 6}}));
        put(s, "SKD_ZB", {{"ID", "A-SK1"}, {"RQ", kAt}, {"SH", "T"}, {"DWBM", "K1"}, {"ZJE", 40}, {"YSE", 40}, {"YFE", 0}, {"BJ", "F"}});
        put(s, "SKD_MX", {{"ID", "A-SK1"}, {"XH", 1}, {"DJLX", "XSD"}, {"DJID", "A-XS1"}, {"XJS", 40}});
    }
    // Store B: a loss.
    void fillStoreB(db::Connection& s)
    {
        // The same goods, batch and warehouse as store A's lines, so both stores move one stock
        // row of the head office.
        put(s, "BSD_ZB", {{"ID", "B-BS1"}, {"RQ", kAt}, {"SH", "T"}, {"BMBM", "0001"}, {"CKBM", "01"}});
        put(s, "BSD_MX", stockLine("B-BS1", "Y1", 1, {{"JE", 3}}));
    }

    // The file is named after the department, so exporting the same department again goes to the
    // same path; the refusal test rebuilds that name for its rerun. The file outlives changes to
    // the store and can be received any number of times.
    QString exportOf(db::Connection& s, const QString& department, bool partners = true)
    {
        const QString file = dir_.filePath("BusinessData" + department + ".db");
        const Outcome out = ExportBusinessData(s, file, listOf(s, kKinds), {kDay, kDay}, partners, 1, {department, kKey});
        // EXPECT, because ASSERT can be used only in functions returning void. The path is
        // returned even after a failed export.
        EXPECT_TRUE(out.ok()) << (out.stop ? out.stop->reason.toStdString() : "");
        return file;
    }

    // Receives the stores in the order given. That order matters for what the stock rows pass
    // through, as when a loss lands before the stock-in.
    Outcome receive(const QList<StoreFile>& stores, bool partners = true)
    {
        return ReceiveStoreData(conn(), stores, listOf(conn(), kKinds), partners, kKey, kSettings);
    }

    QTemporaryDir dir_;
    std::vector<std::unique_ptr<testkit::TestDatabase>> stores_;
};

TEST_P(MergeReceive, TheStoresFilesMoveTheHeadOfficeAsTheirApprovalsMovedThemAndASecondReceiveChangesNothing)
{
    fillStoreA(newStore().conn());
    fillStoreB(newStore().conn());
    // The names are indented on purpose: the opening log line shows the name trimmed behind the
    // code, while the closing line repeats it with its spaces.
    const QList<StoreFile> stores{{"0002", "    东店", exportOf(stores_[0]->conn(), "0002")},
                                  {"0003", "    西店", exportOf(stores_[1]->conn(), "0003")}};
    const Outcome out = receive(stores);
    EXPECT_TRUE(out.ok()) << out.failed.join(',').toStdString() << out.log.join('\n').toStdString();
    // Y1 is not among the head office's goods; that is told once for each store and keeps no
    // document out. The one document without a partner is the stock-in from G1, since the partner
    // rows are merged after the documents.
    EXPECT_EQ(out.log, QStringList({"接收<<0002-东店>>数据开始==========", "", "采购入库单: 1 条", "", "销售出库单: 1 条", "", "调拨单: 1 条", "",
                                    "收款单: 1 条", "", "往来单位: 1 条", "", "总店没有的药品：Y1", "", "总店没有往来单位的单据: 1 张", "",
                                    "接收<<    东店>>数据结束==========", "", "接收<<0003-西店>>数据开始==========", "", "报损单: 1 条", "",
                                    "总店没有的药品：Y1", "", "接收<<    西店>>数据结束==========", ""}));
    // 10 in at 30, 4 sold at 12, 2 moved to the second warehouse, 1 lost at 3.
    EXPECT_EQ(rows(conn(), "select CKBM, CKMC, KCSL, KYSL, KCJE, CBJJ from KC_KCDTB"), QStringList({"01|null|3|3|9|3", "02|二库|2|2|6|3"}));
    // The sale lands with its immediate payment and the receipt then adds its own: 30 + 40 = 70.
    // Copying the store's 70 and settling again would give 110 and -10.
    EXPECT_EQ(rows(conn(), "select ID, EJS, WJS from XSD_ZB"), QStringList({"A-XS1|70|30"})) << "30 at once, then the receipt's 40";
    // K1 rises from 0 by the 70 the sale leaves open and falls by the 40 received, which leaves
    // 30.
    EXPECT_EQ(rows(conn(), "select BM, YINSYE, YINFYE, WLYE from BM_WLDW"), QStringList({"G1|null|300|-300", "K1|30|0|30"}))
        << "the supplier came after its stock-in: with the store's balances, the stock-in moved none";
    EXPECT_EQ(rows(conn(), "select DJLX, DJID, HJ from YB_JSXX"), QStringList({"XSD|A-XS1|100"}));

    // Taken after the first receive, so the comparison below covers balances and stock as well as
    // the documents themselves.
    const QStringList before = whole(conn());
    const Outcome again = receive(stores);
    EXPECT_TRUE(again.ok());
    EXPECT_EQ(whole(conn()), before);
    // The lines that count copied documents and partners end in " 条", so its absence shows that
    // nothing was copied.
    EXPECT_FALSE(again.log.join('\n').contains(QStringLiteral(" 条"))) << again.log.join('\n').toStdString();
    EXPECT_EQ(again.log, QStringList({"接收<<0002-东店>>数据开始==========", "", "接收<<    东店>>数据结束==========", "",
                                      "接收<<0003-西店>>数据开始==========", "", "接收<<    西店>>数据结束==========", ""}))
        << "the held copies are the files' own: none told as differing";
}

// The receive reads a store's file ahead while the one before it is written: what a file holds
// is still judged against the head office as the stores before it left it.
TEST_P(MergeReceive, AStoreListedTwiceInOneReceiveMergesOnce)
{
    fillStoreA(newStore().conn());
    fillStoreB(newStore().conn());
    const QString a = exportOf(stores_[0]->conn(), "0002"), b = exportOf(stores_[1]->conn(), "0003");
    const Outcome once = receive({{"0002", "东店", a}, {"0003", "西店", b}});
    ASSERT_TRUE(once.ok()) << once.log.join('\n').toStdString();
    const QStringList merged = whole(conn());

    // Replaces the merged head office with a fresh one of the same kind, so the two runs start
    // from equal data and can be compared whole.
    database_ = std::make_unique<testkit::TestDatabase>(GetParam(), testkit::Contents::BaseData);
    prepare();
    // Each store follows itself directly, the case in which a second copy read ahead was read
    // before the first had landed.
    const Outcome twice = receive({{"0002", "东店", a}, {"0002", "东店", a}, {"0003", "西店", b}, {"0003", "西店", b}});
    EXPECT_TRUE(twice.ok()) << twice.failed.join(',').toStdString();
    EXPECT_EQ(whole(conn()), merged);
    const QString log = twice.log.join('\n');
    // One count line for both listings of the store: the second found its document already held.
    EXPECT_EQ(log.count(QStringLiteral("报损单: 1 条")), 1) << log.toStdString();
    EXPECT_EQ(log.count(QStringLiteral("销售出库单: 1 条")), 1) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("已接收过但内容不同"))) << log.toStdString();
}

// Once a store proves held whole, the stores read after it leave their lines in their files: the
// merge reads the lines of the documents it copies itself, and lands what a receive that read them
// ahead lands.
TEST_P(MergeReceive, AfterAHeldStoreTheNextStoresLinesAreReadFromTheirFiles)
{
    fillStoreA(newStore().conn());
    fillStoreB(newStore().conn());
    const QString a = exportOf(stores_[0]->conn(), "0002"), b = exportOf(stores_[1]->conn(), "0003");
    // The same order as in the later run, the loss before the stock-in, so that both runs take the
    // shared stock row through the same states.
    ASSERT_TRUE(receive({{"0003", "西店", b}, {"0002", "东店", a}}).ok());
    const QStringList merged = whole(conn());

    database_ = std::make_unique<testkit::TestDatabase>(GetParam(), testkit::Contents::BaseData);
    prepare();
    // Store B alone goes in first, so each later listing of it finds its document held.
    ASSERT_TRUE(receive({{"0003", "西店", b}}).ok());
    // The stores read while the first one merges take their lines; the last is read after it was found held.
    const Outcome later = receive({{"0003", "西店", b}, {"0003", "西店", b}, {"0003", "西店", b}, {"0003", "西店", b}, {"0002", "东店", a}});
    EXPECT_TRUE(later.ok()) << later.failed.join(',').toStdString() << later.log.join('\n').toStdString();
    EXPECT_EQ(whole(conn()), merged);
    const QString log = later.log.join('\n');
    for (const char* copied : {"采购入库单: 1 条", "销售出库单: 1 条", "调拨单: 1 条", "收款单: 1 条"})
        EXPECT_EQ(log.count(QString::fromUtf8(copied)), 1) << copied << log.toStdString();
    // The loss came with the first receive; a line for it here would mean it was copied again.
    EXPECT_FALSE(log.contains(QStringLiteral("报损单"))) << log.toStdString();
}

// A stock row the stores before made is taken as there; one that is gone meanwhile (deleted at
// the head office before the next store's stock moves) is made again, not missed.
TEST_P(MergeReceive, AStockRowGoneBeforeTheNextStoreMovesItIsMadeAgain)
{
    fillStoreA(newStore().conn());
    fillStoreB(newStore().conn());
    const QList<StoreFile> stores{{"0002", "东店", exportOf(stores_[0]->conn(), "0002")}, {"0003", "西店", exportOf(stores_[1]->conn(), "0003")}};
    // Acts when no loss has been written yet, after store A's stock-in has made the row. It
    // deletes through conn(), the connection the merge itself writes with, so the delete does not
    // have to wait for the merge's own locks.
    SetMergeHookForTests([this](const QString& table, int written) {
        if (table == QLatin1String("BSD_ZB") && written == 0)
            db::exec(conn(), "delete from KC_KCDTB where CKBM='01'");
    });
    const Outcome out = receive(stores);
    // The hook holds this; left in place, a merge in a later test would call into a destroyed
    // fixture.
    SetMergeHookForTests({});
    EXPECT_TRUE(out.ok()) << out.failed.join(',').toStdString() << out.log.join('\n').toStdString();
    // The loss of 1 at 3 on a row made afresh; the second warehouse's row as store A left it.
    EXPECT_EQ(rows(conn(), "select CKBM, KCSL, KYSL, KCJE, CBJJ from KC_KCDTB"), QStringList({"01|-1|-1|-3|0", "02|2|2|6|3"}));
}

TEST_P(MergeReceive, ADamagedOrForeignFileIsRefusedWithItsReasonAndTheOthersMerge)
{
    fillStoreB(newStore().conn());
    db::Connection& a = newStore().conn();
    // Two losses, so that the order of the rows can be changed below without changing any value.
    put(a, "BSD_ZB", {{"ID", "A-BS1"}, {"RQ", kAt}, {"SH", "T"}, {"BMBM", "0001"}, {"CKBM", "01"}});
    put(a, "BSD_MX", stockLine("A-BS1", "Y1", 1, {{"JE", 3}}));
    put(a, "BSD_ZB", {{"ID", "A-BS2"}, {"RQ", kAt}, {"SH", "T"}, {"BMBM", "0001"}, {"CKBM", "01"}});
    put(a, "BSD_MX", stockLine("A-BS2", "Y1", 1, {{"JE", 3}}));
    const QString good = exportOf(stores_[0]->conn(), "0003");
    const QString base = exportOf(a, "0002");
    // QFile::copy does not overwrite, so each case needs its own name. The undamaged base stays
    // available for the case of the wrong department.
    const auto copy = [&](const QString& name) {
        const QString f = dir_.filePath(name);
        EXPECT_TRUE(QFile::copy(base, f));
        return f;
    };
    // Changes the file through a plain connection, past the export, so whatever the export wrote
    // to check the content is not renewed. The connection is closed before the receive opens the
    // file.
    const auto edit = [](const QString& file, const QString& sql) {
        db::Connection c;
        db::ConnectParams p;
        p.file = file;
        c.open(p);
        c.execute(sql);
        c.close();
    };
    const QString changed = copy("changed.db");
    edit(changed, "update BSD_MX set SL=100");
    // Rewrites the same two headers in reverse order. Values and row counts stay as they were, yet
    // the file has to be refused.
    const QString reordered = copy("reordered.db");
    edit(reordered, "create table T as select * from BSD_ZB order by rowid desc");
    edit(reordered, "delete from BSD_ZB");
    edit(reordered, "insert into BSD_ZB select * from T");
    edit(reordered, "drop table T");
    const QString added = copy("added.db");
    // Adds a third header copied from A-BS1. The rows already there are unchanged, so checking
    // those alone would not notice it.
    edit(added, "insert into BSD_ZB (ID, RQ, SH, BMBM, CKBM) select 'A-BS3', RQ, SH, BMBM, CKBM from BSD_ZB where ID='A-BS1'");
    const QString cut = copy("cut.db");
    {
        QFile f(cut);
        // Half a database file may fail on opening or only when its content is checked, which is
        // why the log may show either message.
        ASSERT_TRUE(f.resize(f.size() / 2));
    }
    // The file given for 0004 is undamaged but was exported for 0002. The good store stands last,
    // so it is reached only after six refusals.
    const QList<StoreFile> stores{{"0002", "改", changed}, {"0002", "序", reordered}, {"0002", "增", added}, {"0002", "断", cut},
                                  {"0004", "他", base},    {"0005", "无", dir_.filePath("none.db")}, {"0003", "好", good}};
    const Outcome out = receive(stores);
    const QString log = out.log.join('\n');
    for (const char* refused : {"<0002-改> 上传数据文件校验失败：", "<0002-序> 上传数据文件校验失败：", "<0002-增> 上传数据文件校验失败：",
                                "<0004-他> 上传数据文件校验失败：不是本门店的数据文件"})
        EXPECT_TRUE(log.contains(QString::fromUtf8(refused))) << refused << "\n" << log.toStdString();
    EXPECT_TRUE(log.contains("<0002-断> 上传数据文件校验失败：") || log.contains("<0002-断> 打开上传数据文件失败！")) << log.toStdString();
    EXPECT_TRUE(log.contains("<0005-无> 上传数据文件不存在！"));
    EXPECT_EQ(out.failed.size(), 6) << out.failed.join(',').toStdString();
    EXPECT_FALSE(out.ok()) << "no 接收成功！ after a refused file";
    EXPECT_EQ(rows(conn(), "select ID from BSD_ZB"), QStringList({"B-BS1"})) << "nothing of a refused file lands";
}

TEST_P(MergeReceive, ARefusalInTheThirdTableKeepsTwoTablesAndTheNextStoreMerges)
{
    // The member has 10 points left and the store's sale redeems 50 (DXJF), which is what makes
    // the sales table fail.
    put(conn(), "BM_WLDW", {{"BM", "M1"}, {"MC", "会员"}, {"DWLX", 3}, {"LJJF", 10}, {"DXJF", 0}, {"SYJF", 10}});
    db::Connection& a = newStore().conn();
    put(a, "RKD_ZB", {{"ID", "A-RK1"}, {"RQ", kAt}, {"SH", "T"}, {"BMBM", "0001"}});
    put(a, "RKD_MX", stockLine("A-RK1", "Y1", 5, {{"JE", 5}, {"CKBM", "01"}}));
    put(a, "THD_ZB", {{"ID", "A-TH1"}, {"RQ", kAt}, {"SH", "T"}, {"BMBM", "0001"}});
    put(a, "THD_MX", stockLine("A-TH1", "Y1", 1, {{"JE", 1}, {"CKBM", "01"}}));
    put(a, "XSD_ZB", {{"ID", "A-XS1"}, {"RQ", kAt}, {"SH", "T"}, {"BMBM", "0001"}, {"DWBM", "M1"}, {"YJS", 9}, {"DXJF", 50}});
    put(a, "BSD_ZB", {{"ID", "A-BS1"}, {"RQ", kAt}, {"SH", "T"}, {"BMBM", "0001"}, {"CKBM", "01"}});
    fillStoreB(newStore().conn());
    // Partners are left out of the export and of the receive, so member M1 is the head office's
    // own row with its 10 points.
    const Outcome out = receive({{"0002", "东店", exportOf(a, "0002", false)}, {"0003", "西店", exportOf(stores_[1]->conn(), "0003", false)}}, false);
    EXPECT_EQ(out.failed, QStringList({"<0002-东店>销售出库单"}));
    EXPECT_TRUE(out.log.contains("上传销售出库单失败！原因：会员(M1)没有足够的[剩余积分]兑现！")) << out.log.join('\n').toStdString();
    EXPECT_EQ(rows(conn(), "select ID from RKD_ZB"), QStringList({"A-RK1"}));
    EXPECT_EQ(rows(conn(), "select ID from THD_ZB"), QStringList({"A-TH1"}));
    EXPECT_EQ(rows(conn(), "select ID from XSD_ZB"), QStringList());
    EXPECT_EQ(rows(conn(), "select ID from BSD_ZB"), QStringList({"B-BS1"})) << "store A's fourth table waits; store B merged";
    // 5 in and 1 returned from store A, then 1 lost from store B: 5 - 1 - 1 = 3.
    EXPECT_EQ(rows(conn(), "select KCSL from KC_KCDTB"), QStringList({"3"}));

    // The rerun fails the same table again, as long as the member's points stay short.
    const Outcome rerun = receive({{"0002", "东店", dir_.filePath("BusinessData0002.db")}}, false);
    EXPECT_EQ(rerun.failed, QStringList({"<0002-东店>销售出库单"}));
    // Still 3: the stock-in and the return were held from the first run and did not move the stock
    // again.
    EXPECT_EQ(rows(conn(), "select KCSL from KC_KCDTB"), QStringList({"3"}));
}

// The child of the next test: merges the file given and halts inside its sales table.
TEST(MergeKilledChild, HaltsInsideTheSalesTable)
{
    // The order is there only when this program was started as the child of the kill test; in an
    // ordinary run it is empty and the test skips.
    const auto order = testkit::KilledPostingChildOrder();
    if (!order)
        GTEST_SKIP() << "run by MergeReceive.KilledMidTable";
    db::Connection c;
    c.open(order->params);
    SetMergeHookForTests([](const QString& table, int) {
        if (table != QLatin1String("XSD_ZB"))
            return;
        // Output to a pipe is buffered, so without the flush the line would stay inside this
        // process while it sleeps.
        std::fputs("halted\n", stdout);
        std::fflush(stdout);
        // Does not return, so the merge can neither commit nor roll back by itself; the process
        // has to be ended from outside.
        for (;;)
            std::this_thread::sleep_for(std::chrono::seconds(1));
    });
    ReceiveStoreData(c, {{"0002", "东店", order->document}}, listOf(c, kKinds), true, kKey, kSettings);
}

TEST_P(MergeReceive, KilledMidTableLeavesThatTableAbsentAndTheRerunCompletesExactly)
{
    fillStoreA(newStore().conn());
    const QString file = exportOf(stores_[0]->conn(), "0002");
    // What an uninterrupted receive leaves, on a set of the same kind.
    testkit::TestDatabase reference(GetParam(), testkit::Contents::BaseData);
    // The same K1 row as in prepare(), column for column, because the targets are compared whole
    // at the end.
    put(reference.conn(), "BM_WLDW", {{"BM", "K1"}, {"MC", "客户一"}, {"DWLX", 1}, {"DJRQ", kAt}, {"YINSYE", 0}, {"YUSYE", 0}, {"YINFYE", 0}, {"YUFYE", 0}, {"WLYE", 0}});
    ASSERT_TRUE(ReceiveStoreData(reference.conn(), {{"0002", "东店", file}}, listOf(reference.conn(), kKinds), true, kKey, kSettings).ok());

    // Starts the child by its full test name, which must match the TEST above; the exported file
    // reaches it as order->document.
    ASSERT_TRUE(testkit::KillPostingMidway(database().params(), file, 0, "MergeKilledChild.HaltsInsideTheSalesTable"));
    EXPECT_EQ(rows(conn(), "select ID from RKD_ZB"), QStringList({"A-RK1"})) << "the table before is whole";
    // The stock-in alone: 10 worth 30. Neither the sale's 4 nor the transfer's 2 has touched the
    // row.
    EXPECT_EQ(rows(conn(), "select KCSL, KCJE from KC_KCDTB"), QStringList({"10|30"}));
    EXPECT_EQ(rows(conn(), "select count(*) from XSD_ZB"), QStringList({"0"}));
    EXPECT_EQ(rows(conn(), "select count(*) from XSD_MX"), QStringList({"0"}));
    // The balance is checked too, since the interrupted table has to take its partner changes back
    // along with its rows.
    EXPECT_EQ(rows(conn(), "select YINSYE from BM_WLDW where BM='K1'"), QStringList({"0"}));

    ASSERT_TRUE(receive({{"0002", "东店", file}}).ok());
    EXPECT_EQ(whole(conn()), whole(reference.conn()));
}

// Eight stores (SQLite files and PostgreSQL databases) merged by eight connections at once, while
// the head office posts on the same stock rows and partner: every change kept, no deadlock.
TEST_P(MergeReceive, EightStoresAtOnceWithAHeadOfficePosting)
{
    constexpr int kStores = 8, kDocuments = 10, kPostings = 20;
    // The rows exist beforehand, so the threads compete in changing them and not in making them.
    // At a value of 1 a piece, quantity and value move in step.
    for (const char* y : {"Y1", "Y2"})
        put(conn(), "KC_KCDTB", {{"BMBM", "0001"}, {"CKBM", "01"}, {"YPBM", y}, {"SCPH", "P1"}, {"RKPH", "R1"}, {"KCSL", 1000}, {"KYSL", 1000}, {"KCJE", 1000}, {"CBJJ", 1}});
    for (int s = 0; s < kStores; ++s) {
        // Stores on both kinds: every other one on PostgreSQL where there is a server.
        db::Connection& c = newStore(s % 2 && testkit::postgresConfigured() ? db::Kind::PostgreSQL : db::Kind::SQLite).conn();
        for (int d = 0; d < kDocuments; ++d) {
            const QString id = QString("S%1-%2").arg(s).arg(d);
            // Each sale is 2 with 1 paid, so it adds 1 to what K1 owes.
            put(c, "XSD_ZB", {{"ID", id}, {"RQ", kAt}, {"SH", "T"}, {"BMBM", "0001"}, {"DWBM", "K1"}, {"YJS", 2}, {"XJS", 1}});
            // Half the stores list the rows the other way round.
            const QStringList order = s % 2 ? QStringList{"Y2", "Y1"} : QStringList{"Y1", "Y2"};
            for (int n = 0; n < 2; ++n)
                put(c, "XSD_MX", {{"ID", id}, {"NB", n + 1}, {"YPBM", order[n]}, {"SCPH", "P1"}, {"RKPH", "R1"}, {"SL", 1}, {"XSCB", 1}, {"CKBM", "01"}});
        }
    }
    std::atomic<int> failures{0};
    // One slot for each thread, the last for the head office, so no two threads write the same
    // string.
    std::vector<std::string> errors(kStores + 1);
    std::vector<std::thread> threads;
    // s is captured by value because the loop goes on changing it. The rest is captured by
    // reference and outlives the threads, which are joined before the function ends.
    for (int s = 0; s < kStores; ++s)
        threads.emplace_back([&, s] {
            // An exception leaving a thread would end the whole program, so it is kept as text and
            // told after the join.
            try {
                db::Connection source;
                source.open(stores_[s]->params());
                std::unique_ptr<db::Connection> target = database().connect();
                MergeSource from;
                from.connection = &source;
                // Every sale made above has SH 'T', so the condition takes all ten of each store.
                from.where = " where SH=:sh";
                from.params = {{"sh", "T"}};
                const MergeReport r = MergeDocuments(from, *target, MergeProfile::StoreDocuments(), listOf(*target, {"XSD_ZB"}), false, kSettings);
                if (r.failure) {
                    ++failures;
                    errors[s] = r.failure->reason.toStdString();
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
                // One transaction for each posting, so the row locks are released between rounds
                // and the stores get their turn.
                db::Transaction tx(*c);
                documents::StockPostingContext ctx{*c, 4};
                const documents::StockDocument doc{"BYD", QString("P%1").arg(i), true};
                QList<documents::StockLine> lines;
                for (const char* y : {"Y2", "Y1"}) {
                    documents::StockLine l;
                    l.BMBM = "0001", l.CKBM = "01", l.YPBM = y, l.SCPH = "P1", l.RKPH = "R1", l.quantity = 1, l.value = 1;
                    lines << l;
                }
                // Takes the rows of the whole document before the first is changed. Lines come as
                // Y2 then Y1 here and the other way round in half the stores; locking one by one
                // in that order could leave two documents waiting for each other.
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
    // The text is built only when the check fails, and after the join, so reading errors is no
    // race.
    EXPECT_EQ(failures.load(), 0) << [&] {
        std::string all;
        for (const std::string& e : errors)
            all += e + "\n";
        return all;
    }();
    const int sold = kStores * kDocuments;
    // 80 sales take 1 each and 20 postings add 1 each: 1000 - 80 + 20 = 940, for quantity and
    // value alike.
    const QString left = QString::number(1000 - sold + kPostings);
    EXPECT_EQ(rows(conn(), "select YPBM, KCSL, KYSL, KCJE from KC_KCDTB"), QStringList({"Y1|" + left + '|' + left + '|' + left, "Y2|" + left + '|' + left + '|' + left}));
    // 80 sales leave 1 open each and 20 postings add 1 each: 100. A lost update would show as a
    // smaller number.
    EXPECT_EQ(rows(conn(), "select YINSYE from BM_WLDW where BM='K1'"), QStringList({QString::number(sold + kPostings)}));
    EXPECT_EQ(rows(conn(), "select count(*) from XSD_MX"), QStringList({QString::number(2 * sold)}));
}

// The store uploads straight into the head office: whole days of the range, no insurance rows,
// and a table the store cannot open ends the run with the database's error.
TEST_P(MergeReceive, TheDirectUpload)
{
    db::Connection& s = newStore().conn();
    // A header without lines, so no stock moves and the test is about which documents are chosen.
    const auto sale = [&](const QString& id, const QDateTime& at) {
        put(s, "XSD_ZB", {{"ID", id}, {"RQ", at}, {"SH", "T"}, {"BMBM", "0001"}});
        put(s, "YB_JSXX", {{"DJLX", "XSD"}, {"DJID", id}});
    };
    // The four times sit on the edges of a two-day range: its first and last second belong to it,
    // the second before and the midnight after do not.
    sale("S-FIRST", QDateTime(kDay, QTime(0, 0, 0)));
    sale("S-LAST", QDateTime(kDay.addDays(1), QTime(23, 59, 59)));
    sale("S-BEFORE", QDateTime(kDay.addDays(-1), QTime(23, 59, 59)));
    sale("S-AFTER", QDateTime(kDay.addDays(2), QTime(0, 0, 0)));
    put(s, "BM_WLDW", {{"BM", "W-IN"}, {"MC", "新"}, {"DJRQ", kAt}});
    // Dated nine days before kAt, so it stays behind: partners are chosen by DJRQ within the same
    // range.
    put(s, "BM_WLDW", {{"BM", "W-OUT"}, {"MC", "旧"}, {"DJRQ", kAt.addDays(-9)}});
    const DayRange range{kDay, kDay.addDays(1)};
    const Outcome out = UploadStoreData(s, conn(), listOf(s, {"XSD_ZB", "XTD_ZB", "BSD_ZB"}), range, true, kSettings);
    ASSERT_TRUE(out.ok()) << (out.stop ? out.stop->reason.toStdString() : "");
    EXPECT_EQ(rows(conn(), "select ID from XSD_ZB"), QStringList({"S-FIRST", "S-LAST"}));
    EXPECT_EQ(rows(conn(), "select count(*) from YB_JSXX"), QStringList({"0"})) << "insurance rows are not uploaded";
    EXPECT_EQ(rows(conn(), "select BM from BM_WLDW where BM like 'W-%'"), QStringList({"W-IN"}));
    EXPECT_EQ(out.log, QStringList({"销售出库单: 2 条", "", "往来单位: 1 条", ""}));

    // A range without documents: nothing logged, still a clean end.
    const Outcome empty = UploadStoreData(s, conn(), listOf(s, {"XSD_ZB"}), {kDay.addDays(30), kDay.addDays(30)}, false, kSettings);
    EXPECT_TRUE(empty.ok());
    EXPECT_TRUE(empty.log.isEmpty());

    // A new sale inside the range precedes the dropped table and a loss follows it, so the run
    // shows what lands before the error and what does not.
    sale("S-NEXT", kAt);
    s.execute("drop table XTD_ZB");
    put(s, "BSD_ZB", {{"ID", "B1"}, {"RQ", kAt}, {"SH", "T"}, {"BMBM", "0001"}, {"CKBM", "01"}});
    // The list comes from the head office, which still has XTD_ZB, so the upload is told to read
    // the table the store has lost.
    const Outcome broken = UploadStoreData(s, conn(), listOf(conn(), {"XSD_ZB", "XTD_ZB", "BSD_ZB"}), range, false, kSettings);
    // ASSERT, because stop is dereferenced in the next lines.
    ASSERT_TRUE(broken.stop);
    EXPECT_EQ(broken.stop->text, "上传销售退货单失败！");
    EXPECT_FALSE(broken.stop->reason.isEmpty());
    EXPECT_EQ(rows(conn(), "select ID from XSD_ZB where ID='S-NEXT'"), QStringList({"S-NEXT"})) << "the tables before stay";
    EXPECT_EQ(rows(conn(), "select count(*) from BSD_ZB"), QStringList({"0"})) << "the run ended there";
}

// The parameter is the head office's kind.
INSTANTIATE_TEST_SUITE_P(Kinds, MergeReceive, ::testing::Values(db::Kind::SQLite, db::Kind::PostgreSQL), testkit::kindName);

}  // namespace
