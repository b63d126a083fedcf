/*
 * Runs the payment dialog of a sale: it shows the settlement lines in a grid, turns keys, buttons
 * and typed amounts into calls on payment_, and redraws from the header and settlement sets
 * afterwards. The constructor builds the widgets, but the checkout is opened in FormShow on the
 * first show, so the public fields have to be filled in between. Most handlers follow one path:
 * commit the open cell editor, call the checkout or a payment helper, then RowsChanged and
 * showCurrentRow. Closing passes through done(), which gives back an unconfirmed insurance
 * settlement before it closes the checkout. PayAtCheckout and RegisterCheckoutPayment tie the
 * dialog to the picker registry, so that callers need only its registered name.
 */
#include "AssignJE2Form.h"

#include "PaymentDialogs.h"

#include "db/RowSet.h"
#include "docs/Rounding.h"
#include "lists/Pickers.h"
#include "session/DMForm.h"
#include "ui/DataGrid.h"
#include "ui/InputQueryText.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TFormAssignJE2::TFormAssignJE2(QWidget* owner, RowSet& header, RowSet* lines, RowSet& settlement,
                               RowSet* traceCodes, RowSet* insurance, const RowSet& methods, const RowSet* options,
                               settlement::CheckoutSettings settings, settlement::CheckoutPayment::TotalsCallback onTotals)
    : QDialog(owner), header_(header), settlement_(settlement), till_(options != nullptr), onTotals_(std::move(onTotals)),
      payment_(this, header, settlement, methods, insurance,
               [&] {
                   // settings is the constructor's own copy, so the till flag can be set here,
                   // before payment_ receives it, without touching the caller's object.
                   settings.till = options != nullptr;
                   return settings;
               }(),
               [this](int kind, double value) {
                   // The window's own totals are redrawn before the caller hears of the change.
                   showTotals();
                   if (onTotals_)
                       onTotals_(kind, value);
               })
{
    settlement::CheckoutInsuranceContext context;
    if (FormDM) {
        context.vendor = FormDM->Settings.InsuranceVendor;
        context.district = FormDM->Settings.YB_District;
        context.module = FormDM->Insurance();
        context.person = &FormDM->InsuredPerson;
    }
    // FormDM is tested again when the callback runs, not just now. Without a data module this
    // returns false, and CheckoutInsurance::Pay stops there.
    context.configured = [this] { return FormDM && FormDM->CheckInsuranceConfigured(this); };
    // The two card strings are needed by the call alone and are dropped afterwards; Pay learns
    // just whether the reading succeeded.
    context.readCard = [this] {
        QString memberCard;
        QString cardNumber;
        return FormDM && FormDM->ReadInsuranceCard(this, memberCard, cardNumber, 2);
    };
    // Built after payment_, because its constructor already reads the insurance record through it.
    // It keeps a reference to payment_, and as the later member it is destroyed first.
    insurance_ = std::make_unique<settlement::CheckoutInsurance>(this, payment_, lines, traceCodes, std::move(context));
    options_ = options;
    // The address of the header's connection is kept, so the header set must outlive the dialog.
    // ScanPayments is handed over when a scan payment starts, so a caller may still replace these
    // values before the dialog is shown.
    ScanPayments.connection = &header.connection();
    if (FormDM) {
        ScanPayments.programFolder = FormDM->ProgramFolder;
        ScanPayments.machine = FormDM->MachineCode;
        ScanPayments.operatorCode = FormDM->OperatorCode;
        ScanPayments.operatorName = FormDM->OperatorName;
    }

    setObjectName(QStringLiteral("FormAssignJE2"));
    setWindowTitle(QStringLiteral("结算金额分配"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    // Created idle: showEvent starts it once the checkout is open, and done() and the destructor
    // stop it.
    keys_ = new settlement::KeyPreview(this, [this](QKeyEvent* key, QObject* receiver) { return keyPreview(key, receiver); });
    PanelMessage = new QLabel(QStringLiteral("无提示信息"), this);
    PanelMessage->setObjectName(QStringLiteral("PanelMessage"));
    QFont bold = PanelMessage->font();
    bold.setBold(true);
    PanelMessage->setFont(bold);

    PanelLargerFont = new QWidget(this);
    PanelLargerFont->setObjectName(QStringLiteral("PanelLargerFont"));
    auto* large = new QGridLayout(PanelLargerFont);
    QFont big = font();
    big.setPointSize(22);
    big.setBold(true);
    // Counts the boxes placed so far, two to a grid row with label and edit side by side. The
    // fourth box has at = 3, which gives row 1, label in column 2 and edit in column 3.
    int at = 0;
    auto box = [&](const QString& caption, const char* name) {
        auto* label = new QLabel(caption, PanelLargerFont);
        label->setFont(big);
        auto* edit = new QLineEdit(PanelLargerFont);
        edit->setObjectName(QLatin1String(name));
        edit->setFont(big);
        edit->setReadOnly(true);
        // The boxes just display totals; without focus they cannot take the cursor away from the
        // grid.
        edit->setFocusPolicy(Qt::NoFocus);
        edit->setAlignment(Qt::AlignRight);
        large->addWidget(label, at / 2, (at % 2) * 2);
        large->addWidget(edit, at / 2, (at % 2) * 2 + 1);
        ++at;
        return edit;
    };
    edYJS = box(QStringLiteral("应收："), "edYJS");
    edSK = box(QStringLiteral("收款："), "edSK");
    edWJS = box(QStringLiteral("欠款："), "edWJS");
    edZL = box(QStringLiteral("找零："), "edZL");
    PanelLargerFont->hide();

    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    model_ = new RowSetModel(settlement_, this);
    DBGridEh1->setModel(model_);
    DBGridEh1->setTitleSorting(false);
    const QColor blue(0, 0, 255);
    // Each column starts hidden and read-only, and show() brings back the known ones. A field
    // added to the settlement set therefore stays out of sight until it is named here.
    for (GridColumn& c : DBGridEh1->columns()) {
        const QString f = c.field.toUpper();
        c.visible = false;
        c.readOnly = true;
        // Editable columns get a blue title. Of the columns below, SK and PH are the editable
        // ones, and beforeEdit must accept the same two.
        auto show = [&](const QString& title, int width, bool editable = false) {
            c.visible = true;
            c.title = title;
            c.width = width;
            c.readOnly = !editable;
            if (editable)
                c.titleColor = blue;
        };
        if (f == QLatin1String("XH"))
            show(QStringLiteral("序号"), 40);
        else if (f == QLatin1String("MC")) {
            show(QStringLiteral("结算方式"), 120);
            c.footer = QStringLiteral("合计");
        }
        else if (f == QLatin1String("SK"))
            show(QStringLiteral("收款(*)"), 100, true);
        else if (f == QLatin1String("ZL"))
            show(QStringLiteral("找零"), 90);
        else if (f == QLatin1String("JSJE"))
            show(QStringLiteral("实收"), 100);
        else if (f == QLatin1String("PH"))
            show(QStringLiteral("票据号码"), 160, true);
        // The type comes from the set's own column description, so numeric columns get two
        // decimals whether they are shown or not.
        const int at = settlement_.columnIndex(c.field);
        if (at >= 0 && settlement_.columns()[at].LX == QLatin1String("numeric"))
            c.decimals = 2;
    }
    DBGridEh1->applyColumns();
    // The catalogue has JSJE before SK: the columns are shown in the cashier's order.
    QHeaderView* titles = DBGridEh1->view()->horizontalHeader();
    // Counts only the fields that exist, so a missing one leaves no gap in the order. moveSection
    // changes the visual position alone: the logical indexes that column() returns stay valid for
    // the model.
    int place = 0;
    for (const char* f : {"XH", "MC", "SK", "ZL", "JSJE", "PH"})
        if (const int c = column(f); c >= 0)
            titles->moveSection(titles->visualIndex(c), place++);
    DBGridEh1->setFooterVisible(true);
    // Amounts are typed as text and go through the checkout, which writes the row itself (or
    // refuses, and the cell keeps what it had).
    model_->beforeEdit = [this](int row, int col, const QVariant& value) {
        if (closed_)
            return false;  // an editor still open at closing: its text goes with the lines
        // Apart from SK, only the number column PH may be written by the grid itself, and with
        // vouchers active NumberTyped must agree first. Any other column is refused.
        if (col != column("SK"))
            return col == column("PH") && (!vouchers_ || vouchers_->NumberTyped(row));
        QString text;
        // Typed text is passed on as text, trimmed; a value that arrives as a number is turned
        // into text first, and null becomes an empty string.
        if (value.typeId() == QMetaType::QString)
            text = value.toString().trimmed();
        else if (!value.isNull())
            text = FloatToGeneralText(value.toDouble());
        // The voucher side is asked first, and if it refuses, the checkout never sees the amount.
        // commitEdit does not hand the refusal back, so refused_ carries it to enterInGrid and
        // btOKClick.
        refused_ = (vouchers_ && !vouchers_->ReceivedTyped(row, text)) || !payment_.SetReceivedText(row, text);
        RowsChanged();
        // False even for an accepted amount: SetReceivedText has already written the row, and the
        // grid must not write the raw text over it.
        return false;
    };

    FooterOwed = new QLabel(this);
    FooterOwed->setObjectName(QStringLiteral("FooterOwed"));

    btOK = new QPushButton(QStringLiteral("确定(F1或+)"), this);
    btReset = new QPushButton(QStringLiteral("重置(F2)"), this);
    btExchange = new QPushButton(QStringLiteral("积分支付(F3)"), this);
    btMedicare = new QPushButton(QStringLiteral("医保支付(F4)"), this);
    btWxPay = new QPushButton(QStringLiteral("微信支付(F5)"), this);
    btAliPay = new QPushButton(QStringLiteral("支付宝支付(F6)"), this);
    btVoucher = new QPushButton(QStringLiteral("代金券支付(F7)"), this);
    btCancel = new QPushButton(QStringLiteral("取消(Esc)"), this);
    btOK->setObjectName(QStringLiteral("btOK"));
    btReset->setObjectName(QStringLiteral("btReset"));
    btExchange->setObjectName(QStringLiteral("btExchange"));
    btMedicare->setObjectName(QStringLiteral("btMedicare"));
    btWxPay->setObjectName(QStringLiteral("btWxPay"));
    btAliPay->setObjectName(QStringLiteral("btAliPay"));
    btVoucher->setObjectName(QStringLiteral("btVoucher"));
    btCancel->setObjectName(QStringLiteral("btCancel"));
    // The optional buttons start hidden and FormShow reveals them. keyPreview goes by the same
    // state: F2, F4, F5 and F6 work while their button is not hidden, F3 and F7 while theirs is
    // enabled.
    btReset->hide();
    btExchange->hide();
    btExchange->setEnabled(false);
    btMedicare->hide();
    btWxPay->hide();
    btAliPay->hide();
    btVoucher->hide();
    btVoucher->setEnabled(false);

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {btMedicare, btWxPay, btAliPay, btVoucher, btExchange})
        buttons->addWidget(b);
    buttons->addStretch();
    for (QPushButton* b : {btReset, btOK, btCancel})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PanelMessage);
    layout->addWidget(PanelLargerFont);
    layout->addWidget(DBGridEh1, 1);
    layout->addWidget(FooterOwed);
    layout->addLayout(buttons);
    resize(720, 420);
    if (till_)
        settlement::ScaleForTillScreen(this);

    connect(btOK, &QPushButton::clicked, this, &TFormAssignJE2::btOKClick);
    connect(btReset, &QPushButton::clicked, this, &TFormAssignJE2::btResetClick);
    connect(btExchange, &QPushButton::clicked, this, &TFormAssignJE2::btExchangeClick);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btMedicare, &QPushButton::clicked, this, &TFormAssignJE2::btMedicareClick);
    connect(btWxPay, &QPushButton::clicked, this, &TFormAssignJE2::btWxPayClick);
    connect(btAliPay, &QPushButton::clicked, this, &TFormAssignJE2::btAliPayClick);
    // A supplied onVoucher replaces the built-in voucher entry. The choice is made here, so a
    // direct call of btVoucherClick bypasses the hook, while F7 clicks the button and honours it.
    connect(btVoucher, &QPushButton::clicked, this, [this] {
        if (onVoucher)
            onVoucher(*this);
        else
            btVoucherClick();
    });
}

