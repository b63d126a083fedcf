// The service's reconciliation and clearing operations against the Ferrox stand-in: the walks over
// the reconciliation window's grouped rows (which rows go, what comes back into them, the
// controls), the detail file of the stored settlements on both kinds (its bytes, its sums, when it
// stays), the monthly XML, the batch uploads of a period and the result texts.
#include "NationServiceFixture.h"

#include "db/Db.h"
#include "db/RowSet.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <gtest/gtest.h>

using namespace nationtest;
using testkit::NationReply;

namespace {

// Kept apart from dataOf because several operations put their content straight under input, such
// as clrdata, setlinfo, feedetail and fsUploadIn.
QJsonObject inputOf(const testkit::NationRequest& r) { return r.message.value(QStringLiteral("input")).toObject(); }
QJsonObject dataOf(const testkit::NationRequest& r) { return inputOf(r).value(QStringLiteral("data")).toObject(); }

// An in-memory grouped list as the reconciliation window builds it: one text column per name.
std::unique_ptr<RowSet> groupedRows(db::Connection& c, const QStringList& columns, const QList<QVariantList>& rows)
{
    // Values are matched to columns by position. A row may be shorter than the column list, which
    // leaves its last cells unset, but must not be longer, since the column name is looked up by
    // the same index.
    auto set = std::make_unique<RowSet>(c);
    for (const QString& name : columns)
        set->AddColumn(RowSet::Column{name, QStringLiteral("varchar")});
    for (const QVariantList& values : rows) {
        // Append returns the index of the new row, which the cells are then written to.
        const int r = set->Append();
        for (int i = 0; i < values.size(); ++i)
            set->setValue(r, columns[i], values[i]);
    }
    return set;
}

// What the controls callback saw.
struct ControlsLog {
    // Kept in order, because the tests check the sequence: false when the controls are locked,
    // then true when they are released.
    QList<bool> calls;
    nation::Controls callback()
    {
        // The callback refers to this object, so the log must stay alive and in place for as long
        // as the service may call it.
        return [this](bool enabled) { calls << enabled; };
    }
};

// Builds the two kinds of grouped lists the service walks over. The totals list goes to
// ReconcileTotals, the applications list to the settlement applications and the monthly XML.
class NationReconcileWalks : public NationServiceTest {
protected:
    std::unique_ptr<RowSet> totals(const QList<QVariantList>& rows)
    {
        // The tests give ten values for these twelve columns. The last two, stmt_rslt and its
        // description, start empty and are filled by the service.
        return groupedRows(dm->MainConnection,
                           {"mdtrtarea_admvs", "mdtrtarea_admvs_", "clr_optins_", "clr_type_", "insutype_",
                            "medfee_sumamt", "fund_pay_sumamt", "acct_pay", "wlt_fee_sumamt", "fixmedins_setl_cnt",
                            "stmt_rslt", "stmt_rslt_dscr"},
                           rows);
    }
    std::unique_ptr<RowSet> applications(const QList<QVariantList>& rows)
    {
        // The order differs from the totals list: insurance type before medical and clearing type,
        // and the count before the total fee. A row ending in 0.1, 0.2, 3, 0.1 means fund 0.1,
        // account 0.2, three settlements, fee 0.1.
        return groupedRows(dm->MainConnection,
                           {"is_local", "mdtrtarea_admvs_", "clr_optins_", "insutype_", "med_type_", "clr_type_",
                            "fund_pay_sumamt", "acct_pay", "clr_cnt", "medfee_sumamt"},
                           rows);
    }
    const QDate begin = QDate(2026, 3, 1);
    const QDate end = QDate(2026, 3, 31);
};

// Walks a list with a sum row, first alone and then between two real rows, and checks what is sent
// for each row and what is written back into it.
TEST_F(NationReconcileWalks, TotalsSkipTheSumRowAndWriteEachResultBack)
{
    ControlsLog log;
    // With nothing but the sum row there is nothing to send, yet the controls must still be locked
    // and released once.
    auto onlySum = totals({{QStringLiteral("【合计】"), "", "", "", "", 10, 5, 5, 0, 1}});
    service->ReconcileTotals(owner.get(), *onlySum, begin, end, false, log.callback());
    EXPECT_TRUE(peer.requestsFor("3201").isEmpty());
    EXPECT_EQ(log.calls, (QList<bool>{false, true}));

    // The sum row stands in the middle, so it must be recognised by its 【合计】 label. Leaving out
    // the last row instead would skip 省本级 and send the sums.
    auto rows = totals({{QStringLiteral("武汉市"), "420100", "420105", "41", "310", 1234.56, 800.1, 300.25, 12.5, 37},
                        {QStringLiteral("【合计】"), "", "", "", "", 1234.56, 800.1, 300.25, 12.5, 37},
                        {QStringLiteral("省本级"), "429900", "429900", "41", "390", 10, 6, 4, 0, 1}});
    peer.answer("3201", NationReply::output(QJsonObject{
                            {"stmtinfo", QJsonObject{{"stmt_rslt", "1"}, {"stmt_rslt_dscr", QStringLiteral("中心多2笔")}}}}));
    // The controls callback is left out here, so the service has to cope without one.
    service->ReconcileTotals(owner.get(), *rows, begin, end, false);
    const auto sent = peer.requestsFor("3201");
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].message.value("mdtrtarea_admvs").toString(), "420100");
    // The whole object is compared: amounts and count go as numbers, the wallet share of 12.5 is
    // not sent, and the division of the visit stands in the message head instead.
    EXPECT_EQ(dataOf(sent[0]), (QJsonObject{{"setl_optins", "420105"},
                                            {"clr_type", "41"},
                                            {"insutype", "310"},
                                            {"stmt_begndate", "2026-03-01"},
                                            {"stmt_enddate", "2026-03-31"},
                                            {"medfee_sumamt", 1234.56},
                                            {"fund_pay_sumamt", 800.1},
                                            {"acct_pay", 300.25},
                                            {"fixmedins_setl_cnt", 37}}));
    // Code 1 is stored as its text and the description as received. The translation differs by
    // district, which the result code test below covers.
    EXPECT_EQ(rows->value(0, "stmt_rslt").toString(), QStringLiteral("中心多"));
    EXPECT_EQ(rows->value(0, "stmt_rslt_dscr").toString(), QStringLiteral("中心多2笔"));
    EXPECT_TRUE(rows->value(1, "stmt_rslt").toString().isEmpty());

    // A refused row reads 异常 with the platform's reason, and no box is shown.
    peer.answer("3201", NationReply::refused(QStringLiteral("对账期间未结束")));
    // Runs over the same row set again. Row 2 already held 中心多 from the first walk, so this also
    // proves that an earlier result is overwritten.
    service->ReconcileTotals(owner.get(), *rows, begin, end, false);
    EXPECT_EQ(rows->value(2, "stmt_rslt").toString(), QStringLiteral("异常"));
    EXPECT_EQ(rows->value(2, "stmt_rslt_dscr").toString(), QStringLiteral("对账期间未结束"));
    EXPECT_EQ(prompter.count(), 0) << prompter.texts().join('\n').toStdString();
}

