/*
 * Declares the opening partner balance document, supplies the hooks that the goods document runs
 * for it, and posts its stored lines onto the partner rows. While a document is edited, a changed
 * field goes through the line calculation, which keeps the due day and the open amount in step.
 * Approval first looks for a partner name and kind that stand twice, outside the transaction. The
 * posting then repeats that test on the stored lines, adds up what each partner's lines move and
 * writes each partner row once. Unapproval takes the same path with the sign reversed, after a
 * test for settled lines. The posting opens no transaction itself, so its caller must hold one and
 * roll it back on an exception.
 */
#include "OpeningPartnerBalances.h"

#include "db/Db.h"
#include "db/FixedPoint.h"
#include "docs/Balances.h"
#include "docs/Rounding.h"

#include <QHash>

#include <algorithm>

#include <map>

namespace reports {

namespace {

const QString kHint = QStringLiteral("提示：");
const QString kKind = QStringLiteral("QCWLD");
const QString kSettledRefusal = QStringLiteral("该单已有其它相关结算记录，不能取消审核！");

// NULL and a value of blanks both come out empty, so one isEmpty() test covers both. The trimming
// also keeps padded codes and kinds from being taken for different ones when lines are grouped.
QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

DocumentKindDecl declaration()
{
    DocumentKindDecl k;
    k.K = kKind;
    k.caption = QStringLiteral("期初往来余额单");
    k.headerTable = db::Name("QCWLD_ZB");
    k.linesTable = db::Name("QCWLD_MX");
    k.partnerLabel.clear();
    k.departmentLabel.clear();
    k.lineKey = db::Name("DWBM");
    k.lineNumber = db::Name("NB");
    k.noLinesMessage = QStringLiteral("还没有填写往来余额明细呢！");
    k.positiveQuantity = false;
    k.recheckState = true;
    k.unapprovalRules = {NotCarriedOpeningRule()};
    k.saveBeforeApproveRight = true;
    k.printTotal = QString();
    k.columns = {
        {"NB", "序号", true, false},
        {"DJLX", "单据类型", false, false},
        {"DJID", "单据编号", false, false},
        {"DJRQ", "开单日期", false, false},
        {"DWBM", "往来单位|编码", true, true},
        {"DWMC", "往来单位|名称", true, false},
        {"KXLX", "款项类型", true, true},
        {"YJS", "应结算金额", true, true},
        {"EJS", "已结算金额", true, false},
        {"WJS", "未结算金额", true, true},
        {"JSQZ", "结算期至", true, true},
        {"BMBM", "部门编码", true, true},
        {"BMMC", "部门名称", true, false},
        {"JBRMC", "经办人", true, true},
        {"ZDR", "制单人", false, false},
        {"SHR", "审核人", false, false},
        {"BZ", "备注", true, true},
    };
    k.ellipsisFields = {QStringLiteral("DWBM"), QStringLiteral("BMBM"), QStringLiteral("JBRMC")};
    // Amounts are no costs here: nothing is hidden from an operator without the cost right.
    k.costColumns.clear();
    k.windowClass = QStringLiteral("TFormQC_WLD");
    return k;
}

// The first gap of a kept line: the last empty one of 经办人, 部门, 款项类型 is named.
PendingMessage checkLine(GoodsDocument& doc, int row)
{
    RowSet& lines = doc.lines();
    QString missing;
    if (text(lines.value(row, QStringLiteral("JBRMC"))).isEmpty())
        missing = QStringLiteral("经办人");
    if (text(lines.value(row, QStringLiteral("BMBM"))).isEmpty())
        missing = QStringLiteral("部门");
    if (text(lines.value(row, QStringLiteral("KXLX"))).isEmpty())
        missing = QStringLiteral("款项类型");
    if (!missing.isEmpty())
        return PendingMessage{QStringLiteral("当前行的[") + missing + QStringLiteral("]还没有填写呢！"), kHint,
                              mb::IconWarning};
    // Only the first line gives the header its summary, and only once it has passed the checks
    // above. The fixed text takes 8 of the 50 characters, so a name of up to 42 fits whole and a
    // longer one loses its end and the closing bracket.
    if (row == 0) {
        // ZY holds 50 characters: a long name is cut rather than fail the save.
        const QString summary =
            (QStringLiteral("期初往来余额[") + text(lines.value(row, QStringLiteral("DWMC"))) + QStringLiteral("]")).left(50);
        if (text(doc.headerValue(QStringLiteral("ZY"))) != summary)
            doc.setHeaderValue(QStringLiteral("ZY"), summary);
    }
    return {};
}

// Shared by the check before approval and the posting, so both refuse in the same words. The count
// is named twice: 3 lines of one name and kind ask for 3 separate documents.
QString duplicateRefusal(const QString& name, const QString& kind, qint64 count)
{
    const QString n = QString::number(count);
    return QStringLiteral("[") + name + QStringLiteral("]的[") + kind + QStringLiteral("]在本单中有[") + n +
           QStringLiteral("]条记录!\r\r为了方便会计核算，请将它们分开，用[") + n +
           QStringLiteral("]个[期初往来余额单]分别填写。");
}

// One line as read back for posting. The amounts are plain doubles, where a NULL column reads as
// 0; exactness comes later, in the FixedSum each amount is added to.
struct StoredLine {
    QString DWBM, DWMC, KXLX;
    double YJS = 0, EJS = 0, WJS = 0;
};

// The partner columns a kind moves, by the amount each takes.
struct Move {
    db::Name column;
    // A pointer to the member of StoredLine to add, so one loop can post every kind without a
    // branch for each.
    double StoredLine::*amount;
};

// Gives the partner columns a kind moves. A 会员充值 line with YJS 500, EJS 120 and WJS 380 adds 500
// to CARD_CZ, 120 to CARD_XF and 380 to both CARD_YE and YUSYE. A kind not in the table gives an
// empty list: its line moves nothing, though its partner is still read and stored.
const QList<Move>& movesOf(const QString& kind)
{
    static const std::map<QString, QList<Move>> moves = {
        {QStringLiteral("应收账款"), {{"YINSYE", &StoredLine::WJS}}},
        {QStringLiteral("应付账款"), {{"YINFYE", &StoredLine::WJS}}},
        {QStringLiteral("预收账款"), {{"YUSYE", &StoredLine::WJS}}},
        {QStringLiteral("预付账款"), {{"YUFYE", &StoredLine::WJS}}},
        {QStringLiteral("累计消费"), {{"LJXF", &StoredLine::WJS}}},
        {QStringLiteral("会员充值"),
         {{"CARD_CZ", &StoredLine::YJS}, {"CARD_XF", &StoredLine::EJS}, {"CARD_YE", &StoredLine::WJS},
          {"YUSYE", &StoredLine::WJS}}},
        {QStringLiteral("会员积分"), {{"LJJF", &StoredLine::YJS}, {"DXJF", &StoredLine::EJS}, {"SYJF", &StoredLine::WJS}}},
    };
    static const QList<Move> none;
    const auto it = moves.find(kind);
    return it == moves.end() ? none : it->second;
}

}  // namespace

// The order carries meaning beyond display: SettledBalanceKinds() takes the first four by
// position.
const QStringList& PartnerBalanceKinds()
{
    static const QStringList kinds{QStringLiteral("应收账款"), QStringLiteral("应付账款"), QStringLiteral("预收账款"),
                                   QStringLiteral("预付账款"), QStringLiteral("会员充值"), QStringLiteral("会员积分"),
                                   QStringLiteral("累计消费")};
    return kinds;
}

const QStringList& SettledBalanceKinds()
{
    // The first four are 应收账款, 应付账款, 预收账款 and 预付账款. A kind inserted among or before them would
    // change which lines block an unapproval.
    static const QStringList kinds = PartnerBalanceKinds().mid(0, 4);
    return kinds;
}

const DocumentKindDecl& OpeningPartnerKind()
{
    // The static reference makes the registration run at the first call only; later calls return
    // the same declaration.
    static const DocumentKindDecl& k = DocumentKinds::Register(declaration());
    return k;
}

void OpeningPartnerLineChanged(RowSet& lines, int row, const QString& field, const QDate& sessionDate)
{
    if (row < 0 || row >= lines.count())
        return;
    if (field == QLatin1String("KXLX")) {
        // The empty kind needs its own test below, because contains() is true for an empty string
        // and a line without a kind would get a due day.
        const QString kind = text(lines.value(row, field));
        // Only receivables and payables fall due.
        const bool due = !kind.isEmpty() && QStringLiteral("应收账款,应付账款").contains(kind);
        // A change to a kind that does not fall due gives a null value here, which clears the day
        // left by the earlier kind.
        const QVariant day = due ? QVariant(QDateTime(sessionDate, QTime(0, 0))) : QVariant();
        if (lines.value(row, QStringLiteral("JSQZ")) != day)
            lines.setValue(row, QStringLiteral("JSQZ"), day);
    } else if (field == QLatin1String("YJS") || field == QLatin1String("EJS")) {
        // An empty amount counts as 0: YJS 100.10 with EJS 30.05 gives 70.05, and YJS alone gives
        // WJS the same amount.
        const double open = FixedSum(kAmountScale)
                                .add(lines.value(row, QStringLiteral("YJS")).toDouble())
                                .subtract(lines.value(row, QStringLiteral("EJS")).toDouble())
                                .value();
        const double stored = RoundChecked(nullptr, 2, QString(), open);
        // The null test is needed beside the comparison: an empty WJS reads as 0, so a result of 0
        // would otherwise look already stored and the field would stay empty.
        if (lines.value(row, QStringLiteral("WJS")).isNull() || lines.value(row, QStringLiteral("WJS")).toDouble() != stored)
            lines.setValue(row, QStringLiteral("WJS"), stored);
    }
}

// Adds WJS without regard to the kind: a receivable of 100 and a payable of 40 give 140, not 60.
double OpeningPartnerTotal(const RowSet& lines)
{
    FixedSum sum(kAmountScale);
    for (int r = 0; r < lines.count(); ++r)
        sum += lines.value(r, QStringLiteral("WJS")).toDouble();
    return sum.value();
}

// The hooks hold their own copy of the session date, so a date changed later does not reach them
// until this is called again.
void UseOpeningPartnerRules(DocKind& kind, const QDate& sessionDate)
{
    kind.lineDefaults = [sessionDate](GoodsDocument& doc, int row) {
        RowSet& lines = doc.lines();
        // This mark is what both duplicate tests go by; a line with another DJLX is not counted
        // there.
        lines.setValue(row, QStringLiteral("DJLX"), kOpeningPartnerSource);
        lines.setValue(row, QStringLiteral("DJID"), doc.currentId());
        lines.setValue(row, QStringLiteral("DJRQ"), QDateTime(sessionDate, QTime(0, 0)));
    };
    kind.lineCalculation = [sessionDate](GoodsDocument& doc, int row, const QString& field, QWidget*) {
        OpeningPartnerLineChanged(doc.lines(), row, field, sessionDate);
    };
    // The header has no totals.
    kind.totals = [](GoodsDocument&, int, QWidget*) {};
    kind.lineCheck = checkLine;
    // The test reads the lines from the database, not from the grid, so edits not yet saved are
    // not seen. It lets the operator know early; the posting counts again because the lines may
    // change in between.
    kind.approvalCheck = [](GoodsDocument& doc, QWidget* owner) {
        const QString refusal = DuplicatePartnerKinds(doc.context().connection, doc.currentId());
        if (refusal.isEmpty())
            return true;
        MsgBox(owner, refusal, kHint, mb::Ok);
        return false;
    };
    kind.posting = [](GoodsDocument& doc, bool approve) {
        PostOpeningPartnerBalances(doc.context().connection, doc.currentId(), approve);
    };
}

// Groups by partner name, not code, and reports only the first group, so a document with several
// duplicates names them one at a time.
QString DuplicatePartnerKinds(db::Connection& c, const QString& id)
{
    db::Query q(c, QStringLiteral("select DWMC, KXLX, count(*) as SL from QCWLD_MX where ID=:id and DJLX=:lx "
                                  "group by DWMC, KXLX having count(*)>1 order by DWMC, KXLX"));
    q.bind(QStringLiteral("id"), id).bind(QStringLiteral("lx"), kOpeningPartnerSource).exec();
    if (!q.next())
        return {};
    return duplicateRefusal(text(q.value(0)), text(q.value(1)), q.value(2).toLongLong());
}

void PostOpeningPartnerBalances(db::Connection& c, const QString& id, bool approve)
{
    if (!approve) {
        // Tested after the claim: a receipt that settled a line meanwhile would be orphaned.
        QString in;
        QList<QPair<QString, QVariant>> params{{QStringLiteral("id"), id}};
        // Builds the list ":k0,:k1,:k2,:k3" with one bound value for each kind, so the query
        // follows SettledBalanceKinds() if that list changes length.
        for (int i = 0; i < SettledBalanceKinds().size(); ++i) {
            in += (i ? QStringLiteral(",:k") : QStringLiteral(":k")) + QString::number(i);
            params.append({QStringLiteral("k") + QString::number(i), SettledBalanceKinds()[i]});
        }
        // Lines are counted rather than their EJS summed, so settlements of 5 and -5 cannot cancel
        // out. NULL counts as 0, and an amount such as 0.004 rounds to 0 and does not block.
        const QVariant settled = db::scalar(c,
                                            QStringLiteral("select count(*) from QCWLD_MX where ID=:id and KXLX in (") +
                                                in + QStringLiteral(") and round(coalesce(EJS,0),2)<>0"),
                                            params);
        if (settled.toLongLong() > 0)
            throw PostingError(kSettledRefusal);
    }
    // The lines as stored after the claim, by partner: each partner's lines together, the partners
    // in code order, the one order of every posting of the kind.
    struct Partner {
        QString code;
        QList<StoredLine> lines;
    };
    std::vector<Partner> partners;
    QHash<QPair<QString, QString>, qint64> counts;
    {
        // Maps a code to its index in 'partners'. An index stays valid while the vector grows but
        // not after the sort below, which is why the map ends with this block.
        QHash<QString, int> byCode;
        db::Query q(c, QStringLiteral("select DWBM, DWMC, KXLX, YJS, EJS, WJS, DJLX from QCWLD_MX where ID=:id"));
        q.bind(QStringLiteral("id"), id).exec();
        while (q.next()) {
            StoredLine l;
            l.DWBM = text(q.value(0));
            // A line without a partner code is left out of both the posting and the duplicate
            // count.
            if (l.DWBM.isEmpty())
                continue;
            l.KXLX = text(q.value(2));
            l.YJS = q.value(3).toDouble();
            l.EJS = q.value(4).toDouble();
            l.WJS = q.value(5).toDouble();
            // The duplicate count is limited to approval and to lines marked with this document's
            // source; a line with another mark is still posted.
            if (approve && text(q.value(6)) == kOpeningPartnerSource)
                ++counts[{text(q.value(1)), l.KXLX}];
            auto at = byCode.find(l.DWBM);
            if (at == byCode.end()) {
                at = byCode.insert(l.DWBM, int(partners.size()));
                partners.push_back(Partner{l.DWBM, {}});
            }
            partners[size_t(at.value())].lines.append(l);
        }
        std::sort(partners.begin(), partners.end(), [](const Partner& a, const Partner& b) { return a.code < b.code; });
    }
    if (approve) {
        QList<QPair<QString, QString>> twice;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            if (it.value() > 1)
                twice << it.key();
        if (!twice.isEmpty()) {
            // QHash has no fixed iteration order, so sorting makes the refusal name the same pair
            // at each attempt.
            std::sort(twice.begin(), twice.end());
            throw PostingError(duplicateRefusal(twice.first().first, twice.first().second, counts.value(twice.first())));
        }
    }
    // Unapproval posts the same stored amounts times -1: a line that added 380 takes 380 off
    // again.
    const double sign = approve ? 1 : -1;
    // Every partner read for update at once, in code order, with the columns any line moves.
    QStringList codes;
    QList<db::Name> moved;
    for (const Partner& p : partners) {
        codes << p.code;
        for (const StoredLine& l : p.lines)
            for (const Move& m : movesOf(l.KXLX))
                if (!moved.contains(m.column))
                    moved << m.column;
    }
    QHash<QString, PartnerRow> rows = PartnerRow::LoadMany(c, codes, moved);
    for (const Partner& p : partners) {
        // Each column's new value is the exact sum of the old one and every line's share.
        QList<db::Name> columns;
        std::vector<FixedSum> sums;
        // Pairs of column index and signed amount. They are gathered first and added once the
        // partner's old values are at hand.
        std::vector<std::pair<int, double>> shares;
        for (const StoredLine& l : p.lines)
            for (const Move& m : movesOf(l.KXLX)) {
                // Lines that move the same column share one sum: 预收账款 with 200 and 会员充值 with 380
                // together raise YUSYE by 580 in one write.
                int i = int(columns.indexOf(m.column));
                if (i < 0) {
                    i = int(columns.size());
                    columns << m.column;
                }
                shares.emplace_back(i, sign * (l.*m.amount));
            }
        const auto found = rows.find(p.code);
        // Partners earlier in the order may already be stored at this point; only the rollback of
        // the caller's transaction takes them back.
        if (found == rows.end())
            throw PostingError(QStringLiteral("往来单位(") + p.code + QStringLiteral(")不存在！"));
        PartnerRow* partner = &found.value();
        // Fills 'sums' in the order of 'columns', since the shares find their sum by that index.
        for (const db::Name& column : columns)
            sums.emplace_back(kAmountScale).add(partner->number(column.text()));
        for (const auto& [i, share] : shares)
            sums[size_t(i)].add(share);
        for (int i = 0; i < columns.size(); ++i)
            partner->set(columns[i], sums[size_t(i)].value());
        // WLYE is worked out afresh from the four balances, so this must follow the writes above.
        // YINSYE 1000, YUSYE 200, YINFYE 300 and YUFYE 50 give 550.
        FixedSum net(kAmountScale);
        net.add(partner->number(QStringLiteral("YINSYE")))
            .subtract(partner->number(QStringLiteral("YUSYE")))
            .subtract(partner->number(QStringLiteral("YINFYE")))
            .add(partner->number(QStringLiteral("YUFYE")));
        partner->set("WLYE", net.value());
        partner->Store(c);
    }
}

}  // namespace reports
