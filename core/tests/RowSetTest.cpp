#include "catalogue/AccountSetBuilder.h"
#include "db/RowSet.h"
#include "CatalogueRows.h"
#include "TestDatabase.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <functional>
#include <tuple>

namespace {

CatalogueColumn col(int xh, const QString& mc, const QString& lx, int kd, int xsw, bool key)
{
    return testkit::CatalogueCol("XS_T", xh, mc, lx, kd, xsw, key ? "F" : "T");
}

// A small line table with its catalogue copy, three rows.
class RowSetTest : public testkit::BothKinds {
protected:
    void prepare() override
    {
        Catalogue c;
        for (const char* t : {"GG_TB_ZB", "GG_TB_MX", "XS_T", "XS_I", "XS_J"}) {
            CatalogueTable tb;
            tb.TableName = t;
            tb.DisplayName = t;
            tb.IsType = "9";
            tb.IsUse = "T";
            c.addTable(tb);
        }
        const Catalogue& real = Catalogue::builtIn();
        for (const char* t : {"GG_TB_ZB", "GG_TB_MX"})
            for (const CatalogueColumn& k : real.columns(t))
                c.addColumn(k);
        c.addColumn(col(10, "ID", "varchar", 20, 0, true));
        c.addColumn(col(20, "NB", "int", 0, 0, true));
        for (auto [xh, mc, lx, kd, xsw, sm] : {std::tuple{30, "MC", "varchar", 50, 0, "名称"},
                                              std::tuple{40, "SL", "numeric", 16, 2, "数量"},
                                              std::tuple{50, "RQ", "datetime", 0, 0, "日期"}}) {
            CatalogueColumn k = col(xh, mc, lx, kd, xsw, false);
            k.SM = QString::fromUtf8(sm);
            c.addColumn(k);
        }
        c.addColumn(col(60, "ZP", "varchar", 1, 0, false));
        // A table numbered by its sole key, and one whose number is part of a wider key.
        c.addColumn(testkit::CatalogueCol("XS_I", 10, "ID", "identity", 0, 0, "F"));
        c.addColumn(testkit::CatalogueCol("XS_I", 20, "MC", "varchar", 50));
        c.addColumn(testkit::CatalogueCol("XS_I", 30, "SL", "numeric", 16, 2, "T", "default 0"));
        c.addColumn(testkit::CatalogueCol("XS_J", 10, "DJBH", "varchar", 20, 0, "F"));
        c.addColumn(testkit::CatalogueCol("XS_J", 20, "XH", "identity", 0, 0, "F"));
        c.addColumn(testkit::CatalogueCol("XS_J", 30, "MC", "varchar", 50));
        c.addColumn(testkit::CatalogueCol("XS_J", 40, "SL", "numeric", 16, 2, "T", "default 0"));
        AccountSetBuilder b(conn(), c, [](const QString&) { return false; });
        ASSERT_TRUE(b.CreateSystemTables());
        b.CopyCatalogue();
        for (int nb = 1; nb <= 3; ++nb)
            db::exec(conn(), "INSERT INTO XS_T (ID, NB, MC, SL, RQ, ZP) VALUES ('D1', :nb, :mc, :sl, :rq, 'F')",
                     {{"nb", nb}, {"mc", QString("line %1").arg(nb)}, {"sl", nb * 1.5},
                      {"rq", QDateTime(QDate(2024, 5, nb), QTime(8, 0))}});
    }
    void open(RowSet& rs) { rs.Open("SELECT * FROM XS_T WHERE ID=:id ORDER BY NB", {{"id", "D1"}}, "XS_T"); }
    int rows() { return db::scalar(conn(), "SELECT COUNT(*) FROM XS_T").toInt(); }
    // Another user changes a row the set is about to write: the save is refused, naming the row.
    static void expectRefused(RowSet& rs, db::Connection& other, const QString& change, const QString& named)
    {
        db::exec(other, change);
        try {
            rs.ApplyUpdates();
            FAIL() << "the other user's change was overwritten";
        } catch (const ConcurrentChange& e) {
            EXPECT_TRUE(e.message().contains(named)) << e.what();
        }
    }
    // The first rows of the set are the query's rows as the driver reads them through value(),
    // type and null included (a date-time column's as a date-time).
    void expectAsTheDriver(const RowSet& rs, const QString& sql, int rows, const char* what)
    {
        db::Query q(conn(), sql);
        q.exec();
        for (int row = 0; row < rows; ++row) {
            ASSERT_TRUE(q.next()) << what;
            ASSERT_EQ(rs.columns().size(), q.columnCount()) << what;
            for (int c = 0; c < q.columnCount(); ++c) {
                QVariant want = q.value(c);
                if (rs.columns()[c].LX == "datetime" && !want.isNull())
                    want = db::toDateTime(want);
                const QVariant got = rs.value(row, c);
                const std::string at = std::string(what) + " row " + std::to_string(row) + " column " + q.columnName(c).toStdString();
                EXPECT_EQ(got.isNull(), want.isNull()) << at;
                EXPECT_EQ(got.typeId(), want.typeId()) << at << ": " << got.typeName() << " for " << want.typeName();
                EXPECT_EQ(got, want) << at;
            }
        }
    }
    QString mc(int nb)
    {
        return db::scalar(conn(), "SELECT MC FROM XS_T WHERE ID='D1' AND NB=:nb", {{"nb", nb}}).toString();
    }
};

}  // namespace

TEST_P(RowSetTest, EditsInsertsAndDeletesWrittenTogether)
{
    RowSet rs(conn());
    open(rs);
    ASSERT_EQ(rs.count(), 3);
    EXPECT_TRUE(rs.columns()[0].key && rs.columns()[1].key && !rs.columns()[2].key);
    EXPECT_EQ(rs.value(0, "RQ").toDateTime(), QDateTime(QDate(2024, 5, 1), QTime(8, 0)));
    EXPECT_FALSE(rs.HasPendingUpdates());

    rs.setValue(0, "MC", "changed");
    rs.setValue(0, "SL", 2.345);  // kept to its scale
    EXPECT_DOUBLE_EQ(rs.value(0, "SL").toDouble(), 2.35);
    rs.Remove(2);
    const int added = rs.Append();
    rs.setValue(added, "ID", "D1");
    rs.setValue(added, "NB", 9);
    rs.setValue(added, "RQ", "2024-06-01");
    rs.setValue(added, "ZP", true);
    EXPECT_TRUE(rs.HasPendingUpdates());
    EXPECT_EQ(rows(), 3) << "nothing written before the batch";

    rs.ApplyUpdates();
    EXPECT_FALSE(rs.HasPendingUpdates());
    EXPECT_EQ(rows(), 3);
    EXPECT_EQ(mc(1), "changed");
    EXPECT_EQ(mc(3), "");
    EXPECT_DOUBLE_EQ(db::scalar(conn(), "SELECT SL FROM XS_T WHERE NB=1").toDouble(), 2.35);
    EXPECT_EQ(db::scalar(conn(), "SELECT ZP FROM XS_T WHERE NB=9").toString(), "T");
    EXPECT_EQ(db::toDateTime(db::scalar(conn(), "SELECT RQ FROM XS_T WHERE NB=9")), QDateTime(QDate(2024, 6, 1), QTime(0, 0)));
}

TEST_P(RowSetTest, AnInsertedRowStandsWhereItWasPutAndIsWritten)
{
    RowSet rs(conn());
    open(rs);
    rs.Remove(0);
    const int at = rs.Insert(0);  // before the first row still shown
    EXPECT_EQ(at, 0);
    rs.setValue(at, "ID", "D1");
    rs.setValue(at, "NB", 7);
    EXPECT_EQ(rs.Insert(9), 3) << "past the end appends";
    rs.Remove(3);
    EXPECT_EQ(rs.value(1, "NB").toInt(), 2);
    ASSERT_EQ(rs.count(), 3);
    rs.ApplyUpdates();
    EXPECT_EQ(mc(1), "");
    EXPECT_EQ(db::scalar(conn(), "SELECT COUNT(*) FROM XS_T WHERE NB=7").toInt(), 1);
    EXPECT_EQ(rows(), 3);
}

// Removing every row from one on, as an import taken back does: the rows read are deleted by the
// save, the new ones are simply gone, the rows before stay.
TEST_P(RowSetTest, RemovingFromARowOnIsRemovingEachOfThem)
{
    RowSet rs(conn());
    open(rs);
    const int inserted = rs.Insert(2);  // a new row among the rows read
    rs.setValue(inserted, "ID", "D1");
    rs.setValue(inserted, "NB", 7);
    for (int nb = 10; nb < 13; ++nb) {
        const int row = rs.Append();
        rs.setValue(row, "ID", "D1");
        rs.setValue(row, "NB", nb);
    }
    ASSERT_EQ(rs.count(), 7);
    rs.RemoveFrom(1);
    ASSERT_EQ(rs.count(), 1);
    EXPECT_EQ(rs.value(0, "NB").toInt(), 1);
    rs.RemoveFrom(5);  // past the end: nothing
    EXPECT_EQ(rs.count(), 1);
    rs.ApplyUpdates();
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(mc(1), "line 1");
}

TEST_P(RowSetTest, AnEditedKeyIsWrittenByTheOriginalKey)
{
    RowSet rs(conn());
    open(rs);
    rs.setValue(1, "NB", 20);  // lines renumbered
    EXPECT_EQ(rs.FindByOriginalKey({"D1", 2}), 1);
    EXPECT_EQ(rs.FindByOriginalKey({"D1", 20}), -1);
    rs.ApplyUpdates();
    EXPECT_EQ(mc(20), "line 2");
    EXPECT_EQ(mc(2), "");
    EXPECT_EQ(rs.FindByOriginalKey({"D1", 20}), 1);
}

