/*
 * Tests the staff window: codes and login names of employees, posts, the filter, print-format
 * switches, and the buttons for pharmacist filing, rights and fingerprints. Each test inserts
 * departments and employees directly, opens the window on them, edits through its table, and
 * checks both the unsaved rows and the BM_YG table after Save. Login name, rights and insurance
 * settings are changed on the shared data module before a new window is built, so one test can
 * compare two operators. Login checks, the department window, the main form and a fake fingerprint
 * program are brought in where the staff window has to work with them.
 */
#include "Departments.h"
#include "Staff.h"

#include "WindowTest.h"
#include "FakeFerrox.h"

#include "session/InsuranceModules.h"
#include "app/Login.h"
#include "app/MainForm.h"
#include "ui/WindowRegistry.h"
#include "ui/DataGrid.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

using namespace masterdata;

namespace {

struct FakeWondersModule : InsuranceModule {
    // Static because the module is made by a factory and handed to the data module, out of the
    // test's reach. It is not tied to one instance, so a test sets it to 0 before counting.
    static inline int filings = 0;
    bool ReadCard(QWidget*, QString&, QString&, int) override { return false; }
    bool OffersPharmacistFiling() const override { return true; }
    void FilePharmacists(QWidget*) override { ++filings; }
};

class StaffTest : public testkit::WindowTest {
protected:
    void department(const QString& bm, const QString& fl, const QString& lx)
    {
        db::exec(conn(), "INSERT INTO BM_BM (BM, MC, FL, CC, LX, QY_FLAG) VALUES (:b, :m, :f, 0, :l, 'T')",
                 {{"b", bm}, {"m", QStringLiteral("部") + bm}, {"f", fl}, {"l", lx}});
    }
    // MM and QX_CD get fixed marker texts. The window does not load these columns, and a marker
    // that is still there after a save shows that it did not overwrite them.
    void employee(const QString& bm, const QString& mc, const QString& dlmc, const QString& bmbm, const QString& gw = {})
    {
        db::exec(conn(),
                 "INSERT INTO BM_YG (BM, MC, DLMC, BMBM, GW, MM, QX_CD, QY_FLAG) VALUES (:b, :m, :d, :bm, :g, 'hash', "
                 "'rights', 'T')",
                 {{"b", bm}, {"m", mc}, {"d", dlmc}, {"bm", bmbm}, {"g", gw}});
    }
    // Changes the item's check state directly; the list's change signal then carries it to the
    // window, as a click would.
    void tick(TFormZL_YG& w, int item, bool on)
    {
        w.CheckListBox1->item(item)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
};

}  // namespace

TEST_P(StaffTest, NamesLoginNamesAndRequiredColumns)
{
    department("01", "*", QStringLiteral("总部"));
    department("0101", "01", QStringLiteral("科室"));
    employee("0199", QStringLiteral("王五"), "ww", "01");
    TFormZL_YG w(nullptr, *dm);
    // A negative index means the column is not among the rows at all.
    EXPECT_LT(w.table().rows().columnIndex("MM"), 0) << "the password is never read";
    EXPECT_LT(w.table().rows().columnIndex("Fingerprint"), 0);
    EXPECT_LT(w.table().rows().columnIndex("QX_CD"), 0);
    EXPECT_NE(node(w.tv, "01"), nullptr);
    select(w, "0101");  // clinic sections have staff
    w.AddRow();
    ASSERT_EQ(w.table().rows().count(), 1);
    // The new code is the chosen department's code plus a two-digit number: 0101 and 01 give
    // 010101. Employee 0199 belongs to department 01 and does not affect it.
    EXPECT_EQ(w.table().rows().value(0, "BM").toString(), "010101");
    EXPECT_EQ(w.table().rows().value(0, "PrintFormatDJ").toString(), "2");
    EXPECT_EQ(w.table().rows().value(0, "PrintFormatGSP").toString(), "2");

    // Without login name, then without code: the code is told.
    EXPECT_FALSE(w.Save());
    EXPECT_EQ(prompter.last().text, QStringLiteral("当前行[登录名称]还没有填呢！"));
    // Written to the rows directly, with the login name still empty. Both required columns are
    // missing now, and the message names the code, so the code is checked first.
    w.table().rows().setValue(0, "BM", QVariant());
    EXPECT_FALSE(w.Save());
    EXPECT_EQ(prompter.last().text, QStringLiteral("当前行[编码]还没有填呢！"));
    w.table().rows().setValue(0, "BM", "010101");

    // The name rewrites the login name, also one typed by hand.
    w.table().setValue(0, "MC", QStringLiteral("张三"));
    EXPECT_EQ(w.table().rows().value(0, "DLMC").toString(), "ZS");
    w.table().setValue(0, "DLMC", "zs1");
    w.table().setValue(0, "MC", QStringLiteral("李四"));
    EXPECT_EQ(w.table().rows().value(0, "DLMC").toString(), "LS");

    // Login names lead to one employee: not "admin", not another's name or code.
    for (const char* taken : {"admin", "ww", "0199"}) {
        SCOPED_TRACE(taken);
        w.table().setValue(0, "DLMC", QString(taken));
        EXPECT_FALSE(w.Save());
        EXPECT_EQ(prompter.last().text,
                  QStringLiteral("保存失败！原因：登录名称[%1]已被其他员工使用，请换一个！").arg(taken));
        // The table still has the one employee inserted at the start: a refused save leaves no
        // half-made row.
        EXPECT_EQ(db::scalar(conn(), "SELECT COUNT(*) FROM BM_YG").toInt(), 1);
    }
    w.table().setValue(0, "DLMC", "LS");
    ASSERT_TRUE(w.Save());
    w.close();

    // A new employee logs in with the empty password until it is changed.
    LoginService login(*dm);
    // The wrong password is tried first. The successful check after it also sets the operator code
    // in the data module, which is how the test knows which employee was found.
    EXPECT_EQ(login.CheckOperator("LS", "x").result, LoginService::Check::WrongPassword);
    EXPECT_EQ(login.CheckOperator("LS", "").result, LoginService::Check::Ok);
    EXPECT_EQ(dm->OperatorCode, "010101");
    EXPECT_EQ(db::scalar(conn(), "SELECT MM FROM BM_YG WHERE BM='0199'").toString(), "hash") << "untouched";
}

TEST_P(StaffTest, TheDepartmentTreeFollowsADepartmentSavedInTheDepartmentWindow)
{
    department("01", "*", QStringLiteral("总部"));
    department("0101", "01", QStringLiteral("自营"));
    // Stays open throughout the test; it must pick up the departments saved by the other window
    // without being reopened.
    TFormZL_YG w(nullptr, *dm);
    select(w, "0101");
    // Makes sure that 02 is not there beforehand, or finding it later would prove nothing.
    ASSERT_EQ(node(w.tv, "02"), nullptr);

    TFormZL_BM departments(nullptr, *dm);
    departments.AddRow();
    // A new row is appended at the end, so its index is the count less one.
    const int row = departments.table().rows().count() - 1;
    ASSERT_EQ(departments.table().rows().value(row, "BM").toString(), "02");
    departments.table().setValue(row, "MC", QStringLiteral("二店"));
    ASSERT_TRUE(departments.Save());
    // The new department takes its parent from the selected node. Under 01 the code 0101 is in
    // use, so the next one is 0102.
    select(departments, "01");
    departments.AddRow();
    const int added = departments.table().rows().count() - 1;
    const QString below = departments.table().rows().value(added, "BM").toString();
    EXPECT_EQ(below, "0102");
    departments.table().setValue(added, "MC", QStringLiteral("三店"));
    ASSERT_TRUE(departments.Save());

    ASSERT_NE(node(w.tv, "02"), nullptr) << "the new department without 刷新列表";
    EXPECT_NE(node(w.tv, below), nullptr);
    // The node is looked up again by code instead of kept from before, because a refreshed tree
    // may have replaced its items.
    EXPECT_EQ(w.tv->currentItem(), node(w.tv, "0101")) << "on the node it showed";
    EXPECT_EQ(w.table().node(), "0101");
    departments.close();
    w.close();
}

TEST_P(StaffTest, PostsFilterAndTheDrawerAmount)
{
    department("01", "*", QStringLiteral("总部"));
    // Posts are stored as one text separated by commas. The two given here are items 1 and 3 of
    // the check list.
    employee("0101", QStringLiteral("甲"), "a", "01", QStringLiteral("采购岗,验收岗"));
    employee("0102", QStringLiteral("乙"), "b", "01");
    employee("0201", QStringLiteral("丙01"), "c", "01");
    employee("0202", QStringLiteral("丁"), "d", "01");
    {
        TFormZL_YG w(nullptr, *dm);
        ASSERT_EQ(w.table().rows().count(), 4);
        w.setCurrentRow(0);
        EXPECT_EQ(w.lbPosts->text(), QStringLiteral("[甲]工作岗位："));
        EXPECT_EQ(w.CheckListBox1->item(1)->checkState(), Qt::Checked);
        EXPECT_EQ(w.CheckListBox1->item(3)->checkState(), Qt::Checked);
        EXPECT_EQ(w.CheckListBox1->item(2)->checkState(), Qt::Unchecked);
        w.setCurrentRow(1);
        EXPECT_EQ(w.CheckListBox1->item(1)->checkState(), Qt::Unchecked) << "re-ticked on the row change";
        // Ticked in reverse, 3 before 1, so the expected text shows that the posts are written in
        // list order and not in the order of ticking.
        tick(w, 3, true);
        tick(w, 1, true);
        EXPECT_EQ(w.table().rows().value(1, "GW").toString(), QStringLiteral("采购岗,验收岗")) << "list order";
        w.setCurrentRow(0);
        tick(w, 1, false);
        tick(w, 3, false);
        // With the last tick cleared the text is empty, with no comma left behind.
        EXPECT_EQ(w.table().rows().value(0, "GW").toString(), QString());
        ASSERT_TRUE(w.Save());
        EXPECT_EQ(db::scalar(conn(), "SELECT GW FROM BM_YG WHERE BM='0102'").toString(), QStringLiteral("采购岗,验收岗"));

        w.Edit_FilterContent->setText("01");
        QStringList shown;
        for (int r = 0; r < w.table().rows().count(); ++r)
            shown << w.table().rows().value(r, "BM").toString();
        // 0101 and 0102 match by code, 0201 by its name 丙01. 0202 is left out: its code does not
        // begin with 01 and its name does not hold it.
        EXPECT_EQ(shown, (QStringList{"0101", "0102", "0201"})) << "code from its start, name anywhere";
        w.Edit_FilterContent->clear();
        // The drawer amount can be edited here; the same column is read-only in the window opened
        // further down for the clerk.
        EXPECT_FALSE(w.DBGridEh1->columns()[w.DBGridEh1->columnOf("CSJE")].readOnly);
        EXPECT_TRUE(w.btYBBA->isHidden());
        w.close();
    }
    dm->LoginName = "clerk";
    dm->OperatorCode = "0101";
    dm->DeptRights = "'01'";
    // The factory has to be registered under the vendor's name before StartInsuranceModule looks
    // for the configured vendor.
    InsuranceModules::Register(QStringLiteral("万达"), [] { return std::make_unique<FakeWondersModule>(); });
    dm->Settings.InsuranceVendor = QStringLiteral("万达");
    dm->StartInsuranceModule();
    TFormZL_YG w(nullptr, *dm);
    EXPECT_TRUE(w.DBGridEh1->columns()[w.DBGridEh1->columnOf("CSJE")].readOnly);
    EXPECT_FALSE(w.btYBBA->isHidden()) << "shown with the 万达 interface";
    FakeWondersModule::filings = 0;
    w.btYBBA->click();
    EXPECT_EQ(FakeWondersModule::filings, 1);
    // The module gone since the window opened (its library missing, say): told by name.
    InsuranceModules::Unregister(QStringLiteral("万达"));
    // Started again with the vendor still configured but no factory for it, which leaves no
    // module. The open window keeps its button, so the click has to cope with that.
    dm->StartInsuranceModule();
    prompter.clear();
    w.btYBBA->click();
    EXPECT_EQ(FakeWondersModule::filings, 1);
    EXPECT_EQ(prompter.texts(), QStringList{"医保接口[万达]没有启动！"});
    w.close();
    // Puts the vendor back to none and restarts, so the data module does not keep the test's
    // setting.
    dm->Settings.InsuranceVendor = QStringLiteral("无");
    dm->StartInsuranceModule();
    InsuranceModules::Unregister(QStringLiteral("万达"));
}

// Each print-format switch shows as two check boxes, own ("1") and global ("2"); ticking one makes
// its choice, clearing it the other; only the switch itself is stored.
TEST_P(StaffTest, PrintFormatSwitchesArePairsOfTicks)
{
    department("01", "*", QStringLiteral("总部"));
    employee("0101", QStringLiteral("甲"), "a", "01");
    // GSP gets 9, which is neither own nor global, to check that an unknown value shows both boxes
    // clear.
    db::exec(conn(), "UPDATE BM_YG SET PrintFormatDJ='1', PrintFormatBB='2', PrintFormatGSP='9'");
    TFormZL_YG w(nullptr, *dm);
    select(w, "01");
    RowSet& rows = w.table().rows();
    ASSERT_EQ(rows.count(), 1);
    // Asks the grid's model for the check state, as the view does when it paints. The column index
    // comes from the row set, whose columns the model follows.
    auto ticked = [&](int row, const char* column) {
        return w.DBGridEh1->model()->index(row, rows.columnIndex(column)).data(Qt::CheckStateRole).toInt() == Qt::Checked;
    };
    struct Shown {
        const char* column;
        bool own, global;
    };
    for (const Shown& c : {Shown{"PrintFormatDJ", true, false}, Shown{"PrintFormatBB", false, true},
                           Shown{"PrintFormatGSP", false, false}}) {
        SCOPED_TRACE(c.column);
        // The pair's column names are the switch's name with _1 for own and _2 for global. The
        // temporary byte array lives until the call has returned, so passing its characters is
        // valid.
        EXPECT_EQ(ticked(0, (QString(c.column) + "_1").toLatin1()), c.own);
        EXPECT_EQ(ticked(0, (QString(c.column) + "_2").toLatin1()), c.global);
    }
    // Showing the pairs must not count as an edit, or merely opening the window would leave
    // something to save.
    EXPECT_FALSE(w.table().hasPendingUpdates());
    const QStringList titles{QStringLiteral("单据格式|自定义"), QStringLiteral("单据格式|全局"),
                             QStringLiteral("业务报表格式|自定义"), QStringLiteral("业务报表格式|全局"),
                             QStringLiteral("GSP报表格式|自定义"), QStringLiteral("GSP报表格式|全局")};
    // Hidden columns are skipped, so a stored switch that was still visible would turn up here as
    // an extra title.
    QStringList shown;
    for (const GridColumn& c : w.DBGridEh1->columns())
        if (c.field.startsWith("PrintFormat") && !w.DBGridEh1->view()->isColumnHidden(w.DBGridEh1->columnOf(c.field)))
            shown << c.title;
    EXPECT_EQ(shown, titles) << "the pairs in place of the stored switches";

    auto* model = w.DBGridEh1->model();
    auto tick = [&](int row, const char* column, bool on) {
        ASSERT_TRUE(model->setData(model->index(row, rows.columnIndex(column)), on ? Qt::Checked : Qt::Unchecked,
                                   Qt::CheckStateRole));
    };
    // Ticking global moves the switch from 1 to 2 and so clears own; the two boxes are views of
    // one value.
    tick(0, "PrintFormatDJ_2", true);
    EXPECT_EQ(rows.value(0, "PrintFormatDJ").toString(), "2");
    EXPECT_FALSE(ticked(0, "PrintFormatDJ_1"));
    // Clearing a box does not leave the switch empty: global off means own, so 2 becomes 1.
    tick(0, "PrintFormatBB_2", false);
    EXPECT_EQ(rows.value(0, "PrintFormatBB").toString(), "1");
    EXPECT_TRUE(ticked(0, "PrintFormatBB_1"));
    tick(0, "PrintFormatGSP_1", true);

    // A new employee starts on the global formats.
    w.AddRow();
    ASSERT_EQ(rows.count(), 2);
    EXPECT_TRUE(ticked(1, "PrintFormatDJ_2"));
    EXPECT_FALSE(ticked(1, "PrintFormatDJ_1"));
    w.table().setValue(1, "MC", QStringLiteral("乙"));
    tick(1, "PrintFormatGSP_1", true);
    ASSERT_TRUE(w.Save()) << prompter.last().text.toStdString();
    // The three switches are joined in the order DJ, BB, GSP. 1, 2, 9 became 2, 1, 1 through the
    // ticks above, hence 211.
    EXPECT_EQ(db::scalar(conn(), "SELECT PrintFormatDJ || PrintFormatBB || PrintFormatGSP FROM BM_YG WHERE BM='0101'")
                  .toString(),
              "211");
    // The new employee started with 2, 2, 2 and only GSP was set to own, hence 221.
    EXPECT_EQ(db::scalar(conn(), "SELECT PrintFormatDJ || PrintFormatBB || PrintFormatGSP FROM BM_YG WHERE BM='0102'")
                  .toString(),
              "221");
    w.close();
}

// "权限[&Q]" runs the menu command of the rights editor: the window is made once and brought
// forward after, and nothing opens for an operator without that menu item.
TEST_P(StaffTest, TheRightsButtonRunsTheRightsEditorsMenuCommand)
{
    int created = 0;
    // The lambda holds a reference to the local counter, so it must be unregistered before the
    // test returns.
    WindowRegistry::Register("TFormSetupQX", [&created](QWidget* owner, const QStringList&) {
        ++created;
        return new TChildForm(owner, "FormSetupQX", QStringLiteral("权限设置"));
    });
    {
        // The main form is made before the staff window and outlives it, as locals are destroyed
        // in reverse order; the button's menu command runs there.
        auto main = std::make_unique<TFormMain>();
        TFormZL_YG w(nullptr, *dm);
        w.tbQX->click();
        EXPECT_EQ(created, 1);
        w.tbQX->click();
        EXPECT_EQ(created, 1) << "brought forward, not made again";
        w.close();
    }
    dm->LoginName = "clerk";
    // The rights list names the staff window alone, so the operator may open it but has no item
    // for the rights editor.
    dm->MenuRights = "'ZL_YG'";
    {
        auto main = std::make_unique<TFormMain>();
        TFormZL_YG w(nullptr, *dm);
        w.tbQX->click();
        // Still 1 from the first block: the counter is not reset, and a further window would have
        // made it 2.
        EXPECT_EQ(created, 1) << "the item is not the operator's";
        w.close();
    }
    WindowRegistry::Unregister("TFormSetupQX");
}

// "指纹[&F]" stores the template Ferrox enrolled for the current employee at once and alone (bound,
// so any text goes): the list's pending edit still waits for 保存, which leaves the template be.
// Nothing enrolled writes nothing.
TEST_P(StaffTest, TheFingerprintButtonStoresTheEnrolledTemplateAtOnce)
{
    department("01", "*", QStringLiteral("总部"));
    employee("0101", QStringLiteral("甲"), "a", "01");
    employee("0102", QStringLiteral("乙"), "b", "01");
    // The device setting is written before the window is built, and the button is expected to be
    // enabled with it.
    dm->IniDefault->WriteString("Public", "Fingerprint", QStringLiteral("设备(2)"));
    testkit::FakeFerrox ferrox(folder.path());
    // A null column reads as an empty text here, so QString() stands for "no template stored".
    auto stored = [&](const char* bm) {
        return db::scalar(conn(), "SELECT Fingerprint FROM BM_YG WHERE BM=:b", {{"b", bm}}).toString();
    };
    TFormZL_YG w(nullptr, *dm);
    select(w, "01");
    ASSERT_EQ(w.table().rows().count(), 2);
    ASSERT_EQ(w.table().rows().value(1, "BM").toString(), "0102");
    EXPECT_TRUE(w.tbFingerprint->isEnabled());
    w.setCurrentRow(1);
    // Leaves an unsaved name on the same row, so the template's own write can be told apart from
    // the window's save.
    w.table().setValue(1, "MC", QStringLiteral("乙二"));

    // With this reply the program has run, as its recorded argument shows, but the window treats
    // it as nothing enrolled.
    ferrox.control({"register=0123456789"});
    w.tbFingerprint->click();
    EXPECT_EQ(ferrox.arguments(), QStringList{"-finger_register"});
    EXPECT_EQ(stored("0102"), QString());

    // Contains a quote and two dashes, which would end a literal and start a comment if the text
    // were pasted into the statement. It comes back unchanged because it is bound.
    const QString fingerprint = QStringLiteral("0A1B'2C3D--4E5F");
    ferrox.control({"register=" + fingerprint});
    w.tbFingerprint->click();
    EXPECT_EQ(stored("0102"), fingerprint);
    // The other employee's row stays empty: the write is limited to the current row's code.
    EXPECT_EQ(stored("0101"), QString());
    EXPECT_TRUE(w.table().hasPendingUpdates()) << "the name edit waits for 保存";
    EXPECT_EQ(db::scalar(conn(), "SELECT MC FROM BM_YG WHERE BM='0102'").toString(), QStringLiteral("乙"));
    // Neither the empty enrolment nor the stored one shows a message.
    EXPECT_EQ(prompter.count(), 0);
    ASSERT_TRUE(w.Save());
    EXPECT_EQ(db::scalar(conn(), "SELECT MC FROM BM_YG WHERE BM='0102'").toString(), QStringLiteral("乙二"));
    // The save of the name does not write the template column, since the window never loads it, so
    // the value stored before survives.
    EXPECT_EQ(stored("0102"), fingerprint);
    w.close();
}

INSTANTIATE_BOTH_KINDS(StaffTest);
