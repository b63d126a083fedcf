// The attendance window "考勤管理": the server's clock ticking once a second, the shift nearest to
// it, and an employee's sign-in or sign-out by fingerprint, or a day of leave or absence, each
// stored as one row of KQ_JL. Modal, made and freed by the menu command.
#pragma once

#include "attendance/Attendance.h"

#include <QDateTime>
#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStandardItemModel;
class QTimer;
class TFormDM;

class TFormKQ_Main : public QDialog {
    Q_OBJECT
public:
    // The clock gives the database server's time (throwing when it cannot be read); unset, the
    // data module's GetServerNow.
    using Clock = std::function<QDateTime()>;
    TFormKQ_Main(QWidget* owner, TFormDM& dm, Clock clock = {});
    ~TFormKQ_Main() override;

    // One tick of the clock; a tick while the previous one still runs does nothing.
    void Timer1Timer();
    // Chooses the shift nearest to the current time by the selected sign kind.
    void ChooseDefaultShift();
    // The employee code field left: the typed code or login name looked up. False when it was
    // refused (after the message, the field emptied).
    bool Edit_BMExit();
    void btSignInClick();
    void btShiftsClick();

    QDateTime currentTime() const { return now_; }
    // The code of the shift chosen in the box; empty when none.
    QString shiftCode() const;

    QLineEdit* Edit_Time;
    QComboBox* DBLookupComboboxEh_BC;
    QLineEdit* Edit_BM;
    QLineEdit* Edit_MC;
    QRadioButton* RB_SB;
    QRadioButton* RB_XB;
    QCheckBox* CB_KG;
    QCheckBox* CB_QJ;
    QComboBox* ComboBox_SY;
    QLineEdit* Edit_BZ;
    QPushButton* btSignIn;
    QPushButton* btRecords;
    QPushButton* btSummary;
    QPushButton* btShifts;
    QPushButton* btExit;
    QTimer* Timer1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void loadShifts(const QString& keep);
    void leaveTicked(bool ticked);
    void absenceTicked(bool ticked);
    // An F-key of the window's own; true when it was one.
    bool windowKey(int key);
    void emptyCode();

    TFormDM& dm_;
    Clock clock_;
    QDateTime now_;
    QString clockError_;
    bool ticking_ = false;
    QList<attendance::Shift> shifts_;
    QStandardItemModel* shiftModel_;
    QString shiftError_;  // a default shift that could not be chosen, told when the window shows
    std::optional<attendance::Employee> employee_;
    bool codeChanged_ = false;
    bool fillingCode_ = false;
};
