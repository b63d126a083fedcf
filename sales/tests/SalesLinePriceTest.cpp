#include "SalesKinds.h"
#include "SalesLinePrice.h"

#include "DataModuleTest.h"
#include "FakePickers.h"
#include "db/Db.h"
#include "db/RowSet.h"

#include <QDate>
#include <QDateTime>

namespace {

using namespace sales;

const QDateTime kToday(QDate::currentDate(), QTime(9, 0));

// A stock row of Y1 in department D1; a null expiry or reserved quantity where the case says so.
struct Stock {
    const char* CKBM;
    const char* SCPH;
    const char* RKPH;
    const char* YXQZ;  // nullptr: none
    double KCSL;
    double KYSL;
    double YDSL;  // below 0: null
    double CBJJ = 3;
    const char* HWBH = "";
};

// A set with medicine Y1 (JJ 4.5, RT 9, LSJ 10, its own location G-01, stored cool), department D1
// with an enabled ordinary and cool warehouse each and a disabled cool one, and a document of a
// sales kind whose one line holds Y1 as the medicine entry leaves it (guard off).
class SalesLinePriceTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->Settings.PriceDecimals = 2;
        dm->Settings.QtyDecimals = 2;
        dm->Settings.DiscountDecimals = 2;
        dm->Settings.AmountDecimals = 2;
        sql("insert into BM_YP (BM, MC, QY_FLAG, CCTJ, HWBH, JJ, RT, PFJ, LSJ, HYJ, P1, ZDJ, ZGJ, DZ_FLAG) values "
            "('Y1', '阿莫西林', 'T', '阴凉', 'G-01', 4.5, 9, 9.5, 10, 9, 7, 8, 12, 'F')");
        sql("insert into BM_CK (BM, MC, CCTJ, BMBM, QY_FLAG) values ('W1', '常温库', '常温', 'D1', 'T'), "
            "('W2', '阴凉库', '阴凉', 'D1', 'T'), ('W3', '旧阴凉库', '阴凉', 'D1', 'F')");
    }
    void TearDown() override
    {
        doc.reset();
        DataModuleTest::TearDown();
    }
    void sql(const QString& statement, const QList<QPair<QString, QVariant>>& params = {})
    {
        db::exec(conn(), statement, params);
    }

    void stock(const QList<Stock>& rows)
    {
        sql("delete from KC_KCDTB");
        for (const Stock& s : rows)
            sql("insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH, KCSL, KYSL, YDSL, CBJJ, YXQZ, HWBH) values "
                "('D1', :ckbm, :ckmc, 'Y1', :scph, :rkph, :kcsl, :kysl, :ydsl, :cbjj, :yxqz, :hwbh)",
                {{"ckbm", s.CKBM}, {"ckmc", QString(s.CKBM) + "库"}, {"scph", s.SCPH}, {"rkph", s.RKPH},
                 {"kcsl", s.KCSL}, {"kysl", s.KYSL}, {"ydsl", s.YDSL < 0 ? QVariant() : QVariant(s.YDSL)},
                 {"cbjj", s.CBJJ}, {"yxqz", s.YXQZ ? QVariant(QString(s.YXQZ) + " 00:00:00") : QVariant()},
                 {"hwbh", s.HWBH}});
    }

    // A new document of the kind, its first line holding Y1 and the given columns.
    GoodsDocument& open(const DocumentKindDecl& kind, const QVariantMap& line = {})
    {
        DocumentContext ctx = MakeDocumentContext(*dm, nullptr);
        ctx.billRightMissing = [](const QString&, const QString&) { return false; };
        ctx.otherRightMissing = [](const QString&) { return false; };
        doc = std::make_unique<GoodsDocument>(ctx, kind);
        EXPECT_EQ(doc->Load("T1"), GoodsDocument::LoadResult::Created);
        doc->calcEnabled = false;
        RowSet& lines = doc->lines();
        lines.setValue(0, "YPBM", "Y1");
        for (auto it = line.cbegin(); it != line.cend(); ++it)
            lines.setValue(0, it.key(), it.value());
        return *doc;
    }

    SalesMedicine medicine()
    {
        RowSet rows(conn());
        rows.Open("select * from BM_YP where BM=:bm", {{"bm", "Y1"}});
        EXPECT_EQ(rows.count(), 1);
        return SalesMedicine::FromRow(rows, 0);
    }

    // The line's columns as "name=value" ("-" for a column the kind's line lacks).
    QString line(const QStringList& columns) const
    {
        const RowSet& lines = doc->lines();
        QStringList out;
        for (const QString& c : columns) {
            if (lines.columnIndex(c) < 0) {
                out << c + "=-";
                continue;
            }
            const QVariant v = lines.value(0, c);
            QString shown;
            if (v.typeId() == QMetaType::QDateTime)
                shown = v.toDateTime().toString("yyyy-MM-dd");
            else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong)
                shown = v.isNull() ? QString() : QString::number(v.toDouble());
            else
                shown = v.toString();
            out << c + "=" + shown;
        }
        return out.join(' ');
    }

    SalesBatchContext batchContext() const
    {
        SalesBatchContext c;
        c.stockDept = "D1";
        c.documentDate = kToday;
        return c;
    }

    SalesPriceContext priceContext() const
    {
        SalesPriceContext c;
        c.stockDept = "D1";
        c.documentDate = kToday;
        c.customer = "K1";
        return c;
    }

    // An earlier delivery note of customer K1 for Y1, 'daysAgo' days back.
    void earlierSale(const QString& id, bool approved, double quantity, int daysAgo, double price = 8, double rt = 13)
    {
        sql("insert into XSD_ZB (ID, RQ, DWBM, BMBM, SH) values (:id, :rq, 'K1', 'D1', :sh)",
            {{"id", id},
             {"rq", kToday.addDays(-daysAgo).toString("yyyy-MM-dd hh:mm:ss")},
             {"sh", approved ? "T" : "F"}});
        sql("insert into XSD_MX (ID, NB, XH, YPBM, SL, YJ, YJ_HS, ZK, DJ, DJ_HS, RT) values "
            "(:id, 1, 1, 'Y1', :sl, 9, 10.17, 100, :dj, :djhs, :rt)",
            {{"id", id}, {"sl", quantity}, {"dj", price}, {"djhs", price * (1 + rt / 100)}, {"rt", rt}});
    }

    std::unique_ptr<GoodsDocument> doc;
};

