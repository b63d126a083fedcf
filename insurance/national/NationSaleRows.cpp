/*
 * Turns database values into the text that the national messages carry, and reads rows for the
 * flows that build them. Lookup and Rows run a query with one bound key; Lookup converts its
 * single value with Text straight away, while Rows keeps the raw variants so that callers can
 * still do arithmetic on them. Get and Put then find columns whatever their case, which matters
 * because the database may return names in another case than the code uses. The functions share no
 * state, and the connection is always the caller's.
 */
#include "NationSaleRows.h"

#include "docs/Rounding.h"

namespace nation::rows {

QString Text(const QVariant& value)
{
    // Only floating-point numbers and date-times need a form of their own. Integers, strings and
    // the rest use Qt's own conversion, and a null there becomes empty text.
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
    // A string that Qt does not convert by itself gets a second try as ISO text. If that fails as
    // well, the result is empty and not an error.
    QDateTime t = value.toDateTime();
    if (!t.isValid() && value.typeId() == QMetaType::QString)
        t = QDateTime::fromString(value.toString(), Qt::ISODate);
    return t.isValid() ? t.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) : QString();
}

QString Lookup(db::Connection& connection, const QString& sql, const QString& key)
{
    db::Query q(connection, sql);
    q.bind(QStringLiteral("k"), key).exec();
    // A missing row and a null column both come back as empty text, so the caller cannot tell them
    // apart.
    return q.next() ? Text(q.value(0)) : QString();
}

QList<QVariantMap> Rows(db::Connection& connection, const QString& sql, const QString& id)
{
    db::Query q(connection, sql);
    q.bind(QStringLiteral("k"), id).exec();
    QList<QVariantMap> out;
    while (q.next()) {
        QVariantMap row;
        // A map holds one value for each name: if a select returns the same name twice, the later
        // column replaces the earlier one.
        for (int i = 0; i < q.columnCount(); ++i)
            row.insert(q.columnName(i), q.value(i));
        out << row;
    }
    return out;
}

QVariant Get(const QVariantMap& row, const QString& column)
{
    // The exact name is tried first because it is a direct search; only a miss costs a walk
    // through all columns, as when "YBBM" is asked for and the row holds "ybbm".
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
    // An existing column is overwritten under its own spelling. Putting "SFZT" into a row that
    // holds "sfzt" changes that entry; a plain insert would add a second key, and Get could then
    // return either, depending on the case asked for.
    for (auto it = row.begin(); it != row.end(); ++it)
        if (it.key().compare(column, Qt::CaseInsensitive) == 0) {
            it.value() = value;
            return;
        }
    row.insert(column, value);
}

QJsonObject OrderObject(const OrderLine& l)
{
    QJsonObject o;
    o.insert(QStringLiteral("rx_id"), l.rxId);
    o.insert(QStringLiteral("rxno"), l.rxno);
    o.insert(QStringLiteral("long_drord_flag"), QStringLiteral("0"));
    o.insert(QStringLiteral("hilist_type"), l.listType);
    o.insert(QStringLiteral("chrg_type"), QStringLiteral("09"));
    o.insert(QStringLiteral("drord_bhvr"), QStringLiteral("1"));
    o.insert(QStringLiteral("hilist_code"), l.code);
    o.insert(QStringLiteral("hilist_name"), l.name);
    o.insert(QStringLiteral("hilist_dosform"), l.dosform);
    o.insert(QStringLiteral("hilist_lv"), l.level);
    // The price is rounded here, while cnt, pric and sumamt arrive as finished text and are passed
    // on unchanged.
    o.insert(QStringLiteral("hilist_pric"), RoundChecked(nullptr, 2, QString(), l.price));
    o.insert(QStringLiteral("hosplist_code"), l.hospCode);
    o.insert(QStringLiteral("hosplist_name"), l.name);
    o.insert(QStringLiteral("cnt"), l.cnt);
    o.insert(QStringLiteral("pric"), l.pric);
    o.insert(QStringLiteral("sumamt"), l.sumamt);
    o.insert(QStringLiteral("ownpay_amt"), QStringLiteral("0"));
    o.insert(QStringLiteral("selfpay_amt"), QStringLiteral("0"));
    o.insert(QStringLiteral("spec"), l.spec);
    o.insert(QStringLiteral("spec_unt"), l.unit);
    o.insert(QStringLiteral("drord_begn_date"), l.date);
    o.insert(QStringLiteral("drord_dept_codg"), l.deptCode);
    o.insert(QStringLiteral("drord_dept_name"), l.deptName);
    o.insert(QStringLiteral("drord_dr_codg"), l.drCode);
    o.insert(QStringLiteral("drord_dr_name"), l.drName);
    o.insert(QStringLiteral("drord_dr_profttl"), QStringLiteral("234"));
    o.insert(QStringLiteral("curr_drord_flag"), QStringLiteral("1"));
    return o;
}

QString ListType(db::Connection& connection, const QString& catalogueCode, bool shaanxi)
{
    // Decided before the query, so the catalogue is not read at all in this case.
    if (shaanxi)
        return QStringLiteral("1");
    const QString type = Lookup(connection, QStringLiteral("select YbType from YB_YPXX where YbCode=:k"), catalogueCode);
    return type.isEmpty() ? QStringLiteral("102") : type;
}

}  // namespace nation::rows
