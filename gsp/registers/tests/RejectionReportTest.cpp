// The drug rejection report: the three signatures in order with their messages, the sign dialog's
// department and post, withdrawals (own only, never under a later signature, the acceptance date
// kept), the state after a reload, the medicine lookup, the empty expiry and the plain-date list.
#include "GSP_YPJSBGDForm.h"

#include "ChildTabs.h"
#include "DataModuleTest.h"
#include "Modal.h"
#include "db/Db.h"
#include "ui/DataGrid.h"
#include "ui/WindowRegistry.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace gsp;

class RejectionReportTest : public testkit::DataModuleTest {
protected:
    // The base goes first because the lines after it write into its data module and its database.
    void prepare() override
    {
        DataModuleTest::prepare();
        // A fixed day that differs from the server's clock lets the tests tell the two apart: the
        // acceptance date follows the server, the first step of the expiry box follows this one.
        dm->SessionDate = QDate(2026, 6, 1);
        dm->OperatorDept = "01";
        // A signature counts as the operator's own when it bears this name, so the signer texts in
        // the tests repeat it exactly.
        dm->OperatorName = QStringLiteral("管理员");
        db::exec(conn(), "insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG) values ('01', '本店', '*', 0, '自营', 'T')");
        db::exec(conn(), "insert into BM_YP (BM, MC, GG, JXMC, SCCJ, TYMC, PZWH, GHSMC, JLDW, QY_FLAG) values "
                         "('d1', '阿莫西林胶囊', '0.25g', '胶囊', '甲厂', '阿莫西林', '国药准字H1', '乙医药公司', '盒', 'T')");
        // The sign dialog signs as whoever the step says, or is cancelled.
        WindowRegistry::Register("TFormSign", [this](QWidget* owner, const QStringList& args) -> QWidget* {
            // The arguments are joined by a slash, so department 01 and the acceptance post are
            // recorded as "01/验收岗". One entry is added per opening of the dialog.
            asked << args.join('/');
            auto* d = new QDialog(owner);
            d->setProperty("SignerCode", "E1");
            // The name is read when the dialog is created, not when the factory is registered, so
            // signer has to be set before the click that opens it.
            d->setProperty("SignerName", signer);
            return d;
        });
    }
    // The registered factory captures this fixture, so it has to leave the registry before the
    // fixture is destroyed. A later test would otherwise call into a dead object.
    void TearDown() override
    {
        WindowRegistry::Unregister("TFormSign");
        DataModuleTest::TearDown();
    }
    // Enters text as a user would: focus, select what is there, type over it, and close the entry
    // with Return. Typing nothing would leave the old text selected but present, so an empty text
    // is entered with Backspace. The assertion on a null editor leaves only this helper, not the
    // calling test.
    static void typeInto(QLineEdit* e, const QString& text)
    {
        ASSERT_NE(e, nullptr);
        e->setFocus();
        e->selectAll();
        if (text.isEmpty())
            QTest::keyClick(e, Qt::Key_Backspace);
        for (const QChar ch : text) {
            // Chinese characters have no Qt key code, so the event carries key 0 and the character
            // as its text, which is what a line edit inserts.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(e, &press);
        }
        QTest::keyClick(e, Qt::Key_Return);
    }
    // Keyboard focus needs an active window, so typing and tabbing wait here until the window has
    // become active. A failed wait is reported, but the calling test goes on.
    static void shown(QWidget& w)
    {
        w.show();
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    }
    // Presses a slot's 签字 with the sign dialog answering (empty signer: cancelled; none: it
    // must not open).
    void press(TFormGSP_YPJSBGD_Add& w, int slot, std::optional<QString> dialog)
    {
        // The argument has three states: no value sets no handler, for clicks that must end before
        // any dialog; an empty name rejects the dialog; a name accepts it with that signer.
        if (dialog) {
            signer = *dialog;
            const bool accept = !dialog->isEmpty();
            // The handler has to be installed before the click, because the click does not return
            // while a modal dialog is open.
            testkit::onNextModal([accept](QWidget* m) {
                if (accept)
                    qobject_cast<QDialog*>(m)->accept();
                else
                    qobject_cast<QDialog*>(m)->reject();
            });
        }
        w.signButton(slot)->click();
    }
    QStringList asked;
    QString signer;
};

