/*
 * Drives the label window and the price tag window through their buttons, handlers, grid, hot keys
 * and scan box, and checks the outcome in SQL_TMDY, in the database and in the text of the printed
 * PDF. The fixture lays down a small pharmacy, open() shows a label window on it, and type() edits
 * a cell through the grid's model. Messages and questions land in prompter, whose answer is set
 * before the click that asks. Prints go to a file through the shared report::CurrentPrinter(),
 * which has to be put back afterwards, and pdftotext has to be installed to read them.
 */
#include "print/PrintLabelForms.h"

#include "ChildTabs.h"
#include "DataModuleTest.h"
#include "FakePickers.h"
#include "base/IniFile.h"
#include "db/Db.h"
#include "ui/DataGrid.h"
#include "print/CurrentPrinter.h"
#include "print/ReportEngine.h"
#include "print/ShippedFormats.h"
#include "print/TemplateStore.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QComboBox>
#include <QPointer>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Two departments' stock, a department price, and medicines with and without a maker's barcode.
class PrintLabelFormTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        // Runs first, because dm and conn() are used right after it. The operator code and
        // department set below decide whose saved list a window opens and which department it
        // starts with.
        DataModuleTest::prepare();
        tabs = std::make_unique<testkit::ChildTabs>(*dm);
        dm->OperatorCode = "0001";
        dm->OperatorDept = "01";
        // The departments are replaced outright, so the department box can be checked against
        // known entries: 03 is of another type than the two shops and must not be offered.
        db::exec(conn(), "delete from BM_BM");
        db::exec(conn(), "insert into BM_BM (BM, MC, CC, LX, QY_FLAG) values ('01', '本店', 0, '门店', 'T'), ('02', '二店', 0, '门店', 'T'), ('03', '诊室', 0, '科室', 'T')");
        db::exec(conn(), "insert into BM_YP (BM, MC, GG, TM, LB, JP, QY_FLAG, PFJ, LSJ, HYJ) values "
                         "('123', '阿司匹林', '0.1g', null, '01', 'ASPL', 'T', 1, 2, 3), "
                         "('124', '阿莫西林', '0.25g', '6901234567892', '01', 'AMXL', 'T', 4, 5, 6)");
        db::exec(conn(), "insert into KC_KCDTB (BMBM, CKBM, YPBM, SCPH, RKPH, KCSL, KYSL) values "
                         "('01', '01', '123', 'P1', '1', 5, 5.5), ('01', '01', '124', 'P', '2', 3, 3)");
        // Only 123 gets a department price. Its LSJ is 2 in BM_YP and 2.5 here, so a result shows
        // which of the two was used.
        db::exec(conn(), "insert into YP_PRICE (BMBM, YPBM, PFJ, LSJ, HYJ) values ('01', '123', 1.5, 2.5, 3.5)");
    }
    // The window has no parent, so the returned pointer owns it. It reads its settings and the
    // operator's saved list while opening: rows a test wants to find there must be in the database
    // before this call.
    std::unique_ptr<TFormPrintTM> open()
    {
        auto w = std::make_unique<TFormPrintTM>(nullptr, *dm);
        w->show();
        return w;
    }
    // Sends the text through setData, as a grid editor does, so the window's own checks run. False
    // means the text was refused.
    static bool type(TFormPrintTM& w, int row, const char* column, const QString& text)
    {
        RowSetModel* m = w.DBGridEh1->model();
        return m->setData(m->index(row, w.SQL_TMDY.columnIndex(column)), text, Qt::EditRole);
    }
    // A null TM and an empty one both come back as an empty string.
    QString barcodeOf(const char* code)
    {
        return db::scalar(conn(), "select TM from BM_YP where BM = :bm", {{"bm", code}}).toString();
    }
    void TearDown() override
    {
        // ChildTabs was built on the data module, so it goes before the base class tears its own
        // things down.
        tabs.reset();
        DataModuleTest::TearDown();
    }
    std::unique_ptr<testkit::ChildTabs> tabs;
};

