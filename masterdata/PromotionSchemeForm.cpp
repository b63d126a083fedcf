/*
 * Runs a dialog that lists one department's gift schemes and edits the current scheme's terms in
 * boxes below the list. The boxes hold no state of their own: an edit goes through termEdited() or
 * a button handler into the list's row, rowChanged() announces it, and showScheme() redraws the
 * boxes from that row. DeptCode, DeptName and today_ are shared by pointer with the list's hooks,
 * so they must be set before the list opens or reloads. Changes to the rows stay pending in the
 * list; closing is routed through it by done().
 */
#include "PromotionSchemeForm.h"

#include "base/Prompter.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "docs/Rounding.h"
#include "lists/ListPaging.h"
#include "lists/Pickers.h"
#include "session/DMForm.h"
#include "ui/BLL_2.h"
#include "ui/DataGrid.h"
#include "ui/HotKeys.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace masterdata {

namespace {

const QString kCaption = QStringLiteral("赠品促销方案");
const QString kHint = QStringLiteral("提示：");

// Null becomes an empty string and padding is trimmed, so a stored "0 " still equals "0" in the
// comparisons below.
QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

// "T"/"F" of a stored flag, and the flag of a ticked box.
DisplayColumn flagColumn(const char* name, const char* column, const char* on, const char* off)
{
    // The lambdas outlive this call, so they capture their own strings. Reading gives "T" for an
    // exact match with 'on' and "F" for everything else, null included; writing stores 'on' for
    // "T" and 'off' for any other value. With PTKH, "1" and "0", a ticked KH_PT box stores "1".
    const QString c = QString::fromLatin1(column), yes = QString::fromLatin1(on), no = QString::fromLatin1(off);
    return {QString::fromLatin1(name),
            [c, yes](const RowSet& rows, int row) {
                return text(rows.value(row, c)) == yes ? QStringLiteral("T") : QStringLiteral("F");
            },
            [c, yes, no](RowSet& rows, int row, const QVariant& value) {
                rows.setValue(row, c, value.toString() == QLatin1String("T") ? yes : no);
            }};
}

// The list with the dialog's own reactions: a department switch drops pending edits unasked, and
// a move or a reopen shows the scheme's terms.
class SchemeList : public TCodeTableForm {
public:
    // The base constructor cannot reach the overrides below, so moved_ is set by the time one of
    // them calls it.
    SchemeList(QWidget* owner, TFormDM& dm, CodeTableDescription d, CodeTableLook look,
               CodeTableHooks hooks, std::function<void()> moved)
        : TCodeTableForm(owner, dm, std::move(d), std::move(look), std::move(hooks)), moved_(std::move(moved))
    {
    }

protected:
    bool mayAskToSave() override { return false; }
    // The row number is ignored because showScheme() asks the list for its current row itself.
    void currentMoved(int) override { moved_(); }
    void listOpened() override { moved_(); }

private:
    std::function<void()> moved_;
};

// Everything that describes the gift, its quantity included. btClearClick() empties these as one
// group so that no name or unit stays behind beside an empty code; a column added to the 'copies'
// tables of the two gift pickers belongs here too.
const char* const kGiftColumns[] = {"ZPBM", "ZPMC", "ZPGG", "JXMC", "SCCJ", "JLDW", "ZPSL"};

}  // namespace

