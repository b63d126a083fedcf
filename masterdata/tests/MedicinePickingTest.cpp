#include "MedicinePicking.h"

#include "lists/ListPaging.h"
#include "TestDatabase.h"

using namespace masterdata;

namespace {

// Options with a few fields set.
template <class T, class F>
T with(F set)
{
    T o;
    set(o);
    return o;
}

class MedicinePickingTest : public testkit::BothKinds {
protected:
    MedicinePickingTest() : BothKinds(testkit::Contents::BaseData) {}
    void medicine(const QString& bm, const QString& lb, const QString& mc = QStringLiteral("药"), const QString& qy = "T",
                  const QVariant& bj = {}, const QVariant& ghs = {}, const QVariant& yxfl = {}, double jj = 0)
    {
        db::exec(conn(),
                 "INSERT INTO BM_YP (BM, LB, MC, JP, QY_FLAG, BJ, GHSBM, YXFL, JJ) VALUES (:b, :l, :m, :m, :q, :bj, :g, :y, :jj)",
                 {{"b", bm}, {"l", lb}, {"m", mc}, {"q", qy}, {"bj", bj}, {"g", ghs}, {"y", yxfl}, {"jj", jj}});
    }
    void stock(const QString& dept, const QString& ck, const QString& drug, const QString& scph, double kysl,
               const QVariant& yxqz = {}, int yxqx = 0, int zt = 0, const QString& rkph = QStringLiteral("R1"), double cbjj = 0)
    {
        db::exec(conn(),
                 "INSERT INTO KC_KCDTB (BMBM, CKBM, YPBM, SCPH, RKPH, KYSL, YXQZ, YXQX, ZT, CBJJ) "
                 "VALUES (:d, :c, :y, :s, :r, :k, :q, :x, :z, :cb)",
                 {{"d", dept}, {"c", ck}, {"y", drug}, {"s", scph}, {"r", rkph}, {"k", kysl}, {"q", yxqz}, {"x", yxqx},
                  {"z", zt}, {"cb", cbjj}});
    }
    QStringList listed(const MedicineListOptions& o)
    {
        const SqlFilter f = MedicineListCondition(conn().dialect(), o);
        RowSet rows(conn());
        rows.Open("SELECT BM FROM BM_YP WHERE " + f.sql + " ORDER BY BM", f.params);
        return codes(rows, "BM");
    }
    static QStringList codes(const RowSet& rows, const QString& column)
    {
        QStringList out;
        for (int r = 0; r < rows.count(); ++r)
            out << rows.value(r, column).toString();
        return out;
    }
};

}  // namespace

TEST_P(MedicinePickingTest, TheMedicineListFollowsItsConditions)
{
    medicine("0101", "01", "阿莫西林", "T", {}, "S1", "A类");
    medicine("0102", "01", "O'Brien 片", "T", "*", "S2");
    medicine("0103", "01", "停用药", "F");
    medicine("0201", "02", "50%_酒精", "T", {}, "S1");
    stock("01", "01", "0201", "P1", 1, {}, 0, 1);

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
    RowSet rows(conn());
    rows.Open("SELECT BM FROM BM_YP WHERE " + f.sql, f.params);
    EXPECT_EQ(codes(rows, "BM"), QStringList{"0102"});
    rows.Open("SELECT BM FROM BM_YP WHERE " + HighestMedicineCondition(conn().dialect(), with<MedicineListOptions>([](auto& o) { o.category = "09"; })).sql,
              HighestMedicineCondition(conn().dialect(), with<MedicineListOptions>([](auto& o) { o.category = "09"; })).params);
    EXPECT_EQ(rows.count(), 0) << "an empty category lists nothing";
}

TEST_P(MedicinePickingTest, TicksGatherCodesAndNothingTickedTakesTheCurrentRow)
{
    QStringList codes;
    EXPECT_FALSE(ChooseCodes(codes, "")) << "no row, nothing ticked";
    EXPECT_TRUE(ChooseCodes(codes, "0101"));
    EXPECT_EQ(codes, QStringList{"0101"});
    ToggleCode(codes, "0102");
    ToggleCode(codes, "0101");
    EXPECT_TRUE(ChooseCodes(codes, "0103")) << "ticks win over the current row";
    EXPECT_EQ(codes, QStringList{"0102"});
}

