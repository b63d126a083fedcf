/*
 * Runs a dialog that shows the accounts of one class tab as a tree and the accounts under the
 * selected node as an editable grid, then hands back one account as read from BM_KM. The
 * constructor reshapes the inherited picker, starts it and connects the tab signal last, so the
 * first build does not pass through classChanged. Both a tab change and the refresh command go
 * through RebuildTree, which selects the item that fillTree found for PreselectName. listNode_
 * remembers whose children the grid shows, so Save can reload that branch even after the tree's
 * current item has moved on.
 */
#include "ChoiceKMForm.h"

#include "session/DMForm.h"
#include "ui/DataGrid.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace masterdata;

TFormChoiceKM::TFormChoiceKM(QWidget* owner, TFormDM& dm, const QString& accountClass, const QString& accountName)
    : TCodeTablePicker(owner, dm, AccountDescription(QStringLiteral("FormChoiceKM"))),
      PreselectName(accountName),
      rules_(table())
{
    setWindowTitle(QStringLiteral("<<会计科目>>选择"));
    TabControl1 = AddAccountClassTabs(this);
    bool ok = false;
    // "3" selects tab index 2. Empty text, text that is no number, or a number outside 1 to 5
    // leaves the tab that AddAccountClassTabs set.
    const int digit = accountClass.toInt(&ok);
    if (ok && digit >= 1 && digit <= 5)
        TabControl1->setCurrentIndex(digit - 1);

    // The accounts have no filter box: choosing is by the tree and the list.
    for (QWidget* w : std::initializer_list<QWidget*>{ComboBox_FilterItems, Edit_FilterContent})
        w->hide();
    // The label is found by its caption alone, so the text here must match the one it is created
    // with.
    for (QLabel* l : findChildren<QLabel*>())
        if (l->text() == QStringLiteral("过滤："))
            l->hide();
    tbJP->hide();
    // A double click on the tree or the list always chooses here.
    cbDoubleClick->setChecked(true);
    cbDoubleClick->hide();

    tv->setRootIsDecorated(false);
    tv->setIndentation(19);
    auto* treeMenu = new QMenu(this);
    connect(treeMenu->addAction(QStringLiteral("刷新(&R)")), &QAction::triggered, this, &TFormChoiceKM::RebuildTree);
    tv->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tv, &QWidget::customContextMenuRequested, this,
            [this, treeMenu](const QPoint& at) { treeMenu->popup(tv->viewport()->mapToGlobal(at)); });

    AddAccountListMenu(this, *DBGridEh1,
                       {{QStringLiteral("提取供货商(&G)"), QStringLiteral("供货商")},
                        {QStringLiteral("提取客户(&K)"), QStringLiteral("客户")},
                        {QStringLiteral("提取员工(&Y)"), QStringLiteral("员工")},
                        {QStringLiteral("提取仓库或库房(&C)"), QStringLiteral("仓库或库房")}},
                       [this](const QString& kind) { ExtractSubAccounts(kind); }, [this] { ClearAccounts(); });

    // Choosing takes a stored account from the tree or the list, not the frame's saved row.
    disconnect(tbChoice, nullptr, this, nullptr);
    // Both disconnects drop whatever links these senders to this dialog, so they must stay ahead
    // of the connects below or they would remove those too.
    disconnect(DBGridEh1->view(), &QAbstractItemView::doubleClicked, this, nullptr);
    // The button keeps the focus where it was, so it chooses from the tree or the list as the keys do.
    tbChoice->setFocusPolicy(Qt::NoFocus);
    connect(tbChoice, &QPushButton::clicked, this, [this] { ChooseAccount(tv->hasFocus()); });
    connect(DBGridEh1->view(), &QAbstractItemView::doubleClicked, this, [this] { ChooseAccount(false); });
    connect(tv, &QTreeWidget::itemDoubleClicked, this, [this] { ChooseAccount(true); });

    // Runs from this body because virtual calls made while the base class is being constructed
    // would not reach the overrides here. The tab must be chosen by now, since fillTree reads its
    // index.
    start();
    ShowGridColumns(*DBGridEh1,
                    {{QStringLiteral("BM"), QStringLiteral("编码")},
                     {QStringLiteral("MC"), QStringLiteral("名称")},
                     {QStringLiteral("FX"), QStringLiteral("余额方向")},
                     {QStringLiteral("LX"), QStringLiteral("科目类型")},
                     {QStringLiteral("FZ_DW"), QStringLiteral("辅助核算|往来单位")},
                     {QStringLiteral("FZ_BM"), QStringLiteral("辅助核算|部门")},
                     {QStringLiteral("FZ_YG"), QStringLiteral("辅助核算|员工")},
                     {QStringLiteral("QY_FLAG"), QStringLiteral("启用")}},
                    false);
    if (const int c = DBGridEh1->columnOf(QStringLiteral("BM")); c >= 0)
        DBGridEh1->columns()[c].footer = QStringLiteral("合计");
    DBGridEh1->setFooterVisible(true);
    // Repeated after ShowGridColumns, which has just set the columns, so that the shaping by
    // account level has the last word.
    listOpened();
    if (preselected_)
        tv->setCurrentItem(preselected_);
    // Set before the connect, because classChanged compares each new index with it and falls back
    // to it.
    shownClass_ = TabControl1->currentIndex();
    connect(TabControl1, &QTabBar::currentChanged, this, &TFormChoiceKM::classChanged);
}

