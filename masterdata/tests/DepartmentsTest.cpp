/*
 * Drives the department window TFormZL_BM and the warehouse window TFormZL_CK against a database
 * and checks what lands in BM_BM and BM_CK. The tests put rows straight into the tables, open a
 * window, pick a tree node, then add, edit, delete and save through the form as an operator would.
 * Refusals are read from the prompter, which also supplies the answers to questions and so must be
 * loaded before the click that asks. The login, department rights and insurance vendor live in the
 * shared data module, so they are set before the window that has to obey them is constructed.
 */
#include "Departments.h"
#include "Warehouses.h"

#include "WindowTest.h"

#include "session/InsuranceModules.h"
#include "Modal.h"
#include "FakePickers.h"
#include "ui/DataGrid.h"

#include <QDialog>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>

#include <utility>

using namespace masterdata;

namespace {

// Stands in for a module that offers the department calls. Each call is written down as one
// string, so a test can compare order, operation and arguments in a single check.
struct FakeNationalModule : InsuranceModule {
    // Static because the test hands over only a factory and holds no pointer to the module made
    // from it. The list therefore outlives each module, and a test has to clear it before counting
    // calls.
    static inline QStringList calls;
    bool ReadCard(QWidget*, QString&, QString&, int) override { return false; }
    // This answer is what enables the upload button in the window; PlainModule leaves it at the
    // base class's answer and the button stays disabled.
    bool OffersDepartmentUpload() const override { return true; }
    void UploadDepartment(QWidget*, const QString& code, const QString& cls, const QString& name) override
    {
        // The prefix tells the two operations apart: uploading 010101 of class 03 gives
        // "3401|010101|03|部010101", while a change of the same row begins with 3402.
        calls << "3401|" + code + u'|' + cls + u'|' + name;
    }
    void ChangeDepartment(QWidget*, const QString& code, const QString& cls, const QString& name) override
    {
        calls << "3402|" + code + u'|' + cls + u'|' + name;
    }
};

// The counterpart without department calls: a module is running, yet both buttons must stay
// disabled, which shows that having some module is not enough.
struct PlainModule : InsuranceModule {
    bool ReadCard(QWidget*, QString&, QString&, int) override { return false; }
};

class DepartmentsTest : public testkit::WindowTest {
protected:
    // Inserts a department behind the form's back, named after its code: "01" becomes "部01". CC is
    // stored as 0 at whatever depth, so a test of the level has to look at rows the form saved. A
    // window already open needs BuildTree before a department added here can appear as a node.
    void department(const QString& bm, const QString& fl, const QString& lx, const QString& flag = "T")
    {
        db::exec(conn(), "INSERT INTO BM_BM (BM, MC, FL, CC, LX, QY_FLAG) VALUES (:b, :m, :f, 0, :l, :q)",
                 {{"b", bm}, {"m", QStringLiteral("部") + bm}, {"f", fl}, {"l", lx}, {"q", flag}});
    }
    // The code and the owning department are passed separately because the lists are checked by
    // department: warehouse "0101" belongs to department "01", not to the department with the same
    // code.
    void warehouse(const QString& bm, const QString& bmbm)
    {
        db::exec(conn(), "INSERT INTO BM_CK (BM, MC, BMBM, QY_FLAG) VALUES (:b, :m, :d, 'T')",
                 {{"b", bm}, {"m", QStringLiteral("库") + bm}, {"d", bmbm}});
    }
    // Makes the first top-level item current. It stands for the "*" parent, so rows added
    // afterwards become top-level departments.
    void root(TCodeTableForm& w) { w.tv->setCurrentItem(w.tv->topLevelItem(0)); }
    // The save's message, empty when it saved.
    QString saveText(TCodeTableForm& w)
    {
        prompter.answerYes();  // unused unless a question comes
        // The prompter is consulted only after a refusal, since a save that succeeds need not have
        // shown a message and last() could then hold an older one.
        const bool saved = w.Save();
        return saved ? QString() : prompter.last().text;
    }
    // Asks the view itself rather than the column's own visible flag, because a test sets that
    // flag to true and expects the column to remain hidden.
    bool visible(TCodeTableForm& w, const QString& field)
    {
        return !w.DBGridEh1->view()->isColumnHidden(w.DBGridEh1->columnOf(field));
    }
};

}  // namespace

