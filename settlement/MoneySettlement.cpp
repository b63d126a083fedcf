/*
 * Builds the declarations of the income, expense, receipt and payment documents and does their
 * arithmetic and posting. A declaration hooks the checks, totals and posting functions into the
 * generic document, and is registered when its kind is first asked for. While a document is
 * unapproved, the totals run from the lines to the header and on to the single settlement line.
 * Posting works from the stored rows instead, so a document has to be saved before it is posted.
 * Receipts and payments marked T in BJ are advances, which carry no lines and take a path of their
 * own in nearly every step.
 */
#include "MoneySettlement.h"

#include "MoneyDocument.h"

#include "db/FixedPoint.h"
#include "print/BillPrintValues.h"
#include "docs/Rounding.h"

#include <algorithm>

namespace settlement {

namespace {

const QString kHint = QStringLiteral("提示：");

// Null and blank both become an empty string, so the callers need just one isEmpty test for a
// missing code.
QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }
qint64 cents(double v) { return qint64(std::llround(RoundToScale(kAmountScale, v) * 100)); }

PendingMessage warning(const QString& t) { return PendingMessage{t, kHint, mb::IconWarning}; }
PendingMessage required(const QString& label)
{
    return PendingMessage{QStringLiteral("请先填写[") + label + QStringLiteral("]！"), kHint, mb::IconWarning};
}

// Writes only a real difference, so a recalculation with the same result leaves the row untouched.
// Nullness is compared apart from the value, because a null and an empty string can compare as
// equal.
void setIfChanged(RowSet& rows, int r, const QString& column, const QVariant& value)
{
    const QVariant old = rows.value(r, column);
    if (old.isNull() != value.isNull() || old != value)
        rows.setValue(r, column, value);
}

// Rounds before comparing, so a stored amount is not rewritten for a difference below the amount
// scale. A null is replaced even by 0, after which the column holds a number.
void setAmount(GoodsDocument& doc, const QString& column, double value)
{
    const QVariant old = doc.headerValue(column);
    const double v = RoundToScale(kAmountScale, value);
    if (old.isNull() || old.toDouble() != v)
        doc.setHeaderValue(column, v);
}

// A null amount reads as 0.
double amount(const GoodsDocument& doc, const QString& column) { return doc.headerValue(column).toDouble(); }

// ---- Income and expense ---------------------------------------------------------------------

AccountDocument income()
{
    AccountDocument a;
    a.K = QStringLiteral("SRD");
    a.caption = QStringLiteral("收入单");
    a.headerTable = db::Name("SRD_ZB");
    a.linesTable = db::Name("SRD_MX");
    a.settlementTable = db::Name("SRD_JS");
    a.accountTypes = {QStringLiteral("营业收入"), QStringLiteral("其它收益")};
    a.totalLabel = QStringLiteral("应收金额");
    a.nowLabel = QStringLiteral("本次现收");
    a.nowBox = QStringLiteral("DBEdit_XS");
    a.nowHotKey = 321;
    a.balance = QStringLiteral("YINSYE");
    a.noLinesMessage = QStringLiteral("还没有填写收入明细呢！");
    a.pickerKind = QStringLiteral("KH");
    a.objectName = QStringLiteral("FormJS_SRD");
    return a;
}

AccountDocument expense()
{
    AccountDocument a;
    a.K = QStringLiteral("ZCD");
    a.caption = QStringLiteral("支出单");
    a.headerTable = db::Name("ZCD_ZB");
    a.linesTable = db::Name("ZCD_MX");
    a.settlementTable = db::Name("ZCD_JS");
    a.accountTypes = {QStringLiteral("期间费用"), QStringLiteral("其它损失")};
    a.totalLabel = QStringLiteral("应付金额");
    a.nowLabel = QStringLiteral("本次现付");
    a.nowBox = QStringLiteral("DBEdit_XF");
    a.nowHotKey = 322;
    a.balance = QStringLiteral("YINFYE");
    a.noLinesMessage = QStringLiteral("还没有填写费用明细呢！");
    a.pickerKind = QStringLiteral("GHS");
    a.objectName = QStringLiteral("FormJS_ZCD");
    return a;
}

// The hooks keep a pointer to the description passed in, so it has to live as long as the
// registered kind. AccountKind passes the function-local statics, which do.
DocumentKindDecl accountDeclaration(const AccountDocument& a)
{
    MoneyDocOptions o;
    o.K = a.K;
    o.caption = a.caption;
    o.headerTable = a.headerTable;
    o.linesTable = a.linesTable;
    o.settlementTable = a.settlementTable;
    o.noLinesMessage = a.noLinesMessage;
    o.summaryLineColumn = QStringLiteral("KMQC");
    // A receipt, payment or write-off that settled part of it would otherwise be left pointing
    // at an open amount that the next edit forgets.
    o.unapprovalRules = {NotSettledRule(QStringLiteral("round(coalesce(EJS,0),2)=round(coalesce(XJS,0),2)"))};
    // The two lists differ in the captions of KMBM and KMQC; the column names, their order and the
    // flags are the same.
    if (a.K == QLatin1String("ZCD"))
        o.columns = {{"XH", "序号", true, false},
                     {"KMBM", "支出项目|编码", true, true},
                     {"KMQC", "支出项目|名称", true, false},
                     {"JE", "金额", true, true},
                     {"BZ", "备注", true, true}};
    else
        o.columns = {{"XH", "序号", true, false},
                     {"KMBM", "科目编码", true, true},
                     {"KMQC", "科目全称", true, false},
                     {"JE", "金额", true, true},
                     {"BZ", "备注", true, true}};
    const AccountDocument* doc = &a;
    // Posting gets only the number and reads the amounts from the table itself, not from the
    // document in memory.
    o.posting = [doc](GoodsDocument& d, bool approve) { PostAccountDocument(d.context().connection, *doc, d.currentId(), approve); };
    DocumentKindDecl k = MoneyDocKind(o);
    // A new document starts with four zeros rather than nulls.
    k.defaults = [](GoodsDocument& d) {
        for (const char* c : {"ZJE", "XJS", "EJS", "WJS"})
            d.setHeaderValue(QString::fromLatin1(c), 0.0);
    };
    k.headerCheck = [doc](GoodsDocument& d, QString& focus) -> PendingMessage {
        if (text(d.headerValue(QStringLiteral("JSFSBM"))).isEmpty()) {
            focus = QStringLiteral("JSFSBM");
            return required(QStringLiteral("结算方式"));
        }
        // WJS is total less settled now, so a negative value means too much was entered: total 100
        // and XJS 120 give -20. The focus goes to XJS, the field the user can correct, not to the
        // derived WJS.
        if (cents(amount(d, QStringLiteral("WJS"))) < 0) {
            focus = QStringLiteral("XJS");
            return warning(QStringLiteral("[") + doc->nowLabel + QStringLiteral("]不能大于[") + doc->totalLabel + QStringLiteral("]！"));
        }
        return {};
    };
    // Only a zero amount is refused; a negative line passes this check.
    k.lineCheck = [](GoodsDocument& d, int r) -> PendingMessage {
        if (cents(d.lines().value(r, QStringLiteral("JE")).toDouble()) == 0)
            return warning(QStringLiteral("当前行的[金额]还没有填写呢！"));
        return {};
    };
    // With true as the third argument, each run of this hook sets the amount settled now back to
    // the full total.
    k.totals = [doc](GoodsDocument& d, int, QWidget* owner) { AccountTotals(*doc, d, true, owner); };
    // The one settlement line follows the header's method and the amount settled now.
    k.closingCheck = [](GoodsDocument& d, QString&) -> PendingMessage {
        // Runs on the header as it stands at closing, so a changed method or amount replaces
        // whatever the line held before.
        PutSettlementLine(d.context().connection, d.side(0), d.currentId(), text(d.headerValue(QStringLiteral("JSFSBM"))),
                          amount(d, QStringLiteral("XJS")));
        return {};
    };
    return k;
}

// ---- Receipt and payment --------------------------------------------------------------------

DocumentKindDecl settlementDeclaration(const SettlementFamily& f)
{
    MoneyDocOptions o;
    o.K = f.K;
    o.caption = f.caption;
    o.headerTable = f.headerTable;
    o.linesTable = f.linesTable;
    o.settlementTable = f.settlementTable;
    // Lines are keyed by the number of the document they settle, not by an account code.
    o.lineKey = db::Name("DJID");
    o.partnerLabel = QStringLiteral("往来单位");
    // An advance can be unapproved only while its whole amount is open: 1000 with 200 already used
    // leaves WJS at 800 and fails. For other documents the first half of the condition is already
    // true.
    o.unapprovalRules = {NotSettledRule(
        QStringLiteral("(coalesce(BJ,'F')<>'T' or round(coalesce(WJS,0),2)=round(coalesce(ZJE,0),2))"))};
    // The two lists are the same but for the caption of XJS, received or paid.
    if (f.K == QLatin1String("SKD"))
        o.columns = {{"XH", "序号", true, false},      {"DJRQ", "开单日期", true, false}, {"DJID", "单据编号", true, false},
                     {"ZY", "摘要", true, false},      {"YJS", "应结算金额", true, false}, {"EJS", "已结算金额", true, false},
                     {"WJS", "未结算金额", true, false}, {"XJS", "本次收款", true, true},   {"JBRMC", "经办人", true, false},
                     {"ZDR", "制单人", true, false},    {"SHR", "审核人", true, false},    {"BZ", "备注", true, false}};
    else
        o.columns = {{"XH", "序号", true, false},      {"DJRQ", "开单日期", true, false}, {"DJID", "单据编号", true, false},
                     {"ZY", "摘要", true, false},      {"YJS", "应结算金额", true, false}, {"EJS", "已结算金额", true, false},
                     {"WJS", "未结算金额", true, false}, {"XJS", "本次付款", true, true},   {"JBRMC", "经办人", true, false},
                     {"ZDR", "制单人", true, false},    {"SHR", "审核人", true, false},    {"BZ", "备注", true, false}};
    const SettlementFamily* family = &f;
    o.posting = [family](GoodsDocument& d, bool approve) {
        PostSettlement(d.context().connection, *family, d.currentId(), approve);
    };
    DocumentKindDecl k = MoneyDocKind(o);
    // The summary names the partner after the kind's word.
    k.beforeWrite = [family](GoodsDocument& d, DocSaveMode, QWidget*) {
        // The partner's name goes into the summary, so it is composed again at each write and
        // follows a changed partner.
        const bool advance = text(d.headerValue(QStringLiteral("BJ"))) == QLatin1String("T");
        FillBillSummary(d.context().connection, family->K, d.header(), 0,
                        (advance ? family->advanceSummary : family->summary) + text(d.headerValue(QStringLiteral("DWMC"))));
        return true;
    };
    // An advance has no lines at all, so lines cannot be demanded; headerCheck asks for an amount
    // instead.
    k.linesRequired = false;
    // The approve button asks for the right before the receipt is saved.
    k.saveBeforeApproveRight = false;
    k.defaults = [](GoodsDocument& d) {
        d.setHeaderValue(QStringLiteral("ZJE"), 0.0);
        // A T set beforehand is kept, so an advance stays an advance.
        if (text(d.headerValue(QStringLiteral("BJ"))).isEmpty())
            d.setHeaderValue(QStringLiteral("BJ"), QStringLiteral("F"));
    };
    // Brings lines and amounts into the shape that the kind of document demands. An advance loses
    // its lines and deduction and is open by its full amount. Any other document loses its zero
    // lines, but not when saved by the button, where the user still sees the whole list of open
    // items.
    k.prepareHeader = [](GoodsDocument& d) {
        const bool advance = text(d.headerValue(QStringLiteral("BJ"))) == QLatin1String("T");
        RowSet& lines = d.lines();
        if (advance) {
            d.setHeaderValue(QStringLiteral("TJE"), 0.0);
            lines.RemoveFrom(0);
            d.setHeaderValue(QStringLiteral("EJS"), QVariant());
            // Nothing has been drawn from the advance yet, so open equals total; PostSettlement
            // writes the same pair again when it posts.
            setAmount(d, QStringLiteral("WJS"), amount(d, QStringLiteral("ZJE")));
        } else if (d.saveMode() != DocSaveMode::Button) {
            // A silent save keeps only the lines that settle something.
            for (int r = lines.count() - 1; r >= 0; --r)
                if (cents(lines.value(r, QStringLiteral("XJS")).toDouble()) == 0)
                    lines.Remove(r);
        }
    };
    k.headerCheck = [family](GoodsDocument& d, QString& focus) -> PendingMessage {
        if (text(d.headerValue(QStringLiteral("JSFSBM"))).isEmpty()) {
            focus = QStringLiteral("JSFSBM");
            return required(QStringLiteral("结算方式"));
        }
        const bool advance = text(d.headerValue(QStringLiteral("BJ"))) == QLatin1String("T");
        // Either amount is enough, as a line can be settled by deduction alone with no money
        // moving.
        if (cents(amount(d, QStringLiteral("ZJE"))) == 0 && cents(amount(d, QStringLiteral("TJE"))) == 0) {
            focus = QStringLiteral("ZJE");
            return PendingMessage{advance ? QStringLiteral("还没有填写[") + family->amountLabel + QStringLiteral("]呢！")
                                          : QStringLiteral("还没有填写[") + family->amountLabel + QStringLiteral("]或[调减]呢！"),
                                  kHint, mb::Ok};
        }
        // One hundredth of excess is tolerated: against lines of 100.00 an amount of 100.01 passes
        // and 100.02 is refused. An advance has no lines to compare with and is left out.
        if (!advance && cents(amount(d, QStringLiteral("ZJE"))) - cents(LineTotals(*family, d.lines()).total) > 1) {
            focus = QStringLiteral("ZJE");
            return warning(QStringLiteral("[") + family->amountLabel + QStringLiteral("]不能大于[") + family->totalLabel +
                           QStringLiteral("]！"));
        }
        return {};
    };
    k.lineCheck = [family](GoodsDocument& d, int r) -> PendingMessage {
        const qint64 x = cents(d.lines().value(r, QStringLiteral("XJS")).toDouble());
        const qint64 w = cents(d.lines().value(r, QStringLiteral("WJS")).toDouble());
        // The limit follows the sign of the open amount. With 100 open, 101 is refused; with -50
        // open, -51 is refused and -50 passes. Without the two cases every full settlement of a
        // negative item would fail, or an excessive one would slip through.
        if (w >= 0 ? x > w : x < w)
            return warning(TooMuchText(*family));
        return {};
    };
    k.totals = [family](GoodsDocument& d, int, QWidget* owner) { ApplyLineTotals(*family, d, owner); };
    k.closingCheck = [](GoodsDocument& d, QString&) -> PendingMessage {
        // The line carries ZJE, the money that moved; the deduction TJE is not part of it.
        PutSettlementLine(d.context().connection, d.side(0), d.currentId(), text(d.headerValue(QStringLiteral("JSFSBM"))),
                          amount(d, QStringLiteral("ZJE")));
        return {};
    };
    return k;
}

// One line as read for posting, with the key it is sorted by. The line number inside an opening
// key is padded to ten digits because the keys are compared as text: unpadded, 10 would come
// before 2.
struct StoredLine {
    const OpenSource* source;
    SettleTarget target;
    QString order;  // (table, key)
};

}  // namespace

