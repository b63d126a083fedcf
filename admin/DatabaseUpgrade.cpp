#include "DatabaseUpgrade.h"

#include "catalogue/AccountSetBuilder.h"
#include "AccountSetMaintenance.h"
#include "app/NavigatorForm.h"
#include "UserManagerForm.h"
#include "session/DMForm.h"
#include "docs/DataUtils.h"
#include "docs/DocumentHelpers.h"
#include "db/StockMark.h"
#include "ui/HotKeys.h"

#include <QDir>
#include <QFile>

#include <QMap>
#include <QRegularExpression>
#include <optional>

namespace DatabaseUpgrade {

namespace {

const QString kTarget = QStringLiteral("Ver26.0813");

struct ColumnInfo {
    QString type;  // as declared (SQLite) or the server's data type
    int width = 0;  // text columns
    bool key = false;
};

bool isPg(const db::Connection& c) { return c.kind() == db::Kind::PostgreSQL; }

bool tableExists(db::Connection& c, const QString& table)
{
    return AccountSetMaintenance::TableExists(c, table);
}

// The table's columns by upper-case name.
QMap<QString, ColumnInfo> columnsOf(db::Connection& c, const QString& table)
{
    QMap<QString, ColumnInfo> out;
    if (isPg(c)) {
        db::Query q(c, QStringLiteral("SELECT column_name, data_type, coalesce(character_maximum_length,0) FROM information_schema.columns "
                                      "WHERE table_schema=current_schema() AND table_name=lower(:t)"));
        q.bind(QStringLiteral("t"), table).exec();
        while (q.next())
            out.insert(q.value(0).toString().toUpper(), {q.value(1).toString(), q.value(2).toInt(), false});
        db::Query k(c, QStringLiteral("SELECT a.attname FROM pg_index i JOIN pg_attribute a ON a.attrelid=i.indrelid "
                                      "AND a.attnum = ANY(i.indkey) WHERE i.indisprimary AND i.indrelid=to_regclass(lower(:t))"));
        k.bind(QStringLiteral("t"), table).exec();
        while (k.next())
            out[k.value(0).toString().toUpper()].key = true;
        return out;
    }
    static const QRegularExpression width(QStringLiteral("^\\s*varchar\\s*\\((\\d+)\\)"), QRegularExpression::CaseInsensitiveOption);
    db::Query q(c, QStringLiteral("SELECT name, type, pk FROM pragma_table_info(:t)"));
    q.bind(QStringLiteral("t"), table).exec();
    while (q.next()) {
        const QString type = q.value(1).toString();
        const QRegularExpressionMatch m = width.match(type);
        out.insert(q.value(0).toString().toUpper(), {type, m.hasMatch() ? m.captured(1).toInt() : 0, q.value(2).toInt() > 0});
    }
    return out;
}

QStringList catalogueKeys(const Catalogue& cat, const QString& table)
{
    QStringList keys;
    for (const CatalogueColumn& c : cat.columns(table))
        if (!c.nullable())
            keys << c.MC.toUpper();
    return keys;
}

bool keyDiffers(const Catalogue& cat, const QString& table, const QMap<QString, ColumnInfo>& cols)
{
    QStringList have;
    for (auto it = cols.begin(); it != cols.end(); ++it)
        if (it->key)
            have << it.key();
    QStringList want = catalogueKeys(cat, table);
    have.sort();
    want.sort();
    return have != want;
}

// What a key column gets in rows that had no such column.
QString fillOf(const CatalogueColumn& c, db::Kind kind)
{
    if (c.LX == QLatin1String("varchar"))
        return QStringLiteral("''");
    if (c.LX == QLatin1String("datetime"))
        return db::Dialect(kind).now();
    return QStringLiteral("0");
}

void runSupport(db::Connection& c, const Catalogue& cat, const QString& table)
{
    for (const QString& s : AccountSetBuilder::BuildSupportSql(cat, table, c.kind()))
        c.execute(s);
}

// SQLite: the table made again from the catalogue (columns the catalogue lacks kept as they are),
// its rows copied over, the rounding and date triggers made anew for every column.
void rebuildSqliteTable(db::Connection& c, const Catalogue& cat, const QString& table)
{
    const db::Dialect& d = c.dialect();
    const db::Name name = cat.nameOf(table);
    const QMap<QString, ColumnInfo> have = columnsOf(c, table);
    QStringList triggers;
    {
        db::Query q(c, QStringLiteral("SELECT name FROM sqlite_master WHERE type='trigger' AND lower(tbl_name)=lower(:t)"));
        q.bind(QStringLiteral("t"), table).exec();
        while (q.next())
            triggers << q.value(0).toString();
    }
    for (const QString& t : triggers) {
        // Trigger names are ours: the table's name and a fixed suffix.
        if (!db::Name::IsPlain(t))
            throw db::DbError(QStringLiteral("触发器名称不合法：") + t);
        c.execute(QStringLiteral("DROP TRIGGER ") + t);
    }
    const QString aside = name.text() + QStringLiteral("__UPG");
    c.execute(QStringLiteral("ALTER TABLE ") + name.sql(d) + QStringLiteral(" RENAME TO ") + aside);
    QString create = AccountSetBuilder::BuildCreateTableSql(cat, table, c.kind());
    QStringList extra, targets, sources;
    for (auto it = have.begin(); it != have.end(); ++it) {
        if (cat.column(table, it.key()))
            continue;
        // A column of the installation's own (CMFB, C1 …): found in the set, spliced as it is, so
        // only a plain ASCII name passes.
        if (!db::Name::IsPlain(it.key().toStdString()))
            throw db::DbError(QStringLiteral("字段名称不合法：") + it.key());
        extra << it.key() + u' ' + it->type;
        targets << it.key();
        sources << it.key();
    }
    if (!extra.isEmpty())
        create.insert(create.lastIndexOf(QStringLiteral("constraint ")), extra.join(u',') + u',');
    c.execute(create);
    runSupport(c, cat, table);
    for (const CatalogueColumn& col : cat.columns(table)) {
        const QString n = cat.nameOf(table, col.MC).sql(d);
        if (have.contains(col.MC.toUpper())) {
            targets << n;
            sources << n;
        } else if (!col.nullable()) {
            targets << n;
            sources << fillOf(col, c.kind());
        }
    }
    c.execute(QStringLiteral("INSERT INTO ") + name.sql(d) + u'(' + targets.join(u',') + QStringLiteral(") SELECT ") +
              sources.join(u',') + QStringLiteral(" FROM ") + aside);
    c.execute(QStringLiteral("DROP TABLE ") + aside);
}

// PostgreSQL: the key columns not null and the primary key the catalogue's.
void rekeyPg(db::Connection& c, const Catalogue& cat, const QString& table)
{
    const db::Dialect& d = c.dialect();
    const db::Name name = cat.nameOf(table);
    QStringList keys;
    for (const CatalogueColumn& col : cat.columns(table)) {
        if (col.nullable())
            continue;
        const QString n = cat.nameOf(table, col.MC).sql(d);
        c.execute(QStringLiteral("ALTER TABLE ") + name.sql(d) + QStringLiteral(" ALTER COLUMN ") + n + QStringLiteral(" SET NOT NULL"));
        keys << n;
    }
    c.execute(QStringLiteral("ALTER TABLE ") + name.sql(d) + QStringLiteral(" DROP CONSTRAINT IF EXISTS ") + name.text() +
              QStringLiteral("_INDEX"));
    c.execute(QStringLiteral("ALTER TABLE ") + name.sql(d) + QStringLiteral(" ADD CONSTRAINT ") + name.text() +
              QStringLiteral("_INDEX PRIMARY KEY(") + keys.join(u',') + u')');
}

// The table's key brought to the catalogue's when it differs.
void ensureKey(db::Connection& c, const Catalogue& cat, const QString& table)
{
    if (!keyDiffers(cat, table, columnsOf(c, table)))
        return;
    if (isPg(c))
        rekeyPg(c, cat, table);
    else
        rebuildSqliteTable(c, cat, table);
}

// A nullable column the table lacks, added as the catalogue has it but allowing nulls.
void addColumnIfMissing(db::Connection& c, const Catalogue& cat, const QString& table, const QString& column)
{
    if (columnsOf(c, table).contains(column.toUpper()))
        return;
    const CatalogueColumn* col = cat.column(table, column);
    if (!col)
        return;
    CatalogueColumn open = *col;
    open.AllowNull = QStringLiteral("T");
    open.MR.clear();
    c.execute(QStringLiteral("ALTER TABLE ") + cat.nameOf(table).sql(c.dialect()) + QStringLiteral(" ADD ") +
              AccountSetBuilder::BuildColumnSql(cat, table, open, c.kind()));
}

void widenPg(db::Connection& c, const Catalogue& cat, const QString& table, const QString& column, int width)
{
    c.execute(QStringLiteral("ALTER TABLE ") + cat.nameOf(table).sql(c.dialect()) + QStringLiteral(" ALTER COLUMN ") +
              cat.nameOf(table, column).sql(c.dialect()) + QStringLiteral(" TYPE varchar(%1)").arg(width));
}

void createTable(db::Connection& c, const Catalogue& cat, const QString& table)
{
    c.execute(AccountSetBuilder::BuildCreateTableSql(cat, table, c.kind()));
    runSupport(c, cat, table);
}

void upgradeTable(db::Connection& c, const Catalogue& cat, AccountSetBuilder& builder, const QString& table)
{
    if (!tableExists(c, table)) {
        createTable(c, cat, table);
        if (!AccountSetBuilder::DemonstrationOnlyTables().contains(table, Qt::CaseInsensitive))
            builder.LoadTableBaseData(table, false);
        return;
    }
    const QMap<QString, ColumnInfo> have = columnsOf(c, table);
    bool changed = false;
    for (const CatalogueColumn& col : cat.columns(table)) {
        const auto it = have.constFind(col.MC.toUpper());
        if (it == have.constEnd()) {
            changed = true;
            if (!isPg(c))
                continue;  // the rebuild below adds it
            const QString t = cat.nameOf(table).sql(c.dialect());
            if (col.nullable()) {
                c.execute(QStringLiteral("ALTER TABLE ") + t + QStringLiteral(" ADD ") +
                          AccountSetBuilder::BuildColumnSql(cat, table, col, c.kind()));
            } else {
                const QString n = cat.nameOf(table, col.MC).sql(c.dialect());
                c.execute(QStringLiteral("ALTER TABLE ") + t + QStringLiteral(" ADD ") +
                          AccountSetBuilder::BuildColumnSql(cat, table, col, c.kind()) + QStringLiteral(" DEFAULT ") +
                          fillOf(col, c.kind()));
                c.execute(QStringLiteral("ALTER TABLE ") + t + QStringLiteral(" ALTER COLUMN ") + n + QStringLiteral(" DROP DEFAULT"));
            }
        } else if (col.LX == QLatin1String("varchar") && it->width > 0 && it->width < col.KD) {
            changed = true;
            if (isPg(c))
                widenPg(c, cat, table, col.MC, col.KD);
        }
    }
    if (!isPg(c)) {
        if (changed || keyDiffers(cat, table, have))
            rebuildSqliteTable(c, cat, table);
    } else {
        ensureKey(c, cat, table);
    }
    if (!AccountSetBuilder::DemonstrationOnlyTables().contains(table, Qt::CaseInsensitive))
        builder.LoadTableBaseData(table, true);
}

// On a server set with logins, what the upgrade made is granted to their group as the rest of the
// set is (the administrator's default rights do not cover tables another administrator makes).
void grantToLogins(db::Connection& c)
{
    if (isPg(c) && DatabaseLogins::IsAdministrator(c) && DatabaseLogins::HasLoginGroup(c))
        DatabaseLogins::GrantLoginRights(c);
}

void stamp(db::Connection& c, const QString& tag)
{
    // Only forward, and only a tag of ours: any other text was put there by someone else.
    db::exec(c, QStringLiteral("UPDATE GG_XTBL SET SoftVersion=:tag WHERE SoftVersion IS NULL OR "
                               "(SoftVersion LIKE 'Ver%' AND SoftVersion<:tag2)"),
             {{QStringLiteral("tag"), tag}, {QStringLiteral("tag2"), tag}});
}

bool hasColumns(db::Connection& c, const QString& table, const QStringList& columns)
{
    if (!tableExists(c, table))
        return false;
    const QMap<QString, ColumnInfo> have = columnsOf(c, table);
    for (const QString& col : columns)
        if (!have.contains(col.toUpper()))
            return false;
    return true;
}

// ---- the version steps ----

void step3NameWidths(db::Connection& c, const Catalogue& cat)
{
    // SQLite does not hold texts to their width; the catalogue step brings the declared one.
    if (!isPg(c))
        return;
    static const char* const kColumns[] = {"CZYMC", "JBRMC", "ZDR", "SHR", "JBR", "GBR", "QRR", "QDR", "YSR"};
    for (const CatalogueColumn& col : cat.allColumns()) {
        bool named = false;
        for (const char* n : kColumns)
            named = named || col.MC.compare(QLatin1String(n), Qt::CaseInsensitive) == 0;
        if (!named || !tableExists(c, col.TableName))
            continue;
        const QMap<QString, ColumnInfo> have = columnsOf(c, col.TableName);
        const auto it = have.constFind(col.MC.toUpper());
        if (it != have.constEnd() && it->width > 0 && it->width < 20)
            widenPg(c, cat, col.TableName, col.MC, qMax(20, col.KD));
    }
}

void step5Pictures(db::Connection& c, const Catalogue& cat)
{
    // The pictures of customers, first-time suppliers and acceptance lines moved into tables of their own.
    struct Move {
        const char* from;
        const char* to;
        QStringList sourceKeys, targetKeys;  // pairwise
    };
    const Move moves[] = {{"GSP_Customer", "GSP_CustomerPic", {QStringLiteral("DWBM")}, {QStringLiteral("ID")}},
                          {"GSP_FirstEnterprise", "GSP_FirstEnterprisePic", {QStringLiteral("DWBM")}, {QStringLiteral("ID")}},
                          {"YSD_MX", "YSD_TP", {QStringLiteral("ID"), QStringLiteral("XH")}, {QStringLiteral("ID"), QStringLiteral("SN")}}};
    for (const Move& m : moves) {
        const QString source = QString::fromLatin1(m.from), target = QString::fromLatin1(m.to);
        if (!cat.table(target) || !cat.table(source) || !hasColumns(c, source, m.sourceKeys))
            continue;
        if (!tableExists(c, target))
            createTable(c, cat, target);
        const QMap<QString, ColumnInfo> have = columnsOf(c, source);
        QStringList pictures;
        for (const CatalogueColumn& col : cat.columns(target))
            if (col.MC.startsWith(QLatin1String("PIC")) && have.contains(col.MC.toUpper()))
                pictures << col.MC;
        if (pictures.isEmpty())
            continue;  // the source no longer carries pictures: nothing to move
        const db::Dialect& d = c.dialect();
        QStringList into, picked, same;
        for (int k = 0; k < m.targetKeys.size(); ++k) {
            const QString t = cat.nameOf(target, m.targetKeys[k]).sql(d);
            into << t;
            picked << QStringLiteral("s.") + m.sourceKeys[k];
            same << QStringLiteral("p.") + t + QStringLiteral("=s.") + m.sourceKeys[k];
        }
        for (const QString& p : pictures) {
            into << cat.nameOf(target, p).sql(d);
            picked << QStringLiteral("s.") + p;  // the source's column of the same name, found above
        }
        c.execute(QStringLiteral("INSERT INTO ") + cat.nameOf(target).sql(d) + u'(' + into.join(u',') + QStringLiteral(") SELECT ") +
                  picked.join(u',') + QStringLiteral(" FROM ") + cat.nameOf(source).sql(d) + QStringLiteral(" s WHERE NOT EXISTS (SELECT 1 FROM ") +
                  cat.nameOf(target).sql(d) + QStringLiteral(" p WHERE ") + same.join(QStringLiteral(" AND ")) + u')');
    }
}

void step7TraceNumbers(db::Connection& c, const Catalogue& cat)
{
    const QString table = QStringLiteral("JG_JGDTB");
    if (!cat.column(table, QStringLiteral("NB")) || !tableExists(c, table))
        return;
    addColumnIfMissing(c, cat, table, QStringLiteral("NB"));
    c.execute(QStringLiteral("UPDATE JG_JGDTB SET NB=1 WHERE NB IS NULL"));
    ensureKey(c, cat, table);
}

void step10ReceiptBatches(db::Connection& c, const Catalogue& cat)
{
    // Every line table's batch text as wide as the stock table's.
    for (const CatalogueColumn& col : cat.allColumns()) {
        if (col.MC.compare(QLatin1String("RKPH"), Qt::CaseInsensitive) != 0 ||
            col.TableName.compare(QLatin1String("KC_KCDTB"), Qt::CaseInsensitive) == 0 || !tableExists(c, col.TableName) || !isPg(c))
            continue;
        const QMap<QString, ColumnInfo> have = columnsOf(c, col.TableName);
        const auto it = have.constFind(QStringLiteral("RKPH"));
        if (it != have.constEnd() && it->width > 0 && it->width < 255)
            widenPg(c, cat, col.TableName, col.MC, qMax(255, col.KD));
    }
    const QString stock = QStringLiteral("KC_KCDTB");
    if (cat.column(stock, QStringLiteral("RKPH")) && tableExists(c, stock))
        addColumnIfMissing(c, cat, stock, QStringLiteral("RKPH"));
    // Fill first, then not null and the key: the other order leaves the stock table keyless.
    static const char* const kFilled[] = {"KC_KCDTB", "RKD_MX", "THD_MX", "BSD_MX", "BYD_MX", "DBD_MX", "PDD_MX",
                                          "XSD_MX", "XTD_MX", "CLD_ZB", "CLD_MX", "ASS_ZB", "ASS_MX"};
    const QString batch = QStringLiteral("coalesce(YPBM,'')||'-'||coalesce(SCPH,'')");
    for (const char* t : kFilled) {
        const QString table = QString::fromLatin1(t);
        if (!cat.table(table) || !hasColumns(c, table, {QStringLiteral("RKPH"), QStringLiteral("YPBM"), QStringLiteral("SCPH")}))
            continue;
        c.execute(QStringLiteral("UPDATE ") + cat.nameOf(table).sql(c.dialect()) + QStringLiteral(" SET RKPH=") + batch +
                  QStringLiteral(" WHERE RKPH IS NULL OR RKPH=''"));
    }
    if (cat.column(stock, QStringLiteral("RKPH")) && tableExists(c, stock))
        ensureKey(c, cat, stock);
}

struct VersionStep {
    int number;
    const char* tag;
    void (*run)(db::Connection&, const Catalogue&);
};

// Steps 4 and 6 made tables (CZD_ZB, BL_MBXX) this program does not have: they stamp only.
void nothing(db::Connection&, const Catalogue&) {}

const VersionStep kSteps[] = {
    {3, "Ver18.0517", step3NameWidths}, {4, "Ver19.1029", nothing},           {5, "Ver20.0423", step5Pictures},
    {6, "Ver21.1023", nothing},         {7, "Ver25.0501", step7TraceNumbers}, {10, "Ver25.0915", step10ReceiptBatches},
};

void writeLog(Context& ctx, const QString& content)
{
    try {
        db::exec(ctx.set,
                 QStringLiteral("INSERT INTO GG_LOG (ID, LOGIN_TIME, BM, MC, CONTENT, COMPUTER_NAME) VALUES (:id, :t, :bm, :mc, :c, :pc)"),
                 {{QStringLiteral("id"), TFormDM::NewLogId()},
                  {QStringLiteral("t"), QDateTime::currentDateTime()},
                  {QStringLiteral("bm"), ctx.operatorCode},
                  {QStringLiteral("mc"), ctx.operatorName},
                  {QStringLiteral("c"), content.left(255)},
                  {QStringLiteral("pc"), ctx.computerName}});
    } catch (const db::DbError&) {
        // The log must never fail the run it records.
    }
}

}  // namespace

QString TargetVersion() { return kTarget; }

bool VersionBefore(const QString& version, const QString& tag)
{
    return version.isEmpty() || version.compare(tag, Qt::CaseSensitive) < 0;
}

QList<ScriptLine> ParseScript(const QString& text, Section& section)
{
    QList<ScriptLine> out;
    static const QRegularExpression dbo(QStringLiteral("dbo\\."), QRegularExpression::CaseInsensitiveOption);
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1String("--")) || line.startsWith(QLatin1String("//")))
            continue;
        if (line.compare(QLatin1String("[ZT]"), Qt::CaseInsensitive) == 0) {
            section = Section::ZT;
            continue;
        }
        if (line.compare(QLatin1String("[DB]"), Qt::CaseInsensitive) == 0) {
            section = Section::DB;
            continue;
        }
        const QRegularExpressionMatch m = dbo.match(line);
        if (m.hasMatch())
            line.remove(m.capturedStart(), m.capturedLength());
        out << ScriptLine{section, line, i + 1};
    }
    return out;
}

