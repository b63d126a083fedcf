/*
 * Writes and checks exchange files: SQLite databases with a manifest of row counts and digests,
 * closed by a keyed hash over its rows. A writer goes through Create, CreateTable, rows copied
 * into file(), then Seal, and works in a part file until the seal succeeds. A reader goes through
 * Open and Verify, and hasTable answers false until Verify has accepted the file. Both sides use
 * summarize and sealOf, so a change to the bytes either one hashes makes files written earlier
 * fail the check. CopyRows serves files and live databases alike.
 */
#include "exchange/ExchangeFile.h"

#include "base/Passwords.h"
#include "catalogue/Catalogue.h"
#include "session/AccountSetFiles.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QMessageAuthenticationCode>
#include <QtEndian>
#include <memory>
#include <openssl/evp.h>

namespace exchange {

namespace {

const QString kCaptionFailed = QStringLiteral("创建数据库失败！");
const QString kOpenFailed = QStringLiteral("数据库链接失败！");
// Seal writes this number as text and Verify accepts no other.
constexpr int kFormatVersion = 1;
// The manifest's fixed items; the tables follow from kFirstTable, the seal is the last row.
enum Item { Version = 1, Kind, Department, From, To, Made, kFirstTable = 100 };
const QString kSealItem = QStringLiteral("HMAC");
// Sorts after the table rows, which count up from 100. Verify reads in XH order and expects the
// seal in the last place.
constexpr int kSealRow = 999999;

const db::Dialect& fileDialect()
{
    static const db::Dialect d(db::Kind::SQLite);
    return d;
}

QString kindText(FileKind k) { return k == FileKind::BaseData ? QStringLiteral("BaseData") : QStringLiteral("BusinessData"); }

// A missing range is stored as an empty text, which Verify turns back into an invalid date.
QString dateText(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString(); }

// The columns of a table as the set's own GG_TB_MX has them, in XH order.
QList<::CatalogueColumn> setColumns(db::Connection& set, const QString& table)
{
    QList<::CatalogueColumn> out;
    // The order by XH fixes the column order of the file's table, and with it the order in which
    // values enter the digest.
    db::Query q(set, QStringLiteral("select MC, LX, KD, XSW, AllowNull from GG_TB_MX where TableName=:t order by XH"));
    q.bind(QStringLiteral("t"), table).exec();
    while (q.next()) {
        ::CatalogueColumn c;
        c.TableName = table;
        c.MC = q.value(0).toString();
        c.LX = q.value(1).toString();
        c.KD = q.value(2).toInt();
        c.XSW = q.value(3).toInt();
        c.AllowNull = q.value(4).toString();
        out << c;
    }
    return out;
}

// Returns an empty text on failure with the reason in 'error'; callers test the text, not the
// error.
QString tableSql(const QString& table, const QList<::CatalogueColumn>& columns, QString& error)
{
    if (!db::Name::IsPlain(table.toStdString())) {
        error = QStringLiteral("表名[") + table + QStringLiteral("]不合法");
        return {};
    }
    if (columns.isEmpty()) {
        error = QStringLiteral("数据表目录中没有表[") + table + QStringLiteral("]的字段");
        return {};
    }
    QStringList clauses, key;
    for (const ::CatalogueColumn& c : columns) {
        // A catalogued column may be named beyond ASCII (always quoted); a type never is.
        if (!db::Name::IsPlain(c.MC) || !db::Name::IsPlain(c.LX.toStdString())) {
            error = QStringLiteral("字段[") + c.MC + QStringLiteral("]不合法");
            return {};
        }
        // Only varchar and numeric get a size: varchar with KD 400 becomes varchar(255), numeric
        // with KD 18 and XSW 2 becomes numeric(18,2). SQLite does not enforce a declared varchar
        // length, so the cap cuts no text.
        QString type = c.LX;
        if (c.LX.compare(QLatin1String("varchar"), Qt::CaseInsensitive) == 0)
            type += QStringLiteral("(%1)").arg(qMin(c.KD, 255));
        else if (c.LX.compare(QLatin1String("numeric"), Qt::CaseInsensitive) == 0)
            type += QStringLiteral("(%1,%2)").arg(c.KD).arg(c.XSW);
        const QString name = fileDialect().identifier(c.MC);
        clauses << name + u' ' + type + (c.nullable() ? QStringLiteral(" null") : QStringLiteral(" not null"));
        // The columns that may not be null form the primary key: with ID and NB not null, the key
        // is (ID, NB). A table without such a column is refused below.
        if (!c.nullable())
            key << name;
    }
    if (key.isEmpty()) {
        error = QStringLiteral("表[") + table + QStringLiteral("]没有主键字段");
        return {};
    }
    // The constraint name is put in unquoted, which relies on the check of the table name at the
    // top. The table keeps SQLite's implicit rowid, by which its rows are later read and hashed.
    return QStringLiteral("create table ") + fileDialect().identifier(table) + u'(' + clauses.join(u',') +
           QStringLiteral(",constraint ") + table + QStringLiteral("_INDEX PRIMARY KEY(") + key.join(u',') + QStringLiteral("))");
}

// Every value in a form that tells types and nulls apart, for the digest: its type id, its
// length and its bytes (a null as type -1 without bytes).
void feedBytes(QByteArray& out, int type, const char* data, qsizetype size)
{
    // Twelve bytes go ahead of the value: four for the type, eight for the length, big-endian so
    // that every machine gets the same digest. The text AB gives 14 bytes in all. Without the
    // lengths, the values AB, C and A, BC would run together into the same bytes.
    char head[12];
    qToBigEndian<qint32>(type, head);
    qToBigEndian<qint64>(size, head + 4);
    out.append(head, sizeof head);
    out.append(data, size);
}

void feed(QByteArray& out, const QVariant& v)
{
    // Type -1 keeps a null apart from an empty text, which has the string type and length 0.
    if (v.isNull()) {
        feedBytes(out, -1, nullptr, 0);
        return;
    }
    // Byte arrays enter unchanged and everything else as text; the type id then keeps the number 5
    // and the text 5 apart.
    const QByteArray bytes = v.typeId() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toUtf8();
    feedBytes(out, v.typeId(), bytes.constData(), bytes.size());
}

// SHA-256 through the crypto library, which uses the processor's own instructions: a file of a few
// megabytes is hashed at every export and check.
class Sha256 {
public:
    Sha256() : ctx_(EVP_MD_CTX_new(), &EVP_MD_CTX_free)
    {
        // A throw here leaks nothing: ctx_ is already constructed, and its deleter frees the
        // context.
        if (!ctx_ || EVP_DigestInit_ex(ctx_.get(), EVP_sha256(), nullptr) != 1)
            throw db::DbError(QStringLiteral("SHA-256 unavailable"));
    }
    void add(const QByteArray& bytes)
    {
        if (EVP_DigestUpdate(ctx_.get(), bytes.constData(), size_t(bytes.size())) != 1)
            throw db::DbError(QStringLiteral("SHA-256 failed"));
    }
    QByteArray hex()
    {
        unsigned char out[EVP_MAX_MD_SIZE];
        unsigned int n = 0;
        // Finishing ends the calculation, so add must not be called after hex on the same object.
        if (EVP_DigestFinal_ex(ctx_.get(), out, &n) != 1)
            throw db::DbError(QStringLiteral("SHA-256 failed"));
        return QByteArray(reinterpret_cast<const char*>(out), int(n)).toHex();
    }

private:
    std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> ctx_;
};

// The digest of a table's rows in file order. A file holds thousands of rows: texts and whole
// numbers are fed from the file's own bytes, as their values would give them, and the hash takes
// them in large pieces (the same digest as value by value).
TableSummary summarize(db::Connection& file, const QString& table)
{
    TableSummary s{table, 0, {}};
    Sha256 h;
    QByteArray pending;
    pending.reserve(1 << 16);
    db::Query q(file, QStringLiteral("select * from ") + fileDialect().identifier(table) + QStringLiteral(" order by rowid"));
    q.exec();
    const int n = q.columnCount();
    db::Cell cell;
    while (q.next()) {
        ++s.rows;
        // Marks the start of a row in the hashed bytes.
        pending.append("\x1eR", 2);
        for (int i = 0; i < n; ++i) {
            q.read(i, cell);
            if (cell.kind == db::Cell::Null) {
                feedBytes(pending, -1, nullptr, 0);
            } else if (cell.kind == db::Cell::Text && QByteArrayView(cell.data, cell.size).isValidUtf8()) {
                // Text that is valid UTF-8 has the same bytes before and after a trip through
                // QString, so the conversion can be skipped. Invalid text would change in decoding
                // and takes the general path below.
                feedBytes(pending, QMetaType::QString, cell.data, cell.size);
            } else if (cell.kind == db::Cell::LongLong) {
                // The decimal digits are what QVariant's toString gives for the same number, so
                // this shortcut and feed agree.
                const QByteArray digits = QByteArray::number(cell.integer);
                feedBytes(pending, QMetaType::LongLong, digits.constData(), digits.size());
            } else {
                feed(pending, q.value(i));
            }
        }
        // Handed over in pieces of at least 64 KiB, checked between rows. Where the pieces are cut
        // does not affect a SHA-256 result.
        if (pending.size() >= (1 << 16)) {
            h.add(pending);
            pending.clear();
        }
    }
    // The remainder, possibly empty: a table without rows gets the digest of no input and a count
    // of 0.
    h.add(pending);
    s.digest = QString::fromLatin1(h.hex());
    return s;
}

struct ManifestRow {
    int XH = 0;
    QString MC, NR;
    qint64 SL = 0;
};

QByteArray sealOf(const QList<ManifestRow>& rows, const QString& key)
{
    // An HMAC with SHA-256 over the rows in the order given. Seal builds them with rising XH and
    // Verify reads them by XH; another order would give another seal.
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, key.toUtf8());
    for (const ManifestRow& r : rows) {
        QByteArray part;
        // Number, name, text and count of a row are all covered, so a changed row count breaks the
        // seal as surely as a changed digest.
        part += QByteArray::number(r.XH) + '\x1f' + r.MC.toUtf8() + '\x1f' + r.NR.toUtf8() + '\x1f' +
                QByteArray::number(r.SL) + '\x1e';
        // Lengths first: no two manifests give the same text.
        mac.addData(QByteArray::number(part.size()) + ':');
        mac.addData(part);
    }
    return mac.result().toHex();
}

QString errorText(const std::exception& e)
{
    if (const auto* d = dynamic_cast<const db::DbError*>(&e))
        return d->message();
    return QString::fromLocal8Bit(e.what());
}

bool hasFileTable(db::Connection& file, const QString& table)
{
    // Both names are lowered, so the table is found whatever its case.
    return db::scalar(file, QStringLiteral("select count(*) from sqlite_master where type='table' and lower(name)=lower(:t)"),
                      {{QStringLiteral("t"), table}})
               .toInt() > 0;
}

}  // namespace

