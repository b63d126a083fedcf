#include "SalesWindows.h"
#include "XS_QDYHForm.h"
#include "XS_XSDForm.h"

#include "DataModuleTest.h"
#include "KeysIntoFocus.h"
#include "Modal.h"
#include "SellerLogin.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "ui/DataGrid.h"
#include "ui/WindowRegistry.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QTest>

namespace {

using sales::ManagerSignOff;

// A saved, unapproved note N1 of store S1 with three lines of 2 at 10.00 (13 % tax): two that may
// be discounted and one that may not; two managers of S1, one holding the price right SJTZ.
class ManagerSignOffTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        LogInAsSeller(*dm);
        dm->Settings.PriceDecimals = 2;
        dm->Settings.AmountDecimals = 2;
        dm->Settings.DiscountDecimals = 2;
        db::exec(conn(), "insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG, JYFW) values ('S1', '一店', '*', 0, '自营', 'T', '')");
        db::exec(conn(), "insert into BM_YG (BM, MC, QY_FLAG, BMBM, GW, QX_QT) values "
                         "('M1', '赵店长', 'T', 'S1', '负责人', '''XSTJ'',''SJTZ'''), "
                         "('M2', '钱店长', 'T', 'S1', '负责人', '''XSTJ''')");
        db::exec(conn(), "insert into XSD_ZB (ID, BMBM, SH, ZDZK, ZJE) values ('N1', 'S1', 'F', 100, 60)");
        const struct {
            int nb;
            const char* medicine;
            const char* dz;
        } lines[] = {{1, "Y1", "T"}, {2, "Y2", "T"}, {3, "Y3", "F"}};
        for (const auto& l : lines)
            db::exec(conn(),
                     "insert into XSD_MX (ID, NB, XH, YPBM, DZ, YJ, YJ_HS, RT, ZK, DJ, DJ_HS, XS, SL, JE, SE, HJ) "
                     "values ('N1', :nb, :nb, :yp, :dz, 10, 11.3, 13, 100, 10, 11.3, 2, 2, 20, 2.6, 22.6)",
                     {{"nb", l.nb}, {"yp", l.medicine}, {"dz", l.dz}});
    }
    void TearDown() override
    {
        WindowRegistry::Unregister("TFormSign");
        DataModuleTest::TearDown();
    }
    // The sign dialog, signing as the given employee when accepted.
    static void signWindowFor(const QString& code, const QString& name)
    {
        WindowRegistry::Register("TFormSign", [code, name](QWidget* owner, const QStringList& args) -> QWidget* {
            EXPECT_EQ(args, (QStringList{"S1", "负责人"}));
            auto* d = new QDialog(owner);
            d->setProperty("SignerCode", code);
            d->setProperty("SignerName", name);
            return d;
        });
    }
    static void signs() { testkit::onNextModal([](QWidget* d) { static_cast<QDialog*>(d)->accept(); }); }
    // The line's ZK DJ JE SE HJ as the window holds them (or as stored).
    static QString cells(const RowSet& lines, int row)
    {
        QStringList out;
        for (const char* c : {"ZK", "DJ", "JE", "SE", "HJ"})
            out << QString::number(lines.value(row, c).toDouble());
        return out.join(' ');
    }
    QString stored(int nb)
    {
        RowSet lines(conn());
        lines.Open("select * from XSD_MX where ID='N1' and NB=:nb", {{"nb", nb}});
        return cells(lines, 0);
    }
    QString storedHeader()
    {
        RowSet header(conn());
        header.Open("select QDR, ZDZK from XSD_ZB where ID='N1'");
        if (header.count() != 1)
            return "none";
        const QString signer = header.value(0, "QDR").toString();
        return (signer.isEmpty() ? QString("-") : signer) + ' ' + QString::number(header.value(0, "ZDZK").toDouble());
    }
    static void type(TFormXS_QDYH& w, int row, const char* field, const QString& text)
    {
        QAbstractItemModel* m = w.DBGridEh1->view()->model();
        m->setData(m->index(row, w.signOff().lines().columnIndex(field)), text);
    }
    static QString footer(TFormXS_QDYH& w, const char* field)
    {
        return w.DBGridEh1->footerText(w.DBGridEh1->columnOf(field));
    }
    // The window's re-pricing: the document discount 90, then line 3's price typed as 8.
    static void reprice(TFormXS_QDYH& w)
    {
        w.Edit_ZDZK->setText("90");
        w.ZDZKChange();
        type(w, 2, "DJ", "8");
    }
};

}  // namespace

