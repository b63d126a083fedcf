// The review dialogs driven as a pharmacist drives them.
#include "XS_CF_Audit0Form.h"
#include "XS_CF_Audit1Form.h"

#include "DataModuleTest.h"
#include "FakeFerrox.h"
#include "FakeInsurance.h"
#include "base/Passwords.h"
#include "db/Db.h"
#include "session/InsuranceModules.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <memory>

namespace {

using namespace clinic;

// Department 01: 孙药师 reviews (password "pw"); the others each miss one thing, and 停用者 would
// review but is disabled. Department 02 has a single reviewer. Each has a password of its own.
class ReviewDialogTest : public testkit::DataModuleTest {
protected:
    // Seeds the staff table once the base preparation has run. The employee code, not the name, is
    // what the tests put in OperatorCode. The insert order and the codes run the same way, so the
    // list expected by the first test fits either order.
    void prepare() override
    {
        DataModuleTest::prepare();
        // Row 04 holds the title 执业药师 and row 05 执业中药师. The pair exists for the prescription type:
        // with 中药饮片, 04 is refused and 05 passes, while 04 passes with 普通. A new row here with the
        // reviewing post in department 01 or 02 changes the expected lists and the preselection.
        const char* rows[][9] = {
            // BM, MC, BMBM, GW, ZC, SFZH, GJBM, password, QY_FLAG
            {"01", "孙药师", "01", "处方审核岗,处方调配岗", "药师", "110101", "G1", "pw", "T"},
            {"02", "无证号", "01", "处方审核岗", "药师", "", "G2", "pw02", "T"},
            {"03", "无编码", "01", "处方审核岗", "药师", "110103", "", "pw03", "T"},
            {"04", "执业西", "01", "处方审核岗", "执业药师", "110104", "G4", "pw04", "T"},
            {"05", "执业中", "01", "处方审核岗", "执业中药师", "110105", "G5", "pw05", "T"},
            {"06", "调配员", "01", "处方调配岗", "药师", "110106", "G6", "pw06", "T"},
            {"07", "周药师", "02", "处方审核岗", "药师", "110107", "G7", "pw07", "T"},
            {"08", "停用者", "01", "处方审核岗", "药师", "110108", "G8", "pw08", "F"},
        };
        // MM receives the hash of the plain text in column eight, so the tests can type "pw" or
        // "pw07" as a user would. The array index is the only link between a column and its
        // parameter, so a column added in the middle shifts every binding after it.
        for (const auto& r : rows)
            db::exec(conn(), "insert into BM_YG (BM, MC, BMBM, GW, ZC, SFZH, GJBM, MM, QY_FLAG) "
                             "values (:bm, :mc, :bmbm, :gw, :zc, :sfzh, :gjbm, :mm, :qy)",
                     {{":bm", r[0]}, {":mc", r[1]}, {":bmbm", r[2]}, {":gw", r[3]}, {":zc", r[4]}, {":sfzh", r[5]},
                      {":gjbm", r[6]}, {":mm", Passwords::Hash(QString::fromUtf8(r[7]))}, {":qy", r[8]}});
    }
    // The flag comes last here but second in CreateFor. A verifyMode of 1 asks for the password
    // and 0 for the fingerprint; a flag of 1 shows the e-voucher button. The dialog has no parent,
    // so the unique_ptr is its only owner. It is shown at once because a child widget reports
    // isVisible() only when its window is shown.
    std::unique_ptr<TFormXS_CF_Audit1> open(const QString& dept, const QString& type, int verifyMode, int flag = 0)
    {
        std::unique_ptr<TFormXS_CF_Audit1> w(TFormXS_CF_Audit1::CreateFor(nullptr, *dm, flag, dept, type, verifyMode));
        w->show();
        return w;
    }
    // 孙药师 with the password typed, ready for OK.
    std::unique_ptr<TFormXS_CF_Audit1> ready(int flag)
    {
        // The name is typed as text instead of picked by index, so these tests do not depend on
        // the position of an entry in the list.
        auto w = open("01", "普通", 1, flag);
        w->ComboBox_SFYS->setEditText("孙药师");
        w->Edit_Password->setText("pw");
        return w;
    }
    // The configured vendor's module, started as after a login.
    void useVendor(const QString& vendor)
    {
        // StartInsuranceModule takes no argument, so the vendor has to be in the settings before
        // the call; the other way round the previous vendor would be used.
        dm->Settings.InsuranceVendor = vendor;
        dm->StartInsuranceModule();
    }
};

// The same constant names the fake module and goes into the settings. The two have to agree, or
// the dialog would not reach the fake.
const QString kVendor = QStringLiteral("中国医疗保障信息平台");
const QString kNoVoucher = QStringLiteral("请先扫码读取审方药师电子凭证！");

// Overrides nothing it need not.
struct BareModule : InsuranceModule {
    bool ReadCard(QWidget*, QString&, QString&, int) override { return false; }
};

}  // namespace

