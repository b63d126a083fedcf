/*
 * Drives query conditions through each stage of their life: a ConditionItem plus the user's
 * ConditionInput become QueryCondition rows, the rows become SQL text with bound values, and the
 * rows are saved, reloaded and edited in the dialog. The plain tests feed the parsing and filter
 * functions directly and use a small SQLite catalogue where a filter is built. The fixture tests
 * run on both database kinds and share one data module, whose login, department rights and
 * settings file steer what the dialog offers and keeps. A filter is built against the set's column
 * catalogue, so the catalogue has to be filled before any condition can survive.
 */
#include "catalogue/AccountSetBuilder.h"
#include "catalogue/Catalogue.h"
#include "session/DMForm.h"
#include "lists/QueryConditionsForm.h"
#include "db/RowSet.h"
#include "base/IniFile.h"
#include "Modal.h"
#include "ScriptedPrompter.h"
#include "TestDatabase.h"

#include <QComboBox>
#include <QLineEdit>
#include <QCheckBox>

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Takes the column ahead of the table and the choices because most kinds need neither; the
// aggregate below stores them in the order table, choices, column.
ConditionItem item(const QString& caption, const QString& kind, const QString& column, const QString& table = {},
                   const QString& choices = {})
{
    return {"XS_001", 0, caption, kind, table, choices, column};
}

// A set whose column catalogue (GG_TB_MX) knows the given columns: stored items may name only those.
class KnownColumns {
public:
    // TableName is the same 'T' for every row, and items such as "Z.BMBM" still pass when just
    // "BMBM" is listed. The check therefore goes by the part after the dot, not by the alias in
    // front of it.
    explicit KnownColumns(const QStringList& columns)
    {
        set_.conn().execute("CREATE TABLE GG_TB_MX (TableName varchar(30), MC varchar(30))");
        for (const QString& c : columns)
            db::exec(set_.conn(), "INSERT INTO GG_TB_MX (TableName, MC) VALUES ('T', :mc)", {{"mc", c}});
    }
    db::Connection& conn() { return set_.conn(); }

private:
    testkit::TestDatabase set_{db::Kind::SQLite};
};

// Each of these four helpers fills the fields one kind of item reads and leaves the rest at their
// defaults. A test can so hand a wrong or empty value to one kind without the others interfering.
ConditionInput picked(const QString& key, const QString& name)
{
    ConditionInput in;
    in.key = key;
    in.name = name;
    return in;
}
ConditionInput number(const QString& op, const QString& value)
{
    ConditionInput in;
    in.numberOp = op;
    in.number = value;
    return in;
}
ConditionInput typed(const QString& text)
{
    ConditionInput in;
    in.text = text;
    return in;
}
ConditionInput period(QDate from, QDate to)
{
    ConditionInput in;
    in.from = from;
    in.to = to;
    return in;
}

}  // namespace

TEST(QueryConditionItems, PagesByKind)
{
    // Kinds are matched exactly, case included: "date" has page 5 but "Date" has none. -1 stands
    // for no page, which is also the answer for "Lookup5" and for an empty kind.
    const QPair<QString, int> cases[] = {{"Lookup1", 0}, {"Lookup4", 0}, {"Lookup5", -1}, {"choice1", 1},
                                         {"choice2", 2},  {"numeric", 3}, {"string", 4},  {"date", 5},
                                         {"", -1},        {"Date", -1}};
    for (const auto& [kind, page] : cases)
        EXPECT_EQ(ConditionPageOf(kind), page) << kind.toStdString();
}

TEST(QueryConditionItems, FixedChoicesNeedTheirSemicolon)
{
    using Choices = QList<QPair<QString, QString>>;
    // A choice counts once its ';' has been read, so "2-刷卡" without one is dropped instead of
    // being taken as the last entry. Code and name are parted at the first '-', hence "A-x-y;"
    // gives code A and name "x-y".
    EXPECT_EQ(ParseConditionChoices("1-现金;2-刷卡;"), (Choices{{"1", "现金"}, {"2", "刷卡"}}));
    EXPECT_EQ(ParseConditionChoices("1-现金;2-刷卡"), (Choices{{"1", "现金"}}));
    EXPECT_EQ(ParseConditionChoices("A-x-y;"), (Choices{{"A", "x-y"}}));
    EXPECT_EQ(ParseConditionChoices(""), Choices{});
}

