#include "PriceManager.h"
#include "PriceManagerForm.h"

#include "DataModuleTest.h"
#include "base/IniFile.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "ui/DataGrid.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTreeWidget>

using namespace inventory;

namespace {

// Medicines of category 01: M1 (retail 10), M2 (retail 20, flagged "*"), M3 (no prices); M4 of
// category 02; department 01 holds a price of M1 (with an empty member price).
class PriceManagerTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->Settings.PriceDecimals = 2;
        dm->OperatorCode = "E0";
        db::exec(conn(), "insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG) values ('01', '一店', '*', 0, '自营', 'T')");
        db::exec(conn(), "insert into BM_YP (BM, MC, LB, QY_FLAG, JJ, PFJ, LSJ, HYJ, BJ, YXFL) values "
                         "('M1', '阿莫西林', '01', 'T', 5, 8, 10, 9.5, '', '处方药'), "
                         "('M2', '阿司匹林', '01', 'T', 12, 18, 20, 19, '*', '非处方药'), "
                         "('M3', '棉签', '0101', 'T', null, null, null, null, null, null), "
                         "('M4', '头孢', '02', 'T', 1, 2, 3, 3, '', '')");
        db::exec(conn(), "insert into YP_PRICE (BMBM, YPBM, PFJ, LSJ, HYJ) values ('01', 'm1', 7, 11, null)");
    }
    // Each listed medicine as "BM PFJ/LSJ/HYJ".
    static QStringList listed(const RowSet& r)
    {
        QStringList out;
        const auto n = [](const QVariant& v) { return v.isNull() ? QString("-") : QString::number(v.toDouble()); };
        for (int i = 0; i < r.count(); ++i)
            out << QString("%1 %2/%3/%4")
                       .arg(r.value(i, "BM").toString(), n(r.value(i, "PFJ")), n(r.value(i, "LSJ")), n(r.value(i, "HYJ")));
        return out;
    }
    QStringList departmentRows()
    {
        QStringList out;
        db::Query q(conn(), "select BMBM, YPBM, PFJ, LSJ, HYJ from YP_PRICE order by BMBM, YPBM");
        q.exec();
        const auto n = [](const QVariant& v) { return v.isNull() ? QString("-") : QString::number(v.toDouble()); };
        while (q.next())
            out << QString("%1 %2 %3/%4/%5").arg(q.value(0).toString(), q.value(1).toString(), n(q.value(2)),
                                                 n(q.value(3)), n(q.value(4)));
        return out;
    }
};

}  // namespace

