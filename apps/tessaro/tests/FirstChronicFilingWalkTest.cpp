// A new account set's first chronic-disease filing from the back office's menu (人员慢特病备案), by
// keys alone: typed in, saved and submitted to the platform's stand-in, then opened again from the
// list and cancelled there with a reason.
#include "YB_MBBA_AddForm.h"
#include "YB_MBBA_ListForm.h"
#include "YB_Nation.h"

#include "app/MainForm.h"
#include "session/InsuranceModules.h"
#include "ui/InputQueryForm.h"
#include "ui/WindowRegistry.h"

#include "ChildTabs.h"
#include "FakeNationPeer.h"
#include "Modal.h"
#include "NewSet.h"
#include "db/Db.h"
#include "ui/DataGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

using newset::focusIn;
using newset::raised;

class FirstChronicFilingWalkTest : public newset::WalkTest {
protected:
    void prepare() override
    {
        WalkTest::prepare();
        newset::LogInAdministrator(*dm);
        // The institution as its 账套选项-医保 page leaves it, on the platform's stand-in.
        SystemSettings& s = dm->Settings;
        s.InsuranceVendor = insurance::kNational;
        s.YB_UserId = QStringLiteral("H42010500001");
        s.YB_UserName = QStringLiteral("测试大药房");
        s.YB_CenterCode = QStringLiteral("420105");
        s.YB_District = QStringLiteral("浙江");
        s.YB_AppId = QStringLiteral("app1");
        s.YB_Secret = QStringLiteral("secret");
        // Points the module at the fixture's own peer, so its requests can be counted and read
        // afterwards.
        s.YB_ServiceAddress = peer.address();
        s.YB_TradeType = QStringLiteral("旧");
        s.YB_UserType = QStringLiteral("1");
        RegisterNationalInsurance();
        // Started after the registration and the settings, so the vendor named above is known and
        // its account filled in.
        dm->StartInsuranceModule();
        // The code lists the platform's dictionaries bring (no window of the program writes them).
        db::exec(conn(), "insert into BM_XZLX (BM, MC, QY_FLAG) values ('310', '职工基本医疗保险', 'T')");
        // The JP value TNB is what the walk later types, in lower case, to find this disease.
        db::exec(conn(), "insert into BM_JB (BM, MC, JP) values ('J02', '糖尿病', 'TNB')");
        main = std::make_unique<TFormMain>();
        dm->MainForm = main.get();
    }
    void TearDown() override
    {
        // dm can be null if setting up stopped early. The pointer is cleared before main is
        // destroyed, so the data module does not keep a dead form.
        if (dm)
            dm->MainForm = nullptr;
        main.reset();
        InsuranceModules::Unregister(insurance::kNational);
        for (const char* name : {"TFormYB_ChangePass", "TFormYB_ShowWarns", "TFormYB_Dyjc", "TFormYB_PersonInfo",
                                 "TFormYB_MBBA_List", "TFormYB_MBBA_Add"})
            WindowRegistry::Unregister(name);
        DataModuleTest::TearDown();
    }
    // The focus is looked up again for every character, so the text follows if a key moves the
    // focus. Key_unknown with the text attached also carries Chinese.
    static void typeText(QWidget* window, const QString& text)
    {
        for (const QChar ch : text)
            QTest::sendKeyEvent(QTest::Click, focusIn(window), Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
    static void enter(QWidget* window) { QTest::keyClick(focusIn(window), Qt::Key_Return); }

    testkit::FakeNationPeer peer;
    std::unique_ptr<TFormMain> main;
};

}  // namespace

TEST_P(FirstChronicFilingWalkTest, ANewSetFilesAndCancelsItsFirstChronicDisease)
{
    testkit::ChildTabs tabs(*dm);
    ASSERT_TRUE(main->Item("YB_MBBA")->isEnabled());
    prompter.clear();
    auto* list = newset::OpenFromMenu<TFormYB_MBBA_List>(*dm, *main, "YB_MBBA");
    ASSERT_NE(list, nullptr) << prompter.texts().join("|").toStdString();
    // Scripted before the editor opens. BA100 is the filing number expected in the list after
    // submission.
    peer.answer("2503", testkit::NationReply::output(QJsonObject{{"result", QJsonObject{{"trt_dcla_detl_sn", "BA100"}}}}));

    QStringList editorTexts;
    testkit::onNextModal([&](QWidget* m) {
        newset::LeaveModal leave{m, prompter};
        ASSERT_TRUE(raised(m));
        auto* w = qobject_cast<TFormYB_MBBA_Add*>(m);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(focusIn(m), w->Edit_psn_no) << "the person's number first";
        typeText(m, "P42010001");
        enter(m);
        typeText(m, QStringLiteral("张晓明"));
        enter(m);
        ASSERT_EQ(focusIn(m), w->cbInsutype);
        QTest::keyClick(focusIn(m), Qt::Key_Down);
        enter(m);
        ASSERT_EQ(focusIn(m), w->Edit_opsp_dise_code);
        typeText(m, "tnb");
        enter(m);
        EXPECT_EQ(w->Edit_opsp_dise_name->text(), QStringLiteral("糖尿病"));
        // Telephone, address, the division and the certification date keep what they have.
        for (int i = 0; i < 4; ++i)
            enter(m);
        EXPECT_EQ(focusIn(m)->window(), m);
        // Steps through however many fields lie between. Stopping at the exit button as well ends
        // the loop if the doctor's field is missed, and keeps Enter from being sent to that
        // button; the assertion below then fails.
        while (focusIn(m) != w->Edit_diag_dr_codg && focusIn(m) != w->btExit)
            enter(m);
        ASSERT_EQ(focusIn(m), w->Edit_diag_dr_codg);
        typeText(m, "D42001");
        enter(m);
        typeText(m, QStringLiteral("王医生"));
        enter(m);
        // Saving comes first and asks nothing. The yes is queued after it, for the question that
        // submitting asks.
        QTest::keyClick(focusIn(m), Qt::Key_S, Qt::AltModifier);
        prompter.answerYes();
        QTest::keyClick(focusIn(m), Qt::Key_T, Qt::AltModifier);
        // Copied and cleared before Escape, so the three expected texts do not mix with anything
        // said on closing.
        editorTexts = prompter.texts();
        prompter.clear();
        QTest::keyClick(focusIn(m), Qt::Key_Escape);
        EXPECT_FALSE(m->isVisible()) << "a submitted filing closes without a question";
    });
    list->DBGridEh1->view()->setFocus();
    // Returns once the editor has closed, so editorTexts is complete on the next line.
    QTest::keyClick(focusIn(list->window()), Qt::Key_A, Qt::AltModifier);
    EXPECT_EQ(editorTexts, (QStringList{QStringLiteral("保存成功！"), QStringLiteral("您确信要提交备案吗？"),
                                        QStringLiteral("提交备案成功！")}));
    ASSERT_EQ(list->rows().count(), 1) << "listed again after the editor";
    // Kept to show later that cancelling changes this same row instead of adding another.
    const QString id = list->rows().value(0, "id").toString();
    EXPECT_EQ(list->rows().value(0, "trt_dcla_detl_sn").toString(), "BA100");
    EXPECT_EQ(list->rows().value(0, "dept_code").toString(), "01");
    // Not typed in the walk: it equals the centre code set in prepare.
    EXPECT_EQ(list->rows().value(0, "insu_optins").toString(), "420105");
    ASSERT_EQ(peer.requestsFor("2503").size(), 1);

    // 编辑 on the row, 取消备案 with its reason typed into the prompt.
    editorTexts.clear();
    testkit::onNextModal([&](QWidget* m) {
        newset::LeaveModal leave{m, prompter};
        ASSERT_TRUE(raised(m));
        auto* w = qobject_cast<TFormYB_MBBA_Add*>(m);
        ASSERT_NE(w, nullptr);
        EXPECT_FALSE(w->btSubmit->isEnabled());
        // Queued before Alt+C. The yes/no question is answered by the prompter, so the next modal
        // window is the prompt for the reason.
        testkit::onNextModal([&](QWidget* q) {
            ASSERT_TRUE(raised(q));
            ASSERT_NE(qobject_cast<TFormInputQuery*>(q), nullptr);
            typeText(q, QStringLiteral("病情好转"));
            enter(q);
        });
        prompter.answerYes();
        QTest::keyClick(focusIn(m), Qt::Key_C, Qt::AltModifier);
        editorTexts = prompter.texts();
        prompter.clear();
        QTest::keyClick(focusIn(m), Qt::Key_X, Qt::AltModifier);
        EXPECT_FALSE(m->isVisible());
    });
    list->DBGridEh1->view()->setFocus();
    QTest::keyClick(focusIn(list->window()), Qt::Key_M, Qt::AltModifier);
    EXPECT_EQ(editorTexts, (QStringList{QStringLiteral("您确信要取消备案吗？"), QStringLiteral("取消备案成功！")}));
    // The test scripts no reply for 2504, so the cancellation relies on the peer's default answer.
    ASSERT_EQ(peer.requestsFor("2504").size(), 1);
    EXPECT_EQ(peer.requestsFor("2504").last().message.value("input").toObject().value("data").toObject().value("memo").toString(),
              QStringLiteral("病情好转"));
    ASSERT_EQ(list->rows().count(), 1);
    EXPECT_EQ(list->rows().value(0, "id").toString(), id);
    // A cancelled filing stays in the list, now with status 2 and the typed reason.
    EXPECT_EQ(list->rows().value(0, "status").toInt(), 2);
    EXPECT_EQ(list->rows().value(0, "reason").toString(), QStringLiteral("病情好转"));

    QTest::keyClick(focusIn(list->window()), Qt::Key_E, Qt::AltModifier);
    // The closed list is destroyed by a deferred delete, which has to be delivered before the
    // child windows are counted. The main form is left to TearDown.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dm->ChildWindows().isEmpty());
}

INSTANTIATE_BOTH_KINDS(FirstChronicFilingWalkTest);
