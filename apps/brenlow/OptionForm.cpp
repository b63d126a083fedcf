/*
 * Builds the option dialog, looks up the company name of a typed code and stores the choices. The
 * service is asked for the public address once, at opening, and that answer decides whether names
 * are looked up while the dialog is open. An edit of the code sets accountChanged_, and leaving
 * the field, seen in eventFilter, uses it up for one lookup. OK writes the ini keys first and the
 * autostart entry second; the main window then reloads from the file.
 */
#include "OptionForm.h"

#include "Autostart.h"
#include "base/IniFile.h"
#include "base/Prompter.h"
#include "ui/HotKeys.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace brenlow {

namespace {
// Shared by the test, the creation and the removal of the autostart entry. Under a changed name,
// existing entries would no longer be found or removed.
const QString kLinkName = QStringLiteral("ZIvur");
}

TFormOption::TFormOption(const ReporterSettings& loaded, IniFile& ini, const NetHelper& net, const QString& program,
                         QWidget* parent)
    : QDialog(parent), ini_(ini), net_(net), program_(program)
{
    setObjectName(QStringLiteral("FormOption"));
    setWindowTitle(QStringLiteral("选项"));
    // An empty address stands for offline, and LabeledEdit_AccountExit then makes no request.
    publicIp_ = net_.GetUserInternetIp();

    LabeledEdit_Account = new QLineEdit(loaded.Account, this);
    LabeledEdit_Account->setObjectName(QStringLiteral("LabeledEdit_Account"));
    LabeledEdit_Name = new QLineEdit(loaded.AccountName, this);
    LabeledEdit_Name->setObjectName(QStringLiteral("LabeledEdit_Name"));
    LabeledEdit_Name->setReadOnly(true);
    // Read-only alone would still let the field take focus; this makes Enter and Tab pass from the
    // code straight to the interval.
    LabeledEdit_Name->setFocusPolicy(Qt::NoFocus);
    QPalette grey = LabeledEdit_Name->palette();
    grey.setColor(QPalette::Base, palette().color(QPalette::Window));
    LabeledEdit_Name->setPalette(grey);
    LabeledEdit_Interval = new QLineEdit(QString::number(loaded.Interval), this);
    LabeledEdit_Interval->setObjectName(QStringLiteral("LabeledEdit_Interval"));
    // Letters are refused as they are typed, so "1x0" becomes "10". An empty field passes and is
    // saved as empty.
    LabeledEdit_Interval->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), LabeledEdit_Interval));
    ComboBox_LineNo = new QComboBox(this);
    ComboBox_LineNo->setObjectName(QStringLiteral("ComboBox_LineNo"));
    ComboBox_LineNo->addItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    ComboBox_LineNo->setCurrentIndex(loaded.LineNo >= 1 && loaded.LineNo <= 3 ? loaded.LineNo - 1 : -1);
    CheckBox_AutoStart = new QCheckBox(QStringLiteral("电脑开机时启动"), this);
    CheckBox_AutoStart->setObjectName(QStringLiteral("CheckBox_AutoStart"));
    // Shows whether the entry really exists, not a remembered setting.
    CheckBox_AutoStart->setChecked(autostart::ShortcutExists(program_, kLinkName));
    CheckBox_AutoBackup =
        new QCheckBox(QStringLiteral("每天自动备份默认帐套(数据库类型必须是SQL Server)，备份时间："), this);
    CheckBox_AutoBackup->setObjectName(QStringLiteral("CheckBox_AutoBackup"));
    CheckBox_AutoBackup->setChecked(ini_.ReadBool(QStringLiteral("Backup"), QStringLiteral("Auto"), false));
    MaskEdit_BackupTime = new QLineEdit(this);
    MaskEdit_BackupTime->setObjectName(QStringLiteral("MaskEdit_BackupTime"));
    // In Qt's masks 0 is an optional digit and 9 a required one, so the first hour digit may stay
    // blank, as in "2:30".
    MaskEdit_BackupTime->setInputMask(QStringLiteral("09:99"));
    MaskEdit_BackupTime->setMaxLength(5);
    MaskEdit_BackupTime->setText(loaded.BackupTime);
    MaskEdit_BackupTime->setFixedWidth(60);
    BitBtn1 = new QPushButton(QStringLiteral("确定"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("退出"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    // Enter on a focused button presses it; elsewhere Enter moves on (eventFilter).
    BitBtn1->setAutoDefault(true);
    BitBtn2->setAutoDefault(true);

    auto* grid = new QGridLayout;
    auto label = [this](const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text, this);
        l->setBuddy(buddy);
        return l;
    };
    grid->addWidget(label(QStringLiteral("ZIvur账号："), LabeledEdit_Account), 0, 0);
    grid->addWidget(LabeledEdit_Account, 0, 1, 1, 2);
    grid->addWidget(label(QStringLiteral("公司名称："), LabeledEdit_Name), 1, 0);
    grid->addWidget(LabeledEdit_Name, 1, 1, 1, 2);
    grid->addWidget(label(QStringLiteral("检测服务器IP是否变化的间隔："), LabeledEdit_Interval), 2, 0);
    grid->addWidget(LabeledEdit_Interval, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("分钟"), this), 2, 2);
    grid->addWidget(label(QStringLiteral("解析线路："), ComboBox_LineNo), 3, 0);
    grid->addWidget(ComboBox_LineNo, 3, 1);
    grid->addWidget(CheckBox_AutoStart, 4, 0, 1, 3);
    auto* backup = new QHBoxLayout;
    backup->addWidget(CheckBox_AutoBackup);
    backup->addWidget(MaskEdit_BackupTime);
    backup->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto* all = new QVBoxLayout(this);
    all->addLayout(grid);
    all->addLayout(backup);
    all->addLayout(buttons);

    // textEdited reports the user's edits but not setText, so filling the field from code neither
    // clears the name nor prepares a lookup.
    connect(LabeledEdit_Account, &QLineEdit::textEdited, this, &TFormOption::LabeledEdit_AccountChange);
    connect(BitBtn1, &QPushButton::clicked, this, &TFormOption::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    new WindowMnemonics(this);
    // Must come after the last widget is made: one added later would miss the Enter handling.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
}

bool TFormOption::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Enter moves on, as in every entry window of the programs.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->modifiers() == Qt::NoModifier &&
            watched != BitBtn1 && watched != BitBtn2) {
            // Returning true afterwards consumes the key; otherwise it could reach the dialog and
            // press its default button.
            focusNextChild();
            return true;
        }
    } else if (event->type() == QEvent::FocusOut && watched == LabeledEdit_Account) {
        // The lookup runs first, then the event goes on to the field as usual.
        LabeledEdit_AccountExit();
    }
    return QDialog::eventFilter(watched, event);
}