TEST_P(DepartmentsTest, TypesAreCheckedByTheParent)
{
    // The two parents cover different rules: below 01, a head office, stores and sections are
    // accepted; below 02, a store, only a section is. A third parent, 03, joins later for the shop
    // types.
    department("01", "*", QStringLiteral("总部"));
    department("02", "*", QStringLiteral("自营"));
    const QString top = QStringLiteral("当前行[部门类型]应该是[总部、自营或加盟]");
    const QString belowHead = QStringLiteral("当前行[部门类型]应该是[自营、加盟或科室]");
    const QString belowStore = QStringLiteral("当前行[部门类型]应该是[科室]");
    const QString missing = QStringLiteral("当前行[部门类型]还没有填呢！");
    // One row is one attempt: parent code, type to enter, and the exact refusal expected. An empty
    // message means the save has to succeed.
    struct Case {
        const char* parent;
        const char* type;
        QString message;
    } cases[] = {
        {"*", "总部", {}},      {"*", "自营", {}},          {"*", "加盟", {}},        {"*", "科室", top},
        {"*", "淘宝", top},     {"*", "", top},             {"01", "总部", belowHead}, {"01", "自营", {}},
        {"01", "加盟", {}},     {"01", "科室", {}},         {"01", "京东", belowHead}, {"01", "", belowHead},
        {"02", "科室", {}},     {"02", "自营", belowStore}, {"02", "总部", belowStore}, {"02", "", belowStore},
        {"03", "美团", {}},     {"03", "总部", {}},         {"03", "", missing},
    };
    TFormZL_BM w(nullptr, *dm);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.parent) + " " + c.type);
        // A shop at the top fails the check of the top list, so it comes once that is done.
        if (QString(c.parent) == "03" && !node(w.tv, "03")) {
            // Runs at the first of the three "03" cases and is skipped afterwards, because the
            // node then exists. The row goes in by SQL, so the tree must be rebuilt before select
            // can find it.
            department("03", "*", QStringLiteral("淘宝"));
            w.BuildTree();
        }
        if (QString(c.parent) == "*")
            root(w);
        else
            select(w, c.parent);
        w.AddRow();
        // The new row is taken to be the last one. Had AddRow refused, an empty list would give
        // -1, and the assertion below stops the test before that index is used.
        const int row = w.table().rows().count() - 1;
        ASSERT_GE(row, 0);
        w.table().setValue(row, "LX", QString::fromUtf8(c.type));
        EXPECT_EQ(saveText(w), c.message);
        // Read before the updates are cancelled below, since the code is needed to find the saved
        // row in the table and remove it.
        const QString code = w.table().rows().value(row, "BM").toString();
        if (c.message.isEmpty()) {
            // The level follows from the parent: a row under "*" is stored with CC 0, one under
            // 01, 02 or 03 with CC 1.
            EXPECT_EQ(db::scalar(conn(), "SELECT CC FROM BM_BM WHERE BM=:b", {{"b", code}}).toInt(),
                      QString(c.parent) == "*" ? 0 : 1);
            // Takes the saved row away again so that each case starts from the same siblings and
            // the next check is not made on leftovers.
            db::exec(conn(), "DELETE FROM BM_BM WHERE BM=:b", {{"b", code}});
        }
        // Both steps are needed: cancelling drops a row the save refused, and reopening rereads
        // the list after an accepted row was deleted by SQL without the form knowing.
        w.table().rows().CancelUpdates();
        w.table().reopen();
    }
    w.close();
}

