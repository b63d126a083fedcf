/*
 * Builds the organisation pickers on TListPicker: each constructor loads rows_ through a SELECT or
 * a lookup helper and passes it to showRows with its columns, and the base class handles the
 * choosing. Where values are rewritten here after loading, MergeChangeLog follows, so they do not
 * count as pending edits. TFormChoiceYG adds a search that narrows the loaded rows without a new
 * query. TFormChoiceDepartment replaces the single choice by ticks, which takeRow gathers on
 * confirmation.
 */
#include "ChoiceOrgForms.h"

#include "session/DMForm.h"
#include "session/Rights.h"
#include "lists/Pickers.h"
#include "CodeTable.h"
#include "ui/DataGrid.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using masterdata::ListColumn;

TFormChoiceBM::TFormChoiceBM(QWidget* owner, TFormDM& dm)
    : TListPicker(owner, QStringLiteral("<<部门>>选择窗口")), rows_(dm.MainConnection)
{
    setObjectName(QStringLiteral("FormChoiceBM"));
    LoadDepartmentLookup(dm, rows_, false, true, QString());
    // MC is indented for display, so the name handed back is taken from MZ. Without this the
    // caller would get the leading spaces too.
    nameColumn = QStringLiteral("MZ");
    showRows(rows_, {{"BM", QStringLiteral("编码"), 10}, {"MC", QStringLiteral("名称"), 50}});
}

TFormChoiceKSLB::TFormChoiceKSLB(QWidget* owner, TFormDM& dm)
    : TListPicker(owner, QStringLiteral("<<科室类别>>选择窗口")), rows_(dm.MainConnection)
{
    setObjectName(QStringLiteral("FormChoiceKSLB"));
    // MC is selected twice because the loop below overwrites it: a row with CC 2 gets 8 spaces
    // before its MC, while MZ stays as read.
    rows_.Open(QStringLiteral("SELECT BM,MC,CC,FL,MC AS MZ FROM BM_KSLB WHERE QY_FLAG=:qy ORDER BY BM"),
               {{"qy", QStringLiteral("T")}});
    // The indent shows the level; the plain name stays in MZ.
    for (int r = 0; r < rows_.count(); ++r)
        rows_.setValue(r, "MC", QString(rows_.value(r, "CC").toInt() * 4, u' ') + rows_.value(r, "MC").toString());
    // Takes the indented names over as the rows' base state; otherwise every row would stand as
    // changed.
    rows_.MergeChangeLog();
    nameColumn = QStringLiteral("MZ");
    showRows(rows_, {{"BM", QStringLiteral("编码"), 10}, {"MC", QStringLiteral("名称"), 30}});
}

TFormChoiceCK::TFormChoiceCK(QWidget* owner, TFormDM& dm, const QString& deptCode)
    : TListPicker(owner, QStringLiteral("<<仓库>>选择窗口")), rows_(dm.MainConnection)
{
    setObjectName(QStringLiteral("FormChoiceCK"));
    // The names are not altered here, so nameColumn is left as the base class has it.
    LoadWarehouseLookup(rows_, deptCode, QString());
    showRows(rows_, {{"BM", QStringLiteral("编码"), 10}, {"MC", QStringLiteral("名称"), 30}});
}

namespace {

// The position in this list doubles as the index in ComboBox_FilterItems: the constructor fills
// the box from it and filter() looks the entry up by that index. Reordering is harmless as long as
// both keep using this function.
QList<masterdata::FilterField> employeeFilters()
{
    using M = db::TextMatch;
    return {{QStringLiteral("全部"), {{"BM", M::Contains}, {"MC", M::Contains}, {"DLMC", M::Contains}}},
            {QStringLiteral("编码"), {{"BM", M::Contains}}},
            {QStringLiteral("名称"), {{"MC", M::Contains}}},
            {QStringLiteral("登录名称"), {{"DLMC", M::Contains}}}};
}

}  // namespace

