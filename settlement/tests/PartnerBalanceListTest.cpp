#include "JS103Form.h"
#include "JS106Form.h"
#include "JS30xForm.h"
#include "PartnerBalanceList.h"

#include "CellInk.h"
#include "ChildTabs.h"
#include "DataModuleTest.h"
#include "KeysIntoFocus.h"
#include "Modal.h"
#include "base/IniFile.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "ui/DataGrid.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace {

using namespace settlement;

// Six partners, one or two of each type, in departments 01, its sub-departments 0101 and 0102,
// 02 and 03, with balances that make each debt direction: S1 we owe 100, S2 owes us 30, D1 owes
// us 50, V1 we owe 20 (an advance received), C1 even, C2 without a net balance.
class PartnerBalanceListTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->SessionDate = QDate(2026, 5, 20);
        db::exec(conn(), "insert into BM_BM (BM, MC, QY_FLAG) values ('01', '一部', 'T'), ('0101', '一部甲', 'T'), "
                         "('0102', '一部乙', 'T'), ('02', '二部', 'T'), ('03', '三部', 'T')");
        db::exec(conn(), "insert into BM_WLDW (BM, MC, JP, DWLX, LLBM, DZ, YINSYE, YUSYE, YINFYE, YUFYE, WLYE) values "
                         "('S1', '甲供应商', 'JGYS', 1, '01', '南京路', 0, 0, 100, 0, -100), "
                         "('S2', '乙供应商', 'YGYS', 1, '0102', '南京路', 0, 0, 0, 30, 30), "
                         "('D1', '丙经销商', 'BJXS', 2, '02', '', 50, 0, 0, 0, 50), "
                         "('V1', '丁会员', 'DHY', 3, '01', '', 0, 20, 0, 0, -20), "
                         "('C1', '戊客户', 'WKH', 4, '0101', '', 10, 0, 10, 0, 0), "
                         "('C2', '己客户', 'JKH', 4, '03', '北京路', 0, 0, 0, 0, null)");
    }
    static PartnerBalanceFilter f(int type = 0, int debt = 0, const QString& department = "%", const QString& field = {},
                                  const QString& text = {})
    {
        PartnerBalanceFilter out;
        out.type = type;
        out.debt = debt;
        out.department = department;
        out.searchField = field;
        out.searchText = text;
        return out;
    }
    QStringList listed(const PartnerBalanceFilter& filter)
    {
        const SqlFilter where = PartnerBalanceCondition(*dm, filter);
        RowSet rows(conn());
        rows.Open("select BM from BM_WLDW" + (where.isEmpty() ? QString() : " where " + where.sql) + " order by BM",
                  where.params);
        QStringList out;
        for (int r = 0; r < rows.count(); ++r)
            out << rows.value(r, "BM").toString().trimmed();
        return out;
    }
    static QStringList codes(TFormJS103& w)
    {
        QStringList out;
        for (int r = 0; r < w.table().count(); ++r)
            out << w.table().value(r, "BM").toString().trimmed();
        return out;
    }
    static QString footer(TFormJS103& w, const char* field) { return w.DBGridEh1->footerText(w.DBGridEh1->columnOf(field)); }
};

