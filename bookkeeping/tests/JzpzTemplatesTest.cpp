/*
 * Drives the template manager, the voucher entry window and the single voucher dialog against a
 * test database and checks what they hold, ask and store. A test seeds BM_PZMB (templates) and
 * JZPZ_MB (their lines) by SQL, acts on a window by typing into its grid models or calling its
 * handlers, and compares the tables, flattened to one string, with the expected text. The prompter
 * records message texts and gives the answers, so it is cleared just before a step whose messages
 * are compared. Tests that loop over cases empty both tables at the start of a round, because rows
 * saved in one round would reach the next.
 */
#include "ZW_JzpzForm.h"
#include "ZW_JzpzMBForm.h"
#include "ZW_JzpzShowForm.h"

#include "CellEditor.h"
#include "DataModuleTest.h"
#include "FakePickers.h"
#include "KeysIntoFocus.h"
#include "VoucherTestSet.h"
#include "db/Db.h"
#include "docs/DataUtils.h"
#include "ui/DataGrid.h"
#include "ui/WindowRegistry.h"
#include "BookkeepingWindows.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Seeds templates straight by SQL and reads results back the same way, so a check on the tables
// does not depend on what a window still holds in memory.
class JzpzTemplates : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        // The base step goes first: the voucher test data is laid on the data module and
        // connection used in the next line.
        DataModuleTest::prepare();
        vouchertest::Prepare(*dm, conn());
    }
    // A stored template and its lines (account, debit, credit).
    void storeTemplate(const QString& code, const QString& name, const char* enabled = "T",
                       const QList<std::tuple<const char*, double, double>>& lines = {})
    {
        // The summary is derived from the name: 甲 is stored with 甲摘要. Tests rely on this when they
        // look for 收现摘要 in voucher lines.
        db::exec(conn(), "insert into BM_PZMB (BM, MC, ZY, QY_FLAG) values (:bm, :mc, :zy, :qy)",
                 {{"bm", code}, {"mc", name}, {"zy", name + "摘要"}, {"qy", enabled}});
        // Lines are numbered from 1 in list order. KMQC is seeded as 名 plus the account, such as
        // 名1001, while an account resolved by the window brings its real name, 库存现金. The expected
        // strings thus show whether a line was seeded or filled by the window.
        int xh = 0;
        // A zero amount is stored as null: {"1001", 10, 0} gets JFJE 10 and no DFJE. KM1BM and
        // KMBM both take the account and KM2BM stays unset, so seeded accounts have one level.
        for (const auto& [account, debit, credit] : lines)
            db::exec(conn(), "insert into JZPZ_MB (BM, XH, KM1BM, KMBM, KMQC, JFJE, DFJE) values "
                             "(:bm, :xh, :km, :km, :qc, :jf, :df)",
                     {{"bm", code}, {"xh", ++xh}, {"km", account}, {"qc", QString("名") + account},
                      {"jf", debit ? QVariant(debit) : QVariant()}, {"df", credit ? QVariant(credit) : QVariant()}});
    }
    // Writes through the grid's model with the edit role, as a cell editor does, so the window's
    // handling of typed input runs. RowSet::setValue goes past that handling; tests use it to
    // plant values that typing would refuse, such as an empty code. The model's columns must be in
    // the RowSet's order, since the index comes from there.
    static void type(DataGrid& grid, RowSet& rows, int row, const char* field, const QVariant& value)
    {
        auto* model = grid.view()->model();
        model->setData(model->index(row, rows.columnIndex(field)), value, Qt::EditRole);
    }
    // Sorted by code, not by insertion: once 01 is renamed to 05, it is listed after 02.
    QString storedTemplates()
    {
        QStringList out;
        db::Query q(conn(), "select BM, MC, ZY, QY_FLAG from BM_PZMB order by BM");
        q.exec();
        while (q.next())
            out << QString("%1 %2 %3 %4").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                              q.value(3).toString());
        return out.join(" | ");
    }
    // One line reads BM/XH KM1BM,KM2BM KMBM KMQC JFJE/DFJE, so a two-level account gives "01/2
    // 5101,510101 510101 主营业务收入-药品 0/60". With a null KM2BM nothing follows the comma: "01/1 1001,
    // 1001 名1001 10/0". Without a code the lines of all templates are read, which also brings out
    // any left under an unexpected code.
    QString storedLines(const QString& code = {})
    {
        QStringList out;
        db::Query q(conn(), QString("select BM, XH, KM1BM, KM2BM, KMBM, KMQC, JFJE, DFJE from JZPZ_MB %1 order by BM, XH")
                                .arg(code.isEmpty() ? "" : "where BM=:bm"));
        // The :bm placeholder is in the text only when a code was given, so it is bound only then.
        if (!code.isEmpty())
            q.bind("bm", code);
        q.exec();
        while (q.next())
            out << QString("%1/%2 %3,%4 %5 %6 %7/%8")
                       .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                            q.value(4).toString(), q.value(5).toString())
                       .arg(q.value(6).toDouble())
                       .arg(q.value(7).toDouble());
        return out.join(" | ");
    }
    // The root's text comes first, then "text=key" for each child, the key being what click()
    // searches by. A tree without a root gives an empty list, so the comparison fails instead of
    // the test crashing.
    static QStringList treeTexts(QTreeWidget* tree)
    {
        QStringList out;
        QTreeWidgetItem* root = tree->topLevelItem(0);
        if (!root)
            return out;
        out << root->text(0);
        for (int i = 0; i < root->childCount(); ++i)
            out << root->child(i)->text(0) + "=" + root->child(i)->data(0, Qt::UserRole).toString();
        return out;
    }
    // Makes the node with this key current, then runs the click handler. The handler is called
    // after the loop because a refresh may rebuild the nodes the loop walks over. If no child has
    // the key, the current node stays as it was and the handler runs for that one. The tree must
    // already have its root.
    static void click(TFormZW_Jzpz& w, const QString& key)
    {
        QTreeWidgetItem* root = w.tv_mb->topLevelItem(0);
        for (int i = 0; i < root->childCount(); ++i)
            if (root->child(i)->data(0, Qt::UserRole).toString() == key)
                w.tv_mb->setCurrentItem(root->child(i));
        w.tv_mbClick();
    }
    std::unique_ptr<TFormZW_Jzpz> entry() { return std::make_unique<TFormZW_Jzpz>(nullptr, *dm, false); }
    // Reads the rows of the open document in memory, not JZPZ_MX, so a voucher that was filled but
    // not saved can be checked.
    static QString voucherLines(TFormZW_Jzpz& w)
    {
        QStringList out;
        RowSet& l = w.document().lines();
        for (int r = 0; r < l.count(); ++r)
            out << QString("%1 %2 %3 %4/%5")
                       .arg(l.value(r, "ZY").toString(), l.value(r, "KMBM").toString(), l.value(r, "KMQC").toString())
                       .arg(l.value(r, "JFJE").toDouble())
                       .arg(l.value(r, "DFJE").toDouble());
        return out.join(" | ");
    }
};

}  // namespace

