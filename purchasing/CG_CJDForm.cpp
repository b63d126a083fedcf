#include "CG_CJDForm.h"

#include "PriceCorrectionPosting.h"
#include "PurchaseKinds.h"
#include "RefCopy.h"

#include "SettlementLines.h"
#include "StockInTotals.h"

#include "base/IniFile.h"
#include "db/Db.h"
#include "docs/DocumentHelpers.h"
#include "docs/Rounding.h"
#include "lists/Pickers.h"
#include "session/DMForm.h"
#include "ui/BLL_2.h"
#include "ui/DataGrid.h"
#include "ui/GridSetup.h"
#include "ui/HotKeys.h"
#include "ui/MsgUtils.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace purchasing {

namespace {
const QString kSection = QStringLiteral("CJD");

QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

QString amountText(const QVariant& v) { return v.isNull() ? QString() : QString::number(v.toDouble(), 'f', 2); }

// The stock-in lines a copy takes: only those whose medicine is still in the catalogue, with its
// storage condition.
const QList<RefColumn>& stockInColumns()
{
    static const QList<RefColumn> c{{"ID", QStringLiteral("单据编号"), 16}, {"RQ", QStringLiteral("单据日期"), 18},
                                    {"BMMC", QStringLiteral("部门"), 12},    {"DWMC", QStringLiteral("供货商"), 20},
                                    {"ZSL", QStringLiteral("总数量"), 10, 2}, {"ZJE", QStringLiteral("总金额"), 10, 2},
                                    {"ZSE", QStringLiteral("总税额"), 10, 2}, {"ZHJ", QStringLiteral("总合计"), 10, 2},
                                    {"JBRMC", QStringLiteral("入库人"), 8},   {"ZDR", QStringLiteral("制单人"), 8},
                                    {"SHR", QStringLiteral("审核人"), 8},     {"BZ", QStringLiteral("备注"), 20}};
    return c;
}

const CopySource& stockInSource()
{
    static const CopySource s{RefSource::RKD, db::Name("RKD_MX"), db::Name("SL"), RefPickMode::Plain, true, false, false,
                              stockInColumns()};
    return s;
}
}  // namespace

TFormCG_CJD::TFormCG_CJD(QWidget* owner, TFormDM& dm, bool asTab)
    : TPurchaseDocumentForm(owner, dm, QStringLiteral("FormCG_CJD"), PriceCorrectionKind(), asTab,
                            Departments::WithClinicSections),
      methods_(std::make_unique<RowSet>(dm.MainConnection)), supplier_(std::make_unique<RowSet>(dm.MainConnection))
{
    build();
}

TFormCG_CJD::~TFormCG_CJD()
{
    // A box that has the focus ends its editing as it goes, after the document it checks.
    DBEdit_XS->disconnect(this);
}

