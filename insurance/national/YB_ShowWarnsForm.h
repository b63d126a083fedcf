// The platform's rule warnings (3102) and the operator's answer: continue with a reason, or
// cancel. The caller sends the choice back to the platform.
#pragma once

#include <QDialog>
#include <QJsonObject>
#include <QString>
#include <memory>

class DataGrid;
class QKeyEvent;
class QPlainTextEdit;
class QPushButton;
class RowSet;
class TFormDM;

class TFormYB_ShowWarns : public QDialog {
    Q_OBJECT
public:
    TFormYB_ShowWarns(QWidget* owner, TFormDM& dm);
    ~TFormYB_ShowWarns() override;

    // The caption and one row per element of the answer's `result` (camel or snake names).
    void Fill(const QJsonObject& answer, const QString& caption);
    void btOKClick();

    DataGrid* DBGridEh1;
    QPlainTextEdit* Memo1;
    QPushButton* btOK;
    QPushButton* btCancel;
    std::unique_ptr<RowSet> ClientDataSet1;
    // The reason typed, taken when "继续(&O)" is pressed.
    QString FeedbackReason;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
