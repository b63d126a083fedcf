/*
 * Walks the lines of a till return before it is saved, drops blank ones, renumbers the rest and
 * stops with a message at the first incomplete one. CheckReturnLines copies each row into a
 * ReturnLineFields and leaves the verdict to ReturnLineMissing, which needs neither document nor
 * window. Lines before a refused one have already been cleaned and numbered when it returns.
 */
#include "TillReturnChecks.h"

#include "GoodsDocument.h"

#include "base/Prompter.h"
#include "db/RowSet.h"
#include "print/BillPrintValues.h"

namespace till {

namespace {

QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

const QString kHint = QStringLiteral("提示：");

}  // namespace

QString ReturnLineMissing(const ReturnLineFields& l, bool traceCodesRequired)
{
    QString missing;
    // Any CB other than "N" counts as stocked, an empty one too.
    const bool stocked = l.CB != QLatin1String("N");
    if (stocked && l.CKBM.isEmpty())
        missing = QStringLiteral("仓库");
    // Later tests overwrite earlier ones: a stocked line with neither warehouse nor quantity is
    // reported for 数量 only.
    if (stocked && l.ZP == QLatin1String("F") && l.SL == 0)
        missing = QStringLiteral("数量");
    if (l.JG == QLatin1String("T") && l.UID.isEmpty() && traceCodesRequired)
        missing = QStringLiteral("追溯码");
    if (l.CB == QLatin1String("A") && l.SCPH.isEmpty())
        missing = QStringLiteral("生产批号");
    if (l.YXQX > 0 && !l.hasExpiry)
        missing = QStringLiteral("有效期至");
    return missing;
}

ReturnLinesResult CheckReturnLines(GoodsDocument& doc, bool traceCodesRequired, QWidget* owner)
{
    ReturnLinesResult result;
    RowSet& lines = doc.lines();
    const bool guard = doc.calcEnabled;
    // Calculation rests while rows are removed and numbered; every way out puts the earlier
    // setting back, before any message is shown.
    doc.calcEnabled = false;
    int number = 0;
    for (int r = 0; r < lines.count();) {
        auto value = [&](const char* c) { return text(lines.value(r, QString::fromLatin1(c))); };
        if (value("YPBM").isEmpty()) {
            // The next row moves up into r, so r must not advance here or that row would be
            // skipped.
            lines.Remove(r);
            continue;
        }
        ReturnLineFields f;
        f.CB = value("CB");
        f.ZP = value("ZP");
        f.JG = value("JG");
        f.CKBM = value("CKBM");
        f.UID = value("UID");
        f.SCPH = value("SCPH");
        f.SL = lines.value(r, QStringLiteral("SL")).toDouble();
        f.YXQX = lines.value(r, QStringLiteral("YXQX")).toInt();
        f.hasExpiry = !lines.value(r, QStringLiteral("YXQZ")).isNull() && !value("YXQZ").isEmpty();
        const QString missing = ReturnLineMissing(f, traceCodesRequired);
        if (!missing.isEmpty()) {
            doc.calcEnabled = guard;
            result.row = r;
            MsgBox(owner, QStringLiteral("当前行的[") + missing + QStringLiteral("]还没有填写呢！"), kHint, mb::IconWarning);
            return result;
        }
        ++number;
        // Written only when it differs, so lines already in order stay untouched. After the second
        // of three lines is dropped, the third goes from 3 to 2.
        if (lines.value(r, QStringLiteral("NB")).toInt() != number)
            lines.setValue(r, QStringLiteral("NB"), number);
        if (number == 1)
            FillBillSummary(doc.context().connection, QStringLiteral("XTD_POS"), doc.header(), 0, value("YPMC"));
        ++r;
    }
    doc.calcEnabled = guard;
    if (number == 0) {
        MsgBox(owner, QStringLiteral("还没有填写药品明细呢！"), kHint, mb::IconWarning);
        return result;
    }
    result.ok = true;
    return result;
}

}  // namespace till
