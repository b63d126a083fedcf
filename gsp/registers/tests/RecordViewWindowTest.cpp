// The record view windows driven offscreen: read-only tool bar, short-date period bar, departments
// with clinic sections, no title sorting, the cost columns kept from an operator without the cost
// right in the grid, the column dialog, the export and the plain print, and the report variables.
#include "RecordView.h"
#include "GspRegisterWindows.h"

#include "ChildTabs.h"
#include "DataModuleTest.h"
#include "Modal.h"
#include "OpenedUrls.h"
#include "PdfText.h"
#include "RegisteredWindows.h"
#include "db/Db.h"
#include "print/CurrentPrinter.h"
#include "print/PreviewForm.h"
#include "print/TemplateStore.h"
#include "ui/DataGrid.h"
#include "ui/GridSetup.h"
#include "ui/WindowRegistry.h"
#include "ui/XlsxReader.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace gsp;

// Fills four pairs of document tables with the same small set of lines, so that each record view
// can be checked against known rows. The tests make a ChildTabs, open a window with open(), query
// it with tbHZClick() and then read the grid, the exported sheet or the printed PDF through the
// helpers below. Printing goes through the shared CurrentPrinter(), which prepare() points at a
// file and TearDown() resets.
class RecordViewWindowTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->SessionDate = QDate(2026, 6, 1);
        dm->OperatorName = QStringLiteral("管理员");
        // 0101 is a section one level below 01 (CC 1). That level is what the department box turns
        // into an indent.
        sql("insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG) values ('01', '本店', '*', 0, '自营', 'T'), "
            "('0101', '门诊', '01', 1, '科室', 'T')");
        // YSSX tells the goods apart: d1 and d2 are ordinary medicines, q1 is a device and c1 is a
        // cold-chain item. The drug and device views are expected to pick their lines by it.
        sql("insert into BM_YP (BM, MC, YSSX, QY_FLAG) values ('d1', '阿莫西林', '一般药品', 'T'), "
            "('d2', '布洛芬', '一般药品', 'T'), ('q1', '血压计', '医疗器械', 'T'), ('c1', '疫苗', '冷链', 'T')");
        for (const char* kind : {"DHD", "THD", "SHD", "YSD"}) {
            const QString k = QString::fromLatin1(kind);
            // Two documents of one day: the later number first in the table, listed after.
            db::exec(conn(), "insert into " + k + "_ZB (ID, RQ, BMBM, SH, DWMC) values ('B2', :rq, '0101', 'T', '供货商甲'), "
                             "('A1', :rq, '01', 'T', '供货商甲')",
                     {{"rq", "2026-06-01 09:00:00"}});
            int nb = 1;
            // A1's lines go in with XH 2 before XH 1, and B2 goes in before A1, so insertion order
            // is wrong on both levels. Sorted, the codes read d1, d2, q1, c1 for A1 and then d1
            // for B2. Each line has quantity 2, price 3.5 and amount 7, figures the print format
            // tests look for.
            for (const auto& [id, xh, yp] : {std::tuple{"B2", 1, "d1"}, {"A1", 2, "d2"}, {"A1", 1, "d1"}, {"A1", 3, "q1"}, {"A1", 4, "c1"}})
                db::exec(conn(), "insert into " + k + "_MX (ID, XH, NB, YPBM, YPMC, SL, DJ, JE) values (:id, :xh, :nb, :yp, :mc, 2, 3.5, 7)",
                         {{"id", id}, {"xh", xh}, {"nb", nb++}, {"yp", yp}, {"mc", QStringLiteral("品") + yp}});
        }
        // Prints are written to this file, where the tests read them back.
        report::CurrentPrinter().outputFile = dir.filePath("out.pdf");
    }
    void TearDown() override
    {
        // The printer choice is shared beyond this fixture, and dir is deleted with the fixture.
        // Left as it is, the path would point later prints into a removed directory.
        report::CurrentPrinter() = report::PrinterChoice();
        DataModuleTest::TearDown();
    }
    void sql(const QString& statement) { db::exec(conn(), statement); }
    // Returns null after a recorded failure when the code is unknown, so callers check the result
    // before using it. ASSERT_NE cannot be used here, because it returns without a value and this
    // function has to return a pointer.
    TRecordViewForm* open(const char* code)
    {
        const RecordDescription* r = FindRecord(code);
        EXPECT_NE(r, nullptr) << code;
        if (!r)
            return nullptr;
        auto* w = new TRecordViewForm(nullptr, *dm, *r);
        // The fixture's day (a print reads the server's date into the session's).
        w->DateTimePicker1->setDate(QDate(2026, 6, 1));
        w->DateTimePicker2->setDate(QDate(2026, 6, 1));
        return w;
    }
    static QStringList shownTitles(TRecordViewForm& w)
    {
        QStringList out;
        // Looks up each column's place by its field and skips the hidden ones, so the titles come
        // in the order of the grid's column list.
        for (const GridColumn& g : w.DBGridEh1->columns())
            if (!w.DBGridEh1->view()->isColumnHidden(w.DBGridEh1->columnOf(g.field)))
                out << g.title;
        return out;
    }
    QStringList exported(TRecordViewForm& w)
    {
        const QString file = dir.filePath(w.objectName() + ".xlsx");
        testkit::OpenedUrls opened({"file"});
        // The handler is set before the click: the file dialog is modal, and tbDCClick() does not
        // return until it has been answered.
        testkit::onNextModal([&](QWidget* d) { testkit::acceptFile(qobject_cast<QFileDialog*>(d), file); });
        w.tbDCClick();
        XlsxWorkbook book;
        QString error;
        XlsxTable sheet;
        if (!book.Open(file, error) || !book.ReadSheet(book.SheetNames().value(0), sheet, error)) {
            ADD_FAILURE() << error.toStdString();
            return {};
        }
        // The sheet's title line is kept in Titles, apart from the rows. The first of the rows
        // therefore holds the column captions, which are what this method returns.
        EXPECT_EQ(sheet.Titles.value(0), w.windowTitle());
        QStringList titles;
        for (const QVariant& v : sheet.Rows.value(0))
            titles << v.toString();
        return titles;
    }
    QString printed(TRecordViewForm& w)
    {
        const QString pdf = dir.filePath("out.pdf");
        // Removing the last print first means a click that prints nothing gives an empty text
        // instead of the previous window's pages.
        QFile::remove(pdf);
        // Without a print format the click opens the preview as a modal dialog. The handler prints
        // from it and then rejects it, since tbPrintClick() would otherwise stay waiting in the
        // dialog.
        testkit::onNextModal([](QWidget* m) {
            auto* preview = qobject_cast<report::TFormReportPreview*>(m);
            ASSERT_NE(preview, nullptr);
            preview->Print(false);
            preview->reject();
        });
        w.tbPrintClick();
        return QFile::exists(pdf) ? testkit::PdfPageTexts(pdf).join("\f") : QString();
    }
    QTemporaryDir dir;
};

