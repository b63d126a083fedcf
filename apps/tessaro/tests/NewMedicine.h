// The first medicine of a new set, entered through the windows a user enters it with: the
// category "西药", then "阿莫西林胶囊" in boxes, its maker added in the maker picker and chosen.
#pragma once

#include "ChoiceSCCJForm.h"
#include "MasterDataWindows.h"
#include "MedicineCategories.h"
#include "MedicineForm.h"
#include "TreeNodes.h"

#include "Modal.h"
#include "ScriptedPrompter.h"
#include "ui/DataGrid.h"

#include <QString>
#include <QVariant>
#include <QWidget>

#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace newset {

// A value typed into a grid's cell, through the model as the cell's editor puts it.
inline void TypeCell(DataGrid& grid, RowSet& rows, int row, const char* column, const QVariant& value)
{
    RowSetModel* m = grid.model();
    ASSERT_GE(rows.columnIndex(column), 0) << column;
    m->setData(m->index(row, rows.columnIndex(column)), value, Qt::EditRole);
}

// The medicine's code; empty, after the failed expectation, when a window did not take it. The
// windows stay open in 'open'.
inline QString EnterFirstMedicine(TFormDM& dm, testkit::ScriptedPrompter& prompter,
                                  std::vector<std::unique_ptr<QWidget>>& open)
{
    using namespace masterdata;
    auto* categories = new TFormZL_YPLB(nullptr, dm);
    open.emplace_back(categories);
    categories->AddRow();
    TypeCell(*categories->DBGridEh1, categories->table().rows(), 0, "MC", QStringLiteral("西药"));
    prompter.clear();
    EXPECT_TRUE(categories->Save()) << prompter.texts().join("|").toStdString();
    auto* medicines = new TFormZL_YP(nullptr, dm);
    open.emplace_back(medicines);
    EXPECT_NE(testnodes::node(medicines->tv, "01"), nullptr);
    if (!testnodes::node(medicines->tv, "01"))
        return {};
    testnodes::select(medicines->tv, "01");
    medicines->AddRow();
    RowSet& drug = medicines->table().rows();
    const int d = drug.count() - 1;
    EXPECT_GE(d, 0) << prompter.texts().join("|").toStdString();
    if (d < 0)
        return {};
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
    prompter.clear();
    EXPECT_TRUE(medicines->Save()) << prompter.texts().join("|").toStdString();
    return medicine;
}

}  // namespace newset
