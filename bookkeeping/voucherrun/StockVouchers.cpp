// The vouchers of the stock documents: transfer, loss, overflow, assembly, stock-taking, cost
// adjustment, and the warehouse issue, warehouse return and material issue that no window makes.
#include "KindBuilders.h"

namespace voucherrun {

namespace {

using namespace build;

const QString kCost = QStringLiteral("主营业务成本");

LineDesc pending(Side side, QList<Term> amount)
{
    return Roles(side, Shape::B, {QStringLiteral("待处理财产损溢"), QStringLiteral("待处理流动资产损溢")},
                 std::move(amount));
}

LineDesc one(Side side, const QString& role, QList<Term> amount)
{
    return Roles(side, Shape::A, {role}, std::move(amount));
}

// Two lines numbered 1 and 2, written whatever their amounts.
QList<LineDesc> fixedPair(LineDesc first, LineDesc second)
{
    return {Numbered(1, Always(std::move(first))), Numbered(2, Always(std::move(second)))};
}

KindDesc warehouseKind(const QString& code, db::Name header, bool issue)
{
    const QList<Term> zje = Col(QStringLiteral("ZJE"));
    LineDesc cost = one(issue ? Side::Debit : Side::Credit, kCost, zje);
    LineDesc stock = Stock(issue ? Side::Credit : Side::Debit, zje, SubLedger::Warehouse);
    KindDesc k = Kind(code, header, QStringLiteral("记帐"), issue ? QList<LineDesc>{cost, stock} : QList<LineDesc>{stock, cost});
    k.departmentOnLines = false;
    return k;
}

}  // namespace

void RegisterStockKinds()
{
    const QList<Term> zje = Col(QStringLiteral("ZJE"));
    const QString word = QStringLiteral("记帐");
    RegisterKind(warehouseKind(QStringLiteral("LYD"), db::Name("LYD_ZB"), true));
    RegisterKind(warehouseKind(QStringLiteral("TKD"), db::Name("TKD_ZB"), false));

    // The transfer has no department of its own: each line names the receiving or sending one.
    const QString in = QStringLiteral("DRBMBM"), out = QStringLiteral("DCBMBM");
    KindDesc dbd =
        Kind(QStringLiteral("DBD"), db::Name("DBD_ZB"), word,
             {OnDepartment(in, Stock(Side::Debit, zje, SubLedger::Department, in, QStringLiteral("DRBMMC"))),
              OnDepartment(out, Stock(Side::Credit, Col(QStringLiteral("ZCB")), SubLedger::Department, out,
                                      QStringLiteral("DCBMMC"))),
              OnDepartment(out, Roles(Side::Credit, Shape::B, {QStringLiteral("主营业务收入"), QStringLiteral("商品调拨收入")},
                                      Col(QStringLiteral("ZCE"))))});
    dbd.departmentOnLines = false;
    // A transfer waits for its receipt to be confirmed.
    dbd.extraCondition = QStringLiteral("and QR=:x_qr");
    dbd.extraParams = {{QStringLiteral("x_qr"), QStringLiteral("T")}};
    RegisterKind(dbd);

    RegisterKind(Kind(QStringLiteral("BSD"), db::Name("BSD_ZB"), word, fixedPair(pending(Side::Debit, zje), Stock(Side::Credit, zje))));
    RegisterKind(Kind(QStringLiteral("BYD"), db::Name("BYD_ZB"), word, fixedPair(Stock(Side::Debit, zje), pending(Side::Credit, zje))));

    // The assembly books its fee only; the debit is written first under number 2.
    const QList<Term> fy = Col(QStringLiteral("FY"));
    LineDesc fee = Roles(Side::Credit, Shape::B, {QStringLiteral("其它应付款"), QStringLiteral("组装费用")}, fy);
    fee.kmqc = QStringLiteral("其它应付款－组装费用");
    RegisterKind(Kind(QStringLiteral("ASS"), db::Name("ASS_ZB"), word,
                      {Numbered(2, Always(Stock(Side::Debit, fy))), Numbered(1, Always(fee))}));

    RegisterKind(Kind(QStringLiteral("LLD"), db::Name("LLD_ZB"), word,
                      fixedPair(one(Side::Debit, QStringLiteral("生产成本"), zje),
                                one(Side::Credit, QStringLiteral("原材料"), zje))));

    // A surplus debits the stock; a shortage, or nothing, credits it with the absolute value.
    LineDesc counted = Stock(Side::Debit, zje), against = pending(Side::Credit, zje);
    counted.bySign = against.bySign = true;
    RegisterKind(Kind(QStringLiteral("PDD"), db::Name("PDD_ZB"), word, fixedPair(counted, against)));

    RegisterKind(Kind(QStringLiteral("TZD"), db::Name("TZD_ZB"), word, fixedPair(one(Side::Debit, kCost, zje), Stock(Side::Credit, zje))));
}

}  // namespace voucherrun
