/*
 * Edits the menu, document, department and other rights of one employee (BM_YG) or one rights
 * group (BM_QXZ). Choosing a node on the left reads its record into row_, loadEditors turns the
 * four QX_ texts into ticks, and tbSaveClick turns the ticks back into texts and stores them.
 * mode_ tells which table is meant and code_ which record; an empty code_ means that none is open.
 * settingUp_ is raised while code fills the widgets, so that groupChosen and billChanged ignore
 * those changes. A group serves as a template: its texts are copied into the editors or, by
 * PushGroupRights, straight into BM_YG.
 */
#include "SetupQxForm.h"

#include "MyTreeView.h"
#include "session/OperatorPasswords.h"
#include "session/DMForm.h"
#include "app/MainForm.h"
#include "session/Rights.h"
#include "ui/WindowRegistry.h"
#include "db/Db.h"
#include "ui/BLL_2.h"
#include "ui/WaitCursor.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <functional>

namespace RightsEditing {

// Gives the rows of the document page, the catalogue's kinds in ID order first and the fixed ones
// after them. The code of a kind is the stem of its seven rights and so becomes part of the stored
// QX_DJ texts; changing a code here would detach the rights already saved under it.
QList<DocumentKind> DocumentKinds(db::Connection& c)
{
    static const char* const kFixed[][2] = {
        {"QCKCD", "期初库存单"},     {"QCWLD", "期初往来单"},       {"QCKMD", "期初科目单"},   {"JZPZ", "记帐凭证(单)"},
        {"SYQYSPB", "首营企业审批表"}, {"SYPZSPB", "首营品种审批表"}, {"GHFZZSPB", "购货方资质审批表"},
        {"TSTZD", "药品停售通知单"},  {"JTTZD", "药品解除停售通知单"}, {"YPYSD", "药品运输单"},
    };
    QList<DocumentKind> kinds;
    db::Query q(c, QStringLiteral("select TableName, BillName from GG_TB_ZB where BillName<>'' order by ID"));
    q.exec();
    while (q.next()) {
        // A table of a kind that has its fixed row below (the opening stock's) is listed once, there.
        const QString table = q.value(0).toString();
        // The part before the first underscore is compared as a whole, without regard to case. A
        // table named QCKCD_ZB is skipped because QCKCD is fixed, while one named QCK_ZB would
        // stay and get the code QCK.
        bool fixed = false;
        for (const auto& k : kFixed)
            fixed = fixed || table.section(u'_', 0, 0).compare(QLatin1String(k[0]), Qt::CaseInsensitive) == 0;
        if (!fixed)
            kinds << DocumentKind{table.left(3), q.value(1).toString()};
    }
    for (const auto& k : kFixed)
        kinds << DocumentKind{QString::fromLatin1(k[0]), QString::fromUtf8(k[1])};
    return kinds;
}

// The entries buildMenuTree puts under its POS node: first the key stored in QX_CD, then the
// caption. The list is static, so the returned reference stays valid.
const QList<QPair<QString, QString>>& FrontDeskKeys()
{
    static const QList<QPair<QString, QString>> keys = {
        {QStringLiteral("QT_XS"), QStringLiteral("前台销售")},   {QStringLiteral("QT_TH"), QStringLiteral("前台退货")},
        {QStringLiteral("QT_JB"), QStringLiteral("前台交班")},   {QStringLiteral("QT_XSMX"), QStringLiteral("销售明细")},
        {QStringLiteral("QT_HYGL"), QStringLiteral("会员管理")}, {QStringLiteral("QT_XGMM"), QStringLiteral("修改密码")},
        {QStringLiteral("QT_SCXZ"), QStringLiteral("上传下载")}, {QStringLiteral("QT_CSPZ"), QStringLiteral("参数配置")},
    };
    return keys;
}

// Copies the stored rights of a group over those of the employees whose QXZ names it, replacing
// what they had of their own, and returns the count from db::exec. The read and the update share
// one transaction. An unknown group returns 0 before BM_YG is touched.
int PushGroupRights(db::Connection& c, const QString& group, bool withDepartments)
{
    db::Transaction t(c);
    db::Query g(c, QStringLiteral("select QX_CD, QX_DJ, QX_BM, QX_QT from BM_QXZ where BM=:g"));
    g.bind(QStringLiteral("g"), group).exec();
    if (!g.next())
        return 0;
    QList<QPair<QString, QVariant>> params = {{QStringLiteral("cd"), g.value(0)},
                                              {QStringLiteral("dj"), g.value(1)},
                                              {QStringLiteral("qt"), g.value(3)},
                                              {QStringLiteral("g"), group}};
    QString sql = QStringLiteral("update BM_YG set QX_CD=:cd, QX_DJ=:dj, QX_QT=:qt");
    // The :bm parameter is added together with the text that uses it, so statement and parameters
    // match in both cases. Without it the employees keep their own QX_BM.
    if (withDepartments) {
        sql += QStringLiteral(", QX_BM=:bm");
        params.append({QStringLiteral("bm"), g.value(2)});
    }
    const int changed = db::exec(c, sql + QStringLiteral(" where QXZ=:g"), params);
    t.commit();
    return changed;
}

// Reads the current operator's rights again, so that a change to his own record counts without a
// new login. If BM_YG has no row for his code, the four texts keep their values. The flags in
// Settings are set after the texts, and in either case.
void ReloadOperatorRights(TFormDM& dm)
{
    db::Query q(dm.MainConnection, QStringLiteral("select QX_CD, QX_DJ, QX_BM, QX_QT from BM_YG where BM=:bm"));
    q.bind(QStringLiteral("bm"), dm.OperatorCode).exec();
    if (q.next()) {
        dm.MenuRights = q.value(0).toString();
        dm.BillRights = q.value(1).toString();
        dm.DeptRights = q.value(2).toString();
        dm.OtherRights = q.value(3).toString();
    }
    dm.Settings.HideCost = CheckOtherRight(dm, nullptr, QStringLiteral("SEE_CB"));
    dm.Settings.LimitMembersToDepts = CheckOtherRight(dm, nullptr, QStringLiteral("SEE_ALL_HY"));
    dm.Settings.DenyChangeBillDate = CheckOtherRight(dm, nullptr, QStringLiteral("ChangeBillRQ"));
}

}  // namespace RightsEditing

