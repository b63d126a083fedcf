/*
 * Builds the default print templates for documents, receipts, labels and price tags, and writes
 * them to disk where no file exists yet. DefaultDocumentTemplate looks a title up in the static
 * list of formats and lets the flags found there choose a builder; LayShippedFormats packs the
 * result and stores it under the path from ShippedFileName. The document builders share the
 * helpers text, band and addLineBands and lay everything out on a width of 190 mm. Values are
 * bound by name in brackets, to the datasets SQL_ZB and SQL_MX or to variables the caller
 * supplies, so those names have to agree with the data given at printing.
 */
#include "print/ShippedFormats.h"

#include "print/PrintFormat.h"
#include "print/TemplateStore.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace PrintFormats {

using report::Band;
using report::BandKind;
using report::ReportObject;
using report::ReportTemplate;

// The name follows the full name, e.g. 采购订货单打印格式1.frf, so changing a full name makes
// LayShippedFormats look for, and write, a different file.
QString ShippedFormat::fileName() const
{
    return fullName + QStringLiteral("打印格式1.frf");
}

const QList<ShippedFormat>& ShippedDocumentFormats()
{
    // The list is built once and lives until the program ends, which lets shippedFormat and
    // FindShippedFormat hand out pointers into it. All entries but the last two fill their members
    // by position, so a member inserted in the middle of ShippedFormat would shift the values
    // after it; add new ones at the end or name them as the last two entries do.
    static const QList<ShippedFormat> formats{
        {QStringLiteral("DHD"), QStringLiteral("采购订货单")}, {QStringLiteral("RKD"), QStringLiteral("采购入库单")},
        {QStringLiteral("SHD"), QStringLiteral("采购收货单")}, {QStringLiteral("YSD"), QStringLiteral("采购验收单")},
        {QStringLiteral("THD"), QStringLiteral("采购退货单")}, {QStringLiteral("DBD"), QStringLiteral("调拨单"), false},
        {QStringLiteral("CJD"), QStringLiteral("采购冲价单"), false, false, false, false, false, false, false, false, {}, true},
        {QStringLiteral("XTD"), QStringLiteral("销售退货单")}, {QStringLiteral("XSD"), QStringLiteral("销售出库单")},
        {QStringLiteral("CFD"), QStringLiteral("处方单"), false, true},
        {QStringLiteral("BSD"), QStringLiteral("报损单"), false}, {QStringLiteral("BYD"), QStringLiteral("报溢单"), false},
        {QStringLiteral("CLD"), QStringLiteral("拆零单"), false},
        {QStringLiteral("PDD"), QStringLiteral("盘点单"), false},
        {QStringLiteral("TZD"), QStringLiteral("库存成本差额调整单"), false, false, false, false, false, false, false, false, {},
         false, true, QStringLiteral("库存成本差异调整单")},
        {QStringLiteral("ORD"), QStringLiteral("其它入库单"), false}, {QStringLiteral("OCD"), QStringLiteral("其它出库单"), false},
        {QStringLiteral("JBD"), QStringLiteral("交(接)班单"), false, false, true},
        {QStringLiteral("SRD"), QStringLiteral("收入单"), false, false, false, true},
        {QStringLiteral("SKD"), QStringLiteral("收款单"), false, false, false, true, true},
        {QStringLiteral("FKD"), QStringLiteral("付款单"), false, false, false, true, true},
        {QStringLiteral("ZCD"), QStringLiteral("支出单"), false, false, false, true},
        {QStringLiteral("JZPZ"), QStringLiteral("记账凭证"), false, false, false, false, false, true},
        {QStringLiteral("TJD"), QStringLiteral("调价单"), false, false, false, false, false, false, true},
        {QStringLiteral("CXD"), QStringLiteral("促销单"), false, false, false, false, false, false, true},
        {QStringLiteral("CZD"), QStringLiteral("充值单"), false, false, false, true},
        {QStringLiteral("ZZD"), QStringLiteral("转账单"), false, false, false, true},
        {QStringLiteral("HXD"), QStringLiteral("核销单"), false, false, false, true, true},
        {QStringLiteral("FSD"), QStringLiteral("待摊费用发生单"), false, false, false, true, false, false, false, false, QStringLiteral("DTX")},
        {QStringLiteral("TXD"), QStringLiteral("待摊费用摊销单"), false, false, false, true, false, false, false, false, QStringLiteral("XTX")},
        {QStringLiteral("ASS"), QStringLiteral("组装单"), false, false, false, false, false, false, false, true},
        {.shortName = QStringLiteral("YPTM"), .fullName = QStringLiteral("药品条码"), .taxed = false, .label = true},
        {.shortName = QStringLiteral("YPJQ"), .fullName = QStringLiteral("药品价签"), .taxed = false, .tag = true},
    };
    return formats;
}

