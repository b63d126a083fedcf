/*
 * Runs the purchase order window, for editing or as a read-only review. Lines come from entered
 * codes, copied documents, an imported sheet or a proposal dialog, and land in doc_, which the
 * grid, the header boxes and the side panel show. Header text goes back into doc_ through
 * writeHeader, so actions that read the header call it first. A newly entered supplier passes
 * through supplierEntered, which may reprice the lines; loading and approval do not reprice. The
 * side panel follows the current line's medicine, and the wholesaler is asked over blocking BLL_3
 * calls.
 */
#include "CG_DHDForm.h"

#include "BLL_3.h"
#include "CG_DHD_ReferBHForm.h"
#include "CG_DHD_ReferKCForm.h"
#include "CG_DHD_ReferMXForm.h"
#include "CG_DHD_ReferXSForm.h"
#include "LineSources.h"
#include "OrderProposals.h"
#include "OrderSidePanel.h"
#include "RefCopy.h"
#include "PurchaseOrder.h"

#include "session/DMForm.h"
#include "session/Rights.h"
#include "base/IniFile.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "docs/DocumentHelpers.h"
#include "docs/LineAmounts.h"
#include "docs/Rounding.h"
#include "lists/Pickers.h"
#include "ui/BLL_2.h"
#include "ui/DataGrid.h"
#include "ui/GridSetup.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QColor>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QItemSelectionModel>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace purchasing {

namespace {
const QString kSection = QStringLiteral("DHD");

QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

// Null stays blank and a stored 0 shows 0.00, so an amount not entered differs from zero.
QString amountText(const QVariant& v) { return v.isNull() ? QString() : QString::number(v.toDouble(), 'f', 2); }
}  // namespace

TFormCG_DHD::TFormCG_DHD(QWidget* owner, TFormDM& dm, bool asTab)
    : TPurchaseDocumentForm(owner, dm, QStringLiteral("FormCG_DHD"), OrderDocumentKind(), asTab),
      methods_(std::make_unique<RowSet>(dm.MainConnection)), supplier_(std::make_unique<RowSet>(dm.MainConnection)),
      history_(std::make_unique<RowSet>(dm.MainConnection))
{
    build();
}

TFormCG_DHD::TFormCG_DHD(QWidget* owner, TFormDM& dm, const QString& reviewId)
    : TPurchaseDocumentForm(owner, dm, QStringLiteral("FormCG_DHD"), OrderDocumentKind(), false),
      methods_(std::make_unique<RowSet>(dm.MainConnection)), supplier_(std::make_unique<RowSet>(dm.MainConnection)),
      history_(std::make_unique<RowSet>(dm.MainConnection))
{
    // Set before build(), because refreshControls, closeEvent and RunCommand behave differently in
    // review and the form is started inside build().
    ReviewMode = true;
    build();
    setWindowTitle(windowTitle() + QStringLiteral("审核 ( 单号: ") + reviewId + QStringLiteral(" )"));
    // No hot keys in review: Enter still moves on.
    hotKeys_->setKeys({});
    // Loads the order as if its number had been typed and the box left.
    Edit_ID->setText(reviewId);
    Edit_IDExit();
    // The read-only view: toolbars hidden, header locked, the bottom panel's boxes hidden.
    toolbar->setProperty("Tag", 111);
    navigator->setProperty("Tag", 111);
    headerPanel->setProperty("Tag", 222);
    bottomPanel->setProperty("Tag", 333);
    // Works from the Tag values, so it must follow the lines that set them.
    SetFormViewOnly(dm, this);
    btPZ->setText(QStringLiteral("打印凭证(&D)"));
    // Run again at the end because SetFormViewOnly has gone over the controls: this sets btPZ,
    // which prints in review, back to its proper state.
    refreshControls();
}

TFormCG_DHD* TFormCG_DHD::CreateForCheck(QWidget* owner, TFormDM& dm, const QString& id)
{
    return new TFormCG_DHD(owner, dm, id);
}

TFormCG_DHD::~TFormCG_DHD() = default;