namespace {

const QString kTip = QStringLiteral("提示");
constexpr int kKind = Qt::UserRole + 1;  // of a left node: "D" department, "E" employee, "G" group
// The order is part of the stored format: the first title heads column 1 and belongs to digit 1,
// the last heads column 7 and belongs to digit 7. Moving a title would give saved digits another
// meaning.
const char* const kBillTitles[] = {"查看权", "新增权", "删除权", "导出权", "打印权", "审核权", "反审权"};

// Cuts the caption at a bracketed mnemonic, so 文件(&F) becomes 文件. A caption without "(&" comes
// back unchanged.
QString menuText(const QString& caption)
{
    const qsizetype cut = caption.indexOf(QLatin1String("(&"));
    return cut >= 0 ? caption.left(cut) : caption;
}

}  // namespace

// Builds the widgets, fills what is the same for all records, connects the signals and enters
// employee mode. setMode has to be called by hand at the end, because rbEmployees is checked
// before its toggled signal is connected.
TFormSetupQX::TFormSetupQX(QWidget* owner, TFormDM& dm)
    : TChildForm(owner, QStringLiteral("FormSetupQX"), QStringLiteral("操作权限设置")), dm_(dm)
{
    auto* top = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    tbSave = new QPushButton(QStringLiteral("保存[&S]"), this);
    tbGroups = new QPushButton(QStringLiteral("权限组"), this);
    tbExit = new QPushButton(QStringLiteral("退出[&E]"), this);
    rbEmployees = new QRadioButton(QStringLiteral("设置员工权限"), this);
    rbGroups = new QRadioButton(QStringLiteral("设置权限组权限"), this);
    rbEmployees->setChecked(true);
    for (QPushButton* b : {tbSave, tbGroups, tbExit})
        bar->addWidget(b);
    bar->addWidget(new QLabel(QStringLiteral("操作类型："), this));
    bar->addWidget(rbEmployees);
    bar->addWidget(rbGroups);
    bar->addStretch();
    top->addLayout(bar);

    auto* split = new QSplitter(this);
    tvLeft = new QTreeWidget(split);
    tvLeft->setHeaderHidden(true);
    tvLeft->setRootIsDecorated(false);
    tvLeft->setIndentation(19);
    auto* right = new QWidget(split);
    auto* rl = new QVBoxLayout(right);
    auto* groupBar = new QHBoxLayout;
    lbGroup = new QLabel(QStringLiteral("当前员工所属权限组："), right);
    cbGroup = new QComboBox(right);
    btUpdateMembers = new QPushButton(QStringLiteral("更新当前权限组所属员工权限[&G]"), right);
    cbWithDepts = new QCheckBox(QStringLiteral("同时更新部门权限"), right);
    groupBar->addWidget(lbGroup);
    groupBar->addWidget(cbGroup, 1);
    groupBar->addWidget(btUpdateMembers);
    groupBar->addWidget(cbWithDepts);
    rl->addLayout(groupBar);
    pages = new QTabWidget(right);
    MyTreeView1 = new TMyTreeView(pages);
    gridBills = new QTableWidget(pages);
    MyTreeView2 = new TMyTreeView(pages);
    gridOthers = new QTableWidget(pages);
    pages->addTab(MyTreeView1, QStringLiteral("菜单"));
    pages->addTab(gridBills, QStringLiteral("单据"));
    pages->addTab(MyTreeView2, QStringLiteral("部门"));
    pages->addTab(gridOthers, QStringLiteral("其它"));
    rl->addWidget(pages, 1);
    auto* allBar = new QHBoxLayout;
    btAll = new QPushButton(QStringLiteral("全选"), right);
    btNone = new QPushButton(QStringLiteral("全撤"), right);
    allBar->addWidget(btAll);
    allBar->addWidget(btNone);
    allBar->addStretch();
    rl->addLayout(allBar);
    split->addWidget(tvLeft);
    split->addWidget(right);
    split->setStretchFactor(1, 1);
    top->addWidget(split, 1);

    // The other rights and the document kinds, once.
    {
        db::Query q(dm_.MainConnection, QStringLiteral("select ZJF, MC from GG_QX order by BM"));
        q.exec();
        while (q.next())
            others_.append({q.value(0).toString(), q.value(1).toString()});
    }
    // Row r of gridBills stands for kinds_[r] and row r of gridOthers for others_[r]. Loading and
    // saving go by these positions, so the rows must not be sorted or moved.
    kinds_ = RightsEditing::DocumentKinds(dm_.MainConnection);
    ++settingUp_;
    gridBills->setColumnCount(8);
    gridBills->setRowCount(int(kinds_.size()));
    QStringList titles{QStringLiteral("单据类型")};
    for (const char* t : kBillTitles)
        titles << QString::fromUtf8(t);
    gridBills->setHorizontalHeaderLabels(titles);
    for (int r = 0; r < kinds_.size(); ++r) {
        auto* name = new QTableWidgetItem(kinds_[r].DJMC);
        name->setFlags(Qt::ItemIsEnabled);
        gridBills->setItem(r, 0, name);
        // Column d is the right with digit d: for the kind JZPZ, column 3 (删除权) is the right
        // JZPZ3.
        for (int d = 1; d <= 7; ++d) {
            auto* box = new QTableWidgetItem;
            box->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            box->setCheckState(Qt::Unchecked);
            gridBills->setItem(r, d, box);
        }
    }
    gridBills->resizeColumnsToContents();  // whole kind names and titles
    gridOthers->setColumnCount(2);
    gridOthers->setRowCount(int(others_.size()));
    gridOthers->setHorizontalHeaderLabels({QStringLiteral("选择"), QStringLiteral("名称")});
    for (int r = 0; r < others_.size(); ++r) {
        auto* box = new QTableWidgetItem;
        box->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        box->setCheckState(Qt::Unchecked);
        gridOthers->setItem(r, 0, box);
        auto* name = new QTableWidgetItem(others_[r].second);
        name->setFlags(Qt::ItemIsEnabled);
        gridOthers->setItem(r, 1, name);
    }
    gridOthers->resizeColumnsToContents();
    --settingUp_;

    connect(tbSave, &QPushButton::clicked, this, &TFormSetupQX::tbSaveClick);
    connect(tbGroups, &QPushButton::clicked, this, &TFormSetupQX::tbGroupsClick);
    connect(tbExit, &QPushButton::clicked, this, &QWidget::close);
    // A switch in either direction toggles rbEmployees once, so this one connection serves both
    // modes.
    connect(rbEmployees, &QRadioButton::toggled, this, [this](bool on) { setMode(on ? Mode::Employees : Mode::Groups); });
    // A node is chosen as it becomes current, by the mouse or the arrow keys; a click expands it.
    connect(tvLeft, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* node) { chooseNode(node); });
    // The press has already made the node current and chooseNode has loaded its children, so the
    // click finds something to expand.
    connect(tvLeft, &QTreeWidget::itemClicked, this, [](QTreeWidgetItem* node) {
        node->setExpanded(true);
        const std::function<void(QTreeWidgetItem*)> expand = [&](QTreeWidgetItem* n) {
            for (int i = 0; i < n->childCount(); ++i) {
                n->child(i)->setExpanded(true);
                expand(n->child(i));
            }
        };
        expand(node);
    });
    connect(cbGroup, &QComboBox::currentIndexChanged, this, &TFormSetupQX::groupChosen);
    connect(btUpdateMembers, &QPushButton::clicked, this, &TFormSetupQX::btUpdateMembersClick);
    connect(btAll, &QPushButton::clicked, this, [this] { selectAll(true); });
    connect(btNone, &QPushButton::clicked, this, [this] { selectAll(false); });
    connect(gridBills, &QTableWidget::cellChanged, this, &TFormSetupQX::billChanged);

    pages->setCurrentIndex(0);
    setMode(Mode::Employees);
}

