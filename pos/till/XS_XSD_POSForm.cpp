/*
 * Runs the till's sale window: a frame that builds its controls over the shared sales form, and a
 * modal dialog that sizes it to the screen. Loading a sale sets the customer, the store-wide
 * discount, the first line and the control states in that order; scans, typed amounts, buttons and
 * numbered commands then work on the same open document. The calcEnabled flag keeps the two linked
 * amounts from answering each other, and state_ carries options, denied rights and prices between
 * the steps. An insurance checkout still pending when its sale is left or the window closes is
 * taken back. Receipts are printed from pointers into the open document, so the header controls
 * are written back first.
 */
#include "XS_XSD_POSForm.h"
#include "base/ProgramVersion.h"

#include "TillTitleBitmaps.h"
#include "session/OperatorPasswords.h"

#include "InsuranceJournal.h"
#include "TillKind.h"
#include "TillScanBox.h"

#include "CustomerDisplay.h"

#include "SalesWindows.h"

#include "app/LockScreenForm.h"
#include "base/IniFile.h"
#include "base/Prompter.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "devices/CashDrawer.h"
#include "docs/Numbering.h"
#include "docs/Rounding.h"
#include "lists/Pickers.h"
#include "print/BillPrintValues.h"
#include "print/PrintFormatForms.h"
#include "session/DMForm.h"
#include "session/InsuranceModules.h"
#include "session/Rights.h"
#include "ui/BLL_2.h"
#include "ui/DataGrid.h"
#include "ui/GridSetup.h"
#include "ui/WindowRegistry.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

#include <memory>
#include <utility>

namespace till {

namespace {

// Null and blank values both come out as an empty string, so the comparisons below need no
// separate null test.
QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

// A grid without the field is left as it is. The visible flag takes effect through applyColumns,
// so the two go together.
void hideColumn(DataGrid& grid, const QString& field)
{
    const int c = grid.columnOf(field);
    if (c < 0)
        return;
    grid.columns()[c].visible = false;
    grid.applyColumns();
}

// This section holds the ticks the window writes back itself. The [POS] section read in
// readSettings is not written here.
const QString kSection = QStringLiteral("XSD_POS");

// The program's pictures of the title panel, drawn here: the left image "qtxs_" + product line,
// the background "qt_bkg" and the logo "logo_pos_" + product line.
QPixmap tillBitmap(const QString& name)
{
    static const TitleTheme theme{200, 160, 170, QColor(236, 242, 250), QColor(200, 214, 234), true,
                                  QStringLiteral("前台销售")};
    return TitleBitmap(name, theme);
}

sales::SalesHeader tillHeader()
{
    sales::SalesHeader h;
    h.settlementMethod = false;
    h.amounts = {{QStringLiteral("YJS"), QStringLiteral("应   收")},
                 {QStringLiteral("TJE"), QStringLiteral("调   减")},
                 {QStringLiteral("ZHJ"), QStringLiteral("总   计")}};
    h.section = kSection;
    return h;
}

QLabel* balanceLabel(QWidget* parent, const char* name, const QString& hint)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setToolTip(hint);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setMinimumWidth(80);
    return l;
}

// Read-only alone would still let the box take the focus; with NoFocus neither Tab nor a click
// stops on these figures, and the cashier's cursor stays with the input boxes.
QLineEdit* shownBox(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    e->setAlignment(Qt::AlignRight);
    return e;
}

}  // namespace

// The prescription number must be in state_ before build() runs, because build() ends by opening
// the sale. With both an id and a prescription given, the id wins; with neither, no sale is opened
// here and the dialog starts one when it is first shown.
TTillSaleFrame::TTillSaleFrame(QWidget* owner, TFormDM& dm, const QString& id, const QString& prescription)
    : TSalesDocumentForm(owner, dm, QStringLiteral("FormXS_XSD_POS"), TillSaleKind(), tillHeader(), false),
      SQL_BM_ZPCX(dm.MainConnection),
      receipt_(dm),
      initialId_(id.trimmed())
{
    state_.prescriptionNumber = prescription.trimmed();
    build();
}

TTillSaleFrame::~TTillSaleFrame() = default;

// Copies the live fields into state_ and returns a reference to it, so the values are those of the
// moment of the call; after a change to the sale it has to be called again. Without an open sale
// the number is empty and newSale is false, while prescriptionNumber keeps its earlier value.
TillState& TTillSaleFrame::state()
{
    state_.saleNumber = doc_->isOpen() ? doc_->currentId() : QString();
    state_.newSale = doc_->isOpen() && doc_->isNew();
    state_.recalculate = doc_->calcEnabled;
    state_.doses = Doses;
    state_.stockDepartment = StockDept;
    state_.memberCard = CardNumber;
    state_.customerPriceColumn = PriceField;
    state_.customerScope = CustomerScope;
    state_.prescriptionRatio = PrescriptionBL;
    if (doc_->isOpen())
        state_.prescriptionNumber = PrescriptionId;
    if (customer()) {
        state_.member = customer()->member;
        state_.doublePoints = customer()->doublePoints;
        state_.wholeSaleDiscount = customer()->levelDiscount;
    }
    state_.defaultSaleType = SaleType;
    return state_;
}

