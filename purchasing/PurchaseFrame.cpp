#include "PurchaseFrame.h"

#include "session/DMForm.h"
#include "session/Rights.h"
#include "db/DateTimeUtils.h"
#include "db/RowSet.h"
#include "docs/DocumentHelpers.h"
#include "docs/Rounding.h"
#include "net/ApiService.h"
#include "lists/Pickers.h"
#include "ui/DataGrid.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>

namespace purchasing {

namespace {
QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }
}  // namespace

TPurchaseDocumentForm::TPurchaseDocumentForm(QWidget* owner, TFormDM& dm, const QString& objectName,
                                             const DocumentKindDecl& declaration, bool asTab, Departments departments)
    : TGoodsDocumentForm(owner, dm, objectName, declaration, asTab),
      departments_(std::make_unique<RowSet>(dm.MainConnection)), buyers_(std::make_unique<RowSet>(dm.MainConnection))
{
    entry_ = std::make_unique<PurchaseEntry>(dm, *doc_, this);
    if (!doc_->kind().posts.isEmpty())
        entry_->posts = doc_->kind().posts;
    entry_->documentDate = [this] { return DateRQ->date(); };
    entry_->focusHeader = [this](const QString& column) { focusHeaderField(column); };

    Edit_DWBM = new QLineEdit;
    Edit_DWBM->setObjectName(QStringLiteral("Edit_DWBM"));
    Edit_DWMC = new QLineEdit;
    Edit_DWMC->setObjectName(QStringLiteral("Edit_DWMC"));
    Edit_DWMC->setReadOnly(true);
    btTS = new QToolButton;
    btTS->setObjectName(QStringLiteral("btTS"));
    btTS->setText(QStringLiteral("…"));
    cbBM = new QComboBox;
    cbBM->setObjectName(QStringLiteral("cbBM"));
    cbYG = new QComboBox;
    cbYG->setObjectName(QStringLiteral("cbYG"));
    Edit_BZ = new QLineEdit;
    Edit_BZ->setObjectName(QStringLiteral("Edit_BZ"));
    addHeaderField(1, 0, QStringLiteral("供 货 商："), Edit_DWBM);
    btTS->setProperty("Tag", 5);
    header()->addWidget(btTS, 1, 2);
    header()->addWidget(Edit_DWMC, 1, 3, 1, 3);
    addHeaderField(2, 0, QStringLiteral("部    门："), cbBM);
    addHeaderField(2, 1, doc_->kind().buyerLabel + QStringLiteral("："), cbYG);
    addHeaderField(3, 0, QStringLiteral("备注："), Edit_BZ, 0);

    connect(Edit_DWBM, &QLineEdit::editingFinished, this, [this] { Edit_DWBMExit(); });
    connect(btTS, &QToolButton::clicked, this, [this] { btTSClick(); });
    connect(cbBM, &QComboBox::activated, this, [this] { cbBMChange(); });
    connect(cbYG, &QComboBox::activated, this, [this] { cbYGChange(); });

    openDepartments(cbBM, *departments_, departments == Departments::WithoutClinicSections);

    // The code cell's "..." opens the medicine picker on its line, as command 402 does; the
    // window's own column setup keeps the flag.
    if (const int code = grid_->columnOf(QStringLiteral("YPBM")); code >= 0) {
        grid_->columns()[code].ellipsis = true;
        grid_->applyColumns();
    }
    connect(grid_, &DataGrid::ellipsisClicked, this, [this](int, const QString& field) {
        if (field.compare(QLatin1String("YPBM"), Qt::CaseInsensitive) == 0)
            PickMedicinesClick();
    });
}

TPurchaseDocumentForm::~TPurchaseDocumentForm() = default;

void TPurchaseDocumentForm::fillBuyers()
{
    FillLookupBox(cbYG, *buyers_, QStringLiteral("BM"), QStringLiteral("MC"));
    cbYG->setCurrentIndex(cbYG->findData(text(doc_->headerValue(QStringLiteral("JBRBM")))));
}

void TPurchaseDocumentForm::showHeader()
{
    Edit_DWBM->setText(text(doc_->headerValue(QStringLiteral("DWBM"))));
    Edit_DWMC->setText(text(doc_->headerValue(QStringLiteral("DWMC"))));
    Edit_BZ->setText(text(doc_->headerValue(QStringLiteral("BZ"))));
    cbBM->setCurrentIndex(cbBM->findData(text(doc_->headerValue(QStringLiteral("BMBM")))));
    fillBuyers();
}

void TPurchaseDocumentForm::showGeneratedMark()
{
    lbGenerated = new QLabel(headerPanel);
    lbGenerated->setObjectName(QStringLiteral("lbGenerated"));
    lbGenerated->setStyleSheet(QStringLiteral("color: red"));
    lbGenerated->hide();
    header()->addWidget(lbGenerated, header()->rowCount(), 0, 1, std::max(1, header()->columnCount()));
}