namespace {

// The lines of the documents K1 (a copy of D1's three lines) and K2 (one line), as "ID/NB/MC".
QString documentsK(db::Connection& c)
{
    QStringList lines;
    db::Query q(c, "SELECT ID, NB, MC FROM XS_T WHERE ID IN ('K1', 'K2') ORDER BY ID, NB");
    q.exec();
    while (q.next())
        lines << q.value(0).toString() + u'/' + q.value(1).toString() + u'/' + q.value(2).toString();
    return lines.join(", ");
}

void makeDocumentsK(db::Connection& c)
{
    db::exec(c, "DELETE FROM XS_T WHERE ID IN ('K1', 'K2')");
    db::exec(c, "INSERT INTO XS_T (ID, NB, MC, SL, RQ, ZP) SELECT 'K1', NB, MC, SL, RQ, ZP FROM XS_T WHERE ID='D1'");
    db::exec(c, "INSERT INTO XS_T (ID, NB, MC, SL) VALUES ('K2', 1, 'other', 0)");
}

void openDocumentsK(RowSet& rs, const QString& where = "1=1")
{
    rs.Open("SELECT * FROM XS_T WHERE ID IN ('K1', 'K2') AND " + where + " ORDER BY ID, NB", {}, "XS_T");
}

}  // namespace

// Lines that take each other's keys in one save (a swap, a ring, a renumbering) are written as if
// moved one at a time, whatever order the set holds them in.
TEST_P(RowSetTest, LinesThatTakeEachOthersKeysAreSaved)
{
    struct Case {
        const char* name;
        std::function<void(RowSet&)> edit;
        QString expected;
        bool fourLines = false;  // K1 has a fourth line
    };
    const auto renumberK1 = [](RowSet& rs) {
        int nb = 0;
        for (int r = 0; r < rs.count(); ++r)
            if (rs.value(r, "ID").toString() == "K1")
                rs.setValue(r, "NB", ++nb);
    };
    const QList<Case> cases = {
        {"swap of two", [](RowSet& rs) { rs.setValue(0, "NB", 2); rs.setValue(1, "NB", 1); },
         "K1/1/line 2, K1/2/line 1, K1/3/line 3, K2/1/other"},
        {"rotation of three",
         [](RowSet& rs) {
             rs.setValue(0, "NB", 2);
             rs.setValue(1, "NB", 3);
             rs.setValue(2, "NB", 1);
         },
         "K1/1/line 3, K1/2/line 1, K1/3/line 2, K2/1/other"},
        {"renumbered after deleting a middle line and a sort",
         [&](RowSet& rs) {
             rs.Remove(1);
             rs.Sort("MC", Qt::DescendingOrder);
             renumberK1(rs);
             const int a = rs.Append();
             rs.setValue(a, "ID", "K1");
             rs.setValue(a, "NB", 4);
             rs.setValue(a, "MC", "new");
         },
         "K1/1/line 4, K1/2/line 3, K1/3/line 1, K1/4/new, K2/1/other", true},
        {"renumbered after a sort",
         [&](RowSet& rs) {
             rs.setValue(0, "MC", "c");
             rs.setValue(1, "MC", "a");
             rs.setValue(2, "MC", "b");
             rs.Sort("MC", Qt::AscendingOrder);
             renumberK1(rs);
         },
         "K1/1/a, K1/2/b, K1/3/c, K2/1/other"},
        {"shifted down for a new first line",
         [&](RowSet& rs) {
             const int a = rs.Insert(0);
             rs.setValue(a, "ID", "K1");
             rs.setValue(a, "MC", "new");
             renumberK1(rs);
         },
         "K1/1/new, K1/2/line 1, K1/3/line 2, K1/4/line 3, K2/1/other"},
        {"text keys swapped", [](RowSet& rs) { rs.setValue(0, "ID", "K2"); rs.setValue(3, "ID", "K1"); },
         "K1/1/other, K1/2/line 2, K1/3/line 3, K2/1/line 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        makeDocumentsK(conn());
        if (c.fourLines)
            db::exec(conn(), "INSERT INTO XS_T (ID, NB, MC, SL) VALUES ('K1', 4, 'line 4', 6)");
        RowSet rs(conn());
        openDocumentsK(rs);
        c.edit(rs);
        try {
            rs.ApplyUpdates();
        } catch (const db::DbError& e) {
            ADD_FAILURE() << e.what();
            continue;
        }
        EXPECT_EQ(documentsK(conn()), c.expected);
        EXPECT_FALSE(rs.HasPendingUpdates());
        // The keys as written are the keys as read: the set saves again.
        for (int r = 0; r < rs.count(); ++r)
            rs.setValue(r, "SL", 9);
        ASSERT_NO_THROW(rs.ApplyUpdates());
        EXPECT_EQ(db::scalar(conn(), "SELECT COUNT(*) FROM XS_T WHERE SL=9").toInt(), c.expected.count(u'/') / 2);
    }
}

// Moving keys around does not lift the checks: a key another row outside the save holds, or a
// change another user made to one of the moving rows, refuses the save with nothing written.
TEST_P(RowSetTest, MovingKeysStillRefusesCollisionsAndConcurrentChanges)
{
    makeDocumentsK(conn());
    const QString before = documentsK(conn());
    {
        RowSet rs(conn());
        openDocumentsK(rs, "NB <= 2");  // K1's third line stays outside the set
        rs.setValue(0, "NB", 2);
        rs.setValue(1, "NB", 1);
        rs.setValue(2, "ID", "K1");
        rs.setValue(2, "NB", 3);
        EXPECT_THROW(rs.ApplyUpdates(), db::DbError);
        EXPECT_EQ(documentsK(conn()), before);
        EXPECT_TRUE(rs.HasPendingUpdates());
        EXPECT_EQ(rs.value(0, "NB").toInt(), 2);
        rs.setValue(2, "NB", 4);
        rs.ApplyUpdates();
        EXPECT_EQ(documentsK(conn()), "K1/1/line 2, K1/2/line 1, K1/3/line 3, K1/4/other");
    }
    auto other = database().connect();
    for (const char* change : {"UPDATE XS_T SET SL=99 WHERE ID='K1' AND NB=1", "UPDATE XS_T SET SL=99 WHERE ID='K1' AND NB=2",
                               "DELETE FROM XS_T WHERE ID='K1' AND NB=2"}) {
        SCOPED_TRACE(change);
        makeDocumentsK(conn());
        RowSet rs(conn());
        openDocumentsK(rs);
        rs.setValue(0, "NB", 2);
        rs.setValue(1, "NB", 1);
        rs.setValue(2, "MC", "edited");
        const QString named = QString(change).right(4);
        expectRefused(rs, *other, change, named);
        const QString changed = documentsK(conn());
        EXPECT_TRUE(changed == before || changed == "K1/1/line 1, K1/3/line 3, K2/1/other") << changed.toStdString();
        EXPECT_TRUE(rs.HasPendingUpdates());
        EXPECT_EQ(rs.value(0, "NB").toInt(), 2);
    }
}

TEST_P(RowSetTest, AConcurrentChangeRefusesTheWholeBatch)
{
    RowSet rs(conn());
    open(rs);
    rs.setValue(0, "MC", "mine");
    rs.setValue(1, "MC", "mine too");
    auto other = database().connect();
    expectRefused(rs, *other, "UPDATE XS_T SET SL=99 WHERE NB=2", "NB=2");
    EXPECT_EQ(mc(1), "line 1") << "nothing of the batch is written";
    EXPECT_TRUE(rs.HasPendingUpdates());
    EXPECT_EQ(rs.value(0, "MC").toString(), "mine");

    // A row deleted by another user cannot be deleted or changed again.
    RowSet again(conn());
    open(again);
    again.Remove(2);
    db::exec(*other, "DELETE FROM XS_T WHERE NB=3");
    EXPECT_THROW(again.ApplyUpdates(), ConcurrentChange);
}

TEST_P(RowSetTest, AFailingRowLeavesTheDatabaseAndThePendingEditsAlone)
{
    RowSet rs(conn());
    open(rs);
    rs.setValue(0, "MC", "edited");
    const int a = rs.Append();
    rs.setValue(a, "ID", "D1");
    rs.setValue(a, "NB", 2);  // the key of an existing line
    EXPECT_THROW(rs.ApplyUpdates(), db::DbError);
    EXPECT_EQ(mc(1), "line 1");
    EXPECT_EQ(rows(), 3);
    EXPECT_TRUE(rs.HasPendingUpdates());
    rs.setValue(a, "NB", 4);
    rs.ApplyUpdates();
    EXPECT_EQ(mc(1), "edited");
    EXPECT_EQ(rows(), 4);
}

TEST_P(RowSetTest, AValueItsColumnCannotHoldIsRefusedByItsCaptionBeforeAnythingIsWritten)
{
    struct Case {
        const char* column;
        QVariant value;
        QString refusal;  // empty: saved
    };
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    const Case cases[] = {
        {"MC", QString(51, u'x'), QStringLiteral("[名称]的长度超出允许范围[最多50个字符]！")},
        {"MC", QString(10000, u'名'), QStringLiteral("[名称]的长度超出允许范围[最多50个字符]！")},
        {"MC", QString(50, u'名'), {}},
        {"MC", emoji.repeated(50), {}},  // fifty characters, a hundred UTF-16 halves
        {"SL", 1e14, QStringLiteral("[数量]的值[100000000000000.00]超出允许范围！")},
        {"SL", -1e15, QStringLiteral("[数量]的值[-1000000000000000.00]超出允许范围！")},
        {"SL", 99999999999999.0, {}},
        {"RQ", QDateTime(QDate(10000, 1, 30), QTime(0, 0)), QStringLiteral("[日期]的值[10000-01-30]超出允许范围！")},
        {"RQ", QDateTime(QDate(9999, 12, 31), QTime(0, 0)), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.column) + " " + c.value.toString().left(20).toStdString());
        // On a stored row and on a new one, among other edits that would fit.
        for (const bool inserted : {false, true}) {
            RowSet rs(conn());
            open(rs);
            rs.setValue(1, "MC", "edited");
            int row = 0;
            if (inserted) {
                row = rs.Append();
                rs.setValue(row, "ID", "D1");
                rs.setValue(row, "NB", 4);
            }
            rs.setValue(row, c.column, c.value);
            if (c.refusal.isEmpty()) {
                ASSERT_NO_THROW(rs.ApplyUpdates());
                if (QLatin1String(c.column) == QLatin1String("MC")) {
                    EXPECT_EQ(mc(inserted ? 4 : 1), c.value.toString()) << "stored whole";
                }
                // The rows as prepared again.
                db::exec(conn(), "DELETE FROM XS_T WHERE NB=4");
                db::exec(conn(), "UPDATE XS_T SET MC='line '||NB, SL=NB*1.5 WHERE NB<=2");
                db::exec(conn(), "UPDATE XS_T SET RQ=:rq WHERE NB=1", {{"rq", QDateTime(QDate(2024, 5, 1), QTime(8, 0))}});
                continue;
            }
            try {
                rs.ApplyUpdates();
                ADD_FAILURE() << "saved";
            } catch (const ValueOutOfRange& e) {
                EXPECT_EQ(e.message(), c.refusal);
            } catch (const db::DbError& e) {
                ADD_FAILURE() << "the driver's own words: " << e.what();
            }
            EXPECT_EQ(mc(2), "line 2") << "nothing written";
            EXPECT_EQ(rows(), 3);
            EXPECT_TRUE(rs.HasPendingUpdates());
        }
    }
    // Saved together with another set: neither is written.
    RowSet a(conn()), b(conn());
    open(a);
    open(b);
    a.setValue(0, "MC", "first");
    b.setValue(1, "SL", 1e16);
    EXPECT_THROW(RowSet::ApplyUpdatesTogether({&a, &b}), ValueOutOfRange);
    EXPECT_EQ(mc(1), "line 1");
}

