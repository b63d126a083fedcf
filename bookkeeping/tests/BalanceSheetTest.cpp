/*
 * Runs the balance sheet window and its definition window against a small set of books and
 * compares the figures as text. prepare() fills the chart of accounts, the openings and six
 * vouchers; the tests then replace the sheet's rows with layout(), start a summary with
 * tbHZClick() and read the result from the window's table, mostly through side(). The rows live in
 * the table GG_ZCFZB, so they must be written before the summary that is to use them. The tests
 * share one voucher set, and a changed amount there shifts several expected strings.
 */
#include "ZW_ZCFZBForm.h"
#include "books/Statements.h"

#include "DataModuleTest.h"
#include "Modal.h"
#include "db/Db.h"
#include "print/PreviewForm.h"
#include "ui/DataGrid.h"

#include <QDateEdit>
#include <QDialog>
#include <gtest/gtest.h>

using namespace books;

namespace {

// One voucher line: kmbm is the account posted to, path its codes from level 1 down, joined by
// commas, as in 113101 with 1131,113101.
struct Line {
    const char* kmbm;
    const char* path;
    double debit, credit;
};

// One layout row: left accounts, line, formula; right accounts, line, formula.
struct Layout {
    const char *kmbm1, *gs1;
    // The number by which formulas refer to this line; the rows below put 0 on a side that has
    // none.
    int hc1;
    const char *kmbm2, *gs2;
    int hc2;
};

class BalanceSheetTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->OperatorName = "张三";
        // The window starts with this day as its cut-off, which leaves V5 of 1 June out of the
        // first summary.
        dm->SessionDate = QDate(2024, 5, 31);
        // 11131 ends in the digits of 1131. A match on part of a code would add its opening 9 to
        // the 80 of 1131 and show 89.
        db::exec(conn(), "insert into BM_KM (ID, BM, MC, QC, FL, FX, CC, QY_FLAG) values "
                         "('1', '1', '资产类', '资产类', '*', '借', 0, 'T'), "
                         "('1001', '1001', '库存现金', '库存现金', '1', '借', 0, 'T'), "
                         "('1131', '1131', '应收账款', '应收账款', '1', '借', 0, 'T'), "
                         "('1131,113101', '113101', '本地', '应收账款-本地', '1131', '借', 1, 'T'), "
                         "('11131', '11131', '其他', '其他', '1', '借', 0, 'T'), "
                         "('1502', '1502', '累计折旧', '累计折旧', '1', '贷', 0, 'T'), "
                         "('2121', '2121', '应付账款', '应付账款', '2', '贷', 0, 'T'), "
                         "('3131', '3131', '本年利润', '本年利润', '3', '贷', 0, 'T'), "
                         "('5101', '5101', '主营业务收入', '主营业务收入', '5', '贷', 0, 'T')");
        // Q2 is not approved, so its 999 for 1001 must not show up in an opening figure.
        db::exec(conn(), "insert into QCKMD_ZB (ID, RQ, SH) values ('Q1', :rq, 'T'), ('Q2', :rq, 'F')",
                 {{"rq", QDateTime(QDate(2024, 1, 1), QTime())}});
        // The openings balance: debits 100 + 80 + 9 and credits 20 + 50 + 119 both give 189. The
        // 80 of 113101 is already inside the 80 of its parent 1131 and is not added again.
        db::exec(conn(), "insert into QCKMD_MX (ID, KMID, KMBM, NC_JF, NC_DF, LJ_JF, LJ_DF) values "
                         "('Q1', '1001', '1001', 100, 0, 0, 0), ('Q1', '1131', '1131', 80, 0, 0, 0), "
                         "('Q1', '113101', '113101', 80, 0, 0, 0), ('Q1', '11131', '11131', 9, 0, 0, 0), "
                         "('Q1', '1502', '1502', 0, 20, 0, 0), ('Q1', '2121', '2121', 0, 50, 0, 0), "
                         "('Q1', '3131', '3131', 0, 119, 0, 0), ('Q2', '1001', '1001', 999, 0, 0, 0)");
        voucher("V1", QDate(2024, 1, 1), "T", "SG", {{"1001", "1001", 10, 0}, {"5101", "5101", 0, 10}});
        voucher("V2", QDate(2024, 3, 1), "T", "SG", {{"113101", "1131,113101", 30, 0}, {"2121", "2121", 0, 30}});
        voucher("V3", QDate(2024, 3, 2), "T", "SG", {{"11131", "11131", 4, 0}, {"1001", "1001", 0, 4}});
        // The close voucher moves the 10 of V1 from 5101 to 3131. Without it the right side would
        // come to 199 against 209 on the left.
        voucher("V4", QDate(2024, 4, 30), "T", "JZ", {{"5101", "5101", 10, 0}, {"3131", "3131", 0, 10}});
        voucher("V5", QDate(2024, 6, 1), "T", "SG", {{"1001", "1001", 1000, 0}, {"2121", "2121", 0, 1000}});
        // Dated before the cut-off but not approved; counting it would raise 1001 and 2121 by 500.
        voucher("V6", QDate(2024, 5, 2), "F", "SG", {{"1001", "1001", 500, 0}, {"2121", "2121", 0, 500}});
    }
    void voucher(const char* id, const QDate& day, const char* sh, const char* djlx, const QList<Line>& lines)
    {
        // The time of 10:30 matters when the cut-off is the voucher's own day: a comparison with
        // that day's midnight would lose V1.
        db::exec(conn(), "insert into JZPZ_ZB (ID, RQ, PZZ, FJS, ZDR, SH, DJLX) values (:id, :rq, '记', 1, '张三', :sh, :lx)",
                 {{"id", id}, {"rq", QDateTime(day, QTime(10, 30))}, {"sh", sh}, {"lx", djlx}});
        int xh = 0;
        for (const Line& l : lines) {
            // A path may have fewer than three levels; value() then gives a default string, where
            // indexing past the end would be an error.
            const QStringList levels = QString(l.path).split(',');
            db::exec(conn(),
                     "insert into JZPZ_MX (ID, XH, ZY, KM1BM, KM2BM, KM3BM, KMBM, KMQC, JFJE, DFJE) values "
                     "(:id, :xh, '摘要', :k1, :k2, :k3, :km, :km, :jf, :df)",
                     {{"id", id}, {"xh", ++xh}, {"k1", levels.value(0)}, {"k2", levels.value(1)}, {"k3", levels.value(2)},
                      {"km", l.kmbm}, {"jf", l.debit}, {"df", l.credit}});
        }
    }
    void layout(const QList<Layout>& rows)
    {
        // Emptying the table lets a test call this several times, and ids restart at 1, in step
        // with the row's position.
        db::exec(conn(), "delete from GG_ZCFZB");
        int id = 0;
        for (const Layout& r : rows) {
            ++id;
            db::exec(conn(),
                     "insert into GG_ZCFZB (ID, KMBM1, KMMC1, HC1, GS1, KMBM2, KMMC2, HC2, GS2) values "
                     "(:id, :k1, :m1, :h1, :g1, :k2, :m2, :h2, :g2)",
                     {{"id", id}, {"k1", r.kmbm1}, {"m1", QString("左%1").arg(id)}, {"h1", r.hc1}, {"g1", r.gs1},
                      {"k2", r.kmbm2}, {"m2", QString("右%1").arg(id)}, {"h2", r.hc2}, {"g2", r.gs2}});
        }
    }
    // "NC/JF/DF/YE FX" of one side of each row ("-" for an empty cell).
    static QStringList side(const ResultTable& t, const char* s)
    {
        QStringList out;
        const auto cell = [&](int i, const char* f) {
            const QVariant v = t.value(i, QString(f) + s);
            // The two code points are 借 and 贷. A value holding one of them is a direction word and
            // stays text; the rest is printed as a number.
            return v.isNull() ? QString("-") : v.toString().contains(QChar(0x501F)) || v.toString().contains(QChar(0x8D37))
                                                   ? v.toString()
                                                   : QString::number(v.toDouble());
        };
        for (int i = 0; i < t.count(); ++i)
            out << cell(i, "NC") + '/' + cell(i, "JF") + '/' + cell(i, "DF") + '/' + cell(i, "YE") + ' ' + cell(i, "FX");
        return out;
    }
};

}  // namespace

