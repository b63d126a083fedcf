/*
 * Drives the income window and the expense window from one class; the AccountDocument passed in
 * supplies labels, account types, picker kind and hot key. Lines are entered by account code:
 * lineTextEntered checks the code against the accounts read by loadAccounts, lineFieldChanged
 * fills in the account's name and level codes from the same rows, and AccountTotals brings the
 * totals up to date. The amount received or paid now is typed in the header and passed on to the
 * settlement lines in side 0. Handlers write to the document, then redraw the header from it.
 */
#include "JS_SRDForm.h"

#include "MoneyPartnerEntry.h"
#include "MoneySettlement.h"

#include "db/RowSet.h"
#include "docs/Rounding.h"
#include "lists/Pickers.h"
#include "session/DMForm.h"
#include "ui/DataGrid.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace settlement;

namespace {

QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }
QString amountText(const QVariant& v) { return v.isNull() ? QString() : FormatFloatText(12, 2, false, v.toDouble()); }

}  // namespace

TFormJS_SRD::TFormJS_SRD(QWidget* owner, TFormDM& dm, bool asTab) : TFormJS_SRD(owner, dm, IncomeDocument(), asTab) {}

TFormJS_ZCD::TFormJS_ZCD(QWidget* owner, TFormDM& dm, bool asTab) : TFormJS_SRD(owner, dm, ExpenseDocument(), asTab) {}

TFormJS_SRD::TFormJS_SRD(QWidget* owner, TFormDM& dm, const AccountDocument& document, bool asTab)
    : TMoneyDocumentForm(owner, dm, document.objectName, AccountKind(document), asTab), account_(document),
      methods_(std::make_unique<RowSet>(dm.MainConnection)),
      accounts_(std::make_unique<RowSet>(dm.MainConnection))
{
    auto edit = [this](const char* name, bool readOnly) {
        auto* e = new QLineEdit(headerPanel);
        e->setObjectName(QString::fromLatin1(name));
        e->setReadOnly(readOnly);
        return e;
    };
    addPartnerRows(2, [this](const QString& t) { SQL_ZBDWBMSetText(t, true); }, [this] { btTSClick(); });
    // Read-only because the total comes from the lines; the amount beside it is the one the user
    // types.
    DBEdit_ZJE = edit("DBEdit_ZJE", true);
    DBEdit_XS = edit("", false);
    // The name differs between income and expense, so it comes from the document description and
    // is set after the helper has run.
    DBEdit_XS->setObjectName(account_.nowBox);
    DBLookupComboboxEh_JSFS = new QComboBox(headerPanel);
    DBLookupComboboxEh_JSFS->setObjectName(QStringLiteral("DBLookupComboboxEh_JSFS"));
    DBEdit_JSFSMC = edit("DBEdit_JSFSMC", true);
    addHeaderField(4, 0, account_.totalLabel + QStringLiteral("："), DBEdit_ZJE, 0);
    addHeaderField(4, 1, account_.nowLabel + QStringLiteral("："), DBEdit_XS, 9);
    addHeaderField(4, 2, QStringLiteral("结算方式："), DBLookupComboboxEh_JSFS, 9);
    addHeaderField(4, 3, QStringLiteral("方式名称："), DBEdit_JSFSMC, 0);

    // Leaving the box without typing must not run ReceivedEntered, as that would discard how the
    // amount was divided among the settlement lines. The flag is cleared first so that a message
    // window taking the focus does not start the handler twice.
    connect(DBEdit_XS, &QLineEdit::editingFinished, this, [this] {
        if (DBEdit_XS->isModified()) {
            DBEdit_XS->setModified(false);
            ReceivedEntered();
        }
    });
    connect(DBLookupComboboxEh_JSFS, &QComboBox::activated, this, [this] { MethodChosen(); });

    // The totals of a stored document shown at loading keep its amount received.
    doc_->kind().totals = [this](GoodsDocument& d, int, QWidget* owner) { AccountTotals(account_, d, FEditing, owner); };
    sumColumns = {QStringLiteral("JE")};
    if (const int g = grid_->columnOf(QStringLiteral("KMBM")); g >= 0)
        grid_->columns()[g].footer = QStringLiteral("合  计");
    refreshFooters();
    loadAccounts();
    // The methods must be loaded before refreshControls, which calls showHeader while no document
    // is open and looks up the combo box there.
    openSettlementMethods(*methods_, DBLookupComboboxEh_JSFS, {0, 1});
    refreshControls();
}

