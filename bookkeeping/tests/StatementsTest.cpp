/*
 * Checks the account balance table, both through its window and through AccountBalanceTable
 * directly. The fixture fills a chart of accounts, opening documents and vouchers; a test then
 * sets the dates, runs tbHZClick and compares the rows of w.frame with strings built by shown().
 * The computed rows are kept by the window, so the tree and the level box only narrow them, and
 * export and print take what is left. Expected figures depend on the whole set made by books(), so
 * changing one voucher there shifts rows in both tests.
 */
#include "ZW_KMYEBForm.h"
#include "books/Statements.h"

#include "DataModuleTest.h"
#include "db/Db.h"
#include "Modal.h"
#include "ui/XlsxReader.h"
#include "print/PreviewForm.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace books;

namespace {

// One voucher line. The path may stop above kmbm: an account of the fourth level carries only its
// first three levels there.
struct Line {
    const char* kmbm;
    const char* path;  // KM1BM,KM2BM,KM3BM
    double debit, credit;
};

class StatementsTest : public testkit::DataModuleTest {
protected:
    // ID is the comma path of codes from the top account down, FL the parent's path (the class
    // digit for a top account) and CC the depth counted from 0. 113101019 has CC 3, so it lies one
    // level below what the three KM columns of a voucher line can hold.
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->OperatorName = "张三";
        dm->OperatorCode = "OP0123";
        // The window takes its first date range from this day: 1 May to 20 May 2024.
        dm->SessionDate = QDate(2024, 5, 20);
        db::exec(conn(), "insert into BM_KM (ID, BM, MC, QC, FL, FX, CC, QY_FLAG) values "
                         "('1', '1', '资产类', '资产类', '*', '借', 0, 'T'), "
                         "('2', '2', '负债类', '负债类', '*', '贷', 0, 'T'), "
                         "('1001', '1001', '库存现金', '库存现金', '1', '借', 0, 'T'), "
                         "('1009', '1009', '停用现金', '停用现金', '1', '借', 0, 'F'), "
                         "('1131', '1131', '应收账款', '应收账款', '1', '借', 0, 'T'), "
                         "('1131,113101', '113101', '本地', '应收账款-本地', '1131', '借', 1, 'T'), "
                         "('1131,113101,11310101', '11310101', '医院', '应收账款-本地-医院', '1131,113101', '借', 2, 'T'), "
                         "('1131,113101,11310101,113101019', '113101019', '一院', '一院', '1131,113101,11310101', '借', 3, 'T'), "
                         "('2121', '2121', '应付账款', '应付账款', '2', '贷', 0, 'T'), "
                         "('2121,212101', '212101', '药厂', '应付账款-药厂', '2121', '贷', 1, 'T'), "
                         "('3131', '3131', '本年利润', '本年利润', '3', '贷', 0, 'T'), "
                         "('5101', '5101', '主营业务收入', '主营业务收入', '5', '贷', 0, 'T')");
    }
    // Stores a header and its numbered lines. The time of 10:30 matters: a voucher of 31 May lies
    // after midnight of that day, so a range ending on 31 May must take in the whole last day.
    void voucher(const char* id, const QDate& day, const char* sh, const char* djlx, const QList<Line>& lines)
    {
        db::exec(conn(), "insert into JZPZ_ZB (ID, RQ, PZZ, FJS, ZDR, SH, DJLX) values (:id, :rq, '记', 1, '张三', :sh, :lx)",
                 {{"id", id}, {"rq", QDateTime(day, QTime(10, 30))}, {"sh", sh}, {"lx", djlx}});
        int xh = 0;
        for (const Line& l : lines) {
            // value() gives an empty string past the end of the list, so "1001" fills KM1BM and
            // leaves the other two levels empty.
            const QStringList levels = QString(l.path).split(',');
            db::exec(conn(),
                     "insert into JZPZ_MX (ID, XH, ZY, KM1BM, KM2BM, KM3BM, KMBM, KMQC, JFJE, DFJE) values "
                     "(:id, :xh, '摘要', :k1, :k2, :k3, :km, :km, :jf, :df)",
                     {{"id", id}, {"xh", ++xh}, {"k1", levels.value(0)}, {"k2", levels.value(1)}, {"k3", levels.value(2)},
                      {"km", l.kmbm}, {"jf", l.debit}, {"df", l.credit}});
        }
    }
    // Adds one line to an opening document. The header is written on the first call for an id;
    // later calls with that id only add lines, and their day and sh are ignored.
    void opening(const char* id, const QDate& day, const char* sh, const char* kmbm, double ncDebit, double ljDebit,
                 double ljCredit = 0)
    {
        if (db::scalar(conn(), "select count(*) from QCKMD_ZB where ID=:id", {{"id", id}}).toInt() == 0)
            db::exec(conn(), "insert into QCKMD_ZB (ID, RQ, SH) values (:id, :rq, :sh)",
                     {{"id", id}, {"rq", QDateTime(day, QTime(0, 0))}, {"sh", sh}});
        db::exec(conn(), "insert into QCKMD_MX (ID, KMID, KMBM, NC_JF, LJ_JF, LJ_DF, NC_DF) values (:id, :km, :km, :nc, :lj, :ljd, 0)",
                 {{"id", id}, {"km", kmbm}, {"nc", ncDebit}, {"lj", ljDebit}, {"ljd", ljCredit}});
    }
    // One voucher set: openings, a voucher before May, May's own (one unapproved, one a close,
    // one on a level-4 account) and one after May.
    void books()
    {
        opening("Q1", QDate(2024, 1, 1), "T", "1001", 100, 20, 5);
        // The same 50 is stored for 1131, for 113101 below it and for the item line. The table
        // must show 50 on each account row, not a sum of 100 or 150.
        opening("Q1", QDate(2024, 1, 1), "T", "1131", 50, 0);
        opening("Q1", QDate(2024, 1, 1), "T", "113101", 50, 0);
        opening("Q1", QDate(2024, 1, 1), "T", "1131C001", 50, 0);  // an item line: no row of its own
        // Q2 is unapproved and Q3 belongs to 2023. Their odd amounts, 999 and 777, would stand out
        // in the 1001 row if either were read.
        opening("Q2", QDate(2024, 1, 1), "F", "1001", 999, 0);
        opening("Q3", QDate(2023, 1, 1), "T", "1001", 777, 0);
        voucher("A", QDate(2024, 2, 10), "T", "SG", {{"11310101", "1131,113101,11310101", 30, 0}, {"5101", "5101", 0, 30}});
        voucher("B", QDate(2024, 5, 5), "T", "SG", {{"1001", "1001", 0, 200}, {"212101", "2121,212101", 200, 0}});
        voucher("C", QDate(2024, 5, 31), "T", "JZ", {{"5101", "5101", 30, 0}, {"3131", "3131", 0, 30}});
        voucher("D", QDate(2024, 5, 6), "F", "SG", {{"1001", "1001", 999, 0}, {"5101", "5101", 0, 999}});
        // The account is 113101019 but the path ends at 11310101, so these 10 count in the rows of
        // 1131, 113101 and 11310101 and not in a row of their own.
        voucher("E", QDate(2024, 5, 7), "T", "SG",
                {{"113101019", "1131,113101,11310101", 10, 0}, {"1001", "1001", 0, 10}});
        voucher("F", QDate(2024, 6, 1), "T", "SG", {{"1001", "1001", 1, 0}, {"5101", "5101", 0, 1}});
    }
    // The rows shown: code, then the twelve cells in yuan ("" for an empty one).
    static QStringList shown(const ResultTable& t)
    {
        QStringList out;
        for (int i = 0; i < t.count(); ++i) {
            QStringList cells{t.value(i, "KMBM").toString()};
            for (const char* f : {"NCYE", "QCFS", "QCYE", "BQFS", "QMYE", "BNLJ"}) {
                const QVariant d = t.value(i, QString(f) + "_JF"), c = t.value(i, QString(f) + "_DF");
                cells << (d.isNull() ? QString() : QString::number(d.toDouble())) + '/' +
                             (c.isNull() ? QString() : QString::number(c.toDouble()));
            }
            out << cells.join(' ');
        }
        return out;
    }
};

}  // namespace