const QStringList kBatchColumns{"SCPH", "RKPH", "YXQZ", "CKBM", "CKMC", "HWBH", "CBJJ"};

}  // namespace

// The delivery note takes the first free stock row: earliest expiry (none before any), lower
// batch, larger owned quantity; reserved and empty rows never count; the batch restriction holds.
// The row's location wins over the warehouse's (YP_HWBH), which wins over the medicine's.
TEST_P(SalesLinePriceTest, DeliveryNoteTakesTheFirstFreeBatch)
{
    sql("insert into YP_HWBH (BMBM, CKBM, CKMC, YPBM, HWBH) values ('D1', 'W1', '常温库', 'Y1', 'H-1'), "
        "('D1', 'W2', '阴凉库', 'Y1', 'H-2')");
    struct Case {
        const char* name;
        QList<Stock> rows;
        const char* batch;  // the entry's restriction
        QString line;
    };
    const Case cases[] = {
        {"same expiry: the lower batch",
         {{"W1", "B2", "R1", "2027-01-01", 5, 5, 0}, {"W1", "B1", "R2", "2027-01-01", 5, 5, 0},
          {"W1", "A0", "R3", "2028-01-01", 5, 5, 0}},
         "",
         "SCPH=B1 RKPH=R2 YXQZ=2027-01-01 CKBM=W1 CKMC=W1库 HWBH=H-1 CBJJ=3"},
        {"same batch: the larger owned quantity, a null reservation is free",
         {{"W1", "B1", "R1", "2027-01-01", 3, 3, 0, 3}, {"W2", "B1", "R2", "2027-01-01", 8, 2, -1, 3.5, "A-7"}},
         "",
         "SCPH=B1 RKPH=R2 YXQZ=2027-01-01 CKBM=W2 CKMC=W2库 HWBH=A-7 CBJJ=3.5"},
        {"a reserved row is skipped for a later free one",
         {{"W1", "B1", "R1", "2026-01-01", 5, 5, 5}, {"W1", "B2", "R2", "2027-01-01", 5, 5, 0}},
         "",
         "SCPH=B2 RKPH=R2 YXQZ=2027-01-01 CKBM=W1 CKMC=W1库 HWBH=H-1 CBJJ=3"},
        {"no expiry date comes first",
         {{"W1", "B1", "R1", "2026-01-01", 5, 5, 0}, {"W1", "B9", "R2", nullptr, 5, 5, -1}},
         "",
         "SCPH=B9 RKPH=R2 YXQZ= CKBM=W1 CKMC=W1库 HWBH=H-1 CBJJ=3"},
        {"the entry's batch restricts",
         {{"W1", "B1", "R1", "2026-01-01", 5, 5, 0}, {"W2", "B2", "R2", "2027-01-01", 5, 5, 0}},
         "B2",
         "SCPH=B2 RKPH=R2 YXQZ=2027-01-01 CKBM=W2 CKMC=W2库 HWBH=H-2 CBJJ=3"},
        {"the restricted batch has nothing available: no batch, the cool warehouse",
         {{"W1", "B1", "R1", "2026-01-01", 5, 5, 0}, {"W1", "B2", "R2", "2027-01-01", 5, 0, 0}},
         "B2",
         "SCPH= RKPH= YXQZ= CKBM=W2 CKMC=阴凉库 HWBH=H-2 CBJJ=0"},
        {"the only batch is reserved: no batch",
         {{"W1", "B1", "R1", "2026-01-01", 5, 5, 5}},
         "",
         "SCPH= RKPH= YXQZ= CKBM=W2 CKMC=阴凉库 HWBH=H-2 CBJJ=0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stock(c.rows);
        open(DeliveryNoteKind(), {{"SCPH", "OLD"}, {"RKPH", "R0"}, {"HWBH", "X-9"}});
        SalesBatchContext context = batchContext();
        context.batch = c.batch;
        ChooseSalesBatch(*dm, *doc, 0, medicine(), context);
        EXPECT_EQ(line(kBatchColumns), c.line);
    }
}

// Without a stock row's warehouse: the department's, else the one of the medicine's storage
// condition, else the last one set; the location from YP_HWBH, else the medicine's; the cost 0,
// or JJ when selling without stock is allowed.
TEST_P(SalesLinePriceTest, DeliveryNoteWithoutBatchFallsBack)
{
    sql("insert into YP_HWBH (BMBM, CKBM, CKMC, YPBM, HWBH) values ('D1', 'W9', '九库', 'Y1', 'H-9')");
    struct Case {
        const char* name;
        const char* deptWarehouse;
        const char* storage;  // the medicine's CCTJ
        bool allowNegative;
        QString line;
    };
    const Case cases[] = {
        {"the department's warehouse and its location", "W9", "阴凉", false, "CKBM=W9 CKMC=W9名 HWBH=H-9 CBJJ=0"},
        {"the storage condition's warehouse", "", "阴凉", true, "CKBM=W2 CKMC=阴凉库 HWBH=G-01 CBJJ=4.5"},
        {"no warehouse of the condition: the last one", "", "冷藏", false, "CKBM=L1 CKMC=上一库 HWBH=G-01 CBJJ=0"},
    };
    stock({});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sql("update BM_YP set CCTJ=:c where BM='Y1'", {{"c", c.storage}});
        dm->Settings.ALLOW_FKC = c.allowNegative;
        open(DeliveryNoteKind());
        SalesBatchContext context = batchContext();
        context.deptWarehouse = c.deptWarehouse;
        context.deptWarehouseName = QString(c.deptWarehouse) + "名";
        context.lastWarehouse = "L1";
        context.lastWarehouseName = "上一库";
        ChooseSalesBatch(*dm, *doc, 0, medicine(), context);
        EXPECT_EQ(line({"CKBM", "CKMC", "HWBH", "CBJJ"}), c.line);
    }
    // The first line of a document has no last warehouse: it stays empty.
    sql("update BM_YP set CCTJ='冷藏' where BM='Y1'");
    open(DeliveryNoteKind());
    ChooseSalesBatch(*dm, *doc, 0, medicine(), batchContext());
    EXPECT_EQ(line({"CKBM", "CKMC"}), "CKBM= CKMC=");
}

