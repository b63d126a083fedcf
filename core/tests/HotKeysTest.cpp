/*
 * Follows a hot key from its number codes through the focused control to the database rows and the
 * editor that changes them. A hot key is a command number with a modifier sum and a key code:
 * LoadHotKeys picks those of one window kind, FindHotKey matches a key press against them, and
 * HotKeyFilter does so for keys pressed inside its window and signals the command. Tests with real
 * key presses first show and activate their window, because Qt gives the keyboard focus only
 * inside the active one. The database tests run on both kinds of database.
 */
#include "session/DMForm.h"
#include "ui/HotKeyDefForm.h"
#include "ui/ChildForm.h"
#include "ui/HotKeys.h"
#include "print/PreviewForm.h"
#include "Modal.h"
#include "ProgramFolder.h"
#include "ScriptedPrompter.h"
#include "TestDatabase.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFileDialog>
#include <QAbstractItemModel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolBar>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>
#include <algorithm>
#include <gtest/gtest.h>

TEST(HotKeys, MatchingAndRanges)
{
    // A range is a list of kinds, each ended by a comma, and is compared by whole entries. XSD is
    // part of the text of both XSD_POS and QCXSD, so a plain text search would give this window
    // the hot keys of others.
    EXPECT_TRUE(HotKeys::RangeContains("XSD,XSD_POS,", "XSD"));
    EXPECT_TRUE(HotKeys::RangeContains("XSD,XSD_POS,", "XSD_POS"));
    EXPECT_FALSE(HotKeys::RangeContains("XSD_POS,", "XSD"));
    EXPECT_FALSE(HotKeys::RangeContains("QCXSD,", "XSD"));
    // The modifiers add up: Alt counts 1, Ctrl 2 and Shift 4, so Ctrl with Shift gives 2 + 4 = 6.
    EXPECT_EQ(HotKeys::ModValue(Qt::ControlModifier | Qt::ShiftModifier), 6);
    EXPECT_EQ(HotKeys::ModValue(Qt::AltModifier), 1);
    // Stored key codes are Windows virtual key codes. For a letter that is the code of its
    // capital, 83 for S, but F5 is 116 there and has another value in Qt, hence the conversion in
    // both directions.
    EXPECT_EQ(HotKeys::VirtualKey(Qt::Key_S), 83);
    EXPECT_EQ(HotKeys::VirtualKey(Qt::Key_F5), 116);
    EXPECT_EQ(HotKeys::QtKey(116), int(Qt::Key_F5));
    const QList<HotKey> keys = {{435, 2, 83}, {436, 6, 116}};
    EXPECT_EQ(HotKeys::FindHotKey(keys, Qt::Key_S, Qt::ControlModifier), 435);
    // The modifier sum must match exactly: Ctrl with Alt is 3, the stored key has 2, and the
    // result 0 means no command.
    EXPECT_EQ(HotKeys::FindHotKey(keys, Qt::Key_S, Qt::ControlModifier | Qt::AltModifier), 0);
    EXPECT_EQ(HotKeys::FindHotKey(keys, Qt::Key_F5, Qt::ControlModifier | Qt::ShiftModifier), 436);
    // The flags stand for Ctrl, Alt and Shift in that order. Without a key name the text is empty
    // even when all three are set, since modifiers alone make no hot key.
    EXPECT_EQ(HotKeys::KeyListText(true, false, true, "F5"), "Ctrl+Shift+F5");
    EXPECT_EQ(HotKeys::KeyListText(true, true, true, ""), "");
}

