/*
 * Runs the window that edits the outputs of one package medicine and completes their cost shares
 * before a save. The shared layout tells the base form which table and columns to edit; checkRows
 * calls checkmx, which copies the grid's rows into SplitShare values, lets CompleteSplitShares
 * fill the gaps and writes the results back. The rows then hold the filled shares whether or not
 * the check passes.
 */
#include "SplitDefinitionForm.h"
#include "FormHelpers.h"

#include "Split.h"

#include "base/Prompter.h"
#include "db/RowSet.h"
#include "ui/DataGrid.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTableView>

namespace inventory {

namespace {

using namespace helpers;

// Built once and shared by all windows of this kind, so it must hold nothing that belongs to a
// single package.
const TMedicineDefinitionForm::Layout& splitLayout()
{
    static const TMedicineDefinitionForm::Layout layout{
        "FormYPSplit", "药品拆零定义", "YP_SPLIT", "SPLIT_YPBM", "SPLIT_NUM",
        {
            {"SPLIT_YPBM", "拆零药品|编码", 80, true}, {"YPMC", "拆零药品|名称", 138, false},
            {"YPGG", "规格", 60, false},               {"JXMC", "剂型", 60, false},
            {"CDMC", "产地", 60, false},               {"SCCJ", "生产厂家", 120, false},
            {"JLDW", "单位", 30, false},               {"SPLIT_NUM", "数量", 56, true},
            {"CBBL", "分摊成本比例(%)", 102, true, 2},
        }};
    return layout;
}

}  // namespace

std::unique_ptr<TFormYPSplit> TFormYPSplit::CreateFor(QWidget* owner, TFormDM& dm, const QString& YPBM)
{
    return std::make_unique<TFormYPSplit>(owner, dm, YPBM);
}

TFormYPSplit::TFormYPSplit(QWidget* owner, TFormDM& dm, const QString& YPBM)
    : TMedicineDefinitionForm(owner, dm, YPBM, splitLayout())
{
    auto* hint = new QLabel(QStringLiteral("提示：当[分摊成本比例]为空或0时,系统自动取平均数补填"), this);
    hint->setObjectName(QStringLiteral("Label1"));
    extras()->addWidget(hint);
    finish(QSize(754, 366));
}

bool TFormYPSplit::checkmx()
{
    // A cell still being edited has to reach the row set first, or the check would read its old
    // value.
    DBGridEh1->commitEdit();
    QList<SplitShare> shares;
    for (int r = 0; r < rows_->count(); ++r)
        shares.append({text(rows_->value(r, QStringLiteral("SPLIT_YPBM"))),
                       rows_->value(r, QStringLiteral("SPLIT_NUM")).toDouble(),
                       rows_->value(r, QStringLiteral("CBBL")).toDouble()});
    const SplitShareCheck check = CompleteSplitShares(shares);
    // The rows walked before a missing item get the package code and their completed share.
    const int walked = check.missing.isEmpty() ? int(shares.size()) : check.row;
    // With the third row lacking its code, check.row is 2: rows 0 and 1 are written and the cursor
    // moves to row 2.
    for (int r = 0; r < walked; ++r) {
        if (text(rows_->value(r, QStringLiteral("YPBM"))) != YPBM_)
            rows_->setValue(r, QStringLiteral("YPBM"), YPBM_);
        // An empty share reads as 0, so a row is touched here only when its completed share
        // differs.
        const QVariant stored = rows_->value(r, QStringLiteral("CBBL"));
        if (stored.toDouble() != shares[r].share)
            rows_->setValue(r, QStringLiteral("CBBL"), shares[r].share);
    }
    model_->refresh();
    if (!check.missing.isEmpty())
        setCurrentRow(check.row, DBGridEh1->view()->currentIndex().column());
    const QString refusal = check.refusal();
    if (!refusal.isEmpty()) {
        MsgBox(this, refusal, kHint, mb::IconWarning);
        return false;
    }
    if (rows_->count() > 0)
        setCurrentRow(0, 0);
    return true;
}

}  // namespace inventory
