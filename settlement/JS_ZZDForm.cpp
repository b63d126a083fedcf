/*
 * Edits a transfer between two money accounts, with its amount in the header, and wraps the form
 * in a dialog. One account list, loaded in the constructor, feeds both boxes; a choice in either
 * goes through accountChosen, which writes the account under the ZC_ or ZR_ prefix and redraws the
 * form from the header. A typed amount reaches the header through SQL_ZBJESetText, on leaving the
 * field or at the latest in writeHeader. CreateWithID builds form and dialog and then has setUp
 * start a new document or load a numbered one.
 */
#include "JS_ZZDForm.h"

#include "TopUp.h"

#include "db/FixedPoint.h"
#include "db/RowSet.h"
#include "db/SqlText.h"
#include "docs/Rounding.h"
#include "lists/Pickers.h"
#include "print/PreviewForm.h"
#include "session/DMForm.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

using namespace settlement;

namespace {

QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }
QString amountText(const QVariant& v) { return v.isNull() ? QString() : FormatFloatText(12, 2, false, v.toDouble()); }

}  // namespace

TTransferForm::TTransferForm(QWidget* owner, TFormDM& dm)
    : TMoneyDocumentForm(owner, dm, QStringLiteral("FormJS_ZZD"), TransferKind(), false),
      accounts_(std::make_unique<RowSet>(dm.MainConnection))
{
    // The frame's constructor has already made the handler's caption from the declaration, so
    // clearing the label here leaves the caption on screen unchanged.
    doc_->kind().buyerLabel.clear();
    auto edit = [this](const char* name, bool readOnly) {
        auto* e = new QLineEdit(headerPanel);
        e->setObjectName(QString::fromLatin1(name));
        e->setReadOnly(readOnly);
        return e;
    };
    DBLookupComboboxEh_ZCZH = new QComboBox(headerPanel);
    DBLookupComboboxEh_ZCZH->setObjectName(QStringLiteral("DBLookupComboboxEh_ZCZH"));
    DBEdit_ZC_KMQC = edit("DBEdit_ZC_KMQC", true);
    DBLookupComboboxEh_ZRZH = new QComboBox(headerPanel);
    DBLookupComboboxEh_ZRZH->setObjectName(QStringLiteral("DBLookupComboboxEh_ZRZH"));
    DBEdit_ZR_KMQC = edit("DBEdit_ZR_KMQC", true);
    DBEdit_JE = edit("DBEdit_JE", false);
    // Ten characters hold at most 9999999.99 when two decimals are typed.
    DBEdit_JE->setMaxLength(10);
    DBEdit_ZPH = edit("DBEdit_ZPH", false);
    DBEdit_ZPH->setMaxLength(20);
    addHeaderField(2, 0, QStringLiteral("付款帐户："), DBLookupComboboxEh_ZCZH, 9);
    addHeaderField(2, 1, QStringLiteral("帐户全称："), DBEdit_ZC_KMQC, 0);
    addHeaderField(3, 0, QStringLiteral("收款帐户："), DBLookupComboboxEh_ZRZH, 9);
    addHeaderField(3, 1, QStringLiteral("帐户全称："), DBEdit_ZR_KMQC, 0);
    addHeaderField(4, 0, QStringLiteral("金    额："), DBEdit_JE, 9);
    addHeaderField(4, 1, QStringLiteral("支票号："), DBEdit_ZPH, 9);
    // No settlement history, no lines.
    btJSLC->hide();

    // activated fires for the user's choice only. The setCurrentIndex calls in showHeader
    // therefore do not lead back into accountChosen, which itself ends with showHeader.
    connect(DBLookupComboboxEh_ZCZH, &QComboBox::activated, this, [this] { SQL_ZBZC_KMBMChange(); });
    connect(DBLookupComboboxEh_ZRZH, &QComboBox::activated, this, [this] { SQL_ZBZR_KMBMChange(); });
    connect(DBEdit_JE, &QLineEdit::editingFinished, this, [this] {
        // editingFinished also comes when the field is left untouched, hence the test. The mark is
        // cleared before the call, so a second signal raised during it finds nothing to do.
        if (DBEdit_JE->isModified()) {
            DBEdit_JE->setModified(false);
            SQL_ZBJESetText(DBEdit_JE->text());
        }
    });
    // The boxes need their entries before refreshControls, since showHeader looks the stored codes
    // up in them.
    loadAccounts();
    refreshControls();
}

TTransferForm::~TTransferForm() = default;