// Applying and cancelling share one selection: rows marked 是 in is_local, which must all belong to
// the same division. The three lists try two divisions, no local row, and a valid mix.
TEST_F(NationReconcileWalks, ASettlementApplicationTakesTheLocalRowsOfOneDivision)
{
    ControlsLog log;
    // The local rows name 420100 and 420200, which stops the application before anything is sent.
    // The foreign row between them has a third division, but that one does not count.
    auto two = applications({{QStringLiteral("是"), "420100", "420105", "310", "41", "41", 800.1, 300.25},
                             {QStringLiteral("否"), "110100", "110105", "310", "41", "41", 9, 1},
                             {QStringLiteral("是"), "420200", "420205", "310", "41", "41", 5, 5}});
    EXPECT_FALSE(service->ApplySettlement(owner.get(), *two, begin, end, log.callback()));
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("定点医疗机构行政区划重复")});
    EXPECT_TRUE(peer.requestsFor("3202a").isEmpty());
    // The controls come back before the box, and also after a stop.
    EXPECT_EQ(log.calls, (QList<bool>{false, true}));

    prompter.clear();
    // A list holding nothing but a foreign row is refused with a message of its own, and the
    // cancel has to apply the same rule as the application.
    auto none = applications({{QStringLiteral("否"), "110100", "110105", "310", "41", "41", 9, 1}});
    EXPECT_FALSE(service->CancelSettlementApply(owner.get(), *none, begin, end));
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("没有符合条件的数据")});
    EXPECT_TRUE(peer.requestsFor("3204a").isEmpty());

    prompter.clear();
    // Both local rows share division 420100, though their clearing institutions 420105 and 420106
    // differ. The second does not matter for the check.
    auto local = applications({{QStringLiteral("是"), "420100", "420105", "310", "41", "41", 800.1, 300.25},
                               {QStringLiteral("否"), "110100", "110105", "310", "41", "41", 9, 1},
                               {QStringLiteral("是"), "420100", "420106", "390", "14", "41", 5, 5}});
    EXPECT_TRUE(service->ApplySettlement(owner.get(), *local, begin, end));
    EXPECT_TRUE(service->CancelSettlementApply(owner.get(), *local, begin, end));
    EXPECT_EQ(prompter.texts(), (QStringList{QStringLiteral("结算申请成功！"), QStringLiteral("结算申请撤销成功！")}));
    // value(0) gives an empty request if none was sent, so the checks below fail cleanly where
    // first() would be invalid.
    const testkit::NationRequest apply = peer.requestsFor("3202a").value(0);
    const testkit::NationRequest cancel = peer.requestsFor("3204a").value(0);
    EXPECT_EQ(apply.message.value("mdtrtarea_admvs").toString(), "420100");
    const QJsonArray applied = inputOf(apply).value("clrdata").toArray();
    // Two of the three rows are local. They go in one request, not one request each.
    ASSERT_EQ(applied.size(), 2);
    EXPECT_EQ(applied[0].toObject(), (QJsonObject{{"fund_pay_sumamt", 800.1},
                                                  {"acct_pay", 300.25},
                                                  {"setl_optins", ""},
                                                  {"stmt_begndate", "2026-03-01"},
                                                  {"stmt_enddate", "2026-03-31"},
                                                  {"insutype", "310"},
                                                  {"med_type", "41"},
                                                  {"clr_type", "41"}}));
    // The second entry is the third row of the list: the foreign row is skipped and the order is
    // kept.
    EXPECT_EQ(applied[1].toObject().value("med_type").toString(), "14");
    // The cancellation names each row's clearing institution.
    const QJsonArray cancelled = inputOf(cancel).value("clrdata").toArray();
    ASSERT_EQ(cancelled.size(), 2);
    EXPECT_EQ(cancelled[0].toObject().value("setl_optins").toString(), "420105");
    EXPECT_EQ(cancelled[1].toObject().value("setl_optins").toString(), "420106");
}