void TFormCG_DHD::build()
{
    // The entry's options and callbacks must be set before start(), as the lookup and the line
    // fill use them from the first code on.
    entry_->withAvailableStock = true;
    entry_->showMatches = [this](RowSet& matches) { showMatches(matches); };
    entry_->priceLine = [this](int row, const RowSet& drug, int d) { orderLine(row, drug, d); };

    // Header: contact, contract, arrival, delivery date, prepayment, balances.
    auto edit = [](const char* name, int length) {
        auto* e = new QLineEdit;
        e->setObjectName(QString::fromLatin1(name));
        // A length of 0 means no limit of its own, as for the two amount boxes.
        if (length > 0)
            e->setMaxLength(length);
        return e;
    };
    Edit_LXR = edit("DBEdit_LXR", 10);
    Edit_LXDH = edit("DBEdit_LXDH", 20);
    Edit_HTH = edit("DBEdit_HTH", 20);
    Edit_DHDD = edit("DBEdit_DHDD", 50);
    Edit_YJS = edit("DBEdit_YJS", 0);
    Edit_ZHJ = edit("DBEdit_ZHJ", 0);
    Edit_ZHJ->setReadOnly(true);
    DateJHRQ = new QDateEdit;
    DateJHRQ->setObjectName(QStringLiteral("DateJHRQ"));
    DateJHRQ->setCalendarPopup(true);
    DateJHRQ->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    cbJSFS = new QComboBox;
    cbJSFS->setObjectName(QStringLiteral("DBLookupComboboxEh_JSFS"));
    CheckBox_ZZ = new QCheckBox(QStringLiteral("整单终止"));
    CheckBox_ZZ->setObjectName(QStringLiteral("DBCheckBox_ZZ"));
    addHeaderField(2, 2, QStringLiteral("交货日期："), DateJHRQ);
    addHeaderField(4, 0, QStringLiteral("联 系 人："), Edit_LXR);
    addHeaderField(4, 1, QStringLiteral("联系电话："), Edit_LXDH);
    addHeaderField(4, 2, QStringLiteral("合同编号："), Edit_HTH);
    addHeaderField(5, 0, QStringLiteral("到货地点："), Edit_DHDD);
    addHeaderField(5, 1, QStringLiteral("结算方式："), cbJSFS);
    addHeaderField(5, 2, QStringLiteral("预付："), Edit_YJS);
    addHeaderField(6, 0, QStringLiteral("总 合 计："), Edit_ZHJ, 0);
    CheckBox_ZZ->setParent(headerPanel);
    CheckBox_ZZ->setProperty("Tag", 0);
    header()->addWidget(CheckBox_ZZ, 6, 2);
    stYUFYE = addBalanceField(7, 0, "stYUFYE", QStringLiteral("预付余额"));
    stYINFYE = addBalanceField(7, 1, "stYINFYE", QStringLiteral("应付余额"));
    stYINSYE = addBalanceField(7, 2, "stYINSYE", QStringLiteral("应收余额"));
    addShownHeaderField(8, 0, QStringLiteral("制 单 人："), QStringLiteral("ZDR"));
    addShownHeaderField(8, 1, QStringLiteral("审 核 人："), QStringLiteral("SHR"));

    // The copy sources and the import. The transfer takes T: D is the order's.
    tbImport = toolbar->addAction(QStringLiteral("导入[&I]"));
    tbImport->setObjectName(QStringLiteral("tbImport"));
    connect(tbImport, &QAction::triggered, this, [this] { tbImportClick(); });
    auto* tbCK = new QToolButton(navigator);
    tbCK->setObjectName(QStringLiteral("tbCK"));
    tbCK->setText(QStringLiteral("参考[&K]"));
    PopupMenu1 = new QMenu(tbCK);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    auto copyItem = [this](const char* name, const QString& caption) {
        QAction* a = PopupMenu1->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        // The action passes itself on, and the handler compares it with the stored pointers to
        // find the source. A new entry therefore needs its own pointer and its own case there.
        connect(a, &QAction::triggered, this, [this, a] { PopupMenu1Click(a); });
        return a;
    };
    PopupMenu1_DHD = copyItem("PopupMenu1_DHD", QStringLiteral("采购订货单(&D)"));
    PopupMenu1_BHD = copyItem("PopupMenu1_BHD", QStringLiteral("销售补货单(&B)"));
    PopupMenu1_DBD = copyItem("PopupMenu1_DBD", QStringLiteral("调拨单(&T)"));
    tbCK->setMenu(PopupMenu1);
    tbCK->setPopupMode(QToolButton::InstantPopup);
    navigator->addWidget(tbCK);
    // The proposal generators. Each item its own letter: the stock limits' take D, since a letter
    // shared with the replenishment item would move between the two instead of choosing one.
    tbZNDH = new QToolButton(navigator);
    tbZNDH->setObjectName(QStringLiteral("tbZNDH"));
    tbZNDH->setText(QStringLiteral("智能订货"));
    PopupMenu2 = new QMenu(tbZNDH);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    auto item = [this](const char* name, const QString& caption) {
        QAction* a = PopupMenu2->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, [this, a] { MenuItemProposalClick(a); });
        return a;
    };
    MenuItem_BHSL = item("MenuItem_BHSL", QStringLiteral("根据补货数量生成订单(&C)"));
    MenuItem_Model = item("MenuItem_Model", QStringLiteral("根据数学模型生成订单(&A)"));
    MenuItem_Sales = item("MenuItem_Sales", QStringLiteral("根据期间销售数量生成订单(&B)"));
    MenuItem_Stocks = item("MenuItem_Stocks", QStringLiteral("根据最高与最低库存设置生成订单(&D)"));
    tbZNDH->setMenu(PopupMenu2);
    tbZNDH->setPopupMode(QToolButton::InstantPopup);
    navigator->addWidget(tbZNDH);

    // The bottom panel: settlement history, voucher, wholesaler buttons and the window's boxes.
    bottomPanel = new QWidget(this);
    bottomPanel->setObjectName(QStringLiteral("PanelBottom"));
    auto* bottom = new QHBoxLayout(bottomPanel);
    auto button = [this, bottom](const char* name, const QString& caption, int tag) {
        auto* b = new QPushButton(caption, bottomPanel);
        b->setObjectName(QString::fromLatin1(name));
        b->setProperty("Tag", tag);
        bottom->addWidget(b);
        return b;
    };
    btJSLC = button("btJSLC", QStringLiteral("结算历程(&H)"), 0);
    btPZ = button("btPZ", QStringLiteral("调阅凭证(&L)"), 0);
    btSkStock = button("btSkStock", QStringLiteral("标注上游企业库存信息"), 1);
    btSkSubmit = button("btSkSubmit", QStringLiteral("向上游企业提交订货信息"), 1);
    auto box = [this, bottom](const char* name, const QString& caption) {
        auto* b = new QCheckBox(caption, bottomPanel);
        b->setObjectName(QString::fromLatin1(name));
        bottom->addWidget(b);
        return b;
    };
    CheckBox_DJ = box("CheckBox_DJ", QStringLiteral("使用当前供货商最近一次供货价格"));
    CheckBox_CGJL = box("CheckBox_CGJL", QStringLiteral("显示历史采购记录"));
    CheckBox_KCSL = box("CheckBox_KCSL", QStringLiteral("分部门显示库存数量与销售数量"));
    bottom->addStretch(1);
    // The cast is unchecked: the frame's top layout has to be a QVBoxLayout, here and in
    // buildSidePanel.
    static_cast<QVBoxLayout*>(layout())->addWidget(bottomPanel);
    buildSidePanel();

    connect(cbJSFS, &QComboBox::activated, this, [this] { SettlementMethodChosen(); });
    connect(Edit_YJS, &QLineEdit::editingFinished, this, [this] { PrepaymentEntered(); });
    connect(CheckBox_DJ, &QCheckBox::clicked, this, [this] { CheckBoxDJClick(); });
    connect(btJSLC, &QPushButton::clicked, this, [this] { btJSLCClick(); });
    connect(btPZ, &QPushButton::clicked, this, [this] { btPZClick(); });
    // The two buttons call through these members and not the methods directly. Another function
    // assigned to them replaces the action, and an empty one makes the button do nothing.
    MarkUpstreamStock = [this] { btRemarkClick(); };
    SubmitUpstreamOrder = [this] { btCommitClick(); };
    // Once the wholesaler's stock was fetched: none there in red, no wholesaler code in blue.
    model_->rowForeground = [this](int row) -> QVariant {
        // An empty variant means the normal colour. Nothing is coloured until btRemarkClick has
        // run once for this window.
        if (!StockMarked || row < 0 || row >= doc_->lines().count())
            return {};
        const RowSet& lines = doc_->lines();
        // Lines are remembered by their number XH, not by row. One whose request failed stays
        // uncoloured, since its KCSL does not come from the wholesaler.
        if (unknownStock_.contains(text(lines.value(row, QStringLiteral("XH")))))
            return {};
        // A KCSL of 0 turns the line red, -1 for a medicine without SKBM turns it blue, and 25
        // leaves it as it is.
        const double stock = lines.value(row, QStringLiteral("KCSL")).toDouble();
        if (stock == 0)
            return QColor(Qt::red);
        if (stock < 0)
            return QColor(Qt::blue);
        return {};
    };
    connect(btSkStock, &QPushButton::clicked, this, [this] {
        if (MarkUpstreamStock)
            MarkUpstreamStock();
    });
    connect(btSkSubmit, &QPushButton::clicked, this, [this] {
        if (SubmitUpstreamOrder)
            SubmitUpstreamOrder();
    });
    // Run after the frame's own handlers of these actions.
    for (QAction* a : {tbSave, tbPrint, tbDC})
        connect(a, &QAction::triggered, this, [this] { noteSaved(); });

    // Creation.
    const QDate today = dm_.SessionDate.isValid() ? dm_.SessionDate : QDate::currentDate();
    // A new order takes the date this box shows, so the first one is due 30 days after the session
    // day. It has to be set before start().
    DateJHRQ->setDate(today.addDays(30));
    // Also before start(): a new order copies DefaultArrivalPlace into its header. The side panel
    // must already exist, because its boxes are filled here too.
    readOptions();
    // HasSkServerAddr also stores the normalised address for later calls, so it is more than a
    // test. Without an ini file the service counts as not available and both wholesaler buttons
    // stay disabled.
    SkServerAvailable = dm_.IniDefault && BLL_3::HasSkServerAddr(*dm_.IniDefault);
    hideCost_ = dm_.Settings.HideCost;
    // Opened before start(), as documentLoaded looks the default method up in methods_.
    openSettlementMethods(*methods_, cbJSFS, {0, 1});
    showGeneratedMark();
    start();
}

