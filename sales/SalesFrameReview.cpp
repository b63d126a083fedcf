// The review panel of the delivery note (复核) and the return (验收): the shared line review panel
// over the kind's columns, signed by the post of the document's stock department.
#include "SalesFrame.h"

#include "LineReviewPanel.h"

namespace sales {

void TSalesDocumentForm::addReviewPanel()
{
    const QString& k = doc_->kind().K;
    const bool note = k == QLatin1String("XSD");
    if (!note && k != QLatin1String("XTD"))
        return;
    LineReviewColumns columns;
    columns.heading = note ? QStringLiteral("当前行药品复核情况：") : QStringLiteral("当前行药品验收情况：");
    columns.conclusion = note ? QStringLiteral("FHJL") : QStringLiteral("YSJL");
    columns.conclusionLabel = note ? QStringLiteral("复核结论：") : QStringLiteral("验收结论：");
    columns.date = note ? QStringLiteral("FHRQ") : QStringLiteral("YSRQ");
    columns.signer = note ? QStringLiteral("FHR2") : QStringLiteral("YSR2");
    columns.signerLabel = note ? QStringLiteral("复核人二：") : QStringLiteral("验收人二：");
    columns.post = note ? QStringLiteral("复核岗") : QStringLiteral("验收岗");
    columns.department = [this] { return StockDept; };
    Panel_FH = new LineReviewPanel(*this, std::move(columns));
}

}  // namespace sales
