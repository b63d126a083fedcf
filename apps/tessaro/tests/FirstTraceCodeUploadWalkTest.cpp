// The trace-code upload from the GSP menu, walked by keys over documents of every kind (the new
// set's own walk, from a stock-in entered by hand, is in the first stock-in's walk): 汇总 lists the
// approved documents that owe codes, 上传 hands the choice to the insurance module; and the list's
// rules are the national upload's own: what it lists is what the upload sends.
#include "TraceCodeUploadByKeys.h"
#include "TraceCodePending.h"
#include "YB_NationService.h"


#include "FakeWebPeer.h"
#include "NewSet.h"
#include "db/Db.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

class FirstTraceCodeUploadWalkTest : public newset::WalkTest {
protected:
    // Approved documents with codes (as the stock-in, delivery and transfer windows leave them),
    // some pending, some not.
    void documents()
    {
        db::Connection& c = conn();
        db::exec(c, "insert into BM_BM (BM, MC, QY_FLAG, DWBH) values ('0101', '分店', 'T', 'E0101'), "
                    "('02', '二店', 'T', 'E02') ");
        db::exec(c, "update BM_BM set DWBH='E01' where BM='01'");
        db::exec(c, "insert into BM_WLDW (BM, MC, QY_FLAG, DWBH) values ('G1', '甲医药', 'T', 'EG1')");
        const QString day = QStringLiteral("2026-06-01 10:00:00");
        for (const char* id : {"R1", "R2"})
            db::exec(c, "insert into RKD_ZB (ID, RQ, SH, BMBM, BMMC, DWBM, DWMC) values (:id, :rq, 'T', '0101', '分店', 'G1', '甲医药')",
                     {{"id", id}, {"rq", day}});
        db::exec(c, "insert into RKD_ZB (ID, RQ, SH, BMBM, DWBM) values ('R3', :rq, 'F', '01', 'G1')", {{"rq", day}});
        db::exec(c, "insert into XSD_ZB (ID, RQ, SH, BMBM, BMMC, yj_upload) values ('S1', :rq, 'T', '01', '本店', '1'), "
                    "('S2', :rq2, 'T', '01', '本店', null)",
                 {{"rq", day}, {"rq2", day}});
        db::exec(c, "insert into DBD_ZB (ID, RQ, SH, DCBMBM, DCBMMC, DRBMBM, yj_upload) values "
                    "('D1', :rq, 'T', '01', '本店', '02', '2')",
                 {{"rq", day}});
        const char* const codes[][2] = {{"RKD", "R1"}, {"RKD", "R3"}, {"XSD", "S1"}, {"XSD", "S2"},
                                        {"DCD", "D1"}, {"DRD", "D1"}};
        int nb = 0;
        for (const auto& k : codes)
            db::exec(c, "insert into JG_JGDTB (DJLX, DJID, UID, CODE, NB) values (:k, :id, 'u1', :code, :nb)",
                     {{"k", k[0]}, {"id", k[1]}, {"code", QStringLiteral("C%1").arg(nb + 1)}, {"nb", ++nb}});
    }
};

}  // namespace

TEST_P(FirstTraceCodeUploadWalkTest, TheQualityOfficerListsAndUploadsTheDocumentsOwingCodesByKeys)
{
    newset::LogInAdministrator(*dm);
    documents();
    newset::TraceCodeUploadByKeys upload(*dm, prompter);
    EXPECT_EQ(upload.run(), (QStringList{QStringLiteral("调拨单(调出) D1"), QStringLiteral("采购入库单 R1"),
                                         QStringLiteral("销售出库单 S2")}));
    EXPECT_EQ(upload.fake.script.arguments.value("UploadTraceCodeBills"), QStringList{"%|all|2026-06-01|2026-06-01"});
}

// What the list shows for each kind is what the national upload then sends, and after it nothing.
TEST_P(FirstTraceCodeUploadWalkTest, TheListHoldsWhatTheNationalUploadSends)
{
    newset::LogInAdministrator(*dm);
    documents();
    testkit::FakeWebPeer web;
    useFakeCloud(web);
    web.answerJson("/api/DrugTrace/UploadInoutBill", R"({"code":200})");
    web.answerJson("/api/DrugTrace/UploadRetailBill", R"({"code":200})");
    TYB_NationService service(*dm);
    const QDate day(2026, 6, 1);
    for (const char* dept : {"%", "01", "0101", "02"}) {
        // Each department from the same marks.
        db::exec(conn(), "update RKD_ZB set yj_upload=null");
        db::exec(conn(), "update XSD_ZB set yj_upload=case when ID='S1' then '1' else null end");
        db::exec(conn(), "update DBD_ZB set yj_upload='2'");
        for (const gsp::TraceCodeBillKind& k : gsp::TraceCodeBillKinds()) {
            gsp::TraceCodePendingScope scope;
            scope.from = day;
            scope.to = day;
            scope.department = QString::fromLatin1(dept);
            scope.kind = QString::fromLatin1(k.kind);
            RowSet rows(conn());
            gsp::TraceCodePending(*dm, scope, rows);
            QStringList pending;
            for (int r = 0; r < rows.count(); ++r)
                pending << QString::fromLatin1(k.kind) + rows.value(r, "DJID").toString();
            web.clear();
            service.UploadTraceCodeBills(nullptr, scope.department, scope.kind, day, day);
            QStringList sent;
            for (const auto& request : web.requests())
                sent << QJsonDocument::fromJson(request.body).object().value("bill_no").toString();
            EXPECT_EQ(sent, pending) << dept << " " << k.kind;
        }
    }
    // Everything went: nothing is pending any more.
    service.UploadTraceCodeBills(nullptr, QStringLiteral("%"), QStringLiteral("all"), day, day);
    gsp::TraceCodePendingScope all;
    all.from = day;
    all.to = day;
    RowSet rows(conn());
    gsp::TraceCodePending(*dm, all, rows);
    EXPECT_EQ(rows.count(), 0);
}

INSTANTIATE_BOTH_KINDS(FirstTraceCodeUploadWalkTest);
