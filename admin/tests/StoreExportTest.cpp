/*
 * Exports a store's documents of a date range, optionally with partners and cards, into a separate
 * file and compares what the file holds with what was planted. Tests insert rows with document,
 * choose tables with tick, run exportRange and read back through inFile, which verifies the file
 * with the same key and store number before it queries it. The exports of one test all go to the
 * same path, so a later one has to replace the earlier.
 */
#include "exchange/BaseDataTransfer.h"
#include "TestDatabase.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace exchange;

namespace {

const QString kKey = QStringLiteral("chain key");
const QDate kDay(2026, 6, 15);

// Gives each row as its cells joined with a bar, such as "S1|1". The rows are sorted here because
// the queries name no order.
QStringList rows(db::Connection& c, const QString& sql)
{
    db::Query q(c, sql);
    q.exec();
    QStringList out;
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < q.columnCount(); ++i)
            cells << q.value(i).toString();
        out << cells.join(u'|');
    }
    out.sort();
    return out;
}

class StoreExportTest : public testkit::BothKinds {
protected:
    StoreExportTest() : BothKinds(testkit::Contents::BaseData) {}

    void document(const QString& kind, const QString& id, const QDateTime& rq, const QString& sh = "T")
    {
        // A table name cannot be a bound parameter, so kind is pasted into the statement as a
        // prefix; the values are bound.
        db::exec(conn(), "insert into " + kind + "_ZB (ID, RQ, SH) values (:id, :rq, :sh)", {{"id", id}, {"rq", rq}, {"sh", sh}});
        db::exec(conn(), "insert into " + kind + "_MX (ID, NB, YPBM) values (:id, 1, 'Y1')", {{"id", id}});
        // BSD documents get no _JS row, and the first test expects no such table for them in the
        // file.
        if (kind != "BSD")
            db::exec(conn(), "insert into " + kind + "_JS (ID, XH) values (:id, 1)", {{"id", id}});
        if (kind == "XSD" || kind == "XTD")
            db::exec(conn(), "insert into YB_JSXX (DJLX, DJID) values (:k, :id)", {{"k", kind}, {"id", id}});
    }

    void tick(const QStringList& tables)
    {
        // Clears every tick first, so the ticks the base data brings along do not count. An empty
        // list leaves no document table chosen.
        db::exec(conn(), "update GG_TB_ZB set IsExecute='F'");
        for (const QString& t : tables)
            db::exec(conn(), "update GG_TB_ZB set IsExecute='T' where TableName=:t", {{"t", t}});
    }

    // Both dates belong to the range. A share of 1 exports everything; the store number has to
    // match the one inFile verifies.
    Outcome exportRange(const QDate& from, const QDate& to, bool partners = false, double share = 1)
    {
        return ExportBusinessData(conn(), file(), TickedTables(conn(), TableList::Business), {from, to}, partners, share, {"0002", kKey});
    }

    // The file as the head office opens it: verified as this store's business data first.
    QStringList inFile(const QString& sql)
    {
        ExchangeReader r;
        // Open and Verify report a problem by returning one, so an empty result means success.
        EXPECT_FALSE(r.Open(file()));
        const std::optional<Problem> p = r.Verify(FileKind::BusinessData, kKey, QString("0002"));
        EXPECT_FALSE(p) << (p ? p->reason.toStdString() : "");
        // After a failed verification the list is empty, so the caller's comparison fails too
        // instead of querying a rejected file.
        return p ? QStringList() : rows(r.file(), sql);
    }

    QString file() const { return dir_.filePath("BusinessData0002.db"); }
    QTemporaryDir dir_;
};

