// The depreciation window, the work-quantity dialog and the card's voucher button, driven: the
// month boxes' messages, a month generated, filtered, audited whole and taken back, the refusals
// in their order, the buttons judged on the month in the database, the voucher kept only when
// approved in its dialog (its lines of nothing deleted there first), a failed dialog told and
// nothing left of it; the work typed in, audited rows held, Enter down the rows and round, unsaved
// work dropped on closing; the card's voucher shown after its silent save, a failed one told.
#include "assets/AssetVouchers.h"
#include "assets/Depreciation.h"
#include "assets/FA_ChangeForm.h"
#include "assets/FA_DepreciationForm.h"
#include "assets/FA_InputWorkForm.h"

#include "BookkeepingWindows.h"
#include "DataModuleTest.h"
#include "Modal.h"
#include "ZW_JzpzForm.h"
#include "ZW_JzpzShowForm.h"
#include "db/Db.h"
#include "ui/DataGrid.h"
#include "ui/WindowRegistry.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

using namespace assets;

namespace {

class DepreciationWindowTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->SessionDate = QDate(2026, 3, 31);
        dm->OperatorCode = "0001";
        dm->OperatorName = QStringLiteral("张会计");
        RegisterBookkeepingWindows();
        db::exec(conn(), "INSERT INTO BM_KM (ID, BM, MC, QC, FL, FX, CC, QY_FLAG) VALUES "
                         "('1602', '1602', :a, :a, '*', '贷', 0, 'T'), ('6602', '6602', :e, :e, '*', '借', 0, 'T')",
                 {{"a", QStringLiteral("累计折旧")}, {"e", QStringLiteral("管理费用")}});
        add("A001", QStringLiteral("平均年限法"), QDate(2025, 11, 20), 10000, 60, 160, 3, 480);
        add("B001", QStringLiteral("工作量法"), QDate(2025, 1, 5), 60000, 150000, 0.35, 12000, 4200);
        add("C001", QStringLiteral("平均年限法"), QDate(2026, 3, 10), 1000, 10, 90, 0, 0);
        add("D001", QStringLiteral("工作量法"), QDate(2026, 3, 10), 1000, 1000, 1, 0, 0);
    }
    void add(const char* code, const QString& mode, const QDate& in, double org, double life, double per,
             double periods, double dep)
    {
        db::exec(conn(),
                 "INSERT INTO FA_Info (Code, Name, UseDept, InDate, DepMode, InState, OrgValue, LifeSpan, PerValue, "
                 "NetValue, LastDepPerid, LastDepValue, AccDepPerid, AccDepValue, RemainderValue, AccDepSubCode, "
                 "AccDepSubName, DepExpSubCode, DepExpSubName) VALUES (:c, :n, :d, :in, :m, :s, :org, :life, :per, 0, "
                 "0, 0, :ap, :ad, :rem, '1602', :an, '6602', :en)",
                 {{"c", QString::fromLatin1(code)},
                  {"n", QString::fromLatin1(code) + QStringLiteral("车")},
                  {"d", QStringLiteral("总店")},
                  {"in", in.startOfDay()},
                  {"m", mode},
                  {"s", QStringLiteral("在册")},
                  {"org", org},
                  {"life", life},
                  {"per", per},
                  {"ap", periods},
                  {"ad", dep},
                  {"rem", org - dep},
                  {"an", QStringLiteral("累计折旧")},
                  {"en", QStringLiteral("管理费用")}});
    }
    QString asset(const char* code)
    {
        db::Query q(conn(), "SELECT AccDepPerid, AccDepValue, RemainderValue FROM FA_Info WHERE Code=:c");
        q.bind("c", QString::fromLatin1(code)).exec();
        if (!q.next())
            return "none";
        return QStringLiteral("%1 %2 %3")
            .arg(q.value(0).toDouble(), 0, 'f', 2)
            .arg(q.value(1).toDouble(), 0, 'f', 2)
            .arg(q.value(2).toDouble(), 0, 'f', 2);
    }
    QStringList shown(const RowSet& rows)
    {
        QStringList out;
        for (int r = 0; r < rows.count(); ++r)
            out << rows.value(r, "FaCode").toString();
        return out;
    }
    int audited() { return db::scalar(conn(), "SELECT COUNT(*) FROM FA_Depreciation WHERE Audit='T'").toInt(); }
    // What a new card needs to be saved.
    static void fillCard(AssetCard& a)
    {
        a.setValue("TypeCode", "01");
        a.setValue("UseDept", QStringLiteral("总店"));
        for (const AccountRole& role : AccountRoles())
            a.setAccount(role, role.accountClass + "601", role.searchText);
        a.setValue("OrgValue", 10000.0);
        a.setValue("LifeSpan", 60.0);
    }
    void cardsVoucher(TFormFA_Change& card);
};

}  // namespace