void TPurchaseDocumentForm::documentLoaded(GoodsDocument::LoadResult result)
{
    TGoodsDocumentForm::documentLoaded(result);
    if (lbGenerated) {
        const QString from = doc_->isOpen() ? text(doc_->headerValue(QStringLiteral("ID_RKD"))) : QString();
        lbGenerated->setText(from.isEmpty() ? QString() : QStringLiteral("由采购入库单 ") + from + QStringLiteral(" 自动生成"));
        lbGenerated->setVisible(!from.isEmpty());
    }
    entry_->supplierScope.clear();
    if (result == GoodsDocument::LoadResult::Created) {
        // A new document takes the default supplier as the picker would enter it.
        entry_->EnterSupplier(dm_.Settings.DEFAULT_GHS, false);
    } else {
        const QString supplier = text(doc_->headerValue(QStringLiteral("DWBM")));
        if (!supplier.isEmpty())
            entry_->supplierScope = GetFieldValue(dm_.MainConnection, QStringLiteral("BM_WLDW"),
                                                           QStringLiteral("JYFW"), QStringLiteral("BM"), supplier);
    }
    entry_->DepartmentChanged(departments_.get(), buyers_.get(), false);
    showHeader();
}

void TPurchaseDocumentForm::writeHeader()
{
    TGoodsDocumentForm::writeHeader();
    if (doc_->isOpen() && Edit_BZ->text() != text(doc_->headerValue(QStringLiteral("BZ"))))
        doc_->setHeaderValue(QStringLiteral("BZ"), Edit_BZ->text());
}

void TPurchaseDocumentForm::focusHeaderField(const QString& column)
{
    if (column == QLatin1String("DWBM"))
        Edit_DWBM->setFocus();
    else if (column == QLatin1String("BMBM"))
        cbBM->setFocus();
    else if (column == QLatin1String("JBRBM"))
        cbYG->setFocus();
}

void TPurchaseDocumentForm::Edit_DWBMExit()
{
    if (!doc_->isOpen() || doc_->approved())
        return;
    const QString typed = Edit_DWBM->text().trimmed();
    if (typed == text(doc_->headerValue(QStringLiteral("DWBM"))))
        return;
    if (supplierTyped(typed))
        return;
    // Not entered: the previous supplier stays, and the focus goes back to its code.
    Edit_DWBM->setText(text(doc_->headerValue(QStringLiteral("DWBM"))));
    Edit_DWBM->setFocus();
}

bool TPurchaseDocumentForm::supplierTyped(const QString& typed)
{
    if (entry_->EnterSupplier(typed, true) != PurchaseEntry::Outcome::Entered)
        return false;
    entry_->DepartmentChanged(departments_.get(), buyers_.get(), false);
    showHeader();
    return true;
}

void TPurchaseDocumentForm::btTSClick()
{
    if (!doc_->isOpen() || doc_->approved())
        return;
    if (entry_->PickSupplier() == PurchaseEntry::Outcome::Entered)
        entry_->DepartmentChanged(departments_.get(), buyers_.get(), false);
    showHeader();
}

void TPurchaseDocumentForm::cbBMChange()
{
    if (!doc_->isOpen())
        return;
    const QString code = cbBM->currentData().toString();
    if (code == text(doc_->headerValue(QStringLiteral("BMBM"))))
        return;
    doc_->setHeaderValue(QStringLiteral("BMBM"), code);
    entry_->DepartmentChanged(departments_.get(), buyers_.get(), true);
    showHeader();
}

void TPurchaseDocumentForm::cbYGChange()
{
    const int r = cbYG->currentIndex();
    if (r < 0 || r >= buyers_->count())
        return;
    entry_->BuyerChosen(text(buyers_->value(r, QStringLiteral("BM"))), text(buyers_->value(r, QStringLiteral("MC"))));
}

void TPurchaseDocumentForm::PickMedicinesClick()
{
    if (entry_->PickMedicines(currentLine()) != PurchaseEntry::Outcome::Nothing)
        linesReset();
}

bool TPurchaseDocumentForm::lineTextEntered(int row, const QString& field, const QVariant& value)
{
    if (field == QLatin1String("YPBM")) {
        const QString code = value.toString().trimmed();
        if (!code.isEmpty() && entry_->EnterMedicine(row, code, PurchaseEntry::Mode::Search) == PurchaseEntry::Outcome::Entered)
            lineUpdated(row);
        // The code cell shows what the entry wrote, never the typed text.
        return false;
    }
    return TGoodsDocumentForm::lineTextEntered(row, field, value);
}

void TPurchaseDocumentForm::enterPickedCodes(const QStringList& codes, const std::function<bool(const QString&)>& enter)
{
    for (int i = 0; i < codes.size(); ++i) {
        // Every chosen code is tried; one that enters nothing leaves its line for the next.
        if (!enter(codes[i]) || i + 1 == codes.size())
            continue;
        const int row = doc_->InsertLine(currentLine() + 1);
        linesReset();
        setCurrentLine(row, QStringLiteral("YPBM"));
    }
}

bool TPurchaseDocumentForm::RunCommand(int command)
{
    if (doc_->isOpen() && !doc_->approved()) {
        switch (command) {
        case 111:
            cbBM->setFocus();
            return true;
        case 121:
            Edit_DWBM->setFocus();
            return true;
        case 401:
            Edit_DWBM->setFocus();
            btTSClick();
            return true;
        case 402:
            grid_->view()->setFocus();
            setCurrentLine(std::max(0, currentLine()), QStringLiteral("YPMC"));
            PickMedicinesClick();
            return true;
        default:
            break;
        }
    }
    return TGoodsDocumentForm::RunCommand(command);
}

bool TPurchaseDocumentForm::lookUpMedicine(int row, const QString& code, MedicineLookup lookup, bool fromCell)
{
    return entry_->EnterMedicine(row, code, lookup, fromCell) == PurchaseEntry::Outcome::Entered;
}

}  // namespace purchasing