// ---- Income and expense ---------------------------------------------------------------------

const AccountDocument& IncomeDocument()
{
    // Built once on first use and never moved, so the pointers held by the declaration's hooks
    // stay valid.
    static const AccountDocument a = income();
    return a;
}

const AccountDocument& ExpenseDocument()
{
    static const AccountDocument a = expense();
    return a;
}

// The first call registers both kinds, whichever was asked for; later calls only choose. Any K
// other than ZCD yields the income kind.
const DocumentKindDecl& AccountKind(const AccountDocument& document)
{
    static const DocumentKindDecl& incomeKind = DocumentKinds::Register(accountDeclaration(IncomeDocument()));
    static const DocumentKindDecl& expenseKind = DocumentKinds::Register(accountDeclaration(ExpenseDocument()));
    return document.K == QLatin1String("ZCD") ? expenseKind : incomeKind;
}

const DocumentKindDecl& IncomeKind() { return AccountKind(IncomeDocument()); }
const DocumentKindDecl& ExpenseKind() { return AccountKind(ExpenseDocument()); }

// Adds up JE and, in an open unapproved document, carries the sum through the header. Lines of 60
// and 40 with paidNowFollows give ZJE 100, XJS 100, WJS 0 and EJS 100. Without it a typed XJS of
// 30 stays, and WJS becomes 70. The sum is returned in every case, also when nothing may be
// written.
double AccountTotals(const AccountDocument& document, GoodsDocument& doc, bool paidNowFollows, QWidget* owner)
{
    FixedSum sum(kAmountScale);
    RowSet& lines = doc.lines();
    for (int r = 0; r < lines.count(); ++r)
        sum += lines.value(r, QStringLiteral("JE")).toDouble();
    // Tested before approved(), so a document that is not open gets its sum without its header
    // being touched.
    if (!doc.isOpen())
        return sum.value();
    if (!doc.approved()) {
        setAmount(doc, QStringLiteral("ZJE"), RoundAmountChecked(owner, document.totalLabel, sum.value()));
        if (paidNowFollows) {
            setAmount(doc, QStringLiteral("XJS"), amount(doc, QStringLiteral("ZJE")));
            // The method's line settles what is settled now.
            if (doc.sideCount() > 0 && doc.side(0).count() > 0)
                setIfChanged(doc.side(0), 0, QStringLiteral("JSJE"), amount(doc, QStringLiteral("XJS")));
        }
        // Has to come last, since it derives the open and settled amounts from the ZJE and XJS
        // just written.
        IncomeAmountsChanged(doc);
    }
    return sum.value();
}

