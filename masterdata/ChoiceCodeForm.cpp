/*
 * Turns a table name known only at run time into a code picker: SimpleCodeDescription describes
 * the table, SimpleCodeFilters gives the search choices, and TCodeTablePicker runs both. The
 * constructor then reduces the grid to the four common columns.
 */
#include "ChoiceCodeForm.h"

#include "session/DMForm.h"
#include "ui/DataGrid.h"

#include <QLabel>
#include <QLayout>

namespace masterdata {

CodeTableDescription SimpleCodeDescription(db::Connection& c, const QString& tableName)
{
    CodeTableDescription d;
    d.kind = CodeTableKind::Flat;
    // The name comes from the caller, so it is resolved through the connection's catalogue rather
    // than written as a fixed db::Name.
    d.table = db::Name::table(c, tableName);
    d.componentName = QStringLiteral("FormChoiceCode");
    d.firstSuffix = QStringLiteral("01");
    // A missing code wins over a missing name.
    d.required = {{QStringLiteral("MC"), QStringLiteral("名称")}, {QStringLiteral("BM"), QStringLiteral("编码")}};
    d.requiredMessage = QStringLiteral("当前行的[%1]还没有填呢！");
    d.filter = FilterKind::Live;
    d.pinyinColumns = {QStringLiteral("MC")};
    return d;
}

// Codes match from the start, the other columns anywhere. Typing "01" under "编码" finds "0102" but
// not "1001"; under "全部" it also finds a name containing "01".
QList<FilterField> SimpleCodeFilters()
{
    using M = db::TextMatch;
    return {{QStringLiteral("全部"), {{"BM", M::StartsWith}, {"MC", M::Contains}, {"JP", M::Contains}}},
            {QStringLiteral("编码"), {{"BM", M::StartsWith}}},
            {QStringLiteral("名称"), {{"MC", M::Contains}}},
            {QStringLiteral("简拼"), {{"JP", M::Contains}}}};
}

}  // namespace masterdata

using namespace masterdata;

TFormChoiceCode::TFormChoiceCode(QWidget* owner, TFormDM& dm, const QString& caption, const QString& tableName,
                                 const QString& initialText)
    : TCodeTablePicker(owner, dm, SimpleCodeDescription(dm.MainConnection, tableName), SimpleCodeFilters())
{
    setWindowTitle(QStringLiteral("<<") + caption + QStringLiteral(">>选择"));
    layout()->addWidget(new QLabel(QStringLiteral("双击或+ => 选中；Ctrl+C => 复制 ；Ctrl+V => 粘贴"), this));
    start(initialText);
    for (GridColumn& c : DBGridEh1->columns()) {
        static const QHash<QString, QString> titles{{"BM", QStringLiteral("编码")}, {"MC", QStringLiteral("名称")},
                                                    {"JP", QStringLiteral("简拼")}, {"QY_FLAG", QStringLiteral("启用")}};
        // Field names are compared in upper case, so "bm" is treated as "BM". A column outside the
        // four is hidden and keeps its field name as title.
        c.visible = titles.contains(c.field.toUpper());
        c.title = titles.value(c.field.toUpper(), c.field);
    }
    DBGridEh1->applyColumns();
}
