/*
 * Checks the wrappers around the choice windows, the loaders that fill lookup lists, and the
 * choosing among several partner or drug matches. Pickers are registered by window class name; a
 * PickerScript takes a window's place, records the arguments it is given and supplies the result,
 * so the wrappers can be tested without a dialog. The loaders run on real tables on SQLite and
 * PostgreSQL and fill a RowSet. Rows they add for display, such as "ALL" or a default warehouse,
 * must not count as pending updates. The return values differ: the wrappers answer true for a
 * choice, while PickFromPartnerMatches and PickFromDrugMatches answer true for cancelled.
 */
#include "catalogue/AccountSetBuilder.h"
#include "catalogue/Catalogue.h"
#include "session/DMForm.h"
#include "lists/Pickers.h"
#include "ui/DataGrid.h"
#include "db/RowSet.h"
#include "FakePickers.h"
#include "ScriptedPrompter.h"
#include "TestDatabase.h"

#include <QComboBox>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using testkit::PickerScript;

TEST(PickerWrappers, WithoutARegisteredPickerNothingIsChosen)
{
    // Each variable starts with a value of its own, so that one left alone can be told from one
    // that was cleared.
    QString code = "old", name = "name";
    QStringList list{"GHS1", "0", "0"};
    BatchChoice batch;
    batch.SCPH = "P1";
    QStringList ids{"x"};
    QString aux = "DW";
    EXPECT_FALSE(PickPartner(code, name, "GHS"));
    EXPECT_FALSE(PickManufacturer(code, name, ""));
    EXPECT_FALSE(PickDepartment(code, name));
    EXPECT_FALSE(PickDepartmentClass(code, name));
    EXPECT_FALSE(PickWarehouse(code, name, "01"));
    EXPECT_FALSE(PickCode(code, name, "c", "BM_JX", ""));
    EXPECT_FALSE(PickEmployee(code, name, "c", "01", ""));
    EXPECT_FALSE(PickDisease(code, name, ""));
    EXPECT_FALSE(PickAuxItem(code, name, "BM", ""));
    EXPECT_FALSE(PickAccount("1", "", code, name));
    EXPECT_FALSE(PickAccountFromList("1", ids, name, aux));
    EXPECT_FALSE(PickBatch(batch, "01", "Y1", "XSD", {}, false));
    EXPECT_FALSE(InputMemberCard(code, name));
    EXPECT_FALSE(PickDrug(list));
    EXPECT_FALSE(PickStockDrug({}, list));
    EXPECT_EQ(code, "old");
    EXPECT_EQ(name, "name");
    EXPECT_EQ(list, QStringList({"GHS1", "0", "0"}));
    EXPECT_EQ(batch.SCPH, "P1");
    EXPECT_EQ(ids, QStringList{"x"});
    EXPECT_EQ(aux, "DW");
}

// A medicine's pictures: while the window is not in this build, the user hears which one is missing.
TEST(PickerWrappers, ThePicturesWindowThatIsMissingIsNamed)
{
    testkit::ScriptedPrompter prompter;
    // The first half depends on nothing being registered under this name.
    ASSERT_FALSE(Pickers::Has("TFormShowPicture"));
    ShowDrugPicture(nullptr, "Y1", "01");
    EXPECT_EQ(prompter.texts(), QStringList({QStringLiteral("[药品图片(例)]窗口尚未提供！")}));
    PickerScript pictures("TFormShowPicture");
    prompter.clear();
    ShowDrugPicture(nullptr, "Y1", "01");
    EXPECT_TRUE(prompter.texts().isEmpty());
    EXPECT_EQ(pictures.runs, 1);
}

TEST(PickerWrappers, OkCopiesTheResultAndCancelLeavesTheVariables)
{
    PickerScript script("TFormChoiceCK");
    // The result is filled in before both runs, so only the ok flag decides whether it is copied.
    script.result = {{"BM", "0102"}, {"MC", "后库"}};
    QString code = "old", name = "name";
    script.ok = false;
    EXPECT_FALSE(PickWarehouse(code, name, "01"));
    EXPECT_EQ(code, "old");
    EXPECT_EQ(name, "name");
    script.ok = true;
    EXPECT_TRUE(PickWarehouse(code, name, "01"));
    EXPECT_EQ(code, "0102");
    EXPECT_EQ(name, "后库");
    // The department is handed to the window as the argument "DeptCode"; it limits the choice and
    // is not part of the result.
    EXPECT_EQ(script.args.value("DeptCode").toString(), "01");
    EXPECT_EQ(script.runs, 2);
}

