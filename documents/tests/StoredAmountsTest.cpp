// Stored amounts on both kinds: a document's save with its totals, a stock posting and a balance
// adjustment store every amount as the program rounds it, and sums of many lines exactly.
#include "GoodsDocument.h"
#include "SettlementLines.h"
#include "StockPosting.h"

#include "TestDatabase.h"
#include "docs/Balances.h"
#include "docs/Rounding.h"

#include <cmath>

using namespace documents;

namespace {

// A value and the program's rounding of it to the amounts' two places and the stock's four.
struct Half {
    double value;
    const char* at2;
    const char* at4;
};

// Halves as the binary doubles hold them: 0.125, 0.375 and 0.03125 exactly, 2.675 and 1.005 a
// little below, 0.115 and 0.00005 a little above; the stores would round the decimal text.
const Half kHalves[] = {
    {0.125, "0.12", "0.1250"},
    {2.675, "2.67", "2.6750"},
    {1.005, "1.00", "1.0050"},
    {0.115, "0.12", "0.1150"},
    {-0.125, "-0.12", "-0.1250"},
    {-2.675, "-2.67", "-2.6750"},
    {1e6 + 0.005, "1000000.00", "1000000.0050"},
    {0.375, "0.37", "0.3750"},
    {0.00005, "0.00", "0.0001"},
    {0.03125, "0.03", "0.0312"},
    {-0.03125, "-0.03", "-0.0312"},
    {123.45675, "123.46", "123.4567"},
};

// A fixed-point text in units of its last place ("-0.12" at 2: -12).
qint64 unitsOf(const QString& text)
{
    QString digits = text;
    return digits.remove(u'.').toLongLong();
}

QString textOf(qint64 units, int scale)
{
    return QString::number(double(units) / std::pow(10.0, scale), 'f', scale);
}

// A purchase order with no hooks: the goods document's own save and totals.
DocKind orderKind()
{
    DocKind k;
    k.K = "DHD";
    k.caption = "采购订货单";
    k.headerTable = "DHD_ZB";
    k.linesTable = "DHD_MX";
    k.quantityLabel = "数量";
    return k;
}

class StoredAmountsTest : public testkit::BothKinds {
protected:
    StoredAmountsTest() : BothKinds(testkit::Contents::BaseData) {}

    DocumentContext documentContext()
    {
        return DocumentContext{conn(), "张三", "0101", "", "01", QDate(2024, 5, 6), LineSettings{}, {}, {}, {}, {}};
    }

    // Saves order 'id' with one line per amount (SL 1, JE and HJ the amount), its totals and the
    // amounts to settle.
    void saveOrder(const QString& id, const QList<double>& amounts)
    {
        GoodsDocument d(documentContext(), orderKind());
        ASSERT_EQ(d.Load(id), GoodsDocument::LoadResult::Created);
        d.setHeaderValue("DWBM", "G01");
        d.setHeaderValue("BMBM", "01");
        d.setHeaderValue("JBRBM", "0101");
        d.calcEnabled = false;
        for (int i = 0; i < amounts.size(); ++i) {
            const int r = i == 0 ? 0 : d.AppendLine();
            d.lines().setValue(r, "YPBM", QString("Y%1").arg(i));
            d.lines().setValue(r, "SL", 1);
            d.lines().setValue(r, "JE", amounts[i]);
            d.lines().setValue(r, "HJ", amounts[i]);
        }
        d.Totals();
        UpdateAmountsToSettle(d);
        ASSERT_TRUE(d.Save(DocSaveMode::Print, nullptr).ok);
    }

    // A receipt of the medicine into batch B1 of warehouse K1, inside the caller's transaction.
    void receive(StockPostingContext& stock, const QString& medicine, double quantity, double value)
    {
        StockLine s;
        s.BMBM = "01";
        s.CKBM = "K1";
        s.CKMC = "主库";
        s.YPBM = medicine;
        s.SCPH = "B1";
        s.CB = "A";
        s.quantity = quantity;
        s.value = value;
        PostStockLine(stock, PolicyFor(StockKind::StockIn), StockDocument{"RKD", "R1", true}, s);
    }

    void addPartner(const QString& code)
    {
        db::exec(conn(), "insert into BM_WLDW (BM, MC, DWLX, YINSYE, YUSYE, YINFYE, YUFYE, WLYE) "
                         "values (:bm, 'supplier', 1, 0, 0, 0, 0, 0)",
                 {{"bm", code}});
    }

    // One column of the row that 'sql' selects (one bound :k), as stored.
    QVariant stored(const QString& sql, const QString& key)
    {
        return db::scalar(conn(), sql, {{"k", key}});
    }