TEST_P(ReviewDialogTest, ListsTheDepartmentsReviewersAndPreselectsASingleOne)
{
    auto w = open("01", "普通", 1);
    QStringList names;
    for (int i = 0; i < w->ComboBox_SFYS->count(); ++i)
        names << w->ComboBox_SFYS->itemText(i);
    // Employees 02 and 03 are listed although OK refuses them for a missing ID number or centre
    // code: the list goes by department, post and enabled flag. 06 is absent for its post, 07 for
    // its department and 08 because it is disabled.
    EXPECT_EQ(names, QStringList({"孙药师", "无证号", "无编码", "执业西", "执业中"}));
    EXPECT_TRUE(w->ReviewerName.isEmpty());
    EXPECT_TRUE(w->Edit_Password->isVisible());
    EXPECT_FALSE(w->btGetToken->isVisible());

    // The mode is 0 and the flag 1 here, the reverse of the first dialog, so the password box and
    // the token button swap visibility. Preselection also fills the centre code, G7, from the
    // employee's row.
    auto single = open("02", "普通", 0, 1);
    EXPECT_EQ(single->ReviewerName, "周药师");
    EXPECT_EQ(single->Edit_GJBM->text(), "G7");
    EXPECT_FALSE(single->Edit_Password->isVisible()) << "fingerprint mode";
    EXPECT_TRUE(single->btGetToken->isVisible());
    EXPECT_TRUE(single->Edit_Password->text().isEmpty());
}

// OK's checks in their order; each refusal keeps the dialog open and writes no result.
TEST_P(ReviewDialogTest, OkRefusesWhatDoesNotHold)
{
    // Each row passes the checks before the one it aims at, so the message shows which check
    // stopped it. 03 has an ID number and fails on the centre code; 06 has both and fails on the
    // post. A name that matches no enabled employee, such as 无人, ends at the ID number check,
    // because there is no ID number to find. Two rows type another employee's valid password to
    // show that it must belong to the chosen reviewer.
    const struct {
        const char* dept;
        const char* name;
        const char* type;
        const char* password;
        int verifyMode, flag;
        const char* message;  // empty: accepted
    } cases[] = {
        {"01", "", "普通", "pw", 1, 0, "请先填写[审方药师]！"},
        {"01", "无人", "普通", "pw", 1, 0, "您在[基础资料->员工资料]中的[身份证号]为空，不能审方！"},
        {"01", "无证号", "普通", "pw", 1, 0, "您在[基础资料->员工资料]中的[身份证号]为空，不能审方！"},
        {"01", "无编码", "普通", "pw", 1, 0, "您在[基础资料->员工资料]中的[医保中心编码]为空，不能审方！"},
        {"01", "调配员", "普通", "pw", 1, 0, "您在[基础资料->员工资料]中的[岗位]不是[处方审核岗]，不能审方！"},
        {"01", "执业西", "中药饮片", "pw", 1, 0, "您在[基础资料->员工资料]中的[职称]是[执业药师]，不能审核中药处方！"},
        {"01", "执业西", "普通", "pw04", 1, 0, ""},
        {"01", "执业中", "中药饮片", "pw05", 1, 0, ""},
        {"01", "执业西", "普通", "pw", 1, 0, "密码错,请重新填写！"},
        {"01", "孙药师", "普通", "pw04", 1, 0, "密码错,请重新填写！"},
        {"01", "孙药师", "普通", "wrong", 1, 0, "密码错,请重新填写！"},
        // A disabled employee is no reviewer, whatever the employee's data.
        {"01", "停用者", "普通", "pw08", 1, 0, "您在[基础资料->员工资料]中的[身份证号]为空，不能审方！"},
        {"01", "孙药师", "普通", "", 1, 0, "密码错,请重新填写！"},
        {"01", "孙药师", "普通", "pw", 1, 1, "请先扫码读取审方药师电子凭证！"},
        {"01", "孙药师", "普通", "pw", 0, 0, "请先在[基础资料-员工资料]中注册指纹信息！"},
        {"01", "孙药师", "普通", "pw", 1, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "/" + c.type + "/" + c.password);
        // A new dialog per row keeps a result or a typed value of one case from reaching the next.
        auto w = open(c.dept, c.type, c.verifyMode, c.flag);
        w->ComboBox_SFYS->setEditText(c.name);
        w->Edit_Password->setText(c.password);
        // Drops what was said before the click, so the list compared below holds OK's messages
        // alone. The comparison is with a list of one: a second message after the first refusal
        // would fail it.
        prompter.clear();
        w->btSure->click();
        // Tests the first character, which is the terminating zero for "", the mark of an accepted
        // case.
        if (*c.message) {
            EXPECT_EQ(prompter.texts(), QStringList{c.message});
            EXPECT_TRUE(w->isVisible());
            EXPECT_TRUE(w->ReviewResult.isEmpty());
        } else {
            EXPECT_EQ(prompter.count(), 0) << prompter.texts().join("|").toStdString();
            EXPECT_EQ(w->result(), QDialog::Accepted);
            EXPECT_EQ(w->ReviewerName, QString(c.name));
            // No radio button is touched in this test, so "4" is also the proof that approval is
            // the initial choice.
            EXPECT_EQ(w->ReviewResult, "4");
        }
    }
}