// Holds what is the same for every department: the table, its captions and four computed columns
// that present stored codes as tick boxes. Whatever depends on the department is in
// SchemeTableHooks().
CodeTableDescription SchemeTableDescription()
{
    CodeTableDescription d;
    d.kind = CodeTableKind::Flat;
    d.table = db::Name("BM_ZPCX");
    d.caption = kCaption;
    d.componentName = QStringLiteral("FormZL_ZPCX");
    d.firstSuffix = QStringLiteral("01");
    d.scope = QStringLiteral("bmbm");
    d.required = {{QStringLiteral("BM"), QStringLiteral("编码")}};
    d.pinyinColumns = {QStringLiteral("MC")};
    // LX_DP and LX_ZH are two views of the one column LX, which makes them exclude each other.
    // Ticking LX_DP stores "0" and so unticks LX_ZH; unticking LX_DP stores "1" and so ticks
    // LX_ZH. With LX null both read "F" until one of them is set.
    d.displayColumns = {
        {QStringLiteral("LX_DP"),
         [](const RowSet& rows, int row) {
             return text(rows.value(row, QStringLiteral("LX"))) == QLatin1String("0") ? QStringLiteral("T") : QStringLiteral("F");
         },
         [](RowSet& rows, int row, const QVariant& value) {
             rows.setValue(row, QStringLiteral("LX"), value.toString() == QLatin1String("T") ? QStringLiteral("0") : QStringLiteral("1"));
         }},
        {QStringLiteral("LX_ZH"),
         [](const RowSet& rows, int row) {
             return text(rows.value(row, QStringLiteral("LX"))) == QLatin1String("1") ? QStringLiteral("T") : QStringLiteral("F");
         },
         [](RowSet& rows, int row, const QVariant& value) {
             rows.setValue(row, QStringLiteral("LX"), value.toString() == QLatin1String("T") ? QStringLiteral("1") : QStringLiteral("0"));
         }},
        flagColumn("KH_PT", "PTKH", "1", "0"),
        flagColumn("KH_HY", "HYKH", "1", "0"),
    };
    d.closeQuestion = QStringLiteral("数据没有保存，您确信要退出吗");
    return d;
}

// The hooks keep the pointers and read through them at each call, so a department switch needs no
// new hooks. The strings and the date pointed to must therefore live as long as the hooks are in
// use.
CodeTableHooks SchemeTableHooks(const QString* dept, const QString* deptName, const QDate* today)
{
    CodeTableHooks h;
    h.condition = [dept] {
        return SqlFilter{QStringLiteral("BMBM=:zpcx_dept and QY_FLAG=:zpcx_qy"),
                         {{QStringLiteral("zpcx_dept"), *dept}, {QStringLiteral("zpcx_qy"), QStringLiteral("T")}}};
    };
    // Codes count on within the department: its code, then 01, 02 …
    h.codeStart = [dept](const QString&) { return QPair<QString, QString>(*dept, QStringLiteral("bmbm")); };
    // Fills a new scheme so that it already meets the condition above: BMBM is the listed
    // department and QY_FLAG is "T". Without these two the saved row would not come back when the
    // list is read again. It starts as a single-item scheme (LX "0") for both kinds of customer,
    // beginning and ending on the same day.
    h.afterInsert = [dept, deptName, today](RowSet& rows, int row, int) {
        // The day is stored at midnight; an invalid date leaves both limits null.
        const QVariant day = today->isValid() ? QVariant(QDateTime(*today, QTime(0, 0))) : QVariant();
        const std::pair<const char*, QVariant> values[] = {
            {"LX", QStringLiteral("0")}, {"PTKH", QStringLiteral("1")}, {"HYKH", QStringLiteral("1")},
            {"QSSJ", day},               {"JZSJ", day},                 {"BMBM", *dept},
            {"BMMC", *deptName},         {"QY_FLAG", QStringLiteral("T")}};
        for (const auto& [column, value] : values)
            rows.setValue(row, QString::fromLatin1(column), value);
    };
    // A deleted scheme's bindings (YP_ZPCX) go with the saved deletion, never before it.
    h.joinSave = [dept](db::Connection& c, const QStringList& deleted) {
        // Uses the connection handed in by the save, so the deletions belong to the same
        // transaction. The one query is bound and run again for each deleted code: two deleted
        // schemes give two executions, an empty list gives none. The department is read at save
        // time, which fits because switching departments drops the pending deletions.
        db::Query drop(c, QStringLiteral("delete from YP_ZPCX where BMBM=:dept and ZPCX=:scheme"));
        for (const QString& scheme : deleted)
            drop.bind(QStringLiteral("dept"), *dept).bind(QStringLiteral("scheme"), scheme).exec();
    };
    return h;
}

