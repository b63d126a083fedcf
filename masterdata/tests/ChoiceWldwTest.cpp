/*
 * Drives the partner picker window against a prepared database and checks what it lists, what it
 * lets an operator change and what it hands back. Tests set rights and settings on dm before they
 * construct the window, since the opening kind, the enabled buttons and the page size are settled
 * by then. Edits go through the grid's model into a pending row set and reach BM_WLDW only by a
 * save, which tbChoice also tries before it accepts. The prompter records messages and supplies
 * answers. A modal window is driven by a handler queued before the call that blocks on it.
 */
#include "ChoiceWldwForm.h"
#include "Partners.h"
#include "PickerWindows.h"
#include "ShowWLDWForm.h"

#include "lists/Pickers.h"
#include "ui/DataGrid.h"
#include "Modal.h"
#include "WindowTest.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

using namespace masterdata;
using testkit::onNextModal;

namespace {

// Gives the tests a category tree and departments, plus helpers to add partners, set rights and
// read back either the window's list or the stored rows.
class ChoiceWldwTest : public testkit::WindowTest {
protected:
    void prepare() override
    {
        WindowTest::prepare();
        RegisterPickerWindows();
        dm->OperatorDept = "01";
        // The four kinds get the same shape of tree. For k = 1 that is 101 with the child 10101,
        // and 102 without children. So 101 is refused as a place for a new partner while 102 takes
        // one.
        for (int k = 1; k <= 4; ++k) {
            const QString d = QString::number(k);
            category(d + "01", "*", k);
            category(d + "0101", d + "01", k);
            category(d + "02", "*", k);
        }
        // "1_" holds a LIKE wildcard on purpose. The department test pairs it with a partner of
        // department "1x", which an unescaped pattern would match.
        for (const char* bm : {"01", "0101", "02", "1_"})
            db::exec(conn(), "INSERT INTO BM_BM (BM, MC, QY_FLAG) VALUES (:b, :m, 'T')",
                     {{"b", QString::fromLatin1(bm)}, {"m", QStringLiteral("部门") + QString::fromLatin1(bm)}});
    }
    // An fl of "*" puts the category at the top of its kind's tree; otherwise fl is the parent's
    // code.
    void category(const QString& bm, const QString& fl, int kind)
    {
        db::exec(conn(), "INSERT INTO BM_DWLB (BM, MC, FL, LX, QY_FLAG) VALUES (:b, :m, :f, :l, 'T')",
                 {{"b", bm}, {"m", QStringLiteral("类") + bm}, {"f", fl}, {"l", kind}});
    }
    // lb is a QVariant so that a partner can be stored with a null category, which a string code
    // could not express. The row goes straight into the table, past the window's checks.
    void partner(const QString& bm, int kind, const QVariant& lb, const QString& llbm = "01", const QString& qy = "T")
    {
        db::exec(conn(), "INSERT INTO BM_WLDW (BM, MC, DWLX, LB, LLBM, QY_FLAG) VALUES (:b, :m, :k, :l, :d, :q)",
                 {{"b", bm}, {"m", QStringLiteral("单位") + bm}, {"k", kind}, {"l", lb}, {"d", llbm}, {"q", qy}});
    }
    // An operator of the partner window (its menu right) with the other rights given.
    void clerk(const QString& rights)
    {
        // The rights are lists of quoted names joined by commas, stored as given. A window built
        // earlier has already set its buttons by the old rights, so call this before constructing
        // one. It also resets MenuRights, so a test that wants another menu right must assign it
        // afterwards.
        dm->LoginName = "clerk";
        dm->OtherRights = rights;
        dm->MenuRights = "'ZL_WLDW'";
    }
    // Reads the window's row set, not the database, so a row that was added but not saved is
    // included and a removed one is already gone.
    static QStringList listed(TCodeTablePicker& w)
    {
        QStringList out;
        for (int r = 0; r < w.table().rows().count(); ++r)
            out << w.table().rows().value(r, "BM").toString();
        return out;
    }
    // Writes through the grid's model in the edit role, where a value of the wrong type is
    // refused. It doesn't ask the cell's delegate for an editor, so it also reaches cells that
    // can't be typed into.
    static void edit(TCodeTablePicker& w, int row, const QString& column, const QVariant& value)
    {
        RowSetModel* m = w.DBGridEh1->model();
        m->setData(m->index(row, w.table().rows().columnIndex(column)), value, Qt::EditRole);
    }
    // Counts rows in the database, so pending edits don't show. The condition is pasted into the
    // SQL as it stands and must be complete, with its own quotes.
    int stored(const QString& where) { return db::scalar(conn(), "SELECT COUNT(*) FROM BM_WLDW WHERE " + where).toInt(); }
};

}  // namespace

