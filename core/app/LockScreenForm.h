// The screen lock: the program stays blocked until the password of the last login is typed.
#pragma once

#include <QDialog>

class QCloseEvent;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class TFormDM;

class TFormLockScreen : public QDialog {
    Q_OBJECT
public:
    TFormLockScreen(QWidget* parent, TFormDM& dm);

    // Closes the window when the typed password is the one of the last login or switch.
    void btOKClick();

    QLabel* Label1;
    QLineEdit* Edit_Password;
    QPushButton* btOK;

public Q_SLOTS:
    // Esc and every other way of rejecting leave the screen locked.
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    TFormDM& dm_;
    bool unlocked_ = false;
};