TEST_P(RowSetTest, FilterSortCancelAndTheModel)
{
    RowSet rs(conn());
    open(rs);
    rs.Sort("SL", Qt::DescendingOrder);
    EXPECT_EQ(rs.value(0, "NB").toInt(), 3);
    rs.SetFilter([](const RowSet& s, int row) { return s.value(row, "SL").toDouble() < 4; });
    EXPECT_EQ(rs.count(), 2);
    EXPECT_EQ(rs.value(0, "NB").toInt(), 2);
    rs.ClearFilter();
    EXPECT_EQ(rs.count(), 3);

    RowSetModel model(rs);
    ASSERT_EQ(model.columnCount(), 6);
    EXPECT_EQ(model.headerData(2, Qt::Horizontal, Qt::DisplayRole).toString().toUpper(), "MC");
    EXPECT_TRUE(model.setData(model.index(0, 2), "via grid", Qt::EditRole));
    EXPECT_EQ(model.data(model.index(0, 2), Qt::DisplayRole).toString(), "via grid");
    EXPECT_TRUE(rs.HasPendingUpdates());
    rs.CancelUpdates();
    EXPECT_FALSE(rs.HasPendingUpdates());
    EXPECT_EQ(rs.value(0, "MC").toString(), "line 3");
}

TEST_P(RowSetTest, ASaveInsideATransactionThatRollsBackStaysPendingAndSavesAgain)
{
    RowSet rs(conn());
    open(rs);
    rs.setValue(0, "MC", "edited");
    rs.Remove(2);
    const int a = rs.Append();
    rs.setValue(a, "ID", "D1");
    rs.setValue(a, "NB", 9);
    for (const bool failsLater : {true, false}) {
        try {
            db::Transaction posting(conn());
            rs.ApplyUpdates();
            EXPECT_EQ(mc(1), "edited") << "written inside the posting";
            if (failsLater)
                throw std::runtime_error("a later step of the posting failed");
            posting.commit();
        } catch (const std::runtime_error&) {
        }
        if (failsLater) {
            EXPECT_TRUE(rs.HasPendingUpdates());
            EXPECT_EQ(rs.count(), 3);
            EXPECT_EQ(rs.state(0), RowSet::State::Modified);
            EXPECT_EQ(rs.state(2), RowSet::State::Inserted);
            EXPECT_EQ(rs.FindByOriginalKey({"D1", 1}), 0);
            EXPECT_EQ(mc(1), "line 1");
            EXPECT_EQ(mc(3), "line 3");
            EXPECT_EQ(rows(), 3);
        }
    }
    EXPECT_FALSE(rs.HasPendingUpdates());
    EXPECT_EQ(mc(1), "edited");
    EXPECT_EQ(mc(3), "");
    EXPECT_EQ(db::scalar(conn(), "SELECT COUNT(*) FROM XS_T WHERE NB=9").toInt(), 1);
}

// A bulk sent piece by piece: each piece is written and dropped, the caller's transaction decides.
TEST_P(RowSetTest, PiecesSentAndDroppedLastOnlyAsLongAsTheCallersTransaction)
{
    const auto piece = [&](RowSet& rs, int from, int n) {
        rs.Open("SELECT * FROM XS_T WHERE 1=0", {}, "XS_T");
        for (int nb = from; nb < from + n; ++nb) {
            const int a = rs.Append();
            rs.setValue(a, "ID", "D2");
            rs.setValue(a, "NB", nb);
            rs.setValue(a, "MC", QString("bulk %1").arg(nb));
        }
    };
    const auto sent = [&] { return db::scalar(conn(), "SELECT COUNT(*) FROM XS_T WHERE ID='D2'").toInt(); };
    for (const bool committed : {false, true}) {
        SCOPED_TRACE(committed ? "committed" : "rolled back");
        try {
            db::Transaction carry(conn());
            RowSet rs(conn());
            piece(rs, 1, 3);
            rs.SendAndDrop();
            EXPECT_EQ(rs.count(), 0) << "nothing kept once sent";
            EXPECT_FALSE(rs.HasPendingUpdates());
            piece(rs, 4, 2);
            rs.SendAndDrop();
            EXPECT_EQ(sent(), 5) << "written inside the caller's transaction";
            if (!committed)
                throw std::runtime_error("a later step failed");
            carry.commit();
        } catch (const std::runtime_error&) {
        }
        EXPECT_EQ(sent(), committed ? 5 : 0);
    }
    EXPECT_EQ(db::scalar(conn(), "SELECT MC FROM XS_T WHERE ID='D2' AND NB=5").toString(), "bulk 5");
}

