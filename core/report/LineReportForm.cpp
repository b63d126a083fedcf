/*
 * Builds a report window out of a declaration and turns the state of its boxes into one run. The
 * constructor makes just the controls the declaration asks for, so a null box pointer later means
 * "this report has no such filter". finishLineReport() then completes the creation and picks the
 * default grouping. checkFilters() vets the choices, and summarise() gathers scope, conditions and
 * filters and has RunLineReport fill the table. Changing the grouping empties and retitles that
 * same table, while a ranking click reorders the rows it already holds.
 */
#include "report/LineReportForm.h"

#include "base/Prompter.h"
#include "db/Db.h"
#include "docs/DocumentHelpers.h"
#include "lists/Pickers.h"
#include "lists/QueryConditionsForm.h"
#include "session/DMForm.h"
#include "ui/DataGrid.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTableView>

namespace {
// The code that means "no restriction"; it is both compared with the boxes' data and handed on as
// a filter value.
const QString kAll = QStringLiteral("%");

// autoDefault is off so that Enter pressed in a filter box of a dialog does not trigger a tool
// button.
QPushButton* toolButton(QWidget* parent, const QString& caption, const char* name)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setFlat(true);
    b->setAutoDefault(false);
    return b;
}
}  // namespace

TLineReportForm::TLineReportForm(QWidget* owner, TFormDM& dm, const report::LineReportDeclaration& declaration)
    : TLineReportForm(owner, dm, declaration, Finish::Now)
{
}

