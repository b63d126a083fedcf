// The payroll: the tax of an amount, the items' own columns, the monthly sheet in its window
// (compute, save, approve, refusals by state, clears, copy and paste, taking the staff) and the
// accrual and payment vouchers with their deletion, on both kinds.
#include "payroll/GZ_MainForm.h"
#include "payroll/GZ_XMForm.h"
#include "payroll/Payroll.h"
#include "payroll/PayrollSummary.h"
#include "payroll/GZ_HZBForm.h"
#include "payroll/PayrollVouchers.h"

#include "ChildTabs.h"
#include "DataModuleTest.h"
#include "KeysIntoFocus.h"
#include "LockMeeting.h"
#include "Modal.h"
#include "OpenedUrls.h"
#include "ui/XlsxReader.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "ui/DataGrid.h"
#include "ui/WindowRegistry.h"

#include <QComboBox>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QPushButton>
#include <QSpinBox>
#include <QCheckBox>
#include <QLineEdit>
#include <QTableView>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace payroll;

namespace {

// The usual brackets of a monthly taxable amount (amounts in cents, rates in hundredths of a percent).
const QList<Bracket> kBrackets{{0, 150000, 300, 0},
                               {150000, 450000, 1000, 10500},
                               {450000, 900000, 2000, 55500},
                               {8000000, 0, 4500, 1350500}};

// These cases need no database. ComputeLine turns one line's earnings and deductions into tax and
// net pay under a TaxRule, and TaxCents applies a bracket list to an amount that is already
// taxable. Money is in whole cents throughout, so each expectation is exact.
TEST(PayrollTax, ComputedLinesAndBrackets)
{
    // The untaxed amount is the rule's default, 350000 cents, as the first cases show. The top
    // line traces as 9000000 − 50000 − 350000 = 8600000 taxable; 45 % of that is 3870000, less the
    // quick deduction 1350500 gives 2519500 tax. Net pay is then 9000000 − 50000 − 2519500 =
    // 6430500.
    const struct {
        qint64 earnings, deductions;
        bool withTax;
        qint64 tax, net;
        const char* what;
    } lines[] = {
        {350000, 0, true, 0, 350000, "the threshold exactly is not taxed"},
        {350001, 0, true, 0, 350001, "a cent over gives 0.03 of a cent, rounded to none"},
        {500000, 0, true, 4500, 495500, "5000 at 3 %"},
        {500000, 0, false, 0, 500000, "tax off"},
        {100000, 200000, true, 0, -100000, "deductions over earnings: negative pay, no tax"},
        {850000, 0, true, 44500, 805500, "the third bracket: 5000 × 20 % − 555"},
        {9000000, 50000, true, 2519500, 6430500, "the top bracket has no upper bound: 86000 × 45 % − 13505"},
    };
    for (const auto& l : lines) {
        // Only the brackets and the tax switch are set here. The untaxed amount stays at the
        // default of TaxRule, so changing that default moves nearly every taxed case in the table.
        TaxRule rule;
        rule.brackets = kBrackets;
        rule.withTax = l.withTax;
        const LineResult r = ComputeLine(l.earnings, l.deductions, rule);
        EXPECT_EQ(r.tax, l.tax) << l.what;
        EXPECT_EQ(r.net, l.net) << l.what;
        EXPECT_EQ(r.earnings, l.earnings) << l.what;
        // The result's deductions already contain the tax. A caller who subtracts both deductions
        // and tax from the earnings would take the tax off twice.
        EXPECT_EQ(r.deductions, l.deductions + l.tax) << l.what;
    }

    // The first bracket ends at the 100000 where the second begins. 100000 × 10 % gives 10000 in
    // the lower one; 100001 × 20 % is 20000.2, rounded to 20000, because neither bracket has a
    // quick deduction to smooth the step.
    const QList<Bracket> shared{{0, 100000, 1000, 0}, {100000, 0, 2000, 0}};
    // An upper bound of 0 means no limit, so this single bracket takes every positive amount. At 1
    // % the amounts 50, 150 and 250 give 0.5, 1.5 and 2.5 cents, which are exact halves and so
    // show the rounding rule.
    const QList<Bracket> onePercent{{0, 0, 100, 0}};
    const struct {
        const QList<Bracket>* brackets;
        qint64 taxable, tax;
        const char* what;
    } amounts[] = {
        {&shared, 100000, 10000, "a bound two brackets share takes the lower level"},
        {&shared, 100001, 20000, "just above it, the next"},
        {&onePercent, 50, 0, "half a cent to the even neighbour: 0"},
        {&onePercent, 150, 2, "1.5 cents to 2"},
        {&onePercent, 250, 2, "2.5 cents to 2"},
        {&onePercent, 0, 0, "nothing taxable"},
        {&onePercent, -500, 0, "a negative amount"},
    };
    for (const auto& a : amounts)
        EXPECT_EQ(TaxCents(*a.brackets, a.taxable), a.tax) << a.what;
    // The rate 2000 is 20.00 %: 500000 × 20 % = 100000, less the quick deduction 37500, leaves
    // 62500.
    EXPECT_EQ(TaxCents({{0, 0, 2000, 37500}}, 500000), 62500) << "SL holds percent";
    // The amount 50000 lies below the only bracket's lower bound of 100000. The result is zero
    // tax, not the rate of the nearest bracket.
    EXPECT_EQ(TaxCents({{100000, 200000, 1000, 0}}, 50000), 0) << "no bracket holds it";
}

// The fixture stores payroll data by plain SQL or through the payroll functions, then drives the
// windows by calling their handlers directly. The message boxes are answered and recorded by
// prompter, so a test queues its answers before the action and reads the texts after it.
class PayrollTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->OperatorName = QStringLiteral("张会计");
        dm->OperatorCode = QStringLiteral("0000");
        // The session date decides the month a new sheet opens on, here May 2024. The helpers
        // below default to month "5" of 2024 for the same reason, so changing this date means
        // changing them too.
        dm->SessionDate = QDate(2024, 5, 20);
        dm->Settings.DWMC = QStringLiteral("康宁大药房");
    }
    // Stores one payroll item the way the program does. The amount column is bound in order of the
    // calls within each kind, so tests that name F1, F2 or K1 depend on the order in which they
    // add their items.
    void item(int xh, const char* name, bool deduction, bool shown = true)
    {
        RowSet rows(conn());
        rows.Open("select * from GZ_XM", {}, db::Name("GZ_XM"));
        const int r = rows.Append();
        rows.setValue(r, "XH", xh);
        rows.setValue(r, "XM", QString::fromUtf8(name));
        rows.setValue(r, "KCXM", deduction ? "T" : "F");
        rows.setValue(r, "SHOW", shown ? "T" : "F");
        // Binding fills LM in the row set and must come before ApplyUpdates, which writes it; the
        // other way round the row would be stored without its column. A failed ASSERT here leaves
        // only this helper, and the calling test goes on.
        ASSERT_EQ(BindColumns(conn(), rows), QString());
        rows.ApplyUpdates();
    }
    // Gives the amount column, such as F1 or K1, that the item of this name is bound to in the
    // database. It reads the stored row, so a binding not yet applied doesn't show.
    QString columnOf(const char* name)
    {
        return db::scalar(conn(), "select LM from GZ_XM where XM=:xm", {{"xm", QString::fromUtf8(name)}}).toString();
    }
    // The table holds yuan and percent where the list holds cents and hundredths of a percent. The
    // second bracket, {150000, 450000, 1000, 10500}, is stored as SX 1500, XX 4500, SL 10 and a
    // quick deduction of 105.
    void brackets()
    {
        int js = 0;
        for (const Bracket& b : kBrackets)
            db::exec(conn(), "insert into GZ_SL (JS, SX, XX, SL, SSKCS) values (:js, :sx, :xx, :sl, :k)",
                     {{"js", ++js}, {"sx", b.from / 100.0}, {"xx", b.to / 100.0}, {"sl", b.rate / 100.0}, {"k", b.quick / 100.0}});
    }
    // The defaults make an ordinary employee who is taken into a sheet. Passing a login name or
    // the flag F builds the ones that are left out.
    void employee(const char* bm, const char* mc, const char* login = "", const char* enabled = "T")
    {
        db::exec(conn(), "insert into BM_YG (BM, MC, DLMC, QY_FLAG) values (:bm, :mc, :dl, :qy)",
                 {{"bm", bm}, {"mc", QString::fromUtf8(mc)}, {"dl", login}, {"qy", enabled}});
    }
    // The usual sheet's items: pay and a hidden bonus earned, insurance deducted.
    void usualItems()
    {
        // The order fixes the columns the tests write to: the pay gets F1, the bonus F2 and the
        // insurance K1. Earnings and deductions are numbered apart, so the third item starts the K
        // columns.
        item(1, "基本工资", false);
        item(2, "奖金", false, false);
        item(3, "社保", true);
    }
    // The column name is joined into the text because SQL parameters can stand only for values.
    // Pass literals from the tests only. A null column reads as an empty string, which is how a
    // removed voucher number is checked.
    QString header(const char* column, const char* yf = "5")
    {
        return db::scalar(conn(), QStringLiteral("select ") + column + " from GZ_ZB where ND='2024' and YF=:yf", {{"yf", yf}})
            .toString();
    }
    // Reads a header amount as a number. A null becomes 0 here, so a check against 0 can't tell an
    // empty total from a stored zero.
    double money(const char* column, const char* yf = "5")
    {
        return db::scalar(conn(), QStringLiteral("select ") + column + " from GZ_ZB where ND='2024' and YF=:yf", {{"yf", yf}})
            .toDouble();
    }
    int count(const QString& sql) { return db::scalar(conn(), sql).toInt(); }
    // A stored, approved month with these totals.
    void approvedMonth(const char* yf, double glfy, double yyfy, double sds)
    {
        // The month is written past the windows, with a header and no lines in GZ_MX. The total
        // ZJE is the sum of the two expense amounts; the tax is stored beside it and isn't part of
        // it. A test that needs lines inserts them itself.
        db::exec(conn(),
                 "insert into GZ_ZB (ND, YF, ZBR, SH, SHR, JT, ZF, GLFY, YYFY, ZJE, SDS) values "
                 "('2024', :yf, '张会计', 'T', '张会计', 'F', 'F', :g, :y, :z, :s)",
                 {{"yf", yf}, {"g", glfy}, {"y", yyfy}, {"z", glfy + yyfy}, {"s", sds}});
    }
    // Gives the account roles their codes, without which no voucher can be made. The rows of GG_KM
    // must exist already, since an update of a missing role changes nothing and raises no error.
    void mapRoles()
    {
        const struct {
            const char* role;
            const char* code;
        } roles[] = {{"管理费用", "5502"},       {"管理人员工资", "550201"}, {"营业费用", "5501"},
                     {"销售人员工资", "550101"}, {"应付工资", "2151"},       {"主营业务税金及附加", "5402"},
                     {"应交税金", "2171"},       {"个人所得税", "217105"},   {"现金", "1001"},
                     {"银行存款", "1002"}};
        for (const auto& r : roles)
            db::exec(conn(), "update GG_KM set KMBM=:bm where KMMC=:mc", {{"bm", r.code}, {"mc", QString::fromUtf8(r.role)}});
        // The chart holds two first-level accounts and two children of 1002, of which one is
        // disabled. The enabled child's full name is stored with a space at both ends, so a test
        // can see whether it is trimmed on its way into a voucher.
        db::exec(conn(), "insert into BM_KM (ID, BM, MC, QC, FL, FX, CC, LX, FZ_DW, FZ_BM, FZ_YG, QY_FLAG) values "
                         "('1001', '1001', '现金', '现金', '1', '借', 0, '流动资产', 'F', 'F', 'F', 'T'), "
                         "('1002', '1002', '银行存款', '银行存款', '1', '借', 0, '流动资产', 'F', 'F', 'F', 'T'), "
                         "('1002,100201', '100201', '工商银行', ' 银行存款-工商银行 ', '1002', '借', 1, '流动资产', 'F', 'F', 'F', 'T'), "
                         "('1002,100202', '100202', '停用银行', '银行存款-停用银行', '1002', '借', 1, '流动资产', 'F', 'F', 'F', 'F')");
    }
    // One voucher line as the tests compare it: the three account levels, the account booked, its
    // full name and the two amounts. The doubles are compared exactly, which holds because the
    // amounts used, such as 1000 or 45.5, have exact binary forms.
    struct VoucherLine {
        QString km1, km2, km3, kmbm, kmqc;
        double debit, credit;
        bool operator==(const VoucherLine&) const = default;
    };
    QList<VoucherLine> voucherLines(const QString& id)
    {
        QList<VoucherLine> out;
        db::Query q(conn(), "select KM1BM, KM2BM, KM3BM, KMBM, KMQC, JFJE, DFJE, XH, ZY from JZPZ_MX where ID=:id order by XH");
        q.bind("id", id).exec();
        while (q.next()) {
            out << VoucherLine{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                               q.value(4).toString(), q.value(5).toDouble(), q.value(6).toDouble()};
            // The line has just been appended, so the size is its expected number. This demands
            // that XH runs 1, 2, 3 … without gaps or repeats in every voucher that is read.
            EXPECT_EQ(q.value(7).toInt(), out.size());
        }
        return out;
    }
    // The current date is a parameter, not the clock, so a test can place today inside the payroll
    // month or after it. The year is fixed at 2024, matching the header helpers.
    VoucherRequest request(const char* yf, const QDate& today)
    {
        return {QStringLiteral("2024"), QString::fromUtf8(yf), today, dm->OperatorCode, dm->OperatorName};
    }
    // Writes to the line set directly, past the grid and its editors. The totals and the tax stay
    // as they were until tbJSClick computes them.
    static void put(TFormGZ_Main& w, int row, const QString& column, double value)
    {
        w.lines().setValue(row, column, value);
    }
    // The staff taken into the sheet, the first line paid and every line computed.
    static void payFirst(TFormGZ_Main& w, double pay)
    {
        // The staff must be taken first, since row 0 doesn't exist before that. The sheet is left
        // computed but unsaved, and tests that call this rely on the pending changes.
        w.miTQClick();
        put(w, 0, "F1", pay);
        w.tbJSClick();
    }
};