TEST_P(DepreciationWindowTest, AMonthIsGeneratedAuditedWholeUnderAFilterAndTakenBack)
{
    TFormFA_Depreciation w(nullptr, *dm);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("固定资产折旧"));
    EXPECT_EQ(w.bar->Edit_Year->text(), "2026");
    EXPECT_EQ(w.bar->Edit_Month->value(), 3);
    EXPECT_FALSE(w.bar->Edit_Month->wrapping());
    EXPECT_EQ(w.shownPeriod(), "202603");
    EXPECT_EQ(w.rows().count(), 0);

    // The boxes' messages, the focus on the box to fill.
    w.show();
    for (const char* year : {"", "26", "20x6", "+202", "0999", " 202"}) {
        prompter.clear();
        w.bar->Edit_Year->setText(QString::fromLatin1(year));
        EXPECT_FALSE(w.Edit_YearExit());
        EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("请输入年度！")}) << year;
        EXPECT_EQ(prompter.last().caption, QStringLiteral("提示："));
    }
    // Told once: the box left for a button that asks again does not tell it twice.
    prompter.clear();
    EXPECT_FALSE(w.Edit_YearExit());
    w.tbGenerate->click();
    EXPECT_TRUE(prompter.texts().isEmpty());
    EXPECT_EQ(MonthRows(conn(), "202603"), 0);
    w.bar->Edit_Year->setText("2026");
    ASSERT_TRUE(w.Edit_YearExit());

    // Generated: the assets entered before March only, by department and code.
    prompter.clear();
    w.tbGenerate->click();
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join("|").toStdString();
    EXPECT_EQ(shown(w.rows()), (QStringList{"A001", "B001"}));
    w.tbGenerate->click();
    EXPECT_EQ(prompter.texts(), QStringList{kGenerated});
    EXPECT_EQ(MonthRows(conn(), "202603"), 2);

    // Not audited: no voucher, nothing to take back.
    prompter.clear();
    w.btCreate->click();
    w.tbNotAudit->click();
    EXPECT_EQ(prompter.texts(), (QStringList{QStringLiteral("本期固定资产折旧记录还没有审核，不能生成凭证！"), kNotAudited}));

    // The filter narrows the grid, in memory; the audit takes the whole month.
    w.bar->Edit_Filter->setText("a0");
    EXPECT_EQ(shown(w.rows()), QStringList{"A001"});
    prompter.clear();
    prompter.answerNo();
    w.tbAudit->click();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("您确信要审核通过本期的固定资产折旧记录吗?")});
    EXPECT_EQ(audited(), 0);
    prompter.answerYes();
    w.tbAudit->click();
    EXPECT_EQ(audited(), 2);
    EXPECT_EQ(asset("A001"), "4.00 640.00 9360.00");
    EXPECT_EQ(asset("B001"), "12000.00 4200.00 55800.00");
    EXPECT_EQ(shown(w.rows()), QStringList{"A001"}) << "the filter stays";
    EXPECT_EQ(w.rows().value(0, "AuditMan").toString(), QStringLiteral("张会计"));

    // Audited: the refusals, nothing asked.
    prompter.clear();
    w.tbAudit->click();
    w.tbDelete->click();
    w.navDeleteClick();
    EXPECT_EQ(prompter.texts(), (QStringList{kAuditedTwice, kAuditedNoDelete, kRowAuditedNoDelete}));
    EXPECT_EQ(MonthRows(conn(), "202603"), 2);

    // Taken back, the whole month again.
    prompter.clear();
    prompter.answerYes();
    w.tbNotAudit->click();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("您确信要取消审核本期的固定资产折旧记录吗?")});
    EXPECT_EQ(audited(), 0);
    EXPECT_EQ(asset("A001"), "3.00 480.00 9520.00");

    // One row goes by the navigator, the rest by 全部删除.
    prompter.clear();
    prompter.answerYes();
    w.navDeleteClick();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("您确信要删除当前行固定资产折旧记录吗?")});
    w.bar->Edit_Filter->clear();
    EXPECT_EQ(shown(w.rows()), QStringList{"B001"});
    prompter.clear();
    prompter.answerYes();
    w.tbDelete->click();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("您确信要删除本期固定资产折旧记录吗?")});
    EXPECT_EQ(MonthRows(conn(), "202603"), 0);
    EXPECT_EQ(w.rows().count(), 0);

    // April takes the assets entered on 10 March.
    w.bar->Edit_Month->setValue(4);
    ASSERT_TRUE(w.Edit_YearExit());
    w.tbGenerate->click();
    EXPECT_EQ(shown(w.rows()), (QStringList{"A001", "B001", "C001", "D001"}));

    // The month's title, A4, centred, the day it was made.
    EXPECT_EQ(w.exportOptions().Title, QStringLiteral("2026年4月固定资产折旧记录"));
    EXPECT_EQ(w.exportOptions().TitleFontName, QStringLiteral("黑体"));
    EXPECT_EQ(w.exportOptions().TitleFontSize, 18);
    const TablePrintOptions print = w.printOptions();
    EXPECT_EQ(print.Title, QStringLiteral("2026年4月固定资产折旧记录"));
    EXPECT_EQ(print.PaperSize, 9);
    EXPECT_EQ(print.TitleAlign, 1);
    EXPECT_TRUE(print.PageHeader.isEmpty());
    // Made today, whatever the session's day.
    EXPECT_EQ(print.FooterText, QStringLiteral("制表日期：") + QDate::currentDate().toString(Qt::ISODate));
    // Boxes changed but not left: the title is still the month the rows are of.
    w.bar->Edit_Month->setValue(5);
    EXPECT_EQ(w.exportOptions().Title, QStringLiteral("2026年4月固定资产折旧记录"));
    EXPECT_EQ(w.printOptions().Title, QStringLiteral("2026年4月固定资产折旧记录"));
}

