/*
 * Switches the account set between its opening state and regular accounting, and keeps the login's
 * settings in step. The Books functions do the checking and the database work on the GG_XTBL row;
 * the dialog shows the result and asks for confirmation. A click runs the rights check, the period
 * check (only when enabling), the question, Switch, and then CopyToLogin. The login's
 * Settings.QYBJ decides which mode the window is in, so SetState has to run after CopyToLogin to
 * show the new one.
 */
#include "ZT_QYForm.h"

#include "session/DMForm.h"
#include "session/Rights.h"
#include "db/Db.h"
#include "ui/BLL_2.h"
#include "ui/HotKeys.h"

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

const QString kNotice = QStringLiteral("提示：");
// The one value of QYBJ that counts as enabled; null or any other text reads as not enabled, here
// and in the where clause of Switch.
const QString kEnabled = QStringLiteral("T");

}  // namespace

namespace Books {

// Null columns come out as 0, which showRow displays as blank.
BooksState Read(db::Connection& c)
{
    BooksState s;
    db::Query q(c, QStringLiteral("select QYBJ,QYND,QYYF,DQYF from GG_XTBL"));
    q.exec();
    if (q.next()) {
        s.enabled = q.value(0).toString() == kEnabled;
        s.year = q.value(1).toInt();
        s.startMonth = q.value(2).toInt();
        s.currentMonth = q.value(3).toInt();
    }
    return s;
}

// BitBtn1Click looks for 年度 in the returned message to choose the field to focus, so the year
// message must keep that word and the month message must not contain it.
QString CheckPeriod(const QString& year, const QString& month)
{
    static const QRegularExpression fourDigits(QStringLiteral("^[0-9]{4}$"));
    static const QRegularExpression twoDigits(QStringLiteral("^[0-9]{1,2}$"));
    // The pattern alone would let 0999 through; the numeric test refuses it.
    if (!fourDigits.match(year.trimmed()).hasMatch() || year.trimmed().toInt() < 1000)
        return QStringLiteral("[启用年度]必须是四位数字的年份！");
    // Text that is no number gives 0 and fails the range test, while the pattern refuses forms
    // toInt accepts, such as "+5".
    const int m = month.trimmed().toInt();
    if (!twoDigits.match(month.trimmed()).hasMatch() || m < 1 || m > 12)
        return QStringLiteral("[启用月份]必须是1到12之间的整数！");
    return {};
}

// The where clause repeats the state the caller saw, so the check and the change are one
// statement. Enabling with 2024 and 3 sets QYBJ to T, QYND to 2024, and both QYYF and DQYF to 3.
// Cancelling ignores year and month and sets DQYF back to the stored QYYF.
BooksState Switch(db::Connection& c, bool wasEnabled, int year, int month)
{
    db::Transaction t(c);
    // The state moves only from the one the window showed.
    const QString shown = wasEnabled ? QStringLiteral("QYBJ=:t") : QStringLiteral("(QYBJ IS NULL OR QYBJ<>:t)");
    QList<QPair<QString, QVariant>> params{{QStringLiteral("t"), kEnabled},
                                           {QStringLiteral("state"), wasEnabled ? QStringLiteral("F") : kEnabled}};
    // SET reads the row as it was: the new first month is the bound one.
    QString period = QStringLiteral(",DQYF=QYYF");
    if (!wasEnabled) {
        period = QStringLiteral(",QYND=:year,QYYF=:month,DQYF=:current");
        params.append({QStringLiteral("year"), year});
        params.append({QStringLiteral("month"), month});
        params.append({QStringLiteral("current"), month});
    }
    const int changed = db::exec(c, QStringLiteral("update GG_XTBL set QYBJ=:state") + period +
                                        QStringLiteral(" where ") + shown,
                                 params);
    // No row matched: the state has moved on, or GG_XTBL has no row. The throw comes before the
    // commit.
    if (changed == 0)
        throw db::DbError(QStringLiteral("账套状态已被其他用户修改，请重新打开本窗口！"));
    // Read before the commit, so a failing read also prevents the switch, and the caller gets the
    // row as this transaction left it.
    const BooksState after = Read(c);
    t.commit();
    return after;
}

void CopyToLogin(TFormDM& dm, const BooksState& s)
{
    dm.Settings.QYBJ = s.enabled;
    dm.Settings.QYND = s.year;
    dm.Settings.QYYF = s.startMonth;
    dm.Settings.DQYF = s.currentMonth;
}

}  // namespace Books

