// The remote review queue driven as a user drives it: what a new window lists, the buttons of the
// current row, submit and accept with a lost claim, the review in both modes, the delete, the
// header edit by double click, the poll's reminder, and the windows it cannot find.
#include "XS_CF_ManagerForm.h"

#include "XS_CF_Audit1Form.h"
#include "XS_CF_EditForm.h"

#include "DataModuleTest.h"
#include "FakePickers.h"
#include "GridTitles.h"
#include "Modal.h"
#include "base/IniFile.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "devices/SoundPlayer.h"
#include "ui/DataGrid.h"

#include <QApplication>
#include <QBrush>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace {

using namespace clinic;

class ReviewQueueWindowTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->OperatorName = "张三";
        dm->OperatorCode = "Y1";
        dm->SessionDate = QDate(2024, 5, 6);
        sql("insert into BM_BM (BM, MC, FL, LX, QY_FLAG) values ('01', '一店', '*', '自营', 'T'), "
            "('02', '二店', '*', '自营', 'T')");
        sql("insert into BM_YG (BM, MC, BMBM, GW, ZC, GJBM, QY_FLAG) values ('Y1', '张三', '01', '处方审核岗', '执业药师', "
            "'G-ZS', 'T')");
        mode(0);
    }
    void sql(const QString& statement) { db::exec(conn(), statement); }
    // A clerk of department 01 who may edit prescription headers.
    void asClerk()
    {
        dm->LoginName = "zs";
        dm->DeptRights = "'01'";
        dm->OtherRights = "'CFTZ'";
    }
    void mode(int reviewMode) { dm->IniDefault->WriteInteger("CFD", "SFLX", reviewMode); }
    void store(const QString& id, const QString& sfzt, const QTime& at, const char* dept = "01", const char* zdr = "张三",
               const char* type = "普通")
    {
        db::exec(conn(), "insert into CFD_ZB (ID, ZDR, SH, YY, SFZT, XM, BMBM, RQ, CFLX) values (:id, :zdr, 'F', 'F', :sfzt, "
                         "'病人', :bm, :rq, :lx)",
                 {{"id", id}, {"zdr", zdr}, {"sfzt", sfzt}, {"bm", dept}, {"rq", QDateTime(dm->SessionDate, at)}, {"lx", type}});
        db::exec(conn(), "insert into CFD_MX (ID, XH, NB, YPBM, YPMC, ZL) values (:id, 1, 1, 'Y', '药', 1)", {{"id", id}});
    }
    QString stored(const QString& id, const char* column = "SFZT")
    {
        return db::scalar(conn(), QString("select %1 from CFD_ZB where ID=:id").arg(column), {{"id", id}}).toString();
    }
    std::unique_ptr<TFormXS_CF_Manager> open()
    {
        auto w = std::make_unique<TFormXS_CF_Manager>(nullptr, *dm);
        w->setSoundPlayer(player);
        w->show();
        return w;
    }
    static QStringList ids(TFormXS_CF_Manager& w)
    {
        QStringList list;
        for (int r = 0; r < w.list().count(); ++r)
            list << w.list().value(r, "ID").toString();
        return list;
    }
    static void standOn(TFormXS_CF_Manager& w, const QString& id)
    {
        for (int r = 0; r < w.list().count(); ++r)
            if (w.list().value(r, "ID").toString() == id)
                w.setCurrentRow(r);
    }
    std::shared_ptr<devices::RecordingSoundPlayer> player = std::make_shared<devices::RecordingSoundPlayer>();
};

