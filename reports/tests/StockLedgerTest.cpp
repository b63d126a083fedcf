#include "StockLedger.h"

#include "DataModuleTest.h"
#include "ReportTestData.h"
#include "db/Db.h"

#include <QStringList>

using namespace reports;

namespace {

QString num(const std::optional<double>& v) { return v ? QString::number(*v) : QString(); }

// A row as "date sort kind number summary batch | in | out | handler".
QString movementText(const LedgerRow& r)
{
    return QStringList{r.RQ.toString(Qt::ISODate), QString::number(r.SORT), r.LX, r.ID, r.ZY, r.SCPH}.join(' ') +
           QString(" | %1/%2/%3 | %4/%5/%6 | %7")
               .arg(num(r.RKSL), num(r.RKDJ), num(r.RKJE), num(r.CKSL), num(r.CKDJ), num(r.CKJE), r.JBRMC);
}

// A row with its balance: "kind number batch | in qty/amount | out qty/amount | balance qty/average/amount".
QString balanceText(const LedgerRow& r)
{
    return QString("%1 %2 %3 %4 | %5/%6/%7 | %8/%9/%10 | %11/%12/%13")
        .arg(r.RQ.toString("MM-dd"), r.LX, r.ID, r.SCPH, num(r.RKSL), num(r.RKDJ), num(r.RKJE), num(r.CKSL),
             num(r.CKDJ), num(r.CKJE), num(r.JCSL), num(r.CBJJ), num(r.JCJE));
}

QStringList texts(const QList<LedgerRow>& rows, QString (*show)(const LedgerRow&))
{
    QStringList out;
    for (const LedgerRow& r : rows)
        out << show(r);
    return out;
}

class StockLedgerTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->Settings.PriceDecimals = 2;
    }

    void insert(const QString& table, const QVariantMap& values) { testdata::Insert(conn(), table, values); }
    void document(const QString& kind, const QString& id, const QString& day, const QVariantMap& header,
                  const QList<QVariantMap>& lines = {})
    {
        testdata::Document(conn(), kind, id, day, header, lines);
    }
    // Purchase stock-in and sale lines of department 01, warehouse K1.
    void purchase(const QString& id, const QString& day, const QString& medicine, double qty, double amount,
                  const QString& batch = "P1")
    {
        document("RKD", id, day, {{"BMBM", "01"}, {"DWMC", "供货商"}, {"ZY", "入库"}, {"JBRMC", "张三"}},
                 {{{"YPBM", medicine}, {"CKBM", "K1"}, {"SCPH", batch}, {"RKPH", "R1"}, {"SL", qty},
                   {"DJ", qty ? amount / qty : 0}, {"JE", amount}}});
    }
    void sale(const QString& id, const QString& day, const QString& medicine, double qty, double cost,
              const QString& batch = "P1")
    {
        document("XSD", id, day, {{"BMBM", "01"}, {"DWMC", "顾客"}, {"ZY", "销售"}, {"JBRMC", "李四"}},
                 {{{"YPBM", medicine}, {"CKBM", "K1"}, {"SCPH", batch}, {"RKPH", "R1"}, {"SL", qty},
                   {"CBJJ", qty ? cost / qty : 0}, {"XSCB", cost}}});
    }
    void adjustment(const QString& id, const QString& day, const QString& medicine, double amount)
    {
        document("TZD", id, day, {{"BMBM", "01"}, {"CKBM", "K1"}, {"BMMC", "门店"}, {"ZY", "调整"}},
                 {{{"YPBM", medicine}, {"SCPH", "P1"}, {"RKPH", "R1"}, {"JE", amount}}});
    }

    StockLedgerRequest request(const QString& medicine, QDate from, QDate to)
    {
        StockLedgerRequest r;
        r.medicine = medicine;
        r.from = from;
        r.to = to;
        return r;
    }
    StockLedgerResult run(const StockLedgerRequest& r)
    {
        return StockLedger(conn(), *dm, r, dm->Settings.PriceDecimals).run();
    }
};

