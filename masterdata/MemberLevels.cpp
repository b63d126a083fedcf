/*
 * Provides two code-table dialogs, one for member levels (BM_HYJB) and one for top-up types
 * (BM_CZLX), each made of a description of its table, a look and a frame built by the dialog's
 * factory. The level dialog adds a button that copies the levels' terms onto the members in
 * BM_WLDW. That path runs from the click through a confirmation to PushLevelTerms, which takes its
 * values from the grid's rows and writes them in one transaction.
 */
#include "MemberLevels.h"

#include "docs/DocumentHelpers.h"
#include "session/DMForm.h"
#include "ui/BLL_2.h"
#include "ui/DataGrid.h"
#include "ui/MsgUtils.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>

namespace masterdata {

namespace {

const QString kLevelCaption = QStringLiteral("会员级别");
const QString kTopUpCaption = QStringLiteral("充值类型");

// The level grid: the price column from the sale prices (not the cost price), the discount
// stepped by its buttons.
class MemberLevelFrame : public TCodeTableForm {
public:
    // look() has to be static, because it runs before the base class is constructed.
    MemberLevelFrame(QWidget* owner, TFormDM& dm) : TCodeTableForm(owner, dm, MemberLevelDescription(), look()) {}
    using TCodeTableForm::toolbar;

protected:
    void layoutChanged() override
    {
        // A column may be absent from the grid, in which case columnOf gives a negative index and
        // its setting is skipped.
        auto& columns = DBGridEh1->columns();
        if (const int jg = DBGridEh1->columnOf(QStringLiteral("JG")); jg >= 0)
            columns[jg].pickList = GetPriceNameList(false).split(u',');
        if (const int zk = DBGridEh1->columnOf(QStringLiteral("ZK")); zk >= 0)
            columns[zk].upDown = true;
        DBGridEh1->applyColumns();
    }

private:
    static CodeTableLook look()
    {
        CodeTableLook l;
        l.asTab = false;
        l.checkColumns = {QStringLiteral("SB_FLAG"), QStringLiteral("SJ_FLAG"), QStringLiteral("QY_FLAG")};
        return l;
    }
};

CodeTableLook topUpLook()
{
    CodeTableLook l;
    l.asTab = false;
    return l;
}

}  // namespace

CodeTableDescription MemberLevelDescription()
{
    CodeTableDescription d;
    d.kind = CodeTableKind::Flat;
    d.table = db::Name("BM_HYJB");
    d.caption = kLevelCaption;
    d.componentName = QStringLiteral("FormZL_HYJB");
    d.firstSuffix = QStringLiteral("1");
    // The grid's order: the price column before the discounts.
    d.columns = {QStringLiteral("BM"),      QStringLiteral("MC"), QStringLiteral("SX"),
                 QStringLiteral("XX"),      QStringLiteral("JG"), QStringLiteral("ZK"),
                 QStringLiteral("full_discount"), QStringLiteral("SB_FLAG"), QStringLiteral("SJ_FLAG"),
                 QStringLiteral("QY_FLAG")};
    // Values for a new level; the JG default is a price name, the same kind of text as the
    // column's pick list offers.
    d.defaults = {{QStringLiteral("ZK"), 100},
                  {QStringLiteral("JG"), QStringLiteral("零售价")},
                  {QStringLiteral("SB_FLAG"), QStringLiteral("F")},
                  {QStringLiteral("SJ_FLAG"), QStringLiteral("T")}};
    d.required = {{QStringLiteral("BM"), QStringLiteral("编码")}};
    return d;
}

CodeTableDescription TopUpTypeDescription()
{
    CodeTableDescription d;
    d.kind = CodeTableKind::Flat;
    d.table = db::Name("BM_CZLX");
    d.caption = kTopUpCaption;
    d.componentName = QStringLiteral("FormZL_CZLX");
    d.firstSuffix = QStringLiteral("01");
    d.required = {{QStringLiteral("BM"), QStringLiteral("编码")}};
    d.closeQuestion = QStringLiteral("数据没有保存，您确信要退出吗");
    return d;
}

// Overwrites the terms of every member whose HYJB is one of the listed codes, including terms set
// on a member individually. Members of other levels stay as they are. Returns the sum of the
// counts from the updates.
int PushLevelTerms(db::Connection& c, const RowSet& levels)
{
    QStringList codes;
    for (int row = levels.count() - 1; row >= 0; --row) {
        const QString code = levels.value(row, QStringLiteral("BM")).toString();
        if (!code.isEmpty())
            codes << code;
    }
    int updated = 0;
    db::Transaction t(c);
    // One select locks the members of all levels in a single order. The updates below go level by
    // level, so without it two transactions could lock the same members in opposite orders and
    // deadlock. A dialect without a FOR UPDATE clause skips this step.
    if (!codes.isEmpty() && !c.dialect().forUpdate().isEmpty()) {
        // The members in code order, as postings that change several members take them.
        QStringList names;
        QList<QPair<QString, QVariant>> params;
        for (int i = 0; i < codes.size(); ++i) {
            names << QStringLiteral(":l%1").arg(i);
            params.append({QStringLiteral("l%1").arg(i), codes[i]});
        }
        db::Query q(c, QStringLiteral("SELECT BM FROM BM_WLDW WHERE HYJB IN (") + names.join(u',') +
                           QStringLiteral(") ORDER BY BM") + c.dialect().forUpdate());
        for (const auto& [name, value] : params)
            q.bind(name, value);
        q.exec();
        // The codes are not used; the result is read to its end so that every selected member is
        // locked before the first update.
        while (q.next()) {
        }
    }
    // Runs from the last row to the first, so if two rows had the same code, the upper one would
    // be written last and win. Rows without a code are skipped, as in the list above.
    for (int row = levels.count() - 1; row >= 0; --row) {
        const QString code = levels.value(row, QStringLiteral("BM")).toString();
        if (code.isEmpty())
            continue;
        updated += db::exec(c,
                            QStringLiteral("UPDATE BM_WLDW SET SYZK=:zk, SYJG=:jg, SB_FLAG=:sb, SJ_FLAG=:sj WHERE HYJB=:bm"),
                            {{QStringLiteral("zk"), levels.value(row, QStringLiteral("ZK"))},
                             {QStringLiteral("jg"), levels.value(row, QStringLiteral("JG"))},
                             {QStringLiteral("sb"), levels.value(row, QStringLiteral("SB_FLAG"))},
                             {QStringLiteral("sj"), levels.value(row, QStringLiteral("SJ_FLAG"))},
                             {QStringLiteral("bm"), code}});
    }
    // One commit covers all levels; an error in any update leaves the function before this point.
    t.commit();
    return updated;
}

}  // namespace masterdata

