/*
 * Drives the disease picker, which is also an editor: the tree node decides which diseases are
 * listed and where a new one goes, and choosing a row stores pending edits before the window
 * closes. prepare() seeds a small tree of two top categories, one of them with two children, and a
 * disease in 0101 and in 02. The tests work on the form directly and, at the end, through
 * PickDisease, whose dialog is handled by a callback set beforehand.
 */
#include "ChoiceJBForm.h"
#include "PickerWindows.h"

#include "WindowTest.h"

#include "Modal.h"
#include "lists/Pickers.h"
#include "ui/DataGrid.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

using testnodes::node;

namespace {

class ChoiceJBTest : public testkit::WindowTest {
protected:
    void prepare() override
    {
        // The base fixture is prepared first because the inserts below use its connection.
        WindowTest::prepare();
        RegisterPickerWindows();
        category("01", "*");
        category("0101", "01");
        category("0102", "01");
        category("02", "*");
        disease("010101", "0101", QStringLiteral("感冒"));
        disease("020001", "02", QStringLiteral("高血压"));
    }
    void category(const QString& bm, const QString& fl)
    {
        db::exec(conn(), "INSERT INTO BM_JBLB (BM, MC, FL, CC, QY_FLAG) VALUES (:b, :m, :f, 0, 'T')",
                 {{"b", bm}, {"m", QStringLiteral("类") + bm}, {"f", fl}});
    }
    void disease(const QString& bm, const QString& lb, const QString& mc)
    {
        db::exec(conn(), "INSERT INTO BM_JB (BM, MC, LB, QY_FLAG) VALUES (:b, :m, :l, 'T')", {{"b", bm}, {"m", mc}, {"l", lb}});
    }
    // Reads the rows the form holds, so added rows that are not saved yet are included.
    static QStringList listed(TFormChoiceJB& w)
    {
        QStringList out;
        for (int r = 0; r < w.table().rows().count(); ++r)
            out << w.table().rows().value(r, "BM").toString();
        return out;
    }
    static void root(TFormChoiceJB& w)
    {
        // Setting the current item in code does not emit itemClicked, so the signal is sent by
        // hand to act as a user's click would.
        QTreeWidgetItem* item = w.tv->topLevelItem(0);
        w.tv->setCurrentItem(item);
        Q_EMIT w.tv->itemClicked(item, 0);
    }
};

}  // namespace

