/*
 * Drives the medicine window TFormZL_YP the way an operator would and checks three places after
 * each step: the rows the grid holds, the last prompt raised and what the database stores. The
 * fixture seeds a small category tree, and the tests add medicines through its helpers or through
 * the window itself. A row added or edited in the window stays pending until Save(), so many tests
 * compare the state before and after that call. Rights and settings are mostly set on dm before a
 * window is built, and a refresh follows where they change later.
 */
#include "MedicineCategories.h"
#include "MedicineForm.h"

#include "session/DMForm.h"
#include "lists/ListPaging.h"
#include "ui/DataGrid.h"
#include "Modal.h"
#include "WindowTest.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QKeyEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>

using namespace masterdata;

namespace {

// Supplies the tree the tests rely on: 01 has the child 0102, so 0102 accepts new medicines while
// 01 is refused as not being a lowest category.
class MedicineFormTest : public testkit::WindowTest {
protected:
    // FL holds the parent's code, or "*" at the top. A child's code extends its parent's by two
    // digits, which is why the category test can expect 03 and 0103 as the next free codes.
    void prepare() override
    {
        WindowTest::prepare();
        category("01", "*", "西药");
        category("0102", "01", "片剂");
        category("02", "*", "中药");
    }
    // The arguments run code, parent, name, unlike the column order in the statement; the named
    // binds keep them apart.
    void category(const QString& bm, const QString& fl, const QString& mc)
    {
        db::exec(conn(), "INSERT INTO BM_YPLB (BM, MC, FL, CC, QY_FLAG) VALUES (:b, :m, :f, 0, 'T')",
                 {{"b", bm}, {"m", mc}, {"f", fl}});
    }
    // Writes straight to the table, bypassing the window's checks, so rows the window would not
    // create can be set up. The name is always "药" plus the code, which lets searches and checks
    // by name predict it.
    void medicine(const QString& bm, const QVariant& lb, const QString& bj = {}, const QString& qy = "T",
                  const QString& cb = "A", const QVariant& yxqx = {}, const QVariant& jxqx = {})
    {
        // An empty bj is bound as NULL, but lb goes in unchanged because one test needs both a
        // NULL and an empty category.
        db::exec(conn(),
                 "INSERT INTO BM_YP (BM, LB, MC, BJ, QY_FLAG, CB_FLAG, YXQX, JXQX) VALUES (:b, :l, :m, :j, :q, :c, :y, :x)",
                 {{"b", bm}, {"l", lb}, {"m", QStringLiteral("药") + bm}, {"j", bj.isEmpty() ? QVariant() : QVariant(bj)},
                  {"q", qy}, {"c", cb}, {"y", yxqx}, {"x", jxqx}});
    }
};

}  // namespace

