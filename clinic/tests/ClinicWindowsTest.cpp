// The clinic's windows driven offscreen: the registration's rights before its state, its own hot
// keys, and the whole road of a patient from the desk to the till.
#include "ClinicFixture.h"
#include "ClinicWindows.h"
#include "MZ_GHForm.h"
#include "MZ_JZForm.h"
#include "MZ_KFForm.h"

#include "FakeInsurance.h"
#include "FakePickers.h"
#include "Modal.h"
#include "PosWindows.h"
#include "XS_XSD_POSForm.h"
#include "db/RowSet.h"
#include "session/DMForm.h"
#include "ui/DataGrid.h"
#include "ui/WindowRegistry.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {

using namespace clinic;
using clinictest::ClinicTest;

// Adds to the clinic fixture what windows need: the global FormDM, pointing at the fixture's own
// dm, and the clinic's window classes in the registry.
class ClinicWindowsTest : public ClinicTest {
protected:
    void prepare() override
    {
        // The base goes first, so that FormDM takes the dm belonging to this test. The global only
        // borrows the pointer; the fixture keeps ownership.
        ClinicTest::prepare();
        FormDM = dm.get();
        RegisterClinicWindows();
    }
    void TearDown() override
    {
        // Cleared before the base tears down, so no code can reach a destroyed dm through the
        // global.
        FormDM = nullptr;
        ClinicTest::TearDown();
    }
};

INSTANTIATE_BOTH_KINDS(ClinicWindowsTest);

}  // namespace

// The right comes first: an approval without "OK" asks nothing and writes nothing; a deletion of
// an approved registration is refused after the right, without the question.
TEST_P(ClinicWindowsTest, TheRightBeforeTheState)
{
    clerk("'GHD1','GHD2'");
    std::unique_ptr<TFormMZ_GH> w(TFormMZ_GH::Create(nullptr, *dm));
    ASSERT_TRUE(w->registration().isOpen());
    FillPatient(w->registration().document(), "K1");
    prompter.clear();
    // Exactly one message, about the right, and no stored row: the right is tested ahead of the
    // save that an approval otherwise starts with.
    w->btOK->click();
    EXPECT_EQ(prompter.texts().size(), 1);
    EXPECT_TRUE(prompter.texts().value(0).contains(QStringLiteral("审核权"))) << prompter.texts().join('|').toStdString();
    EXPECT_EQ(stored("select count(*) from GHD_ZB").toInt(), 0) << "not even saved";

    // GHD6 is the only addition, and the same click now succeeds. The window stays open meanwhile,
    // so rights are looked up at the click and not kept from its creation.
    dm->BillRights = "'GHD1','GHD2','GHD6'";
    prompter.clear();
    w->btOK->click();
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join('|').toStdString();
    const QString id = w->registration().document().currentId();
    EXPECT_EQ(storedText("select SH from GHD_ZB where ID=:id", id), "T");
    // The two buttons swap on approval. DH is locked while XM stays editable, which is why an
    // approved registration can still gather pending edits.
    EXPECT_FALSE(w->btOK->isEnabled());
    EXPECT_TRUE(w->btNotOK->isEnabled());
    EXPECT_FALSE(w->DBEdit_DH->isEnabled()) << "approval locks the tagged controls";
    EXPECT_TRUE(w->DBEdit_XM->isEnabled());

    prompter.clear();
    // Both reasons to refuse hold here: GHD3 is missing and the registration is approved. The
    // message about the right shows which is tested first; once GHD3 is added, the same click
    // gives the message about the state.
    w->tbDelete->click();
    ASSERT_EQ(prompter.texts().size(), 1);
    EXPECT_TRUE(prompter.texts().value(0).contains(QStringLiteral("删除权"))) << prompter.texts().join('|').toStdString();
    dm->BillRights = "'GHD1','GHD2','GHD3','GHD6'";
    prompter.clear();
    w->tbDelete->click();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("该单已审核通过，不能删除！")});
    EXPECT_EQ(stored("select count(*) from GHD_ZB").toInt(), 1);
}

