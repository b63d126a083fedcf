// The upgrade window: runs the scripts, the version steps and the catalogue step on the account
// set the data module is connected to (mode 1 from the account-set window, 2 from the menu).
#pragma once

#include "DatabaseUpgrade.h"

#include <QDialog>

class QCheckBox;
class QPlainTextEdit;
class QPushButton;
class TFormDM;

class TFormZT_UpdateDB : public QDialog {
    Q_OBJECT
public:
    TFormZT_UpdateDB(QWidget* owner, int mode, TFormDM& dm);

    // "开始升级[&S]": the whole run, then its message (and the failed script lines, if any).
    void btStartClick();
    // "打开脚本[&O]": a chosen text file replaces the first script box.
    void btOpenClick();
    void showScripts(bool shown);

    // Tests: what the last run did.
    const DatabaseUpgrade::Result& lastResult() const { return result_; }

    QPushButton* btStart;
    QPushButton* btOpen;
    QPushButton* btExit;
    QCheckBox* cbShowScript;
    QPlainTextEdit* Memo[3];

private:
    TFormDM& dm_;
    int mode_;
    DatabaseUpgrade::Result result_;
};
