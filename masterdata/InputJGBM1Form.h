// Trace codes (追溯码) of one document line. TraceCodeEntry is the entry without a window, over the
// document's header values, its line and its JG_JGDTB row set (which the document window saves):
// while it is open the row set shows the line's codes only. TFormInputJGBM1 is the window of
// incoming lines (QCKCD, RKD, XTD): codes checked against the traceability platform's batch.
#pragma once

#include <QDialog>
#include <QStringList>
#include <QTime>
#include <QVariantMap>
#include <functional>

class DataGrid;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;
class RowSet;
class RowSetModel;
class TFormDM;

namespace masterdata {

// The platform's batch answer for a code: false when there was none (no enterprise id, an error,
// a time-out, an answer without the fields).
using TraceBatchLookup = std::function<bool(const QString& code, QString& batch, QString& made, QString& expires)>;
TraceBatchLookup PlatformBatchLookup();

class TraceCodeEntry {
public:
    enum class Direction { In, Out };
    static constexpr int kMinLength = 20;

    // header: ID, BMBM, DCBMBM, SH; line: NB, UID, YPBM, RKPH, SCPH, SCRQ, YXQZ. usedUids: the
    // UIDs the document's other lines carry. clock: the time a UID is drawn from.
    TraceCodeEntry(const TFormDM& dm, Direction direction, const QString& kind, const QVariantMap& header, QVariantMap& line,
                   RowSet& codes, const QStringList& usedUids = {}, std::function<QTime()> clock = {});

    bool viewing() const { return approved_; }
    const QString& uid() const { return uid_; }
    const QString& receiptBatch() const { return rkph_; }
    const QString& batch() const { return scph_; }
    const QString& made() const { return scrq_; }
    const QString& expires() const { return yxqz_; }
    int count() const;

    // A scanned code: the refusal's text, empty when taken. Incoming codes ask lookup for their
    // batch (none given: no lookup).
    QString scan(const QString& code, const TraceBatchLookup& lookup = {});
    // One code without the length rule or lookup: the refusal, empty when appended.
    QString addCode(const QString& code);
    // The memo's lines in order (blank ones skipped); the first refusal stops and keeps the memo,
    // else it is emptied.
    QString importLines(QString& memo);
    void removeAt(int row);
    void removeAll();
    // Writes the line (unapproved documents only) and shows every code again.
    void close();

private:
    const TFormDM& dm_;
    Direction direction_;
    QString kind_, id_, dept_;
    bool approved_ = false;
    QVariantMap& line_;
    RowSet& codes_;
    QString uid_, rkph_, scph_, scrq_, yxqz_;
    bool closed_ = false;
};

// The footer under the code column: "    共" + n + "记录".
QString TraceCountText(int n);

}  // namespace masterdata

// The shared look of the two trace-code windows: the grid of CODE, SJ, CZY with the count, the
// scan box, the navigator (first, prior, next, last, delete), "全部删除(&D)" and "确定(&O)"; viewing hides the editing.
class TTraceCodeWindow : public QDialog {
    Q_OBJECT
public:
    TTraceCodeWindow(QWidget* owner, TFormDM& dm, masterdata::TraceCodeEntry::Direction direction, const QString& kind,
                     const QVariantMap& header, QVariantMap& line, RowSet& codes, const QStringList& usedUids);
    ~TTraceCodeWindow() override;

    masterdata::TraceCodeEntry& entry() { return entry_; }
    // Enter in the scan box.
    void ScanEntered();
    void DeleteCurrent();
    // The navigator's moves over the line's codes.
    void MoveTo(int row);
    void btDeleteAllClick();
    int currentRow() const;

    DataGrid* DBGridEh1;
    QLineEdit* Edit_DrugCode;
    QPushButton* nvFirst;
    QPushButton* nvPrior;
    QPushButton* nvNext;
    QPushButton* nvLast;
    QPushButton* nvDelete;
    QPushButton* btDeleteAll;
    QPushButton* btOK;
    QLabel* lbCount;
    QWidget* Panel_Right;

protected:
    // The scan's lookup (incoming windows ask the platform).
    virtual masterdata::TraceBatchLookup lookup() const { return {}; }
    void showCount();
    void done(int result) override;
    void keyPressEvent(QKeyEvent* event) override;

    masterdata::TraceCodeEntry entry_;
    RowSetModel* model_;
};

class TFormInputJGBM1 : public TTraceCodeWindow {
    Q_OBJECT
public:
    // kind: QCKCD, RKD or XTD; business: "PurchaseWareHouseIn" or "ReturnWareHouseIn" (kept only).
    TFormInputJGBM1(QWidget* owner, TFormDM& dm, const QVariantMap& header, QVariantMap& line, RowSet& codes,
                    const QString& kind, const QString& business, const QStringList& usedUids = {});

    void BitBtn1Click();

    QPlainTextEdit* Memo_Code;
    QPushButton* BitBtn1;
    QString Business;
    // The platform lookup (tests may put their own).
    masterdata::TraceBatchLookup batchLookup;

protected:
    masterdata::TraceBatchLookup lookup() const override { return batchLookup; }
    void keyPressEvent(QKeyEvent* event) override;
};