// One document of each kind, each on its own day (day n for kind order n where it can), read as
// the ledger of medicine Y1: which side, which columns, which summary and handler each kind gives.
TEST_P(StockLedgerTest, EveryKindGivesItsRow)
{
    const QVariantMap dept{{"BMBM", "01"}, {"BMMC", "门店"}, {"CKBM", "K1"}, {"JBRMC", "王五"}, {"ZY", "摘"}};
    const auto item = [](const char* medicine, double sl, double dj, double je) {
        return QVariantMap{{"YPBM", medicine}, {"SCPH", "P1"}, {"RKPH", "R1"}, {"SL", sl}, {"DJ", dj}, {"JE", je}};
    };
    QVariantMap lineAt = item("Y1", 4, 2.5, 10);
    lineAt.insert("CKBM", "K1");
    document("QCKCD", "Q1", "2024-03-01", {{"BMBM", "01"}, {"BMMC", "门店"}, {"ZY", "期初"}}, {lineAt});
    document("RKD", "R1", "2024-03-02", {{"BMBM", "01"}, {"DWMC", "甲公司"}, {"ZY", "购"}, {"JBRMC", "张三"}}, {lineAt});
    // A split: lines come in (kind 3); the header's package goes out (kind 12).
    document("CLD", "C1", "2024-03-03", dept, {item("Y1", 10, 0.5, 5)});
    QVariantMap splitSource = dept;
    splitSource.insert(item("Y1", 1, 5, 5));
    document("CLD", "C2", "2024-03-12", splitSource, {item("Y2", 10, 0.5, 5)});
    // An assembly: the header's item comes in (kind 4); the components go out (kind 13).
    QVariantMap assembled = dept;
    assembled.insert(item("Y1", 2, 3, 6));
    document("ASS", "A1", "2024-03-04", assembled, {item("Y2", 1, 6, 6)});
    document("ASS", "A2", "2024-03-13", dept, {item("Y1", 3, 1, 3)});
    document("XTD", "T1", "2024-03-05", {{"BMBM", "01"}, {"DWMC", "顾客乙"}, {"ZY", "退"}, {"JBRMC", "李四"}},
             {{{"YPBM", "Y1"}, {"CKBM", "K1"}, {"SCPH", "P1"}, {"SL", 1}, {"DJ", 9}, {"JE", 9}, {"CBJJ", 2}, {"XSCB", 2}}});
    // An accepted transfer from 01 to 02: out of 01 and into 02 on the same day, the in row first.
    const QVariantMap transfer{{"DCBMBM", "01"}, {"DCCKBM", "K1"}, {"DCBMMC", "门店"}, {"DRBMBM", "02"},
                               {"DRCKBM", "K2"}, {"DRBMMC", "分店"}, {"ZY", "调"}, {"JBRMC", "赵六"}};
    QVariantMap accepted = transfer;
    accepted.insert("YS", "T");
    document("DBD", "D1", "2024-03-06", accepted,
             {{{"YPBM", "Y1"}, {"SCPH", "P1"}, {"SL", 2}, {"DJ", 4}, {"JE", 8}, {"CBJJ", 2.5}, {"DBCB", 5}}});
    // Not yet accepted: the sending side alone.
    document("DBD", "D2", "2024-03-14", transfer,
             {{{"YPBM", "Y1"}, {"SCPH", "P1"}, {"SL", 1}, {"DJ", 4}, {"JE", 4}, {"CBJJ", 2.5}, {"DBCB", 2.5}}});
    document("BYD", "Y7", "2024-03-07", dept, {item("Y1", 1, 2, 2)});
    document("XSD", "X1", "2024-03-08", {{"BMBM", "01"}, {"DWMC", "顾客丙"}, {"ZY", "售"}, {"JBRMC", "李四"}},
             {{{"YPBM", "Y1"}, {"CKBM", "K1"}, {"SCPH", "P1"}, {"SL", 3}, {"DJ", 9}, {"JE", 27}, {"CBJJ", 2.5},
               {"XSCB", 7.5}}});
    document("THD", "H1", "2024-03-09", {{"BMBM", "01"}, {"DWMC", "甲公司"}, {"ZY", "退货"}, {"JBRMC", "张三"}},
             {lineAt});
    // Stock-taking: a surplus in, a shortfall out (negated), a count equal to the book out with 0.
    document("PDD", "P1", "2024-03-10", dept, {item("Y1", 2, 2, 4), item("Y1", -1, 2, -2), item("Y1", 0, 2, 0)});
    document("BSD", "S1", "2024-03-11", dept, {item("Y1", 1, 2, 2)});
    // A cost adjustment: its amount alone.
    document("TZD", "Z1", "2024-03-15", dept, {{{"YPBM", "Y1"}, {"SCPH", "P1"}, {"JE", 0.7}}});
    // Neither an unapproved document nor another medicine's.
    QVariantMap open = dept;
    open.insert("SH", "F");
    document("BYD", "Y8", "2024-03-07", open, {item("Y1", 1, 2, 2)});
    document("BYD", "Y9", "2024-03-07", dept, {item("Y2", 1, 2, 2)});

    const StockLedgerResult r = run(request("Y1", QDate(2024, 3, 1), QDate(2024, 3, 31)));
    ASSERT_TRUE(r.message.isEmpty());
    QList<LedgerRow> moves = r.rows.mid(1, r.rows.size() - 3);
    const QStringList expected = {
        "2024-03-01 1 期初库存单 Q1 期初-门店 P1 | 4/2.5/10 | // | ",
        "2024-03-02 2 采购入库单 R1 购-甲公司 P1 | 4/2.5/10 | // | 张三",
        "2024-03-03 3 拆零单 C1 摘-门店 P1 | 10/0.5/5 | // | 王五",
        "2024-03-04 4 组装单 A1 摘-门店 P1 | 2/3/6 | // | 王五",
        "2024-03-05 5 销售退货单 T1 退-顾客乙 P1 | 1/2/2 | // | 李四",
        "2024-03-06 6 调拨单 D1 调-从[门店]调入 P1 | 2/4/8 | // | 赵六",
        "2024-03-06 14 调拨单 D1 调-调出至[分店] P1 | // | 2/2.5/5 | 赵六",
        "2024-03-07 7 报溢单 Y7 摘-门店 P1 | 1/2/2 | // | 王五",
        "2024-03-08 8 销售出库单 X1 售-顾客丙 P1 | // | 3/2.5/7.5 | 李四",
        "2024-03-09 9 采购退货单 H1 退货-甲公司 P1 | // | 4/2.5/10 | 张三",
        "2024-03-10 10 盘点单 P1 摘-门店 P1 | 2/2/4 | // | 王五",
        "2024-03-10 10 盘点单 P1 摘-门店 P1 | // | 1/2/2 | 王五",
        "2024-03-10 10 盘点单 P1 摘-门店 P1 | // | 0/2/0 | 王五",
        "2024-03-11 11 报损单 S1 摘-门店 P1 | // | 1/2/2 | 王五",
        "2024-03-12 12 拆零单 C2 摘-门店 P1 | // | 1/5/5 | 王五",
        "2024-03-13 13 组装单 A2 摘-门店 P1 | // | 3/1/3 | 王五",
        "2024-03-14 14 调拨单 D2 调-调出至[分店] P1 | // | 1/2.5/2.5 | 赵六",
        "2024-03-15 15 库存调整单 Z1 摘-门店 P1 | // | //0.7 | 王五",
    };
    EXPECT_EQ(texts(moves, movementText), expected);
}

