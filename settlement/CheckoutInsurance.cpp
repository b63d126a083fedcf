/*
 * Pays a sale through the medical insurance and can undo that payment while the checkout is open.
 * Pay() finds the insurance line, settles through the vendor's module or the QR code window,
 * writes the answer into the insurance record and finally gives the amounts to the checkout. For a
 * module that settles at the insurer, a journal row is made pending before the call and then
 * completed, refused or reversed according to the outcome. settled_, settledRecord_ and journal_
 * hold a settlement that stands: Pay() refuses a second one while settled_ is set, and Abandon()
 * uses all three to cancel it.
 */
#include "CheckoutInsurance.h"

#include "base/LogUtils.h"
#include "base/Prompter.h"
#include "db/RowSet.h"
#include "lists/Pickers.h"
#include "ui/MsgUtils.h"

namespace settlement {

namespace {

QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

// A value refused by its column, in the words a save would use.
QString doesNotFit(const RowSet::Column& c, const QVariant& value)
{
    // The column's caption if it has one, otherwise its name. A numeric value is shown with the
    // column's own decimals: with XSW 2, 1234.5 reads 1234.50.
    const QString caption = !c.SM.isEmpty() ? c.SM : c.name;
    if (c.LX == QLatin1String("numeric"))
        return QStringLiteral("[%1]的值[%2]超出允许范围！").arg(caption, QString::number(value.toDouble(), 'f', c.XSW));
    if (c.LX == QLatin1String("varchar"))
        return QStringLiteral("[%1]的长度超出允许范围[最多%2个字符]！").arg(caption).arg(c.KD);
    return QStringLiteral("[%1]的值[%2]超出允许范围！").arg(caption, value.toString());
}

}  // namespace

CheckoutInsurance::CheckoutInsurance(QWidget* owner, CheckoutPayment& payment, const RowSet* lines,
                                     const RowSet* traceCodes, CheckoutInsuranceContext context)
    : owner_(owner), payment_(payment), lines_(lines), traceCodes_(traceCodes), context_(std::move(context))
{
    // A sale checked out before whose record is stored, not given back, by a module that settles
    // at the insurer: that settlement stands (the journal committed it), whichever dialog made it.
    RowSet* record = payment_.insurance();
    InsuranceModule* module = context_.module;
    // The stored status counts, not the current one, so an edit that has not been saved does not
    // alter the finding. A row that is merely inserted was never stored and is left out.
    if (module && module->SettlesAtCheckout() && record && record->count() > 0 &&
        record->state(0) != RowSet::State::Inserted &&
        text(record->originalValue(0, QStringLiteral("Status"))) == documents::insurance_status::Pending) {
        // Takes over the state Pay() would have left: a further payment is refused, and Abandon()
        // has the record and the journal it needs to cancel the old settlement.
        settled_ = true;
        settledRecord_ = insurance::RecordOf(*record, 0);
        journal_ = std::make_unique<documents::InsuranceJournal>(*record, documents::insurance_document::Sale,
                                                                 text(record->value(0, QStringLiteral("DJID"))));
    }
}

bool CheckoutInsurance::Pay()
{
    if (payment_.readOnly())
        return false;
    // Checked before anything is asked of the cashier or the insurer, so the same sale is not
    // settled twice.
    if (settled_) {
        warn(QStringLiteral("已在医保结算，不能重复结算！"));
        return false;
    }
    if (context_.configured && !context_.configured())
        return false;
    const int row = payment_.rowOfKind(method_kind::Insurance);
    if (row < 0) {
        warn(QStringLiteral("没有找到与[医保卡]相对应的结算方式！"));
        return false;
    }
    // Moves the checkout to the insurance line before the settlement is tried, so the row may have
    // changed even when false is returned.
    payment_.setCurrentRow(row);

    RowSet& header = payment_.header();
    // The module takes the lines by reference, so an empty set stands in for missing ones. It is a
    // member and is reused by a later attempt.
    if (!lines_ && !noLines_)
        noLines_ = std::make_unique<RowSet>(header.connection());
    const RowSet& lines = lines_ ? *lines_ : *noLines_;
    // Without a person in the context an empty one serves for this call; its code is empty, so a
    // card reading may be asked for below.
    InsuredPerson none;
    InsuredPerson& person = context_.person ? *context_.person : none;
    RowSet* record = payment_.insurance();
    const QString saleId = text(header.value(0, QStringLiteral("ID")));

    CheckoutSettlement result;
    double insured = 0;
    std::unique_ptr<documents::InsuranceJournal> journal;
    // The QR code window reports only whether it was completed. The whole amount due then counts
    // as insured, and result keeps its defaults.
    if (context_.vendor == insurance::kQrCode) {
        Pickers::Request request;
        request.sets = {&header, const_cast<RowSet*>(&lines)};
        if (!Pickers::Require(QStringLiteral("TFormYB_Qrcode"), QStringLiteral("医保支付二维码"), owner_) ||
            !Pickers::Run(QStringLiteral("TFormYB_Qrcode"), request))
            return false;
        insured = payment_.amountDue();
    } else {
        // The national vendor goes on without a person read beforehand. For the others a person
        // already known is used as is, and the card is read only when the code is empty.
        if (context_.vendor != insurance::kNational && person.PersonCode.isEmpty()) {
            if (context_.configured && !context_.configured())
                return false;
            if (!context_.readCard || !context_.readCard())
                return false;
        }
        InsuranceModule* module = context_.module;
        // No module to ask (none started, or one without a checkout): nothing is paid, and the
        // cashier is told which.
        if (!insurance::RequireRunning(owner_, context_.vendor, module) ||
            !insurance::Require(owner_, context_.vendor, module->OffersCheckout(), QStringLiteral("医保结算")))
            return false;
        if (module->SettlesAtCheckout() && !record) {
            // Money must not move at the insurer unless its journal can be kept.
            tellError(QStringLiteral("没有医保结算记录，不能医保支付！"));
            return false;
        }
        // The pending row is written before the insurer is called, so that a settlement whose
        // answer never arrives still leaves a trace.
        if (module->SettlesAtCheckout()) {
            journal = std::make_unique<documents::InsuranceJournal>(*record, documents::insurance_document::Sale, saleId);
            try {
                journal->Pending(1, text(header.value(0, QStringLiteral("BMBM"))), person);
            } catch (const db::DbError& e) {
                // Without its journal the insurer is not called.
                tellError(e.message());
                return false;
            }
        }
        const bool done = module->SettleAtCheckout(owner_, header, lines, traceCodes_, person, result);
        // A lost answer is neither success nor refusal. The journal is kept for Abandon(), while
        // settledRecord_ is emptied because no settlement data came back to cancel by.
        if (!done && result.answerLost && journal) {
            // The insurer may have settled: the row stays pending and a second F4 is refused.
            settled_ = true;
            journal_ = std::move(journal);
            settledRecord_.clear();
            return false;
        }
        // An upload without a settlement pays nothing, so it ends like a refusal even when the
        // module reports success.
        if (!done || result.uploadOnly) {
            if (journal) {
                try {
                    journal->Refused();
                } catch (const db::DbError& e) {
                    tellError(e.message());
                }
            }
            return false;
        }
        // An insured amount named by the module is taken as it is, even when it is 0; only without
        // one is it worked out from the shares by vendor and district.
        insured = result.insured ? *result.insured
                                 : insurance::InsuredAtCheckout(context_.vendor, context_.district, result.shares);
    }
    if (result.settledAtVendor) {
        settled_ = true;
        journal_ = std::move(journal);
    } else if (journal) {
        // Nothing moved at the insurer after all: no journal row is left for reconciliation.
        try {
            journal->Refused();
        } catch (const db::DbError& e) {
            tellError(e.message());
        }
    }

    // The answer is kept before the record is touched: if fill() fails below, Abandon() still has
    // the values that CancelCheckout needs.
    const QList<QPair<QString, QVariant>> values = recordValues(result);
    settledRecord_.clear();
    for (const auto& [column, value] : values)
        settledRecord_.insert(column, value);
    if (record) {
        const QString error = fill(values);
        if (!error.isEmpty()) {
            if (journal_) {
                record->CancelUpdates();  // the journal's row stays as committed, to record the undoing
                // What the insurer answered goes to the log, so that a settlement that cannot be
                // undone now can still be traced there.
                WriteDebugLog(QStringLiteral("医保结算记录无法保存"),
                              QStringLiteral("单号=%1 就诊号=%2 结算号=%3 交易流水号=%4 统筹=%5 个人账户=%6")
                                  .arg(saleId, result.VisitNumber, result.SettlementNumber, result.BusinessSequence)
                                  .arg(result.shares.TCZF)
                                  .arg(result.shares.GRZF));
            } else {
                record->Remove(0);  // a new row simply goes; an edited one is deleted
            }
            tellError(error);
            // A settlement that cannot be recorded must not be kept, so it is cancelled at once.
            // If nothing was settled at the insurer, this does nothing.
            Abandon();
            return false;
        }
        // Read back after filling, so that the journal and a later cancellation get the values as
        // the columns hold them. Only the columns filled here are passed on, not the whole row.
        const QVariantMap filled = insurance::RecordOf(*record, 0);
        QVariantMap written;
        for (const auto& [column, value] : values)
            written.insert(column, filled.value(column));
        settledRecord_ = written;
        if (journal_) {
            try {
                journal_->Completed(written);
            } catch (const db::DbError& e) {
                // The row stays pending in the database; the sale's save still writes the record.
                tellError(e.message());
            }
        }
    }
    // Comes last, so the line gets its amount only once the record has taken the answer. A failure
    // to complete the journal does not hold it back.
    payment_.PayByInsurance(insured, result.shares.ZFZF);
    return true;
}

void CheckoutInsurance::Abandon()
{
    // Callers need not know whether anything was settled; without a settlement the call has no
    // effect, so repeating it does no harm.
    if (!settled_)
        return;
    // Without a module, or when it declines, settled_ stays set and Pay() goes on refusing a
    // second settlement.
    if (!context_.module || !context_.module->CancelCheckout(owner_, settledRecord_))
        return;  // the module told why; the settlement stands
    // Cleared as soon as the insurer has cancelled. An error while writing the journal is
    // reported, but must not lead to a second cancellation.
    settled_ = false;
    if (journal_) {
        try {
            journal_->Reversed();
        } catch (const db::DbError& e) {
            tellError(e.message());
        }
        journal_.reset();
    }
}

QList<QPair<QString, QVariant>> CheckoutInsurance::recordValues(const CheckoutSettlement& r) const
{
    const InsuredPerson none;
    const InsuredPerson& p = context_.person ? *context_.person : none;
    RowSet& header = payment_.header();
    // The person's own data comes from the context, while the disease, region, numbers and types
    // of the settlement come from the module's answer. The names must be columns of the insurance
    // record, or fill() stops at the first one missing.
    QList<QPair<QString, QVariant>> v = {
        {QStringLiteral("DJLX"), documents::insurance_document::Sale},
        {QStringLiteral("DJID"), text(header.value(0, QStringLiteral("ID")))},
        {QStringLiteral("OS"), 1},
        {QStringLiteral("BMBM"), text(header.value(0, QStringLiteral("BMBM")))},
        {QStringLiteral("PersonCode"), p.PersonCode},
        {QStringLiteral("PersonName"), p.PersonName},
        {QStringLiteral("PersonSex"), p.PersonSex},
        {QStringLiteral("PersonAge"), p.PersonAge},
        {QStringLiteral("PersonNumber"), p.PersonNumber},
        {QStringLiteral("PersonType"), p.PersonType},
        {QStringLiteral("PersonUnit"), p.PersonUnit},
        {QStringLiteral("DiseaseCode"), r.DiseaseCode},
        {QStringLiteral("DiseaseName"), r.DiseaseName},
        {QStringLiteral("AreaCode"), p.AreaCode},
        {QStringLiteral("InsuranceType"), p.InsuranceType},
        {QStringLiteral("RegionCode"), r.RegionCode},
        {QStringLiteral("VisitNumber"), r.VisitNumber},
        {QStringLiteral("SettlementNumber"), r.SettlementNumber},
        {QStringLiteral("MedicalType"), r.MedicalType},
        {QStringLiteral("CertificateType"), r.CertificateType},
        {QStringLiteral("CertificateNo"), r.CertificateNo},
        {QStringLiteral("SettlementType"), r.SettlementType},
        {QStringLiteral("PayType"), r.PayType},
        {QStringLiteral("PayDept"), r.PayDept},
        {QStringLiteral("Status"), documents::insurance_status::Pending},
        {QStringLiteral("BusinessSequence"), r.BusinessSequence},
        {QStringLiteral("BusinessValidate"), r.BusinessValidate},
    };
    // Every share the interface gave, the total among them: a refund reads them back.
    QVariantMap shares;
    // The shares arrive as a map from column name to amount and are appended, so a share added to
    // PutShares is recorded without a change here.
    insurance::PutShares(shares, r.shares);
    for (auto it = shares.begin(); it != shares.end(); ++it)
        v.append({it.key(), it.value()});
    return v;
}

QString CheckoutInsurance::fill(const QList<QPair<QString, QVariant>>& values)
{
    RowSet& record = *payment_.insurance();
    // The sale has one insurance record, in row 0. It is overwritten if it exists, such as the one
    // the journal made, and appended only to an empty set.
    const bool made = record.count() == 0;
    const int row = made ? record.Append() : 0;
    QString error;
    // Stops at the first value that does not fit and leaves the earlier ones in the row; Pay()
    // then takes the row back. An empty text means that everything was written.
    for (const auto& [column, value] : values) {
        const int c = record.columnIndex(column);
        if (c < 0) {
            error = QStringLiteral("[%1]不存在！").arg(column);
            break;
        }
        if (!record.TrySetValue(row, c, value)) {
            error = doesNotFit(record.columns()[c], value);
            break;
        }
    }
    return error;
}

void CheckoutInsurance::warn(const QString& message) const
{
    MsgBox(owner_, message, QStringLiteral("提示："), mb::IconWarning);
}

void CheckoutInsurance::tellError(const QString& message) const { ShowErrorBox(owner_, message); }

}  // namespace settlement