double IncomeTotals(GoodsDocument& doc, bool receivedFollows, QWidget* owner)
{
    return AccountTotals(IncomeDocument(), doc, receivedFollows, owner);
}

// Serves the expense as well, through AccountTotals. Before approval the settled amount is simply
// what is paid now: ZJE 100 and XJS 30 give WJS 70 and EJS 30. An approved document is left alone,
// because later settlements move its EJS away from XJS.
void IncomeAmountsChanged(GoodsDocument& doc)
{
    if (!doc.isOpen() || doc.approved())
        return;
    setAmount(doc, QStringLiteral("WJS"),
              FixedSum(kAmountScale).add(amount(doc, QStringLiteral("ZJE"))).subtract(amount(doc, QStringLiteral("XJS"))).value());
    setAmount(doc, QStringLiteral("EJS"), amount(doc, QStringLiteral("XJS")));
}

// Only the part left open reaches the partner's balance: of a total of 100 with 30 settled now, 70
// is posted. A document without a partner posts nothing, and a vanished row raises an error
// instead of passing silently.
void PostAccountDocument(db::Connection& c, const AccountDocument& document, const QString& id, bool approve)
{
    db::Query h(c, QStringLiteral("select DWBM, WJS from ") + document.headerTable.sql(c.dialect()) + QStringLiteral(" where ID=:id"));
    h.bind(QStringLiteral("id"), id).exec();
    if (!h.next())
        throw PostingError(QStringLiteral("单据已被其他用户修改或删除。"));
    const QString partner = text(h.value(0));
    const double open = h.value(1).toDouble();
    if (!partner.isEmpty())
        PostPartnerBalance(c, partner, QStringLiteral("往来单位"), document.balance, approve, open);
}

