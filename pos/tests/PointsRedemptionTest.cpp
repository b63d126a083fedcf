// The points redemption on both kinds: its posting (the member's points moved and moved back, the
// remaining points checked again under the lock, one of two approvals at once), the redemption
// window (member, points, department, save, delete, hot keys) and the history of a member's points.
#include "members/HY_DFDForm.h"
#include "members/HY_DxjfForm.h"
#include "members/PointsRedemption.h"
#include "PosWindows.h"

#include "DataModuleTest.h"
#include "FakePickers.h"
#include "LockMeeting.h"
#include "Modal.h"
#include "ThreadsBoxes.h"

#include "db/Db.h"
#include "db/RowSet.h"
#include "ui/DataGrid.h"
#include "ui/WindowRegistry.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <functional>

namespace {

using members::RedemptionKind;

class PointsRedemptionTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->OperatorName = "张三";
        dm->OperatorCode = "E1";
        dm->OperatorDept = "D1";
        dm->MachineCode = "01";
        dm->SessionDate = QDate(2024, 5, 6);
        // Handlers of the document's department and posts only.
        dm->Settings.Limit_YG = true;
        dm->Settings.Limit_GW = true;
        db::exec(conn(), "insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG) values ('D1', '总店', '*', 0, '自营', 'T'), "
                         "('D2', '分店', '*', 0, '自营', 'T')");
        db::exec(conn(), "insert into BM_YG (BM, MC, QY_FLAG, BMBM, GW) values ('E1', '王五', 'T', 'D1', '结算岗'), "
                         "('E2', '赵二', 'T', 'D2', '销售岗'), ('E3', '钱三', 'T', 'D2', '采购岗')");
        db::exec(conn(), "insert into BM_WLDW (BM, MC, JP, DWLX, LLBM, QY_FLAG, LJJF, DXJF, SYJF) values "
                         "('M1', '李四', 'LS', 3, 'D1', 'T', 230, 30, 200), ('M2', '赵六', 'ZL', 3, 'D1', 'T', 500, 0, 500), "
                         "('M3', '李五', 'LW', 3, 'D2', 'T', 0, 0, 0)");
    }
    // A stored, unapproved redemption.
    void store(const QString& id, const QString& member, double points, const QString& content = "保温杯")
    {
        db::exec(conn(), "insert into DFD_ZB (ID, RQ, BMBM, BMMC, DWBM, DWMC, DXJF, DXNR, JBRBM, JBRMC, ZDR, SH) values "
                         "(:id, :rq, 'D1', '总店', :m, '李四', :p, :c, 'E1', '王五', '张三', 'F')",
                 {{"id", id}, {"rq", QDateTime(QDate(2024, 5, 6), QTime(0, 0))}, {"m", member}, {"p", points}, {"c", content}});
    }
    std::unique_ptr<GoodsDocument> open(const QString& id)
    {
        auto d = std::make_unique<GoodsDocument>(MakeDocumentContext(*dm, nullptr), RedemptionKind());
        EXPECT_EQ(d->Load(id), GoodsDocument::LoadResult::Loaded);
        return d;
    }
    // "DXJF/SYJF/LJJF" of the member.
    QString points(const char* member)
    {
        db::Query q(conn(), "select DXJF, SYJF, LJJF from BM_WLDW where BM=:bm");
        q.bind("bm", QString(member)).exec();
        if (!q.next())
            return "none";
        return QString("%1/%2/%3").arg(q.value(0).toDouble()).arg(q.value(1).toDouble()).arg(q.value(2).toDouble());
    }
    QString state(const QString& id) { return db::scalar(conn(), "select SH from DFD_ZB where ID=:id", {{"id", id}}).toString(); }
    static void enter(QLineEdit* box, const QString& text)
    {
        box->setText(text);
        box->setModified(true);
        Q_EMIT box->editingFinished();
    }
    static void choose(QComboBox* box, const QString& code)
    {
        box->setCurrentIndex(box->findData(code));
        Q_EMIT box->activated(box->currentIndex());
    }
};

}  // namespace