// Here the selection is the reverse of the settlement application: rows marked 否 are added up and
// local rows left out.
TEST_F(NationReconcileWalks, TheMonthlyXmlCountsTheRowsElsewhereInCentsAndEscapesTheOperator)
{
    // The name holds all three characters that XML text has to escape, so an unescaped one would
    // break the comparison of the whole document.
    dm->OperatorName = QStringLiteral("张<三>&李");
    // 0.1 + 0.2 + 0.7 drifts in doubles; the sums are exact.
    auto rows = applications({{QStringLiteral("否"), "110100", "", "", "", "", 0.1, 0.2, 3, 0.1},
                              {QStringLiteral("是"), "420100", "", "", "", "", 500, 500, 40, 1000},
                              {QStringLiteral("否"), "120100", "", "", "", "", 0.7, 0.3, 2, 0.2},
                              {QStringLiteral("否"), "130100", "", "", "", "", 0, 0, 1, 0.7}});
    // The application month is cut out by position. The text up to and including ABCD is 32
    // characters long, so the six characters from offset 32 are 202603.
    const QString answer = QStringLiteral("MON-APPLY-ANSWER-0123456789-ABCD202603XYZ");
    // The answer's output is a text of the platform's own form.
    peer.answer("1608", NationReply::text(u'"' + answer + u'"'));
    // A marker that tells a written result from an untouched one: success replaces it, the
    // failures below must leave it.
    QString result = QStringLiteral("kept");
    ASSERT_TRUE(service->ApplyMonthlySettlementXml(owner.get(), *rows, "M01", begin, end, result));
    EXPECT_EQ(result, answer.mid(32, 6));
    const QString xml = inputOf(peer.requestsFor("1608").value(0)).value("data").toString();
    // Traced over the three foreign rows: count 3 + 2 + 1 = 6, fee 0.1 + 0.2 + 0.7 = 1, fund plus
    // account 0.3 + 1.0 + 0 = 1.3. The local row's 1000 is absent, and amounts are written without
    // trailing zeros.
    EXPECT_EQ(xml, QStringLiteral("<DATA><INPUTS><INPUT><MON_SETL_APPY_ID>M01</MON_SETL_APPY_ID>"
                                  "<FIXMEDINS_NO>H42010500001</FIXMEDINS_NO><CLR_CNT>6</CLR_CNT>"
                                  "<MEDFEE_SUMAMT>1</MEDFEE_SUMAMT><OPTINS_PAY_SUMAMT>1.3</OPTINS_PAY_SUMAMT>"
                                  "<BEGNDATE>20260301</BEGNDATE><ENDDATE>20260331</ENDDATE>"
                                  "<OPTER_NAME>张&lt;三&gt;&amp;李</OPTER_NAME></INPUT></INPUTS></DATA>"));

    // A short answer holds no application month: told as a failure, the result stays.
    prompter.clear();
    // The request itself succeeds, but two characters do not reach offset 32, so no month can be
    // read.
    peer.answer("1608", NationReply::text(QStringLiteral("\"OK\"")));
    result = QStringLiteral("kept");
    EXPECT_FALSE(service->ApplyMonthlySettlementXml(owner.get(), *rows, "M01", begin, end, result));
    EXPECT_EQ(result, "kept");
    ASSERT_EQ(prompter.count(), 1);
    // Just the start of the message is checked, which leaves the wording after it free to change.
    EXPECT_TRUE(prompter.texts().first().startsWith(QStringLiteral("结算申请失败")));

    // Only local rows: nothing goes.
    prompter.clear();
    // Needed for the isEmpty check below, because the two earlier calls already recorded requests
    // under 1608.
    peer.clear();
    auto local = applications({{QStringLiteral("是"), "420100", "", "", "", "", 5, 5, 1, 10}});
    EXPECT_FALSE(service->ApplyMonthlySettlementXml(owner.get(), *local, "M02", begin, end, result));
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("没有符合条件的数据")});
    EXPECT_TRUE(peer.requestsFor("1608").isEmpty());

    // The cancel takes the month from its caller and not from a row list, and puts the operator's
    // name through the same escaping.
    EXPECT_TRUE(service->CancelMonthlySettlementXml(owner.get(), "M01", "202603"));
    EXPECT_EQ(inputOf(peer.requestsFor("1618").value(0)).value("data").toString(),
              QStringLiteral("<DATA><INPUTS><INPUT><MON_SETL_APPY_ID>M01</MON_SETL_APPY_ID>"
                             "<FIXMEDINS_NO>H42010500001</FIXMEDINS_NO><DATA_YM>202603</DATA_YM>"
                             "<OPTER_NAME>张&lt;三&gt;&amp;李</OPTER_NAME></INPUT></INPUTS></DATA>"));
}

