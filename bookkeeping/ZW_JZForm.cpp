/*
 * Closes the current accounting period's profit and loss, or undoes the last close, through
 * books::CloseMonth and books::UndoClose. The period lives in dm_.Settings; GetRQ turns it into
 * FirstDay and LastDay, and both buttons call GetRQ again just before they act, so the request
 * follows the settings and not what the window shows. A successful result goes back through
 * periodStored, which updates the settings first and then the boxes. A failed one leaves settings
 * and boxes as they were.
 */
#include "ZW_JZForm.h"

#include "books/Books.h"
#include "books/MonthEndClose.h"
#include "lists/Pickers.h"
#include "session/DMForm.h"
#include "session/Rights.h"
#include "ui/BLL_2.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kHint = QStringLiteral("提示：");
}

TFormZW_JZ::TFormZW_JZ(QWidget* owner, TFormDM& dm) : QDialog(owner), dm_(dm)
{
    setObjectName(QStringLiteral("FormZW_JZ"));
    setWindowTitle(QStringLiteral("月末结转损益"));
    auto* layout = new QHBoxLayout(this);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setPlainText(QStringLiteral("操作说明：\n"
                                       "1、结转损益将损益类科目的余额结转到[本年利润]科目，并自动生成结转凭证；\n"
                                       "2、每个会计期间结束时，损益类科目的余额都要结转到[本年利润]；\n"
                                       "3、结转前请审核全部凭证，否则结转结果可能不正确；\n"
                                       "4、结转后账务进入下一会计期间。"));
    layout->addWidget(Memo1, 1);
    auto* right = new QVBoxLayout;
    auto* group = new QGroupBox(QStringLiteral("新生成结转损益凭证信息"), this);
    auto* form = new QFormLayout(group);
    ComboBox1 = new QComboBox(group);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    ComboBox1->addItems({QStringLiteral("记"), QStringLiteral("收"), QStringLiteral("付"), QStringLiteral("转")});
    ComboBox1->setCurrentIndex(0);
    Edit1 = new QLineEdit(QStringLiteral("结转损益"), group);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    DateTimePicker1 = new QDateEdit(group);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    DateTimePicker1->setEnabled(false);
    Edit2 = new QLineEdit(group);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setReadOnly(true);
    Edit3 = new QLineEdit(group);
    Edit3->setObjectName(QStringLiteral("Edit3"));
    Edit3->setReadOnly(true);
    form->addRow(QStringLiteral("凭 证 字："), ComboBox1);
    form->addRow(QStringLiteral("摘    要："), Edit1);
    form->addRow(QStringLiteral("结转日期："), DateTimePicker1);
    form->addRow(QStringLiteral("会计年度："), Edit2);
    form->addRow(QStringLiteral("会计期间："), Edit3);
    right->addWidget(group);
    BitBtn1 = new QPushButton(QStringLiteral("开始结转本期损益"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("取消上期损益结转"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    right->addWidget(BitBtn1);
    right->addWidget(BitBtn2);
    right->addStretch();
    layout->addLayout(right);
    // A push button in a QDialog is auto-default unless told otherwise, and Enter would then press
    // it. Here Enter has to move the focus, as keyPressEvent does.
    for (QPushButton* b : {BitBtn1, BitBtn2})
        b->setAutoDefault(false);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });

    BitBtn1->setEnabled(dm_.Settings.QYBJ);
    BitBtn2->setEnabled(dm_.Settings.QYBJ);
    // Looked up once by the account's name and kept for the life of the window; BitBtn1Click
    // passes this code on with the request.
    ProfitAccount = GetAccountCodeByName(dm_.MainConnection, QStringLiteral("本年利润"));
    ShowMsg();
    GetRQ(true);
}

void TFormZW_JZ::ShowMsg()
{
    // Without QYBJ the period boxes stay blank and Edit1 keeps the plain text the constructor gave
    // it; both buttons are disabled in that state too.
    if (!dm_.Settings.QYBJ)
        return;
    Edit1->setText(QStringLiteral("结转") + QString::number(dm_.Settings.DQYF) + QStringLiteral("月份损益"));
    Edit2->setText(QString::number(dm_.Settings.QYND));
    Edit3->setText(QString::number(dm_.Settings.DQYF));
}

// Derives FirstDay and LastDay from the session's period. withPicker also moves the date box,
// which the user can't edit; the click handlers pass false and refresh just the two dates.
void TFormZW_JZ::GetRQ(bool withPicker)
{
    // Keeps the month usable when the settings hold none: 0 becomes 1 and 13 becomes 12. A year of
    // 0 or less falls back to today's in the same way.
    const int month = std::clamp(dm_.Settings.DQYF, 1, 12);
    const int year = dm_.Settings.QYND > 0 ? dm_.Settings.QYND : QDate::currentDate().year();
    const books::Period p = books::CurrentPeriod(year, month);
    FirstDay = p.first;
    LastDay = p.last;
    if (withPicker)
        DateTimePicker1->setDate(LastDay);
}

// The settings are written before ShowMsg and GetRQ run, because both read them. With month 5
// coming in, Edit1 becomes "结转5月份损益", replacing any summary typed for the close just done.
void TFormZW_JZ::periodStored(int year, int month, int startMonth)
{
    dm_.Settings.QYND = year;
    dm_.Settings.DQYF = month;
    dm_.Settings.QYYF = startMonth;
    ShowMsg();
    GetRQ(true);
}

void TFormZW_JZ::BitBtn1Click()
{
    // A true result from CheckOtherRight means the action stops here, so the test isn't negated
    // like the one for QYBJ.
    if (!dm_.Settings.QYBJ || CheckOtherRight(dm_, this, QStringLiteral("JZSY")))
        return;
    if (ComboBox1->currentText().trimmed().isEmpty()) {
        MsgBox(this, QStringLiteral("还没有填写[凭证字]呢！"), kHint, mb::Ok | mb::IconWarning);
        ComboBox1->setFocus();
        return;
    }
    if (Edit1->text().trimmed().isEmpty()) {
        MsgBox(this, QStringLiteral("还没有填写[摘要]呢！"), kHint, mb::Ok | mb::IconWarning);
        Edit1->setFocus();
        return;
    }
    if (MsgBox(this, QStringLiteral("您确信要结转本期损益吗?"), kHint, mb::YesNo | mb::IconQuestion | mb::DefaultButton2) !=
        mb::IdYes)
        return;
    GetRQ(false);
    // Year and month are taken from LastDay and not from the settings, so the clamp and the year
    // fallback in GetRQ hold for the request as well.
    books::CloseRequest r;
    r.year = LastDay.year();
    r.month = LastDay.month();
    r.word = ComboBox1->currentText().trimmed();
    r.summary = Edit1->text().trimmed();
    r.operatorName = dm_.OperatorName;
    r.operatorCode = dm_.OperatorCode;
    r.profitAccount = ProfitAccount;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const books::CloseOutcome out = books::CloseMonth(dm_.MainConnection, r);
    // Override cursors stack, so each set needs its restore; it comes before the message boxes,
    // which would otherwise open under the wait cursor.
    QApplication::restoreOverrideCursor();
    if (!out.ok) {
        MsgBoxWithReason(this, QStringLiteral("结转损益失败！"), out.error, kHint, mb::Ok | mb::IconWarning);
        return;
    }
    // Runs before the success message, so the window behind it already shows the new period.
    periodStored(out.year, out.month, out.startMonth);
    MsgBox(this, QStringLiteral("结转损益成功！"), kHint, mb::Ok);
}

void TFormZW_JZ::BitBtn2Click()
{
    if (!dm_.Settings.QYBJ || CheckOtherRight(dm_, this, QStringLiteral("JZSY")))
        return;
    if (MsgBox(this, QStringLiteral("您确信要取消上期结转损益吗?"), kHint, mb::YesNo | mb::IconQuestion | mb::DefaultButton2) !=
        mb::IdYes)
        return;
    GetRQ(false);
    // UndoClose is given the period that is current now. The one the books return to comes back in
    // out and reaches the settings through periodStored.
    const books::CloseOutcome out = books::UndoClose(dm_.MainConnection, FirstDay.year(), FirstDay.month());
    if (!out.ok) {
        MsgBoxWithReason(this, QStringLiteral("取消上期损益结转失败！"), out.error, kHint, mb::Ok | mb::IconWarning);
        return;
    }
    periodStored(out.year, out.month, out.startMonth);
    MsgBox(this, QStringLiteral("取消上期损益结转成功！"), kHint, mb::Ok);
}

void TFormZW_JZ::keyPressEvent(QKeyEvent* event)
{
    // Return with a modifier held, and other keys, go on to QDialog.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}
