/*
 * Gives each window its report definition; the base class does everything else.
 */
#include "Kc101Form.h"

#include "BorrowingReports.h"

TFormKc101::TFormKc101(QWidget* owner, TFormDM& dm) : TLineReportForm(owner, dm, reports::BorrowedInReport()) {}
TFormKc102::TFormKc102(QWidget* owner, TFormDM& dm) : TLineReportForm(owner, dm, reports::LentOutReport()) {}
