// "记账凭证模板管理": the voucher templates (left) and the lines of the current one (right), kept
// in memory until 保存[&S] writes them in one transaction (vouchers/VoucherTemplates.h). A new
// template takes the next code after the last one; a code already stored is refused. A deleted
// template, header and lines, goes only with that save. Leaving a template whose lines were
// edited, or the dialog with anything unsaved, asks first.
#pragma once

#include "db/RowSet.h"

#include <QDialog>

#include <functional>

class DataGrid;
class QPushButton;
class TFormDM;

class TFormZW_JzpzMB : public QDialog {
    Q_OBJECT
public:
    TFormZW_JzpzMB(QWidget* owner, TFormDM& dm);
    ~TFormZW_JzpzMB() override;

    RowSet& templates() { return templates_; }
    RowSet& lines() { return lines_; }
    DataGrid& templateGrid() { return *DBGridEh1; }
    DataGrid& lineGrid() { return *DBGridEh2; }
    // The template whose lines are shown (-1: none).
    int shownTemplate() const;
    // Makes the template current (its lines shown); false when the user kept the lines shown.
    bool setCurrentTemplate(int row);

    bool tbSaveClick();
    void tbAddClick();
    void tbDeleteClick();
    // The account picker for the line (mode "1"; the item kind it returns is ignored).
    void ShowKM(int row);
    void navInsertClick();
    void navDeleteClick();

    QString LastCode;
    QPushButton* tbSave;
    QPushButton* tbAdd;
    QPushButton* tbDelete;
    QPushButton* tbExit;
    QPushButton* nvFirst;
    QPushButton* nvPrior;
    QPushButton* nvNext;
    QPushButton* nvLast;
    QPushButton* nvInsert;
    QPushButton* nvDelete;
    DataGrid* DBGridEh1;
    DataGrid* DBGridEh2;

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Runs a handler's part; an error it meets is told in a box and the dialog goes on (false).
    bool guarded(const std::function<void()>& run);
    bool templateEntered(int row, const QString& field, const QVariant& value);
    bool lineEntered(int row, const QString& field, const QVariant& value);
    void showLines(int row);
    void templateRowChanged(int row);
    void lineColumnLeft(const QModelIndex& current, const QModelIndex& previous);
    void setCurrentLine(int row, const QString& field = {});
    int currentLine() const;
    void refreshLines();
    bool pending() const;

    TFormDM& dm_;
    RowSet templates_;
    RowSet lines_;
    RowSet accounts_;
    RowSetModel* templateModel_;
    RowSetModel* lineModel_;
    QStringList deleted_;           // the stored codes of the templates deleted since the last save
    quint64 shownSerial_ = 0;       // the template whose lines are shown
    bool hasShown_ = false;
    bool switching_ = false;
    bool picking_ = false;
    bool closing_ = false;
};