// New codes follow the last template's ("01" for the first, 08 after 07); a stored code typed is
// refused and the code kept; the summary resolves against the phrases; an empty code stops the
// save on its row.
TEST_P(JzpzTemplates, CodesSummariesAndTheCodeCheck)
{
    {
        // This manager lives in its own block, so it is gone before the table is emptied and
        // seeded anew below.
        TFormZW_JzpzMB w(nullptr, *dm);
        w.tbAddClick();
        ASSERT_EQ(w.templates().count(), 1);
        EXPECT_EQ(w.templates().value(0, "BM").toString(), "01");
        EXPECT_EQ(w.templates().value(0, "QY_FLAG").toString(), "T");
        type(w.templateGrid(), w.templates(), 0, "MC", "月末结转");
        // "xssp" is made of the pinyin initials of 销售商品; the typed text is replaced by the phrase
        // it finds.
        type(w.templateGrid(), w.templates(), 0, "ZY", "xssp");
        EXPECT_EQ(w.templates().value(0, "ZY").toString(), "销售商品");
        type(w.templateGrid(), w.templates(), 0, "ZY", " ");
        EXPECT_EQ(w.templates().value(0, "ZY").toString(), "销售商品") << "an emptied cell leaves the summary";
        // The column's button: the phrase picker; nothing chosen leaves the summary.
        testkit::PickerScript phrases("TFormChoiceCode");
        phrases.result = {{"BM", "02"}, {"MC", "收到货款"}};
        // The script holds a result while reporting that nothing was chosen. The summary must
        // therefore hang on the picker's answer, not on whether a result is there.
        phrases.ok = false;
        Q_EMIT w.templateGrid().ellipsisClicked(0, "ZY");
        EXPECT_EQ(w.templates().value(0, "ZY").toString(), "销售商品");
        phrases.ok = true;
        Q_EMIT w.templateGrid().ellipsisClicked(0, "ZY");
        EXPECT_EQ(phrases.runs, 2);
        EXPECT_EQ(phrases.args.value("Caption").toString(), "摘要");
        EXPECT_EQ(phrases.args.value("TableName").toString(), "BM_ZY");
        EXPECT_EQ(w.templates().value(0, "ZY").toString(), "收到货款");
        // Puts the typed phrase back over 收到货款, so the stored row below must show the last edit.
        type(w.templateGrid(), w.templates(), 0, "ZY", "xssp");
        prompter.clear();
        EXPECT_TRUE(w.tbSaveClick());
        EXPECT_EQ(prompter.texts(), QStringList{"保存成功！"});
        EXPECT_EQ(storedTemplates(), "01 月末结转 销售商品 T");
    }
    // With 01 to 07 stored, the first new template lands in row 7 with 08. The second gets 09,
    // counted on from the unsaved 08 and not from the table, which still ends at 07.
    db::exec(conn(), "delete from BM_PZMB");
    for (int i = 1; i <= 7; ++i)
        storeTemplate(QString("0%1").arg(i), QString("模板%1").arg(i));
    TFormZW_JzpzMB w(nullptr, *dm);
    w.tbAddClick();
    ASSERT_EQ(w.templates().count(), 8);
    EXPECT_EQ(w.templates().value(7, "BM").toString(), "08");
    EXPECT_EQ(w.LastCode, "07");
    w.tbAddClick();
    EXPECT_EQ(w.templates().value(8, "BM").toString(), "09") << "after an unsaved one";

    prompter.clear();
    // 03 is one of the stored codes, so the typed text is turned down with one message and the row
    // keeps its 09.
    type(w.templateGrid(), w.templates(), 8, "BM", "03");
    EXPECT_EQ(prompter.texts(), QStringList{"该编码已存在!"});
    EXPECT_EQ(prompter.last().caption, "提示：");
    EXPECT_EQ(w.templates().value(8, "BM").toString(), "09");
    type(w.templateGrid(), w.templates(), 8, "BM", "");
    EXPECT_EQ(w.templates().value(8, "BM").toString(), "09") << "an empty text leaves the code";
    type(w.templateGrid(), w.templates(), 8, "BM", "X1");
    EXPECT_EQ(w.templates().value(8, "BM").toString(), "X1");

    // A code emptied by the program's own hand stops the save on that row.
    w.templates().setValue(7, "BM", QVariant());
    prompter.clear();
    // Row 7 has no code and row 8 has the valid X1. The save stops as a whole and moves the grid
    // to row 7, where the code has to be filled in.
    EXPECT_FALSE(w.tbSaveClick());
    EXPECT_EQ(prompter.texts(), QStringList{"当前行[编码]还没有填呢！"});
    EXPECT_EQ(w.templateGrid().view()->currentIndex().row(), 7);
    // Still the seven seeded rows: X1 was not written ahead of the refusal. Once row 7 has 08
    // again, both go in and the count is 9.
    EXPECT_EQ(db::scalar(conn(), "select count(*) from BM_PZMB").toInt(), 7);
    w.templates().setValue(7, "BM", "08");
    EXPECT_TRUE(w.tbSaveClick());
    EXPECT_EQ(db::scalar(conn(), "select count(*) from BM_PZMB").toInt(), 9);
}