void PostIncome(db::Connection& c, const QString& id, bool approve) { PostAccountDocument(c, IncomeDocument(), id, approve); }

// ---- Receipt and payment --------------------------------------------------------------------

const DocumentKindDecl& SettlementKind(const SettlementFamily& family)
{
    // Both kinds are registered on the first call, as in AccountKind, and a K other than SKD
    // yields the payment.
    static const DocumentKindDecl& receipt = DocumentKinds::Register(settlementDeclaration(ReceiptFamily()));
    static const DocumentKindDecl& payment = DocumentKinds::Register(settlementDeclaration(PaymentFamily()));
    return family.K == QLatin1String("SKD") ? receipt : payment;
}

QString TooMuchText(const SettlementFamily& family)
{
    return QStringLiteral("当前行的[") + family.lineAmountLabel + QStringLiteral("]大于[未结算金额]！");
}

// Splits XJS by the source type of each line, since debts and advances go to different header
// columns and partner balances. Lines of 70 on debts and 30 on advances give debt 70, advance 30
// and total 100. It reads only, so the checks can call it at any time.
SettlementTotals LineTotals(const SettlementFamily& family, const RowSet& lines)
{
    FixedSum debt(kAmountScale), advance(kAmountScale);
    for (int r = 0; r < lines.count(); ++r) {
        const double x = lines.value(r, QStringLiteral("XJS")).toDouble();
        if (family.isAdvance(text(lines.value(r, QStringLiteral("DJLX")))))
            advance += x;
        else
            debt += x;
    }
    SettlementTotals t;
    t.debt = debt.value();
    t.advance = advance.value();
    t.total = FixedSum(kAmountScale).add(t.debt).add(t.advance).value();
    return t;
}

