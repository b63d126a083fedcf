// The attendance clock on both kinds, its time handed in by the test: the status and the hours and
// minutes of a sign-in or sign-out against its shift, the repeated sign-in, leave and absence
// without a finger, the employee by code or login name, the default shift by the nearest time, a
// window left open over midnight, a finger that does not match; two workstations signing one
// employee in at once; and the shift window.
#include "attendance/Attendance.h"
#include "attendance/KQ_BCForm.h"
#include "attendance/KQ_MainForm.h"

#include "DataModuleTest.h"
#include "FakeFerrox.h"
#include "LockMeeting.h"
#include "Modal.h"
#include "db/Db.h"
#include "session/DMForm.h"
#include "OpenedUrls.h"
#include "print/PreviewForm.h"
#include "ui/DataGrid.h"
#include "ui/WindowRegistry.h"
#include "ui/XlsxReader.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

#include <memory>
#include <stdexcept>

namespace {

const QDate kDay(2026, 6, 1);
const QString kTemplate = QStringLiteral("0123456789ABCDEF");

QDateTime at(int h, int m, int s, const QDate& day = kDay) { return QDateTime(day, QTime(h, m, s)); }

class AttendanceTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        FormDM = dm.get();
        dm->OperatorName = QStringLiteral("张三");
        dm->IniDefault->WriteString(QStringLiteral("Public"), QStringLiteral("Fingerprint"), QStringLiteral("设备(2)"));
        ferrox = std::make_unique<testkit::FakeFerrox>(folder.path());
        ferrox->control({QStringLiteral("verify=1")});
        db::exec(conn(), "INSERT INTO BM_BM (BM, MC, FL, CC, LX, QY_FLAG) VALUES ('01', '门店一部', '*', 0, '自营', 'T')");
        employee("0101", "王五", "ww", "T", kTemplate);
        employee("0102", "赵六", "zl", "F", kTemplate);
        shift("1", "早班", "08:30", "18:00");
    }
    void TearDown() override
    {
        window.reset();
        FormDM = nullptr;
        DataModuleTest::TearDown();
    }
    void employee(const char* code, const char* name, const char* login, const char* enabled, const QString& finger)
    {
        db::exec(conn(),
                 "INSERT INTO BM_YG (BM, MC, DLMC, BMBM, QY_FLAG, Fingerprint) VALUES (:bm, :mc, :dl, '01', :qy, :fp)",
                 {{"bm", code}, {"mc", QString::fromUtf8(name)}, {"dl", login}, {"qy", enabled}, {"fp", finger}});
    }
    void shift(const char* code, const char* name, const char* start, const char* end)
    {
        db::exec(conn(), "INSERT INTO KQ_BC (BM, MC, SBSJ, XBSJ) VALUES (:bm, :mc, :sb, :xb)",
                 {{"bm", code}, {"mc", QString::fromUtf8(name)}, {"sb", start}, {"xb", end}});
    }
    TFormKQ_Main& open(const QDateTime& time)
    {
        now = time;
        window = std::make_unique<TFormKQ_Main>(nullptr, *dm, [this] { return now; });
        return *window;
    }
    // The clock moves on and the window's timer ticks.
    void tick(const QDateTime& time)
    {
        now = time;
        window->Timer1Timer();
    }
    // The code typed and the field left, then 签到.
    void signIn(const QString& code)
    {
        window->Edit_BM->setText(code);
        window->Edit_BMExit();
        prompter.clear();
        window->btSignIn->click();
    }
    int rows() { return db::scalar(conn(), "SELECT count(*) FROM KQ_JL").toInt(); }
    // Every insert into KQ_JL fails in the database, after the sign-in's lock was taken.
    void refuseRecords()
    {
        if (database().kind() == db::Kind::PostgreSQL) {
            conn().execute("CREATE FUNCTION refuse_record() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                           "RAISE EXCEPTION 'record refused'; END $$");
            conn().execute("CREATE TRIGGER refuse_record BEFORE INSERT ON KQ_JL FOR EACH ROW EXECUTE FUNCTION refuse_record()");
        } else {
            conn().execute("CREATE TRIGGER refuse_record BEFORE INSERT ON KQ_JL BEGIN SELECT RAISE(ABORT, 'record refused'); END");
        }
    }
    // Shown and active, so that keys and focus go as a user's would.
    void showWindow()
    {
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    // The last row's columns: "RQ|YGBM|YGMC|BMBM|BMMC|BCBM|BCMC|QDLX|QDSJ|QDZT|QJSY|CZYMC|BZ".
    QString lastRow()
    {
        db::Query q(conn(), "SELECT RQ, YGBM, YGMC, BMBM, BMMC, BCBM, BCMC, QDLX, QDSJ, QDZT, QJSY, CZYMC, BZ FROM "
                            "KQ_JL ORDER BY ID DESC");
        q.exec();
        if (!q.next())
            return QStringLiteral("none");
        QStringList v;
        for (int i = 0; i < 13; ++i) {
            const QVariant x = q.value(i);
            v << (i == 0 || i == 8 ? db::toDateTime(x).toString("yyyy-MM-dd hh:mm:ss") : x.toString());
        }
        return v.join(u'|');
    }
    // The last row's four pairs: "ZD_H,ZD_M CD_H,CD_M ZT_H,ZT_M JB_H,JB_M", "-" for an empty one.
    QString lastPairs()
    {
        db::Query q(conn(), "SELECT ZD_H, ZD_M, CD_H, CD_M, ZT_H, ZT_M, JB_H, JB_M FROM KQ_JL ORDER BY ID DESC");
        q.exec();
        if (!q.next())
            return QStringLiteral("none");
        QStringList pairs;
        for (int i = 0; i < 8; i += 2) {
            const auto cell = [&](int c) { return q.value(c).isNull() ? QStringLiteral("-") : QString::number(q.value(c).toInt()); };
            pairs << cell(i) + u',' + cell(i + 1);
        }
        return pairs.join(u' ');
    }

    std::unique_ptr<testkit::FakeFerrox> ferrox;
    std::unique_ptr<TFormKQ_Main> window;
    QDateTime now;
};

}  // namespace

