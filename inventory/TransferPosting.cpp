/*
 * Declares the transfer document and supplies the hooks that check, post and reverse it.
 * TransferKind registers the static declaration, while UseTransferRules hangs the save checks, the
 * unapproval conditions, the near-expiry questions and the posting on a kind, sharing one copy of
 * the settings. PostTransfer does the real work on the stored header and lines: it builds a
 * sending and perhaps a receiving stock line from each, locks, walks the lines, then corrects
 * costs, trace codes and receipt flags. It relies on the caller's transaction, so an exception
 * midway must roll everything back.
 */
#include "TransferPosting.h"
#include "FormHelpers.h"

#include "DocumentPosting.h"
#include "GoodsDocument.h"
#include "InventoryPosting.h"
#include "RowWrites.h"
#include "StoredRows.h"

#include "base/Prompter.h"
#include "db/Db.h"
#include "db/FixedPoint.h"
#include "db/RowSet.h"
#include "print/BillPrintValues.h"
#include "docs/Balances.h"
#include "session/SystemSettings.h"

#include <memory>
#include <optional>
#include <set>
#include <tuple>
#include <utility>

namespace inventory {

using namespace documents;

namespace {

using namespace helpers;

// The same test in the claim's condition over the stored header.
QString flagClear(const char* column)
{
    // The null test comes first so the condition is true or false but not unknown, which lets
    // UseTransferRules put "not" before it. An empty text also counts as clear. The column name
    // goes into the SQL as it stands, so pass literals only.
    return QStringLiteral("(%1 is null or upper(substr(%1,1,1)) not in ('T','Y'))").arg(QLatin1String(column));
}

// What a line writes onto the row of each side besides the figures.
const db::Name kOutRowColumns[] = {"SCRQ", "YXQX", "YXQZ"};
// The receiving row takes the supplier columns as well, since the approval may have to create it;
// the sending row is written without them.
const db::Name kInRowColumns[] = {"SCRQ", "YXQX", "YXQZ", "DWBM", "DWMC"};

// Paired with the stored YS flag in UseTransferRules; the next text goes with QR.
const QString kAccepted = QStringLiteral("该单已确认验收，取消审核前，请先取消验收！");
const QString kReceived = QStringLiteral("该单已确认收货，取消审核前，请先取消收货！");

QList<DocColumn> transferColumns()
{
    return {
        {"NB", "序号", true, false},       {"YPBM", "药品编码", true, true}, {"YPTM", "药品条码", true, false},
        {"YPMC", "药品名称", true, false}, {"YPGG", "规格", true, false},    {"JXMC", "剂型", true, false},
        {"CDMC", "产地", true, false},     {"SCCJ", "生产厂家", true, false}, {"PZWH", "批准文号", false, false},
        {"SCPH", "生产批号", true, true},  {"SCRQ", "生产日期", true, false}, {"YXQZ", "有效期至", true, false},
        {"JLDW", "单位", true, false},     {"SL", "数量", true, true},       {"DJ", "单价", true, true},
        {"JE", "金额", true, true},        {"CBJJ", "成本均价", false, false}, {"DBCB", "调拨成本", false, false},
        {"DBCE", "调拨差额", false, false}, {"JS", "整件数", true, true},     {"SS", "散装数", true, true},
        {"HWBH", "货位编号", true, false}, {"FHSL", "复核数量", false, false},
    };
}

// Builds the declaration by value for TransferKind to register. What depends on the settings is
// not here: UseTransferRules adds it to a kind.
DocumentKindDecl transferKind()
{
    DocumentKindDecl k;
    k.K = QStringLiteral("DBD");
    k.caption = QStringLiteral("调拨单");
    k.headerTable = db::Name("DBD_ZB");
    k.linesTable = db::Name("DBD_MX");
    // Two departments of their own, checked by the window; no partner.
    k.partnerLabel.clear();
    k.departmentLabel.clear();
    k.buyerLabel.clear();
    k.posts = QStringLiteral("库管岗");
    // The trace codes: the incoming ones (DRD) the approval writes and the deletion removes, then
    // the outgoing ones (DCD) the window enters, the last side.
    DocSideTable incoming{db::Name("JG_JGDTB"), db::Name("NB"), db::Name("DJLX"), db::Name("DJID"), QStringLiteral("DRD")};
    incoming.written = false;
    incoming.removedWithDocument = true;
    incoming.askedOnClose = false;
    // The order counts: the codes entered in the window must stay the last side.
    k.sides = {incoming,
               DocSideTable{db::Name("JG_JGDTB"), db::Name("NB"), db::Name("DJLX"), db::Name("DJID"), QStringLiteral("DCD")}};
    k.quantityLabel = QStringLiteral("数量");
    k.quantityName = QStringLiteral("SL");
    // The line check names a zero quantity with the other missing items.
    k.positiveQuantity = false;
    k.printTotal = QStringLiteral("ZJE");
    k.subtotalColumn = QStringLiteral("JE");
    k.recheckState = true;
    k.heldColumns = {db::Name("PZH"), db::Name("QR"), db::Name("YS")};
    // UseTransferRules assigns a whole new rule list to its kind, so it has to add this rule again
    // itself.
    k.unapprovalRules = {NotBookedRule()};
    k.columns = transferColumns();
    k.ellipsisFields = {QStringLiteral("SCPH"), QStringLiteral("SL")};
    k.costColumns = QStringLiteral("[DJ][JE][DBCB][DBCE]");
    k.movementKinds = {k.caption};
    k.billEntry = QStringLiteral("DBD_ZB,DCD,DRD,调拨单");
    k.windowClass = QStringLiteral("TFormKC_DBD");
    return k;
}

// Where a medicine lies in a warehouse when its new row has no place: the warehouse's location of
// the medicine, else the medicine's own.
QString locationOf(db::Connection& c, const QString& dept, const QString& warehouse, const QString& drug)
{
    // An empty place here counts like a missing row and leads to the medicine's own location
    // below.
    const QString own = text(db::scalar(c,
                                        QStringLiteral("select HWBH from YP_HWBH where BMBM=:b and CKBM=:c and YPBM=:y") +
                                            c.dialect().limit(1),
                                        {{QStringLiteral("b"), dept}, {QStringLiteral("c"), warehouse}, {QStringLiteral("y"), drug}}));
    if (!own.isEmpty())
        return own;
    return text(db::scalar(c, QStringLiteral("select HWBH from BM_YP where BM=:bm"), {{QStringLiteral("bm"), drug}}));
}

// The stock departments of the sending and the receiving department, read together: a clinic
// section's is its parent's (StockDepartmentOf). A department gone from the list refuses.
std::pair<QString, QString> stockDepartments(db::Connection& c, const QString& out, const QString& in)
{
    // When both sides are the same department the query gives one row, which then serves both
    // lookups.
    db::Query q(c, QStringLiteral("select BM, FL, LX from BM_BM where BM in (:o, :i)"));
    q.bind(QStringLiteral("o"), out).bind(QStringLiteral("i"), in).exec();
    // Maps a department to its stock department: a row of LX 科室 gives its FL, any other row its
    // own BM. A section 0102 with FL 01 therefore keeps its stock under 01.
    QHash<QString, QString> stockOf;
    while (q.next())
        stockOf.insert(text(q.value(0)), text(q.value(2)) == QStringLiteral("科室") ? text(q.value(1)) : text(q.value(0)));
    // An empty result means either that the department was not found or that a section has no
    // parent code. Both refuse here, before a stock row is locked or written.
    for (const QString& dept : {out, in})
        if (stockOf.value(dept).isEmpty())
            throw PostingError(QStringLiteral("部门(") + dept + QStringLiteral(")不存在！"));
    return {stockOf.value(out), stockOf.value(in)};
}

}  // namespace

// The incoming codes of an approval: a copy of every outgoing code, in stock where the goods went,
// made by one statement whatever their number.
void WriteIncomingTraceCodes(db::Connection& c, const QString& id, const QString& inDept)
{
    // Removing the old set first makes a repeated call replace the codes instead of doubling them.
    db::exec(c, QStringLiteral("delete from JG_JGDTB where DJLX=:k and DJID=:id"),
             {{QStringLiteral("k"), QStringLiteral("DRD")}, {QStringLiteral("id"), id}});
    // The hour is added in SQL to each code's own SJ, so a code that left at 09:30 comes in at
    // 10:30. The two databases need different expressions for it.
    const QString later = c.kind() == db::Kind::PostgreSQL ? QStringLiteral("C.SJ + interval '1 hour'")
                                                            : QStringLiteral("datetime(C.SJ, '+1 hour')");
    // A code's own receipt batch, else that of the last line of its UID (none: null).
    db::exec(c,
             QStringLiteral("insert into JG_JGDTB (DJLX, DJID, BMBM, YPBM, SCPH, RKPH, UID, CODE, NB, ZT, SH, SJ, CZY) "
                            "select :k, C.DJID, :bm, C.YPBM, C.SCPH, coalesce(nullif(trim(C.RKPH), ''), "
                            "(select trim(M.RKPH) from DBD_MX M where M.ID=C.DJID and coalesce(trim(M.UID), '')="
                            "coalesce(trim(C.UID), '') order by M.NB desc limit 1)), trim(C.UID), C.CODE, C.NB, 1, 'T', ") +
                 later +
                 QStringLiteral(", C.CZY from JG_JGDTB C where C.DJLX=:out and C.DJID=:id order by C.NB"),
             {{QStringLiteral("k"), QStringLiteral("DRD")},
              {QStringLiteral("bm"), inDept},
              {QStringLiteral("out"), QStringLiteral("DCD")},
              {QStringLiteral("id"), id}});
}

// The static local registers the kind on the first call; later calls return the same declaration.
const DocumentKindDecl& TransferKind()
{
    static const DocumentKindDecl& k = DocumentKinds::Register(transferKind());
    return k;
}

TransferSettings TransferSettingsOf(const SystemSettings& s)
{
    TransferSettings t;
    // Assigns just the base part, the settings common to all postings; the transfer's own fields
    // follow one by one.
    static_cast<PostingSettings&>(t) = PostingSettingsOf(s);
    t.receiptRequired = s.QR_DBD;
    t.reviewRequired = s.FH_NEED;
    t.nearExpiryMonths = s.Limit_JXQX;
    return t;
}

// Works from the rows as stored, not from the window's copy. The order is fixed: read, lock stock
// rows, lock medicines, post line by line, flush the collected writes, then adjust the totals,
// trace codes and flags. The direction of the receiving leg is settled once, before the flags it
// depends on are rewritten at the end.
void PostTransfer(db::Connection& c, const TransferSettings& settings, const QString& id, bool approve,
                  const QString& operatorName, const QDateTime& day)
{
    db::Query h(c, QStringLiteral("select ID, RQ, DCBMBM, DCCKBM, DCCKMC, DRBMBM, DRCKBM, DRCKMC, QR, YS "
                                  "from DBD_ZB where ID=:id"));
    h.bind(QStringLiteral("id"), id).exec();
    const StoredRows headers(h);
    // The header may have gone since the window loaded it; without it there are no warehouses to
    // post to.
    if (headers.count() == 0)
        throw PostingError(QStringLiteral("单据已被其他用户修改或删除。"));
    const QVariantMap header = headers.map(0);
    db::Query l(c, QStringLiteral("select NB, YPBM, SCPH, RKPH, CB, SL, DBCB, JE, SCRQ, YXQX, YXQZ, DWBM, DWMC, UID "
                                  "from DBD_MX where ID=:id order by NB"));
    l.bind(QStringLiteral("id"), id).exec();
    const StoredRows lines(l);

    // From here on stock is addressed by these departments, not by the header's own, which may be
    // sections without stock rows.
    const std::pair<QString, QString> departments = stockDepartments(
        c, text(header.value(QStringLiteral("DCBMBM"))), text(header.value(QStringLiteral("DRBMBM"))));
    const QString outDept = departments.first, inDept = departments.second;
    // The receiving row holds the goods exactly when the stored acceptance says so: an approval
    // without the receiving side's confirmation puts them there, a reversal takes them back.
    const bool inLeg = approve ? !settings.receiptRequired : flagSet(header.value(QStringLiteral("YS")));

    const StockPolicy& outPolicy = PolicyFor(StockKind::TransferOut);
    const StockPolicy& inPolicy = PolicyFor(StockKind::TransferIn);
    QList<StockLine> outLines, inLines;
    // Lines of CB "N" are added too, although the walk skips them, so that index i means the same
    // line in lines, outLines and, when there is a receiving leg, inLines.
    for (int r = 0; r < lines.count(); ++r) {
        auto value = [&](const QString& column) { return lines.value(r, column); };
        StockLine out = StoredStockLine(value, outDept);
        out.CKBM = text(header.value(QStringLiteral("DCCKBM")));
        out.CKMC = text(header.value(QStringLiteral("DCCKMC")));
        // The sending side is valued at the line's transfer cost; the walk compares this figure
        // with what the posting really took out.
        out.value = value(QStringLiteral("DBCB")).toDouble();
        for (const db::Name& column : kOutRowColumns)
            out.columns << qMakePair(column, value(column.text()));
        outLines << out;
        // Without a receiving leg inLines stays empty, so nothing below may index it unless inLeg
        // holds.
        if (!inLeg)
            continue;
        StockLine in = StoredStockLine(value, inDept);
        in.CKBM = text(header.value(QStringLiteral("DRCKBM")));
        in.CKMC = text(header.value(QStringLiteral("DRCKMC")));
        // The receiving row takes the transfer's date both ways, as its dates and supplier.
        in.columns << qMakePair(db::Name("RKRQ"), header.value(QStringLiteral("RQ")));
        for (const db::Name& column : kInRowColumns)
            in.columns << qMakePair(column, value(column.text()));
        inLines << in;
    }

    StockPostingContext stock{c, settings.priceDecimals, settings.allowNegative, settings.automaticReceiptBatches};
    const StockDocument document{QStringLiteral("DBD"), id, approve};
    // Every stock row of both legs is locked before the first one is posted, and before the
    // medicines. Another order here could deadlock with a posting that takes the same locks in
    // this one.
    LockStockRows(stock, document, {StockLeg{&outPolicy, &outLines}, StockLeg{&inPolicy, &inLines}});
    // Collects the medicines of both legs in one set, so a medicine on several lines or on both
    // sides is locked once, and in sorted order.
    std::set<QString> medicines = StockMarkMayChange(stock, outPolicy, document, outLines);
    medicines.merge(StockMarkMayChange(stock, inPolicy, document, inLines));
    LockMedicines(c, medicines);
    // The walk reads no stock row back (a place is written only into an empty one, which no line
    // writes): on PostgreSQL the rows' writes go together after it, a statement per set of columns.
    std::optional<RowWrites> writes;
    // stock keeps a plain pointer into the optional, so writes must live, and not be emplaced
    // again, until the walk and the flush after it are over.
    if (c.kind() == db::Kind::PostgreSQL)
        stock.writes = &writes.emplace(c);

    // The receiving rows without a location, read once: those and the rows this posting makes
    // get the medicine's place in that warehouse.
    std::set<std::tuple<QString, QString, QString>> unplaced;
    // A reversal assigns no places, so it skips this query.
    if (inLeg && approve) {
        db::Query q(c, QStringLiteral("select K.YPBM, K.SCPH, K.RKPH from KC_KCDTB K join DBD_MX M on M.YPBM=K.YPBM "
                                      "and M.SCPH=K.SCPH and M.RKPH=K.RKPH where M.ID=:id and K.BMBM=:b and K.CKBM=:c "
                                      "and (K.HWBH is null or K.HWBH='')"));
        q.bind(QStringLiteral("id"), id)
            .bind(QStringLiteral("b"), inDept)
            .bind(QStringLiteral("c"), text(header.value(QStringLiteral("DRCKBM"))))
            .exec();
        while (q.next())
            unplaced.insert({text(q.value(0)), text(q.value(1)), text(q.value(2))});
    }

    // Sums the corrections at two decimals, so the header moves by exactly what the lines moved.
    FixedSum costDifference(2);
    // Goes from the last line to the first. When two lines of an approval draw on the same batch,
    // the one with the higher NB posts first, so it is the lower one that empties the batch and
    // takes up the remaining difference.
    for (int i = lines.count() - 1; i >= 0; --i) {
        // Such a line moves no stock on either side and adds nothing to the cost correction.
        if (outLines.at(i).CB == QLatin1String("N"))
            continue;
        const StockPostResult sent = PostStockLine(stock, outPolicy, document, outLines.at(i));
        // A line that empties the sending batch costs what the batch still held.
        if (const double difference = FixedSum(2).add(sent.value).subtract(outLines.at(i).value).value();
            sent.posted && difference != 0) {
            // Moves the difference into the cost and out of the margin, leaving their sum
            // unchanged. With DBCB 10.00 and a batch that still held 10.01, the difference is
            // 0.01: DBCB becomes 10.01 and DBCE falls by 0.01.
            MoveStoredAmounts(c, db::Name("DBD_MX"), {{db::Name("ID"), id}, {db::Name("NB"), lines.value(i, QStringLiteral("NB"))}},
                              {{db::Name("DBCB"), 1}, {db::Name("DBCE"), -1}}, difference);
            costDifference.add(difference);
        }
        if (!inLeg)
            continue;
        const StockLine& in = inLines.at(i);
        const StockPostResult posted = PostStockLine(stock, inPolicy, document, in);
        // A place is given only on approval, and only to a row this line just created or one found
        // without a place beforehand. Rows that already have one cost no further statement.
        if (!approve || (!posted.created && !unplaced.count({in.YPBM, in.SCPH, in.RKPH})))
            continue;
        // The condition on HWBH is repeated here so that an existing place is never overwritten.
        // If two lines share a batch, the second update finds the place filled by the first and
        // changes nothing.
        db::exec(c,
                 QStringLiteral("update KC_KCDTB set HWBH=:h where BMBM=:b and CKBM=:c and YPBM=:y and SCPH=:p "
                                "and RKPH=:r and (HWBH is null or HWBH='')"),
                 {{QStringLiteral("h"), locationOf(c, in.BMBM, in.CKBM, in.YPBM)},
                  {QStringLiteral("b"), in.BMBM},
                  {QStringLiteral("c"), in.CKBM},
                  {QStringLiteral("y"), in.YPBM},
                  {QStringLiteral("p"), in.SCPH},
                  {QStringLiteral("r"), in.RKPH}});
    }

    // Up to this point the collected row writes have not been sent; leaving this out would lose
    // them on PostgreSQL without an error.
    if (writes)
        writes->write();
    // Carries the lines' corrections into the header totals with the same signs. Line differences
    // of 0.01 and 0.02 raise ZCB by 0.03 and lower ZCE by 0.03.
    MoveStoredAmounts(c, db::Name("DBD_ZB"), {{db::Name("ID"), id}}, {{db::Name("ZCB"), 1}, {db::Name("ZCE"), -1}},
                      costDifference.value());

    // The outgoing codes change state in both directions, whether or not the receiving side has
    // confirmed.
    SetTraceCodesState(c, QStringLiteral("DCD"), id, approve);
    // Incoming codes follow the goods: written when this approval itself puts them into the
    // receiving stock, deleted when the reversal takes them out again. If confirmation is
    // required, an approval writes none here.
    if (approve && !settings.receiptRequired)
        WriteIncomingTraceCodes(c, id, inDept);
    else if (!approve && inLeg)
        db::exec(c, QStringLiteral("delete from JG_JGDTB where DJLX=:k and DJID=:id"),
                 {{QStringLiteral("k"), QStringLiteral("DRD")}, {QStringLiteral("id"), id}});

    // The approval signs receipt and acceptance itself, both with the same operator and day. The
    // YS it stores is what later tells a reversal to take the goods back from the receiving row.
    if (approve && !settings.receiptRequired) {
        db::exec(c, QStringLiteral("update DBD_ZB set QR='T', YS='T', QRR=:op, YSR=:op, QRRQ=:d, YSRQ=:d where ID=:id"),
                 {{QStringLiteral("op"), operatorName}, {QStringLiteral("d"), day}, {QStringLiteral("id"), id}});
    } else if (!approve && !settings.receiptRequired) {
        // Clears the two flags so that the document no longer counts as received; the names and
        // dates beside them are left as they are. With confirmation required there is nothing to
        // clear, because the unapproval rules let only clear flags through.
        db::exec(c, QStringLiteral("update DBD_ZB set QR='F', YS='F' where ID=:id"), {{QStringLiteral("id"), id}});
    }
}

// Only reads and builds texts; the asking is left to the approval check, which runs before the
// transaction.
QStringList NearExpiryQuestions(db::Connection& c, const QString& id)
{
    QStringList out;
    const QDateTime rq = db::toDateTime(db::scalar(c, QStringLiteral("select RQ from DBD_ZB where ID=:id"),
                                                   {{QStringLiteral("id"), id}}));
    db::Query l(c, QStringLiteral("select CB, YXQX, YXQZ, JXQX from DBD_MX where ID=:id order by NB desc"));
    l.bind(QStringLiteral("id"), id).exec();
    while (l.next()) {
        // Lines without stock movement or without an expiry date raise no question.
        if (text(l.value(0)) == QLatin1String("N") || l.value(2).isNull())
            continue;
        const int shelfLife = l.value(1).toInt();
        const int period = l.value(3).toInt();
        const QDate expiry = db::toDateTime(l.value(2)).date();
        // A shelf life or warning period of zero or less turns the warning off for the line. The
        // comparison is strict: with a period of 30 days, an expiry 30 days after the document's
        // date passes, one 29 days after it asks.
        if (shelfLife <= 0 || period <= 0 || !expiry.isValid() || !(expiry.addDays(-period) < rq.date()))
            continue;
        // The document's own day is counted in, so an expiry 20 days later is announced as 21.
        out << QStringLiteral("当前行的药品") + QString::number(rq.date().daysTo(expiry) + 1) +
                   QStringLiteral("天后即将过期！，您确信要调拨吗？");
    }
    return out;
}

QString TransferLineRefusal(const RowSet& lines, int row, const TransferSettings& s, bool approving, bool reviewWindow,
                            const QDateTime& day)
{
    auto value = [&](const char* column) { return lines.value(row, QString::fromLatin1(column)); };
    const auto missing = [](const QString& item) { return QStringLiteral("当前行的[") + item + QStringLiteral("]还没有填写呢！"); };
    const auto condition = [](const QString& what) { return QStringLiteral("当前行的") + what + QStringLiteral("！"); };
    // Holds the latest failure, since the checks below overwrite it rather than return. In the
    // review window, an approved line with quantity 0 and no FHJL therefore reports the FHJL text,
    // not the quantity.
    QString refusal;
    if (value("SL").toDouble() == 0)
        refusal = missing(QStringLiteral("数量"));
    if (text(value("CB")) == QLatin1String("A") && text(value("SCPH")).isEmpty())
        refusal = missing(QStringLiteral("生产批号"));
    if (s.traceCodesRequired && text(value("JG")) == QLatin1String("T") && text(value("UID")).isEmpty())
        refusal = missing(QStringLiteral("追溯码"));
    // Expiry matters only on approval and only for medicines with a shelf life, so a plain save
    // accepts an expired batch. Inside this group the first failing test wins.
    if (approving && value("YXQX").toInt() > 0) {
        // The near-expiry limit is strict and counts calendar months. With 3 months and equal
        // times of day, a document of 10 May refuses an expiry of 9 August and accepts 10 August.
        // A setting of 0 leaves only the test for expired goods.
        const QDateTime expiry = db::toDateTime(value("YXQZ"));
        if (value("YXQZ").isNull() || !expiry.isValid())
            refusal = missing(QStringLiteral("有效期至"));
        else if (expiry < day)
            refusal = condition(QStringLiteral("药品已过期！"));
        else if (s.nearExpiryMonths > 0 && day.addMonths(s.nearExpiryMonths) > expiry)
            refusal = condition(QStringLiteral("药品") + QString::number(s.nearExpiryMonths) + QStringLiteral("月后即将过期！"));
    }
    // Here the first missing review column is named, and it displaces whatever was found above.
    // The counted quantity is compared only when the settings require the review, and must then
    // match exactly.
    if (approving && reviewWindow) {
        if (text(value("FHJL")).isEmpty())
            refusal = missing(QStringLiteral("复核结论"));
        else if (text(value("ZLZK")).isEmpty())
            refusal = missing(QStringLiteral("质量状况"));
        else if (text(value("BZQK")).isEmpty())
            refusal = missing(QStringLiteral("包装情况"));
        else if (s.reviewRequired && value("FHSL").toDouble() != value("SL").toDouble())
            refusal = condition(QStringLiteral("药品调拨数量与复核数量不同，请校正！"));
    }
    return refusal;
}

// Call it again after the settings change: the hooks work on the values given here and do not read
// the system settings themselves.
void UseTransferRules(DocKind& kind, const TransferSettings& settings, bool reviewWindow)
{
    // The hooks outlive this call and the caller's reference, so they hold a shared copy; the line
    // check and the posting are thus certain to use the same settings.
    auto shared = std::make_shared<const TransferSettings>(settings);
    kind.headerCheck = [](GoodsDocument& doc, QString& focus) {
        // Checked in this order; the first empty field gives the message, and its column name goes
        // back through focus.
        const std::pair<const char*, const char*> required[] = {
            {"DCBMBM", "调出部门"}, {"DCCKBM", "调出仓库"}, {"DRBMBM", "调入部门"}, {"DRCKBM", "调入仓库"}, {"JBRBM", "库管员"}};
        for (const auto& [column, label] : required) {
            if (text(doc.headerValue(QString::fromLatin1(column))).isEmpty()) {
                focus = QString::fromLatin1(column);
                return PendingMessage{QStringLiteral("请先填写[") + QString::fromUtf8(label) + QStringLiteral("]！"),
                                      QStringLiteral("提示："), mb::IconWarning};
            }
        }
        // An empty message means that the check passed.
        return PendingMessage{};
    };
    kind.lineCheck = [shared, reviewWindow](GoodsDocument& doc, int row) {
        // The expiry is judged against the document's date, not today's, and only when the save is
        // an approval.
        const QString refusal =
            TransferLineRefusal(doc.lines(), row, *shared, doc.saveMode() == DocSaveMode::Approve, reviewWindow,
                                db::toDateTime(doc.headerValue(QStringLiteral("RQ"))));
        if (!refusal.isEmpty())
            return PendingMessage{refusal, QStringLiteral("提示："), mb::IconWarning};
        // Uses the first line to fill the header's bill summary with its medicine name. Tied to
        // row 0, this happens once per pass over the lines, and only if that line is complete.
        if (row == 0)
            FillBillSummary(doc.context().connection, doc.kind().K, doc.header(), 0,
                            text(doc.lines().value(0, QStringLiteral("YPMC"))));
        return PendingMessage{};
    };
    // As stored, in the claim: goods received or accepted at the other side stay there. Without the
    // receiving side's confirmation an accepted transfer is this approval's own and reverses.
    QList<UnapprovalRule> rules;
    // Each condition must hold for the unapproval to go ahead. With confirmation required, YS and
    // QR must both be clear, with acceptance tested first. Without it, only QR set while YS is
    // clear refuses: both set is the state this approval leaves behind, and a clear QR passes.
    if (settings.receiptRequired)
        rules << UnapprovalRule{flagClear("YS"), kAccepted} << UnapprovalRule{flagClear("QR"), kReceived};
    else
        rules << UnapprovalRule{QStringLiteral("(") + flagClear("QR") + QStringLiteral(" or not ") + flagClear("YS") +
                                    QStringLiteral(")"),
                                kReceived};
    rules << NotBookedRule();
    kind.unapprovalRules = rules;
    // Asks the questions one after another and stops at the first answer other than Yes. No is the
    // default button, so pressing Enter by habit does not approve.
    kind.approvalCheck = [](GoodsDocument& doc, QWidget* owner) {
        for (const QString& question : NearExpiryQuestions(doc.context().connection, doc.currentId()))
            if (MsgBox(owner, question, QStringLiteral("提示"), mb::YesNo | mb::IconQuestion | mb::DefaultButton2) !=
                mb::IdYes)
                return false;
        return true;
    };
    // Passes the document's date as the day, so the receipt and acceptance dates an approval sets
    // are those of the document, not of the clock.
    kind.posting = [shared](GoodsDocument& doc, bool approve) {
        PostTransfer(doc.context().connection, *shared, doc.currentId(), approve, doc.context().operatorName,
                     db::toDateTime(doc.headerValue(QStringLiteral("RQ"))));
    };
}

}  // namespace inventory
