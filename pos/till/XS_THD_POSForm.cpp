/*
 * Turns the general sales document form into the till's return window and wraps that frame in a
 * maximised modal dialog. build() rearranges the inherited controls and replaces the document's
 * default hooks before start(); settings, rights and options follow, in that order. Medicines
 * arrive by scan, typed code or picker and meet in LookupDrug, which adds to a line or fills one,
 * while CalcTotal and totalChanged keep the amounts in step. PriceField, WholeDiscount and Doses
 * are shared state: customer entry and document loading set the prices that later lines use.
 */
#include "XS_THD_POSForm.h"
#include "base/ProgramVersion.h"

#include "TillTitleBitmaps.h"

#include "MedicineSearch.h"
#include "TillRules.h"
#include "TillScanBox.h"

#include "SalesWindows.h"

#include "base/IniFile.h"
#include "base/Prompter.h"
#include "db/DateTimeUtils.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "devices/CashDrawer.h"
#include "docs/DocumentHelpers.h"
#include "docs/Numbering.h"
#include "docs/Rounding.h"
#include "lists/Pickers.h"
#include "session/DMForm.h"
#include "session/Rights.h"
#include "ui/BLL_2.h"
#include "ui/DataGrid.h"
#include "ui/GridSetup.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace till {

namespace {

QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

const QString kSection = QStringLiteral("XTD_POS");
const QString kHint = QStringLiteral("提示：");

// No owner and an empty caption are passed, as the rounding here belongs to no input box.
double round2(double v) { return RoundChecked(nullptr, 2, QString(), v); }

// The program's pictures of the title panel: the left image "qtth_" + product line, the background
// "qt_bkg" and the logo "logo_pos_" + product line.
QPixmap returnBitmap(const QString& name)
{
    // Built on the first call and kept for later ones. The false is the theme's plusSign, which
    // leaves the logo with its minus.
    static const TitleTheme theme{20, 150, 180, QColor(250, 242, 236), QColor(234, 214, 200), false,
                                  QStringLiteral("前台退货")};
    return TitleBitmap(name, theme);
}

// Names the three amounts of the header. They hang together as YJS = ZHJ - TJE, which totalChanged
// maintains; TJE is the one the cashier may type.
sales::SalesHeader returnHeader()
{
    sales::SalesHeader h;
    h.settlementMethod = false;
    h.amounts = {{QStringLiteral("ZHJ"), QStringLiteral("总   计")},
                 {QStringLiteral("TJE"), QStringLiteral("调   减")},
                 {QStringLiteral("YJS"), QStringLiteral("应   付")}};
    h.section = kSection;
    return h;
}

// The header label of a control (its buddy), or null.
QLabel* labelOf(QWidget* panel, QWidget* control)
{
    // Searches the panel's whole widget tree. A control without a buddy label, such as a newly
    // made one, gives null, and callers must allow for that.
    for (QLabel* l : panel->findChildren<QLabel*>())
        if (l->buddy() == control)
            return l;
    return nullptr;
}

}  // namespace

// The ID is only kept here; build() enters it as its last step, once the window can show a
// document.
TTillReturnFrame::TTillReturnFrame(QWidget* owner, TFormDM& dm, const QString& id)
    : TSalesDocumentForm(owner, dm, QStringLiteral("FormXS_THD_POS"), TillReturnKind(), returnHeader(), false),
      methodRows_(std::make_unique<RowSet>(dm.MainConnection)), initialId_(id.trimmed())
{
    build();
}

TTillReturnFrame::~TTillReturnFrame() = default;

bool TTillReturnFrame::IsNewBill() const { return doc_->isOpen() && doc_->isNew(); }
bool TTillReturnFrame::IsMember() const { return const_cast<TTillReturnFrame*>(this)->customer()->member; }
bool TTillReturnFrame::DoublePoints() const { return const_cast<TTillReturnFrame*>(this)->customer()->doublePoints; }

