/*
 * Checks promotion schemes from the margin arithmetic up to the windows that edit schemes, bind
 * medicines to them and set the storewide discount. The margin cases need no database; the other
 * tests seed departments, medicines and schemes, act on a window or a binding function and compare
 * what the tables hold afterwards. Answers to questions are queued before the click that raises
 * them, and the prompter collects the texts shown until it is cleared. Later steps of a test build
 * on what earlier ones left, so their order matters.
 */
#include "PromotionManagerForm.h"
#include "PromotionSchemeForm.h"
#include "Promotions.h"
#include "StorewideDiscountForm.h"

#include "DataModuleTest.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "ui/DataGrid.h"
#include "ui/WindowRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>

using namespace inventory;
using masterdata::TFormZL_ZPCX;

// The margin a single-item scheme leaves, on cost 12 and price 20 unless a case says otherwise.
TEST(SchemeMarginTest, TheFirstGiftSetCounts)
{
    // An empty margin means the scheme has no single-item margin at all. That is a different
    // result from 0.0, which the cases without a price or a trigger expect.
    struct Case {
        const char* name;
        SchemeTerms terms;
        double price;
        std::optional<double> margin;
    };
    // The arguments are the trigger quantity, the trigger amount, the free quantity, the amount
    // off, the discount, and last the gift product with its quantity. LX is fixed to "0", the
    // single-item kind.
    const auto terms = [](double mzsl, double mzje, double zssl, double zsje, double zszk, const char* zpbm = "",
                          double zpsl = 0) {
        SchemeTerms t;
        t.LX = "0";
        t.MZSL = mzsl;
        t.MZJE = mzje;
        t.ZSSL = zssl;
        t.ZSJE = zsje;
        t.ZSZK = zszk;
        t.ZPBM = zpbm;
        t.ZPSL = zpsl;
        return t;
    };
    // The tier scheme gets a trigger amount of 100 as well, so its empty margin must come from LX
    // and not from a missing trigger.
    SchemeTerms tiers;
    tiers.LX = "1";
    tiers.MZJE = 100;
    // The margin is (sales - cost) / sales in percent. An amount of 100 at price 20 gives 5 units:
    // (90 - 60) / 90 = 33.33 with 10 off. One free unit raises the cost alone: (100 - 72) / 100 =
    // 28. Two gifts at 3 give (100 - 66) / 100 = 34. In the rounded case the sales stay at the
    // full 100 and the 3.33 units count for the cost: (100 - 39.96) / 100 = 60.04.
    const Case cases[] = {
        {"amount trigger, an amount off: 5 units, 90 of sales, 60 of cost", terms(0, 100, 0, 10, 0), 20, 33.33},
        {"no retail price", terms(0, 100, 0, 10, 0), 0, 0.0},
        {"no trigger", terms(0, 0, 1, 0, 0), 20, 0.0},
        {"quantity trigger, free quantity: cost of 6 on sales of 5", terms(5, 0, 1, 0, 0), 20, 28.0},
        {"a discount", terms(5, 0, 0, 0, 0.1), 20, 33.33},
        {"another product at its JJ 3, two of it", terms(5, 0, 0, 0, 0, "G", 2), 20, 34.0},
        {"free quantity before the amount off", terms(5, 0, 1, 50, 0), 20, 28.0},
        {"units of an amount trigger rounded: 3.33 units", terms(0, 100, 0, 0, 0), 30, 60.04},
        {"an amount off above the sales", terms(5, 0, 0, 200, 0), 20, 0.0},
        {"a spend-tier scheme has none", tiers, 20, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // After the terms come the cost 12, the retail price, the gift product's cost 3 and the
        // decimals of a quantity. With 2 decimals, 100 / 30 becomes 3.33 units.
        const std::optional<double> m = SchemeMargin(c.terms, 12, c.price, 3, 2);
        // Presence is compared first and fatally, because the value below may be read only when
        // both sides have one.
        ASSERT_EQ(m.has_value(), c.margin.has_value());
        if (m) {
            // This comparison allows only a rounding error in the last bits, so the margin must
            // already be rounded to two decimals: 33.3333 would not pass for 33.33.
            EXPECT_DOUBLE_EQ(*m, *c.margin);
        }
    }
}

namespace {

// Departments 01 and 03 (0101 a department under 01); medicines Y1 (price 20, cost 12) and Y2
// (price 5, cost 3) of category 01, Y3 of 02, the gift G (cost 3); schemes A and B of 01, C of
// every department.
class PromotionsTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        // The base class goes first, since the lines below already use dm and the connection.
        DataModuleTest::prepare();
        dm->OperatorName = "张三";
        // The start date of a new scheme is compared with this day, which keeps the tests
        // independent of the real date.
        dm->SessionDate = QDate(2024, 3, 1);
        dm->Settings.QtyDecimals = 2;
        // Code 0101 begins with 01, so a test can tell an exact department match from a match on
        // part of the code. The same text 0101 is also a scheme code below; the two live in
        // different tables.
        db::exec(conn(), "insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG) values ('01', '总店', '*', 0, '自营', 'T'), "
                         "('0101', '一分店', '01', 1, '自营', 'T'), ('03', '三店', '*', 0, '自营', 'T')");
        db::exec(conn(), "insert into BM_YPLB (BM, MC, FL, CC, QY_FLAG) values ('01', '西药', '*', 0, 'T'), "
                         "('02', '中药', '*', 0, 'T')");
        // Y1 has the cost and price of the margin cases, so scheme 0101 must show 33.33 for it. Y3
        // has the retail price 0 and stands for a medicine without a margin. G can be found by its
        // initials MQ.
        db::exec(conn(), "insert into BM_YP (BM, MC, JP, LB, QY_FLAG, JJ, LSJ, GG, JLDW) values "
                         "('Y1', '阿司匹林', 'ASPL', '01', 'T', 12, 20, '100mg', '盒'), "
                         "('Y2', '维生素C', 'WSSC', '01', 'T', 3, 5, '10片', '瓶'), "
                         "('Y3', '板蓝根', 'BLG', '02', 'T', 2, 0, '袋', '袋'), "
                         "('G', '棉签', 'MQ', '01', 'T', 3, 4, '包', '包')");
        // A scheme code here is the department code followed by two digits, the pattern that new
        // schemes continue. 0101 takes 10 off at 100, 0102 is of the spend-tier kind, and ALL01
        // has neither a trigger nor a gift.
        db::exec(conn(), "insert into BM_ZPCX (BM, MC, LX, BMBM, BMMC, QY_FLAG, MZJE, ZSJE) values "
                         "('0101', '满百减十', '0', '01', '总店', 'T', 100, 10), ('0102', '满减', '1', '01', '总店', 'T', 0, 0), "
                         "('ALL01', '全场赠品', '0', 'ALL', '全部', 'T', 0, 0)");
    }
    QStringList bindings()
    {
        QStringList out;
        // The order is fixed by department and medicine, because the tests compare the whole list,
        // and without it the rows could come in another order on another database.
        db::Query q(conn(), "select BMBM, YPBM, ZPCX from YP_ZPCX order by BMBM, YPBM");
        q.exec();
        while (q.next())
            out << q.value(0).toString() + "/" + q.value(1).toString() + "=" + q.value(2).toString();
        return out;
    }
    QStringList listed(RowSet& rows)
    {
        QStringList out;
        for (int r = 0; r < rows.count(); ++r)
            out << rows.value(r, "BM").toString();
        return out;
    }
    // An insert of the scheme "BAD" fails (a trigger of the kind).
    void refuseScheme()
    {
        // In SQLite, raise(abort) undoes the refused statement alone and leaves the transaction
        // open. What the same call wrote before it disappears only if the caller rolls back, and
        // that is what the failing cases can show.
        if (conn().kind() == db::Kind::SQLite) {
            db::exec(conn(), "create trigger refuse_bad before insert on YP_ZPCX when NEW.ZPCX='BAD' "
                             "begin select raise(abort, 'refused'); end");
        } else {
            // PostgreSQL needs a function behind the trigger. Returning NEW lets the insert of any
            // other scheme through unchanged.
            db::exec(conn(), "create function refuse_bad() returns trigger as $$ begin "
                             "if NEW.ZPCX = 'BAD' then raise exception 'refused'; end if; return NEW; end $$ "
                             "language plpgsql");
            db::exec(conn(), "create trigger refuse_bad before insert on YP_ZPCX for each row execute function refuse_bad()");
        }
    }
};

}  // namespace

