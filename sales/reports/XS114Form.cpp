/*
 * The store list is read once at construction and then decides the columns, the fields that may
 * sort and the query, so these three agree for the life of the window. A title click only records
 * the field and direction and runs the report again; summarise() then reads the five text boxes
 * afresh and fills the table in that order.
 */
#include "XS114Form.h"

#include "lists/Pickers.h"
#include "report/ReportForm.h"
#include "session/DMForm.h"
#include "ui/DataGrid.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>

namespace sales {

namespace {
const QString kCaption = QStringLiteral("单品销售汇总表");
}  // namespace

TFormXS114::TFormXS114(QWidget* owner, TFormDM& dm)
    : TFilterReportForm(owner, dm, QStringLiteral("FormXS114"), kCaption,
                        {QString(), FilterReportOptions::Period::Range, false}),
      stores_(SummaryStores(dm))
{
    // Each tuple holds the address of a member pointer, so the loop itself assigns the five edits;
    // none may be used before it.
    for (auto [box, name, label] : {std::tuple{&Edit_YPBM, "Edit_YPBM", QStringLiteral("药品编码：")},
                                    std::tuple{&Edit_YPMC, "Edit_YPMC", QStringLiteral("药品名称：")},
                                    std::tuple{&Edit_YPJP, "Edit_YPJP", QStringLiteral("药品简拼：")},
                                    std::tuple{&Edit_SCCJ, "Edit_SCCJ", QStringLiteral("生产厂家：")},
                                    std::tuple{&Edit_YPTM, "Edit_YPTM", QStringLiteral("药品条码：")}}) {
        *box = new QLineEdit(this);
        (*box)->setObjectName(QLatin1String(name));
        (*box)->setMaximumWidth(110);
        frame->addBox(label, *box);
    }
    table().AddColumns(StoreSummaryColumns(stores_));
    DBGridEh1->view()->setToolTip(QStringLiteral("双击－显示药品图例(片)"));
    connect(DBGridEh1->view(), &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.row() >= 0 && index.row() < table().count())
            ShowDrugPicture(this, table().value(index.row(), QStringLiteral("BM")).toString(), QString());
    });
    // The section is the header's logical index, checked against the column list before it picks
    // the field.
    connect(DBGridEh1->view()->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        if (section >= 0 && section < DBGridEh1->columns().size())
            DBGridEh1TitleClick(DBGridEh1->columns()[section].field);
    });
    frame->printOptions.PaperSize = 9;
    frame->printOptions.Orientation = 0;
    frame->printOptions.TitleAlign = 0;
    frame->printOptions.HeaderAlign = 0;
    frame->printOptions.Title = kCaption;
    frame->exportTitle = kCaption;
    finishCreation();
}

void TFormXS114::DBGridEh1TitleClick(const QString& field)
{
    // Only the result's own fields sort, each by its fixed column.
    if (!StoreSummarySorts(stores_, field))
        return;
    // Each column remembers its own arrow. The first click on A finds false, stores true and sorts
    // ascending; the second finds true and sorts descending. A click on B in between starts B
    // ascending and leaves A's turn unchanged.
    const bool up = arrowsUp_.value(field, false);
    arrowsUp_[field] = !up;
    sortField_ = field;
    descending_ = up;
    Run();
}

void TFormXS114::summarise(const report::ReportScope& scope)
{
    frame->printOptions.PageHeader = QStringLiteral("开单日期:") + FDateFrom + QStringLiteral("至") + FDateTo;
    StoreSummaryFilters f;
    f.from = scope.from;
    f.to = scope.to;
    f.code = Edit_YPBM->text();
    f.barcode = Edit_YPTM->text();
    f.name = Edit_YPMC->text();
    f.initials = Edit_YPJP->text();
    f.manufacturer = Edit_SCCJ->text();
    // Empty until a title is clicked; afterwards the choice stays for later runs too.
    f.sortField = sortField_;
    f.descending = descending_;
    ReadStoreSummary(dm_, stores_, f, table());
}

}  // namespace sales
