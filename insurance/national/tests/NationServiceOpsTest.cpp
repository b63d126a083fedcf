// The service's operations outside the sale against the Ferrox stand-in: the guard, what the
// query wrappers pass, the catalogue-match and department filings with their texts, and the
// invoicing uploads over a small account set of each kind (which rows go, how they are marked,
// what a second run sends).
#include "NationServiceFixture.h"
#include "YB_Nation.h"

#include "db/Db.h"
#include "db/RowSet.h"
#include "FakeWebPeer.h"

#include <QJsonDocument>

#include <QJsonArray>
#include <initializer_list>
#include <utility>
#include <gtest/gtest.h>

using namespace nationtest;
using testkit::NationReply;

namespace {

// Qt's toObject() gives an empty object for an absent or differently typed member, so a request
// without "input" fails the comparison in the test instead of crashing it.
QJsonObject inputOf(const testkit::NationRequest& r) { return r.message.value(QStringLiteral("input")).toObject(); }
QJsonObject dataOf(const testkit::NationRequest& r) { return inputOf(r).value(QStringLiteral("data")).toObject(); }

// Adds no state of its own; the derived class gives these tests their own suite name over the
// shared fixture.
class NationServiceOps : public NationServiceTest {};

TEST_F(NationServiceOps, QueriesPassTheirArgumentsAndAnEmptyPersonIsTheIdentifiedOne)
{
    QJsonValue out;
    // Set directly in place of an identification. "P9" differs from the "P1" passed further down,
    // so the two sources of the person number can be told apart.
    service->PsnNo = QStringLiteral("P9");
    // The list sits under "feedetail"; the size of 1 checked on out shows that the wrapper hands
    // back that array and not the output object around it.
    peer.answer("5301", NationReply::output(QJsonObject{{"feedetail", QJsonArray{QJsonObject{{"opsp_dise_code", "M1"}}}}}));
    ASSERT_TRUE(service->QueryChronicFilings(owner.get(), QString(), out));
    EXPECT_EQ(dataOf(peer.last()).value("psn_no").toString(), "P9");
    EXPECT_EQ(out.toArray().size(), 1);
    ASSERT_TRUE(service->QueryChronicFilings(owner.get(), QStringLiteral("P1"), out));
    EXPECT_EQ(dataOf(peer.last()).value("psn_no").toString(), "P1");

    // 5267 builds its own data: the optional members only when given, the page as numbers.
    ASSERT_TRUE(service->QueryRemoteSettlements(owner.get(), QString(), "2026-03-01 00:00:00", "2026-03-02 23:59:59",
                                                QString(), 1, 10000, out));
    // Comparing the whole object also catches surplus members: an empty refd_setl_flag or med_type
    // would fail here, and so would a page sent as "1", because a JSON number never equals a
    // string.
    EXPECT_EQ(dataOf(peer.last()), (QJsonObject{{"q_begntime", "2026-03-01 00:00:00"},
                                               {"q_endtime", "2026-03-02 23:59:59"},
                                               {"page_num", 1},
                                               {"page_size", 10000}}));
    ASSERT_TRUE(service->QueryRemoteSettlements(owner.get(), "1", "a", "b", "41", 2, 5, out));
    EXPECT_EQ(dataOf(peer.last()).value("refd_setl_flag").toString(), "1");
    EXPECT_EQ(dataOf(peer.last()).value("med_type").toString(), "41");

    // YH03 goes only in 湖北, where the opened interface carries it on the province's transport.
    peer.clear();
    // Called twice with the same arguments, and the service is not renewed in between, so the
    // district alone decides and is read at the time of the call.
    service->SendYH03(owner.get(), {}, {}, "MD1", "S1", "P1", "41");
    EXPECT_TRUE(peer.requestsFor("YH03").isEmpty());
    EXPECT_TRUE(province->sent.isEmpty());
    settings().YB_District = QStringLiteral("湖北");
    service->SendYH03(owner.get(), {}, {}, "MD1", "S1", "P1", "41");
    ASSERT_EQ(province->sent.size(), 1);
    EXPECT_EQ(province->sent.first().infno, "YH03");
    EXPECT_EQ(prompter.count(), 0) << prompter.texts().join('\n').toStdString();
}

TEST_F(NationServiceOps, AFailedGuardSendsNothingAndSaysNothingMore)
{
    settings().YB_UserId.clear();  // the settings check refuses
    // The rebuilt service gets its sign number again, so what stops the calls below is the cleared
    // user id and not an absent sign-in.
    renewService();
    // A preset value shows whether a refused call touches its result: both wrappers must leave out
    // as it was.
    QJsonValue out = QJsonValue(QStringLiteral("kept"));
    peer.clear();
    EXPECT_FALSE(service->QueryDepartments(owner.get(), out));
    EXPECT_FALSE(service->QueryCumulative(owner.get(), "P1", "202601", out));
    EXPECT_EQ(out.toString(), "kept");
    EXPECT_TRUE(peer.requestsFor("5101").isEmpty());
    EXPECT_TRUE(peer.requestsFor("5206").isEmpty());
    // Only the settings check's own message, once per call.
    EXPECT_EQ(prompter.count(), 2) << prompter.texts().join('\n').toStdString();
}

TEST_F(NationServiceOps, DepartmentFilingsTellTheirOutcome)
{
    // The row set is filled by hand and not by a query. The columns come first, because setValue
    // addresses them by name on the appended row.
    RowSet dept(dm->MainConnection);
    for (const char* c : {"BM", "LB", "MC"})
        dept.AddColumn(RowSet::Column{QString::fromLatin1(c), QStringLiteral("varchar")});
    const int r = dept.Append();
    dept.setValue(r, "BM", "0102");
    dept.setValue(r, "LB", "A50");
    dept.setValue(r, "MC", QStringLiteral("中药房"));

    // The last argument is the row to file; 0 is the one row appended above.
    EXPECT_TRUE(service->UploadDepartment(owner.get(), dept, 0));
    EXPECT_TRUE(service->ChangeDepartment(owner.get(), dept, 0));
    EXPECT_TRUE(service->RevokeDepartment(owner.get(), dept, 0));
    // The exact list in call order means one text per filing; a second box from one of the three
    // would fail it.
    EXPECT_EQ(prompter.texts(), (QStringList{QStringLiteral("上传成功"), QStringLiteral("变更成功"), QStringLiteral("变更撤销")}));
    EXPECT_EQ(inputOf(peer.requestsFor("3401").first()).value("deptinfo").toObject().value("hosp_dept_codg").toString(),
              "0102");

    // Drops the three success texts, so that the count of 1 below belongs to the refused change
    // alone.
    prompter.clear();
    peer.answer("3402", NationReply::refused(QStringLiteral("科室不存在")));
    EXPECT_FALSE(service->ChangeDepartment(owner.get(), dept, 0));
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_TRUE(prompter.texts().first().contains(QStringLiteral("科室不存在")));
    EXPECT_FALSE(prompter.texts().first().contains(QStringLiteral("变更成功")));
}

// The department window reaches the filings through the facade it finds as the insurance module.
TEST_F(NationServiceOps, TheFacadeFilesAndChangesTheDepartmentWindowsRow)
{
    // The facade works through a service of its own, not the fixture's, so the sign number has to
    // be set on that one as well.
    TYB_Nation facade(*dm, province);
    facade.Service().Api->SignNo = QStringLiteral("S1");
    // The calls go through the base type, as a caller that knows just the module interface makes
    // them; these overloads take plain strings instead of a row set and an index.
    InsuranceModule& module = facade;
    ASSERT_TRUE(module.OffersDepartmentUpload());
    ASSERT_TRUE(module.OffersAutoUpload());
    module.UploadDepartment(owner.get(), "010101", "A03", QStringLiteral("内科"));
    module.ChangeDepartment(owner.get(), "010101", "A03", QStringLiteral("内科"));
    // value(0) yields a default request when none was sent, so a filing that never went shows up
    // as failed comparisons and not as an access past the end of the list.
    const QJsonObject filed = inputOf(peer.requestsFor("3401").value(0)).value("deptinfo").toObject();
    EXPECT_EQ(filed.value("hosp_dept_codg").toString(), "010101");
    EXPECT_EQ(filed.value("caty").toString(), "A03");
    EXPECT_EQ(filed.value("hosp_dept_name").toString(), QStringLiteral("内科"));
    EXPECT_EQ(peer.requestsFor("3402").size(), 1);
    EXPECT_EQ(prompter.texts(), (QStringList{QStringLiteral("上传成功"), QStringLiteral("变更成功")}));
}

// A small account set: departments 01, its prefix sibling 011 and 02; a matched and an unmatched
// medicine; opening stock, a stock-taking with a gain, a loss and a zero line; a transfer 01 → 02;
// stock rows and suppliers of several departments.
class NationInvoicingUploads : public NationOnBothKinds {
protected:
    void prepare() override
    {
        // Must come first: the lines below need the data module and its open connection.
        NationOnBothKinds::prepare();
        dm->LoginName = QStringLiteral("zhangsan");
        // The quotes are part of the value, a ready list for SQL. A run for "%" is measured
        // against it: Q2 of department 02 is what the opening stock test then looks at.
        dm->DeptRights = QStringLiteral("'02'");
        province = std::make_shared<RecordingProvince>();
        service = std::make_unique<TYB_NationService>(*dm, province);
        service->Api->SignNo = QStringLiteral("S1");
        db::Connection& c = dm->MainConnection;
        // Hides the member of the same name on purpose of type: documents carry 10:00 on 5 March
        // while the uploads receive the bare date as both ends, so the period has to include the
        // whole of its last day.
        const QDateTime day(QDate(2026, 3, 5), QTime(10, 0));
        // YP1 carries the insurance code X1 and YP2 an empty one, which makes YP2 the unmatched
        // medicine in all the uploads below.
        db::exec(c, "insert into BM_YP (BM, MC, YBBM, QY_FLAG, LSJ, BZGG, YPLX) values "
                    "('YP1', 'A', 'X1', 'T', 12.5, '10', 'X'), ('YP2', 'B', '', 'T', 3, '1', 'X')");
        // Supplies the type for X1; the 101 comes back as list_type in the catalogue match and its
        // revocation.
        db::exec(c, "insert into YB_YPXX (ID, YbCode, YbType) values ('1', 'X1', '101')");
        for (const auto& [id, dept] :
             std::initializer_list<std::pair<const char*, const char*>>{{"Q1", "01"}, {"Q2", "02"}, {"Q3", "011"}})
            db::exec(c, "insert into QCKCD_ZB (ID, RQ, SH, BMBM, BMMC) values (:id, :rq, 'T', :bm, 'x')",
                     {{"id", id}, {"rq", day}, {"bm", dept}});
        // The mark of Q3's line is null where the others have 0; the run for 01 must send it too,
        // so null counts as not yet uploaded.
        db::exec(c, "insert into QCKCD_MX (ID, NB, XH, UID, YPBM, YPMC, SL, DJ, yb_upload) values "
                    "('Q1', 1, 1, 'u1', 'YP1', 'A', 4, 1, 0), ('Q1', 2, 2, 'u2', 'YP2', 'B', 4, 1, 0), "
                    "('Q2', 1, 1, 'u1', 'YP1', 'A', 4, 1, 0), ('Q3', 1, 1, 'u1', 'YP1', 'A', 4, 1, null)");
        db::exec(c, "insert into PDD_ZB (ID, RQ, SH, BMBM, JBRMC) values ('P1', :rq, 'T', '01', 'z')", {{"rq", day}});
        // Quantities 2, -3 and 0 give one line for PY, one for PK and one for neither.
        db::exec(c, "insert into PDD_MX (ID, NB, XH, YPBM, YPMC, SL, DJ, yb_upload) values "
                    "('P1', 1, 1, 'YP1', 'A', 2, 1, 0), ('P1', 2, 2, 'YP1', 'A', -3, 1, 0), "
                    "('P1', 3, 3, 'YP1', 'A', 0, 1, 0)");
        db::exec(c, "insert into DBD_ZB (ID, RQ, SH, DCBMBM, DRBMBM, JBRMC) values ('D1', :rq, 'T', '01', '02', 'z')",
                 {{"rq", day}});
        db::exec(c, "insert into DBD_MX (ID, NB, XH, YPBM, YPMC, SL, DJ, yb_upload) values "
                    "('D1', 1, 1, 'YP1', 'A', 5, 1, 0)");
        // For department 01 the sum is 10 from R1 plus 5 from R2 of 011, so 15. R3 belongs to 02,
        // R4 is the unmatched YP2 and R5 holds zero.
        db::exec(c, "insert into KC_KCDTB (BMBM, CKBM, RKPH, SCPH, YPBM, KCSL) values "
                    "('01', 'K', 'R1', 'S1', 'YP1', 10), ('011', 'K', 'R2', 'S1', 'YP1', 5), "
                    "('02', 'K', 'R3', 'S1', 'YP1', 7), ('01', 'K', 'R4', 'S1', 'YP2', 3), "
                    "('01', 'K', 'R5', 'S2', 'YP1', 0)");
        // G1 alone qualifies for department 01: G2 belongs to 02, G3 has another DWLX and G4 has
        // QY_FLAG 'F'. One differing column per row shows which condition failed.
        db::exec(c, "insert into BM_WLDW (BM, MC, DWLX, QY_FLAG, LLBM, yb_upload) values "
                    "('G1', 'g1', 1, 'T', '01', 0), ('G2', 'g2', 1, 'T', '02', 0), ('G3', 'g3', 2, 'T', '01', 0), "
                    "('G4', 'g4', 1, 'F', '01', 0)");
    }
    void TearDown() override
    {
        // The service was built over *dm, so it is released before the base class takes its own
        // things down.
        service.reset();
        NationOnBothKinds::TearDown();
    }
    // Reads the upload marks of one document in XH order, so that position n in the list is line
    // n. A null mark becomes 0 through toInt() and cannot be told from a stored 0 here.
    QList<int> flags(const char* table, const char* id)
    {
        // A table name cannot be a bound parameter, so it is put into the text; the id is bound.
        db::Query q(dm->MainConnection,
                    QStringLiteral("select yb_upload from %1 where ID=:id order by XH").arg(QLatin1String(table)));
        q.bind("id", QString::fromLatin1(id)).exec();
        QList<int> out;
        while (q.next())
            out << q.value(0).toInt();
        return out;
    }
    QJsonObject invinfo(const testkit::NationRequest& r) { return inputOf(r).value("invinfo").toObject(); }