TEST_P(RecordViewWindowTest, ARecordViewListsReadOnlyByItsOwnPeriodBarAndDepartments)
{
    const struct {
        const char* code;
        const char* caption;
        const char* label;
    } cases[] = {
        {"YPCGJL", "药品采购记录", "日期范围："},
        {"GJYPTCJL", "购进药品退出记录", "日期范围："},
        {"LLYPDHJL", "药品收货记录", "收货日期："},
        {"GJYPYSJL", "购进药品验收记录", "日期范围："},
        {"GJQXYSJL", "购进医疗器械验收记录", "日期范围："},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        testkit::ChildTabs tabs(*dm);
        TRecordViewForm* w = open(c.code);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->windowTitle(), QString::fromUtf8(c.caption));
        EXPECT_EQ(w->objectName(), QStringLiteral("FormGSP_") + c.code + "_List");
        EXPECT_EQ(w->lbDate->text(), QString::fromUtf8(c.label));
        w->show();
        QStringList buttons;
        // Ten buttons are checked and seven expected: tbAdd, tbEdit and tbDelete have to be hidden
        // for the window to be read-only. isHidden() asks about the button itself, whatever the
        // state of its parents.
        for (QPushButton* b : {w->tbHZ, w->tbTJ, w->tbAdd, w->tbEdit, w->tbDelete, w->tbDC, w->tbPrint, w->tbPrintFormat,
                               w->tbSZBL, w->tbExit})
            if (!b->isHidden())
                buttons << b->text();
        EXPECT_EQ(buttons, (QStringList{"汇总[&H]", "条件[&T]", "导出[&O]", "打印[&P]", "格式[&G]", "表栏[&B]", "退出[&E]"}));
        EXPECT_EQ(w->DateTimePicker1->displayFormat(), "yyyy-MM-dd");
        EXPECT_EQ(w->DateTimePicker2->displayFormat(), "yyyy-MM-dd");
        // The clinic section is offered, and 全部 stands chosen.
        EXPECT_GE(w->DBLookupComboboxEh_BM->findData("0101"), 0);
        EXPECT_EQ(w->DBLookupComboboxEh_BM->currentData().toString(), "%");
        // Nothing is queried before 汇总; then the lines of one document stand together in order.
        EXPECT_FALSE(w->queried());
        w->tbHZClick();
        QStringList lines;
        for (int r = 0; r < w->rows().count(); ++r)
            lines << w->rows().value(r, "YPBM").toString();
        const bool devices = QLatin1String(c.code) == QLatin1String("GJQXYSJL");
        const bool drugs = QLatin1String(c.code) == QLatin1String("YPCGJL") || QLatin1String(c.code) == QLatin1String("GJYPYSJL");
        // The device view keeps q1 alone. The two drug views keep d1 and d2 of A1 and d1 of B2.
        // The other two views take all five lines, with A1 before B2 although both have the same
        // date.
        const QStringList expected = devices ? QStringList{"q1"} : drugs ? QStringList{"d1", "d2", "d1"} : QStringList{"d1", "d2", "q1", "c1", "d1"};
        EXPECT_EQ(lines, expected);

        // A title click leaves the order as it is.
        QHeaderView* header = w->DBGridEh1->view()->horizontalHeader();
        const int column = w->rows().columnIndex("YPMC");
        // The point lies five pixels inside the title's left edge and at half the header's height,
        // in the viewport's coordinates, so the click hits the YPMC title.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
        QStringList after;
        for (int r = 0; r < w->rows().count(); ++r)
            after << w->rows().value(r, "YPBM").toString();
        EXPECT_EQ(after, lines);

        // The clinic section lists its own documents.
        w->DBLookupComboboxEh_BM->setCurrentIndex(w->DBLookupComboboxEh_BM->findData("0101"));
        w->tbHZClick();
        // B2 is the one document of 0101 and its one line is d1, so the device view has nothing to
        // list there.
        EXPECT_EQ(w->rows().count(), devices ? 0 : 1);
        w->close();
    }
}