TEST_P(ReviewDialogTest, AnEmptyNoteBecomesTheResult)
{
    // RadioButton2 returns the prescription: the result is "5" and the empty note becomes 退回.
    // RadioButton1 gives "4" and 通过. The code and the ID number come from the employee's row in
    // both cases, so a returned prescription names its reviewer too.
    for (const bool back : {false, true}) {
        auto w = open("01", "普通", 1);
        w->ComboBox_SFYS->setEditText("孙药师");
        w->Edit_Password->setText("pw");
        (back ? w->RadioButton2 : w->RadioButton1)->setChecked(true);
        w->btSure->click();
        EXPECT_EQ(w->ReviewResult, back ? "5" : "4");
        EXPECT_EQ(w->ReviewNote, back ? "退回" : "通过");
        EXPECT_EQ(w->ReviewerNationalCode, "G1");
        EXPECT_EQ(w->ReviewerIdNumber, "110101");
    }
    auto w = open("01", "普通", 1);
    w->ComboBox_SFYS->setEditText("孙药师");
    w->Edit_Password->setText("pw");
    // A typed note is kept word for word; the default text stands in only for an empty one.
    w->Edit_PZ->setText("用量核对");
    w->btSure->click();
    EXPECT_EQ(w->ReviewNote, "用量核对");
}