// Approval moves the stored points from SYJF to DXJF and unapproval moves exactly them back;
// all the remaining points may go, a cent more is refused with nothing written (also when the
// points were spent at the till after the document was typed), and a member gone refuses both.
TEST_P(PointsRedemptionTest, ApprovalMovesThePointsAndUnapprovalMovesThemBack)
{
    const struct {
        const char* member;
        double points;
        bool approves;
        const char* approved;  // the member's DXJF/SYJF/LJJF after the approval (or still)
    } cases[] = {
        {"M1", 120, true, "150/80/230"},
        {"M2", 500, true, "500/0/500"},
        {"M2", 500.01, false, "0/500/500"},
    };
    int n = 0;
    for (const auto& c : cases) {
        const QString id = QString("F%1").arg(++n);
        SCOPED_TRACE(id.toStdString());
        const QString before = points(c.member);
        store(id, c.member, c.points);
        auto d = open(id);
        prompter.clear();
        const DocResult r = d->Approve(nullptr);
        EXPECT_EQ(r.ok, c.approves);
        EXPECT_EQ(points(c.member), c.approved);
        if (!c.approves) {
            EXPECT_EQ(prompter.texts(), QStringList{"审核通过失败！原因：[兑现积分]不能大于[剩余积分]！"})
                << prompter.texts().join('|').toStdString();
            EXPECT_EQ(state(id), "F");
            continue;
        }
        EXPECT_EQ(prompter.texts(), QStringList{"审核通过成功！"});
        EXPECT_EQ(state(id), "T");
        EXPECT_EQ(db::scalar(conn(), "select SHR from DFD_ZB where ID=:id", {{"id", id}}).toString(), "张三");
        prompter.clear();
        EXPECT_TRUE(d->Unapprove(nullptr).ok);
        EXPECT_EQ(prompter.texts(), QStringList{"取消审核成功！"});
        EXPECT_EQ(points(c.member), before);
        EXPECT_EQ(state(id), "F");
    }

    // Points spent at the till after the redemption was typed: the approval reads the row again.
    store("F9", "M1", 120);
    auto d = open("F9");
    db::exec(conn(), "update BM_WLDW set DXJF=130, SYJF=100 where BM='M1'");
    prompter.clear();
    EXPECT_FALSE(d->Approve(nullptr).ok);
    EXPECT_EQ(points("M1"), "130/100/230");
    EXPECT_EQ(state("F9"), "F");

    // A member whose row is gone.
    db::exec(conn(), "update BM_WLDW set DXJF=30, SYJF=200 where BM='M1'");
    ASSERT_TRUE(d->Approve(nullptr).ok);
    db::exec(conn(), "update BM_WLDW set BM='M1X' where BM='M1'");
    prompter.clear();
    EXPECT_FALSE(d->Unapprove(nullptr).ok);
    EXPECT_EQ(prompter.texts(), QStringList{"取消审核失败！原因：会员(M1)不存在！"}) << prompter.texts().join('|').toStdString();
    EXPECT_EQ(state("F9"), "T");
}

// Two workstations approve (then unapprove) the same redemption: one posts, the other's claim
// changes nothing and it writes nothing. One after the other on both kinds; on PostgreSQL also at
// the same moment, both waiting at the document's row.
TEST_P(PointsRedemptionTest, OfTwoApprovalsOnePosts)
{
    store("F1", "M1", 120);
    auto first = open("F1");
    auto second = open("F1");
    ASSERT_TRUE(first->Approve(nullptr).ok);
    prompter.clear();
    const DocResult lost = second->Approve(nullptr);
    EXPECT_FALSE(lost.ok);
    EXPECT_TRUE(lost.stateChanged);
    EXPECT_EQ(points("M1"), "150/80/230");
    ASSERT_TRUE(first->Unapprove(nullptr).ok);
    EXPECT_FALSE(second->Unapprove(nullptr).ok) << "it still shows the document approved";
    EXPECT_EQ(points("M1"), "30/200/230");

    if (database().kind() != db::Kind::PostgreSQL)
        return;  // a file set has no row locks to meet at
    auto work = [](bool approve) {
        return [approve](db::Connection& c) -> QString {
            DocumentContext ctx{c, "张三", "E1", "", "01", QDate(2024, 5, 6), {}, {}, {}, {}, {}};
            GoodsDocument d(ctx, RedemptionKind());
            d.Load("F1");
            const DocResult r = approve ? d.Approve(nullptr) : d.Unapprove(nullptr);
            return r.ok ? QString() : r.stateChanged ? QString("changed") : QString("failed");
        };
    };
    auto hold = [](db::Connection& c) { db::exec(c, "select SH from DFD_ZB where ID='F1' for update"); };
    testkit::ThreadsBoxes boxes;
    for (const bool approve : {true, false}) {
        SCOPED_TRACE(approve ? "approvals" : "unapprovals");
        const auto out = testkit::MeetAtHeldRow(database(), hold, work(approve), work(approve));
        // Which of the two is let through first is the server's choice under load: one posts, the
        // other is told the state changed.
        QStringList outcomes{out.first, out.second};
        outcomes.sort();
        EXPECT_EQ(outcomes.join('|'), "|changed");
        EXPECT_EQ(points("M1"), approve ? "150/80/230" : "30/200/230");
        EXPECT_EQ(state("F1"), approve ? "T" : "F");
    }
}