// Follows single-value arguments through to the requests and the returned numbers back out, then
// repeats two of the calls with a guard that fails.
TEST_F(NationReconcileWalks, ClearingAndMonthlySettlementPassTheirArgumentsBehindTheGuard)
{
    peer.answer("3261", NationReply::output(QJsonObject{{"clr_appy_sn", "CLR01"}}));
    peer.answer("2701_A", NationReply::output(QJsonObject{{"clr_appy_evt_id", "EVT01"}}));
    QString sn, evt;
    ASSERT_TRUE(service->ApplyClearing(owner.get(), "41", "202603", sn));
    EXPECT_EQ(sn, "CLR01");
    // The arguments go unchanged, and the exact comparison makes sure that nothing else is added.
    EXPECT_EQ(dataOf(peer.requestsFor("3261").value(0)), (QJsonObject{{"clr_type", "41"}, {"clr_ym", "202603"}}));
    // Here the caller passes times as ready text, and they must arrive as given. The paged query
    // below gets dates and adds the times itself.
    ASSERT_TRUE(service->ApplyMonthlySettlement(owner.get(), "41", "420100", "2026-03-01 00:00:00",
                                                "2026-03-31 23:59:59", evt));
    EXPECT_EQ(evt, "EVT01");
    EXPECT_EQ(dataOf(peer.requestsFor("2701_A").value(0)).value("begndate").toString(), "2026-03-01 00:00:00");

    // 湖北's paged query: the caller's number over whole days.
    settings().YB_District = QStringLiteral("湖北");
    // In this district the request goes through the province object and not to the peer, so the
    // answer is scripted there.
    province->answer = QJsonObject{{"code", "1"}, {"output", QJsonObject{{"result", QJsonArray{1, 2}}}}};
    QJsonValue out;
    ASSERT_TRUE(service->QueryDetailsPaged(owner.get(), "420100", "41", "5267", begin, end, out));
    // Fatal, because last() on an empty list is invalid.
    ASSERT_FALSE(province->sent.isEmpty());
    EXPECT_EQ(province->sent.last().infno, "5267");
    const QJsonObject data = province->sent.last().message.value("input").toObject().value("data").toObject();
    EXPECT_EQ(data.value("q_begntime").toString(), "2026-03-01 00:00:00");
    EXPECT_EQ(data.value("q_endtime").toString(), "2026-03-31 23:59:59");
    // What comes back is the array under output.result, not the whole output.
    EXPECT_EQ(out.toArray().size(), 2);

    // A failed guard sends nothing and leaves the results.
    settings().YB_District = QStringLiteral("浙江");
    // With the user id empty the guard has to fail. The service is renewed after the settings are
    // changed, so that it starts out with them.
    settings().YB_UserId.clear();
    renewService();
    // The successful 3261 from above would otherwise still be counted by the isEmpty check at the
    // end.
    peer.clear();
    prompter.clear();
    sn = QStringLiteral("kept");
    EXPECT_FALSE(service->ApplyClearing(owner.get(), "41", "202603", sn));
    EXPECT_EQ(sn, "kept");
    // A valid local row. If the application does not go out, the guard stopped it and not the
    // selection of rows.
    auto rows = applications({{QStringLiteral("是"), "420100", "", "", "", "", 5, 5, 1, 10}});
    EXPECT_FALSE(service->ApplySettlement(owner.get(), *rows, begin, end));
    EXPECT_TRUE(peer.requestsFor("3261").isEmpty());
    EXPECT_TRUE(peer.requestsFor("3202a").isEmpty());
}

TEST_F(NationReconcileWalks, TheSumRowAddsInTheColumnsLastPlace)
{
    // Ten times 0.1 is 0.9999999999999999 in doubles.
    QList<QVariantList> tenths;
    // Built so that a plain sum of doubles would miss: the exact comparisons below hold only if
    // the total is settled to the column's decimal places.
    for (int i = 0; i < 10; ++i)
        tenths.append({QStringLiteral("是"), "420100", "", "", "", "", 0.1, 0.7, 1, 1});
    auto rows = applications(tenths);
    EXPECT_EQ(nation::SumColumn(*rows, "fund_pay_sumamt"), 1.0);
    EXPECT_EQ(nation::SumColumn(*rows, "acct_pay"), 7.0);
    EXPECT_EQ(nation::SumColumn(*rows, "clr_cnt"), 10.0);
    // An unknown column adds up to 0 and is not an error.
    EXPECT_EQ(nation::SumColumn(*rows, "missing"), 0.0);
    // A numeric column of four places keeps them.
    RowSet fine(dm->MainConnection);
    // XSW is set to 4 and the sum below keeps four decimals. The text columns above leave it unset
    // and are summed as amounts.
    RowSet::Column balance{QStringLiteral("balc"), QStringLiteral("numeric")};
    balance.XSW = 4;
    fine.AddColumn(balance);
    for (double v : {0.0001, 0.0002, 1.1234})
        fine.setValue(fine.Append(), "balc", v);
    // 0.0001 + 0.0002 + 1.1234 = 1.1237. Rounded to two places it would be 1.12.
    EXPECT_EQ(nation::SumColumn(fine, "balc"), 1.1237);
}

