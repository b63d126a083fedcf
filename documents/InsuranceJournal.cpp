/*
 * Writes and reads the YB_JSXX row of one document so that a settlement call at the insurer leaves
 * a committed trace. Control runs from Pending, before the call, to Completed or Refused after it;
 * Reversed may follow later. Pending keeps the values it overwrites in memory, and Refused puts
 * them back. Each of these writes goes through upsert, or a delete, in its own transaction and
 * ends by reading the shared record set again. Unreconciled stands apart: it needs no journal
 * object and compares the stored rows with the sale and return tables and the log.
 */
#include "InsuranceJournal.h"

#include "db/Db.h"
#include "db/RowSet.h"
#include "db/SqlText.h"

#include <QSet>
#include <stdexcept>

namespace documents {

namespace {

constexpr db::Name kTable("YB_JSXX");
constexpr db::Name kSaleTable("XSD_ZB");
constexpr db::Name kReturnTable("XTD_ZB");

const QString kRead = QStringLiteral("select * from YB_JSXX where DJLX=:k and DJID=:id");

// The key columns are fixed by the journal's own kind and id, so upsert skips them in a caller's
// map, in whatever letter case; otherwise the insert would name DJLX or DJID twice.
bool isKey(const QString& column)
{
    return column.compare(QLatin1String("DJLX"), Qt::CaseInsensitive) == 0 ||
           column.compare(QLatin1String("DJID"), Qt::CaseInsensitive) == 0;
}

// The row's columns as given, made when the document has none yet; inside the caller's guard.
void upsert(db::Connection& c, const QString& kind, const QString& id, const QVariantMap& columns)
{
    // Column names cannot be bound, so they enter the text through db::Name while the values are
    // bound. The placeholder number is the size of names after the append, so a skipped key leaves
    // no gap: a map of BMBM, DJID and OS gives BMBM=:v1 and OS=:v2, matching the i + 1 of the
    // loops below.
    QStringList names;
    QList<QPair<QString, QVariant>> params{{QStringLiteral("k"), kind}, {QStringLiteral("id"), id}};
    for (auto it = columns.begin(); it != columns.end(); ++it) {
        if (isKey(it.key()))
            continue;
        names << db::Name::column(c, kTable, it.key()).sql(c.dialect());
        params.append({QStringLiteral("v%1").arg(names.size()), it.value()});
    }
    if (!names.isEmpty()) {
        QStringList sets;
        for (int i = 0; i < names.size(); ++i)
            sets << names[i] + QStringLiteral("=:v%1").arg(i + 1);
        const QString update = QStringLiteral("update ") + kTable.sql(c.dialect()) + QStringLiteral(" set ") +
                               sets.join(u',') + QStringLiteral(" where DJLX=:k and DJID=:id");
        // The update doubles as the existence test: no affected row means that the insert below
        // has to make one. Both statements share the same params.
        if (db::exec(c, update, params) > 0)
            return;
    } else if (db::scalar(c, QStringLiteral("select count(*) from YB_JSXX where DJLX=:k and DJID=:id"), params)
                   .toInt() > 0) {
        // Without columns there is nothing to update, so an existing row is left as it is and a
        // missing one is inserted with its key alone.
        return;
    }
    QStringList values{QStringLiteral(":k"), QStringLiteral(":id")};
    for (int i = 0; i < names.size(); ++i)
        values << QStringLiteral(":v%1").arg(i + 1);
    db::exec(c,
             QStringLiteral("insert into ") + kTable.sql(c.dialect()) + QStringLiteral(" (DJLX,DJID") +
                 (names.isEmpty() ? QString() : QStringLiteral(",") + names.join(u',')) + QStringLiteral(") values (") +
                 values.join(u',') + QStringLiteral(")"),
             params);
}

// Has to run before the journal opens its own db::Transaction, which is why pending and write call
// it first.
void refuseInsideTransaction()
{
    // Committed before the insurer is called, or the journal would vanish with a rollback.
    if (db::OpenTransactions() > 0)
        throw std::logic_error("the insurance journal is written outside any transaction");
}

}  // namespace

// Touches no database. The record set is held by reference and must outlive the journal.
InsuranceJournal::InsuranceJournal(RowSet& records, QString kind, QString id)
    : records_(records), kind_(std::move(kind)), id_(std::move(id))
{
}

void InsuranceJournal::Pending(int direction, const QString& department, const InsuredPerson& person)
{
    pending({
        {QStringLiteral("OS"), direction},
        {QStringLiteral("BMBM"), department},
        {QStringLiteral("PersonCode"), person.PersonCode},
        {QStringLiteral("PersonName"), person.PersonName},
        {QStringLiteral("PersonSex"), person.PersonSex},
        {QStringLiteral("PersonAge"), person.PersonAge},
        {QStringLiteral("PersonNumber"), person.PersonNumber},
        {QStringLiteral("PersonType"), person.PersonType},
        {QStringLiteral("PersonUnit"), person.PersonUnit},
        {QStringLiteral("AreaCode"), person.AreaCode},
        {QStringLiteral("InsuranceType"), person.InsuranceType},
    });
}

void InsuranceJournal::Pending(int direction, const QString& department)
{
    pending({{QStringLiteral("OS"), direction}, {QStringLiteral("BMBM"), department}});
}

// Both public overloads end here. The old row is read in the same transaction as the write, and
// before_ and pending_ change only after the commit, so a failed write leaves them as they were.
void InsuranceJournal::pending(QVariantMap columns)
{
    refuseInsideTransaction();
    // Added before the old values are collected, so the previous Status is kept too and Refused
    // can restore it.
    columns.insert(QStringLiteral("Status"), insurance_status::Pending);
    db::Connection& c = records_.connection();
    std::optional<QVariantMap> before;
    {
        db::Transaction t(c);
        RowSet stored(c);
        stored.Open(kRead, {{QStringLiteral("k"), kind_}, {QStringLiteral("id"), id_}}, kTable);
        if (stored.count() > 0) {
            const QVariantMap row = insurance::RecordOf(stored, 0);
            QVariantMap kept;
            // Only the columns about to be overwritten are kept. With a stored OS of 1 and Status
            // "2", a Pending of -1 writes -1 and "0", and Refused writes 1 and "2" back; columns
            // outside the map are never touched.
            for (auto it = columns.begin(); it != columns.end(); ++it)
                kept.insert(it.key(), row.value(it.key()));
            before = kept;
        }
        upsert(c, kind_, id_, columns);
        t.commit();
    }
    before_ = before;
    pending_ = true;
    reread();
}

// Acts only while a Pending is open, so a call after Completed or Reversed, or a second Refused,
// changes nothing. An empty before_ means that Pending made the row itself, so it is deleted.
void InsuranceJournal::Refused()
{
    if (!pending_)
        return;
    pending_ = false;
    if (before_)
        write(*before_);
    else
        write({}, true);
}

// Only the given columns change. If Status is not among them, the row stays "0" from Pending and
// Unreconciled can still list it.
void InsuranceJournal::Completed(const QVariantMap& columns)
{
    pending_ = false;
    write(columns);
}

// Writes the status alone, so the amounts and person already on the row remain; Unreconciled then
// skips the row.
void InsuranceJournal::Reversed()
{
    pending_ = false;
    write({{QStringLiteral("Status"), insurance_status::Reversed}});
}

void InsuranceJournal::write(const QVariantMap& columns, bool removeRow)
{
    refuseInsideTransaction();
    db::Connection& c = records_.connection();
    {
        db::Transaction t(c);
        if (removeRow)
            db::exec(c, QStringLiteral("delete from YB_JSXX where DJLX=:k and DJID=:id"),
                     {{QStringLiteral("k"), kind_}, {QStringLiteral("id"), id_}});
        else
            upsert(c, kind_, id_, columns);
        t.commit();
    }
    reread();
}

void InsuranceJournal::reread()
{
    records_.Open(kRead, {{QStringLiteral("k"), kind_}, {QStringLiteral("id"), id_}}, kTable);
}

QList<QVariantMap> InsuranceJournal::Unreconciled(db::Connection& c)
{
    const db::Dialect& d = c.dialect();
    // The condition that no approved document of this kind matches the row. The kind string also
    // names the parameters, "sale" giving :sale and :saleSH, so they must match the bindings
    // below. The DJLX test sits inside the subquery, so a sale row passes the return condition
    // untouched and is judged by XSD_ZB only.
    const auto approved = [&](const db::Name& table, const QString& kind) {
        return QStringLiteral(" and not exists (select 1 from ") + table.sql(d) + QStringLiteral(" Z where J.DJLX=:") +
               kind + QStringLiteral(" and Z.ID=J.DJID and Z.SH=:") + kind + QStringLiteral("SH)");
    };
    RowSet found(c);
    // The null test is needed because in SQL a null Status compared with <> is not true, and the
    // row would drop out. A settled row ("1") is listed too as long as its document is not
    // approved.
    found.Open(QStringLiteral("select J.* from YB_JSXX J where (J.Status is null or J.Status<>:reversed)") +
                   approved(kSaleTable, QStringLiteral("sale")) + approved(kReturnTable, QStringLiteral("ret")) +
                   QStringLiteral(" order by J.DJLX, J.DJID"),
               {{QStringLiteral("reversed"), insurance_status::Reversed},
                {QStringLiteral("sale"), insurance_document::Sale},
                {QStringLiteral("saleSH"), QStringLiteral("T")},
                {QStringLiteral("ret"), insurance_document::SaleReturn},
                {QStringLiteral("retSH"), QStringLiteral("T")}},
               kTable);
    // Back-filled rows never had a document: their keys come from the log's entries.
    QSet<QString> backFilled;
    RowSet logged(c);
    logged.Open(QStringLiteral("select CONTENT from GG_LOG where CONTENT like :p"),
                {{QStringLiteral("p"), kBackFilledLog + u'%'}});
    // Cuts the key out of the text made by BackFilledLogText: after the prefix, "XSD 1001，结算ID 55"
    // is taken up to the first full-width comma, leaving "XSD 1001", the same kind, blank and
    // number that the loop below builds from DJLX and DJID.
    for (int r = 0; r < logged.count(); ++r)
        backFilled.insert(logged.value(r, 0).toString().mid(kBackFilledLog.size()).section(u'，', 0, 0));
    QList<QVariantMap> rows;
    for (int r = 0; r < found.count(); ++r) {
        if (backFilled.contains(found.value(r, QStringLiteral("DJLX")).toString() + u' ' +
                                found.value(r, QStringLiteral("DJID")).toString()))
            continue;
        rows << insurance::RecordOf(found, r);
    }
    return rows;
}

// Unreconciled parses this text back, so the prefix, the single blank and the full-width comma
// after the number must change together with it. The settlement number is not read there.
QString BackFilledLogText(const QString& kind, const QString& id, const QString& settlementNumber)
{
    return kBackFilledLog + kind + u' ' + id + QStringLiteral("，结算ID ") + settlementNumber;
}

}  // namespace documents
