// The first-time medicine approval's sheet and list driven offscreen: loading by code and by
// typed text, the close question, signing through the sign dialog, the rights and messages of
// approval, unapproval and deletion, the locked controls, and the list's states and filter.
#include "GSP_FirstMedicineForm.h"

#include "DataModuleTest.h"
#include "FakePickers.h"
#include "Modal.h"
#include "db/Db.h"
#include "ui/DataGrid.h"
#include "ui/WindowRegistry.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

using namespace gsp;

// The tests share two medicines whose pinyin differs only near the end (AMXLJN and AMXLP), so
// "AMX" finds both and "AMXLP" one. The session date is fixed at 2026-06-01 and comes back as the
// date of signing and of approval.
class FirstMedicineWindowTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->SessionDate = QDate(2026, 6, 1);
        dm->OperatorName = QStringLiteral("张三");
        db::exec(conn(), "insert into BM_YPLB (BM, MC, QY_FLAG) values ('01', '西药', 'T')");
        // LB '01' refers to the category inserted above, whose name 西药 the sheet later shows in
        // ZD3.
        db::exec(conn(), "insert into BM_YP (BM, MC, QY_FLAG, LB, JP, TM, GG, SCCJ, CCTJ, PZWH, ZCZH, PWXQ, JYFL) values "
                         "('Y001', '阿莫西林胶囊', 'T', '01', 'AMXLJN', '6901', '0.25g', '甲厂', '阴凉', 'H1', 'Z1', '长期', '待定'), "
                         "('Y002', '阿莫西林片', 'T', '01', 'AMXLP', '6902', '0.5g', '乙厂', '常温', 'H2', 'Z2', '长期', '待定')");
    }
    // Simulated keys and focus need an active window. A failed ASSERT returns from this helper
    // only, so the calling test still goes on after recording the failure.
    static void shown(QWidget& w)
    {
        w.show();
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    }
    // Types as a user would: the old text is cleared first because keyClicks inserts into what is
    // there, and Return then starts the lookup.
    static void typeCode(TFormGSP_FirstMedicine& w, const QString& text)
    {
        w.Edit_BM->setFocus();
        w.Edit_BM->clear();
        QTest::keyClicks(w.Edit_BM, text);
        QTest::keyClick(w.Edit_BM, Qt::Key_Return);
    }
    // Gives null when the column's control is not a line edit, as with ZD15, which is a combo box.
    // Callers use the result at once, so pass only columns shown as line edits.
    QLineEdit* edit(TFormGSP_FirstMedicine& w, const char* column) { return qobject_cast<QLineEdit*>(w.control(column)); }
};

TEST_P(FirstMedicineWindowTest, TheCodeBoxLoadsByCodeOrByTypedText)
{
    testkit::PickerScript chooser("TFormShowYP");
    chooser.ok = false;
    TFormGSP_FirstMedicine w(nullptr, *dm);
    shown(w);
    const struct {
        const char* name;
        const char* typed;
        const char* loaded;  // empty: nothing loaded
        QStringList said;
        // A running total, since the chooser's counter is not reset between cases. The 1 for "ZZZ"
        // is the run left by "AMX": with no match the chooser does not open at all.
        int chooserRuns;
    } cases[] = {
        {"exact code", "Y002", "Y002", {}, 0},
        {"barcode", "6901", "Y001", {}, 0},
        {"pinyin of two, the chooser cancelled", "AMX", "", {}, 1},
        {"nothing matches", "ZZZ", "", {"无符合条件的药品！"}, 1},
    };
    for (const auto& c : cases) {
        prompter.clear();
        prompter.answerYes();  // a pending new approval row is left when the code changes
        typeCode(w, QString::fromLatin1(c.typed));
        // Y001 was open before "AMX" was typed, so this also shows that a cancelled chooser leaves
        // no earlier medicine loaded.
        EXPECT_EQ(w.sheet().isOpen(), *c.loaded != 0) << c.name;
        if (*c.loaded) {
            EXPECT_EQ(w.sheet().code(), QString::fromLatin1(c.loaded)) << c.name;
            EXPECT_EQ(w.Edit_BM->text(), QString::fromLatin1(c.loaded)) << c.name;
        }
        EXPECT_EQ(chooser.runs, c.chooserRuns) << c.name;
        QStringList said;
        for (const QString& t : prompter.texts())
            said << t;
        // Looks for the message among the texts instead of comparing the whole list, because the
        // question about leaving an unsaved row may stand beside it.
        for (const QString& s : c.said)
            EXPECT_TRUE(said.contains(s)) << c.name << " " << said.join("|").toStdString();
    }
    EXPECT_TRUE(w.Edit_BM->text().isEmpty()) << "emptied after nothing matched";
}