TEST_P(RowSetTest, SendAndDropRefusesWhatItCannotSendAndKeepsTheRows)
{
    struct Case {
        const char* what;
        std::function<void(RowSet&)> spoil;  // on a set of three stored rows and two new ones
        const char* refusal;                 // the exception's kind
    };
    const Case cases[] = {
        {"a new value its column cannot hold", [](RowSet& rs) { rs.setValue(4, "SL", 1e16); }, "range"},
        {"a new row taking a stored key", [](RowSet& rs) { rs.setValue(4, "NB", 2); }, "db"},
        {"an edited stored row", [](RowSet& rs) { rs.setValue(0, "MC", "edited"); }, "logic"},
        {"a removed stored row", [](RowSet& rs) { rs.Remove(1); }, "logic"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RowSet rs(conn());
        open(rs);
        for (int nb : {7, 8}) {
            const int a = rs.Append();
            rs.setValue(a, "ID", "D1");
            rs.setValue(a, "NB", nb);
            rs.setValue(a, "MC", QString("new %1").arg(nb));
        }
        c.spoil(rs);
        const QString refusal = c.refusal;
        try {
            rs.SendAndDrop();
            ADD_FAILURE() << "sent";
        } catch (const ValueOutOfRange&) {
            EXPECT_EQ(refusal, "range");
        } catch (const db::DbError&) {
            EXPECT_EQ(refusal, "db");
        } catch (const std::logic_error&) {
            EXPECT_EQ(refusal, "logic");
        }
        EXPECT_EQ(rows(), 3) << "nothing written";
        EXPECT_EQ(mc(1), "line 1");
        // The new rows (the last two shown) stay as they were built, to be mended and sent.
        const int first = rs.count() - 2;
        ASSERT_EQ(rs.state(first), RowSet::State::Inserted);
        EXPECT_EQ(rs.value(first, "MC").toString(), "new 7");
        EXPECT_EQ(rs.value(first, "NB").toInt(), 7);
        EXPECT_EQ(rs.state(first + 1), RowSet::State::Inserted);
    }
    // A set saved by ApplyUpdates inside a transaction still open is not sent a second time.
    db::Transaction posting(conn());
    RowSet rs(conn());
    open(rs);
    const int a = rs.Append();
    rs.setValue(a, "ID", "D1");
    rs.setValue(a, "NB", 9);
    rs.ApplyUpdates();
    EXPECT_THROW(rs.SendAndDrop(), db::DbError);
    posting.commit();
    EXPECT_EQ(rows(), 4);
}

// A document's header and lines are saved together or not at all.
TEST_P(RowSetTest, AHeaderAndItsLinesAreSavedTogether)
{
    RowSet header(conn()), lines(conn());
    header.Open("SELECT * FROM XS_T WHERE NB=1", {}, "XS_T");
    lines.Open("SELECT * FROM XS_T WHERE NB>1 ORDER BY NB", {}, "XS_T");
    header.setValue(0, "MC", "header");
    lines.setValue(0, "MC", "line two");
    const int a = lines.Append();
    lines.setValue(a, "ID", "D1");
    lines.setValue(a, "NB", 1);  // the header's key: the lines fail after the header was written
    EXPECT_THROW(RowSet::ApplyUpdatesTogether({&header, &lines}), db::DbError);
    EXPECT_EQ(mc(1), "line 1");
    EXPECT_EQ(mc(2), "line 2");
    EXPECT_TRUE(header.HasPendingUpdates());
    EXPECT_TRUE(lines.HasPendingUpdates());
    EXPECT_EQ(db::OpenTransactions(), 0);

    lines.setValue(a, "NB", 4);
    RowSet::ApplyUpdatesTogether({&header, &lines});
    EXPECT_FALSE(header.HasPendingUpdates());
    EXPECT_FALSE(lines.HasPendingUpdates());
    EXPECT_EQ(mc(1), "header");
    EXPECT_EQ(mc(2), "line two");
    EXPECT_EQ(rows(), 4);
}

// The database numbers an inserted row; the set learns the number (and the defaults), so the row
// can be saved again, and forgets it when the insert is rolled back.
TEST_P(RowSetTest, AnInsertedRowLearnsItsGeneratedKey)
{
    struct Case {
        db::Name table;
        const char* key;
        QStringList fixed;  // key columns the caller fills
    };
    for (const Case& c : {Case{"XS_I", "ID", {}}, Case{"XS_J", "XH", {"DJBH"}}}) {
        SCOPED_TRACE(c.table.text().toStdString());
        const QString select = QString("SELECT * FROM %1 ORDER BY %2").arg(c.table.text(), c.key);
        RowSet rs(conn());
        rs.Open(select, {}, c.table);
        for (int n = 1; n <= 2; ++n) {
            const int a = rs.Append();
            rs.setValue(a, "MC", QString("new %1").arg(n));
            for (const QString& f : c.fixed)
                rs.setValue(a, f, "B1");
        }
        {
            db::Transaction posting(conn());
            rs.ApplyUpdates();
            EXPECT_FALSE(rs.value(0, c.key).isNull()) << "known inside the posting";
        }
        EXPECT_TRUE(rs.value(0, c.key).isNull()) << "the rolled-back number is not the row's";
        EXPECT_EQ(rs.state(0), RowSet::State::Inserted);

        rs.ApplyUpdates();
        ASSERT_EQ(rs.count(), 2);
        const QVariant first = rs.value(0, c.key), second = rs.value(1, c.key);
        ASSERT_FALSE(first.isNull());
        ASSERT_FALSE(second.isNull());
        EXPECT_NE(first.toInt(), second.toInt());
        EXPECT_DOUBLE_EQ(rs.value(0, "SL").toDouble(), 0) << "the default as stored";
        const QString mc = QString("SELECT MC FROM %1 WHERE %2=:k").arg(c.table.text(), c.key);
        EXPECT_EQ(db::scalar(conn(), mc, {{"k", second}}).toString(), "new 2");

        // Saved again by the number it was given: no false concurrent change.
        rs.setValue(1, "MC", "again");
        rs.setValue(0, "SL", 5);
        rs.ApplyUpdates();
        EXPECT_EQ(db::scalar(conn(), mc, {{"k", second}}).toString(), "again");
        rs.Remove(0);
        rs.ApplyUpdates();
        EXPECT_EQ(db::scalar(conn(), QString("SELECT COUNT(*) FROM %1").arg(c.table.text())).toInt(), 1);
    }
}

// Many new rows in one save (written many to a statement on PostgreSQL): each learns its own
// generated key and defaults, in the order the rows stand, across runs of rows that fill different
// columns; a rollback takes every learned key back.
TEST_P(RowSetTest, ManyNewRowsLearnTheirOwnGeneratedKeys)
{
    RowSet rs(conn());
    rs.Open("SELECT * FROM XS_J ORDER BY XH", {}, "XS_J");
    // Past the rows of one statement, whichever way PostgreSQL is given them (SQLite writes row
    // by row, where a long run only costs time).
    const bool pg = GetParam() == db::Kind::PostgreSQL;
    const int kRows = pg ? 10234 : 1234;
    const int kLongRun = pg ? 10100 : 1100;
    for (int n = 0; n < kRows; ++n) {
        const int a = rs.Append();
        rs.setValue(a, "DJBH", "B1");
        rs.setValue(a, "MC", QString("new %1").arg(n));
        // A long run filling the same columns, then short runs that alternate.
        if (n >= kLongRun && n % 3 == 0)
            rs.setValue(a, "SL", n);
    }
    {
        db::Transaction posting(conn());
        rs.ApplyUpdates();
        EXPECT_FALSE(rs.value(kRows - 1, "XH").isNull());
    }
    for (int r = 0; r < kRows; ++r)
        ASSERT_TRUE(rs.value(r, "XH").isNull() && rs.state(r) == RowSet::State::Inserted) << r;

    rs.ApplyUpdates();
    EXPECT_FALSE(rs.HasPendingUpdates());
    QHash<int, QString> stored;
    QHash<int, double> quantities;
    db::Query q(conn(), "SELECT XH, MC, SL FROM XS_J WHERE DJBH='B1'");
    q.exec();
    while (q.next()) {
        stored.insert(q.value(0).toInt(), q.value(1).toString());
        quantities.insert(q.value(0).toInt(), q.value(2).toDouble());
    }
    ASSERT_EQ(stored.size(), kRows);
    int last = 0;
    for (int r = 0; r < kRows; ++r) {
        const int xh = rs.value(r, "XH").toInt();
        EXPECT_GT(xh, last) << "numbered in the rows' order, row " << r;
        last = xh;
        EXPECT_EQ(stored.value(xh), rs.value(r, "MC").toString()) << r;
        EXPECT_DOUBLE_EQ(rs.value(r, "SL").toDouble(), r >= kLongRun && r % 3 == 0 ? r : 0) << r;
        EXPECT_DOUBLE_EQ(quantities.value(xh), rs.value(r, "SL").toDouble()) << r;
    }
    // Saved again by the numbers learned: every row found as read.
    for (int r = 0; r < kRows; ++r)
        rs.setValue(r, "MC", QString("again %1").arg(r));
    rs.ApplyUpdates();
    EXPECT_EQ(db::scalar(conn(), "SELECT MC FROM XS_J WHERE XH=:x", {{"x", rs.value(700, "XH")}}).toString(), "again 700");
}

// New rows saved together (on PostgreSQL an array per column, or a list of values where bytes
// travel) are stored exactly as each row bound alone would be, whatever the type or characters,
// and the set learns each as stored.
TEST_P(RowSetTest, ManyNewRowsAreStoredAsEachRowAloneWouldBe)
{
    const bool pg = GetParam() == db::Kind::PostgreSQL;
    const QString columns = "ID, I, B, N, F, L, D, TS, TM, BY, TX, M";
    for (const char* table : {"T_NEW", "T_ONE"})
        conn().execute(QString(pg ? "CREATE TABLE %1 (ID varchar(10) NOT NULL PRIMARY KEY, I integer, B bigint, "
                                    "N numeric(16,2), F double precision, L boolean, D date, TS timestamp(0), TM time, "
                                    "BY bytea, TX text, M varchar(20))"
                                  : "CREATE TABLE %1 (ID varchar(10) NOT NULL PRIMARY KEY, I integer, B bigint, "
                                    "N numeric(16,2), F double, L boolean, D date, TS datetime, TM time, BY blob, "
                                    "TX text, M varchar(20))")
                           .arg(table));
    const QString chinese = QString::fromUtf8("\xE9\x98\xBF\xE8\x8E\xAB\xE8\xA5\xBF\xE6\x9E\x97");
    const QStringList texts = {"it's", "a,b,c", "back\\slash", "\"quoted\" {braces}", "line\nbreak\ttab", "NULL",
                               " NULL ", "{1,2}", "", chinese + ",\"\\", "()", QString()};
    const QStringList names = columns.split(", ");
    // The columns filled change every 700 rows, so the rows go in long runs: all but the bytes;
    // the bytes too; no text and no number; a varchar given bytes.
    const auto valueOf = [&](int r, int c) -> QVariant {
        const int pattern = (r / 700) % 4;
        switch (c) {
        case 0: return QString("R%1").arg(r, 5, 10, QChar('0'));
        case 1: return r - 2000;
        case 2: return 5000000000LL * (r % 3) + r;
        case 3:
            if (pattern == 2)
                return {};
            return r % 5 == 0 ? QVariant(QString("%1.125").arg(r)) : QVariant(r * 0.125);
        case 4: return r / 3.0;
        case 5: return r % 2 == 0;
        case 6: return QDate(2024, 1, 1).addDays(r % 400);
        case 7: return QDateTime(QDate(2023, 12, 31).addDays(r % 50), QTime(r % 24, r % 60, 7, 600));
        case 8: return QTime(r % 24, 30, 15);
        case 9: return pattern == 1 ? QVariant(QByteArray("\0\xff" "b", 3) + QByteArray::number(r)) : QVariant();
        case 10: return pattern == 2 ? QVariant() : QVariant(texts[r % texts.size()]);
        default: return pattern == 3 ? QVariant(QByteArray("m") + QByteArray::number(r)) : QVariant(QString("m%1").arg(r));
        }
    };
    constexpr int kRows = 3000;
    const auto append = [&](RowSet& rs, int r) {
        const int a = rs.Append();
        for (int c = 0; c < names.size(); ++c)
            if (const QVariant v = valueOf(r, c); !v.isNull())
                rs.setValue(a, c, v);
    };
    {
        db::Transaction t(conn());
        for (int r = 0; r < kRows; ++r) {
            RowSet one(conn());
            one.Open("SELECT " + columns + " FROM T_ONE WHERE 1=0", {}, "T_ONE", {"ID"});
            append(one, r);
            one.ApplyUpdates();
        }
        t.commit();
    }
    RowSet rs(conn());
    rs.Open("SELECT " + columns + " FROM T_NEW", {}, "T_NEW", {"ID"});
    for (int r = 0; r < kRows; ++r)
        append(rs, r);
    rs.ApplyUpdates();
    EXPECT_FALSE(rs.HasPendingUpdates());

    db::Query stored(conn(), "SELECT " + columns + " FROM T_NEW ORDER BY ID");
    db::Query alone(conn(), "SELECT " + columns + " FROM T_ONE ORDER BY ID");
    stored.exec();
    alone.exec();
    for (int r = 0; r < kRows; ++r) {
        ASSERT_TRUE(stored.next() && alone.next()) << r;
        for (int c = 0; c < names.size(); ++c) {
            const QVariant got = stored.value(c), want = alone.value(c);
            EXPECT_EQ(got.isNull(), want.isNull()) << "row " << r << " " << names[c].toStdString();
            EXPECT_EQ(got, want) << "row " << r << " " << names[c].toStdString();
        }
    }
    expectAsTheDriver(rs, "SELECT " + columns + " FROM T_NEW ORDER BY ID", kRows, "saved");
}

// New rows whose table stores some values otherwise than given (a column narrower, coarser or of
// another type than its catalogue says, padding, defaults, a trigger): whether saved alone, many
// to a statement or with bytes among them, the set learns each as stored, so the next save finds
// every row as read. A trigger added after the set first wrote the table is seen at once.
TEST_P(RowSetTest, NewRowsLearnWhatTheDatabaseMadeOfTheirValues)
{
    const bool pg = GetParam() == db::Kind::PostgreSQL;
    const QString wide = "ID, MC, SL, N, NK, I, D, TS, C, V, L, BY";
    // Tables whose every column a new row gives and the database keeps as given, with bytes and
    // without: nothing needs reading back.
    const QString plain = "ID, MC, NK, TS, BY", plainest = "ID, MC, NK, TS";
    struct Catalogued {
        const char* mc;
        const char* lx;
        int kd, xsw;
    };
    // What the catalogue says of each column; the tables below differ from it on purpose.
    const Catalogued catalogued[] = {{"ID", "varchar", 10, 0}, {"MC", "varchar", 20, 0},  {"SL", "numeric", 16, 2},
                                     {"N", "numeric", 16, 4},  {"NK", "numeric", 16, 4}, {"I", "numeric", 16, 0},
                                     {"D", "datetime", 0, 0},  {"TS", "datetime", 0, 0}, {"C", "varchar", 6, 0},
                                     {"V", "varchar", 8, 0},   {"L", "varchar", 1, 0},   {"BY", "image", 0, 0}};
    const QString bytes = pg ? "bytea" : "blob";
    const std::pair<const char*, QString> tables[] = {
        {"T_SRV", "ID varchar(10) NOT NULL PRIMARY KEY, MC varchar(20), SL numeric(16,2) DEFAULT 7, N numeric(16,2), "
                  "NK numeric(16,4), I integer, D date, TS timestamp(0), C character(6), V varchar(4), L boolean, BY " + bytes},
        {"T_TRG", "ID varchar(10) NOT NULL PRIMARY KEY, MC varchar(20), SL numeric(16,2) DEFAULT 7, N numeric(16,2), "
                  "NK numeric(16,4), I integer, D date, TS timestamp(0), C character(6), V varchar(4), L boolean, BY " + bytes},
        {"T_ALL", "ID varchar(10) NOT NULL PRIMARY KEY, MC varchar(20), NK numeric(16,4), TS timestamp(0), BY " + bytes},
        {"T_PLAIN", "ID varchar(10) NOT NULL PRIMARY KEY, MC varchar(20), NK numeric(16,4), TS timestamp(0)"}};
    for (const auto& [table, shape] : tables) {
        conn().execute(QString("CREATE TABLE %1 (%2)").arg(table, shape));
        QStringList has;
        for (const QString& column : shape.split(", "))
            has << column.section(' ', 0, 0);
        int xh = 10;
        for (const Catalogued& k : catalogued)
            if (has.contains(k.mc))
                db::exec(conn(),
                         "INSERT INTO GG_TB_MX (TableName, XH, MC, LX, KD, XSW, AllowNull) VALUES (:t, :xh, :mc, :lx, :kd, :xsw, :n)",
                         {{"t", table}, {"xh", xh += 10}, {"mc", k.mc}, {"lx", k.lx}, {"kd", k.kd}, {"xsw", k.xsw},
                          {"n", QString(k.mc) == "ID" ? "F" : "T"}});
    }
    const auto addTrigger = [&] {
        if (pg) {
            conn().execute("CREATE FUNCTION t_trg_upper() RETURNS trigger AS $$ BEGIN NEW.MC := upper(NEW.MC); "
                           "RETURN NEW; END $$ LANGUAGE plpgsql");
            conn().execute("CREATE TRIGGER t_trg_upper BEFORE INSERT ON T_TRG FOR EACH ROW EXECUTE FUNCTION t_trg_upper()");
        } else {
            conn().execute("CREATE TRIGGER t_trg_upper AFTER INSERT ON T_TRG BEGIN "
                           "UPDATE T_TRG SET MC=upper(MC) WHERE rowid=NEW.rowid; END");
        }
    };
    struct Case {
        const char* name;
        db::Name table;
        int rows;
        bool bytes;  // a picture among the values: the rows go as a list of values
        const QString& columns;
    };
    const Case cases[] = {{"one row", "T_SRV", 1, false, wide},
                          {"many rows", "T_SRV", 50, false, wide},
                          {"with bytes", "T_SRV", 50, true, wide},
                          {"all kept, one row", "T_PLAIN", 1, false, plainest},
                          {"all kept", "T_PLAIN", 50, false, plainest},
                          {"all kept, with bytes", "T_ALL", 50, true, plain},
                          {"before a trigger", "T_TRG", 20, false, wide},
                          {"one row, trigger", "T_TRG", 1, false, wide},
                          {"many rows, trigger", "T_TRG", 50, false, wide},
                          {"with bytes, trigger", "T_TRG", 50, true, wide}};
    int made = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (QString(c.name) == "one row, trigger")
            addTrigger();
        db::exec(conn(), "DELETE FROM " + c.table.text());
        const QString select = QString("SELECT %1 FROM %2 ORDER BY ID").arg(c.columns, c.table.text());
        RowSet rs(conn());
        rs.Open(select, {}, c.table);
        for (int r = 0; r < c.rows; ++r, ++made) {
            const int a = rs.Append();
            // Only the columns the table has.
            const auto set = [&](const char* column, const QVariant& v) {
                if (rs.columnIndex(column) >= 0)
                    rs.setValue(a, column, v);
            };
            set("ID", QString("R%1").arg(made, 5, 10, QChar('0')));
            set("MC", QString("mixed Case %1").arg(r));
            set("N", 1.2345 + r);         // two places stored
            set("NK", 1.2345 + r);        // as given
            set("I", 3 + r);              // a number, stored as an integer
            set("D", QDateTime(QDate(2024, 5, 1 + r % 28), QTime(8, 30)));  // the day alone
            set("TS", QDateTime(QDate(2024, 5, 1), QTime(8, 30, r % 60)));  // as given
            set("C", "ab");               // padded
            set("V", "ab      ");         // the spaces past the width dropped
            set("L", r % 2 ? "T" : "F");  // a boolean stored
            if (c.bytes)
                set("BY", QByteArray("\0\xff", 2) + QByteArray::number(r));
        }
        rs.ApplyUpdates();
        EXPECT_FALSE(rs.HasPendingUpdates());
        expectAsTheDriver(rs, select, c.rows, c.name);
        if (c.table.text() == "T_TRG" && QString(c.name) != "before a trigger") {
            EXPECT_EQ(rs.value(0, "MC").toString(), "MIXED CASE 0") << "the trigger's value learned";
        }
        // Saved again: each row found as stored.
        for (int r = 0; r < rs.count(); ++r)
            rs.setValue(r, "NK", r + 0.5);
        EXPECT_NO_THROW(rs.ApplyUpdates());
        EXPECT_EQ(db::scalar(conn(), "SELECT COUNT(*) FROM " + c.table.text() + " WHERE NK=:nk", {{"nk", 0.5}}).toInt(), 1);
    }
}

