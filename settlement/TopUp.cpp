/*
 * Declares the top-up and the transfer as variants of the common money document and holds the
 * top-up's posting and member notices. Each declaration is a set of hooks: defaults for a new
 * document, a header check that stops at the first problem, and what is worked out before writing.
 * The top-up's header hook stores HJ, and both the posting and the notices later read that stored
 * HJ, so the three agree only if the save comes first. The transfer has no posting hook.
 */
#include "TopUp.h"

#include "MoneyDocument.h"

#include "db/FixedPoint.h"
#include "db/RowSet.h"
#include "docs/Balances.h"
#include "net/ApiService.h"
#include "print/BillPrintValues.h"

namespace settlement {

namespace {

const QString kHint = QStringLiteral("提示：");

// Null and a text of blanks both come out empty, so the checks below treat a code of spaces as not
// filled in.
QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }
double amount(const GoodsDocument& d, const char* column) { return d.headerValue(QLatin1String(column)).toDouble(); }

PendingMessage required(const QString& label)
{
    return PendingMessage{QStringLiteral("请先填写[") + label + QStringLiteral("]！"), kHint, mb::IconWarning};
}
PendingMessage notZero(const QString& label)
{
    return PendingMessage{u'[' + label + QStringLiteral("]不能为零！"), kHint, mb::IconWarning};
}

// Writes only when the rounded value differs, so a save that changes nothing leaves the column
// untouched. A null is replaced even by 0.
void setAmount(GoodsDocument& d, const QString& column, double value)
{
    const double v = RoundToScale(kAmountScale, value);
    const QVariant old = d.headerValue(column);
    if (old.isNull() || old.toDouble() != v)
        d.setHeaderValue(column, v);
}

DocumentKindDecl topUpDeclaration()
{
    MoneyDocOptions o;
    o.K = QStringLiteral("CZD");
    o.caption = QStringLiteral("充值单");
    o.headerTable = db::Name("CZD_ZB");
    o.settlementTable = db::Name("CZD_JS");
    o.partnerLabel = QStringLiteral("会员");
    o.printTotal = QStringLiteral("JE");
    o.noticeOnlyWhenShown = true;
    o.posting = [](GoodsDocument& d, bool approve) { PostTopUp(d.context().connection, d.currentId(), approve); };
    // MoneyDocKind builds the declaration from the options, so the fields and hooks below can only
    // be set after it.
    DocumentKindDecl k = MoneyDocKind(o);
    k.windowClass = QStringLiteral("TFormJS_CZD");
    k.posts = QStringLiteral("销售岗,结算岗");
    // The approve button asks for the right before the top-up is saved.
    k.saveBeforeApproveRight = false;
    // The window checks the department and handler in the top-up's own order (headerCheck).
    k.departmentLabel.clear();
    k.defaults = [](GoodsDocument& d) {
        for (const char* c : {"JE", "ZS", "HJ"})
            d.setHeaderValue(QString::fromLatin1(c), 0.0);
    };
    // The total is worked out at every save, and the one settlement row pays the amount, not the bonus.
    k.prepareHeader = [](GoodsDocument& d) {
        // With JE 100 and ZS 20, HJ becomes 120 while JSJE becomes 100: the card gains 120 for the
        // 100 paid.
        FixedSum total(kAmountScale);
        total += amount(d, "JE");
        total += amount(d, "ZS");
        setAmount(d, QStringLiteral("HJ"), total.value());
        RowSet& js = d.side(0);
        // Each row gets the full JE, so the settled sum equals the amount paid only while there is
        // a single row.
        for (int r = 0; r < js.count(); ++r) {
            const double je = RoundToScale(kAmountScale, amount(d, "JE"));
            if (js.value(r, QStringLiteral("JSJE")).isNull() || js.value(r, QStringLiteral("JSJE")).toDouble() != je)
                js.setValue(r, QStringLiteral("JSJE"), je);
        }
    };
    // The first failing check decides: it names the column to focus and returns its message. The
    // empty message at the end means nothing was found.
    k.headerCheck = [](GoodsDocument& d, QString& focus) -> PendingMessage {
        // Rounded before the test, so 0.004 counts as zero. Only zero is refused here; a negative
        // amount passes this check.
        if (RoundToScale(kAmountScale, amount(d, "JE")) == 0) {
            focus = QStringLiteral("JE");
            return notZero(QStringLiteral("充值金额"));
        }
        if (text(d.headerValue(QStringLiteral("JSFSBM"))).isEmpty()) {
            focus = QStringLiteral("JSFSBM");
            return required(QStringLiteral("结算方式"));
        }
        if (text(d.headerValue(QStringLiteral("BMBM"))).isEmpty()) {
            focus = QStringLiteral("BMBM");
            return required(QStringLiteral("部门"));
        }
        if (text(d.headerValue(QStringLiteral("JBRBM"))).isEmpty()) {
            focus = QStringLiteral("JBRBM");
            return required(QStringLiteral("经办人"));
        }
        return {};
    };
    return k;
}

DocumentKindDecl transferDeclaration()
{
    MoneyDocOptions o;
    o.K = QStringLiteral("ZZD");
    o.caption = QStringLiteral("转账单");
    o.headerTable = db::Name("ZZD_ZB");
    o.printTotal = QStringLiteral("JE");
    DocumentKindDecl k = MoneyDocKind(o);
    k.windowClass = QStringLiteral("TFormJS_ZZD");
    k.departmentLabel.clear();
    k.defaults = [](GoodsDocument& d) { d.setHeaderValue(QStringLiteral("JE"), 0.0); };
    k.headerCheck = [](GoodsDocument& d, QString& focus) -> PendingMessage {
        const QString from = text(d.headerValue(QStringLiteral("ZC_KMBM")));
        const QString to = text(d.headerValue(QStringLiteral("ZR_KMBM")));
        if (from.isEmpty()) {
            focus = QStringLiteral("ZC_KMBM");
            return required(QStringLiteral("付款帐户"));
        }
        if (to.isEmpty()) {
            focus = QStringLiteral("ZR_KMBM");
            return required(QStringLiteral("收款帐户"));
        }
        // Both codes were trimmed above, so trailing blanks cannot make one account look like two.
        if (from == to) {
            focus = QStringLiteral("ZC_KMBM");
            return PendingMessage{QStringLiteral("[付款帐户]与[收款款帐户]不能相同！"), kHint, mb::IconWarning};
        }
        if (RoundToScale(kAmountScale, amount(d, "JE")) == 0) {
            focus = QStringLiteral("JE");
            return notZero(QStringLiteral("金额"));
        }
        if (text(d.headerValue(QStringLiteral("BMBM"))).isEmpty()) {
            focus = QStringLiteral("BMBM");
            return required(QStringLiteral("部门"));
        }
        if (text(d.headerValue(QStringLiteral("JBRBM"))).isEmpty()) {
            focus = QStringLiteral("JBRBM");
            return required(QStringLiteral("经办人"));
        }
        return {};
    };
    k.beforeWrite = [](GoodsDocument& d, DocSaveMode, QWidget*) {
        // The text is built from the account names in the header at the moment of writing, so
        // these must be filled in by then.
        FillBillSummary(d.context().connection, d.kind().K, d.header(), 0, TransferSummaryText(d.headerRecord()));
        return true;
    };
    return k;
}

}  // namespace