// Today's prescriptions of every permitted department and state, oldest first, the last current;
// the state's name, red for returned ones; the buttons follow the row.
TEST_P(ReviewQueueWindowTest, ANewWindowListsTodayAndFollowsTheRow)
{
    store("B", "5", QTime(10, 0), "02");
    store("A", "1", QTime(9, 0));
    store("C", "2", QTime(11, 0));
    store("X", "0", QTime(8, 0));
    db::exec(conn(), "insert into CFD_ZB (ID, SFZT, RQ) values ('Y', '1', :rq)", {{"rq", QDateTime(QDate(2024, 5, 5), QTime(9, 0))}});
    auto w = open();
    EXPECT_EQ(ids(*w), (QStringList{"X", "A", "B", "C"}));
    EXPECT_EQ(w->LastSeenTime, QDateTime(dm->SessionDate, QTime(11, 0)));
    EXPECT_EQ(w->currentRow(), 3);
    EXPECT_EQ(w->list().value(2, "ZTMC").toString(), "审方退回");
    EXPECT_EQ(w->list().value(0, "ZTMC").toString(), "");
    // Each title over its own field, in the queue's order, the dates with their time.
    {
        DataGrid& grid = *w->DBGridEh1;
        cliniclists::ExpectShownInOrder(
            grid,
            {{"ID", "处方单号"}, {"RQ", "开方日期"}, {"SFRQ", "审方日期"}, {"ZTMC", "审方状态"}, {"PZ", "药师批注"},
             {"XM", "姓名"}, {"XB", "性别"}, {"NL", "年龄"}, {"DZ", "家庭住址"}, {"DH", "联系电话"},
             {"CFLY", "处方来源"}, {"CFLX", "处方类型"}, {"BMMC", "部门"}, {"CFYS", "处方医师"}, {"SFYS", "审方药师"},
             {"GJBM", "执业药师国家编码"}, {"ZDR", "制单人"}, {"YJ", "永久处方"}, {"BZ", "备注"}},
            {"SFZT", "BMBM", "SH", "YY"});
        EXPECT_EQ(grid.cellText(grid.view()->model()->index(1, grid.columnOf("RQ"))), "2024-05-06 09:00:00");
    }
    const QAbstractItemModel* m = w->DBGridEh1->view()->model();
    EXPECT_EQ(m->data(m->index(2, 0), Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::red));
    EXPECT_NE(m->data(m->index(1, 0), Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::red));
    struct Expect {
        const char* id;
        bool submit, accept, audit, remove;
        const char* caption;
    };
    const Expect rows[] = {{"C", false, true, false, true, "调阅[&L]"},
                           {"A", true, false, false, true, "编辑[&M]"},
                           {"X", false, false, false, false, "编辑[&M]"}};
    for (const Expect& e : rows) {
        standOn(*w, e.id);
        EXPECT_EQ(w->btSubmit->isEnabled(), e.submit) << e.id;
        EXPECT_EQ(w->btAccept->isEnabled(), e.accept) << e.id;
        EXPECT_EQ(w->btAudit->isEnabled(), e.audit) << e.id;
        EXPECT_EQ(w->btDelete->isEnabled(), e.remove) << e.id;
        EXPECT_EQ(w->btModify->text(), QString(e.caption)) << e.id;
    }
    // The conditions narrow; the quick filter works on the rows read and a retrieval clears it.
    w->RB[5]->click();
    w->btRetrieve->click();
    EXPECT_EQ(ids(*w), QStringList{"B"});
    w->RB[0]->click();
    w->Edit_BillNo->setText("A");
    w->btRetrieve->click();
    EXPECT_EQ(ids(*w), QStringList{"A"});
    w->Edit_BillNo->clear();
    w->btRetrieve->click();
    QTest::keyClick(w.get(), Qt::Key_F3);
    EXPECT_EQ(w->focusWidget(), w->Edit_Filter);
    QTest::keyClicks(w->Edit_Filter, "c");
    EXPECT_EQ(ids(*w), QStringList{"C"});
    w->btRetrieve->click();
    EXPECT_EQ(w->Edit_Filter->text(), "");
    EXPECT_EQ(ids(*w).size(), 4);
}

// Submit and accept from the buttons; a claim lost to another workstation is told and the list
// shows the other's state. Submitting leaves SH.
TEST_P(ReviewQueueWindowTest, SubmitAndAcceptWithALostClaim)
{
    store("A", "1", QTime(9, 0));
    store("C", "2", QTime(11, 0));
    auto w = open();
    standOn(*w, "A");
    w->btSubmit->click();
    EXPECT_EQ(prompter.texts(), QStringList{"【提交处方】成功！"});
    EXPECT_EQ(stored("A"), "2");
    EXPECT_EQ(stored("A", "SH"), "F");
    EXPECT_EQ(w->list().value(w->currentRow(), "ID").toString(), "A") << "back on the row";
    standOn(*w, "C");
    sql("update CFD_ZB set SFZT='3', SFYS='别人' where ID='C'");  // the other workstation accepted it
    prompter.clear();
    w->btAccept->click();
    EXPECT_EQ(prompter.texts(), QStringList{"【接收处方】失败，原因：审方状态已改变！"});
    EXPECT_EQ(stored("C", "SFYS"), "别人");
    EXPECT_EQ(w->list().value(w->currentRow(), "SFZT").toString(), "3");
    standOn(*w, "A");
    prompter.clear();
    w->btAccept->click();
    EXPECT_EQ(prompter.texts(), QStringList{"【接收处方】成功！"});
    EXPECT_EQ(stored("A", "SFYS"), "张三");
}