// A saved, unapproved registration goes after the question, with its settlement, and says so.
TEST_P(ClinicWindowsTest, DeletingARegistration)
{
    std::unique_ptr<TFormMZ_GH> w(TFormMZ_GH::Create(nullptr, *dm));
    ASSERT_TRUE(w->registration().isOpen());
    FillPatient(w->registration().document(), "K1");
    w->DBEdit_JE->setText("10");
    // setText neither marks a line edit as modified nor emits editingFinished, so both are done by
    // hand to stand for a typed fee.
    w->DBEdit_JE->setModified(true);
    Q_EMIT w->DBEdit_JE->editingFinished();
    prompter.clear();
    ASSERT_TRUE(w->tbSaveClick()) << prompter.texts().join('|').toStdString();
    // Taken before the deletion, after which the window has no open registration to ask.
    const QString id = w->registration().document().currentId();
    ASSERT_EQ(storedText("select count(*) from GHD_JS where ID=:id", id), "1");

    prompter.clear();
    // The answer is set before the click, because the question is asked and answered inside it.
    prompter.answerNo();
    w->tbDelete->click();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("您确信要删除该单吗?")});
    EXPECT_EQ(storedText("select count(*) from GHD_ZB where ID=:id", id), "1") << "No keeps it";

    prompter.clear();
    prompter.answerYes();
    w->tbDelete->click();
    EXPECT_EQ(prompter.texts(), (QStringList{QStringLiteral("您确信要删除该单吗?"), QStringLiteral("删除成功！")}));
    EXPECT_EQ(storedText("select count(*) from GHD_ZB where ID=:id", id), "0");
    EXPECT_EQ(storedText("select count(*) from GHD_JS where ID=:id", id), "0");
    // The window stays but shows nothing: number box empty, registration closed.
    EXPECT_TRUE(w->Edit_ID->text().isEmpty());
    EXPECT_FALSE(w->registration().isOpen());
}

// The registration's hot keys are its own: F9 approves while unapproved, and the number box's key
// works on any registration.
TEST_P(ClinicWindowsTest, TheRegistrationsHotKeys)
{
    // Emptied so that only the three keys below count, and filled before the window is created.
    // KEY_LIST repeats each key as text: KEY_VALUE 74 with MOD_VALUE 2 is Ctrl+J.
    db::exec(conn(), "delete from GG_KEY_HOT");
    db::exec(conn(), "insert into GG_KEY_HOT (XH, ITEM, CTRL, ALT, SHIFT, MOD_VALUE, KEY_VALUE, KEY_LIST, RANGE) values "
                     "(501, '审核通过', 'F', 'F', 'F', 0, 120, 'F9', 'GHD,'), (101, '定位单号', 'F', 'F', 'F', 0, 113, 'F2', 'GHD,'), "
                     "(333, '定位金额', 'T', 'F', 'F', 2, 74, 'Ctrl+J', 'GHD,')");
    std::unique_ptr<TFormMZ_GH> w(TFormMZ_GH::Create(nullptr, *dm));
    w->show();
    // Qt reports a focus widget only for an active window, so without this wait the focus checks
    // would fail for the wrong reason.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    FillPatient(w->registration().document(), "K1");
    // Starting in another field makes the jump to the fee box visible.
    w->DBEdit_DZ->setFocus();
    QTest::keyClick(w->DBEdit_DZ, Qt::Key_J, Qt::ControlModifier);
    EXPECT_EQ(QApplication::focusWidget(), w->DBEdit_JE);
    prompter.clear();
    QTest::keyClick(w->DBEdit_JE, Qt::Key_F9);
    EXPECT_EQ(storedText("select SH from GHD_ZB where ID=:id", w->registration().document().currentId()), "T")
        << prompter.texts().join('|').toStdString();
    // The approval disables some controls and may move the focus, so the key goes to whichever
    // widget holds it now. F2 has to work on the approved registration as well.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
    EXPECT_EQ(QApplication::focusWidget(), w->Edit_ID);
    w->hide();
}

