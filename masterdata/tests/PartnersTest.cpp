/*
 * Drives the partner window TFormZL_WLDW through its own controls and methods, once on PostgreSQL
 * and once on SQLite, and checks what it shows, asks and stores. A test seeds tables with the
 * fixture's SQL helpers, sets rights and settings on the shared dm, opens a window and then
 * compares the RowSet in memory with what db::scalar reads back. Edits stay pending in the RowSet
 * until Save writes them or CancelUpdates drops them, so many tests look at both sides. Rows
 * inserted by SQL while a window is open show up after its list or tree is loaded again. Settings
 * and ini values that shape a window are put in place before it is constructed.
 */
#include "Partners.h"

#include "ui/WindowRegistry.h"
#include "ui/DataGrid.h"
#include "WindowTest.h"
#include "Workbooks.h"
#include "FakePickers.h"
#include "FakeWebPeer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace masterdata;

namespace {

// The cloud service's domains, all led to the tests' fake peer.
const QByteArray kIni = "[Install]\nCloudScheme=http://\nCloudDomain1=.line1.test\nCloudDomain2=.line2.test\n"
                        "CloudDomain3=.line3.test\nCloudDomain4=line4.test\nCloudDomain5=.line5.test\n";

// Fixture giving every test the same categories and departments, plus short helpers for seeding
// partners, changing the operator and counting stored rows.
class PartnersTest : public testkit::WindowTest {
protected:
    void prepare() override
    {
        // The ini goes into the folder before the base class prepares, so it already exists while
        // the rest of the set-up runs.
        folder.writeFile("Default.ini", kIni);
        WindowTest::prepare();
        // New partners are expected to carry this department in LLBM, see
        // NewPartnersTakeTheDefaultsOfTheirKind.
        dm->OperatorDept = "01";
        // Each kind k gets k01 with the child k0101, and k02 without children. For kind 1 that is
        // 101, 10101 and 102, so 101 is not a lowest category while 10101 and 102 are. Tests that
        // need a node accepting new rows mostly select k02.
        for (const char* kind : {"1", "2", "3", "4"}) {
            const QString k = QString::fromLatin1(kind);
            category(k + "01", "*", k.toInt(), QStringLiteral("一类"));
            category(k + "0101", k + "01", k.toInt(), QStringLiteral("一类甲"));
            category(k + "02", "*", k.toInt(), QStringLiteral("二类"));
        }
        // Only departments 01 and 02 are inserted here. The department 0101 that a later test
        // gives to a member has no row of its own from this loop.
        for (const char* bm : {"01", "02"})
            db::exec(conn(), "INSERT INTO BM_BM (BM, MC, QY_FLAG) VALUES (:b, :m, 'T')",
                     {{"b", QString::fromLatin1(bm)}, {"m", QStringLiteral("部门") + QString::fromLatin1(bm)}});
    }
    // fl is the code of the parent category, or "*" for one at the top level.
    void category(const QString& bm, const QString& fl, int kind, const QString& mc)
    {
        db::exec(conn(), "INSERT INTO BM_DWLB (BM, MC, FL, LX, QY_FLAG) VALUES (:b, :m, :f, :l, 'T')",
                 {{"b", bm}, {"m", mc}, {"f", fl}, {"l", kind}});
    }
    // An invalid lb stores a null category, which is different from the empty text some tests
    // pass. Without mc the name becomes 单位 followed by the code, for example 单位3020001, and later
    // checks compare against exactly that to prove a name was left unchanged.
    void partner(const QString& bm, int kind, const QVariant& lb, const QString& llbm = "01", const QString& mc = {})
    {
        db::exec(conn(), "INSERT INTO BM_WLDW (BM, MC, DWLX, LB, LLBM, QY_FLAG) VALUES (:b, :m, :k, :l, :d, 'T')",
                 {{"b", bm}, {"m", mc.isEmpty() ? QStringLiteral("单位") + bm : mc}, {"k", kind}, {"l", lb}, {"d", llbm}});
    }
    // rights lists the right names in single quotes with commas between them, and an empty string
    // grants none. The rights decide which kind a window opens on, so call this before
    // constructing the window when that matters.
    void clerk(const QString& rights)
    {
        dm->LoginName = "clerk";
        dm->OtherRights = rights;
    }
    // Looks in the table and not in the list: 0 means not yet saved, or already deleted by a save.
    int stored(const QString& bm) { return db::scalar(conn(), "SELECT COUNT(*) FROM BM_WLDW WHERE BM=:b", {{"b", bm}}).toInt(); }
};

}  // namespace

TEST_P(PartnersTest, TheFirstKindFollowsTheRights)
{
    // Kind 1 needs SEE_GHS, kinds 2 and 3 need HY_SEE, and kind 4 is open to everyone. With HY_SEE
    // alone the window opens on 3 although 2 is enabled as well, so the start kind is not simply
    // the lowest one allowed.
    const struct {
        const char* rights;
        int kind;
        bool suppliers, members;
    } cases[] = {
        {"'SEE_GHS','HY_SEE'", 1, true, true},
        {"'SEE_GHS'", 1, true, false},
        {"'HY_SEE'", 3, false, true},
        {"", 4, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rights);
        clerk(c.rights);
        TFormZL_WLDW w(nullptr, *dm);
        EXPECT_EQ(w.Kind(), c.kind);
        // Kinds count from 1 and the RB array from 0, hence the minus one.
        EXPECT_TRUE(w.RB[c.kind - 1]->isChecked());
        EXPECT_EQ(w.RB[0]->isEnabled(), c.suppliers);
        EXPECT_EQ(w.RB[1]->isEnabled(), c.members);
        EXPECT_EQ(w.RB[2]->isEnabled(), c.members);
        EXPECT_TRUE(w.RB[3]->isEnabled());
        // Must be an ASSERT, because the next line dereferences the root item.
        ASSERT_NE(w.tv->topLevelItem(0), nullptr);
        EXPECT_EQ(w.tv->topLevelItem(0)->text(0), PartnerKindCaption(c.kind) + QStringLiteral("类别"));
        w.close();
    }
}

