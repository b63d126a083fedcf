// The catalogue, department, query and file-transfer transactions against the Ferrox stand-in:
// what each sends, which node of the answer it hands back, and how each failure is told.
#include "NationFixture.h"

#include "db/RowSet.h"

#include <QDate>
#include <QJsonArray>
#include <QWidget>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

using namespace nationtest;
using testkit::NationReply;

namespace {

// Read once when the program loads. The 3401, 3402 and 3403 cases expect this text as begntime, so
// their comparison holds as long as the calls run on the same day.
const QString kToday = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));

// A row set of one row, built as a window's dataset would hold it.
void oneRow(RowSet& rows, const QList<QPair<QString, QVariant>>& cells)
{
    // All columns are declared before the row is appended, because the second loop fills the cells
    // by column name. Each column is varchar, so a price such as 12.5 is held as text like the
    // rest.
    for (const auto& [name, value] : cells)
        rows.AddColumn(RowSet::Column{name, QStringLiteral("varchar")});
    const int row = rows.Append();
    for (const auto& [name, value] : cells)
        rows.setValue(row, name, value);
}

// Gives each test one medicine row and one department row to send, next to the peer, province,
// prompter and api that come from the base. GoogleTest builds a new fixture object per test, so a
// test may change settings, scripted answers or rows without the next one seeing it.
class NationCatalogueCalls : public NationTest {
protected:
    void SetUp() override
    {
        // The base goes first because the row sets below are created on dm->MainConnection.
        NationTest::SetUp();
        drug_ = std::make_unique<RowSet>(dm->MainConnection);
        dept_ = std::make_unique<RowSet>(dm->MainConnection);
        oneRow(drug(), {{"BM", "YP0001"},
                      {"MC", "阿莫西林胶囊"},
                      {"YbType", "101"},
                      {"YBBM", "XJ01CAA040E001010100573"},
                      {"PZWH", "国药准字H20003263"},
                      {"JXMC", "胶囊剂"},
                      {"JLDW", "盒"},
                      {"GG", "0.25g*24粒"},
                      {"BZGG", "24"},
                      {"CDMC", ""},
                      {"SCCJ", "华北制药股份有限公司"},
                      {"LSJ", "12.5"}});
        // BM, LB and MC are expected back as hosp_dept_codg, caty and hosp_dept_name. DH is filled
        // although the expected dept_resper_tel is "*", which proves that the telephone cell does
        // not reach the message.
        oneRow(dept(), {{"BM", "0102"}, {"LB", "A50"}, {"MC", "中药房"}, {"DH", "88886666"}});
    }
    // The transaction's input as it left inside the envelope.
    QJsonObject sentInput() { return peer.last().message.value(QStringLiteral("input")).toObject(); }
    // Streamed into the assertions, so that a call that fails unexpectedly reports the text the
    // user would have been shown.
    QString boxes() { return prompter.texts().join(u'\n'); }

    void TearDown() override
    {
        // The reverse of SetUp: the row sets were made on the connection of dm and are released
        // before the base takes its own part down.
        drug_.reset();
        dept_.reset();
        NationTest::TearDown();
    }
    RowSet& drug() { return *drug_; }
    RowSet& dept() { return *dept_; }

    std::unique_ptr<RowSet> drug_, dept_;
    // Handed to the calls as the window that owns their message boxes. With a null owner a failure
    // stays silent, so a test that counts boxes has to pass this one.
    QWidget owner;
};

