// A new account set to its first approved transport note: a carrier, its driver and its vehicle
// entered from the GSP menu by keys, then a note to 本店 with that carrier, its driver and plate
// taken from the offers, saved and approved as the administrator, and listed under 全部.
#include "GSP_CYDWForm.h"
#include "GSP_YSDForm.h"
#include "GspRegisterWindows.h"

#include "app/MainForm.h"

#include "ChildTabs.h"
#include "Modal.h"
#include "NewSet.h"
#include "db/Db.h"
#include "ui/DataGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

namespace {

using newset::focusIn;
using newset::raised;

// Names the suite and adds no state. The carrier must be entered first, because driver, vehicle
// and note pick it from what is offered, and the driver and vehicle must exist before the note can
// take them.
class FirstTransportWalkTest : public newset::WalkTest {};

// Text as an input method sends it into the focused control.
void typeText(QWidget* window, const QString& text)
{
    // Characters such as 顺 have no key of their own, so the event carries key 0 and the character
    // as its text. The focus is looked up anew for each character, and sendEvent delivers at once
    // without taking ownership, which lets the event live on the stack.
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(focusIn(window), &press);
    }
}

// Tab until the focus stands in the control (a date picker takes a Tab for each of its sections).
bool tabTo(QWidget* window, QWidget* control)
{
    // Sends nothing if the focus is already there. A composite control, such as an editable combo
    // box, gives the focus to a child, hence the ancestor test. The bound of 40 keeps a control
    // that Tab cannot reach from looping forever; the return below is then false and the caller's
    // ASSERT stops the script.
    for (int i = 0; i < 40 && focusIn(window) != control && !control->isAncestorOf(focusIn(window)); ++i)
        QTest::keyClick(focusIn(window), Qt::Key_Tab);
    return focusIn(window) == control || control->isAncestorOf(focusIn(window));
}

// A register list from the menu; 新增 by Alt+A from its grid, the script run in the edit window.
template <class List>
List* addFromMenu(TFormDM& dm, TFormMain& main, testkit::ScriptedPrompter& prompter, const char* command,
                  std::function<void(QWidget*)> script)
{
    auto* list = newset::OpenFromMenu<List>(dm, main, command);
    if (!list)
        return nullptr;
    // Armed before Alt+A, because the key click does not come back until the edit window is
    // closed. For the same reason the script may capture the caller's locals by reference.
    // LeaveModal is built first so that its destructor runs even when an ASSERT returns early from
    // the handler.
    testkit::onNextModal([&prompter, script](QWidget* m) {
        newset::LeaveModal leave{m, prompter};
        ASSERT_TRUE(raised(m));
        script(m);
    });
    list->DBGridEh1->view()->setFocus();
    QTest::keyClick(focusIn(list->window()), Qt::Key_A, Qt::AltModifier);
    // A failed ASSERT in the script leaves just the script, so a list comes back even then;
    // callers have to check its rows to know that something was saved.
    return list;
}

}  // namespace

