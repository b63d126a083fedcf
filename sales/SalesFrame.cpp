/*
 * Provides the common window of the sales documents, whose kind K selects the behaviour and whose
 * layout parts decide which header controls exist. Header entries are written to doc_ and shown
 * back by showHeader, so the document and not the control holds the truth. A medicine entry runs
 * from lineTextEntered or the picker through InputYP, which searches, checks, places and copies,
 * then chooses batch and price. Those steps rely on StockDept, the default warehouse, PriceField
 * and Doses, which loading, department and customer changes keep current. Methods with empty
 * bodies are hooks for the particular windows.
 */
#include "SalesFrame.h"
#include "LineReviewPanel.h"

#include "SalesDiscounts.h"
#include "SalesDiscountStep.h"

#include "SalesLines.h"
#include "SalesCustomer.h"
#include "SalesLinePrice.h"
#include "SalesSettlement.h"

#include "MedicineSearch.h"

#include "session/DMForm.h"
#include "session/Rights.h"
#include "base/IniFile.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "db/SqlText.h"
#include "docs/DocumentHelpers.h"
#include "docs/Rounding.h"
#include "net/ApiService.h"
#include "lists/Pickers.h"
#include "ui/BLL_2.h"
#include "ui/DataGrid.h"
#include "ui/GridSetup.h"
#include "ui/InputQueryText.h"
#include "ui/WindowRegistry.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDialog>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace sales {

namespace {

// Null and blank read alike, so comparing a header value with a box does not take null against an
// empty text for a change.
QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

const QString kRetail = QStringLiteral("零售");
const QStringList kInvoiceKinds{QStringLiteral("收据"), QStringLiteral("普通发票"), QStringLiteral("增值税发票")};

QLineEdit* edit(const char* name, int length = 0)
{
    auto* e = new QLineEdit;
    e->setObjectName(QString::fromLatin1(name));
    if (length > 0)
        e->setMaxLength(length);
    return e;
}

QComboBox* combo(const QString& name)
{
    auto* c = new QComboBox;
    c->setObjectName(name);
    return c;
}

bool hasTable(db::Connection& c, const QString& table)
{
    // A DbError from the name lookup counts as "no such table", which lets features with a table
    // of their own be skipped.
    try {
        db::Name::table(c, table);
        return true;
    } catch (const db::DbError&) {
        return false;
    }
}

// A text read as a number; false when it is none.
bool number(const QString& typed, double& value)
{
    bool ok = false;
    value = typed.trimmed().toDouble(&ok);
    return ok;
}

}  // namespace

