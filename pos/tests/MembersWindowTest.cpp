// The member register on both kinds, driven through its window: the birthday finder (solar and
// lunar days), the page size rule, new codes within a category, the refusals of a new member,
// a code and a deletion, the row rules, the saves and the unsaved-changes questions.
#include "members/HYForm.h"
#include "members/MemberFilter.h"
#include "members/HY_Card_ListForm.h"

#include "DataModuleTest.h"
#include "FakePickers.h"
#include "Modal.h"
#include "TreeNodes.h"

#include "base/IniFile.h"
#include "base/Lunar.h"
#include "db/Db.h"
#include "lists/ListPaging.h"
#include "lists/Pickers.h"
#include "lists/QueryConditionsForm.h"
#include "ui/DataGrid.h"
#include "ui/WindowRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTreeWidget>

namespace {

// Drives TFormHY through its widgets and methods, then checks the rows on screen and what the
// database holds. prepare() leaves three categories and one level, and member() adds the rows a
// test needs before the window is built, since the window loads its list on construction. codes(),
// select() and type() work on the window, while stored() looks past it at the saved row. Questions
// and messages end up in prompter, which is cleared before a step whose texts are checked. clerk()
// changes the rights in the shared dm, so windows already open feel it too.
class MembersWindowTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        // A fixed day: the birthday finder counts from it and a new member gets it as DJRQ, so
        // results don't depend on when the tests run.
        dm->SessionDate = QDate(2026, 6, 1);
        db::exec(conn(), "delete from BM_WLDW where DWLX=3");
        db::exec(conn(), "delete from BM_DWLB where LX=3");
        db::exec(conn(), "delete from BM_HYJB");
        // 302 has the child 30201, so 301 and 30201 are the leaves that can take members. CC is
        // half the code length in integer division: 3 / 2 = 1 for 301, 5 / 2 = 2 for 30201.
        for (const auto& [bm, mc, fl] : {std::tuple{"301", "散客", "*"}, {"302", "社区", "*"}, {"30201", "东区", "302"}})
            db::exec(conn(), "insert into BM_DWLB (BM, MC, FL, CC, LX, QY_FLAG) values (:bm, :mc, :fl, :cc, 3, 'T')",
                     {{"bm", bm}, {"mc", QString::fromUtf8(mc)}, {"fl", fl}, {"cc", QString(bm).size() / 2}});
        // The single level. Tests look for its price name, 88 and both flags in a row that takes
        // level A1.
        db::exec(conn(), "insert into BM_HYJB (BM, MC, JG, ZK, SB_FLAG, SJ_FLAG, QY_FLAG) "
                         "values ('A1', :mc, :jg, 88, 'T', 'T', 'T')",
                         {{"mc", QStringLiteral("金卡")}, {"jg", QStringLiteral("会员价")}});
    }
    // Inserts one member straight into the table, past the window and its rules. The keys of
    // "more" become column names in the statement text, so they must be real columns; the values
    // are bound.
    void member(const QString& bm, const QString& lb, const QVariantMap& more = {})
    {
        QVariantMap values{{"BM", bm}, {"MC", QStringLiteral("会员") + bm}, {"LB", lb}, {"DWLX", 3}, {"QY_FLAG", "T"}};
        // Inserting a map replaces equal keys, so a test can override a default, such as QY_FLAG
        // with "F".
        values.insert(more);
        QStringList cols, marks;
        QList<QPair<QString, QVariant>> bound;
        // Columns, marks and bound values come from the same pass over the map, so they always
        // match in number and order.
        for (auto it = values.begin(); it != values.end(); ++it) {
            cols << it.key();
            marks << ":" + it.key();
            bound.append({it.key(), it.value()});
        }
        db::exec(conn(), "insert into BM_WLDW (" + cols.join(",") + ") values (" + marks.join(",") + ")", bound);
    }
    // Codes in the order of the rows, so a comparison checks the sorting as well as the selection.
    static QStringList codes(TFormHY& w)
    {
        QStringList r;
        for (int i = 0; i < w.Rows().count(); ++i)
            r << w.Rows().value(i, "BM").toString();
        return r;
    }
    // The assertion leaves this helper, not the calling test: with a missing node the failure is
    // recorded and the test runs on with the old selection.
    static void select(TFormHY& w, const QString& code)
    {
        ASSERT_NE(testnodes::node(w.tv_lb, code), nullptr) << code.toStdString();
        testnodes::select(w.tv_lb, code);
    }
    // Sets the cell through the grid's model with the edit role, the way a cell editor in a Qt
    // view does, so the window's checks and row rules take part. An unknown column is stopped
    // before an index is made from -1.
    static void type(TFormHY& w, int row, const char* column, const QVariant& value)
    {
        RowSetModel* m = w.DBGridEh1->model();
        ASSERT_GE(w.Rows().columnIndex(column), 0) << column;
        m->setData(m->index(row, w.Rows().columnIndex(column)), value, Qt::EditRole);
    }
    // Reads the row from the database, not from the window. An invalid result is what the deletion
    // test takes as "row gone". The column goes into the text because an identifier can't be
    // bound.
    QVariant stored(const QString& bm, const char* column)
    {
        return db::scalar(conn(), QString("select %1 from BM_WLDW where BM=:bm").arg(column), {{"bm", bm}});
    }
    // Turns the operator from admin into a clerk with just the given rights, written as a quoted,
    // comma-separated list such as 'HY_SEE','HY_BJ'.
    void clerk(const QString& rights)
    {
        dm->LoginName = "clerk";
        dm->OperatorCode = "0101";
        dm->OtherRights = rights;
    }
};

}  // namespace