TEST(PickerWrappers, AccountCodeIsTheLastPartOfItsId)
{
    PickerScript script("TFormChoiceKM");
    struct Case {
        QString id;
        QString code;
        QStringList ids;
    };
    // An account's ID is the path down to it, joined by commas. From "1,12,1203" PickAccount takes
    // the last part, 1203, as the code, and PickAccountFromList returns all three parts.
    const Case cases[] = {{"1001", "1001", {"1001"}}, {"1,12,1203", "1203", {"1", "12", "1203"}}};
    for (const Case& c : cases) {
        script.result = {{"ID", c.id}, {"QC", "全名"}};
        QString code, full;
        EXPECT_TRUE(PickAccount("1", "x", code, full));
        EXPECT_EQ(code, c.code) << c.id.toStdString();
        EXPECT_EQ(full, "全名");
        QStringList ids;
        // Starts as "old" to show that it is emptied when the account has no auxiliary flag.
        QString aux = "old";
        EXPECT_TRUE(PickAccountFromList("1", ids, full, aux));
        EXPECT_EQ(ids, c.ids);
        EXPECT_EQ(aux, "");
        // The script keeps the arguments of the latest run. PickAccount passed "x" as the search
        // text, PickAccountFromList passes an empty one.
        EXPECT_EQ(script.args.value("SearchText").toString(), "");
    }
    // The last auxiliary flag set wins.
    script.result = {{"ID", "5"}, {"FZ_DW", true}, {"FZ_BM", true}, {"FZ_YG", false}};
    QStringList ids;
    QString full, aux;
    EXPECT_TRUE(PickAccountFromList("1", ids, full, aux));
    EXPECT_EQ(aux, "BM");
    // As the chart stores them.
    script.result = {{"ID", "5"}, {"FZ_DW", "F"}, {"FZ_BM", "T"}, {"FZ_YG", "F"}};
    // The flags may come as the texts "T" and "F". A plain QVariant::toBool() takes "F" for true,
    // as it does any text other than empty, "0" and "false", and FZ_YG would then win over FZ_BM.
    EXPECT_TRUE(PickAccountFromList("1", ids, full, aux));
    EXPECT_EQ(aux, "BM");
    script.result = {{"ID", "5"}, {"FZ_DW", "F"}, {"FZ_BM", "F"}, {"FZ_YG", ""}};
    EXPECT_TRUE(PickAccountFromList("1", ids, full, aux));
    EXPECT_EQ(aux, "");
}

TEST(PickerWrappers, DrugPickerTakesItsOptionsAndFillsTheList)
{
    PickerScript script("TFormChoiceYP");
    // This picker writes its codes straight into the list behind r.codes and not into the result
    // values.
    script.act = [](Pickers::Request& r) { *r.codes << "Y1" << "Y2"; };
    // The list serves both ways. It goes in as Option1, Option2 and Single, here "GHS1", off and
    // on, and comes back holding only the chosen codes.
    QStringList params{"GHS1", "0", "1"};
    EXPECT_TRUE(PickDrug(params));
    EXPECT_EQ(params, QStringList({"Y1", "Y2"}));
    EXPECT_EQ(script.args.value("Option1").toString(), "GHS1");
    EXPECT_TRUE(script.args.value("Single").toBool());
    EXPECT_FALSE(script.args.value("Option2").toBool());
    // Cancelled: the list may hold ticks, the result says no.
    script.ok = false;
    QStringList one{""};
    EXPECT_FALSE(PickDrug(one));
    // The codes stay in the list after a cancel, so a caller must go by the return value and not
    // by whether the list is filled.
    EXPECT_EQ(one, QStringList({"Y1", "Y2"}));
}

TEST(PickerWrappers, MemberCardNeedsAMemberAndBatchReadsItsWarehouse)
{
    PickerScript card("TFormInputCard");
    // OK alone is not enough: with an empty member code the wrapper reports no choice and leaves
    // both variables as they were, although a card number came back.
    card.result = {{"MemberCode", ""}, {"CardNo", "123"}};
    QString member = "m", no = "n";
    EXPECT_FALSE(InputMemberCard(member, no));
    EXPECT_EQ(no, "n");
    card.result["MemberCode"] = "M1";
    EXPECT_TRUE(InputMemberCard(member, no));
    EXPECT_EQ(member, "M1");
    EXPECT_EQ(no, "123");

    PickerScript batchPicker("TFormChoiceSCPH");
    batchPicker.result = {{"KYSL", 3.5}, {"SCPH", "B7"}, {"CKBM", "0101"}, {"DWMC", "供方"}};
    BatchChoice batch;
    // CKBM is input and output at once: 0102 goes to the window as the warehouse to look in, and
    // 0101 from the chosen batch replaces it.
    batch.CKBM = "0102";
    EXPECT_TRUE(PickBatch(batch, "01", "Y1", "XSD", QDateTime(QDate(2024, 5, 6), {}), true));
    EXPECT_EQ(batchPicker.args.value("CKBM").toString(), "0102");
    EXPECT_DOUBLE_EQ(batch.KYSL, 3.5);
    EXPECT_EQ(batch.SCPH, "B7");
    EXPECT_EQ(batch.CKBM, "0101");
    EXPECT_EQ(batch.DWMC, "供方");
}

