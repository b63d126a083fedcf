/*
 * Moves base data and promotions from a head office set to a store set, either through a sealed
 * exchange file or straight from one connection to the other, and compares the store's tables
 * afterwards. Both ways start from the same two data sets and are held to the same expectations.
 * The head office is a PostgreSQL set and the store is of the kind under test. Further cases
 * damage the file, leave out the key, put a row in the way of the promotions, or kill a second
 * process in the middle of a table; the store must then be as it was, or changed only as far as
 * the case allows.
 */
#include "exchange/BaseDataTransfer.h"
#include "ProgramFolder.h"
#include "TestDatabase.h"
#include "session/DMForm.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

using namespace exchange;

namespace {

// The export and the receipt have to use the same key. The fixed day keeps the promotions' date
// range independent of the clock.
const QString kKey = QStringLiteral("chain key");
const QDate kToday(2026, 6, 15);

using Params = QList<QPair<QString, QVariant>>;

void run(db::Connection& c, const QString& sql, const Params& p = {}) { db::exec(c, sql, p); }

// Each row as "a|b|c", sorted: a table's contents, whatever order it was read in.
QStringList rows(db::Connection& c, const QString& sql, const Params& p = {})
{
    db::Query q(c, sql);
    for (const auto& [k, v] : p)
        q.bind(k, v);
    q.exec();
    QStringList out;
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < q.columnCount(); ++i) {
            const QVariant v = q.value(i);
            // A null gets a sign of its own, so it cannot pass for an empty string. Times are
            // written in one fixed format, so the text does not depend on how a driver or Qt would
            // print them.
            cells << (v.isNull() ? QStringLiteral("∅") : v.typeId() == QMetaType::QDateTime ? v.toDateTime().toString("yyyy-MM-dd hh:mm:ss") : v.toString());
        }
        out << cells.join(u'|');
    }
    // Two tables with the same rows give the same list, however the database returns them.
    // Duplicates stay, so a doubled row is noticed.
    out.sort();
    return out;
}

// Every table of the set, whole: what a refused file must leave as it was.
QString wholeSet(db::Connection& c)
{
    QStringList tables;
    {
        // The names are collected first and the query ends with this block, before the tables
        // themselves are read.
        db::Query q(c, "select TableName from GG_TB_ZB order by TableName");
        q.exec();
        while (q.next())
            tables << q.value(0).toString();
    }
    QString out;
    for (const QString& t : tables) {
        // The list may name tables that the set does not have, and these are passed over. The
        // second test is for names that the database keeps in lower case.
        if (!c.tables().contains(t, Qt::CaseInsensitive) && !c.tables().contains(t.toLower()))
            continue;
        // The table's name goes in front of its rows, so rows that moved from one table to another
        // would also show as a difference.
        out += t + u'\n' + rows(c, "select * from " + db::Name::table(c, t).sql(c.dialect())).join(u'\n') + u'\n';
    }
    return out;
}

void tickOnly(db::Connection& c, const QStringList& tables)
{
    // Clears every tick before setting the wanted ones, so an empty list leaves nothing ticked.
    run(c, "update GG_TB_ZB set IsExecute='F'");
    for (const QString& t : tables)
        run(c, "update GG_TB_ZB set IsExecute='T' where TableName=:t", {{"t", t}});
}

void units(db::Connection& c, const QList<QPair<QString, QString>>& list)
{
    // The table is emptied first, so afterwards it holds exactly the rows of the list.
    run(c, "delete from BM_JX");
    for (const auto& [bm, mc] : list)
        run(c, "insert into BM_JX (BM, MC) values (:b, :m)", {{"b", bm}, {"m", mc}});
}

// Writes one promotion as a header row and its numbered lines. The summary is made from the ID, so
// a comparison shows which header arrived.
void promotion(db::Connection& c, const QString& id, const QDateTime& rq, const QString& sh, const QStringList& lines)
{
    run(c, "insert into CXD_ZB (ID, RQ, SH, ZY) values (:id, :rq, :sh, :zy)", {{"id", id}, {"rq", rq}, {"sh", sh}, {"zy", id + "摘要"}});
    int nb = 0;
    // NB starts at 1 for each promotion: the lines Y1 and Y2 of P1 become numbers 1 and 2.
    for (const QString& l : lines)
        run(c, "insert into CXD_MX (ID, NB, YPBM, YPMC) values (:id, :nb, :bm, :mc)", {{"id", id}, {"nb", ++nb}, {"bm", l}, {"mc", l}});
}

