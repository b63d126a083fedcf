/*
 * Looks up suppliers by typed text, provides a general window for editing one supplier-related
 * record, and builds the supplier staff list and edit form on top of it. A derived record form
 * adds its boxes with addEdit() and addMemo() and then calls addButtons(), which loads the record
 * and shows it. From then on edits go straight into record_, showRow() copies the record back to
 * the boxes, and btSaveClick() writes it in a transaction. The list approves a row or cancels its
 * approval through conditional updates, so a row changed meanwhile by another user is noticed.
 */
#include "GSP_RYZZForm.h"

#include "GridDoubleClick.h"

#include "db/Db.h"
#include "db/SqlText.h"
#include "docs/DocumentHelpers.h"  // MovePriorNext
#include "lists/Pickers.h"
#include "session/DMForm.h"
#include "ui/BLL_2.h"
#include "ui/DataGrid.h"
#include "ui/HotKeys.h"
#include "ui/MsgUtils.h"
#include "ui/WaitCursor.h"
#include "ui/WindowRegistry.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace gsp {

namespace {

const QString kHint = QStringLiteral("提示：");
const QString kLost = QStringLiteral("单据已被其他用户修改或删除。");

bool pickerThere(const char* className, const QString& name, QWidget* owner)
{
    return Pickers::Require(QString::fromLatin1(className), name, owner);
}

}  // namespace

// ---- Shared lookups ---------------------------------------------------------------------------

void FindSupplierMatches(db::Connection& c, const QString& text, RowSet& matches)
{
    // Searches enabled partners whose BM equals the text or whose JP, DH or SJ matches it. Each
    // condition gets its own parameter name so that all can be bound in one statement. The
    // parentheses around the alternatives keep QY_FLAG applying to every one of them. Empty text
    // is not handled here; DWBMSetText() turns it away before calling.
    const db::Dialect& d = c.dialect();
    const db::TextCondition jp = db::MatchText(d, "JP", QStringLiteral("jp"), text);
    const db::TextCondition dh = db::MatchText(d, "DH", QStringLiteral("dh"), text);
    const db::TextCondition sj = db::MatchText(d, "SJ", QStringLiteral("sj"), text);
    matches.Open(QStringLiteral("select * from BM_WLDW where QY_FLAG=:qy and (BM=:bm or ") + jp.sql + QStringLiteral(" or ") +
                     dh.sql + QStringLiteral(" or ") + sj.sql + QStringLiteral(") order by BM"),
                 {{QStringLiteral("qy"), QStringLiteral("T")},
                  {QStringLiteral("bm"), text},
                  {jp.param, jp.value},
                  {dh.param, dh.value},
                  {sj.param, sj.value}});
}

bool ListSupplierLookup(TFormDM& dm, QWidget* owner, QLineEdit* code, QLabel* name, bool typed, SupplierFilter filter)
{
    // Resolves the code box of a list's filter and fills in the name beside it. It returns true
    // only when a partner was taken. Empty text returns at once and leaves the name label alone.
    const QString text = code->text().trimmed();
    if (text.isEmpty())
        return false;
    db::Connection& c = dm.MainConnection;
    RowSet matches(c);
    const bool enabledOnly = filter == SupplierFilter::EnabledByCodePinyinOrPhone;
    // The bracket opened here is closed when the query is run, after any further alternatives have
    // been added. Typed text with the AnyByCodeOrPinyin filter gives "where (BM=:bm or <JP
    // condition>) order by BM"; the other filter puts QY_FLAG in front and also searches DH and
    // SJ.
    QString sql = QStringLiteral("select * from BM_WLDW where ") + (enabledOnly ? QStringLiteral("QY_FLAG=:qy and ") : QString()) +
                  QStringLiteral("(BM=:bm");
    QList<QPair<QString, QVariant>> params{{QStringLiteral("bm"), text}};
    if (enabledOnly)
        params.append({QStringLiteral("qy"), QStringLiteral("T")});
    // A code that was not typed is matched exactly, so no partner can slip in through its initials
    // or phone number.
    if (typed) {
        const db::Dialect& d = c.dialect();
        QList<db::TextCondition> contained{db::MatchText(d, "JP", QStringLiteral("tjp"), text)};
        if (enabledOnly)
            contained << db::MatchText(d, "DH", QStringLiteral("tdh"), text) << db::MatchText(d, "SJ", QStringLiteral("tsj"), text);
        for (const db::TextCondition& t : contained) {
            sql += QStringLiteral(" or ") + t.sql;
            params.append({t.param, t.value});
        }
    }
    matches.Open(sql + QStringLiteral(") order by BM"), params);
    // Text that matches nobody is cleared together with the name, so the filter does not keep a
    // code without a partner.
    if (matches.count() == 0) {
        MsgBox(owner, QStringLiteral("无符合条件的往来单位！"), kHint, mb::Ok | mb::IconWarning);
        code->clear();
        name->clear();
        return false;
    }
    // A single match is taken without asking; the selection list is needed only from two matches
    // on.
    if (matches.count() > 1) {
        if (!pickerThere("TFormShowWLDW", QStringLiteral("往来单位选择"), owner))
            return false;
        int row = 0;
        // A cancelled list changes nothing.
        if (PickFromPartnerMatches(dm, matches, row))
            return false;
    }
    code->setText(matches.value(0, QStringLiteral("BM")).toString());
    name->setText(matches.value(0, QStringLiteral("MC")).toString());
    return true;
}