// The balance down the rows and the three totals, one medicine per case.
TEST_P(StockLedgerTest, BalanceAndTotals)
{
    struct Case {
        const char* name;
        const char* medicine;
        std::function<void()> documents;
        QStringList rows;
    };
    const QDate from(2024, 2, 1), to(2024, 2, 29);
    const QList<Case> cases = {
        {"no movement", "N0", [] {},
         {"02-01 【期初合计】   | // | // | //", "02-29 【本期合计】   | // | // | //",
          "02-29 【期未合计】   | // | // | //"}},
        {"back to zero", "Z0",
         [&] {
             purchase("RZ1", "2024-02-03", "Z0", 10, 20);
             sale("XZ1", "2024-02-04", "Z0", 10, 20);
         },
         {"02-01 【期初合计】   | // | // | //", "02-03 采购入库单 RZ1 P1 | 10/2/20 | // | 10/2/20",
          "02-04 销售出库单 XZ1 P1 | // | 10/2/20 | //", "02-29 【本期合计】   | 10/2/20 | 10/2/20 | //",
          "02-29 【期未合计】   | 10/2/20 | 10/2/20 | //"}},
        {"negative", "M0", [&] { sale("XM1", "2024-02-05", "M0", 5, 10); },
         {"02-01 【期初合计】   | // | // | //", "02-05 销售出库单 XM1 P1 | // | 5/2/10 | -5//-10",
          "02-29 【本期合计】   | // | 5/2/10 | -5//-10", "02-29 【期未合计】   | // | 5/2/10 | -5//-10"}},
        {"before the start only in the opening total", "B0",
         [&] {
             purchase("RB1", "2024-01-10", "B0", 10, 30);
             purchase("RB2", "2024-02-05", "B0", 5, 20);
         },
         {"02-01 【期初合计】   | 10/3/30 | // | 10/3/30", "02-05 采购入库单 RB2 P1 | 5/4/20 | // | 15/3.33/50",
          "02-29 【本期合计】   | 5/4/20 | // | 15/3.33/50", "02-29 【期未合计】   | 15/3.33/50 | // | 15/3.33/50"}},
        // An adjustment that added value: its negative out-sum stays in the opening total and the balance.
        {"negative opening out-sum", "G0",
         [&] {
             purchase("RG1", "2024-01-10", "G0", 10, 20);
             adjustment("ZG1", "2024-01-11", "G0", -6);
         },
         {"02-01 【期初合计】   | 10/2/20 | //-6 | 10/2.6/26", "02-29 【本期合计】   | // | // | 10/2.6/26",
          "02-29 【期未合计】   | 10/2/20 | //-6 | 10/2.6/26"}},
        // A negative average is rounded away from zero as a positive one is.
        {"negative average", "A0", [&] { purchase("RA1", "2024-02-02", "A0", 1000, -1234); },
         {"02-01 【期初合计】   | // | // | //", "02-02 采购入库单 RA1 P1 | 1000/-1.23/-1234 | // | 1000/-1.23/-1234",
          "02-29 【本期合计】   | 1000/-1.23/-1234 | // | 1000/-1.23/-1234",
          "02-29 【期未合计】   | 1000/-1.23/-1234 | // | 1000/-1.23/-1234"}},
        // One day: ins before outs, then by number, batch and line.
        {"same-day order", "S0",
         [&] {
             sale("X0", "2024-02-07", "S0", 1, 1);
             purchase("R9", "2024-02-07", "S0", 1, 1);
             document("RKD", "R1", "2024-02-07", {{"BMBM", "01"}},
                      {{{"YPBM", "S0"}, {"CKBM", "K1"}, {"SCPH", "B2"}, {"SL", 1}, {"JE", 1}, {"NB", 1}},
                       {{"YPBM", "S0"}, {"CKBM", "K1"}, {"SCPH", "B1"}, {"SL", 2}, {"JE", 2}, {"NB", 3}},
                       {{"YPBM", "S0"}, {"CKBM", "K1"}, {"SCPH", "B1"}, {"SL", 3}, {"JE", 3}, {"NB", 2}}});
         },
         {"02-01 【期初合计】   | // | // | //", "02-07 采购入库单 R1 B1 | 3/0/3 | // | 3/1/3",
          "02-07 采购入库单 R1 B1 | 2/0/2 | // | 5/1/5", "02-07 采购入库单 R1 B2 | 1/0/1 | // | 6/1/6",
          "02-07 采购入库单 R9 P1 | 1/1/1 | // | 7/1/7", "02-07 销售出库单 X0 P1 | // | 1/1/1 | 6/1/6",
          "02-29 【本期合计】   | 7/1/7 | 1/1/1 | 6/1/6", "02-29 【期未合计】   | 7/1/7 | 1/1/1 | 6/1/6"}},
    };
    for (const Case& c : cases)
        c.documents();
    for (const Case& c : cases) {
        const StockLedgerResult r = run(request(c.medicine, from, to));
        EXPECT_EQ(texts(r.rows, balanceText), c.rows) << c.name;
    }
    // The corrections take the closing balance of the last run, signed sums included.
    const StockLedgerState s = run(request("G0", from, to)).state;
    EXPECT_EQ(s.closingQuantity, 10);
    EXPECT_EQ(s.closingAmount, 26);
    EXPECT_EQ(s.startText, "2024-02-01");
    EXPECT_EQ(s.endText, "2024-02-29");
    EXPECT_EQ(s.medicine, "G0");
    EXPECT_EQ(s.receiptBatch, "");
}

