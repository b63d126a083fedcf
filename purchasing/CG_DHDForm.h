// The purchase order window "采购订货单" (kind DHD over DHD_ZB, DHD_MX and the settlement line
// DHD_JS) on the purchase frame: the supplier's contact, contract, arrival place and delivery
// date, the prepayment with its settlement method, the supplier's balances, pricing by the
// supplier's last price, the medicine search with the department's available stock, the four
// proposal generators of 智能订货 (OrderProposals.h) taken as lines, and a review
// mode for the approval centre (CreateForCheck: a read-only view without tab, hot keys or close
// question). The rules without window are in PurchaseOrder.h.
#pragma once

#include "PurchaseFrame.h"
#include "PurchaseKinds.h"

#include <QSet>
#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
class DataGrid;
class RowSetModel;

namespace purchasing {

class TFormCG_DHD : public TPurchaseDocumentForm {
    Q_OBJECT
public:
    TFormCG_DHD(QWidget* owner, TFormDM& dm, bool asTab = true);
    ~TFormCG_DHD() override;
    // The approval centre's review window of one order, loaded at once; shown modally and freed
    // by the caller.
    static TFormCG_DHD* CreateForCheck(QWidget* owner, TFormDM& dm, const QString& id);

    void btOKClick() override;
    void btNotOKClick() override;
    void btTSClick() override;
    bool RunCommand(int command) override;
    void SettlementMethodChosen();
    void PrepaymentEntered();
    // The last-price box ticked or cleared: the current supplier entered again.
    void CheckBoxDJClick();
    void btJSLCClick();
    void btPZClick();
    void ShowPartnerBalances();
    // 参考[&K]: an approved order, replenishment request or transfer chosen in the reference
    // picker, its lines appended (the empty current line first) on an open, unapproved order
    // with a department; the totals once, nothing saved.
    void PopupMenu1Click(QAction* item);
    // 导入[&I]: the sheet's rows appended through the import dialog (key "DHD"), then every line
    // completed from its medicine; nothing when no row came.
    void tbImportClick();
    // The side panel for the current line's medicine (nothing for a line without one; the same
    // medicine is read again only when forced): its history when 显示历史采购记录 is ticked, its
    // available stock and its sales of the days box's last days, per stock department when
    // 分部门显示库存数量与销售数量 is ticked.
    void RefreshSidePanel(bool force);
    int SidePanelReads = 0;  // how often the panel was read
    // 标注上游企业库存信息: the wholesaler's stock of every line's medicine into its KCSL, last to
    // first (-1 without a wholesaler code); from then on lines with 0 are red and below 0 blue. A
    // failed call leaves the line's KCSL and colour alone and is named once.
    void btRemarkClick();
    // 向上游企业提交订货信息: an approved order sent to the wholesaler; nothing otherwise.
    void btCommitClick();
    bool StockMarked = false;  // the wholesaler's stock was fetched in this window
    // A generator of the 智能订货 menu on an open, unapproved order with a department: shown
    // modally for the stock department and the supplier; after OK its rows become lines.
    void MenuItemProposalClick(QAction* item);
    // The export's title: the company, the caption and the supplier.
    QString exportTitle() const override;

    RowSet& settlementLines() { return doc_->side(0); }
    RowSet& methods() { return *methods_; }

    bool ReviewMode = false;
    QString DefaultArrivalPlace;
    // A wholesaler service address is configured.
    bool SkServerAvailable = false;
    // The wholesaler functions of the two buttons (enabled with an address; nothing while unset).
    std::function<void()> MarkUpstreamStock;
    std::function<void()> SubmitUpstreamOrder;

    QLineEdit* Edit_LXR;
    QLineEdit* Edit_LXDH;
    QLineEdit* Edit_HTH;
    QLineEdit* Edit_DHDD;
    QDateEdit* DateJHRQ;
    QDate shownJHRQ_;  // the delivery date as the document was shown
    QComboBox* cbJSFS;
    QLineEdit* Edit_YJS;
    QLineEdit* Edit_ZHJ;
    QCheckBox* CheckBox_ZZ;
    QLabel* stYUFYE;
    QLabel* stYINFYE;
    QLabel* stYINSYE;
    QPushButton* btJSLC;
    QPushButton* btPZ;
    QPushButton* btSkStock;
    QPushButton* btSkSubmit;
    QCheckBox* CheckBox_DJ;
    QCheckBox* CheckBox_CGJL;
    QCheckBox* CheckBox_KCSL;
    QLineEdit* Edit_Days1;
    QWidget* PanelRight;
    DataGrid* DBGridEh_CGJL;  // "采购记录"
    QLineEdit* Edit_KCSL;     // "当前库存数量："
    QLineEdit* Edit_XSSL;     // "近 … 天销售数量："
    QWidget* bottomPanel;
    QAction* tbImport;
    QMenu* PopupMenu1;
    QAction* PopupMenu1_DHD;
    QAction* PopupMenu1_BHD;
    QAction* PopupMenu1_DBD;
    QToolButton* tbZNDH;
    QMenu* PopupMenu2;
    QAction* MenuItem_BHSL;
    QAction* MenuItem_Model;
    QAction* MenuItem_Sales;
    QAction* MenuItem_Stocks;

protected:
    bool supplierTyped(const QString& typed) override;
    void documentLoaded(GoodsDocument::LoadResult result) override;
    void writeHeader() override;
    void refreshControls() override;
    void refreshFooters() override;
    void closeEvent(QCloseEvent* event) override;
    void documentSaved() override;
    void approvalChanged(bool approved) override;
    void focusHeaderField(const QString& column) override;

private:
    TFormCG_DHD(QWidget* owner, TFormDM& dm, const QString& reviewId);
    void build();
    void buildSidePanel();
    void showHistory();
    // An open, unapproved order with a department (else the box gets the focus), its header written.
    bool fillStarts();
    // After a supplier was entered: contact, balances, the lines repriced when the box is ticked.
    void supplierEntered();
    // The supplier's row read again and its balances shown; the lines keep their prices.
    void showSupplier();
    void orderLine(int row, const RowSet& drug, int drugRow);
    void showMatches(RowSet& matches);
    void repriceLines();
    void showOrderHeader();
    void readOptions();
    void writeOptions();
    // A save went through: the arrival place of the saved order becomes the default.
    void noteSaved();

    std::unique_ptr<RowSet> methods_;   // SQL_BM_JSFS
    std::unique_ptr<RowSet> supplier_;  // SQL_BM_WLDW
    std::unique_ptr<RowSet> history_;   // SQL_CGJL
    RowSetModel* historyModel_ = nullptr;
    QString shownCode_;
    QSet<QString> unknownStock_;  // lines (XH) whose wholesaler stock could not be had
    bool hideCost_ = false;
    bool closing_ = false;
};

}  // namespace purchasing