TEST_P(PartnersTest, TheTreeCommandsAskFirst)
{
    int made = 0;
    WindowRegistry::Register("TFormZL_DWLB", [&made](QWidget*, const QStringList&) {
        ++made;
        return nullptr;
    });
    TFormZL_WLDW w(nullptr, *dm);
    w.RB1Click(2);
    EXPECT_EQ(w.Kind(), 2);
    // The command is an ordinary tree node found by its code, so clicking it is simulated by
    // emitting itemClicked with that item.
    QTreeWidgetItem* add = node(w.tv, kAddNewCode);
    ASSERT_NE(add, nullptr);
    prompter.answerNo();
    Q_EMIT w.tv->itemClicked(add, 0);
    EXPECT_EQ(prompter.last().text, QStringLiteral("您确信要新增类别吗?"));
    EXPECT_EQ(made, 0);
    prompter.answerYes();
    Q_EMIT w.tv->itemClicked(add, 0);
    EXPECT_EQ(made, 1) << "the category window is opened by its class name";
    // The registered lambda holds a reference to the local variable made, so it must leave the
    // registry before this test returns.
    WindowRegistry::Unregister("TFormZL_DWLB");

    // Added by SQL after the tree was built, so the node 203 can appear only through the refresh
    // below.
    category("203", "*", 2, QStringLiteral("三类"));
    // Moving off the root first gives the later check for "%" a meaning: the refresh has to bring
    // the selection back.
    select(w, "202");
    prompter.answerYes();
    Q_EMIT w.tv->itemClicked(node(w.tv, kRefreshTreeView), 0);
    EXPECT_EQ(prompter.last().text, QStringLiteral("您确信要刷新列表吗?"));
    EXPECT_EQ(w.tv->topLevelItem(0)->text(0), QStringLiteral("经销商类别"));
    EXPECT_NE(node(w.tv, "203"), nullptr);
    EXPECT_EQ(w.table().node(), "%") << "the rebuilt tree shows its root";

    // A kind the operator may not see cannot be chosen.
    clerk("");
    // w stays open while the rights shrink. The new window starts on kind 4, and the click for
    // kind 1 leaves it there.
    TFormZL_WLDW c(nullptr, *dm);
    c.RB1Click(1);
    EXPECT_EQ(c.Kind(), 4);
    c.close();
    w.close();
}

TEST_P(PartnersTest, NewPartnersNeedALowestCategoryAndContinueItsCodes)
{
    TFormZL_WLDW w(nullptr, *dm);
    // The refusals below name the kind in their text, 供货商 for kind 1, so the test stops here if
    // the window opened on another.
    ASSERT_EQ(w.Kind(), 1);
    w.AddRow();
    EXPECT_EQ(prompter.last().text, QStringLiteral("请先在左侧窗口中选择具体的[供货商类别]！"));
    // 101 has the child 10101, so it is refused as not being a lowest category, and the prompt
    // shows its code and name.
    select(w, "101");
    w.AddRow();
    EXPECT_EQ(prompter.last().text, QStringLiteral("请先在左侧窗口中选择[101.一类]的最下一级类别！"));
    // Neither refused AddRow left a row behind.
    EXPECT_EQ(w.table().rows().count(), 0);

    // Empty category: + 0001; …0012 → …0013; an unsaved higher code is continued.
    select(w, "102");
    w.AddRow();
    ASSERT_EQ(w.table().rows().count(), 1);
    EXPECT_EQ(w.table().rows().value(0, "BM").toString(), "1020001");
    // Drops the unsaved row, so that selecting the next node meets no pending edits.
    w.table().rows().CancelUpdates();
    // The higher code is inserted first and there is a gap between the two. The next code follows
    // the highest, 0012, and neither fills the gap nor follows the row added last.
    partner("1010100012", 1, "10101");
    partner("1010100003", 1, "10101");
    select(w, "10101");
    w.AddRow();
    // The two stored partners take rows 0 and 1, so the new one is row 2.
    EXPECT_EQ(w.table().rows().value(2, "BM").toString(), "1010100013");
    PendingMessage refusal;
    // Row 2 is still unsaved when its code becomes 1010100050. The next row gets 1010100051, so
    // the numbering has to consider the rows in memory and not just the table.
    ASSERT_TRUE(w.table().setCode(2, "1010100050", refusal));
    w.AddRow();
    EXPECT_EQ(w.table().rows().value(3, "BM").toString(), "1010100051");
    w.table().rows().CancelUpdates();

    // The nodes of unclassified partners are no category to add to.
    partner("X1", 1, QVariant());
    w.BuildTree();
    select(w, "??");
    w.AddRow();
    EXPECT_EQ(prompter.last().text, QStringLiteral("请先在左侧窗口中选择具体的[??.请归类]！"));
    w.close();
}