void TFormCG_CJD::build()
{
    entry_->priceLine = [this](int row, const RowSet& drug, int d) { completeLine(row, drug, d); };
    entry_->beforeFill = [this](const RowSet& drug, int d) { return chooseBatch(drug, d); };
    entry_->withAvailableStock = true;
    entry_->inStockOnly = !dm_.Settings.ALLOW_FKC;
    entry_->offerNewMedicine = false;
    entry_->supplierRequired = false;
    entry_->qualityChecks = false;

    connect(grid_, &DataGrid::ellipsisClicked, this, [this](int, const QString& field) {
        if (field.compare(QLatin1String("SCPH"), Qt::CaseInsensitive) == 0)
            PickBatchClick();
        else if (field.compare(QLatin1String("CKBM"), Qt::CaseInsensitive) == 0)
            PickWarehouseClick();
    });
    sumColumns = {QStringLiteral("SL"), QStringLiteral("JE")};

    // Header: collection term, invoice, balances.
    DBComboBox_QX = new QComboBox;
    DBComboBox_QX->setObjectName(QStringLiteral("DBComboBox_QX"));
    DBComboBox_QX->setEditable(true);
    DBComboBox_QX->addItems({QStringLiteral("30"), QStringLiteral("50"), QStringLiteral("100"), QStringLiteral("270"),
                             QStringLiteral("360")});
    DBComboBox_QX->setCurrentIndex(-1);
    addHeaderField(2, 2, QStringLiteral("收款期限："), DBComboBox_QX, 9);
    header()->addWidget(new QLabel(QStringLiteral("天"), headerPanel), 2, 6);
    ComboBox_PJLX = new QComboBox;
    ComboBox_PJLX->setObjectName(QStringLiteral("ComboBox_PJLX"));
    ComboBox_PJLX->addItems(GetInvoiceTypes().split(QLatin1Char(',')));
    Edit_PJHM = new QLineEdit;
    Edit_PJHM->setObjectName(QStringLiteral("Edit_PJHM"));
    Edit_PJHM->setMaxLength(30);
    addHeaderField(3, 1, QStringLiteral("票据类型："), ComboBox_PJLX, 0);
    addHeaderField(3, 2, QStringLiteral("票据号码："), Edit_PJHM, 0);
    stYUFYE = addBalanceField(4, 0, "stYUFYE", QStringLiteral("预付余额"));
    stYINFYE = addBalanceField(4, 1, "stYINFYE", QStringLiteral("应付余额"));
    stYINSYE = addBalanceField(4, 2, "stYINSYE", QStringLiteral("应收余额"));
    Edit_BZ->setToolTip(QStringLiteral("Ctrl+Enter 换行"));

    // The line bar: the copy of a stock-in.
    tbCK = new QToolButton(navigator);
    tbCK->setObjectName(QStringLiteral("tbCK"));
    tbCK->setText(QStringLiteral("参考[&K]"));
    navigator->addWidget(tbCK);

    // The barcode bar: the scanning box and the current line's name.
    Edit_Codebar = new QLineEdit;
    Edit_Codebar->setObjectName(QStringLiteral("Edit_Codebar"));
    addHeaderField(5, 0, QStringLiteral("药品条码："), Edit_Codebar, 8);
    header()->addWidget(lineNameBox(QStringLiteral("DBEdit_YPMC")), 5, 2, 1, 2);
    grid().view()->setToolTip(QStringLiteral("双击－显示药品图例（片） 、库存数量"));

    // The footer panel.
    Panel5 = new QWidget(this);
    Panel5->setObjectName(QStringLiteral("Panel5"));
    auto* footer = new QGridLayout(Panel5);
    auto edit = [this](const char* name, bool readOnly) {
        auto* e = new QLineEdit(Panel5);
        e->setObjectName(QString::fromLatin1(name));
        e->setReadOnly(readOnly);
        return e;
    };
    auto labelled = [this, footer](int row, int column, const QString& label, QWidget* control, int tag) {
        control->setProperty("Tag", tag);
        footer->addWidget(new QLabel(label, Panel5), row, column * 2);
        footer->addWidget(control, row, column * 2 + 1);
    };
    DBEdit_XS = edit("DBEdit_XS", false);
    DBEdit_HJ = edit("DBEdit_HJ", true);
    cbJSFS = new QComboBox(Panel5);
    cbJSFS->setObjectName(QStringLiteral("DBLookupComboboxEh_JSFS"));
    labelled(0, 0, QStringLiteral("本次现收："), DBEdit_XS, 9);
    labelled(0, 1, QStringLiteral("结算方式："), cbJSFS, 9);
    labelled(1, 0, QStringLiteral("总 合 计："), DBEdit_HJ, 0);
    auto button = [this, footer](const char* name, const QString& caption, int row, int column, int tag) {
        auto* b = new QPushButton(caption, Panel5);
        b->setObjectName(QString::fromLatin1(name));
        b->setProperty("Tag", tag);
        footer->addWidget(b, row, column);
        return b;
    };
    btAssignJE = button("btAssignJE", QStringLiteral("结算金额分配(&F)"), 0, 4, 1);
    btJSLC = button("btJSLC", QStringLiteral("结算历程(&H)"), 1, 5, 0);
    btDYPZ = button("btDYPZ", QStringLiteral("调阅凭证(&L)"), 1, 6, 0);
    auto shown = [this, footer](const char* name, int row, int column, const QString& label) {
        auto* e = new QLineEdit(Panel5);
        e->setObjectName(QString::fromLatin1(name));
        e->setReadOnly(true);
        e->setProperty("Tag", 0);
        footer->addWidget(new QLabel(label, Panel5), row, column * 2);
        footer->addWidget(e, row, column * 2 + 1);
        return e;
    };
    DBEdit_ZDR = shown("DBEdit_ZDR", 2, 0, QStringLiteral("制单人："));
    DBEdit_SHR = shown("DBEdit_SHR", 2, 1, QStringLiteral("复核人："));
    static_cast<QVBoxLayout*>(layout())->addWidget(Panel5);

    connect(cbJSFS, &QComboBox::activated, this, [this] { SettlementMethodChosen(); });
    connect(btAssignJE, &QPushButton::clicked, this, [this] { btAssignJEClick(); });
    connect(btJSLC, &QPushButton::clicked, this, [this] { btJSLCClick(); });
    connect(btDYPZ, &QPushButton::clicked, this, [this] { btDYPZClick(); });
    connect(tbCK, &QToolButton::clicked, this, [this] { tbCKClick(); });
    connect(Edit_Codebar, &QLineEdit::returnPressed, this, [this] { Edit_CodebarEnter(); });
    connect(DBEdit_XS, &QLineEdit::editingFinished, this, [this] {
        if (!doc_->isOpen() || doc_->approved() || hideCost_)
            return;
        const auto v = SetDecimalFieldText(this, NumericFieldInfo{QStringLiteral("本次现收"), 2}, DBEdit_XS->text(),
                                           QStringLiteral("本次现收"));
        if (v && v->toDouble() != doc_->headerValue(QStringLiteral("XJS")).toDouble()) {
            doc_->setHeaderValue(QStringLiteral("XJS"), *v);
            PaidNowChanged();
        }
        showCorrectionHeader();
    });
    // Opening: no system log; the invoice type is the workstation's.
    if (dm_.IniDefault) {
        const int pjlx = dm_.IniDefault->ReadInteger(kSection, QStringLiteral("PJLX"), 0);
        ComboBox_PJLX->setCurrentIndex(pjlx >= 0 && pjlx < ComboBox_PJLX->count() ? pjlx : 0);
    }
    // Without the cost right the total and the amount received show nothing.
    hideCost_ = dm_.Settings.HideCost;
    if (hideCost_) {
        DBEdit_XS->setReadOnly(true);
        DBEdit_XS->setFocusPolicy(Qt::NoFocus);
    }
    if (dm_.Settings.ALLOW_FKC)
        SetColumnsReadOnly(grid(), QStringLiteral("SCRQ,YXQZ,CKBM"), false, QColor(0, 0, 255));
    openSettlementMethods(*methods_, cbJSFS, {0, 1, 9});
    PriceCorrectionRules rules = MakePriceCorrectionRules(dm_.Settings);
    rules.refresh = [this](GoodsDocument&, bool) {
        refreshControls();
        showSupplier();
    };
    UsePriceCorrectionRules(doc_->kind(), std::move(rules));
    start();
}

