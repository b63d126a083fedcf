/*
 * Moves base data, promotions and business documents between a store's database, the head office's
 * database and exchange files. The exports check the key, create the file through ExchangeWriter,
 * copy rows with CopyRows and seal last, so a run that stops midway never gives the file its final
 * name. Receiving verifies the file before reading it, then replaces one table per transaction;
 * the download does the same from a live connection, narrowed by department. Results come back in
 * an Outcome: stop ends the run, while a table that fails to be replaced is logged and the next
 * one is tried.
 */
#include "exchange/BaseDataTransfer.h"

#include "catalogue/IdentityCounter.h"
#include "session/DMForm.h"

#include <QDateTime>
#include <cmath>

namespace exchange {

namespace {

const QString kApproved = QStringLiteral("T");

// The bounds are texts that cover whole days: a range from the third to the fifth of a month runs
// from 00:00:00 on the third to 23:59:59 on the fifth, both included by "between".
QString rangeStart(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00"); }
QString rangeEnd(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 23:59:59"); }

QString errorText(const std::exception& e)
{
    // A DbError carries its text as a QString; other exceptions offer only what(), read here in
    // the local 8-bit encoding.
    if (const auto* d = dynamic_cast<const db::DbError*>(&e))
        return d->message();
    return QString::fromLocal8Bit(e.what());
}

// The table as the set's catalogue names it; a list row of another catalogue is passed over.
std::optional<db::Name> setTable(db::Connection& set, const QString& table)
{
    // The DbError for a name that cannot be resolved becomes an empty result, which callers treat
    // as "skip this row" and not as a failure of the run.
    try {
        return db::Name::table(set, table);
    } catch (const db::DbError&) {
        return std::nullopt;
    }
}

QString nameOf(const ListedTable& t) { return t.displayName.isEmpty() ? t.table : t.displayName; }

// A refilled table's rows carry the head office's numbers: its counters go on after them.
void moveCountersOn(db::Connection& set, const db::Name& table)
{
    // Sets of another database kind need no step here and return at once.
    if (set.kind() != db::Kind::PostgreSQL)
        return;
    QStringList columns;
    {
        // The identity columns are collected first, and the query is gone before the counters are
        // moved on the same connection. The table name is compared without regard to case.
        db::Query q(set, QStringLiteral("select MC from GG_TB_MX where upper(TableName)=upper(:t) and LX=:lx"));
        q.bind(QStringLiteral("t"), table.text()).bind(QStringLiteral("lx"), QStringLiteral("identity")).exec();
        while (q.next())
            columns << q.value(0).toString();
    }
    for (const QString& c : columns)
        MoveIdentityCounterOn(set, table, db::Name::column(set, table, c));
}

// The promotions of the source that the store lacks, headers and lines, in one transaction.
// 'headers' is the source's selection of headers; lines come by ID.
void mergePromotions(db::Connection& set, db::Connection& source, const QString& headers,
                     const QList<QPair<QString, QVariant>>& params, Outcome& out)
{
    const db::Name zb("CXD_ZB"), mx("CXD_MX");
    QStringList ids;
    {
        // IDs are read completely before the store's transaction begins; the rows themselves are
        // fetched one document at a time further down.
        db::Query q(source, QStringLiteral("select ID from ") + zb.sql(source.dialect()) + headers);
        for (const auto& [k, v] : params)
            q.bind(k, v);
        q.exec();
        while (q.next())
            ids << q.value(0).toString();
    }
    int written = 0;
    db::Transaction t(set);
    db::Query held(set, QStringLiteral("select count(*) from CXD_ZB where ID=:id"));
    for (const QString& id : ids) {
        // Asked inside the transaction, so an ID that appears twice in the source's list is found
        // the second time as already held and is not inserted again.
        held.bind(QStringLiteral("id"), id).exec();
        if (held.next() && held.value(0).toInt() > 0)
            continue;
        db::Query h(source, QStringLiteral("select * from ") + zb.sql(source.dialect()) + QStringLiteral(" where ID=:id"));
        h.bind(QStringLiteral("id"), id).exec();
        // No header row came back for this ID, so its lines are skipped too; otherwise the store
        // would hold lines without a header.
        if (CopyRows(h, set, zb) == 0)
            continue;
        ++written;
        db::Query l(source, QStringLiteral("select * from ") + mx.sql(source.dialect()) + QStringLiteral(" where ID=:id"));
        l.bind(QStringLiteral("id"), id).exec();
        CopyRows(l, set, mx);
    }
    // An exception before this line leaves the whole merge uncommitted, including promotions
    // copied earlier in the loop.
    t.commit();
    out.logCount(QStringLiteral("促销单"), written);
}

void mergePromotionsReported(db::Connection& set, db::Connection& source, const QString& headers,
                             const QList<QPair<QString, QVariant>>& params, Outcome& out)
{
    // A failed merge becomes a Problem instead of an exception. Tables replaced earlier in the run
    // keep their new rows, since each was committed on its own.
    try {
        mergePromotions(set, source, headers, params, out);
    } catch (const std::exception& e) {
        out.promotions = Problem{QStringLiteral("下载促销单失败！"), errorText(e)};
        out.failed << QStringLiteral("促销单");
        out.log << out.promotions->text + QStringLiteral("原因：") + out.promotions->reason << QString();
    }
}

// The placeholders rq1, rq2 and sh are the keys that rangeParams returns; a change to one needs
// the same change in the other.
const QString kApprovedInRange = QStringLiteral(" where RQ between :rq1 and :rq2 and SH=:sh");

QList<QPair<QString, QVariant>> rangeParams(const DayRange& r)
{
    return {{QStringLiteral("rq1"), rangeStart(r.from)}, {QStringLiteral("rq2"), rangeEnd(r.to)}, {QStringLiteral("sh"), kApproved}};
}

void bindAll(db::Query& q, const QList<QPair<QString, QVariant>>& params)
{
    for (const auto& [k, v] : params)
        q.bind(k, v);
}

}  // namespace

void Outcome::logCount(const QString& name, qint64 n)
{
    // A count of zero leaves no line in the log. Otherwise the empty string after the entry
    // separates it from the next one.
    if (n <= 0)
        return;
    log << name + QStringLiteral(": ") + QString::number(n) + QStringLiteral(" 条") << QString();
}

bool IsTicked(const QString& flag)
{
    return flag.compare(QLatin1String("T"), Qt::CaseInsensitive) == 0 || flag.compare(QLatin1String("Y"), Qt::CaseInsensitive) == 0;
}

QList<ListedTable> ListTables(db::Connection& set, TableList list)
{
    // The two conditions have different placeholders, so the binding below branches the same way:
    // ":b" exists only in the base-data text.
    const QString where = list == TableList::Business
                              ? QStringLiteral("where length(UpDownFlag)>0 and IsType=:a")
                              : QStringLiteral("where IsType=:a or IsType=:b");
    db::Query q(set, QStringLiteral("select TableName, DisplayName, BillName, UpDownFlag, IsExecute from GG_TB_ZB ") + where +
                         QStringLiteral(" order by ID"));
    if (list == TableList::Business)
        q.bind(QStringLiteral("a"), QStringLiteral("2"));
    else
        q.bind(QStringLiteral("a"), QStringLiteral("1")).bind(QStringLiteral("b"), QStringLiteral("3"));
    q.exec();
    QList<ListedTable> out;
    while (q.next()) {
        // BillName wins over DisplayName when it is filled; if both are empty, nameOf falls back
        // to the table name.
        const QString bill = q.value(2).toString();
        out << ListedTable{q.value(0).toString(), bill.isEmpty() ? q.value(1).toString() : bill, q.value(3).toString(),
                           IsTicked(q.value(4).toString())};
    }
    return out;
}

QList<ListedTable> TickedTables(db::Connection& set, TableList list)
{
    QList<ListedTable> out;
    for (const ListedTable& t : ListTables(set, list))
        if (t.ticked)
            out << t;
    return out;
}

DepartmentScope DepartmentScope::Of(const TFormDM& dm)
{
    DepartmentScope s;
    s.all = dm.IsAdmin();
    // An operator who is not the administrator and whose rights parse to nothing has no department
    // at all. The download must tell this apart from an ordinary filter.
    s.none = !s.all && ParseRights(dm.DeptRights).isEmpty();
    // Built for the administrator as well; callers must look at 'all' before they apply it.
    s.filter = GetDepartmentFilterSql(dm, db::Name("BMBM"), QStringLiteral("where"));
    return s;
}

Outcome ExportBaseData(db::Connection& set, const QString& fileName, const QList<ListedTable>& tables,
                       std::optional<DayRange> promotions, const SenderInfo& sender)
{
    Outcome out;
    // The condition assigns and tests in one step: an empty result means success and the run goes
    // on, a filled one is already in out.stop when the function returns.
    if ((out.stop = MissingKey(sender.key)))
        return out;
    ExchangeWriter w(fileName);
    if ((out.stop = w.Create()))
        return out;
    try {
        for (const ListedTable& t : tables) {
            const std::optional<db::Name> name = setTable(set, t.table);
            if (!name)
                continue;
            if ((out.stop = w.CreateTable(set, t.table)))
                return out;
            // Source and file columns are paired by name in CopyRows, so "select *" does not
            // depend on both tables having the same column order.
            db::Query q(set, QStringLiteral("select * from ") + name->sql(set.dialect()));
            q.exec();
            out.logCount(nameOf(t), CopyRows(q, w.file(), *name));
        }
        // Both promotion tables are created even if the range holds no approved promotion. The
        // receiver looks for both before it merges, and then simply finds no rows.
        if (promotions) {
            for (const char* t : {"CXD_ZB", "CXD_MX"})
                if ((out.stop = w.CreateTable(set, QString::fromLatin1(t))))
                    return out;
            const auto params = rangeParams(*promotions);
            db::Query h(set, QStringLiteral("select * from CXD_ZB") + kApprovedInRange + QStringLiteral(" order by ID"));
            bindAll(h, params);
            h.exec();
            out.logCount(QStringLiteral("促销单"), CopyRows(h, w.file(), db::Name("CXD_ZB")));
            // The subselect repeats the header condition with the same parameters, so the lines
            // are those of the exported headers. The log counts headers, not lines.
            db::Query l(set, QStringLiteral("select * from CXD_MX where ID in (select ID from CXD_ZB") + kApprovedInRange +
                                 QStringLiteral(") order by ID, NB"));
            bindAll(l, params);
            l.exec();
            CopyRows(l, w.file(), db::Name("CXD_MX"));
        }
    } catch (const std::exception& e) {
        out.stop = Problem{QStringLiteral("导出失败！"), errorText(e)};
        return out;
    }
    // Last step, after all rows are in, because the manifest records row counts and digests. Base
    // data carries no date range, so both dates stay empty. An earlier return leaves the writer
    // unsealed, and its destructor removes the unfinished file.
    out.stop = w.Seal(FileHead{FileKind::BaseData, sender.department, {}, {}, QDateTime::currentDateTime()}, sender.key);
    return out;
}

Outcome ReceiveBaseData(db::Connection& set, const QString& fileName, const QList<ListedTable>& tables, bool promotions,
                        const QString& key)
{
    Outcome out;
    if ((out.stop = MissingKey(key)))
        return out;
    ExchangeReader r;
    // Verify runs only if Open succeeded, and no table is touched unless both did.
    if ((out.stop = r.Open(fileName)) || (out.stop = r.Verify(FileKind::BaseData, key)))
        return out;
    for (const ListedTable& t : tables) {
        const std::optional<db::Name> name = setTable(set, t.table);
        // A listed table that the file lacks keeps its present rows; going on would empty it.
        if (!name || !r.hasTable(t.table))
            continue;
        try {
            // Begins before the delete, so an exception while copying or moving the counters
            // leaves the old rows in place.
            db::Transaction tx(set);
            set.execute(QStringLiteral("delete from ") + name->sql(set.dialect()));
            // Rowid order is the order in which the export wrote the rows.
            db::Query q(r.file(), QStringLiteral("select * from ") + name->sql(r.file().dialect()) + QStringLiteral(" order by rowid"));
            q.exec();
            const qint64 n = CopyRows(q, set, *name);
            moveCountersOn(set, *name);
            tx.commit();
            out.logCount(nameOf(t), n);
        } catch (const std::exception& e) {
            // One failed table does not end the run: it is named for the closing message and the
            // loop goes on.
            out.failed << nameOf(t);
            out.log << nameOf(t) + QStringLiteral(": 接收失败，") + errorText(e) << QString();
        }
    }
    // The export already chose the promotions by date and approval, so the file's headers are
    // taken without a condition or parameters.
    if (promotions && r.hasTable(QStringLiteral("CXD_ZB")) && r.hasTable(QStringLiteral("CXD_MX")))
        mergePromotionsReported(set, r.file(), QStringLiteral(" order by rowid"), {}, out);
    r.close();
    return out;
}

Outcome DownloadBaseData(db::Connection& set, db::Connection& headOffice, const QList<ListedTable>& tables,
                         std::optional<DayRange> promotions, const DepartmentScope& scope)
{
    Outcome out;
    for (const ListedTable& t : tables) {
        const std::optional<db::Name> name = setTable(set, t.table);
        if (!name)
            continue;
        bool byDepartment = false;
        try {
            // The head office's catalogue, not the store's, decides whether the table has a BMBM
            // column and can be narrowed by department.
            byDepartment = db::scalar(headOffice, QStringLiteral("select count(*) from GG_TB_MX where TableName=:t and MC=:mc"),
                                      {{QStringLiteral("t"), t.table}, {QStringLiteral("mc"), QStringLiteral("BMBM")}})
                               .toInt() > 0;
        } catch (const db::DbError&) {
            continue;  // a head office without the catalogue row cannot return the table
        }
        // The administrator replaces the whole table. Another operator replaces just the own
        // departments' rows if the table has BMBM, and the whole table if it has not.
        const bool filtered = byDepartment && !scope.all;
        if (filtered && scope.none) {
            // Without a department the download would empty the table: it is left as it is.
            out.log << nameOf(t) + QStringLiteral(": 操作员没有部门权限，未下载") << QString();
            continue;
        }
        const QString condition = filtered ? scope.filter.sql : QString();
        // An optional, because the query is built inside the try block but read after it. It runs
        // before the local delete, so a table the head office refuses is still intact in the
        // store.
        std::optional<db::Query> source;
        try {
            source.emplace(headOffice, QStringLiteral("select * from ") + name->sql(headOffice.dialect()) + condition);
            if (filtered)
                scope.filter.bindTo(*source);
            source->exec();
        } catch (const db::DbError& e) {
            // A lost connection would make the following tables fail too, so it ends the run;
            // other errors pass over this table alone.
            if (e.connectionLost()) {
                out.stop = Problem{QStringLiteral("数据库链接失败！"), e.message()};
                return out;
            }
            continue;  // a table the head office cannot return
        }
        try {
            db::Transaction tx(set);
            // Only the rows the same condition admits go: other departments' rows stay.
            db::Query drop(set, QStringLiteral("delete from ") + name->sql(set.dialect()) + condition);
            // The filter is bound to the delete exactly as to the select. With departments 1 and 2
            // permitted, rows of 1 and 2 are exchanged and those of 3 are neither fetched nor
            // deleted.
            if (filtered)
                scope.filter.bindTo(drop);
            drop.exec();
            const qint64 n = CopyRows(*source, set, *name);
            moveCountersOn(set, *name);
            tx.commit();
            out.logCount(nameOf(t), n);
        } catch (const db::DbError& e) {
            out.failed << nameOf(t);
            out.log << nameOf(t) + QStringLiteral(": 下载失败，") + e.message() << QString();
            // The error may come from either database. The run stops if the head office's
            // connection is closed; otherwise the next table is tried.
            if (e.connectionLost() && !headOffice.isOpen()) {
                out.stop = Problem{QStringLiteral("数据库链接失败！"), e.message()};
                return out;
            }
        }
    }
    if (promotions)
        mergePromotionsReported(set, headOffice, kApprovedInRange + QStringLiteral(" order by ID"), rangeParams(*promotions), out);
    return out;
}

Outcome ExportBusinessData(db::Connection& set, const QString& fileName, const QList<ListedTable>& tables,
                           const DayRange& range, bool partners, double share, const SenderInfo& sender)
{
    Outcome out;
    if ((out.stop = MissingKey(sender.key)))
        return out;
    ExchangeWriter w(fileName);
    if ((out.stop = w.Create()))
        return out;
    const auto params = rangeParams(range);
    // Creates a table in the file once. Several listed kinds can need the same one, such as
    // YB_JSXX, and a second "create table" would fail. On false, out.stop already holds the
    // reason.
    const auto make = [&](const QString& table) {
        if (w.hasTable(table))
            return true;
        out.stop = w.CreateTable(set, table);
        return !out.stop;
    };
    try {
        for (const ListedTable& t : tables) {
            const std::optional<db::Name> header = setTable(set, t.table);
            if (!header)
                continue;
            // The part before the first underscore names the document kind: CXD_ZB gives CXD, and
            // its lines are then looked for in CXD_MX.
            const QString kind = t.table.section(u'_', 0, 0);
            // The flag text is read by position: "101" means lines and insurance rows but no
            // settlement lines. A shorter text leaves the missing positions off, since mid()
            // returns an empty string there.
            const bool lines = t.upDownFlag.mid(0, 1) == QLatin1String("1");
            const bool settlements = t.upDownFlag.mid(1, 1) == QLatin1String("1");
            const bool insurance = t.upDownFlag.mid(2, 1) == QLatin1String("1");
            if (!make(t.table) || (lines && !make(kind + QStringLiteral("_MX"))) ||
                (settlements && !make(kind + QStringLiteral("_JS"))) || (insurance && !make(QStringLiteral("YB_JSXX"))))
                return out;
            // The headers of the range, in ID order; a share below 1 takes the first whole part.
            QStringList ids;
            {
                db::Query q(set, QStringLiteral("select ID from ") + header->sql(set.dialect()) + kApprovedInRange +
                                     QStringLiteral(" order by ID"));
                bindAll(q, params);
                q.exec();
                while (q.next())
                    ids << q.value(0).toString();
            }
            const qsizetype all = ids.size();
            // The part is cut to a whole number: 10 documents at 0.25 give the first 2. With 3
            // documents the part is 0, and all 3 are exported.
            if (share < 1) {
                const qsizetype part = qsizetype(std::trunc(double(all) * share));
                if (part > 0)
                    ids = ids.mid(0, part);
            }
            qint64 written = 0;
            const auto copyOf = [&](const db::Name& table, const QString& where, const QList<QPair<QString, QVariant>>& p) {
                db::Query q(set, QStringLiteral("select * from ") + table.sql(set.dialect()) + where);
                bindAll(q, p);
                q.exec();
                return CopyRows(q, w.file(), table);
            };
            for (const QString& id : ids) {
                // Only header rows are counted, so the log speaks of documents, whatever number of
                // lines they have.
                written += copyOf(*header, QStringLiteral(" where ID=:id"), {{QStringLiteral("id"), id}});
                if (lines)
                    copyOf(db::Name::table(set, kind + QStringLiteral("_MX")), QStringLiteral(" where ID=:id"), {{QStringLiteral("id"), id}});
                if (settlements)
                    copyOf(db::Name::table(set, kind + QStringLiteral("_JS")), QStringLiteral(" where ID=:id"), {{QStringLiteral("id"), id}});
                if (insurance)
                    copyOf(db::Name("YB_JSXX"), QStringLiteral(" where DJLX=:k and DJID=:id"),
                           {{QStringLiteral("k"), kind}, {QStringLiteral("id"), id}});
            }
            // A partial export logs both numbers, such as 2/10, so a reduced file can be
            // recognised from the log.
            if (share < 1 && written > 0)
                out.log << nameOf(t) + QStringLiteral(": 导出 ") + QString::number(written) + u'/' + QString::number(all) +
                               QStringLiteral(" 条")
                        << QString();
            else
                out.logCount(nameOf(t), written);
        }
        if (partners) {
            // A separate list without "sh", because the queries below have no such placeholder:
            // partners and cards are chosen by their date alone.
            const QList<QPair<QString, QVariant>> days{{QStringLiteral("rq1"), rangeStart(range.from)},
                                                       {QStringLiteral("rq2"), rangeEnd(range.to)}};
            for (const auto& [table, column, label] :
                 {std::tuple{db::Name("BM_WLDW"), QStringLiteral("DJRQ"), QStringLiteral("往来单位")},
                  std::tuple{db::Name("HY_CARD"), QStringLiteral("FKRQ"), QStringLiteral("会员卡")}}) {
                if (!make(table.text()))
                    return out;
                db::Query q(set, QStringLiteral("select * from ") + table.sql(set.dialect()) + QStringLiteral(" where ") + column +
                                     QStringLiteral(" between :rq1 and :rq2"));
                bindAll(q, days);
                q.exec();
                out.logCount(label, CopyRows(q, w.file(), table));
            }
        }
    } catch (const std::exception& e) {
        out.stop = Problem{QStringLiteral("导出失败！"), errorText(e)};
        return out;
    }
    // Department and range go into the manifest, so the receiving side can compare the department
    // and show the days covered.
    out.stop = w.Seal(FileHead{FileKind::BusinessData, sender.department, range.from, range.to, QDateTime::currentDateTime()},
                      sender.key);
    return out;
}

}  // namespace exchange