TEST_P(FirstMedicineWindowTest, ANewApprovalShowsItsDefaultsAndAsksBeforeClosing)
{
    // YT from this side table must reach the sheet's ZD2, checked below.
    db::exec(conn(), "insert into YP_FB (YPBM, YT) values ('Y001', '感染')");
    TFormGSP_FirstMedicine w(nullptr, *dm, "Y001");
    shown(w);
    EXPECT_EQ(edit(w, "MC")->text(), QStringLiteral("阿莫西林胶囊"));
    EXPECT_EQ(edit(w, "ZD2")->text(), QStringLiteral("感染"));
    EXPECT_EQ(edit(w, "ZD3")->text(), QStringLiteral("西药"));
    EXPECT_EQ(edit(w, "YJ1")->text(), QStringLiteral("经审核符合规定，可以列为合格经营品种"));
    EXPECT_EQ(w.stMessage->text(), QStringLiteral("未审核"));
    // The import approval's kind offers the three kinds alone; none chosen shows blank.
    auto* kinds = qobject_cast<QComboBox*>(w.control("ZD15"));
    ASSERT_NE(kinds, nullptr);
    QStringList offered;
    for (int i = 0; i < kinds->count(); ++i)
        offered << kinds->itemText(i);
    EXPECT_EQ(offered, (QStringList{QStringLiteral("进口药品注册"), QStringLiteral("进口药品批件"),
                                    QStringLiteral("进口药品检验报告")}));
    EXPECT_EQ(kinds->currentText(), QString());
    // No must keep the window open, and Escape has to pass through the same question as any other
    // way of closing an unsaved sheet.
    prompter.answerNo();
    QTest::keyClick(&w, Qt::Key_Escape);
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_EQ(prompter.last().text, QStringLiteral("数据没有保存，您确信要退出吗"));
    EXPECT_EQ(prompter.last().caption, QStringLiteral("提示"));
    EXPECT_TRUE(w.isVisible());
    // Saved, it closes without a question.
    prompter.clear();
    // Saving succeeds although the fields that signing requires, such as the GMP certificate
    // number, are still blank: they are a condition for signing, not for saving.
    w.btSave->click();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("保存成功！")});
    prompter.clear();
    w.btExit->click();
    EXPECT_TRUE(prompter.texts().isEmpty());
    EXPECT_FALSE(w.isVisible());
}

