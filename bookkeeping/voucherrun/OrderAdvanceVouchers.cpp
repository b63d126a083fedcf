// The vouchers of the advances that travel with orders: the purchase order's prepayment and the
// sales order's advance, on the partner's advance account against the settlement methods.
#include "KindBuilders.h"

namespace voucherrun {

void RegisterOrderAdvanceKinds()
{
    using namespace build;
    const QList<Term> yjs = Col(QStringLiteral("YJS"));
    // The partner line is written for every order, an order without advance included.
    KindDesc dhd = Kind(QStringLiteral("DHD"), db::Name("DHD_ZB"), QStringLiteral("付"),
                        {Always(Partner(Side::Debit, QStringLiteral("预付账款"), yjs)), Settlement(Side::Credit)});
    dhd.settlement = db::Name("DHD_JS");
    RegisterKind(dhd);
    KindDesc xdd = Kind(QStringLiteral("XDD"), db::Name("XDD_ZB"), QStringLiteral("收"),
                        {Settlement(Side::Debit), Always(Partner(Side::Credit, QStringLiteral("预收账款"), yjs))});
    xdd.settlement = db::Name("XDD_JS");
    RegisterKind(xdd);
}

}  // namespace voucherrun
