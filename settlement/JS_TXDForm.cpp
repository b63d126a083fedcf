/*
 * Drives the amortisation window: the expense account, the lines filled by department, the running
 * total and the approval. A choice of department runs the frame's handler first and then
 * departmentActivated, which refills through GetFSDJ when the code differs from linesDepartment_.
 * Changes to the lines come back through linesChanged into the totals callback. Two flags hold
 * that path back: FFillingLines during a refill, and FEditing while a stored document loads or the
 * approval check runs.
 */
#include "JS_TXDForm.h"

#include "db/RowSet.h"
#include "lists/Pickers.h"
#include "session/DMForm.h"
#include "ui/DataGrid.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QTableView>
#include <QToolBar>

using namespace settlement;

namespace {

QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

}  // namespace

TFormJS_TXD::TFormJS_TXD(QWidget* owner, TFormDM& dm, bool asTab)
    : TMoneyDocumentForm(owner, dm, QStringLiteral("FormJS_TXD"), AmortisationKind(), asTab),
      accounts_(std::make_unique<RowSet>(dm.MainConnection))
{
    // The kind names the account, department and handler in that order itself.
    doc_->kind().buyerLabel.clear();
    DBLookupComboboxEh_KM = new QComboBox(headerPanel);
    DBLookupComboboxEh_KM->setObjectName(QStringLiteral("DBLookupComboboxEh_KM"));
    DBEdit_KMQC = new QLineEdit(headerPanel);
    DBEdit_KMQC->setObjectName(QStringLiteral("DBEdit_KMQC"));
    DBEdit_KMQC->setReadOnly(true);
    addHeaderField(2, 0, QStringLiteral("摊销帐户："), DBLookupComboboxEh_KM, 9);
    addHeaderField(2, 1, QStringLiteral("帐户全称："), DBEdit_KMQC, 0);
    connect(DBLookupComboboxEh_KM, &QComboBox::activated, this, [this] { AccountChosen(); });
    // After the frame's handler has taken the department.
    connect(cbBM, &QComboBox::activated, this, [this] { departmentActivated(); });

    // Lines come only from the department's prepaid lines.
    for (QAction* a : navigator->actions())
        if (a->objectName() == QLatin1String("navInsert")) {
            a->setVisible(false);
            a->setEnabled(false);
        }
    // While FEditing is false the callback leaves FLinesTotal as it stands.
    doc_->kind().totals = [this](GoodsDocument& d, int, QWidget* owner) {
        if (FEditing)
            FLinesTotal = AmortisationTotals(d, owner);
    };
    sumColumns = {QStringLiteral("XTX")};
    if (const int g = grid_->columnOf(QStringLiteral("DJID")); g >= 0)
        grid_->columns()[g].footer = QStringLiteral("合 计");
    refreshFooters();
    // AccountChosen uses the box's index as a row number of accounts_, so the box must be filled
    // from this row set and in its order.
    LoadAmortisationAccounts(dm.MainConnection, *accounts_);
    FillLookupBox(DBLookupComboboxEh_KM, *accounts_, QStringLiteral("BM"), QStringLiteral("MC"));
    // Virtual calls made inside the frame's constructor could not reach the overrides here. This
    // call comes once both account controls exist, and with no document open it leads to
    // showHeader below.
    refreshControls();
}

TFormJS_TXD::~TFormJS_TXD() = default;

void TFormJS_TXD::documentLoaded(GoodsDocument::LoadResult result)
{
    if (result != GoodsDocument::LoadResult::Loaded)
        FLinesTotal = 0;
    TMoneyDocumentForm::documentLoaded(result);
    // Lines loaded with a document count as filled for its own department: with "01" stored,
    // choosing "01" again keeps the typed amounts, choosing "02" refills.
    linesDepartment_ = doc_->isOpen() ? text(doc_->headerValue(QStringLiteral("BMBM"))) : QString();
    if (result == GoodsDocument::LoadResult::Created) {
        // The operator's department and handler, named as if chosen, and that department's lines.
        TMoneyDocumentForm::showHeader();
        // DepartmentChosen and HandlerChosen read the boxes, not the header, so showHeader has to
        // select the operator's codes first.
        DepartmentChosen();
        HandlerChosen();
        // Setting a box from code does not emit activated, so the first fill has to be asked for
        // here.
        GetFSDJ();
    }
    showHeader();
}