TEST_F(NationReconcileWalks, ResultCodesBracketsAndTheTransportRelease)
{
    // The same code can read differently by district: 1 is 中心多 in 浙江 but 不平 in 湖南, and 101 is
    // known to the first alone. A code a district does not know, number or not, comes back as it
    // was given.
    const struct {
        const char* district;
        const char* code;
        QString text;
    } cases[] = {
        {"浙江", "-1", QStringLiteral("异常")},   {"浙江", "0", QStringLiteral("平")},
        {"浙江", "1", QStringLiteral("中心多")},  {"浙江", "2", QStringLiteral("医药机构多")},
        {"浙江", "3", QStringLiteral("数据不一致")}, {"浙江", "101", QStringLiteral("中心多")},
        {"浙江", "7", QStringLiteral("7")},       {"浙江", "abc", QStringLiteral("abc")},
        {"湖南", "-1", QStringLiteral("异常")},   {"湖南", "0", QStringLiteral("平")},
        {"湖南", "1", QStringLiteral("不平")},    {"湖南", "2", QStringLiteral("2")},
        {"湖南", "3", QStringLiteral("3")},       {"湖南", "101", QStringLiteral("101")},
        {"湖南", "abc", QStringLiteral("abc")},
    };
    for (const auto& c : cases) {
        // Changed under a running service without renewing it, so the district must be read at
        // each translation.
        settings().YB_District = QString::fromUtf8(c.district);
        QString text;
        service->StatementResultText(QString::fromLatin1(c.code), text);
        EXPECT_EQ(text, c.text) << c.district << ' ' << c.code;
    }

    QString inner;
    // Takes the text between 【 and 】 and drops the rest, here leaving the code without the name
    // that follows.
    TYB_NationService::ExtractBracketed(QStringLiteral("【0101】阿莫西林胶囊"), inner);
    EXPECT_EQ(inner, "0101");

    settings().YB_District = QStringLiteral("浙江");
    service->ReleaseTransport();
    // 浙江 must not reach the province's release. The counter moves once the district is 四川.
    EXPECT_EQ(province->sichuanReleases, 0);
    settings().YB_District = QStringLiteral("四川");
    service->ReleaseTransport();
    EXPECT_EQ(province->sichuanReleases, 1);
}