TFormAssignJE2::~TFormAssignJE2()
{
    // The model is a child object and is deleted after this class's members are gone. Its
    // beforeEdit uses payment_ and vouchers_, so it is cleared while they still exist.
    keys_->stop();
    model_->beforeEdit = {};
}

// Gives a negative index for a field the settlement set does not have.
int TFormAssignJE2::column(const char* field) const { return settlement_.columnIndex(QLatin1String(field)); }

void TFormAssignJE2::showEvent(QShowEvent* event)
{
    // Show events come again whenever the window is hidden and shown. shown_ makes the opening
    // happen once, since a second payment_.Open() would start over on lines already worked on. The
    // keys start last, so that no shortcut reaches a checkout that is not open yet.
    QDialog::showEvent(event);
    if (shown_)
        return;
    shown_ = true;
    FormShow();
    keys_->start();
}

void TFormAssignJE2::FormShow()
{
    // The points balance has to be in place before Open, and pointsEnabled() is asked after it.
    payment_.setRemainingPoints(RemainingPoints);
    payment_.Open();
    RowsChanged();
    // A read-only checkout leaves here early: the optional buttons and Reset stay hidden,
    // vouchers_ stays null and the points button stays disabled. OK and Cancel remain.
    if (payment_.readOnly()) {
        for (GridColumn& c : DBGridEh1->columns())
            c.readOnly = true;
        DBGridEh1->applyColumns();
        PanelMessage->hide();
        showTotals();
        return;
    }
    btExchange->setEnabled(payment_.pointsEnabled());
    // The till shows the points button even when it cannot be used; the back office shows it only
    // when it can.
    btExchange->setVisible(payment_.pointsEnabled() || till_);
    if (till_) {
        // At the till the large boxes take over from the grid's footer and the owed line, and the
        // change column goes because edZL shows that amount.
        DBGridEh1->setFooterVisible(false);
        FooterOwed->hide();
        PanelLargerFont->show();
        for (QPushButton* b : {btMedicare, btAliPay, btWxPay, btVoucher})
            b->show();
        for (GridColumn& c : DBGridEh1->columns())
            if (c.field.compare(QLatin1String("ZL"), Qt::CaseInsensitive) == 0 ||
                c.field.compare(QLatin1String("JSJE"), Qt::CaseInsensitive) == 0)
                c.visible = false;
        DBGridEh1->applyColumns();
    }
    QString message = payment_.messageLine();
    // Needs the till and a VoucherServices set before showing. Otherwise vouchers_ stays null, and
    // every later use tests for that.
    if (till_ && VoucherServices.isSet()) {
        vouchers_ = std::make_unique<settlement::CheckoutVouchers>(this, payment_, VoucherServices);
        vouchers_->Open(options_, IsMember, NonDiscountAmount);
        btVoucher->setEnabled(vouchers_->buttonEnabled());
        // The hints follow what the line shows, in place of the line's "nothing to tell".
        if (!vouchers_->hint().isEmpty())
            message = (message == QStringLiteral("无提示信息") ? QString() : message) + vouchers_->hint();
    }
    PanelMessage->setText(message);
    PanelMessage->setVisible(payment_.messageLineShown());
    if (till_) {
        // The grid is refreshed between the two calls, so that the amounts RestorePaid put back
        // are on the screen before NameUnsettled runs.
        settlement::ScanPayment scans(this, payment_, ScanPayments);
        scans.RestorePaid();
        RowsChanged();
        scans.NameUnsettled();
    }
    btReset->show();
    showCurrentRow();
    DBGridEh1->view()->setFocus();
}

