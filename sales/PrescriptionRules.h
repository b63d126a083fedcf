// A prescription taken into a sale (the till's or the delivery note's), without a window: its lines
// with their medicines, the daily limit of ephedrine-type preparations per buyer, the prescribers'
// certificates, the header it writes, which sale lines it keeps, how much of a stock row a line
// takes, the booked-in row of a trace code and the prescription's increase over the lines. The
// windows ask, pick and enter medicines; these only read the set and write the cached document.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class GoodsDocument;
class QWidget;

namespace db {
class Connection;
}

namespace sales {

// What a buyer may take of the ephedrine-type class per identity number and day.
inline constexpr double kEphedrineDailyLimit = 2;
// A medicine of that class, by its special class (BM_YP TSFL).
bool IsEphedrineClass(const QString& specialClass);

// A line of the prescription (CFD_MX) and its medicine's BM_YP row, both by upper-case column.
struct PrescriptionLine {
    QVariantMap line;
    QVariantMap medicine;
};
// The lines in NB order; a line whose medicine is not in BM_YP is left out.
QList<PrescriptionLine> ReadPrescriptionLines(db::Connection& c, const QString& prescription);

// The quantity (SL) of the ephedrine class sold today (the server's day) on approved sales to the
// identity number, but for the sale exceptSale (one being approved is claimed already).
double EphedrineBoughtToday(db::Connection& c, const QString& idNumber, const QString& exceptSale = {});
// The refusal when today's quantity and this one together pass the daily limit; empty otherwise.
QString EphedrineLimitMessage(const QString& medicine, const QString& unit, double quantity, double boughtToday);
// The notice of the buyer's registration for such a medicine.
QString EphedrineRegistrationNotice(const QString& medicine, const QString& unit);

// The buyer and prescribers a prescription brings into the sale.
struct PrescriptionBuyer {
    QString customer, name, idNumber, address, phone, doctor, pharmacist, diseaseCode, diagnosis;
};
// An employee's identity number (SFZH) and national practising code (GJBM), found by name; empty
// for a name nobody has (or no name).
struct PrescriberCertificate {
    QString idNumber, nationalCode;
};
PrescriberCertificate FindPrescriberCertificate(db::Connection& c, const QString& name);
// The sale's buyer, prescription number, prescribers (certificate type "01") and disease; a
// prescription without a customer sells to the default customer.
void WritePrescriptionHeader(GoodsDocument& sale, const QString& prescription, const PrescriptionBuyer& buyer,
                             const QString& defaultCustomer, const PrescriberCertificate& doctor,
                             const PrescriberCertificate& pharmacist);

// A sale line the import keeps: a non-prescription medicine (its YPLX holds "非").
bool KeptOnImport(const QString& medicineType);

// The codes of a prescription line's trace_codes (commas and blanks separate).
QStringList SplitTraceCodes(const QString& text);

// What one stock row of 'available' gives a line of the quantity per dose still wanted: all of it,
// unless a batch-costed medicine at one dose finds less in the row, which then gives the row.
double ShareQuantity(double available, double wanted, bool batchCosted, double doses);

// The booked-in JG_JGDTB row of a trace code in the department (approved, the highest ZT first),
// by upper-case column; empty when none.
QVariantMap BookedTraceRow(db::Connection& c, const QString& code, const QString& department);

// The prescription's increase over every line with a medicine: the sale price column (SJ_GZFS,
// "DJ" when empty) times 1 + ratio/100, then the line re-priced from it with the discount
// (wholeSaleDiscount on a line that takes one, else 100) and a tax rate (the line's own, else
// defaultTaxRate). The guard is the caller's.
void RaiseByRatio(GoodsDocument& sale, double ratio, double wholeSaleDiscount, double defaultTaxRate, QWidget* owner);
// The same over the given lines only (a line without a medicine is skipped).
void RaiseLinesByRatio(GoodsDocument& doc, const QList<int>& rows, double ratio, double wholeSaleDiscount,
                       double defaultTaxRate, QWidget* owner);

}  // namespace sales
