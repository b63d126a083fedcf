// The asset register's two lists on both kinds: the change list's period (this year up to today,
// today whole), category and "未记账" (empty, null, and a deleted voucher's number still counting as
// booked); the asset list's register boxes (both cleared as both ticked), use state and typed
// department; the filter in memory; nothing read, exported or printed before 汇总; 修改 on a
// retired asset opens its reduction.
#include "assets/FA_ChangeForm.h"
#include "assets/FA_ListsForm.h"

#include "BookkeepingWindows.h"
#include "DataModuleTest.h"
#include "Modal.h"
#include "db/Db.h"
#include "session/DMForm.h"
#include "ui/DataGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <gtest/gtest.h>

using namespace assets;

namespace {

const QDate kToday(2026, 3, 15);

class AssetListsTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        FormDM = dm.get();
        dm->SessionDate = kToday;
        RegisterBookkeepingWindows();
        db::exec(conn(), "INSERT INTO FA_Type (BM, MC, QY_FLAG) VALUES ('01', '车辆', 'T'), ('02', '设备', 'T'), "
                         "('03', '停用', 'F')");
        asset("A001", "货车", "01", "在册", "使用中", "总店");
        asset("A002", "冷柜", "02", "退役", "未使用", "分店");
        asset("A003", "电脑", "02", "在册", "使用中", "分店");
        change("A001", "增加", QDateTime(QDate(2026, 1, 1), QTime(0, 0)), "01", "");
        change("A002", "增加", QDateTime(kToday, QTime(10, 30)), "02", QVariant());
        change("A002", "减少", QDateTime(kToday.addDays(1), QTime(9, 0)), "02", QVariant());
        change("A003", "增加", QDateTime(QDate(2025, 12, 31), QTime(23, 0)), "02", QVariant());
        // Its voucher was deleted in the voucher windows: the number stays, the change counts as booked.
        change("A004", "增加", QDateTime(QDate(2026, 2, 1), QTime(0, 0)), "02", "2602010001400001");
    }
    void TearDown() override
    {
        FormDM = nullptr;
        DataModuleTest::TearDown();
    }
    void asset(const char* code, const char* name, const char* type, const char* state, const char* use,
               const char* dept)
    {
        db::exec(conn(),
                 "INSERT INTO FA_Info (Code, Name, TypeCode, TypeName, InState, UseState, UseDept, OrgValue, "
                 "InDate) VALUES (:c, :n, :t, :tn, :s, :u, :d, 100, :in)",
                 {{"c", code}, {"n", QString::fromUtf8(name)}, {"t", type}, {"tn", QString(type) == "01" ? "车辆" : "设备"},
                  {"s", QString::fromUtf8(state)}, {"u", QString::fromUtf8(use)}, {"d", QString::fromUtf8(dept)},
                  {"in", QDateTime(QDate(2026, 1, 1), QTime(0, 0))}});
    }
    void change(const char* code, const char* type, const QDateTime& at, const char* category, const QVariant& voucher)
    {
        db::exec(conn(),
                 "INSERT INTO FA_Change (FaCode, ChangeType, ChangeDate, FaName, TypeCode, VoucherNumber) VALUES "
                 "(:c, :t, :d, :n, :k, :v)",
                 {{"c", code}, {"t", QString::fromUtf8(type)}, {"d", at}, {"n", QStringLiteral("资产") + code},
                  {"k", category}, {"v", voucher}});
    }
    // "code type" (change list) or the code (asset list) of the rows shown, in the grid's order.
    static QStringList shown(TAssetListForm& w, bool changes)
    {
        QStringList out;
        const QAbstractItemModel* m = w.frame->grid->view()->model();
        const int code = w.frame->grid->columnOf(changes ? "FaCode" : "Code");
        const int type = w.frame->grid->columnOf("ChangeType");
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->index(r, code).data(Qt::EditRole).toString() +
                       (changes ? " " + m->index(r, type).data(Qt::EditRole).toString() : QString());
        return out;
    }
};

}  // namespace

