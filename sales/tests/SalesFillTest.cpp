#include "SalesFill.h"
#include "SalesKinds.h"
#include "XS_BHDForm.h"
#include "XS_DHDForm.h"
#include "XS_THDForm.h"
#include "XS_XSDForm.h"

#include "DataModuleTest.h"
#include "FakePickers.h"
#include "Modal.h"
#include "SellerLogin.h"
#include "db/Db.h"
#include "db/RowSet.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

using namespace sales;

struct Stock {
    const char* SCPH;
    const char* YXQZ;
    double KYSL;
    double KCSL;
    double YDSL = 0;
    double CBJJ = 3;
};

// Store S1 with an ordinary warehouse S101 and a cool one S102 (so no single department
// warehouse); Y1 is stored cool, kept by batch, 10 pieces a package. An approved order O1 of the
// customer K1 whose lines the fills read.
class SalesFillTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        LogInAsSeller(*dm);
        dm->Settings.QtyDecimals = 2;
        dm->Settings.PriceDecimals = 2;
        dm->Settings.AmountDecimals = 2;
        sql("insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG, JYFW) values ('S1', '一店', '*', 0, '自营', 'T', '')");
        sql("insert into BM_YG (BM, MC, QY_FLAG, BMBM, GW) values ('E0', '张三', 'T', 'S1', '销售岗')");
        sql("insert into BM_CK (BM, MC, CCTJ, BMBM, QY_FLAG) values ('S101', '一号库', '常温', 'S1', 'T'), "
            "('S102', '二号库', '阴凉', 'S1', 'T')");
        sql("insert into BM_YP (BM, MC, JP, QY_FLAG, LSJ, JJ, RT, MJSL, JXQX, CB_FLAG, YXQX, HWBH, CCTJ, YPLX, JYFL, "
            "gtin, TSFL, DZ_FLAG, JF_FLAG, ZP_FLAG, LB) values "
            "('Y1', '阿莫西林', 'AMXL', 'T', 15, 4.5, 0, 10, 90, 'A', 365, 'G-01', '阴凉', '', '', '', '', 'T', 'T', 'F', "
            "'01')");
        sql("insert into BM_WLDW (BM, MC, DWLX, QY_FLAG, LLBM, LLR, YUFYE, YINFYE, YINSYE, YUSYE, WLYE, LJXF, LJJF, "
            "DXJF, SYJF, CARD_YE) values ('K1', '甲客户', 4, 'T', 'S1', 'E0', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)");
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
            sql("insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH, KCSL, KYSL, YDSL, CBJJ, YXQX, YXQZ, HWBH, ZT) "
                "values ('S1', 'S101', '一号库', 'Y1', :scph, :rkph, :kcsl, :kysl, :ydsl, :cbjj, 365, :yxqz, 'H-1', 0)",
                {{"scph", s.SCPH}, {"rkph", QString("R%1").arg(++n)}, {"kcsl", s.KCSL}, {"kysl", s.KYSL},
                 {"ydsl", s.YDSL}, {"cbjj", s.CBJJ}, {"yxqz", QString(s.YXQZ) + " 00:00:00"}});
    }
    // A line of the order O1 (NB gives the order) at price 2.
    void orderLine(int nb, double wfsl, const char* cb = "A")
    {
        sql("insert into XDD_MX (ID, XH, NB, YPBM, YPTM, YPMC, YPGG, JLDW, SL, WFSL, YJ, YJ_HS, ZK, DJ, DJ_HS, DJ_LSJ, "
            "DJ_ZDJ, RT, CB, ZP, DZ, JF) values ('O1', :xh, :nb, 'Y1', '6901', '阿莫西林', '0.25g', '盒', :sl, :wfsl, 2, "
            "2, 100, 2, 2, 15, 1, 0, :cb, 'F', 'T', 'T')",
            {{"xh", nb}, {"nb", nb}, {"sl", wfsl + 1}, {"wfsl", wfsl}, {"cb", cb}});
    }
    // The approved note N0 of K1 sold from S1: Y1 of B1 in S101, a medicine since deleted, Y1 of
    // B2 in S101, stored in XH order 1, 2, 3 though entered the other way round.
    void soldNote(const char* dept = "S1")
    {
        sql("insert into XSD_ZB (ID, RQ, DWBM, DWMC, BMBM, BMMC, JBRBM, JBRMC, SH) values ('N0', '2026-01-01 00:00:00', "
            "'K1', '甲客户', :bmbm, '一店', 'E0', '张三', 'T')",
            {{"bmbm", dept}});
        sql("insert into XSD_MX (ID, XH, NB, YPBM, YPMC, SCPH, RKPH, XS, SL, JS, SS, DJ, DJ_HS, ZK, RT, JE, SE, HJ, CBJJ, "
            "CB, CKBM, CKMC) values "
            "('N0', 3, 1, 'Y1', '阿莫西林', 'B2', 'R2', 1, 1, 0, 1, 10, 10, 100, 0, 10, 0, 10, 3.5, 'A', 'S101', '一号库'), "
            "('N0', 2, 2, 'Y9', '已删除', '', '', 1, 1, 0, 1, 5, 5, 100, 0, 5, 0, 5, 1, 'A', 'S101', '一号库'), "
            "('N0', 1, 3, 'Y1', '阿莫西林', 'B1', 'R1', 2, 2, 0, 2, 10, 10, 100, 0, 20, 0, 20, 3, 'A', 'S101', '一号库')");
    }
    GoodsDocument& open(const DocumentKindDecl& kind = DeliveryNoteKind())
    {
        DocumentContext ctx = MakeDocumentContext(*dm, nullptr);
        ctx.billRightMissing = [](const QString&, const QString&) { return false; };
        ctx.otherRightMissing = [](const QString&) { return false; };
        doc = std::make_unique<GoodsDocument>(ctx, kind);
        EXPECT_EQ(doc->Load("A1"), GoodsDocument::LoadResult::Created);
        return *doc;
    }
    // Each line as "medicine batch XS/SL warehouse location cost JE packages+pieces".
    static QStringList shown(const RowSet& lines)
    {
        QStringList out;
        const auto n = [](const QVariant& v) { return QString::number(v.toDouble()); };
        for (int r = 0; r < lines.count(); ++r) {
            const auto t = [&](const char* c) {
                const QString v = lines.value(r, c).toString().trimmed();
                return v.isEmpty() ? QString("-") : v;
            };
            out << QStringList{t("YPBM"), t("SCPH"), n(lines.value(r, "XS")) + "/" + n(lines.value(r, "SL")),
                               t("CKBM"), t("HWBH"), n(lines.value(r, "CBJJ")), n(lines.value(r, "JE")),
                               n(lines.value(r, "JS")) + "+" + n(lines.value(r, "SS"))}
                       .join(' ');
        }
        return out;
    }

    std::unique_ptr<GoodsDocument> doc;
};

}  // namespace

