// The account-set management window: the list of account sets (zt.db) and, for the chosen row,
// creating its database from the catalogue and maintaining it.
#pragma once

#include "session/AccountSetList.h"

#include <QAbstractTableModel>
#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QToolButton;

// The grid's view of the list; edits are written at once.
class AccountSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { cXH, cMC, cRQ, cFile, cServer, cDBName1, cDBName2, cServerName, cUserID, cTimeOut, cLineNo,
                  cDefault, cZTType, cDetail, ColumnCount };
    explicit AccountSetModel(AccountSetList& list, QObject* parent = nullptr) : QAbstractTableModel(parent), list_(list) {}

    int rowCount(const QModelIndex& = {}) const override { return list_.count(); }
    int columnCount(const QModelIndex& = {}) const override { return ColumnCount; }
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // Writes a changed row and refreshes the grid; reports a failure and returns false.
    bool store(int row, const AccountSetRow& changed);
    void reload();

Q_SIGNALS:
    void rowStored(int row);

private:
    AccountSetList& list_;
};

class TFormZT_Setup : public QDialog {
    Q_OBJECT
public:
    explicit TFormZT_Setup(QWidget* parent = nullptr);
    ~TFormZT_Setup() override;

    // Asks for the installation's administrator password first: the window can rebuild any set.
    // While the installation holds the shipped password, a new one is set instead.
    int exec() override;
    // Asks the new installation password twice and stores its hash. True when stored.
    bool SetInstallationPassword();
    // The installation's administrator password ([Install] DefaultAdminPassword), asked with the
    // prompt; a wrong one is told. True when it was given.
    bool AskAdministratorPassword(const QString& prompt);

    int currentRow() const;
    void selectRow(int row);

    bool ShowDatabasePage();
    bool ConnectAccess(bool connect);
    bool CreateAccessDatabase();
    bool ConnectSqlServer(int mode);
    bool CreateSqlServerDatabase();

    void btCreateClick(int tag);
    void btPublicClick();
    void spBrowseClick();
    void btInsertClick();
    void btDeleteClick();
    void btUserManagerClick();
    // "升级数据库": the upgrade window (mode 1) on the chosen row's set.
    void btUpdateDBClick();

    AccountSetList& list() { return list_; }

    QTableView* DBGridEh1;
    AccountSetModel* model;
    QToolButton* btFirst;
    QToolButton* btPrior;
    QToolButton* btNext;
    QToolButton* btLast;
    QToolButton* btInsert;
    QToolButton* btDelete;
    QLineEdit* DBEdit_ZTMC;
    QPushButton* BitBtn1;
    QLabel* LabelCaption;
    QTabWidget* PageControl1;
    QWidget* TabSheetFile;
    QWidget* TabSheetServer;
    QWidget* TabSheetHelp;
    QLineEdit* DBEdit_DBName1;
    QPushButton* spBrowse;
    QLabel* LabelDataFolder;
    QLineEdit* DBEdit_ServerName;
    QLineEdit* DBEdit_DBName2;
    QLineEdit* DBEdit_UserID;
    QLineEdit* Edit_UserPass;
    QPlainTextEdit* MemoAddress;
    QPushButton* btUserManager;
    QPushButton* btCreate;
    QPushButton* btCreateDemo;
    QPushButton* btPublic;
    QPushButton* btUpdateDB;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;

private:
    void currentChanged();
    void editFinished(QLineEdit* edit);
    void passwordFinished();
    bool buildInto(bool demonstration);
    QString programFolder() const;

    AccountSetList list_;
    int cmMax_ = 0;
    int page_ = 0;          // 0 file, 1 server: the page every action works on
    QString buildFile_;     // file page: the file being built (beside the row's file when it exists)
    QString buildDatabase_; // server page: the database being built
    bool replacing_ = false;
};
