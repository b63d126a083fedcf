/*
 * Prepares the till's side of an upload and hands it to the merge engine: the table list with its
 * ticks, a rule set and a source bound to the period. UploadTables reads the list from GG_TB_ZB;
 * UploadToHeadOffice drops the unticked rows and starts the merge. Nothing is remembered between
 * calls, so the ticks are only as fresh as the list the caller passes in. Database errors are not
 * caught here and reach the caller.
 */
#include "exchange/StoreUpload.h"

#include "db/Db.h"

#include <QDateTime>

namespace frontdesk {

using namespace exchange;

const QStringList& UploadTableNames()
{
    static const QStringList names = {QStringLiteral("XSD_ZB"), QStringLiteral("CFD_ZB"), QStringLiteral("XTD_ZB"),
                                      QStringLiteral("BHD_ZB"), QStringLiteral("CLD_ZB"), QStringLiteral("PDD_ZB"),
                                      QStringLiteral("CZD_ZB"), QStringLiteral("DFD_ZB"), QStringLiteral("JBD_ZB")};
    return names;
}

MergeProfile StoreUploadProfile()
{
    // The head office's rules for these kinds are the till's too: taken from there, never copied,
    // so both uploads move the head office alike. The kinds the till does not send stay out.
    const MergeProfile all = MergeProfile::StoreDocuments();
    MergeProfile p;
    // CFD_ZB, BHD_ZB and JBD_ZB are in UploadTableNames but get no entry here. A new table that
    // must move stock or partner values has to be added in both places.
    for (const char* kind : {"XSD_ZB", "XTD_ZB", "PDD_ZB", "CLD_ZB", "CZD_ZB", "DFD_ZB"}) {
        const QString k = QString::fromLatin1(kind);
        if (const KindRules* rules = all.rulesOf(k))
            p.kinds.insert(k, *rules);
    }
    return p;
}

MergeSource StoreUploadSource(db::Connection& store, const QDate& from, const QDate& to)
{
    MergeSource s = MergeSource::FromStoreSet(store, {from, to});
    // Both days count whole: a period of one day, 6 May to 6 May, binds 00:00:00 and 23:59:59 of
    // that day.
    const QDateTime first(from, QTime(0, 0, 0));
    const QDateTime last(to, QTime(23, 59, 59));
    s.params = {{QStringLiteral("rq1"), first}, {QStringLiteral("rq2"), last}, {QStringLiteral("sh"), QStringLiteral("T")}};
    s.partnerParams = {{QStringLiteral("rq1"), first}, {QStringLiteral("rq2"), last}};
    // The till's insurance settlements go with their documents.
    s.insuranceRows = true;
    return s;
}

QList<ListedTable> UploadTables(db::Connection& store)
{
    QStringList marks;
    QList<QPair<QString, QVariant>> params;
    for (int i = 0; i < UploadTableNames().size(); ++i) {
        // Mark and parameter share the index, :t0 with t0 up to :t8 with t8.
        marks << QStringLiteral(":t") + QString::number(i);
        params << qMakePair(QStringLiteral("t") + QString::number(i), QVariant(UploadTableNames()[i]));
    }
    db::Query q(store, QStringLiteral("select TableName, DisplayName, BillName, UpDownFlag, IsExecute from GG_TB_ZB where TableName in (") +
                           marks.join(u',') + QStringLiteral(") order by ID"));
    for (const auto& [k, v] : params)
        q.bind(k, v);
    q.exec();
    QList<ListedTable> out;
    while (q.next()) {
        // A filled BillName wins over DisplayName; only an exact T counts as ticked.
        const QString bill = q.value(2).toString();
        out << ListedTable{q.value(0).toString(), bill.isEmpty() ? q.value(1).toString() : bill, q.value(3).toString(),
                           q.value(4).toString() == QLatin1String("T")};
    }
    return out;
}

MergeReport UploadToHeadOffice(db::Connection& store, db::Connection& headOffice, const QList<ListedTable>& tables, const QDate& from,
                               const QDate& to, bool partners, const MergeSettings& settings)
{
    QList<ListedTable> ticked;
    for (const ListedTable& t : tables)
        if (t.ticked)
            ticked << t;
    return MergeDocuments(StoreUploadSource(store, from, to), headOffice, StoreUploadProfile(), ticked, partners, settings);
}

}  // namespace frontdesk