// Remote review: the post and the title are checked first; then the prescription window in its
// review mode. A missing window is named.
TEST_P(ReviewQueueWindowTest, RemoteReviewChecksThenOpensThePrescriptionWindow)
{
    store("A", "3", QTime(9, 0), "01", "张三", "中药饮片");
    store("B", "3", QTime(10, 0));
    auto w = open();
    standOn(*w, "A");
    w->btAudit->click();
    EXPECT_EQ(prompter.texts(), QStringList{"您在[基础资料->员工资料]中的[职称]是[执业药师]，不能审核中药处方！"});
    standOn(*w, "B");
    prompter.clear();
    w->btAudit->click();
    EXPECT_EQ(prompter.texts(), QStringList{"[处方单]窗口尚未提供！"});
    {
        testkit::PickerScript window("TFormXS_CF_Add");
        prompter.clear();
        w->btAudit->click();
        EXPECT_EQ(window.runs, 1);
        EXPECT_EQ(window.args.value("ID").toString(), "B");
        EXPECT_EQ(window.args.value("Mode").toInt(), 1);
        EXPECT_TRUE(prompter.texts().isEmpty());
    }
    sql("update BM_YG set GW='营业员' where BM='Y1'");
    auto other = open();
    standOn(*other, "B");
    prompter.clear();
    other->btAudit->click();
    EXPECT_EQ(prompter.texts(), QStringList{"您在[基础资料->员工资料]中的[岗位]不是[处方审核岗]，不能审方！"});
}

// On-site review: the dialog's result stored over the state shown, with the operator's own code;
// a state changed meanwhile is told and nothing is written.
TEST_P(ReviewQueueWindowTest, OnSiteReviewIsAClaimOnTheShownState)
{
    mode(1);
    store("A", "1", QTime(9, 0));
    store("B", "1", QTime(10, 0));
    auto w = open();
    auto approve = [](QWidget* d) {
        auto* dialog = qobject_cast<TFormXS_CF_Audit1*>(d);
        ASSERT_TRUE(dialog);
        dialog->ReviewerName = "钱药师";
        dialog->ReviewResult = "4";
        dialog->ReviewNote = "同意";
        dialog->accept();
    };
    standOn(*w, "A");
    EXPECT_TRUE(w->btAudit->isEnabled());
    EXPECT_FALSE(w->btSubmit->isEnabled());
    testkit::onNextModal(approve);
    w->btAudit->click();
    EXPECT_EQ(stored("A"), "4");
    EXPECT_EQ(stored("A", "SH"), "T");
    EXPECT_EQ(stored("A", "SFYS"), "钱药师");
    EXPECT_EQ(stored("A", "GJBM"), "G-ZS");
    EXPECT_EQ(stored("A", "PZ"), "同意");
    standOn(*w, "B");
    sql("update CFD_ZB set SFZT='5' where ID='B'");
    prompter.clear();
    testkit::onNextModal(approve);
    w->btAudit->click();
    EXPECT_EQ(prompter.texts(), QStringList{"【审方】失败，原因：审方状态已改变！"});
    EXPECT_EQ(stored("B", "SH"), "F");
    EXPECT_EQ(stored("B", "SFYS"), "");
}

// Delete: the maker (or admin) answers the question; lines and header go, the row leaves the list.
TEST_P(ReviewQueueWindowTest, DeleteAsksThenRemovesTheRow)
{
    store("A", "1", QTime(9, 0));
    store("B", "1", QTime(10, 0), "01", "李四");
    store("C", "1", QTime(11, 0));
    asClerk();
    auto w = open();
    standOn(*w, "B");
    w->btDelete->click();
    EXPECT_EQ(prompter.texts(), QStringList{"该处方非您本人录入，不能删除！"});
    standOn(*w, "C");
    prompter.clear();
    prompter.answerNo();
    w->btDelete->click();
    EXPECT_EQ(stored("C"), "1");
    prompter.clear();
    sql("update CFD_ZB set YY='T' where ID='C'");  // a sale linked it meanwhile
    prompter.answerYes();
    w->btDelete->click();
    EXPECT_EQ(prompter.texts(), (QStringList{"您确信要删除当前行吗?", "该处方已被销售单引用，不能删除！"}));
    EXPECT_EQ(ids(*w), (QStringList{"A", "B", "C"}));
    standOn(*w, "A");
    prompter.clear();
    prompter.answerYes();
    w->btDelete->click();
    EXPECT_EQ(ids(*w), (QStringList{"B", "C"}));
    EXPECT_EQ(db::scalar(conn(), "select count(*) from CFD_MX where ID='A'").toInt(), 0);
}

