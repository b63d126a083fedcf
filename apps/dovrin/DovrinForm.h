// Dovrin's one window: the update button downloads every configured file of the product line in
// turn, each checked and put in place by updater::UpdateFile, and lists each outcome.
#pragma once

#include "UpdateSettings.h"

#include <QByteArray>
#include <QDialog>
#include <QStringList>
#include <array>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

class TFormDovrin : public QDialog {
    Q_OBJECT
public:
    // bases: the download service's base address of lines 0 to 3; any other line has none.
    TFormDovrin(const QString& programFolder, const std::array<QString, 4>& bases, QWidget* parent = nullptr);

    QPushButton* BitBtn1 = nullptr;  // 升级
    QPushButton* BitBtn2 = nullptr;  // 退出
    QProgressBar* ProgressBar1 = nullptr;
    QLabel* PanelTitle = nullptr;
    QLabel* PlMessage = nullptr;
    QPlainTextEdit* MoMessage = nullptr;

    const updater::UpdateSettings& settings() const { return settings_; }
    QStringList messages() const;

    void BitBtn1Click();
    void ShowProgress(qint64 progress, qint64 maximum);
    // name: the file as configured (the memo names it so, also when it was refused).
    void ShowComplete(const QString& name, const QString& errorText, bool success);
    void ShowMessage(const QString& text);

private:
    QString programFolder_;
    updater::UpdateSettings settings_;
    QString downloadBase_;
    QByteArray publicKey_;
};
