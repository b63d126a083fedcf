// The frame of the book reports over a range of days: the report frame with the two day pickers
// and the preset box (the month so far at first), 打印 telling "打印完成！" after a print, 格式
// opening the print format of the report's key, and the rule that a range stays within one year.
// A report's window adds its own buttons before addFormatButton() and its boxes after
// addDateRange().
#pragma once

#include "report/ReportForm.h"

#include <QVariantMap>

class QComboBox;
class QDateEdit;
class TFormDM;

// The day pickers and the presets box of a book window, named as every such window names them:
// from the month's first day (or the session day) to the session day; a preset moves both.
struct DateRangeBoxes {
    QDateEdit* from;
    QDateEdit* to;
    QComboBox* presets;
};
DateRangeBoxes MakeDateRangeBoxes(QWidget* owner, const TFormDM& dm, bool fromMonthStart);

class TBookReportForm : public TReportForm {
    Q_OBJECT
public:
    static ResultColumn column(const QString& field, const QString& type, const QString& title, int decimals,
                               int width, bool shown = true);
    void tbPrintClick();
    void tbPrintFormatClick();

    QDateEdit* DateTimePicker1 = nullptr;
    QDateEdit* DateTimePicker2 = nullptr;
    QComboBox* ComboBox_sd = nullptr;
    QPushButton* tbPrintFormat = nullptr;

protected:
    TBookReportForm(QWidget* owner, TFormDM& dm, const QString& objectName, const QString& caption,
                    const QString& printKey, bool asTab);
    void addFormatButton();
    void addDateRange();
    // False (after the message) when the pickers' range runs into another year.
    bool rangeInOneYear();
    // The print variables 起始日期 and 截止日期 of the range, then 'more' by name.
    static report::VariableCallback rangeVariables(const QString& start, const QString& end,
                                                   const QVariantMap& more = {});
    // The wait cursor while a report is computed.
    struct WaitCursor {
        WaitCursor();
        ~WaitCursor();
    };
};
