// The stock-aware medicine picker: the medicine picker's look, keys and choosing over medicines
// with their available quantity in a department (and warehouse); read-only.
#pragma once

#include "ChoiceYPForm.h"

class TFormChoiceYP_KC : public masterdata::TMedicinePicker {
    Q_OBJECT
public:
    // single: "1" picks one medicine.
    TFormChoiceYP_KC(QWidget* owner, TFormDM& dm, const QString& deptCode, const QString& warehouseCode,
                     const QString& priceField, const QString& docKind, const QString& single, QStringList& codes);

protected:
    bool mayWrite() override { return false; }
    void applyColumnRules() override;

private:
    QString dept_, warehouse_, priceField_, docKind_;
};