// Each item keeps its column: reordering, deleting and adding items leave the stored amounts
// under the items they were entered for.
TEST_P(PayrollTest, ItemsKeepTheirOwnColumns)
{
    item(1, "A", false);
    item(2, "B", true);
    item(3, "C", false);
    EXPECT_EQ(columnOf("A"), "F1");
    EXPECT_EQ(columnOf("B"), "K1");
    EXPECT_EQ(columnOf("C"), "F2");
    // This April line gives F1 and F2 stored amounts. Without it F1 would be unused once its item
    // is deleted, and the next steps would prove nothing about old amounts.
    db::exec(conn(), "insert into GZ_MX (ND, YF, NB, BM, MC, F1, F2) values ('2024', '4', 1, '001', '张三', 100, 200)");

    // C moves first and A goes: C keeps F2; a new earning item does not take A's F1, which holds
    // April's amounts, nor F2.
    {
        RowSet rows(conn());
        rows.Open("select * from GZ_XM order by XH", {}, db::Name("GZ_XM"));
        // Index 2 is item C in the order just read. It is changed before the removal, while the
        // index is certain to mean that row. Moving an item only changes XH; its LM stays F2.
        rows.setValue(2, "XH", 0);
        rows.Remove(0);
        const int r = rows.Append();
        rows.setValue(r, "XH", 4);
        rows.setValue(r, "XM", "D");
        rows.setValue(r, "KCXM", "F");
        ASSERT_EQ(BindColumns(conn(), rows), QString());
        rows.ApplyUpdates();
    }
    EXPECT_EQ(columnOf("C"), "F2");
    EXPECT_EQ(columnOf("D"), "F3");
    const QList<Item> items = LoadItems(conn());
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0].name, "C");
    EXPECT_EQ(items[0].column, "F2");
    // The items come in XH order as C, B, D, but the sheet groups them by kind: the earnings F2
    // and F3 with their total, then the deduction K1 with the tax and the deduction total, then
    // net pay. The item order counts only within each group.
    EXPECT_EQ(SheetColumns(items).join(','), "BM,MC,F2,F3,YFXMHJ,K1,SDS,KCXMHJ,SFGZ,FYLX,ND,YF,NB");

    // An item moved to the other kind takes a column of that kind.
    db::exec(conn(), "update GZ_XM set KCXM='T' where XM='D'");
    {
        RowSet rows(conn());
        rows.Open("select * from GZ_XM order by XH", {}, db::Name("GZ_XM"));
        // Only the kind was changed in the database, so D arrives here still holding F3. Binding
        // has to notice that the column belongs to the other kind even though no row of this set
        // was edited. K1 is B's, which leaves K2.
        ASSERT_EQ(BindColumns(conn(), rows), QString());
        rows.ApplyUpdates();
    }
    EXPECT_EQ(columnOf("D"), "K2");

    // More deduction items than columns: refused, nothing bound.
    RowSet rows(conn());
    rows.Open("select * from GZ_XM order by XH", {}, db::Name("GZ_XM"));
    // Two deductions, B and D, are stored already. The loop adds 19 more, which makes 21 and is
    // one over the limit of 20.
    for (int i = 0; i < kDeductionColumns - 1; ++i) {
        const int r = rows.Append();
        rows.setValue(r, "XH", 10 + i);
        rows.setValue(r, "XM", QString("K%1").arg(i));
        rows.setValue(r, "KCXM", "T");
    }
    EXPECT_EQ(BindColumns(conn(), rows), QStringLiteral("扣除项目最多只能有20个，请删除多余的扣除项目后再保存！"));
    // A refusal must come before any column is given out. If the first new rows had already
    // received theirs, a caller who ignored the message could store half a binding.
    for (int r = 0; r < rows.count(); ++r)
        if (rows.state(r) == RowSet::State::Inserted) {
            EXPECT_TRUE(rows.value(r, "LM").isNull());
        }
}

