/*
 * Runs the loss approval register, where a signature decides who may still change a row. The
 * description carries hooks for the signer filter, the delete rules and the locking, and the edit
 * window adds the sign button. OpenToOperator() is the one rule behind both the locking and the
 * early delete check, while the delete statement repeats it in SQL, so the two must be changed
 * together. Signing writes FZR into the window's record, and lockSigned() reads it back from
 * there.
 */
#include "GSP_BHGYPBSSPBForm.h"

#include "db/SqlText.h"
#include "docs/DocumentHelpers.h"  // ShowSignDialog
#include "session/DMForm.h"
#include "ui/BLL_2.h"
#include "ui/GridSetup.h"  // SetControlsEnabled
#include "ui/WindowRegistry.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace gsp {

namespace {
const QString kHint = QStringLiteral("提示：");
const QString kSignedRow = QStringLiteral("该记录已签字，不能删除！");
// The tag of the controls a signed row closes (and of nothing else on the window).
constexpr int kLocked = 9;
// Passed to SetControlsEnabled together with the open state. kLocked (9) lies above it, so the two
// constants have to be kept in step.
constexpr int kLockFrom = 5;

// Gives null while the base constructor is still running, because the object is not yet a
// TFormGSP_BHGYPBSSPB_Add to qobject_cast. The afterLoad hook then does nothing, which keeps it
// from using the window before its own constructor has run.
TFormGSP_BHGYPBSSPB_Add* asLossApproval(TRegisterEditForm& w) { return qobject_cast<TFormGSP_BHGYPBSSPB_Add*>(&w); }
}  // namespace

// Compares names exactly. For operator "A", a row signed "" or "A" is open and one signed "B" is
// closed.
bool OpenToOperator(const QString& signer, const QString& operatorName)
{
    return signer.isEmpty() || signer == operatorName;
}

const RegisterDescription& LossApprovalRegister()
{
    static const RegisterDescription d = [] {
        RegisterDescription r;
        r.code = QStringLiteral("BHGYPBSSPB");
        r.caption = QStringLiteral("不合格药品报损审批表");
        r.editCaption = r.caption;
        r.table = "GSP_BHGYPBSSPB";
        r.dateColumn = "BGRQ";
        r.dateLabel = QStringLiteral("检查日期：");
        r.printShortName = QStringLiteral("BHGYPBSSPB");
        r.columns = {
            {"BMMC", QStringLiteral("部门"), 15},        {"BGRQ", QStringLiteral("报告日期"), 12},
            {"BSZS", QStringLiteral("报损总数"), 13},    {"BSZE", QStringLiteral("报损总额"), 13},
            {"BSYY", QStringLiteral("报损原因"), 26},    {"BGYYJ", QStringLiteral("保管员意见"), 26},
            {"ZGYYJ", QStringLiteral("质管员意见"), 26}, {"FZR", QStringLiteral("负责人"), 15},
            {"CZY", QStringLiteral("操作员"), 10},
        };
        // FZR is the one control without the kLocked tag. It is read-only for everybody through
        // editExtras, so it needs no locking by signer.
        r.controls = {
            {QStringLiteral("部    门："), "BMBM", ControlKind::Department, kLocked},
            {QStringLiteral("报损总数："), "BSZS", ControlKind::Number, kLocked},
            {QStringLiteral("报损总额："), "BSZE", ControlKind::Number, kLocked},
            {QStringLiteral("报损原因："), "BSYY", ControlKind::Text, kLocked},
            {QStringLiteral("保管员意见："), "BGYYJ", ControlKind::Text, kLocked},
            {QStringLiteral("质管员意见："), "ZGYYJ", ControlKind::Text, kLocked},
            {QStringLiteral("报告日期："), "BGRQ", ControlKind::Date, kLocked},
            {QStringLiteral("负 责 人："), "FZR"},
        };
        r.checks = {{"BSZS", QStringLiteral("报损总数"), CheckKind::Zero},
                    {"BSZE", QStringLiteral("报损总额"), CheckKind::Zero},
                    {"BMBM", QStringLiteral("部门"), CheckKind::NotChosen}};
        r.operatorColumns = {"CZY"};
        r.listExtras = [](TRegisterListForm& l) {
            l.tbTJ->hide();
            auto* edit = new QLineEdit(&l);
            edit->setObjectName(QStringLiteral("Edit1"));
            l.addToPeriodBar(new QLabel(QStringLiteral("负责人："), &l));
            l.addToPeriodBar(edit);
        };
        // Looks the edit up by object name because the hook receives the base window type. An
        // empty edit gives an empty filter, so rows of all signers, and unsigned ones, are listed.
        r.listFilter = [](TRegisterListForm& l) {
            SqlFilter f;
            const QString text = l.findChild<QLineEdit*>(QStringLiteral("Edit1"))->text();
            if (text.isEmpty())
                return f;
            const db::TextCondition m = db::MatchText(l.dm().MainConnection.dialect(), "FZR", "fzr", text);
            f.sql = m.sql;
            f.params = {{m.param, m.value}};
            return f;
        };
        // Judges by the row as the list holds it, which spares a trip to the database for a row
        // already known to be closed.
        r.beforeDelete = [](TRegisterListForm& l, int row) {
            if (OpenToOperator(l.rows().value(row, QStringLiteral("FZR")).toString(), l.dm().OperatorName))
                return true;
            MsgBox(&l, kSignedRow, kHint, mb::Ok | mb::IconWarning);
            return false;
        };
        // The list may be older than the row: the signature as stored decides, in the delete itself.
        r.deleteRow = [](db::Connection& c, qint64 id, const QString& operatorName) {
            const QList<QPair<QString, QVariant>> key{{QStringLiteral("id"), id}};
            // The signer test is part of the delete, so no signature can slip in between a check
            // and the removal. If B signs a row that A's list still shows as unsigned, A's delete
            // affects 0 rows.
            if (db::exec(c, QStringLiteral("delete from GSP_BHGYPBSSPB where ID=:id and (FZR is null or FZR='' or FZR=:op)"),
                         {{QStringLiteral("id"), id}, {QStringLiteral("op"), operatorName}}) > 0)
                return;
            // Tells the two reasons for 0 deleted rows apart. A row that still exists was refused
            // because of its signature and raises DeleteRefused; a row already gone counts as
            // deleted and passes silently.
            if (db::scalar(c, QStringLiteral("select count(*) from GSP_BHGYPBSSPB where ID=:id"), key).toInt() > 0)
                throw DeleteRefused(kSignedRow);
        };
        // Neither typing nor tabbing reaches the signer's name, so within this window it comes
        // from the sign dialog.
        r.editExtras = [](TRegisterEditForm& w) {
            if (QLineEdit* signer = w.edit(QStringLiteral("FZR"))) {
                signer->setReadOnly(true);
                signer->setFocusPolicy(Qt::NoFocus);
            }
        };
        r.afterLoad = [](TRegisterEditForm& w) {
            if (auto* form = asLossApproval(w))
                form->lockSigned();
        };
        // Copies the hook just assigned, so this line has to stay below the afterLoad assignment.
        // After a save the lock is worked out again from the FZR now in the record.
        r.afterSave = r.afterLoad;
        // These lambdas run later, when a window is wanted. The constructors they call fetch
        // LossApprovalRegister() again, by then complete.
        r.makeList = [](QWidget* owner, TFormDM& dm) -> TRegisterListForm* {
            return new TFormGSP_BHGYPBSSPB_List(owner, dm);
        };
        r.makeEdit = [](QWidget* owner, TFormDM& dm, TRegisterListForm* parent) -> TRegisterEditForm* {
            return new TFormGSP_BHGYPBSSPB_Add(owner, dm, parent);
        };
        return r;
    }();
    return d;
}

