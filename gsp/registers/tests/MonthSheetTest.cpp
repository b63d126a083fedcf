// The monthly temperature and humidity sheet: its month generated or read, the recorder filled as
// values are entered, saved and deleted whole, and two workstations saving one generated month.
#include "GSP_WSDJLBForm.h"

#include "ChildTabs.h"
#include "DataModuleTest.h"
#include "LockMeeting.h"
#include "OpenedUrls.h"
#include "PdfText.h"
#include "db/Db.h"
#include "print/CurrentPrinter.h"
#include "print/PreviewForm.h"
#include "session/DMForm.h"
#include "ui/DataGrid.h"
#include "ui/XlsxReader.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace gsp;

class MonthSheetTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->SessionDate = QDate(2026, 4, 15);
        dm->OperatorDept = "01";
        dm->OperatorName = QStringLiteral("王五");
        db::exec(conn(), "insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG) values ('01', '本店', '*', 0, '自营', 'T'), "
                         "('02', '二店', '*', 0, '自营', 'T')");
    }
    int stored(int year, int month, const char* dept)
    {
        return db::scalar(conn(), "select count(*) from GSP_WSDJLB where N=:n and Y=:y and BMBM=:bm",
                          {{"n", year}, {"y", month}, {"bm", dept}})
            .toInt();
    }
    // 汇总 of a month of a department in the window.
    static void show(TFormGSP_WSDJLB_List& w, const char* year, int month, const char* dept)
    {
        w.ComboBox1->setEditText(year);
        w.months->button(month)->setChecked(true);
        w.DBLookupComboboxEh_BM->setCurrentIndex(w.DBLookupComboboxEh_BM->findData(dept));
        w.tbHZClick();
    }
    QTemporaryDir dir;
    QModelIndex cell(TFormGSP_WSDJLB_List& w, int row, const char* column)
    {
        return w.DBGridEh1->model()->index(row, w.sheet().rows().columnIndex(column));
    }
};

TEST_P(MonthSheetTest, AMonthWithoutRowsIsGeneratedDayByDayAndClosingAsks)
{
    testkit::ChildTabs tabs(*dm);
    auto* w = new TFormGSP_WSDJLB_List(nullptr, *dm);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("温湿度记录表"));
    EXPECT_EQ(w->ComboBox1->count(), 6);
    EXPECT_EQ(w->ComboBox1->currentText(), "2026");
    EXPECT_EQ(w->ComboBox1->itemText(5), "2021");
    EXPECT_EQ(w->selectedMonth(), 4);
    EXPECT_EQ(w->DBLookupComboboxEh_BM->currentData().toString(), "01");
    EXPECT_EQ(w->DBLookupComboboxEh_BM->findData("%"), -1) << "no 全部";
    EXPECT_EQ(w->sheet().rows().count(), 0) << "nothing before 汇总";
    EXPECT_EQ(w->DBGridEh1->frozenColumns(), 1);
    EXPECT_EQ(w->DBGridEh1->titleLevels(), 3);

    const struct {
        const char* year;
        int month;
        int days;
    } months[] = {{"2024", 2, 29}, {"2023", 2, 28}, {"2026", 4, 30}, {"2025", 12, 31}};
    for (const auto& m : months) {
        show(*w, m.year, m.month, "01");
        RowSet& rows = w->sheet().rows();
        ASSERT_EQ(rows.count(), m.days) << m.year << "-" << m.month;
        EXPECT_EQ(rows.value(m.days - 1, "R").toInt(), m.days);
        EXPECT_EQ(rows.value(0, "N").toInt(), QString(m.year).toInt());
        EXPECT_EQ(rows.value(0, "Y").toInt(), m.month);
        for (const char* tick : {"SW_CS_TF", "SW_CS_SW", "XW_CS_PQ", "XW_CS_JW"})
            EXPECT_EQ(rows.value(3, tick).toString(), "F") << tick;
        for (const char* reading : {"SW_JLSJ", "SW_KN_WD", "XW_TQZK", "XW_JLR"})
            EXPECT_TRUE(rows.value(3, reading).toString().isEmpty()) << reading;
        EXPECT_EQ(stored(QString(m.year).toInt(), m.month, "01"), 0);
    }
    prompter.answerNo();
    w->close();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("数据还没有保存，您确信要退出吗？")});
    EXPECT_EQ(prompter.last().caption, QStringLiteral("提示"));
    EXPECT_TRUE(w->isVisible() || !w->isHidden());
    prompter.answerYes();
    w->close();
}

