// The reminder window (提醒事项): six counts of what needs attention today, each with its number
// of days and a button that opens the window listing the items. The counts run a moment after the
// window is made, so that making it never waits for the database; a window closed before then
// never counts.
#pragma once

#include <QDialog>
#include <QString>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class RowSet;
class TFormDM;

class TFormRemind : public QDialog {
    Q_OBJECT
public:
    TFormRemind(QWidget* owner, TFormDM& dm);
    ~TFormRemind() override;

    // Counts the six rows with the days and department on screen.
    void btRefreshClick();

    QLineEdit* Edit_YP_TS;
    QLineEdit* Edit_YP_SL;
    QLineEdit* Edit_QY_TS;
    QLineEdit* Edit_QY_SL;
    QLineEdit* Edit_BM_TS;
    QLineEdit* Edit_BM_SL;
    QLineEdit* Edit_SR_TS;
    QLineEdit* Edit_SR_SL;
    QLineEdit* Edit_QZ_TS;
    QLineEdit* Edit_QZ_SL;
    QLineEdit* Edit_QZ_HJ;
    QLineEdit* Edit_ZX_TS;
    QLineEdit* Edit_ZX_SL;
    QLabel* Label_Alert_Qunatity;
    QPushButton* btXQ;
    QPushButton* btQY;
    QPushButton* btBM;
    QPushButton* btSR;
    QPushButton* btQZ;
    QPushButton* btZX;
    QComboBox* DBLookupComboboxEh_BM;
    QCheckBox* CheckBox1;
    QPushButton* btRefresh;
    QPushButton* btClose;
    QStatusBar* StatusBar1;

    // The slow movers' quantity threshold, as the settings hold it.
    QString UnsalableQuantity;

    void done(int result) override;

private:
    void openDetail(const QString& item);
    void progress(const QString& text);

    TFormDM& dm_;
    std::unique_ptr<RowSet> depts_;
    bool closed_ = false;
};

// Registers the window for its menu item.
void RegisterRemindWindow();