// With PH_Auto the picker opens on two or more candidates; closed without OK it leaves the first,
// confirmed it gives its row. One candidate opens nothing.
TEST_P(SalesLinePriceTest, BatchPickerChoosesAmongSeveral)
{
    dm->Settings.PH_Auto = true;
    testkit::PickerScript picker("TFormChoiceSCPH");
    int offered = 0;
    picker.act = [&](Pickers::Request& r) {
        offered = r.rows ? r.rows->count() : -1;
        if (picker.ok)
            *r.row = 2;
    };
    stock({{"W1", "B3", "R3", "2028-01-01", 5, 5, 0}, {"W1", "B1", "R1", "2026-01-01", 5, 5, 0},
           {"W1", "B2", "R2", "2027-01-01", 5, 5, 0}});

    picker.ok = false;
    open(DeliveryNoteKind());
    ChooseSalesBatch(*dm, *doc, 0, medicine(), batchContext());
    EXPECT_EQ(picker.runs, 1);
    EXPECT_EQ(offered, 3);
    EXPECT_EQ(picker.args.value("DocKind").toString(), "XSD");
    EXPECT_EQ(line({"SCPH"}), "SCPH=B1") << "a cancelled picker keeps the earliest";

    picker.ok = true;
    open(DeliveryNoteKind());
    ChooseSalesBatch(*dm, *doc, 0, medicine(), batchContext());
    EXPECT_EQ(line({"SCPH"}), "SCPH=B3") << "the third row of the candidates' order";

    stock({{"W1", "B1", "R1", "2026-01-01", 5, 5, 0}});
    open(DeliveryNoteKind());
    ChooseSalesBatch(*dm, *doc, 0, medicine(), batchContext());
    EXPECT_EQ(picker.runs, 2) << "one candidate: no picker";
    EXPECT_EQ(line({"SCPH"}), "SCPH=B1");
}

