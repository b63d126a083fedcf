// The sales windows' print and export: the kind's print format (a report template, or on the
// note and the return a ticket layout), the copies, the print by class of the note, the windows'
// own variables and the export's title.
#include "SalesFrame.h"
#include "SalesPrint.h"

#include "session/DMForm.h"
#include "base/IniFile.h"
#include "base/Prompter.h"
#include "devices/Tickets.h"
#include "print/PreviewForm.h"
#include "ui/BLL_2.h"

namespace sales {

namespace {

const QString kHint = QStringLiteral("提示：");
const QString kDone = QStringLiteral("打印完成！");

}  // namespace

// The default for windows that print the whole document at once; Print() asks this before choosing
// its path.
bool TSalesDocumentForm::printsByClass() const { return false; }

// With "A" in the settings, caption "B" and "C" in the header, the order's title is "AB-C" and
// that of other kinds "AB".
QString TSalesDocumentForm::exportTitle() const
{
    QString title = dm_.Settings.DWMC + doc_->kind().caption;
    if (doc_->kind().K == QLatin1String("XDD"))
        title += QLatin1Char('-') + doc_->headerValue(QStringLiteral("DWMC")).toString().trimmed();
    return title;
}

std::optional<QVariant> TSalesDocumentForm::printVariable(const QString& name, int line) const
{
    GoodsDocument& d = *doc_;
    // The state only points into the live document. It is built anew for each variable and used up
    // within the call, so the pointers never outlast what they refer to.
    SalesPrintState state;
    state.connection = &dm_.MainConnection;
    state.kind = d.kind().K;
    state.header = &d.header();
    state.lines = &d.lines();
    // The note's and the return's sides: payment lines, then the insurance record.
    if (d.sideCount() > 1) {
        state.settlement = &d.side(0);
        state.insurance = &d.side(1);
    }
    state.cardNumber = CardNumber;
    state.hideCost = dm_.Settings.HideCost;
    return SalesPrintValues(std::move(state)).Value(name, line);
}

// One format is loaded for the kind, then one of three paths is taken: by class, ticket layout or
// report. The class path is tested first, so a window that prints by class never reaches the
// ticket branch here.
void TSalesDocumentForm::Print()
{
    const QString k = doc_->kind().K;
    const SalesPrintKind kind = PrintKindOf(k);
    ChosenFormat chosen = LoadPrintFormat(kind.tickets);
    // A kind that does not insist on a format goes on even if none is set.
    if (kind.needsFormat && !chosen.isSet()) {
        TellNoPrintFormat(this, chosen, doc_->kind().caption);
        return;
    }
    // The format's number of copies counts only for kinds with copies of their own; others print
    // 1.
    const int copies = kind.ownCopies ? chosen.copies() : 1;
    const BillPrintValues values(BillPrintContextOf(dm_), doc_->header(), 0, &doc_->lines(), SalesPrintTitle(k),
                                 SalesPrintTotal(k, doc_->header(), doc_->lines()));
    if (printsByClass()) {
        printByClass(chosen, values, copies);
        return;
    }
    if (chosen.ticketLayout) {
        if (printTickets(chosen.lookup.fileName, copies))
            MsgBox(this, kDone, kHint, mb::Ok);
        return;
    }
    const report::ReportData data = PrintData(values, std::nullopt, kind.pageVariables);
    const bool preview = chosen.lookup.preview;
    bool printed = false;
    report::ShowReport(this, chosen.report, data.datasets, data.variables, preview, copies,
                       kind.pageVariables ? rowsPerPage : 0, &printed);
    // After a direct print the message follows whenever something was printed. After a preview it
    // also needs the kind's doneAfterPreview, and a preview closed without printing stays silent.
    if (printed && (!preview || kind.doneAfterPreview))
        MsgBox(this, kDone, kHint, mb::Ok);
}

// True once at least one copy has gone out; false if the output does not open for the first copy
// or copies is 0.
bool TSalesDocumentForm::printTickets(const QString& layoutFile, int copies)
{
    // The layout file is read once, as GBK text, and serves all copies.
    const IniFile layout(layoutFile, IniFile::Encoding::Gbk);
    bool printed = false;
    try {
        for (int i = 0; i < copies; ++i) {
            if (!PrintTicket(dm_, this, doc_->header(), 0, doc_->lines(), layout))
                break;  // the output could not be opened: told once
            printed = true;
        }
    } catch (const TicketError& e) {
        MsgBoxWithReason(this, QStringLiteral("打印失败！"), e.text(), kHint, mb::IconWarning);
    }
    return printed;
}

// Walks the top-level categories and asks before each one that has lines in the document; a
// category without lines brings up no question.
void TSalesDocumentForm::printByClass(const ChosenFormat& chosen, const BillPrintValues& values, int copies)
{
    for (const MedicineCategory& category : TopLevelCategories(dm_.MainConnection)) {
        const QList<int> rows = LinesOfCategory(doc_->lines(), category.code);
        if (rows.isEmpty())
            continue;
        const int answer = MsgBox(this,
                                  QStringLiteral("您确认要打印【") + category.name + QStringLiteral("】类药品吗?\r\r") +
                                      QStringLiteral("是->打印 ; 否->打印下一类 ; 取消->退出打印"),
                                  kHint, mb::YesNoCancel | mb::IconQuestion);
        // Cancel ends the whole run, while No only moves on to the next category. Classes printed
        // before a Cancel stay printed.
        if (answer == mb::IdCancel)
            break;
        // A ticket layout prints nothing by class.
        if (answer != mb::IdYes || chosen.ticketLayout)
            continue;
        // The values are the ones Print() built over the whole document; the row list is what
        // limits this report to the lines of one class.
        const report::ReportData data = PrintData(values, rows);
        report::ShowReport(this, chosen.report, data.datasets, data.variables, chosen.lookup.preview, copies, rowsPerPage);
    }
}

}  // namespace sales
