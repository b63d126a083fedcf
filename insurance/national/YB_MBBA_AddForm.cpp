/*
 * Builds the editor for one filing and carries its record from loading through saving, submitting
 * and cancelling. filing_ holds the values: typing and choices go into it at once, showRow copies
 * it back into the controls, and the dates stay in their pickers until SaveRecord collects them.
 * The filing's status decides which controls are open, so setControlsByStatus has to follow
 * whatever changes it. Submitting runs checks, local save, platform call and local mark in that
 * order; cancelling calls the platform before it marks the row. Two flags, showing_ and
 * lookingUp_, keep the handlers from reacting to the form's own updates and to a disease lookup
 * already under way.
 */
#include "YB_MBBA_AddForm.h"

#include "YB_MBBA_ListForm.h"
#include "YB_Nation.h"
#include "YB_NationService.h"

#include "base/DateHelpers.h"
#include "base/Prompter.h"
#include "db/Db.h"
#include "docs/DataUtils.h"
#include "docs/DocumentHelpers.h"
#include "docs/Numbering.h"
#include "lists/Pickers.h"
#include "session/DMForm.h"
#include "session/InsuranceModules.h"
#include "ui/BLL_2.h"
#include "ui/HotKeys.h"
#include "ui/MsgUtils.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kCaption = QStringLiteral("慢特病备案");
const QString kHint = QStringLiteral("提示：");

// A push button in a QDialog is auto-default unless told otherwise, and Enter would then press it;
// here Enter is wanted for moving between the controls (see keyPressEvent).
QPushButton* button(QWidget* parent, QHBoxLayout* bar, const QString& caption, const char* name)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    bar->addWidget(b);
    return b;
}

// The second button, No, is preselected, and any answer other than Yes counts as a refusal, so a
// stray Enter neither submits nor cancels a filing.
bool askYes(QWidget* owner, const QString& text)
{
    return MsgBox(owner, text, kHint, mb::YesNo | mb::IconQuestion | mb::DefaultButton2) == mb::IdYes;
}

}  // namespace

