// Every approved line of some document families in one statement: a union of members, each a
// family with its own sort number, name and sign (a return's quantities and amounts negated), read
// a page at a time through PagedQuery. GUI-free; the journals and the transfer details list
// through it.
#pragma once

#include "report/LineSums.h"
#include "report/PagedResult.h"

namespace report {

// One output column: an expression over Z, M, Y (and L when joined) written in code. A signed
// column is negated in a member of sign -1.
struct LineListColumn {
    QString field;
    QString expression;
    bool signedValue = false;
};

struct LineListMember {
    DocumentFamily family;
    int sort = 1;       // the output column Sort
    QString name;       // the output column DJLX (a text written in code); empty: none
    int sign = 1;
    // Output columns read otherwise in this member (an empty text for a column it lacks).
    QMap<QString, QString> expressions;
    SqlFilter more;     // its own further condition, placeholders the caller's
};

struct LineListRequest {
    QList<LineListColumn> columns;  // after Sort and DJLX
    QList<LineListMember> members;
    CodeTable join = CodeTable::None;
    // As in LineSumsRequest, tested in every member.
    ReportScope scope;
    db::Name department = db::Name("Z.BMBM");
    db::Name warehouse;
    QString category = QStringLiteral("%");
    QList<QPair<db::Name, QVariant>> equals;
    SqlFilter more;
    // The output columns the pages go by and those the footers sum.
    QList<db::Name> keys;
    QList<db::Name> totals;
};

// Approved headers only (Z.SH = 'T'); medicines marked BJ "*" left out without SEE_ALL_YP.
PagedQuery LineListQuery(TFormDM& dm, const LineListRequest& request);

}  // namespace report