// The return clears the batch, costs JJ, takes the default warehouse and that warehouse's location
// in place of the one the line had, whatever stock there is.
TEST_P(SalesLinePriceTest, SalesReturnTakesNoBatch)
{
    stock({{"W1", "B1", "R1", "2027-01-01", 5, 5, 0}});
    sql("insert into YP_HWBH (BMBM, CKBM, CKMC, YPBM, HWBH) values ('D1', 'W2', '阴凉库', 'Y1', 'H-2')");
    open(SalesReturnKind(), {{"SCPH", "OLD"}, {"RKPH", "R0"}, {"YXQZ", QDateTime(QDate(2027, 1, 1), {})},
                             {"HWBH", "X-9"}, {"CBJJ", 1}});
    ChooseSalesBatch(*dm, *doc, 0, medicine(), batchContext());
    EXPECT_EQ(line(kBatchColumns), "SCPH= RKPH= YXQZ= CKBM=W2 CKMC=阴凉库 HWBH=H-2 CBJJ=4.5");

    // The department's warehouse, and the medicine's own location where that one keeps none.
    open(SalesReturnKind(), {{"HWBH", "X-9"}});
    SalesBatchContext context = batchContext();
    context.deptWarehouse = "W1";
    context.deptWarehouseName = "常温库";
    ChooseSalesBatch(*dm, *doc, 0, medicine(), context);
    EXPECT_EQ(line({"CKBM", "CKMC", "HWBH"}), "CKBM=W1 CKMC=常温库 HWBH=G-01");
}

