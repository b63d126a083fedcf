// The batch picker: one medicine's stock batches of a department (its own query), or the
// caller's candidate batches (data-set mode), coloured by how near they are to expiry; sales
// refuse stopped and expired batches.
#pragma once

#include "db/RowSet.h"

#include <QDateTime>
#include <QDialog>
#include <memory>

class DataGrid;
class TFormDM;

class TFormChoiceSCPH : public QDialog {
    Q_OBJECT
public:
    // Own query: the medicine's batches with available stock.
    TFormChoiceSCPH(QWidget* owner, TFormDM& dm, const QString& deptCode, const QString& warehouseCode,
                    const QString& drugCode, const QString& docKind, const QDateTime& docDate, bool showQuantity);
    // The caller's batches, starting on row 'row'.
    TFormChoiceSCPH(QWidget* owner, TFormDM& dm, RowSet& batches, int row, const QString& docKind,
                    const QDateTime& docDate, bool showQuantity);

    void Choose();
    int currentRow() const;
    void setCurrentRow(int row);
    RowSet& rows() { return *rows_; }

    // The chosen batch.
    QString SCPH, RKPH, SCRQ, YXQZ, CKBM, CKMC, HWBH, DWBM, DWMC;
    double KYSL = 0, CBJJ = 0;

    DataGrid* DBGridEh1;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build(bool showQuantity);

    TFormDM& dm_;
    std::unique_ptr<RowSet> own_;
    RowSet* rows_;
    QString drug_;
    QString docKind_;
    QDate docDate_;
};