TEST_P(MonthSheetTest, AValueEnteredIntoABlockNamesThatBlocksEmptyRecorder)
{
    testkit::ChildTabs tabs(*dm);
    auto* w = new TFormGSP_WSDJLB_List(nullptr, *dm);
    show(*w, "2026", 4, "01");
    QAbstractItemModel* model = w->DBGridEh1->model();
    RowSet& rows = w->sheet().rows();
    model->setData(cell(*w, 0, "SW_KN_WD"), "18", Qt::EditRole);
    EXPECT_EQ(rows.value(0, "SW_JLR").toString(), QStringLiteral("王五"));
    EXPECT_TRUE(rows.value(0, "XW_JLR").toString().isEmpty());
    // A tick set or cleared counts, in the other block.
    EXPECT_TRUE(w->DBGridEh1->setTicked(cell(*w, 1, "XW_CS_TF"), true));
    EXPECT_EQ(rows.value(1, "XW_CS_TF").toString(), "T");
    EXPECT_EQ(rows.value(1, "XW_JLR").toString(), QStringLiteral("王五"));
    EXPECT_TRUE(rows.value(1, "SW_JLR").toString().isEmpty());
    // A recorder typed first keeps its name; typing a recorder fills nothing else.
    model->setData(cell(*w, 2, "SW_JLR"), QStringLiteral("李四"), Qt::EditRole);
    model->setData(cell(*w, 2, "SW_TQZK"), QStringLiteral("晴"), Qt::EditRole);
    EXPECT_EQ(rows.value(2, "SW_JLR").toString(), QStringLiteral("李四"));
    EXPECT_TRUE(rows.value(2, "XW_JLR").toString().isEmpty());
    // The day itself belongs to no block.
    model->setData(cell(*w, 3, "R"), 4, Qt::EditRole);
    EXPECT_TRUE(rows.value(3, "SW_JLR").toString().isEmpty());
    EXPECT_TRUE(rows.value(3, "XW_JLR").toString().isEmpty());
    // The weather column offers its four words, typed text taken too.
    const GridColumn& weather = w->DBGridEh1->columns()[rows.columnIndex("SW_TQZK")];
    EXPECT_EQ(weather.pickList, (QStringList{"阴", "晴", "雨", "雪"}));
    EXPECT_EQ(weather.title, QStringLiteral("上午|天气状况"));
    EXPECT_TRUE(w->DBGridEh1->columns()[rows.columnIndex("XW_CS_SW")].tick);
    EXPECT_EQ(w->DBGridEh1->columns()[rows.columnIndex("XW_KN_SD")].title, QStringLiteral("下午|库内|相对湿度%"));
    prompter.answerYes();
    w->close();
}

// The month has its days: no key of the grid adds or removes one.
TEST_P(MonthSheetTest, TheGridNeitherAddsNorRemovesADay)
{
    testkit::ChildTabs tabs(*dm);
    auto* w = new TFormGSP_WSDJLB_List(nullptr, *dm);
    w->window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w->window()));
    show(*w, "2026", 4, "01");
    QTableView* view = w->DBGridEh1->view();
    view->setFocus();
    view->setCurrentIndex(cell(*w, 29, "SW_JLSJ"));
    for (const auto& [key, modifiers] : {std::pair{Qt::Key_Down, Qt::NoModifier}, std::pair{Qt::Key_Insert, Qt::NoModifier},
                                         std::pair{Qt::Key_Delete, Qt::ControlModifier}}) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
        EXPECT_EQ(w->sheet().rows().count(), 30) << key;
    }
    EXPECT_EQ(view->currentIndex().row(), 29);
    prompter.answerYes();
    w->close();
}