// The list: category prefix, bound price conditions (a text that is no number no condition), the
// "*" medicines only with SEE_ALL_YP, the sales class.
TEST_P(PriceManagerTest, TheListFollowsItsConditions)
{
    struct Case {
        const char* name;
        PriceListQuery query;
        QStringList listed;
    };
    const Case cases[] = {
        {"category 01", {"01", {}, true, "全部"}, {"M1 8/10/9.5", "M2 18/20/19", "M3 -/-/-"}},
        {"retail greater than 10", {"01", {PriceCondition{2, ""}, PriceCondition{2, "10"}, PriceCondition{2, ""}}, true, ""},
         {"M2 18/20/19"}},
        {"retail less than 15, no number", {"%", {PriceCondition{1, "x'"}, PriceCondition{2, ""}, PriceCondition{2, "15"}}, true, ""},
         {"M1 8/10/9.5", "M4 2/3/3"}},
        {"without SEE_ALL_YP", {"01", {}, false, ""}, {"M1 8/10/9.5", "M3 -/-/-"}},
        {"one sales class", {"%", {}, true, "处方药"}, {"M1 8/10/9.5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RowSet rows(conn());
        OpenPriceList(rows, c.query);
        EXPECT_EQ(listed(rows), c.listed);
    }
}

// The adjustment: base × (p / 100 + 1) rounded, only the columns with a percentage, an empty base
// as 0; a percentage that is no number changes nothing.
TEST_P(PriceManagerTest, TheAdjustmentDerivesPricesFromTheBase)
{
    RowSet rows(conn());
    OpenPriceList(rows, {"01", {}, true, ""});
    std::array<std::optional<double>, 8> p{};
    EXPECT_FALSE(ParsePercentages({"", "", "abc"}, p));
    ASSERT_TRUE(ParsePercentages({"", "", "-5"}, p));
    AdjustPrices(rows, 2, p, 2);
    EXPECT_EQ(listed(rows), (QStringList{"M1 8/10/9.5", "M2 18/20/19", "M3 -/-/0"}));
    ASSERT_TRUE(ParsePercentages({"10", "", "", "", "", "", "", "3.333"}, p));
    AdjustPrices(rows, 0, p, 2);
    EXPECT_EQ(listed(rows), (QStringList{"M1 5.5/10/9.5", "M2 13.2/20/19", "M3 0/-/0"}));
    EXPECT_EQ(rows.value(0, "P5").toDouble(), 5.17);
}

// One department: every listed medicine gets its row (the stored one found case-insensitively and
// updated, the others made), the master untouched; "全部" writes the master and never YP_PRICE.
TEST_P(PriceManagerTest, TheSaveWritesTheDepartmentsRowsOrTheMaster)
{
    RowSet rows(conn());
    OpenPriceList(rows, {"01", {}, true, ""});
    OverlayDepartmentPrices(rows, "01");
    EXPECT_EQ(listed(rows), (QStringList{"M1 7/11/-", "M2 18/20/19", "M3 -/-/-"})) << "an empty price empties the shown one";
    rows.setValue(1, "LSJ", 21);
    rows.setValue(1, "TM", "690");  // not stored for a department
    SavePrices(rows, "01");
    EXPECT_EQ(departmentRows(), (QStringList{"01 M2 18/21/19", "01 M3 -/-/-", "01 m1 7/11/-"}));
    EXPECT_EQ(db::scalar(conn(), "select LSJ from BM_YP where BM='M2'").toDouble(), 20);
    EXPECT_TRUE(db::scalar(conn(), "select TM from BM_YP where BM='M2'").isNull());
    EXPECT_FALSE(rows.HasPendingUpdates());

    db::exec(conn(), "delete from YP_PRICE");
    RowSet all(conn());
    OpenPriceList(all, {"01", {}, true, ""});
    OverlayDepartmentPrices(all, "%");
    all.setValue(0, "HYJ", 9);
    SavePrices(all, "%");
    EXPECT_EQ(db::scalar(conn(), "select HYJ from BM_YP where BM='M1'").toDouble(), 9);
    EXPECT_TRUE(departmentRows().isEmpty());
}

// A medicine changed by another user meanwhile fails the whole save of "全部"; the edits stay.
TEST_P(PriceManagerTest, AConcurrentChangeFailsTheWholeSave)
{
    RowSet rows(conn());
    OpenPriceList(rows, {"01", {}, true, ""});
    rows.setValue(0, "LSJ", 12);
    rows.setValue(1, "LSJ", 22);
    db::exec(conn(), "update BM_YP set LSJ=30 where BM='M2'");
    EXPECT_THROW(SavePrices(rows, "%"), db::DbError);
    EXPECT_EQ(db::scalar(conn(), "select LSJ from BM_YP where BM='M1'").toDouble(), 10);
    EXPECT_TRUE(rows.HasPendingUpdates());
}

// The window: a category lists, 调价 and 保存 write the department's prices, a bad percentage is
// refused by its message; the department and percentages come back when it opens again.
TEST_P(PriceManagerTest, TheWindowAdjustsSavesAndKeepsItsSettings)
{
    dm->OtherRights = "'SEE_ALL_YP'";
    {
        TFormPriceManager w(nullptr, *dm, false);
        ASSERT_EQ(w.departmentCode(), "%");
        QTreeWidgetItem* root = w.tv_lb->topLevelItem(0);
        ASSERT_NE(root, nullptr);
        w.tv_lb->setCurrentItem(root);
        w.DBLookupComboboxEh_BM->setCurrentIndex(w.DBLookupComboboxEh_BM->findData("01"));
        w.DepartmentChosen();
        EXPECT_EQ(listed(w.medicines()).size(), 4);
        w.Edit_Percent[2]->setText("x");
        prompter.clear();
        w.btAdjustClick();
        EXPECT_EQ(prompter.texts(), QStringList{"调价失败！原因：[调价幅度]在转换成数值时出错。"});
        EXPECT_EQ(listed(w.medicines())[0], "M1 7/11/-");
        w.Edit_Percent[2]->setText("10");
        ASSERT_EQ(w.ComboBox_JZJ->currentText(), "进价");
        prompter.clear();
        w.btAdjustClick();
        w.btSaveClick();
        EXPECT_EQ(prompter.texts(), (QStringList{"调价成功！", "保存成功！"}));
        EXPECT_EQ(departmentRows(), (QStringList{"01 M2 18/20/13.2", "01 M3 -/-/0", "01 M4 2/3/1.1", "01 m1 7/11/5.5"}));
        EXPECT_FALSE(w.DBGridEh1->columns()[w.DBGridEh1->columnOf("JJ")].readOnly);
        w.close();
    }
    TFormPriceManager again(nullptr, *dm, false);
    EXPECT_EQ(again.departmentCode(), "01");
    EXPECT_EQ(again.Edit_Percent[2]->text(), "10");
    dm->Settings.HideCost = true;
    TFormPriceManager blind(nullptr, *dm, false);
    EXPECT_FALSE(blind.DBGridEh1->columns()[blind.DBGridEh1->columnOf("JJ")].visible);
}

INSTANTIATE_BOTH_KINDS(PriceManagerTest);