void TFormCG_DHD::buildSidePanel()
{
    // Right of the lines: the medicine's purchases, stock and sales.
    PanelRight = new QWidget(this);
    PanelRight->setObjectName(QStringLiteral("PanelRight"));
    auto* v = new QVBoxLayout(PanelRight);
    DBGridEh_CGJL = new DataGrid(PanelRight);
    DBGridEh_CGJL->setObjectName(QStringLiteral("DBGridEh_CGJL"));
    DBGridEh_CGJL->setToolTip(QStringLiteral("采购记录"));
    // Called before anything is read, so that the grid has a model from the start.
    showHistory();
    DBGridEh_CGJL->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->addWidget(DBGridEh_CGJL, 1);
    auto figure = [this](const char* name) {
        auto* e = new QLineEdit(PanelRight);
        e->setObjectName(QString::fromLatin1(name));
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        e->setAlignment(Qt::AlignRight);
        return e;
    };
    Edit_KCSL = figure("Edit_KCSL");
    Edit_XSSL = figure("Edit_XSSL");
    Edit_Days1 = new QLineEdit(PanelRight);
    Edit_Days1->setObjectName(QStringLiteral("Edit_Days1"));
    Edit_Days1->setMaximumWidth(40);
    auto* stock = new QHBoxLayout;
    stock->addWidget(new QLabel(QStringLiteral("当前库存数量："), PanelRight));
    stock->addWidget(Edit_KCSL);
    v->addLayout(stock);
    auto* sales = new QHBoxLayout;
    sales->addWidget(new QLabel(QStringLiteral("近"), PanelRight));
    sales->addWidget(Edit_Days1);
    sales->addWidget(new QLabel(QStringLiteral("天销售数量："), PanelRight));
    sales->addWidget(Edit_XSSL);
    v->addLayout(sales);
    auto* main = static_cast<QVBoxLayout*>(layout());
    // The lines' grid is taken out of the main layout and put back at the same place inside a row,
    // with the panel to its right at 3 to 1. If the grid is not directly in that layout, the panel
    // goes to the bottom instead.
    const int at = main->indexOf(grid_);
    if (at >= 0) {
        main->removeWidget(grid_);
        auto* beside = new QHBoxLayout;
        beside->addWidget(grid_, 3);
        beside->addWidget(PanelRight, 1);
        main->insertLayout(at, beside, 1);
    } else {
        main->addWidget(PanelRight);
    }
    // Whatever changes the current line's medicine: an edit, a fill, a load, another line.
    const auto follow = [this] { RefreshSidePanel(false); };
    // These signals come far more often than the medicine changes. That is affordable because an
    // unforced refresh stops early when the code is the same.
    connect(model_, &QAbstractItemModel::dataChanged, this, follow);
    connect(model_, &QAbstractItemModel::modelReset, this, follow);
    connect(model_, &QAbstractItemModel::rowsInserted, this, follow);
    connect(model_, &QAbstractItemModel::rowsRemoved, this, follow);
    connect(grid_->view()->selectionModel(), &QItemSelectionModel::currentChanged, this, follow);
    for (QCheckBox* b : {CheckBox_CGJL, CheckBox_KCSL})
        connect(b, &QCheckBox::toggled, this, [this] { RefreshSidePanel(true); });
    // Forced, because the new number of days leaves the code as it was and the refresh would
    // otherwise stop early.
    connect(Edit_Days1, &QLineEdit::editingFinished, this, [this] { RefreshSidePanel(true); });
}