// The poll: its interval from the options, the reminder while a newer submitted prescription
// exists, silent again after a retrieval showed it.
TEST_P(ReviewQueueWindowTest, ThePollRemindsUntilARetrieval)
{
    QDir(dm->ProgramFolder).mkpath("Sound");
    const QString sound = QDir(dm->ProgramFolder).filePath("Sound/你有新的处方了1.wav");
    QFile f(sound);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("RIFF");
    f.close();
    store("A", "2", QTime(9, 0));
    auto w = open();
    EXPECT_FALSE(w->Timer1->isActive()) << "no interval set";
    dm->IniDefault->WriteInteger("CFD", "JGSJ", 30);
    w->LoadReviewOptions();
    EXPECT_TRUE(w->Timer1->isActive());
    EXPECT_EQ(w->Timer1->interval(), 30000);
    w->Timer1Timer();
    EXPECT_TRUE(player->played().isEmpty()) << "the one listed is not new";
    store("B", "2", QTime(10, 0));
    w->Timer1Timer();
    w->Timer1Timer();
    EXPECT_EQ(player->played(), (QStringList{sound, sound}));
    w->btRetrieve->click();
    w->Timer1Timer();
    EXPECT_EQ(player->played().size(), 2);
    dm->IniDefault->WriteInteger("CFD", "JGSJ", 0);
    w->LoadReviewOptions();
    EXPECT_FALSE(w->Timer1->isActive());
    // Beyond what the timer's milliseconds hold: once a day.
    dm->IniDefault->WriteInteger("CFD", "JGSJ", 3000000);
    w->LoadReviewOptions();
    EXPECT_TRUE(w->Timer1->isActive());
    EXPECT_EQ(w->Timer1->interval(), 86400 * 1000);
}

// Without the right CFTZ the operator is told once and a double click edits nothing; with it the
// header window opens for the row. 配置 without its window says so.
TEST_P(ReviewQueueWindowTest, HeaderEditRightAndMissingOptions)
{
    store("A", "1", QTime(9, 0));
    dm->LoginName = "zs";
    dm->DeptRights = "'01'";
    auto w = open();
    ASSERT_EQ(prompter.texts().size(), 1);
    EXPECT_TRUE(prompter.texts().front().startsWith("对不起，您没有["));
    EXPECT_EQ(w->DBGridEh1->toolTip(), "");
    w->DBGridEh1DblClick();  // nothing opens: a modal would fail the test run
    prompter.clear();
    w->btOption->click();
    EXPECT_EQ(prompter.texts(), QStringList{"[选项配置]窗口尚未提供！"});

    dm->OtherRights = "'CFTZ'";
    prompter.clear();
    auto right = open();
    EXPECT_TRUE(prompter.texts().isEmpty());
    QString opened;
    testkit::onNextModal([&](QWidget* d) {
        auto* edit = qobject_cast<TFormXS_CF_Edit*>(d);
        ASSERT_TRUE(edit);
        opened = edit->DBEdit_ID->text();
        // The one pharmacist of the department was filled in: leaving asks.
        prompter.answerYes();
        edit->reject();
    });
    right->DBGridEh1DblClick();
    EXPECT_EQ(opened, "A");
}

// The veterinary edition lists owners and opens its own prescription window for 新增, 编辑 and 审方.
TEST_P(ReviewQueueWindowTest, TheVeterinaryEditionOpensItsOwnWindow)
{
    dm->ProductTitle = "兽药店管理系统";
    store("A", "3", QTime(9, 0));
    testkit::PickerScript window("TFormXS_CF_Add_SY");
    auto w = open();
    DataGrid& grid = *w->DBGridEh1;
    for (const char* hidden : {"XB", "NL", "DZ"}) {
        EXPECT_FALSE(grid.columns()[grid.columnOf(hidden)].visible) << hidden;
        EXPECT_TRUE(grid.view()->isColumnHidden(grid.columnOf(hidden))) << hidden;
    }
    EXPECT_EQ(grid.columns()[grid.columnOf("XM")].title, "畜主姓名");
    EXPECT_FALSE(grid.view()->isColumnHidden(grid.columnOf("XM")));
    EXPECT_EQ(grid.view()->model()->headerData(grid.columnOf("XM"), Qt::Horizontal).toString(), "畜主姓名");
    w->btAdd->click();
    EXPECT_EQ(window.args.value("ID").toString(), "");
    EXPECT_EQ(window.args.value("Mode").toInt(), 0);
    w->btModify->click();
    EXPECT_EQ(window.args.value("ID").toString(), "A");
    w->btAudit->click();
    EXPECT_EQ(window.args.value("Mode").toInt(), 1);
    EXPECT_EQ(window.runs, 3);
}

