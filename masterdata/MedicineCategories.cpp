/*
 * Pushes the margins, commissions and points rule of the listed categories into the medicines
 * below them. The button's click hands the window's rows to PushCategoryValues, which turns each
 * useful row into a MedicineUpdate; UpdateMedicinesTogether then locks the medicines and runs the
 * updates in one transaction. That last step knows nothing of categories and relies on the order
 * of the list it is given.
 */
#include "MedicineCategories.h"

#include "StockPosting.h"

#include "session/DMForm.h"
#include "session/Rights.h"
#include "db/RowSet.h"
#include "ui/BLL_2.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace masterdata {

namespace {

// In the order the values are assigned; all but JFGZ are numbers.
const std::initializer_list<const char*> kPushed = {"FD_PFJ", "FD_LSJ", "FD_HYJ", "FD1", "FD2", "FD3",
                                                        "FD4",    "FD5",    "TCL_LR", "TCL_JE", "TCL_SL", "JFGZ"};

CodeTableDescription description()
{
    return CategoryDescription({db::Name("BM_YPLB"), QStringLiteral("药品类别"), QStringLiteral("FormZL_YPLB"),
                                db::Name("BM_YP"), db::Name("LB"), QStringLiteral("请先删除该药品类别所属的药品资料！")});
}

// The columns named in kPushed are all shown here, so the operator can see the values a push will
// write. Keep the two lists in step.
CodeTableLook look()
{
    CodeTableLook l;
    l.shownColumns = {"BM", "MC", "FD_PFJ", "FD_LSJ", "FD_HYJ", "FD1", "FD2", "FD3", "FD4", "FD5",
                      "TCL_LR", "TCL_JE", "TCL_SL", "JFGZ", "QY_FLAG"};
    return l;
}

}  // namespace

// The result adds up the rows of each statement, so a medicine reached by two updates counts
// twice. An empty list takes no locks and returns 0.
int UpdateMedicinesTogether(db::Connection& c, const QList<MedicineUpdate>& updates)
{
    int updated = 0;
    db::Transaction t(c);
    // The medicines in the order stock-in approvals take them, before any is written.
    if (!updates.isEmpty() && documents::RowLocks::takesLocks(c)) {
        // One RowLocks collects the medicines of all updates before the single lock call. Locking
        // update by update would take them in the order of the categories, and two jobs holding
        // each other's medicines could then block one another.
        documents::RowLocks locks;
        for (const MedicineUpdate& u : updates) {
            // The condition and its values are the same as in the UPDATE below, so the medicines
            // locked are the ones that will be written.
            db::Query q(c, QStringLiteral("SELECT BM FROM BM_YP WHERE ") + u.where);
            for (const auto& [name, value] : u.whereParams)
                q.bind(name, value);
            q.exec();
            while (q.next())
                locks.addMedicine(q.value(0).toString());
        }
        locks.lock(c);
    }
    for (const MedicineUpdate& u : updates)
        updated += db::exec(c,
                            QStringLiteral("UPDATE BM_YP SET ") + u.assignments.join(QStringLiteral(", ")) +
                                QStringLiteral(" WHERE ") + u.where,
                            u.setParams + u.whereParams);
    t.commit();
    return updated;
}

// Example: row 0 is category 01 with FD_LSJ 20, row 1 is 0101 with FD_LSJ 30. Row 1 runs first and
// gives its medicines 30, then row 0 also matches them and leaves 20. Had 01 left FD_LSJ empty,
// the 30 would stand.
int PushCategoryValues(db::Connection& c, const RowSet& categories)
{
    QList<MedicineUpdate> updates;
    for (int row = categories.count() - 1; row >= 0; --row) {
        QList<QPair<QString, QVariant>> params;
        const QStringList assignments = NonEmptyAssignments(categories, row, kPushed, params);
        // A row without a code must be skipped, since a prefix match on nothing would not narrow
        // the medicines to any category.
        const QString code = categories.value(row, QStringLiteral("BM")).toString();
        if (assignments.isEmpty() || code.isEmpty())
            continue;
        // The parameter name may repeat because each update runs as its own statement, but it must
        // differ from the names in params, which are bound together with it.
        const db::TextCondition m =
            db::MatchText(c.dialect(), db::Name("LB"), QStringLiteral("lb"), code, db::TextMatch::StartsWith);
        updates.append({assignments, params, m.sql, {{m.param, m.value}}});
    }
    return UpdateMedicinesTogether(c, updates);
}

}  // namespace masterdata

TFormZL_YPLB::TFormZL_YPLB(QWidget* owner, TFormDM& dm)
    : TCodeTableForm(owner, dm, masterdata::description(), masterdata::look())
{
    tbUpdate = new QPushButton(QStringLiteral("更新[&U]"), this);
    tbUpdate->setAutoDefault(false);
    toolbar()->insertWidget(3, tbUpdate);
    auto* help = new QLabel(
        QStringLiteral("说明：选中左侧的类别后在右侧增加的是它的下级类别；在根节点[药品类别]下增加的是一级类别。"
                       "下级类别的编码必须以上级类别的编码开头。修改有下级类别的编码前，请先修改其下级类别的编码。"
                       "[更新]把列表中各类别的价格生成幅度、提成率及积分规则写入其所属（含下级类别）的药品资料。"),
        this);
    help->setWordWrap(true);
    bottom()->addWidget(help);
    connect(tbUpdate, &QPushButton::clicked, this, &TFormZL_YPLB::tbUpdateClick);
    start();
}

void TFormZL_YPLB::tbUpdateClick()
{
    if (MsgBox(this, QStringLiteral("您确信要更新药品资料中的[价格生成幅度]、[提成率]及[积分规则]吗?"),
               QStringLiteral("提示："), mb::YesNo | mb::IconQuestion | mb::DefaultButton2) != mb::IdYes)
        return;
    // Changing medicines needs the medicines' own right.
    if (CheckOtherRight(dm(), this, QStringLiteral("YPTZ")))
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    setEnabled(false);
    QString error;
    try {
        // Only the categories held in the list at this moment take part, as the rows in memory are
        // passed and not the table.
        masterdata::PushCategoryValues(dm().MainConnection, table().rows());
    } catch (const db::DbError& e) {
        error = e.message();
    }
    // Both restores stand after the catch so that they also run when the push fails, and before
    // the message so that the operator can answer it.
    setEnabled(true);
    QApplication::restoreOverrideCursor();
    if (!error.isEmpty()) {
        MsgBoxWithReason(this, QStringLiteral("更新失败！"), error, QStringLiteral("提示："), mb::Ok | mb::IconWarning);
        return;
    }
    MsgBox(this, QStringLiteral("更新成功！"), QStringLiteral("提示："), mb::Ok);
}