// The times of a shift from 08:30 to 18:00: status, the pair written and the message.
TEST_P(AttendanceTest, TheStatusAndItsSpanFollowTheShiftTimes)
{
    const struct {
        bool signIn;
        QTime time;
        const char* state;
        const char* pairs;
        const char* message;
    } cases[] = {
        {true, {8, 30, 45}, "正常", "0,0 -,- -,- -,-", "签到成功！\r\r恭喜您按时上班！"},
        {true, {8, 31, 20}, "迟到", "-,- 0,1 -,- -,-", "签到成功！\r\r不好意思，您迟到0小时1分！"},
        {true, {8, 5, 10}, "正常", "0,24 -,- -,- -,-", "签到成功！\r\r恭喜您按时上班！0小时24分！"},
        {true, {10, 45, 30}, "迟到", "-,- 2,15 -,- -,-", "签到成功！\r\r不好意思，您迟到2小时15分！"},
        {false, {17, 58, 30}, "早退", "-,- -,- 0,1 -,-", "签到成功！\r\r不好意思，您早退0小时1分！"},
        {false, {18, 0, 0}, "早退", "-,- -,- 0,0 -,-", "签到成功！\r\r不好意思，您早退"},
        {false, {18, 29, 59}, "正常", "-,- -,- -,- 0,29", "签到成功！\r\r恭喜您按时下班！0小时29分！"},
        {false, {18, 30, 20}, "加班", "-,- -,- -,- 0,30", "签到成功！\r\r辛苦了，您加班时间为0小时30分！"},
    };
    open(at(8, 0, 0));
    for (const auto& c : cases) {
        const QString label = c.time.toString() + (c.signIn ? " in" : " out");
        // Each case on a day of its own, so no sign-in repeats another.
        const QDate day = kDay.addDays(&c - cases);
        tick(QDateTime(day, c.time));
        (c.signIn ? window->RB_SB : window->RB_XB)->setChecked(true);
        window->DBLookupComboboxEh_BC->setCurrentIndex(0);
        signIn("0101");
        ASSERT_EQ(prompter.count(), 1) << label.toStdString() << prompter.texts().join("|").toStdString();
        EXPECT_EQ(prompter.last().text, QString::fromUtf8(c.message)) << label.toStdString();
        EXPECT_EQ(prompter.last().caption, "提示：");
        EXPECT_EQ(prompter.last().flags, 0u);
        EXPECT_EQ(lastRow(), QStringList({day.toString("yyyy-MM-dd") + " 00:00:00", "0101", "王五", "01", "门店一部", "1",
                                          "早班", c.signIn ? "上班" : "下班",
                                          QDateTime(day, c.time).toString("yyyy-MM-dd hh:mm:ss"),
                                          QString::fromUtf8(c.state), "", "张三", ""})
                                 .join(u'|'))
            << label.toStdString();
        EXPECT_EQ(lastPairs(), c.pairs) << label.toStdString();
        // Ready for the next employee: the code emptied, the rest kept.
        EXPECT_TRUE(window->Edit_BM->text().isEmpty());
        EXPECT_TRUE(window->Edit_MC->text().isEmpty());
        EXPECT_EQ(window->shiftCode(), "1");
    }
    EXPECT_EQ(ferrox->arguments(), QStringList{"-finger_verify"});
    EXPECT_TRUE(ferrox->seen().endsWith(kTemplate.toUtf8() + "\r\n")) << "the employee's own template";
}

