#include "XS_BHDForm.h"
#include "XS_DHDForm.h"
#include "XS_THDForm.h"
#include "XS_XSDForm.h"

#include "DataModuleTest.h"
#include "SellerLogin.h"
#include "FakePickers.h"
#include "FakeWebPeer.h"
#include "KeysIntoFocus.h"
#include "Modal.h"
#include "RegistrationKeys.h"
#include "SalesWindows.h"
#include "XS_InputSFZHForm.h"
#include "db/Db.h"
#include "ui/DataGrid.h"
#include "ui/WindowRegistry.h"

#include <QLabel>
#include <QTest>

#include <QTableView>

namespace {

using namespace sales;

// The medicine entry of the sales windows on a store with stock: Y1 in stock, Y2 only reserved,
// Y3 not kept in stock, Y4 disabled, Y5 a prescription medicine, Y6 of a business class, Y7 with
// a trace-code prefix, Y8 in stock with initials like Y1's.
class SalesEntryWindowTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        LogInAsSeller(*dm);
        db::exec(conn(), "insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG, JYFW) values ('S1', '一店', '*', 0, '自营', 'T', '')");
        db::exec(conn(), "insert into BM_YG (BM, MC, QY_FLAG, BMBM, GW) values ('E0', '张三', 'T', 'S1', '销售岗')");
        db::exec(conn(), "insert into BM_YP (BM, MC, JP, QY_FLAG, LSJ, JJ, RT, MJSL, CB_FLAG, YPLX, JYFL, gtin, TSFL, DZ_FLAG, JF_FLAG, "
                         "ZP_FLAG, LB) values "
                         "('Y1', '阿莫西林', 'AMXL', 'T', 15, 10, 0, 10, 'A', '', '', '', '', 'T', 'T', 'F', '01'), "
                         "('Y2', '阿司匹林', 'ASPL', 'T', 9, 6, 0, 0, 'A', '', '', '', '', 'T', 'T', 'F', '01'), "
                         "('Y3', '棉签', 'MQ', 'T', 2, 1, 0, 0, 'N', '', '', '', '', 'T', 'T', 'F', '02'), "
                         "('Y4', '停用药', 'TYY', 'F', 2, 1, 0, 0, 'A', '', '', '', '', 'T', 'T', 'F', '01'), "
                         "('Y5', '头孢克肟', 'TBKW', 'T', 30, 20, 0, 0, 'A', '处方药', '', '', '', 'T', 'T', 'F', '01'), "
                         "('Y6', '人参', 'RS', 'T', 50, 30, 0, 0, 'A', '', '中药饮片', '', '', 'T', 'T', 'F', '01'), "
                         "('Y7', '连花清瘟', 'LHQW', 'T', 12, 8, 0, 0, 'A', '', '', '8123456', '', 'T', 'T', 'F', '01'), "
                         "('Y8', '阿莫西林颗粒', 'AMXLKL', 'T', 18, 12, 0, 0, 'A', '', '', '', '', 'T', 'T', 'F', '01')");
        db::exec(conn(), "insert into KC_KCDTB (BMBM, CKBM, YPBM, SCPH, RKPH, KCSL, KYSL, YDSL) values "
                         "('S1', 'S101', 'Y1', 'B1', 'R1', 5, 5, 0), ('S1', 'S101', 'Y2', 'B2', 'R2', 5, 5, 3), "
                         "('S1', 'S101', 'Y5', 'B5', 'R5', 5, 5, 0), ('S1', 'S101', 'Y6', 'B6', 'R6', 5, 5, 0), "
                         "('S1', 'S101', 'Y7', 'B7', 'R7', 5, 5, 0), ('S1', 'S101', 'Y8', 'B8', 'R8', 5, 5, 0)");
    }
    template <typename W>
    std::unique_ptr<W> window(const QString& id)
    {
        std::unique_ptr<W> w;
        if constexpr (std::is_same_v<W, TReplenishmentForm>)
            w = std::make_unique<W>(nullptr, *dm, QString());
        else
            w = std::make_unique<W>(nullptr, *dm, false);
        w->Edit_ID->setText(id);
        w->Edit_IDExit();
        w->cbBM->setCurrentIndex(w->cbBM->findData("S1"));
        w->DepartmentChosen();
        return w;
    }
    static QStringList codes(TSalesDocumentForm& w)
    {
        QStringList c;
        for (int r = 0; r < w.document().lines().count(); ++r)
            c << w.document().lines().value(r, "YPBM").toString();
        return c;
    }
};

}  // namespace