TEST_P(PartnersTest, NewPartnersTakeTheDefaultsOfTheirKind)
{
    db::exec(conn(), "INSERT INTO BM_HYJB (BM, MC, ZK, JG, SB_FLAG, SJ_FLAG) VALUES ('01', '金卡', 88, '会员价', 'T', 'F')");
    db::exec(conn(), "INSERT INTO BM_HYJB (BM, MC, ZK, JG, SB_FLAG, SJ_FLAG) VALUES ('02', '银卡', 95, '零售价', 'F', 'T')");
    // The expected values for kind 3 are those of level 02 above: its price goes to SYJG, its 95
    // to SYZK, and both its flags are taken over. Kind 4 gets the retail price and 100 without any
    // level, and kinds 1 and 2 get neither price nor rate.
    const struct {
        int kind;
        QVariant hyjb, syjg, syzk, sb, sj;
    } cases[] = {
        {1, {}, {}, {}, "F", "F"},
        {2, {}, {}, {}, "F", "F"},
        {3, "02", QStringLiteral("零售价"), 95.0, "F", "T"},
        {4, {}, QStringLiteral("零售价"), 100.0, "F", "F"},
    };
    TFormZL_WLDW w(nullptr, *dm);
    // The date comes from the same server clock that DJRQ is expected to follow, not from the
    // local one.
    const QDate today = dm->GetServerNow().date();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        w.RB1Click(c.kind);
        ASSERT_EQ(w.Kind(), c.kind);
        select(w, QString::number(c.kind) + "02");
        // The k02 category holds no partners yet, so the list has exactly this one row and its
        // code ends in 0001.
        w.AddRow();
        RowSet& rows = w.table().rows();
        ASSERT_EQ(rows.count(), 1);
        EXPECT_EQ(rows.value(0, "BM").toString(), QString::number(c.kind) + "020001");
        EXPECT_EQ(rows.value(0, "LB").toString(), QString::number(c.kind) + "02");
        EXPECT_EQ(rows.value(0, "DWLX").toInt(), c.kind);
        // Compared as variants because toString() would turn a null column into empty text too and
        // hide the difference.
        EXPECT_EQ(rows.value(0, "DH"), QVariant(QString("")));
        EXPECT_EQ(rows.value(0, "SJ"), QVariant(QString("")));
        EXPECT_EQ(rows.value(0, "LLBM").toString(), "01");
        EXPECT_EQ(rows.value(0, "XYTS").toInt(), 360);
        EXPECT_EQ(rows.value(0, "DJRQ").toDate(), today);
        EXPECT_EQ(rows.value(0, "QY_FLAG").toString(), "T");
        EXPECT_EQ(rows.value(0, "HYJB").toString(), c.hyjb.toString());
        EXPECT_EQ(rows.value(0, "SYJG").toString(), c.syjg.toString());
        EXPECT_EQ(rows.value(0, "SYZK").isNull(), c.syzk.isNull());
        EXPECT_DOUBLE_EQ(rows.value(0, "SYZK").toDouble(), c.syzk.toDouble());
        EXPECT_EQ(rows.value(0, "SB_FLAG").toString(), c.sb.toString());
        EXPECT_EQ(rows.value(0, "SJ_FLAG").toString(), c.sj.toString());
        // Saved before the next kind is chosen, so each change of kind starts with no pending row.
        ASSERT_TRUE(w.Save());
        EXPECT_EQ(stored(QString::number(c.kind) + "020001"), 1);
    }

    // An imported row gets only category, kind and QY_FLAG; its code is the sheet's.
    const int row = w.AppendImportedRow();
    // The loop ended on kind 4 with node 402, and those are the category and kind the imported row
    // takes.
    RowSet& rows = w.table().rows();
    EXPECT_EQ(rows.value(row, "LB").toString(), "402");
    EXPECT_EQ(rows.value(row, "DWLX").toInt(), 4);
    EXPECT_EQ(rows.value(row, "QY_FLAG").toString(), "T");
    EXPECT_TRUE(rows.value(row, "BM").isNull());
    EXPECT_TRUE(rows.value(row, "XYTS").isNull());
    rows.CancelUpdates();
    w.close();
}

TEST_P(PartnersTest, SavingNeedsCategoryCodeAndTheMemberRight)
{
    partner("1020001", 1, "102");
    partner("1020002", 1, "102");
    TFormZL_WLDW w(nullptr, *dm);
    select(w, "102");
    RowSet& rows = w.table().rows();
    ASSERT_EQ(rows.count(), 2);
    // Row 0 now lacks its category and row 1 lacks both category and code, so two failing rows
    // compete for the message.
    rows.setValue(0, "LB", QVariant());
    rows.setValue(1, "LB", QVariant());
    rows.setValue(1, "BM", QVariant());
    EXPECT_FALSE(w.Save());
    EXPECT_EQ(prompter.last().text, QStringLiteral("当前行的[类别]还没有填呢！")) << "the first row in list order";
    EXPECT_EQ(w.currentRow(), 0);
    // With row 0 repaired the check gets as far as row 1, where the missing code is reported
    // before the missing category. Save also makes the failing row the current one.
    rows.setValue(0, "LB", "102");
    EXPECT_FALSE(w.Save());
    EXPECT_EQ(prompter.last().text, QStringLiteral("当前行的[编码]还没有填呢！")) << "a row lacking both names the code";
    EXPECT_EQ(w.currentRow(), 1);
    EXPECT_EQ(db::scalar(conn(), "SELECT COUNT(*) FROM BM_WLDW WHERE LB IS NULL").toInt(), 0) << "nothing written";
    rows.CancelUpdates();
    w.close();

    // Members without HY_BJ: the save is refused, and a reload drops the edits unasked.
    partner("3020001", 3, "302");
    clerk("'HY_SEE'");
    TFormZL_WLDW m(nullptr, *dm);
    ASSERT_EQ(m.Kind(), 3);
    select(m, "302");
    m.table().rows().setValue(0, "MC", QStringLiteral("改名"));
    EXPECT_FALSE(m.Save());
    EXPECT_TRUE(prompter.last().text.startsWith(QStringLiteral("对不起，您没有["))) << prompter.last().text.toStdString();
    // The count is taken after the refused save, so any further prompt during the move to 301
    // would show.
    const int asked = prompter.count();
    select(m, "301");
    EXPECT_EQ(prompter.count(), asked) << "no save question without the right";
    EXPECT_FALSE(m.table().hasPendingUpdates());
    EXPECT_EQ(db::scalar(conn(), "SELECT MC FROM BM_WLDW WHERE BM='3020001'").toString(), QStringLiteral("单位3020001"));

    // With it the reload asks, and a failed save keeps the edits and the node.
    dm->OtherRights = "'HY_SEE','HY_BJ'";
    // The rights change while m is open and count at once, so they are read when a save or reload
    // happens and not just when the window is built.
    select(m, "302");
    // A null category makes the save fail once the question is answered with yes.
    m.table().rows().setValue(0, "LB", QVariant());
    prompter.answerYes();
    // The tree is asked to move to 301, but the failed save holds the table on 302 with its edit
    // still pending.
    m.tv->setCurrentItem(node(m.tv, "301"));
    EXPECT_TRUE(m.table().hasPendingUpdates());
    EXPECT_EQ(m.table().node(), "302");
    m.table().rows().CancelUpdates();
    m.close();
}