TEST(QueryConditionItems, NumbersAreDigitsAndOnePoint)
{
    // A point may stand at either end, but a sign, an exponent or a trailing space is refused. The
    // last bad value is a full-width digit one: it is a digit in Unicode, so a test by character
    // class alone would let it through.
    for (const char* ok : {"100", "0.5", "12.", ".5"})
        EXPECT_TRUE(IsConditionNumber(ok)) << ok;
    for (const char* bad : {"", "-1", "1e3", "1 ", "1.2.3", "1;drop", "１"})
        EXPECT_FALSE(IsConditionNumber(QString::fromUtf8(bad))) << bad;
}

TEST(QueryConditionFilter, ConditionsJoinedInOrderWithBoundValues)
{
    const QList<ConditionItem> items = {item("部门", "Lookup4", "Z.BMBM", "BM_BM"), item("名称", "string", "Y.MC"),
                                        item("数量", "numeric", "SL"), item("日期", "date", "Z.RQ"),
                                        item("品名", "Lookup3", "MC", "BM_JX"), item("方式", "Lookup1", "FS")};
    // MakeConditions returns a list because one input can give no condition, one, or two for a
    // period; the results are appended in the order they should appear in the SQL.
    QList<QueryCondition> conds;
    conds += MakeConditions(items[0], picked("01", "  总店"));
    conds += MakeConditions(items[1], typed("阿莫'西林"));
    // The leading blanks of the picked name are gone: lookup lists indent names by level, and that
    // indentation must not reach the shown text. The key "01" is what goes into the filter.
    EXPECT_EQ(conds[0], (QueryCondition{"部门", "属于", "总店", "01"}));
    KnownColumns known({"BMBM", "MC", "SL", "RQ", "FS"});
    SqlFilter f = BuildConditionFilter(known.conn(), items, conds);
    // Both values travel as parameters, so the quote in the typed text needs no doubling. A
    // department becomes the prefix pattern "01%", which takes in its sub-departments such as
    // 0101, while typed text is searched anywhere in the column.
    EXPECT_EQ(f.sql, "Z.BMBM LIKE :cx1 ESCAPE '\\' and Y.MC LIKE :cx2 ESCAPE '\\'");
    ASSERT_EQ(f.params.size(), 2);
    EXPECT_EQ(f.params[0].second.toString(), "01%");
    EXPECT_EQ(f.params[1].second.toString(), "%阿莫'西林%");

    struct Case {
        int item;
        ConditionInput input;
        QString sql;
        QVariantList values;
    };
    // Which part of the input is bound depends on the kind. Lookup3 (item 4) compares with the
    // picked name and keeps its trailing blank, while Lookup1 (item 5) compares with the key, so
    // an empty key gives no condition even though a name is there. A number is bound as a double.
    // Input that cannot be used gives an empty filter, not an error.
    const Case cases[] = {
        {2, number("<", "100"), "SL < :cx1", {100.0}},
        {2, number("=", "1 or 1=1"), "", {}},
        {2, number("<>", "1"), "", {}},
        {3, period(QDate(2024, 1, 2), QDate(2024, 1, 31)), "Z.RQ >= :cx1 and Z.RQ <= :cx2",
         {"2024-01-02 00:00:00", "2024-01-31 23:59:59"}},
        {4, picked("k", "阿司匹林 "), "MC = :cx1", {"阿司匹林 "}},
        {5, picked("2", "刷卡"), "FS = :cx1", {"2"}},
        {5, picked("", "刷卡"), "", {}},
        {1, typed(""), "", {}},
    };
    for (const Case& c : cases) {
        // Every filter numbers its placeholders afresh from :cx1, which is why each case can
        // expect the same names.
        const SqlFilter g = BuildConditionFilter(known.conn(), items, MakeConditions(items[c.item], c.input));
        EXPECT_EQ(g.sql, c.sql);
        QVariantList values;
        for (const auto& p : g.params)
            values << p.second;
        EXPECT_EQ(values, c.values) << c.sql.toStdString();
    }
    // A period makes two conditions, start first. The end is stretched to the last second of its
    // day, so a record made at noon on the 31st still falls inside.
    EXPECT_EQ(MakeConditions(items[3], period(QDate(2024, 1, 2), QDate(2024, 1, 31)))[1].shown,
              "2024-01-31 23:59:59");
}

