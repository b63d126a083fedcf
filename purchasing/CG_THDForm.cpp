/*
 * Runs the purchase return window in two forms, ordinary entry and a read-only review of one
 * return, which share build() and differ by ReviewMode. Typed, scanned and picked codes meet in
 * AddMedicineLine, which hands the batch to the hooks chooseBatch and completeLine through
 * wantedBatch_ and pendingBatch_; a stock-in is copied by tbCKClick instead. build() also puts the
 * return's checks, line defaults and posting rules into the document's kind. The reviewer's
 * judgements are columns of the lines, and Panel_FH shows those of the current line.
 */
#include "CG_THDForm.h"

#include "PurchaseReturnPosting.h"

#include "SettlementLines.h"
#include "StockInTotals.h"

#include "base/IniFile.h"
#include "db/Db.h"
#include "docs/DocumentHelpers.h"
#include "docs/LineAmounts.h"
#include "docs/Rounding.h"
#include "lists/Pickers.h"
#include "net/ApiService.h"
#include "session/DMForm.h"
#include "session/Rights.h"
#include "ui/BLL_2.h"
#include "ui/DataGrid.h"
#include "ui/GridSetup.h"
#include "ui/HotKeys.h"
#include "ui/InputQueryText.h"
#include "ui/MsgUtils.h"
#include "ui/WindowRegistry.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace purchasing {

namespace {
const QString kHint = QStringLiteral("提示：");
const QString kSection = QStringLiteral("THD");

// Null and blank both become an empty string, so the tests below need no null check of their own.
QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

void warn(QWidget* owner, const QString& message) { MsgBox(owner, message, kHint, mb::IconWarning); }
}  // namespace

TFormCG_THD::TFormCG_THD(QWidget* owner, TFormDM& dm, bool asTab)
    : TSettledPurchaseForm(owner, dm, QStringLiteral("FormCG_THD"), PurchaseReturnKind(), asTab)
{
    build();
}

TFormCG_THD::TFormCG_THD(QWidget* owner, TFormDM& dm, const QString& reviewId)
    : TSettledPurchaseForm(owner, dm, QStringLiteral("FormCG_THD"), PurchaseReturnKind(), false)
{
    // Has to be true before build(), because start() runs inside it and refreshControls decides by
    // this flag.
    ReviewMode = true;
    build();
    setWindowTitle(windowTitle() + QStringLiteral("复核 ( 单号: ") + reviewId + QStringLiteral(" )"));
    // No hot keys in review: Enter still moves on.
    hotKeys_->setKeys({});
    Edit_ID->setText(reviewId);
    // The return is loaded the same way as when its number is typed and the box is left.
    Edit_IDExit();
    // The read-only view: the bars hidden, the header locked, the footer's boxes hidden.
    toolbar->setProperty("Tag", 111);
    navigator->setProperty("Tag", 111);
    headerPanel->setProperty("Tag", 222);
    Panel5->setProperty("Tag", 333);
    // Has to follow the tags set just above, which tell it how to treat each panel.
    SetFormViewOnly(dm, this);
    // build() leaves the panel hidden, so the ordinary window does not show it. It is shown after
    // the locking so that the locking cannot take it away again.
    Panel_FH->show();
    btDYPZ->setText(QStringLiteral("打印凭证(&D)"));
    // Needed once more after SetFormViewOnly: it sets the review boxes, the signature button and
    // the print button from the state of the loaded return.
    refreshControls();
}

TFormCG_THD* TFormCG_THD::CreateForCheck(QWidget* owner, TFormDM& dm, const QString& id)
{
    return new TFormCG_THD(owner, dm, id);
}

TFormCG_THD::~TFormCG_THD() = default;

