#include "SalesDeliveryPosting.h"
#include "RestrictedMedicines.h"

#include "DocumentPosting.h"
#include "RowWrites.h"

#include "db/Db.h"
#include "db/FixedPoint.h"
#include "docs/Balances.h"
#include "docs/Rounding.h"
#include "session/SystemSettings.h"

#include <algorithm>
#include <set>

namespace sales {

using namespace documents;

namespace {

const QString kKind = QStringLiteral("XSD");
// XDD_MX's YFSL and WFSL, KC_KCDTB's YDSL and XSD_MX's SFSL are numeric(12,2).
constexpr int kQuantityScale = 2;
// Medicine types whose sale needs a prescription.
const QString kPrescriptionTypes = QStringLiteral("单轨制处方药、双轨制处方药");
constexpr int kVoucherKind = 4;

QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }
double number(const QVariant& v) { return v.isNull() ? 0 : v.toDouble(); }

const QList<db::Name> kHeaderColumns = {"ID", "DWBM", "BMBM", "LX", "CZJE", "ID_DHD", "ID_CFD", "WJS", "XJS",
                                        "EJS", "YJS", "ZJE", "BCJF", "DXJF", "ZCB", "ZML"};
const QList<db::Name> kLineColumns = {"NB", "YPBM", "CKBM", "CKMC", "SCPH", "RKPH", "CB", "SL",
                                      "XSCB", "XSML", "YPLX", "SCRQ", "YXQZ", "SFSL", "TSFL"};

double sum(double a, double b) { return FixedSum(kQuantityScale).add(a).add(b).value(); }

// Up to so many medicines a note's reservation rows are read by their codes; a longer note reads
// the order's rows of the department (it wants most of them anyway).
constexpr std::size_t kListedMedicines = 500;

}  // namespace

SalesDeliveryRules MakeSalesDeliveryRules(const SystemSettings& settings)
{
    SalesDeliveryRules r;
    static_cast<PostingSettings&>(r) = PostingSettingsOf(settings);
    r.pointsDecimals = settings.PointsDecimals;
    return r;
}

void UseSalesDeliveryRules(DocKind& kind, SalesDeliveryRules rules)
{
    auto shared = std::make_shared<SalesDeliveryRules>(std::move(rules));
    kind.posting = [shared](GoodsDocument& doc, bool approve) {
        PostSalesDelivery(doc.context().connection, *shared, doc.currentId(), approve);
    };
    kind.afterCommit = [shared](GoodsDocument& doc, bool approve) {
        if (shared->refresh)
            shared->refresh(doc, approve);
        if (shared->syncStore)
            shared->syncStore(doc);
    };
    // The store hears of the note's medicines whether the posting stood or not.
    kind.afterRollback = [shared](GoodsDocument& doc, bool) {
        if (shared->syncStore)
            shared->syncStore(doc);
    };
}

bool HoldsEphedrineLines(const PostingRun& run)
{
    // As the cap's own read matches the class: the stored text exactly.
    static const QString ephedrine = QStringLiteral("含麻黄碱类复方制剂");
    for (int i = 0; i < run.lines.count(); ++i) {
        const QVariant type = run.line(i, QStringLiteral("TSFL"));
        if (!type.isNull() && type.toString() == ephedrine)
            return true;
    }
    return false;
}

const QString& VoucherNumbersText()
{
    static const QString text = QStringLiteral("select PH from XSD_JS where ID=:id and LX=:lx order by XH");
    return text;
}

void BindVoucherNumbers(db::Query& q, const QString& id)
{
    q.bind(QStringLiteral("id"), id).bind(QStringLiteral("lx"), kVoucherKind);
}

QStringList VoucherNumbersOf(db::Query& q)
{
    QStringList numbers;
    while (q.next())
        for (const QString& n : text(q.value(0)).split(QLatin1Char(','), Qt::SkipEmptyParts))
            if (!n.trimmed().isEmpty())
                numbers << n.trimmed();
    return numbers;
}