// The order at the end matters: both lookup boxes are filled and the pickers get their defaults
// before LoadRecord, which searches the boxes by code, reads departments_ for a name and
// overwrites the dates of a stored filing.
TFormYB_MBBA_Add::TFormYB_MBBA_Add(QWidget* owner, TFormDM& dm, TFormYB_MBBA_List* list,
                                   const nation::FilingPerson& person)
    : QDialog(owner), dm_(dm), list_(list), person_(person), filing_(dm), departments_(dm.MainConnection),
      insutypes_(dm.MainConnection)
{
    setObjectName(QStringLiteral("FormYB_MBBA_Add"));
    setWindowTitle(kCaption + (list ? QStringLiteral("－编辑") : QStringLiteral("－新增")));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    int line = 0;
    auto label = [&](const QString& text, int column) { grid->addWidget(new QLabel(text, this), line, column); };
    // Creates an edit tied to one column of the filing. The column name serves both as the key in
    // edits_ and as the tail of the object name, for example "tel" gives Edit_tel. showRow and
    // setControlsByStatus loop over edits_, so a field added through here is shown and locked
    // without further code.
    auto text = [&](const char* column, const QString& caption, int at) {
        label(caption, at);
        auto* e = new QLineEdit(this);
        e->setObjectName(QStringLiteral("Edit_") + QLatin1String(column));
        grid->addWidget(e, line, at + 1);
        const QString name = QLatin1String(column);
        edits_.insert(name, e);
        // textEdited is emitted for the user's typing and not for setText, so showRow does not
        // write values back. The name is captured by value because the handler outlives this
        // constructor.
        connect(e, &QLineEdit::textEdited, this, [this, name](const QString& typed) {
            if (!showing_)
                filing_.setValue(name, typed);
        });
        return e;
    };
    // Date boxes are neither in edits_ nor connected to filing_: LoadRecord sets them, pickerDates
    // reads them, and setControlsByStatus has to name each one.
    auto date = [&](const char* name, const QString& caption, int at) {
        label(caption, at);
        QDateEdit* p = DateHelpers::NewDateBox(this, name, dm.SessionDate);
        grid->addWidget(p, line, at + 1);
        return p;
    };

    Edit_psn_no = text("psn_no", QStringLiteral("人员编号"), 0);
    Edit_psn_name = text("psn_name", QStringLiteral("人员姓名"), 2);
    ++line;
    label(QStringLiteral("险种类型"), 0);
    cbInsutype = new QComboBox(this);
    cbInsutype->setObjectName(QStringLiteral("cbInsutype"));
    cbInsutype->setEditable(false);
    grid->addWidget(cbInsutype, line, 1);
    label(QStringLiteral("慢特病种"), 2);
    {
        auto* row = new QHBoxLayout;
        // Not created through text(): what is typed here must not reach the filing before
        // DiseaseCodeSetText has resolved it to a code and a name.
        Edit_opsp_dise_code = new QLineEdit(this);
        Edit_opsp_dise_code->setObjectName(QStringLiteral("Edit_opsp_dise_code"));
        btDisease = new QPushButton(QStringLiteral("…"), this);
        btDisease->setObjectName(QStringLiteral("btDisease"));
        btDisease->setAutoDefault(false);
        // Without a focus policy a click leaves the focus in the code edit, so its editingFinished
        // does not start a lookup of half-typed text before the picker opens.
        btDisease->setFocusPolicy(Qt::NoFocus);
        btDisease->setMaximumWidth(28);
        Edit_opsp_dise_name = new QLineEdit(this);
        Edit_opsp_dise_name->setObjectName(QStringLiteral("Edit_opsp_dise_name"));
        Edit_opsp_dise_name->setReadOnly(true);
        Edit_opsp_dise_name->setFocusPolicy(Qt::NoFocus);
        row->addWidget(Edit_opsp_dise_code, 1);
        row->addWidget(btDisease);
        row->addWidget(Edit_opsp_dise_name, 2);
        grid->addLayout(row, line, 3);
    }
    ++line;
    Edit_tel = text("tel", QStringLiteral("联系电话"), 0);
    Edit_addr = text("addr", QStringLiteral("联系地址"), 2);
    ++line;
    Edit_insu_optins = text("insu_optins", QStringLiteral("参保机构医保区划"), 0);
    dtHospIdeDate = date("dtHospIdeDate", QStringLiteral("医院鉴定日期"), 2);
    ++line;
    Edit_ide_fixmedins_no = text("ide_fixmedins_no", QStringLiteral("鉴定定点医药机构编号"), 0);
    Edit_ide_fixmedins_name = text("ide_fixmedins_name", QStringLiteral("鉴定定点医药机构名称"), 2);
    ++line;
    Edit_diag_dr_codg = text("diag_dr_codg", QStringLiteral("诊断医师编码"), 0);
    Edit_diag_dr_name = text("diag_dr_name", QStringLiteral("诊断医师姓名"), 2);
    ++line;
    dtBegnDate = date("dtBegnDate", QStringLiteral("备案开始日期"), 0);
    dtEndDate = date("dtEndDate", QStringLiteral("备案结束日期"), 2);
    ++line;
    label(QStringLiteral("部门"), 0);
    cbDept = new QComboBox(this);
    cbDept->setObjectName(QStringLiteral("cbDept"));
    cbDept->setEditable(false);
    grid->addWidget(cbDept, line, 1);
    dtAddDate = date("dtAddDate", QStringLiteral("备案日期"), 2);

    auto* bar = new QHBoxLayout;
    btPrior = button(this, bar, QStringLiteral("上移(&U)"), "btPrior");
    btNext = button(this, bar, QStringLiteral("下移(&D)"), "btNext");
    bar->addStretch(1);
    btSave = button(this, bar, QStringLiteral("保存(&S)"), "btSave");
    btSubmit = button(this, bar, QStringLiteral("提交备案(&T)"), "btSubmit");
    btCancelFiling = button(this, bar, QStringLiteral("取消备案(&C)"), "btCancelFiling");
    btExit = button(this, bar, QStringLiteral("退出(&X)"), "btExit");
    layout->addLayout(bar);
    // Alt and a button's letter act here before any other window's letters.
    new WindowMnemonics(this);

    // editingFinished comes on Enter as well as on losing the focus, so the slot must cope with
    // being called repeatedly for the same text.
    connect(Edit_opsp_dise_code, &QLineEdit::editingFinished, this, &TFormYB_MBBA_Add::DiseaseCodeSetText);
    connect(btDisease, &QPushButton::clicked, this, &TFormYB_MBBA_Add::btDiseaseClick);
    connect(cbDept, &QComboBox::activated, this, &TFormYB_MBBA_Add::DeptChanged);
    connect(cbInsutype, &QComboBox::activated, this, [this] {
        if (!showing_ && cbInsutype->currentIndex() >= 0)
            filing_.setValue(QStringLiteral("insutype"), cbInsutype->currentData());
    });
    connect(btSave, &QPushButton::clicked, this, &TFormYB_MBBA_Add::btSaveClick);
    connect(btSubmit, &QPushButton::clicked, this, &TFormYB_MBBA_Add::btSubmitClick);
    connect(btCancelFiling, &QPushButton::clicked, this, &TFormYB_MBBA_Add::btCancelFilingClick);
    connect(btPrior, &QPushButton::clicked, this, &TFormYB_MBBA_Add::btPriorClick);
    connect(btNext, &QPushButton::clicked, this, &TFormYB_MBBA_Add::btNextClick);
    // reject ends in done(), so leaving by this button meets the same question about unsaved edits
    // as Escape.
    connect(btExit, &QPushButton::clicked, this, &QDialog::reject);

    // Stays empty for a filing opened without a list, which has no neighbours to step to.
    std::optional<RowCursor> rows;
    if (list_)
        rows = RowCursor{list_->currentRow(), list_->rows().count()};
    MovePriorNext(btPrior, btNext, rows, QString());

    LoadDepartmentLookup(dm_, departments_, false, true, QString());
    FillLookupBox(cbDept, departments_, QStringLiteral("BM"), QStringLiteral("MC"));
    TDataSetUtils::OpenCodeList(insutypes_, QStringLiteral("BM_XZLX"), QString());
    FillLookupBox(cbInsutype, insutypes_, QStringLiteral("BM"), QStringLiteral("MC"));

    // The session's date is preferred to the PC's clock. The period offered ends 30 days after it
    // starts: a start on 1 March gives an end on 31 March.
    const QDate today = dm_.SessionDate.isValid() ? dm_.SessionDate : QDate::currentDate();
    dtHospIdeDate->setDate(today);
    dtBegnDate->setDate(today);
    dtEndDate->setDate(today.addDays(30));
    dtAddDate->setDate(today);

    // A list with no current row is treated like no list at all: the filing gets a freshly made
    // key.
    const QString id = list_ && list_->currentRow() >= 0
                           ? list_->rows().value(list_->currentRow(), QStringLiteral("id")).toString()
                           : Numbering::NewTimeKey(0);
    LoadRecord(id);
}