void TTransferForm::loadAccounts()
{
    // The accounts of each role in turn, enabled ones below the role's code, in ID order.
    db::Connection& c = dm_.MainConnection;
    QStringList parts;
    QList<QPair<QString, QVariant>> params;
    int group = 0;
    for (const QString& role : {QStringLiteral("现金"), QStringLiteral("银行存款")}) {
        // Counted before the role's code is tested, so number and role stay tied: if only the
        // second role has an account, the single select carries G=2 and parameter p2.
        ++group;
        const QString code = GetAccountCodeByName(c, role).trimmed();
        if (code.isEmpty())
            continue;
        const db::TextCondition prefix = db::MatchCodePrefix(c.dialect(), db::Name("ID"), QStringLiteral("p%1").arg(group), code);
        // The constant G keeps the roles apart after the union: sorting by G, then ID, puts all
        // rows of the first role before those of the second, whatever their IDs.
        parts << QStringLiteral("select ID, BM, MC, QC, CC, %1 as G from BM_KM where QY_FLAG=:qy and ").arg(group) + prefix.sql;
        params.append({prefix.param, prefix.value});
    }
    if (parts.isEmpty()) {
        // With neither role found, a query that matches nothing still opens the row set, so the
        // loop below and the boxes work on zero rows.
        accounts_->Open(QStringLiteral("select ID, BM, MC, QC, CC from BM_KM where 1=0"));
    } else {
        // Bound once, although each select in the union refers to :qy.
        params.append({QStringLiteral("qy"), QStringLiteral("T")});
        accounts_->Open(parts.join(QStringLiteral(" union all ")) + QStringLiteral(" order by G, ID"), params);
    }
    // The name is indented by two blanks per level in CC, so CC=2 gives four. text() strips any
    // blanks already stored, which leaves the indentation to depend on CC alone.
    for (int r = 0; r < accounts_->count(); ++r)
        accounts_->setValue(r, QStringLiteral("MC"),
                            QString(2 * accounts_->value(r, QStringLiteral("CC")).toInt(), u' ') + text(accounts_->value(r, QStringLiteral("MC"))));
    accounts_->MergeChangeLog();
    // Both boxes are filled from the same rows, because accountChosen takes the index of either as
    // a row number of accounts_.
    FillLookupBox(DBLookupComboboxEh_ZCZH, *accounts_, QStringLiteral("BM"), QStringLiteral("MC"));
    FillLookupBox(DBLookupComboboxEh_ZRZH, *accounts_, QStringLiteral("BM"), QStringLiteral("MC"));
}

void TTransferForm::setUp(const QString& id)
{
    // A number takes the same route as one typed into Edit_ID and left; a blank one acts as the
    // add button.
    if (id.trimmed().isEmpty()) {
        tbADDClick();
    } else {
        Edit_ID->setText(id.trimmed());
        Edit_IDExit();
    }
}

void TTransferForm::documentLoaded(GoodsDocument::LoadResult result)
{
    TMoneyDocumentForm::documentLoaded(result);
    if (result == GoodsDocument::LoadResult::Created) {
        // The codes go into the header first, showHeader then selects them in the boxes, and the
        // two Chosen calls read the boxes to add the names. As the department already matches,
        // DepartmentChosen does not clear the handler.
        doc_->setHeaderValue(QStringLiteral("BMBM"), dm_.OperatorDept);
        doc_->setHeaderValue(QStringLiteral("JBRBM"), dm_.OperatorCode);
        TMoneyDocumentForm::showHeader();
        DepartmentChosen();
        HandlerChosen();
    }
    showHeader();
}

void TTransferForm::showHeader()
{
    TMoneyDocumentForm::showHeader();
    // DBEdit_JE starts as null and is created after both account boxes and their name fields, so
    // it serves as the sign that the controls are there.
    if (!DBEdit_JE)
        return;
    const bool open = doc_->isOpen();
    // A closed document yields an invalid value for every column, which text() and amountText()
    // turn into blanks.
    auto value = [&](const char* c) { return open ? doc_->headerValue(QLatin1String(c)) : QVariant(); };
    DBLookupComboboxEh_ZCZH->setCurrentIndex(DBLookupComboboxEh_ZCZH->findData(text(value("ZC_KMBM"))));
    DBEdit_ZC_KMQC->setText(text(value("ZC_KMQC")));
    DBLookupComboboxEh_ZRZH->setCurrentIndex(DBLookupComboboxEh_ZRZH->findData(text(value("ZR_KMBM"))));
    DBEdit_ZR_KMQC->setText(text(value("ZR_KMQC")));
    DBEdit_JE->setText(amountText(value("JE")));
    DBEdit_ZPH->setText(text(value("ZPH")));
}

void TTransferForm::writeHeader()
{
    // A save may start while the cursor is still in the amount field, before editingFinished has
    // come, so the pending text is taken over first.
    if (DBEdit_JE && DBEdit_JE->isModified()) {
        DBEdit_JE->setModified(false);
        SQL_ZBJESetText(DBEdit_JE->text());
    }
    TMoneyDocumentForm::writeHeader();
    if (!doc_->isOpen() || doc_->approved())
        return;
    // Cut to the same 20 characters the field allows, and written only when it differs from the
    // stored number.
    const QString cheque = DBEdit_ZPH->text().trimmed().left(20);
    if (text(doc_->headerValue(QStringLiteral("ZPH"))) != cheque)
        doc_->setHeaderValue(QStringLiteral("ZPH"), cheque);
}

void TTransferForm::refreshControls()
{
    TMoneyDocumentForm::refreshControls();
    if (!DBEdit_JE)
        return;
    if (!doc_->isOpen())
        showHeader();
}