// New rows whose keys stand anywhere among the stored ones (one after another, between stored
// rows, far apart) each learn what the database stored for them, and no stored row is taken for
// one of them.
TEST_P(RowSetTest, NewRowsAmongStoredOnesLearnTheirOwnStoredValues)
{
    struct Case {
        const char* name;
        int storedFrom, storedStep;  // the rows there before the save (none: step 0)
        int newFrom, newStep;
    };
    const Case cases[] = {
        {"one after another", 0, 0, 1, 1},
        {"between stored rows", 2, 2, 1, 2},
        {"far apart", 500, 1000, 1000, 1000},
    };
    constexpr int kNew = 60;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        conn().execute("DROP TABLE IF EXISTS T_KEYS");
        conn().execute("CREATE TABLE T_KEYS (ID integer NOT NULL PRIMARY KEY, MC varchar(20), SL numeric(16,2) DEFAULT 7)");
        for (int n = 0; c.storedStep && n < kNew; ++n)
            db::exec(conn(), "INSERT INTO T_KEYS (ID, MC, SL) VALUES (:id, 'stored', 1)",
                     {{"id", c.storedFrom + n * c.storedStep}});
        RowSet rs(conn());
        rs.Open("SELECT ID, MC, SL FROM T_KEYS ORDER BY ID", {}, "T_KEYS", {"ID"});
        const int before = rs.count();
        for (int n = 0; n < kNew; ++n) {
            const int a = rs.Append();
            rs.setValue(a, "ID", c.newFrom + n * c.newStep);
            rs.setValue(a, "MC", QString("new %1").arg(n));
        }
        rs.ApplyUpdates();
        EXPECT_FALSE(rs.HasPendingUpdates());
        for (int r = 0; r < rs.count(); ++r) {
            const bool added = r >= before;
            EXPECT_EQ(rs.value(r, "MC").toString(), added ? QString("new %1").arg(r - before) : QString("stored")) << r;
            EXPECT_DOUBLE_EQ(rs.value(r, "SL").toDouble(), added ? 7 : 1) << "the default as stored, row " << r;
        }
        // Saved again by the keys they have: each row found as read.
        for (int r = 0; r < rs.count(); ++r)
            rs.setValue(r, "SL", r + 10);
        rs.ApplyUpdates();
        for (int r = 0; r < rs.count(); ++r)
            EXPECT_DOUBLE_EQ(db::scalar(conn(), "SELECT SL FROM T_KEYS WHERE ID=:id", {{"id", rs.value(r, "ID")}}).toDouble(),
                             r + 10)
                << r;
    }
}

// A new row that fails late in a long save (past the first statement's rows) writes nothing of
// the save; every row stays pending and is saved once mended.
TEST_P(RowSetTest, AFailingNewRowLateInALongSaveWritesNothing)
{
    RowSet rs(conn());
    open(rs);
    rs.setValue(0, "MC", "edited");
    for (int n = 0; n < 800; ++n) {
        const int a = rs.Append();
        rs.setValue(a, "ID", "D1");
        rs.setValue(a, "NB", n == 650 ? 2 : 100 + n);  // one takes an existing line's key
        rs.setValue(a, "MC", QString("m%1").arg(n));
    }
    EXPECT_THROW(rs.ApplyUpdates(), db::DbError);
    EXPECT_EQ(rows(), 3);
    EXPECT_EQ(mc(1), "line 1");
    EXPECT_TRUE(rs.HasPendingUpdates());
    EXPECT_EQ(rs.state(3), RowSet::State::Inserted);
    rs.setValue(3 + 650, "NB", 99);
    rs.ApplyUpdates();
    EXPECT_EQ(rows(), 803);
    EXPECT_EQ(mc(99), "m650");
    EXPECT_EQ(mc(100 + 799), "m799");
}

