/*
 * Drives the medicine search dialog over a small in-memory document grid in its three modes: 0
 * steps through the lines holding a medicine, 1 scans and writes counts to SPSL, 2 does the same
 * for FHSL. The fixture puts four medicines in the database and five lines in a RowSet shown by a
 * DataGrid; the dialog moves the current row of that grid, and the tests read the result back from
 * the grid, the rows and the recorded prompts. Mode 0 waits for the search button, while modes 1
 * and 2 search as soon as a medicine is entered.
 */
#include "PickerWindows.h"
#include "SearchYPForm.h"

#include "WindowTest.h"

#include <QValidator>

#include "FakePickers.h"
#include "Modal.h"
#include "lists/Pickers.h"
#include "ui/DataGrid.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using testkit::PickerScript;

namespace {

// Y1 stands on rows 0, 2 and 4, Y2 on row 1, Y3 on row 3. Y4 exists as a medicine but on no line,
// which gives the "not found" cases.
class SearchYPTest : public testkit::WindowTest {
protected:
    void prepare() override
    {
        WindowTest::prepare();
        RegisterPickerWindows();
        // The initials ABC and ABD make the text "ab" match two medicines; each barcode matches
        // just one.
        medicine("Y1", "6901", "ABC");
        medicine("Y2", "6902", "ABD");
        medicine("Y3", "6903", "XYZ");
        medicine("Y4", "6904", "QQQ");
        lines_ = std::make_unique<RowSet>(conn());
        grid_ = std::make_unique<DataGrid>();
        RowSet& lines = *lines_;
        for (const char* c : {"YPBM", "SCPH"})
            lines.AddColumn({c, "varchar"});
        // Both quantity columns stay null in the fixture, so a test can tell a line never written
        // from one holding a number.
        lines.AddColumn({"SPSL", "numeric", 2});
        lines.AddColumn({"FHSL", "numeric", 2});
        const char* drugs[] = {"Y1", "Y2", "Y1", "Y3", "Y1"};
        for (int i = 0; i < 5; ++i) {
            const int r = lines.Append();
            lines.setValue(r, "YPBM", drugs[i]);
            lines.setValue(r, "SCPH", QStringLiteral("B%1").arg(i));
        }
        grid_->setModel(new RowSetModel(lines, grid_.get()));
    }
    void TearDown() override
    {
        // The grid goes before the rows its model was built on, and both go before the base class
        // tears down the connection the rows were made with.
        grid_.reset();
        lines_.reset();
        WindowTest::TearDown();
    }
    void medicine(const QString& bm, const QString& tm, const QString& jp)
    {
        db::exec(conn(), "INSERT INTO BM_YP (BM, TM, JP, MC, LB, QY_FLAG) VALUES (:b, :t, :j, :m, '01', 'T')",
                 {{"b", bm}, {"t", tm}, {"j", jp}, {"m", QStringLiteral("药") + bm}});
    }
    // Gives -1 while no cell is current, since an invalid index has row -1.
    int current() const { return grid_->view()->currentIndex().row(); }
    RowSet& lines() { return *lines_; }
    DataGrid& grid() { return *grid_; }
    // Enters a medicine without key events. A test that sets Edit_YPBM alone leaves the medicine
    // unentered until the search button or Enter.
    static void type(TFormSearchYP& w, const QString& text)
    {
        w.Edit_YPBM->setText(text);
        w.EnterMedicine(true);
    }

    // Declared before grid_, so that even without TearDown the grid would be destroyed first.
    std::unique_ptr<RowSet> lines_;
    std::unique_ptr<DataGrid> grid_;
};

}  // namespace