TEST_P(ChoiceJBTest, EmptyUntilANodeIsChosenThenFilteredByTheText)
{
    // The text is given at construction but has nothing to filter until a node is chosen; then
    // only 高血压 remains of the two diseases.
    TFormChoiceJB w(nullptr, *dm, QStringLiteral("高"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("<<疾病>>选择"));
    EXPECT_EQ(w.tv->topLevelItem(0)->text(0), QStringLiteral("疾病类别"));
    EXPECT_TRUE(listed(w).isEmpty()) << "nothing before a node is chosen";
    root(w);
    EXPECT_EQ(listed(w), QStringList{"020001"}) << "the initial text filters the list";
    w.Edit_FilterContent->clear();
    EXPECT_EQ(listed(w), (QStringList{"010101", "020001"}));
    testnodes::select(w.tv, "01");
    EXPECT_EQ(listed(w), QStringList{"010101"}) << "the category and those below it";
    for (GridColumn& c : w.DBGridEh1->columns()) {
        if (c.field.compare("LB", Qt::CaseInsensitive) == 0) {
            EXPECT_FALSE(c.visible) << "the category column stays hidden";
        }
    }
    w.close();
}

TEST_P(ChoiceJBTest, AddsOnlyUnderALowestCategoryAndRefusesAUsedDisease)
{
    TFormChoiceJB w(nullptr, *dm, "");
    root(w);
    w.AddRow();
    EXPECT_EQ(prompter.last().text, QStringLiteral("请先在左侧窗口中选择具体的[疾病类别]！"));
    testnodes::select(w.tv, "01");
    w.AddRow();
    EXPECT_EQ(prompter.last().text, QStringLiteral("请先在左侧窗口中选择[01.类01]的最下一级类别！"));
    EXPECT_EQ(listed(w), QStringList{"010101"}) << "no row added";

    testnodes::select(w.tv, "0102");
    w.AddRow();
    // Here the number has four digits: 0102 gives 01020001. The next row below gets 01020002
    // although the first is not saved yet, so pending rows count in the numbering.
    ASSERT_EQ(listed(w), QStringList{"01020001"}) << "category + 0001";
    EXPECT_EQ(w.table().rows().value(0, "LB").toString(), "0102");
    w.table().setValue(0, "MC", QStringLiteral("咳嗽"));
    EXPECT_EQ(w.table().rows().value(0, "JP").toString(), "KS");
    w.AddRow();
    EXPECT_EQ(listed(w).last(), "01020002");
    // The save wants a code first, then a category.
    w.table().rows().setValue(1, "BM", QVariant());
    w.table().rows().setValue(1, "LB", QVariant());
    EXPECT_FALSE(w.Save());
    EXPECT_EQ(prompter.last().text, QStringLiteral("当前行的[编码]还没有填呢！"));
    w.table().rows().setValue(1, "BM", "01020002");
    EXPECT_FALSE(w.Save());
    EXPECT_EQ(prompter.last().text, QStringLiteral("当前行的[类别]还没有填呢！"));
    w.table().rows().setValue(1, "LB", "0102");
    ASSERT_TRUE(w.Save());
    EXPECT_EQ(db::scalar(conn(), "SELECT COUNT(*) FROM BM_JB WHERE LB='0102'").toInt(), 2);

    // A disease another table keeps under JBBM stays.
    conn().execute("CREATE TABLE CF_T (JBBM varchar(20))");
    // The use is found through these two rows: the first says that CF_T has a JBBM column, the
    // second supplies the name 处方 for the message.
    db::exec(conn(), "INSERT INTO GG_TB_MX (TableName, XH, MC) VALUES ('CF_T', 10, 'JBBM')");
    db::exec(conn(), "INSERT INTO GG_TB_ZB (ID, TableName, DisplayName) VALUES (9991, 'CF_T', '处方')");
    db::exec(conn(), "INSERT INTO CF_T (JBBM) VALUES ('01020001')");
    w.setCurrentRow(0);
    w.DeleteRow();
    EXPECT_EQ(prompter.last().text, QStringLiteral("该[疾病]在[处方]中已使用，不能删除！"));
    // The refused row is still row 0, so the second disease is at row 1.
    w.setCurrentRow(1);
    // Emptied so that a count of 0 after the deletion proves that no box was shown.
    prompter.clear();
    w.DeleteRow();
    EXPECT_EQ(prompter.count(), 0) << "deleted without a question";
    ASSERT_TRUE(w.Save());
    EXPECT_EQ(db::scalar(conn(), "SELECT COUNT(*) FROM BM_JB WHERE LB='0102'").toInt(), 1);
    w.close();
}

TEST_P(ChoiceJBTest, ChoosingSavesFirstAndAFailedSaveKeepsTheEdits)
{
    TFormChoiceJB w(nullptr, *dm, "");
    testnodes::select(w.tv, "0102");
    w.AddRow();
    w.table().setValue(0, "MC", QStringLiteral("咳嗽"));
    // A failed save on a node switch: the node and the edits stay.
    w.table().rows().setValue(0, "BM", QVariant());
    // Yes asks for the save, which then refuses the row without a code. The tree has to return to
    // 0102, or the list and its edits would stand under another category.
    prompter.answerYes();
    testnodes::select(w.tv, "02");
    EXPECT_EQ(w.tv->currentItem(), node(w.tv, "0102"));
    ASSERT_EQ(w.table().rows().count(), 1);
    EXPECT_EQ(w.table().rows().value(0, "MC").toString(), QStringLiteral("咳嗽"));

    // "简拼" goes through the save's checks too.
    prompter.answerYes();
    // The Yes above answers this call's question; the save's check then stops it, so it returns
    // false and the row is untouched.
    EXPECT_FALSE(w.RegenerateInitials());
    EXPECT_EQ(prompter.last().text, QStringLiteral("当前行的[编码]还没有填呢！"));
    // The code is put back because choosing runs the same save, which would refuse the row again
    // and leave the dialog open.
    w.table().rows().setValue(0, "BM", "01020001");

    // Choosing the unsaved disease stores it first.
    testkit::onNextModal([](QWidget* d) {
        auto* f = static_cast<TFormChoiceJB*>(d);
        f->setCurrentRow(0);
        f->tbChoice->click();
    });
    ASSERT_EQ(w.exec(), QDialog::Accepted);
    EXPECT_EQ(w.ChosenCode, "01020001");
    EXPECT_EQ(w.ChosenName, QStringLiteral("咳嗽"));
    EXPECT_EQ(db::scalar(conn(), "SELECT MC FROM BM_JB WHERE BM='01020001'").toString(), QStringLiteral("咳嗽"));

    // Through the wrapper.
    testkit::onNextModal([](QWidget* d) {
        auto* f = qobject_cast<TFormChoiceJB*>(d);
        ASSERT_NE(f, nullptr);
        // The list is empty until a node is chosen, so without this there would be no row 0 to
        // choose.
        root(*f);
        f->setCurrentRow(0);
        f->tbChoice->click();
    });
    QString code, name;
    ASSERT_TRUE(PickDisease(code, name, QStringLiteral("感")));
    EXPECT_EQ(code, "010101");
    EXPECT_EQ(name, QStringLiteral("感冒"));
}

INSTANTIATE_BOTH_KINDS(ChoiceJBTest);