// What typed text finds on the note, and what refuses it: no line is placed until every check passed.
TEST_P(SalesEntryWindowTest, TypedTextFindsWhatTheNoteMaySell)
{
    dm->Settings.CF_NEED = true;
    db::exec(conn(), "insert into BM_YP (BM, MC, JP, QY_FLAG, LSJ, JJ, RT, MJSL, CB_FLAG, YPLX, JYFL, gtin, TSFL, XGSL, JLDW, "
                     "DZ_FLAG, JF_FLAG, ZP_FLAG, LB) values "
                     "('Y9', '新康泰克', 'XKTK', 'T', 20, 12, 0, 0, 'A', '', '', '', '含麻黄碱类复方制剂', 2, '盒', 'T', 'T', 'F', '01')");
    db::exec(conn(), "insert into KC_KCDTB (BMBM, CKBM, YPBM, SCPH, RKPH, KCSL, KYSL, YDSL) values ('S1', 'S101', 'Y9', 'B9', 'R9', 5, 5, 0)");
    testkit::PickerScript matches("TFormShowYP");
    matches.result = {{"Row", 1}};
    WindowRegistry::Unregister("TFormXS_InputSFZH");
    const struct {
        const char* typed;
        const char* entered;  // empty: nothing entered
        QString message;
    } cases[] = {
        {"Y1", "Y1", {}},
        {"AMX", "Y8", {}},  // two by initials: the list's second
        {"ASPL", "", "无符合条件的药品(ASPL)！"},  // reserved stock only
        {"Y3", "Y3", {}},   // not kept in stock: offered without stock
        {"TYY", "", "无符合条件的药品(TYY)！"},   // disabled
        {"Y5", "", "[头孢克肟]为处方药,必须凭处方才可调配、购买和使用！"},
        {"Y6", "", "该药品不属于当前客户的经营范围！"},
        // The buyer's registration is not in this build: not sold, and said so.
        {"Y9", "", "[购药人实名登记]窗口尚未提供！"},
        {"8123456789012345678", "", "无符合条件的药品(8123456789012345678)！"},  // 19 characters: no trace code
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        auto w = window<TFormXS_XSD>("T1");
        w->CustomerScope = QStringLiteral("中成药,化学药制剂");
        prompter.clear();
        QAbstractItemModel* m = w->grid().view()->model();
        m->setData(m->index(0, w->document().lines().columnIndex("YPBM")), QString::fromLatin1(c.typed));
        EXPECT_EQ(codes(*w), QStringList({QString::fromLatin1(c.entered)}));
        if (c.message.isEmpty()) {
            EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join("|").toStdString();
            EXPECT_EQ(w->document().lines().value(0, "YPMC").isNull(), false);
        } else {
            EXPECT_EQ(prompter.texts(), QStringList({c.message}));
        }
    }
    // With negative stock allowed the reserved medicine is offered.
    dm->Settings.ALLOW_FKC = true;
    auto w = window<TFormXS_XSD>("T2");
    EXPECT_TRUE(w->InputYP("ASPL", 2));
    EXPECT_EQ(codes(*w), QStringList({"Y2"}));
}

