/*
 * Keeps one medicine in the document's header and the boxes that show it in step. Typed text and
 * clicks reach the kind's handlers through whenEdited and whenClicked; a handler can let
 * chooseMedicine settle on one row and takeMedicine copy it into the header. The header holds the
 * valid values: showMedicine rewrites the boxes from it after a load, and after a failed or
 * cancelled choice, which drops what was typed. The definition button exists only once
 * addDefinitionButton has been called, so code that touches it tests for that.
 */
#include "DefinedDocumentForm.h"
#include "FormHelpers.h"

#include "base/Prompter.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "lists/Pickers.h"
#include "session/DMForm.h"
#include "ui/BLL_2.h"

#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>

namespace inventory {

using namespace helpers;

TDefinedDocumentForm::TDefinedDocumentForm(QWidget* owner, TFormDM& dm, const QString& objectName,
                                           const DocumentKindDecl& declaration, const InventoryPostingDecl& posting,
                                           bool asTab)
    : TInventoryDocumentForm(owner, dm, objectName, declaration, posting, {}, asTab)
{
    // Created without parent or layout; the kind's window has to place them.
    DBEdit_BM = box("DBEdit_BM");
    btTS = new QPushButton(QStringLiteral("..."));
    btTS->setObjectName(QStringLiteral("btTS"));
    DBEdit_YPMC = box("DBEdit_YPMC", true);
    DBEdit_YPGG = box("DBEdit_YPGG", true);
    DBEdit_JXMC = box("DBEdit_JXMC", true);
    DBEdit_SCCJ = box("DBEdit_SCCJ", true);
    DBEdit_JLDW = box("DBEdit_JLDW", true);
    DBEdit_PH = box("DBEdit_PH");
    DBEdit_YXQZ = box("DBEdit_YXQZ");
    DBEdit_SL = box("DBEdit_SL");
    // The lambda puts the call off until the click. btTSClick is pure virtual here and must not be
    // called while this constructor runs.
    whenClicked(btTS, [this] { btTSClick(); });
}

QLineEdit* TDefinedDocumentForm::box(const char* name, bool readOnly)
{
    auto* e = new QLineEdit;
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(readOnly);
    return e;
}

QVariant TDefinedDocumentForm::dateOf(const QVariant& v)
{
    // A value that cannot be read as a date gives null just like a missing one, so no invalid
    // date-time is passed on.
    const QDateTime t = db::toDateTime(v);
    return v.isNull() || !t.isValid() ? QVariant() : QVariant(t);
}

// With 2 decimals 2.5 gives "2.50" and 0 gives an empty text.
QString TDefinedDocumentForm::number(double v, int decimals) { return v == 0 ? QString() : QString::number(v, 'f', decimals); }

void TDefinedDocumentForm::whenEdited(QLineEdit* box, bool guarded, std::function<void(const QString& text)> entered)
{
    // Qt sends editingFinished on Enter and again when the focus leaves, so the modified flag
    // tells whether there is something new to take.
    connect(box, &QLineEdit::editingFinished, this, [this, box, guarded, entered = std::move(entered)] {
        if (!box->isModified())
            return;
        // Cleared before the handler runs: a message box opened by the handler takes the focus,
        // which can send the signal again, and the text would be handled twice.
        box->setModified(false);
        if (!guarded) {
            entered(box->text());
            return;
        }
        Operation op(this, TChildForm::kOperationFailed);
        entered(box->text());
    });
}

void TDefinedDocumentForm::whenClicked(QPushButton* button, std::function<void()> clicked)
{
    connect(button, &QPushButton::clicked, this, [this, clicked = std::move(clicked)] {
        Operation op(this, TChildForm::kOperationFailed);
        clicked();
    });
}

QPushButton* TDefinedDocumentForm::addDefinitionButton(const char* name, std::function<void(const QString& medicine)> open)
{
    definition_ = new QPushButton(QStringLiteral("定义[&C]"));
    definition_->setObjectName(QString::fromLatin1(name));
    lineBar->addWidget(definition_);
    openDefinition_ = std::move(open);
    whenClicked(definition_, [this] { definitionClick(); });
    return definition_;
}

void TDefinedDocumentForm::definitionClick()
{
    // The button's state dates from the last refreshControls, so the conditions are tested again
    // against the present header.
    const QString medicine = text(doc_->headerValue(QStringLiteral("YPBM")));
    if (!doc_->isOpen() || medicine.isEmpty() || !openDefinition_)
        return;
    openDefinition_(medicine);
}

int TDefinedDocumentForm::chooseMedicine(RowSet& drugs, bool focusWhenNone)
{
    int d = 0;
    if (drugs.count() == 0) {
        MsgBox(this, QStringLiteral("无符合条件的药品！"), kHint, mb::IconWarning);
        showMedicine();
        if (focusWhenNone)
            DBEdit_BM->setFocus();
        return -1;
    }
    // Several matches go to the picker; a true result or a negative row counts as no choice. A
    // single match skips the picker and is row 0.
    if (drugs.count() > 1 && (PickFromDrugMatches(dm_, drugs, QString(), d) || d < 0)) {
        showMedicine();
        DBEdit_BM->setFocus();
        return -1;
    }
    return d;
}

void TDefinedDocumentForm::takeMedicine(const RowSet& drugs, int d)
{
    // CB takes the medicine's CB_FLAG, which batchCosted later reads. The boxes do not change
    // here; showMedicine has to follow.
    const std::pair<const char*, const char*> copies[] = {{"YPBM", "BM"},   {"YPMC", "MC"},   {"YPGG", "GG"},
                                                          {"JXMC", "JXMC"}, {"CDMC", "CDMC"}, {"SCCJ", "SCCJ"},
                                                          {"JLDW", "JLDW"}, {"YXQX", "YXQX"}, {"CB", "CB_FLAG"}};
    for (const auto& [to, from] : copies)
        doc_->setHeaderValue(QString::fromLatin1(to), drugs.value(d, QString::fromLatin1(from)));
}

bool TDefinedDocumentForm::batchCosted() const
{
    return doc_->isOpen() && !doc_->approved() && text(doc_->headerValue(QStringLiteral("CB"))) == QLatin1String("A");
}

void TDefinedDocumentForm::showMedicine()
{
    const bool open = doc_->isOpen();
    const auto put = [this, open](QLineEdit* e, const char* column) {
        e->setText(open ? text(doc_->headerValue(QString::fromLatin1(column))) : QString());
        // Text put in by the program must not count as typed, or leaving the box would run the
        // whenEdited handler for it.
        e->setModified(false);
    };
    put(DBEdit_BM, "YPBM");
    put(DBEdit_YPMC, "YPMC");
    put(DBEdit_YPGG, "YPGG");
    put(DBEdit_JXMC, "JXMC");
    put(DBEdit_SCCJ, "SCCJ");
    put(DBEdit_JLDW, "JLDW");
    put(DBEdit_PH, "SCPH");
    const QVariant expiry = open ? doc_->headerValue(QStringLiteral("YXQZ")) : QVariant();
    DBEdit_YXQZ->setText(expiry.isNull() ? QString() : db::toDateTime(expiry).date().toString("yyyy-MM-dd"));
    DBEdit_YXQZ->setModified(false);
    DBEdit_SL->setText(open ? number(doc_->headerValue(QStringLiteral("SL")).toDouble(), dm_.Settings.QtyDecimals) : QString());
    DBEdit_SL->setModified(false);
}

void TDefinedDocumentForm::documentLoaded(GoodsDocument::LoadResult result)
{
    TInventoryDocumentForm::documentLoaded(result);
    // A new document starts without lines: the header's medicine fills them.
    if (result == GoodsDocument::LoadResult::Created) {
        doc_->lines().RemoveFrom(0);
        linesReset();
    }
    showMedicine();
    refreshFooters();
}

void TDefinedDocumentForm::refreshControls()
{
    TInventoryDocumentForm::refreshControls();
    // Only a batch-costed medicine takes a typed batch.
    const bool batch = batchCosted();
    DBEdit_PH->setReadOnly(!batch);
    // Without focus policy the read-only batch box is passed over by Tab and mouse.
    DBEdit_PH->setFocusPolicy(batch ? Qt::StrongFocus : Qt::NoFocus);
    btTS->setEnabled(doc_->isOpen() && !doc_->approved());
    // Unlike btTS, this button stays usable on an approved document; it needs an open one with a
    // medicine in the header.
    if (definition_)
        definition_->setEnabled(doc_->isOpen() && !text(doc_->headerValue(QStringLiteral("YPBM"))).isEmpty());
}

void TDefinedDocumentForm::focusHeaderField(const QString& column)
{
    if (column == QLatin1String("YPBM"))
        DBEdit_BM->setFocus();
    else if (column == QLatin1String("SCPH"))
        DBEdit_PH->setFocus();
    else if (column == QLatin1String("SL"))
        DBEdit_SL->setFocus();
    else
        TInventoryDocumentForm::focusHeaderField(column);
}

QWidget* TDefinedDocumentForm::newDocumentEntry() { return DBEdit_BM; }

bool TDefinedDocumentForm::purchasePriceForZeroCost() const { return rules_.allowNegative; }

}  // namespace inventory
