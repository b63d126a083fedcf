/*
 * Shows one registration in a dialog and passes the user's edits to the Registration object reg_,
 * whose document holds the data. Input goes from a control into the document, and showHeader then
 * redraws the controls from it, so what is seen is what the document holds. The flag showing_ and
 * the signal blockers keep that redrawing from being taken for input. A number reaches the
 * document through load, whether typed, offered for a new registration or found by a hot key.
 * Save, print and approve first call gather, which fetches input that has not yet arrived there.
 */
#include "MZ_GHForm.h"

#include "ClinicForms.h"

#include "base/Prompter.h"
#include "docs/AdjacentBills.h"
#include "docs/Rounding.h"
#include "lists/Pickers.h"
#include "print/PrintFormatForms.h"
#include "session/DMForm.h"
#include "session/Rights.h"
#include "ui/BLL_2.h"
#include "ui/GridSetup.h"
#include "ui/HotKeyDefForm.h"
#include "ui/WindowRegistry.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace clinic {

using namespace forms;

namespace {

const QString kHint = QStringLiteral("提示：");

QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

}  // namespace

TFormMZ_GH* TFormMZ_GH::Create(QWidget* owner, TFormDM& dm) { return new TFormMZ_GH(owner, dm, QString()); }

TFormMZ_GH* TFormMZ_GH::CreateWithID(QWidget* owner, TFormDM& dm, const QString& id)
{
    return new TFormMZ_GH(owner, dm, id);
}

