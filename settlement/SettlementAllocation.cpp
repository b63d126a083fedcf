/*
 * Spreads a document's due amount over its settlement rows and keeps the header's settled and
 * unsettled totals in step with them. Open comes first: it reads the header, works out the
 * insurance refund of a return and fills the rows if there are none. SetAmountText and Reset
 * change amounts and end in Recalculate. Confirm drops the zero rows and prepares the return's
 * insurance row, while Close without a successful Confirm takes all rows away again. An approved
 * document is only shown: its totals are read from the header and nothing is written.
 */
#include "SettlementAllocation.h"

#include "InsuranceJournal.h"
#include "SettlementLines.h"
#include "base/Prompter.h"
#include "db/Db.h"
#include "db/FixedPoint.h"
#include "db/RowSet.h"
#include "docs/Rounding.h"
#include "session/DMForm.h"
#include "session/InsuranceModules.h"
#include "ui/MsgUtils.h"

#include <algorithm>
#include <utility>

namespace settlement {

namespace {

// Values of LX in the method list and, where the rows have that column, in the rows.
constexpr int kMultiAccount = 9;
constexpr int kInsuranceCard = 3;

const QString kHint = QStringLiteral("提示：");
const QString kAmountLabel = QStringLiteral("结算金额");

// The person and settlement texts, then the amounts, that a return's insurance row takes from
// the sale's, amounts with their sign.
const char* const kCopiedTexts[] = {"PersonCode",    "PersonName",   "PersonSex",       "PersonAge",
                                    "PersonNumber",  "PersonType",   "PersonUnit",      "AreaCode",
                                    "RegionCode",    "VisitNumber",  "SettlementNumber", "MedicalType",
                                    "InsuranceType", "CertificateType", "CertificateNo", "SettlementType",
                                    "PayType",       "PayDept"};
const char* const kCopiedAmounts[] = {"FHZC", "TCZF", "JBTC", "GWYBZ", "DBZF", "DEZF", "YLJZ", "QTZF",
                                      "DETC", "JGDZ", "GRZF", "GJZF",  "QBZF", "ZFZF", "HJ"};

// Trimmed, so that codes padded with spaces compare equal.
QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }
double number(const QVariant& v) { return v.isNull() ? 0 : v.toDouble(); }

}  // namespace

SettlementAllocation::SettlementAllocation(QWidget* owner, RowSet& header, RowSet& rows, RowSet* insurance,
                                           const RowSet& methods, QString docKind, QString sourceId,
                                           AllocationSettings settings)
    : owner_(owner), header_(header), rows_(rows), insurance_(insurance), methods_(methods),
      docKind_(std::move(docKind)), sourceId_(std::move(sourceId)), settings_(std::move(settings))
{
}

SettlementAllocation::~SettlementAllocation() = default;

bool SettlementAllocation::tillReturn() const { return docKind_ == QLatin1String("XTD_POS"); }

void SettlementAllocation::Open()
{
    due_ = number(header_.value(0, QStringLiteral("YJS")));
    documentId_ = text(header_.value(0, QStringLiteral("ID")));
    methodCode_ = text(header_.value(0, QStringLiteral("JSFSBM")));
    approved_ = text(header_.value(0, QStringLiteral("SH"))) == QLatin1String("T");
    confirmed_ = false;
    closed_ = false;
    setCurrentRow(0);
    // An approved document shows its stored totals; they are not summed again from the rows.
    if (approved_) {
        allocated_ = number(header_.value(0, QStringLiteral("XJS")));
        remaining_ = number(header_.value(0, QStringLiteral("WJS")));
        return;
    }
    refund_ = 0;
    refundPending_ = false;
    if (insurance_)
        workOutRefund();
    // Stays empty when the list has no such method; with several, the last one counts.
    multiCode_.clear();
    for (int m = 0; m < methods_.count(); ++m)
        if (methods_.value(m, QStringLiteral("LX")).toInt() == kMultiAccount)
            multiCode_ = text(methods_.value(m, QStringLiteral("BM")));
    // Remembered before the fill, since afterwards the rows no longer tell. Rows that were already
    // there keep their amounts: neither the refund nor the starting method is applied to them.
    const bool empty = rows_.count() == 0;
    if (empty)
        fillRows();
    locked_ = true;
    if (empty) {
        if (refund_ != 0 && rowOfKind(kInsuranceCard) >= 0) {
            putRefundOnItsRow();
            setCurrentRow(rowOfKind(kInsuranceCard));
        } else {
            // A header on the multi-account method starts on the default method instead. An empty
            // header code does too when the list has no multi-account method, as both codes are
            // then empty. A code without a row gives -1, which becomes row 0.
            if (methodCode_.compare(multiCode_, Qt::CaseInsensitive) == 0)
                methodCode_ = settings_.defaultMethod.trimmed();
            setCurrentRow(std::max(0, rowOfMethod(methodCode_)));
        }
    }
    Recalculate();
}