// An order's open quantity goes over the free batches by expiry, each giving what it has
// available (not what it owns); a medicine not held by batch, or a sale of several doses, takes
// it all on the earliest batch; a reserved row is never used; what no batch covers goes on a last
// line without batch in the storage condition's warehouse.
TEST_P(SalesFillTest, AnOrderLineSpreadsOverTheFreeBatches)
{
    const QList<Stock> fourAndFive{{"B2", "2027-06-01", 5, 5}, {"B1", "2027-01-01", 4, 4}};
    struct Case {
        const char* name;
        QList<Stock> rows;
        double wfsl;
        const char* cb;
        double doses;
        bool negativeStock;
        QStringList lines;
    };
    const Case cases[] = {
        {"10 over 4 and 5",
         fourAndFive,
         10,
         "A",
         1,
         false,
         {"Y1 B1 4/4 S101 H-1 3 8 0+4", "Y1 B2 5/5 S101 H-1 3 10 0+5", "Y1 - 1/1 S102 G-01 0 2 0+1"}},
        {"not held by batch: all on the earliest", fourAndFive, 10, "M", 1, false, {"Y1 B1 10/10 S101 H-1 3 20 1+0"}},
        {"two doses: all on the earliest", fourAndFive, 10, "A", 2, false, {"Y1 B1 10/20 S101 H-1 3 40 2+0"}},
        {"a reserved row is passed over",
         {{"B0", "2026-01-01", 6, 6, 2}, {"B1", "2027-01-01", 12, 12}},
         10,
         "A",
         1,
         false,
         {"Y1 B1 10/10 S101 H-1 3 20 1+0"}},
        {"owned above available: the available only",
         {{"B1", "2027-01-01", 3, 9}, {"B2", "2027-06-01", 8, 8}},
         10,
         "A",
         1,
         false,
         {"Y1 B1 3/3 S101 H-1 3 6 0+3", "Y1 B2 7/7 S101 H-1 3 14 0+7"}},
        {"no stock with negative stock: the purchase price", {}, 2, "A", 1, true, {"Y1 - 2/2 S102 G-01 4.5 4 0+2"}},
        {"nothing open: a line of 0", fourAndFive, 0, "A", 1, false, {"Y1 B1 0/0 S101 H-1 3 0 0+0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stock(c.rows);
        sql("delete from XDD_MX");
        orderLine(1, c.wfsl, c.cb);
        dm->Settings.ALLOW_FKC = c.negativeStock;
        GoodsDocument& d = open();
        RowSet from(conn());
        ReadSalesSourceLines(conn(), RefSource::XDD, "O1", from);
        SalesAllocationContext context;
        context.stockDept = "S1";
        context.doses = c.doses;
        int row = 0;
        EXPECT_EQ(FillFromOrder(*dm, d, from, "WFSL", row, context), c.lines.size());
        EXPECT_TRUE(d.calcEnabled);
        EXPECT_EQ(shown(d.lines()), c.lines);
        const RowSet& lines = d.lines();
        for (int r = 0; r < lines.count(); ++r) {
            EXPECT_EQ(lines.value(r, "YPMC").toString(), "阿莫西林");
            EXPECT_DOUBLE_EQ(lines.value(r, "DJ_LSJ").toDouble(), 15);
            EXPECT_EQ(lines.value(r, "JXQX").toInt(), 90) << "the medicine's near-expiry period";
        }
    }
}

// The empty line of a new note takes the first filled line, the others are appended in the
// source's NB order; a note's own SL is the column a note is filled from.
TEST_P(SalesFillTest, FillsTheEmptyLineThenAppends)
{
    stock({{"B1", "2027-01-01", 20, 20}});
    orderLine(2, 3);
    orderLine(1, 5);
    GoodsDocument& d = open();
    RowSet from(conn());
    ReadSalesSourceLines(conn(), RefSource::XDD, "O1", from);
    SalesAllocationContext context;
    context.stockDept = "S1";
    int row = 0;
    FillFromOrder(*dm, d, from, "WFSL", row, context);
    EXPECT_EQ(shown(d.lines()), QStringList({"Y1 B1 5/5 S101 H-1 3 10 0+5", "Y1 B1 3/3 S101 H-1 3 6 0+3"}));
    // Onto a filled current line: appended after it, by the quantity SL (one more than WFSL here).
    row = 0;
    FillFromOrder(*dm, d, from, "SL", row, context);
    EXPECT_EQ(shown(d.lines()).mid(2), QStringList({"Y1 B1 6/6 S101 H-1 3 12 0+6", "Y1 B1 4/4 S101 H-1 3 8 0+4"}));
    EXPECT_EQ(row, 3);
}

// The note's 参考: the department first; the order item links the order (also to nothing when
// nothing is chosen, the lines kept), the note item empties the link; the totals follow; an
// approved note does nothing.
TEST_P(SalesFillTest, TheNotesReferenceMenuFillsAndLinks)
{
    stock({{"B1", "2027-01-01", 4, 4}, {"B2", "2027-06-01", 10, 10}});
    orderLine(1, 6);
    sql("insert into XDD_ZB (ID, RQ, DWBM, DWMC, BMBM, BMMC, SH) values ('O1', '2026-01-01 00:00:00', 'K1', '甲客户', "
        "'S1', '一店', 'T')");
    sql("insert into XSD_MX (ID, XH, NB, YPBM, YPMC, SL, XS, DJ, DJ_HS, ZK, RT, CB) values "
        "('N0', 1, 1, 'Y1', '阿莫西林', 1, 1, 3, 3, 100, 0, 'A')");
    testkit::PickerScript picker("TFormCX_CKDJ");
    auto w = std::make_unique<TFormXS_XSD>(nullptr, *dm, false);
    w->Edit_ID->setText("N1");
    w->Edit_IDExit();
    picker.result = {{"ID", "O1"}};
    w->PopupMenu1_DHDClick(w->PopupMenu1_DHD);
    EXPECT_EQ(picker.runs, 0);
    EXPECT_EQ(prompter.texts().size(), 1) << "asked for the department";
    prompter.clear();

    w->cbBM->setCurrentIndex(w->cbBM->findData("S1"));
    w->DepartmentChosen();
    w->Edit_DWBM->setText("K1");
    w->Edit_DWBMExit();
    prompter.clear();
    w->PopupMenu1_DHDClick(w->PopupMenu1_DHD);
    const auto asked = picker.args.value("Request").value<RefPickRequest>();
    EXPECT_EQ(asked.source, RefSource::XDD);
    EXPECT_EQ(asked.deptCode, "S1");
    EXPECT_EQ(asked.partnerCode, "K1");
    EXPECT_EQ(asked.mode, RefPickMode::Plain);
    GoodsDocument& d = w->document();
    EXPECT_EQ(d.headerValue("ID_DHD").toString(), "O1");
    EXPECT_EQ(shown(d.lines()), QStringList({"Y1 B1 4/4 S101 H-1 3 8 0+4", "Y1 B2 2/2 S101 H-1 3 4 0+2"}));
    EXPECT_DOUBLE_EQ(d.headerValue("ZSL").toDouble(), 6);

    picker.ok = false;
    w->PopupMenu1_DHDClick(w->PopupMenu1_DHD);
    EXPECT_EQ(d.headerValue("ID_DHD").toString(), "") << "nothing chosen clears the link";
    EXPECT_EQ(d.lines().count(), 2);

    picker.ok = true;
    picker.result = {{"ID", "N0"}};
    d.setHeaderValue("ID_DHD", "O1");
    w->PopupMenu1_DHDClick(w->PopupMenu1_XSD);
    EXPECT_EQ(picker.args.value("Request").value<RefPickRequest>().source, RefSource::XSD);
    EXPECT_EQ(d.headerValue("ID_DHD").toString(), "");
    ASSERT_EQ(d.lines().count(), 3);
    EXPECT_DOUBLE_EQ(d.lines().value(2, "JE").toDouble(), 3) << "the note's price";
    EXPECT_DOUBLE_EQ(d.headerValue("ZSL").toDouble(), 7);
    EXPECT_EQ(prompter.texts(), QStringList{});

    d.setHeaderValue("SH", "T");
    const int runs = picker.runs;
    w->PopupMenu1_DHDClick(w->PopupMenu1_DHD);
    EXPECT_EQ(picker.runs, runs);
}

// A return takes the note's lines as they stand, in XH order, without those of a deleted
// medicine; the warehouse is the return's department warehouse, else the note line's own when
// the note sold from the return's department, else the storage condition's there.
TEST_P(SalesFillTest, AReturnCopiesTheNotesLines)
{
    sql("insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG, JYFW) values ('S2', '二店', '*', 0, '自营', 'T', '')");
    sql("insert into BM_CK (BM, MC, CCTJ, BMBM, QY_FLAG) values ('S201', '二店库', '阴凉', 'S2', 'T')");
    soldNote();
    struct Case {
        const char* name;
        ReturnFillContext context;
        QStringList lines;
    };
    const Case cases[] = {
        {"the note's department: its warehouses",
         {"S1", "", ""},
         {"Y1 B1 2/2 S101 G-01 3 20 0+2", "Y1 B2 1/1 S101 G-01 3.5 10 0+1"}},
        {"a department warehouse wins",
         {"S1", "S102", "二号库"},
         {"Y1 B1 2/2 S102 G-01 3 20 0+2", "Y1 B2 1/1 S102 G-01 3.5 10 0+1"}},
        {"another department: by storage condition",
         {"S2", "", ""},
         {"Y1 B1 2/2 S201 G-01 3 20 0+2", "Y1 B2 1/1 S201 G-01 3.5 10 0+1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GoodsDocument& d = open(SalesReturnKind());
        int row = 0;
        EXPECT_EQ(FillReturnFromNote(*dm, d, "N0", row, c.context), 2);
        EXPECT_TRUE(d.calcEnabled);
        EXPECT_EQ(shown(d.lines()), c.lines);
    }
}

// The return's 参考 takes the note's customer, department and handler; a customer since deleted
// stops it before the lines (the header and the link stay).
TEST_P(SalesFillTest, TheReturnsReferenceTakesTheNote)
{
    soldNote();
    testkit::PickerScript picker("TFormCX_CKDJ");
    picker.result = {{"ID", "N0"}};
    auto w = std::make_unique<TFormXS_THD>(nullptr, *dm, false);
    w->Edit_ID->setText("T1");
    w->Edit_IDExit();
    w->cbBM->setCurrentIndex(w->cbBM->findData("S1"));
    w->DepartmentChosen();
    prompter.clear();
    w->tbCKClick();
    GoodsDocument& d = w->document();
    EXPECT_EQ(picker.args.value("Request").value<RefPickRequest>().source, RefSource::XSD);
    EXPECT_EQ(d.headerValue("ID_XSD").toString(), "N0");
    EXPECT_EQ(d.headerValue("DWBM").toString(), "K1");
    EXPECT_EQ(d.headerValue("JBRBM").toString(), "E0");
    EXPECT_EQ(shown(d.lines()), QStringList({"Y1 B1 2/2 S101 G-01 3 20 0+2", "Y1 B2 1/1 S101 G-01 3.5 10 0+1"}));
    EXPECT_DOUBLE_EQ(d.headerValue("ZHJ").toDouble(), 30);
    EXPECT_EQ(prompter.texts(), QStringList{});

    sql("delete from BM_WLDW");
    auto w2 = std::make_unique<TFormXS_THD>(nullptr, *dm, false);
    w2->Edit_ID->setText("T2");
    w2->Edit_IDExit();
    w2->cbBM->setCurrentIndex(w2->cbBM->findData("S1"));
    w2->DepartmentChosen();
    prompter.clear();
    w2->tbCKClick();
    EXPECT_EQ(prompter.texts(), QStringList({"参考单据中的客户不存在！"}));
    EXPECT_EQ(w2->document().headerValue("ID_XSD").toString(), "N0");
    EXPECT_EQ(w2->document().headerValue("DWBM").toString(), "K1");
    EXPECT_EQ(w2->document().lines().count(), 1);
    EXPECT_EQ(w2->document().lines().value(0, "YPBM").toString().trimmed(), "");
}

// A return of a note gives back no more than the note sold less its approved returns: a second
// full return is refused before anything is written, what is left may still come back.
TEST_P(SalesFillTest, ANoteIsNotReturnedTwice)
{
    dm->Settings.JSFS = "01";
    sql("insert into BM_JSFS (BM, MC, LX, QY_FLAG) values ('01', '现金', 0, 'T')");
    stock({{"B1", "2027-01-01", 0, 0}, {"B2", "2027-06-01", 0, 0}});
    soldNote();
    testkit::PickerScript picker("TFormCX_CKDJ");
    picker.result = {{"ID", "N0"}};
    const auto filled = [&](const char* id) {
        auto w = std::make_unique<TFormXS_THD>(nullptr, *dm, false);
        w->Edit_ID->setText(id);
        w->Edit_IDExit();
        w->cbBM->setCurrentIndex(w->cbBM->findData("S1"));
        w->DepartmentChosen();
        w->tbCKClick();
        prompter.clear();
        return w;
    };
    const auto state = [&](const char* id) {
        return db::scalar(conn(), "select SH from XTD_ZB where ID=:id", {{"id", id}}).toString();
    };
    auto first = filled("T1");
    first->btOK->click();
    EXPECT_EQ(prompter.texts(), QStringList({"审核通过成功！"}));
    EXPECT_EQ(state("T1"), "T");

    auto second = filled("T2");
    second->btOK->click();
    EXPECT_EQ(prompter.texts(), QStringList({"当前行的退货数量超过了参考出库单尚可退回的数量(0)！"}));
    EXPECT_NE(state("T2"), "T");
    EXPECT_DOUBLE_EQ(db::scalar(conn(), "select sum(KCSL) from KC_KCDTB").toDouble(), 3) << "only the first came back";

    // Unapproved, the first no longer counts: the second may take it all back.
    prompter.clear();
    first->btNotOK->click();
    prompter.clear();
    second->btOK->click();
    EXPECT_EQ(prompter.texts(), QStringList({"审核通过成功！"}));
    EXPECT_EQ(state("T2"), "T");
}

// A request for an order line of 10 asks for what the department's stock, net of the order's
// own reservation, does not cover: 6 when 4 are free, nothing when 10 are, all when none are or
// the stock is below nothing. The price is the order's retail price.
TEST_P(SalesFillTest, ARequestAsksForWhatTheStockDoesNotCover)
{
    struct Case {
        const char* name;
        QList<Stock> rows;  // besides the order's reservation row of -10
        QString line;
    };
    const Case cases[] = {
        {"4 free", {{"B1", "2027-01-01", 4, 4}}, "6 90"},
        {"10 free", {{"B1", "2027-01-01", 6, 6}, {"B2", "2027-06-01", 4, 4}}, "- 0"},
        {"none free", {}, "10 150"},
        {"below nothing", {{"B1", "2027-01-01", -2, 0}}, "10 150"},
    };
    orderLine(1, 9);  // SL 10
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<Stock> rows = c.rows;
        rows.append({"B9", "2027-01-01", -10, 0});
        stock(rows);
        GoodsDocument& d = open(ReplenishmentKind());
        EXPECT_EQ(FillReplenishmentFromOrder(d, "O1", "S1"), 1);
        EXPECT_TRUE(d.calcEnabled);
        const RowSet& lines = d.lines();
        const int last = lines.count() - 1;
        const QVariant sl = lines.value(last, "SL");
        EXPECT_EQ((sl.isNull() ? QString("-") : QString::number(sl.toDouble())) + " " +
                      QString::number(lines.value(last, "JE").toDouble()),
                  c.line);
        EXPECT_DOUBLE_EQ(lines.value(last, "DJ").toDouble(), 15);
        EXPECT_EQ(lines.value(last, "YPMC").toString(), "阿莫西林");
    }
}

// 生成补货单(&B) is there only for an approved order; the first click makes the order's request,
// filled; the second opens that request as it was saved. The note's 补货[&H] opens the
// workstation's last request and keeps the number it ended on.
TEST_P(SalesFillTest, RequestsOfTheOrderAndOfTheNote)
{
    stock({{"B1", "2027-01-01", 4, 4}, {"B9", "2027-01-01", -10, 0}});
    orderLine(1, 9);
    sql("insert into XDD_ZB (ID, RQ, DWBM, DWMC, BMBM, BMMC, SH, ZDR) values ('O1', '2026-01-01 00:00:00', 'K1', "
        "'甲客户', 'S1', '一店', 'F', '张三')");
    auto order = std::make_unique<TFormXS_DHD>(nullptr, *dm, false);
    order->Edit_ID->setText("O1");
    order->Edit_IDExit();
    EXPECT_FALSE(order->btGenerate->isEnabled());
    sql("update XDD_ZB set SH='T'");
    order = std::make_unique<TFormXS_DHD>(nullptr, *dm, false);
    order->Edit_ID->setText("O1");
    order->Edit_IDExit();
    ASSERT_TRUE(order->document().approved());
    EXPECT_TRUE(order->btGenerate->isEnabled());

    QString made;
    testkit::onNextModal([&](QWidget* w) {
        auto* request = qobject_cast<TFormXS_BHD*>(w);
        ASSERT_NE(request, nullptr);
        GoodsDocument& d = request->form().document();
        EXPECT_EQ(d.headerValue("ID_XDD").toString(), "O1");
        EXPECT_EQ(d.headerValue("BMBM").toString(), "S1");
        EXPECT_DOUBLE_EQ(d.headerValue("ZSL").toDouble(), 6);
        EXPECT_TRUE(d.Save(GoodsDocument::SaveMode::Button, request).ok);
        made = d.currentId();
        // 新增 afterwards makes a request of its own, not one more of the order's.
        request->form().tbADDClick();
        EXPECT_TRUE(d.headerValue("ID_XDD").toString().isEmpty());
        EXPECT_EQ(d.lines().count(), 1);
        EXPECT_TRUE(d.lines().value(0, "YPBM").toString().isEmpty());
        request->QDialog::reject();
    });
    order->btGenerate->click();
    ASSERT_FALSE(made.isEmpty());
    EXPECT_EQ(db::scalar(conn(), "select sum(SL) from BHD_MX where ID=:id", {{"id", made}}).toDouble(), 6);

    sql("update BHD_MX set SL=7");
    QString second;
    double shownQuantity = 0;
    testkit::onNextModal([&](QWidget* w) {
        auto* request = qobject_cast<TFormXS_BHD*>(w);
        ASSERT_NE(request, nullptr);
        second = request->currentId();
        shownQuantity = request->form().document().lines().value(0, "SL").toDouble();
        request->QDialog::reject();
    });
    order->btGenerate->click();
    EXPECT_EQ(second, made);
    EXPECT_DOUBLE_EQ(shownQuantity, 7) << "the saved request, not filled again";
    EXPECT_EQ(db::scalar(conn(), "select count(*) from BHD_ZB").toInt(), 1);

    dm->IniDefault->WriteString("XSD", "ID_BHD", made);
    auto note = std::make_unique<TFormXS_XSD>(nullptr, *dm, false);
    QString opened;
    testkit::onNextModal([&](QWidget* w) {
        auto* request = qobject_cast<TFormXS_BHD*>(w);
        ASSERT_NE(request, nullptr);
        opened = request->currentId();
        request->form().Edit_ID->setText("Q2");
        request->form().Edit_IDExit();
        request->QDialog::reject();
    });
    note->tbBHClick();
    EXPECT_EQ(opened, made);
    EXPECT_EQ(dm->IniDefault->ReadString("XSD", "ID_BHD", QString()), "Q2");
}

// An order from a purchase order is priced for the customer's price column (no promotion, no
// department price: the medicine's own), takes the document discount only where the medicine
// does, the default tax rate for a medicine without one, and WFSL := SL; an order from an order
// takes the lines as they stand.
TEST_P(SalesFillTest, AnOrderFillsFromAPurchaseOrderOrAnOrder)
{
    dm->Settings.RT = 13;
    sql("insert into BM_YP (BM, MC, QY_FLAG, LSJ, PFJ, JJ, RT, MJSL, CB_FLAG, DZ_FLAG, JF_FLAG, ZP_FLAG, JFGZ) values "
        "('Y2', '棉签', 'T', 3, 2.5, 1, 6, 0, 'N', 'F', 'F', 'F', '1-10')");
    sql("insert into DHD_MX (ID, XH, NB, YPBM, YPMC, SL, JS, SS, DJ, ZK) values "
        "('P1', 1, 2, 'Y2', '棉签', 4, 0, 4, 1, 100), ('P1', 2, 1, 'Y1', '阿莫西林', 5, 0, 5, 4.5, 100)");
    GoodsDocument& d = open(SalesOrderKind());
    int row = 0;
    EXPECT_EQ(FillOrderFromPurchaseOrder(*dm, d, "P1", row, {"S1", "LSJ", 90, QDate::currentDate()}), 2);
    const auto line = [&](int r) {
        const RowSet& l = d.lines();
        const auto n = [&](const char* c) { return QString::number(l.value(r, c).toDouble()); };
        return QStringList{l.value(r, "YPBM").toString(), n("SL"), n("WFSL"), n("ZK"), n("RT"), n("DJ"), n("JE"),
                           l.value(r, "DZ").toString(), l.value(r, "JFGZ").toString()}
            .join(' ');
    };
    EXPECT_EQ(line(0), "Y1 5 5 90 13 15 75 T ") << "the price basis DJ holds the price";
    EXPECT_EQ(line(1), "Y2 4 4 100 6 3 12 F 1-10");
    EXPECT_TRUE(d.calcEnabled);

    orderLine(1, 2);
    sql("update XDD_MX set JE=99, HJ=99");
    EXPECT_EQ(FillOrderFromOrder(d, "O1", row), 1);
    EXPECT_EQ(line(2), "Y1 3 3 100 0 2 99 T ") << "as it stands, WFSL its SL";
}

// Lines filled from an order passed no entry: the approval's save refuses an ephedrine line of
// a note without the buyer's ID number, and under CF_NEED a prescription medicine without a
// prescription, with the entry's words; nothing is approved.
TEST_P(SalesFillTest, FilledLinesMeetTheEntrysChecksAtApproval)
{
    dm->Settings.JSFS = "01";
    sql("insert into BM_JSFS (BM, MC, LX, QY_FLAG) values ('01', '现金', 0, 'T')");
    stock({{"B1", "2027-01-01", 10, 10}});
    orderLine(1, 2);
    sql("insert into XDD_ZB (ID, RQ, DWBM, DWMC, BMBM, BMMC, SH) values ('O1', '2026-01-01 00:00:00', 'K1', '甲客户', "
        "'S1', '一店', 'T')");
    struct Case {
        const char* name;
        const char* update;
        bool prescriptionRequired;
        QString refusal;
    };
    const Case cases[] = {
        {"ephedrine", "update BM_YP set TSFL='含麻黄碱类复方制剂'", false,
         "当前行的[阿莫西林]属于含麻黄碱类复方制剂，需实名登记！"},
        {"prescription", "update BM_YP set TSFL='', YPLX='处方药'", true,
         "当前行的[阿莫西林]为处方药,必须凭处方才可调配、购买和使用！"},
    };
    testkit::PickerScript picker("TFormCX_CKDJ");
    picker.result = {{"ID", "O1"}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sql(c.update);
        dm->Settings.CF_NEED = c.prescriptionRequired;
        auto w = std::make_unique<TFormXS_XSD>(nullptr, *dm, false);
        const QString id = QString("N%1").arg(++n);
        w->Edit_ID->setText(id);
        w->Edit_IDExit();
        w->cbBM->setCurrentIndex(w->cbBM->findData("S1"));
        w->DepartmentChosen();
        w->Edit_DWBM->setText("K1");
        w->Edit_DWBMExit();
        w->PopupMenu1_DHDClick(w->PopupMenu1_DHD);
        ASSERT_EQ(w->document().lines().count(), 1);
        prompter.clear();
        w->btOK->click();
        EXPECT_TRUE(prompter.texts().contains(c.refusal)) << prompter.texts().join("|").toStdString();
        EXPECT_NE(db::scalar(conn(), "select SH from XSD_ZB where ID=:id", {{"id", id}}).toString(), "T");
    }
}

INSTANTIATE_BOTH_KINDS(SalesFillTest);