// A trace code of 20 characters finds its medicine by its first seven; the code is booked on the
// line, and the same code again is refused; the return books its codes too.
TEST_P(SalesEntryWindowTest, TraceCodesFindTheirMedicineOnce)
{
    auto w = window<TFormXS_XSD>("C1");
    QAbstractItemModel* m = w->grid().view()->model();
    const int code = w->document().lines().columnIndex("YPBM");
    m->setData(m->index(0, code), "81234567890123456789");
    ASSERT_EQ(codes(*w), QStringList({"Y7"}));
    RowSet& traced = w->document().side(2);
    ASSERT_EQ(traced.count(), 1);
    EXPECT_EQ(traced.value(0, "CODE").toString(), "81234567890123456789");
    EXPECT_EQ(traced.value(0, "ZT").toInt(), 2);
    EXPECT_FALSE(w->document().lines().value(0, "UID").toString().isEmpty());
    prompter.clear();
    m->setData(m->index(0, code), "Y1");
    EXPECT_EQ(prompter.texts(), QStringList({"该行已输入有[追溯码]，不能再修改[药品编码]！"}));
    const int second = w->document().AppendLine();
    w->setCurrentLine(second);
    prompter.clear();
    m->setData(m->index(second, code), "81234567890123456789");
    EXPECT_EQ(prompter.texts(), QStringList({"该追溯码重复(已扫过)！"}));
    EXPECT_EQ(traced.count(), 1);

    // A code this store booked in names its medicine and batch.
    db::exec(conn(), "insert into JG_JGDTB (DJLX, DJID, UID, CODE, NB, YPBM, SCPH, ZT, SH) values "
                     "('RKD', 'R1', 'u', '89999999999999999999', 1, 'Y1', 'B1', 1, 'T')");
    m->setData(m->index(second, code), "89999999999999999999");
    EXPECT_EQ(w->document().lines().value(second, "YPBM").toString(), "Y1");
    EXPECT_EQ(traced.count(), 2);

    auto ret = window<TFormXS_THD>("C2");
    QAbstractItemModel* rm = ret->grid().view()->model();
    rm->setData(rm->index(0, ret->document().lines().columnIndex("YPBM")), "81234567890123456789");
    EXPECT_EQ(codes(*ret), QStringList({"Y7"}));
    ASSERT_EQ(ret->document().side(2).count(), 1);
    EXPECT_EQ(ret->document().side(2).value(0, "ZT").toInt(), 1);
}

// The traceability platform answers a code's batch: the note takes that batch from its stock,
// the return puts it and its dates on the line and the code.
TEST_P(SalesEntryWindowTest, ThePlatformsBatchNarrowsTheNoteAndDatesTheReturn)
{
    db::exec(conn(), "insert into KC_KCDTB (BMBM, CKBM, YPBM, SCPH, RKPH, KCSL, KYSL, YDSL, YXQZ) values "
                     "('S1', 'S101', 'Y7', 'B0', 'R0', 5, 5, 0, '2025-01-01')");
    testkit::FakeWebPeer peer;
    useFakeCloud(peer);
    peer.answerJson("/api/DrugTrace/GetDrugInfo",
                    R"({"code":200,"data":{"batch_no":"B7","produce_date":"2024-01-01","expiry_date":"2026-01-01"}})");
    auto w = window<TFormXS_XSD>("P1");
    QAbstractItemModel* m = w->grid().view()->model();
    m->setData(m->index(0, w->document().lines().columnIndex("YPBM")), "81234567890123456789");
    ASSERT_EQ(codes(*w), QStringList({"Y7"}));
    EXPECT_EQ(w->document().lines().value(0, "SCPH").toString(), "B7") << "the code's batch, not the earliest";

    auto ret = window<TFormXS_THD>("P2");
    QAbstractItemModel* rm = ret->grid().view()->model();
    rm->setData(rm->index(0, ret->document().lines().columnIndex("YPBM")), "81234567890123456780");
    ASSERT_EQ(codes(*ret), QStringList({"Y7"}));
    EXPECT_EQ(ret->document().lines().value(0, "SCPH").toString(), "B7");
    EXPECT_EQ(ret->document().lines().value(0, "YXQZ").toDate(), QDate(2026, 1, 1));
    EXPECT_EQ(ret->document().side(2).value(0, "SCPH").toString(), "B7");
    EXPECT_EQ(peer.requests().size(), 2);
}

