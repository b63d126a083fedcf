/*
 * Records the receipt of an approved transfer, posts its acceptance into the receiving
 * department's stock, and selects the headers for either step. The state lives in the header flags
 * SH, QR and YS of DBD_ZB: QR can be set only while SH is set, YS only while both are, and QR is
 * cleared only while YS is clear. Both steps open a transaction, claim the header with a
 * conditional update, write the line edits and commit last. A claim that does not change exactly
 * one row ends in refuseClaim, which rereads the flags to choose the message.
 */
#include "TransferReceipt.h"

#include "InventoryPosting.h"
#include "RowWrites.h"
#include "StoredRows.h"

#include "db/DateTimeUtils.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "docs/Balances.h"

#include <optional>
#include <set>

namespace inventory {

using namespace documents;

// These names are put into the update text of writeLineEdits as they stand, so this list bounds
// what can get there. Entries are in upper case because the key is upper-cased before the lookup.
const QStringList kReceivingLineColumns = {
    QStringLiteral("QYWD"),  QStringLiteral("DHWD"),  QStringLiteral("HWBM"),   QStringLiteral("CY_SL"),
    QStringLiteral("CY_HG"), QStringLiteral("CY_WG"), QStringLiteral("CY_BZ"),  QStringLiteral("CY_BQ"),
    QStringLiteral("CY_SMS"), QStringLiteral("CY_HGZ"), QStringLiteral("HGSL"), QStringLiteral("JYBGS"),
    QStringLiteral("YSJL"),  QStringLiteral("YSR2"),
};

namespace {

QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

// The null test is spelled out because in SQL a null tested with "not in" gives unknown, and the
// row would be missed. Null and 'F' count as clear, 'T' and 'yes' do not.
QString flagClear(const char* column)
{
    return QStringLiteral("(%1 is null or upper(substr(%1,1,1)) not in ('T','Y'))").arg(QLatin1String(column));
}
// A null needs no test of its own here: the comparison gives unknown, so the row does not match,
// as it should for a flag that is not set.
QString flagSetSql(const char* column)
{
    return QStringLiteral("upper(substr(%1,1,1)) in ('T','Y')").arg(QLatin1String(column));
}
// The same first-letter reading for a fetched value; the empty check must come before at(0).
bool flagSet(const QVariant& v)
{
    const QString t = text(v);
    return !t.isEmpty() && QStringLiteral("TtYy").contains(t.at(0));
}

const QString kApprovalChanged =
    QStringLiteral("当前单据的审核状态已经发生变化，不能再执行该操作，请重新打开单据或进入再试！");
const QString kReceiptChanged =
    QStringLiteral("当前单据的调入收货状态已经发生变化，不能再执行该操作，请重新打开单据或进入再试！");
const QString kAcceptanceChanged =
    QStringLiteral("当前单据的调入验收状态已经发生变化，不能再执行该操作，请重新打开单据或进入再试！");

// Why a claim found nothing to change, from the stored state.
[[noreturn]] void refuseClaim(db::Connection& c, const QString& id, bool acceptance, bool forward)
{
    // Runs in the claim's transaction, after the update matched nothing, so the flags read here
    // only choose the message. They are tested in the order SH, QR, YS: the earliest missing step
    // is the one reported.
    db::Query q(c, QStringLiteral("select SH, QR, YS from DBD_ZB where ID=:id"));
    q.bind(QStringLiteral("id"), id).exec();
    if (!q.next())
        throw PostingError(QStringLiteral("单据已被其他用户修改或删除。"));
    const bool sh = flagSet(q.value(0)), qr = flagSet(q.value(1)), ys = flagSet(q.value(2));
    if (!sh)
        throw PostingError(kApprovalChanged);
    // With QR and YS both set, cancelling the receipt gets the text that asks for the acceptance
    // to be cancelled first; otherwise the receipt flag itself is not as the caller expected.
    if (!acceptance) {
        if (!forward && ys)
            throw PostingError(kAcceptedBeforeReceiptCancel);
        throw PostingError(kReceiptChanged);
    }
    if (!qr)
        throw PostingError(kReceiptChanged);
    throw PostingError(kAcceptanceChanged);
}

// One update per line, limited to the columns the caller supplied. An unknown column throws before
// that line is written, and since both callers commit later, the claim is not committed either.
void writeLineEdits(db::Connection& c, const QString& id, const QList<ReceivingLineEdit>& lines)
{
    for (const ReceivingLineEdit& line : lines) {
        QString sets;
        QList<QPair<QString, QVariant>> params{{QStringLiteral("id"), id}, {QStringLiteral("nb"), line.NB}};
        for (auto it = line.values.begin(); it != line.values.end(); ++it) {
            const QString column = it.key().toUpper();
            if (!kReceivingLineColumns.contains(column))
                throw std::invalid_argument("not a receiving line column: " + column.toStdString());
            // The size is taken before the append, and id and nb are already in the list, so the
            // first value is named v2, the next v3. The names stay distinct within a statement.
            const QString name = QStringLiteral("v") + QString::number(params.size());
            sets += (sets.isEmpty() ? QString() : QStringLiteral(", ")) + column + QStringLiteral("=:") + name;
            QVariant v = it.value();
            // Blank text is stored as null. Values of other types pass unchanged, so a number 0
            // stays 0.
            if (v.typeId() == QMetaType::QString && text(v).isEmpty())
                v = QVariant();
            params << qMakePair(name, v);
        }
        // A line without values is skipped, as "set" with nothing after it would not be valid SQL.
        if (!sets.isEmpty())
            db::exec(c, QStringLiteral("update DBD_MX set ") + sets + QStringLiteral(" where ID=:id and NB=:nb"), params);
    }
}

// What a line writes onto its receiving row besides the figures.
const db::Name kInRowColumns[] = {"DWBM", "DWMC", "SCRQ", "YXQX", "YXQZ"};

// Looks for the place kept for this department, warehouse and medicine, then falls back to the one
// in the medicine's catalogue row. The result is empty when neither has one.
QString locationOf(db::Connection& c, const QString& dept, const QString& warehouse, const QString& drug)
{
    const QString own = text(db::scalar(c,
                                        QStringLiteral("select HWBH from YP_HWBH where BMBM=:b and CKBM=:c and YPBM=:y") +
                                            c.dialect().limit(1),
                                        {{QStringLiteral("b"), dept}, {QStringLiteral("c"), warehouse}, {QStringLiteral("y"), drug}}));
    if (!own.isEmpty())
        return own;
    return text(db::scalar(c, QStringLiteral("select HWBH from BM_YP where BM=:bm"), {{QStringLiteral("bm"), drug}}));
}

}  // namespace

void OpenReceivingList(RowSet& rows, ReceivingList list, const QString& dept, const SqlFilter& permitted,
                       const QDate& from, const QDate& to)
{
    QString sql = QStringLiteral("select * from DBD_ZB where SH='T'");
    QList<QPair<QString, QVariant>> params = permitted.params;
    // A typed prefix narrows the operator's departments, never widens them.
    sql += permitted.sql;
    const QString code = dept.trimmed();
    // Blank and a lone "%" both mean no narrowing; the permitted filter already added still
    // applies.
    if (!code.isEmpty() && code != QLatin1String("%")) {
        sql += QStringLiteral(" and DRBMBM like :drbm");
        QString escaped = code;
        // The escape sign is doubled first; done last, it would also double the signs just put
        // before % and _. The code "A_1" becomes "A!_1", and the % added at binding is the only
        // wildcard, so "AB1" is not matched.
        escaped.replace(u'!', QStringLiteral("!!")).replace(u'%', QStringLiteral("!%")).replace(u'_', QStringLiteral("!_"));
        sql.append(QStringLiteral(" escape '!'"));
        params << qMakePair(QStringLiteral("drbm"), QVariant(escaped + u'%'));
    }
    // Received tests QR alone, so it also lists transfers that have been accepted; the two
    // acceptance lists split the received ones by YS.
    switch (list) {
    case ReceivingList::AwaitingReceipt:
        sql += QStringLiteral(" and QR='F'");
        break;
    case ReceivingList::Received:
        sql += QStringLiteral(" and QR='T'");
        break;
    case ReceivingList::AwaitingAcceptance:
        sql += QStringLiteral(" and QR='T' and YS='F'");
        break;
    case ReceivingList::Accepted:
        sql += QStringLiteral(" and QR='T' and YS='T'");
        break;
    }
    sql += QStringLiteral(" and RQ between :rq1 and :rq2 order by RQ, ID");
    // Between includes both ends, so the upper bound is set to the last second of the final day;
    // midnight would drop documents dated later that day.
    params << qMakePair(QStringLiteral("rq1"), QVariant(QDateTime(from, QTime(0, 0))))
           << qMakePair(QStringLiteral("rq2"), QVariant(QDateTime(to, QTime(23, 59, 59))));
    rows.Open(sql, params, db::Name("DBD_ZB"));
}

QVariant ReceiptTimeValue(const QString& typed)
{
    if (typed.trimmed().isEmpty())
        return {};
    // Text that cannot be parsed gives the same null as blank text, so the caller cannot tell the
    // two apart from the result.
    const std::optional<QDateTime> dt = DateTimeUtils::ParseDateTimeText(typed.trimmed());
    return dt ? QVariant(*dt) : QVariant();
}

void ConfirmTransferReceipt(db::Connection& c, const QString& id, bool receive, const QString& operatorName,
                            const QDateTime& day, const ReceiptTransport& transport,
                            const QList<ReceivingLineEdit>& lines)
{
    db::Transaction t(c);
    // QRR and QRRQ are written in both directions: after a cancellation they hold who cancelled
    // and the day passed for it.
    QString sql = QStringLiteral("update DBD_ZB set QR=:qr, QRR=:op, QRRQ=:d");
    QList<QPair<QString, QVariant>> params{{QStringLiteral("qr"), receive ? QStringLiteral("T") : QStringLiteral("F")},
                                           {QStringLiteral("op"), operatorName},
                                           {QStringLiteral("d"), day},
                                           {QStringLiteral("id"), id}};
    if (receive && transport.given) {
        sql += QStringLiteral(", YSGJ=:gj, QYSJ=:qy, DHSJ=:dh");
        // A blank tool becomes null, while any other text is stored untrimmed.
        params << qMakePair(QStringLiteral("gj"), transport.tool.trimmed().isEmpty() ? QVariant() : QVariant(transport.tool))
               << qMakePair(QStringLiteral("qy"), ReceiptTimeValue(transport.departTime))
               << qMakePair(QStringLiteral("dh"), ReceiptTimeValue(transport.arriveTime));
    }
    sql += QStringLiteral(" where ID=:id and ") + flagSetSql("SH") + QStringLiteral(" and ");
    // The conditional operator binds more loosely than +, so the YS condition belongs to the
    // cancellation branch alone. A confirmation asks only that QR is clear.
    sql += receive ? flagClear("QR") : flagSetSql("QR") + QStringLiteral(" and ") + flagClear("YS");
    if (db::exec(c, sql, params) != 1)
        refuseClaim(c, id, false, receive);
    // After the claim, so that a refused call does not reach the lines.
    writeLineEdits(c, id, lines);
    // The receipt books no codes: the acceptance makes the one set.
    if (!receive)
        db::exec(c, QStringLiteral("delete from JG_JGDTB where DJLX=:k and DJID=:id"),
                 {{QStringLiteral("k"), QStringLiteral("DRD")}, {QStringLiteral("id"), id}});
    t.commit();
}

void PostTransferAcceptance(db::Connection& c, const TransferSettings& settings, const QString& id, bool accept,
                            const QString& operatorName, const QDateTime& day, const QList<ReceivingLineEdit>& edits)
{
    db::Transaction t(c);
    // The claim first: it is the header lock of the one order, and it keeps a second acceptance
    // and the transfer's unapproval out.
    const QString claim = QStringLiteral("update DBD_ZB set YS=:ys, YSR=:op, YSRQ=:d where ID=:id and ") +
                          flagSetSql("SH") + QStringLiteral(" and ") + flagSetSql("QR") + QStringLiteral(" and ") +
                          (accept ? flagClear("YS") : flagSetSql("YS"));
    // The flag test and the change are one statement: of two callers wanting the same change, the
    // later one finds the flag already turned, counts no row and is refused.
    if (db::exec(c, claim,
                 {{QStringLiteral("ys"), accept ? QStringLiteral("T") : QStringLiteral("F")},
                  {QStringLiteral("op"), operatorName},
                  {QStringLiteral("d"), day},
                  {QStringLiteral("id"), id}}) != 1)
        refuseClaim(c, id, true, accept);
    // Must precede the reading of the lines below: HWBM is one of the editable columns, and the
    // place just typed has to reach the stock row.
    writeLineEdits(c, id, edits);

    db::Query h(c, QStringLiteral("select RQ, DRBMBM, DRCKBM, DRCKMC from DBD_ZB where ID=:id"));
    h.bind(QStringLiteral("id"), id).exec();
    const StoredRows headers(h);
    // Row 0 exists, because the claim has just changed this header within the same transaction.
    const QVariantMap header = headers.map(0);
    db::Query l(c, QStringLiteral("select NB, YPBM, SCPH, RKPH, CB, SL, JE, SCRQ, YXQX, YXQZ, DWBM, DWMC, UID, HWBM "
                                  "from DBD_MX where ID=:id order by NB"));
    l.bind(QStringLiteral("id"), id).exec();
    const StoredRows lines(l);

    const QString inDept = StockDepartmentOf(c, text(header.value(QStringLiteral("DRBMBM"))));
    if (inDept.isEmpty())
        throw PostingError(QStringLiteral("部门(") + text(header.value(QStringLiteral("DRBMBM"))) +
                           QStringLiteral(")不存在！"));
    const QString warehouse = text(header.value(QStringLiteral("DRCKBM")));

    // The policy is a local copy, so the texts set here hold for this call only; the wording for
    // negative stock follows the direction.
    StockPolicy policy = PolicyFor(StockKind::TransferIn);
    policy.operationInText = false;
    policy.negativeText = (accept ? QStringLiteral("确认验收") : QStringLiteral("取消验收")) + kAvailableOfReceiving;
    QList<StockLine> in;
    // Lines of every kind go into the list, also those the walk skips, so that index i means the
    // same line in both lists.
    for (int r = 0; r < lines.count(); ++r) {
        auto value = [&](const QString& column) { return lines.value(r, column); };
        StockLine line = StoredStockLine(value, inDept);
        // The stored line belongs to the transfer as a whole; warehouse code and name are taken
        // from the receiving side of the header.
        line.CKBM = warehouse;
        line.CKMC = text(header.value(QStringLiteral("DRCKMC")));
        line.columns << qMakePair(db::Name("RKRQ"), header.value(QStringLiteral("RQ")));
        for (const db::Name& column : kInRowColumns)
            line.columns << qMakePair(column, value(column.text()));
        // A place is passed on only when the line has one. Without it the column is left out of
        // the line, and the update after posting fills an empty place.
        const QString place = text(value(QStringLiteral("HWBM")));
        if (!place.isEmpty())
            line.columns << qMakePair(db::Name("HWBH"), QVariant(place));
        in << line;
    }

    StockPostingContext stock{c, settings.priceDecimals, settings.allowNegative, settings.automaticReceiptBatches};
    const StockDocument document{QStringLiteral("DBD"), id, accept};
    // The stock rows of all lines are locked before the first is posted, and the medicines after
    // them; keep this order when adding steps.
    LockStockRows(stock, document, {StockLeg{&policy, &in}});
    LockMedicines(c, StockMarkMayChange(stock, policy, document, in));
    // The walk reads no stock row back (a place is written only into an empty one, which no line
    // writes): on PostgreSQL the rows' writes go together after it, a statement per set of columns.
    std::optional<RowWrites> writes;
    // The context holds a pointer into this optional, which is declared outside the condition so
    // that it lives until write() below.
    if (c.kind() == db::Kind::PostgreSQL)
        stock.writes = &writes.emplace(c);

    for (int i = lines.count() - 1; i >= 0; --i) {
        const StockLine& line = in.at(i);
        // Lines with CB "N" post no stock and so need no place either.
        if (line.CB == QLatin1String("N"))
            continue;
        PostStockLine(stock, policy, document, line);
        if (!text(lines.value(i, QStringLiteral("HWBM"))).isEmpty())
            continue;
        // No place on the line: the row keeps its own, else the medicine's in that warehouse.
        db::exec(c,
                 QStringLiteral("update KC_KCDTB set HWBH=:h where BMBM=:b and CKBM=:c and YPBM=:y and SCPH=:p "
                                "and RKPH=:r and (HWBH is null or HWBH='')"),
                 {{QStringLiteral("h"), locationOf(c, line.BMBM, line.CKBM, line.YPBM)},
                  {QStringLiteral("b"), line.BMBM},
                  {QStringLiteral("c"), line.CKBM},
                  {QStringLiteral("y"), line.YPBM},
                  {QStringLiteral("p"), line.SCPH},
                  {QStringLiteral("r"), line.RKPH}});
    }

    // The collected writes have to go out before the commit, or the posting would be missing from
    // the transaction.
    if (writes)
        writes->write();
    if (accept)
        WriteIncomingTraceCodes(c, id, inDept);
    else
        db::exec(c, QStringLiteral("delete from JG_JGDTB where DJLX=:k and DJID=:id"),
                 {{QStringLiteral("k"), QStringLiteral("DRD")}, {QStringLiteral("id"), id}});
    // The only commit: a PostingError or database error thrown above leaves before it.
    t.commit();
}

}  // namespace inventory
