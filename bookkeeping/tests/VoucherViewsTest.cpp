/*
 * Drives the voucher viewer and the voucher query window against a real database, with dialogs
 * answered by the test itself. Each test first writes its vouchers straight into JZPZ_ZB and
 * JZPZ_MX through the fixture, then opens a window on the shared data module and compares grids,
 * footers, prompts and printed output with tables of cases. The login, rights and session date are
 * read from that data module, so a test that changes the login sets it to admin again before the
 * steps that need it. Cases within a test share one set of vouchers and often one window, so their
 * order matters.
 */
#include "CX_JZPZForm.h"
#include "ZW_JzpzQueryForm.h"

#include "DataModuleTest.h"
#include "Modal.h"
#include "db/Db.h"
#include "lists/Pickers.h"
#include "ui/DataGrid.h"
#include "PdfText.h"
#include "print/CurrentPrinter.h"

#include <QComboBox>
#include <QDialog>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// One voucher line: an account code with its amount on one side and 0 on the other, such as
// {"5401", 60, 0} for a debit of 60.
struct Line {
    const char* kmbm;
    double debit, credit;
};

class VoucherViewsTest : public testkit::DataModuleTest {
protected:
    // Runs after the base has prepared, so these values win. The query window's start date is
    // checked against this session date, and the rights cases rely on 张三 being the operator:
    // vouchers made by anyone else count as another maker's.
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->OperatorName = "张三";
        dm->OperatorCode = "OP0123";
        dm->SessionDate = QDate(2024, 5, 20);
    }
    // Writes one header and one JZPZ_MX row per line, at 9:00 on the given day. The account code
    // fills KM1BM, KMBM and KMQC alike, and the balance is not checked, so callers pass lines that
    // balance. An empty djid means a voucher without a source document.
    void voucher(const char* id, const char* pzh, const QDate& day, const char* pzz, const char* sh, const char* zdr,
                 const QList<Line>& lines, const char* djmc = "", const char* djid = "")
    {
        db::exec(conn(),
                 "insert into JZPZ_ZB (ID, PZH, RQ, PZZ, FJS, ZDR, SH, DJLX, DJMC, DJID) values "
                 "(:id, :pzh, :rq, :pzz, 1, :zdr, :sh, 'SG', :djmc, :djid)",
                 {{"id", id}, {"pzh", pzh}, {"rq", QDateTime(day, QTime(9, 0))}, {"pzz", pzz}, {"zdr", zdr}, {"sh", sh},
                  {"djmc", djmc}, {"djid", djid}});
        int xh = 0;
        // Stored in reverse: the viewer orders by XH.
        for (auto l = lines.crbegin(); l != lines.crend(); ++l) {
            // Counts down while the loop runs backwards: of three lines the last is inserted first
            // with XH 3, the first comes last with XH 1. XH therefore still matches the order of
            // the caller's list.
            xh = int(lines.size()) - int(l - lines.crbegin());
            db::exec(conn(),
                     "insert into JZPZ_MX (ID, XH, ZY, KM1BM, KMBM, KMQC, JFJE, DFJE) values "
                     "(:id, :xh, :zy, :km, :km, :km, :jf, :df)",
                     {{"id", id}, {"xh", xh}, {"zy", QString("第%1行").arg(xh)}, {"km", l->kmbm}, {"jf", l->debit}, {"df", l->credit}});
        }
    }
};

}  // namespace

