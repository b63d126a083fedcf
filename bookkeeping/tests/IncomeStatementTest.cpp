/*
 * Checks the income statement against vouchers whose sums can be done by hand, and the dialog that
 * edits its rows. The fixture stores one set of vouchers and an opening balance; a test then
 * writes a layout into GG_LRB, sets the two dates and calls tbHZClick, which rereads that table
 * and fills the frame's grid. Results are compared as short BQ/LJ strings, the figure for the date
 * range first and the one for the year second. Dialog and statement meet through the stored GG_LRB
 * rows, so a saved edit shows at the next tbHZClick.
 */
#include "ZW_LRBForm.h"
#include "books/Statements.h"

#include "DataModuleTest.h"
#include "FakePickers.h"
#include "db/Db.h"
#include "ui/DataGrid.h"

#include <QDateEdit>
#include <QKeyEvent>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

using namespace books;

namespace {

// One voucher line. The path lists the account codes from level 1 down, joined by commas, and kmbm
// repeats the deepest of them.
struct Line {
    const char* kmbm;
    const char* path;
    double debit, credit;
};

class IncomeStatementTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        // The base fixture goes first, since dm and conn() are used right after it.
        DataModuleTest::prepare();
        dm->OperatorName = "张三";
        dm->SessionDate = QDate(2024, 5, 20);
        db::exec(conn(), "insert into BM_KM (ID, BM, MC, QC, FL, FX, CC, QY_FLAG) values "
                         "('5101', '5101', '主营业务收入', '主营业务收入', '5', '贷', 0, 'T'), "
                         "('5101,510101', '510101', '药品', '主营业务收入-药品', '5101', '贷', 1, 'T'), "
                         "('5101,510101,51010101', '51010101', '西药', '西药', '5101,510101', '贷', 2, 'T'), "
                         "('5401', '5401', '主营业务成本', '主营业务成本', '5', '借', 0, 'T'), "
                         "('1001', '1001', '库存现金', '库存现金', '1', '借', 0, 'T')");
        // The expected strings rest on these amounts: 5101 gets 100 + 50 = 150 in May, while 5401
        // gets 20 in May and 30 in April.
        voucher("R1", QDate(2024, 5, 5), "T", "SG", {{"51010101", "5101,510101,51010101", 0, 100}, {"1001", "1001", 100, 0}});
        voucher("R2", QDate(2024, 5, 6), "T", "SG", {{"5101", "5101", 0, 50}, {"1001", "1001", 50, 0}});
        voucher("C1", QDate(2024, 4, 10), "T", "SG", {{"5401", "5401", 30, 0}, {"1243", "1243", 0, 30}});
        voucher("C2", QDate(2024, 5, 7), "T", "SG", {{"5401", "5401", 20, 0}, {"1243", "1243", 0, 20}});
        // A closing voucher of type JZ. If it were counted, its 150 debit would bring 5101 down to
        // 0.
        voucher("J1", QDate(2024, 5, 31), "T", "JZ", {{"5101", "5101", 150, 0}, {"3131", "3131", 0, 150}});
        // SH is 'F' here, so the 999 must not reach 5101.
        voucher("X1", QDate(2024, 5, 8), "F", "SG", {{"5101", "5101", 0, 999}, {"1001", "1001", 999, 0}});
        // 5999 has no row in BM_KM, yet its 7 is still expected in the statement.
        voucher("M1", QDate(2024, 5, 9), "T", "SG", {{"5999", "5999", 0, 7}, {"1001", "1001", 7, 0}});
        db::exec(conn(), "insert into QCKMD_ZB (ID, RQ, SH) values ('Q1', :rq, 'T')", {{"rq", QDateTime(QDate(2024, 1, 1), QTime())}});
        // LJ_JF alone is non-zero: a debit-natured 5401 comes to 20 + 30 + 5 = 55 for the year,
        // while a credit-natured one gains nothing from this opening.
        db::exec(conn(), "insert into QCKMD_MX (ID, KMID, KMBM, NC_JF, NC_DF, LJ_JF, LJ_DF) values ('Q1', '5401', '5401', 0, 0, 5, 0)");
    }
    void voucher(const char* id, const QDate& day, const char* sh, const char* djlx, const QList<Line>& lines)
    {
        db::exec(conn(), "insert into JZPZ_ZB (ID, RQ, PZZ, FJS, ZDR, SH, DJLX) values (:id, :rq, '记', 1, '张三', :sh, :lx)",
                 {{"id", id}, {"rq", QDateTime(day, QTime(10, 30))}, {"sh", sh}, {"lx", djlx}});
        int xh = 0;
        for (const Line& l : lines) {
            // Past the end of the list, value() gives an empty string, so the path "5101" fills
            // KM1BM and leaves the two deeper levels empty.
            const QStringList levels = QString(l.path).split(',');
            db::exec(conn(),
                     "insert into JZPZ_MX (ID, XH, ZY, KM1BM, KM2BM, KM3BM, KMBM, KMQC, JFJE, DFJE) values "
                     "(:id, :xh, '摘要', :k1, :k2, :k3, :km, :km, :jf, :df)",
                     {{"id", id}, {"xh", ++xh}, {"k1", levels.value(0)}, {"k2", levels.value(1)}, {"k3", levels.value(2)},
                      {"km", l.kmbm}, {"jf", l.debit}, {"df", l.credit}});
        }
    }
    // "account op" per line: "5101 +", "=", "- heading".
    void layout(const QStringList& lines)
    {
        // The earlier rows have to go, because the IDs start again from 1 for each layout.
        db::exec(conn(), "delete from GG_LRB");
        int id = 0;
        for (const QString& l : lines) {
            const QStringList parts = l.split(' ');
            // A single word is an operator without an account. The heading "- 标题" splits as well,
            // putting "-" in KMBM and "标题" in YSF.
            const QString account = parts.size() > 1 ? parts[0] : QString();
            const QString op = parts.size() > 1 ? parts[1] : parts[0];
            ++id;
            db::exec(conn(), "insert into GG_LRB (ID, XM, HC, KMBM, YSF) values (:id, :xm, :hc, :km, :op)",
                     {{"id", id}, {"xm", QString("项目%1").arg(id)}, {"hc", id}, {"km", account}, {"op", op}});
        }
    }
    static QStringList figures(const ResultTable& t)
    {
        QStringList out;
        // Null turns into "-", which keeps a blank figure apart from a computed zero, written as
        // "0".
        const auto cell = [](const QVariant& v) { return v.isNull() ? QString("-") : QString::number(v.toDouble()); };
        for (int i = 0; i < t.count(); ++i)
            out << cell(t.value(i, "BQ")) + '/' + cell(t.value(i, "LJ"));
        return out;
    }
};

}  // namespace