TEST_P(DepreciationWindowTest, TheButtonsGoByTheMonthInTheDatabaseNotTheRowsShown)
{
    TFormFA_Depreciation w(nullptr, *dm);
    // An empty month: its voucher is refused with a message, not in silence.
    prompter.clear();
    w.btCreate->click();
    EXPECT_EQ(prompter.texts(), QStringList{kVoucherUnaudited});

    // Generated elsewhere: leaving the box reads the month again, also when it did not change.
    ASSERT_EQ(GenerateMonth(conn(), "202603", dm->SessionDate), "");
    EXPECT_EQ(w.rows().count(), 0);
    ASSERT_TRUE(w.Edit_YearExit());
    EXPECT_EQ(shown(w.rows()), (QStringList{"A001", "B001"}));

    // A filter that hides every row: the buttons still act on the whole month.
    w.bar->Edit_Filter->setText("nothing");
    ASSERT_EQ(w.rows().count(), 0);
    prompter.clear();
    prompter.answerYes();
    w.tbAudit->click();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("您确信要审核通过本期的固定资产折旧记录吗?")});
    EXPECT_EQ(audited(), 2);
    prompter.clear();
    w.tbDelete->click();
    EXPECT_EQ(prompter.texts(), QStringList{kAuditedNoDelete});
    prompter.clear();
    prompter.answerYes();
    w.tbNotAudit->click();
    EXPECT_EQ(audited(), 0);
    prompter.clear();
    prompter.answerYes();
    w.tbDelete->click();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("您确信要删除本期固定资产折旧记录吗?")});
    EXPECT_EQ(MonthRows(conn(), "202603"), 0);
}