// A run of new rows longer than one insert carries (PostgreSQL sends the next insert's arrays while
// the one before is on the server): each row learns its defaults as stored, and a row failing in a
// later insert writes nothing, the rows of the inserts before it back to what they were given.
TEST_P(RowSetTest, ALongRunOfNewRowsLearnsItsDefaultsAndALateFailureKeepsNothing)
{
    conn().execute("CREATE TABLE T_RUN (ID integer NOT NULL PRIMARY KEY, MC varchar(20), SL numeric(16,2) DEFAULT 7, "
                   "K varchar(4) DEFAULT 'x')");
    db::exec(conn(), "INSERT INTO T_RUN (ID, MC) VALUES (-1, 'stored')");
    constexpr int kNew = 25000, kTaken = 23000;
    RowSet rs(conn());
    rs.Open("SELECT ID, MC, SL, K FROM T_RUN ORDER BY ID", {}, "T_RUN", {"ID"});
    for (int n = 0; n < kNew; ++n) {
        const int a = rs.Append();
        rs.setValue(a, "ID", n == kTaken ? -1 : n);
        rs.setValue(a, "MC", QString("m%1").arg(n));
    }
    EXPECT_THROW(rs.ApplyUpdates(), db::DbError);
    EXPECT_EQ(db::scalar(conn(), "SELECT COUNT(*) FROM T_RUN").toInt(), 1);
    EXPECT_TRUE(rs.HasPendingUpdates());
    for (const int r : {1, 5000, 10001, 20000, kTaken + 1}) {
        EXPECT_EQ(rs.state(r), RowSet::State::Inserted) << r;
        EXPECT_TRUE(rs.value(r, "SL").isNull()) << "no default of a row not stored, row " << r;
    }
    rs.setValue(1 + kTaken, "ID", kNew);
    rs.ApplyUpdates();
    EXPECT_FALSE(rs.HasPendingUpdates());
    EXPECT_EQ(db::scalar(conn(), "SELECT COUNT(*) FROM T_RUN").toInt(), kNew + 1);
    for (int r = 1; r < rs.count(); ++r) {
        if (rs.value(r, "SL").toDouble() != 7 || rs.value(r, "K").toString() != "x") {
            ADD_FAILURE() << "row " << r << " did not learn its defaults";
            break;
        }
    }
    // Saved again: each row found as read.
    for (int r = 1; r < rs.count(); r += 999)
        rs.setValue(r, "K", "y");
    rs.ApplyUpdates();
    EXPECT_EQ(db::scalar(conn(), "SELECT COUNT(*) FROM T_RUN WHERE K='y'").toInt(), (kNew + 998) / 999);
}

// Many edits in one save (written in batches on PostgreSQL): every row is still checked, and a row
// changed by another user refuses the whole save, named as in the row-by-row write.
TEST_P(RowSetTest, ManyEditsAreWrittenAndEachRowIsStillChecked)
{
    {
        db::Transaction t(conn());
        for (int nb = 1; nb <= 450; ++nb)
            db::exec(conn(), "INSERT INTO XS_T (ID, NB, MC, SL) VALUES ('D2', :nb, :mc, :sl)",
                     {{"nb", nb}, {"mc", nb % 7 == 0 ? QVariant() : QVariant(QString("m%1").arg(nb))}, {"sl", nb * 0.1}});
        t.commit();
    }
    RowSet rs(conn());
    auto edit = [&] {
        rs.Open("SELECT * FROM XS_T WHERE ID='D2' ORDER BY NB", {}, "XS_T");
        for (int r = 0; r < rs.count(); ++r) {
            rs.setValue(r, "SL", rs.value(r, "SL").toDouble() + 1);
            if (r % 3 == 0)
                rs.setValue(r, "MC", QString("e%1").arg(r + 1));
        }
    };
    edit();
    auto other = database().connect();
    expectRefused(rs, *other, "UPDATE XS_T SET SL=99 WHERE ID='D2' AND NB=333", "NB=333");
    EXPECT_EQ(db::scalar(conn(), "SELECT COUNT(*) FROM XS_T WHERE ID='D2' AND MC LIKE 'e%'").toInt(), 0);
    EXPECT_TRUE(rs.HasPendingUpdates());

    edit();
    rs.ApplyUpdates();
    EXPECT_FALSE(rs.HasPendingUpdates());
    EXPECT_EQ(db::scalar(conn(), "SELECT COUNT(*) FROM XS_T WHERE ID='D2' AND MC LIKE 'e%'").toInt(), 150);
    EXPECT_DOUBLE_EQ(db::scalar(conn(), "SELECT SL FROM XS_T WHERE ID='D2' AND NB=7").toDouble(), 1.7);
    EXPECT_DOUBLE_EQ(db::scalar(conn(), "SELECT SL FROM XS_T WHERE ID='D2' AND NB=333").toDouble(), 100);
    EXPECT_TRUE(db::scalar(conn(), "SELECT MC FROM XS_T WHERE ID='D2' AND NB=14").isNull());
    EXPECT_EQ(db::scalar(conn(), "SELECT MC FROM XS_T WHERE ID='D2' AND NB=22").toString(), "e22");
    // And the rows as written are the rows as read: a second round saves cleanly.
    for (int r = 0; r < rs.count(); ++r)
        rs.setValue(r, "SL", rs.value(r, "SL").toDouble() + 1);
    rs.ApplyUpdates();
    EXPECT_DOUBLE_EQ(db::scalar(conn(), "SELECT SL FROM XS_T WHERE ID='D2' AND NB=7").toDouble(), 2.7);
}

// Rows that change the same columns are written together: every value, as read and as new, must
// reach the database exactly, whatever its type or characters.
TEST_P(RowSetTest, RowsWrittenTogetherKeepEveryValueExactly)
{
    struct Values {
        QVariant mc, sl, rq;
    };
    const QDateTime leap(QDate(2024, 2, 29), QTime(23, 59, 59));
    const QDateTime old(QDate(1900, 1, 1), QTime(0, 0));
    const QString chinese = QString::fromUtf8("\xE9\x98\xBF\xE8\x8E\xAB\xE8\xA5\xBF\xE6\x9E\x97\xE8\x83\xB6\xE5\x9B\x8A");
    // Each row changes every one of the three columns, so they all go as one group.
    const std::vector<std::pair<Values, Values>> cases = {
        {{"it's", 0.1, leap}, {"a,b,c", 99999.99, old}},
        {{"back\\slash", -3.75, QVariant()}, {"\"quoted\" {braces}", 12345678901234.56, leap}},
        {{QVariant(), QVariant(), old}, {"line\nbreak\ttab", -0.01, QVariant()}},
        {{chinese + ",\"\\", 1.5, leap}, {QVariant(), QVariant(), old.addSecs(1)}},
        {{"NULL", 0.0, QDateTime(QDate(2000, 12, 31), QTime(12, 30, 5))}, {" NULL ", 7.0, leap.addDays(-59)}},
        {{"{1,2}", 2.25, old}, {chinese, 0.0, QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59))}},
    };
    {
        db::Transaction t(conn());
        for (size_t i = 0; i < cases.size(); ++i)
            db::exec(conn(), "INSERT INTO XS_T (ID, NB, MC, SL, RQ) VALUES ('D3', :nb, :mc, :sl, :rq)",
                     {{"nb", int(i)}, {"mc", cases[i].first.mc}, {"sl", cases[i].first.sl}, {"rq", cases[i].first.rq}});
        t.commit();
    }
    RowSet rs(conn());
    auto open = [&] { rs.Open("SELECT * FROM XS_T WHERE ID='D3' ORDER BY NB", {}, "XS_T"); };
    // Writes one side of every case, then checks the table holds exactly that side.
    auto writeAndCheck = [&](bool after) {
        open();
        ASSERT_EQ(rs.count(), int(cases.size()));
        for (int r = 0; r < rs.count(); ++r) {
            const Values& v = after ? cases[size_t(r)].second : cases[size_t(r)].first;
            rs.setValue(r, "MC", v.mc);
            rs.setValue(r, "SL", v.sl);
            rs.setValue(r, "RQ", v.rq);
        }
        rs.ApplyUpdates();
        EXPECT_FALSE(rs.HasPendingUpdates());
        db::Query q(conn(), "SELECT NB, MC, SL, RQ FROM XS_T WHERE ID='D3' ORDER BY NB");
        q.exec();
        for (const auto& [before, now] : cases) {
            const Values& v = after ? now : before;
            ASSERT_TRUE(q.next());
            const int nb = q.value(0).toInt();
            EXPECT_EQ(q.value(1).isNull(), v.mc.isNull()) << nb;
            EXPECT_EQ(q.value(1).toString(), v.mc.toString()) << nb;
            EXPECT_EQ(q.value(2).isNull(), v.sl.isNull()) << nb;
            EXPECT_DOUBLE_EQ(q.value(2).toDouble(), v.sl.toDouble()) << nb;
            EXPECT_EQ(db::toDateTime(q.value(3)), v.rq.toDateTime()) << nb;
        }
    };
    // Forth and back: the second save finds every row by the values the first one wrote.
    writeAndCheck(true);
    writeAndCheck(false);
    writeAndCheck(true);
}

