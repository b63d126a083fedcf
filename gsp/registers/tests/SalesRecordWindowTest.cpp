// The sales side's record windows driven offscreen: each member's bars, buttons, departments,
// grid titles and title sorting; the outbound review's box (the title at once, the refusal of a
// partner condition that keeps the rows); the prescription record's staff lists, medicine box,
// filters, footer and report variables; the column dialog, export and print of the members without
// the cost right.
#include "GSP_CFYXSJLForm.h"
#include "SalesRecords.h"

#include "ChildTabs.h"
#include "DataModuleTest.h"
#include "FakePickers.h"
#include "Modal.h"
#include "OpenedUrls.h"
#include "PdfText.h"
#include "RegisterKeys.h"
#include "db/Db.h"
#include "print/CurrentPrinter.h"
#include "print/PreviewForm.h"
#include "ui/DataGrid.h"
#include "ui/GridSetup.h"
#include "ui/XlsxReader.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace gsp;
using registerkeys::shown;
using registerkeys::typeInto;

// Fixture for the record windows: prepare() fills one small set of documents, all dated
// 2026-06-01, and the tests below compare windows against exactly those rows. The tests count rows
// and compare whole columns, so an extra document or line added here changes expected lists in
// several of them.
class SalesRecordWindowTest : public testkit::DataModuleTest {
protected:
    // The base prepare() has to run first, because the inserts go through conn() and the session
    // date is set on dm, and both belong to the base fixture.
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->SessionDate = QDate(2026, 6, 1);
        // 0101 sits under 01, so a query for 01 must also bring the documents of 0101, while a
        // query for 0101 must leave out those of 01. 02 differs by its type 科室, which is what the
        // `clinics` expectation looks for in the department box.
        sql("insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG) values ('01', '本店', '*', 0, '自营', 'T'), "
            "('0101', '分部', '01', 1, '自营', 'T'), ('02', '门诊', '*', 0, '科室', 'T')");
        // The initials are chosen for the medicine box: AMX is the start of one entry only, while
        // XKTK is the start of both m1 and m2 and so calls for a choice. The TSFL values put m1
        // and g1 sales into different special registers.
        sql("insert into BM_YP (BM, MC, JP, TSFL, QY_FLAG) values ('d1', '阿莫西林', 'AMXL', '', 'T'), "
            "('m1', '新康泰克', 'XKTK', '含麻黄碱类复方制剂', 'T'), ('m2', '新康泰克缓释', 'XKTKHS', '含麻黄碱类复方制剂', 'T'), "
            "('g1', '感康', 'GK', '感冒药', 'T')");
        // Two sales of one day, the later number of the sub-department first; reviewed lines.
        sql("insert into XSD_ZB (ID, RQ, BMBM, BMMC, SH, DWBM, DWMC, ID_CFD, YJS) values "
            "('X2', '2026-06-01 08:00:00', '0101', '分部', 'T', 'K02', '乙', 'P2', 12.5), "
            "('X1', '2026-06-01 09:00:00', '01', '本店', 'T', 'K01', '甲', 'P1', 30)");
        // NB runs 1 to 3 here and the other documents below use 90 to 94, so no two lines in the
        // fixture share a number.
        int nb = 1;
        // :yp is bound to both YPBM and YPMC, so a sale line's name is the bare code, such as m1.
        // The batch numbers tell the lines apart when sorting: the m1 lines carry B on X1 and A on
        // X2, and the only g1 line carries C.
        for (const auto& [id, xh, yp, scph] : {std::tuple{"X1", 1, "m1", "B"}, {"X1", 2, "g1", "C"}, {"X2", 1, "m1", "A"}})
            db::exec(conn(), "insert into XSD_MX (ID, XH, NB, YPBM, YPMC, SCPH, SL, DJ, JE, FHRQ) "
                             "values (:id, :xh, :nb, :yp, :yp, :ph, 1, 2, 2, '2026-06-01 10:00:00')",
                     {{"id", id}, {"xh", xh}, {"nb", nb++}, {"yp", yp}, {"ph", scph}});
        sql("insert into XTD_ZB (ID, RQ, BMBM, SH) values ('R1', '2026-06-01 09:00:00', '01', 'T')");
        sql("insert into XTD_MX (ID, XH, NB, YPBM, YPMC, SL) values ('R1', 1, 90, 'd1', 'd1', 1)");
        // B2 is both inserted first and earlier in the day, yet the window is expected to start
        // with B1. An order taken from insertion or from time would therefore fail the test.
        sql("insert into BHD_ZB (ID, RQ, BMBM, BMMC, SH) values ('B2', '2026-06-01 08:00:00', '0101', '分部', 'T'), "
            "('B1', '2026-06-01 09:00:00', '01', '本店', 'T')");
        sql("insert into BHD_MX (ID, XH, NB, YPBM, YPMC, SL) values ('B1', 1, 91, 'm1', 'B', 1), ('B2', 1, 92, 'd1', 'A', 1), "
            "('B1', 2, 93, 'g1', 'C', 1)");
        // The sending department is a code of BM_BM, but the receiving one is given only by name
        // and has no row there, so the window has to show the name stored in the document.
        sql("insert into DBD_ZB (ID, RQ, DCBMBM, DRBMMC, SH) values ('T1', '2026-06-01 09:00:00', '01', '分店九', 'T')");
        sql("insert into DBD_MX (ID, XH, NB, YPBM, YPMC, SL, FHRQ) values ('T1', 1, 94, 'd1', 'd1', 1, '2026-06-01 10:00:00')");
        // X1 points to P1 and X2 to P2 through ID_CFD. The doctors differ while the other two
        // staff names are the same, so a doctor filter separates the two prescriptions.
        sql("insert into CFD_ZB (ID, XM, CFYS, SFYS, TPRY) values ('P1', '张三', '王医生', '李药师', '赵调配'), "
            "('P2', '李四', '钱医生', '李药师', '赵调配')");
        // Nobody holds a dispensing post, which is why the ComboBox_TPRY list is expected to be
        // empty. The two doctors belong to 01 and 0101, so the list changes when a department is
        // picked.
        sql("insert into BM_YG (BM, MC, GW, BMBM, QY_FLAG) values ('e1', '王医生', '处方开据岗', '01', 'T'), "
            "('e2', '钱医生', '处方开据岗', '0101', 'T'), ('e3', '李药师', '处方审核岗', '01', 'T')");
    }
    void sql(const QString& statement) { db::exec(conn(), statement); }
    // Builds a member's window from its code, going through FindRecord and RecordViewOf, and sets
    // both ends of the period to the fixture's day. An unknown code gives nullptr, so callers
    // assert on the result before using it.
    TRecordViewForm* open(const char* code)
    {
        // EXPECT is used with an explicit return because gtest's ASSERT macros need a function
        // returning void.
        const RecordDescription* r = FindRecord(QString::fromLatin1(code));
        EXPECT_NE(r, nullptr) << code;
        if (!r)
            return nullptr;
        const RegisterDescription& d = RecordViewOf(*r);
        auto* w = static_cast<TRecordViewForm*>(d.makeList(nullptr, *dm));
        w->DateTimePicker1->setDate(QDate(2026, 6, 1));
        w->DateTimePicker2->setDate(QDate(2026, 6, 1));
        return w;
    }
    // Titles of the columns not hidden, in the order of the grid's column list. Columns dragged
    // elsewhere in the header would not change this order.
    static QStringList shownTitles(TRecordViewForm& w)
    {
        QStringList out;
        for (const GridColumn& g : w.DBGridEh1->columns())
            if (!w.DBGridEh1->view()->isColumnHidden(w.DBGridEh1->columnOf(g.field)))
                out << g.title;
        return out;
    }
    // One field of every row as text, read from the row set and not from the view. A title click
    // therefore shows up here only if the sort reorders the rows themselves.
    static QStringList column(TRecordViewForm& w, const char* field)
    {
        QStringList out;
        for (int r = 0; r < w.rows().count(); ++r)
            out << w.rows().value(r, field).toString();
        return out;
    }
    // Sends a real mouse click to the header, so the whole path from title to sorting is tested.
    // The click goes to the viewport because that is the widget of a header view that receives
    // mouse events. The field's index in the row set is used as the header section, so the two
    // numberings have to agree.
    static void clickTitle(TRecordViewForm& w, const char* field)
    {
        QHeaderView* header = w.DBGridEh1->view()->horizontalHeader();
        const int c = w.rows().columnIndex(field);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(c) + 5, header->height() / 2));
    }
};

