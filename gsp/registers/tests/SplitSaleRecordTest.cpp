// The split-sale record on both kinds: the balance of a split line after the later sales of its
// batch (exact, never rounded to whole units), the sold-out day, the rows below zero left out and
// the sales that are not the split's; then the window: the lists, the record emptied when the
// upper cursor moves or a 汇总 finds rows, kept by an empty 汇总 and the upper export, and the
// plain print.
#include "GSP_YPCLXSJLForm.h"

#include "ChildTabs.h"
#include "DataModuleTest.h"
#include "Modal.h"
#include "OpenedUrls.h"
#include "PdfText.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "print/CurrentPrinter.h"
#include "print/PreviewForm.h"
#include "ui/DataGrid.h"
#include "ui/XlsxReader.h"

#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace gsp;

const QDate june1(2026, 6, 1);

class SplitSaleRecordTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->SessionDate = june1;
        sql("insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG) values ('01', '本店', '*', 0, '自营', 'T'), "
            "('02', '分店', '*', 0, '自营', 'T')");
        sql("insert into BM_YP (BM, MC, TYMC, PZWH, QY_FLAG) values ('d1', '阿莫西林', '阿莫西林胶囊', 'H1', 'T')");
        // One split per batch, all of department 01 at ten o'clock on June 1st.
        split("C1", "P1", 10);
        split("C2", "P2", 10);
        split("C3", "P3", 2.5);
        split("C4", "P4", 5);
        // 10: 4, 6, 3. The split's other sales: another batch, department, an unapproved note,
        // one before the split and one of more than was split.
        sale("S11", "2026-06-01 11:00:00", "P1", 4);
        sale("S12", "2026-06-02 09:00:00", "P1", 6);
        sale("S13", "2026-06-03 09:00:00", "P1", 3);
        sale("X1", "2026-06-01 12:00:00", "P9", 1);
        sale("X2", "2026-06-01 12:00:00", "P1", 1, "02");
        sale("X3", "2026-06-01 12:00:00", "P1", 1, "01", "F");
        sale("X4", "2026-06-01 09:59:59", "P1", 1);
        sale("X5", "2026-06-01 12:00:00", "P1", 11);
        // 10: 4, 8.
        sale("S21", "2026-06-01 11:00:00", "P2", 4);
        sale("S22", "2026-06-01 12:00:00", "P2", 8);
        // 2.5: 1.5, 1 (rounded to whole units it would be sold out at once).
        sale("S31", "2026-06-01 11:00:00", "P3", 1.5);
        sale("S32", "2026-06-04 11:00:00", "P3", 1);
        // A sale at the split's very moment, with a lower number: still after the split.
        sale("A41", "2026-06-01 10:00:00", "P4", 2);
        report::CurrentPrinter().outputFile = dir.filePath("out.pdf");
    }
    void TearDown() override
    {
        report::CurrentPrinter() = report::PrinterChoice();
        DataModuleTest::TearDown();
    }
    void sql(const QString& statement) { db::exec(conn(), statement); }
    void split(const char* id, const char* batch, double sl, const char* sh = "T")
    {
        db::exec(conn(), "insert into CLD_ZB (ID, RQ, BMBM, BMMC, JBRMC, SHR, SH) values (:id, '2026-06-01 10:00:00', '01', '本店', '拆零甲', '复核乙', :sh)",
                 {{"id", id}, {"sh", sh}});
        db::exec(conn(), "insert into CLD_MX (ID, NB, XH, YPBM, YPMC, YPGG, JLDW, SCPH, YXQZ, SL) "
                         "values (:id, :nb, 1, 'd1', '阿莫西林', '0.25g', '粒', :ph, '2028-01-31 00:00:00', :sl)",
                 {{"id", id}, {"nb", nb_++}, {"ph", batch}, {"sl", sl}});
    }
    void sale(const char* id, const char* date, const char* batch, double sl, const char* dept = "01", const char* sh = "T")
    {
        db::exec(conn(), "insert into XSD_ZB (ID, RQ, BMBM, JBRMC, SHR, SH) values (:id, :rq, :bm, '售货丙', '复核丁', :sh)",
                 {{"id", id}, {"rq", date}, {"bm", dept}, {"sh", sh}});
        db::exec(conn(), "insert into XSD_MX (ID, NB, XH, YPBM, YPMC, SCPH, SL) values (:id, :nb, 1, 'd1', '阿莫西林', :ph, :sl)",
                 {{"id", id}, {"nb", nb_++}, {"ph", batch}, {"sl", sl}});
    }
    static QString number(const QVariant& v) { return v.isNull() ? QStringLiteral("-") : QString::number(v.toDouble(), 'g', 10); }
    // Each row of the record: number, split quantity, sold quantity, balance, sold-out day.
    static QStringList shown(const RowSet& record)
    {
        QStringList out;
        for (int r = 0; r < record.count(); ++r)
            out << QStringList{record.value(r, "ID").toString(), number(record.value(r, "CLSL")),
                               number(record.value(r, "XSSL")), number(record.value(r, "KCSL")),
                               record.value(r, "SWRQ").isNull()
                                   ? QStringLiteral("-")
                                   : record.value(r, "SWRQ").toDateTime().toString("yyyy-MM-dd")}
                       .join(' ');
        return out;
    }
    QTemporaryDir dir;
    int nb_ = 1;
};