// Follows one row from empty to saved. The medicine's barcode and the print list are written at
// different moments: the barcode as soon as it is typed, the row in YP_TMDY not before SaveList.
TEST_P(PrintLabelFormTest, ATypedCodeFillsTheRowAndATypedBarcodeReachesTheMedicineAtOnce)
{
    auto w = open();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("药品条码打印"));
    EXPECT_EQ(w->Department(), "01");
    EXPECT_EQ(w->DBLookupComboboxEh_BM->findData("03"), -1) << "no clinic departments";
    // The SQL pattern that matches everything, so a new window is not limited to one category.
    EXPECT_EQ(w->DBLookupComboboxEh_LB->currentData().toString(), "%");
    EXPECT_TRUE(w->CheckBox1->isChecked()) << "Limit defaults to true";
    w->DBNavigator1[4]->click();  // 插入
    ASSERT_EQ(w->SQL_TMDY.count(), 1);
    EXPECT_FALSE(type(*w, 0, "YPBM", "NOSUCH"));
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("无符合条件的药品！")});
    EXPECT_TRUE(w->SQL_TMDY.value(0, "YPMC").toString().isEmpty());

    // Lower case finds the initials ASPL, and a single match fills the row without offering a
    // list.
    type(*w, 0, "YPBM", "aspl");
    EXPECT_EQ(w->SQL_TMDY.value(0, "YPBM").toString(), "123");
    EXPECT_EQ(w->SQL_TMDY.value(0, "YPMC").toString(), QStringLiteral("阿司匹林"));
    // KYSL holds 5.5: the number of labels is whole, and the half is not rounded up to 6.
    EXPECT_EQ(w->SQL_TMDY.value(0, "SL").toInt(), 5) << "the available stock as a whole number";
    EXPECT_DOUBLE_EQ(w->SQL_TMDY.value(0, "LSJ").toDouble(), 2.5) << "the department's price";

    EXPECT_TRUE(type(*w, 0, "YPTM", "6900000000017"));
    EXPECT_EQ(barcodeOf("123"), "6900000000017") << "stored before any save";
    EXPECT_EQ(db::scalar(conn(), "select count(*) from YP_TMDY").toInt(), 0);
    prompter.clear();
    // Forty digits are refused with one message, and the barcode stored a moment ago has to
    // survive the refusal.
    EXPECT_FALSE(type(*w, 0, "YPTM", QString(40, u'7')));
    EXPECT_EQ(prompter.count(), 1) << "too wide for the medicine's barcode";
    EXPECT_EQ(barcodeOf("123"), "6900000000017");

    prompter.clear();
    // This save reports itself with a message; the saves made on the way by tbGenerateClick and
    // tbPrintClick show none.
    EXPECT_TRUE(w->SaveList(false));
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("保存成功！")});
    EXPECT_EQ(db::scalar(conn(), "select ID from YP_TMDY where XH = 1").toString(), "0001");
}

// Two windows in turn: the first builds, numbers and saves a list and is closed, the second has to
// find both the list and the cleared check box again.
TEST_P(PrintLabelFormTest, ExtractGenerateAndDeleteAll)
{
    {
        auto w = open();
        w->btGenerateClick();
        ASSERT_EQ(w->SQL_TMDY.count(), 1) << "the maker's barcode is skipped while ticked";
        EXPECT_EQ(w->SQL_TMDY.value(0, "YPBM").toString(), "123");
        // Clearing the box lets 124 through as well. The second extract adds both medicines to the
        // row already there, 1 + 2 = 3, so 123 is now listed twice.
        w->CheckBox1->setChecked(false);
        w->btGenerateClick();
        ASSERT_EQ(w->SQL_TMDY.count(), 3) << "appended, duplicates allowed";

        // No to the rules' question: nothing changes.
        prompter.answerNo();
        w->tbGenerateClick();
        ASSERT_EQ(prompter.count(), 1);
        EXPECT_TRUE(prompter.last().text.startsWith(QStringLiteral("条码生成规则：\r\r    1.条码由“20+药品编码+校验码”构成，共13位。")));
        EXPECT_EQ(prompter.last().flags, 0x124u);
        EXPECT_EQ(barcodeOf("123"), "");

        prompter.clear();
        prompter.answerYes();
        w->tbGenerateClick();
        // The code is filled with zeros on the right to ten characters, put after 20 and closed
        // with the EAN-13 check digit. For 123 the twelve digits 201230000000 weigh (2 + 1 + 3) +
        // 3 * 2 = 12, and 8 brings that to 20. Its two rows do not clash with each other.
        EXPECT_EQ(barcodeOf("123"), "2012300000008");
        // 124 had a maker's barcode, and the generated one replaces it.
        EXPECT_EQ(barcodeOf("124"), "2012400000007");
        // The one message is the question itself: no medicine was refused and the save stayed
        // quiet.
        EXPECT_EQ(prompter.count(), 1) << prompter.texts().join("|").toStdString();
        EXPECT_EQ(db::scalar(conn(), "select count(*) from YP_TMDY where ID = '0001'").toInt(), 3) << "saved silently";
        // Closing is what writes the Limit setting, so it has to come before the check of
        // IniDefault.
        w->close();
    }
    EXPECT_EQ(dm->IniDefault->ReadString("YPTM", "Limit", ""), "0") << "written at close";

    auto w = open();
    EXPECT_FALSE(w->CheckBox1->isChecked());
    ASSERT_EQ(w->SQL_TMDY.count(), 3);
    prompter.clear();
    prompter.answerNo();
    w->tbDeleteClick();
    EXPECT_EQ(prompter.last().text, QStringLiteral("您确信要删除全部药品吗?"));
    EXPECT_EQ(w->SQL_TMDY.count(), 3);
    prompter.answerYes();
    w->tbDeleteClick();
    EXPECT_EQ(prompter.last().text, QStringLiteral("删除成功！"));
    EXPECT_EQ(db::scalar(conn(), "select count(*) from YP_TMDY").toInt(), 0);
}

