// The line calculators of goods documents: from the one field the operator edited they
// recompute the rest of the line (prices with and without tax, discount, amounts). They only
// read and write the line's fields; the caller posts the line and recomputes the totals.
//
// Fields: SL quantity, YJ / YJ_HS list price without / with tax, ZK discount in percent
// (100 = none), DJ / DJ_HS unit price without / with tax, RT tax rate in percent, JE amount
// without tax, SE tax, HJ total with tax, ZP gift line (non-zero = true), XS quantity per dose,
// WFSL / WDSL / YDSL quantities not delivered / not arrived / arrived of orders.
//
// A discount of 0 carries no discount: no price is ever derived from it, so the line's prices
// stay as they were (the divisions by the discount are guarded the same way).
#pragma once

#include "docs/LineFields.h"

#include <QString>

class QWidget;
struct SystemSettings;

// What the calculators take from the login state.
struct LineSettings {
    int QtyDecimals = 0;
    int PriceDecimals = 0;
    int DiscountDecimals = 0;
    int AmountDecimals = 2;  // decimals of sales amounts; purchase amounts always have 2
    QString JJ_GZFS;         // price basis of purchase documents (a price field's name; empty = "DJ")
    QString SJ_GZFS;         // price basis of sales documents
};

LineSettings LineSettingsFrom(const SystemSettings& settings);

// 'enabled' is the calling window's guard, shared by its line handlers: a call that finds it
// false does nothing (a nested call raised by the routine's own writes); otherwise it is false
// while the routine works and true again afterwards, also when a write fails.
//
// A sales line. 'doses' (付数) is used only for the change of "XS". "SL_XD" is the quantity of
// a sales order line.
void CalcSaleLine(QWidget* owner, const QString& changedField, LineFields& line, bool& enabled, double doses,
                  const LineSettings& settings);
// A purchase line. "SL_DH" is the quantity of a purchase order line.
void CalcOrderLine(QWidget* owner, const QString& changedField, LineFields& line, bool& enabled,
                   const LineSettings& settings);
// Re-prices a whole line from one price basis, for prices or a discount that arrive from outside
// the line. mode: "JJ" purchases, "SJ" sales (basis JJ_GZFS / SJ_GZFS), "ZK" / "ZK_XS" the
// whole-document discount of a purchase / sales document. initMode 1 first sets ZK to
// defaultZK and, when defaultRT > 0, RT to defaultRT. No guard: callers clear their own.
void CalcPurchaseLine(QWidget* owner, const QString& mode, LineFields& line, int initMode, double defaultZK,
                      double defaultRT, const LineSettings& settings);
