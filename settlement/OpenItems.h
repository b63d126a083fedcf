// Open items: the approved documents of a partner that still hold an open amount (WJS), which
// the receipt, the payment and later the write-off settle. GUI-free.
//
// Promises: the sources are a table in code (no table name comes from elsewhere); every value is
// bound; the settle step changes the one row it names by one conditional update, so of two
// settlements of one open amount only what it still holds is taken and WJS never passes zero; an
// opening line is settled after its opening document's header was read for update (the order the
// opening document's own unapproval takes), so the two never cross.
#pragma once

#include "docs/Balances.h"

#include "db/Db.h"
#include "db/SqlText.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <vector>

namespace settlement {

// Where a line of a receipt or payment comes from.
struct OpenSource {
    QString kind;          // the line kind DJLX ("XSD", "QCWLD-YS")
    db::Name table;        // the source header (an opening line: QCWLD_ZB)
    bool amountFromTotal;  // the amount to settle YJS is the source's ZJE
    bool advancesOnly;     // only the source's advance documents (BJ 'T')
    QString openingKind;   // an opening line's KXLX; empty: a document
    bool advance;          // the advance group (else debt)
    bool isOpening() const { return !openingKind.isEmpty(); }
};

// The receipt and the payment: one implementation, their differences as data.
struct SettlementFamily {
    QString K;                   // "SKD"
    QString caption;             // "收款单"
    db::Name headerTable, linesTable, settlementTable;
    QString amountLabel;         // "实收金额"
    QString totalLabel;          // "收款合计"
    QString lineAmountLabel;     // "本次收款"
    QString advanceBox;          // "本款是预收款"
    QString onBehalfBox;         // "本款是代收款"
    QString iniSection, iniKey;  // where the on-behalf choice is kept ("SKD", "DSK")
    QString pickerKind;          // the partner picker's kind ("KH")
    QList<OpenSource> sources;   // in listing order
    QString debtColumn, debtLabel;        // the header's split of the debt lines ("YSE", "应收额")
    QString advanceColumn, advanceLabel;  // and of the advance lines ("YFE", "预付额")
    QString debtBalance;         // lowered by the debt lines ("YINSYE")
    QString advanceBalance;      // lowered by the advance lines ("YUFYE")
    QString advanceDocBalance;   // raised by an advance document of this kind ("YUSYE")
    QString summary, advanceSummary;  // "收款：", "预收："
    int amountHotKey;            // 331
    bool plainOpeningSummary = false;  // an opening line's summary as stored (else named after its kind)
    const OpenSource* find(const QString& kind) const;
    bool isAdvance(const QString& kind) const;
};
const SettlementFamily& ReceiptFamily();
const SettlementFamily& PaymentFamily();

// An open document (or opening line) as listed.
struct OpenItem {
    QString kind, id;
    QDateTime date;
    QString summary;
    double YJS = 0, EJS = 0, WJS = 0;
    QString JBRMC, ZDR, SHR, BZ;
    QString openingId;    // an opening line's key (QCWLD_MX ID, XH)
    int openingLine = 0;
    QDateTime openingDate;  // an opening line's document date (QCWLD_ZB RQ)
};

// The first day listed for a document dated 'day' (core/docs/Balances.h).
using ::OpenItemsStart;

// The open items of the partner, source by source in the family's order, each by date and number;
// department empty: every department (on behalf). From OpenItemsStart(day). belowZero: only open
// amounts below zero (else every one not zero).
QList<OpenItem> ListOpenItems(db::Connection& c, const SettlementFamily& family, const QString& partner,
                              const QString& department, const QDate& day, bool belowZero = false);

// A settlement the step refused; 'line' is the receipt's line (XH) when the caller knows it.
class OpenItemRefused : public PostingError {
public:
    OpenItemRefused(const QString& text, int line) : PostingError(text), line_(line) {}
    int line() const { return line_; }

private:
    int line_;
};

// What a line settles.
struct SettleTarget {
    const OpenSource* source = nullptr;
    QString id;             // the document (an opening line: its DJID, for the message)
    QString openingId;      // an opening line's QCWLD_MX key
    int openingLine = 0;
    QString partner;        // the settling document's partner, whose the source must be
    double amount = 0;      // XJS
    int line = 0;           // the settling document's XH
};

// The settle step inside the caller's transaction: settle (EJS + amount, WJS − amount, while the
// source is approved and its stored open amount still holds the amount) or take back (the
// reverse, while approved). Throws OpenItemRefused: 'tooMuch' when the open amount is too small,
// else that the source is gone or no longer approved.
void SettleOpenItem(db::Connection& c, const SettleTarget& target, bool settle, const QString& tooMuch);

// The same for many targets, sorted in (table, key) order (an opening line by its QCWLD_MX key):
// the rows change in that order and the first refusal is the one the steps one by one would give.
// On PostgreSQL a table of several rows, each named once, takes a read for update of its rows
// in key order (an opening line's headers first) and one set update; elsewhere each target its
// own step.
void SettleOpenItems(db::Connection& c, const std::vector<SettleTarget>& sorted, bool settle, const QString& tooMuch);

// The source's refusal text when it is gone or not approved.
QString SourceGoneText(const QString& id);

// Automatic allocation of 'amount' over the lines' open amounts, in order, all in whole cents:
// each line takes its open amount while the rest covers it, the first it does not takes the
// rest and the walk stops (later lines keep 'current'); amount 0: every line in full. Returns the
// new amounts; 'total' gets the amount received afterwards (the sum of the open amounts for 0).
QList<double> AllocateOpenItems(const QList<double>& open, const QList<double>& current, double amount,
                                double* total = nullptr);

}  // namespace settlement
