// The reconciliation and clearing transactions against the Ferrox stand-in (湖北 on its own
// transport, through the province double): the number each goes out under, its members by
// district, the node it reads, and how each failure is told.
#include "NationFixture.h"

#include <QJsonArray>
#include <QWidget>
#include <gtest/gtest.h>
#include <functional>

using namespace nationtest;
using testkit::NationReply;

namespace {

class NationClearingCalls : public NationTest {
protected:
    QString boxes() { return prompter.texts().join(u'\n'); }
    // The last message, on whichever route the district takes.
    QJsonObject lastMessage()
    {
        if (settings().YB_District == QStringLiteral("湖北"))
            return province->sent.isEmpty() ? QJsonObject() : province->sent.last().message;
        return peer.requests().isEmpty() ? QJsonObject() : peer.last().message;
    }
    QJsonObject lastData() { return lastMessage().value("input").toObject().value("data").toObject(); }
    QString lastInfno() { return lastMessage().value("infno").toString(); }

    bool totals(bool useRegional, QJsonObject& stmtinfo)
    {
        return api->ReconcileTotals3201(&owner, "420100", "420105", "41", "310", "2026-01-01", "2026-01-31", 1234.56,
                                        800.1, 300.25, 12.5, 37, useRegional, stmtinfo);
    }
    bool details(bool ydflag, QJsonValue& output)
    {
        return api->ReconcileDetails3202(&owner, "5262", "420100", "420105", "41", "14", "2026-01-01",
                                         "2026-01-31", 1234.56, 800.1, 134.21, 12.5, 37, ydflag, output);
    }
    QWidget owner;
};

TEST_F(NationClearingCalls, TheTotalsGoOutAs3201Or3260WithTheWalletOnlyForGansu)
{
    const QJsonObject plain{{"setl_optins", "420105"},   {"clr_type", "41"},
                            {"insutype", "310"},         {"stmt_begndate", "2026-01-01"},
                            {"stmt_enddate", "2026-01-31"}, {"medfee_sumamt", 1234.56},
                            {"fund_pay_sumamt", 800.1},  {"acct_pay", 300.25},
                            {"fixmedins_setl_cnt", 37}};
    QJsonObject gansu = plain;
    gansu.insert("exp_content", QJsonObject{{"wlt_fee_sumamt", 12.5}});
    const struct {
        const char* district;
        bool useRegional;
        const char* infno;
        QJsonObject data;
    } cases[] = {
        {"浙江", false, "3201", plain},       {"浙江", true, "3201", plain},
        {"黑龙江", false, "3201", plain},     {"黑龙江", true, "3260", plain},
        {"黑龙江-哈尔滨", true, "3260", plain}, {"甘肃", false, "3201", gansu},
        {"甘肃-兰州", false, "3201", gansu},
    };
    peer.answer("3201", NationReply::output(QJsonObject{{"stmtinfo", QJsonObject{{"stmt_rslt", "0"}}}}));
    peer.answer("3260", NationReply::output(QJsonObject{{"stmtinfo", QJsonObject{{"stmt_rslt", "0"}}}}));
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.district) + (c.useRegional ? " regional" : ""));
        settings().YB_District = QString::fromUtf8(c.district);
        peer.clear();
        QJsonObject stmtinfo;
        ASSERT_TRUE(totals(c.useRegional, stmtinfo));
        EXPECT_EQ(peer.last().name, QString::fromLatin1(c.infno));
        EXPECT_EQ(lastData(), c.data) << show(lastData());
        // The region is the treatment area; amounts are numbers, the count an integer.
        EXPECT_EQ(lastMessage().value("mdtrtarea_admvs").toString(), QStringLiteral("420100"));
        EXPECT_TRUE(peer.last().body.contains("\"fixmedins_setl_cnt\": 37,") ||
                    peer.last().body.contains("\"fixmedins_setl_cnt\": 37\n"))
            << peer.last().body.toStdString();
        EXPECT_TRUE(peer.last().body.contains("\"medfee_sumamt\": 1234.56")) << peer.last().body.toStdString();
        EXPECT_EQ(stmtinfo, (QJsonObject{{"stmt_rslt", "0"}}));
    }
    EXPECT_EQ(prompter.count(), 0) << boxes().toStdString();
}

