#include "OpeningPartnerBalances.h"

#include "db/Db.h"
#include "db/FixedPoint.h"
#include "docs/Balances.h"
#include "docs/Rounding.h"

#include <QMap>

#include <map>

namespace reports {

namespace {

const QString kHint = QStringLiteral("提示：");
const QString kKind = QStringLiteral("QCWLD");
const QString kSettledRefusal = QStringLiteral("该单已有其它相关结算记录，不能取消审核！");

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
    if (row == 0) {
        // ZY holds 50 characters: a long name is cut rather than fail the save.
        const QString summary =
            (QStringLiteral("期初往来余额[") + text(lines.value(row, QStringLiteral("DWMC"))) + QStringLiteral("]")).left(50);
        if (text(doc.headerValue(QStringLiteral("ZY"))) != summary)
            doc.setHeaderValue(QStringLiteral("ZY"), summary);
    }
    return {};
}

QString duplicateRefusal(const QString& name, const QString& kind, qint64 count)
{
    const QString n = QString::number(count);
    return QStringLiteral("[") + name + QStringLiteral("]的[") + kind + QStringLiteral("]在本单中有[") + n +
           QStringLiteral("]条记录!\r\r为了方便会计核算，请将它们分开，用[") + n +
           QStringLiteral("]个[期初往来余额单]分别填写。");
}

struct StoredLine {
    QString DWBM, DWMC, KXLX;
    double YJS = 0, EJS = 0, WJS = 0;
};

// The partner columns a kind moves, by the amount each takes.
struct Move {
    db::Name column;
    double StoredLine::*amount;
};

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

const QStringList& PartnerBalanceKinds()
{
    static const QStringList kinds{QStringLiteral("应收账款"), QStringLiteral("应付账款"), QStringLiteral("预收账款"),
                                   QStringLiteral("预付账款"), QStringLiteral("会员充值"), QStringLiteral("会员积分"),
                                   QStringLiteral("累计消费")};
    return kinds;
}

const QStringList& SettledBalanceKinds()
{
    static const QStringList kinds = PartnerBalanceKinds().mid(0, 4);
    return kinds;
}

const DocumentKindDecl& OpeningPartnerKind()
{
    static const DocumentKindDecl& k = DocumentKinds::Register(declaration());
    return k;
}

void OpeningPartnerLineChanged(RowSet& lines, int row, const QString& field, const QDate& sessionDate)
{
    if (row < 0 || row >= lines.count())
        return;
    if (field == QLatin1String("KXLX")) {
        const QString kind = text(lines.value(row, field));
        // Only receivables and payables fall due.
        const bool due = !kind.isEmpty() && QStringLiteral("应收账款,应付账款").contains(kind);
        const QVariant day = due ? QVariant(QDateTime(sessionDate, QTime(0, 0))) : QVariant();
        if (lines.value(row, QStringLiteral("JSQZ")) != day)
            lines.setValue(row, QStringLiteral("JSQZ"), day);
    } else if (field == QLatin1String("YJS") || field == QLatin1String("EJS")) {
        const double open = FixedSum(kAmountScale)
                                .add(lines.value(row, QStringLiteral("YJS")).toDouble())
                                .subtract(lines.value(row, QStringLiteral("EJS")).toDouble())
                                .value();
        const double stored = RoundChecked(nullptr, 2, QString(), open);
        if (lines.value(row, QStringLiteral("WJS")).isNull() || lines.value(row, QStringLiteral("WJS")).toDouble() != stored)
            lines.setValue(row, QStringLiteral("WJS"), stored);
    }
}

double OpeningPartnerTotal(const RowSet& lines)
{
    FixedSum sum(kAmountScale);
    for (int r = 0; r < lines.count(); ++r)
        sum += lines.value(r, QStringLiteral("WJS")).toDouble();
    return sum.value();
}

void UseOpeningPartnerRules(DocKind& kind, const QDate& sessionDate)
{
    kind.lineDefaults = [sessionDate](GoodsDocument& doc, int row) {
        RowSet& lines = doc.lines();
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
        for (int i = 0; i < SettledBalanceKinds().size(); ++i) {
            in += (i ? QStringLiteral(",:k") : QStringLiteral(":k")) + QString::number(i);
            params.append({QStringLiteral("k") + QString::number(i), SettledBalanceKinds()[i]});
        }
        const QVariant settled = db::scalar(c,
                                            QStringLiteral("select count(*) from QCWLD_MX where ID=:id and KXLX in (") +
                                                in + QStringLiteral(") and round(coalesce(EJS,0),2)<>0"),
                                            params);
        if (settled.toLongLong() > 0)
            throw PostingError(kSettledRefusal);
    }
    // The lines as stored after the claim, grouped by partner in code order.
    std::map<QString, QList<StoredLine>> byPartner;
    QMap<QPair<QString, QString>, qint64> counts;
    {
        db::Query q(c, QStringLiteral("select DWBM, DWMC, KXLX, YJS, EJS, WJS, DJLX from QCWLD_MX where ID=:id order by NB"));
        q.bind(QStringLiteral("id"), id).exec();
        while (q.next()) {
            StoredLine l;
            l.DWBM = text(q.value(0));
            l.DWMC = text(q.value(1));
            l.KXLX = text(q.value(2));
            l.YJS = q.value(3).toDouble();
            l.EJS = q.value(4).toDouble();
            l.WJS = q.value(5).toDouble();
            if (l.DWBM.isEmpty())
                continue;
            if (text(q.value(6)) == kOpeningPartnerSource)
                ++counts[{l.DWMC, l.KXLX}];
            byPartner[l.DWBM].append(l);
        }
    }
    if (approve)
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            if (it.value() > 1)
                throw PostingError(duplicateRefusal(it.key().first, it.key().second, it.value()));
    const double sign = approve ? 1 : -1;
    for (const auto& [code, lines] : byPartner) {
        std::optional<PartnerRow> partner = PartnerRow::Load(c, code);
        if (!partner)
            throw PostingError(QStringLiteral("往来单位(") + code + QStringLiteral(")不存在！"));
        // Each column's new value is the exact sum of the old one and every line's share.
        std::map<QString, FixedSum> sums;
        QList<db::Name> order;
        for (const StoredLine& l : lines)
            for (const Move& m : movesOf(l.KXLX)) {
                auto [it, added] = sums.try_emplace(m.column.text(), kAmountScale);
                if (added) {
                    it->second.add(partner->number(m.column.text()));
                    order << m.column;
                }
                it->second.add(sign * (l.*m.amount));
            }
        for (const db::Name& column : order)
            partner->set(column, sums.at(column.text()).value());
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