// Hot key 801 deletes the current row, except while the list stands at its beginning; Insert and
// Ctrl+Delete do nothing in the grid.
TEST_P(PrintLabelFormTest, HotKey801RespectsTheBeginningOfTheList)
{
    db::exec(conn(), "insert into YP_TMDY (ID, XH, YPBM, SL) values ('0001', 1, '123', 1), ('0001', 2, '124', 1), "
                     "('0001', 3, '123', 2)");
    auto w = open();
    ASSERT_EQ(w->SQL_TMDY.count(), 3);
    // AtBeginning() is a state of the list and not the same as standing on row 0, as the moves
    // below show.
    EXPECT_TRUE(w->AtBeginning());
    w->HotKey(801);
    EXPECT_EQ(w->SQL_TMDY.count(), 3) << "right after opening";
    // Down and up again ends on row 0 without being at the beginning, so this time the hot key
    // deletes: 123 goes and 124 moves up into row 0.
    w->DBNavigator1[2]->click();  // 下行
    w->DBNavigator1[1]->click();  // 上行, back onto the first row
    EXPECT_FALSE(w->AtBeginning());
    w->HotKey(801);
    ASSERT_EQ(w->SQL_TMDY.count(), 2);
    EXPECT_EQ(w->SQL_TMDY.value(0, "YPBM").toString(), "124");
    // The jump to the first row sets the beginning state again, unlike arriving there step by
    // step.
    w->DBNavigator1[3]->click();  // 尾行
    w->DBNavigator1[0]->click();  // 首行
    w->HotKey(801);
    EXPECT_EQ(w->SQL_TMDY.count(), 2) << "after a jump to the first row";
    w->DBNavigator1[2]->click();
    w->DBNavigator1[1]->click();
    // The first step up reaches row 0; the second finds no row above it, and that attempt puts the
    // list back at its beginning.
    w->DBNavigator1[1]->click();  // before the first row
    w->HotKey(801);
    EXPECT_EQ(w->SQL_TMDY.count(), 2);

    // The keys go straight to the view, so a grid with its own insert or delete handling would
    // change the count here.
    w->DBGridEh1->view()->setFocus();
    QTest::keyClick(w->DBGridEh1->view(), Qt::Key_Insert);
    QTest::keyClick(w->DBGridEh1->view(), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(w->SQL_TMDY.count(), 2);
}

// 打印[&P]: saved first, SL labels of each row to the run's printer (a PDF file here), then told.
TEST_P(PrintLabelFormTest, PrintSavesFirstAndPrintsEachRowsCopies)
{
    QTemporaryDir dir;
    const QString pdf = QDir(dir.path()).filePath("labels.pdf");
    // CurrentPrinter() returns a reference to a shared choice. This is a copy of it, taken before
    // the output file is changed and written back after the print, so that later prints do not go
    // to this test's folder.
    const report::PrinterChoice before = report::CurrentPrinter();
    report::CurrentPrinter().outputFile = pdf;
    // The shop prints its labels without preview.
    db::exec(conn(), "update GG_PZ set Preview = 'F' where ShortName = 'YPTM'");
    // A valid EAN-13 code: 400638133393 weighs 20 + 3 * 23 = 89, and the last digit 1 completes
    // 90. With it the print has no undrawable barcode to ask about.
    db::exec(conn(), "update BM_YP set TM = '4006381333931' where BM = '123'");
    auto w = open();
    w->CheckBox1->setChecked(false);
    w->btGenerateClick();
    ASSERT_EQ(w->SQL_TMDY.count(), 2);
    // Row 1 is 124. It stays in the list and is saved with it, but asks for no copies.
    w->SQL_TMDY.setValue(1, "SL", 0);
    prompter.clear();
    EXPECT_TRUE(w->tbPrintClick());
    report::CurrentPrinter() = before;
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("打印完成！")});
    EXPECT_EQ(db::scalar(conn(), "select count(*) from YP_TMDY where ID = '0001'").toInt(), 2) << "saved silently first";
    ASSERT_TRUE(QFileInfo(pdf).size() > 0);
    QProcess text;
    text.start("pdftotext", {pdf, "-"});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    // One name per label: the extract took SL from the stock, which gives 5.
    EXPECT_EQ(printed.count(QStringLiteral("阿司匹林")), 5) << printed.toStdString();
    EXPECT_EQ(printed.count(QStringLiteral("阿莫西林")), 0) << "SL 0 prints nothing";
}