TEST_F(NationClearingCalls, AFailedTotalsReconciliationIsADisagreeingResultWithoutABox)
{
    peer.answer("3201", NationReply::refused(QStringLiteral("对账期间有未完成的结算")));
    QJsonObject stmtinfo{{"stale", true}};
    EXPECT_FALSE(totals(false, stmtinfo));
    EXPECT_EQ(stmtinfo, (QJsonObject{{"stmt_rslt", "-1"}, {"stmt_rslt_dscr", "对账期间有未完成的结算"}}));
    EXPECT_EQ(prompter.count(), 0);

    // A lost answer is told the same way.
    peer.answer("3201", NationReply::output(QJsonObject()).dropped());
    EXPECT_FALSE(totals(false, stmtinfo));
    EXPECT_EQ(stmtinfo.value("stmt_rslt").toString(), QStringLiteral("-1"));
    EXPECT_FALSE(stmtinfo.value("stmt_rslt_dscr").toString().isEmpty());
    EXPECT_EQ(prompter.count(), 0);
}

TEST_F(NationClearingCalls, TheDetailReconciliationTakesItsProvincesForm)
{
    const QJsonObject fileinfo{{"file_qury_no", "RES1"}, {"filename", "result.txt"}};
    const QJsonArray result{QJsonObject{{"setl_id", "S1"}}};
    peer.answer("3202", NationReply::output(QJsonObject{{"fileinfo", fileinfo}, {"other", 1}}));
    peer.answer("3261", NationReply::output(QJsonObject{{"ObjectKey", "HLJ/2026/01.txt"}}));
    province->answer = QJsonObject{{"code", "1"}, {"output", QJsonObject{{"result", result}, {"pages", 1}}}};

    const QJsonObject common{{"setl_optins", "420105"},      {"stmt_begndate", "2026-01-01"},
                             {"stmt_enddate", "2026-01-31"}, {"medfee_sumamt", 1234.56},
                             {"fund_pay_sumamt", 800.1},     {"cash_payamt", 134.21},
                             {"fixmedins_setl_cnt", 37},     {"file_qury_no", "5262"}};
    QJsonObject full = common;
    full.insert("clr_type", "41");
    QJsonObject gansu = full;
    gansu.insert("exp_content", QJsonObject{{"wlt_fee_sumamt", 12.5}});
    const QJsonObject hlj{{"clrtype", "41"}, {"startdate", "2026-01-01"}, {"enddate", "2026-01-31"}};
    QJsonObject hljYd = hlj;
    hljYd.insert("ydfalg", "1");
    const QJsonObject hubei{{"q_begntime", "2026-01-01"}, {"q_endtime", "2026-01-31"}, {"med_type", "14"},
                            {"page_num", 1},              {"page_size", 1000000}};
    const struct {
        const char* district;
        bool ydflag;
        const char* infno;
        QJsonObject data;
        QJsonValue output;
    } cases[] = {
        {"浙江", false, "3202", full, fileinfo},
        {"陕西", false, "3202", common, fileinfo},
        {"陕西-西安", true, "3202", common, fileinfo},
        {"甘肃-兰州", false, "3202", gansu, fileinfo},
        {"黑龙江", false, "3261", hlj, QJsonObject{{"ObjectKey", "HLJ/2026/01.txt"}}},
        {"黑龙江", true, "3261", hljYd, QJsonObject{{"ObjectKey", "HLJ/2026/01.txt"}}},
        {"湖北", true, "5262", hubei, result},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.district) + (c.ydflag ? " yd" : ""));
        settings().YB_District = QString::fromUtf8(c.district);
        QJsonValue output;
        ASSERT_TRUE(details(c.ydflag, output)) << boxes().toStdString();
        EXPECT_EQ(lastInfno(), QString::fromLatin1(c.infno));
        EXPECT_EQ(lastData(), c.data) << show(lastData());
        EXPECT_EQ(lastMessage().value("mdtrtarea_admvs").toString(), QStringLiteral("420100"));
        EXPECT_EQ(output, c.output);
    }

    settings().YB_District = QStringLiteral("浙江");
    peer.answer("3202", NationReply::refused(QStringLiteral("文件查询号无效")));
    QJsonValue kept(QStringLiteral("kept"));
    EXPECT_FALSE(details(false, kept));
    EXPECT_EQ(kept, QJsonValue(QStringLiteral("kept")));
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("医药机构费用结算对明细账失败，文件查询号无效")});
    EXPECT_EQ(prompter.last().caption, QStringLiteral("出错信息"));
}