// Refills the group box and restores the choice by code, since positions shift when groups come or
// go. If the chosen group is no longer enabled, findData gives -1 and the box shows no choice. The
// raised settingUp_ keeps groupChosen from loading rights while the index moves.
void TFormSetupQX::readGroups()
{
    ++settingUp_;
    const QString current = cbGroup->currentData().toString();
    cbGroup->clear();
    db::Query q(dm_.MainConnection, QStringLiteral("select BM, MC from BM_QXZ where QY_FLAG='T' order by BM"));
    q.exec();
    while (q.next())
        cbGroup->addItem(q.value(1).toString(), q.value(0).toString());
    cbGroup->addItem(QStringLiteral("未分配权限组"), QString());
    cbGroup->setCurrentIndex(cbGroup->findData(current));
    --settingUp_;
}

// Starts a mode with nothing chosen. code_ and row_ are emptied so that a save cannot write the
// former record's code into the other table, where the same code could belong to something else.
void TFormSetupQX::setMode(Mode mode)
{
    mode_ = mode;
    code_.clear();
    row_.clear();
    departmentChosen_ = false;
    const bool employees = mode == Mode::Employees;
    lbGroup->setVisible(employees);
    cbGroup->setVisible(employees);
    btUpdateMembers->setVisible(!employees);
    readGroups();
    fillLeftTree();
    clearEditors();
}