TEST_P(DepartmentsTest, CodesNewRowsClosedClinicSectionsAndDeletion)
{
    TFormZL_BM w(nullptr, *dm);
    // BM_BM is empty here, so this covers the first code of all: no sibling exists to count on
    // from, and the result must still be "01".
    w.AddRow();
    ASSERT_EQ(w.table().rows().count(), 1);
    EXPECT_EQ(w.table().rows().value(0, "BM").toString(), "01") << "the first top-level department";
    EXPECT_EQ(w.table().rows().value(0, "LX").toString(), QStringLiteral("自营"));
    EXPECT_EQ(w.table().rows().value(0, "DBJ").toString(), QStringLiteral("成本价"));
    w.table().setValue(0, "LX", QStringLiteral("总部"));
    ASSERT_TRUE(w.Save());
    w.AddRow();
    EXPECT_EQ(w.table().rows().value(1, "BM").toString(), "02");
    ASSERT_TRUE(w.Save());
    // Rebuilds the tree from the saved rows so that 01 can be selected as a parent below.
    w.BuildTree();

    // Below the head office: a store; below the store: a clinic section by default.
    select(w, "01");
    w.AddRow();
    EXPECT_EQ(w.table().rows().value(0, "BM").toString(), "0101");
    EXPECT_EQ(w.table().rows().value(0, "LX").toString(), QStringLiteral("自营"));
    // A child's code must begin with its parent's. Below 01 the first two characters of "0201" are
    // 02, so the save is refused; the row stays in the list and is corrected and saved next.
    w.table().rows().setValue(0, "BM", "0201");
    EXPECT_EQ(saveText(w), QStringLiteral("当前行[编码]的前2位必须是[01]！"));
    w.table().rows().setValue(0, "BM", "0101");
    ASSERT_TRUE(w.Save());
    select(w, "0101");
    w.AddRow();
    EXPECT_EQ(w.table().rows().value(0, "LX").toString(), QStringLiteral("科室"));
    ASSERT_TRUE(w.Save());

    // A clinic section lists nothing and takes nothing, even with rows below it in the table.
    department("01010101", "010101", QStringLiteral("科室"));
    select(w, "010101");
    EXPECT_EQ(w.table().rows().count(), 0);
    // The refusal has to come before a row is appended, hence the count is still 0 afterwards. The
    // SQL row 01010101 is removed later so that it does not disturb the final count.
    w.AddRow();
    EXPECT_EQ(w.table().rows().count(), 0);
    EXPECT_EQ(prompter.last().text, QStringLiteral("科室下不能再增加下级部门！"));
    db::exec(conn(), "DELETE FROM BM_BM WHERE BM='01010101'");

    // A department with sub-departments stays; one without goes at the save.
    root(w);
    w.setCurrentRow(0);
    w.DeleteRow();
    EXPECT_EQ(prompter.last().text, QStringLiteral("请先删除该部门的下级部门！"));
    EXPECT_EQ(codes(w), (QStringList{"01", "02"}));
    w.setCurrentRow(1);
    w.DeleteRow();
    ASSERT_TRUE(w.Save());
    // Four departments were saved: 01, 02, 0101 and 010101. Deleting 02 leaves three. The refused
    // deletion of 01 must not have taken effect.
    EXPECT_EQ(db::scalar(conn(), "SELECT COUNT(*) FROM BM_BM").toInt(), 3);
    EXPECT_EQ(db::scalar(conn(), "SELECT COUNT(*) FROM BM_BM WHERE CC IS NULL").toInt(), 0) << "the top is level 0";
    w.close();
}

