// A store approves its documents through their own postings, exports the day and the head office
// receives the file: the head office's stock rows, open amounts and partner balances end where the
// store's own postings left the store's, both having started alike; a second receive changes
// nothing.
#include "exchange/BaseDataTransfer.h"
#include "exchange/MergeEngine.h"

#include "MoneySettlement.h"
#include "PurchaseReturnPosting.h"
#include "SalesDeliveryPosting.h"
#include "StockInPosting.h"
#include "TestDatabase.h"
#include "session/SystemSettings.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Export and both receives use this one key; the receiving side has to be given the key the file
// was written with.
const QString kKey = QStringLiteral("chain key");
// One date serves as the documents' day, the sale's session date, both ends of the export range
// and the merge date, so the four documents fall inside the range.
const QDate kDay(2026, 6, 15);

// Turns a result into sorted text lines so that two databases of different kinds can be compared.
// Numeric cells go through double, so a 30 and a 30.0000 both read "30"; QString::number keeps six
// significant digits, which is ample for the amounts used here.
QStringList rows(db::Connection& c, const QString& sql)
{
    db::Query q(c, sql);
    q.exec();
    QStringList out;
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < q.columnCount(); ++i) {
            const QVariant v = q.value(i);
            bool isNumber = false;
            const double d = v.toDouble(&isNumber);
            // Null is tested first, as it would otherwise look like an empty text or a zero. Text
            // columns are kept as they are even when they parse as numbers: without the type check
            // a code such as "01" would become "1".
            cells << (v.isNull() ? QStringLiteral("null") : isNumber && v.typeId() != QMetaType::QString ? QString::number(d) : v.toString());
        }
        out << cells.join(u'|');
    }
    // The queries carry no "order by", so the database may return rows in any order; sorting makes
    // the lists comparable.
    out.sort();
    return out;
}

// What the store's postings and the head office's merge both move.
QStringList moved(db::Connection& c)
{
    // Rows are sorted within each query only, and the blocks keep this order: stock, partners,
    // then the four document tables. An expected list has to follow it, with C1 before G1 among
    // the partners.
    QStringList out;
    for (const QString& r : rows(c, "select BMBM, CKBM, CKMC, YPBM, SCPH, RKPH, KCSL, KYSL, KCJE, CBJJ from KC_KCDTB"))
        out << "stock: " + r;
    for (const QString& r : rows(c, "select BM, YINSYE, YUSYE, YINFYE, YUFYE, WLYE from BM_WLDW where BM in ('G1', 'C1')"))
        out << "partner: " + r;
    for (const char* t : {"RKD_ZB", "THD_ZB", "XSD_ZB", "SKD_ZB"})
        for (const QString& r : rows(c, QString("select ID, EJS, WJS from ") + t))
            out << QString(t) + ": " + r;
    return out;
}

// Marks a document approved, but only from the unapproved state: "SH='F'" in the condition makes a
// second claim, or one with an unknown ID, change 0 rows and throw. Run it in the same transaction
// as the posting, so that a failed posting does not leave the mark behind.
void claim(db::Connection& c, const QString& table, const QString& id)
{
    db::Query q(c, "update " + table + " set SH='T', SHR='店员' where ID=:id and SH='F'");
    q.bind("id", id).exec();
    if (q.rowsAffected() != 1)
        throw db::DbError("claim lost: " + id);
}

// The test parameter chooses the database kind of conn(), which plays the head office; the store
// is SQLite in both runs. The PostgreSQL run therefore also covers a merge across kinds.
class ChainMerge : public testkit::BothKinds {
protected:
    ChainMerge() : BothKinds(testkit::Contents::BaseData) {}
    void prepare() override
    {
        store_ = std::make_unique<testkit::TestDatabase>(db::Kind::SQLite, testkit::Contents::BaseData);
        // Both databases get identical department, drug and partner rows with zero balances. The
        // final comparison is of absolute values, so any difference here would show up as a merge
        // error.
        for (db::Connection* c : {&conn(), &store()}) {
            db::exec(*c, "insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG) values ('PD1', '门店', '*', 0, '自营', 'T')");
            db::exec(*c, "insert into BM_YP (BM, MC, QY_FLAG, YXQX, CB_FLAG) values ('Y1', '阿莫西林', 'T', 0, 'M')");
            db::exec(*c, "insert into BM_WLDW (BM, MC, DWLX, QY_FLAG, YINSYE, YUSYE, YINFYE, YUFYE, WLYE) values "
                         "('G1', '甲供货商', 2, 'T', 0, 0, 0, 0, 0), ('C1', '乙客户', 1, 'T', 0, 0, 0, 0, 0)");
        }
        // The same precision feeds the store's posting rules and the head office's merge settings,
        // so that rounding cannot make the two sides differ.
        settings_.PriceDecimals = 4;
    }