// Serves both constructors. The overrides touch the boxes without a null test, so the controls and
// hooks are made first and start() comes last. Since this runs during construction, virtual calls
// reach the overrides of this class but not those of a class derived from it.
void TFormCG_THD::build()
{
    entry_->priceLine = [this](int row, const RowSet& drug, int d) { completeLine(row, drug, d); };
    // wantedBatch_ is read when the hook runs, not now, so AddMedicineLine has to set it before it
    // calls enterMedicineLine.
    entry_->beforeFill = [this](const RowSet& drug, int d) { return chooseBatch(drug, d, wantedBatch_); };
    splitLines_ = &SplitOutgoingQuantity;
    // Each written batch line named its warehouse: the next line starts from it.
    splitRemembersWarehouses_ = true;
    useOutgoingEntry();
    // The quantity cell's "..." opens the line's trace codes.
    connect(grid_, &DataGrid::ellipsisClicked, this, [this](int, const QString& field) {
        // Compared without regard to case, so the column opens the trace codes however its name is
        // written in the grid's setup.
        if (field.compare(QLatin1String("SL"), Qt::CaseInsensitive) == 0)
            TraceCodesClick();
    });
    sumColumns = {QStringLiteral("SL"),   QStringLiteral("JE"), QStringLiteral("SE"), QStringLiteral("HJ"),
                  QStringLiteral("ZKJE"), QStringLiteral("JS"), QStringLiteral("SS")};

    // Header: collection term, invoice, balances.
    DBComboBox_QX = buildInvoiceFields(QStringLiteral("收款期限："), QStringLiteral("SKQX"));
    header()->addWidget(new QLabel(QStringLiteral("天"), headerPanel), 2, 6);

    // The line bar: the reference to a stock-in comes with the copy.
    tbCK = new QToolButton(navigator);
    tbCK->setObjectName(QStringLiteral("tbCK"));
    tbCK->setText(QStringLiteral("参考[&K]"));
    navigator->addWidget(tbCK);
    connect(tbCK, &QToolButton::clicked, this, [this] { tbCKClick(); });

    // The barcode bar: the scanning box, the current line's name, the price box.
    Edit_Codebar = new QLineEdit;
    Edit_Codebar->setObjectName(QStringLiteral("Edit_Codebar"));
    addHeaderField(5, 0, QStringLiteral("药品条码："), Edit_Codebar, 8);
    connect(Edit_Codebar, &QLineEdit::returnPressed, this, [this] { Edit_CodebarEnter(); });
    header()->addWidget(lineNameBox(QStringLiteral("DBEdit_YPMC")), 5, 2, 1, 2);
    CheckBox_Price = new QCheckBox(QStringLiteral("使用当前供货商最近一次供货价格"), headerPanel);
    CheckBox_Price->setObjectName(QStringLiteral("CheckBox_Price"));
    CheckBox_Price->setProperty("Tag", 0);
    header()->addWidget(CheckBox_Price, 5, 4, 1, 3);

    // The footer panel.
    Panel5 = beginFooterPanel();
    DBEdit_YS = footerEdit("DBEdit_YS", true);
    DBEdit_XS = footerEdit("DBEdit_XS", false);
    DBEdit_TJ = footerEdit("DBEdit_TJ", false);
    DBEdit_HJ = footerEdit("DBEdit_HJ", true);
    footerMethodBox();
    footerLabelled(0, 0, QStringLiteral("应收："), DBEdit_YS, 0);
    footerLabelled(0, 1, QStringLiteral("本次现收："), DBEdit_XS, 9);
    footerLabelled(0, 2, QStringLiteral("调减："), DBEdit_TJ, 9);
    footerLabelled(1, 0, QStringLiteral("总 合 计："), DBEdit_HJ, 0);
    footerLabelled(1, 1, QStringLiteral("结算方式："), cbJSFS, 9);
    endFooterPanel(1);

    // The review panel: the current line's review, shown only in the review view.
    Panel_FH = new QWidget(this);
    Panel_FH->setObjectName(QStringLiteral("Panel_FH"));
    auto* review = new QHBoxLayout(Panel_FH);
    review->addWidget(new QLabel(QStringLiteral("当前行药品复核情况："), Panel_FH));
    // Makes one labelled box of the review panel. Index -1 is set after the items because adding
    // them makes 合格 current, and a line nobody has judged must not look passed.
    auto choice = [this, review](const char* name, const QString& label) {
        review->addWidget(new QLabel(label, Panel_FH));
        auto* b = new QComboBox(Panel_FH);
        b->setObjectName(QString::fromLatin1(name));
        b->addItems({QStringLiteral("合格"), QStringLiteral("不合格")});
        b->setCurrentIndex(-1);
        b->setProperty("Tag", 9);
        review->addWidget(b);
        return b;
    };
    DBComboBox_BZQK = choice("DBComboBox_BZQK", QStringLiteral("包装情况："));
    DBComboBox_ZLZK = choice("DBComboBox_ZLZK", QStringLiteral("质量状况："));
    DBComboBox_FHJL = choice("DBComboBox_FHJL", QStringLiteral("复核结论："));
    review->addWidget(new QLabel(QStringLiteral("复核人二："), Panel_FH));
    DBEdit_FHR2 = new QLineEdit(Panel_FH);
    DBEdit_FHR2->setObjectName(QStringLiteral("DBEdit_FHR2"));
    DBEdit_FHR2->setReadOnly(true);
    DBEdit_FHR2->setProperty("Tag", 9);
    review->addWidget(DBEdit_FHR2);
    btSign = new QPushButton(QStringLiteral("签字"), Panel_FH);
    btSign->setObjectName(QStringLiteral("btSign"));
    btAllPassed = new QPushButton(QStringLiteral("全部合格"), Panel_FH);
    btAllPassed->setObjectName(QStringLiteral("btAllPassed"));
    for (QPushButton* b : {btSign, btAllPassed}) {
        b->setProperty("Tag", 9);
        review->addWidget(b);
    }
    connect(btSign, &QPushButton::clicked, this, [this] { btSignClick(); });
    connect(btAllPassed, &QPushButton::clicked, this, [this] { btAllPassedClick(); });
    review->addStretch(1);
    // Relies on the frame's layout being a QVBoxLayout, which the cast does not check. If the
    // frame gets another kind of layout, this line has to change with it.
    static_cast<QVBoxLayout*>(layout())->addWidget(Panel_FH);
    Panel_FH->hide();

    // activated is raised by the user's choice and not by setCurrentIndex. showReviewFields can
    // therefore fill these boxes while moving between lines without writing anything back.
    connect(DBComboBox_BZQK, &QComboBox::activated, this, [this] { reviewFieldChosen(DBComboBox_BZQK, QStringLiteral("BZQK")); });
    connect(DBComboBox_ZLZK, &QComboBox::activated, this, [this] { reviewFieldChosen(DBComboBox_ZLZK, QStringLiteral("ZLZK")); });
    connect(DBComboBox_FHJL, &QComboBox::activated, this, [this] { reviewFieldChosen(DBComboBox_FHJL, QStringLiteral("FHJL")); });
    // The connection hangs on the view's present selection model. Giving the view another model
    // would bring a new selection model and this connection would fall silent, so the grid needs
    // its model before this point.
    connect(grid().view()->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { showReviewFields(); });
    useLastPriceBox(CheckBox_Price);
    useAmountBoxes({DBEdit_YS, DBEdit_XS, DBEdit_TJ, DBEdit_HJ, QStringLiteral("本次现收")});
    // Opening: no system log. Without the cost right the amount received is not typed either.
    finishOutgoingBuild(DBEdit_XS);
    ReturnChecks checks;
    checks.traceCodesRequired = dm_.Settings.JG_NEED;
    // Passed as a function so that the check reads the flag when it runs. JG_NEED above is copied
    // instead, so a later change of that setting does not reach a window already built.
    checks.reviewMode = [this] { return ReviewMode; };
    UsePurchaseReturnChecks(doc_->kind(), std::move(checks));
    // Without GSP review a new line is judged fit the day it is made; under it the reviewer judges.
    TFormDM* session = &dm_;
    // GspCheck and the session's date are read anew for each new line through the captured
    // pointer, so the session has to outlive the document.
    doc_->kind().lineDefaults = [session](GoodsDocument& doc, int row) {
        if (!session->Settings.GspCheck)
            PassReturnLineReview(doc.lines(), row, session->SessionDate);
    };
    PurchaseReturnRules rules = MakePurchaseReturnRules(dm_.Settings);
    TFormDM* dm = &dm_;
    // Asked for through a function, so the insurance object is fetched when the rules need it and
    // not while the window is being built.
    rules.insurance = [dm] { return dm->Insurance(); };
    rules.refresh = [this](GoodsDocument&, bool) {
        refreshControls();
        // The posting moved the supplier's receivable: read the row again.
        showSupplier();
    };
    rules.owner = this;
    // Checks, defaults and rules are all in the kind before start() can open a document. The rules
    // are moved away here, so anything to be set on them has to come before this line.
    UsePurchaseReturnRules(doc_->kind(), std::move(rules));
    start();
}

