/*
 * Declares two document kinds, one that records an expense to be spread over time and one that
 * amortises it, and holds the work behind them. A declaration is a set of callbacks: header checks
 * run first, totals keep the header amount ZJE equal to the line sum, and the posting acts on
 * stored rows. ListOpenPrepaidLines feeds FillAmortisationLines, whose copies the user completes
 * with XTX. CheckAmortisationForApproval judges those copies, and PostAmortisation then judges the
 * live FSD_MX rows again under lock. Amounts are compared as whole cents throughout, never as raw
 * doubles.
 */
#include "PrepaidExpense.h"

#include "MoneyDocument.h"
#include "MoneySettlement.h"

#include "db/Db.h"
#include "db/FixedPoint.h"
#include "db/RowSet.h"
#include "db/SqlText.h"
#include "docs/Balances.h"
#include "docs/Rounding.h"
#include "lists/Pickers.h"
#include "print/BillPrintValues.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <tuple>
#include <utility>

namespace settlement {

namespace {

const QString kHint = QStringLiteral("提示：");
const QString kRepeated = QStringLiteral("该单中有重复的[费用(科目)编码]！");
const QString kUnbalanced = QStringLiteral("[结算金额]与[待摊销金额]合计不平！");
const QString kAmortised = QStringLiteral("该单已有其它相关摊销记录，不能取消审核！");

// Trims as well as converting, so codes padded with blanks compare equal, and a null reads the
// same as an empty text.
QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }
// Whole cents make equality tests exact: 0.1 + 0.2 and 0.3 differ as doubles, but both give 30.
// Rounding to the amount scale comes first, so the result agrees with what setAmount stores.
qint64 cents(double v) { return qint64(std::llround(RoundToScale(kAmountScale, v) * 100)); }

PendingMessage warning(const QString& t) { return PendingMessage{t, kHint, mb::IconWarning}; }
PendingMessage required(const QString& label)
{
    return PendingMessage{QStringLiteral("请先填写[") + label + QStringLiteral("]！"), kHint, mb::IconWarning};
}

void setAmount(GoodsDocument& doc, const QString& column, double value)
{
    // The header is written only when the rounded amount differs from the one there, so
    // recomputing an unchanged total leaves it untouched. A null is tested apart because it
    // converts to 0.0; without that test a first total of zero would never be stored.
    const QVariant old = doc.headerValue(column);
    const double v = RoundToScale(kAmountScale, value);
    if (old.isNull() || old.toDouble() != v)
        doc.setHeaderValue(column, v);
}

// The required header fields in the order the window names them; empty when all are there.
PendingMessage requiredFields(GoodsDocument& d, QString& focus, std::initializer_list<std::pair<const char*, const char*>> fields)
{
    // The first empty field ends the search, so the order of the list decides which message
    // appears. A field holding only blanks counts as empty.
    for (const auto& [column, label] : fields)
        if (text(d.headerValue(QString::fromLatin1(column))).isEmpty()) {
            // The column name goes back through focus so that the caller can tell which field the
            // message is about.
            focus = QString::fromLatin1(column);
            return required(QString::fromUtf8(label));
        }
    return {};
}

// The roles' accounts with their enabled sub-accounts, role after role, each in ID order; with
// 'everyWithoutCode' a list whose roles name no account is every enabled account.
void loadAccounts(db::Connection& c, RowSet& accounts, const QStringList& roles, bool everyWithoutCode)
{
    QStringList parts;
    // One :qy value serves all the union's branches, while each branch adds a prefix parameter of
    // its own below.
    QList<QPair<QString, QVariant>> params{{QStringLiteral("qy"), QStringLiteral("T")}};
    int group = 0;
    for (const QString& role : roles) {
        // The number rises even for a role that is then skipped, so G keeps the role's place in
        // the list: with no account for the second of three roles, the branches are 1 and 3. It
        // also keeps the names p1, p3 distinct.
        ++group;
        const QString code = GetAccountCodeByName(c, role).trimmed();
        if (code.isEmpty())
            continue;
        // The condition is on ID, which carries the whole path of an account, so one prefix finds
        // the role's account together with those below it.
        const db::TextCondition prefix = db::MatchCodePrefix(c.dialect(), db::Name("ID"), QStringLiteral("p%1").arg(group), code);
        parts << QStringLiteral("select ID, BM, MC, QC, CC, %1 as G from BM_KM where QY_FLAG=:qy and ").arg(group) + prefix.sql;
        params.append({prefix.param, prefix.value});
    }
    // Three outcomes: the union of the roles found, the full list of enabled accounts, or a query
    // that yields no rows but still gives the list its columns.
    if (!parts.isEmpty())
        accounts.Open(parts.join(QStringLiteral(" union all ")) + QStringLiteral(" order by G, ID"), params);
    else if (everyWithoutCode)
        accounts.Open(QStringLiteral("select ID, BM, MC, QC, CC, 1 as G from BM_KM where QY_FLAG=:qy order by ID"), params);
    else
        accounts.Open(QStringLiteral("select ID, BM, MC, QC, CC, 1 as G from BM_KM where 1=0"));
    // The indentation is put into the name itself, two blanks for each unit of CC, so CC = 2 gives
    // four blanks before the name. Code that needs the plain name has to trim MC.
    for (int r = 0; r < accounts.count(); ++r)
        accounts.setValue(r, QStringLiteral("MC"),
                          QString(2 * accounts.value(r, QStringLiteral("CC")).toInt(), u' ') + text(accounts.value(r, QStringLiteral("MC"))));
    // The indentation is for display only, so it is merged into the loaded rows and does not stay
    // behind as a pending edit.
    accounts.MergeChangeLog();
}

// ---- Prepaid expense ------------------------------------------------------------------------

DocumentKindDecl prepaidDeclaration()
{
    MoneyDocOptions o;
    o.K = QStringLiteral("FSD");
    o.caption = QStringLiteral("待摊费用发生单");
    o.headerTable = db::Name("FSD_ZB");
    o.linesTable = db::Name("FSD_MX");
    o.settlementTable = db::Name("FSD_JS");
    o.noLinesMessage = QStringLiteral("还没有填写费用明细呢！");
    o.summaryLineColumn = QStringLiteral("KMQC");
    // Judged on the stored lines after the claim, in a statement of its own: an amortisation that
    // committed while the claim waited for the header is seen.
    o.unapprovalRules = {
        UnapprovalRule{QStringLiteral("(select round(coalesce(sum(coalesce(M.ETX,0)),0),2) from FSD_MX M where M.ID=FSD_ZB.ID)=0"),
                       kAmortised},
        UnapprovalRule{QStringLiteral("round(coalesce(ZJE,0),2)=(select round(coalesce(sum(coalesce(M.DTX,0)),0),2) from FSD_MX M "
                                      "where M.ID=FSD_ZB.ID)"),
                       kUnbalanced}};
    o.columns = {{"XH", "序号", true, false},
                 {"KMBM", "费用(科目)编码", true, true},
                 {"KMQC", "费用(科目)全称", true, false},
                 {"DTX", "待摊销金额", true, true},
                 {"ETX", "已摊销金额", true, false},
                 {"WTX", "未摊销金额", true, false},
                 {"BZ", "备注", true, true}};
    // The approval writes the header alone; what its window checked stands again on the stored lines.
    o.posting = [](GoodsDocument& d, bool approve) {
        // Unapproval has nothing to do here, since its conditions are the unapprovalRules above.
        if (!approve)
            return;
        const QString refusal = PrepaidApprovalRefusal(d.context().connection, d.currentId());
        // The throw stops the posting. The same check in approvalCheck only informs the user
        // beforehand, and the lines may have changed since then.
        if (!refusal.isEmpty())
            throw PostingError(refusal);
    };
    // MoneyDocKind supplies the common behaviour. The assignments after it replace single parts,
    // so they have to follow this call.
    DocumentKindDecl k = MoneyDocKind(o);
    k.unapprovalRulesInPosting = true;
    // The three required fields come in the window's order, the method first.
    k.departmentLabel.clear();
    // A new document starts with 0.0 and not null, so that the amount can be read before any line
    // exists.
    k.defaults = [](GoodsDocument& d) { d.setHeaderValue(QStringLiteral("ZJE"), 0.0); };
    k.headerCheck = [](GoodsDocument& d, QString& focus) -> PendingMessage {
        return requiredFields(d, focus, {{"JSFSBM", "结算方式"}, {"BMBM", "部门"}, {"JBRBM", "经办人"}});
    };
    k.lineCheck = [](GoodsDocument& d, int r) -> PendingMessage {
        // Anything that rounds to zero cents counts as not filled in: 0.004 is refused just like
        // an empty cell. A negative amount passes.
        if (cents(d.lines().value(r, QStringLiteral("DTX")).toDouble()) == 0)
            return warning(QStringLiteral("当前行的[待摊销金额]还没有填写呢！"));
        return {};
    };
    // Typing the amount to amortise opens all of it.
    k.lineCalculation = [](GoodsDocument& d, int row, const QString& field, QWidget* owner) {
        // Only an edit of DTX resets WTX; edits of other columns go straight to the totals. ETX is
        // not touched here.
        if (field == QLatin1String("DTX") && !d.locked()) {
            RowSet& lines = d.lines();
            const QVariant dtx = lines.value(row, QStringLiteral("DTX"));
            const QVariant wtx = lines.value(row, QStringLiteral("WTX"));
            // Nulls are compared separately because a null converts to 0.0. Clearing DTX therefore
            // clears WTX too, and typing 0 into an empty line stores a real 0.
            if (dtx.isNull() != wtx.isNull() || dtx.toDouble() != wtx.toDouble())
                lines.setValue(row, QStringLiteral("WTX"), dtx);
        }
        d.Totals(owner, row);
    };
    k.totals = [](GoodsDocument& d, int, QWidget* owner) { PrepaidTotals(d, true, owner); };
    k.closingCheck = [](GoodsDocument& d, QString&) -> PendingMessage {
        // The lines dropped without an account take their amounts out of the total.
        d.Totals();
        // Has to come after Totals, because it passes on the ZJE just computed. If a line of 40.00
        // was dropped from a total of 100.00, the settlement line gets 60.00.
        PutSettlementLine(d.context().connection, d.side(0), d.currentId(), text(d.headerValue(QStringLiteral("JSFSBM"))),
                          d.headerValue(QStringLiteral("ZJE")).toDouble());
        return {};
    };
    k.approvalCheck = [](GoodsDocument& d, QWidget* owner) {
        // Reads the stored document and not the one on screen, so edits that have not been saved
        // play no part in the answer.
        const QString refusal = PrepaidApprovalRefusal(d.context().connection, d.currentId());
        if (refusal.isEmpty())
            return true;
        MsgBox(owner, warning(refusal));
        return false;
    };
    return k;
}

// ---- Amortisation ---------------------------------------------------------------------------

DocumentKindDecl amortisationDeclaration()
{
    MoneyDocOptions o;
    o.K = QStringLiteral("TXD");
    o.caption = QStringLiteral("待摊费用摊销单");
    o.headerTable = db::Name("TXD_ZB");
    o.linesTable = db::Name("TXD_MX");
    o.lineKey = db::Name("DJID");
    o.summaryLineColumn = QStringLiteral("KMQC");
    o.columns = {{"XH", "序号", true, false},          {"DJID", "单据编号", true, false},   {"DJRQ", "开单日期", true, false},
                 {"ZY", "摘要", true, false},          {"KMBM", "费用(科目)编码", true, false}, {"KMQC", "费用(科目)全称", true, false},
                 {"DTX", "待摊销金额", true, false},    {"ETX", "已摊销金额", true, false},  {"WTX", "未摊销金额", true, false},
                 {"XTX", "本次摊销金额", true, true},   {"JBRMC", "经办人", true, false},   {"ZDR", "制单人", true, false},
                 {"SHR", "审核人", true, false},        {"BZ", "备注", true, false}};
    // One routine serves both directions; the flag decides whether amounts move to the amortised
    // side or back.
    o.posting = [](GoodsDocument& d, bool approve) { PostAmortisation(d.context().connection, d.currentId(), approve); };
    DocumentKindDecl k = MoneyDocKind(o);
    // The approval check removes lines without an amount, which can leave none at all, so an empty
    // document has to be accepted.
    k.linesRequired = false;
    // The right before the lines are judged.
    k.saveBeforeApproveRight = false;
    k.departmentLabel.clear();
    k.defaults = [](GoodsDocument& d) { d.setHeaderValue(QStringLiteral("ZJE"), 0.0); };
    k.headerCheck = [](GoodsDocument& d, QString& focus) -> PendingMessage {
        // The lines are judged only when saving for approval. An ordinary save keeps lines whose
        // XTX is still empty, so a half-filled document can be stored and continued later. The
        // check changes the lines it is given: it removes and renumbers them.
        if (d.saveMode() == DocSaveMode::Approve) {
            const AmortisationRefusal r = CheckAmortisationForApproval(d.lines());
            if (!r.isEmpty()) {
                focus = QStringLiteral("XTX");
                return r.message;
            }
        }
        return requiredFields(d, focus, {{"KMBM", "摊销帐户"}, {"BMBM", "部门"}, {"JBRBM", "经办人"}});
    };
    // The summary is named at approval, after the first line that amortises something.
    k.beforeWrite = [](GoodsDocument& d, DocSaveMode mode, QWidget*) {
        // Row 0 is the right one only because headerCheck has already removed the lines without an
        // amount; before that it could be a line that amortises nothing.
        if (mode == DocSaveMode::Approve && d.lines().count() > 0)
            FillBillSummary(d.context().connection, d.kind().K, d.header(), 0, text(d.lines().value(0, QStringLiteral("KMQC"))));
        return true;
    };
    // A typed amount is not held against the open amount until the approval.
    k.lineCalculation = [](GoodsDocument& d, int row, const QString&, QWidget* owner) { d.Totals(owner, row); };
    k.totals = [](GoodsDocument& d, int, QWidget* owner) { AmortisationTotals(d, owner); };
    return k;
}

// One stored amortisation line as PostAmortisation works with it. XTX is already rounded, while
// DTX and BZ are the copies taken when the line was filled and serve to recognise the source line.
// The rows are built by position, so the order of the members has to match the braces in
// PostAmortisation.
struct StoredAmortisation {
    int XH;
    QString DJID, KM1BM, KM2BM, KM3BM, KMBM, BZ;
    double XTX, DTX;
};

// One text covers both a missing prepaid document and one that is not approved, since neither can
// be amortised.
QString headerGoneText(const QString& id)
{
    return QStringLiteral("待摊费用发生单[") + id + QStringLiteral("]已不存在或未审核，不能摊销！");
}

// Names the full account code for the user, although the search itself goes by the three level
// codes.
QString lineGoneText(const QString& id, const QString& account)
{
    return QStringLiteral("待摊费用发生单[") + id + QStringLiteral("]中已没有[费用(科目)编码]为[") + account + QStringLiteral("]的行！");
}

}  // namespace

