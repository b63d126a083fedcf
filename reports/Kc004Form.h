// 批号明细: every stock row of one medicine in a department and warehouse, and from a row the
// direct stock-row editor.
#pragma once

#include "report/ReportForm.h"

class TFormKc004 : public TReportDialog {
    Q_OBJECT
public:
    // dept, warehouse: a code or "%" for all.
    TFormKc004(QWidget* owner, TFormDM& dm, const QString& dept, const QString& warehouse, const QString& drugCode,
               const QString& drugName);
    static TFormKc004* CreateFor(QWidget* owner, const QString& dept, const QString& warehouse, const QString& drugCode,
                                 const QString& drugName);

    // The double click on a row: nothing under HideCost; else the right KCTZ, then the editor
    // TFormKC_KCTZ with the row's department, warehouse and batch (the list is not read again).
    void DBGridEh1DblClick(int row);

    DataGrid* DBGridEh1;

private:
    TFormDM& dm_;
    QString drugCode_;
    QString drugName_;
};