TEST_P(DepartmentsTest, OperatorColumnsSecretAndTheNationalPlatform)
{
    department("01", "*", QStringLiteral("总部"));
    department("0101", "01", QStringLiteral("自营"));
    department("010101", "0101", QStringLiteral("科室"));
    // Only the clinic section gets a class and a secret, as it is the row shown later when 0101 is
    // selected.
    db::exec(conn(), "UPDATE BM_BM SET LB='03', app_secret='s3cr3t' WHERE BM='010101'");
    {
        TFormZL_BM w(nullptr, *dm);
        EXPECT_TRUE(visible(w, "JJFD"));
        EXPECT_TRUE(visible(w, "DWBH"));
        EXPECT_FALSE(w.btUpload->isEnabled()) << "no insurance module";
        w.close();
    }

    // From here on the windows are opened by an ordinary operator. The change comes before the
    // construction below, and the two columns visible in the first window must be hidden in this
    // one.
    dm->LoginName = "clerk";
    dm->OperatorCode = "0001";
    InsuranceModules::Register("plain", [] { return std::make_unique<PlainModule>(); });
    dm->Settings.InsuranceVendor = "plain";
    dm->StartInsuranceModule();
    {
        TFormZL_BM w(nullptr, *dm);
        EXPECT_FALSE(w.btUpload->isEnabled()) << "a module without the department calls";
        EXPECT_FALSE(w.btUpdate->isEnabled());
        EXPECT_FALSE(visible(w, "JJFD"));
        EXPECT_FALSE(visible(w, "DWBH"));
        // A layout that shows them does not bring them back.
        for (GridColumn& c : w.DBGridEh1->columns())
            c.visible = true;
        w.DBGridEh1->applyColumns();
        // Has to be arranged before the click: the dialog runs its own event loop, and the click
        // does not return until something accepts it.
        testkit::onNextModal([](QWidget* d) { static_cast<QDialog*>(d)->accept(); });
        w.tbBL->click();
        EXPECT_FALSE(visible(w, "JJFD"));
        EXPECT_FALSE(visible(w, "DWBH"));
        w.close();
    }

    InsuranceModules::Register("national", [] { return std::make_unique<FakeNationalModule>(); });
    dm->Settings.InsuranceVendor = "national";
    dm->StartInsuranceModule();
    FakeNationalModule::calls.clear();
    TFormZL_BM w(nullptr, *dm);
    // Selecting the store lists its children, so row 0 is the section 010101 that the upload below
    // sends.
    select(w, "0101");
    ASSERT_EQ(codes(w), QStringList{"010101"});
    // The secret is masked in the grid and stored as typed.
    const QModelIndex secret = w.DBGridEh1->model()->index(0, w.table().rows().columnIndex("app_secret"));
    EXPECT_EQ(secret.data(Qt::DisplayRole).toString(), "********");
    EXPECT_EQ(secret.data(Qt::EditRole).toString(), "s3cr3t");

    ASSERT_TRUE(w.btUpload->isEnabled());
    w.setCurrentRow(0);
    // A declined question must leave the module uncalled. Each later click consumes an answer of
    // its own, so a yes is queued before every one.
    prompter.answerNo();
    w.btUpload->click();
    EXPECT_TRUE(FakeNationalModule::calls.isEmpty());
    EXPECT_EQ(prompter.last().text, QStringLiteral("您确信要上传当前行科室吗？"));
    prompter.answerYes();
    w.btUpload->click();
    prompter.answerYes();
    w.btUpdate->click();
    EXPECT_EQ(prompter.last().text, QStringLiteral("您确信要更新当前行科室吗？"));
    EXPECT_EQ(FakeNationalModule::calls,
              (QStringList{QStringLiteral("3401|010101|03|部010101"), QStringLiteral("3402|010101|03|部010101")}));
    w.close();
    // The vendor is switched and the module restarted before the two names are unregistered, so
    // that the data module no longer runs on a registration that is about to go.
    dm->Settings.InsuranceVendor = "无";
    dm->StartInsuranceModule();
    InsuranceModules::Unregister("national");
    InsuranceModules::Unregister("plain");
}

// The class name beside the class code is read with the list, follows the code as it is typed
// or chosen, and never reaches BM_BM: new, changed and deleted rows save with it.
TEST_P(DepartmentsTest, TheClassNameIsShownAndNeverWritten)
{
    for (const auto& [bm, mc] : {std::pair{"03", "内科"}, std::pair{"04", "外科"}})
        db::exec(conn(), "INSERT INTO BM_KSLB (BM, MC, FL, CC, QY_FLAG) VALUES (:b, :m, '*', 0, 'T')",
                 {{"b", bm}, {"m", QString::fromUtf8(mc)}});
    department("01", "*", QStringLiteral("总部"));
    department("0101", "01", QStringLiteral("自营"));
    department("010101", "0101", QStringLiteral("科室"));
    department("010102", "0101", QStringLiteral("科室"));
    // The condition is on the parent, so both sections get class 03 while 01 and 0101 keep none.
    db::exec(conn(), "UPDATE BM_BM SET LB='03' WHERE FL='0101'");
    TFormZL_BM w(nullptr, *dm);
    select(w, "0101");
    // The reference is held across saves and a reopen; the row numbers below therefore mean
    // whatever the list holds at that moment.
    RowSet& rows = w.table().rows();
    ASSERT_EQ(codes(w), (QStringList{"010101", "010102"}));
    EXPECT_EQ(rows.value(0, "LBMC").toString(), QStringLiteral("内科"));
    // LBMC is filled in after reading. If that counted as an edit, merely opening the list would
    // leave something to save.
    EXPECT_FALSE(w.table().hasPendingUpdates()) << "the names read are no edit";
    const int lbmc = w.DBGridEh1->columnOf("LBMC");
    ASSERT_GE(lbmc, 0);
    EXPECT_EQ(w.DBGridEh1->columns()[lbmc].title, QStringLiteral("科室类别|名称"));
    EXPECT_EQ(w.DBGridEh1->columns()[w.DBGridEh1->columnOf("LB")].title, QStringLiteral("科室类别|编码"));
    EXPECT_TRUE(w.DBGridEh1->columns()[lbmc].readOnly);

    // Typed in the grid, and on a new row.
    auto* model = w.DBGridEh1->model();
    const int lb = rows.columnIndex("LB");
    // Set through the grid's model, the way a typed value arrives, because the name has to follow
    // that route and not only a direct change of the row set.
    ASSERT_TRUE(model->setData(model->index(0, lb), "04", Qt::EditRole));
    EXPECT_EQ(rows.value(0, "LBMC").toString(), QStringLiteral("外科"));
    ASSERT_TRUE(model->setData(model->index(0, lb), "99", Qt::EditRole));
    EXPECT_EQ(rows.value(0, "LBMC").toString(), "") << "no such class";
    ASSERT_TRUE(model->setData(model->index(0, lb), "04", Qt::EditRole));
    w.AddRow();
    ASSERT_EQ(rows.count(), 3);
    ASSERT_TRUE(model->setData(model->index(2, lb), "03", Qt::EditRole));
    EXPECT_EQ(rows.value(2, "LBMC").toString(), QStringLiteral("内科"));
    w.setCurrentRow(1);
    w.DeleteRow();
    // One save carries all three kinds of change: 010101 altered to class 04, 010102 deleted, and
    // 010103 inserted with class 03. LBMC is set in the rows saved and must not disturb any of
    // them.
    ASSERT_EQ(saveText(w), "");
    EXPECT_EQ(db::scalar(conn(), "SELECT LB FROM BM_BM WHERE BM='010101'").toString(), "04");
    EXPECT_EQ(db::scalar(conn(), "SELECT LB FROM BM_BM WHERE BM='010103'").toString(), "03");
    EXPECT_EQ(db::scalar(conn(), "SELECT COUNT(*) FROM BM_BM WHERE BM='010102'").toInt(), 0);

    // Saved again after the first save, and read back with the names.
    ASSERT_TRUE(model->setData(model->index(1, rows.columnIndex("MC")), QStringLiteral("儿科"), Qt::EditRole));
    ASSERT_EQ(saveText(w), "");
    w.table().reopen();
    EXPECT_EQ(rows.value(0, "LBMC").toString(), QStringLiteral("外科"));
    EXPECT_EQ(rows.value(1, "LBMC").toString(), QStringLiteral("内科"));
    w.close();
}