void TFormCG_DHD::RefreshSidePanel(bool force)
{
    // A closed document counts as row -1 and so as an empty code, which clears the history.
    const int row = doc_->isOpen() ? currentLine() : -1;
    const QString code = row >= 0 && row < doc_->lines().count() ? text(doc_->lines().value(row, QStringLiteral("YPBM")))
                                                                 : QString();
    // Moving between two lines of the same medicine, or editing a quantity, ends here without a
    // read.
    if (!force && code == shownCode_)
        return;
    // Remembered before the reads, so a read that fails is not tried again on every signal for the
    // same medicine. Another medicine or a forced refresh tries again.
    shownCode_ = code;
    if (code.isEmpty()) {
        // A line without a medicine shows no history; the two boxes keep what they showed.
        history_->Close();
        showHistory();
        return;
    }
    ++SidePanelReads;
    SidePanelScope scope;
    scope.connection = &dm_.MainConnection;
    const TFormDM* module = &dm_;
    // Handed over as a function because the reads know which column to filter; the user's
    // department rights are then added to their SQL.
    scope.permitted = [module](const db::Name& column, const QString& connector, const QString& prefix) {
        return GetDepartmentFilterSql(*module, column, connector, prefix);
    };
    // Unticked, the department stays unset and the figures cover all departments that the filter
    // above permits.
    if (CheckBox_KCSL->isChecked())
        scope.department = entry_->stockDept;
    try {
        history_->Close();
        // Unticked, the history stays closed and the grid shows no rows, while stock and sales are
        // still read.
        if (CheckBox_CGJL->isChecked())
            ReadPurchaseHistory(scope, code, hideCost_, *history_);
        showHistory();
        const int decimals = dm_.Settings.QtyDecimals;
        Edit_KCSL->setText(FormatFloatText(12, decimals, false, AvailableStock(scope, code)).trimmed());
        // Cleared first, so a days text that SalesDays does not accept leaves the box empty and
        // not with the last medicine's sales.
        Edit_XSSL->clear();
        const QDate today = dm_.SessionDate.isValid() ? dm_.SessionDate : QDate::currentDate();
        if (const auto days = SalesDays(Edit_Days1->text()))
            Edit_XSSL->setText(FormatFloatText(12, decimals, false, RecentSales(scope, code, *days, today)).trimmed());
    } catch (const db::DbError&) {
        // The panel only informs: what could not be read stays empty.
        history_->Close();
        showHistory();
    }
}

void TFormCG_DHD::showHistory()
{
    // The read lays its columns out anew: a new model, the grid's columns from their display.
    RowSetModel* old = historyModel_;
    // Owned by the form as its QObject parent, but replaced on each call, so the pointer must not
    // be kept elsewhere.
    historyModel_ = new RowSetModel(*history_, this);
    DBGridEh_CGJL->setModel(historyModel_);
    // Deleted only after the grid has the new model, so the view never points to a destroyed one.
    delete old;
    const int charWidth = DBGridEh_CGJL->fontMetrics().averageCharWidth();
    // Columns are matched by position, and both bounds are tested because the two lists may differ
    // in length.
    for (int i = 0; i < int(history_->columns().size()) && i < int(DBGridEh_CGJL->columns().size()); ++i) {
        const RowSet::Column::Display& d = history_->columns()[i].display;
        GridColumn& g = DBGridEh_CGJL->columns()[i];
        if (!d.caption.isEmpty())
            g.title = d.caption;
        // The display width counts characters: 10 characters at an average of 7 pixels give 10 * 7
        // + 8 = 78. A width of 0 keeps the grid's own.
        if (d.width > 0)
            g.width = d.width * charWidth + 8;
        // A column without a caption stays hidden even if the read marked it visible.
        g.visible = d.visible && !d.caption.isEmpty();
        g.readOnly = true;
    }
    SetupGridColumns(dm_, *DBGridEh_CGJL, QString(), QString());
}

void TFormCG_DHD::readOptions()
{
    if (!dm_.IniDefault)
        return;
    const IniFile& ini = *dm_.IniDefault;
    DefaultArrivalPlace = ini.ReadString(kSection, QStringLiteral("DHDD"), QString());
    Edit_Days1->setText(ini.ReadString(kSection, QStringLiteral("Days1"), QStringLiteral("30")));
    // setChecked emits toggled but not clicked, so restoring this option does not run
    // CheckBoxDJClick and enters no supplier. The two boxes below are connected to toggled and may
    // refresh the side panel.
    CheckBox_DJ->setChecked(ini.ReadBool(kSection, QStringLiteral("DJ"), false));
    CheckBox_CGJL->setChecked(ini.ReadBool(kSection, QStringLiteral("CGJL"), true));
    CheckBox_KCSL->setChecked(ini.ReadBool(kSection, QStringLiteral("KCSL"), true));
}

void TFormCG_DHD::writeOptions()
{
    if (!dm_.IniDefault)
        return;
    IniFile& ini = *dm_.IniDefault;
    // The value noteSaved took from the last stored order, not the text now in the box.
    ini.WriteString(kSection, QStringLiteral("DHDD"), DefaultArrivalPlace);
    ini.WriteString(kSection, QStringLiteral("Days1"), Edit_Days1->text());
    ini.WriteBool(kSection, QStringLiteral("DJ"), CheckBox_DJ->isChecked());
    ini.WriteBool(kSection, QStringLiteral("CGJL"), CheckBox_CGJL->isChecked());
    ini.WriteBool(kSection, QStringLiteral("KCSL"), CheckBox_KCSL->isChecked());
}