TFormZL_ZPCX::TFormZL_ZPCX(QWidget* owner, TFormDM& dm)
    : QDialog(owner), dm_(dm), departments_(std::make_unique<RowSet>(dm.MainConnection))
{
    setObjectName(QStringLiteral("FormZL_ZPCX"));
    setWindowTitle(kCaption);
    // The session's date comes first; the computer's own date is used only when that one is
    // invalid.
    today_ = dm.SessionDate.isValid() ? dm.SessionDate : QDate::currentDate();
    // Set before the list is created and started, since its condition reads DeptCode. "ALL"
    // matches the "%" entry chosen in the department box below.
    DeptCode = QStringLiteral("ALL");
    DeptName = QStringLiteral("全部");

    CodeTableLook look;
    look.asTab = false;
    look.shownColumns = {QStringLiteral("BM"),    QStringLiteral("MC"),   QStringLiteral("LX_DP"),
                         QStringLiteral("LX_ZH"), QStringLiteral("KH_PT"), QStringLiteral("KH_HY"),
                         QStringLiteral("QSSJ"),  QStringLiteral("JZSJ"), QStringLiteral("JP"),
                         QStringLiteral("QY_FLAG")};
    // Tick boxes work on "T" and "F". QY_FLAG stores these letters itself; the other four get them
    // from the display columns of the description.
    look.checkColumns = {QStringLiteral("QY_FLAG"), QStringLiteral("LX_DP"), QStringLiteral("LX_ZH"),
                         QStringLiteral("KH_PT"), QStringLiteral("KH_HY")};
    look.titles = {{QStringLiteral("BM"), QStringLiteral("方案|编码")},
                   {QStringLiteral("MC"), QStringLiteral("方案|名称")},
                   {QStringLiteral("LX_DP"), QStringLiteral("促销类型|单品")},
                   {QStringLiteral("LX_ZH"), QStringLiteral("促销类型|组合")},
                   {QStringLiteral("KH_PT"), QStringLiteral("客户类型|普通客户")},
                   {QStringLiteral("KH_HY"), QStringLiteral("客户类型|会员客户")},
                   {QStringLiteral("QSSJ"), QStringLiteral("起始日期")},
                   {QStringLiteral("JZSJ"), QStringLiteral("截止日期")},
                   {QStringLiteral("JP"), QStringLiteral("简拼")},
                   {QStringLiteral("QY_FLAG"), QStringLiteral("启用")}};
    // Counts from the left of shownColumns, so BM and MC must stay its first two entries.
    look.frozenColumns = 2;
    form = new SchemeList(this, dm, SchemeTableDescription(), look, SchemeTableHooks(&DeptCode, &DeptName, &today_),
                          [this] { showScheme(); });

    tbJP = new QPushButton(QStringLiteral("简拼[&J]"), form);
    tbJP->setObjectName(QStringLiteral("tbJP"));
    connect(tbJP, &QPushButton::clicked, this, [this] { tbJPClick(); });

    DBLookupComboboxEh_BM = new QComboBox(this);
    DBLookupComboboxEh_BM->setObjectName(QStringLiteral("DBLookupComboboxEh_BM"));
    DBLookupComboboxEh_BM->setMinimumWidth(160);
    LoadDepartmentLookup(dm, *departments_, true, true, QStringLiteral("ALL"));
    FillLookupBox(DBLookupComboboxEh_BM, *departments_, QStringLiteral("BM"), QStringLiteral("MC"));
    // findData() gives -1 when there is no "%" entry; the first entry is then selected instead.
    DBLookupComboboxEh_BM->setCurrentIndex(std::max(0, DBLookupComboboxEh_BM->findData(QStringLiteral("%"))));

    // The terms of the current scheme.
    const auto edit = [this](const char* column, bool readOnly = false) {
        // Registers the box under its column name, the key by which showScheme() fills it and
        // termEdited() finds it. Read-only boxes are filled too but get no edit handler.
        auto* e = new QLineEdit(this);
        const QString c = QString::fromLatin1(column);
        e->setObjectName(QStringLiteral("DBEdit_") + c);
        e->setReadOnly(readOnly);
        edits.insert(c, e);
        if (!readOnly)
            connect(e, &QLineEdit::editingFinished, this, [this, e, c] {
                // editingFinished also comes when the focus merely leaves the box, so only a box
                // the user has changed is stored. The mark is removed before termEdited(), because
                // a message box opened there takes the focus away and would otherwise store the
                // same text a second time.
                if (e->isModified()) {
                    e->setModified(false);
                    termEdited(c);
                }
            });
        return e;
    };
    // Created without a parent; the tab widget takes both pages over in addTab().
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    auto* trigger = new QGroupBox(QStringLiteral("触发条件"));
    auto* triggerLayout = new QFormLayout(trigger);
    triggerLayout->addRow(QStringLiteral("数量满："), edit("MZSL"));
    triggerLayout->addRow(QStringLiteral("或者金额满："), edit("MZJE"));
    triggerLayout->addRow(QString(), new QLabel(QStringLiteral("元")));
    auto* same = new QGroupBox(QStringLiteral("赠送本品"));
    auto* sameLayout = new QFormLayout(same);
    sameLayout->addRow(QStringLiteral("1.数量："), edit("ZSSL"));
    sameLayout->addRow(QStringLiteral("2.金额："), edit("ZSJE"));
    sameLayout->addRow(QStringLiteral("3.折扣："), edit("ZSZK"));
    DBCheckBox_YQFB = new QCheckBox(QStringLiteral("按触发条件的整数倍数计算折扣金额"));
    DBCheckBox_YQFB->setObjectName(QStringLiteral("DBCheckBox_YQFB"));
    sameLayout->addRow(DBCheckBox_YQFB);
    // Listens to clicked, which setChecked() does not emit, so showScheme() can set the box
    // without writing to the row.
    connect(DBCheckBox_YQFB, &QCheckBox::clicked, this, [this](bool on) {
        const int row = currentRow();
        if (row >= 0)
            setTerm(row, QStringLiteral("YQFB"), on ? QStringLiteral("T") : QStringLiteral("F"));
    });
    auto* other = new QGroupBox(QStringLiteral("赠送其它"));
    auto* otherLayout = new QGridLayout(other);
    DBEdit_Code = edit("ZPBM");
    // Replaces the object name given by edit(). The key in 'edits' remains "ZPBM", and
    // termEdited() tests for that one.
    DBEdit_Code->setObjectName(QStringLiteral("DBEdit_Code"));
    btChoiceCode = new QPushButton(QStringLiteral("..."));
    btChoiceCode->setObjectName(QStringLiteral("btChoiceCode"));
    btClear = new QPushButton(QStringLiteral("清空[&C]"));
    btClear->setObjectName(QStringLiteral("btClear"));
    otherLayout->addWidget(new QLabel(QStringLiteral("编码：")), 0, 0);
    otherLayout->addWidget(DBEdit_Code, 0, 1);
    otherLayout->addWidget(btChoiceCode, 0, 2);
    otherLayout->addWidget(btClear, 0, 3);
    const std::pair<const char*, const char*> shown[] = {{"品名：", "ZPMC"}, {"规格：", "ZPGG"}, {"剂型：", "JXMC"},
                                                         {"厂家：", "SCCJ"}, {"单位：", "JLDW"}};
    // Row 0 holds the code and its buttons. The five read-only boxes take rows 1 to 5, which
    // leaves 'line' at 6 for the quantity.
    int line = 1;
    for (const auto& [label, column] : shown) {
        otherLayout->addWidget(new QLabel(QString::fromUtf8(label)), line, 0);
        otherLayout->addWidget(edit(column, true), line++, 1, 1, 3);
    }
    otherLayout->addWidget(new QLabel(QStringLiteral("数量：")), line, 0);
    otherLayout->addWidget(edit("ZPSL"), line, 1);
    connect(btChoiceCode, &QPushButton::clicked, this, [this] { btChoiceCodeClick(); });
    connect(btClear, &QPushButton::clicked, this, [this] { btClearClick(true); });
    auto* single = new QHBoxLayout(TabSheet1);
    single->addWidget(trigger);
    single->addWidget(same);
    single->addWidget(other, 1);

    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    auto* tiers = new QVBoxLayout(TabSheet2);
    auto* tierRow = new QHBoxLayout;
    // Builds the column names from the tier number: i = 2 gives the boxes for JE2 and ZS2. The
    // temporary byte arrays last until edit() returns, and edit() keeps its own QString.
    for (int i = 1; i <= 3; ++i) {
        auto* g = new QGroupBox(QStringLiteral("触发条件(%1)").arg(i));
        auto* f = new QFormLayout(g);
        f->addRow(QStringLiteral("金额满："), edit(QStringLiteral("JE%1").arg(i).toLatin1().constData()));
        f->addRow(QStringLiteral("减："), edit(QStringLiteral("ZS%1").arg(i).toLatin1().constData()));
        tierRow->addWidget(g);
    }
    tiers->addLayout(tierRow);
    tiers->addWidget(new QLabel(QStringLiteral("提示：触发条件从1到3的金额应由小到大填写。")));
    tiers->addStretch();

    PC = new QTabWidget(this);
    PC->setObjectName(QStringLiteral("PC"));
    PC->addTab(TabSheet1, QStringLiteral("单品促销"));
    PC->addTab(TabSheet2, QStringLiteral("组合促销"));

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("适用部门：")));
    top->addWidget(DBLookupComboboxEh_BM);
    top->addWidget(tbJP);
    top->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(top);
    layout->addWidget(form, 1);
    layout->addWidget(PC);

    // activated comes only from a choice by the user, so preselecting "%" above does not reload
    // the list. If no row has the chosen code, the name stays empty.
    connect(DBLookupComboboxEh_BM, &QComboBox::activated, this, [this] {
        const QString code = DBLookupComboboxEh_BM->currentData().toString();
        QString name;
        for (int r = 0; r < departments_->count(); ++r)
            if (text(departments_->value(r, QStringLiteral("BM"))) == code)
                name = departments_->value(r, QStringLiteral("MC")).toString();
        DepartmentChosen(code, name);
    });
    // Started only now, because the list's callbacks end in showScheme(), which uses 'form', the
    // boxes, the buttons and both pages.
    form->start();
    // Changes made in the grid reach the boxes this way too: ticking the other scheme type there
    // switches the page below. rowChanged() uses the same signal for changes made in the boxes.
    connect(form->DBGridEh1->model(), &QAbstractItemModel::dataChanged, this, [this] { showScheme(); });
    // ZSZK has four decimals here and in showScheme(); the two places have to agree.
    for (GridColumn& c : form->DBGridEh1->columns())
        if (c.field.compare(QLatin1String("ZSZK"), Qt::CaseInsensitive) == 0)
            c.decimals = 4;
    form->DBGridEh1->applyColumns();
    setFixedSize(820, 560);
    showScheme();
}

