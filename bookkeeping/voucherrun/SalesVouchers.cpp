// The revenue and cost vouchers of the sales delivery note, the sales return
// and WXD.
#include "VoucherRun.h"

namespace voucherrun {

namespace {

const QString kReceivable = QStringLiteral("应收账款");
const QString kPayable = QStringLiteral("应付账款");

LineDesc line(Side side, Shape shape, QStringList roles, QList<Term> amount)
{
    LineDesc l;
    l.side = side;
    l.shape = shape;
    l.roles = std::move(roles);
    l.amount = std::move(amount);
    return l;
}

LineDesc partner(Side side, const QString& role)
{
    LineDesc l = line(side, Shape::D, {role}, {{1, QStringLiteral("YJS")}, {-1, QStringLiteral("XJS")}});
    l.sub = SubLedger::Partner;
    return l;
}

LineDesc settlementRows(Side side)
{
    LineDesc l;
    l.side = side;
    l.shape = Shape::E;
    l.settlementRows = true;
    l.settlementGate = QStringLiteral("XJS");
    return l;
}

LineDesc discount(Side side)
{
    return line(side, Shape::B, {QStringLiteral("财务费用"), QStringLiteral("现金折扣")}, {{1, QStringLiteral("TJE")}});
}

LineDesc revenue(Side side)
{
    return line(side, Shape::B, {QStringLiteral("主营业务收入"), QStringLiteral("商品销售收入")},
                {{1, QStringLiteral("ZJE")}});
}

LineDesc tax(Side side)
{
    return line(side, Shape::C, {QStringLiteral("应交税金"), QStringLiteral("增值税"), QStringLiteral("销项税额")},
                {{1, QStringLiteral("ZSE")}});
}

LineDesc cost(Side side)
{
    LineDesc l = line(side, Shape::A, {QStringLiteral("主营业务成本")}, {{1, QStringLiteral("ZCB")}});
    l.always = true;
    return l;
}

LineDesc stock(Side side)
{
    LineDesc l = line(side, Shape::D, {QStringLiteral("库存商品")}, {{1, QStringLiteral("ZCB")}});
    l.sub = SubLedger::Department;
    l.always = true;
    return l;
}

VoucherDesc costVoucher(QList<LineDesc> lines)
{
    return {QStringLiteral("-2"), QStringLiteral("ZCB"), std::move(lines)};
}

KindDesc sale(const QString& code, db::Name header, db::Name settlement, bool withTax)
{
    KindDesc k;
    k.code = code;
    k.header = header;
    k.settlement = settlement;
    QList<LineDesc> rev{partner(Side::Debit, kReceivable), settlementRows(Side::Debit), discount(Side::Debit),
                        revenue(Side::Credit)};
    if (withTax)
        rev << tax(Side::Credit);
    k.vouchers = {{QStringLiteral("-1"), {}, rev}, costVoucher({cost(Side::Debit), stock(Side::Credit)})};
    return k;
}

KindDesc salesReturn()
{
    KindDesc k;
    k.code = QStringLiteral("XTD");
    k.header = db::Name("XTD_ZB");
    k.settlement = db::Name("XTD_JS");
    k.vouchers = {{QStringLiteral("-1"),
                   {},
                   {revenue(Side::Debit), tax(Side::Debit), partner(Side::Credit, kPayable),
                    settlementRows(Side::Credit), discount(Side::Credit)}},
                  costVoucher({stock(Side::Debit), cost(Side::Credit)})};
    return k;
}

}  // namespace

void RegisterShippedKinds()
{
    static const bool done = [] {
        RegisterKind(sale(QStringLiteral("XSD"), db::Name("XSD_ZB"), db::Name("XSD_JS"), true));
        RegisterKind(salesReturn());
        // WXD books no output tax.
        RegisterKind(sale(QStringLiteral("WXD"), db::Name("WXD_ZB"), db::Name("WXD_JS"), false));
        return true;
    }();
    (void)done;
}

}  // namespace voucherrun
