// The stock keeper's tools around the stock rows: the stock-row editor, the missed-items lists and
// the cost-difference adjustment's window.
#include "InventoryWindows.h"
#include "KC_KCTZForm.h"
#include "KC_LPMXForm.h"
#include "KC_TZDForm.h"

#include "DataModuleTest.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "ui/DataGrid.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolBar>

using namespace inventory;

namespace {

// A store D1 with warehouses K1 and K2 (K3 of another store D2), keeper E0; Y1 has a shelf life,
// Y2 has none.
class StockToolsWindowTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->OperatorName = "张三";
        dm->OperatorCode = "E0";
        dm->OperatorDept = "D1";
        dm->MachineCode = "01";
        dm->SessionDate = QDate(2024, 3, 1);
        dm->Settings.PriceDecimals = 2;
        dm->Settings.QtyDecimals = 2;
        // A clerk of both stores, whose rights count (the administrator has every one).
        dm->LoginName = "clerk";
        dm->DeptRights = "'D1','D2'";
        dm->OtherRights = "'KCTZ'";
        dm->BillRights = "'TZD1','TZD2','TZD6','TZD7'";
        db::exec(conn(), "insert into BM_YPLB (BM, MC, FL, CC, QY_FLAG) values ('01', '西药', '*', 0, 'T'), "
                         "('02', '中药', '*', 0, 'T')");
        db::exec(conn(), "insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG) values ('D1', '门店', '*', 0, '自营', 'T'), "
                         "('D2', '二店', '*', 0, '自营', 'T')");
        db::exec(conn(), "insert into BM_CK (BM, MC, BMBM, QY_FLAG) values ('K1', '常温库', 'D1', 'T'), "
                         "('K2', '阴凉库', 'D1', 'T'), ('K3', '冷库', 'D2', 'T')");
        db::exec(conn(), "insert into BM_YG (BM, MC, BMBM, QY_FLAG) values ('E0', '张三', 'D1', 'T')");
        db::exec(conn(), "insert into BM_YP (BM, MC, LB, QY_FLAG, YXQX, CB_FLAG, HWBH) values "
                         "('Y1', '阿莫西林', '01', 'T', 360, 'A', 'A-1'), ('Y2', '阿司匹林', '02', 'T', 0, 'A', 'B-1')");
    }
    void stock(const char* ypbm, const char* scph, const char* rkph, double kcsl, double kcje, double cbjj,
               const char* ck = "K1", int yxqx = 0, const QDate& yxqz = {}, const char* hwbh = "")
    {
        db::exec(conn(), "insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH, KCSL, KYSL, YDSL, JCSL, JRSL, KCJE, "
                         "CBJJ, YXQX, YXQZ, HWBH) values ('D1', :ck, '常温库', :yp, :ph, :rk, :sl, :sl, 0, 0, 0, :je, :cb, "
                         ":qx, :qz, :hw)",
                 {{"ck", ck}, {"yp", ypbm}, {"ph", scph}, {"rk", rkph}, {"sl", kcsl}, {"je", kcje}, {"cb", cbjj},
                  {"qx", yxqx}, {"qz", yxqz.isValid() ? QVariant(QDateTime(yxqz, QTime(0, 0))) : QVariant()},
                  {"hw", hwbh}});
    }
    // A row as "KCSL/KYSL/KCJE/CBJJ".
    QString row(const char* ypbm, const char* scph, const char* rkph = "R1")
    {
        db::Query q(conn(), "select KCSL, KYSL, KCJE, CBJJ from KC_KCDTB where YPBM=:yp and SCPH=:ph and RKPH=:rk");
        q.bind("yp", ypbm).bind("ph", scph).bind("rk", rkph).exec();
        if (!q.next())
            return "none";
        QStringList f;
        for (int i = 0; i < 4; ++i)
            f << QString::number(q.value(i).toDouble());
        return f.join('/');
    }
    // The editor as the stock reports open it, over their window.
    std::unique_ptr<TFormKC_KCTZ> editor(const char* batch = "B1", const char* drug = "Y1")
    {
        if (!caller)
            caller = std::make_unique<QWidget>();
        return std::unique_ptr<TFormKC_KCTZ>(
            TFormKC_KCTZ::CreateFor(caller.get(), *dm, "D1", "门店", "K1", "常温库", drug, "阿莫西林", batch));
    }
    void TearDown() override
    {
        caller.reset();
        DataModuleTest::TearDown();
    }
    std::unique_ptr<QWidget> caller;
};

}  // namespace