namespace {
std::function<void(qint64)>& copyHook()
{
    // Empty unless a test sets it; CopyRows checks it before calling.
    static std::function<void(qint64)> hook;
    return hook;
}
}  // namespace

void SetCopyHookForTests(std::function<void(qint64)> hook) { copyHook() = std::move(hook); }

QString DamagedReason() { return QStringLiteral("文件不完整或已损坏"); }
QString ChangedReason() { return QStringLiteral("文件内容已被改动"); }
QString WrongKindReason() { return QStringLiteral("文件种类不符"); }
QString OtherStoreReason() { return QStringLiteral("不是本门店的数据文件"); }
QString VerifyFailedText() { return QStringLiteral("数据文件校验失败！"); }

std::optional<Problem> MissingKey(const QString& key)
{
    // The exports ask this before they create a file; Seal and Verify ask again, so neither works
    // with an empty key.
    if (!key.isEmpty())
        return std::nullopt;
    return Problem{QStringLiteral("[") + QString::fromLatin1(kKeySection) + QStringLiteral("] ") + QString::fromLatin1(kKeyName) +
                       QStringLiteral("还没有配置！"),
                   QStringLiteral("没有交换文件密钥，数据文件无法封存或校验")};
}

QString ExchangeTableSql(db::Connection& set, const QString& table, QString& error)
{
    return tableSql(table, setColumns(set, table), error);
}

