// The documents still owing their trace codes, on both kinds: approved, unmarked, in whole days,
// with codes of their own kind, once each; a transfer once per leg until that leg's mark; the
// department by its code prefix on the leg's own column. The window hands its choice to the
// insurance module, or names what is missing.
#include "GSP_TraceCodeUploadForm.h"
#include "TraceCodePending.h"

#include "DataModuleTest.h"
#include "FakeInsurance.h"
#include "db/Db.h"
#include "ui/DataGrid.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QTableView>
#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

using namespace gsp;

const QDate kDay(2026, 3, 5);

class TraceCodeUploadTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->SessionDate = kDay;
        db::Connection& c = conn();
        db::exec(c, "insert into BM_BM (BM, MC, QY_FLAG) values ('01', '本店', 'T'), ('0101', '分店', 'T'), "
                    "('02', '二店', 'T')");
        const struct {
            const char* table;
            const char* id;
            const char* at;
            const char* sh;
            const char* mark;  // yj_upload; empty: null
            const char* dept;
        } headers[] = {
            {"RKD_ZB", "R1", "2026-03-05 10:00:00", "T", "", "01"},
            {"RKD_ZB", "R2", "2026-03-05 10:00:00", "F", "", "01"},   // not approved
            {"RKD_ZB", "R3", "2026-03-05 10:00:00", "T", "1", "01"},  // uploaded
            {"RKD_ZB", "R4", "2026-03-05 10:00:00", "T", "", "01"},   // no codes
            {"RKD_ZB", "R5", "2026-03-05 08:00:00", "T", "0", "0101"},
            {"RKD_ZB", "R6", "2026-03-05 10:00:00", "T", "", "01"},   // codes of another kind only
            {"RKD_ZB", "R7", "2026-03-05 23:59:59", "T", "", "01"},   // the last second of the day
            {"RKD_ZB", "R8", "2026-03-06 00:00:00", "T", "", "01"},   // the next day
            {"THD_ZB", "T1", "2026-03-05 10:00:00", "T", "", "02"},
            {"XSD_ZB", "S1", "2026-03-05 10:00:00", "T", "", "01"},
            {"XTD_ZB", "X1", "2026-03-05 10:00:00", "T", "1", "01"},
        };
        for (const auto& h : headers) {
            const QVariant mark = *h.mark ? QVariant(QString::fromLatin1(h.mark)) : QVariant();
            db::exec(c,
                     QStringLiteral("insert into %1 (ID, RQ, SH, BMBM, BMMC, DWMC, ZDR, SHR, BZ, yj_upload) "
                                    "values (:id, :rq, :sh, :bm, :mc, '甲公司', '张三', '李四', :bz, :mark)")
                         .arg(QLatin1String(h.table)),
                     {{"id", h.id}, {"rq", h.at}, {"sh", h.sh}, {"bm", h.dept}, {"mc", QStringLiteral("部门") + h.dept},
                      {"bz", QString::fromLatin1(h.id)}, {"mark", mark}});
        }
        db::exec(c, "insert into DBD_ZB (ID, RQ, SH, DCBMBM, DCBMMC, DRBMBM, DRBMMC, ZDR, SHR) values "
                    "('D1', '2026-03-05 09:00:00', 'T', '01', '本店', '02', '二店', '王五', '赵六')");
        const struct {
            const char* kind;
            const char* id;
            const char* code;
        } codes[] = {{"RKD", "R1", "C1"}, {"RKD", "R1", "C2"}, {"RKD", "R2", "C3"}, {"RKD", "R3", "C4"},
                     {"RKD", "R5", "C5"}, {"XSD", "R6", "C6"}, {"RKD", "R7", "C7"}, {"RKD", "R8", "C8"},
                     {"THD", "T1", "C9"}, {"XSD", "S1", "C10"}, {"XTD", "X1", "C11"}, {"DCD", "D1", "C12"},
                     {"DRD", "D1", "C12"}};
        int nb = 0;
        for (const auto& k : codes)
            db::exec(c, "insert into JG_JGDTB (DJLX, DJID, UID, CODE, NB) values (:k, :id, 'u1', :code, :nb)",
                     {{"k", k.kind}, {"id", k.id}, {"code", k.code}, {"nb", ++nb}});
    }
    // The pending rows as "kind number department partner".
    QStringList pending(const QString& department, const QString& kind = QStringLiteral("all"))
    {
        TraceCodePendingScope scope;
        scope.from = kDay;
        scope.to = kDay;
        scope.department = department;
        scope.kind = kind;
        RowSet rows(conn());
        TraceCodePending(*dm, scope, rows);
        QStringList out;
        for (int r = 0; r < rows.count(); ++r)
            out << QStringList{rows.value(r, "DJMC").toString(), rows.value(r, "DJID").toString(),
                               rows.value(r, "BMMC").toString(), rows.value(r, "DWMC").toString()}
                       .join(u' ');
        return out;
    }
};