void TFormAssignJE2::RowsChanged()
{
    // shownRows_ starts at -1, so the first call always does the full refresh, even for an empty
    // set. With an unchanged count all cells are announced as changed: for 5 rows that is rows 0
    // to 4. An empty set has no last cell to name and skips this.
    if (model_->rowCount() != shownRows_) {
        shownRows_ = model_->rowCount();
        model_->refresh();
    } else if (shownRows_ > 0) {
        Q_EMIT model_->dataChanged(model_->index(0, 0), model_->index(shownRows_ - 1, model_->columnCount() - 1));
    }
    showTotals();
}

void TFormAssignJE2::showTotals()
{
    if (!model_)
        return;
    // The footers are not summed from the lines: they are read from row 0 of the header, which the
    // checkout keeps. The JSJE column takes its total from a header field of another name, XJS.
    for (GridColumn& c : DBGridEh1->columns()) {
        const QString f = c.field.toUpper();
        if (f == QLatin1String("SK") || f == QLatin1String("ZL"))
            c.footer = settlement::FooterAmountText(header_.value(0, f));
        else if (f == QLatin1String("JSJE"))
            c.footer = settlement::FooterAmountText(header_.value(0, QStringLiteral("XJS")));
    }
    DBGridEh1->refreshFooter();
    FooterOwed->setText(QStringLiteral("欠款：") + settlement::FooterAmountText(header_.value(0, QStringLiteral("WJS"))));
    // The large boxes always show a figure: null becomes 0.00, and 12.5 becomes 12.50.
    const auto fixed = [this](const char* f) {
        const QVariant v = header_.value(0, QLatin1String(f));
        return QString::number(v.isNull() ? 0 : v.toDouble(), 'f', 2);
    };
    edYJS->setText(fixed("YJS"));
    edSK->setText(fixed("SK"));
    edWJS->setText(fixed("WJS"));
    edZL->setText(fixed("ZL"));
}