// The stored settlements of a month on each kind: three sales of department 01 in the period (one
// with a Chinese person code, one paid wholly in cash, one with a wallet share), a sale returned
// by a return of the same settlement and visit, and rows the selection leaves out (another
// department, another clearing type, a pre-settled one, one outside the period).
class NationReconcileData : public NationOnBothKinds {
protected:
    // Fills the store with settlements where each row left out fails exactly one condition, so a
    // test that picks up a wrong row shows which condition was lost.
    void prepare() override
    {
        // The base prepares dm first, since the service and the inserts below are built on it.
        NationOnBothKinds::prepare();
        dm->OperatorName = QStringLiteral("张三");
        province = std::make_shared<RecordingProvince>();
        service = std::make_unique<TYB_NationService>(*dm, province);
        service->Api->SignNo = QStringLiteral("S1");
        db::Connection& c = dm->MainConnection;
        // Inserts one settlement. Division, clearing institution and medical type are the same for
        // all rows, so the parameters are just what the tests tell apart. The five amounts are
        // total, fund, account, cash and wallet, in this order.
        const auto settlement = [&c](const char* djlx, const char* djid, const char* dept, const char* payType,
                                     const char* status, const QDateTime& at, const QString& setl, const QString& visit,
                                     const QString& person, double hj, double tczf, double grzf, double zfzf,
                                     double qbzf) {
            db::exec(c,
                     "insert into YB_JSXX (DJLX, DJID, BMBM, RegionCode, PayDept, PayType, Status, SettlementDate, "
                     "SettlementNumber, VisitNumber, PersonCode, PersonName, PersonNumber, MedicalType, HJ, TCZF, "
                     "GRZF, ZFZF, QBZF) values (:djlx, :djid, :dept, '420100', '420105', :pt, :st, :at, :setl, :visit, "
                     ":person, :name, '420105199001011234', '41', :hj, :tczf, :grzf, :zfzf, :qbzf)",
                     {{"djlx", djlx}, {"djid", djid}, {"dept", dept}, {"pt", payType}, {"st", status}, {"at", at},
                      {"setl", setl}, {"visit", visit}, {"person", person}, {"name", QStringLiteral("王小明")},
                      {"hj", hj}, {"tczf", tczf}, {"grzf", grzf}, {"zfzf", zfzf}, {"qbzf", qbzf}});
        };
        const auto at = [](int day, int hour) { return QDateTime(QDate(2026, 3, day), QTime(hour, 0)); };
        // Each sale adds up: 60.1 + 20.2 + 19.8 = 100.1. The Chinese letter in the person code
        // shows whether the file is written in UTF-8.
        settlement("XSD", "X1", "01", "41", "1", at(5, 10), "SETL1", "MD1", QStringLiteral("粤P001"), 100.1, 60.1,
                   20.2, 19.8, 0);
        // Cash equals the total, which makes this the one sale of the period whose lines the cash
        // fee upload takes.
        settlement("XSD", "X3", "01", "41", "1", at(7, 9), "SETL3", "MD3", "P003", 30, 0, 0, 30, 0);
        // The total includes the wallet: 20.2 + 17.8 + 12.5 = 50.5, with no cash.
        settlement("XSD", "X4", "01", "41", "1", at(9, 16), "SETL4", "MD4", "P004", 50.5, 20.2, 17.8, 0, 12.5);
        // This sale and the return after it share SETL2 and MD2 and cancel each other out, so
        // neither may appear in the detail file.
        settlement("XSD", "X2", "01", "41", "1", at(6, 11), "SETL2", "MD2", "P002", 80, 40, 40, 0, 0);
        settlement("XTD", "T2", "01", "41", "1", at(8, 11), "SETL2", "MD2", "P002", -80, -40, -40, 0, 0);
        // From here on each row misses one condition: department 02, then clearing type 42, then
        // status 0, then a time one second into April.
        settlement("XSD", "X5", "02", "41", "1", at(5, 12), "SETL5", "MD5", "P005", 9, 9, 0, 0, 0);
        settlement("XSD", "X6", "01", "42", "1", at(10, 12), "SETL6", "MD6", "P006", 7, 7, 0, 0, 0);
        settlement("XSD", "X7", "01", "41", "0", at(11, 12), "SETL7", "MD7", "P007", 6, 6, 0, 0, 0);
        settlement("XSD", "X8", "01", "41", "1", QDateTime(QDate(2026, 4, 1), QTime(0, 0, 1)), "SETL8", "MD8", "P008",
                   5, 5, 0, 0, 0);
        // The cash-paid sale's lines, for the fee details.
        db::exec(c, "insert into BM_YP (BM, MC, TYMC, YBBM, QY_FLAG) values ('YP1', :mc, :ty, 'XA01', 'T')",
                 {{"mc", QStringLiteral("阿莫西林胶囊")}, {"ty", QStringLiteral("阿莫西林")}});
        db::exec(c, "insert into XSD_ZB (ID, RQ, BMBM, BMMC, doctor_certno, doctor_name) values "
                    "('X3', :rq, '01', :bmmc, 'D01', :dr), ('X1', :rq, '01', :bmmc, 'D01', :dr)",
                 {{"rq", at(7, 9)}, {"bmmc", QStringLiteral("门店一")}, {"dr", QStringLiteral("李医生")}});
        // The two lines of X3 make 20 + 10 = 30, the total of the sale. X1 gets a line as well,
        // which must stay behind because that sale was paid in part by the fund.
        db::exec(c, "insert into XSD_MX (ID, NB, XH, YPBM, YPMC, SL, DJ, HJ) values "
                    "('X3', 1, 1, 'YP1', :mc, 2, 10, 20), ('X3', 2, 2, 'YP1', :mc, 1, 10, 10), "
                    "('X1', 1, 1, 'YP1', :mc, 1, 100.1, 100.1)",
                 {{"mc", QStringLiteral("阿莫西林胶囊")}});
    }
    void TearDown() override
    {
        // Released before the base tears down dm, which the service was built on.
        service.reset();
        NationOnBothKinds::TearDown();
    }
    QStringList detailFiles() const
    {
        return QDir(service->DetailFolder()).entryList({QStringLiteral("dmxz_*.txt")}, QDir::Files);
    }
    // Returns nothing unless exactly one detail file is there, so both a missing file and a
    // leftover from an earlier run make the comparison fail.
    QByteArray detailBytes() const
    {
        const QStringList files = detailFiles();
        if (files.size() != 1)
            return {};
        QFile f(QDir(service->DetailFolder()).filePath(files.first()));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // To be called between two runs of one test, because a refused upload leaves its file behind
    // and detailBytes accepts no second one.
    void clearDetailFiles() const
    {
        for (const QString& name : detailFiles())
            QFile::remove(QDir(service->DetailFolder()).filePath(name));
    }
    SystemSettings& settings() { return dm->Settings; }
    // Fixes all arguments but the clearing type. The false before the result file is the flag that
    // the 黑龙江 case needs as true, so that case calls the service directly.
    bool run(QString& resultFile, const QString& payType = QStringLiteral("41"))
    {
        return service->ReconcileDetails(owner.get(), "01", "420100", "420105", payType, begin, end, false, resultFile);
    }

    const QDate begin = QDate(2026, 3, 1);
    const QDate end = QDate(2026, 3, 31);
    std::unique_ptr<QWidget> owner = std::make_unique<QWidget>();
    std::shared_ptr<RecordingProvince> province;
    std::unique_ptr<TYB_NationService> service;
};

// First the upload is refused, to look at the file that stays behind, then the whole chain is let
// through: upload, reconciliation, download.
TEST_P(NationReconcileData, TheDetailFileIsUploadedReconciledAndItsResultDownloaded)
{
    // A refused upload leaves the file as written and sends no reconciliation.
    peer.answer("9101", NationReply::refused(QStringLiteral("文件格式错误")));
    QString resultFile = QStringLiteral("kept");
    EXPECT_FALSE(run(resultFile));
    EXPECT_EQ(resultFile, "kept");
    EXPECT_TRUE(peer.requestsFor("3202").isEmpty());
    // One line per sale in order of date, fields split by tabs, each line ended by CR and LF. X2
    // and its return are gone, and whole amounts such as 30 have no decimals.
    const QByteArray expected = QStringLiteral("SETL1\tMD1\t粤P001\t100.1\t60.1\t20.2\t1\r\n"
                                               "SETL3\tMD3\tP003\t30\t0\t0\t1\r\n"
                                               "SETL4\tMD4\tP004\t50.5\t20.2\t17.8\t1\r\n")
                                    .toUtf8();
    EXPECT_EQ(detailBytes(), expected);
    const QStringList left = detailFiles();
    ASSERT_EQ(left.size(), 1);
    // The upload names the file without its folder, exactly as it lies on disk.
    EXPECT_EQ(inputOf(peer.requestsFor("9101").value(0)).value("fsUploadIn").toObject().value("filename").toString(),
              left.first());
    EXPECT_TRUE(service->DetailFolder().endsWith(QDir::separator()));

    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("文件上传失败，文件格式错误")});

    // The file of the refused run has to go first, or the check for an empty folder after the
    // successful run would find it.
    clearDetailFiles();
    peer.clear();
    prompter.clear();
    // The numbers chain the three calls: the upload returns FQ1, the reconciliation sends FQ1 and
    // gets FQ2 with a file name, and the download sends those two on.
    peer.answer("9101", NationReply::output(QJsonObject{{"file_qury_no", "FQ1"}}));
    peer.answer("3202", NationReply::output(QJsonObject{
                            {"fileinfo", QJsonObject{{"file_qury_no", "FQ2"}, {"filename", "rslt.txt"}}}}));
    peer.answer("9102", NationReply::output(QJsonObject{{"filename", "/srv/ferrox/download/rslt.txt"}}));
    // The sums sent are those of the three lines: fee 100.1 + 30 + 50.5 = 180.6, fund 60.1 + 0 +
    // 20.2 = 80.3, cash 19.8 + 30 + 0 = 49.8. Account 38 and wallet 12.5 make up the rest.
    ASSERT_TRUE(run(resultFile));
    // Once everything has succeeded the local file is removed. After a refusal it stays.
    EXPECT_TRUE(detailFiles().isEmpty());
    EXPECT_EQ(resultFile, QDir::toNativeSeparators("/srv/ferrox/download/rslt.txt"));
    // The sums in cents: fee = fund + account + cash + wallet.
    EXPECT_EQ(dataOf(peer.requestsFor("3202").value(0)), (QJsonObject{{"file_qury_no", "FQ1"},
                                                                      {"setl_optins", "420105"},
                                                                      {"clr_type", "41"},
                                                                      {"stmt_begndate", "2026-03-01"},
                                                                      {"stmt_enddate", "2026-03-31"},
                                                                      {"medfee_sumamt", 180.6},
                                                                      {"fund_pay_sumamt", 80.3},
                                                                      {"cash_payamt", 49.8},
                                                                      {"fixmedins_setl_cnt", 3}}));
    // The key is all lower case here but fsUploadIn on the upload, and JSON keys are
    // case-sensitive.
    const QJsonObject download = inputOf(peer.requestsFor("9102").value(0)).value("fsdownloadin").toObject();
    EXPECT_EQ(download.value("file_qury_no").toString(), "FQ2");
    EXPECT_EQ(download.value("filename").toString(), "rslt.txt");
    EXPECT_EQ(prompter.count(), 0) << prompter.texts().join('\n').toStdString();
}

