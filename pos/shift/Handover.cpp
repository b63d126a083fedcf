/*
 * Settles an operator's shift: it gathers the approved documents that carry no handover number
 * yet, stores their figures and passes the remaining cash on to the successor. Handover::Open
 * draws a number and shows provisional figures; Confirm stamps the documents with that number and
 * counts again by the stamp, all in one transaction. ReadShiftFigures serves both, its stampedBy
 * argument choosing between open and stamped documents, and PutFigures spreads the result over the
 * header and line row sets. Changing the session to the successor and deleting held sales are
 * separate calls that Confirm does not make.
 */
#include "Handover.h"

#include "app/Login.h"
#include "session/OperatorPasswords.h"
#include "base/Passwords.h"
#include "base/Prompter.h"
#include "db/Db.h"
#include "db/SqlText.h"
#include "docs/Numbering.h"
#include "report/ResultTable.h"
#include "session/DMForm.h"
#include "session/Rights.h"

#include <cmath>

namespace shift {

namespace {

using Params = QList<QPair<QString, QVariant>>;

const QString kT = QStringLiteral("T");

struct KindTables {
    const char* header;
    const char* settlement;
};
// Indexed by the document kind, so the order must stay Sales, Returns, TopUps.
constexpr KindTables kTables[3] = {{"XSD_ZB", "XSD_JS"}, {"XTD_ZB", "XTD_JS"}, {"CZD_ZB", "CZD_JS"}};

double money(const QVariant& v)
{
    // A sum over no rows comes back as null and counts as 0 here.
    return v.isNull() ? 0.0 : RoundShown(v.toDouble(), 2);
}

// A figure as the handover stores it: empty when 0.
QVariant stored(double v)
{
    // Less than half a cent would show as 0.00, so 0.004 is stored as null; negative figures such
    // as -3.50 are kept.
    return std::abs(v) < 0.005 ? QVariant() : QVariant(RoundShown(v, 2));
}

QVariant storedCount(int n)
{
    return n == 0 ? QVariant() : QVariant(n);
}

// The documents of the shift: open (no stamp yet) or stamped with one handover's number.
QString shiftCondition(const QString& stampedBy)
{
    // An open document may hold null or an empty text in ID_JBD, so both are tested. The text
    // expects the header table under the alias Z.
    const QString stamp = stampedBy.isEmpty() ? QStringLiteral(" and (Z.ID_JBD is null or Z.ID_JBD=:empty)")
                                              : QStringLiteral(" and Z.ID_JBD=:jbd");
    return QStringLiteral("Z.SHR=:shr and Z.SH=:sh") + stamp;
}

Params shiftParams(const QString& approver, const QString& stampedBy)
{
    // Must be called with the same stampedBy as shiftCondition: the one names :empty or :jbd, the
    // other supplies the value for exactly that name.
    Params p{{QStringLiteral("shr"), approver}, {QStringLiteral("sh"), kT}};
    if (stampedBy.isEmpty())
        p.append({QStringLiteral("empty"), QString()});
    else
        p.append({QStringLiteral("jbd"), stampedBy});
    return p;
}

void bindAll(db::Query& q, const Params& params)
{
    for (const auto& p : params)
        q.bind(p.first, p.second);
}

// Returns a pointer into the list itself, usable only until the list grows; null when the code has
// no entry yet.
MethodTakings* findMethod(QList<MethodTakings>& methods, const QString& code)
{
    for (MethodTakings& m : methods)
        if (m.code == code)
            return &m;
    return nullptr;
}

}  // namespace

QString KindCaption(int kind)
{
    switch (kind) {
    case Sales:
        return QStringLiteral("销售出库单");
    case Returns:
        return QStringLiteral("销售退货单");
    case TopUps:
        return QStringLiteral("会员充值单");
    }
    return {};
}

double MethodTakings::balance() const
{
    return RoundShown(received - refunded, 2);
}

double ShiftFigures::takings() const
{
    // Cash only, other payment methods are left out: 500.00 from sales, 80.00 paid back and 200.00
    // from top-ups give 620.00.
    return RoundShown(kinds[Sales].cash - kinds[Returns].cash + kinds[TopUps].cash, 2);
}

// Asks three things of each kind: the header count with its sums, the cash, and the amounts per
// payment method. The method list is shared by the three kinds, so one code gathers its sales,
// returns and top-ups in a single entry.
ShiftFigures ReadShiftFigures(db::Connection& c, const QString& approver, const QString& stampedBy)
{
    ShiftFigures f;
    const QString cond = shiftCondition(stampedBy);
    const Params params = shiftParams(approver, stampedBy);
    for (int k = Sales; k <= TopUps; ++k) {
        const QString header = QString::fromLatin1(kTables[k].header);
        const QString settlement = QString::fromLatin1(kTables[k].settlement);
        KindFigures& kind = f.kinds[std::size_t(k)];
        {
            // For top-ups only the count is read; their five header sums keep their initial
            // values, and PutFigures skips them.
            db::Query q(c, k == TopUps ? QStringLiteral("select count(*) from CZD_ZB Z where ") + cond
                                       : QStringLiteral("select count(*),sum(YJS),sum(EJS),sum(WJS),sum(TJE),sum(ZZK) "
                                                        "from ") +
                                             header + QStringLiteral(" Z where ") + cond);
            bindAll(q, params);
            q.exec();
            if (q.next()) {
                kind.count = q.value(0).toInt();
                if (k != TopUps) {
                    kind.yjs = money(q.value(1));
                    kind.ejs = money(q.value(2));
                    kind.wjs = money(q.value(3));
                    kind.tje = money(q.value(4));
                    kind.zzk = money(q.value(5));
                }
            }
        }
        {
            // Cash is recognised by LX = 0 and not by a method code. The same settlement rows also
            // appear in the list per method below, so the two results overlap and must not be
            // added.
            db::Query q(c, QStringLiteral("select sum(J.JSJE) from ") + header + QStringLiteral(" Z,") + settlement +
                               QStringLiteral(" J where Z.ID=J.ID and J.LX=:cash and ") + cond);
            bindAll(q, params);
            q.bind(QStringLiteral("cash"), 0);
            q.exec();
            if (q.next())
                kind.cash = money(q.value(0));
        }
        // One code stored under two names arrives as two rows; findMethod joins them by code, and
        // the name met first stays.
        db::Query q(c, QStringLiteral("select J.BM,J.MC,sum(J.JSJE) from ") + header + QStringLiteral(" Z,") +
                           settlement + QStringLiteral(" J where Z.ID=J.ID and ") + cond +
                           QStringLiteral(" group by J.BM,J.MC order by J.BM,J.MC"));
        bindAll(q, params);
        q.exec();
        while (q.next()) {
            const QString code = q.value(0).toString();
            MethodTakings* m = findMethod(f.methods, code);
            if (!m) {
                f.methods.append(MethodTakings{code, q.value(1).toString()});
                // Taken after the append, because the earlier lookup gave null.
                m = &f.methods.last();
            }
            const double sum = money(q.value(2));
            // Sales and top-ups both count as received. A method with 300 from sales, 100 from
            // top-ups and 50 from returns ends with received 400, refunded 50 and a balance of
            // 350.
            if (k == Returns)
                m->refunded = RoundShown(m->refunded + sum, 2);
            else
                m->received = RoundShown(m->received + sum, 2);
        }
    }
    return f;
}

QString FreeHandoverNumber(db::Connection& c, const QString& number)
{
    // Counts the last four digits up until no row of JBD_ZB holds the number and keeps everything
    // before them: a taken number ending in 0041 is tried next with 0042. It expects at least four
    // characters, the last four being digits.
    QString n = number;
    while (db::scalar(c, QStringLiteral("select 1 from JBD_ZB where ID=:id"), {{QStringLiteral("id"), n}}).isValid()) {
        const QString tail = (QStringLiteral("0000") + QString::number(n.right(4).toInt() + 1)).right(4);
        n = n.left(n.size() - 4) + tail;
    }
    return n;
}

void OpenSuccessors(TFormDM& dm, RowSet& employees)
{
    // The list leaves out the operator and everyone whose QY_FLAG is not "T". The two limits are
    // independent settings and narrow the list together when both are on.
    QString sql = OperatorPasswords::SelectReadable(dm.MainConnection, QStringLiteral("BM_YG")) +
                  QStringLiteral(" where BM<>:bm and QY_FLAG=:t");
    Params params{{QStringLiteral("bm"), dm.OperatorCode}, {QStringLiteral("t"), kT}};
    if (dm.Settings.Limit_YG) {
        // Matching by code prefix admits the operator's own department and those whose codes begin
        // with it.
        const db::TextCondition dept =
            db::MatchCodePrefix(dm.MainConnection.dialect(), db::Name("BMBM"), QStringLiteral("dept"), dm.OperatorDept);
        sql += QStringLiteral(" and ") + dept.sql;
        params.append({dept.param, dept.value});
    }
    if (dm.Settings.Limit_GW) {
        const db::TextCondition post =
            db::MatchText(dm.MainConnection.dialect(), db::Name("GW"), QStringLiteral("gw"), QStringLiteral("结算岗"));
        sql += QStringLiteral(" and ") + post.sql;
        params.append({post.param, post.value});
    }
    sql += QStringLiteral(" order by BMBM,BM");
    employees.Open(sql, params);
}

void UpdateTotalCash(RowSet& header)
{
    if (header.count() == 0)
        return;
    // Has to run again after any change to CSJE or YYJE, as QXJE is stored and not computed on
    // reading. With 200.00 at the start and takings of 620.00 it becomes 820.00; an empty field
    // counts as 0.
    header.setValue(0, QStringLiteral("QXJE"),
                    RoundShown(money(header.value(0, QStringLiteral("CSJE"))) + money(header.value(0, QStringLiteral("YYJE"))), 2));
}

// Overwrites row 0 of the header and rebuilds the lines from nothing, so it can be called
// repeatedly; Open and Confirm rely on that. The header must already have its row, with ID and
// CSJE set.
void PutFigures(const ShiftFigures& f, RowSet& header, RowSet& lines)
{
    static const char* const sums[] = {"YJS", "EJS", "WJS", "TJE", "ZZK"};
    for (int k = Sales; k <= TopUps; ++k) {
        const KindFigures& kind = f.kinds[std::size_t(k)];
        // The columns are numbered from 1 while the kinds start at 0: SL1 is the count of sales,
        // XJ2 the cash of returns, SL3 the count of top-ups.
        const QString n = QString::number(k + 1);
        header.setValue(0, QStringLiteral("SL") + n, storedCount(kind.count));
        header.setValue(0, QStringLiteral("XJ") + n, stored(kind.cash));
        if (k == TopUps)
            continue;
        // Same order as sums above; the two arrays are read with one index.
        const double values[] = {kind.yjs, kind.ejs, kind.wjs, kind.tje, kind.zzk};
        for (int i = 0; i < 5; ++i)
            header.setValue(0, QString::fromLatin1(sums[i]) + n, stored(values[i]));
    }
    // Written even when 0, unlike the figures that pass through stored(). It must precede
    // UpdateTotalCash, which reads it.
    header.setValue(0, QStringLiteral("YYJE"), f.takings());
    UpdateTotalCash(header);

    while (lines.count() > 0)
        lines.Remove(lines.count() - 1);
    const QString id = header.value(0, QStringLiteral("ID")).toString();
    for (const MethodTakings& m : f.methods) {
        const int r = lines.Append();
        lines.setValue(r, QStringLiteral("ID"), id);
        // The row is already appended, so the count is its own number and XH starts at 1.
        lines.setValue(r, QStringLiteral("XH"), lines.count());
        lines.setValue(r, QStringLiteral("BM"), m.code);
        lines.setValue(r, QStringLiteral("MC"), m.name);
        // A method only refunded has no takings, one only taken no refunds.
        lines.setValue(r, QStringLiteral("SK"), stored(m.received));
        lines.setValue(r, QStringLiteral("TK"), stored(m.refunded));
        lines.setValue(r, QStringLiteral("YE"), stored(m.balance()));
    }
}

Handover::Handover(TFormDM& dm) : dm_(dm), header_(dm.MainConnection), lines_(dm.MainConnection) {}

void Handover::Open()
{
    // The counter keeps the drawn number reserved; a number another handover holds is passed over.
    NumberingContext n{dm_.MainConnection, dm_.OperatorCode, dm_.OperatorId, dm_.MachineCode, dm_.SessionDate};
    number_ = FreeHandoverNumber(dm_.MainConnection, Numbering::NewBillNumber(n, QStringLiteral("JBD")));

    // No stored row had this number when it was chosen, so the set opens empty and the row
    // appended next is row 0, which the other methods address.
    header_.Open(QStringLiteral("select * from JBD_ZB where ID=:ID"), {{QStringLiteral("ID"), number_}},
                 db::Name("JBD_ZB"));
    const int r = header_.Append();
    header_.setValue(r, QStringLiteral("ID"), number_);
    header_.setValue(r, QStringLiteral("SH"), kT);
    header_.setValue(r, QStringLiteral("RQ"), QDateTime(dm_.SessionDate, QTime(0, 0)));
    header_.setValue(r, QStringLiteral("JBR"), dm_.OperatorName);
    header_.setValue(r, QStringLiteral("BMBM"), dm_.OperatorDept);
    header_.setValue(r, QStringLiteral("BMMC"),
                     db::scalar(dm_.MainConnection, QStringLiteral("select MC from BM_BM where BM=:bm"),
                                {{QStringLiteral("bm"), dm_.OperatorDept}}));
    lines_.Open(QStringLiteral("select * from JBD_MX where ID=:ID order by XH"), {{QStringLiteral("ID"), number_}},
                db::Name("JBD_MX"));

    // Kept as a member because Confirm puts these provisional figures back when it fails.
    figures_ = ReadShiftFigures(dm_.MainConnection, dm_.OperatorName);
    const double initial = money(db::scalar(dm_.MainConnection, QStringLiteral("select CSJE from BM_YG where BM=:bm"),
                                            {{QStringLiteral("bm"), dm_.OperatorCode}}));
    // An amount already recorded for the operator is binding: SetInitialCash then ignores what is
    // typed.
    carried_ = std::abs(initial) >= 0.005;
    // Set before PutFigures, whose total includes it.
    header_.setValue(r, QStringLiteral("CSJE"), initial);
    PutFigures(figures_, header_, lines_);
}

void Handover::SetInitialCash(const QVariant& value)
{
    // Does nothing when the amount was carried over, after the confirmation, or before Open has
    // made the header row. A null value empties the field and counts as 0 in the total.
    if (carried_ || confirmed_ || header_.count() == 0)
        return;
    header_.setValue(0, QStringLiteral("CSJE"), value.isNull() ? QVariant() : QVariant(RoundShown(value.toDouble(), 2)));
    UpdateTotalCash(header_);
}

bool Handover::CheckPassword(const QString& successorCode, const QString& typed) const
{
    // Any result other than Match is a refusal, so the caller cannot tell a wrong password from
    // another outcome.
    return OperatorPasswords::Check(dm_.MainConnection, {false, successorCode}, typed) == OperatorPasswords::Result::Match;
}

// Stamps, recounts, moves the cash and saves the handover as one unit: either all of it is
// committed or the exception reaches the caller. The successor and the confirmed state are set
// only after the commit.
void Handover::Confirm(const QString& successorCode, const QString& successorName)
{
    db::Connection& c = dm_.MainConnection;
    header_.setValue(0, QStringLiteral("GBR"), successorName);
    try {
        db::Transaction t(c);
        // Each document is stamped only while it is still open, so a document another handover
        // took meanwhile stays with that one; the stored figures are those of exactly the stamped.
        for (const KindTables& k : kTables)
            db::exec(c,
                     QStringLiteral("update ") + QString::fromLatin1(k.header) +
                         QStringLiteral(" set ID_JBD=:jbd where SHR=:shr and SH=:sh and (ID_JBD is null or ID_JBD=:empty)"),
                     {{QStringLiteral("jbd"), number_}, {QStringLiteral("shr"), dm_.OperatorName},
                      {QStringLiteral("sh"), kT}, {QStringLiteral("empty"), QString()}});
        // Must follow the stamping, since it selects by the new number. The figures can differ
        // from those shown by Open, because documents approved in between are stamped as well.
        PutFigures(ReadShiftFigures(c, dm_.OperatorName, number_), header_, lines_);
        // The time is taken from the database and not from the workstation's clock.
        header_.setValue(0, QStringLiteral("SJ"), db::toDateTime(db::scalar(c, QStringLiteral("select ") + c.dialect().now())));
        // Cleared before the remaining cash is written: in the reverse order a successor with the
        // same code would lose the amount again.
        db::exec(c, QStringLiteral("update BM_YG set CSJE=0 where BM=:bm"), {{QStringLiteral("bm"), dm_.OperatorCode}});
        const QVariant remaining = header_.value(0, QStringLiteral("BBYE"));
        // An empty BBYE leaves the successor's CSJE untouched, while an entered 0 is written as 0.
        if (!remaining.isNull())
            db::exec(c, QStringLiteral("update BM_YG set CSJE=:je where BM=:bm"),
                     {{QStringLiteral("je"), RoundShown(remaining.toDouble(), 2)}, {QStringLiteral("bm"), successorCode}});
        RowSet::ApplyUpdatesTogether({&header_, &lines_});
        t.commit();
    } catch (...) {
        // The transaction has ended by the time the handler runs, but the row sets still hold the
        // new values in memory. The time is emptied and the provisional figures return, then the
        // error is passed on.
        header_.setValue(0, QStringLiteral("SJ"), QVariant());
        PutFigures(figures_, header_, lines_);
        throw;
    }
    successor_ = successorCode;
    confirmed_ = true;
}

// Loads the successor's record and makes that employee the operator of the running session. The
// password hash is the one the caller supplies, not one read here.
void SwitchToSuccessor(TFormDM& dm, const QString& successorCode, const QString& passwordHash, const QString& place)
{
    db::Query q(dm.MainConnection,
                OperatorPasswords::SelectReadable(dm.MainConnection, QStringLiteral("BM_YG")) + QStringLiteral(" where BM=:bm"));
    q.bind(QStringLiteral("bm"), successorCode).exec();
    // Thrown before the session is touched, so the previous operator stays logged in.
    if (!q.next())
        throw db::DbError(QStringLiteral("接班人[%1]不存在").arg(successorCode));
    OperatorLogin op;
    op.code = q.value(QStringLiteral("BM")).toString();
    op.id = q.value(QStringLiteral("ID")).toString();
    op.name = q.value(QStringLiteral("MC")).toString();
    op.dept = q.value(QStringLiteral("BMBM")).toString();
    op.loginName = q.value(QStringLiteral("DLMC")).toString();
    op.menuRights = q.value(QStringLiteral("QX_CD")).toString();
    op.billRights = q.value(QStringLiteral("QX_DJ")).toString();
    op.deptRights = q.value(QStringLiteral("QX_BM")).toString();
    op.otherRights = q.value(QStringLiteral("QX_QT")).toString();
    op.passwordHash = passwordHash;
    // The leaving entry is handed over as a callback for PutOperatorInSession to run; the arrival
    // entry is written after that call, when the successor has been put into the session.
    PutOperatorInSession(dm, op, [&] { dm.WriteSystemLog(QStringLiteral("退出[") + place + QStringLiteral("]-交班")); });
    dm.WriteSystemLog(QStringLiteral("进入[") + place + QStringLiteral("]-接班"));
}

// Sorts the maker's unapproved sales first and deletes afterwards, in one transaction. A sale that
// has a YB_JSXX row with Status 0 or 1 is kept and listed in the result.
HeldSalesResult DeleteHeldSales(db::Connection& c, const QString& maker)
{
    HeldSalesResult result;
    db::Transaction t(c);
    QStringList held;
    {
        // The query lives in a block of its own, so it is finished before the deletes start on the
        // same connection.
        db::Query q(c, QStringLiteral("select Z.ID, (select count(*) from YB_JSXX Y where Y.DJLX=:xsd and Y.DJID=Z.ID "
                                      "and Y.Status in (:pending,:settled)) from XSD_ZB Z where Z.ZDR=:zdr and Z.SH=:f "
                                      "order by Z.ID"));
        q.bind(QStringLiteral("xsd"), QStringLiteral("XSD"))
            .bind(QStringLiteral("pending"), QStringLiteral("0"))
            .bind(QStringLiteral("settled"), QStringLiteral("1"))
            .bind(QStringLiteral("zdr"), maker)
            .bind(QStringLiteral("f"), QStringLiteral("F"))
            .exec();
        while (q.next()) {
            if (q.value(1).toInt() > 0)
                result.kept << q.value(0).toString();
            else
                held << q.value(0).toString();
        }
    }
    for (const QString& id : held) {
        const Params p{{QStringLiteral("id"), id}};
        // JG_JGDTB and YB_JSXX are addressed by document kind and number, so the kind must be
        // given too; the XSD tables need only the number.
        const Params kind{{QStringLiteral("lx"), QStringLiteral("XSD")}, {QStringLiteral("id"), id}};
        db::exec(c, QStringLiteral("delete from JG_JGDTB where DJLX=:lx and DJID=:id"), kind);
        db::exec(c, QStringLiteral("delete from YB_JSXX where DJLX=:lx and DJID=:id"), kind);
        db::exec(c, QStringLiteral("delete from XSD_JS where ID=:id"), p);
        db::exec(c, QStringLiteral("delete from XSD_MX where ID=:id"), p);
        // Still unapproved: an approval on another workstation meanwhile keeps its sale.
        result.deleted += db::exec(c, QStringLiteral("delete from XSD_ZB where ID=:id and SH=:f"),
                                   {{QStringLiteral("id"), id}, {QStringLiteral("f"), QStringLiteral("F")}});
    }
    t.commit();
    return result;
}

HandoverPrintValues::HandoverPrintValues(BillPrintContext context, const RowSet& header, const RowSet& lines)
    : header_(header), lines_(lines),
      bill_(std::move(context), header, 0, &lines, QStringLiteral("交(接)班单"), 0)
{
}

// Finds the value by a key contained anywhere in the upper-cased name, so the first key that fits
// wins and the order of the tests matters. Names that fit none go to the general bill values, and
// nullopt means those do not know the name either.
std::optional<QVariant> HandoverPrintValues::Value(const QString& name, int line) const
{
    const QString n = name.toUpper();
    auto head = [this](const char* column) { return header_.count() ? header_.value(0, QLatin1String(column)) : QVariant(); };
    auto lineValue = [&](const char* column) {
        // A line outside the set gives an empty value instead of an access past the end.
        return line >= 0 && line < lines_.count() ? lines_.value(line, QLatin1String(column)) : QVariant();
    };
    struct Key {
        const char* key;
        const char* column;
    };
    static const Key keys[] = {{"JBR", "JBR"},   {"GBR", "GBR"},   {"KDSL", "SL1"},  {"TDSL", "SL2"},
                               {"CZSL", "SL3"},  {"BBSK", "XJ1"},  {"BBTK", "XJ2"},  {"BBCZ", "XJ3"},
                               {"CSJE", "CSJE"}, {"QXJE", "QXJE"}, {"YYJE", "YYJE"}, {"BBYE", "BBYE"}};
    for (const Key& k : keys) {
        if (n.contains(QLatin1String(k.key)))
            return head(k.column);
        // The computed keys are tested inside the loop, when it reaches BBYE. That entry must stay
        // in the table, and last, or these tests would be skipped or come before other keys.
        if (qstrcmp(k.key, "BBYE") == 0) {
            // The computed keys come after BBYE, in their own order.
            if (n.contains(QLatin1String("SJJE")))
                return RoundShown(money(head("QXJE")) - money(head("BBYE")), 2);
            // Adds up the balances of all payment methods, whichever line is being printed.
            if (n.contains(QLatin1String("SKHJ"))) {
                double sum = 0;
                for (int r = 0; r < lines_.count(); ++r)
                    sum += money(lines_.value(r, QStringLiteral("YE")));
                return RoundShown(sum, 2);
            }
            static const Key sales[] = {{"YJS_JB", "YJS1"}, {"EJS_JB", "EJS1"}, {"WJS_JB", "WJS1"},
                                        {"TJE_JB", "TJE1"}, {"ZZK_JB", "ZZK1"}};
            for (const Key& s : sales)
                if (n.contains(QLatin1String(s.key)))
                    return head(s.column);
            if (n.contains(QLatin1String("JSFS_JB")))
                return lineValue("MC");
            if (n.contains(QLatin1String("JSJE_JB")))
                return lineValue("YE");
        }
    }
    if (auto v = bill_.Value(name, line))
        return QVariant(*v);
    return std::nullopt;
}

report::VariableCallback HandoverPrintValues::Callback() const
{
    return [this](const report::VariableRequest& r) -> std::optional<QVariant> {
        // Outside a master row the first line is used; without lines -1 makes the line values
        // empty. The callback holds this object's address, so the object must outlive it.
        return Value(r.name, r.masterRow >= 0 ? r.masterRow : (lines_.count() > 0 ? 0 : -1));
    };
}

}  // namespace shift
