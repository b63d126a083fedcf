#include "NationSaleRows.h"

#include "docs/Rounding.h"

namespace nation::rows {

QString Text(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return FloatToGeneralText(value.toDouble());
    case QMetaType::QDateTime:
        return Time(value);
    default:
        return value.isNull() ? QString() : value.toString();
    }
}

QString Time(const QVariant& value)
{
    QDateTime t = value.toDateTime();
    if (!t.isValid() && value.typeId() == QMetaType::QString)
        t = QDateTime::fromString(value.toString(), Qt::ISODate);
    return t.isValid() ? t.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) : QString();
}

QString Lookup(db::Connection& connection, const QString& sql, const QString& key)
{
    db::Query q(connection, sql);
    q.bind(QStringLiteral("k"), key).exec();
    return q.next() ? Text(q.value(0)) : QString();
}

QList<QVariantMap> Rows(db::Connection& connection, const QString& sql, const QString& id)
{
    db::Query q(connection, sql);
    q.bind(QStringLiteral("k"), id).exec();
    QList<QVariantMap> out;
    while (q.next()) {
        QVariantMap row;
        for (int i = 0; i < q.columnCount(); ++i)
            row.insert(q.columnName(i), q.value(i));
        out << row;
    }
    return out;
}

QVariant Get(const QVariantMap& row, const QString& column)
{
    const auto exact = row.constFind(column);
    if (exact != row.constEnd())
        return exact.value();
    for (auto it = row.constBegin(); it != row.constEnd(); ++it)
        if (it.key().compare(column, Qt::CaseInsensitive) == 0)
            return it.value();
    return {};
}

void Put(QVariantMap& row, const QString& column, const QVariant& value)
{
    for (auto it = row.begin(); it != row.end(); ++it)
        if (it.key().compare(column, Qt::CaseInsensitive) == 0) {
            it.value() = value;
            return;
        }
    row.insert(column, value);
}

}  // namespace nation::rows