// Birthdays typed either way: "yyyy-mm-dd" (the solar day) or "yyyymmdd" of the lunar calendar.
TEST_P(MembersWindowTest, TheBirthdayFinderListsTheMembersOfThatOneDaySolarOrLunar)
{
    const QDate today = dm->SessionDate;
    const QString lunarToday = LunarDateText(today).right(4);
    const QString lunarIn3 = LunarDateText(today.addDays(3)).right(4);
    // Were the two equal, member 3010006 with today's solar digits would rightly be listed as a
    // lunar birthday and the expected lists would be wrong.
    ASSERT_NE(lunarToday, today.toString("MMdd")) << "the fixture needs the two calendars apart";
    member("3010001", "301", {{"SR", "1980-06-01"}});               // solar today
    member("3010002", "301", {{"SR", "1975" + lunarToday}});        // lunar today
    member("3010003", "301", {{"SR", "1990-06-04"}});               // solar in 3 days
    member("3010004", "301", {{"SR", "1962" + lunarIn3}});          // lunar in 3 days
    member("3010005", "301", {{"SR", "1980-06-02"}});               // neither
    member("3010006", "301", {{"SR", "1980" + today.toString("MMdd")}});  // today's solar digits, no hyphen
    member("3010007", "301");                                       // no birthday
    // The number picks one day, not a span: "3" lists June 4 and its lunar counterpart but neither
    // today's members nor 3010005 on June 2. 3010006 stays out throughout, since eight digits
    // without hyphens are read as a lunar date.
    const struct {
        const char* days;
        QStringList expected;
    } cases[] = {
        {"0", {"3010001", "3010002"}},
        {"3", {"3010003", "3010004"}},
        {"x", {"3010001", "3010002"}},  // not a whole number: today
    };
    TFormHY w(nullptr, *dm);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("VIP会员管理"));
    // Before the finder is switched on the list holds everybody, including the member without a
    // birthday.
    EXPECT_EQ(codes(w).size(), 7);
    for (const auto& c : cases) {
        w.Edit_Birthdy_Alert_Dates->setText(c.days);
        w.CheckBox_Birthday->setChecked(true);
        w.tbHZClick();
        EXPECT_EQ(codes(w), c.expected) << c.days;
    }
    // Switching the box off and reloading brings back the full list, whatever day count is still
    // in the edit.
    w.CheckBox_Birthday->setChecked(false);
    w.tbHZClick();
    EXPECT_EQ(codes(w).size(), 7);
    // The day count is kept for the next window.
    w.Edit_Birthdy_Alert_Dates->setText("3");
    w.close();
    EXPECT_EQ(dm->IniDefault->ReadString("Public", "Birthdy_Alert_Days", ""), "3");
}

TEST_P(MembersWindowTest, ForcedPagingCapsTheStoredPageSizeAndSizeZeroListsAll)
{
    // Inserted from 3010012 down to 3010001, so the ascending order checked below can't come from
    // the order of insertion.
    for (int i = 1; i <= 12; ++i)
        member(QString("301%1").arg(13 - i, 4, 10, QChar('0')), "301");
    // With paging forced the limit is PageSize5, here 5: a stored 0 or 200 becomes 5, while 3 is
    // within it and stays. Without force the stored value is used as it is.
    const struct {
        int stored;
        bool force;
        int expected;
    } cases[] = {{0, true, 5}, {200, true, 5}, {3, true, 3}, {0, false, 0}, {200, false, 200}};
    for (const auto& c : cases) {
        // Written before the window is built, because the constructor reads it. Each round sets it
        // anew, as closing a window stores its page size.
        dm->IniDefault->WriteInteger("FormHY", "PageSize", c.stored);
        dm->Settings.ForcePage = c.force;
        dm->Settings.PageSize5 = 5;
        TFormHY w(nullptr, *dm);
        EXPECT_EQ(w.PageSize(), c.expected) << c.stored << " " << c.force;
        EXPECT_EQ(w.Edit_PageSize->text(), QString::number(c.expected));
        w.close();
    }
    // The last case left 200 in the ini file; this window has to start with 0, no paging.
    dm->Settings.ForcePage = false;
    dm->IniDefault->WriteInteger("FormHY", "PageSize", 0);
    TFormHY all(nullptr, *dm);
    EXPECT_EQ(codes(all).first(), "3010001");
    EXPECT_EQ(codes(all).last(), "3010012");
    EXPECT_EQ(codes(all).size(), 12);
    // With everything on one page there is nowhere to go, so the four page buttons are disabled.
    for (QPushButton* b : {all.btFirstPage, all.btPriorPage, all.btNextPage, all.btLastPage})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    // Paged by five: three pages in code order, the last one of two.
    all.Edit_PageSize->setText("5");
    // setText() doesn't emit editingFinished; Qt sends it on Enter or loss of focus, so the test
    // sends it to make the window take the new size.
    Q_EMIT all.Edit_PageSize->editingFinished();
    EXPECT_EQ(codes(all), (QStringList{"3010001", "3010002", "3010003", "3010004", "3010005"}));
    EXPECT_EQ(all.PageCount(), 3);
    EXPECT_EQ(all.RecordCount(), 12);
    // 12 rows make pages of 5, 5 and 2: the last starts at 3010011 and the one before it at
    // 3010006.
    all.btLastPage->click();
    EXPECT_EQ(codes(all), (QStringList{"3010011", "3010012"}));
    all.btPriorPage->click();
    EXPECT_EQ(codes(all).first(), "3010006");
    all.close();
    // The size typed in the window is stored at the close, replacing the 0 written above.
    EXPECT_EQ(dm->IniDefault->ReadInteger("FormHY", "PageSize", 0), 5);
}