TEST_P(VoucherViewsTest, TheViewerListsTheDocumentsVouchersAndFollowsTheChoice)
{
    // XS0001-2 goes in before XS0001-1, so the expected list shows the IDs sorted and not in the
    // order they were stored.
    voucher("XS0001-2", "XS0001", QDate(2024, 5, 3), "记", "T", "张三", {{"5401", 60, 0}, {"1243", 0, 60}});
    voucher("XS0001-1", "XS0001", QDate(2024, 5, 3), "记", "T", "张三", {{"1131", 100, 0}, {"5101", 0, 90}, {"2171", 0, 10}});
    voucher("RK0001", "RK0001", QDate(2024, 5, 4), "记", "T", "张三", {{"1243", 5, 0}, {"2121", 0, 5}});

    RegisterVoucherViewer();
    ASSERT_TRUE(Pickers::Has("TFormCX_JZPZ"));
    // For XS0001 the credit footer is the sum 90 + 10 = 100.00. An empty number and an unknown one
    // both give an empty window with zero footers, not an error.
    struct Case {
        const char* pzh;
        QStringList ids;
        QStringList lines;  // of the first voucher
        QString debit, credit;
    } cases[] = {
        {"XS0001", {"XS0001-1", "XS0001-2"}, {"第1行 1131 100/0", "第2行 5101 0/90", "第3行 2171 0/10"}, "100.00", "100.00"},
        {"RK0001", {"RK0001"}, {"第1行 1243 5/0", "第2行 2121 0/5"}, "5.00", "5.00"},
        {"", {}, {}, "0.00", "0.00"},
        {"XX9999", {}, {}, "0.00", "0.00"},
    };
    for (const Case& c : cases) {
        QStringList ids, lines;
        QString debit, credit, total;
        bool refused = false;
        // Must be set before Run, which blocks while the dialog is open. The handler only gathers
        // values into the outer variables; most are compared after Run has returned.
        testkit::onNextModal([&](QWidget* m) {
            auto* w = qobject_cast<TFormCX_JZPZ*>(m);
            ASSERT_NE(w, nullptr);
            EXPECT_EQ(w->windowTitle(), "调阅记账凭证");
            for (int i = 0; i < w->ComboBox_ID->count(); ++i)
                ids << w->ComboBox_ID->itemText(i);
            const ResultTable& t = w->frame->table();
            for (int i = 0; i < t.count(); ++i)
                lines << QString("%1 %2 %3/%4")
                             .arg(t.value(i, "ZY").toString(), t.value(i, "KMBM").toString())
                             .arg(t.value(i, "JFJE").toDouble())
                             .arg(t.value(i, "DFJE").toDouble());
            DataGrid& g = *w->frame->grid;
            debit = g.footerText(g.columnOf("JFJE"));
            credit = g.footerText(g.columnOf("DFJE"));
            total = g.footerText(g.columnOf("ZY"));
            // Typing into a line's amount changes nothing.
            const QVariant before = t.count() ? t.value(0, "JFJE") : QVariant();
            if (t.count()) {
                // The keys go to the current cell, so the amount cell has to be made current
                // first.
                g.view()->setCurrentIndex(g.view()->model()->index(0, g.columnOf("JFJE")));
                QTest::keyClicks(g.view(), "7");
                QTest::keyClick(g.view(), Qt::Key_Return);
            }
            // Holds only if the grid has no edit triggers and the first amount is still the one
            // read before typing. An empty table has no amount to compare, so the triggers alone
            // decide.
            refused = g.view()->editTriggers() == QAbstractItemView::NoEditTriggers &&
                      (t.count() == 0 || t.value(0, "JFJE") == before);
            // Ends the modal loop, so that Run returns and the checks below are reached.
            static_cast<QDialog*>(m)->reject();
        });
        Pickers::Request request{{{"VoucherNumber", c.pzh}}};
        Pickers::Run("TFormCX_JZPZ", request);
        EXPECT_EQ(ids, c.ids) << c.pzh;
        EXPECT_EQ(lines, c.lines) << c.pzh;
        EXPECT_EQ(debit, c.debit) << c.pzh;
        EXPECT_EQ(credit, c.credit) << c.pzh;
        EXPECT_EQ(total, "合  计") << c.pzh;
        EXPECT_TRUE(refused) << c.pzh;
    }

    // The second voucher of the note: lines and footers follow the choice.
    std::unique_ptr<TFormCX_JZPZ> w(TFormCX_JZPZ::CreateForVoucher(nullptr, *dm, "XS0001"));
    // Index 1 is XS0001-2, whose two lines replace the three of the first voucher.
    w->ComboBox_ID->setCurrentIndex(1);
    ASSERT_EQ(w->frame->table().count(), 2);
    EXPECT_EQ(w->frame->table().value(0, "KMBM").toString(), "5401");
    EXPECT_EQ(w->frame->grid->footerText(w->frame->grid->columnOf("JFJE")), "60.00");
    EXPECT_EQ(w->frame->grid->footerText(w->frame->grid->columnOf("DFJE")), "60.00");
    // 3 + 2 + 2 lines were stored above.
    EXPECT_EQ(db::scalar(conn(), "select count(*) from JZPZ_MX").toInt(), 7) << "nothing written";
}

namespace {
// Reads the IDs in grid order, emptying the list first so that one list can serve every case.
void listed(VoucherViewsTest&, TFormZW_JzpzQuery& w, QStringList& out)
{
    out.clear();
    for (int i = 0; i < w.frame->table().count(); ++i)
        out << w.frame->table().value(i, "ID").toString();
}
}  // namespace

