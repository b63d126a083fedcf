// The voucher options of the system-variables row ("代金券选项").
#pragma once

#include <QDialog>
#include <memory>

class QCheckBox;
class QDoubleSpinBox;
class QPushButton;
class RowSet;
class TFormDM;

class TFormDJQ_Option : public QDialog {
    Q_OBJECT
public:
    TFormDJQ_Option(QWidget* owner, TFormDM& dm);
    ~TFormDJQ_Option() override;

    void btSaveClick();

    QCheckBox *cbQY, *cbDZ, *cbHY, *cbJF, *cbBH;
    // Spend and deduction belong together by index: MZJE[i] with DKJE[i], for row i + 1.
    QDoubleSpinBox* MZJE[5];
    QDoubleSpinBox* DKJE[5];
    QPushButton* btSave;
    QPushButton* btExit;

private:
    TFormDM& dm_;
    // Loaded once by the constructor and kept, because saving writes back through it.
    std::unique_ptr<RowSet> row_;
};
