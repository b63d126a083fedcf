// The money documents of the settlement area (income, payment, receipt, transfers …) as document
// kinds of the goods document: an account (or another key) instead of a medicine on the lines,
// lines numbered by XH, lines and settlement lines optional, a handler of the settlement post, a
// summary named at each save, and an unapproval refused while the document is booked.
#pragma once

#include "DocumentKinds.h"

#include <QList>
#include <QVariantMap>
#include <QString>

struct MoneyDocOptions {
    QString K;          // kind code ("SRD")
    QString caption;    // window caption and print title
    db::Name headerTable;
    db::Name linesTable = {};       // empty: a document of its header alone
    db::Name settlementTable = {};  // K_JS; empty: none
    db::Name lineKey = "KMBM";      // a line without it is dropped at save
    db::Name lineNumber = "XH";     // the kept lines are numbered by it
    QString noLinesMessage = {};    // a save without lines ("还没有填写收入明细呢！")
    QString partnerLabel = {};      // empty: the partner DWBM is optional
    // The line column whose first value names the summary after the bill's name; empty: the
    // header's partner DWMC.
    QString summaryLineColumn = {};
    // The header column a print gets as the document's total.
    QString printTotal = QStringLiteral("ZJE");
    // The approval's success notice only while the login shows posting notices.
    bool noticeOnlyWhenShown = false;
    // The kind's refusals of an unapproval, after the booked one.
    QList<UnapprovalRule> unapprovalRules = {};
    QList<DocColumn> columns = {};
    // What the approval posts (inside its transaction); none: the state change alone.
    std::function<void(GoodsDocument&, bool approve)> posting = {};
};

// The refusal of unapproving a booked document (PZH set).
extern const QString kBookedRefusal;

// The claim of a save or a state change found the stored document changed by another user: true
// after the message, when its approval state or voucher differs from the header as read (false when
// it is gone). The data module's re-reader knows the goods documents only.
bool MoneyStateChanged(db::Connection& c, const DocKind& kind, QWidget* owner, const QVariantMap& header);

// The document kind of these options (the caller registers it when it is a real kind).
DocumentKindDecl MoneyDocKind(const MoneyDocOptions& options);
