#include "print/ShippedFormats.h"

#include "print/PrintFormat.h"
#include "print/TemplateStore.h"

#include <QDir>
#include <QFileInfo>

namespace PrintFormats {

using report::Band;
using report::BandKind;
using report::ReportObject;
using report::ReportTemplate;

QString ShippedFormat::fileName() const
{
    return fullName + QStringLiteral("打印格式1.frf");
}

const QList<ShippedFormat>& ShippedDocumentFormats()
{
    static const QList<ShippedFormat> formats{
        {QStringLiteral("DHD"), QStringLiteral("采购订货单")}, {QStringLiteral("RKD"), QStringLiteral("采购入库单")},
        {QStringLiteral("SHD"), QStringLiteral("采购收货单")}, {QStringLiteral("YSD"), QStringLiteral("采购验收单")},
        {QStringLiteral("THD"), QStringLiteral("采购退货单")}, {QStringLiteral("DBD"), QStringLiteral("调拨单"), false},
        {QStringLiteral("XTD"), QStringLiteral("销售退货单")}, {QStringLiteral("XSD"), QStringLiteral("销售出库单")},
    };
    return formats;
}

namespace {

ReportObject text(double x, double y, double w, double h, const QString& t, int frame = report::FrameNone,
                  Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    ReportObject o;
    o.rect = QRectF(x, y, w, h);
    o.text = t;
    o.frame = frame;
    o.alignment = align;
    return o;
}

Band band(BandKind kind, double height, QList<ReportObject> objects)
{
    Band b;
    b.kind = kind;
    b.height = height;
    b.objects = std::move(objects);
    return b;
}

struct Column {
    const char* title;
    const char* field;  // of SQL_MX
    double width;       // mm
    int decimals;       // -1: text
};

// 190 mm: the width of A4 inside the default margins.
const Column kLines[] = {
    {"药品编码", "YPBM", 22, -1}, {"药品名称", "YPMC", 40, -1}, {"规格", "YPGG", 26, -1},
    {"单位", "JLDW", 12, -1},     {"批号", "SCPH", 24, -1},     {"数量", "SL", 20, 2},
    {"单价", "DJ", 20, 4},        {"金额", "JE", 26, 2},
};

}  // namespace

ReportTemplate DefaultDocumentTemplate(const QString& title)
{
    ReportTemplate t;
    t.datasets = {QStringLiteral("SQL_ZB"), QStringLiteral("SQL_MX")};
    const Qt::Alignment centred = Qt::AlignCenter;
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;

    // Title and header on every page, so each sheet of a long document says what it is.
    ReportObject heading = text(0, 0, 190, 10, title, report::FrameNone, centred);
    heading.font.family = QStringLiteral("黑体");
    heading.font.size = 16;
    heading.font.bold = true;
    ReportObject date = text(95, 12, 95, 5, QStringLiteral("日期：[SQL_ZB.\"RQ\"]"));
    date.dateFormat = QStringLiteral("yyyy-MM-dd");
    t.bands << band(BandKind::PageHeader, 24,
                    {heading, text(0, 12, 95, 5, QStringLiteral("单据编号：[SQL_ZB.\"ID\"]")),
                     date,
                     text(0, 18, 95, 5, QStringLiteral("往来单位：[SQL_ZB.\"DWMC\"]")),
                     text(95, 18, 95, 5, QStringLiteral("经办人：[SQL_ZB.\"JBRMC\"]"))});

    QList<ReportObject> heads;
    QList<ReportObject> cells;
    double x = 0;
    for (const Column& c : kLines) {
        const bool number = c.decimals >= 0;
        heads << text(x, 0, c.width, 6, QString::fromUtf8(c.title), report::FrameAll, centred);
        ReportObject cell = text(x, 0, c.width, 6, QStringLiteral("[SQL_MX.\"%1\"]").arg(QLatin1String(c.field)),
                                 report::FrameAll, number ? right : Qt::AlignLeft | Qt::AlignVCenter);
        cell.decimals = c.decimals;
        cell.wrap = !number;
        cells << cell;
        x += c.width;
    }
    t.bands << band(BandKind::ColumnHeader, 6, heads);
    Band lines = band(BandKind::MasterData, 6, cells);
    lines.dataset = QStringLiteral("SQL_MX");
    lines.stretch = true;
    t.bands << lines;

    ReportObject subtotal = text(0, 0, 190, 6, QStringLiteral("本页小计：数量 [SUM(SQL_MX.\"SL\")]  金额 [SUM(SQL_MX.\"JE\")]"),
                                 report::FrameNone, right);
    subtotal.decimals = 2;
    t.bands << band(BandKind::PageFooter, 14,
                    {subtotal, text(0, 7, 190, 6, QStringLiteral("第[PAGE#]页 共[TOTALPAGES#]页"), report::FrameNone,
                                    centred)});

    bool taxed = true;
    for (const ShippedFormat& f : ShippedDocumentFormats())
        if (f.fullName == title)
            taxed = f.taxed;
    QString totals = QStringLiteral("合计：数量 [SUM(SQL_MX.\"SL\")]  金额 [SUM(SQL_MX.\"JE\")]");
    if (taxed)
        totals += QStringLiteral("  税额 [SUM(SQL_MX.\"SE\")]  价税合计 [SUM(SQL_MX.\"HJ\")]");
    ReportObject total = text(0, 0, 190, 6, totals, report::FrameAll, right);
    total.decimals = 2;
    t.bands << band(BandKind::Summary, 14, {total, text(0, 7, 190, 6, QStringLiteral("[DXJE]"), report::FrameAll)});
    return t;
}

QString LayShippedFormats(const QString& programFolder)
{
    for (const ShippedFormat& f : ShippedDocumentFormats()) {
        const QString folder = FamilyFolder(programFolder, Family::Bill) + f.fullName + QLatin1Char('/');
        const QString file = folder + f.fileName();
        // An existing file may be the operator's own edit of the shipped one: keep it.
        if (QFileInfo::exists(file))
            continue;
        if (!QDir().mkpath(folder))
            return QStringLiteral("cannot create %1").arg(QDir::toNativeSeparators(folder));
        QString error;
        if (!WriteFileAtomically(file, report::TemplateStore::Pack(DefaultDocumentTemplate(f.fullName)), {}, error))
            return QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(file), error);
    }
    return {};
}

}  // namespace PrintFormats