TEST_P(IncomeStatementTest, LayoutsOverOneVoucherSet)
{
    struct Case {
        const char* what;
        QStringList layout;
        QDate from, to;
        // An "=" line totals the account lines above it and does not start afresh after an earlier
        // "=": 150 - 20 = 130, then 130 + 7 = 137; for the year 150 - 55 = 95, then 102. With no
        // account line above, it stays blank. Overlapping codes are each added, hence 100 + 100 +
        // 150 = 350.
        QStringList figures;
    } cases[] = {
        {"running results from the top; close and unapproved vouchers left out; a code missing from the chart",
         {"=", "5101 +", "5401 -", "=", "5999 +", "="},
         QDate(2024, 5, 1),
         QDate(2024, 5, 31),
         {"-/-", "150/150", "20/55", "130/95", "7/7", "137/102"}},
        {"an account line with \"=\" is debit-natured", {"5401 =", "="}, QDate(2024, 5, 1), QDate(2024, 5, 31),
         {"20/55", "-20/-55"}},
        {"level-2 and level-3 codes", {"510101 +", "51010101 +", "5101 +", "="}, QDate(2024, 5, 1), QDate(2024, 5, 31),
         {"100/100", "100/100", "150/150", "350/350"}},
        {"a heading stays blank", {"- 标题", "5101 -", "+"}, QDate(2024, 5, 1), QDate(2024, 5, 31), {"-/-", "-150/-150", "-/-"}},
        {"start after end: the range blank, the year still counted",
         {"=", "5101 +", "5401 -", "=", "5999 +", "="},
         QDate(2024, 5, 20),
         QDate(2024, 5, 10),
         {"-/-", "-/150", "-/55", "-/95", "-/7", "-/102"}},
    };
    // One window serves all the cases, so tbHZClick has to pick up the new layout and dates on
    // each call.
    TFormZW_LRB w(nullptr, *dm, false);
    for (const Case& c : cases) {
        layout(c.layout);
        w.DateTimePicker1->setDate(c.from);
        w.DateTimePicker2->setDate(c.to);
        w.tbHZClick();
        EXPECT_EQ(figures(w.frame->table()), c.figures) << c.what;
    }
    // A zero line number shows blank.
    db::exec(conn(), "update GG_LRB set HC=0 where ID=1");
    w.tbHZClick();
    EXPECT_TRUE(w.frame->table().value(0, "HC").isNull());
    EXPECT_EQ(w.frame->table().value(1, "HC").toInt(), 2);

    prompter.clear();
    // The end date is still 2024-05-10 from the last case, so a start in December 2023 makes the
    // range span two years.
    w.DateTimePicker1->setDate(QDate(2023, 12, 1));
    w.tbHZClick();
    EXPECT_EQ(prompter.texts(), QStringList{"日期范围不能跨年度！"});
}

