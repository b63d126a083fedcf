// The exchange window (帐套数据接口): a head office hands its base data to the stores and
// receives their business data; a store does the reverse. The transfers are BaseDataTransfer's;
// the merge of store data is MergeEngine's; this window gathers the lists, files and boxes and
// shows what they did.
#pragma once

#include "db/RowSet.h"
#include "exchange/HeadOffice.h"
#include "ui/ChildForm.h"

#include <QDialog>
#include <functional>
#include <memory>

class DataGrid;
class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class TFormDM;

namespace exchange {
struct Outcome;
}

class TFormZT_JK : public TChildForm {
    Q_OBJECT
public:
    TFormZT_JK(QWidget* owner, TFormDM& dm);
    ~TFormZT_JK() override;

    // Connects Con_DB to the head office; true when it failed, after its message.
    bool ConnectHeadOffice();
    void PageControl1Change();
    void CheckBox1Click();
    void CheckBox_ALLClick();
    // The file buttons of tabs 1 to 3 and a store's DataFile ellipsis.
    void Image2Click(int tab);
    void DataFileEllipsis(int row);
    void btSetup3Click();
    void BitBtn11Click();  // head office: receive the stores' business data
    void BitBtn32Click();  // store: upload business data straight into the head office
    void BitBtn21Click();  // head office: export base data
    void BitBtn31Click();  // store: export business data
    void BitBtn41Click();  // store: receive base data
    void BitBtn42Click();  // store: download base data

    // The file dialog (a test answers it): the chosen file, empty when cancelled.
    static std::function<QString(QWidget* owner, const QString& folder, const QString& proposed)> ChooseFile;

    QTabWidget* PageControl1;
    QLabel* PanelCaption;
    QCheckBox* CheckBox1;  // "选中"
    DataGrid* DBGridEh1;   // the table list
    DataGrid* DBGridEh2;   // the stores
    QCheckBox* CheckBox_ALL;
    QCheckBox* CheckBox_wldw_import;
    QCheckBox* CheckBox_wldw_export;
    QCheckBox* CheckBox_cxd_import;
    QCheckBox* CheckBox_cxd_export;
    QLineEdit* Edit2;  // tab 1's export file
    QLineEdit* Edit3;  // tab 2's export file
    QLineEdit* Edit4;  // tab 3's receive file
    QDateEdit* DateFrom;
    QDateEdit* DateTo;
    QPushButton* BitBtn11;
    QPushButton* BitBtn21;
    QPushButton* BitBtn31;
    QPushButton* BitBtn32;
    QPushButton* BitBtn41;
    QPushButton* BitBtn42;
    QPushButton* btSetup3;
    QPushButton* btSetup4;
    QPlainTextEdit* Memo[4];

    RowSet SQL_TB_ZB;
    RowSet SQL_BM_BM;
    db::Connection Con_DB;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QString programFile(const QString& name) const;
    QString businessFileName() const;
    void tick(bool on);
    // The run's log into the tab's memo, then its closing box.
    void report(int tab, const exchange::Outcome& out, const QString& success);
    QString exchangeKey() const;
    void writeList();
    void writeTick(int row);

    TFormDM& dm_;
    std::unique_ptr<RowSetModel> tablesModel_;
    std::unique_ptr<RowSetModel> storesModel_;
    bool filling_ = false;
};

// The head office's connection settings (总店数据库服务器(SQLServer)配置); Quillon's store exchange
// opens it too.
class TFormZT_JK_Database : public QDialog {
    Q_OBJECT
public:
    TFormZT_JK_Database(QWidget* owner, TFormDM& dm);
    void SaveClick();

    QLineEdit* EditServer;
    QLineEdit* EditUser;
    QLineEdit* EditPassword;
    QLineEdit* EditDbname;
    QPushButton* btSave;
    QPushButton* btExit;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    TFormDM& dm_;
};