// The manager's re-pricing: the document discount reaches the discountable lines only, a typed
// price recomputes its line, the footers follow, and nothing is stored before the sign-off, which
// then writes the signer, the header and every line.
TEST_P(ManagerSignOffTest, RepricedNoteIsWrittenBySignOff)
{
    TFormXS_QDYH w(nullptr, *dm, "N1", "S1");
    EXPECT_EQ(w.windowTitle(), "店长签单优惠 ( F1 -> 签单    F2 -> 整单折扣 )");
    EXPECT_EQ(footer(w, "YPBM"), "合  计");
    EXPECT_EQ(footer(w, "HJ"), "67.80");
    EXPECT_TRUE(w.DBGridEh1->columns()[w.DBGridEh1->columnOf("XS")].readOnly);
    EXPECT_FALSE(w.DBGridEh1->columns()[w.DBGridEh1->columnOf("ZK")].readOnly);
    EXPECT_FALSE(w.DBGridEh1->columns()[w.DBGridEh1->columnOf("SE")].visible);

    w.Edit_ZDZK->setText("90");
    w.ZDZKChange();
    const RowSet& lines = w.signOff().lines();
    EXPECT_EQ(cells(lines, 0), "90 9 18 2.34 20.34");
    EXPECT_EQ(cells(lines, 1), "90 9 18 2.34 20.34");
    EXPECT_EQ(cells(lines, 2), "100 10 20 2.6 22.6") << "DZ F keeps its discount";
    EXPECT_EQ(footer(w, "JE"), "56.00");
    type(w, 2, "DJ", "8");
    EXPECT_EQ(cells(lines, 2), "80 8 16 2.08 18.08") << "the typed price recomputes the line";
    EXPECT_EQ(footer(w, "HJ"), "58.76");
    EXPECT_EQ(footer(w, "XS"), "6");
    EXPECT_EQ(stored(1), "100 10 20 2.6 22.6") << "nothing stored yet";

    signWindowFor("M1", "赵店长");
    signs();
    prompter.clear();
    w.btSign->click();
    EXPECT_EQ(prompter.texts(), QStringList{});
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(storedHeader(), "赵店长 90");
    EXPECT_EQ(stored(1), "90 9 18 2.34 20.34");
    EXPECT_EQ(stored(2), "90 9 18 2.34 20.34");
    EXPECT_EQ(stored(3), "80 8 16 2.08 18.08");
}