// Lines by the list and by the picker; a line without an account goes at the save, the rest are
// numbered 1..n; unbalanced amounts save.
TEST_P(JzpzTemplates, LinesAreNumberedAndTheEmptyOnesDropped)
{
    testkit::PickerScript accounts("TFormChoiceKM");
    // ID carries the account's path, one code per level. From "5101,510101" the line gets KM1BM
    // 5101, KM2BM 510101 and, as the account itself, the last code 510101 in KMBM.
    accounts.result = {{"ID", "5101,510101"}, {"QC", "主营业务收入-药品"}, {"FZ_DW", "T"}};
    TFormZW_JzpzMB w(nullptr, *dm);
    w.tbAddClick();
    type(w.templateGrid(), w.templates(), 0, "MC", "收入");
    RowSet& lines = w.lines();
    // All three lines are blank and are then filled by row number, so it does not matter where
    // each insert lands.
    for (int i = 0; i < 3; ++i)
        w.navInsertClick();
    ASSERT_EQ(lines.count(), 3);
    // Top to bottom: the list's account, none, the picker's account.
    type(w.lineGrid(), lines, 0, "KMBM", "510101");
    // Typing just the lowest code gives the same split as the picker: the parent 5101 goes to the
    // first level, 510101 to the second.
    EXPECT_EQ(lines.value(0, "KM1BM").toString(), "5101");
    EXPECT_EQ(lines.value(0, "KM2BM").toString(), "510101");
    EXPECT_EQ(lines.value(0, "KMQC").toString(), "主营业务收入-药品");
    // 1001 has one level. If the old second level stayed, the line would pair 1001 with 510101, a
    // child of another account.
    type(w.lineGrid(), lines, 0, "KMBM", "1001");
    EXPECT_EQ(lines.value(0, "KM1BM").toString(), "1001");
    EXPECT_TRUE(lines.value(0, "KM2BM").toString().isEmpty()) << "the levels beyond emptied";
    type(w.lineGrid(), lines, 0, "JFJE", "100");
    // Row 1 gets an amount but never an account, so the save must drop it by the missing account
    // even though the line is not blank.
    type(w.lineGrid(), lines, 1, "JFJE", "5");
    w.ShowKM(2);
    EXPECT_EQ(accounts.args.value("AccountClass").toString(), "1");
    EXPECT_EQ(lines.value(2, "KMBM").toString(), "510101") << "the item kind is ignored";
    EXPECT_EQ(lines.value(2, "KMQC").toString(), "主营业务收入-药品");
    type(w.lineGrid(), lines, 2, "DFJE", "60");
    prompter.clear();
    // The refused text leaves the 60 typed before it, not zero or an empty cell.
    type(w.lineGrid(), lines, 2, "DFJE", "abc");
    EXPECT_EQ(prompter.count(), 1) << "a text that is no number is refused";
    EXPECT_EQ(lines.value(2, "DFJE").toDouble(), 60);

    prompter.clear();
    EXPECT_TRUE(w.tbSaveClick());
    EXPECT_EQ(prompter.texts(), QStringList{"保存成功！"});
    // Row 1 is gone, so the former row 2 is stored as number 2, without a gap. The stored sides
    // are 100 and 60.
    EXPECT_EQ(storedLines(), "01/1 1001, 1001 库存现金 100/0 | 01/2 5101,510101 510101 主营业务收入-药品 0/60");
    // The dropped line also leaves the window's rows, so the grid shows what was stored.
    EXPECT_EQ(lines.count(), 2);

    // A line deleted and one added: renumbered again.
    w.lineGrid().view()->setCurrentIndex(w.lineGrid().model()->index(0, 0));
    // Deletion works on the current line, hence the row set just above. The new line's row is then
    // read from the grid's current index, not assumed.
    w.navDeleteClick();
    w.navInsertClick();
    type(w.lineGrid(), lines, w.lineGrid().view()->currentIndex().row(), "KMBM", "5101");
    EXPECT_TRUE(w.tbSaveClick());
    // The new line stands above the remaining one and gets number 1, while the older line stays
    // number 2: numbering follows the order in the grid, not the order of entry.
    EXPECT_EQ(storedLines(), "01/1 5101, 5101 主营业务收入 0/0 | 01/2 5101,510101 510101 主营业务收入-药品 0/60");
}

// A deletion goes with the save, header and lines together: leaving without the save keeps both.
// Leaving a template whose lines were edited asks (No keeps it); the dialog asks before closing.
TEST_P(JzpzTemplates, DeletionAndLeavingAskAndKeepTemplatesWhole)
{
    storeTemplate("01", "甲", "T", {{"1001", 10, 0}, {"5101", 0, 10}});
    storeTemplate("02", "乙", "T", {{"1001", 20, 0}});
    // A snapshot of the stored lines, compared both while the deletion is pending and after the
    // dialog was left without a save.
    const QString before = storedLines();
    {
        TFormZW_JzpzMB w(nullptr, *dm);
        ASSERT_EQ(w.shownTemplate(), 0);
        EXPECT_EQ(w.lines().count(), 2);
        prompter.clear();
        w.tbDeleteClick();
        EXPECT_EQ(prompter.texts(), QStringList{"您确信要删除当前行模板吗?"});
        // The flag presets the second button, No, so a hasty Enter deletes nothing.
        EXPECT_EQ(prompter.last().flags & mb::DefaultButton2, mb::DefaultButton2);
        EXPECT_EQ(w.templates().count(), 2) << "No, the default";
        prompter.answerYes();
        w.tbDeleteClick();
        EXPECT_EQ(w.templates().count(), 1);
        // Removing row 0 moves 乙 up into its place, and the line grid has to follow: one line now
        // instead of two.
        EXPECT_EQ(w.lines().count(), 1) << "the next template's lines";
        EXPECT_EQ(storedLines(), before) << "nothing written before the save";
        prompter.clear();
        // No Yes has been scripted since the clear, so the dialog refuses to close. With the Yes
        // given next it closes and the pending deletion is dropped.
        EXPECT_FALSE(w.close());
        EXPECT_EQ(prompter.texts(), QStringList{"数据还没有保存，您确信要退出吗？"});
        prompter.answerYes();
        EXPECT_TRUE(w.close());
    }
    EXPECT_EQ(storedTemplates(), "01 甲 甲摘要 T | 02 乙 乙摘要 T");
    EXPECT_EQ(storedLines(), before);

    // A new window reads the tables again and starts from both templates, untouched by the
    // deletion given up above.
    TFormZW_JzpzMB w(nullptr, *dm);
    // Edited lines of the template shown: the question; No stays on it, Yes drops the edit.
    type(w.lineGrid(), w.lines(), 0, "JFJE", "99");
    prompter.clear();
    prompter.answerNo();
    // A false result means the move was refused. Lines shown and grid position must both be back
    // on row 0; otherwise the user would see one template marked and edit the lines of another.
    EXPECT_FALSE(w.setCurrentTemplate(1));
    EXPECT_EQ(prompter.texts(), QStringList{"数据还没有保存，您确信要放弃修改吗？"});
    EXPECT_EQ(w.shownTemplate(), 0);
    EXPECT_EQ(w.templateGrid().view()->currentIndex().row(), 0);
    EXPECT_EQ(w.lines().value(0, "JFJE").toDouble(), 99);
    prompter.answerYes();
    EXPECT_TRUE(w.setCurrentTemplate(1));
    EXPECT_EQ(w.lines().count(), 1);
    // Coming back reads the lines from the table again: 10 as stored, not the 99 typed before.
    EXPECT_TRUE(w.setCurrentTemplate(0));
    EXPECT_EQ(w.lines().value(0, "JFJE").toDouble(), 10) << "the edit dropped";

    // Deleted and saved: header and lines gone in one save.
    prompter.answerYes();
    w.tbDeleteClick();
    EXPECT_TRUE(w.tbSaveClick());
    EXPECT_EQ(storedTemplates(), "02 乙 乙摘要 T");
    // Reads all lines, not just those of 01, so it shows both that the two lines of 01 are gone
    // and that 02 kept its own.
    EXPECT_EQ(storedLines(), "02/1 1001, 1001 名1001 20/0");
    prompter.clear();
    // The save leaves nothing pending, so this time the dialog closes without a question.
    EXPECT_TRUE(w.close());
    EXPECT_TRUE(prompter.texts().isEmpty());
}