// A barcode the symbol cannot carry would print a label without bars: the print names the
// medicine and prints the rest only when asked to; with nothing else left it prints nothing.
TEST_P(PrintLabelFormTest, LabelsWhoseBarcodeCannotBeDrawnAreNamedFirst)
{
    QTemporaryDir dir;
    const QString pdf = QDir(dir.path()).filePath("labels.pdf");
    const report::PrinterChoice before = report::CurrentPrinter();
    report::CurrentPrinter().outputFile = pdf;
    db::exec(conn(), "update GG_PZ set Preview = 'F' where ShortName = 'YPTM'");
    // Nine characters with a letter at the end cannot be an EAN-13 code, while 124 keeps a valid
    // one. So exactly one of the two rows is in question.
    db::exec(conn(), "update BM_YP set TM = '69012345X' where BM = '123'");
    auto w = open();
    w->CheckBox1->setChecked(false);
    w->btGenerateClick();
    ASSERT_EQ(w->SQL_TMDY.count(), 2);
    const QString named = QStringLiteral("阿司匹林（69012345X）");

    prompter.clear();
    prompter.answerNo();
    // No stops the whole print, the drawable labels of 124 included.
    EXPECT_FALSE(w->tbPrintClick());
    ASSERT_EQ(prompter.texts().size(), 1);
    EXPECT_TRUE(prompter.texts()[0].contains(named)) << prompter.texts()[0].toStdString();
    EXPECT_FALSE(prompter.texts()[0].contains(QStringLiteral("阿莫西林")));
    EXPECT_FALSE(QFileInfo::exists(pdf)) << "No: nothing printed";

    prompter.clear();
    prompter.answerYes();
    // Yes leaves out the labels of 123 and prints those of 124.
    EXPECT_TRUE(w->tbPrintClick());
    EXPECT_EQ(prompter.texts().last(), QStringLiteral("打印完成！"));
    QProcess text;
    text.start("pdftotext", {pdf, "-"});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_EQ(printed.count(QStringLiteral("阿司匹林")), 0) << printed.toStdString();
    EXPECT_GT(printed.count(QStringLiteral("阿莫西林")), 0);

    // Only blank labels: told, nothing printed, nothing asked.
    QFile::remove(pdf);
    // Now 123 cannot be drawn and 124 wants no copies, so nothing is left to print. The earlier
    // PDF was removed above, or the last check would find the old file.
    w->SQL_TMDY.setValue(1, "SL", 0);
    prompter.clear();
    EXPECT_FALSE(w->tbPrintClick());
    report::CurrentPrinter() = before;
    ASSERT_EQ(prompter.texts().size(), 1);
    EXPECT_TRUE(prompter.texts()[0].contains(named));
    EXPECT_FALSE(prompter.texts()[0].contains(QStringLiteral("是否打印其余药品")));
    EXPECT_FALSE(QFileInfo::exists(pdf));
}

