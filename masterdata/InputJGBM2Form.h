// Trace codes of one outgoing line (THD, XSD, DCD): scanned codes carry the line's batch, the
// booked-out state and the sending department of a transfer; a double click removes one.
#pragma once

#include "InputJGBM1Form.h"

class TFormInputJGBM2 : public TTraceCodeWindow {
    Q_OBJECT
public:
    // split: "F" from the back office, the line's CL from the till (kept only).
    TFormInputJGBM2(QWidget* owner, TFormDM& dm, const QVariantMap& header, QVariantMap& line, RowSet& codes,
                    const QString& kind, const QString& split, const QStringList& usedUids = {});

    QString Split;
};
