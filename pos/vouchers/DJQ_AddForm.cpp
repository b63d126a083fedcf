/*
 * Builds the entry dialog of a voucher batch, fills it and saves it. The constructor lays out the
 * fields, connects their signals and calls load(), which fetches an existing batch by the PH of
 * the current row in the caller's row set. For a new batch the leave handlers check the batch
 * number and work out the last number from the count and the first number; btSaveClick runs them
 * again before its own checks and the write. The flags loading_, edited_ and saved_ decide whether
 * leaving asks first, and moving to another row, Escape and closing all go through mayLeave().
 */
#include "DJQ_AddForm.h"

#include "VoucherRules.h"

#include "base/DateHelpers.h"
#include "base/Prompter.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "session/DMForm.h"
#include "ui/BLL_2.h"
#include "ui/HotKeys.h"
#include "ui/MsgUtils.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kTitle = QStringLiteral("代金券信息");

QLineEdit* edit(QWidget* parent, const char* name, int maxLength)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    // Zero or less leaves the box at Qt's own default length.
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    return e;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    // In a dialog Qt makes push buttons auto-default, and Enter in a field would then click one of
    // them; here Enter is wanted for moving between the fields (keyPressEvent).
    b->setAutoDefault(false);
    return b;
}

// The date part of a stored value; a null or unreadable one gives the fallback, since a date box
// cannot show an empty date.
QDate dateOf(const QVariant& v, const QDate& fallback)
{
    const QDateTime t = db::toDateTime(v);
    return t.isValid() ? t.date() : fallback;
}

}  // namespace

