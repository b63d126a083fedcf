#include "ShowWLDWForm.h"

TFormShowWLDW::TFormShowWLDW(QWidget* owner, RowSet& rows, int row, const QString& caption)
    : TListPicker(owner, caption.isEmpty() ? QStringLiteral("<<往来单位>>选择") : caption)
{
    setObjectName(QStringLiteral("FormShowWLDW"));
    // The caller decided which columns show and how they are labelled.
    showRows(rows);
    setCurrentRow(row);
}
