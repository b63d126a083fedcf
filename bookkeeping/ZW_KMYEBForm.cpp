/*
 * Computes an account balance table for a date range and lets the user narrow it by account tree
 * and level. tbHZClick loads all rows once, and ComboBox1Change then sets a filter on them, so a
 * new node or level needs no new query. The tree works through two signals: a click loads a node's
 * accounts, and a change of the current node sets SelectedCode and filters again. SelectedCode and
 * the level box together are the state of the filter.
 */
#include "ZW_KMYEBForm.h"

#include "BookReportForm.h"

#include "books/Statements.h"
#include "base/DateHelpers.h"
#include "db/Db.h"
#include "print/PrintFormatForms.h"
#include "session/DMForm.h"
#include "ui/BLL_2.h"
#include "ui/DataGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace books;

namespace {
const QString kHint = QStringLiteral("提示：");
const QString kCaption = QStringLiteral("科目余额表");
// Each tree node keeps its account code under the first role; the second marks the five class
// nodes, which need special care in tv_kmClick.
constexpr int kCodeRole = Qt::UserRole;
constexpr int kClassRole = Qt::UserRole + 1;
QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }
ResultColumn column(const QString& field, const QString& type, const QString& title, int decimals, int width,
                    bool shown = true)
{
    ResultColumn c;
    c.field = field;
    c.type = type;
    c.title = title;
    c.decimals = decimals;
    c.width = width;
    c.shown = shown;
    return c;
}
// Zero becomes a null cell, so accounts without movement show blanks instead of rows of zeros.
QVariant money(qint64 cents) { return cents == 0 ? QVariant() : QVariant(vouchers::FromCents(cents)); }
}  // namespace

TFormZW_KMYEB::TFormZW_KMYEB(QWidget* owner, TFormDM& dm, bool asTab)
    : TReportForm(owner, dm, QStringLiteral("FormZW_KMYEB"), kCaption, asTab)
{
    frame->run = [this] {
        Operation op(this, kOperationFailed);
        tbHZClick();
    };
    frame->exit = [this] { close(); };
    frame->printKey = QStringLiteral("ZW201");
    frame->exportTitle = kCaption;
    frame->grid->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Without this the frame's own print handler would run beside tbPrintClick on each click.
    disconnect(frame->btPrint, nullptr, frame, nullptr);
    connect(frame->btPrint, &QPushButton::clicked, this, [this] { tbPrintClick(); });
    tbPrintFormat = new QPushButton(QStringLiteral("格式[&G]"));
    tbPrintFormat->setObjectName(QStringLiteral("tbPrintFormat"));
    frame->addButton(tbPrintFormat);
    connect(tbPrintFormat, &QPushButton::clicked, this, [this] { tbPrintFormatClick(); });

    const DateRangeBoxes range = MakeDateRangeBoxes(this, dm, true);
    DateTimePicker1 = range.from;
    DateTimePicker2 = range.to;
    ComboBox_sd = range.presets;
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    // The starting level "3" is set before the signal is connected, so ComboBox1Change does not
    // run while the table still has no columns.
    ComboBox1->setCurrentIndex(2);
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] { ComboBox1Change(); });
    frame->addBox(QStringLiteral("日期范围："), DateTimePicker1);
    frame->addBox(QStringLiteral("至"), DateTimePicker2);
    frame->boxes->addWidget(ComboBox_sd);
    frame->addBox(QStringLiteral("科目级别："), ComboBox1);
    frame->boxes->addStretch();

    // The tree of classes; a node's accounts are read when it is first clicked.
    building_ = true;
    tv_km = new QTreeWidget(this);
    tv_km->setObjectName(QStringLiteral("tv_km"));
    tv_km->setHeaderHidden(true);
    tv_km->setRootIsDecorated(false);
    tv_km->setIndentation(19);
    tv_km->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* root = new QTreeWidgetItem(tv_km, {QStringLiteral("全部")});
    // "%" stands for all accounts. ComboBox1Change turns it into an empty prefix, and it is also
    // the initial value of SelectedCode.
    root->setData(0, kCodeRole, QStringLiteral("%"));
    const QString classes[] = {QStringLiteral("资产类"), QStringLiteral("负债类"), QStringLiteral("权益类"),
                               QStringLiteral("成本类"), QStringLiteral("损益类")};
    // The class codes are 1 to 5, taken from the position in the array: i = 0 gives the node
    // "1.资产类科目" with code "1". Reordering the names would attach them to other codes.
    for (int i = 0; i < 5; ++i) {
        auto* node = new QTreeWidgetItem(root, {QString::number(i + 1) + u'.' + classes[i] + QStringLiteral("科目")});
        node->setData(0, kCodeRole, QString::number(i + 1));
        node->setData(0, kClassRole, true);
    }
    tv_km->expandAll();
    tv_km->setCurrentItem(root);
    auto* split = new QSplitter(Qt::Horizontal, frame);
    // The splitter takes the grid's place while the grid is still in the layout; adding the grid
    // to the splitter first would already have taken it out. replaceWidget hands over the old
    // layout item, not the grid, and that item is what gets deleted.
    delete frame->layout()->replaceWidget(frame->grid, split);
    split->addWidget(tv_km);
    split->addWidget(frame->grid);
    // Index 1 is the grid, so extra width goes to it and not to the tree.
    split->setStretchFactor(1, 3);
    split->setSizes({180, 800});
    // The cast relies on the frame's layout being a QVBoxLayout.
    static_cast<QVBoxLayout*>(frame->layout())->setStretchFactor(split, 1);
    connect(tv_km, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* node) { tv_kmClick(node); });
    connect(tv_km, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* node) { tv_kmChange(node); });
    building_ = false;

    QList<ResultColumn> columns{
        column(QStringLiteral("KMBM"), QStringLiteral("varchar"), QStringLiteral("科目编码"), -1, 80),
        column(QStringLiteral("KMMC"), QStringLiteral("varchar"), QStringLiteral("科目名称"), -1, 200),
        column(QStringLiteral("KMFX"), QStringLiteral("varchar"), QStringLiteral("方向"), -1, 30, false),
        column(QStringLiteral("KMCC"), QStringLiteral("int"), QStringLiteral("级次"), -1, 30, false),
    };
    const QString pairs[] = {QStringLiteral("NCYE"), QStringLiteral("QCFS"), QStringLiteral("QCYE"),
                             QStringLiteral("BQFS"), QStringLiteral("QMYE"), QStringLiteral("BNLJ")};
    const QString titles[] = {QStringLiteral("年初余额"), QStringLiteral("期初发生"), QStringLiteral("期初余额"),
                              QStringLiteral("本期发生"), QStringLiteral("期末余额"), QStringLiteral("本年累计")};
    // Each pair name yields a debit and a credit column, such as NCYE_JF and NCYE_DF, twelve in
    // all. tbHZClick writes to these composed names.
    for (int i = 0; i < 6; ++i) {
        columns.append(column(pairs[i] + QStringLiteral("_JF"), QStringLiteral("numeric"), titles[i] + QStringLiteral("|借方"), 2, 90));
        columns.append(column(pairs[i] + QStringLiteral("_DF"), QStringLiteral("numeric"), titles[i] + QStringLiteral("|贷方"), 2, 90));
    }
    frame->table().AddColumns(columns);
    frame->showTable();
    frame->grid->setFooterVisible(false);
}

