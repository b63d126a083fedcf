// Business scopes (BM_JYFW): the vocabulary of what a partner or a department may trade, its
// modal editor, and the picker that turns ticked scopes into one scope text. A scope text is the
// ticked names in code order joined by "、"; a scope counts as chosen when its name occurs
// anywhere in a text (so a text naming "XY" also ticks a scope "X").
#pragma once

#include "CodeTableForm.h"
#include "TickNamesPicker.h"

#include <QDialog>

namespace masterdata {
CodeTableDescription BusinessScopeDescription();
// XZ of every scope: "T" when its name occurs in text, else "F" (in memory only).
inline void TickScopes(RowSet& scopes, const QString& text) { TickNames(scopes, text); }
// The names of the ticked scopes in the order of the rows, joined by "、".
inline QString ChosenScopeText(const RowSet& scopes) { return ChosenNames(scopes); }
// Makes TFormChoiceJyfw the picker of the registry: argument "text" in, result "text" out.
void RegisterBusinessScopePicker();
// The registry's scope picker over a row's scope text: the chosen text, empty when nothing was.
QString ChooseScopeText(const QString& current);
}  // namespace masterdata

// The scope editor, a modal dialog around the flat code-table frame.
class TFormZL_Jyfw : public QDialog {
    Q_OBJECT
public:
    TFormZL_Jyfw(QWidget* owner, TFormDM& dm);
    masterdata::TCodeTableForm* form;

protected:
    // Closing goes through the frame's question about unsaved edits.
    void done(int result) override;

private:
    bool closing_ = false;
};

// Ticks scopes (stopped ones too); "确定[&O]" or a double click returns the ticked names and stays
// open while none is.
class TFormChoiceJyfw : public TTickNamesPicker {
    Q_OBJECT
public:
    TFormChoiceJyfw(QWidget* owner, TFormDM& dm, const QString& currentText);
};
