/*
 * Shows partner balances a page at a time, reloading whenever a filter, the page or the page size
 * changes. Each of these sets PageNo and ends in GetTotal, which queries page_, copies its rows
 * into the displayed table, then refreshes footers and pager. page_ and the table must keep the
 * same row order, since the total column takes its text from one and its colour from the other.
 * The current row supplies the partner for the four analysis buttons, and a double click opens
 * that partner's account.
 */
#include "JS103Form.h"

#include "JS106Form.h"
#include "JS30xForm.h"

#include "base/IniFile.h"
#include "base/Prompter.h"
#include "db/FixedPoint.h"
#include "docs/Rounding.h"
#include "lists/ListPaging.h"
#include "session/DMForm.h"
#include "ui/DataGrid.h"
#include "ui/WaitCursor.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>

#include <memory>

using namespace settlement;

namespace {

const QString kSection = QStringLiteral("FormJS103");
const QStringList kSums{QStringLiteral("YUSYE"), QStringLiteral("YUFYE"), QStringLiteral("YINSYE"), QStringLiteral("YINFYE")};

// The total column drawn in the colour the window gives its row.
class TotalDelegate : public QStyledItemDelegate {
public:
    TotalDelegate(TFormJS103* w, QObject* parent) : QStyledItemDelegate(parent), w_(w) {}
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        // The base call fills the option from the model first; called later, it would overwrite
        // the alignment and colours set here.
        QStyledItemDelegate::initStyleOption(option, index);
        option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
        const QColor c = w_->DBGridEh1GetCellParams(index.row(), QStringLiteral("HJYE"));
        if (c.isValid()) {
            option->palette.setColor(QPalette::Text, c);
            // The highlighted text colour is set too, so a selected row keeps its colour.
            option->palette.setColor(QPalette::HighlightedText, c);
        }
    }

private:
    TFormJS103* w_;
};

QRadioButton* radio(QWidget* owner, QButtonGroup* group, const char* name, const QString& text, QHBoxLayout* into)
{
    auto* b = new QRadioButton(text, owner);
    b->setObjectName(QLatin1String(name));
    group->addButton(b);
    into->addWidget(b);
    return b;
}

QToolButton* pagerButton(QWidget* owner, const char* name, const QString& text, QHBoxLayout* into)
{
    auto* b = new QToolButton(owner);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    into->addWidget(b);
    return b;
}

}  // namespace