void TFormJS_TXD::showHeader()
{
    TMoneyDocumentForm::showHeader();
    const bool open = doc_->isOpen();
    DBLookupComboboxEh_KM->setCurrentIndex(
        DBLookupComboboxEh_KM->findData(open ? text(doc_->headerValue(QStringLiteral("KMBM"))) : QString()));
    DBEdit_KMQC->setText(open ? text(doc_->headerValue(QStringLiteral("KMQC"))) : QString());
}

void TFormJS_TXD::GetFSDJ()
{
    if (!doc_->isOpen() || doc_->approved())
        return;
    // While the flag is up linesChanged returns at once; one Totals call after the fill replaces a
    // recomputation per line.
    FFillingLines = true;
    const QString department = text(doc_->headerValue(QStringLiteral("BMBM")));
    FillAmortisationLines(*doc_, ListOpenPrepaidLines(dm_.MainConnection, department));
    linesDepartment_ = department;
    FFillingLines = false;
    doc_->Totals(this);
    linesReset();
    if (doc_->lines().count() > 0)
        setCurrentLine(0);
}

void TFormJS_TXD::departmentActivated()
{
    if (!doc_->isOpen() || doc_->approved())
        return;
    // GetFSDJ replaces the lines, so an unchanged department must not get that far.
    if (text(doc_->headerValue(QStringLiteral("BMBM"))) != linesDepartment_)
        GetFSDJ();
}

void TFormJS_TXD::AccountChosen()
{
    if (!doc_->isOpen() || doc_->approved())
        return;
    const int r = DBLookupComboboxEh_KM->currentIndex();
    if (r < 0 || r >= accounts_->count())
        return;
    const QString code = text(accounts_->value(r, QStringLiteral("BM")));
    if (text(doc_->headerValue(QStringLiteral("KMBM"))) != code)
        doc_->setHeaderValue(QStringLiteral("KMBM"), code);
    TakeAccount(*accounts_, code, doc_->header(), 0);
    DBEdit_KMQC->setText(text(doc_->headerValue(QStringLiteral("KMQC"))));
}

void TFormJS_TXD::btOKClick()
{
    // A true result from CheckBillRight ends the approval here.
    if (!doc_->isOpen() || doc_->approved() || CheckBillRight(dm_, doc_->kind().K, QStringLiteral("OK")))
        return;
    writeHeader();
    // The lines removed carry no amount: the total stands as it is.
    FEditing = false;
    const AmortisationRefusal r = CheckAmortisationForApproval(doc_->lines());
    FEditing = true;
    // Needed on both outcomes: the check may have dropped lines even when it then refuses one. The
    // cursor is placed only afterwards, on the grid as it now stands.
    linesReset();
    if (!r.isEmpty()) {
        MsgBox(this, r.message);
        setCurrentLine(r.row, QStringLiteral("XTX"));
        return;
    }
    AuditDocument(true);
}

void TFormJS_TXD::lineFieldChanged(int row, const QString& field)
{
    TMoneyDocumentForm::lineFieldChanged(row, field);
    lineUpdated(row);
}

void TFormJS_TXD::linesChanged()
{
    if (FFillingLines)
        return;
    doc_->Totals(this);
    refreshFooters();
}

void TFormJS_TXD::focusHeaderField(const QString& column)
{
    // XTX is a line column, so its focus goes to the grid; a current line of -1 becomes row 0.
    if (column == QLatin1String("KMBM"))
        DBLookupComboboxEh_KM->setFocus();
    else if (column == QLatin1String("XTX"))
        setCurrentLine(std::max(0, currentLine()), QStringLiteral("XTX"));
    else
        TMoneyDocumentForm::focusHeaderField(column);
}

bool TFormJS_TXD::RunCommand(int command)
{
    if (focusCommand(command, {{141, DBLookupComboboxEh_KM}}))
        return true;
    // Taken before the frame sees it, because the frame would go to the second shown column and
    // this window wants the amount. It counts as handled even when the document is closed or
    // approved.
    if (command == 361) {
        if (doc_->isOpen() && !doc_->approved()) {
            grid_->view()->setFocus();
            setCurrentLine(std::max(0, currentLine()), QStringLiteral("XTX"));
        }
        return true;
    }
    return TMoneyDocumentForm::RunCommand(command);
}
