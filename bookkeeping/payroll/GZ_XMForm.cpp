/*
 * Drives two small modal list editors over one shared dialog: the base opens a query into a row
 * set, shows the chosen columns and handles saving, export, printing and keys, while each derived
 * dialog supplies its query, columns and new-row defaults. A save runs check, then store, and
 * reports through tellSave with the row to stand on. Text in an open cell editor has not reached
 * the row set yet, so saving, adding a row and closing commit it first.
 */
#include "GZ_XMForm.h"

#include "payroll/Payroll.h"

#include "base/Prompter.h"
#include "print/TablePrint.h"
#include "session/DMForm.h"
#include "ui/BLL_2.h"
#include "ui/DataGrid.h"
#include "ui/ExcelExport.h"
#include "ui/HotKeys.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>

#include <algorithm>

TPayrollListDialog::TPayrollListDialog(QWidget* owner, TFormDM& dm, const QString& objectName, const QString& caption,
                                       const QString& sql, const db::Name& table, const QList<Column>& columns)
    : TRowSetFrame(owner, dm.MainConnection, objectName, caption), dm_(dm)
{
    tbSave = addButton("tbSave", QStringLiteral("保存[&S]"));
    tbDC = addButton("tbDC", QStringLiteral("导出[&O]"));
    tbPrint = addButton("tbPrint", QStringLiteral("打印[&P]"));
    tbExit = addButton("tbExit", QStringLiteral("退出[&E]"));
    buttons_->addStretch();
    for (QPushButton* b : navigator)
        b->setObjectName(QStringLiteral("DBNavigator1_") + b->toolTip());

    rows_.Open(sql, {}, table);
    model_ = new RowSetModel(rows_, this);
    DBGridEh1->setModel(model_);
    // The queries select every column, so all are hidden first and only the listed ones are shown
    // again. LM of GZ_XM thus stays out of sight but remains in the row set, where BindColumns
    // reads and fills it.
    for (GridColumn& g : DBGridEh1->columns())
        g.visible = false;
    QStringList order;
    for (const Column& c : columns) {
        order << c.field;
        const int i = DBGridEh1->columnOf(c.field);
        // A listed field the query did not return is skipped here, though its name still goes into
        // the order list.
        if (i < 0)
            continue;
        GridColumn& g = DBGridEh1->columns()[i];
        g.visible = true;
        g.title = c.title;
        g.width = c.width;
        g.decimals = c.decimals;
        if (c.check)
            model_->setCheckColumn(i, true);
    }
    DBGridEh1->applyColumns();
    orderColumns(order);
    if (rows_.count() > 0)
        setCurrentRow(0);

    connect(tbSave, &QPushButton::clicked, this, [this] { tbSaveClick(); });
    connect(tbDC, &QPushButton::clicked, this, [this] { tbDCClick(); });
    connect(tbPrint, &QPushButton::clicked, this, [this] { tbPrintClick(); });
    connect(tbExit, &QPushButton::clicked, this, &QDialog::reject);
    setFixedSize(560, 400);
}

void TPayrollListDialog::keyPressEvent(QKeyEvent* event)
{
    // Enter in a cell's editor takes it and moves to the next cell.
    if (EnterToNextControl(this, focusWidget(), event->key(), 0))
        return;
    QDialog::keyPressEvent(event);
}

bool TPayrollListDialog::gridKey(const QKeyEvent& key)
{
    // False hands other keys back to the caller; true marks Enter as used up.
    if (key.key() != Qt::Key_Return && key.key() != Qt::Key_Enter)
        return false;
    DBGridEh1->commitEdit();
    DBGridEh1->moveToNextCell();
    return true;
}

void TPayrollListDialog::AddRow()
{
    DBGridEh1->commitEdit();
    TRowSetFrame::AddRow();
    DBGridEh1->view()->setFocus();
}

void TPayrollListDialog::DeleteRow()
{
    // The index is taken before the removal, because afterwards it names the following row.
    // Removing index 4 of five rows leaves count 4, so row 3 becomes current; removing the sole
    // row gives -1.
    const int row = currentRow();
    TRowSetFrame::DeleteRow();
    setCurrentRow(std::min(row, rows_.count() - 1));
}