// A second sign-in for the shift and day is refused, whatever the first one's status; a sign-out
// is stored as often as it comes; another shift takes a sign-in of its own.
TEST_P(AttendanceTest, OnlyTheSignInIsRefusedWhenRepeated)
{
    shift("2", "晚班", "14:00", "22:00");
    open(at(8, 29, 0));
    signIn("0101");
    ASSERT_EQ(rows(), 1);
    window->Edit_BZ->setText("第二次");
    signIn("0101");
    EXPECT_EQ(prompter.texts(), QStringList{"不好意思，请不要重复[上班签到]！"});
    EXPECT_EQ(prompter.last().caption, "提示：");
    EXPECT_EQ(prompter.last().flags, 0x30u);
    EXPECT_EQ(rows(), 1);
    EXPECT_TRUE(window->Edit_BM->text().isEmpty());
    EXPECT_EQ(window->focusWidget(), window->Edit_BM);

    // Leave and absence with sign-in selected count as a repeat too.
    window->CB_QJ->setChecked(true);
    window->ComboBox_SY->setEditText("看病");
    signIn("0101");
    EXPECT_EQ(prompter.texts(), QStringList{"不好意思，请不要重复[上班签到]！"});
    window->CB_KG->setChecked(true);
    signIn("0101");
    EXPECT_EQ(prompter.texts(), QStringList{"不好意思，请不要重复[上班签到]！"});
    EXPECT_EQ(rows(), 1);

    window->CB_KG->setChecked(false);
    window->DBLookupComboboxEh_BC->setCurrentIndex(1);
    signIn("0101");
    EXPECT_EQ(rows(), 2) << "another shift";
    window->RB_XB->setChecked(true);
    for (int i = 0; i < 2; ++i) {
        window->DBLookupComboboxEh_BC->setCurrentIndex(0);
        signIn("0101");
    }
    EXPECT_EQ(rows(), 4) << "sign-outs are stored again";
}

// Leave and absence need no finger and fill no pair; the reason is asked for first.
TEST_P(AttendanceTest, LeaveAndAbsenceAreRegisteredWithoutAFinger)
{
    ferrox->control({QStringLiteral("verify=0")});
    open(at(9, 0, 0));
    window->CB_QJ->setChecked(true);
    EXPECT_TRUE(window->ComboBox_SY->isEnabled());
    signIn("0101");
    EXPECT_EQ(prompter.texts(), QStringList{"还没有填写[事由]呢！"});
    EXPECT_EQ(prompter.last().caption, "提示：");
    EXPECT_EQ(rows(), 0);
    EXPECT_EQ(window->Edit_BM->text(), "0101") << "the code stays for the reason";
    window->ComboBox_SY->setEditText("家里来客人");
    prompter.clear();
    window->btSignIn->click();
    EXPECT_EQ(prompter.texts(), QStringList{"请假登记成功！"});
    EXPECT_TRUE(lastRow().endsWith("|请假|家里来客人|张三|")) << lastRow().toStdString();
    EXPECT_EQ(lastPairs(), "-,- -,- -,- -,-");

    // Ticking absence unticks leave and empties the reason.
    window->RB_XB->setChecked(true);
    window->CB_KG->setChecked(true);
    EXPECT_FALSE(window->CB_QJ->isChecked());
    EXPECT_FALSE(window->ComboBox_SY->isEnabled());
    EXPECT_TRUE(window->ComboBox_SY->currentText().isEmpty());
    signIn("0101");
    EXPECT_EQ(prompter.texts(), QStringList{"旷工登记成功！"});
    EXPECT_TRUE(lastRow().endsWith("|下班|2026-06-01 09:00:00|旷工||张三|")) << lastRow().toStdString();
    EXPECT_EQ(lastPairs(), "-,- -,- -,- -,-");
    EXPECT_TRUE(ferrox->arguments().isEmpty()) << "Ferrox never ran";
}

// A finger that does not match, or no answer, stores nothing and adds no message of its own.
TEST_P(AttendanceTest, AFingerThatDoesNotMatchStoresNothing)
{
    open(at(8, 30, 0));
    for (const char* answer : {"verify=0", "verify=gone"}) {
        ferrox->control({QString::fromLatin1(answer)});
        signIn("0101");
        EXPECT_EQ(prompter.count(), 0) << answer;
        EXPECT_EQ(rows(), 0) << answer;
        EXPECT_EQ(window->Edit_BM->text(), "0101") << answer;
    }
    // An employee without a template is sent to enrol first.
    employee("0103", "孙七", "sq", "T", QString());
    signIn("0103");
    EXPECT_EQ(prompter.texts(), QStringList{"请先在[基础资料-员工资料]中注册指纹信息！"});
    EXPECT_EQ(rows(), 0);
}

// The employee by code or login name; an unknown or disabled one refused in the window's words.
TEST_P(AttendanceTest, TheEmployeeIsFoundByCodeOrLoginName)
{
    employee("0104", "周八", "zb", "T", QStringLiteral("FEDCBA9876543210"));
    open(at(8, 0, 0));
    window->Edit_BM->setText("zb");
    window->Edit_BMExit();
    EXPECT_EQ(window->Edit_BM->text(), "0104");
    EXPECT_EQ(window->Edit_MC->text(), "周八");
    prompter.clear();
    window->btSignIn->click();
    EXPECT_TRUE(ferrox->seen().endsWith("FEDCBA9876543210\r\n")) << "that employee's finger";
    EXPECT_TRUE(lastRow().startsWith("2026-06-01 00:00:00|0104|周八|01|门店一部|")) << lastRow().toStdString();

    const struct {
        const char* typed;
        const char* message;
    } refused[] = {{"9999", "[工号]不存在,请重新填写!"}, {"zl", "员工[赵六]已停止使用!"}, {"0102", "员工[赵六]已停止使用!"}};
    for (const auto& c : refused) {
        prompter.clear();
        window->Edit_BM->setText(c.typed);
        window->Edit_BMExit();
        EXPECT_EQ(prompter.texts(), QStringList{QString::fromUtf8(c.message)}) << c.typed;
        EXPECT_EQ(prompter.last().caption, "提示") << c.typed;
        EXPECT_EQ(prompter.last().flags, 0x30u) << c.typed;
        EXPECT_TRUE(window->Edit_BM->text().isEmpty()) << c.typed;
    }
    // Typing again forgets the employee found.
    window->Edit_BM->setText("ww");
    window->Edit_BMExit();
    EXPECT_EQ(window->Edit_MC->text(), "王五");
    window->Edit_BM->setText("010");
    EXPECT_TRUE(window->Edit_MC->text().isEmpty());
}