// The order matters at the end: readSettings supplies the default settlement method, its name is
// looked up next, and both go into a new sale's header. Opening the requested sale therefore stays
// the last step, after the defaults hook, the rights and the options are in place.
void TTillSaleFrame::build()
{
    dm_.WriteSystemLog(QStringLiteral("进入[前台销售]"));
    setWindowTitle(QStringLiteral("前台销售"));
    // The till's toolbar: columns, hot keys, purchases, split, prescription, replenishment, orders.
    for (QAction* a : {tbSave, tbADD, tbDelete, tbDC, tbPrint, tbExit})
        a->setVisible(false);
    btOK->hide();
    btNotOK->hide();
    // The base form's own connection is cut first; otherwise one click would run both its handler
    // and this one. tbXF is treated the same way below.
    disconnect(tbSZBL, nullptr, this, nullptr);
    connect(tbSZBL, &QAction::triggered, this, [this] { tbSZBLClick(); });
    auto action = [this](const char* name, const QString& caption) {
        auto* a = new QAction(caption, this);
        a->setObjectName(QString::fromLatin1(name));
        // Inserting before tbExit keeps the new actions in the order they are created. The exit
        // action is hidden but still serves as the anchor here, and the exit button triggers it.
        toolbar->insertAction(tbExit, a);
        return a;
    };
    tbCL = action("tbCL", QStringLiteral("拆零[&C]"));
    tbCF = action("tbCF", QStringLiteral("处方[&I]"));
    tbBH = action("tbBH", QStringLiteral("补货[&H]"));
    tbJD = action("tbJD", QStringLiteral("接单[&J]"));
    // The purchase history needs its right at the till.
    if (tbXF) {
        disconnect(tbXF, nullptr, this, nullptr);
        connect(tbXF, &QAction::triggered, this, [this] { tbXFClick(); });
    }
    connect(tbCL, &QAction::triggered, this, [this] { tbCLClick(); });
    connect(tbBH, &QAction::triggered, this, [this] { tbBHClick(); });
    connect(tbJD, &QAction::triggered, this, [this] { tbTakeOrderClick(); });
    connect(tbCF, &QAction::triggered, this, [this] { tbCFClick(); });
    // The online-store orders need the enterprise's registration.
    tbJD->setVisible(!dm_.Settings.EnterpriseId.trimmed().isEmpty());

    // The banner and the notice above the header.
    auto* top = new QWidget(this);
    PanelTitle = top;
    top->setObjectName(QStringLiteral("PanelTitle"));
    auto* topLayout = new QHBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    Image_Left = new QLabel(top);
    Image_Left->setObjectName(QStringLiteral("Image_Left"));
    topLayout->addWidget(Image_Left);
    Title = new QLabel(top);
    Title->setObjectName(QStringLiteral("Label_Title"));
    Title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    topLayout->addWidget(Title, 1);
    Label_Info = new QLabel(QStringLiteral("信息："), top);
    Memo_Info = new QPlainTextEdit(top);
    Memo_Info->setObjectName(QStringLiteral("Memo_Info"));
    Memo_Info->setReadOnly(true);
    Memo_Info->setMaximumHeight(60);
    topLayout->addWidget(Label_Info);
    topLayout->addWidget(Memo_Info, 1);
    Image_Logo = new QLabel(top);
    Image_Logo->setObjectName(QStringLiteral("Image_Logo"));
    topLayout->addWidget(Image_Logo);
    // The cast is unchecked: the form's outermost layout has to be a QVBoxLayout. Index 0 puts the
    // banner above everything the base form has laid out.
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, top);
    if (dm_.SoftType == 3)
        top->hide();

    // Header additions: the points, the personal account, the scan box and the line's label.
    const int row = header()->rowCount();
    // The row count was taken once before anything was added, because it grows with each new row.
    // With 5 rows from the base form, the balances go to row 5, the scan box to 6, the previous
    // sale's figures to 7 and the medicine name to 8.
    stLJJF = balanceLabel(headerPanel, "stLJJF", QStringLiteral("累计积分"));
    stSYJF = balanceLabel(headerPanel, "stSYJF", QStringLiteral("剩余积分"));
    stGRZHYE = balanceLabel(headerPanel, "stGRZHYE", QStringLiteral("个人帐户余额"));
    addHeaderField(row, 0, QStringLiteral("累计积分："), stLJJF, 0);
    addHeaderField(row, 1, QStringLiteral("剩余积分："), stSYJF, 0);
    addHeaderField(row, 2, QStringLiteral("个人帐户余额："), stGRZHYE, 0);
    Edit_Codebar = new QLineEdit(headerPanel);
    Edit_Codebar->setObjectName(QStringLiteral("Edit_Codebar"));
    // Tag 8: its own Enter ends a scan, the window's Enter-to-next-control leaves it alone (the
    // approval state switches it itself).
    addHeaderField(row + 1, 0, QStringLiteral("药品条码："), Edit_Codebar, 8);
    // The box takes its Enter itself: left to the dialog, it would press the default button (落单)
    // after every scan.
    TakeScanBoxEnter(Edit_Codebar, [this] {
        // The code is copied and the box emptied before the handler runs, so the next scan starts
        // from an empty box whatever the handler does with this one. Enter on an empty box has its
        // own handler.
        const QString code = Edit_Codebar->text().trimmed();
        Edit_Codebar->clear();
        if (!code.isEmpty())
            ScanEntered(code);
        else
            EmptyScanEntered();
    });
    Edit_QDYS = shownBox(headerPanel, "Edit_QDYS");
    Edit_QDSK = shownBox(headerPanel, "Edit_QDSK");
    Edit_QDZL = shownBox(headerPanel, "Edit_QDZL");
    addHeaderField(row + 2, 0, QStringLiteral("前单应收："), Edit_QDYS, 0);
    addHeaderField(row + 2, 1, QStringLiteral("前单收款："), Edit_QDSK, 0);
    addHeaderField(row + 2, 2, QStringLiteral("前单找零："), Edit_QDZL, 0);
    Label_YPMC = new QLabel(headerPanel);
    Label_YPMC->setObjectName(QStringLiteral("Label_YPMC"));
    QFont big = Label_YPMC->font();
    big.setPointSize(big.pointSize() * 2);
    Label_YPMC->setFont(big);
    header()->addWidget(Label_YPMC, row + 3, 0, 1, 6);
    if (QLineEdit* total = amountBox(QStringLiteral("ZHJ"))) {
        total->setReadOnly(true);
        total->setProperty("Tag", 0);
    }
    // The name label depends on the cell values, on the whole set of lines and on the cursor, and
    // each of these has its own signal. Dropping one would leave the label showing an old name or
    // price.
    connect(model_, &QAbstractItemModel::dataChanged, this, [this] { showLineName(); });
    connect(model_, &QAbstractItemModel::modelReset, this, [this] { showLineName(); });
    connect(grid_->view()->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { showLineName(); });
    grid_->view()->setToolTip(QStringLiteral("双击－显示药品图例（片） 、库存数量"));
    // The warehouse is picked even where it may not be typed (without ALLOW_FKC).
    if (const int warehouse = grid_->columnOf(QStringLiteral("CKBM")); warehouse >= 0) {
        grid_->columns()[warehouse].ellipsisReadOnly = true;
        grid_->applyColumns();
    }

    // The options under the lines and the six buttons.
    CheckBox_Price = addOption("CheckBox_Price", QStringLiteral("使用当前客户最近一次购买价格"));
    CheckBox_Sound = addOption("CheckBox_Sound", QStringLiteral("语音报价"));
    CheckBox_SearchFast = addOption("CheckBox_SearchFast", QStringLiteral("检索加速"));
    // The clicked signal comes from the cashier's click, not from setChecked, so restoring the
    // saved tick in readOptions does not enter the customer again. A click does, with the same
    // customer code, so that the prices follow the new choice.
    connect(CheckBox_Price, &QCheckBox::clicked, this, [this] {
        if (doc_->isOpen() && !doc_->approved())
            enterCustomer(text(doc_->headerValue(QStringLiteral("DWBM"))), false);
    });
    buttonPanel = new QWidget(bottomPanel);
    buttonPanel->setObjectName(QStringLiteral("PanelButtons"));
    auto* buttons = new QGridLayout(buttonPanel);
    buttons->setHorizontalSpacing(8);
    auto button = [this, buttons](const char* name, const QString& caption, int r, int c) {
        auto* b = new QPushButton(caption, buttonPanel);
        b->setObjectName(QString::fromLatin1(name));
        buttons->addWidget(b, r, c);
        return b;
    };
    btLD = button("btLD", QStringLiteral("落单(&L)"), 0, 0);
    btGD = button("btGD", QStringLiteral("挂单(&G)"), 0, 1);
    btTD = button("btTD", QStringLiteral("提单(&T)"), 0, 2);
    btDY = button("btDY", QStringLiteral("打印(&P)"), 1, 0);
    btJS = button("btJS", QStringLiteral("结算(&J)"), 1, 1);
    btTC = button("btTC", QStringLiteral("退出(&E)"), 1, 2);
    bottomPanel->layout()->addWidget(buttonPanel);
    connect(btLD, &QPushButton::clicked, this, [this] { PostSale(); });
    connect(btGD, &QPushButton::clicked, this, [this] { HoldSale(); });
    connect(btTD, &QPushButton::clicked, this, [this] { RetrieveSale(); });
    connect(btDY, &QPushButton::clicked, this, [this] { btDYClick(); });
    connect(btJS, &QPushButton::clicked, this, [this] { SettleSale(); });
    connect(btTC, &QPushButton::clicked, this, [this] { tbExit->trigger(); });

    // The department chosen last is the next new sale's; the store-wide discount follows it.
    connect(cbBM, &QComboBox::activated, this, [this] {
        // The activated signal is sent for a choice made by the user, not when the program sets
        // the box. An approved sale does not change the department remembered for the next new
        // one.
        if (!doc_->isOpen())
            return;
        if (!doc_->approved() && cbBM->currentIndex() >= 0)
            state_.lastDepartment = cbBM->currentData().toString();
        followStoreWide();
    });
    // Every customer change drops the insurance card read before (495 puts its own back).
    if (Edit_DWBM)
        connect(Edit_DWBM, &QLineEdit::editingFinished, this, [this] { dm_.InsuredPerson = {}; });
    // The salesperson's name; with [POS] BX the post button is next.
    connect(cbYG, &QComboBox::activated, this, [this] {
        if (state_.options.salespersonRequired)
            btLD->setFocus();
    });

    if (customer())
        customer()->copiesDepartment = false;
    // The hook set before is kept and runs first, so the till's own values win where both fill the
    // same header field. The lambda holds this frame and must not be called after the frame is
    // gone.
    auto before = doc_->kind().defaults;
    doc_->kind().defaults = [this, before](GoodsDocument& d) {
        if (before)
            before(d);
        newSaleDefaults(d);
    };

    showBitmaps();
    showBanner();
    start();
    setUpLines();
    doc_->calcEnabled = true;
    applyRights();
    readSettings();
    readOptions();
    OpenDisplay();
    // The till has no method box, but the checkout offers every enabled method.
    methods().Open(QStringLiteral("select * from BM_JSFS where QY_FLAG=:qy order by BM"), {{QStringLiteral("qy"), QStringLiteral("T")}});
    if (!state_.defaultMethod.isEmpty())
        state_.defaultMethodName = GetNameByCode(dm_.MainConnection, QStringLiteral("BM_JSFS"), state_.defaultMethod);
    // The receipt's three formats.
    receipt_.LoadAll(this);
    refreshControls();

    // An initial id is loaded through the number box, the same path as a number typed by the
    // cashier.
    if (!initialId_.isEmpty()) {
        Edit_ID->setText(initialId_);
        Edit_IDExit();
    } else if (!state_.prescriptionNumber.isEmpty()) {
        // The number is copied because state() replaces state_.prescriptionNumber with
        // PrescriptionId while a sale is open, and PrescriptionId is not set until the
        // prescription has been found. If its header is not found, the new sale simply stays open
        // without it.
        const QString prescription = state_.prescriptionNumber;
        NewSaleNumber();
        if (doc_->isOpen()) {
            RowSet p(dm_.MainConnection);
            p.Open(QStringLiteral("select * from CFD_ZB where ID=:id"), {{QStringLiteral("id"), prescription}});
            if (p.count() > 0) {
                PrescriptionId = prescription;
                PrescriptionBL = p.value(0, QStringLiteral("BL")).toDouble();
                // The column names are put in upper case as keys, so the reader of the record does
                // not depend on the case in which the database returns them.
                QVariantMap record;
                for (int c = 0; c < p.columns().size(); ++c)
                    record.insert(p.columns()[c].name.toUpper(), p.value(0, c));
                LoadPrescription(record);
            }
        }
    }
}