TSalesDocumentForm::TSalesDocumentForm(QWidget* owner, TFormDM& dm, const QString& objectName,
                                       const DocumentKindDecl& declaration, SalesHeader parts, bool asTab,
                                       bool reviewMode)
    : TGoodsDocumentForm(owner, dm, objectName, declaration, asTab), ReviewMode(reviewMode),
      layout_(std::move(parts)), rules_(std::make_shared<SalesRules>()), departments_(std::make_unique<RowSet>(dm.MainConnection)),
      handlers_(std::make_unique<RowSet>(dm.MainConnection)), methods_(std::make_unique<RowSet>(dm.MainConnection))
{
    // Counts the rows of the header grid as they are used. A part the layout leaves out takes no
    // row, so the fields below it move up, and its control is not created; code outside this block
    // has to test such pointers.
    int row = 1;
    if (layout_.customer) {
        Edit_DWBM = edit("DBEdit_DWBM", 15);
        Edit_DWMC = edit("DBEdit_DWMC");
        Edit_DWMC->setReadOnly(true);
        btKH = new QToolButton;
        btKH->setObjectName(QStringLiteral("btKH"));
        btKH->setText(QStringLiteral("…"));
        addHeaderField(row, 0, QStringLiteral("客    户："), Edit_DWBM, 9);
        btKH->setProperty("Tag", 9);
        header()->addWidget(btKH, row, 2);
        header()->addWidget(Edit_DWMC, row, 3, 1, 3);
        connect(Edit_DWBM, &QLineEdit::editingFinished, this, [this] { Edit_DWBMExit(); });
        connect(btKH, &QToolButton::clicked, this, [this] { btKHClick(); });
        ++row;
    }
    if (layout_.customer) {
        customer_ = std::make_unique<SalesCustomer>(dm, *doc_, this);
        // Handed over as callbacks so that the date and the totals are taken at the moment of use,
        // not as they were at creation. customer_ belongs to this window, so the captured 'this'
        // outlives it.
        customer_->documentDate = [this] { return DateRQ->date(); };
        customer_->totals = [this] { CalcTotal(); };
    }
    // The settings are copied once, at creation; a setting changed later does not reach the rules
    // of a window already open.
    SalesCheckOptions& options = rules_->options;
    options.traceCodesRequired = dm.Settings.JG_NEED;
    options.prescriptionRequired = dm.Settings.CF_NEED;
    options.askBelowCost = dm.Settings.TS_AUTO;
    options.reviewMode = ReviewMode;
    options.pointsPerCash = dm.Settings.DX;
    options.amountPerPoint = dm.Settings.JF;
    options.vouchersEarnPoints = dm.Settings.DJQ_JF;
    options.amountDecimals = dm.Settings.AmountDecimals;
    options.pointsDecimals = dm.Settings.PointsDecimals;
    // The customer part may be absent from the layout, so these two answer false without it. Being
    // callbacks, they follow the customer and prescription of the moment.
    rules_->member = [this] { return customer_ && customer_->member; };
    rules_->doublePoints = [this] { return customer_ && customer_->doublePoints; };
    rules_->prescription = [this] { return PrescriptionId; };
    // 'allocating' breaks the circle: while amounts are being distributed, a changed total does
    // not start totalChanged() again. The amount boxes test the same flag.
    rules_->lineRules.totalChanged = [this](GoodsDocument&, QWidget*) {
        if (!allocating)
            totalChanged();
    };
    // The window and the document kind now share one rules object, so the sums the totals leave in
    // it are what refreshFooters reads, and clearing them here clears them for both.
    UseSalesRules(doc_->kind(), rules_);
    cbBM = combo(QStringLiteral("DBLookupComboboxEh_BM"));
    cbYG = combo(QStringLiteral("DBLookupComboboxEh_JBR"));
    addHeaderField(row, 0, QStringLiteral("部    门："), cbBM, 9);
    addHeaderField(row, 1, declaration.buyerLabel + QStringLiteral("："), cbYG, 9);
    if (layout_.saleType) {
        cbLX = combo(QStringLiteral("DBComboBox_LX"));
        cbLX->addItems({QStringLiteral("批发"), kRetail});
        // addItems selects the first entry of an empty box, which would look like a stored sale
        // type before any document is open.
        cbLX->setCurrentIndex(-1);
        addHeaderField(row, 2, QStringLiteral("销售类型："), cbLX, 9);
    }
    ++row;
    if (layout_.invoice) {
        cbPJLX = combo(QStringLiteral("ComboBox_PJLX"));
        cbPJLX->addItems(kInvoiceKinds);
        Edit_PJHM = edit("DBEdit_PJHM", 255);
        addHeaderField(row, 0, QStringLiteral("票据类型："), cbPJLX, 9);
        addHeaderField(row, 1, QStringLiteral("票据号码："), Edit_PJHM, 9);
    }
    if (!layout_.termColumn.isEmpty()) {
        cbTerm = combo(QStringLiteral("DBComboBox_") + layout_.termColumn);
        // The listed terms are mere suggestions; writeHeader accepts any number typed here.
        cbTerm->setEditable(true);
        cbTerm->addItems({QStringLiteral("30"), QStringLiteral("50"), QStringLiteral("100"), QStringLiteral("270"),
                          QStringLiteral("360")});
        cbTerm->setCurrentIndex(-1);
        auto* days = new QWidget;
        auto* h = new QHBoxLayout(days);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(cbTerm, 1);
        h->addWidget(new QLabel(QStringLiteral("天")));
        // The field added to the header is the container with the unit label, so the box inside
        // needs the tag itself.
        cbTerm->setProperty("Tag", 9);
        addHeaderField(row, 2, layout_.termLabel + QStringLiteral("："), days, 0);
    }
    // Invoice and term fields share one header row, so the row advances once when either of them
    // is there.
    if (layout_.invoice || !layout_.termColumn.isEmpty())
        ++row;
    int column = 0;
    if (layout_.settlementMethod) {
        cbJSFS = combo(QStringLiteral("DBLookupComboboxEh_JSFS"));
        addHeaderField(row, column++, QStringLiteral("结算方式："), cbJSFS, 9);
        // 'activated' comes from the user's choice and not from setCurrentIndex, so showing a
        // header does not write it back. The other boxes here rely on the same.
        connect(cbJSFS, &QComboBox::activated, this, [this] {
            if (!doc_->isOpen() || doc_->approved())
                return;
            const int r = cbJSFS->currentIndex();
            // The box's index is used as the row in methods_, so the entries must stay in the
            // order of that row set.
            if (r < 0 || r >= methods_->count())
                return;
            doc_->setHeaderValue(QStringLiteral("JSFSBM"), methods_->value(r, QStringLiteral("BM")));
            doc_->setHeaderValue(QStringLiteral("JSFSMC"), methods_->value(r, QStringLiteral("MC")));
            settlementMethodChosen(true);
        });
    }
    for (const auto& [amountColumn, label] : layout_.amounts) {
        QLineEdit* box = edit(("DBEdit_" + amountColumn.toLatin1()).constData());
        box->setAlignment(Qt::AlignRight);
        // Three fields fit in a row. With the settlement method in column 0, the first two amounts
        // take columns 1 and 2 and the third starts the next row.
        if (column == 3) {
            ++row;
            column = 0;
        }
        addHeaderField(row, column++, label + QStringLiteral("："), box, 9);
        // A text that reads as the stored value is no entry (a focus leaving under a message).
        connect(box, &QLineEdit::editingFinished, this, [this, box, c = amountColumn] {
            if (!doc_->isOpen() || doc_->approved() || allocating || box->isReadOnly())
                return;
            const QVariant v = doc_->headerValue(c);
            const QString typed = box->text().trimmed();
            // Compared in the format showAmounts writes: with 12.5 stored, "12.50" is no entry,
            // while "12.5" goes on to amountEntered. An empty box matches a stored null, not a
            // stored 0.
            if (typed == (v.isNull() ? QString() : QString::number(v.toDouble(), 'f', 2)))
                return;
            // Shown again first: a refusal's message then finds the stored value in the box.
            showAmounts();
            amountEntered(c, typed);
            showAmounts();
        });
    }
    if (layout_.settlementMethod || !layout_.amounts.isEmpty())
        ++row;
    if (layout_.customer) {
        stYUSYE = addBalanceField(row, 0, "stYUSYE", QStringLiteral("预收余额"));
        stYINSYE = addBalanceField(row, 1, "stYINSYE", QStringLiteral("应收余额"));
        stYINFYE = addBalanceField(row, 2, "stYINFYE", QStringLiteral("应付余额"));
        ++row;
    }
    Edit_BZ = edit("DBMemo_BZ", 250);
    addHeaderField(row, 0, QStringLiteral("备    注："), Edit_BZ, 9);
    addShownHeaderField(row, 1, QStringLiteral("制 单 人："), QStringLiteral("ZDR"));
    addShownHeaderField(row, 2, declaration.K == QLatin1String("XTD") ? QStringLiteral("验 收 人：") : QStringLiteral("审 核 人："),
                        QStringLiteral("SHR"));

    bottomPanel = new QWidget(this);
    bottomPanel->setObjectName(QStringLiteral("PanelBottom"));
    bottom_ = new QHBoxLayout(bottomPanel);
    if (layout_.allocation) {
        btAssignJE = new QPushButton(QStringLiteral("结算金额分配(&F)"), bottomPanel);
        btAssignJE->setObjectName(QStringLiteral("btAssignJE"));
        btAssignJE->setProperty("Tag", 0);
        // Without focus policy a click leaves the focus in the field being edited, so it does not
        // end that edit by itself.
        btAssignJE->setFocusPolicy(Qt::NoFocus);
        bottom_->addWidget(btAssignJE);
        connect(btAssignJE, &QPushButton::clicked, this, [this] { btAssignJEClick(); });
    }
    if (layout_.settlementMethod) {
        btJSLC = new QPushButton(QStringLiteral("结算历程(&H)"), bottomPanel);
        btJSLC->setObjectName(QStringLiteral("btJSLC"));
        btDYPZ = new QPushButton(QStringLiteral("调阅凭证(&L)"), bottomPanel);
        btDYPZ->setObjectName(QStringLiteral("btDYPZ"));
        for (QPushButton* b : {btJSLC, btDYPZ}) {
            b->setProperty("Tag", 0);
            // They stay off until refreshControls finds an approved document.
            b->setEnabled(false);
            bottom_->addWidget(b);
        }
        connect(btJSLC, &QPushButton::clicked, this, [this] { btJSLCClick(); });
        connect(btDYPZ, &QPushButton::clicked, this, [this] { btDYPZClick(); });
    }
    // Must remain the last item: addOption inserts its boxes just before it.
    bottom_->addStretch(1);
    // Relies on the base window having a QVBoxLayout as its top layout; the cast does not check
    // it.
    static_cast<QVBoxLayout*>(layout())->addWidget(bottomPanel);

    connect(cbBM, &QComboBox::activated, this, [this] { DepartmentChosen(); });
    if (cbLX)
        connect(cbLX, &QComboBox::activated, this, [this] { saleTypeChosen(); });
    if (layout_.customer && declaration.K != QLatin1String("XDD")) {
        tbXF = new QAction(QStringLiteral("消费[&X]"), this);
        tbXF->setObjectName(QStringLiteral("tbXF"));
        toolbar->insertAction(tbExit, tbXF);
        connect(tbXF, &QAction::triggered, this, [this] { tbXFClick(); });
    }
    connect(cbYG, &QComboBox::activated, this, [this] { HandlerChosen(); });

    // Creation: the rights that shape the controls (asked without a window: no message).
    auto missing = [this](const char* key) { return CheckOtherRight(dm_, nullptr, QString::fromLatin1(key)); };
    // CheckOtherRight answers true when the right is lacking, hence the helper's name. Without
    // "HY_SG" the customer box is locked on all kinds but the order.
    if (Edit_DWBM && declaration.K != QLatin1String("XDD") && missing("HY_SG")) {
        lockControl(Edit_DWBM);
        btKH->setEnabled(false);
        btKH->setProperty("Tag", 0);
    }
    if (cbLX) {
        // Without the right the type is held at kRetail. saleTypeFixed_ also keeps readOptions and
        // writeHeader from putting another value into SaleType afterwards.
        saleTypeFixed_ = missing("CanUsePFJ");
        if (saleTypeFixed_) {
            SaleType = kRetail;
            cbLX->setEnabled(false);
            // Left out when the controls are enabled later.
            cbLX->setProperty("Tag", 0);
        }
    }
    openDepartments(cbBM, *departments_, false);
    if (layout_.settlementMethod) {
        if (declaration.K == QLatin1String("XDD"))
            openSettlementMethods(*methods_, cbJSFS, {0, 1});
        else
            openSettlementMethods(*methods_, cbJSFS, {});
    }
    // Grid rows are used directly as line indexes into doc_->lines(), so the display must keep the
    // document's order.
    grid_->setTitleSorting(false);
    // The code cell's "..." picks medicines, the batch's and the quantity's open their pickers.
    if (const int codeColumn = grid_->columnOf(QStringLiteral("YPBM")); codeColumn >= 0) {
        // A change to columns() shows after applyColumns(), so the two go together wherever a
        // column is altered.
        grid_->columns()[codeColumn].ellipsis = true;
        grid_->applyColumns();
    }
    connect(grid_, &DataGrid::ellipsisClicked, this, [this](int, const QString& field) {
        if (field.compare(QLatin1String("YPBM"), Qt::CaseInsensitive) == 0)
            pickMedicine();
        else if (field.compare(QLatin1String("SCPH"), Qt::CaseInsensitive) == 0)
            pickBatch();
        else if (field.compare(QLatin1String("XS"), Qt::CaseInsensitive) == 0)
            enterTraceCodes();
        else if (field.compare(QLatin1String("CKBM"), Qt::CaseInsensitive) == 0)
            PickWarehouseClick();
    });
    setUpBatchCells();
    setUpScanBox();
    // The note warns of incompatible medicines on one document.
    if (declaration.K == QLatin1String("XSD")) {
        // Loaded once for the life of the window. On the other kinds the pointer stays null, and
        // checkIncompatible returns at once.
        incompatibilities_ = std::make_unique<RowSet>(dm.MainConnection);
        LoadIncompatiblePairs(dm.MainConnection, *incompatibilities_);
    }
    // The invoice kind's position goes into the header when the document is saved.
    if (cbPJLX) {
        // The hook already installed is kept and called after PJLX is set, so the kind's own
        // preparation still runs and sees the new value.
        auto before = doc_->kind().prepareHeader;
        doc_->kind().prepareHeader = [this, before](GoodsDocument& d) {
            const QString kind = QString::number(std::max(0, cbPJLX->currentIndex()));
            // Written just when it differs, so an unchanged kind adds no change to the document. A
            // box with nothing selected has index -1 and is stored as "0".
            if (text(d.headerValue(QStringLiteral("PJLX"))) != kind)
                d.setHeaderValue(QStringLiteral("PJLX"), kind);
            if (before)
                before(d);
        };
    }
    // The discount column's up-down button, where the layout gives it one, steps as the note's does.
    grid_->onUpDown = [this](int row, const QString& field, int step) {
        // The name is tested first, so a step on another column does not reach DiscountButtonDown
        // and reports false.
        return field.compare(QLatin1String("ZK"), Qt::CaseInsensitive) == 0 && DiscountButtonDown(row, step);
    };
    addReviewPanel();
}

// Defined here, where the types held by the unique_ptr members are complete; the compiler needs
// that to delete them.
TSalesDocumentForm::~TSalesDocumentForm() = default;

// Finds the box by the object name given at creation. The result is null for an amount the layout
// lacks, so a caller that passes a free column name has to test it.
QLineEdit* TSalesDocumentForm::amountBox(const QString& column) const
{
    return headerPanel->findChild<QLineEdit*>(QStringLiteral("DBEdit_") + column);
}

QCheckBox* TSalesDocumentForm::addOption(const char* name, const QString& caption)
{
    auto* b = new QCheckBox(caption, bottomPanel);
    b->setObjectName(QString::fromLatin1(name));
    // Inserts before the trailing stretch, so the options line up behind the buttons in the order
    // they are added.
    bottom_->insertWidget(bottom_->count() - 1, b);
    return b;
}

void TSalesDocumentForm::lockControl(QWidget* control)
{
    SetEditEnabled(control, false);
    control->setFocusPolicy(Qt::NoFocus);
    // The state display leaves it locked.
    control->setProperty("Tag", 0);
}

void TSalesDocumentForm::readOptions()
{
    if (!dm_.IniDefault)
        return;
    const QString& s = layout_.section;
    // A stored position outside the list is pulled to its nearest end: with three kinds, 7 becomes
    // 2 and -1 becomes 0.
    if (cbPJLX)
        cbPJLX->setCurrentIndex(std::max(0, std::min(int(kInvoiceKinds.size()) - 1, dm_.IniDefault->ReadInteger(s, QStringLiteral("PJLX"), 0))));
    if (cbLX && !saleTypeFixed_) {
        // A missing entry and a blank one both end at kRetail, so a new document gets a sale type
        // from here.
        SaleType = dm_.IniDefault->ReadString(s, QStringLiteral("LX"), kRetail).trimmed();
        if (SaleType.isEmpty())
            SaleType = kRetail;
    }
}

void TSalesDocumentForm::writeOptions()
{
    if (!dm_.IniDefault)
        return;
    const QString& s = layout_.section;
    if (cbPJLX)
        dm_.IniDefault->WriteInteger(s, QStringLiteral("PJLX"), std::max(0, cbPJLX->currentIndex()));
    if (cbLX)
        dm_.IniDefault->WriteString(s, QStringLiteral("LX"), SaleType);
}

