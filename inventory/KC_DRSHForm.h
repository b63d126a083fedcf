// 调入收货: the receiving department confirms that an approved transfer arrived (transport,
// departure and arrival times, the temperatures of every line, shelf locations) or cancels a
// confirmation. A list of transfers and the current one's lines; the writes are
// ConfirmTransferReceipt's, one transaction, and the list is read again after each.
// 调入验收 (TFormKC_DRYS), its sibling: the inspection of every received line, a second acceptor,
// and the acceptance that posts the goods into stock (PostTransferAcceptance), or its cancellation.
#pragma once

#include "ui/ChildForm.h"

#include <QDialog>
#include <QMap>
#include <memory>

class DataGrid;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;
class RowSet;
class RowSetModel;
class TFormDM;

namespace inventory {

// 收货确认: the transport data asked for at a confirmation.
class TFormKC_DRSH_QR : public QDialog {
    Q_OBJECT
public:
    explicit TFormKC_DRSH_QR(QWidget* owner);
    void btSaveClick();

    QString TransportTool;
    QString DepartTimeText;
    QString ArriveTimeText;

    QComboBox* ComboBox1;
    QLineEdit* Edit1;
    QLineEdit* Edit2;
    QPushButton* btSave;
    QPushButton* btExit;
};

class TFormKC_DRSH : public TChildForm {
    Q_OBJECT
public:
    TFormKC_DRSH(QWidget* owner, TFormDM& dm);
    ~TFormKC_DRSH() override;

    void ApplyListMode();
    void tbHZClick();
    void ComboBox_sdChange();
    // Every line's departure (which 1) or arrival (2) temperature := text, kept until the next write.
    void ApplyTemperatureToLines(const QString& text, int which);
    void tbGetHWBHClick();
    void sbCmdClick();

    RowSet& list() { return *rows_; }
    RowSet& lines() { return *lines_; }

    QRadioButton* rb1;
    QRadioButton* rb2;
    QDateEdit* DateTimePicker1;
    QDateEdit* DateTimePicker2;
    QComboBox* ComboBox_sd;
    QComboBox* DBLookupComboboxEh_BM;
    QLineEdit* Edit_WD1;
    QLineEdit* Edit_WD2;
    QPushButton* tbHZ;
    QPushButton* tbGetHWBH;
    QPushButton* sbCmd;
    QPushButton* tbExit;
    DataGrid* DBGridEh1;
    DataGrid* DBGridEh2;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    int currentRow() const;
    void loadLines();
    void temperatureLeft(QLineEdit* box, int which);

    TFormDM& dm_;
    std::unique_ptr<RowSet> depts_;
    std::unique_ptr<RowSet> rows_;
    std::unique_ptr<RowSet> lines_;
    RowSetModel* listModel_ = nullptr;
    RowSetModel* linesModel_ = nullptr;
};

class TFormKC_DRYS : public TChildForm {
    Q_OBJECT
public:
    TFormKC_DRYS(QWidget* owner, TFormDM& dm);
    ~TFormKC_DRYS() override;

    void ApplyListMode();
    void tbHZClick();
    void ComboBox_sdChange();
    void tbGetHWBHClick();
    void btSignClick();
    void btPictureClick();
    void sbCmdClick();

    RowSet& list() { return *rows_; }
    RowSet& lines() { return *lines_; }
    int currentLine() const;

    QRadioButton* rb1;
    QRadioButton* rb2;
    QDateEdit* DateTimePicker1;
    QDateEdit* DateTimePicker2;
    QComboBox* ComboBox_sd;
    QComboBox* DBLookupComboboxEh_BM;
    QPushButton* tbHZ;
    QPushButton* tbGetHWBH;
    QPushButton* sbCmd;
    QPushButton* tbExit;
    DataGrid* DBGridEh1;
    DataGrid* DBGridEh2;
    // 当前行药品验收情况: the inspection of the current line, by its column.
    QMap<QString, QWidget*> Inspection;
    QPushButton* btSign;
    QPushButton* btPicture;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    int currentRow() const;
    void loadLines();
    void showInspection();
    void inspectionEdited(const QString& column, const QString& text);

    TFormDM& dm_;
    std::unique_ptr<RowSet> depts_;
    std::unique_ptr<RowSet> rows_;
    std::unique_ptr<RowSet> lines_;
    RowSetModel* listModel_ = nullptr;
    RowSetModel* linesModel_ = nullptr;
    bool showing_ = false;
};

}  // namespace inventory