// The kind is built and registered on the first call and the static reference keeps it, so later
// calls return the same declaration without registering again.
const DocumentKindDecl& PrepaidExpenseKind()
{
    static const DocumentKindDecl& k = DocumentKinds::Register(prepaidDeclaration());
    return k;
}

// Registers once on first use, in the same way as PrepaidExpenseKind.
const DocumentKindDecl& AmortisationKind()
{
    static const DocumentKindDecl& k = DocumentKinds::Register(amortisationDeclaration());
    return k;
}

void LoadPrepaidAccounts(db::Connection& c, RowSet& accounts)
{
    // With true, an undefined role does not leave the user without a choice: the list falls back
    // to all enabled accounts.
    loadAccounts(c, accounts, {QStringLiteral("待摊费用")}, true);
}

void LoadAmortisationAccounts(db::Connection& c, RowSet& accounts)
{
    // With false there is no such fallback: if none of the three roles has an account, the list is
    // empty.
    loadAccounts(c, accounts, {QStringLiteral("营业费用"), QStringLiteral("管理费用"), QStringLiteral("财务费用")}, false);
}

bool TakeAccount(const RowSet& accounts, const QString& code, RowSet& target, int row)
{
    // Takes the first row whose trimmed BM equals the code exactly; a code with blanks around it
    // finds nothing. Without a match the target row is left as it was.
    for (int r = 0; r < accounts.count(); ++r) {
        if (text(accounts.value(r, QStringLiteral("BM"))) != code)
            continue;
        // Cells that already hold the value are not written again, so choosing the same account
        // twice changes nothing.
        const auto put = [&](const QString& column, const QString& value) {
            if (text(target.value(row, column)) != value)
                target.setValue(row, column, value);
        };
        put(QStringLiteral("KMQC"), text(accounts.value(r, QStringLiteral("QC"))));
        // The ID is a comma-separated path, one part per level. "5,12" gives KM1BM = 5, KM2BM = 12
        // and an empty KM3BM; a fourth part would be dropped. Writing the missing parts as empty
        // also clears what a deeper account left there.
        const QStringList parts = text(accounts.value(r, QStringLiteral("ID"))).split(u',');
        for (int i = 0; i < 3; ++i)
            put(QStringLiteral("KM%1BM").arg(i + 1), i < parts.size() ? parts[i].trimmed() : QString());
        return true;
    }
    return false;
}

