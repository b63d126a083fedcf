/*
 * Checks the purchase, sales and reservation record lists and the borrowed and lent lists, all
 * read for one medicine into a ResultTable. The fixture's helpers write headers and lines straight
 * into the document tables, then records() or lending() fills a new table, and ids() or
 * lendingRows() reduces it to short strings for comparison. The two families place their totals
 * row differently, last in the records and first in the lending lists, so the helpers skip
 * different rows. Rights are set through the shared dm before a table is read.
 */
#include "StockRecords.h"

#include "session/DMForm.h"
#include "db/Db.h"
#include "report/ResultTable.h"
#include "DataModuleTest.h"
#include "ReportTestData.h"

#include <QVariantMap>

namespace {

const QString kTotals = QStringLiteral("合  计");

// Departments 01, 0101 (below 01) and 02; medicines Y1 and Y2. Documents are written straight into
// their tables, each header with one or more lines.
class StockRecordsTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        testdata::InsertDepartments(conn());
        db::exec(conn(), "INSERT INTO BM_YP (BM, MC, JP, LB) VALUES ('Y1', '阿莫西林', 'AMXL', '01'), "
                         "('Y2', '阿司匹林', 'ASPL', '01')");
    }
    // A row of a table from its values by column (the columns are the test's own constants).
    void insert(const QString& table, const QVariantMap& values)
    {
        // Columns and placeholders come from the same pass over the map, so they stay in step. The
        // values are bound, which lets a test store texts such as "P%" unchanged; table and column
        // names are concatenated. The map must hold at least one value to give a valid statement.
        QStringList columns, params;
        QList<QPair<QString, QVariant>> bound;
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            columns << it.key();
            params << u':' + it.key();
            bound.append({it.key(), it.value()});
        }
        db::exec(conn(), "INSERT INTO " + table + " (" + columns.join(", ") + ") VALUES (" + params.join(", ") + ")",
                 bound);
    }
    // A header of kind (RKD, XSD, XDD, ORD, OCD, QCKCD) with the usual columns, and more.
    void header(const QString& kind, const QString& id, const QString& rq, const QString& dept, QVariantMap more = {})
    {
        // The map is a copy, so the caller's stays as it was. These four columns replace whatever
        // the caller passed, while SH and DWMC below are defaults that a test can override.
        more.insert("ID", id);
        more.insert("RQ", rq);
        more.insert("BMBM", dept);
        more.insert("BMMC", "部门" + dept);
        if (!more.contains("SH"))
            more.insert("SH", "T");
        // Opening stock gets neither a partner nor a handler here, and the lending test later
        // expects an empty DWMC on its rows.
        if (kind != "QCKCD") {
            if (!more.contains("DWMC"))
                more.insert("DWMC", "往来" + id);
            more.insert("JBRMC", "经办" + id);
        }
        more.insert("BZ", "备注" + id);
        insert(kind + "_ZB", more);
    }
    // The document number and line number are set last and win over the same keys in the values. A
    // line is tied to its header by ID alone, so both calls must use the same kind and id.
    void line(const QString& kind, const QString& id, int nb, const QString& drug, QVariantMap values)
    {
        values.insert("ID", id);
        values.insert("NB", nb);
        values.insert("XH", nb);
        values.insert("YPBM", drug);
        insert(kind + "_MX", values);
    }
    // A one-line purchase or sales document of Y1.
    void sold(const QString& kind, const QString& id, const QString& rq, double sl, const QString& dept = "01",
              const QString& batch = "P1", const QString& warehouse = "K1", const QString& sh = "T")
    {
        header(kind, id, rq, dept, {{"SH", sh}});
        // The sums follow from the quantity: for sl 2, JE is 3, SE 0.4 and HJ 3.4. A test can
        // therefore work out the totals from quantities alone.
        line(kind, id, 1, "Y1",
             {{"SL", sl}, {"DJ", 1.5}, {"JE", sl * 1.5}, {"SE", sl * 0.2}, {"HJ", sl * 1.7}, {"SCPH", batch},
              {"CKBM", warehouse}});
    }
    // A one-line sales order of Y1 with its delivered quantity.
    void ordered(const QString& id, const QString& rq, double sl, double delivered, const QString& sh = "T")
    {
        header("XDD", id, rq, "01", {{"SH", sh}});
        // The undelivered quantity is derived, so an order of 5 with 2 delivered stores WFSL 3,
        // and one delivered in full stores 0.
        line("XDD", id, 1, "Y1", {{"SL", sl}, {"YFSL", delivered}, {"WFSL", sl - delivered}});
    }

    // "%" stands for no restriction in each of the three filters. The end is a bare date, so it is
    // up to the reading code to take in the whole of 30 June. For reservations the batch field
    // carries an order number instead.
    static RecordRequest june(const QString& dept = "%", const QString& warehouse = "%", const QString& batch = "%")
    {
        RecordRequest r;
        r.department = dept;
        r.warehouse = warehouse;
        r.medicine = "Y1";
        r.batch = batch;
        r.from = QDate(2026, 6, 1);
        r.to = QDate(2026, 6, 30);
        return r;
    }
    // Each call builds a new table that the caller owns, so no rows or filters remain from an
    // earlier read.
    std::unique_ptr<ResultTable> records(RecordKind kind, const RecordRequest& r)
    {
        auto t = std::make_unique<ResultTable>(conn());
        t->AddColumns(RecordColumns(kind));
        ReadRecords(*dm, *t, kind, r);
        return t;
    }
    // The numbers of the rows before the totals row, which must be the last.
    static QStringList ids(const ResultTable& t)
    {
        QStringList out;
        // The count is tested first, so an empty table never leads to a question about row -1.
        // EXPECT is used because ASSERT cannot appear in a function that returns a value.
        EXPECT_TRUE(t.count() > 0 && t.isTotalsRow(t.count() - 1)) << "the totals row ends the list";
        // Comparing r + 1 with the count leaves out the last row and also copes with a count of 0.
        for (int r = 0; r + 1 < t.count(); ++r)
            out << t.value(r, "ID").toString();
        return out;
    }
    std::unique_ptr<ResultTable> lending(LendingKind kind, const QString& dept = "%", const QString& warehouse = "%",
                                         const QString& batch = "%")
    {
        // There is no date range here: the lists cover all dates, and the medicine is fixed to Y1.
        auto t = std::make_unique<ResultTable>(conn());
        t->AddColumns(LendingColumns(kind));
        ReadLendingRecords(*dm, *t, kind, dept, warehouse, "Y1", batch);
        return t;
    }
    // "LX ID quantity" of each listed row after the totals row.
    static QStringList lendingRows(const ResultTable& t, const QString& moved, const QString& returned)
    {
        QStringList out;
        // Starts at 1 because row 0 holds the totals in these lists.
        for (int r = 1; r < t.count(); ++r) {
            const QVariant m = t.value(r, moved), b = t.value(r, returned);
            // The first number is the SORT column. A null quantity prints nothing while a stored 0
            // prints "0", so "0 Q1 0" is an opening line with nothing borrowed and "2 O2 /2" is a
            // pure return.
            out << QString("%1 %2 %3%4")
                       .arg(t.value(r, "SORT").toInt())
                       .arg(t.value(r, "ID").toString())
                       .arg(m.isNull() ? "" : QString::number(m.toDouble()))
                       .arg(b.isNull() ? "" : "/" + QString::number(b.toDouble()));
        }
        return out;
    }
};

