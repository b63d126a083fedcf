// 供货方品种管理: which medicines a supplier supplies (GSP_JYPZ), one row per supplier and medicine,
// with the supplier's staff member who deals in it (offered from the supplier staff kept in
// GSP_RYZZ) and who last maintained the row. Every code and text reaches SQL bound.
#pragma once

#include "GSP_RYZZForm.h"

class QComboBox;

namespace gsp {

const RegisterDescription& SupplierVarietiesRegister();

// The medicines a text names: code equal, and typed also barcode equal or pinyin, name or (with
// approvalNumber) approval number containing it; disabled ones too; by category and code.
void FindVarietyDrugs(db::Connection& c, const QString& text, bool typed, bool approvalNumber, RowSet& matches);

class TFormGSP_JYPZ_List : public TRegisterListForm {
    Q_OBJECT
public:
    TFormGSP_JYPZ_List(QWidget* owner, TFormDM& dm);

    void Edit_WLDWExit(bool typed = true);
    void btWLDWClick();
    void Edit_YPBMExit(bool typed = true);
    void btYPBMClick();
    void printList();

    QLineEdit* Edit_WLDW;
    QPushButton* btWLDW;
    QLabel* stWLDW;
    QLineEdit* Edit_YPBM;
    QPushButton* btYPBM;
    QLabel* stYPMC;
    TablePrintOptions printOptions;
};

class TFormGSP_JYPZ_Add : public TSupplierRecordForm {
    Q_OBJECT
public:
    TFormGSP_JYPZ_Add(QWidget* owner, TFormDM& dm, TRegisterListForm* list);

    void YPBMSetText(const QString& text, bool typed);
    void btChoiceClick();
    // The supplier's staff names into the box (the held name kept).
    void FillSupplierStaff();

    QComboBox* DBComboBox_GFRY;
    QLineEdit* DBEdit_BM;
    QPushButton* btChoice;
    QLineEdit* DBEdit_MC;

protected:
    bool checks() override;
    void beforeSave() override;
    void afterLoad() override;
    void afterSupplier() override;
};

void RegisterSupplierVarietyWindows();

}  // namespace gsp