// The checks in order: the shift, then the code.
TEST_P(AttendanceTest, SigningAsksForTheShiftThenTheCode)
{
    db::exec(conn(), "DELETE FROM KQ_BC");
    open(at(8, 0, 0));
    EXPECT_EQ(window->DBLookupComboboxEh_BC->currentIndex(), -1);
    window->btSignIn->click();
    EXPECT_EQ(prompter.texts(), QStringList{"请先填写[班次]！"});
    EXPECT_EQ(prompter.last().caption, "提示：");
    shift("1", "早班", "08:30", "18:00");
    window.reset();
    open(at(8, 0, 0));
    prompter.clear();
    window->btSignIn->click();
    EXPECT_EQ(prompter.texts(), QStringList{"请先填写[工号]！"});
    EXPECT_EQ(rows(), 0);
}

// The checks in order: the code before the reason; a code refused by the lookup ends the click
// with that one message.
TEST_P(AttendanceTest, SigningAsksForTheCodeBeforeTheReasonAndStopsAtARefusedCode)
{
    open(at(8, 0, 0));
    window->CB_QJ->setChecked(true);
    const struct {
        const char* typed;
        const char* message;
        QWidget* focused;
    } cases[] = {{"", "请先填写[工号]！", window->Edit_BM},
                 {"0101", "还没有填写[事由]呢！", window->ComboBox_SY},
                 {"9999", "[工号]不存在,请重新填写!", window->Edit_BM},
                 {"zl", "员工[赵六]已停止使用!", window->Edit_BM}};
    for (const auto& c : cases) {
        // Typed and not yet left: 签到 looks it up.
        window->Edit_BM->setText(QString::fromLatin1(c.typed));
        prompter.clear();
        window->btSignIn->click();
        ASSERT_EQ(prompter.texts(), QStringList{QString::fromUtf8(c.message)}) << c.typed;
        EXPECT_EQ(prompter.last().flags, 0x30u) << c.typed;
        QWidget* f = window->focusWidget();
        EXPECT_TRUE(f == c.focused || (f && f->parentWidget() == c.focused)) << c.typed;
    }
    EXPECT_EQ(rows(), 0);
}

// A write that fails inside the transaction stores nothing, ends the transaction and is told
// with its reason; the code stays for another try, which then goes through.
TEST_P(AttendanceTest, AFailedWriteRollsBackAndSaysWhy)
{
    refuseRecords();
    open(at(8, 20, 0));
    signIn("0101");
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_TRUE(prompter.last().text.startsWith("签到失败！原因：")) << prompter.last().text.toStdString();
    EXPECT_TRUE(prompter.last().text.contains("record refused")) << prompter.last().text.toStdString();
    EXPECT_EQ(prompter.last().caption, "提示：");
    EXPECT_EQ(prompter.last().flags, 0x30u);
    EXPECT_EQ(conn().transactionDepth(), 0);
    EXPECT_EQ(rows(), 0);
    EXPECT_EQ(window->Edit_BM->text(), "0101");
    EXPECT_EQ(window->Edit_MC->text(), "王五");

    conn().execute("DROP TRIGGER refuse_record" + QString(database().kind() == db::Kind::PostgreSQL ? " ON KQ_JL" : ""));
    prompter.clear();
    window->btSignIn->click();
    EXPECT_EQ(prompter.texts(), QStringList{"签到成功！\r\r恭喜您按时上班！0小时10分！"});
    EXPECT_EQ(rows(), 1);
}

// An employee's name as long as BM_YG holds and a reason as long as KQ_JL holds are stored; a
// longer reason is not taken by the box.
TEST_P(AttendanceTest, ALongNameAndTheLongestReasonAreStored)
{
    const QString name = QStringLiteral("欧阳娜娜娜娜娜娜娜娜娜娜");
    ASSERT_EQ(name.size(), 12);
    db::exec(conn(), "INSERT INTO BM_YG (BM, MC, DLMC, BMBM, QY_FLAG, Fingerprint) VALUES ('0105', :mc, 'oy', '01', 'T', :fp)",
             {{"mc", name}, {"fp", kTemplate}});
    open(at(8, 20, 0));
    showWindow();
    window->CB_QJ->setChecked(true);
    window->ComboBox_SY->setFocus();
    QTest::keyClicks(window->ComboBox_SY->lineEdit(), QString(60, u'x'));
    EXPECT_EQ(window->ComboBox_SY->currentText().size(), 50);
    signIn("0105");
    EXPECT_EQ(prompter.texts(), QStringList{"请假登记成功！"});
    EXPECT_TRUE(lastRow().startsWith("2026-06-01 00:00:00|0105|" + name + "|")) << lastRow().toStdString();
    EXPECT_TRUE(lastRow().contains("|请假|" + QString(50, u'x') + "|")) << lastRow().toStdString();

    // And signed in by finger on the next day.
    window->CB_QJ->setChecked(false);
    tick(at(8, 20, 0, kDay.addDays(1)));
    signIn("0105");
    EXPECT_EQ(prompter.texts(), QStringList{"签到成功！\r\r恭喜您按时上班！0小时10分！"});
    EXPECT_EQ(rows(), 2);
    window->hide();
}

