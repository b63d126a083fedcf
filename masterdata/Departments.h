// Departments (BM_BM): the head office, the stores, their clinic sections and the online shops,
// as one category tree whose types depend on the parent. Warehouses and employees hang below them.
#pragma once

#include "CodeTableForm.h"

class QLineEdit;
class QPlainTextEdit;

namespace masterdata {

// LX of a department: "*" for the root, empty when the code is unknown.
QString DepartmentType(db::Connection& c, const QString& code);
// What BM_BM adds to the category frame: the new row's type, the type rules by parent, the
// deletion's child check, and the closed list below a clinic section.
CodeTableDescription DepartmentDescription();
CodeTableHooks DepartmentHooks(CodeTable& table);
// An item window of rows filed by BMBM under the enabled departments the operator may see
// (warehouses, staff): codes are the department's code and "01" on; and the list's condition,
// the operator's departments.
CodeTableDescription DepartmentItemsDescription(const TFormDM& dm, const db::Name& table, const QString& caption,
                                                const QString& componentName);
SqlFilter PermittedDepartmentItems(const TFormDM& dm);

}  // namespace masterdata

class TFormZL_BM : public masterdata::TCodeTableForm {
    Q_OBJECT
public:
    TFormZL_BM(QWidget* owner, TFormDM& dm);

    // Not for "admin": the price increase and the outside codes hidden whatever the layout says.
    void AdjustGridForOperator();
    void btChoiceJyfwClick();
    void btChoiceLbClick();
    void btUploadClick();
    void btUpdateClick();

    QPushButton* btChoiceJyfw;
    QPushButton* btChoiceLb;
    QPushButton* btUpload;
    QPushButton* btUpdate;
    // The "GSP属性" page: the current row's licence and quality columns.
    QHash<QString, QLineEdit*> gspEdits;
    QPlainTextEdit* edJYFW;

protected:
    void layoutChanged() override;
    void currentMoved(int row) override;

private:
    void sendToNationalPlatform(bool change);
    bool showing_ = false;
};
