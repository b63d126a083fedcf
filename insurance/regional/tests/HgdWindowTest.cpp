// The 哈工大 card window driven offscreen against the stand-in library: a reading by its keys (no
// password: told, nothing sent; the answer's first twenty values in the memo; F2 only after a
// reading), the reader type per certificate kind, the disease list of a chronic category, the
// password change's checks and its two transactions, and a new reading that forgets the password.
#include "HgdStandIn.h"
#include "RegionalInsurance.h"

#include "DataModuleTest.h"
#include "KeysIntoFocus.h"
#include "Modal.h"
#include "base/IniFile.h"
#include "db/Db.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

using hgdtest::ErrorAnswer;
using hgdtest::InPlace;
using hgdtest::RowAnswer;
using hgdtest::Script;

namespace {

// A card answer of n values: value i is "v<i>", with the person's at their places.
QStringList cardValues(int n = 20, const QString& balance = QStringLiteral("66.5"))
{
    QStringList v;
    for (int i = 1; i <= n; ++i)
        v << QStringLiteral("v%1").arg(i);
    v[2] = QStringLiteral("P001");
    v[3] = QStringLiteral("230102199001011234");
    v[4] = QStringLiteral("李四");
    v[8] = QStringLiteral("在职");
    v[9] = QStringLiteral("C-77");
    v[16] = balance;
    return v;
}

class HgdWindow : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->Settings.InsuranceVendor = QStringLiteral("哈工大");
        dm->Settings.DEFAULT_KH = QStringLiteral("K-DEFAULT");
        dm->InsuredPerson = {};
        script.answers["2001"] = RowAnswer(cardValues());
        w = std::make_unique<TFormYB_Hgd>(*dm);
    }
    void TearDown() override
    {
        w.reset();
        DataModuleTest::TearDown();
    }
    // The window shown as the till shows it, the password typed and F1 pressed.
    void readByKeys(const QString& password, int kind = 0)
    {
        if (!w->isVisible()) {
            ASSERT_TRUE(testkit::ShowActive(*w));
        }
        w->certificateKind(kind)->setChecked(true);
        w->EdtPassword->setFocus();
        w->EdtPassword->clear();
        QTest::keyClicks(w->EdtPassword, password);
        QTest::keyClick(w->EdtPassword, Qt::Key_F1);
    }
    int readType() const
    {
        return IniFile(QDir(folder.path()).filePath("jbcard.ini")).ReadInteger("CARDREADER", "ReadType", -1);
    }

    Script script;
    InPlace inPlace{script};
    std::unique_ptr<TFormYB_Hgd> w;
};

TEST_P(HgdWindow, TheWindowAsItOpens)
{
    EXPECT_EQ(w->windowTitle(), "医保读卡");
    EXPECT_EQ(w->size(), QSize(539, 545));
    EXPECT_EQ(w->minimumSize(), w->maximumSize()) << "a fixed dialog";
    EXPECT_FALSE(w->isVisible()) << "made hidden";
    EXPECT_TRUE(w->certificateKind(0)->isChecked());
    EXPECT_EQ(w->certificateKind(3)->text(), "电子凭证");
    EXPECT_EQ(w->EdtPassword->echoMode(), QLineEdit::Password);
    EXPECT_EQ(w->EdtPassword->maxLength(), 12);
    EXPECT_EQ(w->LabeledEdit_V->maxLength(), 6);
    EXPECT_EQ(w->CmbYLLB->currentText(), "14-普通购药");
    EXPECT_EQ(w->CmbYLLB->count(), 3);
    EXPECT_FALSE(w->CmbYLLB->isEnabled());
    EXPECT_FALSE(w->CmbJBMC->isEnabled());
    EXPECT_FALSE(w->BtnConfirm->isEnabled());
    EXPECT_FALSE(w->BtnChangePassword->isEnabled());
    EXPECT_EQ(w->BtnReadCard->text(), "读卡(F1)");
    EXPECT_EQ(w->BtnCancel->text(), "取消(Esc)");
}