    db::Connection& store() { return store_->conn(); }

    // The store's day: 10 in for 30 on credit, 1 returned to the supplier, 4 sold to C1 for 100
    // of which 30 paid at once, and a receipt of 40 against the sale; each approved by its posting.
    void storeApprovesItsDay()
    {
        db::Connection& s = store();
        // The documents go in with SH 'F', the state claim() requires. This one brings 10 at 3, so
        // 30 in all, with nothing paid: EJS 0 and WJS 30.
        db::exec(s, "insert into RKD_ZB (ID, RQ, DWBM, DWMC, BMBM, BMMC, JBRBM, JSFSBM, ZDR, SH, YJS, XJS, EJS, WJS, ZY) values "
                    "('RK1', '2026-06-15 09:00:00', 'G1', '甲供货商', 'PD1', '门店', 'E0', '01', '店员', 'F', 30, 0, 0, 30, '采购入库')");
        db::exec(s, "insert into RKD_MX (ID, NB, XH, YPBM, YPMC, CB, CKBM, CKMC, SCPH, RKPH, SL, DJ, JE, YXQX, YXQZ) values "
                    "('RK1', 1, 1, 'Y1', 'Y1', 'M', 'K1', '常温库', 'B1', 'R1', 10, 3, 30, 0, '2027-01-31 00:00:00')");
        db::exec(s, "insert into THD_ZB (ID, RQ, DWBM, DWMC, BMBM, BMMC, JBRBM, JSFSBM, ZDR, SH, YJS, XJS, EJS, WJS, ZY) values "
                    "('TH1', '2026-06-15 09:30:00', 'G1', '甲供货商', 'PD1', '门店', 'E0', '01', '店员', 'F', 3, 0, 0, 3, '采购退货')");
        db::exec(s, "insert into THD_MX (ID, NB, XH, YPBM, YPMC, CB, CKBM, CKMC, SCPH, RKPH, SL, DJ, JE, YXQX, YXQZ) values "
                    "('TH1', 1, 1, 'Y1', 'Y1', 'M', 'K1', '常温库', 'B1', 'R1', 1, 3, 3, 0, '2027-01-31 00:00:00')");
        // 4 at 25 make 100, of which 30 is already paid, so EJS starts at 30 and WJS at 70. The
        // detail line carries the cost as well: 4 at 3 is 12.
        db::exec(s, "insert into XSD_ZB (ID, RQ, DWBM, DWMC, BMBM, BMMC, JBRBM, JSFSBM, ZDR, SH, YJS, ZJE, XJS, EJS, WJS, BCJF, DXJF, "
                    "CZJE, LX, PJLX, SKQX, SKQZ, ZY) values ('XS1', '2026-06-15 10:00:00', 'C1', '乙客户', 'PD1', '门店', 'E0', '01', "
                    "'店员', 'F', 100, 100, 30, 30, 70, 0, 0, 0, '批发', '0', 0, '2026-06-15 00:00:00', '销售出库')");
        db::exec(s, "insert into XSD_MX (ID, NB, XH, YPBM, YPMC, CB, CKBM, CKMC, SCPH, RKPH, SL, XS, DJ, JE, XSCB, CBJJ, YXQX, YXQZ) "
                    "values ('XS1', 1, 1, 'Y1', 'Y1', 'M', 'K1', '常温库', 'B1', 'R1', 4, 4, 25, 100, 12, 3, 0, '2027-01-31 00:00:00')");
        db::exec(s, "insert into SKD_ZB (ID, RQ, DWBM, DWMC, BMBM, BMMC, JBRBM, JSFSBM, ZDR, SH, BJ, ZJE, YSE, YFE) values "
                    "('SK1', '2026-06-15 11:00:00', 'C1', '乙客户', 'PD1', '门店', 'E0', '01', '店员', 'F', 'F', 40, 40, 0)");
        // The receipt names the sale it settles by DJLX and DJID; posting it moves 40 on XS1 from
        // open to settled.
        db::exec(s, "insert into SKD_MX (ID, XH, DJLX, DJID, XJS) values ('SK1', 1, 'XSD', 'XS1', 40)");

        const purchasing::StockInRules stockIn = purchasing::MakeStockInRules(settings_);
        const purchasing::PurchaseReturnRules purchaseReturn = purchasing::MakePurchaseReturnRules(settings_);
        sales::SalesDeliveryRules sale = sales::MakeSalesDeliveryRules(settings_);
        sale.sessionDate = kDay;
        // Claim and posting share one transaction. An exception from either leaves the lambda
        // before commit, and the test's ASSERT_NO_THROW then reports it.
        const auto approve = [&](const QString& table, const QString& id, const std::function<void()>& post) {
            db::Transaction tx(s);
            claim(s, table, id);
            post();
            tx.commit();
        };
        // The order matters: the stock-in creates the batch B1/R1 that the return and the sale
        // draw on, and the receipt settles an amount the sale has to have opened first.
        approve("RKD_ZB", "RK1", [&] { purchasing::PostStockIn(s, stockIn, "RK1", true); });
        approve("THD_ZB", "TH1", [&] { purchasing::PostPurchaseReturn(s, purchaseReturn, "TH1", true); });
        approve("XSD_ZB", "XS1", [&] { sales::PostSalesDelivery(s, sale, "XS1", true); });
        approve("SKD_ZB", "SK1", [&] { settlement::PostSettlement(s, settlement::ReceiptFamily(), "SK1", true); });
    }

