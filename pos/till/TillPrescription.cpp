// The till sale's prescription: the 处方 button (the prescription of an approved sale, else the
// picker and the import), the import itself (LoadCFD) and the sale started from a clinic
// prescription. The rules without a window are sales' (PrescriptionRules).
#include "XS_XSD_POSForm.h"
#include "TillLineRules.h"

#include "SalesBatchAllocation.h"

#include "base/Prompter.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "docs/DocumentHelpers.h"
#include "docs/LineAmounts.h"
#include "docs/Numbering.h"
#include "docs/Rounding.h"
#include "lists/Pickers.h"
#include "net/ApiService.h"
#include "session/DMForm.h"
#include "ui/BLL_2.h"
#include "ui/DataGrid.h"
#include "ui/WindowRegistry.h"

#include <QComboBox>
#include <QDialog>
#include <QScopeGuard>
#include <QTableView>

#include <memory>
#include <utility>

namespace till {

namespace {

// Null and blank values both come back as an empty string, so callers test isEmpty() and need no
// separate null check.
QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

// A column the set lacks is skipped, so the import can offer its full list of values to a line set
// that holds only some of them.
void put(RowSet& lines, int row, const QString& column, const QVariant& value)
{
    if (lines.columnIndex(column) >= 0)
        lines.setValue(row, column, value);
}

// The sale price column of the set (SJ_GZFS), "DJ" when none is named.
QString priceBasis(const LineSettings& settings)
{
    // Upper-cased because the result is used as a column name and compared with "DJ" and "DJ_HS"
    // in priceImportedLine.
    const QString basis = settings.SJ_GZFS.trimmed().toUpper();
    return basis.isEmpty() ? QStringLiteral("DJ") : basis;
}

// The sale's whole-sale discount (ZDZK), 100 when it has none.
double wholeSaleDiscount(GoodsDocument& sale)
{
    // Only a missing column or a null counts as no discount. A stored 0 is returned as 0, and a
    // stored 90 as 90.
    const QVariant v = sale.header().columnIndex(QStringLiteral("ZDZK")) >= 0 ? sale.headerValue(QStringLiteral("ZDZK")) : QVariant();
    return v.isNull() ? 100 : v.toDouble();
}

}  // namespace

// An approved sale only gets its prescription shown and is left as it is. An open one gets a new
// link from the picker, and its lines are replaced by LoadCFD when a prescription was chosen.
void TTillSaleFrame::tbCFClick()
{
    if (!doc_->isOpen())
        return;
    RowSet pairs(dm_.MainConnection);
    LoadIncompatiblePairs(dm_.MainConnection, pairs);
    if (doc_->approved()) {
        Pickers::Request request;
        request.args = {{QStringLiteral("MemberCode"), QString()},
                        {QStringLiteral("ID"), PrescriptionId},
                        {QStringLiteral("Mode"), 0}};
        request.rows = &pairs;
        Pickers::Run(PrescriptionWindowClass(dm_), request);
        return;
    }
    // The window's entries go into the header first, because the department check and the picker
    // below read BMBM and DWBM from there.
    writeHeader();
    if (WarnIfEmpty(this, text(doc_->headerValue(QStringLiteral("BMBM"))), QStringLiteral("部门"))) {
        cbBM->setFocus();
        return;
    }
    // Whatever the picker ends with is the sale's link: nothing chosen drops it.
    PrescriptionChoice choice;
    ChoosePrescription(&pairs, text(doc_->headerValue(QStringLiteral("DWBM"))), choice);
    // The link, its ratio and the two Rx numbers are replaced together and before the empty check,
    // so none of them survives from an earlier choice. LoadCFD takes PrescriptionId and
    // PrescriptionBL from these members, not from its argument.
    PrescriptionId = choice.ChosenID;
    PrescriptionBL = choice.ChosenBL;
    HiRxNo = choice.HiRxNo;
    RxCheckBizSn = choice.RxCheckBizSn;
    if (PrescriptionId.isEmpty())
        return;
    LoadCFD({choice.ChosenMemberCode, choice.ChosenName, choice.ChosenIdNumber, choice.ChosenAddress,
             choice.ChosenPhone, choice.ChosenDoctor, choice.ChosenPharmacist, choice.ChosenDiseaseCode,
             choice.ChosenDiagnosis});
}

// The caller must have set PrescriptionId beforehand, since LoadCFD does nothing while it is
// empty. The map supplies only the buyer, the two signers and the diagnosis.
void TTillSaleFrame::LoadPrescription(const QVariantMap& prescription)
{
    // A key missing from the map yields an empty string. The values below fill PrescriptionBuyer
    // by position, so their order must follow its fields.
    auto value = [&prescription](const char* column) { return text(prescription.value(QString::fromLatin1(column))); };
    LoadCFD({value("BM"), value("XM"), value("SFZH"), value("DZ"), value("DH"), value("CFYS"), value("SFYS"),
             value("JBBM"), value("ZDJG")});
}

// Fills the buyer's name, ID number and phone from the registration window, both in the caller's
// structure and in the sale's header. Returns false with both untouched when the window is
// unavailable or not accepted.
bool TTillSaleFrame::registerBuyer(const QString& notice, sales::PrescriptionBuyer& buyer)
{
    // Without its registration window the medicine is not sold, and the cashier is told why.
    if (!WindowRegistry::Require(QStringLiteral("TFormXS_InputSFZH"), kRegistrationWindow, this))
        return false;
    std::unique_ptr<QWidget> w(WindowRegistry::Create(QStringLiteral("TFormXS_InputSFZH"), this,
                                                      {text(doc_->headerValue(QStringLiteral("DWBM"))), QStringLiteral("1"), notice}));
    // The results are read from the dialog's properties after exec(), so the window has to live
    // until the end of this function; the unique_ptr sees to that on each return.
    auto* dialog = qobject_cast<QDialog*>(w.get());
    if (!dialog || dialog->exec() != QDialog::Accepted)
        return false;
    buyer.name = dialog->property("DWMC").toString().trimmed();
    buyer.idNumber = dialog->property("SFZH").toString().trimmed();
    buyer.phone = dialog->property("LXDH").toString().trimmed();
    // The registration stays with the sale even when the limit then refuses the prescription.
    doc_->setHeaderValue(QStringLiteral("DWMC"), buyer.name);
    // LoadCFD falls back on this header value, so a second import into the same sale finds the ID
    // number and does not ask again.
    doc_->setHeaderValue(QStringLiteral("SFZH"), buyer.idNumber);
    doc_->setHeaderValue(QStringLiteral("LXDH"), buyer.phone);
    showHeader();
    return true;
}

// Imports the linked prescription into an open, unapproved sale. The order is fixed: buyer checks,
// header, removal of old lines, new lines, the ratio, totals. A false return leaves the sale's
// lines as they were.
bool TTillSaleFrame::LoadCFD(const sales::PrescriptionBuyer& given)
{
    if (!doc_->isOpen() || doc_->approved() || PrescriptionId.trimmed().isEmpty())
        return false;
    db::Connection& c = dm_.MainConnection;
    sales::PrescriptionBuyer buyer = given;
    // A buyer registered earlier in this sale is known already.
    if (buyer.idNumber.trimmed().isEmpty())
        buyer.idNumber = text(doc_->headerValue(QStringLiteral("SFZH")));
    const QList<sales::PrescriptionLine> items = sales::ReadPrescriptionLines(c, PrescriptionId.trimmed());

    // All medicines are checked before the first line is removed, so a refusal on the last one
    // cannot leave half an import. The buyer is registered only while the ID number is empty, so
    // one registration serves the following medicines too.
    for (const sales::PrescriptionLine& item : items) {
        if (!IsEphedrineClass(text(item.medicine.value(QStringLiteral("TSFL")))))
            continue;
        const QString name = text(item.line.value(QStringLiteral("YPMC")));
        const QString unit = text(item.line.value(QStringLiteral("JLDW")));
        if (buyer.idNumber.isEmpty() && !registerBuyer(sales::EphedrineRegistrationNotice(name, unit), buyer))
            return false;
        const QString refusal = sales::EphedrineLimitMessage(name, unit, item.line.value(QStringLiteral("ZL")).toDouble(),
                                                      sales::EphedrineBoughtToday(c, buyer.idNumber));
        if (!refusal.isEmpty()) {
            MsgBox(this, refusal, QStringLiteral("提示："), mb::IconWarning);
            return false;
        }
    }

    sales::WritePrescriptionHeader(*doc_, PrescriptionId.trimmed(), buyer, dm_.Settings.DEFAULT_KH,
                            sales::FindPrescriberCertificate(c, buyer.doctor), sales::FindPrescriberCertificate(c, buyer.pharmacist));
    showHeader();

    doc_->calcEnabled = false;
    QTableView* view = grid_->view();
    view->setUpdatesEnabled(false);
    // Recalculation and repainting come back on however the import ends, an exception from the
    // database included.
    const auto resume = qScopeGuard([this, view] {
        view->setUpdatesEnabled(true);
        doc_->calcEnabled = true;
    });
    RowSet& lines = doc_->lines();
    // The trace codes are kept in the document's last side set; a side set added after it would
    // break this lookup.
    RowSet& codes = doc_->side(doc_->sideCount() - 1);
    // Runs from the last line to the first because a removal shifts the lines after it, which
    // would make a forward loop skip some. The trace codes go first, while the row number still
    // points at their line.
    for (int r = lines.count() - 1; r >= 0; --r) {
        if (sales::KeptOnImport(text(lines.value(r, QStringLiteral("YPLX")))))
            continue;
        removeLineTraceCodes(r, codes);
        doc_->RemoveLine(r, this);
    }
    linesReset();

    for (const sales::PrescriptionLine& item : items) {
        const QString traceCodes = text(item.line.value(QStringLiteral("TRACE_CODES")));
        if (!traceCodes.isEmpty())
            LoadTraceCodeLines(traceCodes);
        else
            loadStockLines(item);
    }

    // Switched off again here because the flag may have moved while lines came in:
    // priceImportedLine turns it on for a moment, and scanned codes go through InputYP.
    doc_->calcEnabled = false;
    // Raises the whole document once, after the last line is in. It needs PrescriptionBL at its
    // real value, which LoadTraceCodeLines has put back by now.
    sales::RaiseByRatio(*doc_, PrescriptionBL, wholeSaleDiscount(*doc_), dm_.Settings.RT, this);
    doc_->calcEnabled = true;
    linesReset();
    RecalcTotals(1);
    return true;
}

// Spreads one prescription line over the free batches in the order StockBatches gives them, one
// sale line per batch. If 10 are wanted and the batches yield 6 and 3, the rest goes 10, 4, 1 and
// a third line without a batch takes the last 1.
void TTillSaleFrame::loadStockLines(const sales::PrescriptionLine& item)
{
    RowSet& lines = doc_->lines();
    const QVariantMap& m = item.medicine;
    const QString drug = text(m.value(QStringLiteral("BM")));
    const int qtyDecimals = doc_->context().lineSettings.QtyDecimals;
    const bool batchCosted = text(m.value(QStringLiteral("CB_FLAG"))) == QLatin1String("A");
    RowSet stock(dm_.MainConnection);
    sales::OpenFreeStockRows(dm_.MainConnection, stock, StockDept, drug);
    const QList<sales::StockBatch> batches = sales::StockBatches(stock);
    stock.Close();

    // Each pair is the sale line's column, then the medicine's column it is copied from. DZ
    // matters later: priceImportedLine reads it to decide on the discount.
    static const std::pair<const char*, const char*> copied[] = {
        {"YPBM", "BM"},     {"YPTM", "TM"},       {"YPMC", "MC"},     {"YPGG", "GG"},     {"JXMC", "JXMC"},
        {"CDMC", "CDMC"},   {"SCCJ", "SCCJ"},     {"PZWH", "PZWH"},   {"YXQX", "YXQX"},   {"JXQX", "JXQX"},
        {"JLDW", "JLDW"},   {"MJSL", "MJSL"},     {"JFGZ", "JFGZ"},   {"YXFL", "YXFL"},   {"TSFL", "TSFL"},
        {"YPLX", "YPLX"},   {"YBBM", "YBBM"},     {"JYBLBJ", "JYBLBJ"}, {"JF", "JF_FLAG"}, {"ZP", "ZP_FLAG"},
        {"DZ", "DZ_FLAG"},  {"CB", "CB_FLAG"},    {"JG", "JG_FLAG"},  {"DJ_LSJ", "LSJ"},  {"DJ_ZDJ", "ZDJ"},
        {"DJ_ZGJ", "ZGJ"},
    };
    double wanted = item.line.value(QStringLiteral("ZL")).toDouble();
    // The loop ends because each pass uses up a batch, and once they run out the whole rest is
    // taken. The zero test stands at the end, so even a quantity of 0 produces one line.
    for (qsizetype next = 0;;) {
        doc_->calcEnabled = false;
        const int current = currentLine();
        // An empty line under the cursor is filled before a new one is appended. priceImportedLine
        // makes the filled row current, so the next batch finds a medicine code there and gets its
        // own line.
        const bool reuse =
            current >= 0 && current < lines.count() && text(lines.value(current, QStringLiteral("YPBM"))).isEmpty();
        const int row = reuse ? current : doc_->AppendLine();
        if (row < 0)
            return;
        if (!reuse)
            linesReset();
        for (const auto& [to, from] : copied)
            put(lines, row, QString::fromLatin1(to), m.value(QString::fromLatin1(from)));
        put(lines, row, QStringLiteral("hosp_appr_flag"), item.line.value(QStringLiteral("HOSP_APPR_FLAG")));
        // The medicine's tax rate as the entry gives it (the set's when it has none).
        double rt = m.value(QStringLiteral("RT")).toDouble();
        if (dm_.Settings.RT > 0 && rt == 0)
            rt = dm_.Settings.RT;
        put(lines, row, QStringLiteral("RT"), rt);

        double taken = wanted;
        if (next < batches.size()) {
            const sales::StockBatch& b = batches[next++];
            taken = sales::ShareQuantity(b.KYSL, wanted, batchCosted, Doses);
            put(lines, row, QStringLiteral("SCPH"), b.SCPH);
            put(lines, row, QStringLiteral("RKPH"), b.RKPH);
            put(lines, row, QStringLiteral("SCRQ"), b.SCRQ);
            put(lines, row, QStringLiteral("YXQZ"), b.YXQZ);
            put(lines, row, QStringLiteral("CKBM"), b.CKBM);
            put(lines, row, QStringLiteral("CKMC"), b.CKMC);
            put(lines, row, QStringLiteral("HWBH"), b.HWBH);
            put(lines, row, QStringLiteral("CBJJ"), b.CBJJ);
            warehouseWritten(row);
        } else {
            // No (further) batch: the whole rest on this line, in the department's warehouse.
            QString code = DefaultWarehouse, name = DefaultWarehouseName;
            if (code.isEmpty())
                GetDefaultWarehouse(dm_, code, name, StockDept, text(m.value(QStringLiteral("CCTJ"))));
            // When no default warehouse is found either, LastWarehouse keeps its earlier value and
            // the line is given that one.
            if (!code.isEmpty()) {
                LastWarehouse = code;
                LastWarehouseName = name;
            }
            put(lines, row, QStringLiteral("SCPH"), QString());
            put(lines, row, QStringLiteral("RKPH"), QString());
            put(lines, row, QStringLiteral("SCRQ"), QVariant());
            put(lines, row, QStringLiteral("YXQZ"), QVariant());
            put(lines, row, QStringLiteral("CKBM"), LastWarehouse);
            put(lines, row, QStringLiteral("CKMC"), LastWarehouseName);
            put(lines, row, QStringLiteral("HWBH"), GetLineLocation(row, text(m.value(QStringLiteral("HWBH"))), 2));
            put(lines, row, QStringLiteral("CBJJ"), m.value(QStringLiteral("JJ")).toDouble());
        }
        // A part of a batch is taken only at one dose, so SL is XS times the doses either way.
        put(lines, row, QStringLiteral("XS"), taken);
        // XS is the quantity for one dose and SL that for all of them: 6 taken at 7 doses gives an
        // SL of 42.
        put(lines, row, QStringLiteral("SL"), RoundChecked(this, qtyDecimals, QStringLiteral("数量"), taken * Doses));
        priceImportedLine(row, m);
        // Rounding the rest makes the comparison with zero dependable. In binary, 0.3 less 0.1
        // less 0.2 leaves a tiny remainder, which would otherwise open another line.
        wanted = RoundChecked(nullptr, qtyDecimals, QString(), wanted - taken);
        if (wanted == 0)
            return;
    }
}

// Takes the first price that is above zero: the last sale price if that was chosen, the promotion
// price, the department's price in PriceField, then LSJ. The row must already hold its quantities
// and its DZ flag. Leaves calcEnabled off, as the import expects.
void TTillSaleFrame::priceImportedLine(int row, const QVariantMap& m)
{
    RowSet& lines = doc_->lines();
    const LineSettings& settings = doc_->context().lineSettings;
    RowSetLineFields fields(lines, row);
    bool busy = false;
    const auto packages = [&] {
        SyncPackageQuantityByDoses(QStringLiteral("XS"), fields, Doses, settings.QtyDecimals, busy);
    };
    // The price routines read the current line.
    setCurrentLine(row);
    // This path ends here, so a line sold at the last price takes neither the promotion nor the
    // discount steps below. The flag is on only for CalcSaleLine, which is handed it as an
    // argument.
    if (lastPriceChosen() && LastSalePrice() > 0) {
        doc_->calcEnabled = true;
        CalcSaleLine(this, QStringLiteral("XS"), fields, doc_->calcEnabled, Doses, settings);
        doc_->calcEnabled = false;
        packages();
        return;
    }
    const double lsj = m.value(QStringLiteral("LSJ")).toDouble();
    double price = PromotionPrice();
    if (price > 0) {
        // A promotion price takes no further discount and earns no points.
        put(lines, row, QStringLiteral("DZ"), QStringLiteral("F"));
        put(lines, row, QStringLiteral("JF"), QStringLiteral("F"));
    } else {
        // The key is upper-cased because QVariantMap lookups are case-sensitive; a miss would give
        // 0 and fall through to LSJ.
        price = DeptPrice(PriceField, m.value(PriceField.toUpper()).toDouble());
        if (price <= 0)
            price = lsj;
    }
    // Read after the promotion branch has set DZ to "F", so a promoted line gets 100. With a
    // whole-sale discount of 90, a line marked "T" gets 90 and others 100.
    const double discount = text(lines.value(row, QStringLiteral("DZ"))) == QLatin1String("T") ? wholeSaleDiscount(*doc_) : 100;
    put(lines, row, QStringLiteral("ZK"), discount);
    const QString basis = priceBasis(settings);
    // An undiscounted line keeps the department's LSJ beside its selling price. With that at 20
    // and a promotion at 15, YJ holds 20 and DJ 15; DJ_HS pairs with YJ_HS in the same way.
    if (discount == 100 && (basis == QLatin1String("DJ") || basis == QLatin1String("DJ_HS")))
        put(lines, row, basis == QLatin1String("DJ") ? QStringLiteral("YJ") : QStringLiteral("YJ_HS"), DeptPrice(QStringLiteral("LSJ"), lsj));
    // The price must be in its column before CalcPurchaseLine runs, as the call passes it only the
    // line's fields and no price.
    put(lines, row, basis, price);
    CalcPurchaseLine(this, QStringLiteral("SJ"), fields, 0, 0, 0, settings);
    packages();
}

void TTillSaleFrame::LoadTraceCodeLines(const QString& traceCodes)
{
    // The entry raises its price by the prescription's ratio, and the import raises every line
    // once at its end: these lines come in without it, so they are raised once.
    const double ratio = std::exchange(PrescriptionBL, 0.0);
    // The ratio is put back even if an entry throws; left at 0, it would be lost for the raise at
    // the end of LoadCFD.
    const auto restore = qScopeGuard([this, ratio] { PrescriptionBL = ratio; });
    for (const QString& code : sales::SplitTraceCodes(traceCodes)) {
        // Set before either entry below, since the booked branch passes InputYP the medicine code
        // and batches but not the trace code itself.
        CurrentTraceCode = code;
        const QVariantMap booked = sales::BookedTraceRow(dm_.MainConnection, code, StockDept);
        // A code with a booked row in this department is entered by its medicine code with the
        // batches of that row. Any other code is entered as the code itself, with whatever batch
        // the lookup gives.
        if (!booked.isEmpty()) {
            const QString receiptBatch = Numbering::DefaultInboundBatchNo(
                text(booked.value(QStringLiteral("DJLX"))), text(booked.value(QStringLiteral("DJID"))),
                text(booked.value(QStringLiteral("RKPH"))), QStringLiteral("A"), dm_.Settings.RKPH_Auto);
            InputYP(text(booked.value(QStringLiteral("YPBM"))), 6, text(booked.value(QStringLiteral("SCPH"))), receiptBatch);
            continue;
        }
        QString batch, made, expires;
        // A failed lookup may have left something in batch, so it is emptied and the code is
        // entered without one.
        if (!GetTraceBatchInfo(this, code, batch, made, expires))
            batch.clear();
        InputYP(code, 5, batch);
    }
}

}  // namespace till
