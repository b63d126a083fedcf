/*
 * Keeps a money document's lines, its three sums and its single settlement row in step. The
 * constructor hooks the totals calculation into the document's kind and loads the account and
 * method lists that later checks and choices read. An edited line passes through the account
 * lookup and the frame, and then the header boxes are shown again. A chosen method goes into the
 * header and is written with the header total ZJE as the settlement row. Closed and approved
 * documents refuse a new method, while the history needs an approved one.
 */
#include "JS_FSDForm.h"

#include "MoneySettlement.h"

#include "db/RowSet.h"
#include "docs/Rounding.h"
#include "session/DMForm.h"
#include "ui/DataGrid.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

using namespace settlement;

namespace {

QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }
// Null gives an empty box, so an amount not yet set looks different from a stored zero.
QString amountText(const QVariant& v) { return v.isNull() ? QString() : FormatFloatText(12, 2, false, v.toDouble()); }

}  // namespace

TFormJS_FSD::TFormJS_FSD(QWidget* owner, TFormDM& dm, bool asTab)
    : TMoneyDocumentForm(owner, dm, QStringLiteral("FormJS_FSD"), PrepaidExpenseKind(), asTab),
      methods_(std::make_unique<RowSet>(dm.MainConnection)), accounts_(std::make_unique<RowSet>(dm.MainConnection))
{
    // The kind names the method, department and handler in that order itself.
    doc_->kind().buyerLabel.clear();
    auto edit = [this](const char* name) {
        auto* e = new QLineEdit(headerPanel);
        e->setObjectName(QString::fromLatin1(name));
        e->setReadOnly(true);
        return e;
    };
    DBLookupComboboxEh_JSFS = new QComboBox(headerPanel);
    DBLookupComboboxEh_JSFS->setObjectName(QStringLiteral("DBLookupComboboxEh_JSFS"));
    DBEdit_JSFSMC = edit("DBEdit_JSFSMC");
    DBEdit_ZJE = edit("DBEdit_ZJE");
    DBEdit_ZJE->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    addHeaderField(2, 0, QStringLiteral("结算方式："), DBLookupComboboxEh_JSFS, 9);
    addHeaderField(2, 1, QStringLiteral("方式名称："), DBEdit_JSFSMC, 0);
    addHeaderField(2, 2, QStringLiteral("结算金额："), DBEdit_ZJE, 0);
    connect(DBLookupComboboxEh_JSFS, &QComboBox::activated, this, [this] { MethodChosen(); });
    // The history of the current line, not of the header.
    disconnect(btJSLC, &QPushButton::clicked, this, nullptr);
    connect(btJSLC, &QPushButton::clicked, this, [this] { btJSLCClick(); });

    // A stored document's totals at loading leave its settlement row as stored.
    doc_->kind().totals = [this](GoodsDocument& d, int, QWidget* owner) {
        // FEditing is read when the totals run, not when the hook is set, so one hook serves both
        // loading and editing.
        const PrepaidSums s = PrepaidTotals(d, FEditing, owner);
        FLinesTotal = s.DTX;
        FETXTotal = s.ETX;
        FWTXTotal = s.WTX;
    };
    sumColumns = {QStringLiteral("DTX"), QStringLiteral("ETX"), QStringLiteral("WTX")};
    LoadPrepaidAccounts(dm.MainConnection, *accounts_);
    if (const int g = grid_->columnOf(QStringLiteral("KMBM")); g >= 0) {
        GridColumn& c = grid_->columns()[g];
        c.footer = QStringLiteral("合  计");
        // pickList and pickNames run in parallel: entry r of both comes from row r of accounts_.
        // The code is trimmed, but the name is taken as it stands because its leading spaces show
        // the account's level.
        for (int r = 0; r < accounts_->count(); ++r) {
            c.pickList << text(accounts_->value(r, QStringLiteral("BM")));
            c.pickNames << accounts_->value(r, QStringLiteral("MC")).toString();
        }
        grid_->applyColumns();
    }
    refreshFooters();
    // The box's index is used as the row number in methods_ by documentLoaded and MethodChosen, so
    // the box and the set must keep the same order.
    openSettlementMethods(*methods_, DBLookupComboboxEh_JSFS, {0, 1});
    refreshControls();
}

TFormJS_FSD::~TFormJS_FSD() = default;

