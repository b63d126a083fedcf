/*
 * Describes the other inbound (ORD) and outbound (OCD) documents as data: their tables and grid
 * columns, how they post to stock, and the checks before a save. The kind and posting declarations
 * are built once and handed out by reference, while UseOtherDocumentRules changes the kind object
 * it is given. LX ties the parts together: it defaults to "0", gives the type's text in the
 * summary, and selects the stock kind when the document is posted.
 */
#include "OtherDocuments.h"
#include "FormHelpers.h"

#include "GoodsDocument.h"

#include "base/Prompter.h"
#include "db/RowSet.h"
#include "print/BillPrintValues.h"

namespace inventory {

using namespace documents;

namespace {

using namespace helpers;

// Both directions share one declaration; wherever they differ, 'inbound' picks the value, so a
// column added here appears in both documents.
DocumentKindDecl otherKind(bool inbound)
{
    DocumentKindDecl k;
    k.K = inbound ? QStringLiteral("ORD") : QStringLiteral("OCD");
    k.caption = inbound ? QStringLiteral("其它入库单") : QStringLiteral("其它出库单");
    k.headerTable = inbound ? db::Name("ORD_ZB") : db::Name("OCD_ZB");
    k.linesTable = inbound ? db::Name("ORD_MX") : db::Name("OCD_MX");
    k.partnerLabel = QStringLiteral("往来单位");
    k.departmentLabel = QStringLiteral("部门");
    // The handler is asked after the warehouse, by the kind's header check.
    k.buyerLabel.clear();
    k.posts = QStringLiteral("库管岗");
    k.positiveQuantity = false;
    k.quantityLabel = QStringLiteral("数量");
    k.quantityName = QStringLiteral("SL");
    k.printTotal = QStringLiteral("ZJE");
    // Never booked: no voucher refuses an unapproval.
    k.unapprovalRules = {};
    k.columns = {
        {"NB", "序号", true, false},
        {"YPBM", "药品编码", true, true},
        {"YPTM", "药品条码", true, false},
        {"YPMC", "药品名称", true, false},
        {"YPGG", "规格", true, false},
        {"JXMC", "剂型", true, false},
        {"CDMC", "产地", true, false},
        {"SCCJ", "生产厂家", true, false},
        {"SCPH", "生产批号", true, true},
        // The outbound's dates come from the batch taken (editable only with negative stock allowed).
        {"SCRQ", "生产日期", true, inbound},
        {"YXQZ", "有效期至", true, inbound},
        {"JLDW", "单位", true, false},
        {"SL", "数量", true, true},
        {"DJ", "单价", true, true},
        {"JE", "金额", true, true},
    };
    if (!inbound)
        k.ellipsisFields = {QStringLiteral("SCPH")};
    k.costColumns = QStringLiteral("[DJ][JE]");
    // The owned stock never moves: no kind of the stock ledger.
    k.movementKinds = {};
    // Built from the caption set above, so it must come after it: the inbound gives
    // "ORD_ZB,其它入库单".
    k.billEntry = (inbound ? QStringLiteral("ORD_ZB,") : QStringLiteral("OCD_ZB,")) + k.caption;
    k.windowClass = inbound ? QStringLiteral("TFormKC_ORD") : QStringLiteral("TFormKC_OCD");
    return k;
}

PendingMessage warning(const QString& textOfIt) { return PendingMessage{textOfIt, kHint, mb::IconWarning}; }

}  // namespace

const DocumentKindDecl& OtherInboundKind()
{
    // Registration happens on the first call and only then, since the static is initialised once;
    // later calls return the same declaration.
    static const DocumentKindDecl& k = DocumentKinds::Register(otherKind(true));
    return k;
}

const DocumentKindDecl& OtherOutboundKind()
{
    static const DocumentKindDecl& k = DocumentKinds::Register(otherKind(false));
    return k;
}

const DocumentKindDecl& OtherKind(bool inbound) { return inbound ? OtherInboundKind() : OtherOutboundKind(); }

// Both declarations are built on the first call, whichever direction is asked for, and live until
// the program ends, so callers may keep the reference.
const InventoryPostingDecl& OtherPosting(bool inbound)
{
    static const InventoryPostingDecl in = [] {
        InventoryPostingDecl d{QStringLiteral("ORD"), db::Name("ORD_ZB"), db::Name("ORD_MX"),
                               StockKind::OtherInboundBorrowing, {}, {db::Name("SCRQ"), db::Name("YXQX"), db::Name("YXQZ")},
                               QString()};
        // LX is listed because stockKindOf below reads it from the header map it is given.
        d.headerColumns = {db::Name("LX")};
        // Only "0" means borrowing; any other value counts as a return, the same split as in
        // OtherTypeText. The lambda captures nothing, so it can be called long after this
        // initialiser has finished.
        d.stockKindOf = [](const QVariantMap& header) {
            return text(header.value(QStringLiteral("LX"))) == QLatin1String("0") ? StockKind::OtherInboundBorrowing
                                                                                  : StockKind::OtherInboundReturn;
        };
        // The receipt day and warehouse name of the approval; an unapproval leaves the row's.
        d.approvalHeaderRowColumns = {{db::Name("RKRQ"), db::Name("RQ")}, {db::Name("CKMC"), db::Name("CKMC")}};
        return d;
    }();
    // Unlike the inbound, this one names no header columns to copy into the rows at approval.
    static const InventoryPostingDecl out = [] {
        InventoryPostingDecl d{QStringLiteral("OCD"), db::Name("OCD_ZB"), db::Name("OCD_MX"),
                               StockKind::OtherOutboundLending, {}, {db::Name("SCRQ"), db::Name("YXQX"), db::Name("YXQZ")},
                               QString()};
        d.headerColumns = {db::Name("LX")};
        d.stockKindOf = [](const QVariantMap& header) {
            return text(header.value(QStringLiteral("LX"))) == QLatin1String("0") ? StockKind::OtherOutboundLending
                                                                                  : StockKind::OtherOutboundReturn;
        };
        return d;
    }();
    return inbound ? in : out;
}

QStringList OtherTypeTexts(bool inbound)
{
    return inbound ? QStringList{QStringLiteral("借入"), QStringLiteral("还回")}
                   : QStringList{QStringLiteral("借出"), QStringLiteral("归还")};
}

QString OtherTypeText(bool inbound, const QString& lx)
{
    // Spaces are trimmed first: " 0 " gives the first text, while "1", "2" and an empty LX all
    // give the second.
    return OtherTypeTexts(inbound).value(lx.trimmed() == QLatin1String("0") ? 0 : 1);
}

// The inventory rules go in first, because the defaults they set are wrapped below; installed
// later, they could replace the ones made here. The header and line checks are assigned outright
// and do not call an earlier check.
void UseOtherDocumentRules(DocKind& kind, bool inbound, InventoryRules rules, std::function<QString()> typeText)
{
    UseInventoryRules(kind, OtherPosting(inbound), std::move(rules), {});
    // A new document borrows or lends, until its window's type says otherwise at the save.
    kind.defaults = [before = kind.defaults](GoodsDocument& doc) {
        // The earlier defaults may be unset, and calling an empty std::function throws. They run
        // before LX is set, so the "0" here has the last word.
        if (before)
            before(doc);
        doc.setHeaderValue(QStringLiteral("LX"), QStringLiteral("0"));
    };
    kind.headerCheck = [](GoodsDocument& doc, QString& focus) {
        // Stops at the first empty field, in this order: with both missing, the warehouse is
        // reported and the handler only at the next try. 'focus' receives the column's name, so
        // the window can move to its box.
        for (const auto& [column, label] : {std::pair{"CKBM", "仓库"}, std::pair{"JBRBM", "经办人"}}) {
            if (text(doc.headerValue(QString::fromLatin1(column))).isEmpty()) {
                focus = QString::fromLatin1(column);
                return warning(QStringLiteral("请先填写[") + QString::fromUtf8(label) + QStringLiteral("]！"));
            }
        }
        return PendingMessage{};
    };
    kind.lineCheck = [inbound, typeText](GoodsDocument& doc, int row) {
        const QString missing = MissingInventoryLineItem(doc.lines(), row);
        if (!missing.isEmpty())
            return warning(QStringLiteral("当前行的[") + missing + QStringLiteral("]还没有填写呢！"));
        // The summary needs one medicine name, so it is made only with the first line, once that
        // line is complete. Type 借入 and a first line named X give "借入：X". Without a typeText
        // function the type comes from the header's LX.
        if (row == 0) {
            const QString type = typeText ? typeText() : OtherTypeText(inbound, text(doc.headerValue(QStringLiteral("LX"))));
            FillBillSummary(doc.context().connection, doc.kind().K, doc.header(), 0,
                            type + QStringLiteral("：") + text(doc.lines().value(0, QStringLiteral("YPMC"))));
        }
        return PendingMessage{};
    };
}

}  // namespace inventory
