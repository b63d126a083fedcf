/*
 * Shows the trace codes in stock of one medicine as plain text. The constructor does all the work:
 * it strips the report frame down to a read-only text box and fills it once, so later bookings
 * appear only in a newly opened window.
 */
#include "Kc009Form.h"

#include "StockDrillDowns.h"
#include "session/DMForm.h"
#include "ui/DataGrid.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>

TFormKc009::TFormKc009(QWidget* owner, TFormDM& dm, const QString& dept, const QString& warehouse,
                       const QString& drugCode, const QString& drugName)
    : TReportDialog(owner, dm, QStringLiteral("FormKc009"), QStringLiteral("库存追溯码(品名:") + drugName + u')')
{
    resize(420, 480);
    // The frame brings these controls with it; the text box takes their place.
    for (QPushButton* b : {frame->btRun, frame->btPrint, frame->btExport, frame->btExit})
        b->hide();
    frame->grid->hide();
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    frame->boxes->addWidget(Memo1);
    Memo1->setPlainText(TraceCodeListText(ReadTraceCodesInStock(dm, dept, warehouse, drugCode)));
}

TFormKc009* TFormKc009::CreateFor(QWidget* owner, const QString& dept, const QString& warehouse,
                                  const QString& drugCode, const QString& drugName)
{
    // FormDM has to exist by now, as it is dereferenced unchecked.
    return new TFormKc009(owner, *FormDM, dept, warehouse, drugCode, drugName);
}
