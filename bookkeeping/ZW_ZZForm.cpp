/*
 * Shows the ledger of one account picked from a tree, and serves two windows with one class: the
 * general ledger and, when perLine_ is set, the detail ledger with voucher and source columns.
 * Clicking a node loads its sub-accounts on demand, while a change of the current node sets
 * SelectedCode and drops the chosen sub-ledger item. tbFzhsClick picks such an item for the
 * current account. tbHZClick, reached through Run(), looks the account up again, gets the rows
 * from Ledger, fills the result table and then sets the print and export texts, so SelectedCode
 * and the Item fields carry the choice between these steps.
 */
#include "ZW_ZZForm.h"

#include "db/Db.h"
#include "lists/Pickers.h"
#include "session/DMForm.h"
#include "ui/BLL_2.h"
#include "ui/DataGrid.h"
#include "ui/WindowRegistry.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace books;

namespace {
const QString kHint = QStringLiteral("提示：");
constexpr int kCodeRole = Qt::UserRole;
// Set to true on the five class nodes only. Account nodes never store it, and toBool() on the
// missing value gives false.
constexpr int kClassRole = Qt::UserRole + 1;
// A null becomes empty text and surrounding blanks go, so padded codes and names reach the tree
// and the later lookups trimmed.
QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }
// A zero amount is shown empty.
QVariant money(qint64 cents) { return cents == 0 ? QVariant() : QVariant(vouchers::FromCents(cents)); }
}  // namespace

TFormZW_ZZ::TFormZW_ZZ(QWidget* owner, TFormDM& dm, bool asTab) : TFormZW_ZZ(owner, dm, asTab, false) {}

// The base class is initialised before perLine_, so its arguments must read the parameter and not
// the member.
TFormZW_ZZ::TFormZW_ZZ(QWidget* owner, TFormDM& dm, bool asTab, bool perLine)
    : TBookReportForm(owner, dm, perLine ? QStringLiteral("FormZW_MXZ") : QStringLiteral("FormZW_ZZ"),
                      perLine ? QStringLiteral("明细账") : QStringLiteral("总账"),
                      perLine ? QStringLiteral("ZW102") : QStringLiteral("ZW101"), asTab),
      perLine_(perLine)
{
    OpenBill = [](const QString& key, const QString& id) { WindowRegistry::OpenBillForm(key, id, 0); };
    tbFzhs = new QPushButton(QStringLiteral("辅助核算[&F]"));
    tbFzhs->setObjectName(QStringLiteral("tbFzhs"));
    frame->addButton(tbFzhs);
    connect(tbFzhs, &QPushButton::clicked, this, [this] { tbFzhsClick(); });
    addFormatButton();
    addDateRange();
    lbKMMC = new QLabel(QStringLiteral("会计科目："), this);
    lbKMMC->setObjectName(QStringLiteral("lbKMMC"));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    // The three values match the steps of tbHZClick: started, rows computed, table shown.
    ProgressBar1->setRange(1, 3);
    frame->boxes->addWidget(lbKMMC, 1);
    frame->boxes->addWidget(ProgressBar1);

    // The account tree at the left of the rows.
    tv_km = new QTreeWidget(this);
    tv_km->setObjectName(QStringLiteral("tv_km"));
    tv_km->setHeaderHidden(true);
    tv_km->setRootIsDecorated(false);
    tv_km->setIndentation(19);
    tv_km->setToolTip(QStringLiteral("双击 => 选择辅助核算"));
    tv_km->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const QString classes[] = {QStringLiteral("资产类"), QStringLiteral("负债类"), QStringLiteral("权益类"),
                               QStringLiteral("成本类"), QStringLiteral("损益类")};
    // A class node's code is its position counted from 1: i = 0 gives the code "1" and the caption
    // "1.资产类科目". tv_kmClick can fall back on that code to find the children.
    for (int i = 0; i < 5; ++i) {
        auto* node = new QTreeWidgetItem(tv_km, {QString::number(i + 1) + u'.' + classes[i] + QStringLiteral("科目")});
        node->setData(0, kCodeRole, QString::number(i + 1));
        node->setData(0, kClassRole, true);
    }
    // No node is current at the start, so SelectedCode stays empty and tbHZClick returns quietly
    // until the user picks one. This runs before the signals are connected, so tv_kmChange is not
    // called for it.
    tv_km->setCurrentItem(nullptr);
    auto* split = new QSplitter(Qt::Horizontal, frame);
    // replaceWidget hands the old layout item to the caller, hence the delete. It frees only the
    // item; the grid itself lives on and moves into the splitter below.
    delete frame->layout()->replaceWidget(frame->grid, split);
    split->addWidget(tv_km);
    split->addWidget(frame->grid);
    split->setStretchFactor(1, 3);
    static_cast<QVBoxLayout*>(frame->layout())->setStretchFactor(split, 1);
    connect(tv_km, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* node) { tv_kmClick(node); });
    connect(tv_km, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* node) { tv_kmChange(node); });
    // The first press of a double click has already made the node current, so tbFzhsClick can work
    // from SelectedCode and needs no node.
    connect(tv_km, &QTreeWidget::itemDoubleClicked, this, [this] { tbFzhsClick(); });

    QList<ResultColumn> columns{column(QStringLiteral("RQ"), QStringLiteral("datetime"), QStringLiteral("日期"), -1, 90)};
    // The field names here are the keys of the row maps built in tbHZClick. A field added or
    // renamed in one place must follow in the other, and the per-line ones depend on perLine_ in
    // both.
    if (perLine_)
        columns.append(column(QStringLiteral("PZH"), QStringLiteral("varchar"), QStringLiteral("凭证编号"), -1, 130));
    columns.append(column(QStringLiteral("ZY"), QStringLiteral("varchar"), QStringLiteral("摘要"), -1, 220));
    columns.append(column(QStringLiteral("JFJE"), QStringLiteral("numeric"), QStringLiteral("借方金额"), 2, 100));
    columns.append(column(QStringLiteral("DFJE"), QStringLiteral("numeric"), QStringLiteral("贷方金额"), 2, 100));
    columns.append(column(QStringLiteral("FX"), QStringLiteral("varchar"), QStringLiteral("方向"), -1, 40));
    columns.append(column(QStringLiteral("YE"), QStringLiteral("numeric"), QStringLiteral("余额"), 2, 100));
    if (perLine_) {
        columns.append(column(QStringLiteral("DJMC"), QStringLiteral("varchar"), QStringLiteral("原始单据|类型"), -1, 100));
        columns.append(column(QStringLiteral("DJID"), QStringLiteral("varchar"), QStringLiteral("原始单据|编号"), -1, 130));
    }
    for (ResultColumn& c : columns)
        if (c.field == QLatin1String("RQ"))
            c.dateFormat = QStringLiteral("yyyy-MM-dd");
    frame->table().AddColumns(columns);
    frame->showTable();
    frame->grid->setFooterVisible(false);
}

