// The till return window's checks, save, allocation and approval: the window's side of
// TillReturnChecks.h and TillReturnPosting.h.
#include "XS_THD_POSForm.h"

#include "KindChecksSuspended.h"
#include "TillReturnChecks.h"
#include "TillReturnPosting.h"
#include "TillReturnRefund.h"

#include "SalesApproval.h"
#include "SalesChecks.h"

#include "base/Prompter.h"
#include "db/Db.h"
#include "db/DateTimeUtils.h"
#include "db/RowSet.h"
#include "docs/Balances.h"
#include "lists/Pickers.h"
#include "session/DMForm.h"
#include "session/Rights.h"
#include "ui/BLL_2.h"
#include "ui/DataGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <optional>

namespace till {

namespace {

QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

const QString kHint = QStringLiteral("提示：");

}  // namespace

// Writes the return's fixed header values, then asks for customer, department and salesperson,
// stopping at the first one missing with the focus on its field. RQ is stamped anew on each call,
// so an approval carries the time of that attempt and not of the first save.
bool TTillReturnFrame::CheckHeader()
{
    if (!doc_->isOpen())
        return false;
    writeHeader();
    const QDateTime server = dm_.GetServerNow();
    const QDateTime now = server.isValid() ? server : QDateTime::currentDateTime();
    doc_->setHeaderValue(QStringLiteral("RQ"), now);
    // FKQZ is midnight of RQ's day plus FKQX days: with FKQX 7, a return on the 3rd gets the 10th
    // at 00:00. An empty FKQX counts as 0 and gives the same day.
    doc_->setHeaderValue(QStringLiteral("FKQZ"), QDateTime(now.date().addDays(doc_->headerValue(QStringLiteral("FKQX")).toInt()), QTime(0, 0)));
    doc_->setHeaderValue(QStringLiteral("PJLX"), QStringLiteral("0"));
    doc_->setHeaderValue(QStringLiteral("ID_XSD"), SourceSaleID);
    if (WarnIfEmpty(this, text(doc_->headerValue(QStringLiteral("DWBM"))), QStringLiteral("客户"))) {
        Edit_DWBM->setFocus();
        return false;
    }
    if (WarnIfEmpty(this, text(doc_->headerValue(QStringLiteral("BMBM"))), QStringLiteral("部门"))) {
        cbBM->setFocus();
        return false;
    }
    if (WarnIfEmpty(this, text(doc_->headerValue(QStringLiteral("JBRBM"))), QStringLiteral("营业员"))) {
        cbYG->setFocus();
        return false;
    }
    return true;
}

bool TTillReturnFrame::CheckLines()
{
    if (!doc_->isOpen())
        return false;
    // A cell still being edited is committed first, or the check would judge the value from before
    // the edit.
    grid_->commitEdit();
    const ReturnLinesResult r = CheckReturnLines(*doc_, dm_.Settings.JG_NEED, this);
    linesReset();
    if (r.row >= 0)
        setCurrentLine(r.row);
    return r.ok;
}

bool TTillReturnFrame::CheckJS()
{
    if (!doc_->isOpen())
        return false;
    const PendingMessage refusal = sales::CheckSalesSettlement(*doc_, rules());
    if (refusal.isEmpty())
        return true;
    MsgBox(this, refusal);
    return false;
}

// skipChecks leaves out only the header and line checks, for a caller that has just run them as
// btOKClick does; the settlement check runs for both values. A refusal on the way returns false
// before doc_->Save is reached.
bool TTillReturnFrame::SaveBill(bool skipChecks)
{
    if (!doc_->isOpen() || doc_->approved())
        return false;
    writeHeader();
    if (!doc_->isNew() && doc_->StateChanged(this))
        return false;
    if (!skipChecks && (!CheckHeader() || !CheckLines()))
        return false;
    if (!CheckJS())
        return false;
    // A member's return of a sale takes back the sale's own points (that day's factor included).
    if (!SourceSaleID.isEmpty() && !doc_->headerValue(QStringLiteral("BCJF")).isNull()) {
        QList<ReturnedPointsLine> pointsLines;
        const RowSet& lines = doc_->lines();
        // Each line goes in with its amount JE and whether its JF is "T". The result replaces BCJF
        // in the header, so it has to be set before the save below.
        for (int r = 0; r < lines.count(); ++r)
            pointsLines.append({lines.value(r, QStringLiteral("JE")).toDouble(),
                                text(lines.value(r, QStringLiteral("JF"))) == QLatin1String("T")});
        doc_->setHeaderValue(QStringLiteral("BCJF"), ReturnPointsOfSale(dm_.MainConnection, SourceSaleID, doc_->currentId(),
                                                                        pointsLines, dm_.Settings.PointsDecimals));
    }
    if (!SourceSaleID.isEmpty()) {
        QList<ReturnedQuantity> quantities;
        const RowSet& lines = doc_->lines();
        for (int r = 0; r < lines.count(); ++r)
            quantities.append({text(lines.value(r, QStringLiteral("YPBM"))), text(lines.value(r, QStringLiteral("SCPH"))),
                               lines.value(r, QStringLiteral("SL")).toDouble()});
        if (ReturnBeyondSale(dm_.MainConnection, SourceSaleID, doc_->currentId(), quantities)) {
            MsgBox(this, kBeyondSale, kHint, mb::IconWarning);
            return false;
        }
    }
    DocResult saved;
    {
        // The guard lives only for this block: the kind's checks are suspended for the save alone,
        // and the refresh below runs after it has ended.
        KindChecksSuspended off(doc_->kind());
        saved = doc_->Save(GoodsDocument::SaveMode::Print, this);
    }
    linesReset();
    refreshControls();
    return saved.ok;
}

bool TTillReturnFrame::AssignSettlement()
{
    if (!doc_->isOpen())
        return false;
    // allocating stays true while the allocation runs and is cleared before the amounts are shown.
    // Side 1 goes in by pointer; btOKClick later takes its row 0 as the insurance record to
    // refund.
    allocating = true;
    const bool ok = AssignSettlementAmounts(this, doc_->header(), doc_->side(0), &doc_->side(1), settlementMethods(),
                                            QStringLiteral("XTD_POS"), SourceSaleID);
    allocating = false;
    showAmounts();
    return ok;
}

void TTillReturnFrame::btAssignJEClick()
{
    if (doc_->isOpen() && !doc_->approved() && AssignSettlement() && btOK->isEnabled())
        btOK->setFocus();
}

void TTillReturnFrame::btPrintClick()
{
    // CheckBillRight answers true when the right is missing, so true ends the action.
    if (!doc_->isOpen() || CheckBillRight(dm_, doc_->kind().windowKey(), QStringLiteral("Print")))
        return;
    if (!doc_->approved() && !SaveBill(false))
        return;
    Print();
}

// Approves in a fixed order: checks, allocation, save, the cashier's confirmations, the insured
// refund, then the posting. The refund works on the stored return and the posting writes the
// refund's outcome, so these steps cannot change places. Leaving between the save and the refund
// keeps the return stored and unapproved, with nothing sent to the vendor.
void TTillReturnFrame::btOKClick()
{
    if (!doc_->isOpen() || doc_->approved())
        return;
    if (CheckBillRight(dm_, doc_->kind().windowKey(), QStringLiteral("OK")))
        return;
    if (!CheckHeader() || !CheckLines())
        return;
    // Refused before anything is allocated or sent: this interface refunds only a referenced sale.
    if (dm_.Settings.InsuranceVendor == QStringLiteral("易联众") && SourceSaleID.isEmpty()) {
        MsgBox(this, QStringLiteral("退货时必须参考销售出库单！"), kHint, mb::IconWarning);
        return;
    }
    if (!AssignSettlement())
        return;
    if (!SaveBill(true))
        return;
    // A zero XJS must be confirmed with Yes; the second button is the default, so a stray Enter
    // declines.
    if (doc_->headerValue(QStringLiteral("XJS")).toDouble() == 0 &&
        MsgBox(this, QStringLiteral("您确信[本次现付]为零吗？"), QStringLiteral("提示"),
               mb::YesNo | mb::IconQuestion | mb::DefaultButton2) != mb::IdYes)
        return;
    // The card is checked outside any transaction: its password dialog may wait on the cashier.
    if (!sales::MemberCardAccepted(dm_.MainConnection, text(doc_->headerValue(QStringLiteral("DWBM"))),
                                   doc_->headerValue(QStringLiteral("CZJE")).toDouble(), CardNumber, dm_.SessionDate, this))
        return;
    TillReturnRules r = MakeTillReturnRules(dm_.Settings);
    r.sessionDate = dm_.SessionDate;
    r.approver = dm_.OperatorName;
    r.stockDept = StockDept;
    const QString id = doc_->currentId();
    // The insured part goes back before the posting, outside any transaction and journaled.
    std::optional<TillReturnRefund> refund;
    // Without a source sale or a row in side 1 no refund is due: the optional stays empty, and the
    // later steps that test it do nothing.
    if (!SourceSaleID.isEmpty() && doc_->side(1).count() > 0) {
        refund.emplace(dm_.MainConnection, id, dm_.Settings.InsuranceVendor, insurance::RecordOf(doc_->side(1), 0));
        InsuranceModule* module = dm_.Insurance();
        TillReturnRefund::Start start = TillReturnRefund::Start::Go;
        bool go = false;
        try {
            // refund() decides whether this callback runs at all; when an earlier refund stands it
            // returns true without calling it.
            go = refund->refund(
                [&](const QVariantMap& record, SettlementOutcome& out) {
                    // A module that is not running counts as a refusal, so refund() puts its claim
                    // back and the return can be approved later.
                    if (!insurance::RequireRunning(this, dm_.Settings.InsuranceVendor, module))
                        return false;
                    if (dm_.Settings.InsuranceVendor.trimmed() != insurance::kYinhai)
                        return module->Refund(this, record, SourceSaleID, out);
                    // 银海: the sale's settlement cancelled by the return's handler and time, the
                    // business kept on the return's row, then confirmed.
                    RowSet sale(dm_.MainConnection);
                    // DJLX "XSD" picks the sale's own insurance row; the return's row has the kind
                    // "XTD".
                    sale.Open(QStringLiteral("select * from YB_JSXX where DJLX=:k and DJID=:id"),
                              {{QStringLiteral("k"), QStringLiteral("XSD")}, {QStringLiteral("id"), SourceSaleID}});
                    SettlementOutcome cancelled;
                    const QString when =
                        db::toDateTime(doc_->headerValue(QStringLiteral("RQ"))).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
                    if (!module->CancelSettlement(this, insurance::RecordOf(sale, 0),
                                                  text(doc_->headerValue(QStringLiteral("JBRBM"))),
                                                  text(doc_->headerValue(QStringLiteral("JBRMC"))), when, cancelled))
                        return false;
                    refund->keepBusiness(cancelled.BusinessSequence, cancelled.BusinessValidate);
                    // record is const and was taken before the vendor began this business, so the
                    // confirmation gets a copy with the sequence and validation added.
                    QVariantMap kept = record;
                    kept.insert(QStringLiteral("BusinessSequence"), cancelled.BusinessSequence);
                    kept.insert(QStringLiteral("BusinessValidate"), cancelled.BusinessValidate);
                    return module->Refund(this, kept, SourceSaleID, out);
                },
                &start);
        } catch (const db::DbError& e) {
            MsgBoxWithReason(this, QStringLiteral("审核失败！"), e.message(), kHint, mb::IconWarning);
            reload();
            return;
        } catch (const std::exception& e) {
            // The vendor's answer is lost: the row stays asked, offered for reconciliation.
            MsgBoxWithReason(this, QStringLiteral("审核失败！"), QString::fromStdString(e.what()), kHint, mb::IconWarning);
            reload();
            return;
        }
        if (!go) {
            // A vendor's refusal has already shown its own message, so only Changed still has to
            // be told. Either way the posting is not reached.
            if (start == TillReturnRefund::Start::Changed)
                doc_->StateChanged(this);
            reload();
            return;
        }
    }
    // Three outcomes are told apart below: posted; a failure text taken from an exception; or
    // false without a text, where StateChanged is left to tell the cashier. Only a failure text
    // leads to the reversal.
    QString failure;
    bool posted = false;
    try {
        // The callback runs inside the posting's transaction, so the insurance row and its leg
        // commit or roll back together with the posting.
        posted = ApproveTillReturn(dm_.MainConnection, r, id, [&] {
            if (refund)
                refund->writeInPosting();
        });
    } catch (const PostingError& e) {
        failure = e.text();
    } catch (const db::DbError& e) {
        failure = e.message();
    } catch (const std::exception& e) {
        failure = QString::fromStdString(e.what());
    }
    // Told after the rollback; the return as stored comes back.
    if (!failure.isEmpty() || !posted) {
        // The platform's cancellation reversed ("2103"); what stays refunded is posted next time.
        if (refund && !failure.isEmpty()) {
            InsuranceModule* module = dm_.Insurance();
            try {
                // With the module not running nothing is sent and the callback returns false,
                // which leaves the cancellation standing. The result is not needed here, as
                // afterFailure does the recording itself.
                refund->afterFailure([&](const QVariantMap& record, const QString& sequence) {
                    return insurance::RequireRunning(this, dm_.Settings.InsuranceVendor, module) &&
                           module->ReverseSettlement(this, record, sequence);
                });
            } catch (const std::exception&) {
                // Still cancelled: recorded, the next approval posts it.
            }
        }
        if (!failure.isEmpty())
            MsgBoxWithReason(this, QStringLiteral("审核失败！"), failure, kHint, mb::IconWarning);
        else
            doc_->StateChanged(this);
        reload();
        return;
    }
    if (dm_.ShowPostMessages)
        MsgBox(this, QStringLiteral("审核成功！"), kHint, mb::Ok);
    // The approved state is loaded before printing; StartNewBill comes last because it moves the
    // window on from the return just printed.
    reload();
    if (CheckBox_Print->isChecked())
        Print();
    StartNewBill();
}

}  // namespace till