// By the time the base class hides the dialog, filing_ and the other members are already
// destroyed, so a lookup started then would work on dead objects.
TFormYB_MBBA_Add::~TFormYB_MBBA_Add()
{
    // Hiding the dialog, after this body, takes the focus from the disease edit: no lookup then.
    disconnect(Edit_opsp_dise_code, nullptr, this, nullptr);
}

// Dereferences the global FormDM, which must therefore exist before this is called. The dialog
// comes back unshown, with owner as its Qt parent.
TFormYB_MBBA_Add* TFormYB_MBBA_Add::CreateFor(QWidget* owner, TFormYB_MBBA_List* list, const QString& psnNo,
                                              const QString& psnName, const QString& insutype)
{
    return new TFormYB_MBBA_Add(owner, *FormDM, list, nation::FilingPerson{psnNo, psnName, insutype});
}

// Replaces the record in the editor, both on opening and when stepping through the list. person_
// is passed each time; a new filing keeps the dates the constructor put into the pickers.
void TFormYB_MBBA_Add::LoadRecord(const QString& id)
{
    filing_.Load(id, person_);
    if (!filing_.isNew()) {
        showing_ = true;
        auto take = [this](QDateEdit* p, const char* column) {
            const QDate d = filing_.value(QLatin1String(column)).toDate();
            if (d.isValid())
                p->setDate(d);
        };
        take(dtHospIdeDate, "hosp_ide_date");
        take(dtBegnDate, "begndate");
        take(dtEndDate, "enddate");
        take(dtAddDate, "add_date");
        showing_ = false;
    } else if (filing_.value(QStringLiteral("dept_name")).toString().isEmpty()) {
        // The operator's department with its name, as a choice in the box would give it.
        const QString dept = filing_.value(QStringLiteral("dept_code")).toString();
        for (int r = 0; r < departments_.count(); ++r)
            if (departments_.value(r, "BM").toString() == dept)
                filing_.setValue(QStringLiteral("dept_name"), departments_.value(r, "MZ"));
    }
    showRow();
    setControlsByStatus();
}

