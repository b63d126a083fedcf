/*
 * Drives a till return window over a small seeded database and checks what its lines, trace codes,
 * prices and totals become. The fixture seeds the master data and rights, opens a frame for a
 * given return number, and offers helpers that write a cell, scan a code and read lines back. The
 * tests act through look-ups, cell edits, scans, commands and mouse clicks, then read the
 * document's line set and header. Settings, picker results and dialog answers have to be in place
 * before the step that uses them. Seeded figures and expected figures belong together: a changed
 * price or tax rate shifts expectations in several tests.
 */
#include "XS_THD_POSForm.h"

#include "DataModuleTest.h"
#include "FakePickers.h"
#include "Modal.h"
#include "FakeWebPeer.h"
#include "SalesTotals.h"
#include "base/IniFile.h"
#include "db/Db.h"
#include "ui/DataGrid.h"
#include "ui/InputQueryForm.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

namespace {

using till::TTillReturnFrame;

// The till return's lines on store S1 (warehouse S101): Y1 kept by batch, discountable, earning
// points, under trace codes (gtin 8123456001, extra barcode 9901, no own tax rate), Y3 not kept in
// stock and not discountable, Y7 priced 20 by the department, Y8 sharing Y7's initials, Y9 on
// promotion at 8. The customer K1 bought Y1 at 11 before; the set's default tax rate is 13.
class TillReturnLinesTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        // Comes first because everything below works on the dm and conn() that the base fixture
        // supplies.
        DataModuleTest::prepare();
        dm->LoginName = "zs";
        dm->OperatorName = "张三";
        dm->OperatorCode = "E0";
        dm->OperatorDept = "S1";
        dm->MachineCode = "01";
        dm->SessionDate = QDate::currentDate();
        dm->Settings.PriceDecimals = 2;
        dm->Settings.AmountDecimals = 2;
        dm->DeptRights = "'S1'";
        dm->BillRights = "'XTD1','XTD2','XTD5'";
        dm->OtherRights = "'POS_SEE_KCSL','HY_SG','CanUsePFJ','POS_DeleteYP','SJTZ','JETJ','HY_SEE'";
        dm->Settings.RT = 13;
        sql("insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG, JYFW) values ('S1', '一店', '*', 0, '自营', 'T', '')");
        sql("insert into BM_YG (BM, MC, QY_FLAG, BMBM, GW) values ('E0', '张三', 'T', 'S1', '销售岗')");
        // The only warehouse seeded for S1; PriceSourcesOfANewLine expects its code in CKBM of a
        // new line.
        sql("insert into BM_CK (BM, MC, CCTJ, BMBM, QY_FLAG) values ('S101', '一号库', '常温', 'S1', 'T')");
        sql("insert into BM_WLDW (BM, MC, DWLX, QY_FLAG, LLBM, LLR) values ('K1', '甲客户', 4, 'T', '', '')");
        // The third value is what an initials look-up matches: "LHQW" is Y7's in full and the
        // start of Y8's "LHQWJN", so it finds two medicines and opens the list. Y7's own price of
        // 12 and Y9's of 10 differ from the department's 20 and the promotion's 8, so a test can
        // tell which source was used.
        sql("insert into BM_YP (BM, MC, JP, TM, QY_FLAG, LSJ, JJ, RT, MJSL, CB_FLAG, JLDW, DZ_FLAG, JF_FLAG, ZP_FLAG, "
            "JG_FLAG, gtin, JFGZ, LB) values "
            "('Y1', '阿莫西林', 'AMXL', '6901', 'T', 15, 4, 0, 10, 'A', '盒', 'T', 'T', 'F', 'T', '8123456001', '', '01'), "
            "('Y3', '棉签', 'MQ', '6903', 'T', 2, 1, 6, 0, 'N', '包', 'F', 'T', 'F', 'F', '', '', '02'), "
            "('Y7', '连花清瘟', 'LHQW', '6907', 'T', 12, 8, 0, 0, 'A', '盒', 'T', 'T', 'F', 'F', '', '', '01'), "
            "('Y8', '连花清瘟胶囊', 'LHQWJN', '6908', 'T', 14, 9, 0, 0, 'A', '盒', 'T', 'T', 'F', 'F', '', '', '01'), "
            "('Y9', '维生素C', 'WSSC', '6909', 'T', 10, 5, 0, 0, 'A', '瓶', 'T', 'T', 'F', 'F', '', '', '01')");
        sql("insert into YP_YPDM (YPBM, YPTM) values ('Y1', '9901')");
        sql("insert into YP_PRICE (BMBM, BMMC, YPBM, LSJ) values ('S1', '一店', 'Y7', 20)");
        // The promotion runs from yesterday's midnight to tomorrow's, relative to the current
        // date, so it is in force on whatever day the tests run.
        sql("insert into CXD_ZB (ID, RQ, BMBM, SH, SSSJ1, SSSJ2) values ('CX1', :rq, '%', 'T', :from, :to)",
            {{"rq", QDateTime(QDate::currentDate(), QTime(0, 0))},
             {"from", QDateTime(QDate::currentDate().addDays(-1), QTime(0, 0))},
             {"to", QDateTime(QDate::currentDate().addDays(1), QTime(0, 0))}});
        sql("insert into CXD_MX (ID, XH, NB, YPBM, LSJ) values ('CX1', 1, 1, 'Y9', 8)");
        sql("insert into XSD_ZB (ID, RQ, DWBM, SH) values ('S-1', :rq, 'K1', 'T')", {{"rq", QDateTime(QDate::currentDate().addDays(-3), QTime(9, 0))}});
        // This row supplies both the price 11 and the tax rate 0 that a Y1 line takes when the
        // last-price box is checked; the rate 0 is kept and not replaced by the default 13.
        sql("insert into XSD_MX (ID, NB, XH, YPBM, YJ, YJ_HS, DJ, DJ_HS, ZK, RT, XS, SL, JE) values ('S-1', 1, 1, 'Y1', 11, 11, 11, 11, 100, 0, 1, 1, 11)");
    }
    void sql(const QString& statement, const QList<QPair<QString, QVariant>>& params = {}) { db::exec(conn(), statement, params); }
    // Opens a return as if the cashier had filled in the number and, if given, the customer.
    // Setting the text alone does not leave the field, so the exit handlers are called by hand,
    // number before customer. Messages raised on the way are dropped, so a test sees only its own.
    // The caller owns the frame.
    std::unique_ptr<TTillReturnFrame> window(const QString& id, const QString& customer = {})
    {
        auto f = std::make_unique<TTillReturnFrame>(nullptr, *dm);
        f->Edit_ID->setText(id);
        f->Edit_IDExit();
        if (!customer.isEmpty()) {
            f->Edit_DWBM->setText(customer);
            f->Edit_DWBMExit();
        }
        prompter.clear();
        return f;
    }
    // Writes through the view's model, as a cell editor would, so the frame's checks and
    // recalculation take part. The result of setData is ignored: a refusal shows in the prompter
    // and in the value that stays. The column is found by field name in the line set.
    static void type(TTillReturnFrame& f, int row, const char* field, const QString& text)
    {
        QAbstractItemModel* m = f.grid().view()->model();
        m->setData(m->index(row, f.document().lines().columnIndex(field)), text);
    }
    static void scan(TTillReturnFrame& f, const QString& text)
    {
        f.Edit_Codebar->setText(text);
        QTest::keyClick(f.Edit_Codebar, Qt::Key_Return);  // the scanner's Enter
    }
    // One entry per line, code and XS, such as "Y3:1"; a line without a medicine gives an empty
    // string, so a return with one blank line reads {""}. XS is the quantity before doses, SL the
    // one after.
    static QStringList lines(TTillReturnFrame& f)
    {
        QStringList c;
        const RowSet& l = f.document().lines();
        for (int r = 0; r < l.count(); ++r)
            c << (l.value(r, "YPBM").toString().trimmed().isEmpty()
                      ? QString()
                      : l.value(r, "YPBM").toString().trimmed() + ":" + QString::number(l.value(r, "XS").toDouble()));
        return c;
    }
    // A null column reads as 0 here, so a test that must tell null from 0 has to ask isNull()
    // itself.
    static double value(TTillReturnFrame& f, int row, const char* column)
    {
        return f.document().lines().value(row, column).toDouble();
    }
};

}  // namespace