// Runs a table of calls and compares the transaction number and the complete input of each. No
// answer is scripted here, so the test relies on the peer accepting by default; what comes back in
// out and text is not examined.
TEST_F(NationCatalogueCalls, EachTransactionSendsItsMembersAsTheyAreNamed)
{
    QJsonValue out;
    QString text;
    // Shared by 3401 and 3402, which are expected to send identical members. Three values come
    // from the department row and one is the current day; the rest are expected as constants
    // whatever the row holds. The counts are JSON numbers, and QJsonValue tells 1 from "1", so
    // sending them as text would fail.
    const QJsonObject deptinfo{{"hosp_dept_codg", "0102"},     {"caty", "A50"},
                               {"hosp_dept_name", "中药房"},    {"begntime", kToday},
                               {"itro", "*"},                  {"dept_resper_name", "*"},
                               {"dept_resper_tel", "*"},       {"dept_med_serv_scp", "*"},
                               {"dept_estbdat", "1972-07-10"}, {"aprv_bed_cnt", 1},
                               {"hi_crtf_bed_cnt", 1},         {"poolarea_no", "420105|武汉"},
                               {"dr_psncnt", 1},               {"phar_psncnt", 1},
                               {"nurs_psncnt", 1},             {"tecn_psncnt", 1},
                               {"memo", "*"}};
    // The lambdas capture by reference, so they use the fixture, out and text as they are at the
    // moment of the call and not as they were when the table was built.
    const struct {
        const char* what;
        std::function<bool()> call;
        const char* infno;
        QJsonObject input;
    } cases[] = {
        {"3301 one object in an array, empty PZWH-like cells and the three empty members",
         [&] { return api->UploadCatalogueMatch(&owner, "2026-01-01", "2099-12-31", drug(), 0); }, "3301",
         QJsonObject{{"data", QJsonArray{QJsonObject{{"fixmedins_hilist_id", "YP0001"},
                                                     {"fixmedins_hilist_name", "阿莫西林胶囊"},
                                                     {"list_type", "101"},
                                                     {"med_list_codg", "XJ01CAA040E001010100573"},
                                                     {"begndate", "2026-01-01"},
                                                     {"enddate", "2099-12-31"},
                                                     {"aprvno", "国药准字H20003263"},
                                                     {"dosform", "胶囊剂"},
                                                     {"exct_cont", ""},
                                                     {"item_cont", ""},
                                                     {"prcunt", "盒"},
                                                     {"spec", "0.25g*24粒"},
                                                     {"pacspec", "24"},
                                                     {"memo", ""},
                                                     {"scdz", ""},
                                                     {"prdr_name", "华北制药股份有限公司"}}}}}},
        {"3302 a plain object with the institution",
         [&] { return api->RevokeCatalogueMatch(&owner, "YP0001", "XJ01", "101"); }, "3302",
         QJsonObject{{"data", QJsonObject{{"fixmedins_code", "H42010500001"},
                                          {"fixmedins_hilist_id", "YP0001"},
                                          {"med_list_codg", "XJ01"},
                                          {"list_type", "101"}}}}},
        {"3401 the fixed members", [&] { return api->UploadDepartment(&owner, dept(), 0); }, "3401",
         QJsonObject{{"deptinfo", deptinfo}}},
        {"3402 the same members", [&] { return api->ChangeDepartment(&owner, dept(), 0); }, "3402",
         QJsonObject{{"deptinfo", deptinfo}}},
        {"3403 code, name and today", [&] { return api->RevokeDepartment(&owner, dept(), 0); }, "3403",
         QJsonObject{{"deptinfo", QJsonObject{{"hosp_dept_codg", "0102"}, {"hosp_dept_name", "中药房"},
                                              {"begntime", kToday}}}}},
        {"5101 an empty input", [&] { return api->QueryDepartments(&owner, out); }, "5101", QJsonObject()},
        {"5102", [&] { return api->QueryPractitioners(&owner, "1", "4201", "李医生", "D01", out); }, "5102",
         QJsonObject{{"data", QJsonObject{{"prac_psn_type", "1"}, {"certno", "4201"}, {"prac_psn_name", "李医生"},
                                          {"prac_psn_code", "D01"}}}}},
        {"5201 one day asks the whole day",
         [&] { return api->QueryVisits(&owner, "P1", QDate(2026, 3, 5), QDate(2026, 3, 5), "41", "MD1", out); },
         "5201",
         QJsonObject{{"data", QJsonObject{{"psn_no", "P1"}, {"begntime", "2026-03-05 00:00:00"},
                                          {"endtime", "2026-03-05 23:59:59"}, {"med_type", "41"},
                                          {"mdtrt_id", "MD1"}}}}},
        {"5202", [&] { return api->QueryDiagnoses(&owner, "P1", "MD1", out); }, "5202",
         QJsonObject{{"data", QJsonObject{{"psn_no", "P1"}, {"mdtrt_id", "MD1"}}}}},
        {"5203", [&] { return api->QuerySettlements(&owner, "P1", "MD1", out); }, "5203",
         QJsonObject{{"data", QJsonObject{{"psn_no", "P1"}, {"mdtrt_id", "MD1"}}}}},
        {"5204", [&] { return api->QueryFeeDetails(&owner, "P1", "MD1", "S1", out); }, "5204",
         QJsonObject{{"data", QJsonObject{{"psn_no", "P1"}, {"mdtrt_id", "MD1"}, {"setl_id", "S1"}}}}},
        {"5205 from the first day's start to the last day's end",
         [&] { return api->QueryChronicDrugRecords(&owner, "P1", QDate(2026, 1, 1), QDate(2026, 1, 31), out); },
         "5205",
         QJsonObject{{"data", QJsonObject{{"psn_no", "P1"}, {"begntime", "2026-01-01 00:00:00"},
                                          {"endtime", "2026-01-31 23:59:59"}}}}},
        {"5206", [&] { return api->QueryCumulative(&owner, "P1", "202601", out); }, "5206",
         QJsonObject{{"data", QJsonObject{{"psn_no", "P1"}, {"cum_ym", "202601"}}}}},
        {"5267 the caller's input unchanged",
         [&] { return api->QueryRemoteSettlements(&owner, QJsonObject{{"data", QJsonObject{{"x", 1}}}}, out); },
         "5267", QJsonObject{{"data", QJsonObject{{"x", 1}}}}},
        {"5301", [&] { return api->QueryChronicFilings(&owner, "P1", out); }, "5301",
         QJsonObject{{"data", QJsonObject{{"psn_no", "P1"}}}}},
        {"5302", [&] { return api->QueryDesignatedInstitutions(&owner, "P1", "01", out); }, "5302",
         QJsonObject{{"data", QJsonObject{{"psn_no", "P1"}, {"biz_appy_type", "01"}}}}},
        {"9101 outside the zip districts has no `in`", [&] { return api->UploadFile(&owner, "dmxz.txt", text); },
         "9101", QJsonObject{{"fsUploadIn", QJsonObject{{"fixmedins_code", "H42010500001"}, {"filename", "dmxz.txt"}}}}},
        {"9102", [&] { return api->DownloadFile(&owner, "FQ1", "result.txt", text); }, "9102",
         QJsonObject{{"fsdownloadin", QJsonObject{{"file_qury_no", "FQ1"}, {"filename", "result.txt"},
                                                  {"fixmedins_code", "H42010500001"}}}}},
        {"a catalogue query sends the caller's data",
         [&] { return api->QueryCatalogue(&owner, "1312", QJsonObject{{"hilist_code", "X1"}}, out); }, "1312",
         QJsonObject{{"data", QJsonObject{{"hilist_code", "X1"}}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops the requests of the case before, so that the count of one below belongs to this
        // call alone.
        peer.clear();
        // ASSERT leaves the test function on failure, which keeps last() from being reached with
        // no request recorded; the cases after a failing one are then not run. The EXPECT lines
        // further down let the loop go on.
        ASSERT_TRUE(c.call()) << boxes().toStdString();
        ASSERT_EQ(peer.requests().size(), 1);
        EXPECT_EQ(peer.last().name, QString::fromLatin1(c.infno));
        // Equality of QJsonObject ignores the order of members but not an extra or a missing one.
        // That is how the 9101 case proves the absence of `in`, and the 3301 case proves that
        // empty cells are sent as "" instead of being left out.
        EXPECT_EQ(sentInput(), c.input) << show(sentInput());
        // Every one of them goes out in the envelope, areas taken from the object's defaults.
        EXPECT_EQ(peer.last().message.value("infno").toString(), QString::fromLatin1(c.infno));
    }
    // Success is silent. The prompter is not cleared inside the loop, so this one check covers the
    // whole table.
    EXPECT_EQ(prompter.count(), 0) << boxes().toStdString();
}

// 5261 differs from the other queries in having no envelope: the comparison is made on the message
// itself, not on its `input`. The two modes of sending are tried one after the other, first as the
// fixture sets them up and then through the Dispatcher.
TEST_F(NationCatalogueCalls, TheChronicBalanceQueryIsTheWholeMessageInCamelCase)
{
    // The query takes no area argument; the insuplcAdmdvs member expected below comes from this
    // field, so it has to be set before the call.
    api->InsuplcAdmdvs = QStringLiteral("420100");
    QJsonValue out;
    peer.answer("5261", NationReply::output(QJsonObject{{"totalLimit", 500}, {"balance", 120.5}}));
    ASSERT_TRUE(api->QueryChronicBalance(&owner, "310", "M03900", "P1", out)) << boxes().toStdString();
    EXPECT_EQ(peer.last().message, (QJsonObject{{"psn_no", "P1"},
                                                {"insutype", "310"},
                                                {"diseNo", "M03900"},
                                                {"fixmedinsCode", "H42010500001"},
                                                {"insuplcAdmdvs", "420100"}}))
        << show(peer.last().message);
    // The output is handed back whole, without picking a node from it.
    EXPECT_EQ(out, QJsonValue(QJsonObject{{"totalLimit", 500}, {"balance", 120.5}}));

    // Through the Dispatcher the same message goes as the whole body, marked as such; the other
    // queries are not.
    settings().YB_TradeType.clear();
    // The changed trade type is followed by renew(), and InsuplcAdmdvs is assigned again after it,
    // so the second half does not depend on what renew() keeps of the api object.
    renew();
    api->InsuplcAdmdvs = QStringLiteral("420100");
    peer.clear();
    ASSERT_TRUE(api->QueryChronicBalance(&owner, "310", "M03900", "P1", out)) << boxes().toStdString();
    const testkit::NationRequest balance = peer.requestsFor("5261").last();
    EXPECT_EQ(balance.route, QStringLiteral("/Dispatcher"));
    EXPECT_EQ(balance.field("isRoot"), QStringLiteral("1"));
    EXPECT_EQ(balance.message.value("diseNo").toString(), QStringLiteral("M03900"));
    ASSERT_TRUE(api->QueryChronicFilings(&owner, "P1", out)) << boxes().toStdString();
    EXPECT_EQ(peer.requestsFor("5301").last().field("isRoot"), QStringLiteral("0"));
}

// Checks the reading side of the queries. An answer with the node gives that node, an output
// without it gives null, and an entry with an empty node name gives the complete output.
TEST_F(NationCatalogueCalls, EachQueryHandsBackItsNodeAndNullWhenTheAnswerLacksIt)
{
    const QJsonArray rows{QJsonObject{{"k", "v"}}};
    const struct {
        const char* infno;
        const char* node;  // "" : the whole output
        // Takes the target as a parameter, so each case can be called twice with a known value in
        // it. The arguments are empty strings, null dates and empty objects: only the answer
        // matters here, and the queries succeed without checking them.
        std::function<bool(QJsonValue&)> call;
    } cases[] = {
        {"5101", "feedetail", [&](QJsonValue& o) { return api->QueryDepartments(&owner, o); }},
        {"5102", "feedetail", [&](QJsonValue& o) { return api->QueryPractitioners(&owner, "", "", "", "", o); }},
        {"5201", "mdtrtinfo", [&](QJsonValue& o) { return api->QueryVisits(&owner, "", {}, {}, "", "", o); }},
        {"5202", "diseinfo", [&](QJsonValue& o) { return api->QueryDiagnoses(&owner, "", "", o); }},
        {"5203", "setlinfo", [&](QJsonValue& o) { return api->QuerySettlements(&owner, "", "", o); }},
        {"5204", "", [&](QJsonValue& o) { return api->QueryFeeDetails(&owner, "", "", "", o); }},
        {"5205", "feedetail", [&](QJsonValue& o) { return api->QueryChronicDrugRecords(&owner, "", {}, {}, o); }},
        {"5206", "cuminfo", [&](QJsonValue& o) { return api->QueryCumulative(&owner, "", "", o); }},
        {"5267", "", [&](QJsonValue& o) { return api->QueryRemoteSettlements(&owner, {}, o); }},
        {"5301", "feedetail", [&](QJsonValue& o) { return api->QueryChronicFilings(&owner, "", o); }},
        {"5302", "psnfixmedin", [&](QJsonValue& o) { return api->QueryDesignatedInstitutions(&owner, "", "", o); }},
        {"1312", "", [&](QJsonValue& o) { return api->QueryCatalogue(&owner, "1312", {}, o); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.infno);
        const QString infno = QString::fromLatin1(c.infno);
        const QString node = QString::fromLatin1(c.node);
        // The extra member "other" shows that just the node is handed back. For 5202 the answer is
        // {"diseinfo": rows, "other": "x"} and out must equal rows; for 5204, which names no node,
        // out must equal the whole {"rows": rows}.
        const QJsonObject output = node.isEmpty() ? QJsonObject{{"rows", rows}}
                                                  : QJsonObject{{node, rows}, {"other", "x"}};
        peer.answer(infno, NationReply::output(output));
        QJsonValue out;
        ASSERT_TRUE(c.call(out));
        EXPECT_EQ(out, node.isEmpty() ? QJsonValue(output) : QJsonValue(rows));
        if (node.isEmpty())
            continue;
        peer.answer(infno, NationReply::output(QJsonObject{{"other", "x"}}));
        // A value left over from earlier must not pass for a result. Starting from "stale" proves
        // that the call itself writes the null.
        out = QJsonValue(QStringLiteral("stale"));
        ASSERT_TRUE(c.call(out));
        EXPECT_TRUE(out.isNull()) << show(QJsonObject{{"out", out}});
    }
    // 5301 reads its node only when the answer has an output at all.
    peer.answer("5301", NationReply::raw(R"({"code":"1"})"));
    // The counterpart of the loop above: there the output exists but lacks the node and the target
    // becomes null, here there is no output and the target keeps its value. The call counts as
    // successful in both cases, so a caller can't tell from the return value alone whether its
    // target was written.
    QJsonValue kept(QStringLiteral("kept"));
    ASSERT_TRUE(api->QueryChronicFilings(&owner, "", kept));
    EXPECT_EQ(kept, QJsonValue(QStringLiteral("kept")));
    EXPECT_EQ(prompter.count(), 0) << boxes().toStdString();
}

// Each transaction is refused with the same platform message, so the expected texts differ only in
// the words the operation puts in front. A refusal has to return false, show one box and leave the
// caller's variable alone.
TEST_F(NationCatalogueCalls, EachFailureIsToldWithItsTextAndLeavesTheResultAsItWas)
{
    QJsonValue out;
    QString text;
    const struct {
        const char* infno;
        std::function<bool()> call;
        // The complete text, compared exactly: the operation's words, then the platform's message.
        // In this table 5267 alone has no comma between the two, so a shared way of building these
        // texts has to allow for it.
        const char* box;
    } cases[] = {
        {"3301", [&] { return api->UploadCatalogueMatch(&owner, "", "", drug(), 0); }, "上传失败，平台拒绝"},
        {"3302", [&] { return api->RevokeCatalogueMatch(&owner, "", "", ""); }, "撤销失败，平台拒绝"},
        {"3401", [&] { return api->UploadDepartment(&owner, dept(), 0); }, "上传失败，平台拒绝"},
        {"3402", [&] { return api->ChangeDepartment(&owner, dept(), 0); }, "变更失败，平台拒绝"},
        {"3403", [&] { return api->RevokeDepartment(&owner, dept(), 0); }, "撤销失败，平台拒绝"},
        {"5101", [&] { return api->QueryDepartments(&owner, out); }, "科室信息查询失败，平台拒绝"},
        {"5102", [&] { return api->QueryPractitioners(&owner, "", "", "", "", out); }, "医执人员信息查询失败，平台拒绝"},
        {"5201", [&] { return api->QueryVisits(&owner, "", {}, {}, "", "", out); }, "就诊信息查询失败，平台拒绝"},
        {"5202", [&] { return api->QueryDiagnoses(&owner, "", "", out); }, "诊断信息查询失败，平台拒绝"},
        {"5203", [&] { return api->QuerySettlements(&owner, "", "", out); }, "结算信息查询失败，平台拒绝"},
        {"5204", [&] { return api->QueryFeeDetails(&owner, "", "", "", out); }, "费用明细查询失败，平台拒绝"},
        {"5205", [&] { return api->QueryChronicDrugRecords(&owner, "", {}, {}, out); },
         "人员慢特病用药记录查询失败，平台拒绝"},
        {"5206", [&] { return api->QueryCumulative(&owner, "", "", out); }, "人员累计信息查询失败，平台拒绝"},
        {"5261", [&] { return api->QueryChronicBalance(&owner, "", "", "", out); }, "门特余额限额查询失败，平台拒绝"},
        {"5267", [&] { return api->QueryRemoteSettlements(&owner, {}, out); }, "查询失败平台拒绝"},
        {"5301", [&] { return api->QueryChronicFilings(&owner, "", out); }, "人员慢特病备案查询失败，平台拒绝"},
        {"5302", [&] { return api->QueryDesignatedInstitutions(&owner, "", "", out); }, "人员定点信息查询失败，平台拒绝"},
        {"9101", [&] { return api->UploadFile(&owner, "f.txt", text); }, "文件上传失败，平台拒绝"},
        {"9102", [&] { return api->DownloadFile(&owner, "FQ", "f.txt", text); }, "文件下载失败，平台拒绝"},
        {"1312", [&] { return api->QueryCatalogue(&owner, "1312", {}, out); }, "医疗目录查询失败，平台拒绝"},
        {"1301", [&] { return api->DownloadCatalogue(&owner, "1301", "V1", text); }, "医疗目录下载失败，平台拒绝"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.infno);
        peer.answer(QString::fromLatin1(c.infno), NationReply::refused(QStringLiteral("平台拒绝")));
        // Both targets are preset for every case, although a call writes to one of them at most.
        // The checks at the end of the loop can then be the same for all entries.
        out = QJsonValue(QStringLiteral("before"));
        text = QStringLiteral("before");
        prompter.clear();
        EXPECT_FALSE(c.call());
        // Exactly one box: a failure told once by the inner call and again by the outer one would
        // be counted as two. The ASSERT also guards last() against an empty list.
        ASSERT_EQ(prompter.count(), 1);
        EXPECT_EQ(prompter.last().text, QString::fromUtf8(c.box));
        EXPECT_EQ(prompter.last().caption, QStringLiteral("出错信息"));
        EXPECT_EQ(out, QJsonValue(QStringLiteral("before")));
        EXPECT_EQ(text, QStringLiteral("before"));
    }
    // Without an owner the same failure shows nothing.
    prompter.clear();
    // The refusal scripted for 3401 in the loop is still in force, so this call fails for the same
    // reason as before and only the owner differs.
    EXPECT_FALSE(api->UploadDepartment(nullptr, dept(), 0));
    EXPECT_EQ(prompter.count(), 0);
    // An answer that carries no code is no acceptance.
    peer.answer("3401", NationReply::raw(R"({"message":"无应答码"})"));
    EXPECT_FALSE(api->UploadDepartment(&owner, dept(), 0));
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("上传失败，无应答码")});
}

// Covers the state between refused and accepted: the request went out and no answer came back. A
// sample of uploads, a query and the two file transfers is enough to show that the return value,
// the box and the untouched targets match those of a refusal, while LastDelivery tells the two
// apart.
TEST_F(NationCatalogueCalls, ALostAnswerIsAFailureAndNeverAnAcceptance)
{
    // The message may have reached the platform; the caller must not count it as filed.
    QJsonValue out;
    QString text;
    const struct {
        const char* infno;
        std::function<bool()> call;
        const char* failure;
    } cases[] = {
        {"3301", [&] { return api->UploadCatalogueMatch(&owner, "", "", drug(), 0); }, "上传失败，"},
        {"3401", [&] { return api->UploadDepartment(&owner, dept(), 0); }, "上传失败，"},
        {"3403", [&] { return api->RevokeDepartment(&owner, dept(), 0); }, "撤销失败，"},
        {"5301", [&] { return api->QueryChronicFilings(&owner, "P1", out); }, "人员慢特病备案查询失败，"},
        {"9101", [&] { return api->UploadFile(&owner, "f.txt", text); }, "文件上传失败，"},
        {"9102", [&] { return api->DownloadFile(&owner, "FQ", "f.txt", text); }, "文件下载失败，"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.infno);
        // The dropped answer carries a file_qury_no, the very member a successful 9101 hands back.
        // If its content were used after all, text would no longer be "before".
        peer.answer(QString::fromLatin1(c.infno), NationReply::output(QJsonObject{{"file_qury_no", "FQ"}}).dropped());
        out = QJsonValue(QStringLiteral("before"));
        text = QStringLiteral("before");
        prompter.clear();
        EXPECT_FALSE(c.call());
        // This value is what lets a caller separate a message that may have arrived from one that
        // was turned down, since both return false.
        EXPECT_EQ(api->LastDelivery, nation::Delivery::SentNoAnswer);
        ASSERT_EQ(prompter.count(), 1);
        // Only the beginning is compared, because the reason that follows describes the lost
        // connection and is not fixed by this test.
        EXPECT_TRUE(prompter.last().text.startsWith(QString::fromUtf8(c.failure))) << boxes().toStdString();
        EXPECT_EQ(out, QJsonValue(QStringLiteral("before")));
        EXPECT_EQ(text, QStringLiteral("before"));
    }
}

// In some districts UploadFile first asks the GetZipFileBytes helper for the file's content and
// sends it as `in`. The test checks which districts do so, that the bytes arrive unchanged, and
// that nothing is uploaded when the helper can't deliver.
TEST_F(NationCatalogueCalls, TheZipDistrictsSendTheHelpersBytesAndAFailingHelperSendsNothing)
{
    // The same numbers as in the helper's text answer below. They have to arrive as a JSON array
    // of numbers, not as the text that was received.
    const QJsonArray bytes{80, 75, 3, 4};
    const struct {
        const char* district;
        bool helper;
    } cases[] = {
        {"浙江", false}, {"广东", false}, {"黑龙江", true}, {"湖北", true}, {"重庆", true}, {"江西", true},
    };
    // 湖北, 重庆 and 江西 send on their own transports: the province double answers them.
    province->answer = QJsonObject{{"code", "1"}, {"output", QJsonObject{{"file_qury_no", "FQ-P"}}}};
    // The two doubles answer with different numbers, FQ-F here and FQ-P on the province, so the
    // number handed back also tells which transport carried the upload.
    peer.answer("9101", NationReply::output(QJsonObject{{"file_qury_no", "FQ-F"}}));
    peer.answer("GetZipFileBytes", NationReply::text(QStringLiteral("[80,75,3,4]")));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.district);
        // The district is changed between calls on the same api object without renew(), so it has
        // to be read at the time of each call.
        settings().YB_District = QString::fromUtf8(c.district);
        // clear() forgets the recorded requests but keeps the scripted answers, which is why those
        // can be set once before the loop.
        peer.clear();
        province->sent.clear();
        QString fileQueryNo;
        ASSERT_TRUE(api->UploadFile(&owner, "dmxz_20260131.txt", fileQueryNo)) << boxes().toStdString();
        const QList<testkit::NationRequest> helper = peer.requestsFor("GetZipFileBytes");
        ASSERT_EQ(helper.size(), c.helper ? 1 : 0);
        // The helper and the upload may travel apart. For 黑龙江 the peer gets GetZipFileBytes and
        // then 9101, so its last request is the upload and the result is FQ-F. For 湖北 the peer
        // gets only the helper's request and the upload is found on the province, with FQ-P as the
        // result. Reading peer.last() in that second case would look at the wrong message.
        const bool onProvince = !province->sent.isEmpty();
        const QJsonObject message = onProvince ? province->sent.last().message : peer.last().message;
        const QJsonObject in = message.value("input").toObject().value("fsUploadIn").toObject();
        EXPECT_EQ(in.value("filename").toString(), QStringLiteral("dmxz_20260131.txt"));
        EXPECT_EQ(in.contains("in"), c.helper);
        if (c.helper) {
            EXPECT_EQ(helper.first().message,
                      (QJsonObject{{"fixmedins_code", "H42010500001"}, {"filename", "dmxz_20260131.txt"}}));
            EXPECT_EQ(in.value("in"), QJsonValue(bytes));
        }
        EXPECT_EQ(fileQueryNo, onProvince ? QStringLiteral("FQ-P") : QStringLiteral("FQ-F"));
    }

    // Two ways for the helper to fail: a refusal in the normal form, and a reply that can't be
    // parsed as the expected array.
    for (const NationReply& refusal :
         {NationReply::refused(QStringLiteral("文件不存在")), NationReply::text(QStringLiteral("not json"))}) {
        // 黑龙江 uses the helper and uploads through the peer, so an empty list of 9101 requests
        // there really means that no upload was tried.
        settings().YB_District = QStringLiteral("黑龙江");
        peer.answer("GetZipFileBytes", refusal);
        peer.clear();
        prompter.clear();
        QString fileQueryNo = QStringLiteral("kept");
        EXPECT_FALSE(api->UploadFile(&owner, "dmxz.txt", fileQueryNo));
        EXPECT_TRUE(peer.requestsFor("9101").isEmpty());
        EXPECT_EQ(fileQueryNo, QStringLiteral("kept"));
        ASSERT_EQ(prompter.count(), 1);
        EXPECT_TRUE(prompter.last().text.startsWith(QStringLiteral("文件上传失败，"))) << boxes().toStdString();
    }
}

