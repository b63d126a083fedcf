/*
 * Edits a purchase stock-in document from its header and lines to settlement and approval. Lines
 * come from typing, scanning, the medicine picker, a sheet, the system's own documents or a
 * supplier's bill, and all of them end in doc_->lines(), followed by a refresh of the grid and
 * totals. Single entries go through AddMedicineLine, where completeLine fills the row and leaves
 * its number in filledLine_ for the trace code steps. FromAcceptance and SalePricesTyped describe
 * the document being edited and are cleared when it is left. Approval runs prepareBackFill before
 * the inherited audit, which uses the rules set in useStockInRules.
 */
#include "CG_RKDForm.h"

#include "StockInPosting.h"
#include "SettlementLines.h"
#include "StockInTotals.h"

#include "BLL_3.h"
#include "ImportLookups.h"
#include "RefCopy.h"
#include "UpstreamBills.h"

#include "session/DMForm.h"
#include "session/Rights.h"
#include "db/DateTimeUtils.h"
#include "base/IniFile.h"
#include "db/Db.h"
#include "docs/DocumentHelpers.h"
#include "docs/LineAmounts.h"
#include "docs/Rounding.h"
#include "docs/ScanEntry.h"
#include "lists/Pickers.h"
#include "net/ApiService.h"
#include "net/Http.h"
#include "ui/BLL_2.h"
#include "ui/DataGrid.h"
#include "ui/GridSetup.h"
#include "ui/HotKeys.h"
#include "ui/InputQueryText.h"
#include "ui/MsgUtils.h"
#include "ui/WaitCursor.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <cmath>
#include <memory>