// The e-voucher through the configured module: what the last reading gave is what OK tests, and
// the module is never asked inside a transaction.
TEST_P(ReviewDialogTest, TheEvoucherIsReadThroughTheModule)
{
    testkit::FakeInsurance fake(kVendor);
    // Gives the fake the connection to watch, so that it can count the calls that arrive during a
    // transaction. This has to be set before the first click for the zero expected further down to
    // mean anything.
    fake.script.watched = &dm->MainConnection;
    useVendor(kVendor);
    // The failing rows still load a token into the fake: in "nothing read" the module answers
    // false while EC-7f3a is there, and the dialog must not take it. In "read, then nothing" the
    // second, failed reading also wipes the EC-1 of the first. A token of two blanks counts as
    // empty.
    const struct {
        const char* name;
        QList<std::pair<bool, QString>> readings;  // each click: answered, token
        const char* token;                          // ReviewerEcToken before OK
        bool accepted;
    } cases[] = {
        {"read", {{true, "EC-7f3a"}}, "EC-7f3a", true},
        {"nothing read", {{false, "EC-7f3a"}}, "", false},
        {"an empty token", {{true, ""}}, "", false},
        {"a blank token", {{true, "  "}}, "", false},
        {"read again", {{true, "EC-1"}, {true, "EC-2"}}, "EC-2", true},
        {"read, then nothing", {{true, "EC-1"}, {false, "EC-1"}}, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto w = ready(1);
        ASSERT_TRUE(w->btGetToken->isVisible());
        ASSERT_TRUE(w->btGetToken->isEnabled());
        // The answer and the token are set anew before each click, since a case may read twice
        // with different outcomes.
        for (const auto& [answered, token] : c.readings) {
            fake.script.answers["ReadEcQrcode"] = answered;
            fake.script.ecToken = token;
            w->btGetToken->click();
        }
        EXPECT_EQ(w->ReviewerEcToken, QString(c.token));
        prompter.clear();
        w->btSure->click();
        if (c.accepted) {
            EXPECT_EQ(prompter.count(), 0) << prompter.texts().join("|").toStdString();
            EXPECT_EQ(w->result(), QDialog::Accepted);
            // The token has to survive OK, since the caller can read it only after the dialog is
            // accepted.
            EXPECT_EQ(w->ReviewerEcToken, QString(c.token));
        } else {
            EXPECT_EQ(prompter.texts(), QStringList{kNoVoucher});
            EXPECT_TRUE(w->isVisible());
            EXPECT_TRUE(w->ReviewResult.isEmpty());
        }
    }
    // One call per click: four cases with one reading and two cases with two give 4 + 4 = 8. A
    // call made by OK itself, or a repeated attempt after a failure, would raise the number.
    EXPECT_EQ(fake.script.calls.count("ReadEcQrcode"), 8);

    // A voucher read for one pharmacist is gone once another is chosen, also when chosen back.
    for (const char* next : {"执业西", "孙药师"}) {
        SCOPED_TRACE(next);
        auto w = ready(1);
        fake.script.answers["ReadEcQrcode"] = true;
        fake.script.ecToken = "EC-SUN";
        w->btGetToken->click();
        ASSERT_EQ(w->ReviewerEcToken, "EC-SUN");
        // The first change away from 01 is what must drop the token. In the round for 执业西 the next
        // line sets the same text again; in the round for 孙药师 it goes back to the first name, and
        // the token must not return.
        w->ComboBox_SFYS->setEditText("执业西");
        w->ComboBox_SFYS->setEditText(next);
        // The password fits whoever is now in the box, so the missing voucher is the only thing
        // left for OK to refuse.
        w->Edit_Password->setText(QString(next) == "执业西" ? "pw04" : "pw");
        EXPECT_TRUE(w->ReviewerEcToken.isEmpty());
        prompter.clear();
        w->btSure->click();
        EXPECT_EQ(prompter.texts(), QStringList{kNoVoucher});
        EXPECT_TRUE(w->isVisible());
        EXPECT_TRUE(w->ReviewResult.isEmpty());
    }
    EXPECT_EQ(fake.script.callsInTransaction, 0);

    // Without the credential flag the button is not shown and OK asks for no e-voucher.
    fake.script.calls.clear();
    // The calls were cleared just above, so the empty list checked below covers this dialog alone.
    // The module is still running and able to answer, which shows that the flag decides and not
    // the module.
    auto w = ready(0);
    EXPECT_FALSE(w->btGetToken->isVisible());
    w->btSure->click();
    EXPECT_EQ(w->result(), QDialog::Accepted);
    EXPECT_TRUE(fake.script.calls.isEmpty());
    // Moves off the fake's vendor while the fake is still alive; it is a local object and ends
    // with this test.
    useVendor("无");
}

// No module, or one that does not offer the reading: the button stays off, a click reads
// nothing, and OK with the flag refuses.
TEST_P(ReviewDialogTest, WithoutTheReadingTheEvoucherButtonStaysOff)
{
    testkit::FakeInsurance fake(kVendor);
    // The token is loaded although the reading is not offered, so a dialog that asked all the same
    // would show EC-7f3a.
    fake.script.offersEcQrcode = false;
    fake.script.ecToken = "EC-7f3a";
    // The registration goes through static functions and is not tied to an object of this test, so
    // it is undone by name at the end, after the vendor has been switched away from it.
    InsuranceModules::Register("bare", [] { return std::make_unique<BareModule>(); });
    // Three ways to be without the reading: no module at all, a module that keeps the base class's
    // defaults, and one that has the call but says it does not offer it.
    for (const QString& vendor : {QStringLiteral("无"), QStringLiteral("bare"), kVendor}) {
        SCOPED_TRACE(vendor.toStdString());
        useVendor(vendor);
        auto w = ready(1);
        EXPECT_TRUE(w->btGetToken->isVisible());
        EXPECT_FALSE(w->btGetToken->isEnabled());
        // Calls the handler directly, because QAbstractButton::click() does nothing on a disabled
        // button. The handler therefore has to hold back on its own and not rely on the button's
        // state.
        w->btGetTokenClick();
        EXPECT_TRUE(w->ReviewerEcToken.isEmpty());
        prompter.clear();
        w->btSure->click();
        EXPECT_EQ(prompter.texts(), QStringList{kNoVoucher});
        EXPECT_TRUE(w->isVisible());
    }
    EXPECT_TRUE(fake.script.calls.isEmpty()) << "a module that does not offer the reading is not asked";
    useVendor("无");
    InsuranceModules::Unregister("bare");
}

// The remote review's OK is the logged-in employee's: only an enabled reviewing pharmacist with
// that employee's own password confirms.
TEST_P(ReviewDialogTest, TheRemoteReviewTakesOnlyAnEnabledReviewer)
{
    const QString notReviewer = QStringLiteral("您在[基础资料->员工资料]中的[岗位]不是[处方审核岗]，不能审方！");
    // "pw" is the password of employee 01, so the second row shows that the check is against the
    // login, 07. Code 99 has no row; its empty password must not pass as a match for a missing
    // one. 06, 08 and 99 share one message: no post, disabled and unknown all count as not a
    // reviewer.
    const struct {
        const char* operatorCode;
        const char* password;
        QString message;  // empty: accepted
    } cases[] = {
        {"07", "pw07", ""},
        {"07", "pw", "密码错,请重新填写！"},
        {"06", "pw06", notReviewer},
        {"08", "pw08", notReviewer},
        {"99", "", notReviewer},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.operatorCode) + "/" + c.password);
        // The dialog gets no name or department from its caller; the employee comes from the data
        // module, so the login is set before the dialog is made.
        dm->OperatorCode = c.operatorCode;
        std::unique_ptr<TFormXS_CF_Audit0> w(TFormXS_CF_Audit0::CreateFor(nullptr, *dm, 1));
        w->show();
        w->Edit_Password->setText(c.password);
        prompter.clear();
        w->btSure->click();
        if (c.message.isEmpty()) {
            EXPECT_EQ(prompter.count(), 0) << prompter.texts().join("|").toStdString();
            EXPECT_EQ(w->result(), QDialog::Accepted);
            EXPECT_EQ(w->ReviewerNationalCode, "G7");
        } else {
            EXPECT_EQ(prompter.texts(), QStringList{c.message});
            EXPECT_TRUE(w->isVisible());
            EXPECT_TRUE(w->ReviewResult.isEmpty());
        }
    }
}