// Finds the refund in one of two ways. Without a source sale it is the GRZF of the return's own
// insurance row, and refundPending_ stays false, so Confirm prepares nothing. With one it is
// computed from the shares of the sale's settlement. Call it only when insurance_ is set.
void SettlementAllocation::workOutRefund()
{
    if (sourceId_.isEmpty()) {
        if (insurance_->count() > 0)
            refund_ = number(insurance_->value(0, QStringLiteral("GRZF")));
        return;
    }
    // Kept as a member because prepareReturnRecord copies from it at Confirm.
    sale_ = std::make_unique<RowSet>(header_.connection());
    // A settlement the insurer already gave back (a checkout abandoned after it) refunds nothing.
    sale_->Open(QStringLiteral("select * from YB_JSXX where DJLX=:k and DJID=:id and (Status is null or Status<>:reversed)"),
                {{QStringLiteral("k"), QStringLiteral("XSD")},
                 {QStringLiteral("id"), sourceId_},
                 {QStringLiteral("reversed"), documents::insurance_status::Reversed}},
                db::Name("YB_JSXX"));
    if (sale_->count() == 0)
        return;
    // Set even if the refund comes to 0, so that Confirm still prepares the return's insurance
    // row.
    refundPending_ = true;
    refund_ = insurance::RefundOf(settings_.vendor, settings_.district,
                                  insurance::SharesOf(insurance::RecordOf(*sale_, 0)));
}

void SettlementAllocation::fillRows() { documents::FillLinesOfEveryMethod(rows_, methods_, documentId_); }

void SettlementAllocation::putRefundOnItsRow()
{
    if (const int r = rowOfKind(kInsuranceCard); refund_ != 0 && r >= 0)
        documents::PutIfChanged(rows_, r, QStringLiteral("JSJE"), refund_);
}

void SettlementAllocation::setCurrentRow(int row)
{
    current_ = row;
    atEnd_ = false;
}

// Returns true only when the amount was taken. Text that gives no value, a row out of range and an
// approved or closed document leave the rows and totals unchanged.
bool SettlementAllocation::SetAmountText(int row, const QString& typed)
{
    if (approved_ || closed_ || row < 0 || row >= rows_.count())
        return false;
    const int column = rows_.columnIndex(QStringLiteral("JSJE"));
    const auto value =
        SetDecimalFieldText(owner_, NumericFieldInfo{kAmountLabel, rows_.columns()[column].XSW}, typed.trimmed(), {});
    if (!value)
        return false;
    // With a refund worked out, the insurance card row is fixed to it and cannot be typed over.
    // Without a refund the row is edited like the others.
    if (refund_ != 0 && kindOf(row) == kInsuranceCard) {
        warn(QStringLiteral("当前结算方式不能修改[结算金额]！"));
        return false;
    }
    documents::PutIfChanged(rows_, row, QStringLiteral("JSJE"), *value);
    Recalculate();
    return true;
}

// Adds in fixed point, so binary fractions do not build up in the totals. With 100 due and rows of
// 60 and 25.5, XJS and EJS become 85.5 and WJS 14.5; rows adding up to 110 give a WJS of -10, the
// sign Confirm tests.
void SettlementAllocation::Recalculate()
{
    if (approved_)
        return;
    FixedSum sum(kAmountScale);
    for (int r = 0; r < rows_.count(); ++r)
        sum.add(number(rows_.value(r, QStringLiteral("JSJE"))));
    allocated_ = sum.value();
    remaining_ = FixedSum(kAmountScale).add(due_).subtract(allocated_).value();
    documents::PutIfChanged(header_, 0, QStringLiteral("XJS"), allocated_);
    documents::PutIfChanged(header_, 0, QStringLiteral("EJS"), allocated_);
    documents::PutIfChanged(header_, 0, QStringLiteral("WJS"), remaining_);
}

void SettlementAllocation::Reset()
{
    if (approved_ || closed_)
        return;
    fillRows();
    locked_ = true;
    putRefundOnItsRow();
    // Goes to the method Open settled on, even when a refund is present; Open itself would then
    // start on the insurance card row.
    setCurrentRow(std::max(0, rowOfMethod(methodCode_)));
    Recalculate();
}