// Where each entry mode puts its medicine, with add-up on and off, on an empty last line or below
// a filled one; what the look-up refuses (nothing found, a list closed) touches no line.
TEST_P(TillReturnLinesTest, EntryModesPlaceTheirMedicine)
{
    testkit::PickerScript matches("TFormShowYP");
    // Typing (mode 2) replaces the medicine on the current line, so Y3 becomes Y1. A scan (mode 3
    // or 4) leaves a filled line alone: it takes an empty last line if there is one, otherwise it
    // adds a line.
    const struct {
        const char* name;
        bool addUp;
        QStringList before;  // codes typed into the cells first, one line each
        const char* code;
        // As the case names pair them: 1 picked, 2 typed, 3 scanned text, 4 scanned code.
        int mode;
        bool listOk;
        // The expected result of LookupDrug. It is false not only when nothing was chosen but also
        // when add-up raises an existing line from 1 to 2, since no line was filled then.
        bool filled;
        QStringList after;
        QStringList prompts;
    } cases[] = {
        {"typed, first empty line", false, {}, "Y1", 2, true, true, {"Y1:1"}, {}},
        {"typed over a filled line", false, {"Y3"}, "Y1", 2, true, true, {"Y1:1"}, {}},
        {"scanned text below a filled line", false, {"Y3"}, "6901", 3, true, true, {"Y3:1", "Y1:1"}, {}},
        {"scanned code fills the empty last line", false, {"Y3", ""}, "Y1", 4, true, true, {"Y3:1", "Y1:1"}, {}},
        {"scanned again without add-up", false, {"Y1"}, "6901", 3, true, true, {"Y1:1", "Y1:1"}, {}},
        {"scanned again with add-up", true, {"Y1"}, "6901", 3, true, false, {"Y1:2"}, {}},
        {"picked with add-up fills the current line", true, {"Y1", ""}, "Y1", 1, true, true, {"Y1:1", "Y1:1"}, {}},
        {"nothing found", false, {"Y3"}, "ZZZ", 2, true, false, {"Y3:1"}, {"无符合条件的药品(ZZZ)！"}},
        {"several, the second chosen", false, {}, "LHQW", 2, true, true, {"Y8:1"}, {}},
        {"several, the list closed", false, {}, "LHQW", 2, false, false, {""}, {}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Written before the frame is made, so the frame meets this case's value whether it reads
        // the setting when built or at the look-up.
        dm->IniDefault->WriteBool("POS", "LJ", c.addUp);
        matches.ok = c.listOk;
        // Row counts from zero, so 1 is the second match, Y8 after Y7.
        matches.result = {{"Row", 1}};
        auto f = window(QString("R%1").arg(++n));
        for (int i = 0; i < c.before.size(); ++i) {
            const int row = i == 0 ? 0 : f->document().AppendLine();
            f->setCurrentLine(row);
            if (!c.before[i].isEmpty()) {
                ASSERT_TRUE(f->LookupDrug(c.before[i], 2));
            }
        }
        prompter.clear();
        EXPECT_EQ(f->LookupDrug(c.code, c.mode), c.filled);
        EXPECT_EQ(lines(*f), c.after);
        EXPECT_EQ(prompter.texts(), c.prompts);
    }
}

// A trace code typed or scanned: its medicine by the gtin, the code booked in state 1 on the line
// with the platform's batch; the same code again is refused; with add-up a code of a medicine on a
// line is booked on that line and raises its quantity; a line with codes keeps its medicine.
TEST_P(TillReturnLinesTest, TraceCodesBookOnTheirLine)
{
    testkit::FakeWebPeer peer;
    useFakeCloud(peer);
    // The same answer serves both codes scanned below; its batch_no is what must arrive in SCPH of
    // the goods line and of the code row.
    peer.answerJson("/api/DrugTrace/GetDrugInfo",
                    R"({"code":200,"data":{"batch_no":"B7","produce_date":"2024-01-01","expiry_date":"2027-01-01"}})");
    for (const bool addUp : {false, true}) {
        SCOPED_TRACE(addUp ? "add-up" : "no add-up");
        dm->IniDefault->WriteBool("POS", "LJ", addUp);
        auto f = window(addUp ? "T2" : "T1");
        // A reference to the live set, so the counts below follow each scan without fetching it
        // again.
        RowSet& codes = f->document().side(2);
        // The 20 digits begin with Y1's gtin 8123456001, which leads to the medicine; the last
        // digits tell one package from another.
        type(*f, 0, "YPBM", "81234560010000000001");
        ASSERT_EQ(lines(*f), QStringList({"Y1:1"}));
        ASSERT_EQ(codes.count(), 1);
        EXPECT_EQ(codes.value(0, "DJLX").toString(), "XTD");
        EXPECT_EQ(codes.value(0, "ZT").toString().trimmed(), "1");
        // UID ties a code row to its goods line; the later check on the second code relies on the
        // same link.
        EXPECT_EQ(codes.value(0, "UID").toString(), f->document().lines().value(0, "UID").toString());
        EXPECT_EQ(f->document().lines().value(0, "SCPH").toString(), "B7");
        EXPECT_EQ(codes.value(0, "SCPH").toString(), "B7");

        prompter.clear();
        scan(*f, "81234560010000000001");
        EXPECT_EQ(prompter.texts(), QStringList({"该追溯码重复(已扫过)！"}));
        EXPECT_EQ(codes.count(), 1);

        scan(*f, "81234560010000000002");
        EXPECT_EQ(lines(*f), addUp ? QStringList({"Y1:2"}) : QStringList({"Y1:1", "Y1:1"}));
        ASSERT_EQ(codes.count(), 2);
        EXPECT_EQ(codes.value(1, "UID").toString(), f->document().lines().value(addUp ? 0 : 1, "UID").toString());

        prompter.clear();
        type(*f, 0, "YPBM", "Y3");
        EXPECT_EQ(prompter.texts(), QStringList({"该行已输入有[追溯码]，不能再修改[药品编码]！"}));
        EXPECT_EQ(f->document().lines().value(0, "YPBM").toString(), "Y1");
    }
}

// The price sources of a new line: the customer's last price with the box, the promotion (no
// discount, no points), the department's price, the medicine's own; the set's tax rate for a
// medicine without one; the warehouse and the acceptance defaults.
TEST_P(TillReturnLinesTest, PriceSourcesOfANewLine)
{
    const struct {
        const char* medicine;
        bool lastPrice;
        double DJ, ZK, RT;
        const char* DZ;
        const char* JF;
    } cases[] = {
        {"Y1", false, 15, 100, 13, "T", "T"},
        {"Y1", true, 11, 100, 0, "T", "T"},
        {"Y9", false, 8, 100, 13, "F", "F"},
        {"Y7", false, 20, 100, 13, "T", "T"},
        {"Y3", false, 2, 100, 6, "F", "T"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.medicine) + (c.lastPrice ? " last price" : ""));
        auto f = window(QString("P%1").arg(++n), "K1");
        // Set before the look-up, which is where the price is chosen. K1 is the customer in every
        // case, so for Y1 the box alone decides between 15 and 11.
        f->CheckBox_Price->setChecked(c.lastPrice);
        ASSERT_TRUE(f->LookupDrug(c.medicine, 2));
        EXPECT_DOUBLE_EQ(value(*f, 0, "DJ"), c.DJ);
        EXPECT_DOUBLE_EQ(value(*f, 0, "ZK"), c.ZK);
        EXPECT_DOUBLE_EQ(value(*f, 0, "RT"), c.RT);
        // The quantity of a new line is 1, so its amount equals its price.
        EXPECT_DOUBLE_EQ(value(*f, 0, "JE"), c.DJ);
        EXPECT_EQ(f->document().lines().value(0, "DZ").toString(), c.DZ);
        EXPECT_EQ(f->document().lines().value(0, "JF").toString(), c.JF);
        EXPECT_EQ(f->document().lines().value(0, "CKBM").toString(), "S101");
        EXPECT_EQ(f->document().lines().value(0, "YSJL").toString(), "合格");
        // Tax is added on top of the price: Y1 gives 15 * 1.13 = 16.95, Y3 gives 2 * 1.06 = 2.12.
        // Compared with a tolerance because the product is not exact in binary.
        EXPECT_NEAR(f->document().headerValue("ZHJ").toDouble(), c.DJ * (1 + c.RT / 100), 1e-9);
        EXPECT_DOUBLE_EQ(f->document().headerValue("YJS").toDouble(), f->document().headerValue("ZHJ").toDouble());
    }
}