TEST_P(SalesRecordWindowTest, EachMemberHasItsBarsButtonsDepartmentsTitlesAndSorting)
{
    // The two sets differ only in 条件: members with six buttons have no condition dialog button.
    const QStringList seven{"汇总[&H]", "条件[&T]", "导出[&O]", "打印[&P]", "格式[&G]", "表栏[&B]", "退出[&E]"};
    const QStringList six{"汇总[&H]", "导出[&O]", "打印[&P]", "格式[&G]", "表栏[&B]", "退出[&E]"};
    const QStringList saleLine{"药品名称", "通用名称", "规格", "剂型", "生产厂家", "注册商标", "批准文号", "上市许可持有人",
                               "产品批号", "有效期", "单位", "数量", "单价", "金额"};
    const QStringList special{"部门", "登记日期", "药品编码", "药品名称", "规格", "剂型", "生产厂家", "单位", "生产批号",
                              "数量", "购买人", "身份证号", "联系地址", "联系电话"};
    // One row per member. `before` and `after` are used only when sortBy is set; for the others
    // the RQ column is compared with itself around the click.
    const struct {
        const char* code;
        const char* caption;
        const char* dateLabel;
        const char* departmentLabel;
        QStringList buttons;
        bool clinics;  // the 科室 department offered
        bool panels;   // tool bar on Panel1, period bar on Panel2
        QStringList titles;
        const char* sortBy;  // a title click sorts by it (null: titles do nothing)
        QStringList before, after;  // of the sort field, before and after one click
    } cases[] = {
        {"YPXSJL", "药品销售记录", "日期范围：", "部门：", seven, true, false,
         QStringList{"销售日期"} + saleLine + QStringList{"客户", "经办人"}, nullptr, {}, {}},
        {"XSTHJL", "销售退回记录", "日期范围：", "部门：", seven, true, false,
         QStringList{"退回日期"} + saleLine + QStringList{"退货单位", "退货原因", "验收日期", "验收结论", "验收人"}, nullptr, {}, {}},
        {"QHDJJL", "缺货登记记录", "登记日期：", "部门：", six, false, true,
         {"部门", "登记日期", "药品编码", "药品名称", "规格", "剂型", "生产厂家", "单位", "数量", "备注"}, "YPMC",
         {"B", "C", "A"}, {"A", "B", "C"}},
        {"YPCKFHJL", "药品出库复核记录", "复核日期：", "部门：", seven, true, false,
         {"出库日期", "复核日期", "药品名称", "通用名称", "规格", "剂型", "生产厂家", "上市许可持有人", "生产批号", "有效期",
          "单位", "数量", "单价", "金额", "包装", "质量状况", "购货单位", "经办人", "复核人"},
         nullptr, {}, {}},
        {"CFYXSJL", "处方药销售记录", "日期范围：", "部    门：", six, true, false,
         {"处方单号", "日期", "处方来源", "患者姓名", "性别", "年龄", "住址", "电话", "身份证号", "门诊处方号", "处方医师",
          "处方内容", "金额", "审方药师", "调配人员", "核对人", "备注"},
         nullptr, {}, {}},
        {"HMHJLFFZJXSDJB", "含特殊药品复方制剂销售登记表", "登记日期：", "部门：", seven, false, true,
         special + QStringList{"销售员", "操作员"}, "SCPH", {"B", "A"}, {"A", "B"}},
        {"GMYXSDJB", "感冒药销售登记表", "登记日期：", "部门：", seven, false, true,
         special + QStringList{"用途", "体温(℃)", "销售员", "操作员"}, "SCPH", {"C"}, {"C"}},
    };
    // Ties the table to the register list: a member added to SalesRecords() without a row here
    // stops the test at once. std::size also guards the other way, when a member is removed.
    ASSERT_EQ(SalesRecords().size(), std::size(cases));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        testkit::ChildTabs tabs(*dm);
        TRecordViewForm* w = open(c.code);
        ASSERT_NE(w, nullptr);
        // The window must be shown before the buttons are examined, since isVisible() is false for
        // any child of a window that is not shown.
        shown(*w);
        EXPECT_EQ(w->windowTitle(), QString::fromUtf8(c.caption));
        EXPECT_EQ(w->objectName(), QStringLiteral("FormGSP_") + c.code + "_List");
        EXPECT_EQ(w->lbDate->text(), QString::fromUtf8(c.dateLabel));
        EXPECT_EQ(w->lbDepartment->text(), QString::fromUtf8(c.departmentLabel));
        QStringList buttons;
        // The add, edit and delete buttons are in the list on purpose. No expected set has them,
        // so a record window that shows one fails the comparison below.
        for (QPushButton* b : {w->tbHZ, w->tbTJ, w->tbAdd, w->tbEdit, w->tbDelete, w->tbDC, w->tbPrint, w->tbPrintFormat,
                               w->tbSZBL, w->tbExit})
            if (b->isVisible())
                buttons << b->text();
        EXPECT_EQ(buttons, c.buttons);
        // findData gives -1 for a code not in the box, so the comparison turns presence into a
        // bool. The sub-department 0101 is expected for every member.
        EXPECT_EQ(w->DBLookupComboboxEh_BM->findData("02") >= 0, c.clinics);
        EXPECT_GE(w->DBLookupComboboxEh_BM->findData("0101"), 0);
        EXPECT_NE(w->findChild<QLayout*>(c.panels ? "Panel2" : "ToolBar1"), nullptr);
        EXPECT_EQ(shownTitles(*w), c.titles);

        w->tbHZClick();
        ASSERT_TRUE(w->queried());
        // Without rows the sorting checks would compare empty lists.
        ASSERT_GT(w->rows().count(), 0);
        const char* field = c.sortBy ? c.sortBy : "RQ";
        const QStringList before = column(*w, field);
        if (c.sortBy) {
            EXPECT_EQ(before, c.before);
        }
        clickTitle(*w, field);
        // For QHDJJL the names go from B, C, A to A, B, C. Where titles do not sort, the click
        // must leave the column exactly as it was.
        EXPECT_EQ(column(*w, field), c.sortBy ? c.after : before);
        if (c.sortBy) {
            // A second click reverses the order.
            clickTitle(*w, field);
            QStringList reversed = c.after;
            std::reverse(reversed.begin(), reversed.end());
            EXPECT_EQ(column(*w, field), reversed);
        }
        w->close();
    }
}

