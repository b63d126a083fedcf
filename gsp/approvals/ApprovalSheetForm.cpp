/*
 * Runs the dialog frame that approval sheets share, on top of one ApprovalSheet that holds the
 * rows and makes the decisions. Typing a code closes the loaded sheet, and leaving the field looks
 * the code up, loads it, fills the bound controls and sets what is enabled. Edits flow back
 * through bind into the master or approval row and reach the database when SaveRecord runs, which
 * saving, approving, unapproving and printing share. Setup has an order: opinionGroup and
 * addSheetButtons make widgets that finishSetup and the refresh methods use unchecked, so both
 * come before it.
 */
#include "ApprovalSheetForm.h"

#include "db/Db.h"
#include "docs/DocumentHelpers.h"  // SetEditEnabled, ShowSignDialog
#include "print/PreviewForm.h"
#include "print/PrintFormat.h"
#include "print/PrintFormatForms.h"
#include "print/ReportEngine.h"
#include "session/DMForm.h"
#include "session/Rights.h"
#include "ui/BLL_2.h"
#include "ui/HotKeys.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace gsp {

namespace {
const QString kHint = QStringLiteral("提示：");

// Auto-default is off because a QDialog otherwise clicks such a button on Enter, and Enter here is
// meant to move between fields.
QPushButton* button(QWidget* parent, const QString& name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}
}  // namespace