// Fills one level of the tree at a time. A node that already has children is left alone, so
// repeated clicks never add them twice; a node without any is queried again on each click.
void TFormZW_ZZ::tv_kmClick(QTreeWidgetItem* node)
{
    if (!node || node->childCount() > 0)
        return;
    const QString code = node->data(0, kCodeRole).toString();
    // The node's chart row by its code (a class row may be missing: its code is its ID).
    QString id = db::scalar(frame->dm().MainConnection, QStringLiteral("select ID from BM_KM where BM=:bm"), {{QStringLiteral("bm"), code}})
                     .toString()
                     .trimmed();
    // Children are found by FL, which holds the parent's ID and not its code. Only a class node
    // may use its own code in place of a missing ID.
    if (id.isEmpty() && node->data(0, kClassRole).toBool())
        id = code;
    db::Query q(frame->dm().MainConnection, QStringLiteral("select BM, MC from BM_KM where FL=:fl order by BM"));
    q.bind(QStringLiteral("fl"), id).exec();
    while (q.next()) {
        auto* child = new QTreeWidgetItem(node, {text(q.value(0)) + u'.' + text(q.value(1))});
        child->setData(0, kCodeRole, text(q.value(0)));
    }
    node->setExpanded(true);
}

// The item belongs to the account it was picked for, so it is dropped with each change of node.
// Otherwise tbHZClick would filter the new account by an item of the old one.
void TFormZW_ZZ::tv_kmChange(QTreeWidgetItem* node)
{
    SelectedCode = node ? node->data(0, kCodeRole).toString() : QString();
    ItemCode.clear();
    ItemName.clear();
    ItemKind.clear();
}

void TFormZW_ZZ::tbFzhsClick()
{
    // Nothing opens when no account is found for the code, as may be the case for a class node, or
    // when the account offers no kind of sub-ledger item.
    const std::optional<LedgerAccount> a = AccountOf(frame->dm().MainConnection, SelectedCode);
    if (!a || a->offered == vouchers::ItemKind::None)
        return;
    const QString kind = vouchers::ItemPickerKind(a->offered);
    // The earlier item is proposed again only if it is of the kind this account offers; a code of
    // another kind would mean nothing to the picker.
    QString code = ItemKind == kind ? ItemCode : QString(), name;
    // A cancelled pick returns before the three fields are touched, so the former choice stays
    // whole.
    if (!PickAuxItem(code, name, kind, code))
        return;
    ItemCode = code;
    ItemName = name;
    ItemKind = kind;
}