TEST(HotKeys, EnterMovesToTheNextControl)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* a = new QLineEdit(&window);
    auto* b = new QLineEdit(&window);
    auto* memo = new QPlainTextEdit(&window);
    auto* keep = new QLineEdit(&window);
    // A Tag of 8 marks a control that keeps Enter for itself, as the check on this box below
    // shows.
    keep->setProperty("Tag", 8);
    for (QWidget* w : {static_cast<QWidget*>(a), static_cast<QWidget*>(b), static_cast<QWidget*>(memo), static_cast<QWidget*>(keep)})
        layout->addWidget(w);
    window.show();
    QApplication::setActiveWindow(&window);
    a->setFocus();
    // A true result means the key has been dealt with and must not go on to the control. The last
    // argument is the command found for the key, 0 for none.
    EXPECT_TRUE(EnterToNextControl(&window, a, Qt::Key_Return, 0));
    EXPECT_TRUE(b->hasFocus());
    // A multi-line box needs Enter for its own line breaks, so the focus stays there.
    EXPECT_FALSE(EnterToNextControl(&window, memo, Qt::Key_Return, 0));
    EXPECT_FALSE(EnterToNextControl(&window, keep, Qt::Key_Return, 0));
    EXPECT_FALSE(EnterToNextControl(&window, b, Qt::Key_A, 0));
    EXPECT_TRUE(EnterToNextControl(&window, b, Qt::Key_S, 435)) << "a key that was a hot key is dropped";

    // Simulated keys go to whatever has the focus, so the box is focused and emptied before it is
    // read.
    b->setFocus();
    b->clear();
    SimulateKeys(16, 'A', 'B');  // Shift pressed first: capitals
    EXPECT_EQ(b->text(), "AB");
}

// Controls with their own inner text box (editable lists, spin and date boxes) must not hold
// the focus: Enter goes on to the control after them.
TEST(HotKeys, EnterLeavesControlsWithAnInnerTextBox)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* list = new QComboBox(&window);
    list->setEditable(true);
    auto* spin = new QSpinBox(&window);
    auto* date = new QDateTimeEdit(&window);
    auto* last = new QLineEdit(&window);
    const QList<QWidget*> order{list, spin, date, last};
    for (QWidget* w : order)
        layout->addWidget(w);
    window.show();
    QApplication::setActiveWindow(&window);
    // Four controls give three steps; the last has no control after it to check.
    for (int i = 0; i + 1 < order.size(); ++i) {
        order[i]->setFocus();
        // Passes the widget that the window reports as focused instead of order[i], so the check
        // holds whichever part of a compound control has the focus.
        ASSERT_TRUE(EnterToNextControl(&window, window.focusWidget(), Qt::Key_Return, 0));
        EXPECT_TRUE(order[i + 1]->hasFocus()) << "after control " << i;
    }
}