// Cells only looked at: an editor opened on a stored month's cell and closed again, by the grid's
// commit, Enter or leaving the cell, names no recorder and leaves nothing to save; typing does.
TEST_P(MonthSheetTest, AnEditorClosedUnchangedNamesNoRecorder)
{
    testkit::ChildTabs tabs(*dm);
    auto* w = new TFormGSP_WSDJLB_List(nullptr, *dm);
    w->window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w->window()));
    show(*w, "2026", 4, "01");
    w->DBGridEh1->model()->setData(cell(*w, 0, "XW_KN_WD"), "18", Qt::EditRole);
    w->tbSaveClick();
    prompter.clear();
    show(*w, "2026", 4, "01");
    ASSERT_FALSE(w->sheet().rows().HasPendingUpdates());
    QTableView* view = w->DBGridEh1->view();
    RowSet& rows = w->sheet().rows();
    // An empty reading, the weather's pick list and a stored reading of the other block.
    const struct {
        int row;
        const char* column;
        const char* recorder;
    } cells[] = {{2, "SW_KN_WD", "SW_JLR"}, {3, "SW_TQZK", "SW_JLR"}, {0, "XW_KN_WD", nullptr}, {4, "XW_JLSJ", "XW_JLR"}};
    const std::function<void()> closings[] = {
        [&] { w->DBGridEh1->commitEdit(); },
        [&] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); },
        [&] {
            view->setFocus();
            view->setCurrentIndex(cell(*w, 10, "R"));
        },
    };
    for (const auto& c : cells)
        for (const auto& close : closings) {
            view->setFocus();
            view->setCurrentIndex(cell(*w, c.row, c.column));
            view->edit(cell(*w, c.row, c.column));
            QApplication::processEvents();
            ASSERT_FALSE(view->hasFocus()) << "an editor on " << c.column;
            close();
            QApplication::processEvents();
            if (c.recorder) {
                EXPECT_TRUE(rows.value(c.row, c.recorder).toString().isEmpty()) << c.column;
            }
            EXPECT_FALSE(rows.HasPendingUpdates()) << c.column;
        }
    EXPECT_EQ(rows.value(0, "XW_JLR").toString(), QStringLiteral("王五"));
    w->close();
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join('|').toStdString();
    EXPECT_FALSE(w->isVisible());

    // Typed into, the cell is an entry: its block's recorder is named.
    w = new TFormGSP_WSDJLB_List(nullptr, *dm);
    w->window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w->window()));
    show(*w, "2026", 4, "01");
    view = w->DBGridEh1->view();
    view->setFocus();
    view->setCurrentIndex(cell(*w, 2, "SW_KN_WD"));
    view->edit(cell(*w, 2, "SW_KN_WD"));
    QTest::keyClicks(QApplication::focusWidget(), "17");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(w->sheet().rows().value(2, "SW_KN_WD").toString(), "17");
    EXPECT_EQ(w->sheet().rows().value(2, "SW_JLR").toString(), QStringLiteral("王五"));
    prompter.answerYes();
    w->close();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("数据还没有保存，您确信要退出吗？")});
}

