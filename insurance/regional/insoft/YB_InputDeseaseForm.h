// "请输入疾病信息": the patient's disease before a 浙大网新 settlement when the card carries a special
// one; the code preset with the card's. Nothing is checked: OK takes both texts as they are.
#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;

class TFormYB_InputDesease : public QDialog {
public:
    TFormYB_InputDesease(QWidget* owner, const QString& defaultCode);
    // The caller shows it modally and frees it.
    static TFormYB_InputDesease* CreateFor(QWidget* owner, const QString& defaultCode);

    void btSaveClick();

    QString DiseaseCode, DiseaseName;  // filled when closed with OK
    QLineEdit *Edit_deseaseCode, *Edit_deseaseName;
    QPushButton *btSave, *btExit;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
