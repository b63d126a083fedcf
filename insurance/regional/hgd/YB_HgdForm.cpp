/*
 * Implements an insurance module as a reusable modal window plus the transactions behind it, all
 * sent through CallInterface. ReadCard shows the window; a successful reading fills
 * dm_.InsuredPerson, CitizenId and Password, and the window's lists keep the chosen category and
 * disease. Checkout, cancelling and refunds draw on that state, so a card has to be read before
 * them. CallInterface returns an error text and, when that is empty, leaves the parsed answer in
 * answer_, which the caller takes out and resets. The catalogue upload needs no card; it sends
 * stored medicines one by one.
 */
#include "YB_HgdForm.h"

#include "RegionalCardholder.h"
#include "RegionalText.h"

#include "base/IniFile.h"
#include "base/Prompter.h"
#include "db/Db.h"
#include "db/FixedPoint.h"
#include "db/RowSet.h"
#include "session/DMForm.h"
#include "ui/MsgUtils.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

using hgd::D;
using hgd::Parm;

namespace {

const QString kHint = QStringLiteral("提示");

// Function-local, so it exists whenever it is first asked for. While it is empty, LoadInterface
// takes the real library.
hgd::LibraryFactory& factory()
{
    static hgd::LibraryFactory f;
    return f;
}

QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

// An amount or quantity in its shortest form, whichever kind of database gave it.
QString number(const QVariant& v) { return v.isNull() || !v.isValid() ? QString() : regional::ShortNumber(v.toDouble()); }

// The reader type of each certificate kind, in the radio group's order ("电子凭证" is 7, not 3).
constexpr int kReadTypes[] = {0, 1, 2, 7};

// In the order of the reading's values, which are told apart by position. BtnReadCardClick relies
// on the same positions: 2, 3, 4, 8, 9 and 16 counted from 0, where 16 is the current account
// balance.
const char16_t* const kCardLabels[] = {
    u"单位编号",         u"单位名称",
    u"个人编号",         u"公民身份号码",
    u"姓名",             u"性别代码",
    u"出生日期",         u"人员待遇类别代码",
    u"人员待遇类别名称", u"IC卡卡号",
    u"本年慢性病统筹金累计支出", u"本年特殊疾病统筹金累计支出",
    u"本年住院特治统筹金累计支出", u"本年普通住院统筹金累计支出",
    u"本年公补(医疗救助)累计支出", u"本年个人帐户累计支付",
    u"当前个人帐户余额", u"普通门诊和药店提示",
    u"门诊慢性病提示",   u"门诊特殊疾病提示"};

// In the order of the settlement's values. SettleAtCheckout counts them from 1, so value 5 is the
// fifth label and value 11 the balance after settlement.
const char16_t* const kPreSettleLabels[] = {
    u"医保流水号",       u"费用总额",
    u"医保内费用",       u"医保外费用",
    u"大额医疗补助支付", u"统筹金支付",
    u"公补支付",         u"个人帐户支付",
    u"现金支付",         u"结算前帐户余额",
    u"结算后帐户余额",   u"本次居民大病保险支付",
    u"居民门诊补贴支付(哈尔滨专用)", u"门诊补贴结算前余额(哈尔滨专用)",
    u"门诊补贴结算后余额(哈尔滨专用)", u"建档立卡补充保险支付(哈尔滨专用)"};

// An empty optional means that the text is no number, which keeps a missing amount apart from a
// real 0.
std::optional<double> numberOf(const QString& value)
{
    bool ok = false;
    const double v = value.trimmed().toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return v;
}

// Looks at the characters only: an empty text passes and so does "12", so CheckPasswordText tests
// emptiness and length itself. Digits of other scripts, which QChar::isDigit() would accept, fail.
bool sixDigits(const QString& s)
{
    for (const QChar c : s)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

QLineEdit* maskedEdit(QWidget* parent, int length)
{
    auto* e = new QLineEdit(parent);
    e->setEchoMode(QLineEdit::Password);
    e->setMaxLength(length);
    return e;
}

}  // namespace

// Builds the window once; ReadCard shows the same one each time. The signals are connected after
// the lists are filled, since adding the first category already changes the current index and
// would run CmbYLLBChange.
TFormYB_Hgd::TFormYB_Hgd(TFormDM& dm) : QDialog(nullptr), dm_(dm)
{
    setObjectName(QStringLiteral("FormYB_Hgd"));
    setWindowTitle(QStringLiteral("医保读卡"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    QFont f(QStringLiteral("宋体"));
    f.setPixelSize(12);
    setFont(f);
    setFixedSize(539, 545);

    RadioGroup1 = new QGroupBox(QStringLiteral("凭证类型"), this);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    auto* kindsRow = new QHBoxLayout(RadioGroup1);
    for (const char16_t* k : {u"社保卡", u"身份证", u"手工录入身份证", u"电子凭证"}) {
        auto* b = new QRadioButton(QString::fromUtf16(k), RadioGroup1);
        kinds_ << b;
        kindsRow->addWidget(b);
    }
    kinds_.first()->setChecked(true);

    EdtPassword = maskedEdit(this, 12);
    EdtPassword->setObjectName(QStringLiteral("EdtPassword"));
    CmbYLLB = new QComboBox(this);
    CmbYLLB->setObjectName(QStringLiteral("CmbYLLB"));
    CmbYLLB->addItems({QStringLiteral("14-普通购药"), QStringLiteral("121-门诊慢性病"), QStringLiteral("122-门诊特殊疾病")});
    CmbJBMC = new QComboBox(this);
    CmbJBMC->setObjectName(QStringLiteral("CmbJBMC"));
    BtnReadCard = new QPushButton(QStringLiteral("读卡(F1)"), this);
    BtnConfirm = new QPushButton(QStringLiteral("确定(F2)"), this);
    BtnCancel = new QPushButton(QStringLiteral("取消(Esc)"), this);
    // A push button in a dialog is auto-default unless told otherwise, and Enter in a password
    // field would click it.
    for (QPushButton* b : {BtnReadCard, BtnConfirm, BtnCancel})
        b->setAutoDefault(false);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    GroupBox1 = new QGroupBox(QStringLiteral("密码修改"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    LabeledEdit_OLD = maskedEdit(GroupBox1, 6);
    LabeledEdit_NEW = maskedEdit(GroupBox1, 6);
    LabeledEdit_V = maskedEdit(GroupBox1, 6);
    BtnChangePassword = new QPushButton(QStringLiteral("确定修改"), GroupBox1);
    BtnChangePassword->setAutoDefault(false);
    auto* change = new QGridLayout(GroupBox1);
    change->addWidget(new QLabel(QStringLiteral("原密码："), GroupBox1), 0, 0);
    change->addWidget(LabeledEdit_OLD, 0, 1);
    change->addWidget(new QLabel(QStringLiteral("新密码："), GroupBox1), 0, 2);
    change->addWidget(LabeledEdit_NEW, 0, 3);
    change->addWidget(new QLabel(QStringLiteral("验证密码："), GroupBox1), 1, 0);
    change->addWidget(LabeledEdit_V, 1, 1);
    change->addWidget(BtnChangePassword, 1, 3);

    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("证件密码："), this), 0, 0);
    fields->addWidget(EdtPassword, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("医疗类别："), this), 1, 0);
    fields->addWidget(CmbYLLB, 1, 1);
    fields->addWidget(new QLabel(QStringLiteral("疾病名称："), this), 2, 0);
    fields->addWidget(CmbJBMC, 2, 1);
    fields->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {BtnReadCard, BtnConfirm, BtnCancel})
        buttons->addWidget(b);
    auto* main = new QVBoxLayout(this);
    main->addWidget(RadioGroup1);
    main->addLayout(fields);
    main->addWidget(new QLabel(QStringLiteral("个人信息："), this));
    main->addWidget(Memo1, 1);
    main->addWidget(GroupBox1);
    main->addLayout(buttons);

    connect(BtnReadCard, &QPushButton::clicked, this, [this] { BtnReadCardClick(); });
    connect(BtnConfirm, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(BtnChangePassword, &QPushButton::clicked, this, [this] { BtnChangePasswordClick(); });
    connect(CmbYLLB, &QComboBox::currentIndexChanged, this, [this] { CmbYLLBChange(); });
    ResetForNewReading();
}

TFormYB_Hgd::~TFormYB_Hgd()
{
    // The filter is normally gone once the window is hidden; the test covers a module destroyed
    // after the application object.
    if (qApp)
        qApp->removeEventFilter(this);
}

// Counts for libraries loaded later; a module that already has its library keeps it.
void TFormYB_Hgd::SetLibraryFactory(hgd::LibraryFactory f) { factory() = std::move(f); }

// The position also indexes kReadTypes, so a new kind needs an entry in both lists.
int TFormYB_Hgd::certificateKindIndex() const
{
    for (int i = 0; i < kinds_.size(); ++i)
        if (kinds_[i]->isChecked())
            return i;
    return 0;
}

// ---- Transport ----

bool TFormYB_Hgd::LoadInterface()
{
    // Loaded at the first call and kept. A failed load leaves null behind, so the next call tries
    // again.
    if (!library_)
        library_ = factory() ? factory()() : hgd::LoadLibrary(dm_.ProgramFolder);
    return library_ != nullptr;
}

// Sends one transaction and returns the error text, whether it comes from loading, the scheme, the
// parser or an exception. An empty return means that answer_ is set, and callers dereference it on
// that ground.
QString TFormYB_Hgd::CallInterface(const QString& transCode, const QString& input)
{
    // Cleared first, so after a failure no caller can take the previous transaction's answer for
    // this one's.
    answer_.reset();
    if (!LoadInterface())
        return QStringLiteral("未能打开医保接口(JbHis.dll)！");
    QString error;
    try {
        // The insurance kind is appended here for every transaction; callers pass their own
        // elements only.
        const QByteArray raw =
            library_->ExeIFByteEncode(regional::ToGbk(transCode), regional::ToGbk(input + hgd::kInsuranceKind));
        hgd::Answer a = hgd::ParseAnswer(regional::FromGbk(raw));
        error = a.error;
        if (error.isEmpty())
            answer_ = std::move(a);
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    return error;
}

// ---- The window ----

void TFormYB_Hgd::showEvent(QShowEvent* event)
{
    // Installed on the application, since keys go to the focused control and not to the window.
    // hideEvent takes it off again, so the rest of the program is filtered only while this window
    // is shown.
    qApp->installEventFilter(this);
    QDialog::showEvent(event);
}

void TFormYB_Hgd::hideEvent(QHideEvent* event)
{
    qApp->removeEventFilter(this);
    QDialog::hideEvent(event);
}

// The window sees its keys before its controls.
bool TFormYB_Hgd::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* widget = qobject_cast<QWidget*>(watched);
        // Keys for widgets of other windows pass through untouched; a key that FormKeyDown handles
        // does not reach the control.
        if (widget && widget->window() == this && FormKeyDown(static_cast<QKeyEvent*>(event)))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

bool TFormYB_Hgd::FormKeyDown(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        reject();
        return true;
    case Qt::Key_F1:
        BtnReadCard->click();
        return true;
    case Qt::Key_F2:
        // F2 counts as handled even while the button is disabled, so the focused control does not
        // see it.
        if (BtnConfirm->isEnabled())
            BtnConfirm->click();
        return true;
    default:
        return false;
    }
}

// Takes the window back to the state before a reading, with nothing to choose and no way to
// confirm. What was typed into the password fields stays, as BtnReadCardClick still needs it.
void TFormYB_Hgd::ResetWindow()
{
    {
        // Going back to the first category must not run CmbYLLBChange as if the user had chosen
        // it.
        const QSignalBlocker block(CmbYLLB);
        CmbYLLB->setCurrentIndex(0);
    }
    CmbYLLB->setEnabled(false);
    CmbJBMC->clear();
    CmbJBMC->setEnabled(false);
    Memo1->clear();
    BtnConfirm->setEnabled(false);
    BtnChangePassword->setEnabled(false);
}

// The fuller reset for the next customer: it also wipes the passwords, both the typed ones and the
// one kept for settlement.
void TFormYB_Hgd::ResetForNewReading()
{
    ResetWindow();
    for (QLineEdit* e : {EdtPassword, LabeledEdit_OLD, LabeledEdit_NEW, LabeledEdit_V})
        e->clear();
    Password.clear();
    MedicalCategory = QStringLiteral("14");
}

// The code is what stands before the first "-": "121-门诊慢性病" gives "121".
QString TFormYB_Hgd::GetMedicalCategory() const { return CmbYLLB->currentText().section(u'-', 0, 0); }

void TFormYB_Hgd::WriteReadType(int value)
{
    IniFile ini(QDir(dm_.ProgramFolder).filePath(QStringLiteral("jbcard.ini")));
    ini.WriteInteger(QStringLiteral("CARDREADER"), QStringLiteral("ReadType"), value);
}

void TFormYB_Hgd::BtnReadCardClick()
{
    ResetWindow();
    // The kind of certificate is passed in the ini file alone, as the request below carries just
    // the password; it has to be written before the call.
    WriteReadType(kReadTypes[certificateKindIndex()]);
    if (EdtPassword->text().isEmpty()) {
        MsgBox(this, QStringLiteral("请输入证件密码！"), kHint, mb::IconWarning);
        return;
    }
    // Kept after the window closes, as the settlement and the refund send it again.
    Password = EdtPassword->text();
    // This request is the bare password and not a parameter element, so it is escaped here instead
    // of by Parm.
    const QString error = CallInterface(QStringLiteral("2001"), Password.toHtmlEscaped());
    if (!error.isEmpty()) {
        MsgBox(this, QStringLiteral("药店读卡失败，原因 : ") + error + QStringLiteral("!"), kHint, mb::IconWarning);
        return;
    }
    // Cut to the 20 labels, so the loop below can index them by value. At least 17 are needed, up
    // to the balance at index 16; the three hints after it may be missing.
    const QStringList values = answer_->values(int(std::size(kCardLabels)));
    const bool hasRow = answer_->hasRow();
    answer_.reset();
    // Nothing of a reading is kept unless all of it can be: a half-read person would serve the
    // next checkout with the previous customer's balance.
    if (!hasRow || values.size() < 17) {
        MsgBox(this, QStringLiteral("药店读卡失败，原因 : 医保没有返回人员信息!"), kHint, mb::IconWarning);
        return;
    }
    const std::optional<double> balance = numberOf(values[16]);
    if (!balance) {
        MsgBox(this, QStringLiteral("药店读卡失败，原因 : [当前个人帐户余额]不是数字(") + values[16] + QStringLiteral(")!"), kHint,
               mb::IconWarning);
        return;
    }
    QStringList memo;
    // The empty text after each entry makes a blank line between entries once joined.
    for (int i = 0; i < values.size(); ++i)
        memo << QString::fromUtf16(kCardLabels[i]) + QStringLiteral("：") + values[i] << QString();
    Memo1->setPlainText(memo.join(u'\n'));
    Memo1->moveCursor(QTextCursor::Start);
    Memo1->ensureCursorVisible();

    // PersonNumber takes the card number and PersonCode the personal number. Settlement and refund
    // send the first, the disease query and the refund check the second.
    InsuredPerson& p = dm_.InsuredPerson;
    p.PersonNumber = values[9];
    p.PersonCode = values[2];
    p.PersonName = values[4];
    p.PersonType = values[8];
    p.AccountBalance = *balance;
    CitizenId = values[3];
    CmbYLLB->setEnabled(true);
    // Enabled only here, so an accepted window means a complete reading.
    BtnConfirm->setEnabled(true);
    BtnChangePassword->setEnabled(true);
}

// Refills the disease list for the chosen category. Category 14 needs no disease, so its list
// stays empty and disabled without a call; for the others the scheme is asked what is registered
// for the person.
void TFormYB_Hgd::CmbYLLBChange()
{
    CmbJBMC->clear();
    CmbJBMC->setEnabled(false);
    MedicalCategory = GetMedicalCategory();
    if (MedicalCategory == QStringLiteral("14"))
        return;
    const QString error = CallInterface(QStringLiteral("2203"),
                                        Parm(dm_.InsuredPerson.PersonCode) + Parm(MedicalCategory));
    if (!error.isEmpty()) {
        MsgBox(this, QStringLiteral("特殊门诊登记信息查询失败，原因 : ") + error + QStringLiteral("!"), kHint, mb::IconWarning);
        return;
    }
    const hgd::Answer a = *answer_;
    answer_.reset();
    // An answer without a page is not told as an error: the list stays empty, and
    // BuildPreSettleInput later stops the sale for want of a disease.
    if (!a.hasPage)
        return;
    for (const QStringList& row : a.rows) {
        if (row.size() < 2) {
            // The diseases before it stay, the list disabled.
            MsgBox(this, QStringLiteral("特殊门诊登记信息查询失败，原因 : 疾病信息不完整!"), kHint, mb::IconWarning);
            return;
        }
        // The second value is the name shown and later sent; the first is not used.
        CmbJBMC->addItem(row[1]);
    }
    CmbJBMC->setCurrentIndex(CmbJBMC->count() > 0 ? 0 : -1);
    CmbJBMC->setEnabled(true);
}

QString TFormYB_Hgd::CheckPasswordText(const QString& s) const
{
    // Characters are tested before length: "12a" is told as not numeric, "123" as having the wrong
    // length.
    if (s.isEmpty() || !sixDigits(s))
        return QStringLiteral("[密码]必须是数字！");
    if (s.size() != 6)
        return QStringLiteral("[密码]长度必须是6位！");
    return {};
}

void TFormYB_Hgd::BtnChangePasswordClick()
{
    const QString oldPassword = LabeledEdit_OLD->text();
    const QString newPassword = LabeledEdit_NEW->text();
    // Only the new password and its repetition are checked; the old one is sent as typed.
    for (const QString& s : {newPassword, LabeledEdit_V->text()})
        if (const QString told = CheckPasswordText(s); !told.isEmpty()) {
            MsgBox(this, told, QStringLiteral("提示："), mb::IconWarning);
            return;
        }
    if (newPassword != LabeledEdit_V->text()) {
        MsgBox(this, QStringLiteral("[新密码]与[验证密码]不同！，请重新填写！"), QStringLiteral("提示："), mb::IconWarning);
        return;
    }
    // A social security card changes its password by transaction 0001 with the old and the new
    // one. The other kinds use 0051, with the citizen number of the last reading between the two.
    const bool socialCard = certificateKindIndex() == 0;
    const QString error = socialCard ? CallInterface(QStringLiteral("0001"), Parm(oldPassword) + Parm(newPassword))
                                     : CallInterface(QStringLiteral("0051"),
                                                     Parm(oldPassword) + Parm(CitizenId) + Parm(newPassword));
    answer_.reset();
    if (error.isEmpty())
        MsgBox(this, QStringLiteral("修改密码成功 !"), kHint, mb::Ok);
    else
        MsgBox(this, QStringLiteral("修改密码失败，原因 : ") + error + QStringLiteral("!"), kHint, mb::IconWarning);
}

// Runs the window modally and returns true only when it was confirmed and a card number is there.
bool TFormYB_Hgd::ReadCard(QWidget* owner, QString& memberCard, QString& cardNumber, int /*mode*/)
{
    ResetForNewReading();
    // Over the caller's window while shown, and nobody's child otherwise: the module outlives it.
    QWidget* over = owner ? owner->window() : nullptr;
    // The flags are passed along because setParent() without them would turn the dialog into a
    // plain child widget inside the caller's window.
    if (over)
        setParent(over, windowFlags());
    const int answer = exec();
    if (over)
        setParent(nullptr, windowFlags());
    if (answer != QDialog::Accepted)
        return false;
    const QString number = dm_.InsuredPerson.PersonNumber;
    if (number.isEmpty())
        return false;
    // The card counts as read whatever the lookup finds; memberCard and cardNumber do not decide
    // the return value.
    regional::FindMemberCard(dm_, number, memberCard, cardNumber);
    return true;
}

// ---- Checkout ----

QString TFormYB_Hgd::BuildPreSettleInput(QWidget* owner, const RowSet& header, const RowSet& lines,
                                         const InsuredPerson& person)
{
    // Read from the window's lists, which keep their choice after it closes. An empty return from
    // here means that the user has been told, and SettleAtCheckout then stops without a second
    // message.
    MedicalCategory = GetMedicalCategory();
    const QString disease = CmbJBMC->currentText();
    if (MedicalCategory != QStringLiteral("14") && disease.isEmpty()) {
        MsgBox(owner, QStringLiteral("请输入疾病名称!"), kHint, mb::IconWarning);
        return {};
    }
    QString doctor, department;
    // Doctor and department come from the prescription named in the first header row; without one
    // they stay empty.
    const QString prescription = header.count() > 0 ? text(header.value(0, QStringLiteral("ID_CFD"))) : QString();
    if (!prescription.isEmpty()) {
        db::Query q(dm_.MainConnection, QStringLiteral("select CFYS, BMMC from CFD_ZB where ID=:id"));
        q.bind(QStringLiteral("id"), prescription).exec();
        if (q.next()) {
            doctor = text(q.value(0));
            department = text(q.value(1));
        }
    }
    // The values are told apart by position alone, so an empty doctor or disease still has to be
    // sent as an empty element.
    QString input = Parm(person.PersonNumber) + Parm(Password) + Parm(dm_.OperatorCode) + Parm(MedicalCategory) +
                    Parm(dm_.OperatorCode) + Parm(doctor) + Parm(department) + Parm(disease) + Parm(QStringLiteral("0"));
    QString rows;
    db::Query q(dm_.MainConnection,
                QStringLiteral("select YB.YbCode, YB.YbName, YP.JXBM from BM_YP YP, YB_YPXX YB where YP.YBBM=YB.YbCode "
                               "and YP.BM=:bm"));
    for (int i = 0; i < lines.count(); ++i) {
        const QString code = text(lines.value(i, QStringLiteral("YPBM")));
        const QString name = text(lines.value(i, QStringLiteral("YPMC")));
        // A medicine without a match goes out under its own code and name: code 1001 is then sent
        // in both code places, with an empty form.
        QString ybCode = code, ybName = name, form;
        q.bind(QStringLiteral("bm"), code).exec();
        if (q.next()) {
            ybCode = text(q.value(0));
            ybName = text(q.value(1));
            form = text(q.value(2));
        }
        // Twelve values a row, the last three empty. They are positional too, so the empty ones
        // must stay.
        rows += QStringLiteral("<row>") + D(QStringLiteral("1")) + D(code) + D(name) + D(ybCode) + D(ybName) +
                D(number(lines.value(i, QStringLiteral("DJ")))) + D(number(lines.value(i, QStringLiteral("SL")))) +
                D(number(lines.value(i, QStringLiteral("HJ")))) + D(form) + D({}) + D({}) + D({}) +
                QStringLiteral("</row>");
    }
    return input + QStringLiteral("<page>") + rows + QStringLiteral("</page>");
}

// Transaction 2051 is treated as the settlement itself: once it has answered with a serial, the
// way back is RefundBySettlement. result and person change only when every value needed has been
// found valid.
bool TFormYB_Hgd::SettleAtCheckout(QWidget* owner, const RowSet& header, const RowSet& lines,
                                   const RowSet* /*traceCodes*/, InsuredPerson& person, CheckoutSettlement& result)
{
    const QString input = BuildPreSettleInput(owner, header, lines, person);
    if (input.isEmpty())
        return false;
    const auto failed = [owner](const QString& reason) {
        MsgBox(owner, QStringLiteral("药店费用预分解失败，原因 : ") + reason + QStringLiteral("!"), kHint, mb::IconWarning);
        return false;
    };
    const QString error = CallInterface(QStringLiteral("2051"), input);
    if (!error.isEmpty())
        return failed(error);
    const QStringList values = answer_->values(int(std::size(kPreSettleLabels)));
    const bool hasRow = answer_->hasRow();
    answer_.reset();
    if (!hasRow)
        return failed(QStringLiteral("医保没有返回分解结果"));
    QString shown;
    for (int i = 0; i < values.size(); ++i)
        shown += QString::fromUtf16(kPreSettleLabels[i]) + QStringLiteral("：") + values[i] + u'\n';
    // Shown before the values are checked, so the user sees the scheme's figures even when the
    // sale then fails.
    ShowTextDialog(kHint, QStringLiteral("药店费用预分解结果："), shown);

    // The record takes every amount or none: an answer without one of them books nothing, and what
    // the scheme decomposed under its serial is given back.
    const auto value = [&values](int n) { return n <= values.size() ? values[n - 1] : QString(); };
    const QString visit = value(1).trimmed();
    QStringList missing;
    // Notes a value that is no number under its label and goes on, so one message names them all;
    // the 0 returned for it is never booked. An answer of ten values, for example, lacks value 11
    // and is refused for the balance after settlement.
    const auto amount = [&](int n) {
        const std::optional<double> v = numberOf(value(n));
        if (!v)
            missing << QString::fromUtf16(kPreSettleLabels[n - 1]);
        return v.value_or(0);
    };
    // A copy, so that result keeps its shares if a value turns out missing.
    InsuranceShares s = result.shares;
    s.DETC = amount(5);
    s.JBTC = amount(6);
    s.GWYBZ = amount(7);
    s.GRZF = amount(8);
    s.ZFZF = amount(9);
    s.GRZHYE = amount(11);
    if (visit.isEmpty())
        missing.prepend(QString::fromUtf16(kPreSettleLabels[0]));
    if (!missing.isEmpty()) {
        QString told = QStringLiteral("[") + missing.join(QStringLiteral("],[")) + QStringLiteral("]不是有效的数据");
        failed(told);
        // The refund's result is not used, since the sale has failed either way and the refund
        // tells its own failure.
        if (!visit.isEmpty())
            RefundBySettlement(owner, visit);
        return false;
    }
    // The total is the sum of the three shares: 30.10, 5.00 and 0 give 35.10.
    s.TCZF = RoundHalf(2, s.JBTC + s.DETC + s.GWYBZ);
    result.shares = s;
    // One serial serves as both numbers; CancelCheckout and Refund look for it under
    // SettlementNumber.
    result.VisitNumber = visit;
    result.SettlementNumber = visit;
    result.settledAtVendor = true;
    person.AccountBalance = s.GRZHYE;
    return true;
}

bool TFormYB_Hgd::CancelCheckout(QWidget* owner, const QVariantMap& record)
{
    return RefundBySettlement(owner, text(record.value(QStringLiteral("SettlementNumber"))));
}

// ---- Till return ----

bool TFormYB_Hgd::CheckRefund(QWidget* owner, const QString& receiptNo)
{
    // Transaction 2201 only has to come back without an error; the rows of its answer are not
    // looked at.
    const QString input = Parm(dm_.InsuredPerson.PersonCode) + Parm(receiptNo) + Parm(QStringLiteral("V1.0"));
    ShowTextDialog(kHint, QStringLiteral("药店退费验证传入参数："), input);
    const QString error = CallInterface(QStringLiteral("2201"), input);
    answer_.reset();
    if (!error.isEmpty()) {
        MsgBox(owner, QStringLiteral("药店退费验证失败，原因 : ") + error + QStringLiteral("!"), kHint, mb::IconWarning);
        return false;
    }
    return true;
}

bool TFormYB_Hgd::Refund(QWidget* owner, const QVariantMap& returnRecord, const QString& /*saleId*/,
                         SettlementOutcome& /*out*/)
{
    // The boolean is the whole result; out stays as the caller made it.
    return RefundBySettlement(owner, text(returnRecord.value(QStringLiteral("SettlementNumber"))));
}

// Gives one settlement back by its serial, for a failed checkout, a cancelled one and a return
// alike. The card number and password come from the last reading and not from the record, so the
// customer's card must have been read in this window before.
bool TFormYB_Hgd::RefundBySettlement(QWidget* owner, const QString& settlementNumber)
{
    const auto failed = [owner](const QString& reason) {
        MsgBox(owner, QStringLiteral("药店退费分解失败，原因 : ") + reason + QStringLiteral("!"), kHint, mb::IconWarning);
        return false;
    };
    // Without the sale's serial the scheme would be asked to refund nothing in particular.
    if (settlementNumber.isEmpty())
        return failed(QStringLiteral("医保结算记录没有医保流水号"));
    const QString error = CallInterface(QStringLiteral("2052"), Parm(dm_.InsuredPerson.PersonNumber) + Parm(Password) +
                                                                    Parm(settlementNumber) + Parm(dm_.OperatorCode) +
                                                                    Parm(dm_.OperatorCode) + Parm(QStringLiteral("V1.0")));
    answer_.reset();
    if (!error.isEmpty())
        return failed(error);
    return true;
}

// ---- Three-item catalogue ----

void TFormYB_Hgd::DrugCatalogue(QWidget* owner, RowSet& /*medicines*/)
{
    // The session's date at midnight, one stamp for the whole run.
    const QString when = QDateTime(dm_.SessionDate, QTime(0, 0)).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    QStringList codes;
    {
        // The codes are collected and the query closed before the first upload, because each
        // upload runs a query of its own on this connection and lets events through.
        db::Query q(dm_.MainConnection,
                    QStringLiteral("select Y.BM from BM_YP Y where Y.QY_FLAG=:on and exists(select 1 from YB_YPXX B "
                                   "where B.YbCode=Y.YBBM) order by Y.BM"));
        q.bind(QStringLiteral("on"), QStringLiteral("T")).exec();
        while (q.next())
            codes << text(q.value(0));
    }
    // A medicine that fails is told and the run goes on, so the closing message means that all
    // were tried, not that all were accepted.
    for (const QString& code : codes)
        addCatalogueEntry(owner, when, code);
    MsgBox(owner, QStringLiteral("三项目录新增完毕!"), kHint, mb::IconWarning);
}

void TFormYB_Hgd::AddCatalogueItem(QWidget* owner, const QString& when, RowSet& medicines, int row)
{
    // A row outside the list is ignored without a message.
    if (row < 0 || row >= medicines.count())
        return;
    addCatalogueEntry(owner, when, text(medicines.value(row, QStringLiteral("BM"))));
}

void TFormYB_Hgd::addCatalogueEntry(QWidget* owner, const QString& when, const QString& code)
{
    // The medicine as stored, not as the list may show it with unsaved edits.
    db::Query q(dm_.MainConnection,
                QStringLiteral("select BM, MC, JP, GG, JXBM, LSJ, JLDW, CDMC, YWLX, YBBM from BM_YP where BM=:bm"));
    q.bind(QStringLiteral("bm"), code).exec();
    if (!q.next())
        return;
    QStringList v;
    // The order of the select is the order of the parameters. Column 5, LSJ, goes through
    // number(), so 12.50 is sent as 12.5.
    for (int i = 0; i < 10; ++i)
        v << (i == 5 ? number(q.value(i)) : text(q.value(i)));
    // The error is dropped: whatever 0505 answers, 0503 follows and alone decides whether a
    // failure is told.
    CallInterface(QStringLiteral("0505"), Parm(QStringLiteral("1")) + Parm(v[0]) + Parm(when));
    answer_.reset();
    // Keeps the windows painted and responding between the calls of a long run.
    QCoreApplication::processEvents();
    QString input = Parm(QStringLiteral("1"));
    for (const QString& s : v)
        input += Parm(s);
    input += Parm(when);
    const QString error = CallInterface(QStringLiteral("0503"), input);
    answer_.reset();
    if (!error.isEmpty())
        MsgBox(owner, QStringLiteral("新增[") + v[0] + QStringLiteral("]失败，原因 : ") + error + QStringLiteral("!"), kHint,
               mb::IconWarning);
    QCoreApplication::processEvents();
}