PrepaidSums PrepaidTotals(GoodsDocument& doc, bool settlementFollows, QWidget* owner)
{
    // The fixed-point sums do not gather the small errors that adding many doubles would.
    FixedSum dtx(kAmountScale), etx(kAmountScale), wtx(kAmountScale);
    const RowSet& lines = doc.lines();
    for (int r = 0; r < lines.count(); ++r) {
        dtx += lines.value(r, QStringLiteral("DTX")).toDouble();
        etx += lines.value(r, QStringLiteral("ETX")).toDouble();
        wtx += lines.value(r, QStringLiteral("WTX")).toDouble();
    }
    const PrepaidSums sums{dtx.value(), etx.value(), wtx.value()};
    // The sums are returned in any case, but a closed or approved document is only read, so
    // showing one never alters its amounts.
    if (!doc.isOpen() || doc.approved())
        return sums;
    setAmount(doc, QStringLiteral("ZJE"), RoundAmountChecked(owner, QStringLiteral("结算金额[\"待摊销金额\"合计]"), sums.DTX));
    if (settlementFollows && doc.sideCount() > 0 && doc.side(0).count() > 0) {
        RowSet& js = doc.side(0);
        // ZJE is read back from the header so that the settlement line gets the rounded amount and
        // not the exact sum. Only row 0 is kept in step.
        const double zje = doc.headerValue(QStringLiteral("ZJE")).toDouble();
        if (js.value(0, QStringLiteral("JSJE")).isNull() || js.value(0, QStringLiteral("JSJE")).toDouble() != zje)
            js.setValue(0, QStringLiteral("JSJE"), zje);
    }
    return sums;
}