void TSalesDocumentForm::applyPriceRight(QCheckBox* lastPrice)
{
    // Nothing changes for a user who has the right, since the call answers true when it is
    // lacking. Otherwise neither the last price nor a typed price can alter what the price rules
    // chose.
    if (!CheckOtherRight(dm_, nullptr, QStringLiteral("SJTZ")))
        return;
    lastPrice->hide();
    SetColumnsReadOnly(*grid_, QStringLiteral("YJ,YJ_HS,ZK,DJ,DJ_HS,JE,RT,SE,HJ,DZ"), true,
                       palette().color(QPalette::WindowText));
}

void TSalesDocumentForm::startReview(const QString& word, const QString& id)
{
    setWindowTitle(windowTitle() + word + QStringLiteral(" ( 单号: ") + id + QStringLiteral(" )"));
    Edit_ID->setText(id);
    // setText does not raise editingFinished, so the handler for leaving the number box is called
    // directly. It comes before the window is turned to view only.
    Edit_IDExit();
    hotKeys_->setKeys({});
    toolbar->setProperty("Tag", 111);
    navigator->setProperty("Tag", 111);
    headerPanel->setProperty("Tag", 222);
    bottomPanel->setProperty("Tag", 333);
    SetFormViewOnly(dm_, this);
    if (DBGridEh2)
        DBGridEh2->hide();
    // In the review window btDYPZClick prints the document, so the caption has to say so.
    if (btDYPZ)
        btDYPZ->setText(QStringLiteral("打印凭证(&D)"));
    if (Panel_FH)
        Panel_FH->show();
    // Comes last because it applies the review locks on top of whatever the steps before have
    // enabled.
    refreshControls();
}

bool TSalesDocumentForm::keepsWarehouses() const
{
    // The one switch for warehouses, doses, batch cells and trace codes: true for "XSD" and "XTD".
    // A further kind added here takes on all of that behaviour at once.
    return doc_->kind().K == QLatin1String("XSD") || doc_->kind().K == QLatin1String("XTD");
}

QString TSalesDocumentForm::stockDepartment() const { return StockDept; }

void TSalesDocumentForm::fillHandlers()
{
    LoadEmployeeLookup(dm_, *handlers_, text(doc_->headerValue(QStringLiteral("BMBM"))), doc_->kind().posts, QString());
    FillLookupBox(cbYG, *handlers_, QStringLiteral("BM"), QStringLiteral("MC"));
    // A stored handler who is not in the department's list gives index -1: the box is blank, but
    // the header keeps the value until another one is chosen.
    cbYG->setCurrentIndex(cbYG->findData(text(doc_->headerValue(QStringLiteral("JBRBM")))));
}

void TSalesDocumentForm::showHeader()
{
    const bool open = doc_->isOpen();
    // Gives an empty text while no document is open, so the same assignments fill the controls and
    // clear them.
    auto value = [this, open](const char* column) { return open ? text(doc_->headerValue(QString::fromLatin1(column))) : QString(); };
    if (Edit_DWBM) {
        Edit_DWBM->setText(value("DWBM"));
        Edit_DWMC->setText(value("DWMC"));
    }
    cbBM->setCurrentIndex(cbBM->findData(value("BMBM")));
    // The list of handlers depends on the header's department, so it can be read for an open
    // document alone.
    if (open)
        fillHandlers();
    else
        cbYG->setCurrentIndex(-1);
    if (cbLX)
        cbLX->setCurrentIndex(cbLX->findText(value("LX")));
    if (Edit_PJHM)
        Edit_PJHM->setText(value("PJHM"));
    if (cbTerm)
        cbTerm->setEditText(open ? value(layout_.termColumn.toLatin1().constData()) : QString());
    if (cbJSFS)
        cbJSFS->setCurrentIndex(cbJSFS->findData(value("JSFSBM")));
    showAmounts();
    Edit_BZ->setText(value("BZ"));
}

void TSalesDocumentForm::showAmounts()
{
    for (const auto& amount : layout_.amounts) {
        // Null and zero are shown differently: a null amount gives an empty box, a stored 0 gives
        // "0.00". The comparison in the boxes' own handler depends on exactly this format.
        const QVariant v = doc_->isOpen() ? doc_->headerValue(amount.first) : QVariant();
        amountBox(amount.first)->setText(v.isNull() ? QString() : QString::number(v.toDouble(), 'f', 2));
    }
}

int TSalesDocumentForm::headerMethodKind() const { return HeaderMethodKind(*doc_, *methods_); }

void TSalesDocumentForm::documentLoaded(GoodsDocument::LoadResult result)
{
    // The member card given by its hot key stays with the note read again after a failed step;
    // a customer entry clears it.
    if (!reloading())
        CardNumber.clear();
    // Cleared before anything is computed, so neither the footers nor the settlement rules carry
    // figures over from the document shown before.
    rules_->sums = {};
    rules_->vouchers.clear();
    if (result == GoodsDocument::LoadResult::Created) {
        DocDiscount = 100;
        Doses = 1;
        PrescriptionId.clear();
        PrescriptionBL = 0;
        // The defaults are written with the guard off, so that no recalculation starts from a
        // half-filled header; the value found is put back before the customer is entered.
        const bool calc = doc_->calcEnabled;
        doc_->calcEnabled = false;
        doc_->setHeaderValue(QStringLiteral("ZY"), QString());
        doc_->setHeaderValue(QStringLiteral("BZ"), QString());
        // Not every kind has a ZDZK column, so it is looked for first; DocDiscount holds 100
        // either way.
        if (doc_->header().columnIndex(QStringLiteral("ZDZK")) >= 0)
            doc_->setHeaderValue(QStringLiteral("ZDZK"), 100);
        if (layout_.settlementMethod && !dm_.Settings.JSFS.isEmpty()) {
            doc_->setHeaderValue(QStringLiteral("JSFSBM"), dm_.Settings.JSFS);
            const QString name = GetNameByCode(dm_.MainConnection, QStringLiteral("BM_JSFS"), dm_.Settings.JSFS);
            if (!name.isEmpty())
                doc_->setHeaderValue(QStringLiteral("JSFSMC"), name);
        }
        if (cbLX)
            doc_->setHeaderValue(QStringLiteral("LX"), SaleType);
        if (keepsWarehouses()) {
            doc_->setHeaderValue(QStringLiteral("JQH"), dm_.ComputerName);
            doc_->setHeaderValue(QStringLiteral("FS"), 1);
        }
        doc_->calcEnabled = calc;
        // The department's store-wide day is known before the customer's price level is.
        followDepartment(text(doc_->headerValue(QStringLiteral("BMBM"))));
        if (layout_.customer)
            enterCustomer(dm_.Settings.DEFAULT_KH, false);
        // The default method's lines at once, so that the note is stored with them.
        settlementLinesFollowMethod(false);
        // The date: the server's time for the note and the return, the business day otherwise.
        const QDateTime now = keepsWarehouses() ? dm_.GetServerNow() : QDateTime();
        // The dates fall back in turn: the server's time, the session's business day, then this
        // computer's date, each used when the one before is not valid.
        DateRQ->setDate(now.isValid() ? now.date() : (dm_.SessionDate.isValid() ? dm_.SessionDate : QDate::currentDate()));
    } else {
        DateRQ->setDate(doc_->headerValue(QStringLiteral("RQ")).toDate());
        if (cbPJLX) {
            bool ok = false;
            const int kind = text(doc_->headerValue(QStringLiteral("PJLX"))).toInt(&ok);
            // Text that is no number and a position outside the list both show the first kind.
            cbPJLX->setCurrentIndex(ok && kind >= 0 && kind < kInvoiceKinds.size() ? kind : 0);
        }
        const QVariant zdzk = doc_->header().columnIndex(QStringLiteral("ZDZK")) >= 0 ? doc_->headerValue(QStringLiteral("ZDZK")) : QVariant();
        // A null discount and a missing column both mean 100, that is, no discount.
        DocDiscount = zdzk.isNull() ? 100 : zdzk.toDouble();
        const QVariant fs = keepsWarehouses() ? doc_->headerValue(QStringLiteral("FS")) : QVariant();
        // Doses does not fall below 1: a null FS, 0 and 0.5 all become 1, while 7 stays 7.
        // Quantities are multiplied by it, so a 0 would empty them.
        Doses = fs.isNull() || fs.toDouble() < 1 ? 1 : fs.toDouble();
        PrescriptionId.clear();
        PrescriptionBL = 0;
        if (doc_->kind().K == QLatin1String("XSD")) {
            PrescriptionId = text(doc_->headerValue(QStringLiteral("ID_CFD")));
            // The prescriptions' table comes with the prescription windows; a set without it has none.
            if (!PrescriptionId.isEmpty() && hasTable(dm_.MainConnection, QStringLiteral("CFD_ZB")))
                PrescriptionBL = GetFieldValue(dm_.MainConnection, QStringLiteral("CFD_ZB"), QStringLiteral("BL"),
                                               QStringLiteral("ID"), PrescriptionId)
                                     .toDouble();
        }
        if (layout_.customer)
            customerLoaded();
        // Without lines the totals are not run, and the stored header amounts stay as they were
        // read.
        if (doc_->lines().count() > 0)
            CalcTotal();
        settlementLinesFollowMethod(false);
    }
    // Runs for a created document a second time, because entering the default customer may have
    // changed BMBM since the first call.
    followDepartment(text(doc_->headerValue(QStringLiteral("BMBM"))));
    showHeader();
    if (keepsWarehouses())
        showDoses();
}

void TSalesDocumentForm::documentLeft()
{
    // Emptied so that the next document cannot pick medicines or warehouses from the department of
    // the one just left.
    StockDept.clear();
    DefaultWarehouse.clear();
    DefaultWarehouseName.clear();
    if (!reloading())
        CardNumber.clear();
    rules_->sums = {};
}