// The product line picks the pictures by name: SoftType 2 gives "qtxs_2" and "logo_pos_2". The
// background is shrunk to an 8 by 64 tile, which the brush repeats across the panel; without
// autoFillBackground the palette's brush would not be painted.
void TTillSaleFrame::showBitmaps()
{
    const QString line = QString::number(dm_.SoftType);
    Image_Left->setPixmap(tillBitmap(QStringLiteral("qtxs_") + line));
    Image_Logo->setPixmap(tillBitmap(QStringLiteral("logo_pos_") + line));
    PanelTitle->setAutoFillBackground(true);
    QPalette p = PanelTitle->palette();
    p.setBrush(QPalette::Window, QBrush(tillBitmap(QStringLiteral("qt_bkg")).scaled(8, 64)));
    PanelTitle->setPalette(p);
}

// Has to run after the window is shown and laid out, since it takes the label's position from the
// live geometry. Without a matching label the left offset stays 0.
void TTillSaleFrame::scaledToScreen()
{
    // Centred in the navigator's height, beside the sale-type label.
    int left = 0;
    for (QObject* o : headerPanel->children())
        if (auto* l = qobject_cast<QLabel*>(o); l && cbLX && l->buddy() == cbLX)
            left = l->mapTo(this, QPoint(0, 0)).x();
    // A navigator 40 high and a toolbar 28 high give a top margin of 6. A toolbar taller than the
    // navigator gets 0 instead of a negative margin.
    const int top = std::max(0, (navigator->sizeHint().height() - toolbar->sizeHint().height()) / 2);
    toolbar->setContentsMargins(left + 2, top, 0, 0);
}

void TTillSaleFrame::applyRights()
{
    // CheckOtherRight answers true when the right is missing, so a true flag in state_.denied
    // means "not allowed". The null parent makes the check silent, as the operator has not asked
    // for anything yet.
    auto missing = [this](const char* key) { return CheckOtherRight(dm_, nullptr, QString::fromLatin1(key)); };
    TillDeniedRights& d = state_.denied;
    d.seeStock = missing("POS_SEE_KCSL");
    if (d.seeStock)
        hideColumn(*grid_, QStringLiteral("KCSL"));
    d.lowPrice = missing("CanLowPrice");
    // The sense turns round here: denied.lowPrice is true when the right is missing, while the
    // line rules want to know whether selling below cost is allowed.
    rules().options.mayBelowCost = !d.lowPrice;
    d.deleteLine = missing("POS_DeleteYP");
    d.arrears = missing("POS_AllowArrears");
    d.changeSalesperson = missing("POS_ChangeYYY");
    if (d.changeSalesperson)
        lockControl(cbYG);
    d.priceChange = missing("SJTZ");
    applyPriceRight(CheckBox_Price);
    if (missing("YPTZ"))
        SetColumnsReadOnly(*grid_, QStringLiteral("ZP,JF"), true, palette().color(QPalette::WindowText));
    if (missing("JETJ")) {
        lockControl(amountBox(QStringLiteral("YJS")));
        lockControl(amountBox(QStringLiteral("TJE")));
    }
    // Comes after the restrictions above and makes the date and warehouse columns editable, in
    // blue, where the setting allows it. Without the setting these columns are left as they were.
    if (dm_.Settings.ALLOW_FKC)
        SetColumnsReadOnly(*grid_, QStringLiteral("SCRQ,YXQZ,CKBM"), false, Qt::blue);
}