TFormZT_QY::TFormZT_QY(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormZT_QY"));
    setWindowTitle(QStringLiteral("账套启用状态设置"));
    auto* top = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    top->addWidget(PageControl1);

    auto makeTab = [&](const QStringList& lines) {
        auto* tab = new QWidget;
        auto* l = new QVBoxLayout(tab);
        auto* text = new QLabel(lines.join(QStringLiteral("\n\n")), tab);
        l->addWidget(text);
        return tab;
    };
    TabSheet1 = makeTab({QStringLiteral("    账套启用表示期初建帐工作全部结束，系统进入正式财务核算过程。要"),
                         QStringLiteral("准确了解财务信息，必须先进行“账套启用”。"),
                         QStringLiteral("　　注意：在启用账套前，请先将除期初业务单据外的其它各类业务单据清"),
                         QStringLiteral("理干净，并检查库存期初余额、应收应付期初余额是否与相应会计科目期初"),
                         QStringLiteral("余额相等。")});
    TabSheet2 = makeTab({QStringLiteral("    如有特殊情况（例如清除数据），需要重新建立期初余额，就必须使用"),
                         QStringLiteral("“账套取消启用”功能。"),
                         QStringLiteral("　　账套取消启用后，可以重新输入库存期初余额、应收应付期初余额及会"),
                         QStringLiteral("计科目期初余额。"), QStringLiteral("　　如果不是必要，请不要使用该项功能。")});
    PageControl1->addTab(TabSheet1, QStringLiteral("账套启用"));
    PageControl1->addTab(TabSheet2, QStringLiteral("账套取消启用"));

    // Created without a parent; SetState adds it to a tab's layout, which gives it one.
    Panel1 = new QWidget;
    auto* grid = new QGridLayout(Panel1);
    grid->addWidget(new QLabel(QStringLiteral("帐套状态："), Panel1), 0, 0);
    LabelState = new QLabel(Panel1);
    grid->addWidget(LabelState, 0, 1);
    auto field = [&](int row, const char* label, const char* name, int length) {
        grid->addWidget(new QLabel(QString::fromUtf8(label), Panel1), row, 0);
        auto* e = new QLineEdit(Panel1);
        e->setObjectName(QString::fromLatin1(name));
        e->setMaxLength(length);
        grid->addWidget(e, row, 1);
        return e;
    };
    EditQYND = field(1, "启用年度：", "EditQYND", 4);
    EditQYYF = field(2, "启用月份：", "EditQYYF", 2);
    EditDQYF = field(3, "当前月份：", "EditDQYF", 2);
    // Never typed: Switch derives the current month from the first month.
    EditDQYF->setReadOnly(true);
    BitBtn1 = new QPushButton(Panel1);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("退出(&E)"), Panel1);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    grid->addWidget(BitBtn1, 4, 0);
    grid->addWidget(BitBtn2, 4, 1);

    connect(BitBtn1, &QPushButton::clicked, this, &TFormZT_QY::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);

    // The mode comes from the login's settings and the fields from the database. A failed read
    // leaves row_ at its zeros, so the window still opens, with blank fields.
    SetState();
    try {
        row_ = Books::Read(FormDM->MainConnection);
    } catch (const db::DbError& e) {
        MsgBoxWithReason(this, QStringLiteral("读取账套状态失败！"), e.message(), kNotice, mb::IconWarning);
    }
    showRow();
}

void TFormZT_QY::showRow()
{
    EditQYND->setText(row_.year ? QString::number(row_.year) : QString());
    EditQYYF->setText(row_.startMonth ? QString::number(row_.startMonth) : QString());
    EditDQYF->setText(row_.currentMonth ? QString::number(row_.currentMonth) : QString());
}

// Shows one tab and moves the single field panel into it; adding a widget to another layout takes
// it out of the old one. The period can be edited only while the books are not enabled.
void TFormZT_QY::SetState()
{
    const bool enabled = FormDM->Settings.QYBJ;
    PageControl1->setTabVisible(0, !enabled);
    PageControl1->setTabVisible(1, enabled);
    QWidget* tab = enabled ? TabSheet2 : TabSheet1;
    tab->layout()->addWidget(Panel1);  // the fields follow the visible tab
    PageControl1->setCurrentWidget(tab);
    EditQYND->setReadOnly(enabled);
    EditQYYF->setReadOnly(enabled);
    LabelState->setText(enabled ? QStringLiteral("账套已启用") : QStringLiteral("账套未启用"));
    BitBtn1->setText(enabled ? QStringLiteral("账套取消启用") : QStringLiteral("账套启用"));
}

void TFormZT_QY::BitBtn1Click()
{
    TFormDM& dm = *FormDM;
    const bool enabled = dm.Settings.QYBJ;
    // Kept before the switch, because SetState relabels the button and the closing message must
    // name the action just done.
    const QString caption = BitBtn1->text();
    if (CheckOtherRight(dm, this, enabled ? QStringLiteral("ZTQXQY") : QStringLiteral("ZTQY")))
        return;
    // Cancelling skips the check, since Switch does not use the typed period then.
    if (!enabled) {
        const QString wrong = Books::CheckPeriod(EditQYND->text(), EditQYYF->text());
        if (!wrong.isEmpty()) {
            MsgBox(this, wrong, kNotice, mb::Ok);
            (wrong.contains(QStringLiteral("年度")) ? EditQYND : EditQYYF)->setFocus();
            return;
        }
    }
    if (MsgBox(this, QStringLiteral("您确信要[") + caption + QStringLiteral("]吗?"), kNotice,
               mb::YesNo | mb::IconQuestion | mb::DefaultButton2) != mb::IdYes)
        return;
    // The error text is carried out of the try block so that the wait cursor is gone before a
    // message box opens. If Switch throws, row_ and the login's settings keep their old values.
    QString failure;
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        try {
            row_ = Books::Switch(dm.MainConnection, enabled, EditQYND->text().trimmed().toInt(),
                                 EditQYYF->text().trimmed().toInt());
            Books::CopyToLogin(dm, row_);
        } catch (const db::DbError& e) {
            failure = e.message();
        }
        QApplication::restoreOverrideCursor();
    }
    if (!failure.isEmpty()) {
        MsgBoxWithReason(this, caption + QStringLiteral("失败！"), failure, kNotice, mb::IconWarning);
        return;
    }
    SetState();
    showRow();
    MsgBox(this, caption + QStringLiteral("成功！"), kNotice, mb::Ok);
}

void TFormZT_QY::keyPressEvent(QKeyEvent* event)
{
    // A key handled here does not reach QDialog, whose own handling of Enter would click the
    // default button.
    if (EnterToNextControl(this, focusWidget(), event->key(), FormDM->HotKeyCommand))
        return;
    QDialog::keyPressEvent(event);
}
