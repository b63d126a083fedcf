/*
 * Shows a supplier list on the left and the purchase, sales and stock summary of the chosen
 * supplier on the right. A run passes through checkFilters, which stores the supplier, and
 * summarise, which builds the request and fills the table. The ranking buttons and the check box
 * then work on the loaded rows without another query. Both end in CheckBox1Click, which sets the
 * row filter and redraws the grid.
 */
#include "XS104Form.h"

#include "base/Prompter.h"
#include "db/Db.h"
#include "lists/ListPaging.h"
#include "report/Ranking.h"
#include "report/ReportForm.h"
#include "session/DMForm.h"
#include "ui/DataGrid.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

namespace sales {

namespace {
const QString kCaption = QStringLiteral("供货商销售分析表");
// The position in this list is also the id of the radio button, and the second text is the field
// passed on as the ranking, so caption and field must stay paired.
const QList<QPair<QString, QString>> kRankings{{QStringLiteral("销售数量排行榜"), QStringLiteral("XSSL")},
                                               {QStringLiteral("销售金额排行榜"), QStringLiteral("XSJE")},
                                               {QStringLiteral("销售毛利排行榜"), QStringLiteral("XSML")},
                                               {QStringLiteral("库存数量排行榜"), QStringLiteral("KCSL")},
                                               {QStringLiteral("库存金额排行榜"), QStringLiteral("KCJE")}};

// The same rule as the row filter in CheckBox1Click, null counting as not sold. The two have to
// change together, or ranks would go to rows that are hidden.
bool sold(const ResultTable& t, int row)
{
    const QVariant v = t.value(row, QStringLiteral("XSSL"));
    return !v.isNull() && v.toDouble() > 0;
}
}  // namespace

TFormXS104::TFormXS104(QWidget* owner, TFormDM& dm)
    : TFilterReportForm(owner, dm, QStringLiteral("FormXS104"), kCaption,
                        {QStringLiteral("XS104"), FilterReportOptions::Period::Range, true, QStringLiteral("部    门：")}),
      suppliers_(dm.MainConnection)
{
    // The period starts on 1 January of the end date's year: an end of 20 May 2024 gives 1 January
    // 2024.
    DateTimePicker1->setDate(QDate(DateTimePicker2->date().year(), 1, 1));

    DBLookupComboBox_JSFS = new QComboBox(this);
    DBLookupComboBox_JSFS->setObjectName(QStringLiteral("DBLookupComboBox_JSFS"));
    DBLookupComboBox_JSFS->setMaxVisibleItems(20);
    // The item data "%" is the value ReadSupplierSales takes as any settlement method.
    DBLookupComboBox_JSFS->addItem(QStringLiteral("全部"), QStringLiteral("%"));
    {
        db::Query q(dm.MainConnection, QStringLiteral("select BM, MC from BM_JSFS where QY_FLAG='T' order by BM"));
        q.exec();
        while (q.next())
            DBLookupComboBox_JSFS->addItem(q.value(1).toString(), q.value(0).toString());
    }
    frame->addBox(QStringLiteral("结算方式："), DBLookupComboBox_JSFS);

    RadioGroup1 = new QGroupBox(QStringLiteral("排行榜类型"), this);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    auto* grid = new QGridLayout(RadioGroup1);
    rankButtons_ = new QButtonGroup(RadioGroup1);
    // Runs one step past the list to add the button for no ranking: ids 0 to 4 are rankings and 5
    // is none. Two buttons go on a row, so id 3 sits in row 1, column 1.
    for (int i = 0; i <= kRankings.size(); ++i) {
        auto* b = new QRadioButton(i < kRankings.size() ? kRankings[i].first : QStringLiteral("不使用排行榜功能"), RadioGroup1);
        rankButtons_->addButton(b, i);
        grid->addWidget(b, i / 2, i % 2);
    }
    rankButtons_->button(int(kRankings.size()))->setChecked(true);
    frame->boxes->addWidget(RadioGroup1);
    // idClicked reports clicks by the user, so the default set just above does not start a ranking
    // on a table that has no columns yet.
    connect(rankButtons_, &QButtonGroup::idClicked, this, [this] { RadioGroup1Click(); });
    CheckBox1 = new QCheckBox(QStringLiteral("不显示销售数量零的药品"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    frame->boxes->addWidget(CheckBox1);
    connect(CheckBox1, &QCheckBox::clicked, this, [this] { CheckBox1Click(); });

    // The supplier list at the left, its filter above it.
    auto* left = new QWidget(this);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    auto* filter = new QHBoxLayout;
    ComboBox_FilterItems = new QComboBox(left);
    ComboBox_FilterItems->setObjectName(QStringLiteral("ComboBox_FilterItems"));
    Edit_FilterContent = new QLineEdit(left);
    Edit_FilterContent->setObjectName(QStringLiteral("Edit_FilterContent"));
    filter->addWidget(new QLabel(QStringLiteral("过    滤："), left));
    filter->addWidget(ComboBox_FilterItems);
    filter->addWidget(Edit_FilterContent);
    leftLayout->addLayout(filter);
    DBGridEh_Left = new DataGrid(left);
    DBGridEh_Left->setObjectName(QStringLiteral("DBGridEh_Left"));
    DBGridEh_Left->view()->setToolTip(QStringLiteral("双击汇总"));
    DBGridEh_Left->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh_Left->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    leftLayout->addWidget(DBGridEh_Left);
    auto* split = new QSplitter(this);
    // The frame leaves the window's layout before the splitter takes it over as a child; the
    // splitter then takes its place in the layout.
    layout()->removeWidget(frame);
    split->addWidget(left);
    split->addWidget(frame);
    // The right side takes the extra width when the window grows.
    split->setStretchFactor(1, 1);
    layout()->addWidget(split);

    FillPartnerSearchFields(ComboBox_FilterItems, 1);
    // The search fields must be filled before this call, which reads the chosen one, and the rows
    // are opened before the model and the grid columns are set up over them.
    Edit_FilterContentChange();
    supplierModel_ = std::make_unique<RowSetModel>(suppliers_);
    DBGridEh_Left->setModel(supplierModel_.get());
    // The supplier rows may bring many fields; only code and name are shown. Names are compared
    // without regard to case, and the changes reach the view through applyColumns.
    for (GridColumn& c : DBGridEh_Left->columns()) {
        c.visible = c.field.compare(QStringLiteral("BM"), Qt::CaseInsensitive) == 0 ||
                    c.field.compare(QStringLiteral("MC"), Qt::CaseInsensitive) == 0;
        if (c.field.compare(QStringLiteral("BM"), Qt::CaseInsensitive) == 0)
            c.title = QStringLiteral("编码");
        if (c.field.compare(QStringLiteral("MC"), Qt::CaseInsensitive) == 0)
            c.title = QStringLiteral("名称");
    }
    DBGridEh_Left->applyColumns();
    // Clearing the text fires textChanged and so reloads the list, but only if there was text to
    // clear.
    connect(ComboBox_FilterItems, &QComboBox::currentIndexChanged, this, [this] { Edit_FilterContent->clear(); });
    // The model reads suppliers_ directly, so it has to be refreshed after each reload.
    connect(Edit_FilterContent, &QLineEdit::textChanged, this, [this] {
        Edit_FilterContentChange();
        supplierModel_->refresh();
    });
    connect(DBGridEh_Left->view(), &QTableView::doubleClicked, this, [this] { Run(); });

    table().AddColumns(SupplierSalesColumns());
    frame->printOptions.PaperSize = 9;
    frame->printOptions.Orientation = 1;
    frame->printOptions.TitleAlign = 1;
    frame->printOptions.HeaderAlign = 0;
    frame->printOptions.Title = kCaption;
    frame->exportTitle = kCaption;
    // Supplies values for print variables by name. The supplier is the one stored by checkFilters,
    // so a printout names the supplier last accepted for a run even if another row has been
    // selected since. An unknown name yields no value.
    frame->printVariables = [this](const report::VariableRequest& r) -> std::optional<QVariant> {
        if (r.name == QStringLiteral("起始日期"))
            return FDateFrom;
        if (r.name == QStringLiteral("截止日期"))
            return FDateTo;
        if (r.name == QStringLiteral("供货商"))
            return supplierName_;
        if (r.name == QStringLiteral("部门"))
            return departmentName();
        return std::nullopt;
    };
    finishCreation();
}

TFormXS104::~TFormXS104()
{
    // The list's grid goes before its model and rows.
    delete DBGridEh_Left;
}

void TFormXS104::Edit_FilterContentChange()
{
    OpenPartnersFiltered(suppliers_, ComboBox_FilterItems->currentText(), Edit_FilterContent->text(), 1);
}

// Falls back to the first supplier when no row is current or the index is past the end of a
// shortened list; -1 means the list is empty.
int TFormXS104::currentSupplierRow() const
{
    const int row = DBGridEh_Left->view()->currentIndex().row();
    return row >= 0 && row < suppliers_.count() ? row : (suppliers_.count() > 0 ? 0 : -1);
}

// Stores code and name together, so the summary and the printed supplier belong to the same
// choice. With an empty list or a blank code it tells the user and returns false, leaving the
// earlier choice untouched.
bool TFormXS104::checkFilters()
{
    const int row = currentSupplierRow();
    const QString code = row >= 0 ? suppliers_.value(row, QStringLiteral("BM")).toString() : QString();
    if (code.isEmpty()) {
        MsgBox(this, QStringLiteral("请选择供货商！"), QStringLiteral("提示："), mb::Ok);
        return false;
    }
    supplierCode_ = code;
    supplierName_ = suppliers_.value(row, QStringLiteral("MC")).toString();
    return true;
}

// Id 5, the button for no ranking, and -1, no button checked, both give an empty field, which
// means order by medicine code.
QString TFormXS104::rankingField() const
{
    const int id = rankButtons_->checkedId();
    return id >= 0 && id < kRankings.size() ? kRankings[id].second : QString();
}

// Relies on checkFilters having stored the supplier. The old row filter is removed before the
// table is refilled, and CheckBox1Click at the end applies it to the new rows and shows them.
void TFormXS104::summarise(const report::ReportScope& scope)
{
    table().rows().ClearFilter();
    SupplierSalesRequest r;
    r.scope = scope;
    r.supplier = supplierCode_;
    r.method = DBLookupComboBox_JSFS->currentData().toString();
    r.ranking = rankingField();
    frame->printOptions.PageHeader = QStringLiteral("销售日期:") + FDateFrom + QStringLiteral("至") + FDateTo;
    ReadSupplierSales(dm_, r, table());
    CheckBox1Click();
}

// Reorders the rows already loaded. The filter is lifted first so that the whole table is ordered,
// and with the check box set the sold test is passed along, so that the ranking follows the rows
// that will be shown. The last call restores the filter and redraws.
void TFormXS104::RadioGroup1Click()
{
    const bool filtered = CheckBox1->isChecked();
    table().rows().ClearFilter();
    const QString field = rankingField();
    if (field.isEmpty())
        report::OrderBy(table(), QStringLiteral("YPBM"));
    else if (filtered)
        report::RankBy(table(), field, sold);
    else
        report::RankBy(table(), field);
    CheckBox1Click();
}

// Clears the filter first, so unticking the box brings the hidden rows back. A medicine whose
// returns equal or exceed its sales, for example 5 sold and 5 returned, is hidden as well as one
// without sales.
void TFormXS104::CheckBox1Click()
{
    table().rows().ClearFilter();
    if (CheckBox1->isChecked()) {
        table().rows().SetFilter([](const RowSet& rows, int row) {
            const QVariant v = rows.value(row, QStringLiteral("XSSL"));
            return !v.isNull() && v.toDouble() > 0;
        }, false);
    }
    frame->showTable();
    table().ApplyTo(*DBGridEh1, dm_, frame->layoutKey);
}

}  // namespace sales