// A clock read that fails after a good one: no sign-in at the last time read, no finger asked,
// until the clock reads again.
TEST_P(AttendanceTest, AFailedClockReadRefusesTheSignInUntilTheClockIsBack)
{
    bool down = false;
    QDateTime time = at(8, 20, 0);
    window = std::make_unique<TFormKQ_Main>(nullptr, *dm, [&] {
        if (down)
            throw db::DbError(QStringLiteral("连接已断开"));
        return time;
    });
    time = at(8, 40, 0);
    down = true;
    window->Timer1Timer();
    EXPECT_EQ(window->Edit_Time->text(), "2026-06-01 08:20:00") << "the time field keeps the last time read";
    for (const bool absence : {false, true}) {
        window->CB_KG->setChecked(absence);
        signIn("0101");
        ASSERT_EQ(prompter.texts(), QStringList{"签到失败！原因：连接已断开"}) << absence;
        EXPECT_EQ(prompter.last().flags, 0x30u);
    }
    EXPECT_EQ(rows(), 0);
    EXPECT_TRUE(ferrox->arguments().isEmpty()) << "no finger asked";

    down = false;
    window->Timer1Timer();
    window->CB_KG->setChecked(false);
    signIn("0101");
    EXPECT_EQ(prompter.texts(), QStringList{"签到成功！\r\r不好意思，您迟到0小时10分！"});
    EXPECT_TRUE(lastRow().contains("|2026-06-01 08:40:00|迟到|")) << lastRow().toStdString();
}

// Enter in the shift box's open list chooses the highlighted shift; Enter on the focused 签到
// (where F4 puts the focus) presses it.
TEST_P(AttendanceTest, EnterChoosesInTheOpenListAndPressesTheFocusedButton)
{
    shift("2", "晚班", "14:00", "22:00");
    open(at(8, 0, 0));
    showWindow();
    ASSERT_EQ(window->shiftCode(), "1");
    QComboBox* box = window->DBLookupComboboxEh_BC;
    QTest::keyClick(window->Edit_BM, Qt::Key_F2);
    box->showPopup();
    QAbstractItemView* list = box->view();
    ASSERT_TRUE(list->isVisible());
    // The window's F-keys are not the list's.
    QTest::keyClick(list, Qt::Key_F3);
    EXPECT_TRUE(list->isVisible());
    EXPECT_FALSE(window->Edit_BM->hasFocus());
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(window->shiftCode(), "2");
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), box) << "the list's Enter does not move on";

    QTest::keyClick(box, Qt::Key_F3);
    QTest::keyClicks(window->Edit_BM, "0101");
    QTest::keyClick(window->Edit_BM, Qt::Key_F4);
    ASSERT_EQ(QApplication::focusWidget(), window->btSignIn);
    prompter.clear();
    QTest::keyClick(window->btSignIn, Qt::Key_Return);
    EXPECT_EQ(prompter.texts(), QStringList{"旷工登记成功！"});
    EXPECT_EQ(rows(), 1);
    EXPECT_TRUE(lastRow().contains("|0101|王五|01|门店一部|2|晚班|上班|")) << lastRow().toStdString();
    window->hide();
}

// The default shift: the nearest start (or end, for a sign-out), ties to the later code.
TEST_P(AttendanceTest, TheDefaultShiftIsTheNearest)
{
    db::exec(conn(), "DELETE FROM KQ_BC");
    shift("1", "早班", "08:00", "12:00");
    shift("2", "午班", "14:00", "18:00");
    const struct {
        QTime time;
        bool signIn;
        const char* code;
    } cases[] = {{{13, 0, 0}, true, "2"}, {{9, 10, 0}, true, "1"}, {{13, 0, 0}, false, "1"},
                 {{11, 0, 0}, true, "2"}, {{15, 0, 59}, false, "2"}, {{0, 0, 0}, true, "1"}};
    const QList<attendance::Shift> shifts = attendance::ReadShifts(conn());
    for (const auto& c : cases) {
        const int chosen = attendance::DefaultShift(shifts, QDateTime(kDay, c.time), c.signIn);
        EXPECT_EQ(shifts.value(chosen).code, c.code) << c.time.toString().toStdString() << c.signIn;
    }
    EXPECT_EQ(attendance::DefaultShift({}, at(9, 0, 0), true), -1);
    EXPECT_THROW(attendance::DefaultShift({{"3", "夜班", "", "06:00"}}, at(9, 0, 0), true), std::invalid_argument);

    // The window chooses when it opens and again when the kind changes, by F1 too.
    open(at(13, 0, 0));
    EXPECT_EQ(window->shiftCode(), "2");
    EXPECT_EQ(window->DBLookupComboboxEh_BC->currentText(), "午班");
    QTest::keyClick(window->Edit_BM, Qt::Key_F1);
    EXPECT_TRUE(window->RB_XB->isChecked());
    EXPECT_EQ(window->shiftCode(), "1");
    window.reset();
    open(at(9, 10, 0));
    EXPECT_EQ(window->shiftCode(), "1");
}

