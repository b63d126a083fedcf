// The backup window and the restore window of the logged-in account set, over BackupRestore.
#pragma once

#include "BackupRestore.h"

#include <QDialog>
#include <memory>

class QCheckBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;
class RowSet;
class RowSetModel;
class TFormDM;

class TFormZT_Backup : public QDialog {
    Q_OBJECT
public:
    TFormZT_Backup(QWidget* owner, TFormDM& dm);

    // "备份[&B]": checks the fields, writes the backup and its log row, tells the result.
    void BitBtn1Click();
    QString defaultFolder() const;

    QRadioButton* RB1;  // local
    QRadioButton* RB2;  // remote: no counterpart here, the workstation writes every backup
    QLineEdit* LabeledEdit_FileName;
    QLineEdit* LabeledEdit_BackupPath;
    QLineEdit* LabeledEdit_Server;
    QLineEdit* LabeledEdit_Backup;
    QCheckBox* CB1;
    QLabel* LabelDefault;
    QLabel* LabelRemote;  // what the remote way asks of the server
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
    // How a server set is dumped (tests put a stand-in here).
    BackupRestore::DumpProgram dumpProgram;

protected:
    void done(int result) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    TFormDM& dm_;
    bool remoteCopy_ = false;  // [Backup] lx1 as read, kept
};

class TFormZT_Restore : public QDialog {
    Q_OBJECT
public:
    TFormZT_Restore(QWidget* owner, TFormDM& dm);
    ~TFormZT_Restore() override;

    // Ticks (true) or unticks every log row, stored.
    void Choice(bool ticked);
    // "删除备份日志及文件[&D]"
    void BitBtn5Click();
    // "恢复[&H]"
    void BitBtn1Click();
    RowSet& log() { return *log_; }

    QTableView* DBGridEh1;
    RowSetModel* model;
    QLineEdit* LabeledEdit_FileName;
    QPushButton* btAll;
    QPushButton* btNone;
    QPushButton* BitBtn5;
    QPushButton* spBrowse;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void openLog();
    void ticked(int row);
    // "账套[name](database)" for the set a backup was made of, or "数据库[database]".
    QString setNamed(const QString& origin) const;

    TFormDM& dm_;
    std::unique_ptr<RowSet> log_;
};
