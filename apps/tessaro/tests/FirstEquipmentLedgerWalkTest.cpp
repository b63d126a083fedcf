// A new account set to its first piece of equipment and measuring instrument, walked by keys from
// the GSP menu: the ledger's 新增 with the department preset, 保存, Esc, 汇总; a usage and a
// repair record (a calibration for the instrument) added from the sub-grids' menus with the piece
// preselected; then each record list lists them with the piece's columns.
#include "GSP_JLQJForm.h"
#include "GSP_SBXXForm.h"
#include "GspRegisterWindows.h"

#include "app/MainForm.h"

#include "ChildTabs.h"
#include "KeysIntoFocus.h"
#include "Modal.h"
#include "NewSet.h"
#include "db/Db.h"
#include "ui/DataGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

namespace {

using newset::focusIn;
using newset::raised;

// The helpers build on one another: addPiece leaves exactly one row in a ledger, that row's ID
// goes to addRecord, and listed looks the piece up again in a separate window. An ASSERT that
// fails in a helper ends only that helper, not the test that called it.
class FirstEquipmentLedgerWalkTest : public newset::WalkTest {
protected:
    // One key press per QChar with key code 0, since these characters have no key for QTest to
    // click. sendEvent delivers at once, so the target must already have the focus its caller gave
    // it.
    static void typeText(QWidget* into, const QString& text)
    {
        for (const QChar ch : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(into, &press);
        }
    }
    // The focus is read afresh before each Tab, so a control that already has it gets no key. The
    // ancestor test accepts a composite control whose inner editor holds the focus. After 200
    // rounds it gives up with false, so an unreachable control cannot hang the test.
    static bool tabTo(QWidget* w, QWidget* target)
    {
        for (int i = 0; i < 200; ++i) {
            QWidget* at = focusIn(w);
            if (at == target || target->isAncestorOf(at))
                return true;
            QTest::keyClick(at, Qt::Key_Tab);
        }
        return false;
    }
    // 新增 on the ledger: the code and name typed, 保存, Esc; then 汇总 lists the piece.
    void addPiece(gsp::TLedgerListForm& l, const char* codeColumn, const char* nameColumn, const QString& code,
                  const QString& name)
    {
        QStringList said;
        QString department;
        // Set up before Alt+A is sent, because that key returns only after the modal window has
        // closed. By then said and department are filled, and the captured locals are still alive.
        testkit::onNextModal([&](QWidget* m) {
            newset::LeaveModal leave{m, prompter};
            ASSERT_TRUE(raised(m));
            auto* w = qobject_cast<gsp::TRegisterEditForm*>(m);
            ASSERT_NE(w, nullptr);
            // Read before anything is typed, so it shows what the window itself preset.
            department = w->DBLookupComboboxEh_BM->currentText();
            ASSERT_TRUE(tabTo(w, w->control(codeColumn)));
            typeText(focusIn(w), code);
            ASSERT_TRUE(tabTo(w, w->control(nameColumn)));
            typeText(focusIn(w), name);
            // Cleared just before saving and copied just after, so said holds the save's messages
            // alone and nothing that Esc may add.
            prompter.clear();
            QTest::keyClick(focusIn(w), Qt::Key_S, Qt::AltModifier);
            said = prompter.texts();
            QTest::keyClick(focusIn(w), Qt::Key_Escape);
        });
        ASSERT_TRUE(raised(l.window()));
        l.DBGridEh1->view()->setFocus();
        QTest::keyClick(focusIn(l.window()), Qt::Key_A, Qt::AltModifier);
        EXPECT_EQ(said, QStringList{QStringLiteral("保存成功！")}) << prompter.texts().join("|").toStdString();
        EXPECT_TRUE(department.contains(QStringLiteral("本店"))) << department.toStdString();
        ASSERT_TRUE(raised(l.window()));
        l.DBGridEh1->view()->setFocus();
        QTest::keyClick(focusIn(l.window()), Qt::Key_H, Qt::AltModifier);
        // Holds for the first piece of a ledger only; a second call on the same ledger would find
        // two rows.
        ASSERT_EQ(l.rows().count(), 1);
        EXPECT_EQ(l.rows().value(0, codeColumn).toString(), code);
    }
    // The sub-grid's menu by its key, 增加: the piece is chosen already; 保存, Esc.
    void addRecord(gsp::TLedgerListForm& l, int kind, qint64 piece)
    {
        // The same number picks the record set and the tab page, so both must keep the same order.
        auto& r = l.records(kind);
        l.PageControl1->setCurrentIndex(kind);
        // If no window opens, said stays empty and the comparison below fails.
        QStringList said;
        qint64 chosen = 0;
        testkit::onNextModal([&](QWidget* m) {
            newset::LeaveModal leave{m, prompter};
            ASSERT_TRUE(raised(m));
            auto* w = qobject_cast<gsp::TLedgerRecordForm*>(m);
            ASSERT_NE(w, nullptr);
            chosen = w->chosenPiece();
            prompter.clear();
            // Nothing is typed here: the record must be savable with the preselected piece and the
            // window's own defaults.
            QTest::keyClick(focusIn(w), Qt::Key_S, Qt::AltModifier);
            said = prompter.texts();
            QTest::keyClick(focusIn(w), Qt::Key_Escape);
        });
        ASSERT_TRUE(testkit::ShowActive(*l.window()));
        r.grid->view()->setFocus();
        // The menu must open without blocking, since the popup is looked up only after this key
        // returns. The A that follows then runs the whole modal window before it returns.
        QTest::keyClick(r.grid->view(), Qt::Key_Menu);
        QWidget* popup = QApplication::activePopupWidget();
        ASSERT_NE(popup, nullptr);
        QTest::keyClick(popup, Qt::Key_A);
        EXPECT_EQ(said, QStringList{QStringLiteral("保存成功！")}) << prompter.texts().join("|").toStdString();
        EXPECT_EQ(chosen, piece);
        // No 汇总 is pressed: the sub-grid must show the new record by itself and stand on it.
        ASSERT_EQ(r.rows().count(), 1);
        EXPECT_EQ(r.currentRow(), 0);
    }
    // A record list from its menu item: 汇总 lists the record with its piece's code and name.
    void listed(TFormMain& main, const char* command, const char* codeColumn, const char* nameColumn,
                const QString& code, const QString& name)
    {
        // Names the command in any failure, as several lists pass through the same checks.
        SCOPED_TRACE(command);
        auto* list = newset::OpenFromMenu<gsp::TRegisterListForm>(*dm, main, command);
        ASSERT_NE(list, nullptr);
        list->DBGridEh1->view()->setFocus();
        QTest::keyClick(focusIn(list->window()), Qt::Key_H, Qt::AltModifier);
        ASSERT_EQ(list->rows().count(), 1);
        EXPECT_EQ(list->rows().value(0, codeColumn).toString(), code);
        EXPECT_EQ(list->rows().value(0, nameColumn).toString(), name);
        EXPECT_EQ(list->rows().value(0, "CZY").toString(), QStringLiteral("管理员"));
        list->close();
    }
};

}  // namespace