// The default settlement method comes from the settings and is taken before the early return, so
// it is there even without an ini file. In that case the options keep the values they were created
// with; with a file, a missing key gives automatic numbering on and the others off.
void TTillSaleFrame::readSettings()
{
    TillOptions& o = state_.options;
    state_.defaultMethod = dm_.Settings.JSFS;
    if (!dm_.IniDefault)
        return;
    const IniFile& ini = *dm_.IniDefault;
    o.autoNumber = ini.ReadBool(QStringLiteral("POS"), QStringLiteral("DH"), true);
    o.openDrawer = ini.ReadBool(QStringLiteral("POS"), QStringLiteral("QX"), false);
    o.printReceipt = ini.ReadBool(QStringLiteral("POS"), QStringLiteral("DY"), false);
    o.addToLine = ini.ReadBool(QStringLiteral("POS"), QStringLiteral("LJ"), false);
    o.salespersonRequired = ini.ReadBool(QStringLiteral("POS"), QStringLiteral("BX"), false);
    o.autoPrescription = ini.ReadBool(QStringLiteral("GSP"), QStringLiteral("GenerateCFD_QT"), false);
}

void TTillSaleFrame::readOptions()
{
    TSalesDocumentForm::readOptions();
    if (!dm_.IniDefault)
        return;
    const IniFile& ini = *dm_.IniDefault;
    CheckBox_Price->setChecked(ini.ReadBool(kSection, QStringLiteral("DJ"), false));
    CheckBox_Sound->setChecked(ini.ReadBool(kSection, QStringLiteral("Sound"), true));
    CheckBox_SearchFast->setChecked(ini.ReadBool(kSection, QStringLiteral("SearchFast"), false));
}

void TTillSaleFrame::writeOptions()
{
    TSalesDocumentForm::writeOptions();
    if (!dm_.IniDefault)
        return;
    IniFile& ini = *dm_.IniDefault;
    ini.WriteBool(kSection, QStringLiteral("DJ"), CheckBox_Price->isChecked());
    ini.WriteBool(kSection, QStringLiteral("Sound"), CheckBox_Sound->isChecked());
    ini.WriteBool(kSection, QStringLiteral("SearchFast"), CheckBox_SearchFast->isChecked());
}

// Asks isHidden rather than isVisible: a box inside a window not yet shown is not visible, and the
// tick would be ignored while a sale is loaded during build(). A box hidden on purpose counts as
// unticked, even if the saved option had ticked it.
bool TTillSaleFrame::lastPriceChosen() const { return !CheckBox_Price->isHidden() && CheckBox_Price->isChecked(); }

void TTillSaleFrame::showBanner()
{
    RowSet x(dm_.MainConnection);
    x.Open(OperatorPasswords::SelectReadable(dm_.MainConnection, QStringLiteral("GG_XTBL")) + dm_.MainConnection.dialect().limit(1));
    // A missing row and a missing column both give a null value, which text() turns into an empty
    // string, so the banner is also built when the settings table has no row or lacks one of these
    // columns.
    auto v = [&x](const char* column) {
        const QString name = QString::fromLatin1(column);
        return x.count() > 0 && x.columnIndex(name) >= 0 ? x.value(0, name) : QVariant();
    };
    const Banner b = MakeBanner(text(v("Adv_Word")), text(v("DWMC")), text(v("Adv_FontName")), v("Adv_FontSize"),
                                text(v("Adv_FontColor")), Title->font());
    Title->setText(b.title);
    // The font and colour are applied with a title only, and an invalid colour leaves the label's
    // own.
    if (!b.title.isEmpty()) {
        Title->setFont(b.font);
        if (b.colour.isValid())
            Title->setStyleSheet(QStringLiteral("color: %1").arg(b.colour.name()));
    }
    auto yb = [this](const char* key) {
        return dm_.IniDefault ? dm_.IniDefault->ReadString(QStringLiteral("YB"), QString::fromLatin1(key), QString()) : QString();
    };
    Memo_Info->setPlainText(
        NoticeLines(yb("District"), text(v("MSG")), yb("UserId"), yb("UserName"), yb("YSBM"), yb("YSMC")).join(u'\n'));
}

void TTillSaleFrame::newSaleDefaults(GoodsDocument& d)
{
    // The department last chosen at this till goes before the operator's own. Its name is filled
    // in only if the code is in the loaded department list.
    const QString dept = state_.lastDepartment.isEmpty() ? dm_.OperatorDept : state_.lastDepartment;
    d.setHeaderValue(QStringLiteral("BMBM"), dept);
    for (int r = 0; r < departments().count(); ++r)
        if (text(departments().value(r, QStringLiteral("BM"))) == dept)
            d.setHeaderValue(QStringLiteral("BMMC"), text(departments().value(r, QStringLiteral("MZ"))));
    // With a required salesperson the field is not prefilled here, so that one has to be chosen.
    if (!state_.options.salespersonRequired) {
        QString code = dm_.OperatorCode;
        QString name = dm_.OperatorName;
        // The administrator is nobody's salesperson: the department's first stands in.
        if (dm_.LoginName.compare(QLatin1String("admin"), Qt::CaseInsensitive) == 0) {
            // If the department has no employee for these posts, the login's own code and name
            // stay in the header.
            LoadEmployeeLookup(dm_, handlers(), dept, doc_->kind().posts, QString());
            if (handlers().count() > 0) {
                code = text(handlers().value(0, QStringLiteral("BM")));
                name = text(handlers().value(0, QStringLiteral("MC")));
            }
        }
        d.setHeaderValue(QStringLiteral("JBRBM"), code);
        d.setHeaderValue(QStringLiteral("JBRMC"), name);
    }
    if (!state_.defaultMethod.isEmpty()) {
        d.setHeaderValue(QStringLiteral("JSFSBM"), state_.defaultMethod);
        d.setHeaderValue(QStringLiteral("JSFSMC"), state_.defaultMethodName);
    }
    d.setHeaderValue(QStringLiteral("SH"), QStringLiteral("F"));
}

// Loading compares rxSale_ with the document's number. If the drawn number differs from the
// offered one and rxSale_ kept the old value, the next load of this same sale would clear HiRxNo
// and RxCheckBizSn.
void TTillSaleFrame::numberDrawn(const QString& offered, const QString& drawn)
{
    // The e-prescription chosen for the sale stays with it under its drawn number.
    if (rxSale_ == offered)
        rxSale_ = drawn;
}

// The customer comes before followStoreWide, which applies the fresh store-wide rate to the
// customer just entered. The first line follows, then the balances and controls; the pending
// insurance settlement is noted last, when the document is fully loaded.
void TTillSaleFrame::documentLoaded(GoodsDocument::LoadResult result)
{
    dm_.InsuredPerson = {};
    // An e-prescription belongs to the sale it was chosen for; the same sale read again (a failed
    // settlement or posting) keeps it for the next posting's upload.
    if (doc_->currentId() != rxSale_) {
        HiRxNo.clear();
        RxCheckBizSn.clear();
    }
    rxSale_ = doc_->currentId();
    for (QLabel* l : {stLJJF, stSYJF, stGRZHYE})
        l->clear();
    // Cleared at every load, so that closing cannot compare this sale with the snapshot of an
    // earlier one.
    untouchedState_.clear();
    TSalesDocumentForm::documentLoaded(result);
    // The picker keeps the time of day: the expiry check compares with it.
    if (const QDateTime now = result == GoodsDocument::LoadResult::Created ? dm_.GetServerNow() : QDateTime(); now.isValid())
        DateRQ->setDateTime(now);
    else if (doc_->isOpen())
        DateRQ->setTime(db::toDateTime(doc_->headerValue(QStringLiteral("RQ"))).time());
    // Without a default customer the sale is the walk-in customer's all the same.
    if (result == GoodsDocument::LoadResult::Created && customer() &&
        text(doc_->headerValue(QStringLiteral("DWBM"))).isEmpty()) {
        const QString walkIn = text(customer()->walkInCustomer().value(QStringLiteral("BM")));
        if (!walkIn.isEmpty())
            enterCustomer(walkIn, false);
    }
    followStoreWide();
    if (result == GoodsDocument::LoadResult::Created) {
        // A new sale always gets a line to type into, but lines already put in by the defaults are
        // kept. The grid is reset before the cursor moves, so that it knows the row the cursor
        // goes to.
        if (doc_->lines().count() == 0)
            doc_->AppendLine();
        linesReset();
        setCurrentLine(0, QStringLiteral("YPBM"));
    }
    ShowPartnerBalances();
    UpdateQuantityCaption();
    // The snapshot flag is set after this call on purpose: ApplyApprovalState runs
    // refreshControls, which takes the snapshot and clears the flag. Set before it, the snapshot
    // would be taken now instead of at the next refresh.
    ApplyApprovalState();
    // Taken once the controls show the new sale (the next refresh).
    takeUntouchedState_ = result == GoodsDocument::LoadResult::Created;
    keepCheckoutSettlement();
}

