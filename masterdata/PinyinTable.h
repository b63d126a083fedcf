// The pinyin initials table (GG_HZ): the characters the built-in tables lack, with their initial.
// Initials built after a save read the saved rows.
#pragma once

#include "RowSetDialog.h"

class TFormZL_PY : public masterdata::TRowSetDialog {
    Q_OBJECT
public:
    TFormZL_PY(QWidget* owner, TFormDM& dm);

    bool Save() override;
    void Export();
    void Print();

    QPushButton* btExport;
    QPushButton* btPrint;
};