// Defined here, where RowSet is a complete type, as the deletion by unique_ptr requires.
TFormZL_ZPCX::~TFormZL_ZPCX() = default;

// The list's own rows, not a copy: a value set through this reference is a pending edit of the
// list.
RowSet& TFormZL_ZPCX::rows() { return form->table().rows(); }

// Negative when no scheme is current; the callers test for this before they touch a row.
int TFormZL_ZPCX::currentRow() const { return form->currentRow(); }

// Code and name must be assigned before the reload, since the list's condition reads DeptCode
// through its pointer and new rows take both values. In the opposite order the former department
// would be loaded again.
void TFormZL_ZPCX::DepartmentChosen(const QString& code, const QString& name)
{
    // The list's "%" (全部) stands for every department, stored as "ALL".
    DeptCode = code == QLatin1String("%") ? QStringLiteral("ALL") : code;
    DeptName = name.trimmed();
    // Another department's list: what was pending for the former one is dropped.
    form->RefreshList();
}

// Stores one term and announces it, which brings showScheme() round to redraw the boxes. 'row'
// must be a valid row; callers check it first.
void TFormZL_ZPCX::setTerm(int row, const QString& column, const QVariant& value)
{
    form->table().setValue(row, column, value);
    rowChanged(row);
}

// Announces the whole row and not one cell, because the gift handlers write several columns before
// one announcement and the grid has columns computed from others, such as LX_DP from LX.
void TFormZL_ZPCX::rowChanged(int row)
{
    RowSetModel* m = form->DBGridEh1->model();
    Q_EMIT m->dataChanged(m->index(row, 0), m->index(row, m->columnCount() - 1));
}

