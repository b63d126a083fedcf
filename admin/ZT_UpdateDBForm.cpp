/*
 * Builds the upgrade window, lets a permitted operator change the script texts, and runs the
 * upgrade on the data module's main connection. The constructor fills the memo boxes with the
 * built-in scripts and decides once whether they may be edited. The start handler reads the boxes
 * back, so the text they hold at that moment is what runs. The outcome stays in result_ for later
 * callers and is shown in a message box.
 */
#include "ZT_UpdateDBForm.h"

#include "session/DMForm.h"
#include "ui/BLL_2.h"
#include "ui/WaitCursor.h"

#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kNotice = QStringLiteral("提示：");
}

TFormZT_UpdateDB::TFormZT_UpdateDB(QWidget* owner, int mode, TFormDM& dm) : QDialog(owner), dm_(dm), mode_(mode)
{
    setObjectName(QStringLiteral("FormZT_UpdateDB"));
    setWindowTitle(mode == 1 ? QStringLiteral("升级数据库") : QStringLiteral("账套升级"));
    auto* top = new QVBoxLayout(this);
    auto* warning = new QLabel(QStringLiteral("重要提示：升级过程中，一定不能强行中止，否则会造成数据丢失！"), this);
    warning->setStyleSheet(QStringLiteral("color: red"));
    top->addWidget(warning);
    auto* buttons = new QHBoxLayout;
    btStart = new QPushButton(QStringLiteral("开始升级[&S]"), this);
    btOpen = new QPushButton(QStringLiteral("打开脚本[&O]"), this);
    btExit = new QPushButton(QStringLiteral("退出[&E]"), this);
    cbShowScript = new QCheckBox(QStringLiteral("显示脚本"), this);
    for (QPushButton* b : {btStart, btOpen, btExit}) {
        // Push buttons in a QDialog are auto-default, so without this Enter could press one of
        // them and start an upgrade.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addWidget(cbShowScript);
    buttons->addStretch();
    top->addLayout(buttons);
    const QStringList scripts = DatabaseUpgrade::BuiltInScripts();
    // Only "admin" on the logged-in set may change what runs.
    const bool editable = mode == 2 && dm.LoginName.toLower() == QLatin1String("admin");
    // value(i) gives an empty text past the end of the list, so fewer than three built-in scripts
    // leave the later boxes empty.
    for (int i = 0; i < 3; ++i) {
        Memo[i] = new QPlainTextEdit(scripts.value(i), this);
        Memo[i]->setObjectName(QStringLiteral("Memo%1").arg(i + 1));
        Memo[i]->setReadOnly(!editable);
        Memo[i]->setVisible(false);
        top->addWidget(Memo[i], 1);
    }
    // In mode 1 both controls stay disabled whoever is logged in, because editable needs mode 2.
    btOpen->setEnabled(editable);
    cbShowScript->setEnabled(editable);
    resize(640, 175);
    connect(btStart, &QPushButton::clicked, this, &TFormZT_UpdateDB::btStartClick);
    connect(btOpen, &QPushButton::clicked, this, &TFormZT_UpdateDB::btOpenClick);
    connect(btExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(cbShowScript, &QCheckBox::toggled, this, &TFormZT_UpdateDB::showScripts);
}

void TFormZT_UpdateDB::showScripts(bool shown)
{
    // Measured before the boxes change: hidden boxes have no usable height, so 235 stands in. The
    // first showing grows the window from 175 to 410, and hiding returns it to 175.
    const int grow = Memo[0]->height() > 0 && Memo[0]->isVisible() ? Memo[0]->height() : 235;
    for (QPlainTextEdit* m : Memo)
        m->setVisible(shown);
    resize(width(), shown ? height() + grow : 175);
}

void TFormZT_UpdateDB::btOpenClick()
{
    const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("选择升级脚本文件"), dm_.ProgramFolder,
                                                      QStringLiteral("文本文件 (*.txt)"));
    if (file.isEmpty())
        return;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        MsgBox(this, QStringLiteral("文件[") + file + QStringLiteral("]打不开！"), kNotice, mb::IconWarning);
        return;
    }
    // Replaces the first box only, decoded as UTF-8; nothing runs until the start button is
    // pressed.
    Memo[0]->setPlainText(QString::fromUtf8(f.readAll()));
}

void TFormZT_UpdateDB::btStartClick()
{
    // Hidden and read-only boxes are taken too, in box order.
    QStringList scripts;
    for (QPlainTextEdit* m : Memo)
        scripts << m->toPlainText();
    {
        // The block ends before the message boxes, so the wait cursor is gone when they open.
        WaitCursor wait;
        DatabaseUpgrade::Context ctx{dm_.MainConnection, &dm_.ZTConnection, Catalogue::builtIn(), dm_.OperatorCode,
                                     dm_.OperatorName, dm_.ComputerName, {}, dm_.ProgramFolder};
        result_ = DatabaseUpgrade::Run(ctx, scripts);
    }
    if (!result_.ok) {
        MsgBox(this, result_.message(), kNotice, mb::IconWarning);
        return;
    }
    QString text = result_.message();
    // A run can succeed with failed lines; of 35, the first 20 are listed.
    if (!result_.failedLines.isEmpty())
        text += QStringLiteral("\r\r以下脚本行未能执行：\r") + result_.failedLines.mid(0, 20).join(u'\r');
    MsgBox(this, text, kNotice, mb::Ok);
}