// ---- Loading and header ----

void TFormCG_THD::documentLeft()
{
    TSettledPurchaseForm::documentLeft();
    // bookTraceCode is given this member and not the typed text, so a code must not outlive the
    // return it was scanned for.
    LastTraceCode.clear();
}

void TFormCG_THD::documentLoaded(GoodsDocument::LoadResult result)
{
    TSettledPurchaseForm::documentLoaded(result);
    // A return that already existed keeps its stored settlement method; the default is for a newly
    // created one.
    if (result == GoodsDocument::LoadResult::Created)
        nameDefaultMethod();
    showReviewFields();
}

void TFormCG_THD::supplierEntered()
{
    // The term is the supplier's XYTS in days. No supplier row gives 0, and so does a null XYTS,
    // because toInt turns it into 0.
    doc_->setHeaderValue(QStringLiteral("SKQX"), supplier_->count() > 0 ? supplier_->value(0, QStringLiteral("XYTS")).toInt() : 0);
}

void TFormCG_THD::showSettledHeader()
{
    TSettledPurchaseForm::showSettledHeader();
    showMakers();
}

void TFormCG_THD::refreshControls()
{
    // The frame sets the general state first and the blocks below narrow it. Their order counts,
    // since a later block overrules an earlier one: the GSP block turns btOK off whatever the
    // frame had decided.
    TSettledPurchaseForm::refreshControls();
    const bool open = doc_->isOpen();
    const bool approved = open && doc_->approved();
    // The footer's amounts follow the state as the header does (调减 stays off without its right);
    // the review view never changes money.
    const bool editable = open && !approved && !ReviewMode;
    DBEdit_XS->setEnabled(editable);
    cbJSFS->setEnabled(editable);
    DBEdit_TJ->setEnabled(editable && DBEdit_TJ->property("Tag").toInt() != 0);
    if (ReviewMode)
        btAssignJE->setEnabled(false);
    Edit_Codebar->setEnabled(open && !approved && !ReviewMode);
    // The review view prints where the window shows the voucher.
    btDYPZ->setEnabled(approved && (ReviewMode || Pickers::Has(QStringLiteral("TFormCX_JZPZ"))));
    // Under GSP a return is approved in the approval centre only.
    if (declaration().review.approvalCentreUnderGsp && dm_.Settings.GspCheck && !ReviewMode) {
        // On an unapproved return both buttons go off. On an approved one btNotOK keeps the state
        // the frame gave it, so unapproval is not closed off by this block.
        btOK->setEnabled(false);
        if (!approved)
            btNotOK->setEnabled(false);
    }
    if (ReviewMode) {
        SetControlsEnabled(headerPanel, false, 5);
        // The reviewer judges the lines, never changes them: no cell, no column button.
        SetEditableColumnsReadOnly(grid(), true);
    }
    // These boxes follow the document's state and not ReviewMode. In the ordinary window it is the
    // hidden panel that keeps them out of reach.
    for (QComboBox* box : {DBComboBox_BZQK, DBComboBox_ZLZK, DBComboBox_FHJL})
        box->setEnabled(open && !approved);
    btAllPassed->setEnabled(open && !approved);
    // The signature needs its dialog.
    btSign->setEnabled(open && !approved && WindowRegistry::Has(QStringLiteral("TFormSign")));
    tbCK->setEnabled(open && !approved && !ReviewMode);
    showMakers();
}