void TTillSaleFrame::keepCheckoutSettlement()
{
    // Both fields are emptied first, so each early return leaves nothing to undo. The pair is
    // filled only for an open, unapproved sale whose insurance module settles at checkout.
    checkoutRecord_.clear();
    checkoutSale_.clear();
    const InsuranceModule* module = dm_.Insurance();
    if (!doc_->isOpen() || doc_->approved() || !module || !module->SettlesAtCheckout())
        return;
    // The journal committed the row before the sale is saved: a stored pending row is money that
    // may stand at the insurer.
    const RowSet& record = doc_->side(1);
    // side(1) holds the sale's insurance row. A row in the Inserted state has not been stored yet,
    // and the status is read from the original value, so an unsaved change in memory does not
    // count.
    if (record.count() == 0 || record.state(0) == RowSet::State::Inserted ||
        text(record.originalValue(0, QStringLiteral("Status"))) != documents::insurance_status::Pending)
        return;
    // The values are copied out of the row set, because by the time the checkout is undone the
    // document may already hold another sale or none.
    checkoutRecord_ = insurance::RecordOf(record, 0);
    checkoutSale_ = doc_->currentId();
}

// Reads the insurance row and the approval again from the database, has the module cancel the
// checkout, and only then marks the journal row reversed. In that order a refused cancellation
// leaves the row pending instead of recording a reversal that did not happen.
void TTillSaleFrame::undoAbandonedCheckout()
{
    if (checkoutSale_.isEmpty())
        return;
    // The noted settlement is taken and cleared in one step, so a second call returns at once.
    // Closing the window relies on this, as documentLeft may have run the undo already. Once
    // taken, it is not tried again unless the sale is loaded again.
    const QVariantMap record = std::exchange(checkoutRecord_, {});
    const QString id = std::exchange(checkoutSale_, {});
    RowSet stored(dm_.MainConnection);
    try {
        // The checkout's own dialog may have undone it already, or the sale been approved since.
        stored.Open(QStringLiteral("select * from YB_JSXX where DJLX=:k and DJID=:id"),
                    {{QStringLiteral("k"), documents::insurance_document::Sale}, {QStringLiteral("id"), id}});
        if (stored.count() == 0 ||
            text(stored.value(0, QStringLiteral("Status"))) != documents::insurance_status::Pending)
            return;
        if (text(db::scalar(dm_.MainConnection, QStringLiteral("select SH from XSD_ZB where ID=:id"),
                            {{QStringLiteral("id"), id}})) == QLatin1String("T"))
            return;
    } catch (const db::DbError& e) {
        MsgBox(this, e.message(), QStringLiteral("提示："), mb::IconWarning);
        return;
    }
    InsuranceModule* module = dm_.Insurance();
    if (!insurance::RequireRunning(this, dm_.Settings.InsuranceVendor, module))
        return;
    if (!module->CancelCheckout(this, record))
        return;  // the module told why; the row stays pending
    documents::InsuranceJournal journal(stored, documents::insurance_document::Sale, id);
    try {
        // The insurer's side is already cancelled here. A database error is shown and does not
        // leave this function, so the window can still move on or close.
        journal.Reversed();
    } catch (const db::DbError& e) {
        MsgBox(this, e.message(), QStringLiteral("提示："), mb::IconWarning);
    }
}

void TTillSaleFrame::documentLeft()
{
    // A failed or finished posting reads the same sale again: that is no leaving.
    if (!reloading())
        undoAbandonedCheckout();
    TSalesDocumentForm::documentLeft();
}

// Promotions are looked up by the database server's time, with this machine's clock as the
// fallback; the store-wide discount goes by the session date, or today when there is none. Without
// a customer the rate just waits in state_ until one is entered.
void TTillSaleFrame::followStoreWide()
{
    const QDateTime now = db::toDateTime(db::scalar(dm_.MainConnection,
                                                    QStringLiteral("select ") + dm_.MainConnection.dialect().now()));
    LoadDepartmentPromotions(dm_.MainConnection, SQL_BM_ZPCX, StockDept, now.isValid() ? now : QDateTime::currentDateTime());
    state_.storeWide = StoreWideFor(StoreWideOptions::Read(dm_.MainConnection), StockDept,
                                    dm_.SessionDate.isValid() ? dm_.SessionDate : QDate::currentDate());
    if (customer() && !customer()->customer().isEmpty())
        ApplyMemberPricing();
}

// The store-wide rate and its members-only flag go in before ApplyPriceLevel, and the price column
// and level discount are copied out after it. Copied earlier, PriceField and state_ would still
// hold the previous customer's values.
void TTillSaleFrame::ApplyMemberPricing()
{
    if (!customer())
        return;
    customer()->storeDiscount = state_.storeWide.rate;
    customer()->storeDiscountMembersOnly = state_.storeWide.membersOnly;
    customer()->ApplyPriceLevel();
    PriceField = customer()->priceColumn;
    state_.wholeSaleDiscount = customer()->levelDiscount;
    state_.customerPriceColumn = PriceField;
}

void TTillSaleFrame::ShowPartnerBalances()
{
    if (!customer())
        return;
    stLJJF->clear();
    stSYJF->clear();
    const QVariantMap& c = customer()->customer();
    state_.member = customer()->member;
    state_.doublePoints = customer()->doublePoints;
    // A balance of zero is shown as an empty label, while 12.5 is shown as "12.50".
    auto shown = [](const QVariant& v) { return v.toDouble() != 0 ? QString::number(v.toDouble(), 'f', 2) : QString(); };
    stLJJF->setText(shown(c.value(QStringLiteral("LJJF"))));
    stSYJF->setText(shown(c.value(QStringLiteral("SYJF"))));
}