TEST_P(NationReconcileData, ProvincesChangeTheSelectionAndTheLines)
{
    // The upload is refused on purpose throughout, because that is what leaves the written file on
    // disk to be read.
    peer.answer("9101", NationReply::refused(QStringLiteral("停")));
    QString resultFile;
    // 甘肃: each line carries the wallet object as text.
    settings().YB_District = QStringLiteral("甘肃");
    EXPECT_FALSE(run(resultFile));
    const QList<QByteArray> gansu = detailBytes().split('\n');
    // Three lines give four parts, as the text after the last line feed is empty. Each part keeps
    // its CR.
    ASSERT_EQ(gansu.size(), 4);
    EXPECT_EQ(gansu[2], QStringLiteral("SETL4\tMD4\tP004\t50.5\t20.2\t17.8\t1\t{\"wlt_fee_sumamt\":\"12.5\"}\r").toUtf8());
    clearDetailFiles();

    // 陕西 asks no clearing type: the sale of type 42 joins, by date.
    settings().YB_District = QStringLiteral("陕西");
    // No row has type 99, so any line at all proves that the type was not asked for.
    EXPECT_FALSE(run(resultFile, QStringLiteral("99")));
    const QList<QByteArray> shaanxi = detailBytes().split('\n');
    // Four lines and the empty rest: the three usual sales and X6.
    ASSERT_EQ(shaanxi.size(), 5);
    // X6 is dated the 10th, after X4 on the 9th, so it comes last.
    EXPECT_TRUE(shaanxi[3].startsWith("SETL6\t"));
    clearDetailFiles();

    // A clearing type with no sales writes nothing and sends nothing.
    settings().YB_District = QStringLiteral("浙江");
    peer.clear();
    // The same type 99 that was ignored a moment ago now selects nothing, and the call returns
    // false before any upload.
    EXPECT_FALSE(run(resultFile, QStringLiteral("99")));
    EXPECT_TRUE(detailFiles().isEmpty());
    EXPECT_TRUE(peer.requestsFor("9101").isEmpty());

    // 黑龙江 asks the platform's own detail query and downloads the file it names: no file here.
    settings().YB_District = QStringLiteral("黑龙江");
    // In this district 3261 is a detail query with members of its own, not the clearing
    // application tested above. Its ObjectKey becomes the filename of 3262.
    peer.answer("3261", NationReply::output(QJsonObject{{"ObjectKey", "hlj/detail.txt"}}));
    peer.answer("3262", NationReply::output(QJsonObject{{"filename", "/srv/hlj/detail.txt"}}));
    // Called directly for the flag: true goes out as "1" in the last member of the query.
    ASSERT_TRUE(service->ReconcileDetails(owner.get(), "01", "420100", "420105", "41", begin, end, true, resultFile));
    EXPECT_TRUE(detailFiles().isEmpty());
    EXPECT_TRUE(peer.requestsFor("9101").isEmpty());
    EXPECT_EQ(dataOf(peer.requestsFor("3261").value(0)),
              (QJsonObject{{"clrtype", "41"}, {"startdate", "2026-03-01"}, {"enddate", "2026-03-31"}, {"ydfalg", "1"}}));
    EXPECT_EQ(dataOf(peer.requestsFor("3262").value(0)).value("filename").toString(), "hlj/detail.txt");
    EXPECT_EQ(resultFile, QDir::toNativeSeparators("/srv/hlj/detail.txt"));
}