// A list that joins a lookup's name and computes a column shows them, edits them in memory and
// saves through them: only the table's own columns are written and checked.
TEST_P(RowSetTest, JoinedAndComputedColumnsAreShownButNeverWritten)
{
    db::exec(conn(), "INSERT INTO XS_I (MC) VALUES ('kind one')");
    const QVariant kind = db::scalar(conn(), "SELECT ID FROM XS_I");
    db::exec(conn(), "UPDATE XS_T SET ZP=:k", {{"k", kind.toString()}});
    RowSet rs(conn());
    auto open = [&] {
        rs.Open("SELECT XS_T.*, XS_I.MC AS ZPMC, XS_T.SL * 2 AS SL2 FROM XS_T LEFT JOIN XS_I ON "
                "CAST(XS_I.ID AS varchar(20))=XS_T.ZP WHERE XS_T.ID='D1' ORDER BY XS_T.NB",
                {}, "XS_T");
    };
    open();
    ASSERT_EQ(rs.count(), 3);
    EXPECT_EQ(rs.value(0, "ZPMC").toString(), "kind one");
    const int zpmc = rs.columnIndex("ZPMC");

    // A refreshed name alone is nothing to save.
    rs.setValue(0, zpmc, "renamed in memory");
    EXPECT_EQ(rs.state(0), RowSet::State::Unchanged);
    EXPECT_FALSE(rs.HasPendingUpdates());
    // A column added to the set is shown beside the table's and kept through a cancel; a row
    // edited before keeps its edit and its value as read.
    rs.setValue(2, "MC", "dropped");
    rs.AddColumn({"NOTE", "varchar"});
    EXPECT_EQ(rs.state(2), RowSet::State::Modified);
    EXPECT_EQ(rs.originalValue(2, "MC").toString(), "line 3");
    EXPECT_EQ(rs.value(2, "MC").toString(), "dropped");
    EXPECT_EQ(rs.value(0, zpmc).toString(), "renamed in memory");
    EXPECT_TRUE(rs.value(0, "NOTE").isNull());
    rs.setValue(1, "NOTE", "shown only");
    rs.setValue(2, "NOTE", "on an edited row");
    rs.CancelUpdates();
    EXPECT_EQ(rs.value(1, "NOTE").toString(), "shown only");
    EXPECT_TRUE(rs.value(2, "NOTE").isNull()) << "cancelled with the row's edits";
    rs.setValue(2, "NOTE", "again");

    // Edits of two rows (a batch on PostgreSQL), a delete and an insert, each carrying display values.
    rs.setValue(0, "MC", "edited");
    rs.setValue(1, "MC", "edited too");
    rs.setValue(1, "SL2", 123);
    rs.Remove(2);
    const int added = rs.Append();
    rs.setValue(added, "ID", "D1");
    rs.setValue(added, "NB", 8);
    rs.setValue(added, "ZPMC", "not stored");
    rs.setValue(added, "SL2", 4);
    rs.setValue(added, "NOTE", "new");
    ASSERT_TRUE(rs.HasPendingUpdates());
    rs.ApplyUpdates();
    EXPECT_FALSE(rs.HasPendingUpdates());
    EXPECT_EQ(mc(1), "edited");
    EXPECT_EQ(mc(2), "edited too");
    EXPECT_EQ(db::scalar(conn(), "SELECT COUNT(*) FROM XS_T WHERE NB=3").toInt(), 0);
    EXPECT_EQ(db::scalar(conn(), "SELECT COUNT(*) FROM XS_T WHERE NB=8").toInt(), 1);
    EXPECT_EQ(rs.value(0, zpmc).toString(), "renamed in memory") << "the shown name stays as refreshed";
    EXPECT_EQ(rs.value(2, "ZPMC").toString(), "not stored");

    // Saved again after the first save: the display columns never make a false concurrent change.
    rs.setValue(0, "MC", "again");
    rs.setValue(2, "MC", "the new one");
    rs.ApplyUpdates();
    EXPECT_EQ(mc(1), "again");
    EXPECT_EQ(mc(8), "the new one");

    // Another user's change of a stored column is still seen, whatever the display columns hold;
    // the lookup's own table may change freely.
    open();
    rs.setValue(0, "MC", "mine");
    rs.setValue(1, "MC", "mine too");
    auto other = database().connect();
    db::exec(*other, "UPDATE XS_I SET MC='kind renamed'");
    expectRefused(rs, *other, "UPDATE XS_T SET SL=99 WHERE NB=2", "NB=2");
    EXPECT_EQ(mc(1), "again");
    open();
    rs.setValue(0, "MC", "mine");
    rs.Remove(1);
    db::exec(*other, "UPDATE XS_I SET MC='kind renamed again'");
    rs.ApplyUpdates();
    EXPECT_EQ(mc(1), "mine");
    EXPECT_EQ(rows(), 2);
}

TEST_P(RowSetTest, ATableColumnTheCatalogueDoesNotListIsStillWritten)
{
    conn().execute("ALTER TABLE XS_T ADD COLUMN ZDY varchar(10)");
    RowSet rs(conn());
    rs.Open("SELECT XS_T.*, 'x' AS SHOWN FROM XS_T WHERE XS_T.ID='D1' ORDER BY XS_T.NB", {}, "XS_T");
    rs.setValue(0, "ZDY", "mine");
    EXPECT_TRUE(rs.HasPendingUpdates()) << "an edit of a column added outside the catalogue is pending";
    rs.setValue(0, "SHOWN", "y");
    const int added = rs.Append();
    rs.setValue(added, "ID", "D1");
    rs.setValue(added, "NB", 9);
    rs.setValue(added, "ZDY", "new");
    rs.setValue(added, "SHOWN", "z");
    rs.ApplyUpdates();
    EXPECT_EQ(db::scalar(conn(), "SELECT ZDY FROM XS_T WHERE NB=1").toString(), "mine");
    EXPECT_EQ(db::scalar(conn(), "SELECT ZDY FROM XS_T WHERE NB=9").toString(), "new");
}