namespace {

// Gives each test a small account set with known departments, warehouses, employees and partners.
// Of the partners M1 and M2 are members (DWLX 3), C1 is a customer (2) and S1 a supplier (1).
class LookupTest : public testkit::BothKinds {
protected:
    LookupTest() : BothKinds(testkit::Contents::SystemTables) {}
    void prepare() override
    {
        // Names are looked up in the set's own catalogue copy.
        AccountSetBuilder(conn(), Catalogue::builtIn(), [](const QString&) { return false; }).CopyCatalogue();
        // 0101 lies below 01 and is the only one of the clinic type; 03 is stopped and must not
        // turn up in a lookup.
        db::exec(conn(), "INSERT INTO BM_BM (BM, MC, CC, FL, LX, QY_FLAG) VALUES ('01', :a, 0, '', :shop, 'T'), "
                         "('0101', :b, 1, '01', :clinic, 'T'), ('02', :c, 0, '', :shop, 'T'), ('03', 'off', 0, '', :shop, 'F')",
                 {{"a", QStringLiteral("总店")}, {"b", QStringLiteral("内科")}, {"c", QStringLiteral("分店")},
                  {"shop", QStringLiteral("门店")}, {"clinic", QStringLiteral("科室")}});
        db::exec(conn(), "INSERT INTO BM_CK (BM, MC, BMBM, QY_FLAG) VALUES ('0201', 'main', '02', 'T'), ('0202', 'off', '02', 'F')");
        // Spread over departments 01, 0101 and 02 so that limits by department and by post give
        // different lists. The quote in Y4's post tests that such text is taken literally.
        db::exec(conn(), "INSERT INTO BM_YG (BM, MC, BMBM, GW, QY_FLAG) VALUES ('Y1', 'a', '01', :p1, 'T'), "
                         "('Y2', 'b', '0101', :p2, 'T'), ('Y3', 'c', '02', :p1, 'T'), ('Y4', 'd', '01', :p3, 'T')",
                 {{"p1", QStringLiteral("销售岗")}, {"p2", QStringLiteral("结算岗")}, {"p3", QStringLiteral("o'k岗")}});
        db::exec(conn(), "INSERT INTO BM_WLDW (BM, MC, DWLX) VALUES ('M1', 'm1', 3), ('M2', 'm2', 3), ('C1', 'c1', 2), ('S1', 's1', 1)");
        dm.LoginName = "u1";
    }
    // Returns the values in row order, so the comparisons check the sorting as well.
    QStringList column(const RowSet& rows, const QString& name)
    {
        QStringList out;
        for (int i = 0; i < rows.count(); ++i)
            out << rows.value(i, name).toString();
        return out;
    }
    // Must stay declared before dm: members are built in this order and destroyed in reverse, so
    // the directory exists for as long as dm does.
    QTemporaryDir dir;
    TFormDM dm{dir.path()};
};

}  // namespace

TEST_P(LookupTest, WarehouseListFallsBackToADefaultRow)
{
    struct Case {
        QString dept, mode;
        QStringList codes, names;
    };
    // Department 02 has one active warehouse, 0202 being stopped. 01 has none, so a default row is
    // made whose code is the department's with "01" added, giving 0101. The same rule turns o'k
    // into o'k01, where the quote must not break the query.
    const Case cases[] = {
        {"02", "", {"0201"}, {"main"}},
        {"02", "ALL", {"%", "0201"}, {"全部", "main"}},
        {"01", "", {"0101"}, {"默认仓库"}},
        {"01", "ALL", {"%", "0101"}, {"全部", "默认仓库"}},
        {"o'k", "", {"o'k01"}, {"默认仓库"}},
    };
    for (const Case& c : cases) {
        RowSet rows(conn());
        LoadWarehouseLookup(rows, c.dept, c.mode);
        EXPECT_EQ(column(rows, "BM"), c.codes) << c.dept.toStdString() << c.mode.toStdString();
        EXPECT_EQ(column(rows, "MC"), c.names);
        EXPECT_FALSE(rows.HasPendingUpdates());
    }
    RowSet clinics(conn());
    // Follows the same pattern: 01 has the clinic department 0101, while 02 has none and gets a
    // default row.
    LoadClinicDeptLookup(clinics, "01", "ALL");
    EXPECT_EQ(column(clinics, "BM"), QStringList({"%", "0101"}));
    LoadClinicDeptLookup(clinics, "02", "");
    EXPECT_EQ(column(clinics, "MC"), QStringList({"默认科室"}));
}

TEST_P(LookupTest, DepartmentsAreIndentedAndFilteredByRights)
{
    RowSet rows(conn());
    // An empty operator department is filled in by the load, here with 01, the first department
    // listed. One already set stays, even when the list lacks it, as "keep" shows below.
    dm.OperatorDept.clear();
    LoadDepartmentLookup(dm, rows, false, false, "ALL");
    EXPECT_EQ(column(rows, "BM"), QStringList({"%", "01", "0101", "02"}));
    // MC is indented by four spaces for the one sub-level, for display; MZ keeps the plain name.
    EXPECT_EQ(column(rows, "MC"), QStringList({"全部", "总店", "    内科", "分店"}));
    EXPECT_EQ(column(rows, "MZ"), QStringList({"全部", "总店", "内科", "分店"}));
    EXPECT_EQ(dm.OperatorDept, "01");
    EXPECT_FALSE(rows.HasPendingUpdates());

    // The first flag keeps top-level departments only, so 0101 goes. "EMPTY" adds the "%" row like
    // "ALL" does, but with a blank name.
    LoadDepartmentLookup(dm, rows, true, false, "EMPTY");
    EXPECT_EQ(column(rows, "BM"), QStringList({"%", "01", "02"}));
    EXPECT_EQ(column(rows, "MC"), QStringList({"", "总店", "分店"}));

    // The rights are a list of codes in quotes, and they apply only when the second flag is set.
    dm.DeptRights = "'02'";
    dm.OperatorDept = "keep";
    LoadDepartmentLookup(dm, rows, false, true, "");
    EXPECT_EQ(column(rows, "BM"), QStringList({"02"}));
    EXPECT_EQ(dm.OperatorDept, "keep");
}