QString PrepaidApprovalRefusal(db::Connection& c, const QString& id)
{
    // Works on stored rows alone, which lets the window's check and the posting share it.
    QSet<QString> accounts;
    bool repeated = false;
    qint64 total = 0;
    db::Query q(c, QStringLiteral("select KMBM, DTX from FSD_MX where ID=:id"));
    q.bind(QStringLiteral("id"), id).exec();
    while (q.next()) {
        // Accounts are compared trimmed, so "5501" and "5501 " repeat each other, and so do two
        // lines without an account.
        const QString account = text(q.value(0));
        if (accounts.contains(account))
            repeated = true;
        accounts.insert(account);
        // Each line is rounded to cents before adding: 10.00 and 20.50 give 1000 + 2050 = 3050,
        // which has to equal the cents of ZJE, 30.50.
        total += cents(q.value(1).toDouble());
    }
    // The repeated account is reported first even if the total is wrong as well.
    if (repeated)
        return kRepeated;
    const qint64 zje = cents(db::scalar(c, QStringLiteral("select ZJE from FSD_ZB where ID=:id"), {{QStringLiteral("id"), id}}).toDouble());
    if (total != zje)
        return kUnbalanced;
    return {};
}

QList<OpenPrepaidLine> ListOpenPrepaidLines(db::Connection& c, const QString& department)
{
    QList<OpenPrepaidLine> out;
    // The fields below are read by position, so a change to this select list has to be carried
    // into the indexes. Rounding WTX keeps out remainders below half a cent. The rows are read
    // without a lock, so an amount may be gone by the time of approval; PostAmortisation tests it
    // again.
    db::Query q(c, QStringLiteral("select Z.ID, Z.RQ, M.KM1BM, M.KM2BM, M.KM3BM, M.KMBM, M.KMQC, M.DTX, M.ETX, M.WTX, Z.JBRMC, "
                                  "Z.ZDR, Z.SHR, Z.ZY, M.BZ from FSD_MX M join FSD_ZB Z on Z.ID=M.ID "
                                  "where Z.SH=:sh and Z.BMBM=:bm and round(coalesce(M.WTX,0),2)>0 order by Z.RQ, Z.ID, M.XH"));
    q.bind(QStringLiteral("sh"), QStringLiteral("T")).bind(QStringLiteral("bm"), department).exec();
    while (q.next()) {
        OpenPrepaidLine l;
        l.id = text(q.value(0));
        l.date = q.value(1).toDateTime();
        l.KM1BM = text(q.value(2));
        l.KM2BM = text(q.value(3));
        l.KM3BM = text(q.value(4));
        l.KMBM = text(q.value(5));
        l.KMQC = text(q.value(6));
        l.DTX = q.value(7).toDouble();
        l.ETX = q.value(8).toDouble();
        l.WTX = q.value(9).toDouble();
        l.JBRMC = text(q.value(10));
        l.ZDR = text(q.value(11));
        l.SHR = text(q.value(12));
        l.summary = text(q.value(13));
        l.BZ = text(q.value(14));
        out << l;
    }
    return out;
}