// The order matters: controls are created first, then connected, then given the event filter and
// their look-up lists, and the document is loaded last, when showHeader can use everything. An
// empty id starts a new registration.
TFormMZ_GH::TFormMZ_GH(QWidget* owner, TFormDM& dm, const QString& id) : QDialog(owner), dm_(dm), reg_(dm, this)
{
    // Closing hides the dialog without destroying it, so its lifetime stays with the owner or the
    // caller.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowTitle(QStringLiteral("挂号单"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    auto* top = new QVBoxLayout(this);

    auto* bar = new QHBoxLayout;
    top->addLayout(bar);
    Edit_ID = LineEdit(this, "Edit_ID", 0, 16);
    DateTimePicker_RQ = new QDateTimeEdit(this);
    DateTimePicker_RQ->setObjectName(QStringLiteral("DateTimePicker_RQ"));
    DateTimePicker_RQ->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    DateTimePicker_RQ->setProperty("Tag", 9);
    tbSave = Button(this, "tbSave", QStringLiteral("保存[&S]"));
    tbADD = Button(this, "tbADD", QStringLiteral("新增[&A]"));
    tbDelete = Button(this, "tbDelete", QStringLiteral("删除[&D]"));
    tbPrint = Button(this, "tbPrint", QStringLiteral("打印[&P]"));
    tbExit = Button(this, "tbExit", QStringLiteral("退出[&E]"));
    auto* idLabel = new QLabel(QStringLiteral("单号："), this);
    idLabel->setBuddy(Edit_ID);
    bar->addWidget(idLabel);
    bar->addWidget(Edit_ID);
    bar->addWidget(new QLabel(QStringLiteral("日期："), this));
    bar->addWidget(DateTimePicker_RQ);
    for (QPushButton* b : {tbSave, tbADD, tbDelete, tbPrint, tbExit})
        bar->addWidget(b);

    auto* grid = new QGridLayout;
    top->addLayout(grid);
    DBEdit_BM = LineEdit(this, "DBEdit_BM", 9, 15);
    btChoiceWLDW = Button(this, "btChoiceWLDW", QStringLiteral("…"), 9);
    DBEdit_XM = LineEdit(this, "DBEdit_XM", 0, 20);
    DBComboBox_XB = ComboBox(this, "DBComboBox_XB", {QStringLiteral("男"), QStringLiteral("女")});
    DBComboBox_NL = ComboBox(this, "DBComboBox_NL", {QStringLiteral("小孩"), QStringLiteral("成人"), QStringLiteral("老人")});
    DBEdit_DH = LineEdit(this, "DBEdit_DH", 9, 20);
    DBEdit_DZ = LineEdit(this, "DBEdit_DZ", 9, 100);
    DBLookupComboboxEh_BM = ComboBox(this, "DBLookupComboboxEh_BM");
    DBEdit_BMMC = LineEdit(this, "DBEdit_BMMC", 0);
    DBLookupComboboxEh_KS = ComboBox(this, "DBLookupComboboxEh_KS");
    DBEdit_KSMC = LineEdit(this, "DBEdit_KSMC", 0);
    DBLookupComboboxEh_YS = ComboBox(this, "DBLookupComboboxEh_YS");
    DBEdit_YSMC = LineEdit(this, "DBEdit_YSMC", 0);
    DBEdit_JE = LineEdit(this, "DBEdit_JE", 9);
    DBLookupComboboxEh_JSFS = ComboBox(this, "DBLookupComboboxEh_JSFS");
    DBEdit_JSFSMC = LineEdit(this, "DBEdit_JSFSMC", 0);
    DBLookupComboboxEh_JBR = ComboBox(this, "DBLookupComboboxEh_JBR");
    DBEdit_JBRMC = LineEdit(this, "DBEdit_JBRMC", 0);
    DBMemo_BZ = new QPlainTextEdit(this);
    DBMemo_BZ->setObjectName(QStringLiteral("DBMemo_BZ"));
    DBMemo_BZ->setToolTip(QStringLiteral("Ctrl+Enter 换行"));
    DBMemo_BZ->setMaximumHeight(60);
    MemoEnterKeys(DBMemo_BZ);
    DBEdit_ZDR = LineEdit(this, "DBEdit_ZDR", 0);
    DBEdit_SHR = LineEdit(this, "DBEdit_SHR", 0);
    btReadHYK = Button(this, "btReadHYK", QStringLiteral("读会员卡"), 9);
    btReadYBK = Button(this, "btReadYBK", QStringLiteral("读医保卡"), 9);
    // These fields show values from the document and take no input; without a focus policy, Tab
    // and Enter have no reason to stop there.
    for (QLineEdit* e : {DBEdit_BMMC, DBEdit_KSMC, DBEdit_YSMC, DBEdit_JSFSMC, DBEdit_JBRMC, DBEdit_ZDR, DBEdit_SHR}) {
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
    }
    const auto row = [&](int r, const QString& caption, QWidget* a, QWidget* b = nullptr, QWidget* c = nullptr) {
        auto* l = new QLabel(caption, this);
        l->setBuddy(a);
        grid->addWidget(l, r, 0);
        grid->addWidget(a, r, 1);
        if (b)
            grid->addWidget(b, r, 2);
        if (c)
            grid->addWidget(c, r, 3);
    };
    row(0, QStringLiteral("姓名："), DBEdit_BM, btChoiceWLDW, DBEdit_XM);
    row(1, QStringLiteral("性别："), DBComboBox_XB);
    row(2, QStringLiteral("年龄："), DBComboBox_NL);
    row(3, QStringLiteral("电话："), DBEdit_DH);
    row(4, QStringLiteral("住址："), DBEdit_DZ);
    row(5, QStringLiteral("部门："), DBLookupComboboxEh_BM, DBEdit_BMMC);
    row(6, QStringLiteral("科室："), DBLookupComboboxEh_KS, DBEdit_KSMC);
    row(7, QStringLiteral("医生："), DBLookupComboboxEh_YS, DBEdit_YSMC);
    row(8, QStringLiteral("挂号费："), DBEdit_JE);
    row(9, QStringLiteral("结算方式："), DBLookupComboboxEh_JSFS, DBEdit_JSFSMC);
    row(10, QStringLiteral("经办人："), DBLookupComboboxEh_JBR, DBEdit_JBRMC);
    row(11, QStringLiteral("备注："), DBMemo_BZ);
    row(12, QStringLiteral("制单人："), DBEdit_ZDR);
    row(13, QStringLiteral("审核人："), DBEdit_SHR);
    grid->addWidget(btReadHYK, 0, 4);
    grid->addWidget(btReadYBK, 1, 4);

    auto* bottom = new QHBoxLayout;
    top->addLayout(bottom);
    tbHotKey = Button(this, "tbHotKey", QStringLiteral("热键[&H]"));
    btOK = Button(this, "btOK", QStringLiteral("审核通过(&T)"));
    btNotOK = Button(this, "btNotOK", QStringLiteral("取消审核(&Q)"));
    btDYPZ = Button(this, "btDYPZ", QStringLiteral("调阅凭证(&L)"));
    for (QPushButton* b : {tbHotKey, btOK, btNotOK, btDYPZ})
        bottom->addWidget(b);
    bottom->addStretch(1);

    connect(tbSave, &QPushButton::clicked, this, [this] { tbSaveClick(); });
    connect(tbADD, &QPushButton::clicked, this, [this] { tbADDClick(); });
    connect(tbDelete, &QPushButton::clicked, this, [this] { tbDeleteClick(); });
    connect(tbPrint, &QPushButton::clicked, this, [this] { tbPrintClick(); });
    connect(tbExit, &QPushButton::clicked, this, [this] { reject(); });
    connect(tbHotKey, &QPushButton::clicked, this, [this] { tbHotKeyClick(); });
    connect(btOK, &QPushButton::clicked, this, [this] { btOKClick(); });
    connect(btNotOK, &QPushButton::clicked, this, [this] { btNotOKClick(); });
    connect(btDYPZ, &QPushButton::clicked, this, [this] { btDYPZClick(); });
    connect(btChoiceWLDW, &QPushButton::clicked, this, [this] { btChoiceWLDWClick(); });
    connect(btReadHYK, &QPushButton::clicked, this, [this] { btReadHYKClick(); });
    connect(btReadYBK, &QPushButton::clicked, this, [this] { btReadYBKClick(); });
    // The old document is closed at the first changed character, so later edits cannot land in a
    // registration whose number is no longer in the box. Setting the text from code emits this
    // signal too, which is why such places block Edit_ID's signals: otherwise they would close the
    // document and mark the number as typed.
    connect(Edit_ID, &QLineEdit::textChanged, this, [this] {
        numberDirty_ = true;
        reg_.document().Close();
    });
    connect(Edit_ID, &QLineEdit::editingFinished, this, [this] { Edit_IDExit(); });
    // editingFinished also comes when the focus merely leaves the box. The modified flag is set by
    // typing and cleared by setText, so passing through the field starts no patient search.
    connect(DBEdit_BM, &QLineEdit::editingFinished, this, [this] {
        if (DBEdit_BM->isModified())
            patientTyped();
    });
    // textEdited is emitted for the user's typing and not for setText, so redrawing these fields
    // does not write back. The memo and combo box signals below fire in both cases and depend on
    // the blockers in showHeader and the check in take.
    connect(DBEdit_XM, &QLineEdit::textEdited, this, [this](const QString& t) { take("XM", t); });
    connect(DBEdit_DH, &QLineEdit::textEdited, this, [this](const QString& t) { take("DH", t); });
    connect(DBEdit_DZ, &QLineEdit::textEdited, this, [this](const QString& t) { take("DZ", t); });
    connect(DBMemo_BZ, &QPlainTextEdit::textChanged, this, [this] { take("BZ", DBMemo_BZ->toPlainText()); });
    connect(DBComboBox_XB, &QComboBox::currentTextChanged, this, [this](const QString& t) { take("XB", t); });
    connect(DBComboBox_NL, &QComboBox::currentTextChanged, this, [this](const QString& t) { take("NL", t); });
    connect(DBEdit_JE, &QLineEdit::editingFinished, this, [this] {
        if (showing_ || !reg_.isOpen() || reg_.approved() || !DBEdit_JE->isModified())
            return;
        DBEdit_JE->setModified(false);
        // No value means the text was not accepted. The document then keeps its fee, and the
        // showHeader call below puts that fee back in place of the typed text.
        const std::optional<QVariant> v = SetDecimalFieldText(this, {QStringLiteral("挂号费"), 2}, DBEdit_JE->text().trimmed(),
                                                              QStringLiteral("挂号费"));
        if (v)
            reg_.FeeChanged(*v);
        showHeader();
    });
    // Refilling a list changes its index as well, so without the showing_ check showHeader would
    // trigger the step again. The redraw after the step is needed because a choice can change
    // other codes, names and the lists that depend on it.
    const auto chosen = [this](QComboBox* box, auto step) {
        connect(box, &QComboBox::currentIndexChanged, this, [this, box, step] {
            if (showing_ || !reg_.isOpen())
                return;
            step(CodeOf(box));
            showHeader();
        });
    };
    chosen(DBLookupComboboxEh_BM, [this](const QString& c) { reg_.cascade().DepartmentChosen(c); });
    chosen(DBLookupComboboxEh_KS, [this](const QString& c) { reg_.cascade().SectionChosen(c); });
    chosen(DBLookupComboboxEh_YS, [this](const QString& c) { reg_.cascade().DoctorChosen(c); });
    chosen(DBLookupComboboxEh_JBR, [this](const QString& c) { reg_.cascade().HandlerChosen(c); });
    chosen(DBLookupComboboxEh_JSFS, [this](const QString& c) { reg_.MethodChosen(c); });

    keys_ = HotKeys::LoadHotKeys(dm_.MainConnection, QStringLiteral("GHD"));
    installEventFilter(this);
    // findChildren returns the widgets that exist at this moment, so a control created after this
    // loop would not pass its keys through the hot key filter.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
    // Departments and payment methods are filled once here. The section, doctor and handler lists
    // follow the cascade and are refilled by showHeader.
    FillLookup(DBLookupComboboxEh_BM, reg_.cascade().departments, QString());
    FillLookup(DBLookupComboboxEh_JSFS, reg_.methods(), QString());
    // Midnight of the session date is the starting value; it stays when the loaded document has no
    // valid RQ.
    DateTimePicker_RQ->setDateTime(QDateTime(dm_.SessionDate, QTime(0, 0)));
    if (id.trimmed().isEmpty()) {
        tbADDClick();
    } else {
        {
            const QSignalBlocker hold(Edit_ID);
            Edit_ID->setText(id.trimmed());
        }
        load(id.trimmed());
    }
}

