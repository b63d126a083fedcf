// Incompatible pairs: a typed or picked code fills the medicine's copies on its side, the save
// drops empty rows and names the first missing value, a category shows the pairs touching it.
#include "PwjjForm.h"

#include "FakePickers.h"
#include "WindowTest.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>

using namespace masterdata;

namespace {

class PwjjTest : public testkit::WindowTest {
protected:
    void prepare() override
    {
        WindowTest::prepare();
        // 0101 lies under 01, while 02 stands alone; the category test needs this nesting.
        db::exec(conn(), "insert into BM_YPLB (BM, MC, FL, CC, QY_FLAG) values ('01', '西药', '*', 0, 'T'), "
                         "('0101', '抗生素', '01', 1, 'T'), ('02', '中药', '*', 0, 'T')");
        // Y4 is the only disabled medicine. Its initials AMTY share the A with AMXL and ASPL, so
        // it would turn up in the searches below if disabled medicines were offered.
        db::exec(conn(), "insert into BM_YP (BM, MC, JP, GG, JXMC, CDMC, SCCJ, PZWH, JLDW, LB, QY_FLAG) values "
                         "('Y1', '阿莫西林', 'AMXL', '0.25g', '胶囊', '广州', '甲厂', 'H1', '盒', '0101', 'T'), "
                         "('Y2', '阿司匹林', 'ASPL', '0.1g', '片剂', '北京', '乙厂', 'H2', '瓶', '01', 'T'), "
                         "('Y3', '甘草', 'GC', '', '饮片', '', '丙厂', '', '克', '02', 'T'), "
                         "('Y4', '阿莫停用', 'AMTY', '', '', '', '', '', '盒', '01', 'F')");
    }
    // Returns the index of the added row, counting on AddRow to append at the end.
    static int editRow(TFormPwjj& w)
    {
        w.AddRow();
        return w.rows().count() - 1;
    }
    // The text goes in through the grid's model with EditRole, as a cell editor commits it, so
    // that the lookup of the medicine runs.
    static void type(TFormPwjj& w, int row, const char* column, const QString& text)
    {
        RowSetModel* m = w.DBGridEh1->model();
        m->setData(m->index(row, w.rows().columnIndex(column)), text, Qt::EditRole);
    }
    // Joins one side's nine columns with slashes, the prefix YP or JP choosing the side. An empty
    // value shows as two slashes in a row, as in Y3's missing GG, CD and PW.
    static QString copies(TFormPwjj& w, int row, const QString& prefix)
    {
        QStringList out;
        for (const char* c : {"BM", "MC", "GG", "JX", "CD", "CJ", "PW", "DW", "LB"})
            out << w.rows().value(row, prefix + c).toString();
        return out.join("/");
    }
    // A click on the node: it becomes current, then its children are loaded.
    static void choose(TFormPwjj& w, const QString& code)
    {
        QTreeWidgetItem* item = testnodes::node(w.tv_lb, code);
        ASSERT_NE(item, nullptr) << code.toStdString();
        // Making an item current does not emit itemClicked, so the signal is sent by hand after
        // it.
        w.tv_lb->setCurrentItem(item);
        Q_EMIT w.tv_lb->itemClicked(item, 0);
    }
};

}  // namespace

