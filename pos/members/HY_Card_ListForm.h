// The card list "会员卡清单": every card with its member, paged by card number, searched by the
// partner fields, card number and state, kept to the operator's departments without SEE_ALL_HY.
// Cards are deleted here (HY_Delete) and written onto a card with the reader.
#pragma once

#include "db/RowSet.h"
#include "session/Rights.h"

#include <QDialog>
#include <memory>

class DataGrid;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class TFormDM;

class TFormHY_Card_List : public QDialog {
    Q_OBJECT
public:
    // condition: the members window's condition on B (BM_WLDW) and C (HY_CARD); may be empty.
    TFormHY_Card_List(QWidget* owner, TFormDM& dm, SqlFilter condition = {});
    ~TFormHY_Card_List() override;
    static TFormHY_Card_List* CreateFor(QWidget* owner, TFormDM& dm, const SqlFilter& condition);

    void LoadPage(int pageNo);
    void SearchChanged();    // the filter text or its field
    void PageSizeChanged();  // the page-size box
    void DeleteCard();
    bool Save();             // true when written
    void btWriteClick();
    void btExportClick();
    void btPrintClick();
    void btColumnsClick();

    int pageSize() const { return pageSize_; }
    int pageNo() const { return pageNo_; }
    int pageCount() const { return pageCount_; }
    int recordCount() const { return recordCount_; }
    RowSet& Rows() { return rows_; }

    QComboBox* Combo_Field;
    QLineEdit* Edit_Filter;
    QLineEdit* Edit_PageSize;
    QToolButton *btFirst, *btPrior, *btNext, *btLast, *btDelete;
    QLabel* Label_Pager;
    DataGrid* Grid;
    QPushButton *btSave, *btWrite, *btExport, *btPrint, *btColumns, *btExit;

    void done(int result) override;

private:
    SqlFilter where() const;

    TFormDM& dm_;
    RowSet rows_;
    std::unique_ptr<RowSetModel> model_;
    SqlFilter condition_, search_;
    int pageSize_ = 0, pageNo_ = 1, pageCount_ = 0, recordCount_ = 0;
    bool loading_ = false;
};

void RegisterCardListWindow();
