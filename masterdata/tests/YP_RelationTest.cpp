// The medicine attribute editor: its modes (the list's own margins and commissions, the side
// dialogs of the others), one window per mode with its own page-size section, the hidden
// medicines, and the margins of a page saved together; on both kinds.
#include "MedicineForm.h"
#include "YP_RelationForm.h"

#include "WindowTest.h"

#include "app/MainForm.h"
#include "lists/Pickers.h"
#include "ui/WindowRegistry.h"

#include "ChildTabs.h"
#include "FakePickers.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

using namespace masterdata;

namespace {

// Runs each test on the WindowTest fixture, after seeding a small category tree and five medicines
// that the expectations below count on. The tests type into a window's boxes through type() and
// read the result back with stored(), which goes to the database rather than to the window's rows.
class YP_RelationTest : public testkit::WindowTest {
protected:
    void prepare() override
    {
        WindowTest::prepare();
        // FL names the parent category and '*' marks a root, so 0101 lies below 01 and choosing 01
        // also brings the medicines of 0101. 03 is the one category with QY_FLAG 'F'.
        db::exec(conn(), "INSERT INTO BM_YPLB (BM, MC, FL, CC, QY_FLAG) VALUES ('01', '西药', '*', 0, 'T'), "
                         "('0101', '抗生素', '01', 1, 'T'), ('02', '中药', '*', 0, 'T'), ('03', '停用类', '*', 0, 'F')");
        // 01 and below hold M1, M2, M3 and M5, which makes two full pages of two. 02 holds M4
        // alone, for tests that need a list of one row. The '*' in BJ makes M3 the hidden
        // medicine.
        const struct {
            const char* code;
            const char* category;
            const char* bj;
        } medicines[] = {{"M1", "01", ""}, {"M2", "0101", ""}, {"M3", "0101", "*"}, {"M4", "02", ""}, {"M5", "01", ""}};
        for (const auto& m : medicines)
            db::exec(conn(), "INSERT INTO BM_YP (BM, MC, LB, BJ, QY_FLAG, JLDW) VALUES (:b, :m, :l, :j, 'T', '盒')",
                     {{"b", m.code}, {"m", QStringLiteral("药") + m.code}, {"l", m.category}, {"j", m.bj}});
    }
    // Enters text as a user would. setText alone does not emit editingFinished, so the signal is
    // emitted by hand to make the window take the value over. The ASSERT leaves only this helper
    // when the box is missing; the calling test goes on.
    static void type(TFormYP_Relation& w, const char* column, const QString& text)
    {
        QLineEdit* box = w.fieldEdits.value(column);
        ASSERT_NE(box, nullptr) << column;
        box->setText(text);
        Q_EMIT box->editingFinished();
    }
    // A column that is NULL reads as 0 here, so an expected 0 also covers a value that was never
    // written.
    double stored(const char* medicine, const char* column)
    {
        return db::scalar(conn(), QStringLiteral("SELECT %1 FROM BM_YP WHERE BM=:bm").arg(column), {{"bm", medicine}})
            .toDouble();
    }
};

}  // namespace