// F1 without a password tells and sends nothing (the reader type is written first); with one, the
// first twenty values fill the memo, the person is kept and F2 confirms.
TEST_P(HgdWindow, AReadingByItsKeys)
{
    ASSERT_TRUE(testkit::ShowActive(*w));
    QTest::keyClick(w->EdtPassword, Qt::Key_F2);
    EXPECT_TRUE(w->isVisible()) << "F2 does nothing before a reading";
    readByKeys("");
    EXPECT_EQ(prompter.texts(), QStringList{"请输入证件密码！"});
    EXPECT_TRUE(script.calls.isEmpty());
    EXPECT_EQ(readType(), 0);

    prompter.clear();
    script.answers["2001"] = RowAnswer(cardValues(25));
    readByKeys("12&34");
    EXPECT_EQ(prompter.texts(), QStringList{});
    EXPECT_EQ(script.codes(), QStringList{"2001"});
    EXPECT_EQ(script.inputOf("2001"), "12&amp;34<insuranceKind>3</insuranceKind>") << "the password escaped";
    const QStringList memo = w->Memo1->toPlainText().split('\n');
    ASSERT_EQ(memo.size(), 40) << "twenty labelled lines, each followed by an empty one";
    EXPECT_EQ(memo[0], "单位编号：v1");
    EXPECT_EQ(memo[1], "");
    EXPECT_EQ(memo[4], "个人编号：P001");
    EXPECT_EQ(memo[38], "门诊特殊疾病提示：v20");
    const InsuredPerson& p = dm->InsuredPerson;
    EXPECT_EQ(p.PersonNumber, "C-77");
    EXPECT_EQ(p.PersonCode, "P001");
    EXPECT_EQ(p.PersonName, "李四");
    EXPECT_EQ(p.PersonType, "在职");
    EXPECT_DOUBLE_EQ(p.AccountBalance, 66.5);
    EXPECT_EQ(w->citizenId(), "230102199001011234");
    EXPECT_EQ(w->password(), "12&34");
    EXPECT_TRUE(w->BtnConfirm->isEnabled());
    EXPECT_TRUE(w->CmbYLLB->isEnabled());
    EXPECT_TRUE(w->BtnChangePassword->isEnabled());
    QTest::keyClick(w->EdtPassword, Qt::Key_F2);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(w->result(), QDialog::Accepted);
}

