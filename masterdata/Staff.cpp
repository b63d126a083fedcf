/*
 * Builds the employee list on the generic code-table form: StaffDescription and staffLook supply
 * columns, filter, defaults and rights, and the TFormZL_YG constructor adds the hooks, the buttons
 * and the check list of posts. An employee's posts live in one text column, GW. currentMoved turns
 * that text into ticks when the current row changes, and postsTicked turns the ticks back into
 * text as a pending edit; showing_ keeps the first from setting off the second. Login names are
 * checked in the save hook, which throws on a clash. An enrolled fingerprint goes straight to the
 * database, past the pending rows.
 */
#include "Staff.h"

#include "Departments.h"

#include "devices/Ferrox.h"
#include "session/DMForm.h"
#include "session/InsuranceModules.h"
#include "app/MainForm.h"
#include "ui/DataGrid.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace masterdata {

namespace {

// The print-format switches, each shown as two check boxes: own formats ("1") and global ("2").
struct PrintFormatSwitch {
    const char* column;
    const char* title;
};
constexpr PrintFormatSwitch kPrintFormats[]{
    {"PrintFormatDJ", "单据格式"}, {"PrintFormatBB", "业务报表格式"}, {"PrintFormatGSP", "GSP报表格式"}};
const QString kOwnFormats = QStringLiteral("1");
const QString kGlobalFormats = QStringLiteral("2");

// PrintFormatDJ becomes PrintFormatDJ_1 for own formats and PrintFormatDJ_2 for global ones.
// printFormatTicks and staffLook both take the name from here, so the look cannot list a tick
// column the description does not define.
QString tickColumn(const char* column, const QString& choice) { return QString::fromLatin1(column) + u'_' + choice; }

// Ticking one box of a pair makes its choice; clearing it makes the other.
QList<DisplayColumn> printFormatTicks()
{
    QList<DisplayColumn> ticks;
    for (const PrintFormatSwitch& f : kPrintFormats)
        for (const QString& choice : {kOwnFormats, kGlobalFormats}) {
            // The lambdas outlive this loop, so column, choice and other are captured by value; a
            // reference to a loop variable would dangle.
            const QString column = QLatin1String(f.column);
            const QString other = choice == kOwnFormats ? kGlobalFormats : kOwnFormats;
            ticks.append({tickColumn(f.column, choice),
                          [column, choice](const RowSet& rows, int row) -> QVariant {
                              // With "2" stored, the _1 box reads F and the _2 box T. A value that
                              // is neither, such as an empty one, leaves both boxes clear.
                              return rows.value(row, column).toString() == choice ? QStringLiteral("T") : QStringLiteral("F");
                          },
                          [column, choice, other](RowSet& rows, int row, const QVariant& ticked) {
                              // Both boxes write the same real column, which keeps the pair
                              // exclusive: clearing _1 stores "2", so _2 then reads as ticked.
                              rows.setValue(row, column, ticked.toString() == QLatin1String("T") ? choice : other);
                          }});
        }
    return ticks;
}

// Shows the six tick columns in place of the three stored print-format columns. A switch added to
// kPrintFormats reaches the ticks and this look by itself, but StaffDescription lists its column
// and default by hand.
CodeTableLook staffLook(const TFormDM& dm)
{
    CodeTableLook l;
    l.operatorLayout = true;
    l.shownColumns = {QStringLiteral("BM"),  QStringLiteral("MC"),   QStringLiteral("XB"),     QStringLiteral("SR"),
                      QStringLiteral("DH"),  QStringLiteral("DZ"),   QStringLiteral("XL"),     QStringLiteral("ZC"),
                      QStringLiteral("GJBM"), QStringLiteral("SFZH"), QStringLiteral("SGSJ"),  QStringLiteral("GW"),
                      QStringLiteral("DLMC"), QStringLiteral("BMBM"), QStringLiteral("TCL_LR"), QStringLiteral("TCL_JE"),
                      QStringLiteral("TCL_SL")};
    for (const PrintFormatSwitch& f : kPrintFormats)
        for (const auto& [choice, caption] : {std::pair{kOwnFormats, "自定义"}, std::pair{kGlobalFormats, "全局"}}) {
            l.shownColumns << tickColumn(f.column, choice);
            l.checkColumns << tickColumn(f.column, choice);
            l.titles.insert(tickColumn(f.column, choice), QString::fromUtf8(f.title) + u'|' + QString::fromUtf8(caption));
        }
    l.shownColumns << QStringLiteral("QY_FLAG");
    if (!dm.IsAdmin())
        l.readOnlyColumns = {QStringLiteral("CSJE")};
    return l;
}

}  // namespace