// The order of the steps matters. Controls and document hooks must be in place before start(), the
// settings before the settlement method's name is looked up, the rights before the options, and
// everything before an initial ID is loaded.
void TTillReturnFrame::build()
{
    dm_.WriteSystemLog(QStringLiteral("进入[前台退货]"));
    setWindowTitle(QStringLiteral("前台退货"));
    // The hidden actions stay alive: tbExit still marks the place for tbCK and is triggered by the
    // exit button in the bottom row.
    for (QAction* a : {tbSave, tbADD, tbDelete, tbDC, tbPrint, tbExit})
        a->setVisible(false);
    btNotOK->hide();
    if (tbXF) {
        // Drops the inherited connection first, since a click would otherwise run both handlers,
        // and the inherited one would not pass the right check in tbXFClick.
        disconnect(tbXF, nullptr, this, nullptr);
        connect(tbXF, &QAction::triggered, this, [this] { tbXFClick(); });
    }
    tbCK = new QAction(QStringLiteral("参考[&K]"), this);
    tbCK->setObjectName(QStringLiteral("tbCK"));
    toolbar->insertAction(tbExit, tbCK);
    connect(tbCK, &QAction::triggered, this, [this] { tbCKClick(); });
    buildTitle();
    buildBottom();

    // Lines come only through the rules of the return (approved, lines from a sale only).
    for (QAction* a : navigator->actions())
        if (a->objectName() == QLatin1String("navInsert")) {
            // With the old connection gone, a click reaches navInsertClick only through
            // insertClicked, which tests the rules first.
            disconnect(a, nullptr, this, nullptr);
            connect(a, &QAction::triggered, this, [this] { insertClicked(); });
        }
    grid_->view()->setToolTip(QStringLiteral("双击－显示药品图例（片） 、库存数量"));
    // Runs for new lines; the session date dates them, or today if no valid session date is set.
    doc_->kind().lineDefaults = [this](GoodsDocument& d, int row) {
        ReturnLineDefaults(d.lines(), row, dm_.SessionDate.isValid() ? dm_.SessionDate : QDate::currentDate());
    };
    // The earlier hook is copied and called first, so the till's own values are written last and
    // win over the general ones.
    auto before = doc_->kind().defaults;
    doc_->kind().defaults = [this, before](GoodsDocument& d) {
        if (before)
            before(d);
        newReturnDefaults(d);
    };
    if (customer()) {
        // The till's cashier and department stay whoever the customer is.
        customer()->copiesDepartment = false;
    }
    // activated is emitted for the user's choice and not when code moves the box, so loading a
    // document leaves ChosenDept alone. newReturnDefaults gives that department to the next
    // return.
    connect(cbBM, &QComboBox::activated, this, [this] {
        if (doc_->isOpen() && !doc_->approved() && cbBM->currentIndex() >= 0)
            ChosenDept = cbBM->currentData().toString();
    });
    // Where a salesperson is required, an empty scan sends the focus to this box, and a choice
    // here sends it on to btOK.
    connect(cbYG, &QComboBox::activated, this, [this] {
        if (SalespersonRequired)
            btOK->setFocus();
    });
    if (cbLX)
        connect(cbLX, &QComboBox::activated, this, [this] {
            if (doc_->isOpen() && !doc_->approved() && cbLX->currentIndex() >= 0 && cbLX->isEnabled())
                SaleType = cbLX->currentText();
        });
    // The price source changed, so the customer already on the return is entered again.
    connect(CheckBox_Price, &QCheckBox::clicked, this, [this] {
        if (doc_->isOpen() && !doc_->approved())
            enterCustomer(text(doc_->headerValue(QStringLiteral("DWBM"))), false);
    });

    start();
    doc_->calcEnabled = true;
    // readSettings supplies DefaultMethod for the loop below. applyRights goes before readOptions,
    // because the stored choice of the price box is taken up only if the box is not hidden.
    readSettings();
    applyRights();
    readOptions();
    showBanner();
    methodRows_->Open(QStringLiteral("select * from BM_JSFS where QY_FLAG=:qy order by BM"), {{QStringLiteral("qy"), QStringLiteral("T")}});
    // Only methods in use were loaded. newReturnDefaults writes this name beside the code, so it
    // has to be known before a return is created.
    for (int r = 0; r < methodRows_->count(); ++r)
        if (text(methodRows_->value(r, QStringLiteral("BM"))) == DefaultMethod)
            DefaultMethodName = text(methodRows_->value(r, QStringLiteral("MC")));
    refreshControls();
    // Follows the path of a number typed by hand: the box is filled and then left.
    if (!initialId_.isEmpty()) {
        Edit_ID->setText(initialId_);
        Edit_IDExit();
    }
}

void TTillReturnFrame::buildTitle()
{
    PanelTitle = new QWidget(this);
    PanelTitle->setObjectName(QStringLiteral("PanelTitle"));
    auto* h = new QHBoxLayout(PanelTitle);
    h->setContentsMargins(0, 0, 0, 0);
    Image_Left = new QLabel(PanelTitle);
    Image_Left->setObjectName(QStringLiteral("Image_Left"));
    lbTitle = new QLabel(PanelTitle);
    lbTitle->setObjectName(QStringLiteral("lbTitle"));
    lbTitle->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lbInfo = new QLabel(QStringLiteral("信息："), PanelTitle);
    lbInfo->setObjectName(QStringLiteral("lbInfo"));
    Memo_Message = new QPlainTextEdit(PanelTitle);
    Memo_Message->setObjectName(QStringLiteral("Memo_Message"));
    Memo_Message->setReadOnly(true);
    Memo_Message->setMaximumHeight(60);
    Image_Logo = new QLabel(PanelTitle);
    Image_Logo->setObjectName(QStringLiteral("Image_Logo"));
    h->addWidget(Image_Left);
    h->addWidget(lbTitle, 1);
    h->addWidget(lbInfo);
    h->addWidget(Memo_Message, 1);
    h->addWidget(Image_Logo);
    // Index 0 puts the panel above everything the frame has laid out. The cast relies on the
    // frame's top layout being a QVBoxLayout.
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, PanelTitle);
    const QString line = QString::number(dm_.SoftType);
    Image_Left->setPixmap(returnBitmap(QStringLiteral("qtth_") + line));
    Image_Logo->setPixmap(returnBitmap(QStringLiteral("logo_pos_") + line));
    // A child widget does not paint its palette's Window brush unless it fills its own background.
    // The brush repeats the picture, which is 8 pixels wide, across the panel.
    PanelTitle->setAutoFillBackground(true);
    QPalette p = PanelTitle->palette();
    p.setBrush(QPalette::Window, QBrush(returnBitmap(QStringLiteral("qt_bkg"))));
    PanelTitle->setPalette(p);
}