TEST_P(SplitSaleRecordTest, TheRecordCountsTheSplitDownByItsLaterSalesExactly)
{
    RegisterListScope scope;
    scope.from = june1;
    scope.to = june1;
    RowSet splits(conn());
    ReadRecordRows(*dm, SplitLinesRecord(), scope, splits);
    ASSERT_EQ(splits.count(), 4);
    const struct {
        const char* split;
        QStringList expected;
    } cases[] = {
        {"C1", {"C1 10 - 10 -", "S11 - 4 6 -", "S12 - 6 - 2026-06-02"}},
        {"C2", {"C2 10 - 10 -", "S21 - 4 6 -"}},
        {"C3", {"C3 2.5 - 2.5 -", "S31 - 1.5 1 -", "S32 - 1 - 2026-06-04"}},
        {"C4", {"C4 5 - 5 -", "A41 - 2 3 -"}},
    };
    RowSet record(conn());
    AddSplitSaleColumns(record);
    for (const auto& c : cases) {
        int row = -1;
        for (int r = 0; r < splits.count(); ++r)
            if (splits.value(r, "ID").toString() == c.split)
                row = r;
        ASSERT_GE(row, 0) << c.split;
        BuildSplitSaleRecord(conn(), splits, row, record);
        EXPECT_EQ(shown(record), c.expected) << c.split;
    }
    // The split row carries the split's own values, a sale row the note's.
    BuildSplitSaleRecord(conn(), splits, 0, record);
    ASSERT_GE(record.count(), 2);
    EXPECT_EQ(record.value(0, "CLRQ").toString(), "2026-06-01");
    EXPECT_TRUE(record.value(0, "XSRQ").toString().isEmpty());
    EXPECT_EQ(record.value(0, "CLR").toString(), "拆零甲");
    EXPECT_EQ(record.value(0, "FHR").toString(), "复核乙");
    EXPECT_EQ(record.value(0, "TYMC").toString(), "阿莫西林胶囊");
    EXPECT_EQ(record.value(0, "LX").toInt(), 0);
    EXPECT_EQ(record.value(1, "LX").toInt(), 1);
    EXPECT_EQ(record.value(1, "JBR").toString(), "售货丙");
    EXPECT_EQ(record.value(1, "FHR").toString(), "复核丁");
    EXPECT_EQ(record.value(1, "PZWH").toString(), "H1");
}

// The window, offscreen.
class SplitSaleWindowTest : public SplitSaleRecordTest {
protected:
    TFormGSP_YPCLXSJL_List* open()
    {
        auto* w = new TFormGSP_YPCLXSJL_List(nullptr, *dm);
        w->DateTimePicker1->setDate(june1);
        w->DateTimePicker2->setDate(june1);
        w->show();
        return w;
    }
    static QPoint cell(DataGrid& grid, int row, int column)
    {
        return grid.view()->visualRect(grid.view()->model()->index(row, column)).center();
    }
    static void doubleClick(TFormGSP_YPCLXSJL_List& w, int row)
    {
        QTableView* view = w.DBGridEh1->view();
        const QPoint p = cell(*w.DBGridEh1, row, w.splits().columnIndex("YPMC"));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, p);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, p);
    }
    QStringList splitIds(TFormGSP_YPCLXSJL_List& w)
    {
        QStringList out;
        for (int r = 0; r < w.splits().count(); ++r)
            out << w.splits().value(r, "ID").toString();
        return out;
    }
};

