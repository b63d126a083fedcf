#include "TillPromotions.h"
#include "XS_XSD_POSForm.h"

#include "DataModuleTest.h"
#include "db/Db.h"
#include "ui/DataGrid.h"

#include <QLineEdit>
#include <QTableView>

namespace {

using till::TTillSaleFrame;

class Till : public TTillSaleFrame {
public:
    using TTillSaleFrame::linesReset;
    using TTillSaleFrame::TTillSaleFrame;
};

// A scheme of BM_ZPCX as a case writes it; the fields left out are 0 or empty.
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
};

// The till's promotions on store S1 (its single warehouse S101): Y1, Y2 and Y3 are bought at 10,
// not kept in stock; G1 is a gift medicine with two free batches (GB1 in May at cost 0.8, GB2 in
// June) and one reserved; G2 a gift without stock. B1 is a bundle of C1 (2 each, no bundle price,
// on promotion at 6, one batch) and C2 (1 each, bundle price 8, no stock); B2 a bundle without
// components; B3 has components but is no bundle. K1 is an ordinary customer, H1 a member.
class TillPromotionsTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->LoginName = "zs";
        dm->OperatorName = "张三";
        dm->OperatorCode = "E0";
        dm->OperatorDept = "S1";
        dm->MachineCode = "01";
        dm->SessionDate = QDate::currentDate();
        dm->DeptRights = "'S1'";
        dm->BillRights = "'XSD1','XSD2','XSD5'";
        dm->OtherRights = "'POS_SEE_KCSL','HY_SG','CanUsePFJ','CanLowPrice','POS_DeleteYP','SJTZ','YPTZ','JETJ','SEE_ALL_HY','HY_SEE'";
        dm->Settings.DEFAULT_KH = "K1";
        dm->Settings.QtyDecimals = 2;
        dm->Settings.PriceDecimals = 2;
        dm->Settings.AmountDecimals = 2;
        dm->Settings.DiscountDecimals = 2;
        sql("insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG, JYFW) values ('S1', '一店', '*', 0, '自营', 'T', '')");
        sql("insert into BM_YG (BM, MC, QY_FLAG, BMBM, GW) values ('E0', '张三', 'T', 'S1', '销售岗')");
        sql("insert into BM_CK (BM, MC, CCTJ, BMBM, QY_FLAG) values ('S101', '一号库', '常温', 'S1', 'T')");
        sql("insert into BM_WLDW (BM, MC, DWLX, QY_FLAG, LLBM, LLR) values ('K1', '甲客户', 4, 'T', '', '')");
        sql("insert into BM_WLDW (BM, MC, DWLX, QY_FLAG, LLBM, LLR, SYZK) values ('H1', '王会员', 3, 'T', '', '', 0)");
        sql("insert into BM_YP (BM, MC, TM, GG, JLDW, QY_FLAG, LSJ, JJ, RT, MJSL, CB_FLAG, YXQX, CCTJ, DZ_FLAG, JF_FLAG, "
            "ZP_FLAG, JG_FLAG, KB_FLAG, HWBH, ZDJ, ZGJ, LB) values "
            "('Y1', '阿莫西林', '6901', '0.25g', '盒', 'T', 10, 4, 0, 0, 'N', 0, '常温', 'T', 'T', 'F', 'F', 'F', '', 0, 0, '01'), "
            "('Y2', '阿司匹林', '6902', '', '盒', 'T', 10, 6, 0, 0, 'N', 0, '常温', 'T', 'T', 'F', 'F', 'F', '', 0, 0, '01'), "
            "('Y3', '维生素C', '6903', '', '瓶', 'T', 10, 5, 0, 0, 'N', 0, '常温', 'T', 'T', 'F', 'F', 'F', '', 0, 0, '01'), "
            "('G1', '棉签', '6911', '10支', '包', 'T', 2, 1, 13, 0, 'A', 365, '常温', 'T', 'T', 'F', 'T', 'F', 'H-9', 0, 0, '02'), "
            "('G2', '纸巾', '6912', '', '包', 'T', 3, 1, 6, 0, 'A', 365, '常温', 'T', 'T', 'F', 'F', 'F', '', 0, 0, '02'), "
            "('B1', '感冒套装', '6921', '', '套', 'T', 50, 30, 0, 0, 'N', 0, '常温', 'T', 'T', 'F', 'F', 'T', '', 0, 0, '01'), "
            "('B2', '空套装', '6922', '', '套', 'T', 40, 30, 0, 0, 'N', 0, '常温', 'T', 'T', 'F', 'F', 'T', '', 0, 0, '01'), "
            "('B3', '散装', '6923', '', '套', 'T', 40, 30, 0, 0, 'N', 0, '常温', 'T', 'T', 'F', 'F', 'F', '', 0, 0, '01'), "
            "('C1', '板蓝根', '6931', '', '袋', 'T', 7, 3, 0, 0, 'A', 365, '常温', 'T', 'T', 'F', 'F', 'F', '', 5, 9, '01'), "
            "('C2', '感冒灵', '6932', '', '盒', 'T', 9, 4, 0, 0, 'A', 365, '常温', 'T', 'T', 'F', 'F', 'F', '', 8, 12, '01')");
        sql("insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH, KCSL, KYSL, YDSL, CBJJ, YXQX, YXQZ, HWBH, ZT) values "
            "('S1', 'S101', '一号库', 'G1', 'GB0', 'R0', 9, 9, 2, 0.5, 365, '2027-04-01 00:00:00', '', 0), "
            "('S1', 'S101', '一号库', 'G1', 'GB2', 'R2', 5, 5, 0, 0.9, 365, '2027-06-01 00:00:00', 'A-2', 0), "
            "('S1', 'S101', '一号库', 'G1', 'GB1', 'R1', 3, 3, 0, 0.8, 365, '2027-05-01 00:00:00', '', 0), "
            "('S1', 'S101', '一号库', 'C1', 'CB1', 'R5', 20, 20, 0, 2.5, 365, '2027-05-01 00:00:00', 'K-1', 0)");
        sql("insert into YP_HWBH (BMBM, CKBM, YPBM, HWBH) values ('S1', 'S101', 'G1', 'A-1')");
        sql("insert into YP_KB (YPBM, XH, KBBM, KBSL, KBJG) values ('B1', 2, 'C2', 1, 8), ('B1', 1, 'C1', 2, 0), "
            "('B3', 1, 'C1', 1, 0)");
        const QDateTime today(QDate::currentDate(), QTime(0, 0));
        sql("insert into CXD_ZB (ID, RQ, BMBM, SH, SSSJ1, SSSJ2) values ('CX1', :rq, '%', 'T', :from, :to)",
            {{"rq", today}, {"from", today.addDays(-1)}, {"to", today.addDays(1)}});
        sql("insert into CXD_MX (ID, XH, NB, YPBM, LSJ) values ('CX1', 1, 1, 'C1', 6)");
    }
    void sql(const QString& statement, const QList<QPair<QString, QVariant>>& params = {})
    {
        db::exec(conn(), statement, params);
    }
    // A scheme in force from yesterday to today, and the medicines tied to it.
    void addScheme(const Scheme& s, QStringList medicines)
    {
        const QDateTime today(QDate::currentDate(), QTime(0, 0));
        sql("insert into BM_ZPCX (BM, MC, LX, BMBM, QSSJ, JZSJ, QY_FLAG, MZSL, MZJE, ZSSL, ZSJE, ZSZK, YQFB, ZPBM, ZPSL, "
            "HYKH, PTKH, JE1, ZS1, JE2, ZS2, JE3, ZS3) values (:bm, :bm, :lx, :bmbm, :f, :t, 'T', :mzsl, :mzje, :zssl, :zsje, "
            ":zszk, :yqfb, :zpbm, :zpsl, :hykh, :ptkh, :je1, :zs1, :je2, :zs2, :je3, :zs3)",
            {{"bm", s.bm},     {"lx", s.lx},     {"bmbm", s.bmbm}, {"f", today.addDays(-1)}, {"t", today},
             {"mzsl", s.mzsl}, {"mzje", s.mzje}, {"zssl", s.zssl}, {"zsje", s.zsje},         {"zszk", s.zszk},
             {"yqfb", s.yqfb}, {"zpbm", s.zpbm}, {"zpsl", s.zpsl}, {"hykh", s.hykh},         {"ptkh", s.ptkh},
             {"je1", s.je1},   {"zs1", s.zs1},   {"je2", s.je2},   {"zs2", s.zs2},           {"je3", s.je3},
             {"zs3", s.zs3}});
        for (const QString& m : medicines)
            sql("insert into YP_ZPCX (BMBM, YPBM, ZPCX) values ('ALL', :yp, :bm)", {{"yp", m}, {"bm", s.bm}});
    }
    void dropSchemes()
    {
        sql("delete from BM_ZPCX");
        sql("delete from YP_ZPCX");
    }
    // A new sale on S1 (the schemes in force read as the department is chosen), for the customer.
    std::unique_ptr<Till> till(const QString& id, const char* customer = nullptr)
    {
        auto f = std::make_unique<Till>(nullptr, *dm);
        f->Edit_ID->setText(id);
        f->Edit_IDExit();
        f->cbBM->setCurrentIndex(f->cbBM->findData("S1"));
        f->DepartmentChosen();
        if (customer)
            enterCustomer(*f, customer);
        prompter.clear();
        return f;
    }
    static void enterCustomer(TTillSaleFrame& f, const char* code)
    {
        f.Edit_DWBM->setText(code);
        Q_EMIT f.Edit_DWBM->editingFinished();
    }
    // The medicine picked onto a new line at the end, which stays current; its row.
    static int add(Till& f, const char* medicine)
    {
        RowSet& lines = f.document().lines();
        int row = lines.count() - 1;
        if (row < 0 || !lines.value(row, "YPBM").toString().trimmed().isEmpty()) {
            row = f.document().AppendLine();
            f.linesReset();
        }
        f.setCurrentLine(row);
        EXPECT_TRUE(f.InputYP(medicine, 1)) << medicine;
        return f.currentLine();
    }
    // The operator types into a cell of a line.
    static void type(TTillSaleFrame& f, int row, const char* field, const QString& text)
    {
        QAbstractItemModel* m = f.grid().view()->model();
        m->setData(m->index(row, f.document().lines().columnIndex(field)), text);
    }
    // The first line (not a gift line) of the medicine.
    static int lineOf(TTillSaleFrame& f, const char* medicine)
    {
        const RowSet& lines = f.document().lines();
        for (int r = 0; r < lines.count(); ++r)
            if (lines.value(r, "YPBM").toString().trimmed() == medicine && lines.value(r, "ZP").toString() != "T")
                return r;
        return -1;
    }
    static QString cells(TTillSaleFrame& f, int row, std::initializer_list<const char*> columns)
    {
        const RowSet& lines = f.document().lines();
        QStringList out;
        for (const char* c : columns) {
            const QVariant v = lines.value(row, c);
            const QString shown = v.typeId() == QMetaType::QDateTime ? v.toDate().toString("MM-dd")
                                  : v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int ||
                                          v.typeId() == QMetaType::LongLong
                                      ? QString::number(v.toDouble())
                                      : v.toString().trimmed();
            out << (shown.isEmpty() ? QString("-") : shown);
        }
        return out.join(' ');
    }
    static QStringList allLines(TTillSaleFrame& f, std::initializer_list<const char*> columns)
    {
        QStringList out;
        for (int r = 0; r < f.document().lines().count(); ++r)
            out << cells(f, r, columns);
        return out;
    }
};

}  // namespace

