/*
 * Shows a replenishment proposal computed from the sales of a date range for one department and
 * one medicine category, and keeps its rows for the caller to take. The constructor fills the
 * filter boxes of the report frame; tbGenerateClick reads them, asks ProposeReplenishment for the
 * rows and puts the same list into proposal_ and the table. Confirming accepts the dialog and
 * leaving rejects it, and the caller reads proposal() afterwards.
 */
#include "XS_BHDGenerateForm.h"

#include "base/DateHelpers.h"
#include "lists/Pickers.h"
#include "session/DMForm.h"
#include "ui/DataGrid.h"
#include "ui/WaitCursor.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTableView>

namespace sales {

TFormXS_BHDGenerate::TFormXS_BHDGenerate(QWidget* owner, TFormDM& dm, const QString& dept)
    : TReportDialog(owner, dm, QStringLiteral("FormXS_BHDGenerate"),
                    QStringLiteral("根据库存设置生成补货单(在销售日期范围内必须有销售记录)")),
      dm_(dm), categories_(dm.MainConnection), departments_(dm.MainConnection)
{
    resize(1000, 560);
    // The frame's own run button is relabelled here, not replaced; Run() in the header forwards to
    // tbGenerateClick.
    tbGenerate = frame->btRun;
    tbGenerate->setText(QStringLiteral("生成[&G]"));
    tbGenerate->setObjectName(QStringLiteral("tbGenerate"));
    frame->btPrint->hide();
    frame->btExport->hide();
    tbOK = new QPushButton(QStringLiteral("确定[&O]"), this);
    tbOK->setObjectName(QStringLiteral("tbOK"));
    tbOK->setFlat(true);
    tbOK->setAutoDefault(false);
    frame->addButton(tbOK);
    tbExit = frame->btExit;
    DBGridEh1 = frame->grid;
    DBGridEh1->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    frame->table().AddColumns(ProposalColumns());

    DBLookupComboboxEh_LB = new QComboBox(this);
    DBLookupComboboxEh_LB->setObjectName(QStringLiteral("DBLookupComboboxEh_LB"));
    IndentTreeLookup(categories_, QStringLiteral("select * from BM_YPLB where QY_FLAG='T' order by BM"), QStringLiteral("ALL"));
    // The names carry the level's indent.
    for (int r = 0; r < categories_.count(); ++r)
        DBLookupComboboxEh_LB->addItem(categories_.value(r, QStringLiteral("MC")).toString(),
                                       categories_.value(r, QStringLiteral("BM")));
    // findData gives -1 when no entry carries "%", and max turns that into the first entry.
    DBLookupComboboxEh_LB->setCurrentIndex(std::max(0, DBLookupComboboxEh_LB->findData(QStringLiteral("%"))));
    DBLookupComboboxEh_BM = new QComboBox(this);
    DBLookupComboboxEh_BM->setObjectName(QStringLiteral("DBLookupComboboxEh_BM"));
    LoadDepartmentLookup(dm, departments_, false, true, QStringLiteral("ALL"));
    FillLookupBox(DBLookupComboboxEh_BM, departments_, QStringLiteral("BM"), QStringLiteral("MC"));
    const int chosen = DBLookupComboboxEh_BM->findData(dept);
    // The request's department wins if the operator's list has it, then the "%" entry, then the
    // first one.
    DBLookupComboboxEh_BM->setCurrentIndex(chosen >= 0 ? chosen : std::max(0, DBLookupComboboxEh_BM->findData(QStringLiteral("%"))));
    ComboBox_sd = new QComboBox(this);
    ComboBox_sd->setObjectName(QStringLiteral("ComboBox_sd"));
    DateHelpers::FillDatePresets(ComboBox_sd);
    const QDate today = dm.SessionDate.isValid() ? dm.SessionDate : QDate::currentDate();
    // The period starts as the month to date: a session date of 17 May gives 1 May to 17 May.
    DateTimePicker1 = DateHelpers::NewDateBox(this, "DateTimePicker1", QDate(today.year(), today.month(), 1));
    DateTimePicker2 = DateHelpers::NewDateBox(this, "DateTimePicker2", today);
    frame->addBox(QStringLiteral("药品类别："), DBLookupComboboxEh_LB);
    frame->addBox(QStringLiteral("部门："), DBLookupComboboxEh_BM);
    frame->addBox(QStringLiteral("销售日期："), ComboBox_sd);
    frame->boxes->addWidget(DateTimePicker1);
    frame->addBox(QStringLiteral("至"), DateTimePicker2);
    frame->boxes->addStretch();
    frame->showTable();

    // Connected after the presets are filled, so that filling them does not overwrite the two
    // dates set above.
    connect(ComboBox_sd, &QComboBox::currentTextChanged, this, [this] { ComboBox_sdChange(); });
    // Confirming before anything was generated is allowed and hands over an empty proposal.
    connect(tbOK, &QPushButton::clicked, this, &TFormXS_BHDGenerate::tbOKClick);
    frame->exit = [this] { tbExitClick(); };
}

void TFormXS_BHDGenerate::ComboBox_sdChange()
{
    DateHelpers::GetPresetDateRange(ComboBox_sd->currentText(), dm_.SessionDate, DateTimePicker1, DateTimePicker2);
}

// List and table are emptied before the query, so a failing proposal cannot leave the previous
// rows behind to be confirmed.
void TFormXS_BHDGenerate::tbGenerateClick()
{
    WaitCursor wait;
    proposal_.clear();
    frame->table().Clear();
    ProposalRequest request;
    request.from = DateTimePicker1->date();
    request.to = DateTimePicker2->date();
    request.department = DBLookupComboboxEh_BM->currentData().toString();
    request.category = DBLookupComboboxEh_LB->currentData().toString();
    proposal_ = ProposeReplenishment(dm_, request);
    for (const ProposalRow& r : proposal_)
        frame->table().AppendRow(r);
    frame->showTable();
    // With no rows, index(0, 0) is an invalid index, which simply leaves the grid without a
    // current cell.
    DBGridEh1->view()->setCurrentIndex(DBGridEh1->view()->model()->index(0, 0));
}

}  // namespace sales