void TFormCG_DHD::closeEvent(QCloseEvent* event)
{
    // Review asks nothing: the view holds nothing to keep.
    if (ReviewMode)
        doc_->Close();
    // While this is set, writeHeader compares the delivery date with the one shown after loading.
    // It is taken back right after the base has asked, because a close that is refused leaves the
    // window in use and later saves need the normal test.
    closing_ = true;
    TPurchaseDocumentForm::closeEvent(event);
    closing_ = false;
    // A refused close keeps the supplier and method rows open, as the window goes on using them.
    if (!event->isAccepted())
        return;
    writeOptions();
    supplier_->Close();
    methods_->Close();
}

// ---- Loading and header ----

void TFormCG_DHD::documentLoaded(GoodsDocument::LoadResult result)
{
    TPurchaseDocumentForm::documentLoaded(result);
    supplier_->Close();
    if (result == GoodsDocument::LoadResult::Created) {
        // Recalculation is off while the defaults are written, then set back to what it was and
        // not simply switched on.
        const bool calc = doc_->calcEnabled;
        doc_->calcEnabled = false;
        doc_->setHeaderValue(QStringLiteral("DHDD"), DefaultArrivalPlace);
        doc_->setHeaderValue(QStringLiteral("JSFSBM"), dm_.Settings.JSFS);
        doc_->setHeaderValue(QStringLiteral("ZY"), QString());
        doc_->setHeaderValue(QStringLiteral("BZ"), QString());
        doc_->setHeaderValue(QStringLiteral("ZZ"), QStringLiteral("F"));
        doc_->calcEnabled = calc;
        // The workstation's method is chosen as if picked: it makes the settlement line.
        const QString method = dm_.Settings.JSFS.trimmed();
        // Runs after recalculation is restored. An empty default skips the loop, and a code that
        // methods_ does not hold makes no settlement line.
        for (int r = 0; r < methods_->count() && !method.isEmpty(); ++r)
            if (text(methods_->value(r, QStringLiteral("BM"))) == method)
                OrderMethodChosen(*doc_, *methods_, r);
        // The default supplier was entered as the picker enters one.
        if (!text(doc_->headerValue(QStringLiteral("DWBM"))).isEmpty())
            supplierEntered();
    } else if (doc_->isOpen()) {
        // An order without a valid date leaves the box as it was.
        const QDate delivery = doc_->headerValue(QStringLiteral("JHRQ")).toDate();
        if (delivery.isValid())
            DateJHRQ->setDate(delivery);
        // A stored order only has its supplier row read. Going through supplierEntered could
        // reprice its lines just because it was opened.
        supplier_->Open(QStringLiteral("select * from BM_WLDW where BM=:bm"),
                        {{QStringLiteral("bm"), text(doc_->headerValue(QStringLiteral("DWBM")))}});
    }
    // The starting point for the close question; it must be taken after the box has its final date
    // for this order.
    shownJHRQ_ = DateJHRQ->date();
    showOrderHeader();
}

void TFormCG_DHD::showOrderHeader()
{
    const bool open = doc_->isOpen();
    auto show = [this](QLineEdit* e, const char* column) { e->setText(text(doc_->headerValue(QString::fromLatin1(column)))); };
    show(Edit_LXR, "LXR");
    show(Edit_LXDH, "LXDH");
    show(Edit_HTH, "HTH");
    show(Edit_DHDD, "DHDD");
    Edit_YJS->setText(amountText(doc_->headerValue(QStringLiteral("YJS"))));
    // Without the cost right the total shows nothing.
    Edit_ZHJ->setText(hideCost_ ? QString() : amountText(doc_->headerValue(QStringLiteral("ZHJ"))));
    // A code that is not in the list gives -1 and leaves the box without a choice.
    cbJSFS->setCurrentIndex(cbJSFS->findData(text(doc_->headerValue(QStringLiteral("JSFSBM")))));
    CheckBox_ZZ->setChecked(open && text(doc_->headerValue(QStringLiteral("ZZ"))) == QLatin1String("T"));
}

void TFormCG_DHD::writeHeader()
{
    TPurchaseDocumentForm::writeHeader();
    if (!doc_->isOpen())
        return;
    // Writes only what differs after trimming, so an unchanged box does not mark the order as
    // edited: a stored A12 and a box with A12 and a trailing blank count as equal.
    auto put = [this](const char* column, const QString& value) {
        const QString c = QString::fromLatin1(column);
        if (text(doc_->headerValue(c)) != value.trimmed())
            doc_->setHeaderValue(c, value);
    };
    // The termination box stays editable once approved, as the note does; an empty ZZ is "F".
    if ((text(doc_->headerValue(QStringLiteral("ZZ"))) == QLatin1String("T")) != CheckBox_ZZ->isChecked())
        doc_->setHeaderValue(QStringLiteral("ZZ"), CheckBox_ZZ->isChecked() ? QStringLiteral("T") : QStringLiteral("F"));
    // From here on an approved order is left as it is; only the termination mark above may still
    // change.
    if (doc_->approved())
        return;
    put("LXR", Edit_LXR->text());
    put("LXDH", Edit_LXDH->text());
    put("HTH", Edit_HTH->text());
    put("DHDD", Edit_DHDD->text());
    // Written by saves; the close question looks only at what the user changed since loading.
    const QDateTime stored = doc_->headerValue(QStringLiteral("JHRQ")).toDateTime();
    // A new order has no JHRQ yet although the box shows a date. A save finds the stored date
    // invalid and writes the box's date; a close finds the box untouched and writes nothing, so an
    // untouched order raises no question.
    if (closing_ ? DateJHRQ->date() != shownJHRQ_ : (!stored.isValid() || stored.date() != DateJHRQ->date()))
        doc_->setHeaderValue(QStringLiteral("JHRQ"), QDateTime(DateJHRQ->date(), QTime(0, 0)));
}