void TFormAssignJE2::showCurrentRow()
{
    QTableView* view = DBGridEh1->view();
    // The cursor keeps its column when the row changes; without a cursor it goes to the received
    // amount.
    const int col = view->currentIndex().isValid() ? view->currentIndex().column() : column("SK");
    // A position behind the last line has no cell to select. The grid then has no current index,
    // and enterColumn_ remembers the column for the next Enter.
    if (payment_.behindLastRow() || settlement_.count() == 0) {
        enterColumn_ = col;
        view->setCurrentIndex(QModelIndex());
        return;
    }
    view->setCurrentIndex(model_->index(payment_.currentRow(), col));
}

void TFormAssignJE2::focusReceived()
{
    if (settlement_.count() == 0)
        return;
    QTableView* view = DBGridEh1->view();
    view->setFocus();
    // The grid's cursor wins over the checkout's row, since a mouse click may have moved it; the
    // checkout is then told, so both agree.
    const int row = view->currentIndex().isValid() ? view->currentIndex().row() : payment_.currentRow();
    payment_.setCurrentRow(row);
    view->setCurrentIndex(model_->index(row, column("SK")));
}

void TFormAssignJE2::enterInGrid()
{
    // Cleared first, because commitEdit without an open editor does not reach beforeEdit, and an
    // old refusal would otherwise block this Enter. After a new refusal the cursor stays where it
    // is, so that the amount can be corrected.
    refused_ = false;
    DBGridEh1->commitEdit();
    if (refused_)
        return;
    QTableView* view = DBGridEh1->view();
    const QModelIndex at = view->currentIndex();
    if (at.isValid())
        payment_.setCurrentRow(at.row());
    // The grid has no cursor although the checkout does not stand behind the last line, so the
    // last line is taken as the current one.
    if (!at.isValid() && !payment_.behindLastRow())
        payment_.setCurrentRow(settlement_.count() - 1);
    // Behind the last line there is no index to ask, so the column stored when the cursor got
    // there is used.
    const int col = at.isValid() ? at.column() : enterColumn_;
    // Enter decides where the cursor goes and is told whether it stood in the received column.
    // True means that the lines are done and OK gets the focus; otherwise the grid follows the
    // checkout's new row in the same column.
    if (payment_.Enter(col == column("SK"))) {
        btOK->setFocus();
        return;
    }
    if (payment_.behindLastRow()) {
        enterColumn_ = col;
        view->setCurrentIndex(QModelIndex());
    } else {
        view->setCurrentIndex(model_->index(payment_.currentRow(), col));
    }
}