// Drops the time of day: 2024-03-05 14:30 gives "2024-03-05". A value that yields no valid date
// gives an empty text.
QString SheetDateText(const QVariant& v)
{
    const QDateTime d = db::toDateTime(v);
    return d.isValid() ? d.date().toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

// The sheet keeps a reference to the description, so d must outlive this window.
TApprovalSheetForm::TApprovalSheetForm(QWidget* owner, TFormDM& dm, const ApprovalSheetDescription& d)
    : QDialog(owner), dm_(dm), sheet_(dm, d)
{
    Edit_BM = new QLineEdit(this);
    Edit_BM->setObjectName(QStringLiteral("Edit_BM"));
    Edit_BM->setMaxLength(15);
    btTS = button(this, QStringLiteral("btTS"), QStringLiteral("..."));
    // Without focus, a click on this button does not take the cursor out of Edit_BM, so the click
    // by itself does not end the editing and start a lookup.
    btTS->setFocusPolicy(Qt::NoFocus);
    stMessage = new QLabel(QStringLiteral("未审核"), this);
    stMessage->setObjectName(QStringLiteral("stMessage"));
}

TApprovalSheetForm::~TApprovalSheetForm() = default;

// Gathers the two widgets made in the constructor into one cell; adding them to the layout moves
// them under the box.
QWidget* TApprovalSheetForm::codeBox(QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(Edit_BM);
    row->addWidget(btTS);
    return box;
}

// Ties a control to one column, of the master row or else the approval row, and returns it so the
// call can sit inside addWidget. Controls are kept by the column's upper-case name alone, so a
// name bound twice, even once per row, leaves only the later control to be filled by showRow.
QWidget* TApprovalSheetForm::bind(bool master, const QString& column, QWidget* w)
{
    if (w->objectName().isEmpty())
        w->setObjectName(QStringLiteral("Edit_") + column);
    controls_.insert(column.toUpper(), w);
    masterOf_.insert(w, master);
    // Writes the operator's entry into the held row. showing_ stops the texts that showRow sets
    // from being written back as if they had been entered.
    auto put = [this, master, column](const QString& text) {
        if (showing_ || !sheet_.isOpen())
            return;
        RowSet& rows = master ? sheet_.master() : sheet_.approval();
        // An emptied control stores NULL, not an empty string. A column missing from the row set
        // gives a negative index and is skipped.
        const int c = rows.columnIndex(column);
        // A text the column cannot hold (a price that is no number) keeps the stored value.
        if (c >= 0 && !rows.TrySetValue(0, c, text.isEmpty() ? QVariant() : QVariant(text)))
            showRow();
    };
    // textEdited reports typing only, so a setText from code does not reach the row this way. The
    // combo box signals also fire on changes made by code, which is why put needs the showing_
    // test.
    if (auto* e = qobject_cast<QLineEdit*>(w))
        connect(e, &QLineEdit::textEdited, this, put);
    else if (auto* box = qobject_cast<QComboBox*>(w)) {
        if (box->isEditable())
            connect(box, &QComboBox::editTextChanged, this, put);
        else
            connect(box, &QComboBox::currentTextChanged, this, put);
    }
    return w;
}

// Builds three opinion lines and the approver's line. Line i binds column YJ(i+1) of the approval
// row, so i = 0 gives YJ1, btQZ1 and the first slot. Missing labels come out blank. The grid is
// handed back on request so that the caller can add to it.
QGroupBox* TApprovalSheetForm::opinionGroup(const QStringList& labels, const QString& approverLabel, QGridLayout** grid)
{
    auto* opinions = new QGroupBox(QStringLiteral("审批意见"), this);
    auto* og = new QGridLayout(opinions);
    for (int i = 0; i < 3; ++i) {
        og->addWidget(new QLabel(labels.value(i), opinions), i, 0);
        og->addWidget(bind(false, QStringLiteral("YJ%1").arg(i + 1), new QLineEdit(opinions)), i, 1);
        btQZ[i] = button(opinions, QStringLiteral("btQZ%1").arg(i + 1), QStringLiteral("签字"));
        btQZ[i]->setProperty("Tag", i + 1);
        og->addWidget(btQZ[i], i, 2);
        Edit_QZ[i] = new QLineEdit(opinions);
        Edit_RQ[i] = new QLineEdit(opinions);
        // Signer and date are display only; they change through SignOpinion, never by typing.
        for (QLineEdit* e : {Edit_QZ[i], Edit_RQ[i]}) {
            e->setReadOnly(true);
            e->setFocusPolicy(Qt::NoFocus);
        }
        og->addWidget(Edit_QZ[i], i, 3);
        og->addWidget(new QLabel(QStringLiteral("签字日期："), opinions), i, 4);
        og->addWidget(Edit_RQ[i], i, 5);
        // i is captured by value, since the loop variable is gone when the click comes. Slots
        // count from 1 here and from 0 in the sheet.
        connect(btQZ[i], &QPushButton::clicked, this, [this, i] { SignOpinion(i + 1); });
    }
    Edit_SHR = new QLineEdit(opinions);
    Edit_SHRQ = new QLineEdit(opinions);
    for (QLineEdit* e : {Edit_SHR, Edit_SHRQ}) {
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
    }
    og->addWidget(new QLabel(approverLabel, opinions), 3, 0);
    og->addWidget(Edit_SHR, 3, 1);
    og->addWidget(new QLabel(QStringLiteral("审核日期："), opinions), 3, 4);
    og->addWidget(Edit_SHRQ, 3, 5);
    if (grid)
        *grid = og;
    return opinions;
}

void TApprovalSheetForm::addSheetButtons(QHBoxLayout* row)
{
    // Made here, after the sheet's fields: the Tab and Enter order follows the order of making.
    btSave = button(this, QStringLiteral("btSave"), QStringLiteral("保存[&S]"));
    btDelete = button(this, QStringLiteral("btDelete"), QStringLiteral("删除[&D]"));
    btOK = button(this, QStringLiteral("btOK"), QStringLiteral("审核通过[&T]"));
    btNotOK = button(this, QStringLiteral("btNotOK"), QStringLiteral("取消审核[&Q]"));
    btExit = button(this, QStringLiteral("btExit"), QStringLiteral("退出[&E]"));
    for (QPushButton* b : {btSave, btDelete, btOK, btNotOK, btExit})
        row->addWidget(b);
}

// The last setup step. A code passed in is opened at once, and if nothing matches it the window
// stays empty without a message.
void TApprovalSheetForm::finishSetup(const QString& code)
{
    connect(btSave, &QPushButton::clicked, this, &TApprovalSheetForm::btSaveClick);
    connect(btDelete, &QPushButton::clicked, this, &TApprovalSheetForm::btDeleteClick);
    connect(btOK, &QPushButton::clicked, this, &TApprovalSheetForm::btOKClick);
    connect(btNotOK, &QPushButton::clicked, this, &TApprovalSheetForm::btNotOKClick);
    connect(btExit, &QPushButton::clicked, this, &QDialog::reject);
    // Must be connected before the setText below: Edit_BMChange raises the flag without which
    // Edit_BMExit returns at once.
    connect(Edit_BM, &QLineEdit::textChanged, this, &TApprovalSheetForm::Edit_BMChange);
    connect(Edit_BM, &QLineEdit::editingFinished, this, [this] { Edit_BMExit(true); });
    new WindowMnemonics(this);

    RefreshApprovalState();
    if (!code.isEmpty()) {
        Edit_BM->setText(code);  // flagged as typed: the exact code is looked up
        Edit_BMExit(false);
    }
}

// Fills the controls from the held rows, or blanks them when no sheet is open. It also serves to
// put back the stored value after a refused entry.
void TApprovalSheetForm::showRow()
{
    showing_ = true;
    for (auto it = controls_.begin(); it != controls_.end(); ++it) {
        const RowSet& rows = masterOf_.value(it.value()) ? sheet_.master() : sheet_.approval();
        const QVariant v = sheet_.isOpen() ? rows.value(0, it.key()) : QVariant();
        // Fifteen significant digits hide binary rounding: a stored 0.1 + 0.2 shows as 0.3, not
        // 0.30000000000000004.
        const QString text = v.isNull() ? QString()
                                        : (v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'g', 15)
                                                                           : v.toString());
        if (auto* e = qobject_cast<QLineEdit*>(it.value()))
            e->setText(text);
        else if (auto* box = qobject_cast<QComboBox*>(it.value())) {
            if (box->isEditable())
                box->setEditText(text);
            else
                box->setCurrentIndex(box->findText(text));  // a value not listed shows blank, never another
        }
    }
    // The window has three opinion lines; a description with fewer slots leaves the remaining
    // signer and date fields as they are.
    const QList<OpinionSlot>& slots = sheet_.description().slots;
    for (int i = 0; i < 3 && i < slots.size(); ++i) {
        Edit_QZ[i]->setText(sheet_.approvalValue(slots[i].signer).toString());
        Edit_RQ[i]->setText(SheetDateText(sheet_.approvalValue(slots[i].date)));
    }
    Edit_SHR->setText(sheet_.approvalValue("SHR").toString());
    Edit_SHRQ->setText(SheetDateText(sheet_.approvalValue("SHRQ")));
    // Called while showing_ is still set, so a bound control changed in there does not write to
    // the row.
    showExtras();
    showing_ = false;
}