// A null row set alone makes the batch a new one. The dialog keeps the reference and the pointer
// without owning them, so both must outlive it.
TFormDJQ_Add::TFormDJQ_Add(QWidget* owner, TFormDM& dm, RowSet* batches, int row)
    : QDialog(owner), dm_(dm), batches_(batches), row_(row), isNew_(batches == nullptr)
{
    setObjectName(QStringLiteral("FormDJQ_Add"));
    setWindowTitle(kTitle + (isNew_ ? QStringLiteral("－新增") : QStringLiteral("－编辑")));

    auto* form = new QFormLayout;
    Edit_PH = edit(this, "Edit_PH", 10);
    Edit_MC = edit(this, "Edit_MC", 50);
    Edit_MZ = new QComboBox(this);
    Edit_MZ->setObjectName(QStringLiteral("Edit_MZ"));
    Edit_MZ->setEditable(true);
    Edit_MZ->addItems({QStringLiteral("2"), QStringLiteral("5"), QStringLiteral("10"), QStringLiteral("15"),
                       QStringLiteral("20"), QStringLiteral("50"), QStringLiteral("100")});
    // Filling an empty combo box selects its first entry, so a new batch would open with the face
    // value 2. Clearing index and text leaves it blank, and the save then insists on a value.
    Edit_MZ->setCurrentIndex(-1);
    Edit_MZ->setEditText(QString());
    // Nine characters keep the count inside an int: 999999999 is below 2147483647.
    Edit_SL = edit(this, "Edit_SL", 9);
    Edit_QH = edit(this, "Edit_QH", 15);
    Edit_ZH = edit(this, "Edit_ZH", 15);
    // The last number is derived by Edit_QHExit, so it can be neither typed nor reached with Tab.
    Edit_ZH->setReadOnly(true);
    Edit_ZH->setFocusPolicy(Qt::NoFocus);
    // The session's date comes before the workstation's clock, which serves only when the session
    // has none.
    const QDate today = dm_.SessionDate.isValid() ? dm_.SessionDate : QDate::currentDate();
    DateTimePicker_RQ = DateHelpers::NewDateBox(this, "DateTimePicker_RQ", today);
    DateTimePicker_QQ = DateHelpers::NewDateBox(this, "DateTimePicker_QQ", today);
    DateTimePicker_ZQ = DateHelpers::NewDateBox(this, "DateTimePicker_ZQ", today);
    Edit_CZY = edit(this, "Edit_CZY", 10);
    Edit_CZY->setReadOnly(true);
    Edit_CZY->setFocusPolicy(Qt::NoFocus);
    Edit_BZ = edit(this, "Edit_BZ", 250);
    form->addRow(QStringLiteral("批号："), Edit_PH);
    form->addRow(QStringLiteral("代金券名称："), Edit_MC);
    form->addRow(QStringLiteral("面值："), Edit_MZ);
    form->addRow(QStringLiteral("发行数量："), Edit_SL);
    form->addRow(QStringLiteral("起始号码："), Edit_QH);
    form->addRow(QStringLiteral("截止号码："), Edit_ZH);
    form->addRow(QStringLiteral("发行日期："), DateTimePicker_RQ);
    form->addRow(QStringLiteral("起始效期："), DateTimePicker_QQ);
    form->addRow(QStringLiteral("截止效期："), DateTimePicker_ZQ);
    form->addRow(QStringLiteral("操作员："), Edit_CZY);
    form->addRow(QStringLiteral("备注："), Edit_BZ);

    Label_Hint = new QLabel(QStringLiteral("为了避免不同批次的\n代金券编号重复，建\n议起止号码以批号开\n头。"), this);
    Label_Hint->setObjectName(QStringLiteral("Label_Hint"));
    Label_Hint->setStyleSheet(QStringLiteral("color: #c00000;"));

    btPrior = button(this, "btPrior", QStringLiteral("上移(&U)"));
    btNext = button(this, "btNext", QStringLiteral("下移(&D)"));
    btSave = button(this, "btSave", QStringLiteral("保存(&S)"));
    btExit = button(this, "btExit", QStringLiteral("退出(&E)"));
    btPrior->setVisible(!isNew_);
    btNext->setVisible(!isNew_);

    auto* side = new QVBoxLayout;
    side->addWidget(Label_Hint);
    side->addStretch(1);
    auto* top = new QHBoxLayout;
    top->addLayout(form, 1);
    top->addLayout(side);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btPrior);
    buttons->addWidget(btNext);
    buttons->addStretch(1);
    buttons->addWidget(btSave);
    buttons->addWidget(btExit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(buttons);

    connect(Edit_PH, &QLineEdit::editingFinished, this, &TFormDJQ_Add::Edit_PHExit);
    // textEdited fires for typing only, so the count that load() sets does not wipe the numbers
    // through Edit_SLChange.
    connect(Edit_SL, &QLineEdit::textEdited, this, &TFormDJQ_Add::Edit_SLChange);
    connect(Edit_QH, &QLineEdit::editingFinished, this, &TFormDJQ_Add::Edit_QHExit);
    for (QLineEdit* e : {Edit_PH, Edit_MC, Edit_SL, Edit_QH, Edit_BZ})
        connect(e, &QLineEdit::textEdited, this, [this] { markEdited(); });
    // Unlike textEdited, this signal and dateChanged below also fire when the program sets a
    // value, so loading_ keeps load() from marking the batch as edited.
    connect(Edit_MZ, &QComboBox::editTextChanged, this, [this] {
        if (!loading_)
            markEdited();
    });
    for (QDateEdit* d : {DateTimePicker_RQ, DateTimePicker_QQ, DateTimePicker_ZQ})
        connect(d, &QDateEdit::dateChanged, this, [this] {
            if (!loading_)
                markEdited();
        });
    connect(btSave, &QPushButton::clicked, this, &TFormDJQ_Add::btSaveClick);
    connect(btExit, &QPushButton::clicked, this, &QDialog::close);
    connect(btPrior, &QPushButton::clicked, this, [this] { MovePriorNext(-1); });
    connect(btNext, &QPushButton::clicked, this, [this] { MovePriorNext(1); });

    load();
}