// Checks the grid of a freshly opened window, with no query run, so the price columns must already
// be hidden when the window is built.
TEST_P(SalesRecordWindowTest, TheSalesPricesAreKeptFromAnOperatorWithoutTheCostRightButNotThePrescriptionsAmount)
{
    // Set before open(), because the columns are looked at straight after it.
    dm->Settings.HideCost = true;
    const struct {
        const char* code;
        bool amounts;  // 金额 shown
    } cases[] = {{"YPXSJL", false}, {"XSTHJL", false}, {"YPCKFHJL", false}, {"CFYXSJL", true}};
    for (const auto& c : cases) {
        testkit::ChildTabs tabs(*dm);
        TRecordViewForm* w = open(c.code);
        ASSERT_NE(w, nullptr);
        const QStringList titles = shownTitles(*w);
        EXPECT_EQ(titles.contains(QStringLiteral("金额")), c.amounts) << c.code;
        EXPECT_FALSE(titles.contains(QStringLiteral("单价"))) << c.code;
        w->close();
    }
}

// What the column dialog offers, the export and the plain print follow the grid: without the cost
// right the sales prices are in none of them and cannot be switched on, while the prescription's
// amount stays. The prescription number is a column like any other (listed, and the operator can
// hide it); a record's document number without a grid place is never offered.
TEST_P(SalesRecordWindowTest, TheColumnDialogExportAndPrintKeepTheCostsAndOfferTheDocumentNumberByItsPlace)
{
    QTemporaryDir dir;
    // CurrentPrinter() hands out shared state, so sending its output to a file here would affect
    // later tests. The guard on the next line puts the default choice back even when an ASSERT
    // leaves the test early.
    report::CurrentPrinter().outputFile = dir.filePath("out.pdf");
    const auto restore = qScopeGuard([] { report::CurrentPrinter() = report::PrinterChoice(); });
    // Runs the export through its save dialog and returns the first row of the first sheet, which
    // holds the titles. A file that can't be read is reported with ADD_FAILURE and gives an empty
    // list, as ASSERT can't be used in a lambda that returns a value.
    const auto exported = [&](TRecordViewForm& w) {
        const QString file = dir.filePath(w.objectName() + ".xlsx");
        // The file name depends only on the member, and each member is exported twice, once per
        // cost setting. The earlier file is removed so that its titles can't be taken for the new
        // ones.
        QFile::remove(file);
        testkit::OpenedUrls opened({"file"});
        // The handler must be set before the click: the dialog is modal, so tbDCClick() returns
        // only after it has been answered.
        testkit::onNextModal([&](QWidget* d) { testkit::acceptFile(qobject_cast<QFileDialog*>(d), file); });
        w.tbDCClick();
        XlsxWorkbook book;
        QString error;
        XlsxTable sheet;
        QStringList titles;
        if (!book.Open(file, error) || !book.ReadSheet(book.SheetNames().value(0), sheet, error)) {
            ADD_FAILURE() << error.toStdString();
            return titles;
        }
        for (const QVariant& v : sheet.Rows.value(0))
            titles << v.toString();
        return titles;
    };
    // Prints from the preview into the PDF and returns the text of its pages. If no PDF appears
    // the result is empty; the missing cost titles would then go unnoticed, but the checks on the
    // kept titles fail.
    const auto printed = [&](TRecordViewForm& w) {
        const QString pdf = dir.filePath("out.pdf");
        QFile::remove(pdf);
        testkit::onNextModal([](QWidget* m) {
            auto* preview = qobject_cast<report::TFormReportPreview*>(m);
            ASSERT_NE(preview, nullptr);
            preview->Print(false);
            // Closing the preview ends its modal loop; tbPrintClick() would not return otherwise.
            preview->reject();
        });
        w.tbPrintClick();
        return QFile::exists(pdf) ? testkit::PdfPageTexts(pdf).join("\f") : QString();
    };

    const struct {
        const char* code;
        QStringList costs;  // titles only cost viewers see
        QStringList kept;   // titles everyone sees
        bool keyOffered;    // the ID column is in the dialog
    } cases[] = {
        {"YPXSJL", {"单价", "金额"}, {"销售日期", "药品名称"}, false},
        {"YPCKFHJL", {"单价", "金额"}, {"出库日期", "复核人"}, false},
        {"QHDJJL", {}, {"登记日期", "药品名称"}, false},
        {"CFYXSJL", {}, {"处方单号", "金额"}, true},
    };
    // The setting changes outside the member loop and each window is opened anew under it, so no
    // window lives through a change of the right.
    for (const bool hideCost : {false, true}) {
        dm->Settings.HideCost = hideCost;
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.code) + (hideCost ? " without the cost right" : " with it"));
            testkit::ChildTabs tabs(*dm);
            TRecordViewForm* w = open(c.code);
            ASSERT_NE(w, nullptr);
            shown(*w);
            w->tbHZClick();
            ASSERT_GT(w->rows().count(), 0);
            const QStringList grid = shownTitles(*w);
            const QStringList sheet = exported(*w);
            const QString print = printed(*w);
            // Compares the full lists, so the export must match the grid in column order as well
            // as in content.
            EXPECT_EQ(sheet, grid);
            for (const QString& cost : c.costs) {
                EXPECT_EQ(grid.contains(cost), !hideCost) << cost.toStdString();
                EXPECT_EQ(sheet.contains(cost), !hideCost) << cost.toStdString();
                EXPECT_EQ(print.contains(cost), !hideCost) << cost.toStdString();
            }
            for (const QString& title : c.kept) {
                EXPECT_TRUE(sheet.contains(title)) << title.toStdString();
                EXPECT_TRUE(print.contains(title)) << title.toStdString();
            }

            QStringList listed;
            bool keyListed = false;
            // Walks the dialog's rows while it is open and collects the results in `listed` and
            // `keyListed`. Both are captured by reference and are read only after tbSZBLClick()
            // has returned.
            testkit::onNextModal([&](QWidget* m) {
                auto* dialog = qobject_cast<TFormSetDisplayStyle*>(m);
                ASSERT_NE(dialog, nullptr);
                RowSet& rows = dialog->columnRows();
                RowSetModel* model = dialog->DBGridEh1->model();
                const int allow = rows.columnIndex("AllowDisplay");
                for (int r = 0; r < rows.count(); ++r) {
                    // XH in a dialog row is the position of its column in the grid's list, which
                    // leads from the row back to the field name. The title alone would not
                    // identify the ID column.
                    const QString field = w->DBGridEh1->columns().value(rows.value(r, "XH").toInt()).field.toUpper();
                    const QString title = rows.value(r, "DisplayName_Old").toString();
                    listed << title;
                    if (field == "ID") {
                        keyListed = true;
                        // Shown, and the operator may hide it.
                        EXPECT_EQ(rows.value(r, "AllowDisplay").toString(), "T");
                        // The edit goes through the model, as typing in the grid would, so any
                        // rule the model applies to changes takes part.
                        model->setData(model->index(r, allow), "F", Qt::EditRole);
                        EXPECT_EQ(rows.value(r, "AllowDisplay").toString(), "F");
                    }
                    if (c.costs.contains(title)) {
                        // Tries to switch a price column on. With the cost right the value T
                        // holds; without it the edit must not stick. A price the dialog does not
                        // list at all never reaches this point.
                        model->setData(model->index(r, allow), "T", Qt::EditRole);
                        EXPECT_EQ(rows.value(r, "AllowDisplay").toString() == "T", !hideCost) << title.toStdString();
                    }
                }
                // The edits above were only trials, so the dialog is left by cancelling.
                dialog->reject();
            });
            w->tbSZBLClick();
            EXPECT_EQ(keyListed, c.keyOffered);
            for (const QString& title : c.kept)
                EXPECT_TRUE(listed.contains(title)) << title.toStdString();
            w->close();
        }
    }
}

