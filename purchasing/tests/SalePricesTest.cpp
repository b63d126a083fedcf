/*
 * Runs UpdateSalePrices against a real medicine table and checks what one approval leaves behind.
 * A test seeds BM_YP, sends document lines through apply() or its own transaction, then reads the
 * row back as one string, so a column that changed by accident shows up as well as one that failed
 * to change. The rules come from two small builders, one for prices derived from margins and one
 * for prices typed on the line. Department prices are checked separately in YP_PRICE. The suite is
 * instantiated for both kinds of database.
 */
#include "SalePrices.h"

#include "TestDatabase.h"
#include "docs/Balances.h"

#include <QDate>
#include <QDateTime>

using namespace purchasing;

namespace {

// The medicine as the master record holds it before the approval.
struct Drug {
    // Only "A" lets a line's dates change YXQX; with the default "M" the dates are ignored.
    QString CB_FLAG = "M";
    // In days. 0 stays 0 even on an "A" medicine whose line carries both dates.
    int YXQX = 0;
    double FD_PFJ = 0;
    // A margin in percent on the purchase price: 30 on a price of 10 gives LSJ 13. A margin of 0,
    // as in FD_PFJ, leaves its price untouched.
    double FD_LSJ = 30;
    double FD1 = 50;
};

SalePriceRules automatic(int priceDecimals = 2)
{
    SalePriceRules r;
    r.automatic = true;
    // Derived prices are rounded to this many places: 10.02 plus 30% is 13.026, which becomes 13
    // at 0 places. At 4 places it stays 13.026 and the column then stores 13.03.
    r.priceDecimals = priceDecimals;
    return r;
}

SalePriceRules typed(bool typedPrices, bool departmentPrices = false)
{
    SalePriceRules r;
    // Stands for the right to change sale prices; when false, prices typed on the line are
    // ignored.
    r.typedPrices = typedPrices;
    // Sends the typed prices to the YP_PRICE row of stockDept instead of the medicine's own row.
    // It has no effect while typedPrices is false.
    r.departmentPrices = departmentPrices;
    r.stockDept = "01";
    r.stockDeptName = "一店";
    return r;
}

// Differs from the seeded supplier G00, so the expected strings show that the supplier is taken
// over even where prices are kept.
const QVariantMap kHeader{{"DWBM", "G01"}, {"DWMC", "新供应商"}};

// A line of medicine Y1 bought at DJ 9 with typed sale prices, the retail one left empty.
QVariantMap line(QVariantMap extra = {})
{
    // LSJ is present but null, which lets the tests tell "copied as empty" from "left alone".
    QVariantMap l{{"YPBM", "Y1"}, {"DJ", 9.0}, {"PFJ", 11.0}, {"LSJ", QVariant()}, {"HYJ", 10.5}};
    // insert() replaces an existing key, so extra can override a default as well as add a field
    // such as SCRQ.
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        l.insert(it.key(), it.value());
    return l;
}

class SalePricesTest : public testkit::BothKinds {
protected:
    SalePricesTest() : BothKinds(testkit::Contents::SystemTables) {}

    void seed(const QString& bm, const Drug& d = {})
    {
        // PFJ, LSJ, HYJ and P1 start from different values, so a price written to the wrong one of
        // them is noticed. FD_HYJ and FD2 to FD5 are 0, hence automatic pricing leaves HYJ and P2
        // to P5 as seeded.
        db::exec(conn(),
                 "insert into BM_YP (BM, MC, CB_FLAG, YXQX, FD_PFJ, FD_LSJ, FD_HYJ, FD1, FD2, FD3, FD4, FD5, PFJ, LSJ, "
                 "HYJ, P1, P2, P3, P4, P5, GZJ, JJ, GHSBM, GHSMC) values (:bm, '某药', :cb, :yxqx, :fdpfj, :fdlsj, 0, "
                 ":fd1, 0, 0, 0, 0, 8, 9, 8.5, 7, 6, 6, 6, 6, 5, 4.5, 'G00', '旧供应商')",
                 {{"bm", bm}, {"cb", d.CB_FLAG}, {"yxqx", d.YXQX}, {"fdpfj", d.FD_PFJ}, {"fdlsj", d.FD_LSJ},
                  {"fd1", d.FD1}});
    }

    // Keeps null apart from 0. Going through double drops trailing zeros, so 13.00 and 13 compare
    // equal; the default format keeps six significant digits, enough for the values expected here.
    static QString number(const QVariant& v) { return v.isNull() ? "null" : QString::number(v.toDouble()); }

