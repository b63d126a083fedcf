// The scanner box of the note, the return and the request, and the trace codes of a line.
#include "SalesFrame.h"

#include "base/Prompter.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "docs/DocumentHelpers.h"
#include "docs/Numbering.h"
#include "lists/Pickers.h"
#include "net/ApiService.h"
#include "session/DMForm.h"
#include "ui/BLL_2.h"
#include "ui/DataGrid.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace sales {

namespace {

QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

// A "T"/"F" column read as a boolean.
bool flag(const QVariant& v)
{
    // Only the first character counts: "T", "true" and "y" are true, while "F", "1", blank and
    // null are false.
    const QString t = text(v);
    return !t.isEmpty() && QStringLiteral("TtYy").contains(t.front());
}

}  // namespace

// Leaves Edit_Codebar without a box for other kinds and for hosted ones, which is why
// Edit_CodebarEnter() tests the pointer before using it.
void TSalesDocumentForm::setUpScanBox()
{
    const QString& k = doc_->kind().K;
    if (k != QLatin1String("XSD") && k != QLatin1String("XTD") && k != QLatin1String("BHD"))
        return;
    // A kind hosted under a window key of its own (the till's sale) brings its own box.
    if (doc_->kind().windowKey() != k)
        return;
    auto* row = new QWidget(this);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(QStringLiteral("药品条码："), row);
    Edit_Codebar = new QLineEdit(row);
    Edit_Codebar->setObjectName(QStringLiteral("Edit_Codebar"));
    // Its own Enter ends a scan: the window's Enter-to-next-control leaves it alone.
    Edit_Codebar->setProperty("Tag", 8);
    label->setBuddy(Edit_Codebar);
    h->addWidget(label);
    h->addWidget(Edit_Codebar, 1);
    // Inserting at the grid's own index pushes the grid down by one, so the box lands directly
    // above it.
    if (auto* l = qobject_cast<QBoxLayout*>(layout()); l && l->indexOf(grid_) >= 0)
        l->insertWidget(l->indexOf(grid_), row);
    connect(Edit_Codebar, &QLineEdit::returnPressed, this, [this] { Edit_CodebarEnter(); });
}