// Opened by number as the finder's batch opens it: action 1 approves and 2 unapproves without
// running the dialog (nobody is there to close it); 0 runs it for the user.
TEST_P(PointsRedemptionTest, OpenedByNumberApprovesAndUnapprovesUnseen)
{
    RegisterRedemptionWindow();
    store("F1", "M1", 120);
    QStringList shown;
    std::function<void(QWidget*)> closeNext = [&](QWidget* w) {
        shown << QString::fromLatin1(w->metaObject()->className());
        w->close();
        testkit::onNextModal(closeNext);
    };
    testkit::onNextModal(closeNext);
    const struct {
        int action;
        const char* state;
        const char* points;
    } steps[] = {{1, "T", "150/80/230"}, {1, "T", "150/80/230"}, {2, "F", "30/200/230"}, {2, "F", "30/200/230"}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.action);
        WindowRegistry::OpenBillForm("DFD_ZB", "F1", s.action);
        EXPECT_EQ(state("F1"), s.state);
        EXPECT_EQ(points("M1"), s.points);
        EXPECT_TRUE(shown.isEmpty()) << shown.join(' ').toStdString();
    }
    WindowRegistry::OpenBillForm("DFD_ZB", "F1", 0);
    EXPECT_EQ(shown, QStringList{"TFormHY_DFD"});
    EXPECT_EQ(state("F1"), "F");
    testkit::cancelPendingModals();
    WindowRegistry::Unregister("TFormHY_DFD");
    WindowRegistry::UnregisterBillOpener("TFormHY_DFD");
}