TEST_P(MembersWindowTest, ANewMemberTakesTheNextRunningNumberOfItsLeafCategory)
{
    // Inserted from 7 down to 1, so the highest code is not the newest row. Number 7 alone has the
    // other sex, which shows later which row the new member was modelled on.
    for (int i = 7; i >= 1; --i)
        member(QString("301%1").arg(i, 4, 10, QChar('0')), "301", {{"XB", i == 7 ? "女" : "男"}, {"HYJB", "A1"}});
    // This code is in another category. It must not disturb the numbering of 301, and it later
    // serves as the code already taken.
    member("3020101", "30201");
    TFormHY w(nullptr, *dm);

    // The root and a category with sub-categories take no member.
    prompter.clear();
    // Nothing has been selected yet, so the window is still on the root.
    w.AddMember();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("请先在左侧窗口中选择具体的[VIP会员类别]！")});
    // Reached by the arrow keys, not clicked: its sub-categories are not shown yet and still count.
    w.tv_lb->setCurrentItem(testnodes::node(w.tv_lb, "302"));
    ASSERT_EQ(w.Category(), "302");
    // The refusal names the category with the text of its tree node, so the expected message is
    // built from that text.
    const QString parent = testnodes::node(w.tv_lb, "302")->text(0);
    const int before = w.Rows().count();
    prompter.clear();
    w.AddMember();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("请先在左侧窗口中选择[") + parent + QStringLiteral("]的最下一级类别！")});
    EXPECT_EQ(w.Rows().count(), before);

    select(w, "301");
    ASSERT_EQ(codes(w).size(), 7);
    // Seven rows in code order, so index 6 is 3010007.
    w.setCurrentRow(6);  // the member shown last gives the sex and level
    prompter.clear();
    w.AddMember();
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join("|").toStdString();
    ASSERT_EQ(w.Rows().count(), 8);
    RowSet& rows = w.Rows();
    // The highest code in 301 is 3010007, so the new one ends in 0008. The new row is appended as
    // index 7.
    EXPECT_EQ(rows.value(7, "BM").toString(), "3010008");
    EXPECT_EQ(rows.value(7, "LB").toString(), "301");
    EXPECT_EQ(rows.value(7, "XB").toString(), QStringLiteral("女"));
    EXPECT_EQ(rows.value(7, "HYJB").toString(), "A1");
    // The level comes with its terms.
    EXPECT_EQ(rows.value(7, "SYJG").toString(), QStringLiteral("会员价"));
    EXPECT_EQ(rows.value(7, "SYZK").toDouble(), 88);
    EXPECT_EQ(rows.value(7, "SB_FLAG").toString(), "T");
    EXPECT_EQ(rows.value(7, "SJ_FLAG").toString(), "T");
    EXPECT_EQ(rows.value(7, "DWLX").toInt(), 3);
    EXPECT_EQ(rows.value(7, "XYTS").toInt(), 360);
    EXPECT_EQ(rows.value(7, "QY_FLAG").toString(), "T");
    EXPECT_EQ(rows.value(7, "DJRQ").toDate(), dm->SessionDate);

    // A name sets its initials; a code already used elsewhere is refused and the row keeps its own.
    type(w, 7, "MC", QStringLiteral("张三"));
    EXPECT_EQ(rows.value(7, "JP").toString(), "ZS");
    prompter.clear();
    type(w, 7, "BM", "3020101");
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("该编码已存在!")});
    EXPECT_EQ(rows.value(7, "BM").toString(), "3010008");

    // A row without its code is named at the save and nothing is written.
    type(w, 7, "BM", "");
    prompter.clear();
    EXPECT_FALSE(w.tbSaveClick());
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("当前行的[编码]还没有填呢！")});
    EXPECT_FALSE(db::scalar(conn(), "select count(*) from BM_WLDW where MC=:mc", {{"mc", QStringLiteral("张三")}}).toInt());
    // With the code typed back in, the same row can be saved without being added again.
    type(w, 7, "BM", "3010008");
    prompter.clear();
    EXPECT_TRUE(w.tbSaveClick());
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("保存成功！")});
    EXPECT_EQ(stored("3010008", "MC").toString(), QStringLiteral("张三"));
    EXPECT_EQ(stored("3010008", "LB").toString(), "301");
    // Then the next one follows it.
    w.AddMember();
    EXPECT_EQ(w.Rows().value(w.Rows().count() - 1, "BM").toString(), "3010009");
}