void TFormCG_THD::btDYPZClick()
{
    // The review view prints the return instead.
    if (ReviewMode)
        tbPrintClick();
    else
        showVoucher();
}

void TFormCG_THD::btOKClick()
{
    // A disabled button sends no click, but the method can also be called directly. The test makes
    // the state set by refreshControls count on that way too.
    if (btOK->isEnabled())
        TSettledPurchaseForm::btOKClick();
}

void TFormCG_THD::btNotOKClick()
{
    // The same gate as for approval, so that a direct call cannot pass by the state of the button.
    if (btNotOK->isEnabled())
        TSettledPurchaseForm::btNotOKClick();
}

void TFormCG_THD::closeEvent(QCloseEvent* event)
{
    // The review view keeps what the reviewer entered without asking; a failed save is told and
    // the view closes all the same.
    if (ReviewMode) {
        // The boxes are written to the document first; HasPendingEdits would otherwise miss a
        // change that still stands in a box.
        writeHeader();
        if (doc_->isOpen() && !doc_->approved() && doc_->HasPendingEdits())
            doc_->Save(DocSaveMode::Print, this);
        // Closed before the frame handles the event, so that it finds no open document with
        // changes to ask about.
        doc_->Close();
    }
    TSettledPurchaseForm::closeEvent(event);
    if (!event->isAccepted())
        return;
    // Reached once the closing is accepted. If it is refused, the window stays in use and must not
    // be treated as closed.
    settledWindowClosed();
}