void TFormSetupQX::fillLeftTree()
{
    // Clearing the tree takes away the current item; the blocker keeps that change from reaching
    // chooseNode during the refill.
    QSignalBlocker block(tvLeft);
    tvLeft->clear();
    if (mode_ == Mode::Employees) {
        // The fragment is joined to an existing where clause, hence the "and" passed in, and its
        // own values must be bound before exec. Just the departments directly under the root mark
        // * are read here; chooseNode loads the deeper levels.
        const SqlFilter f = GetDepartmentFilterSql(dm_, db::Name("BM"), QStringLiteral("and"));
        db::Query q(dm_.MainConnection, QStringLiteral("select BM, MC from BM_BM where QY_FLAG='T'") + f.sql +
                                            QStringLiteral(" and FL='*' order by BM"));
        f.bindTo(q);
        q.exec();
        while (q.next()) {
            auto* n = new QTreeWidgetItem(tvLeft, {q.value(1).toString()});
            n->setData(0, Qt::UserRole, q.value(0).toString());
            n->setData(0, kKind, QStringLiteral("D"));
        }
    } else {
        db::Query q(dm_.MainConnection, QStringLiteral("select BM, MC from BM_QXZ where QY_FLAG='T' order by BM"));
        q.exec();
        while (q.next()) {
            auto* n = new QTreeWidgetItem(tvLeft, {q.value(1).toString()});
            n->setData(0, Qt::UserRole, q.value(0).toString());
            n->setData(0, kKind, QStringLiteral("G"));
        }
    }
}