// One window goes through the whole life of a report: refused signatures, three signatures,
// refused withdrawals, a refused save, a good save and a reload. The later parts rely on the
// signatures and opinions which the steps leave behind.
TEST_P(RejectionReportTest, TheSlotsAreSignedInOrderAndWithdrawnOnlyAboveNoLaterSignature)
{
    TFormGSP_YPJSBGD_Add w(nullptr, *dm, nullptr);
    shown(w);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("药品拒收报告单－新增"));
    // The server's day, not the session's.
    const QString today = dm->GetServerNow().date().toString("yyyy-MM-dd");
    // Were the server's day equal to the session's, the date checks that follow would pass with
    // either source, so the test stops here instead.
    ASSERT_NE(dm->GetServerNow().date(), QDate(2026, 6, 1));
    EXPECT_EQ(w.record().value("RQ1").toDate(), dm->GetServerNow().date());
    EXPECT_EQ(w.dateEdit(1)->text(), today);
    // A new report has its three buttons enabled and its opinions open. The order of signing is
    // therefore enforced when a button is clicked, not by greying out the later slots.
    for (int slot = 1; slot <= 3; ++slot) {
        EXPECT_TRUE(w.signButton(slot)->isEnabled()) << slot;
        EXPECT_FALSE(w.opinionEdit(slot)->isReadOnly()) << slot;
        EXPECT_EQ(w.signButton(slot)->property("Tag").toInt(), slot);
    }
    // The rows are run in order on the same window and cannot be rearranged: each starts from the
    // signers the one before left. "管理员//" means that slot 1 is signed and slots 2 and 3 are
    // empty. A row without a dialog also proves that the refusal comes before the dialog opens,
    // because its asked list must stay empty.
    const struct {
        const char* name;
        std::function<void()> before;
        int slot;
        std::optional<QString> dialog;
        const char* message;  // nullptr: none
        const char* signers;  // QZ1/QZ2/QZ3 afterwards
        const char* asked;    // the dialog's department and post, when it opened
    } steps[] = {
        {"no department", [&] { w.record().setValue("BMBM", QVariant()); }, 1, std::nullopt, "请先选择[部门]！", "//", nullptr},
        {"slot 2 before slot 1", [&] { w.record().setValue("BMBM", "01"); }, 2, std::nullopt, "[验收人]还没有签字！", "//", nullptr},
        {"slot 3 before slot 2", [] {}, 3, std::nullopt, "[业务部门负责人]还没有签字！", "//", nullptr},
        {"slot 1 without its opinion", [] {}, 1, std::nullopt, "请先填写[验收人处理意见]！", "//", nullptr},
        {"the dialog cancelled", [&] { typeInto(w.opinionEdit(1), QStringLiteral("拒收")); }, 1, QString(), nullptr, "//",
         "01/验收岗"},
        {"slot 1 signed", [] {}, 1, QStringLiteral("管理员"), nullptr, "管理员//", "01/验收岗"},
        {"slot 2 without its opinion", [] {}, 2, std::nullopt, "请先填写[业务部门负责人处理意见]！", "管理员//", nullptr},
        {"slot 2 signed", [&] { typeInto(w.opinionEdit(2), QStringLiteral("退货")); }, 2, QStringLiteral("管理员"), nullptr,
         "管理员/管理员/", "01/销售岗"},
        {"slot 1 withdrawn under slot 2", [] {}, 1, std::nullopt, "请先取消[业务部门负责人]的签字！", "管理员/管理员/", nullptr},
        {"slot 3 signed as another", [&] { typeInto(w.opinionEdit(3), QStringLiteral("同意")); }, 3, QStringLiteral("王五"),
         nullptr, "管理员/管理员/王五", "01/质管岗"},
        {"another's signature is not touched", [] {}, 3, std::nullopt, nullptr, "管理员/管理员/王五", nullptr},
        {"the middle withdrawn under slot 3", [] {}, 2, std::nullopt, "请先取消[质管部门负责人]的签字！", "管理员/管理员/王五",
         nullptr},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        s.before();
        // Cleared after the preparation, so that only what the click itself says and asks is
        // compared.
        prompter.clear();
        asked.clear();
        press(w, s.slot, s.dialog);
        // The whole list is compared, so a second, unexpected prompt fails the step as well.
        EXPECT_EQ(prompter.texts(), s.message ? QStringList{QString::fromUtf8(s.message)} : QStringList());
        if (s.message) {
            EXPECT_EQ(prompter.last().caption, QStringLiteral("提示："));
        }
        const QString signers = w.record().value("QZ1").toString() + "/" + w.record().value("QZ2").toString() + "/" +
                                w.record().value("QZ3").toString();
        EXPECT_EQ(signers, QString::fromUtf8(s.signers));
        EXPECT_EQ(asked, s.asked ? QStringList{QString::fromUtf8(s.asked)} : QStringList());
    }
    EXPECT_EQ(w.signerEdit(3)->text(), QStringLiteral("王五"));
    EXPECT_EQ(w.dateEdit(3)->text(), today);
    EXPECT_EQ(w.record().value("RQ2").toDate().toString("yyyy-MM-dd"), today);

    // Signatures live in the window until 保存, which checks the entries first.
    EXPECT_EQ(db::scalar(conn(), "select count(*) from GSP_YPJSBGD").toInt(), 0);
    prompter.clear();
    // Three signatures do not make the report complete: without a medicine code the save is
    // refused.
    w.btSave->click();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("请先填写[药品编码]！")});
    typeInto(qobject_cast<QLineEdit*>(w.control("YPBM")), "d1");
    // Only the code was typed. The approval number comes from the medicine, GJQY takes its GHSMC,
    // and the quantity starts at 1.
    EXPECT_EQ(w.edit("PZWH")->text(), QStringLiteral("国药准字H1"));
    EXPECT_EQ(w.edit("GJQY")->text(), QStringLiteral("乙医药公司"));
    EXPECT_EQ(w.edit("SL")->text(), "1");
    prompter.clear();
    w.btSave->click();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("保存成功！")});
    db::Query q(conn(), "select QZ1, QZ2, QZ3, YJ1, YJ3, RQ1, YXQZ, CZY, BMBM, BMMC from GSP_YPJSBGD");
    q.exec();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("管理员"));
    EXPECT_EQ(q.value(2).toString(), QStringLiteral("王五"));
    EXPECT_EQ(q.value(3).toString(), QStringLiteral("拒收"));
    EXPECT_EQ(q.value(4).toString(), QStringLiteral("同意"));
    EXPECT_EQ(db::toDateTime(q.value(5)).date().toString("yyyy-MM-dd"), today);
    // The expiry was never entered: none is stored.
    EXPECT_TRUE(q.value(6).isNull()) << q.value(6).toString().toStdString();
    EXPECT_EQ(q.value(7).toString(), QStringLiteral("管理员"));
    // The steps set only the department's code; its name was filled in to match.
    EXPECT_EQ(q.value(9).toString(), QStringLiteral("本店"));

    // Loaded again, another's slot is closed to the operator, the own ones stay open.
    w.LoadRecord(w.record().id());
    EXPECT_TRUE(w.signButton(1)->isEnabled());
    EXPECT_TRUE(w.signButton(2)->isEnabled());
    EXPECT_FALSE(w.signButton(3)->isEnabled());
    EXPECT_TRUE(w.opinionEdit(3)->isReadOnly());
    EXPECT_FALSE(w.opinionEdit(2)->isReadOnly());
    prompter.answerYes();
    w.reject();
}