TEST_P(RecordViewWindowTest, CostColumnsAreKeptFromAnOperatorWithoutTheCostRightEverywhere)
{
    // An empty list means the view has no cost caption to check; the medicine code and the column
    // dialog are still tested for it. GJYPYSJL shows a price but no amount, which matters again
    // for the print formats below.
    const struct {
        const char* code;
        QStringList costs;  // captions only cost viewers see
    } cases[] = {
        {"YPCGJL", {"单价", "金额"}},
        {"GJYPTCJL", {"单价", "金额"}},
        {"GJYPYSJL", {"购进价格"}},
        {"LLYSZLYSJL", {"购进价格"}},
        {"LLYPDHJL", {}},
        {"GJQXYSJL", {}},
    };
    for (const bool hideCost : {false, true}) {
        // Set before the window is opened, and each pass opens a new one, so no window lives
        // through a change of the setting.
        dm->Settings.HideCost = hideCost;
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.code) + (hideCost ? " without the cost right" : " with it"));
            testkit::ChildTabs tabs(*dm);
            TRecordViewForm* w = open(c.code);
            ASSERT_NE(w, nullptr);
            w->show();
            w->tbHZClick();
            ASSERT_GT(w->rows().count(), 0);
            const QStringList grid = shownTitles(*w);
            const QStringList sheet = exported(*w);
            const QString print = printed(*w);
            for (const QString& cost : c.costs) {
                // With the right the caption must be present, without it absent, so the same line
                // checks both passes. For the grid and the sheet contains() compares whole
                // captions; for the print it searches the page text.
                EXPECT_EQ(grid.contains(cost), !hideCost) << cost.toStdString();
                EXPECT_EQ(sheet.contains(cost), !hideCost) << cost.toStdString();
                EXPECT_EQ(print.contains(cost), !hideCost) << cost.toStdString() << "\n" << print.toStdString();
            }
            // The medicine code is shown in the receiving record alone; the export and the print
            // carry what the grid shows.
            const bool receiving = QLatin1String(c.code) == QLatin1String("LLYPDHJL");
            const QString code = QLatin1String(c.code) == QLatin1String("GJQXYSJL") ? QStringLiteral("产品编码") : QStringLiteral("药品编码");
            EXPECT_EQ(grid.contains(code), receiving);
            // Compares the whole lists, so the export must also keep the grid's order and add no
            // column of its own.
            EXPECT_EQ(sheet, grid);
            EXPECT_EQ(print.contains(code), receiving);

            // The column dialog cannot switch a cost column on, and never offers the fetched-only ones.
            testkit::onNextModal([&](QWidget* m) {
                auto* dialog = qobject_cast<TFormSetDisplayStyle*>(m);
                ASSERT_NE(dialog, nullptr);
                RowSet& rows = dialog->columnRows();
                RowSetModel* model = dialog->DBGridEh1->model();
                for (int r = 0; r < rows.count(); ++r) {
                    // XH is the column's position in the grid's own list and leads from a dialog
                    // row back to its field.
                    const int xh = rows.value(r, "XH").toInt();
                    const QString field = w->DBGridEh1->columns().value(xh).field;
                    if (!receiving) {
                        EXPECT_NE(field.toUpper(), "YPBM") << "offered";
                    }
                    if (field.toUpper() == "DJ" || field.toUpper() == "JE") {
                        // Tries to tick the column as a user would. With the right the value must
                        // end as T; without it the attempt must leave something else.
                        model->setData(model->index(r, rows.columnIndex("AllowDisplay")), "T", Qt::EditRole);
                        EXPECT_EQ(rows.value(r, "AllowDisplay").toString() == "T", !hideCost) << field.toStdString();
                    }
                }
                // Rejected, so the ticks tried here are not accepted as the window's layout.
                dialog->reject();
            });
            w->tbSZBLClick();
            w->close();
        }
    }

    // A print format names the rows' fields itself: without the cost right the rows it gets carry
    // no cost field, whatever the format asks for.
    TablePrintOptions t;
    // The angle brackets make an empty value visible: a withheld price prints as 价格<>, which
    // differs from a text that is missing altogether.
    t.Title = QStringLiteral("数量<[SQL_ZB.\"SL\"]>价格<[SQL_ZB.\"DJ\"]>金额<[SQL_ZB.\"JE\"]>");
    int id = 0;
    // The format is stored under the record's code, which is how the window comes to have a
    // FormatFile. Preview 'F' makes the click print at once, without a preview to answer.
    for (const char* code : {"YPCGJL", "GJYPYSJL"})
        db::exec(conn(),
                 "insert into GSP_BB (ID, ShortName, FullName, FileName, FileData, Preview, AddDate) "
                 "values (:id, :code, :code, '', :d, 'F', :t)",
                 {{"id", ++id}, {"code", code}, {"d", report::TemplateStore::Pack(TablePrintTemplate(t, {}))},
                  {"t", QDateTime(QDate(2026, 1, 1), QTime(0, 0))}});
    const struct {
        const char* code;
        bool hideCost;
        const char* expected;
    } formats[] = {
        {"YPCGJL", false, "数量<2>价格<3.5>金额<7>"},
        {"YPCGJL", true, "数量<2>价格<>金额<>"},
        {"GJYPYSJL", false, "数量<2>价格<3.5>金额<>"},
        {"GJYPYSJL", true, "数量<2>价格<>金额<>"},
    };
    for (const auto& f : formats) {
        SCOPED_TRACE(std::string(f.code) + (f.hideCost ? " format without the cost right" : " format with it"));
        dm->Settings.HideCost = f.hideCost;
        testkit::ChildTabs tabs(*dm);
        TRecordViewForm* w = open(f.code);
        ASSERT_NE(w, nullptr);
        // Without a format the click would open the preview, and nothing in this loop answers that
        // dialog.
        ASSERT_FALSE(w->FormatFile.isEmpty());
        w->tbHZClick();
        ASSERT_GT(w->rows().count(), 0);
        const QString pdf = dir.filePath("out.pdf");
        QFile::remove(pdf);
        // Cleared so that the exact comparison below sees just the messages of this print.
        prompter.clear();
        w->tbPrintClick();
        EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("打印完成！")});
        const QString text = QFile::exists(pdf) ? testkit::PdfPageTexts(pdf).join("\f") : QString();
        EXPECT_TRUE(text.contains(QString::fromUtf8(f.expected))) << text.toStdString();
        w->close();
    }
}

