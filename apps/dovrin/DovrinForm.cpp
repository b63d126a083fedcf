/*
 * Shows a small fixed-size window and, on a button press, updates the configured files one after
 * another. The constructor settles what a run needs: the settings and public key from Default.ini
 * and the base address for the product line; the click handler only reads them. Each file passes a
 * name check and a running check before updater::UpdateFile gets it, and a failure there does not
 * stop the files after it. Outcomes are kept only as memo text, which messages() splits back into
 * lines.
 */
#include "DovrinForm.h"

#include "FileUpdate.h"
#include "base/IniFile.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

TFormDovrin::TFormDovrin(const QString& programFolder, const std::array<QString, 4>& bases, QWidget* parent)
    : QDialog(parent), programFolder_(programFolder)
{
    setObjectName(QStringLiteral("FormDovrin"));
    // Read once: what the other programs write later is not seen by this run.
    const IniFile ini(QDir(programFolder).filePath(QStringLiteral("Default.ini")));
    settings_ = updater::ReadUpdateSettings(ini);
    // The check guards the array index; a line outside 0 to 3 leaves downloadBase_ empty.
    if (settings_.productLine >= 0 && settings_.productLine <= 3)
        downloadBase_ = bases[size_t(settings_.productLine)];
    // A missing UpdateKey is read as an empty string, and each file then ends in a signature
    // failure instead of being installed.
    publicKey_ = updater::ReadPublicKey(ini.ReadString(QStringLiteral("Install"), QStringLiteral("UpdateKey"), QString()));

    setWindowTitle(updater::DovrinCaption(settings_));
    setFixedSize(530, 228);

    auto* panel1 = new QLabel(this);
    panel1->setObjectName(QStringLiteral("Panel1"));
    panel1->setFixedWidth(116);
    panel1->setAlignment(Qt::AlignCenter);
    panel1->setPixmap(QApplication::style()->standardIcon(QStyle::SP_BrowserReload).pixmap(64, 64));
    panel1->setFrameShape(QFrame::StyledPanel);

    PanelTitle = new QLabel(updater::DovrinTitle(settings_), this);
    PanelTitle->setObjectName(QStringLiteral("PanelTitle"));
    PanelTitle->setFixedHeight(41);
    QFont bold = PanelTitle->font();
    bold.setBold(true);
    PanelTitle->setFont(bold);

    BitBtn1 = new QPushButton(QStringLiteral("升级[&U]"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("退出[&E]"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    // In a QDialog push buttons are auto-default, so without these two calls Enter could start an
    // update or close the window.
    BitBtn1->setAutoDefault(false);
    BitBtn2->setAutoDefault(false);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->hide();
    PlMessage = new QLabel(QStringLiteral(" 升级信息："), this);
    PlMessage->setObjectName(QStringLiteral("PlMessage"));
    MoMessage = new QPlainTextEdit(this);
    MoMessage->setObjectName(QStringLiteral("MoMessage"));
    MoMessage->setReadOnly(true);
    MoMessage->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ProgressBar1, 1);
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto* right = new QVBoxLayout;
    right->addWidget(PanelTitle);
    right->addLayout(buttons);
    right->addWidget(PlMessage);
    right->addWidget(MoMessage, 1);
    auto* all = new QHBoxLayout(this);
    all->setContentsMargins(0, 0, 6, 6);
    all->addWidget(panel1);
    all->addLayout(right, 1);

    connect(BitBtn1, &QPushButton::clicked, this, &TFormDovrin::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::close);
    if (QScreen* screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

QStringList TFormDovrin::messages() const
{
    const QString text = MoMessage->toPlainText();
    // Splitting an empty text would give one empty string, so an empty memo is turned into an
    // empty list here.
    return text.isEmpty() ? QStringList() : text.split(u'\n');
}

void TFormDovrin::ShowMessage(const QString& text) { MoMessage->appendPlainText(text); }

void TFormDovrin::ShowProgress(qint64 progress, qint64 maximum)
{
    // The bar counts in per cent: byte counts outgrow its integer range.
    ProgressBar1->setRange(0, 100);
    // Multiplied in 64 bits before dividing: 512 of 2048 bytes gives 51200 / 2048 = 25. A total of
    // zero or below shows 0 and avoids the division.
    ProgressBar1->setValue(maximum > 0 ? int(progress * 100 / maximum) : 0);
}

void TFormDovrin::ShowComplete(const QString& name, const QString& errorText, bool success)
{
    if (success)
        ShowMessage(QStringLiteral("恭喜您，[") + name + QStringLiteral("]升级完成！"));
    else
        ShowMessage(QStringLiteral("升级[") + name + QStringLiteral("]失败！原因：") + errorText + QStringLiteral("。"));
}

void TFormDovrin::BitBtn1Click()
{
    // Disabled until the loop ends, so a click cannot start a second run inside this one.
    BitBtn1->setEnabled(false);
    MoMessage->clear();
    ProgressBar1->show();
    updater::RemoveLeftovers(programFolder_);
    for (const QString& file : settings_.files) {
        // A name that would write outside the program folder is refused before anything is fetched.
        if (!updater::IsPlainFileName(file)) {
            ShowComplete(file, QStringLiteral("文件名不能含有文件夹"), false);
            continue;
        }
        // Tested before the download, so a running program's file is neither fetched nor replaced.
        if (updater::FindRunningSoft(file)) {
            ShowMessage(QStringLiteral("下载[") + file + QStringLiteral("]失败，原因：该文件正在运行，请先关闭！"));
            continue;
        }
        ShowMessage(QStringLiteral("正在下载[") + file + QStringLiteral("]，请您耐心等候..."));
        // Lets the line above be painted before the download starts; user input is held back
        // meanwhile.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        // Clears the previous file's percentage, which may still stand at 100.
        ProgressBar1->setValue(0);
        // With path "lh" and file "good" this is the base followed by /download/lh_update/good.
        const QString url = updater::DownloadUrl(downloadBase_, settings_.path, file);
        const updater::FileOutcome outcome = updater::UpdateFile(
            programFolder_, file, url, publicKey_, [this](qint64 done, qint64 total) { ShowProgress(done, total); });
        // For a failed backup the reason fills the brackets as the thing that could not be backed
        // up, so it needs its own sentence; the other kinds fit ShowComplete.
        if (outcome.kind == updater::FileOutcome::BackupFailed)
            ShowMessage(QStringLiteral("下载[") + file + QStringLiteral("]失败，原因：备份[") + outcome.reason +
                        QStringLiteral("]失败！"));
        else
            ShowComplete(file, outcome.reason, outcome.kind == updater::FileOutcome::Done);
    }
    ProgressBar1->hide();
    BitBtn1->setEnabled(true);
}