TEST_P(LookupTest, EmployeesByDepartmentAndPostWhenTheSetLimitsThem)
{
    struct Case {
        bool limitDept, limitPost;
        QString dept, posts;
        QStringList codes;
    };
    // A department takes in those below it: 01 finds Y1 and Y4 and also Y2 in 0101, but not Y3 in
    // 02. Posts are separated by commas, and part of a post's name is enough, so "o'k" finds Y4.
    // With both limits off the arguments are ignored. As a wildcard "0_" would match 01 and 02;
    // taken literally it matches none.
    const Case cases[] = {
        {false, false, "01", "销售岗", {"Y1", "Y4", "Y2", "Y3"}},
        {true, false, "01", "", {"Y1", "Y4", "Y2"}},
        {true, false, "%", "", {"Y1", "Y4", "Y2", "Y3"}},
        {false, true, "", "销售岗,结算岗", {"Y1", "Y2", "Y3"}},
        {true, true, "01", "销售岗", {"Y1"}},
        {false, true, "", "o'k", {"Y4"}},
        {false, true, "", "O'K", {"Y4"}},      // A-Z in either case, on both kinds
        {true, false, "0_", "", {}},           // "_" and "%" in a code or post match themselves only
        {false, true, "", "%", {}},
        {false, true, "", "销_岗", {}},
    };
    for (const Case& c : cases) {
        dm.Settings.Limit_YG = c.limitDept;
        dm.Settings.Limit_GW = c.limitPost;
        RowSet rows(conn());
        LoadEmployeeLookup(dm, rows, c.dept, c.posts, "");
        EXPECT_EQ(column(rows, "BM"), c.codes) << c.dept.toStdString() << " " << c.posts.toStdString();
    }
    // The "ALL" row goes first; the department order of the rest stays.
    dm.Settings.Limit_YG = dm.Settings.Limit_GW = false;
    RowSet rows(conn());
    LoadEmployeeLookup(dm, rows, "", "", "ALL");
    EXPECT_EQ(column(rows, "BM"), QStringList({"%", "Y1", "Y4", "Y2", "Y3"}));
    EXPECT_FALSE(rows.HasPendingUpdates());
}

TEST_P(LookupTest, OneValueLookups)
{
    EXPECT_EQ(GetNameByCode(conn(), "BM_BM", QVariant("02")), "分店");
    // An unknown code comes back as it is, so a list can still show something. The same holds for
    // a table that does not exist, whereas a null gives an empty text.
    EXPECT_EQ(GetNameByCode(conn(), "BM_BM", QVariant("99")), "99");
    EXPECT_EQ(GetNameByCode(conn(), "BM_BM", QVariant()), "");
    EXPECT_EQ(GetNameByCode(conn(), "NO_SUCH_TABLE", QVariant("7")), "7");
    // The arguments are the table, the column wanted, the key column and the key. Here the
    // department of warehouse 0201 is read.
    EXPECT_EQ(GetFieldValue(conn(), "BM_CK", "BMBM", "BM", "0201"), "02");
    EXPECT_EQ(GetFieldValue(conn(), "BM_CK", "BMBM", "BM", "none"), "");
    // The key is compared as one plain text, so the quotes in it have no effect and no row
    // matches.
    EXPECT_EQ(GetFieldValue(conn(), "BM_YG", "MC", "BM", "Y1' or '1'='1"), "");
    // Table and column names cannot be bound like values, so anything that is not a known name
    // must be refused with an exception, also in the key column.
    EXPECT_THROW(GetFieldValue(conn(), "BM_CK; drop table BM_CK", "MC", "BM", "x"), db::DbError);
    EXPECT_THROW(GetFieldValue(conn(), "BM_CK", "MC", "BM=BM or 1", "x"), db::DbError);
    EXPECT_THROW(GetFieldValue(conn(), "BM_CK", "NOPE", "BM", "x"), db::DbError) << "no column of the table";
    // A malformed table name throws std::invalid_argument here, unlike the well-formed unknown one
    // above, which just returns the code.
    EXPECT_THROW(GetNameByCode(conn(), "BM_CK where 1=1 --", QVariant("x")), std::invalid_argument);
    // A reserved word as a column is quoted; names are taken as the catalogue spells them.
    db::exec(conn(), "UPDATE BM_YG SET " + conn().dialect().identifier("LIMIT") + "='9' WHERE BM='Y1'");
    // All three names are given in lower case and still reach BM_YG, LIMIT and BM.
    EXPECT_EQ(GetFieldValue(conn(), "bm_yg", "limit", "bm", "Y1"), "9");

    // The account whose name ends in the role's name; a "_" in it is no wildcard.
    db::exec(conn(), "INSERT INTO GG_KM (ID, KMBM, KMMC) VALUES (1, '1122', :a), (2, '1221', :b)",
             {{"a", QStringLiteral("应收账款")}, {"b", QStringLiteral("其他_账款")}});
    // With "_" as a wildcard the first account would match too, because its name has a character
    // before these two. Only 1221 has a real underscore there.
    EXPECT_EQ(GetAccountCodeByName(conn(), QStringLiteral("_账款")), "1221");
    // Both names end like this, and the expected answer is 1122, the first of the two.
    EXPECT_EQ(GetAccountCodeByName(conn(), QStringLiteral("账款")), "1122");
    RowSet levels(conn());
    db::exec(conn(), "INSERT INTO BM_HYJB (BM, MC) VALUES ('01', 'a')");
    LoadMemberLevelLookup(levels, "ALL");
    EXPECT_EQ(column(levels, "BM"), QStringList({"%", "01"}));
}

