// The ten platform query windows against the Ferrox stand-in on a set with the shipped report
// definitions: the required checks in their order (nothing sent before they pass), what each
// query sends, the answer's members turned into the report's rows (a member without a column
// dropped, an empty answer an empty grid), a report without definitions, and the three cancels
// (3403, 2202, and the settlement cancel through the running facade, logged before and after).
#include "NationServiceFixture.h"
#include "YB_Nation.h"
#include "YB_QueryForms.h"

#include "db/Db.h"
#include "db/RowSet.h"
#include "session/InsuranceModules.h"

#include <QComboBox>
#include <QDateEdit>
#include <QJsonArray>
#include <QLineEdit>
#include <QPushButton>
#include <functional>
#include <gtest/gtest.h>

using namespace nationtest;
using testkit::NationReply;

namespace {

// Reads input.data out of a recorded request. A level that is absent gives an empty object, so a
// missing member shows up as a failed comparison and not as a crash.
QJsonObject dataOf(const testkit::NationRequest& r)
{
    return r.message.value(QStringLiteral("input")).toObject().value(QStringLiteral("data")).toObject();
}

// Fixture for all window tests of this file. It prepares the code tables the combo boxes are
// filled from and hands out windows already bound to the fixture's service.
class QueryWindows : public NationServiceTest {
protected:
    QueryWindows() : NationServiceTest(testkit::Contents::BaseData) {}
    void SetUp() override
    {
        // The base set-up goes first, because everything below works on dm and its connection.
        NationServiceTest::SetUp();
        // Case 5201 sets a begin date alone and expects an end of 2026-03-31 23:59:59, which
        // agrees with this session date. Changing it means changing that expectation.
        dm->SessionDate = QDate(2026, 3, 31);
        db::Connection& c = dm->MainConnection;
        // Emptied so that 41 is the one medical type. The cancel test picks it by position: index
        // 0 is the 请选择 entry, index 1 is 41.
        db::exec(c, "delete from BM_YLLB");
        db::exec(c, "insert into BM_YLLB (BM, MC, QY_FLAG) values ('41', :n, 'T')", {{"n", QStringLiteral("定点药店购药")}});
        // This table is not emptied first. Case 5302 selects index 0 and expects "03", so no other
        // enabled type may be listed ahead of this one.
        db::exec(c, "insert into BM_YWSQLX (BM, MC, QY_FLAG) values ('03', :n, 'T')", {{"n", QStringLiteral("人员定点备案")}});
        // Log rows written during set-up are dropped, since the settlement cancel test counts the
        // entries exactly: two after the first cancel, four after the second.
        db::exec(c, "delete from GG_LOG");
    }

public:
    // Public because the case lambdas call it through a QueryWindows reference, and a test body,
    // being a member of a derived class, may not reach a protected member that way.
    template <class Form>
    std::unique_ptr<Form> open()
    {
        auto w = std::make_unique<Form>(nullptr, *dm);
        // The window is given a bare pointer, so the service has to outlive it. Each window is a
        // local of its test or loop round and is gone before the fixture is torn down.
        w->setService(service.get());
        return w;
    }

protected:
    // Queries the table afresh on each call, oldest entry first, so a second call in the same test
    // also returns what was logged since the first one.
    QStringList log()
    {
        RowSet rows(dm->MainConnection);
        rows.Open("select CONTENT from GG_LOG order by ID");
        QStringList texts;
        for (int r = 0; r < rows.count(); ++r)
            texts << rows.value(r, 0).toString();
        return texts;
    }
};

// One window: how it is made, the messages of its required checks in order as each input is
// filled in turn, the answer node, and the data it must send once filled.
struct QueryCase {
    // Serves twice: as the key under which the answer is scripted and as the key by which the sent
    // requests are found.
    const char* infno;
    // Builds the window and appends one step to fills for each required input. The steps hold a
    // raw pointer to the window, so they may run only while the returned object is alive.
    std::function<std::unique_ptr<TFormYB_PlatformQuery>(QueryWindows&, QList<std::function<void()>>& fills)> make;
    QStringList warnings;  // one per fill step, before it
    const char* node;      // where the rows stand in the answer's output ("" the output itself)
    QJsonObject sent;      // members of data that must be sent (with these values)
};

QLineEdit* set(QLineEdit* e, const char* text)
{
    e->setText(QString::fromUtf8(text));
    return e;
}

}  // namespace