// Type × direction × department × search, for the administrator and for an operator without the
// rights to see suppliers and members, whose members keep to the departments 01 and 03.
TEST_P(PartnerBalanceListTest, TheFiltersNarrowThePartners)
{
    const struct {
        const char* name;
        bool admin;
        PartnerBalanceFilter filter;
        QStringList codes;
    } cases[] = {
        {"every partner", true, f(), {"C1", "C2", "D1", "S1", "S2", "V1"}},
        {"suppliers", true, f(1, 0), {"S1", "S2"}},
        {"suppliers of 01 and below", true, f(1, 0, "01"), {"S1", "S2"}},
        {"suppliers of 0102", true, f(1, 0, "0102"), {"S2"}},
        {"every type ignores the department", true, f(0, 0, "02"), {"C1", "C2", "D1", "S1", "S2", "V1"}},
        {"plain customers of 01", true, f(4, 0, "01"), {"C1"}},
        {"we owe", true, f(0, 1), {"S1", "V1"}},
        {"it owes us", true, f(0, 2), {"D1", "S2"}},
        {"nothing owed, an empty net balance too", true, f(0, 3), {"C1", "C2"}},
        {"an address contains", true, f(0, 0, "%", "全部", "北京"), {"C2"}},
        {"a code contains", true, f(0, 0, "%", "编码", "s"), {"S1", "S2"}},
        {"initials within suppliers we owe", true, f(1, 1, "%", "简拼", "GYS"), {"S1"}},
        {"hidden types left out of every type, the others within the departments", false, f(), {"C2"}},
        {"a hidden type chosen lists within the departments", false, f(3, 0), {"V1"}},
        {"a chosen department within the operator's", false, f(4, 0, "01"), {}},
        {"members of the operator's departments", false, f(4, 0), {"C2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dm->LoginName = c.admin ? "admin" : "zs";
        dm->DeptRights = "'01','03'";
        dm->Settings.LimitMembersToDepts = !c.admin;
        EXPECT_EQ(listed(c.filter), c.codes);
    }
    dm->LoginName = "admin";
    EXPECT_DOUBLE_EQ(SumPartnerBalances(conn(), PartnerBalanceCondition(*dm, f(0, 1))).WLYE, -120);
    EXPECT_DOUBLE_EQ(SumPartnerBalances(conn(), PartnerBalanceCondition(*dm, f(0, 0, "%", "编码", "nobody"))).YINFYE, 0);
}

// The total column under each direction: brackets for a negative balance under 全部, negated
// under 我欠对方, as it is under 对方欠我, empty under 互不欠款 and for 0.
TEST(PartnerTotalText, EachDirection)
{
    const struct {
        double wlye;
        int debt;
        const char* text;
    } cases[] = {{-120.5, 0, "(120.50)"}, {30, 0, "30.00"}, {0, 0, ""},      {-120.5, 1, "120.50"},
                 {30, 2, "30.00"},        {30, 3, ""},      {-30, 2, "-30.00"}};
    for (const auto& c : cases)
        EXPECT_EQ(PartnerTotalText(c.wlye, c.debt), QString(c.text)) << c.wlye << " " << c.debt;
}

// The window: starts at 供货商 with the stored page size; paged by 2, a filter change shows the
// page's sums, a page move every match's; the total column's texts and red; the buttons open the
// analyses at the current partner, a double click the running account; Escape closes and keeps
// the page size.
TEST_P(PartnerBalanceListTest, TheWindowPagesAndOpensThePartner)
{
    testkit::ChildTabs tabs(*dm);
    dm->IniDefault->WriteInteger("FormJS103", "PageSize", 2);
    QPointer<TFormJS103> w = new TFormJS103(nullptr, *dm);
    w->show();
    EXPECT_EQ(w->windowTitle(), "应收应付账款明细表");
    EXPECT_FALSE(w->tbHZ->isVisible());
    EXPECT_TRUE(w->RB11->isChecked()) << "the administrator sees suppliers";
    EXPECT_TRUE(w->RB20->isChecked());
    EXPECT_EQ(w->Edit_PageSize->text(), "2");
    EXPECT_EQ(codes(*w), (QStringList{"S1", "S2"}));
    EXPECT_EQ(w->lbPageTotal->text(), "第1页 共1页 记录总数：2");
    EXPECT_EQ(footer(*w, "MC"), "合 计");
    EXPECT_EQ(footer(*w, "YINFYE"), "100.00");
    EXPECT_EQ(footer(*w, "YINSYE"), "") << "a sum of 0 is empty";
    EXPECT_EQ(footer(*w, "HJYE"), "-70.00");
    EXPECT_EQ(w->table().value(0, "HJYE").toString(), "(100.00)");
    EXPECT_EQ(w->DBGridEh1GetCellParams(0, "HJYE"), QColor(255, 0, 0));
    EXPECT_FALSE(w->DBGridEh1GetCellParams(1, "HJYE").isValid());
    EXPECT_FALSE(w->DBGridEh1GetCellParams(0, "MC").isValid());
    // The plain table: A4 across, left, without a footer.
    EXPECT_EQ(w->frame->printOptions.PaperSize, 9);
    EXPECT_EQ(w->frame->printOptions.Orientation, 1);
    EXPECT_EQ(w->frame->printOptions.TitleAlign, 0);
    EXPECT_EQ(w->frame->printOptions.FooterText, "");
    EXPECT_EQ(w->DBGridEh1->frozenColumns(), 2);

    // Every type, three pages of two; page 1's sums after the change, every match's after a move.
    w->RB10->setChecked(true);
    EXPECT_EQ(codes(*w), (QStringList{"C1", "C2"}));
    EXPECT_EQ(w->lbPageTotal->text(), "第1页 共3页 记录总数：6");
    EXPECT_EQ(footer(*w, "YINFYE"), "10.00");
    w->spNext->click();
    EXPECT_EQ(codes(*w), (QStringList{"D1", "S1"}));
    EXPECT_EQ(footer(*w, "YINFYE"), "110.00");
    EXPECT_EQ(footer(*w, "YINSYE"), "60.00");
    EXPECT_EQ(footer(*w, "HJYE"), "-40.00");
    w->spLast->click();
    EXPECT_EQ(codes(*w), (QStringList{"S2", "V1"}));
    EXPECT_FALSE(w->spNext->isEnabled());
    QTest::keyClicks(w->Edit_FilterContent, "S1");
    EXPECT_EQ(w->PageNo, 1);
    EXPECT_EQ(codes(*w), (QStringList{"S1"}));
    EXPECT_EQ(footer(*w, "HJYE"), "-100.00");
    // Another search field empties the text and reloads.
    w->ComboBox_FilterItems->setCurrentIndex(w->ComboBox_FilterItems->findText("名称"));
    EXPECT_TRUE(w->Edit_FilterContent->text().isEmpty());
    EXPECT_EQ(w->lbPageTotal->text(), "第1页 共3页 记录总数：6");

    // Under 我欠对方 the total column and its footer are negated.
    w->RB21->setChecked(true);
    EXPECT_EQ(codes(*w), (QStringList{"S1", "V1"}));
    EXPECT_EQ(w->table().value(0, "HJYE").toString(), "100.00");
    EXPECT_EQ(footer(*w, "HJYE"), "120.00");
    EXPECT_FALSE(w->DBGridEh1GetCellParams(0, "HJYE").isValid()) << "red only under 全部";

    // A page size that is no number, or below 0: every match at once.
    for (const char* size : {"abc", "-3"}) {
        w->Edit_PageSize->setText(size);
        w->Edit_PageSizeExit();
        EXPECT_EQ(w->PageSize, 0) << size;
    }
    EXPECT_EQ(codes(*w), (QStringList{"S1", "V1"}));
    EXPECT_FALSE(w->spFirst->isEnabled());

    // The analyses at the current partner, modally; the running account at it.
    // Each is the main window's, not the list's.
    w->DBGridEh1->view()->setCurrentIndex(w->DBGridEh1->view()->model()->index(1, 0));
    QWidget mainWindow;
    dm->MainForm = &mainWindow;
    QString shown;
    QWidget* owner = nullptr;
    testkit::onNextModal([&shown, &owner](QWidget* d) {
        shown = d->windowTitle();
        owner = d->parentWidget();
        qobject_cast<QDialog*>(d)->reject();
    });
    w->BitBtn3->click();
    dm->MainForm = nullptr;
    EXPECT_EQ(shown, "预收账款分析-丁会员");
    EXPECT_EQ(owner, &mainWindow);
    w->DBGridEh1DblClick(0);
    TFormJS106* account = nullptr;
    for (QWidget* child : dm->ChildWindows())
        if (auto* a = qobject_cast<TFormJS106*>(child))
            account = a;
    ASSERT_NE(account, nullptr);
    EXPECT_EQ(account->Edit_WLDW->text(), "S1");
    EXPECT_EQ(account->stWLDW->text(), "甲供应商");
    EXPECT_EQ(account->DateTimePicker1->date(), QDate(2026, 5, 1)) << "本月";
    EXPECT_EQ(account->table().count(), 3);
    account->close();

    // No partner matches: nothing opens.
    QTest::keyClicks(w->Edit_FilterContent, "nobody");
    EXPECT_EQ(w->table().count(), 0);
    w->BitBtn1->click();
    w->DBGridEh1DblClick(0);
    EXPECT_EQ(footer(*w, "HJYE"), "");

    // A load that fails leaves no list and nothing to page to; the next one stands again.
    db::exec(conn(), "alter table BM_WLDW rename to BM_WLDW_X");
    prompter.clear();
    QTest::keyClick(w->RB20, Qt::Key_Space);
    db::exec(conn(), "alter table BM_WLDW_X rename to BM_WLDW");
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_TRUE(prompter.last().text.startsWith("操作失败！原因：")) << prompter.last().text.toStdString();
    EXPECT_EQ(w->table().count(), 0);
    EXPECT_FALSE(w->spLast->isEnabled());
    w->Edit_FilterContent->clear();
    EXPECT_EQ(w->table().count(), 6);

    w->Edit_PageSize->setText("4");
    w->Edit_PageSizeExit();
    QTest::keyClick(w->Edit_PageSize, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_TRUE(w.isNull() || !w->isVisible());
    EXPECT_EQ(dm->IniDefault->ReadInteger("FormJS103", "PageSize", 0), 4);
    delete w.data();
}

// Tabbing through the page size, unchanged, reloads page 1 with every match's sums, as leaving
// it does each time; another search field while the text is already empty reloads nothing.
TEST_P(PartnerBalanceListTest, LeavingThePageSizeAlwaysReloadsPageOne)
{
    dm->IniDefault->WriteInteger("FormJS103", "PageSize", 2);
    TFormJS103 w(nullptr, *dm);
    ASSERT_TRUE(testkit::ShowActive(w));
    w.RB10->setChecked(true);
    w.spNext->click();
    ASSERT_EQ(w.PageNo, 2);
    w.ComboBox_FilterItems->setCurrentIndex(w.ComboBox_FilterItems->findText("名称"));
    EXPECT_EQ(w.PageNo, 2);
    EXPECT_EQ(codes(w), (QStringList{"D1", "S1"}));
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        w.spLast->click();
        ASSERT_EQ(w.PageNo, 3);
        w.Edit_PageSize->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), w.Edit_PageSize);
        QTest::keyClick(w.Edit_PageSize, Qt::Key_Tab);
        EXPECT_NE(QApplication::focusWidget(), w.Edit_PageSize);
        EXPECT_EQ(w.PageNo, 1);
        EXPECT_EQ(codes(w), (QStringList{"C1", "C2"}));
        EXPECT_EQ(footer(w, "YINFYE"), "110.00") << "every match's";
        EXPECT_EQ(w.Edit_PageSize->text(), "2");
    }
}

