#include "BuyerLogin.h"
#include "CG_CJDForm.h"
#include "PurchaseKinds.h"

#include "DataModuleTest.h"
#include "FakePickers.h"
#include "db/Db.h"
#include "ui/DataGrid.h"
#include "ui/HotKeys.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {

using purchasing::TFormCG_CJD;

// A correction window on a set with department PD1 (one warehouse K1) and the store PD2 (two
// warehouses, 常温 K2 and 阴凉 K3), supplier G1, and medicine Y1 in PD1's batches A (expiry
// 2025-03, 10 at cost 5.00, received as RA) and B (2025-06, 20 at 5.50, as RB); Y2 is not kept
// in stock, Y3 is kept cool; Y1 also has the extra barcode 88001.
class PriceCorrectionFormTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        LogInAsBuyer(*dm);
        dm->Settings.JSFS = "01";
        dm->Settings.PriceDecimals = 2;
        dm->Settings.QtyDecimals = 0;
        db::exec(conn(), "insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG, JYFW) values "
                         "('PD1', '采购部', '*', 0, '自营', 'T', ''), ('PD2', '二店', '*', 0, '自营', 'T', '')");
        db::exec(conn(), "insert into BM_YG (BM, MC, QY_FLAG, BMBM, GW) values ('E0', '张三', 'T', 'PD1', '库管岗'), "
                         "('E2', '王五', 'T', 'PD2', '库管岗')");
        db::exec(conn(), "insert into BM_CK (BM, MC, CCTJ, BMBM, QY_FLAG) values ('K1', '常温库', '常温', 'PD1', 'T'), "
                         "('K2', '二店常温', '常温', 'PD2', 'T'), ('K3', '二店阴凉', '阴凉', 'PD2', 'T')");
        db::exec(conn(), "insert into BM_WLDW (BM, MC, JP, DH, DWLX, QY_FLAG, LLBM, LLR, XYTS, JYFW, YUFYE, YINFYE, "
                         "YINSYE, WLYE) values ('G1', '甲供货商', 'JGHS', '', 1, 'T', 'PD1', 'E0', 30, '', 0, 100, 0, -100)");
        db::exec(conn(), "insert into BM_JSFS (BM, MC, LX, QY_FLAG) values ('01', '现金', 0, 'T'), "
                         "('02', '转账', 1, 'T'), ('09', '混合', 9, 'T')");
        db::exec(conn(), "insert into BM_YP (BM, MC, TM, JP, QY_FLAG, JJ, GZJ, RT, SY_FLAG, LB, CCTJ, MJSL, YXQX, "
                         "CB_FLAG, JG_FLAG) values "
                         "('Y1', '阿莫西林', '690001', 'AMXL', 'T', 6, 0, 0, 'F', '01', '常温', 0, 360, 'A', 'F'), "
                         "('Y2', '棉签', '690002', 'MQ', 'T', 2, 0, 0, 'F', '01', '常温', 0, 0, 'N', 'F'), "
                         "('Y3', '胰岛素', '690003', 'YDS', 'T', 30, 0, 0, 'F', '01', '阴凉', 0, 360, 'A', 'F')");
        db::exec(conn(), "insert into YP_YPDM (YPTM, YPBM) values ('88001', 'Y1')");
        stock("PD1", "K1", "Y1", "A", "RA", "2025-03-01", 10, 5);
        stock("PD1", "K1", "Y1", "B", "RB", "2025-06-01", 20, 5.5);
    }
    void stock(const char* dept, const char* warehouse, const char* drug, const char* batch, const char* receipt,
               const char* expiry, double quantity, double cost)
    {
        db::exec(conn(), "insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH, YXQZ, KYSL, KCSL, KCJE, CBJJ) values "
                         "(:bm, :ck, :ck, :yp, :ph, :rk, :xq, :sl, :sl, :je, :cb)",
                 {{"bm", dept}, {"ck", warehouse}, {"yp", drug}, {"ph", batch}, {"rk", receipt},
                  {"xq", QDateTime(QDate::fromString(expiry, "yyyy-MM-dd"), QTime(0, 0))}, {"sl", quantity},
                  {"je", quantity * cost}, {"cb", cost}});
    }
    std::unique_ptr<TFormCG_CJD> window(const QString& id = "N1")
    {
        auto w = std::make_unique<TFormCG_CJD>(nullptr, *dm, false);
        w->Edit_ID->setText(id);
        w->Edit_IDExit();
        return w;
    }
    // Types into a line cell as the grid does.
    void type(TFormCG_CJD& w, int row, const char* field, const QString& text)
    {
        auto* model = w.grid().view()->model();
        model->setData(model->index(row, w.document().lines().columnIndex(field)), text, Qt::EditRole);
    }
    QVariant line(TFormCG_CJD& w, int row, const char* field) { return w.document().lines().value(row, field); }
    // Every line as "SCPH:SL:YJ:XJ:DJ:JE@CKBM".
    QString lines(TFormCG_CJD& w)
    {
        QStringList out;
        const auto n = [&](int r, const char* f) { return QString::number(line(w, r, f).toDouble()); };
        for (int r = 0; r < w.document().lines().count(); ++r)
            out << line(w, r, "SCPH").toString().trimmed() + ":" + n(r, "SL") + ":" + n(r, "YJ") + ":" + n(r, "XJ") + ":" +
                       n(r, "DJ") + ":" + n(r, "JE") + "@" + line(w, r, "CKBM").toString().trimmed();
        return out.join(" ");
    }
    QString totals(TFormCG_CJD& w)
    {
        return QString::number(w.document().headerValue("ZSL").toDouble()) + "/" +
               QString::number(w.document().headerValue("ZJE").toDouble());
    }
    QVariant stored(const char* sql, const QString& id) { return db::scalar(conn(), sql, {{"id", id}}); }
    // The value and average cost of PD1's row of Y1's batch.
    QString batch(const char* scph)
    {
        db::Query q(conn(), "select KCSL, KCJE, CBJJ from KC_KCDTB where BMBM='PD1' and YPBM='Y1' and SCPH=:ph");
        q.bind("ph", scph).exec();
        if (!q.next())
            return "none";
        return QString("%1/%2/%3").arg(q.value(0).toDouble()).arg(q.value(1).toDouble()).arg(q.value(2).toDouble());
    }
};

}  // namespace

