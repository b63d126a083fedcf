// The filter pieces the stock reports share beside their boxes: the category tree to the left of
// the report (root "药品类别", code "%"; a click loads a category's children, a change of the
// chosen category is told to the report, never while the tree is being filled) and the supplier
// box (a code typed and left is looked up, "..." picks one; a code nobody has is told).
#pragma once

#include <QString>
#include <functional>

class QComboBox;
class QDateEdit;
class QLabel;
class RowSet;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class TFormDM;
class TReportForm;

namespace reports {

// Makes the tree tv_lb at the form's left, fills it and calls chosen with the code of each category
// the user moves to.
QTreeWidget* AddCategoryTree(TReportForm* form, TFormDM& dm, std::function<void(const QString& code)> chosen);

struct SupplierBox {
    QLineEdit* Edit_GHSBM = nullptr;
    QPushButton* btChoiceGHS = nullptr;
    QLabel* stGHSMC = nullptr;

    // The code typed, left: the partner of that code or text, or "无符合条件的供货商！".
    void exit(TFormDM& dm, QWidget* owner) const;
    // "...": the supplier picker.
    void choose() const;
    QString code() const;
};
// The box "供 货 商：" in the form's row of boxes.
SupplierBox AddSupplierBox(TReportForm* form, TFormDM& dm);

// A report's own button (no default button), box and date box ("yyyy-MM-dd", a calendar), named.
QPushButton* ReportButton(QWidget* parent, const QString& text, const char* name);
QComboBox* NamedCombo(QWidget* parent, const char* name);
QDateEdit* DateBox(QWidget* parent, const char* name);

// The warehouse box under a department: disabled with "全部" alone for "%", else the department's
// enabled warehouses after "全部"; "全部" chosen either way.
void LoadWarehouseBox(QComboBox* box, RowSet& warehouses, const QString& department);
// The name (MC, without its blanks) of a code (BM) in a lookup's rows; empty when absent.
QString NameOfCode(const RowSet& rows, const QString& code);

}  // namespace reports