void TSalesDocumentForm::writeHeader()
{
    TGoodsDocumentForm::writeHeader();
    if (!doc_->isOpen() || doc_->approved())
        return;
    // Only what the boxes changed: a stored null stays null when its box shows nothing.
    auto put = [this](const QString& column, const QString& shown, const QVariant& value) {
        if (text(doc_->headerValue(column)) != shown.trimmed())
            doc_->setHeaderValue(column, value);
    };
    put(QStringLiteral("BZ"), Edit_BZ->text(), Edit_BZ->text());
    if (Edit_PJHM)
        put(QStringLiteral("PJHM"), Edit_PJHM->text(), Edit_PJHM->text());
    // An index of -1 means that the stored type is not in the list; skipping it keeps the stored
    // text instead of blanking it.
    if (cbLX && cbLX->currentIndex() >= 0) {
        put(QStringLiteral("LX"), cbLX->currentText(), cbLX->currentText());
        // New documents take the sale type the last new one had.
        if (doc_->isNew() && !saleTypeFixed_)
            SaleType = cbLX->currentText();
    }
    if (cbTerm) {
        // An emptied box stores null, "45" stores 45, and "45.9" is cut to 45. A text that is no
        // number writes nothing, so the stored term stays.
        double days = 0;
        const QString typed = cbTerm->currentText().trimmed();
        if (typed.isEmpty())
            put(layout_.termColumn, typed, QVariant());
        else if (number(typed, days))
            put(layout_.termColumn, QString::number(int(days)), int(days));
    }
}

void TSalesDocumentForm::refreshControls()
{
    // The base sets the general state first; everything below only narrows it or sets this
    // window's own controls, so the order must stay.
    TGoodsDocumentForm::refreshControls();
    const bool open = doc_->isOpen();
    const bool approved = doc_->approved();
    if (!approvable()) {
        btOK->setEnabled(false);
        btNotOK->setEnabled(false);
    } else if (doc_->kind().K != QLatin1String("BHD") && dm_.Settings.GspCheck && !ReviewMode) {
        // Approval and unapproval are the approval centre's.
        btOK->setEnabled(false);
        // On an approved document the state the base gave this button is left alone.
        if (!approved)
            btNotOK->setEnabled(false);
    }
    if (btAssignJE)
        btAssignJE->setEnabled(open && !approved && !ReviewMode);
    if (Edit_Codebar)
        Edit_Codebar->setEnabled(open && !approved && !ReviewMode);
    if (btJSLC) {
        // Both buttons need an approved document and a registered window behind them.
        btJSLC->setEnabled(open && approved && Pickers::Has(QStringLiteral("TFormCX_JSLC")));
        // In review the button prints, which needs no voucher window, so the test for one is
        // passed over.
        btDYPZ->setEnabled(open && approved && (ReviewMode || Pickers::Has(QStringLiteral("TFormCX_JZPZ"))));
    }
    if (Panel_FH)
        Panel_FH->refresh();
    if (ReviewMode) {
        // The review view stays read-only whatever the document's state.
        SetControlsEnabled(headerPanel, false, 5);
        DateRQ->setEnabled(false);
        SetEditableColumnsReadOnly(*grid_, true);
    }
}

QString TSalesDocumentForm::pictureDepartment() const
{
    return StockDept.isEmpty() ? text(doc_->headerValue(QStringLiteral("BMBM"))) : StockDept;
}

// A kind without a posting function cannot be approved. refreshControls disables the buttons for
// it, and the two click handlers test it again before they call the base.
bool TSalesDocumentForm::approvable() const { return bool(doc_->kind().posting); }

void TSalesDocumentForm::btOKClick()
{
    if (approvable())
        TGoodsDocumentForm::btOKClick();
}

void TSalesDocumentForm::btNotOKClick()
{
    if (approvable())
        TGoodsDocumentForm::btNotOKClick();
}

// A column not named here is looked up among the amount boxes; one without a box there either
// leaves the focus where it is.
void TSalesDocumentForm::focusHeaderField(const QString& column)
{
    if (column == QLatin1String("DWBM") && Edit_DWBM)
        Edit_DWBM->setFocus();
    else if (column == QLatin1String("BMBM"))
        cbBM->setFocus();
    else if (column == QLatin1String("JBRBM"))
        cbYG->setFocus();
    else if (column == QLatin1String("JSFSBM") && cbJSFS)
        cbJSFS->setFocus();
    else if (QLineEdit* box = amountBox(column))
        box->setFocus();
}

void TSalesDocumentForm::DepartmentChosen()
{
    if (!doc_->isOpen())
        return;
    const QString code = cbBM->currentIndex() >= 0 ? cbBM->currentData().toString() : QString();
    // An approved document is not written to; showHeader at the end puts its stored department
    // back into the box.
    if (!doc_->approved()) {
        if (code.isEmpty())
            return;
        const int r = cbBM->currentIndex();
        if (r >= 0 && r < departments_->count() && text(doc_->headerValue(QStringLiteral("BMMC"))) != text(departments_->value(r, QStringLiteral("MZ"))))
            doc_->setHeaderValue(QStringLiteral("BMMC"), text(departments_->value(r, QStringLiteral("MZ"))));
        // The name above is compared on its own, so choosing the same department again can refresh
        // BMMC without clearing the handler and the lines' warehouses. DepartmentChanged reads
        // BMBM from the header, hence the write comes first.
        if (text(doc_->headerValue(QStringLiteral("BMBM"))) != code) {
            doc_->setHeaderValue(QStringLiteral("BMBM"), code);
            DepartmentChanged();
        }
    }
    followDepartment(code, true);
    showHeader();
}

// Renews just what the window remembers about the department. It leaves the lines alone, so it is
// also fit for loading a document; a real change of department goes through
// departmentWarehouseChanged.
void TSalesDocumentForm::followDepartment(const QString& code, bool chosen)
{
    // A clinic section sells from its store's stock; the header keeps the section.
    StockDept = code;
    if (!StockDept.isEmpty())
        ResolveStockDepartment(dm_, StockDept);
    if (keepsWarehouses()) {
        // Emptied before the lookup, so a department for which none is found does not keep the
        // former one's warehouse.
        DefaultWarehouse.clear();
        DefaultWarehouseName.clear();
        if (!StockDept.isEmpty())
            GetDefaultWarehouse(dm_, DefaultWarehouse, DefaultWarehouseName, StockDept, QString());
        SetWarehouseColumnsVisible(*grid_, true);
    }
    departmentFollowed(chosen);
}

void TSalesDocumentForm::departmentFollowed(bool) {}

void TSalesDocumentForm::DepartmentChanged()
{
    // The handler comes from the old department's list, so he is cleared and has to be chosen anew
    // from the list showHeader fills.
    doc_->setHeaderValue(QStringLiteral("JBRBM"), QString());
    doc_->setHeaderValue(QStringLiteral("JBRMC"), QString());
    departmentWarehouseChanged();
}

void TSalesDocumentForm::departmentWarehouseChanged()
{
    if (!keepsWarehouses())
        return;
    QString stock = text(doc_->headerValue(QStringLiteral("BMBM")));
    if (!stock.isEmpty())
        ResolveStockDepartment(dm_, stock);
    StockDept = stock;
    DefaultWarehouse.clear();
    DefaultWarehouseName.clear();
    if (!stock.isEmpty())
        GetDefaultWarehouse(dm_, DefaultWarehouse, DefaultWarehouseName, stock, QString());
    // The last used warehouse belongs to the former department and would otherwise be offered to
    // the next chooseBatch. It and the default are settled before the lines are moved.
    LastWarehouse.clear();
    LastWarehouseName.clear();
    fillLinesWarehouse(stock);
}

void TSalesDocumentForm::HandlerChosen()
{
    if (!doc_->isOpen() || doc_->approved())
        return;
    // The index is at the same time the row in handlers_, which holds as long as fillHandlers
    // loads the two together.
    const int r = cbYG->currentIndex();
    if (r < 0 || r >= handlers_->count())
        return;
    doc_->setHeaderValue(QStringLiteral("JBRBM"), handlers_->value(r, QStringLiteral("BM")));
    doc_->setHeaderValue(QStringLiteral("JBRMC"), handlers_->value(r, QStringLiteral("MC")));
}

void TSalesDocumentForm::Edit_DWBMExit()
{
    if (!doc_->isOpen() || doc_->approved() || !Edit_DWBM || Edit_DWBM->isReadOnly())
        return;
    // editingFinished comes with Enter and also when the focus merely leaves the box, so without
    // the comparison below passing through would enter the same customer again.
    const QString typed = Edit_DWBM->text().trimmed();
    // An emptied box leaves the customer as it was.
    if (typed.isEmpty() || typed == text(doc_->headerValue(QStringLiteral("DWBM")))) {
        Edit_DWBM->setText(text(doc_->headerValue(QStringLiteral("DWBM"))));
        return;
    }
    enterCustomer(typed, true);
}

void TSalesDocumentForm::btKHClick()
{
    if (!doc_->isOpen() || doc_->approved() || !customer_)
        return;
    customerEntered(customer_->PickCustomer());
}

void TSalesDocumentForm::enterCustomer(const QString& code, bool typed)
{
    if (!doc_->isOpen() || !customer_)
        return;
    // Set before the call, because the customer object holds its own copies of the doses and the
    // last-price choice.
    customer_->doses = Doses;
    customer_->lastPrice = lastPriceChosen();
    // Department and method are noted now because EnterCustomer may replace them in the header;
    // the comparisons afterwards decide which follow-up work is due.
    const QString department = text(doc_->headerValue(QStringLiteral("BMBM")));
    const QString method = text(doc_->headerValue(QStringLiteral("JSFSBM")));
    const SalesCustomer::Result r = customer_->EnterCustomer(code, typed);
    // A customer that brings its own method (a member's stored value) brings its lines with it.
    if (text(doc_->headerValue(QStringLiteral("JSFSBM"))) != method)
        settlementLinesFollowMethod(true);
    // A customer of another department moves the lines to its warehouse (the handler is the
    // customer's own).
    if (r.outcome == SalesCustomer::Outcome::Entered && text(doc_->headerValue(QStringLiteral("BMBM"))) != department)
        departmentWarehouseChanged();
    customerEntered(r);
}