// The picker gives one line per chosen code, the first on the current line; the order shows the
// stock; the request refuses a medicine it already has from the scanner.
TEST_P(SalesEntryWindowTest, PickedCodesFillALineEach)
{
    testkit::PickerScript stock("TFormChoiceYP_KC");
    stock.act = [](Pickers::Request& r) { *r.codes = {"Y1", "Y3", "Y8"}; };
    auto w = window<TFormXS_XSD>("K1");
    w->PickMedicinesClick();
    EXPECT_EQ(codes(*w), QStringList({"Y1", "Y3", "Y8"}));
    EXPECT_EQ(stock.args.value("Dept").toString(), "S1");
    // A refused code is left out; the codes after it are entered all the same.
    dm->Settings.CF_NEED = true;
    stock.act = [](Pickers::Request& r) { *r.codes = {"Y5", "Y1", "Y3"}; };
    auto refused = window<TFormXS_XSD>("K5");
    prompter.clear();
    refused->PickMedicinesClick();
    EXPECT_EQ(codes(*refused), QStringList({"Y1", "Y3"}));
    EXPECT_EQ(prompter.count(), 1);
    dm->Settings.CF_NEED = false;

    auto order = window<TFormXS_DHD>("K2");
    EXPECT_TRUE(order->InputYP("Y1", 1));
    EXPECT_EQ(order->document().lines().value(0, "KYSL").toDouble(), 5);

    auto request = window<TReplenishmentForm>("K3");
    EXPECT_TRUE(request->InputYP("Y1", 4));
    prompter.clear();
    EXPECT_FALSE(request->InputYP("Y1", 4));
    EXPECT_EQ(prompter.texts(), QStringList({"该药品已经存在！"}));
    EXPECT_TRUE(request->InputYP("Y8", 4));
    EXPECT_EQ(codes(*request), QStringList({"Y1", "Y8"}));

    // Without a department nothing is looked up.
    auto none = window<TFormXS_XSD>("K4");
    none->document().setHeaderValue("BMBM", QString());
    prompter.clear();
    EXPECT_FALSE(none->InputYP("Y1", 2));
    EXPECT_EQ(prompter.texts(), QStringList({"请先填写[部门]！"}));
}

// An entered line is whole: its batch (the earliest free one), warehouse and cost, its price from
// the medicine, its gift scheme of the department; an incompatible medicine already on the note
// is named once, for the first such line.
TEST_P(SalesEntryWindowTest, AnEnteredLineHasBatchPriceAndWarnings)
{
    db::exec(conn(), "insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH, KCSL, KYSL, YDSL, YXQZ, CBJJ) values "
                     "('S1', 'S102', '二号仓', 'Y8', 'B0', 'R0', 2, 2, 0, '2025-01-01', 11)");
    db::exec(conn(), "update KC_KCDTB set YXQZ='2026-01-01' where SCPH='B8'");
    db::exec(conn(), "insert into YP_ZPCX (BMBM, YPBM, ZPCX) values ('ALL', 'Y1', 'Z0'), ('S1', 'Y1', 'Z1')");
    db::exec(conn(), "insert into GG_PWJJ (YPBM, JPBM, JJJB) values ('Y8', 'Y1', '禁用'), ('Y3', 'Y1', '慎用')");
    auto w = window<TFormXS_XSD>("E1");
    ASSERT_TRUE(w->InputYP("Y1", 1));
    RowSet& lines = w->document().lines();
    EXPECT_EQ(lines.value(0, "SCPH").toString(), "B1");
    EXPECT_EQ(lines.value(0, "CKBM").toString(), "S101");
    EXPECT_EQ(lines.value(0, "ZPCX").toString(), "Z1") << "the department's own scheme";
    EXPECT_EQ(lines.value(0, "SL").toDouble(), 1);
    EXPECT_DOUBLE_EQ(lines.value(0, "HJ").toDouble(), 15);
    EXPECT_DOUBLE_EQ(w->document().headerValue("ZHJ").toDouble(), 15) << "the totals follow";
    EXPECT_TRUE(w->document().calcEnabled);

    prompter.clear();
    ASSERT_TRUE(w->InputYP("Y8", 4));
    EXPECT_EQ(lines.value(1, "SCPH").toString(), "B0") << "the earlier expiry";
    EXPECT_EQ(lines.value(1, "CBJJ").toDouble(), 11);
    EXPECT_EQ(prompter.texts(), QStringList({"该药品与以下药品有配伍禁忌，请注意！\rY1 | 阿莫西林 | 禁用"}));
    // Entered again, Y1 meets Y8 (the pair either way round), not itself.
    prompter.clear();
    ASSERT_TRUE(w->InputYP("Y1", 4));
    EXPECT_EQ(prompter.texts(), QStringList({"该药品与以下药品有配伍禁忌，请注意！\rY8 | 阿莫西林颗粒 | 禁用"}));
}

