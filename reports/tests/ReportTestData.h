// Master data the report tests share.
#pragma once

#include "db/Db.h"

#include <QStringList>
#include <QVariantMap>

namespace testdata {

// The departments 01 (一店), 0101 below it (一店分部) and 02 (二店), and no other.
inline void InsertDepartments(db::Connection& c)
{
    db::exec(c, "DELETE FROM BM_BM");
    db::exec(c, "INSERT INTO BM_BM (BM, MC, LX, QY_FLAG) VALUES ('01', '一店', '自营', 'T'), "
                "('0101', '一店分部', '自营', 'T'), ('02', '二店', '自营', 'T')");
}

// A row of a table from column → value (names from the test's own text).
inline void Insert(db::Connection& c, const QString& table, const QVariantMap& values)
{
    QStringList names, params;
    QList<QPair<QString, QVariant>> bound;
    for (auto it = values.begin(); it != values.end(); ++it) {
        names << it.key();
        params << ":" + it.key();
        bound.append({it.key(), it.value()});
    }
    db::exec(c, QString("insert into %1 (%2) values (%3)").arg(table, names.join(','), params.join(',')), bound);
}

// An approved document of the kind (the table's stem: "RKD") dated day (at 10:30 unless it gives
// the time), with its lines numbered from 1 in the order given (unless a line gives its NB). Only
// the kinds whose lines name their warehouse keep a line's CKBM.
inline void Document(db::Connection& c, const QString& kind, const QString& id, const QString& day, QVariantMap header,
                     const QList<QVariantMap>& lines = {})
{
    header.insert("ID", id);
    header.insert("RQ", day.size() > 10 ? day : day + " 10:30:00");
    if (!header.contains("SH"))
        header.insert("SH", "T");
    Insert(c, kind + "_ZB", header);
    const bool lineWarehouse = QStringList{"QCKCD", "RKD", "THD", "XSD", "XTD"}.contains(kind);
    for (int i = 0; i < lines.size(); ++i) {
        QVariantMap line = lines[i];
        if (!lineWarehouse)
            line.remove("CKBM");
        line.insert("ID", id);
        if (!line.contains("NB"))
            line.insert("NB", i + 1);
        Insert(c, kind + "_MX", line);
    }
}

// A line of batch P1 / R1 in warehouse K1 at unit price 1.
inline QVariantMap StockItem(const char* medicine, double sl, double je)
{
    return {{"YPBM", medicine}, {"CKBM", "K1"}, {"SCPH", "P1"}, {"RKPH", "R1"}, {"SL", sl}, {"DJ", 1}, {"JE", je}};
}

}  // namespace testdata