TEST_P(MembersWindowTest, AMemberWithABalanceOrInUseIsNotDeleted)
{
    // A member can go when the four balances add up to zero: 30 and -30 cancel out, while a single
    // -0.01 is enough to refuse. A member with no balance is still refused if another table uses
    // its code; %1 is then the name of that table.
    const struct {
        const char* code;
        double yus, yuf, yins, yinf;
        bool used;
        const char* refusal;  // empty: deleted
    } cases[] = {
        {"3010001", 10, 0, 0, 0, false, "当前行VIP会员往来金额不为零，不能删除！"},
        {"3010002", 0, 0, -0.01, 0, false, "当前行VIP会员往来金额不为零，不能删除！"},
        {"3010003", 0, 25.5, 0, 0, false, "当前行VIP会员往来金额不为零，不能删除！"},
        {"3010004", 30, 0, -30, 0, false, ""},  // the sum is zero
        {"3010005", 0, 0, 0, 0, true, "该[VIP会员]在[%1]中已使用，不能删除！"},
        {"3010006", 0, 0, 0, 0, false, ""},
    };
    for (const auto& c : cases) {
        member(c.code, "301", {{"YUSYE", c.yus}, {"YUFYE", c.yuf}, {"YINSYE", c.yins}, {"YINFYE", c.yinf}});
        // A row in DFD_ZB whose DWBM is the member's code is what makes the member "used".
        if (c.used)
            db::exec(conn(), "insert into DFD_ZB (ID, RQ, DWBM, SH) values ('F1', :rq, :dw, 'F')",
                     {{"rq", QDateTime(dm->SessionDate, QTime(0, 0))}, {"dw", QString(c.code)}});
    }
    // The refusal shows the table's display name, which is looked up here so the test doesn't
    // depend on its wording.
    const QString dfdName = db::scalar(conn(), "select DisplayName from GG_TB_ZB where TableName='DFD_ZB'").toString();
    TFormHY w(nullptr, *dm);
    select(w, "301");
    for (const auto& c : cases) {
        // Looked up again in each round, because a deletion moves the rows behind it up.
        const int row = codes(w).indexOf(c.code);
        ASSERT_GE(row, 0) << c.code;
        w.setCurrentRow(row);
        prompter.clear();
        w.DeleteMember();
        // Texts without %1 pass through arg() unchanged, and the empty one stays empty, which
        // stands for "deleted without a message".
        const QString refusal = QString::fromUtf8(c.refusal).arg(dfdName);
        EXPECT_EQ(prompter.texts(), refusal.isEmpty() ? QStringList{} : QStringList{refusal}) << c.code;
        EXPECT_EQ(codes(w).contains(c.code), !refusal.isEmpty()) << c.code;
    }
    // Deletions reach the database with the save only.
    EXPECT_TRUE(stored("3010004", "BM").isValid());
    prompter.clear();
    EXPECT_TRUE(w.tbSaveClick());
    // Six members less 3010004 and 3010006.
    EXPECT_EQ(db::scalar(conn(), "select count(*) from BM_WLDW where DWLX=3").toInt(), 4);
    EXPECT_FALSE(stored("3010004", "BM").isValid());
    EXPECT_FALSE(stored("3010006", "BM").isValid());

    // Without HY_Delete nothing goes, whatever its balance.
    clerk("'HY_SEE','HY_BJ'");
    w.setCurrentRow(0);
    prompter.clear();
    w.DeleteMember();
    EXPECT_EQ(prompter.count(), 1);
    EXPECT_EQ(codes(w).size(), 4);
}

