/*
 * Builds a dialog of six reminder rows and fills their counts from database queries. The
 * constructor lays out the rows, loads the departments and the saved day limits, and starts a
 * delayed first count. Each count takes its limits from what the boxes show at that moment, so
 * edits take effect with the next refresh. Closing goes through done(), which stops a pending
 * first count and saves part of the settings. A detail button closes this window and then passes a
 * command name to the main window.
 */
#include "app/RemindForm.h"

#include "app/MainForm.h"
#include "base/IniFile.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "docs/Reminders.h"
#include "lists/ListPaging.h"
#include "lists/Pickers.h"
#include "session/DMForm.h"
#include "ui/MsgUtils.h"
#include "ui/WindowRegistry.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace {

const QString kPublic = QStringLiteral("Public");
const QString kRemind = QStringLiteral("Remind");

// The object name equals the member name, so style sheets and findChild can reach the box.
// Editable boxes take input, read-only ones only show results.
QLineEdit* edit(QWidget* parent, const char* name, bool readOnly)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setAlignment(Qt::AlignCenter);
    e->setReadOnly(readOnly);
    e->setFixedWidth(60);
    return e;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

// A days box that holds no whole number counts with 0 days.
int daysIn(const QLineEdit* box) { return box->text().trimmed().toInt(); }

}  // namespace

