/*
 * Runs the stock transfer document, which moves medicines from one department's warehouse to
 * another's with batch, quantity, price and cost on each line. One constructor serves the editing
 * window and, when given a number, the review window (CheckMode), where the verdict panel is used
 * on a loaded document. Header choices go through outChanged and inChanged, which set the stock
 * departments and lists that later lookups rely on. Typed, scanned and picked medicines meet in
 * LookupDrug, quantities in SplitQuantity, and whole-document fills pass fillStarts and then
 * runFill.
 */
#include "KC_DBDForm.h"
#include "FormHelpers.h"

#include "BatchSplit.h"
#include "InventoryPosting.h"

#include "db/Db.h"
#include "db/RowSet.h"
#include "db/SearchIndex.h"
#include "docs/DocumentHelpers.h"
#include "docs/Rounding.h"
#include "net/ApiService.h"
#include "base/Prompter.h"
#include "lists/Pickers.h"
#include "session/DMForm.h"
#include "session/Rights.h"
#include "ui/BLL_2.h"
#include "ui/DataGrid.h"
#include "ui/GridSetup.h"
#include "ui/HotKeys.h"
#include "ui/WindowRegistry.h"

#include <algorithm>
#include <cmath>
#include <span>

#include <QBoxLayout>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QPushButton>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QMenu>
#include <QScopeGuard>
#include <QToolButton>