void PrintPlainList(TRegisterListForm& list, TablePrintOptions& options)
{
    // Does nothing before the first query or for an empty result. The options belong to the caller
    // and are reset before being filled, so nothing from an earlier print carries over.
    if (!list.queried() || list.rows().count() == 0)
        return;
    options = {};
    options.Title = list.windowTitle();
    options.FooterText = QStringLiteral("制表日期：") + list.dm().SessionDate.toString(QStringLiteral("yyyy-MM-dd"));
    options.PaperSize = 9;
    options.Orientation = 1;
    options.TitleAlign = 1;
    options.HeaderAlign = 0;
    PrintPreviewDataSet(&list, options, *list.DBGridEh1);
}

// The condition on SHR makes checking and signing one step: of two users approving the same row,
// the second changes no row and gets false. The caller must treat false as "someone was faster",
// not as a database error, which arrives as an exception.
bool ApproveStaff(db::Connection& c, qint64 id, const QString& operatorName, const QDate& day)
{
    db::Transaction t(c);
    const int changed =
        db::exec(c, QStringLiteral("update GSP_RYZZ set SHR=:shr, SHRQ=:shrq where ID=:id and (SHR is null or SHR=:blank)"),
                 {{QStringLiteral("shr"), operatorName},
                  {QStringLiteral("shrq"), QDateTime(day, QTime(0, 0))},
                  {QStringLiteral("id"), id},
                  {QStringLiteral("blank"), QString()}});
    t.commit();
    return changed == 1;
}

// Clears the approval only while SHR is still the name the caller saw. If it read "A" and another
// user has since cancelled and signed as "B", no row matches, B's approval stays and the result is
// false.
bool CancelStaffApproval(db::Connection& c, qint64 id, const QString& heldBy)
{
    db::Transaction t(c);
    const int changed = db::exec(c, QStringLiteral("update GSP_RYZZ set SHR=null, SHRQ=null where ID=:id and SHR=:held"),
                                 {{QStringLiteral("id"), id}, {QStringLiteral("held"), heldBy}});
    t.commit();
    return changed == 1;
}

// ---- The record window ------------------------------------------------------------------------

TSupplierRecordForm::TSupplierRecordForm(QWidget* owner, TFormDM& dm, const db::Name& table, const QString& objectName,
                                         const QString& caption, TRegisterListForm* list)
    : QDialog(owner), dm_(dm), list_(list), record_(dm.MainConnection), table_(table)
{
    setObjectName(objectName);
    // The list decides the mode: with one the window edits the list's current row, without one it
    // starts a new record.
    setWindowTitle(caption + (list ? QStringLiteral("－编辑") : QStringLiteral("－新增")));
    auto* layout = new QVBoxLayout(this);
    grid_ = new QGridLayout;
    layout->addLayout(grid_);
    grid_->addWidget(new QLabel(QStringLiteral("供 应 商："), this), 0, 0);
    DBEdit_DW = new QLineEdit(this);
    DBEdit_DW->setObjectName(QStringLiteral("DBEdit_DW"));
    btTS = new QPushButton(QStringLiteral("..."), this);
    btTS->setObjectName(QStringLiteral("btTS"));
    btTS->setAutoDefault(false);
    // The button takes no focus, so clicking it leaves the cursor in the code box.
    btTS->setFocusPolicy(Qt::NoFocus);
    DBEdit_DWMC = new QLineEdit(this);
    DBEdit_DWMC->setObjectName(QStringLiteral("DBEdit_DWMC"));
    // The name is read-only because it always comes from the chosen partner, together with the
    // code.
    DBEdit_DWMC->setReadOnly(true);
    DBEdit_DWMC->setFocusPolicy(Qt::NoFocus);
    auto* supplier = new QHBoxLayout;
    supplier->addWidget(DBEdit_DW);
    supplier->addWidget(btTS);
    supplier->addWidget(DBEdit_DWMC, 1);
    grid_->addLayout(supplier, 0, 1);
    connect(btTS, &QPushButton::clicked, this, &TSupplierRecordForm::btTSClick);
    // textEdited is sent for the user's typing but not for setText(), so codes filled in by the
    // program do not set the mark.
    connect(DBEdit_DW, &QLineEdit::textEdited, this, [this] { DBEdit_DW->setProperty("typed", true); });
    // editingFinished comes on Enter and again on leaving the box, even when nothing was typed.
    // The mark limits the search to real edits. It is cleared before DWBMSetText() because a
    // message box or selection list opened there can move the focus and send the signal again.
    connect(DBEdit_DW, &QLineEdit::editingFinished, this, [this] {
        if (!DBEdit_DW->property("typed").toBool())
            return;
        DBEdit_DW->setProperty("typed", false);
        DWBMSetText(DBEdit_DW->text().trimmed(), true);
    });
}