void TTillReturnFrame::buildBottom()
{
    // The scan box and the salesperson under the lines (the amounts stay in the header, where the
    // frame shows them).
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("PanelCodebar"));
    auto* g = new QGridLayout(bar);
    g->setContentsMargins(0, 0, 0, 0);
    // Moves a control into the bar and gives it a new label, hiding the one left behind in the
    // header. A logical column takes two grid columns, label then control: column 0 uses 0 and 1,
    // column 1 uses 2 and 3. For a control that was never in the header, such as the scan box,
    // there is no label to hide and nothing to remove.
    auto place = [&](QWidget* control, const QString& label, int row, int column, int span = 1) {
        if (QLabel* old = labelOf(headerPanel, control))
            old->hide();
        header()->removeWidget(control);
        control->setParent(bar);
        auto* l = new QLabel(label, bar);
        l->setBuddy(control);
        g->addWidget(l, row, column * 2);
        g->addWidget(control, row, column * 2 + 1, 1, span);
    };
    Edit_Codebar = new QLineEdit(bar);
    Edit_Codebar->setObjectName(QStringLiteral("Edit_Codebar"));
    // Its own Enter ends a scan; the window's Enter-to-next-control leaves it alone.
    Edit_Codebar->setProperty("Tag", 8);
    DBEdit_YPMC = lineNameBox(QStringLiteral("DBEdit_YPMC"));
    place(Edit_Codebar, QStringLiteral("药品条码："), 0, 0);
    g->addWidget(DBEdit_YPMC, 0, 2, 1, 3);
    place(cbYG, QStringLiteral("营业员："), 1, 0);
    // Total and amount due are computed, so they take neither typing nor focus. The reduction TJE
    // is left out here and stays editable unless applyRights locks it.
    for (const char* c : {"ZHJ", "YJS"}) {
        QLineEdit* box = amountBox(QString::fromLatin1(c));
        box->setReadOnly(true);
        box->setFocusPolicy(Qt::NoFocus);
        box->setProperty("Tag", 0);
    }
    auto* vbox = static_cast<QVBoxLayout*>(layout());
    // Looking up the bottom panel's index places the bar directly above it, however many widgets
    // come before.
    vbox->insertWidget(vbox->indexOf(bottomPanel), bar);
    // Its Enter ends at the box (a scan would press 结算 otherwise).
    TakeScanBoxEnter(Edit_Codebar, [this] { scanEntered(); });

    CheckBox_Price = addOption("CheckBox_Price", QStringLiteral("使用当前客户最近一次购买价格"));
    CheckBox_Print = addOption("CheckBox_Print", QStringLiteral("审核通过后打印单据"));
    auto* buttons = bottomPanel->layout();
    // btOK leaves the header for the bottom row, so that the confirming buttons stand together. It
    // is added before the others are made and so comes first among them.
    header()->removeWidget(btOK);
    btOK->setParent(bottomPanel);
    buttons->addWidget(btOK);
    auto button = [this, buttons](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, bottomPanel);
        b->setObjectName(QString::fromLatin1(name));
        buttons->addWidget(b);
        return b;
    };
    btAssign = button("btAssignJE", QStringLiteral("结算(&J)"));
    btPrint = button("btPrint", QStringLiteral("打印(&P)"));
    btExit = button("btExit", QStringLiteral("退出[&E]"));
    for (QPushButton* b : {btAssign, btPrint, btExit})
        b->setProperty("Tag", 0);
    // Goes through the frame's own exit action, so this button and the action share one way out.
    connect(btExit, &QPushButton::clicked, this, [this] { tbExit->trigger(); });
    connect(btAssign, &QPushButton::clicked, this, [this] { btAssignJEClick(); });
    connect(btPrint, &QPushButton::clicked, this, [this] { btPrintClick(); });
}

void TTillReturnFrame::applyRights()
{
    // CheckOtherRight answers true where the right is missing. The null owner keeps the check
    // silent, as this is set-up and not a refused action.
    auto missing = [this](const char* key) { return CheckOtherRight(dm_, nullptr, QString::fromLatin1(key)); };
    HideStockQty = missing("POS_SEE_KCSL");
    // Without HY_SG the code box is locked (the frame did it); the picker and the card still choose.
    if (btKH) {
        btKH->setEnabled(true);
        btKH->setProperty("Tag", 9);
    }
    // The starting price column; ApplyCustomerPricing replaces it with the customer's.
    PriceField = QStringLiteral("LSJ");
    DenyDeleteLine = missing("POS_DeleteYP");
    if (missing("SJTZ")) {
        applyPriceRight(CheckBox_Price);
        // The print box goes down beside the exit button.
        bottomPanel->layout()->removeWidget(CheckBox_Print);
        bottomPanel->layout()->addWidget(CheckBox_Print);
    }
    // With this setting lines come from a sale only, so the code and batch cells lose their
    // buttons and the columns that identify and price a line are locked. The quantity XS is not in
    // the list.
    if (dm_.Settings.Limit_XSD) {
        for (const char* field : {"YPBM", "SCPH"})
            if (const int c = grid_->columnOf(QString::fromLatin1(field)); c >= 0)
                grid_->columns()[c].ellipsis = false;
        grid_->applyColumns();
        SetColumnsReadOnly(*grid_, QStringLiteral("YPBM,SCPH,YXQZ,YJ,YJ_HS,ZK,DJ,DJ_HS,JE,RT,SE,HJ,DZ"), true,
                           palette().color(QPalette::WindowText));
    }
    // Without this right the reduction stays visible but cannot be typed.
    if (missing("JETJ"))
        lockControl(amountBox(QStringLiteral("TJE")));
}

// The settlement method comes from the session's settings and is set even without an ini file. The
// three switches then keep the values they had.
void TTillReturnFrame::readSettings()
{
    DefaultMethod = dm_.Settings.JSFS;
    if (!dm_.IniDefault)
        return;
    const IniFile& ini = *dm_.IniDefault;
    AutoNumber = ini.ReadBool(QStringLiteral("POS"), QStringLiteral("DH"), true);
    AddUpSameDrug = ini.ReadBool(QStringLiteral("POS"), QStringLiteral("LJ"), false);
    SalespersonRequired = ini.ReadBool(QStringLiteral("POS"), QStringLiteral("BX"), false);
}