// What a reading refuses keeps nothing: a refusal, an answer without its row, a balance that is
// no number (then the person stays the earlier one).
TEST_P(HgdWindow, AReadingThatFailsKeepsNothing)
{
    const struct {
        const char* name;
        QString answer;
        QString told;
    } cases[] = {
        {"refused", ErrorAnswer("卡密码错误"), "药店读卡失败，原因 : 卡密码错误!"},
        {"no page", hgdtest::kDecl + "<error></error>", "药店读卡失败，原因 : 医保没有返回人员信息!"},
        {"not parseable", hgdtest::kDecl + "<page><row><d>1</d></page>", ""},
        {"balance no number", RowAnswer(cardValues(20, "")), "药店读卡失败，原因 : [当前个人帐户余额]不是数字()!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dm->InsuredPerson = {};
        dm->InsuredPerson.PersonCode = QStringLiteral("EARLIER");
        prompter.clear();
        script.answers["2001"] = c.answer;
        readByKeys("123456");
        ASSERT_EQ(prompter.count(), 1);
        if (!c.told.isEmpty()) {
            EXPECT_EQ(prompter.last().text, c.told);
        } else {
            EXPECT_TRUE(prompter.last().text.startsWith("药店读卡失败，原因 : 返回数据无法解析："))
                << prompter.last().text.toStdString();
        }
        EXPECT_EQ(dm->InsuredPerson.PersonCode, "EARLIER");
        EXPECT_TRUE(w->Memo1->toPlainText().isEmpty());
        EXPECT_FALSE(w->BtnConfirm->isEnabled());
    }
}

TEST_P(HgdWindow, EachCertificateKindWritesItsReaderType)
{
    const int expected[] = {0, 1, 2, 7};
    for (int kind = 0; kind < 4; ++kind) {
        SCOPED_TRACE(kind);
        readByKeys("123456", kind);
        EXPECT_EQ(readType(), expected[kind]);
    }
    EXPECT_EQ(script.codes().size(), 4);
}

// A chronic or special category asks for the person's registered diseases; back to 14 the list
// empties without a call; a refusal leaves it disabled and empty.
TEST_P(HgdWindow, TheCategoryFillsTheDiseases)
{
    readByKeys("123456");
    script.answers["2203"] = hgdtest::kDecl + "<error></error><page><row><d>M01</d><d>高血压</d></row>"
                                              "<row><d>M02</d><d>糖尿病</d><d>x</d></row></page>";
    w->CmbYLLB->setCurrentIndex(1);
    EXPECT_EQ(script.inputOf("2203"), "<parm>P001</parm><parm>121</parm><insuranceKind>3</insuranceKind>");
    ASSERT_EQ(w->CmbJBMC->count(), 2);
    EXPECT_EQ(w->CmbJBMC->currentText(), "高血压");
    EXPECT_EQ(w->CmbJBMC->itemText(1), "糖尿病");
    EXPECT_TRUE(w->CmbJBMC->isEnabled());
    EXPECT_EQ(w->GetMedicalCategory(), "121");

    script.calls.clear();
    w->CmbYLLB->setCurrentIndex(0);
    EXPECT_TRUE(script.calls.isEmpty());
    EXPECT_EQ(w->CmbJBMC->count(), 0);
    EXPECT_FALSE(w->CmbJBMC->isEnabled());

    script.answers["2203"] = ErrorAnswer("未登记");
    w->CmbYLLB->setCurrentIndex(2);
    EXPECT_EQ(prompter.texts(), QStringList{"特殊门诊登记信息查询失败，原因 : 未登记!"});
    EXPECT_EQ(w->CmbJBMC->count(), 0);
    EXPECT_FALSE(w->CmbJBMC->isEnabled());

    // A new reading puts the category back to 14.
    readByKeys("123456");
    EXPECT_EQ(w->CmbYLLB->currentIndex(), 0);
}

TEST_P(HgdWindow, ThePasswordChange)
{
    const struct {
        const char* name;
        int kind;
        const char *old, *fresh, *again;
        QString told;
        QString code;  // the transaction sent, or none
        QString input;
    } cases[] = {
        {"letters", 0, "111111", "12345a", "12345a", "[密码]必须是数字！", "", ""},
        {"signed", 0, "111111", "-12345", "-12345", "[密码]必须是数字！", "", ""},
        {"five digits", 0, "111111", "12345", "12345", "[密码]长度必须是6位！", "", ""},
        {"repeat not digits", 0, "111111", "123456", "12345b", "[密码]必须是数字！", "", ""},
        {"unequal", 0, "111111", "123456", "654321", "[新密码]与[验证密码]不同！，请重新填写！", "", ""},
        {"social card", 0, "111111", "123456", "123456", "修改密码成功 !", "0001",
         "<parm>111111</parm><parm>123456</parm>"},
        {"identity card", 1, "111111", "123456", "123456", "修改密码成功 !", "0051",
         "<parm>111111</parm><parm>230102199001011234</parm><parm>123456</parm>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        readByKeys("111111", c.kind);
        script.calls.clear();
        script.sent.clear();
        prompter.clear();
        w->LabeledEdit_OLD->setText(c.old);
        w->LabeledEdit_NEW->setText(c.fresh);
        w->LabeledEdit_V->setText(c.again);
        w->BtnChangePassword->click();
        EXPECT_EQ(prompter.texts(), QStringList{c.told});
        EXPECT_EQ(script.codes(), c.code.isEmpty() ? QStringList{} : QStringList{c.code});
        if (!c.code.isEmpty()) {
            EXPECT_EQ(script.builtInputOf(c.code), c.input);
        }
    }
    script.answers["0051"] = ErrorAnswer("原密码错误");
    prompter.clear();
    w->BtnChangePassword->click();
    EXPECT_EQ(prompter.texts(), QStringList{"修改密码失败，原因 : 原密码错误!"});
}

// ReadCard: the window modal; Esc is false; F2 after a reading is true with the member of the card
// (or the default customer); each showing starts with empty password edits.
TEST_P(HgdWindow, ReadCardShowsTheWindowAndFindsTheMember)
{
    QString member = "x", card = "x";
    testkit::onNextModal([&](QWidget* dialog) {
        if (!testkit::ActivateModal(dialog))
            return;
        QTest::keyClick(w->EdtPassword, Qt::Key_Escape);
    });
    EXPECT_FALSE(w->ReadCard(nullptr, member, card, 1));
    EXPECT_EQ(member, "x");

    db::exec(dm->MainConnection, "insert into HY_CARD (CARD, KHBM) values ('C-77', 'M-9')");
    for (const char* expected : {"M-9", "K-DEFAULT"}) {
        SCOPED_TRACE(expected);
        bool emptied = false;
        testkit::onNextModal([&](QWidget* dialog) {
            if (!testkit::ActivateModal(dialog))
                return;
            emptied = w->EdtPassword->text().isEmpty() && w->LabeledEdit_NEW->text().isEmpty();
            w->EdtPassword->setFocus();
            QTest::keyClicks(w->EdtPassword, "123456");
            w->LabeledEdit_NEW->setText("654321");
            QTest::keyClick(w->EdtPassword, Qt::Key_F1);
            QTest::keyClick(w->EdtPassword, Qt::Key_F2);
        });
        ASSERT_TRUE(w->ReadCard(nullptr, member, card, 1));
        EXPECT_TRUE(emptied) << "the earlier customer's password is gone";
        EXPECT_EQ(member, expected);
        EXPECT_EQ(card, QString(expected) == "M-9" ? "C-77" : "");
        EXPECT_EQ(w->password(), "123456");
        db::exec(dm->MainConnection, "delete from HY_CARD");
    }
}

// The factory makes the module as the hidden card window; it outlives the window it was shown over.
TEST_P(HgdWindow, StartedHiddenUnderItsVendorName)
{
    RegisterRegionalInsurance();
    dm->StartInsuranceModule();
    auto* module = dynamic_cast<TFormYB_Hgd*>(dm->Insurance());
    ASSERT_NE(module, nullptr);
    EXPECT_FALSE(module->isVisible());
    EXPECT_EQ(module->windowTitle(), "医保读卡");
    {
        QWidget till;
        testkit::onNextModal([](QWidget* dialog) { static_cast<QDialog*>(dialog)->reject(); });
        QString member, card;
        EXPECT_FALSE(dm->ReadInsuranceCard(&till, member, card, 1));
        EXPECT_EQ(module->parentWidget(), nullptr);
    }
    EXPECT_EQ(dm->Insurance(), module) << "still there after the till went";
    dm->Settings.InsuranceVendor = QStringLiteral("无");
    dm->StartInsuranceModule();
    EXPECT_EQ(dm->Insurance(), nullptr);
}

INSTANTIATE_BOTH_KINDS(HgdWindow);

}  // namespace