TFormJS103::TFormJS103(QWidget* owner, TFormDM& dm)
    : TFilterReportForm(owner, dm, QStringLiteral("FormJS103"), QStringLiteral("应收应付账款明细表"),
                            {QStringLiteral("JS103"), FilterReportOptions::Period::None, true}),
      page_(dm.MainConnection)
{
    // Loads start from the filters and the pager, and summarise is empty here, so the run button
    // has nothing to do.
    tbHZ->hide();
    auto* types = new QGroupBox(QStringLiteral("单位类型"), this);
    auto* typeRow = new QHBoxLayout(types);
    auto* typeGroup = new QButtonGroup(this);
    RB10 = radio(this, typeGroup, "RB10", QStringLiteral("全部"), typeRow);
    RB11 = radio(this, typeGroup, "RB11", QStringLiteral("供货商"), typeRow);
    RB12 = radio(this, typeGroup, "RB12", QStringLiteral("经销商"), typeRow);
    RB13 = radio(this, typeGroup, "RB13", QStringLiteral("VIP会员"), typeRow);
    RB14 = radio(this, typeGroup, "RB14", QStringLiteral("普通客户"), typeRow);
    auto* debts = new QGroupBox(QStringLiteral("欠款类型"), this);
    auto* debtRow = new QHBoxLayout(debts);
    // A second exclusive group keeps the debt choice independent of the partner type; in one
    // group, checking a debt type would uncheck the partner type.
    auto* debtGroup = new QButtonGroup(this);
    RB20 = radio(this, debtGroup, "RB20", QStringLiteral("全部"), debtRow);
    RB21 = radio(this, debtGroup, "RB21", QStringLiteral("我欠对方"), debtRow);
    RB22 = radio(this, debtGroup, "RB22", QStringLiteral("对方欠我"), debtRow);
    RB23 = radio(this, debtGroup, "RB23", QStringLiteral("互不欠款"), debtRow);
    // Checked before the toggled signals are connected, so this starts no load.
    RB20->setChecked(true);
    // Both boxes go in at position 0, so the one inserted last, the partner types, ends up ahead
    // of the debt types.
    frame->boxes->insertWidget(0, debts);
    frame->boxes->insertWidget(0, types);

    ComboBox_FilterItems = new QComboBox(this);
    ComboBox_FilterItems->setObjectName(QStringLiteral("ComboBox_FilterItems"));
    Edit_FilterContent = new QLineEdit(this);
    Edit_FilterContent->setObjectName(QStringLiteral("Edit_FilterContent"));
    frame->addBox(QStringLiteral("过滤："), ComboBox_FilterItems);
    frame->boxes->addWidget(Edit_FilterContent);
    FillPartnerSearchFields(ComboBox_FilterItems, 0);

    const QString captions[] = {QStringLiteral("(&1)应收账款分析"), QStringLiteral("(&2)应付账款分析"),
                                QStringLiteral("(&3)预收账款分析"), QStringLiteral("(&4)预付账款分析")};
    QPushButton** buttons[] = {&BitBtn1, &BitBtn2, &BitBtn3, &BitBtn4};
    for (int i = 0; i < 4; ++i) {
        auto* b = new QPushButton(captions[i], this);
        b->setObjectName(QStringLiteral("BitBtn%1").arg(i + 1));
        b->setAutoDefault(false);
        frame->boxes->addWidget(b);
        // The index is captured by value, so each button keeps its own number: i = 0 for BitBtn1
        // calls BitBtnClick(1), i = 3 for BitBtn4 calls BitBtnClick(4).
        connect(b, &QPushButton::clicked, this, [this, i] { BitBtnClick(i + 1); });
        *buttons[i] = b;
    }

    // The pager under the grid.
    auto* pager = new QHBoxLayout;
    pager->addWidget(new QLabel(QStringLiteral("每页显示行数："), this));
    Edit_PageSize = new QLineEdit(this);
    Edit_PageSize->setObjectName(QStringLiteral("Edit_PageSize"));
    Edit_PageSize->setToolTip(QStringLiteral("值为[0]时不分页"));
    Edit_PageSize->setMaximumWidth(60);
    pager->addWidget(Edit_PageSize);
    lbPageTotal = new QLabel(QStringLiteral("第?页 共?页 记录总数：?"), this);
    lbPageTotal->setObjectName(QStringLiteral("lbPageTotal"));
    pager->addWidget(lbPageTotal);
    spFirst = pagerButton(this, "spFirst", QStringLiteral("首页"), pager);
    spPrior = pagerButton(this, "spPrior", QStringLiteral("上页"), pager);
    spNext = pagerButton(this, "spNext", QStringLiteral("下页"), pager);
    spLast = pagerButton(this, "spLast", QStringLiteral("尾页"), pager);
    pager->addStretch();
    if (auto* box = qobject_cast<QBoxLayout*>(frame->layout()))
        box->addLayout(pager);

    const auto column = [](const char* field, const char* type, const char* title, int width, int decimals = -1) {
        return MakeResultColumn(QLatin1String(field), QLatin1String(type), QString::fromUtf8(title), decimals, width);
    };
    ResultColumn name = column("MC", "varchar", "名称", 150);
    name.footer = QStringLiteral("合 计");
    // The net balance as a number stays hidden; the reader sees HJYE, a text made from it in
    // GetTotal.
    ResultColumn net = column("WLYE", "numeric", "往来余额", 60, 2);
    net.shown = false;
    table().AddColumns({column("BM", "varchar", "编码", 80), name, column("DZ", "varchar", "地址", 150),
                        column("DH", "varchar", "电话", 100), column("SJ", "varchar", "手机", 100),
                        column("YUSYE", "numeric", "往来余额|预收账款", 60, 2), column("YUFYE", "numeric", "往来余额|预付账款", 60, 2),
                        column("YINSYE", "numeric", "往来余额|应收账款", 60, 2), column("YINFYE", "numeric", "往来余额|应付账款", 60, 2),
                        column("HJYE", "varchar", "往来余额|合计", 60), column("XYTS", "int", "信用天数", 60),
                        column("XYJE", "numeric", "信用金额", 60, 2), net});
    frame->printOptions.PaperSize = 9;
    frame->printOptions.Orientation = 1;
    frame->printOptions.TitleAlign = 0;
    printFooter_ = false;
    frame->printOptions.FooterText.clear();
    DBGridEh1->view()->setToolTip(QStringLiteral("双击 － 应收应付账款分析"));
    connect(DBGridEh1->view(), &QTableView::doubleClicked, this,
            [this](const QModelIndex& at) { DBGridEh1DblClick(at.row()); });
    finishCreation();
    DBGridEh1->setFrozenColumns(2);
    DBGridEh1->setFooterVisible(true);
    // The view does not take ownership of a delegate, so the window is its parent and deletes it.
    DBGridEh1->view()->setItemDelegateForColumn(DBGridEh1->columnOf(QStringLiteral("HJYE")), new TotalDelegate(this, this));
    DBGridEh1->columns()[DBGridEh1->columnOf(QStringLiteral("XYTS"))].alignment = Qt::AlignCenter;
    DBGridEh1->applyColumns();

    // The start state: the stored page size, the rights, the first type the operator may see.
    PageSize = std::max(0, dm.IniDefault ? dm.IniDefault->ReadInteger(kSection, QStringLiteral("PageSize"), 0) : 0);
    Edit_PageSize->setText(QString::number(PageSize));
    RB11->setEnabled(MaySeeSuppliers(dm));
    RB12->setEnabled(MaySeeMembers(dm));
    RB13->setEnabled(MaySeeMembers(dm));
    // Switching from RB11 to RB12 emits toggled twice, off for one and on for the other. Reacting
    // only to on gives one load per switch.
    for (QRadioButton* b : {RB10, RB11, RB12, RB13, RB14, RB20, RB21, RB22, RB23})
        connect(b, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                filterChanged();
        });
    // Clearing the text emits textChanged, which reloads through the connection below. If the text
    // was already empty nothing is emitted, so changing the search field alone loads nothing.
    connect(ComboBox_FilterItems, &QComboBox::currentIndexChanged, Edit_FilterContent, &QLineEdit::clear);
    connect(Edit_FilterContent, &QLineEdit::textChanged, this, [this] { filterChanged(); });
    callOnEveryExit(Edit_PageSize, [this] { Edit_PageSizeExit(); });
    connect(spFirst, &QToolButton::clicked, this, [this] { spFirstClick(); });
    connect(spPrior, &QToolButton::clicked, this, [this] { spPriorClick(); });
    connect(spNext, &QToolButton::clicked, this, [this] { spNextClick(); });
    connect(spLast, &QToolButton::clicked, this, [this] { spLastClick(); });
    // Lifted before the first type is checked. That check emits toggled and so performs the first
    // load: suppliers if allowed, else VIP members, else ordinary customers. RB12 needs no turn,
    // because it depends on the same right as RB13.
    starting_ = false;
    (RB11->isEnabled() ? RB11 : RB13->isEnabled() ? RB13 : RB14)->setChecked(true);
}