void TFormCG_DHD::refreshControls()
{
    // The base sets its states first; the lines below then narrow or replace them.
    TPurchaseDocumentForm::refreshControls();
    const bool approved = doc_->approved();
    // Needs a history window registered under this name; without one the button stays off even for
    // an approved order.
    btJSLC->setEnabled(approved && Pickers::Has(QStringLiteral("TFormCX_JSLC")));
    // In review the button prints, so it does not need the voucher window to be registered.
    btPZ->setEnabled(approved && (ReviewMode || Pickers::Has(QStringLiteral("TFormCX_JZPZ"))));
    btSkStock->setEnabled(SkServerAvailable);
    btSkSubmit->setEnabled(SkServerAvailable);
    // Under GSP orders are approved in the approval centre only.
    if (declaration().review.approvalCentreUnderGsp && dm_.Settings.GspCheck && !ReviewMode)
        btOK->setEnabled(false);
    if (ReviewMode)
        SetControlsEnabled(headerPanel, false, 5);
}

// Shows only the total again and not the whole header. showOrderHeader would reload the boxes from
// the document and lose text that writeHeader has not stored yet.
void TFormCG_DHD::refreshFooters()
{
    TPurchaseDocumentForm::refreshFooters();
    if (doc_->isOpen())
        Edit_ZHJ->setText(hideCost_ ? QString() : amountText(doc_->headerValue(QStringLiteral("ZHJ"))));
}

QString TFormCG_DHD::exportTitle() const
{
    return dm_.Settings.DWMC + windowTitle() + QLatin1Char('-') + text(doc_->headerValue(QStringLiteral("DWMC")));
}

// ---- Supplier ----

bool TFormCG_DHD::supplierTyped(const QString& typed)
{
    // A refused entry ends here, so no line is repriced for a supplier that was not accepted.
    if (!TPurchaseDocumentForm::supplierTyped(typed))
        return false;
    supplierEntered();
    return true;
}

void TFormCG_DHD::btTSClick()
{
    // The tests run from left to right: the picker opens only for an open order that is not
    // approved, and a cancelled choice changes nothing.
    if (!doc_->isOpen() || doc_->approved() || entry_->PickSupplier() != PurchaseEntry::Outcome::Entered)
        return;
    entry_->DepartmentChanged(departments_.get(), buyers_.get(), false);
    showHeader();
    supplierEntered();
}

void TFormCG_DHD::CheckBoxDJClick()
{
    // Enters the present supplier once more, so that ticking the box reprices the lines already
    // there. After unticking the same path runs, but supplierEntered leaves the prices as they
    // are.
    if (!doc_->isOpen() || doc_->approved())
        return;
    if (entry_->EnterSupplier(text(doc_->headerValue(QStringLiteral("DWBM"))), false) != PurchaseEntry::Outcome::Entered)
        return;
    entry_->DepartmentChanged(departments_.get(), buyers_.get(), false);
    showHeader();
    supplierEntered();
}

void TFormCG_DHD::supplierEntered()
{
    // Repricing comes before showSupplier, which ends by showing the header with the new total.
    if (CheckBox_DJ->isChecked() && doc_->lines().count() > 0)
        repriceLines();
    showSupplier();
}

void TFormCG_DHD::showSupplier()
{
    // Read from the database each time and not kept, because a posting changes the balances in
    // this row.
    supplier_->Open(QStringLiteral("select * from BM_WLDW where BM=:bm"),
                    {{QStringLiteral("bm"), text(doc_->headerValue(QStringLiteral("DWBM")))}});
    ShowPartnerBalances();
    showOrderHeader();
}

void TFormCG_DHD::ShowPartnerBalances()
{
    // Cleared before the test, so a missing supplier or hidden costs never leave the previous
    // supplier's balances on show.
    for (QLabel* l : {stYUFYE, stYINFYE, stYINSYE})
        l->clear();
    if (hideCost_ || supplier_->count() == 0)
        return;
    stYUFYE->setText(FormatFloatText(12, 2, false, supplier_->value(0, QStringLiteral("YUFYE")).toDouble()));
    stYINFYE->setText(FormatFloatText(12, 2, false, supplier_->value(0, QStringLiteral("YINFYE")).toDouble()));
    stYINSYE->setText(FormatFloatText(12, 2, false, supplier_->value(0, QStringLiteral("YINSYE")).toDouble()));
}

void TFormCG_DHD::repriceLines()
{
    // linesReset loses the current line, so its row is kept here and set again at the end.
    const int current = currentLine();
    RepriceFromLastPurchase(dm_, *doc_, 100, this);
    // Switched on whatever it was before, so that Totals runs with recalculation enabled.
    doc_->calcEnabled = true;
    doc_->Totals(this);
    linesReset();
    setCurrentLine(current);
}

// ---- Lines ----

void TFormCG_DHD::orderLine(int row, const RowSet& drug, int d)
{
    RowSet& lines = doc_->lines();
    lines.setValue(row, QStringLiteral("DWBM"), drug.value(d, QStringLiteral("GHSBM")));
    lines.setValue(row, QStringLiteral("DWMC"), drug.value(d, QStringLiteral("GHSMC")));
    // A newly filled line starts with a quantity of 1, which the price calculation below works
    // from.
    lines.setValue(row, QStringLiteral("SL"), 1);
    lines.setValue(row, QStringLiteral("SS"), 1);
    lines.setValue(row, QStringLiteral("WDSL"), 1);
    lines.setValue(row, QStringLiteral("YDSL"), QVariant());
    // The last purchase price is looked up only with the box ticked. A result above 0 means that
    // one was put on the line; otherwise the default pricing at the end applies.
    if (CheckBox_DJ->isChecked() && ApplyLastPurchasePrice(dm_, *doc_, row) > 0) {
        doc_->calcEnabled = true;
        RowSetLineFields line(lines, row);
        // Calculates the line as if its quantity had just been entered, which brings the amounts
        // in step with the new price.
        CalcOrderLine(this, QStringLiteral("SL"), line, doc_->calcEnabled, doc_->context().lineSettings);
        doc_->Totals(this);
        return;
    }
    entry_->PriceAtDefault(row, drug, d);
}