// While typing: the quantity moves the available quantity and the value, the borrowed quantity
// only the available one, a typed value nothing else; the save writes the row and one log entry
// naming before and after.
TEST_P(StockToolsWindowTest, TheEditorKeepsTheDerivedFiguresInStepAndLogsTheSave)
{
    stock("Y1", "B1", "R1", 10, 20, 2, "K1", 360, QDate(2025, 1, 1));
    auto w = editor();
    ASSERT_NE(w, nullptr) << prompter.texts().join('|').toStdString();
    EXPECT_EQ(w->windowTitle(), "库存调整[部门:门店][仓库:常温库][品名:阿莫西林]");
    EXPECT_EQ(w->lbMessage->text(), "可用数量=库存数量-预订数量-借出数量+借入数量");
    EXPECT_TRUE(w->DBEdit1->isReadOnly());
    struct Step {
        const char* field;
        const char* typed;
        const char* after;  // KCSL/KYSL/KCJE/CBJJ
    };
    const Step steps[] = {
        {"KCSL", "15", "15/15/30/2"},
        {"JRSL", "3", "15/18/30/2"},
        {"KCJE", "31", "15/18/31/2"},
        {"CBJJ", "2.5", "15/18/37.5/2.5"},
        {"KCSL", "abc", "15/18/37.5/2.5"},
    };
    const auto figures = [&] {
        QStringList f;
        for (const char* c : {"KCSL", "KYSL", "KCJE", "CBJJ"})
            f << QString::number(w->rows().value(0, c).toDouble());
        return f.join('/');
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.field + std::string(" ") + s.typed);
        w->FieldEntered(s.field, s.typed);
        EXPECT_EQ(figures(), s.after);
    }
    EXPECT_EQ(row("Y1", "B1"), "10/10/20/2") << "nothing written before the save";
    prompter.clear();
    w->BitBtn1Click();
    EXPECT_EQ(prompter.texts(), QStringList{"保存成功！"});
    EXPECT_EQ(row("Y1", "B1"), "15/18/37.5/2.5");
    const QString log = db::scalar(conn(), "select CONTENT from GG_LOG where BM='E0'").toString();
    EXPECT_TRUE(log.contains("KCSL 10→15") && log.contains("KCJE 20→37.5") && log.contains("[D1][K1][Y1][B1/R1]"))
        << log.toStdString();
}

// By keys: a typed quantity, Enter on to the next field, Alt+S saves.
TEST_P(StockToolsWindowTest, TheEditorSavesByItsKeys)
{
    stock("Y1", "B1", "R1", 10, 20, 2, "K1", 360, QDate(2025, 1, 1));
    auto w = editor();
    ASSERT_NE(w, nullptr);
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    w->DBEdit2->setFocus();
    w->DBEdit2->selectAll();
    QTest::keyClicks(w->DBEdit2, "12");
    QTest::keyClick(w->DBEdit2, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), w->DBEdit3);
    prompter.clear();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier);
    EXPECT_EQ(prompter.texts(), QStringList{"保存成功！"});
    EXPECT_EQ(row("Y1", "B1"), "12/12/24/2");
}

// Without a batch every batch of the warehouse comes, with the warning; the picker follows the
// current row and writes only into it; a deletion asks nothing and is logged; a row without shelf
// life hides the picker.
TEST_P(StockToolsWindowTest, TheEditorOverSeveralRowsKeepsEachExpiry)
{
    stock("Y1", "B1", "R1", 1, 2, 2, "K1", 360, QDate(2025, 1, 1));
    stock("Y1", "B2", "R1", 3, 6, 2, "K1", 360, QDate(2026, 1, 1));
    stock("Y1", "B3", "R1", 0, 0, 2, "K1", 0);
    auto w = editor("");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->rows().count(), 3);
    EXPECT_EQ(w->lbMessage->text(), "共3条记录,有异常,请点击“-”按钮删除多余记录!");
    EXPECT_EQ(w->DateTimePicker_RQ->date(), QDate(2025, 1, 1));
    w->setCurrentRow(1);
    EXPECT_EQ(w->DateTimePicker_RQ->date(), QDate(2026, 1, 1));
    w->DateTimePicker_RQ->setDate(QDate(2027, 2, 2));
    w->setCurrentRow(2);
    EXPECT_TRUE(w->DateTimePicker_RQ->isHidden());
    w->setCurrentRow(0);
    EXPECT_FALSE(w->DateTimePicker_RQ->isHidden());
    EXPECT_EQ(w->DateTimePicker_RQ->date(), QDate(2025, 1, 1));
    w->setCurrentRow(2);
    prompter.clear();
    w->navDeleteClick();
    EXPECT_TRUE(prompter.texts().isEmpty());
    EXPECT_EQ(w->lbMessage->text(), "共2条记录,有异常,请点击“-”按钮删除多余记录!");
    w->BitBtn1Click();
    EXPECT_EQ(prompter.texts(), QStringList{"保存成功！"});
    EXPECT_EQ(db::scalar(conn(), "select YXQZ from KC_KCDTB where SCPH='B1'").toDate(), QDate(2025, 1, 1));
    EXPECT_EQ(db::scalar(conn(), "select YXQZ from KC_KCDTB where SCPH='B2'").toDate(), QDate(2027, 2, 2));
    EXPECT_EQ(row("Y1", "B3"), "none");
    EXPECT_EQ(db::scalar(conn(), "select count(*) from GG_LOG where BM='E0'").toInt(), 2);
}