// The stored report is opened through the list, as a user does it, because the question is whether
// it is still listed after its only signature is withdrawn.
TEST_P(RejectionReportTest, AnOwnWithdrawalAsksFirstAndSlotOneKeepsTheReportInItsPeriod)
{
    db::exec(conn(), "insert into GSP_YPJSBGD (BMBM, BMMC, YPBM, YPMC, SL, YJ1, QZ1, RQ1, YXQZ) values "
                     "('01', '本店', 'd1', '阿莫西林胶囊', 2, '拒收', '管理员', :rq, :yx)",
                     {{"rq", "2026-05-30 00:00:00"}, {"yx", "2027-12-31 00:00:00"}});
    testkit::ChildTabs tabs(*dm);
    auto* list = new TFormGSP_YPJSBGD_List(nullptr, *dm);
    // The period is the single day of the stored RQ1. If a withdrawal emptied that date or moved
    // it to today, the list would come back empty at the end.
    list->DateTimePicker1->setDate(QDate(2026, 5, 30));
    list->DateTimePicker2->setDate(QDate(2026, 5, 30));
    list->tbHZClick();
    ASSERT_EQ(list->rows().count(), 1);
    // Plain dates: no time in the period's texts.
    EXPECT_EQ(list->reportValue(QStringLiteral("起始日期"))->toString(), "2026-05-30");
    EXPECT_EQ(list->reportValue(QStringLiteral("截止日期"))->toString(), "2026-05-30");
    EXPECT_EQ(list->DBGridEh1->columns()[list->rows().columnIndex("QZ1")].title, QStringLiteral("验收部门|验收人"));
    EXPECT_EQ(list->lbDate->text(), QStringLiteral("验收日期："));

    bool withdrawn = false;
    QStringList said;
    // The edit window is modal, so the checks run inside this handler, which must be set before
    // tbEditClick(). What the test compares afterwards is carried out in withdrawn and said.
    testkit::onNextModal([&](QWidget* m) {
        auto* w = qobject_cast<TFormGSP_YPJSBGD_Add*>(m);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->picker("YXQZ")->date(), QDate(2027, 12, 31));
        // Without the opinion not even the own signature is withdrawn.
        typeInto(w->opinionEdit(1), "");
        prompter.clear();
        w->SignAs(1);
        said << prompter.texts();
        typeInto(w->opinionEdit(1), QStringLiteral("拒收"));
        prompter.clear();
        // Answering no leaves the signature in place; the same call answered with yes then removes
        // it.
        prompter.answerNo();
        w->SignAs(1);
        said << prompter.texts();
        EXPECT_EQ(prompter.last().caption, QStringLiteral("提示："));
        EXPECT_EQ(w->record().value("QZ1").toString(), QStringLiteral("管理员"));
        prompter.answerYes();
        w->SignAs(1);
        withdrawn = w->record().value("QZ1").toString().isEmpty();
        // The signer is gone but the date stays, and the list selects by that date.
        EXPECT_EQ(w->record().value("RQ1").toDate(), QDate(2026, 5, 30));
        EXPECT_TRUE(w->signerEdit(1)->text().isEmpty());
        prompter.clear();
        w->btSave->click();
        said << prompter.texts();
        w->reject();
    });
    list->tbEditClick();
    EXPECT_TRUE(withdrawn);
    // One text for each recorded stage: the missing opinion, the question answered with no, and
    // the save. The question answered with yes is missing here because the prompter is cleared
    // before the save.
    EXPECT_EQ(said, (QStringList{"请先填写[验收人处理意见]！", "您已签过字了。您是要打算取消签字吗?", "保存成功！"}));
    // Still listed by its acceptance date, unsigned.
    ASSERT_EQ(list->rows().count(), 1);
    EXPECT_TRUE(list->rows().value(0, "QZ1").toString().isEmpty());
    EXPECT_EQ(db::scalar(conn(), "select YJ1 from GSP_YPJSBGD").toString(), QStringLiteral("拒收"));
    list->close();
}

