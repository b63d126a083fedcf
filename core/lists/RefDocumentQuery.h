// The reference-document picker without its window: which header tables a document may copy
// from (a fixed table, the only place their names come from), what a caller asks for, and the
// two statements of the list (by the filters, and by a number typed into the box).
//
// Promises: only approved documents are ever listed, a number search included, and only in the
// departments the operator may see; every value is bound and a typed "%" or "_" matches itself;
// only the caller's columns (each a column of the table's catalogue) and ID, RQ are read. The
// copied flag YY is never written here: a choice in the unreferenced-only mode returns a copy
// mark, which the caller's document writes in its own save (GoodsDocument::addCopyMark).
#pragma once

#include "session/Rights.h"
#include "db/SqlText.h"

#include <QDate>
#include <QList>
#include <QMetaType>
#include <QString>
#include <optional>

class RowSet;
class TFormDM;

// The header tables offered as sources.
enum class RefSource { DHD, SHD, YSD, RKD, XDD, XSD, BHD, DBD, GSP_YHJH, GSP_JCJH };

struct RefSourceInfo {
    RefSource source;
    db::Name table;       // the header table ("DHD_ZB")
    QString kindName;     // the caption's "参考单据 - " part
    db::Name deptColumn;  // BMBM; the sending department DCBMBM for transfers
    bool costValued;      // its totals ZJE, ZSE, ZHJ are shown only with the cost right
    bool copyFlag;        // offered in the unreferenced-only mode: the header keeps YY
};

const QList<RefSourceInfo>& RefSources();
const RefSourceInfo& RefSourceOf(RefSource source);

// The caller's ways of asking: 0 and 1 and 3 the plain choice, 2 the till's (today, no filters
// shown), 4 unreferenced documents only, the chosen one marked as copied by the caller's save.
enum class RefPickMode { Plain = 0, Label = 1, TodayOnly = 2, Plan = 3, Unreferenced = 4 };

// A column the caller shows: a column of the source's header table, its title, width in
// characters (0: the catalogue's) and the decimals shown (-1: as stored).
struct RefColumn {
    QString field;
    QString title;
    int width = 0;
    int decimals = -1;
    bool visible = true;
};

struct RefPickRequest {
    QString deptCode;     // empty: every department the operator may see
    QString partnerCode;  // empty: no partner limit offered
    RefSource source = RefSource::DHD;
    QList<RefColumn> columns;
    RefPickMode mode = RefPickMode::Plain;
};

// "This source document was copied": written by the caller's save as YY = 'T'.
struct RefCopyMark {
    RefSource source;
    QString id;
    friend bool operator==(const RefCopyMark&, const RefCopyMark&) = default;
};

struct RefPickResult {
    QString chosenId;                      // empty: nothing chosen
    std::optional<RefCopyMark> copyMark;  // only in the unreferenced-only mode with the box ticked
};

// The filters of the list as the window holds them.
struct RefListConditions {
    QString dept;  // "%" or empty: the operator's departments; else this code and those below it
    bool limitPartner = false;
    bool unreferencedOnly = false;
    QDate from, to;  // whole days
};

class RefDocumentQuery {
public:
    // Throws db::DbError for a column that is not one of the table's (DWBM too, when a partner is
    // given) and std::invalid_argument for the unreferenced-only mode on a source without YY.
    RefDocumentQuery(TFormDM& dm, RefPickRequest request);

    const RefPickRequest& request() const { return request_; }
    const RefSourceInfo& source() const { return RefSourceOf(request_.source); }
    // The caller's columns; the totals of a cost-valued table visible exactly with the cost right.
    const QList<RefColumn>& columns() const { return columns_; }

    // Approved documents of the days, department and partner (when given and limited), not yet
    // copied when asked, ordered by RQ, ID.
    SqlFilter listStatement(const RefListConditions& conditions) const;
    // Approved documents of the operator's departments whose number begins with the text, any
    // date, copied or not.
    SqlFilter numberStatement(const QString& number) const;
    void OpenList(RowSet& rows, const RefListConditions& conditions) const;
    void OpenNumber(RowSet& rows, const QString& number) const;

    // The mark a choice earns: only in the unreferenced-only mode with that box ticked.
    std::optional<RefCopyMark> copyMark(const QString& chosenId, bool unreferencedTicked) const;

private:
    QString selectList() const;

    TFormDM& dm_;
    RefPickRequest request_;
    QList<RefColumn> columns_;
    QList<db::Name> selected_;
};

Q_DECLARE_METATYPE(RefPickRequest)
