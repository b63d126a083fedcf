// Catalogue rows for the small catalogues that tests build their tables from.
#pragma once

#include "catalogue/Catalogue.h"

namespace testkit {

// Fills single rows of the table and column catalogue in memory, with defaults that let a test
// name only the fields it cares about. A column row carries its table's name and no table ID, so
// both helpers need the same spelling.
inline CatalogueColumn CatalogueCol(const QString& table, int xh, const QString& mc, const QString& lx, int kd = 0,
                                    int xsw = 0, const QString& allowNull = QStringLiteral("T"), const QString& mr = {})
{
    CatalogueColumn c;
    c.TableName = table;
    c.XH = xh;
    c.MC = mc;
    c.LX = lx;
    c.KD = kd;
    c.XSW = xsw;
    c.AllowNull = allowNull;
    c.MR = mr;
    return c;
}

inline CatalogueTable CatalogueTab(int id, const QString& name, const QString& isUse = QStringLiteral("T"))
{
    CatalogueTable t;
    t.ID = id;
    t.TableName = name;
    // The display name is derived: "YP" shows as "YP表".
    t.DisplayName = name + QStringLiteral("表");
    t.IsType = QStringLiteral("1");
    t.IsUse = isUse;
    t.IsExecute = QStringLiteral("F");
    t.IsEnd = QStringLiteral("F");
    return t;
}

}  // namespace testkit