TEST_P(IncomeStatementTest, TheDefinitionDialogEditsTheRowsOnly)
{
    layout({"5101 +", "5401 -", "="});
    TFormZW_LRB w(nullptr, *dm, false);
    w.DateTimePicker1->setDate(QDate(2024, 5, 1));
    w.DateTimePicker2->setDate(QDate(2024, 5, 31));

    TFormZW_LRB_DY d(nullptr, *dm);
    EXPECT_EQ(d.windowTitle(), "利润表定义");
    ASSERT_EQ(d.rows().count(), 3);
    QTableView* view = d.DBGridEh1->view();
    // With the last row current, Down would step past the end, the point where an editable grid
    // may append a row.
    view->setCurrentIndex(view->model()->index(2, 0));
    for (const auto& [key, mods] : {std::pair{Qt::Key_Insert, Qt::NoModifier}, std::pair{Qt::Key_Delete, Qt::ControlModifier},
                                    std::pair{Qt::Key_Down, Qt::NoModifier}}) {
        QKeyEvent press(QEvent::KeyPress, key, mods);
        QApplication::sendEvent(view, &press);
    }
    EXPECT_EQ(d.rows().count(), 3) << "no row added or deleted";
    EXPECT_FALSE(d.rows().HasPendingUpdates());

    // A failing save: nothing stored, the dialog's edits kept.
    d.rows().setValue(0, "XM", "新的收入");
    // The overlong code in row 1 fails the save as a whole, so the good edit in row 0 must not
    // reach the table on its own.
    d.rows().setValue(1, "KMBM", QString(30, '9'));
    prompter.clear();
    EXPECT_FALSE(d.tbSaveClick());
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_TRUE(prompter.texts().value(0).startsWith("保存失败！原因：")) << prompter.texts().value(0).toStdString();
    EXPECT_EQ(db::scalar(conn(), "select XM from GG_LRB where ID=1").toString(), "项目1");

    // The account picker of the first class tab fills the code.
    testkit::PickerScript picker("TFormChoiceKM");
    picker.result = {{"ID", "5401"}, {"QC", "主营业务成本"}};
    // The button fills the current row. Here the picked code replaces the 30 nines, which lets the
    // next save go through.
    view->setCurrentIndex(view->model()->index(1, d.DBGridEh1->columnOf("KMBM")));
    d.DBGridEh1Columns0EditButtonClick();
    EXPECT_EQ(picker.args.value("AccountClass").toString(), "1");
    EXPECT_EQ(d.rows().value(1, "KMBM").toString(), "5401");
    // Changing "-" to "+" makes 5401 credit-natured: 0 - 20 = -20 for the range and 0 - (20 + 30)
    // = -50 for the year. The totals become 150 - 20 = 130 and 150 - 50 = 100.
    d.rows().setValue(1, "YSF", "+");
    prompter.clear();
    EXPECT_TRUE(d.tbSaveClick());
    EXPECT_EQ(prompter.texts(), QStringList{"保存成功！"});
    w.tbHZClick();
    EXPECT_EQ(w.frame->table().value(0, "XM").toString(), "新的收入") << "the next summary reads the saved layout";
    EXPECT_EQ(figures(w.frame->table()), QStringList({"150/150", "-20/-50", "130/100"}))
        << "credit-natured now: the opening takes LJ_DF only";
}

TEST_P(IncomeStatementTest, ANewSetHasTheStandardLayout)
{
    // layout() must not be called before these checks, as it would delete the rows a new set
    // starts with.
    ASSERT_EQ(db::scalar(conn(), "select count(*) from GG_LRB").toInt(), 17);
    EXPECT_EQ(db::scalar(conn(), "select KMBM from GG_LRB where ID=1").toString(), "5101");
    EXPECT_EQ(db::scalar(conn(), "select YSF from GG_LRB where ID=17").toString(), "=");
}

// TEST_P bodies run only through an instantiation; without this line none of the checks above
// would execute.
INSTANTIATE_BOTH_KINDS(IncomeStatementTest);