// The new code is the category plus the highest number in it plus one. Gaps are not filled: after
// 0001 and 0009 comes 0010. The number also outgrows four digits: 9999 is followed by 10000,
// giving 010210000.
TEST_P(MedicineFormTest, NewMedicinesTakeTheirCodeAndTheLastMedicinesDefaults)
{
    const struct {
        const char* what;
        QList<QString> present;  // codes already in 0102
        QString cb;
        QVariant yxqx, jxqx;
        const char* code;
        const char* costing;
        // An invalid QVariant expects NULL. The second case shows that a last medicine without
        // shelf life passes on that lack; 360 and 30 apply only when the category is empty.
        QVariant shelf, warning;
    } cases[] = {
        {"empty category", {}, "", {}, {}, "01020001", "A", 360, 30},
        {"after 0009", {"01020001", "01020009"}, "M", {}, {}, "01020010", "M", {}, {}},
        {"after 9999", {"01029999"}, "A", 720, 60, "010210000", "A", 720, 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one database, so codes left by the previous case would shift the next
        // number.
        db::exec(conn(), "DELETE FROM BM_YP");
        for (const QString& code : c.present)
            medicine(code, "0102", {}, "T", c.cb, c.yxqx, c.jxqx);
        TFormZL_YP w(nullptr, *dm);
        select(w, "0102");
        w.AddRow();
        RowSet& rows = w.table().rows();
        ASSERT_EQ(rows.count(), c.present.size() + 1);
        const int row = rows.count() - 1;
        EXPECT_EQ(rows.value(row, "BM").toString(), c.code);
        EXPECT_EQ(rows.value(row, "LB").toString(), "0102");
        EXPECT_EQ(rows.value(row, "CB_FLAG").toString(), c.costing);
        // Validity is tested before converting, since toInt() on an invalid QVariant gives 0 and
        // would hide the difference between NULL and zero.
        EXPECT_EQ(rows.value(row, "YXQX"), c.shelf.isValid() ? QVariant(c.shelf.toInt()) : QVariant());
        EXPECT_EQ(rows.value(row, "JXQX"), c.warning.isValid() ? QVariant(c.warning.toInt()) : QVariant());
        EXPECT_EQ(rows.value(row, "SY_FLAG").toString(), "T");
        EXPECT_EQ(rows.value(row, "ZP_FLAG").toString(), "F");
        // Drops the unsaved row so that close() meets no pending change.
        w.table().rows().CancelUpdates();
        w.close();
    }
}

// Two windows are open at once. The medicine window must pick up each save made in the other one
// without RefreshList() being called on it.
TEST_P(MedicineFormTest, TheTreeFollowsCategoriesSavedInTheCategoryWindowOnItsNode)
{
    TFormZL_YP w(nullptr, *dm);
    select(w, "0102");
    TFormZL_YPLB categories(nullptr, *dm);
    categories.AddRow();  // at the root: a top-level category
    const int row = categories.table().rows().count() - 1;
    EXPECT_EQ(categories.table().rows().value(row, "BM").toString(), "03");
    categories.table().setValue(row, "MC", QStringLiteral("器械"));
    ASSERT_TRUE(categories.Save());
    // With 01 selected the next row becomes its child, numbered after the existing 0102.
    select(categories, "01");
    categories.AddRow();
    const QString below = categories.table().rows().value(categories.table().rows().count() - 1, "BM").toString();
    EXPECT_EQ(below, "0103");
    categories.table().setValue(categories.table().rows().count() - 1, "MC", QStringLiteral("胶囊"));
    ASSERT_TRUE(categories.Save());

    ASSERT_NE(node(w.tv, "03"), nullptr) << "no need for 刷新列表";
    EXPECT_EQ(node(w.tv, "03")->text(0), QStringLiteral("03.器械"));
    ASSERT_NE(node(w.tv, below), nullptr) << "the way to the node shown is open again";
    // Without this check the next comparison would also pass if both the current item and the node
    // looked up were null.
    ASSERT_NE(w.tv->currentItem(), nullptr);
    EXPECT_EQ(w.tv->currentItem(), node(w.tv, "0102")) << "on the node it showed";
    // The tree's selection and the category the table lists are separate state, so both must
    // survive the refresh.
    EXPECT_EQ(w.table().node(), "0102");
    categories.close();
    w.close();
}

// Two refusals with different prompts: no category chosen at all, then 01, which has a child.
// Neither may leave a row behind.
TEST_P(MedicineFormTest, InsertsNeedALowestCategory)
{
    TFormZL_YP w(nullptr, *dm);
    w.AddRow();
    EXPECT_EQ(prompter.last().text, QStringLiteral("请先在左侧窗口中选择具体的[药品类别]！"));
    select(w, "01");
    w.AddRow();
    EXPECT_EQ(prompter.last().text, QStringLiteral("请先在左侧窗口中选择[01.西药]的最下一级类别！"));
    EXPECT_EQ(w.table().rows().count(), 0);
}

TEST_P(MedicineFormTest, TheListHidesWhatTheOperatorMayNotSeeAndKeepsItsPage)
{
    // One row for each kind the list treats differently: plain, marked "*" in BJ, disabled by
    // QY_FLAG, in a category absent from BM_YPLB, and three with a NULL, empty or "%" category.
    medicine("01020001", "0102");
    medicine("01020002", "0102", "*");
    medicine("01020003", "0102", {}, "F");
    medicine("99000001", "99");
    medicine("00000001", QVariant());
    medicine("00000002", "");
    medicine("00000003", "%");

    dm->LoginName = "clerk";
    dm->OtherRights = "'YPTZ'";
    TFormZL_YP w(nullptr, *dm);
    // The uncategorised nodes: a deleted category, none, and "%".
    ASSERT_NE(node(w.tv, "99"), nullptr);
    EXPECT_EQ(node(w.tv, "99")->text(0), QStringLiteral("99.请归类"));
    ASSERT_NE(node(w.tv, "??"), nullptr);
    ASSERT_NE(node(w.tv, "@@"), nullptr);
    select(w, "??");
    EXPECT_EQ(codes(w), (QStringList{"00000001", "00000002"})) << "null and empty both lack a category";
    select(w, "@@");
    EXPECT_EQ(codes(w), QStringList{"00000003"});

    // Hidden medicines are never listed without SEE_ALL_YP, nor disabled ones while ticked.
    select(w, "0102");
    EXPECT_EQ(codes(w), QStringList{"01020001"});
    w.ComboBox_FilterItems->setCurrentIndex(0);
    w.Edit_FilterContent->setText("0102");
    // A paged list queries only on Enter, while an unpaged one has already done so on setText();
    // the signal is therefore needed only with a page size above 0.
    if (w.table().pageSize() > 0)
        Q_EMIT w.Edit_FilterContent->returnPressed();
    EXPECT_EQ(codes(w), QStringList{"01020001"}) << "nor by a search";
    // The click lets the disabled 01020003 in, while 01020002 with its "*" mark stays out because
    // that depends on the operator.
    w.CheckBox2->click();
    EXPECT_EQ(codes(w), (QStringList{"01020001", "01020003"}));
    // Changing the name alone does not touch rows already listed; the refresh applies it, and all
    // three medicines of 0102 appear.
    dm->LoginName = "admin";
    w.RefreshList();
    EXPECT_EQ(codes(w).size(), 3);

    // With pages of 1, unticking on page 2 stays on page 2.
    w.Edit_FilterContent->clear();
    w.Edit_PageSize->setText("1");
    // setText() does not emit editingFinished, so the signal that applies the page size is raised
    // by hand.
    Q_EMIT w.Edit_PageSize->editingFinished();
    EXPECT_EQ(w.table().page(), 1);
    w.btNextPage->click();
    ASSERT_EQ(w.table().page(), 2);
    // This second click takes the disabled medicine out again. Three records become two, so with
    // one row per page there is still a page 2 to stay on.
    w.CheckBox2->click();
    EXPECT_EQ(w.table().page(), 2);
    EXPECT_EQ(w.table().recordCount(), 2);
}

TEST_P(MedicineFormTest, RightsDecideSavingCodesAndCosts)
{
    medicine("01020001", "0102");
    dm->LoginName = "clerk";
    dm->OtherRights = "";
    dm->Settings.IsFranchiseDept = true;
    TFormZL_YP w(nullptr, *dm);
    select(w, "0102");
    const int jj = w.DBGridEh1->columnOf("JJ");
    // columnOf() must have found the column before its result is used as an index.
    ASSERT_GE(jj, 0);
    EXPECT_FALSE(w.DBGridEh1->columns()[jj].visible) << "a franchise store never sees the purchase price";
    EXPECT_TRUE(w.DBGridEh1->columns()[w.DBGridEh1->columnOf("BM")].readOnly) << "no YPBMTZ";
    // Changing the row set directly goes round the grid's read-only columns, so the refusal has to
    // come from Save() itself.
    w.table().rows().setValue(0, "MC", QStringLiteral("改名"));
    EXPECT_FALSE(w.Save());
    EXPECT_TRUE(prompter.last().text.startsWith(QStringLiteral("对不起，您没有["))) << prompter.last().text.toStdString();
    // The table holds one medicine, so the query needs no condition; the old name proves that
    // nothing was written.
    EXPECT_EQ(db::scalar(conn(), "SELECT MC FROM BM_YP").toString(), QStringLiteral("药01020001"));
    w.table().rows().CancelUpdates();
}

TEST_P(MedicineFormTest, ShelfLivesTakeOnlyWholeNumbers)
{
    // The refusals differ in kind. "+1234567890" is a well-formed whole number that even fits a
    // 32-bit int (at most 2147483647), so it must be turned down for its range and not as a
    // non-number.
    const struct {
        const char* text;
        const char* refusal;  // empty: stored
        QVariant stored;
    } cases[] = {
        {"abc", "不是合法的整数", 720},
        {"12.5", "不是合法的整数", 720},
        {"+1234567890", "超出允许范围", 720},
        {"365", "", 365},
    };
    for (const char* column : {"YXQX", "JXQX"})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(column) + " " + c.text);
            db::exec(conn(), "DELETE FROM BM_YP");
            // Both columns start at 720, so a refused entry is recognised by the old value still
            // being there.
            medicine("01020001", "0102", {}, "T", "A", 720, 720);
            TFormZL_YP w(nullptr, *dm);
            select(w, "0102");
            RowSet& rows = w.table().rows();
            ASSERT_EQ(rows.count(), 1);
            // Empties the prompt record so that the count of one below covers the edit alone.
            prompter.clear();
            RowSetModel* m = w.DBGridEh1->model();
            // Hands the text to the model under the edit role, as a cell editor does when it
            // commits.
            m->setData(m->index(0, rows.columnIndex(column)), QString(c.text), Qt::EditRole);
            if (*c.refusal) {
                ASSERT_EQ(prompter.count(), 1);
                EXPECT_TRUE(prompter.last().text.contains(QString::fromUtf8(c.refusal)))
                    << prompter.last().text.toStdString();
                EXPECT_TRUE(prompter.last().text.contains(c.text)) << prompter.last().text.toStdString();
            }
            EXPECT_EQ(rows.value(0, column).toInt(), c.stored.toInt());
            // Saving is needed only if the edit left something pending; the database is compared
            // either way, giving 720 after a refusal and 365 after the accepted entry.
            if (w.table().hasPendingUpdates()) {
                ASSERT_TRUE(w.Save());
            }
            EXPECT_EQ(db::scalar(conn(), QStringLiteral("SELECT %1 FROM BM_YP").arg(column)).toInt(), c.stored.toInt());
            w.close();
        }
}