// A name with a NUL was stored cut on PostgreSQL ("保存成功！") and whole on SQLite. A control
// character other than tab and line breaks is refused by the value check, naming the field, the
// same on both kinds; tab and line breaks are kept as typed.
TEST_P(PartnersTest, ControlCharactersInANameAreRefusedTheSameOnBothKinds)
{
    partner("1020001", 1, "102");
    partner("1020002", 1, "102");
    TFormZL_WLDW w(nullptr, *dm);
    select(w, "102");
    RowSet& rows = w.table().rows();
    ASSERT_EQ(codes(w), (QStringList{"1020001", "1020002"}));
    // Covers NUL, U+0001, escape and U+007F. The last lies above the space character, so a check
    // for codes below 0x20 alone would let it through.
    const QString refused[] = {QStringLiteral("A") + QChar(0) + QStringLiteral("B"), QStringLiteral("A\u0001B"),
                               QStringLiteral("A\u001BB"), QStringLiteral("A\u007FB")};
    // No edit is cancelled between the rounds: each name overwrites the refused one before it in
    // the same row, and the stored name has to stay the seeded one throughout.
    for (const QString& name : refused) {
        // The trace shows the name's UTF-8 bytes in hex, because the characters themselves would
        // not be readable in the output.
        SCOPED_TRACE(name.toUtf8().toHex().toStdString());
        rows.setValue(0, "MC", name);
        EXPECT_FALSE(w.Save());
        EXPECT_EQ(prompter.last().text, QStringLiteral("保存失败！原因：[名称]含有不能保存的控制字符！"));
        EXPECT_EQ(db::scalar(conn(), "SELECT MC FROM BM_WLDW WHERE BM='1020001'").toString(),
                  QStringLiteral("单位1020001"));
    }
    // Holds a tab and a CR LF pair, and must come back from the database unchanged, without the
    // line break being normalised.
    const QString kept = QStringLiteral("甲\t乙\r\n丙");
    rows.setValue(0, "MC", kept);
    EXPECT_TRUE(w.Save());
    EXPECT_EQ(prompter.last().text, QStringLiteral("保存成功！"));
    EXPECT_EQ(db::scalar(conn(), "SELECT MC FROM BM_WLDW WHERE BM='1020001'").toString(), kept);

    // A NUL typed into the search finds no partner, by SQL and in memory alike (it found all).
    w.ComboBox_FilterItems->setCurrentIndex(w.ComboBox_FilterItems->findText(QStringLiteral("名称")));
    w.Edit_FilterContent->setText(QString(QChar(0)));
    // A paged list searches on Enter, so the signal is sent by hand. An unpaged list has already
    // filtered when the text was set.
    if (w.table().pageSize() > 0)
        Q_EMIT w.Edit_FilterContent->returnPressed();
    EXPECT_EQ(codes(w), QStringList());
    w.close();
}

TEST_P(PartnersTest, DeletionDependsOnTheKind)
{
    partner("1020001", 1, "102");
    partner("3020001", 3, "302");
    // Both partners are used by the same table in the same way, so the different outcome below
    // comes from their kind alone.
    for (const char* used : {"1020001", "3020001"})
        db::exec(conn(), "INSERT INTO GSP_FirstEnterprise (DWBM) VALUES (:d)", {{"d", QString::fromLatin1(used)}});

    TFormZL_WLDW w(nullptr, *dm);
    select(w, "102");
    w.setCurrentRow(0);
    w.DeleteRow();
    EXPECT_TRUE(prompter.last().text.startsWith(QStringLiteral("该[往来单位]在["))) << prompter.last().text.toStdString();
    EXPECT_EQ(w.table().rows().count(), 1) << "a used supplier stays";

    // A member goes whatever uses it, with HY_Delete.
    w.RB1Click(3);
    select(w, "302");
    w.setCurrentRow(0);
    w.DeleteRow();
    // The row has left the list, but the table loses it only with the Save that follows.
    EXPECT_EQ(w.table().rows().count(), 0);
    ASSERT_TRUE(w.Save());
    EXPECT_EQ(stored("3020001"), 0);
    w.close();

    partner("3020002", 3, "302");
    // Nothing refers to 3020002 and only HY_Delete is missing from the rights, so the refusal can
    // come from nothing but that right.
    clerk("'HY_SEE','HY_BJ'");
    TFormZL_WLDW m(nullptr, *dm);
    select(m, "302");
    m.setCurrentRow(0);
    m.DeleteRow();
    EXPECT_TRUE(prompter.last().text.startsWith(QStringLiteral("对不起，您没有["))) << prompter.last().text.toStdString();
    EXPECT_EQ(m.table().rows().count(), 1);
    m.close();
}

TEST_P(PartnersTest, TheListFollowsNodeDepartmentAndSearch)
{
    partner("A1", 1, QVariant());
    partner("A2", 1, "");
    partner("A3", 1, "%");
    partner("A4", 1, "99");
    partner("M0", 3, QVariant());
    partner("M1", 3, "302", "01");
    partner("M2", 3, "302", "0101");
    partner("M3", 3, "302", "02", QStringLiteral("张%三"));
    TFormZL_WLDW w(nullptr, *dm);
    EXPECT_EQ(codes(w), (QStringList{"A1", "A2", "A3", "A4"})) << "the root: every supplier";
    // No category 99 was created, yet the tree offers a node for it because partner A4 carries
    // that code.
    ASSERT_NE(node(w.tv, "99"), nullptr);
    select(w, "??");
    EXPECT_EQ(codes(w), (QStringList{"A1", "A2"})) << "null and empty, not other kinds";
    // This node gathers partners whose category is literally "%". The text must not act as a
    // wildcard here, or A1, A2 and A4 could appear too.
    select(w, "@@");
    EXPECT_EQ(codes(w), QStringList{"A3"});

    // Members are limited to the operator's departments unless SEE_ALL_HY.
    const struct {
        bool limited;
        const char* dept;
        QStringList codes;
    } cases[] = {
        {false, "%", {"M1", "M2", "M3"}},
        {true, "%", {"M1"}},
        {true, "01", {"M1", "M2"}},
    };
    dm->LoginName = "clerk";
    dm->OtherRights = "'SEE_GHS','HY_SEE','HY_BJ'";
    // The operator holds department 01 alone. This decides the limited cases below.
    dm->DeptRights = "'01'";
    // Limited with "%" the list keeps to the department held, 01, and shows just M1. Choosing 01
    // also brings in M2 of department 0101, so a chosen department includes those whose codes
    // start with it. M0 is missing in all cases because it has no category and the node is 302.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.dept) + (c.limited ? " limited" : ""));
        // Set before the window is built, so that the window opens with this limit in force.
        dm->Settings.LimitMembersToDepts = c.limited;
        TFormZL_WLDW m(nullptr, *dm);
        m.RB1Click(3);
        const int at = m.DBLookupComboboxEh_BM->findData(QString::fromLatin1(c.dept));
        // findData gives -1 when the department is not offered, and selecting -1 would clear the
        // box instead of failing.
        ASSERT_GE(at, 0);
        m.DBLookupComboboxEh_BM->setCurrentIndex(at);
        select(m, "302");
        EXPECT_EQ(codes(m), c.codes);
        m.close();
    }
    dm->Settings.LimitMembersToDepts = true;
    {
        // The clerk and the limit are both still in force, and the window opens on kind 1 with all
        // four suppliers listed.
        TFormZL_WLDW s(nullptr, *dm);
        EXPECT_EQ(codes(s).size(), 4) << "suppliers are not limited";
        s.close();
    }

    // A typed "%" is a character, not a wildcard.
    dm->Settings.LimitMembersToDepts = false;
    w.RB1Click(3);
    w.ComboBox_FilterItems->setCurrentIndex(w.ComboBox_FilterItems->findText(QStringLiteral("名称")));
    // Just M3, named 张%三, contains the character. Read as a wildcard, "%" would match every name.
    w.Edit_FilterContent->setText("%");
    if (w.table().pageSize() > 0)
        Q_EMIT w.Edit_FilterContent->returnPressed();
    EXPECT_EQ(codes(w), QStringList{"M3"});
    w.close();
}