PartnerBalanceFilter TFormJS103::filter() const
{
    PartnerBalanceFilter f;
    const QRadioButton* types[] = {RB10, RB11, RB12, RB13, RB14};
    // The type is the button's position in the array, so RB10 gives 0 and RB13 gives 3. The order
    // of the array is therefore part of the filter's meaning.
    for (int i = 0; i < 5; ++i)
        if (types[i]->isChecked())
            f.type = i;
    f.debt = debt();
    f.department = departmentCode();
    f.searchField = ComboBox_FilterItems->currentText();
    f.searchText = Edit_FilterContent->text();
    return f;
}

int TFormJS103::debt() const
{
    // The codes are 0 for all, 1 for 我欠对方, 2 for 对方欠我 and 3 for 互不欠款. GetTotal also uses them for
    // the total text and the footer's sign.
    return RB21->isChecked() ? 1 : RB22->isChecked() ? 2 : RB23->isChecked() ? 3 : 0;
}

void TFormJS103::departmentChanged()
{
    // A department change reported while the constructor is still at work must not load, as the
    // start state is not set yet.
    if (!starting_)
        filterChanged();
}

void TFormJS103::filterChanged()
{
    // A narrower filter may have fewer pages than the page now shown, so the list starts again at
    // the first.
    PageNo = 1;
    GetTotal(false);
}