// Runs after applyRights. A price box hidden there ignores its stored choice and keeps its current
// state.
void TTillReturnFrame::readOptions()
{
    TSalesDocumentForm::readOptions();
    if (!dm_.IniDefault)
        return;
    const IniFile& ini = *dm_.IniDefault;
    CheckBox_Print->setChecked(ini.ReadBool(kSection, QStringLiteral("PrintDJ"), false));
    if (!CheckBox_Price->isHidden())
        CheckBox_Price->setChecked(ini.ReadBool(kSection, QStringLiteral("DJ"), false));
}

void TTillReturnFrame::writeOptions()
{
    TSalesDocumentForm::writeOptions();
    if (!dm_.IniDefault)
        return;
    IniFile& ini = *dm_.IniDefault;
    ini.WriteBool(kSection, QStringLiteral("DJ"), CheckBox_Price->isChecked());
    ini.WriteBool(kSection, QStringLiteral("PrintDJ"), CheckBox_Print->isChecked());
}

// isHidden() asks whether the box itself was hidden. isVisible() would also be false while the
// window has not yet been shown, and documents can be loaded before that.
bool TTillReturnFrame::lastPriceChosen() const { return !CheckBox_Price->isHidden() && CheckBox_Price->isChecked(); }

// Fills the title and the message from the first row of GG_XTBL; without a row both stay empty. A
// database error clears them and goes no further, so the till can work without its banner.
void TTillReturnFrame::showBanner()
{
    // Whatever fails here leaves the title and the message empty.
    lbTitle->clear();
    Memo_Message->clear();
    try {
        RowSet x(dm_.MainConnection);
        x.Open(QStringLiteral("select Adv_Word, Adv_FontName, Adv_FontSize, Adv_FontColor, MSG from GG_XTBL") +
               dm_.MainConnection.dialect().limit(1));
        if (x.count() == 0)
            return;
        const Banner b = MakeBanner(text(x.value(0, QStringLiteral("Adv_Word"))), dm_.Settings.DWMC,
                                    text(x.value(0, QStringLiteral("Adv_FontName"))), x.value(0, QStringLiteral("Adv_FontSize")),
                                    text(x.value(0, QStringLiteral("Adv_FontColor"))), lbTitle->font());
        lbTitle->setText(b.title);
        // Font and colour are applied only when there is a title; an invalid colour leaves the
        // label's own.
        if (!b.title.isEmpty()) {
            lbTitle->setFont(b.font);
            if (b.colour.isValid())
                lbTitle->setStyleSheet(QStringLiteral("color: %1").arg(b.colour.name()));
        }
        Memo_Message->setPlainText(text(x.value(0, QStringLiteral("MSG"))));
    } catch (const db::DbError&) {
        lbTitle->clear();
        Memo_Message->clear();
    }
}

void TTillReturnFrame::newReturnDefaults(GoodsDocument& d)
{
    const QString dept = ChosenDept.isEmpty() ? dm_.OperatorDept : ChosenDept;
    d.setHeaderValue(QStringLiteral("BMBM"), dept);
    // The name is taken from the loaded department list. If the code is not in that list, the code
    // is written and the name is left as it was.
    for (int r = 0; r < departments().count(); ++r)
        if (text(departments().value(r, QStringLiteral("BM"))) == dept)
            d.setHeaderValue(QStringLiteral("BMMC"), text(departments().value(r, QStringLiteral("MZ"))));
    // Where a salesperson is required none is filled in, so that the cashier has to choose one.
    if (!SalespersonRequired) {
        QString code = dm_.OperatorCode;
        QString name = dm_.OperatorName;
        // The administrator sells for nobody: the department's first salesperson stands in.
        if (dm_.LoginName.compare(QLatin1String("admin"), Qt::CaseInsensitive) == 0) {
            LoadEmployeeLookup(dm_, handlers(), dept, doc_->kind().posts, QString());
            code = handlers().count() > 0 ? text(handlers().value(0, QStringLiteral("BM"))) : QString();
            name = handlers().count() > 0 ? text(handlers().value(0, QStringLiteral("MC"))) : QString();
        }
        d.setHeaderValue(QStringLiteral("JBRBM"), code);
        d.setHeaderValue(QStringLiteral("JBRMC"), name);
    }
    if (!DefaultMethod.isEmpty()) {
        d.setHeaderValue(QStringLiteral("JSFSBM"), DefaultMethod);
        d.setHeaderValue(QStringLiteral("JSFSMC"), DefaultMethodName);
    }
    d.setHeaderValue(QStringLiteral("JQH"), dm_.ComputerName);
    // A new return starts with one dose and unapproved.
    d.setHeaderValue(QStringLiteral("FS"), 1);
    d.setHeaderValue(QStringLiteral("SH"), QStringLiteral("F"));
}