TEST_P(BalanceSheetTest, LinesFormulasAndSides)
{
    // Formulas work column by column. For H1+H2+H4-H5 the opening is 100 + 80 + 9 - 20 = 169 and
    // the closing 106 + 110 + 13 - 20 = 209. The H is optional, and a leading minus counts: -1+2
    // opens with -100 + 80 = -20.
    layout({{"1001", "", 1, "2121", "", 20},
            {"1131", "", 2, "3131", "", 30},
            {"113101", "", 3, "", "20+30", 40},
            {"11131", "", 4, "", "H20+H1", 41},
            {"1502", "", 5, "", "", 0},
            {"5101", "", 6, "", "", 0},
            {"", "H1+H2+H4-H5", 10, "", "", 0},
            {"", "-1+2", 11, "", "", 0}});
    TFormZW_ZCFZB w(nullptr, *dm, false);
    EXPECT_EQ(w.DateTimePicker1->date(), QDate(2024, 5, 31));
    w.tbHZClick();
    EXPECT_EQ(side(w.frame->table(), "1"),
              QStringList({"100/10/4/106 借", "80/30/-/110 借", "80/-/-/80 借", "9/4/-/13 借", "20/-/-/20 贷", "-/-/-/- -",
                           "169/44/4/209 -", "-20/20/-4/4 -"}))
        << "11131 apart from 1131; the level-2 row only its opening; class 5 never; a credit account closes by its side";
    EXPECT_EQ(side(w.frame->table(), "2"),
              QStringList({"50/-/30/80 贷", "119/-/10/129 贷", "169/-/40/209 -", "50/-/30/80 -", "-/-/-/- -", "-/-/-/- -",
                           "-/-/-/- -", "-/-/-/- -"}))
        << "close vouchers counted; a right formula sees right lines only";

    // A parent and its sub-account on one row: opening and movement once. Mixed directions: the
    // last account's side.
    layout({{"1131,113101", "", 2, "", "", 0}, {"1001,1502", "", 1, "", "", 0}});
    // The first row opens with 80, not 160. In the second the openings add up as plain amounts,
    // 100 + 20, and the credit side of 1502 decides the closing: 120 - 10 + 4 = 114.
    w.tbHZClick();
    EXPECT_EQ(side(w.frame->table(), "1"), QStringList({"80/30/-/110 借", "120/10/4/114 贷"}));

    // The cut-off on 1 January: that day's vouchers and the opening.
    layout({{"1001", "", 1, "2121", "", 20}});
    w.DateTimePicker1->setDate(QDate(2024, 1, 1));
    w.tbHZClick();
    EXPECT_EQ(side(w.frame->table(), "1"), QStringList({"100/10/-/110 借"}));
    EXPECT_EQ(side(w.frame->table(), "2"), QStringList({"50/-/-/50 贷"}));
}