TEST_P(PwjjTest, ACodeFillsItsSideAndOnlyEnabledMedicinesAreOffered)
{
    TFormPwjj w(nullptr, *dm);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("配伍禁忌"));
    choose(w, "%");
    const int r = editRow(w);
    type(w, r, "YPBM", "Y1");
    EXPECT_EQ(copies(w, r, "YP"), QStringLiteral("Y1/阿莫西林/0.25g/胶囊/广州/甲厂/H1/盒/0101"));
    // Part of the initials naming one enabled medicine (the stopped AMTY is not offered).
    type(w, r, "JPBM", "aspl");
    EXPECT_EQ(copies(w, r, "JP"), QStringLiteral("Y2/阿司匹林/0.1g/片剂/北京/乙厂/H2/瓶/01"));
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join("|").toStdString();

    // Nothing found: told, the row keeps what it had.
    type(w, r, "JPBM", "ZZZ");
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("无符合条件的药品！")});
    EXPECT_EQ(w.rows().value(r, "JPBM").toString(), "Y2");

    // Several: the match list decides; cancelled, nothing changes.
    {
        testkit::PickerScript matches("TFormShowYP");
        // Row counts from 0: the list holds Y2 (ASPL) and then Y1 (AMXL), so 1 picks Y1. The
        // script stands in for the match window, and its ok set to false plays a cancelled list.
        matches.result = {{"Row", 1}};
        type(w, r, "JPBM", "A");  // ASPL (category 01), then AMXL (0101)
        EXPECT_EQ(matches.runs, 1);
        EXPECT_EQ(w.rows().value(r, "JPBM").toString(), "Y1");
        matches.ok = false;
        type(w, r, "YPBM", "A");
        EXPECT_EQ(w.rows().value(r, "YPBM").toString(), "Y1");
    }
    // The "..." picks a medicine and enters its code the same way.
    {
        testkit::PickerScript picker("TFormChoiceYP");
        // The picker hands its choice back by appending to the request's codes. The window must
        // then fill the copies as if Y3 had been typed.
        picker.act = [](Pickers::Request& request) { request.codes->append("Y3"); };
        w.PickMedicine(r, "JP");
        EXPECT_EQ(copies(w, r, "JP"), QStringLiteral("Y3/甘草//饮片//丙厂//克/02"));
        EXPECT_TRUE(picker.args.value("Single").toBool());
    }
}

TEST_P(PwjjTest, TheSaveDropsEmptyRowsAndNamesTheFirstMissingValue)
{
    TFormPwjj w(nullptr, *dm);
    choose(w, "%");
    editRow(w);  // left empty: dropped without a word
    editRow(w);
    struct Case {
        const char* yp;
        const char* jp;
        const char* level;
        const char* label;
    };
    // The first case lacks both the code and the level but expects only the code to be named,
    // which fixes the order of the checks: code, incompatible code, level.
    const Case cases[] = {{"", "Y2", "", "药品编码"}, {"Y1", "", "", "配伍禁忌药品编码"}, {"Y1", "Y2", "", "禁忌警告级别"}};
    for (const Case& c : cases) {
        // The last index is read anew in each pass because the save drops the empty row above: the
        // filled row starts at index 1 and is at 0 once that row is gone.
        const int r = w.rows().count() - 1;
        w.rows().setValue(r, "YPBM", QString(c.yp));
        w.rows().setValue(r, "JPBM", QString(c.jp));
        w.rows().setValue(r, "JJJB", QString(c.level));
        // Cleared after the values are set, so that the texts compared below come from the save
        // alone.
        prompter.clear();
        EXPECT_FALSE(w.tbSaveClick()) << c.label;
        EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("当前行的[%1]还没有填呢！").arg(QString::fromUtf8(c.label))});
        EXPECT_EQ(w.DBGridEh1->view()->currentIndex().row(), w.rows().count() - 1) << "the offending row stays current";
    }
    EXPECT_EQ(w.rows().count(), 1) << "the empty row went";
    // Typed this time, not set in the row set, so that the names and categories queried below are
    // filled from the medicines.
    type(w, 0, "YPBM", "Y1");
    type(w, 0, "JPBM", "Y3");
    type(w, 0, "JJJB", QStringLiteral("严重警告"));
    prompter.clear();
    ASSERT_TRUE(w.tbSaveClick());
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("保存成功！")});
    db::Query q(conn(), "select YPMC, YPLB, JPMC, JPLB, JJJB from GG_PWJJ");
    q.exec();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString() + q.value(1).toString() + q.value(2).toString() + q.value(3).toString() +
                  q.value(4).toString(),
              QStringLiteral("阿莫西林0101甘草02严重警告"));
    EXPECT_FALSE(q.next());

    // The level list, and the close question while a row is unsaved.
    EXPECT_EQ(w.DBGridEh1->columns()[w.DBGridEh1->columnOf("JJJB")].pickList.join(","),
              QStringLiteral("提示,严重警告,通常禁止,绝对禁止"));
    // The window must be visible from here on: the search for the editor skips hidden boxes, and
    // the refused close is checked through isVisible().
    w.show();
    // The level's editor offers the four and takes a typed one too.
    {
        QTableView* view = w.DBGridEh1->view();
        const QModelIndex cell = view->model()->index(0, w.DBGridEh1->columnOf("JJJB"));
        view->setCurrentIndex(cell);
        view->edit(cell);
        QComboBox* box = nullptr;
        // Cell editors are children of the view's viewport. The right box is recognised by an
        // entry only the level list offers.
        for (QComboBox* b : view->viewport()->findChildren<QComboBox*>())
            if (b->findText(QStringLiteral("绝对禁止")) >= 0 && b->isVisible())
                box = b;
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->currentText(), QStringLiteral("严重警告"));
        box->setEditText(QStringLiteral("慎用"));
        view->setCurrentIndex(view->model()->index(0, w.DBGridEh1->columnOf("YPBM")));  // moving on commits
        EXPECT_EQ(w.rows().value(0, "JJJB").toString(), QStringLiteral("慎用"));
        w.rows().setValue(0, "JJJB", QStringLiteral("严重警告"));
    }
    // A row with just one code is enough to count as unsaved, so closing asks, and No keeps the
    // window open.
    editRow(w);
    w.rows().setValue(1, "YPBM", "Y2");
    prompter.answerNo();
    w.close();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(prompter.last().text, QStringLiteral("数据还没有保存，您确信要退出吗？"));
}

