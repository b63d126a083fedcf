// The pieces the kinds' descriptions are put together from: a line of roles, of a partner or a
// stock sub-account, of settlement or detail rows, of the header's own account; and the
// registration of each family of kinds.
#pragma once

#include "VoucherRun.h"

namespace voucherrun::build {

inline QList<Term> Col(const QString& column)
{
    return {{1, column}};
}

inline QList<Term> Less(const QString& column, const QString& less)
{
    return {{1, column}, {-1, less}};
}

// A line of shape A, B or C, written when its amount is not zero.
inline LineDesc Roles(Side side, Shape shape, QStringList roles, QList<Term> amount)
{
    LineDesc l;
    l.side = side;
    l.shape = shape;
    l.roles = std::move(roles);
    l.amount = std::move(amount);
    return l;
}

inline LineDesc Always(LineDesc l)
{
    l.always = true;
    return l;
}

inline LineDesc Numbered(int xh, LineDesc l)
{
    l.fixedXh = xh;
    return l;
}

inline LineDesc OnDepartment(const QString& column, LineDesc l)
{
    l.department = column;
    return l;
}

// Written only when the header's flag column holds one of the values (negated: none of them).
inline LineDesc When(const QString& flag, QStringList values, bool negated, LineDesc l)
{
    l.flag = flag;
    l.flagValues = std::move(values);
    l.flagNegated = negated;
    return l;
}

// The role's account with the document's partner appended; the line carries the partner.
inline LineDesc Partner(Side side, const QString& role, QList<Term> amount)
{
    LineDesc l = Roles(side, Shape::D, {role}, std::move(amount));
    l.sub = SubLedger::Partner;
    return l;
}

// The stock account with the department (or the warehouse, or another pair of header columns)
// appended.
inline LineDesc Stock(Side side, QList<Term> amount, SubLedger sub = SubLedger::Department, const QString& code = {},
                      const QString& name = {})
{
    LineDesc l = Roles(side, Shape::D, {QStringLiteral("库存商品")}, std::move(amount));
    l.sub = sub;
    l.subCode = code;
    l.subName = name;
    return l;
}

// One line per settlement row with JSJE<>0; the rows are read only when the gate column is not
// zero (no gate: for every document).
inline LineDesc Settlement(Side side, const QString& gate = {})
{
    LineDesc l;
    l.side = side;
    l.shape = Shape::E;
    l.rows = Rows::Settlement;
    l.settlementGate = gate;
    return l;
}

// One line per detail row of the document, zero amounts included.
inline LineDesc Details(Side side)
{
    LineDesc l;
    l.side = side;
    l.shape = Shape::E;
    l.rows = Rows::Detail;
    l.always = true;
    return l;
}

// One stock line per group of the detail rows by department: the group's sum of the kind's detail
// amount on the stock account with the group's department appended, in the line's BMBM too.
inline LineDesc StockByDetailDepartment(Side side)
{
    LineDesc l = Roles(side, Shape::D, {QStringLiteral("库存商品")}, {});
    l.sub = SubLedger::Department;
    l.rows = Rows::Grouped;
    l.groupCode = QStringLiteral("BMBM");
    l.groupName = QStringLiteral("BMMC");
    l.always = true;
    return l;
}

// The header's own account columns (prefix + KM1BM … KMQC), written always.
inline LineDesc HeaderAccount(Side side, const QString& prefix, const QString& name, QList<Term> amount)
{
    LineDesc l;
    l.side = side;
    l.shape = Shape::E;
    l.accountPrefix = prefix;
    l.accountName = name;
    l.amount = std::move(amount);
    l.always = true;
    return l;
}

inline LineDesc Discount(Side side, QList<Term> amount)
{
    return Roles(side, Shape::B, {QStringLiteral("财务费用"), QStringLiteral("现金折扣")}, std::move(amount));
}

// A kind of one voucher per document, ID = PZH.
inline KindDesc Kind(const QString& code, db::Name header, const QString& word, QList<LineDesc> lines)
{
    KindDesc k;
    k.code = code;
    k.header = header;
    k.word = word;
    k.vouchers = {{QString(), QString(), std::move(lines)}};
    return k;
}

}  // namespace voucherrun::build

namespace voucherrun {

void RegisterSalesKinds();
void RegisterPurchaseKinds();
void RegisterOrderAdvanceKinds();
void RegisterStockKinds();
void RegisterMoneyKinds();
void RegisterIncomeExpenseKinds();
void RegisterPartnerSettledKinds();

}  // namespace voucherrun