TEST_P(FirstMedicineWindowTest, SignedInOrderApprovedAndUnapprovedWithTheirRightsAndMessages)
{
    QStringList posts;
    // Stands in for the sign dialog. It records the post it was asked for and numbers the signer
    // by how many dialogs have been created, so the third signature must read 签字人3 and a dialog
    // opened too early would shift the numbers.
    WindowRegistry::Register("TFormSign", [&](QWidget* owner, const QStringList& args) -> QWidget* {
        posts << args.value(1);
        auto* d = new QDialog(owner);
        d->setProperty("SignerCode", "E" + QString::number(posts.size()));
        d->setProperty("SignerName", QStringLiteral("签字人%1").arg(posts.size()));
        return d;
    });
    // The factory holds a reference to the local posts, so it must leave the registry before this
    // test returns. The guard is destroyed before posts, and also runs when an ASSERT ends the
    // test early.
    const auto unregister = qScopeGuard([] { WindowRegistry::Unregister("TFormSign"); });
    TFormGSP_FirstMedicine w(nullptr, *dm, "Y001");
    shown(w);
    // The required fields come first.
    w.btQZ[0]->click();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("请先填写[GMP证书号]！")});
    // Fills the three fields through key events, so the values take the same way into the sheet as
    // typed ones. The first answers the message just seen.
    for (const auto& [column, value] : {std::pair{"ZD1", "GMP1"}, std::pair{"ZD8", "良好"}, std::pair{"ZD9", "药典"}}) {
        QLineEdit* e = edit(w, column);
        e->setFocus();
        // Chinese text arrives as the input method sends it: key events carrying the text.
        for (const QChar ch : QString::fromUtf8(value)) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(e, &press);
        }
    }
    prompter.clear();
    // The fields are complete now, so the next rule shows: the second slot waits for the first
    // one's signature.
    w.btQZ[1]->click();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("[采购员]还没有签字！")});
    for (int slot = 0; slot < 3; ++slot) {
        // Must be set up before the click, because the click does not return until the modal
        // dialog has been closed.
        testkit::onNextModal([](QWidget* d) { static_cast<QDialog*>(d)->accept(); });
        w.btQZ[slot]->click();
    }
    // Exactly three posts in slot order also proves that the two refused clicks above never opened
    // the dialog.
    EXPECT_EQ(posts, (QStringList{QStringLiteral("采购岗"), QStringLiteral("质管岗"), QStringLiteral("负责人")}));
    EXPECT_EQ(w.Edit_QZ[2]->text(), QStringLiteral("签字人3"));
    EXPECT_EQ(w.Edit_RQ[0]->text(), "2026-06-01");
    // Another's slot: its button is off for this operator.
    EXPECT_FALSE(w.btQZ[0]->isEnabled());

    // Without the right nothing is saved.
    dm->LoginName = "clerk";
    // BillRights is a comma-separated list of quoted codes. This one alone does not allow
    // approval.
    dm->BillRights = "'SYPZSPB1'";
    prompter.clear();
    w.btOK->click();
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_TRUE(prompter.last().text.contains(QStringLiteral("[审核权]"))) << prompter.last().text.toStdString();
    // Zero rows although all three slots are signed: signatures stay pending in the sheet until it
    // is saved, and a refused approval must not save them on the way.
    EXPECT_EQ(db::scalar(conn(), "select count(*) from GSP_FirstMedicine").toInt(), 0);

    // With these two codes both the approval here and the unapproval further down go through;
    // deletion is still refused.
    dm->BillRights = "'SYPZSPB6','SYPZSPB7'";
    prompter.clear();
    w.btOK->click();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("审核成功！")});
    // The approval saved the row itself, no save having been clicked. It stores the operator's
    // name, not the login "clerk".
    EXPECT_EQ(db::scalar(conn(), "select SHR from GSP_FirstMedicine where YPBM='Y001'").toString(), QStringLiteral("张三"));
    EXPECT_EQ(w.stMessage->text(), QStringLiteral("已审核"));
    EXPECT_EQ(w.Edit_SHRQ->text(), "2026-06-01");
    // The print's dates are text, as the sheet shows them.
    const struct {
        const char* name;
        const char* approved;
    } printed[] = {{"SHRQ", "2026-06-01"}, {"RQ1", "2026-06-01"}, {"rq3", "2026-06-01"}};
    // The lower-case "rq3" is deliberate input: names are matched without regard to case.
    for (const auto& p : printed)
        EXPECT_EQ(w.PrintValue(p.name).value_or(QVariant()).toString(), QString::fromLatin1(p.approved)) << p.name;
    // There are only three signing slots. An unknown name gives no value at all, which value_or in
    // the loop would have hidden as an empty text.
    EXPECT_FALSE(w.PrintValue("RQ4").has_value());
    // Approval locks the fields, the signatures and deletion, while saving and capturing stay
    // available.
    EXPECT_FALSE(w.btOK->isEnabled());
    EXPECT_FALSE(w.btDelete->isEnabled());
    EXPECT_TRUE(w.btNotOK->isEnabled());
    EXPECT_FALSE(w.control("MC")->isEnabled());
    EXPECT_FALSE(w.control("CCTJ")->isEnabled());
    EXPECT_FALSE(w.btQZ[2]->isEnabled());
    EXPECT_TRUE(w.btSave->isEnabled());
    EXPECT_TRUE(w.btCapture->isEnabled());

    prompter.clear();
    w.btNotOK->click();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("取消审核成功！")});
    // Unapproving clears the approver but keeps the signatures, so the sheet can be approved again
    // without a new round of signing.
    EXPECT_TRUE(db::scalar(conn(), "select SHR from GSP_FirstMedicine where YPBM='Y001'").toString().isEmpty());
    EXPECT_EQ(db::scalar(conn(), "select QZ3 from GSP_FirstMedicine where YPBM='Y001'").toString(), QStringLiteral("签字人3"));
    EXPECT_TRUE(w.control("MC")->isEnabled());
    EXPECT_EQ(w.PrintValue("SHRQ").value_or(QVariant()).toString(), QString());
    EXPECT_EQ(w.PrintValue("RQ2").value_or(QVariant()).toString(), "2026-06-01");

    // Deleting: the right, the question, the approval row alone.
    prompter.clear();
    // The rights still lack the one for deleting, so the refusal comes alone, before any question
    // is asked.
    w.btDelete->click();
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_TRUE(prompter.last().text.contains(QStringLiteral("[删除权]")));
    dm->BillRights = "'SYPZSPB3'";
    prompter.clear();
    prompter.answerYes();
    w.btDelete->click();
    EXPECT_EQ(prompter.texts(), (QStringList{QStringLiteral("您确信要删除该表吗?"), QStringLiteral("删除成功！")}));
    EXPECT_EQ(db::scalar(conn(), "select count(*) from GSP_FirstMedicine").toInt(), 0);
    // The medicine itself must survive; only its approval is removed.
    EXPECT_EQ(db::scalar(conn(), "select count(*) from BM_YP where BM='Y001'").toInt(), 1);
}