TEST_P(MembersWindowTest, TheRowRulesFollowEveryEditAndOnlyAdminEditsTheTotals)
{
    // The starting figures agree with the rules: 300 - 120 = 180 points left and 500 - 100 = 400
    // on the card.
    member("3010001", "301", {{"LJJF", 300}, {"DXJF", 120}, {"SYJF", 180}, {"CARD_CZ", 500}, {"CARD_XF", 100}, {"CARD_YE", 400}});
    {
        // This window lives in its own block and is gone before the rights change; the clerk's
        // window further down is built afresh and sets its read-only columns from the new rights.
        TFormHY w(nullptr, *dm);
        select(w, "301");
        ASSERT_EQ(w.Rows().count(), 1);
        for (const char* col : {"LJXF", "LJJF", "DXJF", "SYJF", "CARD_CZ", "CARD_XF", "CARD_YE"})
            EXPECT_FALSE(w.DBGridEh1->columns()[w.DBGridEh1->columnOf(col)].readOnly) << col;
        // Titles on their own columns, shown in the list's order, the rest hidden.
        QHeaderView* header = w.DBGridEh1->view()->horizontalHeader();
        const QStringList firstShown{"BM", "MC", "DZ", "DH"};
        // logicalIndex() turns a position on screen into a column of the model, so this checks the
        // order shown and not the order of the fields.
        for (int i = 0; i < firstShown.size(); ++i)
            EXPECT_EQ(w.Rows().columns()[header->logicalIndex(i)].name.toUpper(), firstShown[i]) << i;
        const auto title = [&](const char* col) {
            return w.DBGridEh1->model()->headerData(w.DBGridEh1->columnOf(col), Qt::Horizontal, Qt::DisplayRole).toString();
        };
        EXPECT_EQ(title("BM"), QStringLiteral("编码"));
        EXPECT_EQ(title("CARD_YE"), QStringLiteral("会员卡\n当前余额"));
        EXPECT_TRUE(w.DBGridEh1->view()->isColumnHidden(w.DBGridEh1->columnOf("JP")));
        EXPECT_TRUE(w.DBGridEh1->view()->isColumnHidden(w.DBGridEh1->columnOf("SJ")));
        EXPECT_FALSE(w.DBGridEh1->view()->isColumnHidden(w.DBGridEh1->columnOf("SR")));
        // These two balances can't be edited even with the rights that open the other totals.
        for (const char* col : {"YUSYE", "YINSYE"})
            EXPECT_TRUE(w.DBGridEh1->columns()[w.DBGridEh1->columnOf(col)].readOnly) << col;
        // 500 - 120 = 380. The next edit takes 400.5 from the same 500 and leaves 99.5, and the
        // card then holds 500 - 150 = 350.
        type(w, 0, "LJJF", "500");
        EXPECT_DOUBLE_EQ(w.Rows().value(0, "SYJF").toDouble(), 380);
        type(w, 0, "DXJF", "400.5");
        EXPECT_DOUBLE_EQ(w.Rows().value(0, "SYJF").toDouble(), 99.5);
        type(w, 0, "CARD_XF", "150");
        EXPECT_DOUBLE_EQ(w.Rows().value(0, "CARD_YE").toDouble(), 350);
        // A typed level, in any case, brings its terms.
        type(w, 0, "HYJB", "a1");
        EXPECT_EQ(w.Rows().value(0, "SYJG").toString(), QStringLiteral("会员价"));
        EXPECT_DOUBLE_EQ(w.Rows().value(0, "SYZK").toDouble(), 88);
        EXPECT_EQ(w.Rows().value(0, "SB_FLAG").toString(), "T");
        EXPECT_EQ(w.Rows().value(0, "SJ_FLAG").toString(), "T");
        // A text that is no number leaves the cell.
        prompter.clear();
        // The refused text gives one message and leaves 500 in place, so the remaining points keep
        // their 99.5, which is what the save then writes.
        type(w, 0, "LJJF", "abc");
        EXPECT_EQ(prompter.count(), 1);
        EXPECT_DOUBLE_EQ(w.Rows().value(0, "LJJF").toDouble(), 500);
        EXPECT_TRUE(w.tbSaveClick());
        // The calculated columns are stored as well, not just worked out for the screen.
        EXPECT_DOUBLE_EQ(stored("3010001", "SYJF").toDouble(), 99.5);
        EXPECT_DOUBLE_EQ(stored("3010001", "CARD_YE").toDouble(), 350);
    }
    clerk("'HY_SEE','HY_BJ'");
    TFormHY w(nullptr, *dm);
    select(w, "301");
    // For the clerk the seven totals admin could edit are locked together with the two balances.
    for (const char* col : {"LJXF", "LJJF", "DXJF", "SYJF", "CARD_CZ", "CARD_XF", "CARD_YE", "YUSYE", "YINSYE"})
        EXPECT_TRUE(w.DBGridEh1->columns()[w.DBGridEh1->columnOf(col)].readOnly) << col;
}

TEST_P(MembersWindowTest, UnsavedEditsAreOfferedForSavingBeforeAReloadAndAClose)
{
    member("3010001", "301");
    member("3020101", "30201");
    TFormHY w(nullptr, *dm);
    select(w, "301");
    // The member has no address in the database, so an empty cell after the reload proves that the
    // edit was dropped.
    type(w, 0, "DZ", QStringLiteral("东街1号"));
    // Declined before a reload: the reload drops the edit.
    prompter.answerNo();
    prompter.clear();
    w.tbHZClick();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("数据没有保存，现在保存吗？")});
    EXPECT_TRUE(w.Rows().value(0, "DZ").toString().isEmpty());
    // Accepted: saved first.
    type(w, 0, "DZ", QStringLiteral("西街2号"));
    prompter.answerYes();
    prompter.clear();
    w.tbHZClick();
    // The question comes first and the save reports its own success after it.
    EXPECT_EQ(prompter.texts(), (QStringList{QStringLiteral("数据没有保存，现在保存吗？"), QStringLiteral("保存成功！")}));
    EXPECT_EQ(stored("3010001", "DZ").toString(), QStringLiteral("西街2号"));
    // A save that fails keeps the edit on screen and the list where it was.
    type(w, 0, "BM", "");
    prompter.answerYes();
    prompter.clear();
    select(w, "302");
    EXPECT_EQ(prompter.texts(), (QStringList{QStringLiteral("数据没有保存，现在保存吗？"), QStringLiteral("当前行的[编码]还没有填呢！")}));
    EXPECT_TRUE(w.Rows().HasPendingUpdates());
    // The close asks; No keeps the window.
    type(w, 0, "BM", "3010001");
    type(w, 0, "DZ", QStringLiteral("南街3号"));
    // The question at the close is a different one: it asks whether to leave, not whether to save.
    // No therefore means stay.
    prompter.answerNo();
    prompter.clear();
    EXPECT_FALSE(w.close());
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("数据还没有保存，您确信要退出吗？")});
    // Yes leaves without saving, so the database still has the address from the earlier save.
    prompter.answerYes();
    EXPECT_TRUE(w.close());
    EXPECT_EQ(stored("3010001", "DZ").toString(), QStringLiteral("西街2号"));
}