// Describes to enterScan() what this kind accepts: the steps say which readings are tried and the
// handlers carry them out. A handler left unset marks something the kind does not offer.
void TSalesDocumentForm::Edit_CodebarEnter()
{
    if (!Edit_Codebar || !doc_->isOpen())
        return;
    const QString& k = doc_->kind().K;
    const bool note = k == QLatin1String("XSD");
    const bool request = k == QLatin1String("BHD");
    ScanHandlers scan;
    // The codes are collected in the row order of methods_. The settlement handler below uses the
    // row it receives as an index into cbJSFS, so the combo box has to list the methods in that
    // same order.
    if (!request && methods_)
        for (int r = 0; r < methods_->count(); ++r)
            scan.steps.settlementCodes << text(methods_->value(r, QStringLiteral("BM")));
    scan.steps.packageText = note;
    scan.steps.traceCode = !request;
    // "+n": the current line's quantity, as if typed into its cell (the note spreads it over
    // the batches there).
    scan.quantity = [this, request](int row, const ScanEntry& e) {
        const QString field = request ? QStringLiteral("SL") : QStringLiteral("XS");
        if (row < 0 || doc_->approved())
            return;
        // Drops the leading sign: "+12" is entered as "12".
        const QString typed = e.text.mid(1);
        // True means the cell's own handling has left the value to be written, so it is stored and
        // announced here. False means it is already dealt with, and a second write would overwrite
        // that result. The line is refreshed in both cases.
        if (lineTextEntered(row, field, typed)) {
            doc_->lines().setValue(row, field, e.number);
            lineFieldChanged(row, field);
        }
        lineUpdated(row);
    };
    // A price only where the operator may write it; else the text is read on.
    scan.price = [this, request](int row, const ScanEntry& e) {
        // False hands the text back to be read as something else, for instance a code. That covers
        // a missing line, an approved document and a DJ column that is hidden from the grid or
        // read-only.
        if (row < 0 || doc_->approved())
            return false;
        if (!request) {
            const int c = grid_->columnOf(QStringLiteral("DJ"));
            if (c < 0 || grid_->columns()[c].readOnly)
                return false;
        }
        if (lineTextEntered(row, QStringLiteral("DJ"), e.text)) {
            doc_->lines().setValue(row, QStringLiteral("DJ"), e.number);
            lineFieldChanged(row, QStringLiteral("DJ"));
        }
        lineUpdated(row);
        return true;
    };
    if (!request && cbJSFS)
        scan.settlementCode = [this](int codeRow) {
            if (codeRow < 0 || codeRow >= cbJSFS->count())
                return;
            cbJSFS->setCurrentIndex(codeRow);
            // setCurrentIndex() does not raise activated, which Qt sends only for a choice made by
            // the user, so it is raised by hand for the slots that listen to it.
            Q_EMIT cbJSFS->activated(codeRow);
        };
    if (note)
        scan.packageText = [this](const QString& typed) {
            // A text that resolves to a medicine code is entered with the same mode as an exact
            // code below. Otherwise its first 15 characters are searched with the mode for inexact
            // ones.
            const QString drug = GetDrugCodeByCodeText(dm_, typed);
            if (!drug.isEmpty())
                InputYP(drug, 4);
            else
                InputYP(typed.left(15), 3);
        };
    const QString typed = Edit_Codebar->text();
    const bool entered = enterScan(
        typed,
        [this, note](const QString& code) {
            if (note)
                scanNoteTraceCode(code);
            else
                enterReturnTraceCode(code);
        },
        [this](const QString& code, bool exact) { InputYP(code, exact ? 4 : 3); }, scan);
    // Emptied whether or not the text was accepted, so the next scan does not run on behind the
    // old one.
    Edit_Codebar->clear();
    // With nothing entered, Enter just moves on to the next control.
    if (!entered)
        focusNextChild();
}

// The trace codes are the document's last side, whatever sides come before it, so the document
// must have at least one. Letter case is ignored, and only this document's codes are compared; a
// repeat is reported here, so callers just stop.
bool TSalesDocumentForm::traceCodeRepeated(const QString& code)
{
    const RowSet& codes = doc_->side(doc_->sideCount() - 1);
    for (int r = 0; r < codes.count(); ++r)
        if (text(codes.value(r, QStringLiteral("CODE"))).compare(code, Qt::CaseInsensitive) == 0) {
            MsgBox(this, QStringLiteral("该追溯码重复(已扫过)！"), QStringLiteral("提示："), mb::IconWarning);
            return true;
        }
    return false;
}