// The order matters: the check list is filled from it, and currentMoved and PostsText match boxes
// to posts by position. The text before the bracket is what GW stores, so renaming a post unticks
// it for employees saved under the old name.
const QStringList& StaffPosts()
{
    static const QStringList posts{
        QStringLiteral("负责人(经理,店长等)"), QStringLiteral("采购岗(采购人)"), QStringLiteral("收货岗(收货人)"),
        QStringLiteral("验收岗(验收人)"), QStringLiteral("质管岗(质管员)"), QStringLiteral("复核岗(复核人)"),
        QStringLiteral("库管岗(入库人,退货人,养护人,库管员等)"), QStringLiteral("定价岗(调价人)"),
        QStringLiteral("销售岗(销售员,营业员,导购员,业务员等)"), QStringLiteral("结算岗(收银员,收款人,付款人,核销人等)"),
        QStringLiteral("处方调配岗(调配人员)"), QStringLiteral("处方开据岗(处方医师)"),
        QStringLiteral("处方审核岗(审方药师)")};
    return posts;
}

QString PostName(const QString& post) { return post.section(u'(', 0, 0); }

// Ticks false, true, true give "采购岗,收货岗". Posts beyond the end of a shorter list count as not
// ticked, and no tick at all gives an empty text.
QString PostsText(const QList<bool>& ticked)
{
    QStringList names;
    for (int i = 0; i < StaffPosts().size() && i < ticked.size(); ++i)
        if (ticked[i])
            names << PostName(StaffPosts()[i]);
    return names.join(u',');
}

// A substring test, not a split at the commas. It is exact only while no post's name is part of
// another's, which holds for the present list; a post named just "管岗" would also show as ticked
// for 质管岗 and 库管岗.
bool HasPost(const QString& gw, const QString& post) { return gw.contains(PostName(post)); }

CodeTableDescription StaffDescription(const TFormDM& dm)
{
    CodeTableDescription d =
        DepartmentItemsDescription(dm, db::Name("BM_YG"), QStringLiteral("员工资料"), QStringLiteral("FormZL_YG"));
    // "2" is the global choice, so the default ticks the global box of each pair.
    d.defaults = {{QStringLiteral("PrintFormatDJ"), QStringLiteral("2")},
                  {QStringLiteral("PrintFormatBB"), QStringLiteral("2")},
                  {QStringLiteral("PrintFormatGSP"), QStringLiteral("2")}};
    d.required = {{QStringLiteral("DLMC"), QStringLiteral("登录名称")}, {QStringLiteral("BM"), QStringLiteral("编码")}};
    d.filter = FilterKind::Live;
    using M = db::TextMatch;
    d.liveFilterColumns = {{"BM", M::StartsWith}, {"MC", M::Contains}, {"SR", M::Contains}, {"XB", M::Contains},
                           {"DZ", M::Contains},   {"DH", M::Contains}, {"ZC", M::Contains}, {"GW", M::Contains},
                           {"DLMC", M::Contains}};
    d.displayColumns = printFormatTicks();
    d.pinyinColumns = {QStringLiteral("MC")};
    d.pinyinTarget = QStringLiteral("DLMC");
    // Password, fingerprint and rights stay out of the list, its export and its print.
    d.columns = {QStringLiteral("BM"),     QStringLiteral("ID"),     QStringLiteral("MC"),     QStringLiteral("XB"),
                 QStringLiteral("SR"),     QStringLiteral("DH"),     QStringLiteral("DZ"),     QStringLiteral("XL"),
                 QStringLiteral("ZC"),     QStringLiteral("GJBM"),   QStringLiteral("SFZH"),   QStringLiteral("SGSJ"),
                 QStringLiteral("GW"),     QStringLiteral("DLMC"),   QStringLiteral("MRKH"),   QStringLiteral("BMBM"),
                 QStringLiteral("CSJE"),   QStringLiteral("TCL_LR"), QStringLiteral("TCL_JE"), QStringLiteral("TCL_SL"),
                 QStringLiteral("LIMIT"),  QStringLiteral("COMPUTER_NAME"), QStringLiteral("COMPUTER_IP"),
                 QStringLiteral("PrintFormatDJ"), QStringLiteral("PrintFormatBB"), QStringLiteral("PrintFormatGSP"),
                 QStringLiteral("QY_FLAG")};
    return d;
}