// A fingerprint review through Ferrox: the reviewer's own stored template goes to the reader, a
// match passes and a wrong finger keeps the dialog open without a word of its own.
TEST_P(ReviewDialogTest, AFingerprintReviewNeedsTheReviewersFinger)
{
    testkit::FakeFerrox ferrox(folder.path());
    dm->IniDefault->WriteString("Public", "Fingerprint", "设备(2)");
    const QString sun = "FP-SUN-0123456789", zhou = "FP-ZHOU-9876543210";
    // The two templates differ so that the bytes seen by the reader tell whose finger was asked
    // for. The login is 07, yet the on-site dialog has to send the template of the chosen
    // reviewer, 01.
    db::exec(conn(), "update BM_YG set Fingerprint=:fp where BM=:bm", {{":fp", sun}, {":bm", "01"}});
    db::exec(conn(), "update BM_YG set Fingerprint=:fp where BM=:bm", {{":fp", zhou}, {":bm", "07"}});
    dm->OperatorCode = "07";
    for (const bool match : {true, false}) {
        SCOPED_TRACE(match ? "match" : "wrong finger");
        ferrox.control({match ? "verify=1" : "verify=0"});
        prompter.clear();

        auto onSite = open("01", "普通", 0);
        onSite->ComboBox_SFYS->setEditText("孙药师");
        onSite->btSure->click();
        EXPECT_TRUE(ferrox.seen().contains(sun.toUtf8())) << ferrox.seen().toStdString();
        // QDialog's result starts as Rejected, so this value alone cannot tell an open dialog from
        // a cancelled one. The visibility check on the next line makes the difference.
        EXPECT_EQ(onSite->result(), match ? QDialog::Accepted : QDialog::Rejected);
        EXPECT_EQ(onSite->isVisible(), !match);
        EXPECT_EQ(onSite->ReviewResult, match ? "4" : "");

        // The remote review takes the logged-in pharmacist's finger.
        std::unique_ptr<TFormXS_CF_Audit0> remote(TFormXS_CF_Audit0::CreateFor(nullptr, *dm, 0));
        remote->show();
        remote->btSure->click();
        EXPECT_TRUE(ferrox.seen().contains(zhou.toUtf8())) << ferrox.seen().toStdString();
        EXPECT_EQ(remote->result(), match ? QDialog::Accepted : QDialog::Rejected);
        EXPECT_EQ(remote->ReviewerNationalCode, match ? "G7" : "");
        EXPECT_EQ(prompter.count(), 0) << prompter.texts().join("|").toStdString();
    }
}