// The totals of the return's kind: a line not kept in stock, a gift, a full-price line, the
// medicines' point rules and the base of the others.
TEST_P(TillReturnLinesTest, TotalsAndPointsOfTheLines)
{
    // Two decimals, because one rule below is expected to earn 1.25 points.
    dm->Settings.PointsDecimals = 2;
    // Cost is 10 times SL and margin is 25 less cost, so 4 pieces give 40 and -15. The discount
    // amount is 31.25 - 25 = 6.25, yet only the discounted line that is no gift shows it, although
    // YJ is above DJ in every case. The points equal a tenth of 25 for "1-10", 5 percent of 25 for
    // "3-5" and 4 pieces times 2 for "2-2". A line with a valid rule adds nothing to the base;
    // without one its 25 goes there.
    const struct {
        const char* name;
        const char* CB;
        const char* ZP;
        double ZK;
        const char* JFGZ;
        double SL;
        double XSCB, XSML, ZKJE, rulePoints, base;
    } cases[] = {
        {"not kept in stock", "N", "F", 100, "", 1, 0, 25, 0, 0, 25},
        {"a gift has no discount amount", "A", "T", 80, "", 1, 10, 15, 0, 0, 25},
        {"full price has no discount amount", "A", "F", 100, "", 1, 10, 15, 0, 0, 25},
        {"discounted", "A", "F", 80, "", 1, 10, 15, 6.25, 0, 25},
        {"1-10 on 25", "A", "F", 100, "1-10", 1, 10, 15, 0, 2.5, 0},
        {"3-5 on 25", "A", "F", 100, "3-5", 1, 10, 15, 0, 1.25, 0},
        {"2-2 on 4 pieces", "A", "F", 100, "2-2", 4, 40, -15, 0, 8, 0},
        {"abc is no rule", "A", "F", 100, "abc", 1, 10, 15, 0, 0, 25},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto f = window(QString("S%1").arg(++n));
        GoodsDocument& d = f->document();
        RowSet& l = d.lines();
        // Recalculation is off while the fields are written one by one, otherwise an early field
        // could recompute a later one and spoil the chosen figures. It must be on again before
        // CalcTotal().
        d.calcEnabled = false;
        for (const auto& [column, v] : std::initializer_list<std::pair<const char*, QVariant>>{
                 {"YPBM", "Y1"}, {"CB", c.CB}, {"ZP", c.ZP}, {"ZK", c.ZK}, {"JFGZ", c.JFGZ}, {"JF", "T"}, {"XS", c.SL},
                 {"SL", c.SL}, {"YJ", 31.25}, {"DJ", 25 / c.SL}, {"JE", 25}, {"HJ", 25}, {"CBJJ", 10}})
            l.setValue(0, column, v);
        d.calcEnabled = true;
        f->CalcTotal();
        EXPECT_DOUBLE_EQ(value(*f, 0, "XSCB"), c.XSCB);
        // The cost of a line not kept in stock must be null, not a stored 0, which the comparison
        // above cannot tell apart.
        EXPECT_EQ(l.value(0, "XSCB").isNull(), QString(c.CB) == "N");
        EXPECT_DOUBLE_EQ(value(*f, 0, "XSML"), c.XSML);
        EXPECT_DOUBLE_EQ(value(*f, 0, "ZKJE"), c.ZKJE);
        EXPECT_DOUBLE_EQ(f->rules().sums.rulePoints, c.rulePoints);
        EXPECT_DOUBLE_EQ(f->rules().sums.pointsBaseAmount, c.base);
        EXPECT_DOUBLE_EQ(d.headerValue("ZJE").toDouble(), 25);
        EXPECT_DOUBLE_EQ(d.headerValue("ZCB").toDouble(), c.XSCB);
        EXPECT_DOUBLE_EQ(d.headerValue("ZML").toDouble(), c.XSML);
        EXPECT_DOUBLE_EQ(d.headerValue("YJS").toDouble(), 25);
    }
}