    // Picks the four document tables from the program's own business list instead of building
    // entries by hand. It is called once per database, as the sender and the receiver each use
    // their own list.
    QList<exchange::ListedTable> tables(db::Connection& c)
    {
        QList<exchange::ListedTable> out;
        for (const exchange::ListedTable& t : exchange::ListTables(c, exchange::TableList::Business))
            if (QStringList{"RKD_ZB", "THD_ZB", "XSD_ZB", "SKD_ZB"}.contains(t.table))
                out << t;
        return out;
    }

    std::unique_ptr<testkit::TestDatabase> store_;
    SystemSettings settings_;
    QTemporaryDir dir_;
};

TEST_P(ChainMerge, TheHeadOfficeMovesAsTheStoresPostingsMovedTheStore)
{
    ASSERT_EQ(moved(conn()), moved(store())) << "both start alike";
    ASSERT_NO_THROW(storeApprovesItsDay());
    const QStringList atStore = moved(store());
    // Stock: 10 - 1 - 4 = 5, worth 30 - 3 - 12 = 15 at 3 each. C1 owes 100 - 30 - 40 = 30. G1 has
    // 3 from the return in YINSYE against 30 in YINFYE, so WLYE is 3 - 30 = -27. The sale ends
    // with 30 + 40 = 70 settled and 30 open. The receipt shows nulls because its insert leaves EJS
    // and WJS unset.
    ASSERT_EQ(atStore, QStringList({"stock: PD1|K1|常温库|Y1|B1|R1|5|5|15|3", "partner: C1|30|0|0|0|30", "partner: G1|3|0|30|0|-27",
                                    "RKD_ZB: RK1|0|30", "THD_ZB: TH1|0|3", "XSD_ZB: XS1|70|30", "SKD_ZB: SK1|null|null"}))
        << "what the store's postings did";

    const QString file = dir_.filePath("BusinessData0002.db");
    const exchange::Outcome exported = exchange::ExportBusinessData(store(), file, tables(store()), {kDay, kDay}, false, 1, {"0002", kKey});
    ASSERT_TRUE(exported.ok()) << (exported.stop ? exported.stop->reason.toStdString() : "");
    const exchange::MergeSettings merge{settings_.PriceDecimals, settings_.PointsDecimals, kDay};
    const QList<exchange::StoreFile> stores{{"0002", "东店", file}};
    const exchange::Outcome received = exchange::ReceiveStoreData(conn(), stores, tables(conn()), false, kKey, merge);
    ASSERT_TRUE(received.ok()) << received.log.join('\n').toStdString();
    EXPECT_EQ(moved(conn()), atStore);

    // The same file is received again. Had the merge added its movements twice, stock would go to
    // 10 and C1's balance to 60, instead of staying at 5 and 30.
    const exchange::Outcome again = exchange::ReceiveStoreData(conn(), stores, tables(conn()), false, kKey, merge);
    EXPECT_TRUE(again.ok());
    EXPECT_EQ(moved(conn()), atStore);
    // Besides the unchanged figures, the log of the repeat must not contain " 条", the counter word
    // for records.
    EXPECT_FALSE(again.log.join('\n').contains(QStringLiteral(" 条"))) << again.log.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Kinds, ChainMerge, ::testing::Values(db::Kind::SQLite, db::Kind::PostgreSQL), testkit::kindName);

}  // namespace