void TFormAssignJE2::btOKClick()
{
    // Nothing can be edited in this mode, so the result of Confirm is not looked at and the dialog
    // closes with OK.
    if (payment_.readOnly()) {
        payment_.Confirm();
        accept();
        return;
    }
    // An amount still in the cell editor is part of the payment and has to be taken before
    // Confirm. If it is refused, the dialog stays open.
    refused_ = false;
    DBGridEh1->commitEdit();
    if (refused_)
        return;
    // When Confirm says no, the dialog stays open with its lines and the focus returns to them.
    if (!payment_.Confirm()) {
        DBGridEh1->view()->setFocus();
        return;
    }
    RowsChanged();
    accept();
}

void TFormAssignJE2::btResetClick()
{
    if (payment_.readOnly())
        return;
    // Closes the editor before the reset, so that its text cannot land on a freshly reset line. A
    // refusal does not matter here, as the amounts are about to be replaced.
    DBGridEh1->commitEdit();
    // Does nothing unless an insurance settlement stands; it comes before the amounts that belong
    // to it are reset.
    insurance_->Abandon();
    payment_.Reset();
    RowsChanged();
    showCurrentRow();
    DBGridEh1->view()->setFocus();
}

void TFormAssignJE2::btExchangeClick()
{
    // The enabled state also covers the read-only checkout, because FormShow returns there before
    // it could enable the button.
    if (!btExchange->isEnabled())
        return;
    DBGridEh1->commitEdit();
    payment_.PayWithPoints();
    RowsChanged();
    showCurrentRow();
    DBGridEh1->view()->setFocus();
}