TEST_P(SalesRecordWindowTest, TheOutboundReviewBoxRenamesAtOnceAndRefusesAPartnerConditionKeepingTheRows)
{
    // Adds the query item that ties the name 往来单位 to the field Z.DWBM, which the partner condition
    // below refers to by that name.
    db::exec(conn(), "insert into GG_CXXM (BB, XH, XM, LX, ZD) values ('GSP_YP', 90, '往来单位', 'choice1', 'Z.DWBM')");
    testkit::ChildTabs tabs(*dm);
    auto* w = qobject_cast<TFormGSP_YPCKFHJL_List*>(open("YPCKFHJL"));
    ASSERT_NE(w, nullptr);
    shown(*w);
    // Looks the title up anew on each call, since ticking the box changes it while the window is
    // open.
    const auto title = [&] { return w->DBGridEh1->columns()[w->DBGridEh1->columnOf("DWMC")].title; };
    EXPECT_FALSE(w->CheckBox1->isChecked());
    EXPECT_EQ(w->CheckBox1->text(), QStringLiteral("按调拨单汇总"));
    EXPECT_EQ(title(), QStringLiteral("购货单位"));

    // A partner condition is taken for sales.
    w->Conditions = {{QStringLiteral("往来单位"), QStringLiteral("属于"), QStringLiteral("甲"), QStringLiteral("K01")}};
    w->tbHZClick();
    // K01 is the partner of X1, which has two lines, so its number comes twice and X2 is left out.
    EXPECT_EQ(column(*w, "ID"), QStringList({"X1", "X1"}));
    EXPECT_EQ(column(*w, "DWMC"), QStringList({"甲", "甲"}));

    // Ticked: the title follows at once, the rows stay until 汇总, which refuses the condition
    // and leaves them.
    w->CheckBox1->click();
    EXPECT_EQ(title(), QStringLiteral("配送门店"));
    // The column description and the model's header are checked separately, because the view
    // paints the latter.
    EXPECT_EQ(w->DBGridEh1->view()->model()->headerData(w->DBGridEh1->columnOf("DWMC"), Qt::Horizontal).toString(),
              QStringLiteral("配送门店"));
    EXPECT_EQ(w->rows().count(), 2);
    prompter.clear();
    w->tbHZClick();
    // Exactly one message is expected, so the refusal comes before any query that could add
    // another or replace the rows.
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_EQ(prompter.last().text, QStringLiteral("按调拨单汇总时，查询条件中不能有[往来单位]的限制条件！"));
    EXPECT_EQ(prompter.last().caption, QStringLiteral("提示："));
    EXPECT_EQ(prompter.last().flags & mb::IconWarning, mb::IconWarning);
    EXPECT_TRUE(w->queried());
    EXPECT_EQ(column(*w, "ID"), QStringList({"X1", "X1"}));

    // Without it the transfers come: the receiving department under the renamed title.
    w->Conditions.clear();
    prompter.clear();
    w->tbHZClick();
    EXPECT_TRUE(prompter.texts().isEmpty());
    EXPECT_EQ(column(*w, "ID"), QStringList{"T1"});
    EXPECT_EQ(column(*w, "DWMC"), QStringList{QStringLiteral("分店九")});
    // The fixture stores no quality state for the transfer line, yet 合格 is expected in the row.
    EXPECT_EQ(column(*w, "ZLZK"), QStringList{QStringLiteral("合格")});
    EXPECT_EQ(title(), QStringLiteral("配送门店"));
    // The sending department filters them.
    w->DBLookupComboboxEh_BM->setCurrentIndex(w->DBLookupComboboxEh_BM->findData("0101"));
    w->tbHZClick();
    // T1 was sent by 01, so picking 0101 leaves nothing. The check also shows that a query with no
    // hits empties the grid, unlike the refused one above.
    EXPECT_EQ(w->rows().count(), 0);

    w->CheckBox1->click();
    EXPECT_EQ(title(), QStringLiteral("购货单位"));
    w->tbHZClick();
    // The department 0101 is still picked from the step before, so back among the sales only X2
    // remains.
    EXPECT_EQ(column(*w, "ID"), QStringList{"X2"});
    w->close();
}