// Updates a line that already exists and creates none; PutSettlementLine does that when the
// document is closed.
void SettlementLineFollows(GoodsDocument& doc)
{
    if (doc.isOpen() && !doc.approved() && doc.sideCount() > 0 && doc.side(0).count() > 0)
        setIfChanged(doc.side(0), 0, QStringLiteral("JSJE"), amount(doc, QStringLiteral("ZJE")));
}

// The two partial sums are always brought up to date in an editable document. With amountFollows
// false it stops there, so a typed amount and deduction survive; otherwise the amount becomes the
// full total.
SettlementTotals ApplyLineTotals(const SettlementFamily& family, GoodsDocument& doc, QWidget* owner, bool amountFollows)
{
    const SettlementTotals t = LineTotals(family, doc.lines());
    if (!doc.isOpen() || doc.approved())
        return t;
    setAmount(doc, family.debtColumn, RoundAmountChecked(owner, family.debtLabel, t.debt));
    setAmount(doc, family.advanceColumn, RoundAmountChecked(owner, family.advanceLabel, t.advance));
    if (!amountFollows)
        return t;
    // The amount is about to equal the whole total, which leaves no room for a deduction, so an
    // old one is cleared.
    if (!doc.headerValue(QStringLiteral("TJE")).isNull())
        doc.setHeaderValue(QStringLiteral("TJE"), QVariant());
    setAmount(doc, QStringLiteral("ZJE"), t.total);
    SettlementLineFollows(doc);
    return t;
}