void TSalesDocumentForm::customerEntered(const SalesCustomer::Result& r)
{
    // The card is judged apart from the outcome, so a refused entry can clear it as well.
    if (r.clearCard)
        CardNumber.clear();
    if (r.outcome == SalesCustomer::Outcome::Entered) {
        takeCustomerState();
        // Follows at once, since the customer may have brought another department, and the next
        // medicine entry reads StockDept.
        followDepartment(text(doc_->headerValue(QStringLiteral("BMBM"))));
        // The history pane follows the customer too.
        historyShown_ = QStringLiteral("\n");
        // The line break stored just above can match no medicine code, because text() trims its
        // result; that forces a new read even when the line's medicine is the same.
        refreshHistory();
        linesReset();
        refreshFooters();
    }
    // Runs after a refusal too, which replaces the refused text in the box with the stored
    // customer.
    showHeader();
    if (r.focusField == QLatin1String("DWBM") && Edit_DWBM)
        Edit_DWBM->setFocus();
}

void TSalesDocumentForm::takeCustomerState()
{
    // Copies what later steps need: CustomerScope limits the medicines in medicineAccepted, and
    // PriceField names the price column for search, picker and choosePrice. It has to run after
    // each load or entry of a customer.
    CustomerScope = customer_->scope;
    PriceField = customer_->priceColumn;
    for (const auto& [label, value] : {std::pair{stYUSYE, customer_->advanceText},
                                       std::pair{stYINSYE, customer_->receivableText},
                                       std::pair{stYINFYE, customer_->payableText}})
        if (label)
            label->setText(value);
}

// The answer goes into both the customer entry and the price choice, so a window with such a box
// changes both by replacing this one method.
bool TSalesDocumentForm::lastPriceChosen() const { return false; }

void TSalesDocumentForm::saleTypeChosen()
{
    if (!doc_->isOpen() || doc_->approved() || !cbLX || cbLX->currentIndex() < 0)
        return;
    if (text(doc_->headerValue(QStringLiteral("LX"))) == cbLX->currentText())
        return;
    doc_->setHeaderValue(QStringLiteral("LX"), cbLX->currentText());
    if (doc_->isNew() && !saleTypeFixed_)
        SaleType = cbLX->currentText();
    // LX is already in the header, so entering the present customer again works out its state
    // under the new type.
    if (customer_ && !customer_->customer().isEmpty())
        enterCustomer(customer_->refreshWord(), false);
}

void TSalesDocumentForm::tbXFClick()
{
    if (doc_->isOpen() && customer_)
        customer_->ShowConsumption();
}

void TSalesDocumentForm::CalcTotal(int editedLine)
{
    // The totals refill rules_->sums, from which the footers are built, so the order of these two
    // calls matters. editedLine tells the rules which line caused the run.
    doc_->Totals(this, editedLine);
    refreshFooters();
}

void TSalesDocumentForm::refreshFooters()
{
    const QMap<QString, QString> footers = SalesFooters(doc_->kind().K, rules_->sums, dm_.Settings.QtyDecimals);
    // Footers are offered by kind; one whose column this grid does not show is passed over.
    for (auto f = footers.begin(); f != footers.end(); ++f)
        if (const int g = grid_->columnOf(f.key()); g >= 0)
            grid_->columns()[g].footer = f.value();
    grid_->refreshFooter();
}

void TSalesDocumentForm::settlementMethodChosen(bool) {}

void TSalesDocumentForm::settlementLinesFollowMethod(bool always)
{
    // With 'always' false the lines are made only while side 0 is empty, so stored settlement
    // lines of a loaded document are not replaced. The order takes no part.
    if (layout_.settlementMethod && doc_->kind().K != QLatin1String("XDD") && (always || doc_->side(0).count() == 0))
        settlementMethodChosen(false);
}

void TSalesDocumentForm::amountEntered(const QString&, const QString&) {}

void TSalesDocumentForm::totalChanged() {}

void TSalesDocumentForm::btAssignJEClick() {}

void TSalesDocumentForm::documentDiscountChanged() {}

void TSalesDocumentForm::spreadDocumentDiscount()
{
    // A document without lines keeps only the level discount; no totals run.
    if (!SpreadDocumentDiscount(*doc_, DocDiscount, this))
        return;
    // Totals only: the note's line rules (gifts, tiers, bundles) are not run again for a line.
    CalcTotal();
}

void TSalesDocumentForm::pickMedicine() { PickMedicinesClick(); }

// True lets the typed value be stored. False means that nothing more is to be written, either
// because the entry was refused or because this method's helpers have already changed the line.
bool TSalesDocumentForm::lineTextEntered(int row, const QString& field, const QVariant& value)
{
    if (keepsWarehouses() && batchCellEntered(row, field, value))
        return false;
    if (field == QLatin1String("XS") && doc_->kind().K == QLatin1String("XSD")) {
        const RowSet& lines = doc_->lines();
        const int c = lines.columnIndex(field);
        const NumericFieldInfo info{QStringLiteral("数量"), c < 0 ? 0 : lines.columns()[c].XSW};
        const QString typed = value.toString().trimmed();
        if (ValidateDecimalText(this, info, typed, QString()))
            return false;
        if (WarnIfEmpty(this, text(lines.value(row, QStringLiteral("YPBM"))), QStringLiteral("药品编码"))) {
            setCurrentLine(row, QStringLiteral("YPBM"));
            return false;
        }
        // With CB "A", 12 at one dose goes to allocateQuantity, and once that has taken over, the
        // typed value is not stored again. A return quantity of -3, or 12 at two doses, is stored
        // as typed.
        const double quantity = typed.toDouble();
        // A batch-kept medicine's quantity is spread over its batches, one dose at a time.
        if (text(lines.value(row, QStringLiteral("CB"))) == QLatin1String("A") && quantity > 0 && Doses <= 1 &&
            allocateQuantity(row, quantity))
            return false;
        return true;
    }
    if (field == QLatin1String("ZK") && doc_->kind().K != QLatin1String("BHD")) {
        const RowSet& lines = doc_->lines();
        const int c = lines.columnIndex(field);
        const NumericFieldInfo info{QStringLiteral("折扣(%)"), c < 0 ? 2 : lines.columns()[c].XSW};
        if (ValidateDecimalText(this, info, value.toString().trimmed(), QString()))
            return false;
        // A message follows here even for an empty DZ, since typing demands "T"; the up-down
        // button accepts such a line.
        if (!DiscountTypable(text(lines.value(row, QStringLiteral("DZ"))))) {
            MsgBox(this, QStringLiteral("该药品不允许打折！"), QStringLiteral("提示："), mb::IconWarning);
            return false;
        }
        return true;
    }
    if (field == QLatin1String("YPBM")) {
        const QString code = value.toString().trimmed();
        if (!code.isEmpty() && enterMedicine(row, code))
            lineUpdated(row);
        // The code cell shows what the entry wrote, never the typed text.
        return false;
    }
    return TGoodsDocumentForm::lineTextEntered(row, field, value);
}

bool TSalesDocumentForm::enterMedicine(int row, const QString& code)
{
    RowSet& lines = doc_->lines();
    // The codes already booked belong to this line's medicine, so changing the medicine would
    // leave them with the wrong one.
    if (!text(lines.value(row, QStringLiteral("UID"))).isEmpty()) {
        MsgBox(this, QStringLiteral("该行已输入有[追溯码]，不能再修改[药品编码]！"), QStringLiteral("提示："), mb::IconWarning);
        return false;
    }
    const QString& k = doc_->kind().K;
    const bool traced = k == QLatin1String("XSD") || k == QLatin1String("XTD");
    // An ordinary code goes in as mode 2: a search that fills the current line and returns to the
    // cell when it fails.
    if (!traced || !IsTraceCodeEntry(code))
        return InputYP(code, 2);
    if (k == QLatin1String("XTD"))
        return enterReturnTraceCode(code);
    // Kept apart because InputYP may be called below with the medicine's code instead; at its end
    // it books this trace code, not the code it was called with.
    CurrentTraceCode = code;
    if (traceCodeRepeated(code))
        return false;
    // A code this store took in (an approved inbound record) names its medicine and batch.
    QString medicine, batch;
    if (IncomingTraceRecord(dm_.MainConnection, code, medicine, batch))
        return InputYP(medicine, 6, batch);
    QString made, expires;
    // A failed call may have left something in 'batch', so it is emptied. The entry still goes on,
    // by the trace code alone and without a given batch.
    if (!GetTraceBatchInfo(this, code, batch, made, expires))
        batch.clear();
    return InputYP(code, 5, batch);
}

