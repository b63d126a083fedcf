/*
 * Lets the user pick one insurance drug from a list narrowed in memory. insuranceDrugs describes
 * the query, titles and result column to TFilterPicker, which gets FilterInsuranceDrugs as its
 * filter function, so typing needs no further SQL here.
 */
#include "ChoiceYbCodeForm.h"

#include "db/SqlText.h"

#include <QLineEdit>

namespace masterdata {

void FilterInsuranceDrugs(RowSet& rows, const QString& text)
{
    if (text.isEmpty()) {
        rows.ClearFilter();
        return;
    }
    // The text is captured by value because the row set keeps the test after this function has
    // returned. A match in one of the three columns is enough: "12" keeps a code 1205, but not a
    // code 3120 unless name or manufacturer contains 12.
    rows.SetFilter([text](const RowSet& r, int row) {
        return db::TextMatches(r.value(row, QStringLiteral("YbCode")).toString(), text, db::TextMatch::StartsWith) ||
               db::TextMatches(r.value(row, QStringLiteral("YbName")).toString(), text) ||
               db::TextMatches(r.value(row, QStringLiteral("YbFactory")).toString(), text);
    });
}

}  // namespace masterdata

namespace {

masterdata::TFilterPicker::Shape insuranceDrugs()
{
    masterdata::TFilterPicker::Shape s;
    s.objectName = QStringLiteral("FormChoiceYbCode");
    s.caption = QStringLiteral("<<医保药品信息>>选择窗口");
    s.sql = QStringLiteral("SELECT * FROM YB_YPXX ORDER BY YbCode");
    s.titles = {{"YbCode", QStringLiteral("药品编码")}, {"YbName", QStringLiteral("药品名称")},
                {"YbPackage", QStringLiteral("规格")},  {"YbForm", QStringLiteral("剂型")},
                {"YbContent", QStringLiteral("含量")},  {"YbFactory", QStringLiteral("生产厂家")},
                {"YbUnit", QStringLiteral("单位")},     {"YbPrice", QStringLiteral("国标价")},
                {"YbType", QStringLiteral("药品分类")}, {"YbSpell", QStringLiteral("助记码")}};
    s.onlyTitled = true;
    s.decimals = {{QStringLiteral("YbPrice"), 2}};
    // Must be a column of the query above, as the picker's result is taken from it.
    s.codeColumn = QStringLiteral("YbCode");
    s.filter = masterdata::FilterInsuranceDrugs;
    return s;
}

}  // namespace

// Edit_FilterContent is a second name for the base class's Edit_Filter, not another field; the
// base is built first, so the pointer is already set.
TFormChoiceYbCode::TFormChoiceYbCode(QWidget* owner, TFormDM& dm, const QString& filterText)
    : TFilterPicker(owner, dm, insuranceDrugs(), filterText), Edit_FilterContent(Edit_Filter)
{
    Edit_FilterContent->setObjectName(QStringLiteral("Edit_FilterContent"));
}

TFormChoiceYbCode* TFormChoiceYbCode::CreateFor(QWidget* owner, TFormDM& dm, const QString& filterText)
{
    return new TFormChoiceYbCode(owner, dm, filterText);
}