// The row set supplies only the key; the fields come from the table, so a move shows the batch as
// stored now, not as it was when the list was read.
void TFormDJQ_Add::load()
{
    loading_ = true;
    edited_ = false;
    // The current operator stands here for a new batch and for a stored one without an operator; a
    // stored name replaces it below.
    Edit_CZY->setText(dm_.OperatorName);
    if (!isNew_ && batches_ && row_ >= 0 && row_ < batches_->count()) {
        const QString ph = batches_->value(row_, QStringLiteral("PH")).toString();
        db::Query q(dm_.MainConnection, QStringLiteral("select * from DJQ_ZB where PH=:ph"));
        q.bind(QStringLiteral("ph"), ph).exec();
        if (q.next()) {
            const QDate today = dm_.SessionDate.isValid() ? dm_.SessionDate : QDate::currentDate();
            Edit_PH->setText(q.value(QStringLiteral("PH")).toString());
            Edit_MC->setText(q.value(QStringLiteral("MC")).toString());
            Edit_MZ->setEditText(vouchers::AmountText(q.value(QStringLiteral("MZ")).toDouble()));
            Edit_SL->setText(q.value(QStringLiteral("SL")).toString());
            Edit_QH->setText(q.value(QStringLiteral("QH")).toString());
            Edit_ZH->setText(q.value(QStringLiteral("ZH")).toString());
            DateTimePicker_RQ->setDate(dateOf(q.value(QStringLiteral("RQ")), today));
            DateTimePicker_QQ->setDate(dateOf(q.value(QStringLiteral("QQ")), today));
            DateTimePicker_ZQ->setDate(dateOf(q.value(QStringLiteral("ZQ")), today));
            Edit_BZ->setText(q.value(QStringLiteral("BZ")).toString());
            const QString czy = q.value(QStringLiteral("CZY")).toString();
            if (!czy.isEmpty())
                Edit_CZY->setText(czy);
        }
        // The count and the numbers made the vouchers; they stay as issued.
        Label_Hint->hide();
        for (QLineEdit* e : {Edit_SL, Edit_PH, Edit_QH})
            e->setEnabled(false);
    }
    loading_ = false;
}

void TFormDJQ_Add::Edit_PHExit()
{
    if (!isNew_ || loading_)
        return;
    const QString ph = Edit_PH->text().trimmed();
    if (ph.isEmpty() || !vouchers::BatchExists(dm_.MainConnection, ph))
        return;
    // The box is emptied before the message appears. If the message takes the focus and this
    // handler runs again, the empty text ends that run without a second warning, and btSaveClick
    // sees from the changed text that the number was refused.
    Edit_PH->clear();
    MsgBox(this, QStringLiteral("该批号已经使用！"), QStringLiteral("提示："), mb::IconWarning);
    Edit_PH->setFocus();
}

// The last number depends on the count, so a changed count makes both numbers stale. The first
// number has to be entered again, which recalculates the last one.
void TFormDJQ_Add::Edit_SLChange()
{
    Edit_QH->clear();
    Edit_ZH->clear();
}

void TFormDJQ_Add::Edit_QHExit()
{
    if (!isNew_ || loading_)
        return;
    const QString qh = Edit_QH->text().trimmed();
    if (qh.isEmpty()) {
        Edit_ZH->clear();
        return;
    }
    // Empty text or text that is not a number converts to 0 and is refused like a typed zero; the
    // focus then goes to the count, which must be filled before the first number.
    const int count = Edit_SL->text().trimmed().toInt();
    if (count <= 0) {
        Edit_QH->clear();
        Edit_ZH->clear();
        WarnIfZero(this, QStringLiteral("发行数量"), 0);
        Edit_SL->setFocus();
        return;
    }
    const auto last = vouchers::LastNumber(qh, count);
    // No result means the first number cannot be counted on from, as it is not numeric.
    if (!last) {
        Edit_QH->clear();
        Edit_ZH->clear();
        WarnIf(this, true, QStringLiteral("[起止号码]必须为数字！"));
        Edit_QH->setFocus();
        return;
    }
    if (vouchers::LastNumberTooLong(*last)) {
        Edit_QH->clear();
        Edit_ZH->clear();
        WarnIf(this, true, vouchers::TooLongText());
        Edit_QH->setFocus();
        return;
    }
    Edit_ZH->setText(*last);
}