// Runs every case through the same course: script an answer, click with inputs missing, fill them
// one by one, click again and compare request and grid, then repeat with an empty answer.
TEST_F(QueryWindows, EachWindowChecksItsInputsInOrderThenSendsAndFillsRowsByMemberName)
{
    // The lambdas are merely stored here. Each window is built inside the loop, after the answer
    // is scripted and the records of the previous case are cleared.
    const QList<QueryCase> cases = {
        {"5101",
         [](QueryWindows& t, QList<std::function<void()>>&) -> std::unique_ptr<TFormYB_PlatformQuery> {
             return t.open<TFormYB_Ksxxcx>();
         },
         {},
         "feedetail",
         {}},
        {"5102",
         [](QueryWindows& t, QList<std::function<void()>>&) -> std::unique_ptr<TFormYB_PlatformQuery> {
             auto w = t.open<TFormYB_Yzryxxcx>();
             // Index 2 goes out as "3", so the number sent is one above the position in the box.
             w->cbx_psn_type->setCurrentIndex(2);
             return w;
         },
         {},
         "feedetail",
         // Empty texts still go, with the type's number.
         {{"prac_psn_type", "3"}, {"certno", ""}, {"prac_psn_name", ""}, {"prac_psn_code", ""}}},
        {"5201",
         [](QueryWindows& t, QList<std::function<void()>>& fills) -> std::unique_ptr<TFormYB_PlatformQuery> {
             auto w = t.open<TFormYB_Jzxxcx>();
             auto* p = w.get();
             // EXPECT and not ASSERT, because a lambda that returns a value cannot use the fatal
             // form. The box opens on its placeholder, which the first required check must treat
             // as nothing chosen.
             EXPECT_EQ(p->DBLookupComboboxEh_YLLB->currentText(), QStringLiteral("请选择"));
             // Selects by the code behind the entry, not by position. If 41 were missing, findData
             // would give -1 and the next click would repeat the first warning.
             fills << [p] { p->DBLookupComboboxEh_YLLB->setCurrentIndex(p->DBLookupComboboxEh_YLLB->findData("41")); }
                   << [p] { set(p->edt_psn_no, "P1"); };
             // The begin date has no warning of its own, so it is set at once and not as a step.
             // It goes out from 00:00:00, while the untouched end date goes out up to 23:59:59.
             p->findChild<QDateEdit*>("DateTimePicker1")->setDate(QDate(2026, 3, 1));
             return w;
         },
         {QStringLiteral("请先选择[医疗类别]！"), QStringLiteral("请先填写[人员编号]！")},
         "mdtrtinfo",
         {{"psn_no", "P1"}, {"med_type", "41"}, {"mdtrt_id", ""}, {"begntime", "2026-03-01 00:00:00"},
          {"endtime", "2026-03-31 23:59:59"}}},
        {"5202",
         [](QueryWindows& t, QList<std::function<void()>>& fills) -> std::unique_ptr<TFormYB_PlatformQuery> {
             auto w = t.open<TFormYB_Zdxxcx>();
             auto* p = w.get();
             // The steps follow the order of the warnings: with both fields empty the person
             // number is asked for, and once P1 stands there the visit number is.
             fills << [p] { set(p->edt_psn_no, "P1"); } << [p] { set(p->edt_mdtrt_id, "MD1"); };
             return w;
         },
         {QStringLiteral("请先填写[人员编号]！"), QStringLiteral("请先填写[就诊ID]！")},
         "diseinfo",
         {{"psn_no", "P1"}, {"mdtrt_id", "MD1"}}},
        {"5204",
         [](QueryWindows& t, QList<std::function<void()>>& fills) -> std::unique_ptr<TFormYB_PlatformQuery> {
             auto w = t.open<TFormYB_Fymxcx>();
             auto* p = w.get();
             // Two steps for two warnings. The settlement number is filled right away because no
             // check covers it, yet it is still expected among the sent members.
             fills << [p] { set(p->edt_psn_no, "P1"); } << [p] { set(p->edt_mdtrt_id, "MD1"); };
             set(p->edt_setl_id, "S1");
             return w;
         },
         {QStringLiteral("请先填写[人员编号]！"), QStringLiteral("请先填写[就诊ID]！")},
         "",
         {{"psn_no", "P1"}, {"mdtrt_id", "MD1"}, {"setl_id", "S1"}}},
        {"5205",
         [](QueryWindows& t, QList<std::function<void()>>& fills) -> std::unique_ptr<TFormYB_PlatformQuery> {
             auto w = t.open<TFormYB_Yyxxcx>();
             auto* p = w.get();
             // Blanks on both sides make a trimmed value fail the comparison with what was sent.
             fills << [p] { set(p->edt_psn_no, " P1 "); };
             return w;
         },
         {QStringLiteral("请先填写[人员编号]！")},
         "feedetail",
         // Texts go as typed.
         {{"psn_no", " P1 "}}},
        {"5206",
         [](QueryWindows& t, QList<std::function<void()>>& fills) -> std::unique_ptr<TFormYB_PlatformQuery> {
             auto w = t.open<TFormYB_Ljxxcx>();
             auto* p = w.get();
             // A bare year satisfies the check on 累计年月, so the window tests that something is
             // there, not that it is a year and a month.
             fills << [p] { set(p->edt_psn_no, "P1"); } << [p] { set(p->edt_cum_ym, "2026"); };
             return w;
         },
         {QStringLiteral("请先填写[人员编号]！"), QStringLiteral("请先填写[累计年月]！")},
         "cuminfo",
         {{"psn_no", "P1"}, {"cum_ym", "2026"}}},
        {"5301",
         [](QueryWindows& t, QList<std::function<void()>>& fills) -> std::unique_ptr<TFormYB_PlatformQuery> {
             auto w = t.open<TFormYB_Mtbbacx>();
             auto* p = w.get();
             fills << [p] { set(p->edt_psn_no, "P1"); };
             return w;
         },
         {QStringLiteral("请先填写[人员编号]！")},
         "feedetail",
         {{"psn_no", "P1"}}},
        {"5302",
         [](QueryWindows& t, QList<std::function<void()>>& fills) -> std::unique_ptr<TFormYB_PlatformQuery> {
             auto w = t.open<TFormYB_Ryddxxcx>();
             auto* p = w.get();
             // Unlike the medical type box in 5201, this one has no placeholder entry: it starts
             // with nothing selected, and index 0 is already a real type.
             EXPECT_EQ(p->DBLookupComboboxEh_YWSQLX->currentIndex(), -1);
             fills << [p] { set(p->edt_psn_no, "P1"); }
                   << [p] { p->DBLookupComboboxEh_YWSQLX->setCurrentIndex(0); };
             return w;
         },
         {QStringLiteral("请先填写[人员编号]！"), QStringLiteral("请先填写[业务申请类型]！")},
         "psnfixmedin",
         {{"psn_no", "P1"}, {"biz_appy_type", "03"}}},
    };
    for (const QueryCase& c : cases) {
        SCOPED_TRACE(c.infno);
        // Covers both mismatches at once: the first row has a member the report has no column for,
        // the second lacks a member the first one has.
        const QJsonArray rows{QJsonObject{{"psn_no", "P1"}, {"insutype", "310"}, {"no_such_column", "x"}},
                              QJsonObject{{"psn_no", "P2"}}};
        const QJsonValue answer = *c.node ? QJsonValue(QJsonObject{{QLatin1String(c.node), rows}}) : QJsonValue(rows);
        peer.answer(c.infno, NationReply::output(answer));
        // Drops the recorded requests but must leave the scripted answer in place, as the
        // successful click further down relies on it.
        peer.clear();
        prompter.clear();
        QList<std::function<void()>> fills;
        auto w = c.make(*this, fills);
        // Fatal, because the pointer is dereferenced below and a report without definitions leaves
        // it null.
        ASSERT_NE(w->CdsReport(), nullptr);
        // For 5202: step 0 warns about 人员编号 and then fills P1, step 1 warns about 就诊ID and then
        // fills MD1. The click after the loop is the first that may send.
        for (int step = 0; step < fills.size(); ++step) {
            prompter.clear();
            w->BtnQuery->click();
            // Exactly one message is expected, so a later check must not speak as well. Reading
            // with value() gives an empty text if a case has more steps than warnings, which fails
            // here instead of running past the list.
            ASSERT_EQ(prompter.texts(), QStringList{c.warnings.value(step)});
            EXPECT_TRUE(peer.requestsFor(c.infno).isEmpty());
            fills[step]();
        }
        prompter.clear();
        w->BtnQuery->click();
        // The count runs from the clear at the top of the round, so it also proves that the clicks
        // with missing inputs sent nothing. On failure the shown messages say why.
        ASSERT_EQ(peer.requestsFor(c.infno).size(), 1) << prompter.texts().join("|").toStdString();
        const QJsonObject data = dataOf(peer.requestsFor(c.infno).first());
        // Compares the listed members alone. A window may send more than the case names without
        // failing here.
        for (auto it = c.sent.begin(); it != c.sent.end(); ++it)
            EXPECT_EQ(data.value(it.key()), it.value()) << it.key().toStdString();
        RowSet& shown = *w->CdsReport();
        ASSERT_EQ(shown.count(), 2);
        EXPECT_EQ(shown.columnIndex("no_such_column"), -1);
        // The columns come from each report's own definitions and not every report has these two,
        // so the values are checked where the column exists.
        if (shown.columnIndex("psn_no") >= 0) {
            EXPECT_EQ(shown.value(0, "psn_no").toString(), "P1");
            EXPECT_EQ(shown.value(1, "psn_no").toString(), "P2");
        }
        if (shown.columnIndex("insutype") >= 0) {
            EXPECT_EQ(shown.value(0, "insutype").toString(), "310");
            // The second row had no insutype. Its cell must be empty and not carry over the 310 of
            // the row before.
            EXPECT_TRUE(shown.value(1, "insutype").toString().isEmpty());
        }
        EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join("|").toStdString();

        // A query that finds nothing empties the grid without a word.
        peer.answer(c.infno, NationReply::output(*c.node ? QJsonValue(QJsonObject{{QLatin1String(c.node), QJsonArray{}}})
                                                          : QJsonValue(QJsonArray{})));
        // Same window, inputs still filled and two rows still shown, so a count of 0 proves that
        // the old rows are removed and not just that none were added.
        w->BtnQuery->click();
        EXPECT_EQ(w->CdsReport()->count(), 0);
        EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join("|").toStdString();
    }
}