// Removes the ticks of the former record and locks the pages until chooseNode opens an employee or
// a group. The grids keep their rows, while the two trees are emptied because loadEditors builds
// them anew for each record.
void TFormSetupQX::clearEditors()
{
    MyTreeView1->clear();
    MyTreeView2->clear();
    ++settingUp_;
    for (int r = 0; r < gridBills->rowCount(); ++r)
        for (int d = 1; d <= 7; ++d)
            gridBills->item(r, d)->setCheckState(Qt::Unchecked);
    for (int r = 0; r < gridOthers->rowCount(); ++r)
        gridOthers->item(r, 0)->setCheckState(Qt::Unchecked);
    --settingUp_;
    pages->setEnabled(false);
}

// A department only gets its children loaded and closes the record being edited. An employee or a
// group is read into row_ and shown on the pages, replacing ticks that were not saved.
void TFormSetupQX::chooseNode(QTreeWidgetItem* node)
{
    if (!node)
        return;
    const QString key = node->data(0, Qt::UserRole).toString();
    const QString kind = node->data(0, kKind).toString();
    if (kind == QLatin1String("D")) {
        if (!departmentChosen_) {
            departmentChosen_ = true;
            pages->setCurrentIndex(2);
            pages->setCurrentIndex(0);
        }
        clearEditors();
        // The children are read when the department is first chosen, one level at a time, and then
        // stay until fillLeftTree runs again. A department without any is queried at each choice,
        // since nothing marks it as read.
        if (node->childCount() == 0) {
            QSignalBlocker block(tvLeft);
            const SqlFilter f = GetDepartmentFilterSql(dm_, db::Name("BM"), QStringLiteral("and"));
            db::Query d(dm_.MainConnection, QStringLiteral("select BM, MC from BM_BM where FL=:fl and QY_FLAG='T'") + f.sql +
                                                QStringLiteral(" order by BM"));
            d.bind(QStringLiteral("fl"), key);
            f.bindTo(d);
            d.exec();
            while (d.next()) {
                auto* n = new QTreeWidgetItem(node, {d.value(0).toString() + u'.' + d.value(1).toString()});
                n->setData(0, Qt::UserRole, d.value(0).toString());
                n->setData(0, kKind, QStringLiteral("D"));
            }
            db::Query e(dm_.MainConnection, QStringLiteral("select BM, MC from BM_YG where BMBM=:bm and QY_FLAG='T' order by BM"));
            e.bind(QStringLiteral("bm"), key).exec();
            while (e.next()) {
                auto* n = new QTreeWidgetItem(node, {e.value(0).toString() + u'.' + e.value(1).toString()});
                // The prefix keeps an employee's key apart from a department's with the same code.
                // It is taken off again by key.mid(2) below: @@015 gives 015.
                n->setData(0, Qt::UserRole, QStringLiteral("@@") + e.value(0).toString());
                n->setData(0, kKind, QStringLiteral("E"));
            }
        }
        // With code_ empty, tbSaveClick and groupChosen return at once, so a department is never
        // saved as if it were an employee.
        code_.clear();
        row_.clear();
        return;
    }
    WaitCursor wait;
    const bool employee = kind == QLatin1String("E");
    code_ = employee ? key.mid(2) : key;
    row_.clear();
    db::Query q(dm_.MainConnection, employee ? OperatorPasswords::SelectReadable(dm_.MainConnection, QStringLiteral("BM_YG")) +
                                                          QStringLiteral(" where BM=:bm")
                                             : QStringLiteral("select * from BM_QXZ where BM=:bm"));
    q.bind(QStringLiteral("bm"), code_).exec();
    if (q.next()) {
        const db::Record r = q.record();
        // Names go in as upper case because databases differ in the case they report, and the
        // lookups in this form use upper-case keys. If the record is gone, row_ stays empty and
        // its rights read as blank.
        for (int i = 0; i < r.count(); ++i)
            row_.insert(r.fieldName(i).toUpper(), q.value(i));
    }
    // Showing an employee's group must not count as choosing it, or groupChosen would replace his
    // own rights with the group's. For a group record the box is disabled and shows no choice.
    ++settingUp_;
    cbGroup->setEnabled(employee);
    cbGroup->setCurrentIndex(employee ? cbGroup->findData(row_.value(QStringLiteral("QXZ")).toString()) : -1);
    --settingUp_;
    pages->setEnabled(true);
    loadEditors();
}