TEST_P(MedicinePickingTest, StockListsFollowKindAndNegativeStock)
{
    medicine("0001", "01");  // positive stock in two warehouses
    medicine("0002", "01");  // only zero stock
    medicine("0003", "01");  // no stock row
    medicine("0004", "01", "停用", "F");
    stock("D1", "C1", "0001", "P1", 2);
    stock("D1", "C2", "0001", "P2", 3);
    stock("D1", "C1", "0002", "P1", 0);
    stock("D2", "C1", "0003", "P1", 9);
    stock("D1", "C1", "0004", "P1", 9);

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
        int pages = -1, records = -1;
        OpenStockPage(rows, c.o, 0, 1, pages, records);
        EXPECT_EQ(codes(rows, "BM"), c.codes) << c.what;
        QStringList sl;
        for (int r = 0; r < rows.count(); ++r)
            sl << (rows.value(r, "SL").isNull() ? QString() : QString::number(rows.value(r, "SL").toDouble()));
        EXPECT_EQ(sl, c.quantities) << c.what;
        EXPECT_EQ(records, -1) << "no count without paging: " << c.what;
    }
    EXPECT_EQ(StockPriceColumn("CBJJ"), "LSJ");
    EXPECT_EQ(StockPriceColumn("HYJ"), "HYJ");
}

TEST_P(MedicinePickingTest, PageThreeOfTwentyStartsAfterTheFortiethCode)
{
    db::Transaction t(conn());
    for (int i = 1; i <= 75; ++i) {
        // Codes out of insertion order, with gaps.
        const QString code = QStringLiteral("%1").arg(1000 - i * 7, 4, 10, QLatin1Char('0'));
        medicine(code, "01");
        stock("D1", "C1", code, "P1", 1);
    }
    t.commit();
    RowSet all(conn());
    all.Open("SELECT BM FROM BM_YP ORDER BY BM");
    const QStringList sorted = codes(all, "BM");

    RowSet stockPage(conn());
    int pages = 0, records = 0;
    OpenStockPage(stockPage, with<StockListOptions>([](auto& o) { o.dept = "D1"; o.docKind = "XSD"; }), 20, 3, pages, records);
    EXPECT_EQ(codes(stockPage, "BM"), sorted.mid(40, 20));
    EXPECT_EQ(records, 75);
    EXPECT_EQ(pages, 4);

    RowSet medicinePage(conn());
    OpenPagedQuery(medicinePage, db::Name("BM_YP"), db::Name("BM"), "BM",
                   MedicineListCondition(conn().dialect(), {}), 20, 3, pages, records);
    EXPECT_EQ(codes(medicinePage, "BM"), sorted.mid(40, 20));

    OpenStockPage(stockPage, with<StockListOptions>([](auto& o) { o.dept = "D9"; o.docKind = "XSD"; }), 20, 1, pages, records);
    EXPECT_EQ(records, 0);
    EXPECT_EQ(pages, 0) << "an empty list has no pages";
}

TEST_P(MedicinePickingTest, BatchesComeEarliestExpiryFirstAndSalesRefuseStoppedOrExpiredOnes)
{
    const QDate day(2026, 6, 1);
    const QDateTime at(day, QTime(0, 0));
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
    EXPECT_EQ(codes(rows, "SCPH"), (QStringList{"N", "O", "X", "T", "A", "B", "S"}))
        << "missing expiry first on both kinds, ties by batch";
    OpenBatches(rows, "D1", "", "M1");
    EXPECT_EQ(rows.count(), 8) << "every warehouse without one given";

    OpenBatches(rows, "D1", "C1", "M1");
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
        int row = codes(rows, "SCPH").indexOf(QLatin1String(c.scph));
        ASSERT_GE(row, 0) << c.scph;
        EXPECT_EQ(BatchWarning(rows, row, day), c.warning) << c.scph;
        EXPECT_EQ(BatchRefusal(rows, row, "XSD_POS", day), QString::fromUtf8(c.saleRefusal)) << c.scph;
        EXPECT_EQ(BatchRefusal(rows, row, "THD", day), QString()) << "a purchase return takes " << c.scph;
    }

    // The colour steps by whole days.
    db::exec(conn(), "DELETE FROM KC_KCDTB");
    for (int days : {59, 60, 89, 90, 179, 180})
        stock("D1", "C1", "M2", QString::number(1000 + days), 1, at.addDays(days), 365);
    OpenBatches(rows, "D1", "C1", "M2");
    QList<ExpiryWarning> steps;
    for (int r = 0; r < rows.count(); ++r)
        steps << BatchWarning(rows, r, day);
    EXPECT_EQ(steps, (QList<ExpiryWarning>{ExpiryWarning::Days60, ExpiryWarning::Days90, ExpiryWarning::Days90,
                                           ExpiryWarning::Days180, ExpiryWarning::Days180, ExpiryWarning::None}));
}

TEST_P(MedicinePickingTest, TraceCodesKeepACommaListWholeAndOtherwiseSevenCharacters)
{
    EXPECT_EQ(TraceCodeToStore("8123456,8123457"), "8123456,8123457");
    EXPECT_EQ(TraceCodeToStore("81234567890123456789"), "8123456");
    EXPECT_EQ(TraceCodeToStore(""), "");
}

INSTANTIATE_BOTH_KINDS(MedicinePickingTest);
