/*
 * Shows the characters of GG_HZ with their initials in an editable grid that can be saved,
 * exported and printed. The rows are loaded once in the constructor, edited in memory and written
 * together by Save.
 */
#include "PinyinTable.h"

#include "session/DMForm.h"
#include "print/TablePrint.h"
#include "ui/DataGrid.h"
#include "ui/ExcelExport.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTableView>

using namespace masterdata;

TFormZL_PY::TFormZL_PY(QWidget* owner, TFormDM& dm)
    : TRowSetDialog(owner, dm, QStringLiteral("FormZL_PY"), QStringLiteral("拼音首字"),
                    QStringLiteral("数据还没有保存，您确信要退出吗？"))
{
    btSave = new QPushButton(QStringLiteral("保存[&S]"), this);
    btExport = new QPushButton(QStringLiteral("导出[&O]"), this);
    btPrint = new QPushButton(QStringLiteral("打印[&P]"), this);
    btExit = new QPushButton(QStringLiteral("退出[&E]"), this);
    for (auto* b : {btSave, btExport, btPrint, btExit}) {
        // Dialog buttons are auto-default in Qt; switched off, Enter pressed while editing the
        // grid does not trigger one of them.
        b->setAutoDefault(false);
        buttons_->addWidget(b);
    }
    buttons_->addStretch();
    connect(btSave, &QPushButton::clicked, this, &TFormZL_PY::Save);
    connect(btExport, &QPushButton::clicked, this, &TFormZL_PY::Export);
    connect(btPrint, &QPushButton::clicked, this, &TFormZL_PY::Print);
    connect(btExit, &QPushButton::clicked, this, &QDialog::reject);
    rows_.Open(QStringLiteral("SELECT * FROM GG_HZ ORDER BY HZ"), {}, db::Name("GG_HZ"));
    showColumns({{"HZ", QStringLiteral("汉字")}, {"SZM", QStringLiteral("首字母")}}, {"HZ", "SZM"});
    refresh();
}

bool TFormZL_PY::Save()
{
    DBGridEh1->view()->setFocus();  // an open editor writes its text first
    // The update runs inside SaveRows as a callback, and tell turns its outcome into the result of
    // Save.
    return tell(SaveRows(dm_.MainConnection, [this] { rows_.ApplyUpdates(); }));
}

void TFormZL_PY::Export() { exportRows(); }

void TFormZL_PY::Print()
{
    TablePrintOptions options;
    options.Title = windowTitle();
    options.PaperSize = 9;
    // Prints from the grid, not from a new query, so unsaved edits can be on the page.
    PrintPreviewDataSet(this, options, *DBGridEh1);
}