// A note entered in every mode is saved and read back as entered.
TEST_P(SalesEntryWindowTest, ANoteEnteredInEveryModeReadsBack)
{
    db::exec(conn(), "insert into BM_WLDW (BM, MC, DWLX, QY_FLAG, LLBM, LLR) values ('K1', '甲客户', 4, 'T', 'S1', 'E0')");
    db::exec(conn(), "insert into BM_JSFS (BM, MC, LX, QY_FLAG) values ('01', '现金', 0, 'T')");
    dm->Settings.JSFS = "01";
    db::exec(conn(), "insert into JG_JGDTB (DJLX, DJID, UID, CODE, NB, YPBM, SCPH, ZT, SH) values "
                     "('RKD', 'R1', 'u', '89999999999999999999', 1, 'Y8', 'B8', 1, 'T')");
    testkit::PickerScript stock("TFormChoiceYP_KC");
    stock.act = [](Pickers::Request& r) { *r.codes = {"Y1"}; };
    auto w = window<TFormXS_XSD>("M1");
    w->Edit_DWBM->setText("K1");
    w->Edit_DWBMExit();
    w->PickMedicinesClick();                           // 1
    ASSERT_TRUE(w->InputYP("LHQ", 3));                 // 3: scanned text, a new line
    ASSERT_TRUE(w->InputYP("Y3", 4));                  // 4
    QAbstractItemModel* m = w->grid().view()->model();
    const int code = w->document().lines().columnIndex("YPBM");
    const int typedRow = w->document().AppendLine();
    w->setCurrentLine(typedRow);
    m->setData(m->index(typedRow, code), "AMXLKL");   // 2
    const int tracedRow = w->document().AppendLine();
    w->setCurrentLine(tracedRow);
    m->setData(m->index(tracedRow, code), "81234567890123456789");  // 5
    // A line with trace codes keeps its medicine; a booked code goes onto a line of its own.
    prompter.clear();
    m->setData(m->index(tracedRow, code), "89999999999999999999");
    EXPECT_EQ(prompter.texts(), QStringList({"该行已输入有[追溯码]，不能再修改[药品编码]！"}));
    const int bookedRow = w->document().AppendLine();
    w->setCurrentLine(bookedRow);
    m->setData(m->index(bookedRow, code), "89999999999999999999");  // 6
    ASSERT_EQ(codes(*w), QStringList({"Y1", "Y7", "Y3", "Y8", "Y7", "Y8"}));
    prompter.clear();
    w->tbSaveClick();
    ASSERT_EQ(prompter.texts(), QStringList({"保存成功！"}));
    QStringList stored;
    db::Query q(conn(), "select YPBM, SCPH, SL, HJ from XSD_MX where ID='M1' order by NB");
    for (q.exec(); q.next();)
        stored << q.value(0).toString() + u'/' + q.value(1).toString() + u'/' + QString::number(q.value(2).toDouble()) + u'/' +
                      QString::number(q.value(3).toDouble());
    EXPECT_EQ(stored, QStringList({"Y1/B1/1/15", "Y7/B7/1/12", "Y3//1/2", "Y8/B8/1/18", "Y7/B7/1/12", "Y8/B8/1/18"}));
    EXPECT_EQ(db::scalar(conn(), "select count(*) from JG_JGDTB where DJLX='XSD' and DJID='M1' and ZT=2").toInt(), 2);
    EXPECT_DOUBLE_EQ(db::scalar(conn(), "select ZHJ from XSD_ZB where ID='M1'").toDouble(), 77);
}

