/*
 * Holds a database schema as data: tables, their columns and the shipped rows, in maps keyed by
 * the upper-cased table name so that lookups ignore case. The content comes from folders of TSV
 * files or from TB_ZB and TB_MX in a database, and both ways end in addTable and addColumn. A
 * catalogue read from a database must pass checkRules, while one read from folders only gathers
 * what it met in problems_. InsertCatalogueRows writes the rows out again, and nameOf gives SQL
 * names only for what the catalogue lists.
 */
#include "catalogue/Catalogue.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <stdexcept>

// Only the first character counts: T or Y in either case allows NULL. Anything else, an empty
// string included, means not null, and checkRules then counts the column as a key.
bool CatalogueColumn::nullable() const
{
    return !AllowNull.isEmpty() && QStringLiteral("TtYy").contains(AllowNull.front());
}

namespace {

// Blank text is 0 and no error, so KD and XSW can be left empty for types without a width. Text
// such as "x1" also gives 0, but with ok false.
int toInt(const QString& text, bool* ok)
{
    if (text.trimmed().isEmpty()) {
        *ok = true;
        return 0;
    }
    return text.trimmed().toInt(ok);
}

}  // namespace

// The resource initialiser may not be called from inside a namespace.
static void resourceInit()
{
    // Has to run before builtIn searches :/schema, as a resource that is not registered would
    // yield no folders. The static makes later calls do nothing.
    static const bool once = [] {
        Q_INIT_RESOURCE(schema);
        return true;
    }();
    (void)once;
}

