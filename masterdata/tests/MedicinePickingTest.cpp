/*
 * Checks the medicine and stock pickers against a real database. Rows are inserted with plain SQL,
 * a picker condition or page is opened over them, and the codes, quantities and counts that come
 * back are compared with lists written out by hand or worked out another way. The three fixtures
 * build on each other: the first inserts medicines and stock, the second adds a reference search
 * done in memory, the third makes its stock through postings. Each suite is instantiated on its
 * own, and tests share the connection that conn() gives them. Expected lists stand in code order
 * except for batches, where the order itself is under test.
 */
#include "MedicinePicking.h"

#include "StockPosting.h"
#include "db/SearchIndex.h"
#include "lists/ListPaging.h"
#include "TestDatabase.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <functional>
#include <tuple>

using namespace masterdata;

namespace {

// Options with a few fields set.
template <class T, class F>
T with(F set)
{
    // Fields the lambda leaves alone keep the defaults of T, so each case in the tables below
    // names just what differs from a plain list.
    T o;
    set(o);
    return o;
}

// Fixture for the tests that insert their own medicines and stock. The parameter picks the
// database kind, so SQL written here has to run on both.
class MedicinePickingTest : public testkit::BothKinds {
protected:
    // Expected lists are compared whole, so the starting contents must bring no rows into BM_YP or
    // KC_KCDTB. A single extra enabled medicine would already break the root case of the list
    // test.
    MedicinePickingTest() : BothKinds(testkit::Contents::BaseData) {}
    void medicine(const QString& bm, const QString& lb, const QString& mc = QStringLiteral("药"), const QString& qy = "T",
                  const QVariant& bj = {}, const QVariant& ghs = {}, const QVariant& yxfl = {}, double jj = 0)
    {
        // The name is bound once and used for both MC and JP, so a medicine made here is found
        // under the same text in either column. A default QVariant stores NULL.
        db::exec(conn(),
                 "INSERT INTO BM_YP (BM, LB, MC, JP, QY_FLAG, BJ, GHSBM, YXFL, JJ) VALUES (:b, :l, :m, :m, :q, :bj, :g, :y, :jj)",
                 {{"b", bm}, {"l", lb}, {"m", mc}, {"q", qy}, {"bj", bj}, {"g", ghs}, {"y", yxfl}, {"jj", jj}});
    }
    void stock(const QString& dept, const QString& ck, const QString& drug, const QString& scph, double kysl,
               const QVariant& yxqz = {}, int yxqx = 0, int zt = 0, const QString& rkph = QStringLiteral("R1"), double cbjj = 0)
    {
        // Two calls for the same drug add two rows, which is how the tests get stock spread over
        // warehouses or batches. Leaving yxqz out stores a NULL expiry date, and zt 1 marks the
        // batch as stopped.
        db::exec(conn(),
                 "INSERT INTO KC_KCDTB (BMBM, CKBM, YPBM, SCPH, RKPH, KYSL, YXQZ, YXQX, ZT, CBJJ) "
                 "VALUES (:d, :c, :y, :s, :r, :k, :q, :x, :z, :cb)",
                 {{"d", dept}, {"c", ck}, {"y", drug}, {"s", scph}, {"r", rkph}, {"k", kysl}, {"q", yxqz}, {"x", yxqx},
                  {"z", zt}, {"cb", cbjj}});
    }
    QStringList listed(const MedicineListOptions& o)
    {
        // The condition is used as a bare WHERE clause over BM_YP without an alias. The fixed
        // ORDER BY lets callers compare with a list in code order.
        const SqlFilter f = MedicineListCondition(conn().dialect(), o);
        RowSet rows(conn());
        rows.Open("SELECT BM FROM BM_YP WHERE " + f.sql + " ORDER BY BM", f.params);
        return codes(rows, "BM");
    }
    static QStringList codes(const RowSet& rows, const QString& column)
    {
        // Keeps the row order, so comparing the result also checks the sorting of the query.
        QStringList out;
        for (int r = 0; r < rows.count(); ++r)
            out << rows.value(r, column).toString();
        return out;
    }
};

}  // namespace