QStringList VoucherNumbers(db::Connection& c, const QString& id)
{
    db::Query q(c, VoucherNumbersText());
    BindVoucherNumbers(q, id);
    q.exec();
    return VoucherNumbersOf(q);
}

void PostSalesDelivery(db::Connection& c, const SalesDeliveryRules& rules, const QString& id, bool approve)
{
    // The order the note was filled from, its lines by medicine code (the first of a medicine in
    // code order takes the note's quantity), and its reservation rows by medicine.
    struct OrderLine {
        int NB;
        QString YPBM;
        double YFSL, WFSL;  // as read with the lock, kept current by the lines
    };
    QString order;
    bool orderApproved = false;
    QList<OrderLine> orderLines;
    struct Reservation {
        QString RKPH;
        double YDSL, KYSL;  // as read with the lock, kept current by the lines
    };
    QHash<QString, Reservation> reserved;
    bool prescription = false;
    static const RowTarget lineRows{"XSD_MX", {"ID", "NB"}, {}};
    static const RowTarget orderRows{"XDD_MX", {"ID", "NB"}, {}};
    static const RowTarget reservationRows{"KC_KCDTB", {"BMBM", "CKBM", "YPBM", "SCPH", "RKPH"}, {}};

    PostingDeclaration k;
    k.kind = kKind;
    k.headerTable = db::Name("XSD_ZB");
    k.headerColumns = kHeaderColumns;
    k.linesTable = db::Name("XSD_MX");
    k.lineColumns = kLineColumns;
    k.stockKind = StockKind::SalesDelivery;
    k.department = rules.stockDepartment;
    // Its steps read none of the rows the lines write: the locks read them first.
    k.writesLinesTogether = true;
    k.lineRowColumns = {db::Name("SCRQ"), db::Name("YXQZ")};
    // A line that empties its batch costs what the batch still held: the margin and the totals follow.
    k.lineCostColumns = {{db::Name("XSML"), -1}};
    k.headerCostColumns = {{db::Name("ZCB"), 1}, {db::Name("ZML"), -1}};
    k.lockRows = [&](PostingRun& run) {
        // The buyer's daily cap, read under the lock of the identity number.
        if (approve && HoldsEphedrineLines(run))
            if (const QString refusal = EphedrineCapRefusal(c, id); !refusal.isEmpty())
                throw PostingError(refusal);
        order = text(run.header.value(QStringLiteral("ID_DHD")));
        if (order.isEmpty())
            return;
        // Only an approved order has reservations to release: its header read for update (the
        // order's own claim takes it before the reservation rows, so the two queue here).
        db::Query z(c, QStringLiteral("select SH from XDD_ZB where ID=:order") + c.dialect().forUpdate());
        z.bind(QStringLiteral("order"), order).exec();
        orderApproved = z.next() && text(z.value(0)) == QLatin1String("T");
        // The reservation rows first, in key order as the stock rows were: CKBM empty, the order's
        // number as batch; the first of each medicine is the one a line releases.
        // Only the rows of the note's medicines are read, each found through its key: the key
        // leads with department and warehouse, so the order's number alone would walk every open
        // order's reservations in the department.
        std::set<QString> medicines;
        for (const StockLine& s : run.stockLines)
            medicines.insert(s.YPBM);
        if (orderApproved && !medicines.empty()) {
            QString listed;
            if (medicines.size() <= kListedMedicines)
                for (std::size_t i = 0; i < medicines.size(); ++i)
                    listed += (i ? QStringLiteral(",:m") : QStringLiteral(" and YPBM in (:m")) + QString::number(i);
            if (!listed.isEmpty())
                listed += u')';
            db::Query r(c, QStringLiteral("select YPBM, RKPH, YDSL, KYSL from KC_KCDTB where BMBM=:bm and CKBM=''") +
                               listed + QStringLiteral(" and SCPH=:order order by YPBM, RKPH") + c.dialect().forUpdate());
            r.bind(QStringLiteral("bm"), run.department).bind(QStringLiteral("order"), order);
            if (!listed.isEmpty()) {
                int i = 0;
                for (const QString& m : medicines)
                    r.bind(QStringLiteral("m") + QString::number(i++), m);
            }
            r.exec();
            while (r.next()) {
                const QString code = r.value(0).isNull() ? QString() : r.value(0).toString();
                if (!reserved.contains(code))
                    reserved.insert(code, Reservation{r.value(1).isNull() ? QStringLiteral("") : r.value(1).toString(),
                                                      number(r.value(2)), number(r.value(3))});
            }
        }
        db::Query q(c, QStringLiteral("select NB, YPBM, YFSL, WFSL from XDD_MX where ID=:id order by NB") +
                           c.dialect().forUpdate());
        q.bind(QStringLiteral("id"), order).exec();
        while (q.next())
            orderLines << OrderLine{q.value(0).toInt(), text(q.value(1)), number(q.value(2)), number(q.value(3))};
        std::stable_sort(orderLines.begin(), orderLines.end(),
                         [](const OrderLine& a, const OrderLine& b) { return a.YPBM < b.YPBM; });
    };
    k.beforeLine = [&](PostingRun& run, int i) {
        const QString type = text(run.line(i, QStringLiteral("YPLX")));
        if (!type.isEmpty() && kPrescriptionTypes.contains(type) && number(run.line(i, QStringLiteral("SL"))) > 0)
            prescription = true;
    };
    k.afterLine = [&](PostingRun& run, int i, const StockPostResult&) {
        if (order.isEmpty())
            return;
        const StockLine& s = run.stockLines.at(i);
        OrderLine* o = nullptr;
        for (OrderLine& candidate : orderLines)
            if (candidate.YPBM.compare(s.YPBM, Qt::CaseInsensitive) == 0) {
                o = &candidate;
                break;
            }
        if (!o)
            return;
        const double quantity = RoundToScale(kQuantityScale, s.quantity);
        // What the line releases: approval takes what the order still has open, at most the line;
        // the reversal gives back what the approval kept with the line.
        double released = 0;
        if (approve) {
            released = o->WFSL < quantity ? o->WFSL : quantity;
        } else {
            // A note approved before the line kept it: what the order's open quantity says.
            const QVariant kept = run.line(i, QStringLiteral("SFSL"));
            released = !kept.isNull() ? kept.toDouble() : o->WFSL < 0 ? o->WFSL + quantity : quantity;
        }
        // An order not approved (reversed meanwhile) reserves nothing, and nothing is delivered
        // from it: the line keeps 0, so its reversal gives nothing back either.
        released = orderApproved ? RoundToScale(kQuantityScale, released) : 0;
        const int nb = run.line(i, QStringLiteral("NB")).toInt();
        // 0 kept too: only a line approved before the column existed has none.
        const QVariant kept = approve ? QVariant(released) : QVariant(QMetaType(QMetaType::Double));
        if (!run.stock.writes || !run.stock.writes->set(lineRows, {id, nb}, {{db::Name("SFSL"), kept}})) {
            db::Query keep(c, QStringLiteral("update XSD_MX set SFSL=:r where ID=:id and NB=:nb"));
            keep.bind(QStringLiteral("r"), kept).bind(QStringLiteral("id"), id).bind(QStringLiteral("nb"), nb).exec();
        }
        if (released <= 0)
            return;
        // The reservation row: approval lowers the reserved quantity, and the available one with it
        // back up (to 0 when more was released than reserved).
        const auto res = reserved.find(s.YPBM);
        if (res != reserved.end()) {
            Reservation& v = *res;
            if (approve) {
                v.YDSL = sum(v.YDSL, -released);
                v.KYSL = v.YDSL < 0 ? 0 : sum(v.KYSL, released);
            } else {
                v.YDSL = sum(v.YDSL, released);
                v.KYSL = sum(v.KYSL, -released);
            }
            // An empty text, not a null one: a null never matches a key.
            const QVariantList key{run.department, QStringLiteral(""), s.YPBM, order, v.RKPH};
            if (!run.stock.writes ||
                !run.stock.writes->set(reservationRows, key, {{db::Name("YDSL"), v.YDSL}, {db::Name("KYSL"), v.KYSL}})) {
                db::Query w(c, QStringLiteral("update KC_KCDTB set YDSL=:ydsl, KYSL=:kysl where BMBM=:bm and CKBM='' and "
                                              "YPBM=:yp and SCPH=:order and RKPH=:rk"));
                w.bind(QStringLiteral("ydsl"), v.YDSL)
                    .bind(QStringLiteral("kysl"), v.KYSL)
                    .bind(QStringLiteral("bm"), run.department)
                    .bind(QStringLiteral("yp"), s.YPBM)
                    .bind(QStringLiteral("order"), order)
                    .bind(QStringLiteral("rk"), v.RKPH)
                    .exec();
            }
        }
        // The order line, whether or not its reservation row is there.
        const double moved = approve ? quantity : -quantity;
        o->YFSL = sum(o->YFSL, moved);
        o->WFSL = sum(o->WFSL, -moved);
        if (!run.stock.writes ||
            !run.stock.writes->set(orderRows, {order, o->NB}, {{db::Name("YFSL"), o->YFSL}, {db::Name("WFSL"), o->WFSL}})) {
            db::Query w(c, QStringLiteral("update XDD_MX set YFSL=:yfsl, WFSL=:wfsl where ID=:id and NB=:nb"));
            w.bind(QStringLiteral("yfsl"), o->YFSL)
                .bind(QStringLiteral("wfsl"), o->WFSL)
                .bind(QStringLiteral("id"), order)
                .bind(QStringLiteral("nb"), o->NB)
                .exec();
        }
    };
    // A customer whose row is gone refuses the posting rather than lose the receivable.
    k.partner = {QStringLiteral("DWBM"), QStringLiteral("客户"), QStringLiteral("YINSYE"), QStringLiteral("WJS")};
    // A member's consumption on the same read of the customer's row.
    k.partnerChange = [&](PostingRun& run, PartnerRow& partner) {
        const QVariantMap& h = run.header;
        const ConsumptionHeader consumption = ConsumptionOf(h);
        PostMemberConsumption(c, partner, consumption, approve, rules.pointsDecimals, rules.sessionDate);
    };
    k.finish = [&](PostingRun& run) {
        const QVariantMap& h = run.header;
        if (rules.automaticPrescription)
            rules.automaticPrescription(c, id, approve, prescription, text(h.value(QStringLiteral("LX"))));
        // Vouchers: only free ones are taken, and each number is its own bound value.
        const QStringList vouchers = VoucherNumbers(c, id);
        for (const QString& hm : vouchers) {
            db::Query v(c, approve ? QStringLiteral("update DJQ_MX set ID=:id, ZT=1 where HM=:hm and (ZT is null or ZT=0)")
                                   : QStringLiteral("update DJQ_MX set ID=null, ZT=0 where HM=:hm and ID=:id"));
            v.bind(QStringLiteral("id"), id).bind(QStringLiteral("hm"), hm).exec();
            if (approve && v.rowsAffected() < 1)
                throw PostingError(QStringLiteral("代金券编号(") + hm + QStringLiteral(")不存在或已使用！"));
        }
        // The linked prescription is used while an approved sale links it.
        const QString cfd = text(h.value(QStringLiteral("ID_CFD")));
        if (!cfd.isEmpty()) {
            db::Query p(c, approve ? QStringLiteral("update CFD_ZB set YY='T' where ID=:cfd")
                                   : QStringLiteral("update CFD_ZB set YY='F' where ID=:cfd and not exists (select 1 "
                                                    "from XSD_ZB where ID_CFD=:cfd and SH='T' and ID<>:id)"));
            p.bind(QStringLiteral("cfd"), cfd);
            if (!approve)
                p.bind(QStringLiteral("id"), id);
            p.exec();
        }
    };
    // Goods leave the row of the line's own batch: a batch derived from the note's number would name
    // a row that no stock-in ever filled.
    PostingSettings settings = rules;
    settings.automaticReceiptBatches = false;
    PostDocument(c, k, settings, id, approve);
}

}  // namespace sales
