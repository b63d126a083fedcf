// The document finder's batch over real documents and their real windows: every listed overflow
// and loss report is approved (or unapproved) by its own window, each in its own posting; the one
// its window refuses keeps its state and its message, the others post whole, and unapproving
// puts the stock back.
#include "CX_FindDJForm.h"
#include "InventoryWindows.h"
#include "ReportWindows.h"
#include "members/HY_DFDForm.h"

#include "ChildTabs.h"
#include "DataModuleTest.h"
#include "Modal.h"
#include "db/Db.h"
#include "ui/WindowRegistry.h"

#include <QDateEdit>
#include <QPushButton>
#include <QTableWidget>
#include <functional>

namespace {

class FinderBatchTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->OperatorName = "张三";
        dm->OperatorId = "7";
        dm->MachineCode = "01";
        dm->SessionDate = QDate(2024, 3, 1);
        dm->Settings.PriceDecimals = 2;
        dm->Settings.QtyDecimals = 2;
        RegisterInventoryWindows();
        db::exec(conn(), "insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG) values ('D1', '门店', '*', 0, '自营', 'T')");
        db::exec(conn(), "insert into BM_CK (BM, MC, BMBM, QY_FLAG) values ('K1', '常温库', 'D1', 'T')");
        db::exec(conn(), "insert into BM_YG (BM, MC, BMBM, QY_FLAG) values ('E0', '张三', 'D1', 'T')");
        db::exec(conn(), "insert into BM_YP (BM, MC, JP, QY_FLAG, YXQX, CB_FLAG, JJ) values "
                         "('Y1', '阿莫西林', 'AMXL', 'T', 360, 'A', 8), ('Y2', '阿司匹林', 'ASPL', 'T', 0, 'M', 5)");
        db::exec(conn(), "insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH, KCSL, KYSL, KCJE, CBJJ, HWBH) "
                         "values ('D1', 'K1', '常温库', 'Y2', '', '', 10, 10, 50, 5, '')");
    }
    void TearDown() override
    {
        for (const char* c : {"TFormKC_BSD", "TFormKC_BYD", "TFormKC_ZZD", "TFormYPAssemble", "TFormKC_DBD", "TFormKC_CLD",
                              "TFormYPSplit", "TFormKC_CLD_POS", "TFormHY_DFD", "TFormKC_ORD", "TFormKC_OCD"}) {
            WindowRegistry::Unregister(c);
            WindowRegistry::UnregisterBillOpener(c);
            WindowRegistry::UnregisterReviewWindow(c);
        }
        DataModuleTest::TearDown();
    }
    // A stored, pending report of D1/K1 on the day, one line; no keeper when keeper is empty.
    void store(const char* kind, const char* id, int day, const char* drug, const char* batch, double sl, double price,
               const char* keeper = "E0")
    {
        db::exec(conn(), QString("insert into %1_ZB (ID, RQ, BMBM, CKBM, CKMC, JBRBM, ZDR, SH) values (:id, :rq, 'D1', "
                                 "'K1', '常温库', :jbr, '张三', 'F')").arg(kind),
                 {{"id", id}, {"rq", QDateTime(QDate(2024, 3, day), QTime(9, 0))}, {"jbr", keeper}});
        db::exec(conn(), QString("insert into %1_MX (ID, NB, XH, YPBM, YPMC, CB, SCPH, RKPH, SL, DJ, JE, HWBH, YXQX) "
                                 "values (:id, 1, 1, :yp, :yp, :cb, :ph, '', :sl, :dj, :je, '', 0)").arg(kind),
                 {{"id", id}, {"yp", drug}, {"cb", *batch ? "A" : "M"}, {"ph", batch}, {"sl", sl}, {"dj", price},
                  {"je", sl * price}});
    }
    QString states(const char* kind)
    {
        QStringList out;
        db::Query q(conn(), QString("select ID, SH from %1_ZB order by ID").arg(kind));
        q.exec();
        while (q.next())
            out << q.value(0).toString() + ":" + q.value(1).toString();
        return out.join(' ');
    }
    // Each stock row as "medicine/batch=KCSL/KYSL".
    QString stock()
    {
        QStringList out;
        db::Query q(conn(), "select YPBM, SCPH, KCSL, KYSL from KC_KCDTB order by YPBM, SCPH");
        q.exec();
        while (q.next())
            out << QString("%1/%2=%3/%4")
                       .arg(q.value(0).toString(), q.value(1).toString(), QString::number(q.value(2).toDouble()),
                            QString::number(q.value(3).toDouble()));
        return out.join(' ');
    }
    std::unique_ptr<TFormCX_FindDJ> finder(const QString& table)
    {
        auto w = std::make_unique<TFormCX_FindDJ>(nullptr, *dm);
        w->show();
        w->DateTimePicker1->setDate(QDate(2024, 3, 1));
        w->DateTimePicker2->setDate(QDate(2024, 3, 31));
        for (int r = 0; r < w->DBGridEh1->rowCount(); ++r)
            if (w->DBGridEh1->item(r, 0)->data(Qt::UserRole).toString() == table)
                w->DBGridEh1->setCurrentCell(r, 0);
        EXPECT_EQ(w->CurrentTable, table);
        w->tbHZ->click();
        return w;
    }
};

}  // namespace

