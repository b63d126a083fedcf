#include "SalesPromotions.h"
#include "XS_XSDForm.h"

#include "DataModuleTest.h"
#include "Modal.h"
#include "SellerLogin.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "ui/DataGrid.h"
#include "ui/InputQueryForm.h"

#include <QLineEdit>
#include <QTableView>

namespace {

using namespace sales;

class Note : public TFormXS_XSD {
public:
    using TFormXS_XSD::linesReset;
    using TFormXS_XSD::TFormXS_XSD;
};

// A scheme of BM_ZPCX as a case writes it; the fields left out are 0 or empty. Its days run from
// 'from' to 'to' days after today.
struct Scheme {
    const char* bm = "Z1";
    const char* lx = "0";
    double mzsl = 0, mzje = 0, zssl = 0, zsje = 0, zszk = 0;
    const char* yqfb = "F";
    const char* zpbm = "";
    double zpsl = 0;
    const char* hykh = "1";
    const char* ptkh = "1";
    double je1 = 0, zs1 = 0, je2 = 0, zs2 = 0, je3 = 0, zs3 = 0;
    const char* bmbm = "ALL";
    int from = -1, to = 0;
    const char* qy = "T";
};

// The delivery note's promotions on store S1 (its single warehouse S101), sold to the ordinary
// customer K1 or the member H1: Y1, Y2 and Y3 at 10, not kept in stock; G1 a gift medicine with two
// free batches (GB1 in May, GB2 in June) and a reserved one. Bundle B1 holds X1 (2 each, bundle
// price 5, in stock) and X2 (1 each, no bundle price, department price 9.5); X3 is on promotion at
// 6. A1 and A2 are kept in stock (batches AB1, AB2) for the approval.
class SalesPromotionsTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        LogInAsSeller(*dm);
        dm->BillRights = "'XSD1','XSD2','XSD3','XSD4','XSD5','XSD6','XSD7'";
        dm->OtherRights = "'SJTZ','JETJ','CanLowPrice','HY_SG','SEE_ALL_HY','HY_SEE'";
        dm->Settings.QtyDecimals = 2;
        dm->Settings.PriceDecimals = 2;
        dm->Settings.AmountDecimals = 2;
        dm->Settings.DiscountDecimals = 2;
        dm->Settings.JSFS = "01";
        sql("insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG, JYFW) values ('S1', '一店', '*', 0, '自营', 'T', ''), "
            "('S2', '二店', '*', 0, '自营', 'T', '')");
        sql("insert into BM_YG (BM, MC, QY_FLAG, BMBM, GW) values ('E0', '张三', 'T', 'S1', '销售岗')");
        sql("insert into BM_CK (BM, MC, CCTJ, BMBM, QY_FLAG) values ('S101', '一号库', '常温', 'S1', 'T')");
        sql("insert into BM_JSFS (BM, MC, LX, QY_FLAG) values ('01', '现金', 0, 'T')");
        sql("insert into BM_WLDW (BM, MC, DWLX, QY_FLAG, LLBM, LLR) values ('K1', '甲客户', 4, 'T', 'S1', 'E0')");
        sql("insert into BM_WLDW (BM, MC, DWLX, QY_FLAG, LLBM, LLR, SYZK) values ('H1', '王会员', 3, 'T', 'S1', 'E0', 0)");
        sql("insert into BM_YP (BM, MC, TM, GG, JLDW, QY_FLAG, LSJ, JJ, RT, MJSL, CB_FLAG, YXQX, CCTJ, DZ_FLAG, JF_FLAG, "
            "ZP_FLAG, JG_FLAG, KB_FLAG, HWBH, ZDJ, ZGJ, LB) values "
            "('Y1', '阿莫西林', '6901', '0.25g', '盒', 'T', 10, 4, 0, 0, 'N', 0, '常温', 'T', 'T', 'F', 'F', 'F', '', 0, 0, '01'), "
            "('Y2', '阿司匹林', '6902', '', '盒', 'T', 10, 6, 0, 0, 'N', 0, '常温', 'T', 'T', 'F', 'F', 'F', '', 0, 0, '01'), "
            "('Y3', '维生素C', '6903', '', '瓶', 'T', 10, 5, 0, 0, 'N', 0, '常温', 'T', 'T', 'F', 'F', 'F', '', 0, 0, '01'), "
            "('G1', '棉签', '6911', '10支', '包', 'T', 2, 1, 0, 0, 'A', 365, '常温', 'T', 'T', 'F', 'F', 'F', '', 0, 0, '02'), "
            "('B1', '感冒套装', '6921', '', '套', 'T', 50, 30, 0, 0, 'N', 0, '常温', 'T', 'T', 'F', 'F', 'T', '', 0, 0, '01'), "
            "('X1', '板蓝根', '6931', '', '袋', 'T', 7, 3, 0, 0, 'A', 365, '常温', 'T', 'T', 'F', 'F', 'F', '', 5, 9, '01'), "
            "('X2', '感冒灵', '6932', '', '盒', 'T', 9, 4, 0, 0, 'A', 365, '常温', 'T', 'T', 'F', 'F', 'F', '', 8, 12, '01'), "
            "('X3', '喉片', '6933', '', '盒', 'T', 8, 4, 0, 0, 'N', 0, '常温', 'T', 'T', 'F', 'F', 'F', '', 0, 0, '01'), "
            "('A1', '布洛芬', '6941', '', '盒', 'T', 10, 4, 0, 0, 'A', 365, '常温', 'T', 'T', 'F', 'F', 'F', '', 0, 0, '01'), "
            "('A2', '藿香正气水', '6942', '', '盒', 'T', 10, 4, 0, 0, 'A', 365, '常温', 'T', 'T', 'F', 'F', 'F', '', 0, 0, '01')");
        sql("insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH, KCSL, KYSL, YDSL, CBJJ, YXQX, YXQZ, HWBH, ZT) values "
            "('S1', 'S101', '一号库', 'G1', 'GB0', 'R0', 9, 9, 2, 0.5, 365, '2027-04-01 00:00:00', '', 0), "
            "('S1', 'S101', '一号库', 'G1', 'GB2', 'R2', 5, 5, 0, 0.9, 365, '2027-06-01 00:00:00', '', 0), "
            "('S1', 'S101', '一号库', 'G1', 'GB1', 'R1', 30, 30, 0, 0.8, 365, '2027-05-01 00:00:00', '', 0), "
            "('S1', 'S101', '一号库', 'X1', 'XB1', 'R5', 40, 40, 0, 2.5, 365, '2027-05-01 00:00:00', '', 0), "
            "('S1', 'S101', '一号库', 'X2', 'XB2', 'R6', 40, 40, 0, 3, 365, '2027-05-01 00:00:00', '', 0), "
            "('S1', 'S101', '一号库', 'A1', 'AB1', 'R7', 50, 50, 0, 4, 365, '2027-05-01 00:00:00', '', 0), "
            "('S1', 'S101', '一号库', 'A2', 'AB2', 'R8', 50, 50, 0, 4, 365, '2027-05-01 00:00:00', '', 0)");
        sql("insert into YP_KB (YPBM, XH, KBBM, KBSL, KBJG) values ('B1', 2, 'X2', 1, 0), ('B1', 1, 'X1', 2, 5)");
        sql("insert into YP_PRICE (BMBM, BMMC, YPBM, LSJ) values ('S1', '一店', 'X2', 9.5)");
        const QDateTime today(QDate::currentDate(), QTime(0, 0));
        sql("insert into CXD_ZB (ID, RQ, BMBM, SH, SSSJ1, SSSJ2) values ('CX1', :rq, '%', 'T', :from, :to)",
            {{"rq", today}, {"from", today.addDays(-1)}, {"to", today.addDays(1)}});
        sql("insert into CXD_MX (ID, XH, NB, YPBM, LSJ) values ('CX1', 1, 1, 'X3', 6)");
    }
    void sql(const QString& statement, const QList<QPair<QString, QVariant>>& params = {})
    {
        db::exec(conn(), statement, params);
    }
    void addScheme(const Scheme& s, QStringList medicines = {})
    {
        const QDateTime today(QDate::currentDate(), QTime(0, 0));
        sql("insert into BM_ZPCX (BM, MC, LX, BMBM, QSSJ, JZSJ, QY_FLAG, MZSL, MZJE, ZSSL, ZSJE, ZSZK, YQFB, ZPBM, ZPSL, "
            "HYKH, PTKH, JE1, ZS1, JE2, ZS2, JE3, ZS3) values (:bm, :bm, :lx, :bmbm, :f, :t, :qy, :mzsl, :mzje, :zssl, "
            ":zsje, :zszk, :yqfb, :zpbm, :zpsl, :hykh, :ptkh, :je1, :zs1, :je2, :zs2, :je3, :zs3)",
            {{"bm", s.bm},     {"lx", s.lx},     {"bmbm", s.bmbm}, {"f", today.addDays(s.from)}, {"t", today.addDays(s.to)},
             {"qy", s.qy},     {"mzsl", s.mzsl}, {"mzje", s.mzje}, {"zssl", s.zssl},             {"zsje", s.zsje},
             {"zszk", s.zszk}, {"yqfb", s.yqfb}, {"zpbm", s.zpbm}, {"zpsl", s.zpsl},             {"hykh", s.hykh},
             {"ptkh", s.ptkh}, {"je1", s.je1},   {"zs1", s.zs1},   {"je2", s.je2},               {"zs2", s.zs2},
             {"je3", s.je3},   {"zs3", s.zs3}});
        for (const QString& m : medicines)
            sql("insert into YP_ZPCX (BMBM, YPBM, ZPCX) values ('ALL', :yp, :bm)", {{"yp", m}, {"bm", s.bm}});
    }
    void dropSchemes()
    {
        sql("delete from BM_ZPCX");
        sql("delete from YP_ZPCX");
    }
    // A new note on S1 (the department chosen in its box) for the customer.
    std::unique_ptr<Note> note(const QString& id, const char* customer = "K1")
    {
        auto w = std::make_unique<Note>(nullptr, *dm, false);
        w->Edit_ID->setText(id);
        w->Edit_IDExit();
        w->cbBM->setCurrentIndex(w->cbBM->findData("S1"));
        w->DepartmentChosen();
        enterCustomer(*w, customer);
        prompter.clear();
        return w;
    }
    static void enterCustomer(TFormXS_XSD& w, const char* code)
    {
        w.Edit_DWBM->setText(code);
        w.Edit_DWBMExit();
    }
    // The medicine picked onto a new line at the end, which stays current; its row.
    static int add(Note& w, const char* medicine)
    {
        RowSet& lines = w.document().lines();
        int row = lines.count() - 1;
        if (row < 0 || !lines.value(row, "YPBM").toString().trimmed().isEmpty()) {
            row = w.document().AppendLine();
            w.linesReset();
        }
        w.setCurrentLine(row);
        EXPECT_TRUE(w.InputYP(medicine, 1)) << medicine;
        return w.currentLine();
    }
    static void type(TFormXS_XSD& w, int row, const char* field, const QString& text)
    {
        w.setCurrentLine(row);
        QAbstractItemModel* m = w.grid().view()->model();
        m->setData(m->index(row, w.document().lines().columnIndex(field)), text);
    }
    // The first line (not a gift line) of the medicine.
    static int lineOf(TFormXS_XSD& w, const char* medicine)
    {
        const RowSet& lines = w.document().lines();
        for (int r = 0; r < lines.count(); ++r)
            if (lines.value(r, "YPBM").toString().trimmed() == medicine && lines.value(r, "ZP").toString() != "T")
                return r;
        return -1;
    }
    static QString cells(TFormXS_XSD& w, int row, std::initializer_list<const char*> columns)
    {
        const RowSet& lines = w.document().lines();
        QStringList out;
        for (const char* c : columns) {
            const QVariant v = lines.value(row, c);
            const QString shown = v.typeId() == QMetaType::QDateTime ? v.toDate().toString("MM-dd")
                                  : v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int ||
                                          v.typeId() == QMetaType::LongLong
                                      ? QString::number(v.toDouble() + 0.0)
                                      : v.toString().trimmed();
            out << (shown.isEmpty() ? QString("-") : shown);
        }
        return out.join(' ');
    }
    static QStringList allLines(TFormXS_XSD& w, std::initializer_list<const char*> columns)
    {
        QStringList out;
        for (int r = 0; r < w.document().lines().count(); ++r)
            out << cells(w, r, columns);
        return out;
    }
    static QStringList schemeCodes(const TFormXS_XSD& w)
    {
        QStringList codes;
        for (int r = 0; r < w.SQL_BM_ZPCX->count(); ++r)
            codes << w.SQL_BM_ZPCX->value(r, "BM").toString().trimmed();
        codes.sort();
        return codes;
    }
    static double header(TFormXS_XSD& w, const char* column) { return w.document().headerValue(column).toDouble(); }
};

}  // namespace

