/*
 * Drives the ledger, stock analysis, expiry alarm and stock level alarm windows through their own
 * widgets, against a real database holding one small set of stock records. The tests set fields,
 * click the buttons and then read three places: the window's result table, the messages collected
 * by prompter, and the tables themselves. All of them start from the same rows written by the
 * fixture, in which the stored stock deliberately disagrees with the documents behind it. Within a
 * test the steps build on each other, so their order matters.
 */
#include "CX_TZForm.h"
#include "Kc002Form.h"
#include "Kc003Form.h"
#include "Kc005Form.h"
#include "ReportWindows.h"

#include "ChildTabs.h"
#include "DataModuleTest.h"
#include "Modal.h"
#include "db/Db.h"
#include "ui/DataGrid.h"
#include "ui/InputQueryForm.h"
#include "ui/WindowRegistry.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

namespace {

// The session date, price places and one medicine's records are set here for every test below.
// Changing a quantity or price shifts expected figures in several tests at once, because the
// ledger, analysis and level alarm all work from the same stock row.
class StockReportWindowsTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->SessionDate = QDate(2024, 5, 20);
        dm->Settings.PriceDecimals = 2;
        db::exec(conn(), "DELETE FROM BM_BM");
        db::exec(conn(), "INSERT INTO BM_BM (BM, MC, LX, QY_FLAG) VALUES ('01', '一店', '自营', 'T')");
        db::exec(conn(), "INSERT INTO BM_CK (BMBM, BM, MC, QY_FLAG) VALUES ('01', 'K1', '一号库', 'T')");
        db::exec(conn(), "INSERT INTO BM_YP (BM, MC, GG, CB_FLAG, QY_FLAG, YXQX, JXQX, MIN_KC, MAX_KC) VALUES "
                         "('Y1', '阿莫西林', '0.25g', 'A', 'T', 365, 30, 50, 100)");
        db::exec(conn(), "INSERT INTO RKD_ZB (ID, RQ, BMBM, SH) VALUES ('R1', '2024-05-02 09:00:00', '01', 'T')");
        db::exec(conn(), "INSERT INTO RKD_MX (ID, NB, YPBM, CKBM, RKPH, SCPH, SL, DJ, JE) VALUES "
                         "('R1', 1, 'Y1', 'K1', 'R1', 'P1', 10, 2.5, 25)");
        db::exec(conn(), "INSERT INTO BSD_ZB (ID, RQ, BMBM, CKBM, CKMC, ZJE, SH) VALUES "
                         "('S1', '2024-05-03 09:00:00', '01', 'K1', '一号库', 5, 'T')");
        db::exec(conn(), "INSERT INTO BSD_MX (ID, NB, YPBM, RKPH, SCPH, SL, DJ, JE) VALUES ('S1', 1, 'Y1', 'R1', 'P1', 2, 2.5, 5)");
        // The documents give 10 - 2 = 8 pieces worth 25 - 5 = 20, but this row says 9 pieces worth
        // 22.5. That gap of one piece is what the ledger correction removes and what the analysis
        // reports as a difference.
        db::exec(conn(), "INSERT INTO KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH, KCSL, KYSL, KCJE, CBJJ) VALUES "
                         "('01', 'K1', '一号库', 'Y1', 'P1', 'R1', 9, 9, 22.5, 2.5)");
    }
    QString row() { return db::scalar(conn(), "select KCSL || '/' || KCJE || '/' || CBJJ from KC_KCDTB").toString(); }
    double figure(const char* sql) { return db::scalar(conn(), sql).toDouble(); }
    // Counts the whole log, so tests compare it with a count taken earlier instead of expecting an
    // absolute number.
    int logs() { return db::scalar(conn(), "select count(*) from GG_LOG").toInt(); }
};