// When nobody is found, the header fields are blanked before customerLoaded and the pricing run,
// so both work on the empty customer. The base form's handling and the balances follow for every
// outcome.
void TTillSaleFrame::customerEntered(const sales::SalesCustomer::Result& result)
{
    if (result.outcome == sales::SalesCustomer::Outcome::NotFound && doc_->isOpen() && !doc_->approved()) {
        // A typed text that finds nobody leaves the sale without a customer (the save's check
        // asks for one), not with the one before it.
        for (const char* c : {"DWBM", "DWMC", "LXDH"})
            doc_->setHeaderValue(QString::fromLatin1(c), QString());
        doc_->setHeaderValue(QStringLiteral("SKQX"), 0);
        customerLoaded();
        ApplyMemberPricing();
        // The lines follow the empty customer's prices as they follow any other's.
        if (customer() && doc_->lines().count() > 0) {
            // RepriceLines takes the doses and the last-price choice from the customer object, so
            // both are brought up to date first. The grid and the footers are refreshed
            // afterwards, because the lines were changed behind them.
            customer()->doses = Doses;
            customer()->lastPrice = lastPriceChosen();
            customer()->RepriceLines();
            linesReset();
            refreshFooters();
        }
    }
    TSalesDocumentForm::customerEntered(result);
    ShowPartnerBalances();
    ApplyMemberPricing();
}

void TTillSaleFrame::UpdateQuantityCaption() { showDoses(); }

void TTillSaleFrame::refreshControls()
{
    TSalesDocumentForm::refreshControls();
    // The exchange clears the flag as it reads it, so one load gives at most one snapshot, even if
    // this refresh finds no new open sale.
    if (std::exchange(takeUntouchedState_, false) && doc_->isOpen() && doc_->isNew()) {
        // What the boxes show goes in first, as the close writes it before it compares.
        writeHeader();
        untouchedState_ = documentState();
    }
    // A refresh can come before build() has made the buttons. btJS stands for all the controls
    // used below, since it is created after the scan box and the other three buttons; moving its
    // creation ahead of theirs would break this test.
    if (!btJS)
        return;
    const bool open = doc_->isOpen();
    const bool approved = open && doc_->approved();
    // Settling needs an approved sale, while posting, holding, retrieving and scanning are off for
    // one. With no sale open the latter stay enabled, so a held sale can still be retrieved.
    btJS->setEnabled(approved);
    for (QWidget* w : std::initializer_list<QWidget*>{btLD, btGD, btTD, Edit_Codebar})
        w->setEnabled(!approved);
}

void TTillSaleFrame::ApplyApprovalState() { refreshControls(); }

void TTillSaleFrame::showLineName()
{
    if (!Label_YPMC)
        return;
    // Without an open sale or a valid line the row fails the range test and the label is emptied.
    const int row = doc_->isOpen() ? currentLine() : -1;
    const QString name = row >= 0 && row < doc_->lines().count() ? text(doc_->lines().value(row, QStringLiteral("YPMC"))) : QString();
    if (name.isEmpty()) {
        Label_YPMC->clear();
        return;
    }
    // The price the customer pays: with the tax the line adds on top of the shelf price, since the
    // till hides the tax columns.
    const QVariant taxed = doc_->lines().value(row, QStringLiteral("DJ_HS"));
    // A line with DJ 10 and DJ_HS 11.3 shows 11.30 at two decimals; with DJ_HS null it shows
    // 10.00. The number is padded to 12 characters, so prices of different lengths end at the same
    // distance from the sign.
    const double price = (taxed.isNull() ? doc_->lines().value(row, QStringLiteral("DJ")) : taxed).toDouble();
    Label_YPMC->setText(name + QStringLiteral("  ￥") +
                        QStringLiteral("%1").arg(price, 12, 'f', dm_.Settings.PriceDecimals));
}

void TTillSaleFrame::NewSaleNumber()
{
    // Only offered: the number is drawn when the sale is first saved (held, paid or posted).
    OpenNumber(doc_->OfferNumber());
}

// With automatic numbering the number box is locked and the cursor goes to the scan box, if that
// can take it. Otherwise the box is emptied, its exit handler run, and the box opened for the
// cashier to type a number.
void TTillSaleFrame::StartNewSale()
{
    if (state_.options.autoNumber) {
        Edit_ID->setReadOnly(true);
        NewSaleNumber();
        if (Edit_Codebar->isEnabled() && Edit_Codebar->isVisible())
            Edit_Codebar->setFocus();
        return;
    }
    Edit_ID->clear();
    Edit_IDExit();
    Edit_ID->setReadOnly(false);
    Edit_ID->setFocus();
}

void TTillSaleFrame::amountEntered(const QString& column, const QString& typed)
{
    if (column != QLatin1String("YJS") && column != QLatin1String("TJE"))
        return;
    const QString label = column == QLatin1String("YJS") ? QStringLiteral("应收") : QStringLiteral("调减");
    const auto v = SetDecimalFieldText(this, NumericFieldInfo{label, 2}, typed, label);
    // A typed text that gives no number changes nothing: the header keeps its amount and the other
    // one is not recalculated.
    if (!v)
        return;
    // The typed amount is stored before the other is derived from it: a receivable gives the
    // reduction, a reduction gives the receivable. With calcEnabled already off, the amount is
    // stored alone.
    doc_->setHeaderValue(column, *v);
    if (!doc_->calcEnabled)
        return;
    // Each rule writes with the guard off, so the other does not answer.
    doc_->calcEnabled = false;
    if (column == QLatin1String("YJS"))
        ReductionFromReceivable(*doc_);
    else
        ReceivableFromReduction(*doc_);
    doc_->calcEnabled = true;
    showAmounts();
    if (column == QLatin1String("TJE"))
        ShowOnDisplay(2, doc_->headerValue(QStringLiteral("YJS")).toDouble());
}

// When the lines' total changes, the reduction is the amount that stands and the receivable is
// worked out again. The header write happens with calcEnabled off, so it does not set off another
// round.
void TTillSaleFrame::totalChanged()
{
    if (!doc_->isOpen() || doc_->approved() || !doc_->calcEnabled)
        return;
    doc_->calcEnabled = false;
    ReceivableFromReduction(*doc_);
    doc_->calcEnabled = true;
    showAmounts();
    ShowOnDisplay(devices::display_mode::Total, doc_->headerValue(QStringLiteral("YJS")).toDouble());
}

// Returns true when the command is dealt with here, which includes dropping it. Commands pass
// three stages: those that need no sale, those stopped without an open unapproved sale, and the
// till's own; whatever is left goes to the base form.
bool TTillSaleFrame::RunCommand(int command)
{
    // Group A: always.
    switch (command) {
    case 490: {
        TFormLockScreen lock(this, dm_);
        lock.exec();
        return true;
    }
    case 491:
        OpenCashDrawer(dm_, this);
        return true;
    case 421:
        PrintFormatSetup();
        return true;
    default:
        break;
    }
    // Print (604) is the print button's, which reprints an approved sale: it needs only a header.
    static const QList<int> groupC{111, 121, 162, 171, 301, 311, 352, 361, 401, 402, 403, 405, 406, 407, 408,
                                   410, 430, 435, 495, 600, 601, 602, 603, 801};
    // Returning true keeps a stopped command from reaching the base form. On an approved sale 601
    // ends here without effect, while 604 is not in the list and goes on to print.
    if (groupC.contains(command) && (!doc_->isOpen() || doc_->approved()))
        return true;
    switch (command) {
    case 162:
        if (cbYG->isEnabled())
            cbYG->setFocus();
        return true;
    case 301:
        Edit_Codebar->setFocus();
        return true;
    case 406:
        // Silent without the right.
        if (!CheckOtherRight(dm_, nullptr, QStringLiteral("SJTZ")))
            AskDocumentDiscount();
        return true;
    case 410:
        // With the right the base form carries out the command; without it the key press is
        // dropped without a message.
        if (!CheckOtherRight(dm_, nullptr, QStringLiteral("POS_SEE_KCSL")))
            return TSalesDocumentForm::RunCommand(command);
        return true;
    case 430:
        ManagerSignOff();
        return true;
    case 495:
        ReadInsuranceCardClick();
        return true;
    case 600:
        // The amount received is set to the receivable before posting, so nothing has to be typed
        // for an exact payment. Command 601 posts with the amount received as it stands.
        doc_->setHeaderValue(QStringLiteral("SK"), doc_->headerValue(QStringLiteral("YJS")));
        PostSale();
        return true;
    case 601:
        PostSale();
        return true;
    case 602:
        HoldSale();
        return true;
    case 603:
        RetrieveSale();
        return true;
    case 604:
        btDYClick();
        return true;
    default:
        break;
    }
    return TSalesDocumentForm::RunCommand(command);
}