// Puts a code in the field without a lookup. EditFlag is 0 when the code is settled, 1 when it has
// changed and awaits lookup, and 2 while this method sets it, which makes Edit_BMChange stand
// aside.
void TApprovalSheetForm::setCode(const QString& code)
{
    EditFlag = 2;
    Edit_BM->setText(code);
    EditFlag = 0;
}

// Closes the sheet at the first changed character, so the fields of one code do not stay beside
// the text of another.
void TApprovalSheetForm::Edit_BMChange()
{
    if (EditFlag == 2)
        return;
    EditFlag = 1;
    sheet_.Close();
    showRow();
    RefreshApprovalState();
}

// Looks up a changed code and loads its sheet. typed is true when the operator left the field and
// false when code supplied the value; only the typed case reports that nothing was found.
void TApprovalSheetForm::Edit_BMExit(bool typed)
{
    if (EditFlag != 1)
        return;
    // Cleared before any message box opens: the box takes the focus, which can signal
    // editingFinished again, and that second call must find nothing to do.
    EditFlag = 0;
    const QString text = Edit_BM->text().trimmed();
    if (text.isEmpty())
        return;
    QList<QPair<QString, QVariant>> params;
    const QString sql = codeQuery(text, typed, params);
    RowSet matches(dm_.MainConnection);
    matches.Open(sql, params);
    if (matches.count() == 0) {
        if (!typed)
            return;
        MsgBox(this, noMatchMessage(), kHint, mb::Ok | mb::IconWarning);
        setCode(QString());
        Edit_BM->setFocus();
        return;
    }
    int row = 0;
    // Several matches need a choice. Declining leaves the sheet closed and the typed text in
    // place.
    if (matches.count() > 1 && !chooseMatch(matches, row))
        return;
    // The query must deliver a BM column. A negative row from the chooser falls back to the first
    // match.
    const QString code = matches.value(std::max(row, 0), QStringLiteral("BM")).toString();
    // The field takes the stored code in place of what was typed, which may have been only a
    // search text; btDeleteClick later reloads by this field.
    setCode(code);
    sheet_.Load(code);
    showRow();
    loaded();
    RefreshApprovalState();
}

void TApprovalSheetForm::loadChosen(const QString& code)
{
    Edit_BM->setText(code);
    // Set by hand because setText sends no change signal when the text is the same, and choosing
    // the code already shown would then load nothing.
    EditFlag = 1;
    Edit_BMExit(false);
}