TEST_P(MedicinePickingTest, TheMedicineListFollowsItsConditions)
{
    // Each medicine differs in what one condition looks at: 0102 carries the BJ mark that hides
    // it, 0103 is disabled, and 0201 sits in another category and has a stopped stock row.
    // Supplier S1 spans both categories, so the supplier case cannot pass by filtering on
    // category.
    medicine("0101", "01", "阿莫西林", "T", {}, "S1", "A类");
    medicine("0102", "01", "O'Brien 片", "T", "*", "S2");
    medicine("0103", "01", "停用药", "F");
    medicine("0201", "02", "50%_酒精", "T", {}, "S1");
    stock("01", "01", "0201", "P1", 1, {}, 0, 1);

    // Two supplier cases need reading together: S1 narrows the list to 0101 and 0201 when
    // limitSupplier is set, while kAddMedicineMode in the same field, with the limit also set,
    // still lists the three enabled medicines. It is a mode marker and must not be compared with
    // GHSBM.
    const struct {
        const char* what;
        MedicineListOptions o;
        QStringList expected;
    } cases[] = {
        {"root: every enabled medicine", {}, {"0101", "0102", "0201"}},
        {"category and below", with<MedicineListOptions>([](auto& o) { o.category = "01"; }), {"0101", "0102"}},
        {"supplier limit on", with<MedicineListOptions>([](auto& o) { o.supplier = "S1"; o.limitSupplier = true; }), {"0101", "0201"}},
        {"supplier limit off", with<MedicineListOptions>([](auto& o) { o.supplier = "S1"; }), {"0101", "0102", "0201"}},
        {"add mode is no supplier", with<MedicineListOptions>([](auto& o) { o.supplier = kAddMedicineMode; o.limitSupplier = true; }), {"0101", "0102", "0201"}},
        {"hidden ones without SEE_ALL_YP", with<MedicineListOptions>([](auto& o) { o.lacksSeeAll = true; }), {"0101", "0201"}},
        {"marketing class", with<MedicineListOptions>([](auto& o) { o.marketingClass = QStringLiteral("A类"); }), {"0101"}},
        {"stopped only", with<MedicineListOptions>([](auto& o) { o.stoppedOnly = true; }), {"0201"}},
        {"a quote searched as itself", with<MedicineListOptions>([](auto& o) { o.searchCaption = QStringLiteral("全部"); o.searchText = "O'B"; }), {"0102"}},
        {"a percent sign searched as itself", with<MedicineListOptions>([](auto& o) { o.searchCaption = QStringLiteral("全部"); o.searchText = "50%_"; }), {"0201"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(listed(c.o), c.expected) << c.what;

    // The add-a-medicine mode lists only the highest code of the category.
    const SqlFilter f = HighestMedicineCondition(conn().dialect(), with<MedicineListOptions>([](auto& o) { o.category = "01"; o.supplier = kAddMedicineMode; }));
    // Category 01 holds 0101, 0102 and 0103. The highest code is 0103, but it is disabled, so the
    // expected answer is 0102: the maximum has to be taken among enabled medicines.
    RowSet rows(conn());
    rows.Open("SELECT BM FROM BM_YP WHERE " + f.sql, f.params);
    EXPECT_EQ(codes(rows, "BM"), QStringList{"0102"});
    // The SQL text and the parameters come from two separate calls with equal options, so this
    // also relies on the condition naming its parameters the same way each time.
    rows.Open("SELECT BM FROM BM_YP WHERE " + HighestMedicineCondition(conn().dialect(), with<MedicineListOptions>([](auto& o) { o.category = "09"; })).sql,
              HighestMedicineCondition(conn().dialect(), with<MedicineListOptions>([](auto& o) { o.category = "09"; })).params);
    EXPECT_EQ(rows.count(), 0) << "an empty category lists nothing";
}

TEST_P(MedicinePickingTest, TicksGatherCodesAndNothingTickedTakesTheCurrentRow)
{
    // The list is carried through the whole test, so each step depends on the one before.
    QStringList codes;
    EXPECT_FALSE(ChooseCodes(codes, "")) << "no row, nothing ticked";
    // With nothing ticked, the current row is put into the list itself, so the caller reads its
    // choice from one place.
    EXPECT_TRUE(ChooseCodes(codes, "0101"));
    EXPECT_EQ(codes, QStringList{"0101"});
    // Toggling adds a missing code and removes a present one: {0101} becomes {0101, 0102} and then
    // {0102}. The following call must leave that alone and not add 0103.
    ToggleCode(codes, "0102");
    ToggleCode(codes, "0101");
    EXPECT_TRUE(ChooseCodes(codes, "0103")) << "ticks win over the current row";
    EXPECT_EQ(codes, QStringList{"0102"});
}

TEST_P(MedicinePickingTest, StockListsFollowKindAndNegativeStock)
{
    // For department D1 these give a sum of 2 + 3 = 5 for 0001, a row with zero for 0002 and no
    // row for 0003, whose 9 lie in D2. The stock of 0004 must not bring a disabled medicine into a
    // list.
    medicine("0001", "01");  // positive stock in two warehouses
    medicine("0002", "01");  // only zero stock
    medicine("0003", "01");  // no stock row
    medicine("0004", "01", "停用", "F");
    stock("D1", "C1", "0001", "P1", 2);
    stock("D1", "C2", "0001", "P2", 3);
    stock("D1", "C1", "0002", "P1", 0);
    stock("D2", "C1", "0003", "P1", 9);
    stock("D1", "C1", "0004", "P1", 9);

    // In quantities an empty text stands for a NULL sum, which differs from "0". Medicine 0002
    // shows both: with negative stock allowed its zero row is summed to 0, while a sales order
    // lists the medicine but leaves out rows that are not positive, so no sum remains.
    const struct {
        const char* what;
        StockListOptions o;
        QStringList codes;
        QStringList quantities;
    } cases[] = {
        {"sale: positive stock only, summed over warehouses", with<StockListOptions>([](auto& o) { o.dept = "D1"; o.docKind = "XSD"; }), {"0001"}, {"5"}},
        {"one warehouse", with<StockListOptions>([](auto& o) { o.dept = "D1"; o.warehouse = "C2"; o.docKind = "XSD"; }), {"0001"}, {"3"}},
        {"negative stock allowed: zero stock listed", with<StockListOptions>([](auto& o) { o.dept = "D1"; o.docKind = "XSD"; o.allowNegative = true; }),
         {"0001", "0002", "0003"}, {"5", "0", ""}},
        {"sales order: every enabled medicine", with<StockListOptions>([](auto& o) { o.dept = "D1"; o.docKind = "XDD"; }), {"0001", "0002", "0003"}, {"5", "", ""}},
        {"replenishment likewise", with<StockListOptions>([](auto& o) { o.dept = "D1"; o.docKind = "BHD"; }), {"0001", "0002", "0003"}, {"5", "", ""}},
    };
    for (const auto& c : cases) {
        RowSet rows(conn());
        // Starting at -1 shows whether the call writes the count. A page size of 0 means no
        // paging, and records must then still be -1.
        int pages = -1, records = -1;
        OpenStockPage(rows, c.o, 0, 1, pages, records);
        EXPECT_EQ(codes(rows, "BM"), c.codes) << c.what;
        QStringList sl;
        for (int r = 0; r < rows.count(); ++r)
            sl << (rows.value(r, "SL").isNull() ? QString() : QString::number(rows.value(r, "SL").toDouble()));
        EXPECT_EQ(sl, c.quantities) << c.what;
        EXPECT_EQ(records, -1) << "no count without paging: " << c.what;
    }
    // CBJJ is answered with another column, LSJ, while HYJ comes back unchanged.
    EXPECT_EQ(StockPriceColumn("CBJJ"), "LSJ");
    EXPECT_EQ(StockPriceColumn("HYJ"), "HYJ");
}

TEST_P(MedicinePickingTest, PageThreeOfTwentyStartsAfterTheFortiethCode)
{
    db::Transaction t(conn());
    // The codes run downwards from 0993 to 0475 in steps of 7. Padding to four digits makes text
    // order equal to number order, and inserting in descending order means a page cut by insertion
    // order would fail.
    for (int i = 1; i <= 75; ++i) {
        // Codes out of insertion order, with gaps.
        const QString code = QStringLiteral("%1").arg(1000 - i * 7, 4, 10, QLatin1Char('0'));
        medicine(code, "01");
        stock("D1", "C1", code, "P1", 1);
    }
    t.commit();
    RowSet all(conn());
    // The reference order is read from the database, so the pages are compared with its own
    // sorting of the codes.
    all.Open("SELECT BM FROM BM_YP ORDER BY BM");
    const QStringList sorted = codes(all, "BM");

    RowSet stockPage(conn());
    int pages = 0, records = 0;
    // Page 3 of 20 skips 2 * 20 = 40 codes and shows the 41st to the 60th. The 75 records fill
    // three pages and leave 15 for a fourth, hence 4 pages.
    OpenStockPage(stockPage, with<StockListOptions>([](auto& o) { o.dept = "D1"; o.docKind = "XSD"; }), 20, 3, pages, records);
    EXPECT_EQ(codes(stockPage, "BM"), sorted.mid(40, 20));
    EXPECT_EQ(records, 75);
    EXPECT_EQ(pages, 4);

    RowSet medicinePage(conn());
    // The plain medicine list goes through the general paging function with a default condition.
    // Each of the 75 medicines has stock, so both lists must give the same slice.
    OpenPagedQuery(medicinePage, db::Name("BM_YP"), db::Name("BM"), "BM",
                   MedicineListCondition(conn().dialect(), {}), 20, 3, pages, records);
    EXPECT_EQ(codes(medicinePage, "BM"), sorted.mid(40, 20));

    // pages and records still hold the numbers of the earlier calls, so the zeros below show that
    // an empty result overwrites them.
    OpenStockPage(stockPage, with<StockListOptions>([](auto& o) { o.dept = "D9"; o.docKind = "XSD"; }), 20, 1, pages, records);
    EXPECT_EQ(records, 0);
    EXPECT_EQ(pages, 0) << "an empty list has no pages";
}

TEST_P(MedicinePickingTest, BatchesComeEarliestExpiryFirstAndSalesRefuseStoppedOrExpiredOnes)
{
    // The day is handed to the checks as an argument, which keeps the results independent of the
    // date the test runs on.
    const QDate day(2026, 6, 1);
    const QDateTime at(day, QTime(0, 0));
    // B goes in before A with the same expiry, so the expected order A, B can come only from
    // sorting on the batch.
    stock("D1", "C1", "M1", "B", 1, at.addDays(30), 365);
    stock("D1", "C1", "M1", "A", 1, at.addDays(30), 365);
    stock("D1", "C1", "M1", "N", 1, {}, 0);                             // no expiry date
    stock("D1", "C1", "M1", "X", 1, at.addDays(-1), 365);               // expired yesterday
    stock("D1", "C1", "M1", "T", 1, QDateTime(day, QTime(18, 0)), 365);  // expires on the day, late
    stock("D1", "C1", "M1", "S", 1, at.addDays(400), 365, 1);           // stopped
    stock("D1", "C1", "M1", "O", 1, at.addDays(-100), 0);               // past, but no shelf life
    stock("D1", "C1", "M1", "Z", 0, at.addDays(1), 365);                // nothing available
    stock("D1", "C2", "M1", "W", 1, at.addDays(100), 365);

    RowSet rows(conn());
    OpenBatches(rows, "D1", "C1", "M1");
    // Z is absent because nothing of it is available, and W because it lies in C2. PostgreSQL puts
    // NULL last in an ascending sort by default, so N in first place needs an order that says so.
    EXPECT_EQ(codes(rows, "SCPH"), (QStringList{"N", "O", "X", "T", "A", "B", "S"}))
        << "missing expiry first on both kinds, ties by batch";
    // The seven batches of C1 plus W in C2 make 8. Z stays out here too.
    OpenBatches(rows, "D1", "", "M1");
    EXPECT_EQ(rows.count(), 8) << "every warehouse without one given";

    OpenBatches(rows, "D1", "C1", "M1");
    // The cases pair near misses. X and O both have a past date, but O has a YXQX of 0 and so
    // counts as not expiring. T expires at 18:00 on the day itself, which is zero days left and
    // still sellable. S has no expiry warning at 400 days, yet a sale refuses it because it is
    // stopped.
    const struct {
        const char* scph;
        ExpiryWarning warning;
        const char* saleRefusal;
    } cases[] = {
        {"N", ExpiryWarning::None, ""},
        {"O", ExpiryWarning::None, ""},
        {"X", ExpiryWarning::Expired, "当前行的药品已过期！"},
        {"T", ExpiryWarning::Days60, ""},
        {"A", ExpiryWarning::Days60, ""},
        {"S", ExpiryWarning::None, "当前行的药品已禁售！"},
    };
    for (const auto& c : cases) {
        // The row is looked up by batch, so these checks do not depend on the sort order tested
        // above. ASSERT stops here when the batch is missing, before -1 is used as a row number.
        int row = codes(rows, "SCPH").indexOf(QLatin1String(c.scph));
        ASSERT_GE(row, 0) << c.scph;
        EXPECT_EQ(BatchWarning(rows, row, day), c.warning) << c.scph;
        EXPECT_EQ(BatchRefusal(rows, row, "XSD_POS", day), QString::fromUtf8(c.saleRefusal)) << c.scph;
        // The document kind decides: a return takes the expired X and the stopped S that the sale
        // above refuses.
        EXPECT_EQ(BatchRefusal(rows, row, "THD", day), QString()) << "a purchase return takes " << c.scph;
    }

    // The colour steps by whole days.
    db::exec(conn(), "DELETE FROM KC_KCDTB");
    for (int days : {59, 60, 89, 90, 179, 180})
        stock("D1", "C1", "M2", QString::number(1000 + days), 1, at.addDays(days), 365);
    // Expiry rises with the batch number, so the rows come back as 59, 60, 89, 90, 179, 180 days.
    OpenBatches(rows, "D1", "C1", "M2");
    QList<ExpiryWarning> steps;
    for (int r = 0; r < rows.count(); ++r)
        steps << BatchWarning(rows, r, day);
    // The upper bound of each step is exclusive: 59 days is Days60 but 60 is already Days90, 89
    // and 90 part Days90 from Days180, and at 180 the warning ends.
    EXPECT_EQ(steps, (QList<ExpiryWarning>{ExpiryWarning::Days60, ExpiryWarning::Days90, ExpiryWarning::Days90,
                                           ExpiryWarning::Days180, ExpiryWarning::Days180, ExpiryWarning::None}));
}

// The comma decides, not the length: 15 characters with a comma are stored whole, while 20 digits
// without one are cut to the first seven. Empty input stays empty.
TEST_P(MedicinePickingTest, TraceCodesKeepACommaListWholeAndOtherwiseSevenCharacters)
{
    EXPECT_EQ(TraceCodeToStore("8123456,8123457"), "8123456,8123457");
    EXPECT_EQ(TraceCodeToStore("81234567890123456789"), "8123456");
    EXPECT_EQ(TraceCodeToStore(""), "");
}

// googletest runs a TEST_P suite only once it is instantiated, and a derived fixture is a suite of
// its own, so each fixture here needs its own line.
INSTANTIATE_BOTH_KINDS(MedicinePickingTest);

namespace {

// Searches over medicines with awkward texts: what the rows in memory say is the truth
// (db::TextMatches), and the search has to find it with the set's search index and without.
class MedicineSearchTest : public MedicinePickingTest {
protected:
    // The caption is UTF-8 text and has to go through QString::fromUtf8 before it is compared or
    // passed on.
    struct Search {
        const char* caption;
        QString text;
    };
    // Names may be NULL here, unlike in medicine(). Every row is enabled, and truth() counts on
    // that, since it does not look at QY_FLAG.
    void add(const QString& bm, const QVariant& mc, const QVariant& jp, const QVariant& tymc = {}, const QVariant& tm = {})
    {
        db::exec(conn(), "INSERT INTO BM_YP (BM, LB, MC, JP, TYMC, TM, QY_FLAG) VALUES (:b, '01', :m, :j, :t, :tm, 'T')",
                 {{"b", bm}, {"m", mc}, {"j", jp}, {"t", tymc}, {"tm", tm}});
    }
    QStringList truth(const Search& s)
    {
        // These columns have to match the ones the database search covers for the caption. A
        // column searched there but missing here would look like a wrong hit. A caption other than
        // the two tested falls back to MC.
        QStringList columns;
        if (QString::fromUtf8(s.caption) == QStringLiteral("全部"))
            columns = QStringList{"BM", "TM", "MC", "JP", "GG", "JXMC", "TYMC", "SCCJ", "PZWH", "HWBH"};
        else
            columns = QStringList{QString::fromUtf8(s.caption) == QStringLiteral("简拼") ? "JP" : "MC"};
        RowSet all(conn());
        all.Open("SELECT * FROM BM_YP ORDER BY BM");
        QStringList out;
        for (int r = 0; r < all.count(); ++r)
            for (const QString& c : columns)
                if (db::TextMatches(all.value(r, c).toString(), s.text)) {
                    // Leaving the column loop at the first hit lists a medicine once, even when
                    // the text stands in both its code and its name.
                    out << all.value(r, "BM").toString();
                    break;
                }
        return out;
    }
    MedicineListOptions options(const Search& s)
    {
        MedicineListOptions o;
        o.searchCaption = QString::fromUtf8(s.caption);
        o.searchText = s.text;
        return o;
    }
    // Every search finds what the rows say, through the medicine picker's condition and the
    // stock-aware picker's (under its alias).
    void expectTruth(const QList<Search>& searches, const char* when)
    {
        for (const Search& s : searches) {
            const QStringList expected = truth(s);
            EXPECT_EQ(listed(options(s)), expected) << when << ": " << s.caption << " " << s.text.toStdString();
            // XDD lists enabled medicines whether they have stock or not, so the stock-aware
            // picker must find exactly what the plain one finds although no stock was inserted.
            StockListOptions o;
            o.docKind = "XDD";
            o.searchCaption = QString::fromUtf8(s.caption);
            o.searchText = s.text;
            RowSet rows(conn());
            int pages = 0, records = 0;
            OpenStockPage(rows, o, 0, 1, pages, records);
            EXPECT_EQ(codes(rows, "BM"), expected) << when << " (stock-aware): " << s.caption << " " << s.text.toStdString();
            // Page 2 of 1 row and the count, with the matching codes read at once as the pickers do.
            OpenStockPage(rows, o, 1, 2, pages, records, SearchKeysAtOnce(s.text));
            EXPECT_EQ(codes(rows, "BM"), expected.mid(1, 1)) << when << " (stock page): " << s.text.toStdString();
            // Page 2 of one row shows the second match. With three matches the count is 3, but
            // with a single match page 2 lies past the end and the count is reported as 0, not 1.
            EXPECT_EQ(records, expected.size() > 1 ? expected.size() : 0) << when << " (stock page): " << s.text.toStdString();
            OpenPagedQuery(rows, db::Name("BM_YP"), db::Name("BM"), "BM", MedicineListCondition(conn().dialect(), options(s)),
                           1, 2, pages, records, SearchKeysAtOnce(s.text));
            EXPECT_EQ(codes(rows, "BM"), expected.mid(1, 1)) << when << " (page): " << s.text.toStdString();
            EXPECT_EQ(records, expected.size() > 1 ? expected.size() : 0) << when << " (page): " << s.text.toStdString();
        }
    }
    bool narrowed(const Search& s)
    {
        // Looks at the SQL text alone: a condition that names the side table is narrowed through
        // the index. Nothing is run.
        return MedicineListCondition(conn().dialect(), options(s)).sql.contains("SEARCH_BM_YP", Qt::CaseInsensitive);
    }
};

}  // namespace

TEST_P(MedicineSearchTest, SearchesFindTheSameRowsWithTheSearchIndexAndWithout)
{
    // The rows are built to catch a search that goes wrong quietly. If the percent sign in "50%_"
    // acted as a wildcard, 0008 would be found beside 0003. 0006 needs case folding outside ASCII,
    // 0007 has NULL in both name columns and matches through TYMC, and 0010 holds a character that
    // takes two UTF-16 units.
    add("0001", "阿莫西林胶囊", "AMXLJN", "阿莫西林");
    add("0002", "amoxicillin", "amx");
    add("0003", "Amx 50%_片", "AMX50");
    add("0004", "布洛芬", "BLF", {}, "6901234567890");
    add("0005", "含\\反斜杠", "HFXG");
    add("0006", "Äpfel", "AP");
    add("0007", {}, {}, "双黄连口服液");
    add("0008", "50x_片", "50XP");
    add("0009", "He said \"hi\"", "HSH");
    add("0010", "药😀片", "YP");
    const QList<Search> searches{
        {"全部", "AMX"},  {"简拼", "amx"},   {"名称", "%_片"},  {"全部", "50%_"},     {"全部", "\\反斜"},
        {"名称", "äpf"},  {"名称", "ÄPF"},   {"全部", "\"hi\""}, {"全部", "药😀"},      {"全部", "😀片"},
        {"简拼", "A"},    {"简拼", "AM"},    {"全部", "AM"},    {"全部", "90123"},    {"全部", "口服液"},
        {"名称", "西林胶"}, {"全部", "0001"}, {"简拼", "QQQ"},   {"全部", "AMXLJN_"},
    };
    ASSERT_TRUE(conn().dialect().hasSearchTable("SEARCH_BM_YP")) << "a new set has its search index";
    EXPECT_TRUE(narrowed({"全部", "AMX"}));
    // Wildcard signs count as ordinary characters here, so this text reaches the three that the
    // index needs.
    EXPECT_TRUE(narrowed({"名称", "%_片"}));
    EXPECT_FALSE(narrowed({"简拼", "AM"})) << "two letters search plainly";
    EXPECT_FALSE(narrowed({"全部", "药😀"})) << "two characters, though three UTF-16 units";
    if (conn().kind() == db::Kind::PostgreSQL) {
        // The planner takes the side table's index for the narrowing, and never for fewer than
        // three characters, which it cannot serve.
        conn().execute("SET enable_seqscan = off");
        // On a table this small a sequential scan would normally be cheapest and the plan would
        // say nothing about the index. With plain index scans off as well, bitmap index scans
        // remain open to the planner. Both settings belong to the session and are reset after the
        // loop, or later queries on this connection would be planned under them.
        conn().execute("SET enable_indexscan = off");
        for (const QString& text : {QStringLiteral("AMX"), QStringLiteral("AM")}) {
            // The lookahead in the pattern below stops a parameter named like :a1 from also being
            // replaced at the start of :a10. Quotes inside a value are doubled so that it stays
            // one literal.
            SqlFilter f = BuildDrugFilter(conn().dialect(), QStringLiteral("全部"), text);
            // The plan for the very values: they stand as literals in the text.
            for (const auto& p : f.params)
                f.sql.replace(QRegularExpression(":" + p.first + "(?![A-Za-z0-9_])"),
                              "'" + p.second.toString().replace("'", "''") + "'");
            db::Query q(conn(), "EXPLAIN SELECT count(*) FROM BM_YP WHERE " + f.sql);
            q.exec();
            QString plan;
            // EXPLAIN returns the plan one line per row, and the index name may stand on any of
            // them.
            while (q.next())
                plan += q.value(0).toString() + u'\n';
            EXPECT_EQ(plan.contains("search_bm_yp_trgm", Qt::CaseInsensitive), text.size() == 3) << plan.toStdString();
        }
        conn().execute("RESET enable_seqscan");
        conn().execute("RESET enable_indexscan");
    }
    expectTruth(searches, "as inserted");

    // These statements touch BM_YP alone, so the side table has to follow by itself. Afterwards
    // "AMX" must find 0004 and no longer 0002, the former 0001 must be found under its new code
    // 0100, and the deleted 0008 must be gone. LSJ is not a searched column, so changing it must
    // alter no result.
    db::exec(conn(), "UPDATE BM_YP SET JP='QQAMXQQ' WHERE BM='0004'");
    db::exec(conn(), "UPDATE BM_YP SET MC='nothing', JP='N' WHERE BM='0002'");
    db::exec(conn(), "UPDATE BM_YP SET BM='0100' WHERE BM='0001'");
    db::exec(conn(), "UPDATE BM_YP SET LSJ=9 WHERE BM='0003'");
    db::exec(conn(), "DELETE FROM BM_YP WHERE BM='0008'");
    // "QQQ" matched nothing in the first round and now has to find this new row.
    add("0011", "QQQ%_片", "qqq");
    expectTruth(searches, "after edits");

    // Removes the index from this test's database for the last round, so the same searches run
    // over the same edited rows. The dialect has to notice the change on the open connection, or
    // it would go on naming a dropped table.
    for (const QString& sql : db::DropSearchIndexSql(*db::SearchIndexOn("BM_YP"), conn().kind()))
        conn().execute(sql);
    EXPECT_FALSE(conn().dialect().hasSearchTable("SEARCH_BM_YP"));
    EXPECT_FALSE(narrowed({"全部", "AMX"})) << "a set without the index searches plainly";
    expectTruth(searches, "without the index");
}

TEST_P(MedicineSearchTest, AStockListHasTheRowsOfTheFormerJoin)
{
    db::Transaction t(conn());
    // The fixed seed gives the same rows on each run, so a failing case can be repeated.
    QRandomGenerator rng(11);
    for (int i = 0; i < 40; ++i) {
        const QString code = QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0'));
        add(code, i % 3 ? "阿莫西林" : "布洛芬", i % 3 ? "AMXL" : "BLF");
        // A medicine gets 0 to 3 stock rows: the first and third go to D2, the second to D1.
        // Quantities run from -1 to 3, so there are negative, zero and missing stocks to tell
        // apart. The row count is drawn once, in the loop's first part.
        for (int k = 0, n = int(rng.bounded(4)); k < n; ++k)
            stock(k % 2 ? "D1" : "D2", QStringLiteral("C%1").arg(rng.bounded(2)), code, QStringLiteral("P%1").arg(k),
                  double(int(rng.bounded(5)) - 1));
    }
    t.commit();
    // A dash stands for a NULL sum and keeps "no stock row counted" apart from a sum of 0.
    auto quantities = [](const RowSet& rows) {
        QStringList out;
        for (int r = 0; r < rows.count(); ++r)
            out << rows.value(r, "BM").toString() + u'=' +
                       (rows.value(r, "SL").isNull() ? QString("-") : QString::number(rows.value(r, "SL").toDouble()));
        return out;
    };
    // The statement as it was: every stock row of the department summed first, then joined.
    auto former = [&](const StockListOptions& o) -> QStringList {
        // Two separate choices: this one decides whether medicines without a sum are kept, while
        // the KYSL filter below depends on allowNegative alone. A medicine whose one row holds -1
        // is therefore listed without a quantity for XDD, and with -1 when negative stock is
        // allowed.
        const bool all = o.allowNegative || o.docKind == "XDD" || o.docKind == "BHD";
        QString sql = QStringLiteral("SELECT Y.BM, K.SL FROM BM_YP Y ") + (all ? "LEFT JOIN" : "INNER JOIN") +
                      " (SELECT YPBM, SUM(KYSL) AS SL FROM KC_KCDTB WHERE BMBM=:bmbm";
        QList<QPair<QString, QVariant>> params{{"bmbm", o.dept}};
        if (!o.warehouse.isEmpty()) {
            sql += " AND CKBM=:ckbm";
            params.append({"ckbm", o.warehouse});
        }
        if (!o.allowNegative)
            sql += " AND KYSL>0";
        sql += " GROUP BY YPBM) K ON Y.BM=K.YPBM WHERE Y.QY_FLAG='T'";
        // Any search text is taken to mean AMX in the initials, which holds for the two searching
        // cases, amx and AMX. A case with another text needs this line changed as well.
        if (!o.searchText.isEmpty())
            sql += " AND Y.JP LIKE '%AMX%'";
        RowSet rows(conn());
        rows.Open(sql + " ORDER BY Y.BM", params);
        return quantities(rows);
    };
    const QList<StockListOptions> cases{
        with<StockListOptions>([](auto& o) { o.dept = "D1"; o.docKind = "XSD"; }),
        with<StockListOptions>([](auto& o) { o.dept = "D2"; o.warehouse = "C1"; o.docKind = "XSD"; }),
        with<StockListOptions>([](auto& o) { o.dept = "D1"; o.docKind = "XSD"; o.allowNegative = true; }),
        with<StockListOptions>([](auto& o) { o.dept = "D1"; o.warehouse = "C0"; o.docKind = "XSD"; o.allowNegative = true; }),
        with<StockListOptions>([](auto& o) { o.dept = "D2"; o.docKind = "XDD"; }),
        with<StockListOptions>([](auto& o) { o.dept = "D1"; o.docKind = "XSD"; o.searchCaption = QStringLiteral("简拼"); o.searchText = "amx"; }),
        with<StockListOptions>([](auto& o) { o.dept = "D1"; o.docKind = "BHD"; o.searchCaption = QStringLiteral("简拼"); o.searchText = "AMX"; }),
    };
    for (int i = 0; i < cases.size(); ++i) {
        RowSet rows(conn());
        int pages = 0, records = 0;
        OpenStockPage(rows, cases[i], 0, 1, pages, records);
        const QStringList expected = former(cases[i]);
        EXPECT_EQ(quantities(rows), expected) << "case " << i;
        // Page 2 of two rows starts at the third row, so with fewer than three the paging checks
        // below would compare empty pages.
        ASSERT_GT(expected.size(), 2) << "case " << i;
        // The number may change how a page is fetched but not what it shows, so each value must
        // give the same rows and counts.
        for (const int keysAtOnce : {0, 1000, 3}) {
            OpenStockPage(rows, cases[i], 2, 2, pages, records, keysAtOnce);
            EXPECT_EQ(quantities(rows), expected.mid(2, 2)) << "page 2 of 2 rows, case " << i << ", keys " << keysAtOnce;
            EXPECT_EQ(records, expected.size()) << "case " << i << ", keys " << keysAtOnce;
            // Adding 1 before halving rounds up: 5 rows make 3 pages.
            EXPECT_EQ(pages, (expected.size() + 1) / 2) << "case " << i << ", keys " << keysAtOnce;
        }
    }
}

INSTANTIATE_BOTH_KINDS(MedicineSearchTest);

namespace {

// The stock-aware picker over stock the postings made: its pages and count, with the matches
// read at once and without, against the department's summed stock filtered in memory.
class StockPickerAfterPostingsTest : public MedicineSearchTest {
protected:
    // One committed posting of lines (department, warehouse, medicine, batch, quantity).
    void post(documents::StockKind kind, const char* docKind, bool approve,
              const QList<std::tuple<QString, QString, QString, QString, double>>& lines)
    {
        // The lines of one call share a document and a transaction, and the commit comes after the
        // last line. Quantities are passed as positive numbers for a sale too: the policy of the
        // kind gives the direction, and approve set to false takes a posting back.
        documents::StockPostingContext ctx{conn(), 2, false, false};
        const documents::StockDocument doc{QString::fromLatin1(docKind), QStringLiteral("2406010001"), approve};
        db::Transaction t(conn());
        for (const auto& [dept, ck, drug, batch, quantity] : lines) {
            documents::StockLine l;
            l.BMBM = dept;
            l.CKBM = ck;
            l.YPBM = drug;
            l.SCPH = batch;
            l.RKPH = QStringLiteral("R1");
            l.CB = QStringLiteral("A");
            l.quantity = quantity;
            l.value = quantity * 10;
            documents::PostStockLine(ctx, documents::PolicyFor(kind), doc, l);
        }
        t.commit();
    }
    // "code=quantity" of the department's enabled medicines with stock whose initials hold text.
    QStringList expected(const QString& dept, const QString& text, const QString& warehouse = {})
    {
        // An empty warehouse means every warehouse, through the :w='' branch. A null QString can
        // bind as SQL NULL, and NULL='' is not true, which would drop every row, so it is turned
        // into an empty, non-null text first.
        RowSet all(conn());
        all.Open("SELECT Y.BM, Y.JP, K.SL FROM BM_YP Y JOIN (SELECT YPBM, SUM(KYSL) AS SL FROM KC_KCDTB "
                 "WHERE BMBM=:d AND (CKBM=:w OR :w='') AND KYSL>0 GROUP BY YPBM) K ON Y.BM=K.YPBM WHERE Y.QY_FLAG='T' "
                 "ORDER BY Y.BM",
                 {{"d", dept}, {"w", warehouse.isEmpty() ? QStringLiteral("") : warehouse}});
        QStringList out;
        // The text is matched in memory, so this list does not depend on the search index the
        // picker may use.
        for (int r = 0; r < all.count(); ++r)
            if (db::TextMatches(all.value(r, "JP").toString(), text))
                out << all.value(r, "BM").toString() + u'=' + QString::number(all.value(r, "SL").toDouble());
        return out;
    }
    static QStringList quantities(const RowSet& rows)
    {
        // Needs no mark for NULL: the lists compared here are opened for XSD, which shows a
        // medicine only with positive stock.
        QStringList out;
        for (int r = 0; r < rows.count(); ++r)
            out << rows.value(r, "BM").toString() + u'=' + QString::number(rows.value(r, "SL").toDouble());
        return out;
    }
};

}  // namespace

TEST_P(StockPickerAfterPostingsTest, PagesAndCountsFollowTheStockThePostingsLeave)
{
    using documents::StockKind;
    // Four of the initials hold AMX. AMZ is found by "AM" but not by "AMX", and BLF by none of the
    // texts searched.
    add("0001", "阿莫西林胶囊", "AMXLJN");
    add("0002", "阿莫西林片", "AMXLP");
    add("0003", "阿莫西克", "AMXK");
    add("0004", "阿米卓", "AMZ");
    add("0005", "布洛芬", "BLF");
    add("0006", "阿莫西林颗粒", "AMXLKL");
    // The steps run in order on the stock the earlier ones left. Medicine 0002 shows it: 3 at the
    // opening, sold down to nothing and so off the list, then back with 1 from batch B2. The two
    // postings in D2 must leave D1 as it was.
    const struct {
        const char* what;
        std::function<void()> post;
        QStringList inD1AMX;  // what the department D1 lists for "AMX" afterwards
    } steps[] = {
        {"opening stock in D1",
         [&] {
             post(StockKind::OpeningStock, "QCKCD", true,
                  {{"D1", "K1", "0001", "B1", 5}, {"D1", "K1", "0002", "B1", 3}, {"D1", "K1", "0003", "B1", 4},
                   {"D1", "K1", "0004", "B1", 2}, {"D1", "K1", "0005", "B1", 9}, {"D1", "K2", "0006", "B1", 1}});
         },
         {"0001=5", "0002=3", "0003=4", "0006=1"}},
        {"stock-in approval in D2",
         [&] {
             post(StockKind::StockIn, "RKD", true,
                  {{"D2", "K1", "0002", "B1", 7}, {"D2", "K1", "0003", "B1", 1}, {"D2", "K2", "0001", "B1", 2}});
         },
         {"0001=5", "0002=3", "0003=4", "0006=1"}},
        {"a sale empties a row in D1",
         [&] { post(StockKind::SalesDelivery, "XSD", true, {{"D1", "K1", "0002", "B1", 3}, {"D1", "K2", "0006", "B1", 1}}); },
         {"0001=5", "0003=4"}},
        {"stock-in unapproval in D2",
         [&] { post(StockKind::StockIn, "RKD", false, {{"D2", "K1", "0003", "B1", 1}}); },
         {"0001=5", "0003=4"}},
        {"a new batch in D1 beside the emptied one",
         [&] { post(StockKind::StockIn, "RKD", true, {{"D1", "K1", "0002", "B2", 1}}); },
         {"0001=5", "0002=1", "0003=4"}},
    };
    for (const auto& step : steps) {
        step.post();
        // Checks expected() itself against a list written by hand, so the picker is not merely
        // compared with a second query that could be wrong in the same way.
        EXPECT_EQ(expected("D1", "AMX"), step.inD1AMX) << step.what;
        for (const QString& dept : {QStringLiteral("D1"), QStringLiteral("D2")})
            for (const QString& warehouse : {QString(), QStringLiteral("K1"), QStringLiteral("K2")})
            for (const QString& text : {QStringLiteral("AM"), QStringLiteral("AMX"), QStringLiteral("AMXL")}) {
                // An empty warehouse covers the whole department. "AM" is too short for the index
                // and the longer texts are not, so both ways of searching meet the same stock.
                const QStringList all = expected(dept, text, warehouse);
                const QString when =
                    QStringLiteral("%1, %2/%4, \"%3\"").arg(QString::fromUtf8(step.what), dept, text, warehouse);
                StockListOptions o;
                o.dept = dept;
                o.warehouse = warehouse;
                o.docKind = "XSD";
                o.searchCaption = QStringLiteral("简拼");
                o.searchText = text;
                // The page loop runs one page past the last: 4 rows fill pages 1 and 2, and page 3
                // is asked for too. An empty list still gets page 1.
                for (const int keysAtOnce : {SearchKeysAtOnce(text), 0})
                    for (int page = 1; page <= int(all.size() + 1) / 2 + 1; ++page) {
                        RowSet rows(conn());
                        // The call has to write both numbers even when it finds nothing, since -1
                        // matches no expected value.
                        int pages = -1, records = -1;
                        OpenStockPage(rows, o, 2, page, pages, records, keysAtOnce);
                        const QStringList shown = all.mid((page - 1) * 2, 2);
                        EXPECT_EQ(quantities(rows), shown) << when.toStdString() << ", page " << page;
                        // A page past the end gives 0 for the count and the pages, so for 4 rows
                        // page 2 reports 4 records and page 3 reports 0.
                        EXPECT_EQ(records, shown.isEmpty() ? 0 : all.size()) << when.toStdString() << ", page " << page;
                        EXPECT_EQ(pages, shown.isEmpty() ? 0 : (all.size() + 1) / 2) << when.toStdString();
                    }
            }
    }
}

INSTANTIATE_BOTH_KINDS(StockPickerAfterPostingsTest);