// The note's totals follow an edited quantity into the header and the footers; its save checks
// run by the mode: a stored-value card for the walk-in customer is refused on its field, the
// approval's check asks about a price below cost (No: nothing stored, nothing more said), and the
// save button stores the note with its cost and margin.
TEST_P(SalesEntryWindowTest, TheNoteTotalsItsLinesAndChecksItsSave)
{
    db::exec(conn(), "insert into BM_JSFS (BM, MC, LX, QY_FLAG) values ('01', '现金', 0, 'T'), ('02', '储值卡', 2, 'T')");
    db::exec(conn(), "update KC_KCDTB set CBJJ=20 where SCPH='B1'");
    db::exec(conn(), "insert into BM_WLDW (BM, MC, DWLX, QY_FLAG, LLBM, LLR) values ('K1', '甲客户', 4, 'T', 'S1', 'E0')");
    dm->Settings.TS_AUTO = true;
    auto w = window<TFormXS_XSD>("S9");
    w->Edit_DWBM->setText("K1");
    w->Edit_DWBMExit();
    ASSERT_TRUE(w->InputYP("Y1", 1));
    QAbstractItemModel* m = w->grid().view()->model();
    m->setData(m->index(0, w->document().lines().columnIndex("XS")), "2");
    GoodsDocument& d = w->document();
    EXPECT_DOUBLE_EQ(d.headerValue("ZHJ").toDouble(), 30);
    EXPECT_DOUBLE_EQ(d.headerValue("ZCB").toDouble(), 40);
    EXPECT_DOUBLE_EQ(d.headerValue("ZML").toDouble(), -10);
    DataGrid& g = w->grid();
    EXPECT_EQ(g.columns()[g.columnOf("XS")].footer, "2");
    EXPECT_EQ(g.columns()[g.columnOf("XSML")].footer, "-10.00");

    w->cbJSFS->setCurrentIndex(w->cbJSFS->findData("02"));
    Q_EMIT w->cbJSFS->activated(w->cbJSFS->currentIndex());
    prompter.clear();
    w->tbSaveClick();
    EXPECT_EQ(prompter.texts(), QStringList({"普通客户不能使用[储值卡]结算方式！"}));

    w->cbJSFS->setCurrentIndex(w->cbJSFS->findData("01"));
    Q_EMIT w->cbJSFS->activated(w->cbJSFS->currentIndex());
    prompter.clear();
    prompter.answerNo();
    w->RunCommand(430);  // the manager's sign-off saves as an approval does
    EXPECT_EQ(prompter.texts(), QStringList({"当前行药品的售价低于成本均价，您确信要落单吗？"}));
    EXPECT_EQ(db::scalar(conn(), "select count(*) from XSD_ZB where ID='S9'").toInt(), 0);

    prompter.clear();
    w->tbSaveClick();
    EXPECT_EQ(prompter.texts(), QStringList({"保存成功！"}));
    EXPECT_DOUBLE_EQ(db::scalar(conn(), "select XSML from XSD_MX where ID='S9'").toDouble(), -10);
    EXPECT_DOUBLE_EQ(db::scalar(conn(), "select ZCB from XSD_ZB where ID='S9'").toDouble(), 40);
}

// The order's pane shows the customer's latest sales of the current line's medicine, the
// request's the medicine's latest stock-ins, each only while its box is ticked.
TEST_P(SalesEntryWindowTest, HistoryPanesFollowTheCurrentLine)
{
    db::exec(conn(), "insert into XSD_ZB (ID, RQ, DWBM, SH) values ('X1', '2024-05-01', 'K1', 'T'), ('X2', '2024-05-03', 'K1', 'F'), "
                     "('X3', '2024-05-04', 'K2', 'T')");
    db::exec(conn(), "insert into XSD_MX (ID, NB, XH, YPBM, SL) values ('X1', 1, 1, 'Y1', 1), ('X2', 1, 1, 'Y1', 2), ('X3', 1, 1, 'Y1', 3)");
    db::exec(conn(), "insert into RKD_ZB (ID, RQ, DWMC, SH) values ('R1', '2024-04-01', '甲', 'T')");
    db::exec(conn(), "insert into RKD_MX (ID, NB, XH, YPBM, SL) values ('R1', 1, 1, 'Y8', 7)");
    auto order = window<TFormXS_DHD>("H1");
    order->document().setHeaderValue("DWBM", "K1");
    ASSERT_TRUE(order->CheckBox_XSJL->isChecked());
    ASSERT_TRUE(order->InputYP("Y1", 1));
    ASSERT_NE(order->DBGridEh2, nullptr);
    QAbstractItemModel* pane = order->DBGridEh2->view()->model();
    ASSERT_EQ(pane->rowCount(), 2) << "the customer's own sales, approved or not";
    EXPECT_EQ(order->history()->value(0, "ID").toString(), "X2") << "newest first";
    order->CheckBox_XSJL->setChecked(false);
    EXPECT_EQ(pane->rowCount(), 0);

    auto request = window<TReplenishmentForm>("H2");
    EXPECT_FALSE(request->CheckBox_CGJL->isChecked());
    ASSERT_TRUE(request->InputYP("Y8", 1));
    EXPECT_TRUE(request->DBGridEh2->isHidden());
    request->CheckBox_CGJL->setChecked(true);
    ASSERT_EQ(request->DBGridEh2->view()->model()->rowCount(), 1);
    EXPECT_EQ(request->history()->value(0, "DWMC").toString(), "甲");
}

