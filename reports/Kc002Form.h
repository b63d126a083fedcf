// 药品近效期报警表: the stock batches that expire soon (within a typed number of days, else each
// medicine's own warning days) or have expired, one row per stock row holding stock, coloured by
// the days left in the near-expiry view. It reads only.
#pragma once

#include "db/RowSet.h"
#include "session/Rights.h"  // SqlFilter
#include "report/ReportForm.h"

#include <QColor>
#include <QDate>
#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class TFormDM;

namespace reports {

struct ExpiryAlarmRequest {
    QString department = QStringLiteral("%");  // "%": the operator's departments; else that one alone
    QString warehouse = QStringLiteral("%");
    QString category = QStringLiteral("%");
    bool expired = false;           // the expired view (rb2), else the near-expiry one (rb1)
    std::optional<int> dayLimit;    // typed; else each medicine's JXQX
    bool hideMarked = false;        // lacks SEE_ALL_YP
};
// The statement of the alarm's rows (columns as the grid's, then YXQX, BMBM, CKBM), every value
// bound; the day count is the database's, from its own current date.
SqlFilter ExpiryAlarmQuery(const TFormDM& rights, const db::Dialect& dialect, const ExpiryAlarmRequest& request);
// The limit typed into Edit_Day, when it is an integer.
std::optional<int> TypedDayLimit(const QString& text);
// The font colour of a near-expiry row: lime below 60 days from the session's date, green below
// 90, blue below 180; none beyond, none without a shelf life.
std::optional<QColor> ExpiryColour(const QDate& expiry, const QDate& session, int shelfLife);

}  // namespace reports

class TFormKc002 : public TReportForm {
    Q_OBJECT
public:
    TFormKc002(QWidget* owner, TFormDM& dm);

    void tbPrintClick();
    void tbPrintFormatClick();
    void tbBLClick();
    std::optional<QVariant> PrintValue(const QString& name) const;

    QPushButton* tbHZ;
    QPushButton* tbDC;
    QPushButton* tbPrint;
    QPushButton* tbPrintFormat;
    QPushButton* tbBL;
    QPushButton* tbExit;
    QComboBox* DBLookupComboboxEh_BM;
    QComboBox* DBLookupComboboxEh_CK;
    QTreeWidget* tv_lb;
    QRadioButton* rb1;
    QRadioButton* rb2;
    QLineEdit* Edit_Day;
    DataGrid* DBGridEh1;
    QString ReportTitle;

protected:
    // 汇总.
    void Run() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void departmentChanged();
    void colour();

    TFormDM& dm_;
    RowSet departments_;
    RowSet warehouses_;
    QString category_ = QStringLiteral("%");
    bool computed_ = false;
};
