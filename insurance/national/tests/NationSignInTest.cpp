/*
 * Exercises what comes before a medical-insurance transaction: the settings check, the opening of
 * a district's reader or library, and the sign-in whose number is kept in SignNo. The settings and
 * the province fake live on across cases, while renew() starts the api object afresh, so a case
 * changes the settings, renews, calls, then compares the object's fields with what the fakes
 * recorded. Passed checks, opened interfaces and sign-ins are remembered by the object; a missing
 * renew would show the previous case's result. The last test reads trace codes from the database
 * and checks that an open transaction holds back the outgoing calls.
 */
#include "NationFixture.h"
#include "YB_MedInsureApi.h"

#include "base/IniFile.h"
#include "db/Db.h"
#include "ui/ShowMessageForm.h"
#include "FakeWebPeer.h"
#include "Modal.h"

#include <QLabel>
#include <QTextEdit>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

using namespace nationtest;
using nation::Delivery;
using nation::ReaderKind;
using testkit::NationReply;

namespace {

class NationSettings : public NationTest {};

// Each row starts from complete settings and blanks what it names, so the message shows which
// field the district insists on. 浙江 passes without a card address, 广东 and 湖南 do not; 湖北 is content
// without an app id but not without its secret. The endings differ on purpose in the expected
// texts, some "]!" and some "]", and are compared exactly.
TEST_F(NationSettings, CheckSettingsAsksForWhatTheDistrictNeeds)
{
    const QString pre = QStringLiteral("请先在[账套选项-医保]中填写[");
    using Change = std::function<void(SystemSettings&)>;
    const struct {
        const char* name;
        const char* district;
        Change change;
        QString message;  // empty: passes
    } cases[] = {
        {"institution code", "浙江", [](SystemSettings& s) { s.YB_UserId.clear(); }, pre + "定点医疗机构编码]!"},
        {"institution name", "浙江", [](SystemSettings& s) { s.YB_UserName.clear(); }, pre + "定点医疗机构名称]!"},
        {"division", "浙江", [](SystemSettings& s) { s.YB_CenterCode.clear(); }, pre + "定点医疗机构行政区划]!"},
        {"district", "", [](SystemSettings&) {}, pre + "所在地区]!"},
        {"湖北 secret", "湖北", [](SystemSettings& s) { s.YB_Secret.clear(); }, pre + "应用秘钥(AppSecret)]"},
        {"湖北 without an app id", "湖北", [](SystemSettings& s) { s.YB_AppId.clear(); s.YB_CardAddress.clear(); }, {}},
        {"重庆 without an app id", "重庆", [](SystemSettings& s) { s.YB_AppId.clear(); s.YB_Secret.clear(); }, {}},
        {"app id", "浙江", [](SystemSettings& s) { s.YB_AppId.clear(); }, pre + "应用账号(AppId或AK)]"},
        {"secret", "山东", [](SystemSettings& s) { s.YB_Secret.clear(); }, pre + "应用秘钥(AppSecret或SK)]"},
        {"湖南 without keys", "湖南", [](SystemSettings& s) { s.YB_AppId.clear(); s.YB_Secret.clear(); }, {}},
        {"广东 card address", "广东", [](SystemSettings& s) { s.YB_CardAddress.clear(); }, pre + "读卡初始化地址]!"},
        {"湖南 card address", "湖南", [](SystemSettings& s) { s.YB_CardAddress.clear(); }, pre + "读卡初始化地址]!"},
        {"浙江 needs no card address", "浙江", [](SystemSettings& s) { s.YB_CardAddress.clear(); }, {}},
        {"安徽 e-voucher address", "安徽", [](SystemSettings& s) { s.YB_ECCodeAddress.clear(); }, pre + "电子凭证服务地址]"},
        {"甘肃 e-voucher address", "甘肃", [](SystemSettings& s) { s.YB_ECCodeAddress.clear(); }, pre + "电子凭证服务地址]"},
        {"浙江 needs no e-voucher address", "浙江", [](SystemSettings& s) { s.YB_ECCodeAddress.clear(); }, {}},
        // The list is searched as its text: a setting spanning a comma is among it only as written.
        {"spanning 甘肃,湖南", "甘肃,湖南", [](SystemSettings& s) { s.YB_ECCodeAddress.clear(); }, pre + "电子凭证服务地址]"},
        {"spanning 河南,甘肃", "河南,甘肃", [](SystemSettings& s) { s.YB_ECCodeAddress.clear(); }, {}},
    };
    QWidget owner;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Refills every field the earlier row may have blanked; without it the blanks would add up
        // and a later row could fail on the wrong setting.
        completeSettings(settings(), peer.address());
        settings().YB_District = QString::fromUtf8(c.district);
        c.change(settings());
        // A passed check is remembered in the object, so a row following a passing one needs a
        // fresh object to be examined at all.
        renew();
        prompter.clear();
        EXPECT_EQ(api->CheckSettings(&owner), c.message.isEmpty());
        if (c.message.isEmpty()) {
            EXPECT_EQ(prompter.count(), 0);
            EXPECT_EQ(api->MdtrtareaAdmvs, "420105");
            continue;
        }
        // ASSERT rather than EXPECT, because the lines below read last() and need a prompt to be
        // there.
        ASSERT_EQ(prompter.count(), 1);
        EXPECT_EQ(prompter.last().text, c.message);
        EXPECT_EQ(prompter.last().caption, QStringLiteral("提示信息"));
        EXPECT_FALSE(api->SettingsChecked);
    }
    // Once passed, a later change in the run is not seen.
    settings().YB_UserId.clear();
    // The object is still the one from the last row, which passed. The emptied YB_UserId would
    // fail a fresh object with the institution-code message, yet here the remembered pass answers.
    EXPECT_TRUE(api->CheckSettings(&owner));
    EXPECT_EQ(api->MdtrtareaAdmvs, "420105");
    settings().YB_CenterCode = QStringLiteral("330100");
    renew();
    settings().YB_UserId = QStringLiteral("H1");
    // The id is filled in only after renew(), so the check has to read the live settings at the
    // call. The new object also takes over the changed centre code, 330100 in place of 420105.
    EXPECT_TRUE(api->CheckSettings(&owner));
    EXPECT_EQ(api->MdtrtareaAdmvs, "330100");
}