// One district replaces 9102 with a 3262 fetch that names the file and leaves the query number FQ9
// out of the input. The path that comes back is normalised in both ways of fetching.
TEST_F(NationCatalogueCalls, ADownloadInHeilongjiangIsAClearingFetchOfTheNameAndThePathComesBackNative)
{
    settings().YB_District = QStringLiteral("黑龙江");
    peer.answer("3262", NationReply::output(QJsonObject{{"filename", "/srv/ferrox//download/plc.zip"}}));
    QString local;
    ASSERT_TRUE(api->DownloadFile(&owner, "FQ9", "plc", local)) << boxes().toStdString();
    EXPECT_TRUE(peer.requestsFor("9102").isEmpty());
    EXPECT_EQ(peer.last().message.value("input").toObject(), (QJsonObject{{"data", QJsonObject{{"filename", "plc"}}}}));
    EXPECT_EQ(local, QStringLiteral("/srv/ferrox/download/plc.zip"));

    settings().YB_District = QStringLiteral("浙江");
    // Backslashes become slashes, repeated separators shrink to one, and "." and ".." are
    // resolved: in "/srv/ferrox/./download/../upload/a.txt" the "." is dropped and ".." takes
    // "download" with it, which leaves "/srv/ferrox/upload/a.txt". An empty name gives an empty
    // path and still counts as success.
    const struct {
        const char* answered;
        const char* local;
    } paths[] = {
        {"/srv/ferrox/download/a.txt", "/srv/ferrox/download/a.txt"},
        {"/srv//ferrox///download//a.txt", "/srv/ferrox/download/a.txt"},
        {"\\srv\\\\ferrox\\download\\a.txt", "/srv/ferrox/download/a.txt"},
        {"/srv/ferrox/./download/../upload/a.txt", "/srv/ferrox/upload/a.txt"},
        {"", ""},
    };
    for (const auto& p : paths) {
        SCOPED_TRACE(p.answered);
        peer.answer("9102", NationReply::output(QJsonObject{{"filename", QString::fromUtf8(p.answered)}}));
        // Matters most for the empty name: without a preset value, an untouched variable would
        // look the same as an empty result.
        local = QStringLiteral("stale");
        ASSERT_TRUE(api->DownloadFile(&owner, "FQ9", "a.txt", local));
        EXPECT_EQ(local, QString::fromUtf8(p.local));
    }
}

