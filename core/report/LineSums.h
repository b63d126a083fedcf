// Sums over the lines of one document family, grouped in the database, and the in-memory result
// that merges several such reads by key (a purchase less its returns), nets them and appends the
// totals row. GUI-free; the menu reports of purchasing (and later sales, lending, transfers) read
// through it.
#pragma once

#include "report/ReportScope.h"
#include "report/ResultTable.h"
#include "db/SqlText.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <QHash>

#include <functional>
#include <vector>

class TFormDM;
class FixedSum;

namespace report {

// A document kind whose approved lines a report sums: header Z, lines M joined on ID.
struct DocumentFamily {
    QString kind;    // DHD, RKD, THD …
    QString header;  // DHD_ZB
    QString lines;   // DHD_MX
    QString lx = {};  // a member of one header LX only (the borrowing documents); empty: every one
};

// Every family a report may read; another subsystem's reports add their members here.
const QList<DocumentFamily>& DocumentFamilies();
// Throws std::invalid_argument for a kind not listed.
const DocumentFamily& FamilyOf(const QString& kind);

// The group key's columns: each one an expression over Z, M, Y or L written in code (never
// typed by a user), read into a field of the result.
struct GroupColumn {
    QString field;
    QString expression;
};

// The day and the month ("yyyy-mm") of a date-time column, the same text on both kinds.
QString DayKey(const db::Dialect& d, const QString& column);
QString MonthKey(const db::Dialect& d, const QString& column);
// The clock hour ("00" … "23") of a date-time column, the same text on both kinds.
QString HourKey(const db::Dialect& d, const QString& column);

// One sum: sum(M.<column>) rounded in SQL to scale places, read into field.
struct LineSum {
    QString field;
    QString column;
    int scale;
};

// The code tables a read may join, by alias. Only these go into a statement.
enum class CodeTable {
    None,
    Category,         // BM_YPLB L on Y.LB = L.BM (the medicine's own category)
    PartnerCategory,  // BM_DWLB D on W.LB = D.BM (the customer's category; joins W)
    MemberLevel,      // BM_HYJB J on W.HYJB = J.BM (the customer's member level; joins W)
};

struct LineSumsRequest {
    QString kind;              // the family
    QList<GroupColumn> group;  // also the select list before the sums
    QList<LineSum> sums;
    CodeTable join = CodeTable::None;
    // Period on Z.RQ, department on Z.BMBM (prefix, or the operator's under "%"), the conditions
    // dialog's filter (over Z, M, Y).
    ReportScope scope;
    QString category = QStringLiteral("%");  // Y.LB and the codes below it
    // The document's partner BM_WLDW W on Z.DWBM = W.BM, an inner join: a line whose customer is
    // not listed never counts.
    bool partner = false;
    // The sale's prescription CFD_ZB C on C.ID = Z.ID_CFD, inner: only sales that carry one.
    bool prescription = false;
    // Further code-prefix tests (a code and those below it), column to code, all bound.
    QList<QPair<db::Name, QString>> prefixes;
    // Further equalities, column to value, all bound.
    QList<QPair<db::Name, QVariant>> equals;
    // Up to the scope's last day with no first day (the cumulative figures).
    bool cumulative = false;
    // A cumulative read's sums (by field) taken only from the scope's first day on: the period's
    // figures beside the cumulative ones in one pass over the lines.
    QStringList periodFields = {};
    // The columns the scope's department and warehouse test (a transfer's sending side).
    db::Name department = db::Name("Z.BMBM");
    db::Name warehouse;
    // A further bound condition, its placeholders the caller's own.
    SqlFilter more;
};

// The grouped rows of the family's approved lines (Z.SH = 'T') in the scope; without SEE_ALL_YP
// the medicines marked BJ "*" are left out. Each row holds the group fields and the sums.
QList<QVariantMap> ReadLineSums(TFormDM& dm, const LineSumsRequest& request);

// The same rows by position, all in one list: a month's detail holds a row per medicine, and a map
// per row cost more than the statement.
struct LineSumRows {
    QStringList fields;  // the group fields, then the sums
    QVariantList cells;  // row after row, fields.size() cells each: group texts ("" for null), sums
    int count() const { return fields.isEmpty() ? 0 : int(cells.size() / fields.size()); }
    const QVariant& at(int row, int field) const { return cells[qsizetype(row) * fields.size() + field]; }
};
LineSumRows ReadLineSumRows(TFormDM& dm, const LineSumsRequest& request);
// The same read with its statement made now (the login's rights and scope), to run later on any
// connection: a worker's own, beside the caller's other reads (db::ReadAside).
std::function<LineSumRows(db::Connection&)> LineSumRowsReader(TFormDM& dm, const LineSumsRequest& request);

// Several requests in one statement, grouped by the medicine: each request's approved lines summed
// by M.YPBM apart under its own family and conditions, the sums side by side, the medicine's
// columns (medicine: expressions over Y only) read once per medicine any request has lines of.
// The fields: medicine's, then each request's sums as "r<i>_" + field (i its place in the list),
// 0 where a request has no lines of the medicine. The requests' group is not read; none may join
// a code table or bring its own condition (more), and all share one category (else
// std::invalid_argument). A per-medicine detail of several reads reads this way: the lines are
// hashed by medicine without the medicine's texts, which are joined once for every read.
LineSumRows ReadMedicineSumRows(TFormDM& dm, const QList<GroupColumn>& medicine, const QList<LineSumsRequest>& requests);

// The result before it reaches the table: rows by key (the first group field), sums exact at
// their scales.
class GroupedResult {
public:
    // The numeric fields of the result with their scales, in the table's order.
    explicit GroupedResult(const QList<LineSum>& numericFields);
    GroupedResult(const GroupedResult&) = delete;
    GroupedResult& operator=(const GroupedResult&) = delete;
    ~GroupedResult();