// A stored template's code changed: its stored lines follow the code at the save, whether its
// lines were shown at that moment or not, and nothing stays under the old code.
TEST_P(JzpzTemplates, ARenamedTemplateTakesItsLinesAlong)
{
    // The flags choose the steps between the rename and the save. comeBack only makes sense
    // together with switchAway, since the lines are read again only after another template was
    // shown.
    struct Case {
        const char* name;
        bool switchAway, comeBack, editLine;
        const char* lines05;
    };
    const Case cases[] = {
        {"shown at the save", false, false, false, "05/1 1001, 1001 名1001 10/0 | 05/2 5101, 5101 名5101 0/10"},
        {"another shown at the save", true, false, false, "05/1 1001, 1001 名1001 10/0 | 05/2 5101, 5101 名5101 0/10"},
        {"shown again, a line edited", true, true, true, "05/1 1001, 1001 名1001 10/0 | 05/2 5101, 5101 名5101 0/77"},
    };
    for (const Case& c : cases) {
        db::exec(conn(), "delete from JZPZ_MB");
        db::exec(conn(), "delete from BM_PZMB");
        storeTemplate("01", "甲", "T", {{"1001", 10, 0}, {"5101", 0, 10}});
        storeTemplate("02", "乙", "T", {{"1001", 20, 0}});
        TFormZW_JzpzMB w(nullptr, *dm);
        ASSERT_EQ(w.shownTemplate(), 0) << c.name;
        prompter.clear();
        // The new code exists only in the window so far; both tables say 01 until the save.
        type(w.templateGrid(), w.templates(), 0, "BM", "05");
        ASSERT_EQ(w.templates().value(0, "BM").toString(), "05") << c.name;
        if (c.switchAway) {
            ASSERT_TRUE(w.setCurrentTemplate(1)) << c.name;
        }
        if (c.comeBack) {
            // The lines are still filed under 01 in JZPZ_MB. A lookup by the displayed 05 would
            // find none, so the window has to go by the stored code until the save is done.
            ASSERT_TRUE(w.setCurrentTemplate(0)) << c.name;
            EXPECT_EQ(w.lines().count(), 2) << c.name << ": its stored lines shown under the new code";
        }
        // Changes the credit of the second line from 10 to 77, which is why that case expects
        // 0/77. The edit must be stored under the new code as well.
        if (c.editLine)
            type(w.lineGrid(), w.lines(), 1, "DFJE", "77");
        EXPECT_TRUE(w.tbSaveClick()) << c.name << " " << prompter.texts().join("|").toStdString();
        EXPECT_EQ(storedTemplates(), "02 乙 乙摘要 T | 05 甲 甲摘要 T") << c.name;
        EXPECT_EQ(storedLines("05"), c.lines05) << c.name;
        EXPECT_EQ(storedLines("01"), "") << c.name << ": nothing left under the old code";
        EXPECT_EQ(storedLines("02"), "02/1 1001, 1001 名1001 20/0") << c.name;
        // A new template under the freed code starts without lines.
        w.tbAddClick();
        // The added template is the last row. Its automatic code is typed over with 01, which the
        // code check accepts because the save above freed it.
        const int added = w.templates().count() - 1;
        type(w.templateGrid(), w.templates(), added, "BM", "01");
        ASSERT_EQ(w.templates().value(added, "BM").toString(), "01") << c.name;
        EXPECT_EQ(w.lines().count(), 0) << c.name;
        EXPECT_TRUE(w.tbSaveClick()) << c.name;
        EXPECT_EQ(storedLines("01"), "") << c.name;
    }
}

// The line grid takes the operator's widths and hidden columns, but keeps its own titles and the
// full name read-only.
TEST_P(JzpzTemplates, TheLineGridTakesTheOperatorsLayout)
{
    storeTemplate("01", "甲", "T", {{"1001", 10, 0}});
    // Start at -1, so the assertion after the probe stops the test if a column was not found;
    // these numbers go into the layout rows below.
    int kmbm = -1, kmqc = -1, dfje = -1;
    {
        TFormZW_JzpzMB probe(nullptr, *dm);
        kmbm = probe.lineGrid().columnOf("KMBM");
        kmqc = probe.lineGrid().columnOf("KMQC");
        dfje = probe.lineGrid().columnOf("DFJE");
        EXPECT_EQ(probe.lineGrid().columns()[kmqc].width, 240) << "without a layout";
    }
    ASSERT_GE(std::min({kmbm, kmqc, dfje}), 0);
    // Stores one column's layout for the current operator and this form, with the column's index
    // as XH. The rows go in after the probe window is closed and before the real one is opened, so
    // that one is built with them.
    const auto layout = [&](int xh, int width, const char* shown, const char* title) {
        db::exec(conn(), "insert into GG_TB_GS (CZYBM, BBName, XH, DisplayName_Old, DisplayName_New, DisplayWidth, "
                         "AllowDisplay) values (:c, :b, :xh, :old, :new, :w, :a)",
                 {{"c", dm->OperatorCode}, {"b", "FormZW_JzpzMB"}, {"xh", xh}, {"old", "x"}, {"new", title},
                  {"w", width}, {"a", shown}});
    };
    layout(kmbm, 150, "T", "");
    layout(kmqc, 333, "T", "改过的标题");
    layout(dfje, 90, "F", "");
    TFormZW_JzpzMB w(nullptr, *dm);
    const QList<GridColumn>& columns = w.lineGrid().columns();
    struct Expect {
        const char* field;
        int width;
        bool visible;
        const char* title;
        bool readOnly;
    };
    // KMQC takes the width 333 but not the stored title 改过的标题; DFJE is hidden by its "F" yet still
    // takes the width 90. JFJE has no layout row and keeps its own 80.
    const Expect expected[] = {
        {"KMBM", 150, true, "科目编码", false},
        {"KMQC", 333, true, "科目全称", true},
        {"JFJE", 80, true, "借方金额", false},
        {"DFJE", 90, false, "贷方金额", false},
    };
    for (const Expect& e : expected) {
        const int i = w.lineGrid().columnOf(e.field);
        ASSERT_GE(i, 0) << e.field;
        EXPECT_EQ(columns[i].width, e.width) << e.field;
        EXPECT_EQ(columns[i].visible, e.visible) << e.field;
        // The column record and the view are checked separately, since a flag alone would not
        // prove that the column is hidden on screen.
        EXPECT_EQ(w.lineGrid().view()->isColumnHidden(i), !e.visible) << e.field;
        EXPECT_EQ(columns[i].title, e.title) << e.field;
        EXPECT_EQ(columns[i].readOnly, e.readOnly) << e.field;
    }
    // These have no layout row here, so a stored layout for other columns must not bring them into
    // view.
    for (const char* internal : {"BM", "XH", "KM1BM"})
        EXPECT_FALSE(columns[w.lineGrid().columnOf(internal)].visible) << internal;
}