QStringList BuiltInScripts()
{
    return {
        QStringLiteral("-- 标准账套名称\n[ZT]\n"
                       "update GG_ZT set MC='我的账套' where MC='我的帐套'\n"
                       "update GG_ZT set MC='演示账套' where MC='演示帐套'\n"
                       "update GG_ZT set MC='联网账套' where MC='联网帐套'\n"),
        QStringLiteral("-- 其它权限\n[DB]\n"
                       "insert into GG_QX (BM,MC,ZJF) select '1B','编辑药品编码权','YPBMTZ' where not exists "
                       "(select 1 from GG_QX where ZJF='YPBMTZ')\n"),
        QStringLiteral("-- 备用\n"),
    };
}

bool UnpackNavigator(const QString& programFolder)
{
    NavigatorArchiveInit();
    const QDir folder(programFolder);
    const QString zip = folder.filePath(QStringLiteral("temp.zip"));
    if (!SaveResourceToFile(QStringLiteral("MyRes"), QStringLiteral("Navigator"), zip))
        return false;
    // The wholesale pages follow the same scheme: the same set serves both.
    const bool ok = UnzipFile(zip, folder.filePath(QStringLiteral("Navigator"))) &&
                    UnzipFile(zip, folder.filePath(QStringLiteral("WholeSale")));
    QFile::remove(zip);  // a file that stays is harmless
    return ok;
}

