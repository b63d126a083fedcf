/*
 * Runs the end of a cashier's shift: it shows the shift's figures, takes cash, remark and
 * successor, checks the successor's password, confirms the handover and prints it. The figures
 * live in handover_, whose header row the boxes write into and showFigures reads back, so screen,
 * stored record and printout share one source. After a confirmed handover the dialog stays open
 * for printing; the session passes to the successor only when it closes, in done(). The tool
 * buttons open the shift lists, delete held sales or change the print format.
 */
#include "XS_JBDForm.h"

#include "XS201Form.h"
#include "XS202Form.h"
#include "XS203Form.h"

#include "base/IniFile.h"
#include "base/Passwords.h"
#include "base/Prompter.h"
#include "devices/CashDrawer.h"
#include "devices/Tickets.h"
#include "print/PreviewForm.h"
#include "print/PrintFormatForms.h"
#include "print/ShippedFormats.h"
#include "session/DMForm.h"
#include "session/FrontRights.h"
#include "session/Rights.h"
#include "ui/BLL_2.h"
#include "ui/DataGrid.h"
#include "ui/GridSetup.h"
#include "ui/HotKeys.h"
#include "ui/MsgUtils.h"
#include "ui/WaitCursor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Used for more than display: it also names the default print template, so a change here affects
// which format LoadPrintFormat finds.
const QString kTitle = QStringLiteral("交(接)班单");

// Null becomes an empty box while zero becomes "0.00", so an amount not entered stays distinct
// from an amount of nothing.
QString amountText(const QVariant& v)
{
    return v.isNull() ? QString() : QString::number(v.toDouble(), 'f', 2);
}

// The reverse of amountText: " 12.5 " gives 12.5, while an empty text or "12x" gives a null value
// rather than 0.
QVariant typedAmount(const QString& text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok ? QVariant(v) : QVariant();
}

// A database error carries its own message text; for other exceptions what() is read as UTF-8.
QString errorText(const std::exception& e)
{
    if (const auto* d = dynamic_cast<const db::DbError*>(&e))
        return d->message();
    return QString::fromUtf8(e.what());
}

QLineEdit* box(QWidget* parent, const char* name, bool readOnly)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setReadOnly(readOnly);
    return e;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in a text box
    // would then click one of them.
    b->setAutoDefault(false);
    b->setFlat(true);
    return b;
}

}  // namespace