// Enter walks the controls in order, past what is hidden and past the unchosen radio button (as
// Tab does); it presses OK only on OK itself.
TEST_P(ReviewDialogTest, EnterMovesToTheNextControl)
{
    // Labels a widget for the failure messages: buttons by their text, others by object name, or
    // by class name if that is empty. It accepts null because there may be no focus widget after a
    // wrong step.
    const auto name = [](QWidget* w) -> std::string {
        if (!w)
            return "nothing";
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            return b->text().toStdString();
        return (w->objectName().isEmpty() ? QString(w->metaObject()->className()) : w->objectName()).toStdString();
    };
    testkit::FakeInsurance fake(kVendor);
    useVendor(kVendor);
    dm->OperatorCode = "07";
    // Presses Enter once per step and compares the focus with the next entry; the last entry is
    // only reached, never pressed. The window has to be active first, or it gets no keyboard
    // focus. ASSERT_TRUE leaves only this lambda, so the caller goes on after a failure here.
    const auto walk = [&name](QDialog& w, const QList<QWidget*>& order) {
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        order.front()->setFocus();
        for (int i = 1; i < order.size(); ++i) {
            // The key goes to the widget that really has the focus, not to the expected one, as it
            // would for a user.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            EXPECT_EQ(w.focusWidget(), order[i]) << "step " << i << ": " << name(w.focusWidget()) << " instead of "
                                                 << name(order[i]);
            EXPECT_TRUE(w.isVisible());
        }
    };
    {
        auto w = ready(1);
        // The walk ends on the token button, which can take the focus only when enabled; that is
        // why a vendor module is running. RadioButton2 is missing from the order because
        // RadioButton1 is the checked one.
        walk(*w, {w->ComboBox_SFYS, w->Edit_GJBM, w->Edit_Password, w->Edit_PZ, w->RadioButton1, w->btGetToken});
        EXPECT_EQ(w->ComboBox_SFYS->count(), 5) << "Enter adds no typed name to the reviewers";
        EXPECT_TRUE(w->ReviewResult.isEmpty());
    }
    {
        // Without password box and token button the same walk goes from the code to the note and
        // from the radio button straight to OK.
        auto w = open("02", "普通", 0, 0);
        walk(*w, {w->ComboBox_SFYS, w->Edit_GJBM, w->Edit_PZ, w->RadioButton1, w->btSure});
    }
    for (const int verifyMode : {1, 0}) {
        std::unique_ptr<TFormXS_CF_Audit0> w(TFormXS_CF_Audit0::CreateFor(nullptr, *dm, verifyMode));
        w->show();
        // In the remote dialog the note comes before the password, the other way round from the
        // on-site dialog. Mode 0 takes the password box out of the order.
        QList<QWidget*> order{w->Edit_PZ, w->Edit_Password, w->RadioButton1, w->btSure};
        if (verifyMode == 0)
            order.removeOne(w->Edit_Password);
        walk(*w, order);
        EXPECT_TRUE(w->ReviewResult.isEmpty());
    }
    EXPECT_EQ(prompter.count(), 0) << prompter.texts().join("|").toStdString();

    // Enter on OK is OK; in the last box before it, it is not.
    {
        // All that OK needs is filled in, so if Enter in the note box triggered it, the dialog
        // would close. QDialog by default lets Enter in a line edit press a button, and this
        // guards against that.
        auto w = ready(0);
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
        w->Edit_PZ->setFocus();
        QTest::keyClick(w->Edit_PZ, Qt::Key_Return);
        EXPECT_TRUE(w->isVisible());
        w->btSure->setFocus();
        QTest::keyClick(w->btSure, Qt::Key_Return);
        EXPECT_EQ(w->result(), QDialog::Accepted);
    }
    {
        std::unique_ptr<TFormXS_CF_Audit0> w(TFormXS_CF_Audit0::CreateFor(nullptr, *dm, 1));
        w->show();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
        // The right password for login 07 is in place before Enter is pressed in its box; a dialog
        // still open afterwards shows that OK was not run, rather than run and refused.
        w->Edit_Password->setText("pw07");
        w->Edit_Password->setFocus();
        QTest::keyClick(w->Edit_Password, Qt::Key_Return);
        EXPECT_TRUE(w->isVisible());
        w->btSure->setFocus();
        QTest::keyClick(w->btSure, Qt::Key_Return);
        EXPECT_EQ(w->result(), QDialog::Accepted);
    }
    EXPECT_EQ(prompter.count(), 0) << prompter.texts().join("|").toStdString();
    useVendor("无");
}

