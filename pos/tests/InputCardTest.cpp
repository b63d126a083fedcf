// The member-card window on both kinds: the card test on typed, swiped and read cards, the member
// it hands back, the windows it opens for the member and the card password (a hash).
#include "members/InputCardForm.h"

#include "devices/CardReader.h"
#include "devices/CardReaderLibraries.h"

#include "DataModuleTest.h"
#include "Modal.h"

#include "base/Passwords.h"
#include "db/Db.h"
#include "docs/MemberCardCheck.h"
#include "lists/Pickers.h"
#include "ui/WindowRegistry.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

class InputCardTest : public testkit::DataModuleTest {
protected:
    InputCardTest() : DataModuleTest(testkit::Contents::BaseData) {}
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->SessionDate = QDate(2026, 3, 10);
        db::exec(conn(), "delete from HY_CARD");
        db::exec(conn(), "insert into BM_WLDW (BM, MC, DWLX, QY_FLAG, CARD_CZ, CARD_XF, CARD_YE, LJJF, DXJF, SYJF) values "
                         "('M1', '王会员', 3, 'T', 500, 0, 120.5, 88, 8, 80), "
                         "('M2', '李会员', 3, 'T', 0, 0, 0, 0, 0, 0)");
        const struct {
            const char *card, *member;
            int expiresIn;
            const char *state, *password;
        } cards[] = {{"C1", "M1", 10, "在用", nullptr}, {"C2", "M1", -1, "在用", nullptr}, {"C3", "M1", 0, "在用", nullptr},
                     {"C4", "M1", 30, "挂失", nullptr}, {"C5", "M1", 30, "在用", "456"},  {"C6", "M9", 30, "在用", nullptr},
                     {"D2", "M2", 30, "停用", nullptr}, {"D1", "M2", 30, "在用", nullptr}};
        for (const auto& c : cards)
            db::exec(conn(), "insert into HY_CARD (CARD, KHBM, YXQZ, STATE, MM) values (:card, :member, :until, :state, :mm)",
                     {{"card", c.card}, {"member", c.member},
                      {"until", QDateTime(dm->SessionDate.addDays(c.expiresIn), QTime(0, 0))}, {"state", QString::fromUtf8(c.state)},
                      {"mm", c.password ? QString(c.password) : Passwords::Hash("123")}});
    }
    void TearDown() override
    {
        cardreaders::FreeCardLibraries();
        DataModuleTest::TearDown();
    }
    QString storedPassword(const QString& card)
    {
        return db::scalar(conn(), "select MM from HY_CARD where CARD=:card", {{"card", card}}).toString();
    }
    // Types into the card box and leaves it.
    static void enter(TFormInputCard& w, const QString& text)
    {
        w.Edit_Card->setText(text);
        w.Edit_CardExit();
    }
    // A simulator as the workstation's reader, with the card it holds.
    void useReader(const QString& type, const QString& vendorFile, const QByteArray& card)
    {
        const QString file = cardreaders::LibraryFile(vendorFile);
        ASSERT_TRUE(QFile::copy(QDir(QCoreApplication::applicationDirPath()).filePath("cardsim/" + file),
                                QDir(folder.path()).filePath(file)));
        QFile f(QDir(folder.path()).filePath(file + ".card"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(card);
        dm->Settings.CardType = type;
        dm->Settings.CardPort = "COM1";
    }
};

}  // namespace