TFormXS_JBD::TFormXS_JBD(QWidget* owner, TFormDM& dm, const QString& place)
    : QDialog(owner), dm_(dm), place_(place), handover_(dm), employees_(dm.MainConnection),
      overview_(dm.MainConnection)
{
    setObjectName(QStringLiteral("FormXS_JBD"));
    setWindowTitle(QStringLiteral("交接班单-") + dm.OperatorName);
    resize(960, 580);

    btJBJL = button(this, "btJBJL", QStringLiteral("交接班记录(&L)"));
    btDJMX = button(this, "btDJMX", QStringLiteral("单据明细表(&D)"));
    btYPMX = button(this, "btYPMX", QStringLiteral("药品明细表(&S)"));
    btSCGD = button(this, "btSCGD", QStringLiteral("删除挂单(&D)"));
    btGS = button(this, "btGS", QStringLiteral("格式(&G)"));
    btTC = button(this, "btTC", QStringLiteral("退出(&E)"));
    auto* tools = new QHBoxLayout;
    for (QPushButton* b : {btJBJL, btDJMX, btYPMX, btSCGD, btGS, btTC})
        tools->addWidget(b);
    tools->addStretch();

    Edit_ID = box(this, "Edit_ID", true);
    DBEdit_RQ = box(this, "DBEdit_RQ", true);
    DBEdit_BZ = box(this, "DBEdit_BZ", false);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("单号："), this));
    top->addWidget(Edit_ID);
    top->addWidget(new QLabel(QStringLiteral("日期："), this));
    top->addWidget(DBEdit_RQ);
    top->addWidget(new QLabel(QStringLiteral("备注："), this));
    top->addWidget(DBEdit_BZ, 1);

    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh2 = new DataGrid(this);
    DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));
    for (DataGrid* g : {DBGridEh1, DBGridEh2})
        g->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* overviewBox = new QGroupBox(QStringLiteral("开单情况"), this);
    (new QVBoxLayout(overviewBox))->addWidget(DBGridEh1);
    auto* linesBox = new QGroupBox(QStringLiteral("结算情况"), this);
    (new QVBoxLayout(linesBox))->addWidget(DBGridEh2);

    DBEdit_CSJE = box(this, "DBEdit_CSJE", false);
    DBEdit_YYJE = box(this, "DBEdit_YYJE", true);
    DBEdit_QXJE = box(this, "DBEdit_QXJE", true);
    DBEdit_LCXJ = box(this, "DBEdit_LCXJ", false);
    auto* cashBox = new QGroupBox(QStringLiteral("本班现金"), this);
    auto* cash = new QGridLayout(cashBox);
    cash->addWidget(new QLabel(QStringLiteral("初始现金："), this), 0, 0);
    cash->addWidget(DBEdit_CSJE, 0, 1);
    cash->addWidget(new QLabel(QStringLiteral("营业现金："), this), 1, 0);
    cash->addWidget(DBEdit_YYJE, 1, 1);
    cash->addWidget(new QLabel(QStringLiteral("现金合计："), this), 2, 0);
    cash->addWidget(DBEdit_QXJE, 2, 1);
    cash->addWidget(new QLabel(QStringLiteral("留存现金："), this), 3, 0);
    cash->addWidget(DBEdit_LCXJ, 3, 1);

    DBLookupComboboxEh_GBR = new QComboBox(this);
    DBLookupComboboxEh_GBR->setObjectName(QStringLiteral("DBLookupComboboxEh_GBR"));
    DBLookupComboboxEh_GBR->setMaxVisibleItems(12);
    // A code and a name stay readable even when the list is short or empty.
    DBLookupComboboxEh_GBR->setMinimumContentsLength(14);
    DBEdit_GBR = box(this, "DBEdit_GBR", true);
    Edit_Password = box(this, "Edit_Password", false);
    Edit_Password->setEchoMode(QLineEdit::Password);
    auto* idBox = new QGroupBox(QStringLiteral("身份验证"), this);
    auto* id = new QGridLayout(idBox);
    id->addWidget(new QLabel(QStringLiteral("接 班 人："), this), 0, 0);
    id->addWidget(DBLookupComboboxEh_GBR, 0, 1);
    id->addWidget(DBEdit_GBR, 0, 2);
    id->addWidget(new QLabel(QStringLiteral("密    码："), this), 1, 0);
    id->addWidget(Edit_Password, 1, 1, 1, 2);

    btJB = new QPushButton(QStringLiteral("确认交班(&J)"), this);
    btJB->setObjectName(QStringLiteral("btJB"));
    btJB->setAutoDefault(false);
    btPrint = new QPushButton(QStringLiteral("打印交(接)班单(&P)"), this);
    btPrint->setObjectName(QStringLiteral("btPrint"));
    btPrint->setAutoDefault(false);
    // Stays off until btJBClick has confirmed the handover.
    btPrint->setEnabled(false);
    CheckBox1 = new QCheckBox(QStringLiteral("点击[确认交班]时直接打印交(接)班单"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    Label_Drawer = new QLabel(QStringLiteral("(F8-弹出钱箱)"), this);
    auto* actions = new QHBoxLayout;
    actions->addWidget(btJB);
    actions->addWidget(btPrint);
    actions->addWidget(CheckBox1);
    actions->addStretch();
    actions->addWidget(Label_Drawer);

    auto* side = new QVBoxLayout;
    side->addWidget(cashBox);
    side->addWidget(idBox);
    side->addStretch();
    auto* middle = new QHBoxLayout;
    auto* grids = new QVBoxLayout;
    grids->addWidget(overviewBox, 1);
    grids->addWidget(linesBox, 1);
    middle->addLayout(grids, 1);
    middle->addLayout(side);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addLayout(top);
    layout->addLayout(middle, 1);
    layout->addLayout(actions);

    // Opening.
    if (dm_.IniDefault)
        CheckBox1->setChecked(dm_.IniDefault->ReadBool(QStringLiteral("JBD"), QStringLiteral("print"), false));
    LoadPrintFormat();
    shift::OpenSuccessors(dm_, employees_);
    // The blank first entry means that no successor is preselected; successorCode() is empty for
    // it and btJBClick refuses to go on.
    DBLookupComboboxEh_GBR->addItem(QString(), QString());
    for (int r = 0; r < employees_.count(); ++r)
        DBLookupComboboxEh_GBR->addItem(employees_.value(r, QStringLiteral("BM")).toString() + QLatin1Char(' ') +
                                            employees_.value(r, QStringLiteral("MC")).toString(),
                                        employees_.value(r, QStringLiteral("BM")));

    auto column = [](const char* field, const char* type, const QString& title, int decimals, int width) {
        ResultColumn c;
        c.field = QLatin1String(field);
        c.type = QLatin1String(type);
        c.title = title;
        c.decimals = decimals;
        c.width = width;
        return c;
    };
    overview_.AddColumns({column("MC", "varchar", QStringLiteral("单据类型"), -1, 90),
                          column("SL", "int", QStringLiteral("开单数量"), 0, 60),
                          column("SXJ", "numeric", QStringLiteral("收现金"), 2, 70),
                          column("TXJ", "numeric", QStringLiteral("退现金"), 2, 70),
                          column("YJS", "numeric", QStringLiteral("应结算"), 2, 70),
                          column("EJS", "numeric", QStringLiteral("已结算"), 2, 70),
                          column("WJS", "numeric", QStringLiteral("未结算"), 2, 70),
                          column("TJE", "numeric", QStringLiteral("调减额"), 2, 70),
                          column("ZZK", "numeric", QStringLiteral("总折扣"), 2, 70)});
    // The model refers to the rows of overview_, so the columns are added before it is built, and
    // showFigures calls refresh() after changing the rows.
    overviewModel_ = std::make_unique<RowSetModel>(overview_.rows());
    DBGridEh1->setModel(overviewModel_.get());
    // Must come before the number, the carried cash and the lines are used below, as they are read
    // from the opened handover.
    handover_.Open();
    Edit_ID->setText(handover_.number());
    DBEdit_RQ->setText(dm_.SessionDate.toString(QStringLiteral("yyyy-MM-dd")));
    // Initial cash that was carried over cannot be edited here.
    DBEdit_CSJE->setEnabled(!handover_.initialCashCarried());

    linesModel_ = std::make_unique<RowSetModel>(handover_.lines());
    DBGridEh2->setModel(linesModel_.get());
    struct Shown {
        const char* field;
        const char* title;
        int width;
        int decimals;
    };
    static const Shown shown[] = {{"BM", "结算方式|编码", 50, -1},
                                  {"MC", "结算方式|名称", 110, -1},
                                  {"SK", "收款", 90, 2},
                                  {"TK", "退款", 90, 2},
                                  {"YE", "余额", 90, 2}};
    // Hides every column first, then shows those named in the table above, matching names without
    // regard to case.
    for (GridColumn& c : DBGridEh2->columns()) {
        c.visible = false;
        for (const Shown& s : shown)
            if (c.field.compare(QLatin1String(s.field), Qt::CaseInsensitive) == 0) {
                c.visible = true;
                c.title = QString::fromUtf8(s.title);
                c.width = s.width;
                c.decimals = s.decimals;
            }
    }
    DBGridEh2->applyColumns();
    SetupGridColumns(dm_, *DBGridEh2, QString(), QString());
    SetupGridFooter(*DBGridEh2, QStringLiteral("MC"), QStringLiteral("SK,TK,YE"));
    // Fills the boxes before the signals are connected.
    showFigures();

    // Connected after the list was filled, because adding the first item already changes the
    // current index.
    connect(DBLookupComboboxEh_GBR, &QComboBox::currentIndexChanged, this, [this] { DBLookupComboboxEh_GBRKeyValueChanged(); });
    // textEdited fires for typing but not for setText, so showFigures can write the boxes without
    // coming back here.
    connect(DBEdit_CSJE, &QLineEdit::textEdited, this, [this](const QString& text) {
        handover_.SetInitialCash(typedAmount(text));
        // Only the total is refreshed. A full showFigures would rewrite the box being typed in,
        // turning "5" into "5.00" under the cursor.
        DBEdit_QXJE->setText(amountText(handover_.header().value(0, QStringLiteral("QXJE"))));
    });
    connect(DBEdit_LCXJ, &QLineEdit::textEdited, this, [this] { takeBoxes(); });
    connect(DBEdit_BZ, &QLineEdit::textEdited, this, [this] { takeBoxes(); });
    connect(btJB, &QPushButton::clicked, this, &TFormXS_JBD::btJBClick);
    connect(btPrint, &QPushButton::clicked, this, &TFormXS_JBD::btPrintClick);
    connect(btSCGD, &QPushButton::clicked, this, &TFormXS_JBD::btSCGDClick);
    connect(btJBJL, &QPushButton::clicked, this, &TFormXS_JBD::btJBJLClick);
    connect(btDJMX, &QPushButton::clicked, this, &TFormXS_JBD::btDJMXClick);
    connect(btYPMX, &QPushButton::clicked, this, &TFormXS_JBD::btYPMXClick);
    connect(btGS, &QPushButton::clicked, this, &TFormXS_JBD::btGSClick);
    connect(btTC, &QPushButton::clicked, this, &TFormXS_JBD::btTCClick);
    DBLookupComboboxEh_GBR->setFocus();
}

TFormXS_JBD::~TFormXS_JBD() = default;

TFormXS_JBD* TFormXS_JBD::CreateFor(QWidget* owner, const QString& place)
{
    // Needs FormDM to be set already. The dialog is created on the heap with owner as its Qt
    // parent, and the caller has to show it.
    return new TFormXS_JBD(owner, *FormDM, place);
}

void TFormXS_JBD::showFigures()
{
    RowSet& h = handover_.header();
    overview_.Clear();
    // The header keeps the kinds side by side in numbered fields, one above the kind's value: kind
    // 1 reads SL2 and XJ2. Each kind becomes one row of the overview.
    for (int k = shift::Sales; k <= shift::TopUps; ++k) {
        const QString n = QString::number(k + 1);
        // Cash of returns goes into the column for money paid out, cash of the other kinds into
        // the one for money taken in.
        QVariantMap row{{QStringLiteral("MC"), shift::KindCaption(k)},
                        {QStringLiteral("SL"), h.value(0, QStringLiteral("SL") + n)},
                        {k == shift::Returns ? QStringLiteral("TXJ") : QStringLiteral("SXJ"), h.value(0, QStringLiteral("XJ") + n)}};
        // Top-ups get no settlement figures, so those cells stay unset in their row.
        if (k != shift::TopUps)
            for (const char* f : {"YJS", "EJS", "WJS", "TJE", "ZZK"})
                row.insert(QLatin1String(f), h.value(0, QLatin1String(f) + n));
        overview_.AppendRow(row);
    }
    // The rows were changed behind the model's back, so it has to be told before the grid is set
    // up and a cell is made current.
    overviewModel_->refresh();
    overview_.ApplyTo(*DBGridEh1, dm_, QString());
    DBGridEh1->view()->setCurrentIndex(DBGridEh1->view()->model()->index(0, 0));
    linesModel_->refresh();
    DBGridEh2->refreshFooter();
    // Retained cash and remark are not written back here, so what the user typed in those boxes
    // survives a refresh.
    DBEdit_CSJE->setText(amountText(h.value(0, QStringLiteral("CSJE"))));
    DBEdit_YYJE->setText(amountText(h.value(0, QStringLiteral("YYJE"))));
    DBEdit_QXJE->setText(amountText(h.value(0, QStringLiteral("QXJE"))));
}

void TFormXS_JBD::takeBoxes()
{
    RowSet& h = handover_.header();
    // An amount that is empty or not a number is stored as null.
    h.setValue(0, QStringLiteral("BBYE"), typedAmount(DBEdit_LCXJ->text()));
    // A remark of blanks alone is stored as null; any other text is kept as typed, with its outer
    // spaces.
    h.setValue(0, QStringLiteral("BZ"), DBEdit_BZ->text().trimmed().isEmpty() ? QVariant() : QVariant(DBEdit_BZ->text()));
}

QString TFormXS_JBD::successorCode() const
{
    return DBLookupComboboxEh_GBR->currentData().toString();
}

void TFormXS_JBD::DBLookupComboboxEh_GBRKeyValueChanged()
{
    const QString code = successorCode();
    // Once confirmed, the stored name must not change any more. A blank choice leaves the former
    // name in place, which is why btJBClick tests the code as well as the name.
    if (code.isEmpty() || handover_.confirmed())
        return;
    for (int r = 0; r < employees_.count(); ++r)
        if (employees_.value(r, QStringLiteral("BM")).toString() == code) {
            const QString name = employees_.value(r, QStringLiteral("MC")).toString();
            handover_.header().setValue(0, QStringLiteral("GBR"), name);
            DBEdit_GBR->setText(name);
        }
}

// Asks for everything that can stop the handover before anything is written: successor, password,
// then a question whose default answer is No. A failed Confirm leaves the buttons as they were, so
// the user can try again.
void TFormXS_JBD::btJBClick()
{
    if (handover_.confirmed())
        return;
    const QString code = successorCode();
    const QString name = DBEdit_GBR->text();
    if (code.isEmpty() || name.isEmpty()) {
        MsgBox(this, QStringLiteral("请先填写[接班人]！"), QStringLiteral("提示"), mb::Ok | mb::IconWarning);
        return;
    }
    const QString typed = Edit_Password->text();
    if (!handover_.CheckPassword(code, typed)) {
        MsgBox(this, QStringLiteral("[密码]错,请重新填写!"), QStringLiteral("提示"), mb::Ok | mb::IconWarning);
        return;
    }
    if (MsgBox(this, QStringLiteral("您确信要交班吗？"), QStringLiteral("提示"),
               mb::YesNo | mb::IconQuestion | mb::DefaultButton2) != mb::IdYes)
        return;
    // Brings retained cash and remark into the header before Confirm runs.
    takeBoxes();
    QString failure;
    {
        // The error is kept as text and shown after this block, so the wait cursor is gone before
        // a message box asks for a click.
        WaitCursor wait;
        try {
            handover_.Confirm(code, name);
        } catch (const std::exception& e) {
            failure = errorText(e);
        }
    }
    // Runs after success and failure alike, so the boxes show what the header holds now.
    showFigures();
    if (!failure.isEmpty()) {
        MsgBoxWithReason(this, QStringLiteral("交(接)班失败！"), failure, QStringLiteral("提示："), mb::Ok | mb::IconWarning);
        return;
    }
    // done() needs the hash to switch the session, and the typed password is cleared from the box
    // next, so it has to be taken here.
    passwordHash_ = Passwords::Hash(typed);
    Edit_Password->clear();
    // Calls the handler directly, so it does not matter that btPrint is still disabled at this
    // point.
    if (CheckBox1->isChecked())
        btPrintClick();
    btJB->setEnabled(false);
    DBLookupComboboxEh_GBR->setEnabled(false);
    btPrint->setEnabled(true);
    MsgBox(this, QStringLiteral("交(接)班成功！"), QStringLiteral("提示："), mb::Ok);
}

void TFormXS_JBD::LoadPrintFormat()
{
    // The former choice is dropped first, so if no format is chosen now, btPrintClick cannot print
    // with the old one.
    printFile_.clear();
    printSet_ = false;
    ticket_.reset();
    const ChosenFormat chosen = ChoosePrintFormat(this, PrintFormats::ContextOf(dm_), PrintFormats::Family::Bill,
                                                  QStringLiteral("JBD"), PrintFormats::DefaultDocumentTemplate(kTitle), true);
    printFile_ = chosen.lookup.fileName;
    printSet_ = chosen.isSet();
    // Set before the early return, because btPrintClick names the format in its message when none
    // is set.
    printName_ = PrintFormatName(chosen, kTitle);
    if (!printSet_)
        return;
    printPreview_ = chosen.lookup.preview;
    report_ = chosen.report;
    printRows_ = chosen.rowsPerPage();
    printCopies_ = chosen.copies();
    // The suffix is compared in lower case, so "A.RMF" counts as rmf and gets no ticket layout.
    const QString suffix = QFileInfo(printFile_).suffix().toLower();
    if (chosen.ticketLayout && suffix != QLatin1String("rmf"))
        ticket_ = std::make_unique<IniFile>(printFile_, IniFile::Encoding::Gbk);
}

void TFormXS_JBD::btPrintClick()
{
    // printSet_ guards the other print fields, which LoadPrintFormat leaves at their former values
    // when no format is set.
    if (!printSet_) {
        TellNoPrintFormat(this, printName_.isEmpty() ? kTitle : printName_);
        return;
    }
    const QString suffix = QFileInfo(printFile_).suffix().toLower();
    if (suffix == QLatin1String("rmf"))
        return;
    // A loaded ticket layout takes precedence over the report; a ticket that fails is reported and
    // does not fall through to the report.
    if (ticket_) {
        try {
            PrintTicket(dm_, this, handover_.header(), 0, handover_.lines(), *ticket_);
        } catch (const TicketError& e) {
            MsgBoxWithReason(this, QStringLiteral("打印失败！"), e.text(), QStringLiteral("提示："), mb::Ok | mb::IconWarning);
        }
        return;
    }
    // Kept as a named local so that it lives through the whole ShowReport call, which is handed
    // its callback.
    const shift::HandoverPrintValues values(BillPrintContextOf(dm_), handover_.header(), handover_.lines());
    QHash<QString, report::Dataset> datasets;
    // The keys are the names under which a report layout finds the header and the lines, so they
    // must match the layouts.
    datasets.insert(QStringLiteral("SQL_ZB"), PrintDataset(handover_.header(), false, 0));
    datasets.insert(QStringLiteral("SQL_MX"), PrintDataset(handover_.lines(), false));
    report::ShowReport(this, report_, datasets, values.Callback(), printPreview_, printCopies_, printRows_);
}

void TFormXS_JBD::btGSClick()
{
    // The setup may change or remove the chosen format, so it is loaded again afterwards;
    // otherwise btPrint would go on using the earlier choice.
    OpenPrintFormatSetup(dm_, QStringLiteral("DJ"), QStringLiteral("JBD"));
    LoadPrintFormat();
}

void TFormXS_JBD::btSCGDClick()
{
    // The check returns true when the right is missing, so true means stop.
    if (CheckBillRight(dm_, QStringLiteral("XSD"), QStringLiteral("Delete")))
        return;
    if (MsgBox(this, QStringLiteral("您确信要删除所有被挂起的单据？"), QStringLiteral("提示"),
               mb::YesNo | mb::IconQuestion | mb::DefaultButton2) != mb::IdYes)
        return;
    shift::HeldSalesResult result;
    QString failure;
    {
        WaitCursor wait;
        try {
            result = shift::DeleteHeldSales(dm_.MainConnection, dm_.OperatorName);
        } catch (const std::exception& e) {
            failure = errorText(e);
        }
    }
    if (!failure.isEmpty()) {
        ShowDeleteFailed(this, failure);
        return;
    }
    MsgBox(this, QStringLiteral("删除成功！"), QStringLiteral("提示："), mb::Ok);
    // Held sales can be left out of a deletion that otherwise succeeded; they are listed one to a
    // line in a second message.
    if (!result.kept.isEmpty())
        MsgBox(this,
               QStringLiteral("以下单据的医保结算尚未完成，未删除：") + QLatin1Char('\r') + result.kept.join(QLatin1Char('\r')),
               QStringLiteral("提示："), mb::Ok | mb::IconWarning);
}

void TFormXS_JBD::btJBJLClick()
{
    // As with the other right checks, true means refused.
    if (CheckOtherRight(dm_, this, QStringLiteral("POS_SEE_JJBJL")))
        return;
    // Lives on the stack: exec() blocks until the list is closed, and the window is destroyed on
    // return.
    TFormXS201 w(this, dm_);
    w.exec();
}

void TFormXS_JBD::btDJMXClick()
{
    // This list and the medicine list depend on the same right, QT_XSMX.
    if (CheckFrontRight(dm_, this, QStringLiteral("QT_XSMX"), QStringLiteral("销售明细"), QStringLiteral("\r")))
        return;
    TFormXS202 w(this, dm_);
    w.exec();
}

void TFormXS_JBD::btYPMXClick()
{
    if (CheckFrontRight(dm_, this, QStringLiteral("QT_XSMX"), QStringLiteral("销售明细"), QStringLiteral("\r")))
        return;
    TFormXS203 w(this, dm_);
    w.exec();
}

void TFormXS_JBD::btTCClick()
{
    // reject() ends in the virtual done(), so this button, Escape and the window's close box all
    // go through the closing steps there.
    reject();
}

void TFormXS_JBD::keyPressEvent(QKeyEvent* event)
{
    // Handled ahead of the focus logic, so the drawer key works whichever control has the focus.
    if (event->key() == Qt::Key_F8) {
        OpenCashDrawer(dm_, this);
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    // The buttons are no dialog defaults (Enter in a box must not confirm), so Enter on the
    // focused one clicks it here.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        if (auto* b = qobject_cast<QPushButton*>(focusWidget()); b && b->isEnabled() && isAncestorOf(b)) {
            b->click();
            return;
        }
    // Comes after the button test, because Enter on a focused button has to click it rather than
    // move on.
    if (EnterToNextControl(this, focusWidget(), event->key(), 0))
        return;
    QDialog::keyPressEvent(event);
}

void TFormXS_JBD::done(int result)
{
    // The closing steps run once. A second call goes straight to the base class, so the session is
    // not switched twice.
    if (closed_) {
        QDialog::done(result);
        return;
    }
    closed_ = true;
    // The outcome follows the handover and not the argument: leaving with Escape after a confirmed
    // handover still returns Accepted, while closing without one returns Rejected.
    const bool confirmed = handover_.confirmed();
    if (confirmed) {
        try {
            // Done on closing rather than on confirming, so the lists and the printout still run
            // under the cashier who is leaving. passwordHash_ was filled in btJBClick.
            shift::SwitchToSuccessor(dm_, handover_.successorCode(), passwordHash_, place_);
        } catch (const db::DbError& e) {
            MsgBoxWithReason(this, QStringLiteral("交(接)班失败！"), e.message(), QStringLiteral("提示："),
                             mb::Ok | mb::IconWarning);
        }
    }
    ticket_.reset();
    if (dm_.IniDefault)
        dm_.IniDefault->WriteBool(QStringLiteral("JBD"), QStringLiteral("print"), CheckBox1->isChecked());
    // Last, because it hides the dialog and ends exec(); by then the caller finds the session
    // already switched.
    QDialog::done(confirmed ? QDialog::Accepted : QDialog::Rejected);
}