void TFormZW_ZZ::tbHZClick()
{
    QTreeWidgetItem* node = tv_km->currentItem();
    if (!node || SelectedCode.isEmpty())
        return;
    // A class node only groups accounts and has no ledger of its own, so the user is asked for an
    // account.
    if (node->data(0, kClassRole).toBool()) {
        MsgBox(this, QStringLiteral("请选择科目！"), kHint, mb::Ok | mb::IconWarning);
        return;
    }
    std::optional<LedgerAccount> a = AccountOf(frame->dm().MainConnection, SelectedCode);
    if (!a)
        return;
    AccountName = a->fullName;
    // With an item chosen the ledger is narrowed to it, and the name grows to "account - item".
    // The title, the label, the export title and the print variables all take that longer name.
    if (!ItemCode.isEmpty()) {
        a->itemKind = vouchers::ItemKindOfPicker(ItemKind);
        a->itemCode = ItemCode;
        AccountName += QStringLiteral(" - ") + ItemName;
    }
    Title = QStringLiteral("【") + AccountName + (perLine_ ? QStringLiteral("】明细账") : QStringLiteral("】总账"));
    lbKMMC->setText(QStringLiteral("会计科目：") + AccountName);
    const QDate from = DateTimePicker1->date(), to = DateTimePicker2->date();
    if (!rangeInOneYear())
        return;
    // Declared after the last early return and kept in scope to the end, so it covers the query as
    // well as the filling of the grid.
    const WaitCursor waiting;
    ProgressBar1->setValue(1);
    const QList<LedgerRow> rows = Ledger(frame->dm().MainConnection, *a, from, to, perLine_);
    ProgressBar1->setValue(2);
    ResultTable& t = frame->table();
    t.Clear();
    // Amounts arrive as whole cents and are converted only for display. Zero movements become
    // empty cells through money(), whereas the balance depends on the word: "平" leaves YE empty,
    // and with another word even a zero would be shown.
    for (const LedgerRow& r : rows) {
        QVariantMap v{{QStringLiteral("ZY"), r.summary},
                      {QStringLiteral("JFJE"), money(r.debit)},
                      {QStringLiteral("DFJE"), money(r.credit)},
                      {QStringLiteral("FX"), r.word},
                      {QStringLiteral("YE"), r.word == QStringLiteral("平") ? QVariant() : QVariant(vouchers::FromCents(r.balance))}};
        // A row without a valid day gets no RQ value at all, so its date cell stays empty.
        if (r.day.isValid())
            v.insert(QStringLiteral("RQ"), QDateTime(r.day, QTime(0, 0)));
        if (perLine_) {
            v.insert(QStringLiteral("PZH"), r.voucher);
            v.insert(QStringLiteral("DJMC"), r.sourceName);
            v.insert(QStringLiteral("DJID"), r.sourceId);
        }
        t.AppendRow(v);
    }
    frame->showTable();
    if (perLine_)
        if (const int g = frame->grid->columnOf(QStringLiteral("PZH")); g >= 0) {
            frame->grid->columns()[g].ellipsis = true;
            frame->grid->columns()[g].ellipsisReadOnly = true;
            frame->grid->applyColumns();
        }
    frame->grid->setFooterVisible(false);
    ProgressBar1->setValue(3);
    const QString start = from.toString(QStringLiteral("yyyy-MM-dd")), end = to.toString(QStringLiteral("yyyy-MM-dd"));
    frame->printOptions.Title = Title;
    frame->printOptions.PageHeader = QStringLiteral("日期:") + start + QStringLiteral("至") + end;
    // The print date is the session's date; today's date serves only when the session has none.
    frame->printOptions.FooterText =
        QStringLiteral("打印日期：") + (frame->dm().SessionDate.isValid() ? frame->dm().SessionDate : QDate::currentDate()).toString(QStringLiteral("yyyy-MM-dd"));
    frame->printOptions.PaperSize = 9;
    frame->printOptions.Orientation = 0;
    frame->printOptions.TitleAlign = 1;
    frame->printOptions.HeaderAlign = 0;
    frame->exportTitle = Title;
    frame->printVariables = rangeVariables(start, end, {{QStringLiteral("会计科目"), AccountName}});
}
