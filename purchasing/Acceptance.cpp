/*
 * Holds the table of inspection checks for a purchase acceptance line and the rules that fill and
 * test such a line. The table drives the defaults of a new line, and its entry for HGSL leads to
 * ResetQualifiedQuantity, which other code can also call alone when SL changes.
 * AcceptanceLineFinding only reads the line and returns at most one message. The rules keep no
 * state of their own: everything is read from and written to the row set passed in.
 */
#include "Acceptance.h"

#include "db/RowSet.h"

namespace purchasing {

namespace {
QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }
}  // namespace

const QList<AcceptanceCheck>& AcceptanceChecks()
{
    // The lists are built on the first call and live until the program ends, so the returned
    // reference stays valid.
    static const QStringList pass{QStringLiteral("合格"), QStringLiteral("不合格")};
    static const QStringList present{QStringLiteral("有"), QStringLiteral("无")};
    static const QList<AcceptanceCheck> checks{
        {QStringLiteral("抽样数量："), QStringLiteral("CY_SL"), {}, {}},
        {QStringLiteral("抽样合格数量："), QStringLiteral("CY_HG"), {}, {}},
        {QStringLiteral("抽样外观："), QStringLiteral("CY_WG"), pass, QStringLiteral("合格")},
        {QStringLiteral("抽样包装："), QStringLiteral("CY_BZ"), pass, QStringLiteral("合格")},
        {QStringLiteral("抽样标签："), QStringLiteral("CY_BQ"), pass, QStringLiteral("合格")},
        {QStringLiteral("抽样说明书："), QStringLiteral("CY_SMS"), present, QStringLiteral("有")},
        {QStringLiteral("合格证："), QStringLiteral("CY_HGZ"), present, QStringLiteral("有")},
        {QStringLiteral("验收合格数量："), QStringLiteral("HGSL"), {}, QStringLiteral("SL")},
        {QStringLiteral("检验报告书："), QStringLiteral("JYBGS"), present, QStringLiteral("有")},
        {QStringLiteral("质量状况："), QStringLiteral("ZLZK"), pass, QStringLiteral("合格")},
        {QStringLiteral("验收结论："), QStringLiteral("YSJL"), pass, QStringLiteral("合格")},
        {QStringLiteral("验收人二："), QStringLiteral("YSR2"), {}, {}},
    };
    return checks;
}

void SetAcceptanceLineDefaults(RowSet& lines, int row)
{
    for (const AcceptanceCheck& c : AcceptanceChecks()) {
        // Checks without a starting value stay as they are, and a row set read without one of the
        // columns is not written to in that column.
        if (c.initial.isEmpty() || lines.columnIndex(c.column) < 0)
            continue;
        // Here "SL" names a column to copy from; stored like the other defaults, it would put the
        // letters into HGSL.
        if (c.initial == QLatin1String("SL"))
            ResetQualifiedQuantity(lines, row);
        else
            lines.setValue(row, c.column, c.initial);
    }
}

void ResetQualifiedQuantity(RowSet& lines, int row)
{
    const QVariant sl = lines.value(row, QStringLiteral("SL"));
    const QVariant hgsl = lines.value(row, QStringLiteral("HGSL"));
    // Null converts to 0, so the null test is needed beside the number test: SL null with HGSL 0
    // still writes null. Equal values are not written again.
    if (sl.isNull() != hgsl.isNull() || sl.toDouble() != hgsl.toDouble())
        lines.setValue(row, QStringLiteral("HGSL"), sl);
}

bool AcceptanceTypedTextTaken(const RowSet& lines, int row, const QString& field)
{
    if (field == QLatin1String("SCPH"))
        return text(lines.value(row, QStringLiteral("CB"))) == QLatin1String("A");
    if (field == QLatin1String("YXQZ"))
        return lines.value(row, QStringLiteral("YXQX")).toInt() > 0;
    return true;
}

PendingMessage AcceptanceLineFinding(const RowSet& lines, int row, const QDate& documentDate)
{
    const QString cb = text(lines.value(row, QStringLiteral("CB")));
    const int shelfLife = lines.value(row, QStringLiteral("YXQX")).toInt();
    const QDate expiry = lines.value(row, QStringLiteral("YXQZ")).toDate();
    const double sl = lines.value(row, QStringLiteral("SL")).toDouble();
    QString label, message;
    // A failing rule overwrites both texts, so the last failure wins. With SL 0 and HGSL 5 on a
    // line not of mode "N", the first rule sets the label, then the last one clears it and sets
    // its message.
    auto finding = [&](bool failed, const QString& l, const QString& m) {
        if (failed) {
            label = l;
            message = m;
        }
    };
    // An empty SL reads as 0 and fails here too.
    finding(cb != QLatin1String("N") && sl == 0, QStringLiteral("数量"), {});
    finding(cb == QLatin1String("A") && text(lines.value(row, QStringLiteral("SCPH"))).isEmpty(),
            QStringLiteral("生产批号"), {});
    finding(shelfLife > 0 && !expiry.isValid(), QStringLiteral("有效期至"), {});
    // An expiry on the document date itself passes, and without a valid document date the
    // comparison is skipped.
    finding(shelfLife > 0 && expiry.isValid() && documentDate.isValid() && expiry < documentDate, {},
            QStringLiteral("药品已过期！"));
    finding(lines.value(row, QStringLiteral("HGSL")).toDouble() > sl, {}, QStringLiteral("验收合格数量大于到货数量！"));
    PendingMessage m;
    if (!message.isEmpty())
        m.text = QStringLiteral("当前行的") + message + QStringLiteral("！");
    else if (!label.isEmpty())
        m.text = QStringLiteral("当前行的[") + label + QStringLiteral("]还没有填写呢！");
    else
        return m;
    m.caption = QStringLiteral("提示：");
    m.flags = mb::IconWarning;
    return m;
}

}  // namespace purchasing