// Takes over the text of one box. Whatever the outcome, the boxes are redrawn from the row, so a
// refused entry gives way to the stored value.
void TFormZL_ZPCX::termEdited(const QString& column)
{
    const int row = currentRow();
    QLineEdit* e = edits.value(column);
    if (row < 0 || !e) {
        showScheme();
        return;
    }
    // The code box is a search field: its text may be a code, a barcode or part of another column,
    // so it is looked up and never stored as typed.
    if (column == QLatin1String("ZPBM")) {
        SetGiftText(e->text());
        return;
    }
    // The column's own number of decimals (XSW) applies, or 2 when the set has no such column.
    const int c = rows().columnIndex(column);
    const NumericFieldInfo info{column, c >= 0 ? rows().columns()[c].XSW : 2};
    // No value means the text was not accepted, and the row stays as it was. An accepted "5" in a
    // column with two decimals is redrawn as "5.00".
    const std::optional<QVariant> v = SetDecimalFieldText(this, info, e->text().trimmed(), column);
    if (v)
        setTerm(row, column, *v);
    showScheme();
}

// Draws everything below the list from the current row and writes nothing back. Without a current
// row the boxes are emptied and disabled and the single-item page is shown.
void TFormZL_ZPCX::showScheme()
{
    // Stops a nested call, should a signal raised while the widgets are being set lead back here.
    if (showing_)
        return;
    showing_ = true;
    const int row = currentRow();
    const bool has = row >= 0;
    // A null stays blank instead of turning into "0.00", so a condition that was not given can be
    // told from one set to zero.
    const auto number = [](const QVariant& v, int decimals) {
        return v.isNull() ? QString() : QString::number(v.toDouble(), 'f', decimals);
    };
    for (auto it = edits.cbegin(); it != edits.cend(); ++it) {
        const QVariant v = has ? rows().value(row, it.key()) : QVariant();
        const int c = rows().columnIndex(it.key());
        const bool numeric = c >= 0 && rows().columns()[c].LX == QLatin1String("numeric");
        // The database type decides on the format: a numeric 12.5 with XSW 2 shows as "12.50",
        // ZSZK 0.85 as "0.8500", and other types appear as trimmed text.
        it.value()->setText(numeric ? number(v, it.key() == QLatin1String("ZSZK") ? 4 : rows().columns()[c].XSW) : text(v));
        // The box now shows what is stored, so leaving it must not count as an edit.
        it.value()->setModified(false);
        it.value()->setEnabled(has);
    }
    DBCheckBox_YQFB->setChecked(has && text(rows().value(row, QStringLiteral("YQFB"))) == QLatin1String("T"));
    DBCheckBox_YQFB->setEnabled(has);
    btChoiceCode->setEnabled(has);
    btClear->setEnabled(has);
    // The kind's page alone.
    const bool single = !has || text(rows().value(row, QStringLiteral("LX"))) == QLatin1String("0");
    // LX "0" shows the first page; any other value, null included, shows the tiers. The visibility
    // is set first so that the page made current is the visible one.
    PC->setTabVisible(0, single);
    PC->setTabVisible(1, !single);
    PC->setCurrentIndex(single ? 0 : 1);
    const QString title = QStringLiteral("促销方案定义(") + (has ? text(rows().value(row, QStringLiteral("MC"))) : QString()) +
                          QStringLiteral(")");
    // Both tabs get the title, since only one of them is visible and it may be either.
    PC->setTabText(0, title);
    PC->setTabText(1, title);
    showing_ = false;
}