TEST_P(YP_RelationTest, TheMarginsOfAPageAreSavedTogether)
{
    // Set before the window is built, so that its first list already comes in pages of two.
    dm->IniDefault->WriteInteger("FormYP_Relation", "PageSize", 2);
    auto w = std::make_unique<TFormYP_Relation>(nullptr, *dm, QStringLiteral("价格生成幅度"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("价格生成幅度"));
    EXPECT_EQ(w->tbSave->text(), QStringLiteral("保存[&S]"));
    ASSERT_NE(w->PageControl1, nullptr);
    EXPECT_TRUE(w->PageControl1->isTabVisible(0));
    EXPECT_FALSE(w->PageControl1->isTabVisible(1)) << "the commissions' page is another mode's";
    EXPECT_EQ(node(w->tv, "03"), nullptr) << "disabled categories are no nodes";
    select(*w, "01");
    ASSERT_EQ(codes(*w), (QStringList{"M1", "M2"})) << "a page of two of the category and below";

    // Typed numbers pass the grid's numeric check: a refusal is told and keeps the value.
    w->setCurrentRow(1);
    // The entries run in this order on one box, each starting from what the one before left. The
    // three refusals come first, so the value they keep is the empty one; 12.345 fails with three
    // decimals where 12.35 passes with two. The last entry leaves 12.3 on M2, which the save below
    // is checked for.
    const struct {
        const char* typed;
        const char* shown;  // the box afterwards
        bool told;
    } entries[] = {{"x", "", true}, {"12.345", "", true}, {"123456789012", "", true}, {"12.35", "12.35", false},
                   {"", "", false}, {"12.3", "12.30", false}};
    for (const auto& e : entries) {
        prompter.clear();
        type(*w, "FD5", e.typed);
        EXPECT_EQ(w->fieldEdits.value("FD5")->text(), e.shown) << e.typed;
        EXPECT_EQ(prompter.texts().size(), e.told ? 1 : 0) << e.typed << prompter.texts().join("|").toStdString();
    }
    // M2's 12.3 is still unsaved while M1 is edited. Moving between rows must keep both, because a
    // single save has to write the two of them.
    w->setCurrentRow(0);
    type(*w, "FD_LSJ", "25");
    w->setCurrentRow(1);
    EXPECT_EQ(w->fieldEdits.value("FD_LSJ")->text(), "") << "the boxes show the current medicine";
    w->setCurrentRow(0);
    EXPECT_EQ(w->fieldEdits.value("FD_LSJ")->text(), "25.00");
    prompter.clear();
    w->tbSave->click();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("保存成功！")});
    EXPECT_DOUBLE_EQ(stored("M1", "FD_LSJ"), 25);
    EXPECT_DOUBLE_EQ(stored("M2", "FD5"), 12.3);

    // A double click saves too.
    type(*w, "FD1", "8");
    // Cleared so that the list compared below holds this save's message alone and not the one from
    // the button.
    prompter.clear();
    // The signal is emitted directly instead of simulating the mouse, so the cell is passed along
    // by hand: row 0 is M1, the row that was just edited.
    Q_EMIT w->DBGridEh1->view()->doubleClicked(w->DBGridEh1->model()->index(0, 0));
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("保存成功！")});
    EXPECT_DOUBLE_EQ(stored("M1", "FD1"), 8);

    // The list itself is not edited: Ctrl+Delete deletes nothing.
    prompter.clear();
    QTest::keyClick(w->DBGridEh1->view(), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join("|").toStdString();
    EXPECT_EQ(codes(*w), (QStringList{"M1", "M2"}));
    // A deletion held only in the row set would leave the database untouched but show up here as a
    // pending update.
    EXPECT_FALSE(w->table().rows().HasPendingUpdates());

    // Another page drops unsaved values unasked, as does closing.
    prompter.clear();
    w->btNextPage->click();
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join("|").toStdString();
    EXPECT_EQ(codes(*w), (QStringList{"M3", "M5"}));
    EXPECT_FALSE(w->table().rows().HasPendingUpdates());
    type(*w, "FD2", "7");
    w->Edit_PageSize->setText("3");
    // As in type(), the box's signal has to be sent by hand for the new page size to be taken
    // over.
    Q_EMIT w->Edit_PageSize->editingFinished();
    EXPECT_TRUE(w->close());
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join("|").toStdString();
    EXPECT_DOUBLE_EQ(stored("M5", "FD2"), 0);
    // The fallback of 0 makes a missing key fail the check, and a 3 shows that the 2 written at
    // the start was replaced.
    EXPECT_EQ(dm->IniDefault->ReadInteger("FormYP_Relation", "PageSize", 0), 3);
}

