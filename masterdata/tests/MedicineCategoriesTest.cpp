/*
 * Tests the window of the medicine category tree and the push of category values onto medicines.
 * The node selected in the tree decides which categories the list holds, and leaving a node with
 * unsaved rows asks first, so the tests watch tree, list and messages together. Categories and
 * medicines are inserted straight into the tables before a window opens, while edits go through
 * the grid's model, as typed text would. Answers to questions are set before the step that asks.
 */
#include "MedicineCategories.h"

#include "session/DMForm.h"
#include "ui/DataGrid.h"
#include "WindowTest.h"

#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTreeWidget>

using masterdata::PushCategoryValues;

namespace {

class MedicineCategoriesTest : public testkit::WindowTest {
protected:
    // fl is the code of the parent category, "*" for the top level. Prices and JFGZ left out are
    // stored as NULL, which the push skips; a 0 is stored and pushed.
    void category(const QString& bm, const QString& fl, const QVariant& lsj = {}, const QVariant& pfj = {},
                  const QVariant& jfgz = {})
    {
        db::exec(conn(),
                 "INSERT INTO BM_YPLB (BM, MC, FL, CC, QY_FLAG, FD_LSJ, FD_PFJ, JFGZ) VALUES (:b, :m, :f, 0, 'T', :l, :p, :j)",
                 {{"b", bm}, {"m", QStringLiteral("类") + bm}, {"f", fl}, {"l", lsj}, {"p", pfj}, {"j", jfgz}});
    }
    // FD_LSJ starts at 1 and FD_PFJ at 5, so the push test can tell an untouched medicine from a
    // written one.
    void medicine(const QString& bm, const QString& lb, double pfj = 5)
    {
        db::exec(conn(), "INSERT INTO BM_YP (BM, LB, MC, FD_PFJ, FD_LSJ, QY_FLAG) VALUES (:b, :l, 'x', :p, 1, 'T')",
                 {{"b", bm}, {"l", lb}, {"p", pfj}});
    }
    QVariant field(const QString& bm, const char* column)
    {
        return db::scalar(conn(), QString("SELECT %1 FROM BM_YP WHERE BM=:b").arg(column), {{"b", bm}});
    }
    // Sets the value with EditRole, the way a cell editor does, so the checks on typed codes run.
    // The row set's column index serves as the model's column, so the two must number their
    // columns alike.
    static void editCell(TFormZL_YPLB& w, int row, const char* column, const QVariant& value)
    {
        auto* model = w.DBGridEh1->view()->model();
        const int c = w.table().rows().columnIndex(column);
        model->setData(model->index(row, c), value, Qt::EditRole);
    }

};

}  // namespace

TEST_P(MedicineCategoriesTest, CategoriesAreAddedUnderTheSelectedNodeAndShownAfterTheSave)
{
    // Created on the heap because closing the window deletes it; the QPointer turns null when that
    // happens and is the only safe way to ask afterwards.
    auto* w = new TFormZL_YPLB(nullptr, *dm);
    QPointer<QWidget> alive(w);
    w->show();
    EXPECT_EQ(w->tv->topLevelItem(0)->text(0), QStringLiteral("药品类别"));
    w->AddRow();
    w->AddRow();
    ASSERT_EQ(w->table().rows().count(), 2);
    // The first new row is not saved yet, but its code already counts: the second gets 02, not 01
    // again.
    EXPECT_EQ(w->table().rows().value(1, "BM").toString(), "02");
    editCell(*w, 0, "MC", QStringLiteral("西药"));
    EXPECT_TRUE(w->Save());
    EXPECT_EQ(prompter.last().text, QStringLiteral("保存成功！"));
    ASSERT_NE(node(w->tv, "01"), nullptr) << "the saved categories are in the tree";
    EXPECT_EQ(node(w->tv, "01")->text(0), QStringLiteral("01.西药"));

    // Under 01: a child code; a typed code that exists is refused with its message.
    w->tv->setCurrentItem(node(w->tv, "01"));
    EXPECT_EQ(w->table().node(), "01");
    w->AddRow();
    EXPECT_EQ(w->table().rows().value(0, "BM").toString(), "0101");
    // 02 is stored at the top level and is not in the list shown under 01, so the duplicate check
    // has to look beyond the rows on screen. The refused cell goes back to 0101.
    editCell(*w, 0, "BM", "02");
    EXPECT_EQ(prompter.last().text, QStringLiteral("该编码已存在!"));
    EXPECT_EQ(w->table().rows().value(0, "BM").toString(), "0101");

    // Switching with a pending row: No drops it.
    prompter.answerNo();
    w->tv->setCurrentItem(w->tv->topLevelItem(0));
    EXPECT_EQ(prompter.last().text, QStringLiteral("数据没有保存，现在保存吗？"));
    EXPECT_EQ(w->table().node(), "*");
    // Only 01 and 02 are stored; the pending 0101 is gone.
    EXPECT_EQ(db::scalar(conn(), "SELECT COUNT(*) FROM BM_YPLB").toInt(), 2);

    // Yes with a failing save stays on the node and keeps the edit.
    w->tv->setCurrentItem(node(w->tv, "01"));
    w->AddRow();
    editCell(*w, 0, "BM", "0201");  // not under 01
    prompter.answerYes();
    w->tv->setCurrentItem(w->tv->topLevelItem(0));
    EXPECT_EQ(prompter.last().text, QStringLiteral("当前行[编码]的前2位必须是[01]！"));
    EXPECT_EQ(w->table().node(), "01");
    // The tree had already moved to the root when the save failed, so the window must also set its
    // selection back to match the list that stayed.
    EXPECT_EQ(w->tv->currentItem(), node(w->tv, "01"));
    EXPECT_TRUE(w->table().hasPendingUpdates());

    // Closing with it: the question, No keeps the window.
    prompter.answerNo();
    w->close();
    EXPECT_TRUE(alive);
    EXPECT_EQ(prompter.last().text, QStringLiteral("数据还没有保存，您确信要退出吗？"));
    EXPECT_EQ(prompter.last().flags, mb::YesNo | mb::IconQuestion | mb::DefaultButton2);
    prompter.answerYes();
    w->close();
    // A deferred delete waits for an event loop, which the test does not run, so the posted event
    // is delivered by hand before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(alive);
}