// The registration's and the prescription desk's insurance-card buttons read the card in mode 1
// (the module names the holder) and take the card's member as the patient; a card not read
// leaves the patient as it was.
TEST_P(ClinicWindowsTest, TheCardButtonsReadInModeOneAndTakeTheMember)
{
    testkit::FakeInsurance fake(QStringLiteral("测试医保"));
    fake.script.person.PersonCode = QStringLiteral("K1");
    fake.script.person.PersonName = QStringLiteral("李四");
    // The same name the fake was given, so that starting the module picks the fake; the assertion
    // below guards against a run without any module.
    dm->Settings.InsuranceVendor = QStringLiteral("测试医保");
    dm->StartInsuranceModule();
    ASSERT_NE(dm->Insurance(), nullptr);
    for (const bool read : {false, true}) {
        SCOPED_TRACE(read ? "read" : "refused");
        // The key carries the mode, so only a read in mode 1 gets this answer. The refusal runs
        // first and a new window is made for each step, so no patient is carried over from a
        // successful read.
        fake.script.answers["ReadCard:1"] = read;
        {
            SCOPED_TRACE("registration");
            // The fake is shared by both windows and both passes. Cleared here, its list must then
            // hold one single call, so an extra read or another mode would fail the comparison.
            fake.script.calls.clear();
            std::unique_ptr<TFormMZ_GH> w(TFormMZ_GH::Create(nullptr, *dm));
            ASSERT_TRUE(w->registration().isOpen());
            w->btReadYBK->click();
            EXPECT_EQ(fake.script.calls, QStringList{"ReadCard:1"});
            EXPECT_EQ(w->registration().document().headerValue("BM").toString().trimmed(), read ? "K1" : "");
        }
        {
            SCOPED_TRACE("prescription desk");
            fake.script.calls.clear();
            std::unique_ptr<TFormMZ_KF> w(TFormMZ_KF::Create(nullptr, *dm));
            ASSERT_TRUE(w->prescription().isOpen());
            w->btReadYBK->click();
            EXPECT_EQ(fake.script.calls, QStringList{"ReadCard:1"});
            EXPECT_EQ(w->prescription().document().headerValue("BM").toString().trimmed(), read ? "K1" : "");
        }
    }
    // Restarted without a vendor while the fake still exists, so that dm does not go on using it
    // once it is gone.
    dm->Settings.InsuranceVendor.clear();
    dm->StartInsuranceModule();
}

// A missing till is named, never a silent nothing; an unapproved prescription is not sent.
TEST_P(ClinicWindowsTest, TheDesksDispensing)
{
    // Two undispensed prescriptions of the same time, differing in SH: C1 is unapproved, C2
    // approved. The buttons below depend on that difference.
    db::exec(conn(), "insert into CFD_ZB (ID, RQ, ZDR, BMBM, SH, SFZT, YY, XM) values "
                     "('C1', :rq, '张三', '01', 'F', '1', 'F', '甲'), ('C2', :rq, '张三', '01', 'T', '4', 'F', '乙')",
                     {{"rq", QDateTime::currentDateTime()}});
    // The registry is shared beyond one test, so the till is taken out explicitly and not assumed
    // absent.
    WindowRegistry::Unregister("TFormXS_XSD_POS");
    TFormMZ_JZ desk(nullptr, *dm);
    ASSERT_EQ(desk.prescriptions().count(), 2) << "the prescriptions are listed at once";
    EXPECT_EQ(desk.PageControl1->currentIndex(), 1);
    QTableView* view = desk.DBGridEh2->view();
    // Moving the grid's current row is what updates the buttons; the column is looked up by field
    // name, so the test does not depend on the column order.
    view->setCurrentIndex(view->model()->index(0, desk.DBGridEh2->columnOf("ID")));
    EXPECT_EQ(desk.prescriptions().value(0, "ID").toString(), "C1");
    EXPECT_FALSE(desk.btSaleOut->isEnabled()) << "unapproved";
    EXPECT_EQ(desk.btModifyCFD->text(), QStringLiteral("编辑[&M]"));
    view->setCurrentIndex(view->model()->index(1, desk.DBGridEh2->columnOf("ID")));
    EXPECT_TRUE(desk.btSaleOut->isEnabled());
    // One button serves both rows: it offers editing for the unapproved C1 and viewing for the
    // approved C2.
    EXPECT_EQ(desk.btModifyCFD->text(), QStringLiteral("调阅[&L]"));
    prompter.clear();
    // The button is enabled for C2, so the click gets as far as opening the till and has to report
    // that it is missing.
    desk.btSaleOut->click();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("[收银]窗口尚未提供！")});
}