// The delivery note's price sources in their order (bargain, promotion, department price, retail
// price), the discount and list price, the prescription's increase, the tax rate and the price
// column of the setting. The department's retail price stands in YJ with ZK 100, so the selling
// price then shows as a discount.
TEST_P(SalesLinePriceTest, DeliveryNotePriceSources)
{
    dm->Settings.RT = 13;
    sql("insert into CXD_ZB (ID, RQ, BMBM, SSSJ1, SSSJ2, SH) values ('C1', :rq, '%', :from, :to, 'T')",
        {{"rq", kToday.addDays(-3).toString("yyyy-MM-dd 00:00:00")},
         {"from", kToday.addDays(-3).toString("yyyy-MM-dd 00:00:00")},
         {"to", kToday.addDays(3).toString("yyyy-MM-dd 00:00:00")}});
    const auto promotion = [this] { sql("insert into CXD_MX (ID, NB, YPBM, LSJ) values ('C1', 1, 'Y1', 7)"); };
    // Four bought in an approved note, six more in one not approved.
    const auto bought = [this](int daysAgo) {
        earlierSale("S1", true, 4, daysAgo);
        earlierSale("S2", false, 6, 0);
    };
    struct Case {
        const char* name;
        const char* medicine;  // set on Y1
        std::function<void()> setup;
        std::function<void(SalesPriceContext&)> context;
        const char* basis;   // GG_XTBL SJ_GZFS
        const char* lineDZ;  // as the entry copied it
        QString line;
    };
    const auto none = [] {};
    const auto plain = [](SalesPriceContext&) {};
    const Case cases[] = {
        {"the retail price; the medicine's tax rate", "", none, plain, "", "T",
         "RT=9 DZ=T JF=T ZK=100 YJ=10 YJ_HS=10.9 DJ=10 DJ_HS=10.9 SL=1 JE=10"},
        {"the set's tax rate for a medicine without one", "RT=0", none, plain, "", "T",
         "RT=13 DZ=T JF=T ZK=100 YJ=10 YJ_HS=11.3 DJ=10 DJ_HS=11.3 SL=1 JE=10"},
        {"the last-price box without an earlier sale", "", none, [](SalesPriceContext& c) { c.lastPrice = true; }, "",
         "T", "RT=9 DZ=T JF=T ZK=100 YJ=10 YJ_HS=10.9 DJ=10 DJ_HS=10.9 SL=1 JE=10"},
        {"bargain: approved purchases below the limit", "bargain_price=6, bargain_quantity=5, bargain_days=30",
         [&] { bought(2); }, plain, "", "T", "RT=9 DZ=F JF=F ZK=60 YJ=10 YJ_HS=10.9 DJ=6 DJ_HS=6.54 SL=1 JE=6"},
        {"bargain: at the limit no more", "bargain_price=6, bargain_quantity=4, bargain_days=30", [&] { bought(2); },
         plain, "", "T", "RT=9 DZ=T JF=T ZK=100 YJ=10 YJ_HS=10.9 DJ=10 DJ_HS=10.9 SL=1 JE=10"},
        {"bargain: purchases before its days do not count", "bargain_price=6, bargain_quantity=4, bargain_days=1",
         [&] { bought(3); }, plain, "", "T", "RT=9 DZ=F JF=F ZK=60 YJ=10 YJ_HS=10.9 DJ=6 DJ_HS=6.54 SL=1 JE=6"},
        {"promotion: no document discount", "", promotion, [](SalesPriceContext& c) { c.documentDiscount = 95; }, "",
         "T", "RT=9 DZ=F JF=F ZK=70 YJ=10 YJ_HS=10.9 DJ=7 DJ_HS=7.63 SL=1 JE=7"},
        {"promotion without the price column: the medicine's price in it", "", promotion,
         [](SalesPriceContext& c) { c.priceColumn = "HYJ"; }, "", "T",
         "RT=9 DZ=T JF=T ZK=90 YJ=10 YJ_HS=10.9 DJ=9 DJ_HS=9.81 SL=1 JE=9"},
        {"the department's price and retail price", "",
         [this] { sql("insert into YP_PRICE (BMBM, YPBM, LSJ, HYJ) values ('D1', 'Y1', 9, 8)"); },
         [](SalesPriceContext& c) { c.priceColumn = "HYJ"; }, "", "T",
         "RT=9 DZ=T JF=T ZK=88.89 YJ=9 YJ_HS=9.81 DJ=8 DJ_HS=8.72 SL=1 JE=8"},
        {"a department price of 0: the retail price", "",
         [this] { sql("insert into YP_PRICE (BMBM, YPBM, LSJ) values ('D1', 'Y1', 0)"); }, plain, "", "T",
         "RT=9 DZ=T JF=T ZK=100 YJ=10 YJ_HS=10.9 DJ=10 DJ_HS=10.9 SL=1 JE=10"},
        {"discount 95: YJ derived from the price", "", none, [](SalesPriceContext& c) { c.documentDiscount = 95; }, "",
         "T", "RT=9 DZ=T JF=T ZK=95 YJ=10.53 YJ_HS=11.48 DJ=10 DJ_HS=10.9 SL=1 JE=10"},
        {"discount 95 on a line that takes none", "", none, [](SalesPriceContext& c) { c.documentDiscount = 95; }, "",
         "F", "RT=9 DZ=F JF=T ZK=100 YJ=10 YJ_HS=10.9 DJ=10 DJ_HS=10.9 SL=1 JE=10"},
        {"a prescription's 10 % and its doses", "", none,
         [](SalesPriceContext& c) {
             c.prescriptionBL = 10;
             c.doses = 3;
         },
         "", "T", "RT=9 DZ=T JF=T ZK=110 YJ=10 YJ_HS=10.9 DJ=11 DJ_HS=11.99 SL=3 JE=33"},
        {"the price with tax as the price column", "", none, plain, "DJ_HS", "T",
         "RT=9 DZ=T JF=T ZK=100 YJ=9.17 YJ_HS=10 DJ=9.17 DJ_HS=10 SL=1 JE=9.17"},
    };
    const QStringList columns{"RT", "DZ", "JF", "ZK", "YJ", "YJ_HS", "DJ", "DJ_HS", "SL", "JE"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sql("update BM_YP set RT=9, bargain_price=0, bargain_quantity=null, bargain_days=null where BM='Y1'");
        if (*c.medicine)
            sql(QString("update BM_YP set %1 where BM='Y1'").arg(c.medicine));
        for (const char* table : {"YP_PRICE", "CXD_MX", "XSD_ZB", "XSD_MX"})
            sql(QString("delete from %1").arg(table));
        c.setup();
        dm->Settings.SJ_GZFS = c.basis;
        open(DeliveryNoteKind(), {{"DZ", c.lineDZ}, {"JF", "T"}});
        SalesPriceContext context = priceContext();
        c.context(context);
        ChooseSalesPrice(*dm, *doc, 0, medicine(), context);
        EXPECT_EQ(line(columns), c.line);
        EXPECT_TRUE(doc->calcEnabled);
    }
}

