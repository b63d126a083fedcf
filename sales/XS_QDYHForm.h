// 店长签单优惠: a store manager re-prices a saved, unapproved delivery note and signs the change
// with a password. The stored note is edited in memory; nothing reaches the database before the
// sign-off, which writes the signer, the header and the lines in one transaction whose first
// statement claims the note still unapproved, so a note approved meanwhile is never re-priced.
#pragma once

#include "db/RowSet.h"
#include "docs/LineAmounts.h"

#include <QDialog>

class DataGrid;
class QLineEdit;
class QPushButton;
class TFormDM;

namespace sales {

class ManagerSignOff {
public:
    ManagerSignOff(db::Connection& connection, LineSettings settings);

    // The note's header and its lines in XH order, as stored.
    void open(const QString& noteId);
    RowSet& header() { return header_; }
    RowSet& lines() { return lines_; }
    const RowSet& lines() const { return lines_; }

    // The price fields whose edit recomputes the line.
    static bool IsPriceField(const QString& field);
    // A price field of the line was edited: the line recomputed from it (CalcSaleLine, doses 0).
    // True when the guard let it run, so the caller refreshes the totals.
    bool lineFieldChanged(int row, const QString& field, QWidget* owner);
    // The whole-document discount: ZK := discount on the DZ "T" lines, every line re-priced from
    // its list price ("ZK_XS"). False (nothing touched) without lines.
    bool documentDiscountChanged(double discount, QWidget* owner);

    struct Totals {
        double SL = 0, JE = 0, SE = 0, HJ = 0;
    };
    Totals totals() const;

    // Empty when the signer's own other rights hold SJTZ; otherwise the refusal naming the right.
    QString signerRefusal(const QString& signerCode) const;

    struct Result {
        bool saved = false;
        bool stateChanged = false;  // approved or deleted meanwhile: nothing written
        QString reason;             // the database's error
    };
    // QDR := signer, then the pending header and line edits, all or nothing. On failure the edits
    // stay pending as they were.
    Result signOff(const QString& signerName);

    bool calcEnabled = true;

private:
    db::Connection& c_;
    LineSettings settings_;
    RowSet header_;
    RowSet lines_;
};

}  // namespace sales

class TFormXS_QDYH : public QDialog {
    Q_OBJECT
public:
    // The note by its number and the department whose manager signs.
    TFormXS_QDYH(QWidget* owner, TFormDM& dm, const QString& noteId, const QString& deptCode);
    ~TFormXS_QDYH() override;

    sales::ManagerSignOff& signOff() { return core_; }
    void btSignClick();
    void ZDZKChange();
    void CalcTotal();

    QPushButton* btSign;
    QPushButton* tbBL;
    QPushButton* btExit;
    QPushButton* nvFirst;
    QPushButton* nvPrior;
    QPushButton* nvNext;
    QPushButton* nvLast;
    QLineEdit* Edit_ZDZK;
    DataGrid* DBGridEh1;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showDiscount();
    void moveTo(int row);
    int currentRow() const;

    TFormDM& dm_;
    sales::ManagerSignOff core_;
    QString dept_;
    QString signerCode_;
    QString signerName_;
    RowSetModel* model_ = nullptr;
    bool inEdit_ = false;
};
