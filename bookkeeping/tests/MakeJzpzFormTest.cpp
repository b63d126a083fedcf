#include "ZW_MakeJzpzForm.h"

#include "BookkeepingWindows.h"
#include "DataModuleTest.h"
#include "app/MainForm.h"
#include "Modal.h"
#include "db/Db.h"

#include <QAction>
#include <QTest>

#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace {

class MakeJzpzWindow : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->OperatorName = "张三";
        dm->OperatorCode = "OP0123";
        dm->SessionDate = QDate(2024, 7, 2);
        dm->Settings.QYBJ = true;
        dm->Settings.QYND = 2024;
        dm->Settings.DQYF = 5;
        for (const auto& [role, code] :
             {std::pair{"应收账款", "1131"}, {"主营业务收入", "5101"}, {"商品销售收入", "510101"}})
            db::exec(conn(), "update GG_KM set KMBM=:bm where KMMC=:mc", {{"bm", code}, {"mc", role}});
    }
    void store(const char* kind, const char* id, double amount)
    {
        db::exec(conn(),
                 QString("insert into %1_ZB (ID, RQ, SH, DWBM, DWMC, BMBM, ZY, YJS, XJS, ZJE, ZSE, ZCB) values "
                         "(:id, :rq, 'T', 'C01', '甲诊所', '01', '销售', :je, 0, :je, 0, 0)")
                     .arg(kind),
                 {{"id", id}, {"rq", QDateTime(QDate(2024, 5, 20), QTime(9, 0))}, {"je", amount}});
    }
    QString pzh(const char* kind, const char* id)
    {
        return db::scalar(conn(), QString("select PZH from %1_ZB where ID=:id").arg(kind), {{"id", id}}).toString();
    }
};

}  // namespace

TEST_P(MakeJzpzWindow, RunsAndUndoesTheTickedKindsWithinThePeriod)
{
    store("XSD", "X1", 10);
    store("XTD", "R1", 10);
    TFormZW_MakeJzpz w;
    // Opened after the period: the make date is the period's last day; nothing made yet.
    EXPECT_EQ(w.DateTimePicker1->date(), QDate(2024, 5, 31));
    EXPECT_EQ(w.DateTimePicker2->date(), QDate(1899, 12, 30));
    EXPECT_FALSE(w.DateTimePicker2->isEnabled());
    EXPECT_TRUE(w.LabelProgress->text().isEmpty());
    ASSERT_EQ(w.DBGrid1->rowCount(), 21);  // the kinds with a description, in GG_PZ order
    EXPECT_EQ(w.DBGrid1->item(0, 1)->text(), "采购订货单");
    EXPECT_EQ(w.DBGrid1->item(4, 1)->text(), "销售退货单");
    EXPECT_EQ(w.DBGrid1->item(5, 1)->text(), "销售出库单");
    EXPECT_EQ(w.DBGrid1->item(20, 1)->text(), "核销单");

    // Outside the period nothing is made.
    w.DateTimePicker1->setDate(QDate(2024, 6, 1));
    w.btJG->click();
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_EQ(prompter.last().text, "当前会计期间是2024年5月。\r\r[编制日期]应该介于2024-05-01至2024-05-31之间。");
    EXPECT_EQ(prompter.last().caption, "提示：");
    EXPECT_EQ(pzh("XSD", "X1"), "");

    // The return has no mapped payable account: it fails with its message, the sale is made.
    w.DateTimePicker1->setDate(QDate(2024, 5, 31));
    prompter.clear();
    w.btJG->click();
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_EQ(prompter.last().text,
              "根据[销售退货单]编制记帐凭证失败！原因：科目[应付账款]没有对应的科目编码，单据[R1]无法记帐。");
    EXPECT_EQ(pzh("XSD", "X1"), "2405310123900002");
    EXPECT_EQ(pzh("XTD", "R1"), "");
    EXPECT_EQ(w.DateTimePicker2->date(), QDate(2024, 5, 31));
    EXPECT_EQ(w.LabelProgress->text(), "完成！！");

    // Ticks stay in the window only; clearing all undoes nothing.
    w.BitBtn2->click();
    w.btFJG->click();
    EXPECT_NE(pzh("XSD", "X1"), "");
    EXPECT_EQ(db::scalar(conn(), "select IsMake from GG_PZ where ShortName='XSD'").toString(), "T");
    w.BitBtn1->click();
    prompter.clear();
    w.btFJG->click();
    EXPECT_EQ(prompter.count(), 0);
    EXPECT_EQ(pzh("XSD", "X1"), "");
    EXPECT_EQ(w.DateTimePicker2->date(), QDate(1899, 12, 30));

    // The zero date lies outside the period: the undo refuses.
    w.btFJG->click();
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_EQ(prompter.last().text, "当前会计期间是2024年5月。\r\r[上次编制日期]应该介于2024-05-01至2024-05-31之间。");
}

// As the accountant runs it: "编制记账凭证(&B)" from the main menu, Alt+B, Escape. The ticked
// kinds (all, as the set comes) are booked together, each document numbered in the list's order.
TEST_P(MakeJzpzWindow, TheMenuCommandRunByKeysBooksTheKindsTogether)
{
    db::exec(conn(), "update GG_KM set KMBM='2121' where KMMC='应付账款'");
    store("XSD", "X1", 10);
    store("XTD", "R1", 10);
    RegisterBookkeepingWindows();
    auto main = std::make_unique<TFormMain>();
    QAction* item = main->Item("ZW_MakeJzpz");
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isEnabled());
    QString progress;
    bool opened = false;
    testkit::onNextModal([&](QWidget* w) {
        opened = true;
        auto* f = qobject_cast<TFormZW_MakeJzpz*>(w);
        ASSERT_NE(f, nullptr);
        w->activateWindow();
        (void)QTest::qWaitForWindowActive(w);
        QTest::keyClick(w, Qt::Key_B, Qt::AltModifier);
        // the button's click is animated
        (void)QTest::qWaitFor([&] { return f->LabelProgress->text() == QStringLiteral("完成！！"); }, 5000);
        progress = f->LabelProgress->text();
        QTest::keyClick(w, Qt::Key_Escape);
    });
    item->trigger();
    EXPECT_TRUE(opened);
    EXPECT_EQ(progress, "完成！！");
    EXPECT_EQ(prompter.count(), 0) << prompter.last().text.toStdString();
    EXPECT_EQ(pzh("XTD", "R1"), "2405310123900001");
    EXPECT_EQ(pzh("XSD", "X1"), "2405310123900002");
}

INSTANTIATE_BOTH_KINDS(MakeJzpzWindow);
