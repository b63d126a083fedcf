/*
 * Offers the items of SK_YPXX for choice and hands back the chosen row's spid. TFormChoiceSkCode
 * adds no behaviour of its own: upstreamItems describes the query, the titles, the result column
 * and the filter, and the base class is built from that description.
 */
#include "ChoiceSkCodeForm.h"

#include "db/SqlText.h"

namespace masterdata {

void FilterUpstreamItems(RowSet& rows, const QString& text)
{
    if (text.isEmpty()) {
        rows.ClearFilter();
        return;
    }
    // The text is captured by value, so the predicate does not depend on the caller's string. With
    // "10", item number "1003" passes at once, while "2210" passes only if one of the three other
    // columns contains "10".
    rows.SetFilter([text](const RowSet& r, int row) {
        if (db::TextMatches(r.value(row, QStringLiteral("spbh")).toString(), text, db::TextMatch::StartsWith))
            return true;
        for (const char* column : {"spmch", "jixing", "shpgg"})
            if (db::TextMatches(r.value(row, QLatin1String(column)).toString(), text))
                return true;
        return false;
    });
}

}  // namespace masterdata

namespace {

masterdata::TFilterPicker::Shape upstreamItems()
{
    masterdata::TFilterPicker::Shape s;
    s.objectName = QStringLiteral("FormChoiceSkCode");
    s.caption = QStringLiteral("<<时空软件药品信息>>选择窗口");
    s.sql = QStringLiteral("SELECT * FROM SK_YPXX ORDER BY spbh");
    s.titles = {{"spid", QStringLiteral("商品内码")},      {"spbh", QStringLiteral("商品编号")},  {"sptm", QStringLiteral("商品条码")},
                {"spmch", QStringLiteral("商品名称")},     {"jixing", QStringLiteral("剂型")},    {"shpgg", QStringLiteral("规格")},
                {"shpchd", QStringLiteral("产地")},        {"shengccj", QStringLiteral("生产厂家名称")}, {"bzgg", QStringLiteral("包装规格")},
                {"leibie", QStringLiteral("类别")},        {"ypbm", QStringLiteral("药店药品编码")}};
    s.codeColumn = QStringLiteral("spid");
    s.filter = masterdata::FilterUpstreamItems;
    return s;
}

}  // namespace

TFormChoiceSkCode::TFormChoiceSkCode(QWidget* owner, TFormDM& dm, const QString& initialText)
    : TFilterPicker(owner, dm, upstreamItems(), initialText)
{
}
