// The vouchers of the receipt, the payment, the write-off and the member top-up: the money of
// the settlement rows against the partner's accounts.
#include "KindBuilders.h"

namespace voucherrun {

namespace {

using namespace build;

const QString kReceivable = QStringLiteral("应收账款");
const QString kPayable = QStringLiteral("应付账款");
const QString kAdvanceReceived = QStringLiteral("预收账款");
const QString kAdvancePaid = QStringLiteral("预付账款");

// An advance books its whole amount to one advance account; any other receipt or payment books
// each non-zero part it settles to its own account, so that clearing both parts still balances.
QList<LineDesc> partnerLines(Side side, const QString& advance, const QString& first, const QString& firstPart,
                             const QString& second, const QString& secondPart)
{
    const QString bj = QStringLiteral("BJ");
    const QStringList advanceFlag{QStringLiteral("T")};
    return {When(bj, advanceFlag, false, Always(Partner(side, advance, Col(QStringLiteral("ZJE"))))),
            When(bj, advanceFlag, true, Partner(side, first, Col(firstPart))),
            When(bj, advanceFlag, true, Partner(side, second, Col(secondPart)))};
}

KindDesc withSettlement(KindDesc k, db::Name settlement)
{
    k.settlement = settlement;
    return k;
}

}  // namespace

void RegisterMoneyKinds()
{
    const QString yse = QStringLiteral("YSE"), yfe = QStringLiteral("YFE");
    const QList<Term> tje = Col(QStringLiteral("TJE"));

    QList<LineDesc> receipt{Settlement(Side::Debit), Discount(Side::Debit, tje)};
    receipt << partnerLines(Side::Credit, kAdvanceReceived, kReceivable, yse, kAdvancePaid, yfe);
    RegisterKind(withSettlement(Kind(QStringLiteral("SKD"), db::Name("SKD_ZB"), QStringLiteral("收"), receipt),
                                db::Name("SKD_JS")));

    QList<LineDesc> payment = partnerLines(Side::Debit, kAdvancePaid, kPayable, yfe, kAdvanceReceived, yse);
    payment << Settlement(Side::Credit) << Discount(Side::Credit, tje);
    RegisterKind(withSettlement(Kind(QStringLiteral("FKD"), db::Name("FKD_ZB"), QStringLiteral("付"), payment),
                                db::Name("FKD_JS")));

    // Two lines of the one partner, numbered 1 and 2, chosen by the type; types 3 and 4 are not
    // taken.
    const QString lx = QStringLiteral("LX");
    const QList<Term> zje = Col(QStringLiteral("ZJE"));
    const auto typed = [&](QStringList types, bool others, int xh, Side side, const QString& role) {
        return When(lx, std::move(types), others, Numbered(xh, Always(Partner(side, role, zje))));
    };
    const QString t0 = QStringLiteral("0"), t1 = QStringLiteral("1");
    KindDesc hxd = Kind(QStringLiteral("HXD"), db::Name("HXD_ZB"), QStringLiteral("转"),
                        {typed({t0}, false, 1, Side::Debit, kAdvanceReceived),
                         typed({t1}, false, 1, Side::Credit, kAdvancePaid),
                         typed({t0, t1}, true, 1, Side::Credit, kReceivable),
                         typed({t0}, false, 2, Side::Credit, kReceivable),
                         typed({t0}, true, 2, Side::Debit, kPayable)});
    hxd.extraCondition = QStringLiteral("and LX<:x_lx");
    hxd.extraParams = {{QStringLiteral("x_lx"), QStringLiteral("3")}};
    RegisterKind(hxd);

    // The gift goes to the discount account; the member is credited the whole.
    RegisterKind(withSettlement(Kind(QStringLiteral("CZD"), db::Name("CZD_ZB"), QStringLiteral("收"),
                                     {Settlement(Side::Debit), Discount(Side::Debit, Col(QStringLiteral("ZS"))),
                                      Always(Partner(Side::Credit, kAdvanceReceived, Col(QStringLiteral("HJ"))))}),
                                db::Name("CZD_JS")));
}

}  // namespace voucherrun