void FillAmortisationLines(GoodsDocument& doc, const QList<OpenPrepaidLine>& items)
{
    RowSet& lines = doc.lines();
    // Line calculation is off while the rows are filled, as it would otherwise work on half-filled
    // lines, and its former state is put back at the end. This method does not recompute ZJE
    // itself.
    const bool was = doc.calcEnabled;
    doc.calcEnabled = false;
    lines.RemoveFrom(0);
    if (!doc.locked()) {
        for (const OpenPrepaidLine& it : items) {
            const int r = lines.Append();
            lines.setValue(r, QStringLiteral("ID"), doc.currentId());
            lines.setValue(r, QStringLiteral("XH"), r + 1);
            lines.setValue(r, QStringLiteral("DJID"), it.id);
            lines.setValue(r, QStringLiteral("DJRQ"), it.date);
            // The copies keep to the widths of the amortisation's columns.
            lines.setValue(r, QStringLiteral("ZY"), it.summary.left(20));
            lines.setValue(r, QStringLiteral("KM1BM"), it.KM1BM);
            lines.setValue(r, QStringLiteral("KM2BM"), it.KM2BM);
            lines.setValue(r, QStringLiteral("KM3BM"), it.KM3BM);
            lines.setValue(r, QStringLiteral("KMBM"), it.KMBM);
            lines.setValue(r, QStringLiteral("KMQC"), it.KMQC);
            // PostAmortisation later compares this copy of DTX, in cents, to find the line it came
            // from. XTX is not set, so each line waits for the user's amount.
            lines.setValue(r, QStringLiteral("DTX"), RoundToScale(kAmountScale, it.DTX));
            lines.setValue(r, QStringLiteral("ETX"), RoundToScale(kAmountScale, it.ETX));
            lines.setValue(r, QStringLiteral("WTX"), RoundToScale(kAmountScale, it.WTX));
            lines.setValue(r, QStringLiteral("JBRMC"), it.JBRMC.left(10));
            lines.setValue(r, QStringLiteral("ZDR"), it.ZDR.left(10));
            lines.setValue(r, QStringLiteral("SHR"), it.SHR.left(10));
            // Copied without shortening, unlike the summary and the names above, because the
            // posting compares it with the remark of the prepaid line.
            lines.setValue(r, QStringLiteral("BZ"), it.BZ);
        }
    }
    doc.calcEnabled = was;
}

