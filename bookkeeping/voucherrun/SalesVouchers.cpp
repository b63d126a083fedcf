// The revenue and cost vouchers of the sales delivery note, the sales return
// and WXD.
#include "KindBuilders.h"

namespace voucherrun {

namespace {

using namespace build;

const QString kReceivable = QStringLiteral("应收账款");
const QString kPayable = QStringLiteral("应付账款");

// What is still owed: YJS less XJS, taken in cents. The line is not wrapped in Always, so a
// document with nothing left open gets no partner line.
LineDesc partner(Side side, const QString& role)
{
    return Partner(side, role, Less(QStringLiteral("YJS"), QStringLiteral("XJS")));
}

LineDesc settlementRows(Side side)
{
    return Settlement(side, QStringLiteral("XJS"));
}

LineDesc discount(Side side)
{
    return Discount(side, Col(QStringLiteral("TJE")));
}

LineDesc revenue(Side side)
{
    return Roles(side, Shape::B, {QStringLiteral("主营业务收入"), QStringLiteral("商品销售收入")},
                 Col(QStringLiteral("ZJE")));
}

// When the third role has no account code, the run writes this line on the first two roles instead
// of failing.
LineDesc tax(Side side)
{
    return Roles(side, Shape::C, {QStringLiteral("应交税金"), QStringLiteral("增值税"), QStringLiteral("销项税额")},
                 Col(QStringLiteral("ZSE")));
}

LineDesc cost(Side side)
{
    return Always(Roles(side, Shape::A, {QStringLiteral("主营业务成本")}, Col(QStringLiteral("ZCB"))));
}

LineDesc stock(Side side)
{
    return Always(Stock(side, Col(QStringLiteral("ZCB"))));
}

// The voucher is made only when ZCB is not zero; a document without cost gets the -1 voucher
// alone.
VoucherDesc costVoucher(QList<LineDesc> lines)
{
    return {QStringLiteral("-2"), QStringLiteral("ZCB"), std::move(lines)};
}

// The lines have to balance. With ZJE 100, ZSE 17, TJE 7, YJS 110 and XJS 60, the debits are 50
// open, 60 in settlement rows and 7 discount, against credits of 100 and 17. Without the tax line
// the debits must come to ZJE alone.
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

// Mirrors the taxed sale with the sides swapped, except that the open amount goes to the payable,
// not the receivable.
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

void RegisterSalesKinds()
{
    RegisterKind(sale(QStringLiteral("XSD"), db::Name("XSD_ZB"), db::Name("XSD_JS"), true));
    RegisterKind(salesReturn());
    // WXD books no output tax.
    RegisterKind(sale(QStringLiteral("WXD"), db::Name("WXD_ZB"), db::Name("WXD_JS"), false));
}

}  // namespace voucherrun
