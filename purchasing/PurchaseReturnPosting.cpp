#include "PurchaseReturnPosting.h"

#include "DocumentPosting.h"
#include "StockInPosting.h"

#include "session/SystemSettings.h"

namespace purchasing {

using namespace documents;

namespace {

// What the posting reads of the stored document: the stock department, the supplier and its open
// amount; the line's row key, figures and the three dates it writes onto the row.
const QList<db::Name> kHeaderColumns = {"ID", "BMBM", "DWBM", "WJS"};
const QList<db::Name> kLineColumns = {"NB", "YPBM", "CKBM", "CKMC", "SCPH", "RKPH", "CB",
                                      "SL", "JE", "SCRQ", "YXQX", "YXQZ"};

void afterCommit(const PurchaseReturnRules& rules, GoodsDocument& doc, bool approve)
{
    if (rules.refresh)
        rules.refresh(doc, approve);
    SyncNationalBillStock(rules, rules.insurance, rules.owner, doc, QStringLiteral("6"));
}

}  // namespace

PurchaseReturnRules MakePurchaseReturnRules(const SystemSettings& s)
{
    PurchaseReturnRules r;
    static_cast<PostingSettings&>(r) = PostingSettingsOf(s);
    return r;
}

void UsePurchaseReturnRules(DocKind& kind, PurchaseReturnRules rules)
{
    auto shared = std::make_shared<const PurchaseReturnRules>(std::move(rules));
    // Inside the posting too: a voucher or a settlement made after the window loaded the return
    // fails the unapproval with its reason, and no stale WJS is taken off the receivable.
    kind.unapprovalRules = {NotBookedRule(), NotSettledRule(QStringLiteral("round(coalesce(EJS,0),2)=round(coalesce(XJS,0),2)"))};
    kind.unapprovalRulesInPosting = true;
    kind.posting = [shared](GoodsDocument& doc, bool approve) {
        PostPurchaseReturn(doc.context().connection, *shared, doc.currentId(), approve);
    };
    kind.afterCommit = [shared](GoodsDocument& doc, bool approve) { afterCommit(*shared, doc, approve); };
}

void PostPurchaseReturn(db::Connection& c, const PurchaseReturnRules& rules, const QString& id, bool approve)
{
    PostingDeclaration k;
    k.kind = QStringLiteral("THD");
    k.headerTable = db::Name("THD_ZB");
    k.headerColumns = kHeaderColumns;
    k.linesTable = db::Name("THD_MX");
    k.lineColumns = kLineColumns;
    // The line's own receipt batch, its amount as the value that leaves (not the batch's cost).
    k.stockKind = StockKind::PurchaseReturn;
    // No step reads a stock row back while the lines are walked.
    k.writesLinesTogether = true;
    // The stored department's store, not the window's: an approved return's department box still
    // changes what the window holds, and the unapproval must reach the rows the approval left.
    k.stockDepartmentOfHeader = true;
    // Both ways: the row carries the dates of the goods that last moved it.
    k.lineRowColumns = {db::Name("SCRQ"), db::Name("YXQX"), db::Name("YXQZ")};
    // A supplier whose row is gone refuses the posting rather than lose the receivable.
    k.partner = {QStringLiteral("DWBM"), QStringLiteral("供货商"), QStringLiteral("YINSYE"), QStringLiteral("WJS")};
    PostDocument(c, k, rules, id, approve);
}

}  // namespace purchasing