TEST_P(YP_RelationTest, TheCommissionsAndTheHiddenMedicines)
{
    // The first test lists M3 under the fixture's own login. As clerk, what is listed depends on
    // OtherRights, which holds the right's name with its single quotes.
    dm->LoginName = "clerk";
    for (const bool seeAll : {false, true}) {
        dm->OtherRights = seeAll ? "'SEE_ALL_YP'" : "";
        // A new window is built in each round, after the rights are set, so no list loaded under
        // the earlier rights is reused.
        TFormYP_Relation w(nullptr, *dm, QStringLiteral("提成率(额)"));
        EXPECT_FALSE(w.PageControl1->isTabVisible(0));
        EXPECT_TRUE(w.PageControl1->isTabVisible(1));
        select(w, "0101");
        EXPECT_EQ(codes(w), seeAll ? QStringList({"M2", "M3"}) : QStringList({"M2"})) << seeAll;
        // Nor found by a search.
        w.ComboBox_FilterItems->setCurrentIndex(0);
        // Searching for the exact code is the strictest case: M3 matches, and the result is still
        // empty without the right.
        w.Edit_FilterContent->setText("M3");
        w.btQuery->click();
        EXPECT_EQ(codes(w), seeAll ? QStringList({"M3"}) : QStringList()) << seeAll;
    }
    // The loop ended with seeAll true, so this window lists M2 and M3; row 0 is M2, the medicine
    // whose columns are checked.
    TFormYP_Relation w(nullptr, *dm, QStringLiteral("提成率(额)"));
    select(w, "0101");
    w.setCurrentRow(0);
    type(w, "TCL_LR", "5");
    type(w, "TCL_JE", "1.5");
    type(w, "TCL_SL", "0.3");
    prompter.clear();
    w.tbSave->click();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("保存成功！")});
    EXPECT_DOUBLE_EQ(stored("M2", "TCL_LR"), 5);
    EXPECT_DOUBLE_EQ(stored("M2", "TCL_JE"), 1.5);
    EXPECT_DOUBLE_EQ(stored("M2", "TCL_SL"), 0.3);

    // A medicine stored without a category on the page: the commissions are saved all the same.
    db::exec(conn(), "INSERT INTO BM_YP (BM, MC, LB, QY_FLAG, JLDW) VALUES ('M6', '无类药', NULL, 'T', '盒')");
    TFormYP_Relation all(nullptr, *dm, QStringLiteral("提成率(额)"));
    // The '%' node lists medicines of every category and of none, which puts M6 with its NULL
    // category on the same page as M1.
    select(all, "%");
    // The row is looked up instead of assumed. indexOf gives -1 when M1 is not on the page, and
    // the ASSERT stops the test before that would be used as a row.
    const int at = codes(all).indexOf("M1");
    ASSERT_GE(at, 0);
    ASSERT_TRUE(codes(all).contains("M6"));
    all.setCurrentRow(at);
    type(all, "TCL_LR", "7");
    prompter.clear();
    all.tbSave->click();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("保存成功！")});
    EXPECT_DOUBLE_EQ(stored("M1", "TCL_LR"), 7);
}