namespace {

// The voucher dialog failing on the database, as a lost connection makes it.
template <class Window>
class FailingVoucher : public Window {
public:
    using Window::Window;
    QStringList opened;

protected:
    void openVoucher(const QString& number) override
    {
        opened << number;
        throw db::DbError(QStringLiteral("连接已断开"));
    }
};

}  // namespace

TEST_P(DepreciationWindowTest, AFailedVoucherDialogIsToldAndLeavesNoVoucherBehind)
{
    FailingVoucher<TFormFA_Depreciation> w(nullptr, *dm);
    w.tbGenerate->click();
    prompter.answerYes();
    w.tbAudit->click();
    ASSERT_EQ(audited(), 2);
    prompter.clear();
    w.btCreate->click();
    ASSERT_EQ(w.opened.size(), 1);
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("生成记账凭证失败！原因：连接已断开")});
    EXPECT_EQ(db::scalar(conn(), "SELECT COUNT(*) FROM JZPZ_ZB").toInt(), 0);
    EXPECT_EQ(db::scalar(conn(), "SELECT COUNT(*) FROM JZPZ_MX").toInt(), 0);
    EXPECT_FALSE(MonthVouchered(conn(), "202603")) << "the month is free for the next press";
}

TEST_P(DepreciationWindowTest, TheMonthsVoucherIsKeptOnlyWhenApprovedInItsDialog)
{
    TFormFA_Depreciation w(nullptr, *dm);
    w.tbGenerate->click();
    // B001 waits for its work: its lines are of nothing.
    prompter.answerYes();
    w.tbAudit->click();
    ASSERT_EQ(audited(), 2);

    // Closed without approving: nothing stays.
    QString number;
    testkit::onNextModal([&](QWidget* d) {
        auto* v = qobject_cast<TFormZW_JzpzShow*>(d);
        ASSERT_NE(v, nullptr);
        number = v->form().CurrentID();
        v->reject();
    });
    w.btCreate->click();
    EXPECT_EQ(number, "2603310001500001");
    EXPECT_EQ(db::scalar(conn(), "SELECT COUNT(*) FROM JZPZ_ZB").toInt(), 0);
    EXPECT_EQ(db::scalar(conn(), "SELECT COUNT(*) FROM JZPZ_MX").toInt(), 0);

    // Approved there, after the lines of nothing were deleted (a line of nothing cannot be
    // approved): the rows carry its number, all of them, shown in the grid, and its button opens it.
    prompter.clear();
    QStringList refused;
    testkit::onNextModal([&](QWidget* d) {
        auto* v = qobject_cast<TFormZW_JzpzShow*>(d);
        ASSERT_NE(v, nullptr);
        TFormZW_Jzpz& f = v->form();
        EXPECT_EQ(f.CurrentID(), number) << "the same number again";
        RowSet& lines = f.document().lines();
        ASSERT_EQ(lines.count(), 4);
        f.btOKClick();
        refused = prompter.texts();
        prompter.clear();
        for (int r = lines.count() - 1; r >= 0; --r) {
            if (lines.value(r, "JFJE").toDouble() != 0 || lines.value(r, "DFJE").toDouble() != 0)
                continue;
            EXPECT_EQ(lines.value(r, "KMBM").toString(), r == 1 ? "6602" : "1602");
            f.setCurrentLine(r);
            prompter.answerYes();
            f.navDeleteClick();
        }
        EXPECT_EQ(lines.count(), 2);
        f.btOKClick();
        v->reject();
    });
    w.btCreate->click();
    EXPECT_FALSE(refused.isEmpty()) << "a line of nothing is refused";
    EXPECT_EQ(db::scalar(conn(), "SELECT COUNT(*) FROM JZPZ_MX WHERE ID=:id", {{"id", number}}).toInt(), 2);
    EXPECT_EQ(db::scalar(conn(), "SELECT SH FROM JZPZ_ZB WHERE ID=:id", {{"id", number}}).toString(), "T")
        << prompter.texts().join("|").toStdString();
    EXPECT_EQ(db::scalar(conn(), "SELECT COUNT(*) FROM FA_Depreciation WHERE VoucherNumber=:id AND VoucherWord=:w",
                         {{"id", number}, {"w", QStringLiteral("记")}})
                  .toInt(),
              2);
    EXPECT_EQ(w.rows().value(0, "VoucherNumber").toString(), number);
    prompter.clear();
    w.btCreate->click();
    w.tbNotAudit->click();
    EXPECT_EQ(prompter.texts(), (QStringList{QStringLiteral("本期固定资产折旧记录已生成凭证，不能重复生成凭证！"), kVouchered}));
    bool opened = false;
    testkit::onNextModal([&](QWidget* d) {
        auto* v = qobject_cast<TFormZW_JzpzShow*>(d);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->form().CurrentID(), number);
        opened = true;
        v->reject();
    });
    Q_EMIT w.DBGridEh1->ellipsisClicked(0, "VoucherNumber");
    EXPECT_TRUE(opened);
}

