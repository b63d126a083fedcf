// The till's scan box: what a scanner or the cashier enters on Enter, read by ClassifyScanEntry
// and entered as the typed cells would take it (a quantity through XS, a price through DJ while
// the cashier may write it), or handed to the medicine entry as a trace code, package text or
// barcode.
#include "XS_XSD_POSForm.h"

#include "base/Prompter.h"
#include "db/Db.h"
#include "docs/DocumentHelpers.h"
#include "docs/Numbering.h"
#include "lists/Pickers.h"
#include "net/ApiService.h"
#include "session/DMForm.h"
#include "ui/DataGrid.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace till {

namespace {

QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

const QString kHint = QStringLiteral("提示：");

}  // namespace

void TTillSaleFrame::EmptyScanEntered()
{
    if (!doc_->isOpen())
        return;
    // After the key's own handling, which would move an Enter on from the new focus.
    QWidget* next = state_.options.salespersonRequired && cbYG->isEnabled() ? static_cast<QWidget*>(cbYG) : btLD;
    QTimer::singleShot(0, next, [next] { next->setFocus(); });
}

void TTillSaleFrame::ScanEntered(const QString& code)
{
    if (!doc_->isOpen())
        return;
    if (code.trimmed().isEmpty()) {
        EmptyScanEntered();
        return;
    }
    if (doc_->approved())
        return;
    // A cell's text goes in as if typed there: the cell's own handlers check and recompute it.
    const auto typeInto = [this](int row, const QString& field, const QString& typed) {
        const int column = doc_->lines().columnIndex(field);
        if (row < 0 || row >= doc_->lines().count() || column < 0)
            return;
        setCurrentLine(row, field);
        model_->setData(model_->index(row, column), typed, Qt::EditRole);
    };
    ScanHandlers scan;
    scan.steps.packageText = true;
    scan.quantity = [typeInto](int row, const ScanEntry& e) { typeInto(row, QStringLiteral("XS"), e.text.mid(1)); };
    // A price only while the cashier may write the price column; else the text reads on.
    scan.price = [this, typeInto](int row, const ScanEntry& e) {
        const int c = grid_->columnOf(QStringLiteral("DJ"));
        if (row < 0 || c < 0 || grid_->columns()[c].readOnly)
            return false;
        typeInto(row, QStringLiteral("DJ"), e.text);
        return true;
    };
    scan.packageText = [this](const QString& typed) {
        const QString drug = GetDrugCodeByCodeText(dm_, typed);
        if (!drug.isEmpty())
            InputYP(drug, 4);
        else
            InputYP(typed.left(15), 3);
    };
    enterScan(
        code, [this](const QString& traced) { ScanTraceCode(traced); },
        [this](const QString& found, bool exact) { InputYP(found, exact ? 4 : 3); }, scan);
}

bool TTillSaleFrame::ScanTraceCode(const QString& code)
{
    CurrentTraceCode = code;
    // The code's latest approved record in the stock department (a record without time last).
    QString medicine, batch, state, receiptBatch, recordKind, recordId;
    bool recorded = false;
    {
        db::Query q(dm_.MainConnection,
                    QStringLiteral("select YPBM, SCPH, ZT, RKPH, DJLX, DJID from JG_JGDTB where BMBM=:dept and CODE=:code "
                                   "and SH=:sh order by case when SJ is null then 1 else 0 end, SJ desc") +
                        dm_.MainConnection.dialect().limit(1));
        q.bind(QStringLiteral("dept"), StockDept).bind(QStringLiteral("code"), code).bind(QStringLiteral("sh"), QStringLiteral("T")).exec();
        if (q.next()) {
            recorded = true;
            medicine = text(q.value(0));
            batch = text(q.value(1));
            state = text(q.value(2));
            receiptBatch = text(q.value(3));
            recordKind = text(q.value(4));
            recordId = text(q.value(5));
        }
    }
    if (recorded) {
        // One code of a medicine sold by the piece may be sold again: it passes both checks.
        const bool split = text(GetFieldValue(dm_.MainConnection, QStringLiteral("BM_YP"), QStringLiteral("CL_FLAG"),
                                              QStringLiteral("BM"), medicine)) == QLatin1String("T");
        if (!split) {
            if (state == QLatin1String("2")) {
                MsgBox(this, QStringLiteral("该追溯码已出库！"), kHint, mb::IconWarning);
                return false;
            }
            if (traceCodeRepeated(code))
                return false;
        }
        receiptBatch = Numbering::DefaultInboundBatchNo(recordKind, recordId, receiptBatch, QStringLiteral("A"),
                                                        dm_.Settings.RKPH_Auto);
        return InputYP(medicine, 6, batch, receiptBatch);
    }
    if (traceCodeRepeated(code))
        return false;
    // The platform is asked, outside any transaction, only where the options say so.
    QString made, expires;
    if (!dm_.Settings.Msfx_Auto || !GetTraceBatchInfo(this, code, batch, made, expires))
        batch.clear();
    return InputYP(code, 5, batch);
}

}  // namespace till