void TFormCG_THD::repriceLines()
{
    // Kept because rebuilding the grid can lose the operator's place; it is set again at the end.
    const int current = currentLine();
    // Both price sources are passed as functions: the supplier's last price for a row and the
    // medicine's JJ. The repricing fetches what it needs from them under the basis JJ_GZFS.
    const SupplierPrices prices{[this](int row) { return GetLastSupplierPrice(row); },
                                [this](const QString& drug) { return GetDrugFieldValue(dm_, QStringLiteral("JJ"), drug); }};
    RepriceOutgoingLines(*doc_, WholeDiscount, dm_.Settings.JJ_GZFS, prices, this);
    // Has to follow the repricing, since it adds up the amounts just changed.
    CalcTotals();
    linesReset();
    setCurrentLine(current);
}

// ---- Settlement ----

// ---- Lines ----

OutgoingLines TFormCG_THD::lineContext() const
{
    // completeLine, putLineBatch and tbCKClick all pass this context on, so the price basis set
    // here holds alike for filling a line, changing its batch and copying a stock-in.
    OutgoingLines ctx = TSettledPurchaseForm::lineContext();
    ctx.priceBasis = dm_.Settings.JJ_GZFS;
    return ctx;
}

// The mode says where the code came from, and batch names the one to be taken if it is known.
// False means that no line was filled: the return is closed or approved, the code is blank, the
// department is missing or the entry failed.
bool TFormCG_THD::AddMedicineLine(const QString& code, int mode, const QString& batch)
{
    if (!doc_->isOpen() || doc_->approved() || code.trimmed().isEmpty())
        return false;
    // The stock the lines leave is the department's: the supplier is not needed.
    if (lacksDepartment())
        return false;
    // These two members carry the batch through enterMedicineLine, which has no parameter for it,
    // to the hooks set in build(). They are emptied again right after the call, whether it
    // succeeded or not; otherwise the next code without a batch would take up this one's.
    wantedBatch_ = batch.trimmed();
    pendingBatch_.reset();
    // A code with an approved incoming record is looked up exactly, as a scanned code.
    const bool entered = enterMedicineLine(code, mode == TraceRecord ? int(ScannedCode) : mode);
    wantedBatch_.clear();
    pendingBatch_.reset();
    if (!entered)
        return false;
    // With TraceRecord the code passed in is the medicine's, not the scanned one. The trace code
    // itself waits in LastTraceCode, which is why that member is booked on the filled line.
    if (mode == TraceCode || mode == TraceRecord) {
        bookTraceCode(filledLine_, traceCodes(), LastTraceCode, QStringLiteral("2"));
        lineUpdated(filledLine_);
    }
    return true;
}