// The window for a member: the operator's department and handler, the member's remaining points;
// points above them refused and kept, a department's handlers and earlier contents; the save's
// three required fields in order; approved, unapproved, deleted; a delete of an approved one refused.
TEST_P(PointsRedemptionTest, TheWindowRedeemsForTheMember)
{
    store("F0", "M1", 10, "雨伞");
    db::exec(conn(), "update DFD_ZB set BMBM='D2' where ID='F0'");
    std::unique_ptr<TFormHY_DFD> d(TFormHY_DFD::CreateForMember(nullptr, *dm, "M1"));
    THY_DFDForm& w = d->form();
    GoodsDocument& doc = w.document();
    ASSERT_TRUE(doc.isOpen());
    EXPECT_TRUE(doc.isNew());
    EXPECT_EQ(doc.headerValue("DWBM").toString(), "M1");
    EXPECT_EQ(w.DBEdit_DWMC->text(), "李四");
    EXPECT_EQ(w.DBEdit_SYJF->text(), "200.00");
    EXPECT_EQ(doc.headerValue("BMBM").toString(), "D1");
    EXPECT_EQ(doc.headerValue("JBRBM").toString(), "E1");
    EXPECT_EQ(doc.headerValue("JBRMC").toString(), "王五");
    EXPECT_EQ(w.windowTitle().isEmpty() ? d->windowTitle() : w.windowTitle(), "兑现积分单");

    prompter.clear();
    enter(w.DBEdit_DXJF, "200.01");
    EXPECT_EQ(prompter.texts(), QStringList{"[兑现积分]不能大于[剩余积分]！"});
    EXPECT_EQ(doc.headerValue("DXJF").toDouble(), 0);
    enter(w.DBEdit_DXJF, "120");
    EXPECT_EQ(doc.headerValue("DXJF").toDouble(), 120);
    EXPECT_EQ(w.DBEdit_DXJF->text(), "120.00");

    // Another department: its sales and settlement handlers only, its earlier contents.
    choose(w.cbBM, "D2");
    EXPECT_EQ(doc.headerValue("BMBM").toString(), "D2");
    EXPECT_EQ(doc.headerValue("JBRBM").toString(), "");
    EXPECT_EQ(w.cbJBR->count(), 1);
    EXPECT_GE(w.cbJBR->findData("E2"), 0);
    EXPECT_EQ(w.DBComboBox_DXNR->count(), 1);
    EXPECT_EQ(w.DBComboBox_DXNR->itemText(0), "雨伞");
    prompter.clear();
    w.tbSaveClick();
    EXPECT_EQ(prompter.texts(), QStringList{"请先填写[经办人]！"});
    choose(w.cbJBR, "E2");
    w.DBComboBox_DXNR->setCurrentText("保温杯");
    prompter.clear();
    w.tbSaveClick();
    EXPECT_EQ(prompter.texts(), QStringList{"保存成功！"});
    const QString id = doc.currentId();
    {
        // Read whole, so no read of the test's own stays open over the approval (SQLite's snapshot).
        db::Query q(conn(), "select DWBM, DWMC, DXJF, DXNR, BMBM, BMMC, JBRBM, JBRMC, ZDR, SHR, SH from DFD_ZB where ID=:id");
        q.bind("id", id).exec();
        ASSERT_TRUE(q.next());
        QStringList stored;
        for (int i = 0; i < 11; ++i)
            stored << q.value(i).toString();
        EXPECT_EQ(stored.join('/'), "M1/李四/120/保温杯/D2/分店/E2/赵二/张三//F");
        EXPECT_FALSE(q.next());
    }

    prompter.clear();
    w.btOKClick();
    EXPECT_EQ(prompter.texts(), QStringList{"审核通过成功！"}) << prompter.texts().join('|').toStdString();
    EXPECT_EQ(points("M1"), "150/80/230");
    EXPECT_EQ(w.DBEdit_SYJF->text(), "80.00") << "the member as the approval left it";
    EXPECT_FALSE(w.btOK->isEnabled());
    EXPECT_TRUE(w.btNotOK->isEnabled());
    EXPECT_FALSE(w.DBEdit_DXJF->isEnabled());
    prompter.clear();
    w.tbDeleteClick();
    EXPECT_EQ(prompter.texts(), QStringList{"该单已审核通过，不能删除！"});
    w.btNotOKClick();
    EXPECT_EQ(points("M1"), "30/200/230");
    prompter.clear();
    prompter.answerYes();
    w.tbDeleteClick();
    EXPECT_EQ(prompter.texts(), (QStringList{"您确信要删除该单吗?", "删除成功！"}));
    EXPECT_EQ(db::scalar(conn(), "select count(*) from DFD_ZB where ID=:id", {{"id", id}}).toInt(), 0);
}

// The member typed: by code or initials, several to choose from, none with the notice.
TEST_P(PointsRedemptionTest, TheMemberIsTypedByCodeOrInitials)
{
    std::unique_ptr<TFormHY_DFD> d(TFormHY_DFD::CreateWithID(nullptr, *dm, QString()));
    THY_DFDForm& w = d->form();
    ASSERT_TRUE(w.document().isOpen());
    enter(w.DBEdit_DW, "M2");
    EXPECT_EQ(w.document().headerValue("DWMC").toString(), "赵六");
    EXPECT_EQ(w.DBEdit_SYJF->text(), "500.00");
    prompter.clear();
    enter(w.DBEdit_DW, "QQ");
    EXPECT_EQ(prompter.texts(), QStringList{"无符合条件的往来单位！"});
    EXPECT_EQ(w.document().headerValue("DWBM").toString(), "");
    // "L" is in LS, ZL and LW: the picker of the matches takes the third.
    testkit::PickerScript picker("TFormShowWLDW");
    picker.result = {{"Row", 2}};
    enter(w.DBEdit_DW, "L");
    EXPECT_EQ(picker.runs, 1);
    EXPECT_EQ(w.document().headerValue("DWBM").toString(), "M3");
    EXPECT_EQ(w.DBEdit_DWMC->text(), "李五");
}