TEST_P(ChoiceWldwTest, TheOpeningKindFollowsCallerAndRights)
{
    // GHS opens on suppliers (1) if SEE_GHS is held, falls back to members (3) with HY_SEE alone,
    // and to 4 with neither. KH needs HY_SEE for 3 and otherwise gives 4. The text "1" names no
    // kind here and leaves 0, even with both rights.
    const struct {
        const char* rights;
        const char* kindText;
        int kind;
    } cases[] = {
        {"'SEE_GHS','HY_SEE'", "GHS", 1}, {"'HY_SEE'", "GHS", 3}, {"", "GHS", 4},
        {"'SEE_GHS','HY_SEE'", "KH", 3},  {"'SEE_GHS'", "KH", 4}, {"'SEE_GHS','HY_SEE'", "1", 0},
    };
    // One supplier is enough to show that the kind 0 window is empty because no kind is chosen,
    // not because there is nothing to list.
    partner("1010001", 1, "101");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kindText) + " " + c.rights);
        clerk(c.rights);
        // Cleared just before construction, so the count of 0 below covers the constructor alone.
        prompter.clear();
        TFormChoiceWldw w(nullptr, *dm, c.kindText);
        EXPECT_EQ(prompter.count(), 0) << "rights disable buttons silently";
        EXPECT_EQ(w.Kind(), c.kind);
        for (int k = 1; k <= 4; ++k)
            EXPECT_EQ(w.RB[k - 1]->isChecked(), k == c.kind) << k;
        const bool seeSuppliers = QString(c.rights).contains("SEE_GHS");
        const bool seeMembers = QString(c.rights).contains("HY_SEE");
        EXPECT_EQ(w.RB[0]->isEnabled(), seeSuppliers);
        EXPECT_EQ(w.RB[1]->isEnabled(), seeMembers);
        EXPECT_EQ(w.RB[2]->isEnabled(), seeMembers);
        if (c.kind == 0) {
            EXPECT_TRUE(listed(w).isEmpty()) << "no kind, no list";
            EXPECT_EQ(w.tv->topLevelItemCount(), 0);
            // Picking a kind by hand has to fill a window that opened without one.
            w.RB1Click(1);
            EXPECT_EQ(listed(w), QStringList{"1010001"});
        } else {
            EXPECT_EQ(w.tv->topLevelItem(0)->text(0), PartnerKindCaption(c.kind) + QStringLiteral("类别"));
        }
        // A personal column shows for members and customers only.
        EXPECT_EQ(w.DBGridEh1->columns()[w.DBGridEh1->columnOf("SFZ")].visible, w.Kind() > 2);
        w.reject();
    }
}

TEST_P(ChoiceWldwTest, PageSizeIsCappedByForcePageAndATypedOneIsKept)
{
    dm->Settings.ForcePage = true;
    dm->Settings.PageSize4 = 50;
    // With a cap of 50, a stored 0 (no paging) becomes 50, 80 is cut to 50, and 30 is below the
    // cap and stays.
    for (const auto& [stored, expected] : {std::pair{0, 50}, {80, 50}, {30, 30}}) {
        SCOPED_TRACE(stored);
        // The stored size must be written before the window is constructed, because the check
        // right after construction already expects it to be applied.
        dm->IniDefault->WriteInteger("FormChoiceWldw", "PageSize", stored);
        TFormChoiceWldw w(nullptr, *dm, "GHS");
        EXPECT_EQ(w.table().pageSize(), expected);
        EXPECT_EQ(w.Edit_PageSize->text(), QString::number(expected));
        w.reject();
    }
    // Opens on the 30 stored by the last case. The size typed next, 200, lies well above the cap
    // of 50.
    TFormChoiceWldw w(nullptr, *dm, "GHS");
    w.Edit_PageSize->setText("200");
    // Setting the text from code doesn't make Qt emit editingFinished, so the test emits it to
    // stand for the operator leaving the field.
    Q_EMIT w.Edit_PageSize->editingFinished();
    EXPECT_EQ(w.table().pageSize(), 200) << "a typed size is not capped";
    w.reject();
    EXPECT_EQ(dm->IniDefault->ReadInteger("FormChoiceWldw", "PageSize", -1), 200);
}