TFormJS_SRD::~TFormJS_SRD() = default;

// Reads the list once for the window's lifetime, so an account added later appears in windows
// opened afterwards. A description with a single account type leaves the second parameter at its
// default value.
void TFormJS_SRD::loadAccounts()
{
    // Each enabled account of the types with its enabled sub-accounts, in ID order, named by level.
    accounts_->Open(QStringLiteral("select S.ID, S.BM, S.MC, S.QC, S.CC from BM_KM P join BM_KM S on S.ID like P.BM || '%' "
                                   "where P.QY_FLAG='T' and P.LX in (:t1, :t2) and S.QY_FLAG='T' order by P.ID, S.ID"),
                    {{"t1", account_.accountTypes.value(0)}, {"t2", account_.accountTypes.value(1)}});
    // The name is indented by two spaces per level: CC 2 puts four spaces before it. The indent is
    // in MC, so lineFieldChanged takes the full name from QC instead.
    for (int r = 0; r < accounts_->count(); ++r)
        accounts_->setValue(r, QStringLiteral("MC"),
                            QString(2 * accounts_->value(r, QStringLiteral("CC")).toInt(), u' ') + text(accounts_->value(r, QStringLiteral("MC"))));
    // Makes the indented names part of the base data, so the list does not carry them as pending
    // changes.
    accounts_->MergeChangeLog();
}

// Redraws the boxes from the header, or empties them without a document. Calling it after a
// refused entry therefore brings the stored amount back.
void TFormJS_SRD::showHeader()
{
    TMoneyDocumentForm::showHeader();
    const bool open = doc_->isOpen();
    DBEdit_ZJE->setText(open ? amountText(doc_->headerValue(QStringLiteral("ZJE"))) : QString());
    DBEdit_XS->setText(open ? amountText(doc_->headerValue(QStringLiteral("XJS"))) : QString());
    DBLookupComboboxEh_JSFS->setCurrentIndex(
        DBLookupComboboxEh_JSFS->findData(open ? text(doc_->headerValue(QStringLiteral("JSFSBM"))) : QString()));
    DBEdit_JSFSMC->setText(open ? text(doc_->headerValue(QStringLiteral("JSFSMC"))) : QString());
}

void TFormJS_SRD::documentLoaded(GoodsDocument::LoadResult result)
{
    if (result == GoodsDocument::LoadResult::Created) {
        partner_->Close();
        if (!dm_.Settings.JSFS.isEmpty()) {
            doc_->setHeaderValue(QStringLiteral("JSFSBM"), dm_.Settings.JSFS);
            const int r = DBLookupComboboxEh_JSFS->findData(dm_.Settings.JSFS);
            // A default method missing from the list still sets its code, but no name.
            if (r >= 0)
                doc_->setHeaderValue(QStringLiteral("JSFSMC"), text(methods_->value(r, QStringLiteral("MC"))));
            // The settlement line of the default method at once, nothing received yet.
            PutSettlementLine(dm_.MainConnection, doc_->side(0), doc_->currentId(), dm_.Settings.JSFS, 0);
        }
    } else if (result == GoodsDocument::LoadResult::Loaded) {
        readPartner();
    }
    // The frame's loading comes before the redraw because it may change the totals that showHeader
    // displays.
    TMoneyDocumentForm::documentLoaded(result);
    ShowWLDWYE();
    showHeader();
}

void TFormJS_SRD::refreshControls()
{
    TMoneyDocumentForm::refreshControls();
    if (!DBEdit_DW)
        return;
    if (!doc_->isOpen())
        showHeader();
    ShowWLDWYE();
}

