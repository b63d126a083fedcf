/*
 * Reads one table of money movements from the filter boxes and opens a row's document on a double
 * click. The constructor adds the kind and method boxes, the columns and the print setup, then
 * calls finishCreation. A run goes through summarise, which gathers the boxes into filters and
 * hands them with the scope to ReadMovementAnalysis. openAt sets the same boxes from another
 * window's choices and then runs, so both routes read in the same way. The print template asks
 * PrintValue for its values by name.
 */
#include "JS107Form.h"

#include "db/Db.h"
#include "session/DMForm.h"
#include "ui/DataGrid.h"
#include "ui/WindowRegistry.h"

#include <QComboBox>
#include <QDateEdit>
#include <QTableView>

using namespace settlement;

namespace {
// The code for no restriction: the method box's first entry carries it, and openAt takes it for a
// department or a person as "keep the present choice".
const QString kAll = QStringLiteral("%");
}  // namespace

TFormJS107::TFormJS107(QWidget* owner, TFormDM& dm)
    : TFilterReportForm(owner, dm, QStringLiteral("FormJS107"), QStringLiteral("收款付款情况分析表"),
                            {QStringLiteral("JS107"), FilterReportOptions::Period::Range, true,
                             QStringLiteral("部    门："), true})
{
    ComboBox_DJLX = new QComboBox(this);
    ComboBox_DJLX->setObjectName(QStringLiteral("ComboBox_DJLX"));
    ComboBox_DJLX->setMaxVisibleItems(20);
    ComboBox_DJLX->addItems(MoneyMovementKindChoices());
    ComboBox_DJLX->setCurrentIndex(0);
    frame->addBox(QStringLiteral("单据类型："), ComboBox_DJLX);

    // The enabled methods below type 9, by code, under 全部.
    DBLookupComboBox_JSFS = new QComboBox(this);
    DBLookupComboBox_JSFS->setObjectName(QStringLiteral("DBLookupComboBox_JSFS"));
    DBLookupComboBox_JSFS->setMaxVisibleItems(20);
    // The item shows "code name", its data is the code for the filter, and the bare name sits
    // under kNameRole for PrintValue. Code 2 with name X shows "2 X" and prints X.
    const auto method = [this](const QString& code, const QString& name) {
        DBLookupComboBox_JSFS->addItem(code + QLatin1Char(' ') + name, code);
        DBLookupComboBox_JSFS->setItemData(DBLookupComboBox_JSFS->count() - 1, name, kNameRole);
    };
    method(kAll, QStringLiteral("全部"));
    db::Query q(dm.MainConnection, QStringLiteral("select BM, MC from BM_JSFS where QY_FLAG=:qy and LX<:lx order by BM"));
    // A method whose LX is null is left out as well, since null < 9 is not true in SQL.
    q.bind(QStringLiteral("qy"), QStringLiteral("T")).bind(QStringLiteral("lx"), 9).exec();
    while (q.next())
        method(q.value(0).toString().trimmed(), q.value(1).toString().trimmed());
    frame->addBox(QStringLiteral("结算方式："), DBLookupComboBox_JSFS);

    table().AddColumns(AnalysisColumns());
    frame->printOptions.PaperSize = 8;
    frame->printOptions.Orientation = 1;
    frame->printOptions.TitleAlign = 1;
    frame->printVariables = [this](const report::VariableRequest& r) { return PrintValue(r.name); };
    DBGridEh1->view()->setToolTip(QStringLiteral("双击－打开单据"));
    connect(DBGridEh1->view(), &QTableView::doubleClicked, this,
            [this](const QModelIndex& at) { DBGridEh1DblClick(at.row()); });
    finishCreation();
}

void TFormJS107::summarise(const report::ReportScope& scope)
{
    // The method is set below only when a real one is chosen; with 全部 it stays as
    // StaffMovementFilters left it.
    MovementFilters filters = StaffMovementFilters(staffFilters());
    if (boxCode(DBLookupComboBox_JSFS) != kAll)
        filters.method = boxCode(DBLookupComboBox_JSFS);
    // The kind goes over as the text shown, so the entries of MoneyMovementKindChoices must stay
    // texts that the reader knows.
    ReadMovementAnalysis(dm_, table(), scope, ComboBox_DJLX->currentText(), filters, QDate::currentDate());
}

void TFormJS107::DBGridEh1DblClick(int row)
{
    const ResultTable& t = table();
    // An invalid index gives row -1, and the totals row stands for no single document.
    if (row < 0 || row >= t.count() || t.isTotalsRow(row))
        return;
    WindowRegistry::OpenBillForm(t.value(row, QStringLiteral("LX")).toString(), t.value(row, QStringLiteral("ID")).toString(),
                                 0);
}

void TFormJS107::openAt(const QDate& from, const QDate& to, const QString& department, const Choice& handler,
                        const Choice& maker, const Choice& approver, const Choice& method)
{
    if (department != kAll)
        setDepartment(department);
    if (handler.code != kAll)
        chooseOrAdd(DBLookupComboBox_JBR, handler.code, handler.name);
    if (maker.code != kAll)
        chooseOrAdd(DBLookupComboBox_ZDR, maker.code, maker.name);
    if (approver.code != kAll)
        chooseOrAdd(DBLookupComboBox_SHR, approver.code, approver.name);
    DateTimePicker1->setDate(from);
    DateTimePicker2->setDate(to);
    // Unlike the people, the method is set even when its code is "%", so a window used before does
    // not keep the method of its last opening.
    chooseOrAdd(DBLookupComboBox_JSFS, method.code, method.name);
    tbHZClick();
}

std::optional<QVariant> TFormJS107::PrintValue(const QString& name) const
{
    // The period of the rows shown (the last Summarise's), not the pickers as they are now.
    if (name == QStringLiteral("起始日期"))
        return FDateFrom.left(10);
    // In a text such as 2024-03-31 23:59:59 the first ten characters are the date.
    if (name == QStringLiteral("截止日期"))
        return FDateTo.left(10);
    if (name == QStringLiteral("部门"))
        return departmentName();
    if (name == QStringLiteral("单据类型"))
        return ComboBox_DJLX->currentText();
    if (name == QStringLiteral("结算方式"))
        return DBLookupComboBox_JSFS->currentData(kNameRole).toString();
    if (name == QStringLiteral("经办人"))
        return staffName(DBLookupComboBox_JBR);
    if (name == QStringLiteral("制单人"))
        return staffName(DBLookupComboBox_ZDR);
    if (name == QStringLiteral("审核人"))
        return staffName(DBLookupComboBox_SHR);
    // No value tells the caller that the name is not one this window answers.
    return std::nullopt;
}
