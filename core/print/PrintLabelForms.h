// The barcode-label window "药品条码打印" (TFormPrintTM, menu FZ_PrintTM) and its twin, the
// price-tag window "药品价签打印" (TFormPrintJQ, menu FZ_PrintJQ), on one frame: the operator's list
// of medicines (YP_TMDY / YP_JQDY, GUI-free in docs/PrintLists), filled by code, from the stock of
// a department or from a stock-in, printed SL times per row with the format YPTM / YPJQ. Labels:
// barcodes typed into a row reach the medicine at once, and 生成[&G] gives the list's medicines
// the shop's own EAN-13 barcodes. Tags never touch barcodes; they take scans in Edit_TM.
#pragma once

#include "db/RowSet.h"
#include "ui/ChildForm.h"

#include <QList>

class DataGrid;
class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QToolBar;
namespace report {
struct ReportTemplate;
}
class RowSetModel;
class TFormDM;

class TPrintListForm : public TChildForm {
    Q_OBJECT
public:

    // True when stored; silent: no success notice.
    bool SaveList(bool silent);
    void tbDeleteClick();
    // Saves silently, then prints SL labels of each row with the format YPTM ("打印完成！" after a
    // print without preview); false when nothing printed.
    bool tbPrintClick();
    void tbGenerateClick();
    void btGenerateClick();  // 根据条件从库存中提取药品
    void btReferenceClick(); // 从[采购入库单]中提取药品
    // A medicine code typed into (or picked for) a row: the row filled from the medicine; false
    // when nothing was found (or the match list was cancelled).
    bool FillRow(int row, const QString& text, bool byCode);
    // A barcode typed into a row: written to the medicine at once, then kept in the row.
    bool TakeBarcode(int row, const QString& barcode);
    QString Department() const;
    int currentRow() const;
    // The hot keys' commands: 402 picker, 404 picture, 409 search, 801 delete the current row
    // (not while the list stands at its beginning: just opened, jumped to its first row, or moved
    // before it).
    void HotKey(int command);
    // The medicine picker: each chosen code fills the current row, then rows appended.
    void PickMedicines();
    bool AtBeginning() const { return bof_; }
    // Tags: a medicine added by mode (1 picker, 2 typed code, 3 scanned barcode, 4 an extra
    // barcode's medicine code); scans fill an empty current row, else a new one.
    bool AddDrug(const QString& text, int mode);
    // Enter in the scanning box.
    void Edit_TMReturn();

    QToolBar* ToolBar1;
    QAction *tbSave, *tbDelete, *tbPrint, *tbPrintFormat, *tbGenerate, *tbSZBL, *tbHotKey, *tbExit;
    QComboBox* DBLookupComboboxEh_BM;
    QComboBox* DBLookupComboboxEh_LB;
    QCheckBox* CheckBox1;
    QPushButton *btGenerate, *btReference;
    QList<QPushButton*> DBNavigator1;  // 首行 上行 下行 尾行 插入 删除
    DataGrid* DBGridEh1;
    QLineEdit* Edit_TM = nullptr;      // tags only
    QLineEdit* DBEdit_YPMC = nullptr;  // tags only
    RowSet SQL_TMDY;  // the list (YP_TMDY or YP_JQDY)

protected:
    TPrintListForm(QWidget* owner, TFormDM& dm, bool tags);

    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Drops from the buffer the labels whose barcode the format cannot draw, after naming them
    // and asking (false: print nothing).
    bool keepEncodable(const report::ReportTemplate& format, RowSet& buffer);
    void append(const QVariantMap& medicine, const QVariant& quantity);
    void fill(int row, const QVariantMap& medicine, const QVariant& quantity);
    void shown();
    // After a typed text found nothing (or its match list was cancelled): back to its code cell.
    void backToCodeCell(int row);
    int codeColumn() const;

    const bool tags_;
    const QString format_;
    TFormDM& dm_;
    RowSet departments_, categories_;
    RowSetModel* model_ = nullptr;
    bool bof_ = true;
};

class TFormPrintTM : public TPrintListForm {
    Q_OBJECT
public:
    TFormPrintTM(QWidget* owner, TFormDM& dm) : TPrintListForm(owner, dm, false) {}
};

class TFormPrintJQ : public TPrintListForm {
    Q_OBJECT
public:
    TFormPrintJQ(QWidget* owner, TFormDM& dm) : TPrintListForm(owner, dm, true) {}
};

void RegisterPrintLabelWindows();