bool TSalesDocumentForm::medicineAccepted(const QVariantMap& m)
{
    const QString& k = doc_->kind().K;
    auto field = [&m](const char* name) { return text(m.value(QString::fromLatin1(name))); };
    if (k == QLatin1String("XSD") || k == QLatin1String("XDD")) {
        const QString scope = field("JYFL");
        // Tests the scope when both sides have one: a medicine without JYFL, or a customer without
        // a scope, passes.
        if (!scope.isEmpty() && !CustomerScope.isEmpty() && !CustomerScope.contains(scope)) {
            MsgBox(this, QStringLiteral("该药品不属于当前客户的经营范围！"), QStringLiteral("提示："), mb::IconWarning);
            return false;
        }
    }
    if (k != QLatin1String("XSD"))
        return true;
    const QString type = field("YPLX");
    // These two types merely inform the user and go on; the check on CF_NEED below is the one that
    // refuses.
    if (type == QStringLiteral("单轨制处方药"))
        MsgBox(this, QStringLiteral("此药为单轨制处方药，必须凭处方销售！"), QStringLiteral("提示："), mb::IconInformation);
    else if (type == QStringLiteral("双轨制处方药"))
        MsgBox(this, QStringLiteral("此药为双轨制处方药，请凭处方或在执业药师指导下使用！"), QStringLiteral("提示："),
               mb::IconInformation);
    if (dm_.Settings.CF_NEED && type == QStringLiteral("处方药") && text(doc_->headerValue(QStringLiteral("ID_CFD"))).isEmpty()) {
        MsgBox(this, QStringLiteral("[") + field("MC") + QStringLiteral("]为处方药,必须凭处方才可调配、购买和使用！"),
               QStringLiteral("提示："), mb::IconWarning);
        return false;
    }
    // Once SFZH is in the header the dialog is not shown again, so one registration serves all
    // such medicines of the document.
    if (field("TSFL") == QStringLiteral("含麻黄碱类复方制剂") && text(doc_->headerValue(QStringLiteral("SFZH"))).isEmpty()) {
        // The buyer's real-name registration; until its window is there, the medicine is not sold.
        if (!WindowRegistry::Require(QStringLiteral("TFormXS_InputSFZH"), QStringLiteral("购药人实名登记"), this))
            return false;
        const QString notice = QStringLiteral("[") + field("MC") + QStringLiteral("]属于") + field("TSFL") +
                               QStringLiteral("，限购") + QString::number(m.value(QStringLiteral("XGSL")).toDouble(), 'g', 15) +
                               field("JLDW") + QStringLiteral("，需实名登记。");
        // Owned here, so the window is destroyed on every way out, including the refusals below.
        std::unique_ptr<QWidget> w(WindowRegistry::Create(QStringLiteral("TFormXS_InputSFZH"), this,
                                                          {text(doc_->headerValue(QStringLiteral("DWBM"))), QStringLiteral("1"), notice}));
        auto* d = qobject_cast<QDialog*>(w.get());
        // A window that is no dialog, a cancelled one and one without a DWMC all count as no
        // registration, and the medicine is not entered.
        if (!d || d->exec() != QDialog::Accepted || d->property("DWMC").toString().trimmed().isEmpty())
            return false;
        // The registration's answers are the header's columns of the same names.
        for (const char* c : {"DWMC", "SFZH", "LXDH", "LXDZ", "purpose", "temperature", "test_name", "test_result", "test_date"})
            doc_->setHeaderValue(QString::fromLatin1(c), d->property(c));
        showHeader();
    }
    return true;
}

int TSalesDocumentForm::placeLine(const QString& medicineCode, int mode)
{
    RowSet& lines = doc_->lines();
    const QString& k = doc_->kind().K;
    int row = currentLine();
    // On the order, and with modes 1 and 2, the current line is taken even if it holds a medicine,
    // which is thereby replaced. The other modes use it only when it is empty.
    if (k == QLatin1String("XDD") || mode <= 2)
        return row >= 0 ? row : doc_->AppendLine();
    if (k == QLatin1String("BHD")) {
        // The request keeps one line per medicine here. The -1 makes InputYP stop before it has
        // written anything.
        for (int r = 0; r < lines.count(); ++r)
            if (text(lines.value(r, QStringLiteral("YPBM"))) == medicineCode) {
                MsgBox(this, QStringLiteral("该药品已经存在！"), QStringLiteral("提示："), mb::Ok);
                return -1;
            }
        // Looks at the last line rather than the current one, so an empty line at the end is
        // filled before another is appended.
        row = lines.count() - 1;
    }
    if (row >= 0 && text(lines.value(row, QStringLiteral("YPBM"))).isEmpty())
        return row;
    return doc_->AppendLine();
}

void TSalesDocumentForm::copyMedicine(int row, const QVariantMap& m)
{
    RowSet& lines = doc_->lines();
    const QString& k = doc_->kind().K;
    // Each pair is the line's column, then the medicine's. The kind adds its own pairs, and a
    // column that a line set still lacks is skipped when copying.
    QList<std::pair<const char*, const char*>> copied{{"YPBM", "BM"},   {"YPTM", "TM"},   {"YPMC", "MC"},
                                                      {"YPGG", "GG"},   {"JXMC", "JXMC"}, {"CDMC", "CDMC"},
                                                      {"SCCJ", "SCCJ"}, {"PZWH", "PZWH"}, {"JLDW", "JLDW"},
                                                      {"MJSL", "MJSL"}};
    if (k != QLatin1String("BHD"))
        copied += {{"YXQX", "YXQX"}, {"JFGZ", "JFGZ"}, {"JF", "JF_FLAG"}, {"ZP", "ZP_FLAG"}, {"DZ", "DZ_FLAG"}, {"CB", "CB_FLAG"}};
    if (k == QLatin1String("XSD") || k == QLatin1String("XTD"))
        copied += {{"JG", "JG_FLAG"}};
    if (k == QLatin1String("XSD"))
        copied += {{"SSXK", "SSXK"}, {"JXQX", "JXQX"}, {"XGSL", "XGSL"}, {"YXFL", "YXFL"},
                   {"TSFL", "TSFL"}, {"YPLX", "YPLX"}, {"KB", "KB_FLAG"}};
    for (const auto& [to, from] : copied) {
        const QString column = QString::fromLatin1(to);
        // A key missing from the map gives an empty value, which is written too; so nothing of the
        // medicine that stood in the line before survives in these columns.
        if (lines.columnIndex(column) >= 0)
            lines.setValue(row, column, m.value(QString::fromLatin1(from)));
    }
    // The order shows the department's stock of the medicine.
    if (k == QLatin1String("XDD"))
        lines.setValue(row, QStringLiteral("KYSL"), m.value(QStringLiteral("SL")).toDouble());
}

void TSalesDocumentForm::takeGiftScheme(int row, const QString& medicineCode)
{
    if (!hasTable(dm_.MainConnection, QStringLiteral("YP_ZPCX")))
        return;
    // The department's own scheme stands before the one of every department.
    db::Query q(dm_.MainConnection, QStringLiteral("select BMBM, ZPCX from YP_ZPCX where YPBM=:yp and (BMBM=:all or BMBM=:dept) "
                                                   "order by case when BMBM=:all then 0 else 1 end"));
    q.bind(QStringLiteral("yp"), medicineCode).bind(QStringLiteral("all"), QStringLiteral("ALL")).bind(QStringLiteral("dept"), StockDept).exec();
    QList<std::pair<QString, QVariant>> found;
    while (q.next())
        found.append({q.value(0).toString().trimmed(), q.value(1)});
    if (found.isEmpty())
        return;
    // The sort puts the "ALL" row first, so with two rows the second is the department's own and
    // is taken. With a single row that one is used, whichever it is.
    const auto& taken = found.size() == 2 && found[0].first == QLatin1String("ALL") ? found[1] : found[0];
    doc_->lines().setValue(row, QStringLiteral("ZPCX"), taken.second);
}

void TSalesDocumentForm::chooseBatch(int row, const SalesMedicine& medicine, const QString& batch,
                                     const QString& receiptBatch)
{
    SalesBatchContext c;
    c.stockDept = StockDept;
    // The date of the document counts, not the clock, taken at midnight; a note dated back is
    // judged by its own day.
    c.documentDate = QDateTime(DateRQ->date(), QTime(0, 0));
    c.batch = batch;
    c.receiptBatch = receiptBatch;
    c.deptWarehouse = DefaultWarehouse;
    c.deptWarehouseName = DefaultWarehouseName;
    c.lastWarehouse = LastWarehouse;
    c.lastWarehouseName = LastWarehouseName;
    c.owner = this;
    ChooseSalesBatch(dm_, *doc_, row, medicine, c);
    // The batch may have brought a warehouse with it, so this runs after the batch is chosen.
    warehouseWritten(row);
}

void TSalesDocumentForm::choosePrice(int row, const SalesMedicine& medicine)
{
    SalesPriceContext c;
    // Before a stock department is known the header's own department stands in for it.
    c.stockDept = StockDept.isEmpty() ? text(doc_->headerValue(QStringLiteral("BMBM"))) : StockDept;
    c.documentDate = QDateTime(DateRQ->date(), QTime(0, 0));
    c.priceColumn = PriceField;
    // The discount is read from the header, not from DocDiscount; a missing column or a null
    // counts as 100.
    c.documentDiscount = doc_->header().columnIndex(QStringLiteral("ZDZK")) >= 0 && !doc_->headerValue(QStringLiteral("ZDZK")).isNull()
                             ? doc_->headerValue(QStringLiteral("ZDZK")).toDouble()
                             : 100;
    c.doses = Doses;
    c.prescriptionBL = PrescriptionBL;
    c.lastPrice = lastPriceChosen();
    c.customer = text(doc_->headerValue(QStringLiteral("DWBM")));
    c.owner = this;
    // Holds the row by value, so the totals know which line was entered even though they are
    // called from inside the price choice.
    c.totals = [this, row] { CalcTotal(row); };
    ChooseSalesPrice(dm_, *doc_, row, medicine, c);
}

void TSalesDocumentForm::checkIncompatible(int row)
{
    if (!incompatibilities_ || incompatibilities_->count() == 0)
        return;
    const RowSet& lines = doc_->lines();
    const QString entered = text(lines.value(row, QStringLiteral("YPBM")));
    for (int r = 0; r < lines.count(); ++r) {
        const QString other = text(lines.value(r, QStringLiteral("YPBM")));
        for (int p = 0; p < incompatibilities_->count(); ++p) {
            // A pair is matched in one direction: the entered medicine is BM1 and one already on
            // the note is BM2. Entering them the other way round warns only if that order is a row
            // of its own.
            if (text(incompatibilities_->value(p, QStringLiteral("BM1"))).compare(entered, Qt::CaseInsensitive) != 0 ||
                text(incompatibilities_->value(p, QStringLiteral("BM2"))).compare(other, Qt::CaseInsensitive) != 0)
                continue;
            MsgBox(this,
                   QStringLiteral("该药品与以下药品有配伍禁忌，请注意！\r") + other + QStringLiteral(" | ") +
                       text(lines.value(r, QStringLiteral("YPMC"))) + QStringLiteral(" | ") +
                       text(incompatibilities_->value(p, QStringLiteral("JJJB"))),
                   QStringLiteral("提示："), mb::IconWarning);
            // The first hit ends the search, so one entry gives at most one message. The line
            // stays; this is a warning and no refusal.
            return;
        }
    }
}