void TFormCG_THD::completeLine(int row, const RowSet& drug, int d)
{
    // AddMedicineLine needs the row after the entry, to book the trace code on the line that was
    // really filled.
    filledLine_ = row;
    OutgoingPricing pricing;
    // Read from the box at each fill, so the tick that holds is the one standing when the line is
    // made.
    pricing.lastSupplierPrice = CheckBox_Price->isChecked();
    pricing.wholeDiscount = WholeDiscount;
    pricing.lastPrice = [this](int r) { return GetLastSupplierPrice(r); };
    FillOutgoingLine(lineContext(), *doc_, row, drug, d, pendingBatch_, pricing);
    // Comes after the fill, when the row already has its warehouse.
    warehouseWritten(row);
    CalcTotals();
}

void TFormCG_THD::PickMedicinesClick()
{
    // No batch is named for a picked medicine, so chooseBatch starts with an empty wantedBatch_.
    pickStockMedicines([this](const QString& code) { return AddMedicineLine(code, PickedCode); });
}

void TFormCG_THD::putLineBatch(int row, const OutgoingBatch& batch, bool known, bool typed)
{
    // A typed batch without a cost takes the medicine's JJ; a batch that was not typed keeps its
    // own cost even if that is 0. With CBJJ 0 and JJ 12.5, a typed batch costs 12.5 and one taken
    // from the list 0.
    double cost = batch.CBJJ;
    if (typed && cost == 0)
        cost = GetDrugFieldValue(dm_, QStringLiteral("JJ"), text(doc_->lines().value(row, QStringLiteral("YPBM"))));
    PutChosenBatch(lineContext(), *doc_, row, batch, known, cost);
}

void TFormCG_THD::typedTraceCode(const QString& code)
{
    // Stored before anything else because AddMedicineLine books this member later. A duplicate
    // stays here as the last code read, but the return below keeps it from being booked.
    LastTraceCode = code.trimmed();
    if (HoldsTraceCode(traceCodes(), LastTraceCode)) {
        warn(this, QStringLiteral("该追溯码重复(已扫过)！"));
        return;
    }
    // A code that came in on an approved stock-in names the medicine and the batch it came with.
    QString drug, batch;
    // Asked before the platform: the own record gives both the medicine and its batch.
    // AddMedicineLine then gets the medicine's code, and TraceRecord makes it book the trace code
    // all the same.
    if (IncomingTraceRecord(dm_.MainConnection, LastTraceCode, drug, batch)) {
        AddMedicineLine(drug, TraceRecord, batch);
        return;
    }
    QString made, expires;
    // If the platform gives no batch information, whatever the call left in batch is dropped and
    // the code is entered without a wanted batch. The two dates are filled by the call but not
    // used here.
    if (!GetTraceBatchInfo(this, LastTraceCode, batch, made, expires))
        batch.clear();
    AddMedicineLine(LastTraceCode, TraceCode, batch);
}

bool TFormCG_THD::lineTextEntered(int row, const QString& field, const QVariant& value)
{
    if (field == QLatin1String("YPBM")) {
        const QString typed = value.toString().trimmed();
        // typedLineCode gets the refusal's text and the entry itself as a function, so the entry
        // runs only if it lets the code through. An empty code skips this and changes nothing.
        if (!typed.isEmpty())
            typedLineCode(row, QStringLiteral("该行已输入有[追溯码]，不能再修改[药品编码]！"), [&] {
                if (IsTraceCodeEntry(typed))
                    typedTraceCode(typed);
                else
                    AddMedicineLine(typed, TypedCode);
            });
        // False in each case: a successful entry has written the line itself, so the typed text is
        // not to be put into the cell afterwards.
        return false;
    }
    // There are three outcomes: true and false are final answers, and an empty optional means the
    // field is not handled there and the frame decides. The test asks whether there is an answer,
    // so a contained false still ends the method.
    if (const std::optional<bool> taken = outgoingLineText(row, field, value))
        return *taken;
    return TSettledPurchaseForm::lineTextEntered(row, field, value);
}

