/*
 * Declares the write-off document, which settles open items of one side against those of another,
 * and holds its filling, checking and posting. The type in LX selects two source families, how the
 * sides must balance and which partner balances move. Open items are listed and copied into the
 * lines, amounts are typed or spread into XJS, and the approval check refuses or tidies the lines
 * before they are saved. The posting then reads the stored lines again, settles the sources and
 * changes the partner. Amounts are summed and compared in whole cents.
 */
#include "WriteOff.h"

#include "MoneyDocument.h"

#include "base/Prompter.h"
#include "db/FixedPoint.h"
#include "db/RowSet.h"
#include "docs/Rounding.h"
#include "print/BillPrintValues.h"

#include <algorithm>

namespace settlement {

namespace {

const QString kHint = QStringLiteral("提示：");

QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }
// Whole cents make sums and equality tests exact. The llround matters: 19.99 * 100 comes out just
// under 1999 as a double, and a plain cast would give 1998.
qint64 cents(double v) { return qint64(std::llround(RoundToScale(kAmountScale, v) * 100)); }
double fromCents(qint64 c) { return FixedSum(kAmountScale).addUnits(c).value(); }

PendingMessage warning(const QString& t) { return PendingMessage{t, kHint, mb::IconWarning}; }

SettlementFamily family(const char* k, QList<OpenSource> sources)
{
    SettlementFamily f;
    f.K = QString::fromLatin1(k);
    f.sources = std::move(sources);
    f.plainOpeningSummary = true;
    return f;
}

// fromTotal marks a source that keeps its amount in ZJE instead of YJS; advancesOnly limits it to
// the rows flagged as advances.
OpenSource document(const char* kind, db::Name table, bool fromTotal = false, bool advancesOnly = false)
{
    return OpenSource{QString::fromLatin1(kind), table, fromTotal, advancesOnly, {}, false};
}

// One table holds the opening items of all balances, so the kind given here tells them apart.
OpenSource opening(const QString& kind)
{
    return OpenSource{QStringLiteral("QCWLD"), db::Name("QCWLD_ZB"), false, false, kind, false};
}

// Shared by the check before the save and by the posting, so both refuse with the same words.
const QString kNothing = QStringLiteral("还没有填写[本次核销金额]呢！");
const QString kUnbalanced = QStringLiteral("[本次核销金额]不平！");

// Types with opposite signs must cancel out, such as 300 against -300; the others must be equal,
// 300 against 300.
bool balanced(const WriteOffType& type, qint64 total1, qint64 total2)
{
    return type.opposite ? total1 + total2 == 0 : total1 == total2;
}

// The line brings its open amount toward zero and never past it.
bool withinOpen(qint64 amount, qint64 open) { return open >= 0 ? amount > 0 && amount <= open : amount < 0 && amount >= open; }

QList<double> column(const RowSet& rows, const char* name)
{
    QList<double> out;
    for (int r = 0; r < rows.count(); ++r)
        out << rows.value(r, QString::fromLatin1(name)).toDouble();
    return out;
}

DocumentKindDecl declaration()
{
    MoneyDocOptions o;
    o.K = QStringLiteral("HXD");
    o.caption = QStringLiteral("核销单");
    o.headerTable = db::Name("HXD_ZB");
    o.linesTable = db::Name("HXD_MX");
    o.lineKey = db::Name("DJID");
    o.partnerLabel = QStringLiteral("往来单位");
    o.columns = {{"XH", "序号", false, false},        {"DJRQ", "开单日期", true, false},   {"DJID", "单据编号", true, false},
                 {"ZY", "摘要", true, false},         {"YJS", "应结算金额", true, false},  {"EJS", "已结算金额", true, false},
                 {"WJS", "未结算金额", true, false},   {"XJS", "本次核销金额", true, true}, {"JBRMC", "经办人", true, false},
                 {"ZDR", "制单人", true, false},       {"SHR", "审核人", true, false},      {"BZ", "备注", true, false}};
    o.posting = [](GoodsDocument& d, bool approve) { PostWriteOff(d.context().connection, d.currentId(), approve); };
    DocumentKindDecl k = MoneyDocKind(o);
    // Side 1 is the lines, side 2 the side set of the same table.
    k.linesFilter = QStringLiteral("POS=1");
    DocSideTable second{db::Name("HXD_MX"), db::Name("XH")};
    second.filter = QStringLiteral("POS=2");
    k.sides = {second};
    // Lines are not demanded here; an approval without any is refused by the write-off's own
    // check, as a side without lines totals 0.
    k.linesRequired = false;
    // The right before the checks and the save.
    k.saveBeforeApproveRight = false;
    // Deliberately does nothing: the header total ZJE is written by PostWriteOff, not worked out
    // from the lines during editing.
    k.totals = [](GoodsDocument&, int, QWidget*) {};
    k.defaults = [](GoodsDocument& d) {
        // Only an empty type is set, so one chosen before the defaults run is kept.
        if (text(d.headerValue(QStringLiteral("LX"))).isEmpty())
            d.setHeaderValue(QStringLiteral("LX"), QStringLiteral("0"));
    };
    k.beforeWrite = [](GoodsDocument& d, DocSaveMode, QWidget*) {
        const WriteOffType& type = WriteOffTypes()[WriteOffTypeIndex(d.headerValue(QStringLiteral("LX")))];
        FillBillSummary(d.context().connection, QStringLiteral("HXD"), d.header(), 0,
                        type.caption + QStringLiteral("：") + text(d.headerValue(QStringLiteral("DWMC"))));
        return true;
    };
    // Before an approval's save: what the approval asks of both sides.
    k.headerCheck = [](GoodsDocument& d, QString& focus) -> PendingMessage {
        // Other saves pass, so a draft may be stored while it is still empty or unbalanced.
        if (d.saveMode() != DocSaveMode::Approve)
            return {};
        const WriteOffType& type = WriteOffTypes()[WriteOffTypeIndex(d.headerValue(QStringLiteral("LX")))];
        // This call also changes the line sets: rows without an amount are removed and the rest
        // numbered again.
        const WriteOffRefusal r = CheckWriteOffForApproval(type, d.lines(), d.side(0));
        // Side and row are packed into the focus text: the fourth row of side 2 gives "XJS2:3",
        // the row counting from 0.
        if (!r.isEmpty())
            focus = QStringLiteral("XJS%1:%2").arg(r.side).arg(r.row);
        return r.message;
    };
    // Both sides numbered from 1 in their order, under the document's number.
    k.closingCheck = [](GoodsDocument& d, QString&) -> PendingMessage {
        // The index gives POS: d.lines() becomes 1 and d.side(0) becomes 2, as the two filters
        // expect. A line stored with the wrong POS would be loaded on the other side. Values that
        // already fit are not written again.
        RowSet* sides[2] = {&d.lines(), &d.side(0)};
        for (int s = 0; s < 2; ++s)
            for (int r = 0; r < sides[s]->count(); ++r) {
                RowSet& rows = *sides[s];
                if (text(rows.value(r, QStringLiteral("ID"))) != d.currentId())
                    rows.setValue(r, QStringLiteral("ID"), d.currentId());
                if (rows.value(r, QStringLiteral("POS")).toInt() != s + 1)
                    rows.setValue(r, QStringLiteral("POS"), s + 1);
                if (rows.value(r, QStringLiteral("XH")).toInt() != r + 1)
                    rows.setValue(r, QStringLiteral("XH"), r + 1);
            }
        return {};
    };
    return k;
}

// The key in order sorts the targets before they are settled; see PostWriteOff.
struct StoredLine {
    SettleTarget target;
    QString order;
};

}  // namespace

