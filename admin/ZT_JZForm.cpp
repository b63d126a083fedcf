/*
 * Drives the year-end carry as a row of steps: back up, carry forward, clear, exit. The radio
 * buttons choose between one full carry and single sections, and CarryMode holds the choice until
 * btnCarryClick passes it to yearend::CarryForward. Carrying and clearing both take their year
 * through readYear() and do their work inside run(), which turns exceptions into one closing
 * message. The backup is a separate window, and the carry asks the user whether it was made.
 */
#include "ZT_JZForm.h"

#include "YearEnd.h"
#include "docs/Balances.h"
#include "session/DMForm.h"
#include "ui/BLL_2.h"
#include "ui/HotKeys.h"
#include "ui/WaitCursor.h"
#include "ui/WindowRegistry.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
const QString kNotice = QStringLiteral("提示：");
const QString kAsk = QStringLiteral("提示");
}  // namespace

TFormZT_JZ::TFormZT_JZ(QWidget* owner, TFormDM& dm) : QDialog(owner), dm_(dm)
{
    setObjectName(QStringLiteral("FormZT_JZ"));
    setWindowTitle(QStringLiteral("帐套年终结转"));
    auto* top = new QVBoxLayout(this);

    auto* yearRow = new QHBoxLayout;
    auto* yearLabel = new QLabel(QStringLiteral("结转数据所属年度："), this);
    edtYear = new QLineEdit(this);
    // The validator only limits typing. An empty field is still possible, so readYear() checks the
    // text again before each use.
    edtYear->setValidator(new QIntValidator(0, 9999, edtYear));
    edtYear->setMaxLength(4);
    yearLabel->setBuddy(edtYear);
    yearRow->addWidget(yearLabel);
    yearRow->addWidget(edtYear);
    yearRow->addStretch();
    top->addLayout(yearRow);

    auto* steps = new QGridLayout;
    btnBackup = new QPushButton(QStringLiteral("第一步：备份帐套"), this);
    lblBackup = new QLabel(QStringLiteral("用于在结转失败时，恢复数据。"), this);
    btnCarry = new QPushButton(QStringLiteral("第二步：帐套结转"), this);
    lblCarry = new QLabel(QStringLiteral("用于将“结转数据所属年度”的库存药品、应收应付余额及会计科目余额结转至下一年度。"), this);
    btnClear = new QPushButton(QStringLiteral("第三步：清理帐套"), this);
    lblClear = new QLabel(QStringLiteral("用于将“结转数据所属年度”的业务数据清空，以便开始进行下一会计年度的业务处理。"), this);
    btnExit = new QPushButton(QStringLiteral("第四步：退    出"), this);
    int row = 0;
    // The exit button has a null label, so its second column stays empty.
    for (auto [button, label] : {std::pair{btnBackup, lblBackup}, {btnCarry, lblCarry}, {btnClear, lblClear},
                                 {btnExit, static_cast<QLabel*>(nullptr)}}) {
        // Otherwise Enter in the year field could press one of the step buttons instead of moving
        // on through keyPressEvent().
        button->setAutoDefault(false);
        steps->addWidget(button, row, 0);
        if (label) {
            label->setWordWrap(true);
            steps->addWidget(label, row, 1);
        }
        ++row;
    }
    top->addLayout(steps);

    auto* modes = new QGroupBox(this);
    auto* modesLayout = new QVBoxLayout(modes);
    auto* radios = new QHBoxLayout;
    rbALL = new QRadioButton(QStringLiteral("全部结转"), modes);
    rbSection = new QRadioButton(QStringLiteral("分节结转"), modes);
    rbALL->setChecked(true);
    radios->addWidget(rbALL);
    radios->addWidget(rbSection);
    radios->addStretch();
    modesLayout->addLayout(radios);
    auto* sections = new QHBoxLayout;
    btnSection1 = new QPushButton(QStringLiteral("库存结存"), modes);
    btnSection2 = new QPushButton(QStringLiteral("科目余额结转"), modes);
    btnSection3 = new QPushButton(QStringLiteral("应收应付结转"), modes);
    btnSection4 = new QPushButton(QStringLiteral("往来余额结转"), modes);
    btnSection5 = new QPushButton(QStringLiteral("重置会计期间"), modes);
    // Pairs each section button with the mode it carries.
    const QList<std::pair<QPushButton*, QString>> sectionModes{{btnSection1, yearend::kStock},
                                                               {btnSection2, yearend::kAccounts},
                                                               {btnSection3, yearend::kOpenItems},
                                                               {btnSection4, yearend::kMembers},
                                                               {btnSection5, yearend::kPeriod}};
    for (const auto& [button, mode] : sectionModes) {
        button->setAutoDefault(false);
        sections->addWidget(button);
        // mode is copied into the lambda because sectionModes is gone once the constructor
        // returns.
        connect(button, &QPushButton::clicked, this, [this, mode = mode] { btnSectionClick(mode); });
    }
    modesLayout->addLayout(sections);
    top->addWidget(modes);

    connect(btnBackup, &QPushButton::clicked, this, &TFormZT_JZ::btnBackupClick);
    connect(btnCarry, &QPushButton::clicked, this, &TFormZT_JZ::btnCarryClick);
    connect(btnClear, &QPushButton::clicked, this, &TFormZT_JZ::btnClearClick);
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
    // Both radio buttons share one handler, which looks only at rbALL.
    connect(rbALL, &QRadioButton::clicked, this, &TFormZT_JZ::rbALLClick);
    connect(rbSection, &QRadioButton::clicked, this, &TFormZT_JZ::rbALLClick);

    // clicked is not emitted by setChecked(), so the handler is called by hand to set CarryMode
    // and hide the section buttons at the start.
    rbALLClick();
    // The year proposed is the one before the session date, or before today if that date is
    // invalid: a session in 2024 proposes 2023.
    edtYear->setText(QString::number(dm_.SessionDate.isValid() ? dm_.SessionDate.year() - 1 : QDate::currentDate().year() - 1));
}