// A statement the database refuses: the action's heading and the database's words, once.
TEST_P(ReviewQueueWindowTest, ADatabaseRefusalIsToldUnderTheActionsHeading)
{
    store("A", "1", QTime(9, 0));
    store("C", "2", QTime(11, 0));
    store("D", "1", QTime(12, 0));
    if (GetParam() == db::Kind::SQLite) {
        db::exec(conn(), "CREATE TRIGGER refuse BEFORE UPDATE ON CFD_ZB BEGIN SELECT RAISE(ABORT, 'refused here'); END");
    } else {
        conn().execute("CREATE FUNCTION refuse() RETURNS trigger AS $$BEGIN RAISE EXCEPTION 'refused here'; END$$ "
                       "LANGUAGE plpgsql");
        conn().execute("CREATE TRIGGER refuse BEFORE UPDATE ON CFD_ZB FOR EACH ROW EXECUTE FUNCTION refuse()");
    }
    auto remote = open();
    mode(1);
    auto onSite = open();
    struct Case {
        TFormXS_CF_Manager* w;
        const char* id;
        QPushButton* TFormXS_CF_Manager::*button;
        const char* heading;
    };
    const Case cases[] = {{remote.get(), "A", &TFormXS_CF_Manager::btSubmit, "【提交处方】失败，原因："},
                          {remote.get(), "C", &TFormXS_CF_Manager::btAccept, "【接收处方】失败，原因："},
                          {onSite.get(), "D", &TFormXS_CF_Manager::btAudit, "【审方】失败，原因："}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heading);
        standOn(*c.w, c.id);
        prompter.clear();
        if (c.button == &TFormXS_CF_Manager::btAudit)
            testkit::onNextModal([](QWidget* d) {
                auto* dialog = qobject_cast<TFormXS_CF_Audit1*>(d);
                ASSERT_TRUE(dialog);
                dialog->ReviewerName = "钱药师";
                dialog->ReviewResult = "4";
                dialog->accept();
            });
        (c.w->*c.button)->click();
        ASSERT_EQ(prompter.count(), 1);
        const QString told = prompter.last().text;
        EXPECT_TRUE(told.startsWith(c.heading)) << told.toStdString();
        EXPECT_TRUE(told.contains("refused here")) << told.toStdString();
        EXPECT_EQ(told.count("失败"), 1) << told.toStdString();
    }
    EXPECT_EQ(stored("A"), "1");
    EXPECT_EQ(stored("C"), "2");
    EXPECT_EQ(stored("D"), "1");
}

// A review mode the queue does not know: 审方 stays offered for an accepted prescription, as the
// table of states says, and opens nothing.
TEST_P(ReviewQueueWindowTest, AnUnknownReviewModeOpensNothing)
{
    mode(2);
    store("A", "3", QTime(9, 0));
    auto w = open();
    standOn(*w, "A");
    EXPECT_TRUE(w->btAudit->isEnabled());
    prompter.clear();
    w->btAudit->click();  // a window or a dialog would fail the run
    EXPECT_TRUE(prompter.texts().isEmpty());
    EXPECT_EQ(stored("A"), "3");
}

// A prescription deleted by another workstation: its header edit says so instead of an empty
// window, and the list no longer shows it.
TEST_P(ReviewQueueWindowTest, HeaderEditOfADeletedPrescription)
{
    store("A", "1", QTime(9, 0));
    store("B", "1", QTime(10, 0));
    asClerk();
    auto w = open();
    standOn(*w, "B");
    sql("delete from CFD_MX where ID='B'");
    sql("delete from CFD_ZB where ID='B'");
    prompter.clear();
    w->DBGridEh1DblClick();  // an empty modal window would fail the run
    EXPECT_EQ(prompter.texts(), QStringList{"单据已被其他用户修改或删除。"});
    EXPECT_EQ(ids(*w), QStringList{"A"});
}

INSTANTIATE_BOTH_KINDS(ReviewQueueWindowTest);

}  // namespace
