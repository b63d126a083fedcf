#include "SalesBatchAllocation.h"
#include "SalesKinds.h"

#include "DataModuleTest.h"
#include "db/Db.h"
#include "db/RowSet.h"

#include <QDate>

namespace {

using namespace sales;

// A stock row of Y1 in department D1.
struct Stock {
    const char* CKBM;
    const char* SCPH;
    const char* YXQZ;  // nullptr: none
    double KYSL;
    double YDSL = 0;
    double CBJJ = 3;
    const char* HWBH = "";
    double KCSL = 10;
};

// Medicine Y1 (kept by batch, JJ 4.5, its own location G-01, stored cool) in department D1, which
// has an ordinary and a cool warehouse (so no single department warehouse) and a location of Y1
// in the ordinary one; a new delivery note whose first line holds Y1 at price 2 on batch B1 with
// a trace-code link, followed by a line of another medicine.
class SalesBatchAllocationTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->Settings.QtyDecimals = 2;
        dm->Settings.PriceDecimals = 2;
        dm->Settings.AmountDecimals = 2;
        sql("insert into BM_YP (BM, MC, QY_FLAG, CCTJ, HWBH, JJ, RT, LSJ, CB_FLAG, MJSL) values "
            "('Y1', '阿莫西林', 'T', '阴凉', 'G-01', 4.5, 0, 2, 'A', 4)");
        sql("insert into BM_CK (BM, MC, CCTJ, BMBM, QY_FLAG) values ('W1', '常温库', '常温', 'D1', 'T'), "
            "('W2', '阴凉库', '阴凉', 'D1', 'T')");
        sql("insert into YP_HWBH (BMBM, CKBM, CKMC, YPBM, HWBH) values ('D1', 'W1', '常温库', 'Y1', 'H-1')");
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
        int n = 0;
        for (const Stock& s : rows)
            sql("insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH, KCSL, KYSL, YDSL, CBJJ, SCRQ, YXQZ, HWBH) values "
                "('D1', :ckbm, :ckmc, 'Y1', :scph, :rkph, :kcsl, :kysl, :ydsl, :cbjj, :scrq, :yxqz, :hwbh)",
                {{"ckbm", s.CKBM}, {"ckmc", QString(s.CKBM) + "库"}, {"scph", s.SCPH}, {"rkph", QString("R%1").arg(++n)},
                 {"kcsl", s.KCSL}, {"kysl", s.KYSL}, {"ydsl", s.YDSL}, {"cbjj", s.CBJJ},
                 {"scrq", s.YXQZ ? QVariant(QString("2024-01-01 00:00:00")) : QVariant()},
                 {"yxqz", s.YXQZ ? QVariant(QString(s.YXQZ) + " 00:00:00") : QVariant()}, {"hwbh", s.HWBH}});
    }

    GoodsDocument& open()
    {
        DocumentContext ctx = MakeDocumentContext(*dm, nullptr);
        ctx.billRightMissing = [](const QString&, const QString&) { return false; };
        ctx.otherRightMissing = [](const QString&) { return false; };
        doc = std::make_unique<GoodsDocument>(ctx, DeliveryNoteKind());
        EXPECT_EQ(doc->Load("A1"), GoodsDocument::LoadResult::Created);
        RowSet& lines = doc->lines();
        const QVariantMap typed{{"YPBM", "Y1"}, {"YPMC", "阿莫西林"}, {"CB", "A"},   {"SCPH", "B1"}, {"RKPH", "R0"},
                                {"CKBM", "W1"}, {"MJSL", 4},          {"DJ", 2},     {"DJ_HS", 2},   {"ZK", 100},
                                {"RT", 0},      {"UID", "u-1"},       {"XS", 1},     {"SL", 1},      {"Notes", "急"}};
        for (auto it = typed.cbegin(); it != typed.cend(); ++it)
            lines.setValue(0, it.key(), it.value());
        const int other = doc->AppendLine();
        lines.setValue(other, "YPBM", "Y9");
        return *doc;
    }

    // Each line as "medicine batch XS/SL warehouse location cost JE packages+pieces link note".
    QStringList shown() const
    {
        const RowSet& lines = doc->lines();
        QStringList out;
        const auto n = [](const QVariant& v) { return QString::number(v.toDouble()); };
        for (int r = 0; r < lines.count(); ++r) {
            // An empty text shows as "-".
            const auto t = [&](const char* c) {
                const QString v = lines.value(r, c).toString();
                return v.isEmpty() ? QString("-") : v;
            };
            if (t("YPBM") != "Y1") {
                out << t("YPBM");
                continue;
            }
            const QDate expires = lines.value(r, "YXQZ").toDate();
            out << QStringList{t("SCPH"), t("RKPH"), expires.isValid() ? expires.toString("yyyy-MM-dd") : QString("-"),
                               n(lines.value(r, "XS")) + "/" + n(lines.value(r, "SL")), t("CKBM"), t("HWBH"),
                               n(lines.value(r, "CBJJ")), n(lines.value(r, "JE")),
                               n(lines.value(r, "JS")) + "+" + n(lines.value(r, "SS")), t("UID"), t("Notes")}
                       .join(' ');
        }
        return out;
    }

    std::unique_ptr<GoodsDocument> doc;
};

}  // namespace