// ---- Loading and header ----

void TFormCG_CJD::documentLeft()
{
    stYUFYE->clear();
    stYINFYE->clear();
    stYINSYE->clear();
}

void TFormCG_CJD::documentLoaded(GoodsDocument::LoadResult result)
{
    TGoodsDocumentForm::documentLoaded(result);
    supplier_->Close();
    if (result == GoodsDocument::LoadResult::Created) {
        const bool calc = doc_->calcEnabled;
        doc_->calcEnabled = false;
        doc_->setHeaderValue(QStringLiteral("JSFSBM"), dm_.Settings.JSFS);
        for (int r = 0; r < methods_->count(); ++r)
            if (text(methods_->value(r, QStringLiteral("BM"))) == dm_.Settings.JSFS.trimmed())
                doc_->setHeaderValue(QStringLiteral("JSFSMC"), text(methods_->value(r, QStringLiteral("MC"))));
        doc_->setHeaderValue(QStringLiteral("ZY"), QString());
        doc_->setHeaderValue(QStringLiteral("BZ"), QString());
        // The day without a time of day.
        const QDate today = dm_.GetServerNow().date();
        doc_->setHeaderValue(QStringLiteral("RQ"), QDateTime(today, QTime(0, 0)));
        DateRQ->setDate(today);
        doc_->calcEnabled = calc;
        // The default supplier, silently: one that names nobody leaves the header as it is.
        if (!EnterSupplier(dm_.Settings.DEFAULT_GHS, false))
            departmentChanged(false, false);
    } else if (doc_->isOpen()) {
        const int pjlx = text(doc_->headerValue(QStringLiteral("PJLX"))).toInt();
        ComboBox_PJLX->setCurrentIndex(pjlx >= 0 && pjlx < ComboBox_PJLX->count() ? pjlx : 0);
        showSupplier();
        departmentChanged(false, false);
    }
    if (doc_->lines().count() > 0)
        CalcTotals();
    showHeader();
    showCorrectionHeader();
}

void TFormCG_CJD::showSupplier()
{
    supplier_->Open(QStringLiteral("select * from BM_WLDW where BM=:bm"),
                    {{QStringLiteral("bm"), text(doc_->headerValue(QStringLiteral("DWBM")))}});
    ShowPartnerBalances();
}

void TFormCG_CJD::ShowPartnerBalances()
{
    stYUFYE->clear();
    stYINFYE->clear();
    stYINSYE->clear();
    if (hideCost_ || supplier_->count() == 0)
        return;
    auto show = [this](QLabel* label, const char* column) {
        const QString field = QString::fromLatin1(column);
        const double v = supplier_->value(0, field).toDouble();
        if (v != 0)
            label->setText(QString::number(v, 'f', DecimalPlaces(supplier_->connection(), field)));
    };
    show(stYUFYE, "YUFYE");
    show(stYINFYE, "YINFYE");
    show(stYINSYE, "YINSYE");
}

