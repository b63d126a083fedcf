/*
 * Asks for the identity of a medicine buyer and, in the second mode, for a short health
 * declaration, and hands the answers back as dynamic properties of the dialog. The constructor
 * loads the customer's row into customer_ and fills the boxes from it; a card read writes into the
 * same row and showPerson displays it again. The identity number is checked when the focus leaves
 * its box, and in the first mode again on confirming. btSaveClick checks the boxes one after
 * another, sets the properties and then accepts, so they are complete when the dialog's run ends.
 */
#include "XS_InputSFZHForm.h"

#include "base/IniFile.h"
#include "base/Prompter.h"
#include "db/RowSet.h"
#include "devices/IdentityCards.h"
#include "lists/ListPaging.h"
#include "session/DMForm.h"
#include "ui/HotKeys.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace sales {

namespace {

const QString kTip = QStringLiteral("提示：");

// Null becomes an empty text, and padding blanks from the database are cut off.
QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

// A limit of 0 leaves Qt's default length in place.
QLineEdit* box(QWidget* parent, const char* name, int limit)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    if (limit > 0)
        e->setMaxLength(limit);
    return e;
}

// Auto-default is off so that Enter does not press a button; keyPressEvent uses that key to move
// on to the next control.
QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

}  // namespace

// Any mode other than 2 is treated as 1, so a caller passing 0 or 7 gets the plain registration.
TFormXS_InputSFZH::TFormXS_InputSFZH(QWidget* owner, TFormDM& dm, const QString& customerCode, const QString& notice,
                                     int mode)
    : QDialog(owner), dm_(dm), mode_(mode == HealthDeclaration ? HealthDeclaration : Registration)
{
    setObjectName(QStringLiteral("FormXS_InputSFZH"));
    setWindowTitle(QStringLiteral("购药人实名登记"));
    build();
    lbNotice->setText(QStringLiteral("提示信息：") + notice);
    DateTimePicker_RQ->setDateTime(dm_.GetServerNow());

    customer_ = std::make_unique<RowSet>(dm_.MainConnection);
    customer_->Open(QStringLiteral("select MC, DZ, DH, SJ, SFZ from BM_WLDW where BM=:bm"),
                    {{QStringLiteral("bm"), customerCode.trimmed()}});
    // An appended blank row lets showPerson and the card readers address row 0 in either case.
    if (customer_->count() == 0)
        customer_->Append();  // a customer without a row: the boxes start empty
    showPerson();
    const auto raw = [this](const char* c) { return customer_->value(0, QLatin1String(c)).toString(); };
    // Both telephone numbers share one box. The outer trim removes the joining blank when one is
    // missing: DH empty and SJ "123" give "123", while DH "456" and SJ "123" give "456 123". This
    // is filled here and not in showPerson, so a card read leaves a typed telephone number alone.
    Edit_LXDH->setText((raw("DH") + u' ' + raw("SJ")).trimmed());
    // Only the declaration gets these starting values; in mode 1 the same boxes begin empty and
    // btSaveClick does not demand them.
    if (mode_ == HealthDeclaration) {
        Edit_Temperature->setText(QStringLiteral("36"));
        Edit_Name->setText(text(customer_->value(0, QStringLiteral("MC"))));
        Edit_Sojourn->setText(QStringLiteral("无"));
    }
    Edit_XM->setFocus();
    // Fixed last, because the notice and its wrapped text count in the size hint.
    setFixedSize(sizeHint());
}

TFormXS_InputSFZH::~TFormXS_InputSFZH() = default;

TFormXS_InputSFZH* TFormXS_InputSFZH::CreateFor(QWidget* owner, TFormDM& dm, const QString& customerCode,
                                                const QString& notice, int mode)
{
    return new TFormXS_InputSFZH(owner, dm, customerCode, notice, mode);
}