// The factory captures the parameter dm and not dm_, which is not set until the base constructor
// has finished. start() is called at the end of the body, once the extra button is in place.
TFormZL_HYJB::TFormZL_HYJB(QWidget* owner, TFormDM& dm)
    : TCodeTableDialog(
          owner, QStringLiteral("FormZL_HYJB"), masterdata::kLevelCaption,
          [&dm](QWidget* parent) { return new masterdata::MemberLevelFrame(parent, dm); }, false),
      dm_(dm)
{
    tbUpdate = new QPushButton(QStringLiteral("更新[&U]"), form);
    // In a Qt dialog an auto-default button can be triggered by Enter, which would start the
    // update by accident.
    tbUpdate->setAutoDefault(false);
    // After 打印, before 退出.
    auto* bar = static_cast<masterdata::MemberLevelFrame*>(form)->toolbar();
    // If the exit button is not in the bar, indexOf gives -1, which insertWidget would treat as
    // "append"; the maximum puts the button first instead.
    bar->insertWidget(std::max(0, bar->indexOf(form->tbExit)), tbUpdate);
    connect(tbUpdate, &QPushButton::clicked, this, &TFormZL_HYJB::tbUpdateClick);
    form->start();
}

void TFormZL_HYJB::tbUpdateClick()
{
    // The second button is the default, so a quick Enter answers no.
    if (MsgBox(this, QStringLiteral("您确信要更新会员资料中的[适用价格]、[适用折扣]及[双倍积分]等信息吗?"),
               QStringLiteral("提示："), mb::YesNo | mb::IconQuestion | mb::DefaultButton2) != mb::IdYes)
        return;
    // The values as the grid shows them, a cell still being edited included.
    form->DBGridEh1->commitEdit();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The frame is disabled so its rows cannot be edited during the update. The catch just keeps
    // the message, so that the frame and cursor are restored before either message box opens.
    form->setEnabled(false);
    QString error;
    try {
        // The rows come from the grid's own set, not from a fresh read of BM_HYJB.
        masterdata::PushLevelTerms(dm_.MainConnection, form->table().rows());
    } catch (const db::DbError& e) {
        error = e.message();
    }
    form->setEnabled(true);
    QApplication::restoreOverrideCursor();
    if (!error.isEmpty()) {
        MsgBoxWithReason(this, QStringLiteral("更新失败！"), error, QStringLiteral("提示："), mb::Ok | mb::IconWarning);
        return;
    }
    MsgBox(this, QStringLiteral("更新成功！"), QStringLiteral("提示："), mb::Ok);
}

// The plain frame is enough here, as no column needs adjusting after layout.
TFormZL_CZLX::TFormZL_CZLX(QWidget* owner, TFormDM& dm)
    : TCodeTableDialog(owner, QStringLiteral("FormZL_CZLX"), masterdata::kTopUpCaption, [&dm](QWidget* parent) {
          return new masterdata::TCodeTableForm(parent, dm, masterdata::TopUpTypeDescription(), masterdata::topUpLook());
      })
{
}