const SettlementFamily& AdvancesReceivedFamily()
{
    // The receipt counts by its total and only where it is an advance, whereas the order is taken
    // by its YJS.
    static const SettlementFamily f = family(
        "YS", {document("XDD", db::Name("XDD_ZB")), document("SKD", db::Name("SKD_ZB"), true, true), opening(QStringLiteral("预收账款"))});
    return f;
}

const SettlementFamily& AdvancesPaidFamily()
{
    static const SettlementFamily f = family(
        "YF", {document("DHD", db::Name("DHD_ZB")), document("FKD", db::Name("FKD_ZB"), true, true), opening(QStringLiteral("预付账款"))});
    return f;
}

const SettlementFamily& ReceivablesFamily()
{
    static const SettlementFamily f = family("YINS", {document("XSD", db::Name("XSD_ZB")), document("THD", db::Name("THD_ZB")),
                                                      document("SRD", db::Name("SRD_ZB"), true), opening(QStringLiteral("应收账款"))});
    return f;
}

const SettlementFamily& PayablesFamily()
{
    static const SettlementFamily f = family("YINF", {document("RKD", db::Name("RKD_ZB")), document("XTD", db::Name("XTD_ZB")),
                                                      document("ZCD", db::Name("ZCD_ZB"), true), opening(QStringLiteral("应付账款"))});
    return f;
}