void TFormCG_DHD::showMatches(RowSet& matches)
{
    // The table is also the list of allowed columns: a column of the search that is not named here
    // stays hidden.
    struct Shown {
        const char* column;
        const char16_t* caption;
        int width;
    };
    static const Shown shown[] = {{"BM", u"药品编码", 10}, {"MC", u"药品名称", 30}, {"GG", u"规格", 10},
                                  {"JXMC", u"剂型", 10},   {"CDMC", u"产地", 10},   {"SCCJ", u"生产厂家", 30},
                                  {"JLDW", u"单位", 4},    {"SL", u"库存", 8},      {"JJ", u"进价", 8},
                                  {"SKBM", u"时空编码", 12}};
    for (int c = 0; c < int(matches.columns().size()); ++c) {
        // A copy of the column's display, so nothing changes until SetDisplay writes it back.
        RowSet::Column::Display d = matches.columns()[c].display;
        d.visible = false;
        // The names are compared in upper case, so the entries of the table must be written in
        // upper case too.
        const QString name = matches.columns()[c].name.toUpper();
        for (const Shown& s : shown)
            if (name == QLatin1String(s.column)) {
                d.caption = QString::fromUtf16(s.caption);
                d.width = s.width;
                // A franchise store sees no purchase price; the wholesaler's code only with its service.
                d.visible = !(name == QLatin1String("JJ") && dm_.Settings.IsFranchiseDept) &&
                            !(name == QLatin1String("SKBM") && !SkServerAvailable);
            }
        matches.SetDisplay(c, d);
    }
}

// ---- Copies and import ----

bool TFormCG_DHD::fillStarts()
{
    if (!doc_->isOpen() || doc_->approved())
        return false;
    if (WarnIfEmpty(this, text(doc_->headerValue(QStringLiteral("BMBM"))), QStringLiteral("部门"))) {
        cbBM->setFocus();
        return false;
    }
    // The copy request takes the supplier from the header, and the copied lines are added to it,
    // so the boxes must be stored first.
    writeHeader();
    return true;
}

void TFormCG_DHD::PopupMenu1Click(QAction* item)
{
    if (!fillStarts())
        return;
    // An item that is neither of the first two counts as the transfer, so a fourth menu entry
    // would need its own test here.
    const RefSource source = item == PopupMenu1_DHD ? RefSource::DHD : item == PopupMenu1_BHD ? RefSource::BHD : RefSource::DBD;
    const QString id =
        PickReferenceDocument(this, OrderCopyRequest(source, entry_->stockDept, text(doc_->headerValue(QStringLiteral("DWBM")))))
            .chosenId.trimmed();
    if (id.isEmpty())
        return;
    int row = currentLine();
    int copied = 0;
    QString failure;
    try {
        copied = source == RefSource::DHD ? CopyOrderIntoOrder(this, *doc_, id, row)
                                          : CopyRequestIntoOrder(this, *doc_, source, id, dm_.Settings.RT, row);
    } catch (const db::DbError& e) {
        // What was copied stays, unsaved.
        failure = e.message();
    }
    // Also runs after a failed read: the lines copied up to then remain, so the total has to
    // include them.
    doc_->Totals(this);
    linesReset();
    // With nothing copied the current line is left alone.
    if (copied > 0)
        setCurrentLine(0);
    if (!failure.isEmpty())
        MsgBoxWithReason(this, QStringLiteral("读取参考单据失败！"), failure, QStringLiteral("提示："), mb::IconWarning);
}

void TFormCG_DHD::tbImportClick()
{
    // fillStarts comes first, so no file is asked for when the order is approved or has no
    // department.
    if (fillStarts() && ImportSheetLines(this, *doc_, *grid_, kSection, ImportedLines::Order, dm_.Settings.RT))
        linesReset();
}

// ---- The wholesaler ----

void TFormCG_DHD::btRemarkClick()
{
    if (!doc_->isOpen())
        return;
    // Switches the colouring on; it stays on for this window.
    StockMarked = true;
    // Lines that failed last time are judged afresh by this run.
    unknownStock_.clear();
    RowSet& lines = doc_->lines();
    QString failure;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // One blocking request at a time, so the wait grows with the order: 40 lines of which 3 have
    // no SKBM send at most 37 requests. The same medicine on two lines is asked for twice.
    for (int r = lines.count() - 1; r >= 0; --r) {
        QString why;
        const double stock = BLL_3::GetSkStockQty(dm_.MainConnection, text(lines.value(r, QStringLiteral("YPBM"))), &why);
        if (!why.isEmpty()) {
            // Not known: neither "none there" nor a value to keep.
            unknownStock_.insert(text(lines.value(r, QStringLiteral("XH"))));
            // Only the first reason met is shown. As the loop runs upwards, it belongs to the
            // lowest line that failed.
            if (failure.isEmpty())
                failure = why;
            continue;
        }
        // An unchanged figure is not written again. Null needs its own test because it reads as 0,
        // and a stock of 0 would otherwise never be stored.
        const QVariant before = lines.value(r, QStringLiteral("KCSL"));
        if (before.isNull() || before.toDouble() != stock)
            lines.setValue(r, QStringLiteral("KCSL"), stock);
    }
    // Restored before a message can appear, so the user does not answer it under the wait cursor.
    QApplication::restoreOverrideCursor();
    linesReset();
    if (!failure.isEmpty())
        MsgBoxWithReason(this, QStringLiteral("获取上游企业库存数量失败！"), failure, QStringLiteral("提示："), mb::IconWarning);
}