    const QDate day = QDate(2026, 3, 5);
    std::shared_ptr<RecordingProvince> province;
    std::unique_ptr<TYB_NationService> service;
};

// The return value has three meanings: the number of lines sent, 0 when there is nothing to send,
// and -1 on a refusal with the reason in error.
TEST_P(NationInvoicingUploads, OpeningStockGoesByDepartmentOnceAndAFailureKeepsTheLine)
{
    QString error;
    // 01 takes its prefix sibling 011; the unmatched medicine's line never goes.
    EXPECT_EQ(service->UploadOpeningStock("01", error, day, day), 2) << error.toStdString();
    EXPECT_EQ(peer.requestsFor("3501").size(), 2);
    EXPECT_EQ(flags("QCKCD_MX", "Q1"), (QList<int>{1, 0}));
    EXPECT_EQ(flags("QCKCD_MX", "Q3"), (QList<int>{1}));
    // Both lines sent above now carry the mark 1, so the same run finds nothing.
    EXPECT_EQ(service->UploadOpeningStock("01", error, day, day), 0);
    // Outside the period nothing is selected.
    EXPECT_EQ(service->UploadOpeningStock("02", error, day.addDays(1), day.addDays(2)), 0);

    // "%" is the operator's permitted departments (02 here); the platform's refusal comes back.
    peer.answer("3501", NationReply::refused(QStringLiteral("库存批次重复")));
    EXPECT_EQ(service->UploadOpeningStock("%", error, day, day), -1);
    EXPECT_EQ(error, QStringLiteral("库存批次重复"));
    // The mark is set only for an accepted line; after the refusal it is still 0, which keeps the
    // line open for a later run.
    EXPECT_EQ(flags("QCKCD_MX", "Q2"), (QList<int>{0}));
    // Success and refusal both travel through the return value and error; this upload opens no
    // box.
    EXPECT_EQ(prompter.count(), 0);
}

TEST_P(NationInvoicingUploads, StockChangesSendGainsLossesAndBothTransferDirections)
{
    QString error;
    EXPECT_EQ(service->UploadStockChanges("01", "PY", day, day, error), 1) << error.toStdString();
    EXPECT_EQ(service->UploadStockChanges("01", "PK", day, day, error), 1) << error.toStdString();
    const auto sent = peer.requestsFor("3502");
    // An ASSERT, because the lines below index sent[0] and sent[1]. The requests are in call
    // order: PY first, PK second.
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(invinfo(sent[0]).value("inv_chg_type").toString(), "103");
    EXPECT_EQ(invinfo(sent[0]).value("cnt").toDouble(), 2);
    EXPECT_EQ(invinfo(sent[1]).value("inv_chg_type").toString(), "104");
    EXPECT_EQ(invinfo(sent[1]).value("cnt").toDouble(), 3);  // the loss as a positive quantity
    // The zero difference is neither.
    EXPECT_EQ(flags("PDD_MX", "P1"), (QList<int>{1, 1, 0}));
    EXPECT_EQ(service->UploadStockChanges("01", "PY", day, day, error), 0);
    EXPECT_EQ(service->UploadStockChanges("01", "PK", day, day, error), 0);

    // The transfer out by its out department, the in by its in department, in one run: each
    // direction keeps its own mark on the same line.
    peer.clear();
    // D1 leaves 01 and enters 02, so as an outgoing transfer it does not belong to 02, and nothing
    // may be sent or marked.
    EXPECT_EQ(service->UploadStockChanges("02", "DCD", day, day, error), 0);
    EXPECT_EQ(service->UploadStockChanges("01", "DCD", day, day, error), 1) << error.toStdString();
    EXPECT_EQ(flags("DBD_MX", "D1"), (QList<int>{1}));
    EXPECT_EQ(service->UploadStockChanges("02", "DRD", day, day, error), 1) << error.toStdString();
    // The mark works as two bits, 1 for the out direction and 2 for the in direction: 0 becomes 1
    // after DCD and 3 after DRD. Writing a plain 1 for both would lose one of them.
    EXPECT_EQ(flags("DBD_MX", "D1"), (QList<int>{3}));
    const auto transfers = peer.requestsFor("3502");
    ASSERT_EQ(transfers.size(), 2);
    EXPECT_EQ(invinfo(transfers[0]).value("inv_chg_type").toString(), "101");
    EXPECT_EQ(invinfo(transfers[1]).value("inv_chg_type").toString(), "102");
    // With the mark at 3 both directions count as done, so neither run sends the line again.
    EXPECT_EQ(service->UploadStockChanges("01", "DCD", day, day, error), 0);
    EXPECT_EQ(service->UploadStockChanges("02", "DRD", day, day, error), 0);

    // An unknown kind is reported as -1, not as 0, so it cannot be mistaken for a run with nothing
    // to send.
    EXPECT_EQ(service->UploadStockChanges("01", "XYZ", day, day, error), -1);
}

TEST_P(NationInvoicingUploads, StockBySumOfMatchedPositiveRowsAndSuppliersOnEveryRun)
{
    QString error;
    // The count is per medicine and not per stock row: two rows of YP1 are added up and go as one
    // request.
    EXPECT_EQ(service->UploadStock("01", error), 1) << error.toStdString();
    const auto stock = peer.requestsFor("3568");
    ASSERT_EQ(stock.size(), 1);
    EXPECT_EQ(invinfo(stock[0]).value("inv_cnt").toDouble(), 15);  // 01 and 011
    EXPECT_EQ(invinfo(stock[0]).value("fixmedins_hilist_id").toString(), "YP1");

    dm->Settings.YB_District = QStringLiteral("山西");
    peer.clear();
    // In 山西 the call still reports 1 although this peer receives no request; the two checks belong
    // together.
    EXPECT_EQ(service->UploadStock("01", error), 1);
    EXPECT_TRUE(peer.requests().isEmpty());
    // Another district brings the upload back to the peer, where the refusal set next can be met.
    dm->Settings.YB_District = QStringLiteral("浙江");
    peer.answer("3568", NationReply::refused(QStringLiteral("目录未对照")));
    EXPECT_EQ(service->UploadStock("02", error), -1);
    EXPECT_EQ(error, QStringLiteral("目录未对照"));

    EXPECT_EQ(service->UploadSuppliers("01", error), 1) << error.toStdString();
    // G1 is already marked 1 by the first run and is sent again all the same: unlike the stock
    // lines, a supplier's mark does not hold it back.
    EXPECT_EQ(service->UploadSuppliers("01", error), 1);
    const auto suppliers = peer.requestsFor("3569");
    ASSERT_EQ(suppliers.size(), 2);
    EXPECT_EQ(db::scalar(dm->MainConnection, "select yb_upload from BM_WLDW where BM='G1'").toInt(), 1);
    EXPECT_EQ(db::scalar(dm->MainConnection, "select yb_upload from BM_WLDW where BM='G2'").toInt(), 0);
    peer.answer("3569", NationReply::refused(QStringLiteral("企业已存在")));
    EXPECT_EQ(service->UploadSuppliers("%", error), -1);
    EXPECT_EQ(error, QStringLiteral("企业已存在"));
}

TEST_P(NationInvoicingUploads, CatalogueMatchesGoUntilTheFirstRefusal)
{
    // YP3 shares the code X1 with YP1, so two medicines on one code must both go; YP4 has the code
    // but is disabled.
    db::exec(dm->MainConnection, "insert into BM_YP (BM, MC, YBBM, QY_FLAG) values ('YP3', 'C', 'X1', 'T'), "
                                 "('YP4', 'D', 'X1', 'F')");
    QWidget owner;
    service->UploadCatalogueMatches(&owner, "2026-01-01", "2099-12-31", QString());
    const auto sent = peer.requestsFor("3301");
    ASSERT_EQ(sent.size(), 2);  // YP1 and YP3: enabled and matched
    // In 3301 "data" is an array, so dataOf() would return an empty object here; in 3302 further
    // down it is an object and dataOf() fits.
    EXPECT_EQ(inputOf(sent[0]).value("data").toArray().first().toObject().value("list_type").toString(), "101");
    EXPECT_EQ(prompter.last().text, QStringLiteral("上传完成,共上传 2 条记录"));
    EXPECT_EQ(prompter.last().caption, QStringLiteral("提示："));

    prompter.clear();
    peer.clear();
    peer.answer("3301", NationReply::refused(QStringLiteral("目录不存在")));
    service->UploadCatalogueMatches(&owner, "2026-01-01", "2099-12-31", QString());
    // One request instead of the two of the first run: the refusal ends the loop, and its text is
    // the single box, without a closing count.
    EXPECT_EQ(peer.requestsFor("3301").size(), 1);
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_TRUE(prompter.texts().first().contains(QStringLiteral("目录不存在")));

    prompter.clear();
    peer.clear();
    // YP1 is matched to X1, so the pair with NOPE does not exist and nothing is sent. The exact
    // text list at the end shows that this call was silent as well.
    service->RevokeCatalogueMatch(&owner, "YP1", "NOPE");
    EXPECT_TRUE(peer.requestsFor("3302").isEmpty());
    service->RevokeCatalogueMatch(&owner, "YP1", "X1");
    ASSERT_EQ(peer.requestsFor("3302").size(), 1);
    EXPECT_EQ(dataOf(peer.last()).value("list_type").toString(), "101");
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("撤销成功")});
}