void TTillSaleFrame::ReadInsuranceCardClick()
{
    if (!doc_->isOpen() || doc_->approved() || !dm_.CheckInsuranceConfigured(this))
        return;
    // For this vendor the module is given the sale's header and lines before the card is read.
    if (dm_.Settings.InsuranceVendor == QStringLiteral("中国医疗保障信息平台") && dm_.Insurance())
        dm_.Insurance()->SetDataSets(doc_->header(), doc_->lines());
    QString member, card;
    if (!dm_.ReadInsuranceCard(this, member, card, 1))
        return;
    // The customer change clears the card the module read: it is put back after it.
    const InsuredPerson read = dm_.InsuredPerson;
    enterCustomer(member, false);
    dm_.InsuredPerson = read;
    CardNumber = card;
    stGRZHYE->setText(QString::number(read.AccountBalance, 'f', 2));
}

// The right checks answer true when the right is missing. An unapproved sale needs a second right
// and must be saved before it is printed; the save is not attempted without that right, and a
// failed save stops the print.
void TTillSaleFrame::btDYClick()
{
    if (!doc_->isOpen() || CheckBillRight(dm_, doc_->kind().windowKey(), QStringLiteral("Print")))
        return;
    if (!doc_->approved()) {
        if (CheckOtherRight(dm_, this, QStringLiteral("POS_PrePrint")) || !SaveSale(false))
            return;
    }
    PrintSale();
}

void TTillSaleFrame::PrintFormatSetup()
{
    static const QStringList keys{QStringLiteral("XSD_POS"), QStringLiteral("XSD_MED"), QStringLiteral("XSD_DIS")};
    QDialog choice(this);
    choice.setObjectName(QStringLiteral("FormPrintFormatKind"));
    choice.setWindowTitle(QStringLiteral("打印格式类型"));
    auto* box = new QComboBox(&choice);
    box->setObjectName(QStringLiteral("ComboBox_Kind"));
    box->addItems({QStringLiteral("普通药店购药"), QStringLiteral("医保药店购药"), QStringLiteral("医保门慢门特")});
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &choice);
    connect(buttons, &QDialogButtonBox::accepted, &choice, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &choice, &QDialog::reject);
    auto* layout = new QVBoxLayout(&choice);
    layout->addWidget(new QLabel(QStringLiteral("打印格式类型："), &choice));
    layout->addWidget(box);
    layout->addWidget(buttons);
    if (choice.exec() != QDialog::Accepted || box->currentIndex() < 0)
        return;
    // The box's entries, the keys and the receipt kinds share one order, the kinds counting from
    // 1: the second entry has index 1, key "XSD_MED" and kind 2. A new format has to be added at
    // the same place in each. The receipt is loaded again only when the setup reports success.
    const QString key = keys.value(box->currentIndex());
    if (OpenPrintFormatSetup(dm_, QStringLiteral("DJ"), key))
        receipt_.Load(this, box->currentIndex() + 1);
}

void TTillSaleFrame::tbSZBLClick()
{
    OpenColumnStyleDialog(*grid_, doc_->kind().windowKey(), declaration().costColumns);
    // The column dialog can make the stock column visible again, so it is hidden once more for an
    // operator without the right.
    if (CheckOtherRight(dm_, nullptr, QStringLiteral("POS_SEE_KCSL")))
        hideColumn(*grid_, QStringLiteral("KCSL"));
}

void TTillSaleFrame::tbXFClick()
{
    if (!doc_->isOpen() || CheckOtherRight(dm_, this, QStringLiteral("POS_SEE_XFJL")))
        return;
    const QString customerCode = text(doc_->headerValue(QStringLiteral("DWBM")));
    if (!customerCode.isEmpty())
        sales::ShowConsumptionHistory(this, customerCode);
}

void TTillSaleFrame::tbCLClick()
{
    // The split is made for this sale: it names the sale's drawn number.
    const std::optional<SplitResult> split = runSplitWindow(true);
    if (!split)
        return;
    // A negative row means that no line was filled. The batch is typed in only if the line does
    // not already carry the split's batch.
    const int row = enterSplitUnit(*split);
    if (row >= 0 && text(doc_->lines().value(row, QStringLiteral("SCPH"))) != split->batch)
        BatchTyped(row, split->batch);
}

void TTillSaleFrame::tbBHClick()
{
    if (!WindowRegistry::Require(QStringLiteral("TFormXS_BHD"), QStringLiteral("销售补货单"), this))
        return;
    const QString last =
        dm_.IniDefault ? dm_.IniDefault->ReadString(QStringLiteral("XSD"), QStringLiteral("ID_BHD"), QString()) : QString();
    // The pointer frees the window at the end of this method, even if it turns out not to be a
    // dialog. Its CurrentID property is therefore read after exec() and before the method returns.
    std::unique_ptr<QWidget> w(WindowRegistry::Create(QStringLiteral("TFormXS_BHD"), this, {last, QString()}));
    auto* d = qobject_cast<QDialog*>(w.get());
    if (!d)
        return;
    d->exec();
    // The request it showed last is the one the next click reopens, here or in the next window.
    if (dm_.IniDefault)
        dm_.IniDefault->WriteString(QStringLiteral("XSD"), QStringLiteral("ID_BHD"), d->property("CurrentID").toString());
}

// The page length comes from the receipt format chosen at the moment, so the same line can give
// another subtotal under another format.
double TTillSaleFrame::CurrentXJ(int line) const
{
    QList<double> amounts;
    for (int r = 0; r < doc_->lines().count(); ++r)
        amounts << doc_->lines().value(r, QStringLiteral("JE")).toDouble();
    return till::PageSubtotal(amounts, line, receipt_.format(receipt_.chosen()).rows);
}

void TTillSaleFrame::LoadPosFormat() { receipt_.Load(this, PosReceipt); }
void TTillSaleFrame::LoadMedFormat() { receipt_.Load(this, MedReceipt); }
void TTillSaleFrame::LoadDisFormat() { receipt_.Load(this, DisReceipt); }

// The const_cast is there to call side() from a const method; the row is just read. A sale without
// an insurance row gives an empty map.
QVariantMap TTillSaleFrame::insuranceRecord() const
{
    const RowSet& record = const_cast<TTillSaleFrame*>(this)->doc_->side(1);
    return record.count() > 0 ? insurance::RecordOf(record, 0) : QVariantMap();
}