// Replaces all lines by the given open items. Calculation is switched off meanwhile and put back
// to its earlier state on both ways out, so a caller that had it off keeps it off. No totals are
// written here and XJS is not filled, so nothing counts as settled yet.
void FillOpenItems(GoodsDocument& doc, const QList<OpenItem>& items)
{
    RowSet& lines = doc.lines();
    const bool was = doc.calcEnabled;
    doc.calcEnabled = false;
    lines.RemoveFrom(0);
    if (doc.locked()) {
        doc.calcEnabled = was;
        return;
    }
    // Appended at once and given their keys together: a line at a time would look for a free key
    // among all the others each time.
    for (const OpenItem& it : items) {
        const int r = lines.Append();
        lines.setValue(r, QStringLiteral("ID"), doc.currentId());
        lines.setValue(r, QStringLiteral("XH"), r + 1);
        lines.setValue(r, QStringLiteral("DJLX"), it.kind);
        lines.setValue(r, QStringLiteral("DJID"), it.id);
        lines.setValue(r, QStringLiteral("DJRQ"), it.date);
        // Texts are cut to a fixed length here, the summary to 50 characters and the names below
        // to 10.
        lines.setValue(r, QStringLiteral("ZY"), it.summary.left(50));
        lines.setValue(r, QStringLiteral("YJS"), RoundToScale(kAmountScale, it.YJS));
        lines.setValue(r, QStringLiteral("EJS"), RoundToScale(kAmountScale, it.EJS));
        lines.setValue(r, QStringLiteral("WJS"), RoundToScale(kAmountScale, it.WJS));
        lines.setValue(r, QStringLiteral("JBRMC"), it.JBRMC.left(10));
        lines.setValue(r, QStringLiteral("ZDR"), it.ZDR.left(10));
        lines.setValue(r, QStringLiteral("SHR"), it.SHR.left(10));
        lines.setValue(r, QStringLiteral("BZ"), it.BZ);
        // Only an item from the opening balances has these two keys; PostSettlement refuses an
        // opening line without QCID.
        if (!it.openingId.isEmpty()) {
            lines.setValue(r, QStringLiteral("QCID"), it.openingId);
            lines.setValue(r, QStringLiteral("QCXH"), it.openingLine);
        }
    }
    doc.calcEnabled = was;
}

// Spreads the header's amount over the open items and then recomputes the totals from the result.
// An advance is skipped, having no items to spread over.
void AutoAllocate(const SettlementFamily& family, GoodsDocument& doc, QWidget* owner)
{
    if (!doc.isOpen() || doc.approved() || text(doc.headerValue(QStringLiteral("BJ"))) == QLatin1String("T"))
        return;
    RowSet& lines = doc.lines();
    QList<double> open, current;
    for (int r = 0; r < lines.count(); ++r) {
        // Both lists get one entry per line in row order, because the result is read back by row
        // number.
        open << lines.value(r, QStringLiteral("WJS")).toDouble();
        current << lines.value(r, QStringLiteral("XJS")).toDouble();
    }
    const QList<double> out = AllocateOpenItems(open, current, amount(doc, QStringLiteral("ZJE")));
    // Lines whose share is the same to the hundredth are not written again.
    for (int r = 0; r < lines.count(); ++r)
        if (cents(out[r]) != cents(current[r]))
            lines.setValue(r, QStringLiteral("XJS"), out[r]);
    ApplyLineTotals(family, doc, owner);
}

