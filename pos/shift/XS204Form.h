// 交(接)班单结算情况: the settlement lines (JBD_MX) of one shift handover, read-only.
#pragma once

#include "db/RowSet.h"

#include <QDialog>

class DataGrid;
class TFormDM;

class TFormXS204 : public QDialog {
    Q_OBJECT
public:
    TFormXS204(QWidget* owner, TFormDM& dm, const QString& number);
    ~TFormXS204() override;

    DataGrid* DBGridEh1;
    RowSet& lines() { return lines_; }

private:
    RowSet lines_;
};

// Registers "TFormXS204" (argument: the handover's number) and its bill opener (JBD_ZB).
void RegisterShiftBreakdown();
