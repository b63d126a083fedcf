/*
 * Runs a modal check that ends in an approve or return verdict on one prescription. CreateFor
 * builds the dialog and fills the reviewer list; a change of the name box reloads that employee's
 * record into the Reviewer fields and the private reviewer members, and OK tests those loaded
 * values, not the box. A voucher reading belongs to the name chosen when it was made and is
 * dropped with it. ReviewResult and ReviewNote are set after the tests in btSureClick have passed,
 * just before the dialog accepts.
 */
#include "XS_CF_Audit1Form.h"

#include "session/OperatorPasswords.h"
#include "base/Prompter.h"
#include "db/Db.h"
#include "devices/Ferrox.h"
#include "session/DMForm.h"
#include "session/InsuranceModules.h"
#include "ui/HotKeys.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace clinic {

namespace {

const QString kHint = QStringLiteral("提示：");
// Matched with contains, so an employee whose GW lists several posts still qualifies when this is
// one of them.
const QString kPost = QStringLiteral("处方审核岗");

// Null becomes empty and blanks are trimmed, so the isEmpty tests at OK treat null, empty and
// blank columns alike.
QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

}  // namespace

// The constructor is private, so a caller gets a dialog whose reviewers have been read. The owner
// is its Qt parent and would delete it too; a caller holding it in a unique_ptr must let it go
// before the owner does.
TFormXS_CF_Audit1* TFormXS_CF_Audit1::CreateFor(QWidget* owner, TFormDM& dm, int credentialFlag, const QString& dept,
                                                const QString& prescriptionType, int verifyMode)
{
    auto* w = new TFormXS_CF_Audit1(owner, dm, credentialFlag, dept, prescriptionType, verifyMode);
    w->ListReviewers();
    return w;
}

TFormXS_CF_Audit1::TFormXS_CF_Audit1(QWidget* owner, TFormDM& dm, int credentialFlag, QString dept,
                                     QString prescriptionType, int verifyMode)
    : QDialog(owner), dm_(dm), credentialFlag_(credentialFlag), dept_(std::move(dept)),
      prescriptionType_(std::move(prescriptionType)), verifyMode_(verifyMode)
{
    setObjectName(QStringLiteral("FormXS_CF_Audit1"));
    setWindowTitle(QStringLiteral("药师审方"));
    setModal(true);
    auto* grid = new QGridLayout(this);
    ComboBox_SFYS = new QComboBox(this);
    ComboBox_SFYS->setObjectName(QStringLiteral("ComboBox_SFYS"));
    ComboBox_SFYS->setEditable(true);
    // A typed name picks from the department's reviewers; Enter must not add it to them.
    ComboBox_SFYS->setInsertPolicy(QComboBox::NoInsert);
    Edit_GJBM = new QLineEdit(this);
    Edit_GJBM->setObjectName(QStringLiteral("Edit_GJBM"));
    // Shows the code loaded with the name. The tests and the caller read ReviewerNationalCode, not
    // this box.
    Edit_GJBM->setReadOnly(true);
    Edit_GJBM->setMaxLength(50);
    Label_Password = new QLabel(QStringLiteral("密码："), this);
    Edit_Password = new QLineEdit(this);
    Edit_Password->setObjectName(QStringLiteral("Edit_Password"));
    Edit_Password->setEchoMode(QLineEdit::Password);
    Edit_PZ = new QLineEdit(this);
    Edit_PZ->setObjectName(QStringLiteral("Edit_PZ"));
    Edit_PZ->setMaxLength(50);
    RadioButton1 = new QRadioButton(QStringLiteral("通过"), this);
    RadioButton2 = new QRadioButton(QStringLiteral("退回"), this);
    // Both buttons share one parent, which makes them exclusive without a button group. OK with
    // the choice untouched therefore means approval.
    RadioButton1->setChecked(true);
    btGetToken = new QPushButton(QStringLiteral("扫码读取审方药师电子凭证(&O)"), this);
    btGetToken->setObjectName(QStringLiteral("btGetToken"));
    const InsuranceModule* module = dm_.Insurance();
    btGetToken->setEnabled(module && module->OffersEcQrcode());
    btSure = new QPushButton(QStringLiteral("确定(&O)"), this);
    btCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    grid->addWidget(new QLabel(QStringLiteral("审方药师："), this), 0, 0);
    grid->addWidget(ComboBox_SFYS, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("药师代码："), this), 1, 0);
    grid->addWidget(Edit_GJBM, 1, 1);
    grid->addWidget(Label_Password, 2, 0);
    grid->addWidget(Edit_Password, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("批    注："), this), 3, 0);
    grid->addWidget(Edit_PZ, 3, 1);
    auto* choice = new QHBoxLayout;
    choice->addWidget(RadioButton1);
    choice->addWidget(RadioButton2);
    grid->addWidget(new QLabel(QStringLiteral("审批意见："), this), 4, 0);
    grid->addLayout(choice, 4, 1);
    grid->addWidget(btGetToken, 5, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btSure);
    buttons->addWidget(btCancel);
    grid->addLayout(buttons, 6, 0, 1, 2);
    // The password row is hidden, not left out, so its pointers are valid in both modes. With
    // verifyMode 0 the fingerprint is asked for at OK instead.
    Label_Password->setVisible(verifyMode_ != 0);
    Edit_Password->setVisible(verifyMode_ != 0);
    btGetToken->setVisible(credentialFlag_ == 1);
    // The signal comes for typing as well as picking, so the lookup runs at each keystroke and a
    // half-typed name simply finds nobody.
    connect(ComboBox_SFYS, &QComboBox::currentTextChanged, this, &TFormXS_CF_Audit1::ComboBox_SFYSChange);
    connect(btGetToken, &QPushButton::clicked, this, &TFormXS_CF_Audit1::btGetTokenClick);
    connect(btSure, &QPushButton::clicked, this, &TFormXS_CF_Audit1::btSureClick);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormXS_CF_Audit1::keyPressEvent(QKeyEvent* event)
{
    // Taken before the dialog's own Enter, so Enter presses OK only when OK has the focus.
    if (EnterToNextControl(this, focusWidget(), event->key(), 0))
        return;
    QDialog::keyPressEvent(event);
}