// Keeps the other amounts in step after ZJE was edited. For an advance the open amount follows it.
// Otherwise the deduction takes up the difference: lines of 100 and an amount of 95 give TJE 5.
// That happens only where the deduction may be edited and the lines add up to more than zero.
void AmountReceivedChanged(const SettlementFamily& family, GoodsDocument& doc, bool deductionEditable)
{
    if (!doc.isOpen() || doc.approved())
        return;
    if (text(doc.headerValue(QStringLiteral("BJ"))) == QLatin1String("T")) {
        doc.setHeaderValue(QStringLiteral("EJS"), QVariant());
        setAmount(doc, QStringLiteral("WJS"), amount(doc, QStringLiteral("ZJE")));
        return;
    }
    const double total = LineTotals(family, doc.lines()).total;
    if (deductionEditable && cents(total) > 0)
        setAmount(doc, QStringLiteral("TJE"), FixedSum(kAmountScale).add(total).subtract(amount(doc, QStringLiteral("ZJE"))).value());
}

// The counterpart of AmountReceivedChanged: here the amount gives way, so lines of 100 and a
// deduction of 8 give ZJE 92. Each sets the other's field directly and does not call the other, so
// the two do not chase each other.
void DeductionChanged(const SettlementFamily& family, GoodsDocument& doc)
{
    if (!doc.isOpen() || doc.approved() || text(doc.headerValue(QStringLiteral("BJ"))) == QLatin1String("T"))
        return;
    const double total = LineTotals(family, doc.lines()).total;
    setAmount(doc, QStringLiteral("ZJE"), FixedSum(kAmountScale).add(total).subtract(amount(doc, QStringLiteral("TJE"))).value());
    SettlementLineFollows(doc);
}