void TFormJS_SRD::approvalChanged(bool)
{
    // The balances as the posting left them.
    readPartner();
    ShowWLDWYE();
    showHeader();
}

// Has four outcomes. Unchanged leaves the document as it is. Empty text removes the partner but
// keeps department and handler. Text without a match removes the partner and sets the operator's
// department and handler. A choice takes the partner's own, with the operator's filling whichever
// is empty.
void TFormJS_SRD::SQL_ZBDWBMSetText(const QString& typed, bool fromTyping)
{
    if (!doc_->isOpen() || doc_->approved())
        return;
    PartnerEntryOptions o;
    o.noneEmptiesPartner = true;
    RowSet found(dm_.MainConnection);
    bool cancelled = false;
    const PartnerEntry r = EnterPartner(dm_, this, typed, fromTyping, o, found, &cancelled);
    const bool chosen = r == PartnerEntry::Chosen;
    if (r == PartnerEntry::Unchanged)
        return;
    const bool matchedNothing = !typed.trimmed().isEmpty() && !chosen;
    if (!chosen && typed.trimmed().isEmpty()) {
        doc_->setHeaderValue(QStringLiteral("DWBM"), QString());
        doc_->setHeaderValue(QStringLiteral("DWMC"), QString());
        partner_->Close();
    } else {
        // No match: the partner empties and the operator's department and handler come instead.
        const QString dept = chosen ? text(found.value(0, QStringLiteral("LLBM"))) : QString();
        const QString person = chosen ? text(found.value(0, QStringLiteral("LLR"))) : QString();
        doc_->setHeaderValue(QStringLiteral("DWBM"), chosen ? text(found.value(0, QStringLiteral("BM"))) : QString());
        doc_->setHeaderValue(QStringLiteral("DWMC"), chosen ? text(found.value(0, QStringLiteral("MC"))) : QString());
        doc_->setHeaderValue(QStringLiteral("BMBM"), dept.isEmpty() ? dm_.OperatorDept : dept);
        doc_->setHeaderValue(QStringLiteral("JBRBM"), person.isEmpty() ? dm_.OperatorCode : person);
        if (chosen)
            partner_->Open(QStringLiteral("select * from BM_WLDW where BM=:bm"), {{"bm", text(found.value(0, QStringLiteral("BM")))}});
        else
            partner_->Close();
        // The frame's version puts the new codes into the controls before DepartmentChosen and
        // HandlerChosen run; this class's full redraw follows at the end.
        TMoneyDocumentForm::showHeader();
        DepartmentChosen();
        HandlerChosen();
    }
    ShowWLDWYE();
    showHeader();
    // A cancelled choice takes the first match, yet the user is back at the code.
    if (matchedNothing || (cancelled && fromTyping))
        DBEdit_DW->setFocus();
}

void TFormJS_SRD::btTSClick()
{
    if (!doc_->isOpen() || doc_->approved())
        return;
    QString code, name;
    if (PickPartner(code, name, account_.pickerKind) && !code.isEmpty())
        SQL_ZBDWBMSetText(code, false);
}

void TFormJS_SRD::ReceivedEntered()
{
    if (!doc_->isOpen() || doc_->approved())
        return;
    const auto v = SetDecimalFieldText(this, NumericFieldInfo{account_.nowLabel, 2}, DBEdit_XS->text(), account_.nowLabel);
    if (v) {
        // A cleared box is stored as 0.0, while refused text leaves the header untouched and the
        // final showHeader restores the old amount.
        doc_->setHeaderValue(QStringLiteral("XJS"), v->isNull() ? QVariant(0.0) : *v);
        IncomeAmountsChanged(*doc_);
        RowSet& js = doc_->side(0);
        // The new amount goes whole to the first settlement line, and the others lose theirs. With
        // lines of 300 and 200, typing 600 leaves 600 on the first and null on the second; PH is
        // emptied on both. Without a settlement line none is added here.
        for (int r = js.count() - 1; r >= 0; --r) {
            js.setValue(r, QStringLiteral("JSJE"), QVariant());
            js.setValue(r, QStringLiteral("PH"), QVariant());
        }
        if (js.count() > 0)
            js.setValue(0, QStringLiteral("JSJE"), doc_->headerValue(QStringLiteral("XJS")).toDouble());
    }
    showHeader();
}