void TFormCG_DHD::btCommitClick()
{
    // Only an approved order is sent, so the wholesaler gets no draft.
    if (!doc_->isOpen() || !doc_->approved())
        return;
    QString msg;
    if (BLL_3::SaveSkOrder(dm_, doc_->header(), doc_->lines(), msg))
        MsgBox(this, QStringLiteral("提交成功！"), QStringLiteral("提示："), mb::IconInformation);
    else
        MsgBoxWithReason(this, QStringLiteral("提交失败！"), msg, QStringLiteral("提示："), mb::IconWarning);
}

// ---- Proposals ----

void TFormCG_DHD::MenuItemProposalClick(QAction* item)
{
    if (!doc_->isOpen() || doc_->approved())
        return;
    if (WarnIfEmpty(this, text(doc_->headerValue(QStringLiteral("BMBM"))), QStringLiteral("部门"))) {
        cbBM->setFocus();
        return;
    }
    writeHeader();
    // The department that keeps the stock, which may differ from the order's own; the proposals
    // are worked out for it.
    const QString dept = entry_->stockDept;
    const QString supplier = text(doc_->headerValue(QStringLiteral("DWBM")));
    std::unique_ptr<TProposalForm> generator;
    if (item == MenuItem_BHSL)
        generator = std::make_unique<TFormCG_DHD_ReferBH>(this, dm_, dept, supplier);
    else if (item == MenuItem_Model)
        generator = std::make_unique<TFormCG_DHD_ReferMX>(this, dm_, dept, supplier);
    else if (item == MenuItem_Sales)
        generator = std::make_unique<TFormCG_DHD_ReferXS>(this, dm_, dept, supplier);
    else
        generator = std::make_unique<TFormCG_DHD_ReferKC>(this, dm_, dept, supplier);
    // Off while the proposals are written, so the lines do not each recalculate the order. No
    // return may be added between here and the line that switches it on again.
    doc_->calcEnabled = false;
    int row = currentLine();
    int taken = 0;
    // A cancelled dialog leaves taken at 0; the steps below still run, without moving the current
    // line.
    if (generator->exec() == QDialog::Accepted)
        taken = TakeProposals(this, *doc_, generator->result(), row);
    // The proposals belong to the dialog, so it may go only after TakeProposals has copied them.
    generator.reset();
    // In every case: the guard back on, the lines shown again and the totals once.
    doc_->calcEnabled = true;
    doc_->Totals(this);
    linesReset();
    if (taken > 0)
        setCurrentLine(row);
}

// ---- Settlement ----

void TFormCG_DHD::SettlementMethodChosen()
{
    if (!doc_->isOpen() || doc_->approved())
        return;
    const QString code = cbJSFS->currentData().toString();
    for (int r = 0; r < methods_->count() && !code.isEmpty(); ++r)
        if (text(methods_->value(r, QStringLiteral("BM"))) == code)
            OrderMethodChosen(*doc_, *methods_, r);
    // Runs in every case, so a choice that matched no method falls back to the one stored in the
    // order.
    showOrderHeader();
}

void TFormCG_DHD::PrepaymentEntered()
{
    if (!doc_->isOpen() || doc_->approved())
        return;
    const auto v = SetDecimalFieldText(this, NumericFieldInfo{QStringLiteral("预付"), 2}, Edit_YJS->text(), QStringLiteral("预付"));
    // Null is tested apart from 0: entering 0 in an empty prepayment stores it, while 50.00 over a
    // stored 50 changes nothing.
    if (v && (doc_->headerValue(QStringLiteral("YJS")).isNull() ||
              v->toDouble() != doc_->headerValue(QStringLiteral("YJS")).toDouble())) {
        doc_->setHeaderValue(QStringLiteral("YJS"), *v);
        // Called after the header is set, because it is given the document only and has to read
        // the new amount there.
        OrderPrepaymentChanged(*doc_);
    }
    // Also puts the stored amount back when the text was not a valid number.
    showOrderHeader();
}

void TFormCG_DHD::btJSLCClick() { showSettlementHistory(); }

void TFormCG_DHD::btPZClick()
{
    // The review constructor gave this button a print caption, and it prints the order.
    if (ReviewMode) {
        tbPrintClick();
        return;
    }
    showVoucher();
}

// ---- Saving and approval ----

void TFormCG_DHD::noteSaved()
{
    // Takes the arrival place as the next default only when the order is really stored: a new
    // order or pending updates mean that the save did not go through. It can run more than once
    // for a save, which only stores the same text again.
    if (doc_->isOpen() && !doc_->isNew() && !doc_->HasPendingUpdates())
        DefaultArrivalPlace = text(doc_->headerValue(QStringLiteral("DHDD")));
}

void TFormCG_DHD::btOKClick()
{
    // The button's state carries the approval rules set in refreshControls, including the one for
    // GSP. Testing it here makes them hold for calls that do not come from a click.
    if (btOK->isEnabled())
        TPurchaseDocumentForm::btOKClick();
}

void TFormCG_DHD::btNotOKClick()
{
    // The same test as for approval, so taking it back also obeys the button's state.
    if (btNotOK->isEnabled())
        TPurchaseDocumentForm::btNotOKClick();
}

void TFormCG_DHD::documentSaved() { noteSaved(); }

// The posting moved the supplier's advance: show it, but enter nothing again.
void TFormCG_DHD::approvalChanged(bool) { showSupplier(); }

void TFormCG_DHD::focusHeaderField(const QString& column)
{
    // Only the columns whose boxes this window adds are handled here; others are left to the base.
    if (column == QLatin1String("YJS"))
        Edit_YJS->setFocus();
    else if (column == QLatin1String("JSFSBM"))
        cbJSFS->setFocus();
    else
        TPurchaseDocumentForm::focusHeaderField(column);
}

bool TFormCG_DHD::RunCommand(int command)
{
    // False leaves the command unhandled, so review offers no way to edit through the command
    // numbers.
    if (ReviewMode)
        return false;
    if (focusCommand(command, {{161, cbYG}, {315, Edit_YJS}, {341, cbJSFS}, {352, Edit_BZ}}))
        return true;
    return TPurchaseDocumentForm::RunCommand(command);
}

}  // namespace purchasing