bool TSalesDocumentForm::InputYP(const QString& code, int mode, const QString& batch, const QString& receiptBatch)
{
    // Stays -1 on each refusal below, so a caller cannot take the line of an earlier entry for
    // this one.
    filledLine_ = -1;
    const QString c = code.trimmed();
    if (c.isEmpty() || !doc_->isOpen() || doc_->approved())
        return false;
    const QString& k = doc_->kind().K;
    const bool note = k == QLatin1String("XSD");
    // The request is the one kind that may go on without a department; the others look up stock
    // and prices by it.
    if (k != QLatin1String("BHD") && WarnIfEmpty(this, text(doc_->headerValue(QStringLiteral("BMBM"))), QStringLiteral("部门"))) {
        cbBM->setFocus();
        return false;
    }
    MedicineSearch search;
    search.code = c;
    // Modes 1, 4 and 6 carry a known medicine code and ask for an exact match, 5 carries a trace
    // code, and the rest, such as 2 from the cell, search.
    search.lookup = mode == 1 || mode == 4 || mode == 6 ? MedicineLookup::Exact
                    : mode == 5                        ? MedicineLookup::Trace
                                                       : MedicineLookup::Search;
    search.gtinBegins = note;
    if (note) {
        search.stockDept = StockDept;
        // With ALLOW_FKC off, a medicine without free stock is not found at all, so the note
        // cannot get a line for it by this way.
        search.freeStockOnly = search.inStockOnly = !dm_.Settings.ALLOW_FKC;
    } else if (k == QLatin1String("XDD")) {
        search.stockDept = StockDept;
    } else if (k == QLatin1String("BHD")) {
        search.stockDept = stockFromHeadOffice() && !dm_.Settings.HeadOfficeDept.isEmpty() ? dm_.Settings.HeadOfficeDept : StockDept;
    }
    RowSet drugs(dm_.MainConnection);
    OpenMedicineSearch(dm_.MainConnection, drugs, search);
    auto backToCell = [this, mode] {
        // Only an entry typed into the cell goes back there; a scan or a picker leaves the current
        // cell alone.
        if (mode == 2)
            setCurrentLine(std::max(0, currentLine()), QStringLiteral("YPBM"));
    };
    if (drugs.count() == 0) {
        MsgBox(this,
               note || k == QLatin1String("XTD") ? QStringLiteral("无符合条件的药品(") + c + QStringLiteral(")！")
                                                 : QStringLiteral("无符合条件的药品！"),
               QStringLiteral("提示："), mb::IconWarning);
        backToCell();
        return false;
    }
    int d = 0;
    // A true answer means that nothing was chosen and ends the entry; otherwise d is the row of
    // the chosen medicine.
    if (PickFromDrugMatches(dm_, drugs, k == QLatin1String("BHD") ? QString() : PriceField, d) || d < 0) {
        backToCell();
        return false;
    }
    QVariantMap medicine;
    // The names are put in upper case because the checks and copyMedicine look them up in that
    // form, while a database may report them in another.
    for (int col = 0; col < drugs.columns().size(); ++col)
        medicine.insert(drugs.columns()[col].name.toUpper(), drugs.value(d, col));
    // Asked before placeLine, so a refused medicine leaves no new line behind.
    if (!medicineAccepted(medicine)) {
        backToCell();
        return false;
    }
    // Counted before placeLine, so that the later comparison tells an appended line from a filled
    // one.
    const int before = doc_->lines().count();
    const int row = placeLine(text(medicine.value(QStringLiteral("BM"))), mode);
    if (row < 0)
        return false;
    const bool calc = doc_->calcEnabled;
    // Many columns are written one after another; with the guard on, each could start a
    // recalculation from a half-filled line. The value found is restored once the price is set.
    doc_->calcEnabled = false;
    copyMedicine(row, medicine);
    if (note)
        takeGiftScheme(row, text(medicine.value(QStringLiteral("BM"))));
    const SalesMedicine chosen = SalesMedicine::FromRow(drugs, d);
    if (keepsWarehouses())
        chooseBatch(row, chosen, batch, receiptBatch);
    choosePrice(row, chosen);
    doc_->calcEnabled = calc;
    filledLine_ = row;
    // A new line resets the grid; a filled current line is only shown again, so the cell editor
    // that typed the code is not torn down under the focus.
    if (doc_->lines().count() != before) {
        linesReset();
        setCurrentLine(row);
    }
    // Comes after the guard is restored and the line is complete, so whatever follows an update
    // sees the finished line.
    lineUpdated(row);
    if (note)
        checkIncompatible(row);
    if ((note && (mode == 5 || mode == 6)) || (k == QLatin1String("XTD") && mode == 5))
        // The return books the code it entered; the note the one its scan or cell took last.
        bookTraceCode(row, doc_->side(doc_->sideCount() - 1), !note || CurrentTraceCode.isEmpty() ? c : CurrentTraceCode,
                      note ? QStringLiteral("2") : QStringLiteral("1"));
    return true;
}

void TSalesDocumentForm::PickMedicinesClick()
{
    if (!doc_->isOpen() || doc_->approved())
        return;
    if (WarnIfEmpty(this, text(doc_->headerValue(QStringLiteral("BMBM"))), QStringLiteral("部门"))) {
        cbBM->setFocus();
        return;
    }
    const QString& k = doc_->kind().K;
    QStringList codes;
    if (k == QLatin1String("XTD")) {
        codes = {QString(), QStringLiteral("1")};
        if (!PickDrug(codes))
            return;
    } else {
        StockDrugOptions o;
        o.dept = k == QLatin1String("BHD") && stockFromHeadOffice() && !dm_.Settings.HeadOfficeDept.isEmpty()
                     ? dm_.Settings.HeadOfficeDept
                     : StockDept;
        o.priceColumn = k == QLatin1String("BHD") ? QStringLiteral("LSJ") : PriceField;
        o.docKind = k;
        if (!PickStockDrug(o, codes))
            return;
    }
    // A refused code leaves its line empty for the next one; the others are entered all the same.
    for (int i = 0; i < codes.size(); ++i) {
        // Mode 1 fills the current line, so a fresh one is needed before the next code but not
        // after the last. Codes A and B give A's line, a new line and B in it, with no empty line
        // left over.
        if (codes[i].trimmed().isEmpty() || !InputYP(codes[i], 1) || i + 1 == codes.size())
            continue;
        const int row = doc_->InsertLine(doc_->lines().count());
        linesReset();
        setCurrentLine(row, QStringLiteral("YPBM"));
    }
}

bool TSalesDocumentForm::stockFromHeadOffice() const { return false; }

void TSalesDocumentForm::addHistoryPane(QCheckBox* box, QList<HistoryColumn> columns,
                                        std::function<void(RowSet&, const QString&)> read)
{
    historyBox_ = box;
    readHistory_ = std::move(read);
    history_ = std::make_unique<RowSet>(dm_.MainConnection);
    DBGridEh2 = new DataGrid(this);
    DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));
    DBGridEh2->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh2->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh2->setMaximumHeight(160);
    // Read once with no medicine, so that history_ has its columns before the model and the grid's
    // column list are built on it.
    readHistory_(*history_, QString());
    auto* model = new RowSetModel(*history_, DBGridEh2);
    DBGridEh2->setModel(model);
    QList<GridColumn>& shown = DBGridEh2->columns();
    // Everything is hidden first, so a column of the query that is not in the list stays out of
    // sight.
    for (GridColumn& c : shown)
        c.visible = false;
    for (const HistoryColumn& h : columns) {
        const int i = DBGridEh2->columnOf(QString::fromLatin1(h.field));
        if (i < 0)
            continue;
        shown[i].title = QString::fromUtf8(h.title);
        // A cost column keeps its title but remains hidden while the setting asks for that.
        shown[i].visible = !(h.cost && dm_.Settings.HideCost);
    }
    DBGridEh2->applyColumns();
    // Under the lines, above the options.
    auto* vbox = static_cast<QVBoxLayout*>(layout());
    vbox->insertWidget(vbox->indexOf(bottomPanel), DBGridEh2);
    DBGridEh2->setVisible(box->isChecked());
    connect(box, &QCheckBox::toggled, this, [this](bool on) {
        DBGridEh2->setVisible(on);
        historyShown_ = QStringLiteral("\n");  // read again
        refreshHistory();
    });
    auto follow = [this] { refreshHistory(); };
    // An edited cell, a reset and a move to another line can each change the medicine shown. They
    // arrive often, and refreshHistory drops those that leave it the same.
    connect(model_, &QAbstractItemModel::dataChanged, this, follow);
    connect(model_, &QAbstractItemModel::modelReset, this, follow);
    connect(grid_->view()->selectionModel(), &QItemSelectionModel::currentChanged, this, follow);
}

void TSalesDocumentForm::refreshHistory()
{
    if (!history_)
        return;
    const int row = currentLine();
    QString medicine = doc_->isOpen() && row >= 0 && row < doc_->lines().count()
                           ? text(doc_->lines().value(row, QStringLiteral("YPBM")))
                           : QString();
    // With the box off the medicine counts as empty, so the pane is emptied once and then causes
    // no more queries as the user moves about.
    if (!historyBox_->isChecked())
        medicine.clear();
    // Spares a database read for each changed cell; whoever needs a fresh read has to alter
    // historyShown_ first.
    if (medicine == historyShown_)
        return;
    historyShown_ = medicine;
    auto* model = static_cast<RowSetModel*>(DBGridEh2->model());
    readHistory_(*history_, medicine);
    model->refresh();
}

void TSalesDocumentForm::lineFieldChanged(int row, const QString& field)
{
    TGoodsDocumentForm::lineFieldChanged(row, field);
    if (keepsWarehouses()) {
        stockedLineFieldChanged(row, field);
        if (field == QLatin1String("CKMC"))
            warehouseCost(row);
    }
}

void TSalesDocumentForm::lineRemoving(int row)
{
    // The line's trace codes go with it; its gift lines once it has gone.
    if (!keepsWarehouses())
        return;
    // The trace codes lie in the document's last side, the same one InputYP books into.
    removeLineTraceCodes(row, doc_->side(doc_->sideCount() - 1));
    // The record must be taken now: linesChanged runs when the line has gone and can no longer
    // read it.
    removedLine_ = lineRecord(row);
}