TEST_P(PartnersTest, PagingSearchFooterAndClosingKeys)
{
    for (const char* bm : {"1020001", "1020002", "1020003"})
        partner(QString::fromLatin1(bm), 1, "102");
    // The third partner stays without balances. The first two give 2 × 10 = 20 and 2 × 2.5 = 5 in
    // the footer.
    db::exec(conn(), "UPDATE BM_WLDW SET YUSYE=10, YINFYE=2.5 WHERE BM<>'1020003'");
    dm->Settings.ForcePage = true;
    dm->Settings.PageSize1 = 50;
    dm->Settings.PageSize3 = 2;
    // Written before the window opens, since the footer texts checked below depend on it.
    dm->IniDefault->WriteBool("FormZL_WLDW", "ShowSum", true);
    TFormZL_WLDW w(nullptr, *dm);
    EXPECT_EQ(w.table().pageSize(), 2) << "capped by PageSize3";
    EXPECT_EQ(codes(w), (QStringList{"1020001", "1020002"}));
    // The record count is that of the loaded page, 2, and not the 3 partners in the table.
    EXPECT_EQ(w.DBGridEh1->footerText(w.DBGridEh1->columnOf("MC")), QStringLiteral("合计(记录:2)"));
    EXPECT_EQ(w.DBGridEh1->footerText(w.DBGridEh1->columnOf("YUSYE")).toDouble(), 20.0);
    EXPECT_EQ(w.DBGridEh1->footerText(w.DBGridEh1->columnOf("YINFYE")).toDouble(), 5.0);

    // With pages the search waits for Enter.
    w.Edit_FilterContent->setText("0003");
    EXPECT_EQ(codes(w).size(), 2);
    // The match, 1020003, was not on the loaded page, so the search has to go to the database and
    // not just through the rows shown.
    Q_EMIT w.Edit_FilterContent->returnPressed();
    EXPECT_EQ(codes(w), QStringList{"1020003"});

    // A typed size is not capped; without pages every keystroke searches.
    w.Edit_PageSize->setText("5");
    // setText does not emit editingFinished, so the test does it.
    Q_EMIT w.Edit_PageSize->editingFinished();
    EXPECT_EQ(w.table().pageSize(), 5);
    // A page size of 0 switches paging off, and the next search works without Enter.
    w.Edit_PageSize->setText("0");
    Q_EMIT w.Edit_PageSize->editingFinished();
    w.Edit_FilterContent->setText("000");
    EXPECT_EQ(codes(w).size(), 3);
    w.CheckBox1->setChecked(false);
    w.CheckBox2->setChecked(false);
    w.close();
    // The window stores its settings when it closes, so they are read afterwards. The defaults
    // passed here are the opposite of what is expected, so a key that was not written fails the
    // check.
    EXPECT_EQ(dm->IniDefault->ReadInteger("FormZL_WLDW", "PageSize", -1), 0);
    EXPECT_FALSE(dm->IniDefault->ReadBool("FormZL_WLDW", "ShowSum", true));
    EXPECT_FALSE(dm->IniDefault->ReadBool("FormZL_WLDW", "MoreProperty", true));
}

TEST_P(PartnersTest, OnlyTheAdministratorTypesBalancesAndTheNetFollows)
{
    partner("1020001", 1, "102");
    {
        clerk("'SEE_GHS'");
        TFormZL_WLDW w(nullptr, *dm);
        // Without the administrator's login all four balances are locked, as well as the net WLYE.
        for (const char* c : {"YUSYE", "YUFYE", "YINSYE", "YINFYE", "WLYE"})
            EXPECT_TRUE(w.DBGridEh1->columns()[w.DBGridEh1->columnOf(c)].readOnly) << c;
        w.close();
    }
    dm->LoginName = "admin";
    TFormZL_WLDW w(nullptr, *dm);
    EXPECT_FALSE(w.DBGridEh1->columns()[w.DBGridEh1->columnOf("YINSYE")].readOnly);
    EXPECT_TRUE(w.DBGridEh1->columns()[w.DBGridEh1->columnOf("WLYE")].readOnly) << "the net is derived";
    select(w, "102");
    RowSet& rows = w.table().rows();
    // WLYE is (YINSYE - YUSYE) - (YINFYE - YUFYE): (100 - 30) - (20.25 - 5) = 70 - 15.25 = 54.75.
    // The test does not set WLYE itself, so the stored value shows that it was calculated from the
    // other four.
    rows.setValue(0, "YINSYE", 100.0);
    rows.setValue(0, "YUSYE", 30.0);
    rows.setValue(0, "YINFYE", 20.25);
    rows.setValue(0, "YUFYE", 5.0);
    ASSERT_TRUE(w.Save());
    EXPECT_DOUBLE_EQ(db::scalar(conn(), "SELECT WLYE FROM BM_WLDW WHERE BM='1020001'").toDouble(), 54.75);
    w.close();
}