// With the box ticked the customer's newest delivery line gives its prices and the line is
// recomputed from the quantity, without the prescription's increase; a newest price of 0 (a gift)
// lets the other sources price the line, and its copied tax rate stays.
TEST_P(SalesLinePriceTest, CustomersLastPrice)
{
    earlierSale("S1", true, 1, 5, 8, 13);
    struct Case {
        const char* name;
        const DocumentKindDecl& kind;
        bool box;
        bool gift;  // a newer line of price 0
        QString line;
    };
    const Case cases[] = {
        {"the last price", DeliveryNoteKind(), true, false,
         "RT=13 ZK=100 YJ=9 YJ_HS=10.17 DJ=8 DJ_HS=9.04 XS=1 SL=2 JE=16"},
        {"the return takes the last sales price", SalesReturnKind(), true, false,
         "RT=13 ZK=100 YJ=9 YJ_HS=10.17 DJ=8 DJ_HS=9.04 XS=1 SL=2 JE=16"},
        {"without the box", DeliveryNoteKind(), false, false,
         "RT=9 ZK=110 YJ=10 YJ_HS=10.9 DJ=11 DJ_HS=11.99 XS=1 SL=2 JE=22"},
        {"the newest is a gift", DeliveryNoteKind(), true, true,
         "RT=3 ZK=110 YJ=10 YJ_HS=10.3 DJ=11 DJ_HS=11.33 XS=1 SL=2 JE=22"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.gift)
            earlierSale("S2", false, 1, 1, 0, 3);
        open(c.kind, {{"DZ", "T"}});
        SalesPriceContext context = priceContext();
        context.lastPrice = c.box;
        context.doses = 2;
        context.prescriptionBL = 10;
        ChooseSalesPrice(*dm, *doc, 0, medicine(), context);
        EXPECT_EQ(line({"RT", "ZK", "YJ", "YJ_HS", "DJ", "DJ_HS", "XS", "SL", "JE"}), c.line);
        EXPECT_DOUBLE_EQ(doc->headerValue("ZJE").toDouble(), doc->lines().value(0, "JE").toDouble())
            << "the totals ran";
    }
}