// An approved opening stock in the end date's year starts the ledger on 1 January and refuses a
// range across years; without one everything since the beginning counts.
TEST_P(StockLedgerTest, OpeningYear)
{
    purchase("R2022", "2022-06-01", "Y1", 1, 1);
    purchase("R2023", "2023-06-01", "Y1", 2, 2);
    purchase("R2024", "2024-01-05", "Y1", 4, 4);
    const auto opening = [&](const QString& id, const QString& day, const QString& sh) {
        document("QCKCD", id, day, {{"BMBM", "01"}, {"SH", sh}},
                 {{{"YPBM", "Y1"}, {"CKBM", "K1"}, {"SL", 8}, {"DJ", 1}, {"JE", 8}}});
    };
    struct Case {
        const char* name;
        std::function<void()> setUp;
        QDate from;
        QString message;
        QString openingTotal;  // in quantity of the opening total ("" when refused)
    };
    const QDate to(2024, 3, 31);
    const QList<Case> cases = {
        {"none: across years", [] {}, QDate(2023, 1, 1), "", "1"},
        {"none: from far back", [] {}, QDate(2024, 3, 1), "", "7"},
        {"unapproved", [&] { opening("Q1", "2024-01-01", "F"); }, QDate(2023, 12, 1), "", "3"},
        {"approved the year before", [&] { opening("Q2", "2023-12-31", "T"); }, QDate(2023, 12, 1), "", "3"},
        {"approved in the year: refused across", [&] { opening("Q3", "2024-12-31", "T"); }, QDate(2023, 12, 31),
         "日期范围不能跨年度！", ""},
        {"approved in the year: from 1 January", [] {}, QDate(2024, 2, 1), "", "4"},
    };
    for (const Case& c : cases) {
        c.setUp();
        const StockLedgerResult r = run(request("Y1", c.from, to));
        EXPECT_EQ(r.message, c.message) << c.name;
        EXPECT_EQ(r.rows.isEmpty() ? QString() : num(r.rows.first().RKSL), c.openingTotal) << c.name;
        if (!c.message.isEmpty()) {
            EXPECT_TRUE(r.rows.isEmpty()) << c.name;
        }
    }
}