// Price tags: scans add rows (an empty current row first), an extra barcode adds its medicine,
// every tag added is one; the print names each tag's shelf place, the department's first.
TEST_P(PrintLabelFormTest, PriceTagsTakeScansAndPrintShelfPlaces)
{
    // The extra barcode differs from the one in BM_YP, so a scan of it can lead to 124 only by way
    // of YP_YPDM.
    db::exec(conn(), "insert into YP_YPDM (YPTM, YPBM) values ('6970000000011', '124')");
    db::exec(conn(), "update BM_YP set HWBH = 'A-01' where BM in ('123', '124')");
    // 123 now has two shelf places, A-01 of its own and B-07 in department 01; 124 has just A-01.
    db::exec(conn(), "insert into YP_HWBH (BMBM, CKBM, YPBM, HWBH) values ('01', '01', '123', 'B-07')");
    auto w = std::make_unique<TFormPrintJQ>(nullptr, *dm);
    w->show();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("药品价签打印"));
    EXPECT_TRUE(w->CheckBox1->isChecked());
    EXPECT_FALSE(w->tbGenerate->isVisible());
    EXPECT_EQ(w->SQL_TMDY.columnIndex("YPTM"), -1);
    ASSERT_TRUE(w->Edit_TM);

    // The first scan uses this row and the other two append theirs, so three scans give three rows
    // and not four.
    w->DBNavigator1[4]->click();  // an empty row: the first scan fills it
    for (const char* scan : {"ASPL", "ASPL", "6970000000011"}) {
        w->Edit_TM->setText(scan);
        w->Edit_TMReturn();
        EXPECT_TRUE(w->Edit_TM->text().isEmpty());
    }
    ASSERT_EQ(w->SQL_TMDY.count(), 3);
    EXPECT_EQ(w->SQL_TMDY.value(0, "YPBM").toString(), "123");
    EXPECT_EQ(w->SQL_TMDY.value(1, "YPBM").toString(), "123") << "scanned twice: two rows";
    EXPECT_EQ(w->SQL_TMDY.value(2, "YPBM").toString(), "124") << "the extra barcode's medicine";
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(w->SQL_TMDY.value(r, "SL").toInt(), 1);
    EXPECT_EQ(w->DBEdit_YPMC->text(), QStringLiteral("阿莫西林"));
    w->Edit_TM->setText("NOSUCH");
    w->Edit_TMReturn();
    // A scan that finds nothing also must not leave an empty row behind.
    EXPECT_EQ(w->SQL_TMDY.count(), 3) << "nothing found leaves the list";
    EXPECT_EQ(barcodeOf("124"), "6901234567892") << "tags never touch barcodes";

    // Extract: every enabled medicine while the box is cleared.
    w->CheckBox1->setChecked(false);
    w->btGenerateClick();
    // Three scanned rows plus both enabled medicines; those already listed are added again.
    EXPECT_EQ(w->SQL_TMDY.count(), 5);

    QTemporaryDir dir;
    const QString pdf = QDir(dir.path()).filePath("tags.pdf");
    const report::PrinterChoice before = report::CurrentPrinter();
    report::CurrentPrinter().outputFile = pdf;
    db::exec(conn(), "update GG_PZ set Preview = 'F' where ShortName = 'YPJQ'");
    prompter.clear();
    EXPECT_TRUE(w->tbPrintClick());
    report::CurrentPrinter() = before;
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("打印完成！")});
    QProcess text;
    text.start("pdftotext", {pdf, "-"});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    // The five tags are 123 three times and 124 twice. Each tag of 123 shows B-07 in place of
    // A-01, and LSJ 2.50 in place of 2.
    EXPECT_EQ(printed.count(QStringLiteral("B-07")), 3) << printed.toStdString();
    EXPECT_EQ(printed.count(QStringLiteral("A-01")), 2);
    EXPECT_EQ(printed.count(QStringLiteral("2.50")), 3) << "the department's retail price";
    EXPECT_EQ(db::scalar(conn(), "select count(*) from YP_JQDY where ID = '0001'").toInt(), 5);
}