// Doses and the whole discount walk every line; the discount reaches only discountable lines, and
// a discount typed on one that allows none is refused.
TEST_P(TillReturnLinesTest, DosesAndWholeDiscountWalkTheLines)
{
    // Arranges the reply to the next dialog and must be called before the command, because a modal
    // dialog does not return until it is closed. The text is captured by value since the inner
    // function runs after this one has ended.
    auto answer = [](const QString& typed) {
        testkit::onNextModal([typed](QWidget* dialog) {
            auto* q = qobject_cast<TFormInputQuery*>(dialog);
            ASSERT_NE(q, nullptr);
            q->Edit1->setText(typed);
            q->accept();
        });
    };
    auto f = window("D1");
    ASSERT_TRUE(f->LookupDrug("Y1", 2));
    f->setCurrentLine(f->document().AppendLine());
    ASSERT_TRUE(f->LookupDrug("Y3", 2));
    type(*f, 0, "XS", "2");
    for (const auto& [typed, doses] : std::initializer_list<std::pair<const char*, double>>{{"3", 3}, {"0.5", 1}, {"x", 1}}) {
        SCOPED_TRACE(typed);
        answer(typed);
        EXPECT_TRUE(f->RunCommand(407));
        EXPECT_DOUBLE_EQ(f->Doses, doses);
        EXPECT_DOUBLE_EQ(f->document().headerValue("FS").toDouble(), doses);
        EXPECT_DOUBLE_EQ(value(*f, 0, "SL"), 2 * doses);
        EXPECT_DOUBLE_EQ(value(*f, 1, "SL"), doses);
        EXPECT_DOUBLE_EQ(value(*f, 0, "JE"), 30 * doses);
        const QString title = f->grid().columns()[f->grid().columnOf("XS")].title;
        EXPECT_EQ(title, doses == 1 ? QString("数量") : QString("数量\r(3付)"));
    }
    answer("80");
    f->RunCommand(406);
    EXPECT_DOUBLE_EQ(f->WholeDiscount, 80);
    EXPECT_DOUBLE_EQ(value(*f, 0, "ZK"), 80);
    EXPECT_DOUBLE_EQ(value(*f, 0, "DJ"), 12);
    EXPECT_DOUBLE_EQ(value(*f, 1, "ZK"), 100);
    EXPECT_DOUBLE_EQ(value(*f, 1, "DJ"), 2);
    EXPECT_DOUBLE_EQ(f->document().headerValue("ZJE").toDouble(), 26);
    prompter.clear();
    type(*f, 1, "ZK", "50");
    EXPECT_EQ(prompter.texts(), QStringList({"该药品不允许打折！"}));
    EXPECT_DOUBLE_EQ(value(*f, 1, "ZK"), 100);
    type(*f, 0, "ZK", "50");
    // Half of the original 15, not of the already discounted 12, which would give 6.
    EXPECT_DOUBLE_EQ(value(*f, 0, "DJ"), 7.5);
}