TEST_P(TraceCodeUploadTest, PendingDocumentsAreApprovedUnmarkedCodedAndInTheDaysOncePerKind)
{
    const QString in = QStringLiteral("调拨单(调入) D1 本店 "), out = QStringLiteral("调拨单(调出) D1 本店 ");
    const QString r1 = QStringLiteral("采购入库单 R1 部门01 甲公司"), r5 = QStringLiteral("采购入库单 R5 部门0101 甲公司"),
                  r7 = QStringLiteral("采购入库单 R7 部门01 甲公司"), t1 = QStringLiteral("采购退货单 T1 部门02 甲公司"),
                  s1 = QStringLiteral("销售出库单 S1 部门01 甲公司");
    const struct {
        const char* department;
        const char* kind;
        QStringList rows;
    } cases[] = {
        // By moment, then kind and number: both legs of the transfer with the sending department.
        {"%", "all", {r5, out, in, r1, t1, s1, r7}},
        // A department takes those whose codes begin with its own, each leg by its own column.
        {"01", "all", {r5, out, r1, s1, r7}},
        {"02", "all", {in, t1}},
        {"0101", "all", {r5}},
        {"%", "RKD", {r5, r1, r7}},
        {"%", "DRD", {in}},
        {"%", "XTD", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pending(QString::fromLatin1(c.department), QString::fromLatin1(c.kind)), c.rows)
            << c.department << " " << c.kind;

    // The out leg's mark leaves the in leg pending, and both marks neither.
    db::exec(conn(), "update DBD_ZB set yj_upload='1' where ID='D1'");
    EXPECT_EQ(pending("%", "all"), (QStringList{r5, in, r1, t1, s1, r7}));
    db::exec(conn(), "update DBD_ZB set yj_upload='2' where ID='D1'");
    EXPECT_EQ(pending("%", "all"), (QStringList{r5, out, r1, t1, s1, r7}));
    db::exec(conn(), "update DBD_ZB set yj_upload='3' where ID='D1'");
    EXPECT_EQ(pending("%", "all"), (QStringList{r5, r1, t1, s1, r7}));

    // An operator sees the departments he is given under "全部".
    dm->LoginName = QStringLiteral("clerk");
    dm->DeptRights = QStringLiteral("'02'");
    EXPECT_EQ(pending("%", "all"), QStringList{t1});
}

TEST_P(TraceCodeUploadTest, TheWindowListsOnSummaryAndHandsItsChoiceToTheModule)
{
    {
        // No module runs: the upload names what is missing.
        dm->Settings.InsuranceVendor = QStringLiteral("无");
        TFormGSP_TraceCodeUpload none(nullptr, *dm);
        none.BtnUploadRetail->click();
        EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("医保接口[无]不支持[追溯码上传]！")});
        prompter.clear();
    }
    testkit::FakeInsurance fake(QStringLiteral("测试医保"));
    dm->Settings.InsuranceVendor = QStringLiteral("测试医保");
    dm->StartInsuranceModule();
    TFormGSP_TraceCodeUpload w(nullptr, *dm);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("追溯码上传"));
    EXPECT_EQ(w.DBLookupComboboxEh_BM->currentData().toString(), "%");
    EXPECT_EQ(w.DateTimePicker1->date(), kDay);
    EXPECT_EQ(w.ReadBillKind(), "all");
    EXPECT_EQ(w.rows().count(), 0) << "empty until 汇总";
    w.btSUM->click();
    EXPECT_EQ(w.rows().count(), 7);

    w.RadioGroup1->button(5)->click();
    EXPECT_EQ(w.ReadBillKind(), "DCD");
    w.DBLookupComboboxEh_BM->setCurrentIndex(w.DBLookupComboboxEh_BM->findData("01"));
    w.BtnUploadRetail->click();
    EXPECT_EQ(fake.script.arguments.value("UploadTraceCodeBills"), QStringList{"01|DCD|2026-03-05|2026-03-05"});
    EXPECT_EQ(w.rows().count(), 7) << "the list is not read again";
    EXPECT_EQ(prompter.count(), 0);

    // A module without the upload is named too.
    fake.script.offersTraceCodeUpload = false;
    w.BtnUploadRetail->click();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("医保接口[测试医保]不支持[追溯码上传]！")});
    EXPECT_EQ(fake.script.arguments.value("UploadTraceCodeBills").size(), 1);
}

// A chain's month lists thousands: the window reads the first page at 汇总 and the rest as the grid
// asks for it, in the list's order, and keeps its column titles over the new rows.
TEST_P(TraceCodeUploadTest, TheWindowReadsAPageAtATime)
{
    db::Connection& c = conn();
    {
        db::Transaction t(c);
        for (int i = 0; i < 300; ++i) {
            const QString id = QStringLiteral("P%1").arg(i, 3, 10, QLatin1Char('0'));
            db::exec(c, "insert into RKD_ZB (ID, RQ, SH, BMBM, BMMC) values (:id, '2026-03-05 11:00:00', 'T', '01', '本店')",
                     {{"id", id}});
            db::exec(c, "insert into JG_JGDTB (DJLX, DJID, UID, CODE, NB) values ('RKD', :id, 'u1', :code, 1)",
                     {{"id", id}, {"code", QStringLiteral("K") + id}});
        }
        t.commit();
    }
    TFormGSP_TraceCodeUpload w(nullptr, *dm);
    w.RadioGroup1->button(1)->click();
    w.btSUM->click();
    const QStringList whole = pending(QStringLiteral("%"), QStringLiteral("RKD"));
    ASSERT_EQ(whole.size(), 303);
    ASSERT_LT(w.rows().count(), whole.size()) << "one page, not the month";
    EXPECT_GT(w.rows().count(), 0);
    EXPECT_EQ(w.DBGridEh1->columns()[w.DBGridEh1->columnOf("DJID")].title, QStringLiteral("单据编号"));
    QAbstractItemModel* m = w.DBGridEh1->view()->model();
    while (m->canFetchMore({}))
        m->fetchMore({});
    QStringList shown;
    for (int r = 0; r < w.rows().count(); ++r)
        shown << w.rows().value(r, "DJID").toString();
    QStringList expected;
    for (const QString& line : whole)
        expected << line.section(u' ', 1, 1);
    EXPECT_EQ(shown, expected);
}

INSTANTIATE_BOTH_KINDS(TraceCodeUploadTest);

}  // namespace
