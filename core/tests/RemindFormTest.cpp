/*
 * Follows the reminder window from opening to closing: it reads its day limits from the settings,
 * counts shortly afterwards by a delayed timer, counts again on refresh, and writes some settings
 * back as it closes. The fixture seeds a single stock row near its expiry date, so one count can
 * be 1 while the others stay 0. Tests that need the first count must let the event loop run past
 * the delay. The last test goes through the window registry and the main window to see which menu
 * item each detail button opens.
 */
#include "app/RemindForm.h"

#include "DataModuleTest.h"
#include "app/MainForm.h"
#include "db/Db.h"
#include "ui/ChildForm.h"
#include "ui/WindowRegistry.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QDir>
#include <QFile>
#include <QTest>
#include <memory>

namespace {

// Records whether the wait cursor was still up when a box was shown.
class CursorPrompter : public testkit::ScriptedPrompter {
public:
    int showMessage(QWidget* owner, const QString& text, const QString& caption, unsigned flags) override
    {
        // Noted before the base class answers the box, so it shows the cursor as the user would
        // have seen it. Each further box overwrites the value.
        waitCursorDuringBox = QApplication::overrideCursor() != nullptr;
        return ScriptedPrompter::showMessage(owner, text, caption, flags);
    }
    bool waitCursorDuringBox = false;
};

// A set on 2024-05-07 with one stock row expiring in ten days in department 0101 (below 01), none in 02.
class RemindFormTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->SessionDate = QDate(2024, 5, 7);
        // The department list is emptied first, so it holds exactly the three rows inserted next.
        db::exec(conn(), "delete from BM_BM");
        db::exec(conn(), "insert into BM_BM (BM, MC, CC, QY_FLAG) values ('01', '本店', 0, 'T'), ('0101', '一店', 1, 'T'), "
                         "('02', '二店', 0, 'T')");
        db::exec(conn(), "insert into BM_YP (BM, YXQX, QY_FLAG) values ('Y1', 365, 'T')");
        // Expiry on 17 May is ten days after the session date, so a limit of 10 days includes the
        // row and 9 does not. It is counted although KCSL is 0; KYSL is 5.
        db::exec(conn(), "insert into KC_KCDTB (BMBM, CKBM, YPBM, SCPH, RKPH, KCSL, KYSL, YXQZ) "
                         "values ('0101', '01', 'Y1', 'P', '1', 0, 5, '2024-05-17 00:00:00')");
    }
    std::unique_ptr<TFormRemind> open()
    {
        // Made without a parent, so the pointer alone owns the window and a test may close it and
        // still read its boxes.
        auto w = std::make_unique<TFormRemind>(nullptr, *dm);
        w->show();
        return w;
    }
    QString ini(const char* section, const char* key)
    {
        // The fallback text tells a key that was never written from one written as empty.
        return dm->IniDefault->ReadString(section, key, QStringLiteral("(none)"));
    }
    // Past the window's delayed count.
    static void waitForCount() { QTest::qWait(700); }
};