TEST_P(LookupTest, PartnerMatchesHideMembersAndRereadThePickedRow)
{
    PickerScript list("TFormShowWLDW");
    int shown = -1;
    // Runs while the list is open, so it sees the rows after the hidden ones were dropped and
    // before the picked one is read again.
    list.act = [&](Pickers::Request& r) { shown = r.rows->count(); };
    list.result = {{"Row", 0}};
    RowSet rows(conn());
    rows.Open("select * from BM_WLDW where BM in ('M1','M2','C1') order by BM");
    dm.OtherRights = "'SEE_GHS'";
    int row = -1;
    EXPECT_FALSE(PickFromPartnerMatches(dm, rows, row));
    // Without HY_SEE the members M1 and M2 drop out and only C1 is left. The list is still shown,
    // so the number of matches is judged before the hiding.
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(column(rows, "BM"), QStringList{"C1"});
    // DWLX can still be read after the choice, so the reread row carries more than its code and
    // name.
    EXPECT_EQ(rows.value(0, "DWLX").toInt(), 2);

    // Cancelled with members visible: still reread on the current row; True means cancelled.
    list.ok = false;
    dm.OtherRights = "'HY_SEE'";
    // S1 drops out this time, since the rights no longer include SEE_GHS, and M1 and M2 stay. The
    // cancel then leaves M1, the current row.
    rows.Open("select * from BM_WLDW where BM in ('M1','M2','S1') order by BM");
    EXPECT_TRUE(PickFromPartnerMatches(dm, rows, row));
    EXPECT_EQ(column(rows, "BM"), QStringList{"M1"});

    // Fewer than two rows: no list.
    list.runs = 0;
    // The RowSet still holds the single row from the call before, which is what makes this the
    // case without a list.
    EXPECT_FALSE(PickFromPartnerMatches(dm, rows, row));
    EXPECT_EQ(list.runs, 0);
}

TEST_P(LookupTest, SeveralPartnerMatchesWithoutTheChooserNameItAndCountAsCancelled)
{
    testkit::ScriptedPrompter prompter;
    RowSet rows(conn());
    rows.Open("select * from BM_WLDW where BM in ('C1','S1') order by BM");
    int row = -1;
    EXPECT_TRUE(PickFromPartnerMatches(dm, rows, row));
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("[往来单位选择]窗口尚未提供！")});
}

// A typed partner is found by code or initials whatever the operator's rights, unless the caller
// asks for the hidden ones to be dropped: then a member without HY_SEE or a supplier without
// SEE_GHS is not found, also as the only match, and a customer still is.
TEST_P(LookupTest, FindingAPartnerDropsTheHiddenOnesOnlyWhenAsked)
{
    testkit::ScriptedPrompter prompter;
    // This search gets no connection or RowSet from the caller and goes through the data module,
    // so the module's own connection is opened on the test's database.
    dm.MainConnection.open(database().params());
    dm.OtherRights = "";
    const struct {
        const char* typed;
        HiddenPartners hidden;
        const char* code;
    } cases[] = {
        {"S1", HiddenPartners::Found, "S1"},   {"M1", HiddenPartners::Found, "M1"},
        {"S1", HiddenPartners::Dropped, ""},   {"M1", HiddenPartners::Dropped, ""},
        {"C1", HiddenPartners::Dropped, "C1"}, {"nobody", HiddenPartners::Found, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + (c.hidden == HiddenPartners::Dropped ? " dropped" : ""));
        prompter.clear();
        QString code = "old", name = "old";
        // The expected result follows from the expected code: an empty one means not found.
        EXPECT_EQ(FindPartnerByText(dm, nullptr, c.typed, "none", code, name, c.hidden), *c.code != 0);
        // On a miss the code is emptied and not left at "old".
        EXPECT_EQ(code, c.code);
        // The text "none" is the caller's own message; it appears once on a miss and not at all on
        // a hit.
        EXPECT_EQ(prompter.texts(), *c.code ? QStringList() : QStringList{"none"});
    }
    dm.MainConnection.close();
}