TEST_P(MembersWindowTest, TheListKeepsToTheDepartmentTheSearchAndEnabledMembers)
{
    // Three departments, with 0101 under 01. The base data's own are removed so the tests know the
    // tree completely.
    db::exec(conn(), "delete from BM_BM");
    db::exec(conn(), "insert into BM_BM (BM, MC, FL, CC, QY_FLAG) values ('01', :a, '*', 0, 'T'), ('0101', :b, '01', 1, 'T'), "
                     "('02', :c, '*', 0, 'T')",
             {{"a", QStringLiteral("一店")}, {"b", QStringLiteral("一店东")}, {"c", QStringLiteral("二店")}});
    member("3010001", "301", {{"LLBM", "01"}, {"DH", "13800000001"}});
    member("3010002", "301", {{"LLBM", "02"}});
    // Disabled, so it appears in none of the lists below although its department and category
    // would match.
    member("3010003", "301", {{"LLBM", "01"}, {"QY_FLAG", "F"}});
    member("3020101", "30201", {{"LLBM", "0101"}});
    TFormHY w(nullptr, *dm);
    EXPECT_EQ(codes(w), (QStringList{"3010001", "3010002", "3020101"}));
    // findData() gives -1 for a missing entry, and setting that index would clear the box instead
    // of choosing a department.
    const int d01 = w.DBLookupComboboxEh_BM->findData("01");
    ASSERT_GE(d01, 0);
    // Changing the department reloads the list by itself, without tbHZClick().
    w.DBLookupComboboxEh_BM->setCurrentIndex(d01);
    EXPECT_EQ(codes(w), (QStringList{"3010001", "3020101"})) << "a department and those under it";
    // Department and category apply together, and 302 includes the member filed under its child
    // 30201.
    select(w, "302");
    EXPECT_EQ(codes(w), QStringList{"3020101"});
    // Back to all departments, so the search below is narrowed by category and text alone.
    w.DBLookupComboboxEh_BM->setCurrentIndex(w.DBLookupComboboxEh_BM->findData("%"));
    select(w, "301");
    w.ComboBox_FilterItems->setCurrentIndex(w.ComboBox_FilterItems->findText(QStringLiteral("电话")));
    // Part of the number is enough: 0001 is the end of 13800000001. Typing also reloads at once.
    w.Edit_FilterContent->setText("0001");
    EXPECT_EQ(codes(w), QStringList{"3010001"});
    // A search text is bound: quotes and wildcards match themselves.
    w.Edit_FilterContent->setText("%' or '1'='1");
    EXPECT_TRUE(codes(w).isEmpty());
    w.Edit_FilterContent->clear();

    // Without SEE_ALL_HY "%" means the operator's own departments.
    clerk("'HY_SEE'");
    // Own departments are taken exactly as listed: 02 and 0101 let 3010002 and 3020101 through,
    // while 3010001 in 01, the parent of 0101, drops out.
    dm->DeptRights = "'02','0101'";
    dm->Settings.LimitMembersToDepts = true;
    // Selecting the root reloads the list under the new rights.
    select(w, "%");
    EXPECT_EQ(codes(w), (QStringList{"3010002", "3020101"}));
}

TEST_P(MembersWindowTest, TheFooterSumsTheListedMembers)
{
    member("3010001", "301", {{"LJJF", 100.25}, {"YUSYE", 10}});
    member("3010002", "301", {{"LJJF", 200.5}, {"YINSYE", 5}});
    TFormHY w(nullptr, *dm);
    EXPECT_FALSE(w.DBGridEh1->footerView()->isVisible());
    w.CheckBox_Sum->setChecked(true);
    w.tbHZClick();
    const auto footer = [&](const char* column) { return w.DBGridEh1->footerText(w.DBGridEh1->columnOf(column)); };
    // 100.25 + 200.5 = 300.75. The two balances are each set on one member only; the other adds
    // nothing, and the sum is still shown with two decimals.
    EXPECT_EQ(footer("LJJF"), "300.75");
    EXPECT_EQ(footer("YUSYE"), "10.00");
    EXPECT_EQ(footer("YINSYE"), "5.00");
    // The name column carries the number of members, not a sum.
    EXPECT_TRUE(footer("MC").contains("2")) << footer("MC").toStdString();
    w.CheckBox_Sum->setChecked(false);
    w.tbHZClick();
    // isHidden() tells whether the footer itself is hidden, while isVisible() also depends on the
    // widgets around it being shown.
    EXPECT_TRUE(w.DBGridEh1->footerView()->isHidden());
}

