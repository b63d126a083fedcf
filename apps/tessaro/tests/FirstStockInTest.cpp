// A new account set, as the account-set window makes it, to its first approved stock-in: the
// code tables filled through their windows (every window left open), then the stock-in.
#include "TreeNodes.h"
#include "ChoiceSCCJForm.h"
#include "MasterDataWindows.h"
#include "MedicineCategories.h"
#include "MedicineForm.h"
#include "PartnerCategories.h"
#include "Partners.h"
#include "PickerWindows.h"
#include "Warehouses.h"

#include "CG_RKDForm.h"

#include "DataModuleTest.h"
#include "catalogue/AccountSetBuilder.h"
#include "Modal.h"
#include "db/Db.h"
#include "ui/DataGrid.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTreeWidget>

#include <memory>

namespace {

using namespace masterdata;

class FirstStockInTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        // The starting rows a new set gets (the test templates leave them out).
        AccountSetBuilder builder(conn(), Catalogue::builtIn(), [](const QString&) { return false; });
        for (const QString& table : AccountSetBuilder::StartingTables())
            builder.LoadTableBaseData(table, false);
        RegisterPickerWindows();
        dm->SessionDate = QDate(2026, 6, 1);
    }
    static void select(QTreeWidget* tree, const QString& code)
    {
        ASSERT_NE(testnodes::node(tree, code), nullptr) << code.toStdString();
        testnodes::select(tree, code);
    }
    // Types into a cell as the grid does.
    static void type(DataGrid& grid, RowSet& rows, int row, const char* column, const QVariant& value)
    {
        RowSetModel* m = grid.model();
        ASSERT_GE(rows.columnIndex(column), 0) << column;
        m->setData(m->index(row, rows.columnIndex(column)), value, Qt::EditRole);
    }
    static int lastRow(TCodeTableForm& w) { return w.table().rows().count() - 1; }
    void saved(TCodeTableForm& w)
    {
        prompter.clear();
        EXPECT_TRUE(w.Save()) << prompter.texts().join("|").toStdString();
        EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("保存成功！")});
    }
};

}  // namespace

