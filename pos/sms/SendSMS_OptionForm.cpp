#include "SendSMS_OptionForm.h"

#include "SmsService.h"

#include "base/IniFile.h"
#include "base/Prompter.h"
#include "session/DMForm.h"
#include "session/SystemSettings.h"
#include "ui/HotKeys.h"

#include <QButtonGroup>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

const QString kSection = QStringLiteral("SMS");

QGroupBox* radioGroup(QWidget* parent, const char* name, const QString& title, const QStringList& items)
{
    auto* box = new QGroupBox(title, parent);
    box->setObjectName(QLatin1String(name));
    auto* buttons = new QButtonGroup(box);
    buttons->setObjectName(QStringLiteral("buttons"));
    auto* l = new QHBoxLayout(box);
    for (int i = 0; i < items.size(); ++i) {
        auto* r = new QRadioButton(items[i], box);
        r->setObjectName(QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(i));
        buttons->addButton(r, i);
        l->addWidget(r);
    }
    l->addStretch(1);
    return box;
}

QString termsOfUse()
{
    return QStringLiteral(
        "短信服务使用须知\n\n"
        "一、开通：向短信服务商申请企业帐号，取得企业ID号、账号和密码后填入上方，并选择服务商类型。\n"
        "二、签名：每条短信须以【公司简称】署名，未署名的短信可能被服务商拦截。\n"
        "三、内容：只可向本店会员发送与消费、充值、积分及店内服务有关的通知；不得发送违反国家法律法规、"
        "含有虚假、欺诈、色情、赌博或政治敏感内容的信息，不得发送未经会员同意的营销短信。\n"
        "四、责任：短信内容由发送方负责；因内容违规造成的帐号冻结、投诉或法律责任由发送方承担。"
        "服务商的到达率受运营商网络影响，短信延迟或未达不属于本软件的责任范围。\n"
        "五、计费：短信按服务商的计费标准扣除条数，余额不足时无法发送，请及时充值。");
}

}  // namespace

