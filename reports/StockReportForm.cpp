/*
 * Gives the stock report windows their shared filter boxes, toolbar changes and print values on
 * top of the report frame. The constructors only prepare widgets; a derived report calls the add
 * methods, and the order of those calls sets the order of the boxes in the row. A change of
 * department refills the warehouse box and then calls departmentChanged, so an override finds the
 * new list in place. Filter values are read from the boxes at the moment they are asked for, while
 * names are looked up in the row sets that filled them.
 */
#include "StockReportForm.h"

#include "StockReportFilters.h"
#include "base/DateHelpers.h"
#include "base/Prompter.h"
#include "lists/Pickers.h"
#include "print/PrintFormatForms.h"
#include "session/DMForm.h"
#include "ui/DataGrid.h"
#include "ui/HotKeys.h"
#include "ui/MsgUtils.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

namespace {
const QString kAll = QStringLiteral("%");
// A missing box or one with nothing selected counts as "%", so department() and warehouse() can be
// called even when addDepartmentBoxes was not.
QString code(const QComboBox* box) { return !box || box->currentIndex() < 0 ? kAll : box->currentData().toString(); }
}  // namespace

TStockReportForm::TStockReportForm(QWidget* owner, TFormDM& dm, const QString& objectName, const QString& caption,
                                   const QString& printFormat)
    : TReportForm(owner, dm, objectName, caption), dm_(dm), printFormat_(printFormat), departments_(dm.MainConnection),
      warehouses_(dm.MainConnection)
{
    tbHZ = frame->btRun;
    tbPrint = frame->btPrint;
    tbDC = frame->btExport;
    tbExit = frame->btExit;
    tbPrintFormat = reports::ReportButton(this, QStringLiteral("格式[&G]"), "tbPrintFormat");
    DBGridEh1 = frame->grid;
    frame->printKey = printFormat;
    frame->exportTitle = caption;
    // Drops the connections from the print button to the frame. This class makes no new one, so a
    // report has to connect the button itself, for example to printAndConfirm.
    QObject::disconnect(tbPrint, nullptr, frame, nullptr);
    connect(tbPrintFormat, &QPushButton::clicked, this, &TStockReportForm::tbPrintFormatClick);
}

void TStockReportForm::tbPrintFormatClick() { OpenPrintFormatSetup(dm_, QStringLiteral("BB"), printFormat_); }

void TStockReportForm::addDepartmentBoxes(const QString& departmentLabel, const QString& warehouseLabel,
                                          bool onlyPermitted)
{
    DBLookupComboboxEh_BM = reports::NamedCombo(this, "DBLookupComboboxEh_BM");
    DBLookupComboboxEh_CK = reports::NamedCombo(this, "DBLookupComboboxEh_CK");
    frame->addBox(departmentLabel, DBLookupComboboxEh_BM);
    frame->addBox(warehouseLabel, DBLookupComboboxEh_CK);
    LoadDepartmentLookup(dm_, departments_, true, onlyPermitted, QStringLiteral("ALL"));
    FillLookupBox(DBLookupComboboxEh_BM, departments_, QStringLiteral("BM"), QStringLiteral("MC"));
    DBLookupComboboxEh_BM->setCurrentIndex(DBLookupComboboxEh_BM->findData(kAll));
    // Called by hand because the change signal is connected only afterwards; departmentChanged
    // therefore does not run while the boxes are being set up.
    loadWarehouses();
    connect(DBLookupComboboxEh_BM, &QComboBox::currentIndexChanged, this, [this] {
        loadWarehouses();
        departmentChanged();
    });
}

void TStockReportForm::loadWarehouses()
{
    reports::LoadWarehouseBox(DBLookupComboboxEh_CK, warehouses_, department());
}

QString TStockReportForm::department() const { return code(DBLookupComboboxEh_BM); }

// For department "%" the warehouse box is not read at all, so the result does not depend on what
// it holds.
QString TStockReportForm::warehouse() const { return department() == kAll ? kAll : code(DBLookupComboboxEh_CK); }

QString TStockReportForm::departmentName() const { return reports::NameOfCode(departments_, department()); }

QString TStockReportForm::warehouseName() const
{
    // For department "%" the name is given directly, because warehouses_ is not reloaded then and
    // may hold the rows of the department chosen before.
    return department() == kAll ? QStringLiteral("全部") : reports::NameOfCode(warehouses_, warehouse());
}

void TStockReportForm::readOnlyGrid(const QString& codeField)
{
    DBGridEh1->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->view()->setToolTip(QStringLiteral("双击－显示药品图例(片)"));
    // codeField is captured by value, since the caller's string may be gone by the time of a
    // double click.
    connect(DBGridEh1->view(), &QTableView::doubleClicked, this, [this, codeField](const QModelIndex& index) {
        const QString c = frame->table().value(index.row(), codeField).toString();
        if (!c.isEmpty())
            ShowDrugPicture(this, c, QString());
    });
}

