/*
 * Takes a member card number by typing or from a reader, tests it, shows the member's figures and
 * hands member code and card number to the caller through a picker. Typed numbers are tested when
 * the card box loses focus, read ones at once; either way loadMember fills the result. changed_
 * marks a number that has not been tested since its last edit, and setting_ marks text the code
 * itself puts in the box, which must not count as an edit. The password buttons run the test
 * first, because they work on the card that passed it.
 */
#include "InputCardForm.h"

#include "devices/CardReader.h"

#include "base/Prompter.h"
#include "db/Db.h"
#include "docs/MemberCardCheck.h"
#include "docs/Rounding.h"
#include "lists/Pickers.h"
#include "session/DMForm.h"
#include "session/Rights.h"
#include "ui/BLL_2.h"
#include "ui/HotKeys.h"
#include "ui/WindowRegistry.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kCardLength = 20;

// The number of a magnetic stripe's track data (";…?"); any other text as it is.
QString trackNumber(const QString& text)
{
    // Drops the first and last character: ";123?" has five characters, so mid(1, 3) gives "123".
    if (text.size() >= 2 && text.startsWith(u';') && text.endsWith(u'?'))
        return text.mid(1, text.size() - 2);
    return text;
}

const QString kTip = QStringLiteral("提示：");

void tell(QWidget* owner, const QString& text) { MsgBox(owner, text, kTip, mb::Ok); }

QLineEdit* readOnlyBox(QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    return e;
}

QLineEdit* passwordBox(QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setEchoMode(QLineEdit::Password);
    e->setMaxLength(20);
    return e;
}

QPushButton* button(const QString& caption, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    // In a QDialog an auto-default button would be pressed by Enter, which this window uses to
    // move to the next control.
    b->setAutoDefault(false);
    return b;
}

}  // namespace

TFormInputCard::TFormInputCard(QWidget* owner, TFormDM& dm) : QDialog(owner), dm_(dm)
{
    setObjectName(QStringLiteral("FormInputCard"));
    setWindowTitle(QStringLiteral("会员卡号输入"));
    build();
    // Without HY_SG only the reader fills the card box.
    if (CheckOtherRight(dm_, nullptr, QStringLiteral("HY_SG"))) {
        Edit_Card->setReadOnly(true);
        Edit_Card->setFocusPolicy(Qt::NoFocus);
        QPalette p = Edit_Card->palette();
        p.setColor(QPalette::Base, p.color(QPalette::Disabled, QPalette::Window));
        p.setColor(QPalette::Text, p.color(QPalette::Disabled, QPalette::Text));
        Edit_Card->setPalette(p);
    } else {
        Edit_Card->setFocus();
    }
}