bool TPayrollListDialog::tbSaveClick()
{
    DBGridEh1->commitEdit();
    const int at = currentRow();
    int row = -1;
    // A refusal that names no row leaves row at -1, and the message then returns to the row that
    // was current.
    const QString refusal = check(row);
    if (!refusal.isEmpty())
        return tellSave(false, refusal, row >= 0 ? row : at);
    // Two ways to fail are kept apart: refused is a text store returns for the user to act on,
    // failure is the database's message, passed as detail beside a general text.
    QString failure, refused;
    try {
        refused = store();
    } catch (const db::DbError& e) {
        failure = e.message();
    }
    if (!refused.isEmpty())
        return tellSave(false, refused, at);
    if (!failure.isEmpty())
        return tellSave(false, QStringLiteral("保存失败！"), at, failure);
    return tellSave(true, QStringLiteral("保存成功！"), at);
}

void TPayrollListDialog::tbDCClick() { exportRows(); }

void TPayrollListDialog::tbPrintClick()
{
    TablePrintOptions options;
    options.Title = windowTitle();
    options.PaperSize = 9;
    options.Orientation = 1;
    options.TitleAlign = 0;
    options.HeaderAlign = 0;
    PrintPreviewDataSet(this, options, *DBGridEh1);
}

void TPayrollListDialog::done(int result)
{
    DBGridEh1->commitEdit();
    TRowSetFrame::done(result);
}

TFormGZ_XM::TFormGZ_XM(QWidget* owner, TFormDM& dm)
    : TPayrollListDialog(owner, dm, QStringLiteral("FormGZ_XM"), QStringLiteral("工资项目"),
                         QStringLiteral("select * from GZ_XM order by XH"), db::Name("GZ_XM"),
                         {{QStringLiteral("XH"), QStringLiteral("序号"), 50},
                          {QStringLiteral("XM"), QStringLiteral("项目名称"), 160},
                          {QStringLiteral("KCXM"), QStringLiteral("扣除项目"), 70, true},
                          {QStringLiteral("SHOW"), QStringLiteral("显示"), 50, true}})
{
}

void TFormGZ_XM::newRow(int row)
{
    // A new item starts as a shown earning. LM is left empty, which is what makes BindColumns
    // choose a column for it.
    rows_.setValue(row, QStringLiteral("KCXM"), QStringLiteral("F"));
    rows_.setValue(row, QStringLiteral("SHOW"), QStringLiteral("T"));
}

QString TFormGZ_XM::check(int& row)
{
    // CheckItems reports the first incomplete row; a negative row means nothing is missing.
    const payroll::MissingField missing = payroll::CheckItems(rows_);
    row = missing.row;
    if (missing.row >= 0)
        return QStringLiteral("当前行[") + missing.label + QStringLiteral("]还没有填呢！");
    return {};
}

// Replaces the plain write of the base, since new items need their amount column bound in the same
// transaction that stores them.
QString TFormGZ_XM::store() { return payroll::SaveItems(dm_.MainConnection, rows_); }

TFormGZ_SL::TFormGZ_SL(QWidget* owner, TFormDM& dm)
    : TPayrollListDialog(owner, dm, QStringLiteral("FormGZ_SL"), QStringLiteral("个人所得税税率"),
                         QStringLiteral("select * from GZ_SL order by JS"), db::Name("GZ_SL"),
                         {{QStringLiteral("JS"), QStringLiteral("级数"), 50},
                          {QStringLiteral("SX"), QStringLiteral("上限"), 90, false, 2},
                          {QStringLiteral("XX"), QStringLiteral("下限"), 90, false, 2},
                          {QStringLiteral("SL"), QStringLiteral("税率"), 70, false, 2},
                          {QStringLiteral("SSKCS"), QStringLiteral("速算扣除数"), 90, false, 2}})
{
}

// The new row is already counted, so the first one gets 1.
void TFormGZ_SL::newRow(int row) { rows_.setValue(row, QStringLiteral("JS"), rows_.count()); }