void TFormCG_THD::refreshFooters()
{
    TSettledPurchaseForm::refreshFooters();
    // The review panel shows values of the current line, so it is brought up to date together with
    // the footers.
    showReviewFields();
}

void TFormCG_THD::TraceCodesClick()
{
    const int row = currentLine();
    if (!doc_->isOpen() || row < 0)
        return;
    RowSet& lines = doc_->lines();
    // A line whose JG is not T has no trace codes to enter, and the click ends without a message.
    if (text(lines.value(row, QStringLiteral("JG"))) != QLatin1String("T"))
        return;
    if (lineNeedsMedicine(row, true))
        return;
    // A line with CB equal to A needs its batch before its codes, so the cursor is sent to the
    // batch cell. For other lines WarnIf is not called and no warning can appear.
    if (text(lines.value(row, QStringLiteral("CB"))) == QLatin1String("A") &&
        WarnIf(this, text(lines.value(row, QStringLiteral("SCPH"))).isEmpty(), QStringLiteral("请先输入[生产批号]！"))) {
        setCurrentLine(row, QStringLiteral("SCPH"));
        return;
    }
    enterLineTraceCodes(row, traceCodes(), QString(), QStringLiteral("F"));
}

void TFormCG_THD::showReviewFields()
{
    const int row = currentLine();
    // Without a usable line the boxes are emptied below, so the panel does not go on showing the
    // judgement of another line.
    const bool line = doc_->isOpen() && row >= 0 && row < doc_->lines().count();
    const auto show = [&](QComboBox* box, const char* field) {
        box->setCurrentIndex(line ? box->findText(text(doc_->lines().value(row, QString::fromLatin1(field)))) : -1);
    };
    show(DBComboBox_BZQK, "BZQK");
    show(DBComboBox_ZLZK, "ZLZK");
    show(DBComboBox_FHJL, "FHJL");
    DBEdit_FHR2->setText(line ? text(doc_->lines().value(row, QStringLiteral("FHR2"))) : QString());
}

void TFormCG_THD::reviewFieldChosen(QComboBox* box, const QString& field)
{
    const int row = currentLine();
    if (!doc_->isOpen() || doc_->approved() || row < 0)
        return;
    // Written on a real change, so choosing the same result again does not move the review's date.
    // Example: going from 合格 to 不合格 in FHJL stores the text and sets FHRQ to the session's day at
    // 00:00; choosing 不合格 once more leaves both alone.
    if (text(doc_->lines().value(row, field)) != box->currentText()) {
        doc_->lines().setValue(row, field, box->currentText());
        // A changed conclusion dates the review.
        if (field == QLatin1String("FHJL"))
            doc_->lines().setValue(row, QStringLiteral("FHRQ"), QDateTime(dm_.SessionDate, QTime(0, 0)));
    }
    lineUpdated(row);
}

void TFormCG_THD::btSignClick()
{
    const int row = currentLine();
    if (!doc_->isOpen() || doc_->approved() || row < 0 || row >= doc_->lines().count())
        return;
    QString code, name;
    // A true result ends the signing and leaves the line as it was; a false one goes on to store
    // the signer. The dialog also hands back a code, but the line keeps just the name.
    if (ShowSignDialog(code, name, entry_->stockDept, QStringLiteral("复核岗"), this))
        return;
    // The signature goes to the current line alone, so several lines have to be signed one by one.
    doc_->lines().setValue(row, QStringLiteral("FHR2"), name);
    lineUpdated(row);
    showReviewFields();
}

void TFormCG_THD::btAllPassedClick()
{
    if (!doc_->isOpen() || doc_->approved())
        return;
    RowSet& lines = doc_->lines();
    // The same routine gives new lines their defaults when GspCheck is off, so passing all lines
    // by button and passing them on creation give the same entries.
    for (int r = lines.count() - 1; r >= 0; --r)
        PassReturnLineReview(lines, r, dm_.SessionDate);
    linesReset();
    showReviewFields();
}