// Reloads the current page with the current filter. Callers set PageNo and PageSize beforehand;
// the page and record counts come back from the query. The same condition serves the rows and the
// aggregate, so both cover the same partners.
void TFormJS103::GetTotal(bool UseQueryTotals)
{
    Operation op(this, kOperationFailed);
    const WaitCursor wait;
    const SqlFilter where = PartnerBalanceCondition(dm_, filter());
    // Rows are appended below, so those of the previous load must go first.
    table().Clear();
    OpenPagedQuery(page_, db::Name("BM_WLDW"), db::Name("BM"), QStringLiteral("*"), where, PageSize, PageNo, PageCount,
                   RecordCount);
    if (PageSize == 0) {
        // Unpaged: one page of every match.
        RecordCount = page_.count();
        // With paging off the counts follow from the rows: 37 matches give one page of 37 records,
        // no match gives 0 pages.
        PageCount = RecordCount > 0 ? 1 : 0;
    }
    const int direction = debt();
    PartnerBalanceSums sums;
    FixedSum yus(2), yuf(2), yins(2), yinf(2), wl(2);
    for (int r = 0; r < page_.count(); ++r) {
        QVariantMap v;
        // Every column except HJYE is copied by field name, so a column added to the table must
        // also exist in the query's result.
        for (const ResultColumn& c : table().columns())
            if (c.field != QLatin1String("HJYE"))
                v.insert(c.field, page_.value(r, c.field));
        const double wlye = page_.value(r, QStringLiteral("WLYE")).toDouble();
        v.insert(QStringLiteral("HJYE"), PartnerTotalText(wlye, direction));
        yus.add(page_.value(r, QStringLiteral("YUSYE")).toDouble());
        yuf.add(page_.value(r, QStringLiteral("YUFYE")).toDouble());
        yins.add(page_.value(r, QStringLiteral("YINSYE")).toDouble());
        yinf.add(page_.value(r, QStringLiteral("YINFYE")).toDouble());
        wl.add(wlye);
        // Exactly one row is appended per row of page_, in order. DBGridEh1GetCellParams relies on
        // this when it looks up a grid row in page_, so skipping or sorting rows here would colour
        // the wrong partners.
        table().AppendRow(v);
    }
    // With 150 matches at 50 a page, true gives footers over all 150 and costs one more query,
    // while false gives footers over the 50 rows loaded.
    if (UseQueryTotals)
        sums = SumPartnerBalances(dm_.MainConnection, where);
    else
        sums = {yus.value(), yuf.value(), yins.value(), yinf.value(), wl.value()};
    frame->showTable();
    UpdatePager(spFirst, spPrior, spNext, spLast, lbPageTotal, PageSize, PageNo, PageCount, RecordCount);
    // Under 我欠对方 the sign is turned: a net sum of -250.00 shows as 250.00 in the footer. The other
    // choices keep the sign.
    const double net = direction == 1 ? -sums.WLYE : sums.WLYE;
    frame->setFooters({{QStringLiteral("YUSYE"), FormatFloatText(12, 2, false, sums.YUSYE)},
                       {QStringLiteral("YUFYE"), FormatFloatText(12, 2, false, sums.YUFYE)},
                       {QStringLiteral("YINSYE"), FormatFloatText(12, 2, false, sums.YINSYE)},
                       {QStringLiteral("YINFYE"), FormatFloatText(12, 2, false, sums.YINFYE)},
                       {QStringLiteral("HJYE"), FormatFloatText(12, 2, false, net)}});
    // Selecting the first row gives the analysis buttons a partner straight after a load; without
    // a current row currentCode is empty and they do nothing.
    if (frame->model() && frame->model()->rowCount() > 0)
        DBGridEh1->view()->setCurrentIndex(frame->model()->index(0, 0));
}

void TFormJS103::resumeAfterError()
{
    // No partial list stands after a failed load; the pager shows nothing to move to.
    table().Clear();
    frame->showTable();
    // PageSize and PageNo are kept, so only the counts fall back to zero.
    PageCount = RecordCount = 0;
    UpdatePager(spFirst, spPrior, spNext, spLast, lbPageTotal, PageSize, PageNo, PageCount, RecordCount);
}