// Every way a sign-off is refused writes nothing and keeps the window's edits: a cancelled
// signature, a signer without the right (named by GG_QX), a note approved or deleted meanwhile,
// a line changed by another user meanwhile (the claim rolled back with it).
TEST_P(ManagerSignOffTest, RefusedSignOffWritesNothing)
{
    const struct Case {
        const char* name;
        const char* signer;
        bool cancelled;
        const char* meanwhile;
        QString message;
    } cases[] = {
        {"cancelled", "M1", true, "", {}},
        {"no right", "M2", false, "",
         "对不起，您没有[售价调整权]！\r\r请在[系统维护->权限设置->其它]中设置！"},
        {"approved meanwhile", "M1", false, "update XSD_ZB set SH='T' where ID='N1'",
         "当前单据的审核状态已经发生变化，不能再执行该操作，请重新打开单据或进入再试！"},
        {"deleted meanwhile", "M1", false, "delete from XSD_ZB where ID='N1'",
         "保存失败！原因：单据已被其他用户修改或删除。"},
        {"line changed meanwhile", "M1", false, "update XSD_MX set BZQK='x' where ID='N1' and NB=2",
         "保存失败！原因：数据已被其他用户修改或删除["},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db::exec(conn(), "update XSD_ZB set SH='F' where ID='N1'");
        TFormXS_QDYH w(nullptr, *dm, "N1", "S1");
        reprice(w);
        w.show();
        if (*c.meanwhile)
            db::exec(conn(), c.meanwhile);
        const QString header = storedHeader();
        const QString line1 = stored(1);
        signWindowFor(c.signer, c.signer == QString("M1") ? "赵店长" : "钱店长");
        if (c.cancelled)
            testkit::onNextModal([](QWidget* d) { static_cast<QDialog*>(d)->reject(); });
        else
            signs();
        prompter.clear();
        w.btSign->click();
        if (c.message.isEmpty())
            EXPECT_EQ(prompter.count(), 0);
        else if (prompter.count() == 1)
            EXPECT_TRUE(prompter.last().text.startsWith(c.message)) << prompter.last().text.toStdString();
        else
            ADD_FAILURE() << prompter.texts().join('|').toStdString();
        EXPECT_TRUE(w.isVisible()) << "the window stays open";
        EXPECT_EQ(storedHeader(), header);
        EXPECT_EQ(stored(1), line1);
        EXPECT_EQ(cells(w.signOff().lines(), 0), "90 9 18 2.34 20.34") << "the edits are kept";
        EXPECT_TRUE(w.signOff().lines().HasPendingUpdates());
        db::exec(conn(), "delete from XSD_ZB");
        db::exec(conn(), "insert into XSD_ZB (ID, BMBM, SH, ZDZK, ZJE) values ('N1', 'S1', 'F', 100, 60)");
        db::exec(conn(), "update XSD_MX set BZQK=null");
    }
}

// Without the signature dialog in the build the window says so and writes nothing.
TEST_P(ManagerSignOffTest, NoSignatureDialogIsNamed)
{
    TFormXS_QDYH w(nullptr, *dm, "N1", "S1");
    reprice(w);
    prompter.clear();
    w.btSign->click();
    EXPECT_EQ(prompter.texts(), QStringList{"[密码签字]窗口尚未提供！"});
    EXPECT_EQ(storedHeader(), "- 100");
}

// After a refusal the same edits are signed by the manager who holds the right.
TEST_P(ManagerSignOffTest, RefusedSignerIsFollowedByOneWhoHoldsTheRight)
{
    TFormXS_QDYH w(nullptr, *dm, "N1", "S1");
    reprice(w);
    w.show();
    signWindowFor("M2", "钱店长");
    signs();
    w.btSign->click();
    EXPECT_EQ(storedHeader(), "- 100");
    signWindowFor("M1", "赵店长");
    signs();
    w.btSign->click();
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(storedHeader(), "赵店长 90");
    EXPECT_EQ(stored(3), "80 8 16 2.08 18.08");
}

// The window as its callers make it, by keys: Insert and Delete in the grid add and remove no
// line, F2 goes to the discount box, Enter takes it, F1 signs; Escape after edits leaves the
// stored note as it was.
TEST_P(ManagerSignOffTest, RegisteredWindowByKeys)
{
    RegisterSalesWindows();
    signWindowFor("M1", "赵店长");
    for (const bool signing : {false, true}) {
        SCOPED_TRACE(signing ? "F1" : "Escape");
        std::unique_ptr<QWidget> made(WindowRegistry::Create("TFormXS_QDYH", nullptr, {"N1", "S1"}));
        auto* w = qobject_cast<TFormXS_QDYH*>(made.get());
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(testkit::ShowActive(*w));
        QTableView* view = w->DBGridEh1->view();
        view->setFocus();
        QTest::keyClick(view, Qt::Key_Insert);
        QTest::keyClick(view, Qt::Key_Delete);
        EXPECT_EQ(w->signOff().lines().count(), 3);
        QTest::keyClick(view, Qt::Key_F2);
        EXPECT_EQ(QApplication::focusWidget(), w->Edit_ZDZK);
        testkit::TypeIntoFocus("90", Qt::Key_Return);
        EXPECT_EQ(cells(w->signOff().lines(), 1), "90 9 18 2.34 20.34");
        if (signing) {
            signs();
            QTest::keyClick(view, Qt::Key_F1);
            EXPECT_EQ(w->result(), QDialog::Accepted);
            EXPECT_EQ(storedHeader(), "赵店长 90");
        } else {
            QTest::keyClick(w, Qt::Key_Escape);
            EXPECT_FALSE(w->isVisible());
            EXPECT_EQ(w->result(), QDialog::Rejected);
            EXPECT_EQ(storedHeader(), "- 100");
            EXPECT_EQ(stored(1), "100 10 20 2.6 22.6");
        }
    }
}

