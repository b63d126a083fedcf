/*
 * Lays a chosen set of titled, read-only columns over a grid whose model keeps the query's order.
 * ShowColumns hides everything, switches on the listed fields, then moves the header sections.
 */
#include "ClinicGrid.h"

#include "ui/DataGrid.h"

#include <QHeaderView>
#include <QTableView>

namespace clinic {

void ShowColumns(DataGrid& grid, const QList<ShownColumn>& shown, bool hideCost)
{
    QList<GridColumn>& columns = grid.columns();
    for (GridColumn& c : columns) {
        c.visible = false;
        c.readOnly = true;
    }
    QList<int> order;
    for (const ShownColumn& s : shown) {
        // A field the query lacks is skipped, so one list can serve different queries.
        const int i = grid.columnOf(QString::fromLatin1(s.field));
        if (i < 0)
            continue;
        columns[i].title = QString::fromUtf8(s.title);
        columns[i].decimals = s.decimals;
        columns[i].visible = !s.hidden && !(s.cost && hideCost);
        order.append(i);
    }
    grid.applyColumns();
    QHeaderView* header = grid.view()->horizontalHeader();
    // The visual index is read afresh because each move shifts others: with A, B, C shown and C, A
    // wanted, C moves from 2 to 0 and A is then at 1.
    for (int place = 0; place < order.size(); ++place)
        header->moveSection(header->visualIndex(order[place]), place);
}

QList<ShownColumn> PrescriptionListColumns(bool veterinary)
{
    // The last value in the longer entries is hidden.
    return {{"ID", "处方单号"},
            {"RQ", "开方日期"},
            {"SFRQ", "审方日期"},
            {"ZTMC", "审方状态"},
            {"PZ", "药师批注"},
            {"XM", veterinary ? "畜主姓名" : "姓名"},
            {"XB", "性别", -1, false, veterinary},
            {"NL", "年龄", -1, false, veterinary},
            {"DZ", "家庭住址", -1, false, veterinary},
            {"DH", "联系电话"},
            {"CFLY", "处方来源"},
            {"CFLX", "处方类型"},
            {"BMMC", "部门"},
            {"CFYS", "处方医师"},
            {"SFYS", "审方药师"},
            {"GJBM", "执业药师国家编码"},
            {"ZDR", "制单人"},
            {"YJ", "永久处方"},
            {"BZ", "备注"}};
}

}  // namespace clinic