void TFormXS_InputSFZH::build()
{
    lbNotice = new QLabel(this);
    lbNotice->setObjectName(QStringLiteral("lbNotice"));
    lbNotice->setWordWrap(true);
    Edit_XM = box(this, "Edit_XM", 50);
    Edit_SFZH = box(this, "Edit_SFZH", 18);
    Edit_LXDH = box(this, "Edit_LXDH", 50);
    Edit_LXDZ = box(this, "Edit_LXDZ", 50);
    ComboBox_Purpose = new QComboBox(this);
    ComboBox_Purpose->setObjectName(QStringLiteral("ComboBox_Purpose"));
    ComboBox_Purpose->setEditable(true);
    ComboBox_Purpose->addItems({QStringLiteral("自用"), QStringLiteral("备用"), QStringLiteral("代购")});
    ComboBox_Purpose->setCurrentIndex(0);
    Edit_Temperature = box(this, "Edit_Temperature", 50);
    CheckBox2 = new QCheckBox(QStringLiteral("咳嗽"), this);
    CheckBox1 = new QCheckBox(QStringLiteral("发热"), this);
    CheckBox3 = new QCheckBox(QStringLiteral("腹泻"), this);
    Edit_Sojourn = box(this, "Edit_Sojourn", 0);

    GroupBox_Test = new QGroupBox(QStringLiteral("核酸检测证明"), this);
    Edit_Name = box(GroupBox_Test, "Edit_Name", 50);
    ComboBox_Result = new QComboBox(GroupBox_Test);
    ComboBox_Result->setObjectName(QStringLiteral("ComboBox_Result"));
    ComboBox_Result->addItems({QStringLiteral("阴性"), QStringLiteral("阳性")});
    ComboBox_Result->setCurrentIndex(0);
    DateTimePicker_RQ = new QDateTimeEdit(GroupBox_Test);
    DateTimePicker_RQ->setObjectName(QStringLiteral("DateTimePicker_RQ"));
    // The box displays the date alone, but btSaveClick hands over the full dateTime().
    DateTimePicker_RQ->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    DateTimePicker_RQ->setCalendarPopup(true);
    auto* test = new QGridLayout(GroupBox_Test);
    test->addWidget(new QLabel(QStringLiteral("姓名："), GroupBox_Test), 0, 0);
    test->addWidget(Edit_Name, 0, 1);
    test->addWidget(new QLabel(QStringLiteral("结果："), GroupBox_Test), 1, 0);
    test->addWidget(ComboBox_Result, 1, 1);
    test->addWidget(new QLabel(QStringLiteral("日期："), GroupBox_Test), 2, 0);
    test->addWidget(DateTimePicker_RQ, 2, 1);

    auto* form = new QGridLayout;
    int row = 0;
    // Puts a caption, its control and an optional unit label in one grid row and moves on to the
    // next row. The symptoms row further down is placed by hand and therefore advances the counter
    // itself.
    const auto add = [&](const QString& caption, QWidget* w, QWidget* after = nullptr) {
        form->addWidget(new QLabel(caption, this), row, 0);
        form->addWidget(w, row, 1);
        if (after)
            form->addWidget(after, row, 2);
        ++row;
    };
    add(QStringLiteral("姓    名："), Edit_XM);
    add(QStringLiteral("身份证号："), Edit_SFZH);
    add(QStringLiteral("联系电话："), Edit_LXDH);
    add(QStringLiteral("联系地址："), Edit_LXDZ);
    add(QStringLiteral("用    途："), ComboBox_Purpose);
    add(QStringLiteral("体    温："), Edit_Temperature, new QLabel(QStringLiteral("℃"), this));
    auto* symptoms = new QHBoxLayout;
    // The boxes stand in the order 2, 1, 3, and the tab order below follows the same sequence;
    // their numbers do not tell the position.
    for (QCheckBox* c : {CheckBox2, CheckBox1, CheckBox3})
        symptoms->addWidget(c);
    symptoms->addStretch();
    form->addLayout(symptoms, row++, 1);
    add(QStringLiteral("14天内旅居史："), Edit_Sojourn);

    btReadSFZ = button(this, "btReadSFZ", QStringLiteral("阅读身份证(&R)"));
    btSave = button(this, "btSave", QStringLiteral("确定(&O)"));
    btExit = button(this, "btExit", QStringLiteral("取消(&C)"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btReadSFZ);
    buttons->addStretch();
    buttons->addWidget(btSave);
    buttons->addWidget(btExit);

    auto* top = new QVBoxLayout(this);
    top->addWidget(lbNotice);
    top->addLayout(form);
    top->addWidget(GroupBox_Test);
    top->addLayout(buttons);

    // The name first in tab order, then as laid out.
    QWidget* order[] = {Edit_XM,   Edit_SFZH, Edit_LXDH,    Edit_LXDZ, ComboBox_Purpose, Edit_Temperature,
                        CheckBox2, CheckBox1, CheckBox3,    Edit_Sojourn, Edit_Name,     ComboBox_Result,
                        DateTimePicker_RQ, btReadSFZ, btSave, btExit};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    // The signal belongs to the application and reports focus changes in every window, which is
    // why focusMoved filters before it acts.
    connect(qApp, &QApplication::focusChanged, this, &TFormXS_InputSFZH::focusMoved);
    connect(btReadSFZ, &QPushButton::clicked, this, [this] { btReadSFZClick(); });
    connect(btSave, &QPushButton::clicked, this, [this] { btSaveClick(); });
    connect(btExit, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormXS_InputSFZH::showPerson()
{
    Edit_XM->setText(text(customer_->value(0, QStringLiteral("MC"))));
    Edit_SFZH->setText(text(customer_->value(0, QStringLiteral("SFZ"))));
    Edit_LXDZ->setText(text(customer_->value(0, QStringLiteral("DZ"))));
}

// The key reaches the dialog's own handling when it was not used for moving on; Escape thus still
// closes the window.
void TFormXS_InputSFZH::keyPressEvent(QKeyEvent* event)
{
    if (EnterToNextControl(this, focusWidget(), event->key(), dm_.HotKeyCommand))
        return;
    QDialog::keyPressEvent(event);
}

void TFormXS_InputSFZH::focusMoved(QWidget* from, QWidget* to)
{
    // Leaving the box for another control of this window; not for a message or another window,
    // not for 取消, and in mode 1 not for 确定, which checks the number itself.
    if (from != Edit_SFZH || !to || to->window() != this || to == btExit || (mode_ == Registration && to == btSave))
        return;
    Edit_SFZHExit();
}

// The message comes first and the focus is set after it has closed. That move enters the number
// box and does not leave it, so it starts no second check through focusMoved.
bool TFormXS_InputSFZH::refuse(const QString& message, QWidget* box)
{
    MsgBox(this, message, kTip, mb::IconWarning);
    box->setFocus();
    return false;
}

void TFormXS_InputSFZH::Edit_SFZHExit()
{
    const QString number = Edit_SFZH->text().trimmed();
    // An empty number passes here, so the buyer's other boxes can be filled first; btSaveClick
    // refuses it later.
    if (number.isEmpty())
        return;
    // The session date is the reference day of the check, and the computer's date stands in when
    // there is no valid session date.
    const QString error = CheckIdCardNumber(number, dm_.SessionDate.isValid() ? dm_.SessionDate : QDate::currentDate());
    if (!error.isEmpty())
        refuse(error, Edit_SFZH);
}

void TFormXS_InputSFZH::btReadSFZClick()
{
    const QString section = QStringLiteral("CFD");
    const QString model = dm_.IniDefault->ReadString(section, QStringLiteral("XH"), QString()).trimmed();
    const QString port = dm_.IniDefault->ReadString(section, QStringLiteral("DK"), QString()).trimmed();
    if (model != cardreaders::kDKQ_116D && model != cardreaders::kDKQ_A16D)
        return;  // the station has no identity reader of these two
    // The card goes into the customer's record (never saved), and the boxes show that record: a
    // card not read therefore brings back the stored name, number and address.
    try {
        if (model == cardreaders::kDKQ_116D)
            cardreaders::ReadIDCard116D(port, dm_.ProgramFolder, this, *customer_, 0, nullptr, 0, 2);
        else
            cardreaders::ReadIDCardA16D(port, dm_.ProgramFolder, this, *customer_, 0, nullptr, 0, 2);
    } catch (const std::exception&) {
        // A read that went wrong leaves the record as it was.
    }
    showPerson();
}

void TFormXS_InputSFZH::btSaveClick()
{
    const auto empty = [](QLineEdit* e) { return e->text().trimmed().isEmpty(); };
    // Each failure ends the method at its own box, so the operator gets one message at a time,
    // from top to bottom. The void cast lets a method without a result return straight from
    // refuse().
    if (empty(Edit_XM))
        return void(refuse(QStringLiteral("还没有填写[姓名]呢！"), Edit_XM));
    if (empty(Edit_SFZH))
        return void(refuse(QStringLiteral("还没有填写[身份证号]呢！"), Edit_SFZH));
    // Needed because focusMoved leaves out the move to the confirm button in this mode, so that
    // one wrong number is not reported twice.
    if (mode_ == Registration) {
        const QString error =
            CheckIdCardNumber(Edit_SFZH->text().trimmed(), dm_.SessionDate.isValid() ? dm_.SessionDate : QDate::currentDate());
        if (!error.isEmpty())
            return void(refuse(error, Edit_SFZH));
    }
    if (empty(Edit_LXDH))
        return void(refuse(QStringLiteral("还没有填写[联系电话]呢！"), Edit_LXDH));
    if (empty(Edit_LXDZ))
        return void(refuse(QStringLiteral("还没有填写[联系地址]呢！"), Edit_LXDZ));
    if (mode_ == HealthDeclaration) {
        if (ComboBox_Purpose->currentText().trimmed().isEmpty())
            return void(refuse(QStringLiteral("还没有填写[用途]呢！"), ComboBox_Purpose));
        if (empty(Edit_Temperature))
            return void(refuse(QStringLiteral("还没有填写[体温]呢！"), Edit_Temperature));
        if (empty(Edit_Sojourn))
            return void(refuse(QStringLiteral("还没有填写[14天内旅居史]呢！"), Edit_Sojourn));
    }
    // Set after all checks and before accept(), so a cancelled dialog leaves none of them behind.
    // In mode 1 the declaration values are set as well, with whatever the boxes hold: purpose
    // starts as the first list entry and temperature may be empty.
    setProperty("DWMC", Edit_XM->text().trimmed());
    setProperty("SFZH", Edit_SFZH->text().trimmed());
    setProperty("LXDH", Edit_LXDH->text().trimmed());
    setProperty("LXDZ", Edit_LXDZ->text().trimmed());
    setProperty("purpose", ComboBox_Purpose->currentText().trimmed());
    setProperty("temperature", Edit_Temperature->text().trimmed());
    setProperty("test_name", Edit_Name->text().trimmed());
    setProperty("test_result", ComboBox_Result->currentText());
    setProperty("test_date", DateTimePicker_RQ->dateTime());
    accept();
}

}  // namespace sales