void TFormCG_CJD::showCorrectionHeader()
{
    const bool open = doc_->isOpen();
    Edit_PJHM->setText(open ? text(doc_->headerValue(QStringLiteral("PJHM"))) : QString());
    const QVariant qx = doc_->headerValue(QStringLiteral("SKQX"));
    DBComboBox_QX->setCurrentText(qx.isNull() ? QString() : QString::number(qx.toInt()));
    DBEdit_XS->setText(hideCost_ ? QString() : amountText(doc_->headerValue(QStringLiteral("XJS"))));
    DBEdit_HJ->setText(hideCost_ ? QString() : amountText(doc_->headerValue(QStringLiteral("ZJE"))));
    cbJSFS->setCurrentIndex(cbJSFS->findData(text(doc_->headerValue(QStringLiteral("JSFSBM")))));
    showMakers();
}

void TFormCG_CJD::showMakers()
{
    DBEdit_ZDR->setText(doc_->isOpen() ? text(doc_->headerValue(QStringLiteral("ZDR"))) : QString());
    DBEdit_SHR->setText(doc_->isOpen() ? text(doc_->headerValue(QStringLiteral("SHR"))) : QString());
}

void TFormCG_CJD::writeHeader()
{
    TPurchaseDocumentForm::writeHeader();
    if (!doc_->isOpen())
        return;
    auto put = [this](const char* column, const QVariant& value) {
        const QString c = QString::fromLatin1(column);
        if (doc_->headerValue(c) != value)
            doc_->setHeaderValue(c, value);
    };
    put("PJLX", QString::number(std::max(0, ComboBox_PJLX->currentIndex())));
    put("PJHM", Edit_PJHM->text());
    if (!doc_->approved()) {
        bool ok = false;
        const int days = DBComboBox_QX->currentText().trimmed().toInt(&ok);
        if (ok && (doc_->headerValue(QStringLiteral("SKQX")).isNull() || doc_->headerValue(QStringLiteral("SKQX")).toInt() != days))
            doc_->setHeaderValue(QStringLiteral("SKQX"), days);
    }
}

void TFormCG_CJD::refreshControls()
{
    TPurchaseDocumentForm::refreshControls();
    const bool open = doc_->isOpen();
    const bool approved = open && doc_->approved();
    btAssignJE->setEnabled(open && !approved);
    DBEdit_XS->setEnabled(open && !approved);
    cbJSFS->setEnabled(open && !approved);
    Edit_Codebar->setEnabled(open && !approved);
    tbCK->setEnabled(open && !approved);
    btJSLC->setEnabled(approved && Pickers::Has(QStringLiteral("TFormCX_JSLC")));
    btDYPZ->setEnabled(approved && Pickers::Has(QStringLiteral("TFormCX_JZPZ")));
    showMakers();
}

void TFormCG_CJD::focusHeaderField(const QString& column)
{
    if (column == QLatin1String("JSFSBM"))
        cbJSFS->setFocus();
    else
        TPurchaseDocumentForm::focusHeaderField(column);
}

QString TFormCG_CJD::exportTitle() const { return dm_.Settings.DWMC + windowTitle(); }

QString TFormCG_CJD::pictureDepartment() const { return entry_->stockDept; }

QString TFormCG_CJD::stockDepartment() const { return entry_->stockDept; }

void TFormCG_CJD::btJSLCClick() { showSettlementHistory(); }

void TFormCG_CJD::btDYPZClick() { showVoucher(); }

void TFormCG_CJD::closeEvent(QCloseEvent* event)
{
    // The correction asks under the shared question's own caption (the frame's is the stock-in's).
    writeHeader();
    if (doc_->isOpen() && !doc_->approved() && doc_->HasPendingEdits()) {
        if (!ConfirmExitUnsaved(this)) {
            event->ignore();
            return;
        }
        doc_->Close();
    }
    TPurchaseDocumentForm::closeEvent(event);
    if (!event->isAccepted())
        return;
    if (dm_.IniDefault)
        dm_.IniDefault->WriteInteger(kSection, QStringLiteral("PJLX"), ComboBox_PJLX->currentIndex());
    supplier_->Close();
    methods_->Close();
}

