/*
 * Builds the till's document kind by copying the delivery note's declaration and replacing
 * caption, form key, window class, columns and the special key fields. Whatever is not replaced
 * stays as the delivery note has it, so a change there reaches the till too. The result is built
 * once and shared by reference.
 */
#include "TillKind.h"

#include "SalesKinds.h"

#include <utility>

namespace till {

namespace {

DocumentKindDecl tillSale()
{
    // The note's declaration as the back office has it; only the window differs. Not registered:
    // "XSD" opens the back office's note, the till is opened by its callers.
    DocumentKindDecl k = sales::DeliveryNoteKind();
    k.caption = QStringLiteral("前台销售");
    k.formKey = QStringLiteral("XSD_POS");
    k.windowClass = QStringLiteral("TFormXS_XSD_POS");
    // The default layout before the operator's own: the till shows fewer columns.
    static const QStringList hidden{"YPTM", "PZWH", "SSXK", "RKPH", "SCRQ", "YJ_HS", "DJ_HS", "RT", "SE", "HJ",
                                    "ZP", "DZ", "JF", "YJJE", "LSJE", "ZKJE", "YHJE", "CBJJ", "XSCB", "XSML",
                                    "JS", "SS", "CKBM", "CKMC", "pharmacist_name", "pharmacist_certnumber"};
    // Both lists are matched case-sensitively against the names in the order list below, so a name
    // must be spelled the same in each. A field in neither is shown but read-only, such as YPMC.
    static const QStringList editable{"YPBM", "RKPH", "SCPH", "XS", "YJ", "YJ_HS", "ZK", "DJ", "DJ_HS", "JE",
                                      "RT", "SE", "HJ", "ZP", "DZ", "JF", "JS", "SS", "Notes"};
    static const char* const order[] = {
        "NB",   "YPBM", "YPTM", "YPMC", "YPGG", "JXMC", "CDMC", "SCCJ", "PZWH", "SSXK", "RKPH", "SCPH",
        "SCRQ", "YXQZ", "JLDW", "XS",   "YJ",   "YJ_HS", "ZK",  "DJ",   "DJ_HS", "JE",  "RT",   "SE",
        "HJ",   "ZP",   "DZ",   "JF",   "YJJE", "LSJE", "ZKJE", "YHJE", "CBJJ", "XSCB", "XSML", "JS",
        "SS",   "CKBM", "CKMC", "HWBH", "KCSL", "YXFL", "YBBM", "JYBLBJ", "pharmacist_name",
        "pharmacist_certnumber", "hosp_appr_flag", "Notes"};
    static const std::pair<const char*, const char*> extraTitles[] = {
        {"JF", "积分"},         {"YJJE", "原价金额"},   {"LSJE", "零售金额"}, {"YHJE", "优惠金额"},
        {"KCSL", "库存数量"},   {"YBBM", "医保编码"},   {"JYBLBJ", "禁用标记"}, {"pharmacist_name", "药师"},
        {"pharmacist_certnumber", "药师证号"}, {"hosp_appr_flag", "审批标志"}};
    QList<DocColumn> columns;
    // The title is settled by the last match: the field name itself, then the till's extra title,
    // then the delivery note's own title, which wins over both. A field known to neither shows its
    // bare name.
    for (const char* f : order) {
        const QString field = QString::fromLatin1(f);
        const char* title = f;
        for (const auto& [name, caption] : extraTitles)
            if (field == QLatin1String(name))
                title = caption;
        for (const DocColumn& c : k.columns)
            if (field.compare(QLatin1String(c.field), Qt::CaseInsensitive) == 0)
                title = c.title;
        columns.append({f, title, !hidden.contains(field), editable.contains(field)});
    }
    // Replaced only after the loop, which still reads the delivery note's titles from the old
    // columns.
    k.columns = columns;
    k.ellipsisFields = {QStringLiteral("SCPH"), QStringLiteral("XS"), QStringLiteral("CKBM")};
    k.upDownFields = {QStringLiteral("ZK")};
    return k;
}

}  // namespace

const DocumentKindDecl& TillSaleKind()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static const DocumentKindDecl k = tillSale();
    return k;
}

}  // namespace till