// The return value and InterfaceReady are separate results: 四川 without a reader returns true,
// opens nothing and stays not ready, while 云南 also opens nothing but is ready. The second half
// covers openings that fail, where the call itself returns false.
TEST_F(NationSettings, InitInterfaceOpensByDistrict)
{
    const struct {
        const char* district;
        const char* tradeType;
        bool needCardReader;
        ReaderKind opened;  // None: nothing opened
        bool ready;
    } cases[] = {
        {"云南", "旧", false, ReaderKind::None, true},
        {"重庆", "旧", false, ReaderKind::ChongqingLibrary, true},
        {"江西", "", false, ReaderKind::JiangxiLibrary, true},
        {"湖北", "旧", false, ReaderKind::HubeiServer, true},
        {"湖北", "", true, ReaderKind::None, false},
        {"广西", "旧", false, ReaderKind::GuangxiReader, true},
        {"四川", "旧", false, ReaderKind::None, false},
        {"四川", "旧", true, ReaderKind::SichuanReader, true},
        {"河北", "旧", false, ReaderKind::None, false},
        {"河北", "旧", true, ReaderKind::None, true},
        {"黑龙江", "旧", true, ReaderKind::HeilongjiangReader, true},
        {"河南", "旧", true, ReaderKind::CardDriver, true},
        {"湖南-停用", "旧", true, ReaderKind::CardDriverModes, true},
        {"浙江", "旧", true, ReaderKind::CardLibrary, true},
    };
    QWidget owner;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.district) + (c.needCardReader ? " with reader" : ""));
        settings().YB_District = QString::fromUtf8(c.district);
        settings().YB_TradeType = QString::fromUtf8(c.tradeType);
        // The fake keeps its list across renew(), so it is emptied for the count of one below to
        // belong to this row alone.
        province->openings.clear();
        renew();
        // Given a value first, so that the empty BillId expected further down proves that
        // InitInterface resets it.
        api->BillId = QStringLiteral("XS1");
        EXPECT_TRUE(api->InitInterface(&owner, c.needCardReader));
        EXPECT_EQ(api->InterfaceReady, c.ready);
        if (c.opened == ReaderKind::None) {
            EXPECT_TRUE(province->openings.isEmpty());
        } else {
            ASSERT_EQ(province->openings.size(), 1);
            EXPECT_EQ(province->openings[0].reader, c.opened);
        }
        EXPECT_EQ(api->BillId, "");
        EXPECT_NE(api->TraceCodeQuery, nullptr);
        // Opened once for the run.
        EXPECT_TRUE(api->InitInterface(&owner, c.needCardReader));
        // At most one, not exactly one, since the rows with ReaderKind::None leave the list empty.
        // A second opening in the other rows would make it two.
        EXPECT_LE(province->openings.size(), 1);
    }
    EXPECT_TRUE(prompter.prompts().isEmpty());

    // A library or server that cannot be opened is named, and the next call tries again.
    province->opens = false;
    const struct {
        const char* district;
        const char* text;
        const char* caption;
    } failures[] = {
        {"重庆", "未能打开医保接口(SiInterface_hsf.dll)!", "提示信息"},
        {"山西", "打开医保读卡接口失败!，无法创建[YinHai.ShanXi.Interface]", "出错信息"},
        {"湖北", "打开医保接口失败!，无法创建[yinhai.yh_hb_sctr]", "出错信息"},
        {"陕西", "未能打开医保读卡器接口(readcard.dll)!", "提示信息"},
    };
    // The caption follows the kind of failure: the two dll messages come under "提示信息", the two
    // "无法创建" messages under "出错信息". A reader is asked for in all four.
    for (const auto& f : failures) {
        SCOPED_TRACE(f.district);
        settings().YB_District = QString::fromUtf8(f.district);
        renew();
        prompter.clear();
        EXPECT_FALSE(api->InitInterface(&owner, true));
        ASSERT_EQ(prompter.count(), 1);
        EXPECT_EQ(prompter.last().text, QString::fromUtf8(f.text));
        EXPECT_EQ(prompter.last().caption, QString::fromUtf8(f.caption));
        EXPECT_FALSE(api->InterfaceReady);
    }
    // A layer that throws while opening is the reader's failure with the thrown text.
    province->raise = QStringLiteral("驱动异常");
    prompter.clear();
    // Same object and district, 陕西, as the last failure row. The failed opening left it not ready,
    // so this call tries again, and the thrown text is appended to the usual one while the caption
    // changes to "出错信息".
    EXPECT_FALSE(api->InitInterface(&owner, true));
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_EQ(prompter.last().text, QStringLiteral("未能打开医保读卡器接口(readcard.dll)!，驱动异常"));
    EXPECT_EQ(prompter.last().caption, QStringLiteral("出错信息"));
    EXPECT_FALSE(api->InterfaceReady);
    province->raise.clear();

    province->opens = true;
    // No renew() here: the object that has just failed twice must succeed once the province layer
    // opens again, so a failure may not be remembered the way a success is.
    EXPECT_TRUE(api->InitInterface(&owner, true));
    EXPECT_TRUE(api->InterfaceReady);

    // [YB] IsTest is read from the file at each opening.
    dm->IniDefault->WriteString(QStringLiteral("YB"), QStringLiteral("IsTest"), QStringLiteral("1"));
    // The interface is already ready from the call above, so the flag has to be picked up even by
    // a call that finds it open.
    EXPECT_TRUE(api->InitInterface(&owner, true));
    EXPECT_TRUE(api->IsTest);
}