// Without paging a page move sums what a filter change sums: the list is every match either way.
TEST_P(PartnerBalanceListTest, UnpagedAPageMovesTotalsAreTheFilterChangesTotals)
{
    testkit::ChildTabs tabs(*dm);
    TFormJS103 w(nullptr, *dm);
    w.show();
    ASSERT_EQ(w.PageSize, 0);
    const char* const fields[] = {"YUSYE", "YUFYE", "YINSYE", "YINFYE", "HJYE"};
    for (QRadioButton* choice : {w.RB10, w.RB21, w.RB22, w.RB11, w.RB14}) {
        SCOPED_TRACE(choice->objectName().toStdString());
        choice->setChecked(true);
        QStringList afterFilter, afterMove;
        for (const char* f : fields)
            afterFilter << footer(w, f);
        const QStringList rows = codes(w);
        w.spFirstClick();
        for (const char* f : fields)
            afterMove << footer(w, f);
        EXPECT_EQ(afterMove, afterFilter);
        EXPECT_EQ(codes(w), rows);
    }
    EXPECT_EQ(footer(w, "HJYE"), "") << "plain customers even: a sum of 0 is empty";
}

// As drawn: the credit days centred, also after a reload; the total column's negative balance
// red under 全部, a positive one not.
TEST_P(PartnerBalanceListTest, TheCreditDaysAreCentredAndANegativeTotalRed)
{
    db::exec(conn(), "update BM_WLDW set XYTS=30");
    TFormJS103 w(nullptr, *dm);
    w.resize(1400, 500);
    w.show();
    QTableView* view = w.DBGridEh1->view();
    const auto cellOf = [&w, view](int row, const char* field) {
        const QModelIndex at = view->model()->index(row, w.DBGridEh1->columnOf(field));
        view->scrollTo(at);
        QCoreApplication::processEvents();
        return view->visualRect(at);
    };
    view->selectionModel()->clear();
    ASSERT_EQ(codes(w), (QStringList{"S1", "S2"}));
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        const QRect cell = cellOf(1, "XYTS");
        ASSERT_TRUE(cell.isValid());
        EXPECT_NEAR(testkit::InkMiddle(view, cell), cell.center().x(), 4);
        w.RB12->setChecked(true);
        w.RB11->setChecked(true);
        view->selectionModel()->clear();
    }
    const QRect negativeCell = cellOf(0, "HJYE");
    const QRect positiveCell = cellOf(1, "HJYE");
    EXPECT_EQ(w.table().value(0, "HJYE").toString(), "(100.00)");
    EXPECT_GT(testkit::RedPixels(view, negativeCell), 0);
    EXPECT_EQ(testkit::RedPixels(view, positiveCell), 0);
    EXPECT_GT(testkit::InkMiddle(view, positiveCell), positiveCell.center().x()) << "to the right";
}

// Without the rights to see suppliers and members 供货商, 经销商 and VIP会员 are off and the list
// starts at 普通客户.
TEST_P(PartnerBalanceListTest, TheRightsChooseTheStartingType)
{
    testkit::ChildTabs tabs(*dm);
    dm->LoginName = "zs";
    dm->DeptRights = "'01','03','0101'";
    TFormJS103 w(nullptr, *dm);
    EXPECT_FALSE(w.RB11->isEnabled());
    EXPECT_FALSE(w.RB12->isEnabled());
    EXPECT_FALSE(w.RB13->isEnabled());
    EXPECT_TRUE(w.RB14->isChecked());
    EXPECT_EQ(codes(w), (QStringList{"C1", "C2"}));
    dm->LoginName = "admin";
}

INSTANTIATE_BOTH_KINDS(PartnerBalanceListTest);

}  // namespace