namespace {

// Places a text object, in millimetres from its band's corner. Font, wrapping, decimals and date
// format keep their defaults, which is why the builders hold some objects in a variable first and
// set those members before adding them to a band.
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

// Sets just the kind, height and objects. A band that runs over data still needs its dataset, as
// addLineBands shows.
Band band(BandKind kind, double height, QList<ReportObject> objects)
{
    Band b;
    b.kind = kind;
    b.height = height;
    b.objects = std::move(objects);
    return b;
}

// One column of a line table, used for both its heading and its cell. The strings are not owned:
// `field` has to stay valid until addLineBands has built the cells from it.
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

// The correction's amount is the difference 差额 of each batch's old cost 原价 and new price 现价.
const Column kCorrectionLines[] = {
    {"药品编码", "YPBM", 20, -1}, {"药品名称", "YPMC", 34, -1}, {"规格", "YPGG", 20, -1}, {"单位", "JLDW", 10, -1},
    {"批号", "SCPH", 22, -1},     {"数量", "SL", 16, 2},        {"原价", "YJ", 16, 2},    {"现价", "XJ", 16, 2},
    {"差价", "DJ", 16, 2},        {"差额", "JE", 20, 2},
};

// The widths add up to 190 here too. The days column has 0 decimals, so it still counts as a
// number and is aligned right, whereas -1 would make it text.
const Column kPrescriptionLines[] = {
    {"药品名称", "YPMC", 46, -1}, {"规格", "YPGG", 28, -1}, {"单位", "JLDW", 12, -1}, {"一次用量", "YL", 18, 4},
    {"用量单位", "DW", 16, -1},   {"用法", "YF", 18, -1},   {"频次", "PL", 16, -1},   {"天数", "TS", 14, 0},
    {"总量", "ZL", 22, 4},
};

// Each price stands as a pair, old then new. Six columns of 16 mm take 96 and the four before them
// 94, which fills the 190 mm; widening one means narrowing another.
const Column kPriceLines[] = {
    {"药品编码", "YPBM", 20, -1}, {"药品名称", "YPMC", 38, -1}, {"规格", "YPGG", 24, -1}, {"单位", "JLDW", 12, -1},
    {"原零售价", "LSJ_OLD", 16, 2}, {"新零售价", "LSJ", 16, 2}, {"原会员价", "HYJ_OLD", 16, 2},
    {"新会员价", "HYJ", 16, 2}, {"原批发价", "PFJ_OLD", 16, 2}, {"新批发价", "PFJ", 16, 2},
};

// The adjustment's lines carry a batch's leftover value and no quantity.
const Column kCostDifferenceLines[] = {
    {"药品编码", "YPBM", 24, -1}, {"药品名称", "YPMC", 46, -1}, {"规格", "YPGG", 28, -1},
    {"单位", "JLDW", 14, -1},     {"生产批号", "SCPH", 28, -1}, {"有效期至", "YXQZ", 22, -1},
    {"成本差额", "JE", 28, 2},
};

// Searches the document list and not the receipts, by exact full name. A null result is normal:
// DefaultDocumentTemplate then uses its general layout.
const ShippedFormat* shippedFormat(const QString& title)
{
    for (const ShippedFormat& f : ShippedDocumentFormats())
        if (f.fullName == title)
            return &f;
    return nullptr;
}

// The line table of a layout: titles, then the cells of SQL_MX.
void addLineBands(ReportTemplate& t, const Column* columns, int count)
{
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    QList<ReportObject> heads;
    QList<ReportObject> cells;
    // Headings and cells take the same running x and width, so their frames line up. With kLines
    // the columns start at 0, 22, 62, 88 and so on.
    double x = 0;
    for (int i = 0; i < count; ++i) {
        const Column& c = columns[i];
        // The decimals decide how a cell behaves: 0 or more makes it a number, aligned right on
        // one line, and -1 makes it text, aligned left and wrapped.
        const bool number = c.decimals >= 0;
        heads << text(x, 0, c.width, 6, QString::fromUtf8(c.title), report::FrameAll, Qt::AlignCenter);
        // The field "YPMC" becomes the reference [SQL_MX."YPMC"]. Titles are read as UTF-8 but
        // field names as Latin-1, so a field name must stay within Latin-1.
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
    // The text cells wrap, so the row has to be able to grow beyond its 6 mm for a long name to
    // show in full.
    lines.stretch = true;
    t.bands << lines;
}

// Spans the full 190 mm, centred. The title may itself be a reference, as voucherTemplate does
// with [TITLE].
ReportObject heading(const QString& title)
{
    ReportObject h = text(0, 0, 190, 10, title, report::FrameNone, Qt::AlignCenter);
    h.font.family = QStringLiteral("黑体");
    h.font.size = 16;
    h.font.bold = true;
    return h;
}

ReportTemplate prescriptionTemplate(const QString& title)
{
    ReportTemplate t;
    t.datasets = {QStringLiteral("SQL_ZB"), QStringLiteral("SQL_MX")};
    // The date is built apart from the other texts because its format has to be set on the object
    // before it goes into the band.
    ReportObject date = text(95, 12, 95, 5, QStringLiteral("开方日期：[SQL_ZB.\"RQ\"]"));
    date.dateFormat = QStringLiteral("yyyy-MM-dd");
    // The last row starts at 36 and is 5 high, so it ends at 41 inside the 42 mm band. Another row
    // needs a higher band as well, or it would reach into the column headings.
    t.bands << band(BandKind::PageHeader, 42,
                    {heading(title), text(0, 12, 95, 5, QStringLiteral("处方单号：[SQL_ZB.\"ID\"]")), date,
                     text(0, 18, 70, 5, QStringLiteral("姓名：[SQL_ZB.\"XM\"]")),
                     text(70, 18, 50, 5, QStringLiteral("性别：[SQL_ZB.\"XB\"]")),
                     text(120, 18, 70, 5, QStringLiteral("年龄：[SQL_ZB.\"NL\"]")),
                     text(0, 24, 95, 5, QStringLiteral("部门：[SQL_ZB.\"BMMC\"]")),
                     text(95, 24, 95, 5, QStringLiteral("处方类型：[SQL_ZB.\"CFLX\"]")),
                     text(0, 30, 190, 5, QStringLiteral("诊断结果：[SQL_ZB.\"ZDJG\"]")),
                     text(0, 36, 190, 5, QStringLiteral("家庭住址：[SQL_ZB.\"DZ\"]"))});
    addLineBands(t, kPrescriptionLines, int(std::size(kPrescriptionLines)));
    t.bands << band(BandKind::PageFooter, 8,
                    {text(0, 1, 190, 6, QStringLiteral("第[PAGE#]页 共[TOTALPAGES#]页"), report::FrameNone, Qt::AlignCenter)});
    // The signatures go in the summary, after the last medicine, and share the width as 64 + 63 +
    // 63 = 190.
    t.bands << band(BandKind::Summary, 8,
                    {text(0, 1, 64, 6, QStringLiteral("处方医师：[SQL_ZB.\"CFYS\"]")),
                     text(64, 1, 63, 6, QStringLiteral("调配人员：[SQL_ZB.\"TPRY\"]")),
                     text(127, 1, 63, 6, QStringLiteral("审方药师：[SQL_ZB.\"SFYS\"]"))});
    return t;
}

// One row per payment method: received, refunded and balance, with the three amounts to two
// decimals.
const Column kHandoverLines[] = {
    {"结算方式编码", "BM", 30, -1}, {"结算方式", "MC", 55, -1}, {"收款", "SK", 35, 2},
    {"退款", "TK", 35, 2},          {"余额", "YE", 35, 2},
};

// The handover's figures come from its header; the per-method takings are its lines.
ReportTemplate handoverTemplate(const QString& title)
{
    ReportTemplate t;
    t.datasets = {QStringLiteral("SQL_ZB"), QStringLiteral("SQL_MX")};
    ReportObject date = text(95, 12, 95, 5, QStringLiteral("日期：[SQL_ZB.\"RQ\"]"));
    date.dateFormat = QStringLiteral("yyyy-MM-dd");
    // Names without a dataset, such as [JBR] and [KDSL], are answered by the caller's variables.
    // The counts and cash figures are therefore worked out before printing; this layout only
    // places them.
    t.bands << band(BandKind::PageHeader, 36,
                    {heading(title), text(0, 12, 95, 5, QStringLiteral("单据编号：[SQL_ZB.\"ID\"]")), date,
                     text(0, 18, 95, 5, QStringLiteral("交班人：[JBR]")),
                     text(95, 18, 95, 5, QStringLiteral("接班人：[GBR]")),
                     text(0, 24, 190, 5,
                          QStringLiteral("销售出库单：[KDSL] 张  收现金 [BBSK]    销售退货单：[TDSL] 张  退现金 [BBTK]")),
                     text(0, 30, 190, 5, QStringLiteral("会员充值单：[CZSL] 张  充现金 [BBCZ]"))});
    addLineBands(t, kHandoverLines, int(std::size(kHandoverLines)));
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    // The total is the variable [SKHJ] and not a SUM over the lines, so it shows whatever figure
    // the caller works out.
    t.bands << band(BandKind::Summary, 20,
                    {text(0, 1, 190, 6, QStringLiteral("合计：[SKHJ]"), report::FrameAll, right),
                     text(0, 8, 190, 5,
                          QStringLiteral("初始现金 [CSJE]  营业现金 [YYJE]  现金合计 [QXJE]  留存现金 [BBYE]  上交现金 [SJJE]")),
                     text(0, 14, 190, 5, QStringLiteral("备注：[SQL_ZB.\"BZ\"]"))});
    t.bands << band(BandKind::PageFooter, 8,
                    {text(0, 1, 190, 6, QStringLiteral("第[PAGE#]页 共[TOTALPAGES#]页"), report::FrameNone, Qt::AlignCenter)});
    return t;
}

// The amount has to stay the third column, because moneyTemplate replaces the field at index 2 for
// formats that name their own amount field.
const Column kAccountLines[] = {
    {"科目编码", "KMBM", 30, -1}, {"科目名称", "KMQC", 70, -1}, {"金额", "JE", 30, 2}, {"备注", "BZ", 60, -1},
};

// A document number of 16 characters and a date stay on one line.
const Column kSourceLines[] = {
    {"单据类型", "DJLX", 20, -1}, {"单据编号", "DJID", 38, -1}, {"开单日期", "DJRQ", 24, -1}, {"摘要", "ZY", 28, -1},
    {"应结算金额", "YJS", 20, 2}, {"已结算金额", "EJS", 20, 2},  {"未结算金额", "WJS", 20, 2}, {"本次金额", "XJS", 20, 2},
};

// A money document's amount is its header's ZJE, so the totals print that and not a sum of lines
// (a receipt's lines carry what each source still owes beside what this one settles).
ReportTemplate moneyTemplate(const ShippedFormat& f)
{
    ReportTemplate t;
    t.datasets = {QStringLiteral("SQL_ZB"), QStringLiteral("SQL_MX")};
    ReportObject date = text(95, 12, 95, 5, QStringLiteral("日期：[SQL_ZB.\"RQ\"]"));
    date.dateFormat = QStringLiteral("yyyy-MM-dd");
    t.bands << band(BandKind::PageHeader, 30,
                    {heading(f.fullName), text(0, 12, 95, 5, QStringLiteral("单据编号：[SQL_ZB.\"ID\"]")), date,
                     text(0, 18, 95, 5, QStringLiteral("往来单位：[SQL_ZB.\"DWMC\"]")),
                     text(95, 18, 95, 5, QStringLiteral("结算方式：[SQL_ZB.\"JSFSMC\"]")),
                     text(0, 24, 95, 5, QStringLiteral("部门：[SQL_ZB.\"BMMC\"]")),
                     text(95, 24, 95, 5, QStringLiteral("经办人：[SQL_ZB.\"JBRMC\"]"))});
    // Source lines are tested first, so a format that sets sourceLines gets kSourceLines whatever
    // its amountField holds. An empty amountField means the usual JE column.
    if (f.sourceLines)
        addLineBands(t, kSourceLines, int(std::size(kSourceLines)));
    else if (f.amountField.isEmpty())
        addLineBands(t, kAccountLines, int(std::size(kAccountLines)));
    else {
        // This array owns the bytes that lines[2].field points to, so it must live until
        // addLineBands returns. After that the cells hold their own strings and the pointer is no
        // longer needed.
        const QByteArray amount = f.amountField.toLatin1();
        // The shared table is const and serves other documents too, so the change is made on a
        // copy. For 待摊费用发生单 the third cell becomes [SQL_MX."DTX"] while its heading stays 金额.
        Column lines[std::size(kAccountLines)];
        std::copy(std::begin(kAccountLines), std::end(kAccountLines), lines);
        lines[2].field = amount.constData();
        addLineBands(t, lines, int(std::size(lines)));
    }
    // A Column has no place for a date format, so the finished cells are adjusted here, after
    // addLineBands. They are found by the quoted field name in their text; the headings stand in
    // another band and are not touched. The account columns contain neither name, so for them the
    // loop changes nothing.
    for (Band& b : t.bands)
        if (b.kind == BandKind::MasterData)
            for (ReportObject& o : b.objects) {
                if (o.text.contains(QLatin1String("\"DJRQ\"")))
                    o.dateFormat = QStringLiteral("yyyy-MM-dd");
                // A source line names its document's kind, not its code.
                if (o.text.contains(QLatin1String("\"DJLX\"")))
                    o.text = QStringLiteral("[GG_PZ.\"FullName\"]");
            }
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    // The text holds words and a number together; the decimals apply to the number, so it prints
    // with two places.
    ReportObject total = text(0, 0, 190, 6, QStringLiteral("合计金额：[SQL_ZB.\"ZJE\"]"), report::FrameAll, right);
    total.decimals = 2;
    // The rows start at 0, 7, 14 and 20, and the last ends at 25 inside the 26 mm band. [DXJE] has
    // no dataset and comes from the caller's variables.
    t.bands << band(BandKind::Summary, 26,
                    {total, text(0, 7, 190, 6, QStringLiteral("[DXJE]"), report::FrameAll),
                     text(0, 14, 190, 5, QStringLiteral("备注：[SQL_ZB.\"BZ\"]")),
                     text(0, 20, 95, 5, QStringLiteral("制单人：[SQL_ZB.\"ZDR\"]")),
                     text(95, 20, 95, 5, QStringLiteral("审核人：[SQL_ZB.\"SHR\"]"))});
    t.bands << band(BandKind::PageFooter, 8,
                    {text(0, 1, 190, 6, QStringLiteral("第[PAGE#]页 共[TOTALPAGES#]页"), report::FrameNone, Qt::AlignCenter)});
    return t;
}

// The first three widths add up to 130, so the debit column starts at 130 and the credit column at
// 160. voucherTemplate repeats these two positions for its totals.
const Column kVoucherLines[] = {
    {"摘要", "ZY", 45, -1}, {"科目编码", "KMBM", 25, -1}, {"科目全称", "KMQC", 60, -1},
    {"借方金额", "JFJE", 30, 2}, {"贷方金额", "DFJE", 30, 2},
};

// The voucher's title is the window's print title ([TITLE]); the totals are the lines' sums, the
// amount in capitals the credit total the window supplies.
ReportTemplate voucherTemplate()
{
    ReportTemplate t;
    t.datasets = {QStringLiteral("SQL_ZB"), QStringLiteral("SQL_MX")};
    ReportObject date = text(95, 12, 95, 5, QStringLiteral("日期：[SQL_ZB.\"RQ\"]"));
    date.dateFormat = QStringLiteral("yyyy-MM-dd");
    t.bands << band(BandKind::PageHeader, 24,
                    {heading(QStringLiteral("[TITLE]")), text(0, 12, 95, 5, QStringLiteral("凭证编号：[SQL_ZB.\"ID\"]")), date,
                     text(0, 18, 95, 5, QStringLiteral("凭证字：[SQL_ZB.\"PZZ\"]")),
                     text(95, 18, 95, 5, QStringLiteral("附件数量：[SQL_ZB.\"FJS\"]张"))});
    addLineBands(t, kVoucherLines, int(std::size(kVoucherLines)));
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    // Position and width are those of the debit column, and the credit total below follows its own
    // column in the same way. If a width in kVoucherLines changes, the numbers 130, 160 and 30
    // have to follow, or the totals no longer stand under their columns.
    ReportObject debit = text(130, 0, 30, 6, QStringLiteral("[SUM(SQL_MX.\"JFJE\")]"), report::FrameAll, right);
    debit.decimals = 2;
    ReportObject credit = text(160, 0, 30, 6, QStringLiteral("[SUM(SQL_MX.\"DFJE\")]"), report::FrameAll, right);
    credit.decimals = 2;
    // The label box covers the 130 mm of the three text columns, so together with the two sums the
    // row forms one closed line of 190 mm.
    t.bands << band(BandKind::Summary, 20,
                    {text(0, 0, 130, 6, QStringLiteral("合计：[DXJE]"), report::FrameAll), debit, credit,
                     text(0, 8, 95, 5, QStringLiteral("制单人：[SQL_ZB.\"ZDR\"]")),
                     text(95, 8, 95, 5, QStringLiteral("审核人：[SQL_ZB.\"SHR\"]"))});
    t.bands << band(BandKind::PageFooter, 8,
                    {text(0, 1, 190, 6, QStringLiteral("第[PAGE#]页 共[TOTALPAGES#]页"), report::FrameNone, Qt::AlignCenter)});
    return t;
}

// The assembly has no partner and no total of its own: the header names the product, its batch,
// quantity, fee and cost; the lines are the components it took.
ReportTemplate assemblyTemplate(const QString& title)
{
    ReportTemplate t;
    t.datasets = {QStringLiteral("SQL_ZB"), QStringLiteral("SQL_MX")};
    ReportObject date = text(95, 12, 95, 5, QStringLiteral("日期：[SQL_ZB.\"RQ\"]"));
    date.dateFormat = QStringLiteral("yyyy-MM-dd");
    ReportObject expiry = text(95, 36, 95, 5, QStringLiteral("有效期至：[SQL_ZB.\"YXQZ\"]"));
    expiry.dateFormat = QStringLiteral("yyyy-MM-dd");
    // Decimals belong to an object and not to a reference, so quantity, fee, unit price and amount
    // are separate objects. That lets the unit price have three decimals beside two for the
    // others.
    ReportObject quantity = text(0, 42, 95, 5, QStringLiteral("组装数量：[SQL_ZB.\"SL\"]"));
    quantity.decimals = 2;
    ReportObject fee = text(95, 42, 95, 5, QStringLiteral("组装费用：[SQL_ZB.\"FY\"]"));
    fee.decimals = 2;
    ReportObject price = text(0, 48, 95, 5, QStringLiteral("组装单价：[SQL_ZB.\"DJ\"]"));
    price.decimals = 3;
    ReportObject cost = text(95, 48, 95, 5, QStringLiteral("组装金额：[SQL_ZB.\"JE\"]"));
    cost.decimals = 2;
    // This is the tallest header of the layouts here: its last row starts at 48 and ends at 53,
    // within 56 mm.
    t.bands << band(BandKind::PageHeader, 56,
                    {heading(title), text(0, 12, 95, 5, QStringLiteral("单据编号：[SQL_ZB.\"ID\"]")), date,
                     text(0, 18, 95, 5, QStringLiteral("部门：[SQL_ZB.\"BMMC\"]")),
                     text(95, 18, 95, 5, QStringLiteral("仓库：[SQL_ZB.\"CKMC\"]")),
                     text(0, 24, 95, 5, QStringLiteral("组装人：[SQL_ZB.\"JBRMC\"]")),
                     text(95, 24, 95, 5, QStringLiteral("单位：[SQL_ZB.\"JLDW\"]")),
                     text(0, 30, 190, 5,
                          QStringLiteral("组装药品：[SQL_ZB.\"YPBM\"] [SQL_ZB.\"YPMC\"] [SQL_ZB.\"YPGG\"]")),
                     text(0, 36, 95, 5, QStringLiteral("生产批号：[SQL_ZB.\"SCPH\"]")), expiry, quantity, fee, price,
                     cost});
    // The components use the same columns as an ordinary document: code, name, specification,
    // unit, batch, quantity, price and amount.
    addLineBands(t, kLines, int(std::size(kLines)));
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    // One decimals setting serves both sums, since they stand in the same object.
    ReportObject total = text(0, 0, 190, 6, QStringLiteral("合计：数量 [SUM(SQL_MX.\"SL\")]  金额 [SUM(SQL_MX.\"JE\")]"),
                              report::FrameAll, right);
    total.decimals = 2;
    t.bands << band(BandKind::Summary, 20,
                    {total, text(0, 7, 190, 5, QStringLiteral("备注：[SQL_ZB.\"BZ\"]")),
                     text(0, 13, 95, 5, QStringLiteral("制单人：[SQL_ZB.\"ZDR\"]")),
                     text(95, 13, 95, 5, QStringLiteral("审核人：[SQL_ZB.\"SHR\"]"))});
    // The references are the same as in the total above. Nothing in the text marks them as page
    // sums; what sets them apart is the PageFooter band they stand in.
    ReportObject subtotal = text(0, 0, 190, 6, QStringLiteral("本页小计：数量 [SUM(SQL_MX.\"SL\")]  金额 [SUM(SQL_MX.\"JE\")]"),
                                 report::FrameNone, right);
    subtotal.decimals = 2;
    t.bands << band(BandKind::PageFooter, 14,
                    {subtotal, text(0, 7, 190, 6, QStringLiteral("第[PAGE#]页 共[TOTALPAGES#]页"), report::FrameNone,
                                    Qt::AlignCenter)});
    return t;
}

}  // namespace

// A price list: the department and the employee, the medicines' old and new prices.
ReportTemplate pricingTemplate(const QString& title)
{
    ReportTemplate t;
    t.datasets = {QStringLiteral("SQL_ZB"), QStringLiteral("SQL_MX")};
    ReportObject date = text(95, 12, 95, 5, QStringLiteral("日期：[SQL_ZB.\"RQ\"]"));
    date.dateFormat = QStringLiteral("yyyy-MM-dd");
    t.bands << band(BandKind::PageHeader, 24,
                    {heading(title), text(0, 12, 95, 5, QStringLiteral("单据编号：[SQL_ZB.\"ID\"]")), date,
                     text(0, 18, 95, 5, QStringLiteral("部门：[SQL_ZB.\"BMMC\"]")),
                     text(95, 18, 95, 5, QStringLiteral("经办人：[SQL_ZB.\"JBRMC\"]"))});
    addLineBands(t, kPriceLines, int(std::size(kPriceLines)));
    // No summary band is added: the lines hold old and new prices and no quantity or amount, so
    // there is nothing to total.
    t.bands << band(BandKind::PageFooter, 8,
                    {text(0, 1, 190, 6, QStringLiteral("第[PAGE#]页 共[TOTALPAGES#]页"), report::FrameNone, Qt::AlignCenter)});
    return t;
}

// Takes the whole format and not just a title, because the printed heading may differ from the
// name the format is filed under. 库存成本差额调整单 prints as 库存成本差异调整单; with an empty printTitle the full
// name is used.
ReportTemplate costDifferenceTemplate(const ShippedFormat& shipped)
{
    ReportTemplate t;
    t.datasets = {QStringLiteral("SQL_ZB"), QStringLiteral("SQL_MX")};
    ReportObject date = text(95, 12, 95, 5, QStringLiteral("日期：[SQL_ZB.\"RQ\"]"));
    date.dateFormat = QStringLiteral("yyyy-MM-dd");
    t.bands << band(BandKind::PageHeader, 24,
                    {heading(shipped.printTitle.isEmpty() ? shipped.fullName : shipped.printTitle),
                     text(0, 12, 95, 5, QStringLiteral("单据编号：[SQL_ZB.\"ID\"]")), date,
                     text(0, 18, 64, 5, QStringLiteral("部门：[SQL_ZB.\"BMMC\"]")),
                     text(64, 18, 63, 5, QStringLiteral("仓库：[SQL_ZB.\"CKMC\"]")),
                     text(127, 18, 63, 5, QStringLiteral("库管员：[SQL_ZB.\"JBRMC\"]"))});
    addLineBands(t, kCostDifferenceLines, int(std::size(kCostDifferenceLines)));
    t.bands << band(BandKind::PageFooter, 8,
                    {text(0, 1, 190, 6, QStringLiteral("第[PAGE#]页 共[TOTALPAGES#]页"), report::FrameNone, Qt::AlignCenter)});
    // The total is the header's ZJE and not a sum of the JE cells, and it has no quantity because
    // the lines carry none.
    ReportObject total = text(0, 0, 190, 6, QStringLiteral("合计：成本差额 [SQL_ZB.\"ZJE\"]"), report::FrameAll,
                              Qt::AlignRight | Qt::AlignVCenter);
    total.decimals = 2;
    t.bands << band(BandKind::Summary, 8, {total});
    return t;
}

// Picks the layout for a document title. The tests run from top to bottom and the first flag set
// wins; no entry in the list sets two of the tested flags, so the order would matter only for a
// new entry that did. A title not in the list gets the general layout below.
ReportTemplate DefaultDocumentTemplate(const QString& title)
{
    const ShippedFormat* shipped = shippedFormat(title);
    if (shipped && shipped->costDifference)
        return costDifferenceTemplate(*shipped);
    if (shipped && shipped->label)
        return DefaultLabelTemplate();
    if (shipped && shipped->tag)
        return DefaultTagTemplate();
    if (shipped && shipped->pricing)
        return pricingTemplate(title);
    if (shipped && shipped->prescription)
        return prescriptionTemplate(title);
    if (shipped && shipped->handover)
        return handoverTemplate(title);
    if (shipped && shipped->money)
        return moneyTemplate(*shipped);
    if (shipped && shipped->voucher)
        return voucherTemplate();
    if (shipped && shipped->assembly)
        return assemblyTemplate(title);
    ReportTemplate t;
    t.datasets = {QStringLiteral("SQL_ZB"), QStringLiteral("SQL_MX")};
    const Qt::Alignment centred = Qt::AlignCenter;
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    // A correction shares this general layout and differs in its wording, its columns and the word
    // for the amount. It has no builder of its own, so a change below affects it too.
    const bool correction = shipped && shipped->correction;
    const QString amount = correction ? QStringLiteral("差额") : QStringLiteral("金额");

    // Title and header on every page, so each sheet of a long document says what it is.
    ReportObject date = text(95, 12, 95, 5, QStringLiteral("日期：[SQL_ZB.\"RQ\"]"));
    date.dateFormat = QStringLiteral("yyyy-MM-dd");
    t.bands << band(BandKind::PageHeader, 24,
                    {heading(title), text(0, 12, 95, 5, QStringLiteral("单据编号：[SQL_ZB.\"ID\"]")),
                     date,
                     text(0, 18, 95, 5, (correction ? QStringLiteral("供货商：") : QStringLiteral("往来单位：")) +
                                            QStringLiteral("[SQL_ZB.\"DWMC\"]")),
                     text(95, 18, 95, 5, QStringLiteral("经办人：[SQL_ZB.\"JBRMC\"]"))});

    if (correction)
        addLineBands(t, kCorrectionLines, int(std::size(kCorrectionLines)));
    else
        addLineBands(t, kLines, int(std::size(kLines)));

    // The label follows the layout, 差额 for a correction and 金额 otherwise, but the field summed is
    // JE in both cases.
    ReportObject subtotal = text(0, 0, 190, 6, QStringLiteral("本页小计：数量 [SUM(SQL_MX.\"SL\")]  ") + amount +
                                                   QStringLiteral(" [SUM(SQL_MX.\"JE\")]"),
                                 report::FrameNone, right);
    subtotal.decimals = 2;
    t.bands << band(BandKind::PageFooter, 14,
                    {subtotal, text(0, 7, 190, 6, QStringLiteral("第[PAGE#]页 共[TOTALPAGES#]页"), report::FrameNone,
                                    centred)});

    // A title without an entry counts as taxed. The total then also sums SE and HJ, so the lines
    // must supply both fields; a listed document without tax needs taxed set to false.
    const bool taxed = !shipped || shipped->taxed;
    QString totals = QStringLiteral("合计：数量 [SUM(SQL_MX.\"SL\")]  ") + amount + QStringLiteral(" [SUM(SQL_MX.\"JE\")]");
    if (taxed)
        totals += QStringLiteral("  税额 [SUM(SQL_MX.\"SE\")]  价税合计 [SUM(SQL_MX.\"HJ\")]");
    ReportObject total = text(0, 0, 190, 6, totals, report::FrameAll, right);
    total.decimals = 2;
    // The boxes touch or nearly so: the total ends at 6 and [DXJE], a variable from the caller,
    // follows at 7 and ends at 13 of 14 mm.
    t.bands << band(BandKind::Summary, 14, {total, text(0, 7, 190, 6, QStringLiteral("[DXJE]"), report::FrameAll)});
    return t;
}

// Kept apart from the document list, so shippedFormat does not find these titles and
// DefaultDocumentTemplate gives them the general, taxed layout. FindShippedFormat and
// LayShippedFormats go through both lists.
const QList<ShippedFormat>& ShippedReceiptFormats()
{
    static const QList<ShippedFormat> formats{
        {QStringLiteral("XSD_POS"), QStringLiteral("普通药店购药")},
        {QStringLiteral("XSD_MED"), QStringLiteral("医保药店购药")},
        {QStringLiteral("XSD_DIS"), QStringLiteral("医保门慢门特")},
    };
    return formats;
}

// Looks a format up by its short name, exact in case, in the documents first and then the
// receipts. It returns null when neither has it. The pointer leads into a static list, so the
// caller must not delete it.
const ShippedFormat* FindShippedFormat(const QString& shortName)
{
    // The loop goes over the addresses of the two static lists, so the entry found stays valid
    // after the function returns.
    for (const QList<ShippedFormat>* list : {&ShippedDocumentFormats(), &ShippedReceiptFormats()})
        for (const ShippedFormat& f : *list)
            if (f.shortName == shortName)
                return &f;
    return nullptr;
}

QString ShippedFileName(const QString& programFolder, const ShippedFormat& format)
{
    // A format gets a folder of its own, named like the format, e.g. 采购订货单/采购订货单打印格式1.frf under
    // the bill folder. Nothing is put between FamilyFolder's result and the format's name, so that
    // result has to end with a separator.
    return FamilyFolder(programFolder, Family::Bill) + format.fullName + QLatin1Char('/') + format.fileName();
}

// Writes the shipped files that are not there yet and returns an empty string on success, or a
// message naming the path. It stops at the first failure and leaves the files already written; a
// later call skips those and goes on with the rest.
QString LayShippedFormats(const QString& programFolder)
{
    for (const ShippedFormat& f : ShippedDocumentFormats() + ShippedReceiptFormats()) {
        const QString file = ShippedFileName(programFolder, f);
        const QString folder = QFileInfo(file).path();
        // An existing file may be the operator's own edit of the shipped one: keep it.
        if (QFileInfo::exists(file))
            continue;
        // mkpath creates missing parent folders as well and succeeds when the folder already
        // exists, so no test is needed beforehand.
        if (!QDir().mkpath(folder))
            return QStringLiteral("cannot create %1").arg(QDir::toNativeSeparators(folder));
        QString error;
        // The template is looked up by full name, because that is what shippedFormat compares. The
        // label and tag formats pass through the same call and reach their own layouts through
        // their flags.
        if (!WriteFileAtomically(file, report::TemplateStore::Pack(DefaultDocumentTemplate(f.fullName)), {}, error))
            return QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(file), error);
    }
    return {};
}

