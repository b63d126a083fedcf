/*
 * Keeps the prescription made from a delivery note in step with the note's approval, all through
 * the caller's connection. post is the entry: a reversal only deletes, while an approval checks
 * its conditions, reads the note, settles the defaults, removes an earlier made prescription,
 * picks a number and copies customer and lines. It ends by writing the number and a content text
 * back to the note, so each names the other through ID_CFD and ID_XSD. No transaction is begun or
 * committed here, so a throw halfway relies on the caller's rollback. Only the defaults outlive a
 * call.
 */
#include "AutoPrescription.h"

#include "db/Db.h"
#include "docs/Balances.h"
#include "docs/Rounding.h"

#include <QDateTime>

namespace sales {

// A const at namespace scope is private to its file by default; the extern declaration in the
// header is what lets other files link to this text.
const QString kNoPrescriptionDefault = QStringLiteral(
    "没有设置与自动生成的<<处方单>>相关的默认值。请在<<处方单>>窗口中通过点击【设为默认】按钮来设置");

namespace {

const QString kRetail = QStringLiteral("零售");
// CFD_ZB.ID, and XSD_ZB.NR.
constexpr int kNumberWidth = 30;
constexpr int kContentWidth = 250;

QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }
// A text cut to its column, so a long customer field or note still approves on PostgreSQL.
QString cut(const QString& s, int width) { return s.left(width); }
// A missing or unreadable date becomes a null that still has the date-time type, so the parameter
// is bound with the column's kind of value.
QVariant dateOf(const QVariant& v)
{
    const QDateTime d = db::toDateTime(v);
    return d.isValid() ? QVariant(d) : QVariant(QMetaType(QMetaType::QDateTime));
}

bool exists(db::Connection& c, const QString& id)
{
    db::Query q(c, QStringLiteral("select 1 from CFD_ZB where ID=:id"));
    q.bind(QStringLiteral("id"), id).exec();
    return q.next();
}

// The note's number when no prescription holds it, else the first free "number-n".
QString freeNumber(db::Connection& c, const QString& note)
{
    if (!exists(c, note))
        return note;
    // The note's number is cut, not the finished candidate. For a 30-character number and n = 10
    // the suffix "-10" leaves 27 characters of it. Cutting the whole instead would drop the suffix
    // and give the taken number again each time, so the loop would not end.
    for (int n = 1;; ++n) {
        const QString suffix = QStringLiteral("-") + QString::number(n);
        const QString candidate = note.left(kNumberWidth - int(suffix.size())) + suffix;
        if (!exists(c, candidate))
            return candidate;
    }
}

// Lines go before headers, because they are found through the header's ID_XSD; with the header
// gone first they would stay behind. A note without a made prescription simply matches no rows.
void deleteMade(db::Connection& c, const QString& note)
{
    db::Query lines(c, QStringLiteral("delete from CFD_MX where ID in (select ID from CFD_ZB where ID_XSD=:note)"));
    lines.bind(QStringLiteral("note"), note).exec();
    db::Query header(c, QStringLiteral("delete from CFD_ZB where ID_XSD=:note"));
    header.bind(QStringLiteral("note"), note).exec();
}

}  // namespace

QString CutNoteContent(const QString& content) { return cut(content, kContentWidth); }

// The callback is kept and called later, during a posting, so whatever it captures must live as
// long as this object. An empty function counts as having no default.
AutomaticPrescription::AutomaticPrescription(std::function<QString()> defaultId) : defaultId_(std::move(defaultId)) {}

const PrescriptionDefaults& AutomaticPrescription::readDefaults(db::Connection& c)
{
    // A default without a source is read again, until one has it.
    if (defaults_ && !defaults_->CFLY.isEmpty())
        return *defaults_;
    const QString id = defaultId_ ? defaultId_().trimmed() : QString();
    db::Query q(c, QStringLiteral("select CFLY, CFLX, CFYS, TPRY, SFYS, GJBM from CFD_ZB where ID=:id"));
    q.bind(QStringLiteral("id"), id).exec();
    // An empty number is refused even if the query could match a row. The throw comes before the
    // assignment below, so defaults held from an earlier read stay as they were.
    if (id.isEmpty() || !q.next())
        throw PostingError(kNoPrescriptionDefault);
    defaults_ = PrescriptionDefaults{text(q.value(0)), text(q.value(1)), text(q.value(2)), text(q.value(3)),
                                     text(q.value(4)), text(q.value(5))};
    return *defaults_;
}