TFormChoiceYG::TFormChoiceYG(QWidget* owner, TFormDM& dm, const QString& caption, const QString& deptCode,
                             const QString& searchText)
    : TListPicker(owner, QStringLiteral("<<") + caption + QStringLiteral(">>选择"), QStringLiteral("双击.回车或+ => 选中")),
      rows_(dm.MainConnection)
{
    setObjectName(QStringLiteral("FormChoiceYG"));
    QString sql = QStringLiteral("SELECT BM,MC,DLMC FROM BM_YG WHERE QY_FLAG=:qy");
    QList<QPair<QString, QVariant>> params{{"qy", QStringLiteral("T")}};
    // The restriction needs both the setting and a department code; otherwise all enabled
    // employees are read. It matches the start of BMBM, so "01" admits 01 and 0102 but not 02.
    if (dm.Settings.Limit_YG && !deptCode.isEmpty()) {
        const db::TextCondition m =
            db::MatchText(dm.MainConnection.dialect(), db::Name("BMBM"), QStringLiteral("dept"), deptCode, db::TextMatch::StartsWith);
        sql += QStringLiteral(" AND ") + m.sql;
        params.append({m.param, m.value});
    }
    // The sort clause is added last because the optional condition has to stand inside the WHERE
    // part.
    rows_.Open(sql + QStringLiteral(" ORDER BY BM"), params);

    auto* search = new QHBoxLayout;
    search->addWidget(new QLabel(QStringLiteral("查找："), this));
    ComboBox_FilterItems = new QComboBox(this);
    for (const masterdata::FilterField& f : employeeFilters())
        ComboBox_FilterItems->addItem(f.caption);
    search->addWidget(ComboBox_FilterItems);
    Edit_FilterContent = new QLineEdit(this);
    search->addWidget(Edit_FilterContent, 1);
    top()->addLayout(search);
    tbChoice->setText(QStringLiteral("选中[&O]"));
    tbExit = new QPushButton(QStringLiteral("退出[&E]"), this);
    // Keeps Enter in the search box from pressing this button, as a dialog does with its
    // auto-default buttons.
    tbExit->setAutoDefault(false);
    panel()->addWidget(tbExit);
    connect(tbExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(Edit_FilterContent, &QLineEdit::textChanged, this, &TFormChoiceYG::filter);
    // A new search field starts with an empty text. Clearing a filled box emits textChanged and so
    // runs filter(); an empty box would emit nothing, so filter() is called directly. Either way
    // it runs once.
    connect(ComboBox_FilterItems, &QComboBox::currentIndexChanged, this, [this] {
        if (Edit_FilterContent->text().isEmpty())
            filter();
        else
            Edit_FilterContent->clear();
    });
    showRows(rows_, {{"BM", QStringLiteral("编码"), 4}, {"MC", QStringLiteral("名称"), 10},
                     {"DLMC", QStringLiteral("登录名称"), 10}});
    // Comes after showRows because the change signal runs filter(), which needs the model. An
    // empty searchText changes nothing and emits no signal, so the full list stays.
    Edit_FilterContent->setText(searchText);
    Edit_FilterContent->setFocus();
}

void TFormChoiceYG::filter()
{
    const QList<masterdata::FilterField> fields = employeeFilters();
    // The index is -1 when the box has no selection; it is raised to 0, the first entry.
    masterdata::ApplyLiveFilter(rows_, fields.value(std::max(0, ComboBox_FilterItems->currentIndex())),
                                Edit_FilterContent->text());
    model()->refresh();
    // Goes to the first match, so that Enter in the search box takes it without a move to the
    // grid.
    setCurrentRow(0);
}

// Enter chooses from the search box as well as from the grid, so the user need not leave the text.
bool TFormChoiceYG::entersChoose(QObject* watched) const
{
    return watched == Edit_FilterContent || watched == DBGridEh1->view();
}

bool TFormChoiceYG::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Edit_FilterContent && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Up and Down in the search box move the grid's row, from row 4 to 3 or 5, while the focus
        // stays in the text. The key is consumed so that the edit does not act on it too.
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            setCurrentRow(currentRow() + (key == Qt::Key_Up ? -1 : 1));
            return true;
        }
    }
    return TListPicker::eventFilter(watched, event);
}

TFormChoiceDepartment::TFormChoiceDepartment(QWidget* owner, TFormDM& dm, const QString& chosenCodes)
    : TListPicker(owner, QStringLiteral("<<部门>>选择"), QString()), rows_(dm.MainConnection)
{
    setObjectName(QStringLiteral("FormChoiceDepartment"));
    // In SQL a null LX does not satisfy LX<>:clinic either, so such rows are not listed.
    QString sql = QStringLiteral("SELECT BM,MC,XZ FROM BM_BM WHERE QY_FLAG=:qy AND LX<>:clinic");
    QList<QPair<QString, QVariant>> params{{"qy", QStringLiteral("T")}, {"clinic", QStringLiteral("科室")}};
    // The condition brings its own leading "and", so it can be appended straight to the WHERE
    // clause; its parameters must be passed along with it.
    const SqlFilter permitted = GetDepartmentFilterSql(dm, db::Name("BM"), QStringLiteral("and"));
    rows_.Open(sql + permitted.sql + QStringLiteral(" ORDER BY BM"), params + permitted.params);
    // Whole codes: "0101" in the text ticks 0101, not 01.
    QStringList given;
    // Blank pieces are dropped and spaces trimmed: "0101, ,02" gives 0101 and 02.
    for (const QString& code : chosenCodes.split(u','))
        if (!code.trimmed().isEmpty())
            given << code.trimmed();
    // XZ is overwritten in every row, so the value read from the table has no effect on the ticks.
    // A given code that is not among the rows ticks nothing and is therefore missing from the
    // result.
    for (int r = 0; r < rows_.count(); ++r)
        rows_.setValue(r, "XZ", given.contains(rows_.value(r, "BM").toString()) ? QStringLiteral("T") : QStringLiteral("F"));
    rows_.MergeChangeLog();
    plusChooses = false;
    lbHint->hide();
    tbChoice->setText(QStringLiteral("确定[&O]"));
    tbExit = new QPushButton(QStringLiteral("退出[&E]"), this);
    tbExit->setAutoDefault(false);
    panel()->addWidget(tbExit);
    connect(tbExit, &QPushButton::clicked, this, &QDialog::reject);
    showRows(rows_, {{"BM", QStringLiteral("编码"), 10}, {"MC", QStringLiteral("名称"), 30}, {"XZ", QStringLiteral("选择"), 4}});
    // Follows showRows, which brings the XZ column into the grid.
    setCheckColumn(QStringLiteral("XZ"));
}

// The row argument is ignored, since the ticks decide. Codes are gathered in list order, which is
// BM order: ticking 03 and then 01 gives "01,03". With no tick, ChosenCodes keeps its former
// value.
bool TFormChoiceDepartment::takeRow(int)
{
    QStringList ticked;
    for (int r = 0; r < rows_.count(); ++r)
        if (rows_.value(r, "XZ").toString() == QLatin1String("T"))
            ticked << rows_.value(r, "BM").toString();
    if (ticked.isEmpty())
        return false;
    ChosenCodes = ticked.join(u',');
    return true;
}
