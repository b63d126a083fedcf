#include "GZ_XMForm.h"

#include "payroll/Payroll.h"

#include "base/Prompter.h"
#include "print/TablePrint.h"
#include "session/DMForm.h"
#include "ui/BLL_2.h"
#include "ui/DataGrid.h"
#include "ui/ExcelExport.h"
#include "ui/HotKeys.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {
const QString kHint = QStringLiteral("提示：");
}

TPayrollListDialog::TPayrollListDialog(QWidget* owner, TFormDM& dm, const QString& objectName, const QString& caption,
                                       const QString& sql, const db::Name& table, const QList<Column>& columns)
    : QDialog(owner), dm_(dm), rows_(dm.MainConnection)
{
    setObjectName(objectName);
    setWindowTitle(caption);
    auto* top = new QVBoxLayout(this);
    auto* buttons = new QHBoxLayout;
    auto button = [&](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    tbSave = button("tbSave", QStringLiteral("保存[&S]"));
    tbDC = button("tbDC", QStringLiteral("导出[&O]"));
    tbPrint = button("tbPrint", QStringLiteral("打印[&P]"));
    tbExit = button("tbExit", QStringLiteral("退出[&E]"));
    buttons->addStretch();
    top->addLayout(buttons);

    const struct {
        const char* text;
        const char* hint;
        std::function<void()> act;
    } nav[] = {{"|<", "首行", [this] { setCurrentRow(0); }},
               {"<", "上行", [this] { setCurrentRow(currentRow() - 1); }},
               {">", "下行", [this] { setCurrentRow(currentRow() + 1); }},
               {">|", "尾行", [this] { setCurrentRow(rows_.count() - 1); }},
               {"+", "增加", [this] { AddRow(); }},
               {"-", "删除", [this] { DeleteRow(); }}};
    auto* navigator = new QHBoxLayout;
    for (const auto& n : nav) {
        auto* b = new QPushButton(QString::fromUtf8(n.text), this);
        b->setObjectName(QStringLiteral("DBNavigator1_") + QString::fromUtf8(n.hint));
        b->setToolTip(QString::fromUtf8(n.hint));
        b->setFixedWidth(32);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, n.act);
        navigator->addWidget(b);
    }
    navigator->addStretch();
    top->addLayout(navigator);

    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    top->addWidget(DBGridEh1, 1);
    rows_.Open(sql, {}, table);
    model_ = new RowSetModel(rows_, this);
    DBGridEh1->setModel(model_);
    for (GridColumn& g : DBGridEh1->columns())
        g.visible = false;
    for (const Column& c : columns) {
        const int i = DBGridEh1->columnOf(c.field);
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
    QHeaderView* header = DBGridEh1->view()->horizontalHeader();
    for (int i = 0; i < columns.size(); ++i)
        if (const int logical = DBGridEh1->columnOf(columns[i].field); logical >= 0)
            header->moveSection(header->visualIndex(logical), i);
    if (rows_.count() > 0)
        setCurrentRow(0);

    connect(tbSave, &QPushButton::clicked, this, [this] { tbSaveClick(); });
    connect(tbDC, &QPushButton::clicked, this, [this] { tbDCClick(); });
    connect(tbPrint, &QPushButton::clicked, this, [this] { tbPrintClick(); });
    connect(tbExit, &QPushButton::clicked, this, &QDialog::reject);
    DBGridEh1->view()->installEventFilter(this);
    new WindowMnemonics(this);
    setFixedSize(560, 400);
}

void TPayrollListDialog::keyPressEvent(QKeyEvent* event)
{
    // Enter in a cell's editor takes it and moves to the next cell.
    if (EnterToNextControl(this, focusWidget(), event->key(), 0))
        return;
    QDialog::keyPressEvent(event);
}

bool TPayrollListDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == DBGridEh1->view() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Enter takes an open editor's text (its key climbs here too) and moves to the next cell.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            DBGridEh1->commitEdit();
            DBGridEh1->moveToNextCell();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

int TPayrollListDialog::currentRow() const
{
    const QModelIndex at = DBGridEh1->view()->currentIndex();
    return at.isValid() ? at.row() : (rows_.count() > 0 ? 0 : -1);
}

void TPayrollListDialog::setCurrentRow(int row)
{
    if (row < 0 || row >= rows_.count())
        return;
    const QModelIndex at = DBGridEh1->view()->currentIndex();
    const int column = at.isValid() ? at.column() : DBGridEh1->view()->horizontalHeader()->logicalIndex(0);
    DBGridEh1->view()->setCurrentIndex(model_->index(row, std::max(0, column)));
}

void TPayrollListDialog::AddRow()
{
    DBGridEh1->commitEdit();
    const int row = rows_.Append();
    newRow(row);
    model_->refresh();
    setCurrentRow(row);
    DBGridEh1->view()->setFocus();
}

void TPayrollListDialog::DeleteRow()
{
    const int row = currentRow();
    if (row < 0)
        return;
    rows_.Remove(row);
    model_->refresh();
    setCurrentRow(std::min(row, rows_.count() - 1));
}

bool TPayrollListDialog::tbSaveClick()
{
    DBGridEh1->commitEdit();
    const int at = currentRow();
    int row = -1;
    const QString refusal = check(row);
    if (!refusal.isEmpty()) {
        model_->refresh();
        setCurrentRow(row >= 0 ? row : at);
        MsgBox(this, refusal, kHint, mb::Ok | mb::IconWarning);
        return false;
    }
    QString failure, refused;
    try {
        refused = store();
    } catch (const db::DbError& e) {
        failure = e.message();
    }
    model_->refresh();
    setCurrentRow(at);
    if (!refused.isEmpty()) {
        MsgBox(this, refused, kHint, mb::Ok | mb::IconWarning);
        return false;
    }
    if (!failure.isEmpty()) {
        MsgBoxWithReason(this, QStringLiteral("保存失败！"), failure, kHint, mb::Ok | mb::IconWarning);
        return false;
    }
    MsgBox(this, QStringLiteral("保存成功！"), kHint, mb::Ok);
    return true;
}

void TPayrollListDialog::tbDCClick()
{
    ExcelExportOptions options;
    options.Title = windowTitle();
    options.TitleFontName = QStringLiteral("黑体");
    options.TitleFontSize = 18;
    options.Columns = VisibleColumns(*DBGridEh1->view());
    ExportDataSetToExcel(this, *model_, options);
}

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
    if (!closing_ && rows_.HasPendingUpdates()) {
        if (MsgBox(this, QStringLiteral("数据没有保存，您确信要退出吗"), QStringLiteral("提示"),
                   mb::YesNo | mb::IconQuestion | mb::DefaultButton2) != mb::IdYes)
            return;
        closing_ = true;
    }
    QDialog::done(result);
    closing_ = false;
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
    rows_.setValue(row, QStringLiteral("KCXM"), QStringLiteral("F"));
    rows_.setValue(row, QStringLiteral("SHOW"), QStringLiteral("T"));
}

QString TFormGZ_XM::check(int& row)
{
    const payroll::MissingField missing = payroll::CheckItems(rows_);
    row = missing.row;
    if (missing.row >= 0)
        return QStringLiteral("当前行[") + missing.label + QStringLiteral("]还没有填呢！");
    return {};
}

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

void TFormGZ_SL::newRow(int row) { rows_.setValue(row, QStringLiteral("JS"), rows_.count()); }