TEST_F(NationClearingCalls, ApplicationsGoOutUnderTheirExactNumbersAndTellTheirOutcome)
{
    const QJsonObject input{{"data", QJsonObject{{"setl_optins", "420105"}, {"clr_ym", "202601"}}}};
    QString text;
    const struct {
        const char* infno;
        std::function<bool()> call;
        QJsonObject input;
        const char* success;  // the information box on success, "" none
        const char* failure;
    } cases[] = {
        {"3202a", [&] { return api->ApplySettlement3202a(&owner, input, "420100"); }, input, "结算申请成功！",
         "结算申请失败"},
        {"3204a", [&] { return api->CancelSettlementApply3204a(&owner, input, "420100"); }, input,
         "结算申请撤销成功！", "结算申请撤销失败"},
        {"1608", [&] { return api->ApplySettlement1608(&owner, input, text); }, input, "", "结算申请失败"},
        {"1618", [&] { return api->CancelSettlementApply1618(&owner, input); }, input, "", "结算申请撤销失败"},
        {"3261", [&] { return api->ApplyClearing3261(&owner, "41", "202601", text); },
         QJsonObject{{"data", QJsonObject{{"clr_type", "41"}, {"clr_ym", "202601"}}}}, "", "清算申请失败"},
        {"3262", [&] { return api->CancelClearing3262(&owner, "SN77"); },
         QJsonObject{{"data", QJsonObject{{"clr_appy_sn", "SN77"}}}}, "", "结算申请撤销失败"},
        {"2701_A",
         [&] { return api->ApplyMonthlySettlement2701A(&owner, "41", "429900", "2026-01-01", "2026-01-31", text); },
         QJsonObject{{"data", QJsonObject{{"clr_type", "41"}, {"clr_way", ""}, {"clr_type_lv2", ""},
                                          {"begndate", "2026-01-01"}, {"enddate", "2026-01-31"}}}},
         "", "月结申请失败"},
        {"2702_A", [&] { return api->CancelMonthlySettlement2702A(&owner, "EVT5"); },
         QJsonObject{{"data", QJsonObject{{"clr_appy_evt_id", "EVT5"}}}}, "", "月结撤销失败"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.infno);
        const QString infno = QString::fromLatin1(c.infno);
        peer.answer(infno, NationReply::output(QJsonObject()));
        prompter.clear();
        ASSERT_TRUE(c.call()) << boxes().toStdString();
        EXPECT_EQ(peer.last().name, infno);
        EXPECT_EQ(peer.last().message.value("infno").toString(), infno);
        EXPECT_EQ(peer.last().message.value("input").toObject(), c.input) << show(peer.last().message);
        EXPECT_EQ(prompter.texts(), *c.success ? QStringList{QString::fromUtf8(c.success)} : QStringList());

        peer.answer(infno, NationReply::refused(QStringLiteral("期间未对账")));
        prompter.clear();
        text = QStringLiteral("before");
        EXPECT_FALSE(c.call());
        EXPECT_EQ(prompter.texts(), QStringList{QString::fromUtf8(c.failure) + QStringLiteral("，期间未对账")});
        EXPECT_EQ(prompter.last().caption, QStringLiteral("出错信息"));
        // The applications that hand back a number or text hand back none after a failure.
        if (infno == "1608" || infno == "3261" || infno == "2701_A") {
            EXPECT_TRUE(text.isEmpty()) << text.toStdString();
        }
    }
    // The insured division has no place in 2701_A's message.
    EXPECT_FALSE(peer.requestsFor("2701_A").last().body.contains("429900"));
}