// 䓬 of 地尔硫䓬 is no GBK character (CJK Extension A): its initial comes from the set's shipped
// initials table, so the initials search finds the medicine.
TEST_P(MedicineFormTest, ANameWithACharacterOutsideGbkIsFoundByItsInitials)
{
    TFormZL_YP w(nullptr, *dm);
    select(w, "0102");
    w.AddRow();
    const int row = w.table().rows().count() - 1;
    // Setting the name through the table also fills JP, one initial for each of the five
    // characters.
    w.table().setValue(row, "MC", QStringLiteral("地尔硫䓬片"));
    EXPECT_EQ(w.table().rows().value(row, "JP").toString(), "DELZP");
    ASSERT_TRUE(w.Save()) << prompter.last().text.toStdString();
    RowSet found(conn());
    // Searches in a row set of its own after the save, so the match comes from the stored
    // initials; DELZ is the beginning of DELZP.
    SearchDrugs(found, QStringLiteral("简拼"), "DELZ", 0, false);
    ASSERT_EQ(found.count(), 1);
    EXPECT_EQ(found.value(0, "MC").toString(), QStringLiteral("地尔硫䓬片"));
}

TEST_P(MedicineFormTest, SideDataIsWrittenWithItsMedicineAndDeletedWithIt)
{
    medicine("01020001", "0102");
    medicine("01020002", "0102");
    // Only the second medicine starts with a side row, so the test covers both creating one and
    // showing an existing one.
    db::exec(conn(), "INSERT INTO YP_FB (YPBM, XZ) VALUES ('01020002', 'old')");
    TFormZL_YP w(nullptr, *dm);
    select(w, "0102");
    ASSERT_EQ(w.table().rows().count(), 2);

    // A stored medicine's side row is written when the list moves on.
    w.setCurrentRow(0);
    // The editors are keyed by table and column. One editor serves all medicines, and its text
    // follows the current row.
    auto* xz = static_cast<QLineEdit*>(w.editors.value("YP_FB.XZ"));
    ASSERT_NE(xz, nullptr);
    xz->setText(QStringLiteral("白色片"));
    Q_EMIT xz->editingFinished();
    // Moving off the row is what writes the side data; the editor then shows the second medicine's
    // value.
    w.setCurrentRow(1);
    EXPECT_EQ(db::scalar(conn(), "SELECT XZ FROM YP_FB WHERE YPBM='01020001'").toString(), QStringLiteral("白色片"));
    EXPECT_EQ(xz->text(), "old");

    // A new medicine's side row waits for its save.
    w.AddRow();
    const int row = w.table().rows().count() - 1;
    w.setCurrentRow(row);
    xz->setText(QStringLiteral("胶囊"));
    Q_EMIT xz->editingFinished();
    w.setCurrentRow(0);
    // The two rows are those of 01020001 and 01020002. The third medicine is not in BM_YP yet, so
    // its text is held in the window.
    EXPECT_EQ(db::scalar(conn(), "SELECT COUNT(*) FROM YP_FB").toInt(), 2) << "never written alone";
    w.setCurrentRow(row);
    EXPECT_EQ(xz->text(), QStringLiteral("胶囊")) << "kept for it meanwhile";
    // One save stores the medicine and its waiting side row, both under the code 01020003.
    ASSERT_TRUE(w.Save());
    EXPECT_EQ(db::scalar(conn(), "SELECT XZ FROM YP_FB WHERE YPBM='01020003'").toString(), QStringLiteral("胶囊"));

    // Deleting a medicine with a side row: allowed, both rows stay until the save.
    w.setCurrentRow(1);
    ASSERT_EQ(w.table().rows().value(1, "BM").toString(), "01020002");
    w.DeleteRow();
    EXPECT_EQ(w.table().rows().count(), 2);
    // The answer is set up before close(), which meets the pending deletion. Answered this way,
    // closing discards it, and both rows are still stored.
    prompter.answerYes();
    w.close();
    EXPECT_EQ(db::scalar(conn(), "SELECT COUNT(*) FROM BM_YP WHERE BM='01020002'").toInt(), 1);
    EXPECT_EQ(db::scalar(conn(), "SELECT COUNT(*) FROM YP_FB WHERE YPBM='01020002'").toInt(), 1);

    // A new window reads the stored state again: three medicines, with 01020002 back in row 1.
    TFormZL_YP again(nullptr, *dm);
    select(again, "0102");
    again.setCurrentRow(1);
    again.DeleteRow();
    ASSERT_TRUE(again.Save());
    EXPECT_EQ(db::scalar(conn(), "SELECT COUNT(*) FROM BM_YP WHERE BM='01020002'").toInt(), 0);
    EXPECT_EQ(db::scalar(conn(), "SELECT COUNT(*) FROM YP_FB WHERE YPBM='01020002'").toInt(), 0);

    // In use elsewhere: refused, naming the table.
    db::exec(conn(), "INSERT INTO YP_HWBH (YPBM, BMBM, CKBM, HWBH) VALUES ('01020001', '01', '01', 'A1')");
    // 01020001 has a side row too, but that does not block deletion, as shown above; the row in
    // YP_HWBH does. The two rows left are 01020001 and 01020003.
    again.setCurrentRow(0);
    again.DeleteRow();
    EXPECT_TRUE(prompter.last().text.startsWith(QStringLiteral("该[药品]在["))) << prompter.last().text.toStdString();
    EXPECT_EQ(again.table().rows().count(), 2);
}