// The department's schemes: those of "ALL" or the stock department, enabled, whose days hold the
// server's moment, the last day whole.
TEST_P(SalesPromotionsTest, TheDepartmentLoadsTheSchemesInForce)
{
    addScheme({.bm = "P1", .from = -3, .to = -1});               // ended yesterday
    addScheme({.bm = "P2", .from = -3, .to = 0});                // ends today: all day
    addScheme({.bm = "P3", .from = 1, .to = 3});                 // starts tomorrow
    addScheme({.bm = "P4", .qy = "F"});                          // not enabled
    addScheme({.bm = "P5", .bmbm = "S2"});                       // another store's
    addScheme({.bm = "P6", .bmbm = "S1", .from = 0, .to = 5});   // this store's
    auto w = note("N1");
    EXPECT_EQ(schemeCodes(*w), QStringList({"P2", "P6"}));
    // Another department brings its own.
    w->cbBM->setCurrentIndex(w->cbBM->findData("S2"));
    w->DepartmentChosen();
    EXPECT_EQ(schemeCodes(*w), QStringList({"P2", "P5"}));
}

// The store-wide day of the department: by week day or day of the month, the department a whole
// code of SYBM; a rate not above 0 is no discount but the points multiple still holds.
TEST_P(SalesPromotionsTest, TheStoreWideDayOfTheDepartment)
{
    struct Case {
        const char* name;
        const char* enabled;
        const char* departments;
        const char* weekDays;
        const char* monthDays;
        double rate;
        double multiple;
        QDate day;
        double discount;        // the customer state's whole-store discount
        double pointsMultiple;
    };
    const QDate saturday(2026, 12, 26), sunday(2026, 12, 27), monday(2026, 12, 28), the15th(2026, 12, 15),
        the1st(2026, 12, 1);
    const Case cases[] = {
        {"Saturday by week day", "T", "'S1'", "06", "", 90, 2, saturday, 90, 2},
        {"Sunday by week day", "T", "'S1'", "06", "", 90, 2, sunday, 90, 2},
        {"Monday is not", "T", "'S1'", "06", "", 90, 2, monday, 100, 1},
        {"the 15th by month day", "T", "'S1'", "06", "1,15", 90, 2, the15th, 90, 2},
        {"the 1st by month day", "T", "'S1'", "06", "1,15", 90, 2, the1st, 90, 2},
        {"5 is not the 15th", "T", "'S1'", "", "5", 90, 2, the15th, 100, 1},
        {"rate 0: no discount, the multiple holds", "T", "'S1'", "06", "", 0, 3, saturday, 100, 3},
        {"another code that begins alike", "T", "'S101','S'", "06", "", 90, 2, saturday, 100, 1},
        {"among several", "T", "'S2','S1'", "06", "", 90, 2, saturday, 90, 2},
        {"not enabled", "F", "'S1'", "06", "", 90, 2, saturday, 100, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sql("update GG_XTBL set QCDZ_QY=:qy, SYBM=:bm, SYRQ1=:w, SYRQ2=:m, QCDZ_BL=:bl, QCDZ_VIP='F', QCDZ_JFBS=:bs",
            {{"qy", c.enabled}, {"bm", c.departments}, {"w", c.weekDays}, {"m", c.monthDays}, {"bl", c.rate},
             {"bs", c.multiple}});
        dm->SessionDate = c.day;
        auto w = note("N2");
        dm->SessionDate = c.day;
        w->DepartmentChosen();
        EXPECT_DOUBLE_EQ(w->customer()->storeDiscount, c.discount);
        EXPECT_DOUBLE_EQ(w->PointsMultiple, c.pointsMultiple);
        EXPECT_DOUBLE_EQ(w->rules().storePointsMultiple(), w->PointsMultiple);
        EXPECT_DOUBLE_EQ(w->customer()->levelDiscount, c.discount) << "the ordinary customer's level follows";
    }
}

// The department of a stored note read again does not work the price level out anew; the
// department chosen in its box does.
TEST_P(SalesPromotionsTest, OnlyAChosenDepartmentReworksThePriceLevel)
{
    sql("insert into XSD_ZB (ID, RQ, DWBM, DWMC, BMBM, BMMC, JBRBM, JSFSBM, SH, LX, ZDZK) values ('N3', :rq, 'K1', "
        "'甲客户', 'S1', '一店', 'E0', '01', 'F', '零售', 100)",
        {{"rq", QDateTime(QDate::currentDate(), QTime(9, 0))}});
    sql("update GG_XTBL set QCDZ_QY='T', SYBM='''S1''', SYRQ1='0123456', SYRQ2='', QCDZ_BL=85, QCDZ_VIP='F', QCDZ_JFBS=1");
    auto w = std::make_unique<TFormXS_XSD>(nullptr, *dm, false);
    w->Edit_ID->setText("N3");
    w->Edit_IDExit();
    ASSERT_FALSE(w->document().isNew());
    EXPECT_DOUBLE_EQ(w->customer()->storeDiscount, 85) << "loaded with the department";
    EXPECT_DOUBLE_EQ(w->customer()->levelDiscount, 100) << "but the level stays";
    w->cbBM->setCurrentIndex(w->cbBM->findData("S1"));
    w->DepartmentChosen();
    EXPECT_DOUBLE_EQ(w->customer()->levelDiscount, 85);
}

// The spend tiers: per scheme of LX "1" open to the customer the highest tier its lines' JE reach,
// the schemes added into TJE; the receivable follows.
TEST_P(SalesPromotionsTest, SpendTiersIntoTheReduction)
{
    struct Case {
        const char* name;
        const char* customer;
        QList<std::pair<const char*, double>> bought;  // medicine and amount (quantity 1 at that price)
        double reduction;
    };
    const Case cases[] = {
        {"250 reaches the second tier", "K1", {{"Y1", 250}}, 25},
        {"99.99 reaches none", "K1", {{"Y1", 99.99}}, 0},
        {"300 the third", "K1", {{"Y1", 300}}, 40},
        {"two lines of the scheme add up", "K1", {{"Y1", 150}, {"Y1", 60}}, 25},
        {"two schemes add their own", "K1", {{"Y2", 120}, {"Y1", 220}}, 35},
        {"a scheme with tier 1 only", "K1", {{"Y2", 900}}, 10},
        {"a member skips a scheme HYKH 0", "H1", {{"Y1", 250}, {"Y3", 100}}, 5},
        {"an ordinary customer has it", "K1", {{"Y3", 100}}, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dropSchemes();
        addScheme({.bm = "T1", .lx = "1", .hykh = "0", .je1 = 100, .zs1 = 10, .je2 = 200, .zs2 = 25, .je3 = 300, .zs3 = 40},
                  {"Y1"});
        addScheme({.bm = "t2", .lx = "1", .je1 = 100, .zs1 = 10}, {"Y2"});
        addScheme({.bm = "T3", .lx = "1", .je1 = 100, .zs1 = 5}, {"Y3"});
        auto w = note("N4", c.customer);
        w->document().setHeaderValue("TJE", 7);
        double total = 0;
        for (const auto& [medicine, amount] : c.bought) {
            const int row = add(*w, medicine);
            type(*w, row, "DJ", QString::number(amount));
            total += amount;
        }
        EXPECT_DOUBLE_EQ(header(*w, "TJE"), c.reduction);
        EXPECT_DOUBLE_EQ(header(*w, "ZHJ"), total);
        EXPECT_DOUBLE_EQ(header(*w, "YJS"), std::round((total - c.reduction) * 100) / 100);
    }
}

// A note without lines keeps a typed reduction; the first line's run writes it, also 0.
TEST_P(SalesPromotionsTest, ANoteWithoutLinesKeepsItsReduction)
{
    addScheme({.bm = "T1", .lx = "1", .je1 = 100, .zs1 = 10}, {"Y1"});
    auto w = note("N5");
    RowSet& lines = w->document().lines();
    while (lines.count() > 0)
        lines.Remove(0);
    w->document().setHeaderValue("TJE", 7);
    PromotionContext c(*dm);
    c.schemes = w->SQL_BM_ZPCX.get();
    ApplyAmountPromotion(c, w->document());
    EXPECT_DOUBLE_EQ(header(*w, "TJE"), 7);
    w->linesReset();
    type(*w, add(*w, "Y1"), "XS", "2");
    EXPECT_DOUBLE_EQ(header(*w, "TJE"), 0);
}

// The same medicine as a gift on a line after the last: free pieces, money off or a discount, for
// the whole multiples, following every change of the bought quantity; gone when the threshold is
// lost. The bought line stays current.
TEST_P(SalesPromotionsTest, SameMedicineGiftsFollowTheBoughtLine)
{
    struct Step {
        const char* field;
        const char* typed;
        QStringList lines;  // "YPBM ZP XS SL JE SE HJ" of every line
    };
    struct Case {
        const char* name;
        Scheme scheme;
        QList<Step> steps;
    };
    const Case cases[] = {
        {"3 gives 1",
         {.mzsl = 3, .zssl = 1},
         {{"XS", "2", {"Y1 F 2 2 20 0 20"}},
          {"XS", "3", {"Y1 F 3 3 30 0 30", "Y1 T 1 1 0 0 0"}},
          {"XS", "7", {"Y1 F 7 7 70 0 70", "Y1 T 2 2 0 0 0"}},
          {"XS", "2", {"Y1 F 2 2 20 0 20"}}}},
        {"100 gives 10 off", {.mzje = 100, .zsje = 10}, {{"XS", "25", {"Y1 F 25 25 250 0 250", "Y1 T 0 0 -20 0 -20"}}}},
        {"a tenth of whole multiples",
         {.mzsl = 2, .zszk = 0.1, .yqfb = "T"},
         {{"DJ", "12", {"Y1 F 1 1 12 0 12"}}, {"XS", "5", {"Y1 F 5 5 60 0 60", "Y1 T 0 0 -4.8 0 -4.8"}}}},
        {"a tenth of the amount",
         {.mzsl = 2, .zszk = 0.1},
         {{"DJ", "12", {"Y1 F 1 1 12 0 12"}}, {"XS", "5", {"Y1 F 5 5 60 0 60", "Y1 T 0 0 -6 0 -6"}}}},
        {"whole multiples of an amount threshold give nothing",
         {.mzje = 20, .zszk = 0.1, .yqfb = "T"},
         {{"XS", "5", {"Y1 F 5 5 50 0 50", "Y1 T 0 0 0 0 0"}}}},
        {"both reached: by quantity", {.mzsl = 3, .mzje = 20, .zssl = 1}, {{"XS", "7", {"Y1 F 7 7 70 0 70", "Y1 T 2 2 0 0 0"}}}},
        {"no thresholds", {.zssl = 1}, {{"XS", "7", {"Y1 F 7 7 70 0 70"}}}},
        {"a spend-tier scheme gives no gift", {.lx = "1", .mzsl = 3, .zssl = 1}, {{"XS", "7", {"Y1 F 7 7 70 0 70"}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dropSchemes();
        addScheme(c.scheme, {"Y1"});
        auto w = note("N6");
        add(*w, "Y1");
        for (const Step& s : c.steps) {
            SCOPED_TRACE(s.typed);
            type(*w, lineOf(*w, "Y1"), s.field, s.typed);
            EXPECT_EQ(allLines(*w, {"YPBM", "ZP", "XS", "SL", "JE", "SE", "HJ"}), s.lines);
            EXPECT_EQ(w->currentLine(), lineOf(*w, "Y1"));
            EXPECT_EQ(w->grid().view()->model()->rowCount(), s.lines.size());
        }
        EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join("|").toStdString();
    }
}

// A second line of the medicine counts; the gift line does not. Scheme codes match ignoring case.
TEST_P(SalesPromotionsTest, EveryBoughtLineOfTheMedicineCounts)
{
    addScheme({.bm = "z1", .mzsl = 3, .zssl = 1}, {});
    sql("insert into YP_ZPCX (BMBM, YPBM, ZPCX) values ('ALL', 'Y1', 'Z1')");
    auto w = note("N7");
    type(*w, add(*w, "Y1"), "XS", "4");
    add(*w, "Y2");
    const int second = add(*w, "Y1");
    type(*w, second, "XS", "2");
    EXPECT_EQ(allLines(*w, {"YPBM", "ZP", "XS"}), QStringList({"Y1 F 4", "Y1 T 2", "Y2 F 1", "Y1 F 2"}));
    // The first line down to 1: 3 in all, one gift; the line edited stays current.
    type(*w, 0, "XS", "1");
    EXPECT_EQ(allLines(*w, {"YPBM", "ZP", "XS"}), QStringList({"Y1 F 1", "Y1 T 1", "Y2 F 1", "Y1 F 2"}));
    // Below the threshold from the last line: the gift before it goes, the line stays current.
    type(*w, 3, "XS", "1");
    EXPECT_EQ(allLines(*w, {"YPBM", "ZP", "XS"}), QStringList({"Y1 F 1", "Y2 F 1", "Y1 F 1"}));
    EXPECT_EQ(w->currentLine(), 2);
    EXPECT_EQ(w->grid().view()->model()->rowCount(), 3);
}

// Another medicine given: its line after the last, tied to the bought one (SSYP), with the earliest
// free batch, at no charge, its quantity the multiples times ZPSL; it stays below the threshold.
TEST_P(SalesPromotionsTest, AnotherMedicineIsGivenWithItsBatch)
{
    addScheme({.mzsl = 2, .zpbm = "G1", .zpsl = 2}, {"Y2"});
    auto w = note("N8");
    add(*w, "Y2");
    const auto columns = {"YPBM", "SSYP", "ZP", "JF", "DZ", "SCPH", "CKBM", "CBJJ", "ZK", "XS", "SL", "JE", "HJ"};
    type(*w, 0, "XS", "4");
    EXPECT_EQ(allLines(*w, columns),
              QStringList({"Y2 - F T T - S101 0 100 4 4 40 40", "G1 Y2 T F F GB1 S101 0.8 100 4 4 0 0"}));
    type(*w, 0, "XS", "1");
    EXPECT_EQ(cells(*w, 1, {"YPBM", "XS"}), "G1 4") << "kept below the threshold";
    EXPECT_DOUBLE_EQ(header(*w, "ZHJ"), 10);
}

// Deleting a sold line takes its same-medicine gift lines with it; another medicine's gift stays.
TEST_P(SalesPromotionsTest, DeletingTheSoldLineTakesItsGift)
{
    addScheme({.bm = "Z1", .mzsl = 3, .zssl = 1}, {"Y1"});
    addScheme({.bm = "Z2", .mzsl = 2, .zpbm = "G1", .zpsl = 1}, {"Y2"});
    auto w = note("N9");
    type(*w, add(*w, "Y1"), "XS", "3");
    type(*w, add(*w, "Y2"), "XS", "2");
    ASSERT_EQ(allLines(*w, {"YPBM", "ZP"}), QStringList({"Y1 F", "Y1 T", "Y2 F", "G1 T"}));
    w->setCurrentLine(0);
    w->navDeleteClick();
    EXPECT_EQ(allLines(*w, {"YPBM", "ZP"}), QStringList({"Y2 F", "G1 T"}));
    w->setCurrentLine(0);
    w->navDeleteClick();
    EXPECT_EQ(allLines(*w, {"YPBM", "ZP"}), QStringList({"G1 T"}));
    EXPECT_EQ(w->grid().view()->model()->rowCount(), 1);
}

// A customer's repricing runs the gifts of every sold line once the lines have their prices: a
// members-only scheme gives when the member comes, and a reduction line keeps its amount.
TEST_P(SalesPromotionsTest, ACustomerChangeAppliesTheGifts)
{
    addScheme({.bm = "Z1", .mzsl = 3, .zssl = 1, .ptkh = "0"}, {"Y1"});
    addScheme({.bm = "Z2", .mzsl = 2, .zsje = 3}, {"Y2"});
    auto w = note("N10");
    type(*w, add(*w, "Y1"), "XS", "7");
    type(*w, add(*w, "Y2"), "XS", "4");
    ASSERT_EQ(allLines(*w, {"YPBM", "ZP", "XS", "HJ"}), QStringList({"Y1 F 7 70", "Y2 F 4 40", "Y2 T 0 -6"}));
    enterCustomer(*w, "H1");
    ASSERT_TRUE(w->customer()->member);
    EXPECT_EQ(allLines(*w, {"YPBM", "ZP", "XS", "HJ"}),
              QStringList({"Y1 F 7 70", "Y2 F 4 40", "Y2 T 0 -6", "Y1 T 2 0"}));
    EXPECT_EQ(w->grid().view()->model()->rowCount(), 4);
    EXPECT_DOUBLE_EQ(header(*w, "ZHJ"), 104);
}

// A bundle's components after the last line in XH order, at their quantity per bundle times the
// bundle's quantity on all its lines, updated in place; priced by the first source: the customer's
// last price, a promotion (then DZ and JF "F"), the bundle price, the department price, the retail
// price; times the prescription's uplift. Deleting the bundle leaves them.
TEST_P(SalesPromotionsTest, BundleComponentsFollowTheBundle)
{
    auto w = note("B1");
    type(*w, add(*w, "B1"), "XS", "3");
    const auto columns = {"YPBM", "SSYP", "DZ", "JF", "XS", "SL", "YJ", "ZK", "DJ", "JE", "SCPH", "CKBM", "CBJJ"};
    EXPECT_EQ(allLines(*w, columns), QStringList({"B1 - T T 3 3 50 100 50 150 - S101 0",
                                                  "X1 B1 T T 6 6 7 71.43 5 30 XB1 S101 2.5",
                                                  "X2 B1 T T 3 3 9.5 100 9.5 28.5 XB2 S101 3"}));
    EXPECT_EQ(w->currentLine(), 0);
    type(*w, 0, "XS", "4");
    EXPECT_EQ(allLines(*w, {"YPBM", "XS"}), QStringList({"B1 4", "X1 8", "X2 4"})) << "in place";
    // A second line of the bundle: both count.
    add(*w, "B1");
    type(*w, 0, "XS", "2");
    type(*w, 3, "XS", "3");
    EXPECT_EQ(allLines(*w, {"YPBM", "XS"}), QStringList({"B1 2", "X1 10", "X2 5", "B1 3"}));
    // Deleting the bundle's lines leaves the components.
    w->setCurrentLine(3);
    w->navDeleteClick();
    w->setCurrentLine(0);
    w->navDeleteClick();
    EXPECT_EQ(allLines(*w, {"YPBM", "XS"}), QStringList({"X1 10", "X2 5"}));

    // A promoted component; the uplift of a prescription sale.
    sql("update YP_KB set KBBM='X3' where KBBM='X2'");
    auto promoted = note("B2");
    promoted->PrescriptionBL = 10;
    type(*promoted, add(*promoted, "B1"), "XS", "1");
    EXPECT_EQ(allLines(*promoted, {"YPBM", "DZ", "JF", "XS", "DJ"}),
              QStringList({"B1 T T 1 55", "X1 T T 2 5.5", "X3 F F 1 6.6"}));
}

// With the last-price box a component sold to this customer before takes that sale's price.
TEST_P(SalesPromotionsTest, ABundleComponentTakesTheCustomersLastPrice)
{
    sql("insert into XSD_ZB (ID, RQ, DWBM, BMBM, SH) values ('OLD', :rq, 'K1', 'S1', 'T')",
        {{"rq", QDateTime(QDate::currentDate().addDays(-3), QTime(9, 0))}});
    sql("insert into XSD_MX (ID, NB, XH, YPBM, SL, XS, YJ, YJ_HS, DJ, DJ_HS, ZK, RT, JE, HJ) values "
        "('OLD', 1, 1, 'X1', 1, 1, 7, 7, 4.2, 4.2, 60, 0, 4.2, 4.2)");
    auto w = note("B3");
    w->CheckBox_DJ->setChecked(true);
    type(*w, add(*w, "B1"), "XS", "1");
    EXPECT_EQ(cells(*w, lineOf(*w, "X1"), {"YPBM", "XS", "ZK", "DJ", "JE"}), "X1 2 60 4.2 8.4");
    EXPECT_EQ(cells(*w, lineOf(*w, "X2"), {"YPBM", "XS", "DJ"}), "X2 1 9.5") << "no sale before: the usual price";
}

// One note with a document discount, a spend tier, a gift and a bundle, saved and approved: what it
// shows is stored, and every line's quantity leaves stock, the gift's and the components' too.
TEST_P(SalesPromotionsTest, ANoteWithEveryPromotionIsSavedAndApproved)
{
    addScheme({.bm = "Z1", .mzsl = 3, .zssl = 1}, {"A1"});
    addScheme({.bm = "T1", .lx = "1", .je1 = 30, .zs1 = 3}, {"A2"});
    auto w = note("M1");
    type(*w, add(*w, "A1"), "XS", "3");
    type(*w, add(*w, "A2"), "XS", "4");
    type(*w, add(*w, "B1"), "XS", "1");
    const auto columns = {"YPBM", "ZP", "SSYP", "SCPH", "SL", "ZK", "DJ", "JE"};
    ASSERT_EQ(allLines(*w, columns),
              QStringList({"A1 F - AB1 3 100 10 30", "A1 T - AB1 1 100 10 0", "A2 F - AB2 4 100 10 40",
                           "B1 F - - 1 100 50 50", "X1 F B1 XB1 2 71.43 5 10", "X2 F B1 XB2 1 100 9.5 9.5"}));
    EXPECT_DOUBLE_EQ(header(*w, "TJE"), 3);
    // The document discount onto every discountable line, the gift's at no charge still.
    testkit::onNextModal([](QWidget* dialog) {
        auto* q = qobject_cast<TFormInputQuery*>(dialog);
        ASSERT_NE(q, nullptr);
        q->Edit1->setText("90");
        q->accept();
    });
    w->RunCommand(406);
    ASSERT_EQ(allLines(*w, columns),
              QStringList({"A1 F - AB1 3 90 9 27", "A1 T - AB1 1 90 9 0", "A2 F - AB2 4 90 9 36",
                           "B1 F - - 1 90 45 45", "X1 F B1 XB1 2 90 6.3 12.6", "X2 F B1 XB2 1 90 8.55 8.55"}));
    EXPECT_DOUBLE_EQ(header(*w, "TJE"), 3);
    EXPECT_DOUBLE_EQ(header(*w, "ZHJ"), 129.15);
    EXPECT_DOUBLE_EQ(header(*w, "YJS"), 126.15);

    prompter.clear();
    w->btOKClick();
    ASSERT_EQ(db::scalar(conn(), "select SH from XSD_ZB where ID='M1'").toString(), "T")
        << prompter.texts().join('|').toStdString();
    EXPECT_DOUBLE_EQ(db::scalar(conn(), "select TJE from XSD_ZB where ID='M1'").toDouble(), 3);
    EXPECT_DOUBLE_EQ(db::scalar(conn(), "select ZHJ from XSD_ZB where ID='M1'").toDouble(), 129.15);
    EXPECT_DOUBLE_EQ(db::scalar(conn(), "select YJS from XSD_ZB where ID='M1'").toDouble(), 126.15);
    QStringList stored;
    db::Query q(conn(), "select YPBM, ZP, SL, JE from XSD_MX where ID='M1' order by NB");
    q.exec();
    while (q.next())
        stored << QString("%1 %2 %3 %4").arg(q.value(0).toString().trimmed(), q.value(1).toString().trimmed())
                      .arg(q.value(2).toDouble()).arg(q.value(3).toDouble());
    EXPECT_EQ(stored, QStringList({"A1 F 3 27", "A1 T 1 0", "A2 F 4 36", "B1 F 1 45", "X1 F 2 12.6", "X2 F 1 8.55"}));
    QStringList stock;
    db::Query s(conn(), "select SCPH, KCSL from KC_KCDTB where SCPH in ('AB1', 'AB2', 'XB1', 'XB2') order by SCPH");
    s.exec();
    while (s.next())
        stock << s.value(0).toString() + " " + QString::number(s.value(1).toDouble());
    EXPECT_EQ(stock, QStringList({"AB1 46", "AB2 46", "XB1 38", "XB2 39"}));
}

INSTANTIATE_BOTH_KINDS(SalesPromotionsTest);