// 更新库存 and 重摊成本 from the ledger of one medicine and batch: the right, the question, the
// write, the log after it; the ledger run again on the same document.
TEST_P(StockReportWindowsTest, LedgerCorrections)
{
    TFormCX_TZ w(nullptr, *dm);
    w.show();
    // Before a run: nothing at all.
    w.tbUpdateKC->click();
    w.tbUpdateCB->click();
    EXPECT_TRUE(prompter.texts().isEmpty());

    w.ShowForMedicine("01", "K1", QDate(2024, 5, 1), QDate(2024, 5, 31), "Y1", "P1");
    ASSERT_EQ(w.State().batch, "P1");
    EXPECT_EQ(w.State().closingQuantity, 8);

    // Without KCTZ the operator is told; nothing is written.
    dm->LoginName = "clerk";
    dm->OperatorCode = "clerk";
    // Rights are kept as a quoted list in one string. The clerk has some right here, just not the
    // one asked for, so the refusal cannot come from an empty list.
    dm->OtherRights = "'SEE_CB'";
    w.tbUpdateKC->click();
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_EQ(figure("select KCSL from KC_KCDTB"), 9);
    // This replaces the list, so from here on the clerk holds KCTZ alone, and that is enough for
    // both corrections in the rest of the test.
    dm->OtherRights = "'KCTZ'";

    // No: nothing; Yes: the closing balance, no message after it, the log.
    prompter.clear();
    prompter.answerNo();
    w.tbUpdateKC->click();
    EXPECT_EQ(figure("select KCSL from KC_KCDTB"), 9);
    // Taken after the refusal and the answer No, so the later before + 1 and before + 2 count
    // successful writes only.
    const int before = logs();
    prompter.answerYes();
    w.tbUpdateKC->click();
    // The same question appears twice because prompter is not cleared between the No and the Yes.
    // A success message after the write would show up as a third entry.
    EXPECT_EQ(prompter.texts(), (QStringList{"您确信要以台帐中的结存数量.均价.金额更新库存明细(动态)表吗?",
                                             "您确信要以台帐中的结存数量.均价.金额更新库存明细(动态)表吗?"}));
    EXPECT_EQ(figure("select KCSL from KC_KCDTB"), 8);
    EXPECT_EQ(figure("select KCJE from KC_KCDTB"), 20);
    EXPECT_EQ(logs(), before + 1);

    // The loss row: not the stock-in's (refused), a new average for the loss.
    const ResultTable& t = w.frame->table();
    // -1 means not found. The ASSERT_GE checks must come before the model index is built,
    // otherwise a missing document would turn into an invalid row instead of a clear failure.
    int stockIn = -1, loss = -1;
    for (int r = 0; r < t.count(); ++r) {
        if (t.value(r, "ID").toString() == "R1")
            stockIn = r;
        if (t.value(r, "ID").toString() == "S1")
            loss = r;
    }
    ASSERT_GE(stockIn, 0);
    ASSERT_GE(loss, 0);
    prompter.clear();
    w.DBGridEh2->view()->setCurrentIndex(w.frame->model()->index(stockIn, 0));
    w.tbUpdateCB->click();
    EXPECT_EQ(prompter.texts(), QStringList{"[重摊成本]仅适用于销售出库单.销售退货单.调拨单.报损单.报溢单.盘点单及期初库存单！"});

    prompter.clear();
    w.DBGridEh2->view()->setCurrentIndex(w.frame->model()->index(loss, 0));
    QString proposed;
    // The handler is registered before the click because the dialog is modal and is answered while
    // the click is still being processed. An ASSERT in the lambda leaves only the lambda, so the
    // expectations after the click still run.
    testkit::onNextModal([&](QWidget* d) {
        auto* f = qobject_cast<TFormInputQuery*>(d);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->windowTitle(), "重新分摊成本");
        proposed = f->Edit1->text();
        f->Edit1->setText("2");
        f->btOK->click();
    });
    w.tbUpdateCB->click();
    EXPECT_EQ(proposed, "2.5") << "the average of the row above";
    EXPECT_EQ(prompter.texts(), QStringList{"重新分摊成本成功！"});
    // d = 5 - 2 * 2 = 1: the loss's line and total, the row back up by 1.
    EXPECT_EQ(figure("select JE from BSD_MX"), 4);
    EXPECT_EQ(figure("select ZJE from BSD_ZB"), 4);
    // The loss now costs 2 * 2 = 4 instead of 5, so the stock is worth 25 - 4 = 21, up from the 20
    // written by the first correction.
    EXPECT_EQ(figure("select KCJE from KC_KCDTB"), 21);
    EXPECT_EQ(logs(), before + 2);
    const int current = w.DBGridEh2->view()->currentIndex().row();
    EXPECT_EQ(w.frame->table().value(current, "ID").toString(), "S1") << "the same document after the new run";

    // Booked since: refused inside the transaction as well as before it.
    db::exec(conn(), "update BSD_ZB set PZH = :p", {{"p", "记-1"}});
    prompter.clear();
    w.tbUpdateCB->click();
    EXPECT_EQ(prompter.texts(), QStringList{"该单据已记帐,不能再重新分摊成本！"});
}