TEST_P(FirstEquipmentLedgerWalkTest, ANewSetKeepsEquipmentAndInstrumentsWithTheirRecordsByKeys)
{
    newset::LogInAdministrator(*dm);
    // Done before any window opens, so whatever reads the session's date agrees with the server's
    // day.
    dm->SessionDate = dm->GetServerNow().date();
    RegisterGspRegisterWindows();
    testkit::ChildTabs tabs(*dm);
    TFormMain main;
    dm->MainForm = &main;

    ASSERT_TRUE(main.Item("GSP_SBXX")->isEnabled());
    auto* equipment = newset::OpenFromMenu<gsp::TLedgerListForm>(*dm, main, "GSP_SBXX");
    ASSERT_NE(equipment, nullptr);
    EXPECT_EQ(equipment->windowTitle(), QStringLiteral("设备台账"));
    addPiece(*equipment, "SBBH", "SBMC", QStringLiteral("SB-01"), QStringLiteral("冷藏柜"));
    // Kept as a number because the ledger is closed before the record lists are opened.
    const qint64 fridge = equipment->rows().value(0, "ID").toLongLong();
    // addPiece typed only a code and a name, so this state was filled in without the user.
    EXPECT_EQ(equipment->rows().value(0, "SYZT").toString(), QStringLiteral("使用中"));
    addRecord(*equipment, 0, fridge);
    addRecord(*equipment, 1, fridge);
    equipment->close();
    listed(main, "GSP_SBSYJL", "SBBH", "SBMC", QStringLiteral("SB-01"), QStringLiteral("冷藏柜"));
    listed(main, "GSP_SBJXWHJL", "SBBH", "SBMC", QStringLiteral("SB-01"), QStringLiteral("冷藏柜"));

    auto* instruments = newset::OpenFromMenu<gsp::TLedgerListForm>(*dm, main, "GSP_JLQJ");
    ASSERT_NE(instruments, nullptr);
    EXPECT_EQ(instruments->windowTitle(), QStringLiteral("计量器具台账"));
    addPiece(*instruments, "QJBH", "QJMC", QStringLiteral("QJ-01"), QStringLiteral("温湿度计"));
    const qint64 meter = instruments->rows().value(0, "ID").toLongLong();
    addRecord(*instruments, 0, meter);
    instruments->close();
    listed(main, "GSP_JLQJJDJL", "QJBH", "QJMC", QStringLiteral("QJ-01"), QStringLiteral("温湿度计"));
    // Checks the link by ID, where the list compared only code and name. The query needs no
    // condition because one calibration was added.
    EXPECT_EQ(db::scalar(conn(), "select QJID from GSP_JLQJJDJL").toLongLong(), meter);
}

// A TEST_P runs only once it is instantiated with parameters.
INSTANTIATE_BOTH_KINDS(FirstEquipmentLedgerWalkTest);