void TFormMZ_GH::Edit_IDExit()
{
    // editingFinished can come twice for one entry, on Enter and again when the focus leaves. The
    // flag lets the number be loaded once, and a visit without a change does not reload the
    // document and lose pending edits.
    if (!numberDirty_)
        return;
    numberDirty_ = false;
    load(Edit_ID->text().trimmed());
}

// An empty id closes the document, and a refused one clears the number box. The header and buttons
// are refreshed in either case, so nothing of the previous registration stays on screen.
void TFormMZ_GH::load(const QString& id)
{
    numberDirty_ = false;
    if (id.isEmpty()) {
        reg_.document().Close();
    } else if (reg_.Load(id) == Registration::LoadResult::Refused) {
        const QSignalBlocker hold(Edit_ID);
        Edit_ID->clear();
    }
    showHeader();
    SetButtonStates();
}

void TFormMZ_GH::showHeader()
{
    // Held until the end of the method, as the calls below change texts and indexes whose signals
    // would otherwise reach take or the cascade steps.
    showing_ = true;
    GoodsDocument& d = reg_.document();
    const auto v = [&d](const char* c) { return text(d.headerValue(QString::fromLatin1(c))); };
    ClinicCascade& k = reg_.cascade();
    // These lists depend on the choices made so far, so they are rebuilt from the cascade at each
    // redraw, with the document's code passed along as the one to show.
    FillLookup(DBLookupComboboxEh_KS, k.sections, v("KSBM"));
    FillLookup(DBLookupComboboxEh_YS, k.doctors, v("YSBM"));
    FillLookup(DBLookupComboboxEh_JBR, k.handlers, v("JBRBM"));
    ShowCode(DBLookupComboboxEh_BM, v("BMBM"));
    ShowCode(DBLookupComboboxEh_JSFS, v("JSFSBM"));
    {
        const QSignalBlocker a(DateTimePicker_RQ), b(DBComboBox_XB), c(DBComboBox_NL), m(DBMemo_BZ);
        const QDateTime rq = d.headerValue(QStringLiteral("RQ")).toDateTime();
        // Without a valid RQ the picker keeps its present date, since it cannot show an empty one.
        if (rq.isValid())
            DateTimePicker_RQ->setDateTime(rq);
        ShowText(DBComboBox_XB, v("XB"));
        ShowText(DBComboBox_NL, v("NL"));
        // setPlainText resets the cursor and the undo history, so the memo is left alone while its
        // text already agrees.
        if (DBMemo_BZ->toPlainText() != v("BZ"))
            DBMemo_BZ->setPlainText(v("BZ"));
    }
    DBEdit_BM->setText(v("BM"));
    DBEdit_XM->setText(v("XM"));
    DBEdit_DH->setText(v("DH"));
    DBEdit_DZ->setText(v("DZ"));
    DBEdit_BMMC->setText(v("BMMC"));
    DBEdit_KSMC->setText(v("KSMC"));
    DBEdit_YSMC->setText(v("YSMC"));
    const QVariant je = d.headerValue(QStringLiteral("JE"));
    // A null fee is shown as an empty box, which keeps it distinct from a fee of zero.
    DBEdit_JE->setText(je.isNull() ? QString() : FormatFloatText(0, 2, true, je.toDouble()).trimmed());
    DBEdit_JSFSMC->setText(v("JSFSMC"));
    DBEdit_JBRMC->setText(v("JBRMC"));
    DBEdit_ZDR->setText(v("ZDR"));
    DBEdit_SHR->setText(v("SHR"));
    // From here on the flags mean that the user has typed since the last redraw; gather and the
    // editingFinished handlers rely on that.
    for (QLineEdit* e : {DBEdit_BM, DBEdit_JE})
        e->setModified(false);
    showing_ = false;
}