// The employee's own row is left out, so employee 012 may log in as 012, but not as 015 while
// another row has that as its code or login name.
QString LoginNameTaken(db::Connection& c, const QString& code, const QString& loginName)
{
    // The login finds the first row whose DLMC or BM is the typed name: each must lead to one.
    const QString taken = QStringLiteral("登录名称[%1]已被其他员工使用，请换一个！").arg(loginName);
    if (loginName.compare(QLatin1String("admin"), Qt::CaseInsensitive) == 0)
        return taken;
    // Selecting the constant 1 makes a hit a valid value whatever the row holds, so isValid()
    // alone tells a clash from no row.
    if (db::scalar(c, QStringLiteral("SELECT 1 FROM BM_YG WHERE BM<>:bm AND (DLMC=:n OR BM=:n)") + c.dialect().limit(1),
                   {{QStringLiteral("bm"), code}, {QStringLiteral("n"), loginName}})
            .isValid())
        return taken;
    return {};
}

}  // namespace masterdata

TFormZL_YG::TFormZL_YG(QWidget* owner, TFormDM& dm)
    : TCodeTableForm(owner, dm, masterdata::StaffDescription(dm), masterdata::staffLook(dm))
{
    masterdata::CodeTable* t = &table();
    // The hooks run after this constructor has returned, so the dm captured by reference must
    // outlive the form.
    t->hooks().condition = [&dm] { return masterdata::PermittedDepartmentItems(dm); };
    // Checked with the rows written, so two workstations cannot both take one name.
    t->hooks().joinSave = [t](db::Connection& c, const QStringList&) {
        const RowSet& rows = t->rows();
        for (int r = 0; r < rows.count(); ++r) {
            // Only rows this save touches are checked; a clash between two untouched employees
            // does not block other edits.
            if (rows.state(r) != RowSet::State::Inserted && rows.state(r) != RowSet::State::Modified)
                continue;
            const QString message = masterdata::LoginNameTaken(c, rows.value(r, QStringLiteral("BM")).toString(),
                                                               rows.value(r, QStringLiteral("DLMC")).toString());
            if (!message.isEmpty())
                throw db::DbError(message);
        }
    };

    tbQX = new QPushButton(QStringLiteral("权限[&Q]"), this);
    tbFingerprint = new QPushButton(QStringLiteral("指纹[&F]"), this);
    toolbar()->insertWidget(3, tbQX);
    // Position 4 counts tbQX, already in place at 3, so the two buttons stand side by side in this
    // order.
    toolbar()->insertWidget(4, tbFingerprint);
    btYBBA = new QPushButton(QStringLiteral("医保备案"), this);
    btYBBA->setVisible(dm.Settings.InsuranceVendor == QStringLiteral("万达"));
    filterBar()->insertWidget(filterBar()->count() - 1, btYBBA);
    for (auto* b : {tbQX, tbFingerprint, btYBBA})
        b->setAutoDefault(false);

    auto* panel = new QWidget(this);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    lbPosts = new QLabel(QStringLiteral("工作岗位："), panel);
    CheckListBox1 = new QListWidget(panel);
    for (const QString& post : masterdata::StaffPosts()) {
        auto* item = new QListWidgetItem(post, CheckListBox1);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    layout->addWidget(lbPosts);
    layout->addWidget(CheckListBox1);
    bottom()->addWidget(panel);

    // Connected only once the items are built, because setting their check state emits itemChanged
    // too.
    connect(CheckListBox1, &QListWidget::itemChanged, this, [this] { postsTicked(); });
    connect(tbQX, &QPushButton::clicked, this, [this] {
        // The cast gives null when there is no main window or it is of another type, and the click
        // then does nothing.
        if (auto* main = qobject_cast<TFormMain*>(this->dm().MainForm.data()))
            main->RunCommand(QStringLiteral("XT_QX"));
    });
    connect(tbFingerprint, &QPushButton::clicked, this, [this] { enrolFingerprint(); });
    connect(btYBBA, &QPushButton::clicked, this, [this] {
        // The module may be null, so its offer is asked for only behind the null test.
        InsuranceModule* module = this->dm().Insurance();
        if (insurance::RequireRunning(this, this->dm().Settings.InsuranceVendor, module,
                                      module && module->OffersPharmacistFiling(), QStringLiteral("医保备案")))
            module->FilePharmacists(this);
    });
    // Comes last: the hooks, the label and the check list must exist before rows are shown, since
    // currentMoved uses the widgets without testing them.
    start();
}

void TFormZL_YG::layoutChanged()
{
    auto& columns = DBGridEh1->columns();
    const QList<QPair<QString, QStringList>> lists{
        {QStringLiteral("XB"), {QStringLiteral("男"), QStringLiteral("女")}},
        {QStringLiteral("XL"),
         {QStringLiteral("小学"), QStringLiteral("初中"), QStringLiteral("高中"), QStringLiteral("中专"),
          QStringLiteral("大专"), QStringLiteral("本科")}},
        {QStringLiteral("ZC"), {QStringLiteral("执业药师"), QStringLiteral("执业中药师")}},
        {QStringLiteral("PrintFormatDJ"), {QStringLiteral("1"), QStringLiteral("2")}},
        {QStringLiteral("PrintFormatBB"), {QStringLiteral("1"), QStringLiteral("2")}},
        {QStringLiteral("PrintFormatGSP"), {QStringLiteral("1"), QStringLiteral("2")}}};
    // A column absent from the current layout has a negative index and is skipped. The entries are
    // changed in place and reach the grid through applyColumns() at the end.
    for (const auto& [field, choices] : lists)
        if (const int c = DBGridEh1->columnOf(field); c >= 0)
            columns[c].pickList = choices;
    // Only "admin" sets the drawer's starting amount, whatever the layout says.
    if (const int c = DBGridEh1->columnOf(QStringLiteral("CSJE")); c >= 0)
        columns[c].readOnly = !dm().IsAdmin();
    DBGridEh1->applyColumns();
}

void TFormZL_YG::currentMoved(int row)
{
    // Each setCheckState that changes a box calls postsTicked at once. Without this flag the first
    // change would write a half-updated set of ticks into the new row's GW.
    showing_ = true;
    const QString gw = row >= 0 ? table().rows().value(row, QStringLiteral("GW")).toString() : QString();
    lbPosts->setText(QStringLiteral("[") + (row >= 0 ? table().rows().value(row, QStringLiteral("MC")).toString() : QString()) +
                     QStringLiteral("]工作岗位："));
    for (int i = 0; i < CheckListBox1->count(); ++i)
        CheckListBox1->item(i)->setCheckState(row >= 0 && masterdata::HasPost(gw, masterdata::StaffPosts()[i])
                                                  ? Qt::Checked
                                                  : Qt::Unchecked);
    CheckListBox1->setEnabled(row >= 0);
    showing_ = false;
}

void TFormZL_YG::enrolFingerprint()
{
    const int row = currentRow();
    const QString code = row >= 0 ? table().rows().value(row, QStringLiteral("BM")).toString() : QString();
    if (code.isEmpty())
        return;
    const QString fingerprint = RegisterFingerprint(dm());
    // An empty result means nothing was enrolled, and the stored fingerprint stays as it is.
    if (fingerprint.isEmpty())
        return;
    // Stored at once and alone: the list's pending edits wait for 保存, and the list never holds it.
    db::exec(dm().MainConnection, QStringLiteral("UPDATE BM_YG SET Fingerprint=:f WHERE BM=:bm"),
             {{QStringLiteral("f"), fingerprint}, {QStringLiteral("bm"), code}});
}

void TFormZL_YG::postsTicked()
{
    const int row = currentRow();
    if (showing_ || row < 0)
        return;
    QList<bool> ticked;
    for (int i = 0; i < CheckListBox1->count(); ++i)
        ticked << (CheckListBox1->item(i)->checkState() == Qt::Checked);
    // GW is rebuilt whole from the boxes rather than edited, so its names are always in list
    // order, whichever box was clicked last.
    table().setValue(row, QStringLiteral("GW"), masterdata::PostsText(ticked));
    DBGridEh1->model()->refresh();
    // Keeps the grid on the same employee after the refresh. Should this lead to currentMoved, GW
    // yields the same ticks again.
    setCurrentRow(row);
}
