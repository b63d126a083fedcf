#include "db/SqlText.h"

#include <QMutex>
#include <algorithm>
#include <set>
#include <stdexcept>
#include <string>

namespace db {

namespace {

// ASCII letters to lower case, every other character kept: the folding SQLite's LIKE does.
QString foldAscii(const QString& text)
{
    QString out = text;
    for (QChar& ch : out)
        if (ch >= u'A' && ch <= u'Z')
            ch = QChar(ch.unicode() + ('a' - 'A'));
    return out;
}

QString escapeLike(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        if (ch == u'\\' || ch == u'%' || ch == u'_')
            out += u'\\';
        out += ch;
    }
    return out;
}

QVariant lookup(Connection& c, const QString& sql, const QList<QPair<QString, QVariant>>& params)
{
    const QVariant v = scalar(c, sql, params);
    return v.isValid() && !v.isNull() ? v : QVariant();
}

}  // namespace

// ---- Name ----

bool Name::IsPlain(const QString& s, bool dotted)
{
    // Letters beyond ASCII (the staff's vendor columns "医护人员编码") count as letters; such a name
    // is always quoted (Dialect::identifier), and PostgreSQL's limit counts its UTF-8 bytes.
    QString ascii;
    ascii.reserve(s.size());
    for (const QChar ch : s) {
        if (ch.unicode() <= 0x7f)
            ascii += ch;
        else if (ch.isLetter())
            ascii += u'a';
        else
            return false;
    }
    const qsizetype dot = s.indexOf(u'.');
    const auto part = [&](qsizetype from, qsizetype n) { return s.mid(from, n).toUtf8().size() <= 63; };
    if (dot < 0 ? !part(0, -1) : !part(0, dot) || !part(dot + 1, -1))
        return false;
    const QByteArray latin = ascii.toLatin1();
    // The byte limit is checked above; the rule's own count is of characters here.
    return IsPlain(std::string_view(latin.constData(), std::size_t(latin.size())), dotted);
}

Name Name::intern(const QString& text)
{
    static QMutex mutex;
    static std::set<std::string> kept;  // nodes of a set never move
    const QMutexLocker lock(&mutex);
    return Name(std::string_view(*kept.insert(text.toStdString()).first));
}

Name Name::table(Connection& c, const QString& text)
{
    if (!IsPlain(text))
        throw DbError(QStringLiteral("the table name \"%1\" is refused").arg(text));
    const QVariant name = lookup(c, QStringLiteral("SELECT TableName FROM GG_TB_ZB WHERE upper(TableName)=upper(:t)"),
                                 {{QStringLiteral("t"), text}});
    if (!name.isValid() || !IsPlain(name.toString()))
        throw DbError(QStringLiteral("the table %1 is not in the account set's catalogue").arg(text));
    return intern(name.toString());
}

Name Name::column(Connection& c, const Name& table, const QString& text)
{
    if (!IsPlain(text))
        throw DbError(QStringLiteral("the column name \"%1\" is refused").arg(text));
    const QVariant name =
        lookup(c, QStringLiteral("SELECT MC FROM GG_TB_MX WHERE upper(TableName)=upper(:t) AND upper(MC)=upper(:c)"),
               {{QStringLiteral("t"), table.text()}, {QStringLiteral("c"), text}});
    if (!name.isValid() || !IsPlain(name.toString()))
        throw DbError(QStringLiteral("the column %1 is not in the catalogue of %2").arg(text, table.text()));
    return intern(name.toString());
}

Name Name::anyColumn(Connection& c, const QString& text)
{
    if (!IsPlain(text, true))
        throw DbError(QStringLiteral("the column name \"%1\" is refused").arg(text));
    const qsizetype dot = text.indexOf(u'.');
    const QString column = dot < 0 ? text : text.mid(dot + 1);
    const QVariant name =
        lookup(c, QStringLiteral("SELECT MC FROM GG_TB_MX WHERE upper(MC)=upper(:c) ORDER BY TableName") + c.dialect().limit(1),
               {{QStringLiteral("c"), column}});
    if (!name.isValid() || !IsPlain(name.toString()))
        throw DbError(QStringLiteral("the column %1 is not in the account set's catalogue").arg(column));
    return intern(dot < 0 ? name.toString() : text.left(dot + 1) + name.toString());
}

Name Name::catalogued(Key, const QString& text)
{
    if (!IsPlain(text))
        throw std::invalid_argument("not a plain table or column name: " + text.toStdString());
    return intern(text);
}

Name Name::qualified(const Name& alias) const
{
    if (alias.isEmpty())
        return *this;
    if (!IsPlain(alias.text_) || !IsPlain(text_))
        throw std::invalid_argument("not a plain alias and column: " + alias.text().toStdString() + "." +
                                    text().toStdString());
    return intern(alias.text() + u'.' + text());
}

QString Name::sql(const Dialect& d) const
{
    const QString t = text();
    const qsizetype dot = t.indexOf(u'.');
    if (dot < 0)
        return d.identifier(t);
    return d.identifier(t.left(dot)) + u'.' + d.identifier(t.mid(dot + 1));
}

// ---- Text searches ----

QString MatchedExpression(const Dialect& d, const Name& column)
{
    // PostgreSQL's LIKE keeps case and ILIKE folds as the column's locale does; under the "C"
    // collation ILIKE folds exactly A-Z, as SQLite's LIKE does by itself (and at a fraction of
    // what translate() to lower case costs a row).
    return d.kind() == Kind::PostgreSQL ? column.sql(d) + QStringLiteral(" COLLATE \"C\"") : column.sql(d);
}