namespace inventory {

namespace {

using namespace helpers;

// The price name used when the workstation has none stored, and the one forced on operators who
// may not choose a price.
const QString kCostPrice = QStringLiteral("成本价");
const QString kFillFailed = QStringLiteral("填充明细失败！");

// Prices and amounts of a line at the columns' two places.
double round2(double v) { return std::round(v * 100.0) / 100.0; }

// Gives the department whose stock 'code' draws on. A code in the loaded list is resolved from
// that row's BM, FL and LX; another code is asked from the database; an empty code gives an empty
// result.
QString stockDeptOf(TFormDM& dm, const RowSet& rows, const QString& code)
{
    const int d = rowOf(rows, code);
    QString stock;
    if (d >= 0) {
        QVariantMap row{{QStringLiteral("BM"), rows.value(d, QStringLiteral("BM"))},
                        {QStringLiteral("FL"), rows.value(d, QStringLiteral("FL"))},
                        {QStringLiteral("LX"), rows.value(d, QStringLiteral("LX"))}};
        ResolveStockDepartment(dm, stock, &row);
    } else if (!code.isEmpty()) {
        stock = StockDepartmentOf(dm.MainConnection, code);
    }
    return stock;
}

}  // namespace

// The number alone turns the new window into a review: the constructor derives CheckMode from it,
// so an empty number would give the ordinary editing window.
TFormKC_DBD* TFormKC_DBD::CreateForCheck(QWidget* owner, TFormDM& dm, const QString& number)
{
    return new TFormKC_DBD(owner, dm, false, number);
}

// The order of the steps matters: document rules first, then the boxes, the price basis and the
// department lists, then start(). The review part comes after start(), since it loads its document
// through the finished window and locks the controls afterwards.
TFormKC_DBD::TFormKC_DBD(QWidget* owner, TFormDM& dm, bool asTab, const QString& reviewId)
    : TGoodsDocumentForm(owner, dm, QStringLiteral("FormKC_DBD"), TransferKind(), asTab),
      settings_(TransferSettingsOf(dm.Settings)),
      outDepartments_(std::make_unique<RowSet>(dm.MainConnection)),
      inDepartments_(std::make_unique<RowSet>(dm.MainConnection)),
      outWarehouses_(std::make_unique<RowSet>(dm.MainConnection)),
      inWarehouses_(std::make_unique<RowSet>(dm.MainConnection)),
      keepers_(std::make_unique<RowSet>(dm.MainConnection)),
      categories_(std::make_unique<RowSet>(dm.MainConnection))
{
    // Set before UseTransferRules, which takes it to choose the rules.
    CheckMode = !reviewId.isEmpty();
    UseTransferRules(doc_->kind(), settings_, CheckMode);
    // New lines pass the outbound review unless quality control asks for a reviewer.
    doc_->kind().lineDefaults = [this](GoodsDocument& d, int row) {
        if (dm_.Settings.GspCheck)
            return;
        for (const char* c : {"BZQK", "ZLZK", "FHJL"})
            d.lines().setValue(row, QString::fromLatin1(c), QStringLiteral("合格"));
        d.lines().setValue(row, QStringLiteral("FHRQ"), QDateTime(dm_.SessionDate, QTime(0, 0)));
    };
    // The out-department and the keeper get only their codes here. Their names, and a warehouse if
    // there is just one, follow in documentLoaded, once the lists they are looked up in have been
    // filled for that department.
    doc_->kind().defaults = [this](GoodsDocument& d) {
        d.setHeaderValue(QStringLiteral("DCBMBM"), dm_.OperatorDept);
        d.setHeaderValue(QStringLiteral("PSZXBM"), dm_.Settings.PSZXBM);
        d.setHeaderValue(QStringLiteral("PSZXMC"), dm_.Settings.PSZXMC);
        d.setHeaderValue(QStringLiteral("JBRBM"), dm_.OperatorCode);
        d.setHeaderValue(QStringLiteral("SYJG"), PriceBasis);
        d.setHeaderValue(QStringLiteral("ZY"), QString());
        d.setHeaderValue(QStringLiteral("BZ"), QString());
        for (const char* flag : {"SH", "QR", "YS"})
            d.setHeaderValue(QString::fromLatin1(flag), QStringLiteral("F"));
    };
    // Adds up six line columns into their header totals, each rounded on its own. Lines with SL 10
    // and 2.5 give a ZSL of 12.5; a header that already holds 12.5 is not written again.
    doc_->kind().totals = [this](GoodsDocument& d, int, QWidget* w) {
        const std::pair<const char*, const char*> sums[] = {{"SL", "ZSL"}, {"JS", "ZJS"},   {"SS", "ZSS"},
                                                            {"JE", "ZJE"}, {"DBCB", "ZCB"}, {"DBCE", "ZCE"}};
        for (const auto& [line, total] : sums) {
            double sum = 0;
            for (int r = 0; r < d.lines().count(); ++r)
                sum += d.lines().value(r, QString::fromLatin1(line)).toDouble();
            const double rounded = RoundAmountChecked(w, QString::fromLatin1(total), sum);
            const QVariant stored = d.headerValue(QString::fromLatin1(total));
            // Only real changes: an approved document opened must not look edited.
            if (stored.isNull() || stored.toDouble() != rounded)
                d.setHeaderValue(QString::fromLatin1(total), rounded);
        }
        refreshFooters();
    };
    sumColumns = {QStringLiteral("SL"), QStringLiteral("JE"), QStringLiteral("DBCB"), QStringLiteral("DBCE"),
                  QStringLiteral("JS"), QStringLiteral("SS")};

    DBLookupComboboxEh_DCBM = lookupBox("DBLookupComboboxEh_DCBM");
    DBLookupComboboxEh_DCCK = lookupBox("DBLookupComboboxEh_DCCK");
    DBLookupComboboxEh_DRBM = lookupBox("DBLookupComboboxEh_DRBM");
    DBLookupComboboxEh_DRCK = lookupBox("DBLookupComboboxEh_DRCK");
    DBLookupComboboxEh_JBR = lookupBox("DBLookupComboboxEh_JBR");
    DBComboBox_JG = lookupBox("DBComboBox_JG");
    DBComboBox_JG->addItems(GetPriceNameList(true).split(QLatin1Char(',')));
    DBMemo_BZ = new QPlainTextEdit;
    DBMemo_BZ->setObjectName(QStringLiteral("DBMemo_BZ"));
    DBMemo_BZ->setMaximumHeight(48);
    MemoEnterKeys(DBMemo_BZ);
    lbMessage = new QLabel;
    lbMessage->setObjectName(QStringLiteral("lbMessage"));
    lbMessage->setVisible(false);
    Edit_Codebar = new QLineEdit;
    Edit_Codebar->setObjectName(QStringLiteral("Edit_Codebar"));
    DateRQ->setProperty("Tag", 9);
    addHeaderField(1, 0, QStringLiteral("调出部门："), DBLookupComboboxEh_DCBM, 9);
    addHeaderField(1, 1, QStringLiteral("调出仓库："), DBLookupComboboxEh_DCCK, 9);
    addHeaderField(1, 2, QStringLiteral("库 管 员："), DBLookupComboboxEh_JBR, 9);
    addHeaderField(2, 0, QStringLiteral("调入部门："), DBLookupComboboxEh_DRBM, 9);
    addHeaderField(2, 1, QStringLiteral("调入仓库："), DBLookupComboboxEh_DRCK, 9);
    addHeaderField(2, 2, QStringLiteral("适用价格："), DBComboBox_JG, 9);
    addShownHeaderField(3, 0, QStringLiteral("配送中心："), QStringLiteral("PSZXMC"));
    addHeaderField(3, 1, QStringLiteral("备注："), DBMemo_BZ, 9);
    header()->addWidget(lbMessage, 3, 4);
    addShownHeaderField(4, 0, QStringLiteral("制 单 人："), QStringLiteral("ZDR"));
    addShownHeaderField(4, 1, QStringLiteral("复核人："), QStringLiteral("SHR"));
    addHeaderField(4, 2, QStringLiteral("药品条码："), Edit_Codebar, 8);
    // The current line's medicine, under the bar-code box.
    Edit_YPMC = lineNameBox(QStringLiteral("Edit_YPMC"));
    Edit_YPMC->setParent(headerPanel);
    Edit_YPMC->setProperty("Tag", 0);
    header()->addWidget(Edit_YPMC, 5, 5);
    DBLookupComboboxEh_LB = new QComboBox;
    DBLookupComboboxEh_LB->setObjectName(QStringLiteral("DBLookupComboboxEh_LB"));
    DBLookupComboboxEh_LB->setMaxVisibleItems(20);
    addHeaderField(5, 0, QStringLiteral("药品类别："), DBLookupComboboxEh_LB, 9);
    // The enabled categories by level, all of them first.
    IndentTreeLookup(*categories_, QStringLiteral("select * from BM_YPLB where QY_FLAG='T' order by BM"), QStringLiteral("ALL"));
    for (int r = 0; r < categories_->count(); ++r)
        DBLookupComboboxEh_LB->addItem(categories_->value(r, QStringLiteral("MC")).toString(),
                                       text(categories_->value(r, QStringLiteral("BM"))));
    // Opens on the entry with the code "%". The code is kept as the entry's data, and btALLClick
    // hands that on, not the name shown.
    DBLookupComboboxEh_LB->setCurrentIndex(DBLookupComboboxEh_LB->findData(QStringLiteral("%")));
    btDYPZ = new QPushButton(QStringLiteral("调阅凭证(&L)"));
    btDYPZ->setObjectName(QStringLiteral("btDYPZ"));
    btDYPZ->setEnabled(false);
    header()->addWidget(btDYPZ, 4, 6);
    connect(btDYPZ, &QPushButton::clicked, this, [this] { btDYPZClick(); });
    btALL = new QPushButton(QStringLiteral("全部调拨(&V)"), headerPanel);
    btALL->setObjectName(QStringLiteral("btALL"));
    btALL->setProperty("Tag", 9);
    header()->addWidget(btALL, 5, 2);
    connect(btALL, &QPushButton::clicked, this, [this] {
        Operation op(this, QStringLiteral("全部调拨失败！"));
        btALLClick();
    });
    tbCK = new QToolButton(navigator);
    tbCK->setObjectName(QStringLiteral("tbCK"));
    tbCK->setText(QStringLiteral("参考[&K]"));
    PopupMenu1 = new QMenu(tbCK);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1_RKD = PopupMenu1->addAction(QStringLiteral("入库单(&R)"));
    PopupMenu1_RKD->setObjectName(QStringLiteral("PopupMenu1_RKD"));
    PopupMenu1_DBD = PopupMenu1->addAction(QStringLiteral("调拨单(&D)"));
    PopupMenu1_DBD->setObjectName(QStringLiteral("PopupMenu1_DBD"));
    PopupMenu1_BHD = PopupMenu1->addAction(QStringLiteral("补货单(&B)"));
    PopupMenu1_BHD->setObjectName(QStringLiteral("PopupMenu1_BHD"));
    connect(PopupMenu1_RKD, &QAction::triggered, this, [this] {
        Operation op(this, kFillFailed);
        PopupMenu1_RKDClick();
    });
    // Both entries share one handler, which tells them apart by the action it is given.
    for (QAction* item : {PopupMenu1_DBD, PopupMenu1_BHD})
        connect(item, &QAction::triggered, this, [this, item] {
            Operation op(this, kFillFailed);
            PopupMenu1_DBDClick(item);
        });
    tbCK->setMenu(PopupMenu1);
    // The button has no click of its own: pressing it opens the menu at once.
    tbCK->setPopupMode(QToolButton::InstantPopup);
    navigator->addWidget(tbCK);
    tbImport = new QAction(QStringLiteral("导入[&I]"), toolbar);
    tbImport->setObjectName(QStringLiteral("tbImport"));
    toolbar->insertAction(tbExit, tbImport);
    connect(tbImport, &QAction::triggered, this, [this] {
        Operation op(this, kFillFailed);
        tbImportClick();
    });
    // Built for the editing window too, and before any call of refreshControls, which walks the
    // panel's controls without asking for the mode.
    buildReviewPanel();

    // The applied price: the last one used, or the cost price for whoever may not choose.
    PriceBasis = dm.IniDefault ? dm.IniDefault->ReadString(QStringLiteral("DBD"), QStringLiteral("SYJG"), kCostPrice)
                               : kCostPrice;
    // A true answer means the operator may not choose. The disabled box then serves as the test
    // elsewhere: inChanged ignores the receiving department's own price and a scanned price is
    // refused.
    if (CheckOtherRight(dm, nullptr, QStringLiteral("YJDB"))) {
        PriceBasis = kCostPrice;
        DBComboBox_JG->setEnabled(false);
    }
    DBComboBox_JG->setCurrentText(PriceBasis);
    // PriceBasis is the price's name, as shown in the box and stored in SYJG; PriceField is the
    // column that goes with it. Whoever changes the first must derive the second again, which
    // DBComboBox_JGClick does.
    PriceField = PriceNameToField(PriceBasis, QStringLiteral("CBJJ"));

    // The activated signal comes only from the user's choice. Setting an index in code, as
    // showHeader does, does not start these handlers.
    connect(DBLookupComboboxEh_DCBM, &QComboBox::activated, this, [this] { OutDepartmentChosen(); });
    connect(DBLookupComboboxEh_DRBM, &QComboBox::activated, this, [this] { InDepartmentChosen(); });
    // Writes code and name together from the chosen row, so the two header columns cannot drift
    // apart. The row sets are captured as plain pointers, which holds because the form owns them
    // as long as the connections live.
    const auto chosen = [this](QComboBox* box, const RowSet* rows, const char* code, const char* name) {
        connect(box, &QComboBox::activated, this, [this, box, rows, code, name] {
            if (!doc_->isOpen() || doc_->approved())
                return;
            const int r = rowOf(*rows, box->currentData().toString());
            if (r < 0)
                return;
            doc_->setHeaderValue(QString::fromLatin1(code), text(rows->value(r, QStringLiteral("BM"))));
            doc_->setHeaderValue(QString::fromLatin1(name), text(rows->value(r, QStringLiteral("MC"))));
        });
    };
    chosen(DBLookupComboboxEh_DCCK, outWarehouses_.get(), "DCCKBM", "DCCKMC");
    chosen(DBLookupComboboxEh_DRCK, inWarehouses_.get(), "DRCKBM", "DRCKMC");
    chosen(DBLookupComboboxEh_JBR, keepers_.get(), "JBRBM", "JBRMC");
    connect(DBComboBox_JG, &QComboBox::activated, this, [this] { DBComboBox_JGClick(true); });
    connect(Edit_Codebar, &QLineEdit::returnPressed, this, [this] { Edit_CodebarKeyPress(); });
    connect(grid_, &DataGrid::ellipsisClicked, this, [this](int, const QString& field) {
        if (field.compare(QLatin1String("SL"), Qt::CaseInsensitive) == 0)
            DBGridEh1Columns13EditButtonClick();
        else if (field.compare(QLatin1String("YPBM"), Qt::CaseInsensitive) == 0)
            PickMedicinesClick();
        else if (field.compare(QLatin1String("SCPH"), Qt::CaseInsensitive) == 0)
            PickBatchClick();
    });

    // Both lists have to be filled before a document loads, because outChanged and inChanged look
    // the departments up in them.
    LoadDepartmentLookup(dm, *outDepartments_, false, true, QString());
    FillLookupBox(DBLookupComboboxEh_DCBM, *outDepartments_, QStringLiteral("BM"), QStringLiteral("MZ"));
    LoadDepartmentLookup(dm, *inDepartments_, false, false, QString());
    FillLookupBox(DBLookupComboboxEh_DRBM, *inDepartments_, QStringLiteral("BM"), QStringLiteral("MZ"));
    start();
    // A batch the out-warehouse does not hold may be given its dates where negative stock is allowed.
    if (dm.Settings.ALLOW_FKC)
        SetColumnsReadOnly(*grid_, QStringLiteral("SCRQ,YXQZ"), false, QColor(0, 0, 255));
    // The reviewer's count, and its mismatches in red, only where the count is required; also
    // after the column layout was set again.
    const bool counted = CheckMode && dm.Settings.FH_NEED;
    // Applies the columns only when the visibility really differs, and does nothing when the grid
    // has no FHSL column.
    const auto countColumn = [this, counted] {
        if (const int c = grid_->columnOf(QStringLiteral("FHSL")); c >= 0 && grid_->columns()[c].visible != counted) {
            grid_->columns()[c].visible = counted;
            grid_->applyColumns();
        }
    };
    countColumn();
    connect(tbSZBL, &QAction::triggered, this, countColumn);
    // Runs for each row that is painted. A line with SL 10 and a count of 8 is red, and so is one
    // not counted yet, since an empty FHSL reads as 0; at 10 it returns to the usual colour.
    model_->rowForeground = [this, counted](int row) -> QVariant {
        const RowSet& lines = doc_->lines();
        if (!counted || row < 0 || row >= lines.count())
            return {};
        if (lines.value(row, QStringLiteral("FHSL")).toDouble() != lines.value(row, QStringLiteral("SL")).toDouble())
            return QColor(Qt::red);
        return {};
    };
    if (CheckMode) {
        setWindowTitle(windowTitle() + QStringLiteral("复核 ( 单号: ") + reviewId + QStringLiteral(" )"));
        // The document is loaded the way a typed number is: put in the number box, then the box is
        // left.
        Edit_ID->setText(reviewId);
        Edit_IDExit();
        hotKeys_->setKeys({});
        toolbar->setProperty("Tag", 111);
        navigator->setProperty("Tag", 111);
        headerPanel->setProperty("Tag", 222);
        SetFormViewOnly(dm_, this);
        // Nothing to type or scan in a review: the number, date, bar-code and category boxes go
        // with their captions.
        const QList<QWidget*> boxes{Edit_ID, DateRQ, Edit_Codebar, Edit_YPMC, DBLookupComboboxEh_LB, btALL};
        for (QWidget* w : boxes) {
            w->hide();
            // A box does not know its caption; it is found as the label whose buddy is the box.
            for (QLabel* l : headerPanel->findChildren<QLabel*>())
                if (l->buddy() == w)
                    l->hide();
        }
        tbCK->hide();
        tbImport->setVisible(false);
        Panel_FH->show();
        btDYPZ->setText(QStringLiteral("打印凭证(&D)"));
        // Once more after the locking above, so that the verdict panel follows the document's
        // state and the review's own restrictions are in force.
        refreshControls();
    }
}

// Builds the verdict panel beside the grid and leaves it hidden; the review part of the
// constructor shows it. What is chosen here goes straight into the current line.
void TFormKC_DBD::buildReviewPanel()
{
    Panel_FH = new QWidget(this);
    Panel_FH->setObjectName(QStringLiteral("Panel_FH"));
    auto* form = new QFormLayout(Panel_FH);
    form->addRow(new QLabel(QStringLiteral("当前行药品复核情况："), Panel_FH));
    const auto verdict = [this, form](const char* name, const QString& label, const char* column) {
        auto* box = new QComboBox(Panel_FH);
        box->setObjectName(QString::fromLatin1(name));
        box->addItems({QStringLiteral("合格"), QStringLiteral("不合格")});
        box->setProperty("Tag", 9);
        form->addRow(label, box);
        // The captured column name points to a string literal, so it stays valid as long as the
        // connection. Without a current line, or after approval, a choice is not written.
        connect(box, &QComboBox::activated, this, [this, box, column] {
            const int row = currentLine();
            if (!doc_->isOpen() || doc_->approved() || row < 0)
                return;
            doc_->lines().setValue(row, QString::fromLatin1(column), box->currentText());
            lineUpdated(row);
        });
        return box;
    };
    DBComboBox_BZQK = verdict("DBComboBox_BZQK", QStringLiteral("包装情况："), "BZQK");
    DBComboBox_ZLZK = verdict("DBComboBox_ZLZK", QStringLiteral("质量状况："), "ZLZK");
    DBComboBox_FHJL = verdict("DBComboBox_FHJL", QStringLiteral("复核结论："), "FHJL");
    Edit_FHR2 = new QLineEdit(Panel_FH);
    Edit_FHR2->setObjectName(QStringLiteral("Edit_FHR2"));
    Edit_FHR2->setReadOnly(true);
    form->addRow(QStringLiteral("复核人二："), Edit_FHR2);
    btSign = new QPushButton(QStringLiteral("签字"), Panel_FH);
    btSign->setObjectName(QStringLiteral("btSign"));
    btAllPassed = new QPushButton(QStringLiteral("全部合格(&H)"), Panel_FH);
    btAllPassed->setObjectName(QStringLiteral("btAllPassed"));
    btScan = new QPushButton(QStringLiteral("扫码复核(&F)"), Panel_FH);
    btScan->setObjectName(QStringLiteral("btScan"));
    for (QPushButton* b : {btSign, btAllPassed, btScan}) {
        // Tag 9 marks the panel's controls that refreshControls enables for an open, unapproved
        // document only. Edit_FHR2 has none and stays read-only.
        b->setProperty("Tag", 9);
        form->addRow(b);
    }
    connect(btSign, &QPushButton::clicked, this, [this] { btSignClick(); });
    connect(btAllPassed, &QPushButton::clicked, this, [this] { btAllPassedClick(); });
    connect(btScan, &QPushButton::clicked, this, [this] { btScanClick(); });
    Panel_FH->hide();
    // At the right of the lines.
    if (auto* column = qobject_cast<QBoxLayout*>(layout())) {
        // The index is taken before the grid leaves the layout, so the new row lands in the grid's
        // old place. The grid takes the stretch, the panel keeps its own width.
        const int at = column->indexOf(grid_);
        column->removeWidget(grid_);
        auto* row = new QHBoxLayout;
        row->addWidget(grid_, 1);
        row->addWidget(Panel_FH);
        column->insertLayout(at, row, 1);
    }
    // The panel has to follow the cursor, a reset of the lines and a changed value alike. The
    // first connection hangs on the view's present selection model; giving the view another model
    // would replace that and lose the connection.
    connect(grid_->view()->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { showReviewLine(); });
    connect(model_, &QAbstractItemModel::modelReset, this, [this] { showReviewLine(); });
    connect(model_, &QAbstractItemModel::dataChanged, this, [this] { showReviewLine(); });
}

// Shows the current line's verdicts. Without a line, or with a text that is not among the choices,
// findText gives -1 and the box goes blank. Nothing is written back, since setting an index does
// not raise activated.
void TFormKC_DBD::showReviewLine()
{
    const int row = currentLine();
    const bool on = doc_->isOpen() && row >= 0 && row < doc_->lines().count();
    const auto show = [&](QComboBox* box, const char* column) {
        box->setCurrentIndex(on ? box->findText(text(doc_->lines().value(row, QString::fromLatin1(column)))) : -1);
    };
    show(DBComboBox_BZQK, "BZQK");
    show(DBComboBox_ZLZK, "ZLZK");
    show(DBComboBox_FHJL, "FHJL");
    Edit_FHR2->setText(on ? text(doc_->lines().value(row, QStringLiteral("FHR2"))) : QString());
}

void TFormKC_DBD::btSignClick()
{
    const int row = currentLine();
    if (!doc_->isOpen() || doc_->approved() || row < 0)
        return;
    QString code, name;
    // A true result means no signature was given, and the line stays as it is.
    if (ShowSignDialog(code, name, OutStockDept, QStringLiteral("复核岗"), this))
        return;
    doc_->lines().setValue(row, QStringLiteral("FHR2"), name);
    lineUpdated(row);
}

void TFormKC_DBD::btAllPassedClick()
{
    if (!doc_->isOpen() || doc_->approved())
        return;
    RowSet& lines = doc_->lines();
    // Every line gets the passing verdicts, including one marked 不合格 before. The rows are written
    // directly and the grid is refreshed once, after the loop.
    for (int r = lines.count() - 1; r >= 0; --r) {
        for (const char* c : {"BZQK", "ZLZK", "FHJL"})
            lines.setValue(r, QString::fromLatin1(c), QStringLiteral("合格"));
        lines.setValue(r, QStringLiteral("FHRQ"), QDateTime(dm_.SessionDate, QTime(0, 0)));
    }
    linesReset();
}

void TFormKC_DBD::btScanClick()
{
    if (!doc_->isOpen() || doc_->approved())
        return;
    SearchDrug(this, *grid_, 2);
    linesReset();
}

void TFormKC_DBD::btDYPZClick()
{
    // The review window prints the document instead of showing its voucher.
    if (CheckMode)
        tbPrintClick();
    else
        showVoucher();
}

// Answers KCSL alone; another name returns nullopt, which means it is not known here. The figure
// is the stock of the line's medicine in the out-warehouse summed over its batches, read at the
// moment of printing. A line out of range and a medicine without stock rows both give 0.
std::optional<QVariant> TFormKC_DBD::printVariable(const QString& name, int line) const
{
    if (name.compare(QLatin1String("KCSL"), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    const RowSet& lines = doc_->lines();
    if (line < 0 || line >= lines.count())
        return 0.0;
    return db::scalar(dm_.MainConnection,
                      QStringLiteral("select sum(KCSL) from KC_KCDTB where BMBM=:bmbm and CKBM=:ckbm and YPBM=:ypbm"),
                      {{QStringLiteral("bmbm"), OutStockDept},
                       {QStringLiteral("ckbm"), text(doc_->headerValue(QStringLiteral("DCCKBM")))},
                       {QStringLiteral("ypbm"), text(lines.value(line, QStringLiteral("YPBM")))}})
        .toDouble();
}

void TFormKC_DBD::closeEvent(QCloseEvent* event)
{
    if (CheckMode) {
        // The review window closes unasked.
        doc_->Close();
        // Calls the base of the document form directly, so the document form's own close handling
        // is passed over.
        TChildForm::closeEvent(event);
    } else {
        TGoodsDocumentForm::closeEvent(event);
    }
    // Written only when the window really closes; a refused close leaves the stored price name
    // alone.
    if (event->isAccepted() && dm_.IniDefault)
        dm_.IniDefault->WriteString(QStringLiteral("DBD"), QStringLiteral("SYJG"), PriceBasis);
}

// Defined here, where RowSet is a complete type: the unique_ptr members need that to delete what
// they own.
TFormKC_DBD::~TFormKC_DBD() = default;

// The department that holds the stock, which can differ from the one named in the header.
QString TFormKC_DBD::stockDepartment() const { return OutStockDept; }

// Selects each box's entry by the header's code, so the lists must already be filled for this
// document. A code missing from its list leaves the box blank, while the header keeps the code.
void TFormKC_DBD::showHeader()
{
    const auto choose = [this](QComboBox* box, const char* column) {
        box->setCurrentIndex(box->findData(text(doc_->headerValue(QString::fromLatin1(column)))));
    };
    choose(DBLookupComboboxEh_DCBM, "DCBMBM");
    choose(DBLookupComboboxEh_DCCK, "DCCKBM");
    choose(DBLookupComboboxEh_DRBM, "DRBMBM");
    choose(DBLookupComboboxEh_DRCK, "DRCKBM");
    choose(DBLookupComboboxEh_JBR, "JBRBM");
    DBComboBox_JG->setCurrentText(PriceBasis);
    DBMemo_BZ->setPlainText(text(doc_->headerValue(QStringLiteral("BZ"))));
}

// Brings everything that depends on the out-department into line with DCBMBM. 'chosen' tells a
// user's choice from a document being loaded. Warehouses are listed for the stock department,
// keepers for the department named in the header.
void TFormKC_DBD::outChanged(bool chosen)
{
    const QString dept = text(doc_->headerValue(QStringLiteral("DCBMBM")));
    OutStockDept = stockDeptOf(dm_, *outDepartments_, dept);
    LoadWarehouseLookup(*outWarehouses_, OutStockDept, QString());
    FillLookupBox(DBLookupComboboxEh_DCCK, *outWarehouses_, QStringLiteral("BM"), QStringLiteral("MC"));
    LoadEmployeeLookup(dm_, *keepers_, dept, doc_->kind().posts, QString());
    FillLookupBox(DBLookupComboboxEh_JBR, *keepers_, QStringLiteral("BM"), QStringLiteral("MC"));
    // The lists above are refreshed in any case. The header is touched only for a choice or a new
    // document, so opening a stored one does not make it look edited.
    if ((!chosen && !doc_->isNew()) || doc_->approved() || dept.isEmpty())
        return;
    const int d = rowOf(*outDepartments_, dept);
    if (d >= 0)
        doc_->setHeaderValue(QStringLiteral("DCBMMC"), text(outDepartments_->value(d, QStringLiteral("MC"))));
    // A single warehouse is taken without asking. With none or several the header's warehouse is
    // emptied, so one that belonged to the former department cannot remain, and requireDepartments
    // asks for it.
    const bool one = outWarehouses_->count() == 1;
    doc_->setHeaderValue(QStringLiteral("DCCKBM"), one ? text(outWarehouses_->value(0, QStringLiteral("BM"))) : QString());
    doc_->setHeaderValue(QStringLiteral("DCCKMC"), one ? text(outWarehouses_->value(0, QStringLiteral("MC"))) : QString());
}

// The receiving side's counterpart of outChanged. It also reads InDeptScope, against which
// lookUpMedicine tests each medicine. On loading, even of a new document, nothing is written to
// the header.
void TFormKC_DBD::inChanged(bool chosen)
{
    const QString dept = text(doc_->headerValue(QStringLiteral("DRBMBM")));
    InStockDept = stockDeptOf(dm_, *inDepartments_, dept);
    LoadWarehouseLookup(*inWarehouses_, InStockDept, QString());
    FillLookupBox(DBLookupComboboxEh_DRCK, *inWarehouses_, QStringLiteral("BM"), QStringLiteral("MC"));
    InDeptScope = text(db::scalar(dm_.MainConnection, QStringLiteral("select JYFW from BM_BM where BM=:bm"),
                                  {{QStringLiteral("bm"), InStockDept}}));
    if (!chosen || doc_->approved() || dept.isEmpty())
        return;
    // The receiving department's own transfer price, where it has one.
    const QString own = text(db::scalar(dm_.MainConnection, QStringLiteral("select DBJ from BM_BM where BM=:bm"),
                                        {{QStringLiteral("bm"), dept}}));
    // An operator bound to the cost price keeps it, whatever price the receiving department has.
    if (DBComboBox_JG->isEnabled() && !own.isEmpty()) {
        PriceBasis = own;
        doc_->setHeaderValue(QStringLiteral("SYJG"), PriceBasis);
    }
    const int d = rowOf(*inDepartments_, dept);
    if (d >= 0)
        doc_->setHeaderValue(QStringLiteral("DRBMMC"), text(inDepartments_->value(d, QStringLiteral("MC"))));
    const bool one = inWarehouses_->count() == 1;
    doc_->setHeaderValue(QStringLiteral("DRCKBM"), one ? text(inWarehouses_->value(0, QStringLiteral("BM"))) : QString());
    doc_->setHeaderValue(QStringLiteral("DRCKMC"), one ? text(inWarehouses_->value(0, QStringLiteral("MC"))) : QString());
    DBComboBox_JG->setCurrentText(PriceBasis);
    // Only PriceField is derived again. Lines already entered keep their prices, and the new basis
    // counts for those that follow.
    DBComboBox_JGClick(false);
}

void TFormKC_DBD::OutDepartmentChosen()
{
    if (!doc_->isOpen() || doc_->approved())
        return;
    const QString code = DBLookupComboboxEh_DCBM->currentData().toString();
    // Choosing the same department again must not pass: outChanged would empty a warehouse already
    // chosen among several.
    if (code.isEmpty() || code == text(doc_->headerValue(QStringLiteral("DCBMBM"))))
        return;
    doc_->setHeaderValue(QStringLiteral("DCBMBM"), code);
    // The keeper belonged to the former department, whose list is about to be replaced.
    doc_->setHeaderValue(QStringLiteral("JBRBM"), QString());
    doc_->setHeaderValue(QStringLiteral("JBRMC"), QString());
    outChanged(true);
    // Needed after outChanged, which has refilled the boxes, so they must select the header's
    // codes again.
    showHeader();
}

void TFormKC_DBD::InDepartmentChosen()
{
    if (!doc_->isOpen() || doc_->approved())
        return;
    const QString code = DBLookupComboboxEh_DRBM->currentData().toString();
    if (code.isEmpty() || code == text(doc_->headerValue(QStringLiteral("DRBMBM"))))
        return;
    doc_->setHeaderValue(QStringLiteral("DRBMBM"), code);
    inChanged(true);
    showHeader();
}

// With 'reprice' the box's text becomes the basis and the lines are priced anew. Without it the
// caller has already set PriceBasis, and only PriceField follows; documentLoaded and inChanged use
// it that way.
void TFormKC_DBD::DBComboBox_JGClick(bool reprice)
{
    if (reprice)
        PriceBasis = DBComboBox_JG->currentText();
    PriceField = PriceNameToField(PriceBasis, QStringLiteral("CBJJ"));
    if (!reprice || !doc_->isOpen() || doc_->approved())
        return;
    // The workstation's last applied price is written when the window closes.
    doc_->setHeaderValue(QStringLiteral("SYJG"), PriceBasis);
    // The calculators stay off while the lines are rewritten, so each line is worked out once by
    // repriceLine and the totals once at the end.
    doc_->calcEnabled = false;
    for (int r = 0; r < doc_->lines().count(); ++r)
        if (!text(doc_->lines().value(r, QStringLiteral("YPBM"))).isEmpty())
            repriceLine(r);
    doc_->calcEnabled = true;
    linesReset();
    doc_->Totals(this);
}

// Prices a freshly filled line. CBJJ and SL must be in the row already, since the price may be the
// cost itself and calculateLine multiplies by the quantity. A cost of 8.336 gives a DJ of 8.34,
// while CBJJ keeps its three places.
void TFormKC_DBD::priceLine(int row)
{
    RowSet& lines = doc_->lines();
    const QString drug = text(lines.value(row, QStringLiteral("YPBM")));
    double price = lines.value(row, QStringLiteral("CBJJ")).toDouble();
    if (PriceField != QLatin1String("CBJJ")) {
        // The out-department's own price, else the medicine's; the retail price when that is 0.
        price = GetDeptPrice(dm_, OutStockDept, drug, PriceField, 0);
        if (price == 0)
            price = GetDrugFieldValue(dm_, QStringLiteral("LSJ"), drug);
    }
    lines.setValue(row, QStringLiteral("DJ"), round2(price));
    calculateLine(row);
}

// Prices a line already entered after the basis has changed. Only DJ and the figures that follow
// from it move; the line's CBJJ stays as it was. A batch without a stock row yields an empty
// value, hence a price of 0.
void TFormKC_DBD::repriceLine(int row)
{
    RowSet& lines = doc_->lines();
    const QString drug = text(lines.value(row, QStringLiteral("YPBM")));
    db::Connection& c = dm_.MainConnection;
    QVariant price;
    if (PriceField == QLatin1String("CBJJ")) {
        // The batch's cost as the out-warehouse holds it now.
        price = db::scalar(c,
                           QStringLiteral("select CBJJ from KC_KCDTB where BMBM=:bm and CKBM=:ck and YPBM=:yp and SCPH=:ph") +
                               c.dialect().limit(1),
                           {{QStringLiteral("bm"), OutStockDept},
                            {QStringLiteral("ck"), text(doc_->headerValue(QStringLiteral("DCCKBM")))},
                            {QStringLiteral("yp"), drug},
                            {QStringLiteral("ph"), text(lines.value(row, QStringLiteral("SCPH")))}});
    } else {
        // The medicine's own price of that kind; a department's price does not enter here.
        price = GetDrugFieldValue(dm_, PriceField, drug);
    }
    lines.setValue(row, QStringLiteral("DJ"), round2(price.toDouble()));
    calculateLine(row);
}

void TFormKC_DBD::calculateLine(int row)
{
    RowSet& lines = doc_->lines();
    const double sl = lines.value(row, QStringLiteral("SL")).toDouble();
    const double je = round2(sl * lines.value(row, QStringLiteral("DJ")).toDouble());
    const double cost = round2(sl * lines.value(row, QStringLiteral("CBJJ")).toDouble());
    lines.setValue(row, QStringLiteral("JE"), je);
    lines.setValue(row, QStringLiteral("DBCB"), cost);
    lines.setValue(row, QStringLiteral("DBCE"), round2(je - cost));
    const double pieces = lines.value(row, QStringLiteral("MJSL")).toDouble();
    // Splits the quantity into whole packages and loose pieces: 30 pieces at 12 a package give JS
    // 2 and SS 6. Without a package size JS and SS stay as they are, and there is no division by
    // zero.
    if (pieces > 0) {
        const double whole = std::floor(sl / pieces);
        lines.setValue(row, QStringLiteral("JS"), whole);
        lines.setValue(row, QStringLiteral("SS"), round2(sl - whole * pieces));
    }
}

// Works out what follows from one changed column. Packages and pieces are first turned into SL,
// from which calculateLine splits them anew: at 12 a package, JS 1 and SS 15 make SL 27 and come
// back as JS 2 and SS 3.
void TFormKC_DBD::lineFieldChanged(int row, const QString& field)
{
    RowSet& lines = doc_->lines();
    if (field == QLatin1String("JS") || field == QLatin1String("SS")) {
        const double pieces = lines.value(row, QStringLiteral("MJSL")).toDouble();
        lines.setValue(row, QStringLiteral("SL"), lines.value(row, QStringLiteral("JS")).toDouble() * pieces +
                                                      lines.value(row, QStringLiteral("SS")).toDouble());
    }
    // Dates touch no amount, so this branch leaves before the totals.
    if (field == QLatin1String("SCRQ") || field == QLatin1String("YXQZ")) {
        syncShelfLifeDates(row, field);
        lineUpdated(row);
        return;
    }
    // The typed amount lasts until SL, DJ, JS or SS changes next, when calculateLine computes JE
    // again.
    if (field == QLatin1String("JE")) {
        // A typed amount stands as typed; the price is not derived from it.
        const double je = lines.value(row, QStringLiteral("JE")).toDouble();
        lines.setValue(row, QStringLiteral("DBCE"), round2(je - lines.value(row, QStringLiteral("DBCB")).toDouble()));
    } else if (field == QLatin1String("SL") || field == QLatin1String("DJ") || field == QLatin1String("JS") ||
               field == QLatin1String("SS")) {
        calculateLine(row);
    }
    lineUpdated(row);
    doc_->Totals(this);
}

// Decides what happens to a text typed in a cell. False means the text itself is not to be stored:
// medicine, batch and quantity are written by the methods called here, which may fill further
// columns or lines.
bool TFormKC_DBD::lineTextEntered(int row, const QString& field, const QVariant& value)
{
    if (field == QLatin1String("YPBM")) {
        const QString typed = value.toString().trimmed();
        // The typed text names the medicine the line is filled with; it is never stored itself.
        if (typed.isEmpty())
            return false;
        // Trace codes entered on the line belong to its medicine, so another medicine may not take
        // their place.
        if (!text(doc_->lines().value(row, QStringLiteral("UID"))).isEmpty()) {
            MsgBox(this, QStringLiteral("该行已输入有[追溯码]，不能再修改[药品编码]！"), kHint, mb::IconWarning);
            return false;
        }
        setCurrentLine(row);
        if (IsTraceCodeEntry(typed))
            EnterTraceCode(typed);
        else
            LookupDrug(typed, TypedCode);
        return false;
    }
    if (field == QLatin1String("SCPH")) {
        if (const QString typed = value.toString().trimmed(); !typed.isEmpty())
            typedBatch(row, typed);
        return false;
    }
    // An expiry date only for a medicine with a shelf life.
    if (field == QLatin1String("YXQZ"))
        return doc_->lines().value(row, QStringLiteral("YXQX")).toInt() > 0;
    if (field == QLatin1String("SL")) {
        RowSet& lines = doc_->lines();
        const QString typed = value.toString().trimmed();
        // The row set's column gives the decimals allowed, the grid's column the title for the
        // message. If either is missing, two decimals or the field's name stand in.
        const int c = lines.columnIndex(field);
        const int g = grid_->columnOf(field);
        const NumericFieldInfo info{g >= 0 ? grid_->columns()[g].title : field, c >= 0 ? lines.columns()[c].XSW : 2};
        if (ValidateDecimalText(this, info, typed, QString()))
            return false;
        bool ok = false;
        const double quantity = typed.toDouble(&ok);
        // A text that is no number, an empty one included, counts as 0.
        SplitQuantity(row, ok ? quantity : 0);
        return false;
    }
    return TGoodsDocumentForm::lineTextEntered(row, field, value);
}

// Puts a quantity on a line and, for a medicine kept by batch, spreads it over the out-warehouse's
// batches, which can turn one line into several. Typed and scanned quantities both come through
// here. A refused quantity leaves the line unchanged.
void TFormKC_DBD::SplitQuantity(int row, double quantity)
{
    RowSet& lines = doc_->lines();
    // XDSL caps a single entry, and 0 means no cap: with a limit of 5, a quantity of 5 passes and
    // 6 is refused.
    const double limit = lines.value(row, QStringLiteral("XDSL")).toDouble();
    if (limit > 0 && limit < quantity) {
        MsgBox(this, QStringLiteral("限调") + QString::number(limit) + text(lines.value(row, QStringLiteral("JLDW"))), kHint,
               mb::IconWarning);
        return;
    }
    const QString drug = text(lines.value(row, QStringLiteral("YPBM")));
    if (WarnIfEmpty(this, drug, QStringLiteral("药品编码"))) {
        setCurrentLine(row, QStringLiteral("YPBM"));
        return;
    }
    // Nothing to spread for a medicine not kept by batch, or for zero and negative quantities: the
    // figure goes on this line as typed.
    if (text(lines.value(row, QStringLiteral("CB"))) != QLatin1String("A") || quantity <= 0) {
        lines.setValue(row, QStringLiteral("SL"), quantity);
        lineFieldChanged(row, QStringLiteral("SL"));
        return;
    }
    RowSet rows(dm_.MainConnection);
    openOutBatches(rows, drug);
    // The candidates are built in the order of 'rows', one for one, so that a share's batch number
    // is also the row number here. Skipping a row in this loop would give lines the wrong batch.
    QList<documents::SplitBatch> candidates;
    for (int r = 0; r < rows.count(); ++r)
        candidates.append({text(rows.value(r, QStringLiteral("SCPH"))), rows.value(r, QStringLiteral("KYSL")).toDouble()});
    // What no batch covers: at no cost, or at the purchase price where negative stock is allowed.
    const double restCost =
        settings_.allowNegative ? db::scalar(dm_.MainConnection, QStringLiteral("select JJ from BM_YP where BM=:bm"),
                                             {{QStringLiteral("bm"), drug}})
                                      .toDouble()
                                : 0;
    // Called for each share to complete its line. Two shares of 4 and 6 make two lines, each with
    // its own batch, cost and amounts. A negative batch number marks the part no batch covers: it
    // gets restCost, and the batch columns are left alone.
    const auto fill = [&](const documents::BatchShare& share) {
        const int line = share.line;
        double cost = restCost;
        if (share.batch >= 0) {
            for (const char* column : {"SCPH", "RKPH", "SCRQ", "YXQZ", "HWBH", "DWBM", "DWMC"})
                lines.setValue(line, QString::fromLatin1(column), rows.value(share.batch, QString::fromLatin1(column)));
            cost = rows.value(share.batch, QStringLiteral("CBJJ")).toDouble();
        }
        lines.setValue(line, QStringLiteral("CBJJ"), cost);
        // The price follows the batch only when transfers go at cost; under another basis the line
        // keeps its DJ and just the margin changes.
        if (PriceField == QLatin1String("CBJJ"))
            lines.setValue(line, QStringLiteral("DJ"), round2(cost));
        lines.setValue(line, QStringLiteral("SL"), share.quantity);
        calculateLine(line);
        return share.quantity;
    };
    documents::BatchSplitRules splitRules;
    splitRules.qtyDecimals = dm_.Settings.QtyDecimals;
    // The line's present batch number is passed along with the candidates, so it is read before
    // 'fill' can overwrite it.
    documents::SplitOverBatches(*doc_, row, quantity, candidates, text(lines.value(row, QStringLiteral("SCPH"))),
                                splitRules, fill);
    linesReset();
    doc_->Totals(this);
}

// Opens the batches that can leave the out-warehouse, those with a positive KYSL, narrowed to one
// batch number if given. lookUpMedicine and SplitQuantity share it, so a line's default batch and
// the first candidate of a split come from the same order.
void TFormKC_DBD::openOutBatches(RowSet& rows, const QString& drug, const QString& batch)
{
    db::Connection& c = dm_.MainConnection;
    QList<QPair<QString, QVariant>> params{{QStringLiteral("bm"), OutStockDept},
                                           {QStringLiteral("ck"), text(doc_->headerValue(QStringLiteral("DCCKBM")))},
                                           {QStringLiteral("yp"), drug}};
    QString sql = QStringLiteral("select * from KC_KCDTB where BMBM=:bm and CKBM=:ck and YPBM=:yp and KYSL>0");
    if (!batch.isEmpty()) {
        sql += QStringLiteral(" and SCPH=:ph");
        params.append({QStringLiteral("ph"), batch});
    }
    // Rows without an expiry date first on both kinds (PostgreSQL puts nulls last), batches by their bytes.
    rows.Open(sql + QStringLiteral(" order by (YXQZ is not null), YXQZ, ") + c.dialect().bytewise(QStringLiteral("SCPH")) +
                  QStringLiteral(", KCSL desc"),
              params);
}

// The trace codes are the document's last side table. Another one added behind it would silently
// be taken instead.
RowSet& TFormKC_DBD::traceCodes() { return doc_->side(doc_->sideCount() - 1); }

// Looks a medicine up through the frame and books the trace code that led to it. Batch and mode
// travel in members because enterMedicineLine has no parameter for the batch; both are reset
// afterwards, or the next lookup would still be tied to this batch.
bool TFormKC_DBD::LookupDrug(const QString& code, int mode, const QString& batch)
{
    lookupBatch_ = batch;
    lookupMode_ = mode;
    // Modes 3 to 6 fill the current line only while it has no medicine (the frame's scanning modes).
    int entry = mode;
    // In mode 6 the code is already a medicine's code, so the frame handles it as a scanned one.
    // 'mode' itself is kept, since the booking below depends on it.
    if (mode == 6)
        entry = ScannedCode;
    const bool entered = enterMedicineLine(code, entry);
    lookupBatch_.clear();
    lookupMode_ = 0;
    // Only entries that began with a trace code are booked, and only once a line was filled;
    // filledLine_ says which one.
    if (entered && (mode == 5 || mode == 6) && !LastTraceCode.isEmpty())
        bookTraceCode(filledLine_, traceCodes(), LastTraceCode, QStringLiteral("2"),
                      text(doc_->headerValue(QStringLiteral("DCBMBM"))));
    return entered;
}

// Enters a medicine by its trace code, in one of two ways: a code with a stock record leads
// straight to its medicine and batch, another is searched by the code itself. LastTraceCode is set
// first because LookupDrug books from it.
bool TFormKC_DBD::EnterTraceCode(const QString& code)
{
    if (!doc_->isOpen() || doc_->approved())
        return false;
    LastTraceCode = code.trimmed();
    const RowSet& codes = traceCodes();
    // A code may occur once in the whole document, not just once on a line.
    for (int r = 0; r < codes.count(); ++r)
        if (text(codes.value(r, QStringLiteral("CODE"))) == LastTraceCode) {
            MsgBox(this, QStringLiteral("该追溯码重复(已扫过)！"), kHint, mb::IconWarning);
            return false;
        }
    // A code in stock somewhere names its medicine and batch.
    QString drug, batch;
    if (IncomingTraceRecord(dm_.MainConnection, LastTraceCode, drug, batch))
        return LookupDrug(drug, 6, batch);
    QString made, expires;
    if (!GetTraceBatchInfo(this, LastTraceCode, batch, made, expires))
        batch.clear();
    // When no batch could be told from the code it is empty here, and the lookup then considers
    // all the warehouse's available batches.
    return LookupDrug(LastTraceCode, 5, batch);
}

void TFormKC_DBD::Edit_CodebarKeyPress()
{
    const QString typed = Edit_Codebar->text();
    // Emptied before anything is tested, so the next scan starts with a clean box even if this one
    // is refused.
    Edit_Codebar->clear();
    if (!doc_->isOpen() || doc_->approved())
        return;
    ScanHandlers scan;
    // A scanned quantity takes the same path as a typed one, with limit and batch split. Without a
    // current line it is dropped.
    scan.quantity = [this](int row, const ScanEntry& e) {
        if (row >= 0)
            SplitQuantity(row, e.number);
    };
    // A price only from whoever may choose the applied price.
    scan.price = [this](int row, const ScanEntry& e) {
        if (!DBComboBox_JG->isEnabled())
            return false;
        if (row >= 0) {
            doc_->lines().setValue(row, QStringLiteral("DJ"), e.number);
            lineFieldChanged(row, QStringLiteral("DJ"));
        }
        return true;
    };
    const bool entered = enterScan(
        typed, [this](const QString& code) { EnterTraceCode(code); },
        [this](const QString& code, bool exact) { LookupDrug(code, exact ? ScannedCode : ScannedText); }, scan);
    // An empty box passes the Enter on.
    if (!entered)
        focusNextChild();
}

// Opens the trace codes of the current line. The checks run from medicine to batch, because codes
// are entered for a definite medicine and, where it is kept by batch, a definite batch.
void TFormKC_DBD::DBGridEh1Columns13EditButtonClick()
{
    if (!doc_->isOpen())
        return;
    const int row = currentLine();
    RowSet& lines = doc_->lines();
    // JG comes from the medicine's JG_FLAG when the line is filled. Without it the line takes no
    // trace codes and the button does nothing.
    if (row < 0 || !flagSet(lines.value(row, QStringLiteral("JG"))))
        return;
    if (WarnIfEmpty(this, text(lines.value(row, QStringLiteral("YPBM"))), QStringLiteral("药品编码"))) {
        setCurrentLine(row, QStringLiteral("YPBM"));
        return;
    }
    if (text(lines.value(row, QStringLiteral("CB"))) == QLatin1String("A") &&
        WarnIf(this, text(lines.value(row, QStringLiteral("SCPH"))).isEmpty(), QStringLiteral("请先输入[生产批号]！"))) {
        setCurrentLine(row, QStringLiteral("SCPH"));
        return;
    }
    enterLineTraceCodes(row, traceCodes(), QString(), QStringLiteral("F"));
}

// The line's trace codes go with it. Left behind, they would make EnterTraceCode refuse the same
// package as a duplicate.
void TFormKC_DBD::lineRemoving(int row)
{
    TGoodsDocumentForm::lineRemoving(row);
    removeLineTraceCodes(row, traceCodes());
}

bool TFormKC_DBD::RunCommand(int command)
{
    // The review window handles no key commands at all, not even the frame's.
    if (CheckMode)
        return false;
    // The frame's own unapproval key runs only on an unapproved document, where the button is off.
    if (command == 502) {
        if (doc_->isOpen() && doc_->approved() && btNotOK->isEnabled()) {
            Operation op(this, QStringLiteral("取消审核失败！"));
            btNotOKClick();
        }
        // Handled in any case, so the frame's version of this command is never reached from here.
        return true;
    }
    // The commands below change lines or lead to fields for editing, so a closed or approved
    // document goes straight to the frame.
    if (!doc_->isOpen() || doc_->approved())
        return TGoodsDocumentForm::RunCommand(command);
    switch (command) {
    case 402:
        grid_->view()->setFocus();
        // Without a current line the first one is taken: -1 becomes 0.
        setCurrentLine(std::max(0, currentLine()), QStringLiteral("YPBM"));
        PickMedicinesClick();
        return true;
    case 403:
        grid_->view()->setFocus();
        setCurrentLine(std::max(0, currentLine()), QStringLiteral("SCPH"));
        PickBatchClick();
        return true;
    case 405:
        grid_->view()->setFocus();
        setCurrentLine(std::max(0, currentLine()), QStringLiteral("SL"));
        DBGridEh1Columns13EditButtonClick();
        return true;
    case 410:
        // The stock of the line's medicine in every department.
        if (const int row = currentLine(); row >= 0) {
            const QString drug = text(doc_->lines().value(row, QStringLiteral("YPBM")));
            if (!drug.isEmpty())
                WindowRegistry::RunModal(QStringLiteral("TFormKc006"), this, {QStringLiteral("%"), drug});
        }
        return true;
    default:
        break;
    }
    if (focusCommand(command, {{131, DBLookupComboboxEh_DCBM},
                               {132, DBLookupComboboxEh_DRBM},
                               {161, DBLookupComboboxEh_JBR},
                               {301, Edit_Codebar},
                               {352, DBMemo_BZ}}))
        return true;
    return TGoodsDocumentForm::RunCommand(command);
}

// Checks the first 'boxes' fields of the list in order, stops at the first empty one and puts the
// cursor there. 2 asks for the out-department and its warehouse, 3 adds the receiving department,
// 4 its warehouse as well.
bool TFormKC_DBD::requireDepartments(int boxes)
{
    const std::pair<const char*, const char*> required[] = {
        {"DCBMBM", "调出部门"}, {"DCCKBM", "调出仓库"}, {"DRBMBM", "调入部门"}, {"DRCKBM", "调入仓库"}};
    // The clamp keeps a count outside 0 to 4 from reaching past the array.
    for (const auto& [column, label] : std::span(required).first(std::clamp(boxes, 0, 4))) {
        if (WarnIfEmpty(this, text(doc_->headerValue(QString::fromLatin1(column))), QString::fromUtf8(label))) {
            focusHeaderField(QString::fromLatin1(column));
            return false;
        }
    }
    return true;
}

// Finds the enabled medicines that match, together with their stock in the out-warehouse. The
// match is by exact code, by the start of a trace code, or for a typed text by bar code, code, JP
// or PZWH.
void TFormKC_DBD::openDrugs(RowSet& drugs, const QString& code, MedicineLookup lookup)
{
    db::Connection& c = dm_.MainConnection;
    QList<QPair<QString, QVariant>> params{{QStringLiteral("qy"), QStringLiteral("T")},
                                           {QStringLiteral("bm"), OutStockDept},
                                           {QStringLiteral("ck"), text(doc_->headerValue(QStringLiteral("DCCKBM")))}};
    QString match;
    if (lookup == MedicineLookup::Exact) {
        match = QStringLiteral("BM=:code");
        params.append({QStringLiteral("code"), code});
    } else if (lookup == MedicineLookup::Trace) {
        // A trace code's product prefix lies somewhere in the medicine's gtin.
        const db::TextCondition gtin = db::MatchText(c.dialect(), db::Name("gtin"), QStringLiteral("gtin"), code.left(7));
        match = gtin.sql;
        params.append({gtin.param, gtin.value});
    } else {
        const db::SearchCondition typed = db::CodeOrColumnsContain(c.dialect(), db::Name("BM_YP"), {db::Name("TM"), db::Name("BM")}, QStringLiteral("code"),
                                                                   {db::Name("JP"), db::Name("PZWH")}, {}, QStringLiteral("jp"), code);
        match = typed.sql;
        params.append({QStringLiteral("code"), code});
        params.append(typed.params);
    }
    // The setting changes both the sum and the selection. Batches of 5 and -2 give an SL of 3 with
    // negative stock allowed and 5 without. Allowed, a medicine with no stock rows is still
    // offered, with an empty SL.
    const bool negative = settings_.allowNegative;
    QString stock = QStringLiteral("select YPBM, sum(KYSL) as SL from KC_KCDTB where BMBM=:bm and CKBM=:ck");
    if (!negative)
        stock += QStringLiteral(" and KYSL>0");
    QString sql = QStringLiteral("select Y.*, K.SL from (select * from BM_YP where (") + match +
                  QStringLiteral(") and QY_FLAG=:qy) Y left join (") + stock +
                  QStringLiteral(" group by YPBM) K on Y.BM=K.YPBM");
    // Without negative stock only what the out-warehouse holds can leave it.
    if (!negative)
        sql += QStringLiteral(" where K.SL>0");
    drugs.Open(sql + QStringLiteral(" order by Y.LB, Y.BM"), params);
}

void TFormKC_DBD::backToCodeCell(int row)
{
    // The cell's editor moves on as it closes (Tab); the code cell is taken once it has.
    QMetaObject::invokeMethod(
        this,
        [this, row] {
            // Tested again because the call runs later, when the document may be closed or the
            // line gone. If the window itself is destroyed first, Qt drops the call.
            if (doc_->isOpen() && row >= 0 && row < doc_->lines().count())
                setCurrentLine(row, QStringLiteral("YPBM"));
        },
        Qt::QueuedConnection);
}

// Finds one medicine, tests it against the receiving department's scope and fills a line with it:
// medicine columns, batch, cost, a quantity of 1 and the price. It returns true only after a line
// was filled; on every false no column has been written.
bool TFormKC_DBD::lookUpMedicine(int row, const QString& code, MedicineLookup lookup, bool fromCell)
{
    const QString typed = code.trimmed();
    if (!doc_->isOpen() || doc_->approved() || typed.isEmpty() || !requireDepartments())
        return false;
    db::Connection& c = dm_.MainConnection;
    RowSet drugs(c);
    openDrugs(drugs, typed, lookup);
    int d = 0;
    // Remembered before a message or the choice list can move the cursor.
    const int typedRow = currentLine();
    if (drugs.count() == 0) {
        MsgBox(this, QStringLiteral("无符合条件的药品！"), kHint, mb::IconWarning);
        if (fromCell)
            backToCodeCell(typedRow);
        return false;
    }
    // A single match is taken without asking. With several, a true result or a negative row ends
    // the lookup without a choice.
    if (drugs.count() > 1 && (PickFromDrugMatches(dm_, drugs, QString(), d) || d < 0)) {
        if (fromCell)
            backToCodeCell(typedRow);
        return false;
    }
    const QString scope = text(drugs.value(d, QStringLiteral("JYFL")));
    // The test applies only when both sides name a scope. With an InDeptScope of "AB" a medicine
    // of JYFL "B" passes and one of "C" is refused.
    if (!scope.isEmpty() && !InDeptScope.isEmpty() && !InDeptScope.contains(scope)) {
        MsgBox(this, QStringLiteral("该药品不属于调入部门的经营范围！"), kHint, mb::IconWarning);
        if (fromCell)
            backToCodeCell(typedRow);
        return false;
    }
    RowSet& lines = doc_->lines();
    // A row outside the lines asks for a new one. The grid has to be reset then, before the line
    // is shown or selected.
    if (row < 0 || row >= lines.count()) {
        row = doc_->AppendLine();
        if (row < 0)
            return false;
        linesReset();
    }
    // Off until the line is complete, so that nothing is calculated from a mix of the old medicine
    // and the new.
    doc_->calcEnabled = false;
    const std::pair<const char*, const char*> copies[] = {
        {"YPBM", "BM"},   {"YPTM", "TM"},   {"YPMC", "MC"},   {"YPGG", "GG"},     {"JXMC", "JXMC"},
        {"CDMC", "CDMC"}, {"SCCJ", "SCCJ"}, {"PZWH", "PZWH"}, {"YXQX", "YXQX"},   {"JLDW", "JLDW"},
        {"CB", "CB_FLAG"}, {"JG", "JG_FLAG"}, {"JXQX", "JXQX"}, {"MJSL", "MJSL"}, {"XDSL", "XDSL"}};
    for (const auto& [to, from] : copies)
        lines.setValue(row, QString::fromLatin1(to), drugs.value(d, QString::fromLatin1(from)));
    // The out-warehouse's batch, the earliest expiry first, or the one the batch chooser leaves.
    const QString drug = text(drugs.value(d, QStringLiteral("BM")));
    RowSet batches(c);
    openOutBatches(batches, drug, lookupBatch_);
    // -1 stands for no batch at all. The chooser below is asked only when there is more than one,
    // and may leave another number in 'b', hence the range test after it.
    int b = batches.count() > 0 ? 0 : -1;
    if (dm_.Settings.PH_Auto && batches.count() > 1)
        AssignLineBatches(this, batches, doc_->kind().K, true, QDateTime(DateRQ->date(), QTime(0, 0)), b);
    const bool found = b >= 0 && b < batches.count();
    // Without a batch each column reads as null, which clears what a former medicine left on the
    // line.
    const auto of = [&](const char* column) { return found ? batches.value(b, QString::fromLatin1(column)) : QVariant(); };
    for (const char* column : {"SCPH", "RKPH", "SCRQ", "YXQZ", "HWBH", "DWBM", "DWMC"})
        lines.setValue(row, QString::fromLatin1(column), of(column));
    // Not every batch carries a location; then one is sought for this medicine in the
    // out-warehouse, with the medicine's own HWBH handed over as well.
    if (text(of("HWBH")).isEmpty())
        lines.setValue(row, QStringLiteral("HWBH"),
                       GetStockLocation(dm_, OutStockDept, text(doc_->headerValue(QStringLiteral("DCCKBM"))), drug,
                                        text(of("SCPH")), text(drugs.value(d, QStringLiteral("HWBH"))), 2));
    double cost = of("CBJJ").toDouble();
    // Where negative stock is allowed there may be no batch to take a cost from, so the purchase
    // price stands in for 0.
    if (settings_.allowNegative && cost == 0)
        cost = drugs.value(d, QStringLiteral("JJ")).toDouble();
    lines.setValue(row, QStringLiteral("CBJJ"), cost);
    // One piece to start with; priceLine splits it into packages.
    lines.setValue(row, QStringLiteral("SL"), 1);
    // Set here as well because calculateLine leaves SS alone when the medicine has no package
    // size. At 12 a package it comes to JS 0 and SS 1 again.
    lines.setValue(row, QStringLiteral("SS"), 1);
    priceLine(row);
    doc_->calcEnabled = true;
    // LookupDrug reads this to book a trace code on the right line.
    filledLine_ = row;
    doc_->Totals(this);
    lineUpdated(row);
    return true;
}

void TFormKC_DBD::PickMedicinesClick()
{
    if (!doc_->isOpen() || doc_->approved() || CheckMode || !requireDepartments())
        return;
    StockDrugOptions o;
    o.dept = OutStockDept;
    o.warehouse = text(doc_->headerValue(QStringLiteral("DCCKBM")));
    o.priceColumn = PriceField;
    o.docKind = doc_->kind().K;
    QStringList codes;
    if (!PickStockDrug(o, codes) || codes.isEmpty())
        return;
    bool first = true;
    for (const QString& code : codes) {
        if (code.trimmed().isEmpty())
            continue;
        // The first usable code goes to the current line, each further one to a line of its own:
        // three codes picked add two lines. A blank code is passed over without using up the
        // current line.
        if (!first) {
            const int row = doc_->AppendLine();
            if (row < 0)
                break;
            linesReset();
            setCurrentLine(row, QStringLiteral("YPBM"));
        }
        first = false;
        LookupDrug(code, PickedCode);
    }
    linesReset();
    refreshFooters();
}

// Puts a batch on the line, for the chooser and for a typed number alike. A column missing from
// the map reads as null, so the line's former value is cleared rather than kept; the location is
// the exception. Cost, amounts and totals follow.
void TFormKC_DBD::takeBatch(int row, const QVariantMap& batch)
{
    RowSet& lines = doc_->lines();
    const auto of = [&](const char* column) { return batch.value(QString::fromLatin1(column)); };
    // An empty or unreadable date becomes null, so no invalid date gets into the line.
    const auto date = [](const QVariant& v) {
        const QDateTime t = v.isNull() ? QDateTime() : db::toDateTime(v);
        return t.isValid() ? QVariant(t) : QVariant();
    };
    doc_->calcEnabled = false;
    lines.setValue(row, QStringLiteral("SCPH"), text(of("SCPH")));
    lines.setValue(row, QStringLiteral("RKPH"), text(of("RKPH")));
    lines.setValue(row, QStringLiteral("SCRQ"), date(of("SCRQ")));
    lines.setValue(row, QStringLiteral("YXQZ"), date(of("YXQZ")));
    // A batch without a location leaves the line the one it has.
    if (!text(of("HWBH")).isEmpty())
        lines.setValue(row, QStringLiteral("HWBH"), text(of("HWBH")));
    lines.setValue(row, QStringLiteral("DWBM"), text(of("DWBM")));
    lines.setValue(row, QStringLiteral("DWMC"), text(of("DWMC")));
    const double cost = of("CBJJ").toDouble();
    lines.setValue(row, QStringLiteral("CBJJ"), cost);
    // At the cost basis a new batch changes the price too. Otherwise DJ stays, and calculateLine
    // moves only cost and margin.
    if (PriceField == QLatin1String("CBJJ"))
        lines.setValue(row, QStringLiteral("DJ"), round2(cost));
    calculateLine(row);
    doc_->calcEnabled = true;
    lineUpdated(row);
    doc_->Totals(this);
}

void TFormKC_DBD::PickBatchClick()
{
    const int row = currentLine();
    if (!doc_->isOpen() || doc_->approved() || CheckMode || row < 0 || row >= doc_->lines().count())
        return;
    RowSet& lines = doc_->lines();
    const QString drug = text(lines.value(row, QStringLiteral("YPBM")));
    if (WarnIfEmpty(this, drug, QStringLiteral("药品编码"))) {
        setCurrentLine(row, QStringLiteral("YPBM"));
        return;
    }
    // A medicine that is not kept by batch has none to choose, so the call ends without a message.
    if (text(lines.value(row, QStringLiteral("CB"))) != QLatin1String("A"))
        return;
    // The choice starts from the header's out-warehouse, the same one the line's stock is taken
    // from.
    BatchChoice choice;
    choice.CKBM = text(doc_->headerValue(QStringLiteral("DCCKBM")));
    choice.CKMC = text(doc_->headerValue(QStringLiteral("DCCKMC")));
    if (!PickBatch(choice, OutStockDept, drug, doc_->kind().K, QDateTime(DateRQ->date(), QTime(0, 0)), true))
        return;
    takeBatch(row, {{QStringLiteral("SCPH"), choice.SCPH},
                    {QStringLiteral("RKPH"), choice.RKPH},
                    {QStringLiteral("SCRQ"), choice.SCRQ.isEmpty() ? QVariant() : QVariant(choice.SCRQ)},
                    {QStringLiteral("YXQZ"), choice.YXQZ.isEmpty() ? QVariant() : QVariant(choice.YXQZ)},
                    {QStringLiteral("HWBH"), choice.HWBH},
                    {QStringLiteral("DWBM"), choice.DWBM},
                    {QStringLiteral("DWMC"), choice.DWMC},
                    {QStringLiteral("CBJJ"), choice.CBJJ}});
}

// Takes a batch number typed or scanned into the cell. The number is accepted even if the
// out-warehouse does not hold it; the line then gets the number alone, without dates, supplier or
// shelf-life data from stock.
void TFormKC_DBD::typedBatch(int row, const QString& typed)
{
    RowSet& lines = doc_->lines();
    const QString drug = text(lines.value(row, QStringLiteral("YPBM")));
    if (WarnIfEmpty(this, drug, QStringLiteral("药品编码"))) {
        setCurrentLine(row, QStringLiteral("YPBM"));
        return;
    }
    if (text(lines.value(row, QStringLiteral("CB"))) != QLatin1String("A"))
        return;
    // A scanned link carries the batch in it: the line keeps the batch, not the link.
    const QString batch = ExtractCodeFromUrl(typed);
    // Unlike openOutBatches this does not ask for a positive KYSL, so a batch with nothing
    // available still supplies its dates and cost.
    RowSet found(dm_.MainConnection);
    found.Open(QStringLiteral("select * from KC_KCDTB where BMBM=:bm and CKBM=:ck and YPBM=:yp and SCPH=:ph"),
               {{QStringLiteral("bm"), OutStockDept},
                {QStringLiteral("ck"), text(doc_->headerValue(QStringLiteral("DCCKBM")))},
                {QStringLiteral("yp"), drug},
                {QStringLiteral("ph"), batch}});
    // Begins with the number only, and the stock row adds the rest if there is one. With several
    // rows for the batch the first counts.
    QVariantMap taken{{QStringLiteral("SCPH"), batch}};
    if (found.count() > 0)
        for (const char* column : {"RKPH", "SCRQ", "YXQZ", "HWBH", "DWBM", "DWMC", "CBJJ"})
            taken.insert(QString::fromLatin1(column), found.value(0, QString::fromLatin1(column)));
    // A batch the warehouse does not hold (or holds at no cost) at the purchase price, where
    // negative stock is allowed.
    if (settings_.allowNegative && taken.value(QStringLiteral("CBJJ")).toDouble() == 0)
        taken.insert(QStringLiteral("CBJJ"), GetDrugFieldValue(dm_, QStringLiteral("JJ"), drug));
    takeBatch(row, taken);
}

// Brings the window into line with the document just loaded or created. The lists come first, then
// the price basis, and showHeader last, because the boxes can select a code only from a filled
// list.
void TFormKC_DBD::documentLoaded(GoodsDocument::LoadResult result)
{
    TGoodsDocumentForm::documentLoaded(result);
    lbMessage->setVisible(false);
    if (doc_->isOpen()) {
        // False marks a load and not a choice: a stored document gets its lists and stock
        // departments but no change in its header.
        outChanged(false);
        inChanged(false);
        if (result == GoodsDocument::LoadResult::Created) {
            // The operator keeps the stock by default: the name goes with the code.
            const int k = rowOf(*keepers_, text(doc_->headerValue(QStringLiteral("JBRBM"))));
            if (k >= 0)
                doc_->setHeaderValue(QStringLiteral("JBRMC"), text(keepers_->value(k, QStringLiteral("MC"))));
        } else {
            if (settings_.receiptRequired) {
                // YS is asked before QR, so a transfer with both flags reads 已验收. With neither it
                // reads 待收货.
                const QString said = flagSet(doc_->headerValue(QStringLiteral("YS")))   ? QStringLiteral("已验收")
                                     : flagSet(doc_->headerValue(QStringLiteral("QR"))) ? QStringLiteral("已收货")
                                                                                         : QStringLiteral("待收货");
                lbMessage->setText(QStringLiteral("【") + said + QStringLiteral("】"));
                lbMessage->setVisible(true);
            }
            // A stored document goes on with its own basis, not the workstation's last one. Its
            // lines are not priced again, so opening it changes no amount.
            PriceBasis = text(doc_->headerValue(QStringLiteral("SYJG")));
            DBComboBox_JGClick(false);
        }
    }
    showHeader();
}

// Only the note has to be fetched here, since the choices in the boxes reach the header as they
// are made. An unchanged note is not written, which keeps the document from looking edited.
void TFormKC_DBD::writeHeader()
{
    TGoodsDocumentForm::writeHeader();
    if (!doc_->isOpen())
        return;
    const QString note = DBMemo_BZ->toPlainText();
    if (note != text(doc_->headerValue(QStringLiteral("BZ"))))
        doc_->setHeaderValue(QStringLiteral("BZ"), note);
}

void TFormKC_DBD::refreshControls()
{
    // The frame sets its states first; what follows overrides some of them and would be undone in
    // the other order.
    TGoodsDocumentForm::refreshControls();
    const bool open = doc_->isOpen();
    const bool approved = doc_->approved();
    // In a review the button prints, so approval is enough. Elsewhere it shows the voucher, which
    // also needs that window to be present.
    btDYPZ->setEnabled(open && approved && (CheckMode || Pickers::Has(QStringLiteral("TFormCX_JZPZ"))));
    const bool fills = open && !approved && !CheckMode;
    btALL->setEnabled(fills);
    tbCK->setEnabled(fills);
    tbImport->setEnabled(fills);
    for (QWidget* w : Panel_FH->findChildren<QWidget*>())
        if (w->property("Tag").toInt() == 9)
            w->setEnabled(open && !approved);
    if (CheckMode) {
        // The review view stays read-only whatever the document's state.
        SetControlsEnabled(headerPanel, false, 5);
        DateRQ->setEnabled(false);
        SetEditableColumnsReadOnly(*grid_, true);
    }
    // Under review the review centre's window approves.
    if ((dm_.Settings.GspCheck || dm_.Settings.FH_NEED) && !CheckMode) {
        btOK->setEnabled(false);
        // On an approved document the button keeps the state the frame gave it.
        if (!doc_->approved())
            btNotOK->setEnabled(false);
    }
}

void TFormKC_DBD::focusHeaderField(const QString& column)
{
    const std::pair<const char*, QComboBox*> boxes[] = {{"DCBMBM", DBLookupComboboxEh_DCBM},
                                                        {"DCCKBM", DBLookupComboboxEh_DCCK},
                                                        {"DRBMBM", DBLookupComboboxEh_DRBM},
                                                        {"DRCKBM", DBLookupComboboxEh_DRCK},
                                                        {"JBRBM", DBLookupComboboxEh_JBR}};
    for (const auto& [name, box] : boxes)
        if (column == QLatin1String(name))
            box->setFocus();
}

// The common gate of the fills. The header is written first, so the note in its box is in the
// document before lines are added; 'boxes' says how many of the header's departments and
// warehouses the fill needs.
bool TFormKC_DBD::fillStarts(int boxes)
{
    if (!doc_->isOpen() || doc_->approved() || CheckMode)
        return false;
    writeHeader();
    return requireDepartments(boxes);
}

// A copy of the header's present state, made afresh for each fill, so the fill works with the
// departments and price basis in force when it starts.
TransferFillContext TFormKC_DBD::fillContext() const
{
    TransferFillContext context;
    context.outStockDept = OutStockDept;
    context.outWarehouse = text(doc_->headerValue(QStringLiteral("DCCKBM")));
    context.outDept = text(doc_->headerValue(QStringLiteral("DCBMBM")));
    context.priceField = PriceField;
    context.allowNegative = settings_.allowNegative;
    context.qtyDecimals = dm_.Settings.QtyDecimals;
    return context;
}

// Runs one fill and tidies up after it. 'fill' returns how many lines it added; with more than 0
// Finish completes the work. 'toFirst' moves the cursor to the first line afterwards.
void TFormKC_DBD::runFill(const std::function<int(TransferFill&)>& fill, bool toFirst)
{
    QString failure;
    int added = 0;
    {
        grid_->setUpdatesEnabled(false);
        // The guard turns painting on again at the end of the block, also when something other
        // than a database error leaves it. The lines are therefore reset with a grid that can
        // draw.
        const auto resume = qScopeGuard([this] { grid_->setUpdatesEnabled(true); });
        TransferFill filling(dm_, *doc_, fillContext(), currentLine());
        try {
            added = fill(filling);
        } catch (const db::DbError& e) {
            // What came so far stays, unsaved; the totals still cover it.
            failure = e.message();
            // The count is lost with the exception, so any positive number serves to let Finish
            // run over the lines that did arrive.
            added = 1;
        }
        if (added > 0)
            filling.Finish(this);
    }
    linesReset();
    if (added > 0 && toFirst && doc_->lines().count() > 0)
        setCurrentLine(0);
    refreshFooters();
    // Shown last, when the grid and footers already present the lines that were kept.
    if (!failure.isEmpty())
        MsgBoxWithReason(this, QStringLiteral("填充明细失败，已填入的明细尚未保存！"), failure, kHint, mb::IconWarning);
}

void TFormKC_DBD::btALLClick()
{
    // The receiving warehouse is not asked for here; the stock to be moved depends on the first
    // two fields.
    if (!fillStarts(3))
        return;
    const QString category = DBLookupComboboxEh_LB->currentData().toString();
    runFill([&](TransferFill& f) { return f.AllStock(category); });
}

namespace {

// Turns pairs of field and title into picker columns. The four amount fields get two decimals, the
// others keep the default.
QList<RefColumn> pickerColumns(std::initializer_list<std::pair<const char*, const char*>> columns)
{
    static const QStringList amounts{QStringLiteral("ZSL"), QStringLiteral("ZJE"), QStringLiteral("ZSE"),
                                     QStringLiteral("ZHJ")};
    QList<RefColumn> out;
    for (const auto& [field, title] : columns) {
        RefColumn c{QString::fromLatin1(field), QString::fromUtf8(title)};
        if (amounts.contains(c.field))
            c.decimals = 2;
        out.append(c);
    }
    return out;
}

}  // namespace

void TFormKC_DBD::PopupMenu1_RKDClick()
{
    if (!fillStarts(4))
        return;
    const QString id = PickReferenceDocument(
                           this, RefPickRequest{OutStockDept, QString(), RefSource::RKD,
                                                pickerColumns({{"ID", "单据编号"}, {"RQ", "单据日期"}, {"BMMC", "部门"},
                                                               {"DWMC", "供货商"}, {"ZSL", "总数量"}, {"ZJE", "总金额"},
                                                               {"ZSE", "总税额"}, {"ZHJ", "总合计"}, {"JBRMC", "经办人"},
                                                               {"ZDR", "制单人"}, {"SHR", "审核人"}, {"BZ", "备注"}}),
                                                RefPickMode::Plain})
                           .chosenId.trimmed();
    // An empty number means nothing was picked, and the document stays as it is.
    if (id.isEmpty())
        return;
    // The document's trace code table is handed along with the number, as this fill works on both
    // the lines and their codes.
    runFill([&](TransferFill& f) { return f.StockIn(id, traceCodes()); });
}

void TFormKC_DBD::PopupMenu1_DBDClick(QAction* sender)
{
    if (!fillStarts(4))
        return;
    // The action decides whose documents are offered: transfers are sought by the out-side stock
    // department, 补货单 by the receiving one. The source in the request then also tells the fill
    // what kind of number it was given.
    const bool transfer = sender == PopupMenu1_DBD;
    const RefPickRequest request =
        transfer ? RefPickRequest{OutStockDept, QString(), RefSource::DBD,
                                  pickerColumns({{"ID", "单据编号"}, {"RQ", "单据日期"}, {"DCBMMC", "调出部门"},
                                                 {"DCCKMC", "调出仓库"}, {"DRBMMC", "调入部门"}, {"DRCKMC", "调入仓库"},
                                                 {"ZSL", "总数量"}, {"ZJE", "总金额"}, {"JBRMC", "经办人"},
                                                 {"ZDR", "制单人"}, {"SHR", "审核人"}, {"BZ", "备注"}}),
                                  RefPickMode::Plain}
                 : RefPickRequest{InStockDept, QString(), RefSource::BHD,
                                  pickerColumns({{"ID", "单据编号"}, {"RQ", "单据日期"}, {"BMMC", "部门"},
                                                 {"ZSL", "总数量"}, {"ZJE", "总金额"}, {"JBRMC", "经办人"},
                                                 {"ZDR", "制单人"}, {"SHR", "审核人"}, {"BZ", "备注"}}),
                                  RefPickMode::Plain};
    const QString id = PickReferenceDocument(this, request).chosenId.trimmed();
    if (id.isEmpty())
        return;
    runFill([&](TransferFill& f) { return f.Request(request.source, id); });
}

// Appends the rows of a sheet and completes them like any other fill. 'before' is the line count
// at the start and so the index of the first imported row: with 4 lines present the new ones begin
// at index 4.
void TFormKC_DBD::tbImportClick()
{
    if (!fillStarts(2))
        return;
    RowSet& lines = doc_->lines();
    const int before = lines.count();
    {
        // The calculators rest while raw cells arrive. The former state is put back rather than
        // simply true, and the block ends before the rows are adopted and completed.
        const bool guard = doc_->calcEnabled;
        doc_->calcEnabled = false;
        const auto restore = qScopeGuard([this, guard] { doc_->calcEnabled = guard; });
        ImportSheetRows(this, *grid_, QStringLiteral("DBD"));
    }
    if (lines.count() == before)
        return;
    doc_->AdoptLines(before);
    // At least 1 is reported, so that Finish runs over the imported rows even when none of them
    // could be completed. The cursor is not sent to the first line.
    runFill([&](TransferFill& f) { return std::max(1, f.CompleteImported(before)); }, false);
}

}  // namespace inventory