// A window left open past midnight registers under the new day; a tick never runs inside another.
TEST_P(AttendanceTest, TheClockCarriesTheWindowPastMidnight)
{
    open(at(23, 59, 50));
    EXPECT_EQ(window->Edit_Time->text(), "2026-06-01 23:59:50");
    window->RB_XB->setChecked(true);
    window->DBLookupComboboxEh_BC->setCurrentIndex(0);
    tick(at(0, 0, 10, kDay.addDays(1)));
    EXPECT_EQ(window->Edit_Time->text(), "2026-06-02 00:00:10");
    signIn("0101");
    EXPECT_TRUE(lastRow().startsWith("2026-06-02 00:00:00|")) << lastRow().toStdString();
    EXPECT_TRUE(lastRow().contains("|下班|2026-06-02 00:00:10|早退|")) << lastRow().toStdString();
    EXPECT_EQ(lastPairs(), "-,- -,- 17,59 -,-");

    // A clock that ticks again while it is read: the inner tick does nothing.
    int reads = 0;
    TFormKQ_Main* w = nullptr;
    TFormKQ_Main nested(nullptr, *dm, [&] {
        if (++reads == 2 && w)
            w->Timer1Timer();
        return at(10, 0, 0);
    });
    w = &nested;
    nested.Timer1Timer();
    EXPECT_EQ(reads, 2) << "the opening tick and this one, not the one inside it";
    EXPECT_EQ(nested.Timer1->interval(), 1000);
    EXPECT_TRUE(nested.Timer1->isActive());

    // A clock that cannot be read keeps the last time; a sign-in then says why it fails.
    TFormKQ_Main broken(nullptr, *dm, []() -> QDateTime { throw db::DbError(QStringLiteral("连接已断开")); });
    broken.CB_KG->setChecked(true);
    broken.DBLookupComboboxEh_BC->setCurrentIndex(0);
    broken.Edit_BM->setText("0101");
    broken.Edit_BMExit();
    prompter.clear();
    broken.btSignIn->click();
    EXPECT_EQ(prompter.texts(), QStringList{"签到失败！原因：连接已断开"});
    EXPECT_EQ(rows(), 1);
}

// A shift time that cannot be read fails the sign-in with the reason and stores nothing.
TEST_P(AttendanceTest, AnUnreadableShiftTimeFailsTheSignIn)
{
    db::exec(conn(), "UPDATE KQ_BC SET SBSJ='' WHERE BM='1'");
    open(at(8, 0, 0));
    window->DBLookupComboboxEh_BC->setCurrentIndex(0);
    signIn("0101");
    EXPECT_EQ(prompter.texts(), QStringList{"签到失败！原因：'2026-06-01 ' is not a valid date and time"});
    EXPECT_EQ(prompter.last().flags, 0x30u);
    EXPECT_EQ(rows(), 0);
}

// Two workstations sign the same employee in for the same shift at once: one row, one refusal.
TEST_P(AttendanceTest, TwoWorkstationsSigningOneEmployeeInStoreOneRow)
{
    attendance::SignRequest r;
    r.now = at(8, 20, 0);
    r.employee = *attendance::FindEmployee(conn(), "0101");
    r.shift = attendance::ReadShifts(conn()).value(0);
    const testkit::LockWork sign = [r](db::Connection& c) -> QString {
        const attendance::SignOutcome out = attendance::RegisterAttendance(c, r);
        return out.repeated ? out.message : QString();
    };
    const testkit::LockMeetingOutcome out = testkit::MeetAtHeldRow(
        database(),
        [](db::Connection& c) {
            db::scalar(c, QStringLiteral("SELECT BM FROM BM_YG WHERE BM='0101'") + c.dialect().forUpdate());
        },
        sign, sign);
    // Either may come first once the row is free.
    QStringList outcomes{out.first, out.second};
    outcomes.sort();
    EXPECT_EQ(outcomes.join(u'|'), "|不好意思，请不要重复[上班签到]！");
    EXPECT_EQ(rows(), 1);
}