TextCondition MatchText(const Dialect& d, const Name& column, const QString& param, const QString& text, TextMatch how)
{
    TextCondition out;
    out.param = param.startsWith(u':') ? param.mid(1) : param;
    const QString escaped = escapeLike(foldAscii(text));
    out.value = how == TextMatch::Contains     ? u'%' + escaped + u'%'
                : how == TextMatch::StartsWith ? escaped + u'%'
                                               : u'%' + escaped;
    // A trigram index cannot serve a search inside the column for fewer than three characters,
    // yet a cached generic plan would scan it whole; such text is kept off the index.
    const bool pg = d.kind() == Kind::PostgreSQL;
    const QString tested = pg && how != TextMatch::StartsWith && text.toUcs4().size() < 3
                               ? QStringLiteral("(") + column.sql(d) + QStringLiteral("||'') COLLATE \"C\"")
                               : MatchedExpression(d, column);
    // One escape character on both kinds (PostgreSQL would take a backslash, SQLite none).
    out.sql = tested + (pg ? QStringLiteral(" ILIKE :") : QStringLiteral(" LIKE :")) + out.param + QStringLiteral(" ESCAPE '\\'");
    // No stored text holds a NUL (none can be saved), and SQLite's LIKE would end the pattern
    // there and match every row: the pattern is bound as NULL, which matches none.
    if (text.contains(QChar(0)))
        out.value = QString();
    return out;
}

TextCondition MatchCodePrefix(const Dialect& d, const Name& column, const QString& param, const QString& code)
{
    TextCondition out;
    out.param = param.startsWith(u':') ? param.mid(1) : param;
    const bool caseless = !code.isEmpty() && std::all_of(code.begin(), code.end(), [](QChar ch) {
        return ch.unicode() < 0x80 && !ch.isLetter();
    });
    if (d.kind() == Kind::PostgreSQL && caseless) {
        // A code without letters: the codes that begin with it are one range in byte order (up to
        // the code with its last character raised by one), which an index on the column in that
        // order serves; ILIKE would test every row through the locale.
        const QString col = column.sql(d) + QStringLiteral(" COLLATE ucs_basic");
        const QString p = u':' + out.param;
        out.value = code.contains(QChar(0)) ? QString() : code;  // no code holds a NUL
        out.sql = QStringLiteral("(%1 >= %2 AND %1 < overlay(%2 placing chr(ascii(right(%2, 1)) + 1) from length(%2)))")
                      .arg(col, p);
        return out;
    }
    out.value = code.contains(QChar(0)) ? QString() : escapeLike(code) + u'%';
    // SQLite's LIKE folds A-Z itself; PostgreSQL's ILIKE on codes (ASCII) does the same.
    out.sql = column.sql(d) + (d.kind() == Kind::PostgreSQL ? QStringLiteral(" ILIKE :") : QStringLiteral(" LIKE :")) +
              out.param + QStringLiteral(" ESCAPE '\\'");
    return out;
}

bool TextMatches(const QString& value, const QString& text, TextMatch how)
{
    if (text.contains(QChar(0)))
        return false;  // as MatchText finds it
    const QString v = foldAscii(value), t = foldAscii(text);
    return how == TextMatch::Contains ? v.contains(t) : how == TextMatch::StartsWith ? v.startsWith(t) : v.endsWith(t);
}

QString ArraysUpdate(const Dialect& d, const Name& table, const QStringList& arrays, const QStringList& names,
                     const QStringList& sets, const QStringList& where, bool positions)
{
    return QStringLiteral("UPDATE ") + table.sql(d) + QStringLiteral(" AS target_row SET ") + sets.join(u',') +
           QStringLiteral(" FROM unnest(") + arrays.join(u',') + QStringLiteral(") WITH ORDINALITY AS batch_rows(") +
           names.join(u',') + QStringLiteral(",n) WHERE ") + where.join(QStringLiteral(" AND ")) +
           (positions ? QStringLiteral(" RETURNING batch_rows.n") : QString());
}

QList<int> RowsNotWrittenOnce(Query& q, int rows)
{
    QList<int> hits(rows, 0);
    while (q.next()) {
        const qlonglong j = q.value(0).toLongLong() - 1;
        if (j >= 0 && j < rows)
            ++hits[int(j)];
    }
    QList<int> missed;
    for (int j = 0; j < rows; ++j)
        if (hits[j] != 1)
            missed << j;
    return missed;
}

void AppendArrayElement(QString& out, const QString& text)
{
    // Sized once and written in place: a posting builds thousands of elements, and each append
    // call of its own cost more than the copy.
    const QChar* data = text.constData();
    const qsizetype n = text.size();
    qsizetype marks = 0;
    for (qsizetype i = 0; i < n; ++i)
        marks += data[i] == u'"' || data[i] == u'\\';
    const qsizetype at = out.size();
    out.resize(at + n + marks + 2);  // grows by steps, as appending does
    QChar* o = out.data() + at;
    *o++ = u'"';
    if (marks == 0) {
        std::copy_n(data, n, o);
        o += n;
    } else {
        for (qsizetype i = 0; i < n; ++i) {
            if (data[i] == u'"' || data[i] == u'\\')
                *o++ = u'\\';
            *o++ = data[i];
        }
    }
    *o = u'"';
}

}  // namespace db