// Each other mode's button and double click open its dialog for the current medicine; nothing on
// an empty list; a dialog this build lacks is named.
TEST_P(YP_RelationTest, TheOtherModesOpenTheirDialogs)
{
    // One call of a registered opener: which window was asked for and the arguments it got.
    struct Opened {
        QString window;
        QStringList args;
    };
    QList<Opened> opened;
    const QStringList windows{"TFormZL_InputPrice", "TFormZL_InputHWBH", "TFormZL_InputKCYJ", "TFormZL_InputKbxs",
                              "TFormZL_InputYPDM"};
    // Each opener notes its call and returns a dialog that closes itself. The name is captured by
    // value because the loop variable changes, the list by reference because the test reads it.
    for (const QString& window : windows)
        WindowRegistry::Register(window, [&opened, window](QWidget*, const QStringList& args) {
            opened.append({window, args});
            auto* d = new QDialog;
            // Queued, so that reject runs only once the dialog's event loop is turning. Called
            // directly it would come before the dialog is run, and the modal run would then wait
            // for a user.
            QMetaObject::invokeMethod(d, &QDialog::reject, Qt::QueuedConnection);
            return d;
        });
    // Takes the place of the picture picker and counts its runs; it is not a window of the
    // registry, so the opened list stays empty for that mode.
    testkit::PickerScript pictures("TFormShowPicture");
    const struct {
        const char* mode;
        const char* window;  // "" for the pictures
        int args;            // how many the dialog gets
    } modes[] = {{"药品售价设置", "TFormZL_InputPrice", 10}, {"货位编号设置", "TFormZL_InputHWBH", 6},
                 {"库存预警设置", "TFormZL_InputKCYJ", 6},   {"捆绑销售设置", "TFormZL_InputKbxs", 6},
                 {"一品多码设置", "TFormZL_InputYPDM", 2},   {"药品图片设置", "", 0}};
    for (const auto& m : modes) {
        SCOPED_TRACE(m.mode);
        opened.clear();
        // The counter keeps rising over the modes, so each round compares against its value at the
        // start.
        const int pictureRuns = pictures.runs;
        TFormYP_Relation w(nullptr, *dm, QString::fromUtf8(m.mode));
        EXPECT_EQ(w.windowTitle(), QString::fromUtf8(m.mode));
        EXPECT_EQ(w.tbSave->text(), QStringLiteral("设置[&S]"));
        EXPECT_EQ(w.PageControl1, nullptr) << "no lower page";
        select(w, "02");
        // With M4 as the only row, the button's current medicine and the double-clicked cell are
        // the same one.
        ASSERT_EQ(codes(w), QStringList{"M4"});
        w.tbSave->click();
        Q_EMIT w.DBGridEh1->view()->doubleClicked(w.DBGridEh1->model()->index(0, 0));
        if (*m.window) {
            // One opening from the button and one from the double click. It is an ASSERT because
            // the lines below index into the list.
            ASSERT_EQ(opened.size(), 2);
            EXPECT_EQ(opened[0].window, m.window);
            EXPECT_EQ(opened[0].args.value(0), "M4");
            EXPECT_EQ(opened[0].args.size(), m.args);
        } else {
            EXPECT_TRUE(opened.isEmpty());
            EXPECT_EQ(pictures.runs, pictureRuns + 2);
        }
        // An empty list opens nothing.
        w.Edit_FilterContent->setText("nothing-like-it");
        w.btQuery->click();
        ASSERT_EQ(w.table().rows().count(), 0);
        opened.clear();
        w.tbSave->click();
        // An empty list has no cell to point at, so the double click carries an invalid index.
        Q_EMIT w.DBGridEh1->view()->doubleClicked(QModelIndex());
        EXPECT_TRUE(opened.isEmpty());
        // The picture mode stays at the two runs made before the list was emptied; the dialog
        // modes never moved the counter.
        EXPECT_EQ(pictures.runs, pictureRuns + (*m.window ? 0 : 2));
    }
    // The openers hold a reference to the local list, so they must be gone before the test ends.
    for (const QString& window : windows)
        WindowRegistry::Unregister(window);

    // The barcodes' main one becomes the medicine's barcode, stored.
    WindowRegistry::Register("TFormZL_InputYPDM", [](QWidget*, const QStringList&) {
        auto* d = new QDialog;
        // The barcode travels as a property of the dialog. It is taken even though the dialog ends
        // by reject, so the property decides and not the dialog's result.
        d->setProperty("MainBarcode", "6901234");
        QMetaObject::invokeMethod(d, &QDialog::reject, Qt::QueuedConnection);
        return d;
    });
    {
        TFormYP_Relation codesWindow(nullptr, *dm, QStringLiteral("一品多码设置"));
        select(codesWindow, "02");
        prompter.clear();
        codesWindow.tbSave->click();
        EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join("|").toStdString();
        EXPECT_EQ(db::scalar(conn(), "SELECT TM FROM BM_YP WHERE BM='M4'").toString(), "6901234");
        // The shown row has to carry the new barcode as well as the table, without the list being
        // loaded again by the test.
        EXPECT_EQ(codesWindow.table().rows().value(0, "TM").toString(), "6901234");
    }
    WindowRegistry::Unregister("TFormZL_InputYPDM");

    prompter.clear();
    // All the openers are unregistered by now, so the button finds no dialog and the message names
    // the mode.
    TFormYP_Relation w(nullptr, *dm, QStringLiteral("货位编号设置"));
    select(w, "02");
    w.tbSave->click();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("[货位编号设置]窗口尚未提供！")});
}