// The drug purchase record reads the medicine code for its rows but gives it no grid place: a
// print format finds it neither in the rows nor by its bare name, and the plain print and the
// export leave it out even when the grid is made to show it.
TEST_P(RecordViewWindowTest, AFieldWithoutAGridPlaceIsNeverPrintedOrExported)
{
    TablePrintOptions t;
    // Asks for the code in two ways, through the row set and by its bare name. The name between
    // them is a control that has to print.
    t.Title = QStringLiteral("编码<[SQL_ZB.\"YPBM\"]>名称<[SQL_ZB.\"YPMC\"]>裸<[YPBM]>");
    db::exec(conn(),
             "insert into GSP_BB (ID, ShortName, FullName, FileName, FileData, Preview, AddDate) "
             "values (1, 'YPCGJL', 'YPCGJL', '', :d, 'F', :t)",
             {{"d", report::TemplateStore::Pack(TablePrintTemplate(t, {}))}, {"t", QDateTime(QDate(2026, 1, 1), QTime(0, 0))}});
    for (const bool hideCost : {false, true}) {
        SCOPED_TRACE(hideCost ? "without the cost right" : "with it");
        dm->Settings.HideCost = hideCost;
        testkit::ChildTabs tabs(*dm);
        TRecordViewForm* w = open("YPCGJL");
        ASSERT_NE(w, nullptr);
        ASSERT_FALSE(w->FormatFile.isEmpty());
        w->tbHZClick();
        ASSERT_GT(w->rows().count(), 0);
        // The row does hold the code, so the empty brackets in the print come from its being
        // withheld and not from missing data.
        EXPECT_EQ(w->rows().value(0, "YPBM").toString(), "d1") << "read for the row";
        const QString pdf = dir.filePath("out.pdf");
        QFile::remove(pdf);
        prompter.clear();
        w->tbPrintClick();
        EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("打印完成！")});
        const QString text = QFile::exists(pdf) ? testkit::PdfPageTexts(pdf).join("\f") : QString();
        EXPECT_TRUE(text.contains(QStringLiteral("编码<>名称<品d1>裸<>"))) << text.toStdString();
        w->close();
    }
    dm->Settings.HideCost = false;

    // The formats must be gone before the window is opened, so that it starts without a FormatFile
    // and the print below takes the plain path through the preview.
    db::exec(conn(), "delete from GSP_BB");
    testkit::ChildTabs tabs(*dm);
    TRecordViewForm* w = open("YPCGJL");
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->FormatFile.isEmpty());
    w->show();
    w->tbHZClick();
    ASSERT_GT(w->rows().count(), 0);
    const int code = w->DBGridEh1->columnOf("YPBM");
    // The grid does have a column for the code, but a hidden one. Showing it directly on the view
    // goes past the column dialog, which does not offer it.
    ASSERT_GE(code, 0);
    w->DBGridEh1->view()->setColumnHidden(code, false);
    const QStringList sheet = exported(*w);
    EXPECT_FALSE(sheet.contains(QStringLiteral("药品编码"))) << sheet.join("|").toStdString();
    // The name must still be there, so an empty or failed export cannot pass as a withheld code.
    EXPECT_TRUE(sheet.contains(QStringLiteral("药品名称"))) << sheet.join("|").toStdString();
    const QString print = printed(*w);
    EXPECT_FALSE(print.contains(QStringLiteral("药品编码"))) << print.toStdString();
    EXPECT_TRUE(print.contains(QStringLiteral("药品名称"))) << print.toStdString();
    w->close();
}

