// The stop-sale notice (药品停售通知单) and its twin, the release notice (药品解除停售通知单): one
// header-only numbered document naming a department, a medicine and a production batch. Approving
// a stop-sale notice flags every stock row of that batch in the department's stock as stopped
// (KC_KCDTB.ZT = 1), which the delivery note, the till and the transfer refuse; approving a
// release notice clears the flag; unapproving either writes the opposite. The last approval or
// unapproval of any notice decides the flag.
//
// What it promises: every value reaches SQL bound (typed medicine and batch texts, the escaped
// like-patterns of the search); an approval or unapproval is one transaction whose first statement
// is the claim of the notice's flag, so of two workstations one wins and the other is told; then
// the batch's stock rows are held in the one lock order of the stock postings (header first, then
// stock rows) and written; a failure leaves notice and stock rows as they were. A notice with an
// empty batch (a medicine not kept by batch) reaches the rows whose batch is empty.
#pragma once

#include "GspDocument.h"
#include "GspDocumentForm.h"
#include "RegisterFrame.h"  // RegisterDescription

#include <QStringList>

#include <memory>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class TFormDM;

namespace gsp {

class TRegisterListForm;

struct NoticeDescription {
    GspDocumentDescription document;  // kind "TSTZD", header GSP_TSTZD, no lines
    QString code;                     // "TSTZ": TFormGSP_TSTZ_List and TFormGSP_TSTZ_Add
    QString listCaption;              // "药品停售通知"
    QString medicineLabel;            // "停售药品"
    bool withReason = false;          // the reason box (TSYY) and its check
    int flagOnApproval = 1;           // ZT the approval writes; the unapproval writes the other
    bool offersStopped = false;       // the batch list: stopped batches (release), else free ones

    QString listClass() const { return QStringLiteral("TFormGSP_") + code + QStringLiteral("_List"); }
    QString editClass() const { return QStringLiteral("TFormGSP_") + code + QStringLiteral("_Add"); }
};

const NoticeDescription& StopSaleNotice();
const NoticeDescription& ReleaseNotice();
// The family A list of the notices (joined with BM_YP, by RQ and ID, clinic sections included, no
// print; 删除 and 导出 ask for the kind's rights first).
RegisterDescription NoticeListDescription(const NoticeDescription& n);

// The rows a notice's approval reaches: its number, the stock department, medicine and batch.
struct NoticeTarget {
    QString number, stockDept, medicine, batch;
};
// The approval (true) or unapproval of the stored notice in one transaction on c: the claim of its
// SH (SHR := operatorName) as the first statement, then ZT on every stock row of the target, in
// any warehouse and receipt batch and whatever its quantity, in one statement that holds them in
// the stock postings' order. Empty on success; "单据已被其他用户修改或删除。" when the claim found the
// notice in another state (nothing written). Throws db::DbError after the rollback.
QString ApproveNoticeRows(db::Connection& c, const NoticeDescription& d, const NoticeTarget& target, bool approve,
                          const QString& operatorName);

// A refusal of CheckHeader: the message and the column whose box takes the focus.
struct NoticeRefusal {
    QString message;
    QString column;
    bool isEmpty() const { return message.isEmpty(); }
};

// The GUI-free notice the edit window stands on.
class Notice {
public:
    Notice(TFormDM& dm, const NoticeDescription& d);
    // Over a document held elsewhere (the edit window's), made on d.document.
    Notice(TFormDM& dm, const NoticeDescription& d, GspDocument& document);

    const NoticeDescription& description() const { return d_; }
    GspDocument& document() { return doc_; }
    const GspDocument& document() const { return doc_; }
    // The stored notice of the number, or a new one (the operator's department, maker and handler).
    void Load(const QString& number);
    bool isOpen() const { return doc_.isOpen(); }
    bool approved() const { return doc_.approved(); }
    QVariant value(const db::Name& column) const { return doc_.value(column); }
    void setValue(const db::Name& column, const QVariant& v) { doc_.setValue(column, v); }

    // The department whose stock rows the notice reaches: the notice's department, or its parent
    // for a clinic section. Worked out again from BMBM.
    QString StockDept() const { return stockDept_; }
    void ResolveStockDept();
    // A department chosen: its code and plain name (an unapproved notice only), then StockDept.
    void ChangeDepartment(const QString& code, const QString& name);

