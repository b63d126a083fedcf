// The till sale's medicine entry: the search with the department's stock, the dispensing checks
// (business scope, prescription class, insurance restriction, the buyer's real-name
// registration), where the medicine goes (its line added up, the current line, a line before a
// filled one), the fill, and the price and location routines the promotions reuse. Batch,
// warehouse and price are the sales rules' (ChooseSalesBatch, ChooseSalesPrice).
#include "XS_XSD_POSForm.h"
#include "TillLineRules.h"

#include "MedicineSearch.h"
#include "SalesLinePrice.h"

#include "base/Prompter.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "docs/DocumentHelpers.h"
#include "lists/Pickers.h"
#include "session/DMForm.h"
#include "ui/BLL_2.h"
#include "ui/WindowRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>

#include <memory>

namespace till {

namespace {

// Null and blank both come out as an empty string, so callers need only isEmpty().
QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

const QString kHint = QStringLiteral("提示：");

void put(RowSet& lines, int row, const QString& column, const QVariant& value)
{
    // A column the lines do not have is skipped silently, so fillLine can offer more fields than
    // the set holds.
    if (lines.columnIndex(column) >= 0)
        lines.setValue(row, column, value);
}

// The line of the serial: the totals' promotions put gift and component lines before it.
int lineOfSerial(const RowSet& lines, quint64 serial, int row)
{
    // A line at row 2 that gets one gift line before it is found at row 3 by its serial; a serial
    // no longer present gives back the row passed in.
    for (int r = 0; r < lines.count(); ++r)
        if (lines.rowSerial(r) == serial)
            return r;
    return row;
}

}  // namespace

// Searches, lets the cashier choose, checks, places and fills, in that order: no line is written
// here before medicineAllowed has agreed. True only when a line was added up or filled. The mode
// decides, among other things, the lookup (1, 4 and 6 exact, 5 by trace code, the others a search)
// and, through PlaceEntry, where the medicine goes.
bool TTillSaleFrame::InputYP(const QString& code, int mode, const QString& batch, const QString& receiptBatch)
{
    // Cleared first, so an early return leaves -1 and only a finished entry names its line.
    filledLine_ = -1;
    const QString c = code.trimmed();
    if (c.isEmpty() || !doc_->isOpen() || doc_->approved())
        return false;
    if (WarnIfEmpty(this, text(doc_->headerValue(QStringLiteral("BMBM"))), QStringLiteral("部门"))) {
        cbBM->setFocus();
        return false;
    }
    // A refused typed code puts the cashier back into the code cell.
    auto refuse = [this, mode] {
        // Only mode 2 moves the cursor; with no current line (-1) it goes to row 0.
        if (mode == 2)
            setCurrentLine(std::max(0, currentLine()), QStringLiteral("YPBM"));
        return false;
    };

    MedicineSearch search;
    search.code = c;
    search.lookup = mode == 1 || mode == 4 || mode == 6 ? MedicineLookup::Exact
                    : mode == 5                        ? MedicineLookup::Trace
                                                       : MedicineLookup::Search;
    search.gtinBegins = true;
    search.barcodeOnly = (mode == 2 || mode == 3) && CheckBox_SearchFast->isChecked();
    search.stockDept = StockDept;
    // Both stock filters are switched together: on when ALLOW_FKC is off, off when it is on.
    search.freeStockOnly = search.inStockOnly = !dm_.Settings.ALLOW_FKC;
    RowSet drugs(dm_.MainConnection);
    OpenMedicineSearch(dm_.MainConnection, drugs, search);
    if (drugs.count() == 0) {
        MsgBox(this, QStringLiteral("无符合条件的药品(") + c + QStringLiteral(")！"), kHint, mb::IconWarning);
        return refuse();
    }
    int d = 0;
    // A true return from the picker ends the entry, as does a negative index; otherwise d is the
    // match everything below works on.
    if (PickFromDrugMatches(dm_, drugs, PriceField, d) || d < 0)
        return refuse();
    // The keys are upper-cased because the map is case-sensitive and the lookups here, in
    // medicineAllowed and in fillLine ask mostly for upper-case names.
    QVariantMap medicine;
    for (int col = 0; col < drugs.columns().size(); ++col)
        medicine.insert(drugs.columns()[col].name.toUpper(), drugs.value(d, col));
    if (!medicineAllowed(medicine))
        return refuse();

    RowSet& lines = doc_->lines();
    const QString drug = text(medicine.value(QStringLiteral("BM")));
    // The trace code a trace-code entry books: the one typed or scanned last (a code without a
    // stock record is its own).
    const QString traceCode = mode != 5 && mode != 6 ? QString()
                              : !CurrentTraceCode.isEmpty() ? CurrentTraceCode
                              : mode == 5                   ? c
                                                            : QString();
    // Kept to notice after the fill whether the number of lines has changed.
    const int before = lines.count();
    const EntryPlace place = PlaceEntry(lines, currentLine(), mode, state_.options.addToLine, drug, batch, receiptBatch);
    if (place.action == EntryPlace::AddUp) {
        // One more of what the line holds; a trace code is booked on it, nothing else changes.
        const quint64 serial = lines.rowSerial(place.row);
        // XS 2 becomes 3, an empty XS becomes 1. The recalculation that follows may put lines
        // before this one, so the row is looked up again by its serial before the trace code and
        // the cursor use it.
        lines.setValue(place.row, QStringLiteral("XS"), lines.value(place.row, QStringLiteral("XS")).toDouble() + 1);
        lineFieldChanged(place.row, QStringLiteral("XS"));
        const int row = lineOfSerial(lines, serial, place.row);
        if (!traceCode.isEmpty())
            bookTraceCode(row, doc_->side(doc_->sideCount() - 1), traceCode, QStringLiteral("2"), stockDepartment());
        filledLine_ = row;
        setCurrentLine(row);
        lineUpdated(row);
        return true;
    }
    int row = place.action == EntryPlace::Current ? place.row
              : place.action == EntryPlace::Insert ? doc_->InsertLine(place.row)
                                                   : doc_->AppendLine();
    // No line was given: nothing is filled, and recalculation has not been switched off yet.
    if (row < 0)
        return false;
    const quint64 serial = lines.rowSerial(row);

    // Recalculation stays off while medicine, gift scheme, batch and price are written one after
    // another, so it does not work on a half-filled line. It must be on again before lineUpdated,
    // and no return may come in between.
    doc_->calcEnabled = false;
    fillLine(row, medicine);
    takeGiftScheme(row, drug);
    const sales::SalesMedicine chosen = sales::SalesMedicine::FromRow(drugs, d);
    sales::SalesBatchContext b;
    b.stockDept = StockDept;
    // The time is cut to midnight, so entries made on one day hand the same date to the batch
    // choice.
    b.documentDate = QDateTime(DateRQ->date(), QTime(0, 0));
    b.batch = batch;
    b.receiptBatch = receiptBatch;
    b.deptWarehouse = DefaultWarehouse;
    b.deptWarehouseName = DefaultWarehouseName;
    b.lastWarehouse = LastWarehouse;
    b.lastWarehouseName = LastWarehouseName;
    b.owner = this;
    b.pickerKind = QStringLiteral("XSD_POS");
    // The batch choice comes before warehouseWritten, which follows up the warehouse it wrote, and
    // the price comes last, on a line that already has its batch.
    sales::ChooseSalesBatch(dm_, *doc_, row, chosen, b);
    warehouseWritten(row);
    choosePrice(row, chosen);
    row = lineOfSerial(lines, serial, row);
    doc_->calcEnabled = true;
    filledLine_ = row;
    // Filling the current line leaves the count as it was; the reset and the cursor move are for
    // lines that were inserted, appended or brought along.
    if (lines.count() != before) {
        linesReset();
        setCurrentLine(row);
    }
    lineUpdated(row);
    WarnIncompatibility(row);
    if (!traceCode.isEmpty())
        bookTraceCode(row, doc_->side(doc_->sideCount() - 1), traceCode, QStringLiteral("2"), stockDepartment());
    return true;
}

// Judges scope, prescription class, insurance notice and registration in this order, and the first
// refusal ends it, so the registration window opens only for a medicine that has passed the rest.
// An accepted registration is written to the header at once, before the medicine has its line.
bool TTillSaleFrame::medicineAllowed(const QVariantMap& m)
{
    auto field = [&m](const char* name) { return text(m.value(QString::fromLatin1(name))); };
    const QString scope = field("JYFL");
    // An empty scope on either side lets the medicine pass; otherwise its class must occur
    // literally within the customer's scope text.
    if (!scope.isEmpty() && !CustomerScope.isEmpty() && !CustomerScope.contains(scope)) {
        MsgBox(this, QStringLiteral("该药品不属于当前客户的经营范围！"), kHint, mb::IconWarning);
        return false;
    }
    const QString type = field("YPLX");
    // These two classes only inform and the entry goes on. The refusal further down compares with
    // the plain class name, which neither of them equals.
    if (type == QStringLiteral("单轨制处方药"))
        MsgBox(this, QStringLiteral("此药为单轨制处方药，必须凭处方销售！"), kHint, mb::IconInformation);
    else if (type == QStringLiteral("双轨制处方药"))
        MsgBox(this, QStringLiteral("此药为双轨制处方药，请凭处方或在执业药师指导下使用！"), kHint, mb::IconInformation);
    if (dm_.Settings.CF_NEED && type == QStringLiteral("处方药") && PrescriptionId.trimmed().isEmpty()) {
        MsgBox(this, QStringLiteral("该药为处方药,必须凭处方才可调配、购买和使用！"), kHint, mb::IconWarning);
        return false;
    }
    insuranceNotice(m);

    const QString special = field("TSFL");
    // One ID number serves the whole sale: once SFZH is filled, later medicines of these classes
    // open no window.
    if (!NeedsRealNameRegistration(special) || !text(doc_->headerValue(QStringLiteral("SFZH"))).isEmpty())
        return true;
    // Without its registration window the medicine is not sold, and the cashier is told why.
    if (!WindowRegistry::Require(QStringLiteral("TFormXS_InputSFZH"), kRegistrationWindow, this))
        return false;
    const QString notice =
        RegistrationNotice(field("MC"), special, m.value(QStringLiteral("XGSL")).toDouble(), field("JLDW"));
    const QString registrationMode = IsEphedrineClass(special) ? QStringLiteral("1") : QStringLiteral("2");
    // The window gets DWBM, the mode and the notice in this order. The pointer destroys it on
    // every way out, so windows do not pile up under their parent; the answers must be read before
    // that.
    std::unique_ptr<QWidget> w(WindowRegistry::Create(QStringLiteral("TFormXS_InputSFZH"), this,
                                                      {text(doc_->headerValue(QStringLiteral("DWBM"))), registrationMode, notice}));
    auto* dialog = qobject_cast<QDialog*>(w.get());
    // Accepting the window with a blank DWMC counts as a refusal.
    if (!dialog || dialog->exec() != QDialog::Accepted || dialog->property("DWMC").toString().trimmed().isEmpty())
        return false;
    // The registration's answers are the header's columns of the same names.
    for (const char* c : {"DWMC", "SFZH", "LXDH", "LXDZ", "purpose", "temperature", "test_name", "test_result", "test_date"})
        if (doc_->header().columnIndex(QString::fromLatin1(c)) >= 0)
            doc_->setHeaderValue(QString::fromLatin1(c), dialog->property(c));
    showHeader();
    return true;
}

void TTillSaleFrame::insuranceNotice(const QVariantMap& m)
{
    const SystemSettings& s = dm_.Settings;
    const QString userType = s.YB_UserType.trimmed().isEmpty() ? QStringLiteral("0") : s.YB_UserType.trimmed();
    // The notice needs all three: this platform, user type 0 (a blank setting reads as 0) and a B
    // among the trade types.
    if (s.InsuranceVendor != QStringLiteral("中国医疗保障信息平台") || userType != QLatin1String("0") ||
        !s.YB_TradeType.contains(u'B'))
        return;
    db::Connection& c = dm_.MainConnection;
    QString sql;
    try {
        // Table and column names are resolved against the connection and quoted for its dialect;
        // the medicine's code goes in as a parameter, not as text.
        const db::Name t = db::Name::table(c, QStringLiteral("YB_YPXX"));
        const db::Name note = db::Name::column(c, t, QStringLiteral("BZ"));
        const db::Name code = db::Name::column(c, t, QStringLiteral("YbCode"));
        const db::Dialect& dialect = c.dialect();
        sql = QStringLiteral("SELECT ") + note.sql(dialect) + QStringLiteral(" FROM ") + t.sql(dialect) +
              QStringLiteral(" WHERE ") + code.sql(dialect) + QStringLiteral("=:code");
    } catch (const db::DbError&) {
        return;  // the set has no insurance catalogue
    }
    const QString restriction = text(db::scalar(c, sql, {{QStringLiteral("code"), text(m.value(QStringLiteral("YBBM")))}}));
    if (!restriction.isEmpty())
        MsgBox(this, QStringLiteral("当前药品的限制类型是:") + restriction, kHint, mb::IconWarning);
}

void TTillSaleFrame::fillLine(int row, const QVariantMap& m)
{
    RowSet& lines = doc_->lines();
    // Left is the line's column, right the search result's. A field the search did not return
    // arrives as an empty value, so a line filled again does not keep the former medicine's.
    static const std::pair<const char*, const char*> copied[] = {
        {"YPBM", "BM"},     {"YPTM", "TM"},     {"YPMC", "MC"},     {"YPGG", "GG"},     {"JXMC", "JXMC"},
        {"CDMC", "CDMC"},   {"SCCJ", "SCCJ"},   {"PZWH", "PZWH"},   {"SSXK", "SSXK"},   {"YXQX", "YXQX"},
        {"JXQX", "JXQX"},   {"JLDW", "JLDW"},   {"MJSL", "MJSL"},   {"JFGZ", "JFGZ"},   {"XGSL", "XGSL"},
        {"XGTS", "XGTS"},   {"YXFL", "YXFL"},   {"TSFL", "TSFL"},   {"YPLX", "YPLX"},   {"YBBM", "YBBM"},
        {"JYBLBJ", "JYBLBJ"}, {"KB", "KB_FLAG"}, {"CL", "CL_FLAG"}, {"JF", "JF_FLAG"},  {"ZP", "ZP_FLAG"},
        {"DZ", "DZ_FLAG"},  {"CB", "CB_FLAG"},  {"JG", "JG_FLAG"},
    };
    for (const auto& [to, from] : copied)
        put(lines, row, QString::fromLatin1(to), m.value(QString::fromLatin1(from)));
    // The department's stock of the medicine, as the search summed it.
    put(lines, row, QStringLiteral("KCSL"), m.value(QStringLiteral("SL")).toDouble());
}

void TTillSaleFrame::WarnIncompatibility(int row) { checkIncompatible(row); }

// Works on a copy of the line: LoadLastSalePrice gets that record as well as the header's, and
// what differs in it afterwards is carried back to the line. 0 without an open sale or a current
// line.
double TTillSaleFrame::LastSalePrice()
{
    const int row = currentLine();
    if (!doc_->isOpen() || row < 0)
        return 0;
    QVariantMap line = lineRecord(row);
    const double price = LoadLastSalePrice(dm_, doc_->headerRecord(), line);
    // Only differing values are written, so untouched columns fire no change handlers.
    for (auto it = line.cbegin(); it != line.cend(); ++it)
        if (doc_->lines().columnIndex(it.key()) >= 0 && doc_->lines().value(row, it.key()) != it.value())
            doc_->lines().setValue(row, it.key(), it.value());
    return price;
}

// Asks for the current line's medicine on the picker's day, not the server's; 0 when there is no
// line to ask for.
double TTillSaleFrame::PromotionPrice()
{
    const int row = currentLine();
    if (!doc_->isOpen() || row < 0)
        return 0;
    return GetPromotionPrice(dm_, StockDept, text(doc_->lines().value(row, QStringLiteral("YPBM"))), PriceField,
                             DateRQ->date());
}

// The fallback is returned directly when there is no current line, and is otherwise handed on to
// GetDeptPrice.
double TTillSaleFrame::DeptPrice(const QString& column, double fallback)
{
    const int row = currentLine();
    if (!doc_->isOpen() || row < 0)
        return fallback;
    return GetDeptPrice(dm_, StockDept, text(doc_->lines().value(row, QStringLiteral("YPBM"))), column, fallback);
}

// Without a current line the location comes back as it was given.
QString TTillSaleFrame::LineLocation(const QString& current, int mode)
{
    const int row = currentLine();
    if (!doc_->isOpen() || row < 0)
        return current;
    return GetLineLocation(row, current, mode);
}

}  // namespace till