bool TFormCG_CJD::EnterSupplier(const QString& code, bool typed)
{
    if (code.trimmed().isEmpty() || !doc_->isOpen())
        return false;
    const QString before = text(doc_->headerValue(QStringLiteral("BMBM")));
    const PurchaseEntry::Outcome outcome = entry_->EnterSupplier(code, typed);
    if (outcome != PurchaseEntry::Outcome::Entered) {
        if (typed)
            Edit_DWBM->setFocus();
        showHeader();
        return false;
    }
    showSupplier();
    doc_->setHeaderValue(QStringLiteral("SKQX"),
                         supplier_->count() > 0 ? supplier_->value(0, QStringLiteral("XYTS")).toInt() : 0);
    departmentChanged(text(doc_->headerValue(QStringLiteral("BMBM"))) != before, false);
    showHeader();
    showCorrectionHeader();
    return true;
}

bool TFormCG_CJD::supplierTyped(const QString& typed) { return EnterSupplier(typed, true); }

void TFormCG_CJD::btTSClick()
{
    if (!doc_->isOpen() || doc_->approved())
        return;
    QString code, name;
    if (PickPartner(code, name, QStringLiteral("GHS")))
        EnterSupplier(code, false);
}

void TFormCG_CJD::cbBMChange()
{
    if (!doc_->isOpen())
        return;
    const QString code = cbBM->currentData().toString();
    if (code.isEmpty())
        return;
    if (!doc_->approved()) {
        if (code == text(doc_->headerValue(QStringLiteral("BMBM"))))
            return;
        doc_->setHeaderValue(QStringLiteral("BMBM"), code);
        departmentChanged(true, true);
    } else {
        // Viewing: the stock department of the chosen department, nothing written.
        entry_->stockDept = code;
        ResolveStockDepartment(dm_, entry_->stockDept);
        GetDefaultWarehouse(dm_, DefaultWarehouse, DefaultWarehouseName, entry_->stockDept, QString());
    }
    showHeader();
}

void TFormCG_CJD::departmentChanged(bool refill, bool clearHandler)
{
    entry_->DepartmentChanged(departments_.get(), buyers_.get(), clearHandler);
    const QString stock = entry_->stockDept;
    DefaultWarehouse.clear();
    DefaultWarehouseName.clear();
    if (!stock.isEmpty())
        GetDefaultWarehouse(dm_, DefaultWarehouse, DefaultWarehouseName, stock, QString());
    SetWarehouseColumnsVisible(grid(), true);
    if (!refill)
        return;
    LastWarehouse.clear();
    LastWarehouseName.clear();
    fillLinesWarehouse(stock);
}

// ---- Settlement ----

void TFormCG_CJD::SettlementMethodChosen()
{
    if (!doc_->isOpen() || doc_->approved())
        return;
    const QString code = cbJSFS->currentData().toString();
    int m = -1;
    for (int r = 0; r < methods_->count(); ++r)
        if (text(methods_->value(r, QStringLiteral("BM"))) == code)
            m = r;
    if (code.isEmpty() || m < 0)
        return;
    doc_->setHeaderValue(QStringLiteral("JSFSBM"), code);
    doc_->setHeaderValue(QStringLiteral("JSFSMC"), text(methods_->value(m, QStringLiteral("MC"))));
    const bool several = documents::FillSettlementLines(settlementLines(), *methods_, m, doc_->currentId(),
                                                         cbJSFS->currentText(), doc_->headerValue(QStringLiteral("XJS")));
    btAssignJE->setFocusPolicy(several ? Qt::StrongFocus : Qt::NoFocus);
    showCorrectionHeader();
}

void TFormCG_CJD::PaidNowChanged()
{
    if (allocating || !doc_->isOpen())
        return;
    documents::PutPaidNowOnFirstLine(settlementLines(), doc_->headerValue(QStringLiteral("XJS")));
    documents::UpdateAmountsToSettle(*doc_, QStringLiteral("ZJE"));
}

void TFormCG_CJD::btAssignJEClick()
{
    if (!doc_->isOpen() || doc_->approved())
        return;
    const QString code = cbJSFS->currentData().toString();
    bool several = false;
    for (int r = 0; r < methods_->count(); ++r)
        several = several || (text(methods_->value(r, QStringLiteral("BM"))) == code &&
                              methods_->value(r, QStringLiteral("LX")).toInt() == 9);
    if (!several)
        return;
    allocating = true;
    AssignSettlementAmounts(this, doc_->header(), settlementLines(), nullptr, *methods_, QStringLiteral("CJD"), QString());
    allocating = false;
    showCorrectionHeader();
    if (btOK->isEnabled())
        btOK->setFocus();
}

// ---- Lines ----

OutgoingLines TFormCG_CJD::lineContext() const
{
    OutgoingLines ctx(dm_);
    ctx.stockDept = entry_->stockDept;
    ctx.deptWarehouse = DefaultWarehouse;
    ctx.deptWarehouseName = DefaultWarehouseName;
    ctx.lastWarehouse = LastWarehouse;
    ctx.lastWarehouseName = LastWarehouseName;
    ctx.negativeStock = dm_.Settings.ALLOW_FKC;
    ctx.owner = const_cast<TFormCG_CJD*>(this);
    return ctx;
}