// Department 01 with the departments below it, the operator's departments for "%" (transfers by
// their sending and receiving sides), a warehouse by equality, a batch by equality whatever it holds.
TEST_P(StockLedgerTest, DepartmentWarehouseAndBatch)
{
    const auto in = [&](const QString& id, const char* dept, const char* warehouse, const char* rkph, const char* scph) {
        document("RKD", id, "2024-05-02", {{"BMBM", dept}},
                 {{{"YPBM", "Y1"}, {"CKBM", warehouse}, {"RKPH", rkph}, {"SCPH", scph}, {"SL", 1}, {"JE", 1}}});
    };
    in("A01", "01", "K1", "R1", "P1");
    in("A0101", "0101", "K1", "R1", "P1");
    in("A02", "02", "K1", "R1", "P1");
    in("AK10", "01", "K10", "R1", "P1");
    in("B1", "01", "K1", "R%", "B_1");
    in("B2", "01", "K1", "R%", "BX1");
    in("B3", "01", "K1", "RX", "B_1");
    document("DBD", "D21", "2024-05-03",
             {{"DCBMBM", "02"}, {"DCCKBM", "K1"}, {"DRBMBM", "01"}, {"DRCKBM", "K1"}, {"YS", "T"}},
             {{{"YPBM", "Y1"}, {"SL", 1}, {"JE", 1}, {"DBCB", 1}}});
    struct Case {
        const char* name;
        const char* login;
        const char* rights;
        const char* department;
        const char* warehouse;
        const char* rkph;
        const char* scph;
        QString ids;  // the movements' numbers and kinds in order
    };
    const QList<Case> cases = {
        {"all, administrator", "admin", "", "%", "%", "全部", "", "A01 A0101 A02 AK10 B1 B2 B3 D21/6 D21/14"},
        {"01 and below", "admin", "", "01", "%", "全部", "", "A01 A0101 AK10 B1 B2 B3 D21/6"},
        {"0101 alone", "admin", "", "0101", "%", "全部", "", "A0101"},
        {"a code's wildcard is a character", "admin", "", "0_", "%", "全部", "", ""},
        {"the warehouse is equal", "admin", "", "01", "K1", "全部", "", "A01 A0101 B1 B2 B3 D21/6"},
        {"the warehouse waits for a department", "admin", "", "%", "K10", "全部", "",
         "A01 A0101 A02 AK10 B1 B2 B3 D21/6 D21/14"},
        {"rights 01 on %", "zhang", "'01'", "%", "%", "全部", "", "A01 AK10 B1 B2 B3 D21/6"},
        {"rights 02 on %", "zhang", "'02'", "%", "%", "全部", "", "A02 D21/14"},
        {"no rights", "zhang", "", "%", "%", "全部", "", ""},
        {"batch with wildcards", "admin", "", "%", "%", "R%", "B_1", "B1"},
        {"batch alone", "admin", "", "%", "%", "R1", "P1", "A01 A0101 A02 AK10"},
    };
    for (const Case& c : cases) {
        dm->LoginName = c.login;
        dm->DeptRights = c.rights;
        StockLedgerRequest req = request("Y1", QDate(2024, 5, 1), QDate(2024, 5, 31));
        req.department = c.department;
        req.warehouse = c.warehouse;
        req.receiptBatch = c.rkph;
        req.batch = c.scph;
        const StockLedgerResult r = run(req);
        QStringList ids;
        for (const LedgerRow& row : r.rows)
            if (!row.isTotal())
                ids << (row.LX == "调拨单" ? row.ID + "/" + QString::number(row.SORT) : row.ID);
        EXPECT_EQ(ids.join(' '), c.ids) << c.name;
    }
}

