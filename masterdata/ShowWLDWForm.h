// The match list: the caller's rows that matched a typed code or name, read-only, with the
// columns the caller made visible; the user takes one (Enter, "+", double click, "选中(&O)") or
// cancels (Esc). Partners (TFormShowWLDW) and medicines (registered as TFormShowYP) use the same
// window; the caller reads the chosen row.
#pragma once

#include "ListPickerForm.h"

class RowSet;

class TFormShowWLDW : public masterdata::TListPicker {
    Q_OBJECT
public:
    TFormShowWLDW(QWidget* owner, RowSet& rows, int row, const QString& caption);

protected:
    bool takeRow(int row) override { return row >= 0; }
    bool entersChoose(QObject*) const override { return true; }
};