// Nothing is read before 汇总 (the window opens with its table gone); a 汇总 that fails or stops
// leaves no month behind that 删除 could take, and a delete empties the grid before 汇总 runs
// again. Enter in the boxes above the grid moves on and Esc closes nothing.
TEST_P(MonthSheetTest, OnlyAMonthShownCanBeDeleted)
{
    testkit::ChildTabs tabs(*dm);
    db::exec(conn(), "alter table GSP_WSDJLB rename to GSP_WSDJLB_AWAY");
    auto* w = new TFormGSP_WSDJLB_List(nullptr, *dm);
    EXPECT_EQ(w->DBGridEh1->titleLevels(), 3);
    EXPECT_EQ(w->sheet().rows().count(), 0);
    EXPECT_EQ(w->DBGridEh1->columns().size(), 4 + 30);
    w->ComboBox1->setEditText("2026");
    w->months->button(4)->setChecked(true);
    EXPECT_THROW(w->tbHZClick(), db::DbError);
    db::exec(conn(), "alter table GSP_WSDJLB_AWAY rename to GSP_WSDJLB");
    EXPECT_FALSE(w->sheet().month().shown());
    EXPECT_EQ(w->sheet().rows().count(), 0);
    EXPECT_EQ(w->DBGridEh1->model()->rowCount(), 0);
    EXPECT_TRUE(w->SheetYear.isEmpty());
    w->tbDeleteClick();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("请先汇总！")});
    prompter.clear();

    // Deleted, then 汇总 stops at the year: the grid is empty and there is no month to delete.
    show(*w, "2026", 4, "01");
    w->DBGridEh1->model()->setData(cell(*w, 0, "SW_KN_WD"), "18", Qt::EditRole);
    w->tbSaveClick();
    ASSERT_EQ(stored(2026, 4, "01"), 30);
    w->ComboBox1->setEditText("20x6");
    prompter.clear();
    prompter.answerYes();
    w->tbDeleteClick();
    EXPECT_EQ(stored(2026, 4, "01"), 0);
    EXPECT_EQ(prompter.texts().value(1), QStringLiteral("删除成功！"));
    EXPECT_EQ(prompter.texts().value(2), QStringLiteral("[年度]不是有效的年份！"));
    EXPECT_EQ(w->sheet().rows().count(), 0);
    EXPECT_EQ(w->DBGridEh1->model()->rowCount(), 0);
    EXPECT_FALSE(w->sheet().month().shown());
    EXPECT_TRUE(w->SheetYear.isEmpty());
    prompter.clear();
    w->tbDeleteClick();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("请先汇总！")});

    w->window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w->window()));
    w->ComboBox1->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QWidget* focus = QApplication::focusWidget();
    EXPECT_TRUE(focus && focus != w->ComboBox1 && !w->ComboBox1->isAncestorOf(focus)) << "moved on";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_TRUE(w->isVisible());
    w->close();
}

TEST_P(MonthSheetTest, ASavedMonthIsReadBackAndADeleteRemovesOnlyTheMonthShown)
{
    db::exec(conn(), "insert into GSP_WSDJLB (N, Y, R, BMBM, SW_CS_TF) values (2026, 4, 1, '02', 'T')");
    testkit::ChildTabs tabs(*dm);
    auto* w = new TFormGSP_WSDJLB_List(nullptr, *dm);
    // Before any 汇总 there is no month to delete.
    w->tbDeleteClick();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("请先汇总！")});
    prompter.clear();

    show(*w, "2026", 4, "01");
    QAbstractItemModel* model = w->DBGridEh1->model();
    model->setData(cell(*w, 4, "XW_KN_WD"), "21.5", Qt::EditRole);
    w->tbSaveClick();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("保存成功！")});
    EXPECT_FALSE(w->sheet().rows().HasPendingUpdates());
    EXPECT_EQ(stored(2026, 4, "01"), 30);
    // 汇总 again shows the stored rows, generating nothing; unsaved edits go without a question.
    model->setData(cell(*w, 5, "XW_KN_WD"), "9", Qt::EditRole);
    prompter.clear();
    show(*w, "2026", 4, "01");
    EXPECT_TRUE(prompter.texts().isEmpty());
    EXPECT_FALSE(w->sheet().rows().HasPendingUpdates());
    EXPECT_EQ(w->sheet().rows().value(4, "XW_KN_WD").toString(), "21.5");
    EXPECT_EQ(w->sheet().rows().value(4, "XW_JLR").toString(), QStringLiteral("王五"));
    EXPECT_TRUE(w->sheet().rows().value(5, "XW_KN_WD").toString().isEmpty());
    // An edit of a stored month is saved as a change.
    model->setData(cell(*w, 5, "SW_JLSJ"), "8:30", Qt::EditRole);
    prompter.clear();
    w->tbSaveClick();
    EXPECT_EQ(db::scalar(conn(), "select SW_JLSJ from GSP_WSDJLB where N=2026 and Y=4 and R=6 and BMBM='01'").toString(),
              "8:30");
    EXPECT_EQ(stored(2026, 4, "01"), 30);

    // The department box changed after 汇总: the month shown goes, the other department's stays.
    w->DBLookupComboboxEh_BM->setCurrentIndex(w->DBLookupComboboxEh_BM->findData("02"));
    w->months->button(5)->setChecked(true);
    prompter.clear();
    prompter.answerNo();
    w->tbDeleteClick();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("您确信要删除本月温湿度记录记录吗?")});
    EXPECT_EQ(stored(2026, 4, "01"), 30);
    prompter.clear();
    prompter.answerYes();
    w->tbDeleteClick();
    EXPECT_EQ(prompter.texts(), (QStringList{QStringLiteral("您确信要删除本月温湿度记录记录吗?"), QStringLiteral("删除成功！")}));
    EXPECT_EQ(stored(2026, 4, "01"), 0);
    EXPECT_EQ(stored(2026, 4, "02"), 1);
    // Then 汇总 with the selections as they are now: May of 二店, generated.
    EXPECT_EQ(w->sheet().month().month, 5);
    EXPECT_EQ(w->sheet().month().department, "02");
    EXPECT_EQ(w->sheet().rows().count(), 31);
    prompter.answerYes();
    w->close();
}