TEST_P(StockRecordsTest, EveryMemberTakesTheWholeLastDayAndNothingOutsideTheRange)
{
    // A and F lie one second outside June at either end, and B and E on its first and last second.
    // C to E share the last day, so a limit at midnight would lose D and E.
    for (const char* kind : {"RKD", "XSD"}) {
        sold(kind, QString(kind) + "-A", "2026-05-31 23:59:59", 1);
        sold(kind, QString(kind) + "-B", "2026-06-01 00:00:00", 2);
        sold(kind, QString(kind) + "-C", "2026-06-30 00:00:00", 3);
        sold(kind, QString(kind) + "-D", "2026-06-30 12:34:56", 4);
        sold(kind, QString(kind) + "-E", "2026-06-30 23:59:59", 5);
        sold(kind, QString(kind) + "-F", "2026-07-01 00:00:00", 6);
    }
    // Nothing is delivered on these orders, so WFSL equals the ordered quantity and the same
    // expected sum serves all three kinds.
    ordered("XDD-A", "2026-05-31 23:59:59", 1, 0);
    ordered("XDD-B", "2026-06-01 00:00:00", 2, 0);
    ordered("XDD-C", "2026-06-30 00:00:00", 3, 0);
    ordered("XDD-D", "2026-06-30 12:34:56", 4, 0);
    ordered("XDD-E", "2026-06-30 23:59:59", 5, 0);
    ordered("XDD-F", "2026-07-01 00:00:00", 6, 0);
    struct Case {
        RecordKind kind;
        const char* prefix;
        QStringList letters;  // in the member's order
    };
    // Purchases and sales list the newest first, reservations the oldest first.
    const QList<Case> cases = {{RecordKind::Purchase, "RKD", {"E", "D", "C", "B"}},
                               {RecordKind::Sales, "XSD", {"E", "D", "C", "B"}},
                               {RecordKind::Reservation, "XDD", {"B", "C", "D", "E"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefix);
        const auto t = records(c.kind, june());
        QStringList expected;
        for (const QString& l : c.letters)
            expected << QString(c.prefix) + "-" + l;
        EXPECT_EQ(ids(*t), expected);
        const int last = t->count() - 1;
        // Reservations total the undelivered quantity, the others the moved one. Either way B to E
        // give 2 + 3 + 4 + 5 = 14; A would add 1 and F 6.
        const QString sum = c.kind == RecordKind::Reservation ? "WFSL" : "SL";
        EXPECT_EQ(t->value(last, "ID").toString(), kTotals);
        EXPECT_DOUBLE_EQ(t->value(last, sum).toDouble(), 14);
        // The first row is E for the newest-first lists and B for reservations, hence the two
        // dates. The time used for sorting is gone from the shown value.
        EXPECT_EQ(t->value(0, "RQ").toString(), c.kind == RecordKind::Reservation ? "2026-06-01" : "2026-06-30")
            << "shown by day";
    }
}

TEST_P(StockRecordsTest, ABatchIsOneBatchTakenLiterallyAndTheScopeNarrowsByDepartmentAndWarehouse)
{
    // The quantities are powers of two, so each total identifies the lines in it: 23 is 16 + 4 + 2
    // + 1, that is R5, R3, R2 and R1. The unapproved 32 and the other medicine's 64 would show up
    // at once.
    sold("RKD", "R1", "2026-06-02 10:00:00", 1, "01", "P1", "K1");
    sold("RKD", "R2", "2026-06-03 10:00:00", 2, "01", "P_1", "K1");
    sold("RKD", "R3", "2026-06-04 10:00:00", 4, "0101", "PX1", "K2");
    sold("RKD", "R4", "2026-06-05 10:00:00", 8, "02", "P%", "K1");
    sold("RKD", "R5", "2026-06-06 10:00:00", 16, "0101", "", "K1");
    sold("RKD", "R6", "2026-06-07 10:00:00", 32, "01", "P1", "K1", "F");  // never: not approved
    header("RKD", "R7", "2026-06-08 10:00:00", "01");
    line("RKD", "R7", 1, "Y2", {{"SL", 64}, {"SCPH", "P1"}, {"CKBM", "K1"}});  // another medicine
    struct Case {
        const char* name;
        QString clerkDepts;  // empty: the administrator
        QString dept, warehouse, batch;
        QStringList ids;
        double sl;
    };
    // Read as a pattern, "P_1" would also match PX1 and give 6, and "P%" would match four batches
    // and give 15. Only a lone "%" means every batch, and an empty text means the lines whose
    // batch is empty. A warehouse narrows the list even without a department, unlike in the
    // movement report.
    const QList<Case> cases = {
        {"every batch", {}, "%", "%", "%", {"R5", "R4", "R3", "R2", "R1"}, 31},
        {"one batch", {}, "%", "%", "P1", {"R1"}, 1},
        {"an underscore is itself", {}, "%", "%", "P_1", {"R2"}, 2},
        {"a percent sign is itself", {}, "%", "%", "P%", {"R4"}, 8},
        {"the empty batch", {}, "%", "%", "", {"R5"}, 16},
        {"no such batch", {}, "%", "%", "Q", {}, 0},
        {"a department and those under it", {}, "01", "%", "%", {"R5", "R3", "R2", "R1"}, 23},
        {"a department below", {}, "0101", "%", "%", {"R5", "R3"}, 20},
        {"a wildcard in the department is itself", {}, "0_", "%", "%", {}, 0},
        {"permitted departments only", "'02'", "%", "%", "%", {"R4"}, 8},
        {"a warehouse", {}, "01", "K2", "%", {"R3"}, 4},
        {"a warehouse under every department", {}, "%", "K1", "%", {"R5", "R4", "R2", "R1"}, 27},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // dm is shared by all the cases, so the login is set anew for each one. Otherwise the
        // clerk's restriction to 02 would still apply in the cases after it.
        if (c.clerkDepts.isEmpty()) {
            dm->LoginName = "admin";
        } else {
            dm->LoginName = "clerk";
            dm->OperatorCode = "clerk";
            // The permitted departments are a list of quoted codes, so the quotes belong to the
            // value.
            dm->DeptRights = c.clerkDepts;
        }
        const auto t = records(RecordKind::Purchase, june(c.dept, c.warehouse, c.batch));
        EXPECT_EQ(ids(*t), c.ids);
        EXPECT_DOUBLE_EQ(t->value(t->count() - 1, "SL").toDouble(), c.sl);
    }
}

TEST_P(StockRecordsTest, TheTotalsRowSumsTheLinesAndStandsAloneWithZerosWhenThereAreNone)
{
    for (const RecordKind kind : {RecordKind::Purchase, RecordKind::Sales, RecordKind::Reservation}) {
        const auto t = records(kind, june());
        // Without any document there is still one row, and the checks below read row 0.
        ASSERT_EQ(t->count(), 1);
        EXPECT_TRUE(t->isTotalsRow(0));
        EXPECT_EQ(t->value(0, "ID").toString(), kTotals);
        EXPECT_TRUE(t->value(0, "DWMC").isNull());
        for (const char* f : kind == RecordKind::Reservation ? QList<const char*>{"WFSL"}
                                                             : QList<const char*>{"SL", "JE", "SE", "HJ"}) {
            // A null also converts to 0, so the null check has to stand beside the comparison to
            // prove that a real zero is there.
            EXPECT_FALSE(t->value(0, f).isNull()) << f;
            EXPECT_DOUBLE_EQ(t->value(0, f).toDouble(), 0) << f;
        }
    }
    // Two lines of one document and one of another: four sums, the price not summed.
    header("XSD", "S1", "2026-06-10 09:00:00", "01");
    // With S2's 3, 4.5, 0.6 and 5.1 from sold(), the sums are SL 1.25 + 2 + 3 = 6.25, JE 3.13 + 5
    // + 4.5 = 12.63, SE 1.66 and HJ 14.29.
    line("XSD", "S1", 1, "Y1", {{"SL", 1.25}, {"DJ", 2.5}, {"JE", 3.13}, {"SE", 0.41}, {"HJ", 3.54}, {"SCPH", "P"}});
    line("XSD", "S1", 2, "Y1", {{"SL", 2}, {"DJ", 2.5}, {"JE", 5}, {"SE", 0.65}, {"HJ", 5.65}, {"SCPH", "P"}});
    sold("XSD", "S2", "2026-06-11 09:00:00", 3);
    const auto t = records(RecordKind::Sales, june());
    // The list has one row per line and not per document, so S1 appears twice.
    EXPECT_EQ(ids(*t), (QStringList{"S2", "S1", "S1"}));
    const int last = t->count() - 1;
    EXPECT_DOUBLE_EQ(t->value(last, "SL").toDouble(), 6.25);
    EXPECT_DOUBLE_EQ(t->value(last, "JE").toDouble(), 12.63);
    EXPECT_DOUBLE_EQ(t->value(last, "SE").toDouble(), 1.66);
    EXPECT_DOUBLE_EQ(t->value(last, "HJ").toDouble(), 14.29);
    EXPECT_TRUE(t->value(last, "DJ").isNull());
    // Row 0 is S2, the newer document; these texts come from its header and not from its line.
    EXPECT_EQ(t->value(0, "DWMC").toString(), "往来S2");
    EXPECT_EQ(t->value(0, "JBRMC").toString(), "经办S2");
    EXPECT_EQ(t->value(0, "BZ").toString(), "备注S2");
}

TEST_P(StockRecordsTest, ReservationsListOnlyOpenApprovedLinesOldestFirstAndOneOrderWhenGiven)
{
    // The orders are written out of date order, so the list cannot be right by insertion order
    // alone. D2 and D4 have the same time and are expected by number.
    ordered("D3", "2026-06-20 08:00:00", 5, 2);
    ordered("D1", "2026-06-02 08:00:00", 4, 4);  // fully delivered
    ordered("D2", "2026-06-05 08:00:00", 3, 0);
    ordered("D4", "2026-06-05 08:00:00", 7, 1);
    ordered("D5", "2026-06-06 08:00:00", 9, 0, "F");
    const auto all = records(RecordKind::Reservation, june());
    EXPECT_EQ(ids(*all), (QStringList{"D2", "D4", "D3"}));
    // 3 for D2, 6 for D4 and 3 for D3. D1 has nothing left to deliver, and the unapproved D5 would
    // have added 9.
    EXPECT_DOUBLE_EQ(all->value(all->count() - 1, "WFSL").toDouble(), 12);
    EXPECT_DOUBLE_EQ(all->value(2, "YFSL").toDouble(), 2);
    EXPECT_TRUE(all->value(all->count() - 1, "SL").isNull()) << "only WFSL is summed";

    RecordRequest one = june();
    // For reservations the batch field selects a single order by its number.
    one.batch = "D4";
    const auto single = records(RecordKind::Reservation, one);
    EXPECT_EQ(ids(*single), QStringList{"D4"});
    one.batch = "D1";
    // Naming an order does not bring back one with nothing outstanding; the totals row is then the
    // only row.
    EXPECT_EQ(ids(*records(RecordKind::Reservation, one)), QStringList{}) << "an order delivered in full";
}

TEST_P(StockRecordsTest, ThePartnerFilterHidesTheTotalsRowAndClearingItShowsEverything)
{
    header("RKD", "R1", "2026-06-02 10:00:00", "01", {{"DWMC", "华东医药"}});
    line("RKD", "R1", 1, "Y1", {{"SL", 1}});
    header("RKD", "R2", "2026-06-03 10:00:00", "01", {{"DWMC", "华北医药"}});
    line("RKD", "R2", 1, "Y1", {{"SL", 2}});
    header("RKD", "R3", "2026-06-04 10:00:00", "01", {{"DWMC", "Abc 100%"}});
    line("RKD", "R3", 1, "Y1", {{"SL", 4}});
    // Read once and filtered again for every case, so each filter must replace the one before it.
    const auto t = records(RecordKind::Purchase, june());
    struct Case {
        const char* text;
        QStringList shown;
    };
    // The match is on part of the name, ignores case and takes wildcards literally: "1_0" finds
    // nothing although the name contains "100". The empty text comes last, after a filter that hid
    // every row, and must bring all of them back together with the totals.
    const QList<Case> cases = {
        {"华东", {"R1"}}, {"医药", {"R2", "R1"}}, {"abc", {"R3"}}, {"0%", {"R3"}},
        {"1_0", {}},      {"无", {}},            {"", {"R3", "R2", "R1", kTotals}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        FilterByPartner(*t, c.text);
        QStringList shown;
        // The count follows the filter, so this loop sees just the rows shown.
        for (int r = 0; r < t->count(); ++r)
            shown << t->value(r, "ID").toString();
        EXPECT_EQ(shown, c.shown);
    }
}

TEST_P(StockRecordsTest, RecordsCaptionsNameTheirArguments)
{
    // Department, warehouse and medicine appear as the texts given, and a batch of "%" is printed
    // as it is. The second call passes false and an empty warehouse, and its caption has no
    // warehouse part.
    EXPECT_EQ(RecordsCaption(LookOf(RecordKind::Purchase).caption, "全部", "全部", "阿莫西林", "%"),
              "药品采购入库记录[部门:全部][仓库:全部][品名:阿莫西林][批号:%]");
    EXPECT_EQ(RecordsCaption(LookOf(RecordKind::Reservation).caption, "一店", "", "阿莫西林", "D1", false),
              "药品预订记录[部门:一店][品名:阿莫西林][批号:D1]");
    EXPECT_EQ(RecordsCaption(LendingCaption(LendingKind::LentOut), "一店", "库一", "阿莫西林", "P1"),
              "药品借出记录[部门:一店][仓库:库一][品名:阿莫西林][批号:P1]");
}

// ---- borrowed and lent

TEST_P(StockRecordsTest, WithoutBorrowingOnlyTheTotalsRowWithZeros)
{
    for (const LendingKind kind : {LendingKind::BorrowedIn, LendingKind::LentOut}) {
        const auto t = lending(kind);
        // Guards the reads of row 0 below.
        ASSERT_EQ(t->count(), 1);
        EXPECT_TRUE(t->isTotalsRow(0));
        EXPECT_EQ(t->value(0, "LX").toString(), kTotals);
        EXPECT_TRUE(t->value(0, "RQ").isNull());
        EXPECT_TRUE(t->value(0, "ID").isNull());
        EXPECT_TRUE(t->value(0, "SORT").isNull());
        // The three fields are moved, returned and outstanding, under different names for the two
        // lists.
        const QStringList fields = kind == LendingKind::BorrowedIn ? QStringList{"JRSL", "GHSL", "WHSL"}
                                                                   : QStringList{"JCSL", "SHSL", "WSSL"};
        for (const QString& f : fields) {
            EXPECT_FALSE(t->value(0, f).isNull()) << f.toStdString();
            EXPECT_DOUBLE_EQ(t->value(0, f).toDouble(), 0) << f.toStdString();
        }
    }
}

TEST_P(StockRecordsTest, BorrowedAndLentGoodsComeFromOpeningStockAndTheRightSideOfEachMovement)
{
    // Opening stock: one line lent 2 and borrowed 0, another borrowed 5, one unapproved.
    header("QCKCD", "Q1", "2026-01-01 00:00:00", "01");
    // Each opening line appears in both lists, with JRSL for borrowed and JCSL for lent, even
    // where its quantity is 0. Its warehouse is on the line, while ORD and OCD documents have it
    // in the header.
    line("QCKCD", "Q1", 1, "Y1", {{"JRSL", 0}, {"JCSL", 2}, {"SCPH", "P1"}, {"CKBM", "K1"}});
    line("QCKCD", "Q1", 2, "Y1", {{"JRSL", 5}, {"JCSL", 0}, {"SCPH", "P2"}, {"CKBM", "K2"}});
    header("QCKCD", "Q2", "2026-01-01 00:00:00", "01", {{"SH", "F"}});
    line("QCKCD", "Q2", 1, "Y1", {{"JRSL", 100}, {"JCSL", 100}, {"SCPH", "P1"}, {"CKBM", "K1"}});
    // Other inbound: LX 0 borrowed in, LX 1 lent goods taken back.
    header("ORD", "I2", "2026-01-01 09:00:00", "01", {{"LX", "0"}, {"CKBM", "K1"}});
    line("ORD", "I2", 1, "Y1", {{"SL", 3}, {"SCPH", "P1"}});
    // I1 is an hour later than I2 on the same day yet is expected before it, because the order
    // goes by day and then by number, not by time.
    header("ORD", "I1", "2026-01-01 10:00:00", "01", {{"LX", "0"}, {"CKBM", "K1"}});
    line("ORD", "I1", 1, "Y1", {{"SL", 4}, {"SCPH", "P_1"}});
    header("ORD", "I3", "2026-02-01 10:00:00", "01", {{"LX", "1"}, {"CKBM", "K1"}});
    line("ORD", "I3", 1, "Y1", {{"SL", 1}, {"SCPH", "P1"}});
    header("ORD", "I9", "2026-02-01 10:00:00", "01", {{"LX", "0"}, {"CKBM", "K1"}, {"SH", "F"}});
    line("ORD", "I9", 1, "Y1", {{"SL", 50}, {"SCPH", "P1"}});
    // Other outbound: LX 0 lent out, LX 1 borrowed goods given back.
    header("OCD", "O1", "2025-12-31 23:00:00", "01", {{"LX", "0"}, {"CKBM", "K2"}});
    line("OCD", "O1", 1, "Y1", {{"SL", 6}, {"SCPH", "P2"}});
    header("OCD", "O2", "2026-01-01 08:00:00", "0101", {{"LX", "1"}, {"CKBM", "K1"}});
    line("OCD", "O2", 1, "Y1", {{"SL", 2}, {"SCPH", "P1"}});
    // Batch PX1 would match "P_1" if the underscore were a wildcard, and department 02 keeps this
    // return out of the cases for 01.
    header("OCD", "O3", "2026-03-01 08:00:00", "02", {{"LX", "1"}, {"CKBM", "K1"}});
    line("OCD", "O3", 1, "Y1", {{"SL", 1}, {"SCPH", "PX1"}});
    header("OCD", "O9", "2026-03-01 08:00:00", "01", {{"LX", "1"}, {"CKBM", "K1"}});
    line("OCD", "O9", 1, "Y2", {{"SL", 70}, {"SCPH", "P1"}});  // another medicine

    struct Case {
        const char* name;
        LendingKind kind;
        QString dept, warehouse, batch;
        QStringList rows;  // "SORT ID moved[/returned]", ordered by day, SORT, ID
        double moved, returned;
    };
    const LendingKind in = LendingKind::BorrowedIn, out = LendingKind::LentOut;
    // Borrowed, everything: moved is 0 + 5 + 4 + 3 = 12 and returned 2 + 1 = 3, which leaves 9
    // outstanding. O2 is earlier in the day than I1 but follows it, since SORT 2 marks a return
    // and SORT 1 a borrowing or lending.
    const QList<Case> cases = {
        // Same day: opening stock first, then the borrowings by number, then the return.
        {"borrowed, everything", in, "%", "%", "%", {"0 Q1 0", "0 Q1 5", "1 I1 4", "1 I2 3", "2 O2 /2", "2 O3 /1"}, 12, 3},
        {"lent, everything", out, "%", "%", "%", {"1 O1 6", "0 Q1 2", "0 Q1 0", "2 I3 /1"}, 8, 1},
        {"borrowed, a department and below", in, "01", "%", "%", {"0 Q1 0", "0 Q1 5", "1 I1 4", "1 I2 3", "2 O2 /2"}, 12, 2},
        {"borrowed, the department below", in, "0101", "%", "%", {"2 O2 /2"}, 0, 2},
        {"borrowed, a batch", in, "%", "%", "P1", {"0 Q1 0", "1 I2 3", "2 O2 /2"}, 3, 2},
        {"borrowed, an underscore is itself", in, "%", "%", "P_1", {"1 I1 4"}, 4, 0},
        {"borrowed, a warehouse (the opening line's, the movement's header)", in, "01", "K2", "%", {"0 Q1 5"}, 5, 0},
        {"lent, a warehouse", out, "01", "K2", "%", {"1 O1 6", "0 Q1 0"}, 6, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto t = lending(c.kind, c.dept, c.warehouse, c.batch);
        const bool borrowed = c.kind == in;
        const QString moved = borrowed ? "JRSL" : "JCSL", returned = borrowed ? "GHSL" : "SHSL",
                      outstanding = borrowed ? "WHSL" : "WSSL";
        EXPECT_EQ(lendingRows(*t, moved, returned), c.rows);
        ASSERT_TRUE(t->isTotalsRow(0));
        EXPECT_DOUBLE_EQ(t->value(0, moved).toDouble(), c.moved);
        EXPECT_DOUBLE_EQ(t->value(0, returned).toDouble(), c.returned);
        // Outstanding is a plain difference and may be negative: department 0101 has a return of 2
        // and no borrowing, so -2 is expected.
        EXPECT_DOUBLE_EQ(t->value(0, outstanding).toDouble(), c.moved - c.returned);
    }

    // The type names and what each source brings.
    const auto t = lending(in);
    // Rows 1, 3 and 5 are Q1, I1 and O2, one from each source. The positions depend on the order
    // checked in the first case above.
    EXPECT_EQ(t->value(1, "LX").toString(), "期初库存单");
    // Opening stock has no partner, and either a null or an empty text is accepted for it.
    EXPECT_TRUE(t->value(1, "DWMC").isNull() || t->value(1, "DWMC").toString().isEmpty());
    EXPECT_EQ(t->value(1, "BMMC").toString(), "部门01");
    EXPECT_EQ(t->value(1, "RQ").toString(), "2026-01-01");
    EXPECT_EQ(t->value(3, "LX").toString(), "其它入库单");
    EXPECT_EQ(t->value(3, "DWMC").toString(), "往来I1");
    EXPECT_EQ(t->value(3, "JBRMC").toString(), "经办I1");
    EXPECT_EQ(t->value(3, "BZ").toString(), "备注I1");
    EXPECT_EQ(t->value(5, "LX").toString(), "其它出库单");
    const auto lent = lending(out);
    EXPECT_EQ(lent->value(1, "LX").toString(), "其它出库单");
    // Row 4 is I3, the return, after O1 and the two opening lines. A stock-in is thus the
    // returning side of the lent list and the moving side of the borrowed one.
    EXPECT_EQ(lent->value(4, "LX").toString(), "其它入库单");
}

TEST_P(StockRecordsTest, APermittedDepartmentsOperatorSeesOnlyThoseDepartmentsLending)
{
    header("ORD", "I1", "2026-01-01 10:00:00", "01", {{"LX", "0"}});
    line("ORD", "I1", 1, "Y1", {{"SL", 4}});
    header("ORD", "I2", "2026-01-02 10:00:00", "02", {{"LX", "0"}});
    line("ORD", "I2", 1, "Y1", {{"SL", 3}});
    // The department filter stays at "%", so the restriction to 02 comes from the operator's
    // rights alone.
    dm->LoginName = "clerk";
    dm->OperatorCode = "clerk";
    dm->DeptRights = "'02'";
    const auto t = lending(LendingKind::BorrowedIn);
    EXPECT_EQ(lendingRows(*t, "JRSL", "GHSL"), QStringList{"1 I2 3"});
    // The totals respect the rights too: 3 from I2, without the 4 of department 01.
    EXPECT_DOUBLE_EQ(t->value(0, "WHSL").toDouble(), 3);
}

// Needed for the TEST_P bodies above to run, as they are only patterns until the suite is
// instantiated.
INSTANTIATE_BOTH_KINDS(StockRecordsTest);

}  // namespace