// The base is built from the parameter, not from decl_, because bases are initialised before
// members. With Finish::Later the subclass must call finishLineReport() itself, once its own boxes
// exist.
TLineReportForm::TLineReportForm(QWidget* owner, TFormDM& dm, const report::LineReportDeclaration& declaration,
                                 Finish finish)
    : TFilterReportForm(owner, dm, declaration.objectName, declaration.caption,
                        {declaration.printKey, FilterReportOptions::Period::Range, true, declaration.departmentLabel}),
      decl_(declaration), categories_(dm.MainConnection), levels_(dm.MainConnection)
{
    if (decl_.summary()) {
        tbChart = toolButton(this, QStringLiteral("图表[&C]"), "tbChart");
        frame->addButton(tbChart, tbDC);
        connect(tbChart, &QPushButton::clicked, this, &TLineReportForm::tbChartClick);
    }
    if (!decl_.conditionSet.isEmpty()) {
        tbTJ = toolButton(this, QStringLiteral("条件[&T]"), "tbTJ");
        frame->addButton(tbTJ, tbDC);
        connect(tbTJ, &QPushButton::clicked, this, &TLineReportForm::tbTJClick);
    }

    // A window has either the grouping box or the detail's boxes, never both; the other methods
    // test ComboBox1 for null to tell a summary from a detail.
    if (decl_.summary()) {
        ComboBox1 = new QComboBox(this);
        ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
        for (const report::LineGrouping& g : decl_.groupings)
            ComboBox1->addItem(g.choice);
        frame->addBox(QStringLiteral("汇总方式："), ComboBox1);
    } else {
        if (decl_.categoryBox) {
            DBLookupComboboxEh_LB = new QComboBox(this);
            DBLookupComboboxEh_LB->setObjectName(QStringLiteral("DBLookupComboboxEh_LB"));
            // Ordering by BM puts a category ahead of the codes that extend it, as an indented
            // tree needs.
            IndentTreeLookup(categories_, QStringLiteral("select * from BM_YPLB where QY_FLAG='T' order by BM"),
                             QStringLiteral("ALL"));
            FillLookupBox(DBLookupComboboxEh_LB, categories_, QStringLiteral("BM"), QStringLiteral("MC"));
            // findData gives -1 when "%" is not listed; max turns that into the first entry
            // instead of an empty selection.
            DBLookupComboboxEh_LB->setCurrentIndex(std::max(0, DBLookupComboboxEh_LB->findData(kAll)));
            frame->addBox(QStringLiteral("药品类别："), DBLookupComboboxEh_LB);
        }
        if (decl_.classBox) {
            ComboBox_YXFL = new QComboBox(this);
            ComboBox_YXFL->setObjectName(QStringLiteral("ComboBox_YXFL"));
            FillClassComboForFilter(dm, ComboBox_YXFL, QStringLiteral("药品营销分类"));
            frame->addBox(QStringLiteral("营销分类："), ComboBox_YXFL);
        }
        if (decl_.memberLevelBox) {
            DBLookupComboboxEh_HYJB = new QComboBox(this);
            DBLookupComboboxEh_HYJB->setObjectName(QStringLiteral("DBLookupComboboxEh_HYJB"));
            LoadMemberLevelLookup(levels_, QStringLiteral("ALL"));
            FillLookupBox(DBLookupComboboxEh_HYJB, levels_, QStringLiteral("BM"), QStringLiteral("MC"));
            DBLookupComboboxEh_HYJB->setCurrentIndex(std::max(0, DBLookupComboboxEh_HYJB->findData(kAll)));
            frame->addBox(QStringLiteral("会员级别："), DBLookupComboboxEh_HYJB);
        }
        if (decl_.manufacturerBox)
            addManufacturerBox();
        DBGridEh1->view()->setToolTip(QStringLiteral("双击－显示药品图例(片)"));
        // The totals row stands for no medicine, so it is skipped before its code is read.
        connect(DBGridEh1->view(), &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
            if (table().isTotalsRow(index.row()))
                return;
            const QString code = table().value(index.row(), QStringLiteral("YPBM")).toString();
            if (!code.isEmpty())
                ShowDrugPicture(this, code, QString());
        });
    }
    // Rankings do not depend on the kind of report: a summary and a detail can both have them.
    if (!decl_.rankings.isEmpty()) {
        RadioGroup1 = new QGroupBox(QStringLiteral("排行榜类型"), this);
        RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
        auto* grid = new QGridLayout(RadioGroup1);
        rankButtons_ = new QButtonGroup(RadioGroup1);
        QStringList choices;
        for (const report::LineRanking& r : decl_.rankings)
            choices << r.choice;
        choices << QStringLiteral("不使用排行榜功能");
        // Three columns where the list is long, as the detail shows it.
        const int columns = choices.size() > 4 ? 3 : int(choices.size());
        // The button id is the index into decl_.rankings, which rankingField() relies on. With
        // four rankings there are five choices, hence three columns, and i = 4 lands in row 1,
        // column 1.
        for (int i = 0; i < choices.size(); ++i) {
            auto* b = new QRadioButton(choices[i], RadioGroup1);
            rankButtons_->addButton(b, i);
            grid->addWidget(b, i / columns, i % columns);
        }
        // The last button, the one without ranking, is the default. idClicked is emitted for
        // clicks only, so checking it here reorders nothing.
        rankButtons_->button(int(choices.size()) - 1)->setChecked(true);
        frame->boxes->addWidget(RadioGroup1);
        connect(rankButtons_, &QButtonGroup::idClicked, this, [this] { RadioGroup1Click(); });
    }
    // The columns are added once, here; a later change of grouping only relabels them by field.
    table().AddColumns(decl_.columnsFor(decl_.grouping(decl_.defaultGrouping)));
    frame->printOptions.PaperSize = 9;
    frame->printOptions.Orientation = 0;
    frame->printOptions.TitleAlign = 0;
    frame->printOptions.HeaderAlign = 0;
    // The values are read when the print asks for them, so they follow the boxes at that moment. A
    // name not handled here, 名称 in a detail included, yields nullopt.
    frame->printVariables = [this](const report::VariableRequest& r) -> std::optional<QVariant> {
        if (r.name == QStringLiteral("起始日期"))
            return FDateFrom;
        if (r.name == QStringLiteral("截止日期"))
            return FDateTo;
        if (r.name == QStringLiteral("名称") && decl_.summary())
            return groupingText();
        if (r.name == QStringLiteral("部门"))
            return decl_.departmentAsShown ? departmentShownText() : departmentName();
        return std::nullopt;
    };
    if (finish == Finish::Now)
        finishLineReport();
}

// The signal is connected after the default is set and ComboBox1Change() is called by hand. So it
// runs exactly once here, even when the default is already the current entry and no change would
// be signalled.
void TLineReportForm::finishLineReport()
{
    finishCreation();
    if (ComboBox1) {
        ComboBox1->setCurrentIndex(ComboBox1->findText(decl_.defaultGrouping));
        ComboBox1Change();
        connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] { ComboBox1Change(); });
    }
}