TEST(QueryConditionFilter, StoredRowsThatDoNotFitAreLeftOut)
{
    const QList<ConditionItem> items = {item("数量", "numeric", "SL"), item("坏列", "string", "MC) or (1=1"),
                                        item("日期", "date", "RQ")};
    // Stored rows are checked again when the filter is built, since they may have changed since
    // the dialog wrote them. The fourth field is the one that counts: the first row shows a
    // harmless "1" but is dropped for its value.
    const QList<QueryCondition> stored = {
        {"数量", "<", "1", "1;delete from BM_YP"},  // edited behind the dialog's back
        {"坏列", "包含", "x", "x"},                  // column is no plain name
        {"没有", "=", "x", "x"},                     // item not offered
        {"数量", "between", "1", "1"},               // operator unknown
        {"日期", ">=", "d", "yesterday"},
        {"数量", ">", "5", "5"},
    };
    KnownColumns known({"SL", "MC", "RQ"});
    const SqlFilter f = BuildConditionFilter(known.conn(), items, stored);
    // The surviving condition was sixth in the list yet gets :cx1. Numbers are given to accepted
    // conditions, so dropped rows leave no gap between placeholders and values.
    EXPECT_EQ(f.sql, "SL > :cx1");
    EXPECT_TRUE(BuildConditionFilter(known.conn(), items, {}).isEmpty());
    // A plain name that is no column of the set's catalogue is left out as well.
    EXPECT_TRUE(BuildConditionFilter(known.conn(), {item("数量", "numeric", "XX")}, {{"数量", ">", "5", "5"}}).isEmpty());
}

namespace {

class QueryConditionStoreTest : public testkit::BothKinds {
protected:
    QueryConditionStoreTest() : BothKinds(testkit::Contents::SystemTables) {}
    void prepare() override
    {
        // Names are looked up in the set's own catalogue copy.
        AccountSetBuilder(conn(), Catalogue::builtIn(), [](const QString&) { return false; }).CopyCatalogue();
        // Columns of documents this catalogue does not build yet.
        db::exec(conn(), "INSERT INTO GG_TB_MX (TableName, XH, MC) VALUES ('XS_T', 1, 'FS'), ('XS_T', 2, 'JE')");
        // The rows go in with XH 2 before XH 1, so a load that returned insertion order would be
        // noticed. The choice list deliberately ends without ';', and the amount item belongs to
        // PUBLIC, out of reach of XS_001.
        db::exec(conn(), "INSERT INTO GG_CXXM (BB, XH, XM, LX, Z1, Z2, ZD) VALUES "
                         "('XS_001', 2, 'dept', 'Lookup4', 'BM_BM', NULL, 'Z.BMBM'), "
                         "('XS_001', 1, 'kind', 'Lookup1', NULL, '1-a;2-b', 'FS'), "
                         "('PUBLIC', 1, 'amount', 'numeric', NULL, NULL, 'JE')");
        // Of the four departments, 02 is enabled but outside the rights given below, and 03 is
        // disabled. Rights and QY_FLAG are thus each tested by a row of their own.
        db::exec(conn(), "INSERT INTO BM_BM (BM, MC, CC, QY_FLAG) VALUES ('01', 'a', 0, 'T'), ('0101', 'b', 1, 'T'), "
                         "('02', 'c', 0, 'T'), ('03', 'd', 0, 'F')");
        dm.LoginName = "u1";
        dm.DeptRights = "'01','0101'";
    }
    // The directory has to be declared before dm: members are built in this order and destroyed in
    // reverse, so the folder exists for as long as the data module uses its path.
    QTemporaryDir dir;
    TFormDM dm{dir.path()};
};

}  // namespace

TEST_P(QueryConditionStoreTest, ItemsAndLookupLists)
{
    const auto items = LoadConditionItems(conn(), "XS_001");
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].caption, "kind");
    EXPECT_EQ(items[1].column, "Z.BMBM");
    // An empty code loads the PUBLIC items. It does not mean every item, or "kind" from XS_001
    // would come first.
    EXPECT_EQ(LoadConditionItems(conn(), "")[0].caption, "amount");

    RowSet list(conn());
    // A Lookup1 list is made from the item's own choice text, while the Lookup4 list further down
    // is read from the department table. Both end up in the same RowSet, the second load replacing
    // the first.
    LoadConditionLookup(dm, conn(), items[0], list);
    ASSERT_EQ(list.count(), 1) << "the last choice has no ';'";
    EXPECT_EQ(list.value(0, "MC").toString(), "a");
    LoadConditionLookup(dm, conn(), items[1], list);
    ASSERT_EQ(list.count(), 2) << "only permitted, enabled departments";
    EXPECT_EQ(list.value(1, "BM").toString(), "0101");
    // The four blanks come from the level in CC, which is 1 for 0101 and 0 for 01. MakeConditions
    // takes them off again when the row is picked.
    EXPECT_EQ(list.value(1, "MC").toString(), "    b");
    // Filling and indenting the list must not count as edits, otherwise the indented names would
    // look like changes waiting to be written to the table.
    EXPECT_FALSE(list.HasPendingUpdates());
}