void TFormInputCard::build()
{
    Edit_Card = new QLineEdit(this);
    Edit_Card->setObjectName(QStringLiteral("Edit_Card"));
    // Room for a swiped number's sentinels; the number itself keeps to its length (keepCardNumber).
    Edit_Card->setMaxLength(kCardLength + 2);
    // QLineEdit has no signal for losing focus alone, so eventFilter watches for it and starts the
    // card test.
    Edit_Card->installEventFilter(this);
    // The number is trimmed before the edit is noted. The setText inside keepCardNumber fires this
    // signal again, but setting_ makes both calls return at once; the outer call then goes on to
    // cardEdited.
    connect(Edit_Card, &QLineEdit::textChanged, this, [this] {
        keepCardNumber();
        cardEdited();
    });
    Edit_Code = readOnlyBox(this);
    Edit_Name = readOnlyBox(this);
    Edit_CZ = readOnlyBox(this);
    Edit_XF = readOnlyBox(this);
    Edit_YE = readOnlyBox(this);
    Edit_LJJF = readOnlyBox(this);
    Edit_DXJF = readOnlyBox(this);
    Edit_SYJF = readOnlyBox(this);
    for (QLineEdit* e : {Edit_CZ, Edit_XF, Edit_YE, Edit_LJJF, Edit_DXJF, Edit_SYJF})
        e->setAlignment(Qt::AlignRight);

    auto* member = new QGridLayout;
    member->addWidget(new QLabel(QStringLiteral("会员卡号："), this), 0, 0);
    member->addWidget(Edit_Card, 0, 1, 1, 3);
    member->addWidget(new QLabel(QStringLiteral("会员编码："), this), 1, 0);
    member->addWidget(Edit_Code, 1, 1);
    member->addWidget(new QLabel(QStringLiteral("会员名称："), this), 1, 2);
    member->addWidget(Edit_Name, 1, 3);
    const struct {
        const char* label;
        QLineEdit* box;
    } figures[] = {{"累计充值：", Edit_CZ},   {"累计消费：", Edit_XF},   {"当前余额：", Edit_YE},
                   {"累计积分：", Edit_LJJF}, {"兑现积分：", Edit_DXJF}, {"剩余积分：", Edit_SYJF}};
    // Two figures per row below the name: i = 0 goes to row 2, columns 0 and 1; i = 3 goes to row
    // 3, columns 2 and 3.
    for (int i = 0; i < 6; ++i) {
        member->addWidget(new QLabel(QString::fromUtf8(figures[i].label), this), 2 + i / 2, (i % 2) * 2);
        member->addWidget(figures[i].box, 2 + i / 2, (i % 2) * 2 + 1);
    }

    GroupBox_Pass = new QGroupBox(QStringLiteral("修改会员卡密码"), this);
    LabeledEdit_Old = passwordBox(GroupBox_Pass);
    LabeledEdit_New = passwordBox(GroupBox_Pass);
    LabeledEdit_Veryfy = passwordBox(GroupBox_Pass);
    btChangePass = button(QStringLiteral("修改密码[&X]"), GroupBox_Pass);
    btClearPass = button(QStringLiteral("清空密码[&Q]"), GroupBox_Pass);
    auto* pass = new QGridLayout(GroupBox_Pass);
    const struct {
        const char* label;
        QLineEdit* box;
    } passwords[] = {{"原 密 码(&O)：", LabeledEdit_Old}, {"新 密 码(&M)：", LabeledEdit_New},
                     {"验证密码(&V)：", LabeledEdit_Veryfy}};
    for (int i = 0; i < 3; ++i) {
        auto* l = new QLabel(QString::fromUtf8(passwords[i].label), GroupBox_Pass);
        // The buddy makes the letter after & in the label a shortcut to its password box.
        l->setBuddy(passwords[i].box);
        pass->addWidget(l, i, 0);
        pass->addWidget(passwords[i].box, i, 1);
    }
    auto* passButtons = new QHBoxLayout;
    passButtons->addStretch();
    passButtons->addWidget(btChangePass);
    passButtons->addWidget(btClearPass);
    pass->addLayout(passButtons, 3, 0, 1, 2);

    btOK = button(QStringLiteral("确定"), this);
    btExit = button(QStringLiteral("退出[&E]"), this);
    btRead = button(QStringLiteral("读卡[&R]"), this);
    btFill = button(QStringLiteral("充值[&C]"), this);
    btExchange = button(QStringLiteral("兑分[&D]"), this);
    btSend = button(QStringLiteral("发卡[&F]"), this);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {btRead, btFill, btExchange, btSend})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(btOK);
    buttons->addWidget(btExit);

    auto* top = new QVBoxLayout(this);
    top->addLayout(member);
    top->addWidget(GroupBox_Pass);
    top->addLayout(buttons);

    connect(btOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(btRead, &QPushButton::clicked, this, [this] { btReadClick(); });
    connect(btFill, &QPushButton::clicked, this, [this] { btFillClick(); });
    connect(btExchange, &QPushButton::clicked, this, [this] { btExchangeClick(); });
    connect(btSend, &QPushButton::clicked, this, [this] { btSendClick(); });
    connect(btChangePass, &QPushButton::clicked, this, [this] { btChangePassClick(); });
    connect(btClearPass, &QPushButton::clicked, this, [this] { btClearPassClick(); });
}

void TFormInputCard::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A window can be shown more than once; only the first time starts a read.
    if (shown_)
        return;
    shown_ = true;
    // Read once the window is up, as the read button does.
    QTimer::singleShot(0, this, [this] { btReadClick(); });
}

void TFormInputCard::keyPressEvent(QKeyEvent* event)
{
    // Asked before QDialog, whose own key handling would otherwise act on Enter.
    if (EnterToNextControl(this, focusWidget(), event->key(), dm_.HotKeyCommand))
        return;
    QDialog::keyPressEvent(event);
}

// Leaving the card box tests its number. The event is passed on afterwards, so the box still does
// its own focus handling.
bool TFormInputCard::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Edit_Card && event->type() == QEvent::FocusOut)
        Edit_CardExit();
    return QDialog::eventFilter(watched, event);
}

// Keeps the box to 20 characters of number. ";123?" becomes "123"; ";1234" is a swipe still
// arriving and stays, with room for 21 characters because of its opening sentinel; a plain text of
// 21 characters is cut to 20.
void TFormInputCard::keepCardNumber()
{
    if (setting_)
        return;
    // A swipe arrives as ";", the number, "?": the sentinels leave as soon as it is complete; a
    // swipe still coming may carry its opening one.
    const QString text = Edit_Card->text();
    QString number = trackNumber(text);
    const int room = kCardLength + (number == text && text.startsWith(u';') ? 1 : 0);
    if (number == text && number.size() <= room)
        return;
    number.truncate(number == text ? room : kCardLength);
    setting_ = true;
    Edit_Card->setText(number);
    setting_ = false;
}