TEST_P(InputCardTest, ACardPassesOnlyWhenItExistsHasNotExpiredAndIsInUse)
{
    const struct {
        const char *typed, *message, *box, *member, *name;
    } cases[] = {
        {"C1", nullptr, "C1", "M1", "王会员"},
        {";C1?", nullptr, "C1", "M1", "王会员"},
        {";C1", "该会员卡号不存在！", "", "", ""},
        {"C2", "该会员卡号已过期！\n\n有效期至：2026-03-09", "", "", ""},
        {"C3", nullptr, "C3", "M1", "王会员"},
        {"C4", "该会员卡号已挂失！", "", "", ""},
        {"NOPE", "该会员卡号不存在！", "", "", ""},
        {"C6", "该会员卡号对应的会员不存在！", "C6", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        prompter.clear();
        TFormInputCard w(nullptr, *dm);
        enter(w, c.typed);
        EXPECT_EQ(prompter.texts(), c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList());
        if (c.message) {
            EXPECT_EQ(prompter.last().caption, "提示：");
            EXPECT_EQ(prompter.last().flags, unsigned(mb::Ok));
        }
        EXPECT_EQ(w.Edit_Card->text(), c.box);
        EXPECT_EQ(w.MemberCode(), c.member);
        EXPECT_EQ(w.CardNo(), c.member[0] ? c.box : "");
        EXPECT_EQ(w.Edit_Name->text(), QString::fromUtf8(c.name));
    }
    // The six figures: two decimals, a zero shows nothing.
    TFormInputCard w(nullptr, *dm);
    enter(w, "C1");
    EXPECT_EQ((QStringList{w.Edit_CZ->text(), w.Edit_XF->text(), w.Edit_YE->text(), w.Edit_LJJF->text(),
                           w.Edit_DXJF->text(), w.Edit_SYJF->text()}),
              (QStringList{"500.00", "", "120.50", "88.00", "8.00", "80.00"}));
}

// A number of the full twenty characters, swiped (keys, sentinels round it) or read: the box keeps
// all of it without the sentinels; a longer typed number is cut to twenty.
TEST_P(InputCardTest, AFullLengthCardSwipedOrReadKeepsItsNumber)
{
    const QString number = "12345678901234567890";
    db::exec(conn(), "insert into HY_CARD (CARD, KHBM, YXQZ, STATE, MM) values (:card, 'M1', :until, '在用', '')",
             {{"card", number}, {"until", QDateTime(dm->SessionDate.addDays(30), QTime(0, 0))}});
    for (const QString& keys : {";" + number + "?", number + "1", ";" + number + "1?"}) {
        SCOPED_TRACE(keys.toStdString());
        prompter.clear();
        TFormInputCard w(nullptr, *dm);
        QTest::keyClicks(w.Edit_Card, keys);
        EXPECT_EQ(w.Edit_Card->text(), number);
        w.Edit_CardExit();
        EXPECT_EQ(prompter.count(), 0);
        EXPECT_EQ(w.MemberCode(), "M1");
        EXPECT_EQ(w.CardNo(), number);
    }
    useReader(cardreaders::kHCE300, "HCE300_Api.dll", (";" + number + "?").toLatin1());
    TFormInputCard w(nullptr, *dm);
    w.btReadClick();
    EXPECT_EQ(w.Edit_Card->text(), number);
    EXPECT_EQ(w.MemberCode(), "M1");
    EXPECT_EQ(prompter.count(), 0);
}

TEST_P(InputCardTest, AnUnchangedBoxIsNotTestedAgainAndAChangeForgetsTheMember)
{
    TFormInputCard w(nullptr, *dm);
    enter(w, "C1");
    ASSERT_EQ(w.MemberCode(), "M1");
    db::exec(conn(), "update HY_CARD set STATE='挂失' where CARD='C1'");
    w.Edit_CardExit();
    w.Edit_Card->setText("C1");
    w.Edit_CardExit();
    EXPECT_EQ(prompter.count(), 0) << "not tested again";
    EXPECT_EQ(w.MemberCode(), "M1");

    // The first change forgets the member; the figures stay until the next load.
    w.Edit_Card->setText("C");
    EXPECT_EQ(w.MemberCode(), "");
    EXPECT_EQ(w.CardNo(), "");
    EXPECT_EQ(w.Edit_Code->text(), "");
    EXPECT_EQ(w.Edit_Name->text(), "");
    EXPECT_EQ(w.Edit_YE->text(), "120.50");
    enter(w, "C1");
    EXPECT_EQ(prompter.texts(), QStringList{"该会员卡号已挂失！"});
    EXPECT_EQ(w.Edit_Card->text(), "");
    EXPECT_EQ(w.MemberCode(), "");
    // An empty box is no card.
    prompter.clear();
    w.Edit_CardExit();
    EXPECT_EQ(prompter.count(), 0);
}

TEST_P(InputCardTest, TheCardIsReadWhenTheWindowShowsAndOnlyAPassedCardIsHandedBack)
{
    RegisterInputCardPicker();
    useReader(cardreaders::kHCE300, "HCE300_Api.dll", ";C3?");
    QString member = "before", card = "before";
    testkit::onNextModal([](QWidget* d) {
        auto* w = qobject_cast<TFormInputCard*>(d);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->windowTitle(), "会员卡号输入");
        EXPECT_EQ(w->Edit_Card->text(), "C3") << "read and stripped";
        EXPECT_EQ(w->Edit_Name->text(), "王会员");
        w->btOK->click();
    });
    EXPECT_TRUE(InputMemberCard(member, card));
    EXPECT_EQ(member, "M1");
    EXPECT_EQ(card, "C3");

    // Cancel hands nothing back.
    testkit::onNextModal([](QWidget* d) { static_cast<TFormInputCard*>(d)->btExit->click(); });
    member = card = "before";
    EXPECT_FALSE(InputMemberCard(member, card));
    EXPECT_EQ(member, "before");
    EXPECT_EQ(card, "before");

    // A refused card: OK hands nothing back either.
    QFile f(QDir(folder.path()).filePath(cardreaders::LibraryFile("HCE300_Api.dll") + ".card"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("C2");
    f.close();
    prompter.clear();
    testkit::onNextModal([](QWidget* d) { static_cast<TFormInputCard*>(d)->btOK->click(); });
    EXPECT_FALSE(InputMemberCard(member, card));
    EXPECT_EQ(prompter.texts(), QStringList{"该会员卡号已过期！\n\n有效期至：2026-03-09"});

    // No port: nothing read, nothing told, nothing tested.
    dm->Settings.CardPort.clear();
    prompter.clear();
    testkit::onNextModal([](QWidget* d) {
        EXPECT_EQ(static_cast<TFormInputCard*>(d)->Edit_Card->text(), "");
        static_cast<TFormInputCard*>(d)->btOK->click();
    });
    EXPECT_FALSE(InputMemberCard(member, card));
    EXPECT_EQ(prompter.count(), 0);
    Pickers::Unregister("TFormInputCard");

    // A read that yields nothing leaves the box empty: a typed card is gone with its member.
    TFormInputCard w(nullptr, *dm);
    enter(w, "C1");
    ASSERT_EQ(w.MemberCode(), "M1");
    w.btReadClick();
    EXPECT_EQ(w.Edit_Card->text(), "");
    EXPECT_EQ(w.MemberCode(), "");
    EXPECT_EQ(prompter.count(), 0);
}

TEST_P(InputCardTest, TheCardClockGivesTheMemberAndItsCardInUse)
{
    QByteArray record(251, '\0');
    record.replace(19, 2, "M2");
    useReader(cardreaders::kJBC2900, "JBC2900.dll", record);
    TFormInputCard w(nullptr, *dm);
    w.btReadClick();
    EXPECT_EQ(prompter.count(), 0);
    EXPECT_EQ(w.Edit_Code->text(), "M2");
    EXPECT_EQ(w.Edit_Name->text(), "李会员");
    EXPECT_EQ(w.Edit_Card->text(), "D1") << "the card in use, not the stopped one";
    EXPECT_EQ(w.MemberCode(), "M2");
    EXPECT_EQ(w.CardNo(), "D1");
    // Put there without a test: leaving the box tests nothing.
    w.Edit_CardExit();
    EXPECT_EQ(prompter.count(), 0);
}

TEST_P(InputCardTest, ThePasswordChangesTwiceAndIsKeptAsAHash)
{
    TFormInputCard w(nullptr, *dm);
    w.btChangePassClick();
    EXPECT_EQ(prompter.texts(), QStringList{"[会员卡号]还没有填写！"});
    EXPECT_EQ(prompter.last().flags & 0xF0u, unsigned(mb::IconWarning));

    enter(w, "C1");
    const struct {
        const char *old, *fresh, *verify, *message;
    } steps[] = {
        {"000", "x1", "x1", "[原密码]错，请重新填写！"},
        {"123", "x1", "x2", "[新密码]与[验证密码]不一致！，请重新填写！"},
        {"123", "x1", "x1", "修改密码成功！"},
        {"123", "x2", "x2", "[原密码]错，请重新填写！"},
        {"x1", "x2", "x2", "修改密码成功！"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.message);
        prompter.clear();
        w.LabeledEdit_Old->setText(s.old);
        w.LabeledEdit_New->setText(s.fresh);
        w.LabeledEdit_Veryfy->setText(s.verify);
        w.btChangePassClick();
        EXPECT_EQ(prompter.texts(), QStringList{QString::fromUtf8(s.message)});
    }
    const QString stored = storedPassword("C1");
    EXPECT_TRUE(Passwords::IsHash(stored));
    EXPECT_TRUE(Passwords::Verify("x2", stored));
    EXPECT_FALSE(Passwords::Verify("x1", stored));

    // A number typed but not yet tested is tested before its password is touched.
    TFormInputCard other(nullptr, *dm);
    other.Edit_Card->setText("C4");
    prompter.clear();
    other.btChangePassClick();
    EXPECT_EQ(prompter.texts(), (QStringList{"该会员卡号已挂失！", "[会员卡号]还没有填写！"}));
    EXPECT_TRUE(Passwords::Verify("123", storedPassword("C4")));
}

// The card gone after it passed: neither a change nor a clearing claims success, and the
// remembered password stays the one to give.
TEST_P(InputCardTest, APasswordOfACardGoneMeanwhileIsNotChanged)
{
    dm->LoginName = "zhang";
    dm->OtherRights = "'HY_SG','HY_FK'";
    TFormInputCard w(nullptr, *dm);
    enter(w, "C1");
    ASSERT_EQ(w.MemberCode(), "M1");
    db::exec(conn(), "delete from HY_CARD where CARD='C1'");
    w.LabeledEdit_Old->setText("123");
    w.LabeledEdit_New->setText("x1");
    w.LabeledEdit_Veryfy->setText("x1");
    prompter.clear();
    w.btChangePassClick();
    EXPECT_EQ(prompter.texts(), QStringList{"该会员卡号已不存在，密码没有修改！"});
    EXPECT_EQ(prompter.last().flags & 0xF0u, unsigned(mb::IconWarning));
    prompter.clear();
    w.btClearPassClick();
    EXPECT_EQ(prompter.texts(), QStringList{"该会员卡号已不存在，密码没有清空！"});

    // Back again: the old password is still the one the window asks for.
    db::exec(conn(), "insert into HY_CARD (CARD, KHBM, YXQZ, STATE, MM) values ('C1', 'M1', :until, '在用', :mm)",
             {{"until", QDateTime(dm->SessionDate.addDays(10), QTime(0, 0))}, {"mm", Passwords::Hash("123")}});
    prompter.clear();
    w.btChangePassClick();
    EXPECT_EQ(prompter.texts(), QStringList{"修改密码成功！"});
    EXPECT_TRUE(Passwords::Verify("x1", storedPassword("C1")));
}

TEST_P(InputCardTest, AnOlderSetsClearPasswordIsAcceptedOnceAndReplacedByAHash)
{
    // At the approval's check.
    std::optional<MemberCards::Card> card = MemberCards::FindCard(conn(), "C5");
    ASSERT_TRUE(card);
    EXPECT_FALSE(MemberCards::VerifyPassword(conn(), *card, "457"));
    EXPECT_EQ(storedPassword("C5"), "456") << "a wrong password changes nothing";
    EXPECT_TRUE(MemberCards::VerifyPassword(conn(), *card, "456"));
    EXPECT_TRUE(Passwords::IsHash(storedPassword("C5")));
    EXPECT_TRUE(Passwords::Verify("456", storedPassword("C5")));

    // In the window: the old clear value is the old password.
    db::exec(conn(), "update HY_CARD set MM='456' where CARD='C5'");
    TFormInputCard w(nullptr, *dm);
    enter(w, "C5");
    w.LabeledEdit_Old->setText("456");
    w.LabeledEdit_New->setText("789");
    w.LabeledEdit_Veryfy->setText("789");
    w.btChangePassClick();
    EXPECT_EQ(prompter.texts(), QStringList{"修改密码成功！"});
    EXPECT_TRUE(Passwords::IsHash(storedPassword("C5")));
    EXPECT_TRUE(Passwords::Verify("789", storedPassword("C5")));
}

TEST_P(InputCardTest, ClearingThePasswordNeedsTheCardIssueRight)
{
    dm->LoginName = "zhang";
    dm->OtherRights = "'HY_SG'";
    TFormInputCard w(nullptr, *dm);
    enter(w, "C1");
    w.btClearPassClick();
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_TRUE(prompter.last().text.startsWith("对不起，您没有[")) << prompter.last().text.toStdString();
    EXPECT_TRUE(Passwords::Verify("123", storedPassword("C1")));

    dm->OtherRights = "'HY_SG','HY_FK'";
    prompter.clear();
    w.btClearPassClick();
    EXPECT_EQ(prompter.texts(), QStringList{"清空密码成功！"});
    EXPECT_EQ(storedPassword("C1"), "");
    // No password now: an empty old password lets a new one be set.
    prompter.clear();
    w.LabeledEdit_New->setText("n1");
    w.LabeledEdit_Veryfy->setText("n1");
    w.btChangePassClick();
    EXPECT_EQ(prompter.texts(), QStringList{"修改密码成功！"});
    EXPECT_TRUE(Passwords::Verify("n1", storedPassword("C1")));

    // An empty box is told even with the right.
    TFormInputCard empty(nullptr, *dm);
    prompter.clear();
    empty.btClearPassClick();
    EXPECT_EQ(prompter.texts(), QStringList{"[会员卡号]还没有填写！"});
}

TEST_P(InputCardTest, WithoutTheTypingRightOnlyTheReaderFillsTheCardBox)
{
    dm->LoginName = "zhang";
    dm->OtherRights = "";
    TFormInputCard locked(nullptr, *dm);
    EXPECT_TRUE(locked.Edit_Card->isReadOnly());
    EXPECT_EQ(locked.Edit_Card->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(prompter.count(), 0) << "asked without a message";

    dm->OtherRights = "'HY_SG'";
    TFormInputCard open(nullptr, *dm);
    EXPECT_FALSE(open.Edit_Card->isReadOnly());
    EXPECT_NE(open.Edit_Card->focusPolicy(), Qt::NoFocus);
}

TEST_P(InputCardTest, TopUpRedemptionAndIssueOpenForTheMemberWithTheirRights)
{
    QList<QStringList> opened;
    const auto fake = [&](const QString& cls, double balance) {
        WindowRegistry::Register(cls, [&opened, this, cls, balance](QWidget*, const QStringList& args) -> QWidget* {
            opened << (QStringList{cls} + args);
            db::exec(conn(), "update BM_WLDW set CARD_YE=:ye where BM='M1'", {{"ye", balance}});
            auto* d = new QDialog;
            QTimer::singleShot(0, d, &QDialog::accept);
            return d;
        });
    };
    fake("TFormJS_CZD", 220.5);
    fake("TFormHY_Card_Sale", 999);
    TFormInputCard w(nullptr, *dm);
    enter(w, "C1");
    w.btFillClick();
    EXPECT_EQ(w.Edit_YE->text(), "220.50") << "reloaded after the top-up";
    // Redemption is not registered here: nothing opens, and the user is told which window is missing.
    w.btExchangeClick();
    EXPECT_EQ(prompter.texts(), QStringList{"[兑现积分单]窗口尚未提供！"});
    prompter.clear();
    w.btSendClick();
    EXPECT_EQ(w.Edit_YE->text(), "220.50") << "no reload after an issue";
    EXPECT_EQ(opened, (QList<QStringList>{{"TFormJS_CZD", "", "M1"}, {"TFormHY_Card_Sale", "", "M1"}}));
    EXPECT_EQ(prompter.count(), 0);

    // Without the rights nothing opens.
    dm->LoginName = "zhang";
    dm->OtherRights = "'HY_SG'";
    opened.clear();
    w.btFillClick();
    w.btSendClick();
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(prompter.count(), 2);
    WindowRegistry::Unregister("TFormJS_CZD");
    WindowRegistry::Unregister("TFormHY_Card_Sale");
}

INSTANTIATE_BOTH_KINDS(InputCardTest);