// Sets what is enabled from the approval flag and the slots; called after whatever may change
// either.
void TApprovalSheetForm::RefreshApprovalState()
{
    const bool open = sheet_.isOpen();
    const bool approved = sheet_.approved();
    btOK->setEnabled(!approved);
    btNotOK->setEnabled(approved);
    btDelete->setEnabled(!approved);
    // This covers the opinion fields too, so the slot loop below has to come after it to narrow
    // them again.
    for (QWidget* w : controls_)
        w->setEnabled(!approved);
    lockExtras(approved);
    stMessage->setText(approved ? QStringLiteral("已审核") : QStringLiteral("未审核"));
    for (int i = 0; i < 3; ++i) {
        const bool slotOpen = open && sheet_.SlotOpen(i, dm_.OperatorName);
        // With no sheet open the slots stay enabled. With one open and unapproved, a slot signed
        // by somebody else gives slotOpen false, so its button and opinion are locked for this
        // operator.
        btQZ[i]->setEnabled(!approved && (slotOpen || !open));
        if (QWidget* e = control(QStringLiteral("YJ%1").arg(i + 1)))
            SetEditEnabled(e, !approved && (slotOpen || !open));
    }
}

bool TApprovalSheetForm::CheckRequiredFields()
{
    // The check sees what the controls show, also those no column is bound to.
    takeOverControls();
    QString column;
    if (sheet_.CheckRequiredFields(this, &column))
        return true;
    // The sheet has already told the operator what is wrong; only the focus is left to set.
    if (QWidget* w = focusFor(column))
        w->setFocus();
    return false;
}

// Signs or withdraws the operator's signature in a slot counted from 1. The required fields must
// pass first, and nothing is saved here.
void TApprovalSheetForm::SignOpinion(int slot)
{
    if (!sheet_.isOpen() || !CheckRequiredFields())
        return;
    const SignDecision decision = sheet_.DecideSign(slot - 1, dm_.OperatorName);
    switch (decision.step) {
    case SignStep::Refused:
        MsgBox(this, decision.message, kHint, mb::Ok | mb::IconWarning);
        return;
    case SignStep::Nothing:
        return;
    case SignStep::Withdraw:
        if (MsgBox(this, QStringLiteral("您已签过字了。您打算取消签字吗?"), kHint,
                   mb::YesNo | mb::IconQuestion | mb::DefaultButton2) == mb::IdYes)
            sheet_.Withdraw(slot - 1);
        break;
    case SignStep::Sign: {
        QString code, name;
        // A true result ends the signing with the slot untouched.
        if (ShowSignDialog(code, name, QString(), sheet_.description().slots[slot - 1].post, this))
            return;
        const QString refusal = sheet_.Sign(slot - 1, name, dm_.SessionDate);
        if (!refusal.isEmpty())
            MsgBox(this, refusal, kHint, mb::Ok | mb::IconWarning);
        break;
    }
    }
    showRow();
    RefreshApprovalState();
}

// Returns true only when the save went through, so callers can go on to their own message or to
// printing. Failures are told here, except a code with no sheet loaded, which returns false
// silently.
bool TApprovalSheetForm::SaveRecord(SaveMode mode)
{
    if (Edit_BM->text().trimmed().isEmpty()) {
        const QString message = emptyCodeMessage();
        if (!message.isEmpty())
            MsgBox(this, message, kHint, mb::Ok | mb::IconInformation);
        return false;
    }
    if (!sheet_.isOpen())
        return false;
    // Unapproving and printing skip this and work with what the rows already hold.
    if (mode == SaveMode::Save || mode == SaveMode::Approve)
        takeOverControls();
    if (mode == SaveMode::Approve) {
        QString column;
        // Save leaves the checks to its caller, so they must pass before it: required fields
        // first, then opinions and signatures.
        if (!CheckRequiredFields())
            return false;
        if (!sheet_.CheckApproval(this, &column)) {
            if (QWidget* w = focusFor(column))
                w->setFocus();
            return false;
        }
    }
    QString lost;
    try {
        lost = sheet_.Save(mode, dm_.OperatorName, dm_.SessionDate);
    } catch (const db::DbError& e) {
        MsgBoxWithReason(this, QStringLiteral("保存失败！"), e.message(), kHint, mb::IconWarning);
        RefreshApprovalState();
        return false;
    }
    // A returned text means another user changed the rows first. As after an exception, showRow is
    // not called, so the entries stay on screen.
    if (!lost.isEmpty()) {
        MsgBoxWithReason(this, QStringLiteral("保存失败！"), lost, kHint, mb::IconWarning);
        RefreshApprovalState();
        return false;
    }
    showRow();
    RefreshApprovalState();
    // The other modes stay quiet because their callers report the result themselves.
    if (mode == SaveMode::Save)
        MsgBox(this, QStringLiteral("保存成功！"), kHint, mb::Ok);
    return true;
}