// Runs after a document is opened or created. Everything tied to the previous one is dropped
// first; then prices are set from the customer, and a new return also gets its first line and a
// record of its untouched state.
void TTillReturnFrame::documentLoaded(GoodsDocument::LoadResult result)
{
    dm_.InsuredPerson = {};
    // Emptied for every load and filled again only for a new return, so closeEvent compares
    // nothing for a stored one.
    untouched_.clear();
    TSalesDocumentForm::documentLoaded(result);
    // A stored return keeps its sale: an approval after a failed one still refunds it.
    if (result == GoodsDocument::LoadResult::Loaded)
        SourceSaleID = text(doc_->headerValue(QStringLiteral("ID_XSD")));
    ApplyCustomerPricing();
    if (result == GoodsDocument::LoadResult::Created) {
        // A new return starts from the customer's level discount; 100 means no discount.
        WholeDiscount = customer() ? customer()->levelDiscount : 100;
        // The first empty line, unless lines may come only from a sale.
        const bool insertable = ReturnLineInsertAllowed(false, dm_.Settings.Limit_XSD, FillingFromSale);
        RowSet& lines = doc_->lines();
        if (lines.count() == 0 && insertable)
            doc_->AppendLine();
        // Where lines may come only from a sale, empty lines are taken off the end. The loop stops
        // at the first line that holds a medicine.
        while (!insertable && lines.count() > 0 && text(lines.value(lines.count() - 1, QStringLiteral("YPBM"))).isEmpty())
            lines.Remove(lines.count() - 1);
        linesReset();
        if (doc_->lines().count() > 0)
            setCurrentLine(0, QStringLiteral("YPBM"));
        // Brings the controls' contents into the header before the state is recorded. closeEvent
        // does the same before comparing, so merely opening and closing does not look like a
        // change.
        writeHeader();
        untouched_ = documentState();
    }
    UpdateQuantityCaption();
    refreshControls();
}

void TTillReturnFrame::documentLeft()
{
    // The next document must not inherit the sale or prescription of this one.
    SourceSaleID.clear();
    SourcePrescription.clear();
    TSalesDocumentForm::documentLeft();
}

// Extends the frame's switching to the controls this window has moved or added. It must run after
// the inherited part, which sets the common controls.
void TTillReturnFrame::refreshControls()
{
    TSalesDocumentForm::refreshControls();
    // Without btAssign the bottom row has not been built yet, and there is nothing further to
    // switch.
    if (!btAssign)
        return;
    // The salesperson sits under the lines, outside the header the frame switches.
    cbYG->setEnabled(doc_->isOpen() && !doc_->approved() && !ReviewMode);
    // Review mode counts as not open and switches off printing too. An approved return can still
    // be printed, but not settled or changed.
    const bool open = doc_->isOpen() && !ReviewMode;
    const bool approved = open && doc_->approved();
    btOK->setEnabled(open && !approved);
    // The allocation is written into the return's settlement lines, which only its save stores.
    btAssign->setEnabled(open && !approved);
    btPrint->setEnabled(open);
    tbCK->setEnabled(open && !approved);
}

// With automatic numbers the number box is locked and the cursor goes to the scan box. Otherwise
// the window is left without a document and waits for a number to be typed.
void TTillReturnFrame::StartNewBill()
{
    if (AutoNumber) {
        Edit_ID->setReadOnly(true);
        // Only offered: the number is drawn when the return is first saved.
        OpenNumber(doc_->OfferNumber());
        if (Edit_Codebar->isEnabled() && Edit_Codebar->isVisible())
            Edit_Codebar->setFocus();
        return;
    }
    Edit_ID->clear();
    // Leaving the empty box goes through the same path as a typed number, so the previous return
    // is handled there before the box is opened for typing.
    Edit_IDExit();
    Edit_ID->setReadOnly(false);
    Edit_ID->setFocus();
}

void TTillReturnFrame::ShowWLDWYE()
{
    if (!customer())
        return;
    customer()->ShowBalances();
    takeCustomerState();
}

// Copies the customer's price column and level discount into the fields that LookupDrug passes on
// when it prices a line. It must follow a change of customer, or new lines would be priced as for
// the previous one.
void TTillReturnFrame::ApplyCustomerPricing()
{
    if (!customer())
        return;
    customer()->ApplyPriceLevel();
    PriceField = customer()->priceColumn;
    WholeDiscount = customer()->levelDiscount;
}

void TTillReturnFrame::RepriceForCustomer()
{
    if (doc_->isOpen() && !doc_->approved() && customer())
        enterCustomer(customer()->refreshWord(), false);
}

// Adds the till's reactions to the outcome of a customer search before the frame's own handling.
// An approved or closed return is left unchanged by them.
void TTillReturnFrame::customerEntered(const sales::SalesCustomer::Result& result)
{
    // Every entry that searched drops the insured person of the last card read, as it drops the card.
    if (result.clearCard)
        dm_.InsuredPerson = {};
    if (result.outcome == sales::SalesCustomer::Outcome::NotFound && doc_->isOpen() && !doc_->approved()) {
        // A typed text that finds nobody leaves the return without a customer, priced as for one
        // who is no member.
        doc_->setHeaderValue(QStringLiteral("DWBM"), QString());
        doc_->setHeaderValue(QStringLiteral("DWMC"), QString());
        customerLoaded();
        // The price level is renewed before the lines are repriced, so that they follow the terms
        // without a customer. Doses and the last-price choice are handed over first because
        // RepriceLines works from the customer object's own fields.
        ApplyCustomerPricing();
        if (customer() && doc_->lines().count() > 0) {
            customer()->doses = Doses;
            customer()->lastPrice = lastPriceChosen();
            customer()->RepriceLines();
            linesReset();
        }
    }
    // A customer found sets the term field to 1. It is written only if it holds something else and
    // a customer code is really present.
    if (result.outcome == sales::SalesCustomer::Outcome::Entered && doc_->isOpen() && !doc_->approved() &&
        doc_->headerValue(QStringLiteral("FKQX")).toInt() != 1 && !text(doc_->headerValue(QStringLiteral("DWBM"))).isEmpty())
        doc_->setHeaderValue(QStringLiteral("FKQX"), 1);
    TSalesDocumentForm::customerEntered(result);
    // Applied again after the frame's handling, so PriceField and WholeDiscount match the customer
    // as it finally stands.
    ApplyCustomerPricing();
    refreshFooters();
}