// Widgets must exist before the settings are read into them, and the departments must be loaded
// before the box is filled and "%" is looked up. The delayed count comes last because it reads all
// of them.
TFormRemind::TFormRemind(QWidget* owner, TFormDM& dm)
    : QDialog(owner), dm_(dm), depts_(std::make_unique<RowSet>(dm.MainConnection))
{
    setObjectName(QStringLiteral("FormRemind"));
    setWindowTitle(QStringLiteral("提醒事项"));

    auto* rows = new QGridLayout;
    int row = 0;
    // One row: "未来：" [days] "天，…有：" [count] "个" (more) [button].
    auto addRow = [&](const QString& when, QLineEdit* days, const QString& what, QLineEdit* count, QWidget* more,
                      QPushButton* detail) {
        rows->addWidget(new QLabel(when, this), row, 0);
        rows->addWidget(days, row, 1);
        rows->addWidget(new QLabel(what, this), row, 2);
        rows->addWidget(count, row, 3);
        rows->addWidget(new QLabel(QStringLiteral("个"), this), row, 4);
        if (more)
            rows->addWidget(more, row, 5);
        rows->addWidget(detail, row, 6);
        // The counter is captured by reference, so rows appear in the order of the addRow calls:
        // the first call fills grid row 0, the sixth row 5.
        ++row;
    };
    const QString future = QStringLiteral("未来："), past = QStringLiteral("过去：");
    Edit_YP_TS = edit(this, "Edit_YP_TS", false);
    Edit_YP_SL = edit(this, "Edit_YP_SL", true);
    btXQ = button(this, "btXQ", QStringLiteral("查看详情[&Y]"));
    addRow(future, Edit_YP_TS, QStringLiteral("天，即将过期的药品有："), Edit_YP_SL, nullptr, btXQ);
    Edit_QY_TS = edit(this, "Edit_QY_TS", false);
    Edit_QY_SL = edit(this, "Edit_QY_SL", true);
    btQY = button(this, "btQY", QStringLiteral("查看详情[&Z]"));
    addRow(future, Edit_QY_TS, QStringLiteral("天，证件到期的企业有："), Edit_QY_SL, nullptr, btQY);
    Edit_BM_TS = edit(this, "Edit_BM_TS", false);
    Edit_BM_SL = edit(this, "Edit_BM_SL", true);
    btBM = button(this, "btBM", QStringLiteral("查看详情[&B]"));
    addRow(future, Edit_BM_TS, QStringLiteral("天，证件到期的部门有："), Edit_BM_SL, nullptr, btBM);
    Edit_SR_TS = edit(this, "Edit_SR_TS", false);
    Edit_SR_SL = edit(this, "Edit_SR_SL", true);
    btSR = button(this, "btSR", QStringLiteral("查看详情[&S]"));
    addRow(future, Edit_SR_TS, QStringLiteral("天，要过生日的顾客有："), Edit_SR_SL, nullptr, btSR);
    // Unlike the other day boxes this one is read-only: its number is a result of
    // ReadUnsettledSales, not an input, and a refresh clears it along with the counts.
    Edit_QZ_TS = edit(this, "Edit_QZ_TS", true);
    Edit_QZ_SL = edit(this, "Edit_QZ_SL", true);
    Edit_QZ_HJ = edit(this, "Edit_QZ_HJ", true);
    Edit_QZ_HJ->setFixedWidth(100);
    auto* total = new QWidget(this);
    auto* t = new QHBoxLayout(total);
    t->setContentsMargins(0, 0, 0, 0);
    t->addWidget(new QLabel(QStringLiteral("欠款合计："), total));
    t->addWidget(Edit_QZ_HJ);
    btQZ = button(this, "btQZ", QStringLiteral("查看详情[&Q]"));
    addRow(past, Edit_QZ_TS, QStringLiteral("天，未结清款的顾客有："), Edit_QZ_SL, total, btQZ);
    Edit_ZX_TS = edit(this, "Edit_ZX_TS", false);
    Edit_ZX_SL = edit(this, "Edit_ZX_SL", true);
    Label_Alert_Qunatity = new QLabel(this);
    Label_Alert_Qunatity->setObjectName(QStringLiteral("Label_Alert_Qunatity"));
    Label_Alert_Qunatity->setStyleSheet(QStringLiteral("color: red"));
    btZX = button(this, "btZX", QStringLiteral("查看详情[&X]"));
    addRow(past, Edit_ZX_TS, QStringLiteral("天，在库滞销的药品有："), Edit_ZX_SL, Label_Alert_Qunatity, btZX);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("部门："), this));
    DBLookupComboboxEh_BM = new QComboBox(this);
    DBLookupComboboxEh_BM->setObjectName(QStringLiteral("DBLookupComboboxEh_BM"));
    DBLookupComboboxEh_BM->setMaxVisibleItems(20);
    top->addWidget(DBLookupComboboxEh_BM, 1);

    auto* bottom = new QHBoxLayout;
    CheckBox1 = new QCheckBox(QStringLiteral("下次进入软件时不再提醒"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    btRefresh = button(this, "btRefresh", QStringLiteral("刷新[&R]"));
    btClose = button(this, "btClose", QStringLiteral("退出[&E]"));
    bottom->addWidget(CheckBox1, 1);
    bottom->addWidget(btRefresh);
    bottom->addWidget(btClose);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(rows);
    layout->addLayout(bottom);
    layout->addWidget(StatusBar1);
    // The layout keeps the dialog at its size hint, so the user cannot resize it and it follows
    // changes in its contents.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The departments the operator may see, "全部" first and chosen.
    LoadDepartmentLookup(dm_, *depts_, false, true, QStringLiteral("ALL"));
    FillLookupBox(DBLookupComboboxEh_BM, *depts_, QStringLiteral("BM"), QStringLiteral("MC"));
    // When no entry carries "%", findData returns -1 and nothing is selected. btRefreshClick then
    // falls back to "%" itself.
    DBLookupComboboxEh_BM->setCurrentIndex(DBLookupComboboxEh_BM->findData(QStringLiteral("%")));

    // Without a settings file object the day boxes stay empty and count as 0 days, and the
    // quantity threshold stays an empty text, which converts to 0.
    if (const IniFile* ini = dm_.IniDefault.get()) {
        // The box is worded as "do not remind again", the setting as "Show", so the value is
        // inverted here and again in done(). Show=0 gives a ticked box; a missing key gives an
        // unticked one.
        CheckBox1->setChecked(!ini->ReadBool(kRemind, QStringLiteral("Show"), true));
        Edit_YP_TS->setText(ini->ReadString(kPublic, QStringLiteral("Stock_Alert_Days"), QStringLiteral("30")));
        Edit_QY_TS->setText(ini->ReadString(kPublic, QStringLiteral("Certificates_Alert_Days_QY"), QStringLiteral("30")));
        Edit_BM_TS->setText(ini->ReadString(kPublic, QStringLiteral("Certificates_Alert_Days_BM"), QStringLiteral("30")));
        Edit_SR_TS->setText(ini->ReadString(kPublic, QStringLiteral("Birthdy_Alert_Days"), QStringLiteral("0")));
        Edit_ZX_TS->setText(ini->ReadString(kPublic, QStringLiteral("Unsalable_Alert_Days"), QStringLiteral("30")));
        UnsalableQuantity = ini->ReadString(kPublic, QStringLiteral("Unsalable_Alert_Qunatity"), QStringLiteral("0"));
    }
    // The threshold is shown exactly as stored: a setting of 5 reads "( 销量 <= 5 )". It cannot be
    // edited in this window.
    Label_Alert_Qunatity->setText(QStringLiteral("( 销量 <= ") + UnsalableQuantity + QStringLiteral(" )"));

    connect(btRefresh, &QPushButton::clicked, this, &TFormRemind::btRefreshClick);
    connect(btClose, &QPushButton::clicked, this, &QWidget::close);
    // Pairs each detail button with the command name that openDetail passes to RunCommand. A name
    // changed here must match one the main window knows.
    const QPair<QPushButton*, const char*> details[] = {
        {btXQ, "KC_XQBJ"}, {btQY, "GSP_ZJGQTX_QY"}, {btBM, "GSP_ZJGQTX_BM"},
        {btSR, "FZ_HY"},   {btQZ, "CX_WJQDJQC"},    {btZX, "XS_ZX"},
    };
    // The name is turned into a QString held by the lambda, so it outlives this local table.
    for (const auto& [b, item] : details)
        connect(b, &QPushButton::clicked, this, [this, item = QString::fromLatin1(item)] { openDetail(item); });
    // Enter closes the window unless another button has the focus.
    btClose->setDefault(true);
    btClose->setFocus();

    // Made hidden at start-up, the window may count before it is shown.
    RunDelayed(500, this, [this] {
        if (!closed_)
            btRefreshClick();
    });
}

TFormRemind::~TFormRemind() = default;

// The counts run in the GUI thread without returning to the event loop, so a message that was only
// scheduled for painting would not appear until the end. repaint() draws it at once.
void TFormRemind::progress(const QString& text)
{
    StatusBar1->showMessage(text);
    StatusBar1->repaint();
}

// Runs the queries one after another and blocks the window meanwhile. Each result is shown as soon
// as it arrives, so after a database error the rows already counted keep their numbers and the
// rest stay blank.
void TFormRemind::btRefreshClick()
{
    // All results are cleared first, otherwise a failed query would leave old numbers that look
    // like fresh ones.
    QLineEdit* const counts[] = {Edit_YP_SL, Edit_QY_SL, Edit_BM_SL, Edit_SR_SL, Edit_QZ_TS, Edit_QZ_SL, Edit_QZ_HJ, Edit_ZX_SL};
    for (QLineEdit* e : counts)
        e->clear();
    QString department = DBLookupComboboxEh_BM->currentData().toString();
    // currentData() is empty when nothing is selected; "%" then stands for all departments, as in
    // the first entry of the box.
    if (department.isEmpty())
        department = QStringLiteral("%");
    // Override cursors form a stack, so this call needs exactly one restore on the error path and
    // one on the normal path.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        progress(QStringLiteral("正在检索即将过期的药品 ..."));
        Edit_YP_SL->setText(QString::number(CountStockNearExpiry(dm_, department, daysIn(Edit_YP_TS))));
        progress(QStringLiteral("正在检索证件到期的企业 ..."));
        Edit_QY_SL->setText(QString::number(CountPartnerCertificatesDue(dm_, daysIn(Edit_QY_TS))));
        progress(QStringLiteral("正在检索证件到期的部门 ..."));
        Edit_BM_SL->setText(QString::number(CountDepartmentCertificatesDue(dm_, daysIn(Edit_BM_TS))));
        progress(QStringLiteral("正在检索要过生日的顾客 ..."));
        Edit_SR_SL->setText(QString::number(CountMemberBirthdays(dm_, daysIn(Edit_SR_TS))));
        progress(QStringLiteral("正在检索未结清款的顾客 ..."));
        // One read supplies the days, the count and the amount, so the three boxes describe the
        // same result.
        const UnsettledSales open = ReadUnsettledSales(dm_, department);
        Edit_QZ_TS->setText(QString::number(open.days));
        Edit_QZ_SL->setText(QString::number(open.count));
        Edit_QZ_HJ->setText(QString::number(open.amount, 'f', 2));
        // A threshold text that is not a number converts to 0, as a days box without a whole
        // number does.
        Edit_ZX_SL->setText(
            QString::number(CountSlowMovers(dm_, department, daysIn(Edit_ZX_TS), UnsalableQuantity.trimmed().toDouble())));
    } catch (const db::DbError& e) {
        // The normal cursor comes back before the message box, which would otherwise wait for its
        // answer under the wait cursor.
        QApplication::restoreOverrideCursor();
        ShowErrorBox(this, e.message());
        return;
    }
    progress(QStringLiteral("检索完成！"));
    QApplication::restoreOverrideCursor();
}