TEST_P(LookupTest, CarriersAreChosenByIdInIdOrder)
{
    // Eleven rows are needed to tell the orders apart: sorted as text, 10 and 11 would come before
    // 2.
    for (int i = 1; i <= 11; ++i)
        db::exec(conn(), "INSERT INTO GSP_CYDW (DWMC, DH) VALUES (:mc, :dh)",
                 {{"mc", QStringLiteral("承运%1").arg(i)}, {"dh", QStringLiteral("tel%1").arg(i)}});
    RowSet rows(conn());
    LoadCarrierLookup(rows, "ALL");
    // The eleven carriers and the "ALL" row.
    ASSERT_EQ(rows.count(), 12);
    QStringList ids{"%"}, names{"全部"};
    for (int i = 1; i <= 11; ++i) {
        ids << QString::number(i);
        names << QStringLiteral("承运%1").arg(i);
    }
    EXPECT_EQ(column(rows, "BM"), ids) << "the telephone never stands for the carrier";
    EXPECT_EQ(column(rows, "MC"), names);
    EXPECT_FALSE(rows.HasPendingUpdates());
    LoadCarrierLookup(rows, "");
    EXPECT_EQ(column(rows, "BM").first(), "1");
}

TEST_P(LookupTest, OpeningBalancesOfTheYearFillAWorkingCopyOfTheChart)
{
    // One class line with FL "*" and five accounts below it. 220201 is one level deeper, which its
    // ID shows as the path "2202,220201", and 1002A has a letter so that its case can differ in a
    // document.
    const char* chart[][6] = {
        // ID, BM, MC, FL, FX, CC
        {"1", "1", "<<资产类>>", "*", "借", nullptr},     {"1001", "1001", "现金", "1", "借", "0"},
        {"1122", "1122", "应收账款", "1", "借", "0"},      {"2202", "2202", "应付账款", "2", "贷", "0"},
        {"2202,220201", "220201", "暂估", "2202", "贷", "1"}, {"1002A", "1002A", "银行", "1", "借", "0"},
    };
    for (const auto& a : chart)
        db::exec(conn(), "INSERT INTO BM_KM (ID, BM, MC, FL, FX, CC, QY_FLAG) VALUES (:id, :bm, :mc, :fl, :fx, :cc, 'T')",
                 {{"id", a[0]}, {"bm", a[1]}, {"mc", QString::fromUtf8(a[2])}, {"fl", a[3]}, {"fx", QString::fromUtf8(a[4])},
                  {"cc", a[5] ? QVariant(QString(a[5]).toInt()) : QVariant()}});
    // Approved documents of 2026 at both ends of the year; one unapproved; one of the year before.
    const struct {
        const char* id;
        QDateTime rq;
        const char* sh;
    } docs[] = {
        {"QA", QDateTime(QDate(2026, 1, 1), QTime(0, 0)), "T"},
        {"QB", QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59)), "T"},
        {"QC", QDateTime(QDate(2026, 6, 1), QTime(0, 0)), "F"},
        {"QD", QDateTime(QDate(2025, 12, 31), QTime(23, 59, 59)), "T"},
    };
    for (const auto& d : docs)
        db::exec(conn(), "INSERT INTO QCKMD_ZB (ID, RQ, SH) VALUES (:id, :rq, :sh)", {{"id", d.id}, {"rq", d.rq}, {"sh", d.sh}});
    // Adds one document line. The six amounts are debit and credit of the opening balance, of the
    // running total and of the closing balance, in that order; a shorter list would be read past
    // its end.
    const auto line = [&](const char* doc, const char* kmid, const char* kmbm, const QString& kmmc, const char* fl,
                          const QString& fx, QVariantList amounts, const char* dwbm = "") {
        db::exec(conn(),
                 "INSERT INTO QCKMD_MX (ID, KMID, KMBM, KMMC, FL, FX, NC_JF, NC_DF, LJ_JF, LJ_DF, YE_JF, YE_DF, DWBM) "
                 "VALUES (:id, :kmid, :kmbm, :kmmc, :fl, :fx, :a, :b, :c, :d, :e, :f, :dw)",
                 {{"id", doc}, {"kmid", kmid}, {"kmbm", kmbm}, {"kmmc", kmmc}, {"fl", fl}, {"fx", fx}, {"a", amounts[0]},
                  {"b", amounts[1]}, {"c", amounts[2]}, {"d", amounts[3]}, {"e", amounts[4]}, {"f", amounts[5]}, {"dw", dwbm}});
    };
    const QString debit = QStringLiteral("借"), credit = QStringLiteral("贷");
    // A null QVariant is stored as NULL, which differs from an amount of 0.
    const QVariant none;
    line("QA", "1", "1", "<<资产类>>", "*", debit, {500, none, none, none, 500, none});  // a class line: skipped
    line("QA", "1001", "1001", "现金", "1", debit, {100.1, 0.2, 50, 20, 129.9, none});
    line("QA", "1002a", "1002A", "银行", "1", debit, {none, 7, none, none, none, 7});  // found whatever the case
    line("QA", "1122,1122C1", "1122C1", "    客户一", "1122", debit, {30, none, none, none, 30, none}, "C1");
    line("QA", "2202", "2202", "应付账款", "2", credit, {none, 80, none, none, none, 80});
    line("QB", "2202", "2202", "应付账款", "2", credit, {none, 5, 1.5, none, none, 3.5});
    line("QC", "1001", "1001", "现金", "1", debit, {999, none, none, none, 999, none});
    line("QD", "1122", "1122", "应收账款", "1", debit, {888, none, none, none, 888, none});

    RowSet rows(conn());
    // Leaves out the class line, so the result starts with five rows, 1001 to 220201.
    const QString sql = "select * from BM_KM where FL<>'*' order by BM";
    LoadAccountOpeningBalances(rows, sql, "fc", "2026");
    // The customer's account is not in the chart; it comes from the document line and is added
    // after the chart's rows.
    EXPECT_EQ(column(rows, "ID"), QStringList({"1001", "1002A", "1122", "2202", "2202,220201", "1122,1122C1"}));
    // The chart's sub-account gets two spaces for its level, while the customer's name had its
    // four in the document line already.
    EXPECT_EQ(column(rows, "MC"), QStringList({"现金", "银行", "应收账款", "应付账款", "  暂估", "    客户一"}));
    struct Expect {
        int row;
        QVariant NC_JF, NC_DF, LJ_JF, LJ_DF, NC, YE;
    };
    // Row 0: NC is 100.1 - 0.2 = 99.9. Row 3 adds 80 and 5 to 85 in NC_DF, but its NC is 5 and its
    // YE 3.5, both from QB, the later document; for a credit account a credit balance is positive.
    // Row 2 stays empty because its only line is of 2025, and the 999 for row 0 is left out as
    // unapproved.
    const Expect expected[] = {
        {0, 100.1, 0.2, 50, 20, 99.9, 129.9},
        {1, none, 7, none, none, -7, -7},  // a debit account with a credit balance
        {2, none, none, none, none, none, none},
        {3, none, 85, 1.5, none, 5, 3.5},  // the balances are those of the last line, the sums add up
        {5, 30, none, none, none, 30, 30},
    };
    for (const Expect& e : expected) {
        const QVariant got[] = {rows.value(e.row, "NC_JF"), rows.value(e.row, "NC_DF"), rows.value(e.row, "LJ_JF"),
                                rows.value(e.row, "LJ_DF"), rows.value(e.row, "NC"),    rows.value(e.row, "YE")};
        const QVariant want[] = {e.NC_JF, e.NC_DF, e.LJ_JF, e.LJ_DF, e.NC, e.YE};
        for (int k = 0; k < 6; ++k) {
            if (k >= 4 && want[k].isNull())  // a balance not found stays empty
                EXPECT_TRUE(got[k].isNull()) << e.row << "/" << k;
            else
                EXPECT_NEAR(got[k].toDouble(), want[k].toDouble(), 1e-9) << e.row << "/" << k;
        }
    }
    // The partner code C1 on the document line marks the added account as one kept by partner.
    EXPECT_EQ(rows.value(5, "FZ_DW").toString(), "T");
    EXPECT_EQ(rows.value(5, "FZ_BM").toString(), "F");
    EXPECT_EQ(rows.value(5, "BM").toString(), "1122C1");
    EXPECT_EQ(rows.value(5, "FL").toString(), "1122");
    EXPECT_FALSE(rows.HasPendingUpdates());

    // Without a year only the names are indented; without "fc" they are not.
    LoadAccountOpeningBalances(rows, sql, "fc", "");
    // No customer row is added without a year, as the documents are not read.
    EXPECT_EQ(rows.count(), 5);
    // The balance columns exist only in the working copy made for a year.
    EXPECT_EQ(rows.columnIndex("NC"), -1);
    EXPECT_EQ(rows.value(4, "MC").toString(), "  暂估");
    LoadAccountOpeningBalances(rows, sql, "", "0");
    EXPECT_EQ(rows.value(4, "MC").toString(), "暂估");
    // The year must be a plain number; other text is refused with an exception and does not reach
    // the query.
    EXPECT_THROW(LoadAccountOpeningBalances(rows, sql, "", "2026 or 1=1"), std::invalid_argument);
}