// One-way copy from filing_ to the controls. The disease lookup also relies on it to discard
// rejected text, since the stored code and name simply overwrite what was typed.
void TFormYB_MBBA_Add::showRow()
{
    showing_ = true;
    for (auto it = edits_.constBegin(); it != edits_.constEnd(); ++it)
        it.value()->setText(filing_.value(it.key()).toString());
    Edit_opsp_dise_code->setText(filing_.value(QStringLiteral("opsp_dise_code")).toString());
    Edit_opsp_dise_name->setText(filing_.value(QStringLiteral("opsp_dise_name")).toString());
    const QString insutype = filing_.value(QStringLiteral("insutype")).toString();
    // A type the code list lacks (a person read at the settlement) is still shown as it is.
    if (!insutype.isEmpty() && cbInsutype->findData(insutype) < 0)
        cbInsutype->addItem(insutype, insutype);
    // Index -1 leaves the box without a choice. A code is always found here, because an unknown
    // one was added just above.
    cbInsutype->setCurrentIndex(insutype.isEmpty() ? -1 : cbInsutype->findData(insutype));
    const QString dept = filing_.value(QStringLiteral("dept_code")).toString();
    // Unlike the insurance type, a department absent from the box is not added: findData gives -1
    // and the box shows nothing, while the filing keeps its code.
    cbDept->setCurrentIndex(dept.isEmpty() ? -1 : cbDept->findData(dept));
    showing_ = false;
}

// Only the submitted status locks the form; in any other one the fields, save and submit are open
// and cancelling is closed. Call it after each load or status change, or the buttons will offer
// steps that no longer fit.
void TFormYB_MBBA_Add::setControlsByStatus()
{
    const bool submitted = filing_.status() == nation::FilingSubmitted;
    btSubmit->setEnabled(!submitted);
    btSave->setEnabled(!submitted);
    btCancelFiling->setEnabled(submitted);
    // The casts give the braced list a single element type, which the loop needs to deduce it.
    for (QWidget* w : {static_cast<QWidget*>(cbInsutype), static_cast<QWidget*>(Edit_opsp_dise_code),
                       static_cast<QWidget*>(btDisease), static_cast<QWidget*>(dtHospIdeDate),
                       static_cast<QWidget*>(dtBegnDate), static_cast<QWidget*>(dtEndDate),
                       static_cast<QWidget*>(cbDept)})
        w->setEnabled(!submitted);
    // as_const keeps the loop from detaching the hash.
    for (QLineEdit* e : std::as_const(edits_))
        e->setEnabled(!submitted);
    // The filing date has a second lock: a setting can forbid changing it even while the rest is
    // editable.
    dtAddDate->setEnabled(!submitted && !dm_.Settings.DenyChangeBillDate);
}

// Turns the typed text into a code and name pair in the filing. Both are set together or not at
// all, so a name never stands beside another disease's code.
void TFormYB_MBBA_Add::DiseaseCodeSetText()
{
    if (showing_ || lookingUp_)
        return;
    const QString typed = Edit_opsp_dise_code->text().trimmed();
    // An emptied edit gets the stored code back, so clearing the text does not clear the disease.
    // Unchanged text needs no query.
    if (typed.isEmpty() || typed == filing_.value(QStringLiteral("opsp_dise_code")).toString()) {
        showRow();
        return;
    }
    // The picker takes the focus away, which ends the editing again.
    lookingUp_ = true;
    const nation::DiseaseFound found = nation::FindDisease(dm_.MainConnection, typed);
    QString code = found.code;
    QString name = found.name;
    // Exactly one match is taken without asking. With none or several, say 3, the picker opens
    // with the typed text as its filter, and dismissing it leaves the filing unchanged.
    const bool chosen = found.count == 1 ||
                        (Pickers::Require(QStringLiteral("TFormChoiceJB"), QStringLiteral("疾病选择"), this) &&
                         PickDisease(code, name, typed));
    if (chosen) {
        filing_.setValue(QStringLiteral("opsp_dise_code"), code);
        filing_.setValue(QStringLiteral("opsp_dise_name"), name);
    }
    lookingUp_ = false;
    showRow();
}