// Only the reduction is taken from typing. A text that is refused returns no value, and the header
// keeps the old amount; an accepted one goes on to totalChanged for the new amount due.
void TTillReturnFrame::amountEntered(const QString& column, const QString& typed)
{
    if (column != QLatin1String("TJE"))
        return;
    const auto v = SetDecimalFieldText(this, NumericFieldInfo{QStringLiteral("调减"), 2}, typed, QStringLiteral("调减"));
    if (!v)
        return;
    doc_->setHeaderValue(column, *v);
    totalChanged();
}

void TTillReturnFrame::totalChanged()
{
    if (!doc_->isOpen() || doc_->approved())
        return;
    // A total of 128.50 with a reduction of 8.50 leaves 120.00 due. Rounding to two decimals also
    // removes the tiny remainders of the subtraction, which would make the comparison below see a
    // difference.
    const double due = round2(doc_->headerValue(QStringLiteral("ZHJ")).toDouble() - doc_->headerValue(QStringLiteral("TJE")).toDouble());
    const QVariant stored = doc_->headerValue(QStringLiteral("YJS"));
    // A stored return read again stays unedited.
    if (stored.isNull() || stored.toDouble() != due)
        doc_->setHeaderValue(QStringLiteral("YJS"), due);
    showAmounts();
}

// Takes the new discount from the header and spreads it over the lines; a return without lines
// just remembers it for those to come.
void TTillReturnFrame::documentDiscountChanged()
{
    WholeDiscount = doc_->headerValue(QStringLiteral("ZDZK")).toDouble();
    if (doc_->lines().count() == 0)
        return;
    // linesReset rebuilds the grid's view of the lines, so the current row is noted before it and
    // restored after, with -1 raised to 0.
    const int row = currentLine();
    SpreadWholeDiscount(*doc_, WholeDiscount, this);
    linesReset();
    setCurrentLine(std::max(0, row));
    CalcTotal();
}

void TTillReturnFrame::CalcTotal(int editedLine) { TSalesDocumentForm::CalcTotal(editedLine); }

void TTillReturnFrame::UpdateQuantityCaption() { showDoses(); }

// Returning false refuses the typed text. The discount column is checked here alone, first as a
// number and then against the medicine's DZ flag; other columns go to the frame.
bool TTillReturnFrame::lineTextEntered(int row, const QString& field, const QVariant& value)
{
    if (field == QLatin1String("ZK")) {
        RowSet& lines = doc_->lines();
        const int c = lines.columnIndex(field);
        // The number of decimals comes from the column's own definition, or is 2 if the lines have
        // no such column.
        const NumericFieldInfo info{QStringLiteral("折扣(%)"), c < 0 ? 2 : lines.columns()[c].XSW};
        if (ValidateDecimalText(this, info, value.toString().trimmed(), QString()))
            return false;
        if (text(lines.value(row, QStringLiteral("DZ"))) != QLatin1String("T")) {
            MsgBox(this, QStringLiteral("该药品不允许打折！"), kHint, mb::IconWarning);
            return false;
        }
        return true;
    }
    return TSalesDocumentForm::lineTextEntered(row, field, value);
}

// The medicine code goes along because the missing right protects lines that hold a medicine,
// while an empty line may still be removed.
bool TTillReturnFrame::lineRemovable(int row)
{
    return ReturnLineRemovable(doc_->approved(), DenyDeleteLine, text(doc_->lines().value(row, QStringLiteral("YPBM"))));
}

void TTillReturnFrame::insertClicked()
{
    if (doc_->isOpen() && ReturnLineInsertAllowed(doc_->approved(), dm_.Settings.Limit_XSD, FillingFromSale))
        navInsertClick();
}

void TTillReturnFrame::pickMedicine()
{
    if (!dm_.Settings.Limit_XSD)
        PickMedicinesClick();
}

// Lets the cashier replace the batch of the current line. It does nothing where lines come only
// from a sale, on an approved return, or for a medicine whose CB is not "A".
void TTillReturnFrame::pickBatch()
{
    const int row = currentLine();
    if (dm_.Settings.Limit_XSD || !doc_->isOpen() || doc_->approved() || row < 0)
        return;
    RowSet& lines = doc_->lines();
    const QString drug = text(lines.value(row, QStringLiteral("YPBM")));
    if (WarnIfEmpty(this, drug, QStringLiteral("药品编码"))) {
        setCurrentLine(row, QStringLiteral("YPBM"));
        return;
    }
    if (text(lines.value(row, QStringLiteral("CB"))) != QLatin1String("A"))
        return;
    BatchChoice b;
    // Cancelling leaves the line as it was, since nothing is written before the choice is made.
    // The last argument shows stock quantities only to those with the right to see them.
    if (!PickBatch(b, StockDept, drug, kSection, QDateTime(QDate::currentDate(), QTime(0, 0)), !HideStockQty))
        return;
    // A date text that cannot be read is stored as null.
    auto date = [](const QString& value) {
        const auto d = DateTimeUtils::ParseDateTimeText(value);
        return d ? QVariant(*d) : QVariant();
    };
    lines.setValue(row, QStringLiteral("SCPH"), b.SCPH);
    lines.setValue(row, QStringLiteral("RKPH"), b.RKPH);
    lines.setValue(row, QStringLiteral("SCRQ"), date(b.SCRQ));
    lines.setValue(row, QStringLiteral("YXQZ"), date(b.YXQZ));
    // The cost price belongs to the batch and changes with it, as do the warehouse and location
    // below. The line and the totals are brought up to date once all of them are written.
    lines.setValue(row, QStringLiteral("CBJJ"), b.CBJJ);
    takeBatchWarehouse(row, b.CKBM, b.CKMC, b.HWBH);
    lineUpdated(row);
    CalcTotal(row);
}