double AmortisationTotals(GoodsDocument& doc, QWidget* owner)
{
    FixedSum sum(kAmountScale);
    const RowSet& lines = doc.lines();
    for (int r = 0; r < lines.count(); ++r)
        sum += lines.value(r, QStringLiteral("XTX")).toDouble();
    // The rounded sum reaches the header only while the document is open and unapproved; the
    // caller gets the unrounded one either way.
    if (doc.isOpen() && !doc.approved())
        setAmount(doc, QStringLiteral("ZJE"), RoundAmountChecked(owner, QStringLiteral("\"本次摊销金额\"合计"), sum.value()));
    return sum.value();
}

QString AmortisationTooMuchText() { return QStringLiteral("当前行的[本次摊销金额]大于[未摊销金额]！"); }

AmortisationRefusal CheckAmortisationForApproval(RowSet& lines)
{
    // Counts the lines kept and gives them their new numbers. Amounts of 0, 30, 0 and 20 leave two
    // lines, numbered 1 and 2.
    int n = 0;
    for (int r = 0; r < lines.count();) {
        const qint64 x = cents(lines.value(r, QStringLiteral("XTX")).toDouble());
        if (x == 0) {
            // After a removal the next line moves into position r, so r stays where it is.
            lines.Remove(r);
            continue;
        }
        // With 50.00 open, 50.01 is refused as 5000 < 5001, and 50.00 passes. A negative amount
        // passes while WTX is not below it. The row returned is the position after the removals so
        // far.
        if (cents(lines.value(r, QStringLiteral("WTX")).toDouble()) < x)
            return AmortisationRefusal{warning(AmortisationTooMuchText()), r};
        ++n;
        if (lines.value(r, QStringLiteral("XH")).toInt() != n)
            lines.setValue(r, QStringLiteral("XH"), n);
        ++r;
    }
    return {};
}

