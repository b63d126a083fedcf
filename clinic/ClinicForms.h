// Small pieces the clinic's registration, prescription and desk windows build their controls
// with: named controls with their approval tag, lookup boxes shown by code, and the print of a
// document's header through the "DJ" formats.
#pragma once

#include <QString>
#include <QStringList>

class QComboBox;
class QLineEdit;
class QPushButton;
class QWidget;
class RowSet;
class GoodsDocument;
class TFormDM;

namespace clinic::forms {

QLineEdit* LineEdit(QWidget* parent, const char* name, int tag = 9, int maxLength = 0);
QComboBox* ComboBox(QWidget* parent, const char* name, const QStringList& items = {}, int tag = 9);
QPushButton* Button(QWidget* parent, const char* name, const QString& caption, int tag = 0);
// A lookup's rows as "code name" items with the code as data; the item of 'code' chosen (none
// when absent), signals held.
void FillLookup(QComboBox* box, const RowSet& rows, const QString& code);
// The item of the code chosen (none when absent), signals held.
void ShowCode(QComboBox* box, const QString& code);
// The item of the text chosen, an editable box also showing the text, signals held.
void ShowText(QComboBox* box, const QString& text);
// The code a lookup box stands on (its data), empty for none.
QString CodeOf(const QComboBox* box);

// Prints (or previews) the document's header through the print format of shortName with the
// title and the total column; "打印完成！" after a direct print.
void PrintHeader(QWidget* owner, TFormDM& dm, GoodsDocument& doc, const QString& shortName, const QString& title,
                 double total, bool withLines);

}  // namespace clinic::forms