// Turns typed text into a gift product and copies its description into the scheme. On no match or
// an abandoned choice the row is untouched, the stored code is shown again and the focus returns
// to the code box.
void TFormZL_ZPCX::SetGiftText(const QString& typed)
{
    const int row = currentRow();
    if (row < 0)
        return;
    const QString t = typed.trimmed();
    if (t.isEmpty()) {
        btClearClick(false);
        return;
    }
    RowSet found(dm_.MainConnection);
    // TM and BM must equal the text, while JP and PZWH need only contain it: "ab" is sought there
    // as "%ab%". Only enabled products are considered.
    found.Open(QStringLiteral("select * from BM_YP where (TM=:t or BM=:t or JP like :p or PZWH like :p)\n"
                              "and QY_FLAG=:y order by LB,BM"),
               {{QStringLiteral("t"), t},
                {QStringLiteral("p"), QStringLiteral("%") + t + QStringLiteral("%")},
                {QStringLiteral("y"), QStringLiteral("T")}});
    int d = 0;
    if (found.count() == 0) {
        MsgBox(this, QStringLiteral("无符合条件的药品！"), kHint, mb::IconWarning);
        showScheme();
        DBEdit_Code->setFocus();
        return;
    }
    // A single match is taken at once as row 0. The user is asked only about several, and a true
    // return or a negative index means that none was chosen.
    if (found.count() > 1 && (PickFromDrugMatches(dm_, found, QString(), d) || d < 0)) {
        showScheme();
        DBEdit_Code->setFocus();
        return;
    }
    const std::pair<const char*, const char*> copies[] = {{"ZPBM", "BM"},   {"ZPMC", "MC"},   {"ZPGG", "GG"},
                                                          {"JXMC", "JXMC"}, {"SCCJ", "SCCJ"}, {"JLDW", "JLDW"}};
    // These writes are not announced one by one; the setTerm() after the loop announces the whole
    // row when it is complete.
    for (const auto& [to, from] : copies)
        form->table().setValue(row, QString::fromLatin1(to), found.value(d, QString::fromLatin1(from)));
    // A new gift starts with quantity 1, even if the one it replaces had, say, 5.
    setTerm(row, QStringLiteral("ZPSL"), 1);
    showScheme();
}