// The last two arguments are ignored; a return looks the medicine up by its code alone.
bool TTillReturnFrame::InputYP(const QString& code, int mode, const QString&, const QString&) { return LookupDrug(code, mode); }

// The shared entry for typed, picked, scanned and trace codes: search, let the cashier choose,
// find the place, then fill and price. True means that a line was filled, and filledLine_ names
// it. Adding to an existing line returns false with filledLine_ at -1, so false does not mean that
// nothing changed.
bool TTillReturnFrame::LookupDrug(const QString& code, int mode)
{
    filledLine_ = -1;
    const QString c = code.trimmed();
    if (c.isEmpty() || !doc_->isOpen() || doc_->approved())
        return false;
    if (WarnIfEmpty(this, text(doc_->headerValue(QStringLiteral("BMBM"))), QStringLiteral("部门"))) {
        cbBM->setFocus();
        return false;
    }
    MedicineSearch search;
    search.code = c;
    // Picked and scanned codes identify one medicine and are matched exactly, a trace code has its
    // own lookup, and any other mode searches.
    search.lookup = mode == PickedCode || mode == ScannedCode ? MedicineLookup::Exact
                    : mode == TraceCode                     ? MedicineLookup::Trace
                                                            : MedicineLookup::Search;
    RowSet drugs(dm_.MainConnection);
    OpenMedicineSearch(dm_.MainConnection, drugs, search);
    // Only a code typed in the grid puts the cursor back into the code cell; a scan leaves it
    // where it was.
    auto backToCell = [this, mode] {
        if (mode == TypedCode)
            setCurrentLine(std::max(0, currentLine()), QStringLiteral("YPBM"));
    };
    if (drugs.count() == 0) {
        MsgBox(this, QStringLiteral("无符合条件的药品(") + c + QStringLiteral(")！"), kHint, mb::IconWarning);
        backToCell();
        return false;
    }
    int d = 0;
    // True, or a negative row, means that no medicine was chosen. Otherwise d is the row in drugs
    // to use.
    if (PickFromDrugMatches(dm_, drugs, PriceField, d) || d < 0) {
        backToCell();
        return false;
    }
    QVariantMap medicine;
    // Column names are put in upper case, so that later look-ups such as "BM" work however the
    // database spells them.
    for (int col = 0; col < drugs.columns().size(); ++col)
        medicine.insert(drugs.columns()[col].name.toUpper(), drugs.value(d, col));
    RowSet& lines = doc_->lines();
    // Decides between adding to a line, filling an existing one and appending. It gets the
    // medicine's own code and not the typed text, so that the same medicine is recognised however
    // it was entered.
    const ReturnPlace place = PlaceReturnEntry(lines, currentLine(), mode, AddUpSameDrug, text(medicine.value(QStringLiteral("BM"))));
    if (place.action == ReturnPlace::AddUp) {
        addUp(place.row, mode == TraceCode ? c : QString());
        return false;
    }
    const int before = lines.count();
    int row = place.row;
    if (place.action == ReturnPlace::Append) {
        // Tested before the line is made, so a refusal leaves the lines as they were.
        if (!ReturnLineInsertAllowed(doc_->approved(), dm_.Settings.Limit_XSD, FillingFromSale))
            return false;
        row = doc_->AppendLine();
    }
    const sales::SalesMedicine chosen = sales::SalesMedicine::FromRow(drugs, d);
    // Calculation is off while the line is half filled, so that no total is taken from a quantity
    // without its price. It must be on again before lineUpdated, and no step in between returns
    // early.
    doc_->calcEnabled = false;
    FillReturnLine(lines, row, medicine, Doses, dm_.Settings.RT);
    // The department's warehouse, else the one of the storage condition, else the last line's;
    // the location of the medicine in it.
    chooseBatch(row, chosen, QString(), QString());
    // Filled after the batch is chosen, from the state that customer entry and loading have set.
    // The totals callback copies the row number, so it refers to this line and not to whichever is
    // current later.
    ReturnPriceContext price;
    price.stockDept = StockDept;
    price.day = dm_.SessionDate.isValid() ? dm_.SessionDate : QDate::currentDate();
    price.priceColumn = PriceField;
    price.wholeDiscount = WholeDiscount;
    price.doses = Doses;
    price.lastPrice = lastPriceChosen();
    price.customer = text(doc_->headerValue(QStringLiteral("DWBM")));
    price.owner = this;
    price.totals = [this, row] { CalcTotal(row); };
    PriceReturnLine(dm_, *doc_, row, chosen, price);
    doc_->calcEnabled = true;
    filledLine_ = row;
    // A full reset is needed only if the number of lines changed. It comes before setCurrentLine,
    // which has to find the new row in the grid.
    if (lines.count() != before)
        linesReset();
    setCurrentLine(row);
    lineUpdated(row);
    // Booked last, when the line has its medicine, in the document's last side table and for a
    // quantity of one.
    if (mode == TraceCode)
        bookTraceCode(row, doc_->side(doc_->sideCount() - 1), c, QStringLiteral("1"));
    return true;
}