TEST(HotKeys, ADefinedHotKeyFiresItsCommandInsideItsWindow)
{
    testkit::ProgramFolder folder;
    // The filter is not handed the data module, yet HotKeyCommand on it changes with each key
    // press, so the module has to exist before keys are sent.
    auto dm = folder.makeDataModule();
    QWidget window, other;
    auto* layout = new QVBoxLayout(&window);
    auto* edit = new QLineEdit(&window);
    auto* next = new QLineEdit(&window);
    layout->addWidget(edit);
    layout->addWidget(next);
    auto* outside = new QLineEdit(&other);
    QList<int> fired;
    // Command 435 is bound to modifier sum 2 and key 83, which is Ctrl+S.
    auto* filter = new HotKeyFilter(&window, {{435, 2, 83}});
    QObject::connect(filter, &HotKeyFilter::triggered, [&](int c) { fired << c; });
    window.show();
    QApplication::setActiveWindow(&window);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(fired, QList<int>{435});
    EXPECT_EQ(dm->HotKeyCommand, 435);
    EXPECT_EQ(edit->text(), "") << "the hot key's character does not reach the control";
    // S without Ctrl matches no hot key: it reaches the box as text and sets HotKeyCommand back to
    // 0, so the last command does not linger.
    QTest::keyClick(edit, Qt::Key_S);
    EXPECT_EQ(edit->text(), "s");
    EXPECT_EQ(dm->HotKeyCommand, 0);
    // The same filter also moves the focus on Enter, with no call to EnterToNextControl in the
    // test.
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(window.focusWidget(), next);
    QTest::keyClick(outside, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(fired.size(), 1) << "another window's keys are its own";
}

// Alt and a caption's letter press the window's button, not the main menu of the same letter,
// and only while the focus is inside the window.
TEST(HotKeys, AltAndACaptionsLetterPressTheWindowsButtonBeforeTheMenus)
{
    testkit::ProgramFolder folder;
    auto dm = folder.makeDataModule();
    QMainWindow main;
    // The menu and the button below both claim the letter B, which is the conflict this test is
    // about.
    QMenu* reports = main.menuBar()->addMenu(QStringLiteral("业务报表(&B)"));
    reports->addAction(QStringLiteral("进货类报表"));
    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    // A window that hands its toolbars to its letters, as the document frames do.
    struct Form : TChildForm {
        using TChildForm::mnemonics;
        using TChildForm::TChildForm;
    };
    auto* form = new Form(nullptr, QStringLiteral("FormT"), QStringLiteral("窗口"), false);
    auto* inner = new QVBoxLayout(form);
    auto* edit = new QLineEdit(form);
    auto* columns = new QPushButton(QStringLiteral("表栏[&B]"), form);
    inner->addWidget(edit);
    inner->addWidget(columns);
    auto* outside = new QLineEdit(central);
    layout->addWidget(form);
    layout->addWidget(outside);
    main.setCentralWidget(central);
    int clicks = 0;
    QObject::connect(columns, &QPushButton::clicked, [&] { ++clicks; });
    main.show();
    QApplication::setActiveWindow(&main);
    // Activation comes from the window system with a delay, and key presses sent before it might
    // not be treated as shortcuts.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_B, Qt::AltModifier);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(reports->isVisible()) << "the menu's letter gave way to the window's";
    // The focus leaves the form and comes back, so the second Alt+B is pressed after the form has
    // been entered again.
    outside->setFocus();
    columns->setEnabled(false);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_B, Qt::AltModifier);
    EXPECT_EQ(clicks, 1) << "a disabled button takes no key";
    // A toolbar's action answers its letter while the toolbar shows, not once it is hidden.
    auto* bar = new QToolBar(form);
    inner->addWidget(bar);
    int saves = 0;
    QObject::connect(bar->addAction(QStringLiteral("保存[&S]")), &QAction::triggered, [&] { ++saves; });
    // The toolbar was added after the form was built, so its actions are handed over explicitly.
    // The local Form type makes mnemonics() reachable for that.
    form->mnemonics()->addToolBar(bar);
    // A layout shows a widget added to a visible parent through a queued call, so the toolbar
    // becomes visible only after events have run.
    QApplication::processEvents();
    ASSERT_TRUE(bar->isVisible());
    QTest::keyClick(edit, Qt::Key_S, Qt::AltModifier);
    EXPECT_EQ(saves, 1);
    bar->hide();
    QTest::keyClick(edit, Qt::Key_S, Qt::AltModifier);
    EXPECT_EQ(saves, 1) << "a hidden toolbar takes no key";
    QApplication::processEvents();
    // Closes the menu in case an Alt letter the form did not take has opened it, so that no popup
    // is left over when the test ends.
    reports->hide();
}

class HotKeyEditor : public testkit::BothKinds {
protected:
    void prepare() override
    {
        // RANGE is a reserved word in some SQL dialects, so the column name is quoted in the
        // manner of the database under test.
        const QString range = conn().dialect().identifier("RANGE");
        conn().execute("CREATE TABLE GG_KEY_HOT (XH int NOT NULL PRIMARY KEY, ITEM varchar(50), CTRL varchar(1), ALT varchar(1), "
                       "SHIFT varchar(1), MOD_VALUE int, KEY_VALUE int, KEY_LIST varchar(50), " + range + " varchar(255))");
        conn().execute("CREATE TABLE GG_KEY_LIST (XH int NOT NULL PRIMARY KEY, KEY_VALUE int, KEY_NAME varchar(20))");
        conn().execute("CREATE TABLE GG_QX (ZJF varchar(30) NOT NULL PRIMARY KEY, MC varchar(50))");
        // Command 435 is bound and lists both kinds; command 436 lists only XSD_POS and has a NULL
        // key. Loading XSD and XSD_POS therefore gives 435 both times, for different reasons.
        db::exec(conn(), "INSERT INTO GG_KEY_HOT VALUES (435, :i, 'T', 'F', 'F', 2, 83, 'Ctrl+S', 'XSD,XSD_POS,')",
                 {{"i", QStringLiteral("弹出<<药品售价分析>>窗口")}});
        db::exec(conn(), "INSERT INTO GG_KEY_HOT VALUES (436, 'other', 'F', 'F', 'F', 0, NULL, '', 'XSD_POS,')");
        db::exec(conn(), "INSERT INTO GG_KEY_LIST VALUES (1, 83, 'S'), (2, 116, 'F5')");
        db::exec(conn(), "INSERT INTO GG_QX VALUES ('SetupHotKey', :mc)", {{"mc", QStringLiteral("热键设置权")}});
        dm = folder.makeDataModule();
        // The rows are written over conn() while the code under test uses MainConnection, a second
        // connection to the same database.
        dm->MainConnection.open(database().params());
    }
    void TearDown() override
    {
        // The fixture's own connection is closed before the base class cleans up. The check for
        // null covers a prepare() that ended before the module was made.
        if (dm)
            dm->MainConnection.close();
        dm.reset();
        BothKinds::TearDown();
    }
    testkit::ProgramFolder folder;
    std::unique_ptr<TFormDM> dm;
    testkit::ScriptedPrompter prompter;
};