// Loads the direct children of a node on demand. A node that already has children is left alone,
// which also keeps the root with its "%" out of the query; a node found to have none is queried
// again at the next click.
void TFormZW_KMYEB::tv_kmClick(QTreeWidgetItem* node)
{
    if (!node || node->childCount() > 0)
        return;
    const QString code = node->data(0, kCodeRole).toString();
    // A class row may be missing from the chart: its code is its ID.
    QString id = db::scalar(frame->dm().MainConnection, QStringLiteral("select ID from BM_KM where BM=:bm"),
                            {{QStringLiteral("bm"), code}})
                     .toString()
                     .trimmed();
    if (id.isEmpty() && node->data(0, kClassRole).toBool())
        id = code;
    if (id.isEmpty())
        return;
    // FL is compared with the parent's ID, not its code, which is why the ID was looked up first.
    // If class 2 has no row of its own, the accounts with FL "2" are still read.
    db::Query q(frame->dm().MainConnection, QStringLiteral("select BM, MC from BM_KM where FL=:fl order by BM"));
    q.bind(QStringLiteral("fl"), id).exec();
    while (q.next()) {
        auto* child = new QTreeWidgetItem(node, {text(q.value(0)) + u'.' + text(q.value(1))});
        // Only the code is stored on the child, so a later click on it looks up its ID the same
        // way. It gets no class mark, so without a row in BM_KM it loads nothing.
        child->setData(0, kCodeRole, text(q.value(0)));
    }
    node->setExpanded(true);
}

// Reacts to any change of the current node, by keyboard too, while loading children needs a click.
// The node is null when the tree has no current item.
void TFormZW_KMYEB::tv_kmChange(QTreeWidgetItem* node)
{
    if (building_ || !node)
        return;
    SelectedCode = node->data(0, kCodeRole).toString();
    ComboBox1Change();
}

