#include "QC_KCDForm.h"

#include "DataModuleTest.h"
#include "db/Db.h"
#include "ui/DataGrid.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QTableView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

using purchasing::TFormQC_KCD;

// An opening stock window on a set with two departments and a moving-average medicine.
class OpeningStockFormTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->OperatorName = "张三";
        dm->OperatorCode = "E0";
        dm->OperatorDept = "D1";
        dm->MachineCode = "01";
        dm->SessionDate = QDate(2024, 1, 1);
        dm->Settings.PriceDecimals = 2;
        db::exec(conn(), "insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG) values ('D1', '门店', '*', 0, '自营', 'T'), "
                         "('D2', '二店', '*', 0, '自营', 'T')");
        db::exec(conn(), "insert into BM_YP (BM, MC, QY_FLAG, YXQX, CB_FLAG) values ('Y2', '阿司匹林', 'T', 0, 'M')");
    }
    void open(TFormQC_KCD& w, const QString& id)
    {
        w.Edit_ID->setText(id);
        w.Edit_IDExit();
    }
    void fillLine(TFormQC_KCD& w, int row)
    {
        RowSet& l = w.document().lines();
        l.setValue(row, "YPBM", "Y2");
        l.setValue(row, "YPMC", "阿司匹林");
        l.setValue(row, "CB", "M");
        l.setValue(row, "CKBM", "K1");
        l.setValue(row, "CKMC", "常温库");
        l.setValue(row, "SL", 10);
        l.setValue(row, "JE", 80);
    }
    QString stock()
    {
        db::Query q(conn(), "select BMBM, KCSL, KCJE from KC_KCDTB");
        q.exec();
        return q.next() ? QString("%1:%2/%3").arg(q.value(0).toString()).arg(q.value(1).toDouble()).arg(q.value(2).toDouble())
                        : QString("none");
    }
};

}  // namespace

// A new document takes the operator's department and one empty line; saved, approved and
// unapproved through the window's buttons, whose states follow; the department box and the
// editable columns lock while approved.
TEST_P(OpeningStockFormTest, NewDocumentThroughItsLifeCycle)
{
    TFormQC_KCD w(nullptr, *dm, false);
    EXPECT_FALSE(w.btOK->isEnabled());
    EXPECT_FALSE(w.tbPrint->isVisible());
    open(w, "Q1");
    ASSERT_TRUE(w.document().isNew());
    EXPECT_EQ(w.document().headerValue("BMBM").toString(), "D1");
    EXPECT_EQ(w.document().headerValue("BMMC").toString(), "门店");
    EXPECT_EQ(w.cbBM->currentData().toString(), "D1");
    EXPECT_EQ(w.stZDR->text(), "张三");
    EXPECT_EQ(w.document().lines().count(), 1);
    EXPECT_TRUE(w.btOK->isEnabled());
    EXPECT_FALSE(w.btNotOK->isEnabled());

    // Another department, a note, a line.
    w.cbBM->setCurrentIndex(w.cbBM->findData("D2"));
    w.cbBMChange();
    w.Memo_BZ->setPlainText("第一行\n第二行");
    fillLine(w, 0);
    w.tbSaveClick();
    EXPECT_EQ(prompter.texts(), QStringList{"保存成功！"});
    EXPECT_EQ(db::scalar(conn(), "select BMMC from QCKCD_ZB where ID='Q1'").toString(), "二店");
    EXPECT_EQ(db::scalar(conn(), "select BZ from QCKCD_ZB where ID='Q1'").toString(), "第一行\n第二行");

    prompter.clear();
    w.btOKClick();
    EXPECT_EQ(prompter.texts(), QStringList{"审核通过成功！"});
    EXPECT_EQ(stock(), "D2:10/80");
    EXPECT_FALSE(w.btOK->isEnabled());
    EXPECT_TRUE(w.btNotOK->isEnabled());
    EXPECT_FALSE(w.cbBM->isEnabled());
    EXPECT_EQ(w.stSHR->text(), "张三");
    EXPECT_FALSE(w.RunCommand(801) && w.document().lines().count() == 0) << "no line goes once approved";
    EXPECT_EQ(w.document().lines().count(), 1);
    EXPECT_TRUE(w.RunCommand(502)) << "the command is taken";
    EXPECT_TRUE(w.document().approved()) << "and does not unapprove";

    prompter.clear();
    w.tbDeleteClick();
    EXPECT_EQ(prompter.texts(), QStringList{"该单已审核通过，不能删除！"});

    prompter.clear();
    w.btNotOKClick();
    EXPECT_EQ(prompter.texts(), QStringList{"取消审核成功！"});
    EXPECT_EQ(stock(), "D2:0/0");
    EXPECT_TRUE(w.cbBM->isEnabled());

    prompter.clear();
    prompter.answerYes();
    w.tbDeleteClick();
    EXPECT_EQ(prompter.texts(), (QStringList{"您确信要删除该单吗?", "删除成功！"}));
    EXPECT_EQ(db::scalar(conn(), "select count(*) from QCKCD_ZB").toInt(), 0);
    EXPECT_EQ(w.Edit_ID->text(), "");
}

// A stored document shows its footers; closing with unsaved edits asks, and No keeps the window.
TEST_P(OpeningStockFormTest, LoadingClosingAndTheOpener)
{
    db::exec(conn(), "insert into QCKCD_ZB (ID, RQ, BMBM, BMMC, ZDR, SH) values ('S1', '2024-01-01 00:00:00', 'D1', "
                     "'门店', '张三', 'F')");
    db::exec(conn(), "insert into QCKCD_MX (ID, NB, XH, YPBM, YPMC, CB, CKBM, CKMC, SCPH, RKPH, SL, JE) values "
                     "('S1', 1, 1, 'Y2', '阿司匹林', 'M', 'K1', '常温库', '', '', 4, 20)");
    TFormQC_KCD w(nullptr, *dm, false);
    open(w, "S1");
    ASSERT_TRUE(w.document().isOpen());
    EXPECT_FALSE(w.document().isNew());
    EXPECT_EQ(w.grid().footerText(w.grid().columnOf("SL")), "4");

    w.Memo_BZ->setPlainText("改");
    prompter.answerNo();
    QCloseEvent refused;
    QCoreApplication::sendEvent(&w, &refused);
    EXPECT_FALSE(refused.isAccepted());
    EXPECT_EQ(prompter.texts(), QStringList{"数据还没有保存，您确信要退出吗？"});

    // The grid's own Insert key adds no line.
    QKeyEvent insert(QEvent::KeyPress, Qt::Key_Insert, Qt::NoModifier);
    QCoreApplication::sendEvent(w.grid().view(), &insert);
    EXPECT_EQ(w.document().lines().count(), 1);
    w.Memo_BZ->setPlainText("");
}

INSTANTIATE_BOTH_KINDS(OpeningStockFormTest);