TEST_P(DepreciationWindowTest, TheWorkDialogEntersTheMonthsWorkAndHoldsAuditedRows)
{
    auto* created = WindowRegistry::Create("TFormFA_InputWork", nullptr, {});
    std::unique_ptr<TFormFA_InputWork> w(qobject_cast<TFormFA_InputWork*>(created));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("月工作量输入"));
    // The month generated as the depreciation window would: D001 of 10 March waits for April.
    EXPECT_EQ(MonthRows(conn(), "202603"), 2);
    ASSERT_EQ(shown(w->rows()), QStringList{"B001"});
    RowSetModel& model = *w->DBGridEh1->model();
    const auto cell = [&](int row, const char* column) { return model.index(row, w->rows().columnIndex(column)); };
    for (const GridColumn& g : w->DBGridEh1->columns()) {
        if (g.visible) {
            EXPECT_EQ(g.readOnly, g.field != "CurWork" && g.field != "UseDept") << g.field.toStdString();
        }
    }
    EXPECT_EQ(w->DBGridEh1->columns()[w->DBGridEh1->columnOf("CurWork")].titleColor, QColor(Qt::blue));

    prompter.clear();
    EXPECT_FALSE(model.setData(cell(0, "CurWork"), "12a", Qt::EditRole));
    EXPECT_EQ(prompter.count(), 1);
    model.setData(cell(0, "CurWork"), "1234", Qt::EditRole);
    const auto figures = [&](int row) {
        QStringList out;
        for (const char* c : {"CurWork", "AccDepPerid", "CurDepValue", "AccDepValue", "RemainderValue"})
            out << QString::number(w->rows().value(row, c).toDouble(), 'f', 2);
        return out.join(' ');
    };
    EXPECT_EQ(figures(0), "1234.00 13234.00 431.90 4631.90 55368.10");
    prompter.clear();
    ASSERT_TRUE(w->SaveWork(false));
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("保存成功！")});
    EXPECT_EQ(db::scalar(conn(), "SELECT CurDepValue FROM FA_Depreciation WHERE FaCode='B001'").toDouble(), 431.90);

    // April: two work-load rows; Enter goes down them and back to the first.
    w->bar->Edit_Month->setValue(4);
    ASSERT_TRUE(w->Edit_YearExit());
    ASSERT_EQ(shown(w->rows()), (QStringList{"B001", "D001"}));
    w->show();
    w->setCurrentRow(0);
    w->DBGridEh1->view()->setFocus();
    QTest::keyClick(w->DBGridEh1->view(), Qt::Key_Return);
    EXPECT_EQ(w->currentRow(), 1);
    QTest::keyClick(w->DBGridEh1->view(), Qt::Key_Return);
    EXPECT_EQ(w->currentRow(), 0);
    // Closing drops the work not saved, without a question.
    model.setData(cell(1, "CurWork"), "10", Qt::EditRole);
    prompter.clear();
    w->tbExit->click();
    EXPECT_TRUE(prompter.texts().isEmpty());
    EXPECT_TRUE(db::scalar(conn(), "SELECT CurWork FROM FA_Depreciation WHERE FaCode='D001' AND Period='202604'").isNull());

    // Audited: the row's work stays as it was audited.
    ASSERT_EQ(AuditMonth(conn(), "202603", QStringLiteral("张会计")), "");
    std::unique_ptr<TFormFA_InputWork> again(new TFormFA_InputWork(nullptr, *dm));
    RowSetModel& m = *again->DBGridEh1->model();
    EXPECT_FALSE(m.setData(m.index(0, again->rows().columnIndex("CurWork")), "99", Qt::EditRole));
    EXPECT_EQ(again->rows().value(0, "CurWork").toDouble(), 1234);
    EXPECT_EQ(again->printOptions().Title, QStringLiteral("2026年3月固定资产工作量记录"));
}