// Traces 1001 for May: 100 + 20 - 5 = 115 at the start, credits of 200 (B) and 10 (E) make 210,
// the end is 115 - 210 = -95, and the year is 20 debit against 5 + 210 = 215 credit. A balance
// stays on the account's own side and turns negative there, as 2121 shows with -200 in credit.
TEST_P(StatementsTest, BalanceTableOfARangeAndFromTheFirstOfJanuary)
{
    books();
    TFormZW_KMYEB w(nullptr, *dm, false);
    EXPECT_EQ(w.ComboBox1->currentText(), "3");
    EXPECT_EQ(w.DateTimePicker1->date(), QDate(2024, 5, 1));
    EXPECT_EQ(w.DateTimePicker2->date(), QDate(2024, 5, 20));
    // Moves the end past voucher C, the close of 31 May. With it 5101 falls from 30 in credit to
    // nothing and 3131 receives the 30.
    w.DateTimePicker2->setDate(QDate(2024, 5, 31));
    w.tbHZClick();
    //                 opening   before  start  within  end   year
    EXPECT_EQ(shown(w.frame->table()),
              QStringList({"1001 100/ 20/5 115/ /210 -95/ 20/215", "1131 50/ 30/ 80/ 10/ 90/ 40/",
                           "113101 50/ 30/ 80/ 10/ 90/ 40/", "11310101 / 30/ 30/ 10/ 40/ 40/",
                           "2121 / / / 200/ /-200 200/", "212101 / / / 200/ /-200 200/",
                           "3131 / / / /30 /30 /30", "5101 / /30 /30 30/ / 30/30"}))
        << "close vouchers counted, unapproved and other years left out, the level-4 row not shown";
    // Names are indented by two spaces for each level below the top.
    EXPECT_EQ(w.frame->table().value(2, "KMMC").toString(), "  本地");
    EXPECT_EQ(w.frame->table().value(3, "KMMC").toString(), "    医院");

    // From 1 January voucher A falls inside the range. For 1131 its 30 leaves the amounts before
    // the range, the start drops from 80 to 50, and the movement becomes 30 + 10 = 40, while the
    // end and the year stay the same.
    w.DateTimePicker1->setDate(QDate(2024, 1, 1));
    w.tbHZClick();
    EXPECT_EQ(shown(w.frame->table()).value(0), "1001 100/ 20/5 115/ /210 -95/ 20/215")
        << "before 1 January only the opening document's accumulated amounts";
    EXPECT_EQ(shown(w.frame->table()).value(1), "1131 50/ / 50/ 40/ 90/ 40/");
    EXPECT_EQ(shown(w.frame->table()).value(7), "5101 / / / 30/30 / 30/30");

    // The computation itself keeps the level-4 account, without movement.
    const QList<BalanceTableRow> rows = AccountBalanceTable(conn(), QDate(2024, 5, 1), QDate(2024, 5, 31));
    // Nine rows against the eight shown at level 3; the ninth is 113101019.
    ASSERT_EQ(rows.size(), 9);
    EXPECT_EQ(rows[4].code, "113101019");
    EXPECT_EQ(rows[4].moved, Amounts{});
    EXPECT_EQ(rows[4].name, "      一院");
}