void TFormJS103::Edit_PageSizeExit()
{
    // " 20 " gives 20, while "abc", an empty box and "-5" all give 0. The list is reloaded even
    // when the size is the same as before.
    bool ok = false;
    const int size = Edit_PageSize->text().trimmed().toInt(&ok);
    // Not a whole number, or below 0: no paging.
    PageSize = ok ? std::max(0, size) : 0;
    // Another page size moves the page boundaries, so the old page number would point at different
    // rows.
    PageNo = 1;
    GetTotal(true);
}

void TFormJS103::spFirstClick()
{
    PageNo = 1;
    GetTotal(true);
}

void TFormJS103::spPriorClick()
{
    // On page 1 this stays at 1 and simply reloads.
    PageNo = std::max(1, PageNo - 1);
    GetTotal(true);
}

void TFormJS103::spNextClick()
{
    // The inner max covers an empty result: with PageCount 0 the page stays 1. On page 5 of 5 the
    // result is 5 again.
    PageNo = std::min(std::max(1, PageCount), PageNo + 1);
    GetTotal(true);
}

void TFormJS103::spLastClick()
{
    PageNo = std::max(1, PageCount);
    GetTotal(true);
}

QString TFormJS103::currentCode() const
{
    const QModelIndex at = DBGridEh1->view()->currentIndex();
    // The view's current row can be missing or lie beyond the table; both give an empty code,
    // which callers treat as no partner.
    if (!at.isValid() || at.row() >= frame->table().count())
        return {};
    return frame->table().value(at.row(), QStringLiteral("BM")).toString().trimmed();
}

void TFormJS103::BitBtnClick(int which)
{
    const QString code = currentCode();
    // A non-empty code also proves that the current index is valid, so its row can be used below
    // without another check.
    if (code.isEmpty())
        return;
    const int row = DBGridEh1->view()->currentIndex().row();
    const QString name = table().value(row, QStringLiteral("MC")).toString().trimmed();
    // The application's, not the list's: the analysis is the partner's, whatever the list does next.
    QWidget* owner = dm_.MainForm.data();
    // The pointer deletes the analysis once exec returns. Qt then removes it from its owner's
    // children, so it is not deleted twice.
    std::unique_ptr<TFormJS30x> w;
    switch (which) {
    case 1: w.reset(TFormJS301::ShowData(owner, dm_, code, name)); break;
    case 2: w.reset(TFormJS302::ShowData(owner, dm_, code, name)); break;
    case 3: w.reset(TFormJS303::ShowData(owner, dm_, code, name)); break;
    default: w.reset(TFormJS304::ShowData(owner, dm_, code, name)); break;
    }
    w->exec();
}

void TFormJS103::DBGridEh1DblClick(int row)
{
    if (row < 0 || row >= table().count())
        return;
    const QString code = table().value(row, QStringLiteral("BM")).toString().trimmed();
    if (code.isEmpty())
        return;
    TFormJS106::OpenForPartner(dm_, code, table().value(row, QStringLiteral("MC")).toString().trimmed());
}

QColor TFormJS103::DBGridEh1GetCellParams(int row, const QString& field) const
{
    // Colour applies only under 全部, where partners of either sign can stand together. The row is
    // checked against page_ because the balance is read from there as a number, not from the
    // displayed text.
    if (field != QLatin1String("HJYE") || !RB20->isChecked() || row < 0 || row >= page_.count())
        return {};
    return page_.value(row, QStringLiteral("WLYE")).toDouble() < 0 ? QColor(255, 0, 0) : QColor();
}

void TFormJS103::keyPressEvent(QKeyEvent* event)
{
    // Escape is handled here and not passed on to the base class.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    TFilterReportForm::keyPressEvent(event);
}

void TFormJS103::closeEvent(QCloseEvent* event)
{
    // Stores the size in use, not the text in the box, under the key the constructor reads at the
    // next opening. Without an ini file nothing is kept.
    if (dm_.IniDefault)
        dm_.IniDefault->WriteInteger(kSection, QStringLiteral("PageSize"), PageSize);
    TFilterReportForm::closeEvent(event);
}
