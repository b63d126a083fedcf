/*
 * Supplies the steps for taking a prescription into a sale: queries that return plain maps and
 * values, small decisions on quantity and text, and writers that change the cached document. The
 * functions keep no state between calls, so the caller decides their order and passes one's result
 * to the next, as with the certificates that go into the header. Lookups answer with an empty
 * result when no row matches. The writers skip a column that the document's set does not have,
 * which lets sets with different columns use the same code.
 */
#include "PrescriptionRules.h"

#include "GoodsDocument.h"

#include "db/Db.h"
#include "db/RowSet.h"
#include "docs/LineAmounts.h"
#include "docs/Rounding.h"

#include <QRegularExpression>

namespace sales {

namespace {

QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

// Keys are upper-cased, so a lookup such as "YPBM" works whatever case the database reports for
// its columns. The row must exist; callers check the count first.
QVariantMap record(const RowSet& rows, int row)
{
    QVariantMap r;
    for (int c = 0; c < rows.columns().size(); ++c)
        r.insert(rows.columns()[c].name.toUpper(), rows.value(row, c));
    return r;
}

// Rounding comes before the text, so a sum like 0.1 + 0.2 does not show its binary remainder in a
// message.
QString number(double v) { return FloatToGeneralText(RoundChecked(nullptr, 6, QString(), v)); }

void put(RowSet& lines, int row, const QString& column, const QVariant& value)
{
    if (lines.columnIndex(column) >= 0)
        lines.setValue(row, column, value);
}

}  // namespace

// An exact comparison: blanks around the class, or an empty class, give false. The query in
// EphedrineBoughtToday holds the same text, so the two must change together.
bool IsEphedrineClass(const QString& specialClass) { return specialClass == QStringLiteral("含麻黄碱类复方制剂"); }

QList<PrescriptionLine> ReadPrescriptionLines(db::Connection& c, const QString& prescription)
{
    QList<PrescriptionLine> out;
    RowSet lines(c);
    lines.Open(QStringLiteral("select * from CFD_MX where ID=:id order by NB, XH"), {{QStringLiteral("id"), prescription}});
    // One set is reopened for each line, so the medicine's values are copied into a map before the
    // next Open replaces them.
    RowSet medicine(c);
    for (int r = 0; r < lines.count(); ++r) {
        PrescriptionLine item;
        item.line = record(lines, r);
        medicine.Open(QStringLiteral("select * from BM_YP where BM=:bm"), {{QStringLiteral("bm"), text(item.line.value(QStringLiteral("YPBM")))}});
        if (medicine.count() == 0)
            continue;
        item.medicine = record(medicine, 0);
        out.append(item);
    }
    return out;
}

// The class is taken from the sale line (M.TSFL), not from the medicine's present record. With no
// matching sale the sum is null, which becomes 0.
double EphedrineBoughtToday(db::Connection& c, const QString& idNumber, const QString& exceptSale)
{
    return db::scalar(c,
                      QStringLiteral("select sum(M.SL) from XSD_MX M join XSD_ZB Z on Z.ID=M.ID where Z.SH=:sh and "
                                     "Z.SFZH=:sfzh and M.TSFL=:tsfl and Z.ID<>:except and ") +
                          c.dialect().daysSince(QStringLiteral("Z.RQ")) + QStringLiteral("=0"),
                      {{QStringLiteral("sh"), QStringLiteral("T")},
                       {QStringLiteral("sfzh"), idNumber},
                       {QStringLiteral("tsfl"), QStringLiteral("含麻黄碱类复方制剂")},
                       // An empty text, not a null one: a null compares as unknown and keeps no row.
                       {QStringLiteral("except"), exceptSale.isEmpty() ? QStringLiteral("") : exceptSale}})
        .toDouble();
}

// Example with the limit of 2: buying 1 after 1 today totals 2 and gives an empty text. Buying 2
// after 1 totals 3, is refused, and the message says 1 may still be bought.
QString EphedrineLimitMessage(const QString& medicine, const QString& unit, double quantity, double boughtToday)
{
    const double total = quantity + boughtToday;
    // The rounded difference is compared, so a total that exceeds the limit only by a
    // floating-point remainder is not refused.
    if (RoundChecked(nullptr, 6, QString(), total - kEphedrineDailyLimit) <= 0)
        return {};
    QString m = u'[' + medicine + QStringLiteral("]属于含麻黄碱类复方制剂,每日限购") + number(kEphedrineDailyLimit) + unit +
                QStringLiteral("，实际购买") + number(total) + unit + QStringLiteral("。") + u'\r' +
                QStringLiteral("其中：本日购买") + number(boughtToday) + unit + QStringLiteral("，本次购买") + number(quantity) +
                unit + QStringLiteral("。") + u'\r';
    // What is left depends on earlier purchases alone, not on the quantity now asked for. It is 0
    // or negative once the limit is used up, which selects the other ending.
    const double left = RoundChecked(nullptr, 6, QString(), kEphedrineDailyLimit - boughtToday);
    m += left > 0 ? QStringLiteral("本次最多允许购买") + number(left) + unit + QStringLiteral("。")
                  : QStringLiteral("本日已不能再购买该药品。");
    return m;
}

QString EphedrineRegistrationNotice(const QString& medicine, const QString& unit)
{
    return u'[' + medicine + QStringLiteral("]属于含麻黄碱等特殊复方制剂，限购") + number(kEphedrineDailyLimit) + unit +
           QStringLiteral("。");
}

PrescriberCertificate FindPrescriberCertificate(db::Connection& c, const QString& name)
{
    PrescriberCertificate p;
    if (name.trimmed().isEmpty())
        return p;
    RowSet r(c);
    // Names need not be unique; ordering by BM before the limit makes the same employee come back
    // each time.
    r.Open(QStringLiteral("select SFZH, GJBM from BM_YG where MC=:mc order by BM") + c.dialect().limit(1),
           {{QStringLiteral("mc"), name.trimmed()}});
    if (r.count() > 0) {
        p.idNumber = text(r.value(0, QStringLiteral("SFZH")));
        p.nationalCode = text(r.value(0, QStringLiteral("GJBM")));
    }
    return p;
}

void WritePrescriptionHeader(GoodsDocument& sale, const QString& prescription, const PrescriptionBuyer& buyer,
                             const QString& defaultCustomer, const PrescriberCertificate& doctor,
                             const PrescriberCertificate& pharmacist)
{
    RowSet& h = sale.header();
    // Empty values are written too, so a field this prescription leaves blank does not keep the
    // text of one imported before.
    auto set = [&](const char* column, const QString& value) {
        if (h.columnIndex(QString::fromLatin1(column)) >= 0)
            sale.setHeaderValue(QString::fromLatin1(column), value);
    };
    set("DWBM", buyer.customer.trimmed().isEmpty() ? defaultCustomer : buyer.customer.trimmed());
    set("DWMC", buyer.name);
    set("LXDZ", buyer.address);
    set("LXDH", buyer.phone);
    set("SFZH", buyer.idNumber);
    set("ID_CFD", prescription);
    set("doctor_certtype", QStringLiteral("01"));
    set("doctor_certno", doctor.idNumber);
    set("doctor_certnumber", doctor.nationalCode);
    set("doctor_name", buyer.doctor);
    set("pharmacist_certtype", QStringLiteral("01"));
    set("pharmacist_certno", pharmacist.idNumber);
    set("pharmacist_certnumber", pharmacist.nationalCode);
    set("pharmacist_name", buyer.pharmacist);
    set("disease_code", buyer.diseaseCode);
    set("disease_name", buyer.diagnosis);
}

// An empty type does not contain the character, so such a line is not kept.
bool KeptOnImport(const QString& medicineType) { return medicineType.contains(QStringLiteral("非")); }

QStringList SplitTraceCodes(const QString& text)
{
    // A run of separators counts as one: "A1, B2  C3" gives three codes. A full-width comma does
    // not separate, and a repeated code stays in the list twice.
    static const QRegularExpression separators(QStringLiteral("[,\\s]+"));
    return text.split(separators, Qt::SkipEmptyParts);
}

// Example for a batch-costed medicine with 3 in the row and 5 wanted: one dose gives 3, two doses
// give 5. Without batch costing the answer is 5 either way, so the result can exceed what the row
// holds.
double ShareQuantity(double available, double wanted, bool batchCosted, double doses)
{
    if (available > wanted || !batchCosted || doses > 1)
        return wanted;
    return available;
}

// An empty map means no such row, so callers test for that before reading a column.
QVariantMap BookedTraceRow(db::Connection& c, const QString& code, const QString& department)
{
    RowSet r(c);
    r.Open(QStringLiteral("select * from JG_JGDTB where CODE=:code and BMBM=:bmbm and SH=:sh order by ZT desc") +
               c.dialect().limit(1),
           {{QStringLiteral("code"), code}, {QStringLiteral("bmbm"), department}, {QStringLiteral("sh"), QStringLiteral("T")}});
    return r.count() > 0 ? record(r, 0) : QVariantMap();
}

void RaiseByRatio(GoodsDocument& sale, double ratio, double wholeSaleDiscount, double defaultTaxRate, QWidget* owner)
{
    QList<int> rows;
    for (int r = 0; r < sale.lines().count(); ++r)
        rows.append(r);
    RaiseLinesByRatio(sale, rows, ratio, wholeSaleDiscount, defaultTaxRate, owner);
}

void RaiseLinesByRatio(GoodsDocument& doc, const QList<int>& rows, double ratio, double wholeSaleDiscount,
                       double defaultTaxRate, QWidget* owner)
{
    RowSet& lines = doc.lines();
    const LineSettings& settings = doc.context().lineSettings;
    QString basis = settings.SJ_GZFS.trimmed().toUpper();
    if (basis.isEmpty())
        basis = QStringLiteral("DJ");
    // Checked once before the loop: with an unknown price column no line is touched, rather than
    // lines being recalculated from an unraised price.
    if (lines.columnIndex(basis) < 0)
        return;
    for (const int r : rows) {
        if (r < 0 || r >= lines.count() || text(lines.value(r, QStringLiteral("YPBM"))).isEmpty())
            continue;
        // A price of 10 at ratio 15 becomes 11.5. The increase builds on the present price, so a
        // second call, or a row listed twice, raises it again: 100 at 10 gives 110, then 121.
        put(lines, r, basis, lines.value(r, basis).toDouble() * (1 + ratio / 100));
        const double discount = text(lines.value(r, QStringLiteral("DZ"))) == QLatin1String("T") ? wholeSaleDiscount : 100;
        // A line keeps its own tax rate; only one without a rate takes the set's.
        const double own = lines.value(r, QStringLiteral("RT")).toDouble();
        RowSetLineFields fields(lines, r);
        // The raised price has to be in the row by now, since the calculation works on that row
        // through fields.
        CalcPurchaseLine(owner, QStringLiteral("SJ"), fields, 1, discount, own > 0 ? own : defaultTaxRate, settings);
    }
}

}  // namespace sales