// Lays out medicine labels two abreast, as a single data band with no header or footer. Two
// columns of 95 mm fill the 190 mm that A4 leaves inside margins of 10, and its 277 mm of height
// has room for six rows of 40, or twelve labels a page.
report::ReportTemplate DefaultLabelTemplate()
{
    using namespace report;
    ReportTemplate t;
    t.page.margins = QMarginsF(10, 10, 10, 10);
    t.datasets = {QStringLiteral("SQL_MX")};
    Band labels;
    labels.kind = BandKind::MasterData;
    labels.dataset = QStringLiteral("SQL_MX");
    labels.height = 40;
    labels.columns = 2;
    labels.columnWidth = 95;
    // Hides the file's own text helper inside this function. Labels need their own font size and
    // weight, which that helper cannot set.
    auto text = [](const QRectF& r, const QString& value, double size, bool bold = false) {
        ReportObject o;
        o.kind = ObjectKind::Text;
        o.rect = r;
        o.text = value;
        o.font.size = size;
        o.font.bold = bold;
        return o;
    };
    labels.objects << text({2, 1, 88, 6}, QStringLiteral("[SQL_MX.\"YPMC\"]"), 11, true)
                   << text({2, 7, 55, 5}, QStringLiteral("规格：[SQL_MX.\"YPGG\"]"), 9)
                   << text({58, 7, 32, 5}, QStringLiteral("零售价：[SQL_MX.\"LSJ\"]"), 9);
    // last() is the price at this point. The line has to stay before the barcode is appended, or
    // the decimals would go to the barcode instead.
    labels.objects.last().decimals = 2;
    ReportObject bars;
    bars.kind = ObjectKind::Barcode;
    bars.barcode = QStringLiteral("EAN13");
    // For a barcode the text holds the value to encode, here a reference to the line's YPTM field.
    bars.text = QStringLiteral("[SQL_MX.\"YPTM\"]");
    // The bars start 1 mm below the price line, which ends at 12, and end at 37 of the label's 40
    // mm, which keeps them clear of the label beneath.
    bars.rect = QRectF(10, 13, 70, 24);
    labels.objects << bars;
    t.bands << labels;
    return t;
}