TEST_P(LookupTest, DrugMatchesShownOnlyForSeveralRows)
{
    db::exec(conn(), "INSERT INTO BM_YP (BM, MC) VALUES ('Y1', 'a'), ('Y2', 'b')");
    RowSet rows(conn());
    rows.Open("select * from BM_YP where BM='Y1'");
    int row = -1;
    // A single match is the choice itself, so row is set to 0 without asking, and false means not
    // cancelled.
    EXPECT_FALSE(PickFromDrugMatches(dm, rows, "", row)) << "one row: no list";
    EXPECT_EQ(row, 0);
    rows.Open("select * from BM_YP order by BM");
    EXPECT_TRUE(PickFromDrugMatches(dm, rows, "", row)) << "no list registered: cancelled";
    // Opened again because a cancelled choice closes the rows.
    rows.Open("select * from BM_YP order by BM");
    PickerScript list("TFormShowYP");
    list.result = {{"Row", 1}};
    EXPECT_FALSE(PickFromDrugMatches(dm, rows, "", row));
    EXPECT_EQ(row, 1);
    const int mc = rows.columnIndex("MC");
    // The captions, widths and hidden columns are set on the RowSet itself, so they can still be
    // read after the list has closed.
    EXPECT_EQ(rows.columns()[mc].display.caption, "药品名称");
    EXPECT_EQ(rows.columns()[mc].display.width, 30);
    EXPECT_FALSE(rows.columns()[rows.columnIndex("QY_FLAG")].display.visible);
    // Two rows have the indexes 0 and 1, so 2 is just past the end.
    list.result = {{"Row", 2}};  // a row the list does not have counts as no choice
    EXPECT_TRUE(PickFromDrugMatches(dm, rows, "", row));
    EXPECT_EQ(rows.count(), 0) << "closed when nothing was chosen";
    rows.Open("select * from BM_YP order by BM");
    list.ok = false;
    EXPECT_TRUE(PickFromDrugMatches(dm, rows, "", row));
    EXPECT_EQ(rows.count(), 0);
}