void TApprovalSheetForm::btOKClick()
{
    // A true result from CheckBillRight stops the action, here and in the other handlers.
    if (CheckBillRight(dm_, sheet_.description().kind, QStringLiteral("OK")))
        return;
    if (SaveRecord(SaveMode::Approve))
        MsgBox(this, QStringLiteral("审核成功！"), kHint, mb::Ok);
}

void TApprovalSheetForm::btNotOKClick()
{
    if (CheckBillRight(dm_, sheet_.description().kind, QStringLiteral("Not OK")))
        return;
    if (SaveRecord(SaveMode::Unapprove))
        MsgBox(this, QStringLiteral("取消审核成功！"), kHint, mb::Ok);
}

void TApprovalSheetForm::btDeleteClick()
{
    // A new approval row has nothing stored to delete.
    if (!sheet_.isOpen() || sheet_.isNew())
        return;
    if (CheckBillRight(dm_, sheet_.description().kind, QStringLiteral("Delete")))
        return;
    if (MsgBox(this, QStringLiteral("您确信要删除该表吗?"), kHint, mb::YesNo | mb::IconQuestion | mb::DefaultButton2) !=
        mb::IdYes)
        return;
    try {
        sheet_.DeleteApproval();
    } catch (const db::DbError& e) {
        MsgBoxWithReason(this, QStringLiteral("删除失败！"), e.message(), kHint, mb::IconWarning);
        return;
    }
    MsgBox(this, QStringLiteral("删除成功！"), kHint, mb::Ok);
    // The master row stays; its sheet starts again from a new approval row.
    sheet_.Load(Edit_BM->text().trimmed());
    // The same order as after a lookup: fields, then loaded, then the enabled state.
    showRow();
    loaded();
    RefreshApprovalState();
}

QString TApprovalSheetForm::printFormatFile(const QString& format)
{
    return PrintFormats::LookUp(PrintFormats::ContextOf(dm_), PrintFormats::Family::Gsp, format).fileName;
}

// Saves first, so that the printout and the stored rows agree; a failed save prints nothing.
void TApprovalSheetForm::printAs(const QString& format)
{
    if (!SaveRecord(SaveMode::BeforePrint))
        return;
    if (printFormatFile(format).isEmpty() || CheckBillRight(dm_, sheet_.description().kind, QStringLiteral("Print")))
        return;
    const ChosenFormat chosen =
        ChoosePrintFormat(this, PrintFormats::ContextOf(dm_), PrintFormats::Family::Gsp, format, report::ReportTemplate(), false);
    QHash<QString, report::Dataset> datasets;
    // Only the approval row goes in as a dataset; other values are asked for by name through
    // PrintValue.
    datasets.insert(QStringLiteral("SQL_ZB"), report::Dataset::FromRowSet(sheet_.approval()));
    const report::VariableCallback values = [this](const report::VariableRequest& r) { return PrintValue(r.name); };
    const bool preview = chosen.lookup.preview;
    // The message follows direct printing only, not a preview.
    if (report::ShowReport(this, chosen.report, datasets, values, preview, 1, chosen.rowsPerPage()) && !preview)
        MsgBox(this, QStringLiteral("打印完成！"), kHint, mb::Ok);
}

// Accept, reject and closing the window all end here in a QDialog. Returning without the base call
// keeps the window open with its entries, and No is the default answer.
void TApprovalSheetForm::done(int result)
{
    if (sheet_.HasPendingUpdates() &&
        MsgBox(this, QStringLiteral("数据没有保存，您确信要退出吗"), QStringLiteral("提示"),
               mb::YesNo | mb::IconQuestion | mb::DefaultButton2) != mb::IdYes)
        return;
    sheet_.Close();
    QDialog::done(result);
}

void TApprovalSheetForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    // Tried before QDialog sees the key, because the base class uses Enter to click a default
    // button.
    if (EnterToNextControl(this, focusWidget(), event->key(), dm_.HotKeyCommand))
        return;
    QDialog::keyPressEvent(event);
}

}  // namespace gsp