TEST_P(RemindFormTest, RowsCaptionsAndSettingsDefaults)
{
    auto w = open();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("提醒事项"));
    EXPECT_EQ(w->objectName(), "FormRemind");
    const struct {
        QPushButton* button;
        const char* name;
        const char* caption;
    } buttons[] = {
        {w->btXQ, "btXQ", "查看详情[&Y]"}, {w->btQY, "btQY", "查看详情[&Z]"}, {w->btBM, "btBM", "查看详情[&B]"},
        {w->btSR, "btSR", "查看详情[&S]"}, {w->btQZ, "btQZ", "查看详情[&Q]"}, {w->btZX, "btZX", "查看详情[&X]"},
        {w->btRefresh, "btRefresh", "刷新[&R]"}, {w->btClose, "btClose", "退出[&E]"},
    };
    for (const auto& b : buttons) {
        EXPECT_EQ(b.button->objectName(), b.name);
        EXPECT_EQ(b.button->text(), QString::fromUtf8(b.caption));
    }
    // These labels are looked up by their text among all labels of the window, so their position
    // and names may change freely.
    QStringList texts;
    for (QLabel* l : w->findChildren<QLabel*>())
        texts << l->text();
    for (const char* t : {"未来：", "过去：", "天，即将过期的药品有：", "天，证件到期的企业有：", "天，证件到期的部门有：",
                          "天，要过生日的顾客有：", "天，未结清款的顾客有：", "天，在库滞销的药品有：", "个", "欠款合计：", "部门："})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(t))) << t;
    // Boxes for typing hold a default at once; result boxes are read-only and empty until the
    // count. Edit_QZ_TS belongs to the second group: it receives a counted value, not a setting.
    const struct {
        QLineEdit* edit;
        const char* name;
        const char* text;
        bool readOnly;
    } edits[] = {
        {w->Edit_YP_TS, "Edit_YP_TS", "30", false}, {w->Edit_QY_TS, "Edit_QY_TS", "30", false},
        {w->Edit_BM_TS, "Edit_BM_TS", "30", false}, {w->Edit_SR_TS, "Edit_SR_TS", "0", false},
        {w->Edit_ZX_TS, "Edit_ZX_TS", "30", false}, {w->Edit_QZ_TS, "Edit_QZ_TS", "", true},
        {w->Edit_YP_SL, "Edit_YP_SL", "", true},    {w->Edit_QY_SL, "Edit_QY_SL", "", true},
        {w->Edit_BM_SL, "Edit_BM_SL", "", true},    {w->Edit_SR_SL, "Edit_SR_SL", "", true},
        {w->Edit_QZ_SL, "Edit_QZ_SL", "", true},    {w->Edit_QZ_HJ, "Edit_QZ_HJ", "", true},
        {w->Edit_ZX_SL, "Edit_ZX_SL", "", true},
    };
    for (const auto& e : edits) {
        SCOPED_TRACE(e.name);
        EXPECT_EQ(e.edit->objectName(), e.name);
        EXPECT_EQ(e.edit->text(), e.text) << "before the count";
        EXPECT_EQ(e.edit->isReadOnly(), e.readOnly);
        EXPECT_EQ(e.edit->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    }
    EXPECT_EQ(w->UnsalableQuantity, "0");
    // The text is put together from the quantity setting, so the default "0" gives "<= 0" and a
    // stored 5 gives "<= 5" in the next test.
    EXPECT_EQ(w->Label_Alert_Qunatity->text(), QStringLiteral("( 销量 <= 0 )"));
    EXPECT_EQ(w->CheckBox1->text(), QStringLiteral("下次进入软件时不再提醒"));
    EXPECT_FALSE(w->CheckBox1->isChecked());
    ASSERT_GE(w->DBLookupComboboxEh_BM->count(), 2);
    // The first entry stands for every department and carries "%" as its value; it is the one
    // selected on opening.
    EXPECT_EQ(w->DBLookupComboboxEh_BM->itemData(0).toString(), "%");
    EXPECT_EQ(w->DBLookupComboboxEh_BM->currentIndex(), 0);
    // focusWidget() asks the window which child would have the focus, so the check holds even if
    // the window is not the active one.
    EXPECT_EQ(w->focusWidget(), w->btClose);
}

