// The trace-code query on both kinds: the rows of exactly the code typed, named by their document
// kind, by medicine and scan time; a kind without a window is named to the user.
#include "GSP_JgmQueryForm.h"

#include "DataModuleTest.h"
#include "FakeDocumentWindow.h"
#include "Modal.h"
#include "print/PreviewForm.h"
#include "db/Db.h"
#include "ui/DataGrid.h"

#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace gsp;

// Eight scans are booked and five are to be listed for T1. The other three each guard one rule:
// T10 that a longer code does not match, t1 that case counts, and GONE that a scan whose medicine
// is not in BM_YP is left out.
class TraceCodeQueryTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        db::exec(conn(), "insert into BM_BM (BM, MC, QY_FLAG) values ('01', '本店', 'T'), ('02', '二店', 'T')");
        db::exec(conn(), "insert into BM_YP (BM, MC, GG, JXMC, SCCJ, QY_FLAG) values "
                         "('A', '阿莫西林', '0.25g', '胶囊', '甲厂', 'T'), ('B', '布洛芬', '0.1g', '片剂', '乙厂', 'T')");
        const struct {
            const char* kind;
            const char* number;
            const char* code;
            const char* drug;
            const char* dept;
            const char* at;
        } booked[] = {
            {"XSD", "X1", "T1", "B", "01", "2026-06-01 11:00:00"}, {"RKD", "R1", "T1", "B", "01", "2026-06-01 10:00:00"},
            {"DCD", "D1", "T1", "A", "01", "2026-06-02 09:00:00"}, {"DRD", "D1", "T1", "A", "02", "2026-06-02 10:00:00"},
            {"ZZZ", "Z1", "T1", "A", "02", "2026-06-03 10:00:00"}, {"RKD", "R2", "T10", "A", "01", "2026-06-01 10:00:00"},
            {"RKD", "R3", "T1", "GONE", "01", "2026-06-01 10:00:00"}, {"RKD", "R4", "t1", "A", "01", "2026-06-01 10:00:00"},
        };
        // Gives each scan its own UID and NB. The braces are evaluated from left to right, so uid
        // raises n first and nb then uses the same number.
        int n = 0;
        for (const auto& b : booked)
            db::exec(conn(),
                     "insert into JG_JGDTB (DJLX, DJID, UID, CODE, NB, BMBM, YPBM, SCPH, SJ, CZY) "
                     "values (:k, :id, :uid, :code, :nb, :bm, :yp, 'P1', :sj, '张三')",
                     {{"k", b.kind}, {"id", b.number}, {"uid", QString::number(++n)}, {"code", b.code}, {"nb", n},
                      {"bm", b.dept}, {"yp", b.drug}, {"sj", b.at}});
    }
};

// Goes from the typed code to the sorted rows, and then to the message for a row whose document
// has no window to open.
TEST_P(TraceCodeQueryTest, TheCodeTypedListsItsDocumentsByMedicineAndScanTime)
{
    TFormGSP_JgmQuery w(nullptr, *dm);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("追溯码查询"));
    // Nothing to ask for an empty code.
    w.tbHZClick();
    EXPECT_FALSE(w.queried());
    w.LabeledEdit_CODE->setText("T1");
    // Return in the code box runs the query just as the summary button does.
    QTest::keyClick(w.LabeledEdit_CODE, Qt::Key_Return);
    ASSERT_TRUE(w.queried());
    QStringList rows;
    for (int r = 0; r < w.rows().count(); ++r)
        rows << w.rows().value(r, "YPBM").toString() + "/" + w.rows().value(r, "LXMC").toString() + "/" +
                    w.rows().value(r, "DJID").toString() + "/" + w.rows().value(r, "BMMC").toString();
    // Medicine comes first, then scan time: A's rows run from 2 June 09:00 to 3 June, and B's R1
    // at 10:00 precedes X1 at 11:00 although it was booked after it. ZZZ has no kind name, so its
    // row stays in the list with that part blank.
    EXPECT_EQ(rows, (QStringList{QStringLiteral("A/调拨单(调出)/D1/本店"), QStringLiteral("A/调拨单(调入)/D1/二店"),
                                 QStringLiteral("A//Z1/二店"), QStringLiteral("B/采购入库单/R1/本店"),
                                 QStringLiteral("B/销售出库单/X1/本店")}));
    EXPECT_EQ(w.rows().value(0, "YPMC").toString(), QStringLiteral("阿莫西林"));
    EXPECT_EQ(w.rows().value(0, "CZY").toString(), QStringLiteral("张三"));

    // Nobody registered the stock-in's window here: it is named, not passed over.
    w.DBGridEh1->view()->setCurrentIndex(w.DBGridEh1->model()->index(3, 1));
    w.DBGridEh1DblClick();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("[采购入库单]窗口尚未提供！")});
    prompter.clear();
    // Row 2 is Z1. Its kind has no name, so the message falls back on the bare code ZZZ.
    w.DBGridEh1->view()->setCurrentIndex(w.DBGridEh1->model()->index(2, 1));
    w.DBGridEh1DblClick();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("[ZZZ]窗口尚未提供！")});
}

// The out and in legs are separate rows of kinds DCD and DRD, yet both must lead to the one
// transfer window.
TEST_P(TraceCodeQueryTest, ADoubleClickOpensTheDocumentAndBothTransferLegsTheTransfer)
{
    testkit::FakeDocumentWindow transfer("TFormKC_DBD");
    testkit::FakeDocumentWindow stockIn("TFormCG_RKD");
    TFormGSP_JgmQuery w(nullptr, *dm);
    w.LabeledEdit_CODE->setText("T1");
    w.tbHZClick();
    ASSERT_EQ(w.rows().count(), 5);
    // Rows 0 and 1 are the two legs of D1 and row 3 is R1. Row 2 is passed over because its kind
    // has no window and would add a message.
    for (int row : {0, 1, 3}) {
        w.DBGridEh1->view()->setCurrentIndex(w.DBGridEh1->model()->index(row, 1));
        w.DBGridEh1DblClick();
    }
    // The same number twice shows that each leg opened the transfer itself.
    EXPECT_EQ(transfer.opened, (QStringList{"D1/0", "D1/0"}));
    EXPECT_EQ(stockIn.opened, QStringList{"R1/0"});
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join("|").toStdString();

    // The handler has to be in place before tbPrintClick: the preview is modal, and rejecting it
    // is what lets the test go on.
    testkit::onNextModal([](QWidget* m) {
        auto* preview = qobject_cast<report::TFormReportPreview*>(m);
        ASSERT_NE(preview, nullptr);
        preview->reject();
    });
    w.tbPrintClick();
    EXPECT_EQ(w.printOptions().Title, QStringLiteral("追溯码查询"));
    // The page header carries the code asked for, so a printed list shows which code it belongs
    // to.
    EXPECT_EQ(w.printOptions().PageHeader, QStringLiteral("追溯码：T1"));
    EXPECT_EQ(w.printOptions().PaperSize, 8);
    EXPECT_EQ(w.printOptions().Orientation, 1);
    EXPECT_EQ(w.printOptions().TitleAlign, 1);
}

// Runs the tests above once for each kind; without it they would not run at all.
INSTANTIATE_BOTH_KINDS(TraceCodeQueryTest);

}  // namespace