// An ephedrine-class medicine on a note without a buyer opens the registration window (mode 1,
// the note's customer, the notice): cancelled, the medicine is not entered; confirmed, the answers
// become the header's and the next such line asks no more.
TEST_P(SalesEntryWindowTest, ARestrictedMedicineRegistersItsBuyerFirst)
{
    db::exec(conn(), "insert into BM_YP (BM, MC, JP, QY_FLAG, LSJ, JJ, RT, MJSL, CB_FLAG, YPLX, JYFL, gtin, TSFL, XGSL, JLDW, "
                     "DZ_FLAG, JF_FLAG, ZP_FLAG, LB) values "
                     "('Y9', '新康泰克', 'XKTK', 'T', 20, 12, 0, 0, 'A', '', '', '', '含麻黄碱类复方制剂', 2, '盒', 'T', 'T', 'F', '01')");
    db::exec(conn(), "insert into KC_KCDTB (BMBM, CKBM, YPBM, SCPH, RKPH, KCSL, KYSL, YDSL) values ('S1', 'S101', 'Y9', 'B9', 'R9', 5, 5, 0)");
    RegisterSalesWindows();
    auto w = window<TFormXS_XSD>("R1");
    QString notice;
    testkit::onNextModal([&notice](QWidget* d) {
        if (!testkit::ActivateModal(d))
            return;
        notice = static_cast<TFormXS_InputSFZH*>(d)->lbNotice->text();
        QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Escape);
    });
    prompter.clear();
    EXPECT_FALSE(w->InputYP("Y9", 2));
    EXPECT_EQ(notice, "提示信息：[新康泰克]属于含麻黄碱类复方制剂，限购2盒，需实名登记。");
    EXPECT_EQ(codes(*w), QStringList({""}));
    EXPECT_TRUE(w->document().headerValue("SFZH").toString().isEmpty());

    TypeRegistrationOnNextModal();
    ASSERT_TRUE(w->InputYP("Y9", 2)) << prompter.texts().join("|").toStdString();
    EXPECT_EQ(codes(*w), QStringList({"Y9"}));
    const GoodsDocument& d = w->document();
    EXPECT_EQ((QStringList{d.headerValue("DWMC").toString(), d.headerValue("SFZH").toString(), d.headerValue("LXDH").toString(),
                           d.headerValue("LXDZ").toString(), d.headerValue("purpose").toString(), d.headerValue("test_result").toString()}),
              (QStringList{"Li Si", "110108198507090032", "13900000000", "Haidian", "自用", "阴性"}));
    EXPECT_EQ(w->Edit_DWMC->text(), "Li Si") << "shown";

    // Past the buyer's 2 a day the quantity is refused and its dose count emptied.
    QAbstractItemModel* m = w->grid().view()->model();
    prompter.clear();
    m->setData(m->index(0, w->document().lines().columnIndex("XS")), "3");
    EXPECT_EQ(prompter.texts(), QStringList({"[新康泰克]属于含麻黄碱类复方制剂,每日\r限购2盒，实际购买3盒。\r其中：本日购买0盒，"
                                             "本次购买3盒。\r本次最多允许购买2盒。"}));
    EXPECT_TRUE(w->document().lines().value(0, "XS").isNull());
    prompter.clear();
    m->setData(m->index(0, w->document().lines().columnIndex("XS")), "2");
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join("|").toStdString();
    EXPECT_EQ(w->document().lines().value(0, "SL").toDouble(), 2);

    w->setCurrentLine(w->document().AppendLine());
    prompter.clear();
    EXPECT_TRUE(w->InputYP("Y9", 2)) << "registered once for the note";
    EXPECT_EQ(codes(*w), QStringList({"Y9", "Y9"}));
}

INSTANTIATE_BOTH_KINDS(SalesEntryWindowTest);
