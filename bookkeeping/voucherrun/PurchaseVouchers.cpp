// The vouchers of the stock-in and the purchase return: goods and input tax against the
// supplier, the money paid or received on the spot and the deduction.
#include "KindBuilders.h"

namespace voucherrun {

namespace {

using namespace build;

LineDesc goods(Side side)
{
    return Stock(side, Col(QStringLiteral("ZJE")));
}

LineDesc inputTax(Side side)
{
    return Roles(side, Shape::C, {QStringLiteral("应交税金"), QStringLiteral("增值税"), QStringLiteral("进项税额")},
                 Col(QStringLiteral("ZSE")));
}

LineDesc supplier(Side side, const QString& role)
{
    return Partner(side, role, Less(QStringLiteral("YJS"), QStringLiteral("XJS")));
}

KindDesc purchase(const QString& code, db::Name header, db::Name settlement, QList<LineDesc> lines)
{
    KindDesc k = Kind(code, header, QStringLiteral("记帐"), std::move(lines));
    k.settlement = settlement;
    return k;
}

}  // namespace

void RegisterPurchaseKinds()
{
    const QString xjs = QStringLiteral("XJS");
    const QList<Term> tje = Col(QStringLiteral("TJE"));
    RegisterKind(purchase(QStringLiteral("RKD"), db::Name("RKD_ZB"), db::Name("RKD_JS"),
                          {goods(Side::Debit), inputTax(Side::Debit), supplier(Side::Credit, QStringLiteral("应付账款")),
                           Settlement(Side::Credit, xjs), Discount(Side::Credit, tje)}));
    // A return's open amount is the supplier's receivable.
    RegisterKind(purchase(QStringLiteral("THD"), db::Name("THD_ZB"), db::Name("THD_JS"),
                          {supplier(Side::Debit, QStringLiteral("应收账款")), Settlement(Side::Debit, xjs),
                           Discount(Side::Debit, tje), goods(Side::Credit), inputTax(Side::Credit)}));
}

}  // namespace voucherrun