// Both uploads return the number of records sent, or -1 with the reason in error.
TEST_P(NationReconcileData, TheBatchUploadsSendThePeriodAndStopAtTheFirstRefusal)
{
    QString error;
    // Every settled row of the period, sales and returns: X1, X3, X4, X2, T2, X5, X6.
    EXPECT_EQ(service->UploadSettlementLists(owner.get(), error, begin, end), 7) << error.toStdString();
    QStringList bills;
    for (const auto& r : peer.requestsFor("4101a"))
        bills << inputOf(r).value("setlinfo").toObject().value("bill_no").toString();
    // Sorted because the order of sending is not part of what is tested.
    bills.sort();
    EXPECT_EQ(bills, (QStringList{"T2", "X1", "X2", "X3", "X4", "X5", "X6"}));

    // The lines of the sale paid wholly in cash only.
    EXPECT_EQ(service->UploadCashFeeDetails(owner.get(), error, begin, end), 2) << error.toStdString();
    const auto lines = peer.requestsFor("4201");
    ASSERT_EQ(lines.size(), 2);
    // The first line of X3: the bill's own number goes as ipt_otp_no, the visit as mdtrt_sn, and 2
    // pieces at 10 make the 20.
    const QJsonObject first = inputOf(lines[0]).value("feedetail").toObject();
    EXPECT_EQ(first.value("ipt_otp_no").toString(), "X3");
    EXPECT_EQ(first.value("mdtrt_sn").toString(), "MD3");
    EXPECT_EQ(first.value("medins_list_name").toString(), QStringLiteral("阿莫西林胶囊"));
    EXPECT_EQ(first.value("det_item_fee_sumamt").toDouble(), 20);

    peer.clear();
    peer.answer("4201", NationReply::refused(QStringLiteral("明细重复")));
    // Two lines were due, but one request is recorded: the upload ends at the first refusal and
    // returns -1, not the number sent so far.
    EXPECT_EQ(service->UploadCashFeeDetails(owner.get(), error, begin, end), -1);
    EXPECT_EQ(error, QStringLiteral("明细重复"));
    EXPECT_EQ(peer.requestsFor("4201").size(), 1);
    // The batch uploads show no box. A caller learns of a failure from the return value and the
    // error text alone.
    EXPECT_EQ(prompter.count(), 0);
}

// A TEST_P suite runs only when it is instantiated, so without this line none of the
// NationReconcileData tests would be executed.
INSTANTIATE_BOTH_KINDS(NationReconcileData);

}  // namespace