// A medicine has one scheme per department code: B replaces A, "ALL" stands apart, a failed
// insert keeps the old binding.
TEST_P(PromotionsTest, BindingsReplaceAndFailWhole)
{
    BindMedicines(conn(), "01", "0101", {"Y1", "Y2"});
    // Y1 moves from 0101 to 0102 while Y2, which this call does not name, keeps 0101.
    BindMedicines(conn(), "01", "0102", {"Y1"});
    EXPECT_EQ(bindings(), QStringList({"01/Y1=0102", "01/Y2=0101"}));
    BindMedicines(conn(), "ALL", "ALL01", {"Y1"});
    EXPECT_EQ(bindings(), QStringList({"01/Y1=0102", "01/Y2=0101", "ALL/Y1=ALL01"}));

    refuseScheme();
    // Both medicines are bound beforehand, Y2 to 0101 and Y1 to 0102. The refused insert must
    // therefore leave two different old bindings in place, not just avoid adding new ones.
    EXPECT_THROW(BindMedicines(conn(), "01", "BAD", {"Y2", "Y1"}), db::DbError);
    EXPECT_EQ(bindings(), QStringList({"01/Y1=0102", "01/Y2=0101", "ALL/Y1=ALL01"})) << "nothing of it stays";
    // Unbinding takes a department and medicines but no scheme, so one call removes the bindings
    // to 0101 and 0102 together. Y1 under "ALL" has another department code and stays.
    UnbindMedicines(conn(), "01", {"Y1", "Y2"});
    EXPECT_EQ(bindings(), QStringList({"ALL/Y1=ALL01"}));
}