void TFormOption::LabeledEdit_AccountChange()
{
    accountChanged_ = true;
    // Keeps the old company's name from being saved beside a new code.
    LabeledEdit_Name->clear();
}

void TFormOption::LabeledEdit_AccountExit()
{
    const QString code = LabeledEdit_Account->text();
    if (code.isEmpty() || publicIp_.isEmpty() || !accountChanged_)
        return;
    // Cleared before the request, so a refused code is not asked again until it is edited. While
    // offline the method returns earlier and the flag stays set.
    accountChanged_ = false;
    const TErpReply reply = net_.GetUserName(code);
    // Zero is the failure value here; any other code carries the name in Data.
    if (reply.Code != 0)
        LabeledEdit_Name->setText(reply.Data);
    else
        MsgBox(this, reply.Message + u'!', QStringLiteral("提示"), mb::Ok | mb::IconWarning);
}

// The name is saved as shown, so it is empty after an edit whose lookup failed or did not run.
void TFormOption::BitBtn1Click()
{
    const QString brenlow = QStringLiteral("Brenlow");
    const QString backup = QStringLiteral("Backup");
    // With nothing typed the mask still yields ":", which is stored as an empty time.
    const QString time = MaskEdit_BackupTime->text().trimmed();
    try {
        // The six keys go in one Apply. If it throws, the dialog stays open with the entries and
        // the autostart entry is left as it was.
        ini_.Apply({{brenlow, QStringLiteral("Account"), LabeledEdit_Account->text()},
                    {brenlow, QStringLiteral("AccountName"), LabeledEdit_Name->text()},
                    {brenlow, QStringLiteral("Interval"), LabeledEdit_Interval->text()},
                    {brenlow, QStringLiteral("LineNo"), ComboBox_LineNo->currentIndex() >= 0 ? ComboBox_LineNo->currentText() : QString()},
                    {backup, QStringLiteral("Auto"), CheckBox_AutoBackup->isChecked() ? QStringLiteral("1") : QStringLiteral("0")},
                    {backup, QStringLiteral("Time"), time == QLatin1String(":") ? QString() : time}});
    } catch (const IniError& e) {
        MsgBox(this, QStringLiteral("保存失败！原因：") + QString::fromUtf8(e.what()), QStringLiteral("提示"),
               mb::Ok | mb::IconWarning);
        return;
    }
    // The check box is read back from the folder at the next opening: a failure shows there.
    if (CheckBox_AutoStart->isChecked())
        autostart::CreateShortcut(program_, kLinkName, QStringLiteral("-auto"));
    else
        autostart::DeleteShortcut(program_, kLinkName);
    // Comes last, because the main window reloads the settings as soon as the dialog reports
    // Accepted.
    accept();
}

}  // namespace brenlow