// The same product as a gift: a line of its own before the bought one, for the whole multiples
// of the quantity threshold (else of the amount's), with free pieces, money off or a discount;
// it follows every change of the bought quantity, and goes when the threshold is no longer met.
// The bought line stays current and the header totals take the gift line in.
TEST_P(TillPromotionsTest, SameProductGiftFollowsTheBoughtLines)
{
    struct Step {
        const char* typed;      // the bought line's XS
        QStringList lines;      // "YPBM ZP XS SL JE SE HJ" of every line
        double total;           // ZHJ
    };
    struct Case {
        const char* name;
        Scheme scheme;
        double price;           // typed into DJ before the quantities; 0: the retail 10
        QList<Step> steps;
    };
    const QString bought = "Y1 F %1 %1 %2 0 %2";
    const auto buys = [&](double qty, double price = 10) {
        return bought.arg(QString::number(qty), QString::number(qty * price));
    };
    const Case cases[] = {
        {"3 gives 1 free",
         {.mzsl = 3, .zssl = 1},
         0,
         {{"7", {"Y1 T 2 2 0 0 0", buys(7)}, 70},
          {"9", {"Y1 T 3 3 0 0 0", buys(9)}, 90},
          {"2", {buys(2)}, 20},
          {"3", {"Y1 T 1 1 0 0 0", buys(3)}, 30}}},
        {"an amount of 100 gives 1 free", {.mzje = 100, .zssl = 1}, 0, {{"25", {"Y1 T 2 2 0 0 0", buys(25)}, 250}}},
        {"both reached: the quantity's multiples", {.mzsl = 3, .mzje = 20, .zssl = 1}, 0,
         {{"7", {"Y1 T 2 2 0 0 0", buys(7)}, 70}}},
        {"only the amount reached", {.mzsl = 30, .mzje = 20, .zssl = 1}, 0, {{"7", {"Y1 T 3 3 0 0 0", buys(7)}, 70}}},
        {"5 off per multiple", {.mzsl = 3, .zsje = 5}, 0, {{"6", {"Y1 T 0 0 -10 0 -10", buys(6)}, 50}}},
        {"a tenth off whole multiples at 12", {.mzsl = 3, .zszk = 0.1, .yqfb = "T"}, 12,
         {{"7", {"Y1 T 0 0 -7.2 0 -7.2", buys(7, 12)}, 76.8}}},
        {"a tenth off the amount", {.mzje = 100, .zszk = 0.1}, 0, {{"25", {"Y1 T 0 0 -25 0 -25", buys(25)}, 225}}},
        {"the discount wins over money off", {.mzsl = 3, .zsje = 5, .zszk = 0.1}, 0,
         {{"6", {"Y1 T 0 0 -6 0 -6", buys(6)}, 54}}},
        {"no threshold", {.zssl = 1}, 0, {{"7", {buys(7)}, 70}}},
        {"a combined scheme gives no gift", {.lx = "1", .mzsl = 3, .zssl = 1}, 0, {{"7", {buys(7)}, 70}}},
        {"another store's scheme", {.mzsl = 3, .zssl = 1, .bmbm = "S2"}, 0, {{"7", {buys(7)}, 70}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dropSchemes();
        addScheme(c.scheme, {"Y1"});
        auto f = till("P1");
        const int row = add(*f, "Y1");
        ASSERT_EQ(f->document().lines().value(row, "ZPCX").toString().trimmed(), c.scheme.bm);
        if (c.price > 0)
            type(*f, row, "DJ", QString::number(c.price));
        for (const Step& s : c.steps) {
            SCOPED_TRACE(s.typed);
            type(*f, lineOf(*f, "Y1"), "XS", s.typed);
            EXPECT_EQ(allLines(*f, {"YPBM", "ZP", "XS", "SL", "JE", "SE", "HJ"}), s.lines);
            EXPECT_EQ(f->currentLine(), lineOf(*f, "Y1")) << "the bought line stays current";
            EXPECT_EQ(f->grid().view()->model()->rowCount(), s.lines.size());
            EXPECT_DOUBLE_EQ(f->document().headerValue("ZHJ").toDouble(), s.total);
        }
        EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join("|").toStdString();
    }
}

// A same-product gift line is the bought line's copy: its medicine, batch and prices, its own keys
// and no trace-code link.
TEST_P(TillPromotionsTest, TheGiftLineIsACopyOfTheBoughtLine)
{
    addScheme({.mzsl = 3, .zssl = 1}, {"Y1"});
    auto f = till("P2");
    const int row = add(*f, "Y1");
    RowSet& lines = f->document().lines();
    lines.setValue(row, "UID", "u-1");
    lines.setValue(row, "Notes", "买三送一");
    type(*f, row, "XS", "3");
    ASSERT_EQ(lines.count(), 2);
    const int gift = lineOf(*f, "Y1") == 1 ? 0 : 1;
    const auto shared = {"YPBM", "YPMC", "YPGG", "JLDW", "CKBM", "DJ", "DJ_HS", "ZK", "RT", "ZPCX", "Notes"};
    EXPECT_EQ(cells(*f, gift, shared), cells(*f, 1 - gift, shared));
    EXPECT_EQ(cells(*f, gift, {"ZP", "UID"}), "T -");
    EXPECT_NE(lines.value(gift, "XH").toInt(), lines.value(1 - gift, "XH").toInt());
    EXPECT_EQ(lines.value(1 - gift, "UID").toString(), "u-1");
}

// Another product given: a line of the gift medicine tied to the bought one (SSYP), with the first
// free batch (earliest expiry, reserved rows never), the free stock, the batch's warehouse,
// location and cost, the tax rate (the medicine's), and at no charge; its
// quantity follows the multiples. When the promotion lapses it stays as it is, and a gift
// medicine that does not exist gives nothing.
TEST_P(TillPromotionsTest, AnotherProductIsGivenWithItsBatch)
{
    struct Case {
        const char* name;
        const char* gift;
        QStringList typed;
        QString giftLine;  // "YPBM SSYP ZP JF DZ SCPH RKPH YXQZ CKBM HWBH KCSL CBJJ RT ZK XS SL JE HJ"; "": none
    };
    const Case cases[] = {
        {"with stock", "G1", {"5"}, "G1 Y2 T F F GB1 R1 05-01 S101 A-1 8 0.8 13 100 2 2 0 0"},
        {"the multiples change", "G1", {"5", "7"}, "G1 Y2 T F F GB1 R1 05-01 S101 A-1 8 0.8 13 100 3 3 0 0"},
        {"the promotion lapses", "G1", {"5", "1"}, "G1 Y2 T F F GB1 R1 05-01 S101 A-1 8 0.8 13 100 2 2 0 0"},
        {"without stock", "G2", {"4"}, "G2 Y2 T F F - - - S101 - 0 0 6 100 2 2 0 0"},
        {"no such medicine", "GX", {"4"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dropSchemes();
        addScheme({.mzsl = 2, .zpbm = c.gift, .zpsl = 1}, {"Y2"});
        auto f = till("P3");
        add(*f, "Y2");
        for (const QString& t : c.typed)
            type(*f, lineOf(*f, "Y2"), "XS", t);
        const QStringList shown =
            allLines(*f, {"YPBM", "SSYP", "ZP", "JF", "DZ", "SCPH", "RKPH", "YXQZ", "CKBM", "HWBH", "KCSL", "CBJJ", "RT",
                          "ZK", "XS", "SL", "JE", "HJ"});
        const QString boughtLine = shown.value(lineOf(*f, "Y2"));
        EXPECT_TRUE(boughtLine.startsWith("Y2 - F T T")) << boughtLine.toStdString();
        EXPECT_EQ(shown.size(), c.giftLine.isEmpty() ? 1 : 2);
        if (!c.giftLine.isEmpty()) {
            EXPECT_EQ(shown.first(), c.giftLine) << "the gift line stands before the bought one";
            EXPECT_EQ(cells(*f, 0, {"YPMC", "YPTM", "JLDW"}), c.gift == QString("G1") ? "棉签 6911 包" : "纸巾 6912 包");
        }
        EXPECT_EQ(f->currentLine(), lineOf(*f, "Y2"));
        EXPECT_DOUBLE_EQ(f->document().headerValue("ZHJ").toDouble(),
                         f->document().lines().value(lineOf(*f, "Y2"), "HJ").toDouble());
    }
}

// The gift promotion's member exclusions, and the spend tiers' alike: a scheme with HYKH "0" is
// not for members, one with PTKH "0" not for other customers.
TEST_P(TillPromotionsTest, SchemesExcludeMembersOrOtherCustomers)
{
    struct Case {
        const char* customer;
        const char* hykh;
        const char* ptkh;
        bool applies;
    };
    const Case cases[] = {
        {"H1", "0", "1", false},
        {"H1", "1", "0", true},
        {"K1", "1", "0", false},
        {"K1", "0", "1", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.customer) + " HYKH " + c.hykh + " PTKH " + c.ptkh);
        dropSchemes();
        addScheme({.bm = "Z1", .mzsl = 3, .zssl = 1, .hykh = c.hykh, .ptkh = c.ptkh}, {"Y1"});
        addScheme({.bm = "T1", .lx = "1", .hykh = c.hykh, .ptkh = c.ptkh, .je1 = 50, .zs1 = 5}, {"Y2"});
        auto f = till("P4", c.customer);
        ASSERT_EQ(f->state().member, QString(c.customer) == "H1");
        add(*f, "Y1");
        type(*f, lineOf(*f, "Y1"), "XS", "7");
        add(*f, "Y2");
        type(*f, lineOf(*f, "Y2"), "XS", "6");
        EXPECT_EQ(f->document().lines().count(), c.applies ? 3 : 2);
        EXPECT_DOUBLE_EQ(f->document().headerValue("TJE").toDouble(), c.applies ? 5 : 0);
        EXPECT_DOUBLE_EQ(f->document().headerValue("YJS").toDouble(), c.applies ? 125 : 130);
    }
}

// The customer change runs every line's gift promotion: a scheme only for members gives its gift
// once the member buys.
TEST_P(TillPromotionsTest, ACustomerChangeAppliesTheGifts)
{
    addScheme({.mzsl = 3, .zssl = 1, .ptkh = "0"}, {"Y1"});
    addScheme({.bm = "Z2", .mzsl = 2, .zpbm = "G1", .zpsl = 1, .ptkh = "0"}, {"Y2"});
    auto f = till("P5", "K1");
    add(*f, "Y1");
    type(*f, lineOf(*f, "Y1"), "XS", "7");
    add(*f, "Y3");
    add(*f, "Y2");
    type(*f, lineOf(*f, "Y2"), "XS", "4");
    ASSERT_EQ(allLines(*f, {"YPBM", "ZP"}), QStringList({"Y1 F", "Y3 F", "Y2 F"}));
    enterCustomer(*f, "H1");
    ASSERT_TRUE(f->state().member);
    EXPECT_EQ(allLines(*f, {"YPBM", "ZP", "XS"}), QStringList({"Y1 T 2", "Y1 F 7", "Y3 F 1", "G1 T 2", "Y2 F 4"}));
    EXPECT_EQ(f->grid().view()->model()->rowCount(), 5);
    EXPECT_DOUBLE_EQ(f->document().headerValue("ZHJ").toDouble(), 120);
}

// The spend tiers of the combined schemes: per scheme the highest tier its lines' amounts reach,
// the schemes' reductions added into TJE (replacing what it held), and the receivable follows.
TEST_P(TillPromotionsTest, SpendTiersAddUpIntoTheReduction)
{
    struct Case {
        const char* name;
        double y1, y2, y3;  // quantities at 10 of the three schemes' medicines; 0: not sold
        double reduction;
    };
    const Case cases[] = {
        {"250 reaches the second tier", 25, 0, 0, 30},
        {"90 reaches none", 9, 0, 0, 0},
        {"100 reaches the first", 10, 0, 0, 10},
        {"two schemes add up", 25, 15, 0, 40},
        {"a single-product scheme has no tiers", 0, 0, 30, 0},
        {"the third tier", 35, 25, 0, 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dropSchemes();
        addScheme({.bm = "T1", .lx = "1", .je1 = 100, .zs1 = 10, .je2 = 200, .zs2 = 30, .je3 = 300, .zs3 = 50}, {"Y1"});
        addScheme({.bm = "T2", .lx = "1", .je1 = 100, .zs1 = 10, .je2 = 200, .zs2 = 30}, {"Y2"});
        addScheme({.bm = "T3", .lx = "0", .je1 = 100, .zs1 = 10}, {"Y3"});
        auto f = till("P6");
        f->document().setHeaderValue("TJE", 7);
        double total = 0;
        for (const auto& [medicine, qty] : {std::pair{"Y1", c.y1}, std::pair{"Y2", c.y2}, std::pair{"Y3", c.y3}}) {
            if (qty == 0)
                continue;
            add(*f, medicine);
            type(*f, lineOf(*f, medicine), "XS", QString::number(qty));
            total += qty * 10;
        }
        EXPECT_DOUBLE_EQ(f->document().headerValue("TJE").toDouble(), c.reduction);
        EXPECT_DOUBLE_EQ(f->document().headerValue("ZHJ").toDouble(), total);
        EXPECT_DOUBLE_EQ(f->document().headerValue("YJS").toDouble(), total - c.reduction);
    }
}

// A sale without lines keeps its reduction; one whose lines reach nothing gets 0.
TEST_P(TillPromotionsTest, ASaleWithoutLinesKeepsItsReduction)
{
    addScheme({.bm = "T1", .lx = "1", .je1 = 100, .zs1 = 10}, {"Y1"});
    auto f = till("P7");
    GoodsDocument& sale = f->document();
    while (sale.lines().count() > 0)
        sale.lines().Remove(0);
    sale.setHeaderValue("TJE", 7);
    till::PromotionContext c(*dm);
    c.schemes = &f->SQL_BM_ZPCX;
    till::ApplySpendReduction(c, sale);
    EXPECT_DOUBLE_EQ(sale.headerValue("TJE").toDouble(), 7);
    sale.AppendLine();
    till::ApplySpendReduction(c, sale);
    EXPECT_DOUBLE_EQ(sale.headerValue("TJE").toDouble(), 0);
    EXPECT_TRUE(sale.calcEnabled);
}

// A bundle's components come before it in their order, at their quantity per bundle times the
// bundle's quantity on all its lines, and follow it without new lines. Each is priced by the first
// source: its promotion (then no discount and no points), its bundle price (its own flags), its
// department price, its retail price; batch, warehouse and cost as for a gift.
TEST_P(TillPromotionsTest, BundleComponentsFollowTheBundle)
{
    sql("insert into YP_PRICE (BMBM, BMMC, YPBM, LSJ) values ('S1', '一店', 'C2', 9.5)");
    auto f = till("P8");
    const int row = add(*f, "B1");
    type(*f, row, "XS", "2");
    RowSet& lines = f->document().lines();
    const auto columns = {"YPBM", "SSYP", "ZP", "DZ", "JF", "XS", "SL", "YJ", "ZK", "DJ", "JE", "SCPH", "CKBM", "HWBH",
                          "KCSL", "CBJJ", "DJ_LSJ", "DJ_ZDJ", "DJ_ZGJ"};
    EXPECT_EQ(allLines(*f, columns), QStringList({"C1 B1 F F F 4 4 7 85.71 6 24 CB1 S101 K-1 20 2.5 7 5 9",
                                                  "C2 B1 F T T 2 2 9.5 84.21 8 16 - S101 - 0 0 9 8 12",
                                                  "B1 - F T T 2 2 50 100 50 100 - S101 - 0 0 50 0 0"}));
    EXPECT_EQ(f->currentLine(), 2);

    // A second line of the bundle: the components count both.
    add(*f, "B1");
    EXPECT_EQ(cells(*f, 0, {"YPBM", "XS"}), "C1 6");
    EXPECT_EQ(cells(*f, 1, {"YPBM", "XS"}), "C2 3");
    type(*f, lineOf(*f, "B1"), "XS", "3");
    EXPECT_EQ(allLines(*f, {"YPBM", "XS", "JE"}), QStringList({"C1 8 48", "C2 4 32", "B1 3 150", "B1 1 50"}));
    EXPECT_EQ(f->grid().view()->model()->rowCount(), 4);
    EXPECT_DOUBLE_EQ(f->document().headerValue("ZHJ").toDouble(), 280);
    EXPECT_EQ(lines.count(), 4);
}

// Medicines that are not bundles, or bundles without components, bring no lines.
TEST_P(TillPromotionsTest, NoComponentsWithoutABundle)
{
    for (const char* medicine : {"B2", "B3"}) {
        SCOPED_TRACE(medicine);
        auto f = till("P9");
        type(*f, add(*f, medicine), "XS", "2");
        EXPECT_EQ(allLines(*f, {"YPBM", "XS"}), QStringList({QString(medicine) + " 2"}));
    }
}

// A bundle sold with a prescription's increase and a whole-sale discount: the components' prices
// rise by the ratio, and a discountable one takes the discount.
TEST_P(TillPromotionsTest, ComponentsTakeTheRatioAndTheDiscount)
{
    auto f = till("PA");
    const int row = add(*f, "B1");
    f->PrescriptionBL = 50;
    f->document().setHeaderValue("ZDZK", 90);
    type(*f, row, "XS", "1");
    EXPECT_EQ(allLines(*f, {"YPBM", "ZK", "YJ", "DJ"}), QStringList({"C1 128.57 7 9", "C2 90 13.33 12", "B1 100 50 50"}));
}

// With the last-price box ticked a component the customer bought before takes that sale's prices,
// its own flags kept; one never bought goes on down the price sources.
TEST_P(TillPromotionsTest, ComponentsAtTheCustomersLastPrice)
{
    sql("insert into XSD_ZB (ID, ZDR, SH, RQ, BMBM, DWBM, DWMC) values ('OLD1', '张三', 'T', :rq, 'S1', 'K1', '甲客户')",
        {{"rq", QDateTime(QDate::currentDate().addDays(-1), QTime(0, 0))}});
    sql("insert into XSD_MX (ID, XH, NB, YPBM, YJ, YJ_HS, ZK, DJ, DJ_HS, RT) values "
        "('OLD1', 1, 1, 'C2', 9, 9, 83.33, 7.5, 7.5, 0)");
    auto f = till("PD");
    f->CheckBox_Price->setChecked(true);
    type(*f, add(*f, "B1"), "XS", "2");
    EXPECT_EQ(allLines(*f, {"YPBM", "DZ", "JF", "YJ", "ZK", "DJ", "JE"}),
              QStringList({"C1 F F 7 85.71 6 24", "C2 T T 9 83.33 7.5 15", "B1 T T 50 100 50 100"}));
}

// Deleting a bought line takes its same-product gift lines (and their trace codes) with it; a gift
// of another product stays, as do the lines of another medicine.
TEST_P(TillPromotionsTest, DeletingABoughtLine)
{
    addScheme({.mzsl = 3, .zssl = 1}, {"Y1"});
    addScheme({.bm = "Z2", .mzsl = 2, .zpbm = "G1", .zpsl = 1}, {"Y2"});
    auto f = till("PB");
    add(*f, "Y1");
    type(*f, lineOf(*f, "Y1"), "XS", "7");
    add(*f, "Y2");
    type(*f, lineOf(*f, "Y2"), "XS", "4");
    ASSERT_EQ(allLines(*f, {"YPBM", "ZP"}), QStringList({"Y1 T", "Y1 F", "G1 T", "Y2 F"}));
    RowSet& codes = f->document().side(f->document().sideCount() - 1);
    f->setCurrentLine(0);
    f->document().lines().setValue(0, "UID", "g-1");
    const int code = codes.Append();
    codes.setValue(code, "UID", "g-1");
    codes.setValue(code, "CODE", "81111111111111111111");

    f->setCurrentLine(lineOf(*f, "Y1"));
    f->navDeleteClick();
    EXPECT_EQ(allLines(*f, {"YPBM", "ZP"}), QStringList({"G1 T", "Y2 F"}));
    EXPECT_EQ(codes.count(), 0);
    f->setCurrentLine(lineOf(*f, "Y2"));
    f->navDeleteClick();
    EXPECT_EQ(allLines(*f, {"YPBM", "ZP", "SSYP"}), QStringList({"G1 T Y2"}));
    EXPECT_EQ(f->grid().view()->model()->rowCount(), 1);
    EXPECT_DOUBLE_EQ(f->document().headerValue("ZHJ").toDouble(), 0);
}

// A quantity spread over two batches of a promoted medicine: the gift line comes before the
// typed one, which stays current.
TEST_P(TillPromotionsTest, ASplitQuantityKeepsItsLineCurrent)
{
    addScheme({.mzsl = 3, .zssl = 1}, {"G1"});
    auto f = till("PC");
    type(*f, add(*f, "G1"), "XS", "7");
    EXPECT_EQ(allLines(*f, {"YPBM", "ZP", "SCPH", "XS"}), QStringList({"G1 T GB1 2", "G1 F GB1 3", "G1 F GB2 4"}));
    EXPECT_EQ(f->currentLine(), 1);
}

INSTANTIATE_BOTH_KINDS(TillPromotionsTest);