// Picks the gift from the product dialog. The code that comes back is read again by exact match,
// so unlike typed text it cannot lead to a second choice among several products.
void TFormZL_ZPCX::btChoiceCodeClick()
{
    const int row = currentRow();
    if (row < 0)
        return;
    // Used both ways: the dialog returns the chosen code in the first element, and an empty one
    // counts as no choice.
    QStringList params{QString(), QStringLiteral("0")};
    if (!PickDrug(params) || params.isEmpty() || params.first().trimmed().isEmpty())
        return;
    RowSet found(dm_.MainConnection);
    // Asks for enabled products only, so a picked code that is not enabled ends in the message and
    // leaves the scheme as it was.
    found.Open(QStringLiteral("select * from BM_YP where BM=:bm and QY_FLAG=:y order by LB,BM"),
               {{QStringLiteral("bm"), params.first().trimmed()}, {QStringLiteral("y"), QStringLiteral("T")}});
    if (found.count() == 0) {
        MsgBox(this, QStringLiteral("无符合条件的药品！"), kHint, mb::IconWarning);
        return;
    }
    const std::pair<const char*, const char*> copies[] = {{"ZPBM", "BM"},   {"ZPMC", "MC"},   {"ZPGG", "GG"},
                                                          {"JXMC", "JXMC"}, {"SCCJ", "SCCJ"}, {"JLDW", "JLDW"}};
    for (const auto& [to, from] : copies)
        form->table().setValue(row, QString::fromLatin1(to), found.value(0, QString::fromLatin1(from)));
    setTerm(row, QStringLiteral("ZPSL"), 1);
    showScheme();
}