// The up-down button of the discount cell, pressed as the cashier presses it: a discountable line
// steps by one and is recomputed, one whose medicine allows no discount stays as it is, silently.
TEST_P(TillReturnLinesTest, TheDiscountButtonStepsOnlyADiscountableLine)
{
    auto f = window("D2");
    ASSERT_TRUE(f->LookupDrug("Y1", 2));
    f->setCurrentLine(f->document().AppendLine());
    ASSERT_TRUE(f->LookupDrug("Y3", 2));
    // The click needs real cell geometry, so the window is given a size, shown, and its pending
    // events are run before any rectangle is asked for.
    f->resize(1400, 800);
    f->show();
    QCoreApplication::processEvents();
    DataGrid& g = f->grid();
    const int zk = g.columnOf("ZK");
    ASSERT_TRUE(g.columns()[zk].upDown);
    // Must return void for ASSERT_FALSE to compile in it; a failure there leaves this lambda, not
    // the whole test.
    const auto press = [&](int row, bool up) {
        const QModelIndex cell = g.model()->index(row, zk);
        // Scrolls first, because the button's rectangle is taken in viewport coordinates and would
        // be out of date after a scroll. The click goes to the viewport, which is the widget that
        // receives a view's mouse events.
        g.view()->scrollTo(cell);
        const QRect half = g.upDownRect(cell, up);
        ASSERT_FALSE(half.isEmpty());
        QTest::mouseClick(g.view()->viewport(), Qt::LeftButton, {}, half.center());
        QCoreApplication::processEvents();
    };
    prompter.clear();
    press(0, false);
    press(0, false);
    EXPECT_DOUBLE_EQ(value(*f, 0, "ZK"), 98);
    // Two steps down from 100 give 98, and 15 * 0.98 = 14.7.
    EXPECT_DOUBLE_EQ(value(*f, 0, "DJ"), 14.7);
    press(1, true);
    EXPECT_DOUBLE_EQ(value(*f, 1, "ZK"), 100);
    EXPECT_DOUBLE_EQ(value(*f, 1, "DJ"), 2);
    // Unlike a discount typed into the cell, which brings up a message, the button on Y3 must stay
    // silent.
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join("|").toStdString();
    EXPECT_DOUBLE_EQ(f->document().headerValue("ZJE").toDouble(), 16.7);
    f->close();
}

// TEST_P bodies run only through an instantiation; a further TEST_P on this fixture is covered by
// this line as well.
INSTANTIATE_BOTH_KINDS(TillReturnLinesTest);
