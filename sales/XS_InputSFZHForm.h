// "购药人实名登记": the buyer of a restricted medicine by name, identity number, telephone and
// address, and in mode 2 a short health declaration, each box defaulted from the customer's row.
// The window writes no table: after "确定(&O)" the caller reads the answers from the properties
// DWMC, SFZH, LXDH, LXDZ, purpose, temperature, test_name, test_result (texts) and test_date (a
// date and time). "阅读身份证(&R)" reads a card with the prescription-review station's reader
// ([CFD] XH and DK, given to the reader for this read only; the workstation's own card settings
// are never touched).
#pragma once

#include <QDialog>
#include <QString>
#include <memory>

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class RowSet;
class TFormDM;

namespace sales {

class TFormXS_InputSFZH : public QDialog {
    Q_OBJECT
public:
    // 1: the registration of a restricted medicine; 2: with the health declaration.
    enum Mode { Registration = 1, HealthDeclaration = 2 };

    TFormXS_InputSFZH(QWidget* owner, TFormDM& dm, const QString& customerCode, const QString& notice, int mode);
    ~TFormXS_InputSFZH() override;
    static TFormXS_InputSFZH* CreateFor(QWidget* owner, TFormDM& dm, const QString& customerCode, const QString& notice,
                                        int mode);

    int mode() const { return mode_; }

    // Leaving the identity-number box with text in it: the number's check, told, the focus kept.
    void Edit_SFZHExit();
    void btReadSFZClick();
    // The checks in order; the first failure is told and focuses its box. Accepts when all pass.
    void btSaveClick();

    QLabel* lbNotice;
    QLineEdit *Edit_XM, *Edit_SFZH, *Edit_LXDH, *Edit_LXDZ, *Edit_Temperature, *Edit_Sojourn, *Edit_Name;
    QComboBox *ComboBox_Purpose, *ComboBox_Result;
    QCheckBox *CheckBox1, *CheckBox2, *CheckBox3;
    QGroupBox* GroupBox_Test;
    QDateTimeEdit* DateTimePicker_RQ;
    QPushButton *btReadSFZ, *btSave, *btExit;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void build();
    // The name, number and address boxes from the customer's record.
    void showPerson();
    bool refuse(const QString& message, QWidget* box);
    void focusMoved(QWidget* from, QWidget* to);

    TFormDM& dm_;
    const int mode_;
    // The customer's row (MC, DZ, DH, SJ, SFZ), read once; a card read writes into it, never saved.
    std::unique_ptr<RowSet> customer_;
};

}  // namespace sales
