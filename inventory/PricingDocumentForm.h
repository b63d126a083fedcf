// The frame the two pricing windows share, the price adjustment (调价单) and the promotion
// (促销单): the goods document frame with the department (its stock department StockDept holds
// the price list), the employee of "定价岗" (emptied by a department change), the note, maker and
// approver, the bar-code box, and lines of the catalogue alone: a medicine's eight sale prices as
// old and new (equal until changed), filled from the picker, a typed code, a scan, or a whole
// category ("提取[&T]"), and the new prices generated from the last purchase price ("执行[&R]").
// Saving and the claim are the frame's; the kind's posting is in PricingDocuments.h.
#pragma once

#include "GoodsDocumentForm.h"

#include <QList>
#include <QVariant>
#include <memory>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace inventory {

class TPricingDocumentForm : public TGoodsDocumentForm {
    Q_OBJECT
public:
    // allDepartments: the department list starts with "%" "全部".
    TPricingDocumentForm(QWidget* owner, TFormDM& dm, const QString& objectName, const DocumentKindDecl& declaration,
                         bool allDepartments, bool asTab);
    ~TPricingDocumentForm() override;

    // The department whose price list the document reads (a clinic section's parent; "%": all).
    QString StockDept;

    // Looks the medicine up in the catalogue and fills a line: modes 1 (picked) and 2 (typed) the
    // current line, 3 and 4 (scanned) the current line when it has no medicine, else an appended one.
    bool LookupDrug(const QString& code, int mode);
    // The medicine column's button (command 402): the catalogue picker, each code on a line.
    void PickMedicinesClick();
    void Edit_CodebarKeyPress();
    // "提取[&T]": every enabled, discountable medicine of the chosen category and below, appended.
    void BitBtn1Click();
    // "执行[&R]": the chosen price of every line := JJ × (p / 100 + 1).
    void BitBtn2Click();
    void DepartmentChosen();
    void EmployeeChosen();
    bool RunCommand(int command) override;

    QComboBox* DBLookupComboboxEh_BM;
    QLineEdit* DBEdit1;  // BMMC
    QComboBox* DBLookupComboboxEh_JBR;
    QLineEdit* DBEdit2;  // JBRMC
    QPlainTextEdit* DBMemo_BZ;
    QLineEdit* Edit_Codebar;
    QLineEdit* DBEdit_YPMC;
    QComboBox* DBLookupComboboxEh_LB;
    QPushButton* BitBtn1;
    QComboBox* ComboBox_ZK;
    QLineEdit* Edit_ZK;
    QPushButton* BitBtn2;

protected:
    // The eight prices a line of the medicine starts with (SalePriceKinds' order), given the
    // catalogue's; the kind may take the department's list instead.
    virtual QList<QVariant> startingPrices(const QString& drug, const QList<QVariant>& catalogue);
    // The department's price row of the medicine in StockDept's list, when it has one.
    bool departmentPrices(const QString& drug, QList<QVariant>& prices);

    bool lookUpMedicine(int row, const QString& code, MedicineLookup lookup, bool fromCell) override;
    void documentLoaded(GoodsDocument::LoadResult result) override;
    void writeHeader() override;
    QString stockDepartment() const override;
    QString pictureDepartment() const override;
    QString exportTitle() const override;
    bool lineTextEntered(int row, const QString& field, const QVariant& value) override;
    void lineFieldChanged(int row, const QString& field) override;
    void focusHeaderField(const QString& column) override;
    void refreshControls() override;
    // The first header row free for the kind's own controls.
    int kindRow() const { return 4; }

private:
    void showHeader();
    void departmentChanged(bool chosen);
    void fillLine(int row, const RowSet& drugs, int d);
    std::unique_ptr<RowSet> departments_;
    std::unique_ptr<RowSet> employees_;
    std::unique_ptr<RowSet> categories_;
};

}  // namespace inventory