TEST_P(HotKeyEditor, LoadsOnlyBoundKeysOfItsRange)
{
    const QList<HotKey> xsd = HotKeys::LoadHotKeys(dm->MainConnection, "XSD");
    ASSERT_EQ(xsd.size(), 1);
    EXPECT_EQ(xsd[0].XH, 435);
    EXPECT_TRUE(HotKeys::LoadHotKeys(dm->MainConnection, "XSD_POS").size() == 1) << "a command without a key is never loaded";
}

TEST_P(HotKeyEditor, EditingSavesWithTheRightAndAsksBeforeLosingChanges)
{
    dm->LoginName = "clerk";
    TFormHotKeyDef editor(nullptr, "XSD_POS");
    editor.show();
    ASSERT_EQ(editor.DBGridEh1->rowCount(), 2);
    // Shift and Ctrl with F5 on the second command.
    editor.DBGridEh1->item(1, 2)->setCheckState(Qt::Checked);
    // Columns 2, 3 and 4 hold the boxes for Ctrl, Alt and Shift, column 5 the list of keys and
    // column 6 the resulting text.
    editor.DBGridEh1->item(1, 4)->setCheckState(Qt::Checked);
    auto* key = qobject_cast<QComboBox*>(editor.DBGridEh1->cellWidget(1, 5));
    // Each entry of the list carries its key code as data, so F5 is chosen by 116 and not by its
    // position.
    key->setCurrentIndex(key->findData(116));
    // Text and number are worked out again with each change, before any save: Ctrl 2 + Shift 4 =
    // 6.
    EXPECT_EQ(editor.DBGridEh1->item(1, 6)->text(), "Ctrl+Shift+F5");
    EXPECT_EQ(editor.table().rows()[1].MOD_VALUE, 6);

    editor.btSave->click();  // no right
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_TRUE(prompter.last().text.contains(QStringLiteral("热键设置权"))) << prompter.last().text.toStdString();
    // Read from the table, because the grid shows the new key whether or not it was saved.
    EXPECT_TRUE(db::scalar(dm->MainConnection, "SELECT KEY_VALUE FROM GG_KEY_HOT WHERE XH=436").isNull());

    prompter.answerNo();
    editor.btExit->click();
    EXPECT_TRUE(editor.isVisible()) << "No keeps the editor with its changes";
    EXPECT_EQ(prompter.last().text, QStringLiteral("数据还没有保存，您确信要退出吗？"));

    // Rights are kept as quoted names in one string, so the quotes belong to the value. The editor
    // still holds the unsaved changes and can save them without being opened again.
    dm->OtherRights = "'SetupHotKey'";
    editor.btSave->click();
    EXPECT_EQ(prompter.last().text, QStringLiteral("保存成功！"));
    EXPECT_EQ(db::scalar(dm->MainConnection, "SELECT KEY_LIST FROM GG_KEY_HOT WHERE XH=436").toString(), "Ctrl+Shift+F5");
    EXPECT_EQ(db::scalar(dm->MainConnection, "SELECT MOD_VALUE FROM GG_KEY_HOT WHERE XH=436").toInt(), 6);
    // Closes the circle: the saved row is loaded as a sales window would load it and answers the
    // key press chosen in the grid.
    const QList<HotKey> keys = HotKeys::LoadHotKeys(dm->MainConnection, "XSD_POS");
    EXPECT_EQ(HotKeys::FindHotKey(keys, Qt::Key_F5, Qt::ControlModifier | Qt::ShiftModifier), 436);
    editor.btExit->click();
    EXPECT_FALSE(editor.isVisible());
}