// The class column's "..." chooses the class of its own row; a cancelled choice changes nothing.
TEST_P(DepartmentsTest, TheClassColumnsEllipsisChoosesTheRowsClass)
{
    db::exec(conn(), "INSERT INTO BM_KSLB (BM, MC, FL, CC, QY_FLAG) VALUES ('03', '内科', '*', 0, 'T')");
    department("01", "*", QStringLiteral("总部"));
    department("0101", "01", QStringLiteral("自营"));
    department("010101", "0101", QStringLiteral("科室"));
    department("010102", "0101", QStringLiteral("科室"));
    TFormZL_BM w(nullptr, *dm);
    select(w, "0101");
    ASSERT_EQ(codes(w), (QStringList{"010101", "010102"}));
    const int lb = w.DBGridEh1->columnOf("LB");
    ASSERT_GE(lb, 0);
    EXPECT_TRUE(w.DBGridEh1->columns()[lb].ellipsis);
    testkit::PickerScript classes("TFormChoiceKSLB");
    // The script holds a result even though it reports a cancel, so the first click proves that
    // the outcome is checked before the values are taken.
    classes.ok = false;
    classes.result = {{"BM", "03"}, {"MC", QStringLiteral("内科")}};
    // The signal carries the row, and row 1 is clicked without being made current first. The class
    // must land in 010102 and leave row 0 null.
    Q_EMIT w.DBGridEh1->ellipsisClicked(1, "LB");
    EXPECT_EQ(classes.runs, 1);
    EXPECT_FALSE(w.table().hasPendingUpdates());
    classes.ok = true;
    Q_EMIT w.DBGridEh1->ellipsisClicked(1, "LB");
    RowSet& rows = w.table().rows();
    EXPECT_EQ(rows.value(1, "LB").toString(), "03");
    EXPECT_EQ(rows.value(1, "LBMC").toString(), QStringLiteral("内科"));
    EXPECT_TRUE(rows.value(0, "LB").isNull()) << "only the clicked row";
    ASSERT_EQ(saveText(w), "");
    EXPECT_EQ(db::scalar(conn(), "SELECT LB FROM BM_BM WHERE BM='010102'").toString(), "03");
    w.close();
}