void PostAmortisation(db::Connection& c, const QString& id, bool approve)
{
    const db::Dialect& d = c.dialect();
    std::vector<StoredAmortisation> lines;
    {
        // Column order matters here: the values are read by index and placed into
        // StoredAmortisation by position.
        db::Query q(c, QStringLiteral("select XH, DJID, KM1BM, KM2BM, KM3BM, KMBM, BZ, XTX, DTX from TXD_MX where ID=:id"));
        q.bind(QStringLiteral("id"), id).exec();
        while (q.next()) {
            const double x = RoundToScale(kAmountScale, q.value(7).toDouble());
            // Lines that round to zero would move nothing, so they are left out and neither lock
            // nor require a prepaid document.
            if (cents(x) != 0)
                lines.push_back({q.value(0).toInt(), text(q.value(1)), text(q.value(2)), text(q.value(3)), text(q.value(4)),
                                 text(q.value(5)), text(q.value(6)), x, q.value(8).toDouble()});
        }
    }
    // Every posting that touches prepaid documents takes them in number order, each header first.
    std::sort(lines.begin(), lines.end(), [](const StoredAmortisation& a, const StoredAmortisation& b) {
        // A fixed order means that two postings sharing prepaid documents lock them in the same
        // sequence and do not wait for each other crosswise. It also puts the lines of one
        // document together, which the header test below relies on.
        return std::tie(a.DJID, a.KM1BM, a.KM2BM, a.KM3BM, a.XH) < std::tie(b.DJID, b.KM1BM, b.KM2BM, b.KM3BM, b.XH);
    });
    // The document whose header is already locked and checked, so several lines of one document
    // lock its header once.
    QString held;
    for (const StoredAmortisation& l : lines) {
        if (l.DJID != held) {
            // The lock on the header lasts until the transaction ends, so the prepaid document
            // cannot be unapproved in between. The test for 'T' applies when taking an
            // amortisation back as well.
            db::Query h(c, QStringLiteral("select SH from FSD_ZB where ID=:id") + d.forUpdate());
            h.bind(QStringLiteral("id"), l.DJID).exec();
            if (!h.next() || text(h.value(0)) != QLatin1String("T"))
                throw PostingError(headerGoneText(l.DJID));
            held = l.DJID;
        }
        // The line points at its prepaid line by the document and the account's level codes. A
        // document that holds one account on several lines is tried line by line: first those
        // that match the amounts and remark copied when the line was filled, then the others,
        // each in line order.
        QList<int> candidates, others;
        {
            // The coalesce calls make a null level and an empty one equal, which matters for
            // accounts with fewer than three levels. The rows found are locked too, so their
            // amounts stay put until the updates below.
            db::Query q(c, QStringLiteral("select XH, DTX, BZ from FSD_MX where ID=:id and coalesce(KM1BM,'')=coalesce(:k1,'') and "
                                          "coalesce(KM2BM,'')=coalesce(:k2,'') and coalesce(KM3BM,'')=coalesce(:k3,'') "
                                          "order by XH") +
                               d.forUpdate());
            q.bind(QStringLiteral("id"), l.DJID)
                .bind(QStringLiteral("k1"), l.KM1BM)
                .bind(QStringLiteral("k2"), l.KM2BM)
                .bind(QStringLiteral("k3"), l.KM3BM)
                .exec();
            while (q.next()) {
                // Both the amount and the remark have to agree. This decides only the order of
                // trying, so a line whose remark has changed since is still reached through the
                // others.
                const bool copied = cents(q.value(1).toDouble()) == cents(l.DTX) && text(q.value(2)) == l.BZ;
                (copied ? candidates : others) << q.value(0).toInt();
            }
            candidates << others;
        }
        if (candidates.isEmpty())
            throw PostingError(lineGoneText(l.DJID, l.KMBM));
        // What WTX loses: the amount approved, or a negative amount taken back.
        const double lowered = approve ? l.XTX : -l.XTX;
        // ETX and WTX move by the same amount in opposite directions. Approving 30 turns ETX 20
        // and WTX 80 into 50 and 50; unapproving returns them to 20 and 80.
        const QString etxSign = approve ? QStringLiteral("+") : QStringLiteral("-");
        const QString wtxSign = approve ? QStringLiteral("-") : QStringLiteral("+");
        // Tests and changes the row in one statement. It returns false when the guard did not hold
        // or the row is gone, and then nothing has changed.
        const auto take = [&](int xh, const QString& guard) {
            db::Query u(c, QStringLiteral("update FSD_MX set ETX=round(coalesce(ETX,0)") + etxSign +
                               QStringLiteral(":a,2), WTX=round(coalesce(WTX,0)") + wtxSign +
                               QStringLiteral(":b,2) where ID=:id and XH=:xh") + guard);
            u.bind(QStringLiteral("a"), l.XTX)
                .bind(QStringLiteral("b"), l.XTX)
                .bind(QStringLiteral("id"), l.DJID)
                .bind(QStringLiteral("xh"), xh);
            // The :g parameter exists only in the guard's text, so it is bound only when there is
            // a guard.
            if (!guard.isEmpty())
                u.bind(QStringLiteral("g"), std::abs(lowered));
            u.exec();
            return u.rowsAffected() == 1;
        };
        // Lowering WTX needs that much open. Raising it is never refused (a line alone takes
        // it as it is), but among several lines the one that has that much amortised takes it.
        const QString guard = lowered > 0 ? QStringLiteral(" and round(coalesce(WTX,0),2)>=:g")
                                          : QStringLiteral(" and round(coalesce(ETX,0),2)>=:g");
        bool taken = false;
        // With two lines open for 10 and 40, an amount of 30 fails on the first and is taken by
        // the second. An amount is never split between lines.
        if (lowered > 0 || candidates.size() > 1)
            for (int xh : candidates)
                if ((taken = take(xh, guard)))
                    break;
        // Reached when WTX rises and there is one candidate, or none of several has enough
        // amortised. The first candidate then takes it without a guard.
        if (!taken && lowered <= 0)
            taken = take(candidates.first(), QString());
        // The exception ends the whole posting, so lines already moved depend on the surrounding
        // transaction being rolled back.
        if (!taken)
            throw PostingError(AmortisationTooMuchText());
    }
}

}  // namespace settlement