// The settings are read into the boxes; closing writes back the check box and two of the days,
// as typed, and leaves the others.
TEST_P(RemindFormTest, SettingsReadAndTwoDaysWrittenBackOnClose)
{
    // The keys must be spelled just like this, Birthdy and Qunatity included, or the window falls
    // back to its defaults. Show has the opposite sense of the check box: 0 means the box is
    // ticked.
    folder.writeFile("Default.ini", "[Remind]\nShow=0\n[Public]\nStock_Alert_Days=7\nCertificates_Alert_Days_QY=8\n"
                                    "Certificates_Alert_Days_BM=9\nBirthdy_Alert_Days=3\nUnsalable_Alert_Days=60\n"
                                    "Unsalable_Alert_Qunatity=5\n");
    auto w = open();
    EXPECT_TRUE(w->CheckBox1->isChecked());
    EXPECT_EQ(w->Edit_YP_TS->text(), "7");
    EXPECT_EQ(w->Edit_QY_TS->text(), "8");
    EXPECT_EQ(w->Edit_BM_TS->text(), "9");
    EXPECT_EQ(w->Edit_SR_TS->text(), "3");
    EXPECT_EQ(w->Edit_ZX_TS->text(), "60");
    EXPECT_EQ(w->Label_Alert_Qunatity->text(), QStringLiteral("( 销量 <= 5 )"));
    w->CheckBox1->setChecked(false);
    w->Edit_YP_TS->setText("12");
    // Text that is no number is stored unchanged; it is turned into a number when counting, not
    // when saving.
    w->Edit_ZX_TS->setText("abc");
    w->Edit_QY_TS->setText("1");
    w->Edit_BM_TS->setText("1");
    w->Edit_SR_TS->setText("1");
    QTest::mouseClick(w->btClose, Qt::LeftButton);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(ini("Remind", "Show"), "1");
    EXPECT_EQ(ini("Public", "Stock_Alert_Days"), "12");
    EXPECT_EQ(ini("Public", "Unsalable_Alert_Days"), "abc");
    // The boxes for these three were set to 1 above, yet the file keeps 8, 9 and 3: a change to
    // them lasts as long as the window.
    EXPECT_EQ(ini("Public", "Certificates_Alert_Days_QY"), "8");
    EXPECT_EQ(ini("Public", "Certificates_Alert_Days_BM"), "9");
    EXPECT_EQ(ini("Public", "Birthdy_Alert_Days"), "3");

    auto again = open();
    again->CheckBox1->setChecked(true);
    // Leaving by Esc must save like the close button does.
    again->reject();  // Esc
    EXPECT_EQ(ini("Remind", "Show"), "0");
}

// A settings file that cannot be written costs the remembered days, not the program.
TEST_P(RemindFormTest, ASettingsFileThatCannotBeWrittenStillCloses)
{
    auto w = open();
    const QString file = dm->IniDefault->FileName();
    // The file has to go first, as mkdir() fails while something of that name exists. A directory
    // in its place cannot be opened for writing, whoever runs the test.
    QFile::remove(file);
    ASSERT_TRUE(QDir().mkdir(file));  // neither readable nor writable as a file
    w->Edit_YP_TS->setText("12");
    EXPECT_NO_THROW(w->reject());
    EXPECT_FALSE(w->isVisible());
    QDir().rmdir(file);
}