const DocumentKindDecl& TopUpKind()
{
    // The static registers the kind once, at the first call; later calls return the same
    // declaration.
    static const DocumentKindDecl& kind = DocumentKinds::Register(topUpDeclaration());
    return kind;
}

const DocumentKindDecl& TransferKind()
{
    static const DocumentKindDecl& kind = DocumentKinds::Register(transferDeclaration());
    return kind;
}

// Works from the header as stored, not as shown on screen, and refuses when the header or the
// member is gone. The balances change on the loaded row first and reach the table together in the
// one Store at the end, so an error before it writes none of them.
void PostTopUp(db::Connection& c, const QString& id, bool approve)
{
    db::Query h(c, QStringLiteral("select DWBM, HJ from CZD_ZB where ID=:id"));
    h.bind(QStringLiteral("id"), id).exec();
    if (!h.next())
        throw PostingError(QStringLiteral("单据已被其他用户修改或删除。"));
    const QString member = text(h.value(0));
    const double total = RoundToScale(kAmountScale, h.value(1).toDouble());
    std::optional<PartnerRow> p = PartnerRow::Load(c, member);
    if (!p)
        throw PostingError(QStringLiteral("会员(") + member + QStringLiteral(")不存在！"));
    // For HJ 120 a CARD_YE of 500 becomes 620 on approval, and the unapproval adds -120 and brings
    // it back to 500.
    const double signedTotal = approve ? total : -total;
    for (const db::Name& column : {db::Name("CARD_CZ"), db::Name("CARD_YE")}) {
        FixedSum s(kAmountScale);
        s += p->number(column.text());
        s += signedTotal;
        p->set(column, s.value());
    }
    // Takes the unsigned total, since the direction is already given by approve; passing
    // signedTotal would turn the sign twice on unapproval.
    AdjustPartnerBalance(*p, QStringLiteral("YUSYE"), approve, total);
    p->Store(c);
}

// Ends silently when the header set is empty or the member no longer exists. The flag governs the
// WeChat notice alone; the SMS call is made either way.
void SendTopUpNotices(db::Connection& c, const RowSet& header, bool weChatNotice)
{
    if (header.count() == 0)
        return;
    const QString member = text(header.value(0, QStringLiteral("DWBM")));
    const double total = header.value(0, QStringLiteral("HJ")).toDouble();
    // Read afresh because the posting changed the member's balances; a row loaded earlier would
    // carry the old ones.
    RowSet row(c);
    row.Open(QStringLiteral("select * from BM_WLDW where BM=:bm"), {{QStringLiteral("bm"), member}});
    if (row.count() == 0)
        return;
    SendRechargeSMS({row, 0}, total);
    if (weChatNotice)
        SendTopUpWxMessage({header, 0}, {row, 0}, total);
}

QString TransferSummaryText(const QVariantMap& header)
{
    return text(header.value(QStringLiteral("ZC_KMQC"))) + QStringLiteral("=>") + text(header.value(QStringLiteral("ZR_KMQC")));
}

}  // namespace settlement