void TFormMZ_GH::SetButtonStates()
{
    // A closed document counts as not approved: approval and its reversal are both off then, while
    // the input controls stay on and their edits are dropped by take.
    const bool open = reg_.isOpen();
    const bool approved = open && reg_.approved();
    btOK->setEnabled(open && !approved);
    btNotOK->setEnabled(approved);
    btDYPZ->setEnabled(approved);
    SetControlsEnabled(this, !approved, 5);
    // Must come after the group call, so that the setting has the last word on the date. Disabling
    // the picker has a second effect: gather skips a disabled picker and leaves the document's RQ
    // as it is.
    if (!approved && dm_.Settings.DenyChangeBillDate)
        DateTimePicker_RQ->setEnabled(false);
}

// Edits are dropped while showHeader is filling the controls and while no document is open, for
// example between typing a new number and leaving the number box.
void TFormMZ_GH::take(const char* column, const QVariant& value)
{
    if (showing_ || !reg_.isOpen())
        return;
    reg_.document().setHeaderValue(QString::fromLatin1(column), value);
}

// Brings in input that has not yet reached the document. A hot key can start the approval with the
// cursor still in the patient or fee box, before editingFinished has come. The text fields and the
// memo need nothing here, as they write at each change.
void TFormMZ_GH::gather()
{
    if (!reg_.isOpen())
        return;
    if (DBEdit_BM->isModified())
        patientTyped();
    // Emitting the signal runs the fee handler set up in the constructor, so the fee passes the
    // same check as when the box is left, and its flag is cleared.
    if (DBEdit_JE->isModified())
        Q_EMIT DBEdit_JE->editingFinished();
    // The picker has no signal connected to the document, so this is the step that carries its
    // date over.
    if (!reg_.approved() && DateTimePicker_RQ->isEnabled())
        reg_.document().setHeaderValue(QStringLiteral("RQ"), DateTimePicker_RQ->dateTime());
}

