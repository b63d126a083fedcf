// The logged-in operator changes the own login password.
#pragma once

#include <QDialog>
#include <QString>

class QKeyEvent;
class QLineEdit;
class QPushButton;
class TFormDM;

// The change apart from the window: checks the old password against the stored one (the
// administrator's, or the operator's by code) and stores the new one as a hash. Returns the
// refusal to show, empty once stored. The login's password hash (the screen lock's) is left
// alone. Throws db::DbError.
QString ChangeLoginPassword(TFormDM& dm, const QString& oldPassword, const QString& newPassword,
                            const QString& verification);

class TFormChangePass : public QDialog {
    Q_OBJECT
public:
    TFormChangePass(QWidget* parent, TFormDM& dm);

    void BitBtn1Click();

    QLineEdit* LabeledEdit_OLD;
    QLineEdit* LabeledEdit_NEW;
    QLineEdit* LabeledEdit_V;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    TFormDM& dm_;
};

// The password change and the screen lock, under their class names for the menu.
void RegisterPasswordWindows();