TEST_P(ChoiceWldwTest, DepartmentsMatchByPrefixAndMembersFollowTheOperatorsDepartments)
{
    // The suppliers differ from S1 in one respect each: S2 sits in a department below 01, S3 in
    // another one, S4 has no category, S5 is disabled, and S6 has the department that "1_" would
    // match as a pattern. M1 to M3 repeat the first three departments for members.
    partner("S1", 1, "101", "01");
    partner("S2", 1, "101", "0101");
    partner("S3", 1, "101", "02");
    partner("S4", 1, QVariant(), "01");
    partner("S5", 1, "101", "01", "F");
    partner("S6", 1, "101", "1x");
    partner("M1", 3, "301", "01");
    partner("M2", 3, "301", "0101");
    partner("M3", 3, "301", "02");
    clerk("'SEE_GHS','HY_SEE','HY_BJ'");
    dm->DeptRights = "'01','1_'";
    // In the last two cases the limit is on. With "%" only M1 of department 01 itself is listed,
    // and 0101 is left out. Once "01" is picked in the box, the code works as a prefix and M2 of
    // 0101 appears as well.
    const struct {
        const char* kindText;
        bool limited;
        const char* dept;
        QStringList codes;
    } cases[] = {
        {"GHS", true, "%", {"S1", "S2", "S3", "S6"}},  // suppliers are never limited; no category, disabled: never
        {"GHS", false, "01", {"S1", "S2"}},
        {"GHS", false, "1_", {}},  // "_" is a character, not a wildcard
        {"KH", false, "%", {"M1", "M2", "M3"}},
        {"KH", true, "%", {"M1"}},
        {"KH", true, "01", {"M1", "M2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kindText) + " " + c.dept + (c.limited ? " limited" : ""));
        // Set before the window is built, because the list for "%" is already made when it opens.
        dm->Settings.LimitMembersToDepts = c.limited;
        TFormChoiceWldw w(nullptr, *dm, c.kindText);
        EXPECT_EQ(w.DBLookupComboboxEh_BM->currentData().toString(), "%");
        // Looked up by the code kept as item data, not by the caption, which carries the
        // department's name.
        const int at = w.DBLookupComboboxEh_BM->findData(QString::fromLatin1(c.dept));
        ASSERT_GE(at, 0);
        // For "%" this index is already current and Qt reports no change, so that case checks the
        // list as it was opened. The other departments make the window list again.
        w.DBLookupComboboxEh_BM->setCurrentIndex(at);
        EXPECT_EQ(listed(w), c.codes);
        w.reject();
    }
}

TEST_P(ChoiceWldwTest, NewMembersTakeTheDefaultLevel)
{
    {
        // This block closes the first window before any level is inserted, so the second window
        // starts with the levels in place.
        TFormChoiceWldw w(nullptr, *dm, "KH");
        testnodes::select(w.tv, "301");
        testnodes::select(w.tv, "30101");
        w.AddRow();
        RowSet& rows = w.table().rows();
        ASSERT_EQ(rows.count(), 1);
        // The category code 30101 followed by the first running number 0001.
        EXPECT_EQ(rows.value(0, "BM").toString(), "301010001");
        // Without a level HYJB stays null, but the price name and the 100 percent in SYZK are
        // still filled in, so the row doesn't depend on a level being defined.
        EXPECT_TRUE(rows.value(0, "HYJB").isNull()) << "no level at all";
        EXPECT_EQ(rows.value(0, "SYJG").toString(), QStringLiteral("零售价"));
        EXPECT_EQ(rows.value(0, "SYZK").toDouble(), 100.0);
        EXPECT_EQ(rows.value(0, "LLR").toString(), "admin");
        EXPECT_EQ(rows.value(0, "LLBM").toString(), "01");
        EXPECT_EQ(rows.value(0, "XYTS").toInt(), 360);
        EXPECT_EQ(rows.value(0, "DWLX").toInt(), 3);
        // Drops the unsaved member, so the window closes with nothing pending and the next part
        // starts without stored members.
        rows.CancelUpdates();
        w.reject();
    }
    // Inserted with the higher code first, so that 01 can't win by being the earliest row. Levels
    // 02 and 01 tie at 95, and 00 has the lowest code of all but only 90, so the code decides only
    // between equal ZK.
    db::exec(conn(), "INSERT INTO BM_HYJB (BM, MC, ZK, JG, SB_FLAG, SJ_FLAG) VALUES ('02', '银卡', 95, '会员价2', 'F', 'T')");
    db::exec(conn(), "INSERT INTO BM_HYJB (BM, MC, ZK, JG, SB_FLAG, SJ_FLAG) VALUES ('01', '金卡', 95, '会员价', 'T', 'F')");
    db::exec(conn(), "INSERT INTO BM_HYJB (BM, MC, ZK, JG, SB_FLAG, SJ_FLAG) VALUES ('00', '普卡', 90, '零售价', 'F', 'F')");
    TFormChoiceWldw w(nullptr, *dm, "KH");
    EXPECT_EQ(w.DefaultLevel().levelCode, "01") << "the largest ZK, the lower code on a tie";
    // 302 has no child category, so a row can be added to it directly.
    testnodes::select(w.tv, "302");
    w.AddRow();
    RowSet& rows = w.table().rows();
    EXPECT_EQ(rows.value(0, "HYJB").toString(), "01");
    EXPECT_EQ(rows.value(0, "SYJG").toString(), QStringLiteral("会员价"));
    EXPECT_EQ(rows.value(0, "SB_FLAG").toString(), "T");
    rows.CancelUpdates();
    w.reject();
}

TEST_P(ChoiceWldwTest, OnlyStoredPartnersAreHandedBack)
{
    TFormChoiceWldw w(nullptr, *dm, "GHS");
    // No category is selected yet, so the insert is refused and the message names the kind of
    // category to choose.
    w.nvInsert->click();
    EXPECT_EQ(prompter.last().text, QStringLiteral("请先在左侧窗口中选择具体的[供货商类别]！"));
    testnodes::select(w.tv, "101");
    w.nvInsert->click();
    EXPECT_EQ(prompter.last().text, QStringLiteral("请先在左侧窗口中选择[101.类101]的最下一级类别！"));
    testnodes::select(w.tv, "102");
    w.nvInsert->click();
    ASSERT_EQ(listed(w), QStringList{"1020001"});
    // An eleven-character name: its initials are cut to JP's width, so the save fits.
    edit(w, 0, "MC", QStringLiteral("一二三四五六七八九十百"));
    // The row now lacks its category, which the save behind tbChoice has to catch before the
    // window may close.
    edit(w, 0, "LB", QString());
    w.setCurrentRow(0);
    w.tbChoice->click();
    EXPECT_EQ(prompter.last().text, QStringLiteral("当前行[类别]还没有填呢！"));
    EXPECT_EQ(w.result(), 0) << "a row without category stays";
    EXPECT_TRUE(w.ChosenCode.isEmpty());
    EXPECT_EQ(stored("1=1"), 0);

    edit(w, 0, "LB", "102");
    // Remembered because earlier refusals are still in the prompter; an equal count afterwards
    // means that the save and the choice asked and reported nothing.
    const int before = prompter.count();
    w.tbChoice->click();
    EXPECT_EQ(prompter.count(), before) << "saved silently";
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(w.ChosenCode, "1020001");
    // The eleven characters give the initials YESSWLQBJSB, and the first ten of them, YESSWLQBJS,
    // are stored.
    EXPECT_EQ(stored("BM='1020001' AND LB='102' AND JP='YESSWLQBJS' AND DWLX=1 AND QY_FLAG='T'"), 1);

    // Through the wrapper.
    QString bm, mc;
    // Queued before PickPartner, which blocks until the window closes. Inside the handler,
    // ASSERT_NE leaves only the handler and not the test.
    onNextModal([](QWidget* d) {
        auto* f = qobject_cast<TFormChoiceWldw*>(d);
        ASSERT_NE(f, nullptr);
        // The full code narrows the list to one row without Return, as the window isn't paged
        // here, and tbChoice then takes that row without a selection being made.
        f->Edit_FilterContent->setText("1020001");
        EXPECT_EQ(f->table().rows().count(), 1);
        f->tbChoice->click();
    });
    ASSERT_TRUE(PickPartner(bm, mc, "GHS"));
    EXPECT_EQ(bm, "1020001");
    EXPECT_EQ(mc, QStringLiteral("一二三四五六七八九十百"));
}

// Every value sits under its own title, in the listed order: 编码, 名称, 地址, 电话 …
TEST_P(ChoiceWldwTest, ValuesSitUnderTheirOwnTitles)
{
    // The values differ from column to column, so a value shown under a neighbour's title can't
    // pass by chance.
    db::exec(conn(), "INSERT INTO BM_WLDW (BM, MC, DWLX, LB, LLBM, QY_FLAG, DZ, DH, JP) VALUES "
                     "('1010001', '甲药业', 1, '101', '01', 'T', '中山路1号', '0571-1234', 'JYY')");
    TFormChoiceWldw w(nullptr, *dm, "GHS");
    testnodes::select(w.tv, "101");
    ASSERT_EQ(listed(w), QStringList{"1010001"});
    // Reads the model the view itself uses, with its header, so the check covers what is on screen
    // and not just the row set behind it.
    const QAbstractItemModel* m = w.DBGridEh1->view()->model();
    const QHeaderView* header = w.DBGridEh1->view()->horizontalHeader();
    struct Shown {
        const char* title;
        const char* value;
    };
    const Shown cases[] = {{"编码", "1010001"}, {"名称", "甲药业"}, {"地址", "中山路1号"},
                           {"电话", "0571-1234"}, {"简拼", "JYY"},   {"类别", "101"}};
    // Starts below any real position, so the first title passes wherever it stands and later ones
    // must lie to the right of the one before.
    int lastPlace = -1;
    for (const Shown& c : cases) {
        SCOPED_TRACE(c.title);
        // Finds the column by its visible title. A hidden column of the same title is passed over,
        // and -1 remains if none is shown, which the assertion below reports.
        int column = -1;
        for (int i = 0; i < m->columnCount(); ++i)
            if (!header->isSectionHidden(i) && m->headerData(i, Qt::Horizontal).toString() == QString::fromUtf8(c.title))
                column = i;
        ASSERT_GE(column, 0);
        EXPECT_EQ(m->data(m->index(0, column)).toString(), QString::fromUtf8(c.value));
        // column is the logical index; visualIndex gives the place on screen, which differs once
        // sections have been moved.
        EXPECT_GT(header->visualIndex(column), lastPlace) << "shown in the listed order";
        lastPlace = header->visualIndex(column);
    }
}

// Credit days are whole days, in the picker as in the partner window.
TEST_P(ChoiceWldwTest, CreditDaysTakeOnlyWholeNumbers)
{
    db::exec(conn(), "INSERT INTO BM_WLDW (BM, MC, DWLX, LB, LLBM, QY_FLAG, XYTS) VALUES "
                     "('1010001', '甲药业', 1, '101', '01', 'T', 360)");
    TFormChoiceWldw w(nullptr, *dm, "GHS");
    testnodes::select(w.tv, "101");
    RowSet& rows = w.table().rows();
    ASSERT_EQ(rows.count(), 1);
    RowSetModel* m = w.DBGridEh1->model();
    // Any message from opening the window is dropped, so exactly one must come from the refused
    // text.
    prompter.clear();
    m->setData(m->index(0, rows.columnIndex("XYTS")), QString("abc"), Qt::EditRole);
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_TRUE(prompter.last().text.contains("不是合法的整数")) << prompter.last().text.toStdString();
    // The refused text must leave the old 360 in place, neither clearing the cell nor turning it
    // into 0.
    EXPECT_EQ(rows.value(0, "XYTS").toInt(), 360);
    m->setData(m->index(0, rows.columnIndex("XYTS")), QString("90"), Qt::EditRole);
    EXPECT_EQ(rows.value(0, "XYTS").toInt(), 90);
}

TEST_P(ChoiceWldwTest, MembersNeedTheirRightsAndUsedSuppliersStay)
{
    partner("3010001", 3, "301");
    partner("1010001", 1, "101");
    // Both partners are made to count as used by the same table, so their different treatment
    // below comes from the kind alone.
    db::exec(conn(), "INSERT INTO GSP_FirstEnterprise (DWBM) VALUES ('3010001')");
    db::exec(conn(), "INSERT INTO GSP_FirstEnterprise (DWBM) VALUES ('1010001')");
    clerk("'SEE_GHS','HY_SEE'");
    {
        TFormChoiceWldw w(nullptr, *dm, "KH");
        ASSERT_EQ(listed(w), QStringList{"3010001"});
        w.nvDelete->click();
        EXPECT_TRUE(prompter.last().text.contains("HY_Delete") || prompter.last().text.contains(QStringLiteral("对不起")));
        EXPECT_EQ(listed(w), QStringList{"3010001"});
        // Without HY_BJ neither the save nor the initials write anything.
        edit(w, 0, "MC", QStringLiteral("改名"));
        // Any question tbJP asks gets a yes, so it is the missing right and not a declined
        // question that keeps the table unchanged.
        prompter.answerYes();
        w.tbJP->click();
        EXPECT_EQ(stored("MC='改名'"), 0);
        EXPECT_FALSE(w.Save());
        EXPECT_EQ(stored("MC='改名'"), 0);
        // The refused edit is still pending after the failed save, so it is dropped before the
        // window closes.
        w.table().rows().CancelUpdates();
        w.reject();
    }
    clerk("'SEE_GHS','HY_SEE','HY_BJ','HY_Delete'");
    TFormChoiceWldw w(nullptr, *dm, "KH");
    w.nvDelete->click();
    EXPECT_TRUE(listed(w).isEmpty()) << "a member goes whatever uses it";
    // nvDelete only takes the row off the list; the stored partner goes with this save. Saving
    // also leaves nothing pending, so the switch to suppliers below has no reason to ask.
    ASSERT_TRUE(w.Save());
    EXPECT_EQ(stored("BM='3010001'"), 0);

    w.RB1Click(1);
    ASSERT_EQ(listed(w), QStringList{"1010001"});
    w.nvDelete->click();
    EXPECT_TRUE(prompter.last().text.contains(QStringLiteral("已使用"))) << prompter.last().text.toStdString();
    EXPECT_EQ(listed(w), QStringList{"1010001"});
    w.reject();
}

// Without the partner window's right the picker only chooses: a supplier is neither added nor
// changed nor deleted from it, whatever reaches its list.
TEST_P(ChoiceWldwTest, WithoutThePartnerWindowsRightPartnersAreOnlyChosen)
{
    partner("1020001", 1, "102");
    clerk("'SEE_GHS'");
    // Must come after clerk(), which grants ZL_WLDW. This leaves the operator a menu right for
    // another window only.
    dm->MenuRights = "'ZL_YP'";
    TFormChoiceWldw w(nullptr, *dm, "GHS");
    EXPECT_EQ(prompter.count(), 0) << "the buttons are off silently";
    for (QPushButton* b : {w.nvInsert, w.nvDelete, w.tbSave, w.tbJP})
        EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
    testnodes::select(w.tv, "102");
    // Qt ignores a click on a disabled button, so this shows that selecting a lowest category
    // doesn't switch the button on again.
    w.nvInsert->click();
    EXPECT_EQ(listed(w), QStringList{"1020001"}) << "nothing added";
    // Asks the cell's own delegate for an editor; a null result means that the grid won't open the
    // cell for typing.
    const QModelIndex name = w.DBGridEh1->model()->index(0, w.table().rows().columnIndex("MC"));
    EXPECT_FALSE(w.DBGridEh1->view()->itemDelegateForIndex(name)->createEditor(w.DBGridEh1->view(), {}, name))
        << "no cell is typed into";

    // Puts the change into the row set past the locked cell, to show that Save checks the right
    // itself and doesn't rely on the buttons being off.
    edit(w, 0, "MC", QStringLiteral("改名"));
    EXPECT_FALSE(w.Save());
    EXPECT_TRUE(prompter.last().text.startsWith(QStringLiteral("对不起，您没有[往来单位]操作权限！")))
        << prompter.last().text.toStdString();
    EXPECT_EQ(stored("MC='改名'"), 0);
    // Needed before choosing: tbChoice would try to save the pending change first, and that save
    // is refused.
    w.table().rows().CancelUpdates();

    // Choosing a stored partner still works.
    w.setCurrentRow(0);
    w.tbChoice->click();
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(w.ChosenCode, "1020001");
}

TEST_P(ChoiceWldwTest, AFailedSaveBeforeAKindSwitchKeepsKindCategoryAndEdits)
{
    TFormChoiceWldw w(nullptr, *dm, "GHS");
    testnodes::select(w.tv, "102");
    // The new row takes the code 1020001 in memory only. The same code is then stored directly, so
    // the save runs into a duplicate.
    w.nvInsert->click();
    edit(w, 0, "MC", QStringLiteral("新单位"));
    // Another window takes the code meanwhile.
    partner("1020001", 1, "102");
    // The yes answers the question whether to save. That save fails, and the switch of kind must
    // then be called off.
    prompter.answerYes();
    w.RB1Click(4);
    // Two messages end the list: the question, here second to last, and after it the report of the
    // failure.
    EXPECT_EQ(prompter.prompts()[prompter.count() - 2].text, QStringLiteral("数据没有保存，现在保存吗？"));
    EXPECT_EQ(w.Kind(), 1);
    EXPECT_TRUE(w.RB[0]->isChecked());
    EXPECT_EQ(w.table().node(), "102");
    EXPECT_TRUE(w.table().hasPendingUpdates());
    EXPECT_EQ(w.table().rows().value(0, "MC").toString(), QStringLiteral("新单位"));

    // A no discards the edits, and only then does the same switch go through.
    prompter.answerNo();
    w.RB1Click(4);
    EXPECT_EQ(w.Kind(), 4);
    EXPECT_FALSE(w.table().hasPendingUpdates());
    w.reject();
}

TEST_P(ChoiceWldwTest, TheMatchListTakesARowOrCancels)
{
    partner("1010001", 1, "101");
    partner("1010002", 1, "101");
    partner("3010001", 3, "301");
    // Loads partners of both kinds ordered by code, so row 1 is 1010002, the row the handler
    // selects.
    const auto matches = [this](RowSet& rows) { rows.Open("SELECT * FROM BM_WLDW ORDER BY BM", {}); };
    const struct {
        int key;
        bool cancelled;
    } cases[] = {{Qt::Key_Return, false}, {Qt::Key_Plus, false}, {Qt::Key_Escape, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // A new set for each key, because the call below replaces its contents.
        RowSet rows(conn());
        matches(rows);
        onNextModal([key = c.key](QWidget* d) {
            auto* f = qobject_cast<TFormShowWLDW*>(d);
            ASSERT_NE(f, nullptr);
            EXPECT_EQ(f->windowTitle(), QStringLiteral("<<往来单位>>选择"));
            int shown = 0;
            for (const GridColumn& g : f->DBGridEh1->columns())
                shown += g.visible ? 1 : 0;
            EXPECT_EQ(shown, 5) << "code, name, address, telephone, mobile";
            EXPECT_EQ(f->DBGridEh1->columns()[f->DBGridEh1->columnOf("MC")].title, QStringLiteral("名称"));
            // Selects the second row, so a pick that simply took the first one would be noticed.
            f->setCurrentRow(1);
            QTest::keyClick(f->DBGridEh1->view(), Qt::Key(key));
        });
        int row = -1;
        // The return value is true when the operator cancelled, not when a row was taken.
        EXPECT_EQ(PickFromPartnerMatches(*dm, rows, row), c.cancelled);
        // The three rows loaded shrink to one on Escape too, but only a real choice has its code
        // compared.
        ASSERT_EQ(rows.count(), 1);
        if (!c.cancelled) {
            EXPECT_EQ(rows.value(0, "BM").toString(), "1010002") << "reread as the chosen row's partner";
        }
    }
}

INSTANTIATE_BOTH_KINDS(ChoiceWldwTest);

// "全部" finds a partner by any part of its code, name, address, telephones or initials, with and
// without paging, for text of one, two and three or more characters: the same partners as a plain
// scan of the listed kind.
TEST_P(ChoiceWldwTest, TheSearchFindsAPartnerByAnyPartOfItsName)
{
    // 华康 and 康华 hold the same characters in different order, so a search by single characters
    // alone would find too much. The last row matches 华康 by name, but it is a customer of kind 4
    // and must stay out of the supplier list.
    const struct {
        const char* bm;
        const char* mc;
        const char* jp;
        const char* dh;
    } rows[] = {{"1010001", "华康医药有限公司", "HKYYYXGS", "0451-8888"},
                {"1010002", "康华大药房", "KHDYF", ""},
                {"1010003", "北京同仁堂", "BJTRT", "010-6666"},
                {"1010004", "HK Pharma", "HKP", ""},
                {"4010001", "华康诊所", "HKZS", ""}};  // another kind: never listed here
    for (const auto& r : rows)
        db::exec(conn(), "INSERT INTO BM_WLDW (BM, MC, JP, DH, DWLX, LB, LLBM, QY_FLAG) VALUES (:b, :m, :j, :d, :k, :l, '01', 'T')",
                 {{"b", QString::fromLatin1(r.bm)}, {"m", QString::fromUtf8(r.mc)}, {"j", QString::fromLatin1(r.jp)},
                  {"d", QString::fromLatin1(r.dh)}, {"k", r.bm[0] == '1' ? 1 : 4},
                  {"l", QString::fromLatin1(r.bm).left(3)}});
    // The expected answer, worked out without SQL: skip other kinds, then test code, name,
    // initials and telephone in turn. The break keeps a partner that matches twice from being
    // listed twice, and rows stands in code order, so the result compares directly with the list.
    // For "01" all four suppliers match by their codes.
    auto scanned = [&](const QString& text) {
        QStringList out;
        for (const auto& r : rows) {
            if (r.bm[0] != '1')
                continue;
            for (const char* v : {r.bm, r.mc, r.jp, r.dh})
                if (db::TextMatches(QString::fromUtf8(v), text)) {
                    out << QString::fromLatin1(r.bm);
                    break;
                }
        }
        return out;
    };
    for (const bool paged : {false, true}) {
        dm->Settings.ForcePage = paged;
        dm->Settings.PageSize4 = 50;
        TFormChoiceWldw w(nullptr, *dm, "GHS");
        ASSERT_EQ(w.table().pageSize(), paged ? 50 : 0);
        w.Edit_FilterContent->setFocus();
        for (const char* typed : {"华康", "华", "康华", "华康医", "医药有限", "hk", "HK", "YYX", "0451", "01", "10100", "同仁"}) {
            const QString t = QString::fromUtf8(typed);
            SCOPED_TRACE((paged ? "paged, " : "unpaged, ") + t.toStdString());
            w.Edit_FilterContent->setText(t);
            // Unpaged, the list follows the text as it changes; paged, it searches only on Return.
            // That Return must not also choose the current row, which the result checked after the
            // loop confirms.
            if (paged)
                QTest::keyClick(w.Edit_FilterContent, Qt::Key_Return);
            EXPECT_EQ(listed(w), scanned(t));
        }
        EXPECT_EQ(w.result(), 0) << "the search alone chooses nothing";
        w.reject();
    }
}
