// The vouchers of the income and expense documents, the transfer between money accounts, the
// prepaid expense and its amortisation: the documents carry their own accounts, copied.
#include "KindBuilders.h"

namespace voucherrun {

namespace {

using namespace build;

// Works on its own copy of the kind. Settlement lines take their rows from the settlement table,
// Details lines from the detail table with this amount column.
KindDesc withRows(KindDesc k, db::Name settlement, db::Name detail, const QString& amount)
{
    k.settlement = settlement;
    k.detail = detail;
    k.detailAmount = amount;
    return k;
}

}  // namespace

void RegisterIncomeExpenseKinds()
{
    const QString xjs = QStringLiteral("XJS");
    // The part not yet settled. With ZJE 100 and XJS 30, the partner line carries 70 and the
    // settlement rows should add up to 30, against details of 100. XJS is also the gate: at zero
    // no settlement rows are read and the partner carries everything.
    const QList<Term> open = Less(QStringLiteral("ZJE"), xjs);
    const QString je = QStringLiteral("JE");
    RegisterKind(withRows(Kind(QStringLiteral("SRD"), db::Name("SRD_ZB"), QStringLiteral("收"),
                               {Partner(Side::Debit, QStringLiteral("应收账款"), open), Settlement(Side::Debit, xjs),
                                Details(Side::Credit)}),
                          db::Name("SRD_JS"), db::Name("SRD_MX"), je));
    // The mirror of SRD: details on the debit side, partner and settlement on the credit side.
    RegisterKind(withRows(Kind(QStringLiteral("ZCD"), db::Name("ZCD_ZB"), QStringLiteral("付"),
                               {Details(Side::Debit), Partner(Side::Credit, QStringLiteral("应付账款"), open),
                                Settlement(Side::Credit, xjs)}),
                          db::Name("ZCD_JS"), db::Name("ZCD_MX"), je));
    // Both lines of a transfer use this one column, so they balance by construction.
    const QList<Term> amount = Col(je);
    RegisterKind(Kind(QStringLiteral("ZZD"), db::Name("ZZD_ZB"), QStringLiteral("转"),
                      {Numbered(1, HeaderAccount(Side::Debit, QStringLiteral("ZR_"), QStringLiteral("收款帐户"), amount)),
                       Numbered(2, HeaderAccount(Side::Credit, QStringLiteral("ZC_"), QStringLiteral("付款帐户"), amount))}));
    // A prepaid expense is settled in full: its settlement rows are read for every document.
    RegisterKind(withRows(Kind(QStringLiteral("FSD"), db::Name("FSD_ZB"), QStringLiteral("付"),
                               {Details(Side::Debit), Settlement(Side::Credit)}),
                          db::Name("FSD_JS"), db::Name("FSD_MX"), QStringLiteral("DTX")));
    // The empty prefix means the header's account columns are read under their plain names.
    KindDesc txd = Kind(QStringLiteral("TXD"), db::Name("TXD_ZB"), QStringLiteral("记帐"),
                        {Numbered(1, HeaderAccount(Side::Debit, QString(), QStringLiteral("摊销帐户"),
                                                   Col(QStringLiteral("ZJE")))),
                         Details(Side::Credit)});
    // Set directly and not through withRows, since this kind has no settlement table. The voucher
    // balances only if the XTX of the rows adds up to the header's ZJE.
    txd.detail = db::Name("TXD_MX");
    txd.detailAmount = QStringLiteral("XTX");
    RegisterKind(txd);
}

}  // namespace voucherrun