TSupplierRecordForm::~TSupplierRecordForm() = default;

QLineEdit* TSupplierRecordForm::addEdit(const QString& label, const char* column, const char* name)
{
    const int line = grid_->rowCount();
    grid_->addWidget(new QLabel(label, this), line, 0);
    auto* e = new QLineEdit(this);
    e->setObjectName(QString::fromLatin1(name));
    grid_->addWidget(e, line, 1);
    const QString c = QString::fromLatin1(column);
    // The map is what showRow() walks to fill the boxes, so a box missing from it would never show
    // its value. A second box for the same column would replace the first.
    boxes_.insert(c.toUpper(), e);
    // Each keystroke goes into the record at once, so saving does not have to collect anything
    // from the boxes.
    connect(e, &QLineEdit::textEdited, this, [this, c](const QString& text) {
        if (record_.count() == 0 || showing_)
            return;
        record_.setValue(0, c, text);
        changed_ = true;
    });
    return e;
}

QPlainTextEdit* TSupplierRecordForm::addMemo(const QString& label, const char* column, const char* name, QPushButton* choose)
{
    const int line = grid_->rowCount();
    grid_->addWidget(new QLabel(label, this), line, 0);
    auto* m = new QPlainTextEdit(this);
    m->setObjectName(QString::fromLatin1(name));
    m->setToolTip(QStringLiteral("Ctrl+Enter 换行"));
    m->setTabChangesFocus(true);
    m->setMaximumHeight(60);
    // The filter gives Enter its special meaning in the memo; see eventFilter().
    m->installEventFilter(this);
    // A choose button shares the memo's cell. It is kept out of the Enter and Tab handling so that
    // it reacts only to a click or its shortcut.
    if (choose) {
        auto* row = new QHBoxLayout;
        row->addWidget(m, 1);
        row->addWidget(choose);
        choose->setAutoDefault(false);
        choose->setFocusPolicy(Qt::NoFocus);
        grid_->addLayout(row, line, 1);
    } else {
        grid_->addWidget(m, line, 1);
    }
    const QString c = QString::fromLatin1(column);
    boxes_.insert(c.toUpper(), m);
    // Unlike textEdited of a line edit, textChanged is also sent when the program sets the text.
    // Without the check of showing_, merely displaying a record would write to it and mark it as
    // changed.
    connect(m, &QPlainTextEdit::textChanged, this, [this, c, m] {
        if (record_.count() == 0 || showing_)
            return;
        record_.setValue(0, c, m->toPlainText());
        changed_ = true;
    });
    return m;
}