// The list's tools work on the kind shown: export and print are titled with it.
TEST_P(PartnersTest, TheListToolsAreOfferedAndTitledByTheKind)
{
    partner("3020001", 3, "302");
    TFormZL_WLDW w(nullptr, *dm);
    // The list is on its starting kind here, and none of the tools needs a row to be selected
    // first.
    for (QPushButton* b : {w.tbImport, w.tbDC, w.tbPrint, w.tbJP, w.tbBL, w.tbExit})
        EXPECT_TRUE(b->isEnabled()) << b->text().toStdString();
    w.RB1Click(3);
    // exportedStrings runs the export and hands back the texts it wrote, so both the title with
    // the kind and a partner's name can be looked up.
    const QString strings = exportedStrings([&] { w.Export(); });
    EXPECT_TRUE(strings.contains(QStringLiteral("往来单位-VIP会员"))) << strings.toStdString();
    EXPECT_TRUE(strings.contains(QStringLiteral("单位3020001")));
    w.close();
}

// "简拼" writes every listed row with new initials, a new row without a category too, and
// cuts the initials of a long name to the column.
TEST_P(PartnersTest, RegeneratingInitialsWritesTheListAsItIs)
{
    partner("1020001", 1, "102", "01", QStringLiteral("甲乙丙丁药业股份有限公司华东分公司"));
    // A known old value makes it visible whether the column was rewritten.
    db::exec(conn(), "UPDATE BM_WLDW SET JP='OLD'");
    TFormZL_WLDW w(nullptr, *dm);
    select(w, "102");
    w.AddRow();
    RowSet& rows = w.table().rows();
    ASSERT_EQ(rows.count(), 2);
    rows.setValue(1, "MC", QStringLiteral("新华"));
    // Save would refuse this row for its missing category, while regenerating the initials writes
    // it all the same.
    rows.setValue(1, "LB", QVariant());
    const int asked = prompter.count();
    prompter.answerNo();
    w.tbJP->click();
    // Exactly one prompt may follow the click: the question, with no message of success after a
    // no.
    ASSERT_EQ(prompter.count(), asked + 1);
    EXPECT_EQ(prompter.last().text, QStringLiteral("您确信要重新生成简拼吗？"));
    EXPECT_EQ(db::scalar(conn(), "SELECT JP FROM BM_WLDW WHERE BM='1020001'").toString(), "OLD") << "No writes nothing";
    prompter.answerYes();
    w.tbJP->click();
    EXPECT_EQ(prompter.last().text, QStringLiteral("生成简拼成功！"));
    // The name has 17 characters and so 17 initials, of which the first ten are kept.
    EXPECT_EQ(db::scalar(conn(), "SELECT JP FROM BM_WLDW WHERE BM='1020001'").toString(), "JYBDYYGFYX");
    // The new row got the code after 1020001. Finding it with a null category proves that it was
    // inserted as it stood.
    EXPECT_EQ(db::scalar(conn(), "SELECT JP FROM BM_WLDW WHERE BM='1020002' AND LB IS NULL").toString(), "XH");
    EXPECT_FALSE(w.table().hasPendingUpdates());
    w.close();

    // It writes the members' edits as well: not without the right to save them.
    partner("3020001", 3, "302");
    clerk("'HY_SEE'");
    TFormZL_WLDW m(nullptr, *dm);
    select(m, "302");
    m.table().setValue(0, "MC", QStringLiteral("改名"));
    // The renamed row is pending at this point. The button has to stop at the missing right, or it
    // would save the new name along with the initials.
    m.tbJP->click();
    EXPECT_TRUE(prompter.last().text.startsWith(QStringLiteral("对不起，您没有["))) << prompter.last().text.toStdString();
    EXPECT_EQ(db::scalar(conn(), "SELECT MC FROM BM_WLDW WHERE BM='3020001'").toString(), QStringLiteral("单位3020001"));
    // The refused edit is still pending and is dropped before the window closes.
    m.table().rows().CancelUpdates();
    m.close();
}

// "导入" appends the sheet's partners to the list with the node's category and the kind, pending
// until the save; the sheet's codes are kept and the new-row checks do not apply.
TEST_P(PartnersTest, ImportedPartnersTakeTheNodeAndTheKind)
{
    QTemporaryDir dir;
    const QString book = dir.filePath("partners.xlsx");
    // G100 has an empty category cell and takes the node's 202. G101 brings 101, which belongs to
    // another kind, and keeps it while its DWLX still becomes the kind shown.
    ASSERT_TRUE(testkit::WriteSimpleWorkbook(book, "Sheet1",
                                             {{"编码", "名称", "类别"},
                                              {"G100", QStringLiteral("华东医药"), QVariant()},
                                              {"G101", QStringLiteral("华北医药"), "101"}}));
    TFormZL_WLDW w(nullptr, *dm);
    w.RB1Click(2);
    select(w, "202");
    // Pairs each column of the table with the heading that holds it in the sheet.
    const QList<QPair<QString, QString>> titles{{"BM", "编码"}, {"MC", "名称"}, {"LB", "类别"}};
    EXPECT_EQ(importSheet(book, titles, [&] { w.tbImport->click(); }), 1);
    // This reference stays in use after the tree is rebuilt further down, so the table keeps one
    // RowSet and refills it.
    RowSet& rows = w.table().rows();
    ASSERT_EQ(codes(w), (QStringList{"G100", "G101"}));
    EXPECT_EQ(rows.value(0, "LB").toString(), "202");
    EXPECT_EQ(rows.value(1, "LB").toString(), "101") << "the sheet's category stays";
    for (int r : {0, 1}) {
        EXPECT_EQ(rows.value(r, "DWLX").toInt(), 2) << r;
        EXPECT_EQ(rows.value(r, "QY_FLAG").toString(), "T") << r;
        EXPECT_TRUE(rows.value(r, "XYTS").isNull()) << "no defaults of a new row";
    }
    EXPECT_EQ(stored("G100"), 0) << "pending until the save";
    ASSERT_TRUE(w.Save());
    EXPECT_EQ(db::scalar(conn(), "SELECT COUNT(*) FROM BM_WLDW WHERE DWLX=2 AND BM IN ('G100', 'G101')").toInt(), 2);

    // At the root no new row may go, but an import may: its rows then need a category to be saved.
    db::exec(conn(), "DELETE FROM BM_WLDW");
    // Rebuilding puts the selection back on the root, which has no category to hand on. G100
    // therefore stays without one and Save stops at it.
    w.BuildTree();
    EXPECT_EQ(importSheet(book, titles, [&] { w.tbImport->click(); }), 1);
    ASSERT_EQ(rows.count(), 2);
    EXPECT_TRUE(rows.value(0, "LB").isNull());
    EXPECT_FALSE(w.Save());
    EXPECT_EQ(prompter.last().text, QStringLiteral("当前行的[类别]还没有填呢！"));
    rows.CancelUpdates();
    w.close();
}

