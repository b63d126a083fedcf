// The till return's checks before it is saved, without a window: what a line still lacks, and the
// line walk that drops empty lines and numbers the others. The settlement lines and the points of
// the return are the sales return's (sales::CheckSalesSettlement).
#pragma once

#include <QString>

class GoodsDocument;
class QWidget;

namespace till {

// What the line lacks, the last of: a warehouse (a stocked line), a quantity (a stocked line that
// is no gift), trace codes (a traced medicine without any, while they are required), a batch
// (kept by batch), an expiry (a medicine with a shelf life); empty when nothing.
struct ReturnLineFields {
    QString CB, ZP, JG, CKBM, UID, SCPH;
    double SL = 0;
    int YXQX = 0;
    bool hasExpiry = false;
};
QString ReturnLineMissing(const ReturnLineFields& line, bool traceCodesRequired);

// The lines: those without a medicine are dropped, each other one numbered 1, 2, … and the first
// gives the summary ZY; the first that lacks something stops the walk ("当前行的[" + item +
// "]还没有填写呢！"), as does a return without lines ("还没有填写药品明细呢！").
struct ReturnLinesResult {
    bool ok = false;
    int row = -1;  // the refused line, current afterwards
};
ReturnLinesResult CheckReturnLines(GoodsDocument& doc, bool traceCodesRequired, QWidget* owner);

}  // namespace till