// The grouping is found by its caption, so the captions within a declaration must be distinct.
// Null for a detail.
const report::LineGrouping* TLineReportForm::currentGrouping() const
{
    return ComboBox1 ? decl_.grouping(ComboBox1->currentText()) : nullptr;
}

QString TLineReportForm::groupingText() const { return ComboBox1 ? ComboBox1->currentText() : QString(); }

// The old rows belong to the previous grouping, so they go before BM and MC get their new titles
// and visibility. Nothing is read again here.
void TLineReportForm::ComboBox1Change()
{
    table().Clear();
    if (const report::LineGrouping* g = currentGrouping()) {
        for (const ResultColumn& c : decl_.columnsFor(g))
            table().Relabel(c.field, c.title, c.shown);
        if (g->key == report::LineGrouping::Key::Month) {
            // A preset that the period box does not list leaves the period as it was.
            const int preset = ComboBox_sd->findText(decl_.monthPreset);
            if (preset >= 0) {
                ComboBox_sd->setCurrentIndex(preset);
                ComboBox_sdChange();
            }
        }
    }
    frame->showTable();
    table().ApplyTo(*DBGridEh1, dm_, frame->layoutKey);
}

// A detail has nothing to check. A summary needs a known grouping, and the one named in
// departmentNeededFor also needs a single department instead of "%".
bool TLineReportForm::checkFilters()
{
    if (!ComboBox1)
        return true;
    const report::LineGrouping* g = currentGrouping();
    if (!g) {
        MsgBox(this, decl_.noGroupingMessage, QStringLiteral("提示："), mb::Ok | mb::IconWarning);
        return false;
    }
    if (!decl_.departmentNeededFor.isEmpty() && g->choice == decl_.departmentNeededFor && departmentCode() == kAll) {
        MsgBox(this, QStringLiteral("请选择[部门]！"), QStringLiteral("提示："), mb::Ok | mb::IconWarning);
        return false;
    }
    return true;
}

void TLineReportForm::summarise(const report::ReportScope& base)
{
    report::ReportScope scope = base;
    // The conditions last confirmed in the dialog join the scope here, so they count from the next
    // run on.
    scope.extra = condition_;
    QString category = kAll;
    if (DBLookupComboboxEh_LB) {
        category = DBLookupComboboxEh_LB->currentData().toString();
        // An empty selection has no data and would give an empty code; it is read as "all".
        if (category.isEmpty())
            category = kAll;
    }
    const report::LineGrouping* g = currentGrouping();
    const QString title = decl_.titleWithGrouping && g ? windowTitle() + QStringLiteral("-") + g->choice : QString();
    frame->printOptions.Title = title;
    frame->exportTitle = title;
    // The first ten characters are the day: "2024-03-01 00:00:00" prints as "2024-03-01".
    frame->printOptions.PageHeader = decl_.pageHeaderLabel +
                                     (decl_.pageHeaderDays ? FDateFrom.left(10) + QStringLiteral("至") + FDateTo.left(10)
                                                           : FDateFrom + QStringLiteral("至") + FDateTo);
    report::LineReportFilters filters;
    filters.category = category;
    if (DBLookupComboboxEh_HYJB) {
        filters.memberLevel = DBLookupComboboxEh_HYJB->currentData().toString();
        if (filters.memberLevel.isEmpty())
            filters.memberLevel = kAll;
    }
    // Entry 0 and "nothing selected" (-1) both leave the class unfiltered.
    if (ComboBox_YXFL && ComboBox_YXFL->currentIndex() > 0)
        filters.marketingClass = ComboBox_YXFL->currentText();
    // The filter is the resolved name in the label, not the typed text; a code that was never
    // resolved does not narrow the report.
    if (stSCCJ)
        filters.manufacturer = stSCCJ->text();
    filters.ranking = rankingField();
    // Called last, so a subclass sees the declared filters filled in and can add to them or
    // replace them.
    addFilters(filters);
    report::RunLineReport(dm_, decl_, g, scope, filters, table());
}

QString TLineReportForm::rankingField() const
{
    if (!rankButtons_)
        return {};
    const int id = rankButtons_->checkedId();
    // The button without ranking has the id rankings.size(): with two rankings, ids 0 and 1 give a
    // field and id 2 gives the empty string, which means order by key.
    return id >= 0 && id < decl_.rankings.size() ? decl_.rankings[id].field : QString();
}