// The default method and the sums are settled before the frame's own step, and the whole header is
// shown last, when the department and handler are in place.
void TFormJS_FSD::documentLoaded(GoodsDocument::LoadResult result)
{
    const bool created = result == GoodsDocument::LoadResult::Created;
    if (created && !dm_.Settings.JSFS.isEmpty()) {
        doc_->setHeaderValue(QStringLiteral("JSFSBM"), dm_.Settings.JSFS);
        const int r = DBLookupComboboxEh_JSFS->findData(dm_.Settings.JSFS);
        // A default code that is not in the list still goes into the header and the settlement
        // row; just the name is left as it was.
        if (r >= 0)
            doc_->setHeaderValue(QStringLiteral("JSFSMC"), text(methods_->value(r, QStringLiteral("MC"))));
        // The default method's settlement row at once.
        PutSettlementLine(dm_.MainConnection, doc_->side(0), doc_->currentId(), dm_.Settings.JSFS,
                          doc_->headerValue(QStringLiteral("ZJE")).toDouble());
    }
    // Sums are kept only for a stored document that has lines. Otherwise the figures of the
    // document shown before would remain.
    if (result != GoodsDocument::LoadResult::Loaded || doc_->lines().count() == 0)
        FLinesTotal = FETXTotal = FWTXTotal = 0;
    TMoneyDocumentForm::documentLoaded(result);
    if (created) {
        // The operator's department and handler, named as if chosen.
        TMoneyDocumentForm::showHeader();
        DepartmentChosen();
        HandlerChosen();
    }
    showHeader();
}

void TFormJS_FSD::showHeader()
{
    TMoneyDocumentForm::showHeader();
    const bool open = doc_->isOpen();
    // setCurrentIndex does not emit activated, so showing a document does not run MethodChosen or
    // rewrite its settlement row.
    DBLookupComboboxEh_JSFS->setCurrentIndex(
        DBLookupComboboxEh_JSFS->findData(open ? text(doc_->headerValue(QStringLiteral("JSFSBM"))) : QString()));
    DBEdit_JSFSMC->setText(open ? text(doc_->headerValue(QStringLiteral("JSFSMC"))) : QString());
    DBEdit_ZJE->setText(open ? amountText(doc_->headerValue(QStringLiteral("ZJE"))) : QString());
}

void TFormJS_FSD::refreshControls()
{
    // The frame sets its buttons first; enabling the history button before this call could be
    // undone by it.
    TMoneyDocumentForm::refreshControls();
    // The history button stays enabled; on an unapproved document it does nothing.
    btJSLC->setEnabled(true);
}

void TFormJS_FSD::MethodChosen()
{
    if (!doc_->isOpen() || doc_->approved())
        return;
    const int r = DBLookupComboboxEh_JSFS->currentIndex();
    // The index doubles as a row of methods_: the third entry gives r = 2 and reads BM and MC from
    // row 2. No selection gives -1 and changes nothing.
    if (r < 0 || r >= methods_->count())
        return;
    const QString code = text(methods_->value(r, QStringLiteral("BM")));
    doc_->setHeaderValue(QStringLiteral("JSFSBM"), code);
    doc_->setHeaderValue(QStringLiteral("JSFSMC"), text(methods_->value(r, QStringLiteral("MC"))));
    // The one settlement row takes the method and the total.
    PutSettlementLine(dm_.MainConnection, doc_->side(0), doc_->currentId(), code, doc_->headerValue(QStringLiteral("ZJE")).toDouble());
    DBEdit_JSFSMC->setText(text(doc_->headerValue(QStringLiteral("JSFSMC"))));
}

void TFormJS_FSD::btJSLCClick()
{
    const int row = currentLine();
    if (!doc_->isOpen() || !doc_->approved() || row < 0 || row >= doc_->lines().count())
        return;
    QVariantMap record = doc_->headerRecord();
    const QVariantMap line = lineRecord(row);
    // Line values are laid over the header's, so where both have a column of the same name the
    // history gets the line's value.
    for (auto it = line.cbegin(); it != line.cend(); ++it)
        record.insert(it.key(), it.value());
    ShowAmortisationHistory(doc_->kind().K, record);
}

bool TFormJS_FSD::lineTextEntered(int row, const QString& field, const QVariant& value)
{
    // For KMBM the list alone decides; the frame's check is not asked.
    if (field == QLatin1String("KMBM"))
        return accountListed(*accounts_, value);  // only an prepaid account of the list
    return TMoneyDocumentForm::lineTextEntered(row, field, value);
}

void TFormJS_FSD::lineFieldChanged(int row, const QString& field)
{
    // The account's data is taken into the row before the frame handles the change, so the frame's
    // step and lineUpdated work on the completed row.
    if (field == QLatin1String("KMBM"))
        TakeAccount(*accounts_, text(doc_->lines().value(row, QStringLiteral("KMBM"))), doc_->lines(), row);
    TMoneyDocumentForm::lineFieldChanged(row, field);
    lineUpdated(row);
    showHeader();
}

void TFormJS_FSD::linesChanged()
{
    // The totals run first because showHeader displays the ZJE they leave in the header.
    doc_->Totals(this);
    refreshFooters();
    showHeader();
}

void TFormJS_FSD::focusHeaderField(const QString& column)
{
    if (column == QLatin1String("JSFSBM"))
        DBLookupComboboxEh_JSFS->setFocus();
    else
        TMoneyDocumentForm::focusHeaderField(column);
}

bool TFormJS_FSD::RunCommand(int command)
{
    if (focusCommand(command, {{341, DBLookupComboboxEh_JSFS}}))
        return true;
    return TMoneyDocumentForm::RunCommand(command);
}