TEST_P(RecordViewWindowTest, TheReceivingRecordShowsItsTimesWithTheTimeOfDayAndItsDatesWithout)
{
    // Changes both documents, so it does not matter which one comes first. QYSJ lies a day before
    // the queried period and the rows are still listed, so the period does not go by that field.
    db::exec(conn(), "update SHD_ZB set QYSJ=:q, DHSJ=:d", {{"q", "2026-05-31 09:15:30"}, {"d", "2026-06-01 14:20:05"}});
    testkit::ChildTabs tabs(*dm);
    TRecordViewForm* w = open("LLYPDHJL");
    ASSERT_NE(w, nullptr);
    w->show();
    w->tbHZClick();
    ASSERT_GT(w->rows().count(), 0);
    const QAbstractItemModel* model = w->DBGridEh1->view()->model();
    const auto shown = [&](const char* field) {
        // Reads the text as the grid displays it, not the stored value. The row set's column index
        // serves as the model's column.
        return w->DBGridEh1->cellText(model->index(0, w->rows().columnIndex(field)));
    };
    EXPECT_EQ(shown("QYSJ"), "2026-05-31 09:15:30");
    EXPECT_EQ(shown("DHSJ"), "2026-06-01 14:20:05");
    EXPECT_EQ(shown("DHRQ"), "2026-06-01");
    w->close();
}