TEST_P(SearchYPTest, FindsEachLineInTurnThenAsksAtTheEnd)
{
    TFormSearchYP w(nullptr, *dm, grid(), 0);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("搜索药品"));
    EXPECT_EQ(w.Edit_SL, nullptr) << "mode 0 has no quantity";
    w.btSearchClick();
    EXPECT_EQ(prompter.last().text, QStringLiteral("请先选择药品！"));

    type(w, "Y1");
    EXPECT_EQ(w.stMC->text(), QStringLiteral("药Y1"));
    EXPECT_EQ(current(), -1) << "mode 0 does not search at once";
    // The search starts below the current line each time: from no line to 0, then 2, then 4. After
    // 4 no Y1 is left and the next click has to ask.
    for (const int expected : {0, 2, 4}) {
        w.btSearchClick();
        EXPECT_EQ(current(), expected);
        EXPECT_EQ(w.btSearch->text(), QStringLiteral("搜索下一处[&N]"));
    }
    prompter.clear();
    prompter.answerNo();
    w.btSearchClick();
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_EQ(prompter.last().text, QStringLiteral("已到结尾，没有搜索到该药品。是否从开始处搜索？"));
    EXPECT_EQ(current(), 4);
    prompter.answerYes();
    w.btSearchClick();
    EXPECT_EQ(current(), 0) << "Yes starts again from the first line";

    // A change of the code starts from the first line again.
    w.Edit_YPBM->setText("Y3");
    EXPECT_TRUE(w.stMC->text().isEmpty());
    EXPECT_EQ(w.btSearch->text(), QStringLiteral("从开始处搜索[&S]"));
    w.btSearchClick();
    EXPECT_EQ(current(), 3);
    // A medicine on no line: told, the box emptied.
    w.Edit_YPBM->setText("Y4");
    w.btSearchClick();
    EXPECT_EQ(prompter.last().text, QStringLiteral("没有搜索到该药品！"));
    EXPECT_TRUE(w.Edit_YPBM->text().isEmpty());
}

TEST_P(SearchYPTest, TypedTextIsACodeABarcodeOrInitialsAndSeveralAreOffered)
{
    TFormSearchYP w(nullptr, *dm, grid(), 0);
    type(w, "6902");
    EXPECT_EQ(w.Edit_YPBM->text(), "Y2") << "a barcode finds its medicine";
    EXPECT_EQ(w.stMC->text(), QStringLiteral("药Y2"));

    type(w, "nothing");
    EXPECT_EQ(prompter.last().text, QStringLiteral("无符合条件的药品！"));
    EXPECT_TRUE(w.Edit_YPBM->text().isEmpty());

    {
        PickerScript list("TFormShowYP");
        // The scripted list first reports a cancel. The text "ab" stays in the box, so the second
        // EnterMedicine below repeats the same lookup without typing again.
        list.ok = false;
        type(w, "ab");
        EXPECT_EQ(list.runs, 1) << "two medicines' initials hold AB";
        EXPECT_EQ(w.Edit_YPBM->text(), "ab") << "cancelled: the text as typed";
        EXPECT_TRUE(w.stMC->text().isEmpty());
        list.ok = true;
        // Rows count from 0: the matches are Y1 and Y2, so row 1 is Y2.
        list.result = {{"Row", 1}};
        w.EnterMedicine(true);
        EXPECT_EQ(w.Edit_YPBM->text(), "Y2");
    }

    // The ellipsis: the medicine picker single-choice, its code looked up as a code only.
    PickerScript drugs("TFormChoiceYP");
    // The picker hands its choice back through the codes pointer of the request, so the script
    // fills the caller's list.
    drugs.act = [](Pickers::Request& r) { *r.codes = QStringList{"Y3"}; };
    w.btEllipsisClick();
    EXPECT_EQ(drugs.args.value("Option1").toString(), "");
    EXPECT_TRUE(drugs.args.value("Single").toBool());
    EXPECT_EQ(w.Edit_YPBM->text(), "Y3");
    EXPECT_EQ(w.stMC->text(), QStringLiteral("药Y3"));
}