// Serves the button, which asks first and also empties the trigger and the own-product gift, and
// the emptied code box, which removes just the other product without asking.
void TFormZL_ZPCX::btClearClick(bool asked)
{
    const int row = currentRow();
    if (row < 0)
        return;
    if (asked) {
        // No is the default button, so pressing Enter by habit clears nothing.
        if (MsgBox(this, QStringLiteral("您确信要清空当前赠品促销方案吗?"), kHint,
                   mb::YesNo | mb::IconQuestion | mb::DefaultButton2) != mb::IdYes)
            return;
        // Null and not zero, so that the boxes come up blank.
        for (const char* column : {"MZSL", "MZJE", "ZSSL", "ZSJE"})
            form->table().setValue(row, QString::fromLatin1(column), QVariant());
    }
    for (const char* column : kGiftColumns)
        form->table().setValue(row, QString::fromLatin1(column), QVariant());
    // One announcement for all the columns written above.
    rowChanged(row);
    showScheme();
}

// Fills JP from the names in MC, then removes bindings of this department whose scheme no longer
// exists. Nothing follows when RegeneratePinyin() returns false.
void TFormZL_ZPCX::tbJPClick()
{
    if (!RegeneratePinyin(this, QStringLiteral("MC"), QStringLiteral("JP"), rows()))
        return;
    // Its write may have taken deleted schemes along: their bindings follow.
    QString failure;
    // The error text is kept and shown only after the refresh, so the grid is up to date whether
    // or not the clean-up succeeded.
    try {
        // Goes by what is missing in BM_ZPCX, not by a list of deleted codes: a binding to a
        // scheme that is still stored stays, as does one with a null ZPCX.
        db::exec(dm_.MainConnection,
                 QStringLiteral("delete from YP_ZPCX where BMBM=:dept and ZPCX is not null and not exists "
                                "(select 1 from BM_ZPCX Z where Z.BM=YP_ZPCX.ZPCX)"),
                 {{QStringLiteral("dept"), DeptCode}});
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    form->DBGridEh1->model()->refresh();
    if (!failure.isEmpty())
        MsgBoxWithReason(this, QStringLiteral("保存失败！"), failure, kHint, mb::IconWarning);
}

// The keypad flag is masked out so that Enter on the number pad counts as well. With Ctrl, Alt or
// Shift held, or when EnterToNextControl() declines the key, the dialog handles it as usual.
void TFormZL_ZPCX::keyPressEvent(QKeyEvent* event)
{
    // Enter moves on in the terms instead of pressing a button of the dialog.
    if (!(event->modifiers() & ~Qt::KeypadModifier) && EnterToNextControl(this, focusWidget(), event->key(), 0))
        return;
    QDialog::keyPressEvent(event);
}

// QDialog brings accept, reject and Escape through here, so this one place covers them all. If the
// list refuses to close, the dialog stays open; once it has closed, closing_ keeps a repeated call
// from closing it again.
void TFormZL_ZPCX::done(int result)
{
    // Closing goes through the list's question about unsaved edits.
    if (!closing_) {
        if (!form->close())
            return;
        closing_ = true;
    }
    QDialog::done(result);
}

}  // namespace masterdata