// A typed quantity spreads over the free batches by expiry; the line's own batch alone when it
// covers; what no batch covers goes on a last line, without a batch unless negative stock is
// allowed. New lines follow the typed one and copy it without its trace-code link.
TEST_P(SalesBatchAllocationTest, ATypedQuantitySpreadsOverTheFreeBatches)
{
    const QList<Stock> threeBatches{{"W1", "B3", "2028-01-01", 8, 0, 4, "", 20},
                                    {"W1", "B1", "2027-01-01", 4},
                                    {"W2", "B2", "2027-06-01", 5, 0, 3.5, "A-2"},
                                    {"W1", "B0", "2026-01-01", 6, 2}};  // reserved: never taken
    struct Case {
        const char* name;
        QList<Stock> rows;
        double typed;
        bool negativeStock;
        QStringList lines;
    };
    const Case cases[] = {
        {"10 over 4, 5 and 8",
         threeBatches,
         10,
         false,
         {"B1 R2 2027-01-01 4/4 W1 H-1 3 8 1+0 u-1 急", "B2 R3 2027-06-01 5/5 W2 A-2 3.5 10 1+1 - 急",
          "B3 R1 2028-01-01 1/1 W1 H-1 4 2 0+1 - 急", "Y9"}},
        {"3 within the line's 6",
         {{"W1", "B0", "2026-01-01", 9}, {"W1", "B1", "2027-01-01", 6}},
         3,
         false,
         {"B1 R2 2027-01-01 3/3 W1 H-1 3 6 0+3 u-1 急", "Y9"}},
        {"the line's batch short of it: all batches in their order",
         {{"W2", "B2", "2027-06-01", 5, 0, 3.5, "A-2"}, {"W1", "B1", "2027-01-01", 2}, {"W1", "B9", nullptr, 1, 0, 0}},
         7,
         false,
         {"B9 R3 - 1/1 W1 H-1 0 2 0+1 u-1 急", "B1 R2 2027-01-01 2/2 W1 H-1 3 4 0+2 - 急",
          "B2 R1 2027-06-01 4/4 W2 A-2 3.5 8 1+0 - 急", "Y9"}},
        {"beyond all: the rest without a batch, in the cool warehouse",
         {{"W1", "B1", "2027-01-01", 4}},
         6,
         false,
         {"B1 R1 2027-01-01 4/4 W1 H-1 3 8 1+0 u-1 急", "- - - 2/2 W2 G-01 0 4 0+2 - 急", "Y9"}},
        {"beyond all with negative stock: the rest on the typed batch at the purchase price",
         {{"W1", "B1", "2027-01-01", 4, 0, 0}},
         6,
         true,
         {"B1 R1 2027-01-01 4/4 W1 H-1 4.5 8 1+0 u-1 急", "B1 R0 - 2/2 W2 G-01 4.5 4 0+2 - 急", "Y9"}},
        {"no free batch at all: one line without a batch",
         {{"W1", "B0", "2026-01-01", 6, 2}},
         2,
         false,
         {"- - - 2/2 W2 G-01 0 4 0+2 u-1 急", "Y9"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stock(c.rows);
        dm->Settings.ALLOW_FKC = c.negativeStock;
        GoodsDocument& d = open();
        RowSet candidates(conn());
        OpenFreeStockRows(conn(), candidates, "D1", "Y1");
        RowSet medicine(conn());
        medicine.Open("select * from BM_YP where BM='Y1'");
        int totals = 0;
        SalesAllocationContext context;
        context.stockDept = "D1";
        context.totals = [&] {
            ++totals;
            d.Totals();
        };
        const QList<int> written = AllocateSaleQuantity(*dm, d, 0, c.typed, StockBatches(candidates),
                                                        SalesMedicine::FromRow(medicine, 0), context);
        EXPECT_EQ(shown(), c.lines);
        EXPECT_EQ(written.size(), c.lines.size() - 1);
        EXPECT_EQ(totals, 1);
        EXPECT_DOUBLE_EQ(d.headerValue("ZSL").toDouble(), c.typed);
        EXPECT_TRUE(d.calcEnabled);
        // The new lines have keys of their own.
        QSet<int> keys;
        for (int r = 0; r < d.lines().count(); ++r)
            keys.insert(d.lines().value(r, "XH").toInt());
        EXPECT_EQ(keys.size(), d.lines().count());
    }
}

// The note refuses a typed batch that is stopped or expired (for a medicine with a shelf life);
// the return takes any; a scanned link names its last part; a batch not in stock is not found.
TEST_P(SalesBatchAllocationTest, ATypedBatchIsLookedUpInTheStock)
{
    sql("insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH, KCSL, KYSL, CBJJ, YXQX, YXQZ, ZT) values "
        "('D1', 'W1', '常温库', 'Y1', 'B1', 'R1', 5, 5, 3, 365, '2030-01-01 00:00:00', 0), "
        "('D1', 'W1', '常温库', 'Y1', 'BS', 'R2', 5, 5, 3, 365, '2030-01-01 00:00:00', 1), "
        "('D1', 'W1', '常温库', 'Y1', 'BX', 'R3', 5, 5, 3, 365, '2026-03-01 00:00:00', 0), "
        "('D1', 'W1', '常温库', 'Y1', 'BN', 'R4', 5, 5, 3, 0, '2026-03-01 00:00:00', 0), "
        "('D2', 'W9', '他库', 'Y1', 'BD', 'R5', 5, 5, 3, 365, '2030-01-01 00:00:00', 0)");
    const QDate today(2026, 3, 2);
    const struct {
        const char* kind;
        const char* typed;
        const char* code;
        bool found;
        QString refusal;
    } cases[] = {
        {"XSD", "B1", "B1", true, {}},
        {"XSD", "https://trace.example/q?ph=B1", "B1", true, {}},
        {"XSD", "BS", "BS", true, "该批次的药品已禁售！"},
        {"XSD", "BX", "BX", true, "该批次的药品已过期！"},
        {"XSD", "BN", "BN", true, {}},  // no shelf life: no expiry
        {"XSD", "BD", "BD", false, {}},  // another department's
        {"XTD", "BS", "BS", true, {}},
        {"XTD", "BX", "BX", true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.typed);
        const TypedBatch t = LookUpTypedBatch(conn(), c.kind, "D1", "Y1", c.typed, today);
        EXPECT_EQ(t.code, c.code);
        EXPECT_EQ(t.found, c.found);
        EXPECT_EQ(t.refusal, c.refusal);
        if (c.found) {
            EXPECT_EQ(t.row.CKBM, "W1");
        }
    }
}

INSTANTIATE_BOTH_KINDS(SalesBatchAllocationTest);
