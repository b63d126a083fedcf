// 调入收货: the receiving department confirms that an approved transfer arrived (transport,
// departure and arrival times, the temperatures of every line, shelf locations) or cancels a
// confirmation. A list of transfers and the current one's lines; the writes are
// ConfirmTransferReceipt's, one transaction, and the list is read again after each.
// 调入验收 (TFormKC_DRYS), its sibling: the inspection of every received line, a second acceptor,
// and the acceptance that posts the goods into stock (PostTransferAcceptance), or its cancellation.
#pragma once

#include "TransferReceipt.h"

#include "ui/ChildForm.h"

#include <QDialog>
#include <QMap>
#include <memory>

class DataGrid;
class QComboBox;
class QDateEdit;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QRadioButton;
class RowSet;
class RowSetModel;
class TFormDM;
class QVBoxLayout;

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

// The list both receiving windows share: pending or done transfers into the operator's
// departments (a typed prefix within them) by period, the current transfer's lines read afresh
// below, the shelf locations fetched before the step, and the one command on the current
// transfer. The lines come only from the transfer: the grid adds or removes none.
class TReceivingListForm : public TChildForm {
    Q_OBJECT
public:
    // A column shown, titled; a cost column only with the right to see costs.
    struct LineColumn {
        const char* field;
        const char* title;
        bool cost = false;
    };
    ~TReceivingListForm() override;

    // The radio buttons: the command's caption, the list again.
    virtual void ApplyListMode();
    void tbHZClick();
    void ComboBox_sdChange();
    // Every line's location (GetStockLocation mode 3) while the step is not done.
    void tbGetHWBHClick();
    virtual void sbCmdClick() = 0;

    RowSet& list() { return *rows_; }
    RowSet& lines() { return *lines_; }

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

protected:
    struct Lists {
        ReceivingList pending, done;
        QString pendingCaption, doneCaption;  // the radio buttons
        QString pendingCommand, doneCommand;  // sbCmd
        QString doneFlag;                     // the header flag of the step ("QR", "YS")
    };
    // The window's own widgets go into panel() and column() before its constructor ends with
    // ApplyListMode().
    TReceivingListForm(QWidget* owner, TFormDM& dm, const QString& name, const QString& caption, Lists lists,
                       QList<LineColumn> lineColumns);
    QHBoxLayout* panel() const { return panel_; }
    QVBoxLayout* column() const { return column_; }
    int currentRow() const;
    // The current transfer's state columns, as BillStateChanged reads them.
    QVariantMap currentHeader(int row) const;
    void loadLines();
    // Around loadLines: the fresh lines before their model, the columns before they are applied,
    // after they are shown.
    virtual void prepareLines(int /*row*/) {}
    virtual void adjustLineColumns() {}
    virtual void linesShown() {}
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    TFormDM& dm_;
    std::unique_ptr<RowSet> depts_;
    std::unique_ptr<RowSet> rows_;
    std::unique_ptr<RowSet> lines_;
    RowSetModel* listModel_ = nullptr;
    RowSetModel* linesModel_ = nullptr;

private:
    Lists lists_;
    QList<LineColumn> lineColumns_;
    QHBoxLayout* panel_;
    QVBoxLayout* column_;
};

class TFormKC_DRSH : public TReceivingListForm {
    Q_OBJECT
public:
    TFormKC_DRSH(QWidget* owner, TFormDM& dm);
    ~TFormKC_DRSH() override;

    void ApplyListMode() override;
    // Every line's departure (which 1) or arrival (2) temperature := text, kept until the next write.
    void ApplyTemperatureToLines(const QString& text, int which);
    void sbCmdClick() override;

    QLineEdit* Edit_WD1;
    QLineEdit* Edit_WD2;

protected:
    void adjustLineColumns() override;

private:
    void temperatureLeft(QLineEdit* box, int which);
};

class TFormKC_DRYS : public TReceivingListForm {
    Q_OBJECT
public:
    TFormKC_DRYS(QWidget* owner, TFormDM& dm);
    ~TFormKC_DRYS() override;

    void btSignClick();
    void btPictureClick();
    void sbCmdClick() override;
    int currentLine() const;

    // 当前行药品验收情况: the inspection of the current line, by its column.
    QMap<QString, QWidget*> Inspection;
    QPushButton* btSign;
    QPushButton* btPicture;

protected:
    void prepareLines(int row) override;
    void adjustLineColumns() override;
    void linesShown() override;

private:
    void showInspection();
    void inspectionEdited(const QString& column, const QString& text);

    bool showing_ = false;
};

}  // namespace inventory