// An imported partner without initials takes those of its name, as a typed one does; initials
// the sheet gives stay, with or without a column of them.
TEST_P(PartnersTest, ImportedPartnersWithoutInitialsTakeThoseOfTheirName)
{
    QTemporaryDir dir;
    // The first sheet has no column for the initials, and the second has one that is empty for
    // G100.
    const struct {
        const char* file;
        QList<QVariantList> sheet;
        QList<QPair<QString, QString>> titles;
    } cases[] = {
        {"names.xlsx",
         {{"编码", "名称"}, {"G100", QStringLiteral("华东医药")}, {"G101", QStringLiteral("北方药业")}},
         {{"BM", "编码"}, {"MC", "名称"}}},
        {"initials.xlsx",
         {{"编码", "名称", "简拼"}, {"G100", QStringLiteral("华东医药"), QVariant()}, {"G101", QStringLiteral("北方药业"), "BFYY2"}},
         {{"BM", "编码"}, {"MC", "名称"}, {"JP", "简拼"}}},
    };
    // BFYY2 cannot be derived from the name, so finding it shows that the sheet's own value was
    // kept and not generated again.
    const QStringList expected[] = {{"HDYY", "BFYY"}, {"HDYY", "BFYY2"}};
    TFormZL_WLDW w(nullptr, *dm);
    select(w, "102");
    RowSet& rows = w.table().rows();
    for (int i = 0; i < 2; ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.file);
        const QString book = dir.filePath(QString::fromLatin1(c.file));
        ASSERT_TRUE(testkit::WriteSimpleWorkbook(book, "Sheet1", c.sheet));
        EXPECT_EQ(importSheet(book, c.titles, [&] { w.tbImport->click(); }), 1);
        ASSERT_EQ(codes(w), (QStringList{"G100", "G101"}));
        EXPECT_EQ((QStringList{rows.value(0, "JP").toString(), rows.value(1, "JP").toString()}), expected[i]);
        ASSERT_TRUE(w.Save());
        EXPECT_EQ(db::scalar(conn(), "SELECT JP FROM BM_WLDW WHERE BM='G100'").toString(), "HDYY");
        // Both sheets use the codes G100 and G101, so the table is emptied and the list reloaded
        // before the second round.
        db::exec(conn(), "DELETE FROM BM_WLDW");
        w.RefreshList();
    }
    w.close();
}

// The detail pages edit the current partner; the liaison list holds the department's buyers for
// suppliers and its sellers for the other kinds, and a partner without department keeps the list.
TEST_P(PartnersTest, TheDetailPagesEditTheCurrentPartner)
{
    // Both limits are on before the window opens, so the liaison list is narrowed by department as
    // well as by post.
    dm->Settings.Limit_YG = true;
    dm->Settings.Limit_GW = true;
    // E3 holds two posts in one text, so a buyer has to be found inside the comma-separated list
    // and not by comparing the whole value.
    const struct {
        const char *bm, *bmbm, *gw;
    } staff[] = {{"E1", "01", "采购岗"}, {"E2", "02", "销售岗"}, {"E3", "02", "采购岗,收货岗"}};
    for (const auto& e : staff)
        db::exec(conn(), "INSERT INTO BM_YG (BM, MC, BMBM, GW, QY_FLAG) VALUES (:b, :b, :d, :g, 'T')",
                 {{"b", QString::fromLatin1(e.bm)}, {"d", QString::fromLatin1(e.bmbm)}, {"g", QString::fromUtf8(e.gw)}});
    partner("1020001", 1, "102", "01");
    partner("1020002", 1, "102", "02");
    partner("1020003", 1, "102", "01");
    // The partner helper writes a department text, so the null needed for a partner without
    // department is set afterwards.
    db::exec(conn(), "UPDATE BM_WLDW SET LLBM=NULL WHERE BM='1020003'");
    partner("3020001", 3, "302", "02");
    TFormZL_WLDW w(nullptr, *dm);
    select(w, "102");
    // The editors are looked up by column name. A missing editor, or one of another type, gives
    // null here and stops the test at the ASSERTs below.
    auto* liaison = qobject_cast<QComboBox*>(w.editors.value("LLR"));
    auto* dept = qobject_cast<QComboBox*>(w.editors.value("LLBM"));
    auto* bank = qobject_cast<QLineEdit*>(w.editors.value("KHYH"));
    ASSERT_NE(liaison, nullptr);
    ASSERT_NE(dept, nullptr);
    ASSERT_NE(bank, nullptr);
    const auto listed = [&] {
        QStringList out;
        for (int i = 0; i < liaison->count(); ++i)
            out << liaison->itemData(i).toString();
        return out;
    };
    // Row 1 in department 02 lists E3, and row 2 without a department leaves that list as it is.
    // Going back to row 0 must fill it with E1 again.
    const struct {
        int row;
        QStringList liaisons;
    } moves[] = {{0, {"E1"}}, {1, {"E3"}}, {2, {"E3"}}, {0, {"E1"}}};
    for (const auto& m : moves) {
        w.setCurrentRow(m.row);
        EXPECT_EQ(listed(), m.liaisons) << m.row;
    }

    // Typed and chosen values go into the current row.
    bank->setFocus();
    // Sends key events as typing does, which setText would not.
    QTest::keyClicks(bank, "ICBC");
    dept->setCurrentIndex(dept->findData("02"));
    EXPECT_EQ(listed(), QStringList{"E3"}) << "a new department, its buyers";
    // LLBM_P is a second editor for the department, and it has to follow a change made in the
    // first one.
    EXPECT_EQ(qobject_cast<QComboBox*>(w.editors.value("LLBM_P"))->currentData().toString(), "02");
    liaison->setCurrentIndex(0);
    RowSet& rows = w.table().rows();
    EXPECT_EQ(rows.value(0, "KHYH").toString(), "ICBC");
    EXPECT_EQ(rows.value(0, "LLBM").toString(), "02");
    EXPECT_EQ(rows.value(0, "LLR").toString(), "E3");
    EXPECT_EQ(rows.value(1, "KHYH").toString(), "") << "only the current row";
    ASSERT_TRUE(w.Save());
    // Joining with || gives null as soon as one part is null, so a single comparison proves that
    // all three columns were stored.
    EXPECT_EQ(db::scalar(conn(), "SELECT KHYH || LLBM || LLR FROM BM_WLDW WHERE BM='1020001'").toString(), "ICBC02E3");

    // A member: the person page, its check boxes and the sellers of its department.
    w.RB1Click(3);
    select(w, "302");
    w.setCurrentRow(0);
    EXPECT_EQ(listed(), QStringList{"E2"});
    auto* sex = qobject_cast<QComboBox*>(w.editors.value("XB"));
    auto* upgrade = qobject_cast<QCheckBox*>(w.editors.value("SJ_FLAG"));
    auto* notes = qobject_cast<QPlainTextEdit*>(w.editors.value("BZ"));
    ASSERT_NE(sex, nullptr);
    ASSERT_NE(upgrade, nullptr);
    ASSERT_NE(notes, nullptr);
    sex->setCurrentIndex(sex->findText(QStringLiteral("女")));
    upgrade->click();
    notes->setPlainText("vip");
    EXPECT_EQ(rows.value(0, "XB").toString(), QStringLiteral("女"));
    EXPECT_EQ(rows.value(0, "SJ_FLAG").toString(), "T");
    EXPECT_EQ(rows.value(0, "BZ").toString(), "vip");
    // Clicking again has to store F and not null, otherwise the joined value read after the save
    // would be null.
    upgrade->click();
    EXPECT_EQ(rows.value(0, "SJ_FLAG").toString(), "F");
    ASSERT_TRUE(w.Save());
    EXPECT_EQ(db::scalar(conn(), "SELECT XB || SJ_FLAG || BZ FROM BM_WLDW WHERE BM='3020001'").toString(),
              QStringLiteral("女Fvip"));
    w.close();
}