// Runs for each change but acts only on the first one since the last test. memberCode_ and cardNo_
// then stay empty until a member is loaded again, so the result does not pair a new number with
// the previous member.
void TFormInputCard::cardEdited()
{
    if (setting_ || changed_)
        return;
    // The first change after a test forgets the member.
    changed_ = true;
    memberCode_.clear();
    cardNo_.clear();
    Edit_Code->clear();
    Edit_Name->clear();
}

void TFormInputCard::btReadClick()
{
    const QString read = cardreaders::ReadMemberCard(dm_, this);
    if (read.isEmpty()) {
        // Nothing read (no port, no reader, no card): nothing to test.
        Edit_Card->clear();
        return;
    }
    if (dm_.Settings.CardType == cardreaders::kJBC2900) {
        // The card clock gives the member code; the member's card in use comes into the box as it is.
        Edit_Card->clear();
        Edit_Code->setText(read);
        if (!loadMember())
            return;
        if (const std::optional<MemberCards::Card> card = MemberCards::FindCardInUse(dm_.MainConnection, read)) {
            // setting_ keeps the textChanged handlers from shortening the number or forgetting the
            // member just loaded.
            setting_ = true;
            Edit_Card->setText(card->CARD);
            setting_ = false;
            // The clear above may have set the flag; left on, it would send this number through
            // Edit_CardExit when the box loses focus.
            changed_ = false;
            password_ = card->MM;
            passedCard_ = card->CARD;
            // loadMember copied the box while it was still empty, so the card number is set here.
            // A member without a card in use is still accepted, with an empty card number.
            cardNo_ = card->CARD;
        }
        return;
    }
    Edit_Card->setText(trackNumber(read).left(kCardLength));
    // The test is called directly, since a read from the button does not make the card box lose
    // focus.
    Edit_CardExit();
}

// Tests a changed number and, if the card is accepted, loads its member. An unchanged or empty box
// is left alone, so the calls from focus changes, the read button and the password buttons can
// overlap without testing twice.
void TFormInputCard::Edit_CardExit()
{
    if (!changed_ || Edit_Card->text().isEmpty())
        return;
    // Reset before the messages below: a message box takes the focus, and the resulting FocusOut
    // would otherwise start the same test again.
    changed_ = false;
    QString number = Edit_Card->text();
    // Track data of a magnetic stripe.
    if (trackNumber(number) != number) {
        number = trackNumber(number);
        setting_ = true;
        Edit_Card->setText(number);
        setting_ = false;
    }
    const MemberCards::Check check =
        MemberCards::CheckCard(MemberCards::FindCard(dm_.MainConnection, number), dm_.SessionDate);
    if (!check.accepted()) {
        tell(this, check.message);
        Edit_Card->clear();
        // clear() has just set the flag through cardEdited. It is reset so that the next character
        // typed counts as a first change and empties the member boxes again.
        changed_ = false;
        if (check.verdict == MemberCards::Verdict::Missing)
            Edit_Card->setFocus();
        return;
    }
    // Kept for btChangePassClick, which checks the old password against this card.
    password_ = check.card->MM;
    passedCard_ = check.card->CARD;
    Edit_Code->setText(check.card->KHBM);
    if (loadMember())
        btOK->setFocus();
}

// Loads the member named in Edit_Code, so that box must be set before the call. If there is no
// such member, the result is emptied and false returned.
bool TFormInputCard::loadMember()
{
    db::Query q(dm_.MainConnection,
                QStringLiteral("select MC, CARD_CZ, CARD_XF, CARD_YE, LJJF, DXJF, SYJF from BM_WLDW where BM=:bm"));
    q.bind(QStringLiteral("bm"), Edit_Code->text()).exec();
    if (!q.next()) {
        tell(this, QStringLiteral("该会员卡号对应的会员不存在！"));
        Edit_Card->setFocus();
        memberCode_.clear();
        cardNo_.clear();
        return false;
    }
    Edit_Name->setText(q.value(0).toString());
    // Must follow the order of the select list: column 1, CARD_CZ, goes to Edit_CZ and column 6,
    // SYJF, to Edit_SYJF.
    QLineEdit* figures[] = {Edit_CZ, Edit_XF, Edit_YE, Edit_LJJF, Edit_DXJF, Edit_SYJF};
    for (int i = 0; i < 6; ++i)
        figures[i]->setText(FormatFloatText(12, 2, false, q.value(i + 1).toDouble()));
    memberCode_ = Edit_Code->text();
    cardNo_ = Edit_Card->text();
    return true;
}