// The item window: a new row's ticks, the missing-field refusal on the row it names, the
// save, and the bracket window's level.
TEST_P(PayrollTest, ItemAndBracketWindows)
{
    TFormGZ_XM w(nullptr, *dm);
    EXPECT_EQ(w.windowTitle(), "工资项目");
    w.AddRow();
    EXPECT_EQ(w.rows().value(0, "KCXM").toString(), "F");
    EXPECT_EQ(w.rows().value(0, "SHOW").toString(), "T");
    w.rows().setValue(0, "XH", 1);
    w.rows().setValue(0, "XM", "基本工资");
    w.AddRow();
    w.AddRow();
    // The third row is filled in, and the first is complete too, so the row between them is the
    // only one that can be refused.
    w.rows().setValue(2, "XM", "扣款");
    w.rows().setValue(2, "XH", 3);
    // The third case lacks both fields and shows the order of the checks: the number is asked for
    // before the name, and only one message appears at a time.
    const struct {
        QVariant xh, xm;
        const char* message;
    } missing[] = {{2, QVariant(), "当前行[项目名称]还没有填呢！"},
                   {QVariant(), "奖金", "当前行[序号]还没有填呢！"},
                   {QVariant(), QVariant(), "当前行[序号]还没有填呢！"}};
    for (const auto& m : missing) {
        w.rows().setValue(1, "XH", m.xh);
        w.rows().setValue(1, "XM", m.xm);
        prompter.clear();
        // The cursor is put on a complete row first. Its later place on row 1 can then only come
        // from the refusal, which moves it to the row at fault.
        w.setCurrentRow(0);
        EXPECT_FALSE(w.tbSaveClick());
        EXPECT_EQ(prompter.texts(), QStringList{QString::fromUtf8(m.message)});
        EXPECT_EQ(w.currentRow(), 1);
        // The first row was complete, yet it isn't stored either: the save checks all rows before
        // it writes one.
        EXPECT_EQ(count("select count(*) from GZ_XM"), 0);
    }
    w.rows().setValue(1, "XH", 2);
    w.rows().setValue(1, "XM", "奖金");
    w.rows().setValue(2, "KCXM", "T");
    prompter.clear();
    EXPECT_TRUE(w.tbSaveClick());
    EXPECT_EQ(prompter.texts(), QStringList{"保存成功！"});
    EXPECT_EQ(columnOf("扣款"), "K1");
    // Columns are given by kind, so the deduction in the third row takes K1 and the second earning
    // takes F2.
    EXPECT_EQ(columnOf("奖金"), "F2");

    // Pending changes ask before closing; No keeps the window.
    w.show();
    w.DeleteRow();
    prompter.clear();
    prompter.answerNo();
    w.reject();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(prompter.last().text, "数据没有保存，您确信要退出吗");
    prompter.answerYes();
    w.reject();
    EXPECT_FALSE(w.isVisible());

    TFormGZ_SL s(nullptr, *dm);
    EXPECT_EQ(s.windowTitle(), "个人所得税税率");
    s.AddRow();
    s.AddRow();
    // A new bracket gets the next level by itself. Two rows added to an empty table carry the
    // levels 1 and 2.
    EXPECT_EQ(s.rows().value(1, "JS").toInt(), 2);
    s.rows().setValue(0, "SL", 3);
    prompter.clear();
    EXPECT_TRUE(s.tbSaveClick());
    EXPECT_EQ(count("select count(*) from GZ_SL"), 2);
}

// Take the staff, compute with tax, save, approve; what an approved month refuses; unapprove.
TEST_P(PayrollTest, TheSheetComputesSavesAndApproves)
{
    testkit::ChildTabs tabs(*dm);
    // The items are stored before the window is built, because the grid takes its columns from
    // them and those columns are looked up right after construction.
    usualItems();
    brackets();
    employee("001", "张三");
    employee("002", "李四");
    employee("003", "系统", "sa");
    employee("004", "离职", "", "F");
    TFormGZ_Main w(nullptr, *dm);
    EXPECT_EQ(w.yearText(), "2024");
    EXPECT_EQ(w.monthText(), "5");
    EXPECT_TRUE(w.btOK->isEnabled());
    EXPECT_FALSE(w.btJT->isEnabled());
    EXPECT_EQ(w.tbReport->isEnabled(), WindowRegistry::Has("TFormGZ_HZB")) << "报表 follows its window's registration";
    const int f1 = w.DBGridEh1->columnOf("F1"), f2 = w.DBGridEh1->columnOf("F2");
    ASSERT_GE(f1, 0);
    ASSERT_GE(f2, 0);
    EXPECT_EQ(w.DBGridEh1->columns()[f1].title, "应发项目|基本工资");
    EXPECT_FALSE(w.DBGridEh1->columns()[f2].visible) << "the hidden bonus";
    EXPECT_EQ(w.DBGridEh1->columns()[w.DBGridEh1->columnOf("SDS")].title, "扣除项目|个所税");

    w.miTQClick();
    ASSERT_EQ(w.lines().count(), 2) << "enabled staff without the excluded login";
    EXPECT_EQ(w.lines().value(0, "BM").toString(), "001");
    EXPECT_EQ(w.lines().value(1, "FYLX").toString(), "管理费用");
    // The first line earns 5000 + 500, and the hidden bonus counts like a shown item. Taxable is
    // 5500 − 500 − 3500 = 1500, at 3 % that is 45, so deductions are 545 and net pay 4955. The
    // second line earns 3000, below the untaxed amount, and pays nothing.
    put(w, 0, "F1", 5000);
    put(w, 0, "F2", 500);
    put(w, 0, "K1", 500);
    put(w, 1, "F1", 3000);
    // The cost type decides which header total the line's net pay goes into. With this change the
    // save puts 4955 in GLFY and 3000 in YYFY, and ZJE is their sum, 7955.
    w.lines().setValue(1, "FYLX", "营业费用");
    w.CheckBox2->setChecked(true);
    w.tbJSClick();
    EXPECT_EQ(w.lines().value(0, "YFXMHJ").toDouble(), 5500);
    EXPECT_EQ(w.lines().value(0, "SDS").toDouble(), 45);
    EXPECT_EQ(w.lines().value(0, "KCXMHJ").toDouble(), 545);
    EXPECT_EQ(w.lines().value(0, "SFGZ").toDouble(), 4955);
    EXPECT_EQ(w.lines().value(1, "SDS").toDouble(), 0);
    EXPECT_EQ(w.lines().value(1, "SFGZ").toDouble(), 3000);

    prompter.clear();
    ASSERT_TRUE(w.Save(false));
    EXPECT_EQ(prompter.texts(), QStringList{"保存成功！"});
    EXPECT_EQ(money("GLFY"), 4955);
    EXPECT_EQ(money("YYFY"), 3000);
    EXPECT_EQ(money("ZJE"), 7955);
    EXPECT_EQ(money("SDS"), 45);
    EXPECT_EQ(header("ZBR"), "张会计");
    EXPECT_EQ(count("select count(*) from GZ_MX where ND='2024' and YF='5'"), 2);

    prompter.clear();
    w.btOKClick(true);
    EXPECT_EQ(prompter.texts(), QStringList{"审核通过成功！"});
    EXPECT_EQ(header("SH"), "T");
    EXPECT_EQ(header("SHR"), "张会计");
    EXPECT_FALSE(w.btOK->isEnabled());
    EXPECT_TRUE(w.btNotOK->isEnabled());
    EXPECT_TRUE(w.btJT->isEnabled());

    // Approved: no computing, saving, clearing, new or deleted lines.
    const struct {
        // A null message marks an action that is expected to do nothing without telling the user.
        // The loop checks the line count after each one, so a refusal that still added or removed
        // a line would fail.
        std::function<void()> act;
        const char* message;
    } refused[] = {{[&] { w.tbJSClick(); }, "本月工资数据已审核，不能重新计算！"},
                   {[&] { w.Save(false); }, "本月工资数据已审核，不能保存！"},
                   {[&] { w.miQC1Click(); }, "本月工资数据已审核，不能清除！"},
                   {[&] { w.miQC2Click(); }, "本月工资数据已审核，不能清除！"},
                   {[&] { w.InsertLine(); }, nullptr},
                   {[&] { w.DeleteLine(); }, nullptr},
                   {[&] { w.miTQClick(); }, nullptr}};
    for (const auto& r : refused) {
        prompter.clear();
        r.act();
        EXPECT_EQ(prompter.texts(), r.message ? QStringList{QString::fromUtf8(r.message)} : QStringList());
        EXPECT_EQ(w.lines().count(), 2);
    }
    // The total is read from the database, since the refused save could have written there without
    // the window showing it.
    EXPECT_EQ(money("ZJE"), 7955);

    prompter.clear();
    w.btOKClick(false);
    EXPECT_EQ(prompter.texts(), QStringList{"取消审核成功！"});
    EXPECT_EQ(header("SH"), "F");
    EXPECT_TRUE(w.btOK->isEnabled());

    // A month never computed saves its lines and is refused approval.
    w.Edit2->setValue(6);
    EXPECT_EQ(w.lines().count(), 0);
    w.miTQClick();
    prompter.clear();
    // Approving saves the sheet first and checks the total after that. This is why June ends with
    // a stored header, still marked F, and two stored lines although the approval is refused.
    w.btOKClick(true);
    EXPECT_EQ(prompter.texts(), QStringList{"本月实发工资为零,审核不能通过！"});
    EXPECT_EQ(header("SH", "6"), "F");
    EXPECT_EQ(count("select count(*) from GZ_MX where YF='6'"), 2);

    // A line without name names it and nothing is written.
    w.InsertLine();
    w.lines().setValue(2, "BM", "009");
    prompter.clear();
    EXPECT_FALSE(w.Save(false));
    EXPECT_EQ(prompter.texts(), QStringList{"当前行[姓名]还没有填呢！"});
    EXPECT_EQ(count("select count(*) from GZ_MX where YF='6'"), 2);
}

