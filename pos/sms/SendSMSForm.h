// Bulk SMS ("短信群发"): partners or member cards picked from a tree of seven groups, narrowed by
// a search and value conditions, ticked, and their mobile numbers copied into the receiver list;
// the text typed, taken from the stored phrases or given the company's data, then sent now or at
// a chosen time through the SMS service. The ticks are the window's own (never saved).
#pragma once

#include "SmsRecipients.h"
#include "db/RowSet.h"
#include "session/Rights.h"
#include "ui/ChildForm.h"

#include <memory>

class DataGrid;
class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTimeEdit;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TFormDM;

class TFormSendSMS : public TChildForm {
    Q_OBJECT
public:
    TFormSendSMS(QWidget* owner, TFormDM& dm);
    ~TFormSendSMS() override;

    void tv1Change(QTreeWidgetItem* current);
    void btRetrieveClick();  // 汇总
    void LoadPage(int pageNo);
    void SelectAll(bool tick);  // 全选, 全撤
    void btAddMobilesClick();   // the ticked rows' numbers into the receiver list
    void btAddMobileClick();    // 添加
    void btDelMobileClick();    // 删除
    void btClearMobilesClick(); // 清空
    void btChooseClick();       // 选择短语
    void btSavePhraseClick();   // 保存短语
    void btCheckClick();        // 内容检查
    void btSendClick();         // 发送短信
    void InsertCompany(int which);

    QStringList Receivers() const;
    RowSet& Rows() { return rows_; }
    bool listOpen() const { return open_; }
    int pageSize() const { return pageSize_; }
    int pageNo() const { return pageNo_; }
    int pageCount() const { return pageCount_; }
    int recordCount() const { return recordCount_; }

    QToolBar* ToolBar1;
    QAction *btOption, *btSentCount, *btBalance, *btPassword, *btExit;
    QTreeWidget* tv1;
    QLabel* Label_Title;
    QComboBox* Combo_Field;
    QLineEdit* Edit_Filter;
    QComboBox* Combo_Value[3];
    QLineEdit* Edit_Value[3];
    QPushButton *btRetrieve, *btSelectAll, *btUnselectAll, *btAddMobiles;
    QToolButton *btFirst, *btPrior, *btNext, *btLast;
    QLabel* Label_Pager;
    QLineEdit* Edit_PageSize;
    DataGrid* DBGridEh1;
    QGroupBox* GroupBox_Receivers;
    QListWidget* lbMobiles;
    QLineEdit* Edit_Mobile;
    QPushButton *btAddMobile, *btDelMobile, *btClearMobiles;
    QPlainTextEdit* Memo_Content;
    QMenu* PopupMenu1;
    QPushButton *btSend, *btChoose, *btSavePhrase, *btClear, *btCheck;
    QCheckBox* cbTimed;
    QDateEdit* DateTimePicker_Date;
    QTimeEdit* DateTimePicker_Time;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildTree();
    void loadSubCategories(QTreeWidgetItem* node);
    void searchFieldChanged();
    void pageSizeChanged();
    void showList();
    void updateReceiverCaption();

    TFormDM& dm_;
    RowSet rows_;
    std::unique_ptr<RowSetModel> model_;
    int kind_ = 0;
    QString code_ = QStringLiteral("*");
    QString nodeText_;
    SqlFilter group_;
    QList<sms::ValueRow> valueRows_;  // the value boxes as 汇总 took them
    bool cards_ = false;
    bool open_ = false;
    bool seeSuppliers_ = false, seeMembers_ = false;
    int pageSize_ = 0, pageNo_ = 1, pageCount_ = 0, recordCount_ = 0;
    bool loading_ = false;
};

void RegisterSendSmsWindows();