QString ReadVersion(db::Connection& set)
{
    try {
        return db::scalar(set, QStringLiteral("SELECT SoftVersion FROM GG_XTBL")).toString();
    } catch (const db::DbError&) {
        return {};  // no options table yet: as old as can be
    }
}

QString Result::message() const
{
    if (ok)
        return QStringLiteral("账套升级成功！");
    return QStringLiteral("账套升级失败！") + (failedStep.isEmpty() ? QString() : QStringLiteral("[") + failedStep + u']') +
           QStringLiteral("原因：") + reason;
}

namespace {

// An index's key and carried columns, lower case; an expression as "".
struct IndexColumns {
    QStringList keys, included;
    bool operator==(const IndexColumns&) const = default;
};

IndexColumns wantedColumns(const AccountSetBuilder::IndexParts& parts)
{
    const auto column = [](const QString& item) {
        return item.startsWith(u'(') ? QString() : item.section(u' ', 0, 0).toLower();
    };
    IndexColumns c;
    for (const QString& item : parts.keys)
        c.keys << column(item);
    for (const QString& item : parts.included)
        c.included << column(item);
    return c;
}

// The columns of the set's index of that name, or none when it has no such index.
std::optional<IndexColumns> builtIndexColumns(db::Connection& set, const QString& name)
{
    IndexColumns c;
    bool found = false;
    if (isPg(set)) {
        db::Query q(set, QStringLiteral(
                             "SELECT a.attname, k.ord <= i.indnkeyatts FROM pg_index i "
                             "JOIN pg_class x ON x.oid = i.indexrelid "
                             "JOIN pg_namespace n ON n.oid = x.relnamespace AND n.nspname = current_schema() "
                             "CROSS JOIN LATERAL unnest(CAST(i.indkey AS int2[])) WITH ORDINALITY AS k(attnum, ord) "
                             "LEFT JOIN pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = k.attnum "
                             "WHERE x.relname = :n ORDER BY k.ord"));
        q.bind(QStringLiteral("n"), name.toLower()).exec();
        while (q.next()) {
            found = true;
            (q.value(1).toBool() ? c.keys : c.included) << q.value(0).toString().toLower();
        }
    } else {
        // Key entries only; an expression has no name.
        db::Query q(set, QStringLiteral("SELECT name FROM pragma_index_xinfo(:n) WHERE key = 1 ORDER BY seqno"));
        q.bind(QStringLiteral("n"), name).exec();
        while (q.next()) {
            found = true;
            c.keys << q.value(0).toString().toLower();
        }
    }
    if (!found)
        return std::nullopt;
    return c;
}

// A stored hot key answers every kind its shipped row does: each kind of the shipped range the
// stored one lacks is appended. The editor changes keys, never ranges, so the rest of the row
// (an operator's key) stays as it is.
void addShippedHotKeyKinds(db::Connection& set, const Catalogue& cat)
{
    const QString table = QStringLiteral("GG_KEY_HOT");
    const std::optional<TsvTable> shipped = cat.baseData(table);
    if (!shipped || !cat.column(table, QStringLiteral("RANGE")) || !tableExists(set, table))
        return;
    const QString name = cat.nameOf(table).sql(set.dialect());
    const QString range = cat.nameOf(table, QStringLiteral("RANGE")).sql(set.dialect());
    QMap<int, QString> stored;
    db::Query q(set, QStringLiteral("SELECT XH, ") + range + QStringLiteral(" FROM ") + name);
    q.exec();
    while (q.next())
        stored.insert(q.value(0).toInt(), q.value(1).toString());
    for (int r = 0; r < shipped->rows.size(); ++r) {
        const auto it = stored.constFind(shipped->text(r, QStringLiteral("XH")).toInt());
        if (it == stored.constEnd())
            continue;
        QString merged = *it;
        for (const QString& kind : shipped->text(r, QStringLiteral("RANGE")).split(u',', Qt::SkipEmptyParts)) {
            if (HotKeys::RangeContains(merged, kind.trimmed()))
                continue;
            if (!merged.isEmpty() && !merged.endsWith(u','))
                merged += u',';
            merged += kind.trimmed() + u',';
        }
        if (merged != *it)
            db::exec(set, QStringLiteral("UPDATE ") + name + QStringLiteral(" SET ") + range + QStringLiteral("=:r WHERE XH=:xh"),
                     {{QStringLiteral("r"), merged}, {QStringLiteral("xh"), it.key()}});
    }
}

// The voucher run lists the kinds whose IsVoucher is "T": a stored row of a shipped kind whose
// flags were never set takes the shipped ones; a flag already set is the set's own choice.
void fillShippedVoucherFlags(db::Connection& set, const Catalogue& cat)
{
    const QString table = QStringLiteral("GG_PZ");
    const std::optional<TsvTable> shipped = cat.baseData(table);
    if (!shipped || !cat.column(table, QStringLiteral("IsVoucher")) || !cat.column(table, QStringLiteral("IsMake")) ||
        !tableExists(set, table))
        return;
    const db::Dialect& d = set.dialect();
    const QString name = cat.nameOf(table).sql(d);
    for (const QString& column : {QStringLiteral("IsVoucher"), QStringLiteral("IsMake")}) {
        const QString flag = cat.nameOf(table, column).sql(d);
        for (int r = 0; r < shipped->rows.size(); ++r) {
            const QString value = shipped->text(r, column);
            if (value.isEmpty())
                continue;
            db::exec(set,
                     QStringLiteral("UPDATE ") + name + QStringLiteral(" SET ") + flag + QStringLiteral("=:v WHERE ") +
                         cat.nameOf(table, QStringLiteral("ShortName")).sql(d) + QStringLiteral("=:k AND ") + flag +
                         QStringLiteral(" IS NULL"),
                     {{QStringLiteral("v"), value}, {QStringLiteral("k"), shipped->text(r, QStringLiteral("ShortName"))}});
        }
    }
}

// These kinds were shipped unlisted ("F") while the voucher run had no description of them. A set
// that predates their descriptions lacks the kinds shipped with them (XDD, TZD): once, before the
// catalogue adds those rows, its kinds still unlisted are listed and ticked. Run again, it finds
// the rows and leaves every choice alone.
void listDescribedVoucherKinds(db::Connection& set)
{
    const QString table = QStringLiteral("GG_PZ");
    if (!hasColumns(set, table, {QStringLiteral("ShortName"), QStringLiteral("IsVoucher"), QStringLiteral("IsMake")}))
        return;
    if (db::scalar(set, QStringLiteral("SELECT COUNT(*) FROM GG_PZ WHERE ShortName IN (:a, :b)"),
                   {{QStringLiteral("a"), QStringLiteral("XDD")}, {QStringLiteral("b"), QStringLiteral("TZD")}})
            .toInt() > 0)
        return;
    static const char* const kKinds[] = {"DHD", "RKD", "THD", "DBD", "BSD", "BYD", "CZD", "ZZD", "FSD",
                                         "TXD", "ASS", "PDD", "SRD", "SKD", "FKD", "ZCD", "HXD"};
    for (const char* kind : kKinds)
        for (const QString& flag : {QStringLiteral("IsVoucher"), QStringLiteral("IsMake")})
            db::exec(set, QStringLiteral("UPDATE GG_PZ SET ") + flag + QStringLiteral("=:t WHERE ShortName=:k AND ") + flag +
                              QStringLiteral("=:f"),
                     {{QStringLiteral("t"), QStringLiteral("T")}, {QStringLiteral("k"), QString::fromLatin1(kind)},
                      {QStringLiteral("f"), QStringLiteral("F")}});
}

}  // namespace