TEST_F(NationClearingCalls, ALostAnswerIsNoApplicationAndNoSuccessIsTold)
{
    QString sn = QStringLiteral("stale");
    peer.answer("3261", NationReply::output(QJsonObject{{"clr_appy_sn", "CLR1"}}).dropped());
    EXPECT_FALSE(api->ApplyClearing3261(&owner, "41", "202601", sn));
    EXPECT_TRUE(sn.isEmpty()) << sn.toStdString();
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_TRUE(prompter.last().text.startsWith(QStringLiteral("清算申请失败，"))) << boxes().toStdString();

    prompter.clear();
    peer.answer("3202a", NationReply::output(QJsonObject()).dropped());
    EXPECT_FALSE(api->ApplySettlement3202a(&owner, QJsonObject{{"data", QJsonObject()}}, "420100"));
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_TRUE(prompter.last().text.startsWith(QStringLiteral("结算申请失败，"))) << boxes().toStdString();
    EXPECT_FALSE(prompter.texts().contains(QStringLiteral("结算申请成功！")));
}

TEST_F(NationClearingCalls, TheApplicationsHandBackWhatThePlatformNumbered)
{
    peer.answer("3261", NationReply::output(QJsonObject{{"clr_appy_sn", "CLR202601"}}));
    QString sn;
    ASSERT_TRUE(api->ApplyClearing3261(&owner, "41", "202601", sn));
    EXPECT_EQ(sn, QStringLiteral("CLR202601"));

    peer.answer("2701_A", NationReply::output(QJsonObject{{"clr_appy_evt_id", "EVT202601"}}));
    QString evt;
    ASSERT_TRUE(api->ApplyMonthlySettlement2701A(&owner, "41", "", "2026-01-01", "2026-01-31", evt));
    EXPECT_EQ(evt, QStringLiteral("EVT202601"));

    // 1608: an object comes back as its JSON text, a text as it is.
    const QJsonObject answer{{"result", "1"}, {"ym", "202601"}};
    peer.answer("1608", NationReply::output(answer));
    QString result;
    ASSERT_TRUE(api->ApplySettlement1608(&owner, QJsonObject{{"data", "<xml/>"}}, result));
    EXPECT_EQ(QJsonDocument::fromJson(result.toUtf8()).object(), answer);
    const QString xmlAnswer = QStringLiteral("<output><result>0</result><clr_appy_ym>202601</clr_appy_ym></output>");
    peer.answer("1608", NationReply::text(QString::fromUtf8(QJsonDocument(QJsonArray{xmlAnswer}).toJson(QJsonDocument::Compact)).mid(1).chopped(1)));
    ASSERT_TRUE(api->ApplySettlement1608(&owner, QJsonObject{{"data", "<xml/>"}}, result));
    EXPECT_EQ(result, xmlAnswer);

    // Without an owner neither the failure nor the success is shown.
    peer.answer("3202a", NationReply::output(QJsonObject()));
    prompter.clear();
    EXPECT_TRUE(api->ApplySettlement3202a(nullptr, {}, ""));
    peer.answer("3202a", NationReply::refused(QStringLiteral("x")));
    EXPECT_FALSE(api->ApplySettlement3202a(nullptr, {}, ""));
    EXPECT_EQ(prompter.count(), 0);
}

}  // namespace