// A row another user changed meanwhile fails the whole save; the edits stay and a later save
// after a fresh start writes.
TEST_P(StockToolsWindowTest, TheEditorsSaveFailsWholeOnAConcurrentChange)
{
    stock("Y1", "B1", "R1", 10, 20, 2);
    stock("Y1", "B2", "R1", 5, 10, 2);
    auto w = editor("");
    ASSERT_NE(w, nullptr);
    w->FieldEntered("KCSL", "11");
    w->setCurrentRow(1);
    w->FieldEntered("KCSL", "6");
    db::exec(conn(), "update KC_KCDTB set KCSL=7 where SCPH='B2'");
    prompter.clear();
    w->BitBtn1Click();
    ASSERT_EQ(prompter.texts().size(), 1);
    EXPECT_TRUE(prompter.texts()[0].startsWith("保存失败！原因：")) << prompter.texts()[0].toStdString();
    EXPECT_EQ(row("Y1", "B1"), "10/10/20/2");
    EXPECT_EQ(db::scalar(conn(), "select count(*) from GG_LOG").toInt(), 0);
    EXPECT_EQ(w->rows().value(0, "KCSL").toDouble(), 11);
}

// The editor checks its rights itself: without KCTZ or without the cost right nothing opens.
TEST_P(StockToolsWindowTest, TheEditorOpensOnlyWithItsRights)
{
    stock("Y1", "B1", "R1", 10, 20, 2);
    struct Case {
        const char* name;
        const char* rights;
        bool hideCost;
        bool opens;
    };
    const Case cases[] = {
        {"both", "'KCTZ'", false, true},
        {"no KCTZ", "'SEE_CB'", false, false},
        {"no cost right", "'KCTZ'", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dm->OtherRights = c.rights;
        dm->Settings.HideCost = c.hideCost;
        prompter.clear();
        auto w = editor();
        EXPECT_EQ(w != nullptr, c.opens);
        EXPECT_EQ(prompter.texts().isEmpty(), c.opens);
    }
}

// The first list: medicines of the warehouse without a preparation-list row, per medicine and
// location, zero stock too; the second: stock rows without a line of the document's medicine and
// production batch (the receipt batch not compared), the medicine's own location filtered.
TEST_P(StockToolsWindowTest, TheMissedItemsListsShowWhatNobodyCounted)
{
    stock("Y1", "B1", "R1", 2, 4, 2, "K1", 0, {}, "L1");
    stock("Y1", "B2", "R1", 3, 6, 2, "K1", 0, {}, "L2");
    stock("Y1", "B3", "R1", 0, 0, 2, "K1", 0, {}, "L2");
    stock("Y2", "C1", "R1", 0, 0, 1, "K1", 0, {}, "L1");
    stock("Y2", "C1", "R9", 4, 4, 1, "K2", 0, {}, "L1");
    const auto list = [](const RowSet& r, std::initializer_list<const char*> columns) {
        QStringList out;
        for (int i = 0; i < r.count(); ++i) {
            QStringList f;
            for (const char* c : columns)
                f << r.value(i, c).toString();
            out << f.join(' ');
        }
        return out;
    };
    {
        auto w = std::unique_ptr<TFormKC_LPMX1>(TFormKC_LPMX1::CreateFor(nullptr, *dm, "D1", "K1"));
        EXPECT_EQ(w->windowTitle(), "漏盘药品明细表");
        EXPECT_EQ(w->rows().count(), 0) << "empty until 汇总";
        w->btSumClick();
        EXPECT_EQ(list(w->rows(), {"BM", "HWBH"}), (QStringList{"Y1 L1", "Y1 L2", "Y2 L1"}));
        EXPECT_EQ(w->rows().value(1, "KCSL").toDouble(), 3);
        db::exec(conn(), "insert into PDD_FB (CKBM, NB, XH, YPBM, SPSL) values ('K1', 1, 1, 'Y2', 0)");
        w->Edit_HWBH->setText("L");
        w->btSumClick();
        EXPECT_EQ(list(w->rows(), {"BM", "HWBH"}), (QStringList{"Y1 L1", "Y1 L2"})) << "counted at 0 is not missed";
        w->cbLB->setCurrentIndex(w->cbLB->findData("02"));
        w->btSumClick();
        EXPECT_EQ(w->rows().count(), 0);
    }
    db::exec(conn(), "insert into PDD_ZB (ID, BMBM, CKBM, SH) values ('P1', 'D1', 'K1', 'F')");
    db::exec(conn(), "insert into PDD_MX (ID, NB, XH, YPBM, SCPH, RKPH) values ('P1', 1, 1, 'Y1', 'B1', 'R7'), "
                     "('P1', 2, 2, 'Y1', 'B9', 'R1')");
    auto w = std::unique_ptr<TFormKC_LPMX2>(TFormKC_LPMX2::CreateFor(nullptr, *dm, "P1", "D1", "K1"));
    w->btSumClick();
    EXPECT_EQ(list(w->rows(), {"BM", "SCPH"}), (QStringList{"Y1 B2", "Y1 B3", "Y2 C1"}));
    w->Edit_HWBH->setText("A");
    w->btSumClick();
    EXPECT_EQ(list(w->rows(), {"BM", "SCPH"}), (QStringList{"Y1 B2", "Y1 B3"})) << "the medicine's own location";
}

// The adjustment's window: the department's warehouses, a warehouse chosen generates its lines,
// another rebuilds from 1, a cleared one leaves none; lines are never inserted or removed by hand;
// approval takes the values out and the date box follows ChangeBillRQ.
TEST_P(StockToolsWindowTest, TheAdjustmentWindowGeneratesOnEveryWarehouseChoice)
{
    stock("Y1", "B1", "R1", 0, 5, 2, "K1");
    stock("Y2", "C1", "R1", 0, 1.5, 1, "K1");
    stock("Y2", "C2", "R1", 0, 3, 1, "K2");
    TFormKC_TZD w(nullptr, *dm, false);
    w.Edit_ID->setText("T1");
    w.Edit_IDExit();
    ASSERT_TRUE(w.document().isOpen());
    EXPECT_EQ(w.document().headerValue("BMBM").toString(), "D1");
    EXPECT_EQ(w.cbCK->count(), 2);
    EXPECT_FALSE(w.DateRQ->isEnabled()) << "no ChangeBillRQ";
    const auto choose = [&](const char* code) {
        w.cbCK->setCurrentIndex(w.cbCK->findData(code));
        w.WarehouseChosen();
    };
    const auto lines = [&] {
        QStringList out;
        const RowSet& l = w.document().lines();
        for (int r = 0; r < l.count(); ++r)
            out << l.value(r, "NB").toString() + " " + l.value(r, "YPBM").toString() + " " +
                       QString::number(l.value(r, "JE").toDouble());
        return out;
    };
    choose("K1");
    EXPECT_EQ(lines(), (QStringList{"1 Y1 5", "2 Y2 1.5"}));
    EXPECT_EQ(w.grid().columns()[w.grid().columnOf("JE")].footer.trimmed(), "6.50");
    choose("K2");
    EXPECT_EQ(lines(), QStringList{"1 Y2 3"});
    choose("");
    EXPECT_TRUE(lines().isEmpty());
    choose("K1");
    prompter.clear();
    w.RunCommand(801);
    w.navDeleteClick();
    if (QAction* a = w.navigator->findChild<QAction*>("navInsert")) {
        EXPECT_FALSE(a->isVisible());
    }
    EXPECT_EQ(lines().size(), 2);
    EXPECT_TRUE(prompter.texts().isEmpty());
    w.AuditDocument(true);
    EXPECT_EQ(db::scalar(conn(), "select SH from TZD_ZB where ID='T1'").toString(), "T")
        << prompter.texts().join('|').toStdString();
    EXPECT_EQ(row("Y1", "B1"), "0/0/0/2");
    EXPECT_EQ(row("Y2", "C1"), "0/0/0/1");

    dm->OtherRights = "'ChangeBillRQ'";
    TFormKC_TZD other(nullptr, *dm, false);
    other.Edit_ID->setText("T2");
    other.Edit_IDExit();
    EXPECT_TRUE(other.DateRQ->isEnabled());
}

INSTANTIATE_BOTH_KINDS(StockToolsWindowTest);