void ApplyCatalogue(db::Connection& set, const Catalogue& catalogue)
{
    AccountSetBuilder builder(set, catalogue, [](const QString&) { return false; });
    builder.setBaseDataSource(catalogue);
    // The has-stock mark's triggers would count every row the rebuilt tables take back: they
    // are made again, and the marks counted, once the tables stand.
    if (tableExists(set, QStringLiteral("KC_KCDTB")))
        db::DropStockMarkTriggers(set);
    // PostgreSQL refuses to change the type of a column a trigger names: the search side tables
    // go, and are made again from the rows once the tables stand.
    if (set.kind() == db::Kind::PostgreSQL)
        for (const db::SearchIndex& index : db::SearchIndexes())
            for (const QString& sql : db::DropSearchIndexSql(index, set.kind()))
                set.execute(sql);
    listDescribedVoucherKinds(set);
    for (const CatalogueTable& t : catalogue.tables()) {
        if (!t.used())
            continue;
        upgradeTable(set, catalogue, builder, t.TableName);
    }
    addShippedHotKeyKinds(set, catalogue);
    fillShippedVoucherFlags(set, catalogue);
    static const QRegularExpression head(QStringLiteral("^\\s*create\\s+index\\s+"), QRegularExpression::CaseInsensitiveOption);
    for (QString index : AccountSetBuilder::FixedIndexes(set.kind())) {
        if (!AccountSetBuilder::FixedIndexBuilt(catalogue, index))
            continue;
        // A set made before an index took more columns keeps the index under its name: made again.
        const AccountSetBuilder::IndexParts wanted = AccountSetBuilder::ParseFixedIndex(index);
        if (const std::optional<IndexColumns> built = builtIndexColumns(set, wanted.name);
            built && *built != wantedColumns(wanted))
            set.execute(QStringLiteral("DROP INDEX ") + wanted.name);
        index.replace(head, QStringLiteral("CREATE INDEX IF NOT EXISTS "));
        set.execute(index);
    }
    // Made again on SQLite each time: a table rebuilt above has new row ids.
    if (db::SearchIndexesPossible(set)) {
        for (const db::SearchIndex& index : db::SearchIndexes()) {
            if (!AccountSetBuilder::SearchIndexBuilt(catalogue, index))
                continue;
            for (const QString& sql : db::CreateSearchIndexSql(index, set.kind()))
                set.execute(sql);
        }
    }
    if (AccountSetBuilder::StockMarkBuilt(catalogue))
        db::MakeStockMark(set);
    // The rows are written afresh from the catalogue; the user's ticks of the exchange lists stay.
    QList<QPair<QString, QVariant>> ticks;
    {
        db::Query q(set, QStringLiteral("SELECT TableName, IsExecute FROM GG_TB_ZB"));
        q.exec();
        while (q.next())
            ticks.append({q.value(0).toString(), q.value(1)});
    }
    set.execute(QStringLiteral("DELETE FROM GG_TB_MX"));
    set.execute(QStringLiteral("DELETE FROM GG_TB_ZB"));
    InsertCatalogueRows(set, catalogue, CatalogueCopy::AccountSet);
    db::Query keep(set, QStringLiteral("UPDATE GG_TB_ZB SET IsExecute=:ie WHERE TableName=:tn"));
    for (const auto& [table, tick] : ticks)
        keep.bind(QStringLiteral("ie"), tick).bind(QStringLiteral("tn"), table).exec();
}