// Read on the first call and kept until the program ends, so pointers into it stay good. If
// reading throws, the static stays unset and the next call tries again.
const Catalogue& Catalogue::builtIn()
{
    static const Catalogue catalogue = [] {
        resourceInit();
        QStringList folders;
        QDirIterator it(QStringLiteral(":/schema"), {QStringLiteral("tables.tsv")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            folders << QFileInfo(it.next()).path();
        // QDirIterator gives no fixed order, and order matters: of two folders defining the same
        // table, the later one wins.
        folders.sort();
        return fromFolders(folders);
    }();
    return catalogue;
}

Catalogue Catalogue::fromFolders(const QStringList& folders)
{
    Catalogue c;
    for (const QString& f : folders)
        c.readFolder(f);
    return c;
}

// Needs tables.tsv; columns.tsv and the data folder may be absent. Doubtful content is noted in
// problems_ and reading goes on, but a file that cannot be opened or a row with too many fields
// throws TsvError.
void Catalogue::readFolder(const QString& folder)
{
    const QDir dir(folder);
    const TsvTable tables = ReadTsvFile(dir.filePath(QStringLiteral("tables.tsv")));
    for (int r = 0; r < tables.rows.size(); ++r) {
        CatalogueTable t;
        bool ok = false;
        t.ID = toInt(tables.text(r, QStringLiteral("ID")), &ok);
        t.TableName = tables.text(r, QStringLiteral("TableName")).trimmed();
        if (!ok)
            problems_ << QStringLiteral("%1: table %2 has an ID that is not a number").arg(folder, t.TableName);
        t.DisplayName = tables.text(r, QStringLiteral("DisplayName"));
        t.IsType = tables.text(r, QStringLiteral("IsType"));
        t.IsUse = tables.text(r, QStringLiteral("IsUse"));
        t.IsExecute = tables.text(r, QStringLiteral("IsExecute"));
        t.IsEnd = tables.text(r, QStringLiteral("IsEnd"));
        t.UpDownFlag = tables.text(r, QStringLiteral("UpDownFlag"));
        t.BillName = tables.text(r, QStringLiteral("BillName"));
        // Must come before addTable, which silently replaces the earlier entry; afterwards the
        // table would always be found.
        if (table(t.TableName))
            problems_ << QStringLiteral("%1: table %2 is defined twice").arg(folder, t.TableName);
        addTable(t);
    }
    if (QFileInfo::exists(dir.filePath(QStringLiteral("columns.tsv")))) {
        const TsvTable cols = ReadTsvFile(dir.filePath(QStringLiteral("columns.tsv")));
        for (int r = 0; r < cols.rows.size(); ++r) {
            CatalogueColumn c;
            bool okXh = false, okKd = false, okXsw = false;
            c.TableName = cols.text(r, QStringLiteral("TableName")).trimmed();
            c.XH = toInt(cols.text(r, QStringLiteral("XH")), &okXh);
            c.MC = cols.text(r, QStringLiteral("MC")).trimmed();
            c.LX = cols.text(r, QStringLiteral("LX")).trimmed();
            c.KD = toInt(cols.text(r, QStringLiteral("KD")), &okKd);
            c.XSW = toInt(cols.text(r, QStringLiteral("XSW")), &okXsw);
            c.AllowNull = cols.text(r, QStringLiteral("AllowNull")).trimmed();
            c.MR = cols.text(r, QStringLiteral("MR"));
            c.SM = cols.text(r, QStringLiteral("SM"));
            // The column is added all the same, with 0 for the bad number, so checkRules still
            // sees it.
            if (!okXh || !okKd || !okXsw)
                problems_ << QStringLiteral("%1: column %2.%3 has a number field that is not a number")
                                 .arg(folder, c.TableName, c.MC);
            addColumn(c);
        }
    }
    const QDir data(dir.filePath(QStringLiteral("data")));
    for (const QFileInfo& fi : data.entryInfoList({QStringLiteral("*.tsv")}, QDir::Files, QDir::Name)) {
        // The file name without its last suffix is the table's name, in any case: gg_x.tsv holds
        // the rows of GG_X.
        const QString name = fi.completeBaseName();
        if (baseData_.contains(name.toUpper()))
            problems_ << QStringLiteral("%1: base data of %2 is shipped twice").arg(folder, name);
        setBaseData(name, ReadTsvFile(fi.filePath()));
    }
}

// Gives a catalogue only when checkRules finds nothing; otherwise the DbError lists every problem
// at once. No base data is read, so baseData answers nullopt for each table of the result.
Catalogue Catalogue::fromDatabase(db::Connection& zt)
{
    Catalogue c;
    {
        // The block ends this query before the next one runs on the same connection.
        db::Query q(zt, QStringLiteral("SELECT * FROM TB_ZB ORDER BY ID"));
        q.exec();
        while (q.next()) {
            CatalogueTable t;
            t.ID = q.value(QStringLiteral("ID")).toInt();
            t.TableName = q.value(QStringLiteral("TableName")).toString();
            t.DisplayName = q.value(QStringLiteral("DisplayName")).toString();
            t.IsType = q.value(QStringLiteral("IsType")).toString();
            t.IsUse = q.value(QStringLiteral("IsUse")).toString();
            t.IsExecute = q.value(QStringLiteral("IsExecute")).toString();
            t.IsEnd = q.value(QStringLiteral("IsEnd")).toString();
            t.UpDownFlag = q.value(QStringLiteral("UpDownFlag")).toString();
            t.BillName = q.value(QStringLiteral("BillName")).toString();
            c.addTable(t);
        }
    }
    db::Query q(zt, QStringLiteral("SELECT * FROM TB_MX ORDER BY TableName, XH"));
    q.exec();
    while (q.next()) {
        CatalogueColumn col;
        col.TableName = q.value(QStringLiteral("TableName")).toString();
        col.XH = q.value(QStringLiteral("XH")).toInt();
        col.MC = q.value(QStringLiteral("MC")).toString();
        col.LX = q.value(QStringLiteral("LX")).toString();
        col.KD = q.value(QStringLiteral("KD")).toInt();
        col.XSW = q.value(QStringLiteral("XSW")).toInt();
        col.AllowNull = q.value(QStringLiteral("AllowNull")).toString();
        col.MR = q.value(QStringLiteral("MR")).toString();
        col.SM = q.value(QStringLiteral("SM")).toString();
        col.KD_BAK = q.value(QStringLiteral("KD_BAK")).toInt();
        c.addColumn(col);
    }
    const QStringList problems = c.checkRules();
    if (!problems.isEmpty())
        throw db::DbError(QStringLiteral("the catalogue of the account-set list is refused: ") +
                          problems.join(QStringLiteral("; ")));
    return c;
}

// A table of the same name in any case is replaced, and its columns, kept in a map of their own,
// stay.
void Catalogue::addTable(const CatalogueTable& table)
{
    tables_.insert(table.TableName.toUpper(), table);
}

// Keeps the table's list in XH order after each call: adding XH 1, 3 and 2 leaves 1, 2, 3. Columns
// with the same XH or name are all kept, in order of arrival where XH is equal, since checkRules
// has to see them to report them. The table itself need not have been added yet.
void Catalogue::addColumn(const CatalogueColumn& column)
{
    QList<CatalogueColumn>& list = columns_[column.TableName.toUpper()];
    list.append(column);
    std::stable_sort(list.begin(), list.end(), [](const CatalogueColumn& a, const CatalogueColumn& b) { return a.XH < b.XH; });
}

void Catalogue::setBaseData(const QString& table, const TsvTable& rows)
{
    baseData_.insert(table.toUpper(), rows);
}

// Ordered by ID; the name decides between tables that share one, so the order is fixed even for a
// catalogue that breaks the rules.
QList<CatalogueTable> Catalogue::tables() const
{
    QList<CatalogueTable> list = tables_.values();
    std::stable_sort(list.begin(), list.end(), [](const CatalogueTable& a, const CatalogueTable& b) {
        return a.ID != b.ID ? a.ID < b.ID : a.TableName < b.TableName;
    });
    return list;
}

// The pointer leads into the catalogue's own map: it is null for an unknown name and must not be
// used after the catalogue is changed or destroyed.
const CatalogueTable* Catalogue::table(const QString& name) const
{
    auto it = tables_.constFind(name.toUpper());
    return it == tables_.constEnd() ? nullptr : &it.value();
}

// An unknown table gives an empty list, the same as a table without columns.
QList<CatalogueColumn> Catalogue::columns(const QString& table) const
{
    return columns_.value(table.toUpper());
}

// Includes columns whose table is not listed, which checkRules depends on to find them. TableName
// is compared as spelt in the columns, not by the upper-cased key.
QList<CatalogueColumn> Catalogue::allColumns() const
{
    QList<CatalogueColumn> all;
    QStringList names;
    for (auto it = columns_.cbegin(); it != columns_.cend(); ++it)
        names << it.key();
    for (const QString& n : names)
        all += columns_.value(n);
    std::stable_sort(all.begin(), all.end(), [](const CatalogueColumn& a, const CatalogueColumn& b) {
        return a.TableName != b.TableName ? a.TableName < b.TableName : a.XH < b.XH;
    });
    return all;
}

// Null when either the table or the column is unknown. If a name occurs twice, the first in XH
// order is found. The pointer is good only as long as the catalogue is left unchanged.
const CatalogueColumn* Catalogue::column(const QString& table, const QString& name) const
{
    auto it = columns_.constFind(table.toUpper());
    if (it == columns_.constEnd())
        return nullptr;
    for (const CatalogueColumn& c : it.value())
        if (c.MC.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

// nullopt means that no rows are shipped for the table, which differs from a shipped file holding
// only a header.
std::optional<TsvTable> Catalogue::baseData(const QString& table) const
{
    auto it = baseData_.constFind(table.toUpper());
    if (it == baseData_.constEnd())
        return std::nullopt;
    return it.value();
}

// The names are the map's keys, so they come in upper case and not in the spelling of the
// catalogue.
QStringList Catalogue::baseDataTables() const
{
    QStringList out;
    for (auto it = baseData_.cbegin(); it != baseData_.cend(); ++it)
        out << it.key();
    return out;
}

// Only inserts: it neither clears the target tables nor opens a transaction, so the caller does
// both, as WriteCatalogue shows. One query per target table is bound anew for each row.
void InsertCatalogueRows(db::Connection& target, const Catalogue& catalogue, CatalogueCopy copy)
{
    // The list file's catalogue has IsUse and KD_BAK; an account set's copy has neither.
    const bool list = copy == CatalogueCopy::ListFile;
    const db::Name tables = list ? db::Name("TB_ZB") : db::Name("GG_TB_ZB");
    const db::Name columns = list ? db::Name("TB_MX") : db::Name("GG_TB_MX");
    {
        // Columns and values pair up by position, so the optional IsUse and :iu must stand at the
        // same place in both lists and depend on the same flag.
        db::Query ins(target, QStringLiteral("INSERT INTO ") + tables.sql(target.dialect()) +
                                  QStringLiteral(" (ID, TableName, DisplayName, IsType, ") +
                                  (list ? QStringLiteral("IsUse, ") : QString()) +
                                  QStringLiteral("IsExecute, IsEnd, UpDownFlag, BillName) VALUES (:id, :tn, :dn, :it, ") +
                                  (list ? QStringLiteral(":iu, ") : QString()) + QStringLiteral(":ie, :iend, :ud, :bn)"));
        for (const CatalogueTable& tb : catalogue.tables()) {
            ins.bind(QStringLiteral("id"), tb.ID).bind(QStringLiteral("tn"), tb.TableName)
                .bind(QStringLiteral("dn"), tb.DisplayName).bind(QStringLiteral("it"), tb.IsType)
                .bind(QStringLiteral("ie"), tb.IsExecute).bind(QStringLiteral("iend"), tb.IsEnd)
                .bind(QStringLiteral("ud"), tb.UpDownFlag).bind(QStringLiteral("bn"), tb.BillName);
            // The placeholder exists only in the list file's statement, so the binding follows the
            // same condition.
            if (list)
                ins.bind(QStringLiteral("iu"), tb.IsUse);
            ins.exec();
        }
    }
    db::Query ins(target, QStringLiteral("INSERT INTO ") + columns.sql(target.dialect()) +
                              QStringLiteral(" (TableName, XH, MC, LX, KD, XSW, AllowNull, MR, SM") +
                              (list ? QStringLiteral(", KD_BAK") : QString()) +
                              QStringLiteral(") VALUES (:tn, :xh, :mc, :lx, :kd, :xsw, :an, :mr, :sm") +
                              (list ? QStringLiteral(", :bak") : QString()) + u')');
    for (const CatalogueColumn& c : catalogue.allColumns()) {
        ins.bind(QStringLiteral("tn"), c.TableName).bind(QStringLiteral("xh"), c.XH).bind(QStringLiteral("mc"), c.MC)
            .bind(QStringLiteral("lx"), c.LX).bind(QStringLiteral("kd"), c.KD).bind(QStringLiteral("xsw"), c.XSW)
            .bind(QStringLiteral("an"), c.AllowNull).bind(QStringLiteral("mr"), c.MR).bind(QStringLiteral("sm"), c.SM);
        if (list)
            ins.bind(QStringLiteral("bak"), c.KD_BAK);
        ins.exec();
    }
}

// Replaces the stored catalogue as a whole. The commit comes after the last row, so an insert that
// throws never commits a half-filled one. The rules are not checked here, but fromDatabase refuses
// a catalogue that breaks them, so run checkRules before writing.
void WriteCatalogue(db::Connection& zt, const Catalogue& catalogue)
{
    db::Transaction t(zt);
    db::exec(zt, QStringLiteral("DELETE FROM TB_ZB"));
    db::exec(zt, QStringLiteral("DELETE FROM TB_MX"));
    InsertCatalogueRows(zt, catalogue, CatalogueCopy::ListFile);
    t.commit();
}

// Goes through the whole catalogue and returns one line per broken rule instead of stopping at the
// first; an empty list means none was broken. Problems noted while reading folders are not
// repeated here.
QStringList Catalogue::checkRules() const
{
    static const QStringList types = {"varchar", "numeric", "datetime", "int", "image", "identity"};
    // Accepts a plain number or a quoted text, such as "default 0", "default -1.5" or "default
    // 'T'". A function call like "default getdate()" is refused, since it would tie the catalogue
    // to one kind of database.
    static const QRegularExpression portableDefault(QStringLiteral(R"(^default (-?\d+(\.\d+)?|'[^']*')$)"));
    QSet<int> ids;
    QStringList problems;
    for (const CatalogueTable& t : tables()) {
        const QString tn = t.TableName;
        if (!db::Name::IsPlain(tn))
            problems << tn + ": not a plain identifier";
        // A blank ID was read as 0, so two tables without an ID are reported here.
        if (ids.contains(t.ID))
            problems << tn + ": ID " + QString::number(t.ID) + " used twice";
        ids.insert(t.ID);
        // contains alone would also accept an empty string or a run such as "12", hence the test
        // for one character.
        if (!QStringLiteral("123456789").contains(t.IsType) || t.IsType.size() != 1)
            problems << tn + ": IsType " + t.IsType;
        if (t.IsUse != QLatin1String("T") && t.IsUse != QLatin1String("F"))
            problems << tn + ": IsUse " + t.IsUse;
        if (t.DisplayName.isEmpty() || t.DisplayName.size() > 50)
            problems << tn + ": DisplayName must have 1 to 50 characters";
        const QList<CatalogueColumn> cols = columns(tn);
        if (cols.isEmpty())
            problems << tn + ": no columns";
        QSet<int> xh;
        QSet<QString> names;
        int keys = 0, identities = 0;
        for (const CatalogueColumn& col : cols) {
            const QString where = tn + u'.' + col.MC;
            if (xh.contains(col.XH))
                problems << where + ": XH " + QString::number(col.XH) + " used twice";
            xh.insert(col.XH);
            // Compared in upper case because column() ignores case and could never reach the
            // second of two such names.
            if (names.contains(col.MC.toUpper()))
                problems << where + ": column named twice";
            names.insert(col.MC.toUpper());
            if (!db::Name::IsPlain(col.MC))
                problems << where + ": not a plain identifier";
            if (!types.contains(col.LX))
                problems << where + ": unknown LX " + col.LX;
            if (col.LX == QLatin1String("varchar") && col.KD <= 0)
                problems << where + ": varchar without width";
            // The scale may equal the precision but not exceed it: KD 5 with XSW 5 passes, KD 5
            // with XSW 6 does not. With KD 5 and XSW 2 the largest value is 999.99.
            if (col.LX == QLatin1String("numeric") && (col.KD <= 0 || col.XSW < 0 || col.XSW > col.KD))
                problems << where + ": numeric precision/scale";
            if (col.LX != QLatin1String("varchar") && col.LX != QLatin1String("numeric") && (col.KD != 0 || col.XSW != 0))
                problems << where + ": width on a " + col.LX;
            if (col.AllowNull != QLatin1String("T") && col.AllowNull != QLatin1String("F"))
                problems << where + ": AllowNull " + col.AllowNull;
            // Every not-null column counts towards the key, and a key value has to be given by the
            // row, not filled in by a default.
            if (!col.nullable()) {
                ++keys;
                if (!col.MR.isEmpty())
                    problems << where + ": a key column has a default";
            }
            // Besides the constants, the marker @@datetime is let through; the next test ties it
            // to datetime columns.
            if (!col.MR.isEmpty() && col.MR != QLatin1String("@@datetime") && !portableDefault.match(col.MR).hasMatch())
                problems << where + ": default not portable: " + col.MR;
            if (col.MR == QLatin1String("@@datetime") && col.LX != QLatin1String("datetime"))
                problems << where + ": @@datetime on a " + col.LX;
            if (col.LX == QLatin1String("identity"))
                ++identities;
        }
        // A table without columns gets this line too, next to "no columns".
        if (keys == 0)
            problems << tn + ": no not-null (key) column";
        if (identities > 1)
            problems << tn + ": more than one identity column";
    }
    // The loop above starts from the listed tables and so never meets a column whose table is
    // missing; those need this pass of their own.
    for (const CatalogueColumn& col : allColumns())
        if (!table(col.TableName))
            problems << col.TableName + u'.' + col.MC + ": column of a table the catalogue does not list";
    return problems;
}

// Finds the table in any case and builds the name from the catalogue's own spelling. An unknown
// table throws, so text from elsewhere cannot become an SQL name this way.
db::Name Catalogue::nameOf(const QString& table) const
{
    // The parameter hides the method of the same name, so this-> is needed.
    const CatalogueTable* t = this->table(table);
    if (!t)
        throw std::invalid_argument("no table of the catalogue: " + table.toStdString());
    return db::Name::catalogued({}, t->TableName);
}

// The table serves only for the lookup; the result is built from the column's MC alone, without a
// table prefix. An unknown table and an unknown column throw the same error.
db::Name Catalogue::nameOf(const QString& table, const QString& column) const
{
    const CatalogueColumn* c = this->column(table, column);
    if (!c)
        throw std::invalid_argument("no column of the catalogue: " + table.toStdString() + "." + column.toStdString());
    return db::Name::catalogued({}, c->MC);
}
