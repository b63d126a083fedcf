// The front desk's main window: ten numbered buttons that open the till functions modally, the
// supplier's contact lines and a status bar with the account set, operator, computer and the
// members' birthdays. Closing it ends the front-desk program.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>

class QAction;
class QEvent;
class QKeyEvent;
class QLabel;
class QMenu;
class QPushButton;
class QStatusBar;
class TFormDM;

// The birthday notice of the status bar for today + days and the number of members counted.
QString BirthdayNoticeText(int days, int count);
// [Public] Birthdy_Alert_Days as a number of days; a text that is no integer counts as 0.
int BirthdayAlertDays(const TFormDM& dm);

class TFormPosMain : public QDialog {
    Q_OBJECT
public:
    // downloadUrl: the download service's base address the updater reads at the next start
    // (empty: the cloud's download line of the set, when it has one).
    TFormPosMain(QWidget* parent, TFormDM& dm, QString downloadUrl = QString());
    ~TFormPosMain() override;

    // One button of the ten: caption, rights key (empty: none), the window it opens.
    struct Function {
        QString caption;
        QString rightKey;
        QString windowClass;
    };
    // Index 0 is BitBtn1 … index 8 BitBtn9, index 9 BitBtn0 (the exit).
    static const std::array<Function, 10>& Functions();
    // The button of a digit key 0–9.
    QPushButton* ButtonOfDigit(int digit) const;

    // True when the right is missing, after telling the user.
    bool CheckFrontRight(const QString& key, const QString& caption);
    // Contact lines, status panels and the birthday notice; logs the entry of this login.
    void ShowLoginInfo();
    // A button is enabled while the window it opens is registered (the exit always).
    void UpdateButtons();

    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void BitBtn4Click();
    void BitBtn5Click();
    void BitBtn6Click();
    void BitBtn7Click();
    void BitBtn8Click();
    void BitBtn9Click();
    void BitBtn0Click();
    void MXB_DJClick();
    void MXB_SPClick();

    QLabel* Image_Background;
    QLabel* lbCorp;
    QLabel* lbAddr;
    QLabel* lbTele;
    QLabel* lbWeb;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
    QPushButton* BitBtn3;
    QPushButton* BitBtn4;
    QPushButton* BitBtn5;
    QPushButton* BitBtn6;
    QPushButton* BitBtn7;
    QPushButton* BitBtn8;
    QPushButton* BitBtn9;
    QPushButton* BitBtn0;
    QStatusBar* StatusBar1;
    std::array<QLabel*, 4> Panels{};
    QMenu* PopupMenu1;
    QAction* MXB_DJ;
    QAction* MXB_SP;

public Q_SLOTS:
    // Every way of closing (Esc, 0, the exit button, the close box, a failed reconnect) ends here;
    // the exit steps run once.
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Esc, the digits of both keyboards, Ctrl+Alt+L; true when the key was one of them.
    bool formKeyDown(QKeyEvent* event);
    // Makes the registered window with no owner (the program's), runs it modally and frees it;
    // after gets the closed window and its result before it goes. False when not registered.
    bool runWindow(const QString& windowClass, const QStringList& args = {},
                   const std::function<void(QWidget* window, int result)>& after = {});
    bool checkButton(int index);
    void formClose();

    TFormDM& dm_;
    QString downloadUrl_;
    bool closed_ = false;
};

// The front-desk program's main-window step: the window shown modally, owned by the program, and
// freed when it closes; the program then ends.
int RunFrontDeskMainWindow(TFormDM& dm, const QString& downloadUrl);
