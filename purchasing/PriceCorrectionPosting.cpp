#include "PriceCorrectionPosting.h"

#include "DocumentPosting.h"

#include "session/SystemSettings.h"
#include "db/FixedPoint.h"
#include "docs/Balances.h"

namespace purchasing {

using namespace documents;

namespace {

const QString kKind = QStringLiteral("CJD");

QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

// What the posting reads of the stored document: the partner and its amount, the department, and
// what the unapproval's refusals test.
const QList<db::Name> kHeaderColumns = {"ID", "DWBM", "BMBM", "WJS", "PZH", "EJS", "XJS"};
const QList<db::Name> kLineColumns = {"NB", "YPBM", "CKBM", "CKMC", "SCPH", "RKPH", "CB", "SL", "JE",
                                      "SCRQ", "YXQX", "YXQZ"};

const UnapprovalRule kNotBooked = NotBookedRule();
const UnapprovalRule kNotSettled = NotSettledRule(QStringLiteral("round(coalesce(EJS,0),2)=round(coalesce(XJS,0),2)"));

// The unapproval's refusals on the header as the posting read it: the goods document tests them
// too, but a posting run without it (another caller) must refuse the same way.
void refuseStoredUnapproval(const QVariantMap& header)
{
    if (!text(header.value(QStringLiteral("PZH"))).isEmpty())
        throw PostingError(kNotBooked.refusal);
    if (RoundToScale(kAmountScale, header.value(QStringLiteral("EJS")).toDouble()) !=
        RoundToScale(kAmountScale, header.value(QStringLiteral("XJS")).toDouble()))
        throw PostingError(kNotSettled.refusal);
}

}  // namespace

PriceCorrectionRules MakePriceCorrectionRules(const SystemSettings& s)
{
    PriceCorrectionRules r;
    static_cast<PostingSettings&>(r) = PostingSettingsOf(s);
    return r;
}

const QList<UnapprovalRule>& PriceCorrectionUnapprovalRules()
{
    static const QList<UnapprovalRule> rules{kNotBooked, kNotSettled};
    return rules;
}

void UsePriceCorrectionRules(DocKind& kind, PriceCorrectionRules rules)
{
    auto shared = std::make_shared<const PriceCorrectionRules>(std::move(rules));
    // Inside the transaction too: a voucher or a settlement made after the window loaded the
    // correction fails the unapproval with its reason.
    kind.unapprovalRules = PriceCorrectionUnapprovalRules();
    kind.unapprovalRulesInPosting = true;
    kind.posting = [shared](GoodsDocument& doc, bool approve) {
        PostPriceCorrection(doc.context().connection, *shared, doc.currentId(), approve);
    };
    kind.afterCommit = [shared](GoodsDocument& doc, bool approve) {
        if (shared->refresh)
            shared->refresh(doc, approve);
    };
}

void PostPriceCorrection(db::Connection& c, const PriceCorrectionRules& rules, const QString& id, bool approve)
{
    PostingDeclaration k;
    k.kind = kKind;
    k.headerTable = db::Name("CJD_ZB");
    k.headerColumns = kHeaderColumns;
    k.linesTable = db::Name("CJD_MX");
    k.lineColumns = kLineColumns;
    k.stockKind = StockKind::PriceCorrection;
    // No step reads the rows the lines write: the locks read them first.
    k.writesLinesTogether = true;
    // The stored department's store, not the window's: the unapproval reaches the rows the
    // approval left whatever the window's department box holds meanwhile.
    k.stockDepartmentOfHeader = true;
    // The row takes the line's dates both ways.
    k.lineRowColumns = {db::Name("SCRQ"), db::Name("YXQX"), db::Name("YXQZ")};
    k.traceCodes = false;
    // The first hook that sees the stored header (after the stock rows' locks): a refusal rolls
    // back all of it.
    if (!approve)
        k.lockRows = [](PostingRun& run) { refuseStoredUnapproval(run.header); };
    // A supplier whose row is gone refuses the posting rather than lose the receivable.
    k.partner = {QStringLiteral("DWBM"), QStringLiteral("供货商"), QStringLiteral("YINSYE"), QStringLiteral("WJS")};
    PostDocument(c, k, rules, id, approve);
}

}  // namespace purchasing