// The catalogue copy is read once for the connection's row sets, and read again once any
// connection of the program has changed it, or a transaction that changed it has ended.
TEST_P(RowSetTest, TheCatalogueCopyIsReadOnceAndAgainAfterAChange)
{
    const auto caption = [this] {
        RowSet rs(conn());
        open(rs);
        return rs.columns()[rs.columnIndex("SL")].SM;
    };
    ASSERT_EQ(caption(), "数量");
    // Changed behind the layer's back, by another program: the kept copy stands.
    const char* behind = "UPDATE GG_TB_MX SET SM='背后' WHERE TableName='XS_T' AND MC='SL'";
    const db::ConnectParams& p = conn().params();
    if (GetParam() == db::Kind::SQLite) {
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open_v2(p.file.toUtf8().constData(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        sqlite3_busy_timeout(other, 5000);
        EXPECT_EQ(sqlite3_exec(other, behind, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(other);
        sqlite3_close(other);
    } else {
        const QByteArray info = QString("host='%1' port='%2' dbname='%3' user='%4' password='%5'")
                                    .arg(p.host).arg(p.port).arg(p.database, p.user, p.password).toUtf8();
        PGconn* other = PQconnectdb(info.constData());
        PGresult* r = PQexec(other, behind);
        EXPECT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << PQerrorMessage(other);
        PQclear(r);
        PQfinish(other);
    }
    EXPECT_EQ(caption(), "数量") << "read once, not for every row set";

    auto other = database().connect();
    db::exec(*other, "UPDATE GG_TB_MX SET SM='件数' WHERE TableName='XS_T' AND MC='SL'");
    EXPECT_EQ(caption(), "件数") << "another connection of the program changed it";

    {
        db::Transaction t(conn());
        db::exec(conn(), "UPDATE GG_TB_MX SET SM='回滚' WHERE TableName='XS_T' AND MC='SL'");
        EXPECT_EQ(caption(), "回滚") << "the transaction sees its own change";
    }
    EXPECT_EQ(caption(), "件数") << "nothing of the rolled-back change is kept";
}

// A table wider than 64 columns, mostly empty as a medicine's row is: each cell reads back as the
// driver gives it (null cells keep their type), and edits that fill or empty cells on either side
// of the 64th column keep every other cell, in memory and once written.
TEST_P(RowSetTest, AWideRowReadsAsTheDriverGivesItAndKeepsEveryEdit)
{
    const bool pg = GetParam() == db::Kind::PostgreSQL;
    constexpr int kColumns = 70;
    QStringList defs{"ID varchar(10) NOT NULL PRIMARY KEY"};
    for (int c = 1; c < kColumns; ++c)
        defs << QString("C%1 %2").arg(c).arg(c % 3 == 0 ? (pg ? "numeric(12,2)" : "REAL") : c % 5 == 0 ? "integer" : "varchar(20)");
    conn().execute("CREATE TABLE W_T (" + defs.join(", ") + ")");
    // Which cells a row fills: row 1 the odd columns, row 2 every column, row 3 none but C63 and C64.
    auto filled = [](int row, int c) { return row == 2 || (row == 1 && c % 2 == 1) || (row == 3 && (c == 63 || c == 64)); };
    auto valueOf = [](int row, int c) -> QVariant {
        if (c % 3 == 0)
            return row * 100 + c + 0.25;
        if (c % 5 == 0)
            return row * 100 + c;
        return c == 7 ? QString("") : QString("r%1c%2").arg(row).arg(c);  // C7: an empty text, not a null
    };
    for (int row = 1; row <= 3; ++row) {
        QStringList cols{"ID"}, marks{":id"};
        QList<QPair<QString, QVariant>> params{{"id", QString("W%1").arg(row)}};
        for (int c = 1; c < kColumns; ++c)
            if (filled(row, c)) {
                cols << QString("C%1").arg(c);
                marks << QString(":c%1").arg(c);
                params.append({QString("c%1").arg(c), valueOf(row, c)});
            }
        db::exec(conn(), "INSERT INTO W_T (" + cols.join(',') + ") VALUES (" + marks.join(',') + ")", params);
    }
    const QString sql = "SELECT * FROM W_T ORDER BY ID";
    auto expectAsTheDriver = [&](RowSet& rs, const char* when) {
        db::Query q(conn(), sql);
        q.exec();
        for (int row = 0; row < rs.count(); ++row) {
            ASSERT_TRUE(q.next()) << when;
            for (int c = 0; c < kColumns; ++c) {
                const QVariant want = q.value(c), got = rs.value(row, c);
                EXPECT_EQ(got.isNull(), want.isNull()) << when << " row " << row << " column " << c;
                EXPECT_EQ(got.typeId(), want.typeId()) << when << " row " << row << " column " << c;
                EXPECT_EQ(got, want) << when << " row " << row << " column " << c;
            }
        }
        EXPECT_FALSE(q.next()) << when;
    };
    RowSet rs(conn());
    rs.Open(sql, {}, "W_T", {"ID"});
    ASSERT_EQ(rs.count(), 3);
    expectAsTheDriver(rs, "as read");
    EXPECT_EQ(rs.value(0, "C7").toString(), "");
    EXPECT_FALSE(rs.value(0, "C7").isNull());
    EXPECT_TRUE(rs.value(0, "C2").isNull());

    // Fill and empty cells around the 64th column, in rows that were full, half and nearly empty.
    const struct {
        int row, column;
        QVariant value;
    } edits[] = {{0, 2, "filled"}, {0, 63, QVariant()}, {0, 64, 64}, {1, 69, "last"}, {1, 1, QVariant()},
                 {2, 63, QVariant()}, {2, 64, QVariant()}, {2, 65, 7}, {2, 66, 2}};
    for (const auto& e : edits)
        rs.setValue(e.row, e.column, e.value);
    EXPECT_TRUE(rs.HasPendingUpdates());
    auto expectEdited = [&](RowSet& set, const char* when) {
        for (int row = 0; row < 3; ++row)
            for (int c = 1; c < kColumns; ++c) {
                QVariant want = filled(row + 1, c) ? valueOf(row + 1, c) : QVariant();
                for (const auto& e : edits)
                    if (e.row == row && e.column == c)
                        want = e.value;
                const QVariant got = set.value(row, c);
                EXPECT_EQ(got.isNull(), want.isNull()) << when << " row " << row << " column " << c;
                if (want.isNull())
                    continue;
                if (c % 3 == 0)
                    EXPECT_DOUBLE_EQ(got.toDouble(), want.toDouble()) << when << " row " << row << " column " << c;
                else
                    EXPECT_EQ(got.toString(), want.toString()) << when << " row " << row << " column " << c;
            }
    };
    expectEdited(rs, "edited");
    rs.ApplyUpdates();
    EXPECT_FALSE(rs.HasPendingUpdates());
    expectEdited(rs, "saved");
    RowSet again(conn());
    again.Open(sql, {}, "W_T", {"ID"});
    expectEdited(again, "read again");
    expectAsTheDriver(again, "read again");

    // A cancelled edit brings back the value as read; a column added in memory is null in every row.
    again.setValue(0, 3, 9.75);
    again.CancelUpdates();
    EXPECT_DOUBLE_EQ(again.value(0, 3).toDouble(), valueOf(1, 3).toDouble());
    for (int n = 0; n < 60; ++n)
        again.AddColumn(RowSet::Column{QString("X%1").arg(n), "varchar"});
    EXPECT_TRUE(again.value(2, kColumns + 59).isNull());
    again.setValue(2, kColumns + 59, "x");
    EXPECT_EQ(again.value(2, kColumns + 59).toString(), "x");
    expectEdited(again, "columns added");
}

// A read that fails part-way through its rows fails as a whole, and the statement read as a
// stream serves a nested read of the same text afterwards.
TEST_P(RowSetTest, AReadThatFailsPartWayThrowsAndTheStatementStaysUsable)
{
    conn().execute("CREATE TABLE N_T (N integer NOT NULL PRIMARY KEY)");
    {
        db::Transaction t(conn());
        for (int n = 1; n <= 1000; ++n)
            db::exec(conn(), "INSERT INTO N_T (N) VALUES (:n)", {{"n", n}});
        t.commit();
    }
    // Row 250 cannot be computed: a division by zero on PostgreSQL, an integer overflow on SQLite.
    // Row 800 comes after the rows the driver reads ahead (read in the table's order).
    for (const int bad : {250, 800}) {
        const QString failing = GetParam() == db::Kind::PostgreSQL
                                    ? QString("SELECT N, 1/(N-%1) AS Q FROM N_T").arg(bad)
                                    : QString("SELECT N, CASE WHEN N=%1 THEN abs(-9223372036854775807-1) ELSE N END AS Q FROM N_T").arg(bad);
        RowSet rs(conn());
        EXPECT_THROW(rs.Open(failing), db::DbError) << bad;
        EXPECT_EQ(rs.count(), 0) << "a failed read leaves no rows: " << bad;
        EXPECT_TRUE(rs.columns().isEmpty()) << bad;
    }

    RowSet rs(conn());
    const QString sql = "SELECT N FROM N_T WHERE N <= 300 ORDER BY N";
    rs.Open(sql);
    EXPECT_EQ(rs.count(), 300);
    int rows = 0;
    db::Query outer(conn(), sql);
    outer.exec();
    while (outer.next()) {
        ++rows;
        if (rows == 1) {
            db::Query inner(conn(), "SELECT COUNT(*) FROM N_T");
            inner.exec();
            ASSERT_TRUE(inner.next());
        }
    }
    EXPECT_EQ(rows, 300);
}

// Every kind of column a set reads, nulls in each, texts repeated and not, computed columns, and
// enough rows to fill many of the blocks rows are packed into: each value is the driver's own,
// as read through its value(), type and null included (a date-time column's as a date-time).
// Rows kept after the others are gone still read right.
TEST_P(RowSetTest, EveryKindOfColumnReadsAsTheDriverGivesIt)
{
    const bool pg = GetParam() == db::Kind::PostgreSQL;
    conn().execute(pg ? "CREATE TABLE T_ALL (ID varchar(10) NOT NULL PRIMARY KEY, I integer, B bigint, S smallint, "
                        "N numeric(16,4), F double precision, R real, L boolean, D date, TS timestamp, TM time, "
                        "BY bytea, TX text, M varchar(20))"
                      : "CREATE TABLE T_ALL (ID varchar(10) NOT NULL PRIMARY KEY, I integer, B bigint, S smallint, "
                        "N numeric(16,4), F double, R real, L boolean, D date, TS datetime, TM time, BY blob, "
                        "TX text, M integer)");
    constexpr int kRows = 3000;
    {
        db::Transaction t(conn());
        db::Query ins(conn(), "INSERT INTO T_ALL (ID, I, B, S, N, F, R, L, D, TS, TM, BY, TX, M) VALUES "
                              "(:id, :i, :b, :s, :n, :f, :r, :l, :d, :ts, :tm, :by, :tx, :m)");
        for (int r = 0; r < kRows; ++r) {
            const auto unless = [](bool null, const QVariant& v) { return null ? QVariant() : v; };
            // On SQLite M holds an integer, a text and a real by turns, as its storage allows.
            const QVariant m = r % 4 == 0 ? (pg ? QVariant("5") : QVariant(5))
                               : r % 4 == 1 ? QVariant("five")
                               : r % 4 == 2 ? (pg ? QVariant("2.5") : QVariant(2.5))
                                            : QVariant();
            const QString tx = r % 3 == 0 ? QString() : r % 3 == 1 ? QString("类别%1").arg(r % 5) : QString("第%1行的说明").arg(r);
            ins.bind("id", QString("R%1").arg(r, 4, 10, QChar('0')))
                .bind("i", unless(r % 7 == 1, r - 1500))
                .bind("b", unless(r % 7 == 2, 5000000000LL * (r % 3) + r))
                .bind("s", unless(r % 7 == 3, r % 300))
                .bind("n", unless(r % 7 == 4, r * 1.25 + 0.0001 * (r % 10)))
                .bind("f", unless(r % 7 == 5, r / 3.0))
                .bind("r", unless(r % 7 == 6, r * 0.5))
                .bind("l", unless(r % 5 == 0, r % 2 == 0))
                .bind("d", unless(r % 6 == 0, QDate(2024, 1, 1).addDays(r % 400)))
                .bind("ts", unless(r % 6 == 1, QDateTime(QDate(2023, 12, 31).addDays(r % 50), QTime(r % 24, r % 60, 7))))
                .bind("tm", unless(r % 6 == 2, QTime(r % 24, 30, 15)))
                .bind("by", unless(r % 6 == 3, r % 6 == 4 ? QByteArray("") : QByteArray("\0\xff" "b", 3) + QByteArray::number(r)))
                .bind("tx", unless(r % 9 == 0, r % 9 == 3 ? QString("") : tx))
                .bind("m", m)
                .exec();
        }
        t.commit();
    }
    const QString all = "SELECT T_ALL.*, I*2 AS E, NULL AS Z, 'k' AS K, CASE WHEN I IS NULL THEN NULL ELSE TX END AS C "
                        "FROM T_ALL ORDER BY ID";
    RowSet rs(conn());
    rs.Open(all);
    ASSERT_EQ(rs.count(), kRows);
    expectAsTheDriver(rs, all, kRows, "read");

    // The catalogue types a set's columns: a date-time read as text on SQLite is one.
    RowSet lines(conn());
    open(lines);
    ASSERT_EQ(lines.count(), 3);
    expectAsTheDriver(lines, "SELECT * FROM XS_T WHERE ID='D1' ORDER BY NB", 3, "catalogued");
    EXPECT_EQ(lines.value(0, "RQ").typeId(), QMetaType::QDateTime);

    // Edited and set back (the second time the row's cells are its own), then every row after
    // the tenth dropped: the rows left still read right, those packed with the dropped ones too.
    const QVariant asRead = rs.value(5, "TX");
    rs.setValue(5, "TX", "a");
    EXPECT_EQ(rs.value(5, "TX").toString(), "a");
    EXPECT_EQ(rs.originalValue(5, "TX"), asRead);
    rs.setValue(5, "TX", asRead);
    rs.setValue(2990, "I", 1);
    rs.RemoveFrom(10);
    rs.MergeChangeLog();
    ASSERT_EQ(rs.count(), 10);
    expectAsTheDriver(rs, all, 10, "left");
}

// A row too wide to share a block with others (most cells empty) reads and edits the same.
TEST_P(RowSetTest, ARowTooWideToShareABlockReadsAndEditsTheSame)
{
    constexpr int kColumns = 700;
    QStringList defs{"ID varchar(10) NOT NULL PRIMARY KEY"};
    for (int c = 1; c < kColumns; ++c)
        defs << QString("C%1 %2").arg(c).arg(c % 2 ? "integer" : "varchar(10)");
    conn().execute("CREATE TABLE X_T (" + defs.join(", ") + ")");
    // W1 fills every tenth column, W2 every column; W3 none.
    for (int row = 1; row <= 3; ++row) {
        QStringList cols{"ID"}, marks{":id"};
        QList<QPair<QString, QVariant>> params{{"id", QString("W%1").arg(row)}};
        for (int c = 1; c < kColumns; ++c)
            if (row == 2 || (row == 1 && c % 10 == 0)) {
                cols << QString("C%1").arg(c);
                marks << QString(":c%1").arg(c);
                params.append({QString("c%1").arg(c), c % 2 ? QVariant(row * 1000 + c) : QVariant(QString("t%1").arg(c))});
            }
        db::exec(conn(), "INSERT INTO X_T (" + cols.join(',') + ") VALUES (" + marks.join(',') + ")", params);
    }
    const QString sql = "SELECT * FROM X_T ORDER BY ID";
    RowSet rs(conn());
    rs.Open(sql, {}, "X_T", {"ID"});
    ASSERT_EQ(rs.count(), 3);
    expectAsTheDriver(rs, sql, 3, "read");
    rs.setValue(0, kColumns - 1, 5);
    rs.setValue(1, 2, QVariant());
    rs.setValue(2, 640, "x");
    rs.ApplyUpdates();
    RowSet again(conn());
    again.Open(sql, {}, "X_T", {"ID"});
    EXPECT_EQ(again.value(0, kColumns - 1).toInt(), 5);
    EXPECT_TRUE(again.value(1, 2).isNull());
    EXPECT_EQ(again.value(2, 640).toString(), "x");
    expectAsTheDriver(again, sql, 3, "read again");
}

INSTANTIATE_BOTH_KINDS(RowSetTest);
