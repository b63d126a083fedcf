// What a user sees of a read-only list's columns: each title standing over its own field, in
// the given order, shown; and the fields read but not shown.
#pragma once

#include "ui/DataGrid.h"

#include <QHeaderView>
#include <QString>
#include <QTableView>

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

namespace cliniclists {

inline void ExpectShownInOrder(DataGrid& grid, std::initializer_list<std::pair<const char*, const char*>> shown,
                               std::initializer_list<const char*> hidden = {})
{
    QTableView* view = grid.view();
    int before = -1;
    for (const auto& [field, title] : shown) {
        const int c = grid.columnOf(QString::fromLatin1(field));
        ASSERT_GE(c, 0) << field;
        EXPECT_EQ(view->model()->headerData(c, Qt::Horizontal).toString(), QString::fromUtf8(title)) << field;
        EXPECT_FALSE(view->isColumnHidden(c)) << field;
        const int at = view->horizontalHeader()->visualIndex(c);
        EXPECT_GT(at, before) << field << " out of order";
        before = at;
    }
    for (const char* field : hidden) {
        const int c = grid.columnOf(QString::fromLatin1(field));
        ASSERT_GE(c, 0) << field;
        EXPECT_TRUE(view->isColumnHidden(c)) << field;
    }
}

}  // namespace cliniclists