    // What the step may change on the medicine, as it stands.
    QString drug(const QString& bm)
    {
        db::Query q(conn(), "select YXQX, GZJ, JJ, GHSBM, GHSMC, PFJ, LSJ, HYJ, P1, P2, P3 from BM_YP where BM=:bm");
        q.bind("bm", bm).exec();
        if (!q.next())
            return "none";
        // The first arg() call fills %1 to %9 together, and the second fills the two markers left,
        // %10 and %11.
        return QString("YXQX=%1 GZJ=%2 JJ=%3 GHS=%4/%5 PFJ=%6 LSJ=%7 HYJ=%8 P1=%9 P2=%10 P3=%11")
            .arg(number(q.value(0)), number(q.value(1)), number(q.value(2)), q.value(3).toString(),
                 q.value(4).toString(), number(q.value(5)), number(q.value(6)), number(q.value(7)),
                 number(q.value(8)))
            .arg(number(q.value(9)), number(q.value(10)));
    }

    // The department price rows of Y1: "BMBM/BMMC/PFJ/LSJ/HYJ/P1", in department order.
    QStringList deptPrices()
    {
        db::Query q(conn(), "select BMBM, BMMC, PFJ, LSJ, HYJ, P1 from YP_PRICE where YPBM='Y1' order by BMBM");
        q.exec();
        QStringList rows;
        while (q.next())
            rows << QStringList{q.value(0).toString(), q.value(1).toString(), number(q.value(2)),
                                number(q.value(3)), number(q.value(4)), number(q.value(5))}
                        .join('/');
        return rows;
    }

    // The lines applied from the last to the first in one committed transaction.
    void apply(const SalePriceRules& rules, const QList<QPair<QVariantMap, double>>& lines)
    {
        db::Transaction t(conn());
        // Going backwards makes the first line of a medicine the last one written, so its values
        // remain. The index is signed, so the loop ends after 0 and an empty list runs no step.
        for (qsizetype i = lines.size() - 1; i >= 0; --i)
            UpdateSalePrices(conn(), rules, kHeader, lines[i].first, lines[i].second);
        t.commit();
    }
};

struct PriceCase {
    const char* name;
    Drug before;
    SalePriceRules rules;
    QVariantMap line;
    double price;
    QString after;
};

}  // namespace

