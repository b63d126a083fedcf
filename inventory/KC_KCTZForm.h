// The stock-row editor (库存调整): the stock rows of one medicine in one warehouse of a department
// (one production batch when given) corrected by hand, without a document: quantities, average
// cost, value, shelf location and expiry, the available quantity and the value kept in step while
// typing, deletions by the navigator.
//
// Promises: it opens only for an operator with the other right KCTZ who may see costs (told
// otherwise); a save is one transaction that first holds the medicine's rows of the warehouse
// through the stock posting's locker, writes one GG_LOG entry per changed or deleted row (values
// before and after) and the rows' edits and deletions, all or nothing: a row another user changed
// meanwhile fails the whole save with the row set's message, the edits kept. The expiry picker
// shows the current row's expiry and writes only into that row.
#pragma once

#include <QDialog>
#include <QStringList>
#include <memory>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolBar;
class RowSet;
class TFormDM;

namespace db {
class Connection;
}

namespace inventory {

// Without a window: the rows of the key, the recalculation after a field changed and the save.
struct StockRowKey {
    QString BMBM, CKBM, YPBM;
    QString SCPH;  // empty: every batch
};
// Reads the rows of the key (KC_KCDTB, writable) in batch order.
void OpenStockRows(RowSet& rows, const StockRowKey& key);
// After 'field' of the row changed: KYSL from KCSL, YDSL, JCSL, JRSL; KCJE from KCSL × CBJJ
// (rounded, "库存金额"); a typed KCJE changes nothing else.
void RecalculateStockRow(RowSet& rows, int row, const QString& field, QWidget* owner);
// The message line: the rule, or the warning of several rows.
QString StockRowsMessage(int rowCount);
// "KCSL 10→15, KCJE 20→30" of a row's changed columns; empty when unchanged.
QString StockRowChanges(const RowSet& rows, int row);
// The log text of a row: "库存调整[部门][仓库][药品][生产批号/入库批号]" + what.
QString StockRowLogText(const RowSet& rows, int row, const QString& what);
// The save: one transaction, the rows held first, the log lines (inserted in it), then the rows'
// pending changes. Throws db::DbError (ConcurrentChange …); everything is then rolled back and
// the edits stay pending.
void SaveStockRows(TFormDM& dm, RowSet& rows, const StockRowKey& key, const QStringList& logLines);

class TFormKC_KCTZ : public QDialog {
    Q_OBJECT
public:
    // Null when the operator lacks KCTZ or may not see costs (after the message).
    static TFormKC_KCTZ* CreateFor(QWidget* owner, TFormDM& dm, const QString& deptCode, const QString& deptName,
                                   const QString& warehouseCode, const QString& warehouseName, const QString& YPBM,
                                   const QString& drugName, const QString& batch);
    ~TFormKC_KCTZ() override;

    RowSet& rows() { return *rows_; }
    int currentRow() const { return current_; }
    void setCurrentRow(int row);
    // A typed field text taken as its editor's editing finished does (SetDecimalFieldText, then
    // the recalculation); false when refused.
    bool FieldEntered(const QString& field, const QString& text);
    void navDeleteClick();
    void BitBtn1Click();  // 保存(&S)
    void BitBtn2Click();  // 退出(&E)

    QLineEdit* DBEdit1;  // SCPH
    QLineEdit* DBEdit2;  // KCSL
    QLineEdit* DBEdit3;  // YDSL
    QLineEdit* DBEdit4;  // JCSL
    QLineEdit* DBEdit5;  // JRSL
    QLineEdit* DBEdit6;  // KYSL
    QLineEdit* DBEdit7;  // CBJJ
    QLineEdit* DBEdit8;  // KCJE
    QLineEdit* DBEdit9;  // HWBH
    QLabel* lbYXQZ;
    QDateEdit* DateTimePicker_RQ;
    QLabel* lbMessage;
    QToolBar* navigator;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    TFormKC_KCTZ(QWidget* owner, TFormDM& dm, const StockRowKey& key, const QString& caption);
    void showRow();
    void rowCheck();
    QLineEdit* editOf(const QString& field) const;

    TFormDM& dm_;
    StockRowKey key_;
    std::unique_ptr<RowSet> rows_;
    int current_ = -1;
    bool showing_ = false;
    QStringList deletedLog_;  // the rows deleted since the last save, as logged
};

}  // namespace inventory
