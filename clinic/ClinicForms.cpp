/*
 * Creates named, tagged input controls, keeps lookup boxes in step with codes, and prints a
 * document. FillLookup stores each row's code as item data, which ShowCode later searches and
 * CodeOf reads back, so a box has to be filled before either is of use. The functions that set a
 * box from the program block its signals, so connected slots run only for the user's own choices.
 * PrintHeader gathers the chosen format, the values and the datasets for the report.
 */
#include "ClinicForms.h"

#include "GoodsDocument.h"

#include "base/Prompter.h"
#include "db/RowSet.h"
#include "print/BillPrintValues.h"
#include "print/PreviewForm.h"
#include "print/PrintFormatForms.h"
#include "print/ShippedFormats.h"
#include "session/DMForm.h"
#include "ui/BLL_2.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

namespace clinic::forms {

QLineEdit* LineEdit(QWidget* parent, const char* name, int tag, int maxLength)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setProperty("Tag", tag);
    // Zero leaves Qt's own length limit in place.
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    return e;
}

QComboBox* ComboBox(QWidget* parent, const char* name, const QStringList& items, int tag)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->setProperty("Tag", tag);
    c->addItems(items);
    // Qt selects the first item when items are added to an empty box; this puts it back to no
    // choice.
    c->setCurrentIndex(-1);
    return c;
}

QPushButton* Button(QWidget* parent, const char* name, const QString& caption, int tag)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setProperty("Tag", tag);
    // Push buttons in a dialog are auto-default in Qt, so Enter could click one while the user
    // moves through the fields.
    b->setAutoDefault(false);
    return b;
}

void FillLookup(QComboBox* box, const RowSet& rows, const QString& code)
{
    // Held until the function returns, because clearing and adding items change the current index
    // as well.
    const QSignalBlocker hold(box);
    box->clear();
    for (int r = 0; r < rows.count(); ++r) {
        const QString c = rows.value(r, QStringLiteral("BM")).toString().trimmed();
        box->addItem(c + QLatin1Char(' ') + rows.value(r, QStringLiteral("MC")).toString().trimmed(), c);
    }
    // findData gives -1 for a code not in the list, which shows no choice instead of the first
    // row.
    box->setCurrentIndex(code.trimmed().isEmpty() ? -1 : box->findData(code.trimmed()));
}

void ShowCode(QComboBox* box, const QString& code)
{
    const QSignalBlocker hold(box);
    box->setCurrentIndex(code.trimmed().isEmpty() ? -1 : box->findData(code.trimmed()));
}

void ShowText(QComboBox* box, const QString& text)
{
    const QSignalBlocker hold(box);
    // The index goes first, since changing it also replaces the edit text. A text outside the list
    // gives -1 and is then still shown by an editable box.
    box->setCurrentIndex(box->findText(text));
    if (box->isEditable())
        box->setEditText(text);
}

QString CodeOf(const QComboBox* box) { return box->currentIndex() < 0 ? QString() : box->currentData().toString(); }

void PrintHeader(QWidget* owner, TFormDM& dm, GoodsDocument& doc, const QString& shortName, const QString& title,
                 double total, bool withLines)
{
    const ChosenFormat chosen = ChoosePrintFormat(owner, PrintFormats::ContextOf(dm), PrintFormats::Family::Bill, shortName,
                                                  PrintFormats::DefaultDocumentTemplate(title));
    // A ticket layout ends here, before any values or datasets are built.
    if (chosen.ticketLayout)
        return;
    const BillPrintValues values(BillPrintContextOf(dm), doc.header(), 0, withLines ? &doc.lines() : nullptr, title, total);
    QHash<QString, report::Dataset> datasets;
    datasets.insert(QStringLiteral("SQL_ZB"), PrintDataset(doc.header(), false, 0));
    if (withLines)
        datasets.insert(QStringLiteral("SQL_MX"), PrintDataset(doc.lines(), false));
    // The preview flag also decides the message: it appears only when the report succeeded and
    // went straight to the printer.
    const bool preview = chosen.lookup.preview;
    if (report::ShowReport(owner, chosen.report, datasets, values.Callback(), preview, chosen.copies(), chosen.rowsPerPage()) &&
        !preview)
        MsgBox(owner, QStringLiteral("打印完成！"), QStringLiteral("提示："), mb::Ok);
}

}  // namespace clinic::forms