// A save refused for a template without a code points at it without reading its lines: the
// shown template's line edits stay, nothing is asked about them, and the next save writes them,
// after the code is given or the template pointed at is deleted.
TEST_P(JzpzTemplates, ARefusedSaveKeepsTheShownLineEdits)
{
    // shown is the template whose line is edited, codeless lists the rows whose code is blanked,
    // and refusedOn is the row the refusal must point at. deleteIt chooses between deleting that
    // row and giving the codes back.
    struct Case {
        const char* name;
        int shown;
        QList<int> codeless;
        int refusedOn;
        bool deleteIt;
        const char* templates;
    };
    // In the second case rows 0 and 1 both lack a code and row 1 is shown. The refusal lands on 1,
    // so the shown template is checked before the others, not simply from the top.
    const Case cases[] = {
        {"another template", 0, {1}, 1, false, "01 甲 甲摘要 T | 02 乙 乙摘要 T"},
        {"the shown one first", 1, {0, 1}, 1, false, "01 甲 甲摘要 T | 02 乙 乙摘要 T"},
        {"another template, deleted", 0, {1}, 1, true, "01 甲 甲摘要 T"},
    };
    for (const Case& c : cases) {
        db::exec(conn(), "delete from JZPZ_MB");
        db::exec(conn(), "delete from BM_PZMB");
        storeTemplate("01", "甲", "T", {{"1001", 10, 0}});
        storeTemplate("02", "乙", "T", {{"1001", 20, 0}});
        TFormZW_JzpzMB w(nullptr, *dm);
        ASSERT_TRUE(w.setCurrentTemplate(c.shown)) << c.name;
        type(w.lineGrid(), w.lines(), 0, "JFJE", "99");
        for (int r : c.codeless)
            w.templates().setValue(r, "BM", QVariant());
        prompter.clear();
        EXPECT_FALSE(w.tbSaveClick()) << c.name;
        EXPECT_EQ(prompter.texts(), QStringList{"当前行[编码]还没有填呢！"}) << c.name;
        // Grid position and shown lines part here on purpose: in the first case the grid stands on
        // row 1 while the lines are still those of row 0, with the 99 in them. Reading the lines
        // of row 1 would throw the edit away.
        EXPECT_EQ(w.templateGrid().view()->currentIndex().row(), c.refusedOn) << c.name;
        EXPECT_EQ(w.shownTemplate(), c.shown) << c.name;
        EXPECT_EQ(w.lines().value(0, "JFJE").toDouble(), 99) << c.name;
        if (c.deleteIt) {
            prompter.answerYes();
            // The deletion takes the row pointed at, not the one whose lines are shown. Afterwards
            // the grid returns to the shown template and its edit is still there.
            w.tbDeleteClick();
            EXPECT_EQ(w.shownTemplate(), c.shown) << c.name;
            EXPECT_EQ(w.templateGrid().view()->currentIndex().row(), c.shown) << c.name;
            EXPECT_EQ(w.lines().value(0, "JFJE").toDouble(), 99) << c.name;
        } else {
            // Gives each blanked row its former code: row 0 gets 01, row 1 gets 02.
            for (int r : c.codeless)
                w.templates().setValue(r, "BM", r == 0 ? "01" : "02");
        }
        prompter.clear();
        EXPECT_TRUE(w.tbSaveClick()) << c.name;
        EXPECT_EQ(prompter.texts(), QStringList{"保存成功！"}) << c.name;
        EXPECT_EQ(storedTemplates(), c.templates) << c.name;
        EXPECT_EQ(storedLines(c.shown == 0 ? "01" : "02"), c.shown == 0 ? "01/1 1001, 1001 名1001 99/0"
                                                                        : "02/1 1001, 1001 名1001 99/0")
            << c.name;
        // After a successful save the two must agree again, otherwise the next line edit would go
        // to a template other than the one marked.
        const int current = w.templateGrid().view()->currentIndex().row();
        EXPECT_EQ(w.shownTemplate(), current) << c.name << ": the template pointed at shows its lines";
    }
}