TEST_P(VoucherViewsTest, TheQueryListsByRangeWordStateAndRight)
{
    // The set covers each filter: V6 lies a day before the range, V3 has another maker, V2 and V4
    // are not approved, and only V2 has a source document. A2 is listed after V1, which shows that
    // the date comes before the ID in the order.
    voucher("V1", "", QDate(2024, 5, 1), "记", "T", "张三", {{"1001", 1, 0}, {"5101", 0, 1}});
    voucher("A2", "", QDate(2024, 5, 2), "记", "T", "张三", {{"1001", 2, 0}, {"5101", 0, 2}});
    voucher("V2", "", QDate(2024, 5, 2), "记帐", "F", "张三", {{"1243", 3, 0}, {"2121", 0, 3}}, "采购入库单", "RK1");
    voucher("V3", "", QDate(2024, 5, 3), "收", "T", "李四", {{"1001", 4, 0}, {"1131", 0, 4}});
    voucher("V4", "", QDate(2024, 5, 3), "付", "F", "张三", {{"2121", 5, 0}, {"1001", 0, 5}});
    voucher("V5", "", QDate(2024, 5, 5), "转", "T", "张三", {{"5101", 6, 0}, {"3131", 0, 6}});
    voucher("V6", "", QDate(2024, 4, 30), "记", "T", "张三", {{"1001", 7, 0}, {"5101", 0, 7}});

    TFormZW_JzpzQuery w(nullptr, *dm, false);
    EXPECT_EQ(w.DateTimePicker1->date(), QDate(2024, 5, 20));
    EXPECT_TRUE(w.rbAll->isChecked());
    w.DateTimePicker1->setDate(QDate(2024, 5, 1));
    // The end day counts in full: V5 is stamped 9:00 on 5 May and must still be listed.
    w.DateTimePicker2->setDate(QDate(2024, 5, 5));
    QStringList ids;
    // An empty word means no filter. The word 记 also finds V2, whose word is 记帐. Approved means SH
    // is T and open means F, so 转 with open finds nothing, V5 being approved.
    struct Case {
        const char* word;
        QRadioButton* state;
        QStringList ids;
    } cases[] = {
        {"", w.rbAll, {"V1", "A2", "V2", "V3", "V4", "V5"}},
        {"记", w.rbAll, {"V1", "A2", "V2"}},
        {"记", w.rbApproved, {"V1", "A2"}},
        {"", w.rbOpen, {"V2", "V4"}},
        {"收", w.rbAll, {"V3"}},
        {"转", w.rbOpen, {}},
    };
    for (const Case& c : cases) {
        w.ComboBox1->setCurrentText(c.word);
        c.state->setChecked(true);
        w.tbHZClick();
        listed(*this, w, ids);
        EXPECT_EQ(ids, c.ids) << c.word << ' ' << c.state->text().toStdString();
    }

    // Rights: See of the vouchers, and another maker's only with SEE_ALL_DJ.
    w.ComboBox1->setCurrentText("");
    // The last case left 转 and open set; both are reset so that only the rights narrow the list.
    w.rbAll->setChecked(true);
    dm->LoginName = "zs";
    // Without a right the query gives one notice and no rows. With JZPZ1 alone, V3 of 李四 is
    // missing; SEE_ALL_DJ brings it back.
    struct Right {
        const char* bills;
        const char* others;
        int told;
        QStringList ids;
    } rights[] = {
        {"", "", 1, {}},
        {"'JZPZ1'", "", 0, {"V1", "A2", "V2", "V4", "V5"}},
        {"'JZPZ1'", "'SEE_ALL_DJ'", 0, {"V1", "A2", "V2", "V3", "V4", "V5"}},
    };
    for (const Right& r : rights) {
        dm->BillRights = r.bills;
        dm->OtherRights = r.others;
        // Rows and notices are emptied before each click, so what is counted below comes from this
        // click alone.
        w.frame->table().Clear();
        prompter.clear();
        w.tbHZClick();
        listed(*this, w, ids);
        EXPECT_EQ(prompter.count(), r.told) << r.bills << r.others;
        EXPECT_EQ(ids, r.ids) << r.bills << r.others;
    }
    dm->LoginName = "admin";

    // The ID opens the voucher, a double click the source document (none: nothing).
    QStringList opened;
    w.OpenBill = [&opened](const QString& key, const QString& id) { opened << key + ':' + id; };
    w.tbHZClick();
    // Row 2 is V2, after V1 and A2. It gives both entries expected below, while row 0, V1, has no
    // source document and adds none.
    w.setCurrentRow(2);
    w.DBGridEh1Columns0EditButtonClick();
    w.DBGridEh1DblClick();
    w.setCurrentRow(0);
    w.DBGridEh1DblClick();
    EXPECT_EQ(opened, QStringList({"记账凭证:V2", "采购入库单:RK1"}));

    QTemporaryDir dir;
    QString error;
    ASSERT_TRUE(w.frame->WriteExport(dir.filePath("pz.xlsx"), error)) << error.toStdString();
    EXPECT_EQ(w.frame->printTitle(), "凭证查询");
}