// Raises an existing line by one, so 2 becomes 3 and an empty quantity becomes 1. A trace code is
// booked as well, one for each unit added.
void TTillReturnFrame::addUp(int row, const QString& traceCode)
{
    RowSet& lines = doc_->lines();
    if (!traceCode.isEmpty())
        bookTraceCode(row, doc_->side(doc_->sideCount() - 1), traceCode, QStringLiteral("1"));
    lines.setValue(row, QStringLiteral("XS"), lines.value(row, QStringLiteral("XS")).toDouble() + 1);
    // The value was set from code and not typed, so the consequences of a quantity change are
    // started here by hand.
    lineFieldChanged(row, QStringLiteral("XS"));
    setCurrentLine(row);
    lineUpdated(row);
}

// Enter in the empty box means that scanning is finished: the focus goes to the salesperson if one
// is required, otherwise to btOK. A filled box goes to the frame's code entry.
void TTillReturnFrame::scanEntered()
{
    if (!doc_->isOpen())
        return;
    if (Edit_Codebar->text().trimmed().isEmpty()) {
        if (SalespersonRequired)
            cbYG->setFocus();
        else
            btOK->setFocus();
        return;
    }
    Edit_CodebarEnter();
}

// Passes this window as owner to the right check, unlike the silent checks in applyRights. A
// return without a customer has no history to show.
void TTillReturnFrame::tbXFClick()
{
    if (!doc_->isOpen() || CheckOtherRight(dm_, this, QStringLiteral("POS_SEE_XFJL")))
        return;
    const QString code = text(doc_->headerValue(QStringLiteral("DWBM")));
    if (!code.isEmpty())
        sales::ShowConsumptionHistory(this, code);
}

// Returns true when the command is dealt with, which includes deliberately doing nothing. The cash
// drawer comes first because it opens without a document.
bool TTillReturnFrame::RunCommand(int command)
{
    if (command == 491) {
        OpenCashDrawer(dm_, this);
        return true;
    }
    static const QList<int> openOnly{111, 121, 162, 171, 301, 311, 352, 361, 401, 402,
                                     403, 405, 406, 407, 408, 801};
    // These commands change the return, so without an open, unapproved one they are swallowed here
    // and do not reach the frame.
    if (openOnly.contains(command) && (!doc_->isOpen() || doc_->approved()))
        return true;
    switch (command) {
    case 162:
        cbYG->setFocus();
        return true;
    case 402:
    case 403:
        // Without the code and batch buttons (lines only from a sale) the keys have none to press.
        if (dm_.Settings.Limit_XSD)
            return true;
        break;
    case 406:
        // Silent without the right.
        if (!CheckOtherRight(dm_, nullptr, QStringLiteral("SJTZ")))
            AskDocumentDiscount();
        return true;
    default:
        break;
    }
    return TSalesDocumentForm::RunCommand(command);
}

// Closing the untouched document first leaves the frame with nothing open to ask about. A recorded
// state exists only for new returns, and any difference from it takes the frame's usual way.
void TTillReturnFrame::closeEvent(QCloseEvent* event)
{
    // A new return as its defaults left it is nothing to keep: it closes unasked.
    if (doc_->isOpen() && doc_->isNew() && !doc_->approved() && !untouched_.isEmpty()) {
        writeHeader();
        if (documentState() == untouched_)
            doc_->Close();
    }
    TSalesDocumentForm::closeEvent(event);
    // Logged only when the window really closes; the cashier may have stayed.
    if (event->isAccepted())
        dm_.WriteSystemLog(QStringLiteral("退出[前台退货]"));
}

}  // namespace till

TFormXS_THD_POS::TFormXS_THD_POS(QWidget* owner, TFormDM& dm) : TFormXS_THD_POS(owner, dm, new till::TTillReturnFrame(nullptr, dm)) {}

// Both public ways of making the window end here with a finished frame, whose constructor has
// already loaded an initial ID.
TFormXS_THD_POS::TFormXS_THD_POS(QWidget* owner, TFormDM& dm, till::TTillReturnFrame* frame)
    : TGoodsDocumentDialog(owner, frame, QSize(1000, 700)), frame_(frame)
{
    setObjectName(QStringLiteral("FormXS_THD_POS_Dialog"));
    setModal(true);
    setWindowTitle(dm.ProductTitle + u' ' + ProgramVersion() + QStringLiteral(" － ") + dm.Settings.DWMC + QStringLiteral("专用"));
    const QScreen* screen = owner && owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
    // The width comes from the owner's screen, else from the primary one, and is taken as 1024 if
    // there is none. On a screen judged too narrow the message and its label give way to the
    // title.
    const till::ScreenFit fit = till::FitToScreen(screen ? screen->geometry().width() : 1024);
    if (fit.hideInfo) {
        frame_->lbInfo->hide();
        frame_->Memo_Message->hide();
    }
    setWindowState(windowState() | Qt::WindowMaximized);
}

TFormXS_THD_POS* TFormXS_THD_POS::CreateWithID(QWidget* owner, TFormDM& dm, const QString& id)
{
    return new TFormXS_THD_POS(owner, dm, new till::TTillReturnFrame(nullptr, dm, id));
}

void TFormXS_THD_POS::showEvent(QShowEvent* event)
{
    TGoodsDocumentDialog::showEvent(event);
    // A window may be shown again after being hidden. The flag is read and set in one step, so a
    // new return is started at the first showing only.
    if (std::exchange(shown_, true))
        return;
    // A number already in the box, as after CreateWithID, means that a document was asked for, and
    // no new return is started over it.
    if (frame_->Edit_ID->text().trimmed().isEmpty())
        frame_->StartNewBill();
}