// Must be the last call in a derived constructor: it loads and shows the record, and boxes added
// later would stay empty until the next showRow().
void TSupplierRecordForm::addButtons()
{
    auto* buttons = new QHBoxLayout;
    btPrior = new QPushButton(QStringLiteral("上移(&U)"), this);
    btNext = new QPushButton(QStringLiteral("下移(&D)"), this);
    btSave = new QPushButton(QStringLiteral("保存(&S)"), this);
    btExit = new QPushButton(QStringLiteral("退出(&E)"), this);
    buttons->addStretch();
    for (QPushButton* b : {btPrior, btNext, btSave, btExit}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    btPrior->setObjectName(QStringLiteral("btPrior"));
    btNext->setObjectName(QStringLiteral("btNext"));
    btSave->setObjectName(QStringLiteral("btSave"));
    btExit->setObjectName(QStringLiteral("btExit"));
    static_cast<QVBoxLayout*>(layout())->addLayout(buttons);
    connect(btPrior, &QPushButton::clicked, this, &TSupplierRecordForm::btPriorClick);
    connect(btNext, &QPushButton::clicked, this, &TSupplierRecordForm::btNextClick);
    connect(btSave, &QPushButton::clicked, this, &TSupplierRecordForm::btSaveClick);
    // Leaving goes through reject() and so through done(), which asks about unsaved data.
    connect(btExit, &QPushButton::clicked, this, &QDialog::reject);
    new WindowMnemonics(this);
    std::optional<RowCursor> rows;
    // Without a list there are no neighbouring rows, and rows stays empty.
    if (list_)
        rows = RowCursor{list_->currentRow(), list_->rows().count()};
    // The empty direction moves nowhere; the call is made for the two buttons, and its result is
    // not needed.
    MovePriorNext(btPrior, btNext, rows, QString());
    // For a new record the id is 0, which LoadRecord() is expected not to find.
    LoadRecord(list_ ? list_->rows().value(list_->currentRow(), QStringLiteral("ID")).toLongLong() : 0);
    DBEdit_DW->setFocus();
}

void TSupplierRecordForm::LoadRecord(qint64 id)
{
    // Opened with the table and its key ID so that ApplyUpdates() can later write the row back.
    record_.Open(QStringLiteral("select * from ") + table_.sql(dm_.MainConnection.dialect()) + QStringLiteral(" where ID=:id"),
                 {{QStringLiteral("id"), id}}, table_, {QStringLiteral("ID")});
    // An id without a row gives a blank one, so the rest of the form can work on row 0 for new and
    // existing records alike.
    if (record_.count() == 0)
        record_.Append();
    // The mark is reset before afterLoad(), so that a change made there still counts. showRow()
    // comes last and therefore shows what afterLoad() has filled in.
    changed_ = false;
    afterLoad();
    showRow();
}

void TSupplierRecordForm::showRow()
{
    // While this is set, the change handlers of the boxes return early, so filling them does not
    // write back into the record.
    showing_ = true;
    DBEdit_DW->setText(record_.value(0, QStringLiteral("DWBM")).toString());
    // The code now shown comes from the record and must not be searched again when the box is
    // left.
    DBEdit_DW->setProperty("typed", false);
    DBEdit_DWMC->setText(record_.value(0, QStringLiteral("DWMC")).toString());
    for (auto it = boxes_.cbegin(); it != boxes_.cend(); ++it) {
        const QString value = record_.value(0, it.key()).toString();
        // The map holds line edits and memos under a common type, and each needs its own call to
        // set the text.
        if (auto* e = qobject_cast<QLineEdit*>(it.value()))
            e->setText(value);
        else if (auto* m = qobject_cast<QPlainTextEdit*>(it.value()))
            m->setPlainText(value);
    }
    showing_ = false;
}

// Takes the supplier for the record from typed text or from a code picked in the dialog. The flag
// typed decides only what happens when nobody matches: typed text is reported and the old supplier
// removed, a picked code is dropped silently.
void TSupplierRecordForm::DWBMSetText(const QString& text, bool typed)
{
    if (text.isEmpty() || record_.count() == 0)
        return;
    RowSet matches(dm_.MainConnection);
    FindSupplierMatches(dm_.MainConnection, text, matches);
    if (matches.count() == 0) {
        if (!typed)
            return;
        MsgBox(this, QStringLiteral("无符合条件的供货商！"), kHint, mb::Ok | mb::IconWarning);
        // Code and name are emptied together, so the record cannot keep the name of a partner
        // whose code is gone. checks() of the staff form then refuses to save until a supplier is
        // entered.
        record_.setValue(0, QStringLiteral("DWBM"), QVariant());
        record_.setValue(0, QStringLiteral("DWMC"), QVariant());
        changed_ = true;
        showRow();
        DBEdit_DW->setFocus();
        return;
    }
    if (matches.count() > 1) {
        if (!pickerThere("TFormShowWLDW", QStringLiteral("往来单位选择"), this))
            return;
        int row = 0;
        // A cancelled list takes no partner: the row keeps the one it had.
        if (PickFromPartnerMatches(dm_, matches, row)) {
            // The box still holds the typed text, so it is refilled from the unchanged record.
            showRow();
            DBEdit_DW->setFocus();
            return;
        }
    }
    record_.setValue(0, QStringLiteral("DWBM"), matches.value(0, QStringLiteral("BM")));
    record_.setValue(0, QStringLiteral("DWMC"), matches.value(0, QStringLiteral("MC")));
    changed_ = true;
    // Runs after code and name are in the record and before showRow(), so whatever it derives from
    // the supplier is shown at once.
    afterSupplier();
    showRow();
}

void TSupplierRecordForm::btTSClick()
{
    if (record_.count() == 0 || !pickerThere("TFormChoiceWldw", QStringLiteral("往来单位选择"), this))
        return;
    QString code, name;
    // Only the code is handed on; DWBMSetText() reads the name again from the partner's row.
    if (PickPartner(code, name, QStringLiteral("GHS")))
        DWBMSetText(code, false);
}

void TSupplierRecordForm::btSaveClick()
{
    if (record_.count() == 0)
        return;
    // The order matters: checks() can still stop the save without any effect on the record, and
    // beforeSave() runs only for a record that passed.
    if (!checks())
        return;
    beforeSave();
    try {
        WaitCursor wait;
        // If ApplyUpdates() throws, commit() is not reached. The form stays open with changed_
        // still set, so the user can correct the entry and save again.
        db::Transaction t(dm_.MainConnection);
        record_.ApplyUpdates();
        t.commit();
    } catch (const db::DbError& e) {
        MsgBoxWithReason(this, QStringLiteral("保存失败！"), e.message(), kHint, mb::IconWarning);
        return;
    }
    changed_ = false;
    MsgBox(this, QStringLiteral("保存成功！"), kHint, mb::Ok);
}

void TSupplierRecordForm::step(const QString& direction)
{
    if (!list_)
        return;
    // A negative row means there is nowhere to move, and both the list and the shown record stay
    // as they are.
    const int row = MovePriorNext(btPrior, btNext, RowCursor{list_->currentRow(), list_->rows().count()}, direction);
    if (row < 0)
        return;
    // The list moves along, so the next step starts from the row shown here.
    list_->setCurrentRow(row);
    LoadRecord(list_->rows().value(row, QStringLiteral("ID")).toLongLong());
}

void TSupplierRecordForm::btPriorClick() { step(QStringLiteral("P")); }

void TSupplierRecordForm::btNextClick() { step(QStringLiteral("N")); }

void TSupplierRecordForm::done(int result)
{
    // The exit button, Escape and the window's close button all end up here through reject(). Any
    // answer but Yes keeps the window open, and No is the default, so a hasty Enter loses nothing.
    if (editing() && MsgBox(this, QStringLiteral("数据还没有保存，您确信要退出吗？"), QStringLiteral("提示"),
                            mb::YesNo | mb::IconQuestion | mb::DefaultButton2) != mb::IdYes)
        return;
    QDialog::done(result);
}

void TSupplierRecordForm::keyPressEvent(QKeyEvent* event)
{
    // Handled before the Enter navigation, so Escape closes the window from any control that
    // passes the key on.
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    // When the key has moved the focus it is used up; QDialog would otherwise treat Enter as a
    // press of the default button.
    if (EnterToNextControl(this, focusWidget(), event->key(), 0))
        return;
    QDialog::keyPressEvent(event);
}

bool TSupplierRecordForm::eventFilter(QObject* watched, QEvent* event)
{
    // In a memo Enter moves on; Ctrl+Enter starts a new line.
    if (auto* memo = qobject_cast<QPlainTextEdit*>(watched); memo && event->type() == QEvent::KeyPress) {
        // Covers both the main Enter key and the one on the keypad. Returning true keeps the memo
        // from seeing the key, so plain Enter cannot also insert a line break.
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (key->modifiers().testFlag(Qt::ControlModifier))
                memo->insertPlainText(QStringLiteral("\n"));
            else
                focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---- Supplier staff ---------------------------------------------------------------------------

const RegisterDescription& SupplierStaffRegister()
{
    static const RegisterDescription d = [] {
        RegisterDescription r;
        r.code = QStringLiteral("RYZZ");
        r.caption = QStringLiteral("供货方人员资质");
        r.editCaption = QStringLiteral("供货方人员资质");
        r.table = "GSP_RYZZ";
        // Both department columns are left empty for this register, whose rows are tied to a
        // supplier instead.
        r.departmentColumn = {};
        r.departmentNameColumn = {};
        r.printShortName = QStringLiteral("RYZZ");
        r.columns = {
            {"DWBM", QStringLiteral("供应商编码"), 10}, {"DWMC", QStringLiteral("供应商名称"), 20},
            {"XM", QStringLiteral("人员姓名"), 8},      {"ZW", QStringLiteral("人员职务"), 8},
            {"SFZH", QStringLiteral("身份证号"), 18},   {"ZGZH", QStringLiteral("资格证号"), 14},
            {"SQQY", QStringLiteral("授权区域"), 10},   {"SQQSRQ", QStringLiteral("授权起始日期"), 10},
            {"SQJSRQ", QStringLiteral("授权结束日期"), 10}, {"BAJSRQ", QStringLiteral("备案结束日期"), 10},
            {"SQR", QStringLiteral("授权人"), 8},       {"CXHSR", QStringLiteral("查询核实人"), 8},
            {"HSRQ", QStringLiteral("核实日期"), 10},   {"HSBZ", QStringLiteral("核实备注"), 14},
            {"SHR", QStringLiteral("审核人"), 8},
            {"SHRQ", QStringLiteral("审核日期"), 10, false, false, QStringLiteral("yyyy-MM-dd")},
        };
        r.listFilter = [](TRegisterListForm& list) {
            // The cast is valid because makeList below creates exactly this class for the
            // register.
            auto& staff = static_cast<TFormGSP_RYZZ_List&>(list);
            SqlFilter f;
            QStringList parts;
            // Empty boxes add no condition. With a name and the code "0012" the result is "<XM
            // condition> and DWBM=:f_dwbm"; with neither it is an empty text without parameters.
            // The name is matched through MatchText(), the code must be equal.
            if (const QString name = staff.Edit_XM->text().trimmed(); !name.isEmpty()) {
                const db::TextCondition xm = db::MatchText(list.dm().MainConnection.dialect(), "XM", QStringLiteral("f_xm"), name);
                parts << xm.sql;
                f.params.append({xm.param, xm.value});
            }
            if (const QString code = staff.Edit_WLDW->text().trimmed(); !code.isEmpty()) {
                parts << QStringLiteral("DWBM=:f_dwbm");
                f.params.append({QStringLiteral("f_dwbm"), code});
            }
            f.sql = parts.join(QStringLiteral(" and "));
            return f;
        };
        r.makeList = [](QWidget* owner, TFormDM& dm) -> TRegisterListForm* { return new TFormGSP_RYZZ_List(owner, dm); };
        r.makeDocumentEdit = [](QWidget* owner, TFormDM& dm, TRegisterListForm* parent) -> QDialog* {
            return new TFormGSP_RYZZ_Add(owner, dm, parent);
        };
        return r;
    }();
    return d;
}

TFormGSP_RYZZ_List::TFormGSP_RYZZ_List(QWidget* owner, TFormDM& dm) : TRegisterListForm(owner, dm, SupplierStaffRegister())
{
    tbTJ->hide();
    tbPrintFormat->hide();
    Edit_WLDW = new QLineEdit(this);
    Edit_WLDW->setObjectName(QStringLiteral("Edit_WLDW"));
    btWLDW = new QPushButton(QStringLiteral("..."), this);
    btWLDW->setObjectName(QStringLiteral("btWLDW"));
    btWLDW->setAutoDefault(false);
    btWLDW->setFocusPolicy(Qt::NoFocus);
    stWLDW = new QLabel(this);
    stWLDW->setObjectName(QStringLiteral("stWLDW"));
    stWLDW->setMinimumWidth(160);
    Edit_XM = new QLineEdit(this);
    Edit_XM->setObjectName(QStringLiteral("Edit_XM"));
    btAudit = new QPushButton(QStringLiteral("审核[&S]"), this);
    btAudit->setObjectName(QStringLiteral("btAudit"));
    btAudit->setAutoDefault(false);
    addToPeriodBar(new QLabel(QStringLiteral("供应商："), this));
    addToPeriodBar(Edit_WLDW);
    addToPeriodBar(btWLDW);
    addToPeriodBar(stWLDW);
    addToPeriodBar(new QLabel(QStringLiteral("姓名："), this));
    addToPeriodBar(Edit_XM);
    addToPeriodBar(btAudit);
    // The name shown belongs to the old code, so it disappears with the first keystroke and
    // returns only when the lookup succeeds.
    connect(Edit_WLDW, &QLineEdit::textEdited, this, [this] {
        stWLDW->clear();
        Edit_WLDW->setProperty("typed", true);
    });
    // The mark is cleared before the lookup, whose message or selection list can take the focus
    // and send this signal once more.
    connect(Edit_WLDW, &QLineEdit::editingFinished, this, [this] {
        if (Edit_WLDW->property("typed").toBool()) {
            Edit_WLDW->setProperty("typed", false);
            Edit_WLDWExit(true);
        }
    });
    connect(btWLDW, &QPushButton::clicked, this, &TFormGSP_RYZZ_List::btWLDWClick);
    connect(btAudit, &QPushButton::clicked, this, &TFormGSP_RYZZ_List::btAuditClick);
    // The frame's print is the dated register's: this list prints without a period.
    tbPrint->disconnect();
    connect(tbPrint, &QPushButton::clicked, this, &TFormGSP_RYZZ_List::printList);
    // A new query can change the current row's approval without moving the row, so the audit
    // button's caption is refreshed here too.
    connect(tbHZ, &QPushButton::clicked, this, &TFormGSP_RYZZ_List::SQL_ZBAfterScroll);
    OnGridDoubleClick(*DBGridEh1, this, [this] { tbEditClick(); });
    connect(DBGridEh1->view()->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { SQL_ZBAfterScroll(); });
}

void TFormGSP_RYZZ_List::Edit_WLDWExit(bool typed)
{
    // This filter searches disabled partners as well, so staff of a supplier no longer in use can
    // still be found.
    ListSupplierLookup(dm(), this, Edit_WLDW, stWLDW, typed, SupplierFilter::AnyByCodeOrPinyin);
}

void TFormGSP_RYZZ_List::btWLDWClick()
{
    if (!pickerThere("TFormChoiceWldw", QStringLiteral("往来单位选择"), this))
        return;
    QString code, name;
    if (!PickPartner(code, name, QStringLiteral("GHS")))
        return;
    // setText() does not send textEdited, so the picked code is not searched again and the name
    // set next is not wiped.
    Edit_WLDW->setText(code);
    stWLDW->setText(name);
}

void TFormGSP_RYZZ_List::SQL_ZBAfterScroll()
{
    const int row = currentRow();
    // Before the first query, or without a current row, the button offers approval; otherwise a
    // filled SHR means the row is approved.
    const bool approved = row >= 0 && queried() && !rows().value(row, QStringLiteral("SHR")).toString().isEmpty();
    btAudit->setText(approved ? QStringLiteral("取消审核[Q]") : QStringLiteral("审核[S]"));
}

void TFormGSP_RYZZ_List::btAuditClick()
{
    const int row = currentRow();
    if (!queried() || row < 0)
        return;
    const qint64 id = rows().value(row, QStringLiteral("ID")).toLongLong();
    // The name as loaded in the list both chooses between approving and cancelling and serves as
    // the condition for the cancelling update.
    const QString held = rows().value(row, QStringLiteral("SHR")).toString();
    const bool cancel = !held.isEmpty();
    // Only cancelling asks first, with No as the default.
    if (cancel && MsgBox(this, QStringLiteral("您确信要取消审核吗?"), kHint, mb::YesNo | mb::IconQuestion | mb::DefaultButton2) !=
                      mb::IdYes)
        return;
    bool claimed = false;
    try {
        claimed = cancel ? CancelStaffApproval(dm().MainConnection, id, held)
                         : ApproveStaff(dm().MainConnection, id, dm().OperatorName, dm().SessionDate);
    } catch (const db::DbError& e) {
        ShowErrorBox(this, e.message());
        return;
    }
    // The update matched no row: the record was deleted, or its approval changed after the list
    // was loaded. The list's row is left as it was.
    if (!claimed) {
        MsgBox(this, (cancel ? QStringLiteral("取消审核失败！") : QStringLiteral("审核失败！")) + u'\n' + kLost, kHint,
               mb::Ok | mb::IconWarning);
        return;
    }
    // Puts the values just written into the loaded row, which saves a new query and keeps the
    // row's position. The next click then sees the new state and offers the opposite action.
    rows().SetStoredValue(row, QStringLiteral("SHR"), cancel ? QVariant() : QVariant(dm().OperatorName));
    rows().SetStoredValue(row, QStringLiteral("SHRQ"), cancel ? QVariant() : QVariant(QDateTime(dm().SessionDate, QTime(0, 0))));
    DBGridEh1->view()->viewport()->update();
    MsgBox(this, cancel ? QStringLiteral("取消审核成功！") : QStringLiteral("审核成功！"), kHint, mb::Ok);
    // The row did not change, so no row signal arrives and the caption has to be refreshed by
    // hand.
    SQL_ZBAfterScroll();
}

void TFormGSP_RYZZ_List::printList() { PrintPlainList(*this, printOptions); }

TFormGSP_RYZZ_Add::TFormGSP_RYZZ_Add(QWidget* owner, TFormDM& dm, TRegisterListForm* list)
    : TSupplierRecordForm(owner, dm, "GSP_RYZZ", QStringLiteral("FormGSP_RYZZ_Add"), QStringLiteral("供货方人员资质"), list)
{
    // Kept in a member because checks() puts the focus here when the name is missing; the plain
    // edits need no pointer, as they are reached through the column map.
    DBEdit_XM = addEdit(QStringLiteral("人员姓名："), "XM", "DBEdit_XM");
    addEdit(QStringLiteral("人员职务："), "ZW", "DBEdit1");
    addEdit(QStringLiteral("身份证号："), "SFZH", "DBEdit2");
    addEdit(QStringLiteral("资格证号："), "ZGZH", "DBEdit3");
    addEdit(QStringLiteral("授权区域："), "SQQY", "DBEdit4");
    DBMemo1 = addMemo(QStringLiteral("授权商品范围："), "SQSPFW", "DBMemo1");
    addEdit(QStringLiteral("授权起始日期："), "SQQSRQ", "DBEdit6");
    addEdit(QStringLiteral("授权结束日期："), "SQJSRQ", "DBEdit7");
    addEdit(QStringLiteral("备案结束日期："), "BAJSRQ", "DBEdit8");
    addEdit(QStringLiteral("授 权 人："), "SQR", "DBEdit9");
    addEdit(QStringLiteral("人员备注："), "RYBZ", "DBEdit10");
    // The button is created first because addMemo() places it beside the memo.
    btChoice1 = new QPushButton(QStringLiteral("..."), this);
    btChoice1->setObjectName(QStringLiteral("btChoice1"));
    DBMemo2 = addMemo(QStringLiteral("特殊药品经营权："), "TSYPJYQ", "DBMemo2", btChoice1);
    btChoice2 = new QPushButton(QStringLiteral("..."), this);
    btChoice2->setObjectName(QStringLiteral("btChoice2"));
    DBMemo3 = addMemo(QStringLiteral("药品经营范围控制："), "YPJYFWKZ", "DBMemo3", btChoice2);
    addEdit(QStringLiteral("查询核实人："), "CXHSR", "DBEdit11");
    addEdit(QStringLiteral("核实日期："), "HSRQ", "DBEdit12");
    addEdit(QStringLiteral("备      注："), "HSBZ", "DBEdit13");
    connect(btChoice1, &QPushButton::clicked, this, &TFormGSP_RYZZ_Add::btChoice1Click);
    connect(btChoice2, &QPushButton::clicked, this, &TFormGSP_RYZZ_Add::btChoice2Click);
    // Comes after all boxes, since it loads and shows the record.
    addButtons();
}

namespace {

// A picker of names over the text held (pre-ticked); its ticked names, joined by "、", replace it.
void chooseNames(TSupplierRecordForm& form, const char* className, const QString& name, const QString& column)
{
    // Shared by both choose buttons. The column's present text goes to the picker, and the text
    // returned replaces it as a whole, so names unticked there disappear from the record.
    if (form.record().count() == 0 || !Pickers::Require(QString::fromLatin1(className), name, &form))
        return;
    Pickers::Request request{{{QStringLiteral("text"), form.record().value(0, column).toString()}}};
    QVariantMap result;
    if (!Pickers::Run(QString::fromLatin1(className), request, &result))
        return;
    const QString chosen = result.value(QStringLiteral("text")).toString();
    // A confirmed but empty choice leaves the old text standing; the column can be emptied only by
    // editing the memo.
    if (chosen.isEmpty())
        return;
    form.record().setValue(0, column, chosen);
    // showRow() fills the memo with its change handler switched off, so the change has to be
    // marked here or closing would not ask about it.
    form.markChanged();
    form.showRow();
}

}  // namespace

void TFormGSP_RYZZ_Add::btChoice1Click()
{
    chooseNames(*this, "TFormChoiceTsyp", QStringLiteral("特殊药品分类选择"), QStringLiteral("TSYPJYQ"));
}

void TFormGSP_RYZZ_Add::btChoice2Click()
{
    chooseNames(*this, "TFormChoiceJyfw", QStringLiteral("经营范围选择"), QStringLiteral("YPJYFWKZ"));
}

bool TFormGSP_RYZZ_Add::checks()
{
    // Reads the record rather than the boxes: the supplier box may hold typed text that has not
    // been resolved to a partner. The first empty field gets the focus and stops the save.
    if (WarnIfEmpty(this, record_.value(0, QStringLiteral("DWBM")).toString(), QStringLiteral("供应商"))) {
        DBEdit_DW->setFocus();
        return false;
    }
    if (WarnIfEmpty(this, record_.value(0, QStringLiteral("XM")).toString(), QStringLiteral("人员姓名"))) {
        DBEdit_XM->setFocus();
        return false;
    }
    return true;
}

void RegisterSupplierStaffWindows()
{
    // The pointer stays valid for the registered factories because the description is a function
    // static.
    const RegisterDescription* d = &SupplierStaffRegister();
    WindowRegistry::Register(d->listClass(), [d](QWidget* owner, const QStringList&) -> QWidget* {
        return d->makeList(owner, *FormDM);
    });
    WindowRegistry::Register(d->editClass(), [d](QWidget* owner, const QStringList&) -> QWidget* {
        // Opened directly, the edit window has no list behind it: it starts with a blank record,
        // and stepping to other rows does nothing.
        return d->makeDocumentEdit(owner, *FormDM, nullptr);
    });
}

}  // namespace gsp