TEST_P(MedicineFormTest, TheSearchWaitsForEnterWhilePagedAndTheExportHoldsThePage)
{
    for (int i = 1; i <= 5; ++i)
        medicine(QString("0102000%1").arg(i), "0102");
    TFormZL_YP w(nullptr, *dm);
    w.Edit_PageSize->setText("3");
    Q_EMIT w.Edit_PageSize->editingFinished();
    select(w, "0102");
    // recordCount() covers the whole result, not just the three rows on the page.
    ASSERT_EQ(w.table().recordCount(), 5);
    w.ComboBox_FilterItems->setCurrentText(QStringLiteral("编码"));
    // "05" occurs only at the end of 01020005, so the search matches inside a code and not just
    // from its start.
    w.Edit_FilterContent->setText("05");
    EXPECT_EQ(w.table().recordCount(), 5) << "paged: typing alone does not requery";
    Q_EMIT w.Edit_FilterContent->returnPressed();
    EXPECT_EQ(codes(w), QStringList{"01020005"});
    w.ComboBox_FilterItems->setCurrentText(QStringLiteral("名称"));
    EXPECT_TRUE(w.Edit_FilterContent->text().isEmpty()) << "another field empties the text";

    // Page size 0 turns paging off, and from here each setText() queries at once.
    w.Edit_PageSize->setText("0");
    Q_EMIT w.Edit_PageSize->editingFinished();
    // The field is now the name, and all five names contain this text after their leading "药".
    w.Edit_FilterContent->setText("0102000");
    EXPECT_EQ(codes(w).size(), 5);
    w.Edit_FilterContent->setText(QStringLiteral("药01020003"));
    EXPECT_EQ(codes(w), QStringList{"01020003"}) << "unpaged: every change requeries";

    // The export writes the rows listed, titled with the window's caption.
    w.Edit_FilterContent->clear();
    const QString strings = exportedStrings([&] { w.Export(); });
    EXPECT_TRUE(strings.contains(QStringLiteral("药品资料"))) << strings.left(300).toStdString();
    for (int i = 1; i <= 5; ++i)
        EXPECT_TRUE(strings.contains(QString("0102000%1").arg(i))) << i;
}