// accept(), reject() and closing the visible dialog all end here, which makes it the one place to
// save. closed_ is set before anything else so that the delayed count finds it whatever happens to
// the settings.
void TFormRemind::done(int result)
{
    closed_ = true;
    if (IniFile* ini = dm_.IniDefault.get()) {
        try {
            // Every write locks, reads and rewrites the file on its own. If one throws, those
            // after it are skipped and the ones before it stay saved.
            ini->WriteBool(kRemind, QStringLiteral("Show"), !CheckBox1->isChecked());
            ini->WriteString(kPublic, QStringLiteral("Stock_Alert_Days"), Edit_YP_TS->text());
            ini->WriteString(kPublic, QStringLiteral("Unsalable_Alert_Days"), Edit_ZX_TS->text());
        } catch (const IniError&) {
            // A read-only settings file costs the remembered days, not the window's close.
        }
    }
    QDialog::done(result);
}

// Closing first means done() has stored the settings before the command starts. When MainForm is
// gone or is not a TFormMain, the window just closes.
void TFormRemind::openDetail(const QString& item)
{
    close();
    if (auto* main = qobject_cast<TFormMain*>(dm_.MainForm.data()))
        main->RunCommand(item);
}

void RegisterRemindWindow()
{
    // FormDM is dereferenced when the window is made, not here, so registration may come before
    // FormDM is set. The command's arguments are ignored.
    WindowRegistry::Register(QStringLiteral("TFormRemind"),
                             [](QWidget* owner, const QStringList&) { return new TFormRemind(owner, *FormDM); });
}