// The analysis: computed on 汇总, the display type filtering the last result, the cross-year
// refusal, the ledger of the current row.
TEST_P(StockReportWindowsTest, AnalysisWindow)
{
    testkit::ChildTabs tabs(*dm);
    RegisterReportWindows();
    TFormKc005 w(nullptr, *dm);
    w.show();
    EXPECT_EQ(w.windowTitle(), "药品库存分析表");
    EXPECT_TRUE(w.RadioGroup1[1]->isChecked());
    EXPECT_FALSE(w.DBLookupComboboxEh_CK->isEnabled());
    EXPECT_EQ(w.DateTimePicker1->date(), QDate(2024, 5, 1));
    w.DateTimePicker2->setDate(QDate(2024, 5, 20));
    w.tbHZ->click();
    // A reference to the window's own table, so the later checks see the result of each new run or
    // filter without fetching it again.
    const ResultTable& t = w.frame->table();
    ASSERT_EQ(t.count(), 2);
    EXPECT_EQ(t.value(0, "YPBM").toString(), "Y1");
    EXPECT_EQ(t.value(0, "JCSL").toDouble(), 8);
    EXPECT_EQ(t.value(0, "KCSL").toDouble(), 9);
    // Stored 9 minus 8 computed from the documents (10 in, 2 lost) leaves a difference of 1. The
    // second row is the totals row, which is why one medicine gives a count of 2.
    EXPECT_EQ(t.value(0, "KCCY").toDouble(), 1);
    EXPECT_EQ(t.value(1, "YPMC").toString(), "合  计");
    EXPECT_TRUE(t.isTotalsRow(1));
    EXPECT_EQ(w.frame->printOptions.PageHeader, "日期范围:2024-05-01 00:00:00至2024-05-20 23:59:59");
    EXPECT_EQ(w.ProgressBar1->value(), 29);

    // The display types act on the last result: no new computation (a new document is not seen).
    db::exec(conn(), "INSERT INTO RKD_ZB (ID, RQ, BMBM, SH) VALUES ('R2', '2024-05-04 09:00:00', '01', 'T')");
    db::exec(conn(), "INSERT INTO RKD_MX (ID, NB, YPBM, CKBM, SL, JE) VALUES ('R2', 1, 'Y1', 'K1', 1, 1)");
    w.RadioGroup1[0]->click();
    EXPECT_EQ(t.count(), 2);
    EXPECT_EQ(t.value(0, "JCSL").toDouble(), 8);
    w.RadioGroup1[2]->click();
    EXPECT_EQ(t.count(), 2);
    db::exec(conn(), "UPDATE KC_KCDTB SET KCSL = 9");
    w.DateTimePicker2->setDate(QDate(2024, 5, 19));
    w.tbHZ->click();
    EXPECT_EQ(t.count(), 0) << "not ending today: no differences";

    // The ledger of the current row, with the window's dates.
    w.DateTimePicker2->setDate(QDate(2024, 5, 20));
    w.RadioGroup1[1]->click();
    w.tbHZ->click();
    w.DBGridEh1->view()->setCurrentIndex(w.frame->model()->index(0, 0));
    w.tbTZClick();
    TFormCX_TZ* ledger = nullptr;
    for (QWidget* c : dm->ChildWindows())
        if (auto* l = qobject_cast<TFormCX_TZ*>(c))
            ledger = l;
    ASSERT_NE(ledger, nullptr);
    EXPECT_EQ(ledger->State().medicine, "Y1");
    EXPECT_EQ(ledger->State().endText, "2024-05-20");
    // The ledger reads the documents anew, so it includes R2: 10 + 1 - 2 = 9. The analysis
    // filtered above still showed 8, as it had been computed before R2 existed.
    EXPECT_EQ(ledger->State().closingQuantity, 9);
    delete ledger;

    // Across years with an opening stock of the end date's year.
    db::exec(conn(), "INSERT INTO QCKCD_ZB (ID, RQ, BMBM, SH) VALUES ('Q1', '2024-01-01 09:00:00', '01', 'T')");
    w.DateTimePicker1->setDate(QDate(2023, 12, 1));
    prompter.clear();
    w.tbHZ->click();
    EXPECT_EQ(prompter.texts(), QStringList{"日期范围不能跨年度！"});
    // The refusal also leaves the table empty, so figures of the previous period cannot be
    // mistaken for the refused one.
    EXPECT_EQ(t.count(), 0);
}