TEST_P(FirstMedicineWindowTest, PrintingSavesSilentlyAndPrintsNothingWithoutAFormat)
{
    TFormGSP_FirstMedicine w(nullptr, *dm, "Y002");
    shown(w);
    // Printing stores the new row first but without the 保存成功！ message that the save button gives.
    w.BitBtn1->click();
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join("|").toStdString();
    EXPECT_EQ(db::scalar(conn(), "select count(*) from GSP_FirstMedicine where YPBM='Y002'").toInt(), 1);
    EXPECT_FALSE(w.sheet().HasPendingUpdates());
    // Nothing loaded: nothing saved, nothing said.
    TFormGSP_FirstMedicine empty(nullptr, *dm);
    empty.BitBtn1->click();
    EXPECT_TRUE(prompter.texts().isEmpty());
}

TEST_P(FirstMedicineWindowTest, TheListShowsTheStatesAndFiltersTheRowsItHolds)
{
    // Y002 has an empty approver rather than a null one and must still count as not approved.
    db::exec(conn(), "insert into GSP_FirstMedicine (YPBM, QZ1, SHR) values ('Y001', '李', '张三'), ('Y002', '王', '')");
    TFormGSP_FirstMedicine_List list(nullptr, *dm);
    EXPECT_EQ(list.windowTitle(), QStringLiteral("首营品种审批记录"));
    // Reads the rows afresh at each call, so it shows the list as the last click or filter text
    // left it.
    auto codes = [&] {
        QStringList out;
        for (int r = 0; r < list.rows().count(); ++r)
            out << list.rows().value(r, "YPBM").toString();
        return out;
    };
    EXPECT_EQ(codes(), (QStringList{"Y001", "Y002"}));
    list.rb1->click();
    EXPECT_EQ(codes(), QStringList{"Y001"});
    list.rb2->click();
    EXPECT_EQ(codes(), QStringList{"Y002"});
    list.rb0->click();
    // The text is also matched against the medicine's pinyin: AMXLJN does not contain AMXLP, so
    // only Y002 stays. "Y00" is part of both codes and keeps both.
    list.Edit_FilterContent->setText("AMXLP");
    EXPECT_EQ(codes(), QStringList{"Y002"});
    list.Edit_FilterContent->setText("Y00");
    EXPECT_EQ(codes(), (QStringList{"Y001", "Y002"}));
    // A percent sign is taken literally. As a LIKE wildcard it would match both rows; taken as
    // text it matches none.
    list.Edit_FilterContent->setText("%");
    EXPECT_TRUE(codes().isEmpty());
    list.Edit_FilterContent->clear();
    // Stays false when no QZ1 column exists, so a missing column fails the check as well as a
    // wrong title or a hidden one.
    bool titled = false;
    for (const GridColumn& g : list.DBGridEh1->columns())
        if (g.field == "QZ1")
            titled = g.title == QStringLiteral("签字|采购员") && g.visible;
    EXPECT_TRUE(titled);
    // The record navigator steps through the rows and neither adds nor deletes one.
    auto navigate = [&](const char* name) {
        QAction* a = list.DBNavigator1->findChild<QAction*>(QString::fromLatin1(name));
        ASSERT_NE(a, nullptr) << name;
        a->trigger();
    };
    // With two rows the ends hold: next on row 1 stays at 1, and a second prior stays at 0. The
    // steps depend on each other, each starting from the row the one before left.
    const struct {
        const char* action;
        int row;
    } steps[] = {{"navLast", 1}, {"navNext", 1}, {"navPrior", 0}, {"navPrior", 0}, {"navNext", 1}, {"navFirst", 0}};
    for (const auto& step : steps) {
        navigate(step.action);
        EXPECT_EQ(list.currentRow(), step.row) << step.action;
    }
    EXPECT_EQ(list.DBNavigator1->findChild<QAction*>("navInsert"), nullptr);
    EXPECT_EQ(list.DBNavigator1->findChild<QAction*>("navDelete"), nullptr);
    // The rights of 新增, 导出 and 打印 come first.
    dm->LoginName = "clerk";
    dm->BillRights = "";
    prompter.clear();
    list.tbAdd->click();
    list.tbDC->click();
    list.tbPrint->click();
    // Each button gives one refusal, in the order clicked. The count is asserted first because the
    // lines below index into the list.
    ASSERT_EQ(prompter.count(), 3) << prompter.texts().join("|").toStdString();
    EXPECT_TRUE(prompter.texts()[0].contains(QStringLiteral("[新增权]")));
    EXPECT_TRUE(prompter.texts()[1].contains(QStringLiteral("[导出权]")));
    EXPECT_TRUE(prompter.texts()[2].contains(QStringLiteral("[打印权]")));
}

// Runs each TEST_P above for both kinds; without it their bodies would not run.
INSTANTIATE_BOTH_KINDS(FirstMedicineWindowTest);

}  // namespace