TFormSendSMS_Option::TFormSendSMS_Option(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormSendSMS_Option"));
    setWindowTitle(QStringLiteral("短信帐户设置"));

    auto* account = new QGroupBox(QStringLiteral("帐户"), this);
    auto* form = new QFormLayout(account);
    UserIdEdit = new QLineEdit(account);
    UserIdEdit->setObjectName(QStringLiteral("UserIdEdit"));
    PwdMsk = new QLineEdit(account);
    PwdMsk->setObjectName(QStringLiteral("PwdMsk"));
    PwdMsk->setEchoMode(QLineEdit::Password);
    UserNameEdit = new QLineEdit(account);
    UserNameEdit->setObjectName(QStringLiteral("UserNameEdit"));
    form->addRow(QStringLiteral("企业ID号："), UserIdEdit);
    form->addRow(QStringLiteral("账号："), UserNameEdit);
    form->addRow(QStringLiteral("密码："), PwdMsk);
    rbProviderType = radioGroup(this, "rbProviderType", QStringLiteral("供应商"), {QStringLiteral("A类"), QStringLiteral("B类")});
    form->addRow(rbProviderType);

    const QStringList ways{QStringLiteral("从不发送"), QStringLiteral("直接发送"), QStringLiteral("确认后发送")};
    auto* recharge = new QGroupBox(QStringLiteral("会员充值短信模版"), this);
    auto* rl = new QVBoxLayout(recharge);
    RichEdit1 = new QPlainTextEdit(recharge);
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    rbSendWay1 = radioGroup(recharge, "rbSendWay1", QStringLiteral("发送方式"), ways);
    rl->addWidget(RichEdit1, 1);
    rl->addWidget(rbSendWay1);
    auto* consume = new QGroupBox(QStringLiteral("会员消费短信模版"), this);
    auto* cl = new QVBoxLayout(consume);
    RichEdit2 = new QPlainTextEdit(consume);
    RichEdit2->setObjectName(QStringLiteral("RichEdit2"));
    rbSendWay2 = radioGroup(consume, "rbSendWay2", QStringLiteral("发送方式"), ways);
    cl->addWidget(RichEdit2, 1);
    cl->addWidget(rbSendWay2);

    auto* vars = new QGroupBox(QStringLiteral("插入模版变量(双击)"), this);
    auto* vl = new QVBoxLayout(vars);
    ListBox1 = new QListWidget(vars);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->addItems(sms::TemplatePlaceholders());
    ListBox1->setProperty("Tag", 1);
    vl->addWidget(ListBox1);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setPlainText(termsOfUse());
    Memo1->setFocusPolicy(Qt::ClickFocus);

    BitBtn2 = new QPushButton(QStringLiteral("退出[&E]"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setAutoDefault(false);

    auto* left = new QVBoxLayout;
    left->addWidget(account);
    left->addWidget(recharge, 1);
    left->addWidget(consume, 1);
    auto* right = new QVBoxLayout;
    right->addWidget(vars, 1);
    right->addWidget(Memo1, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(BitBtn2);
    auto* top = new QHBoxLayout;
    top->addLayout(left, 3);
    top->addLayout(right, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(bottom);
    resize(820, 600);

    // The settings as stored; an empty template box starts from its default.
    const IniFile* ini = FormDM ? FormDM->IniDefault.get() : nullptr;
    auto read = [ini](const QString& key) { return ini ? ini->ReadString(kSection, key, QString()) : QString(); };
    const QString id = read(QStringLiteral("UserId"));
    UserIdEdit->setText(id.isEmpty() ? QStringLiteral("99999") : id);
    UserNameEdit->setText(read(QStringLiteral("UserName")));
    PwdMsk->setText(ini ? ReadSecretKey(*ini, kSection, QStringLiteral("Pwd")) : QString());
    setItemIndex(rbProviderType, ini ? ini->ReadInteger(kSection, QStringLiteral("ProviderType"), 0) : 0);
    const QString c1 = read(QStringLiteral("Content1"));
    const QString c2 = read(QStringLiteral("Content2"));
    RichEdit1->setPlainText(c1.trimmed().isEmpty() ? sms::DefaultRechargeTemplate() : c1);
    RichEdit2->setPlainText(c2.trimmed().isEmpty() ? sms::DefaultConsumeTemplate() : c2);
    setItemIndex(rbSendWay1, ini ? ini->ReadInteger(kSection, QStringLiteral("SendWay1"), 0) : 0);
    setItemIndex(rbSendWay2, ini ? ini->ReadInteger(kSection, QStringLiteral("SendWay2"), 0) : 0);

    RichEdit1->installEventFilter(this);
    RichEdit2->installEventFilter(this);
    ListBox1->setProperty("target", 0);
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, [this] { ListBox1DblClick(); });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

int TFormSendSMS_Option::itemIndex(QGroupBox* group)
{
    auto* buttons = group->findChild<QButtonGroup*>(QStringLiteral("buttons"));
    return buttons ? buttons->checkedId() : -1;
}

void TFormSendSMS_Option::setItemIndex(QGroupBox* group, int index)
{
    auto* buttons = group->findChild<QButtonGroup*>(QStringLiteral("buttons"));
    if (QAbstractButton* b = buttons ? buttons->button(index) : nullptr)
        b->setChecked(true);
}

void TFormSendSMS_Option::ListBox1DblClick()
{
    QListWidgetItem* item = ListBox1->currentItem();
    if (!item)
        return;
    QPlainTextEdit* target = ListBox1->property("target").toInt() == 1 ? RichEdit2 : RichEdit1;
    target->insertPlainText(item->text().trimmed());
    target->setFocus();
}

bool TFormSendSMS_Option::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        if (watched == RichEdit1)
            ListBox1->setProperty("target", 0);
        else if (watched == RichEdit2)
            ListBox1->setProperty("target", 1);
    }
    return QDialog::eventFilter(watched, event);
}

void TFormSendSMS_Option::keyPressEvent(QKeyEvent* event)
{
    if (EnterToNextControl(this, focusWidget(), event->key(), 0))
        return;
    QDialog::keyPressEvent(event);
}

void TFormSendSMS_Option::writeSettings()
{
    IniFile* ini = FormDM ? FormDM->IniDefault.get() : nullptr;
    if (!ini)
        return;
    ini->WriteString(kSection, QStringLiteral("UserId"), UserIdEdit->text());
    ini->WriteString(kSection, QStringLiteral("UserName"), UserNameEdit->text());
    WriteSecretKey(*ini, kSection, QStringLiteral("Pwd"), PwdMsk->text());
    ini->WriteInteger(kSection, QStringLiteral("ProviderType"), std::max(0, itemIndex(rbProviderType)));
    ini->WriteString(kSection, QStringLiteral("Content1"), RichEdit1->toPlainText().trimmed());
    ini->WriteString(kSection, QStringLiteral("Content2"), RichEdit2->toPlainText().trimmed());
    ini->WriteInteger(kSection, QStringLiteral("SendWay1"), std::max(0, itemIndex(rbSendWay1)));
    ini->WriteInteger(kSection, QStringLiteral("SendWay2"), std::max(0, itemIndex(rbSendWay2)));
}

void TFormSendSMS_Option::done(int result)
{
    // Exit button, Esc and the close box all end here; the settings are written once.
    if (!written_) {
        written_ = true;
        try {
            writeSettings();
        } catch (const std::exception& e) {
            MsgBox(this, QStringLiteral("保存短信帐户设置失败！原因：") + QString::fromLocal8Bit(e.what()), QStringLiteral("提示："),
                   mb::IconWarning);
        }
        sms::LoadSMSSettings(0);
    }
    QDialog::done(result);
}
