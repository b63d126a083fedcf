/*
 * Shows a medicine list for one cashier's shift, filtered by period and medicine category. The
 * constructor reads the categories and fixes the columns according to the operator's rights, then
 * shows an empty table; rows arrive when a run passes both filters to the reader. Enter moves
 * between the filter controls before the base dialog gets to see the key.
 */
#include "XS203Form.h"

#include "ShiftLists.h"

#include "db/Db.h"
#include "session/DMForm.h"
#include "session/Rights.h"
#include "ui/DataGrid.h"
#include "ui/HotKeys.h"
#include "ui/WaitCursor.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QRadioButton>
#include <QTableView>

TFormXS203::TFormXS203(QWidget* owner, TFormDM& dm)
    : TReportDialog(owner, dm, QStringLiteral("FormXS203"), QStringLiteral("药品明细表")), dm_(dm)
{
    setWindowTitle(windowTitle() + QLatin1Char('-') + dm.OperatorName);
    resize(1000, 560);
    setWindowState(Qt::WindowMaximized);
    tbHZ = frame->btRun;
    tbDC = frame->btExport;
    tbPrint = frame->btPrint;
    tbExit = frame->btExit;
    DBGridEh1 = frame->grid;
    DBGridEh1->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);

    RadioGroup1 = new QGroupBox(QStringLiteral("汇总类型"), this);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    auto* g1 = new QHBoxLayout(RadioGroup1);
    rbOpen = new QRadioButton(QStringLiteral("未交班单据"), RadioGroup1);
    rbOpen->setChecked(true);
    rbToday = new QRadioButton(QStringLiteral("今日单据"), RadioGroup1);
    g1->addWidget(rbOpen);
    g1->addWidget(rbToday);
    DBLookupComboboxEh_LB = new QComboBox(this);
    DBLookupComboboxEh_LB->setObjectName(QStringLiteral("DBLookupComboboxEh_LB"));
    // The entry for everything carries "%" as its code, so tbHZClick can pass the current data on
    // without a special case.
    DBLookupComboboxEh_LB->addItem(QStringLiteral("全部"), QStringLiteral("%"));
    {
        // The inner block ends the query as soon as the list is filled.
        db::Query q(dm.MainConnection, QStringLiteral("select BM,MC,CC from BM_YPLB where QY_FLAG=:t order by BM"));
        q.bind(QStringLiteral("t"), QStringLiteral("T")).exec();
        // CC indents the name by four spaces a level: 2 gives eight spaces, while null or a
        // negative value gives none. The item data is the bare code, so the indent does not reach
        // the filter.
        while (q.next())
            DBLookupComboboxEh_LB->addItem(QString(std::max(0, q.value(2).toInt()) * 4, QLatin1Char(' ')) +
                                               q.value(1).toString(),
                                           q.value(0).toString());
    }
    frame->boxes->addWidget(RadioGroup1);
    frame->addBox(QStringLiteral("药品类别："), DBLookupComboboxEh_LB);
    frame->boxes->addStretch();

    frame->exportTitle = windowTitle();
    frame->printOptions.Title = windowTitle();
    frame->printOptions.PaperSize = 9;
    frame->printOptions.Orientation = 1;
    frame->printOptions.FooterText = QStringLiteral("制表日期：") + dm.SessionDate.toString(QStringLiteral("yyyy-MM-dd"));
    // CheckOtherRight returns true when the right is missing, hence the negation. It is asked
    // once, so the columns stay the same for the life of the dialog.
    frame->table().AddColumns(shift::ShiftMedicineColumns(!CheckOtherRight(dm, nullptr, QStringLiteral("POS_SEE_KCSL"))));
    frame->showTable();
}

void TFormXS203::tbHZClick()
{
    WaitCursor wait;
    // Painting is held back while the table is emptied and refilled, so the grid does not show the
    // states in between; it must be switched on again at the end.
    DBGridEh1->view()->setUpdatesEnabled(false);
    frame->table().Clear();
    shift::ReadShiftMedicines(dm_, frame->table(), rbToday->isChecked() ? shift::Period::Today : shift::Period::Open,
                              DBLookupComboboxEh_LB->currentData().toString());
    frame->showTable();
    DBGridEh1->view()->setCurrentIndex(DBGridEh1->view()->model()->index(0, 0));
    DBGridEh1->view()->setUpdatesEnabled(true);
}

void TFormXS203::keyPressEvent(QKeyEvent* event)
{
    // A true result means the key was used to move the focus, so it must not go on to the base
    // dialog.
    if (EnterToNextControl(this, focusWidget(), event->key(), 0))
        return;
    TReportDialog::keyPressEvent(event);
}