    // The stored value is the program's rounding, as the double nearest the decimal the table names.
    void expectStored(const QVariant& value, const QString& expected, int scale, const QString& what)
    {
        SCOPED_TRACE(what.toStdString());
        ASSERT_FALSE(value.isNull());
        EXPECT_EQ(QString::number(value.toDouble(), 'f', scale), expected);
        EXPECT_EQ(value.toDouble(), expected.toDouble()) << "no binary remainder beside the decimal";
    }
};

}  // namespace

TEST_P(StoredAmountsTest, HalvesAreStoredAsTheProgramRoundsThem)
{
    QList<double> amounts;
    for (const Half& h : kHalves) {
        SCOPED_TRACE(QString::number(h.value, 'g', 17).toStdString());
        EXPECT_EQ(QString::number(RoundChecked(nullptr, 2, {}, h.value), 'f', 2), h.at2) << "the program's rounding";
        EXPECT_EQ(QString::number(RoundChecked(nullptr, 4, {}, h.value), 'f', 4), h.at4) << "the program's rounding";
        amounts << h.value;
    }

    // A document's save: its lines and the totals summed from them.
    saveOrder("T1", amounts);
    qint64 total = 0;
    for (int i = 0; i < amounts.size(); ++i) {
        const QString line = QString::number(i + 1);
        expectStored(stored("select JE from DHD_MX where ID='T1' and NB=:k", line), kHalves[i].at2, 2, "JE of line " + line);
        expectStored(stored("select HJ from DHD_MX where ID='T1' and NB=:k", line), kHalves[i].at2, 2, "HJ of line " + line);
        total += unitsOf(kHalves[i].at2);
    }
    for (const char* column : {"ZJE", "ZHJ", "YJS", "WJS"})
        expectStored(stored(QString("select %1 from DHD_ZB where ID=:k").arg(column), "T1"), textOf(total, 2), 2, column);

    // A stock posting (quantity and value the same number) and a balance adjustment of each value.
    StockPostingContext stock{conn(), 2, true, false};
    {
        db::Transaction t(conn());
        for (int i = 0; i < amounts.size(); ++i) {
            receive(stock, QString("Y%1").arg(i), amounts[i], amounts[i]);
            addPartner(QString("P%1").arg(i));
            PostPartnerBalance(conn(), QString("P%1").arg(i), "供货商", "YINFYE", true, amounts[i]);
        }
        t.commit();
    }
    for (int i = 0; i < amounts.size(); ++i) {
        const QString code = QString("Y%1").arg(i);
        for (const char* column : {"KCSL", "KYSL", "KCJE"})
            expectStored(stored(QString("select %1 from KC_KCDTB where YPBM=:k").arg(column), code), kHalves[i].at4, 4,
                         QString("%1 of %2").arg(column, code));
        const QString partner = QString("P%1").arg(i);
        expectStored(stored("select YINFYE from BM_WLDW where BM=:k", partner), kHalves[i].at2, 2, "YINFYE of " + partner);
        expectStored(stored("select WLYE from BM_WLDW where BM=:k", partner),
                     textOf(-unitsOf(kHalves[i].at2), 2), 2, "WLYE of " + partner);
    }
}

TEST_P(StoredAmountsTest, LongSumsEqualTheExactDecimalSum)
{
    // 0.1 and 0.01 have no binary form: added as doubles, thousands of them drift.
    constexpr int kLines = 2000;
    QList<double> amounts;
    for (int i = 0; i < kLines; ++i)
        amounts << (i % 2 ? 0.01 : 0.1);
    const qint64 cents = kLines / 2 * (10 + 1);
    saveOrder("T2", amounts);
    for (const char* column : {"ZJE", "ZHJ", "YJS", "WJS"})
        expectStored(stored(QString("select %1 from DHD_ZB where ID=:k").arg(column), "T2"), textOf(cents, 2), 2, column);
    expectStored(stored("select ZSL from DHD_ZB where ID=:k", "T2"), textOf(kLines * 100, 2), 2, "ZSL");

    addPartner("P1");
    StockPostingContext stock{conn(), 2, false, false};
    {
        db::Transaction t(conn());
        for (int i = 0; i < kLines; ++i) {
            receive(stock, "Y1", i % 2 ? 0.0001 : 0.001, amounts[i]);
            PostPartnerBalance(conn(), "P1", "供货商", "YINFYE", true, amounts[i]);
        }
        t.commit();
    }
    expectStored(stored("select KCSL from KC_KCDTB where YPBM=:k", "Y1"), textOf(kLines / 2 * (10 + 1), 4), 4, "KCSL");
    expectStored(stored("select KCJE from KC_KCDTB where YPBM=:k", "Y1"), textOf(cents * 100, 4), 4, "KCJE");
    expectStored(stored("select YINFYE from BM_WLDW where BM=:k", "P1"), textOf(cents, 2), 2, "YINFYE");
    expectStored(stored("select WLYE from BM_WLDW where BM=:k", "P1"), textOf(-cents, 2), 2, "WLYE");
}

INSTANTIATE_BOTH_KINDS(StoredAmountsTest);