// A database error in one of the dialog's handlers is told with its reason and the dialog goes on:
// a template whose lines could not be read shows none and takes none.
TEST_P(JzpzTemplates, DatabaseErrorsAreToldAndTheDialogGoesOn)
{
    storeTemplate("01", "甲", "T", {{"1001", 10, 0}, {"5101", 0, 10}});
    storeTemplate("02", "乙", "T", {{"1001", 20, 0}});
    TFormZW_JzpzMB w(nullptr, *dm);
    // Brings about a database error by renaming a table, and undoes it with away false: JZPZ_MB
    // becomes JZPZ_MB_X and then JZPZ_MB again. The rows survive, so the dialog can be tried again
    // on the same data.
    const auto gone = [&](const char* table, bool away) {
        db::exec(conn(), QString("alter table %1 rename to %2").arg(away ? table : QString(table) + "_X",
                                                                   away ? QString(table) + "_X" : table));
    };
    struct Case {
        const char* name;
        const char* table;
        std::function<void()> act;
        std::function<void()> check;
    };
    const Case cases[] = {
        {"another template's lines", "JZPZ_MB", [&] { w.setCurrentTemplate(1); },
         [&] {
             // -1 stands for no template shown. In this state a new line is refused, as it would
             // belong to no template.
             EXPECT_EQ(w.shownTemplate(), -1);
             EXPECT_EQ(w.lines().count(), 0);
             w.navInsertClick();
             EXPECT_EQ(w.lines().count(), 0) << "no line for a template not read";
         }},
        {"a typed summary", "BM_ZY", [&] { type(w.templateGrid(), w.templates(), 0, "ZY", "xssp"); },
         [&] { EXPECT_EQ(w.templates().value(0, "ZY").toString(), "甲摘要"); }},
        {"a typed code", "BM_PZMB", [&] { type(w.templateGrid(), w.templates(), 1, "BM", "07"); },
         [&] { EXPECT_EQ(w.templates().value(1, "BM").toString(), "02"); }},
    };
    // Only the action runs without the table; it is back before the checks. Exactly one message is
    // expected, so an error must be neither swallowed nor told twice. The cases share one window,
    // so the later ones run after the failed read of the first.
    for (const Case& c : cases) {
        gone(c.table, true);
        prompter.clear();
        EXPECT_NO_THROW(c.act()) << c.name;
        gone(c.table, false);
        ASSERT_EQ(prompter.count(), 1) << c.name;
        EXPECT_TRUE(prompter.last().text.startsWith("操作失败！原因：")) << c.name << prompter.last().text.toStdString();
        c.check();
    }
    // Read again once the database answers.
    EXPECT_TRUE(w.setCurrentTemplate(0));
    EXPECT_EQ(w.lines().count(), 2);
    // A failed read must not cost the grid its columns: after the next good read the title is set
    // and XH is still hidden.
    EXPECT_EQ(w.lineGrid().columns()[w.lineGrid().columnOf("KMQC")].title, "科目全称");
    EXPECT_FALSE(w.lineGrid().view()->isColumnHidden(w.lineGrid().columnOf("KMQC")));
    EXPECT_TRUE(w.lineGrid().view()->isColumnHidden(w.lineGrid().columnOf("XH")));
    prompter.clear();
    EXPECT_TRUE(w.tbSaveClick());
    // All three lines are as seeded. The empty grid after the failed read must not count as an
    // edit, or this save would have wiped the line of 02.
    EXPECT_EQ(storedLines(), "01/1 1001, 1001 名1001 10/0 | 01/2 5101, 5101 名5101 0/10 | 02/1 1001, 1001 名1001 20/0");
}

// Leaving a line's empty account cell by key opens the account picker; leaving one that has an
// account does not.
TEST_P(JzpzTemplates, LeavingAnEmptyAccountCellByKeyPicksOne)
{
    testkit::PickerScript accounts("TFormChoiceKM");
    accounts.result = {{"ID", "5101,510101"}, {"QC", "主营业务收入-药品"}};
    storeTemplate("01", "甲", "T", {{"1001", 10, 0}});
    TFormZW_JzpzMB w(nullptr, *dm);
    // Key presses reach the grid only with the focus in it, so the window has to be shown and
    // active first.
    ASSERT_TRUE(testkit::ShowActive(w));
    QTableView* view = w.lineGrid().view();
    const int kmbm = w.lines().columnIndex("KMBM");
    view->setFocus();
    view->setCurrentIndex(w.lineGrid().model()->index(0, kmbm));
    // The account cell of row 0 holds 1001, so moving out of it must not open the picker.
    QTest::keyClick(view, Qt::Key_Right);
    EXPECT_EQ(accounts.runs, 0) << "a line with an account";
    w.navInsertClick();
    // A new line puts the cursor straight into its account cell; the test relies on that, so the
    // next key press is already the one that leaves the empty cell.
    const int fresh = view->currentIndex().row();
    ASSERT_EQ(view->currentIndex().column(), kmbm);
    ASSERT_TRUE(view->hasFocus());
    QTest::keyClick(view, Qt::Key_Right);
    EXPECT_EQ(accounts.runs, 1);
    EXPECT_EQ(accounts.args.value("AccountClass").toString(), "1");
    EXPECT_EQ(w.lines().value(fresh, "KMBM").toString(), "510101");
    EXPECT_EQ(w.lines().value(fresh, "KMQC").toString(), "主营业务收入-药品");
    w.hide();
}

// Deleting a template whose lines were edited, then saving, leaves none of its lines, whether its
// code had been changed first or not.
TEST_P(JzpzTemplates, DeletingAnEditedTemplateLeavesNoLines)
{
    // With the rename, the stored lines are under 01 while the window says 07; the deletion has to
    // find them by the stored code.
    for (const bool renamed : {false, true}) {
        db::exec(conn(), "delete from JZPZ_MB");
        db::exec(conn(), "delete from BM_PZMB");
        storeTemplate("01", "甲", "T", {{"1001", 10, 0}, {"5101", 0, 10}});
        storeTemplate("02", "乙", "T", {{"1001", 20, 0}});
        TFormZW_JzpzMB w(nullptr, *dm);
        if (renamed)
            type(w.templateGrid(), w.templates(), 0, "BM", "07");
        // One stored line is changed and one is added, so the window holds both kinds of pending
        // edit when the template goes. Neither may be written by the save.
        type(w.lineGrid(), w.lines(), 0, "JFJE", "99");
        w.navInsertClick();
        type(w.lineGrid(), w.lines(), w.lineGrid().view()->currentIndex().row(), "KMBM", "5101");
        // Puts the template grid on row 0, the edited template, so that the deletion takes this
        // one.
        w.templateGrid().view()->setCurrentIndex(w.templateGrid().model()->index(0, 0));
        prompter.answerYes();
        w.tbDeleteClick();
        prompter.clear();
        EXPECT_TRUE(w.tbSaveClick()) << renamed;
        EXPECT_EQ(prompter.texts(), QStringList{"保存成功！"}) << renamed;
        EXPECT_EQ(storedTemplates(), "02 乙 乙摘要 T") << renamed;
        // Read without a code filter, so lines left under either 01 or 07 would show up.
        EXPECT_EQ(storedLines(), "02/1 1001, 1001 名1001 20/0") << renamed;
    }
}

// Two managers add the same code: the second save fails whole (no line of it written), says why
// and keeps its edits to be saved again under another code.
TEST_P(JzpzTemplates, ASecondSaveOfTheSameCodeFailsWhole)
{
    // Both windows open on an empty table, so each proposes 01, and neither learns of the other's
    // template before saving.
    TFormZW_JzpzMB a(nullptr, *dm);
    TFormZW_JzpzMB b(nullptr, *dm);
    for (TFormZW_JzpzMB* w : {&a, &b}) {
        w->tbAddClick();
        ASSERT_EQ(w->templates().value(0, "BM").toString(), "01");
        w->navInsertClick();
        // Different accounts, so a stored line tells which window wrote it.
        type(w->lineGrid(), w->lines(), 0, "KMBM", w == &a ? "1001" : "5101");
    }
    ASSERT_TRUE(a.tbSaveClick());
    prompter.clear();
    EXPECT_FALSE(b.tbSaveClick());
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_TRUE(prompter.last().text.startsWith("保存失败！原因：")) << prompter.last().text.toStdString();
    // Only the 1001 line is there. Had the second save written its line before failing on the
    // header, 5101 would appear under the first manager's template.
    EXPECT_EQ(storedLines(), "01/1 1001, 1001 库存现金 0/0");
    // A change of code is all that is needed: the line entered before the failure is still in the
    // window and is stored as 02/1.
    b.templates().setValue(0, "BM", "02");
    EXPECT_TRUE(b.tbSaveClick());
    EXPECT_EQ(storedLines(), "01/1 1001, 1001 库存现金 0/0 | 02/1 5101, 5101 主营业务收入 0/0");
}