void TFormZW_KMYEB::ComboBox1Change()
{
    // Rows above the chosen level, of the chosen node's code (a plain prefix: no wildcards).
    const int level = ComboBox1->currentText().toInt();
    const QString prefix = SelectedCode == QStringLiteral("%") ? QString() : SelectedCode;
    // Level and prefix are captured by value because the filter outlives this call.
    frame->table().rows().SetFilter(
        [level, prefix](const RowSet& rows, int row) {
            const QVariant cc = rows.value(row, QStringLiteral("KMCC"));
            // The comparison is strict: level "3" keeps rows with KMCC up to 2. The prefix "1001"
            // keeps 1001 itself and 100101, and an empty prefix matches every code. A row without
            // KMCC is hidden.
            return !cc.isNull() && cc.toInt() < level && rows.value(row, QStringLiteral("KMBM")).toString().startsWith(prefix);
        },
        false);
    frame->showTable();
    frame->grid->setFooterVisible(false);
}

// Recomputes all rows for the range, whatever the tree and level say, and then applies the current
// choice again. A range across two years is refused before the old rows are touched.
void TFormZW_KMYEB::tbHZClick()
{
    const QDate from = DateTimePicker1->date(), to = DateTimePicker2->date();
    if (SpansYears(from, to)) {
        MsgBox(this, CrossYearMessage(), kHint, mb::Ok | mb::IconWarning);
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The destructor takes the wait cursor back on every way out, including an exception from the
    // query.
    struct Restore {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    const QList<BalanceTableRow> rows = AccountBalanceTable(frame->dm().MainConnection, from, to);
    ResultTable& t = frame->table();
    // The old filter is removed before the rows are replaced, so it does not act on the table
    // while it is being refilled. The call at the end sets it anew.
    t.rows().ClearFilter();
    t.Clear();
    // KMCC is filled although its column is hidden, because the level filter reads it.
    for (const BalanceTableRow& r : rows)
        t.AppendRow({{QStringLiteral("KMBM"), r.code},
                     {QStringLiteral("KMMC"), r.name},
                     {QStringLiteral("KMFX"), r.direction},
                     {QStringLiteral("KMCC"), r.level},
                     {QStringLiteral("NCYE_JF"), money(r.opening.debit)},
                     {QStringLiteral("NCYE_DF"), money(r.opening.credit)},
                     {QStringLiteral("QCFS_JF"), money(r.before.debit)},
                     {QStringLiteral("QCFS_DF"), money(r.before.credit)},
                     {QStringLiteral("QCYE_JF"), money(r.start.debit)},
                     {QStringLiteral("QCYE_DF"), money(r.start.credit)},
                     {QStringLiteral("BQFS_JF"), money(r.moved.debit)},
                     {QStringLiteral("BQFS_DF"), money(r.moved.credit)},
                     {QStringLiteral("QMYE_JF"), money(r.end.debit)},
                     {QStringLiteral("QMYE_DF"), money(r.end.credit)},
                     {QStringLiteral("BNLJ_JF"), money(r.year.debit)},
                     {QStringLiteral("BNLJ_DF"), money(r.year.credit)}});
    const QString start = from.toString(QStringLiteral("yyyy-MM-dd")), end = to.toString(QStringLiteral("yyyy-MM-dd"));
    frame->printOptions.Title = kCaption;
    frame->printOptions.PageHeader = QStringLiteral("日期:") + start + QStringLiteral("至") + end;
    frame->printOptions.FooterText =
        QStringLiteral("打印日期：") + frame->dm().SessionDate.toString(QStringLiteral("yyyy-MM-dd"));
    frame->printOptions.PaperSize = 9;
    frame->printOptions.Orientation = 0;
    frame->printOptions.TitleAlign = 1;
    // The dates are captured by value, since the frame keeps the function after this method has
    // returned. A name it does not know yields nullopt.
    frame->printVariables = [start, end](const report::VariableRequest& r) -> std::optional<QVariant> {
        if (r.name == QStringLiteral("起始日期"))
            return start;
        if (r.name == QStringLiteral("截止日期"))
            return end;
        return std::nullopt;
    };
    // Filters and shows the new rows in one go; without it the table would stay unfiltered and the
    // grid would not be brought up to date.
    ComboBox1Change();
}

void TFormZW_KMYEB::tbPrintClick()
{
    // The message depends on Print returning true, so a print that did not take place ends
    // silently.
    if (frame->Print())
        MsgBox(this, QStringLiteral("打印完成！"), kHint, mb::Ok);
}

// The key has to match frame->printKey, or the formats edited would not be those used for
// printing.
void TFormZW_KMYEB::tbPrintFormatClick() { OpenPrintFormatSetup(frame->dm(), QStringLiteral("BB"), QStringLiteral("ZW201")); }