// This answer's node holds a single object where the other windows get an array, and it has to
// become one row. The refusal then comes while that row is still shown, which must not survive it.
TEST_F(QueryWindows, TheSettlementAnswerIsOneRowAndARefusalLeavesTheGridEmpty)
{
    peer.answer("5203", NationReply::output(QJsonObject{
                            {"setlinfo", QJsonObject{{"setl_id", "S1"}, {"mdtrt_id", "MD1"}, {"psn_no", "P1"},
                                                     {"medfee_sumamt", 12.5}}}}));
    auto w = open<TFormYB_Jsxxcx>();
    set(w->edt_psn_no, "P1");
    set(w->edt_mdtrt_id, "MD1");
    w->BtnQuery->click();
    ASSERT_EQ(w->CdsReport()->count(), 1);
    EXPECT_EQ(w->CdsReport()->value(0, "setl_id").toString(), "S1");
    // The amount arrives as a JSON number and reads back as "12.5", without padding to two places.
    EXPECT_EQ(w->CdsReport()->value(0, "medfee_sumamt").toString(), "12.5");

    // Scripting the same number again replaces the earlier answer.
    peer.answer("5203", NationReply::refused(QStringLiteral("无此结算")));
    prompter.clear();
    w->BtnQuery->click();
    EXPECT_EQ(w->CdsReport()->count(), 0);
    // The box joins the window's own wording and the platform's reason into one text.
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("结算信息查询失败，无此结算")});
}