// Command 430 of a note being written: the note saved as an approval saves it, the sign-off made
// with the note and its stock department, and the note read again with what the manager signed.
TEST_P(ManagerSignOffTest, TheNotesCommandSignsOffAndReadsTheNoteAgain)
{
    RegisterSalesWindows();
    dm->Settings.JSFS = "01";
    db::exec(conn(), "insert into BM_JSFS (BM, MC, LX, QY_FLAG) values ('01', '现金', 0, 'T')");
    db::exec(conn(), "insert into BM_WLDW (BM, MC, DWLX, QY_FLAG, LLBM, LLR) values ('K1', '甲客户', 4, 'T', 'S1', 'E0')");
    db::exec(conn(), "insert into BM_CK (BM, MC, CCTJ, BMBM, QY_FLAG) values ('S101', '一号库', '常温', 'S1', 'T')");
    db::exec(conn(), "insert into BM_YP (BM, MC, QY_FLAG, LSJ, JJ, RT, MJSL, CB_FLAG, YXQX, JLDW, DZ_FLAG, JF_FLAG, ZP_FLAG, LB) "
                     "values ('Y1', '阿莫西林', 'T', 15, 4.5, 0, 1, 'A', 0, '盒', 'T', 'T', 'F', '01')");
    db::exec(conn(), "insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH, KCSL, KYSL, YDSL, CBJJ, YXQX, HWBH, ZT) "
                     "values ('S1', 'S101', '一号库', 'Y1', 'B1', 'R1', 9, 9, 0, 4.5, 0, '', 0)");
    sales::TFormXS_XSD note(nullptr, *dm, false);
    note.Edit_ID->setText("S9");
    note.Edit_IDExit();
    note.cbBM->setCurrentIndex(note.cbBM->findData("S1"));
    note.DepartmentChosen();
    note.Edit_DWBM->setText("K1");
    note.Edit_DWBMExit();
    ASSERT_TRUE(note.InputYP("Y1", 1));
    QAbstractItemModel* m = note.grid().view()->model();
    m->setData(m->index(0, note.document().lines().columnIndex("XS")), "2");
    signWindowFor("M1", "赵店长");
    QStringList seen;
    testkit::onNextModal([&seen](QWidget* d) {
        auto* w = qobject_cast<TFormXS_QDYH*>(d);
        ASSERT_NE(w, nullptr);
        seen << QString::number(w->signOff().lines().count()) << w->signOff().header().value(0, "ID").toString();
        w->Edit_ZDZK->setText("90");
        w->ZDZKChange();
        signs();
        w->btSign->click();
    });
    prompter.clear();
    note.RunCommand(430);
    EXPECT_EQ(seen, (QStringList{"1", "S9"})) << prompter.texts().join('|').toStdString();
    EXPECT_EQ(db::scalar(conn(), "select QDR from XSD_ZB where ID='S9'").toString(), "赵店长");
    EXPECT_EQ(note.document().lines().value(0, "ZK").toDouble(), 90) << "the note read again";
    EXPECT_EQ(note.document().lines().value(0, "JE").toDouble(), 27);
    EXPECT_EQ(note.document().headerValue("ZJE").toDouble(), 27) << "its totals again";
}

INSTANTIATE_BOTH_KINDS(ManagerSignOffTest);