TEST_P(FirstTransportWalkTest, ANewSetCarriesItsFirstApprovedNoteFromTheMenuByKeys)
{
    newset::LogInAdministrator(*dm);
    RegisterGspRegisterWindows();
    testkit::ChildTabs tabs(*dm);
    TFormMain main;
    dm->MainForm = &main;
    // ASSERT here, since a disabled item would make every later step fail for the same reason.
    for (const char* item : {"GSP_CYDW_List", "GSP_SJXX_List", "GSP_CLXX_List", "GSP_YSD_List"})
        ASSERT_TRUE(main.Item(item)->isEnabled()) << item;

    QStringList said;
    // Keeps the messages of Alt+S alone: the prompter is emptied before it, and the texts are
    // copied before Esc leaves the window.
    auto save = [&](QWidget* m) {
        prompter.clear();
        QTest::keyClick(focusIn(m), Qt::Key_S, Qt::AltModifier);
        said << prompter.texts();
        QTest::keyClick(focusIn(m), Qt::Key_Escape);
    };
    auto* carriers = addFromMenu<gsp::TFormGSP_CYDW_List>(*dm, main, prompter, "GSP_CYDW_List", [&](QWidget* m) {
        auto* w = qobject_cast<gsp::TFormGSP_CYDW_Add*>(m);
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(tabTo(m, w->control("DWMC")));
        typeText(m, QStringLiteral("顺达物流"));
        save(m);
    });
    ASSERT_NE(carriers, nullptr);
    // The list window is not reopened or queried by the test, so the new row must have come in
    // when the edit window closed.
    ASSERT_EQ(carriers->rows().count(), 1);
    EXPECT_EQ(carriers->rows().value(0, "DWMC").toString(), QStringLiteral("顺达物流"));

    auto* drivers = addFromMenu<gsp::TFormGSP_SJXX_List>(*dm, main, prompter, "GSP_SJXX_List", [&](QWidget* m) {
        auto* w = qobject_cast<gsp::TFormGSP_SJXX_Add*>(m);
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(tabTo(m, w->control("DWID")));
        // One step down from the empty choice takes the first carrier offered, which is the one
        // just entered; the DWMC check on the list below confirms it.
        QTest::keyClick(focusIn(m), Qt::Key_Down);
        ASSERT_TRUE(tabTo(m, w->control("XM")));
        typeText(m, QStringLiteral("李明"));
        save(m);
    });
    ASSERT_NE(drivers, nullptr);
    ASSERT_EQ(drivers->rows().count(), 1);
    EXPECT_EQ(drivers->rows().value(0, "DWMC").toString(), QStringLiteral("顺达物流"));
    // The script never touches XB, so this value is what the edit window filled in by itself.
    EXPECT_EQ(drivers->rows().value(0, "XB").toString(), QStringLiteral("男"));

    auto* vehicles = addFromMenu<gsp::TFormGSP_CLXX_List>(*dm, main, prompter, "GSP_CLXX_List", [&](QWidget* m) {
        auto* w = qobject_cast<gsp::TFormGSP_CLXX_Add*>(m);
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(tabTo(m, w->control("DWID")));
        QTest::keyClick(focusIn(m), Qt::Key_Down);
        ASSERT_TRUE(tabTo(m, w->control("CLMC")));
        typeText(m, QStringLiteral("冷藏车"));
        ASSERT_TRUE(tabTo(m, w->control("CPH")));
        typeText(m, QStringLiteral("粤A12345"));
        save(m);
    });
    ASSERT_NE(vehicles, nullptr);
    // The count is enough here; the plate itself is checked at the end, when the note has taken it
    // from the offers.
    ASSERT_EQ(vehicles->rows().count(), 1);
    // One entry per save, in the order carrier, driver, vehicle. A refused save would put its own
    // text in the list and show at once which of the three it was.
    EXPECT_EQ(said, (QStringList{QStringLiteral("保存成功！"), QStringLiteral("保存成功！"), QStringLiteral("保存成功！")}));

    // Emptied so that the comparison after the note sees the messages of the note alone.
    said.clear();
    QString number;
    auto* notes = addFromMenu<gsp::TFormGSP_YSD_List>(*dm, main, prompter, "GSP_YSD_List", [&](QWidget* m) {
        auto* w = qobject_cast<gsp::TFormGSP_YSD_Add*>(m);
        ASSERT_NE(w, nullptr);
        // Read as soon as the window opens and kept outside the lambda, to be compared with the ID
        // in the list after the window is gone.
        number = w->Edit_ID->text();
        ASSERT_TRUE(tabTo(m, w->Edit_FHDZ));
        // Selects whatever the address box already holds, so the typed address replaces it and is
        // not appended.
        QTest::keyClick(focusIn(m), Qt::Key_A, Qt::ControlModifier);
        typeText(m, QStringLiteral("天河路1号"));
        ASSERT_TRUE(tabTo(m, w->DBLookupComboboxEh_BM));
        QTest::keyClick(focusIn(m), Qt::Key_Down);  // from the empty row to 本店
        EXPECT_EQ(w->Edit_BMMC->text(), QStringLiteral("本店"));
        // The carrier goes before driver and plate, because those two boxes offer what belongs to
        // the chosen carrier.
        ASSERT_TRUE(tabTo(m, w->DBLookupComboboxEh_DW));
        QTest::keyClick(focusIn(m), Qt::Key_Down);
        ASSERT_TRUE(tabTo(m, w->DBComboBox_JSY));
        QTest::keyClick(focusIn(m), Qt::Key_Down);  // the carrier's driver, offered
        ASSERT_TRUE(tabTo(m, w->DBComboBox_CPH));
        QTest::keyClick(focusIn(m), Qt::Key_Down);
        prompter.clear();
        QTest::keyClick(focusIn(m), Qt::Key_S, Qt::AltModifier);
        said << prompter.texts();
        // Emptied again between saving and approving; otherwise 保存成功！ would be counted twice in
        // said.
        prompter.clear();
        QTest::keyClick(focusIn(m), Qt::Key_T, Qt::AltModifier);
        said << prompter.texts();
        // The approval has reached the window's state as well: the button for taking it back is
        // now open.
        EXPECT_TRUE(w->btNotOK->isEnabled());
        QTest::keyClick(focusIn(m), Qt::Key_Escape);
    });
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(said, (QStringList{QStringLiteral("保存成功！"), QStringLiteral("审核通过成功！")}))
        << prompter.texts().join("|").toStdString();
    // Nothing in the walk chooses a department in the list, so 全部 is its starting choice, and the
    // note to 本店 is listed under it.
    EXPECT_EQ(notes->DBLookupComboboxEh_BM->currentText(), QStringLiteral("全部"));
    ASSERT_EQ(notes->rows().count(), 1);
    // The same number the edit window showed on opening, so saving did not give the note another
    // one.
    EXPECT_EQ(notes->rows().value(0, "ID").toString(), number);
    EXPECT_EQ(notes->rows().value(0, "BMMC").toString(), QStringLiteral("本店"));
    EXPECT_EQ(notes->rows().value(0, "CYDW").toString(), QStringLiteral("顺达物流"));
    EXPECT_EQ(notes->rows().value(0, "JSY").toString(), QStringLiteral("李明"));
    EXPECT_EQ(notes->rows().value(0, "CPH").toString(), QStringLiteral("粤A12345"));
    EXPECT_EQ(notes->rows().value(0, "SHR").toString(), QStringLiteral("管理员"));
    // Needs no condition on ID, because the set was new and holds this one note. It reads the
    // table itself, apart from what the list shows.
    EXPECT_EQ(db::scalar(conn(), "select SH from GSP_YSD").toString(), "T");
}

INSTANTIATE_BOTH_KINDS(FirstTransportWalkTest);
