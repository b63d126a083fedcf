// The document finder's window: a kind sets the boxes and the grid's columns, a search lists and
// sums, the rights and the transfer rule refuse, a double click opens the document, and the batch
// walks the listed documents through their kind's window (stand-ins registered here that approve
// by the stored flag, refuse one, or fail).
#include "CX_FindDJForm.h"
#include "ReportWindows.h"

#include "ChildTabs.h"
#include "DataModuleTest.h"
#include "FakeDocumentWindow.h"
#include "FakePickers.h"
#include "Modal.h"
#include "ReportTestData.h"
#include "base/Prompter.h"
#include "session/Rights.h"
#include "db/Db.h"
#include "ui/DataGrid.h"
#include "ui/XlsxReader.h"
#include "lists/QueryConditionsForm.h"
#include "ui/WindowRegistry.h"

#include <QComboBox>
#include <algorithm>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A kind's document window as the batch meets it: approve and unapprove write the stored flag
// (a notice only while the login shows them), one number is refused with a message, one throws
// what no window handled.
struct StandInWindow {
    // Registers both a window factory and a bill opener under the kind's class name, since the
    // batch refuses a kind that has only the factory. Inside the opener this->dm and this->table
    // are spelled out because the plain names mean the constructor's parameters, which it does not
    // capture.
    StandInWindow(TFormDM& dm, const QString& table) : dm(dm), table(table)
    {
        name = WindowRegistry::FindBillKind(table).className;
        WindowRegistry::Register(name, [](QWidget*, const QStringList&) -> QWidget* { return new QWidget; });
        WindowRegistry::RegisterBillOpener(name, [this](QWidget* w, const QString& id, int action) {
            windows.emplace_back(w);
            opened << QStringLiteral("%1/%2").arg(id).arg(action);
            // Noted before any return or throw, so a refused document has its entry too: four
            // openings with R3 refused still give four values.
            noticesShown << this->dm.ShowPostMessages;
            // Action 0 only opens the document; 1 approves it and 2 takes the approval back.
            if (action == 0)
                return;
            // A refusal shows its message and returns normally with the flag unwritten, so the
            // caller learns of it only from the stored state.
            if (id == refused) {
                MsgBox(nullptr, QStringLiteral("对不起，该单据不能审核！"), QStringLiteral("提示："), mb::Ok);
                return;
            }
            // Thrown before the update, so the failing document keeps its flag.
            if (id == failing)
                throw db::DbError(QStringLiteral("connection reset"));
            // The table name is put into the text because SQL cannot bind an identifier; the flag
            // and the number are bound.
            db::exec(this->dm.MainConnection, QStringLiteral("update %1 set SH=:sh where ID=:id").arg(this->table),
                     {{"sh", action == 1 ? "T" : "F"}, {"id", id}});
            if (this->dm.ShowPostMessages)
                MsgBox(nullptr, QStringLiteral("审核通过成功！"), QStringLiteral("提示："), mb::Ok);
        });
    }
    ~StandInWindow()
    {
        WindowRegistry::Unregister(name);
        WindowRegistry::UnregisterBillOpener(name);
    }
    // The opener points at this very object, so a copy would have no registration of its own and
    // would remove the original's when destroyed.
    StandInWindow(const StandInWindow&) = delete;
    StandInWindow& operator=(const StandInWindow&) = delete;

    TFormDM& dm;
    // A test sets refused or failing to a document number after construction; the opener reads
    // them at each call, so they may change between two batches.
    QString table, name, refused, failing;
    QStringList opened;
    QList<bool> noticesShown;
    std::vector<std::unique_ptr<QWidget>> windows;
};

class FindDocumentWindowTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        // The window takes its end date from the session date, so this makes the searched period
        // end on June 30 whatever the real day.
        dm->SessionDate = QDate(2026, 6, 30);
        testdata::InsertDepartments(conn());
        db::exec(conn(), "INSERT INTO BM_YP (BM, MC, JP, LB, QY_FLAG) VALUES ('Y1', '阿莫西林', 'AMXL', '01', 'T')");
        db::exec(conn(), "INSERT INTO BM_WLDW (BM, MC, JP, DH, QY_FLAG) VALUES ('W1', '甲药业', 'JYY', '5550001', 'T'), "
                         "('W2', '乙药业', 'YYY', '5550002', 'F')");
        // Only R2 is approved, and the amounts 10 to 50 sum to 150. The batch and footer tests
        // depend on both.
        doc("RKD_ZB", "R1", "2026-06-02 10:00:00", "F", 10);
        doc("RKD_ZB", "R2", "2026-06-03 10:00:00", "T", 20);
        doc("RKD_ZB", "R3", "2026-06-04 10:00:00", "F", 30);
        doc("RKD_ZB", "R4", "2026-06-05 10:00:00", "F", 40);
        doc("RKD_ZB", "R5", "2026-06-06 10:00:00", "F", 50);
        // A transfer has a sending and a receiving department in place of BMBM, so it is inserted
        // without doc().
        testdata::Insert(conn(), "DBD_ZB", {{"ID", "D1"}, {"RQ", "2026-06-05 10:00:00"}, {"DCBMBM", "01"}, {"DRBMBM", "02"},
                                            {"SH", "F"}});
        testdata::Insert(conn(), "ZZD_ZB", {{"ID", "Z1"}, {"RQ", "2026-06-05 10:00:00"}, {"BMBM", "01"}, {"SH", "F"}});
    }
    void doc(const char* table, const char* id, const char* rq, const char* sh, double zje)
    {
        testdata::Insert(conn(), table, {{"ID", id}, {"RQ", rq}, {"BMBM", "01"}, {"DWBM", "W1"}, {"SH", sh}, {"ZJE", zje}});
    }
    // Only the start date is set. June 1 lies before every document of the fixture, and the end
    // date stays as the window chose it.
    std::unique_ptr<TFormCX_FindDJ> open()
    {
        auto w = std::make_unique<TFormCX_FindDJ>(nullptr, *dm);
        w->show();
        w->DateTimePicker1->setDate(QDate(2026, 6, 1));
        return w;
    }
    // Finds a kind by the table name stored in the first cell's user data, not by its displayed
    // title; -1 if it is not offered.
    static int rowOf(TFormCX_FindDJ& w, const QString& table)
    {
        for (int r = 0; r < w.DBGridEh1->rowCount(); ++r)
            if (w.DBGridEh1->item(r, 0)->data(Qt::UserRole).toString() == table)
                return r;
        return -1;
    }
    // Moving the current cell is what selects the kind. The function returns void because
    // ASSERT_GE needs that, and a failure there leaves only this helper, not the calling test.
    static void choose(TFormCX_FindDJ& w, const QString& table)
    {
        const int r = rowOf(w, table);
        ASSERT_GE(r, 0) << table.toStdString();
        w.DBGridEh1->setCurrentCell(r, 0);
    }
    // Reads the result table in its row order, so comparisons with it check the order as well as
    // the content.
    static QStringList listed(TFormCX_FindDJ& w, const char* field = "ID")
    {
        QStringList out;
        for (int r = 0; r < w.frame->table().count(); ++r)
            out << w.frame->table().value(r, field).toString();
        return out;
    }
    // A question mark stands for a missing column, which keeps it apart from a column whose footer
    // is empty.
    static QString footer(TFormCX_FindDJ& w, const char* field)
    {
        const int i = w.DBGridEh2->columnOf(field);
        return i < 0 ? QStringLiteral("?") : w.DBGridEh2->columns()[i].footer;
    }
    // Reads the flag from the database, so a batch is judged by what was stored and not by what
    // the window still lists.
    QString state(const char* table, const char* id)
    {
        return db::scalar(conn(), QStringLiteral("select SH from %1 where ID=:id").arg(table), {{"id", id}}).toString();
    }
    // Changes the login on dm; tests call it before open(), so the new window is built under these
    // rights. Both lists hold codes in single quotes.
    void clerk(const QString& billRights, const QString& otherRights = {})
    {
        dm->LoginName = dm->OperatorCode = "clerk";
        dm->DeptRights = "'01','0101','02'";
        dm->BillRights = billRights;
        dm->OtherRights = otherRights;
    }
};

