// The doctor's advice list BM_YZ and its picker "<<医嘱>>选择窗口" (TFormMZ_ChoiceYZ): a personal
// (LX 1) and a shared (LX 2) list, both edited and saved here; one phrase is chosen.
//
// Registered in the picker registry as "TFormMZ_ChoiceYZ" (no args); Result() "ChosenAdvice".
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <memory>

class DataGrid;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class RowSet;
class RowSetModel;
class TFormDM;
namespace db {
class Connection;
}

namespace clinic {

// The advice texts a typed text names: BM equal to it, or MC or JP containing it (bound, "%" and
// "_" standing for themselves), ordered by BM. Empty text: none.
QStringList FindAdvice(db::Connection& c, const QString& typed);

// Whether a row of the advice list passes the filter of the combo's item (全部, 编码, 名称, 简拼).
bool AdviceRowMatches(const RowSet& rows, int row, const QString& item, const QString& typed);

class TFormMZ_ChoiceYZ : public QDialog {
    Q_OBJECT
public:
    static TFormMZ_ChoiceYZ* Create(QWidget* owner, TFormDM& dm);
    ~TFormMZ_ChoiceYZ() override;

    QString ChosenAdvice;
    RowSet& rows() { return *SQL_ZB; }
    int currentRow() const;
    void setCurrentRow(int row);
    int mode() const;  // 1 personal, 2 shared

    void ReloadList();
    bool tbSaveClick();
    void tbChoiceClick();
    void tbJPClick();
    void navInsertClick();
    void navDeleteClick();

    QComboBox* ComboBox_FilterItems;
    QLineEdit* Edit_FilterContent;
    QRadioButton* RadioButton1;  // 个人
    QRadioButton* RadioButton2;  // 公用
    QPushButton* navFirst;
    QPushButton* navPrior;
    QPushButton* navNext;
    QPushButton* navLast;
    QPushButton* navInsert;
    QPushButton* navDelete;
    QPushButton* tbSave;
    QPushButton* tbChoice;
    QPushButton* tbJP;
    QPushButton* tbExit;
    DataGrid* DBGridEh1;
    QCheckBox* CheckBox1;  // 双击选中

    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    TFormMZ_ChoiceYZ(QWidget* owner, TFormDM& dm);
    void modeChosen();
    void filterChanged();
    void afterMcChange(int row);
    bool closeQuestion();

    TFormDM& dm_;
    std::unique_ptr<RowSet> SQL_ZB;
    RowSetModel* model_ = nullptr;
    int loadedMode_ = 0;
    bool held_ = false;
};

void RegisterAdvicePicker();

}  // namespace clinic