// A ledger of 1,000 movements read by pages of 50 after the last row of the page before, and its
// last page alone, equal the ledger read whole, balances included.
TEST_P(StockLedgerTest, PagesEqualTheWhole)
{
    {
        db::Transaction t(conn());
        // Two lines of one batch per document and many documents a day, so that ties are broken
        // by number, batch and line.
        for (int d = 0; d < 250; ++d) {
            const QString day = QDate(2024, 1, 1).addDays(d / 10).toString(Qt::ISODate);
            const QString id = QString("D%1").arg(d % 7, 2, 10, QChar('0')) + QString::number(d);
            const double q = 1 + d % 5;
            if (d % 3 == 2)
                document("XSD", "X" + id, day, {{"BMBM", "01"}},
                         {{{"YPBM", "Y1"}, {"SCPH", "B1"}, {"SL", q}, {"CBJJ", 1.5}, {"XSCB", q * 1.5}},
                          {{"YPBM", "Y1"}, {"SCPH", "B1"}, {"SL", 1}, {"CBJJ", 1.5}, {"XSCB", 1.5}},
                          {{"YPBM", "Y1"}, {"SCPH", "A1"}, {"SL", 1}, {"CBJJ", 1.5}, {"XSCB", 1.5}},
                          {{"YPBM", "Y1"}, {"SCPH", "B1"}, {"SL", 2}, {"CBJJ", 1.5}, {"XSCB", 3}}});
            else
                document("RKD", "R" + id, day, {{"BMBM", "01"}},
                         {{{"YPBM", "Y1"}, {"SCPH", "B1"}, {"SL", q * 3}, {"DJ", 1.7}, {"JE", q * 5.1}},
                          {{"YPBM", "Y1"}, {"SCPH", "B1"}, {"SL", 2}, {"DJ", 1.7}, {"JE", 3.4}},
                          {{"YPBM", "Y1"}, {"SCPH", "A1"}, {"SL", 1}, {"DJ", 1.7}, {"JE", 1.7}},
                          {{"YPBM", "Y1"}, {"SCPH", "B1"}, {"SL", 1}, {"DJ", 1.7}, {"JE", 1.7}}});
        }
        t.commit();
    }
    const StockLedger ledger(conn(), *dm, request("Y1", QDate(2024, 1, 5), QDate(2024, 1, 31)),
                             dm->Settings.PriceDecimals);
    const QStringList whole = texts(ledger.run().rows, balanceText);
    ASSERT_EQ(ledger.rowCount(), whole.size());
    ASSERT_GT(whole.size(), 800);

    QStringList paged;
    std::optional<report::MovementKey> after;
    for (int pages = 0; pages < 100; ++pages) {
        const QList<LedgerRow> page = ledger.pageAfter(after, 50);
        if (page.isEmpty())
            break;
        ASSERT_LE(page.size(), 50);
        paged += texts(page, balanceText);
        after = page.last().key;
    }
    EXPECT_EQ(paged, whole);
    EXPECT_EQ(texts(ledger.lastPage(50), balanceText), whole.mid(whole.size() - 50));
    // A last page longer than the ledger is the whole.
    EXPECT_EQ(texts(ledger.lastPage(5000), balanceText), whole);
}