TEST_P(FinderBatchTest, EachListedReportPostsThroughItsWindowAndARefusalLeavesOnlyItself)
{
    testkit::ChildTabs tabs(*dm);
    store("BYD", "O1", 2, "Y2", "", 2, 5);
    store("BYD", "O2", 3, "Y1", "B1", 4, 8, "");
    store("BYD", "O3", 4, "Y1", "B2", 5, 8);
    store("BSD", "L1", 5, "Y2", "", 3, 5);

    auto overflow = finder("BYD_ZB");
    ASSERT_EQ(overflow->frame->table().count(), 3);
    prompter.clear();
    prompter.answerYes();
    overflow->btAuditALLClick();
    EXPECT_EQ(prompter.texts(), (QStringList{"您确信要执行全部审核通过吗?", "请先填写[库管员]！"}))
        << "no success notice while in bulk";
    EXPECT_EQ(states("BYD"), "O1:T O2:F O3:T");
    EXPECT_EQ(stock(), "Y1/B2=5/5 Y2/=12/12") << "the refused report moved nothing";
    EXPECT_TRUE(dm->ShowPostMessages);

    auto loss = finder("BSD_ZB");
    prompter.clear();
    prompter.answerYes();
    loss->btAuditALLClick();
    EXPECT_EQ(prompter.texts(), QStringList{"您确信要执行全部审核通过吗?"});
    EXPECT_EQ(states("BSD"), "L1:T");
    EXPECT_EQ(stock(), "Y1/B2=5/5 Y2/=9/9");

    // Unapproving the overflows: the approved two go back, the pending one is not opened.
    prompter.clear();
    prompter.answerYes();
    overflow->btCancelALLClick();
    EXPECT_EQ(prompter.texts(), QStringList{"您确信要执行全部取消审核吗?"});
    EXPECT_EQ(states("BYD"), "O1:F O2:F O3:F");
    EXPECT_EQ(stock(), "Y1/B2=0/0 Y2/=7/7");
    EXPECT_TRUE(dm->ShowPostMessages);
    EXPECT_EQ(overflow->frame->table().value(0, "SHMC").toString(), "待审核") << "searched again";
}

// The redemption is a kind whose window is a dialog of its own: the batch approves and unapproves
// each listed one through that dialog without running it, the one over the member's points is
// refused with its message, and no dialog waits for a user.
TEST_P(FinderBatchTest, RedemptionsPostThroughTheirDialogWithoutShowingIt)
{
    testkit::ChildTabs tabs(*dm);
    RegisterRedemptionWindow();
    db::exec(conn(), "insert into BM_WLDW (BM, MC, JP, DWLX, LLBM, QY_FLAG, LJJF, DXJF, SYJF) values "
                     "('M1', '李四', 'LS', 3, 'D1', 'T', 230, 30, 200), ('M2', '赵六', 'ZL', 3, 'D1', 'T', 100, 0, 100)");
    const auto redemption = [this](const char* id, int day, const char* member, double points) {
        db::exec(conn(), "insert into DFD_ZB (ID, RQ, BMBM, BMMC, DWBM, DWMC, DXJF, DXNR, JBRBM, JBRMC, ZDR, SH) values "
                         "(:id, :rq, 'D1', '门店', :m, :m, :p, '保温杯', 'E0', '张三', '张三', 'F')",
                 {{"id", id}, {"rq", QDateTime(QDate(2024, 3, day), QTime(9, 0))}, {"m", member}, {"p", points}});
    };
    redemption("F1", 2, "M1", 120);
    redemption("F2", 3, "M2", 150);
    redemption("F3", 4, "M1", 50);
    const auto points = [this](const char* member) {
        db::Query q(conn(), "select DXJF, SYJF from BM_WLDW where BM=:bm");
        q.bind("bm", QString(member)).exec();
        return q.next() ? QString("%1/%2").arg(q.value(0).toDouble()).arg(q.value(1).toDouble()) : QString("none");
    };
    QStringList shown;
    std::function<void(QWidget*)> closeNext = [&](QWidget* w) {
        shown << QString::fromLatin1(w->metaObject()->className());
        w->close();
        testkit::onNextModal(closeNext);
    };
    testkit::onNextModal(closeNext);

    auto w = finder("DFD_ZB");
    ASSERT_EQ(w->frame->table().count(), 3);
    prompter.clear();
    prompter.answerYes();
    w->btAuditALLClick();
    // The redemption tells its own outcome always, in bulk too.
    EXPECT_EQ(prompter.texts(), (QStringList{"您确信要执行全部审核通过吗?", "审核通过成功！",
                                             "审核通过失败！原因：[兑现积分]不能大于[剩余积分]！", "审核通过成功！"}));
    EXPECT_TRUE(shown.isEmpty()) << shown.join(' ').toStdString();
    EXPECT_EQ(states("DFD"), "F1:T F2:F F3:T");
    EXPECT_EQ(points("M1"), "200/30");
    EXPECT_EQ(points("M2"), "0/100");
    EXPECT_TRUE(dm->ShowPostMessages);
    EXPECT_EQ(w->frame->table().value(0, "SHMC").toString(), "已审核") << "searched again";

    prompter.clear();
    prompter.answerYes();
    w->btCancelALLClick();
    EXPECT_EQ(prompter.texts(), (QStringList{"您确信要执行全部取消审核吗?", "取消审核成功！", "取消审核成功！"}))
        << "the pending F2 is not opened";
    EXPECT_TRUE(shown.isEmpty()) << shown.join(' ').toStdString();
    EXPECT_EQ(states("DFD"), "F1:F F2:F F3:F");
    EXPECT_EQ(points("M1"), "30/200");
    testkit::cancelPendingModals();
}

INSTANTIATE_BOTH_KINDS(FinderBatchTest);