void TLineReportForm::RadioGroup1Click()
{
    report::ApplyRanking(decl_, rankingField(), table());
    frame->showTable();
    table().ApplyTo(*DBGridEh1, dm_, frame->layoutKey);
}

void TLineReportForm::addManufacturerBox()
{
    Edit_SCCJ = new QLineEdit(this);
    Edit_SCCJ->setObjectName(QStringLiteral("Edit_SCCJ"));
    btChoiceSCCJ = new QPushButton(QStringLiteral("..."), this);
    btChoiceSCCJ->setObjectName(QStringLiteral("btChoiceSCCJ"));
    btChoiceSCCJ->setAutoDefault(false);
    btChoiceSCCJ->setFixedWidth(24);
    stSCCJ = new QLabel(this);
    stSCCJ->setObjectName(QStringLiteral("stSCCJ"));
    stSCCJ->setFrameShape(QFrame::Panel);
    stSCCJ->setFrameShadow(QFrame::Sunken);
    stSCCJ->setMinimumWidth(160);
    frame->addBox(QStringLiteral("生产厂家："), Edit_SCCJ);
    frame->boxes->addWidget(btChoiceSCCJ);
    frame->boxes->addWidget(stSCCJ);
    // Any edit leaves the filter off until a manufacturer is chosen again.
    connect(Edit_SCCJ, &QLineEdit::textEdited, stSCCJ, &QLabel::clear);
    callOnEveryExit(Edit_SCCJ, [this] { Edit_SCCJExit(); });
    connect(btChoiceSCCJ, &QPushButton::clicked, this, [this] {
        QString code, name;
        if (!PickManufacturer(code, name, QString()))
            return;
        // setText does not emit textEdited, so filling in the code does not clear the name label.
        Edit_SCCJ->setText(code.trimmed());
        stSCCJ->setText(name.trimmed());
    });
}

// Resolves the typed text to one manufacturer and shows its name, which switches the filter on. If
// nothing is found or the picker is cancelled, the label stays as it is: empty after an edit,
// since typing cleared it.
void TLineReportForm::Edit_SCCJExit()
{
    const QString typed = Edit_SCCJ->text().trimmed();
    if (typed.isEmpty())
        return;
    db::Connection& c = dm_.MainConnection;
    const db::TextCondition jp = db::MatchText(c.dialect(), db::Name("JP"), QStringLiteral("jp"), typed);
    // The text is tried as an exact code and as initials in one statement, so it can match several
    // rows even when it is a valid code.
    db::Query q(c, QStringLiteral("select BM, MC from BM_SCCJ where BM=:bm or ") + jp.sql + QStringLiteral(" order by BM"));
    q.bind(QStringLiteral("bm"), typed);
    q.bind(jp.param, jp.value);
    q.exec();
    QList<QPair<QString, QString>> found;
    while (q.next())
        found.append({q.value(0).toString(), q.value(1).toString()});
    if (found.isEmpty()) {
        MsgBox(this, QStringLiteral("无符合条件的生产厂家！"), QStringLiteral("提示："), mb::Ok | mb::IconWarning);
        return;
    }
    QString code = found.first().first, name = found.first().second;
    // The picker opens only for several matches; a single one is taken without asking.
    if (found.size() > 1 && !PickManufacturer(code, name, typed))
        return;
    Edit_SCCJ->setText(code.trimmed());
    stSCCJ->setText(name.trimmed());
}

void TLineReportForm::tbChartClick()
{
    // The totals label sits in MC, or in BM for a dated grouping, so both columns are tested to
    // keep the total out of the chart.
    frame->ShowChart(decl_.chartTitle, QStringLiteral("MC"), decl_.chartField, QStringLiteral("BM<>'合计' and MC<>'合计'"));
}

void TLineReportForm::tbTJClick()
{
    TFormCX_TJ d(dm_, dm_.MainConnection, qApp->activeWindow(), decl_.conditionSet);
    // Cancelling keeps the earlier condition. Accepting only stores the new one; the rows shown
    // stay until the next run.
    if (d.exec() == QDialog::Accepted)
        condition_ = d.Condition;
}