void TStockReportForm::exportBeforePrint()
{
    // The toolbar's layout is found by its content: indexOf gives -1 for a widget a layout does
    // not hold, so only one with both buttons matches.
    for (QHBoxLayout* bar : frame->findChildren<QHBoxLayout*>())
        if (bar->indexOf(tbDC) >= 0 && bar->indexOf(tbPrint) >= 0) {
            bar->removeWidget(tbDC);
            // The place of the print button is looked up after the export button is out, because
            // the removal can shift it. With run, print, export at 0, 1, 2, print stays at 1,
            // export goes in at 1 and print moves to 2.
            bar->insertWidget(bar->indexOf(tbPrint), tbDC);
            return;
        }
}

void TStockReportForm::printAndConfirm()
{
    if (frame->Print())
        MsgBox(this, QStringLiteral("打印完成！"), QStringLiteral("提示："), mb::Ok);
}

void TStockReportForm::keyPressEvent(QKeyEvent* event)
{
    // Enter is offered to the focus move first; when that reports true the key is used up and the
    // base class does not see it.
    if (EnterToNextControl(this, focusWidget(), event->key(), 0))
        return;
    TReportForm::keyPressEvent(event);
}

TPeriodStockReportForm::TPeriodStockReportForm(QWidget* owner, TFormDM& dm, const QString& objectName,
                                               const QString& caption, const QString& printFormat)
    : TStockReportForm(owner, dm, objectName, caption, printFormat)
{
    // These widgets exist from construction on, but get their place in the row only from
    // addPeriodBoxes and addProgressBar.
    DateTimePicker1 = reports::DateBox(this, "DateTimePicker1");
    DateTimePicker2 = reports::DateBox(this, "DateTimePicker2");
    ComboBox_sd = reports::NamedCombo(this, "ComboBox_sd");
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    frame->printOptions.PaperSize = 9;
    frame->printOptions.Orientation = 1;
    frame->printOptions.TitleAlign = 0;
    frame->printOptions.HeaderAlign = 0;
}

QDate TPeriodStockReportForm::today() const
{
    return dm_.SessionDate.isValid() ? dm_.SessionDate : QDate::currentDate();
}

void TPeriodStockReportForm::addPeriodBoxes()
{
    frame->addBox(QStringLiteral("日期范围："), DateTimePicker1);
    frame->addBox(QStringLiteral("至"), DateTimePicker2);
    frame->boxes->addWidget(ComboBox_sd);
    const QDate day = today();
    // A session day of 17 March gives 1 March to 17 March.
    DateTimePicker1->setDate(QDate(day.year(), day.month(), 1));
    DateTimePicker2->setDate(day);
    DateHelpers::FillDatePresets(ComboBox_sd);
    // activated fires only when the user picks an entry, so filling the box does not replace the
    // dates set above.
    connect(ComboBox_sd, &QComboBox::activated, this, [this] {
        DateHelpers::GetPresetDateRange(ComboBox_sd->currentText(), dm_.SessionDate, DateTimePicker1, DateTimePicker2);
    });
}

QButtonGroup* TPeriodStockReportForm::addRadioGroup(const QString& title, const QStringList& items, int checked,
                                                    QVector<QRadioButton*>& buttons)
{
    auto* box = new QGroupBox(title, this);
    box->setObjectName(QStringLiteral("RadioGroup1"));
    auto* layout = new QHBoxLayout(box);
    auto* group = new QButtonGroup(this);
    buttons.clear();
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items[i], box);
        // The id is the item's index, so the group's checkedId() can be used directly as an index
        // into items.
        group->addButton(b, i);
        layout->addWidget(b);
        buttons << b;
    }
    // An index out of range falls back to the first button: with three items, checked 5 selects id
    // 0. The list must not be empty, as there would be no button to check.
    buttons.value(checked, buttons.value(0))->setChecked(true);
    frame->boxes->addWidget(box);
    return group;
}

void TPeriodStockReportForm::addProgressBar(int steps)
{
    // steps should be above 0, since a range of 0 to 0 makes Qt show a busy bar without progress.
    ProgressBar1->setRange(0, steps);
    ProgressBar1->setValue(0);
    frame->boxes->addWidget(ProgressBar1);
    // The stretch takes the remaining width, so this call comes after the other boxes have been
    // added.
    frame->boxes->addStretch();
}

// The dates are the texts the caller passes, while the two names come from the boxes at the time
// of the call. An unknown name gives nullopt, which leaves the caller free to answer its own
// names.
std::optional<QVariant> TPeriodStockReportForm::periodPrintValue(const QString& name, const QString& start,
                                                                 const QString& end) const
{
    if (name == u"起始日期")
        return start;
    if (name == u"截止日期")
        return end;
    if (name == u"部门")
        return departmentName();
    if (name == u"仓库")
        return warehouseName();
    return std::nullopt;
}