// The hot-key commands: the number box and the adjacent documents always; the member, note, date,
// department and handler only while unapproved; any other number does nothing.
TEST_P(PointsRedemptionTest, HotKeyCommandsFollowTheState)
{
    store("F1", "M1", 120);
    std::unique_ptr<TFormHY_DFD> d(TFormHY_DFD::CreateWithID(nullptr, *dm, "F1"));
    THY_DFDForm& w = d->form();
    d->show();
    ASSERT_TRUE(w.document().isOpen());
    const struct {
        int command;
        QWidget* target;
    } focus[] = {{101, w.Edit_ID}, {352, w.Edit_BZ}, {102, w.DateRQ}, {111, w.cbBM}, {121, w.DBEdit_DW}, {161, w.cbJBR}};
    for (const bool approved : {false, true}) {
        SCOPED_TRACE(approved ? "approved" : "unapproved");
        if (approved) {
            prompter.clear();
            w.btOKClick();
            ASSERT_TRUE(w.document().approved()) << prompter.texts().join('|').toStdString();
        }
        for (const auto& f : focus) {
            SCOPED_TRACE(f.command);
            w.btDxjf->setFocus();
            EXPECT_TRUE(w.RunCommand(f.command));
            const bool moves = f.command == 101 || !approved;
            EXPECT_EQ(d->focusWidget(), moves ? f.target : static_cast<QWidget*>(w.btDxjf));
        }
        w.btDxjf->setFocus();
        EXPECT_TRUE(w.RunCommand(361)) << "a command of the goods documents, not of this one";
        EXPECT_EQ(d->focusWidget(), w.btDxjf);
    }
    prompter.clear();
    EXPECT_TRUE(w.RunCommand(501));
    EXPECT_TRUE(prompter.texts().isEmpty()) << "no second approval";
    EXPECT_EQ(points("M1"), "150/80/230");
}

// The history of a member who paid 50 points on a sale and redeemed 100: both, by date, and 150.
TEST_P(PointsRedemptionTest, TheHistoryListsEveryUseOfThePoints)
{
    db::exec(conn(), "insert into XSD_ZB (ID, RQ, DWBM, SH, DXJF, JBRMC, BZ) values "
                     "('X1', :d1, 'M1', 'T', 50, '王五', ''), ('X2', :d1, 'M1', 'T', 0, '王五', ''), "
                     "('X3', :d1, 'M1', 'F', 40, '王五', '')",
             {{"d1", QDateTime(QDate(2024, 5, 7), QTime(10, 0))}});
    store("F1", "M1", 100);
    store("F2", "M1", 7);
    ASSERT_TRUE(open("F1")->Approve(nullptr).ok);
    const QList<members::PointsUse> uses = members::PointsHistory(conn(), "M1");
    QStringList shown;
    for (const members::PointsUse& u : uses)
        shown << u.RQ.toString("MM-dd") + ' ' + u.LX + ' ' + u.ID + ' ' + QString::number(u.DXJF) + ' ' + u.DXNR;
    EXPECT_EQ(shown, (QStringList{"05-06 兑现积分单 F1 100 保温杯", "05-07 销售出库单 X1 50 用积分兑换现金"}));

    TFormHY_Dxjf history(nullptr, *dm, "M1", "李四");
    EXPECT_EQ(history.windowTitle(), "兑现积分历程 - 李四");
    QAbstractItemModel* m = history.DBGridEh1->view()->model();
    ASSERT_EQ(m->rowCount(), 3);
    QStringList last;
    for (int c = 0; c < m->columnCount(); ++c)
        last << m->index(2, c).data().toString();
    EXPECT_TRUE(last.contains("合  计")) << last.join('|').toStdString();
    EXPECT_TRUE(last.contains("150") || last.contains("150.00")) << last.join('|').toStdString();
}

INSTANTIATE_BOTH_KINDS(PointsRedemptionTest);