void AutomaticPrescription::post(db::Connection& c, const QString& note, bool approve, bool enabled,
                                 bool prescription, const QString& saleType)
{
    // The reversal comes before the option checks: a prescription made while the option was on
    // must still go if it has been switched off since.
    if (!approve) {
        deleteMade(c, note);
        return;
    }
    if (!enabled || !prescription || saleType.trimmed() != kRetail)
        return;
    db::Query h(c, QStringLiteral("select RQ, DWBM, BMBM, BMMC, ZDR, ID_CFD from XSD_ZB where ID=:id"));
    h.bind(QStringLiteral("id"), note).exec();
    if (!h.next())
        throw PostingError(QStringLiteral("单据已被其他用户修改或删除。"));
    const QVariant RQ = dateOf(h.value(0));
    const QString customer = text(h.value(1));
    // A chosen prescription (one not made from this note) stays the note's.
    const QString linked = text(h.value(5));
    if (!linked.isEmpty()) {
        // Example: ID_CFD names P1. If P1's ID_XSD is empty or another note, P1 was chosen and the
        // routine stops, before any default is needed. If it is this note, P1 is made anew. If P1
        // no longer exists, a new one is made.
        db::Query p(c, QStringLiteral("select ID_XSD from CFD_ZB where ID=:id"));
        p.bind(QStringLiteral("id"), linked).exec();
        if (p.next() && text(p.value(0)) != note)
            return;
    }
    // Read before the deletion, so a missing default throws while nothing has been changed yet.
    const PrescriptionDefaults& d = readDefaults(c);
    // A leftover of an earlier approval goes first; nothing else is touched.
    deleteMade(c, note);
    // Picked after the deletion: the earlier made prescription may hold the note's own number,
    // which is free again only now. The other order would move each new approval on to a "-n"
    // number.
    const QString number = freeNumber(c, note);

    QString MC, XB, SR, DZ, DH, SJ, SFZ;
    db::Query w(c, QStringLiteral("select MC, XB, SR, DZ, DH, SJ, SFZ from BM_WLDW where BM=:bm"));
    w.bind(QStringLiteral("bm"), customer).exec();
    // A customer without a BM_WLDW row is no error; the prescription is then made with these texts
    // empty.
    if (w.next()) {
        MC = text(w.value(0));
        XB = text(w.value(1));
        SR = text(w.value(2));
        DZ = text(w.value(3));
        DH = text(w.value(4));
        SJ = text(w.value(5));
        SFZ = text(w.value(6));
    }
    db::Query insert(c, QStringLiteral(
                            "insert into CFD_ZB (ID, RQ, BM, XM, XB, SR, DZ, DH, SFZH, CFLY, CFLX, CFYS, SFYS, TPRY, SFRQ, "
                            "SFZT, SH, YJ, YY, BMBM, BMMC, ZDR, ID_XSD, GJBM) values (:id, :rq, :bm, :xm, :xb, :sr, :dz, :dh, "
                            ":sfzh, :cfly, :cflx, :cfys, :sfys, :tpry, :sfrq, :sfzt, :sh, :yj, :yy, :bmbm, :bmmc, :zdr, "
                            ":note, :gjbm)"));
    // Customer texts are cut to fixed widths, while the defaults go in as read. DH and SJ share
    // one column, joined by a blank: "021" and "139" give "021 139".
    insert.bind(QStringLiteral("id"), number)
        .bind(QStringLiteral("rq"), RQ)
        .bind(QStringLiteral("bm"), customer)
        .bind(QStringLiteral("xm"), cut(MC, 50))
        .bind(QStringLiteral("xb"), cut(XB, 2))
        .bind(QStringLiteral("sr"), cut(SR, 10))
        .bind(QStringLiteral("dz"), cut(DZ, 255))
        .bind(QStringLiteral("dh"), cut(DH + QStringLiteral(" ") + SJ, 50))
        .bind(QStringLiteral("sfzh"), cut(SFZ, 50))
        .bind(QStringLiteral("cfly"), d.CFLY)
        .bind(QStringLiteral("cflx"), d.CFLX)
        .bind(QStringLiteral("cfys"), d.CFYS)
        .bind(QStringLiteral("sfys"), d.SFYS)
        .bind(QStringLiteral("tpry"), d.TPRY)
        .bind(QStringLiteral("sfrq"), RQ)
        .bind(QStringLiteral("sfzt"), QStringLiteral("4"))
        .bind(QStringLiteral("sh"), QStringLiteral("T"))
        .bind(QStringLiteral("yj"), QStringLiteral("F"))
        .bind(QStringLiteral("yy"), QStringLiteral("T"))
        .bind(QStringLiteral("bmbm"), text(h.value(2)))
        .bind(QStringLiteral("bmmc"), text(h.value(3)))
        .bind(QStringLiteral("zdr"), text(h.value(4)))
        .bind(QStringLiteral("note"), note)
        .bind(QStringLiteral("gjbm"), nationalCode_ ? QVariant(d.GJBM) : QVariant(QMetaType(QMetaType::QString)))
        .exec();
    // Every line of the note, prescription medicine or not, in one statement; a line without an
    // order number takes its inner one (XH is part of the prescription line's key).
    db::Query lines(c, QStringLiteral("insert into CFD_MX (ID, XH, NB, YPBM, YPMC, YPGG, JXMC, CDMC, SCCJ, JLDW, ZL) "
                                      "select :cfd, coalesce(XH, NB), NB, YPBM, YPMC, YPGG, JXMC, CDMC, SCCJ, JLDW, SL from XSD_MX "
                                      "where ID=:id"));
    // The lines carry the prescription's number, which differs from the note's when that one was
    // taken.
    lines.bind(QStringLiteral("cfd"), number).bind(QStringLiteral("id"), note).exec();

    QStringList content;
    // Read in NB order, so when the joined text is too long it is the last lines that are lost.
    // The cut may fall inside an item.
    db::Query l(c, QStringLiteral("select YPMC, SL, JLDW, SCPH, YXQZ from XSD_MX where ID=:id order by NB"));
    l.bind(QStringLiteral("id"), note).exec();
    while (l.next()) {
        // The day alone: a local date-time per line would have the C library look at the zone file
        // several times each.
        const QDate expiry = db::toDate(l.value(4));
        content << text(l.value(0)) + QStringLiteral(" ") + FloatToGeneralText(l.value(1).toDouble()) +
                       text(l.value(2)) + QStringLiteral(" ") + text(l.value(3)) + QStringLiteral(" ") +
                       (expiry.isValid() ? expiry.toString(QStringLiteral("yyyy-MM-dd")) : QString());
    }
    db::Query n(c, QStringLiteral("update XSD_ZB set NR=:nr, ID_CFD=:cfd where ID=:id"));
    n.bind(QStringLiteral("nr"), CutNoteContent(content.join(QLatin1Char(';'))))
        .bind(QStringLiteral("cfd"), number)
        .bind(QStringLiteral("id"), note)
        .exec();
}

}  // namespace sales