// The tree lists the enabled templates; a disabled one goes at 刷新列表. A click fills the open
// voucher (asking, Yes preselected), opens a new one when none is, and leaves an approved voucher
// and a template without lines alone.
TEST_P(JzpzTemplates, TheTreeFillsTheVoucher)
{
    storeTemplate("01", "收现", "T", {{"1001", 10, 0}, {"5101", 0, 0}});
    storeTemplate("02", "空模板", "T");
    storeTemplate("03", "停用", "F", {{"1001", 1, 0}});
    auto w = entry();
    // Templates come first as name=code, followed by two fixed nodes whose keys are command words.
    // 停用 is missing because its flag is F.
    EXPECT_EQ(treeTexts(w->tv_mb), (QStringList{"凭证模版", "收现=01", "空模板=02", "新增模板=AddNewCode",
                                                "刷新列表=RefreshTreeView"}));
    EXPECT_EQ(w->tv_mb->currentItem(), w->tv_mb->topLevelItem(0));
    for (int i = 0; i < 2; ++i) {
        const QTreeWidgetItem* node = w->tv_mb->topLevelItem(0)->child(i);
        EXPECT_EQ(node->data(0, IdTreeImageRole).toInt(), 3) << i;
        EXPECT_EQ(node->data(0, IdTreeSelectedImageRole).toInt(), 4) << i;
    }
    // The table is changed behind the window's back; the tree drops the node only after the
    // refresh node is clicked.
    db::exec(conn(), "update BM_PZMB set QY_FLAG='F' where BM='02'");
    click(*w, "RefreshTreeView");
    EXPECT_EQ(treeTexts(w->tv_mb), (QStringList{"凭证模版", "收现=01", "新增模板=AddNewCode", "刷新列表=RefreshTreeView"}));

    // No voucher open: a new one, filled.
    ASSERT_FALSE(w->document().isOpen());
    prompter.clear();
    click(*w, "01");
    ASSERT_TRUE(w->document().isOpen());
    EXPECT_TRUE(w->IsNew());
    EXPECT_EQ(prompter.texts(), QStringList{"您确信要使用[收现]模板吗?"});
    EXPECT_EQ(prompter.last().flags & mb::DefaultButton2, 0u) << "Yes preselected";
    // The template's summary goes into each line's ZY, while accounts, names and amounts come from
    // the template's own lines.
    EXPECT_EQ(voucherLines(*w), "收现摘要 1001 名1001 10/0 | 收现摘要 5101 名5101 0/0");
    EXPECT_EQ(w->LastSummary, "收现摘要");
    EXPECT_EQ(w->TotalDebit, 10);
    EXPECT_EQ(db::scalar(conn(), "select count(*) from JZPZ_ZB").toInt(), 0) << "not saved";

    // Lines of its own: No keeps them, Yes replaces them.
    RowSet& l = w->document().lines();
    // Marks both lines by hand, so that keeping them after No and replacing them after Yes can be
    // told apart.
    l.setValue(0, "ZY", "手填");
    l.setValue(1, "KMBM", "1131");
    prompter.answerNo();
    click(*w, "01");
    EXPECT_EQ(l.value(0, "ZY").toString(), "手填");
    prompter.answerYes();
    click(*w, "01");
    EXPECT_EQ(voucherLines(*w), "收现摘要 1001 名1001 10/0 | 收现摘要 5101 名5101 0/0");

    // A template without lines: nothing asked, nothing filled (its summary is the last one).
    db::exec(conn(), "update BM_PZMB set QY_FLAG='T' where BM='02'");
    // 02 was dropped from the tree by the refresh above; enabled again, it needs another refresh
    // before it can be clicked.
    w->RefreshTemplateTree();
    prompter.clear();
    click(*w, "02");
    EXPECT_TRUE(prompter.texts().isEmpty());
    EXPECT_EQ(l.count(), 2);
    EXPECT_EQ(w->LastSummary, "空模板摘要");

    // An approved voucher: nothing.
    l.setValue(1, "DFJE", 10);
    // With 10 set on the second line both sides are 10, and the voucher is saved and then
    // approved. Had the template been applied after that, this credit would be back to 0.
    ASSERT_TRUE(w->SaveVoucher(true));
    w->btOKClick();
    ASSERT_TRUE(w->document().approved());
    prompter.clear();
    click(*w, "01");
    EXPECT_TRUE(prompter.texts().isEmpty());
    EXPECT_EQ(l.value(1, "DFJE").toDouble(), 10);

    // 新增模板 opens the manager; the tree stays until refreshed.
    bool opened = false;
    // Set up before the click, because the click does not return until the modal window is closed.
    // The callback notes the window's type and closes it.
    testkit::onNextModal([&](QWidget* d) {
        opened = qobject_cast<TFormZW_JzpzMB*>(d) != nullptr;
        d->close();
    });
    click(*w, "AddNewCode");
    EXPECT_TRUE(opened);
}

// Without the right Add a click with no voucher open stops at the refusal.
TEST_P(JzpzTemplates, NoVoucherWithoutTheAddRight)
{
    storeTemplate("01", "收现", "T", {{"1001", 10, 0}});
    // Both are set before the entry window is made, so it starts out with the reduced rights.
    dm->LoginName = "zs";
    dm->BillRights = "";
    auto w = entry();
    prompter.clear();
    click(*w, "01");
    EXPECT_FALSE(w->document().isOpen());
    // Exactly one message: had the question about the template come as well, there would be two.
    EXPECT_EQ(prompter.count(), 1) << "the missing right, no template question";
}