const QList<WriteOffType>& WriteOffTypes()
{
    // The position in this list is the value stored in LX, so reordering or inserting would change
    // the meaning of stored documents; a new type belongs at the end. The last two set one family
    // against itself: the second side takes the items below zero, the sums must cancel, and no
    // partner balance is named, because the balance would not change. The pointers stay valid as
    // the families are statics.
    static const QList<WriteOffType> types{
        {QStringLiteral("预收冲应收"), {&AdvancesReceivedFamily(), &ReceivablesFamily()}, {false, false}, false,
         {QStringLiteral("YUSYE"), QStringLiteral("YINSYE")}},
        {QStringLiteral("预付冲应付"), {&AdvancesPaidFamily(), &PayablesFamily()}, {false, false}, false,
         {QStringLiteral("YUFYE"), QStringLiteral("YINFYE")}},
        {QStringLiteral("应收冲应付"), {&ReceivablesFamily(), &PayablesFamily()}, {false, false}, false,
         {QStringLiteral("YINSYE"), QStringLiteral("YINFYE")}},
        {QStringLiteral("应收冲应收"), {&ReceivablesFamily(), &ReceivablesFamily()}, {false, true}, true, {}},
        {QStringLiteral("应付冲应付"), {&PayablesFamily(), &PayablesFamily()}, {false, true}, true, {}},
    };
    return types;
}

// Anything that is not a number from 0 to the last type, such as null, "abc" or "9", is read as
// type 0, so the result can always be used as an index.
int WriteOffTypeIndex(const QVariant& lx)
{
    bool ok = false;
    const int i = text(lx).toInt(&ok);
    return ok && i >= 0 && i < WriteOffTypes().size() ? i : 0;
}

QList<OpenItem> ListWriteOffSide(db::Connection& c, const WriteOffType& type, int side, const QString& partner,
                                 const QString& department, const QDate& day)
{
    // Only 2 means the second side; any other value is taken as the first.
    const int s = side == 2 ? 1 : 0;
    return ListOpenItems(c, *type.sides[s], partner, department, day, type.belowZero[s]);
}

// Replaces whatever the side held, typed amounts included. XJS is not set here, so assigning is
// left to the user or to the automatic allocation.
void FillWriteOffSide(RowSet& rows, const QString& id, int side, const QList<OpenItem>& items)
{
    rows.RemoveFrom(0);
    for (const OpenItem& it : items) {
        const int r = rows.Append();
        rows.setValue(r, QStringLiteral("ID"), id);
        rows.setValue(r, QStringLiteral("POS"), side);
        rows.setValue(r, QStringLiteral("XH"), r + 1);
        rows.setValue(r, QStringLiteral("DJLX"), it.kind);
        // Here and below, left() cuts texts to a fixed length before they enter the row.
        rows.setValue(r, QStringLiteral("DJID"), it.id.left(16));
        rows.setValue(r, QStringLiteral("DJRQ"), it.date);
        rows.setValue(r, QStringLiteral("ZY"), it.summary.left(50));
        rows.setValue(r, QStringLiteral("YJS"), RoundToScale(kAmountScale, it.YJS));
        rows.setValue(r, QStringLiteral("EJS"), RoundToScale(kAmountScale, it.EJS));
        rows.setValue(r, QStringLiteral("WJS"), RoundToScale(kAmountScale, it.WJS));
        rows.setValue(r, QStringLiteral("JBRMC"), it.JBRMC.left(20));
        rows.setValue(r, QStringLiteral("ZDR"), it.ZDR.left(20));
        rows.setValue(r, QStringLiteral("SHR"), it.SHR.left(20));
        rows.setValue(r, QStringLiteral("BZ"), it.BZ.left(250));
        // The posting finds an opening item by these two values and refuses a stored opening line
        // without QCID.
        if (!it.openingId.isEmpty()) {
            rows.setValue(r, QStringLiteral("QCID"), it.openingId);
            rows.setValue(r, QStringLiteral("QCXH"), it.openingLine);
        }
    }
}

// Each line is rounded to cents before it is added, so the total is the sum of the rounded
// amounts.
double WriteOffSideTotal(const RowSet& rows)
{
    qint64 sum = 0;
    for (int r = 0; r < rows.count(); ++r)
        sum += cents(rows.value(r, QStringLiteral("XJS")).toDouble());
    return fromCents(sum);
}