// Lays out framed shelf tags, two abreast like the labels. Rows of 45 mm again come to six on an
// A4 page, since 6 x 45 = 270 fits into the 277 mm between the margins.
report::ReportTemplate DefaultTagTemplate()
{
    using namespace report;
    ReportTemplate t;
    t.datasets = {QStringLiteral("SQL_MX")};
    Band tags;
    tags.kind = BandKind::MasterData;
    tags.dataset = QStringLiteral("SQL_MX");
    tags.height = 45;
    tags.columns = 2;
    tags.columnWidth = 95;
    auto text = [](const QRectF& r, const QString& value, double size, bool bold = false) {
        ReportObject o;
        o.kind = ObjectKind::Text;
        o.rect = r;
        o.text = value;
        o.font.size = size;
        o.font.bold = bold;
        o.frame = FrameNone;
        return o;
    };
    ReportObject box;
    box.kind = ObjectKind::Box;
    // The frame is a little smaller than the 95 x 45 mm cell: it runs from 1 to 92 across and from
    // 1 to 43 down. Neighbouring tags are thus 4 mm apart sideways and 3 mm apart downwards. The
    // texts have to stay within these bounds.
    box.rect = QRectF(1, 1, 91, 42);
    // All values but the last are columns of SQL_MX. [HWBH] has no dataset, so the caller has to
    // supply it as a variable.
    tags.objects << box << text({3, 2, 87, 7}, QStringLiteral("[SQL_MX.\"YPMC\"]"), 12, true)
                 << text({3, 10, 60, 5}, QStringLiteral("规格：[SQL_MX.\"YPGG\"]"), 9)
                 << text({64, 10, 26, 5}, QStringLiteral("单位：[SQL_MX.\"JLDW\"]"), 9)
                 << text({3, 16, 87, 5}, QStringLiteral("产地：[SQL_MX.\"SCCJ\"]"), 9)
                 << text({3, 23, 45, 10}, QStringLiteral("零售价：[SQL_MX.\"LSJ\"]"), 14, true)
                 << text({50, 23, 40, 10}, QStringLiteral("会员价：[SQL_MX.\"HYJ\"]"), 11)
                 << text({3, 35, 87, 6}, QStringLiteral("货位：[HWBH]"), 9);
    // Finds the cells by the end of the field name, so LSJ and HYJ match and JLDW does not. A
    // field added later whose name ends in J would get two decimals as well. The box has no text
    // and is passed over.
    for (ReportObject& o : tags.objects)
        if (o.text.contains(QLatin1String("J\"]")))
            o.decimals = 2;
    t.bands << tags;
    return t;
}

}  // namespace PrintFormats