TEST_P(SplitSaleWindowTest, TheRecordBelowBelongsToTheUpperLineUntilTheCursorMovesOrASummaryFindsRows)
{
    testkit::ChildTabs tabs(*dm);
    TFormGSP_YPCLXSJL_List* w = open();
    EXPECT_EQ(w->windowTitle(), "药品拆零销售记录");
    EXPECT_EQ(w->objectName(), "FormGSP_YPCLXSJL_List");
    EXPECT_EQ(w->DBLookupComboboxEh_BM->currentData().toString(), "%");
    EXPECT_FALSE(w->queried());
    // Nothing to build from before 汇总.
    QTest::mouseDClick(w->DBGridEh1->view()->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(w->record().count(), 0);

    w->btHZClick();
    const QStringList ids = splitIds(*w);
    EXPECT_EQ(ids, (QStringList{"C1", "C2", "C3", "C4"}));
    // A title click changes no order.
    QHeaderView* header = w->DBGridEh1->view()->horizontalHeader();
    const int column = w->splits().columnIndex("YPMC");
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
    EXPECT_EQ(splitIds(*w), ids);

    doubleClick(*w, 2);
    EXPECT_EQ(shown(w->record()), (QStringList{"C3 2.5 - 2.5 -", "S31 - 1.5 1 -", "S32 - 1 - 2026-06-04"}));
    // The lower grid shows the record's visible columns only.
    EXPECT_TRUE(w->DBGridEh2->view()->isColumnHidden(w->record().columnIndex("RQ")));
    EXPECT_FALSE(w->DBGridEh2->view()->isColumnHidden(w->record().columnIndex("SWRQ")));

    // The upper export leaves the record.
    const QString file = dir.filePath("splits.xlsx");
    {
        testkit::OpenedUrls opened({"file"});
        testkit::onNextModal([&](QWidget* d) { testkit::acceptFile(qobject_cast<QFileDialog*>(d), file); });
        w->tbDC1->click();
    }
    XlsxWorkbook book;
    QString error;
    XlsxTable sheet;
    ASSERT_TRUE(book.Open(file, error) && book.ReadSheet(book.SheetNames().value(0), sheet, error)) << error.toStdString();
    EXPECT_EQ(sheet.Titles.value(0), "药品拆零记录");
    EXPECT_EQ(w->record().count(), 3);

    // Moving to another line empties it.
    QTest::mouseClick(w->DBGridEh1->view()->viewport(), Qt::LeftButton, {}, cell(*w->DBGridEh1, 0, column));
    EXPECT_EQ(w->record().count(), 0);

    // A 汇总 finding nothing keeps the record, one finding rows empties it.
    doubleClick(*w, 1);
    EXPECT_EQ(w->record().count(), 2);
    w->DBLookupComboboxEh_BM->setCurrentIndex(w->DBLookupComboboxEh_BM->findData("02"));
    w->btHZClick();
    EXPECT_EQ(w->splits().count(), 0);
    EXPECT_EQ(w->record().count(), 2);
    w->DBLookupComboboxEh_BM->setCurrentIndex(w->DBLookupComboboxEh_BM->findData("01"));
    w->btHZClick();
    EXPECT_EQ(w->splits().count(), 4);
    EXPECT_EQ(w->record().count(), 0);
    w->close();
}

TEST_P(SplitSaleWindowTest, EachListPrintsAsAPlainTableDatedByTheSessionWithoutAFormat)
{
    testkit::ChildTabs tabs(*dm);
    TFormGSP_YPCLXSJL_List* w = open();
    w->btHZClick();
    doubleClick(*w, 0);
    ASSERT_EQ(w->record().count(), 3);
    const auto printed = [&](QPushButton* b) {
        const QString pdf = dir.filePath("out.pdf");
        QFile::remove(pdf);
        testkit::onNextModal([](QWidget* m) {
            auto* preview = qobject_cast<report::TFormReportPreview*>(m);
            ASSERT_NE(preview, nullptr);
            preview->Print(false);
            preview->reject();
        });
        b->click();
        return QFile::exists(pdf) ? testkit::PdfPageTexts(pdf).join("\f") : QString();
    };
    const QString upper = printed(w->tbPrint1);
    EXPECT_TRUE(upper.contains("药品拆零记录")) << upper.toStdString();
    EXPECT_TRUE(upper.contains("制表日期：2026-06-01")) << upper.toStdString();
    EXPECT_TRUE(upper.contains("拆零单号")) << upper.toStdString();
    // The upper print, too, leaves the record.
    EXPECT_EQ(w->record().count(), 3);
    const QString lower = printed(w->tbPrint2);
    EXPECT_TRUE(lower.contains("药品拆零销售记录")) << lower.toStdString();
    EXPECT_TRUE(lower.contains("制表日期：2026-06-01")) << lower.toStdString();
    EXPECT_TRUE(lower.contains("售完日期")) << lower.toStdString();
    EXPECT_EQ(w->reportValue("起始日期")->toString(), "2026-06-01 00:00:00");
    EXPECT_EQ(w->reportValue("截止日期")->toString(), "2026-06-01 23:59:59");
    w->close();
}

INSTANTIATE_BOTH_KINDS(SplitSaleRecordTest);
INSTANTIATE_BOTH_KINDS(SplitSaleWindowTest);

}  // namespace