TEST_P(SalePricesTest, LineTeachesTheMedicine)
{
    const QString kept = "PFJ=8 LSJ=9 HYJ=8.5 P1=7 P2=6 P3=6";
    const Drug batch730{"A", 730};
    // Price becomes GZJ and the line's DJ becomes JJ, unless price is 0. Dates count whole days in
    // either order: 2024-01-01 to 2026-01-01 is 366 + 365 = 731, while 47 hours give 1.
    const QList<PriceCase> cases{
        {"margins derive the prices whose margin is set", {}, automatic(), line(), 10,
         "YXQX=0 GZJ=10 JJ=9 GHS=G01/新供应商 PFJ=8 LSJ=13 HYJ=8.5 P1=15 P2=6 P3=6"},
        {"margins at the price decimals", {}, automatic(0), line(), 10.02,
         "YXQX=0 GZJ=10.02 JJ=9 GHS=G01/新供应商 PFJ=8 LSJ=13 HYJ=8.5 P1=15 P2=6 P3=6"},
        {"more price decimals than the column keeps", {}, automatic(4), line(), 10.02,
         "YXQX=0 GZJ=10.02 JJ=9 GHS=G01/新供应商 PFJ=8 LSJ=13.03 HYJ=8.5 P1=15.03 P2=6 P3=6"},
        {"automatic pricing with purchase price 0 keeps purchase and sale prices", {}, automatic(), line(), 0,
         "YXQX=0 GZJ=5 JJ=4.5 GHS=G01/新供应商 " + kept},
        {"automatic pricing ignores typed prices and the department box", {},
         [] {
             SalePriceRules r = automatic();
             // Both typed options are on, yet the case expects the derived 13 and 15 and no
             // department row.
             r.typedPrices = r.departmentPrices = true;
             r.stockDept = "01";
             return r;
         }(),
         line(), 10, "YXQX=0 GZJ=10 JJ=9 GHS=G01/新供应商 PFJ=8 LSJ=13 HYJ=8.5 P1=15 P2=6 P3=6"},
        {"nothing typed", {}, typed(false), line({{"PFJ", QVariant()}, {"HYJ", QVariant()}}), 10,
         "YXQX=0 GZJ=10 JJ=9 GHS=G01/新供应商 " + kept},
        {"typed without the right to change sale prices", {}, typed(false), line(), 10,
         "YXQX=0 GZJ=10 JJ=9 GHS=G01/新供应商 " + kept},
        {"typed prices copied as they stand, an empty one too", {}, typed(true), line(), 10,
         "YXQX=0 GZJ=10 JJ=9 GHS=G01/新供应商 PFJ=11 LSJ=null HYJ=10.5 P1=7 P2=6 P3=6"},
        {"no purchase price keeps GZJ and JJ", {}, typed(false), line(), 0,
         "YXQX=0 GZJ=5 JJ=4.5 GHS=G01/新供应商 " + kept},
        {"shelf life 0 is kept", {"A", 0}, typed(false),
         line({{"SCRQ", QDate(2024, 1, 1)}, {"YXQZ", QDate(2026, 1, 1)}}), 10,
         "YXQX=0 GZJ=10 JJ=9 GHS=G01/新供应商 " + kept},
        {"shelf life from the two dates", batch730, typed(false),
         line({{"SCRQ", QDate(2024, 1, 1)}, {"YXQZ", QDate(2026, 1, 1)}}), 10,
         "YXQX=731 GZJ=10 JJ=9 GHS=G01/新供应商 " + kept},
        {"shelf life from dates as stored text, in either order", batch730, typed(false),
         line({{"SCRQ", "2026-01-01 00:00:00"}, {"YXQZ", "2024-01-01 00:00:00"}}), 10,
         "YXQX=731 GZJ=10 JJ=9 GHS=G01/新供应商 " + kept},
        {"shelf life cuts the part of a day", batch730, typed(false),
         line({{"SCRQ", QDateTime(QDate(2024, 1, 1), QTime(12, 0))},
               {"YXQZ", QDateTime(QDate(2024, 1, 3), QTime(11, 0))}}),
         10, "YXQX=1 GZJ=10 JJ=9 GHS=G01/新供应商 " + kept},
        {"no production date keeps the shelf life", batch730, typed(false),
         line({{"SCRQ", QVariant()}, {"YXQZ", QDate(2026, 1, 1)}}), 10,
         "YXQX=730 GZJ=10 JJ=9 GHS=G01/新供应商 " + kept},
        {"no expiry date keeps the shelf life", batch730, typed(false), line({{"SCRQ", QDate(2024, 1, 1)}}), 10,
         "YXQX=730 GZJ=10 JJ=9 GHS=G01/新供应商 " + kept},
        {"a date that is none keeps the shelf life", batch730, typed(false),
         line({{"SCRQ", "2024-13-45"}, {"YXQZ", QDate(2026, 1, 1)}}), 10,
         "YXQX=730 GZJ=10 JJ=9 GHS=G01/新供应商 " + kept},
        {"only batch-costed medicines take the shelf life", {"M", 730}, typed(false),
         line({{"SCRQ", QDate(2024, 1, 1)}, {"YXQZ", QDate(2026, 1, 1)}}), 10,
         "YXQX=730 GZJ=10 JJ=9 GHS=G01/新供应商 " + kept},
    };
    for (const PriceCase& c : cases) {
        // Each case starts from a freshly seeded row, so no result carries over into the next.
        db::exec(conn(), "delete from BM_YP");
        seed("Y1", c.before);
        apply(c.rules, {{c.line, c.price}});
        EXPECT_EQ(drug("Y1"), c.after) << c.name;
        EXPECT_TRUE(deptPrices().isEmpty()) << c.name;
    }
}