TEST_P(FindDocumentWindowTest, AKindSetsTheBoxesAndTheGridsColumns)
{
    auto w = open();
    ASSERT_GT(w->DBGridEh1->rowCount(), 20);
    EXPECT_EQ(w->DBGridEh1->horizontalHeaderItem(0)->text(), "单据类型");
    EXPECT_EQ(w->DateTimePicker2->date(), QDate(2026, 6, 30));
    EXPECT_TRUE(w->btAuditALL->isEnabled());
    struct Case {
        const char* table;
        const char* label;
        bool receiving, department, medicine, partner;
        const char* own;    // a column of the kind
        const char* other;  // one it lacks
    };
    // The order matters: each kind is chosen after a different one, so boxes and columns left over
    // from the previous kind would show.
    const Case cases[] = {
        {"DBD_ZB", "调出部门：", true, true, true, false, "DRBMMC", "BMMC"},
        {"RKD_ZB", "部    门：", false, true, true, true, "FKQZ", "DRBMMC"},
        {"FKD_ZB", "部    门：", false, true, false, true, "BJMC", "ZSL"},
        {"CLD_ZB", "部    门：", false, true, true, false, "SCPH", "DWMC"},
        {"JBD_ZB", "部    门：", false, true, false, false, "XJ1", "RQ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        // Every box is filled before the choice. A kind that uses a box keeps its text, one that
        // does not empties it: FKD_ZB clears the medicine but keeps partner W1.
        w->Edit_YPBM->setText("Y1");
        w->stYPMC->setText("阿莫西林");
        w->Edit_WLDW->setText("W1");
        w->ExtraCondition = {"Z.ZJE > :x", {{"x", 1}}};
        choose(*w, c.table);
        EXPECT_EQ(w->CurrentTable, c.table);
        EXPECT_TRUE(w->ExtraCondition.isEmpty()) << "a kind drops the condition";
        EXPECT_EQ(w->lbBM1->text(), c.label);
        EXPECT_EQ(w->lbBM2->isVisibleTo(w.get()), c.receiving);
        EXPECT_EQ(w->DBLookupComboboxEh_BM2->isVisibleTo(w.get()), c.receiving);
        EXPECT_EQ(w->DBLookupComboboxEh_BM1->isEnabled(), c.department);
        EXPECT_EQ(w->Edit_YPBM->isEnabled(), c.medicine);
        EXPECT_EQ(w->btYPBM->isEnabled(), c.medicine);
        EXPECT_EQ(w->DBLookupComboboxEh_LB->isEnabled(), c.medicine);
        EXPECT_EQ(w->Edit_YPBM->text().isEmpty(), !c.medicine);
        EXPECT_EQ(w->stYPMC->text().isEmpty(), !c.medicine);
        EXPECT_EQ(w->Edit_WLDW->isEnabled(), c.partner);
        EXPECT_EQ(w->Edit_WLDW->text().isEmpty(), !c.partner);
        EXPECT_GE(w->DBGridEh2->columnOf(c.own), 0);
        EXPECT_LT(w->DBGridEh2->columnOf(c.other), 0) << "no column of another kind stays";
        // Choosing a kind sets the columns but does not search yet.
        EXPECT_EQ(w->frame->table().count(), 0);
    }
    // The operator not the administrator: no batch.
    clerk("'RKD1'");
    // A second window is opened because the first was built for the administrator.
    auto other = open();
    EXPECT_FALSE(other->btAuditALL->isEnabled());
    EXPECT_FALSE(other->btCancelALL->isEnabled());
}

TEST_P(FindDocumentWindowTest, ASearchListsCountsAndSumsUnderTheRightsAndTheTransferRule)
{
    auto w = open();
    choose(*w, "RKD_ZB");
    w->tbHZ->click();
    EXPECT_EQ(listed(*w), (QStringList{"R1", "R2", "R3", "R4", "R5"}));
    EXPECT_EQ(footer(*w, "ID"), "5");
    EXPECT_EQ(footer(*w, "ZJE"), "150.00");
    EXPECT_EQ(listed(*w, "SHMC").at(1), "已审核");
    // Button 2 limits the list to unapproved documents, so R2 drops out and the count falls from 5
    // to 4; button 0 lifts the limit again.
    w->RadioGroup1[2]->setChecked(true);
    w->Edit_WLDW->setText("W1");
    w->tbHZ->click();
    EXPECT_EQ(listed(*w), (QStringList{"R1", "R3", "R4", "R5"}));
    EXPECT_EQ(footer(*w, "ID"), "4");
    w->RadioGroup1[0]->setChecked(true);
    w->Edit_WLDW->clear();
    w->DateTimePicker1->setDate(QDate(2026, 7, 1));
    w->DateTimePicker2->setDate(QDate(2026, 7, 31));
    w->tbHZ->click();
    EXPECT_TRUE(listed(*w).isEmpty());
    // An empty result shows a count of 0, not a blank footer.
    EXPECT_EQ(footer(*w, "ID"), "0");

    struct Case {
        const char* name;
        const char* table;
        const char* billRights;  // null: the administrator
        const char* otherRights;
        bool franchise;
        const char* sending;
        QStringList said;
        QStringList ids;
    };
    const QString refusal = "请选择具体的调出部门或调入部门！";
    // The second case expects two messages from one search: the missing right, then the demand to
    // choose a department. With department 01 as the sender, the last case passes although it
    // lacks the right and is a franchise store.
    const QList<Case> cases = {
        {"no right to see the kind", "RKD_ZB", "'DBD1'", "", false, "%",
         {"对不起，您没有该单据的[查看权]！\r\r请在[系统维护->权限设置->单据]中设置！"}, {}},
        {"every department's transfers without the right", "DBD_ZB", "'DBD1'", "", false, "%",
         {OtherRightRefusal(dm->MainConnection, "SEE_ALL_DJ"), refusal}, {}},
        {"with the right", "DBD_ZB", "'DBD1'", "'SEE_ALL_DJ'", false, "%", {}, {"D1"}},
        {"a franchise store, even the administrator", "DBD_ZB", nullptr, "", true, "%", {refusal}, {}},
        {"one side chosen needs no right", "DBD_ZB", "'DBD1'", "", true, "01", {}, {"D1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.billRights)
            clerk(c.billRights, c.otherRights);
        else
            dm->LoginName = dm->OperatorCode = "admin";
        // Set on each pass, since dm is shared by all the cases and would carry the previous value
        // over.
        dm->Settings.IsFranchiseDept = c.franchise;
        auto v = open();
        choose(*v, c.table);
        v->DBLookupComboboxEh_BM1->setCurrentIndex(v->DBLookupComboboxEh_BM1->findData(c.sending));
        // Cleared after the kind and department are chosen, so only the search's own messages are
        // compared.
        prompter.clear();
        v->tbHZ->click();
        EXPECT_EQ(prompter.texts(), c.said);
        EXPECT_EQ(listed(*v), c.ids);
    }
}

TEST_P(FindDocumentWindowTest, PartnerBoxFindsEnabledPartnersAndADoubleClickOpensTheDocument)
{
    testkit::ChildTabs tabs(*dm);
    auto w = open();
    choose(*w, "RKD_ZB");
    // By the telephone; a disabled partner is none.
    QTest::keyClicks(w->Edit_WLDW, "5550001");
    // Typed keys alone do not end the edit; the signal is sent by hand to start the lookup that
    // leaving the box would start.
    Q_EMIT w->Edit_WLDW->editingFinished();
    EXPECT_EQ(w->Edit_WLDW->text(), "W1");
    EXPECT_EQ(w->stWLDW->text(), "甲药业");
    w->Edit_WLDW->clear();
    prompter.clear();
    // This is the short code of W2, which is disabled. The box is emptied after the message,
    // unlike the medicine box, which keeps an unknown text.
    QTest::keyClicks(w->Edit_WLDW, "YYY");
    Q_EMIT w->Edit_WLDW->editingFinished();
    EXPECT_EQ(prompter.texts(), QStringList{"无符合条件的往来单位！"});
    EXPECT_EQ(w->Edit_WLDW->text(), "");
    // Put into the SQL text, this would make the condition true for every row and list all five
    // documents. As a bound value it equals no partner code, so the list is empty.
    w->Edit_WLDW->setText("W1' or '1'='1");
    w->stWLDW->setText("x");
    w->tbHZ->click();
    EXPECT_TRUE(listed(*w).isEmpty()) << "a typed code is a value";
    w->Edit_WLDW->clear();
    w->tbHZ->click();
    ASSERT_EQ(w->frame->table().count(), 5);

    // No stock-in window in this build: named.
    w->DBGridEh2->view()->setCurrentIndex(w->frame->model()->index(2, 0));
    prompter.clear();
    w->DBGridEh2DblClick();
    EXPECT_EQ(prompter.texts(), QStringList{"[采购入库单]窗口尚未提供！"});
    // Registered while the window is already open: the opener is looked up at the double click, so
    // the same row now opens, as R3 with action 0.
    testkit::FakeDocumentWindow stockIn(WindowRegistry::FindBillKind("RKD_ZB").className);
    w->DBGridEh2DblClick();
    EXPECT_EQ(stockIn.opened, QStringList{"R3/0"});
}

TEST_P(FindDocumentWindowTest, TheBatchWalksTheListedDocumentsInOrderAndGoesOnPastARefusal)
{
    testkit::ChildTabs tabs(*dm);
    StandInWindow stockIn(*dm, "RKD_ZB");
    stockIn.refused = "R3";
    auto w = open();
    choose(*w, "RKD_ZB");
    w->tbHZ->click();

    // No: nothing happens.
    prompter.answerNo();
    // After a No, the question is the only message and no document is reached.
    w->btAuditALLClick();
    EXPECT_EQ(prompter.texts(), QStringList{"您确信要执行全部审核通过吗?"});
    EXPECT_TRUE(stockIn.opened.isEmpty());
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_EQ(mb::IdNo, testkit::ScriptedPrompter::defaultAnswer(prompter.last().flags)) << "No is the default";

    prompter.clear();
    prompter.answerYes();
    w->btAuditALLClick();
    // R3 is refused in the middle, and R4 and R5 still follow.
    EXPECT_EQ(stockIn.opened, (QStringList{"R1/1", "R3/1", "R4/1", "R5/1"})) << "the approved R2 is left alone";
    // The success notices are switched off during the walk, so that no box appears for each
    // document, and the flag is on again afterwards. Refusals do not depend on it and are still
    // shown.
    EXPECT_EQ(stockIn.noticesShown, (QList<bool>{false, false, false, false}));
    EXPECT_TRUE(dm->ShowPostMessages);
    EXPECT_EQ(prompter.texts(), (QStringList{"您确信要执行全部审核通过吗?", "对不起，该单据不能审核！"}));
    EXPECT_EQ(state("RKD_ZB", "R1"), "T");
    EXPECT_EQ(state("RKD_ZB", "R3"), "F");
    EXPECT_EQ(state("RKD_ZB", "R5"), "T");
    EXPECT_EQ(listed(*w, "SHMC"), (QStringList{"已审核", "已审核", "待审核", "已审核", "已审核"})) << "searched again";
    // Painting of the grid must be on again after the walk, or the list would look frozen; it is
    // checked after the failure too.
    EXPECT_TRUE(w->DBGridEh2->updatesEnabled());

    // Unapproving, one fails where no window handles it: the walk stops there, told with its number.
    stockIn.opened.clear();
    // R3 was never approved, so it is passed over and R4 is the third document opened though it
    // stands fourth in the list. The number in the message counts the documents worked on.
    stockIn.failing = "R4";
    prompter.clear();
    prompter.answerYes();
    w->btCancelALLClick();
    EXPECT_EQ(stockIn.opened, (QStringList{"R1/2", "R2/2", "R4/2"}));
    ASSERT_EQ(prompter.count(), 2);
    EXPECT_TRUE(prompter.last().text.contains("R4")) << prompter.last().text.toStdString();
    EXPECT_TRUE(prompter.last().text.contains("第3张")) << prompter.last().text.toStdString();
    EXPECT_TRUE(prompter.last().text.contains("connection reset"));
    EXPECT_EQ(state("RKD_ZB", "R5"), "T") << "after the failure nothing more";
    EXPECT_TRUE(dm->ShowPostMessages);
    EXPECT_TRUE(w->DBGridEh2->updatesEnabled());
    // The list is searched again even after the failure: R1 and R2 have lost their approval, R3
    // never had one, R4 and R5 keep theirs.
    EXPECT_EQ(listed(*w, "SHMC"), (QStringList{"待审核", "待审核", "待审核", "已审核", "已审核"}));
}

TEST_P(FindDocumentWindowTest, TheBatchLeavesSomeKindsAloneAndNamesAMissingWindow)
{
    testkit::ChildTabs tabs(*dm);
    // With an opener registered for the kind, the untouched document cannot be put down to a
    // missing window.
    StandInWindow transfers(*dm, "ZZD_ZB");
    auto w = open();
    choose(*w, "ZZD_ZB");
    w->tbHZ->click();
    ASSERT_EQ(listed(*w), QStringList{"Z1"});
    prompter.answerYes();
    w->btAuditALLClick();
    // The question is asked and answered Yes, but for this kind no document is opened and nothing
    // else is told.
    EXPECT_EQ(prompter.texts(), QStringList{"您确信要执行全部审核通过吗?"});
    EXPECT_TRUE(transfers.opened.isEmpty());
    EXPECT_EQ(state("ZZD_ZB", "Z1"), "F");

    choose(*w, "RKD_ZB");
    w->tbHZ->click();
    prompter.clear();
    w->btAuditALLClick();
    // No question comes first: the missing window is noticed before the user is asked to confirm.
    EXPECT_EQ(prompter.texts(), QStringList{"[采购入库单]窗口尚未提供！"});
    EXPECT_EQ(state("RKD_ZB", "R1"), "F");
}

// The medicine box: none found is said and the text stays, several are offered to choose from,
// the picker button's choice fills the box; the partner button picks among suppliers.
TEST_P(FindDocumentWindowTest, TheMedicineAndPartnerBoxesFindAndPick)
{
    // Gives a second medicine whose short code begins with A, so that typing A finds two and the
    // choice is offered.
    db::exec(conn(), "INSERT INTO BM_YP (BM, MC, JP, LB, QY_FLAG) VALUES ('Y2', '阿司匹林', 'ASPL', '01', 'T')");
    auto w = open();
    choose(*w, "RKD_ZB");
    prompter.clear();
    QTest::keyClicks(w->Edit_YPBM, "QQQ");
    Q_EMIT w->Edit_YPBM->editingFinished();
    EXPECT_EQ(prompter.texts(), QStringList{"无符合条件的药品！"});
    EXPECT_EQ(w->Edit_YPBM->text(), "QQQ");
    EXPECT_EQ(w->stYPMC->text(), "");

    testkit::PickerScript matches("TFormShowYP");
    // The row counts from 0, so 1 takes the second match, Y2.
    matches.result = {{"Row", 1}};
    // The unknown text was kept in the box, and new keys would be added to it.
    w->Edit_YPBM->clear();
    QTest::keyClicks(w->Edit_YPBM, "A");
    Q_EMIT w->Edit_YPBM->editingFinished();
    EXPECT_EQ(matches.runs, 1);
    EXPECT_EQ(w->Edit_YPBM->text(), "Y2");
    EXPECT_EQ(w->stYPMC->text(), "阿司匹林");

    testkit::PickerScript drugs("TFormChoiceYP");
    drugs.act = [](Pickers::Request& r) { r.codes->append("Y1"); };
    w->btYPBM->click();
    EXPECT_EQ(drugs.runs, 1);
    EXPECT_EQ(w->Edit_YPBM->text(), "Y1");
    EXPECT_EQ(w->stYPMC->text(), "阿莫西林");

    testkit::PickerScript partners("TFormChoiceWldw");
    // The partner picker hands back code and name together, and both go straight into the boxes.
    partners.result = {{"BM", "W1"}, {"MC", "甲药业"}};
    w->btWLDW->click();
    EXPECT_EQ(partners.runs, 1);
    EXPECT_EQ(partners.args.value("Kind").toString(), "GHS");
    EXPECT_EQ(w->Edit_WLDW->text(), "W1");
    EXPECT_EQ(w->stWLDW->text(), "甲药业");
    // W1 alone would match all five documents; the medicine Y1 empties the list, because the
    // fixture stores no detail lines.
    w->tbHZ->click();
    EXPECT_EQ(listed(*w), QStringList{}) << "no line of Y1 in the fixture";
}

// 打印 and 导出 need the kind's rights; the print is A4 with the date footer; 条件 keeps the
// condition on Cancel and takes the dialog's on OK; a double click on a kind searches; under
// HideCost the cost columns are neither shown nor exported.
TEST_P(FindDocumentWindowTest, PrintExportConditionsAndHiddenCost)
{
    auto w = open();
    choose(*w, "RKD_ZB");
    Q_EMIT w->DBGridEh1->cellDoubleClicked(rowOf(*w, "RKD_ZB"), 0);
    EXPECT_EQ(listed(*w), (QStringList{"R1", "R2", "R3", "R4", "R5"})) << "a double click on the kind searches";

    bool previewed = false;
    // Prepared before the click, since the preview is modal and the click returns only after the
    // handler has closed it.
    testkit::onNextModal([&](QWidget* m) {
        previewed = true;
        static_cast<QDialog*>(m)->reject();
    });
    w->tbPrint->click();
    EXPECT_TRUE(previewed);
    EXPECT_EQ(w->frame->printOptions.PaperSize, 9);
    EXPECT_EQ(w->frame->printOptions.Title, "业务单据查找");
    EXPECT_EQ(w->frame->printOptions.FooterText, "制表日期：2026-06-30");
    testkit::cancelPendingModals();

    const SqlFilter kept{"Z.ZJE > :x", {{"x", 1}}};
    // Cancel and OK run through the same steps, and the condition is put back at the start of each
    // pass.
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        w->ExtraCondition = kept;
        // If the handler never ran, this mark would remain and the comparison after OK would fail.
        QString taken = "?";
        testkit::onNextModal([&](QWidget* m) {
            auto* d = static_cast<TFormCX_TJ*>(m);
            if (!ok) {
                d->reject();
                return;
            }
            d->accept();
            // Read after accept(), so it is the condition the dialog holds once confirmed.
            taken = d->Condition.sql;
        });
        w->tbTJClick();
        EXPECT_EQ(w->ExtraCondition.sql, ok ? taken : kept.sql);
    }
    testkit::cancelPendingModals();

    // Set before the window is opened and its columns are built.
    dm->Settings.HideCost = true;
    auto hidden = open();
    choose(*hidden, "RKD_ZB");
    hidden->tbHZ->click();
    const int zje = hidden->DBGridEh2->columnOf("ZJE");
    // The amount column must still exist; it is hidden, not removed.
    ASSERT_GE(zje, 0);
    EXPECT_FALSE(hidden->DBGridEh2->columns()[zje].visible);
    QTemporaryDir dir;
    QString error;
    // Written to a real file and read back, so the check covers what a user would receive and not
    // just the grid's settings.
    ASSERT_TRUE(hidden->frame->WriteExport(dir.filePath("find.xlsx"), error)) << error.toStdString();
    XlsxWorkbook book;
    ASSERT_TRUE(book.Open(dir.filePath("find.xlsx"), error)) << error.toStdString();
    XlsxTable sheet;
    ASSERT_TRUE(book.ReadSheet(book.SheetNames().value(0), sheet, error)) << error.toStdString();
    ASSERT_FALSE(sheet.Rows.isEmpty());
    QStringList titles;
    for (const QVariant& v : sheet.Rows[0])
        titles << v.toString();
    // Finding an ordinary title first proves that the header row was read; without it, the missing
    // cost titles would prove nothing.
    EXPECT_TRUE(titles.contains("单据编号")) << titles.join('|').toStdString();
    for (const char* cost : {"总金额", "未结算"})
        EXPECT_FALSE(titles.contains(cost)) << cost;

    // A clerk who may see stock-ins but neither print nor export them.
    clerk("'RKD1'");
    // The right RKD1 is enough to search but covers neither printing nor export, so each button
    // gives its own refusal.
    auto limited = open();
    choose(*limited, "RKD_ZB");
    limited->tbHZ->click();
    prompter.clear();
    limited->tbPrint->click();
    limited->tbDC->click();
    EXPECT_EQ(prompter.texts(), (QStringList{"对不起，您没有该单据的[打印权]！\r\r请在[系统维护->权限设置->单据]中设置！",
                                             "对不起，您没有该单据的[导出权]！\r\r请在[系统维护->权限设置->单据]中设置！"}));
}

// 条件 stands right after 汇总; the batch buttons before 退出.
TEST_P(FindDocumentWindowTest, TheToolbarKeepsItsOrder)
{
    auto w = open();
    QList<QPushButton*> buttons = w->frame->findChildren<QPushButton*>();
    // Keeps only the frame's direct children in the top row, allowing 5 pixels of difference in
    // height; buttons beside the search boxes fall out.
    buttons.removeIf([&](QPushButton* b) { return b->parentWidget() != w->frame || b->y() > w->tbHZ->y() + 5; });
    // findChildren() does not go by position on the screen, so the buttons are sorted from left to
    // right.
    std::sort(buttons.begin(), buttons.end(), [](QPushButton* a, QPushButton* b) { return a->x() < b->x(); });
    QStringList texts;
    for (QPushButton* b : buttons)
        texts << b->text();
    ASSERT_GE(texts.size(), 7);
    EXPECT_EQ(texts.mid(0, 2), (QStringList{w->tbHZ->text(), "条件[&T]"}));
    EXPECT_EQ(texts.indexOf(w->tbPrint->text()), 2);
    EXPECT_EQ(texts.last(), w->tbExit->text());
    // The button that cancels all approvals stands directly before the last one.
    EXPECT_EQ(texts.indexOf("全部取消审核"), texts.size() - 2);
}

// What opens a document is its kind's opener: a window factory alone is named as missing, for
// the double click and the batch; a kind whose dialog is its own needs no factory.
TEST_P(FindDocumentWindowTest, AKindWithoutAnOpenerIsNamedAndADialogKindNeedsNoWindow)
{
    testkit::ChildTabs tabs(*dm);
    const QString stockIn = WindowRegistry::FindBillKind("RKD_ZB").className;
    // Only the factory is registered here, without an opener.
    WindowRegistry::Register(stockIn, [](QWidget*, const QStringList&) -> QWidget* { return new QWidget; });
    auto w = open();
    choose(*w, "RKD_ZB");
    w->tbHZ->click();
    ASSERT_EQ(w->frame->table().count(), 5);
    w->DBGridEh2->view()->setCurrentIndex(w->frame->model()->index(0, 0));
    prompter.clear();
    w->DBGridEh2DblClick();
    // This answer is not used: the batch stops at the missing opener, so the second message
    // repeats the first and no question appears.
    prompter.answerYes();
    w->btAuditALLClick();
    EXPECT_EQ(prompter.texts(), (QStringList{"[采购入库单]窗口尚未提供！", "[采购入库单]窗口尚未提供！"}));
    EXPECT_EQ(state("RKD_ZB", "R1"), "F");
    WindowRegistry::Unregister(stockIn);

    testdata::Insert(conn(), "DFD_ZB", {{"ID", "P1"}, {"RQ", "2026-06-05 10:00:00"}, {"BMBM", "01"}, {"SH", "F"}});
    QStringList opened;
    // The lambda writes to the local list by reference, so the opener is removed at the end of the
    // test, while that list still exists.
    WindowRegistry::RegisterBillOpener("TFormHY_DFD", [&](QWidget* window, const QString& id, int action) {
        opened << QStringLiteral("%1/%2/%3").arg(id).arg(action).arg(window ? "window" : "none");
    });
    choose(*w, "DFD_ZB");
    w->tbHZ->click();
    ASSERT_EQ(listed(*w), QStringList{"P1"});
    w->DBGridEh2->view()->setCurrentIndex(w->frame->model()->index(0, 0));
    prompter.clear();
    w->DBGridEh2DblClick();
    prompter.answerYes();
    w->btAuditALLClick();
    // The double click passes action 0 and the batch action 1, both with a null window, because no
    // factory is registered for this kind.
    EXPECT_EQ(opened, (QStringList{"P1/0/none", "P1/1/none"})) << "the dialog kind gets the action";
    EXPECT_EQ(prompter.texts(), QStringList{"您确信要执行全部审核通过吗?"});
    WindowRegistry::UnregisterBillOpener("TFormHY_DFD");
}

}  // namespace

// Stands outside the unnamed namespace but in the same source file, where the fixture's name is
// still visible.
INSTANTIATE_BOTH_KINDS(FindDocumentWindowTest);