void TFormAssignJE2::btMedicareClick()
{
    if (payment_.readOnly())
        return;
    DBGridEh1->commitEdit();
    // The result is not needed: Pay reports its own problems, and it may have moved the current
    // row even when it fails, so the grid is redrawn either way.
    insurance_->Pay();
    RowsChanged();
    showCurrentRow();
    DBGridEh1->view()->setFocus();
}

void TFormAssignJE2::btVoucherClick()
{
    if (!vouchers_ || payment_.readOnly())
        return;
    DBGridEh1->commitEdit();
    // A negative row means that there is no line to take a voucher, and the number is then not
    // asked for. Cancelling the input leaves the lines alone as well.
    const int row = vouchers_->VoucherRow();
    QString code;
    if (row >= 0 && InputQueryText(QStringLiteral("代金券输入"), QStringLiteral("请输入代金券编号："), false, code))
        vouchers_->Enter(row, code);
    RowsChanged();
    showCurrentRow();
    DBGridEh1->view()->setFocus();
}

void TFormAssignJE2::btWxPayClick()
{
    if (onWxPay)
        onWxPay(*this);
    else
        scanPay(settlement::paxlo::Method::WeChat);
}

void TFormAssignJE2::btAliPayClick()
{
    if (onAliPay)
        onAliPay(*this);
    else
        scanPay(settlement::paxlo::Method::Alipay);
}

void TFormAssignJE2::scanPay(settlement::paxlo::Method method)
{
    if (!till_ || payment_.readOnly())
        return;
    DBGridEh1->commitEdit();
    // The scan object lives for this one payment. Success only moves the focus to OK; the cashier
    // still confirms the sale.
    const bool paid = settlement::ScanPayment(this, payment_, ScanPayments).Pay(method);
    RowsChanged();
    showCurrentRow();
    if (paid)
        btOK->setFocus();
    else
        DBGridEh1->view()->setFocus();
}

void TFormAssignJE2::done(int result)
{
    // accept(), reject(), Esc and the window's close button all end up here.
    keys_->stop();
    if (!closed_) {
        // Set before the work below, so that beforeEdit refuses an editor that is still open, and
        // a second call does not close the checkout again.
        closed_ = true;
        // A confirmed sale keeps its insurance settlement; any other way out tries to cancel it,
        // while the checkout is still open.
        if (!payment_.confirmed())
            insurance_->Abandon();
        payment_.Close();
        RowsChanged();
    }
    QDialog::done(result);
}


bool TFormAssignJE2::keyPreview(QKeyEvent* key, QObject* receiver)
{
    // Returns true even when the button is not available, so the key is used up and does not reach
    // the grid or another control.
    const auto click = [](QPushButton* b, bool when) {
        if (when)
            b->click();
        return true;
    };
    switch (key->key()) {
    case Qt::Key_Escape:
        reject();
        return true;
    case Qt::Key_F1:
        btOKClick();
        return true;
    case Qt::Key_F2:
        return click(btReset, !btReset->isHidden());
    case Qt::Key_F3:
        return click(btExchange, btExchange->isEnabled());
    case Qt::Key_F4:
        return click(btMedicare, !btMedicare->isHidden());
    case Qt::Key_F5:
        return click(btWxPay, !btWxPay->isHidden());
    case Qt::Key_F6:
        return click(btAliPay, !btAliPay->isHidden());
    case Qt::Key_F7:
        return click(btVoucher, btVoucher->isEnabled());
    case Qt::Key_Asterisk:
        // Only the keypad's asterisk jumps to the received amount; the one on the main keys goes
        // on as ordinary input.
        if (!(key->modifiers() & Qt::KeypadModifier))
            break;
        focusReceived();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Outside the grid, Enter keeps its usual meaning, such as pressing the focused button.
        if (!settlement::Within(receiver, DBGridEh1))
            break;
        enterInGrid();
        return true;
    case Qt::Key_Insert:
    case Qt::Key_Delete:
        // The lines are one per method while the dialog is open: none is added or removed.
        if (payment_.rowsLocked() && settlement::AddsOrRemovesRow(key, receiver, DBGridEh1->view()))
            return true;
        break;
    default:
        break;
    }
    // Compared by text rather than key code, so the plus of the keypad and of the main keys both
    // count. Such a plus confirms and is not typed into a cell.
    if (key->text() == QLatin1String("+")) {
        btOKClick();
        return true;
    }
    return false;
}