// A period from mid-year after movements whose sums are negative, with documents at the last and
// first second of the range's edges: the opening and period totals split at the first day's
// midnight, and every page read after any row, and every last page, equals the ledger read whole
// (the last page carries in the closing sums less its own rows).
TEST_P(StockLedgerTest, EveryPageEqualsTheWholeAtTheRangesEdges)
{
    const auto in = [&](const QString& id, const QString& at, double qty, double amount) {
        document("RKD", id, at, {{"BMBM", "01"}},
                 {{{"YPBM", "E1"}, {"CKBM", "K1"}, {"SCPH", "P1"}, {"SL", qty}, {"DJ", 2}, {"JE", amount}}});
    };
    // Before the range: more out than in, and an adjustment that added value (a negative out-sum).
    in("R1", "2024-03-02", 2, 4);
    sale("X1", "2024-04-01", "E1", 5, 11);
    adjustment("Z1", "2024-05-01", "E1", -3.5);
    in("R2", "2024-06-30 23:59:59", 1, 2);
    // The range: from its first second to its last.
    in("R3", "2024-07-01 00:00:00", 4, 8);
    sale("X2", "2024-07-01", "E1", 1, 2.2);
    in("R4", "2024-07-15", 3, 6.9);
    sale("X3", "2024-07-31", "E1", 2, 4.4);
    in("R5", "2024-07-31 23:59:59", 1, 2);
    // After it.
    in("R6", "2024-08-01 00:00:00", 9, 18);

    const StockLedger ledger(conn(), *dm, request("E1", QDate(2024, 7, 1), QDate(2024, 7, 31)),
                             dm->Settings.PriceDecimals);
    const QStringList whole = texts(ledger.run().rows, balanceText);
    EXPECT_EQ(whole, (QStringList{
                         "07-01 【期初合计】   | 3/2/6 | 5/1.5/7.5 | -2//-1.5",
                         "07-01 采购入库单 R3 P1 | 4/2/8 | // | 2/3.25/6.5",
                         "07-01 销售出库单 X2 P1 | // | 1/2.2/2.2 | 1/4.3/4.3",
                         "07-15 采购入库单 R4 P1 | 3/2/6.9 | // | 4/2.8/11.2",
                         "07-31 采购入库单 R5 P1 | 1/2/2 | // | 5/2.64/13.2",
                         "07-31 销售出库单 X3 P1 | // | 2/2.2/4.4 | 3/2.93/8.8",
                         "07-31 【本期合计】   | 8/2.11/16.9 | 3/2.2/6.6 | 3/2.93/8.8",
                         "07-31 【期未合计】   | 11/2.08/22.9 | 8/1.76/14.1 | 3/2.93/8.8",
                     }));
    ASSERT_EQ(ledger.rowCount(), whole.size());
    const QList<LedgerRow> rows = ledger.run().rows;
    for (int n = 1; n <= whole.size() + 1; ++n)
        EXPECT_EQ(texts(ledger.lastPage(n), balanceText), whole.mid(std::max(0, int(whole.size()) - n))) << n;
    for (int i = 0; i < rows.size(); ++i) {
        for (int size : {1, 2, 3}) {
            EXPECT_EQ(texts(ledger.pageAfter(rows[i].key, size), balanceText), whole.mid(i + 1, size))
                << "after row " << i << ", " << size << " rows";
        }
    }
}

// The batches of a medicine: every receipt and production batch pair on the lines, approved or
// not, once each, and "全部" last; none but that for a moving-average medicine.
TEST_P(StockLedgerTest, BatchList)
{
    QVariantMap open{{"BMBM", "01"}, {"SH", "F"}};
    document("RKD", "R1", "2024-01-02", open,
             {{{"YPBM", "Y1"}, {"RKPH", "R2"}, {"SCPH", "P2"}}, {{"YPBM", "Y1"}, {"RKPH", "R1"}, {"SCPH", "P1"}}});
    document("XSD", "X1", "2024-01-03", {{"BMBM", "01"}}, {{{"YPBM", "Y1"}, {"RKPH", "R1"}, {"SCPH", "P1"}}});
    document("QCKCD", "Q1", "2024-01-01", {{"BMBM", "01"}}, {{{"YPBM", "Y1"}, {"RKPH", "R0"}}});
    document("PDD", "P1", "2024-01-04", {{"BMBM", "01"}}, {{{"YPBM", "Y2"}, {"RKPH", "R9"}, {"SCPH", "P9"}}});
    const auto list = [&](const char* medicine, const char* cb) {
        QStringList out;
        for (const LedgerBatch& b : LedgerBatches(conn(), medicine, cb))
            out << b.receiptBatch + "/" + b.batch;
        return out.join(' ');
    };
    EXPECT_EQ(list("Y1", "A"), "R0/ R1/P1 R2/P2 全部/");
    EXPECT_EQ(list("Y1", "M"), "全部/");
    EXPECT_EQ(list("Y3", "A"), "全部/");
}

