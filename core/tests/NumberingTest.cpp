#include "docs/Numbering.h"
#include "TestDatabase.h"

#include <QSet>
#include <ctime>
#include <latch>
#include <mutex>
#include <thread>
#include <vector>

namespace {

class NumberingTest : public testkit::BothKinds {
protected:
    void prepare() override
    {
        conn().execute("CREATE TABLE GG_LSH (YGBM varchar(10) NOT NULL, DJLX varchar(20) NOT NULL, RQ varchar(8), LSH int, "
                       "PRIMARY KEY (YGBM, DJLX))");
    }
    NumberingContext context(db::Connection& c, const QDate& day = QDate(2024, 5, 6))
    {
        return NumberingContext{c, "0101", "7", "01", day};
    }
    int counter() { return db::scalar(conn(), "SELECT LSH FROM GG_LSH WHERE YGBM='0101' AND DJLX='XSD'").toInt(); }
};

}  // namespace

TEST_P(NumberingTest, DailyCounterPerOperatorAndKind)
{
    db::exec(conn(), "INSERT INTO GG_LSH VALUES ('0101', 'XSD', '20240505', 57)");
    auto ctx = context(conn());
    EXPECT_EQ(Numbering::NewBillNumber(ctx, "XSD"), "2405067010001") << "yesterday's 57 does not count";
    EXPECT_EQ(db::scalar(conn(), "SELECT COUNT(*) FROM GG_LSH WHERE YGBM='0101'").toInt(), 1);
    EXPECT_EQ(Numbering::NewBillNumber(ctx, "XSD"), "2405067010002") << "a drawn number is not handed out twice";
    EXPECT_EQ(Numbering::NewBillNumber(ctx, "RKD"), "2405067010001") << "each kind counts on its own";

    // Saving keeps the counter at the highest saved or drawn number.
    Numbering::SaveBillNumber(ctx, "XSD", "2405067010001");
    EXPECT_EQ(counter(), 2);
    Numbering::SaveBillNumber(ctx, "XSD", "2405067010009");
    EXPECT_EQ(counter(), 9);
    Numbering::SaveBillNumber(ctx, "XSD", "2405067010007");
    EXPECT_EQ(counter(), 9) << "an older draft never moves it back";
    Numbering::SaveBillNumber(ctx, "XSD", "typed-by-hand");
    EXPECT_EQ(counter(), 9);
    EXPECT_EQ(Numbering::NewBillNumber(ctx, "XSD"), "2405067010010");

    // An operator without a row identifier stands in with the end of the code.
    NumberingContext admin{conn(), "0000", "", "10", QDate(2024, 5, 6)};
    EXPECT_EQ(Numbering::NewBillNumber(admin, "XSD"), "2405060000100001");
    EXPECT_EQ(admin.operatorId, "0000");
}

TEST_P(NumberingTest, PastTenThousandTheSequenceGrows)
{
    db::exec(conn(), "INSERT INTO GG_LSH VALUES ('0101', 'XSD', '20240506', 9999)");
    auto ctx = context(conn());
    EXPECT_EQ(Numbering::NewBillNumber(ctx, "XSD"), "24050670110000");
}

// The counter row as it may stand when a draw comes: only a row of the session day counts on.
TEST_P(NumberingTest, TheCounterRowAsFoundDecidesTheNextNumber)
{
    struct Case {
        const char* row;  // day and last number, SQL literals
        const char* next;
    } cases[] = {
        {"'20240506', 41", "2405067010042"},
        {"'20240506', NULL", "2405067010001"},
        {"NULL, 12", "2405067010001"},
        {"'20240507', 3", "2405067010001"},  // a later day too: every other day starts afresh
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        db::exec(conn(), "DELETE FROM GG_LSH");
        db::exec(conn(), QStringLiteral("INSERT INTO GG_LSH VALUES ('0101', 'XSD', %1)").arg(c.row));
        auto ctx = context(conn());
        const QVariant before = db::scalar(conn(), "SELECT LSH FROM GG_LSH WHERE YGBM='0101' AND DJLX='XSD'");
        // Offered twice, the same number: offering draws nothing.
        EXPECT_EQ(Numbering::NextBillNumber(ctx, "XSD"), c.next);
        EXPECT_EQ(Numbering::NextBillNumber(ctx, "XSD"), c.next);
        EXPECT_EQ(db::scalar(conn(), "SELECT LSH FROM GG_LSH WHERE YGBM='0101' AND DJLX='XSD'"), before);
        EXPECT_EQ(Numbering::NewBillNumber(ctx, "XSD"), c.next);
        EXPECT_EQ(db::scalar(conn(), "SELECT RQ FROM GG_LSH WHERE YGBM='0101' AND DJLX='XSD'").toString(), "20240506");
    }
}