bool TFormCG_CJD::AddMedicineLine(const QString& code, int mode)
{
    if (!doc_->isOpen() || doc_->approved() || code.trimmed().isEmpty())
        return false;
    // The batches are the department's: the supplier is not needed.
    if (WarnIfEmpty(this, text(doc_->headerValue(QStringLiteral("BMBM"))), QStringLiteral("部门"))) {
        cbBM->setFocus();
        return false;
    }
    pendingBatch_.reset();
    const bool entered = enterMedicineLine(code, mode);
    pendingBatch_.reset();
    return entered;
}

bool TFormCG_CJD::chooseBatch(const RowSet& drug, int d)
{
    RowSet rows(dm_.MainConnection);
    OpenOutgoingBatches(dm_.MainConnection, rows, entry_->stockDept, text(drug.value(d, QStringLiteral("BM"))));
    const QDateTime day(DateRQ->date(), QTime(0, 0));
    const BatchPick pick = ChooseOutgoingBatch(rows, dm_.Settings.PH_Auto, [this, &day](RowSet& batches) {
        int chosen = 0;
        return ChooseLineBatch(this, batches, QStringLiteral("CJD"), true, day, chosen) ? chosen : -1;
    });
    // A closed dialog leaves the line as it was.
    if (pick.cancelled)
        return false;
    pendingBatch_ = pick.batch;
    return true;
}

void TFormCG_CJD::completeLine(int row, const RowSet& drug, int d)
{
    filledLine_ = row;
    FillPriceCorrectionLine(lineContext(), *doc_, row, text(drug.value(d, QStringLiteral("CCTJ"))), pendingBatch_);
    warehouseWritten(row);
    CalcTotals();
}

void TFormCG_CJD::PickMedicinesClick()
{
    if (!doc_->isOpen() || doc_->approved())
        return;
    if (WarnIfEmpty(this, text(doc_->headerValue(QStringLiteral("BMBM"))), QStringLiteral("部门"))) {
        cbBM->setFocus();
        return;
    }
    StockDrugOptions options;
    options.dept = entry_->stockDept;
    options.docKind = QStringLiteral("CJD");
    QStringList codes;
    if (!PickStockDrug(options, codes) || codes.isEmpty())
        return;
    enterPickedCodes(codes, [this](const QString& code) { return AddMedicineLine(code, PickedCode); });
}

void TFormCG_CJD::PickBatchClick()
{
    const int row = currentLine();
    if (!doc_->isOpen() || doc_->approved() || row < 0)
        return;
    RowSet& lines = doc_->lines();
    if (WarnIfEmpty(this, text(lines.value(row, QStringLiteral("YPBM"))), QStringLiteral("药品编码"))) {
        setCurrentLine(row, QStringLiteral("YPBM"));
        return;
    }
    if (text(lines.value(row, QStringLiteral("CB"))) != QLatin1String("A"))
        return;
    BatchChoice choice;
    if (!PickBatch(choice, entry_->stockDept, text(lines.value(row, QStringLiteral("YPBM"))), QStringLiteral("CJD"),
                   QDateTime(DateRQ->date(), QTime(0, 0)), true))
        return;
    // The chosen batch's cost is both prices again: the difference starts over.
    const OutgoingBatch batch = OutgoingBatchOf(choice);
    PutPriceCorrectionBatch(lineContext(), *doc_, row, batch, true, batch.CBJJ, batch.KYSL);
    warehouseWritten(row);
    CalcTotals();
    lineUpdated(row);
}

void TFormCG_CJD::typedBatch(int row, const QString& typed)
{
    RowSet& lines = doc_->lines();
    const QString drug = text(lines.value(row, QStringLiteral("YPBM")));
    const TypedOutgoingBatch found = LookUpTypedBatch(dm_.MainConnection, entry_->stockDept, drug, typed);
    OutgoingBatch batch = found.row.value_or(OutgoingBatch{});
    batch.SCPH = found.code;
    // A typed batch takes what the batch owns, not only what is available.
    PutPriceCorrectionBatch(lineContext(), *doc_, row, batch, found.row.has_value(), batch.CBJJ, batch.KCSL);
    if (found.row)
        warehouseWritten(row);
    CalcTotals();
    lineUpdated(row);
}