TEST_P(StoreExportTest, TheRangeTakesWholeDaysOfApprovedDocuments)
{
    // The range is 15 to 16 June. S1 at its first second and S2 at its last are in; S3, one second
    // before it, and S5, one second after it, are out.
    document("XSD", "S1", QDateTime(kDay, QTime(0, 0, 0)));
    document("XSD", "S2", QDateTime(kDay.addDays(1), QTime(23, 59, 59)));
    document("XSD", "S3", QDateTime(kDay.addDays(-1), QTime(23, 59, 59)));  // before
    document("XSD", "S4", QDateTime(kDay, QTime(12, 0)), "F");              // not approved
    document("XSD", "S5", QDateTime(kDay.addDays(2), QTime(0, 0, 0)));      // after
    document("XTD", "T1", QDateTime(kDay, QTime(10, 0)));
    document("BSD", "B1", QDateTime(kDay, QTime(10, 0)));
    // Only the header tables are ticked; the detail, _JS and insurance rows have to follow from
    // them.
    tick({"XSD_ZB", "XTD_ZB", "BSD_ZB"});
    const QString before = rows(conn(), "select ID, SH from XSD_ZB").join(',');
    const Outcome out = exportRange(kDay, kDay.addDays(1));
    ASSERT_TRUE(out.ok()) << (out.stop ? out.stop->reason.toStdString() : "");
    EXPECT_EQ(inFile("select ID from XSD_ZB"), QStringList({"S1", "S2"}));
    EXPECT_EQ(inFile("select ID, NB from XSD_MX"), QStringList({"S1|1", "S2|1"}));
    EXPECT_EQ(inFile("select ID, XH from XSD_JS"), QStringList({"S1|1", "S2|1"}));
    EXPECT_EQ(inFile("select DJLX, DJID from YB_JSXX"), QStringList({"XSD|S1", "XSD|S2", "XTD|T1"}))
        << "the two kinds share one insurance table";
    EXPECT_EQ(inFile("select ID from BSD_MX"), QStringList({"B1"}));
    // The file is an SQLite database whichever kind the source is, so sqlite_master can be asked
    // on both.
    EXPECT_EQ(inFile("select count(*) from sqlite_master where name='BSD_JS'"), QStringList({"0"})) << "no flag, no table";
    // Each table adds its line and then an empty one to the log.
    EXPECT_EQ(out.log, QStringList({"销售出库单: 2 条", "", "销售退货单: 1 条", "", "报损单: 1 条", ""}));
    EXPECT_EQ(rows(conn(), "select ID, SH from XSD_ZB").join(','), before) << "the export only reads";

    // The same range again: the file replaced, the same rows in it.
    ASSERT_TRUE(exportRange(kDay, kDay.addDays(1)).ok());
    EXPECT_EQ(inFile("select ID from XSD_ZB"), QStringList({"S1", "S2"}));
}

TEST_P(StoreExportTest, AShareBelowOneTakesTheFirstWholePart)
{
    // Inserted out of order, so that "first" must mean lowest ID and not first inserted.
    for (const char* id : {"S5", "S3", "S1", "S4", "S2"})
        document("XSD", id, QDateTime(kDay, QTime(9, 0)));
    tick({"XSD_ZB"});
    // Of 5 documents a share of 0.5 gives 2.5, cut to 2: S1 and S2. A share of 0.1 gives 0.5,
    // which leaves no whole document, and then all 5 are exported. Only a share below one logs the
    // "n/5" form.
    const struct {
        double share;
        QStringList ids;
        QString log;
    } cases[] = {
        {0.5, {"S1", "S2"}, "销售出库单: 导出 2/5 条"},
        {0.1, {"S1", "S2", "S3", "S4", "S5"}, "销售出库单: 导出 5/5 条"},
        {1.0, {"S1", "S2", "S3", "S4", "S5"}, "销售出库单: 5 条"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.share);
        const Outcome out = exportRange(kDay, kDay, false, c.share);
        ASSERT_TRUE(out.ok());
        EXPECT_EQ(inFile("select ID from XSD_ZB"), c.ids);
        EXPECT_EQ(out.log.value(0), c.log);
    }
}

TEST_P(StoreExportTest, PartnersAndCardsOfTheRange)
{
    const auto partner = [&](const char* bm, const QDateTime& at) {
        db::exec(conn(), "insert into BM_WLDW (BM, MC, DJRQ) values (:b, :b, :d)", {{"b", bm}, {"d", at}});
    };
    const auto card = [&](const char* no, const QDateTime& at) {
        db::exec(conn(), "insert into HY_CARD (CARD, FKRQ) values (:c, :d)", {{"c", no}, {"d", at}});
    };
    // The last second of the day is in the range for partners, as the first is for cards below.
    partner("W1", QDateTime(kDay, QTime(23, 59, 59)));
    partner("W0", QDateTime(kDay.addDays(-1), QTime(23, 0)));  // before the range
    card("C1", QDateTime(kDay, QTime(0, 0)));
    card("C2", QDateTime(kDay.addDays(1), QTime(0, 0)));  // after it
    // With no document table ticked, the log holds the partner and card lines alone.
    tick({});
    const Outcome out = exportRange(kDay, kDay, true);
    ASSERT_TRUE(out.ok());
    EXPECT_EQ(inFile("select BM from BM_WLDW"), QStringList({"W1"}));
    EXPECT_EQ(inFile("select CARD from HY_CARD"), QStringList({"C1"}));
    EXPECT_EQ(out.log, QStringList({"往来单位: 1 条", "", "会员卡: 1 条", ""}));
    // Without the box neither table is in the file.
    ASSERT_TRUE(exportRange(kDay, kDay, false).ok());
    // The previous export put both tables into the same path, so this also shows that nothing of
    // the old file survives.
    EXPECT_EQ(inFile("select count(*) from sqlite_master where name in ('BM_WLDW', 'HY_CARD')"), QStringList({"0"}));
}

INSTANTIATE_BOTH_KINDS(StoreExportTest);

}  // namespace
