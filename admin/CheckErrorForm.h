// The consistency check of the medicine data (药品信息检测), opened by the medicine window's
// "检测[&C]": the report of MedicineCheck.h, printed as text.
#pragma once

#include <QDialog>

class QProgressBar;
class QPushButton;
class QTextEdit;
class TFormDM;

class TFormCheckError : public QDialog {
    Q_OBJECT
public:
    TFormCheckError(QWidget* parent, TFormDM& dm);

    void tbCheckClick();
    void tbPrintClick();

    QPushButton* tbCheck;
    QPushButton* tbPrint;
    QPushButton* tbExit;
    QTextEdit* RichEdit1;
    QProgressBar* ProgressBar1;

private:
    TFormDM& dm_;
};