// Full mode resets CarryMode, so a section run earlier can't leak into btnCarry. Section mode
// leaves CarryMode alone: btnCarry is disabled there, and btnSectionClick sets the mode before
// each run.
void TFormZT_JZ::rbALLClick()
{
    const bool all = rbALL->isChecked();
    if (all)
        CarryMode = yearend::kAll;
    btnCarry->setEnabled(all);
    for (QPushButton* b : {btnSection1, btnSection2, btnSection3, btnSection4, btnSection5})
        b->setVisible(!all);
}

void TFormZT_JZ::btnBackupClick()
{
    if (!WindowRegistry::Require(QStringLiteral("TFormZT_Backup"), QStringLiteral("数据备份"), this))
        return;
    WindowRegistry::RunModal(QStringLiteral("TFormZT_Backup"), this);
}

// CarryMode must be set before the call, since btnCarryClick reads it from the member. Calling the
// method directly also works while btnCarry is disabled.
void TFormZT_JZ::btnSectionClick(const QString& mode)
{
    CarryMode = mode;
    btnCarryClick();
}

// yearend::ReadYear returns an empty text for a good year and otherwise the reason. On false the
// user has been told and the focus is back in the field, so callers just return.
bool TFormZT_JZ::readYear(int* year)
{
    const QString bad = yearend::ReadYear(edtYear->text(), year);
    if (bad.isEmpty())
        return true;
    MsgBox(this, bad, kNotice, mb::IconWarning);
    edtYear->setFocus();
    return false;
}

// Runs work at once, so lambdas may capture the caller's locals by reference. A refusal is shown
// as it stands, while an error appears as the reason under the failure text. The inner block ends
// before any message box opens, so the wait cursor object is gone by then.
void TFormZT_JZ::run(const std::function<void()>& work, const QString& success, const QString& failure)
{
    QString refusal, error;
    {
        WaitCursor wait;
        try {
            work();
        } catch (const yearend::Refused& e) {
            refusal = e.text();
        } catch (const PostingError& e) {
            error = e.text();
        } catch (const db::DbError& e) {
            // This general handler has to stay last, as it would otherwise also take the more
            // specific exceptions derived from std::exception.
            error = e.message();
        } catch (const std::exception& e) {
            // Anything else the work threw (its transaction is rolled back by then) is a failure too.
            error = QString::fromUtf8(e.what());
        }
    }
    if (!refusal.isEmpty())
        MsgBox(this, refusal, kNotice, mb::IconWarning);
    else if (!error.isEmpty())
        MsgBoxWithReason(this, failure, error, kNotice, mb::IconWarning);
    else
        MsgBox(this, success, kNotice, mb::Ok);
}

void TFormZT_JZ::btnCarryClick()
{
    int year = 0;
    if (!readYear(&year))
        return;
    if (MsgBox(this,
               QStringLiteral("为确保数据安全，在结转前应先备份[") + QString::number(year) +
                   QStringLiteral("]年帐套，您确信已经备份了吗？"),
               kAsk, mb::YesNo | mb::IconQuestion | mb::DefaultButton2) != mb::IdYes)
        return;
    run(
        [&] {
            // The context is built inside the work, from the session's values at the moment the
            // user has confirmed.
            yearend::CarryContext ctx{NumberingContext{dm_.MainConnection, dm_.OperatorCode, dm_.OperatorId,
                                                       dm_.MachineCode, dm_.SessionDate},
                                      dm_.OperatorName, dm_.Settings.QYBJ};
            yearend::CarryForward(ctx, year, CarryMode);
        },
        QStringLiteral("帐套结转成功！"), QStringLiteral("帐套结转失败！"));
}

void TFormZT_JZ::btnClearClick()
{
    int year = 0;
    if (!readYear(&year))
        return;
    // Planning comes before the question because the plan supplies either the refusal or the
    // question's wording. It runs outside run(), so it needs its own catch. ClearCarriedYear gets
    // only the year, not the plan.
    yearend::ClearingPlan plan;
    try {
        plan = yearend::PlanClearing(dm_.MainConnection, year);
    } catch (const db::DbError& e) {
        MsgBoxWithReason(this, QStringLiteral("帐套清理失败！"), e.message(), kNotice, mb::IconWarning);
        return;
    }
    if (!plan.refusal.isEmpty()) {
        MsgBox(this, plan.refusal, kNotice, mb::IconWarning);
        return;
    }
    if (MsgBox(this, yearend::ClearingQuestion(plan), kAsk, mb::YesNo | mb::IconQuestion | mb::DefaultButton2) != mb::IdYes)
        return;
    run([&] { yearend::ClearCarriedYear(dm_.MainConnection, year); }, QStringLiteral("帐套清理成功！"),
        QStringLiteral("帐套清理失败！"));
}

// Escape closes the dialog first of all. EnterToNextControl returns true when it has used the key,
// and whatever is left goes to QDialog.
void TFormZT_JZ::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    if (EnterToNextControl(this, focusWidget(), event->key(), dm_.HotKeyCommand))
        return;
    QDialog::keyPressEvent(event);
}
