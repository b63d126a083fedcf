/*
 * Edits the list of barcodes of one medicine and hands the main one back to the caller. The
 * constructor opens the medicine's rows, AddRow and edited keep the main mark on one row as the
 * user works, and Save passes the rows to TakeBarcodes, which checks and writes them. MainBarcode
 * is set from the list once the save has succeeded, so the caller reads it afterwards.
 */
#include "BarcodesForm.h"

#include "SideDialogs.h"

#include "db/Db.h"
#include "session/DMForm.h"
#include "ui/DataGrid.h"
#include "ui/WindowRegistry.h"

#include <QPushButton>
#include <QTableView>

namespace masterdata {

namespace {
const QString kBarcode = QStringLiteral("YPTM");
const QString kMain = QStringLiteral("MAIN");
}  // namespace

QString MainBarcodeOf(const RowSet& rows)
{
    QString main;
    for (int r = 0; r < rows.count(); ++r)
        if (rows.value(r, kMain).toString() == QLatin1String("T"))
            main = rows.value(r, kBarcode).toString();
    return main;
}

CodeTable::SaveResult TakeBarcodes(db::Connection& c, RowSet& rows, const QString& medicine)
{
    // All rows are checked before anything is written, and the first one without a barcode is
    // reported by its index so the window can show it.
    for (int r = 0; r < rows.count(); ++r)
        if (rows.value(r, kBarcode).toString().isEmpty()) {
            CodeTable::SaveResult refused;
            refused.row = r;
            refused.message = QStringLiteral("当前行[药品条码]还没有填呢！");
            return refused;
        }
    return SaveRows(c, [&] {
        // The condition on YPBM spares this medicine's own rows: if medicine A lists a barcode
        // stored under B, B's row goes and A's stays. It runs for every listed row, changed or
        // not, before the list's own changes are applied.
        db::Query take(c, QStringLiteral("DELETE FROM YP_YPDM WHERE YPTM=:tm AND YPBM<>:yp"));
        for (int r = 0; r < rows.count(); ++r)
            take.bind(QStringLiteral("tm"), rows.value(r, kBarcode)).bind(QStringLiteral("yp"), medicine).exec();
        rows.ApplyUpdates();
    });
}

void RegisterBarcodesDialog()
{
    WindowRegistry::Register(QStringLiteral("TFormZL_InputYPDM"), [](QWidget* owner, const QStringList& args) {
        const QString code = args.value(0);
        // A name that is passed is used as it is, even when empty; the database is asked only when
        // the second argument is absent.
        const QString name = args.size() > 1 ? args[1] : StoredSideMedicine(FormDM->MainConnection, code).MC;
        return TFormZL_InputYPDM::CreateFor(owner, *FormDM, code, name);
    });
}

}  // namespace masterdata

using namespace masterdata;

TFormZL_InputYPDM::TFormZL_InputYPDM(QWidget* owner, TFormDM& dm, const QString& code, const QString& name)
    : TRowSetDialog(owner, dm, QStringLiteral("FormZL_InputYPDM"), QStringLiteral("一品多码设置 - 品名:") + name),
      code_(code)
{
    btSave = new QPushButton(QStringLiteral("保存[&S]"), this);
    btExit = new QPushButton(QStringLiteral("退出[&E]"), this);
    btSave->setObjectName(QStringLiteral("tbSave"));
    btExit->setObjectName(QStringLiteral("tbExit"));
    for (auto* b : {btSave, btExit}) {
        // In a QDialog, Enter presses an auto-default button, so without this, Enter typed in the
        // list could save or close the window.
        b->setAutoDefault(false);
        buttons_->addWidget(b);
    }
    buttons_->addStretch();
    connect(btSave, &QPushButton::clicked, this, &TFormZL_InputYPDM::Save);
    connect(btExit, &QPushButton::clicked, this, &QDialog::reject);

    rows_.Open(QStringLiteral("SELECT * FROM YP_YPDM WHERE YPBM=:yp ORDER BY YPTM"), {{QStringLiteral("yp"), code_}},
               db::Name("YP_YPDM"));
    model_->setCheckColumn(rows_.columnIndex(kMain), true);
    showColumns({{kBarcode, QStringLiteral("药品条码")}, {kMain, QStringLiteral("主条码")}}, {kBarcode, kMain});
    DBGridEh1->columns()[DBGridEh1->columnOf(kBarcode)].width = 260;
    DBGridEh1->applyColumns();
    refresh();
    if (rows_.count() == 0)
        AddRow();
}

TFormZL_InputYPDM* TFormZL_InputYPDM::CreateFor(QWidget* owner, TFormDM& dm, const QString& code, const QString& name)
{
    return new TFormZL_InputYPDM(owner, dm, code, name);
}

void TFormZL_InputYPDM::AddRow()
{
    // A row added at the top of the list (always so for the first barcode) is the main one.
    const bool atBeginning = rows_.count() == 0 || currentRow() <= 0;
    const int row = rows_.Append();
    rows_.setValue(row, QStringLiteral("YPBM"), code_);
    rows_.setValue(row, kMain, atBeginning ? QStringLiteral("T") : QStringLiteral("F"));
    if (atBeginning)
        edited(row, kMain);
    refresh();
    setCurrentRow(row);
}

void TFormZL_InputYPDM::edited(int row, const QString& column)
{
    // Unticking a row ends here, so a list may be left without a main barcode.
    if (column.compare(kMain, Qt::CaseInsensitive) != 0 || rows_.value(row, kMain).toString() == QLatin1String("F"))
        return;
    // One main barcode: ticking one unticks the others.
    const QString barcode = rows_.value(row, kBarcode).toString();
    for (int r = 0; r < rows_.count(); ++r)
        if (r != row && rows_.value(r, kBarcode).toString() != barcode && rows_.value(r, kMain).toString() != QLatin1String("F"))
            rows_.setValue(r, kMain, QStringLiteral("F"));
    // The other rows were changed behind the model's back, so the whole grid is announced as
    // changed to repaint their ticks.
    if (rows_.count() > 0)
        Q_EMIT model_->dataChanged(model_->index(0, 0), model_->index(rows_.count() - 1, model_->columnCount() - 1));
}

bool TFormZL_InputYPDM::Save()
{
    // Moving the focus to the grid closes an open cell editor and commits its text, so a barcode
    // still being typed is part of the save.
    DBGridEh1->view()->setFocus();
    const int at = currentRow();
    const QString main = MainBarcodeOf(rows_);
    const CodeTable::SaveResult result = TakeBarcodes(dm_.MainConnection, rows_, code_);
    // A refused row clears the result, while a save that fails without naming a row leaves the
    // barcode of the last successful one.
    if (result.row >= 0)
        MainBarcode.clear();
    // Only a stored list gives its main barcode to the medicine.
    if (result.saved)
        MainBarcode = main;
    const bool saved = tell(result);
    // With no row to point at, the cursor returns to where it was before the save; otherwise it is
    // not moved back from the refused row.
    if (result.row < 0)
        setCurrentRow(at);
    return saved;
}