// The keys: F4 and F5 tick and move on, F2, F3 and F6 focus their fields.
TEST_P(AttendanceTest, TheWindowsKeysComeBeforeItsControls)
{
    open(at(8, 0, 0));
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    window->Edit_BM->setFocus();
    const struct {
        Qt::Key key;
        QWidget* focused;
    } cases[] = {{Qt::Key_F5, window->ComboBox_SY}, {Qt::Key_F4, window->btSignIn}, {Qt::Key_F2, window->DBLookupComboboxEh_BC},
                 {Qt::Key_F6, window->Edit_BZ},     {Qt::Key_F3, window->Edit_BM}};
    for (const auto& c : cases) {
        QTest::keyClick(QApplication::focusWidget(), c.key);
        QWidget* f = QApplication::focusWidget();
        EXPECT_TRUE(f == c.focused || (f && f->parentWidget() == c.focused)) << c.key;
    }
    EXPECT_TRUE(window->CB_KG->isChecked());
    EXPECT_FALSE(window->CB_QJ->isChecked()) << "F4 after F5 unticks leave";
    // Enter moves on from the code field, which looks the code up.
    QTest::keyClicks(window->Edit_BM, "ww");
    QTest::keyClick(window->Edit_BM, Qt::Key_Return);
    EXPECT_EQ(window->Edit_MC->text(), "王五");
    EXPECT_NE(QApplication::focusWidget(), window->Edit_BM);
    window->hide();
}

// The shift window: codes from "1", a code taken only once, the save's check and the close question.
TEST_P(AttendanceTest, TheShiftWindowKeepsItsCodesAndAsksBeforeLosingEdits)
{
    db::exec(conn(), "DELETE FROM KQ_BC");
    TFormKQ_BC w(nullptr, *dm);
    EXPECT_EQ(w.windowTitle(), "基础资料－考勤班次");
    w.navInsertClick();
    w.navInsertClick();
    RowSet& rows = w.rows();
    ASSERT_EQ(rows.count(), 2);
    EXPECT_EQ(rows.value(0, "BM").toString(), "1");
    EXPECT_EQ(rows.value(1, "BM").toString(), "2");
    RowSetModel* m = static_cast<RowSetModel*>(w.DBGridEh1->view()->model());
    const auto edit = [&](int row, const char* column, const QString& value) {
        return m->setData(m->index(row, rows.columnIndex(column)), value, Qt::EditRole);
    };
    EXPECT_TRUE(edit(0, "MC", "早班"));
    EXPECT_TRUE(edit(0, "SBSJ", "08:30"));
    EXPECT_FALSE(edit(0, "XBSJ", "1800")) << "the mask's colon";
    EXPECT_TRUE(edit(0, "XBSJ", "18:00"));
    prompter.clear();
    EXPECT_FALSE(edit(1, "BM", "1"));
    EXPECT_EQ(prompter.texts(), QStringList{"该编码已存在!"});
    EXPECT_FALSE(edit(1, "BM", ""));
    EXPECT_EQ(rows.value(1, "BM").toString(), "2");

    // A row without code stops the save there.
    rows.setValue(1, "BM", QString());
    prompter.clear();
    w.setCurrentRow(0);
    EXPECT_FALSE(w.tbSaveClick());
    EXPECT_EQ(prompter.texts(), QStringList{"当前行[编码]还没有填呢！"});
    EXPECT_EQ(w.currentRow(), 1);
    EXPECT_EQ(db::scalar(conn(), "SELECT count(*) FROM KQ_BC").toInt(), 0);
    rows.setValue(1, "BM", "5");
    prompter.clear();
    EXPECT_TRUE(w.tbSaveClick());
    EXPECT_EQ(prompter.texts(), QStringList{"保存成功！"});
    EXPECT_EQ(db::scalar(conn(), "SELECT SBSJ || '-' || XBSJ FROM KQ_BC WHERE BM='1'").toString(), "08:30-18:00");
    prompter.clear();
    EXPECT_FALSE(edit(0, "BM", "5")) << "a stored code";
    EXPECT_EQ(prompter.texts(), QStringList{"该编码已存在!"});

    // The next code follows the last row; the close question while edits wait.
    w.navInsertClick();
    EXPECT_EQ(rows.value(2, "BM").toString(), "6");
    w.show();
    prompter.clear();
    prompter.answerNo();
    w.reject();
    EXPECT_TRUE(w.isVisible());
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_EQ(prompter.last().text, "数据没有保存，您确信要退出吗");
    EXPECT_EQ(prompter.last().caption, "提示");
    EXPECT_EQ(prompter.last().flags, 0x124u);
    prompter.answerYes();
    w.reject();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(db::scalar(conn(), "SELECT count(*) FROM KQ_BC").toInt(), 2);
}

