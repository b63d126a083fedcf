#include "ZW_MXZForm.h"

#include "ui/DataGrid.h"

#include <QTableView>

namespace {
QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }
}  // namespace

TFormZW_MXZ::TFormZW_MXZ(QWidget* owner, TFormDM& dm, bool asTab) : TFormZW_ZZ(owner, dm, asTab, true)
{
    frame->grid->view()->setToolTip(QStringLiteral("双击 － 打开原始单据"));
    connect(frame->grid, &DataGrid::ellipsisClicked, this, [this](int row, const QString& field) {
        if (field.compare(QLatin1String("PZH"), Qt::CaseInsensitive) == 0)
            OpenJZPZ(row);
    });
    connect(frame->grid->view(), &QTableView::doubleClicked, this,
            [this](const QModelIndex& index) { DBGridEh1DblClick(index.row()); });
}

void TFormZW_MXZ::OpenJZPZ(int row)
{
    const ResultTable& t = frame->table();
    if (row < 0 || row >= t.count())
        return;
    const QString id = text(t.value(row, QStringLiteral("PZH")));
    if (!id.isEmpty() && OpenBill)
        OpenBill(QStringLiteral("记账凭证"), id);
}

void TFormZW_MXZ::DBGridEh1DblClick(int row)
{
    const ResultTable& t = frame->table();
    if (row < 0 || row >= t.count())
        return;
    const QString kind = text(t.value(row, QStringLiteral("DJMC")));
    const QString id = text(t.value(row, QStringLiteral("DJID")));
    if (!kind.isEmpty() && !id.isEmpty() && OpenBill)
        OpenBill(kind, id);
}