// A saved number (typed by hand, or drawn) sets the day's counter whatever row stands there: none
// yet (no window draws before its save), an older day's, today's lower or higher one.
TEST_P(NumberingTest, ASavedNumberSetsTheDaysCounter)
{
    struct Case {
        const char* row;  // day and last number, SQL literals; empty: no row
        int after;
    } cases[] = {{"", 7}, {"'20240505', 57", 7}, {"'20240506', 3", 7}, {"'20240506', 9", 9}, {"'20240506', NULL", 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        db::exec(conn(), "DELETE FROM GG_LSH");
        if (*c.row)
            db::exec(conn(), QStringLiteral("INSERT INTO GG_LSH VALUES ('0101', 'XSD', %1)").arg(c.row));
        auto ctx = context(conn());
        Numbering::SaveBillNumber(ctx, "XSD", "2405067010007");
        EXPECT_EQ(counter(), c.after);
        EXPECT_EQ(db::scalar(conn(), "SELECT RQ FROM GG_LSH WHERE YGBM='0101' AND DJLX='XSD'").toString(), "20240506");
        EXPECT_EQ(Numbering::NextBillNumber(ctx, "XSD"), QStringLiteral("240506701%1").arg(c.after + 1, 4, 10, QChar('0')));
    }
}

// Drawn inside the saving transaction, the number is kept by its commit and given back by its rollback.
TEST_P(NumberingTest, DrawnInsideTheCallersTransaction)
{
    auto ctx = context(conn());
    {
        db::Transaction t(conn());
        EXPECT_EQ(Numbering::NewBillNumber(ctx, "XSD"), "2405067010001");
        Numbering::SaveBillNumber(ctx, "XSD", "2405067010001");
        t.commit();
    }
    EXPECT_EQ(counter(), 1);
    {
        db::Transaction t(conn());
        EXPECT_EQ(Numbering::NewBillNumber(ctx, "XSD"), "2405067010002");
    }
    EXPECT_EQ(counter(), 1);
    EXPECT_EQ(Numbering::NewBillNumber(ctx, "XSD"), "2405067010002");
}

// Two workstations of one operator drawing at once get different numbers.
TEST_P(NumberingTest, ConcurrentDrawsNeverRepeat)
{
    const db::ConnectParams params = database().params();
    std::mutex m;
    QStringList all;
    std::string failure;
    auto worker = [&] {
        try {
            db::Connection c;
            c.open(params);
            auto ctx = context(c);
            for (int i = 0; i < 25; ++i) {
                const QString n = Numbering::NewBillNumber(ctx, "XSD");
                std::lock_guard<std::mutex> lock(m);
                all << n;
            }
        } catch (const std::exception& e) {
            std::lock_guard<std::mutex> lock(m);
            failure = e.what();
        }
    };
    std::thread a(worker), b(worker), c(worker);
    a.join();
    b.join();
    c.join();
    EXPECT_EQ(failure, "");
    EXPECT_EQ(all.size(), 75);
    EXPECT_EQ(QSet<QString>(all.begin(), all.end()).size(), 75);
    EXPECT_EQ(counter(), 75);
}

namespace {

// What Qt and its drivers report while a test runs (a statement the driver could not free …).
std::mutex warningsMutex;
QStringList warnings;
QtMessageHandler previousHandler = nullptr;

void collectWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtDebugMsg && type != QtInfoMsg) {
        std::lock_guard<std::mutex> lock(warningsMutex);
        warnings << message;
    }
    previousHandler(type, context, message);
}

}  // namespace

