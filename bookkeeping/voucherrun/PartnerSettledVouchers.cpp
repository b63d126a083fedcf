// The vouchers of GBD, GFD, KBD and KFD: partner documents settled partly on the spot. No window
// of this system makes them; a set that has their tables and GG_PZ rows gets them booked.
#include "KindBuilders.h"

namespace voucherrun {

namespace {

using namespace build;

const QString kReceivable = QStringLiteral("应收账款");

// Whatever the direction, the partner's share is booked on the receivable.
LineDesc partnerShare(Side side)
{
    return Partner(side, kReceivable, Less(QStringLiteral("ZJE"), QStringLiteral("XJS")));
}

LineDesc settledOnTheSpot(Side side)
{
    return Settlement(side, QStringLiteral("XJS"));
}

LineDesc revenue(Side side)
{
    return Always(Roles(side, Shape::B, {QStringLiteral("主营业务收入"), QStringLiteral("商品销售收入")},
                        Col(QStringLiteral("ZJE"))));
}

KindDesc partnerKind(const QString& code, db::Name header, db::Name settlement, const QString& word,
                     QList<LineDesc> lines)
{
    KindDesc k = Kind(code, header, word, std::move(lines));
    k.settlement = settlement;
    return k;
}

// KBD and KFD write the same lines, each over its own tables.
KindDesc paidOut(const QString& code, db::Name header, db::Name settlement)
{
    return partnerKind(code, header, settlement, QStringLiteral("付"),
                       {revenue(Side::Debit), partnerShare(Side::Credit), settledOnTheSpot(Side::Credit)});
}

}  // namespace

void RegisterPartnerSettledKinds()
{
    const QString in = QStringLiteral("收");
    KindDesc gbd = partnerKind(QStringLiteral("GBD"), db::Name("GBD_ZB"), db::Name("GBD_JS"), in,
                               {partnerShare(Side::Debit), settledOnTheSpot(Side::Debit),
                                StockByDetailDepartment(Side::Credit)});
    gbd.detail = db::Name("GBD_MX");
    gbd.detailAmount = QStringLiteral("JE");
    RegisterKind(gbd);
    RegisterKind(partnerKind(QStringLiteral("GFD"), db::Name("GFD_ZB"), db::Name("GFD_JS"), in,
                             {partnerShare(Side::Debit), settledOnTheSpot(Side::Debit), revenue(Side::Credit)}));
    RegisterKind(paidOut(QStringLiteral("KBD"), db::Name("KBD_ZB"), db::Name("KBD_JS")));
    RegisterKind(paidOut(QStringLiteral("KFD"), db::Name("KFD_ZB"), db::Name("KFD_JS")));
}

}  // namespace voucherrun