TEST_P(HotKeyEditor, PrintsAndExportsTheRowsAsShown)
{
    TFormHotKeyDef editor(nullptr, "XSD_POS");
    editor.show();
    // Printing and export need plain texts, so this model turns a ticked box into √, an empty one
    // into an empty text and the list in the cell into the name of its chosen key.
    const auto rows = editor.RowsModel();
    ASSERT_EQ(rows->rowCount(), 2);
    EXPECT_EQ(rows->headerData(6, Qt::Horizontal).toString(), QStringLiteral("热键"));
    EXPECT_EQ(rows->index(0, 0).data().toString(), "435");
    EXPECT_EQ(rows->index(0, 2).data().toString(), QStringLiteral("√"));  // CTRL
    EXPECT_EQ(rows->index(0, 3).data().toString(), "");
    EXPECT_EQ(rows->index(0, 5).data().toString(), "S");  // the key chosen in the cell's list
    EXPECT_EQ(rows->index(0, 6).data().toString(), "Ctrl+S");

    int pages = 0;
    QString title;
    testkit::onNextModal([&](QWidget* w) {
        auto* preview = qobject_cast<report::TFormReportPreview*>(w);
        // A failed ASSERT leaves only this handler, not the test; pages then stays 0 and the check
        // after the click fails as well.
        ASSERT_NE(preview, nullptr);
        pages = preview->model().pageCount();
        preview->reject();
    });
    editor.btPrint->click();
    EXPECT_EQ(pages, 1);

    testkit::onNextModal([&](QWidget* w) {
        title = w->windowTitle();
        auto* dialog = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        // fileNameEdit is the object name of the name box in Qt's own file dialog, so this relies
        // on that dialog being used and not the platform's.
        EXPECT_EQ(dialog->findChild<QLineEdit*>("fileNameEdit")->text(), QStringLiteral("热键(快捷键)定义.xlsx"));
        dialog->reject();
    });
    editor.btExport->click();
    EXPECT_EQ(title, QStringLiteral("另存为"));
    // Cancelling the file dialog ends the export silently, without a message box.
    EXPECT_EQ(prompter.count(), 0);
}

INSTANTIATE_BOTH_KINDS(HotKeyEditor);

// The shipped rows give each sales window the commands it answers, and no command of another
// window (312 received money only in the delivery note, 322 only in the return, 316 only in the order).
class ShippedHotKeys : public testkit::BothKinds {
protected:
    // Asks for a database filled with the base data, since the shipped rows themselves are under
    // test here.
    ShippedHotKeys() : BothKinds(testkit::Contents::BaseData) {}
};

TEST_P(ShippedHotKeys, EachSalesWindowLoadsItsCommands)
{
    const QList<int> shared = {101, 102, 111, 161, 352, 361, 402, 404, 409, 421, 501, 502, 701, 702, 801};
    const struct {
        const char* kind;
        QList<int> own;
    } cases[] = {
        {"XSD", {121, 171, 182, 191, 192, 301, 311, 312, 341, 401, 403, 405, 406, 407, 408, 410, 430, 435}},
        {"XTD", {121, 171, 181, 191, 192, 301, 311, 322, 341, 401, 403, 405, 406, 407, 408}},
        {"XDD", {121, 171, 316, 341, 401, 406}},
        {"BHD", {301}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        // The expected list is the 15 shared commands plus the window's own, for example 15 + 1 =
        // 16 for BHD.
        QList<int> want = shared + c.own;
        std::sort(want.begin(), want.end());
        QList<int> have;
        for (const HotKey& k : HotKeys::LoadHotKeys(conn(), c.kind))
            have << k.XH;
        // Sorting both sides leaves the load order out of the comparison, while a missing, extra
        // or doubled command still fails it.
        std::sort(have.begin(), have.end());
        EXPECT_EQ(have, want);
    }
}

INSTANTIATE_BOTH_KINDS(ShippedHotKeys);