// Offers the department's enabled employees who hold the review post, in code order. A single hit
// is preselected; with none or several the box starts empty, so a pharmacist has to be named.
void TFormXS_CF_Audit1::ListReviewers()
{
    QStringList names;
    {
        // The block ends this query before ComboBox_SFYSChange opens its own on the same
        // connection.
        db::Query q(dm_.MainConnection, QStringLiteral("select MC, GW from BM_YG where BMBM=:dept and QY_FLAG=:on order by BM"));
        q.bind(QStringLiteral("dept"), dept_).bind(QStringLiteral("on"), QStringLiteral("T")).exec();
        while (q.next())
            if (text(q.value(1)).contains(kPost))
                names << text(q.value(0));
    }
    // Clearing and filling would each fire the change handler. It is held back here and called
    // once by hand at the end, when the list is complete.
    const QSignalBlocker hold(ComboBox_SFYS);
    ComboBox_SFYS->clear();
    ComboBox_SFYS->addItems(names);
    ComboBox_SFYS->setCurrentIndex(names.size() == 1 ? 0 : -1);
    if (names.size() != 1)
        ComboBox_SFYS->setEditText(QString());
    ComboBox_SFYSChange();
}

// Clears the whole record first, so an unknown name leaves nothing of the previous reviewer
// behind. The name must match exactly; if two employees share it, the first by BM is taken. The
// post is not tested here, so a typed name outside the list can load and is refused at OK.
void TFormXS_CF_Audit1::ComboBox_SFYSChange()
{
    ReviewerName = ComboBox_SFYS->currentText().trimmed();
    reviewerCode_.clear();
    reviewerTitle_.clear();
    reviewerPost_.clear();
    reviewerFingerprint_.clear();
    ReviewerIdNumber.clear();
    ReviewerNationalCode.clear();
    // A voucher read for one pharmacist never goes out under another's name.
    ReviewerEcToken.clear();
    if (!ReviewerName.isEmpty()) {
        db::Query q(dm_.MainConnection, QStringLiteral("select BM, ZC, GW, SFZH, GJBM, Fingerprint from BM_YG "
                                                       "where BMBM=:dept and MC=:mc and QY_FLAG=:on order by BM"));
        q.bind(QStringLiteral("dept"), dept_)
            .bind(QStringLiteral("mc"), ReviewerName)
            .bind(QStringLiteral("on"), QStringLiteral("T"))
            .exec();
        if (q.next()) {
            reviewerCode_ = text(q.value(0));
            reviewerTitle_ = text(q.value(1));
            reviewerPost_ = text(q.value(2));
            ReviewerIdNumber = text(q.value(3));
            ReviewerNationalCode = text(q.value(4));
            reviewerFingerprint_ = text(q.value(5));
        }
    }
    Edit_GJBM->setText(ReviewerNationalCode);
}