void TTransferForm::accountChosen(QComboBox* box, const QString& prefix)
{
    if (!doc_->isOpen() || doc_->approved())
        return;
    const int r = box->currentIndex();
    if (r < 0 || r >= accounts_->count())
        return;
    doc_->setHeaderValue(prefix + QStringLiteral("KMBM"), text(accounts_->value(r, QStringLiteral("BM"))));
    doc_->setHeaderValue(prefix + QStringLiteral("KMQC"), text(accounts_->value(r, QStringLiteral("QC"))));
    // ID holds the account's path, separated by commas: "1,5,9" fills KM1BM, KM2BM and KM3BM,
    // while "1,5" leaves KM3BM blank. The blank has to be written too, or the third level of the
    // account chosen before would remain.
    const QStringList parts = text(accounts_->value(r, QStringLiteral("ID"))).split(u',');
    for (int i = 0; i < 3; ++i)
        doc_->setHeaderValue(prefix + QStringLiteral("KM%1BM").arg(i + 1), i < parts.size() ? parts[i] : QString());
    showHeader();
}

// The prefix includes the underscore: "ZC_" and "KMBM" make the column ZC_KMBM. Box and prefix
// must name the same side of the transfer.
void TTransferForm::SQL_ZBZC_KMBMChange() { accountChosen(DBLookupComboboxEh_ZCZH, QStringLiteral("ZC_")); }

void TTransferForm::SQL_ZBZR_KMBMChange() { accountChosen(DBLookupComboboxEh_ZRZH, QStringLiteral("ZR_")); }

void TTransferForm::SQL_ZBJESetText(const QString& typed)
{
    if (!doc_->isOpen() || doc_->approved())
        return;
    // Without a result the header keeps its amount, and the setText below puts that amount back in
    // place of the typed text. A null result is stored as 0.0.
    const auto v = SetDecimalFieldText(this, NumericFieldInfo{QStringLiteral("金额"), 2}, typed, QStringLiteral("金额"));
    if (v)
        doc_->setHeaderValue(QStringLiteral("JE"), v->isNull() ? QVariant(0.0) : QVariant(RoundToScale(2, v->toDouble())));
    // setText also clears the modified mark, so writeHeader does not take the same text a second
    // time.
    DBEdit_JE->setText(amountText(doc_->headerValue(QStringLiteral("JE"))));
}

void TTransferForm::focusHeaderField(const QString& column)
{
    if (column == QLatin1String("ZC_KMBM"))
        DBLookupComboboxEh_ZCZH->setFocus();
    else if (column == QLatin1String("ZR_KMBM"))
        DBLookupComboboxEh_ZRZH->setFocus();
    else if (column == QLatin1String("JE"))
        DBEdit_JE->setFocus();
    else
        TMoneyDocumentForm::focusHeaderField(column);
}

bool TTransferForm::RunCommand(int command)
{
    // The form's whole command set. Anything else is reported as handled and goes no further, so a
    // new command must be added here before the code below or the frame can see it.
    static const QList<int> commands{101, 102, 111, 142, 143, 151, 161, 352, 421, 501, 502, 701, 702};
    if (!commands.contains(command))
        return true;
    if (focusCommand(command, {{142, DBLookupComboboxEh_ZCZH}, {143, DBLookupComboboxEh_ZRZH}}))
        return true;
    return TMoneyDocumentForm::RunCommand(command);
}

void TTransferForm::Print()
{
    const ChosenFormat chosen = LoadPrintFormat();
    // A ticket layout ends here without printing.
    if (chosen.ticketLayout)
        return;
    // The total is the header's JE, not a sum over lines.
    const BillPrintValues values(BillPrintContextOf(dm_), doc_->header(), 0, &doc_->lines(), QStringLiteral("取现.存款.转帐单"),
                                 doc_->headerValue(QStringLiteral("JE")).toDouble());
    const report::ReportData data = PrintData(values);
    const bool preview = chosen.lookup.preview;
    // The notice appears only after a real printout: neither a preview nor a false result from
    // ShowReport brings it up.
    if (report::ShowReport(this, chosen.report, data.datasets, data.variables, preview, chosen.copies(), rowsPerPage) &&
        !preview)
        MsgBox(this, QStringLiteral("打印完成！"), QStringLiteral("提示："), mb::Ok);
}

TFormJS_ZZD::TFormJS_ZZD(QWidget* owner, TTransferForm* form)
    : TGoodsDocumentDialog(owner, form, QSize(900, 360)), form_(form)
{
}

TFormJS_ZZD* TFormJS_ZZD::CreateWithID(QWidget* owner, TFormDM& dm, const QString& id)
{
    // The dialog takes the form before setUp runs, so the document is started or loaded in a form
    // that already has its window.
    auto* d = new TFormJS_ZZD(owner, new TTransferForm(nullptr, dm));
    d->form_->setUp(id);
    return d;
}

TFormJS_ZZD::~TFormJS_ZZD() = default;