// The time cells are typed through the "hh:mm" mask: digits only; a time that cannot be read is
// refused with a message, the cell keeping its value; an empty time is taken.
TEST_P(AttendanceTest, TheShiftWindowsTimesAreTypedThroughTheMask)
{
    TFormKQ_BC w(nullptr, *dm);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    QTableView* grid = w.DBGridEh1->view();
    RowSet& rows = w.rows();
    const struct {
        const char* column;
        const char* keys;
        const char* stored;
        const char* message;
    } cases[] = {
        {"SBSJ", "0745", "07:45", ""},
        {"XBSJ", "1730", "17:30", ""},
        {"SBSJ", "06ab15", "06:15", ""},
        {"XBSJ", "2500", "17:30", "[下班时间]不是正确的时间，请按“时:分”填写！"},
        {"SBSJ", "0", "06:15", "[上班时间]不是正确的时间，请按“时:分”填写！"},
    };
    for (const auto& c : cases) {
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(0, rows.columnIndex(c.column)));
        grid->edit(grid->currentIndex());
        QWidget* editor = QApplication::focusWidget();
        auto* line = qobject_cast<QLineEdit*>(editor);
        ASSERT_NE(line, nullptr) << c.keys;
        EXPECT_EQ(line->inputMask(), "90:00;_");
        line->selectAll();
        line->del();
        QTest::keyClicks(line, QString::fromLatin1(c.keys));
        prompter.clear();
        QTest::keyClick(line, Qt::Key_Return);
        EXPECT_EQ(rows.value(0, c.column).toString(), c.stored) << c.keys;
        EXPECT_EQ(prompter.texts().join(u'|'), QString::fromUtf8(c.message)) << c.keys;
        if (!prompter.texts().isEmpty()) {
            EXPECT_EQ(prompter.last().flags, 0x30u);
        }
        w.DBGridEh1->commitEdit();
    }
    // Nothing typed over a time: the time emptied.
    grid->setCurrentIndex(grid->model()->index(0, rows.columnIndex("SBSJ")));
    grid->edit(grid->currentIndex());
    auto* line = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(line, nullptr);
    line->selectAll();
    line->del();
    QTest::keyClick(line, Qt::Key_Return);
    EXPECT_TRUE(rows.value(0, "SBSJ").toString().isEmpty()) << rows.value(0, "SBSJ").toString().toStdString();
    prompter.answerYes();
    w.reject();
}

// 班次设置 opens the shift window; the list is read again after it, the chosen shift kept.
TEST_P(AttendanceTest, TheShiftListIsReadAgainAfterTheShiftWindow)
{
    open(at(8, 0, 0));
    // The report buttons follow their windows' registration.
    EXPECT_EQ(window->btRecords->isEnabled(), WindowRegistry::Has("TFormKQ_MXB"));
    EXPECT_EQ(window->btSummary->isEnabled(), WindowRegistry::Has("TFormKQ_HZB"));
    bool shown = false;
    testkit::onNextModal([&](QWidget* d) {
        auto* s = qobject_cast<TFormKQ_BC*>(d);
        ASSERT_NE(s, nullptr);
        shown = true;
        s->rows().setValue(s->rows().Append(), "BM", "0");
        s->rows().setValue(s->rows().count() - 1, "MC", "零班");
        s->tbSaveClick();
        s->reject();
    });
    window->btShiftsClick();
    EXPECT_TRUE(shown);
    EXPECT_EQ(window->DBLookupComboboxEh_BC->count(), 2);
    EXPECT_EQ(window->shiftCode(), "1") << "kept, though it moved";
}

// The shift list exported under the window's caption and previewed as a plain table.
TEST_P(AttendanceTest, TheShiftListIsExportedAndPrinted)
{
    shift("2", "午班", "14:00", "22:00");
    TFormKQ_BC w(nullptr, *dm);
    QTemporaryDir dir;
    const QString file = dir.filePath("shifts.xlsx");
    testkit::OpenedUrls opened({"file"});
    testkit::onNextModal([&](QWidget* dialog) { testkit::acceptFile(qobject_cast<QFileDialog*>(dialog), file); });
    w.tbExportClick();
    XlsxWorkbook book;
    QString error;
    ASSERT_TRUE(book.Open(file, error)) << error.toStdString();
    XlsxTable sheet;
    ASSERT_TRUE(book.ReadSheet(book.SheetNames().value(0), sheet, error)) << error.toStdString();
    EXPECT_EQ(sheet.Titles.value(0), "基础资料－考勤班次");
    ASSERT_EQ(sheet.Rows.size(), 3) << "the column titles and two shifts";
    EXPECT_EQ(sheet.Rows[0], (QVariantList{"编码", "名称", "上班时间", "下班时间"}));
    EXPECT_EQ(sheet.Rows[2], (QVariantList{"2", "午班", "14:00", "22:00"}));

    int pages = 0;
    testkit::onNextModal([&](QWidget* d) {
        auto* preview = qobject_cast<report::TFormReportPreview*>(d);
        ASSERT_NE(preview, nullptr);
        pages = preview->model().pageCount();
        preview->reject();
    });
    w.tbPrintClick();
    EXPECT_EQ(pages, 1);

    const ExcelExportOptions exported = w.exportOptions();
    EXPECT_EQ(exported.Title, "基础资料－考勤班次");
    EXPECT_EQ(exported.TitleFontName, "黑体");
    EXPECT_EQ(exported.TitleFontSize, 18);
    const TablePrintOptions printed = w.printOptions();
    EXPECT_EQ(printed.Title, "基础资料－考勤班次");
    EXPECT_TRUE(printed.PageHeader.isEmpty());
    EXPECT_TRUE(printed.FooterText.isEmpty()) << "the page number only";
    EXPECT_EQ(TablePrintFooter(printed.FooterText), "第[PAGE#]页");
    EXPECT_EQ(printed.PaperSize, 9);
    EXPECT_EQ(printed.Orientation, 0);
    EXPECT_EQ(printed.TitleAlign, 0);
    EXPECT_EQ(printed.HeaderAlign, 0);
}

INSTANTIATE_BOTH_KINDS(AttendanceTest);
