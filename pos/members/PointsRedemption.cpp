/*
 * Describes the redemption to the shared document and posting code instead of running it itself.
 * RedemptionKind registers the kind, whose hooks set the default, check the header, fill the bill
 * summary and post. The posting hook calls PostRedemption, which hands the static declaration to
 * documents::PostDocument; the partnerChange callback in it moves the points on the member row.
 * DXJF and SYJF change by the same amount in opposite directions, so their sum stays as it was.
 */
#include "PointsRedemption.h"

#include "DocumentPosting.h"

#include "db/FixedPoint.h"
#include "db/RowSet.h"
#include "docs/Balances.h"
#include "print/BillPrintValues.h"

namespace members {

const QString kMorePointsThanLeft = QStringLiteral("[兑现积分]不能大于[剩余积分]！");

namespace {

const QString kHint = QStringLiteral("提示：");
constexpr int kPointsScale = 2;

QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

PendingMessage required(const QString& label)
{
    return PendingMessage{QStringLiteral("请先填写[") + label + QStringLiteral("]！"), kHint, mb::IconWarning};
}

double moved(const PartnerRow& row, const char* column, double by)
{
    // Added at two decimals, the same scale at which partnerChange rounds the points, so the
    // stored figures and the check agree.
    FixedSum s(kPointsScale);
    s += row.number(QString::fromLatin1(column));
    s += by;
    return s.value();
}

const documents::PostingDeclaration& declaration()
{
    static const documents::PostingDeclaration k = [] {
        documents::PostingDeclaration p;
        p.kind = QStringLiteral("DFD");
        p.headerTable = db::Name("DFD_ZB");
        // DWBM names the partner and DXJF is read back in partnerChange, so both have to stay in
        // this list.
        p.headerColumns = {db::Name("ID"), db::Name("BMBM"), db::Name("DWBM"), db::Name("DXJF")};
        p.traceCodes = false;
        // The member's row is the partner row, read for update last; the points are no balance.
        p.partner = {QStringLiteral("DWBM"), QStringLiteral("会员"), QString(), QStringLiteral("DXJF")};
        p.partnerChange = [](documents::PostingRun& run, PartnerRow& member) {
            const double points = RoundToScale(kPointsScale, run.header.value(QStringLiteral("DXJF")).toDouble());
            // Both sides are rounded before the comparison, so redeeming exactly what is left
            // passes. The check comes before the first set, and only an approval is checked, since
            // an unapproval gives points back.
            if (run.approve && RoundToScale(kPointsScale, member.number(QStringLiteral("SYJF"))) < points)
                throw PostingError(kMorePointsThanLeft);
            // Approving 50 points takes SYJF from 200 to 150 and DXJF from 30 to 80; unapproving
            // uses -50 and restores both.
            const double by = run.approve ? points : -points;
            member.set(db::Name("DXJF"), moved(member, "DXJF", by));
            member.set(db::Name("SYJF"), moved(member, "SYJF", -by));
        };
        return p;
    }();
    return k;
}

DocumentKindDecl redemptionDeclaration()
{
    DocumentKindDecl k;
    k.K = QStringLiteral("DFD");
    k.caption = QStringLiteral("兑现积分单");
    k.headerTable = db::Name("DFD_ZB");
    // The points stand in the header field DXJF, so a document without lines is complete.
    k.linesRequired = false;
    k.positiveQuantity = false;
    // The member, department and handler are checked in this order by headerCheck.
    k.partnerLabel.clear();
    k.departmentLabel.clear();
    k.buyerLabel = QStringLiteral("经办人");
    k.posts = QStringLiteral("销售岗,结算岗");
    k.postMessagesGated = false;
    k.printTotal = QStringLiteral("DXJF");
    k.subtotalColumn.clear();
    k.costColumns.clear();
    k.billEntry = QStringLiteral("DFD_ZB,兑现积分单");
    k.windowClass = QStringLiteral("TFormHY_DFD");
    k.defaults = [](GoodsDocument& d) { d.setHeaderValue(QStringLiteral("DXJF"), 0.0); };
    k.headerCheck = [](GoodsDocument& d, QString& focus) -> PendingMessage {
        // The order of this list decides which missing field is reported first; focus receives its
        // column name.
        const std::pair<const char*, const char*> needed[] = {{"DWBM", "会员"}, {"BMBM", "部门"}, {"JBRBM", "经办人"}};
        for (const auto& [column, label] : needed) {
            if (text(d.headerValue(QLatin1String(column))).isEmpty()) {
                focus = QLatin1String(column);
                return required(QString::fromUtf8(label));
            }
        }
        return {};
    };
    k.beforeWrite = [](GoodsDocument& d, DocSaveMode, QWidget*) {
        FillBillSummary(d.context().connection, d.kind().K, d.header(), 0, text(d.headerValue(QStringLiteral("DWMC"))));
        return true;
    };
    k.posting = [](GoodsDocument& d, bool approve) { PostRedemption(d.context().connection, d.currentId(), approve); };
    return k;
}

}  // namespace

const DocumentKindDecl& RedemptionKind()
{
    // Registered once, on the first call; later calls return the same declaration.
    static const DocumentKindDecl& kind = DocumentKinds::Register(redemptionDeclaration());
    return kind;
}

void PostRedemption(db::Connection& c, const QString& id, bool approve)
{
    documents::PostDocument(c, declaration(), documents::PostingSettings{}, id, approve);
}

}  // namespace members