// Spreads an amount over the lines of one side through AllocateOpenItems, which is given the open
// and the current amounts. It never sees a negative amount to spread: -50 over open -30 and -40
// goes in as 50 over 30 and 40, and the results are turned back afterwards.
void AutoAssignSide(RowSet& rows, double amount)
{
    if (rows.count() == 0)
        return;
    QList<double> open = column(rows, "WJS");
    QList<double> current = column(rows, "XJS");
    // Below zero the walk is the same by size: each line as far toward zero as the rest allows.
    const bool negative = cents(amount) < 0;
    if (negative) {
        for (double& v : open)
            v = -v;
        for (double& v : current)
            v = -v;
    }
    QList<double> out = AllocateOpenItems(open, current, negative ? -amount : amount);
    for (int r = 0; r < rows.count(); ++r) {
        const double v = negative ? -out[r] : out[r];
        const QVariant old = rows.value(r, QStringLiteral("XJS"));
        // Compared in cents, so a line whose amount stays the same is not written; a null is
        // filled even with 0.
        if (old.isNull() || cents(old.toDouble()) != cents(v))
            rows.setValue(r, QStringLiteral("XJS"), v);
    }
}

// Fits the chosen side to what the other side already has, with the sign turned for opposite
// types: 300 on side 1 asks for -300 on side 2. If the other side has rows but totals 0, the roles
// then change and it receives whatever the chosen side came to.
void AutoAllocateWriteOff(const WriteOffType& type, RowSet& side1, RowSet& side2, int side)
{
    RowSet& own = side == 2 ? side2 : side1;
    RowSet& other = side == 2 ? side1 : side2;
    const qint64 otherTotal = cents(WriteOffSideTotal(other));
    AutoAssignSide(own, fromCents(type.opposite ? -otherTotal : otherTotal));
    if (otherTotal != 0 || other.count() == 0)
        return;
    const qint64 ownTotal = cents(WriteOffSideTotal(own));
    // For types with equal signs only a positive total is carried over; opposite types carry
    // either sign.
    if (type.opposite ? ownTotal != 0 : ownTotal > 0)
        AutoAssignSide(other, fromCents(type.opposite ? -ownTotal : ownTotal));
}

// Works only when the other side has exactly one line, since with more there is no telling which
// is meant. It returns false and changes nothing otherwise, or when the row is out of range.
bool CopyToLoneLine(const WriteOffType& type, const RowSet& rows, int row, RowSet& other)
{
    if (other.count() != 1 || row < 0 || row >= rows.count())
        return false;
    const QVariant v = rows.value(row, QStringLiteral("XJS"));
    // A null is copied as null, so clearing a line clears its partner too. The open amount of the
    // lone line is not checked here; the approval does that.
    other.setValue(0, QStringLiteral("XJS"), v.isNull() ? QVariant() : QVariant(type.opposite ? -v.toDouble() : v.toDouble()));
    return true;
}

QString WriteOffTooMuchText() { return QStringLiteral("当前行的[本次核销金额]大于[未结算金额]！"); }

// Totals are tested first, so a refusal for a missing amount or an imbalance leaves the lines as
// they were. The later refusal for too much may come after empty rows have already been removed.
WriteOffRefusal CheckWriteOffForApproval(const WriteOffType& type, RowSet& side1, RowSet& side2)
{
    WriteOffRefusal out;
    const qint64 t1 = cents(WriteOffSideTotal(side1));
    const qint64 t2 = cents(WriteOffSideTotal(side2));
    // A side whose lines cancel out, such as 50 and -50, also counts as having no amount.
    if (t1 == 0 || t2 == 0) {
        out.message = warning(kNothing);
        out.side = t1 == 0 ? 1 : 2;
        return out;
    }
    if (!balanced(type, t1, t2)) {
        out.message = warning(kUnbalanced);
        return out;
    }
    RowSet* sides[2] = {&side1, &side2};
    for (int s = 0; s < 2; ++s) {
        RowSet& rows = *sides[s];
        int n = 0;
        // The index moves on only past a kept row; after a removal the next row has taken its
        // place.
        for (int r = 0; r < rows.count();) {
            const qint64 x = cents(rows.value(r, QStringLiteral("XJS")).toDouble());
            if (x == 0) {
                rows.Remove(r);
                continue;
            }
            // With 100 open, 0.01 to 100 is accepted; with -100 open, -100 to -0.01.
            if (!withinOpen(x, cents(rows.value(r, QStringLiteral("WJS")).toDouble()))) {
                out.message = warning(WriteOffTooMuchText());
                out.side = s + 1;
                // The index counts the rows as they stand now, after earlier removals, and so
                // points at the right line on screen.
                out.row = r;
                return out;
            }
            // n counts the kept rows, so the numbering closes the gaps left by removed ones.
            if (rows.value(r, QStringLiteral("XH")).toInt() != ++n)
                rows.setValue(r, QStringLiteral("XH"), n);
            ++r;
        }
    }
    return out;
}