qint64 CopyRows(db::Query& source, db::Connection& target, const db::Name& table)
{
    // The source must be executed and not yet advanced. No transaction is opened here: a caller
    // that needs all rows or none opens one on the target first.
    const QString targetTable = table.text();
    QStringList names;
    QList<int> from;
    {
        const QStringList targetColumns = target.columnsOf(targetTable);
        const int n = source.columnCount();
        // Columns are paired by name without regard to case, and names[k] belongs to source column
        // from[k]. A column found on one side only is left out, so the two tables may differ in
        // order and extent.
        for (int i = 0; i < n; ++i) {
            const QString name = source.columnName(i);
            for (const QString& t : targetColumns) {
                if (t.compare(name, Qt::CaseInsensitive) == 0 && db::Name::IsPlain(t.toStdString())) {
                    names << target.dialect().identifier(t);
                    from << i;
                    break;
                }
            }
        }
    }
    // Without a common column an empty source is still a success with 0 rows. If there are rows,
    // the exception keeps them from vanishing unnoticed.
    if (names.isEmpty()) {
        qint64 rows = 0;
        while (source.next())
            ++rows;
        if (rows > 0)
            throw db::DbError(QStringLiteral("表[") + targetTable + QStringLiteral("]没有相同的字段"));
        return 0;
    }
    // Several rows per statement, within SQLite's oldest limit of bound values.
    const int perStatement = qMax(1, 900 / int(names.size()));
    const QString head = QStringLiteral("insert into ") + table.sql(target.dialect()) + QStringLiteral(" (") + names.join(u',') +
                         QStringLiteral(") values ");
    // Writes one group of placeholders per row: two rows of two columns give
    // (:v0_0,:v0_1),(:v1_0,:v1_1). The binding in flush uses the same numbering.
    const auto statement = [&](int rows) {
        QStringList tuples;
        for (int r = 0; r < rows; ++r) {
            QStringList marks;
            for (int c = 0; c < names.size(); ++c)
                marks << QStringLiteral(":v%1_%2").arg(r).arg(c);
            tuples << u'(' + marks.join(u',') + u')';
        }
        return head + tuples.join(u',');
    };
    QList<QVariantList> pending;
    qint64 written = 0;
    // The statement is built for the rows actually waiting, so a short last batch fits as well.
    // With 12 columns a batch is 900 / 12 = 75 rows, and 160 rows go out as 75, 75 and 10.
    const auto flush = [&] {
        if (pending.isEmpty())
            return;
        db::Query ins(target, statement(int(pending.size())));
        for (int r = 0; r < pending.size(); ++r)
            for (int c = 0; c < names.size(); ++c)
                ins.bind(QStringLiteral("v%1_%2").arg(r).arg(c), pending[r][c]);
        ins.exec();
        written += pending.size();
        pending.clear();
        if (copyHook())
            copyHook()(written);
    };
    while (source.next()) {
        QVariantList row;
        row.reserve(from.size());
        for (int i : from)
            row << source.value(i);
        pending << row;
        if (pending.size() == perStatement)
            flush();
    }
    // Writes what is left below a full batch; with nothing waiting it does nothing.
    flush();
    return written;
}