TEST_P(SalePricesTest, TypedPricesGoToTheStockDepartmentsRow)
{
    seed("Y1");
    apply(typed(true, true), {{line(), 10}});
    EXPECT_EQ(deptPrices(), QStringList{"01/一店/11/null/10.5/null"}) << "a new row with code, name and three prices";
    EXPECT_EQ(drug("Y1"), "YXQX=0 GZJ=10 JJ=9 GHS=G01/新供应商 PFJ=8 LSJ=9 HYJ=8.5 P1=7 P2=6 P3=6")
        << "the medicine keeps its own sale prices";

    // The changed name and P1 would be lost if the existing row were replaced instead of updated
    // in its three prices.
    db::exec(conn(), "update YP_PRICE set BMMC='旧名', P1=3 where BMBM='01'");
    db::exec(conn(), "insert into YP_PRICE (BMBM, BMMC, YPBM, PFJ, LSJ, HYJ) values ('02', '二店', 'Y1', 1, 2, 3)");
    apply(typed(true, true), {{line({{"PFJ", 12.0}, {"LSJ", 14.0}, {"HYJ", 13.0}}), 10}});
    EXPECT_EQ(deptPrices(), (QStringList{"01/旧名/12/14/13/3", "02/二店/1/2/3/null"}))
        << "an existing row takes the three prices only; other departments stay";

    apply(typed(false, true), {{line({{"PFJ", 99.0}}), 10}});
    EXPECT_EQ(deptPrices(), (QStringList{"01/旧名/12/14/13/3", "02/二店/1/2/3/null"})) << "without the right";
}

TEST_P(SalePricesTest, MedicineWithoutRowIsSkipped)
{
    // The line names Y1, which has no row here; Y2 is present to show that no other medicine is
    // touched.
    seed("Y2");
    apply(typed(true, true), {{line(), 10}});
    EXPECT_EQ(drug("Y1"), "none");
    EXPECT_TRUE(deptPrices().isEmpty());
    EXPECT_EQ(drug("Y2"), "YXQX=0 GZJ=5 JJ=4.5 GHS=G00/旧供应商 PFJ=8 LSJ=9 HYJ=8.5 P1=7 P2=6 P3=6");
}

TEST_P(SalePricesTest, DerivedPriceOutOfRangeStopsTheApprovalAndChangesNothing)
{
    const QString before = "YXQX=0 GZJ=5 JJ=4.5 GHS=G00/旧供应商 PFJ=8 LSJ=9 HYJ=8.5 P1=7 P2=6 P3=6";
    struct Case {
        const char* name;
        double FD_LSJ;
        double price;
        const char* text;
    };
    // 9900% on 1e10 is 1e10 x 100 = 1000000000000, and 100% on 6e9 is 12000000000. Each message
    // must quote the derived price, not the purchase price.
    const QList<Case> cases{
        {"too long for its text", 9900, 1e10, "[零售价]的值[1000000000000]超出允许范围！"},
        {"too long for the column", 100, 6e9, "[零售价]的值[12000000000]超出允许范围！"},
    };
    for (const Case& c : cases) {
        db::exec(conn(), "delete from BM_YP");
        // FD1 is 0 so that LSJ is the only price derived, and therefore the one the message names.
        seed("Y1", {"M", 0, 0, c.FD_LSJ, 0});
        seed("Y2");
        QString refusal;
        try {
            db::Transaction t(conn());
            // Y2 is updated successfully first, which gives the rollback something to undo.
            UpdateSalePrices(conn(), automatic(), kHeader, line({{"YPBM", "Y2"}}), 10);
            UpdateSalePrices(conn(), automatic(), kHeader, line(), c.price);
            t.commit();
        } catch (const PostingError& e) {
            // The transaction object has already left scope here, so the reads below see the state
            // after the rollback. Without an exception refusal stays empty and the comparison
            // fails.
            refusal = e.text();
        }
        EXPECT_EQ(refusal, QString::fromUtf8(c.text)) << c.name;
        EXPECT_EQ(drug("Y1"), before) << c.name;
        EXPECT_EQ(drug("Y2"), before) << c.name << ": the earlier line is rolled back too";
    }
}

TEST_P(SalePricesTest, FirstOfTwoLinesOfOneMedicineRemains)
{
    seed("Y1", {"A", 730});
    // The second line is applied first and would leave GZJ 12, JJ 11, PFJ 15 and YXQX 366; the
    // first line then overwrites them with 10, 9, 11 and 731.
    apply(typed(true),
          {{line({{"SCRQ", QDate(2024, 1, 1)}, {"YXQZ", QDate(2026, 1, 1)}, {"LSJ", 20.0}}), 10},
           {line({{"DJ", 11.0}, {"SCRQ", QDate(2024, 1, 1)}, {"YXQZ", QDate(2025, 1, 1)}, {"PFJ", 15.0}}), 12}});
    EXPECT_EQ(drug("Y1"), "YXQX=731 GZJ=10 JJ=9 GHS=G01/新供应商 PFJ=11 LSJ=20 HYJ=10.5 P1=7 P2=6 P3=6");
}

INSTANTIATE_BOTH_KINDS(SalePricesTest);