// The base is constructed before the member, so the edit made by listExtras can already be found
// by name here.
TFormGSP_BHGYPBSSPB_List::TFormGSP_BHGYPBSSPB_List(QWidget* owner, TFormDM& dm)
    : TRegisterListForm(owner, dm, LossApprovalRegister()), Edit1(findChild<QLineEdit*>(QStringLiteral("Edit1")))
{
}

TFormGSP_BHGYPBSSPB_Add::TFormGSP_BHGYPBSSPB_Add(QWidget* owner, TFormDM& dm, TRegisterListForm* parent)
    : TRegisterEditForm(owner, dm, LossApprovalRegister(), parent)
{
    btSign = new QPushButton(QStringLiteral("签字"), this);
    btSign->setObjectName(QStringLiteral("btSign"));
    btSign->setAutoDefault(false);
    // With this tag the sign button closes together with the locked fields, so a row signed by
    // another cannot be signed over.
    btSign->setProperty("Tag", kLocked);
    // Beside the signer's name, above the window's buttons.
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    // Inserting at count() - 1 puts the button before the last item: with 3 items it goes to index
    // 2 and the former last one moves to 3.
    layout->insertWidget(layout->count() - 1, btSign, 0, Qt::AlignRight);
    connect(btSign, &QPushButton::clicked, this, &TFormGSP_BHGYPBSSPB_Add::btSignClick);
    // 签字 follows the report date and comes before the window's buttons.
    if (QDateEdit* date = picker(QStringLiteral("BGRQ")))
        setTabOrder(date, btSign);
    setTabOrder(btSign, btPrior);
    // The base loaded the first row before the button was there.
    lockSigned();
}

// Works both ways: stepping from a closed row to an open one enables the controls again. btSave is
// switched separately from the tagged controls.
void TFormGSP_BHGYPBSSPB_Add::lockSigned()
{
    const bool open = OpenToOperator(record().value("FZR").toString(), record().dm().OperatorName);
    btSave->setEnabled(open);
    SetControlsEnabled(this, open, kLockFrom);
}

void TFormGSP_BHGYPBSSPB_Add::btSignClick()
{
    const QString dept = record().value("BMBM").toString();
    // The department is required first because the sign dialog is given it along with the post.
    if (WarnIfNotChosen(this, dept, QStringLiteral("部门"))) {
        DBLookupComboboxEh_BM->setFocus();
        return;
    }
    if (!WindowRegistry::Require(QStringLiteral("TFormSign"), QStringLiteral("密码签字"), this))
        return;
    QString code, name;
    // A true result leaves the row untouched; the name is used only after a false one.
    if (ShowSignDialog(code, name, dept, QStringLiteral("负责人"), this))
        return;
    // The signature goes into the record first, then the row is marked as changed and shown again,
    // so that the read-only FZR control displays the new name.
    record().setValue("FZR", name);
    markChanged();
    showRow();
}

}  // namespace gsp