namespace purchasing {

using namespace documents;


namespace {
const QString kHint = QStringLiteral("提示：");
const QString kSection = QStringLiteral("RKD");
// GetDepartmentPrices pairs these names by index with its pfj, lsj and hyj arguments, so the order
// must stay.
const QStringList kSalePrices{QStringLiteral("PFJ"), QStringLiteral("LSJ"), QStringLiteral("HYJ")};

// A null and a cell of blanks both read as empty, so isEmpty() is the one test for a missing
// value.
QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

void warn(QWidget* owner, const QString& message) { MsgBox(owner, message, kHint, mb::IconWarning); }
}  // namespace

TFormCG_RKD::TFormCG_RKD(QWidget* owner, TFormDM& dm, bool asTab)
    : TSettledPurchaseForm(owner, dm, QStringLiteral("FormCG_RKD"), StockInKind(), asTab)
{
    // The shared entry code hands a new row back here to be filled; d is the row of the medicine
    // in the drug set, not a line of the document.
    entry_->priceLine = [this](int row, const RowSet& drug, int d) { completeLine(row, drug, d); };
    entry_->fallbackSupplier = true;
    entry_->madeSupplierInOperatorDept = true;

    // The quantity cell's "..." opens the line's trace codes, the warehouse cell's the warehouse picker.
    connect(grid_, &DataGrid::ellipsisClicked, this, [this](int, const QString& field) {
        if (field.compare(QLatin1String("SL"), Qt::CaseInsensitive) == 0)
            TraceCodesClick();
        else if (field.compare(QLatin1String("CKBM"), Qt::CaseInsensitive) == 0)
            PickWarehouseClick();
    });
    sumColumns = {QStringLiteral("SL"),   QStringLiteral("JE"),  QStringLiteral("SE"),  QStringLiteral("HJ"),
                  QStringLiteral("ZKJE"), QStringLiteral("PFJ"), QStringLiteral("LSJ"), QStringLiteral("HYJ"),
                  QStringLiteral("JS"),   QStringLiteral("SS")};

    // Header: invoice, payment term, balances.
    cbQX = buildInvoiceFields(QStringLiteral("付款期限(天)："), QStringLiteral("FKQX"));

    // Price boxes and the settlement footer.
    CheckBox_Price1 = new QCheckBox(QStringLiteral("使用当前供货商最近一次供货价格"));
    CheckBox_Price1->setObjectName(QStringLiteral("CheckBox_Price1"));
    CheckBox_Price2 = new QCheckBox(QStringLiteral("分部门填写售价"));
    CheckBox_Price2->setObjectName(QStringLiteral("CheckBox_Price2"));
    header()->addWidget(CheckBox_Price1, 5, 0, 1, 3);
    header()->addWidget(CheckBox_Price2, 5, 3, 1, 2);
    Edit_YF = new QLineEdit;
    Edit_YF->setObjectName(QStringLiteral("DBEdit_YF"));
    Edit_YF->setReadOnly(true);
    Edit_XF = new QLineEdit;
    Edit_XF->setObjectName(QStringLiteral("DBEdit_XF"));
    Edit_TJ = new QLineEdit;
    Edit_TJ->setObjectName(QStringLiteral("DBEdit_TJ"));
    Edit_HJ = new QLineEdit;
    Edit_HJ->setObjectName(QStringLiteral("DBEdit_HJ"));
    Edit_HJ->setReadOnly(true);
    cbJSFS = new QComboBox;
    cbJSFS->setObjectName(QStringLiteral("DBLookupComboboxEh_JSFS"));
    btAssignJE = new QPushButton(QStringLiteral("结算金额分配(&F)"));
    btAssignJE->setObjectName(QStringLiteral("btAssignJE"));
    addHeaderField(6, 0, QStringLiteral("应付："), Edit_YF, 0);
    addHeaderField(6, 1, QStringLiteral("本次现付："), Edit_XF, 9);
    addHeaderField(6, 2, QStringLiteral("调减："), Edit_TJ, 9);
    addHeaderField(7, 0, QStringLiteral("总 合 计："), Edit_HJ, 0);
    addHeaderField(7, 1, QStringLiteral("结算方式："), cbJSFS, 9);
    header()->addWidget(btAssignJE, 7, 4);
    // The tax columns are hidden as laid out: the total says what it is made of.
    stZHJ = new QLabel;
    stZHJ->setObjectName(QStringLiteral("stZHJ"));
    header()->addWidget(stZHJ, 7, 5, 1, 3);

    // The scanning box above the lines keeps its Enter (tag 8); the side views of an approved
    // document beside it.
    Edit_Codebar = new QLineEdit;
    Edit_Codebar->setObjectName(QStringLiteral("Edit_Codebar"));
    addHeaderField(8, 0, QStringLiteral("药品条码："), Edit_Codebar, 8);
    header()->addWidget(lineNameBox(QStringLiteral("DBEdit_YPMC")), 8, 2);
    btJSLC = new QPushButton(QStringLiteral("结算历程(&H)"));
    btJSLC->setObjectName(QStringLiteral("btJSLC"));
    btDYPZ = new QPushButton(QStringLiteral("调阅凭证(&L)"));
    btDYPZ->setObjectName(QStringLiteral("btDYPZ"));
    header()->addWidget(btJSLC, 8, 3);
    header()->addWidget(btDYPZ, 8, 4);
    addShownHeaderField(9, 0, QStringLiteral("制单人："), QStringLiteral("ZDR"));
    addShownHeaderField(9, 1, QStringLiteral("审核人："), QStringLiteral("SHR"));

    // The system's own sources share one handler; the upstream ones stay disabled until they exist.
    auto* tbCK = new QToolButton(navigator);
    tbCK->setObjectName(QStringLiteral("tbCK"));
    tbCK->setText(QStringLiteral("参考[&K]"));
    PopupMenu1 = new QMenu(tbCK);
    PopupMenu1_DHD = PopupMenu1->addAction(QStringLiteral("采购订货单(&D)"));
    PopupMenu1_DHD->setObjectName(QStringLiteral("PopupMenu1_DHD"));
    PopupMenu1_YSD = PopupMenu1->addAction(QStringLiteral("采购验收单(&A)"));
    PopupMenu1_YSD->setObjectName(QStringLiteral("PopupMenu1_YSD"));
    PopupMenu1_RKD = PopupMenu1->addAction(QStringLiteral("采购入库单(&R)"));
    PopupMenu1_RKD->setObjectName(QStringLiteral("PopupMenu1_RKD"));
    // The action itself goes along to the handler, which compares it with the menu's fields to
    // tell which source was chosen.
    for (QAction* item : {PopupMenu1_DHD, PopupMenu1_YSD, PopupMenu1_RKD})
        connect(item, &QAction::triggered, this, [this, item] { PopupMenu1_DHDClick(item); });
    // Each item its own letter: a letter shared moves between the items instead of choosing one.
    // The 时空软件 bills need the wholesaler's address (set at opening).
    PopupMenu1_YY_CKD = PopupMenu1->addAction(QStringLiteral("用友软件上游企业出库单(&Y)"));
    PopupMenu1_YY_CKD->setObjectName(QStringLiteral("PopupMenu1_YY_CKD"));
    PopupMenu1_DS_CKD = PopupMenu1->addAction(QStringLiteral("舵手软件上游企业出库单(&H)"));
    PopupMenu1_DS_CKD->setObjectName(QStringLiteral("PopupMenu1_DS_CKD"));
    PopupMenu1_SK_CKD = PopupMenu1->addAction(QStringLiteral("时空软件上游企业出库单(&S)"));
    PopupMenu1_SK_CKD->setObjectName(QStringLiteral("PopupMenu1_SK_CKD"));
    PopupMenu1_UP_CKD = PopupMenu1->addAction(QStringLiteral("码上放心上游企业出库单(&U)"));
    PopupMenu1_UP_CKD->setObjectName(QStringLiteral("PopupMenu1_UP_CKD"));
    connect(PopupMenu1_YY_CKD, &QAction::triggered, this, &TFormCG_RKD::PopupMenu1_YY_CKDClick);
    connect(PopupMenu1_DS_CKD, &QAction::triggered, this, &TFormCG_RKD::PopupMenu1_DS_CKDClick);
    connect(PopupMenu1_SK_CKD, &QAction::triggered, this, &TFormCG_RKD::PopupMenu1_SK_CKDClick);
    connect(PopupMenu1_UP_CKD, &QAction::triggered, this, &TFormCG_RKD::PopupMenu1_UP_CKDClick);
    tbCK->setMenu(PopupMenu1);
    tbCK->setPopupMode(QToolButton::InstantPopup);
    tbImport = navigator->addAction(QStringLiteral("导入[&I]"));
    tbImport->setObjectName(QStringLiteral("tbImport"));
    connect(tbImport, &QAction::triggered, this, [this] { tbImportClick(); });
    navigator->addWidget(tbCK);

    useAmountBoxes({Edit_YF, Edit_XF, Edit_TJ, Edit_HJ, QStringLiteral("本次现付")});
    // The due date is the date plus the term; one past 9999 no account set can hold.
    // Told once for each such date: the term box ends its editing and chooses its item for one
    // entry, and the focus leaving for the message ends it again.
    auto checkDueDate = [this, told = std::make_shared<QDate>()] {
        // A term that is no number ends the check without a message. With 9999-12-20 and 30 days
        // the due date is 10000-01-19 and is warned about; the same date again is silent. A date
        // within range clears the memory, so going back to the bad one warns again.
        bool ok = false;
        const int days = cbQX->currentText().trimmed().toInt(&ok);
        const QDate due = DateRQ->date().addDays(ok ? days : 0);
        if (!doc_->isOpen() || doc_->approved() || !ok || !due.isValid() || due.year() <= 9999) {
            *told = QDate();
            return;
        }
        if (due == *told)
            return;
        *told = due;
        // The date is remembered before the message opens, because the check runs again while the
        // message takes the focus.
        warn(this, QStringLiteral("[付款期至]的值[%1]超出允许范围，请修改[日期]或[付款期限(天)]！")
                       .arg(due.toString(QStringLiteral("yyyy-MM-dd"))));
    };
    // Each connect copies the lambda. The remembered date sits behind a shared_ptr, so the three
    // copies know of each other's warnings.
    connect(DateRQ, &QDateEdit::editingFinished, this, checkDueDate);
    connect(cbQX->lineEdit(), &QLineEdit::editingFinished, this, checkDueDate);
    connect(cbQX, &QComboBox::activated, this, checkDueDate);
    connect(cbJSFS, &QComboBox::activated, this, [this] { SettlementMethodChosen(); });
    connect(btAssignJE, &QPushButton::clicked, this, [this] { btAssignJEClick(); });
    connect(Edit_Codebar, &QLineEdit::returnPressed, this, [this] { Edit_CodebarEnter(); });
    connect(btJSLC, &QPushButton::clicked, this, [this] { btJSLCClick(); });
    connect(btDYPZ, &QPushButton::clicked, this, [this] { btDYPZClick(); });
    useLastPriceBox(CheckBox_Price1);
    connect(CheckBox_Price2, &QCheckBox::clicked, this, [this] { CheckBoxPriceClick(); });

    // Opening.
    dm.WriteSystemLog(QStringLiteral("进入[") + doc_->kind().caption + QLatin1Char(']'));
    readOptions();
    // The null test must come first, as the ini file is dereferenced right after it.
    SkServerAvailable = dm.IniDefault && BLL_3::HasSkServerAddr(*dm.IniDefault);
    PopupMenu1_SK_CKD->setEnabled(SkServerAvailable);
    {
        // Offers the enabled classes of BM_YXFL as the choices of the YXFL column. If the grid has
        // no such column, the list is dropped.
        db::Query q(dm.MainConnection, QStringLiteral("select MC from BM_YXFL where QY_FLAG=:qy order by BM"));
        q.bind(QStringLiteral("qy"), QStringLiteral("T")).exec();
        QStringList names;
        while (q.next())
            names << text(q.value(0));
        const int g = grid().columnOf(QStringLiteral("YXFL"));
        if (g >= 0)
            grid().columns()[g].pickList = names;
    }
    grid().applyColumns();
    openSettlementMethods(*methods_, cbJSFS, {0, 1, 9});
    useStockInRules();
    start();
    // After the operator's layout: rights that keep the sale prices read-only.
    if (CheckOtherRight(dm, nullptr, QStringLiteral("SJTZ")) || dm.Settings.IsFranchiseDept)
        SetColumnsReadOnly(grid(), QStringLiteral("PFJ,LSJ,HYJ"), true, QColor(Qt::black));
}

// Child widgets are deleted by the QWidget base, after the members of the derived classes are
// gone. An editingFinished sent that late would run checkDueDate on a document that no longer
// exists, so the connections to this window are cut first.
TFormCG_RKD::~TFormCG_RKD()
{
    // A box that has the focus ends its editing as it goes, after the document it checks.
    const QList<QObject*> boxes{DateRQ, cbQX, cbQX->lineEdit()};
    for (QObject* box : boxes)
        box->disconnect(this);
}

void TFormCG_RKD::readOptions()
{
    if (!dm_.IniDefault)
        return;
    const IniFile& ini = *dm_.IniDefault;
    CheckBox_Price1->setChecked(ini.ReadBool(kSection, QStringLiteral("DJ1"), false));
    CheckBox_Price2->setChecked(ini.ReadBool(kSection, QStringLiteral("DJ2"), false));
    // Automatic pricing greys the box out but leaves its tick as it was read.
    CheckBox_Price2->setEnabled(!dm_.Settings.JG_AUTO);
    const QString gsp = QStringLiteral("GSP");
    // Kept as text and converted only in prepareBackFill, where a value that is no number can be
    // told to the operator.
    GenerateDHDDays = ini.ReadString(gsp, QStringLiteral("GenerateDHD_Days"), QStringLiteral("0"));
    GenerateDHD = ini.ReadBool(gsp, QStringLiteral("GenerateDHD"), false);
    GenerateSHD = ini.ReadBool(gsp, QStringLiteral("GenerateSHD"), false);
    GenerateYSD = ini.ReadBool(gsp, QStringLiteral("GenerateYSD"), false);
}

// Writes back what the boxes of this window can change. The GSP values are only read here, so they
// keep whatever the ini file holds.
void TFormCG_RKD::writeOptions()
{
    if (!dm_.IniDefault)
        return;
    writeInvoiceType();
    dm_.IniDefault->WriteBool(kSection, QStringLiteral("DJ1"), CheckBox_Price1->isChecked());
    dm_.IniDefault->WriteBool(kSection, QStringLiteral("DJ2"), CheckBox_Price2->isChecked());
}

// The base class decides first whether the window may close. If it refuses, the window stays in
// use, so the log entry, the options and the supplier set must wait until the event is accepted.
void TFormCG_RKD::closeEvent(QCloseEvent* event)
{
    TSettledPurchaseForm::closeEvent(event);
    if (!event->isAccepted())
        return;
    dm_.WriteSystemLog(QStringLiteral("退出[") + doc_->kind().caption + QLatin1Char(']'));
    writeOptions();
    supplier_->Close();
}

// Gives the posting its view of this window. The lambdas read the boxes and fields when they are
// called and not now, so a tick or a department changed after opening still counts at the next
// approval. They capture this window, so the rules must not be used after it is gone.
void TFormCG_RKD::useStockInRules()
{
    StockInRules rules = MakeStockInRules(dm_.Settings);
    TFormDM* dm = &dm_;
    rules.insurance = [dm] { return dm->Insurance(); };
    rules.stockDepartment = [this] { return entry_->stockDept; };
    // CheckOtherRight answering true means the operator is held back: here it turns typedPrices
    // off, and in the constructor the same answer makes the sale price columns read-only.
    rules.salePrices = [this] {
        SalePriceRules p;
        p.automatic = dm_.Settings.JG_AUTO;
        p.priceDecimals = dm_.Settings.PriceDecimals;
        // The right is tested silently: the posting's transaction is open.
        p.typedPrices = SalePricesTyped && !CheckOtherRight(dm_, nullptr, QStringLiteral("SJTZ"));
        p.departmentPrices = CheckBox_Price2->isChecked();
        p.stockDept = entry_->stockDept;
        p.stockDeptName = StockDeptName;
        return p;
    };
    rules.refresh = [this](GoodsDocument&, bool) {
        refreshControls();
        showSupplier();
    };
    rules.syncStore = [this](GoodsDocument& doc) { SyncStoreProducts(this, doc.lines(), entry_->stockDept); };
    rules.owner = this;
    // Runs within the posting and reads gspOptions_, which prepareBackFill has set just before.
    // What it reports as kept goes into backFillKept_, and successNote shows that text after the
    // posting.
    rules.backFill = [this](db::Connection& c, const QString& id, bool approve) {
        backFillKept_ = BackFillGspChain(c, id, approve, gspOptions_).kept;
    };
    UseStockInRules(doc_->kind(), std::move(rules));
    doc_->kind().successNote = [this](GoodsDocument&, bool) { return backFillKept_.join(QLatin1Char('\n')); };
    // The init-capture copies the present AuditDocument before the assignment replaces it, so
    // audit(approve) runs the inherited step and not this lambda again. Calling useStockInRules a
    // second time would wrap it twice.
    AuditDocument = [this, audit = AuditDocument](bool approve) {
        prepareBackFill(approve);
        audit(approve);
    };
}

// Clears what the last approval left and sets the options for this one. It runs ahead of the
// audit, so a message about the day count comes before the posting. The day count is looked at
// only if orders are to be generated and the document really changes its state: approving an
// approved one stops here.
void TFormCG_RKD::prepareBackFill(bool approve)
{
    backFillKept_.clear();
    gspOptions_ = GspBackFillOptions{GenerateDHD, GenerateSHD, GenerateYSD, 0};
    if (!GenerateDHD || !doc_->isOpen() || doc_->approved() == approve)
        return;
    int days = 0;
    // The days are an optional: 0 means no days earlier, while a text that cannot be read leaves
    // it empty, so the two cases stay apart for BackFillGspChain.
    if (TryTextToInt(this, GenerateDHDDays, QStringLiteral("生成采购订货单的日期提前天数"), days))
        gspOptions_.orderDaysEarlier = days;
    else
        gspOptions_.orderDaysEarlier.reset();
}

void TFormCG_RKD::documentLeft()
{
    TSettledPurchaseForm::documentLeft();
    // Both flags belong to the document just left. A FromAcceptance carried over would let the
    // next document take lines past the GSP test in AddMedicineLine, and SalePricesTyped would
    // have its sale prices count as typed.
    FromAcceptance = false;
    SalePricesTyped = false;
}

// ---- Loading and header ----

void TFormCG_RKD::supplierEntered() { doc_->setHeaderValue(QStringLiteral("FKQX"), 30); }

// Keeps the name in step with entry_->stockDept, since the sale price rules hand out both
// together. No department gives an empty name without a query.
void TFormCG_RKD::stockDepartmentResolved()
{
    const QString stock = entry_->stockDept;
    StockDeptName = stock.isEmpty() ? QString() : GetNameByCode(dm_.MainConnection, QStringLiteral("BM_BM"), stock);
}

void TFormCG_RKD::showSettledHeader()
{
    TSettledPurchaseForm::showSettledHeader();
    const bool open = doc_->isOpen();
    // The split is left empty when costs are hidden, no document is open or there is no total yet.
    // A ZJE of 100 and a ZSE of 13 show as "= 金额 100.00 + 税额 13.00".
    stZHJ->setText(hideCost_ || !open || doc_->headerValue(QStringLiteral("ZHJ")).isNull()
                       ? QString()
                       : QStringLiteral("= 金额 %1 + 税额 %2")
                             .arg(QString::number(doc_->headerValue(QStringLiteral("ZJE")).toDouble(), 'f', 2),
                                  QString::number(doc_->headerValue(QStringLiteral("ZSE")).toDouble(), 'f', 2)));
}

void TFormCG_RKD::refreshControls()
{
    TSettledPurchaseForm::refreshControls();
    // The side views are shown on approved documents only.
    const bool approved = doc_->isOpen() && doc_->approved();
    btJSLC->setVisible(approved);
    btDYPZ->setVisible(approved);
}

// RepriceForSupplier gets two price sources: the supplier's last price for a row, and the
// medicine's JJ. The current line is noted first and set again after linesReset(), so the operator
// stays where he was.
void TFormCG_RKD::repriceLines()
{
    const int current = currentLine();
    const SupplierPrices prices{[this](int row) { return GetLastSupplierPrice(row); },
                                [this](const QString& drug) { return GetDrugFieldValue(dm_, QStringLiteral("JJ"), drug); }};
    RepriceForSupplier(*doc_, WholeDiscount, dm_.Settings.JJ_GZFS, prices, this);
    refreshFooters();
    showSettledHeader();
    linesReset();
    setCurrentLine(current);
}

// ---- Settlement ----

void TFormCG_RKD::PickMedicinesClick()
{
    if (!doc_->isOpen() || doc_->approved())
        return;
    // Tested before the picker opens; otherwise the operator would choose medicines only for
    // AddMedicineLine to refuse them for the same reason.
    if (WarnIfEmpty(this, text(doc_->headerValue(QStringLiteral("DWBM"))), QStringLiteral("供货商")) ||
        WarnIfEmpty(this, text(doc_->headerValue(QStringLiteral("BMBM"))), QStringLiteral("部门")))
        return;
    QStringList codes;
    if (!PickDrug(codes) || codes.isEmpty())
        return;
    enterPickedCodes(codes, [this](const QString& code) { return AddMedicineLine(code, PickedCode); });
}

// ---- Lines ----

bool TFormCG_RKD::AddMedicineLine(const QString& code, int mode)
{
    // Returns true only if this call entered a line, and typedTraceCode relies on that before it
    // touches filledLine_. A closed or approved document and a blank code end quietly; the tests
    // below tell the operator what is missing and move the focus there.
    if (!doc_->isOpen() || doc_->approved() || code.trimmed().isEmpty())
        return false;
    // Under GspCheck lines are refused until PopupMenu1_DHDClick has set FromAcceptance, which
    // takes an acceptance document chosen through the reference menu.
    if (dm_.Settings.GspCheck && !FromAcceptance) {
        warn(this, QStringLiteral("根据GSP要求，必须先验收才能入库！\r正确的操作方法是：点击[参考]，选择相应的[采购验收单]。"));
        return false;
    }
    if (WarnIfEmpty(this, text(doc_->headerValue(QStringLiteral("DWBM"))), QStringLiteral("供货商"))) {
        Edit_DWBM->setFocus();
        return false;
    }
    if (WarnIfEmpty(this, text(doc_->headerValue(QStringLiteral("BMBM"))), QStringLiteral("部门"))) {
        cbBM->setFocus();
        return false;
    }
    // A medicine added through the picker's add-new mode was entered by the inner call alone.
    if (!enterMedicineLine(code, mode) || entry_->addedNew)
        return false;
    // A trace code is booked after the line exists, because it needs the row that completeLine
    // stored in filledLine_.
    if (mode == TraceCode) {
        bookTraceCode(filledLine_, traceCodes(), code);
        lineUpdated(filledLine_);
    }
    return true;
}

void TFormCG_RKD::tbImportClick()
{
    if (!doc_->isOpen() || doc_->approved())
        return;
    if (WarnIfEmpty(this, text(doc_->headerValue(QStringLiteral("BMBM"))), QStringLiteral("部门"))) {
        cbBM->setFocus();
        return;
    }
    // Imported lines are entered lines: under the GSP rules they come from an acceptance only.
    if (dm_.Settings.GspCheck && !FromAcceptance) {
        warn(this, QStringLiteral("根据GSP要求，必须先验收才能入库！\r正确的操作方法是：点击[参考]，选择相应的[采购验收单]。"));
        return;
    }
    // The count before the import marks where the new rows start: with 3 lines and a sheet of 5,
    // rows 3 to 7 are adopted. An unchanged count means nothing came in, and the totals are left
    // alone.
    RowSet& lines = doc_->lines();
    const int before = lines.count();
    // Calculation is held off while the sheet's cells are written; both ways out switch it on
    // again.
    doc_->calcEnabled = false;
    ImportSheetRows(this, *grid_, QStringLiteral("RKD"));
    if (lines.count() == before) {
        doc_->calcEnabled = true;
        return;
    }
    {
        WaitCursor wait;
        doc_->AdoptLines(before);
        ImportLookups lookups(dm_, stockDepartment());
        // Starts at row 0, so the lines from before go through as well. For them little happens,
        // as the completion acts only where a field is empty or zero.
        completeImportedLines(0, lines.count(), lookups);
    }
    doc_->calcEnabled = true;
    linesReset();
    CalcTotals();
}

// Fills in what the sheet left out for the rows from first up to but not including last. The
// medicines are read for the whole block at the start. Locations come in a second pass, because
// they depend on the warehouse that the first pass may set. A value the sheet did give is kept.
void TFormCG_RKD::completeImportedLines(int first, int last, ImportLookups& lookups)
{
    RowSet& lines = doc_->lines();
    const auto col = [&](const char* name) { return lookups.Column(lines, QLatin1String(name)); };
    const QStringList& columns = ImportLookups::MedicineColumns();
    lookups.Read(lines, first, last);
    QList<int> completed;
    QHash<int, QString> ownLocation;
    for (int row = first; row < last; ++row) {
        // A row with neither code nor barcode names no medicine. It is skipped and does not enter
        // `completed`, so the second pass leaves it alone too.
        const QString code = text(lines.value(row, col("YPBM")));
        const QString barcode = text(lines.value(row, col("YPTM")));
        if (code.isEmpty() && barcode.isEmpty())
            continue;
        // A medicine named by the sheet is taken even when disabled.
        const QVector<QVariant>* drug = lookups.Medicine(code, barcode);
        // For a medicine that was not found this gives a null value, which reads as empty text or
        // 0, so the rest of the loop needs no test of its own. Each name asked for must be in
        // MedicineColumns(), as at() does not accept the -1 that indexOf gives for an unknown one.
        const auto drugValue = [&](const char* column) {
            return drug ? drug->at(columns.indexOf(QLatin1String(column))) : QVariant();
        };
        if (drug) {
            // Pairs of line column and medicine column. A pair whose line column does not exist is
            // passed over, and a cell the sheet filled is not overwritten.
            const std::pair<const char*, const char*> copies[] = {
                {"YPBM", "BM"},   {"YPTM", "TM"},   {"YPMC", "MC"},   {"YPGG", "GG"},   {"JXMC", "JXMC"},
                {"CDMC", "CDMC"}, {"SCCJ", "SCCJ"}, {"PZWH", "PZWH"}, {"YXFL", "YXFL"}, {"YXQX", "YXQX"},
                {"JLDW", "JLDW"}, {"CB", "CB_FLAG"}, {"JG", "JG_FLAG"}};
            for (const auto& [to, from] : copies) {
                const int field = col(to);
                if (field >= 0 && text(lines.value(row, field)).isEmpty())
                    lines.setValue(row, field, drugValue(from));
            }
        }
        if (text(lines.value(row, col("CKBM"))).isEmpty()) {
            // The window's fixed warehouse goes first, then the one looked up by the medicine's
            // CCTJ, then the last one used. If none of them is set, the line gets an empty
            // warehouse.
            QString warehouse = DefaultWarehouse, name = DefaultWarehouseName;
            if (warehouse.isEmpty())
                lookups.DefaultWarehouse(text(drugValue("CCTJ")), warehouse, name);
            if (warehouse.isEmpty()) {
                warehouse = LastWarehouse;
                name = LastWarehouseName;
            }
            lines.setValue(row, col("CKBM"), warehouse);
            lines.setValue(row, col("CKMC"), name);
            warehouseWritten(row);
        }
        // Kept for the second pass, where it stands in if no location is found for the warehouse,
        // medicine and batch.
        ownLocation[row] = text(drugValue("HWBH"));
        RowSetLineFields line(lines, row);
        const double sl = line.get(QStringLiteral("SL"));
        // Quantity and package counts are derived from each other only when one side is missing.
        // SL 24 with JS and SS 0 is worked out from SL; SL 0 with JS 2 is worked out from the
        // packages. If the sheet gives both, both stay.
        const double pieces = line.get(QStringLiteral("JS")) + line.get(QStringLiteral("SS"));
        bool busy = false;
        if (sl > 0 && pieces == 0)
            SyncPackageQuantity(QStringLiteral("SL"), line, dm_.Settings.QtyDecimals, busy);
        else if (sl == 0 && pieces > 0)
            SyncPackageQuantity(QStringLiteral("SS"), line, dm_.Settings.QtyDecimals, busy);
        const LineSettings settings = LineSettingsFrom(dm_.Settings);
        // The field the purchase price is kept in; an empty setting means the unit price DJ.
        const QString basis = dm_.Settings.JJ_GZFS.trimmed().isEmpty() ? QStringLiteral("DJ") : dm_.Settings.JJ_GZFS.trimmed().toUpper();
        // A sheet without a price takes the medicine's GZJ, or its JJ if GZJ is 0: GZJ 0 and JJ
        // 12.5 give 12.5. The amounts are then calculated from it.
        if (line.get(basis) == 0) {
            const double gzj = drugValue("GZJ").toDouble();
            line.set(basis, gzj != 0 ? gzj : drugValue("JJ").toDouble());
            CalcPurchaseLine(this, QStringLiteral("JJ"), line, 1, WholeDiscount, dm_.Settings.RT, settings);
        }
        // Amounts the sheet brought are not recalculated. Only if JE is still 0 is the line worked
        // out from its price; with JE 100, SE 13 and no HJ, just the total is added as 113.
        if (line.get(QStringLiteral("JE")) == 0)
            CalcPurchaseLine(this, QStringLiteral("JJ"), line, 1, WholeDiscount, dm_.Settings.RT, settings);
        else if (line.get(QStringLiteral("HJ")) == 0)
            line.set(QStringLiteral("HJ"), RoundAmountChecked(this, QStringLiteral("价税合计"),
                                                              line.get(QStringLiteral("JE")) + line.get(QStringLiteral("SE"))));
        completed << row;
    }
    // Locations need the lines' warehouses: read for the block once they are set.
    lookups.ReadLocations(lines, first, last);
    for (int row : completed)
        if (text(lines.value(row, col("HWBH"))).isEmpty()) {
            const QString found = lookups.Location(text(lines.value(row, col("CKBM"))), text(lines.value(row, col("YPBM"))),
                                                   text(lines.value(row, col("SCPH"))));
            lines.setValue(row, col("HWBH"), found.isEmpty() ? ownLocation.value(row) : found);
        }
}

// Copies one of the system's own documents into this one: the picker gives an id, the source's
// supplier goes into the header, and its lines are copied through a callback that sets sale
// prices, warehouse and location.
void TFormCG_RKD::PopupMenu1_DHDClick(QAction* sender)
{
    if (!doc_->isOpen() || doc_->approved())
        return;
    if (WarnIfEmpty(this, text(doc_->headerValue(QStringLiteral("BMBM"))), QStringLiteral("部门"))) {
        cbBM->setFocus();
        return;
    }
    const RefSource kind = sender == PopupMenu1_DHD ? RefSource::DHD : sender == PopupMenu1_YSD ? RefSource::YSD : RefSource::RKD;
    // Dereferenced without a test, so the declaration must provide a copy source for DHD, YSD and
    // RKD alike.
    const CopySource& source = *declaration().copySource(kind);
    // Comes before the request is built, as that reads the supplier from the document's header.
    writeHeader();
    const RefPickResult chosen = PickReferenceDocument(
        this, RefPickRequest{entry_->stockDept, text(doc_->headerValue(QStringLiteral("DWBM"))), source.source,
                             source.columns, source.mode});
    // Empty when the operator cancelled. A cancelled YSD choice thus sets FromAcceptance to false,
    // and under GspCheck AddMedicineLine refuses lines again until an acceptance is chosen.
    const QString id = chosen.chosenId;
    // The header effect holds also when nothing was chosen.
    if (kind == RefSource::DHD)
        doc_->setHeaderValue(QStringLiteral("ID_DHD"), id);
    else if (kind == RefSource::YSD)
        FromAcceptance = !id.isEmpty();
    else
        doc_->setHeaderValue(QStringLiteral("ID_DHD"), QString());
    if (id.isEmpty())
        return;
    int copied = 0;
    try {
        QString code, name;
        if (ReadSourceSupplier(dm_.MainConnection, source, id, code, name)) {
            doc_->setHeaderValue(QStringLiteral("DWBM"), code);
            doc_->setHeaderValue(QStringLiteral("DWMC"), name);
            Edit_DWBM->setText(code);
            Edit_DWMC->setText(name);
        }
        RowSet from(dm_.MainConnection);
        ReadSourceLines(dm_.MainConnection, source, id, from);
        int row = currentLine();
        RowSet& lines = doc_->lines();
        copied = CopySourceLines(this, *doc_, source, from, row, [&](int r, const RowSet& src, int s, const RowSet& drug) {
            auto drugValue = [&drug](const char* column) {
                return drug.count() > 0 ? drug.value(0, QLatin1String(column)) : QVariant();
            };
            // The sale prices come from the source's own line if the source is declared so, else
            // from the medicine or the department's price list. A medicine that was not found
            // counts as 0 there.
            if (source.salePricesFromLine) {
                for (const QString& price : kSalePrices)
                    lines.setValue(r, price, src.value(s, price));
            } else {
                GetDepartmentPrices(r, drugValue("PFJ").toDouble(), drugValue("LSJ").toDouble(), drugValue("HYJ").toDouble());
            }
            // Set for either origin: prices that came with a reference count as typed when the
            // posting asks for the sale price rules.
            SalePricesTyped = true;
            // The fixed warehouse goes first, then the department's default by the medicine's
            // CCTJ, and last the source line's own, if the source is allowed to lend it.
            QString warehouse = DefaultWarehouse, warehouseName = DefaultWarehouseName;
            if (warehouse.isEmpty()) {
                GetDefaultWarehouse(dm_, warehouse, warehouseName, entry_->stockDept, text(drugValue("CCTJ")));
                if (warehouse.isEmpty() && source.lendsWarehouse) {
                    warehouse = text(src.value(s, QStringLiteral("CKBM")));
                    warehouseName = text(src.value(s, QStringLiteral("CKMC")));
                }
            }
            lines.setValue(r, QStringLiteral("CKBM"), warehouse);
            lines.setValue(r, QStringLiteral("CKMC"), warehouseName);
            // Written after the warehouse, on which the location depends; the medicine's own HWBH
            // is handed over with the row.
            lines.setValue(r, QStringLiteral("HWBH"), GetLineLocation(r, text(drugValue("HWBH")), 1));
        });
    } catch (const db::DbError& e) {
        // What was copied stays, unsaved.
        linesReset();
        CalcTotals();
        MsgBoxWithReason(this, QStringLiteral("读取参考单据失败！"), e.message(), QStringLiteral("提示："), mb::IconWarning);
        return;
    }
    linesReset();
    // The source counts as copied only once all its lines came (a failed read leaves it offered).
    if (chosen.copyMark && copied > 0)
        doc_->addCopyMark(*chosen.copyMark);
    if (copied > 0)
        setCurrentLine(0);
    CalcTotals();
    // A copied source's supplier is the document's now: its business scope checks what is entered next.
    showSupplier();
}

void TFormCG_RKD::PopupMenu1_YY_CKDClick() { copyUpstreamBill(UpstreamSystem::Yonyou); }

void TFormCG_RKD::PopupMenu1_DS_CKDClick() { copyUpstreamBill(UpstreamSystem::Duoshou); }

void TFormCG_RKD::PopupMenu1_SK_CKDClick() { copyUpstreamBill(UpstreamSystem::Sk); }

void TFormCG_RKD::PopupMenu1_UP_CKDClick() { copyUpstreamBill(UpstreamSystem::Trace); }

// Copies a supplier's outgoing bill in three stages: a picker chooses the bill, its lines are
// fetched from that supplier's system into one UpstreamReply, and CopyUpstreamItems enters them
// through the steps set up below. Up to the copying, a cancel or a failed fetch leaves the lines
// untouched.
void TFormCG_RKD::copyUpstreamBill(UpstreamSystem system)
{
    if (!doc_->isOpen() || doc_->approved())
        return;
    if (WarnIfEmpty(this, text(doc_->headerValue(QStringLiteral("BMBM"))), QStringLiteral("部门"))) {
        cbBM->setFocus();
        return;
    }
    // Each source's picker, its caption, the argument it takes, in UpstreamSystem's order.
    struct Source {
        const char* picker;
        const char16_t* caption;
        const char* argument;
    };
    // Indexed by int(system) below: a row out of place would open another system's picker.
    static const Source sources[] = {{"TFormCX_YY_CKD", u"参考用友软件上游企业出库单", "DeptCode"},
                                     {"TFormCX_DS_CKD", u"参考舵手软件上游企业出库单", "DeptCode"},
                                     {"TFormCX_SK_CKD", u"参考时空软件上游企业出库单", "Dept"},
                                     {"TFormCX_UperBill", u"<<码上放心>>上游企业出库单", "SupplierId"}};
    const Source& source = sources[int(system)];
    const QString picker = QLatin1String(source.picker);
    if (!Pickers::Require(picker, QString::fromUtf16(source.caption), this))
        return;
    writeHeader();
    const bool trace = system == UpstreamSystem::Trace;
    Pickers::Request request;
    // The trace platform is asked by the supplier's id on that platform, the other systems by the
    // stock department.
    request.args.insert(QLatin1String(source.argument),
                        trace ? SupplierPlatformId(dm_.MainConnection, text(doc_->headerValue(QStringLiteral("DWBM"))))
                              : entry_->stockDept);
    QVariantMap chosen;
    if (!Pickers::Run(picker, request, &chosen))
        return;
    // The trace picker returns the bill under another key than the others, and also names the
    // sender, which is needed for the fetch and for finding the supplier at the end.
    const QString bill = chosen.value(trace ? QStringLiteral("BillNo") : QStringLiteral("ID")).toString().trimmed();
    const QString sender = chosen.value(QStringLiteral("FromUserId")).toString().trimmed();
    if (bill.isEmpty())
        return;
    UpstreamReply r;
    if (trace) {
        // The platform's refusal was shown by the client.
        const std::optional<QJsonValue> data = GetTraceUpoutDetail(this, bill, sender);
        if (!data)
            return;
        r.status = UpstreamReply::Status::Items;
        r.items = data->toArray();
    } else {
        // The error text is carried out of the block, so its message opens after the wait cursor
        // has ended.
        QString reply, failure;
        {
            WaitCursor busy;
            try {
                reply = system == UpstreamSystem::Yonyou   ? GetYonyouSalesOutLines(bill)
                        : system == UpstreamSystem::Duoshou ? GetDuoshouSalesOutLines(bill)
                                                            : BLL_3::GetSkBillLines(bill);
            } catch (const net::HttpError& e) {
                failure = e.message();
            }
        }
        if (!failure.isEmpty()) {
            MsgBox(this, failure, QStringLiteral("提示"), mb::IconWarning);
            return;
        }
        r = system == UpstreamSystem::Sk ? ReadSkBillReply(reply) : ReadSalesOutReply(reply);
    }
    // An empty reply ends without a word; a status other than Items brings a message of its own.
    if (r.status == UpstreamReply::Status::Empty)
        return;
    if (r.status != UpstreamReply::Status::Items) {
        MsgBox(this, r.message, QStringLiteral("提示"), mb::IconWarning);
        return;
    }
    // The callbacks let CopyUpstreamItems place a line without knowing this window. placeLine sets
    // sale prices, warehouse and location in that order, much as for the system's own documents,
    // but with no warehouse lent by the source.
    UpstreamSteps steps;
    steps.placeLine = [this](int row, const RowSet& drug) {
        GetDepartmentPrices(row, drug.value(0, QStringLiteral("PFJ")).toDouble(), drug.value(0, QStringLiteral("LSJ")).toDouble(),
                            drug.value(0, QStringLiteral("HYJ")).toDouble());
        QString warehouse = DefaultWarehouse, warehouseName = DefaultWarehouseName;
        if (warehouse.isEmpty())
            GetDefaultWarehouse(dm_, warehouse, warehouseName, entry_->stockDept, text(drug.value(0, QStringLiteral("CCTJ"))));
        doc_->lines().setValue(row, QStringLiteral("CKBM"), warehouse);
        doc_->lines().setValue(row, QStringLiteral("CKMC"), warehouseName);
        doc_->lines().setValue(row, QStringLiteral("HWBH"), GetLineLocation(row, text(drug.value(0, QStringLiteral("HWBH"))), 1));
    };
    steps.wholeDiscount = WholeDiscount;
    // Only bills of the trace platform get these two steps: a lookup of the supplier's last price
    // and the booking of trace codes. For the other systems they stay unset.
    if (trace) {
        steps.lastSupplierPrice = [this](int row) { return GetLastSupplierPrice(row); };
        steps.traceCode = [this](int row, const QString& code) { bookTraceCode(row, traceCodes(), code); };
    }
    int row = currentLine();
    UpstreamCopy copied;
    // The failure is kept until the grid and the totals have been refreshed, so the message
    // appears over the lines as they now stand.
    QString failure;
    try {
        copied = CopyUpstreamItems(this, *doc_, system, r.items, row, steps);
    } catch (const db::DbError& e) {
        // What was filled stays, unsaved.
        failure = e.message();
    }
    if (copied.salePricesTyped && copied.copied > 0)
        SalePricesTyped = true;
    linesReset();
    if (copied.copied > 0)
        setCurrentLine(0);
    CalcTotals();
    if (!failure.isEmpty()) {
        MsgBoxWithReason(this, QStringLiteral("读取上游企业出库单失败！"), failure, QStringLiteral("提示："), mb::IconWarning);
        return;
    }
    // 码上放心's sender is the supplier now, whoever was chosen before.
    QString code, name;
    // Looked up after the copying. If no supplier belongs to the sender, the header keeps the one
    // chosen before.
    if (trace && SupplierOfSender(dm_.MainConnection, sender, code, name)) {
        doc_->setHeaderValue(QStringLiteral("DWBM"), code);
        doc_->setHeaderValue(QStringLiteral("DWMC"), name);
        showSettledHeader();
        showSupplier();
    }
    // Goods the catalogue does not know are named, never dropped without a word.
    if (!copied.unmatched.isEmpty())
        ShowLongMessage(QStringLiteral("提示："), kUnmatchedHeading, copied.unmatched.join(QStringLiteral("\r\n")));
}

// Opens the trace codes of the current line. Lines whose JG is not "T" are passed over silently.
void TFormCG_RKD::TraceCodesClick()
{
    const int row = currentLine();
    if (!doc_->isOpen() || row < 0)
        return;
    RowSet& lines = doc_->lines();
    if (text(lines.value(row, QStringLiteral("JG"))) != QLatin1String("T"))
        return;
    // The medicine code and the batch number must be there first; the cursor goes to the cell that
    // is missing.
    for (const auto& [field, label] : {std::pair{"YPBM", "药品编码"}, std::pair{"SCPH", "生产批号"}})
        if (WarnIfEmpty(this, text(lines.value(row, QString::fromLatin1(field))), QString::fromUtf8(label))) {
            setCurrentLine(row, QString::fromLatin1(field));
            return;
        }
    enterLineTraceCodes(row, traceCodes(), QStringLiteral("PurchaseWareHouseIn"));
}

// Fills a row for a medicine just entered, with a quantity of 1. The price comes from the
// supplier's last price if that box is ticked and one is found, else from the medicine. Each way
// out switches calcEnabled on again, and a further early return must do the same, or later changes
// would not be calculated.
void TFormCG_RKD::completeLine(int row, const RowSet& drug, int d)
{
    // AddMedicineLine and typedTraceCode read this after the entry to learn which row was filled.
    filledLine_ = row;
    RowSet& lines = doc_->lines();
    // Batch number, production date and expiry belong to one delivery, so the row must not keep
    // those of an earlier entry.
    for (const char* column : {"SCPH", "SCRQ", "YXQZ"})
        lines.setValue(row, QString::fromLatin1(column), QVariant());
    lines.setValue(row, QStringLiteral("SL"), 1);
    lines.setValue(row, QStringLiteral("SS"), 1);
    // Needs YPBM on the line already, as the department's prices are looked up by it.
    GetDepartmentPrices(row, drug.value(d, QStringLiteral("PFJ")).toDouble(), drug.value(d, QStringLiteral("LSJ")).toDouble(),
                        drug.value(d, QStringLiteral("HYJ")).toDouble());
    QString code, name;
    lineWarehouse(text(drug.value(d, QStringLiteral("CCTJ"))), code, name);
    lines.setValue(row, QStringLiteral("CKBM"), code);
    lines.setValue(row, QStringLiteral("CKMC"), name);
    warehouseWritten(row);
    lines.setValue(row, QStringLiteral("HWBH"), GetLineLocation(row, text(drug.value(d, QStringLiteral("HWBH"))), 1));
    if (dm_.Settings.IsFranchiseDept) {
        // A franchise store does not see purchase prices: the line keeps what it has.
        doc_->calcEnabled = true;
        return;
    }
    // The returned price is only tested. This branch relies on GetLastSupplierPrice to have put it
    // on the line, and recalculates from the quantity. A result of 0 or less falls through to the
    // medicine's price.
    if (CheckBox_Price1->isChecked() && GetLastSupplierPrice(row) > 0) {
        doc_->calcEnabled = true;
        RowSetLineFields line(lines, row);
        CalcOrderLine(this, QStringLiteral("SL"), line, doc_->calcEnabled, doc_->context().lineSettings);
        CalcTotals();
        return;
    }
    // GZJ goes before JJ: 9.8 and 10 give 9.8, 0 and 10 give 10.
    const double gzj = drug.value(d, QStringLiteral("GZJ")).toDouble();
    const double price = gzj != 0 ? gzj : drug.value(d, QStringLiteral("JJ")).toDouble();
    lines.setValue(row, QStringLiteral("ZK"), WholeDiscount);
    // Switched on before lineFieldChanged() below, so that the new price is carried through to the
    // line's amounts.
    doc_->calcEnabled = true;
    // The configured price field is used only if the lines have such a column; otherwise the price
    // goes into DJ.
    QString basis = dm_.Settings.JJ_GZFS.trimmed().toUpper();
    if (basis.isEmpty() || lines.columnIndex(basis) < 0)
        basis = QStringLiteral("DJ");
    lines.setValue(row, basis, price);
    lineFieldChanged(row, basis);
}

// Writes the three sale prices to the line. With the box ticked, a YP_PRICE row of the stock
// department replaces all three at once, a null counting as 0. Given 10, 12 and 11 and a row of 9,
// 11.5 and 10.5, the line gets the latter; without a row it gets 10, 12 and 11.
void TFormCG_RKD::GetDepartmentPrices(int row, double pfj, double lsj, double hyj)
{
    double prices[] = {pfj, lsj, hyj};
    RowSet& lines = doc_->lines();
    if (CheckBox_Price2->isChecked()) {
        RowSet own(dm_.MainConnection);
        own.Open(QStringLiteral("select PFJ, LSJ, HYJ from YP_PRICE where BMBM=:bm and YPBM=:yp"),
                 {{QStringLiteral("bm"), entry_->stockDept}, {QStringLiteral("yp"), lines.value(row, QStringLiteral("YPBM"))}});
        if (own.count() > 0)
            for (int i = 0; i < 3; ++i)
                prices[i] = own.value(0, kSalePrices[i]).toDouble();
    }
    for (int i = 0; i < 3; ++i)
        lines.setValue(row, kSalePrices[i], prices[i]);
}

// Enters a medicine by its trace code. The code is compared with those of the whole document, not
// just of this row, since a code stands for one package. The result tells whether a line was
// entered, so it is also true when no batch could be taken from the code.
bool TFormCG_RKD::typedTraceCode(int row, const QString& code, const QString& duplicate)
{
    for (int r = 0; r < traceCodes().count(); ++r)
        if (text(traceCodes().value(r, QStringLiteral("CODE"))) == code) {
            warn(this, duplicate);
            return false;
        }
    // A negative row means no line is selected, and the entry then goes on without moving the
    // cursor.
    if (row >= 0)
        setCurrentLine(row);
    if (!AddMedicineLine(code, TraceCode))
        return false;
    if (!takeTraceBatch(filledLine_, code))
        return true;
    // The code booked last is taken as the one just entered, and it gets the batch number that
    // takeTraceBatch put on the line.
    const int last = traceCodes().count() - 1;
    if (last >= 0)
        traceCodes().setValue(last, QStringLiteral("SCPH"), doc_->lines().value(filledLine_, QStringLiteral("SCPH")));
    lineUpdated(filledLine_);
    return true;
}

// Puts a scanned quantity or price on the current line, or on a new one if none is selected. It
// tests only for approval; Edit_CodebarEnter has already made sure that a document is open.
void TFormCG_RKD::scannedValue(const QString& field, double value)
{
    if (doc_->approved())
        return;
    int row = currentLine();
    if (row < 0) {
        row = doc_->AppendLine();
        linesReset();
        setCurrentLine(row);
    }
    doc_->lines().setValue(row, field, value);
    lineFieldChanged(row, field);
    lineUpdated(row);
}

// Sorts one scanned or typed text by kind and passes it to the matching entry step. The box is
// cleared afterwards even if the step refused the text, so the next scan does not run into the old
// one.
void TFormCG_RKD::Edit_CodebarEnter()
{
    if (!doc_->isOpen())
        return;
    ScanSteps steps;
    steps.packageText = true;
    steps.settlementCodes = settlementScanCodes();
    const ScanEntry e = ClassifyScanEntry(Edit_Codebar->text(), steps);
    switch (e.kind) {
    // Enter in an empty box moves on to the next control, as in the other fields.
    case ScanEntryKind::Empty:
        Edit_Codebar->clear();
        FocusNextControl(this, Edit_Codebar);
        return;
    case ScanEntryKind::Quantity:
        scannedValue(QStringLiteral("SL"), e.number);
        break;
    case ScanEntryKind::Price:
        // Whatever field the purchase price is kept in, a scanned price is the unit price.
        scannedValue(QStringLiteral("DJ"), e.number);
        break;
    case ScanEntryKind::SettlementCode:
        // codeRow is an index into the same list that was given to ClassifyScanEntry, so the list
        // must not be read again in between.
        scannedSettlementCode(steps.settlementCodes[e.codeRow]);
        break;
    case ScanEntryKind::TraceCode:
        typedTraceCode(currentLine(), e.text, QStringLiteral("该追溯码重复(已扫过)！"));
        break;
    case ScanEntryKind::PackageText: {
        // The approval number in the text names the medicine; else its start is searched.
        const QString drug = GetDrugCodeByCodeText(dm_, e.text);
        if (drug.isEmpty())
            AddMedicineLine(e.text.left(15), ScannedText);
        else
            AddMedicineLine(drug, ScannedCode);
        break;
    }
    case ScanEntryKind::Barcode: {
        // An exact match is entered as a code; anything else goes on as text to search with.
        const auto [code, exact] = scannedMedicine(e.text);
        AddMedicineLine(code, exact ? ScannedCode : ScannedText);
        break;
    }
    }
    Edit_Codebar->clear();
}

// Handles the columns whose typed text needs more than storing, and leaves the rest to the base
// class.
bool TFormCG_RKD::lineTextEntered(int row, const QString& field, const QVariant& value)
{
    RowSet& lines = doc_->lines();
    const QString typed = value.toString().trimmed();
    auto needsMedicine = [&](bool focus) { return lineNeedsMedicine(row, focus); };
    if (field == QLatin1String("YPBM")) {
        if (!typed.isEmpty())
            typedLineCode(row, QStringLiteral("该行已输入有[电子监管码]，不能再修改[药品编码]！"), [&] {
                // The length decides: up to 19 characters is a medicine code, 20 or more is a
                // trace code.
                if (typed.size() < 20)
                    AddMedicineLine(typed, TypedCode);
                else
                    typedTraceCode(row, typed, QStringLiteral("该电子监管码重复(已扫过)！"));
            });
        return false;
    }
    if (field == QLatin1String("SCPH")) {
        if (text(lines.value(row, QStringLiteral("CB"))) != QLatin1String("A"))
            return false;
        // Written before the location is looked up, because GetLineLocation is given only the row
        // and has to find the batch there.
        lines.setValue(row, QStringLiteral("SCPH"), typed);
        lines.setValue(row, QStringLiteral("HWBH"), GetLineLocation(row, QString(), 3));
        lineUpdated(row);
        return false;
    }
    // Depends on the medicine's YXQX being above 0; a null counts as 0.
    if (field == QLatin1String("YXQZ"))
        return lines.value(row, QStringLiteral("YXQX")).toInt() > 0;
    if (field == QLatin1String("CKBM")) {
        if (!typed.isEmpty() && !needsMedicine(true))
            typedWarehouse(row, typed);
        return false;
    }
    if (field == QLatin1String("YXFL")) {
        if (needsMedicine(false))
            return false;
        // The class goes to the line and also to the medicine's own record in BM_YP. That update
        // runs at once and does not wait for the document to be saved.
        lines.setValue(row, QStringLiteral("YXFL"), typed);
        QString ignored;
        ExecSqlDirect(dm_, QStringLiteral("update BM_YP set YXFL=:fl where BM=:bm"), ignored,
                      {{QStringLiteral("fl"), typed}, {QStringLiteral("bm"), lines.value(row, QStringLiteral("YPBM"))}});
        lineUpdated(row);
        return false;
    }
    // A sale price counts as typed only if the base class took the value; a refused entry must not
    // change how the posting treats the prices.
    const bool taken = TSettledPurchaseForm::lineTextEntered(row, field, value);
    if (taken && kSalePrices.contains(field))
        SalePricesTyped = true;
    return taken;
}

// ---- Approval and hot keys ----

bool TFormCG_RKD::RunCommand(int command)
{
    // Commands that just move the focus come first and work without an open document; the two
    // entry commands below need one that is not approved. What matches neither goes to the base
    // class.
    if (focusCommand(command, {{161, cbYG}, {181, cbQX}, {191, ComboBox_PJLX}, {192, Edit_PJHM}, {311, Edit_TJ},
                               {322, Edit_XF}, {341, cbJSFS}, {352, Edit_BZ}, {301, Edit_Codebar}}))
        return true;
    if (doc_->isOpen() && !doc_->approved()) {
        if (command == 402) {
            grid().view()->setFocus();
            PickMedicinesClick();
            return true;
        }
        // The cursor is put into the quantity cell of the current line before the trace codes
        // open, as if its "..." had been clicked.
        if (command == 405) {
            grid().view()->setFocus();
            setCurrentLine(currentLine(), doc_->kind().quantityName);
            TraceCodesClick();
            return true;
        }
    }
    return TSettledPurchaseForm::RunCommand(command);
}

}  // namespace purchasing