TEST_P(DepreciationWindowTest, TheCardsVoucherIsMadeAfterItsSilentSaveAndShown)
{
    db::exec(conn(), "INSERT INTO FA_Type (BM, MC, QY_FLAG) VALUES ('01', :a, 'T')", {{"a", QStringLiteral("车辆")}});
    std::unique_ptr<TFormFA_Change> card(TFormFA_Change::CreateFor(nullptr, QStringLiteral("增加"), "N001"));
    cardsVoucher(*card);
}

TEST_P(DepreciationWindowTest, TheCardsFailedVoucherDialogIsTold)
{
    db::exec(conn(), "INSERT INTO FA_Type (BM, MC, QY_FLAG) VALUES ('01', :a, 'T')", {{"a", QStringLiteral("车辆")}});
    FailingVoucher<TFormFA_Change> card(nullptr, *dm, CardMode::Add);
    QTest::keyClicks(card.Edit_Code, "N001");
    card.Edit_CodeExit();
    ASSERT_TRUE(card.card().loaded());
    fillCard(card.card());
    prompter.clear();
    card.btVoucher->click();
    ASSERT_EQ(card.opened.size(), 1);
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("生成记账凭证失败！原因：连接已断开")});
    // The change voucher stays for the next press: it follows the card until approved.
    EXPECT_EQ(db::scalar(conn(), "SELECT VoucherNumber FROM FA_Change WHERE FaCode='N001'").toString(), card.opened[0]);
}

void DepreciationWindowTest::cardsVoucher(TFormFA_Change& c)
{
    TFormFA_Change* card = &c;
    ASSERT_TRUE(card->card().loaded());
    ASSERT_TRUE(card->btVoucher->isEnabled());
    // A failed check: its message, no voucher.
    prompter.clear();
    card->btVoucher->click();
    EXPECT_EQ(prompter.count(), 1);
    EXPECT_EQ(db::scalar(conn(), "SELECT COUNT(*) FROM JZPZ_ZB").toInt(), 0);

    fillCard(card->card());
    QString number;
    testkit::onNextModal([&](QWidget* d) {
        auto* v = qobject_cast<TFormZW_JzpzShow*>(d);
        ASSERT_NE(v, nullptr);
        number = v->form().CurrentID();
        v->reject();
    });
    prompter.clear();
    card->btVoucher->click();
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join("|").toStdString();
    EXPECT_EQ(number, "2603310001400001");
    EXPECT_EQ(db::scalar(conn(), "SELECT VoucherNumber FROM FA_Change WHERE FaCode='N001'").toString(), number);
    EXPECT_EQ(db::scalar(conn(), "SELECT JFJE FROM JZPZ_MX WHERE ID=:id AND XH=1", {{"id", number}}).toDouble(), 10000);
    EXPECT_FALSE(card->card().hasPendingUpdates());
}

INSTANTIATE_BOTH_KINDS(DepreciationWindowTest);