bool TFormCG_CJD::splitQuantity(int row, const QString& typed)
{
    RowSet& lines = doc_->lines();
    bool ok = false;
    const double quantity = typed.trimmed().toDouble(&ok);
    if (text(lines.value(row, QStringLiteral("CB"))) != QLatin1String("A") || !ok || quantity <= 0)
        return false;
    const QString drug = text(lines.value(row, QStringLiteral("YPBM")));
    RowSet rows(dm_.MainConnection);
    OpenOutgoingBatches(dm_.MainConnection, rows, entry_->stockDept, drug);
    const QList<int> written = SplitPriceCorrectionQuantity(lineContext(), *doc_, row, quantity, OutgoingBatches(rows),
                                                            ReadOutgoingMedicine(dm_.MainConnection, drug));
    linesReset();
    CalcTotals();
    if (!written.isEmpty())
        setCurrentLine(written.last(), QStringLiteral("SL"));
    return true;
}

void TFormCG_CJD::typedWarehouse(int row, const QString& typed)
{
    RowSet& lines = doc_->lines();
    RowSet found(dm_.MainConnection);
    found.Open(QStringLiteral("select BM, MC from BM_CK where BM=:ck and BMBM=:bm and QY_FLAG=:qy"),
               {{QStringLiteral("ck"), typed}, {QStringLiteral("bm"), entry_->stockDept}, {QStringLiteral("qy"), QStringLiteral("T")}});
    QString code, name;
    if (found.count() > 0) {
        code = text(found.value(0, QStringLiteral("BM")));
        name = text(found.value(0, QStringLiteral("MC")));
    } else if (!PickWarehouse(code, name, entry_->stockDept)) {
        return;
    }
    lines.setValue(row, QStringLiteral("CKBM"), code);
    lines.setValue(row, QStringLiteral("CKMC"), name);
    lineFieldChanged(row, QStringLiteral("CKMC"));
    lineUpdated(row);
}

bool TFormCG_CJD::lineTextEntered(int row, const QString& field, const QVariant& value)
{
    RowSet& lines = doc_->lines();
    const QString typed = value.toString().trimmed();
    auto needsMedicine = [&] {
        if (!WarnIfEmpty(this, text(lines.value(row, QStringLiteral("YPBM"))), QStringLiteral("药品编码")))
            return false;
        setCurrentLine(row, QStringLiteral("YPBM"));
        return true;
    };
    if (field == QLatin1String("YPBM")) {
        if (typed.isEmpty())
            return false;
        setCurrentLine(row);
        AddMedicineLine(typed, TypedCode);
        return false;
    }
    if (field == QLatin1String("SCPH")) {
        if (needsMedicine() || text(lines.value(row, QStringLiteral("CB"))) != QLatin1String("A"))
            return false;
        typedBatch(row, typed);
        return false;
    }
    if (field == QLatin1String("SL")) {
        const NumericFieldInfo info{QStringLiteral("数量"), lines.columns()[lines.columnIndex(field)].XSW};
        if (ValidateDecimalText(this, info, typed, QString()) || needsMedicine())
            return false;
        if (splitQuantity(row, typed))
            return false;
        return TPurchaseDocumentForm::lineTextEntered(row, field, value);
    }
    if (field == QLatin1String("YXQZ"))
        return lines.value(row, QStringLiteral("YXQX")).toInt() > 0;
    if (field == QLatin1String("CKBM")) {
        if (!typed.isEmpty() && !needsMedicine())
            typedWarehouse(row, typed);
        return false;
    }
    return TPurchaseDocumentForm::lineTextEntered(row, field, value);
}

void TFormCG_CJD::lineFieldChanged(int row, const QString& field)
{
    if (stockedLineFieldChanged(row, field))
        return;
    TPurchaseDocumentForm::lineFieldChanged(row, field);
    CalcTotals();
}

void TFormCG_CJD::linesChanged() { CalcTotals(); }

void TFormCG_CJD::CalcTotals()
{
    if (!doc_->isOpen())
        return;
    CalcPriceCorrectionTotals(*doc_, this);
    refreshFooters();
    showCorrectionHeader();
}

void TFormCG_CJD::refreshFooters()
{
    for (const QString& field : sumColumns) {
        const int g = grid().columnOf(field);
        if (g < 0)
            continue;
        const double sum = FooterSum(doc_->lines(), field, 2);
        const int decimals = field == QLatin1String("SL") ? dm_.Settings.QtyDecimals : 2;
        grid().columns()[g].footer = FormatFloatText(12, decimals, false, sum);
    }
    grid().refreshFooter();
}

// ---- Copy and scanning ----