// A second workstation that approved the month meanwhile: this one's save and approval write nothing.
TEST_P(PayrollTest, AMonthMovedByAnotherWorkstation)
{
    testkit::ChildTabs tabs(*dm);
    usualItems();
    employee("001", "张三");
    TFormGZ_Main w(nullptr, *dm);
    w.miTQClick();
    put(w, 0, "F1", 1000);
    w.tbJSClick();
    ASSERT_TRUE(w.Save(true));
    // A second connection to the same database plays the other workstation. The window's own
    // header set was read earlier and still says unapproved.
    db::Connection other;
    other.open(database().params());
    ASSERT_TRUE(ApproveMonth(other, "2024", "5", "李会计").ok);
    EXPECT_FALSE(ApproveMonth(other, "2024", "5", "李会计").ok) << "an approved month is not approved again";
    put(w, 0, "F1", 2000);
    // Computing is still allowed here, because it looks at the state the window holds. The
    // conflict shows only when the save compares that state with the stored month.
    w.tbJSClick();
    prompter.clear();
    EXPECT_FALSE(w.Save(false));
    EXPECT_EQ(prompter.texts(), QStringList{StateChangedText()});
    // The refusal must leave the amounts of the first save in place; 2000 here would mean that the
    // lines were written before the header was checked.
    EXPECT_EQ(db::scalar(conn(), "select F1 from GZ_MX").toDouble(), 1000);
    prompter.clear();
    w.btOKClick(true);
    EXPECT_EQ(prompter.texts(), QStringList{StateChangedText()});
    EXPECT_EQ(header("SHR"), "李会计");
    other.close();
}

// Copy takes saved lines only and pastes after the lines shown; a changed month asks first;
// clearing the unapproved months keeps approved ones.
TEST_P(PayrollTest, CopyPasteAndClears)
{
    testkit::ChildTabs tabs(*dm);
    usualItems();
    employee("001", "张三");
    employee("002", "李四");
    TFormGZ_Main w(nullptr, *dm);
    w.miTQClick();
    put(w, 0, "F1", 1000);
    put(w, 1, "F1", 2000);
    w.tbJSClick();
    ASSERT_TRUE(w.Save(true));
    // The copy reads the stored month, so this line exists in the window only and can't reach the
    // paste below.
    w.InsertLine();  // never saved: not copied
    w.lines().setValue(2, "BM", "003");
    w.lines().setValue(2, "MC", "王五");
    w.miCopyClick();
    EXPECT_TRUE(w.miPaste->isEnabled());

    // Pending changes: the question first; No stays on May.
    prompter.answerNo();
    w.Edit2->setValue(6);
    EXPECT_EQ(prompter.last().text, "本月工资数据没有保存，您确信要放弃修改吗?");
    // Refusing the question puts the box back to 5, so that box and sheet name the same month, and
    // all three lines, the unsaved one included, are still there.
    EXPECT_EQ(w.Edit2->value(), 5);
    EXPECT_EQ(w.lines().count(), 3);
    prompter.answerYes();
    w.Edit2->setValue(6);
    ASSERT_EQ(w.lines().count(), 0);
    // June gets a line of its own before the paste. A month that has data makes the paste ask
    // first, and the line must keep its place in front of the pasted ones.
    w.InsertLine();
    w.lines().setValue(0, "BM", "009");
    w.lines().setValue(0, "MC", "赵六");
    prompter.clear();
    prompter.answerYes();
    w.miPasteClick();
    EXPECT_EQ(prompter.texts(), QStringList{"本月数据已存在，您确信要粘贴吗?"});
    ASSERT_EQ(w.lines().count(), 3);
    EXPECT_EQ(w.lines().value(0, "BM").toString(), "009");
    QStringList pasted;
    for (int r = 1; r < 3; ++r) {
        pasted << w.lines().value(r, "BM").toString() + "=" + QString::number(w.lines().value(r, "SFGZ").toDouble());
        // Pasted lines take the month shown, not the one they were copied from. With the old month
        // they would be stored under May again.
        EXPECT_EQ(w.lines().value(r, "YF").toString(), "6");
    }
    // The order among the pasted lines is not part of what is tested, so the two are sorted before
    // they are compared.
    pasted.sort();
    EXPECT_EQ(pasted, QStringList({"001=1000", "002=2000"}));

    // Clear the month's amounts: codes, names and cost types stay.
    prompter.answerYes();
    w.miQC1Click();
    EXPECT_TRUE(w.lines().value(1, "F1").isNull());
    EXPECT_TRUE(w.lines().value(1, "SFGZ").isNull());
    EXPECT_EQ(w.lines().value(1, "MC").toString(), "张三");
    EXPECT_EQ(w.lines().value(1, "FYLX").toString(), "管理费用");
    ASSERT_TRUE(w.Save(true));
    EXPECT_EQ(count("select count(*) from GZ_MX where YF='6'"), 3);
    prompter.answerYes();
    w.miQC2Click();
    EXPECT_EQ(w.lines().count(), 0);

    // April approved elsewhere stays; May and June (unapproved) go, header and lines.
    approvedMonth("4", 100, 0, 0);
    db::exec(conn(), "insert into GZ_MX (ND, YF, NB, BM, MC, SFGZ) values ('2024', '4', 1, '001', '张三', 100)");
    prompter.clear();
    prompter.answerYes();
    w.miQC3Click();
    EXPECT_EQ(prompter.texts(), QStringList{"清除所有未审核数据后将不能再恢复，您确信要继续吗?"});
    EXPECT_EQ(count("select count(*) from GZ_ZB"), 1);
    EXPECT_EQ(count("select count(*) from GZ_MX"), 1);
    EXPECT_EQ(count("select count(*) from GZ_MX where YF='4'"), 1);
    EXPECT_EQ(w.lines().count(), 0);
    EXPECT_TRUE(w.header().state(0) == RowSet::State::Inserted) << "the month shown is new again";
}

// The accrual's date, number and lines for the cases of a month; each balances.
TEST_P(PayrollTest, AccrualVouchers)
{
    mapRoles();
    // The voucher date is today when today falls in the payroll month, otherwise that month's last
    // day: December accrued on 10 January is dated 31 December. Each expense that isn't zero gives
    // a debit line, their sum one credit line, and tax adds a debit and a credit, hence 2, 4 and 5
    // lines.
    const struct {
        const char* yf;
        double glfy, yyfy, sds;
        QDate today;
        QDate date;
        int lines;
    } cases[] = {
        {"12", 1000, 0, 0, QDate(2025, 1, 10), QDate(2024, 12, 31), 2},
        {"5", 1000, 0, 30, QDate(2024, 5, 20), QDate(2024, 5, 20), 4},
        {"6", 1000, 2000, 45.5, QDate(2024, 7, 1), QDate(2024, 6, 30), 5},
    };
    for (const auto& c : cases) {
        approvedMonth(c.yf, c.glfy, c.yyfy, c.sds);
        const VoucherOutcome out = MakeAccrual(conn(), request(c.yf, c.today));
        ASSERT_TRUE(out.ok) << out.message.toStdString();
        // The number starts with the voucher date in six digits and ends with a running count.
        // December gives 2412310000300001. The three cases have different dates, so each of them
        // counts from 1.
        EXPECT_EQ(out.number, c.date.toString("yyMMdd") + "000030000" + "1") << c.yf;
        EXPECT_EQ(header("JT", c.yf), "T");
        EXPECT_EQ(header("PZH_JT", c.yf), out.number);
        db::Query q(conn(), "select RQ, PZH, PZZ, FJS, ZDR, SHR, SH, DJLX, DJMC from JZPZ_ZB where ID=:id");
        q.bind("id", out.number).exec();
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toDateTime().date(), c.date);
        EXPECT_EQ(q.value(1).toString(), out.number);
        EXPECT_EQ(q.value(2).toString(), "记帐");
        EXPECT_EQ(q.value(3).toInt(), 1);
        // The voucher is stored already approved, with the requesting operator as the approver. No
        // separate approval step follows.
        EXPECT_EQ(q.value(5).toString(), "张会计");
        EXPECT_EQ(q.value(6).toString(), "T");
        EXPECT_EQ(q.value(7).toString(), "JTGZ");
        EXPECT_EQ(q.value(8).toString(), "计提工资");
        const QList<VoucherLine> lines = voucherLines(out.number);
        EXPECT_EQ(lines.size(), c.lines) << c.yf;
        double debit = 0, credit = 0;
        for (const VoucherLine& l : lines) {
            debit += l.debit;
            credit += l.credit;
        }
        // The sums are built from doubles, so they are compared within a tenth of a cent and not
        // for equality.
        EXPECT_NEAR(debit, credit, 0.001) << c.yf;
        EXPECT_EQ(db::scalar(conn(), "select ZY from JZPZ_MX where ID=:id and XH=1", {{"id", out.number}}).toString(),
                  QStringLiteral("计提2024年%1月工资").arg(c.yf));
    }
    // The five lines in their order.
    const QString june = header("PZH_JT", "6");
    // Expenses are debited on their second-level accounts and the payable is credited once with
    // 1000 + 2000 = 3000. The tax pair follows at 45.5 on both sides. KMBM repeats the deepest
    // account level filled on each line.
    EXPECT_EQ(voucherLines(june),
              (QList<VoucherLine>{{"5502", "550201", "", "550201", "管理费用 - 管理人员工资", 1000, 0},
                                  {"5501", "550101", "", "550101", "营业费用 - 销售人员工资", 2000, 0},
                                  {"2151", "", "", "2151", "应付工资", 0, 3000},
                                  {"5402", "", "", "5402", "主营业务税金及附加", 45.5, 0},
                                  {"2171", "217105", "", "217105", "应交税金 - 个人所得税", 0, 45.5}}));
    // Accrued: no second accrual, no unapproval.
    EXPECT_EQ(MakeAccrual(conn(), request("6", QDate(2024, 7, 1))).message, StateChangedText());
    // The steps of a month can be undone only from the last one back: an accrued month must lose
    // its voucher before its approval can be withdrawn.
    EXPECT_EQ(UnapproveMonth(conn(), "2024", "6", "张会计").message,
              "本月工资已生成计提工资凭证，取消审核前，请先删除计提工资凭证！");
    // A role without code refuses the voucher naming the role, and writes nothing.
    db::exec(conn(), "update GG_KM set KMBM=null where KMMC='营业费用'");
    // This month has a selling expense of 200, so the voucher needs the role whose code was just
    // taken away. With only the other expense the missing code would not come into play.
    approvedMonth("7", 100, 200, 0);
    EXPECT_EQ(MakeAccrual(conn(), request("7", QDate(2024, 7, 31))).message,
              "科目[营业费用]没有对应的科目编码，不能生成凭证！");
    EXPECT_EQ(header("JT", "7"), "F");
    // The three vouchers are those of the cases above. July adds none, and its accrual flag stays
    // F.
    EXPECT_EQ(count("select count(*) from JZPZ_ZB"), 3);
}

