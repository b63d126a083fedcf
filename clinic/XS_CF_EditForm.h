// "处方标题信息编辑": the header of one stored prescription corrected (patient, source and type,
// doctor, dispenser and pharmacist), modal. The row is held in the window until 保存 writes it
// alone in one transaction; no line and no review state changes.
#pragma once

#include <QDialog>
#include <memory>

class QComboBox;
class QLineEdit;
class QPushButton;
class RowSet;
class TFormDM;

namespace clinic {

class TFormXS_CF_Edit : public QDialog {
    Q_OBJECT
public:
    // The caller shows it modally and frees it.
    static TFormXS_CF_Edit* CreateFor(QWidget* owner, TFormDM& dm, const QString& id);
    ~TFormXS_CF_Edit() override;

    void btChoiceWLDWClick();
    void SQL_ZBSRChange();
    bool btSaveClick();
    RowSet& row() { return *row_; }
    const QString& stockDept() const { return stockDept_; }

    QLineEdit* DBEdit_ID;
    QLineEdit* DBEdit_XM;
    QComboBox* DBComboBox_XB;
    QComboBox* DBComboBox_NL;
    QLineEdit* DBEdit_SR;
    QLineEdit* DBEdit_DZ;
    QLineEdit* DBEdit_DH;
    QLineEdit* DBEdit_SFZH;
    QComboBox* DBComboBox_CFLY;
    QComboBox* DBComboBox_CFLX;
    QComboBox* DBComboBox_CFYS;
    QComboBox* DBComboBox_TPRY;
    QComboBox* DBComboBox_SFYS;
    QPushButton* btChoiceWLDW;
    QPushButton* btSave;
    QPushButton* btExit;

    // A prescription that is not there (deleted meanwhile) is told and the window not shown.
    int exec() override;
    // Esc, 退出 and the window's close: asks first while changes are pending (QDialog closes through it).
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    TFormXS_CF_Edit(QWidget* owner, TFormDM& dm, const QString& id);
    // The row's values into the controls, their signals held.
    void showRow();
    // A control's text into its column.
    void take(const char* column, const QString& value);
    // The row read again with this window's own changes put back on it (the last save wins for
    // them; another user's other changes stay). False when the row is gone.
    bool reloadKeepingEdits();
    // True when the window may close (nothing pending, or the user agreed to lose it).
    bool mayClose();

    TFormDM& dm_;
    std::unique_ptr<RowSet> row_;
    QString id_;
    QString stockDept_;
    bool closing_ = false;
};

}  // namespace clinic