void TFormCG_CJD::tbCKClick()
{
    if (!doc_->isOpen() || doc_->approved())
        return;
    if (WarnIfEmpty(this, text(doc_->headerValue(QStringLiteral("BMBM"))), QStringLiteral("部门"))) {
        cbBM->setFocus();
        return;
    }
    writeHeader();
    const CopySource& source = stockInSource();
    const RefPickResult chosen = PickReferenceDocument(
        this, RefPickRequest{entry_->stockDept, text(doc_->headerValue(QStringLiteral("DWBM"))), source.source,
                             source.columns, source.mode});
    const QString id = chosen.chosenId;
    if (id.isEmpty())
        return;
    db::Connection& c = dm_.MainConnection;
    QString from = text(db::scalar(c, QStringLiteral("select BMBM from RKD_ZB where ID=:id"), {{QStringLiteral("id"), id}}));
    ResolveStockDepartment(dm_, from);
    const bool sameStore = from == entry_->stockDept;
    // Lines of medicines gone from the catalogue are left out.
    RowSet in(c);
    in.Open(QStringLiteral("select M.*, Y.CCTJ as YP_CCTJ from RKD_MX M join BM_YP Y on Y.BM=M.YPBM where M.ID=:id "
                           "order by M.NB"),
            {{QStringLiteral("id"), id}});
    RowSet& lines = doc_->lines();
    // A department with several warehouses and no rule for the storage condition keeps the
    // warehouse the fill wrote last.
    QString warehouse = LastWarehouse, warehouseName = LastWarehouseName;
    int row = currentLine();
    CopySourceLines(this, *doc_, source, in, row, [&](int r, const RowSet& src, int s, const RowSet&) {
        // The received quantity at the stock-in's price as both prices; no difference yet.
        const QVariant price = src.value(s, QStringLiteral("DJ"));
        lines.setValue(r, QStringLiteral("YJ"), price);
        lines.setValue(r, QStringLiteral("XJ"), price);
        lines.setValue(r, QStringLiteral("DJ"), QVariant());
        lines.setValue(r, QStringLiteral("JE"), QVariant());
        // The batch the stock-in's approval wrote back names the stock row.
        lines.setValue(r, QStringLiteral("RKPH"), src.value(s, QStringLiteral("RKPH")));
        if (!DefaultWarehouse.isEmpty()) {
            warehouse = DefaultWarehouse;
            warehouseName = DefaultWarehouseName;
        } else if (sameStore) {
            warehouse = text(src.value(s, QStringLiteral("CKBM")));
            warehouseName = text(src.value(s, QStringLiteral("CKMC")));
        } else {
            QString code, name;
            GetDefaultWarehouse(dm_, code, name, entry_->stockDept, text(src.value(s, QStringLiteral("YP_CCTJ"))));
            if (!code.isEmpty()) {
                warehouse = code;
                warehouseName = name;
            }
        }
        lines.setValue(r, QStringLiteral("CKBM"), warehouse);
        lines.setValue(r, QStringLiteral("CKMC"), warehouseName);
        warehouseWritten(r);
    });
    linesReset();
    CalcTotals();
    setCurrentLine(0, QStringLiteral("YPBM"));
}

void TFormCG_CJD::Edit_CodebarEnter()
{
    if (!doc_->isOpen())
        return;
    ScanSteps steps;
    steps.traceCode = false;
    for (int r = 0; r < methods_->count(); ++r)
        steps.settlementCodes << text(methods_->value(r, QStringLiteral("BM")));
    ScanHandlers scan;
    scan.steps = steps;
    scan.settlementCode = [this, &steps](int codeRow) {
        if (doc_->approved())
            return;
        cbJSFS->setCurrentIndex(cbJSFS->findData(steps.settlementCodes[codeRow]));
        SettlementMethodChosen();
    };
    const bool entered = enterScan(
        Edit_Codebar->text(), [](const QString&) {},
        [this](const QString& code, bool exact) { AddMedicineLine(code, exact ? ScannedCode : ScannedText); }, scan);
    Edit_Codebar->clear();
    if (!entered)
        FocusNextControl(this, Edit_Codebar);
}

// ---- Hot keys ----

bool TFormCG_CJD::RunCommand(int command)
{
    if (focusCommand(command, {{161, cbYG}, {182, DBComboBox_QX}, {191, ComboBox_PJLX}, {192, Edit_PJHM}, {301, Edit_Codebar},
                               {321, DBEdit_XS}, {341, cbJSFS}, {352, Edit_BZ}}))
        return true;
    if (doc_->isOpen() && !doc_->approved()) {
        switch (command) {
        case 402:
            grid().view()->setFocus();
            setCurrentLine(std::max(0, currentLine()), QStringLiteral("YPBM"));
            PickMedicinesClick();
            return true;
        case 403:
            grid().view()->setFocus();
            setCurrentLine(currentLine(), QStringLiteral("SCPH"));
            PickBatchClick();
            return true;
        default:
            break;
        }
    }
    return TPurchaseDocumentForm::RunCommand(command);
}

}  // namespace purchasing