TEST_F(NationSettings, TheInnerMongoliaReaderIsToldItsAddress)
{
    // The members in the reader's order; the folder in the system's own separators.
    const QString logPath = QDir::toNativeSeparators(QDir(dm->ProgramFolder).filePath(QStringLiteral("Log")));
    const QString tail = QStringLiteral(",\"TIMEOUT\":\"500\",\"LOG_PATH\":\"%1\"}").arg(logPath);
    const struct {
        const char* address;
        QString initText;
    } cases[] = {
        {"10.1.2.3:9000", QStringLiteral("{\"IP\":\"10.1.2.3\",\"PORT\":\"9000\"") + tail},
        {"9000", QStringLiteral("{\"IP\":\"\",\"PORT\":\"9000\"") + tail},
        {"a\"b:9:1", QStringLiteral("{\"IP\":\"a\\\"b\",\"PORT\":\"9:1\"") + tail},  // escaped as JSON
        {"{\"IP\":\"x\"}", QStringLiteral("{\"IP\":\"x\"}")},
    };
    settings().YB_District = QStringLiteral("内蒙古");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        settings().YB_CardAddress = QString::fromUtf8(c.address);
        province->openings.clear();
        renew();
        ASSERT_TRUE(api->InitInterface(nullptr, true));
        ASSERT_EQ(province->openings.size(), 1);
        EXPECT_EQ(province->openings[0].reader, ReaderKind::NeimengguLibrary);
        EXPECT_EQ(province->openings[0].initText, c.initText);
    }
}

class NationSignIn : public NationTest {};

