/*
 * Reports money received, with one column per settlement method and one row per member of the
 * chosen grouping. The checked radio button's id is the CollectionGroup value, which sets both the
 * query and the title of the first column. Switching the grouping empties the table until the next
 * run; a run rebuilds the columns before writing the rows.
 */
#include "XS109Form.h"

#include "base/IniFile.h"
#include "report/ReportForm.h"
#include "session/DMForm.h"
#include "ui/DataGrid.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QRadioButton>

namespace sales {

namespace {
const QString kSection = QStringLiteral("XS109");
const QString kCaption = QStringLiteral("销售收款明细表");
}  // namespace

TFormXS109::TFormXS109(QWidget* owner, TFormDM& dm)
    : TFilterReportForm(owner, dm, QStringLiteral("FormXS109"), kCaption,
                        {QString(), FilterReportOptions::Period::Range, true, QStringLiteral("部    门：")}),
      methods_(CollectionMethods(dm.MainConnection))
{
    groups_ = new QButtonGroup(this);
    int id = 0;
    // Each pass creates a button, stores it in its member and gives it the next id, so the order
    // RB1 to RB4 must match the order of CollectionGroup's values 0 to 3.
    for (QRadioButton** b : {&RB1, &RB2, &RB3, &RB4}) {
        static const char* const names[] = {"RB1", "RB2", "RB3", "RB4"};
        *b = new QRadioButton(QStringLiteral("按") + CollectionGroupTitle(CollectionGroup(id)) + QStringLiteral("汇总"), this);
        (*b)->setObjectName(QLatin1String(names[id]));
        groups_->addButton(*b, id);
        frame->boxes->addWidget(*b);
        ++id;
    }
    // Without an ini file RB1 is checked. A single flag is kept, so closing with RB3 or RB4
    // checked stores false and the next opening starts with RB2.
    const bool byHandler = !dm.IniDefault || dm.IniDefault->ReadBool(kSection, QStringLiteral("SumType"), true);
    (byHandler ? RB1 : RB2)->setChecked(true);
    connect(groups_, &QButtonGroup::idClicked, this, [this] { RB1Click(); });

    // Comes after a button is checked, since grouping() reads the buttons.
    table().AddColumns(CollectionColumns(methods_, grouping()));
    frame->printOptions.PaperSize = 9;
    frame->printOptions.Orientation = 0;
    frame->printOptions.TitleAlign = 0;
    frame->printOptions.HeaderAlign = 0;
    frame->printOptions.Title = kCaption;
    frame->printOptions.PageHeader = QStringLiteral("日期范围:至");
    frame->exportTitle = kCaption;
    finishCreation();
}

CollectionGroup TFormXS109::grouping() const
{
    const int id = groups_->checkedId();
    return id >= 0 && id <= 3 ? CollectionGroup(id) : CollectionGroup::Department;
}

void TFormXS109::RB1Click()
{
    // Another grouping: the rows read by the last one go at once.
    table().Clear();
    table().Relabel(QStringLiteral("MC"), CollectionGroupTitle(grouping()), true);
    table().Relabel(QStringLiteral("HJ"), QStringLiteral("合计"), true);
    frame->showTable();
    table().ApplyTo(*DBGridEh1, dm_, frame->layoutKey);
}

void TFormXS109::summarise(const report::ReportScope& scope)
{
    frame->printOptions.PageHeader = QStringLiteral("日期范围:") + FDateFrom + QStringLiteral("至") + FDateTo;
    const CollectionsResult result = ReadCollections(dm_, scope, grouping(), methods_);
    // A method found without a column of its own gets one at the end, so that HJ is all that came in.
    frame->ResetColumns(CollectionColumns(methods_ + result.extra, grouping()));
    WriteCollections(result, table());
}

void TFormXS109::closeEvent(QCloseEvent* event)
{
    if (dm_.IniDefault)
        dm_.IniDefault->WriteBool(kSection, QStringLiteral("SumType"), RB1->isChecked());
    TFilterReportForm::closeEvent(event);
}

}  // namespace sales