// The list: bound or not in the department, the category, and price conditions whose number is
// bound (a text that is no number is no condition).
TEST_P(PromotionsTest, TheListTakesCategoryBindingAndPrices)
{
    BindMedicines(conn(), "01", "0101", {"Y1"});
    // Y2 is bound to the same scheme, but under "ALL". In department 01 it must therefore still
    // count as not bound.
    BindMedicines(conn(), "ALL", "0101", {"Y2"});
    const struct {
        const char* name;
        const char* dept;
        const char* category;
        // The position decides what is compared: the cost in the first slot, a retail price above
        // the number in the second, one below it in the third. Both bounds are strict: G at 4 is
        // not above 4, and Y2 at 5 is not below 5. An empty text leaves its slot out.
        std::array<PriceCondition, 3> prices;
        bool bound;
        // The lists are in code order, so G comes before the Y codes. Y1 is absent from "price
        // above 4" although it sells at 20, because it is bound in 01 and that case asks for
        // unbound medicines.
        QStringList medicines;
    } cases[] = {
        {"bound in the department", "01", "%", {}, true, {"Y1"}},
        {"the others, also those of another department code", "01", "%", {}, false, {"G", "Y2", "Y3"}},
        {"a category", "01", "01", {}, false, {"G", "Y2"}},
        {"every department stands apart", "ALL", "%", {}, true, {"Y2"}},
        {"price above 4", "01", "%", {PriceCondition{2, ""}, PriceCondition{2, "4"}, PriceCondition{2, ""}}, false, {"Y2"}},
        {"cost equal 2", "01", "%", {PriceCondition{0, "2"}, PriceCondition{2, ""}, PriceCondition{2, ""}}, false, {"Y3"}},
        {"price below 5", "01", "%", {PriceCondition{2, ""}, PriceCondition{2, ""}, PriceCondition{2, "5"}}, false, {"G", "Y3"}},
        {"a text is no condition", "01", "%", {PriceCondition{2, "abc"}, PriceCondition{2, "1;drop"}, PriceCondition{2, ""}},
         false, {"G", "Y2", "Y3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RowSet rows(conn());
        OpenSchemeMedicines(rows, c.dept, "0101", c.category, c.prices, c.bound);
        EXPECT_EQ(listed(rows), c.medicines);
    }
}

// New schemes count on in their department: ALL01 is taken, so ALL02 and ALL03 before any save;
// a code of another department is refused; the list holds the department's enabled schemes only.
TEST_P(PromotionsTest, SchemeCodesAndDepartments)
{
    TFormZL_ZPCX w(nullptr, *dm);
    EXPECT_EQ(w.DeptCode, "ALL");
    EXPECT_EQ(listed(w.rows()), QStringList{"ALL01"});
    // Two rows are added without a save in between, so the second number must take the unsaved
    // ALL02 into account and not just the stored codes.
    w.form->AddRow();
    w.form->AddRow();
    ASSERT_EQ(w.rows().count(), 3);
    EXPECT_EQ(w.rows().value(1, "BM").toString(), "ALL02");
    EXPECT_EQ(w.rows().value(2, "BM").toString(), "ALL03");
    EXPECT_EQ(w.rows().value(2, "BMBM").toString(), "ALL");
    EXPECT_EQ(w.rows().value(2, "BMMC").toString(), "全部");
    EXPECT_EQ(w.rows().value(2, "LX").toString(), "0");
    EXPECT_EQ(w.rows().value(2, "PTKH").toString(), "1");
    EXPECT_EQ(db::toDateTime(w.rows().value(2, "QSSJ")).date(), QDate(2024, 3, 1));
    auto* model = w.form->DBGridEh1->model();
    prompter.clear();
    // 0101 belongs to department 01 and is not in the list shown, so looking through the visible
    // rows could not find the clash. The edit goes through the grid's model as a user's would, and
    // the row keeps ALL03.
    model->setData(model->index(2, w.rows().columnIndex("BM")), "0101", Qt::EditRole);
    EXPECT_EQ(prompter.texts(), QStringList{"该编码已存在!"});
    EXPECT_EQ(w.rows().value(2, "BM").toString(), "ALL03");
    // Setting the name also fills the initials: 满赠 gives MZ.
    w.form->table().setValue(1, "MC", "满赠");
    EXPECT_EQ(w.rows().value(1, "JP").toString(), "MZ");
    prompter.clear();
    ASSERT_TRUE(w.form->Save());
    EXPECT_EQ(db::scalar(conn(), "select count(*) from BM_ZPCX where BMBM='ALL' and BMMC='全部'").toInt(), 3);

    // A department without schemes starts at its code and 01.
    const int third = w.DBLookupComboboxEh_BM->findData("03");
    ASSERT_GE(third, 0);
    w.DBLookupComboboxEh_BM->setCurrentIndex(third);
    // Qt does not emit activated when the index is set by code, so the test emits it to stand for
    // the user's choice.
    Q_EMIT w.DBLookupComboboxEh_BM->activated(third);
    EXPECT_EQ(w.DeptCode, "03");
    EXPECT_TRUE(listed(w.rows()).isEmpty());
    w.form->AddRow();
    w.form->AddRow();
    EXPECT_EQ(listed(w.rows()), QStringList({"0301", "0302"}));
    EXPECT_EQ(w.rows().value(1, "BMMC").toString(), "三店") << "the name, not the list's text";

    // The name is passed with leading blanks, and the new scheme below must still store it without
    // them.
    w.DepartmentChosen("01", "  总店");
    EXPECT_EQ(w.DeptCode, "01");
    EXPECT_EQ(listed(w.rows()), QStringList({"0101", "0102"}));
    // Department 01 already has 0101 and 0102, so the next code is 0103.
    w.form->AddRow();
    EXPECT_EQ(w.rows().value(2, "BM").toString(), "0103");
    EXPECT_EQ(w.rows().value(2, "BMMC").toString(), "总店");
    // A scheme switched off is listed no more.
    w.form->table().setValue(0, "QY_FLAG", "F");
    // The empty code makes the save fail as a whole question of one row: the flag changed in row 0
    // reaches the table with the second save, once row 2 has a code.
    w.form->table().setValue(2, "BM", "");
    prompter.clear();
    EXPECT_FALSE(w.form->Save());
    EXPECT_EQ(prompter.texts(), QStringList{"当前行[编码]还没有填呢！"});
    w.form->table().setValue(2, "BM", "0109");
    ASSERT_TRUE(w.form->Save());
    w.DepartmentChosen("01", "总店");
    // 0109 is listed because the typed code replaced the proposed 0103, and 0101 is gone from the
    // list although its row is still in the table with the flag F.
    EXPECT_EQ(listed(w.rows()), QStringList({"0102", "0109"}));
    EXPECT_EQ(db::scalar(conn(), "select QY_FLAG from BM_ZPCX where BM='0101'").toString(), "F");
}

// A deleted scheme's bindings go with the saved deletion, in its transaction; a deletion given
// up keeps them.
TEST_P(PromotionsTest, ASchemeDeletedTakesItsBindings)
{
    // Each of the two schemes gets a binding, so removing 0101 must take two of the three and
    // leave Y3 with 0102.
    BindMedicines(conn(), "01", "0101", {"Y1", "Y2"});
    BindMedicines(conn(), "01", "0102", {"Y3"});
    {
        TFormZL_ZPCX w(nullptr, *dm);
        w.DepartmentChosen("01", "总店");
        w.form->setCurrentRow(0);
        w.form->DeleteRow();
        EXPECT_EQ(bindings().size(), 3) << "nothing goes before the save";
        // The answer is queued before reject, which asks its question at once. The single text
        // found afterwards also shows that deleting the row asked nothing.
        prompter.answerYes();  // leave without saving
        w.reject();
        EXPECT_EQ(prompter.texts(), QStringList{"数据没有保存，您确信要退出吗"});
    }
    EXPECT_EQ(bindings().size(), 3);
    // A second window starts from the stored state, where the deletion given up has left scheme
    // 0101 as row 0 again.
    TFormZL_ZPCX w(nullptr, *dm);
    w.DepartmentChosen("01", "总店");
    w.form->setCurrentRow(0);
    w.form->DeleteRow();
    ASSERT_TRUE(w.form->Save());
    EXPECT_EQ(bindings(), QStringList{"01/Y3=0102"});
    EXPECT_EQ(db::scalar(conn(), "select count(*) from BM_ZPCX where BM='0101'").toInt(), 0);

    // The initials' own write takes a deleted scheme's bindings along too.
    w.form->setCurrentRow(0);
    // With 0101 gone, row 0 is now 0102. Its deletion is not saved through Save; the click on the
    // initials button below has to write it, together with the removal of Y3's binding.
    w.form->DeleteRow();
    prompter.clear();
    prompter.answerYes();
    w.tbJPClick();
    EXPECT_EQ(prompter.texts(), QStringList({"您确信要重新生成简拼吗？", "生成简拼成功！"}));
    EXPECT_EQ(db::scalar(conn(), "select count(*) from BM_ZPCX where BMBM='01'").toInt(), 0);
    EXPECT_TRUE(bindings().isEmpty());
}

// The terms of the current scheme: the kind chooses the page; the clear button (after Yes)
// empties the trigger, the same-product gifts and the gift product, and keeps the discount, the
// multiple and the tiers; an erased product code clears the product alone.
TEST_P(PromotionsTest, TheTermsAndTheirClearing)
{
    TFormZL_ZPCX w(nullptr, *dm);
    w.DepartmentChosen("01", "总店");
    // Row 1 is 0102 with kind "1", row 0 is 0101 with kind "0". Going to row 1 first makes the
    // page change in both directions.
    w.form->setCurrentRow(1);
    EXPECT_FALSE(w.PC->isTabVisible(0));
    EXPECT_TRUE(w.PC->isTabVisible(1)) << "a spend-tier scheme";
    w.form->setCurrentRow(0);
    EXPECT_TRUE(w.PC->isTabVisible(0));
    EXPECT_EQ(w.PC->tabText(0), "促销方案定义(满百减十)");
    EXPECT_EQ(w.edits["MZJE"]->text(), "100.00");

    // Switching the kind in the grid switches the page.
    auto* model = w.form->DBGridEh1->model();
    // The grid shows the kind as two check columns over the one stored LX: checking LX_ZH writes
    // "1", checking LX_DP writes "0" again.
    model->setData(model->index(0, w.rows().columnIndex("LX_ZH")), Qt::Checked, Qt::CheckStateRole);
    EXPECT_EQ(w.rows().value(0, "LX").toString(), "1");
    EXPECT_TRUE(w.PC->isTabVisible(1));
    model->setData(model->index(0, w.rows().columnIndex("LX_DP")), Qt::Checked, Qt::CheckStateRole);
    EXPECT_TRUE(w.PC->isTabVisible(0));

    // Enter in a term moves on, the dialog stays.
    w.show();
    w.edits["MZSL"]->setFocus();
    QTest::keyClick(w.edits["MZSL"], Qt::Key_Return);
    EXPECT_TRUE(w.isVisible());
    EXPECT_NE(w.focusWidget(), w.edits["MZSL"]);
    // The kind is back at its first value "0", yet the row stays Modified: the state records that
    // something was set, not that a value differs.
    EXPECT_EQ(w.rows().state(0), RowSet::State::Modified) << "the kind switched above";

    // QLineEdit::setText clears the modified mark and does not emit editingFinished, so both are
    // supplied here to look like typing. The mark is set after the text, or it would be lost.
    const auto type = [&](const char* column, const char* text) {
        w.edits[column]->setText(text);
        w.edits[column]->setModified(true);
        Q_EMIT w.edits[column]->editingFinished();
    };
    type("ZSSL", "2");
    type("ZSZK", "0.15");
    type("JE1", "200");
    w.DBCheckBox_YQFB->click();
    prompter.clear();
    // MQ matches G alone, so the product is taken without a question, and its quantity starts at
    // 1.
    w.DBEdit_Code->setText("MQ");
    w.DBEdit_Code->setModified(true);
    Q_EMIT w.DBEdit_Code->editingFinished();
    EXPECT_EQ(prompter.count(), 0);
    EXPECT_EQ(w.rows().value(0, "ZPBM").toString(), "G");
    EXPECT_EQ(w.rows().value(0, "ZPMC").toString(), "棉签");
    EXPECT_EQ(w.rows().value(0, "ZPSL").toDouble(), 1);
    EXPECT_EQ(w.edits["ZSZK"]->text(), "0.1500");

    // The code erased: the product alone.
    w.DBEdit_Code->setText("");
    w.DBEdit_Code->setModified(true);
    Q_EMIT w.DBEdit_Code->editingFinished();
    EXPECT_EQ(prompter.count(), 0) << "no question";
    EXPECT_TRUE(w.rows().value(0, "ZPBM").isNull());
    EXPECT_TRUE(w.rows().value(0, "ZPMC").isNull());
    // These two stand for what must survive: the free quantity typed above and the trigger amount
    // loaded with the scheme.
    EXPECT_EQ(w.rows().value(0, "ZSSL").toDouble(), 2);
    EXPECT_EQ(w.rows().value(0, "MZJE").toDouble(), 100);

    // The product is set again so that the clearing has something to empty. The queued No is tried
    // first, since after a Yes there would be nothing left to keep.
    w.SetGiftText("MQ");
    prompter.answerNo();
    w.btClear->click();
    EXPECT_EQ(prompter.texts(), QStringList{"您确信要清空当前赠品促销方案吗?"});
    EXPECT_EQ(w.rows().value(0, "ZPBM").toString(), "G") << "No keeps everything";
    prompter.clear();
    prompter.answerYes();
    w.btClear->click();
    // The cleared columns must be null and not 0. Those checked after the loop hold the values
    // typed before, which shows that the clearing passes them by.
    for (const char* gone : {"MZSL", "MZJE", "ZSSL", "ZSJE", "ZPBM", "ZPMC", "ZPSL"})
        EXPECT_TRUE(w.rows().value(0, gone).isNull()) << gone;
    EXPECT_DOUBLE_EQ(w.rows().value(0, "ZSZK").toDouble(), 0.15);
    EXPECT_EQ(w.rows().value(0, "YQFB").toString(), "T");
    EXPECT_EQ(w.rows().value(0, "JE1").toDouble(), 200);

    prompter.clear();
    // A text without a match ends in a message, and the scheme can still be saved afterwards.
    w.SetGiftText("none");
    EXPECT_EQ(prompter.texts(), QStringList{"无符合条件的药品！"});
    ASSERT_TRUE(w.form->Save());
    EXPECT_EQ(db::scalar(conn(), "select YQFB from BM_ZPCX where BM='0101'").toString(), "T");
}

// The storewide dialog stores what the sales read: Monday's digit first, quoted codes; it writes
// its own columns alone and shows again what it stored.
TEST_P(PromotionsTest, TheStorewideDialogStoresTheSalesForms)
{
    // The company name shares the row with the discount columns. It is read beforehand to prove
    // that saving leaves foreign columns as they were.
    const QString company = db::scalar(conn(), "select DWMC from GG_XTBL").toString();
    {
        TFormZpcx_All w(nullptr, *dm);
        ASSERT_EQ(listed(w.departments()), QStringList({"01", "0101", "03"}));
        w.DBCheckBox1->setChecked(true);
        w.DBEdit_DZL->setText("88");
        w.DBCheckBox2->setChecked(true);
        // Sunday is ticked before Monday on purpose: the stored text must follow the order of the
        // week and read "10", with 1 for Monday and 0 for Sunday.
        w.weekDays[6]->setChecked(true);  // Sunday
        w.weekDays[0]->setChecked(true);  // Monday
        w.DBEdi1->setText("1,15");
        w.DBEdit_JFBS->setText("50");
        // The argument 1 selects every department, and 0101 is then taken out by hand. This leaves
        // 01 and 03, stored as '01','03'.
        w.btSelectALLClick(1);
        w.departments().setValue(1, "XZ", "F");
        prompter.clear();
        w.btSaveClick();
        EXPECT_EQ(prompter.texts(), QStringList{"保存成功！"});
    }
    {
        db::Query q(conn(), "select QCDZ_QY, QCDZ_BL, QCDZ_VIP, SYRQ1, SYRQ2, QCDZ_JFBS, SYBM, DWMC from GG_XTBL");
        q.exec();
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), "T");
        EXPECT_DOUBLE_EQ(q.value(1).toDouble(), 88);
        EXPECT_EQ(q.value(2).toString(), "T");
        EXPECT_EQ(q.value(3).toString(), "10");
        EXPECT_EQ(q.value(4).toString(), "1,15");
        EXPECT_DOUBLE_EQ(q.value(5).toDouble(), 50);
        EXPECT_EQ(q.value(6).toString(), "'01','03'");
        EXPECT_EQ(q.value(7).toString(), company);
    }

    // A new dialog has nothing but the stored row to go by, so it tests the reading of the week
    // digits and the quoted codes back into ticks.
    TFormZpcx_All again(nullptr, *dm);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(again.weekDays[i]->isChecked(), i == 0 || i == 6) << i;
    EXPECT_EQ(again.departments().value(0, "XZ").toString(), "T");
    EXPECT_EQ(again.departments().value(1, "XZ").toString(), "F") << "01 is not 0101";
    EXPECT_EQ(again.departments().value(2, "XZ").toString(), "T");
    EXPECT_EQ(again.DBEdit_DZL->text(), "88.00");
    // The argument 2 takes the selection away from every department. With no day ticked either,
    // both columns must read as empty text; a null would read the same through toString.
    again.btSelectALLClick(2);
    again.weekDays[0]->setChecked(false);
    again.weekDays[6]->setChecked(false);
    prompter.clear();
    again.btSaveClick();
    EXPECT_EQ(prompter.texts(), QStringList{"保存成功！"});
    EXPECT_EQ(db::scalar(conn(), "select SYBM from GG_XTBL").toString(), "");
    EXPECT_EQ(db::scalar(conn(), "select SYRQ1 from GG_XTBL").toString(), "");
}