// The filings' table as a new account set has it: texts of 255 characters, an integer status and
// date-time dates.
TEST_P(NationInvoicingUploads, TheChronicFilingTableHoldsItsColumns)
{
    // A character that needs several bytes in UTF-8: a column that counted 255 bytes instead of
    // characters could not hold the text.
    const QString longText(255, QChar(u'病'));
    const QDateTime day(QDate(2026, 3, 5), QTime(0, 0));
    db::exec(dm->MainConnection,
             "insert into YB_MBBAXX (id, psn_no, opsp_dise_name, reason, status, add_date, begndate, enddate, "
             "hosp_ide_date, trt_dcla_detl_sn, dept_code) values ('K1', 'P1', :name, :reason, 1, :d, :d2, :d3, :d4, "
             "'SN1', '01')",
             {{"name", longText}, {"reason", longText}, {"d", day}, {"d2", day}, {"d3", day}, {"d4", day}});
    // Read back by key, so the comparison is with what the table stored; a shortened text would
    // differ from longText.
    db::Query q(dm->MainConnection, "select opsp_dise_name, status, add_date from YB_MBBAXX where id=:id");
    q.bind("id", "K1").exec();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), longText);
    EXPECT_EQ(q.value(1).toInt(), 1);
    EXPECT_EQ(db::toDateTime(q.value(2)).date(), QDate(2026, 3, 5));
}