// Payment from a level-2 bank account, the deletions in reverse order, and two workstations
// accruing one month: one voucher.
TEST_P(PayrollTest, PaymentAndDeletionsInReverse)
{
    mapRoles();
    approvedMonth("5", 1000, 0, 0);
    ASSERT_TRUE(MakeAccrual(conn(), request("5", QDate(2024, 5, 31))).ok);
    // An empty account is refused by the function itself, so the rule holds for callers other than
    // the window too.
    EXPECT_EQ(MakePayment(conn(), request("5", QDate(2024, 5, 31)), {}).message, "还没有选择[支付帐户]呢！");
    const VoucherOutcome paid =
        MakePayment(conn(), request("5", QDate(2024, 5, 31)), {"1002,100201", "100201", " 银行存款-工商银行 "});
    ASSERT_TRUE(paid.ok) << paid.message.toStdString();
    EXPECT_EQ(paid.number, "240531000030000" "2") << "accrual and payment of one day run on";
    // The payment clears the payable that the accrual built up: 1000 debit there, 1000 credit on
    // the bank account. The parent 1002 goes into the first level and the child into the second,
    // and the name loses its outer spaces.
    EXPECT_EQ(voucherLines(paid.number), (QList<VoucherLine>{{"2151", "", "", "2151", "应付工资", 1000, 0},
                                                             {"1002", "100201", "", "100201", "银行存款-工商银行", 0, 1000}}));
    EXPECT_EQ(db::scalar(conn(), "select DJLX from JZPZ_ZB where ID=:id", {{"id", paid.number}}).toString(), "ZFGZ");
    // The account isn't passed in again here. It is found from the voucher number alone, which
    // lets a window show the account of a payment made earlier.
    EXPECT_EQ(PaidFromAccount(conn(), paid.number), "100201");

    EXPECT_EQ(AccrualDeletionRefusal(conn(), "2024", "5"),
              "本月工资数据已生成支付工资凭证，删除前，请先删除支付工资凭证！");
    // Asking for the refusal text is only a question; the deletion repeats the check itself. Both
    // vouchers are still there afterwards.
    EXPECT_FALSE(DeleteAccrual(conn(), "2024", "5").ok);
    EXPECT_EQ(count("select count(*) from JZPZ_ZB"), 2);
    ASSERT_TRUE(DeletePayment(conn(), "2024", "5").ok);
    EXPECT_EQ(header("ZF"), "F");
    EXPECT_EQ(header("PZH_ZF"), "");
    EXPECT_EQ(count("select count(*) from JZPZ_MX"), 2) << "the accrual's two lines stay";
    EXPECT_EQ(AccrualDeletionRefusal(conn(), "2024", "5"), "");
    ASSERT_TRUE(DeleteAccrual(conn(), "2024", "5").ok);
    EXPECT_EQ(header("JT"), "F");
    EXPECT_EQ(count("select count(*) from JZPZ_ZB"), 0);
    EXPECT_EQ(count("select count(*) from JZPZ_MX"), 0);

    // A voucher removed by other means: refused, the month keeps its number.
    const VoucherOutcome again = MakeAccrual(conn(), request("5", QDate(2024, 5, 31)));
    ASSERT_TRUE(again.ok);
    // The voucher goes, but the month still says accrued and still holds its number. The deletion
    // must notice this and leave the header as it is, not clear the flag for a voucher it never
    // found.
    db::exec(conn(), "delete from JZPZ_MX");
    db::exec(conn(), "delete from JZPZ_ZB");
    EXPECT_EQ(AccrualDeletionRefusal(conn(), "2024", "5"), "该凭证不存在，删除失败！");
    EXPECT_EQ(DeleteAccrual(conn(), "2024", "5").message, "该凭证不存在，删除失败！");
    EXPECT_EQ(header("PZH_JT"), again.number);

    // Two workstations accrue June: the first wins, the second writes nothing.
    approvedMonth("6", 500, 0, 0);
    db::Connection other;
    other.open(database().params());
    // The other connection accrues first. The second call comes from a month that was open to
    // accrual when the test began, and has to read the stored flag anew to see that it no longer
    // is.
    const VoucherOutcome first = MakeAccrual(other, request("6", QDate(2024, 6, 30)));
    const VoucherOutcome second = MakeAccrual(conn(), request("6", QDate(2024, 6, 30)));
    EXPECT_TRUE(first.ok);
    EXPECT_FALSE(second.ok);
    EXPECT_EQ(second.message, StateChangedText());
    EXPECT_EQ(count("select count(*) from JZPZ_ZB where DJLX='JTGZ'"), 1);
    EXPECT_EQ(header("PZH_JT", "6"), first.number);
    other.close();
}

// A third workstation holds the month in the middle of the same voucher step; the two that come
// meanwhile wait for it and then write nothing: the held step alone books.
TEST_P(PayrollTest, VoucherStepsMeetingAHeldMonth)
{
    mapRoles();
    // The request and the account are captured by value in the steps below, so each of them runs
    // with its own copy on whatever connection it is given.
    const VoucherRequest june = request("6", QDate(2024, 6, 30));
    const PaymentAccount bank{"1002,100201", "100201", "银行存款-工商银行"};
    const struct {
        const char* what;
        bool approved;
        bool accrued;
        // A step returns its message, and an empty one means success. All three participants run
        // the same step, so only the order in which they reach the month decides who succeeds.
        std::function<QString(db::Connection&)> step;
        const char* state;  // the month's flags after the meeting: SH, JT, ZF
        int vouchers;       // JZPZ_ZB rows after it
    } cases[] = {
        {"approval", false, false, [](db::Connection& c) { return ApproveMonth(c, "2024", "6", "李会计").message; }, "TFF", 0},
        {"accrual", true, false, [june](db::Connection& c) { return MakeAccrual(c, june).message; }, "TTF", 1},
        {"payment", true, true, [june, bank](db::Connection& c) { return MakePayment(c, june, bank).message; }, "TTT", 2},
        {"accrual deletion", true, true, [](db::Connection& c) { return DeleteAccrual(c, "2024", "6").message; }, "TFF", 0},
    };
    for (const auto& k : cases) {
        // Each case starts from empty vouchers and a fresh June, because the flags and the voucher
        // count it expects are totals and not differences.
        db::exec(conn(), "delete from JZPZ_MX");
        db::exec(conn(), "delete from JZPZ_ZB");
        db::exec(conn(), "delete from GZ_ZB");
        approvedMonth("6", 500, 0, 0);
        // The helper stores an approved month, so the approval case has to take the flag back
        // before it can run.
        if (!k.approved)
            db::exec(conn(), "update GZ_ZB set SH='F'");
        if (k.accrued) {
            ASSERT_TRUE(MakeAccrual(conn(), june).ok) << k.what;
        }
        // The starting text differs from the empty success message. If the holder's step were
        // never called, the check below would fail instead of passing by accident.
        QString held = "not run";
        // The holder keeps its transaction open while the two others arrive at the same month.
        // They must judge the month after their wait: a step that trusted the flags read before it
        // would book a second time.
        const testkit::LockMeetingOutcome out = testkit::MeetAtHeldRow(
            database(), [&](db::Connection& c) { held = k.step(c); }, k.step, k.step);
        EXPECT_EQ(held, QString()) << k.what << ": the holder's own step goes through";
        EXPECT_EQ(out.first, StateChangedText()) << k.what;
        EXPECT_EQ(out.second, StateChangedText()) << k.what;
        EXPECT_EQ(header("SH", "6") + header("JT", "6") + header("ZF", "6"), k.state) << k.what;
        EXPECT_EQ(count("select count(*) from JZPZ_ZB"), k.vouchers) << k.what;
    }
}

