// A document window's print laid out without a printer: what one extra page-footer object shows on
// each prepared page, so the frame's page variables can be read page by page.
#pragma once

#include "GoodsDocumentForm.h"
#include "print/ReportEngine.h"

#include <QStringList>

namespace testkit {

inline QStringList PageFooterTexts(TGoodsDocumentForm& w, const BillPrintValues& values, const QString& footerText)
{
    ChosenFormat chosen = w.LoadPrintFormat();
    const QString mark = QStringLiteral("@@");
    for (report::Band& b : chosen.report.bands)
        if (b.kind == report::BandKind::PageFooter) {
            report::ReportObject o;
            o.rect = QRectF(0, 0, 60, 5);
            o.text = mark + footerText;
            b.objects << o;
        }
    const report::ReportData data = w.PrintData(values);
    report::ReportEngine engine(chosen.report);
    for (auto it = data.datasets.begin(); it != data.datasets.end(); ++it)
        engine.SetDataset(it.key(), it.value());
    engine.SetVariables(data.variables);
    engine.SetRowsPerPage(w.rowsPerPage);
    engine.Prepare();
    QStringList texts;
    for (const report::PreparedPage& p : engine.pages())
        for (const report::PreparedItem& i : p.items)
            if (i.text.startsWith(mark))
                texts << i.text.mid(mark.size());
    return texts;
}

}  // namespace testkit
