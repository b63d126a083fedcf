/*
 * Picks a disease from a list narrowed by a category tree, using the disease editor's description
 * with a few changes. The constructor installs the node condition first, then calls start(), then
 * styles the columns. browsed_ decides whether the root means "nothing yet" or "everything", and
 * both the node condition and the click handler set it.
 */
#include "ChoiceJBForm.h"

#include "CategoryTrees.h"

#include "session/DMForm.h"
#include "ui/BLL_2.h"
#include "ui/DataGrid.h"
#include "ui/GridSetup.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QTreeWidget>

namespace masterdata {

CodeTableDescription DiseasePickerDescription()
{
    CodeTableDescription d = DiseaseDescription();
    d.componentName = QStringLiteral("FormChoiceJB");
    d.firstSuffix = QStringLiteral("0001");
    d.requiredMessage = QStringLiteral("当前行的[%1]还没有填呢！");
    return d;
}

}  // namespace masterdata

using namespace masterdata;

TFormChoiceJB::TFormChoiceJB(QWidget* owner, TFormDM& dm, const QString& searchText)
    : TCodeTablePicker(owner, dm, DiseasePickerDescription(),
                       {{QStringLiteral("全部"),
                         {{"BM", db::TextMatch::StartsWith}, {"MC", db::TextMatch::Contains}, {"JP", db::TextMatch::Contains}}}})
{
    setWindowTitle(QStringLiteral("<<疾病>>选择"));
    treeRootText = QStringLiteral("疾病类别");
    // There is just one filter, "全部", so there is nothing to choose.
    ComboBox_FilterItems->hide();
    // Nothing is listed before the user picks a node: the root is current from the start.
    table().hooks().nodeCondition = [this](const QString& node) -> SqlFilter {
        // Any real node sets browsed_ for good. At the start "%" gives 1=0 and no rows; node "02"
        // lists the categories beginning with "02", such as "0201"; going back to "%" then adds no
        // condition and lists all.
        if (node != QLatin1String("%"))
            browsed_ = true;
        if (!browsed_)
            return {QStringLiteral("1=0"), {}};
        if (node == QLatin1String("%"))
            return {};
        // Uses this->dm() because plain dm would be the constructor's parameter, which the lambda
        // does not capture.
        const db::TextCondition m =
            db::MatchCodePrefix(this->dm().MainConnection.dialect(), db::Name("LB"), QStringLiteral("node"), node);
        return {m.sql, {{m.param, m.value}}};
    };
    tbColumns = new QPushButton(QStringLiteral("表栏[&B]"), this);
    tbHelp = new QPushButton(QStringLiteral("帮助[&H]"), this);
    for (auto* b : {tbColumns, tbHelp})
        b->setAutoDefault(false);
    // The order matters: tbHelp goes to position 4, directly behind tbColumns at 3.
    toolbar()->insertWidget(3, tbColumns);
    toolbar()->insertWidget(4, tbHelp);
    connect(tbHelp, &QPushButton::clicked, this, [this] {
        MsgBox(this, QStringLiteral("热键：[F1过滤][F2明细][F3疾病类别]"), QStringLiteral("提示："), mb::Ok | mb::IconInformation);
    });
    connect(tbColumns, &QPushButton::clicked, this, [this] { OpenColumnStyleDialog(*DBGridEh1, objectName(), QString()); });
    layout()->addWidget(new QLabel(QStringLiteral("双击或+ => 选中；Ctrl+C => 复制 ；Ctrl+V => 粘贴"), this));
    start(searchText);
    // The root is already current, so clicking it changes no selection and needs this handler of
    // its own. It acts only while nothing was browsed; later clicks on the root do not reload
    // through it.
    connect(tv, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        if (!item->parent() && !browsed_) {
            browsed_ = true;
            RefreshList();
        }
    });
    static const QHash<QString, QString> titles{{"BM", QStringLiteral("编码")},
                                                {"MC", QStringLiteral("名称")},
                                                {"JP", QStringLiteral("简拼")},
                                                {"LB", QStringLiteral("类别")},
                                                {"QY_FLAG", QStringLiteral("启用")}};
    for (GridColumn& c : DBGridEh1->columns()) {
        const QString field = c.field.toUpper();
        // LB gets a title although it is hidden; other unknown fields are hidden under their field
        // name.
        c.visible = titles.contains(field) && field != QLatin1String("LB");
        c.title = titles.value(field, c.field);
    }
    DBGridEh1->applyColumns();
    // Comes after the defaults above so that it works on top of them. It takes the same grid,
    // objectName() and empty key as the dialog behind tbColumns; keep the two calls alike.
    SetupGridColumns(dm, *DBGridEh1, objectName(), QString());
    Edit_FilterContent->setFocus();
}
