/*
 * Shows the marketing classes in a code-table dialog and copies their default rates and points
 * rule onto medicines. The update button takes the rows as they stand in the window,
 * PushClassDefaults() turns them into one update per class, and UpdateMedicinesTogether() receives
 * them all in a single call.
 */
#include "MarketingClasses.h"

#include "MedicineCategories.h"

#include "StockPosting.h"

#include "session/DMForm.h"
#include "ui/BLL_2.h"
#include "ui/DataGrid.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>

namespace masterdata {

namespace {

const QString kCaption = QStringLiteral("营销分类");

// Makes toolbar() reachable for the dialog, which adds its button there. look() is static because
// it supplies an argument to the base constructor, before the object exists.
class MarketingClassFrame : public TCodeTableForm {
public:
    MarketingClassFrame(QWidget* owner, TFormDM& dm) : TCodeTableForm(owner, dm, MarketingClassDescription(), look()) {}
    using TCodeTableForm::toolbar;

private:
    static CodeTableLook look()
    {
        CodeTableLook l;
        l.asTab = false;
        return l;
    }
};

}  // namespace

CodeTableDescription MarketingClassDescription()
{
    CodeTableDescription d;
    d.kind = CodeTableKind::Flat;
    d.table = db::Name("BM_YXFL");
    d.caption = kCaption;
    d.componentName = QStringLiteral("FormZL_YXFL");
    d.firstSuffix = QStringLiteral("01");
    // A missing code is told before a missing name.
    d.required = {{QStringLiteral("MC"), QStringLiteral("名称")}, {QStringLiteral("BM"), QStringLiteral("编码")}};
    return d;
}

int PushClassDefaults(db::Connection& c, const RowSet& classes)
{
    QList<MedicineUpdate> updates;
    for (int row = classes.count() - 1; row >= 0; --row) {
        QList<QPair<QString, QVariant>> params;
        const QStringList assignments = NonEmptyAssignments(classes, row, {"TCL_LR", "TCL_JE", "TCL_SL", "JFGZ"}, params);
        const QString name = classes.value(row, QStringLiteral("MC")).toString();
        // A class with nothing to set is skipped, and so is one without a name, which would
        // otherwise address medicines whose YXFL is empty. A class with only TCL_LR filled yields
        // one assignment and leaves the other three fields alone.
        if (assignments.isEmpty() || name.isEmpty())
            continue;
        updates.append({assignments, params, QStringLiteral("YXFL=:yxfl"), {{QStringLiteral("yxfl"), name}}});
    }
    return UpdateMedicinesTogether(c, updates);
}

}  // namespace masterdata

TFormZL_YXFL::TFormZL_YXFL(QWidget* owner, TFormDM& dm)
    : TCodeTableDialog(
          owner, QStringLiteral("FormZL_YXFL"), masterdata::kCaption,
          [&dm](QWidget* parent) { return new masterdata::MarketingClassFrame(parent, dm); }, false),
      dm_(dm)
{
    tbUpdate = new QPushButton(QStringLiteral("更新[&U]"), form);
    tbUpdate->setAutoDefault(false);
    // The cast holds because the factory passed to the base above creates exactly this frame type.
    auto* bar = static_cast<masterdata::MarketingClassFrame*>(form)->toolbar();
    // Places the button before Exit; if Exit is not in the bar, indexOf() gives -1 and the button
    // goes to the front.
    bar->insertWidget(std::max(0, bar->indexOf(form->tbExit)), tbUpdate);
    connect(tbUpdate, &QPushButton::clicked, this, &TFormZL_YXFL::tbUpdateClick);
    form->start();
}

void TFormZL_YXFL::tbUpdateClick()
{
    if (MsgBox(this, QStringLiteral("您确信要更新药品资料中的[提成率]及[积分规则]吗?"), QStringLiteral("提示："),
               mb::YesNo | mb::IconQuestion | mb::DefaultButton2) != mb::IdYes)
        return;
    // Brings a value still being typed into the rows, so that it is pushed too.
    form->DBGridEh1->commitEdit();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString error;
    try {
        masterdata::PushClassDefaults(dm_.MainConnection, form->table().rows());
    } catch (const db::DbError& e) {
        // The text is kept until the wait cursor is restored, so the message box appears with the
        // normal cursor.
        error = e.message();
    }
    QApplication::restoreOverrideCursor();
    if (!error.isEmpty()) {
        MsgBoxWithReason(this, QStringLiteral("更新失败！"), error, QStringLiteral("提示："), mb::Ok | mb::IconWarning);
        return;
    }
    MsgBox(this, QStringLiteral("更新成功！"), QStringLiteral("提示："), mb::Ok);
}