// The business scope is typed on the GSP page: Enter moves on as in every field, Ctrl+Enter
// starts a new line.
TEST_P(DepartmentsTest, TheScopeMemoTakesCtrlEnterAsANewLine)
{
    department("01", "*", QStringLiteral("总部"));
    TFormZL_BM w(nullptr, *dm);
    // The window is shown because the test works with keyboard focus, which a hidden window's
    // controls do not receive.
    w.show();
    root(w);
    w.setCurrentRow(0);
    w.edJYFW->setFocus();
    QTest::keyClicks(w.edJYFW, "drugs");
    QTest::keyClick(w.edJYFW, Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClicks(w.edJYFW, "devices");
    EXPECT_EQ(w.focusWidget(), w.edJYFW);
    QTest::keyClick(w.edJYFW, Qt::Key_Return);
    EXPECT_NE(w.focusWidget(), w.edJYFW) << "Enter moves to the next control";
    EXPECT_EQ(w.edJYFW->toPlainText(), "drugs\ndevices");
    // Checked after Enter has moved the focus on, and before saving: by then the memo's text, line
    // break included, must be in the row.
    EXPECT_EQ(w.table().rows().value(0, "JYFW").toString(), "drugs\ndevices");
    ASSERT_EQ(saveText(w), "");
    EXPECT_EQ(db::scalar(conn(), "SELECT JYFW FROM BM_BM WHERE BM='01'").toString(), "drugs\ndevices");
    w.close();
}

TEST_P(DepartmentsTest, WarehousesHangBelowPermittedStockDepartments)
{
    department("01", "*", QStringLiteral("总部"));
    department("0101", "01", QStringLiteral("自营"));
    department("010101", "0101", QStringLiteral("科室"));
    department("02", "*", QStringLiteral("自营"));
    // Flagged "F", this department must be missing from the warehouse tree, as checked below by
    // its node being null.
    department("03", "*", QStringLiteral("自营"), "F");
    warehouse("0201", "02");
    warehouse("010101", "0101");
    warehouse("0101", "01");
    {
        TFormZL_CK w(nullptr, *dm);
        // The departments order the list: 01 gives 0101, 0101 gives 010101 and 02 gives 0201,
        // although they were inserted the other way round.
        EXPECT_EQ(codes(w), (QStringList{"0101", "010101", "0201"})) << "by department, then code";
        w.AddRow();
        EXPECT_EQ(prompter.last().text, QStringLiteral("请先在左侧窗口中选择具体的[部门]！"));
        EXPECT_EQ(node(w.tv, "03"), nullptr) << "stopped departments are no node";
        select(w, "01");
        EXPECT_EQ(codes(w), (QStringList{"0101", "010101"})) << "the department and those below";
        w.AddRow();
        EXPECT_EQ(prompter.last().text, QStringLiteral("请先在左侧窗口中选择[01.部01]的最下一级类别！"));
        // The store's only child is a clinic section: no node, so the store is a leaf.
        select(w, "0101");
        EXPECT_EQ(node(w.tv, "010101"), nullptr);
        w.AddRow();
        // Department 0101 already holds warehouse 010101, so the row added at index 1 gets the
        // next code, 010102, and takes its BMBM from the selected node.
        ASSERT_EQ(w.table().rows().count(), 2);
        EXPECT_EQ(w.table().rows().value(1, "BM").toString(), "010102");
        EXPECT_EQ(w.table().rows().value(1, "BMBM").toString(), "0101");
        w.table().rows().setValue(1, "BM", QVariant());
        EXPECT_EQ(saveText(w), QStringLiteral("当前行[编码]还没有填呢！"));
        w.table().rows().setValue(1, "BM", "010102");
        ASSERT_TRUE(w.Save());
        w.close();
    }
    // A department the operator may not see is neither a node nor listed.
    dm->LoginName = "clerk";
    dm->OperatorCode = "0001";
    // The rights are a list of quoted codes. With 01 and 0101 in it, department 02 loses its node
    // and its warehouse 0201 leaves the list.
    dm->DeptRights = "'01','0101'";
    TFormZL_CK w(nullptr, *dm);
    EXPECT_EQ(node(w.tv, "02"), nullptr);
    EXPECT_NE(node(w.tv, "01"), nullptr);
    EXPECT_EQ(codes(w), (QStringList{"0101", "010101", "010102"}));
    select(w, "0101");
    w.AddRow();
    EXPECT_EQ(w.table().rows().value(2, "BM").toString(), "010103");
    w.close();
}

// TEST_P only describes tests; googletest runs them once the suite is instantiated, so without
// this line none of the above would run.
INSTANTIATE_BOTH_KINDS(DepartmentsTest);