TEST_P(QueryConditionStoreTest, SavedPerOperatorAndSetOnlyWhenKept)
{
    // "amount" is no item of XS_001, and it is stored and loaded all the same: saving does not
    // compare conditions with the offered items. That check comes later, in BuildConditionFilter.
    const QList<QueryCondition> conds = {{"dept", "属于", "a", "01"}, {"amount", ">", "5", "5"}};
    ASSERT_TRUE(SaveConditions(conn(), "op1", "XS_001", conds, true));
    ASSERT_TRUE(SaveConditions(conn(), "op2", "XS_001", {conds[1]}, true));
    EXPECT_EQ(LoadSavedConditions(conn(), "op1", "XS_001"), conds);
    // XH is the position in the list, counted from 1, so the second condition gets 2 and the order
    // can be restored on loading.
    EXPECT_EQ(db::scalar(conn(), "select XH from GG_CXTJ where CZYBM='op1' and XM='amount'").toInt(), 2);
    EXPECT_EQ(db::scalar(conn(), "select Z2 from GG_CXTJ where CZYBM='op1' and XM='dept'").toString(), "01");

    // Saved again with fewer rows: the removed one goes.
    ASSERT_TRUE(SaveConditions(conn(), "op1", "XS_001", {conds[1]}, true));
    EXPECT_EQ(LoadSavedConditions(conn(), "op1", "XS_001"), QList<QueryCondition>{conds[1]});
    // Not kept: nothing left for that operator and set; others keep theirs.
    ASSERT_TRUE(SaveConditions(conn(), "op1", "XS_001", conds, false));
    EXPECT_TRUE(LoadSavedConditions(conn(), "op1", "XS_001").isEmpty());
    EXPECT_EQ(LoadSavedConditions(conn(), "op2", "XS_001").size(), 1);
    // An empty set code is the public set.
    ASSERT_TRUE(SaveConditions(conn(), "op1", "", {conds[1]}, true));
    EXPECT_EQ(LoadSavedConditions(conn(), "op1", "PUBLIC").size(), 1);
    // A failed write is rolled back: the stored rows stay as they were.
    conn().execute("ALTER TABLE GG_CXTJ RENAME COLUMN Z2 TO Z2X");
    EXPECT_FALSE(SaveConditions(conn(), "op2", "XS_001", conds, true));
    conn().execute("ALTER TABLE GG_CXTJ RENAME COLUMN Z2X TO Z2");
    EXPECT_EQ(LoadSavedConditions(conn(), "op2", "XS_001"), QList<QueryCondition>{conds[1]});
}