// The dialog: a known ID shows its voucher, an unknown one a new voucher under it; the summary
// stays across numbers; its own header and delete words; closed unapproved the voucher stays "F".
TEST_P(JzpzTemplates, TheSingleVoucherDialog)
{
    // A stored, unapproved voucher with two lines of 50 on each side; the dialog is opened on it
    // by its ID.
    db::exec(conn(), "insert into JZPZ_ZB (ID, RQ, PZZ, FJS, ZDR, SH, DJLX) values ('S1', :rq, '记帐', 1, '张三', 'F', 'SG')",
             {{"rq", QDateTime(QDate(2024, 3, 5), QTime(0, 0))}});
    db::exec(conn(), "insert into JZPZ_MX (ID, XH, ZY, KM1BM, KMBM, KMQC, JFJE, DFJE) values "
                     "('S1', 1, '折旧', '1001', '1001', '库存现金', 50, 0), ('S1', 2, '折旧', '5101', '5101', '主营业务收入', 0, 50)");
    {
        std::unique_ptr<TFormZW_JzpzShow> d(TFormZW_JzpzShow::CreateFor(nullptr, "S1"));
        TFormZW_Jzpz& f = d->form();
        EXPECT_EQ(d->windowTitle(), "登记记帐凭证(单)");
        // This form has no template tree, so the click() helper cannot be used on it.
        EXPECT_EQ(f.tv_mb, nullptr);
        ASSERT_TRUE(f.document().isOpen());
        EXPECT_FALSE(f.IsNew());
        EXPECT_EQ(f.TotalDebit, 50);
        f.LastSummary = "折旧";
        // Another number, then a new voucher: the summary stays.
        f.Edit_ID->setText("S9");
        // Setting the text does not leave the field, so the exit handler is called by hand. S9 is
        // not stored, which leads to a new voucher whose first line starts with the last summary,
        // 折旧.
        f.Edit_IDExit();
        ASSERT_TRUE(f.IsNew());
        EXPECT_EQ(f.CurrentID(), "S9");
        EXPECT_EQ(f.LastSummary, "折旧");
        EXPECT_EQ(f.document().lines().value(0, "ZY").toString(), "折旧");
        // An emptied voucher word stops the save, so S9 never reaches the table.
        f.DBComboBox_PZZ->setCurrentText("");
        prompter.clear();
        EXPECT_FALSE(f.SaveVoucher(true));
        EXPECT_EQ(prompter.texts(), QStringList{"还没有填写[凭证字]呢！"});
        f.OpenNumber("S1");
        ASSERT_EQ(f.CurrentID(), "S1");
        prompter.clear();
        f.tbDelete->trigger();
        EXPECT_EQ(prompter.texts(), QStringList{"您确信要删除该记帐凭证吗?"});
        EXPECT_EQ(db::scalar(conn(), "select count(*) from JZPZ_ZB where ID='S1'").toInt(), 1) << "No, the default";
        // Approval changes the outcome of the same action: deletion is now refused outright,
        // without the question. It is withdrawn again below, so the voucher is unapproved when the
        // dialog closes.
        f.btOKClick();
        prompter.clear();
        f.tbDelete->trigger();
        EXPECT_EQ(prompter.texts(), QStringList{"该记帐凭证已审核通过，不能删除！"});
        f.btNotOKClick();
        d->reject();
    }
    // Closing the dialog neither approved the voucher nor lost its lines.
    EXPECT_EQ(db::scalar(conn(), "select SH from JZPZ_ZB where ID='S1'").toString(), "F");
    EXPECT_EQ(db::scalar(conn(), "select count(*) from JZPZ_MX where ID='S1'").toInt(), 2);

    // An unknown ID: a new voucher under it, saved as the user completes it.
    std::unique_ptr<TFormZW_JzpzShow> d(TFormZW_JzpzShow::CreateFor(nullptr, "N1"));
    TFormZW_Jzpz& f = d->form();
    ASSERT_TRUE(f.IsNew());
    EXPECT_EQ(f.CurrentID(), "N1");
    RowSet& l = f.document().lines();
    l.setValue(0, "ZY", "现金");
    // The account is set by its code, as a choice by the user would set it. With 8 on each side
    // the two lines balance.
    f.ApplyAccount(0, "1001");
    l.setValue(0, "JFJE", 8);
    f.navInsertClick();
    f.ApplyAccount(1, "5101");
    l.setValue(1, "ZY", "现金");
    l.setValue(1, "DFJE", 8);
    ASSERT_TRUE(f.SaveVoucher(true)) << prompter.texts().join("|").toStdString();
    // Saving alone leaves the voucher unapproved.
    EXPECT_EQ(db::scalar(conn(), "select SH from JZPZ_ZB where ID='N1'").toString(), "F");

    // A summary typed into the first line through the grid is the next new voucher's.
    {
        std::unique_ptr<TFormZW_JzpzShow> typed(TFormZW_JzpzShow::CreateFor(nullptr, "N2"));
        TFormZW_Jzpz& t = typed->form();
        ASSERT_TRUE(t.IsNew());
        ASSERT_TRUE(testkit::ShowActive(*typed));
        DataGrid& g = t.grid();
        // A real editor is used here, because the summary has to arrive the way a user enters it;
        // setting the row's value directly would go past the grid. Return commits the text and
        // xssp becomes 销售商品.
        QWidget* editor = testkit::OpenCellEditor(g.view(), g.model()->index(0, t.document().lines().columnIndex("ZY")));
        ASSERT_TRUE(editor);
        QTest::keyClicks(editor, "xssp");
        QTest::keyClick(editor, Qt::Key_Return);
        ASSERT_EQ(t.document().lines().value(0, "ZY").toString(), "销售商品");
        t.Edit_ID->setText("N3");
        // N2 has an unsaved edit, so a Yes is laid ready in case leaving the number asks. The
        // summary must then pass to N3 both as LastSummary and in its first line.
        prompter.answerYes();
        t.Edit_IDExit();
        ASSERT_TRUE(t.IsNew());
        EXPECT_EQ(t.CurrentID(), "N3");
        EXPECT_EQ(t.LastSummary, "销售商品");
        EXPECT_EQ(t.document().lines().value(0, "ZY").toString(), "销售商品");
        typed->reject();
    }

    // Other libraries open it by the registry.
    RegisterBookkeepingWindows();
    // The window is made by its name, with the voucher ID as the argument. N1 was saved above, so
    // it opens as a stored voucher and not as a new one.
    std::unique_ptr<QWidget> viaRegistry(WindowRegistry::Create("TFormZW_JzpzShow", nullptr, {"N1"}));
    auto* shown = qobject_cast<TFormZW_JzpzShow*>(viaRegistry.get());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->form().CurrentID(), "N1");
    EXPECT_FALSE(shown->form().IsNew());
    // The registry is shared by the whole process, so this name is taken out again at the end of
    // the test.
    WindowRegistry::Unregister("TFormZW_JzpzShow");
}

// gtest runs TEST_P bodies only through an instantiation, so the tests above depend on this line.
INSTANTIATE_BOTH_KINDS(JzpzTemplates);