// The kind as declared: tables, settlement lines, layout, opener, no review.
TEST(PriceCorrectionKind, Declaration)
{
    const DocumentKindDecl& k = purchasing::PriceCorrectionKind();
    EXPECT_EQ(k.K, "CJD");
    EXPECT_EQ(k.caption, "采购冲价单");
    EXPECT_EQ(k.headerTable.text(), "CJD_ZB");
    EXPECT_EQ(k.linesTable.text(), "CJD_MX");
    ASSERT_EQ(k.sides.size(), 1);
    EXPECT_EQ(k.sides[0].table.text(), "CJD_JS");
    EXPECT_FALSE(k.sides[0].askedOnClose) << "settlement lines alone do not ask at closing";
    EXPECT_EQ(k.billEntry, "CJD_ZB,采购冲价单");
    EXPECT_EQ(k.windowClass, "TFormCG_CJD");
    EXPECT_FALSE(k.review.reviewView);
    EXPECT_EQ(k.printTotal, "YJS");
    EXPECT_EQ(k.subtotalColumn, "JE");
    EXPECT_EQ(k.posts, "库管岗");
    const CopySource* stockIn = k.copySource(RefSource::RKD);
    ASSERT_NE(stockIn, nullptr);
    EXPECT_EQ(stockIn->mode, RefPickMode::Plain) << "the stock-in's YY untouched";
    EXPECT_EQ(stockIn->quantityColumn.text(), "SL") << "the received quantity";
    QStringList order, blue;
    for (const DocColumn& c : k.columns) {
        order << c.field;
        if (c.editable)
            blue << c.field;
    }
    EXPECT_EQ(order.join(","), "NB,YPBM,YPTM,YPMC,YPGG,JXMC,CDMC,SCCJ,PZWH,SCPH,SCRQ,YXQZ,JLDW,SL,YJ,XJ,DJ,JE,CKBM,CKMC");
    EXPECT_EQ(blue.join(","), "YPBM,SCPH,SL,YJ,XJ,DJ,JE");
}

