/*
 * Shows how the stock of one medicine is distributed, for a medicine and a department that can
 * both be changed in the dialog. DrugCodeBox looks after the code and its descriptive boxes and
 * reports through its signals: loaded leads to Refresh, cleared empties the grid. A change of
 * department also goes through Refresh, which reads the distribution anew.
 */
#include "Kc006Form.h"

#include "StockDrillDowns.h"
#include "session/DMForm.h"
#include "session/Rights.h"
#include "lists/DrugCodeBox.h"
#include "lists/Pickers.h"
#include "ui/DataGrid.h"
#include "ui/HotKeys.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

TFormKc006::TFormKc006(QWidget* owner, TFormDM& dm, const QString& dept, const QString& drugCode)
    : TReportDialog(owner, dm, QStringLiteral("FormKc006"), QStringLiteral("药品库存分布")),
      dm_(dm), departments_(dm.MainConnection)
{
    resize(760, 420);
    for (QPushButton* b : {frame->btRun, frame->btPrint, frame->btExport, frame->btExit})
        b->hide();
    DBGridEh1 = frame->grid;
    DBGridEh1->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    frame->table().AddColumns(StockDistributionColumns());

    // The box creates the edits under the given object names; the Edit_ members and btTS assigned
    // below are only further pointers to its widgets.
    drug_ = new DrugCodeBox(this, dm, {{QStringLiteral("MC"), "Edit_YPMC"}, {QStringLiteral("GG"), "Edit_YPGG"},
                                       {QStringLiteral("JXMC"), "Edit_JXMC"}, {QStringLiteral("SCCJ"), "Edit_SCCJ"},
                                       {QStringLiteral("JLDW"), "Edit_JLDW"}});
    Edit_YPBM = drug_->code;
    btTS = drug_->picker;
    Edit_YPMC = drug_->box(QStringLiteral("MC"));
    Edit_YPGG = drug_->box(QStringLiteral("GG"));
    Edit_JXMC = drug_->box(QStringLiteral("JXMC"));
    Edit_SCCJ = drug_->box(QStringLiteral("SCCJ"));
    Edit_JLDW = drug_->box(QStringLiteral("JLDW"));
    DBLookupComboboxEh_BM = new QComboBox(this);
    DBLookupComboboxEh_BM->setObjectName(QStringLiteral("DBLookupComboboxEh_BM"));
    QHBoxLayout* boxes = frame->boxes;
    frame->addBox(QStringLiteral("品名："), Edit_YPBM);
    boxes->addWidget(btTS);
    boxes->addWidget(Edit_YPMC);
    frame->addBox(QStringLiteral("规格："), Edit_YPGG);
    frame->addBox(QStringLiteral("剂型："), Edit_JXMC);
    frame->addBox(QStringLiteral("厂家："), Edit_SCCJ);
    frame->addBox(QStringLiteral("单位："), Edit_JLDW);
    frame->addBox(QStringLiteral("部门："), DBLookupComboboxEh_BM);

    // True when the right is missing. The same value goes to the department list here and to the
    // reading of the stock in Refresh, so both follow one right.
    AllStockDenied = CheckOtherRight(dm, nullptr, QStringLiteral("SEE_ALL_KC"));
    LoadDepartmentLookup(dm, departments_, true, AllStockDenied, QStringLiteral("ALL"));
    for (int r = 0; r < departments_.count(); ++r)
        DBLookupComboboxEh_BM->addItem(departments_.value(r, QStringLiteral("MC")).toString(),
                                       departments_.value(r, QStringLiteral("BM")));
    // Filling the box and setting both start values happen before the signals are connected, so
    // none of it triggers a reading. A department that is not in the list gives index -1, and
    // department() is then empty.
    DBLookupComboboxEh_BM->setCurrentIndex(DBLookupComboboxEh_BM->findData(dept));
    Edit_YPBM->setText(drugCode);
    frame->showTable();

    connect(drug_, &DrugCodeBox::cleared, this, [this] {
        frame->table().Clear();
        frame->showTable();
    });
    connect(drug_, &DrugCodeBox::loaded, this, [this] { Refresh(); });
    connect(DBLookupComboboxEh_BM, &QComboBox::currentIndexChanged, this, [this] { Refresh(); });
    // Comes last because the first reading depends on the loaded signal, which would be lost if
    // the medicine were loaded before the connections exist.
    FindDrug(false);
}

TFormKc006* TFormKc006::CreateFor(QWidget* owner, const QString& dept, const QString& drugCode)
{
    return new TFormKc006(owner, *FormDM, dept, drugCode);
}

QString TFormKc006::department() const
{
    return DBLookupComboboxEh_BM->currentData().toString();
}

void TFormKc006::FindDrug(bool byUser) { drug_->Load(byUser); }

// The grid is cleared first and filled only when both a code and a department are present. With
// either one empty it stays blank, so no rows of the previous choice remain.
void TFormKc006::Refresh()
{
    frame->table().Clear();
    if (!Edit_YPBM->text().isEmpty() && !department().isEmpty())
        ReadStockDistribution(dm_, frame->table(), department(), Edit_YPBM->text(), AllStockDenied);
    frame->showTable();
}

void TFormKc006::btTSClick() { drug_->Pick(); }

// A key that EnterToNextControl has dealt with stops here; the others reach the dialog's usual
// handling.
void TFormKc006::keyPressEvent(QKeyEvent* event)
{
    if (EnterToNextControl(this, focusWidget(), event->key(), 0))
        return;
    TReportDialog::keyPressEvent(event);
}