INSTANTIATE_BOTH_KINDS(LookupTest);

TEST(PickerWindows, RowPickersAndDistinctValues)
{
    testkit::TestDatabase d(db::Kind::SQLite);
    d.conn().execute("CREATE TABLE GSP_T (ID int NOT NULL PRIMARY KEY, TSYY varchar(20))");
    // The value b occurs twice and ID 3 has an empty one, so the box offers "ALL", a and b.
    db::exec(d.conn(), "INSERT INTO GSP_T VALUES (1, 'b'), (2, 'a'), (3, ''), (4, 'b')");
    QComboBox combo;
    FillDistinctValues(d.conn(), "GSP_T", "TSYY", &combo, true);
    ASSERT_EQ(combo.count(), 3);
    EXPECT_EQ(combo.itemText(0), QStringLiteral("全部"));
    EXPECT_EQ(combo.itemText(1), "a");
    // Only the rows of one value of a filter column, the value bound.
    d.conn().execute("CREATE TABLE GSP_U (ID int NOT NULL PRIMARY KEY, XM varchar(20), DWBM varchar(20))");
    db::exec(d.conn(), "INSERT INTO GSP_U VALUES (1, 'w', 'G1'), (2, 'z', 'G1'), (3, 's', 'G2'), (4, 'w', 'G1')");
    const struct {
        const char* value;
        // G1 has w twice and z once, offered as "w,z" without an "ALL" entry. The box is reused,
        // so each call must clear it first. The last value is compared as plain text and finds
        // nothing.
        const char* offered;
    } filters[] = {{"G1", "w,z"}, {"G2", "s"}, {"G1' or '1'='1", ""}};
    for (const auto& f : filters) {
        FillDistinctValues(d.conn(), "GSP_U", "XM", &combo, false, "DWBM", QString::fromLatin1(f.value));
        QStringList offered;
        for (int i = 0; i < combo.count(); ++i)
            offered << combo.itemText(i);
        EXPECT_EQ(offered.join(','), QString::fromLatin1(f.offered)) << f.value;
    }

    RowSet rows(d.conn());
    rows.Open("SELECT * FROM GSP_T");
    int shown = 0;
    // The captured counter is held by reference, so it must outlive the registration, which is
    // undone below before the test ends.
    Pickers::Register("TFormChoiceSCPH", [&shown](QWidget*, Pickers::Request& r) {
        struct P : Pickers::Picker {
            int& n;
            RowSet* rows;
            P(int& count, RowSet* r) : n(count), rows(r) {}
            // Succeeds only if the caller's four rows were handed over, while the counter goes up
            // in either case.
            bool Run() override { ++n; return rows && rows->count() == 4; }
        };
        return std::make_unique<P>(shown, r.rows);
    });
    int row = 0;
    // The answer is false with the window as well as without it, so only the counter shows that
    // the picker ran.
    EXPECT_FALSE(AssignLineBatches(nullptr, rows, "XSD", true, QDateTime::currentDateTime(), row));
    EXPECT_EQ(shown, 1);
    Pickers::Unregister("TFormChoiceSCPH");
    EXPECT_FALSE(AssignLineBatches(nullptr, rows, "XSD", true, QDateTime::currentDateTime(), row));
    ShowDrugPicture(nullptr, "", "01");  // nothing without a code, and nothing without the window
    DataGrid grid;
    // The grid owns the model and the model refers to rows. As rows is declared earlier it is
    // destroyed later, which keeps that reference valid.
    grid.setModel(new RowSetModel(rows, &grid));
    // No result is checked: the call only has to return when no search window is registered.
    SearchDrug(nullptr, grid, 0);
}