TEST_P(MedicineCategoriesTest, ACategoryWithChildrenOrMedicinesStays)
{
    category("01", "*");
    category("0101", "01");
    category("02", "*");
    medicine("020001", "02");
    TFormZL_YPLB w(nullptr, *dm);
    w.show();
    ASSERT_EQ(w.table().rows().count(), 2);
    // The top level lists 01 and 02. Row 0 is held by its child category 0101, row 1 by medicine
    // 020001.
    w.setCurrentRow(0);
    w.DeleteRow();
    EXPECT_EQ(prompter.last().text, QStringLiteral("请先删除该类别的下级类别！"));
    w.setCurrentRow(1);
    w.DeleteRow();
    EXPECT_EQ(prompter.last().text, QStringLiteral("请先删除该药品类别所属的药品资料！"));
    EXPECT_EQ(w.table().rows().count(), 2);
    EXPECT_FALSE(w.table().hasPendingUpdates());
}

TEST_P(MedicineCategoriesTest, ThePushWritesPresentValuesDeepestFirstInOneTransaction)
{
    category("01", "*");
    // 011 and 0111 are siblings under 01, yet one code begins with the other. Medicines are
    // matched by the start of their category code, so 011 also reaches those of 0111.
    category("011", "01", 30, QVariant(), "1-10");
    category("0111", "01", 20, 0);
    medicine("0110001", "011");
    medicine("0111001", "0111");
    medicine("0120001", "012");
    TFormZL_YPLB w(nullptr, *dm);
    w.show();
    w.tv->setCurrentItem(node(w.tv, "01"));
    ASSERT_EQ(w.table().rows().count(), 2);
    // An unsaved value typed into the list is pushed too.
    editCell(w, 0, "FD_HYJ", 7);

    prompter.answerYes();
    w.tbUpdate->click();
    EXPECT_EQ(prompter.last().text, QStringLiteral("更新成功！"));
    EXPECT_DOUBLE_EQ(field("0110001", "FD_LSJ").toDouble(), 30);
    EXPECT_DOUBLE_EQ(field("0111001", "FD_LSJ").toDouble(), 30) << "011 comes after 0111 and its values win";
    // 0111 wrote this 0 first; 011 has no FD_PFJ and so does not overwrite it.
    EXPECT_DOUBLE_EQ(field("0111001", "FD_PFJ").toDouble(), 0) << "0 is a value and is pushed";
    EXPECT_DOUBLE_EQ(field("0110001", "FD_PFJ").toDouble(), 5) << "an empty value is not pushed";
    EXPECT_EQ(field("0111001", "JFGZ").toString(), "1-10");
    EXPECT_DOUBLE_EQ(field("0110001", "FD_HYJ").toDouble(), 7);
    EXPECT_DOUBLE_EQ(field("0120001", "FD_LSJ").toDouble(), 1) << "another category's medicine";
    EXPECT_TRUE(db::scalar(conn(), "SELECT FD_HYJ FROM BM_YPLB WHERE BM='011'").isNull()) << "the category stays unsaved";

    // A failing update leaves every medicine as it was.
    db::exec(conn(), "UPDATE BM_YP SET FD_LSJ=1");
    // The trigger refuses only the value 30, which is 011's. The update for 0111 with 20 goes
    // through first, so there is something to roll back: its medicine must read 1 again, not 20.
    if (GetParam() == db::Kind::SQLite) {
        db::exec(conn(), "CREATE TRIGGER no_30 BEFORE UPDATE ON BM_YP WHEN NEW.FD_LSJ = 30 "
                         "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    } else {
        conn().execute("CREATE FUNCTION no_30() RETURNS trigger AS $$ BEGIN IF NEW.FD_LSJ = 30 THEN "
                       "RAISE EXCEPTION 'refused'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql");
        conn().execute("CREATE TRIGGER no_30 BEFORE UPDATE ON BM_YP FOR EACH ROW EXECUTE FUNCTION no_30()");
    }
    prompter.answerYes();
    w.tbUpdate->click();
    EXPECT_TRUE(prompter.last().text.startsWith(QStringLiteral("更新失败！"))) << prompter.last().text.toStdString();
    EXPECT_DOUBLE_EQ(field("0111001", "FD_LSJ").toDouble(), 1) << "0111's update was rolled back with 011's";

    // No ends it there.
    const int before = prompter.count();
    prompter.answerNo();
    w.tbUpdate->click();
    // One more message than before: the question itself, with no report of success or failure
    // after it.
    EXPECT_EQ(prompter.count(), before + 1);
}

INSTANTIATE_BOTH_KINDS(MedicineCategoriesTest);