void TFormDJQ_Add::btSaveClick()
{
    // A number typed but not yet left counts as left; one that was not taken stops the save.
    const QString typedPH = Edit_PH->text(), typedQH = Edit_QH->text();
    Edit_PHExit();
    Edit_QHExit();
    // Compares with the texts as typed: a refused number has been cleared by its handler, which
    // has also shown the reason. An empty box is unchanged and goes on to the required check. For
    // an existing batch both handlers return at once.
    if (Edit_PH->text() != typedPH || Edit_QH->text() != typedQH)
        return;
    struct Required {
        QWidget* box;
        QString value;
        QString label;
    };
    // Listed in the order of the form, so the first empty field from the top gets the message and
    // the focus.
    const Required required[] = {
        {Edit_PH, Edit_PH->text().trimmed(), QStringLiteral("批号")},
        {Edit_MC, Edit_MC->text().trimmed(), QStringLiteral("代金券名称")},
        {Edit_MZ, Edit_MZ->currentText().trimmed(), QStringLiteral("代金券面值")},
        {Edit_SL, Edit_SL->text().trimmed(), QStringLiteral("发行数量")},
        {Edit_QH, Edit_QH->text().trimmed(), QStringLiteral("起止号码")},
    };
    for (const Required& r : required)
        if (WarnIfEmpty(this, r.value, r.label)) {
            r.box->setFocus();
            return;
        }
    double faceValue = 0;
    if (!TryTextToFloat(this, Edit_MZ->currentText().trimmed(), QStringLiteral("代金券面值"), faceValue)) {
        Edit_MZ->setFocus();
        return;
    }
    vouchers::VoucherBatch b;
    b.PH = Edit_PH->text().trimmed();
    b.MC = Edit_MC->text().trimmed();
    b.MZ = faceValue;
    b.SL = Edit_SL->text().trimmed().toInt();
    b.QH = Edit_QH->text().trimmed();
    if (WarnIfZero(this, QStringLiteral("发行数量"), b.SL)) {
        Edit_SL->setFocus();
        return;
    }
    // Refuses a first number made up of zeros, such as 000. The conversion goes through double
    // because the box takes 15 digits, more than an int holds.
    if (WarnIfZero(this, QStringLiteral("起止号码"), b.QH.toDouble())) {
        Edit_QH->setFocus();
        return;
    }
    b.ZH = Edit_ZH->text();
    // The batch takes whoever saves it as its operator, even when load() showed another name.
    b.CZY = dm_.OperatorName;
    b.RQ = DateTimePicker_RQ->date();
    b.QQ = DateTimePicker_QQ->date();
    b.ZQ = DateTimePicker_ZQ->date();
    b.BZ = Edit_BZ->text().trimmed();
    try {
        vouchers::SaveVoucherBatch(dm_.MainConnection, b, isNew_);
    } catch (const vouchers::VoucherBatchError& e) {
        WarnIf(this, true, e.text());
        return;
    } catch (const db::DbError& e) {
        MsgBoxWithReason(this, QStringLiteral("保存失败！"), e.message(), QStringLiteral("提示："), mb::IconWarning);
        return;
    }
    // Set before accept(), so that mayLeave() no longer asks and the caller can read saved() after
    // the dialog has closed.
    saved_ = true;
    edited_ = false;
    Edit_CZY->setText(b.CZY);
    MsgBox(this, QStringLiteral("保存成功！"), QStringLiteral("提示："), mb::Ok);
    accept();
}

void TFormDJQ_Add::MovePriorNext(int step)
{
    if (isNew_ || !batches_)
        return;
    const int to = row_ + step;
    // Checked before the question about unsaved changes: on row 0 a step of -1 gives -1 and
    // nothing happens, not even a prompt. There is no wrapping round.
    if (to < 0 || to >= batches_->count())
        return;
    if (!mayLeave())
        return;
    // The row changes only once leaving is agreed; load() then overwrites the fields and clears
    // edited_, which drops the unsaved changes.
    row_ = to;
    load();
}

bool TFormDJQ_Add::mayLeave()
{
    // A new batch is being inserted until it is saved; an existing one once a field changed.
    if (saved_ || (!isNew_ && !edited_))
        return true;
    // The second button, No, is the default, so a hasty Enter keeps the entries.
    return MsgBox(this, QStringLiteral("数据还没有保存，您确信要退出吗？"), QStringLiteral("提示"),
                  mb::YesNo | mb::IconQuestion | mb::DefaultButton2) == mb::IdYes;
}

// Escape arrives here, while the exit button goes through close() and closeEvent; both ask the
// same question.
void TFormDJQ_Add::reject()
{
    if (mayLeave())
        QDialog::reject();
}

void TFormDJQ_Add::closeEvent(QCloseEvent* event)
{
    if (result() == QDialog::Accepted || mayLeave()) {
        event->accept();
        // The base class is called by name because this class's own reject() would ask a second
        // time.
        QDialog::reject();
        return;
    }
    event->ignore();
}

void TFormDJQ_Add::keyPressEvent(QKeyEvent* event)
{
    // A key the helper has used stops here; the others, Escape among them, go on to QDialog.
    if (EnterToNextControl(this, focusWidget(), event->key(), 0))
        return;
    QDialog::keyPressEvent(event);
}