// Takes the column named by a DocResult. An empty or unlisted name leaves the focus where it is,
// so callers need not check for success first.
void TFormMZ_GH::focusField(const QString& column)
{
    QWidget* w = nullptr;
    if (column == QLatin1String("XM"))
        w = DBEdit_XM;
    else if (column == QLatin1String("XB"))
        w = DBComboBox_XB;
    else if (column == QLatin1String("DH"))
        w = DBEdit_DH;
    else if (column == QLatin1String("BMBM"))
        w = DBLookupComboboxEh_BM;
    else if (column == QLatin1String("KSBM"))
        w = DBLookupComboboxEh_KS;
    else if (column == QLatin1String("JBRBM"))
        w = DBLookupComboboxEh_JBR;
    else if (column == QLatin1String("JSFSBM"))
        w = DBLookupComboboxEh_JSFS;
    if (w)
        w->setFocus();
}

bool TFormMZ_GH::tbSaveClick()
{
    if (!reg_.isOpen())
        return false;
    gather();
    const DocResult r = reg_.Save(false, this);
    focusField(r.focusField);
    // Redrawn after a failed save too, so the fields agree with the document whatever the outcome.
    showHeader();
    return r.ok;
}

// A new registration takes the same path as a typed number: the offered number is put in the box
// with signals blocked and then loaded.
void TFormMZ_GH::tbADDClick()
{
    const QString next = reg_.document().OfferNumber();
    {
        const QSignalBlocker hold(Edit_ID);
        Edit_ID->setText(next);
    }
    load(next);
}

