/*
 * Runs the rule analysis of the service against a scripted peer and checks when request 3102 goes
 * out, what it carries and what returns as feedback 3103. SetUp prepares a local person in a
 * supported district and puts a recording callback in place of the warning dialog. RunRuleAnalysis
 * then builds the DTOs, sends them, asks the callback and reports the outcome: 1 after feedback
 * was sent, -1 when there was nothing to analyse or to feed back, 0 when the request was refused
 * or the dialog is not registered. The last test drops the callback to go through the real dialog
 * in the window registry.
 */
#include "NationServiceFixture.h"

#include "Modal.h"
#include "YB_Nation.h"
#include "YB_ShowWarnsForm.h"
#include "ui/WindowRegistry.h"

#include <QJsonArray>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace nationtest;
using testkit::NationReply;

namespace {

// A missing level yields an empty object from toObject, so a message of the wrong shape fails in
// the field comparisons of the caller instead of crashing here.
QJsonObject dataOf(const testkit::NationRequest& r) { return r.message.value("input").toObject().value("data").toObject(); }

class NationRules : public NationServiceTest {
protected:
    void SetUp() override
    {
        NationServiceTest::SetUp();
        settings().YB_District = QStringLiteral("安徽");
        settings().YB_UserType = QStringLiteral("0");
        // Renewed only after district and user type are set. The fields below are written
        // afterwards, so they land on the service that the tests use.
        renewService();
        // Holds two codes and, after the bar, a name. The insured place 340100 is one of the
        // codes, so the default person counts as local; 330100, used in the first test, is not.
        service->Api->LocalAdmdvs = QStringLiteral("340100,340104|合肥");
        service->Api->InsuplcAdmdvs = QStringLiteral("340100");
        service->Api->MdtrtareaAdmvs = QStringLiteral("340104");
        service->MedType = QStringLiteral("41");
        service->Insutype = QStringLiteral("310");
        // Reads the choice at call time, so a test can change it between two runs without
        // installing a new callback.
        service->AskWarnings = [this](QWidget*, const QJsonObject& analysis, const QString& caption) {
            shown << caption;
            shownAnswer = analysis;
            return choice;
        };
    }
    // The answer stays in force for later calls: the feedback test sets it once and still gets the
    // three warnings in each of its rounds, although it clears the peer in between.
    void answerWarnings(const QJsonArray& result)
    {
        peer.answer("3102", NationReply::output(QJsonObject{{"result", result}}));
    }
    TYB_NationService::WarnChoice choice;
    QStringList shown;
    QJsonObject shownAnswer;
};

// The same fields come in camel case, in snake case, and once without an id. Both spellings have
// to give their id in the feedback.
const QJsonArray kWarnings{
    QJsonObject{{"jrId", "J1"}, {"ruleName", "超量"}, {"volaCont", "数量超过"}, {"volaEvid", "限量"}},
    QJsonObject{{"jr_id", "J2"}, {"rule_name", "重复"}, {"vola_cont", "重复开药"}, {"vola_evid", "规则2"}},
    QJsonObject{{"rule_name", "无编号"}},
};

// The first two rows keep the supported district and spoil the place, the last two keep the local
// place and spoil the district, so each -1 has a single cause.
TEST_F(NationRules, OnlyLocalPersonsOfTheRuleDistrictsAreAnalysed)
{
    struct Row {
        const char* district;
        const char* place;
    };
    // Not local, an empty place, a district without the analysis.
    const Row rows[] = {{"安徽", "330100"}, {"安徽", ""}, {"浙江", "340100"}, {"", "340100"}};
    for (const Row& r : rows) {
        settings().YB_District = QString::fromUtf8(r.district);
        service->Api->InsuplcAdmdvs = QString::fromUtf8(r.place);
        EXPECT_EQ(service->RunRuleAnalysis(owner.get(), "10"), -1) << r.district << r.place;
    }
    // The return value alone would not show that the peer was left alone. Checked after the loop,
    // this covers all four rows.
    EXPECT_TRUE(peer.requestsFor("3102").isEmpty());
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(NationRules, WarningsAndTheOperatorsChoiceGoBackAsFeedback)
{
    answerWarnings(kWarnings);
    // Put in once before the loop and expected in each round, so an analysis must not empty the
    // patient DTO behind the caller's back.
    service->PatientDto.insert("patn_id", "P1");
    struct Row {
        bool continued;
        const char* reason;
        const char* way;
    };
    // Continuing gives way 1, stopping gives way 2. The third row stops with a reason, which shows
    // that the reason is passed on but does not influence the way.
    for (const Row& r : {Row{true, "医生确认", "1"}, Row{false, "", "2"}, Row{false, "患者放弃", "2"}}) {
        SCOPED_TRACE(r.way + std::string(r.reason));
        // Forgets the requests of the previous round; without it the count of one feedback below
        // would fail from the second round on.
        peer.clear();
        choice = {r.continued, QString::fromUtf8(r.reason)};
        EXPECT_EQ(service->RunRuleAnalysis(owner.get(), "7"), 1);
        const QJsonObject sent = dataOf(peer.requestsFor("3102").last());
        EXPECT_EQ(sent.value("syscode").toString(), QStringLiteral("krvn"));
        EXPECT_EQ(sent.value("trig_scen").toString(), QStringLiteral("7"));
        EXPECT_TRUE(sent.value("rule_ids").toArray().isEmpty());
        const QJsonObject patient = sent.value("patient_dtos").toArray().first().toObject();
        EXPECT_EQ(patient.value("poolarea").toString(), QStringLiteral("340100"));
        EXPECT_EQ(patient.value("patn_id").toString(), QStringLiteral("P1"));
        // In this district the encounter list travels under the fsi_ key. The test for 陕西 below
        // reads the plain encounter_dtos instead.
        const QJsonObject encounter = patient.value("fsi_encounter_dtos").toArray().first().toObject();
        EXPECT_EQ(encounter.value("medins_type").toString(), QStringLiteral("1"));
        EXPECT_EQ(encounter.value("med_mdtrt_type").toString(), QStringLiteral("3"));
        // Compared with each other and not with a fixed text: encounter and patient must name the
        // same visit.
        EXPECT_EQ(encounter.value("mdtrt_id").toString(), patient.value("curr_mdtrt_id").toString());
        EXPECT_EQ(encounter.value("insutype").toString(), QStringLiteral("310"));
        EXPECT_EQ(encounter.value("medins_admdvs").toString(), QStringLiteral("340104"));
        // The platform message carries text only, so a number or a null that slips into the
        // encounter fails here under its key.
        for (const QString& key : encounter.keys())
            EXPECT_TRUE(encounter.value(key).isString()) << key.toStdString();

        const auto feedback = peer.requestsFor("3103");
        // Stops the test at this point, because first() on an empty list is not allowed.
        ASSERT_EQ(feedback.size(), 1);
        const QJsonObject data = dataOf(feedback.first());
        EXPECT_EQ(data.value("warn_type").toString(), QStringLiteral("2"));
        const QJsonArray warns = data.value("warns").toArray();
        ASSERT_EQ(warns.size(), 3);
        // The third element has no id of its own: it gets none, not its neighbour's.
        const QStringList ids{"J1", "J2", ""};
        for (int i = 0; i < 3; ++i) {
            const QJsonObject w = warns.at(i).toObject();
            EXPECT_EQ(w.value("warn_rslt_id").toString(), ids.at(i));
            // One choice of the operator covers the whole answer: way and reason are repeated in
            // each of the three elements.
            EXPECT_EQ(w.value("dspo_way").toString(), QString::fromUtf8(r.way));
            EXPECT_EQ(w.value("dspo_way_rea").toString(), QString::fromUtf8(r.reason));
        }
    }
    EXPECT_EQ(shown.last(), QStringLiteral("[明细审核事中分析服务]违规信息(3102)"));
}

TEST_F(NationRules, ShaanxiSendsNoFeedbackAndAnEmptyResultShowsNothing)
{
    settings().YB_District = QStringLiteral("陕西");
    // Empties both DTOs, so the encounter is built anew for the changed district.
    service->ResetRuleDtos();
    answerWarnings(kWarnings);
    // The warnings are shown here and yet the result is -1: the value says that no feedback went
    // out, not that no analysis took place.
    EXPECT_EQ(service->RunRuleAnalysis(owner.get(), "10"), -1);
    EXPECT_EQ(shown.size(), 1);
    EXPECT_TRUE(peer.requestsFor("3103").isEmpty());
    const QJsonObject patient = dataOf(peer.requestsFor("3102").last()).value("patient_dtos").toArray().first().toObject();
    const QJsonObject encounter = patient.value("encounter_dtos").toArray().first().toObject();
    EXPECT_EQ(encounter.value("medins_type").toString(), QStringLiteral("P939"));

    settings().YB_District = QStringLiteral("安徽");
    shown.clear();
    // An empty result array and an answer with no result member are treated alike, as no warnings.
    for (const QJsonObject& answer : {QJsonObject{{"result", QJsonArray()}}, QJsonObject{}}) {
        peer.answer("3102", NationReply::output(answer));
        EXPECT_EQ(service->RunRuleAnalysis(owner.get(), "10"), -1);
    }
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_TRUE(peer.requestsFor("3103").isEmpty());
    // No answer at all.
    peer.answer("3102", NationReply::refused(QStringLiteral("服务不可用")));
    // A refused request is 0, which keeps a failed analysis apart from the -1 of one without
    // warnings.
    EXPECT_EQ(service->RunRuleAnalysis(owner.get(), "10"), 0);
}

TEST_F(NationRules, TheDtosTakeThePersonAndTheAmountsAsText)
{
    service->FillPatientDto(QJsonObject{{"baseinfo", QJsonObject{{"psn_no", "P9"}, {"psn_name", "李四"}, {"gend", "1"},
                                                                 {"brdy", "1990-01-01"}}}});
    // Numbers and texts are mixed on purpose. Each amount must come out as its shortest text, so
    // 10 stays 10 without decimals and 0.1 does not show its binary rounding.
    service->FillEncounterAmounts(QJsonObject{{"medfee_sumamt", 12.5}, {"psn_part_amt", "2.5"}, {"psn_cash_pay", 0},
                                              {"acct_pay", 10}, {"maf_pay", 0}, {"hifp_pay", 0.1}});
    EXPECT_EQ(service->PatientDto.value("patn_name").toString(), QStringLiteral("李四"));
    EXPECT_EQ(service->EncounterDto.value("medfee_sumamt").toString(), QStringLiteral("12.5"));
    EXPECT_EQ(service->EncounterDto.value("ownpay_amt").toString(), QStringLiteral("2.5"));
    EXPECT_EQ(service->EncounterDto.value("acct_payamt").toString(), QStringLiteral("10"));
    EXPECT_EQ(service->EncounterDto.value("hifp_payamt").toString(), QStringLiteral("0.1"));
    settings().YB_District = QStringLiteral("山西");
    settings().YB_UserType = QStringLiteral("1");
    // Adds to the encounter that already holds the amounts, and also hangs it into the patient DTO
    // under the key of the district.
    service->BuildEncounterDto();
    EXPECT_EQ(service->EncounterDto.value("medins_type").toString(), QStringLiteral("D211"));
    EXPECT_EQ(service->EncounterDto.value("med_mdtrt_type").toString(), QStringLiteral("1"));
    EXPECT_TRUE(service->PatientDto.contains("fsi_encounter_dtos"));
    // 黑龙江 keeps the plain key and the platform's own institution types.
    settings().YB_District = QStringLiteral("黑龙江");
    // The build for 山西 left its fsi_ key in the patient DTO. Without this reset both keys would be
    // there and the next check would find two.
    service->ResetRuleDtos();
    service->BuildEncounterDto();
    // filter matches parts of a key, so it would find fsi_encounter_dtos as well; the single entry
    // proves that only the plain key was written.
    EXPECT_EQ(service->PatientDto.keys().filter("encounter_dtos"), QStringList{"encounter_dtos"});
    EXPECT_EQ(service->EncounterDto.value("medins_type").toString(), QStringLiteral("2"));
    service->ResetRuleDtos();
    EXPECT_TRUE(service->PatientDto.isEmpty());
    EXPECT_TRUE(service->EncounterDto.isEmpty());
}

// The real dialog from the registry: cancel needs no reason and still sends the feedback.
TEST_F(NationRules, TheWarningDialogIsTheDefaultAsker)
{
    RegisterNationalInsurance();
    FormDM = dm.get();
    // Without a callback the service looks for the dialog in the window registry by its class
    // name.
    service->AskWarnings = nullptr;
    answerWarnings(kWarnings);
    // Installed before the analysis starts, because the dialog is modal and blocks inside
    // RunRuleAnalysis until the handler has closed it.
    testkit::onNextModal([](QWidget* w) {
        auto* warns = qobject_cast<TFormYB_ShowWarns*>(w);
        ASSERT_NE(warns, nullptr);
        EXPECT_EQ(warns->windowTitle(), QStringLiteral("[明细审核事中分析服务]违规信息(3102)"));
        warns->Memo1->setPlainText(QStringLiteral("已核实"));
        warns->btOK->click();
    });
    EXPECT_EQ(service->RunRuleAnalysis(owner.get(), "10"), 1);
    const QJsonObject w = dataOf(peer.requestsFor("3103").last()).value("warns").toArray().first().toObject();
    EXPECT_EQ(w.value("dspo_way").toString(), QStringLiteral("1"));
    EXPECT_EQ(w.value("dspo_way_rea").toString(), QStringLiteral("已核实"));

    testkit::onNextModal([](QWidget* w) { qobject_cast<TFormYB_ShowWarns*>(w)->btCancel->click(); });
    EXPECT_EQ(service->RunRuleAnalysis(owner.get(), "10"), 1);
    EXPECT_EQ(dataOf(peer.requestsFor("3103").last()).value("warns").toArray().first().toObject().value("dspo_way").toString(),
              QStringLiteral("2"));

    // Without the dialog its class is named and nothing is sent back.
    WindowRegistry::Unregister(QStringLiteral("TFormYB_ShowWarns"));
    // Drops the feedback of the two runs above, which would otherwise make the last check fail.
    peer.clear();
    EXPECT_EQ(service->RunRuleAnalysis(owner.get(), "10"), 0);
    EXPECT_EQ(prompter.last().text, QStringLiteral("[TFormYB_ShowWarns]窗口尚未提供！"));
    EXPECT_TRUE(peer.requestsFor("3103").isEmpty());
    // The registry is shared by the whole process, so the dialog is put back for tests that run
    // later.
    RegisterNationalInsurance();
}

}  // namespace
