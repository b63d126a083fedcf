// Enabling the books: the account set leaves its opening state and runs regular accounting from a
// year and month on, or returns to the opening state. The state changes only from the one shown:
// two administrators switching at once cannot both succeed.
#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QWidget;
class TFormDM;
namespace db {
class Connection;
}

struct BooksState {
    bool enabled = false;  // GG_XTBL.QYBJ = "T"
    int year = 0;          // QYND
    int startMonth = 0;    // QYYF
    int currentMonth = 0;  // DQYF
};

namespace Books {
// The set's state (all zero and not enabled when it has no GG_XTBL row). Throws db::DbError.
BooksState Read(db::Connection& c);
// Empty when the typed period can start the books (a year of four digits, a month 1 to 12);
// otherwise the message to show.
QString CheckPeriod(const QString& year, const QString& month);
// Enables (from year/month) or cancels (keeping the stored period) in one transaction; the
// current month returns to the first month. Changes nothing and throws db::DbError when the state
// is no longer 'wasEnabled' (another user switched it) or the statement fails.
BooksState Switch(db::Connection& c, bool wasEnabled, int year, int month);
// The state as the login keeps it.
void CopyToLogin(TFormDM& dm, const BooksState& state);
}  // namespace Books

class TFormZT_QY : public QDialog {
    Q_OBJECT
public:
    explicit TFormZT_QY(QWidget* parent = nullptr);

    void SetState();
    void BitBtn1Click();

    QTabWidget* PageControl1;
    QWidget* TabSheet1;  // 账套启用
    QWidget* TabSheet2;  // 账套取消启用
    QWidget* Panel1;
    QLabel* LabelState;
    QLineEdit* EditQYND;
    QLineEdit* EditQYYF;
    QLineEdit* EditDQYF;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showRow();
    BooksState row_;
};
