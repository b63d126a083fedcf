/*
 * Lists the documents of one source and lets the user take one, leaving its ID in ChosenID and the
 * mark in CopyMark. Rows come either from tbHZClick, which uses all the filters, or from
 * Edit1Exit, which uses the typed number alone; both end in showList. Editing the number calls
 * closeList, and takeRow refuses a choice until one of the two loads has opened the list again.
 * listOpen_ and the filter on rows_ carry that state and have to change together.
 */
#include "CX_CKDJForm.h"

#include "session/DMForm.h"
#include "base/DateHelpers.h"
#include "lists/Pickers.h"
#include "ui/DataGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kPublic = QStringLiteral("Public");
const QString kLimitPartner = QStringLiteral("LIMIT_WLDW");

// Tool buttons take no focus: a click leaves the number box as it is, so choosing right after
// typing a number finds the list still closed.
QPushButton* toolButton(const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setFocusPolicy(Qt::NoFocus);
    // Push buttons in a QDialog are auto-default, so Enter in the number box could otherwise press
    // one of them.
    b->setAutoDefault(false);
    return b;
}

}  // namespace

TFormCX_CKDJ::TFormCX_CKDJ(QWidget* owner, TFormDM& dm, const RefPickRequest& request)
    : TListPicker(owner, QStringLiteral("参考单据 - ") + RefSourceOf(request.source).kindName, QString()),
      dm_(dm), query_(dm, request), rows_(dm.MainConnection), depts_(dm.MainConnection)
{
    setObjectName(QStringLiteral("FormCX_CKDJ"));
    plusChooses = false;
    lbHint->hide();
    DBGridEh1->setToolTip(QStringLiteral("Ctrl+Enter 或 双击 选中"));

    Panel1 = new QWidget(this);
    auto* p1 = new QHBoxLayout(Panel1);
    p1->setContentsMargins(0, 0, 0, 0);
    p1->addWidget(new QLabel(QStringLiteral("单据编号："), Panel1));
    Edit1 = new QLineEdit(Panel1);
    Edit1->setToolTip(QStringLiteral("输入单据编号后，系统仅以单据编号为查询条件"));
    p1->addWidget(Edit1, 1);
    CheckBox1 = new QCheckBox(QStringLiteral("限制往来单位"), Panel1);
    p1->addWidget(CheckBox1);
    CheckBox2 = new QCheckBox(QStringLiteral("仅显示未引用单据"), Panel1);
    p1->addWidget(CheckBox2);
    top()->addWidget(Panel1);

    Panel2 = new QWidget(this);
    auto* p2 = new QHBoxLayout(Panel2);
    p2->setContentsMargins(0, 0, 0, 0);
    p2->addWidget(new QLabel(QStringLiteral("日期范围："), Panel2));
    DateTimePicker1 = DateHelpers::NewDateBox(Panel2);
    p2->addWidget(DateTimePicker1);
    p2->addWidget(new QLabel(QStringLiteral("至"), Panel2));
    DateTimePicker2 = DateHelpers::NewDateBox(Panel2);
    p2->addWidget(DateTimePicker2);
    ComboBox_sd = new QComboBox(Panel2);
    p2->addWidget(ComboBox_sd);
    lbBM = new QLabel(QStringLiteral("部    门："), Panel2);
    p2->addWidget(lbBM);
    DBLookupComboboxEh_BM = new QComboBox(Panel2);
    p2->addWidget(DBLookupComboboxEh_BM, 1);
    tbHZ = toolButton(QStringLiteral("汇总[&H]"), Panel2);
    p2->addWidget(tbHZ);
    // tbChoice belongs to the base picker: it leaves the base's layout before it gets its new
    // parent, and then needs the no-focus policy that toolButton gives the other buttons.
    panel()->removeWidget(tbChoice);
    tbChoice->setParent(Panel2);
    tbChoice->setText(QStringLiteral("选中[&O]"));
    tbChoice->setFocusPolicy(Qt::NoFocus);
    p2->addWidget(tbChoice);
    tbExit = toolButton(QStringLiteral("退出[&E]"), Panel2);
    p2->addWidget(tbExit);
    top()->addWidget(Panel2);

    // The departments the operator may see, "全部" first; the given one, else all of them.
    LoadDepartmentLookup(dm_, depts_, true, true, QStringLiteral("ALL"));
    FillLookupBox(DBLookupComboboxEh_BM, depts_, QStringLiteral("BM"), QStringLiteral("MC"));
    // An empty or unlisted department gives -1, and the next line then falls back to the "%"
    // entry, all departments. A given "05" that the operator may not see is therefore not an
    // error, it just selects "%".
    const int given = request.deptCode.isEmpty() ? -1 : DBLookupComboboxEh_BM->findData(request.deptCode);
    DBLookupComboboxEh_BM->setCurrentIndex(given >= 0 ? given : DBLookupComboboxEh_BM->findData(QStringLiteral("%")));
    if (query_.source().deptColumn == db::Name("DCBMBM"))
        lbBM->setText(QStringLiteral("调出部门："));

    DateHelpers::FillDatePresets(ComboBox_sd);
    const QDate today = dm_.SessionDate.isValid() ? dm_.SessionDate : dm_.GetServerNow().date();
    DateTimePicker1->setDate(today);
    DateTimePicker2->setDate(today);

    const bool unreferenced = request.mode == RefPickMode::Unreferenced;
    CheckBox2->setVisible(unreferenced);
    // Set even where the box is hidden, because tbHZClick and takeRow read its state in every
    // mode.
    CheckBox2->setChecked(unreferenced);
    // Without a partner the box stays hidden and unticked, so limitPartner is false in each load.
    if (request.partnerCode.isEmpty()) {
        CheckBox1->hide();
    } else {
        CheckBox1->setChecked(dm_.IniDefault && dm_.IniDefault->ReadBool(kPublic, kLimitPartner, false));
    }
    // Hiding does not switch the values off: both dates stay at today and a tick read from the ini
    // still goes into the conditions. tbChoice sits in Panel2 and disappears with it, which leaves
    // Ctrl+Enter and the double click.
    if (request.mode == RefPickMode::TodayOnly) {
        CheckBox1->hide();
        Panel2->hide();
    }

    connect(tbHZ, &QPushButton::clicked, this, &TFormCX_CKDJ::tbHZClick);
    connect(tbExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(Edit1, &QLineEdit::textChanged, this, &TFormCX_CKDJ::closeList);
    // Connected after FillDatePresets, since filling a combo box changes its index and would
    // already run the preset.
    connect(ComboBox_sd, &QComboBox::currentIndexChanged, this, &TFormCX_CKDJ::ComboBox_sdChange);

    // Loads the rows before showRows puts them into the grid; showList copes with there being no
    // model yet.
    tbHZClick();
    QList<masterdata::ListColumn> shown;
    for (const RefColumn& c : query_.columns())
        if (c.visible)
            shown.append({c.field, c.title.isEmpty() ? c.field : c.title, c.width});
    showRows(rows_, shown);
    // ListColumn is given no decimals above, so they are set on the grid's own columns afterwards.
    // Columns not shown have no index there, and negative decimals mean the grid's setting stays.
    for (const RefColumn& c : query_.columns()) {
        const int i = DBGridEh1->columnOf(c.field);
        if (i >= 0 && c.decimals >= 0)
            DBGridEh1->columns()[i].decimals = c.decimals;
    }
    DBGridEh1->applyColumns();
}

// With no entry selected currentData() is an invalid variant, whose text is empty, so this case
// also ends as "%".
QString TFormCX_CKDJ::chosenDept() const
{
    const QString code = DBLookupComboboxEh_BM->currentData().toString();
    return code.isEmpty() ? QStringLiteral("%") : code;
}

// Hides the rows behind a filter that rejects each of them instead of discarding them. Without
// columns nothing has been loaded yet and there is nothing to filter.
void TFormCX_CKDJ::closeList()
{
    listOpen_ = false;
    if (rows_.columns().isEmpty())
        return;
    rows_.SetFilter([](const RowSet&, int) { return false; });
    if (model())
        model()->refresh();
}

void TFormCX_CKDJ::showList()
{
    listOpen_ = true;
    if (!model())
        return;
    model()->refresh();
    DBGridEh1->applyColumns();
    setCurrentRow(0);
}

void TFormCX_CKDJ::tbHZClick()
{
    // Has to come first: clearing a filled box emits textChanged, which runs closeList. Done after
    // the load, it would close the list just opened.
    Edit1->clear();
    RefListConditions k;
    k.dept = chosenDept();
    k.limitPartner = CheckBox1->isChecked();
    k.unreferencedOnly = CheckBox2->isChecked();
    k.from = DateTimePicker1->date();
    k.to = DateTimePicker2->date();
    rows_.ClearFilter();
    query_.OpenList(rows_, k);
    showList();
}

// Days, department and both boxes are not passed on, so a typed number is found whatever they say.
// A box holding only spaces counts as empty: typing them has closed the list, and it stays closed
// until the next load.
void TFormCX_CKDJ::Edit1Exit()
{
    const QString number = Edit1->text().trimmed();
    if (number.isEmpty())
        return;
    // Removes the reject-all filter that closeList set while the number was being typed.
    rows_.ClearFilter();
    query_.OpenNumber(rows_, number);
    showList();
}

// Only moves the two dates; the list keeps its rows until tbHZ is pressed.
void TFormCX_CKDJ::ComboBox_sdChange()
{
    const QDate session = dm_.SessionDate.isValid() ? dm_.SessionDate : QDate::currentDate();
    DateHelpers::GetPresetDateRange(ComboBox_sd->currentText(), session, DateTimePicker1, DateTimePicker2);
}

bool TFormCX_CKDJ::takeRow(int row)
{
    // A closed list may still hold rows behind its filter, so the flag is tested as well as the
    // row.
    if (!listOpen_ || row < 0 || rows_.count() == 0)
        return false;
    ChosenID = rows_.value(row, QStringLiteral("ID")).toString();
    if (ChosenID.isEmpty())
        return false;
    // Reads the box at the moment of choosing, not as it was when the list was loaded.
    CopyMark = query_.copyMark(ChosenID, CheckBox2->isChecked()).has_value();
    return true;
}

bool TFormCX_CKDJ::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && (key->modifiers() & Qt::ControlModifier)) {
            Choose();
            // Swallows the key so that the focused control does not act on the same Ctrl+Enter.
            return true;
        }
    } else if (watched == Edit1 && event->type() == QEvent::FocusOut) {
        // Leaving the box for another control, not the window losing activation.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            Edit1Exit();
    }
    return TListPicker::eventFilter(watched, event);
}

void TFormCX_CKDJ::done(int result)
{
    // Runs for a cancelled window too, so the switch is remembered either way. The partner test
    // mirrors the constructor: a box that was never offered must not overwrite the stored value.
    if (!query_.request().partnerCode.isEmpty() && dm_.IniDefault)
        dm_.IniDefault->WriteBool(kPublic, kLimitPartner, CheckBox1->isChecked());
    TListPicker::done(result);
}
