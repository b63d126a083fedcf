// The declarations of the document kinds: one per kind, written once by the subsystem that owns the
// kind, registered by its code and read by the kind's window (the frame takes its document kind,
// default columns and copy sources from it), by its logic, by the window registry's opener (the
// bill entry and the window class) and by the stock ledger (the movement kinds the posting makes).
//
// A declaration is plain data and hooks: the document kind (tables and keys, number kind, labels,
// the refusals of approval — the checks of its save — and of unapproval, the hooks of the save and
// the posting that need no window), the default line layout, the copy sources, the movement kinds,
// the opener's entry and the review modes. A kind whose posting needs the login's settings or its
// window's state (the stock-in, the opening stock) has its rules applied to a document's copy of
// the kind by whoever opens it (UseStockInRules …).
#pragma once

#include "GoodsDocument.h"

#include "db/SqlText.h"
#include "lists/RefDocumentQuery.h"

#include <QList>
#include <QString>
#include <QStringList>

// A column of a kind's default line layout (before the operator's own).
struct DocColumn {
    const char* field;
    const char* title;
    bool visible;
    bool editable;  // a blue title; the others are read-only
};

// A source the kind copies lines from: what differs between sources (RefCopy.h copies them).
struct CopySource {
    RefSource source;         // the header table and the picker's kind name (RefSources)
    db::Name linesTable;      // the source's lines ("DHD_MX")
    db::Name quantityColumn;  // what the copy puts into SL ("WDSL", "HGSL", "SL")
    RefPickMode mode;         // the picker's mode (4: unreferenced only, marked by the save)
    bool copiesBatch;         // SCPH, SCRQ, YXQZ come along
    bool salePricesFromLine;  // PFJ, LSJ, HYJ of the source line (else the document's own rule)
    bool lendsWarehouse;      // its CKBM, CKMC stand in when no warehouse is found
    QList<RefColumn> columns; // the picker's list
};

// How the kind is reviewed.
struct DocReview {
    // Under GspCheck the kind is approved only in the approval centre: the window's approve
    // button stays off.
    bool approvalCentreUnderGsp = false;
    // The approval centre shows a document of the kind in its window's read-only review view.
    bool reviewView = false;
};

struct DocumentKindDecl : DocKind {
    // The line layout: the listed columns as given, every other one hidden and read-only; the
    // medicine code and the ellipsis fields get their button, the up-down fields theirs. A listed
    // column that the lines lack and the header has shows the header's value on every line.
    QList<DocColumn> columns;
    QStringList ellipsisFields;
    QStringList upDownFields;
    QList<CopySource> copySources;
    // The line columns hidden from operators who may not see costs (SetupGridColumns' extra cost
    // fields, also in the column-layout dialog): a purchase's prices are its costs.
    QString costColumns = QStringLiteral("[YJ][YJ_HS][ZK][DJ][DJ_HS][JE][HJ]");
    // The stock ledger's kinds (report::MovementKind::lx) that the kind's posting makes; empty for
    // a kind that moves no stock.
    QStringList movementKinds;
    // The window registry's opener: the kind's entry of its fixed table ("RKD_ZB,采购入库单") and
    // the window class it opens.
    QString billEntry;
    QString windowClass;
    DocReview review;

    // The copy source of that header table, or null.
    const CopySource* copySource(RefSource source) const;
};

namespace DocumentKinds {
// Registers the declaration under its code (K) and hands back the registered one, which lives
// as long as the program; a code is declared once (a second one throws std::logic_error).
const DocumentKindDecl& Register(DocumentKindDecl declaration);
// The declaration of the code, or null.
const DocumentKindDecl* Find(const QString& code);
// The registered codes, sorted.
QStringList Codes();
}  // namespace DocumentKinds