int TTillSaleFrame::ChoosePrintFormat()
{
    return receipt_.Choose(this, insuranceRecord(), dm_.Insurance(), dm_.Settings.InsuranceVendor == insurance::kNational);
}

// The header, lines and side tables are passed as pointers into the open document, not as copies.
// The result is to be used at once, as printWith does, and not kept beyond a reload or close.
ReceiptState TTillSaleFrame::receiptState() const
{
    GoodsDocument& d = *doc_;
    ReceiptState s;
    s.bill = BillPrintContextOf(dm_);
    s.header = &d.header();
    s.lines = &d.lines();
    s.settlement = &d.side(0);
    s.insurance = &d.side(1);
    s.traceCodes = &d.side(2);
    s.cardNumber = CardNumber;
    s.chosen = receipt_.chosen();
    s.rowsPerPage = receipt_.format(s.chosen).rows;
    s.settlementData = receipt_.settlementData();
    s.cumulative = receipt_.cumulative();
    return s;
}

bool TTillSaleFrame::printWith(int kind)
{
    if (!doc_->isOpen())
        return false;
    // What is still only in the header controls goes into the document first, so the receipt
    // prints what the cashier sees.
    writeHeader();
    return receipt_.PrintWith(this, kind, receiptState());
}

bool TTillSaleFrame::PrintPosFormat() { return printWith(PosReceipt); }
bool TTillSaleFrame::PrintMedFormat() { return printWith(MedReceipt); }
bool TTillSaleFrame::PrintDisFormat() { return printWith(DisReceipt); }

void TTillSaleFrame::PrintSale()
{
    if (!doc_->isOpen())
        return;
    // The insurance and outpatient formats have their own cases; any other choice prints the
    // ordinary receipt. The YH03 message goes out after the DIS receipt, and only with the
    // national insurance platform.
    switch (ChoosePrintFormat()) {
    case MedReceipt:
        PrintMedFormat();
        break;
    case DisReceipt:
        PrintDisFormat();
        if (dm_.Settings.InsuranceVendor == insurance::kNational)
            SendYH03Async();
        break;
    default:
        PrintPosFormat();
        break;
    }
}

void TTillSaleFrame::Print() { PrintSale(); }

void TTillSaleFrame::SendYH03Async() { till::SendYH03Async(dm_, insuranceRecord()); }


// Adds to the text already in out and does not clear it. Each code is followed by a carriage
// return, the last one too: codes A1 and B2 of the line give "A1\rB2\r".
void TTillSaleFrame::LineTraceCodesText(const QString& uid, QString& out) const
{
    const RowSet& codes = const_cast<TTillSaleFrame*>(this)->doc_->side(2);
    for (int r = 0; r < codes.count(); ++r)
        if (text(codes.value(r, QStringLiteral("UID"))) == uid)
            out += text(codes.value(r, QStringLiteral("CODE"))) + QStringLiteral("\r");
}


void TTillSaleFrame::layOutButtons()
{
    // Two rows of three, as wide as the panel allows and never narrower than the post button.
    const int width = std::max(btLD->minimumSizeHint().width(), (bottomPanel->width() - 12 - buttonPanel->x() - 24) / 3);
    for (QPushButton* b : {btLD, btGD, btTD, btDY, btJS, btTC})
        b->setMinimumWidth(width);
}

// The header is written before the comparison because the snapshot was taken after the same write;
// otherwise the two would differ on untouched sales. The base form can still refuse to close, so
// the undo of the checkout, the display and the log entry wait for the accepted event.
void TTillSaleFrame::closeEvent(QCloseEvent* event)
{
    // A new sale holding only its defaults is nothing to keep: it closes unasked.
    if (doc_->isOpen() && doc_->isNew() && !doc_->approved() && !untouchedState_.isEmpty()) {
        writeHeader();
        if (documentState() == untouchedState_)
            doc_->Close();
    }
    TSalesDocumentForm::closeEvent(event);
    if (event->isAccepted()) {
        undoAbandonedCheckout();
        CloseDisplay();
        dm_.WriteSystemLog(QStringLiteral("退出[前台销售]"));
    }
}

}  // namespace till

// The frame is made first without a parent and handed to the private constructor, which passes it
// to the base dialog. The two static creators take the same way, with an id or a prescription.
TFormXS_XSD_POS::TFormXS_XSD_POS(QWidget* owner, TFormDM& dm) : TFormXS_XSD_POS(owner, dm, new till::TTillSaleFrame(nullptr, dm)) {}

TFormXS_XSD_POS::TFormXS_XSD_POS(QWidget* owner, TFormDM& dm, till::TTillSaleFrame* frame)
    : TGoodsDocumentDialog(owner, frame, QSize(1000, 700)), dm_(dm), sale_(frame)
{
    // Its callers run it and free it (WindowRegistry::ShowModal, the main menu's modal items).
    setModal(true);
    setWindowTitle(dm.ProductTitle + u' ' + ProgramVersion() + QStringLiteral(" － ") + dm.Settings.DWMC + QStringLiteral("专用"));
    const QScreen* screen = owner && owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
    const till::ScreenFit fit = till::FitToScreen(screen ? screen->geometry().width() : 1024);
    if (fit.hideInfo) {
        sale_->Label_Info->hide();
        sale_->Memo_Info->hide();
    }
    const QSize available = screen ? screen->availableGeometry().size() : QSize();
    const QSize fitted = till::SizeOnScreen(size(), fit.scale, available);
    // Only noted here: aligning the toolbar needs the final layout, so showEvent does it.
    if (fit.scale > 1)
        scaled_ = true;
    if (fitted != size()) {
        resize(fitted);
        // The window goes to the top of the usable screen area, centred across: 1500 wide on 1920
        // gives a left offset of 210. A window wider than the screen starts at its left edge
        // instead of outside it.
        if (screen)
            move(screen->availableGeometry().topLeft() +
                 QPoint(std::max(0, (available.width() - fitted.width()) / 2), 0));
    }
}

TFormXS_XSD_POS* TFormXS_XSD_POS::CreateWithID(QWidget* owner, TFormDM& dm, const QString& id)
{
    return new TFormXS_XSD_POS(owner, dm, new till::TTillSaleFrame(nullptr, dm, id));
}

TFormXS_XSD_POS* TFormXS_XSD_POS::CreateForPrescription(QWidget* owner, TFormDM& dm, const QString& prescription)
{
    return new TFormXS_XSD_POS(owner, dm, new till::TTillSaleFrame(nullptr, dm, QString(), prescription));
}

void TFormXS_XSD_POS::showEvent(QShowEvent* event)
{
    TGoodsDocumentDialog::showEvent(event);
    // A window gets a show event each time it is shown again, so the rest runs for the first one
    // only; otherwise showing it again with an empty number box would start another sale.
    if (shown_)
        return;
    shown_ = true;
    if (scaled_)
        sale_->scaledToScreen();
    // A number already in the box means that the constructor opened a sale, by id or for a
    // prescription, and that sale is kept.
    if (sale_->Edit_ID->text().trimmed().isEmpty())
        sale_->StartNewSale();
}

// The buttons' minimum width depends on the panel's width, so it is worked out again after the
// base dialog has handled the new size.
void TFormXS_XSD_POS::resizeEvent(QResizeEvent* event)
{
    TGoodsDocumentDialog::resizeEvent(event);
    sale_->layOutButtons();
}
