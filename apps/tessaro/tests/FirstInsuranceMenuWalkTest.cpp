// A new account set's first use of the insurance menu's query, report, catalogue and invoicing
// windows (医保服务查询, 医疗费用结算汇总表, 医疗费用核拨表, 医保目录下载/查询, 医保字典查询, 医保进销存上传),
// each opened from its menu item and walked by keys against the platform's stand-in, with only
// what a user types.
#include "YB_CatalogueForms.h"
#include "YB_JxcUploadForm.h"
#include "YB_Nation.h"
#include "YB_QueryForms.h"
#include "YB_SettlementReportForms.h"

#include "app/MainForm.h"
#include "base/IniFile.h"
#include "session/InsuranceModules.h"
#include "ui/WindowRegistry.h"

#include "FakeNationPeer.h"
#include "Modal.h"
#include "NewSet.h"
#include "db/Db.h"
#include "db/RowSet.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

namespace {

using newset::focusIn;
using newset::raised;

// Each test starts with the national insurance module running against the peer owned by the
// fixture. walk opens a window from its menu item and closes it again, so results must be copied
// to the test's own variables while the walk is inside.
class FirstInsuranceMenuWalkTest : public newset::WalkTest {
protected:
    void prepare() override
    {
        WalkTest::prepare();
        newset::LogInAdministrator(*dm);
        SystemSettings& s = dm->Settings;
        // The settings come first, then the registration, then the start. The vendor decides
        // whether a module runs at all: the last test clears it, starts again and gets a null
        // Insurance().
        s.InsuranceVendor = insurance::kNational;
        s.YB_UserId = QStringLiteral("H42010500001");
        s.YB_UserName = QStringLiteral("测试大药房");
        s.YB_CenterCode = QStringLiteral("420105");
        s.YB_District = QStringLiteral("浙江");
        s.YB_AppId = QStringLiteral("app1");
        s.YB_Secret = QStringLiteral("secret");
        // The requests go to the fixture's own peer, which both supplies the answers and records
        // what was sent.
        s.YB_ServiceAddress = peer.address();
        s.YB_TradeType = QStringLiteral("旧");
        s.YB_UserType = QStringLiteral("0");
        RegisterNationalInsurance();
        dm->StartInsuranceModule();
        // The platform's code lists (no window of the program fills them from the platform).
        db::exec(conn(), "insert into BM_YLLB (BM, MC, QY_FLAG) values ('41', '定点药店购药', 'T')");
        db::exec(conn(), "insert into BM_YWSQLX (BM, MC, QY_FLAG) values ('03', '人员定点备案', 'T')");
        main = std::make_unique<TFormMain>();
        dm->MainForm = main.get();
    }
    void TearDown() override
    {
        if (dm)
            dm->MainForm = nullptr;
        // The window is destroyed only after dm has let go of its address, so dm never points to a
        // dead window.
        main.reset();
        // The registration is static and would outlast this test, so it is undone here to keep it
        // from later tests in the same process.
        InsuranceModules::Unregister(insurance::kNational);
        DataModuleTest::TearDown();
    }
    static void typeText(QWidget* window, const QString& text)
    {
        // The event carries the character as text under an unknown key code, which also works for
        // Chinese. It goes to whatever has the focus at that moment, so the window must be active;
        // walk makes sure of that first.
        for (const QChar ch : text)
            QTest::sendKeyEvent(QTest::Click, focusIn(window), Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
    static void typeInto(QWidget* window, QWidget* control, const QString& text)
    {
        control->setFocus();
        typeText(window, text);
    }
    static void press(QWidget* window, QPushButton* button)
    {
        // The button is worked through the focus and the space bar, not by calling click(), so one
        // that cannot take the focus makes the walk fail, as it would for a user.
        button->setFocus();
        QTest::keyClick(focusIn(window), Qt::Key_Space);
    }
    // Runs the menu item; the walk gets the modal window it opened.
    void walk(const char* item, const std::function<void(QWidget*)>& inside)
    {
        // A failed ASSERT leaves walk but not the test that called it. The tests therefore start
        // their results at values such as -1, which cannot match what they expect.
        ASSERT_TRUE(main->Item(item)->isEnabled()) << item;
        bool opened = false;
        testkit::onNextModal([&](QWidget* m) {
            // Declared before the first ASSERT, so that its destructor runs on every way out of
            // the handler, early returns included.
            newset::LeaveModal leave{m, prompter};
            opened = true;
            ASSERT_TRUE(raised(m));
            inside(m);
            QTest::keyClick(focusIn(m), Qt::Key_Escape);
            EXPECT_FALSE(m->isVisible());
        });
        // The command blocks while the modal window is open, so the handler has to be in place
        // before it. opened then tells a window that never came from one that was walked.
        main->RunCommand(item);
        EXPECT_TRUE(opened) << item;
    }

    // Declared before main, so it is destroyed after it and the address in the settings stays
    // served while the window exists.
    testkit::FakeNationPeer peer;
    std::unique_ptr<TFormMain> main;
};

}  // namespace

TEST_P(FirstInsuranceMenuWalkTest, EachPlatformQueryOfTheMenuListsItsAnswer)
{
    using Fill = std::function<void(QWidget*)>;
    // One case: the menu item, the request number it must send, the answer prepared for that
    // number and the typing the window needs before the query.
    struct Item {
        const char* menu;
        const char* infno;
        QJsonValue answer;
        Fill fill;
    };
    const QJsonArray person{QJsonObject{{"psn_no", "P1"}, {"mdtrt_id", "MD1"}, {"hosp_dept_codg", "D1"}}};
    // Builds a fill step for one edit found by its object name. The lambda keeps bare char
    // pointers, which is sound because only string literals are passed in.
    const auto typed = [](const char* edit, const char* text) {
        return [edit, text](QWidget* m) { typeInto(m, m->findChild<QLineEdit*>(edit), QString::fromUtf8(text)); };
    };
    // The two steps are captured by value, so they outlive this call, and they run in the order
    // given.
    const auto both = [](Fill a, Fill b) { return [a, b](QWidget* m) { a(m); b(m); }; };
    // The answers differ in shape: most wrap the array under a key, 5203 wraps a single object and
    // 5204 is a bare array. Each must still come out as one row.
    const QList<Item> items = {
        {"YB_Ksxxcx", "5101", QJsonObject{{"feedetail", person}}, [](QWidget*) {}},
        {"YB_Yzryxxcx", "5102", QJsonObject{{"feedetail", person}}, [](QWidget*) {}},
        {"YB_Jzxxcx", "5201", QJsonObject{{"mdtrtinfo", person}},
         both(typed("edt_psn_no", "P1"),
              [](QWidget* m) {
                  auto* box = m->findChild<QComboBox*>("DBLookupComboboxEh_YLLB");
                  box->setFocus();
                  QTest::keyClick(box, Qt::Key_Down);
              })},
        {"YB_Zdxxcx", "5202", QJsonObject{{"diseinfo", person}}, both(typed("edt_psn_no", "P1"), typed("edt_mdtrt_id", "MD1"))},
        {"YB_Jsxxcx", "5203", QJsonObject{{"setlinfo", person.first()}},
         both(typed("edt_psn_no", "P1"), typed("edt_mdtrt_id", "MD1"))},
        {"YB_Fymxcx", "5204", person, both(typed("edt_psn_no", "P1"), typed("edt_mdtrt_id", "MD1"))},
        {"YB_Yyxxcx", "5205", QJsonObject{{"feedetail", person}}, typed("edt_psn_no", "P1")},
        {"YB_Ljxxcx", "5206", QJsonObject{{"cuminfo", person}}, both(typed("edt_psn_no", "P1"), typed("edt_cum_ym", "202603"))},
        {"YB_Mbbacx", "5301", QJsonObject{{"feedetail", person}}, typed("edt_psn_no", "P1")},
        {"YB_Ryddxxcx", "5302", QJsonObject{{"psnfixmedin", person}},
         both(typed("edt_psn_no", "P1"),
              [](QWidget* m) {
                  auto* box = m->findChild<QComboBox*>("DBLookupComboboxEh_YWSQLX");
                  box->setFocus();
                  QTest::keyClick(box, Qt::Key_Down);
              })},
    };
    for (const Item& item : items) {
        SCOPED_TRACE(item.menu);
        // The answer must be in place before the window is walked, since the query is sent from
        // inside it.
        peer.answer(item.infno, testkit::NationReply::output(item.answer));
        prompter.clear();
        int shown = -1;
        walk(item.menu, [&](QWidget* m) {
            auto* w = qobject_cast<TFormYB_PlatformQuery*>(m);
            ASSERT_NE(w, nullptr);
            item.fill(m);
            press(m, w->BtnQuery);
            // Read while the window is still open. A null report stays at -1, so it is told apart
            // from an empty one, which would give 0.
            shown = w->CdsReport() ? w->CdsReport()->count() : -1;
        });
        EXPECT_EQ(shown, 1) << prompter.texts().join("|").toStdString();
        // Each case has its own request number, so earlier cases do not add to this count, and one
        // press must send exactly one request.
        EXPECT_EQ(peer.requestsFor(item.infno).size(), 1);
        EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join("|").toStdString();
    }
}

TEST_P(FirstInsuranceMenuWalkTest, BothSettlementReportsSumTheDaysSaleByTheirToolbarKey)
{
    // One settlement at 9:30 on the session date, so it falls in the day the reports cover without
    // a date being typed. Its total of 58.5 is made up of 40 and 18.5.
    db::exec(conn(),
             "insert into YB_JSXX (DJLX, DJID, OS, BMBM, MedicalType, PersonType, AreaCode, Status, SettlementDate, HJ, "
             "GRZF, ZFZF) values ('XSD', 'XSD0001', 1, '01', '41', '11', '420105', '1', :at, 58.5, 40, 18.5)",
             {{"at", QDateTime(dm->SessionDate, QTime(9, 30))}});
    for (const char* item : {"YB_Jsxxhz", "YB_Ylfyhbb"}) {
        SCOPED_TRACE(item);
        prompter.clear();
        int rows = -1;
        double fee = 0;
        walk(item, [&](QWidget* m) {
            auto* w = qobject_cast<TFormYB_SettlementReport*>(m);
            ASSERT_NE(w, nullptr);
            QTest::keyClick(focusIn(m), Qt::Key_H, Qt::AltModifier);
            rows = w->CdsReport().count();
            // One settlement gives two rows, and the last one must carry the whole 58.5.
            fee = w->CdsReport().value(rows - 1, "medfee_sumamt").toDouble();
        });
        EXPECT_EQ(rows, 2);
        EXPECT_DOUBLE_EQ(fee, 58.5);
        EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join("|").toStdString();
    }
}

TEST_P(FirstInsuranceMenuWalkTest, TheCatalogueAndDictionaryWindowsShowWhatThePlatformSends)
{
    // The directory is deleted with this object, so it has to live until the download has read the
    // file.
    QTemporaryDir files;
    const QString path = QDir(files.path()).filePath("plc.txt");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral("XA01\t阿莫西林胶囊\n").toUtf8());
    // Closing writes the buffered line to disk, where the window can read it.
    f.close();
    // The download needs two answers: 1301 gives the file number FQ1 and 9102 the path of the
    // file. The file's single line is the one row counted in downloaded.
    peer.answer("1301", testkit::NationReply::output(QJsonObject{{"file_qury_no", "FQ1"}}));
    peer.answer("9102", testkit::NationReply::output(QJsonObject{{"filename", path}}));
    peer.answer("1304", testkit::NationReply::output(QJsonObject{{"data", QJsonArray{QJsonObject{{"med_list_codg", "M1"}}}}}));
    peer.answer("1901", testkit::NationReply::output(QJsonObject{{"list", QJsonArray{QJsonObject{{"value", "1"}, {"label", "x"}}}}}));
    int downloaded = -1, queried = -1, listed = -1;
    walk("YB_Mlxz", [&](QWidget* m) {
        auto* w = qobject_cast<TFormYB_Mlxz*>(m);
        ASSERT_NE(w, nullptr);
        press(m, w->BtnDownload);
        downloaded = w->Result() ? w->Result()->count() : -1;
    });
    walk("YB_Mlcx", [&](QWidget* m) {
        auto* w = qobject_cast<TFormYB_Mlcx*>(m);
        ASSERT_NE(w, nullptr);
        press(m, w->BtnQuery);
        queried = w->Result() ? w->Result()->count() : -1;
    });
    walk("YB_Zdcx", [&](QWidget* m) {
        auto* w = qobject_cast<TFormYB_Zdcx*>(m);
        ASSERT_NE(w, nullptr);
        press(m, w->BtnQuery);
        listed = w->Result() ? w->Result()->count() : -1;
    });
    EXPECT_EQ(downloaded, 1);
    EXPECT_EQ(queried, 1);
    EXPECT_EQ(listed, 1);
    // The messages are not cleared between the three walks, so this covers all of them.
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join("|").toStdString();
}

TEST_P(FirstInsuranceMenuWalkTest, TheInvoicingUploadSendsTheDaysSalesAndKeepsTheHourlySwitch)
{
    QStringList texts;
    walk("YB_JxcUpload", [&](QWidget* m) {
        auto* w = qobject_cast<TFormYB_JxcUpload*>(m);
        ASSERT_NE(w, nullptr);
        // The upload asks before it sends, so the answer must be ready before the button is
        // pressed.
        prompter.answerYes();
        press(m, w->BtnSalesOutUpload);
        // Copied before the check box is touched, so the list holds the question and the result of
        // the upload and nothing later.
        texts = prompter.texts();
        w->CheckBox1->setFocus();
        QTest::keyClick(focusIn(m), Qt::Key_Space);
    });
    EXPECT_EQ(texts, (QStringList{QStringLiteral("您确信要上传数据吗？"), QStringLiteral("上传成功！")}));
    const auto uploads = peer.requestsFor("MiBusinessService/UploadPssInfo");
    ASSERT_EQ(uploads.size(), 1);
    EXPECT_EQ(uploads.first().message.value("bill_mode").toString(), "XSD");
    EXPECT_EQ(uploads.first().message.value("begin_date").toString(), dm->SessionDate.toString("yyyy-MM-dd"));
    // The default is false, so the check passes only if the switch was really written to the
    // settings file.
    EXPECT_TRUE(dm->IniDefault->ReadBool("JxcUpload", "AutoUpload", false));
}

// Without the national module running, the menu's sign-in and sign-out say so and send nothing.
TEST_P(FirstInsuranceMenuWalkTest, SignInAndOutWithoutTheModuleAreTold)
{
    dm->Settings.InsuranceVendor.clear();
    // prepare has already started the module; starting again with no vendor must leave none
    // running.
    dm->StartInsuranceModule();
    ASSERT_EQ(dm->Insurance(), nullptr);
    for (const char* item : {"YB_SignIn", "YB_SignOut"}) {
        SCOPED_TRACE(item);
        prompter.clear();
        // Run directly and not through walk, because a message is expected here and not a modal
        // window.
        main->RunCommand(item);
        EXPECT_EQ(prompter.texts(), QStringList{"医保接口[中国医疗保障信息平台]没有启动！"});
    }
    EXPECT_TRUE(peer.requestsFor("9001").isEmpty());
    EXPECT_TRUE(peer.requestsFor("9002").isEmpty());
}

INSTANTIATE_BOTH_KINDS(FirstInsuranceMenuWalkTest);