// A medicine entered takes its earliest batch, whose cost is both its old cost and its new price;
// a lower new price gives the difference and the amount. A medicine not kept in stock takes no
// batch and the department's warehouse; one without available stock is not offered.
TEST_P(PriceCorrectionFormTest, EnteredMedicineTakesItsFirstBatchAtItsCost)
{
    auto w = window();
    EXPECT_EQ(w->document().headerValue("BMBM").toString(), "PD1") << "the default supplier's department";
    type(*w, 0, "YPBM", "Y1");
    EXPECT_EQ(lines(*w), "A:10:5:5:0:0@K1");
    EXPECT_EQ(line(*w, 0, "RKPH").toString(), "RA") << "the row's own receipt batch";
    EXPECT_EQ(line(*w, 0, "CB").toString(), "A");
    type(*w, 0, "XJ", "4.50");
    EXPECT_EQ(lines(*w), "A:10:5:4.5:0.5:5@K1");
    EXPECT_EQ(totals(*w), "10/5");
    EXPECT_DOUBLE_EQ(w->document().headerValue("YJS").toDouble(), 5) << "the amount to settle follows";
    EXPECT_EQ(w->DBEdit_HJ->text(), "5.00");
    // A typed difference recomputes the amount only; a typed amount stands.
    type(*w, 0, "DJ", "0.30");
    EXPECT_EQ(lines(*w), "A:10:5:4.5:0.3:3@K1");
    type(*w, 0, "JE", "2.99");
    EXPECT_EQ(lines(*w), "A:10:5:4.5:0.3:2.99@K1");
    EXPECT_EQ(totals(*w), "10/2.99");

    w->navInsertClick();
    type(*w, 1, "YPBM", "Y2");
    EXPECT_EQ(lines(*w).section(' ', 1), ":0:0:0:0:0@K1");
    EXPECT_EQ(line(*w, 1, "CB").toString(), "N");

    w->navInsertClick();
    prompter.clear();
    type(*w, 2, "YPBM", "Y3");
    EXPECT_EQ(prompter.texts(), QStringList({"无符合条件的药品！"}));
    EXPECT_TRUE(line(*w, 2, "YPBM").toString().isEmpty());
}

