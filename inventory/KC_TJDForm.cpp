/*
 * Adds a choice of target to the shared pricing document: the catalogue prices or those of the
 * selected departments. The choice lives in two radio buttons and is kept in the header field LX
 * as "0" or "1". New documents take it from the buttons, stored ones set the buttons, and the INI
 * file carries it to the next window.
 */
#include "KC_TJDForm.h"

#include "PricingDocuments.h"

#include "base/IniFile.h"
#include "session/DMForm.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QRadioButton>

namespace inventory {

TFormKC_TJD::TFormKC_TJD(QWidget* owner, TFormDM& dm, bool asTab)
    : TPricingDocumentForm(owner, dm, QStringLiteral("FormKC_TJD"), PriceAdjustmentKind(), false, asTab)
{
    doc_->kind().posting = [](GoodsDocument& d, bool approve) {
        WritePriceAdjustment(d.context().connection, d.currentId(), approve);
    };
    // The previous defaults are copied into the closure before being replaced, so calling them
    // does not recurse. target() is read when a document is created, not here.
    doc_->kind().defaults = [this, shared = doc_->kind().defaults](GoodsDocument& d) {
        shared(d);
        d.setHeaderValue(QStringLiteral("LX"), target());
    };
    auto* targets = new QWidget;
    targets->setObjectName(QStringLiteral("Targets"));
    auto* row = new QHBoxLayout(targets);
    row->setContentsMargins(0, 0, 0, 0);
    RB1 = new QRadioButton(QStringLiteral("调整药品资料售价"));
    RB1->setObjectName(QStringLiteral("RB1"));
    RB2 = new QRadioButton(QStringLiteral("调整选中部门售价"));
    RB2->setObjectName(QStringLiteral("RB2"));
    auto* group = new QButtonGroup(targets);
    group->addButton(RB1);
    group->addButton(RB2);
    RB1->setProperty("Tag", 9);
    RB2->setProperty("Tag", 9);
    row->addWidget(RB1);
    row->addWidget(RB2);
    row->addStretch(1);
    addHeaderField(2, 2, QString(), targets, 9);
    // Without an INI file or entry the first button is chosen; any value other than "0" selects
    // the second.
    const QString last = dm.IniDefault ? dm.IniDefault->ReadString(QStringLiteral("TJD"), QStringLiteral("LX"), QStringLiteral("0"))
                                       : QStringLiteral("0");
    (last == QLatin1String("0") ? RB1 : RB2)->setChecked(true);
    // Comes last, once the hooks are set and a button is checked.
    start();
}

QString TFormKC_TJD::target() const { return RB2->isChecked() ? QStringLiteral("1") : QStringLiteral("0"); }

// Falls back to the catalogue prices when departmentPrices finds none.
QList<QVariant> TFormKC_TJD::startingPrices(const QString& drug, const QList<QVariant>& catalogue)
{
    QList<QVariant> own;
    if (RB2->isChecked() && departmentPrices(drug, own))
        return own;
    return catalogue;
}

void TFormKC_TJD::documentLoaded(GoodsDocument::LoadResult result)
{
    // A stored document shows its own target; a new one took the current choice.
    if (doc_->isOpen() && result != GoodsDocument::LoadResult::Created)
        (doc_->headerValue(QStringLiteral("LX")).toString().trimmed() == QLatin1String("1") ? RB2 : RB1)->setChecked(true);
    TPricingDocumentForm::documentLoaded(result);
}

// Writes LX only when it differs, and never on an approved document.
void TFormKC_TJD::writeHeader()
{
    TPricingDocumentForm::writeHeader();
    if (doc_->isOpen() && !doc_->approved() && doc_->headerValue(QStringLiteral("LX")).toString().trimmed() != target())
        doc_->setHeaderValue(QStringLiteral("LX"), target());
}

// The base class may refuse to close, so the choice is stored only after acceptance.
void TFormKC_TJD::closeEvent(QCloseEvent* event)
{
    TPricingDocumentForm::closeEvent(event);
    if (event->isAccepted() && dm_.IniDefault)
        dm_.IniDefault->WriteString(QStringLiteral("TJD"), QStringLiteral("LX"), target());
}

}  // namespace inventory