TEST_P(AssetListsTest, ChangesOfThePeriodByCategoryAndVoucher)
{
    TFormFA_Changes w(nullptr, *dm);
    EXPECT_EQ(w.DateTimePicker1->date(), QDate(2026, 1, 1));
    EXPECT_EQ(w.DateTimePicker2->date(), kToday);
    EXPECT_EQ(w.ComboBox_Type->currentText(), "全部");
    EXPECT_EQ(w.ComboBox_Type->count(), 3) << "全部 and the enabled categories";
    EXPECT_EQ(w.frame->grid->columns()[w.frame->grid->columnOf("OrgValueDedit")].title, "原值|借方");
    EXPECT_EQ(w.frame->grid->columns()[w.frame->grid->columnOf("Locat")].title, "变动后|存放位置");
    EXPECT_TRUE(shown(w, true).isEmpty()) << "nothing read before 汇总";
    // Export and print do nothing before a read (no dialog would be answered).
    w.tbOutClick();
    w.tbDYClick();

    w.tbHZClick();
    EXPECT_EQ(shown(w, true), (QStringList{"A001 增加", "A004 增加", "A002 增加"})) << "a change of today is included";

    w.CheckBox_WJZ->setChecked(true);
    w.tbHZClick();
    EXPECT_EQ(shown(w, true), (QStringList{"A001 增加", "A002 增加"})) << "empty and null numbers, not a deleted voucher's";

    w.CheckBox_WJZ->setChecked(false);
    w.ComboBox_Type->setCurrentIndex(w.ComboBox_Type->findData("02"));
    w.tbHZClick();
    EXPECT_EQ(shown(w, true), (QStringList{"A004 增加", "A002 增加"}));

    // The filter narrows the rows read, by code, name or change type; no new read.
    w.ComboBox_Type->setCurrentIndex(0);
    w.tbHZClick();
    change("A005", "增加", QDateTime(kToday, QTime(8, 0)), "01", QVariant());
    const struct {
        const char* text;
        QStringList rows;
    } filters[] = {
        {"a004", {"A004 增加"}},
        {"资产A001", {"A001 增加"}},
        {"增加", {"A001 增加", "A004 增加", "A002 增加"}},
        {"nothing", {}},
        {"", {"A001 增加", "A004 增加", "A002 增加"}},
    };
    for (const auto& f : filters) {
        w.Edit_Filter->setText(QString::fromUtf8(f.text));
        EXPECT_EQ(shown(w, true), f.rows) << f.text;
    }
}

TEST_P(AssetListsTest, AssetsByRegisterStateUseStateAndDepartment)
{
    TFormFA_List w(nullptr, *dm);
    EXPECT_TRUE(w.CheckBox_ZC->isChecked());
    EXPECT_FALSE(w.CheckBox_TY->isChecked());
    EXPECT_EQ(w.ComboBox_UseState->currentText(), "全部");
    EXPECT_EQ(w.ComboBox_Dept->currentText(), "全部");
    EXPECT_TRUE(shown(w, false).isEmpty());

    const struct {
        const char* name;
        bool zc, ty;
        const char* use;
        const char* dept;
        QStringList rows;
    } cases[] = {
        {"in the register", true, false, "全部", "全部", {"A001", "A003"}},
        {"retired", false, true, "全部", "全部", {"A002"}},
        {"both ticked", true, true, "全部", "全部", {"A001", "A002", "A003"}},
        {"both cleared: the same", false, false, "全部", "全部", {"A001", "A002", "A003"}},
        {"a use state", false, false, "未使用", "全部", {"A002"}},
        {"a typed department", true, true, "全部", "分店", {"A002", "A003"}},
        {"a typed department with a quote", true, true, "全部", "分'店", {}},
    };
    for (const auto& c : cases) {
        w.CheckBox_ZC->setChecked(c.zc);
        w.CheckBox_TY->setChecked(c.ty);
        w.ComboBox_UseState->setCurrentIndex(w.ComboBox_UseState->findText(QString::fromUtf8(c.use)));
        w.ComboBox_Dept->setEditText(QString::fromUtf8(c.dept));
        w.tbHZClick();
        EXPECT_EQ(shown(w, false), c.rows) << c.name;
    }
    w.ComboBox_Type->setCurrentIndex(w.ComboBox_Type->findData("01"));
    w.ComboBox_Dept->setEditText("全部");
    w.tbHZClick();
    EXPECT_EQ(shown(w, false), QStringList{"A001"});
}

// 修改 (and the double click) opens the card on the row under the cursor: a retired asset as its
// reduction; the list is not read again afterwards.
TEST_P(AssetListsTest, EditOpensTheCardOnTheRow)
{
    TFormFA_List w(nullptr, *dm);
    QString opened;
    testkit::onNextModal([&](QWidget* d) {
        auto* card = qobject_cast<TFormFA_Change*>(d);
        ASSERT_NE(card, nullptr);
        opened = card->Edit_Code->text();
        card->reject();
    });
    w.tbEditClick();
    EXPECT_EQ(opened, "") << "no code before a read";

    w.CheckBox_TY->setChecked(true);
    w.tbHZClick();
    QTableView* grid = w.frame->grid->view();
    grid->setCurrentIndex(grid->model()->index(1, w.frame->grid->columnOf("Name")));
    bool reduction = false;
    testkit::onNextModal([&](QWidget* d) {
        auto* card = qobject_cast<TFormFA_Change*>(d);
        ASSERT_NE(card, nullptr);
        opened = card->Edit_Code->text();
        reduction = card->card().mode() == CardMode::Edit && card->card().reductionPart();
        card->reject();
    });
    Q_EMIT grid->doubleClicked(grid->currentIndex());
    EXPECT_EQ(opened, "A002");
    EXPECT_TRUE(reduction) << "a retired asset's card shows its reduction";
    db::exec(conn(), "delete from FA_Info where Code='A003'");
    EXPECT_EQ(shown(w, false), (QStringList{"A001", "A002", "A003"})) << "not read again";
}

INSTANTIATE_BOTH_KINDS(AssetListsTest);