    // The enabled medicines the text names (typed: barcode or code equal, pinyin or approval
    // number containing it; picked: the code), by category then code; without ALLOW_FKC only those
    // with available stock in StockDept.
    void FindMedicines(const QString& text, bool typed, RowSet& matches) const;
    // The chosen medicine into the notice, then the batches offered for it: the first one's
    // batch, dates, supplier and quantity into the notice (emptied when there is none). The
    // batches of the list, one per stock row with a batch.
    QStringList TakeMedicine(const RowSet& matches, int row);
    QStringList OfferedBatches();
    // A batch typed or chosen: looked up in StockDept whatever its flag.
    void TakeBatch(const QString& batch);

    // The checks before a save, in order; empty: the save may go on.
    NoticeRefusal CheckHeader() const;
    // Writes the notice (RQ := date) in one transaction; a new one's number is stored with it.
    // Throws db::DbError after the rollback.
    void Save(const QDate& date);
    // ApproveNoticeRows on the notice as held (StockDept, its medicine and batch); the held SH and
    // SHR follow once it committed, and stay as they were after a refusal or an error.
    QString ApproveNotice(bool approve);

private:
    TFormDM& dm_;
    const NoticeDescription& d_;
    std::unique_ptr<GspDocument> own_;
    GspDocument& doc_;
    QString stockDept_;
};

// The edit window, TFormGSP_TSTZ_Add / TFormGSP_JTTZ_Add by its description: the header-only
// document frame with the notice's medicine, batch and reason fields; its approval writes the
// batch's stock rows (ApproveNoticeRows).
class TFormGSP_Notice_Add : public TGspDocumentForm {
    Q_OBJECT
public:
    // list: the list whose current row is edited (and stepped through), or nullptr for a new one.
    TFormGSP_Notice_Add(QWidget* owner, TFormDM& dm, const NoticeDescription& d, TRegisterListForm* list);
    ~TFormGSP_Notice_Add() override;

    Notice& notice() { return notice_; }
    void ApplyApprovalState() override;
    void DBEdit_CBChange();
    // A medicine text: typed into the medicine box (typed) or a picked code.
    void SQL_ZBYPBMSetText(const QString& text, bool typed);
    void SQL_ZBSCPHSetText(const QString& text);
    void btTSClick();
    bool CheckHeader() override;
    // The approval or unapproval with its messages; true when it went through.
    bool ApproveNotice(bool approve) { return ApproveDocument(approve); }

    QDateEdit* DateTimePicker_RQ;  // the frame's date box
    QLineEdit* DBEdit0;            // BMMC: the frame's name box
    QLineEdit* DBEdit_BM;          // YPBM
    QPushButton* btTS;
    QLineEdit* DBEdit_YPMC;
    QLineEdit* DBEdit_YPGG;
    QLineEdit* DBEdit_JXMC;
    QLineEdit* DBEdit_JLDW;
    QLineEdit* DBEdit_SCCJ;
    QLineEdit* DBEdit_YXQZ;
    QLineEdit* DBEdit_SL;
    QLineEdit* DBEdit_ZDR;
    QLineEdit* DBEdit_SHR;
    QComboBox* DBComboBox_PH;
    QComboBox* DBComboBox_TSYY = nullptr;  // the stop-sale notice only
    QLineEdit* DBEdit_BZ;
    QLineEdit* DBEdit_CB;  // hidden

protected:
    void loadDocument(const QString& number) override;
    void showHeader() override;
    void departmentChanged(const QString& code, const QString& name) override;
    void takePendingEdits() override;
    QString applyApproval(bool approve) override;

private:
    void showBatches(const QStringList& batches);
    void focusColumn(const QString& column);
    bool batchEditable() const;

    const NoticeDescription& d_;
    Notice notice_;
    bool busy_ = false;  // a lookup's message boxes move the focus: no second lookup meanwhile
};

// The notices' list windows (TFormGSP_TSTZ_List, TFormGSP_JTTZ_List) into the window registry.
void RegisterNoticeWindows();

}  // namespace gsp