// The manager binds by double click and all at once, shows each medicine's margin under a
// single-item scheme, and none under a spend-tier one.
TEST_P(PromotionsTest, TheManagerBindsAndShowsTheMargin)
{
    TFormZpcxManager w(nullptr, *dm, false);
    EXPECT_EQ(w.DeptCode, "ALL");
    w.DepartmentChosen("01");
    EXPECT_EQ(w.DBLookupComboboxEh_FA->count(), 2);
    w.SchemeChosen("0101");
    EXPECT_EQ(listed(w.medicines()), QStringList()) << "nothing bound yet";
    // The first tab lists what is bound and its button moves everything out; the second lists what
    // is not bound and its button adds everything.
    EXPECT_EQ(w.btAddOrMoveAll->text(), "全部移出[&Y]");
    w.TC->setCurrentIndex(1);
    EXPECT_EQ(w.btAddOrMoveAll->text(), "全部添加[&T]");
    ASSERT_EQ(listed(w.medicines()), QStringList({"G", "Y1", "Y2", "Y3"}));
    // Row 1 is Y1: 5 units for 100 less 10, at a cost of 60, leave 33.33 percent, the same figure
    // as in the margin cases.
    EXPECT_DOUBLE_EQ(w.medicines().value(1, "MLL").toDouble(), 33.33);
    EXPECT_DOUBLE_EQ(w.medicines().value(3, "MLL").toDouble(), 0) << "no retail price";

    prompter.answerYes();
    // The argument is the row, here Y1. The medicine leaves the list of unbound ones as soon as it
    // is bound.
    w.DBGridEh1DblClick(1);
    EXPECT_EQ(prompter.texts(), QStringList{"您确信要将本品添加到当前方案吗?"});
    EXPECT_EQ(bindings(), QStringList{"01/Y1=0101"});
    EXPECT_EQ(listed(w.medicines()), QStringList({"G", "Y2", "Y3"}));

    // The filter keeps its medicines listed; all at once binds those alone.
    w.Edit_FilterContent->setText("维生素");
    ASSERT_EQ(listed(w.medicines()), QStringList{"Y2"});
    prompter.answerYes();
    // The filter matches Y2 by its name. G and Y3 are unbound too but hidden, and must not be
    // bound with it.
    w.btAddOrMoveAllClick();
    EXPECT_EQ(bindings(), QStringList({"01/Y1=0101", "01/Y2=0101"}));
    w.Edit_FilterContent->clear();
    w.TC->setCurrentIndex(0);
    EXPECT_EQ(listed(w.medicines()), QStringList({"Y1", "Y2"}));
    prompter.clear();
    prompter.answerYes();
    w.btAddOrMoveAllClick();
    EXPECT_EQ(prompter.texts(), QStringList{"您确信要将全部商品移出当前方案吗?"});
    EXPECT_TRUE(bindings().isEmpty());
    EXPECT_TRUE(listed(w.medicines()).isEmpty());

    // A failed change is told, and the old binding stays.
    BindMedicines(conn(), "01", "0102", {"Y3"});
    refuseScheme();
    // Renaming the scheme to BAD lets the window choose it like any other, while the trigger
    // refuses a binding to it. The department is chosen again so that the renamed code is read.
    db::exec(conn(), "update BM_ZPCX set BM='BAD' where BM='0101'");
    w.DepartmentChosen("01");
    w.SchemeChosen("BAD");
    w.TC->setCurrentIndex(1);
    prompter.clear();
    prompter.answerYes();
    w.btAddOrMoveAllClick();
    // The first text is the question, the second the failure. Its beginning alone is compared,
    // since what follows may differ from one database to the other.
    ASSERT_EQ(prompter.count(), 2);
    EXPECT_TRUE(prompter.texts()[1].startsWith("添加失败！")) << prompter.texts().join('|').toStdString();
    EXPECT_EQ(bindings(), QStringList{"01/Y3=0102"});

    w.SchemeChosen("0102");
    EXPECT_FALSE(listed(w.medicines()).isEmpty());
    // Null is expected here, not 0: the kind has no margin, while Y3 above has a kind with a
    // margin but no price.
    EXPECT_TRUE(w.medicines().value(0, "MLL").isNull()) << "a spend-tier scheme";
}