void TFormJS_SRD::MethodChosen()
{
    if (!doc_->isOpen() || doc_->approved())
        return;
    const int r = DBLookupComboboxEh_JSFS->currentIndex();
    // The combo index is used as the row in methods_, so both must keep the same order.
    if (r < 0 || r >= methods_->count())
        return;
    const QString code = text(methods_->value(r, QStringLiteral("BM")));
    doc_->setHeaderValue(QStringLiteral("JSFSBM"), code);
    doc_->setHeaderValue(QStringLiteral("JSFSMC"), text(methods_->value(r, QStringLiteral("MC"))));
    PutSettlementLine(dm_.MainConnection, doc_->side(0), doc_->currentId(), code,
                      doc_->headerValue(QStringLiteral("XJS")).toDouble());
    DBEdit_JSFSMC->setText(text(doc_->headerValue(QStringLiteral("JSFSMC"))));
}

// The check matters to lineFieldChanged, which leaves the name and level codes as they were when
// the code is not in the list; they would then belong to the previous account.
bool TFormJS_SRD::lineTextEntered(int row, const QString& field, const QVariant& value)
{
    if (field == QLatin1String("KMBM"))
        return accountListed(*accounts_, value);  // only an income account of the list
    return TMoneyDocumentForm::lineTextEntered(row, field, value);
}

void TFormJS_SRD::lineFieldChanged(int row, const QString& field)
{
    if (field == QLatin1String("KMBM")) {
        RowSet& lines = doc_->lines();
        const QString code = text(lines.value(row, QStringLiteral("KMBM")));
        for (int r = 0; r < accounts_->count(); ++r) {
            if (text(accounts_->value(r, QStringLiteral("BM"))) != code)
                continue;
            lines.setValue(row, QStringLiteral("KMQC"), text(accounts_->value(r, QStringLiteral("QC"))));
            // ID holds the codes from the top level down, separated by commas. An ID of "5,501"
            // gives KM1BM 5, KM2BM 501 and an empty KM3BM, so no code of the previous account
            // remains. Levels beyond the third are not stored.
            const QStringList parts = text(accounts_->value(r, QStringLiteral("ID"))).split(u',');
            for (int i = 0; i < 3; ++i)
                lines.setValue(row, QStringLiteral("KM%1BM").arg(i + 1), i < parts.size() ? parts[i] : QString());
            break;
        }
        lineUpdated(row);
    }
    // The frame handles the change after the account columns are filled, and the header is redrawn
    // last to show the resulting totals.
    TMoneyDocumentForm::lineFieldChanged(row, field);
    showHeader();
}

void TFormJS_SRD::linesChanged()
{
    // Passes true where the totals hook passes FEditing, so a change of the lines counts as
    // editing whatever that flag says.
    AccountTotals(account_, *doc_, true, this);
    showHeader();
}

void TFormJS_SRD::focusHeaderField(const QString& column)
{
    if (column == QLatin1String("XJS"))
        DBEdit_XS->setFocus();
    else if (column == QLatin1String("JSFSBM"))
        DBLookupComboboxEh_JSFS->setFocus();
    else
        TMoneyDocumentForm::focusHeaderField(column);
}

bool TFormJS_SRD::RunCommand(int command)
{
    // Commands 401 and 151 return true even when nothing happens, which keeps them from the frame.
    // Opening the picker needs an open, unapproved document.
    if (command == 401) {
        if (doc_->isOpen() && !doc_->approved()) {
            DBEdit_DW->setFocus();
            btTSClick();
        }
        return true;
    }
    if (command == 151)
        return true;
    if (focusCommand(command, {{121, DBEdit_DW}, {account_.nowHotKey, DBEdit_XS}, {341, DBLookupComboboxEh_JSFS}}))
        return true;
    return TMoneyDocumentForm::RunCommand(command);
}