// DownloadCatalogue works in two steps: the catalogue transaction returns a file query number, and
// a 9102 download turns that number into a local path. The later parts let each step fail in turn.
TEST_F(NationCatalogueCalls, ACatalogueDownloadAsksVersionZeroWhenEmptyAndFetchesPlc)
{
    peer.answer("1301", NationReply::output(QJsonObject{{"file_qury_no", "FQ-PLC"}}));
    peer.answer("9102", NationReply::output(QJsonObject{{"filename", "/srv/ferrox/plc.txt"}}));
    // An empty version is sent as "0", and a given one goes out as it is.
    for (const auto& [ver, sent] : {std::pair{"", "0"}, std::pair{"20260101", "20260101"}}) {
        SCOPED_TRACE(ver);
        peer.clear();
        QString local;
        ASSERT_TRUE(api->DownloadCatalogue(&owner, "1301", ver, local)) << boxes().toStdString();
        // Exactly two requests, and their order counts: the second needs the number from the
        // answer to the first.
        ASSERT_EQ(peer.requests().size(), 2);
        EXPECT_EQ(peer.requests().at(0).message.value("input").toObject(),
                  (QJsonObject{{"data", QJsonObject{{"ver", QString::fromLatin1(sent)}}}}));
        // The query number is carried over from the first answer, while the file name "plc" is a
        // fixed one that no argument or answer supplies.
        const QJsonObject fetch = peer.requests().at(1).message.value("input").toObject().value("fsdownloadin").toObject();
        EXPECT_EQ(peer.requests().at(1).name, QStringLiteral("9102"));
        EXPECT_EQ(fetch.value("file_qury_no").toString(), QStringLiteral("FQ-PLC"));
        EXPECT_EQ(fetch.value("filename").toString(), QStringLiteral("plc"));
        EXPECT_EQ(local, QStringLiteral("/srv/ferrox/plc.txt"));
    }

    // The list came, its file did not: the download's own box, the path left as it was.
    peer.answer("9102", NationReply::refused(QStringLiteral("文件已过期")));
    prompter.clear();
    QString local = QStringLiteral("/old/plc.txt");
    // The 1301 answer set at the top still stands, so the first step succeeds and only the fetch
    // is refused. A single box in the list shows that 医疗目录下载失败 is not added on top of the
    // download's own text.
    EXPECT_FALSE(api->DownloadCatalogue(&owner, "1301", "", local));
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("文件下载失败，文件已过期")});
    EXPECT_EQ(local, QStringLiteral("/old/plc.txt"));

    // A refused list fetches nothing.
    peer.answer("1301", NationReply::refused(QStringLiteral("版本号错误")));
    // The earlier downloads are dropped first; otherwise their 9102 requests would be found by the
    // check below.
    peer.clear();
    EXPECT_FALSE(api->DownloadCatalogue(&owner, "1301", "", local));
    EXPECT_TRUE(peer.requestsFor("9102").isEmpty());
}