ExchangeWriter::ExchangeWriter(QString fileName) : fileName_(std::move(fileName)) {}

ExchangeWriter::~ExchangeWriter()
{
    // After a successful Seal the part file has already taken its final name. Otherwise it is
    // unfinished and goes, with any side files SQLite left beside it.
    if (sealed_)
        return;
    // Closed first, because some platforms do not remove a file that is still open.
    file_.close();
    for (const QString& f : {partName(), partName() + QStringLiteral("-journal"), partName() + QStringLiteral("-wal"),
                             partName() + QStringLiteral("-shm")})
        QFile::remove(f);
}

std::optional<Problem> ExchangeWriter::Create()
{
    // Resets everything, so the same writer can start again after an earlier attempt.
    file_.close();
    tables_.clear();
    sealed_ = false;
    try {
        // A part file left by an interrupted run would otherwise bring its old tables along.
        QFile::remove(partName());
        // Owner-only before a row is in it.
        QFile made(partName());
        if (!made.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw db::DbError(made.errorString());
        made.close();
        QFile::setPermissions(partName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        db::ConnectParams p;
        p.kind = db::Kind::SQLite;
        p.file = partName();
        file_.open(p);
        // One file, without a journal beside it, once closed.
        file_.execute(QStringLiteral("PRAGMA journal_mode=DELETE"));
    } catch (const std::exception& e) {
        file_.close();
        QFile::remove(partName());
        return Problem{kCaptionFailed, errorText(e)};
    }
    return std::nullopt;
}

bool ExchangeWriter::hasTable(const QString& table) const { return tables_.contains(table, Qt::CaseInsensitive); }

std::optional<Problem> ExchangeWriter::CreateTable(db::Connection& set, const QString& table)
{
    const QString failed = QStringLiteral("创建") + table + QStringLiteral("失败！");
    try {
        QString error;
        const QString sql = ExchangeTableSql(set, table, error);
        if (sql.isEmpty())
            return Problem{failed, error};
        file_.execute(sql);
        // Noted only after the table exists, because Seal reads every name in this list. The order
        // of creation becomes the order in the manifest.
        tables_ << table;
    } catch (const std::exception& e) {
        return Problem{failed, errorText(e)};
    }
    return std::nullopt;
}

std::optional<Problem> ExchangeWriter::Seal(const FileHead& head, const QString& key)
{
    if (std::optional<Problem> p = MissingKey(key))
        return p;
    try {
        QString error;
        const QString manifest = QString::fromLatin1(kManifestTable);
        // The manifest's columns come from the built-in catalogue, while data tables follow the
        // set's own. The manifest is not in tables_ and gets no digest; the seal covers its rows
        // instead.
        const QString sql = tableSql(manifest, Catalogue::builtIn().columns(manifest), error);
        if (sql.isEmpty())
            throw db::DbError(error);
        file_.execute(sql);
        QList<ManifestRow> rows{
            {Version, QStringLiteral("Version"), QString::number(kFormatVersion), 0},
            {Kind, QStringLiteral("Kind"), kindText(head.kind), 0},
            {Department, QStringLiteral("Department"), head.department, 0},
            {From, QStringLiteral("From"), dateText(head.from), 0},
            {To, QStringLiteral("To"), dateText(head.to), 0},
            {Made, QStringLiteral("Made"), head.made.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")), 0},
        };
        // Tables are numbered in order of creation: the first gets 100, the second 101.
        int xh = kFirstTable;
        for (const QString& t : tables_) {
            const TableSummary s = summarize(file_, t);
            rows << ManifestRow{xh++, t, s.digest, s.rows};
        }
        // Calculated before its own row is added. Verify takes that row off again before it
        // repeats the calculation.
        const QString seal = QString::fromLatin1(sealOf(rows, key));
        rows << ManifestRow{kSealRow, kSealItem, seal, 0};
        {
            // The block ends the statement and the transaction before the file is closed.
            db::Transaction t(file_);
            db::Query ins(file_, QStringLiteral("insert into ") + manifest + QStringLiteral(" (XH, MC, NR, SL) values (:xh, :mc, :nr, :sl)"));
            for (const ManifestRow& r : rows)
                ins.bind(QStringLiteral("xh"), r.XH).bind(QStringLiteral("mc"), r.MC).bind(QStringLiteral("nr"), r.NR)
                    .bind(QStringLiteral("sl"), r.SL).exec();
            t.commit();
        }
        file_.close();
        QString why;
        // Until this succeeds, a file already standing under the final name is not touched. On
        // failure sealed_ stays false, and the destructor removes the part file.
        if (!AccountSetFiles::AtomicReplace(partName(), fileName_, why))
            throw db::DbError(why);
        QFile::setPermissions(fileName_, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        sealed_ = true;
    } catch (const std::exception& e) {
        return Problem{kCaptionFailed, errorText(e)};
    }
    return std::nullopt;
}

std::optional<Problem> ExchangeReader::Open(const QString& fileName)
{
    // Opening checks only that the file exists and can be opened, read-only. An earlier
    // verification no longer counts, so hasTable answers false until Verify has run again.
    file_.close();
    verified_ = false;
    tables_.clear();
    try {
        if (!QFileInfo(fileName).isFile())
            throw db::DbError(QStringLiteral("文件[") + fileName + QStringLiteral("]不存在"));
        db::ConnectParams p;
        p.kind = db::Kind::SQLite;
        p.file = fileName;
        p.readOnly = true;
        file_.open(p);
    } catch (const std::exception& e) {
        file_.close();
        return Problem{kOpenFailed, errorText(e)};
    }
    return std::nullopt;
}

bool ExchangeReader::hasTable(const QString& table) const
{
    if (!verified_)
        return false;
    for (const TableSummary& s : tables_)
        if (s.table.compare(table, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

std::optional<Problem> ExchangeReader::Verify(FileKind kind, const QString& key, const std::optional<QString>& department)
{
    // The checks go from the outside in: database structure, manifest, seal, head items, then the
    // tables. Values from the manifest are used only after its seal has matched.
    verified_ = false;
    tables_.clear();
    if (std::optional<Problem> p = MissingKey(key))
        return p;
    const auto refused = [](const QString& reason) { return Problem{VerifyFailedText(), reason}; };
    QList<ManifestRow> rows;
    try {
        // SQLite answers with the single text "ok" when it finds nothing wrong; any other answer
        // is a damaged file.
        if (db::scalar(file_, QStringLiteral("PRAGMA integrity_check")).toString() != QLatin1String("ok"))
            return refused(DamagedReason());
        const QString manifest = QString::fromLatin1(kManifestTable);
        if (!hasFileTable(file_, manifest))
            return refused(DamagedReason());
        db::Query q(file_, QStringLiteral("select XH, MC, NR, SL from ") + manifest + QStringLiteral(" order by XH"));
        q.exec();
        while (q.next())
            rows << ManifestRow{q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(), q.value(3).toLongLong()};
    } catch (const std::exception&) {
        return refused(DamagedReason());
    }
    // A manifest that is empty or does not end with the seal row cannot be checked and counts as
    // damaged.
    if (rows.isEmpty() || rows.last().XH != kSealRow || rows.last().MC != kSealItem)
        return refused(DamagedReason());
    const ManifestRow seal = rows.takeLast();
    const QByteArray expected = sealOf(rows, key);
    // A different key and an altered manifest look the same here, and both give the "changed"
    // reason.
    if (!Passwords::SameBytes(expected, seal.NR.toLatin1()))
        return refused(ChangedReason());
    QHash<int, QString> items;
    for (const ManifestRow& r : rows) {
        // Numbers below 100 are head items, the rest are tables, for which MC is the name, SL the
        // row count and NR the digest.
        if (r.XH < kFirstTable)
            items.insert(r.XH, r.NR);
        else
            tables_ << TableSummary{r.MC, r.SL, r.NR};
    }
    // An item missing from the manifest reads as an empty text and is refused by these
    // comparisons.
    if (items.value(Version) != QString::number(kFormatVersion))
        return refused(DamagedReason());
    if (items.value(Kind) != kindText(kind))
        return refused(WrongKindReason());
    // Compared only when the caller passes a department; without one, a file from any department
    // is accepted.
    if (department && items.value(Department) != *department)
        return refused(OtherStoreReason());
    try {
        // Every table of the file is one the manifest counts.
        db::Query names(file_, QStringLiteral("select name from sqlite_master where type='table'"));
        names.exec();
        while (names.next()) {
            const QString name = names.value(0).toString();
            if (name.compare(QLatin1String(kManifestTable), Qt::CaseInsensitive) == 0)
                continue;
            // The check runs in both directions: here a table the manifest does not list is
            // refused, and the next loop refuses a listed table that the file lacks.
            bool listed = false;
            for (const TableSummary& s : tables_)
                listed = listed || s.table.compare(name, Qt::CaseInsensitive) == 0;
            if (!listed)
                return refused(ChangedReason());
        }
        for (const TableSummary& s : tables_) {
            if (!db::Name::IsPlain(s.table.toStdString()) || !hasFileTable(file_, s.table))
                return refused(DamagedReason());
            const TableSummary now = summarize(file_, s.table);
            // The count is compared first to choose the reason. If the manifest says 120 and 119
            // rows are found, the file is damaged; 120 rows with one altered value mean it was
            // changed.
            if (now.rows != s.rows)
                return refused(DamagedReason());
            if (now.digest != s.digest)
                return refused(ChangedReason());
        }
    } catch (const std::exception&) {
        return refused(DamagedReason());
    }
    head_.kind = kind;
    head_.department = items.value(Department);
    head_.from = QDate::fromString(items.value(From), QStringLiteral("yyyy-MM-dd"));
    head_.to = QDate::fromString(items.value(To), QStringLiteral("yyyy-MM-dd"));
    head_.made = QDateTime::fromString(items.value(Made), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    // Set last: a refusal on the way may leave names in tables_, but hasTable looks at this flag
    // before it looks at them.
    verified_ = true;
    return std::nullopt;
}

}  // namespace exchange