    // Adds read rows by the value of keyField: a row found takes the sums (times sign) into the
    // fields mapped (read field → result field); a new row also takes the text fields listed
    // (those of the first merge for every later one).
    void merge(const QList<QVariantMap>& rows, const QString& keyField, const QStringList& textFields,
               const QMap<QString, QString>& sums, int sign = 1);
    void merge(const LineSumRows& rows, const QString& keyField, const QStringList& textFields,
               const QMap<QString, QString>& sums, int sign = 1);
    // Reads the request's rows and merges each one as it arrives, never holding them: its sums
    // mapped by plus (read field → result field) times sign, those mapped by minus times -sign
    // (a return's cost lowering the sales'). The same rows as merging ReadLineSumRows' with plus,
    // then with minus.
    void mergeRead(TFormDM& dm, const LineSumsRequest& request, const QString& keyField,
                   const QStringList& textFields, const QMap<QString, QString>& plus,
                   const QMap<QString, QString>& minus, int sign = 1);
    // target := the sum of each term's field times its sign, in every row (empty cells are 0).
    void derive(const QString& target, const QList<QPair<QString, int>>& terms);
    // target := numerator / denominator × 100 at two places (halves away from zero), in every
    // row and the totals row, only where the denominator is above 0 (else empty); written after
    // the numeric fields.
    void rate(const QString& target, const QString& numerator, const QString& denominator);
    // target := values[key] in every row whose key is listed (0 empty; the totals row none),
    // written with the rows.
    void fill(const QString& target, QHash<QString, double> values);
    // target := rowValue in every row and totalsValue in the totals row, written with the rows.
    void constant(const QString& target, const QVariant& rowValue, const QVariant& totalsValue);
    // Writes the rows in key order (an empty key first), numbers of 0 empty, and the totals row
    // with label in labelField and the exact totals (0 empty) where its key sorts, or after every
    // row.
    void writeTo(ResultTable& out, const QString& keyField, const QString& labelField, const QString& label,
                 bool totalsLast = false) const;
    int count() const;

private:
    struct Row;
    // The row of key, made with the text fields' values (texts(i): the value of texts_[i]) when new.
    template <class Texts>
    Row& rowOf(const QString& key, const QString& keyField, const Texts& texts);
    // The result sums the read fields go to: (read field, place in numeric_).
    QList<QPair<QString, size_t>> targetsOf(const QMap<QString, QString>& sums) const;
    QList<LineSum> numeric_;
    struct Rate {
        QString target;
        int numerator, denominator;
    };
    QList<Rate> rates_;
    struct Fill {
        QString target;
        QHash<QString, double> values;
    };
    QList<Fill> fills_;
    struct Constant {
        QString target;
        QVariant row, totals;
    };
    QList<Constant> constants_;
    QStringList texts_;  // the text fields of the first merge
    // The rows as they came (sorted by key once, when written) and each key's place among them.
    std::vector<Row> rows_;
    QHash<QString, size_t> places_;
};

}  // namespace report