// Opens another window for the member shown, after checking the right. For TFormHY_DFD the blank
// number and the member code lead to CreateForMember; without a code, a new redemption with no
// member is started. With reload the figures are read again, since a recharge or a redemption may
// have changed them.
void TFormInputCard::openForMember(const QString& className, const QString& caption, const QString& right, bool reload)
{
    if (CheckOtherRight(dm_, this, right))
        return;
    // The window's arguments: no document number, then the member (a new document for the member).
    if (!WindowRegistry::RunModal(className, this, {QString(), Edit_Code->text()})) {
        WindowRegistry::SayMissing(this, caption);
        return;
    }
    if (reload && !Edit_Code->text().isEmpty())
        loadMember();
}

void TFormInputCard::btFillClick() { openForMember(QStringLiteral("TFormJS_CZD"), QStringLiteral("会员充值单"), QStringLiteral("HY_CZ"), true); }

void TFormInputCard::btExchangeClick()
{
    openForMember(QStringLiteral("TFormHY_DFD"), QStringLiteral("兑现积分单"), QStringLiteral("HY_DXJF"), true);
}

void TFormInputCard::btSendClick() { openForMember(QStringLiteral("TFormHY_Card_Sale"), QStringLiteral("会员发卡"), QStringLiteral("HY_FK"), false); }

void TFormInputCard::btChangePassClick()
{
    // A number typed but not yet tested is tested first: only a card that passed is re-passworded.
    Edit_CardExit();
    if (WarnIf(this, Edit_Card->text().isEmpty(), QStringLiteral("[会员卡号]还没有填写！")))
        return;
    // Built from the values remembered at the test, not from the box; only the card number and the
    // stored password are filled in.
    const MemberCards::Card card{passedCard_, {}, {}, {}, password_};
    if (!MemberCards::VerifyPassword(dm_.MainConnection, card, LabeledEdit_Old->text())) {
        WarnIf(this, true, QStringLiteral("[原密码]错，请重新填写！"));
        LabeledEdit_Old->setFocus();
        return;
    }
    if (LabeledEdit_New->text() != LabeledEdit_Veryfy->text()) {
        WarnIf(this, true, QStringLiteral("[新密码]与[验证密码]不一致！，请重新填写！"));
        LabeledEdit_New->setFocus();
        return;
    }
    const std::optional<QString> stored =
        MemberCards::SetPassword(dm_.MainConnection, Edit_Card->text(), LabeledEdit_New->text());
    if (WarnIf(this, !stored, QStringLiteral("该会员卡号已不存在，密码没有修改！")))
        return;
    // The new stored form replaces the old one, so a second change in the same window is checked
    // against the password just set.
    password_ = *stored;
    tell(this, QStringLiteral("修改密码成功！"));
}

void TFormInputCard::btClearPassClick()
{
    // Clearing asks for the HY_FK right instead of the old password.
    if (CheckOtherRight(dm_, this, QStringLiteral("HY_FK")))
        return;
    Edit_CardExit();
    if (WarnIf(this, Edit_Card->text().isEmpty(), QStringLiteral("[会员卡号]还没有填写！")))
        return;
    const std::optional<QString> stored = MemberCards::SetPassword(dm_.MainConnection, Edit_Card->text(), QString());
    if (WarnIf(this, !stored, QStringLiteral("该会员卡号已不存在，密码没有清空！")))
        return;
    password_ = *stored;
    tell(this, QStringLiteral("清空密码成功！"));
}

namespace {

// Lets other code run the window through the common picker interface. The window is a member and
// outlives exec, so Result can still read from it after it has closed; Run has to come first.
class InputCardPicker : public Pickers::Picker {
public:
    InputCardPicker(QWidget* owner, TFormDM& dm) : w_(owner, dm) {}
    bool Run() override { return w_.exec() == QDialog::Accepted; }
    QVariantMap Result() const override
    {
        return {{QStringLiteral("MemberCode"), w_.MemberCode()}, {QStringLiteral("CardNo"), w_.CardNo()}};
    }

private:
    TFormInputCard w_;
};

}  // namespace

void RegisterInputCardPicker()
{
    Pickers::Register(QStringLiteral("TFormInputCard"), [](QWidget* owner, Pickers::Request&) {
        // FormDM is dereferenced when a picker is made, not at registration, so it need not exist
        // until then.
        return std::make_unique<InputCardPicker>(owner, *FormDM);
    });
}