// Two workstations add an item each from sets read before either saved: the second binds the
// column the first did not take, whether it comes after or waits at the first's save.
TEST_P(PayrollTest, TwoWorkstationsBindTheirItemsApart)
{
    item(1, "基本工资", false);
    // Adds one earning item and saves it through SaveItems, which returns an empty string or the
    // refusal. The row is appended before XH is set, so rows.count() already includes it and gives
    // the next number.
    const auto addItem = [](db::Connection& c, RowSet& rows, const char* name) {
        rows.Open("select * from GZ_XM order by XH", {}, db::Name("GZ_XM"));
        const int r = rows.Append();
        rows.setValue(r, "XH", rows.count());
        rows.setValue(r, "XM", QString::fromUtf8(name));
        rows.setValue(r, "KCXM", "F");
        return SaveItems(c, rows);
    };
    {
        auto other = database().connect();
        RowSet mine(conn()), theirs(*other);
        // This set is read before the other workstation saves, so it knows only F1 as taken. From
        // it alone the new item would get F2 as well; SaveItems has to look at the stored items
        // again to arrive at F3.
        mine.Open("select * from GZ_XM order by XH", {}, db::Name("GZ_XM"));
        EXPECT_EQ(addItem(*other, theirs, "奖金"), QString());
        const int r = mine.Append();
        mine.setValue(r, "XH", 3);
        mine.setValue(r, "XM", "补贴");
        mine.setValue(r, "KCXM", "F");
        EXPECT_EQ(SaveItems(conn(), mine), QString());
    }
    EXPECT_EQ(columnOf("奖金"), "F2");
    EXPECT_EQ(columnOf("补贴"), "F3");

    // Both read the items while a third save holds them.
    const testkit::LockWork add = [&](db::Connection& c) {
        RowSet rows(c);
        return addItem(c, rows, "甲");
    };
    const testkit::LockMeetingOutcome out = testkit::MeetAtHeldRow(
        database(),
        [](db::Connection& c) {
            // One kind of database may need an explicit lock statement for its transaction and
            // another none, in which case the dialect returns an empty string. The key GZ_XM must
            // be the one SaveItems waits on for the two savers to be held back.
            if (const QString lock = c.dialect().transactionLock(); !lock.isEmpty())
                db::exec(c, lock, {{"key", "GZ_XM"}});
            // The first item is shown already, so the update changes no value. It serves to keep
            // the row occupied while the other two try to save.
            db::exec(c, "update GZ_XM set SHOW='T' where XH=1");
        },
        add, add);
    EXPECT_EQ(out.first, QString());
    EXPECT_EQ(out.second, QString());
    QStringList columns;
    db::Query q(conn(), "select LM from GZ_XM where XM='甲'");
    q.exec();
    while (q.next())
        columns << q.value(0).toString();
    // Either of the two may be let through first, so the columns are compared as a sorted pair. F1
    // to F3 are taken by then, which leaves F4 and F5.
    columns.sort();
    EXPECT_EQ(columns, QStringList({"F4", "F5"}));
    QString refusal;
    EXPECT_EQ(LoadItems(conn(), &refusal).size(), 5);
    EXPECT_EQ(refusal, QString());

    // Two items on one column (as a store from before this check could leave): refused by name,
    // and the sheet loads nothing.
    db::exec(conn(), "update GZ_XM set LM='F1' where XM='奖金'");
    // The list comes back empty, not shortened by the items in conflict. Amounts of both items
    // share F1, so no sheet built from either of them could be right.
    EXPECT_TRUE(LoadItems(conn(), &refusal).isEmpty());
    EXPECT_EQ(refusal, "工资项目[基本工资]和[奖金]使用了同一金额列F1，请在[工资项目]中重新保存后再试！");
    testkit::ChildTabs tabs(*dm);
    prompter.clear();
    TFormGZ_Main w(nullptr, *dm);
    EXPECT_EQ(prompter.texts(), QStringList{refusal});
    // Without items the window has no sheet to add to, and the new line is turned away.
    w.InsertLine();
    EXPECT_EQ(w.lines().count(), 0);
}

// A typed year not yet taken (the box still being edited) when Alt+T approves: the month on screen
// is saved and approved, never the one the box names, and the boxes show that month again.
TEST_P(PayrollTest, ApprovalByKeyActsOnTheMonthOnScreen)
{
    testkit::ChildTabs tabs(*dm);
    usualItems();
    employee("001", "张三");
    TFormGZ_Main w(nullptr, *dm);
    w.CheckBox1->setChecked(true);
    // Key events and their shortcuts reach only an active window, so a failure here ends the test
    // before it can mislead.
    ASSERT_TRUE(testkit::ShowActive(*w.window()));
    payFirst(w, 1000);
    w.Edit1->setFocus();
    w.Edit1->selectAll();
    QTest::keyClicks(w.Edit1, "2025");
    // The box already reads 2025 while the sheet still holds May 2024. Anything that takes the
    // month from the box would act on the wrong year from here on.
    ASSERT_EQ(w.yearText(), "2025");
    prompter.clear();
    QTest::keyClick(w.Edit1, Qt::Key_T, Qt::AltModifier);
    EXPECT_EQ(prompter.texts(), QStringList{"审核通过成功！"});
    EXPECT_EQ(header("SH"), "T");
    // The pay was computed but never saved before the key was pressed, so this total shows that
    // the approval stored the sheet first.
    EXPECT_EQ(money("ZJE"), 1000);
    EXPECT_EQ(count("select count(*) from GZ_ZB where ND='2025'"), 0);
    EXPECT_EQ(w.yearText(), "2024");
    EXPECT_EQ(w.lines().count(), 1);
    EXPECT_TRUE(w.btNotOK->isEnabled());

    // Copy remembers the month on screen too.
    w.Edit1->setText("2023");
    w.miCopyClick();
    w.Edit1->setText("2024");
    w.Edit2->setValue(6);
    ASSERT_EQ(w.header().value(0, "YF").toString(), "6");
    w.miPasteClick();
    ASSERT_EQ(w.lines().count(), 1);
    EXPECT_EQ(w.lines().value(0, "BM").toString(), "001");
}

// An approved month's code and name (the frozen columns) take no edit from either view; nothing
// becomes unsaved. Closing an untouched new month asks nothing.
TEST_P(PayrollTest, AnApprovedMonthTakesNoEditInAnyView)
{
    testkit::ChildTabs tabs(*dm);
    usualItems();
    employee("001", "张三");
    {
        // This window only prepares an approved May and is gone at the end of the block. The next
        // one reads the month as approved from the start.
        TFormGZ_Main w(nullptr, *dm);
        payFirst(w, 1000);
        prompter.clear();
        w.btOKClick(true);
        ASSERT_EQ(header("SH"), "T");
    }
    // Closed windows free themselves.
    auto& w = *new TFormGZ_Main(nullptr, *dm);
    ASSERT_TRUE(testkit::ShowActive(*w.window()));
    // The frozen columns are a second table view laid beside the main one, so an edit lock set on
    // the main view alone would leave the code and name open to typing.
    auto* frozen = w.DBGridEh1->findChild<QTableView*>("GridFrozen");
    ASSERT_NE(frozen, nullptr);
    const int bm = w.DBGridEh1->columnOf("BM"), f1 = w.DBGridEh1->columnOf("F1");
    for (QTableView* view : {frozen, w.DBGridEh1->view()}) {
        for (int column : {bm, f1}) {
            QAbstractItemModel* m = view->model();
            EXPECT_FALSE(m->setData(m->index(0, column), "X", Qt::EditRole)) << view->objectName().toStdString() << column;
        }
    }
    frozen->setFocus();
    frozen->setCurrentIndex(frozen->model()->index(0, bm));
    QTest::keyClicks(frozen, "9");
    // Had an editor opened, it would hold the focus and Return would commit its text. With no
    // editor the key goes to the view and changes nothing, so the same line serves both outcomes.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(w.lines().value(0, "BM").toString(), "001");
    EXPECT_FALSE(w.lines().HasPendingUpdates());
    prompter.clear();
    EXPECT_TRUE(w.close());
    EXPECT_EQ(prompter.texts(), QStringList()) << "nothing to save";

    // A new month, looked at only: it closes without the question.
    auto& fresh = *new TFormGZ_Main(nullptr, *dm);
    fresh.Edit2->setValue(7);
    // The header of a new month is itself an inserted, unsaved row. The closing check must not
    // count that as the user's change, or each month merely looked at would raise the question.
    ASSERT_TRUE(fresh.header().state(0) == RowSet::State::Inserted);
    prompter.clear();
    EXPECT_TRUE(fresh.close());
    EXPECT_EQ(prompter.texts(), QStringList());
}

