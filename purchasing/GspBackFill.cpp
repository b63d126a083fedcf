#include "GspBackFill.h"

#include "db/Db.h"

#include <QDateTime>
#include <QList>
#include <QPair>

namespace purchasing {

namespace {

using Values = QList<QPair<QString, QVariant>>;

const QString kPassed = QStringLiteral("合格");

// What the three documents copy of the stock-in's header and of each line.
const QStringList kHeaderCopies = {"DWBM", "DWMC", "BMBM", "BMMC", "JBRBM", "JBRMC", "ZDR",
                                   "SHR",  "ZSL",  "ZJS",  "ZSS",  "ZJE",  "ZSE",   "ZHJ"};
const QStringList kOrderLineCopies = {"ID", "NB", "XH", "YPBM", "YPTM", "YPMC", "YPGG", "JXMC", "CDMC", "SCCJ",
                                      "PZWH", "YXQX", "JLDW", "MJSL", "CB", "SL", "JS", "SS", "YJ", "YJ_HS",
                                      "ZK", "DJ", "DJ_HS", "JE", "RT", "SE", "HJ", "PFJ", "LSJ", "HYJ"};

// One kind of generated document.
struct Target {
    QString caption;
    QString header;
    QString lines;
    QString remark;
    bool batches;  // the lines carry SCPH, SCRQ, YXQZ
};

const Target kOrder{QStringLiteral("采购订货单"), QStringLiteral("DHD_ZB"), QStringLiteral("DHD_MX"),
                    QStringLiteral("根据采购入库单自动生成"), false};
const Target kReceipt{QStringLiteral("采购收货单"), QStringLiteral("SHD_ZB"), QStringLiteral("SHD_MX"),
                      QStringLiteral("根据采购入库单自动生成"), true};
const Target kAcceptance{QStringLiteral("采购验收单"), QStringLiteral("YSD_ZB"), QStringLiteral("YSD_MX"),
                         QStringLiteral("根据采购入库单自动生成（未实际验收）"), true};

enum class Held { None, Generated, ByHand };

// Who holds the number in the target: nobody, an earlier back-fill of this stock-in, or a
// document entered by hand (its ID_RKD empty or another stock-in's).
Held holder(db::Connection& c, const Target& t, const QString& id)
{
    db::Query q(c, QStringLiteral("select ID_RKD from ") + t.header + QStringLiteral(" where ID=:id"));
    q.bind(QStringLiteral("id"), id).exec();
    if (!q.next())
        return Held::None;
    return q.value(0).toString() == id ? Held::Generated : Held::ByHand;
}

void removeGenerated(db::Connection& c, const Target& t, const QString& id)
{
    // Only where no hand-made header holds the number: the check above found ours or none.
    db::exec(c, QStringLiteral("delete from ") + t.lines + QStringLiteral(" where ID=:id"), {{QStringLiteral("id"), id}});
    db::exec(c, QStringLiteral("delete from ") + t.header + QStringLiteral(" where ID=:id and ID_RKD=:rkd"),
             {{QStringLiteral("id"), id}, {QStringLiteral("rkd"), id}});
}

void insertRow(db::Connection& c, const QString& table, const Values& values)
{
    QStringList columns, params;
    for (const auto& v : values) {
        columns << v.first;
        params << QLatin1Char(':') + v.first.toLower();
    }
    Values named;
    for (const auto& v : values)
        named.append({v.first.toLower(), v.second});
    db::exec(c, QStringLiteral("insert into ") + table + QStringLiteral(" (") + columns.join(QStringLiteral(", ")) +
                    QStringLiteral(") values (") + params.join(QStringLiteral(", ")) + QLatin1Char(')'),
             named);
}

// The stock-in's lines copied in one statement, first to last as stored; 'extra' are further
// target columns with their source expressions (code constants or parameters of text columns).
void copyLines(db::Connection& c, const Target& t, const QString& id, const QList<QPair<QString, QString>>& extra,
               const Values& params)
{
    QStringList columns = kOrderLineCopies, sources = kOrderLineCopies;
    if (t.batches) {
        columns << QStringLiteral("SCPH") << QStringLiteral("SCRQ") << QStringLiteral("YXQZ");
        sources << QStringLiteral("SCPH") << QStringLiteral("SCRQ") << QStringLiteral("YXQZ");
    }
    for (const auto& e : extra) {
        columns << e.first;
        sources << e.second;
    }
    Values all = params;
    all.append({QStringLiteral("id"), id});
    db::exec(c, QStringLiteral("insert into ") + t.lines + QStringLiteral(" (") + columns.join(QStringLiteral(", ")) +
                    QStringLiteral(") select ") + sources.join(QStringLiteral(", ")) +
                    QStringLiteral(" from RKD_MX where ID=:id order by NB, XH"),
             all);
}

}  // namespace

std::optional<int> GspOrderDays(const QString& text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

GspBackFillResult BackFillGspChain(db::Connection& c, const QString& id, bool approve, const GspBackFillOptions& o)
{
    GspBackFillResult result;
    const bool order = o.order && o.orderDaysEarlier.has_value();
    if (!order && !o.receipt && !o.acceptance)
        return result;

    // The stored header, after the claim set SH and SHR.
    QVariantMap source;
    if (approve) {
        db::Query h(c, QStringLiteral("select RQ, ") + kHeaderCopies.join(QStringLiteral(", ")) +
                           QStringLiteral(" from RKD_ZB where ID=:id"));
        h.bind(QStringLiteral("id"), id).exec();
        if (!h.next())
            return result;
        source.insert(QStringLiteral("RQ"), h.value(0));
        for (int i = 0; i < kHeaderCopies.size(); ++i)
            source.insert(kHeaderCopies[i], h.value(i + 1));
    }
    const auto headerValues = [&](const Target& t, const QVariant& rq) {
        Values v{{QStringLiteral("ID"), id}, {QStringLiteral("SH"), QStringLiteral("T")}, {QStringLiteral("RQ"), rq}};
        for (const QString& column : kHeaderCopies)
            v.append({column, source.value(column)});
        v.append({QStringLiteral("BZ"), t.remark});
        v.append({QStringLiteral("ID_RKD"), id});
        return v;
    };
    // Removes what an earlier back-fill wrote; false when the number is a hand-made document's.
    const auto clear = [&](const Target& t) {
        const Held held = holder(c, t, id);
        if (held == Held::ByHand) {
            if (approve)
                result.kept << t.caption + id + QStringLiteral("已存在，未自动生成");
            return false;
        }
        // With no header at all, lines left of the number are nobody's document: they go too.
        removeGenerated(c, t, id);
        return approve;
    };

    if (order && clear(kOrder)) {
        const QVariant rq = source.value(QStringLiteral("RQ"));
        const QDateTime at = db::toDateTime(rq);
        Values v = headerValues(kOrder, at.isValid() ? QVariant(at.addDays(-*o.orderDaysEarlier)) : QVariant());
        v.append({QStringLiteral("JHRQ"), at.isValid() ? QVariant(at) : QVariant()});
        insertRow(c, kOrder.header, v);
        copyLines(c, kOrder, id, {}, {});
    }
    if (o.receipt && clear(kReceipt)) {
        const QDateTime at = db::toDateTime(source.value(QStringLiteral("RQ")));
        Values v = headerValues(kReceipt, at.isValid() ? QVariant(at) : QVariant());
        v.append({QStringLiteral("SHTX_JL"), QStringLiteral("相符")});
        v.append({QStringLiteral("YSGJ_JL"), kPassed});
        v.append({QStringLiteral("DHYP_JL"), kPassed});
        insertRow(c, kReceipt.header, v);
        copyLines(c, kReceipt, id, {}, {});
    }
    if (o.acceptance && clear(kAcceptance)) {
        const QDateTime at = db::toDateTime(source.value(QStringLiteral("RQ")));
        insertRow(c, kAcceptance.header, headerValues(kAcceptance, at.isValid() ? QVariant(at) : QVariant()));
        // The arrival date is the stock-in's own RQ, read beside the lines (no date parameter in
        // a select list, which PostgreSQL would take as text).
        copyLines(c, kAcceptance, id,
                  {{QStringLiteral("DHRQ"), QStringLiteral("(select RQ from RKD_ZB where ID=:id)")},
                   {QStringLiteral("HGSL"), QStringLiteral("SL")},
                   {QStringLiteral("CY_SL"), QStringLiteral("SL")},
                   {QStringLiteral("CY_HG"), QStringLiteral("SL")},
                   {QStringLiteral("CY_BZ"), QStringLiteral(":bz")},
                   {QStringLiteral("CY_WG"), QStringLiteral(":wg")},
                   {QStringLiteral("CY_SMS"), QStringLiteral(":sms")},
                   {QStringLiteral("JYBGS"), QStringLiteral(":jybgs")},
                   {QStringLiteral("YSJL"), QStringLiteral(":ysjl")}},
                  {{QStringLiteral("bz"), kPassed},
                   {QStringLiteral("wg"), kPassed},
                   {QStringLiteral("sms"), QStringLiteral("有")},
                   {QStringLiteral("jybgs"), QStringLiteral("有")},
                   {QStringLiteral("ysjl"), kPassed}});
    }
    return result;
}

}  // namespace purchasing
