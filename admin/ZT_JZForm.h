// The year-end window (帐套年终结转): the four steps of a year's end — backup, carry-forward (whole
// or by section), clearing of the carried year, exit — over YearEnd.
#pragma once

#include <QDialog>
#include <functional>

class QKeyEvent;
class QLabel;
class QPushButton;
class QRadioButton;
class QLineEdit;
class TFormDM;

class TFormZT_JZ : public QDialog {
    Q_OBJECT
public:
    TFormZT_JZ(QWidget* owner, TFormDM& dm);

    void btnBackupClick();
    // The carry-forward of the mode set.
    void btnCarryClick();
    void btnSectionClick(const QString& mode);
    void btnClearClick();
    void rbALLClick();

    QString CarryMode;

    QPushButton* btnBackup;
    QPushButton* btnCarry;
    QPushButton* btnClear;
    QPushButton* btnExit;
    QLabel* lblBackup;
    QLabel* lblCarry;
    QLabel* lblClear;
    QLineEdit* edtYear;  // "结转数据所属年度：", digits only
    QRadioButton* rbALL;
    QRadioButton* rbSection;
    QPushButton* btnSection1;
    QPushButton* btnSection2;
    QPushButton* btnSection3;
    QPushButton* btnSection4;
    QPushButton* btnSection5;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The year typed, or false after its refusal.
    bool readYear(int* year);
    // Runs a step under the wait cursor; then its refusal, its failure with the reason, or success.
    void run(const std::function<void()>& work, const QString& success, const QString& failure);
    TFormDM& dm_;
};