void TFormMZ_GH::tbDeleteClick()
{
    // CheckBillRight returning true stops the action, here and in the other handlers. It comes
    // after the isOpen test, so without a document no right is checked.
    if (!reg_.isOpen() || CheckBillRight(dm_, QStringLiteral("GHD"), QStringLiteral("Delete")))
        return;
    if (WarnIf(this, reg_.approved(), QStringLiteral("该单已审核通过，不能删除！")))
        return;
    // The second button, No, is the default, so a stray Enter does not delete.
    if (MsgBox(this, QStringLiteral("您确信要删除该单吗?"), kHint, mb::YesNo | mb::IconQuestion | mb::DefaultButton2) != mb::IdYes)
        return;
    if (!reg_.document().Delete(this).ok)
        return;
    {
        // With the signals blocked, clearing the box does not close the document, hence the
        // explicit Close below. It has to precede showHeader, which would otherwise draw the
        // deleted registration again.
        const QSignalBlocker hold(Edit_ID);
        Edit_ID->clear();
    }
    reg_.document().Close();
    showHeader();
    SetButtonStates();
    MsgBox(this, QStringLiteral("删除成功！"), kHint, mb::Ok);
}

void TFormMZ_GH::tbPrintClick()
{
    if (!reg_.isOpen() || CheckBillRight(dm_, QStringLiteral("GHD"), QStringLiteral("Print")))
        return;
    gather();
    // Printing stops when this save fails, and the focus goes to the field the result names.
    const DocResult r = reg_.Save(true, this);
    focusField(r.focusField);
    if (!r.ok)
        return;
    showHeader();
    PrintHeader(this, dm_, reg_.document(), QStringLiteral("GHD"), QStringLiteral("挂号单"),
                reg_.document().headerValue(QStringLiteral("JE")).toDouble(), false);
}

void TFormMZ_GH::tbHotKeyClick()
{
    EditHotKeys(QStringLiteral("GHD"));
    // Read again so that the changed keys work in this window at once.
    keys_ = HotKeys::LoadHotKeys(dm_.MainConnection, QStringLiteral("GHD"));
}

void TFormMZ_GH::btOKClick()
{
    if (!reg_.isOpen() || reg_.approved() || CheckBillRight(dm_, QStringLiteral("GHD"), QStringLiteral("OK")))
        return;
    gather();
    const DocResult r = reg_.Approve(this);
    focusField(r.focusField);
    showHeader();
    // Runs after a refused approval too; it reads the state from reg_, so the buttons follow what
    // really happened.
    SetButtonStates();
}

void TFormMZ_GH::btNotOKClick()
{
    if (!reg_.isOpen() || !reg_.approved() || CheckBillRight(dm_, QStringLiteral("GHD"), QStringLiteral("Not OK")))
        return;
    // The document is asked for a reason to refuse before anything is changed; an empty message
    // means the approval may be withdrawn.
    const PendingMessage refusal = reg_.document().UnapprovalRefusal();
    if (!refusal.isEmpty()) {
        MsgBox(this, refusal);
        return;
    }
    reg_.Unapprove(this);
    showHeader();
    SetButtonStates();
}

void TFormMZ_GH::btDYPZClick()
{
    const QString voucher = text(reg_.document().headerValue(QStringLiteral("PZH")));
    if (!reg_.isOpen() || voucher.isEmpty() || !Pickers::Require(QStringLiteral("TFormCX_JZPZ"), QStringLiteral("记账凭证"), this))
        return;
    Pickers::Request request{{{QStringLiteral("VoucherNumber"), voucher}}};
    Pickers::Run(QStringLiteral("TFormCX_JZPZ"), request);
}

// Common end of the typed code, the partner picker and both card readers: the document takes the
// patient's data first and the controls are then redrawn from it.
void TFormMZ_GH::fillPatient(const QString& code)
{
    FillPatient(reg_.document(), code);
    showHeader();
}

void TFormMZ_GH::patientTyped()
{
    // Cleared before the search, so that a focus change during it, which emits editingFinished
    // again, does not start a second one.
    DBEdit_BM->setModified(false);
    if (showing_ || !reg_.isOpen() || reg_.approved())
        return;
    const QString typed = DBEdit_BM->text().trimmed();
    // An emptied box does not remove the patient from the document; the next redraw shows the
    // stored code again.
    if (typed.isEmpty())
        return;
    QString code;
    bool found = false;
    // The document is left alone in one case: FindPatient returns false with found set. Otherwise
    // code goes to fillPatient, even with found false, where it is empty unless FindPatient set
    // it; the focus then returns to the box for another try.
    if (FindPatient(dm_, this, typed, code, found) || !found) {
        fillPatient(code);
        if (!found)
            DBEdit_BM->setFocus();
    } else {
        DBEdit_BM->setFocus();
    }
}

