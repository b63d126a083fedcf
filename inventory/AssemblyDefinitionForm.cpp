/*
 * Edits which components, and how many of each, make up one medicine, together with its assembly
 * fee. The shared definition dialog is driven by a layout naming the table and its columns; this
 * class adds a fee box beneath that frame and its own row check. The rows belong to YP_ASS, but
 * the fee is a column of the medicine in BM_YP, so it is written by a separate statement.
 */
#include "AssemblyDefinitionForm.h"
#include "FormHelpers.h"

#include "base/Prompter.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "session/DMForm.h"
#include "ui/DataGrid.h"
#include "ui/HotKeys.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>

namespace inventory {

namespace {

using namespace helpers;

// Static because the constructor hands the base class a reference to it, which stays valid for the
// whole run.
const TMedicineDefinitionForm::Layout& assemblyLayout()
{
    static const TMedicineDefinitionForm::Layout layout{
        "FormYPAssemble", "药品组装定义", "YP_ASS", "ASS_YPBM", "ASS_NUM",
        {
            {"ASS_YPBM", "组装药品|编码", 80, true}, {"YPMC", "组装药品|名称", 148, false},
            {"YPGG", "规格", 60, false},             {"JXMC", "剂型", 60, false},
            {"CDMC", "产地", 60, false},             {"SCCJ", "生产厂家", 120, false},
            {"JLDW", "单位", 30, false},             {"ASS_NUM", "数量", 57, true, 2},
        }};
    return layout;
}

}  // namespace

// Returns the caption of the first missing item, or an empty text when the row is complete. A
// blank code with number 0 names the code; a code with number 0 or below names the quantity.
QString MissingDefinitionItem(const QString& component, double number)
{
    if (component.trimmed().isEmpty())
        return QStringLiteral("药品编码");
    if (!(number > 0))
        return QStringLiteral("数量");
    return {};
}

std::unique_ptr<TFormYPAssemble> TFormYPAssemble::CreateFor(QWidget* owner, TFormDM& dm, const QString& YPBM)
{
    return std::make_unique<TFormYPAssemble>(owner, dm, YPBM);
}

TFormYPAssemble::TFormYPAssemble(QWidget* owner, TFormDM& dm, const QString& YPBM)
    : TMedicineDefinitionForm(owner, dm, YPBM, assemblyLayout())
{
    // A medicine without a fee reads as 0 and is shown as 0.00.
    storedFee_ = db::scalar(dm.MainConnection, QStringLiteral("select FY from BM_YP where BM=:bm"),
                            {{QStringLiteral("bm"), YPBM}})
                     .toDouble();
    DBEdit1 = new QLineEdit(this);
    DBEdit1->setObjectName(QStringLiteral("DBEdit1"));
    DBEdit1->setText(QString::number(storedFee_, 'f', 2));
    extras()->addWidget(new QLabel(QStringLiteral("组装费用："), this));
    extras()->addWidget(DBEdit1);
    // Called last, once the fee box is in place.
    finish(QSize(664, 366));
}

// Stops at the first incomplete row and puts the cursor on it, keeping the column. Complete rows
// get the product's code where it differs, which ties newly added rows to this medicine. A list
// without rows passes.
bool TFormYPAssemble::CheckMX()
{
    // Brings a cell still being edited into rows_ first, or the check would see its old value.
    DBGridEh1->commitEdit();
    QString missing;
    int at = -1;
    for (int r = 0; r < rows_->count() && missing.isEmpty(); ++r) {
        missing = MissingDefinitionItem(text(rows_->value(r, QStringLiteral("ASS_YPBM"))),
                                        rows_->value(r, QStringLiteral("ASS_NUM")).toDouble());
        if (!missing.isEmpty())
            at = r;
        else if (text(rows_->value(r, QStringLiteral("YPBM"))) != YPBM_)
            rows_->setValue(r, QStringLiteral("YPBM"), YPBM_);
    }
    if (!missing.isEmpty()) {
        setCurrentRow(at, DBGridEh1->view()->currentIndex().column());
        MsgBox(this, QStringLiteral("当前行的[") + missing + QStringLiteral("]还没有填写呢！"), kHint, mb::IconWarning);
        return false;
    }
    // After a successful check the cursor goes back to the first cell; with no rows there is none
    // to select.
    if (rows_->count() > 0)
        setCurrentRow(0, 0);
    return true;
}

void TFormYPAssemble::saveMore()
{
    // The fee goes with the rows; a text that is no number leaves the stored one.
    const QString typed = DBEdit1->text().trimmed();
    // Starts as true because an empty text skips the conversion and still counts as valid.
    bool number = true;
    typedFee_ = typed.isEmpty() ? 0 : typed.toDouble(&number);
    if (!number)
        return;
    db::Query u(dm_.MainConnection, QStringLiteral("update BM_YP set FY=:fy where BM=:bm"));
    // An emptied box stores null, not 0; a typed "12.5" stores 12.5.
    u.bind(QStringLiteral("fy"), typed.isEmpty() ? QVariant() : QVariant(typedFee_))
        .bind(QStringLiteral("bm"), YPBM_)
        .exec();
}

void TFormYPAssemble::saved() { storedFee_ = typedFee_; }

// The keypad flag is masked out, so Enter on the number pad works like the main key. With Shift,
// Ctrl or Alt held the key goes straight to the base dialog, as does any key that
// EnterToNextControl does not take.
void TFormYPAssemble::keyPressEvent(QKeyEvent* event)
{
    // Enter moves on outside the grid (the fee box) instead of closing the dialog.
    if (!(event->modifiers() & ~Qt::KeypadModifier) && EnterToNextControl(this, focusWidget(), event->key(), 0))
        return;
    TMedicineDefinitionForm::keyPressEvent(event);
}

}  // namespace inventory