// Counts back from the fixed day: at(3) is 12 June 2026 at 09:00, and at(7, 0) is 8 June at
// midnight.
QDateTime at(int daysBefore, int hour = 9) { return QDateTime(kToday.addDays(-daysBefore), QTime(hour, 0)); }

// The head office on the test server, the store of the case's kind.
class BaseDataTransferTest : public testkit::BothKinds {
protected:
    BaseDataTransferTest() : BothKinds(testkit::Contents::BaseData) {}

    db::Connection& head()
    {
        // The head office set is made on first use. Cases that never ask for it therefore need no
        // server, and the others call REQUIRE_POSTGRES() before they come here.
        if (!head_)
            head_ = std::make_unique<testkit::TestDatabase>(db::Kind::PostgreSQL, testkit::Contents::BaseData);
        return head_->conn();
    }

    // The head office's base data and promotions, as every case here starts from.
    void headOfficeData()
    {
        // Against the store's rows this gives one unit that is new there, one under another name
        // and one that only the head office has.
        units(head(), {{"01", "片剂"}, {"02", "胶囊"}, {"03", "颗粒"}});
        run(head(), "delete from BM_CD");
        run(head(), "insert into BM_CD (BM, MC) values ('A', '北京')");
        run(head(), "delete from BM_GNFL");
        // BM_GNFL is emptied and left unticked, so the export does not contain it.
        tickOnly(head(), {"BM_JX", "BM_CD"});
        promotion(head(), "P1", at(3), "T", {"Y1", "Y2"});
        // Falls on 7 June, one day before the range begins.
        promotion(head(), "P2", at(8), "T", {"Y1"});      // eight days old: not sent
        promotion(head(), "P3", at(1), "F", {"Y1"});      // not approved: not sent
        // The line here says NEW and the store's own says OLD, so the outcome shows whose lines
        // were kept.
        promotion(head(), "P4", at(1), "T", {"NEW"});     // the store has it already
        promotion(head(), "P5", at(0, 15), "T", {"Y3"});  // today in the afternoon
        // Midnight on 8 June is the earliest moment that still counts, so this row tests the lower
        // edge of the range.
        promotion(head(), "P6", at(7, 0), "T", {"Y4"});   // the first day of the seven
    }

    void storeData()
    {
        // Unit 02 has an outdated name that must be replaced, and 09 is unknown to the head office
        // and must disappear.
        units(conn(), {{"02", "旧名"}, {"09", "门店的"}});
        run(conn(), "delete from BM_CD");
        run(conn(), "insert into BM_CD (BM, MC) values ('Z', '门店产地')");
        run(conn(), "delete from BM_GNFL");
        run(conn(), "insert into BM_GNFL (BM, MC) values ('G1', '门店分类')");
        // The store takes units and function classes, not places; the file has no classes.
        tickOnly(conn(), {"BM_JX", "BM_GNFL"});
        promotion(conn(), "P4", at(1), "T", {"OLD"});
    }

    // What both ways of transfer must lead to. Units are replaced as a whole, places stay because
    // the store did not tick them, and function classes stay because the source does not offer
    // them.
    void expectStoreAfterTransfer(const Outcome& out)
    {
        EXPECT_TRUE(out.ok()) << (out.stop ? out.stop->text + out.stop->reason : out.failed.join(',')).toStdString();
        EXPECT_EQ(rows(conn(), "select BM, MC from BM_JX"), QStringList({"01|片剂", "02|胶囊", "03|颗粒"}))
            << "rows the head office deleted are gone, its names arrive";
        EXPECT_EQ(rows(conn(), "select BM, MC from BM_CD"), QStringList({"Z|门店产地"})) << "an unticked table stays";
        EXPECT_EQ(rows(conn(), "select BM, MC from BM_GNFL"), QStringList({"G1|门店分类"})) << "a table the source lacks stays";
        // P2 is too old and P3 not approved, so neither arrives. P4 was there before.
        EXPECT_EQ(rows(conn(), "select ID, ZY from CXD_ZB"), QStringList({"P1|P1摘要", "P4|P4摘要", "P5|P5摘要", "P6|P6摘要"}));
        EXPECT_EQ(rows(conn(), "select ID, YPBM from CXD_MX"), QStringList({"P1|Y1", "P1|Y2", "P4|OLD", "P5|Y3", "P6|Y4"}))
            << "a promotion the store holds keeps its own lines";
        // Four promotions fall within the range, but P4 is already held, so three are counted as
        // taken.
        EXPECT_TRUE(out.log.contains("促销单: 3 条")) << out.log.join('\n').toStdString();
    }

