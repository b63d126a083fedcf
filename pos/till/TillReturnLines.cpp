/*
 * Supplies the till's variant of the sales return declaration and works on single rows of a
 * return's RowSet. Placing an entry only answers which row to use; adding a row is left to the
 * caller. FillReturnLine then writes the medicine's code and flags onto that row, and
 * PriceReturnLine reads YPBM and DZ back from it, so filling has to come before pricing. Nothing
 * is kept between calls except the declaration, which is built once.
 */
#include "TillReturnLines.h"

#include "SalesDiscounts.h"
#include "SalesKinds.h"

#include "db/RowSet.h"
#include "docs/DocumentHelpers.h"
#include "docs/LineAmounts.h"
#include "session/DMForm.h"

#include <QDateTime>

namespace till {

namespace {

// Null and blank both come out as an empty string, and padding is cut, so a code stored with
// spaces around it still matches.
QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

// A column the row set does not have is skipped silently, so the same writes serve row sets with
// fewer columns.
void put(RowSet& lines, int row, const QString& column, const QVariant& value)
{
    if (lines.columnIndex(column) >= 0)
        lines.setValue(row, column, value);
}

DocumentKindDecl tillReturn()
{
    // Starts from a copy of the sales return, so whatever is not assigned below stays as it is
    // there.
    DocumentKindDecl k = sales::SalesReturnKind();
    k.caption = QStringLiteral("前台退货");
    k.formKey = QStringLiteral("XTD_POS");
    k.windowClass = QStringLiteral("TFormXS_THD_POS");
    // The till's own layout before the operator's: field, title, shown, typed.
    k.columns = {
        {"NB", "序号", true, false},         {"YPBM", "药品编码", true, true},  {"YPTM", "药品条码", false, false},
        {"YPMC", "药品名称", true, false},   {"YPGG", "规格", true, false},     {"JXMC", "剂型", true, false},
        {"CDMC", "产地", true, false},       {"SCCJ", "生产厂家", true, false}, {"PZWH", "批准文号", false, false},
        {"SCPH", "生产批号", true, true},    {"SCRQ", "生产日期", false, true}, {"YXQZ", "有效期至", true, true},
        {"JLDW", "单位", true, false},       {"XS", "数量", true, true},        {"YJ", "原价", true, true},
        {"YJ_HS", "含税原价", false, true},  {"ZK", "折扣(%)", true, true},     {"DJ", "单价", true, true},
        {"DJ_HS", "含税单价", false, true},  {"JE", "金额", true, true},        {"RT", "税率(%)", false, true},
        {"SE", "税额", false, true},         {"HJ", "价税合计", false, true},   {"ZP", "赠品", false, true},
        {"DZ", "打折", false, true},         {"JF", "积分", false, true},       {"ZKJE", "折扣额", false, false},
        {"CBJJ", "成本均价", false, false},  {"XSCB", "销售成本", false, false}, {"XSML", "销售毛利", false, false},
        {"JS", "整件数", false, true},       {"SS", "散装数", false, true},     {"CKBM", "仓库编码", false, true},
        {"CKMC", "仓库名称", false, false},  {"HWBH", "货位编号", true, true},
    };
    k.ellipsisFields = {QStringLiteral("SCPH"), QStringLiteral("XS"), QStringLiteral("CKBM")};
    k.upDownFields = {QStringLiteral("ZK")};
    return k;
}

}  // namespace

const DocumentKindDecl& TillReturnKind()
{
    // Built on the first call and kept for the life of the program, so callers may hold on to the
    // reference.
    static const DocumentKindDecl k = tillReturn();
    return k;
}

bool ReturnLineInsertAllowed(bool approved, bool limitToSale, bool fillingFromSale)
{
    return !approved && (!limitToSale || fillingFromSale);
}

bool ReturnLineRemovable(bool approved, bool denyDelete, const QString& medicine)
{
    return !approved && !(denyDelete && !medicine.trimmed().isEmpty());
}

ReturnPlace PlaceReturnEntry(const RowSet& lines, int current, int mode, bool addUp, const QString& medicine)
{
    ReturnPlace p;
    if (mode <= 2) {
        // With no rows, or with current at -1, the entry becomes an append with row -1, so the
        // caller must add a row before using the index.
        const bool inRange = current >= 0 && current < lines.count();
        p.action = inRange ? ReturnPlace::Current : ReturnPlace::Append;
        p.row = inRange ? current : -1;
        return p;
    }
    // The first match wins and SCPH is not compared, so a line of another batch of the same
    // medicine is chosen too. The stored code is trimmed but the argument is taken as given: it
    // must come trimmed, and an empty one would match a blank line.
    if (addUp)
        for (int r = 0; r < lines.count(); ++r)
            if (text(lines.value(r, QStringLiteral("YPBM"))).compare(medicine, Qt::CaseInsensitive) == 0) {
                p.action = ReturnPlace::AddUp;
                p.row = r;
                return p;
            }
    // Just the last row is tested: with rows A, blank, B a scan of C is appended and the blank row
    // stays. With no rows last is -1 and the test is skipped.
    const int last = lines.count() - 1;
    if (last >= 0 && text(lines.value(last, QStringLiteral("YPBM"))).isEmpty()) {
        p.action = ReturnPlace::Last;
        p.row = last;
        return p;
    }
    p.action = ReturnPlace::Append;
    return p;
}

void ReturnLineDefaults(RowSet& lines, int row, const QDate& today)
{
    for (const char* c : {"BZQK", "ZLZK", "YSJL"})
        put(lines, row, QString::fromLatin1(c), QStringLiteral("合格"));
    put(lines, row, QStringLiteral("YSRQ"), QDateTime(today, QTime(0, 0)));
}

void FillReturnLine(RowSet& lines, int row, const QVariantMap& m, double doses, double defaultRate)
{
    static const std::pair<const char*, const char*> copied[] = {
        {"YPBM", "BM"},     {"YPTM", "TM"},     {"YPMC", "MC"},     {"YPGG", "GG"},     {"CDMC", "CDMC"},
        {"JXMC", "JXMC"},   {"PZWH", "PZWH"},   {"SCCJ", "SCCJ"},   {"YXQX", "YXQX"},   {"JLDW", "JLDW"},
        {"MJSL", "MJSL"},   {"JFGZ", "JFGZ"},   {"JF", "JF_FLAG"},  {"ZP", "ZP_FLAG"},  {"DZ", "DZ_FLAG"},
        {"CB", "CB_FLAG"},  {"JG", "JG_FLAG"},
    };
    // A key missing from m yields an invalid QVariant, which is written as well, so a reused line
    // keeps nothing of its former medicine in these columns.
    for (const auto& [to, from] : copied)
        put(lines, row, QString::fromLatin1(to), m.value(QString::fromLatin1(from)));
    double rate = m.value(QStringLiteral("RT")).toDouble();
    // A missing rate reads as 0, so it and a stored 0 both take the default: 0 with a default of
    // 13 gives 13, while 9 stays 9.
    if (rate == 0 && defaultRate > 0)
        rate = defaultRate;
    put(lines, row, QStringLiteral("RT"), rate);
    for (const char* c : {"SCPH", "RKPH", "SCRQ", "YXQZ", "YJ", "YJ_HS"})
        put(lines, row, QString::fromLatin1(c), QVariant());
    put(lines, row, QStringLiteral("XS"), 1);
    put(lines, row, QStringLiteral("SL"), doses);
    put(lines, row, QStringLiteral("SS"), doses);
    put(lines, row, QStringLiteral("CBJJ"), m.value(QStringLiteral("JJ")).toDouble());
}

void PriceReturnLine(TFormDM& dm, GoodsDocument& doc, int row, const sales::SalesMedicine& medicine,
                     const ReturnPriceContext& context)
{
    RowSet& lines = doc.lines();
    if (row < 0 || row >= lines.count())
        return;
    LineSettings settings = doc.context().lineSettings;
    // Spaces and case in the setting do not matter: " dj_hs " becomes "DJ_HS". An empty name, or
    // one that is no column of this row set, falls back to DJ, since put would otherwise drop the
    // price.
    QString basis = dm.Settings.SJ_GZFS.trimmed().toUpper();
    if (basis.isEmpty() || lines.columnIndex(basis) < 0)
        basis = QStringLiteral("DJ");
    settings.SJ_GZFS = basis;
    const QString drug = text(lines.value(row, QStringLiteral("YPBM")));
    auto totals = [&] {
        if (context.totals)
            context.totals();
        else
            doc.Totals(context.owner);
    };
    if (context.lastPrice) {
        // The map goes in with the drug's code alone; whatever else it holds after the call is
        // copied onto the line. A price of 0 falls through to the promotion and department prices.
        QVariantMap last{{QStringLiteral("YPBM"), drug}};
        const double price = LoadLastSalePrice(dm, {{QStringLiteral("DWBM"), context.customer}}, last);
        if (price > 0) {
            for (auto it = last.cbegin(); it != last.cend(); ++it)
                if (it.key() != QLatin1String("YPBM"))
                    put(lines, row, it.key(), it.value());
            doc.calcEnabled = true;
            RowSetLineFields fields(lines, row);
            CalcSaleLine(context.owner, QStringLiteral("XS"), fields, doc.calcEnabled, context.doses, settings);
            totals();
            return;
        }
    }
    double price = GetPromotionPrice(dm, context.stockDept, drug, context.priceColumn, context.day);
    if (price > 0) {
        // A promoted line takes no further discount and earns no points.
        put(lines, row, QStringLiteral("DZ"), QStringLiteral("F"));
        put(lines, row, QStringLiteral("JF"), QStringLiteral("F"));
    } else {
        price = GetDeptPrice(dm, context.stockDept, drug, context.priceColumn, medicine.price(context.priceColumn));
    }
    // DZ is read back from the row, after a promotion may have set it to "F". With a whole
    // discount of 90 a line marked "T" gets 90, a promoted one 100. ZK has to be in place before
    // the line is recomputed.
    put(lines, row, QStringLiteral("ZK"),
        text(lines.value(row, QStringLiteral("DZ"))) == QLatin1String("T") ? context.wholeDiscount : 100.0);
    doc.calcEnabled = true;
    put(lines, row, basis, price);
    RowSetLineFields fields(lines, row);
    CalcSaleLine(context.owner, basis, fields, doc.calcEnabled, 0, settings);
    totals();
}

void SpreadWholeDiscount(GoodsDocument& doc, double discount, QWidget* owner)
{
    sales::SpreadDocumentDiscount(doc, discount, owner);
}

}  // namespace till