// A held SignNo is what stops a second sign-in. Both trade types are run because they take
// different routes to the service and wrap the same input differently.
TEST_F(NationSignIn, OnceForTheRunAndAgainAfterASignOut)
{
    for (const char* tradeType : {"旧", ""}) {
        SCOPED_TRACE(tradeType);
        settings().YB_TradeType = QString::fromUtf8(tradeType);
        renew();
        peer.clear();
        // Compared as a difference, so the test does not depend on whether clear() also resets the
        // sign-in count.
        const int before = peer.signIns();
        EXPECT_TRUE(api->EnsureSignedIn(nullptr));
        EXPECT_EQ(api->SignNo, peer.signNo());
        EXPECT_TRUE(api->EnsureSignedIn(nullptr));
        api->CallTrans(QStringLiteral("2101"), {});
        EXPECT_EQ(peer.signIns(), before + 1);
        // value(0) yields an empty request when none was recorded, so a missing sign-in fails the
        // comparison below instead of indexing past the end.
        const testkit::NationRequest signIn = peer.requestsFor(QStringLiteral("9001")).value(0);
        // With an empty trade type the recorded message is the bare input; with "旧" the client has
        // built the envelope and the input sits under "input".
        const QJsonObject input = QByteArray(tradeType).isEmpty() ? signIn.message : signIn.message.value("input").toObject();
        EXPECT_EQ(input, (QJsonObject{{"signIn", QJsonObject{{"opter_no", "0007"}, {"mac", "aa-bb-cc-dd-ee-ff-gg"}, {"ip", "127.0.0.1"}}}}));

        // Copied before SignOut empties the member; it is needed for the sign_no sent out and for
        // checking that the next sign-in brings another number.
        const QString signNo = api->SignNo;
        api->SignOut();
        EXPECT_EQ(api->SignNo, "");
        const testkit::NationRequest out = peer.requestsFor(QStringLiteral("9002")).value(0);
        const QJsonObject outInput = QByteArray(tradeType).isEmpty() ? out.message : out.message.value("input").toObject();
        EXPECT_EQ(outInput, (QJsonObject{{"signOut", QJsonObject{{"sign_no", signNo}, {"opter_no", "0007"}}}}));
        api->SignOut();  // signed out: nothing sent
        EXPECT_EQ(peer.requestsFor(QStringLiteral("9002")).size(), 1);
        EXPECT_TRUE(api->EnsureSignedIn(nullptr));
        EXPECT_EQ(peer.signIns(), before + 2);
        EXPECT_NE(api->SignNo, signNo);
    }

    // A refused sign-out keeps the sign-in.
    peer.answer(QStringLiteral("9002"), NationReply::refused(QStringLiteral("签退失败")));
    // The loop ended with a successful sign-in, so there is a number to lose. Clearing it on a
    // refusal would make the next EnsureSignedIn sign in again while the platform still counts the
    // old one.
    const QString kept = api->SignNo;
    api->SignOut();
    EXPECT_EQ(api->SignNo, kept);
}

// 山东 names the transaction in "info" and nests the operator under input.data, where the other
// districts tested use input.signIn. 安徽 sends the fixed operator number 888888 instead of the
// operator's own 0007.
TEST_F(NationSignIn, DistrictVariantsOfTheSignIn)
{
    settings().YB_District = QStringLiteral("山东");
    EXPECT_TRUE(api->EnsureSignedIn(nullptr));
    EXPECT_EQ(api->SignNo, peer.signNo()) << "山东 answers in output.result";
    EXPECT_EQ(peer.last().message.value("info").toString(), "9001");
    EXPECT_EQ(peer.last().message.value("input").toObject().value("data").toObject().value("opter_no").toString(), "0007");

    settings().YB_District = QStringLiteral("安徽");
    renew();
    EXPECT_TRUE(api->EnsureSignedIn(nullptr));
    EXPECT_EQ(peer.last().message.value("input").toObject().value("signIn").toObject().value("opter_no").toString(), "888888");
}