// Rows a sheet brings are filed under the category shown, as members, enabled; their codes are
// the sheet's.
TEST_P(MembersWindowTest, ImportedRowsAreFiledUnderTheCategoryShown)
{
    member("3010001", "301");
    TFormHY w(nullptr, *dm);
    // Takes the place of the import dialog: the function below runs instead and writes into the
    // grid handed over in the request, as the dialog would.
    testkit::PickerScript import("TFormImportData");
    import.act = [](Pickers::Request& r) {
        auto* grid = qobject_cast<DataGrid*>(r.args.value("Grid").value<QObject*>());
        ASSERT_NE(grid, nullptr);
        RowSet& rows = grid->model()->rowSet();
        for (const char* code : {"X1", "X2"}) {
            const int row = rows.Append();
            rows.setValue(row, "BM", code);
            rows.setValue(row, "MC", QStringLiteral("导入") + code);
            // Category 399 is deliberately not the one shown, and the level is in lower case, so
            // the checks below can tell what the window corrected after the import.
            rows.setValue(row, "LB", "399");
            rows.setValue(row, "HYJB", "a1");
            rows.setValue(row, "LJJF", 50);
            rows.setValue(row, "DXJF", 20);
        }
    };
    select(w, "301");
    w.tbImportClick();
    EXPECT_EQ(import.runs, 1);
    EXPECT_EQ(import.args.value("Key").toString(), "WLDW");
    // The imported rows are appended behind the existing member in the list already shown.
    ASSERT_EQ(codes(w), (QStringList{"3010001", "X1", "X2"}));
    for (int r = 1; r <= 2; ++r) {
        EXPECT_EQ(w.Rows().value(r, "LB").toString(), "301");
        EXPECT_EQ(w.Rows().value(r, "DWLX").toInt(), 3);
        EXPECT_EQ(w.Rows().value(r, "QY_FLAG").toString(), "T");
        // The rules a typed row keeps: initials, the level's terms, the remaining points.
        EXPECT_TRUE(w.Rows().value(r, "JP").toString().startsWith("DR")) << w.Rows().value(r, "JP").toString().toStdString();
        // The level was given as "a1" and still brings the 88 of A1. The points are 50 - 20 = 30.
        EXPECT_EQ(w.Rows().value(r, "SYZK").toDouble(), 88) << r;
        EXPECT_EQ(w.Rows().value(r, "SYJF").toDouble(), 30) << r;
    }
    // Filing the new rows must not mark the member that was there before as changed.
    EXPECT_EQ(w.Rows().state(0), RowSet::State::Unchanged);
    // Saved before the selection moves, otherwise the question about unsaved data would come up.
    ASSERT_TRUE(w.tbSaveClick());
    EXPECT_EQ(stored("X2", "LB").toString(), "301");
    // On the root the sheet's own category stays.
    select(w, "%");
    w.tbImportClick();
    // The root is no category of its own, so there is nothing to file the rows under and 399 is
    // kept.
    EXPECT_EQ(w.Rows().value(w.Rows().count() - 1, "LB").toString(), "399");
}

// The member actions open for the current member with their rights; a window this build lacks is
// named. The card list takes the kept condition.
TEST_P(MembersWindowTest, TheMemberActionsOpenForTheCurrentMember)
{
    member("3010001", "301");
    member("3010002", "301");
    QStringList opened;
    const char* classes[] = {"TFormHY_Card_Sale", "TFormJS_CZD", "TFormHY_DFD", "TFormCX_XFJL"};
    // Each fake records its class and arguments and returns no window. They hold a reference to
    // the local list "opened", so they have to be unregistered before the test ends, which happens
    // further down.
    for (const char* c : classes)
        WindowRegistry::Register(c, [&opened, c](QWidget*, const QStringList& a) -> QWidget* {
            opened << QString(c) + ":" + a.join(",");
            return nullptr;
        });
    TFormHY w(nullptr, *dm);
    select(w, "301");
    // Row 1 is 3010002, so an action that ignored the current row and took the first would show.
    w.setCurrentRow(1);
    w.tbCard_Sale->click();
    w.tbCZ->click();
    w.tbDF->click();
    // A double click opens the purchase history, which gets the code as its first argument; the
    // three buttons pass an empty first argument and the code second.
    Q_EMIT w.DBGridEh1->view()->doubleClicked(w.DBGridEh1->model()->index(1, 0));
    EXPECT_EQ(opened, (QStringList{"TFormHY_Card_Sale:,3010002", "TFormJS_CZD:,3010002", "TFormHY_DFD:,3010002",
                                   "TFormCX_XFJL:3010002"}));
    // Without the rights nothing opens, and the operator is told each time.
    clerk("'HY_SEE'");
    opened.clear();
    prompter.clear();
    for (QPushButton* b : {w.tbCard_Sale, w.tbCZ, w.tbDF, w.tbCard_List, w.tbExcel, w.tbPrint})
        b->click();
    EXPECT_TRUE(opened.isEmpty());
    // One message for each of the six buttons.
    EXPECT_EQ(prompter.count(), 6) << prompter.texts().join("|").toStdString();
    // Without HY_SEE the list never opens.
    clerk("'HY_BJ'");
    prompter.clear();
    // The refusal comes while the window is being built. It exists afterwards but stays empty, and
    // AddMember() adds no row to it either.
    TFormHY unseen(nullptr, *dm);
    EXPECT_EQ(prompter.count(), 1) << prompter.texts().join("|").toStdString();
    EXPECT_TRUE(codes(unseen).isEmpty());
    unseen.AddMember();
    EXPECT_TRUE(codes(unseen).isEmpty());
    // A window that is not there is named.
    dm->LoginName = "admin";
    for (const char* c : classes)
        WindowRegistry::Unregister(c);
    prompter.clear();
    w.tbDF->click();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("[兑现积分单]窗口尚未提供！")});
}