void TFormYB_MBBA_Add::btDiseaseClick()
{
    if (!Pickers::Require(QStringLiteral("TFormChoiceJB"), QStringLiteral("疾病选择"), this))
        return;
    QString code;
    QString name;
    // The code edit may still hold the focus; the picker taking it would otherwise start a second
    // lookup underneath.
    lookingUp_ = true;
    const bool chosen = PickDisease(code, name, QString());
    lookingUp_ = false;
    if (chosen) {
        filing_.setValue(QStringLiteral("opsp_dise_code"), code);
        filing_.setValue(QStringLiteral("opsp_dise_name"), name);
    }
    showRow();
}

// Stores the chosen code and then the matching name from departments_, since the filing carries
// both.
void TFormYB_MBBA_Add::DeptChanged()
{
    if (showing_ || cbDept->currentIndex() < 0)
        return;
    const QString code = cbDept->currentData().toString();
    filing_.setValue(QStringLiteral("dept_code"), code);
    for (int r = 0; r < departments_.count(); ++r)
        if (departments_.value(r, "BM").toString() == code)
            filing_.setValue(QStringLiteral("dept_name"), departments_.value(r, "MZ"));
}

// Stops at the first gap, warns and puts the focus there. If the lookup at the start is dismissed,
// the previously stored disease is back in the filing and is what gets checked.
bool TFormYB_MBBA_Add::CheckRequired()
{
    // A disease typed and not yet looked up is taken first.
    DiseaseCodeSetText();
    struct Required {
        const char* column;
        const char* label;
        bool choose;
        QWidget* control;
    };
    // Values are read from the filing, not from the controls. The order follows the form from top
    // to bottom, and choose selects the kind of warning. Telephone and address are not demanded.
    const Required checks[] = {
        {"psn_no", "人员编号", false, Edit_psn_no},
        {"psn_name", "人员姓名", false, Edit_psn_name},
        {"insutype", "险种类型", true, cbInsutype},
        {"opsp_dise_code", "慢特病种", true, Edit_opsp_dise_code},
        {"insu_optins", "参保机构医保区划", true, Edit_insu_optins},
        {"ide_fixmedins_no", "鉴定定点医药机构编号", false, Edit_ide_fixmedins_no},
        {"ide_fixmedins_name", "鉴定定点医药机构名称", false, Edit_ide_fixmedins_name},
        {"diag_dr_codg", "诊断医师编码", false, Edit_diag_dr_codg},
        {"diag_dr_name", "诊断医师姓名", false, Edit_diag_dr_name},
        {"dept_code", "部门", false, cbDept},
    };
    for (const Required& c : checks) {
        const QString value = filing_.value(QLatin1String(c.column)).toString();
        // The labels are plain char literals, so the source has to be compiled with UTF-8 as its
        // execution character set.
        const QString label = QString::fromUtf8(c.label);
        if (c.choose ? WarnIfNotChosen(this, value, label) : WarnIfEmpty(this, value, label)) {
            c.control->setFocus();
            return false;
        }
    }
    return true;
}

nation::FilingDates TFormYB_MBBA_Add::pickerDates() const
{
    return {dtHospIdeDate->date(), dtBegnDate->date(), dtEndDate->date(), dtAddDate->date()};
}

// Only database errors become text; other exceptions pass through. The controls are refreshed on
// success alone, so after a failure they remain as they were and the user can try again.
QString TFormYB_MBBA_Add::SaveRecord(int status)
{
    try {
        filing_.Save(status, pickerDates());
    } catch (const db::DbError& e) {
        return e.message();
    }
    setControlsByStatus();
    return {};
}

// A service set from outside wins over the running module's. Null means the user has already been
// told, so callers just return.
TYB_NationService* TFormYB_MBBA_Add::service()
{
    if (service_)
        return service_;
    if (TYB_Nation* nation = NationInsurance(dm_))
        return &nation->Service();
    MsgBox(this, QStringLiteral("[") + insurance::kNational + QStringLiteral("]医保接口尚未提供！"), kHint,
           mb::IconWarning);
    return nullptr;
}

// Saves as unsubmitted whatever the status was, so a cancelled filing that is edited and saved
// becomes an unsubmitted one.
void TFormYB_MBBA_Add::btSaveClick()
{
    if (!CheckRequired())
        return;
    const QString error = SaveRecord(nation::FilingUnsubmitted);
    if (error.isEmpty())
        ShowSaveSucceeded(this);
    else
        ShowSaveFailed(this, error);
}