// A parameterised suite runs only once it is instantiated. The derived NationTraceBills is a suite
// of its own and needs the same line again further down.
INSTANTIATE_BOTH_KINDS(NationInvoicingUploads);


// The trace-code bills over the cloud stand-in: which documents go, with which partners, how each
// direction of a transfer is marked, and what an hourly run shows (nothing but the two notices).
class NationTraceBills : public NationInvoicingUploads {
protected:
    void prepare() override
    {
        // The base set has to exist first: the update of G1 below changes a row it inserts, and
        // the codes for D1 refer to its transfer.
        NationInvoicingUploads::prepare();
        web.route(QStringLiteral(".test"));
        dm->IniDefault->WriteString(QStringLiteral("Install"), QStringLiteral("CloudScheme"), QStringLiteral("http://"));
        for (int i = 1; i <= 5; ++i)
            dm->IniDefault->WriteString(QStringLiteral("Install"), QStringLiteral("CloudDomain%1").arg(i),
                                        QStringLiteral(".line%1.test").arg(i));
        dm->Settings.Alihealth_EntId = QStringLiteral("ali7");
        web.answerJson("/api/DrugTrace/UploadInoutBill", R"({"code":200})");
        web.answerJson("/api/DrugTrace/UploadRetailBill", R"({"code":200})");
        db::Connection& c = dm->MainConnection;
        const QDateTime day(QDate(2026, 3, 5), QTime(10, 0));
        // Department 03 has an empty DWBH; it is the case that stops an outgoing transfer and
        // makes an incoming one fall back to the enterprise.
        db::exec(c, "insert into BM_BM (BM, MC, DWBH) values ('01', 'a', 'E01'), ('02', 'b', 'E02'), ('03', 'c', '')");
        db::exec(c, "update BM_WLDW set DWBH='EG1' where BM='G1'");
        // R1 is the document that goes. R2 gets no trace codes below, while R3 has one but SH 'F',
        // so R3 can be left out only for its state and not for lack of codes.
        db::exec(c, "insert into RKD_ZB (ID, RQ, SH, BMBM, DWBM) values ('R1', :rq, 'T', '01', 'G1'), "
                    "('R2', :rq2, 'T', '01', 'G1'), ('R3', :rq3, 'F', '01', 'G1')",
                 {{"rq", day}, {"rq2", day}, {"rq3", day}});
        db::exec(c, "insert into XSD_ZB (ID, RQ, SH, BMBM, SFZH, LXDH) values ('S1', :rq, 'T', '01', '4201', '139')",
                 {{"rq", day}});
        db::exec(c, "insert into DBD_ZB (ID, RQ, SH, DCBMBM, DRBMBM) values ('D2', :rq, 'T', '01', '03')", {{"rq", day}});
        // C2 is inserted before C1 but has the higher NB, so the expected "C1,C2" proves the order
        // by NB and not by insertion.
        db::exec(c, "insert into JG_JGDTB (DJLX, DJID, UID, CODE, NB) values "
                    "('RKD', 'R1', 'u1', 'C2', 2), ('RKD', 'R1', 'u1', 'C1', 1), ('RKD', 'R3', 'u1', 'C9', 1), "
                    "('XSD', 'S1', 'u1', 'S9', 1), ('DCD', 'D1', 'u1', 'T1', 1), ('DRD', 'D1', 'u1', 'T1', 1), "
                    "('DCD', 'D2', 'u1', 'T2', 1), ('DRD', 'D2', 'u1', 'T2', 1)");
    }
    QJsonObject body(const testkit::RecordedRequest& r) { return QJsonDocument::fromJson(r.body).object(); }
    // Returns the header's mark as text; a null reads as an empty string, which is how the tests
    // recognise an unmarked document.
    QString mark(const char* table, const char* id)
    {
        return db::scalar(dm->MainConnection, QStringLiteral("select yj_upload from %1 where ID=:id").arg(QLatin1String(table)),
                          {{"id", QString::fromLatin1(id)}})
            .toString();
    }
    testkit::FakeWebPeer web;
};