TEST_P(VoucherViewsTest, TheQueryPrintsFromTheCurrentVoucherOn)
{
    // Voucher i falls on day i with amount i, so P5 can be picked by its date and recognised by
    // its amount in print.
    for (int i = 1; i <= 5; ++i)
        voucher(QString("P%1").arg(i).toUtf8().constData(), "", QDate(2024, 5, i), i == 3 ? "收" : "记", "T", "张三",
                {{"1001", double(i), 0}, {"5101", 0, double(i)}});
    TFormZW_JzpzQuery w(nullptr, *dm, false);
    w.DateTimePicker1->setDate(QDate(2024, 5, 1));
    w.DateTimePicker2->setDate(QDate(2024, 5, 31));
    QStringList printed;
    // Stands in for the real print: it records the ID and reports success.
    w.PrintVoucher = [&printed](const QString& id) {
        printed << id;
        return true;
    };
    w.tbHZClick();
    // A question follows each voucher except the last. From row 2, two yes answers print P3 to P5
    // and end with the notice; a no after P2 stops there without it. Starting on the last row
    // prints one voucher and says nothing. The current row stays on the last voucher printed.
    struct Case {
        int from;
        QList<bool> answers;
        QStringList printed;
        QStringList told;
        int endsOn;
    } cases[] = {
        {2, {true, true}, {"P3", "P4", "P5"}, {"继续打印下一张凭证吗?", "继续打印下一张凭证吗?", "打印完成！"}, 4},
        {0, {true, false}, {"P1", "P2"}, {"继续打印下一张凭证吗?", "继续打印下一张凭证吗?"}, 1},
        {4, {}, {"P5"}, {}, 4},
    };
    for (const Case& c : cases) {
        printed.clear();
        prompter.clear();
        // Answers are queued ahead, because the questions come up inside the click.
        for (bool yes : c.answers)
            yes ? prompter.answerYes() : prompter.answerNo();
        w.setCurrentRow(c.from);
        w.tbPrintClick();
        EXPECT_EQ(printed, c.printed) << c.from;
        EXPECT_EQ(prompter.texts(), c.told) << c.from;
        EXPECT_EQ(w.currentRow(), c.endsOn) << c.from;
        EXPECT_TRUE(w.frame->btRun->isEnabled());
    }

    // The print right, then a real print of one voucher to a PDF.
    dm->LoginName = "zs";
    // JZPZ1 is enough to list vouchers, as the query test shows, but not to print them: one notice
    // appears and the print hook is not called.
    dm->BillRights = "'JZPZ1'";
    printed.clear();
    prompter.clear();
    w.setCurrentRow(4);
    w.tbPrintClick();
    EXPECT_TRUE(printed.isEmpty());
    EXPECT_EQ(prompter.count(), 1);
    dm->LoginName = "admin";

    db::exec(conn(), "update GG_PZ set Preview='F' where ShortName='JZPZ'");
    // A window with its own print.
    TFormZW_JzpzQuery fresh(nullptr, *dm, false);
    fresh.DateTimePicker1->setDate(QDate(2024, 5, 5));
    fresh.DateTimePicker2->setDate(QDate(2024, 5, 5));
    fresh.tbHZClick();
    QTemporaryDir dir;
    // A copy, put back after the print. CurrentPrinter hands out a shared object, and later prints
    // would otherwise still go to a file in this temporary directory.
    const report::PrinterChoice before = report::CurrentPrinter();
    report::CurrentPrinter().outputFile = dir.filePath("pz.pdf");
    prompter.clear();
    fresh.tbPrintClick();
    report::CurrentPrinter() = before;
    EXPECT_TRUE(prompter.texts().isEmpty()) << "one voucher: no question, no notice";
    // With no page, value(0) gives an empty text, so the checks below fail with a message instead
    // of reading past the end.
    const QString page = testkit::PdfPageTexts(dir.filePath("pz.pdf")).value(0);
    for (const char* shown : {"凭证编号：P5", "记账凭证", "5101", "伍元整"})
        EXPECT_TRUE(page.contains(QString::fromUtf8(shown))) << shown << "\n" << page.toStdString();

    // Without a document format of the vouchers nothing happens.
    db::exec(conn(), "delete from GG_PZ where ShortName='JZPZ'");
    // The window still lists its rows and the login is admin, so only the deleted format can stop
    // the print, and it does so silently.
    printed.clear();
    prompter.clear();
    w.setCurrentRow(0);
    w.tbPrintClick();
    EXPECT_TRUE(printed.isEmpty());
    EXPECT_TRUE(prompter.texts().isEmpty());
}

INSTANTIATE_BOTH_KINDS(VoucherViewsTest);