TEST_P(BalanceSheetTest, AFormulaTermThatIsNoLineStopsTheSummary)
{
    TFormZW_ZCFZB w(nullptr, *dm, false);
    // Two formulas contain an empty term; the others have a term that is not digits with at most a
    // capital H in front.
    for (const char* formula : {"1+", "1++2", "h20", "2x", "H"}) {
        layout({{"1001", "", 1, "", "", 0}, {"", formula, 10, "", "", 0}});
        prompter.clear();
        w.tbHZClick();
        ASSERT_EQ(prompter.count(), 1) << formula;
        // 第2行 is the row's position in the layout; its own line number is 10.
        EXPECT_TRUE(prompter.texts().value(0).contains(QString("第2行"))) << prompter.texts().value(0).toStdString();
        EXPECT_TRUE(prompter.texts().value(0).contains(QString(formula))) << prompter.texts().value(0).toStdString();
        // Row 1 is valid, yet it stays empty too: one bad formula holds back the whole summary.
        EXPECT_TRUE(w.frame->table().value(0, "YE1").isNull()) << formula;
    }
    EXPECT_EQ(db::scalar(conn(), "select count(*) from GG_ZCFZB where YE1 is not null").toInt(), 0);
}

TEST_P(BalanceSheetTest, TheDefinitionIsReadByTheNextSummaryAndTheTablePrints)
{
    // Has to be checked before layout(), which deletes the standard rows.
    ASSERT_EQ(db::scalar(conn(), "select count(*) from GG_ZCFZB").toInt(), 20) << "the standard layout of a new set";
    layout({{"1001", "", 1, "2121", "", 20}, {"", "", 0, "", "", 0}});
    TFormZW_ZCFZB w(nullptr, *dm, false);
    TFormZW_ZCFZB_DY d(nullptr, *dm);
    EXPECT_EQ(d.windowTitle(), "资产负债表定义");
    DataGrid& g = *d.DBGridEh1;
    EXPECT_EQ(g.columns()[g.columnOf("GS2")].title, "负债及所有者权益类|计算公式");
    EXPECT_FALSE(g.columns()[g.columnOf("NC1")].visible);
    d.rows().setValue(1, "HC1", 9);
    d.rows().setValue(1, "GS1", "H1+H1");
    prompter.clear();
    EXPECT_TRUE(d.tbSaveClick());
    EXPECT_EQ(prompter.texts(), QStringList{"保存成功！"});
    w.tbHZClick();
    EXPECT_EQ(side(w.frame->table(), "1").value(1), "200/20/8/212 -");
    EXPECT_FALSE(w.frame->grid->columns()[w.frame->grid->columnOf("JF1")].visible) << "the movements start hidden";

    int pages = -1;
    // The handler must be registered before the click that opens the preview. It also closes the
    // dialog; pages stays -1 if no preview of the expected type appears.
    testkit::onNextModal([&pages](QWidget* m) {
        auto* preview = qobject_cast<report::TFormReportPreview*>(m);
        pages = preview ? preview->model().pageCount() : -1;
        static_cast<QDialog*>(m)->reject();
    });
    w.frame->btPrint->click();
    EXPECT_EQ(pages, 1);
    EXPECT_EQ(w.frame->printOptions.PageHeader, "截止日期：2024-05-31");
    EXPECT_EQ(w.frame->printOptions.Orientation, 1);
}

// GoogleTest runs TEST_P bodies only for an instantiated suite, so a new fixture needs a line like
// this.
INSTANTIATE_BOTH_KINDS(BalanceSheetTest);