// The rows are stored without any opinion, so two refusals are possible at once, and the own
// signature could lead to the withdrawal question as well. The message shows which check comes
// first.
TEST_P(RejectionReportTest, AnUnsignedPreviousSlotIsNamedBeforeAnEmptyOpinionAlsoOverAnOwnSignature)
{
    // Rows stored so (by an older program, or by hand): an own signature over an unsigned slot.
    const struct {
        const char* name;
        const char* signers;  // QZ1/QZ2/QZ3
        int slot;
        const char* message;
    } cases[] = {
        {"slot 2 signed over an unsigned slot 1", "/管理员/", 2, "[验收人]还没有签字！"},
        {"slot 3 signed over an unsigned slot 2", "管理员//管理员", 3, "[业务部门负责人]还没有签字！"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Splitting keeps the empty parts, so "/管理员/" gives an empty text, the name and an empty
        // text, and the indices 0 to 2 are all there.
        const QStringList signers = QString::fromUtf8(c.signers).split('/');
        // The table must hold one row at a time, because the record is loaded by the first ID the
        // table returns.
        db::exec(conn(), "delete from GSP_YPJSBGD");
        db::exec(conn(), "insert into GSP_YPJSBGD (BMBM, BMMC, YPBM, YPMC, SL, QZ1, QZ2, QZ3, RQ1) values "
                         "('01', '本店', 'd1', '阿莫西林胶囊', 2, :q1, :q2, :q3, :rq)",
                 {{"q1", signers[0]}, {"q2", signers[1]}, {"q3", signers[2]}, {"rq", "2026-05-30 00:00:00"}});
        TFormGSP_YPJSBGD_Add w(nullptr, *dm, nullptr);
        w.LoadRecord(db::scalar(conn(), "select ID from GSP_YPJSBGD").toLongLong());
        shown(w);
        // A disabled button ignores click(), and the test would then fail for want of a message
        // without showing why.
        ASSERT_TRUE(w.signButton(c.slot)->isEnabled());
        prompter.clear();
        press(w, c.slot, std::nullopt);
        EXPECT_EQ(prompter.texts(), QStringList{QString::fromUtf8(c.message)});
        EXPECT_EQ(w.signerEdit(c.slot)->text(), QStringLiteral("管理员"));
        prompter.answerYes();
        w.reject();
    }
}

TEST_P(RejectionReportTest, TheExpiryIsEnteredFromTodayAndEmptiedByDeletingItsText)
{
    TFormGSP_YPJSBGD_Add w(nullptr, *dm, nullptr);
    shown(w);
    typeInto(qobject_cast<QLineEdit*>(w.control("YPBM")), "d1");
    QDateEdit* expiry = w.picker("YXQZ");
    ASSERT_NE(expiry, nullptr);
    // A date box always holds some date, so its minimum stands for "no date".
    const auto blank = [&] { return expiry->date() == expiry->minimumDate(); };
    const auto stored = [&] { return db::scalar(conn(), "select YXQZ from GSP_YPJSBGD"); };
    EXPECT_TRUE(blank());

    // Delete keeps it empty; the first step starts from the day, not from the box's first day.
    expiry->setFocus();
    QTest::keyClick(expiry, Qt::Key_Delete);
    EXPECT_TRUE(blank());
    QTest::keyClick(expiry, Qt::Key_Up);
    EXPECT_EQ(expiry->date(), dm->SessionDate);
    QTest::keyClick(expiry, Qt::Key_Up);
    const QDate entered = expiry->date();
    // How far the second step goes depends on the section the cursor is in, so it only has to be
    // later than the first.
    EXPECT_GT(entered, dm->SessionDate);
    prompter.clear();
    w.btSave->click();
    ASSERT_EQ(prompter.texts(), QStringList{QStringLiteral("保存成功！")});
    EXPECT_EQ(db::toDateTime(stored()).date(), entered);

    // The whole text deleted: no date again, and none stored.
    QTest::keyClick(expiry, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(expiry, Qt::Key_Backspace);
    EXPECT_TRUE(blank());
    // Emptying the box has to count as a change to the report that was just saved.
    EXPECT_TRUE(w.editing());
    prompter.clear();
    w.btSave->click();
    ASSERT_EQ(prompter.texts(), QStringList{QStringLiteral("保存成功！")});
    EXPECT_TRUE(stored().isNull()) << stored().toString().toStdString();

    // The calendar of an empty box opens on the day.
    QStyleOptionComboBox arrow;
    // The arrow has no widget of its own. Its place is asked from the style, as for an editable
    // combo box, so the click lands on it whatever style is in use.
    arrow.initFrom(expiry);
    arrow.editable = true;
    arrow.subControls = QStyle::SC_All;
    const QRect button = expiry->style()->subControlRect(QStyle::CC_ComboBox, &arrow, QStyle::SC_ComboBoxArrow, expiry);
    QTest::mouseClick(expiry, Qt::LeftButton, {}, button.center());
    QCalendarWidget* calendar = expiry->calendarWidget();
    ASSERT_TRUE(calendar->isVisible());
    EXPECT_EQ(expiry->date(), dm->SessionDate);
    EXPECT_EQ(calendar->yearShown(), dm->SessionDate.year());
    EXPECT_EQ(calendar->monthShown(), dm->SessionDate.month());
    // The calendar sits in a popup window of its own, which is hidden before the report closes.
    calendar->window()->hide();
    prompter.answerYes();
    w.reject();
}

// The expected list holds 14 entry fields, two groups of three, two buttons and the acceptance
// group of three: 25 stops. The walk starts on the first and makes 24 moves, and the two lists are
// compared whole.
TEST_P(RejectionReportTest, TabGoesThroughTheReportAndTheBusinessAndQualityGroupsThenTheButtonsAndTheAcceptanceLast)
{
    TFormGSP_YPJSBGD_Add w(nullptr, *dm, nullptr);
    shown(w);
    QList<QWidget*> expected;
    for (const char* column : {"BMBM", "YPBM", "TYMC", "YPMC", "YPGG", "JXMC", "PZWH", "JLDW", "SCCJ", "GJQY", "SCPH", "YXQZ",
                               "SL", "JSYY"})
        expected << w.control(column);
    expected << w.opinionEdit(2) << w.signerEdit(2) << w.signButton(2) << w.opinionEdit(3) << w.signerEdit(3)
             << w.signButton(3) << w.btSave << w.btExit << w.signerEdit(1) << w.opinionEdit(1) << w.signButton(1);
    w.DBLookupComboboxEh_BM->setFocus();
    QList<QWidget*> walked{QApplication::focusWidget()};
    for (int i = 1; i < expected.size(); ++i) {
        QWidget* from = QApplication::focusWidget();
        QTest::keyClick(from, Qt::Key_Tab);
        // Tab steps through a date box's sections (year, month, day) before it leaves the box.
        for (int section = 0; section < 3 && QApplication::focusWidget() == from && qobject_cast<QDateEdit*>(from); ++section)
            QTest::keyClick(from, Qt::Key_Tab);
        walked << QApplication::focusWidget();
    }
    EXPECT_EQ(walked, expected);
    // The dates of the signatures are no stops.
    for (int slot = 1; slot <= 3; ++slot)
        EXPECT_EQ(w.dateEdit(slot)->focusPolicy(), Qt::NoFocus);
    prompter.answerYes();
    w.reject();
}

TEST_P(RejectionReportTest, WithoutTheSignDialogTheUserIsToldAndNothingChanges)
{
    WindowRegistry::Unregister("TFormSign");
    TFormGSP_YPJSBGD_Add w(nullptr, *dm, nullptr);
    shown(w);
    // With the opinion filled in, the click passes the earlier checks and gets as far as opening
    // the dialog.
    typeInto(w.opinionEdit(1), QStringLiteral("拒收"));
    prompter.clear();
    w.signButton(1)->click();
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_TRUE(prompter.last().text.contains(QStringLiteral("密码签字"))) << prompter.last().text.toStdString();
    EXPECT_TRUE(w.record().value("QZ1").toString().isEmpty());
    prompter.answerYes();
    w.reject();
}

// Parameterised tests run only through an instantiation; this one covers both database kinds.
INSTANTIATE_BOTH_KINDS(RejectionReportTest);

}  // namespace