TEST_P(PwjjTest, ACategoryShowsThePairsTouchingItAndTheFilterNarrowsThem)
{
    // The three pairs have the categories 0101/01, 02/0101 and 02/02, so each choice below can be
    // worked out by hand.
    db::exec(conn(), "insert into GG_PWJJ (YPBM, YPMC, YPLB, JPBM, JPMC, JPLB, JJJB) values "
                     "('Y1', 'a', '0101', 'Y2', 'b', '01', '提示'), ('Y3', 'c', '02', 'Y1', 'a', '0101', '绝对禁止'), "
                     "('Y3', 'c', '02', 'Y3', 'c', '02', '提示')");
    TFormPwjj w(nullptr, *dm);
    EXPECT_EQ(w.rows().count(), 0) << "empty until a category is chosen";
    const auto listed = [&w] {
        QStringList out;
        for (int r = 0; r < w.rows().count(); ++r)
            out << w.rows().value(r, "YPBM").toString() + w.rows().value(r, "JPBM").toString();
        return out.join(",");
    };
    choose(w, "%");
    EXPECT_EQ(listed(), "Y1Y2,Y3Y1,Y3Y3");
    // Category 01 takes in its child 0101: the pair Y3Y1 is listed although neither of its
    // medicines is in 01 itself.
    choose(w, "01");
    EXPECT_EQ(listed(), "Y1Y2,Y3Y1");
    choose(w, "0101");
    EXPECT_EQ(listed(), "Y1Y2,Y3Y1") << "either medicine in the category";
    // Y3Y3 matches on both sides but must be listed once.
    choose(w, "02");
    EXPECT_EQ(listed(), "Y3Y1,Y3Y3");
    w.ComboBox_FilterItems->setCurrentIndex(w.ComboBox_FilterItems->findText(QStringLiteral("禁忌警告级别")));
    // The filter takes part of a value, 绝对 for 绝对禁止, and works within category 02: Y3Y3 has the
    // level 提示 and drops out, leaving Y3Y1.
    w.Edit_FilterContent->setText(QStringLiteral("绝对"));
    EXPECT_EQ(listed(), "Y3Y1");
    // Emptying the box must also lift the filter, so the full list of category 02 comes back
    // without a new click in the tree.
    w.ComboBox_FilterItems->setCurrentIndex(0);
    EXPECT_TRUE(w.Edit_FilterContent->text().isEmpty()) << "a new kind empties the box";
    EXPECT_EQ(listed(), "Y3Y1,Y3Y3");
}

INSTANTIATE_BOTH_KINDS(PwjjTest);
