// Reading the sale, the prescription and the code tables for the settlement and clinic flows:
// a field as the platform takes it (its own text, a time as "yyyy-MM-dd hh:mm:ss"), and single
// values by a bound key. Internal to the national flows.
#pragma once

#include "db/Db.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace nation::rows {

// A field's own text: a number in its general form (no fixed decimals), a time stamped.
QString Text(const QVariant& value);
// A date-time field as "yyyy-MM-dd hh:mm:ss" (empty when it holds none).
QString Time(const QVariant& value);
// The first row's column of sql (one ":k" parameter bound to key); empty when no row. The table
// and column names come from the callers' constants only.
QString Lookup(db::Connection& connection, const QString& sql, const QString& key);
// The rows of sql (one ":k" parameter bound to id), every column by its name as the database
// gives it (PostgreSQL folds them): read them with Get and Put.
QList<QVariantMap> Rows(db::Connection& connection, const QString& sql, const QString& id);
// A column of a row by name, whatever its case; null when absent.
QVariant Get(const QVariantMap& row, const QString& column);
void Put(QVariantMap& row, const QString& column, const QVariant& value);

// The rule analysis's order of one fee line, the pharmacy's and the clinic's alike.
struct OrderLine {
    QString rxId, rxno, listType, code, name, dosform, level;
    double price = 0;  // the line's DJ, sent rounded to 2 places
    QString hospCode, cnt, pric, sumamt, spec, unit, date, deptCode, deptName, drCode, drName;
};
QJsonObject OrderObject(const OrderLine& line);
// The catalogue's item type of a code (YB_YPXX.YbType), "102" when it has none; "1" in 陕西.
QString ListType(db::Connection& connection, const QString& catalogueCode, bool shaanxi);

}  // namespace nation::rows