// Runs the approval, and with approve false its reversal, from the stored header and lines alone.
// Sources are settled first, the partner after them and the header total last; a refusal is thrown
// as an exception, so the caller's transaction has to undo what was written before it.
void PostWriteOff(db::Connection& c, const QString& id, bool approve)
{
    db::Query h(c, QStringLiteral("select DWBM, LX from HXD_ZB where ID=:id"));
    h.bind(QStringLiteral("id"), id).exec();
    if (!h.next())
        throw PostingError(QStringLiteral("单据已被其他用户修改或删除。"));
    const QString partner = text(h.value(0));
    const WriteOffType& type = WriteOffTypes()[WriteOffTypeIndex(h.value(1))];
    std::vector<StoredLine> lines;
    qint64 totals[2] = {0, 0};
    {
        db::Query q(c, QStringLiteral("select POS, XH, DJLX, DJID, XJS, QCID, QCXH from HXD_MX where ID=:id order by POS, XH"));
        q.bind(QStringLiteral("id"), id).exec();
        while (q.next()) {
            const int pos = q.value(0).toInt();
            const qint64 x = cents(q.value(4).toDouble());
            if (x == 0 || (pos != 1 && pos != 2))
                continue;
            // Looked up only in the family of the line's own side, so a document kind that does
            // not belong to this type is refused.
            const OpenSource* s = type.sides[pos - 1]->find(text(q.value(2)));
            const QString djid = text(q.value(3));
            if (!s)
                throw OpenItemRefused(SourceGoneText(djid), q.value(1).toInt());
            StoredLine l;
            l.target.source = s;
            l.target.id = djid;
            l.target.openingId = text(q.value(5));
            l.target.openingLine = q.value(6).toInt();
            l.target.partner = partner;
            l.target.amount = fromCents(x);
            l.target.line = q.value(1).toInt();
            if (s->isOpening() && l.target.openingId.isEmpty())
                throw OpenItemRefused(SourceGoneText(djid), l.target.line);
            // The key is the table, then the document; an opening item adds its line number padded
            // to ten digits, because as text "10" would sort before "2".
            l.order = s->table.text() + u'\x1f' +
                      (s->isOpening() ? l.target.openingId + u'\x1f' + QString::number(l.target.openingLine).rightJustified(10, u'0')
                                      : djid);
            totals[pos - 1] += x;
            lines.push_back(l);
        }
    }
    // What the window checked stands again on the lines as stored.
    if (approve) {
        // Asked on approval only; the reversal takes back the lines as stored without judging them
        // again.
        if (totals[0] == 0 || totals[1] == 0)
            throw PostingError(kNothing);
        if (!balanced(type, totals[0], totals[1]))
            throw PostingError(kUnbalanced);
    }
    // The order depends on the documents and not on how the lines were arranged, so two postings
    // that share documents hand them over in the same sequence. Equal keys keep their order by
    // side and number.
    std::stable_sort(lines.begin(), lines.end(), [](const StoredLine& a, const StoredLine& b) { return a.order < b.order; });
    std::vector<SettleTarget> targets;
    targets.reserve(lines.size());
    for (const StoredLine& l : lines)
        targets.push_back(l.target);
    SettleOpenItems(c, targets, approve, WriteOffTooMuchText());
    const double total = fromCents(totals[0]);
    // The partner last, once.
    if (!type.balances[0].isEmpty() && totals[0] != 0) {
        std::optional<PartnerRow> p = PartnerRow::LoadBalances(c, partner);
        if (!p)
            throw PostingError(QStringLiteral("往来单位(") + partner + QStringLiteral(")不存在！"));
        // The flag is reversed because writing off lowers both balances: with 300, a YUSYE of 500
        // becomes 200 and a YINSYE of 800 becomes 500, and the unapproval puts both back. One
        // total serves both, as the sides of these types are equal.
        AdjustPartnerBalance(*p, type.balances[0], !approve, total);
        AdjustPartnerBalance(*p, type.balances[1], !approve, total);
        p->Store(c);
    }
    // Side 1's total goes to the header on approval and on unapproval alike.
    db::Query u(c, QStringLiteral("update HXD_ZB set ZJE=:t where ID=:id"));
    u.bind(QStringLiteral("t"), total).bind(QStringLiteral("id"), id).exec();
}

const DocumentKindDecl& WriteOffKind()
{
    // Registered at the first call, once; a caller that needs the kind in the registry has to come
    // through here first.
    static const DocumentKindDecl& k = DocumentKinds::Register(declaration());
    return k;
}

}  // namespace settlement
