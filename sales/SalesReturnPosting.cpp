#include "SalesReturnPosting.h"

#include "DocumentPosting.h"

#include "db/Db.h"
#include "docs/Balances.h"
#include "session/SystemSettings.h"

namespace sales {

using namespace documents;

namespace {

const QList<db::Name> kHeaderColumns = {"ID", "RQ", "DWBM", "BMBM", "CZJE", "WJS", "XJS", "EJS", "YJS", "BCJF", "DXJF"};
const QList<db::Name> kLineColumns = {"NB", "YPBM", "CKBM", "CKMC", "SCPH", "RKPH", "CB",
                                      "SL", "XSCB", "SCRQ", "YXQX", "YXQZ"};

// An empty text, not a null one: a null never matches a key.

}  // namespace

SalesReturnRules MakeSalesReturnRules(const SystemSettings& settings)
{
    SalesReturnRules r;
    static_cast<PostingSettings&>(r) = PostingSettingsOf(settings);
    r.pointsDecimals = settings.PointsDecimals;
    return r;
}

void UseSalesReturnRules(DocKind& kind, SalesReturnRules rules)
{
    auto shared = std::make_shared<SalesReturnRules>(std::move(rules));
    kind.posting = [shared](GoodsDocument& doc, bool approve) {
        PostSalesReturn(doc.context().connection, *shared, doc.currentId(), approve);
    };
    kind.afterCommit = [shared](GoodsDocument& doc, bool approve) {
        if (shared->refresh)
            shared->refresh(doc, approve);
    };
}

void PostSalesReturn(db::Connection& c, const SalesReturnRules& rules, const QString& id, bool approve)
{
    PostingDeclaration k;
    k.kind = QStringLiteral("XTD");
    k.headerTable = db::Name("XTD_ZB");
    k.headerColumns = kHeaderColumns;
    k.linesTable = db::Name("XTD_MX");
    k.lineColumns = kLineColumns;
    k.stockKind = StockKind::SalesReturn;
    k.department = rules.stockDepartment;
    // Its steps read none of the rows the lines write.
    k.writesLinesTogether = true;
    k.lineRowColumns = {db::Name("SCRQ"), db::Name("YXQX"), db::Name("YXQZ")};
    // A row this posting made (a batch gone from stock since the sale) was received on the
    // return's day; a row that was there keeps its own receipt date.
    k.afterLine = [&](PostingRun& run, int i, const StockPostResult& posted) {
        if (!posted.created)
            return;
        WriteStockRowColumns(run.stock, run.stockLines.at(i), posted.RKPH,
                             {{db::Name("RKRQ"), run.header.value(QStringLiteral("RQ"))}});
    };
    // What the business owes the customer; a customer whose row is gone refuses the posting.
    k.partner = {QStringLiteral("DWBM"), QStringLiteral("客户"), QStringLiteral("YINFYE"), QStringLiteral("WJS")};
    // A member's consumption on the same read of the customer's row.
    k.partnerChange = [&](PostingRun& run, PartnerRow& partner) {
        const QVariantMap& h = run.header;
        const ConsumptionHeader consumption = ConsumptionOf(h);
        // A return takes the consumption back; its reversal books it again.
        PostMemberConsumption(c, partner, consumption, !approve, rules.pointsDecimals, rules.sessionDate);
    };
    PostDocument(c, k, rules, id, approve);
}

}  // namespace sales
