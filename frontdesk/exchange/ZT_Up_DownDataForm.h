// The till's store exchange (门店上传.下载数据): page 0 uploads the store's approved documents of a
// period straight into the head office's database, page 1 takes the head office's master data.
// The table list is the store's GG_TB_ZB, its ticks written at once; the two boxes are [JK] keys
// of Default.ini. The head office is reached on a connection of the window's own, opened for one
// action and closed at its end; the work is StoreUpload's.
#pragma once

#include "db/Db.h"
#include "db/RowSet.h"

#include <QDialog>
#include <memory>

class DataGrid;
class QCheckBox;
class QDateEdit;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class TFormDM;

class TFormZT_Up_DownData : public QDialog {
    Q_OBJECT
public:
    TFormZT_Up_DownData(QWidget* owner, TFormDM& dm);
    ~TFormZT_Up_DownData() override;

    // (Re)opens Con_DB on the head office; true when it is not available, after telling why.
    bool ConnectHeadOffice();
    // Lists the active page's tables.
    void PageControl1Change();
    // Ticks or clears every listed table.
    void CheckBox1Click();
    void btSetupClick();
    void BitBtn11Click();  // the upload
    // The download: the ticked master tables replaced from the head office (each in one store
    // transaction, by the operator's departments), with the box ticked the recent promotions.
    void BitBtn21Click();

    QTabWidget* PageControl1;
    QDateEdit* DateTimePicker_rq21;
    QDateEdit* DateTimePicker_rq22;
    QCheckBox* CheckBox_wldw_upload;
    QPushButton* BitBtn11;
    QPlainTextEdit* Memo1;
    QPushButton* BitBtn21;
    QCheckBox* CheckBox_cxd_download;
    QPlainTextEdit* Memo2;
    QLabel* PanelTs;
    QCheckBox* CheckBox1;
    DataGrid* DBGridEh1;
    QPushButton* btSetup;
    QPushButton* btExit;

    RowSet SQL_TB_ZB;
    db::Connection Con_DB;

public Q_SLOTS:
    // Every way of closing ends here: the boxes and a pending tick are written once.
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void writeList();
    void tick(bool on);

    TFormDM& dm_;
    std::unique_ptr<RowSetModel> tablesModel_;
    bool filling_ = false;
    bool closed_ = false;
};