// After the item window: the items are read again even when the user keeps pending edits (the
// next month loaded shows the new item); unchanged items with pending edits ask nothing.
TEST_P(PayrollTest, TheItemWindowsItemsReachTheNextLoad)
{
    testkit::ChildTabs tabs(*dm);
    usualItems();
    employee("001", "张三");
    TFormGZ_Main w(nullptr, *dm);
    w.miTQClick();
    // Prepares what happens in the item window that the next tbXMClick opens. It has to be called
    // before the click, because the modal window holds up the click until it is closed. With a
    // null name the window is closed again unchanged.
    const auto itemWindow = [this](const char* added) {
        testkit::onNextModal([this, added](QWidget* d) {
            auto* items = qobject_cast<TFormGZ_XM*>(d);
            ASSERT_NE(items, nullptr);
            if (added) {
                items->AddRow();
                const int r = items->rows().count() - 1;
                items->rows().setValue(r, "XH", 9);
                items->rows().setValue(r, "XM", QString::fromUtf8(added));
                EXPECT_TRUE(items->tbSaveClick());
            }
            items->reject();
        });
    };
    itemWindow(nullptr);
    prompter.clear();
    w.tbXMClick();
    EXPECT_EQ(prompter.texts(), QStringList()) << "same items: no question";
    EXPECT_EQ(w.lines().count(), 1) << "the pending line stays";

    itemWindow("补贴");
    prompter.clear();
    // The answers are used in the order of the questions: OK for the save message inside the item
    // window, then No to giving up the pending line.
    prompter.answer(mb::IdOk);
    prompter.answerNo();
    w.tbXMClick();
    EXPECT_EQ(prompter.texts(), QStringList({"保存成功！", "本月工资数据没有保存，您确信要放弃修改吗?"}));
    EXPECT_EQ(w.lines().count(), 1) << "kept";
    EXPECT_LT(w.DBGridEh1->columnOf(columnOf("补贴")), 0) << "the sheet shown keeps its columns";
    prompter.answerYes();
    // Yes gives up the pending line and June is loaded. Its columns come from the item list read
    // again after the item window, although the sheet in between kept the old ones.
    w.Edit2->setValue(6);
    EXPECT_GE(w.DBGridEh1->columnOf(columnOf("补贴")), 0) << "the next load takes the new item";
    EXPECT_EQ(w.items().size(), 4);
}

// A new month another workstation stored meanwhile: this one's save is told the month moved, not
// a key error, and writes nothing.
TEST_P(PayrollTest, ANewMonthStoredMeanwhileElsewhere)
{
    testkit::ChildTabs tabs(*dm);
    usualItems();
    employee("001", "张三");
    TFormGZ_Main w(nullptr, *dm);
    payFirst(w, 1000);
    {
        auto other = database().connect();
        RowSet header(*other), lines(*other);
        header.Open("select * from GZ_ZB where ND='2024' and YF='5'", {}, db::Name("GZ_ZB"));
        lines.Open("select * from GZ_MX where ND='2024' and YF='5'", {}, db::Name("GZ_MX"));
        // The other workstation stores a header without lines. That is enough to make May exist
        // while the window still holds it as a new month to be inserted.
        StartHeader(header, "2024", "5", "李会计");
        ASSERT_TRUE(SaveMonth(*other, header, lines).ok);
    }
    // The second attempt shows that a refused save leaves the window's rows pending as before. If
    // the first had marked them as stored, the second could report success with nothing written.
    for (int attempt = 0; attempt < 2; ++attempt) {
        prompter.clear();
        EXPECT_FALSE(w.Save(false));
        EXPECT_EQ(prompter.texts(), QStringList{StateChangedText()}) << attempt;
    }
    EXPECT_EQ(header("ZBR"), "李会计");
    EXPECT_EQ(count("select count(*) from GZ_MX"), 0);
}

// The export writes every field of the lines under its caption (the hidden item and the month
// too), not only the columns the grid shows; our line number stays out.
TEST_P(PayrollTest, TheExportHoldsEveryFieldOfTheLines)
{
    testkit::ChildTabs tabs(*dm);
    usualItems();
    employee("001", "张三");
    TFormGZ_Main w(nullptr, *dm);
    w.miTQClick();
    put(w, 0, "F1", 1000);
    put(w, 0, "F2", 200);
    w.tbJSClick();
    ASSERT_TRUE(w.Save(true));
    QTemporaryDir dir;
    const QString file = dir.filePath("payroll.xlsx");
    testkit::OpenedUrls opened({"file"});
    testkit::onNextModal([&](QWidget* dialog) { testkit::acceptFile(qobject_cast<QFileDialog*>(dialog), file); });
    w.tbDCClick();
    XlsxWorkbook book;
    QString error;
    ASSERT_TRUE(book.Open(file, error)) << error.toStdString();
    XlsxTable sheet;
    ASSERT_TRUE(book.ReadSheet(book.SheetNames().value(0), sheet, error)) << error.toStdString();
    EXPECT_EQ(sheet.Titles.value(0), "康宁大药房工资花名册(2024年5月)");
    // The first row holds the captions and the second the only employee.
    ASSERT_EQ(sheet.Rows.size(), 2);
    QStringList titles;
    for (const QVariant& v : sheet.Rows[0])
        titles << v.toString();
    // Two-level titles are written on two lines.
    EXPECT_TRUE(titles.contains("应发项目\n奖金")) << titles.join(',').toStdString();
    EXPECT_TRUE(titles.contains("年度")) << titles.join(',').toStdString();
    EXPECT_TRUE(titles.contains("月份")) << titles.join(',').toStdString();
    // The twelve are code, name, two earnings and their total, one deduction, the tax, the
    // deduction total, net pay, cost type, year and month. A new item in usualItems raises this
    // count by one.
    EXPECT_EQ(titles.size(), 12) << "every field but the line number: " << titles.join(',').toStdString();
    EXPECT_EQ(sheet.Rows[1].value(int(titles.indexOf("应发项目\n奖金"))).toDouble(), 200);
    EXPECT_EQ(sheet.Rows[1].value(int(titles.indexOf("年度"))).toString(), "2024");
}

// The window's voucher buttons follow the month's state and the payment account box.
TEST_P(PayrollTest, VoucherButtonsByState)
{
    testkit::ChildTabs tabs(*dm);
    // The accounts are stored before the window is built, since its payment account box is checked
    // right after construction.
    mapRoles();
    approvedMonth("5", 1000, 0, 0);
    TFormGZ_Main w(nullptr, *dm);
    ASSERT_EQ(w.DBLookupComboboxEh_ZH->count(), 3) << "现金, 银行存款 and its enabled child";
    EXPECT_EQ(w.DBLookupComboboxEh_ZH->currentIndex(), -1);
    EXPECT_TRUE(w.btJT->isEnabled());
    prompter.clear();
    w.btJTClick();
    EXPECT_EQ(prompter.texts(), QStringList{"生成计提工资凭证成功！"});
    EXPECT_FALSE(w.btNotOK->isEnabled());
    EXPECT_TRUE(w.btZF->isEnabled());
    EXPECT_TRUE(w.btNotJT->isEnabled());
    EXPECT_EQ(w.PZH_JT->text(), header("PZH_JT"));
    prompter.clear();
    // The button is enabled without an account chosen, so the missing choice is answered with a
    // message and not by a grey button.
    w.btZFClick();
    EXPECT_EQ(prompter.texts(), QStringList{"还没有选择[支付帐户]呢！"});
    // The entries carry the account code as their data, so the choice is made by code and doesn't
    // depend on the names or their order.
    w.DBLookupComboboxEh_ZH->setCurrentIndex(w.DBLookupComboboxEh_ZH->findData("100201"));
    prompter.clear();
    w.btZFClick();
    EXPECT_EQ(prompter.texts(), QStringList{"生成支付工资凭证成功！"});
    EXPECT_FALSE(w.DBLookupComboboxEh_ZH->isEnabled());
    EXPECT_EQ(w.DBLookupComboboxEh_ZH->currentData().toString(), "100201");
    // A paid month offers only the deletion of the payment. The accrual can be removed once that
    // is done, in the same order the voucher functions demand.
    EXPECT_FALSE(w.btNotJT->isEnabled());
    EXPECT_TRUE(w.btNotZF->isEnabled());
    prompter.clear();
    prompter.answerYes();
    w.btNotZFClick();
    EXPECT_EQ(prompter.texts(), QStringList({"您确信要删除该支付工资凭证吗?", "删除支付工资凭证成功！"}));
    prompter.clear();
    prompter.answerNo();
    w.btNotJTClick();
    EXPECT_EQ(prompter.texts(), QStringList{"您确信要删除该计提工资凭证吗?"});
    // Answering No leaves the voucher and the flag alone, so the same button can be used again for
    // the Yes that follows.
    EXPECT_EQ(header("JT"), "T");
    prompter.answerYes();
    w.btNotJTClick();
    EXPECT_EQ(header("JT"), "F");
    EXPECT_TRUE(w.btNotOK->isEnabled());
}


}  // namespace

