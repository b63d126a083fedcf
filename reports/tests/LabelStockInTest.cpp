// The label and price-tag windows take the ticked lines of a stock-in through the real line
// chooser: the lines the user ticks there, in the document's line order, a label for each unit
// received (whole units), one tag per line.
#include "ReportWindows.h"

#include "ChildTabs.h"
#include "DataModuleTest.h"
#include "Modal.h"
#include "db/Db.h"
#include "lists/Pickers.h"
#include "print/PrintLabelForms.h"
#include "ui/DataGrid.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "CX_RKDForm.h"

namespace {

// Stock-in R1 with three lines whose numbers run against their entry order, one of them a
// fraction received; the line of another stock-in ticked by an earlier choice.
class LabelStockInTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        tabs = std::make_unique<testkit::ChildTabs>(*dm);
        dm->OperatorCode = "0001";
        dm->OperatorDept = "01";
        db::exec(conn(), "delete from BM_BM");
        db::exec(conn(), "insert into BM_BM (BM, MC, CC, LX, QY_FLAG) values ('01', '本店', 0, '门店', 'T')");
        db::exec(conn(), "insert into BM_YP (BM, MC, GG, TM, QY_FLAG, PFJ, LSJ, HYJ) values "
                         "('Y1', '阿莫西林', '0.25g', '6901', 'T', 1, 2, 3), ('Y2', '阿司匹林', '0.1g', null, 'T', 4, 5, 6), "
                         "('Y3', '板蓝根', '10g', '6903', 'T', 7, 8, 9)");
        db::exec(conn(), "insert into YP_PRICE (BMBM, YPBM, PFJ, LSJ, HYJ) values ('01', 'Y3', 7.5, 8.5, 9.5)");
        db::exec(conn(), "insert into RKD_ZB (ID, RQ, SH, DWBM, DWMC, BMBM, BMMC) values "
                         "('R1', '2024-05-01 00:00:00', 'T', 'G1', '甲供应商', '01', '本店'), "
                         "('R2', '2024-05-02 00:00:00', 'T', 'G1', '甲供应商', '01', '本店')");
        db::exec(conn(), "insert into RKD_MX (ID, NB, XH, YPBM, YPMC, SL) values "
                         "('R1', 1, 3, 'Y1', '阿莫西林', 4), ('R1', 2, 1, 'Y2', '阿司匹林', 2.5), ('R1', 3, 2, 'Y3', '板蓝根', 6)");
        db::exec(conn(), "insert into RKD_MX (ID, NB, XH, YPBM, YPMC, SL, FLAG) values ('R2', 1, 1, 'Y1', '阿莫西林', 9, 'T')");
        RegisterReportWindows();
    }
    void TearDown() override
    {
        testkit::cancelPendingModals();
        Pickers::Unregister("TFormCX_RKD");
        tabs.reset();
        DataModuleTest::TearDown();
    }
    // Types the number into the chooser, ticks the lines of these medicines (by a user's click on
    // the tick column) and confirms.
    void chooseLines(const QString& number, const QStringList& medicines)
    {
        testkit::onNextModal([number, medicines](QWidget* m) {
            auto* w = qobject_cast<TFormCX_RKD*>(m);
            if (!w) {
                m->close();
                return;
            }
            w->Edit1->setFocus();
            QTest::keyClicks(w->Edit1, number);
            QTest::keyClick(w->Edit1, Qt::Key_Return);
            QAbstractItemModel* model = w->DBGridEh1->view()->model();
            for (int r = 0; r < w->lines().count(); ++r)
                if (medicines.contains(w->lines().value(r, "YPBM").toString()))
                    model->setData(model->index(r, w->DBGridEh1->columnOf("FLAG")), Qt::Checked, Qt::CheckStateRole);
            w->tbChoice->click();
        });
    }
    static QStringList rows(TPrintListForm& w)
    {
        QStringList out;
        for (int r = 0; r < w.SQL_TMDY.count(); ++r)
            out << w.SQL_TMDY.value(r, "YPBM").toString() + u'=' + w.SQL_TMDY.value(r, "SL").toString() + u'@' +
                       QString::number(w.SQL_TMDY.value(r, "LSJ").toDouble());
        return out;
    }
    std::unique_ptr<testkit::ChildTabs> tabs;
};

TEST_P(LabelStockInTest, TheTickedLinesComeInLineOrder)
{
    const struct {
        const char* name;
        bool tags;
        QStringList ticked;
        QStringList want;  // code=SL@retail price
    } cases[] = {
        // Labels: the received quantity in whole units; the department's price where it has one.
        {"labels", false, {"Y1", "Y2", "Y3"}, {"Y2=2@5", "Y3=6@8.5", "Y1=4@2"}},
        {"labels, two ticked", false, {"Y1", "Y3"}, {"Y3=6@8.5", "Y1=4@2"}},
        // Tags: one for each line, whatever was received.
        {"tags", true, {"Y1", "Y2", "Y3"}, {"Y2=1@5", "Y3=1@8.5", "Y1=1@2"}},
        {"nothing ticked", true, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        db::exec(conn(), "update RKD_MX set FLAG = null where ID = 'R1'");
        std::unique_ptr<TPrintListForm> w;
        if (c.tags)
            w = std::make_unique<TFormPrintJQ>(nullptr, *dm);
        else
            w = std::make_unique<TFormPrintTM>(nullptr, *dm);
        w->show();
        chooseLines("R1", c.ticked);
        w->btReference->click();
        EXPECT_EQ(rows(*w), c.want);
        EXPECT_EQ(prompter.texts(), QStringList()) << prompter.texts().join('|').toStdString();
        w->close();
    }
}

// Rows already in the list stay; the chooser's 退出 adds nothing.
TEST_P(LabelStockInTest, ExtractsAppendAndACancelledChoiceAddsNothing)
{
    db::exec(conn(), "insert into YP_TMDY (ID, XH, YPBM, SL) values ('0001', 1, 'Y3', 2)");
    TFormPrintTM w(nullptr, *dm);
    // The tab's area stands for the main window: a letter acts only in a window shown.
    tabs->area.show();
    w.show();
    ASSERT_EQ(w.SQL_TMDY.count(), 1);
    chooseLines("R2", {});  // its line comes ticked from an earlier choice
    // By its letter, as a user starts it.
    QTest::keyClick(w.DBGridEh1->view(), Qt::Key_K, Qt::AltModifier);
    ASSERT_EQ(w.SQL_TMDY.count(), 2);
    EXPECT_EQ(w.SQL_TMDY.value(0, "YPBM").toString(), "Y3");
    EXPECT_EQ(w.SQL_TMDY.value(1, "YPBM").toString(), "Y1");
    EXPECT_EQ(w.SQL_TMDY.value(1, "SL").toInt(), 9);
    EXPECT_EQ(w.SQL_TMDY.value(1, "YPTM").toString(), "6901") << "the medicine's barcode";

    testkit::onNextModal([](QWidget* m) {
        if (auto* r = qobject_cast<TFormCX_RKD*>(m))
            r->tbExit->click();
        else
            m->close();
    });
    w.btReference->click();
    EXPECT_EQ(w.SQL_TMDY.count(), 2);
    EXPECT_TRUE(w.SaveList(true));
    EXPECT_EQ(db::scalar(conn(), "select count(*) from YP_TMDY where ID = '0001'").toInt(), 2);
}

INSTANTIATE_BOTH_KINDS(LabelStockInTest);

}  // namespace