TEST_P(SalesRecordWindowTest, ThePrescriptionRecordFiltersByItsOwnControlsWithStaffListsAndAFooter)
{
    testkit::ChildTabs tabs(*dm);
    auto* w = qobject_cast<TFormGSP_CFYXSJL_List*>(open("CFYXSJL"));
    ASSERT_NE(w, nullptr);
    shown(*w);
    EXPECT_EQ(w->tbBL, w->findChild<QPushButton*>("tbBL"));
    const auto offers = [](QComboBox* box) {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
        return out;
    };
    // 全部: the post's employees of every department; one department: its own alone.
    EXPECT_EQ(offers(w->ComboBox_CFYS), (QStringList{"王医生", "钱医生"}));
    EXPECT_EQ(offers(w->ComboBox_SFYS), QStringList{"李药师"});
    EXPECT_TRUE(offers(w->ComboBox_TPRY).isEmpty());
    // The box starts blank although it has entries, so the first query is not limited to the first
    // doctor in the list.
    EXPECT_TRUE(w->ComboBox_CFYS->currentText().isEmpty());
    w->DBLookupComboboxEh_BM->setCurrentIndex(w->DBLookupComboboxEh_BM->findData("01"));
    // 钱医生 drops out because he belongs to 0101. The staff list takes the picked department
    // exactly, while the query below also takes the departments under it.
    EXPECT_EQ(offers(w->ComboBox_CFYS), QStringList{"王医生"});

    // The department and those under it; the sum and "合计" in the footer.
    w->tbHZClick();
    // The ID column here holds the prescription number, not that of the sale. Both come for
    // department 01, as X2 was sold in 0101 under it.
    EXPECT_EQ(column(*w, "ID"), (QStringList{"P2", "P1"}));
    const int rq = w->DBGridEh1->columnOf("RQ");
    const int yjs = w->DBGridEh1->columnOf("YJS");
    EXPECT_EQ(w->DBGridEh1->footerText(rq), QStringLiteral("合计"));
    // 12.5 from X2 and 30 from X1. The text is converted to a number so that its formatting does
    // not matter.
    EXPECT_EQ(w->DBGridEh1->footerText(yjs).toDouble(), 42.5) << w->DBGridEh1->footerText(yjs).toStdString();

    // A typed doctor not offered is taken as typed.
    typeInto(w->ComboBox_CFYS->lineEdit(), QStringLiteral("钱医生"));
    w->tbHZClick();
    // 钱医生 is no longer in the list for 01, yet P2, the prescription he signed, is found.
    EXPECT_EQ(column(*w, "ID"), QStringList{"P2"});
    EXPECT_EQ(w->reportValue(QStringLiteral("处方医师"))->toString(), QStringLiteral("钱医生"));
    // A staff box left blank gives the report an empty value, and the start date is passed with
    // its midnight time.
    EXPECT_EQ(w->reportValue(QStringLiteral("审方药师"))->toString(), QString());
    EXPECT_EQ(w->reportValue(QStringLiteral("起始日期"))->toString(), "2026-06-01 00:00:00");
    // Blanked again so that the doctor does not narrow the queries that follow.
    w->ComboBox_CFYS->setEditText(QString());

    // The medicine box: a code or initials, several to choose from, none found.
    testkit::PickerScript matches("TFormShowYP");
    // Row counts from zero: for XKTK the candidates are m1 and m2, and row 1 takes m2.
    matches.result = {{"Row", 1}};
    const struct {
        const char* typed;
        const char* code;
        const char* name;
        int lists;
        const char* message;
    } cases[] = {
        {"g1", "g1", "感康", 0, nullptr},
        {"AMX", "d1", "阿莫西林", 0, nullptr},
        {"XKTK", "m2", "新康泰克缓释", 1, nullptr},
        {"zzz", "zzz", "新康泰克缓释", 0, "无符合条件的药品！"},
    };
    // The cases share one window and depend on their order. The last, zzz, finds nothing and
    // leaves the name of the case before it, 新康泰克缓释, on display.
    for (const auto& c : cases) {
        prompter.clear();
        matches.runs = 0;
        typeInto(w->Edit_YPBM, QString::fromUtf8(c.typed));
        EXPECT_EQ(w->Edit_YPBM->text(), QString::fromLatin1(c.code)) << c.typed;
        EXPECT_EQ(w->stYPMC->text(), QString::fromUtf8(c.name)) << c.typed;
        EXPECT_EQ(matches.runs, c.lists) << c.typed;
        EXPECT_EQ(prompter.texts(), c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList()) << c.typed;
    }
    // The unknown text stays and finds no sale.
    w->tbHZClick();
    EXPECT_EQ(w->rows().count(), 0);

    testkit::PickerScript picker("TFormChoiceYP");
    // Stands in for the operator's choice by writing the code into the request. The window must
    // then fill in both the code and the name.
    picker.act = [](Pickers::Request& r) { *r.codes = QStringList{"g1"}; };
    w->btCode->click();
    EXPECT_TRUE(picker.args.value("Single").toBool());
    EXPECT_EQ(picker.args.value("Option1").toString(), QString());
    EXPECT_EQ(w->Edit_YPBM->text(), "g1");
    EXPECT_EQ(w->stYPMC->text(), QStringLiteral("感康"));
    w->tbHZClick();
    // The only g1 line is on X1, whose prescription is P1.
    EXPECT_EQ(column(*w, "ID"), QStringList{"P1"});

    // Text filters.
    w->Edit_YPBM->clear();
    typeInto(w->Edit_CustomerName, QStringLiteral("四"));
    w->tbHZClick();
    // 四 is only part of the name 李四, so the customer filter matches inside the name.
    EXPECT_EQ(column(*w, "ID"), QStringList{"P2"});
    typeInto(w->Edit_BillNo, "P1");
    w->tbHZClick();
    // The filters apply together: P1 belongs to 张三, so with 四 still in the customer box nothing
    // fits.
    EXPECT_EQ(w->rows().count(), 0);
    w->close();
}

// No PickerScript is set up here, so neither the match list nor the picker has anything behind it.
// Each attempt must give one message and leave the name blank.
TEST_P(SalesRecordWindowTest, AMedicineMatchListOrPickerNotProvidedIsNamed)
{
    testkit::ChildTabs tabs(*dm);
    auto* w = qobject_cast<TFormGSP_CFYXSJL_List*>(open("CFYXSJL"));
    ASSERT_NE(w, nullptr);
    shown(*w);
    prompter.clear();
    // XKTK is used because it fits two medicines and so needs the match list; a code with a single
    // hit would never ask for it.
    typeInto(w->Edit_YPBM, "XKTK");
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_TRUE(prompter.last().text.contains(QStringLiteral("窗口尚未提供"))) << prompter.last().text.toStdString();
    EXPECT_TRUE(w->stYPMC->text().isEmpty());
    prompter.clear();
    w->btCode->click();
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_TRUE(prompter.last().text.contains(QStringLiteral("窗口尚未提供"))) << prompter.last().text.toStdString();
    w->close();
}

// TEST_P bodies run only once the suite is instantiated, so this line is what makes the tests
// above execute.
INSTANTIATE_BOTH_KINDS(SalesRecordWindowTest);

}  // namespace