// The near-expiry alarm: rows, title, footers' source and colours in the near-expiry view only.
TEST_P(StockReportWindowsTest, ExpiryAlarmWindow)
{
    // The date comes from the database server's clock, and the session date and expiry dates are
    // all set from it, so the test does not depend on the day it runs or on a clock difference
    // between client and server.
    const QDate today = db::toDateTime(db::scalar(conn(), "select " + conn().dialect().now())).date();
    dm->SessionDate = today;
    db::exec(conn(), "UPDATE KC_KCDTB SET YXQZ = :e", {{"e", QDateTime(today.addDays(10), QTime(0, 0))}});
    TFormKc002 w(nullptr, *dm);
    w.show();
    EXPECT_TRUE(w.rb1->isChecked());
    EXPECT_EQ(w.frame->table().count(), 0) << "nothing before 汇总";
    w.tbHZ->click();
    ASSERT_EQ(w.frame->table().count(), 1);
    EXPECT_EQ(w.ReportTitle, "药品近效期报警表－近效期药品");
    EXPECT_EQ(w.frame->model()->rowForeground(0).value<QColor>(), QColor(Qt::green));
    // The batch expires in ten days. The initial number of days reaches it, five does not, so the
    // list becomes empty.
    w.Edit_Day->setText("5");
    w.tbHZ->click();
    EXPECT_EQ(w.frame->table().count(), 0);
    w.rb2->setChecked(true);
    db::exec(conn(), "UPDATE KC_KCDTB SET YXQZ = :e", {{"e", QDateTime(today.addDays(-10), QTime(0, 0))}});
    w.tbHZ->click();
    ASSERT_EQ(w.frame->table().count(), 1);
    EXPECT_FALSE(w.frame->model()->rowForeground(0).isValid()) << "the expired view is not coloured";
    w.DBLookupComboboxEh_BM->setCurrentIndex(w.DBLookupComboboxEh_BM->findData("01"));
    // K1 is looked up only after the department has been chosen, so the search runs over the
    // warehouse list as that choice leaves it.
    w.DBLookupComboboxEh_CK->setCurrentIndex(w.DBLookupComboboxEh_CK->findData("K1"));
    w.tbHZ->click();
    EXPECT_EQ(w.ReportTitle, "【一店】药品近效期报警表－一号库－已过期药品");
}

// The stock level alarm: the lower grid follows the current row.
TEST_P(StockReportWindowsTest, LevelAlarmWindow)
{
    TFormKc003 w(nullptr, *dm);
    w.show();
    w.tbHZ->click();
    EXPECT_EQ(w.ReportTitle, "药品库存下限报警表");
    ASSERT_EQ(w.frame->table().count(), 1);
    // The shortfall is the minimum of 50 less the 9 in stock, which is 41.
    EXPECT_EQ(w.frame->table().value(0, "CYSL").toDouble(), 41);
    ASSERT_EQ(w.SQL_MX.count(), 1);
    EXPECT_EQ(w.SQL_MX.value(0, "SCPH").toString(), "P1");
    w.RB2->setChecked(true);
    w.tbHZ->click();
    EXPECT_EQ(w.ReportTitle, "药品库存上限报警表");
    // 9 is below the maximum of 100, so nothing is listed, and the lower grid must be emptied too
    // instead of keeping the batches of the earlier row.
    EXPECT_EQ(w.frame->table().count(), 0);
    EXPECT_EQ(w.SQL_MX.count(), 0);
    // A supplier nobody has is told.
    w.supplier.Edit_GHSBM->setText("没有");
    w.supplier.exit(*dm, &w);
    EXPECT_EQ(prompter.texts(), QStringList{"无符合条件的供货商！"});
}

// TEST_P only defines the test bodies. They are run through this instantiation, so it has to stay
// for the tests above to execute.
INSTANTIATE_BOTH_KINDS(StockReportWindowsTest);

}  // namespace