Result Run(Context& ctx, const QStringList& scripts)
{
    Result r;
    r.versionBefore = ReadVersion(ctx.set);
    const QString& v = r.versionBefore;
    // The steps alter tables other sessions would be working in (and wait on their locks): a
    // server set is upgraded only while no other workstation is connected to it.
    if (isPg(ctx.set)) {
        const QString name = ctx.set.params().database;
        try {
            const int others = AccountSetMaintenance::OtherSessions(ctx.set, name);
            if (others > 0)
                r.reason = QStringLiteral("其他工作站正连接着账套[%1](%2个连接)，请等他们退出后再升级。").arg(name).arg(others);
        } catch (const db::DbError& e) {
            r.reason = e.message();
        }
        if (!r.reason.isEmpty()) {
            r.versionAfter = v;
            return r;
        }
    }
    if (v.startsWith(QLatin1String("Ver")) && v.compare(kTarget) > 0) {
        r.reason = QStringLiteral("账套版本[") + v + QStringLiteral("]比本程序的版本[") + kTarget + QStringLiteral("]新，不能升级。");
        r.versionAfter = v;
        writeLog(ctx, QStringLiteral("账套升级被拒绝：") + v);
        return r;
    }

    // Scripts: line by line, each failure listed and passed over.
    Section section = Section::ZT;
    for (int s = 0; s < scripts.size(); ++s) {
        for (const ScriptLine& line : ParseScript(scripts[s], section)) {
            db::Connection* target = line.section == Section::ZT ? ctx.zt : &ctx.set;
            if (!target || !target->isOpen())
                continue;
            QString error;
            if (TDataSetUtils::TryExecSql(*target, line.sql, error) < 0)
                r.failedLines << QStringLiteral("脚本%1第%2行：%3：%4").arg(s + 1).arg(line.line).arg(line.sql, error);
        }
    }

    if (!ctx.programFolder.isEmpty())
        UnpackNavigator(ctx.programFolder);

    const auto runStep = [&](int number, const QString& name, const std::function<void()>& work, const QString& tag) {
        try {
            db::Transaction t(ctx.set);
            work();
            if (!tag.isEmpty())
                stamp(ctx.set, tag);
            if (ctx.beforeCommit)
                ctx.beforeCommit(number);
            t.commit();
        } catch (const std::exception& e) {
            r.failedStep = name;
            const auto* dbe = dynamic_cast<const db::DbError*>(&e);
            r.reason = dbe ? dbe->message() : QString::fromUtf8(e.what());
            return false;
        }
        r.stepsRun << name;
        return true;
    };

    bool ok = true;
    for (const VersionStep& step : kSteps) {
        const QString tag = QString::fromLatin1(step.tag);
        if (!VersionBefore(v, tag))
            continue;
        ok = runStep(step.number, tag, [&] { step.run(ctx.set, ctx.catalogue); }, tag);
        if (!ok)
            break;
    }
    if (ok)
        ok = runStep(0, QStringLiteral("数据表目录"), [&] {
            ApplyCatalogue(ctx.set, ctx.catalogue);
            grantToLogins(ctx.set);
        }, kTarget);
    if (ok && ctx.zt && ctx.zt->isOpen()) {
        try {
            WriteCatalogue(*ctx.zt, ctx.catalogue);
        } catch (const std::exception& e) {
            ok = false;
            r.failedStep = QStringLiteral("账套列表的数据表目录");
            const auto* dbe = dynamic_cast<const db::DbError*>(&e);
            r.reason = dbe ? dbe->message() : QString::fromUtf8(e.what());
        }
    }
    r.ok = ok;
    r.versionAfter = ReadVersion(ctx.set);
    QString content = r.ok ? QStringLiteral("账套升级成功：") : QStringLiteral("账套升级失败：");
    content += (v.isEmpty() ? QStringLiteral("(无)") : v) + QStringLiteral("->") + r.versionAfter;
    if (!r.ok)
        content += QStringLiteral("，") + r.failedStep + QStringLiteral("：") + r.reason;
    if (!r.failedLines.isEmpty())
        content += QStringLiteral("，脚本失败%1行").arg(r.failedLines.size());
    writeLog(ctx, content);
    return r;
}

}  // namespace DatabaseUpgrade