TEST_P(NationTraceBills, BillsGoPerKindWithTheirPartnersAndDocumentsWithoutCodesStayUnmarked)
{
    QWidget owner;
    service->UploadTraceCodeBills(&owner, "01", "RKD", day, day);
    ASSERT_EQ(web.requests().size(), 1) << prompter.texts().join('\n').toStdString();
    // The bill number is the kind followed by the document id, RKD and R1 giving RKDR1. The
    // supplier's code is the sender and the enterprise the receiver.
    EXPECT_EQ(body(web.last()), (QJsonObject{{"bill_no", "RKDR1"},
                                             {"bill_date", "2026-03-05 10:00:00"},
                                             {"bill_type", "RKD"},
                                             {"trace_codes", "C1,C2"},
                                             {"from_user_id", "EG1"},
                                             {"to_user_id", "ali7"}}));
    EXPECT_EQ(mark("RKD_ZB", "R1"), "1");
    EXPECT_EQ(mark("RKD_ZB", "R2"), "");  // no codes: offered again next time
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("[采购入库单]上传完成,共1条记录")});

    // The out direction stops at the in department without its code; the in direction takes the
    // enterprise for it. Both directions of D1 are kept apart on the one header.
    prompter.clear();
    web.clear();
    service->UploadTraceCodeBills(&owner, "01", "DCD", day, day);
    // D1 to department 02 is sent before D2 to 03 stops the run, so D1 keeps its mark although the
    // kind did not finish.
    ASSERT_EQ(web.requests().size(), 1);
    EXPECT_EQ(body(web.last()).value("from_user_id").toString(), "E01");
    EXPECT_EQ(body(web.last()).value("to_user_id").toString(), "E02");
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("调出单中调入部门(编码:03)的外码为空")});
    EXPECT_EQ(mark("DBD_ZB", "D1"), "1");
    prompter.clear();
    // "0" is a prefix of 02 and 03, so one run covers the in side of both transfers.
    service->UploadTraceCodeBills(&owner, "0", "DRD", day, day);
    EXPECT_EQ(mark("DBD_ZB", "D1"), "3");
    // D2 shows the in direction on its own: its out bill never went, so 0 becomes 2, while D1 went
    // from 1 to 3.
    EXPECT_EQ(mark("DBD_ZB", "D2"), "2");
    EXPECT_EQ(body(web.last()).value("to_user_id").toString(), "ali7");
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("[调拨单-调入]上传完成,共2条记录")});
    web.clear();
    service->UploadTraceCodeBills(&owner, "0", "DRD", day, day);
    EXPECT_TRUE(web.requests().isEmpty());

    // A refused bill stops its kind and leaves the document unmarked.
    web.answerJson("/api/DrugTrace/UploadRetailBill", R"({"code":500,"message":"重复"})");
    prompter.clear();
    service->UploadTraceCodeBills(&owner, "01", "XSD", day, day);
    EXPECT_EQ(body(web.last()).value("person_number").toString(), "4201");
    EXPECT_EQ(body(web.last()).value("telephone").toString(), "139");
    // A retail bill names the buyer by person_number and telephone, and from_user_id must be
    // absent altogether, not merely empty.
    EXPECT_FALSE(body(web.last()).contains("from_user_id"));
    EXPECT_EQ(mark("XSD_ZB", "S1"), "");

    // Without the enterprise nothing goes and nothing is said.
    dm->Settings.Alihealth_EntId.clear();
    web.clear();
    prompter.clear();
    service->UploadTraceCodeBills(&owner, "%", "all", day, day);
    EXPECT_TRUE(web.requests().isEmpty());
    EXPECT_EQ(prompter.count(), 0);
}

TEST_P(NationTraceBills, TheHourlyRunAsksTheDispatcherAndSendsTheBillsWithoutABox)
{
    // Takes no owner widget, unlike the direct call, and covers all kinds for the department in
    // one go.
    service->AutoUploadInvoicing("01", day, day);
    const auto pss = peer.requestsFor("MiBusinessService/UploadPssInfo");
    ASSERT_EQ(pss.size(), 1);
    EXPECT_EQ(pss.first().message.value("dept_id").toString(), "01");
    EXPECT_EQ(pss.first().message.value("bill_mode").toString(), "all");
    EXPECT_EQ(pss.first().message.value("begin_date").toString(), "2026-03-05");
    EXPECT_EQ(pss.first().message.value("end_date").toString(), "2026-03-05");
    // RKD R1, DCD D1 and XSD S1 of department 01 (the transfers come in to 02 and 03, not to
    // 01); only the missing in-department code is told.
    EXPECT_EQ(web.requests().size(), 3);
    // The exact list also rules out the completion texts that the direct calls show for RKD and
    // DRD.
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("调出单中调入部门(编码:03)的外码为空")});
}

INSTANTIATE_BOTH_KINDS(NationTraceBills);

}  // namespace