    QString file(const QString& name = "BaseData.db") const { return dir_.filePath(name); }

    // Stays empty until head() is called.
    std::unique_ptr<testkit::TestDatabase> head_;
    QTemporaryDir dir_;
};

TEST_P(BaseDataTransferTest, ByFileFromTheHeadOfficeToAStore)
{
    REQUIRE_POSTGRES();
    headOfficeData();
    storeData();
    // The ticks of the sending set decide what goes into the file, and those of the receiving set
    // what is taken out of it.
    const Outcome sent = ExportBaseData(head(), file(), TickedTables(head(), TableList::Base),
                                        DayRange::PromotionsOf(kToday), {"0001", kKey});
    ASSERT_FALSE(sent.stop) << sent.stop->reason.toStdString();
    // The four promotions are P1, P4, P5 and P6. The export cannot know that the store already has
    // P4, which is why this count is one higher than the store's.
    EXPECT_EQ(sent.log, QStringList({"剂型: 3 条", "", "产地: 1 条", "", "促销单: 4 条", ""}));
    expectStoreAfterTransfer(ReceiveBaseData(conn(), file(), TickedTables(conn(), TableList::Base), true, kKey));

    // Without promotions the file has none and the store's stay as they are.
    run(conn(), "delete from CXD_MX where ID='P1'");
    // This export carries no range and so no promotions. The store's lines of P1 were deleted just
    // before and would come back if any were sent.
    ASSERT_FALSE(ExportBaseData(head(), file(), TickedTables(head(), TableList::Base), std::nullopt, {"0001", kKey}).stop);
    EXPECT_TRUE(ReceiveBaseData(conn(), file(), TickedTables(conn(), TableList::Base), true, kKey).ok());
    // Still empty although the receipt was asked to take promotions.
    EXPECT_EQ(rows(conn(), "select ID from CXD_MX where ID='P1'"), QStringList());

    // An export with nothing ticked still makes a file.
    tickOnly(head(), {});
    const Outcome empty = ExportBaseData(head(), file("Empty.db"), TickedTables(head(), TableList::Base), std::nullopt, {"0001", kKey});
    EXPECT_TRUE(empty.ok());
    EXPECT_TRUE(QFileInfo::exists(file("Empty.db")));
}

TEST_P(BaseDataTransferTest, StraightFromTheHeadOffice)
{
    REQUIRE_POSTGRES();
    headOfficeData();
    storeData();
    // The table is ticked in the store but can no longer be read at the head office. The download
    // has to go on without it, which leads to the same result as a file that lacks it.
    head().execute("DROP TABLE bm_gnfl");  // a table the head office cannot return
    // A scope left at its defaults does not restrict the rows to departments.
    DepartmentScope admin;
    expectStoreAfterTransfer(
        DownloadBaseData(conn(), head(), TickedTables(conn(), TableList::Base), DayRange::PromotionsOf(kToday), admin));
}