// 条件 keeps its condition for the next reload (a cancel keeps the one before) and hands it to the
// card list.
TEST_P(MembersWindowTest, TheKeptConditionNarrowsTheNextReloadAndTheCardList)
{
    db::exec(conn(), "delete from GG_CXXM where BB='HYGL'");
    // One numeric item on LJXF is the whole choice in the condition window, so SelectItem(0) below
    // is certain to pick it.
    db::exec(conn(), "insert into GG_CXXM (BB, XH, XM, LX, ZD) values ('HYGL', 1, :xm, 'numeric', 'LJXF')",
             {{"xm", QStringLiteral("累计消费")}});
    member("3010001", "301", {{"LJXF", 500}});
    member("3010002", "301", {{"LJXF", 1500}});
    db::exec(conn(), "delete from HY_CARD");
    // One card per member, so the card list shows which members the condition let through.
    db::exec(conn(), "insert into HY_CARD (CARD, KHBM, STATE) values ('K1', '3010001', :s), ('K2', '3010002', :s)",
             {{"s", QStringLiteral("在用")}});
    TFormHY w(nullptr, *dm);
    // Set before the click, because the modal window holds up the test until it is closed. The
    // function must therefore end it with accept() or reject().
    testkit::onNextModal([](QWidget* m) {
        auto* d = qobject_cast<TFormCX_TJ*>(m);
        ASSERT_NE(d, nullptr);
        d->SelectItem(0);
        d->Edit_NUM->setText("1500");
        // The figure counts once it has been added as a condition. Of the two members 1500 passes
        // and 500 does not.
        d->AddCondition();
        d->accept();
    });
    w.tbTJClick();
    EXPECT_FALSE(w.KeptCondition().isEmpty());
    EXPECT_EQ(codes(w).size(), 2) << "not before the next reload";
    w.tbHZClick();
    EXPECT_EQ(codes(w), QStringList{"3010002"});
    testkit::onNextModal([](QWidget* m) {
        auto* d = qobject_cast<TFormCX_TJ*>(m);
        ASSERT_NE(d, nullptr);
        // Emptied and then cancelled: the clearing must stay inside the dialog and not reach the
        // condition the window keeps.
        d->ClearConditions();
        d->reject();
    });
    w.tbTJClick();
    w.tbHZClick();
    EXPECT_EQ(codes(w), QStringList{"3010002"}) << "a cancel keeps the condition";
    QStringList cards;
    testkit::onNextModal([&](QWidget* m) {
        auto* d = qobject_cast<TFormHY_Card_List*>(m);
        ASSERT_NE(d, nullptr);
        for (int r = 0; r < d->Rows().count(); ++r)
            cards << d->Rows().value(r, "CARD").toString();
        d->reject();
    });
    w.tbCard_ListClick();
    // K2 belongs to 3010002, the one member that meets the condition.
    EXPECT_EQ(cards, QStringList{"K2"});
}

// The tree's command nodes ask first; the list stays on the category it showed.
TEST_P(MembersWindowTest, TheTreesCommandsAskFirstAndLeaveTheListAlone)
{
    member("3010001", "301");
    TFormHY w(nullptr, *dm);
    select(w, "301");
    int made = 0;
    // Counts the openings instead of showing a window. It refers to the local "made", so it is
    // unregistered before the test ends.
    WindowRegistry::Register("TFormZL_DWLB", [&made](QWidget*, const QStringList&) -> QWidget* {
        ++made;
        return nullptr;
    });
    QTreeWidgetItem* add = testnodes::node(w.tv_lb, kAddNewCode);
    QTreeWidgetItem* refresh = testnodes::node(w.tv_lb, kRefreshTreeView);
    ASSERT_NE(add, nullptr);
    ASSERT_NE(refresh, nullptr);
    // setCurrentItem() doesn't emit itemClicked, so the click is sent separately, after the node
    // has become current as with a real mouse click.
    const auto click = [&](QTreeWidgetItem* item) {
        w.tv_lb->setCurrentItem(item);
        Q_EMIT w.tv_lb->itemClicked(item, 0);
    };
    prompter.answerNo();
    prompter.clear();
    click(add);
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("您确信要新增类别吗?")});
    EXPECT_EQ(made, 0);
    // The command node is current in the tree, yet the window's category is still 301 and its list
    // unchanged.
    EXPECT_EQ(w.Category(), "301");
    EXPECT_EQ(codes(w), QStringList{"3010001"});
    prompter.answerYes();
    click(add);
    EXPECT_EQ(made, 1);
    // A category added meanwhile shows after 刷新列表.
    db::exec(conn(), "insert into BM_DWLB (BM, MC, FL, CC, LX, QY_FLAG) values ('303', 'x', '*', 1, 3, 'T')");
    prompter.answerNo();
    // The node is looked up for each click instead of reusing the pointer, since a refresh may
    // rebuild the tree and delete its items.
    click(testnodes::node(w.tv_lb, kRefreshTreeView));
    EXPECT_EQ(testnodes::node(w.tv_lb, "303"), nullptr);
    prompter.answerYes();
    prompter.clear();
    click(testnodes::node(w.tv_lb, kRefreshTreeView));
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("您确信要刷新列表吗?")});
    EXPECT_NE(testnodes::node(w.tv_lb, "303"), nullptr);
    // With the class gone, the same yes leads to a second text that names the window instead of
    // opening it.
    WindowRegistry::Unregister("TFormZL_DWLB");
    prompter.answerYes();
    prompter.clear();
    click(testnodes::node(w.tv_lb, kAddNewCode));
    EXPECT_EQ(prompter.texts(),
              (QStringList{QStringLiteral("您确信要新增类别吗?"), QStringLiteral("[往来单位类别]窗口尚未提供！")}));
}

INSTANTIATE_BOTH_KINDS(MembersWindowTest);