// Eight workstations of one operator start the day at the same moment, each on its own connection:
// their first draws meet on making the counter row (or on resetting yesterday's). None may fail,
// none may leave a warning behind, and the day's numbers are 1 to 40 with none twice.
TEST_P(NumberingTest, FirstDrawsOfADayAtOnce)
{
    for (const bool yesterdaysRow : {false, true}) {
        SCOPED_TRACE(yesterdaysRow ? "counter row of yesterday" : "no counter row yet");
        db::exec(conn(), "DELETE FROM GG_LSH");
        if (yesterdaysRow)
            db::exec(conn(), "INSERT INTO GG_LSH VALUES ('0101', 'XSD', '20240505', 57)");
        constexpr int workstations = 8, draws = 5;
        std::latch ready(workstations);
        std::mutex m;
        QStringList all;
        QStringList failures;
        warnings.clear();
        previousHandler = qInstallMessageHandler(collectWarnings);
        std::vector<std::thread> threads;
        for (int w = 0; w < workstations; ++w)
            threads.emplace_back([&] {
                std::unique_ptr<db::Connection> c;
                try {
                    c = database().connect();
                } catch (const std::exception& e) {
                    std::lock_guard<std::mutex> lock(m);
                    failures << QString::fromStdString(e.what());
                }
                ready.arrive_and_wait();  // all connections open: the first draws start together
                if (!c)
                    return;
                try {
                    auto ctx = context(*c);
                    for (int i = 0; i < draws; ++i) {
                        const QString n = Numbering::NewBillNumber(ctx, "XSD");
                        std::lock_guard<std::mutex> lock(m);
                        all << n;
                    }
                } catch (const std::exception& e) {
                    std::lock_guard<std::mutex> lock(m);
                    failures << QString::fromStdString(e.what());
                }
            });
        for (auto& t : threads)
            t.join();
        qInstallMessageHandler(previousHandler);

        EXPECT_EQ(failures, QStringList());
        EXPECT_EQ(warnings, QStringList());
        QSet<QString> expected;
        for (int n = 1; n <= workstations * draws; ++n)
            expected << "240506701" + QString::number(n).rightJustified(4, u'0');
        EXPECT_EQ(all.size(), workstations * draws);
        EXPECT_EQ(QSet<QString>(all.begin(), all.end()), expected);
        EXPECT_EQ(counter(), workstations * draws);
    }
}

INSTANTIATE_BOTH_KINDS(NumberingTest);

TEST(GeneratedKeys, TimeKeysCarryTheWholeInstantAndDoNotRepeat)
{
    QSet<QString> keys;
    for (int i = 0; i < 2000; ++i)
        keys.insert(Numbering::NewTimeKey(7));
    EXPECT_EQ(keys.size(), 2000);
    const QString k = Numbering::NewTimeKey(7);
    EXPECT_EQ(k.size(), 20);
    EXPECT_TRUE(k.endsWith("00007"));
    EXPECT_EQ(k.left(6), QDate::currentDate().toString("yyMMdd"));
    EXPECT_EQ(QString::number(Numbering::NewIntegerKey(3)).right(5), "00003");
    EXPECT_EQ(Numbering::NewIntegerKey(123456) % 100000, 23456);
    // A line key starts with the local clock's minutes and seconds, in a zone of a whole-hour
    // offset and in one of a quarter-hour (the key's minutes are the zone's own).
    for (const char* zone : {"Asia/Shanghai", "Asia/Kathmandu"}) {
        const QByteArray before = qgetenv("TZ");
        qputenv("TZ", zone);
        tzset();
        QString was, key, now;
        // A thread of its own reads the zone afresh (it is kept for a second at most).
        std::thread([&] {
            was = QDateTime::currentDateTime().toString("mmss");
            key = QString::number(Numbering::NewIntegerKey(1)).rightJustified(9, u'0');
            now = QDateTime::currentDateTime().toString("mmss");
        }).join();
        EXPECT_TRUE(key.left(4) == was || key.left(4) == now) << zone << " " << key.toStdString() << " " << was.toStdString();
        if (before.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", before);
        tzset();
    }
    EXPECT_EQ(Numbering::DefaultInboundBatchNo("RKD", "2405060001", "own", "A", true), "own");
    EXPECT_EQ(Numbering::DefaultInboundBatchNo("RKD", "2405060001", "", "A", true), "RKD2405060001");
    EXPECT_EQ(Numbering::DefaultInboundBatchNo("RKD", "2405060001", "", "A", false), "");
    EXPECT_EQ(Numbering::DefaultInboundBatchNo("RKD", "2405060001", "", "M", true), "");
}