// Mirrors the main window's menu bar as it stands, keyed by objectName. SetChecked sets each node
// alone, so the stored rights appear as they were saved, without the tree rules changing them.
void TFormSetupQX::buildMenuTree()
{
    MyTreeView1->clear();
    const QString rights = row_.value(QStringLiteral("QX_CD")).toString();
    const std::function<void(QTreeWidgetItem*, const QList<QAction*>&)> add = [&](QTreeWidgetItem* parent,
                                                                                const QList<QAction*>& actions) {
        for (QAction* a : actions) {
            // An entry without an objectName has no key to store. A skipped entry takes its
            // submenu with it, and as QX_CD is written from this tree, what is left out here
            // cannot carry a right.
            if (a->isSeparator() || !a->isVisible() || a->objectName().isEmpty() || a->text() == QLatin1String("-"))
                continue;
            QTreeWidgetItem* n = MyTreeView1->AddNode(parent, menuText(a->text()), a->objectName());
            MyTreeView1->SetChecked(n, RightsContain(rights, a->objectName()));
            if (a->menu())
                add(n, a->menu()->actions());
        }
    };
    if (auto* main = qobject_cast<QMainWindow*>(dm_.MainForm.data()))
        add(nullptr, main->menuBar()->actions());
    // The front desk's rights are not read from the menu bar, so they are added by hand, yet they
    // are stored in QX_CD with the menu keys. In wholesale mode they are left out.
    if (!dm_.WholesaleMode) {
        QTreeWidgetItem* pos = MyTreeView1->AddNode(nullptr, QStringLiteral("前台"), QStringLiteral("POS"));
        MyTreeView1->SetChecked(pos, RightsContain(rights, QStringLiteral("POS")));
        for (const auto& [key, text] : RightsEditing::FrontDeskKeys())
            MyTreeView1->SetChecked(MyTreeView1->AddNode(pos, text, key), RightsContain(rights, key));
    }
}

// Shows the rights held in row_ on all four pages. As it does not read the record again,
// groupChosen can put a group's texts into row_ and call this to display them before anything is
// saved.
void TFormSetupQX::loadEditors()
{
    buildMenuTree();
    ++settingUp_;
    const QString bills = row_.value(QStringLiteral("QX_DJ")).toString();
    // Each box is looked up by code and digit: the row JZPZ, column 1, asks QX_DJ for JZPZ1.
    for (int r = 0; r < kinds_.size(); ++r)
        for (int d = 1; d <= 7; ++d)
            gridBills->item(r, d)->setCheckState(RightsContain(bills, kinds_[r].DJLX + QString::number(d)) ? Qt::Checked
                                                                                                              : Qt::Unchecked);
    const QString others = row_.value(QStringLiteral("QX_QT")).toString();
    for (int r = 0; r < others_.size(); ++r)
        gridOthers->item(r, 0)->setCheckState(RightsContain(others, others_[r].first) ? Qt::Checked : Qt::Unchecked);
    --settingUp_;
    MyTreeView2->clear();
    const QString depts = row_.value(QStringLiteral("QX_BM")).toString();
    const std::function<void(QTreeWidgetItem*, const QString&)> add = [&](QTreeWidgetItem* parent, const QString& fl) {
        // A level is read to its end and its query is gone before the recursion goes deeper, so
        // the queries of nested levels are never open together.
        QList<QPair<QString, QString>> level;
        {
            // Unlike the left tree, this list includes disabled departments and applies no
            // department filter. A right on such a department is therefore shown, and a save,
            // which writes the checked nodes, keeps it.
            db::Query q(dm_.MainConnection, QStringLiteral("select BM, MC from BM_BM where FL=:fl order by BM"));
            q.bind(QStringLiteral("fl"), fl).exec();
            while (q.next())
                level.append({q.value(0).toString(), q.value(1).toString()});
        }
        for (const auto& [bm, mc] : level) {
            if (bm == fl)
                continue;  // a department that names itself as its parent would never end
            QTreeWidgetItem* n = MyTreeView2->AddNode(parent, mc, bm);
            MyTreeView2->SetChecked(n, RightsContain(depts, bm));
            add(n, bm);
        }
    };
    add(nullptr, QStringLiteral("*"));
    MyTreeView1->expandAll();
    MyTreeView2->expandAll();
}