TEST_F(QueryWindows, AReportWithoutDefinitionsIsToldAndItsQueryDoesNothing)
{
    // Must come before the window is opened, as the missing definitions are reported on opening
    // and not on the first query.
    db::exec(dm->MainConnection, "delete from GG_ReportColumn where modules='nation' and report_code='5202'");
    auto w = open<TFormYB_Zdxxcx>();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("[GG_ReportColumn]中缺少[5202]的表结构定义信息,请导入")});
    EXPECT_EQ(w->CdsReport(), nullptr);
    prompter.clear();
    set(w->edt_psn_no, "P1");
    set(w->edt_mdtrt_id, "MD1");
    // With both required inputs filled, no input check can be what stops this query. It is the
    // missing row set, and the user is not told a second time.
    w->BtnQuery->click();
    EXPECT_TRUE(peer.requestsFor("5202").isEmpty());
    EXPECT_TRUE(prompter.texts().isEmpty());
}

TEST_F(QueryWindows, TheDepartmentAndRegistrationCancelsSendTheCurrentRow)
{
    // 5101: asked first; the platform's department code stands in for the report's own BM.
    peer.answer("5101", NationReply::output(QJsonObject{
                            {"feedetail", QJsonArray{QJsonObject{{"hosp_dept_codg", "D1"}, {"hosp_dept_name", "A"}},
                                                     QJsonObject{{"hosp_dept_codg", "D2"}, {"hosp_dept_name", "B"}}}}}));
    // An empty output still counts as success.
    peer.answer("3403", NationReply::output(QJsonObject{}));
    auto k = open<TFormYB_Ksxxcx>();
    k->BtnCancel->click();  // nothing listed: nothing asked, nothing sent
    EXPECT_TRUE(prompter.texts().isEmpty());
    k->BtnQuery->click();
    // Rows count from 0, so this is D2. Taking the second row tells a cancel of the current row
    // from one that just takes the first.
    k->setCurrentRow(1);
    // The reply has to be set before the click, since the question is answered while the click is
    // being handled.
    prompter.answerNo();
    k->BtnCancel->click();
    EXPECT_TRUE(peer.requestsFor("3403").isEmpty());
    // Removes the question of the declined attempt, so that the final comparison sees just the
    // question and the success text of the confirmed one.
    prompter.clear();
    prompter.answerYes();
    k->BtnCancel->click();
    ASSERT_EQ(peer.requestsFor("3403").size(), 1);
    // 3403 carries its members under deptinfo and not under data, so dataOf cannot be used.
    const QJsonObject dept = peer.requestsFor("3403").first().message.value("input").toObject().value("deptinfo").toObject();
    EXPECT_EQ(dept.value("hosp_dept_codg").toString(), "D2");
    EXPECT_EQ(dept.value("hosp_dept_name").toString(), "B");
    EXPECT_EQ(prompter.texts(), (QStringList{QStringLiteral("您确信要撤销当前行科室吗？"), QStringLiteral("变更撤销")}));

    // 5201: no question; 2202 with the row's visit, person and registration number.
    peer.answer("5201", NationReply::output(QJsonObject{
                            {"mdtrtinfo", QJsonArray{QJsonObject{{"mdtrt_id", "MD7"}, {"psn_no", "P7"}, {"ipt_otp_no", "R7"}}}}}));
    peer.answer("2202", NationReply::output(QJsonObject{}));
    auto j = open<TFormYB_Jzxxcx>();
    // No query has run yet, so there is no current row and the click sends nothing.
    j->BtnFallback->click();
    EXPECT_TRUE(peer.requestsFor("2202").isEmpty());
    // Index 1 is medical type 41, behind the placeholder. Without it the query below would stop at
    // its first check and list no row to cancel.
    j->DBLookupComboboxEh_YLLB->setCurrentIndex(1);
    set(j->edt_psn_no, "P7");
    j->BtnQuery->click();
    prompter.clear();
    j->BtnFallback->click();
    ASSERT_EQ(peer.requestsFor("2202").size(), 1);
    // Compares the whole object, unlike the loop over the query cases: one member too many would
    // fail here as well.
    EXPECT_EQ(dataOf(peer.requestsFor("2202").first()),
              (QJsonObject{{"psn_no", "P7"}, {"mdtrt_id", "MD7"}, {"ipt_otp_no", "R7"}}));
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("门诊挂号撤销成功！")});
}

