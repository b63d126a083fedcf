/*
 * Approves a stored return in one transaction: ApproveTillReturn claims the row by setting SH,
 * then PostTillReturn checks the quantities against the sale and hands PostDocument a declaration
 * whose callbacks do the work special to the till. The quantity check and ReturnPointsOfSale both
 * subtract what the sale's other approved returns took. They leave out the return at hand by its
 * ID, because after the claim it already counts as approved itself.
 */
#include "TillReturnPosting.h"

#include "DocumentPosting.h"

#include "db/Db.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include "docs/Balances.h"
#include "session/SystemSettings.h"

namespace till {

using namespace documents;

namespace {

QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }
// A sum over no rows is null in SQL and counts as 0 here.
double number(const QVariant& v) { return v.isNull() ? 0 : v.toDouble(); }

// RQ, DWBM and WJS are named again in PostTillReturn, by afterLine and the partner settings, so
// they must stay in this list.
const QList<db::Name> kHeaderColumns = {"ID", "RQ", "DWBM", "BMBM", "CZJE", "WJS", "XJS", "EJS", "YJS", "BCJF", "DXJF"};
const QList<db::Name> kLineColumns = {"NB", "YPBM", "CKBM", "CKMC", "SCPH", "RKPH", "CB",
                                      "SL", "XSCB", "SCRQ", "YXQX", "YXQZ"};


}  // namespace

const QString kBeyondSale = QStringLiteral("退货数量不能大于销售数量！");

bool ReturnBeyondSale(db::Connection& c, const QString& saleId, const QString& returnId,
                      const QList<ReturnedQuantity>& quantities)
{
    if (saleId.trimmed().isEmpty())
        return false;
    // The line break keeps the two parts apart, so "12" with "3" and "1" with "23" stay different
    // keys. A null batch and a blank one share a key, which is why the grouped rows below are
    // still added with +=.
    auto key = [](const QVariant& medicine, const QVariant& batch) { return text(medicine) + u'\n' + text(batch); };
    // Lines of the same medicine and batch are summed first: two lines of 3 against 5 sold are
    // refused together, though each alone would pass.
    QHash<QString, double> wanted;
    for (const ReturnedQuantity& q : quantities)
        wanted[key(q.YPBM, q.SCPH)] += q.SL;
    QHash<QString, double> left;
    {
        db::Query sold(c, QStringLiteral("select YPBM, SCPH, sum(SL) from XSD_MX where ID=:id group by YPBM, SCPH"));
        sold.bind(QStringLiteral("id"), saleId).exec();
        while (sold.next())
            left[key(sold.value(0), sold.value(1))] += sold.value(2).toDouble();
    }
    {
        db::Query back(c, QStringLiteral("select M.YPBM, M.SCPH, sum(M.SL) from XTD_MX M, XTD_ZB Z where Z.ID=M.ID and "
                                         "Z.ID_XSD=:sale and Z.SH=:sh and Z.ID<>:id group by M.YPBM, M.SCPH"));
        back.bind(QStringLiteral("sale"), saleId).bind(QStringLiteral("sh"), QStringLiteral("T")).bind(QStringLiteral("id"), returnId).exec();
        while (back.next())
            left[key(back.value(0), back.value(1))] -= back.value(2).toDouble();
    }
    // A medicine or batch the sale does not have counts as 0 left, so returning it is beyond the
    // sale. With 10 sold and 4 brought back, 6 passes and 7 does not; the small tolerance absorbs
    // rounding in sums of doubles.
    for (auto it = wanted.cbegin(); it != wanted.cend(); ++it)
        if (it.value() > left.value(it.key()) + 1e-9)
            return true;
    return false;
}

double ReturnPointsOfSale(db::Connection& c, const QString& saleId, const QString& returnId,
                          const QList<ReturnedPointsLine>& lines, int decimals)
{
    const double salePoints =
        number(db::scalar(c, QStringLiteral("select BCJF from XSD_ZB where ID=:id"), {{QStringLiteral("id"), saleId}}));
    if (salePoints <= 0)
        return 0;
    const double saleBase = number(db::scalar(c, QStringLiteral("select sum(JE) from XSD_MX where ID=:id and JF=:t"),
                                              {{QStringLiteral("id"), saleId}, {QStringLiteral("t"), QStringLiteral("T")}}));
    double returned = 0;
    for (const ReturnedPointsLine& l : lines)
        if (l.JF)
            returned += l.JE;
    // Also keeps the division below from a base of 0.
    if (saleBase <= 0 || returned <= 0)
        return 0;
    const double earlier = number(db::scalar(c, QStringLiteral("select sum(BCJF) from XTD_ZB where ID_XSD=:sale and SH=:t and ID<>:id"),
                                             {{QStringLiteral("sale"), saleId},
                                              {QStringLiteral("t"), QStringLiteral("T")},
                                              {QStringLiteral("id"), returnId}}));
    const double scale = std::pow(10.0, decimals);
    // Sale points 50 on a base of 200, 80 returned and 0 decimals give 50 * 0.4 = 20. If earlier
    // returns took 35, just 15 are left and 15 is the result. The inner minimum caps the share at
    // the whole sale, the outer maximum stops a negative result when earlier returns took more
    // than the sale gave.
    const double share = std::round(salePoints * std::min(1.0, returned / saleBase) * scale) / scale;
    return std::max(0.0, std::min(share, salePoints - earlier));
}