namespace settlement {

// Callers outside this library hand the callback over under the shared metatype.
static_assert(std::is_same_v<CheckoutPayment::TotalsCallback, CheckoutTotalsCallback>);

bool PayAtCheckout(QWidget* owner, const CheckoutRequest& r)
{
    Pickers::Request request;
    // The sets travel by position: the registered factory reads them back as 0 to 6, so the order
    // here and there must change together. A null entry keeps its place.
    request.sets = {r.header, r.lines, r.settlement, r.traceCodes, r.insurance, r.methods, r.options};
    request.args = {{QStringLiteral("owner"), QVariant::fromValue<QObject*>(owner)},
                    {QStringLiteral("IsMember"), r.isMember},
                    {QStringLiteral("RemainingPoints"), r.remainingPoints},
                    {QStringLiteral("NonDiscountAmount"), r.nonDiscountAmount},
                    {QStringLiteral("OnTotals"), QVariant::fromValue(r.onTotals)}};
    return Pickers::Run(QStringLiteral("TFormAssignJE2"), request);
}

// sets: header, lines, settlement, trace codes, insurance, methods and, at the till, the GG_XTBL
// row; args: IsMember, RemainingPoints, NonDiscountAmount, OnTotals, and DefaultMethod and
// PointsRate where the session's settings are not to be taken.
void RegisterCheckoutPayment()
{
    Pickers::Register(QStringLiteral("TFormAssignJE2"), [](QWidget* owner, Pickers::Request& r) -> std::unique_ptr<Pickers::Picker> {
        // A list that is too short reads as null. With 6 sets, set(6) is null and the dialog opens
        // in back office mode.
        const auto set = [&r](int i) { return i < r.sets.size() ? r.sets[i] : nullptr; };
        // Header, settlement and methods are passed on as references and must exist; without them
        // no dialog is made.
        if (!set(0) || !set(2) || !set(5))
            return nullptr;
        owner = RequestOwner(r, owner);
        CheckoutSettings settings;
        if (FormDM) {
            settings.defaultMethod = FormDM->Settings.JSFS;
            settings.pointsRate = FormDM->Settings.DX;
        }
        // Tested by presence, not by value, so that a PointsRate of 0 given on purpose still
        // overrides the session's rate.
        if (r.args.contains(QStringLiteral("DefaultMethod")))
            settings.defaultMethod = r.args.value(QStringLiteral("DefaultMethod")).toString();
        if (r.args.contains(QStringLiteral("PointsRate")))
            settings.pointsRate = r.args.value(QStringLiteral("PointsRate")).toDouble();
        auto w = std::make_unique<TFormAssignJE2>(owner, *set(0), set(1), *set(2), set(3), set(4), *set(5), set(6),
                                                  settings,
                                                  r.args.value(QStringLiteral("OnTotals")).value<CheckoutPayment::TotalsCallback>());
        // Set before the picker shows the window, because FormShow reads these fields once. An
        // argument that is absent gives false, 0 or a default-constructed object.
        w->IsMember = r.args.value(QStringLiteral("IsMember")).toBool();
        w->RemainingPoints = r.args.value(QStringLiteral("RemainingPoints")).toDouble();
        w->NonDiscountAmount = r.args.value(QStringLiteral("NonDiscountAmount")).toDouble();
        w->VoucherServices = r.args.value(QStringLiteral("VoucherServices")).value<CheckoutVoucherServices>();
        return std::make_unique<ModalPicker<TFormAssignJE2>>(std::move(w));
    });
}

}  // namespace settlement