// Runs the computation once, then changes the tree node and the level and expects rows from the
// kept result.
TEST_P(StatementsTest, BalanceTableFiltersByTreeAndLevelWithoutRecomputing)
{
    books();
    TFormZW_KMYEB w(nullptr, *dm, false);
    ASSERT_EQ(w.tv_km->topLevelItemCount(), 1);
    QTreeWidgetItem* root = w.tv_km->topLevelItem(0);
    EXPECT_EQ(root->text(0), "全部");
    ASSERT_EQ(root->childCount(), 5);
    EXPECT_EQ(root->child(1)->text(0), "2.负债类科目");
    EXPECT_EQ(w.tv_km->currentItem(), root);
    w.DateTimePicker2->setDate(QDate(2024, 5, 31));
    w.tbHZClick();
    const auto codes = [&] {
        QStringList out;
        for (int i = 0; i < w.frame->table().count(); ++i)
            out << w.frame->table().value(i, "KMBM").toString();
        return out;
    };
    // Changed behind the window's back: a refilter must not read it.
    voucher("G", QDate(2024, 5, 8), "T", "SG", {{"2121", "2121", 0, 5}, {"1001", "1001", 5, 0}});

    struct Case {
        int classNode;  // -1: the root
        const char* level;
        QStringList codes;
    } cases[] = {
        {-1, "1", {"1001", "1131", "2121", "3131", "5101"}},
        {1, "3", {"2121", "212101"}},
        {0, "2", {"1001", "1131", "113101"}},
        {-1, "3", {"1001", "1131", "113101", "11310101", "2121", "212101", "3131", "5101"}},
    };
    // Node and level are both set before the check, so the order of the cases does not affect the
    // result. The last case brings back every row of level 3, which puts 2121 at index 4 for the
    // check after the loop.
    for (const Case& c : cases) {
        QTreeWidgetItem* node = c.classNode < 0 ? root : root->child(c.classNode);
        w.tv_km->setCurrentItem(node);
        w.ComboBox1->setCurrentText(c.level);
        EXPECT_EQ(codes(), c.codes) << c.classNode << ' ' << c.level;
    }
    // Had voucher G been read, its 5 in credit would show here as 200/5 for the movement and -195
    // for the end.
    EXPECT_EQ(shown(w.frame->table()).value(4), "2121 / / / 200/ /-200 200/") << "no new computation";

    // An account node: its children read on the first click, its code narrows the rows.
    QTreeWidgetItem* assets = root->child(0);
    w.tv_kmClick(assets);
    // The three accounts with class 1 as parent are 1001, 1009 and 1131. The disabled 1009 is
    // among them, which puts 1131 at index 2.
    ASSERT_EQ(assets->childCount(), 3);
    EXPECT_EQ(assets->child(2)->text(0), "1131.应收账款");
    w.tv_kmClick(assets->child(2));
    ASSERT_EQ(assets->child(2)->childCount(), 1);
    // Choosing 113101 drops its parent 1131 and keeps the account itself with those below it.
    w.tv_km->setCurrentItem(assets->child(2)->child(0));
    EXPECT_EQ(codes(), QStringList({"113101", "11310101"}));

    // Export and print take the rows shown.
    QTemporaryDir dir;
    QString error;
    ASSERT_TRUE(w.frame->WriteExport(dir.filePath("ye.xlsx"), error)) << error.toStdString();
    XlsxWorkbook book;
    ASSERT_TRUE(book.Open(dir.filePath("ye.xlsx"), error)) << error.toStdString();
    XlsxTable sheet;
    ASSERT_TRUE(book.ReadSheet(book.SheetNames().value(0), sheet, error)) << error.toStdString();
    QStringList exported;
    for (const auto& row : sheet.Rows)
        if (!row.isEmpty() && row.value(0).toString().startsWith("11"))
            exported << row.value(0).toString();
    EXPECT_EQ(exported, QStringList({"113101", "11310101"}));
    int pages = -1;
    // Must be set before the click, because the dialog runs inside it. The handler closes the
    // dialog so that click() can return, and pages stays at -1 if something other than the preview
    // opened.
    testkit::onNextModal([&pages](QWidget* m) {
        auto* preview = qobject_cast<report::TFormReportPreview*>(m);
        pages = preview ? preview->model().pageCount() : -1;
        static_cast<QDialog*>(m)->reject();
    });
    w.frame->btPrint->click();
    EXPECT_EQ(pages, 1);
    EXPECT_EQ(w.frame->printTitle(), "科目余额表");

    w.DateTimePicker1->setDate(QDate(2023, 12, 1));
    // Clears earlier messages, so the next comparison sees only the one from this run. The range
    // now goes from December 2023 to May 2024.
    prompter.clear();
    w.tbHZClick();
    EXPECT_EQ(prompter.texts(), QStringList{"日期范围不能跨年度！"});
    EXPECT_EQ(codes(), QStringList({"113101", "11310101"})) << "the rows stay";
}

INSTANTIATE_BOTH_KINDS(StatementsTest);