// Query conditions join every kind's statement of one union, each with its own placeholders, and
// the per-kind sums before a key count the rows the query lists before it.
TEST_P(StockLedgerTest, MovementQueryConditionsAndSums)
{
    document("RKD", "R1", "2024-01-02", {{"BMBM", "01"}, {"ZY", "甲"}},
             {{{"YPBM", "Y1"}, {"SL", 2}, {"DJ", 2}, {"JE", 4}}});
    sale("X1", "2024-01-02", "Y1", 1, 2);
    document("BYD", "Y1", "2024-01-03", {{"BMBM", "01"}, {"ZY", "甲"}},
             {{{"YPBM", "Y1"}, {"SL", 5}, {"DJ", 1}, {"JE", 5}}});
    report::ReportScope scope;
    scope.from = QDate(2024, 1, 1);
    scope.to = QDate(2024, 1, 31);
    scope.medicine = "Y1";
    scope.extra = {"Z.ZY = :who", {{":who", "甲"}}};
    const report::MovementQuery q(conn(), *dm, [] {
        QList<const report::MovementKind*> kinds;
        for (const report::MovementKind& k : report::LedgerKinds())
            kinds << &k;
        return kinds;
    }(), report::Valuation::Cost, scope);
    QStringList ids;
    for (const report::Movement& m : q.rowsAfter(std::nullopt))
        ids << m.key.id;
    EXPECT_EQ(ids.join(' '), "R1 Y1");

    scope.extra = {};
    const report::MovementQuery all(conn(), *dm, {report::LedgerKind(2), report::LedgerKind(7), report::LedgerKind(8)},
                                    report::Valuation::Cost, scope);
    const QList<report::Movement> rows = all.rowsAfter(std::nullopt);
    ASSERT_EQ(rows.size(), 3);
    const QMap<int, report::MovementSums> before = all.sumsBefore(rows[2].key);
    EXPECT_EQ(before.keys(), (QList<int>{2, 8}));
    EXPECT_EQ(before[2].inQty, 2);
    EXPECT_EQ(before[8].outAmount, 2);
    EXPECT_EQ(report::Total(all.sumsBefore(std::nullopt)).rows, 3);
    EXPECT_EQ(all.rowsBefore(rows[2].key, 1).first().key, rows[1].key);

    // Rows after a key with the sums of every row before the first one read.
    report::MovementSums carried;
    const QList<report::Movement> next = all.rowsAfter(rows[0].key, 1, &carried);
    ASSERT_EQ(next.size(), 1);
    EXPECT_EQ(next[0].key, rows[1].key);
    EXPECT_EQ(carried.inQty, 2);
    EXPECT_EQ(carried.inAmount, 4);
    EXPECT_EQ(carried.rows, 1);
    all.rowsAfter(rows[1].key, 0, &carried);
    EXPECT_EQ(carried.inQty, 2);
    EXPECT_EQ(carried.outQty, 1);
    EXPECT_EQ(carried.outAmount, 2);
    EXPECT_EQ(carried.rows, 2);
    for (const std::optional<report::MovementKey>& after : {std::optional<report::MovementKey>(), std::optional(rows[2].key)}) {
        all.rowsAfter(after, 1, &carried);
        EXPECT_EQ(carried.inQty, 0);
        EXPECT_EQ(carried.rows, 0);
    }

    // Split at a key, the rows before it and from it on, in one reading.
    const report::MovementQuery::SplitSums split = all.sumsSplitAt(rows[1].key);
    EXPECT_EQ(split.before.keys(), (QList<int>{2}));
    EXPECT_EQ(split.before[2].inQty, 2);
    EXPECT_EQ(split.from.keys(), (QList<int>{7, 8}));
    EXPECT_EQ(split.from[8].outAmount, 2);
    EXPECT_EQ(split.from[7].inQty, 5);
    EXPECT_EQ(report::Total(split.from).rows, 2);
    // At the first day's midnight: nothing before, everything from it on.
    const report::MovementQuery::SplitSums day = all.sumsSplitAt({QDate(2024, 1, 2), 0, {}, {}, 0});
    EXPECT_TRUE(day.before.isEmpty());
    EXPECT_EQ(report::Total(day.from).rows, 3);
}

INSTANTIATE_BOTH_KINDS(StockLedgerTest);

}  // namespace