TEST_P(RecordViewWindowTest, TheReportVariablesAreTheFramesWithEachRecordsOwn)
{
    const struct {
        const char* code;
        const char* name;
        // nullopt means the window must not know the variable at all, which is different from an
        // empty value.
        std::optional<QString> expected;
    } cases[] = {
        {"GJYPYSJL", "标题", QStringLiteral("购进药品验收记录")},
        {"LLYSZLYSJL", "标题", QStringLiteral("冷链运输质量验收记录")},
        {"GJQXYSJL", "标题", std::nullopt},
        {"YPCGJL", "标题", std::nullopt},
        {"YPCGJL", "起始日期", QStringLiteral("2026-06-01 00:00:00")},
        {"YPCGJL", "截止日期", QStringLiteral("2026-06-01 23:59:59")},
        // The department box indents a section by its level; the receiving record trims it.
        {"LLYPDHJL", "部门", QStringLiteral("门诊")},
        {"YPCGJL", "部门", QStringLiteral("    门诊")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " " + c.name);
        testkit::ChildTabs tabs(*dm);
        TRecordViewForm* w = open(c.code);
        ASSERT_NE(w, nullptr);
        // The section is chosen before the query for each case, though it matters for the two 部门
        // rows alone.
        w->DBLookupComboboxEh_BM->setCurrentIndex(w->DBLookupComboboxEh_BM->findData("0101"));
        w->tbHZClick();
        const std::optional<QVariant> v = w->reportValue(QString::fromUtf8(c.name));
        // Has to stop the test on a mismatch: the next check dereferences expected, which is not
        // allowed when it is empty.
        ASSERT_EQ(v.has_value(), c.expected.has_value());
        if (v) {
            EXPECT_EQ(v->toString(), *c.expected);
        }
        w->close();
    }
}

TEST_P(RecordViewWindowTest, RegisteringEnablesEveryRecordsMenuClassAndTheRejectionReport)
{
    QStringList classes;
    for (const RecordDescription* r : PurchaseRecords())
        classes << r->listClass();
    classes << "TFormGSP_YPJSBGD_List" << "TFormGSP_YPJSBGD_Add";
    // Nothing may be registered beforehand; otherwise the check after the call would prove nothing
    // about what it registers.
    for (const QString& c : classes)
        EXPECT_FALSE(WindowRegistry::Has(c)) << c.toStdString();
    RegisterGspRegisterWindows();
    // Undoes the registration however the test ends. The registry is static, and a class left in
    // it would fail the check above when the body runs again for another parameter.
    const auto unregister = qScopeGuard([] { registerwindows::UnregisterGspRegisterWindows(); });
    for (const QString& c : classes)
        EXPECT_TRUE(WindowRegistry::Has(c)) << c.toStdString();
}

// Gives the TEST_P bodies above their parameters; without it none of them would run.
INSTANTIATE_BOTH_KINDS(RecordViewWindowTest);

}  // namespace