// The scope button takes the picker's text only when it gives one; the enterprise id needs the
// partner's name and takes the platform's answer.
TEST_P(PartnersTest, ScopeAndEnterpriseIdFillTheirColumns)
{
    partner("1020001", 1, "102");
    TFormZL_WLDW w(nullptr, *dm);
    select(w, "102");
    w.setCurrentRow(0);
    RowSet& rows = w.table().rows();
    {
        testkit::PickerScript scopes("TFormChoiceJyfw");
        // The second pick is cancelled and the third is confirmed with an empty text. Neither may
        // replace what the first one stored.
        const struct {
            bool ok;
            const char* text;
            QString stored;
        } picks[] = {{true, "西药、中药", QStringLiteral("西药、中药")}, {false, "器械", QStringLiteral("西药、中药")},
                     {true, "", QStringLiteral("西药、中药")}};
        for (const auto& p : picks) {
            scopes.ok = p.ok;
            scopes.result = {{"text", QString::fromUtf8(p.text)}};
            w.btChoiceJyfw->click();
            EXPECT_EQ(rows.value(0, "JYFW").toString(), p.stored) << p.text;
        }
        // The arguments are those of the last click, when the column already held the first pick's
        // text.
        EXPECT_EQ(scopes.args.value("text").toString(), QStringLiteral("西药、中药")) << "the picker starts from the text";
        EXPECT_EQ(qobject_cast<QLineEdit*>(w.editors.value("JYFW"))->text(), QStringLiteral("西药、中药"));
    }

    testkit::FakeWebPeer peer;
    // The cloud domains in kIni all end in .test, so this route catches each of them.
    peer.route(QStringLiteral(".test"));
    peer.answerJson("/api/DrugTrace/GetEnterpriseId", R"({"code":200,"data":"E123"})");
    // With an empty name the click must end in the prompt, before any request is sent.
    rows.setValue(0, "MC", QString());
    w.btGetDWBH->click();
    EXPECT_EQ(prompter.last().text, QStringLiteral("请先填写[往来单位名称]！"));
    EXPECT_TRUE(peer.requests().isEmpty());
    w.table().setValue(0, "MC", QStringLiteral("康药"));
    w.btGetDWBH->click();
    // Also confirms that the refused click above sent nothing later on.
    ASSERT_EQ(peer.requests().size(), 1);
    EXPECT_EQ(rows.value(0, "DWBH").toString(), "E123");
    ASSERT_TRUE(w.Save());
    EXPECT_EQ(db::scalar(conn(), "SELECT DWBH || JYFW FROM BM_WLDW WHERE BM='1020001'").toString(),
              QStringLiteral("E123西药、中药"));
    w.close();
}

// The credit days take only whole numbers: other text is refused and the days stay.
TEST_P(PartnersTest, CreditDaysTakeOnlyWholeNumbers)
{
    // 30.5 is refused as a whole and not cut or rounded to 30, so the days stay at 360.
    const struct {
        const char* text;
        const char* refusal;  // empty: stored
        int stored;
    } cases[] = {{"abc", "不是合法的整数", 360}, {"30.5", "不是合法的整数", 360}, {"90", "", 90}};
    partner("1020001", 1, "102");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Every round starts from 360, stored before its window reads the row.
        db::exec(conn(), "UPDATE BM_WLDW SET XYTS=360");
        TFormZL_WLDW w(nullptr, *dm);
        select(w, "102");
        RowSet& rows = w.table().rows();
        // Clears earlier prompts so that the count of 1 below stands for this edit alone.
        prompter.clear();
        RowSetModel* m = w.DBGridEh1->model();
        // Edits through the grid's model with the edit role, the way a cell editor hands over its
        // text, so the check on typed values takes part.
        m->setData(m->index(0, rows.columnIndex("XYTS")), QString(c.text), Qt::EditRole);
        if (*c.refusal) {
            ASSERT_EQ(prompter.count(), 1);
            EXPECT_TRUE(prompter.last().text.contains(QString::fromUtf8(c.refusal))) << prompter.last().text.toStdString();
        }
        EXPECT_EQ(rows.value(0, "XYTS").toInt(), c.stored);
        // A refused text leaves nothing pending, so there is something to save only when the value
        // was accepted.
        if (w.table().hasPendingUpdates()) {
            ASSERT_TRUE(w.Save());
        }
        EXPECT_EQ(db::scalar(conn(), "SELECT XYTS FROM BM_WLDW WHERE BM='1020001'").toInt(), c.stored);
        w.close();
    }
}

// The TEST_P bodies above run only because the suite is instantiated here, once for each kind of
// database.
INSTANTIATE_BOTH_KINDS(PartnersTest);