// A typed quantity on a batch line spreads over the batches, every share keeping the line's new
// price against its own batch's cost; what the stock does not cover goes on a line without batch
// at the medicine's purchase price. Zero and negative quantities are stored as typed.
TEST_P(PriceCorrectionFormTest, TypedQuantitySpreadsOverTheBatches)
{
    struct Case {
        const char* batch;  // typed first (empty: the entered one, A)
        const char* quantity;
        const char* lines;
        const char* totals;
    };
    const Case cases[] = {
        {"", "25", "A:10:5:4.5:0.5:5@K1 B:15:5.5:4.5:1:15@K1", "25/20"},
        {"B", "15", "B:15:5.5:4.5:1:15@K1", "15/15"},
        {"", "40", "A:10:5:4.5:0.5:5@K1 B:20:5.5:4.5:1:20@K1 :10:6:4.5:1.5:15@K1", "40/40"},
        {"", "0", "A:0:5:4.5:0.5:0@K1", "0/0"},
        {"", "-1", "A:-1:5:4.5:0.5:-0.5@K1", "-1/-0.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.batch) + " " + c.quantity);
        auto w = window();
        type(*w, 0, "YPBM", "Y1");
        if (*c.batch)
            type(*w, 0, "SCPH", c.batch);
        type(*w, 0, "XJ", "4.50");
        type(*w, 0, "SL", c.quantity);
        EXPECT_EQ(lines(*w), c.lines);
        EXPECT_EQ(totals(*w), c.totals);
    }
    // A printed page's 差额 subtotal sums JE; a format without AllRows prints 7 lines a page.
    {
        auto w = window();
        type(*w, 0, "YPBM", "Y1");
        type(*w, 0, "XJ", "4.50");
        type(*w, 0, "SL", "25");
        EXPECT_DOUBLE_EQ(w->PageSubtotal(0, 1), 20);
        EXPECT_DOUBLE_EQ(w->PageSubtotal(1, 1), 15);
        EXPECT_EQ(w->rowsPerPage, 7);
    }
    // The line without batch is refused at the save.
    auto w = window();
    type(*w, 0, "YPBM", "Y1");
    type(*w, 0, "SL", "40");
    prompter.clear();
    w->tbSaveClick();
    EXPECT_EQ(prompter.texts(), QStringList({"当前行的[生产批号]还没有填写呢！"}));
}

// A typed batch (a scanned link reduced to its code) takes the batch's whole stock at its cost;
// one the department does not hold stays with nothing else. The batch picker puts the chosen
// batch's cost into both prices again, so the difference starts over; a closed picker, or a closed
// batch dialog of an entered medicine, leaves the line as it was.
TEST_P(PriceCorrectionFormTest, TypedAndPickedBatches)
{
    db::exec(conn(), "update KC_KCDTB set KYSL=12 where SCPH='B'");
    auto w = window();
    type(*w, 0, "YPBM", "Y1");
    type(*w, 0, "SCPH", "https://m.example/trace?ph=B");
    EXPECT_EQ(lines(*w), "B:20:5.5:5.5:0:0@K1") << "its owned quantity";
    EXPECT_EQ(line(*w, 0, "RKPH").toString(), "RB");
    type(*w, 0, "SCPH", "https://m.example/trace?ph=B123");
    EXPECT_EQ(lines(*w), "B123:0:0:0:0:0@");
    EXPECT_TRUE(line(*w, 0, "RKPH").toString().isEmpty());

    testkit::PickerScript picker("TFormChoiceSCPH");
    picker.result = {{"SCPH", "B"}, {"RKPH", "RB"}, {"YXQZ", "2025-06-01"}, {"CKBM", "K1"}, {"CKMC", "常温库"},
                     {"CBJJ", 5.5}, {"KYSL", 12}};
    type(*w, 0, "SCPH", "A");
    type(*w, 0, "XJ", "4.50");
    ASSERT_EQ(lines(*w), "A:10:5:4.5:0.5:5@K1");
    EXPECT_TRUE(w->RunCommand(403));
    EXPECT_EQ(picker.args.value("DocKind").toString(), "CJD");
    EXPECT_EQ(lines(*w), "B:12:5.5:5.5:0:0@K1") << "its available quantity, XJ reset";
    EXPECT_EQ(line(*w, 0, "RKPH").toString(), "RB");
    picker.ok = false;
    type(*w, 0, "XJ", "5");
    w->RunCommand(403);
    EXPECT_EQ(lines(*w), "B:12:5.5:5:0.5:6@K1") << "closed: unchanged";

    dm->Settings.PH_Auto = true;
    testkit::PickerScript dialog("TFormChoiceSCPH");
    dialog.ok = false;
    w->navInsertClick();
    type(*w, 1, "YPBM", "Y1");
    EXPECT_EQ(dialog.runs, 1);
    EXPECT_TRUE(line(*w, 1, "YPBM").toString().isEmpty()) << "closed: the line unchanged";
}

// The save's checks, then the window's approval re-values the batch and raises the supplier's
// receivable, an approved correction is not deleted, unapproval restores it exactly, and the
// deletion takes the settlement lines, the lines and the header in one go.
TEST_P(PriceCorrectionFormTest, SaveApproveUnapproveAndDelete)
{
    auto w = window();
    EXPECT_EQ(w->document().headerValue("DWBM").toString(), "G1");
    EXPECT_EQ(w->document().headerValue("SKQX").toInt(), 30) << "the supplier's credit days";
    EXPECT_EQ(w->document().headerValue("JBRBM").toString(), "E0");
    EXPECT_EQ(w->document().headerValue("JSFSBM").toString(), "01");
    EXPECT_EQ(w->document().headerValue("RQ").toDateTime().time(), QTime(0, 0)) << "no time of day";
    // A typed supplier that names nobody is told and leaves the header as it was.
    w->Edit_DWBM->setText("ZZZ");
    prompter.clear();
    w->Edit_DWBMExit();
    EXPECT_EQ(prompter.texts(), QStringList({"无符合条件的供货商！"}));
    EXPECT_EQ(w->document().headerValue("DWBM").toString(), "G1");
    EXPECT_EQ(w->document().headerValue("BMBM").toString(), "PD1");
    prompter.clear();
    w->tbSaveClick();
    EXPECT_EQ(prompter.texts(), QStringList({"还没有填写药品明细呢！"}));

    w->navInsertClick();
    type(*w, 0, "YPBM", "Y1");
    // The later finding wins: no warehouse and no quantity name the quantity.
    w->document().lines().setValue(0, "CKBM", QVariant());
    type(*w, 0, "SL", "0");
    prompter.clear();
    w->tbSaveClick();
    EXPECT_EQ(prompter.texts(), QStringList({"当前行的[数量]还没有填写呢！"}));
    type(*w, 0, "SL", "10");
    type(*w, 0, "CKBM", "K1");
    type(*w, 0, "XJ", "4.50");
    w->cbJSFS->setCurrentIndex(w->cbJSFS->findData("01"));
    w->SettlementMethodChosen();
    prompter.clear();
    w->tbSaveClick();
    ASSERT_EQ(prompter.texts(), QStringList({"保存成功！"}));
    const QString id = w->document().currentId();
    EXPECT_EQ(stored("select count(*) from CJD_MX where ID=:id", id).toInt(), 1) << "the empty line dropped";
    EXPECT_EQ(stored("select count(*) from CJD_JS where ID=:id", id).toInt(), 1);
    EXPECT_DOUBLE_EQ(stored("select WJS from CJD_ZB where ID=:id", id).toDouble(), 5);
    EXPECT_EQ(stored("select SKQZ from CJD_ZB where ID=:id", id).toDate(),
              stored("select RQ from CJD_ZB where ID=:id", id).toDate().addDays(30));

    prompter.clear();
    w->btOKClick();
    EXPECT_EQ(prompter.texts(), QStringList({"审核通过成功！"}));
    EXPECT_EQ(batch("A"), "10/45/4.5") << "no quantity moved";
    EXPECT_EQ(batch("B"), "20/110/5.5");
    EXPECT_DOUBLE_EQ(db::scalar(conn(), "select YINSYE from BM_WLDW where BM='G1'").toDouble(), 5);
    EXPECT_EQ(w->stYINSYE->text(), "5.00") << "the balances shown afresh";
    EXPECT_FALSE(w->btOK->isEnabled());
    EXPECT_TRUE(w->btNotOK->isEnabled());
    EXPECT_FALSE(w->Edit_Codebar->isEnabled());
    EXPECT_FALSE(w->tbCK->isEnabled());

    prompter.clear();
    w->tbDeleteClick();
    EXPECT_EQ(prompter.texts(), QStringList({"该单已审核通过，不能删除！"}));
    EXPECT_EQ(stored("select count(*) from CJD_ZB where ID=:id", id).toInt(), 1);

    // Booked, or settled by a later document: the unapproval is refused and nothing moves.
    for (const char* state : {"PZH='记-1'", "EJS=2"}) {
        SCOPED_TRACE(state);
        db::exec(conn(), QString("update CJD_ZB set %1 where ID=:id").arg(state), {{"id", id}});
        prompter.clear();
        w->btNotOKClick();
        EXPECT_EQ(prompter.texts(), QStringList({QString(state).startsWith("PZH")
                                                     ? "该单已记帐，取消审核前，请先反记帐(编制)！"
                                                     : "该单已有其它相关结算记录，不能取消审核！"}));
        EXPECT_EQ(batch("A"), "10/45/4.5");
        db::exec(conn(), "update CJD_ZB set PZH=null, EJS=XJS where ID=:id", {{"id", id}});
        w->OpenNumber(id);
    }

    prompter.clear();
    w->btNotOKClick();
    EXPECT_EQ(prompter.texts(), QStringList({"取消审核成功！"}));
    EXPECT_EQ(batch("A"), "10/50/5");
    EXPECT_DOUBLE_EQ(db::scalar(conn(), "select YINSYE from BM_WLDW where BM='G1'").toDouble(), 0);

    prompter.clear();
    prompter.answerYes();
    w->tbDeleteClick();
    EXPECT_EQ(prompter.texts(), QStringList({"您确信要删除该单吗?", "删除成功！"}));
    for (const char* table : {"CJD_ZB", "CJD_MX", "CJD_JS"})
        EXPECT_EQ(db::scalar(conn(), QString("select count(*) from %1 where ID=:id").arg(table), {{"id", id}}).toInt(), 0)
            << table;
}

// The combined settlement method makes one line per other method, the amount received now on the
// first; a single method replaces them by one. Changing only the settlement lines asks nothing at
// closing.
TEST_P(PriceCorrectionFormTest, SettlementLinesAndTheCloseGuard)
{
    auto w = window();
    w->cbJSFS->setCurrentIndex(w->cbJSFS->findData("09"));
    w->SettlementMethodChosen();
    ASSERT_EQ(w->settlementLines().count(), 2);
    EXPECT_EQ(w->settlementLines().value(0, "BM").toString(), "01");
    EXPECT_EQ(w->settlementLines().value(1, "BM").toString(), "02");
    w->cbJSFS->setCurrentIndex(w->cbJSFS->findData("02"));
    w->SettlementMethodChosen();
    ASSERT_EQ(w->settlementLines().count(), 1);
    EXPECT_EQ(w->settlementLines().value(0, "BM").toString(), "02");
    w->DBEdit_XS->setText("3");
    Q_EMIT w->DBEdit_XS->editingFinished();
    EXPECT_DOUBLE_EQ(w->settlementLines().value(0, "JSJE").toDouble(), 3);
    EXPECT_DOUBLE_EQ(w->document().headerValue("WJS").toDouble(), -3);

    // A stored correction whose settlement lines alone change closes without the question.
    type(*w, 0, "YPBM", "Y1");
    type(*w, 0, "XJ", "4.50");
    prompter.clear();
    w->tbSaveClick();
    ASSERT_EQ(prompter.texts(), QStringList({"保存成功！"}));
    w->settlementLines().setValue(0, "PH", "P-1");
    prompter.clear();
    EXPECT_TRUE(w->close());
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join("|").toStdString();

    auto again = window(w->document().currentId());
    type(*again, 0, "XJ", "4.00");
    prompter.answerNo();
    EXPECT_FALSE(again->close());
    EXPECT_EQ(prompter.texts(), QStringList({"数据还没有保存，您确信要退出吗？"}));
    ASSERT_EQ(prompter.prompts().size(), 1);
    EXPECT_EQ(prompter.prompts().first().caption, "询问信息");
}

// 参考: an approved stock-in's lines fill the empty first line and follow it, each at the received
// quantity with the stock-in's price as both prices and no difference yet; a medicine gone from
// the catalogue is left out. The copied receipt batch is the one the stock-in's approval wrote back,
// so approving a new price re-values exactly those rows.
TEST_P(PriceCorrectionFormTest, CopyFromAStockInReachesItsBatches)
{
    db::exec(conn(), "insert into RKD_ZB (ID, RQ, DWBM, DWMC, BMBM, BMMC, SH, ZDR) values "
                     "('RK1', '2024-05-01 00:00:00', 'G1', '甲供货商', 'PD1', '采购部', 'T', '张三')");
    db::exec(conn(), "insert into RKD_MX (ID, NB, XH, YPBM, YPMC, SCPH, RKPH, YXQZ, YXQX, SL, DJ, JE, CB, CKBM, CKMC) "
                     "values ('RK1', 1, 1, 'Y1', '阿莫西林', 'A', 'RA', '2025-03-01 00:00:00', 360, 10, 5.2, 52, 'A', "
                     "'K1', '常温库'), ('RK1', 2, 2, 'Y9', '已删药', 'Z', 'RZ', null, 0, 3, 1, 3, 'A', 'K1', '常温库'), "
                     "('RK1', 3, 3, 'Y1', '阿莫西林', 'B', 'RB', '2025-06-01 00:00:00', 360, 20, 5.6, 112, 'A', "
                     "'K1', '常温库')");
    testkit::PickerScript picker("TFormCX_CKDJ");
    picker.result = {{"ID", "RK1"}};
    auto w = window();
    w->tbCKClick();
    ASSERT_EQ(picker.runs, 1);
    const RefPickRequest request = picker.args.value("Request").value<RefPickRequest>();
    EXPECT_EQ(request.source, RefSource::RKD);
    EXPECT_EQ(request.mode, RefPickMode::Plain) << "the stock-in's YY untouched";
    EXPECT_EQ(request.partnerCode, "G1");
    EXPECT_EQ(lines(*w), "A:10:5.2:5.2:0:0@K1 B:20:5.6:5.6:0:0@K1");
    EXPECT_TRUE(line(*w, 0, "DJ").isNull()) << "no difference until a new price is typed";
    EXPECT_EQ(line(*w, 0, "RKPH").toString(), "RA");
    EXPECT_EQ(line(*w, 1, "RKPH").toString(), "RB");
    EXPECT_EQ(w->currentLine(), 0);
    type(*w, 0, "XJ", "4.70");
    EXPECT_EQ(lines(*w).section(' ', 0, 0), "A:10:5.2:4.7:0.5:5@K1");

    // Into a correction that has lines: all appended.
    w->tbCKClick();
    EXPECT_EQ(w->document().lines().count(), 4);

    while (w->document().lines().count() > 1) {
        w->setCurrentLine(1);
        w->navDeleteClick();
    }
    prompter.clear();
    w->btOKClick();
    EXPECT_EQ(prompter.texts(), QStringList({"审核通过成功！"}));
    EXPECT_EQ(batch("A"), "10/45/4.5");
    EXPECT_EQ(db::scalar(conn(), "select count(*) from KC_KCDTB").toInt(), 2) << "no phantom row";
}

// A stock-in of another department copied into a correction of a store with two warehouses:
// each line takes the warehouse of its medicine's storage condition.
TEST_P(PriceCorrectionFormTest, CopyIntoAnotherStoreTakesItsWarehouses)
{
    db::exec(conn(), "insert into RKD_ZB (ID, RQ, DWBM, DWMC, BMBM, BMMC, SH, ZDR) values "
                     "('RK2', '2024-05-01 00:00:00', 'G1', '甲供货商', 'PD1', '采购部', 'T', '张三')");
    db::exec(conn(), "insert into RKD_MX (ID, NB, XH, YPBM, YPMC, SCPH, RKPH, SL, DJ, CB, CKBM, CKMC) values "
                     "('RK2', 1, 1, 'Y1', '阿莫西林', 'A', 'RA', 10, 5, 'A', 'K1', '常温库'), "
                     "('RK2', 2, 2, 'Y3', '胰岛素', 'C', 'RC', 2, 30, 'A', 'K1', '常温库')");
    testkit::PickerScript picker("TFormCX_CKDJ");
    picker.result = {{"ID", "RK2"}};
    auto w = window();
    w->cbBM->setCurrentIndex(w->cbBM->findData("PD2"));
    w->cbBMChange();
    ASSERT_EQ(w->StockDept(), "PD2");
    w->tbCKClick();
    EXPECT_EQ(lines(*w), "A:10:5:5:0:0@K2 C:2:30:30:0:0@K3");
    // A line's warehouse names the stock row it corrects: another department keeps it.
    w->cbBM->setCurrentIndex(w->cbBM->findData("PD1"));
    w->cbBMChange();
    ASSERT_EQ(w->StockDept(), "PD1");
    EXPECT_EQ(lines(*w), "A:10:5:5:0:0@K2 C:2:30:30:0:0@K3");
}

// The scanning box: "+n" the current line's quantity (no spread), a decimal its difference, a
// settlement method's code the method, an extra barcode its medicine, any other text a search;
// Enter on the empty box moves on.
TEST_P(PriceCorrectionFormTest, ScanningBox)
{
    auto w = window();
    type(*w, 0, "YPBM", "Y1");
    struct Step {
        const char* scanned;
        const char* lines;
    };
    const Step steps[] = {
        {"+5", "A:5:5:5:0:0@K1"},
        {"1.25", "A:5:5:5:1.25:6.25@K1"},
        {"+25", "A:25:5:5:1.25:31.25@K1"},
        {"88001", "A:25:5:5:1.25:31.25@K1 A:10:5:5:0:0@K1"},
        {"690002", "A:25:5:5:1.25:31.25@K1 A:10:5:5:0:0@K1 :0:0:0:0:0@K1"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.scanned);
        w->Edit_Codebar->setText(s.scanned);
        w->Edit_CodebarEnter();
        EXPECT_EQ(lines(*w), s.lines);
        EXPECT_TRUE(w->Edit_Codebar->text().isEmpty());
    }
    w->Edit_Codebar->setText("02");
    w->Edit_CodebarEnter();
    EXPECT_EQ(w->document().headerValue("JSFSBM").toString(), "02");
    EXPECT_EQ(w->settlementLines().value(0, "BM").toString(), "02");
}

// The hot keys of the window's range: the focus commands; the stock-in's deduction, trace-code and
// whole-discount keys are none of its.
TEST_P(PriceCorrectionFormTest, HotKeys)
{
    const QList<HotKey> keys = HotKeys::LoadHotKeys(conn(), "CJD");
    QList<int> numbers;
    for (const HotKey& k : keys)
        numbers << k.XH;
    std::sort(numbers.begin(), numbers.end());
    EXPECT_EQ(numbers, (QList<int>{101, 102, 111, 121, 161, 182, 191, 192, 301, 321, 341, 352, 361, 401, 402, 403, 404,
                                   409, 421, 501, 502, 701, 702, 801}));
    auto w = window();
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    const std::pair<int, QWidget*> focus[] = {{182, w->DBComboBox_QX}, {191, w->ComboBox_PJLX}, {192, w->Edit_PJHM},
                                              {301, w->Edit_Codebar},  {321, w->DBEdit_XS},     {341, w->cbJSFS}};
    for (const auto& [command, control] : focus) {
        SCOPED_TRACE(command);
        EXPECT_TRUE(w->RunCommand(command));
        EXPECT_EQ(QApplication::focusWidget(), control);
    }
}

INSTANTIATE_BOTH_KINDS(PriceCorrectionFormTest);