// GoogleTest instantiates the whole suite, so the test defined below this line runs for the same
// parameters.
INSTANTIATE_BOTH_KINDS(MedicineFormTest);

// A new medicine typed in by keys after "+": Tab out of the last frozen column (通用名称) goes on
// to 规格 of the same row, so the saved medicine above keeps its code and the new one gets what
// was typed.
TEST_P(MedicineFormTest, TabOutOfTheFrozenColumnsGoesOnInTheNewRow)
{
    medicine("01020001", "0102");
    TFormZL_YP w(nullptr, *dm);
    w.resize(1000, 600);
    w.show();
    // Keys are sent to whichever widget has the focus, and that is dependable only once the window
    // is shown and active.
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    select(w, "0102");
    DataGrid& grid = *w.DBGridEh1;
    QTest::mouseClick(w.nvInsert, Qt::LeftButton);
    RowSet& rows = w.table().rows();
    ASSERT_EQ(rows.count(), 2);
    ASSERT_EQ(grid.view()->currentIndex().row(), 1);
    ASSERT_EQ(grid.view()->currentIndex().column(), grid.columnOf("BM"));
    // The "+" gives the keyboard to the new row's cell, in the part that shows it.
    QWidget* cell = grid.findChild<QTableView*>(QStringLiteral("GridFrozen"));
    ASSERT_EQ(QApplication::focusWidget(), cell);
    QTest::keyClick(cell, Qt::Key_Tab);
    // Chinese text arrives as one key of that text, as an input method gives it.
    const auto type = [](const QString& text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text), release(QEvent::KeyRelease, 0, Qt::NoModifier, text);
        QApplication::sendEvent(QApplication::focusWidget(), &press);
        QApplication::sendEvent(QApplication::focusWidget(), &release);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCoreApplication::processEvents();
    };
    type("6901234567892");
    type(QStringLiteral("阿莫西林胶囊"));
    type(QStringLiteral("阿莫西林"));
    // Read before anything is typed into the cell: the three entries filled TM, MC and TYMC, so
    // the next Tab stop must be GG, still in row 1.
    const QModelIndex at = grid.view()->currentIndex();
    EXPECT_EQ(at.row(), 1);
    EXPECT_EQ(rows.columns().value(at.column()).name.toUpper(), "GG");
    type("200mg");
    // Set before the click, so that a question raised while saving is answered yes.
    prompter.answerYes();
    QTest::mouseClick(w.tbSave, Qt::LeftButton);
    QCoreApplication::processEvents();

    EXPECT_EQ(db::scalar(conn(), "SELECT COUNT(*) FROM BM_YP WHERE BM='01020001' AND MC=:m", {{"m", QStringLiteral("药01020001")}}).toInt(), 1)
        << "the saved medicine keeps its code";
    // Reading all four columns back by the new code shows that each text landed in its own column
    // and in the new row.
    db::Query q(conn(), "SELECT TM, MC, TYMC, GG FROM BM_YP WHERE BM='01020002'");
    q.exec();
    ASSERT_TRUE(q.next()) << "the new medicine is stored under its own code";
    EXPECT_EQ(q.value(0).toString(), "6901234567892");
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("阿莫西林胶囊"));
    EXPECT_EQ(q.value(2).toString(), QStringLiteral("阿莫西林"));
    EXPECT_EQ(q.value(3).toString(), "200mg");
    w.close();
}