bool SettlementAllocation::Confirm()
{
    if (approved_) {
        confirmed_ = true;
        return true;
    }
    if (closed_)
        return false;
    // Only a till return is stopped for allocating more than is due; other documents go on with a
    // negative remainder.
    if (tillReturn() && remaining_ < 0) {
        warn(QStringLiteral("[结算金额]合计不能大于[应付]！"));
        return false;
    }
    // The index stays put after a removal, because the next row moves into its place. Amounts 0,
    // 40, 0, 10 leave 40 and 10, numbered 1 and 2.
    for (int r = 0; r < rows_.count();) {
        if (number(rows_.value(r, QStringLiteral("JSJE"))) == 0) {
            rows_.Remove(r);
            continue;
        }
        documents::PutIfChanged(rows_, r, QStringLiteral("XH"), r + 1);
        ++r;
    }
    setCurrentRow(0);
    // Runs after the zero rows are gone, so the header's method is taken from rows that carry
    // money.
    if (tillReturn()) {
        const auto [code, name] = documents::MethodOfLines(rows_, methods_, settings_.defaultMethod);
        documents::PutIfChanged(header_, 0, QStringLiteral("JSFSBM"), code);
        documents::PutIfChanged(header_, 0, QStringLiteral("JSFSMC"), name);
    }
    if (refundPending_) {
        // The vendor's cancellation of the sale belongs to the return's approval, which runs it
        // once: here the return's row is only prepared.
        if (settings_.vendor == insurance::kNational && insurance::InRegion(settings_.district, QStringLiteral("山西"))) {
            InsuranceModule* module = FormDM ? FormDM->Insurance() : nullptr;
            // For this vendor and region the person's information must be shown first. A missing
            // module or a false answer ends Confirm with confirmed_ still false, so a later Close
            // discards the rows.
            if (!module || !module->ShowPersonInfo(owner_))
                return false;
        }
        try {
            prepareReturnRecord();
        } catch (const std::exception& e) {
            ShowErrorBox(owner_, QString::fromUtf8(e.what()));
            return false;
        }
    }
    locked_ = false;
    confirmed_ = true;
    return true;
}

// Needs a row in sale_, which refundPending_ stands for: it is set only after the sale's
// settlement was found, and Confirm does not get here once Close has released sale_.
void SettlementAllocation::prepareReturnRecord()
{
    QList<std::pair<QString, QVariant>> values = {{QStringLiteral("DJLX"), QStringLiteral("XTD")},
                                                  {QStringLiteral("DJID"), documentId_},
                                                  {QStringLiteral("OS"), -1},
                                                  {QStringLiteral("BMBM"), header_.value(0, QStringLiteral("BMBM"))}};
    for (const char* c : kCopiedTexts)
        values.append({QLatin1String(c), sale_->value(0, QLatin1String(c))});
    values.append({QStringLiteral("Status"), QStringLiteral("0")});
    for (const char* c : kCopiedAmounts)
        values.append({QLatin1String(c), sale_->value(0, QLatin1String(c))});
    // Every column is there before the first is written: a refused row is not left half made.
    for (const auto& v : values)
        if (insurance_->columnIndex(v.first) < 0)
            throw db::DbError(QStringLiteral("no column %1 in the row set").arg(v.first));
    // An existing row is reused, so confirming a second time rewrites it and adds no other.
    const int row = insurance_->count() > 0 ? 0 : insurance_->Append();
    for (const auto& [column, value] : values)
        documents::PutIfChanged(*insurance_, row, column, value);
}

void SettlementAllocation::Close()
{
    if (closed_)
        return;
    // Set before the rows go, which shuts out SetAmountText, Reset and a first Confirm.
    // Recalculate does not look at it and still runs below.
    closed_ = true;
    locked_ = false;
    sale_.reset();
    if (approved_ || confirmed_)
        return;
    // Removed from the end, so the indexes still to visit stay valid. Recalculate then finds no
    // rows: with 50 due the header goes back to 0 settled and 50 open.
    for (int r = rows_.count() - 1; r >= 0; --r)
        rows_.Remove(r);
    setCurrentRow(0);
    Recalculate();
}

// Moves down one row per call, then to an end state in which current_ stays on the last row, then
// back to the top. With three rows the calls go from row 0 to 1, 2, end and 0 again.
void SettlementAllocation::Enter()
{
    if (rows_.count() == 0)
        return;
    if (atEnd_)
        setCurrentRow(0);
    else if (current_ + 1 < rows_.count())
        setCurrentRow(current_ + 1);
    else
        atEnd_ = true;
}

// The purchase documents' rows keep no kind: it is their method's.
int SettlementAllocation::kindOf(int row) const
{
    // The row's own kind wins when it has one; otherwise its BM is looked up in the method list. A
    // code not found there gives -1, which matches neither kind constant.
    if (rows_.columnIndex(QStringLiteral("LX")) >= 0 && !rows_.value(row, QStringLiteral("LX")).isNull())
        return rows_.value(row, QStringLiteral("LX")).toInt();
    const QString code = text(rows_.value(row, QStringLiteral("BM")));
    for (int m = 0; m < methods_.count(); ++m)
        if (text(methods_.value(m, QStringLiteral("BM"))) == code)
            return methods_.value(m, QStringLiteral("LX")).toInt();
    return -1;
}

// Gives the first row with the code, ignoring case, or -1; callers turn -1 into row 0.
int SettlementAllocation::rowOfMethod(const QString& code) const
{
    for (int r = 0; r < rows_.count(); ++r)
        if (text(rows_.value(r, QStringLiteral("BM"))).compare(code, Qt::CaseInsensitive) == 0)
            return r;
    return -1;
}

int SettlementAllocation::rowOfKind(int kind) const
{
    for (int r = 0; r < rows_.count(); ++r)
        if (kindOf(r) == kind)
            return r;
    return -1;
}

void SettlementAllocation::warn(const QString& message) const { MsgBox(owner_, message, kHint, mb::IconWarning); }

}  // namespace settlement
