// The two things besides bound values that go into SQL text: table and column names, and the
// patterns of text searches. Both are made here only, so that what reaches the text is known.
#pragma once

#include "db/Db.h"

#include <QString>
#include <cstddef>
#include <string_view>

class Catalogue;

namespace db {

// ---- Names ----------------------------------------------------------------------------------

// A table or column name, or "alias.column", that may stand in SQL text. One is made only
//  - from a string literal in code: Name("BM_YP"), checked when compiling (a bad one does not build);
//  - by finding it in the account set's catalogue copy (table(), column()), spelled as stored there;
//  - by the built-in catalogue (admin's Catalogue, through Name::Key).
// sql() writes it as the dialect needs it: reserved words quoted, others as they are.
class Name {
public:
    class Key {
        friend class ::Catalogue;
        Key() = default;
    };

    // No name: an optional alias left out.
    constexpr Name() = default;
    template <std::size_t N>
    consteval Name(const char (&literal)[N]) : text_(literal, N - 1)
    {
        if (!IsPlain(text_, true))
            throw "not a plain table or column name";  // stops the build
    }

    // The table as the set's GG_TB_ZB spells it (case is ignored). Throws DbError when the text is
    // no plain name or no table of the catalogue.
    static Name table(Connection& c, const QString& text);
    // A column of table in the set's GG_TB_MX, spelled as stored there; throws DbError otherwise.
    static Name column(Connection& c, const Name& table, const QString& text);
    // "column" or "alias.column" where column is a column of any table of the set's GG_TB_MX
    // (stored query items name a column of the query they join).
    static Name anyColumn(Connection& c, const QString& text);
    // For the built-in catalogue, which checks its names when it is loaded.
    static Name catalogued(Key, const QString& text);

    // "alias.column" from a plain alias and a plain column; the column alone without an alias.
    Name qualified(const Name& alias) const;
    bool isEmpty() const { return text_.empty(); }

    QString text() const { return QString::fromUtf8(text_.data(), qsizetype(text_.size())); }
    QString sql(const Dialect& d) const;

    // The one rule of a plain name: a letter or "_", then letters, digits or "_", at most 63 (the
    // longest PostgreSQL keeps); with dotted, "alias.name" as well. The text form also takes
    // letters beyond ASCII (counted in UTF-8 bytes), which are always quoted.
    static constexpr bool IsPlain(std::string_view s, bool dotted = false)
    {
        const std::size_t dot = s.find('.');
        if (dot != std::string_view::npos)
            return dotted && IsPlain(s.substr(0, dot)) && IsPlain(s.substr(dot + 1));
        if (s.empty() || s.size() > 63)
            return false;
        for (std::size_t i = 0; i < s.size(); ++i) {
            const char ch = s[i];
            const bool letter = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || ch == '_';
            if (!letter && (i == 0 || ch < '0' || ch > '9'))
                return false;
        }
        return true;
    }
    static bool IsPlain(const QString& s, bool dotted = false);

    friend bool operator==(const Name& a, const Name& b) { return a.text_ == b.text_; }

private:
    explicit Name(std::string_view interned) : text_(interned) {}
    // Names found at run time are kept for the life of the process (a catalogue has a few thousand).
    static Name intern(const QString& text);

    std::string_view text_;
};

// ---- Text searches --------------------------------------------------------------------------

// A search that the column "contains", "starts with" or "ends with" the text, with the same rows on
// both kinds: letters A-Z match in either case, every other character (other letters too: SQLite
// folds only ASCII) only itself; the text's own "%", "_" and "\" match themselves. A text holding a
// NUL matches nothing (no stored text can hold one), in SQL and in memory alike.
enum class TextMatch { Contains, StartsWith, EndsWith };

struct TextCondition {
    QString sql;    // "<column> LIKE :param ESCAPE '\'" (ILIKE under the "C" collation on PostgreSQL)
    QString param;  // without the colon
    QString value;  // the pattern to bind
};
TextCondition MatchText(const Dialect& d, const Name& column, const QString& param, const QString& text,
                        TextMatch how = TextMatch::Contains);
// The column as MatchText tests it (on PostgreSQL under the "C" collation): a PostgreSQL index on
// exactly this (db/SearchIndex.h) is one the planner can use for the search.
QString MatchedExpression(const Dialect& d, const Name& column);
// A code and the codes below it (the column begins with code), for code columns: the column is
// left bare so an index can serve it (on PostgreSQL a code without letters is a range in byte
// order, COLLATE ucs_basic); A-Z match in either case on both kinds, as MatchText.
TextCondition MatchCodePrefix(const Dialect& d, const Name& column, const QString& param, const QString& code);
// The same test in memory, for rows already read.
bool TextMatches(const QString& value, const QString& text, TextMatch how = TextMatch::Contains);

// One element of a PostgreSQL array literal (bound as one text and cast to an array): the text
// quoted, so that any character stands for itself. A null element is the bare word NULL.
void AppendArrayElement(QString& literal, const QString& text);

// One UPDATE of many rows on PostgreSQL from one bound array per column: arrays are the
// "CAST(:name AS type[])" items and names what batch_rows calls them; sets and conditions refer
// to target_row and batch_rows. With positions, each row updated returns its position from 1
// (batch_rows.n), which RowsNotWrittenOnce then checks.
QString ArraysUpdate(const Dialect& d, const Name& table, const QStringList& arrays, const QStringList& names,
                     const QStringList& sets, const QStringList& where, bool positions);
// The positions (from 0) of the rows of an ArraysUpdate run that were not updated exactly once.
QList<int> RowsNotWrittenOnce(Query& q, int rows);

}  // namespace db