// Typed into the code cell by keys: a text that finds nothing is told and the cursor goes back to
// the code cell; several matches offer the match list, whose cancel goes back there too; a found
// one fills the row and Enter moves on to the next cell. On the tags the same.
TEST_P(PrintLabelFormTest, TypedCodesByKeys)
{
    db::exec(conn(), "insert into BM_YP (BM, MC, JP, QY_FLAG, LSJ) values ('125', '停用药', 'AXX', 'F', 9)");
    // Stands in for the match list: act sees the offered rows, ok says whether a choice is made,
    // and result names the chosen row.
    testkit::PickerScript matches("TFormShowYP");
    QStringList offered;
    matches.act = [&offered](Pickers::Request& r) {
        // act runs for each list shown, so the codes of an earlier one are dropped first.
        offered.clear();
        for (int i = 0; i < r.rows->count(); ++i)
            offered << r.rows->value(i, "BM").toString();
    };
    for (const bool tags : {false, true}) {
        SCOPED_TRACE(tags ? "tags" : "labels");
        std::unique_ptr<TPrintListForm> w;
        if (tags)
            w = std::make_unique<TFormPrintJQ>(nullptr, *dm);
        else
            w = std::make_unique<TFormPrintTM>(nullptr, *dm);
        // The tab's area stands for the main window: shown and active, so the focus can move.
        tabs->area.show();
        tabs->area.setCurrentWidget(w.get());
        w->show();
        QApplication::setActiveWindow(&tabs->area);
        w->DBNavigator1[4]->click();  // 插入
        QTableView* grid = w->DBGridEh1->view();
        const int code = w->DBGridEh1->columnOf("YPBM");
        // Types as a user would, so that focus, the cell editor and the Return key all take part;
        // type() above goes past them.
        const auto typeIntoCode = [&](const QString& text) {
            grid->setFocus();
            grid->setCurrentIndex(w->DBGridEh1->model()->index(0, code));
            // The first key opens the cell's editor, which takes the rest.
            QTest::keyClicks(grid, text.left(1));
            // With the editor open it holds the focus, not the grid. A text of one letter leaves
            // nothing to send here.
            QTest::keyClicks(QApplication::focusWidget(), text.mid(1));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            // Lets events queued by the Return key run before focus and cursor are checked.
            QCoreApplication::processEvents();
        };

        prompter.clear();
        typeIntoCode("NOSUCH");
        EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("无符合条件的药品！")});
        EXPECT_EQ(grid->currentIndex().column(), code) << "back to the code cell";
        EXPECT_TRUE(w->SQL_TMDY.value(0, "YPBM").toString().isEmpty());

        // "A" is in both enabled medicines' initials (and a disabled one's): the list offers the two.
        matches.ok = false;
        typeIntoCode("A");
        EXPECT_EQ(offered, (QStringList{"123", "124"}));
        EXPECT_EQ(grid->currentIndex().column(), code) << "cancelled: back to the code cell";
        EXPECT_TRUE(w->SQL_TMDY.value(0, "YPBM").toString().isEmpty());

        matches.ok = true;
        // Rows count from 0, so row 1 of the offered 123 and 124 is 124.
        matches.result = {{"Row", 1}};
        typeIntoCode("A");
        EXPECT_EQ(w->SQL_TMDY.value(0, "YPBM").toString(), "124") << "the chosen one";
        // A tag starts with one copy, a label row with the available stock, 3 for 124.
        EXPECT_EQ(w->SQL_TMDY.value(0, "SL").toInt(), tags ? 1 : 3);
        if (tags) {
            EXPECT_EQ(w->DBEdit_YPMC->text(), QStringLiteral("阿莫西林"));
        }
        // The tag list has no YPTM column, so the next cell after the code is the name there and
        // the barcode on the labels.
        EXPECT_EQ(grid->currentIndex().column(), w->DBGridEh1->columnOf(tags ? "YPMC" : "YPTM"))
            << "Enter moves on to the next cell";

        // Outside the grid Enter moves to the next control.
        w->DBLookupComboboxEh_BM->setFocus();
        QTest::keyClick(w->DBLookupComboboxEh_BM, Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), w->DBLookupComboboxEh_LB);
        w->close();
    }
}