namespace {

// A stored month of the year with its header total and lines (code, name, net pay).
struct StoredLine {
    const char* bm;
    const char* mc;
    double sfgz;
};
// The header total is passed in and not added up from the lines, so the caller has to keep the two
// in step: lines of 1000 and 500 go with 1500. NB starts at 1 for each month.
void storeMonth(db::Connection& c, const char* nd, const char* yf, bool approved, double zje,
                const QList<StoredLine>& lines)
{
    db::exec(c, "insert into GZ_ZB (ND, YF, ZBR, SH, JT, ZF, ZJE) values (:nd, :yf, '张会计', :sh, 'F', 'F', :z)",
             {{"nd", nd}, {"yf", yf}, {"sh", approved ? "T" : "F"}, {"z", zje}});
    int nb = 0;
    for (const StoredLine& l : lines)
        db::exec(c, "insert into GZ_MX (ND, YF, NB, BM, MC, SFGZ) values (:nd, :yf, :nb, :bm, :mc, :s)",
                 {{"nd", nd}, {"yf", yf}, {"nb", ++nb}, {"bm", l.bm}, {"mc", QString::fromUtf8(l.mc)}, {"s", l.sfgz}});
}

// "code|name|month:amount ...|total" of a per-employee row, months with an amount only.
QString personRow(const PersonSummaryRow& r)
{
    // months is counted from 0, so index 0 prints as month 1. Zero amounts are left out and a zero
    // total prints as nothing, which makes the row of an empty year read "|合计||".
    QStringList months;
    for (int n = 0; n < 12; ++n)
        if (r.months[n] != 0)
            months << QString("%1:%2").arg(n + 1).arg(QString::number(r.months[n], 'f', 2));
    return r.bm + "|" + r.mc + "|" + months.join(' ') + "|" + (r.total ? QString::number(r.total, 'f', 2) : "");
}

}  // namespace

// Only approved months count; a line's month text is a number ("01" is January); a name changed
// between months is a row of its own; names are cut to ten characters; the per-month table runs
// 1 … 12; a year without approved months has the totals row alone.
TEST_P(PayrollTest, YearSummaryPerEmployeeAndPerMonth)
{
    const char* longName = "阿尔伯特爱因斯坦先生本人";  // 12 characters
    storeMonth(conn(), "2024", "1", true, 1500, {{"001", "张三", 1000}, {"002", "李四", 500}});
    // This month is stored as "01" beside the "1" above. The summary by person adds both into
    // January, 1000 + 500 + 100 = 1600, while the summary by month keeps a row for each stored
    // text.
    storeMonth(conn(), "2024", "01", true, 100, {{"003", "王五", 100}});
    storeMonth(conn(), "2024", "2", true, 1020.5, {{"001", "张三", 1000.5}, {"004", longName, 20}});
    storeMonth(conn(), "2024", "3", false, 999, {{"001", "张三", 999}});
    storeMonth(conn(), "2024", "4", true, 800, {{"001", "张三丰", 800}});
    storeMonth(conn(), "2024", "10", true, 300, {{"002", "李四", 300}});
    storeMonth(conn(), "2023", "12", true, 7, {{"001", "张三", 7}});

    QStringList persons;
    for (const PersonSummaryRow& r : SummaryByPerson(conn(), "2024"))
        persons << personRow(r);
    // Code 001 appears twice because the name differs in April: 1000 + 1000.50 under one name, 800
    // under the other. The unapproved 999 of March and the 7 of the year before are in no row, and
    // the months of the last row add up to 3720.50.
    EXPECT_EQ(persons, (QStringList{"001|张三|1:1000.00 2:1000.50|2000.50", "001|张三丰|4:800.00|800.00",
                                    "002|李四|1:500.00 10:300.00|800.00", "003|王五|1:100.00|100.00",
                                    "004|阿尔伯特爱因斯坦先生|2:20.00|20.00",
                                    "|合计|1:1600.00 2:1020.50 4:800.00 10:300.00|3720.50"}));

    QStringList months;
    for (const MonthSummaryRow& r : SummaryByMonth(conn(), "2024"))
        months << r.yf + " " + QString::number(r.zje, 'f', 2);
    // The months are ordered as numbers, so 10 comes after 4 and not straight after 1 as it would
    // in text order.
    EXPECT_EQ(months, (QStringList{"01 100.00", "1 1500.00", "2 1020.50", "4 800.00", "10 300.00", "合计 3720.50"}));

    // Unapproving a month takes it out of the next summary.
    db::exec(conn(), "update GZ_ZB set SH='F' where ND='2024' and YF='10'");
    // October was the row at index 4. With its approval gone the totals row moves up to that
    // place.
    EXPECT_EQ(SummaryByMonth(conn(), "2024").value(4).yf, "合计");
    EXPECT_EQ(personRow(SummaryByPerson(conn(), "2024").value(2)), "002|李四|1:500.00|500.00");

    const QList<PersonSummaryRow> none = SummaryByPerson(conn(), "2022");
    ASSERT_EQ(none.size(), 1);
    EXPECT_EQ(personRow(none[0]), "|合计||");
    const QList<MonthSummaryRow> noMonth = SummaryByMonth(conn(), "2022");
    ASSERT_EQ(noMonth.size(), 1);
    EXPECT_EQ(noMonth[0].yf, "合计");
    EXPECT_EQ(noMonth[0].zje, 0);

    for (const char* year : {"2024", "0000"})
        EXPECT_TRUE(IsYearText(year)) << year;
    // The text must be exactly four digits: the fourth one has a letter O in place of a zero, and
    // the last has a leading space that isn't trimmed away. The value itself isn't judged, which
    // is why 0000 passes above.
    for (const char* year : {"", "24", "20245", "2O24", " 2024"})
        EXPECT_FALSE(IsYearText(year)) << year;
}

// The window: the year refused unless four digits; the per-employee grid with empty cells for no
// amount; the other type summed on its own, each printing what its last summary left.
TEST_P(PayrollTest, SummaryWindowByPersonAndByMonth)
{
    testkit::ChildTabs tabs(*dm);
    dm->SessionDate = QDate(2024, 6, 3);
    storeMonth(conn(), "2024", "2", true, 700, {{"001", "张三", 700}});
    storeMonth(conn(), "2024", "3", false, 5, {{"001", "张三", 5}});
    auto* w = new TFormGZ_HZB(nullptr, *dm);
    EXPECT_EQ(w->Edit_ND->text(), "2024");
    EXPECT_TRUE(w->rb1->isChecked());
    EXPECT_EQ(w->frame->table().count(), 0) << "nothing is read before 汇总";

    w->Edit_ND->setText("24");
    prompter.clear();
    w->tbHZClick();
    EXPECT_EQ(prompter.texts(), QStringList{"请输入年度！"});
    EXPECT_EQ(w->frame->table().count(), 0);

    w->Edit_ND->setText("2024");
    w->tbHZClick();
    // The same table object serves both summary types. The reference is used on after each switch,
    // so the frame has to refill this table and not replace it.
    ResultTable& t = w->frame->table();
    ASSERT_EQ(t.count(), 2);
    EXPECT_EQ(t.value(0, "MC").toString(), "张三");
    EXPECT_EQ(t.value(0, "L2").toDouble(), 700);
    EXPECT_TRUE(t.value(0, "L3").isNull()) << "an unapproved March is an empty cell";
    EXPECT_EQ(t.value(1, "MC").toString(), "合计");
    EXPECT_EQ(t.value(1, "HJ").toDouble(), 700);
    EXPECT_TRUE(t.value(1, "L1").isNull());

    w->rb2->setChecked(true);
    w->tbHZClick();
    // February and the totals row. The unapproved March gives no row here, where the summary by
    // person shows it as an empty cell.
    ASSERT_EQ(t.count(), 2);
    EXPECT_EQ(t.value(0, "YF").toString(), "2");
    EXPECT_EQ(t.value(1, "YF").toString(), "合计");

    // Back to the first type without summing: its last table again, not read anew.
    storeMonth(conn(), "2024", "5", true, 1, {{"009", "赵六", 1}});
    w->rb1->setChecked(true);
    testkit::onNextModal([](QWidget* d) { d->close(); });
    w->tbDYClick();
    EXPECT_EQ(t.count(), 2);
    EXPECT_EQ(w->frame->printOptions.Title, dm->Settings.DWMC + "分人汇总表");
    EXPECT_TRUE(w->frame->printOptions.FooterText.startsWith("制表日期："));
    w->close();
}

// 报表 opens the summary as a tab; pressed again it brings the open one forward, never a second.
TEST_P(PayrollTest, ReportButtonOpensOneSummary)
{
    testkit::ChildTabs tabs(*dm);
    // The windows are registered before the payroll window is built, because its report button is
    // enabled by that registration.
    RegisterPayrollWindows();
    TFormGZ_Main w(nullptr, *dm);
    ASSERT_TRUE(w.tbReport->isEnabled());
    const auto summaries = [&] {
        int n = 0;
        for (QWidget* c : dm->ChildWindows())
            n += qobject_cast<TFormGZ_HZB*>(c) != nullptr;
        return n;
    };
    w.tbReport->trigger();
    EXPECT_EQ(summaries(), 1);
    w.tbReport->trigger();
    EXPECT_EQ(summaries(), 1);
    for (QWidget* c : dm->ChildWindows())
        if (qobject_cast<TFormGZ_HZB*>(c))
            c->close();
    EXPECT_EQ(summaries(), 0);
    // The registry is shared by the whole process and outlives this test, so the entry is taken
    // out again.
    WindowRegistry::Unregister("TFormGZ_HZB");
}

// Runs each TEST_P of this fixture on both database kinds. The PayrollTax cases are a plain TEST
// and run once.
INSTANTIATE_BOTH_KINDS(PayrollTest);