// Half a second after the window is made it counts; 刷新 counts again with the department and
// days on screen, a days box without a number counting 0 days.
TEST_P(RemindFormTest, CountsALittleAfterOpeningAndOnRefresh)
{
    auto w = open();
    EXPECT_EQ(w->Edit_YP_SL->text(), "") << "not while the window is made";
    // The event loop has not run long enough until here; this wait lets the timer fire and the
    // count finish.
    waitForCount();
    EXPECT_EQ(w->Edit_YP_SL->text(), "1");
    for (QLineEdit* e : {w->Edit_QY_SL, w->Edit_BM_SL, w->Edit_SR_SL, w->Edit_QZ_SL, w->Edit_QZ_TS, w->Edit_ZX_SL})
        EXPECT_EQ(e->text(), "0") << e->objectName().toStdString();
    EXPECT_EQ(w->Edit_QZ_HJ->text(), "0.00");
    EXPECT_EQ(w->StatusBar1->currentMessage(), QStringLiteral("检索完成！"));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // Department 01 finds the row in 0101, as a department includes those below it; 02 has no
    // stock. "x" counts as 0 days, so the range ends on 7 May and the row expiring on the 17th is
    // left out.
    const struct {
        const char* department;
        const char* days;
        const char* count;
    } cases[] = {{"02", "30", "0"}, {"01", "30", "1"}, {"0101", "9", "0"}, {"%", "10", "1"}, {"%", "x", "0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(QString("%1 %2").arg(c.department, c.days).toStdString());
        const int at = w->DBLookupComboboxEh_BM->findData(QString(c.department));
        // An unknown code would give -1, and selecting that would clear the box instead of failing
        // visibly.
        ASSERT_GE(at, 0);
        w->DBLookupComboboxEh_BM->setCurrentIndex(at);
        w->Edit_YP_TS->setText(c.days);
        QTest::mouseClick(w->btRefresh, Qt::LeftButton);
        EXPECT_EQ(w->Edit_YP_SL->text(), QString(c.count));
    }
}

// A window closed, or freed, before its count has run never counts.
TEST_P(RemindFormTest, ClosedBeforeTheCountNothingRuns)
{
    // Two ways for a pending count to be overtaken: the first window is closed but still exists,
    // the second is destroyed before its time is up. During the wait a timer that outlived its
    // window would run on freed memory.
    auto w = open();
    w->close();
    auto freed = std::make_unique<TFormRemind>(nullptr, *dm);
    freed.reset();
    waitForCount();
    EXPECT_EQ(w->Edit_YP_SL->text(), "");
    EXPECT_EQ(w->StatusBar1->currentMessage(), "");
}

// A failed step is told once the wait cursor is gone, and the later counts stay empty.
TEST_P(RemindFormTest, ADatabaseErrorLeavesTheLaterCountsEmpty)
{
    CursorPrompter boxes;
    auto w = open();
    waitForCount();
    // The first count must have filled the boxes with "0". If the refresh did not empty them
    // before counting, that old value would remain and look like a fresh result.
    ASSERT_EQ(w->Edit_QY_SL->text(), "0");
    // The missing table breaks the second count. The stock count runs before it, so its 1 stays on
    // screen, and nothing after the failure is tried.
    db::exec(conn(), "drop table GSP_Customer");
    QTest::mouseClick(w->btRefresh, Qt::LeftButton);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_FALSE(boxes.waitCursorDuringBox);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(w->Edit_YP_SL->text(), "1");
    for (QLineEdit* e : {w->Edit_QY_SL, w->Edit_BM_SL, w->Edit_SR_SL, w->Edit_QZ_SL, w->Edit_QZ_TS, w->Edit_QZ_HJ, w->Edit_ZX_SL})
        EXPECT_EQ(e->text(), "") << e->objectName().toStdString();
}

// A detail button closes the window and runs its menu item, which opens its window only for an
// operator who may use it.
TEST_P(RemindFormTest, DetailButtonsCloseAndRunTheirItem)
{
    // The order has to match the detail buttons listed further down, as one index picks both the
    // button and the item expected to open.
    const char* const items[] = {"KC_XQBJ", "GSP_ZJGQTX_QY", "GSP_ZJGQTX_BM", "FZ_HY", "CX_WJQDJQC", "XS_ZX"};
    QStringList classes;
    for (const char* item : items)
        for (const MenuEntry& e : MainMenuEntries())
            if (e.Item == item)
                classes << e.Class;
    // Each item must occur in the main menu exactly once; a renamed or missing one would otherwise
    // shift or shorten the list without notice.
    ASSERT_EQ(classes.size(), 6);
    // Plain child windows stand in for the real ones, so no further data is needed. mid(5) cuts
    // off "TForm", which turns a class TFormAbc into the object name FormAbc.
    for (const QString& c : classes)
        WindowRegistry::Register(c, [c](QWidget* owner, const QStringList&) { return new TChildForm(owner, "Form" + c.mid(5), c); });
    RegisterRemindWindow();

    // The clerk may open the reminder itself but none of the six items. The window must close for
    // him too, with nothing opened in its place.
    const struct {
        const char* login;
        const char* rights;
        bool opens;
    } operators[] = {{"admin", "", true}, {"clerk", "'FZ_Remind'", false}};
    for (const auto& o : operators)
        for (int i = 0; i < 6; ++i) {
            SCOPED_TRACE(QString("%1 %2").arg(o.login, items[i]).toStdString());
            dm->LoginName = o.login;
            dm->MenuRights = o.rights;
            // Rights are set before the main window is made. The reminder is declared after its
            // owner and so destroyed first; in the other order Qt would already have deleted it as
            // a child and the pointer would delete it again.
            TFormMain main;
            std::unique_ptr<QWidget> made(WindowRegistry::Create("TFormRemind", &main));
            auto* w = qobject_cast<TFormRemind*>(made.get());
            ASSERT_NE(w, nullptr);
            w->show();
            QPushButton* const detail[] = {w->btXQ, w->btQY, w->btBM, w->btSR, w->btQZ, w->btZX};
            QTest::mouseClick(detail[i], Qt::LeftButton);
            EXPECT_FALSE(w->isVisible());
            EXPECT_EQ(main.OpenWindow(items[i]) != nullptr, o.opens);
        }
    WindowRegistry::Unregister("TFormRemind");
    for (const QString& c : classes)
        WindowRegistry::Unregister(c);
}

INSTANTIATE_BOTH_KINDS(RemindFormTest);

}  // namespace