// Department prices: rows per department, "%" and "ALL" for every one.
TEST_P(BaseDataTransferTest, TheDownloadTakesTheOperatorsDepartments)
{
    REQUIRE_POSTGRES();
    run(head(), "delete from YP_PRICE");
    // The price is 2 at the head office and 1 in the store, so each row left afterwards tells
    // where it came from.
    for (const char* d : {"0001", "0002", "%", "ALL"})
        run(head(), "insert into YP_PRICE (BMBM, YPBM, LSJ) values (:d, 'Y1', 2)", {{"d", d}});
    units(head(), {{"01", "片剂"}});
    tickOnly(conn(), {"YP_PRICE", "BM_JX"});
    // Puts the store back to its starting state before each case. Department 0003 exists only
    // here, so it shows whether the table was replaced whole or in part.
    const auto storeRows = [&] {
        run(conn(), "delete from YP_PRICE");
        for (const char* d : {"0001", "0002", "0003"})
            run(conn(), "insert into YP_PRICE (BMBM, YPBM, LSJ) values (:d, 'Y1', 1)", {{"d", d}});
        units(conn(), {{"09", "门店的"}});
    };
    testkit::ProgramFolder folder;
    auto dm = folder.makeDataModule();
    // For the administrator the whole table is replaced, so 0003 disappears. With the right to
    // '0002' the rows of 0002, "%" and "ALL" come at price 2, while 0001 and 0003 keep price 1.
    // Without any department nothing is touched and the log says so.
    const struct {
        const char* name;
        QString login, departments;
        QStringList prices;
        bool noRightsLogged;
    } cases[] = {
        {"admin takes every row", "admin", "", {"%|2", "0001|2", "0002|2", "ALL|2"}, false},
        {"one department", "clerk", "'0002'", {"%|2", "0001|1", "0002|2", "0003|1", "ALL|2"}, false},
        {"no department leaves the table alone", "clerk", "", {"0001|1", "0002|1", "0003|1"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        storeRows();
        dm->LoginName = c.login;
        dm->DeptRights = c.departments;
        const Outcome out = DownloadBaseData(conn(), head(), TickedTables(conn(), TableList::Base), std::nullopt, DepartmentScope::Of(*dm));
        EXPECT_TRUE(out.ok());
        EXPECT_EQ(rows(conn(), "select BMBM, LSJ from YP_PRICE"), c.prices);
        EXPECT_EQ(rows(conn(), "select BM from BM_JX"), QStringList({"01"})) << "a table without BMBM comes whole";
        // Compared with the flag in both directions, so the note must also be absent from the
        // cases that do have rights.
        EXPECT_EQ(out.log.contains("分部门药品售价: 操作员没有部门权限，未下载"), c.noRightsLogged) << out.log.join('\n').toStdString();
    }
    // A table the head office cannot return is passed over.
    head().execute("DROP TABLE bm_jx");
    storeRows();
    dm->LoginName = "admin";
    // The units cannot be fetched this time, so the store's own unit 09 must remain and the run
    // still counts as good.
    const Outcome out = DownloadBaseData(conn(), head(), TickedTables(conn(), TableList::Base), std::nullopt, DepartmentScope::Of(*dm));
    EXPECT_TRUE(out.ok());
    EXPECT_EQ(rows(conn(), "select BM from BM_JX"), QStringList({"09"}));
}

TEST_P(BaseDataTransferTest, ARefusedFileChangesNothing)
{
    REQUIRE_POSTGRES();
    headOfficeData();
    storeData();
    const QString good = file("Good.db");
    ASSERT_FALSE(ExportBaseData(head(), good, TickedTables(head(), TableList::Base), DayRange::PromotionsOf(kToday), {"0001", kKey}).stop);
    // SQL run on the file by an outsider.
    const auto onFile = [](QStringList statements) {
        // Returns a function that holds its own copy of the statements, so it can be called long
        // after the list given here is gone.
        return [statements](const QString& f) {
            db::Connection c;
            db::ConnectParams params;
            params.file = f;
            c.open(params);
            for (const QString& s : statements)
                c.execute(s);
            // Brings the change into the one file, so that the receipt reads it there and not from
            // a log file beside it.
            c.execute("PRAGMA journal_mode=DELETE");
        };
    };
    // The units sent are three rows. Dropping one or adding one changes their number and is
    // reported as damage. Another order or another value leaves the number at three and is
    // reported as a change, and so is a wrong key, under which the seal does not match.
    const struct {
        const char* name;
        std::function<void(const QString&)> damage;
        QString key;
        QString reason;
    } cases[] = {
        {"cut in half", [](const QString& f) { QFile(f).resize(QFileInfo(f).size() / 2); }, kKey, DamagedReason()},
        {"a row dropped", onFile({"delete from BM_JX where BM='02'"}), kKey, DamagedReason()},
        {"a row appended twice", onFile({"insert into BM_JX (BM, MC) select '04', MC from BM_JX where BM='03'"}), kKey, DamagedReason()},
        {"rows in another order",
         onFile({"create table K as select * from BM_JX order by BM desc", "delete from BM_JX", "insert into BM_JX select * from K",
                 "drop table K"}),
         kKey, ChangedReason()},
        {"a value changed", onFile({"update BM_JX set MC='改' where BM='01'"}), kKey, ChangedReason()},
        {"not a database",
         [](const QString& f) {
             QFile x(f);
             x.open(QIODevice::WriteOnly | QIODevice::Truncate);
             x.write(QByteArray(8192, 'x'));
         },
         kKey, DamagedReason()},
        {"the wrong key", [](const QString&) {}, "other", ChangedReason()},
        {"a business file", [](const QString&) {}, kKey, WrongKindReason()},
    };
    // Taken once before the loop, so each case is compared with the first state and a small change
    // in one could not be hidden by the next.
    const QString before = wholeSet(conn());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString f = file(QString::fromUtf8(c.name) + ".db");
        // The business file is made whole and sealed with the right key, so its kind is the one
        // thing wrong with it. The other cases work on copies and leave the good file as it is.
        if (c.reason == WrongKindReason())
            ASSERT_FALSE(ExportBusinessData(conn(), f, {}, {kToday, kToday}, false, 1, {"0002", kKey}).stop);
        else
            QFile::copy(good, f);
        c.damage(f);
        const Outcome out = ReceiveBaseData(conn(), f, TickedTables(conn(), TableList::Base), true, c.key);
        ASSERT_TRUE(out.stop);
        // The text is the same for each refusal, and the reason tells them apart.
        EXPECT_EQ(out.stop->text + u'|' + out.stop->reason, VerifyFailedText() + u'|' + c.reason);
        EXPECT_EQ(wholeSet(conn()), before);
    }
}

// Without the installation's key no file is sealed or taken: the run stops naming the setting,
// no file is left and the store set is as it was.
TEST_P(BaseDataTransferTest, NoFileWithoutTheExchangeKey)
{
    REQUIRE_POSTGRES();
    headOfficeData();
    storeData();
    const QString good = file("Good.db");
    // Made with the proper key, so in the receive case the empty key is the only obstacle.
    ASSERT_FALSE(ExportBaseData(head(), good, TickedTables(head(), TableList::Base), DayRange::PromotionsOf(kToday), {"0001", kKey}).stop);
    const QString before = wholeSet(conn());
    // The two exports share this path, and it must not exist after any of the cases.
    const QString made = file("Made.db");
    const struct {
        const char* name;
        std::function<Outcome()> run;
    } cases[] = {
        {"base data export", [&] { return ExportBaseData(head(), made, TickedTables(head(), TableList::Base), std::nullopt, {"0001", ""}); }},
        {"store export", [&] { return ExportBusinessData(conn(), made, {}, {kToday, kToday}, true, 1, {"0002", ""}); }},
        {"receive", [&] { return ReceiveBaseData(conn(), good, TickedTables(conn(), TableList::Base), true, ""); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome out = c.run();
        ASSERT_TRUE(out.stop);
        EXPECT_EQ(out.stop->text, "[Install] ExchangeKey还没有配置！");
        // Also holds for the receipt, which has no business writing there.
        EXPECT_FALSE(QFileInfo::exists(made));
        EXPECT_EQ(wholeSet(conn()), before);
    }
    // The layer itself neither seals nor verifies under an empty key.
    {
        // Create succeeds, so the refusal comes from Seal. The block ends the writer's life before
        // the check below that it left no file behind.
        ExchangeWriter w(made);
        ASSERT_FALSE(w.Create());
        const std::optional<Problem> p = w.Seal(FileHead{FileKind::BaseData, "0001", {}, {}, QDateTime::currentDateTime()}, "");
        ASSERT_TRUE(p);
        EXPECT_EQ(p->text, "[Install] ExchangeKey还没有配置！");
    }
    EXPECT_FALSE(QFileInfo::exists(made));
    ExchangeReader r;
    ASSERT_FALSE(r.Open(good));
    // The good file opens without trouble. A problem is expected from the verification, since
    // Verify returns one when it refuses.
    EXPECT_TRUE(r.Verify(FileKind::BaseData, ""));
}

// A failed promotion merge (a line of the store's in the way of one that comes) leaves none of
// them and is reported; the tables before it are in.
TEST_P(BaseDataTransferTest, AFailedPromotionMergeIsReportedAndLeavesNone)
{
    REQUIRE_POSTGRES();
    headOfficeData();
    storeData();
    // The store has this line but no header P6, so P6 counts as new and is sent. Its first line
    // then has the same ID and number as the one already here.
    run(conn(), "insert into CXD_MX (ID, NB, YPBM) values ('P6', 1, 'LEFT')");
    const Outcome out = DownloadBaseData(conn(), head(), TickedTables(conn(), TableList::Base), DayRange::PromotionsOf(kToday), {});
    ASSERT_TRUE(out.promotions);
    EXPECT_EQ(out.promotions->text, "下载促销单失败！");
    EXPECT_FALSE(out.ok());
    // P1 and P5 had nothing in their way, yet they are missing too: the promotions go in together
    // or not at all.
    EXPECT_EQ(rows(conn(), "select ID from CXD_ZB"), QStringList({"P4"}));
    EXPECT_EQ(rows(conn(), "select ID, YPBM from CXD_MX"), QStringList({"P4|OLD", "P6|LEFT"}));
    // The units were replaced before the promotions were tried, and that work is kept.
    EXPECT_EQ(rows(conn(), "select BM from BM_JX"), QStringList({"01", "02", "03"}));
}

// Rows come with the head office's numbers in an identity column; the store's next row of its
// own must still get a number of its own, whichever way the table came.
TEST_P(BaseDataTransferTest, AStoresOwnRowAfterARefilledIdentityTable)
{
    REQUIRE_POSTGRES();
    run(head(), "delete from SMS_LB");
    // The gap matters: with numbers 1, 2 and 7 the next free one is 8, while counting the rows
    // would give 4, and a counter that had not moved could give a number already taken.
    for (int id : {1, 2, 7})
        run(head(), "insert into SMS_LB (ID, MC) values (:id, :mc)", {{"id", id}, {"mc", QString("总店%1").arg(id)}});
    tickOnly(head(), {"SMS_LB"});
    tickOnly(conn(), {"SMS_LB"});
    ASSERT_FALSE(ExportBaseData(head(), file(), TickedTables(head(), TableList::Base), std::nullopt, {"0001", kKey}).stop);
    const struct {
        const char* name;
        std::function<Outcome()> refill;
    } ways[] = {
        {"received", [&] { return ReceiveBaseData(conn(), file(), TickedTables(conn(), TableList::Base), false, kKey); }},
        {"downloaded", [&] { return DownloadBaseData(conn(), head(), TickedTables(conn(), TableList::Base), std::nullopt, {}); }},
    };
    for (const auto& w : ways) {
        SCOPED_TRACE(w.name);
        // Each way starts from an empty table, without the store's own row from the round before.
        run(conn(), "delete from SMS_LB");
        const Outcome out = w.refill();
        ASSERT_TRUE(out.ok()) << out.log.join('\n').toStdString();
        ASSERT_EQ(rows(conn(), "select ID from SMS_LB"), QStringList({"1", "2", "7"}));
        EXPECT_NO_THROW(run(conn(), "insert into SMS_LB (MC) values ('门店的')"));
        // The second round expects 8 once more although the first had already given it out, so the
        // next number has to follow from the rows that came and not from earlier use.
        EXPECT_EQ(rows(conn(), "select ID from SMS_LB where MC='门店的'"), QStringList({"8"}));
    }
}

// A connection as the parent passes it: kind, file, host, port, database, user.
QStringList connectionText(const db::ConnectParams& p)
{
    // Always six fields, with empty ones kept, because openFrom reads them back by position.
    return {p.kind == db::Kind::PostgreSQL ? "pg" : "sqlite", p.file, p.host, QString::number(p.port), p.database, p.user};
}

void openFrom(db::Connection& c, const QStringList& given)
{
    db::ConnectParams p;
    p.kind = given[0] == "pg" ? db::Kind::PostgreSQL : db::Kind::SQLite;
    p.file = given[1];
    p.host = given[2];
    p.port = given[3].toInt();
    p.database = given[4];
    p.user = given[5];
    c.open(p);
}

// The child's side: replaces BM_JX from the file or the head office and halts in the middle of
// the rows.
TEST(BaseDataTransferChild, ReplaceHalted)
{
    // When the variable is not set, the split gives a single empty field, and the test is skipped
    // in an ordinary run. The 13 fields are six for the store, one for the way and six for the
    // source.
    const QStringList given = QString::fromUtf8(qgetenv("PHARMA_KILLED_RECEIVE")).split(u'|');
    if (given.size() != 13)
        GTEST_SKIP() << "run by KilledWhileATableIsReplaced";
    db::Connection c;
    openFrom(c, given.mid(0, 6));
    // The hook is called with the number of rows written and lets the copy run until it reaches
    // 400. With 1000 rows to copy, the halt comes after part of them is in and before the table is
    // finished.
    SetCopyHookForTests([](qint64 written) {
        if (written < 400)
            return;
        std::fputs("halted\n", stdout);
        // Output to a pipe is held in a buffer, and without the flush the parent would wait for a
        // word that never leaves this process.
        std::fflush(stdout);
        // Never returns, so the replacement stays half done until the parent kills the process.
        for (;;)
            std::this_thread::sleep_for(std::chrono::seconds(1));
    });
    if (given[6] == "receive") {
        // For a receipt the seventh field after the store's is the file, and the rest are empty
        // fillers.
        ReceiveBaseData(c, given[7], TickedTables(c, TableList::Base), false, kKey);
    } else {
        db::Connection headOffice;
        openFrom(headOffice, given.mid(7, 6));
        DownloadBaseData(c, headOffice, TickedTables(c, TableList::Base), std::nullopt, {});
    }
}

TEST_P(BaseDataTransferTest, KilledWhileATableIsReplaced)
{
    QList<QPair<QString, QString>> many;
    // The codes run from N0000 to N0999, well past the 400 rows at which the child halts.
    for (int i = 0; i < 1000; ++i)
        many.append({QString::asprintf("N%04d", i), "新"});
    const struct {
        const char* name;
        bool download;
    } ways[] = {{"receive", false}, {"download", true}};
    for (const auto& w : ways) {
        SCOPED_TRACE(w.name);
        // Only the download needs a server. The receipt is still tested without one.
        if (w.download && !testkit::postgresConfigured())
            continue;
        QStringList source;
        if (w.download) {
            units(head(), many);
            source = connectionText(head_->params());
        } else {
            // The store itself serves as the source of the file, so this way needs no head office.
            units(conn(), many);
            tickOnly(conn(), {"BM_JX"});
            ASSERT_FALSE(ExportBaseData(conn(), file(), TickedTables(conn(), TableList::Base), std::nullopt, {"0001", kKey}).stop);
            source = QStringList{file(), "", "", "", "", ""};
        }
        tickOnly(conn(), {"BM_JX"});
        // Must come after the export: these two rows are what the table has to hold again once the
        // child is dead.
        units(conn(), {{"01", "旧"}, {"02", "旧"}});

        const db::ConnectParams& p = database().params();
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The fields are joined with '|' and split again by the child, so none of them may contain
        // that sign.
        env.insert("PHARMA_KILLED_RECEIVE",
                   (connectionText(p) + QStringList{w.download ? "download" : "receive"} + source).join(u'|'));
        child.setProcessEnvironment(env);
        // The child is this same test program, narrowed to the one test that halts.
        child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=BaseDataTransferChild.ReplaceHalted"});
        ASSERT_TRUE(child.waitForStarted(10000));
        QByteArray out;
        // Ends when the word arrives, when the child stops running or after 60 seconds of silence.
        // The assertion that follows tells the first from the other two.
        while (!out.contains("halted") && child.state() == QProcess::Running && child.waitForReadyRead(60000))
            out += child.readAllStandardOutput();
        ASSERT_TRUE(out.contains("halted")) << out.toStdString() << child.readAllStandardError().toStdString();
        // A hard kill gives the child no chance to roll back or close anything, so what saves the
        // table must be the database itself.
        child.kill();
        ASSERT_TRUE(child.waitForFinished(10000));

        // A fresh session reads the set as the database recovered it and not as the earlier
        // connection remembered it.
        conn().close();
        conn().open(p);
        EXPECT_EQ(rows(conn(), "select BM, MC from BM_JX"), QStringList({"01|旧", "02|旧"})) << "the table is wholly old";
        // The same transfer is run again, this time to its end, which shows that the killed
        // process left nothing behind that blocks a second try.
        const Outcome again = w.download ? DownloadBaseData(conn(), head(), TickedTables(conn(), TableList::Base), std::nullopt, {})
                                         : ReceiveBaseData(conn(), file(), TickedTables(conn(), TableList::Base), false, kKey);
        EXPECT_TRUE(again.ok());
        EXPECT_EQ(rows(conn(), "select BM from BM_JX").size(), 1000) << "and then wholly new";
    }
}

// Applies to the TEST_P cases. The child's test is a plain TEST and has no kind of its own.
INSTANTIATE_BOTH_KINDS(BaseDataTransferTest);

}  // namespace
