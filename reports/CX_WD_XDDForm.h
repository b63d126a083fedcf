// "网店接单 (" + department + ")": the online store's orders pushed to the till's department over a
// period; the user accepts one (ChosenOrderID, ChosenPlatform), which the till then fetches and
// confirms itself. A reply that cannot be read is told and leaves the list as it was.
#pragma once

#include <QDialog>

#include <memory>

class DataGrid;
class QComboBox;
class QDateEdit;
class QPushButton;
class ResultTable;
class RowSetModel;
class TFormDM;

class TFormCX_WD_XDD : public QDialog {
    Q_OBJECT
public:
    TFormCX_WD_XDD(QWidget* owner, TFormDM& dm, const QString& departmentCode, const QString& departmentName);
    ~TFormCX_WD_XDD() override;
    static TFormCX_WD_XDD* CreateFor(QWidget* owner, const QString& departmentCode, const QString& departmentName);

    void tbHZClick();
    void tbChoiceClick();
    void ComboBox_sdChange();
    ResultTable& orders() { return *orders_; }

    QString ChosenOrderID;
    QString ChosenPlatform;
    QDateEdit* DateTimePicker1;
    QDateEdit* DateTimePicker2;
    QComboBox* ComboBox_sd;
    QPushButton* tbHZ;
    QPushButton* tbChoice;
    QPushButton* tbExit;
    DataGrid* DBGridEh1;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;

private:
    TFormDM& dm_;
    QString department_;
    std::unique_ptr<ResultTable> orders_;
    RowSetModel* model_ = nullptr;
};