TEST_F(NationSignIn, FailuresAreTold)
{
    QWidget owner;
    peer.answer(QStringLiteral("9001"), NationReply::refused(QStringLiteral("机构编码错误")));
    EXPECT_FALSE(api->EnsureSignedIn(&owner));
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_EQ(prompter.last().text, QStringLiteral("签到失败，机构编码错误"));
    EXPECT_EQ(prompter.last().caption, QStringLiteral("出错信息"));
    EXPECT_EQ(api->SignNo, "");

    // An answer without a readable sign_no is shown whole.
    peer.answer(QStringLiteral("9001"), NationReply::output(QJsonObject{{"signinoutb", "none"}}));
    QString caption, heading, shown;
    // The handler is registered before the call because EnsureSignedIn blocks in the modal form.
    // It copies the texts out while the form exists and clicks OK so that the call can return.
    testkit::onNextModal([&](QWidget* w) {
        auto* f = qobject_cast<TFormShowMessage*>(w);
        ASSERT_NE(f, nullptr);
        caption = f->windowTitle();
        heading = f->Label1->text();
        shown = f->RichEdit1->toPlainText();
        f->btOK->click();
    });
    EXPECT_FALSE(api->EnsureSignedIn(&owner));
    EXPECT_EQ(caption, QStringLiteral("签到失败"));
    EXPECT_EQ(heading, QStringLiteral("Api返回结果"));
    EXPECT_TRUE(shown.contains(QStringLiteral("\"signinoutb\": \"none\""))) << shown.toStdString();
    EXPECT_EQ(api->SignNo, "");

    // An expired sign-in is refused with the platform's message, on both routes.
    peer.forget(QStringLiteral("9001"));
    for (const char* tradeType : {"旧", ""}) {
        SCOPED_TRACE(tradeType);
        settings().YB_TradeType = QString::fromUtf8(tradeType);
        renew();
        ASSERT_TRUE(api->EnsureSignedIn(nullptr));
        // The object still holds its old number, so the next call goes out with it. The refusal
        // counts as Answered because a reply did arrive, and its code is "0".
        peer.expireSignIn();
        const QJsonObject out = api->CallTrans(QStringLiteral("2101"), {});
        EXPECT_EQ(code(out), "0");
        EXPECT_EQ(message(out), testkit::FakeNationPeer::kExpired);
        EXPECT_EQ(api->LastDelivery, Delivery::Answered);
        // After a sign-out and a new sign-in the calls pass again.
        api->SignNo.clear();
        // EnsureSignedIn does nothing while a number is held, so the stale one has to be emptied
        // first for a new sign-in to take place.
        ASSERT_TRUE(api->EnsureSignedIn(nullptr));
        EXPECT_EQ(code(api->CallTrans(QStringLiteral("2101"), {})), "1");
    }
}

// On both kinds: the trace-code read binds its values, and no call leaves while a transaction is open.
class NationOnTheSet : public NationOnBothKinds {};

TEST_P(NationOnTheSet, TraceCodesOfALineAndNoCallInsideATransaction)
{
    // C2 is inserted before C1 but expected after it, so the result must be ordered. C3 differs
    // only in the UID and C4 only in the document type, so each would slip in if that key were
    // dropped. The doubled quote stores the id as XS'1.
    db::exec(dm->MainConnection,
             "INSERT INTO JG_JGDTB (DJLX, DJID, UID, CODE, NB) VALUES ('XSD', 'XS''1', 'u1', 'C2', 2), "
             "('XSD', 'XS''1', 'u1', 'C1', 1), ('XSD', 'XS''1', 'u2', 'C3', 1), ('THD', 'XS''1', 'u1', 'C4', 1)");
    ASSERT_TRUE(api->InitInterface(nullptr, false));
    ASSERT_NE(api->TraceCodeQuery, nullptr);
    EXPECT_EQ(api->TraceCodeQuery->Codes("XSD", "XS'1", "u1"), (QStringList{"C1", "C2"}));
    // As a bound value the whole string is one id that matches no row; pasted into the SQL it
    // would turn the condition true and return codes.
    EXPECT_EQ(api->TraceCodeQuery->Codes("XSD", "XS'1' or '1'='1", "u1"), QStringList());

    // A number is already held, so no sign-in is due and the refusals below belong to the four
    // calls themselves.
    api->SignNo = QStringLiteral("SN1");
    for (const char* tradeType : {"旧", ""}) {
        SCOPED_TRACE(tradeType);
        dm->Settings.YB_TradeType = QString::fromUtf8(tradeType);
        // Lives for one pass of the outer loop, so each trade type is tried under its own open
        // transaction.
        db::Transaction t(dm->MainConnection);
        for (const auto& call : std::initializer_list<std::function<QJsonObject()>>{
                 [&] { return api->CallTrans("2102", {}); }, [&] { return api->CallHelper("UnzipFile", {}); },
                 [&] { return api->CallECCode("t", {}); }, [&] { return MiTrxSubmit(*api, "1"); }}) {
            const QJsonObject out = call();
            EXPECT_EQ(code(out), "0");
            EXPECT_TRUE(message(out).contains(QStringLiteral("数据库事务未结束"))) << show(out);
            EXPECT_EQ(api->LastDelivery, Delivery::NotSent);
        }
    }
    // Checked after both passes: the refusal must come before anything leaves, since a sent call
    // could not be undone by rolling the transaction back.
    EXPECT_TRUE(peer.requests().isEmpty());
    EXPECT_TRUE(prompter.prompts().isEmpty());
}

INSTANTIATE_BOTH_KINDS(NationOnTheSet);

}  // namespace