void TFormMZ_GH::btChoiceWLDWClick()
{
    if (!reg_.isOpen() || !Pickers::Require(QStringLiteral("TFormChoiceWldw"), QStringLiteral("往来单位"), this))
        return;
    QString code, name;
    if (PickPartner(code, name, QStringLiteral("KH")))
        fillPatient(code);
}

void TFormMZ_GH::btReadHYKClick()
{
    if (!reg_.isOpen() || !Pickers::Require(QStringLiteral("TFormInputCard"), QStringLiteral("会员卡"), this))
        return;
    QString member, card;
    if (InputMemberCard(member, card))
        fillPatient(member);
}

void TFormMZ_GH::btReadYBKClick()
{
    if (!reg_.isOpen() || !dm_.CheckInsuranceConfigured(this))
        return;
    QString member, card;
    if (dm_.ReadInsuranceCard(this, member, card, 1))
        fillPatient(member);
}

// True means the key is used up, false lets it go on to the control. The first group works on
// approved registrations as well, the second needs an open one that is not approved.
bool TFormMZ_GH::hotKey(int command)
{
    const bool open = reg_.isOpen();
    const bool editable = open && !reg_.approved();
    switch (command) {
    case 101:
        Edit_ID->setFocus();
        return true;
    case 421:
        // The format is looked up at each print, so the choice made here holds from the next one.
        OpenPrintFormatSetup(dm_, QStringLiteral("DJ"), QStringLiteral("GHD"));
        return true;
    case 701:
    case 702: {
        // The key is used up even without a document, so it does not reach the focused control.
        if (!open)
            return true;
        const QString id = FindAdjacentBill(dm_, QStringLiteral("GHD"), reg_.document().currentId(),
                                            command == 701 ? QStringLiteral("prior") : QStringLiteral("next"));
        // An empty result or the current number itself means there is no neighbour in that
        // direction, and the document is not reloaded.
        if (!id.isEmpty() && id != reg_.document().currentId()) {
            {
                const QSignalBlocker hold(Edit_ID);
                Edit_ID->setText(id);
            }
            load(id);
        }
        return true;
    }
    default:
        break;
    }
    if (!editable)
        return false;
    QWidget* target = nullptr;
    switch (command) {
    case 102: target = DateTimePicker_RQ; break;
    case 111: target = DBLookupComboboxEh_BM; break;
    case 121: target = DBEdit_BM; break;
    case 161: target = DBLookupComboboxEh_JBR; break;
    case 333: target = DBEdit_JE; break;
    case 341: target = DBLookupComboboxEh_JSFS; break;
    case 352: target = DBMemo_BZ; break;
    case 401:
        DBEdit_BM->setFocus();
        btChoiceWLDWClick();
        return true;
    case 501:
        // A direct call bypasses the disabled state of the button, so it is tested here.
        if (btOK->isEnabled())
            btOKClick();
        return true;
    default:
        return false;
    }
    target->setFocus();
    return true;
}

bool TFormMZ_GH::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const int command = HotKeys::FindHotKey(keys_, key->key(), key->modifiers());
        // Stored for a key without a command as well, as 0. The filter runs before the key's
        // normal handling, so keyPressEvent finds the value of the present key and not of an
        // earlier one.
        dm_.HotKeyCommand = command;
        if (command != 0 && hotKey(command))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

// True means the window may close. With no open document or no pending header change the user is
// not asked, and No is the default answer.
bool TFormMZ_GH::closeQuestion()
{
    if (!reg_.isOpen() || !reg_.document().header().HasPendingUpdates())
        return true;
    return MsgBox(this, QStringLiteral("数据还没有保存，您确信要退出吗？"), QStringLiteral("提示"),
                  mb::YesNo | mb::IconQuestion | mb::DefaultButton2) == mb::IdYes;
}

// The exit button and Escape both come here, so neither leaves without the question about unsaved
// data.
void TFormMZ_GH::reject()
{
    if (closeQuestion())
        QDialog::reject();
}

void TFormMZ_GH::closeEvent(QCloseEvent* event)
{
    if (!closeQuestion()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TFormMZ_GH::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    // Tried before the base class, because QDialog would answer Enter by clicking the default
    // button instead of moving to the next field.
    if (EnterToNextControl(this, focusWidget(), event->key(), dm_.HotKeyCommand))
        return;
    QDialog::keyPressEvent(event);
}

}  // namespace clinic