TEST_P(QueryConditionStoreTest, RebuiltFilterRunsOnTheDatabase)
{
    // The times sit on the edges of the periods used below: the first second of January, its last
    // second, and the first second of February. An end date taken as midnight would lose row 2.
    db::exec(conn(), "INSERT INTO GG_LOG (ID, LOGIN_TIME, BM, MC) VALUES ('1', :a, '0101', 'x'), "
                     "('2', :b, '0102', 'x'), ('3', :c, '02', 'y')",
             {{"a", QDateTime(QDate(2024, 1, 1), QTime(0, 0))}, {"b", QDateTime(QDate(2024, 1, 31), QTime(23, 59, 59))},
              {"c", QDateTime(QDate(2024, 2, 1), QTime(0, 0))}});
    // The prefix L is the alias given to GG_LOG in the query further down. A filter carries the
    // item's qualifier unchanged, so the two have to agree.
    const QList<ConditionItem> items = {{"S", 1, "dept", "Lookup4", "BM_BM", "", "L.BM"},
                                        {"S", 2, "when", "date", "", "", "LOGIN_TIME"},
                                        {"S", 3, "name", "string", "", "", "L.MC"}};
    struct Case {
        QList<QueryCondition> conds;
        int rows;
    };
    // Worked through: "01" finds 0101 and 0102; January finds rows 1 and 2; 31 January to 1
    // February finds rows 2 and 3. Department 02 with January finds none, because its one row lies
    // in February. Unescaped, "0_" would match all three departments and "%" all three names.
    const Case cases[] = {
        {MakeConditions(items[0], picked("01", "a")), 2},
        {MakeConditions(items[1], period(QDate(2024, 1, 1), QDate(2024, 1, 31))), 2},
        {MakeConditions(items[1], period(QDate(2024, 1, 31), QDate(2024, 2, 1))), 2},
        {MakeConditions(items[0], picked("02", "c")) + MakeConditions(items[1], period(QDate(2024, 1, 1), QDate(2024, 1, 31))), 0},
        {{{"dept", "属于", "x", "' or ''='"}}, 0},
        // One stored condition, the same rows on both kinds: A-Z in either case, "%" and "_" as typed.
        {MakeConditions(items[2], typed("X")), 2},
        {{{"name", "包含", "%", "%"}}, 0},
        {{{"dept", "属于", "0_", "0_"}}, 0},
    };
    for (const Case& c : cases) {
        const SqlFilter f = BuildConditionFilter(conn(), items, c.conds);
        // The text is pasted straight after "where", so each case must give at least one
        // condition; an empty filter would leave a statement that does not parse. The values are
        // bound after the query is made and before it runs.
        db::Query q(conn(), "select count(*) from GG_LOG L where " + f.sql);
        f.bindTo(q);
        q.exec();
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toInt(), c.rows) << f.sql.toStdString();
    }
}