TillReturnRules MakeTillReturnRules(const SystemSettings& settings)
{
    TillReturnRules r;
    // Fills just the base part of the rules. sessionDate, approver and stockDept keep their empty
    // defaults and are the caller's to set before approving.
    static_cast<PostingSettings&>(r) = PostingSettingsOf(settings);
    r.pointsDecimals = settings.PointsDecimals;
    return r;
}

void PostTillReturn(db::Connection& c, const TillReturnRules& rules, const QString& id)
{
    // A return of a sale: the sale's header held, so that its returns post one after the other,
    // and nothing beyond what it sold.
    const QString sale =
        text(db::scalar(c, QStringLiteral("select ID_XSD from XTD_ZB where ID=:id"), {{QStringLiteral("id"), id}}));
    if (!sale.isEmpty()) {
        // The value read is not used; the row lock is the purpose. It must come before the sums in
        // ReturnBeyondSale: with 5 sold, two returns of 3 running at once could otherwise both
        // find 5 left.
        db::scalar(c, QStringLiteral("select ID from XSD_ZB where ID=:id") + c.dialect().forUpdate(), {{QStringLiteral("id"), sale}});
        QList<ReturnedQuantity> quantities;
        db::Query q(c, QStringLiteral("select YPBM, SCPH, SL from XTD_MX where ID=:id"));
        q.bind(QStringLiteral("id"), id).exec();
        while (q.next())
            quantities.append({text(q.value(0)), text(q.value(1)), q.value(2).toDouble()});
        // The exception leaves ApproveTillReturn before its commit, so the claim is undone too and
        // the return stays unapproved.
        if (ReturnBeyondSale(c, sale, id, quantities))
            throw PostingError(kBeyondSale);
    }

    PostingDeclaration k;
    // The till's receipt batches are "XTD_POS" + the number; its trace codes are the return's.
    k.kind = QStringLiteral("XTD_POS");
    k.traceCodes = false;
    k.headerTable = db::Name("XTD_ZB");
    k.headerColumns = kHeaderColumns;
    k.linesTable = db::Name("XTD_MX");
    k.lineColumns = kLineColumns;
    k.stockKind = StockKind::TillReturn;
    const QString dept = rules.stockDept;
    k.department = [dept] { return dept; };
    k.writesLinesTogether = true;
    k.lineRowColumns = {db::Name("SCRQ"), db::Name("YXQX"), db::Name("YXQZ")};
    // A row the posting made was received on the return's day; an existing row keeps its date.
    k.afterLine = [&](PostingRun& run, int i, const StockPostResult& posted) {
        if (!posted.created)
            return;
        // Uses the batch the posting reports, not the line's own SCPH or RKPH, to find the new
        // stock row.
        WriteStockRowColumns(run.stock, run.stockLines.at(i), posted.RKPH,
                             {{db::Name("RKRQ"), run.header.value(QStringLiteral("RQ"))}});
    };
    k.partner = {QStringLiteral("DWBM"), QStringLiteral("客户"), QStringLiteral("YINFYE"), QStringLiteral("WJS")};
    // The return takes the member's consumption back, on the same read of the customer's row.
    k.partnerChange = [&](PostingRun& run, PartnerRow& partner) {
        const QVariantMap& h = run.header;
        const ConsumptionHeader consumption = ConsumptionOf(h);
        PostMemberConsumption(c, partner, consumption, false, rules.pointsDecimals, rules.sessionDate);
    };
    // The callbacks hold c, rules and id by reference, so the declaration must not be kept beyond
    // this call.
    k.finish = [&](PostingRun&) { SetTraceCodesState(c, QStringLiteral("XTD"), id, true); };
    PostDocument(c, k, rules, id, true);
}

bool ApproveTillReturn(db::Connection& c, const TillReturnRules& rules, const QString& id,
                       const std::function<void()>& last)
{
    db::Transaction t(c);
    // The claim comes first: the till that loses it writes nothing.
    const int claimed = db::exec(c, QStringLiteral("update XTD_ZB set SH=:t, SHR=:shr where ID=:id and SH=:f"),
                                 {{QStringLiteral("t"), QStringLiteral("T")},
                                  {QStringLiteral("shr"), rules.approver},
                                  {QStringLiteral("id"), id},
                                  {QStringLiteral("f"), QStringLiteral("F")}});
    // The condition on SH makes the update itself the test: no row matches when the return is
    // already approved or the id is unknown. Leaving here drops the transaction uncommitted, and
    // last is not called.
    if (claimed != 1)
        return false;
    PostTillReturn(c, rules, id);
    // Runs before the commit, so what it writes on this connection stands or falls with the
    // posting, and an exception from it undoes the whole approval.
    if (last)
        last();
    t.commit();
    return true;
}

}  // namespace till