// Each menu command keeps its own window: a second command of an open mode shows that window, a
// further mode opens beside it with a page-size section of its own.
TEST_P(YP_RelationTest, EachModeKeepsItsOwnWindow)
{
    // Comes before the main form is built, since the menu item is expected to be enabled. The last
    // line of the test takes the registration back.
    RegisterAttributeEditor();
    testkit::ChildTabs tabs(*dm);
    TFormMain main;
    dm->MainForm = &main;
    ASSERT_TRUE(main.Item("ZQ_JGFD")->isEnabled());
    // Describes the open editors as "object name=mode". Sorting makes the comparison independent
    // of the order in which the child windows are kept.
    auto windowsOpen = [this] {
        QStringList names;
        for (QWidget* child : dm->ChildWindows())
            if (auto* w = qobject_cast<TFormYP_Relation*>(child))
                names << w->objectName() + "=" + w->mode();
        names.sort();
        return names;
    };
    main.RunCommand("ZQ_JGFD");
    main.RunCommand("ZQ_KCYJ");
    main.RunCommand("ZQ_JGFD");
    // Three commands leave two windows: the third found its mode already open. The second window
    // gets the suffix _1, which is also the name of its settings section.
    EXPECT_EQ(windowsOpen(), (QStringList{QStringLiteral("FormYP_Relation=价格生成幅度"),
                                          QStringLiteral("FormYP_Relation_1=库存预警设置")}));
    EXPECT_EQ(qobject_cast<TFormYP_Relation*>(main.OpenWindow("ZQ_JGFD"))->mode(), QStringLiteral("价格生成幅度"));
    EXPECT_EQ(dm->MainPageControl->count(), 3) << "the navigator and a tab each";

    // Closed, the first frees its name for the next window; the other keeps its own section.
    auto* stock = qobject_cast<TFormYP_Relation*>(main.OpenWindow("ZQ_KCYJ"));
    ASSERT_NE(stock, nullptr);
    stock->Edit_PageSize->setText("7");
    Q_EMIT stock->Edit_PageSize->editingFinished();
    main.OpenWindow("ZQ_JGFD")->close();
    // Deferred deletions wait for an event loop, which this test does not return to. Sending them
    // here really removes the closed window, and its name becomes free.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    stock->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The stock window keeps the section it was opened with, even though the plain name was free
    // by the time it closed.
    EXPECT_EQ(dm->IniDefault->ReadInteger("FormYP_Relation_1", "PageSize", 0), 7);
    main.RunCommand("ZQ_TCLE");
    EXPECT_EQ(windowsOpen(), QStringList{QStringLiteral("FormYP_Relation=提成率(额)")});
    for (QWidget* child : dm->ChildWindows())
        child->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The main form is a local of this test, so the pointer is cleared after the child windows are
    // deleted and before the form itself goes.
    dm->MainForm = nullptr;
    WindowRegistry::Unregister("TFormYP_Relation");
}

INSTANTIATE_BOTH_KINDS(YP_RelationTest);
