// A walk's first medicine, entered through the code-table windows as a user enters it: the
// category "西药", the medicine "阿莫西林胶囊" in 盒 under it, its manufacturer "甲制药厂" added in
// the manufacturer picker. The windows are closed again afterwards.
#pragma once

#include "ChoiceSCCJForm.h"
#include "MedicineCategories.h"
#include "MedicineForm.h"
#include "TreeNodes.h"

#include "Modal.h"
#include "ScriptedPrompter.h"
#include "ui/DataGrid.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace newset {

// Types into a cell as the grid does.
inline void TypeCell(DataGrid& grid, RowSet& rows, int row, const char* column, const QVariant& value)
{
    RowSetModel* m = grid.model();
    ASSERT_GE(rows.columnIndex(column), 0) << column;
    m->setData(m->index(row, rows.columnIndex(column)), value, Qt::EditRole);
}

// The medicine's code; empty (with the failure recorded) when a window refused.
inline QString EnterFirstMedicine(TFormDM& dm, testkit::ScriptedPrompter& prompter)
{
    using namespace masterdata;
    auto saved = [&prompter](TCodeTableForm& w) {
        prompter.clear();
        EXPECT_TRUE(w.Save()) << prompter.texts().join("|").toStdString();
    };
    std::vector<std::unique_ptr<QWidget>> open;
    auto* categories = new TFormZL_YPLB(nullptr, dm);
    open.emplace_back(categories);
    categories->AddRow();
    TypeCell(*categories->DBGridEh1, categories->table().rows(), 0, "MC", QStringLiteral("西药"));
    saved(*categories);
    auto* medicines = new TFormZL_YP(nullptr, dm);
    open.emplace_back(medicines);
    if (!testnodes::node(medicines->tv, "01")) {
        ADD_FAILURE() << "no category 01";
        return {};
    }
    testnodes::select(medicines->tv, "01");
    medicines->AddRow();
    RowSet& drug = medicines->table().rows();
    const int d = drug.count() - 1;
    if (d < 0) {
        ADD_FAILURE() << prompter.texts().join("|").toStdString();
        return {};
    }
    TypeCell(*medicines->DBGridEh1, drug, d, "MC", QStringLiteral("阿莫西林胶囊"));
    TypeCell(*medicines->DBGridEh1, drug, d, "JLDW", QStringLiteral("盒"));
    testkit::onNextModal([&prompter](QWidget* w) {
        auto* picker = qobject_cast<TFormChoiceSCCJ*>(w);
        ASSERT_NE(picker, nullptr);
        testnodes::select(picker->tv, "001");
        picker->nvInsert->click();
        const int row = picker->table().rows().count() - 1;
        ASSERT_GE(row, 0) << prompter.texts().join("|").toStdString();
        TypeCell(*picker->DBGridEh1, picker->table().rows(), row, "MC", QStringLiteral("甲制药厂"));
        picker->setCurrentRow(row);
        picker->tbChoice->click();
    });
    medicines->EllipsisClick(d, "SCCJ");
    const QString medicine = drug.value(d, "BM").toString();
    saved(*medicines);
    return medicine;
}

}  // namespace newset