TEST_P(MonthSheetTest, AFailedSaveKeepsEveryEntry)
{
    testkit::ChildTabs tabs(*dm);
    auto* w = new TFormGSP_WSDJLB_List(nullptr, *dm);
    show(*w, "2026", 4, "01");
    // A reading too long for its column: refused before anything is written.
    w->DBGridEh1->model()->setData(cell(*w, 0, "SW_KN_WD"), QString(300, u'9'), Qt::EditRole);
    w->DBGridEh1->model()->setData(cell(*w, 1, "SW_KN_WD"), "17", Qt::EditRole);
    w->tbSaveClick();
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_TRUE(prompter.last().text.startsWith(QStringLiteral("保存失败！"))) << prompter.last().text.toStdString();
    EXPECT_EQ(stored(2026, 4, "01"), 0);
    EXPECT_EQ(w->sheet().rows().count(), 30);
    EXPECT_EQ(w->sheet().rows().value(1, "SW_KN_WD").toString(), "17");
    EXPECT_TRUE(w->sheet().rows().HasPendingUpdates());
    w->DBGridEh1->model()->setData(cell(*w, 0, "SW_KN_WD"), "16", Qt::EditRole);
    prompter.clear();
    w->tbSaveClick();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("保存成功！")});
    EXPECT_EQ(stored(2026, 4, "01"), 30);
    w->close();
}

// Two workstations generated the same month and save it at once: one set of day rows is stored,
// the other is refused with the reason and keeps its entries.
TEST_P(MonthSheetTest, TwoWorkstationsSavingOneGeneratedMonthStoreOneSetOfDays)
{
    std::unique_ptr<MonthSheet> sheets[2];
    std::unique_ptr<db::Connection> connections[2];
    for (int i = 0; i < 2; ++i) {
        connections[i] = database().connect();
        sheets[i] = std::make_unique<MonthSheet>(*connections[i]);
        EXPECT_TRUE(sheets[i]->Load({2026, 2, "01"}));
        sheets[i]->rows().setValue(i, "SW_KN_WD", QString::number(10 + i));
    }
    auto save = [&](int i) {
        return [&, i](db::Connection&) -> QString {
            try {
                sheets[i]->Save();
                return {};
            } catch (const db::DbError& e) {
                return e.message();
            }
        };
    };
    const auto out = testkit::MeetAtHeldRow(
        database(),
        [](db::Connection& c) {
            db::scalar(c, QStringLiteral("select BM from BM_BM where BM='01'") + c.dialect().forUpdate());
        },
        save(0), save(1));
    const QStringList outcomes{out.first, out.second};
    EXPECT_EQ(outcomes.count(QString()), 1) << outcomes.join('|').toStdString();
    EXPECT_EQ(outcomes.count(QStringLiteral("本月记录已由其他用户保存，请重新汇总！")), 1) << outcomes.join('|').toStdString();
    EXPECT_EQ(stored(2026, 2, "01"), 28);
    const int refused = out.first.isEmpty() ? 1 : 0;
    EXPECT_TRUE(sheets[refused]->rows().HasPendingUpdates());
    EXPECT_EQ(sheets[refused]->rows().value(refused, "SW_KN_WD").toString(), QString::number(10 + refused));
    EXPECT_EQ(db::scalar(conn(), "select SW_KN_WD from GSP_WSDJLB where N=2026 and Y=2 and BMBM='01' and R=:r",
                         {{"r", 2 - refused}})
                  .toString(),
              QString::number(11 - refused));
}