namespace {

// Runs the dialog modally; act drives it from inside exec(). True when it closed with OK.
bool runDialog(TFormCX_TJ& dialog, std::function<void(TFormCX_TJ&)> act)
{
    testkit::onNextModal([&](QWidget* w) {
        auto* d = qobject_cast<TFormCX_TJ*>(w);
        ASSERT_NE(d, nullptr);
        act(*d);
    });
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace

TEST_P(QueryConditionStoreTest, DialogReturnsTheConditionAndKeepsItOnlyWithAutoSave)
{
    dm.OperatorCode = "op1";
    // The pass that keeps nothing comes first. Were the order turned round, the second dialog
    // would open with the stored condition and the check for an empty list would fail.
    for (const bool keep : {false, true}) {
        TFormCX_TJ dialog(dm, conn(), nullptr, "XS_001");
        EXPECT_TRUE(dialog.CheckBox1->isEnabled());
        EXPECT_TRUE(runDialog(dialog, [&](TFormCX_TJ& d) {
            // Row 1 is "dept", as the items are sorted by XH and counted from 0. Its lookup list
            // starts with department 01, the entry chosen below.
            d.SelectItem(1);
            d.AddCondition();  // nothing chosen: nothing added
            EXPECT_TRUE(d.Conditions().isEmpty());
            d.DBLookupComboboxEh1->setCurrentIndex(0);
            d.AddCondition();
            d.CheckBox1->setChecked(keep);
            d.accept();
        }));
        // SQLite's LIKE already ignores case for A-Z. PostgreSQL needs ILIKE for that, and the "C"
        // collation holds it to the same letters, so a stored condition finds the same rows on
        // both.
        EXPECT_EQ(dialog.Condition.sql, conn().kind() == db::Kind::SQLite
                                            ? QString("Z.BMBM LIKE :cx1 ESCAPE '\\'")
                                            : QString("Z.BMBM COLLATE \"C\" ILIKE :cx1 ESCAPE '\\'"));
        EXPECT_EQ(dialog.Condition.params.value(0).second.toString(), "01%");
        EXPECT_EQ(LoadSavedConditions(conn(), "op1", "XS_001").size(), keep ? 1 : 0);
        // The default passed in is the opposite of the expected value, so a setting that was never
        // written fails the test in both passes.
        EXPECT_EQ(dm.IniDefault->ReadBool("CX_TJ", "AutoSave", !keep), keep);
    }
    // Kept conditions come back; cancelling after removing one keeps what is stored.
    TFormCX_TJ again(dm, conn(), nullptr, "XS_001");
    // The tick comes from the AutoSave setting left by the second pass above, and the one
    // condition from the rows stored then. Clearing the list changes the dialog alone until it is
    // accepted.
    EXPECT_TRUE(again.CheckBox1->isChecked());
    EXPECT_FALSE(runDialog(again, [](TFormCX_TJ& d) {
        EXPECT_EQ(d.Conditions().size(), 1);
        d.ClearConditions();
        d.reject();
    }));
    EXPECT_EQ(LoadSavedConditions(conn(), "op1", "XS_001").size(), 1);
}

TEST_P(QueryConditionStoreTest, DialogWithoutSetCodeUsesThePublicItems)
{
    dm.OperatorCode = "op1";
    // AutoSave is switched on beforehand to show that it does not apply here: without a set code
    // the box is off and disabled, and accepting writes that off state back.
    dm.IniDefault->WriteBool("CX_TJ", "AutoSave", true);
    TFormCX_TJ dialog(dm, conn(), nullptr, "");
    EXPECT_FALSE(dialog.CheckBox1->isEnabled());
    EXPECT_FALSE(dialog.CheckBox1->isChecked());
    ASSERT_EQ(dialog.Items().size(), 1);
    EXPECT_TRUE(runDialog(dialog, [](TFormCX_TJ& d) {
        // setText() goes round the filter on typed keys, so AddCondition has to check the number
        // itself. The field can be used at once because the sole item, a numeric one, is selected
        // when the dialog opens.
        d.Edit_NUM->setText("12.5x");  // pasted past the key filter
        d.AddCondition();
        EXPECT_TRUE(d.Conditions().isEmpty());
        d.Edit_NUM->setText("12.5");
        d.AddCondition();
        d.accept();
    }));
    EXPECT_EQ(dialog.Condition.sql, "JE = :cx1");
    EXPECT_DOUBLE_EQ(dialog.Condition.params.value(0).second.toDouble(), 12.5);
    EXPECT_FALSE(dm.IniDefault->ReadBool("CX_TJ", "AutoSave", true));
    EXPECT_TRUE(LoadSavedConditions(conn(), "op1", "PUBLIC").isEmpty());
}

TEST_P(QueryConditionStoreTest, UnknownPartnerCodeIsReported)
{
    testkit::ScriptedPrompter prompter;
    // Initials are stored in capitals and typed in either case.
    db::exec(conn(), "INSERT INTO BM_WLDW (BM, MC, JP, DWLX) VALUES ('W1', 'one', 'ABC', 2)");
    TFormCX_TJ dialog(dm, conn(), nullptr, "XS_001");
    dialog.Edit_DWBM->setText("nobody");
    // A code that finds nothing is reported and the box emptied, so an unknown code cannot stay
    // behind and look accepted. "ab" then matches the start of the initials ABC and is replaced by
    // the full code W1, without a further message.
    dialog.FindPartner(true);
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_EQ(prompter.prompts()[0].text, "无符合条件的往来单位！");
    EXPECT_EQ(dialog.Edit_DWBM->text(), "");
    dialog.Edit_DWBM->setText("ab");
    dialog.FindPartner(true);
    EXPECT_EQ(dialog.Edit_DWBM->text(), "W1");
    EXPECT_EQ(dialog.ST_DWMC->text(), "one");
    EXPECT_EQ(prompter.count(), 1);

    db::exec(conn(), "INSERT INTO BM_YP (BM, MC, JP) VALUES ('Y1', 'Amoxil 50mg', 'AMXL')");
    const struct {
        const char* typed;
        const char* code;
    } drugs[] = {{"amx", "Y1"}, {"OXIL", "Y1"}, {"5_mg", ""}, {"%", ""}};
    // "amx" is found through the initials, "OXIL" inside the name in other letter case. As a
    // wildcard "5_mg" would match "50mg"; taken literally it finds nothing.
    for (const auto& d : drugs) {
        dialog.Edit_YPBM->setText(d.typed);
        dialog.FindDrug(true);
        EXPECT_EQ(dialog.Edit_YPBM->text(), d.code) << d.typed << ": typed wildcards match themselves";
    }
    // One message for the partner and one for each of the two searches without a result.
    EXPECT_EQ(prompter.count(), 3);
}

// Applies to the TEST_P cases; the plain TEST cases above run once, with SQLite where they need a
// database.
INSTANTIATE_BOTH_KINDS(QueryConditionStoreTest);