// Posts or takes back a stored receipt or payment. An advance just opens its own amount and
// changes one partner balance. Any other document settles its source items first and then the
// partner. It writes in several steps and reports refusals by exception, so the caller has to run
// it in one transaction.
void PostSettlement(db::Connection& c, const SettlementFamily& f, const QString& id, bool approve)
{
    const db::Dialect& d = c.dialect();
    const db::Name& header = f.headerTable;
    const db::Name& linesTable = f.linesTable;
    db::Query h(c, QStringLiteral("select DWBM, BJ, ZJE from ") + header.sql(d) + QStringLiteral(" where ID=:id"));
    h.bind(QStringLiteral("id"), id).exec();
    if (!h.next())
        throw PostingError(QStringLiteral("单据已被其他用户修改或删除。"));
    const QString partner = text(h.value(0));
    const bool advanceDoc = text(h.value(1)) == QLatin1String("T");
    const double total = RoundToScale(kAmountScale, h.value(2).toDouble());
    if (advanceDoc) {
        // Open by its whole amount until the mirror document or a write-off settles it.
        db::Query u(c, QStringLiteral("update ") + header.sql(d) + QStringLiteral(" set EJS=null, WJS=:w where ID=:id"));
        u.bind(QStringLiteral("w"), total).bind(QStringLiteral("id"), id).exec();
        PostPartnerBalance(c, partner, QStringLiteral("往来单位"), f.advanceDocBalance, approve, total);
        return;
    }
    std::vector<StoredLine> lines;
    FixedSum debt(kAmountScale), advance(kAmountScale);
    {
        db::Query q(c, QStringLiteral("select XH, DJLX, DJID, XJS, QCID, QCXH from ") + linesTable.sql(d) +
                           QStringLiteral(" where ID=:id order by XH"));
        q.bind(QStringLiteral("id"), id).exec();
        while (q.next()) {
            // Rounded before the zero test, so a remnant below the amount scale does not count as
            // a settlement. Lines left at zero are skipped before their source is looked up.
            const double x = RoundToScale(kAmountScale, q.value(3).toDouble());
            if (x == 0)
                continue;
            const QString kind = text(q.value(1));
            const OpenSource* s = f.find(kind);
            // A source type unknown to the family stops the whole posting; the line number travels
            // with the error so the line can be found.
            if (!s)
                throw OpenItemRefused(SourceGoneText(text(q.value(2))), q.value(0).toInt());
            StoredLine l{s, {}, {}};
            l.target.source = s;
            l.target.id = text(q.value(2));
            l.target.openingId = text(q.value(4));
            l.target.openingLine = q.value(5).toInt();
            l.target.partner = partner;
            l.target.amount = x;
            l.target.line = q.value(0).toInt();
            // An opening item is identified by QCID and QCXH, so without the first there is no row
            // to settle.
            if (s->isOpening() && l.target.openingId.isEmpty())
                throw OpenItemRefused(SourceGoneText(l.target.id), l.target.line);
            // The rows in (table, key) order; an opening line after its header.
            l.order = s->table.text() + u'\x1f' +
                      (s->isOpening() ? l.target.openingId + u'\x1f' + QString::number(l.target.openingLine).rightJustified(10, u'0')
                                      : l.target.id);
            (s->advance ? advance : debt) += x;
            lines.push_back(l);
        }
    }
    // Puts rows of the same table next to each other in key order, whatever order the user entered
    // them in. Stable, so two lines with the same key keep their XH order.
    std::stable_sort(lines.begin(), lines.end(), [](const StoredLine& a, const StoredLine& b) { return a.order < b.order; });
    // With nothing to settle the partner is not even loaded.
    if (lines.empty())
        return;
    std::vector<SettleTarget> targets;
    targets.reserve(lines.size());
    for (const StoredLine& l : lines)
        targets.push_back(l.target);
    // The targets point to sources owned by the family, which has to outlive this call.
    SettleOpenItems(c, targets, approve, TooMuchText(f));
    // The partner last, once.
    std::optional<PartnerRow> p = PartnerRow::LoadBalances(c, partner);
    if (!p)
        throw PostingError(QStringLiteral("往来单位(") + partner + QStringLiteral(")不存在！"));
    // The flag is reversed against PostAccountDocument: there approval raises an open amount, here
    // approval takes it down again, by the full line total including any deduction.
    AdjustPartnerBalance(*p, f.debtBalance, !approve, debt.value());
    // The advance balance is touched only by a positive sum, while the debt balance is adjusted
    // each time.
    if (advance.value() > 0)
        AdjustPartnerBalance(*p, f.advanceBalance, !approve, advance.value());
    p->Store(c);
}

// ---- Shared ---------------------------------------------------------------------------------

void PutSettlementLine(db::Connection& c, RowSet& lines, const QString& id, const QString& method, double amount)
{
    // Without a method there is nothing to settle by, so all lines go.
    if (method.isEmpty()) {
        lines.RemoveFrom(0);
        return;
    }
    db::Query q(c, QStringLiteral("select BM, MC, KM1BM, KM2BM, KM3BM, KMBM, KMQC from BM_JSFS where BM=:bm"));
    q.bind(QStringLiteral("bm"), method).exec();
    const bool found = q.next();
    // Surplus lines are removed from the end and the first one is reused, so an existing line is
    // updated in place and not deleted and inserted anew.
    while (lines.count() > 1)
        lines.Remove(lines.count() - 1);
    const int r = lines.count() == 0 ? lines.Append() : 0;
    setIfChanged(lines, r, QStringLiteral("ID"), id);
    setIfChanged(lines, r, QStringLiteral("XH"), 1);
    // The order has to match the select above, as the values are taken by position.
    const char* columns[] = {"BM", "MC", "KM1BM", "KM2BM", "KM3BM", "KMBM", "KMQC"};
    for (int i = 0; i < 7; ++i) {
        const QString col = QString::fromLatin1(columns[i]);
        // For a method missing from BM_JSFS the code itself is kept in BM, while the name and
        // account columns are set to null so that none remain from the previous method.
        setIfChanged(lines, r, col, found ? QVariant(text(q.value(i))) : (i == 0 ? QVariant(method) : QVariant()));
    }
    const QVariant old = lines.value(r, QStringLiteral("JSJE"));
    const double v = RoundToScale(kAmountScale, amount);
    if (old.isNull() || old.toDouble() != v)
        lines.setValue(r, QStringLiteral("JSJE"), v);
}

}  // namespace settlement