void TFormYB_MBBA_Add::btSubmitClick()
{
    if (!askYes(this, QStringLiteral("您确信要提交备案吗？")) || !CheckRequired())
        return;
    // Fetched before the save, so that without the module the row is not written.
    TYB_NationService* s = service();
    if (!s)
        return;
    // What is filed is what the editor shows, stored before it leaves: the platform is never
    // called inside the save's transaction.
    if (const QString error = SaveRecord(filing_.status()); !error.isEmpty()) {
        ShowSaveFailed(this, error);
        return;
    }
    QString number;
    // An answer without a number counts as not filed, because cancelling later has to send the
    // platform a filing number.
    if (!s->FileChronicDisease(this, filing_.record(), number) || number.isEmpty())
        return;
    try {
        filing_.MarkSubmitted(number);
    } catch (const db::DbError& e) {
        // The platform holds the filing: its number must not be lost with the box.
        dm_.WriteSystemLog(QStringLiteral("慢特病备案已提交,保存备案失败[") + filing_.id() + QStringLiteral("] 备案流水号：") +
                           number + QStringLiteral("：") + e.message());
        ShowErrorBox(this, QStringLiteral("提交备案成功,保存备案失败"),
                     QStringLiteral("备案流水号：") + number + QStringLiteral("，") + e.message());
        return;
    }
    setControlsByStatus();
    ShowMessageInfo(this, QStringLiteral("提交备案成功！"));
}

void TFormYB_MBBA_Add::btCancelFilingClick()
{
    if (!askYes(this, QStringLiteral("您确信要取消备案吗？")))
        return;
    QString reason;
    if (!InputQueryDialog(QStringLiteral("取消备案"), QStringLiteral("取消备案原因"), reason))
        return;
    TYB_NationService* s = service();
    if (!s)
        return;
    const QString number = filing_.value(QStringLiteral("trt_dcla_detl_sn")).toString();
    // The platform goes first. If it refuses, the local filing stays submitted and can be
    // cancelled again.
    if (!s->CancelChronicFiling(this, number, filing_.value(QStringLiteral("psn_no")).toString(), reason))
        return;
    try {
        filing_.MarkCancelled(reason);
    } catch (const db::DbError& e) {
        // The platform has already cancelled at this point, so the log keeps the filing's id and
        // number for matching the two sides.
        dm_.WriteSystemLog(QStringLiteral("慢特病备案已取消,保存失败[") + filing_.id() + QStringLiteral("] 备案流水号：") +
                           number + QStringLiteral("：") + e.message());
        ShowErrorBox(this, QStringLiteral("取消备案失败"), e.message());
        return;
    }
    // The form opens for editing again, and the filing can be submitted anew.
    setControlsByStatus();
    ShowMessageInfo(this, QStringLiteral("取消备案成功！"));
}

// Moves the list's current row along with the editor, so the next step starts from the record
// shown. A negative row means there is nowhere to go, and the record stays.
void TFormYB_MBBA_Add::step(const QString& direction)
{
    if (!list_)
        return;
    const int row = MovePriorNext(btPrior, btNext, RowCursor{list_->currentRow(), list_->rows().count()}, direction);
    if (row < 0)
        return;
    list_->setCurrentRow(row);
    LoadRecord(list_->rows().value(row, QStringLiteral("id")).toString());
}

void TFormYB_MBBA_Add::btPriorClick() { step(QStringLiteral("P")); }

void TFormYB_MBBA_Add::btNextClick() { step(QStringLiteral("N")); }

// Every way of closing the dialog passes through here; returning without the base call keeps it
// open. A submitted filing is not asked about, its fields being locked.
void TFormYB_MBBA_Add::done(int result)
{
    // A cancelled filing is edited as an unsubmitted one: its edits are asked about as well.
    if (filing_.isOpen() && filing_.status() != nation::FilingSubmitted && filing_.hasPendingChanges() &&
        !ConfirmExitUnsaved(this))
        return;
    QDialog::done(result);
}

// Keys that EnterToNextControl does not consume go on to QDialog, which keeps Escape working.
void TFormYB_MBBA_Add::keyPressEvent(QKeyEvent* event)
{
    if (EnterToNextControl(this, focusWidget(), event->key(), 0))
        return;
    QDialog::keyPressEvent(event);
}
