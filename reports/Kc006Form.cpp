#include "Kc006Form.h"

#include "StockDrillDowns.h"
#include "session/DMForm.h"
#include "session/Rights.h"
#include "lists/Pickers.h"
#include "ui/BLL_2.h"
#include "ui/DataGrid.h"
#include "ui/HotKeys.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace {

QLineEdit* display(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setReadOnly(true);
    return e;
}

}  // namespace

TFormKc006::TFormKc006(QWidget* owner, TFormDM& dm, const QString& dept, const QString& drugCode)
    : TReportDialog(owner, dm, QStringLiteral("FormKc006"), QStringLiteral("药品库存分布")),
      dm_(dm), departments_(dm.MainConnection), matches_(dm.MainConnection)
{
    resize(760, 420);
    for (QPushButton* b : {frame->btRun, frame->btPrint, frame->btExport, frame->btExit})
        b->hide();
    DBGridEh1 = frame->grid;
    DBGridEh1->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    frame->table().AddColumns(StockDistributionColumns());

    Edit_YPBM = new QLineEdit(this);
    Edit_YPBM->setObjectName(QStringLiteral("Edit_YPBM"));
    btTS = new QPushButton(QStringLiteral("..."), this);
    btTS->setObjectName(QStringLiteral("btTS"));
    btTS->setAutoDefault(false);
    Edit_YPMC = display(this, "Edit_YPMC");
    Edit_YPGG = display(this, "Edit_YPGG");
    Edit_JXMC = display(this, "Edit_JXMC");
    Edit_SCCJ = display(this, "Edit_SCCJ");
    Edit_JLDW = display(this, "Edit_JLDW");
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

    AllStockDenied = CheckOtherRight(dm, nullptr, QStringLiteral("SEE_ALL_KC"));
    LoadDepartmentLookup(dm, departments_, true, AllStockDenied, QStringLiteral("ALL"));
    for (int r = 0; r < departments_.count(); ++r)
        DBLookupComboboxEh_BM->addItem(departments_.value(r, QStringLiteral("MC")).toString(),
                                       departments_.value(r, QStringLiteral("BM")));
    DBLookupComboboxEh_BM->setCurrentIndex(DBLookupComboboxEh_BM->findData(dept));
    Edit_YPBM->setText(drugCode);
    frame->showTable();

    connect(Edit_YPBM, &QLineEdit::textEdited, this, [this] {
        typed_ = true;
        clearDrug();
    });
    connect(Edit_YPBM, &QLineEdit::editingFinished, this, [this] {
        if (typed_)
            FindDrug(true);
    });
    connect(btTS, &QPushButton::clicked, this, &TFormKc006::btTSClick);
    connect(DBLookupComboboxEh_BM, &QComboBox::currentIndexChanged, this, [this] { Refresh(); });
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

void TFormKc006::clearDrug()
{
    for (QLineEdit* e : {Edit_YPMC, Edit_YPGG, Edit_JXMC, Edit_SCCJ, Edit_JLDW})
        e->clear();
    frame->table().Clear();
    frame->showTable();
}

void TFormKc006::FindDrug(bool byUser)
{
    typed_ = false;
    const QString text = Edit_YPBM->text();
    if (text.isEmpty())
        return;
    FindDistributionDrugs(dm_, matches_, text, byUser);
    if (matches_.count() == 0) {
        if (byUser)
            MsgBox(this, QStringLiteral("无符合条件的药品！"), QStringLiteral("提示："), mb::Ok | mb::IconWarning);
        return;
    }
    int row = 0;
    if (PickFromDrugMatches(dm_, matches_, QString(), row) || row < 0)
        return;
    Edit_YPBM->setText(matches_.value(row, QStringLiteral("BM")).toString());
    Edit_YPMC->setText(matches_.value(row, QStringLiteral("MC")).toString());
    Edit_YPGG->setText(matches_.value(row, QStringLiteral("GG")).toString());
    Edit_JXMC->setText(matches_.value(row, QStringLiteral("JXMC")).toString());
    Edit_SCCJ->setText(matches_.value(row, QStringLiteral("SCCJ")).toString());
    Edit_JLDW->setText(matches_.value(row, QStringLiteral("JLDW")).toString());
    Refresh();
}

void TFormKc006::Refresh()
{
    frame->table().Clear();
    if (!Edit_YPBM->text().isEmpty() && !department().isEmpty())
        ReadStockDistribution(dm_, frame->table(), department(), Edit_YPBM->text(), AllStockDenied);
    frame->showTable();
}

void TFormKc006::btTSClick()
{
    QStringList params{QString(), QStringLiteral("0")};
    if (!PickDrug(params) || params.isEmpty())
        return;
    Edit_YPBM->setText(params.first());
    FindDrug(false);
}

void TFormKc006::keyPressEvent(QKeyEvent* event)
{
    if (EnterToNextControl(this, focusWidget(), event->key(), 0))
        return;
    TReportDialog::keyPressEvent(event);
}