void TFormChoiceKM::classChanged(int index)
{
    if (index == shownClass_)
        return;
    if (!SaveFirst()) {
        // The save the user asked for failed: the class stays with its edits.
        const QSignalBlocker block(TabControl1);
        // The tab bar has already switched when currentChanged arrives, so it is put back by hand.
        // The blocker keeps this call from entering classChanged again.
        TabControl1->setCurrentIndex(shownClass_);
        return;
    }
    // Asked once: what was not saved goes with the class left.
    table().rows().CancelUpdates();
    // The pending edits are gone by now, so the rebuild below starts from a clean row set.
    shownClass_ = index;
    RebuildTree();
}

CodeTableModel* TFormChoiceKM::makeModel()
{
    CodeTableModel* m = TCodeTablePicker::makeModel();
    for (const char* flag : {"FZ_DW", "FZ_BM", "FZ_YG"})
        if (const int i = table().rows().columnIndex(QLatin1String(flag)); i >= 0)
            m->setCheckColumn(i, true);
    // Passes the edited cell to the rules, then repaints the whole viewport, so that cells beyond
    // the one named by the signal are drawn afresh as well.
    connect(m, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& from) {
        rules_.auxiliaryChanged(from.row(), from.column());
        DBGridEh1->view()->viewport()->update();
    });
    return m;
}

void TFormChoiceKM::fillTree()
{
    // The pointer refers to an item of the tree being replaced, so it is cleared first; Save skips
    // its reload while it is null. preselected_ may come back null, and its users test for that.
    listNode_ = nullptr;
    preselected_ = FillAccountTree(table().connection(), tv, TabControl1->currentIndex(), PreselectName);
}

void TFormChoiceKM::loadChildren(QTreeWidgetItem* item) { LoadAccountChildren(table().connection(), item); }

void TFormChoiceKM::RebuildTree()
{
    // preselected_ is read only after the build, because fillTree replaces it; the earlier pointer
    // belongs to the old tree.
    BuildTree();
    if (preselected_)
        tv->setCurrentItem(preselected_);
}

void TFormChoiceKM::listOpened()
{
    // Recorded when the list opens, since the current item can already be another node by the time
    // Save runs.
    listNode_ = tv->currentItem();
    ShapeAccountColumns(*DBGridEh1, table().level());
}

bool TFormChoiceKM::Save(bool silent)
{
    // Taken before the base saves, so the branch reloaded below is the one whose rows were on
    // show, whatever listNode_ becomes meanwhile.
    QTreeWidgetItem* shown = listNode_;
    if (!TCodeTablePicker::Save(silent))
        return false;
    if (shown) {
        // Saved on the way to another node: the node the user went to stays where it is.
        bool below = false;
        // Walks up from the current item and sets below only for a true descendant of the saved
        // node: with A saved, standing on A/B/C gives true, standing on A itself gives false.
        for (const QTreeWidgetItem* p = tv->currentItem(); p; p = p->parent())
            if (p != tv->currentItem() && p == shown)
                below = true;
        LoadAccountChildren(table().connection(), shown, below);
    }
    return true;
}

void TFormChoiceKM::ExtractSubAccounts(const QString& kind)
{
    // The rules fill the row set behind the model's back, so the model is refreshed before a row
    // is made current.
    FillSubAccounts(this, rules_, kind);
    model()->refresh();
    setCurrentRow(0);
}

void TFormChoiceKM::ClearAccounts()
{
    // The model is refreshed only when the list was really cleared; the callback lets the clearing
    // code move the current row itself.
    if (ClearAccountList(this, rules_, [this](int row) { setCurrentRow(row); }))
        model()->refresh();
}

bool TFormChoiceKM::ChooseAccount(bool fromTree)
{
    QString id;
    if (fromTree) {
        // The class nodes are no accounts.
        id = tv->currentItem() ? tv->currentItem()->data(0, Qt::UserRole).toString() : QString();
        // A substring test: "3" is found and refused, "301" is not and goes on. An empty ID is
        // found in any text, so a tree without a current item ends here too.
        if (QStringLiteral("1,2,3,4,5").contains(id))
            return false;
    } else {
        const int row = currentRow();
        if (row < 0)
            return false;
        // A null ID turns into empty text and is turned away by the check below.
        id = table().rows().value(row, QStringLiteral("ID")).toString();
    }
    if (id.isEmpty())
        return false;
    // What the database holds, not the list's pending edits.
    db::Query q(table().connection(), QStringLiteral("SELECT QC, FZ_DW, FZ_BM, FZ_YG FROM BM_KM WHERE ID=:id"));
    q.bind(QStringLiteral("id"), id).exec();
    if (!q.next())
        return false;
    ChosenID = id;
    ChosenFullName = q.value(0).toString();
    FZ_DW = q.value(1).toString();
    FZ_BM = q.value(2).toString();
    FZ_YG = q.value(3).toString();
    AuxKind = AccountAuxKind(FZ_DW, FZ_BM, FZ_YG);
    // The result fields are filled before this call, so they are ready when the dialog closes.
    // accept() is virtual, so result() is asked whether the dialog really ended as accepted.
    accept();
    return result() == QDialog::Accepted;
}

bool TFormChoiceKM::eventFilter(QObject* watched, QEvent* event)
{
    // "+" is consumed even when nothing could be chosen, so it does not reach the watched widget
    // as typed text.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Plus) {
        ChooseAccount(tv->hasFocus());
        return true;
    }
    return TCodeTablePicker::eventFilter(watched, event);
}