// TEST_P only defines the cases. They run through this instantiation, so it has to stay along with
// the fixture.
INSTANTIATE_BOTH_KINDS(ReviewDialogTest);

// A module that overrides none of the prescription calls offers none of them, and each call
// answers false, fills nothing and says nothing.
TEST(InsuranceModuleDefaults, ThePrescriptionCallsAreNotOffered)
{
    testkit::ScriptedPrompter prompter;
    BareModule m;
    EXPECT_FALSE(m.OffersEcQrcode());
    EXPECT_FALSE(m.OffersElectronicPrescriptions());
    EXPECT_FALSE(m.OffersPrescriptionUpload());
    EXPECT_FALSE(m.OffersPrescriptionAssistant());

    // The strings start with a text, so a call that merely cleared its output would be noticed as
    // well. The lists and structures start empty, so for them the check is that nothing was filled
    // in.
    QString token = "keep", serial = "keep";
    EXPECT_FALSE(m.ReadEcQrcode(nullptr, token));
    QList<RxAuthorisation> authorisations;
    EXPECT_FALSE(m.RxAuthQuery(nullptr, "EC", "REG", authorisations));
    RxDownload download;
    EXPECT_FALSE(m.RxInfoDownload(nullptr, "EPC", "AUTH", download));
    QStringList files;
    EXPECT_FALSE(m.GenRxFile(nullptr, 600, 1000, "FILE", files));
    EXPECT_FALSE(m.RxInfoVerify(nullptr, "HI", "TRACE", "FILE", "EPC", true, serial));
    EXPECT_FALSE(m.RxCheckUpload(nullptr, "HI", "EPC", "EC", "SN", "110101", {{"SFZT", "4"}}, serial));
    EXPECT_FALSE(m.UploadPrescription(nullptr, "CF0001"));
    AssistantAnswer answer;
    EXPECT_FALSE(m.MiTrxSubmit("CF0001", answer));
    EXPECT_FALSE(m.MiTrxCreateQrcode("CF0001", "01", answer));
    EXPECT_FALSE(m.MiTrxDownloadImage("HI", answer));

    EXPECT_EQ(token, "keep");
    EXPECT_EQ(serial, "keep");
    EXPECT_TRUE(authorisations.isEmpty());
    EXPECT_TRUE(download.hiRxno.isEmpty() && download.rxDetlList.isEmpty());
    EXPECT_TRUE(files.isEmpty());
    EXPECT_TRUE(answer.code.isEmpty() && answer.message.isEmpty() && !answer.data.isValid());
    EXPECT_EQ(prompter.count(), 0);
}
