/*
 * Describes the report on a refused medicine and adds its three signatures to the general register
 * windows. RejectionReport holds the table, columns, controls and hooks the base forms work from;
 * addSignatureGroups builds the group boxes, and afterLoad fills and locks them for each row. The
 * row is the one source of truth: typing and SignAs write to it, and showSlots copies it back to
 * the controls. Slots are numbered 1 to 3 in control names, button tags and column names, and slot
 * n is kSlots[n - 1].
 */
#include "GSP_YPJSBGDForm.h"

#include "SignatureOrder.h"

#include "docs/DocumentHelpers.h"  // ShowSignDialog, SetEditEnabled
#include "session/DMForm.h"
#include "ui/BLL_2.h"
#include "ui/WindowRegistry.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <vector>

namespace gsp {

namespace {

const QString kHint = QStringLiteral("提示：");

struct Slot {
    const char* group;   // the group box's title
    const char* title;   // the signer's title in the messages
    const char* post;    // searched in the sign dialog
    const char* signer;  // the signer's label
    const char* dateLabel;
    // The row's columns for this slot. SignAs and slotsOf take the name column as the signer, so
    // clearing it is what withdraws a signature.
    db::Name opinion, name, date;
};

// The array order is the signing order that DecideSignature is given, so moving an entry changes
// who has to sign before whom, as well as the slot numbers.
const Slot kSlots[] = {
    {"验收部门", "验收人", "验收岗", "验 收 人：", "验收日期：", "YJ1", "QZ1", "RQ1"},
    {"业务部门", "业务部门负责人", "销售岗", "负 责 人：", "签字日期：", "YJ2", "QZ2", "RQ2"},
    {"质管部门", "质管部门负责人", "质管岗", "负 责 人：", "签字日期：", "YJ3", "QZ3", "RQ3"},
};

// part("Edit_YJ", 2) gives "Edit_YJ2", the object name under which the control is later found.
QString part(const char* name, int slot) { return QString::fromLatin1(name) + QString::number(slot); }

// Gives null for a slot outside 1 to 3, and also when no child of that type and name exists yet.
// Code that uses the result unchecked relies on addSignatureGroups having run.
template <class T>
T* slotControl(const QWidget& form, const char* name, int slot)
{
    return slot >= 1 && slot <= 3 ? form.findChild<T*>(part(name, slot)) : nullptr;
}

QString dateText(const QVariant& v)
{
    // A null or unreadable value gives an invalid date and so an empty text, which is how an
    // unsigned slot shows.
    const QDate d = v.toDate();
    return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

// The slots as the row holds them, for the signing order.
std::vector<SignatureSlot> slotsOf(RegisterRecord& record)
{
    // A copy taken at the time of the call: changing it leaves the row alone, and it has to be
    // taken again after the row changes.
    std::vector<SignatureSlot> out;
    for (const Slot& s : kSlots) {
        SignatureSlot slot;
        slot.title = QString::fromUtf8(s.title);
        slot.signer = record.value(s.name).toString();
        // Each slot needs its own opinion before it can be signed; the message below names the
        // slot concerned.
        slot.opinionRequired = true;
        slot.opinion = record.value(s.opinion).toString();
        slot.opinionMissing = QStringLiteral("请先填写[") + slot.title + QStringLiteral("处理意见]！");
        slot.withdrawLabel = slot.title;
        out.push_back(slot);
    }
    return out;
}

// The three groups, in the layout above the buttons: 业务部门 and 质管部门 after the reason, then
// the buttons, and 验收部门 last in the tab order.
void addSignatureGroups(TRegisterEditForm& form)
{
    // The form's layout has to be a QVBoxLayout whose last item is the button bar: the boxes are
    // inserted just before that item.
    auto* layout = qobject_cast<QVBoxLayout*>(form.layout());
    QGroupBox* groups[3] = {};
    for (int i = 0; i < 3; ++i) {
        const Slot& s = kSlots[i];
        const int slot = i + 1;
        auto* box = new QGroupBox(QString::fromUtf8(s.group), &form);
        auto* grid = new QGridLayout(box);
        auto* opinion = new QLineEdit(box);
        opinion->setObjectName(part("Edit_YJ", slot));
        auto* signer = new QLineEdit(box);
        signer->setObjectName(part("Edit_QZ", slot));
        // Read-only: the name gets here from the row through showSlots, so a signature cannot be
        // typed in.
        signer->setReadOnly(true);
        auto* sign = new QPushButton(QStringLiteral("签字"), box);
        sign->setObjectName(part("btSign", slot));
        sign->setAutoDefault(false);
        // The constructor's click handler reads this number to know which slot to sign.
        sign->setProperty("Tag", slot);
        auto* date = new QLineEdit(box);
        date->setObjectName(part("Edit_RQ", slot));
        date->setReadOnly(true);
        date->setFocusPolicy(Qt::NoFocus);
        auto* opinionLabel = new QLabel(QStringLiteral("处理意见："), box);
        auto* signerLabel = new QLabel(QString::fromUtf8(s.signer), box);
        // Slot 1 has the signer above the opinion, the other two the reverse; the tab chain below
        // follows the same order.
        if (slot == 1) {
            grid->addWidget(signerLabel, 0, 0);
            grid->addWidget(signer, 0, 1);
            grid->addWidget(opinionLabel, 1, 0);
            grid->addWidget(opinion, 1, 1);
        } else {
            grid->addWidget(opinionLabel, 0, 0);
            grid->addWidget(opinion, 0, 1);
            grid->addWidget(signerLabel, 1, 0);
            grid->addWidget(signer, 1, 1);
        }
        grid->addWidget(sign, 1, 2);
        grid->addWidget(new QLabel(QString::fromUtf8(s.dateLabel), box), 2, 0);
        grid->addWidget(date, 2, 1);
        // textEdited fires for the user's typing only. With textChanged, showSlots would mark the
        // report changed on each load.
        QObject::connect(opinion, &QLineEdit::textEdited, &form, [&form, slot](const QString& text) {
            // Written to the row at each keystroke, so SignAs, which reads the row, sees the
            // opinion just typed.
            form.record().setValue(kSlots[slot - 1].opinion, text);
            form.markChanged();
        });
        layout->insertWidget(layout->count() - 1, box);
        groups[i] = box;
    }
    // The tab order: the reason, 业务部门, 质管部门, the buttons, then 验收部门.
    QWidget* chain[] = {
        form.control(QStringLiteral("JSYY")),
        slotControl<QLineEdit>(form, "Edit_YJ", 2), slotControl<QLineEdit>(form, "Edit_QZ", 2),
        slotControl<QPushButton>(form, "btSign", 2),
        slotControl<QLineEdit>(form, "Edit_YJ", 3), slotControl<QLineEdit>(form, "Edit_QZ", 3),
        slotControl<QPushButton>(form, "btSign", 3),
        form.btPrior, form.btNext, form.btSave, form.btExit,
        slotControl<QLineEdit>(form, "Edit_QZ", 1), slotControl<QLineEdit>(form, "Edit_YJ", 1),
        slotControl<QPushButton>(form, "btSign", 1),
    };
    // Links neighbours pairwise: the 14 controls give 13 links, and i + 1 keeps the last step
    // inside the array.
    for (size_t i = 0; i + 1 < std::size(chain); ++i)
        QWidget::setTabOrder(chain[i], chain[i + 1]);
    // Shown in the order of signing.
    layout->removeWidget(groups[0]);
    layout->insertWidget(layout->indexOf(groups[1]), groups[0]);
}

// The slots' texts from the row.
void showSlots(TRegisterEditForm& form)
{
    for (int slot = 1; slot <= 3; ++slot) {
        const Slot& s = kSlots[slot - 1];
        slotControl<QLineEdit>(form, "Edit_YJ", slot)->setText(form.record().value(s.opinion).toString());
        slotControl<QLineEdit>(form, "Edit_QZ", slot)->setText(form.record().value(s.name).toString());
        slotControl<QLineEdit>(form, "Edit_RQ", slot)->setText(dateText(form.record().value(s.date)));
    }
}

// After each load: a slot is the operator's when unsigned or signed by them; the state holds while
// the row is shown.
void afterLoad(TRegisterEditForm& form)
{
    RegisterRecord& record = form.record();
    // A new report is listed by its acceptance date from the start: the server's day.
    if (record.isNew() && record.value("RQ1").isNull())
        record.setValue("RQ1", QDateTime(record.dm().GetServerNow().date(), QTime(0, 0)));
    // After the default date above, so that a new report shows its acceptance date at once.
    showSlots(form);
    const std::vector<SignatureSlot> slots = slotsOf(record);
    for (int slot = 1; slot <= 3; ++slot) {
        // Decided from the row as loaded: a slot signed by someone else gets both its button and
        // its opinion locked, so the opinion cannot change under that signature.
        const bool open = SlotOpenTo(slots[size_t(slot - 1)], record.dm().OperatorName);
        slotControl<QPushButton>(form, "btSign", slot)->setEnabled(open);
        SetEditEnabled(slotControl<QLineEdit>(form, "Edit_YJ", slot), open);
    }
}

}  // namespace

// Built once, on the first call; both window classes below pass this same object to their base.
const RegisterDescription& RejectionReport()
{
    static const RegisterDescription d = [] {
        RegisterDescription r;
        r.code = QStringLiteral("YPJSBGD");
        r.caption = QStringLiteral("药品拒收报告单");
        r.editCaption = QStringLiteral("药品拒收报告单");
        r.table = "GSP_YPJSBGD";
        // The period filter works on slot 1's date. That is why afterLoad fills RQ1 on a new
        // report and SignAs keeps it when the signature is withdrawn.
        r.dateColumn = "RQ1";
        r.dateLabel = QStringLiteral("验收日期：");
        // The acceptance date is a plain date: the period and its texts are the bare dates.
        r.dayBounds = false;
        r.printShortName = QStringLiteral("YPJSBGD");
        r.conditionCode = QStringLiteral("GSP_YPJSBGD");
        // The YJ, QZ and RQ columns repeat the names in kSlots; a change to one has to be made in
        // both.
        r.columns = {
            {"BMMC", QStringLiteral("部门"), 15},
            {"YPBM", QStringLiteral("药品编码"), 15},
            {"YPMC", QStringLiteral("药品名称"), 15},
            {"TYMC", QStringLiteral("通用名称"), 15},
            {"YPGG", QStringLiteral("规格"), 15},
            {"JXMC", QStringLiteral("剂型"), 15},
            {"SCCJ", QStringLiteral("生产厂家"), 15},
            {"PZWH", QStringLiteral("批准文号"), 15},
            {"GJQY", QStringLiteral("购进企业"), 15},
            {"JLDW", QStringLiteral("单位"), 5, true},
            {"SCPH", QStringLiteral("生产批号"), 15},
            {"YXQZ", QStringLiteral("有效期"), 10},
            {"SL", QStringLiteral("拒收数量"), 10},
            {"JSYY", QStringLiteral("拒收原因"), 15},
            {"YJ1", QStringLiteral("验收部门|处理意见"), 15},
            {"QZ1", QStringLiteral("验收部门|验收人"), 10},
            {"RQ1", QStringLiteral("验收部门|验收日期"), 10},
            {"YJ2", QStringLiteral("业务部门|处理意见"), 15},
            {"QZ2", QStringLiteral("业务部门|负责人"), 10},
            {"RQ2", QStringLiteral("业务部门|签字日期"), 10},
            {"YJ3", QStringLiteral("质管部门|处理意见"), 15},
            {"QZ3", QStringLiteral("质管部门|负责人"), 10},
            {"RQ3", QStringLiteral("质管部门|签字日期"), 10},
            {"CZY", QStringLiteral("操作员"), 10},
        };
        EditControl expiry{QStringLiteral("有效期至："), "YXQZ", ControlKind::Date};
        // Empty until the user enters one.
        expiry.optional = true;
        // JSYY has to stay among these controls: the signature groups' tab chain starts from it.
        r.controls = {
            {QStringLiteral("部    门："), "BMBM", ControlKind::Department},
            {QStringLiteral("药品编码："), "YPBM", ControlKind::MedicineCode},
            {QStringLiteral("通用名称："), "TYMC"},
            {QStringLiteral("药品名称："), "YPMC"},
            {QStringLiteral("规    格："), "YPGG"},
            {QStringLiteral("剂    型："), "JXMC"},
            {QStringLiteral("批准文号："), "PZWH"},
            {QStringLiteral("单    位："), "JLDW"},
            {QStringLiteral("生产厂家："), "SCCJ"},
            {QStringLiteral("购进企业："), "GJQY"},
            {QStringLiteral("生产批号："), "SCPH"},
            expiry,
            {QStringLiteral("拒收数量："), "SL", ControlKind::Number},
            {QStringLiteral("拒收原因："), "JSYY"},
        };
        using N = db::Name;
        // The approval number and the supplier the medicine was bought from come along.
        r.medicineCopy = MedicineRowCopy() + QList<QPair<N, N>>{{N("PZWH"), N("PZWH")}, {N("GJQY"), N("GHSMC")}};
        // The rejected quantity is paired with the fixed value 1, unlike the pairs above, which
        // name a source column.
        r.medicineSets = {{N("SL"), 1}};
        r.checks = MedicineRowChecks();
        r.operatorColumns = {"CZY"};
        // The edit window's constructor connects the signing buttons right after its base
        // constructor, so this hook has to have run by then.
        r.editExtras = addSignatureGroups;
        r.afterLoad = afterLoad;
        UseWindowClasses<TFormGSP_YPJSBGD_List, TFormGSP_YPJSBGD_Add>(r);
        return r;
    }();
    return d;
}

TFormGSP_YPJSBGD_List::TFormGSP_YPJSBGD_List(QWidget* owner, TFormDM& dm)
    : TRegisterListForm(owner, dm, RejectionReport())
{
}

TFormGSP_YPJSBGD_Add::TFormGSP_YPJSBGD_Add(QWidget* owner, TFormDM& dm, TRegisterListForm* parent)
    : TRegisterEditForm(owner, dm, RejectionReport(), parent)
{
    // One handler for the three buttons; the slot is the button's tag.
    for (int slot = 1; slot <= 3; ++slot) {
        // The button is captured by pointer and its tag read at the click; form and button share a
        // lifetime, as the button is the form's child.
        QPushButton* b = signButton(slot);
        connect(b, &QPushButton::clicked, this, [this, b] { SignAs(b->property("Tag").toInt()); });
    }
}

// Null for a slot outside 1 to 3; the three accessors below behave the same.
QLineEdit* TFormGSP_YPJSBGD_Add::opinionEdit(int slot) const { return slotControl<QLineEdit>(*this, "Edit_YJ", slot); }
QLineEdit* TFormGSP_YPJSBGD_Add::signerEdit(int slot) const { return slotControl<QLineEdit>(*this, "Edit_QZ", slot); }
QLineEdit* TFormGSP_YPJSBGD_Add::dateEdit(int slot) const { return slotControl<QLineEdit>(*this, "Edit_RQ", slot); }
QPushButton* TFormGSP_YPJSBGD_Add::signButton(int slot) const { return slotControl<QPushButton>(*this, "btSign", slot); }

// Signs the slot or, if the operator has already signed it, offers to withdraw. It checks the
// department and signing order first, then decides on the slot as it stands. Each early return
// leaves the row untouched; only a completed step reaches markChanged.
void TFormGSP_YPJSBGD_Add::SignAs(int slot)
{
    if (slot < 1 || slot > 3 || record().row().count() == 0)
        return;
    TFormDM& dm = record().dm();
    // The department comes first because its code is passed to the signature dialog below.
    if (WarnIfNotChosen(this, record().value("BMBM").toString(), QStringLiteral("部门"))) {
        if (DBLookupComboboxEh_BM)
            DBLookupComboboxEh_BM->setFocus();
        return;
    }
    const Slot& s = kSlots[slot - 1];
    const std::vector<SignatureSlot> slots = slotsOf(record());
    // Whatever the slot holds, the previous signature comes first, then this slot's opinion (an
    // own signature is withdrawn only with it): the checks of signing the slot afresh.
    std::vector<SignatureSlot> afresh = slots;
    // Example: the operator has signed slot 2 and then emptied its opinion. With the signer
    // cleared in the copy, the slot is judged as unsigned, the missing opinion refuses the step,
    // and the signature stays.
    afresh[size_t(slot - 1)].signer.clear();
    if (const SignDecision ready = DecideSignature(afresh, slot - 1, dm.OperatorName); ready.step == SignStep::Refused) {
        MsgBox(this, ready.message, kHint, mb::IconWarning);
        return;
    }
    // Now with the real signer, which is what tells signing from withdrawing.
    const SignDecision decision = DecideSignature(slots, slot - 1, dm.OperatorName);
    switch (decision.step) {
    case SignStep::Refused:
        MsgBox(this, decision.message, kHint, mb::IconWarning);
        return;
    case SignStep::Nothing:
        return;
    case SignStep::Sign: {
        // Without the signature dialog nobody can sign: said so, not refused in silence.
        if (!WindowRegistry::Require(QStringLiteral("TFormSign"), QStringLiteral("密码签字"), this))
            return;
        QString code, name;
        // A true result ends the step with nothing written; otherwise the dialog has filled in the
        // name.
        if (ShowSignDialog(code, name, record().value("BMBM").toString(), QString::fromUtf8(s.post), this))
            return;
        // The server's day, so a wrong clock on the workstation does not date the signature.
        const QDate today = dm.GetServerNow().date();
        // The name the dialog returned is stored, not the operator's name.
        record().setValue(s.name, name);
        record().setValue(s.date, QDateTime(today, QTime(0, 0)));
        break;
    }
    case SignStep::Withdraw:
        // The second button, No, is the default, so a hasty Enter keeps the signature.
        if (MsgBox(this, QStringLiteral("您已签过字了。您是要打算取消签字吗?"), kHint,
                   mb::YesNo | mb::IconQuestion | mb::DefaultButton2) != mb::IdYes)
            return;
        // The opinion is left in place; only the name and, for slots 2 and 3, the date are
        // cleared.
        record().setValue(s.name, QVariant());
        // The acceptance date stays: a saved report never drops out of every period.
        if (slot != 1)
            record().setValue(s.date, QVariant());
        break;
    }
    // The row has changed only in memory so far; this marks the form as having something to save.
    markChanged();
    showSlots(*this);
}

}  // namespace gsp