void TSalesDocumentForm::linesChanged()
{
    // Taken and emptied in one step, so if removing gift lines leads back here, the nested call
    // finds nothing and does not remove them again.
    const QVariantMap removed = std::exchange(removedLine_, {});
    const bool note = doc_->kind().K == QLatin1String("XSD");
    if (note && doc_->calcEnabled && !removed.isEmpty())
        removeGiftLines(removed);
    // A note being filled with the guard off gets its totals from the fill's caller; the other
    // kinds run them on each change.
    if (doc_->calcEnabled || !note)
        CalcTotal();
}

void TSalesDocumentForm::removeGiftLines(const QVariantMap&) {}

void TSalesDocumentForm::fillLines(const std::function<void(int& row)>& fill)
{
    // Starts at the current line, which the fill uses if it is empty, and is moved on by the fill
    // through the reference.
    int row = currentLine();
    try {
        fill(row);
    } catch (const db::DbError& e) {
        // The lines written before the error stay in the document, so the grid and the totals are
        // brought up to date before the message appears.
        linesReset();
        CalcTotal();
        MsgBoxWithReason(this, QStringLiteral("读取参考单据失败！"), e.message(), QStringLiteral("提示："), mb::IconWarning);
        return;
    }
    linesReset();
    if (doc_->lines().count() > 0)
        setCurrentLine(0);
    CalcTotal();
}

void TSalesDocumentForm::customerLoaded()
{
    if (!customer_)
        return;
    customer_->CustomerLoaded();
    takeCustomerState();
}

void TSalesDocumentForm::AskDocumentDiscount()
{
    if (!doc_->isOpen() || doc_->approved())
        return;
    QString value = QString::number(doc_->headerValue(QStringLiteral("ZDZK")).toDouble());
    if (!InputQueryText(QStringLiteral("整单折扣"), QStringLiteral("请输入整单折扣："), false, value))
        return;
    const double discount = DocumentDiscountFromText(value, this);
    // Both copies are set together: the header's is stored and read by choosePrice, while
    // spreadDocumentDiscount works from DocDiscount.
    doc_->setHeaderValue(QStringLiteral("ZDZK"), discount);
    DocDiscount = discount;
    documentDiscountChanged();
}

void TSalesDocumentForm::addDiscountButtons()
{
    discountButtons = new DiscountStepButtons(
        *grid_, QStringLiteral("ZK"), [this] { return doc_->isOpen() && !doc_->approved(); },
        [this](int row, int step) { DiscountButtonDown(row, step); });
}

bool TSalesDocumentForm::DiscountButtonDown(int row, int step)
{
    RowSet& lines = doc_->lines();
    if (!doc_->isOpen() || doc_->approved() || row < 0 || row >= lines.count())
        return false;
    if (!DiscountSteppable(text(lines.value(row, QStringLiteral("DZ")))))
        return false;
    // A direct step on the stored value: 95 with a step of -1 becomes 94, and a null ZK counts as
    // 0.
    lines.setValue(row, QStringLiteral("ZK"), lines.value(row, QStringLiteral("ZK")).toDouble() + step);
    // Writing the row set directly passes by the cell entry, so the field change and the line
    // update are reported by hand to recalculate and show the line.
    lineFieldChanged(row, QStringLiteral("ZK"));
    lineUpdated(row);
    return true;
}

void TSalesDocumentForm::AskDoses()
{
    if (!doc_->isOpen() || doc_->approved())
        return;
    QString value = QString::number(Doses);
    if (!InputQueryText(QStringLiteral("付(副)数"), QStringLiteral("请输入付(副)数："), false, value))
        return;
    // Stays 0 for a text that is no number, which the limit below turns into 1: "abc" and "0.5"
    // both give 1, "3" gives 3.
    double doses = 0;
    if (number(value, doses))
        doses = RoundAmountChecked(this, QStringLiteral("付(副)数"), doses);
    Doses = doses < 1 ? 1 : doses;
    doc_->setHeaderValue(QStringLiteral("FS"), Doses);
    // The lines are recomputed first, with the new count already in the header; caption, grid and
    // totals then show the result.
    RecalculateDoses(*doc_, Doses, this);
    showDoses();
    linesReset();
    CalcTotal(currentLine());
}

void TSalesDocumentForm::showDoses()
{
    const int c = grid_->columnOf(QStringLiteral("XS"));
    if (c < 0)
        return;
    grid_->columns()[c].title = QuantityCaption(Doses);
    grid_->applyColumns();
}

void TSalesDocumentForm::btJSLCClick() { showSettlementHistory(); }

void TSalesDocumentForm::btDYPZClick()
{
    // The review window's button prints the document instead.
    if (ReviewMode)
        tbPrintClick();
    else
        showVoucher();
}

void TSalesDocumentForm::runModal(const QString& windowClass, const QString& name, const QStringList& args)
{
    // A window this build lacks is named, never a silent refusal.
    if (!WindowRegistry::Require(windowClass, name, this))
        return;
    WindowRegistry::ShowModal(WindowRegistry::Create(windowClass, qApp->activeWindow(), args));
}

void TSalesDocumentForm::managerSignOff()
{
    writeHeader();
    // The sign-off window gets nothing but the document's id and the stock department, so the
    // document has to be stored first; if saving fails it is not opened.
    if (!doc_->Save(GoodsDocument::SaveMode::Approve, this).ok) {
        linesReset();
        return;
    }
    runModal(QStringLiteral("TFormXS_QDYH"), QStringLiteral("店长签单优惠"), {doc_->currentId(), StockDept});
    // The window works on the stored document, so what it changed reaches this one by reading it
    // again, before the totals are run.
    reload();
    CalcTotal();
    linesReset();
}

bool TSalesDocumentForm::RunCommand(int command)
{
    // The review window answers no hot key.
    if (ReviewMode)
        return false;
    const QString k = doc_->kind().K;
    const bool note = k == QLatin1String("XSD");
    const bool ret = k == QLatin1String("XTD");
    const bool order = k == QLatin1String("XDD");
    const bool request = k == QLatin1String("BHD");
    // A closed or approved document leaves every command to the base, so the cases below may write
    // without testing this again.
    if (!doc_->isOpen() || doc_->approved())
        return TGoodsDocumentForm::RunCommand(command);
    // max(0, ...) gives the cell a line to stand on when none is current.
    auto gridAt = [this](const char* field) {
        grid_->view()->setFocus();
        setCurrentLine(std::max(0, currentLine()), QString::fromLatin1(field));
    };
    // Empty when there is no current line or it holds no medicine; command 410 then does nothing.
    const QString line = currentLine() >= 0 && currentLine() < doc_->lines().count() ? text(doc_->lines().value(currentLine(), QStringLiteral("YPBM"))) : QString();
    switch (command) {
    // These cases return true even where the kind has nothing to do, so the key counts as handled
    // and is not passed to the base.
    case 401:
        if (Edit_DWBM) {
            Edit_DWBM->setFocus();
            btKHClick();
        }
        return true;
    case 402:
        gridAt("YPBM");
        pickMedicine();
        return true;
    case 403:
        if (note || ret) {
            gridAt("SCPH");
            pickBatch();
        }
        return true;
    case 405:
        if (note || ret) {
            gridAt("XS");
            enterTraceCodes();
        }
        return true;
    case 406:
        if (note || ret) {
            // Silent without the right.
            if (!CheckOtherRight(dm_, nullptr, QStringLiteral("SJTZ")))
                AskDocumentDiscount();
        } else if (order) {
            AskDocumentDiscount();
        }
        return true;
    case 407:
        if (note || ret)
            AskDoses();
        return true;
    case 408:
        if (note || ret) {
            QString member, card;
            if (InputMemberCard(member, card)) {
                enterCustomer(member, false);
                // Set after the entry, since customerEntered may clear the card number on its way.
                CardNumber = card;
            }
        }
        return true;
    case 410:
        if (note && !line.isEmpty())
            runModal(QStringLiteral("TFormKc006"), QStringLiteral("药品库存分布"), {QStringLiteral("%"), line});
        return true;
    case 430:
        if (note)
            managerSignOff();
        return true;
    case 435:
        // A line without a medicine opens it too, with an empty history.
        if (note)
            runModal(QStringLiteral("TFormXS113"), QStringLiteral("药品售价分析"), {text(doc_->headerValue(QStringLiteral("DWBM"))), line});
        return true;
    default:
        break;
    }
    QWidget* term = cbTerm;
    // A field that this layout or kind does not have is given as null. The term box has a number
    // of its own on the return and another on the note.
    if (focusCommand(command, {{111, cbBM},
                               {301, Edit_Codebar},
                               {121, Edit_DWBM},
                               {161, cbYG},
                               {171, cbLX},
                               {181, ret ? term : nullptr},
                               {182, note ? term : nullptr},
                               {191, cbPJLX},
                               {192, Edit_PJHM},
                               {311, amountBox(QStringLiteral("TJE"))},
                               {312, note ? amountBox(QStringLiteral("SK")) : nullptr},
                               {316, order ? amountBox(QStringLiteral("YJS")) : nullptr},
                               {322, ret ? amountBox(QStringLiteral("XJS")) : nullptr},
                               {341, cbJSFS},
                               {352, Edit_BZ}}))
        return true;
    (void)request;
    return TGoodsDocumentForm::RunCommand(command);
}

void TSalesDocumentForm::closeEvent(QCloseEvent* event)
{
    if (ReviewMode) {
        // The review window closes unasked: the return's and the order's keep what the review
        // changed (silently; a failed save has been shown and the window closes all the same),
        // the note's write nothing.
        if (doc_->kind().K != QLatin1String("XSD")) {
            writeHeader();
            if (doc_->isOpen() && doc_->HasPendingUpdates())
                doc_->Save(GoodsDocument::SaveMode::Print, this);
        }
        doc_->Close();
        writeOptions();
        // Calls the class above the direct base, so the closing steps of TGoodsDocumentForm, with
        // any question they ask, are passed over.
        TChildForm::closeEvent(event);
        return;
    }
    TGoodsDocumentForm::closeEvent(event);
    // The close may be refused and the window stay open, so the options are stored only once it
    // has been accepted.
    if (event->isAccepted())
        writeOptions();
}

}  // namespace sales
