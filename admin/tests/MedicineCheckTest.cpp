/*
 * Seeds a medicine table and a few document lines, runs the consistency check on them and compares
 * its report line by line. The report is a flat list of strings in which a heading is followed by
 * its detail lines, so a heading is found by its exact text and its neighbours are read by index.
 * One test covers the empty report, the progress callback and the form, the other covers both
 * kinds of finding.
 */
#include "CheckErrorForm.h"
#include "MedicineCheck.h"
#include "session/DMForm.h"

#include "DataModuleTest.h"

#include <QTextEdit>
#include <gtest/gtest.h>

namespace {

class MedicineCheckTest : public testkit::DataModuleTest {
protected:
    void medicine(const QString& bm, const QVariant& tm)
    {
        db::exec(conn(), "insert into BM_YP (BM, MC, TM) values (:bm, :mc, :tm)", {{"bm", bm}, {"mc", "药" + bm}, {"tm", tm}});
    }
    QString display(const QString& table)
    {
        return db::scalar(conn(), "select DisplayName from GG_TB_ZB where TableName=:t", {{"t", table}}).toString();
    }
};

TEST_P(MedicineCheckTest, ACleanSetGivesAnEmptyReport)
{
    medicine("A", "690");
    // Null and empty barcodes each come twice, so the empty report also proves that missing
    // barcodes do not count as shared ones.
    medicine("B", QVariant());
    medicine("C", "");
    medicine("D", "");
    medicine("E", QVariant());
    db::exec(conn(), "insert into XSD_MX (ID, NB, YPBM, YPMC) values ('D1', 1, 'A', '药A')");
    // The total starts at -1, which no table count can equal, so a callback that is never called
    // fails the test.
    int last = 0, total = -1;
    EXPECT_TRUE(medicinecheck::Check(conn(), [&](int n, int t) { last = n, total = t; }).isEmpty());
    EXPECT_EQ(total, medicinecheck::TablesToScan(conn()).size());
    EXPECT_EQ(last, total);
    const QStringList scanned = medicinecheck::TablesToScan(conn());
    EXPECT_TRUE(scanned.contains("XSD_MX"));
    EXPECT_FALSE(scanned.contains("YP_BZ")) << "only tables the set has";

    TFormCheckError w(nullptr, *dm);
    EXPECT_EQ(w.windowTitle(), "药品信息检测");
    w.tbCheckClick();
    EXPECT_TRUE(w.RichEdit1->toPlainText().isEmpty());
    EXPECT_EQ(prompter.texts(), QStringList{"检测完成！"});
}

TEST_P(MedicineCheckTest, OrphansOncePerCodeAndSharedBarcodesTogether)
{
    medicine("A", "690");
    medicine("B", "111");
    medicine("C", "690");
    medicine("D", "");
    medicine("E", "");
    // Orphans in a table with a name column, repeated; and in one without (KC_KCDTB has no YPMC? see below).
    db::exec(conn(), "insert into XSD_MX (ID, NB, YPBM, YPMC) values ('D1', 1, 'X9', '无名'), ('D1', 2, 'X9', '无名'), "
                     "('D1', 3, 'A', '药A')");
    db::exec(conn(), "insert into YP_PIC (YPBM, XH) values ('X8', 1)");
    // The expected line for X8 has a code and no name, which tests the nameless form only if
    // YP_PIC really lacks a YPMC column.
    bool picHasName = false;
    for (const auto& c : conn().catalogueColumns("YP_PIC"))
        picHasName = picHasName || c.name.toUpper() == "YPMC";
    ASSERT_FALSE(picHasName);

    const QStringList lines = medicinecheck::Check(conn());
    const QString xsd = "=>在[" + display("XSD_MX") + "]中有，在[药品编码表]中不存在的药品：";
    const QString pic = "=>在[" + display("YP_PIC") + "]中有，在[药品编码表]中不存在的药品：";
    const int at = lines.indexOf(xsd);
    // This has to stop the test: indexOf gives -1 for a missing heading, and the next lines read
    // at - 1 and at + 1.
    ASSERT_GE(at, 1) << lines.join("\n").toStdString();
    EXPECT_EQ(lines[at - 1], " ");
    EXPECT_EQ(lines[at + 1], "药品编码：X9  药品名称：无名");
    EXPECT_EQ(lines.count("药品编码：X9  药品名称：无名"), 1);
    const int pat = lines.indexOf(pic);
    ASSERT_GE(pat, 1);
    EXPECT_EQ(lines[pat + 1], "药品编码：X8");
    const int dup = lines.indexOf("=>在[药品编码表]中[条码]重复的药品：");
    ASSERT_GE(dup, 1);
    // mid() runs to the end of the report, so nothing may follow A and C: neither B with its
    // single barcode nor D and E with empty ones.
    EXPECT_EQ(lines.mid(dup + 1), (QStringList{"药品编码：A  药品名称：药A  药品条码：690",
                                              "药品编码：C  药品名称：药C  药品条码：690"}));
    // It only reads.
    EXPECT_EQ(db::scalar(conn(), "select count(*) from XSD_MX").toInt(), 3);
}

INSTANTIATE_BOTH_KINDS(MedicineCheckTest);

}  // namespace