TEST_P(SearchYPTest, ScanningBindsTheFoundLineOnlyAndTheTypedCountLandsThere)
{
    {
        TFormSearchYP w(nullptr, *dm, grid(), 1);
        EXPECT_EQ(w.lbSL->text(), QStringLiteral("实盘数量(F2)："));
        type(w, "Y4");
        EXPECT_EQ(prompter.last().text, QStringLiteral("没有搜索到该药品！"));
        EXPECT_EQ(w.boundRow(), -1) << "not on the document: bound to nothing";
        EXPECT_FALSE(w.Edit_SL->isEnabled());
        EXPECT_TRUE(w.Edit_SCPH->text().isEmpty());

        // Set as text and entered with a real key press, to cover the Return handling that type()
        // goes round. Y2 is on row 1, whose batch is B1.
        w.Edit_YPBM->setText("Y2");
        QTest::keyClick(w.Edit_YPBM, Qt::Key_Return);
        ASSERT_EQ(w.boundRow(), 1) << "Enter in the code box enters the medicine";
        EXPECT_EQ(current(), 1);
        EXPECT_EQ(w.Edit_SCPH->text(), "B1");
        w.Edit_SL->clear();
        QTest::keyClicks(w.Edit_SL, QStringLiteral("7a"));
        EXPECT_EQ(w.Edit_SL->text(), "7") << "letters are not taken";
        QString wide = QStringLiteral("７");
        // validate() takes the text and the position by non-const reference, so both need to be
        // variables.
        int at = 0;
        EXPECT_NE(w.Edit_SL->validator()->validate(wide, at), QValidator::Acceptable) << "nor full-width digits";
        QTest::keyClick(w.Edit_SL, Qt::Key_Return);
        EXPECT_EQ(lines().value(1, "SPSL").toDouble(), 7);
        // setText is not held back by the validator as typed keys are, so this reaches the storing
        // step with a text that is no number.
        w.Edit_SL->setText("x");
        QTest::keyClick(w.Edit_SL, Qt::Key_Return);
        EXPECT_EQ(lines().value(1, "SPSL").toDouble(), 7) << "a text that is no number is never stored as 0";
        EXPECT_TRUE(lines().value(0, "SPSL").isNull());
        EXPECT_TRUE(lines().value(1, "FHSL").isNull());

        // Scanning a medicine that is missing after a found one unbinds again.
        type(w, "Y4");
        EXPECT_EQ(w.boundRow(), -1);
        w.Edit_SL->setText("9");
        QTest::keyClick(w.Edit_SL, Qt::Key_Return);
        for (int r = 0; r < lines().count(); ++r)
            EXPECT_NE(lines().value(r, "SPSL").toDouble(), 9) << r;
    }
    // Mode 2 on the same rows: 6901 is Y1, bound first to row 0. The 3 must stay in FHSL of row 0
    // after the next search has moved the binding to row 2.
    TFormSearchYP w(nullptr, *dm, grid(), 2);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("扫码复核"));
    EXPECT_EQ(w.lbYPBM->text(), QStringLiteral("药品条码(F1)："));
    type(w, "6901");
    ASSERT_EQ(w.boundRow(), 0);
    w.Edit_SL->setText("3");
    QTest::keyClick(w.Edit_SL, Qt::Key_Return);
    w.btSearchClick();
    EXPECT_EQ(w.boundRow(), 2) << "the boxes follow the line found next";
    EXPECT_EQ(w.Edit_SCPH->text(), "B2");
    EXPECT_EQ(lines().value(0, "FHSL").toDouble(), 3);
}

TEST_P(SearchYPTest, LeavingTheQuantityByTabStoresItAndGoesBackToTheCodeBox)
{
    TFormSearchYP w(nullptr, *dm, grid(), 1);
    w.show();
    w.activateWindow();
    // focusWidget() reports a widget only while its window is active, so the focus checks below
    // would fail without this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    type(w, "Y2");
    ASSERT_EQ(w.boundRow(), 1);
    for (const auto key : {Qt::Key_Tab, Qt::Key_Backtab}) {
        w.Edit_SL->setFocus();
        // The two keys store different numbers, so the Backtab pass cannot succeed on the 4 left
        // by the Tab pass.
        w.Edit_SL->setText(key == Qt::Key_Tab ? "4" : "5");
        QTest::keyClick(w.Edit_SL, key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        EXPECT_EQ(QApplication::focusWidget(), w.Edit_YPBM) << "scanning goes on with the next medicine";
        EXPECT_EQ(lines().value(1, "SPSL").toDouble(), key == Qt::Key_Tab ? 4 : 5);
    }
    w.reject();
}

TEST_P(SearchYPTest, TheWrapperMovesTheCallersGrid)
{
    // Registered before the call because SearchDrug blocks until its dialog closes; the handler
    // works the dialog from inside and ends it with btExit.
    testkit::onNextModal([](QWidget* d) {
        auto* w = qobject_cast<TFormSearchYP*>(d);
        ASSERT_NE(w, nullptr);
        type(*w, "Y3");
        w->btSearchClick();
        w->btExit->click();
    });
    SearchDrug(nullptr, grid(), 0);
    EXPECT_EQ(current(), 3);
}

INSTANTIATE_BOTH_KINDS(SearchYPTest);