// Enters a medicine on the note by its trace code. A code booked in the stock department brings
// medicine, batch and receipt batch from that booking; an unknown one is passed on as a code, with
// a batch from the platform if there is one.
bool TSalesDocumentForm::scanNoteTraceCode(const QString& code)
{
    CurrentTraceCode = code;
    if (traceCodeRepeated(code))
        return false;
    // The code's latest approved booking in the stock department (a booking without time last).
    QString medicine, batch, state, receiptBatch, bookedKind, bookedId;
    bool booked = false;
    {
        // The inner scope ends the query before GetFieldValue() below asks the next question on
        // the same connection.
        db::Query q(dm_.MainConnection,
                    QStringLiteral("select YPBM, SCPH, UID, ZT, RKPH, DJLX, DJID from JG_JGDTB where CODE=:code and BMBM=:dept "
                                   "and SH=:sh order by case when SJ is null then 1 else 0 end, SJ desc") +
                        dm_.MainConnection.dialect().limit(1));
        q.bind(QStringLiteral("code"), code).bind(QStringLiteral("dept"), StockDept).bind(QStringLiteral("sh"), QStringLiteral("T")).exec();
        if (q.next()) {
            booked = true;
            medicine = text(q.value(0));
            batch = text(q.value(1));
            state = text(q.value(3));
            receiptBatch = text(q.value(4));
            bookedKind = text(q.value(5));
            bookedId = text(q.value(6));
        }
    }
    if (booked) {
        // A code issued out may be sold again only from a split package.
        const QString split =
            GetFieldValue(dm_.MainConnection, QStringLiteral("BM_YP"), QStringLiteral("CL_FLAG"), QStringLiteral("BM"), medicine);
        // State "2" with CL_FLAG "T" goes on, and "2" with any other flag is refused. For other
        // states the flag makes no difference.
        if (state == QLatin1String("2") && split.trimmed() != QLatin1String("T")) {
            MsgBox(this, QStringLiteral("该追溯码已出库！"), QStringLiteral("提示："), mb::IconWarning);
            return false;
        }
        receiptBatch = Numbering::DefaultInboundBatchNo(bookedKind, bookedId, receiptBatch, QStringLiteral("A"),
                                                        dm_.Settings.RKPH_Auto);
        return InputYP(medicine, 6, batch, receiptBatch);
    }
    QString made, expires;
    // With Msfx_Auto off the platform is not asked at all. The batch is cleared in both failing
    // cases, so no partial answer reaches the line.
    if (!dm_.Settings.Msfx_Auto || !GetTraceBatchInfo(this, code, batch, made, expires))
        batch.clear();
    return InputYP(code, 5, batch);
}

// Enters the medicine first and fetches the platform's batch afterwards, because the batch needs
// the line that InputYP() filled.
bool TSalesDocumentForm::enterReturnTraceCode(const QString& code)
{
    if (traceCodeRepeated(code))
        return false;
    RowSet& codes = doc_->side(doc_->sideCount() - 1);
    const int before = codes.count();
    if (!InputYP(code, 5))
        return false;
    // The platform's batch onto the line and the code just booked.
    if (takeTraceBatch(filledLine_, code)) {
        // A higher count shows that the entry booked a code, and the newest one is the last row.
        // Without this test the batch could be written to a code scanned earlier.
        if (codes.count() > before)
            codes.setValue(codes.count() - 1, QStringLiteral("SCPH"), doc_->lines().value(filledLine_, QStringLiteral("SCPH")));
        lineUpdated(filledLine_);
    }
    return true;
}

// Opens the entry of trace codes for the current line of a note or a return. Lines not flagged in
// JG are passed over without a message.
void TSalesDocumentForm::enterTraceCodes()
{
    const QString& k = doc_->kind().K;
    const bool note = k == QLatin1String("XSD");
    if ((!note && k != QLatin1String("XTD")) || !doc_->isOpen())
        return;
    const int row = currentLine();
    RowSet& lines = doc_->lines();
    if (row < 0 || !flag(lines.value(row, QStringLiteral("JG"))))
        return;
    if (WarnIfEmpty(this, text(lines.value(row, QStringLiteral("YPBM"))), QStringLiteral("药品编码"))) {
        setCurrentLine(row, QStringLiteral("YPBM"));
        return;
    }
    // Only the note insists on a batch number before its codes, and only for lines with CB "A"; a
    // return line may go on without one.
    if (note && text(lines.value(row, QStringLiteral("CB"))) == QLatin1String("A") &&
        WarnIf(this, text(lines.value(row, QStringLiteral("SCPH"))).isEmpty(), QStringLiteral("请先输入[生产批号]！"))) {
        setCurrentLine(row, QStringLiteral("SCPH"));
        return;
    }
    RowSet& codes = doc_->side(doc_->sideCount() - 1);
    if (note)
        enterLineTraceCodes(row, codes, QString(), QStringLiteral("F"));
    else
        enterLineTraceCodes(row, codes, QStringLiteral("ReturnWareHouseIn"));
}

}  // namespace sales