// After the scheme editor the department's schemes are read again; the chosen one stays chosen
// and its list is built anew.
TEST_P(PromotionsTest, TheManagerReadsTheSchemesAfterTheEditor)
{
    TFormZpcxManager w(nullptr, *dm, false);
    w.DepartmentChosen("01");
    // Box and scheme are set separately. Both are compared after the editor, the box's current
    // data and the window's SchemeCode.
    w.DBLookupComboboxEh_FA->setCurrentIndex(w.DBLookupComboboxEh_FA->findData("0101"));
    w.SchemeChosen("0101");
    w.TC->setCurrentIndex(1);
    ASSERT_EQ(w.medicines().count(), 4);
    // A function registered under the editor's name takes its place. It changes the tables as a
    // user's saved edits would, adding a scheme and altering the chosen one, and returns no
    // window.
    WindowRegistry::Register("TFormZL_ZPCX", [&](QWidget*, const QStringList&) -> QWidget* {
        db::exec(conn(), "insert into BM_ZPCX (BM, MC, LX, BMBM, QY_FLAG) values ('0103', '新方案', '0', '01', 'T')");
        db::exec(conn(), "update BM_ZPCX set ZSJE=0, ZSSL=1 where BM='0101'");
        return nullptr;
    });
    w.btModify->click();
    // The function refers to this test by reference, so it must be gone before the test ends.
    WindowRegistry::Unregister("TFormZL_ZPCX");
    EXPECT_EQ(w.DBLookupComboboxEh_FA->count(), 3);
    EXPECT_EQ(w.DBLookupComboboxEh_FA->currentData().toString(), "0101");
    EXPECT_EQ(w.SchemeCode, "0101");
    ASSERT_EQ(w.medicines().count(), 4);
    // Y1 at 5 units of 20 with a sixth free: cost 72 on sales of 100.
    EXPECT_DOUBLE_EQ(w.medicines().value(1, "MLL").toDouble(), 28);
}

// Each test of the fixture runs for both kinds of database, which is why refuseScheme has two
// branches.
INSTANTIATE_BOTH_KINDS(PromotionsTest);