// ---- Copy from a stock-in and scanning ----

void TFormCG_THD::tbCKClick()
{
    if (!doc_->isOpen() || doc_->approved() || ReviewMode)
        return;
    if (lacksDepartment())
        return;
    // The picker's request reads the supplier from the document, so what still stands in the
    // header's boxes has to be written there first.
    writeHeader();
    const CopySource* source = StockInKind().copySource(RefSource::RKD);
    const RefPickResult chosen = PickReferenceDocument(
        this, RefPickRequest{entry_->stockDept, text(doc_->headerValue(QStringLiteral("DWBM"))), RefSource::RKD,
                             source ? source->columns : QList<RefColumn>{}, RefPickMode::Plain});
    // Cancelled: the return names no stock-in.
    doc_->setHeaderValue(QStringLiteral("ID_RKD"), chosen.chosenId);
    if (chosen.chosenId.isEmpty())
        return;
    int row = currentLine();
    int copied = 0;
    try {
        copied = CopyStockInIntoReturn(lineContext(), *doc_, chosen.chosenId, row);
    } catch (const db::DbError& e) {
        // What was copied stays, unsaved.
        linesReset();
        // What came before the failure stays in the return and can still be saved, so its amounts
        // have to be in the totals as well.
        CalcTotals();
        MsgBoxWithReason(this, QStringLiteral("读取参考单据失败！"), e.message(), kHint, mb::IconWarning);
        return;
    }
    linesReset();
    // When the stock-in gave no line, the remembered warehouse and the current line stay as they
    // were.
    if (copied > 0) {
        // The copied lines named their warehouses: the last one is remembered, as typing it would.
        warehouseWritten(doc_->lines().count() - 1);
        setCurrentLine(0);
    }
    CalcTotals();
}

void TFormCG_THD::Edit_CodebarEnter()
{
    if (!doc_->isOpen())
        return;
    ScanHandlers scan;
    scan.steps.settlementCodes = settlementScanCodes();
    // The function refers to the local scan object, so it is valid only while this method runs:
    // enterScan has to call it before returning and must not keep it.
    scan.settlementCode = [this, &scan](int codeRow) { scannedSettlementCode(scan.steps.settlementCodes[codeRow]); };
    const bool entered = enterScan(
        Edit_Codebar->text(), [this](const QString& code) { typedTraceCode(code); },
        [this](const QString& code, bool exact) { AddMedicineLine(code, exact ? ScannedCode : ScannedText); }, scan);
    // Emptied after any entry, refused ones included, so that the next scan does not run into the
    // old text.
    Edit_Codebar->clear();
    if (!entered)
        FocusNextControl(this, Edit_Codebar);
}

// ---- Hot keys ----

bool TFormCG_THD::RunCommand(int command)
{
    // The review view takes no command at all, not even the frame's, in keeping with the hot keys
    // emptied in its constructor.
    if (ReviewMode)
        return false;
    // Each pair names a command and the box it moves to. The search ends with the first handler
    // that takes the number: these boxes, the commands of outgoing lines, the trace codes, and the
    // frame last.
    if (focusCommand(command, {{161, cbYG}, {182, DBComboBox_QX}, {191, ComboBox_PJLX}, {192, Edit_PJHM}, {301, Edit_Codebar},
                               {311, DBEdit_TJ}, {321, DBEdit_XS}, {341, cbJSFS}, {352, Edit_BZ}}))
        return true;
    if (outgoingLineCommand(command))
        return true;
    if (command == 405 && doc_->isOpen() && !doc_->approved()) {
        // The cursor goes to the quantity cell first, so the command works from the same place as
        // that cell's own button.
        grid().view()->setFocus();
        setCurrentLine(currentLine(), QStringLiteral("SL"));
        TraceCodesClick();
        return true;
    }
    return TSettledPurchaseForm::RunCommand(command);
}

}  // namespace purchasing