TEST_P(FirstStockInTest, ANewSetTakesItsFirstStockIn)
{
    // What the set brings: a department, settlement methods, units and a region.
    EXPECT_EQ(db::scalar(conn(), "SELECT MC FROM BM_BM WHERE BM='01'").toString(), QStringLiteral("本店"));
    EXPECT_EQ(db::scalar(conn(), "SELECT MC FROM BM_JSFS WHERE BM='1'").toString(), QStringLiteral("现金"));
    EXPECT_GT(db::scalar(conn(), "SELECT COUNT(*) FROM BM_JLDW WHERE MC='盒'").toInt(), 0);
    EXPECT_GT(db::scalar(conn(), "SELECT COUNT(*) FROM BM_DQ").toInt(), 0);

    std::vector<std::unique_ptr<QWidget>> open;
    // A medicine category.
    auto* categories = new TFormZL_YPLB(nullptr, *dm);
    open.emplace_back(categories);
    categories->AddRow();
    type(*categories->DBGridEh1, categories->table().rows(), 0, "MC", QStringLiteral("西药"));
    saved(*categories);

    // A medicine of it, its unit one of the set's, its manufacturer added in the picker.
    auto* medicines = new TFormZL_YP(nullptr, *dm);
    open.emplace_back(medicines);
    select(medicines->tv, "01");
    medicines->AddRow();
    RowSet& drug = medicines->table().rows();
    const int d = lastRow(*medicines);
    ASSERT_GE(d, 0) << prompter.texts().join("|").toStdString();
    type(*medicines->DBGridEh1, drug, d, "MC", QStringLiteral("阿莫西林胶囊"));
    type(*medicines->DBGridEh1, drug, d, "JLDW", QStringLiteral("盒"));
    testkit::onNextModal([this](QWidget* w) {
        auto* picker = qobject_cast<TFormChoiceSCCJ*>(w);
        ASSERT_NE(picker, nullptr);
        select(picker->tv, "001");
        picker->nvInsert->click();
        const int row = picker->table().rows().count() - 1;
        ASSERT_GE(row, 0) << prompter.texts().join("|").toStdString();
        type(*picker->DBGridEh1, picker->table().rows(), row, "MC", QStringLiteral("甲制药厂"));
        picker->setCurrentRow(row);
        picker->tbChoice->click();
    });
    medicines->EllipsisClick(d, "SCCJ");
    EXPECT_EQ(drug.value(d, "SCCJ").toString(), QStringLiteral("甲制药厂"));
    EXPECT_EQ(drug.value(d, "JLDW").toString(), QStringLiteral("盒"));
    const QString medicine = drug.value(d, "BM").toString();
    saved(*medicines);

    // A supplier, under a supplier category.
    auto* partnerKinds = new TFormZL_DWLB(nullptr, *dm);
    open.emplace_back(partnerKinds);
    saved(*partnerKinds);
    auto* partners = new TFormZL_WLDW(nullptr, *dm);
    open.emplace_back(partners);
    select(partners->tv, "101");
    partners->AddRow();
    const int p = lastRow(*partners);
    ASSERT_GE(p, 0) << prompter.texts().join("|").toStdString();
    type(*partners->DBGridEh1, partners->table().rows(), p, "MC", QStringLiteral("甲医药公司"));
    const QString supplier = partners->table().rows().value(p, "BM").toString();
    saved(*partners);

    // A warehouse of the set's department.
    auto* warehouses = new TFormZL_CK(nullptr, *dm);
    open.emplace_back(warehouses);
    select(warehouses->tv, "01");
    warehouses->AddRow();
    const int k = lastRow(*warehouses);
    ASSERT_GE(k, 0) << prompter.texts().join("|").toStdString();
    type(*warehouses->DBGridEh1, warehouses->table().rows(), k, "MC", QStringLiteral("常温库"));
    saved(*warehouses);

    // The stock-in: supplier, department, settlement method, one line, approved.
    auto* stockIn = new purchasing::TFormCG_RKD(nullptr, *dm, false);
    open.emplace_back(stockIn);
    stockIn->show();
    prompter.clear();
    stockIn->tbADDClick();
    ASSERT_TRUE(stockIn->document().isOpen());
    stockIn->Edit_DWBM->setText(supplier);
    stockIn->Edit_DWBMExit();
    EXPECT_EQ(stockIn->document().headerValue("DWBM").toString(), supplier);
    stockIn->cbBM->setCurrentIndex(stockIn->cbBM->findData("01"));
    ASSERT_GE(stockIn->cbBM->currentIndex(), 0);
    stockIn->cbBMChange();
    stockIn->cbJSFS->setCurrentIndex(stockIn->cbJSFS->findData("1"));
    ASSERT_GE(stockIn->cbJSFS->currentIndex(), 0);
    stockIn->SettlementMethodChosen();
    RowSet& lines = stockIn->document().lines();
    ASSERT_TRUE(stockIn->AddMedicineLine(medicine, TGoodsDocumentForm::PickedCode)) << prompter.texts().join("|").toStdString();
    const int l = stockIn->currentLine();
    type(stockIn->grid(), lines, l, "SL", "10");
    type(stockIn->grid(), lines, l, "DJ", "12.50");
    type(stockIn->grid(), lines, l, "SCPH", "B2026");
    type(stockIn->grid(), lines, l, "SCRQ", "2026-06-01");
    EXPECT_FALSE(lines.value(l, "CKBM").toString().isEmpty()) << "the department's one warehouse";
    prompter.clear();
    stockIn->btOKClick();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("审核通过成功！")});
    EXPECT_TRUE(stockIn->document().approved());
    EXPECT_EQ(db::scalar(conn(), "SELECT KCSL FROM KC_KCDTB WHERE YPBM=:y AND BMBM='01'", {{"y", medicine}}).toDouble(), 10);
}

INSTANTIATE_BOTH_KINDS(FirstStockInTest);
