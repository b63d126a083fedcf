// The till sale window's posting button: right, checks, payment and save, then the notices and
// the member card, the platform's settlement and the coupon outside any transaction, the posting
// (TillPosting.h) and, after its commit, the notices, drawer, receipt, display, store and the next
// sale. Every box is shown outside the transaction.
#include "XS_XSD_POSForm.h"

#include "AutoPrescription.h"
#include "TillNational.h"
#include "wx/WxCard.h"

#include "base/IniFile.h"
#include "base/Prompter.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "devices/CashDrawer.h"
#include "docs/Balances.h"
#include "SalesApproval.h"
#include "docs/Rounding.h"
#include "net/ApiService.h"
#include "session/DMForm.h"
#include "session/Rights.h"
#include "ui/BLL_2.h"
#include "ui/MsgUtils.h"

#include <QApplication>
#include <QComboBox>
#include <QJsonObject>
#include <QLineEdit>

namespace till {

namespace {

// Compared whole with the vendor setting; a setting that differs in one character turns the
// settlement leg and its notice off.
const QString kNational = QStringLiteral("中国医疗保障信息平台");
const QString kHint = QStringLiteral("提示：");

QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

// The hourglass while the posting works, back to normal however it ends.
class BusyCursor {
public:
    // Qt stacks override cursors, so each one set must be restored exactly once. That is why
    // copying is ruled out below.
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace

// The calls read the header and lines when they run, not when they are built here, so the document
// must stay on this sale until the posting is done with them.
SettlementCalls TTillSaleFrame::postingSettlementCalls()
{
    SettlementCalls calls;
    calls.settle = [this](const QVariantMap& record, SettlementOutcome& out) {
        return national::Settle(dm_, this, doc_->header(), doc_->lines(), record, out);
    };
    // The module reverses the settlement by its message ID, naming the transaction it settled with.
    calls.reverse = [this](const QVariantMap& record, const QString& sequence) {
        return national::ReverseTrans(dm_, this, record, sequence);
    };
    return calls;
}

CouponService TTillSaleFrame::postingCouponService()
{
    CouponService s;
    // The result travels as an int and ConsumeCouponForSale casts it back to wx::ConsumeResult, so
    // it must be passed on unchanged.
    s.consume = [](const QString& code, PendingMessage* pending) { return int(wx::ConsumeWxCard(code, pending)); };
    // The return value says whether the service answered, gone what it answered. On false
    // ConsumeCouponForSale reports the result as unknown; on gone it records the coupon as
    // consumed without consuming it again.
    s.info = [](const QString& code, bool& gone) {
        QJsonObject answer;
        if (!wx::GetWxCardInfo(code, QStringLiteral("cash"), answer))
            return false;
        const QJsonValue v = answer.value(QStringLiteral("retcode"));
        // The retcode may come as a number or as text: 0 and "0" both give "0". A missing one
        // gives an empty text, so gone stays false.
        gone = (v.isDouble() ? QString::number(v.toDouble(), 'g', 15) : v.toString()) == QLatin1String("0");
        return true;
    };
    return s;
}

bool TTillSaleFrame::postingCardAccepted()
{
    // The same fallback as for the posting's session date, so that the card check and the points
    // booking go by one rule.
    const QDate day = dm_.SessionDate.isValid() ? dm_.SessionDate : QDate::currentDate();
    return sales::MemberCardAccepted(dm_.MainConnection, text(doc_->headerValue(QStringLiteral("DWBM"))),
                                     doc_->headerValue(QStringLiteral("CZJE")).toDouble(), CardNumber.trimmed(), day, this);
}

// True lets the settlement go on, which includes a sale without an electronic prescription and an
// operator who declines the upload. False ends the posting before anything is settled.
bool TTillSaleFrame::uploadElectronicPrescription(const QVariantMap& record)
{
    const QString medicalType = text(record.value(QStringLiteral("MedicalType")));
    // The test for an empty type is needed, as a contains with an empty string is true and would
    // demand a prescription.
    const bool hubei = dm_.Settings.YB_District == QStringLiteral("湖北") && dm_.Settings.YB_UserType == QStringLiteral("0") &&
                       !medicalType.isEmpty() && QStringLiteral("11,14").contains(medicalType);
    if (hubei) {
        if (RxCheckBizSn.isEmpty()) {
            ShowMessageInfo(this, QStringLiteral("请先选择电子处方"));
            return false;
        }
        return national::RxSaleUpload(dm_, this, HiRxNo, RxCheckBizSn, doc_->header(), doc_->lines());
    }
    if (RxCheckBizSn.isEmpty())
        return true;
    // No is the default button, and choosing it still returns true: the sale is then settled
    // without the upload.
    if (MsgBox(this, QStringLiteral("使用电子处方时，在进行医保结算前需向医保电子处方平台上传销售出库明细，您确认要上传吗？"),
               QStringLiteral("提示"), mb::IconQuestion | mb::YesNo | mb::DefaultButton2) != mb::IdYes)
        return true;
    return national::RxSaleUpload(dm_, this, HiRxNo, RxCheckBizSn, doc_->header(), doc_->lines());
}

// Only builds the list; RunAfterPosting runs it in this order and logs a step that throws, then
// goes on to the next. The card, customer and insurance record are copied now, while the document
// is read when a step runs.
QList<AfterPostingStep> TTillSaleFrame::afterPostingSteps(const QString& settledNow)
{
    const TillState& s = state();
    const bool member = s.member;
    const QString card = s.memberCard;
    const bool national = dm_.Settings.InsuranceVendor == kNational;
    const QVariantMap record = insuranceRecord();
    const QString customer = text(doc_->headerValue(QStringLiteral("DWBM")));
    // Each step that needs the member queries the row anew when it runs. A customer deleted
    // meanwhile gives no row, and the step then sends nothing.
    auto memberRow = [this, customer] {
        auto row = std::make_shared<RowSet>(dm_.MainConnection);
        row->Open(QStringLiteral("select * from BM_WLDW where BM=:bm"), {{QStringLiteral("bm"), customer}});
        return row;
    };
    QList<AfterPostingStep> steps;
    if (member && dm_.Settings.SMS_msgXf)
        steps.append({QStringLiteral("SendPurchaseWxMessage"), [this, memberRow] {
                          const auto m = memberRow();
                          if (m->count() > 0)
                              SendPurchaseWxMessage({doc_->header(), 0}, {*m, 0});
                      }});
    if (member)
        steps.append({QStringLiteral("SendConsumeSMS"), [this, memberRow, card] {
                          const auto m = memberRow();
                          if (m->count() > 0)
                              SendConsumeSMS({*m, 0}, card, doc_->headerValue(QStringLiteral("ZJE")).toDouble(),
                                             doc_->headerValue(QStringLiteral("BCJF")).toDouble());
                      }});
    // settledNow is empty unless this very posting settled with the platform, so a sale without a
    // settlement sends no notice.
    if (national && !settledNow.isEmpty() && dm_.Settings.YB_TradeType.contains(u'N'))
        steps.append({QStringLiteral("NotifyEcSettle"),
                      [this, record] { national::NotifyEcSettle(dm_, this, doc_->header(), record); }});
    if (s.options.openDrawer)
        steps.append({QStringLiteral("OpenCashDrawer"), [this] { OpenCashDrawer(dm_, this); }});
    if (s.options.printReceipt)
        steps.append({QStringLiteral("PrintSale"), [this] { PrintSale(); }});
    // The amounts are copied into the previous-sale boxes while the document still holds this
    // sale.
    steps.append({QStringLiteral("PreviousSale"), [this] {
                      Edit_QDYS->setText(FormatFloatText(12, 2, false, doc_->headerValue(QStringLiteral("YJS")).toDouble()));
                      Edit_QDSK->setText(FormatFloatText(12, 2, false, doc_->headerValue(QStringLiteral("SK")).toDouble()));
                      Edit_QDZL->setText(FormatFloatText(12, 2, false, doc_->headerValue(QStringLiteral("ZL")).toDouble()));
                  }});
    steps.append({QStringLiteral("ShowOnDisplay"), [this] { ShowOnDisplay(5, 0); }});
    steps.append({QStringLiteral("SyncStoreProducts"), [this] { SyncStoreProducts(this, doc_->lines(), StockDept); }});
    // Must stay last: the steps before it read the header and lines of the sale just posted.
    steps.append({QStringLiteral("StartNewSale"), [this] { StartNewSale(); }});
    return steps;
}

void TTillSaleFrame::PostSale()
{
    if (!doc_->isOpen() || doc_->approved())
        return;
    // 1–4: the right, the checks, the payment and the save (unapproved).
    if (CheckBillRight(dm_, QStringLiteral("XSD_POS"), QStringLiteral("OK")))
        return;
    // 落单 is the sale's save: its number is drawn before the checks name batches after it.
    if (!doc_->DrawNumber(this))
        return;
    if (!CheckHeader() || !CheckLines())
        return;
    if (!TakePayment())
        return;
    // The sale must be stored before it is posted: PostTillSale claims it by updating the XSD_ZB
    // row with this ID from SH "F" to "T", and without such a row it reports Changed.
    if (!SaveSale(true))
        return;
    const QString id = doc_->currentId();

    // The minimum profit rate only tells.
    const double amount = Totals.JE;
    // A rate of 0 in the settings turns the notice off, and the test of amount keeps the division
    // from a zero total. With XSML 12 on JE 80 the rate is 15.00, so a minimum of 20 shows the box
    // and the posting still goes on.
    if (dm_.Settings.profit_rate > 0 && amount > 0) {
        const double rate = RoundChecked(this, 2, QStringLiteral("利润率"), Totals.XSML / amount * 100);
        if (rate < dm_.Settings.profit_rate)
            MsgBox(this, QStringLiteral("此单低于系统设置的最低利润率！"), kHint, mb::Ok);
    }
    // Arrears.
    if (doc_->headerValue(QStringLiteral("WJS")).toDouble() > 0) {
        if (state_.denied.arrears) {
            WarnIf(this, true, QStringLiteral("有欠款，不能销售！"));
            return;
        }
        if (MsgBox(this, QStringLiteral("有欠款，您确信要落单吗？"), QStringLiteral("提示"),
                   mb::IconQuestion | mb::YesNo | mb::DefaultButton2) != mb::IdYes)
            return;
    }
    if (!postingCardAccepted())
        return;

    // Held in an optional so that it can be ended early, before a box is shown; on any other way
    // out its destructor restores the cursor.
    std::optional<BusyCursor> busy(std::in_place);
    const SettlementCalls calls = postingSettlementCalls();
    std::unique_ptr<TillSettlementLeg> leg;
    std::optional<SettlementOutcome> settled;
    const QVariantMap record = insuranceRecord();
    // Without all three conditions leg stays null and settled empty: there is then nothing to
    // reverse on a failure, and PostTillSale leaves the insurance record alone.
    if (dm_.Settings.InsuranceVendor == kNational && !record.isEmpty() &&
        text(record.value(QStringLiteral("Status"))) == QLatin1String("0")) {
        if (!uploadElectronicPrescription(record))
            return;
        leg = std::make_unique<TillSettlementLeg>(doc_->side(1), id, text(doc_->headerValue(QStringLiteral("BMBM"))));
        // An earlier posting's settlement that could not be reversed is reversed now, or nothing
        // is settled again.
        if (!leg->reconcile(calls)) {
            busy.reset();
            MsgBox(this, QStringLiteral("前次落单的医保结算还没有冲正，不能再次结算！"), kHint, mb::IconWarning);
            reload();
            return;
        }
        settled = leg->settle(calls);
        // Nothing comes back both for a refusal and for an unknown outcome. A refusal leaves no
        // leg record in the asked state, so the reversal below then returns without calling the
        // platform.
        if (!settled) {
            // An answer that never came may hide a settlement: reversed now, or by the next posting.
            leg->reverse(calls);
            reload();
            return;
        }
    }
    // For failures after the settlement: the cursor goes back, the reason is shown, the settlement
    // is reversed and the stored sale read again. It must run with no transaction open, since the
    // reversal changes the leg record and that throws inside one. A consumed coupon is not given
    // back; its record lets the next posting of this sale pass without consuming it twice.
    auto failed = [&](const PendingMessage& told, const QString& reason) {
        busy.reset();
        if (!told.isEmpty())
            MsgBox(this, told);
        if (!reason.isEmpty())
            MsgBoxWithReason(this, QStringLiteral("落单失败！"), reason, kHint, mb::IconWarning);
        if (leg)
            leg->reverse(calls);
        reload();
    };

    // The coupon just before the transaction: consumed once for this sale, however often it posts.
    const QString coupon = state_.couponCode.trimmed();
    if (!coupon.isEmpty()) {
        PendingMessage told;
        bool ok = false;
        // An exception here must not leave PostSale directly, or the settlement made above would
        // stand without a posted sale.
        try {
            ok = ConsumeCouponForSale(dm_.MainConnection, id, coupon, postingCouponService(), &told);
        } catch (const std::exception& e) {
            failed({}, QString::fromUtf8(e.what()));
            return;
        }
        if (!ok) {
            failed(told, {});
            return;
        }
    }

    // Made at the first posting and kept by the window. The default ID is looked up when the
    // callback is called, and is empty without an ini file.
    if (!prescriptions_) {
        prescriptions_ = std::make_shared<sales::AutomaticPrescription>([this] {
            return dm_.IniDefault ? dm_.IniDefault->ReadString(QStringLiteral("CFD"), QStringLiteral("DefaultID"), QString())
                                  : QString();
        });
        prescriptions_->copyNationalCode(true);
    }
    TillPostingRules rules;
    // The cast assigns only the base part of the rules; the till's own fields are filled one by
    // one below.
    static_cast<documents::PostingSettings&>(rules) = documents::PostingSettingsOf(dm_.Settings);
    rules.operatorName = dm_.OperatorName;
    rules.pointsDecimals = dm_.Settings.PointsDecimals;
    rules.sessionDate = dm_.SessionDate.isValid() ? dm_.SessionDate : QDate::currentDate();
    rules.autoPrescription = state_.options.autoPrescription;
    // A plain pointer: the window's prescriptions_ keeps the object alive while PostTillSale uses
    // it.
    rules.prescriptions = prescriptions_.get();
    TillPostingInput input;
    input.id = id;
    input.stockDepartment = StockDept;
    // The type chosen in the window goes before the stored LX; the header is read only where there
    // is no combo box.
    input.saleType = cbLX ? cbLX->currentText().trimmed() : text(doc_->headerValue(QStringLiteral("LX")));
    input.prescriptionNumber = PrescriptionId.trimmed();
    input.settlement = settled;
    // The walk ends on the first line: its warehouse is the window's last used.
    if (doc_->lines().count() > 0) {
        LastWarehouse = text(doc_->lines().value(0, QStringLiteral("CKBM")));
        LastWarehouseName = text(doc_->lines().value(0, QStringLiteral("CKMC")));
    }
    QString error;
    try {
        // Changed means the claim touched no row, for instance because another till posted the
        // sale first. It becomes an error text like the two exceptions below, so that all three go
        // through failed and the settlement is reversed.
        if (PostTillSale(dm_.MainConnection, rules, input) == TillPostingResult::Changed)
            error = QStringLiteral("单据已被其他用户修改或删除。");
    } catch (const PostingError& e) {
        error = e.text();
    } catch (const db::DbError& e) {
        error = e.message();
    }
    if (!error.isEmpty()) {
        failed({}, error);
        return;
    }
    // Read again first, so that the approval state and the steps below work on the sale as the
    // posting stored it.
    reload();
    ApplyApprovalState();
    busy.reset();
    RunAfterPosting(afterPostingSteps(settled ? settled->BusinessSequence.trimmed() : QString()));
}

}  // namespace till