// The print's values beyond the buffer's columns are the shared document values with no header:
// what needs a header prints empty, the rest as on a document; a tag's [HWBH] its shelf place.
TEST_P(PrintLabelFormTest, PrintValuesWithoutAHeader)
{
    db::exec(conn(), "update BM_YP set HWBH = 'A-01'");
    db::exec(conn(), "insert into YP_HWBH (BMBM, CKBM, YPBM, HWBH) values ('01', '01', '123', 'B-07')");
    // The shipped tag layout is cut down to one text object in its first band, and the same
    // template serves both formats, so differences in the print come from the windows.
    report::ReportTemplate t = PrintFormats::DefaultTagTemplate();
    t.bands[0].objects.clear();
    report::ReportObject o;
    o.kind = report::ObjectKind::Text;
    o.rect = QRectF(2, 2, 190, 10);
    o.text = QStringLiteral("<[SQL_MX.\"YPMC\"]|[HWBH]|[CZYBM]|[ZQHJ]|[QZ_ALL]|[BM_YP.\"GG\"]|[BM_BM.\"MC\"]|[SQL_ZB.\"ID\"]>");
    t.bands[0].objects << o;
    // One column across the page leaves room for the text object, which is 190 wide.
    t.bands[0].columns = 1;
    for (const char* format : {"YPTM", "YPJQ"})
        db::exec(conn(), "update GG_PZ set FileData = :d, AddDate = :t, Preview = 'F' where ShortName = :s",
                 {{"d", report::TemplateStore::Pack(t)}, {"t", QDateTime::currentDateTime()}, {"s", format}});
    QTemporaryDir dir;
    const report::PrinterChoice before = report::CurrentPrinter();
    // The eight fields keep their bars even when empty. For a tag they give the name, B-07,
    // operator 0001, two empty values, 0.1g from BM_YP, and two empty values for BM_BM and SQL_ZB.
    const struct {
        bool tags;
        QString want;
    } cases[] = {
        {false, QStringLiteral("<阿司匹林||0001|||0.1g||>")},  // HWBH is the tags' alone
        {true, QStringLiteral("<阿司匹林|B-07|0001|||0.1g||>")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tags ? "tags" : "labels");
        std::unique_ptr<TPrintListForm> w;
        if (c.tags)
            w = std::make_unique<TFormPrintJQ>(nullptr, *dm);
        else
            w = std::make_unique<TFormPrintTM>(nullptr, *dm);
        w->show();
        w->btGenerateClick();
        ASSERT_GE(w->SQL_TMDY.count(), 1);
        // One copy of 123 and none of the others, so the expected line has a single source.
        for (int r = 0; r < w->SQL_TMDY.count(); ++r)
            w->SQL_TMDY.setValue(r, "SL", w->SQL_TMDY.value(r, "YPBM").toString() == "123" ? 1 : 0);
        const QString pdf = QDir(dir.path()).filePath(c.tags ? "tags.pdf" : "labels.pdf");
        report::CurrentPrinter().outputFile = pdf;
        prompter.clear();
        EXPECT_TRUE(w->tbPrintClick());
        report::CurrentPrinter() = before;
        QProcess text;
        // With -layout the fields stay side by side as printed; simplified() then folds the runs
        // of blanks.
        text.start("pdftotext", {"-layout", pdf, "-"});
        ASSERT_TRUE(text.waitForFinished(30000));
        const QString printed = QString::fromUtf8(text.readAllStandardOutput()).simplified();
        EXPECT_TRUE(printed.contains(c.want)) << printed.toStdString();
        w->close();
    }
}

// Hot key 402 takes the grid, with the code column current, before the picker opens.
TEST_P(PrintLabelFormTest, HotKey402PicksIntoTheCodeColumn)
{
    db::exec(conn(), "insert into YP_TMDY (ID, XH, YPBM, SL) values ('0001', 1, '123', 1)");
    testkit::PickerScript picker("TFormChoiceYP");
    auto w = open();
    // The current cell starts on SL, so finding YPBM inside the picker proves that the hot key
    // moved it.
    const QModelIndex sl = w->DBGridEh1->model()->index(0, w->DBGridEh1->columnOf("SL"));
    w->DBGridEh1->view()->setCurrentIndex(sl);
    // Stays -1 if the picker is never opened, which is no valid column.
    int columnAtPick = -1;
    picker.ok = false;
    picker.act = [&](Pickers::Request&) { columnAtPick = w->DBGridEh1->view()->currentIndex().column(); };
    w->HotKey(402);
    EXPECT_EQ(picker.runs, 1);
    EXPECT_EQ(columnAtPick, w->DBGridEh1->columnOf("YPBM"));
}

// Creates the actual runs of the TEST_P bodies, which have none without it.
INSTANTIATE_BOTH_KINDS(PrintLabelFormTest);

}  // namespace