// What each kind sets: the starting quantities, the reference prices, the discount (the order's
// by the medicine's flag, the others' by the line's), the increase (the delivery note's only),
// the retail fallback (the delivery note's; the request always takes LSJ), the promotion flags.
TEST_P(SalesLinePriceTest, KindsDiffer)
{
    sql("insert into CXD_ZB (ID, RQ, BMBM, SSSJ1, SSSJ2, SH) values ('C1', :rq, '%', :from, :to, 'T')",
        {{"rq", kToday.addDays(-3).toString("yyyy-MM-dd 00:00:00")},
         {"from", kToday.addDays(-3).toString("yyyy-MM-dd 00:00:00")},
         {"to", kToday.addDays(3).toString("yyyy-MM-dd 00:00:00")}});
    enum Source { Plain, DeptZero, Promotion };
    struct Case {
        const DocumentKindDecl& kind;
        Source source;
        QString line;
    };
    const Case cases[] = {
        {DeliveryNoteKind(), Plain,
         "RT=9 XS=1 SL=2 SS=2 WFSL=- DJ_LSJ=10 DJ_ZDJ=8 DJ_ZGJ=12 DZ=T ZK=95 YJ=11.58 DJ=11 JE=22"},
        {SalesReturnKind(), Plain, "RT=9 XS=1 SL=2 SS=2 WFSL=- DJ_LSJ=- DJ_ZDJ=- DJ_ZGJ=- DZ=T ZK=95 YJ=10.53 DJ=10 JE=20"},
        {SalesOrderKind(), Plain, "RT=9 XS=- SL=1 SS=1 WFSL=1 DJ_LSJ=10 DJ_ZDJ=8 DJ_ZGJ=- DZ=T ZK=100 YJ=10 DJ=10 JE=10"},
        {ReplenishmentKind(), Plain, "RT=- XS=- SL=1 SS=1 WFSL=- DJ_LSJ=- DJ_ZDJ=- DJ_ZGJ=- DZ=- ZK=- YJ=- DJ=10 JE=10"},
        {DeliveryNoteKind(), DeptZero,
         "RT=9 XS=1 SL=2 SS=2 WFSL=- DJ_LSJ=10 DJ_ZDJ=8 DJ_ZGJ=12 DZ=T ZK=95 YJ=11.58 DJ=11 JE=22"},
        {SalesReturnKind(), DeptZero, "RT=9 XS=1 SL=2 SS=2 WFSL=- DJ_LSJ=- DJ_ZDJ=- DJ_ZGJ=- DZ=T ZK=95 YJ=0 DJ=0 JE=0"},
        {SalesOrderKind(), DeptZero, "RT=9 XS=- SL=1 SS=1 WFSL=1 DJ_LSJ=10 DJ_ZDJ=8 DJ_ZGJ=- DZ=T ZK=100 YJ=0 DJ=0 JE=0"},
        {ReplenishmentKind(), DeptZero, "RT=- XS=- SL=1 SS=1 WFSL=- DJ_LSJ=- DJ_ZDJ=- DJ_ZGJ=- DZ=- ZK=- YJ=- DJ=10 JE=10"},
        {DeliveryNoteKind(), Promotion,
         "RT=9 XS=1 SL=2 SS=2 WFSL=- DJ_LSJ=10 DJ_ZDJ=8 DJ_ZGJ=12 DZ=F ZK=77 YJ=10 DJ=7.7 JE=15.4"},
        {SalesReturnKind(), Promotion, "RT=9 XS=1 SL=2 SS=2 WFSL=- DJ_LSJ=- DJ_ZDJ=- DJ_ZGJ=- DZ=F ZK=100 YJ=7 DJ=7 JE=14"},
        {SalesOrderKind(), Promotion, "RT=9 XS=- SL=1 SS=1 WFSL=1 DJ_LSJ=10 DJ_ZDJ=8 DJ_ZGJ=- DZ=T ZK=100 YJ=7 DJ=7 JE=7"},
        {ReplenishmentKind(), Promotion, "RT=- XS=- SL=1 SS=1 WFSL=- DJ_LSJ=- DJ_ZDJ=- DJ_ZGJ=- DZ=- ZK=- YJ=- DJ=10 JE=10"},
    };
    const QStringList columns{"RT",     "XS", "SL", "SS", "WFSL", "DJ_LSJ", "DJ_ZDJ",
                              "DJ_ZGJ", "DZ", "ZK", "YJ", "DJ",   "JE"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind.K.toStdString() + " " + std::to_string(c.source));
        sql("delete from YP_PRICE");
        sql("delete from CXD_MX");
        if (c.source == DeptZero)
            sql("insert into YP_PRICE (BMBM, YPBM, LSJ) values ('D1', 'Y1', 0)");
        if (c.source == Promotion)
            sql("insert into CXD_MX (ID, NB, YPBM, LSJ) values ('C1', 1, 'Y1', 7)");
        QVariantMap entered;
        if (c.kind.K != "BHD")
            entered = {{"DZ", "T"}, {"JF", "T"}};
        open(c.kind, entered);
        SalesPriceContext context = priceContext();
        context.doses = 2;
        context.prescriptionBL = 10;
        context.documentDiscount = 95;
        int totals = 0;
        context.totals = [&totals] { ++totals; };
        ChooseSalesPrice(*dm, *doc, 0, medicine(), context);
        EXPECT_EQ(line(columns), c.line);
        EXPECT_EQ(totals, 1);
        EXPECT_TRUE(doc->calcEnabled);
    }
}

INSTANTIATE_BOTH_KINDS(SalesLinePriceTest);