TEST_F(QueryWindows, TheSettlementCancelGoesThroughTheFacadeAndIsLoggedAroundTheCall)
{
    // Registers the module for the whole process, not for this fixture, so the last line of the
    // test takes it out again.
    RegisterNationalInsurance();
    // Vendor and user type are set before the module is started, because the start goes by the
    // chosen vendor.
    dm->Settings.InsuranceVendor = insurance::kNational;
    dm->Settings.YB_UserType = QStringLiteral("0");
    dm->StartInsuranceModule();
    TYB_Nation* nation = NationInsurance(*dm);
    ASSERT_NE(nation, nullptr);
    // Set on the service behind the facade, reached through the running module and not through the
    // fixture's own pointer.
    nation->Service().Api->SignNo = QStringLiteral("S1");
    // A pharmacy medical type cancels with 2103; the row's own person number is empty, so the
    // typed one goes.
    peer.answer("5203", NationReply::output(QJsonObject{
                            {"setlinfo", QJsonObject{{"setl_id", "SET9"}, {"mdtrt_id", "MD9"}, {"psn_no", ""},
                                                     {"med_type", "41"}, {"insu_optins", "420105"}}}}));
    peer.answer("2103", NationReply::output(QJsonObject{{"setlinfo", QJsonObject{{"setl_id", "SET9-C"}}}}));
    // Built without open(), so no service is handed over and the window has to work through the
    // running module.
    auto w = std::make_unique<TFormYB_Jsxxcx>(nullptr, *dm);
    set(w->edt_psn_no, "P9");
    set(w->edt_mdtrt_id, "MD9");
    w->BtnQuery->click();
    ASSERT_EQ(w->CdsReport()->count(), 1) << prompter.texts().join("|").toStdString();
    prompter.clear();
    w->BtnFallback->click();
    const auto cancels = peer.requestsFor("2103");
    ASSERT_EQ(cancels.size(), 1) << prompter.texts().join("|").toStdString();
    const QJsonObject data = dataOf(cancels.first());
    EXPECT_EQ(data.value("psn_no").toString(), "P9");
    EXPECT_EQ(data.value("mdtrt_id").toString(), "MD9");
    EXPECT_EQ(data.value("setl_id").toString(), "SET9");
    // The row's insu_optins travels in the head of the message, beside input, and not among the
    // data members.
    EXPECT_EQ(cancels.first().message.value("insuplc_admdvs").toString(), "420105");
    EXPECT_TRUE(prompter.texts().contains(QStringLiteral("撤销结算成功！"))) << prompter.texts().join("|").toStdString();
    const QStringList logged = log();
    // Two entries for one cancel: one written before the request and one after its outcome is
    // known.
    ASSERT_EQ(logged.size(), 2);
    // Before the call: who, which visit and settlement; after it: the outcome and the new number.
    EXPECT_TRUE(logged[0].contains("SET9") && logged[0].contains("P9") && logged[0].contains("MD9"));
    EXPECT_TRUE(logged[0].contains(QStringLiteral("开始")));
    // SET9-C comes from the answer to 2103. The first entry cannot hold it, as nothing had been
    // answered when it was written.
    EXPECT_TRUE(logged[1].contains(QStringLiteral("成功")) && logged[1].contains("SET9-C")) << logged[1].toStdString();

    // A clinic's settlement goes back by 2208, then the visit's registration (2202); a refused
    // cancel says its failure and no success, and is logged as failed.
    dm->Settings.YB_UserType = QStringLiteral("1");
    peer.answer("2208", NationReply::refused(QStringLiteral("结算已撤销")));
    prompter.clear();
    w->BtnFallback->click();
    EXPECT_EQ(peer.requestsFor("2208").size(), 1);
    // The registration cancel depends on the settlement cancel: once 2208 is refused, the visit
    // must stay registered.
    EXPECT_TRUE(peer.requestsFor("2202").isEmpty());
    EXPECT_FALSE(prompter.texts().contains(QStringLiteral("撤销结算成功！"))) << prompter.texts().join("|").toStdString();
    // Two entries from the first cancel plus a start and an outcome from this one, so index 3 is
    // the refusal.
    ASSERT_EQ(log().size(), 4);
    EXPECT_TRUE(log()[3].contains(QStringLiteral("失败"))) << log()[3].toStdString();
    InsuranceModules::Unregister(insurance::kNational);
}