// The plain print heads its pages with the year and month of the last 汇总; a template hears the
// sheet's variables; the export leads with the year and month and leaves the department out.
TEST_P(MonthSheetTest, PrintAndExportCarryTheMonthShown)
{
    report::CurrentPrinter().outputFile = dir.filePath("out.pdf");
    const auto printer = qScopeGuard([] { report::CurrentPrinter() = report::PrinterChoice(); });
    testkit::ChildTabs tabs(*dm);
    auto* w = new TFormGSP_WSDJLB_List(nullptr, *dm);
    show(*w, "2024", 2, "01");
    w->DBGridEh1->model()->setData(cell(*w, 0, "SW_KN_WD"), "18", Qt::EditRole);
    w->tbSaveClick();
    // The selections change after 汇总: what is printed is the month shown.
    w->ComboBox1->setEditText("2025");
    w->months->button(7)->setChecked(true);
    const QString pdf = dir.filePath("out.pdf");
    testkit::onNextModal([](QWidget* m) {
        auto* preview = qobject_cast<report::TFormReportPreview*>(m);
        ASSERT_NE(preview, nullptr);
        preview->Print(false);
        preview->reject();
    });
    w->tbPrintClick();
    ASSERT_TRUE(QFile::exists(pdf));
    const QString plain = testkit::PdfPageTexts(pdf).join("\f");
    for (const QString& text : {QStringLiteral("温湿度记录表"), QStringLiteral("年度:2024月份:2"), QStringLiteral("第1页")})
        EXPECT_TRUE(plain.contains(text)) << text.toStdString() << "\n" << plain.toStdString();
    EXPECT_EQ(w->reportValue(QStringLiteral("年度"))->toString(), "2024");
    EXPECT_EQ(w->reportValue(QStringLiteral("月份"))->toString(), "2");
    EXPECT_EQ(w->reportValue(QStringLiteral("部门"))->toString(), w->DBLookupComboboxEh_BM->currentText());

    const QString file = dir.filePath("sheet.xlsx");
    testkit::OpenedUrls opened({"file"});
    testkit::onNextModal([&](QWidget* d) { testkit::acceptFile(qobject_cast<QFileDialog*>(d), file); });
    w->tbDCClick();
    XlsxWorkbook book;
    QString error;
    ASSERT_TRUE(book.Open(file, error)) << error.toStdString();
    XlsxTable sheet;
    ASSERT_TRUE(book.ReadSheet(book.SheetNames().value(0), sheet, error)) << error.toStdString();
    ASSERT_EQ(sheet.Rows.size(), 30);  // the titles and the 29 days
    QStringList titles;
    for (const QVariant& v : sheet.Rows[0])
        titles << v.toString();
    EXPECT_EQ(titles.value(0), QStringLiteral("年度"));
    EXPECT_EQ(titles.value(1), QStringLiteral("月份"));
    EXPECT_EQ(titles.value(2), QStringLiteral("日期"));
    EXPECT_EQ(titles.size(), 3 + 30) << titles.join(',').toStdString();
    EXPECT_EQ(sheet.Rows[1].value(0).toInt(), 2024);
    w->close();
}

INSTANTIATE_BOTH_KINDS(MonthSheetTest);

}  // namespace