// Takes over the rights of the group picked for the open employee, on the pages only; BM_YG
// changes when the user saves. The entry 未分配权限组 has an empty code and leaves the ticks as they
// are.
void TFormSetupQX::groupChosen(int index)
{
    if (settingUp_ || mode_ != Mode::Employees || code_.isEmpty() || row_.isEmpty())
        return;
    const QString group = cbGroup->itemData(index).toString();
    if (group.isEmpty())
        return;
    db::Query q(dm_.MainConnection, QStringLiteral("select QX_CD, QX_DJ, QX_BM, QX_QT from BM_QXZ where BM=:g"));
    q.bind(QStringLiteral("g"), group).exec();
    if (!q.next())
        return;
    row_.insert(QStringLiteral("QX_CD"), q.value(0));
    row_.insert(QStringLiteral("QX_DJ"), q.value(1));
    row_.insert(QStringLiteral("QX_QT"), q.value(3));
    // Without this tick the department page is still rebuilt, from the QX_BM text that row_
    // already holds.
    if (cbWithDepts->isChecked())
        row_.insert(QStringLiteral("QX_BM"), q.value(2));
    loadEditors();
}

// Works like a click on the box: when column 1 changes state, cellChanged reaches billChanged,
// which copies the new state to the other six.
void TFormSetupQX::setBillRight(int row, int digit, bool checked)
{
    gridBills->item(row, digit)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

bool TFormSetupQX::billRight(int row, int digit) const
{
    return gridBills->item(row, digit)->checkState() == Qt::Checked;
}

void TFormSetupQX::billChanged(int row, int column)
{
    // 查看权 carries the other six with it.
    if (settingUp_ || column != 1)
        return;
    ++settingUp_;
    // The state spreads both ways, so clearing 查看权 clears the whole row. Columns 2 to 7 can then
    // be changed one by one, as they do not spread.
    const Qt::CheckState s = gridBills->item(row, 1)->checkState();
    for (int d = 2; d <= 7; ++d)
        gridBills->item(row, d)->setCheckState(s);
    --settingUp_;
}

void TFormSetupQX::selectAll(bool checked)
{
    // The case numbers follow the order of the addTab calls in the constructor: menus, documents,
    // departments, others. A page moved there must be moved here too.
    switch (pages->currentIndex()) {
    case 0:
        MyTreeView1->SetAll(checked);
        break;
    case 1:
        for (int r = 0; r < gridBills->rowCount(); ++r)
            setBillRight(r, 1, checked);
        break;
    case 2:
        MyTreeView2->SetAll(checked);
        break;
    default:
        for (int r = 0; r < gridOthers->rowCount(); ++r)
            gridOthers->item(r, 0)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    }
}

void TFormSetupQX::tbSaveClick()
{
    if (code_.isEmpty() || !tvLeft->currentItem())
        return;
    // A row JZPZ with columns 1 and 5 ticked adds JZPZ1 and JZPZ5, the same keys that loadEditors
    // looks up.
    QStringList bills, others;
    for (int r = 0; r < kinds_.size(); ++r)
        for (int d = 1; d <= 7; ++d)
            if (billRight(r, d))
                bills << kinds_[r].DJLX + QString::number(d);
    for (int r = 0; r < others_.size(); ++r)
        if (gridOthers->item(r, 0)->checkState() == Qt::Checked)
            others << others_[r].first;
    row_.insert(QStringLiteral("QX_CD"), BuildRightsText(MyTreeView1->CheckedKeys()));
    row_.insert(QStringLiteral("QX_DJ"), BuildRightsText(bills));
    row_.insert(QStringLiteral("QX_BM"), BuildRightsText(MyTreeView2->CheckedKeys()));
    row_.insert(QStringLiteral("QX_QT"), BuildRightsText(others));
    const bool employee = mode_ == Mode::Employees;
    // Two names are needed here: :dbm carries the department rights, :bm the code of the record in
    // the where clause.
    QList<QPair<QString, QVariant>> params = {{QStringLiteral("cd"), row_.value(QStringLiteral("QX_CD"))},
                                              {QStringLiteral("dj"), row_.value(QStringLiteral("QX_DJ"))},
                                              {QStringLiteral("dbm"), row_.value(QStringLiteral("QX_BM"))},
                                              {QStringLiteral("qt"), row_.value(QStringLiteral("QX_QT"))},
                                              {QStringLiteral("bm"), code_}};
    QString sql = employee ? QStringLiteral("update BM_YG set QX_CD=:cd, QX_DJ=:dj, QX_BM=:dbm, QX_QT=:qt, QXZ=:qxz where BM=:bm")
                           : QStringLiteral("update BM_QXZ set QX_CD=:cd, QX_DJ=:dj, QX_BM=:dbm, QX_QT=:qt where BM=:bm");
    // The group is part of an employee's record alone, and :qxz appears just in that statement.
    // row_ receives the group too, so it matches what is being written.
    if (employee) {
        const QString group = cbGroup->currentData().toString();
        row_.insert(QStringLiteral("QXZ"), group);
        params.append({QStringLiteral("qxz"), group});
    }
    // After a failure the ticks stay on the pages, so the user can try the save again.
    try {
        db::exec(dm_.MainConnection, sql, params);
    } catch (const db::DbError& e) {
        MsgBoxWithReason(this, QStringLiteral("保存失败！"), e.message(), kTip, mb::IconWarning);
        return;
    }
    MsgBox(this, QStringLiteral("保存成功！"), kTip, mb::Ok);
}

// Pushes the group's rights as stored in BM_QXZ, not the ticks on the pages, so changes to the
// group must be saved before they can reach its employees.
void TFormSetupQX::btUpdateMembersClick()
{
    if (mode_ != Mode::Groups || code_.isEmpty())
        return;
    try {
        // Declared inside the try block, the wait cursor object is destroyed before either message
        // box opens.
        WaitCursor wait;
        RightsEditing::PushGroupRights(dm_.MainConnection, code_, cbWithDepts->isChecked());
    } catch (const db::DbError& e) {
        MsgBoxWithReason(this, QStringLiteral("更新失败！"), e.message(), kTip, mb::IconWarning);
        return;
    }
    MsgBox(this, QStringLiteral("更新成功！"), kTip, mb::Ok);
}

void TFormSetupQX::tbGroupsClick()
{
    // The group window is a window of the code-table frame: a tab of its own, opened once. The
    // groups are read again when it goes.
    if (groupsWindow_) {
        groupsWindow_->show();
        dm_.ActivateChildTab(groupsWindow_);
        return;
    }
    QWidget* w = WindowRegistry::Create(QStringLiteral("TFormZL_QXZ"), dm_.MainForm.data());
    if (!w)
        return;
    groupsWindow_ = w;
    // With this form as the context, Qt drops the connection if the form goes first. In employee
    // mode just the group box is refreshed and the open record stays; in group mode the left tree
    // is rebuilt, which also closes the open record.
    connect(w, &QObject::destroyed, this, [this] {
        readGroups();
        if (mode_ == Mode::Groups)
            setMode(Mode::Groups);
    });
    w->show();
    dm_.ActivateChildTab(w);
}

// The operator may have changed his own rights here, so they are reloaded before the main window
// applies its menu rights. A database error does not stop the window from closing.
void TFormSetupQX::closeEvent(QCloseEvent* event)
{
    try {
        RightsEditing::ReloadOperatorRights(dm_);
    } catch (const db::DbError&) {
        // The rights as loaded at login stay.
    }
    if (auto* main = qobject_cast<TFormMain*>(dm_.MainForm.data()))
        main->ApplyMenuRights();
    TChildForm::closeEvent(event);
}