// SendYH03 is a notice without a result for the caller: whether it goes out depends on the
// district, and a refusal has no visible effect. Both modes of sending are covered, since the
// areas travel in different places.
TEST_F(NationCatalogueCalls, TheSettlementNoticeGoesOutOnlyInHubeiWithTheCallersAreas)
{
    // "湖北-武汉" is included because it begins with the name of the district that does send. It has
    // to stay silent, so the district is compared as a whole and not by its beginning.
    for (const char* district : {"浙江", "湖北-武汉", "黑龙江"}) {
        SCOPED_TRACE(district);
        settings().YB_District = QString::fromUtf8(district);
        api->SendYH03(&owner, "420100", "420500", "MD1", "S1", "P1", "41");
    }
    EXPECT_TRUE(peer.requests().isEmpty());
    EXPECT_TRUE(province->sent.isEmpty());

    settings().YB_District = QStringLiteral("湖北");
    // A refusal on purpose: if the answer were evaluated, a box would appear and the count at the
    // end of this part would not be zero.
    province->answer = QJsonObject{{"code", "0"}, {"message", "通知失败"}};
    api->SendYH03(&owner, "420100", "420500", "MD1", "S1", "P1", "41");
    ASSERT_EQ(province->sent.size(), 1);
    EXPECT_EQ(province->sent.last().infno, QStringLiteral("YH03"));
    const QJsonObject message = province->sent.last().message;
    EXPECT_EQ(message.value("input").toObject(),
              (QJsonObject{{"data", QJsonObject{{"mdtrt_id", "MD1"}, {"setl_id", "S1"}, {"psn_no", "P1"},
                                                {"med_type", "41"}}}}));
    // The two areas differ, so an exchange of the arguments would be noticed: the first is the
    // mdtrtarea_admvs, the second the insuplc_admdvs.
    EXPECT_EQ(message.value("mdtrtarea_admvs").toString(), QStringLiteral("420100"));
    EXPECT_EQ(message.value("insuplc_admdvs").toString(), QStringLiteral("420500"));
    // Its answer is not looked at.
    EXPECT_EQ(prompter.count(), 0);

    // Through the Dispatcher the areas travel in the query and the body is the input; a refusal
    // there is not looked at either.
    settings().YB_TradeType.clear();
    renew();
    // Emptied so that the check near the end proves that the Dispatcher mode goes through the peer
    // and leaves the province's transport out, unlike the part above.
    province->sent.clear();
    peer.answer("YH03", NationReply::refused(QStringLiteral("通知失败")));
    // The district rule is tried again in this mode before the sending district is set, and the
    // peer must still have recorded nothing.
    settings().YB_District = QStringLiteral("浙江");
    api->SendYH03(&owner, "420100", "420500", "MD1", "S1", "P1", "41");
    EXPECT_TRUE(peer.requests().isEmpty());
    settings().YB_District = QStringLiteral("湖北");
    api->SendYH03(&owner, "420100", "420500", "MD1", "S1", "P1", "41");
    const QList<testkit::NationRequest> notices = peer.requestsFor("YH03");
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices.last().route, QStringLiteral("/Dispatcher"));
    // The same order as in the envelope: the first area argument becomes regionCode and the second
    // areaCode.
    EXPECT_EQ(notices.last().field("regionCode"), QStringLiteral("420100"));
    EXPECT_EQ(notices.last().field("areaCode"), QStringLiteral("420500"));
    EXPECT_EQ(notices.last().field("isRoot"), QStringLiteral("0"));
    // The body is the bare {"data": ...} object. In the envelope mode the same object sat under
    // `input`, so code that reads a notice has to know which mode sent it.
    EXPECT_EQ(notices.last().message,
              (QJsonObject{{"data", QJsonObject{{"mdtrt_id", "MD1"}, {"setl_id", "S1"}, {"psn_no", "P1"},
                                                {"med_type", "41"}}}}));
    EXPECT_TRUE(province->sent.isEmpty());
    EXPECT_EQ(prompter.count(), 0) << boxes().toStdString();
}

}  // namespace