// The whole road: a registration with a fee of 10 in cash, the prescription written for it from
// the desk and approved, the registration prescribed, the till's sale of it posted, the
// prescription dispensed, and its unapproval refused.
TEST_P(ClinicWindowsTest, ThePatientsRoadFromRegistrationToTheTill)
{
    dm->Settings.DEFAULT_KH = "K1";
    dm->Settings.PriceDecimals = 2;
    dm->Settings.AmountDecimals = 2;
    // Makes the till known to the registry, so that btSaleOut later opens it and does not answer
    // with the message about a missing window.
    RegisterPosWindows();
    db::exec(conn(), "insert into BM_CK (BM, MC, BMBM, QY_FLAG) values ('W1', '药库', '01', 'T')");
    db::exec(conn(), "insert into BM_YP (BM, MC, JP, QY_FLAG, LSJ, JJ, RT, MJSL, CB_FLAG, YPLX, JLDW, LB, DZ_FLAG, JF_FLAG, ZP_FLAG) "
                     "values ('Y1', '阿莫西林', 'AMXL', 'T', 10, 5, 0, 0, 'A', '处方药', '盒', '01', 'T', 'T', 'F')");
    // The stock row agrees with itself: 10 in KCSL at a CBJJ of 5 gives the KCJE of 50. The sale
    // at the end needs this stock.
    db::exec(conn(), "insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH, KCSL, KYSL, YDSL, KCJE, CBJJ, ZT) values "
                     "('01', 'W1', '药库', 'Y1', 'B1', 'R1', 10, 10, 0, 50, 5, 0)");
    TFormMZ_JZ desk(nullptr, *dm);
    desk.PageControl1->setCurrentIndex(0);

    // 挂号: the patient, the fee and the cash method.
    testkit::onNextModal([&](QWidget* m) {
        auto* w = qobject_cast<TFormMZ_GH*>(m);
        ASSERT_NE(w, nullptr);
        // WF are the initials of 王芳. Marked as modified and passed to patientTyped(), they are
        // resolved to K1 as typed text would be.
        w->DBEdit_BM->setText("WF");
        w->DBEdit_BM->setModified(true);
        w->patientTyped();
        w->DBEdit_JE->setText("10");
        w->DBEdit_JE->setModified(true);
        Q_EMIT w->DBEdit_JE->editingFinished();
        // The row of the list is found by the method's code, so its position does not matter.
        w->DBLookupComboboxEh_JSFS->setCurrentIndex(w->DBLookupComboboxEh_JSFS->findData("11"));
        prompter.clear();
        EXPECT_TRUE(w->tbSaveClick()) << prompter.texts().join('|').toStdString();
        w->reject();
    });
    desk.btAddGHD->click();
    // The desk has reloaded its list once the window closed; nothing here asks for it.
    ASSERT_EQ(desk.registrations().count(), 1) << prompter.texts().join('|').toStdString();
    const QString registration = desk.registrations().value(0, "ID").toString();
    EXPECT_EQ(desk.registrations().value(0, "KFMC").toString(), QStringLiteral("未开方"));
    EXPECT_EQ(storedText("select count(*) from GHD_JS where ID=:id", registration), "1");
    EXPECT_DOUBLE_EQ(stored("select JSJE from GHD_JS where ID=:id", registration).toDouble(), 10);
    EXPECT_TRUE(desk.btAddCFD1->isEnabled());

    // 开方: the diagnosis and one line of Y1, approved.
    QString prescription;
    testkit::onNextModal([&](QWidget* m) {
        auto* w = qobject_cast<TFormMZ_KF*>(m);
        ASSERT_NE(w, nullptr);
        // The window gets the registration from the desk's current row and takes the patient's
        // name over from it.
        EXPECT_EQ(w->RegistrationID(), registration);
        EXPECT_EQ(w->DBEdit_XM->text(), QStringLiteral("王芳"));
        w->DBMemo_ZDJG->setPlainText(QStringLiteral("感冒"));
        RowSet& lines = w->prescription().document().lines();
        int row = 0;
        ASSERT_TRUE(w->prescription().lines().FillLineFromDrug("AMXL", TypedCode, row)) << prompter.texts().join('|').toStdString();
        EXPECT_EQ(lines.value(0, "TS").toInt(), 3);
        lines.setValue(0, "ZL", 2);
        prompter.clear();
        w->btOK->click();
        EXPECT_TRUE(w->prescription().approved()) << prompter.texts().join('|').toStdString();
        EXPECT_FALSE(w->btSave->isEnabled());
        prescription = w->prescription().document().currentId();
        w->reject();
    });
    desk.btAddCFD1->click();
    // Approving the prescription marks the registration too. The desk's opening filter lists the
    // unprescribed, so the row drops out until the first filter entry is chosen and the list
    // retrieved again.
    EXPECT_EQ(storedText("select KF from GHD_ZB where ID=:id", registration), "T");
    EXPECT_EQ(desk.registrations().count(), 0) << "no longer among the unprescribed";
    desk.ComboBox_KFZT1->setCurrentIndex(0);
    desk.btRetrieve1->click();
    ASSERT_EQ(desk.registrations().count(), 1);
    EXPECT_EQ(desk.registrations().value(0, "KFMC").toString(), QStringLiteral("已开方"));
    // A registration already prescribed does not offer a second prescription.
    EXPECT_FALSE(desk.btAddCFD1->isEnabled());

    // 发药: the till's sale of the prescription, paid in cash and posted.
    desk.PageControl1->setCurrentIndex(1);
    ASSERT_EQ(desk.prescriptions().count(), 1);
    EXPECT_EQ(desk.prescriptions().value(0, "YYMC").toString(), QStringLiteral("未发药"));
    ASSERT_TRUE(desk.btSaleOut->isEnabled());
    // Answers the checkout dialog in its place. It has to be in scope before the till opens,
    // because posting the sale asks for the payment.
    testkit::PickerScript checkout("TFormAssignJE2");
    checkout.act = [](Pickers::Request& r) {
        RowSet& h = *r.sets[0];
        RowSet& s = *r.sets[2];
        // Rows already offered are removed from the front until none is left, so the new row is
        // the only payment. It carries the whole ZHJ in method 11, and SK gets the same amount, so
        // nothing remains as change or difference.
        while (s.count() > 0)
            s.Remove(0);
        const int row = s.Append();
        s.setValue(row, "ID", h.value(0, "ID"));
        s.setValue(row, "XH", 1);
        s.setValue(row, "BM", "11");
        s.setValue(row, "LX", 0);
        s.setValue(row, "JSJE", h.value(0, "ZHJ"));
        h.setValue(0, "SK", h.value(0, "ZHJ"));
        h.setValue(0, "ZL", 0);
        h.setValue(0, "WJS", 0);
    };
    QString sale;
    testkit::onNextModal([&](QWidget* m) {
        auto* w = qobject_cast<TFormXS_XSD_POS*>(m);
        ASSERT_NE(w, nullptr);
        // The till opens with the prescription's single line already in the sale.
        ASSERT_EQ(w->sale().document().lines().count(), 1);
        // Read before posting and closing, since the stored sale is looked up by it afterwards.
        sale = w->sale().document().currentId();
        w->sale().PostSale();
        w->reject();
    });
    desk.btSaleOut->click();
    EXPECT_EQ(storedText("select SH from XSD_ZB where ID=:id", sale), "T") << prompter.texts().join('|').toStdString();
    // Posting the sale reaches back to the prescription: YY becomes 'T', and the desk, reloaded
    // after the till closes, shows it as dispensed and no longer offers the sale.
    EXPECT_EQ(storedText("select YY from CFD_ZB where ID=:id", prescription), "T");
    ASSERT_EQ(desk.prescriptions().count(), 1);
    EXPECT_EQ(desk.prescriptions().value(0, "YYMC").toString(), QStringLiteral("已发药"));
    EXPECT_FALSE(desk.btSaleOut->isEnabled());

    // The dispensed prescription stays approved.
    testkit::onNextModal([&](QWidget* m) {
        auto* w = qobject_cast<TFormMZ_KF*>(m);
        ASSERT_NE(w, nullptr);
        prompter.clear();
        // The prescription is approved, so this button would normally take that back; the
        // dispensing is what stops it.
        w->btNotOK->click();
        EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("该处方已发药，不能取消审核！")});
        w->reject();
    });
    desk.btModifyCFD->click();
    // The refusal changes neither side: the prescription keeps its approval and the registration
    // still counts as prescribed.
    EXPECT_EQ(storedText("select SH from CFD_ZB where ID=:id", prescription), "T");
    EXPECT_EQ(storedText("select KF from GHD_ZB where ID=:id", registration), "T");
}
