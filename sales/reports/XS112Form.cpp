/*
 * Run() copies the period and the chosen boxes into members, and show() builds one query from
 * those copies and hands it to the frame for paged display. Only the filter item and the filter
 * text are read live, so typing in the filter edit repeats the last run with the new text,
 * whatever the other boxes hold by then. ran_ keeps that path shut until a first Run() has filled
 * the copies.
 */
#include "XS112Form.h"

#include "SingleItems.h"

#include "db/Db.h"
#include "lists/Pickers.h"
#include "report/ReportForm.h"
#include "session/DMForm.h"
#include "ui/DataGrid.h"
#include "ui/WaitCursor.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace sales {

namespace {
const QString kCaption = QStringLiteral("单品销售分析表");
}  // namespace

TFormXS112::TFormXS112(QWidget* owner, TFormDM& dm)
    : TFilterReportForm(owner, dm, QStringLiteral("FormXS112"), kCaption,
                        {QString(), FilterReportOptions::Period::Range, true, QStringLiteral("部    门："), true}),
      categories_(dm.MainConnection)
{
    DBLookupComboboxEh_LB = new QComboBox(this);
    DBLookupComboboxEh_LB->setObjectName(QStringLiteral("DBLookupComboboxEh_LB"));
    IndentTreeLookup(categories_, QStringLiteral("select * from BM_YPLB where QY_FLAG='T' order by BM"), QStringLiteral("ALL"));
    FillLookupBox(DBLookupComboboxEh_LB, categories_, QStringLiteral("BM"), QStringLiteral("MC"));
    // findData gives -1 when no entry carries "%"; the max then selects the first entry instead of
    // leaving the box without a selection.
    DBLookupComboboxEh_LB->setCurrentIndex(std::max(0, DBLookupComboboxEh_LB->findData(QStringLiteral("%"))));
    frame->addBox(QStringLiteral("药品类别："), DBLookupComboboxEh_LB);
    ComboBox_YXFL = new QComboBox(this);
    ComboBox_YXFL->setObjectName(QStringLiteral("ComboBox_YXFL"));
    // Must stay the first entry: Run() recognises it by index 0, not by its text.
    ComboBox_YXFL->addItem(QStringLiteral("全部"));
    {
        db::Query q(dm.MainConnection, QStringLiteral("select MC from BM_YXFL where QY_FLAG='T' order by BM"));
        q.exec();
        while (q.next())
            ComboBox_YXFL->addItem(q.value(0).toString());
    }
    ComboBox_YXFL->setCurrentIndex(0);
    frame->addBox(QStringLiteral("营销分类："), ComboBox_YXFL);

    ComboBox_FilterItems = new QComboBox(this);
    ComboBox_FilterItems->setObjectName(QStringLiteral("ComboBox_FilterItems"));
    ComboBox_FilterItems->addItems(SingleItemFilterItems());
    ComboBox_FilterItems->setCurrentIndex(0);
    Edit_FilterContent = new QLineEdit(this);
    Edit_FilterContent->setObjectName(QStringLiteral("Edit_FilterContent"));
    frame->addBox(QStringLiteral("过    滤："), ComboBox_FilterItems);
    frame->boxes->addWidget(Edit_FilterContent);
    // Only a change of the text refreshes the rows; another filter item chosen alone takes effect
    // at the next keystroke or run.
    connect(Edit_FilterContent, &QLineEdit::textChanged, this, [this] { Edit_FilterContentChange(); });

    table().AddColumns(SingleItemColumns(dm.Settings.PriceDecimals));
    DBGridEh1->view()->setToolTip(QStringLiteral("双击－显示药品图例(片)"));
    connect(DBGridEh1->view(), &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.row() >= 0 && index.row() < table().count())
            ShowDrugPicture(this, table().value(index.row(), QStringLiteral("YPBM")).toString(), QString());
    });
    frame->printOptions.PaperSize = 9;
    frame->printOptions.Orientation = 0;
    frame->printOptions.TitleAlign = 0;
    frame->printOptions.HeaderAlign = 0;
    frame->printOptions.Title = kCaption;
    frame->exportTitle = kCaption;
    finishCreation();
}

void TFormXS112::Run()
{
    Operation op(this, kOperationFailed);
    from_ = DateTimePicker1->date();
    to_ = DateTimePicker2->date();
    // A period of 2024-05-06 to 2024-05-07 gives "2024-05-06 00:00:00" and "2024-05-07 23:59:59",
    // so the page header names both days in full; show() passes on the plain dates.
    FDateFrom = from_.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
    FDateTo = to_.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 23:59:59");
    frame->printOptions.PageHeader = QStringLiteral("开单日期:") + FDateFrom + QStringLiteral("至") + FDateTo;
    department_ = departmentCode();
    staff_ = staffFilters();
    const QString category = DBLookupComboboxEh_LB->currentData().toString();
    // A box without a selection yields an empty text, replaced here by the same "%" that the
    // constructor selects at the start.
    category_ = category.isEmpty() ? QStringLiteral("%") : category;
    class_ = ComboBox_YXFL->currentIndex() > 0 ? ComboBox_YXFL->currentText() : QString();
    // Set after the copies are complete but before show(), so a later change of the filter text
    // can query again even when this first query fails.
    ran_ = true;
    show();
}

void TFormXS112::Edit_FilterContentChange()
{
    // The rows of the last run narrowed (or all again); nothing before a run.
    if (ran_)
        show();
}

void TFormXS112::show()
{
    WaitCursor wait;
    SingleItemFilters f;
    f.from = from_;
    f.to = to_;
    f.department = department_;
    f.staff = staff_;
    f.category = category_;
    f.marketingClass = class_;
    f.filterItem = ComboBox_FilterItems->currentText();
    f.filterText = Edit_FilterContent->text();
    frame->showPaged(SingleItemQuery(dm_, f, dm_.Settings.PriceDecimals));
}

}  // namespace sales