void TFormXS_CF_Audit1::btGetTokenClick()
{
    // A new reading replaces the last one, also when it reads nothing.
    QString token;
    InsuranceModule* module = dm_.Insurance();
    // The null test must come first. A reading that fails also discards anything it may have left
    // in token.
    if (!module || !module->OffersEcQrcode() || !module->ReadEcQrcode(this, token))
        token.clear();
    ReviewerEcToken = token.trimmed();
}

// The tests on the loaded record come first, so identity is asked for only when this reviewer may
// judge the prescription at all. Each refusal leaves the dialog open with its entries intact.
void TFormXS_CF_Audit1::btSureClick()
{
    const auto refuse = [this](const QString& message, QWidget* focus = nullptr) {
        MsgBox(this, message, kHint, mb::IconWarning);
        if (focus)
            focus->setFocus();
    };
    const QString field = QStringLiteral("您在[基础资料->员工资料]中的");
    if (ReviewerName.isEmpty())
        return refuse(QStringLiteral("请先填写[审方药师]！"), ComboBox_SFYS);
    if (ReviewerIdNumber.isEmpty())
        return refuse(field + QStringLiteral("[身份证号]为空，不能审方！"));
    if (ReviewerNationalCode.isEmpty())
        return refuse(field + QStringLiteral("[医保中心编码]为空，不能审方！"));
    // Needed beside the filter in ListReviewers, because a typed name can load an employee of
    // another post.
    if (!reviewerPost_.contains(kPost))
        return refuse(field + QStringLiteral("[岗位]不是[处方审核岗]，不能审方！"));
    // Both are substring tests. For a 中药 prescription the title 执业药师 is refused, while 执业中药师
    // passes, since 中 breaks the run of characters.
    if (reviewerTitle_.contains(QStringLiteral("执业药师")) && prescriptionType_.contains(QStringLiteral("中药")))
        return refuse(field + QStringLiteral("[职称]是[执业药师]，不能审核中药处方！"));
    if (verifyMode_ != 0) {
        // Checked under the code of the chosen reviewer, not of the logged-in operator. Any result
        // but Match refuses.
        if (OperatorPasswords::Check(dm_.MainConnection, {false, reviewerCode_}, Edit_Password->text()) !=
            OperatorPasswords::Result::Match)
            return refuse(QStringLiteral("密码错,请重新填写！"), Edit_Password);
    } else if (!VerifyFingerprint(dm_, reviewerFingerprint_)) {
        return;
    }
    if (credentialFlag_ == 1 && ReviewerEcToken.isEmpty())
        return refuse(QStringLiteral("请先扫码读取审方药师电子凭证！"));
    ReviewNote = Edit_PZ->text().trimmed();
    const bool approved = RadioButton1->isChecked();
    // The e-prescription page writes this value to SFZT and sets SH to T for 4, to F for 5.
    ReviewResult = approved ? QStringLiteral("4") : QStringLiteral("5");
    // A blank note takes the verdict's own word, so ReviewNote is not empty after OK: no note with
    // RadioButton2 checked gives 5 and 退回.
    if (ReviewNote.isEmpty())
        ReviewNote = approved ? QStringLiteral("通过") : QStringLiteral("退回");
    accept();
}

}  // namespace clinic
