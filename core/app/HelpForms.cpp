/*
 * Builds four small windows and registers a factory for each under its class name. The guide is
 * driven by one table: a button per step shows the page with the same index. The tips window edits
 * GG_RJYL through a row set shared by a grid and a memo; navigation, leaving a row and closing all
 * go through Post, while two flags tell the program's own changes from the user's. The
 * announcement dialog reads one text and writes it back in a transaction, and the about dialog
 * only shows values held by the data module.
 */
#include "app/HelpForms.h"

#include "base/IniFile.h"
#include "base/ProgramVersion.h"
#include "session/DMForm.h"
#include "ui/BLL_2.h"
#include "ui/DataGrid.h"
#include "ui/WindowRegistry.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Dialogs owned by the application sit in the middle of the main window.
void centreOnMainWindow(QWidget* dialog)
{
    // Without a data module or a main window there is nothing to centre on, and the dialog keeps
    // the position it has.
    const QWidget* main = FormDM ? FormDM->MainForm : nullptr;
    if (!main)
        return;
    // The size has to be settled first, because the position is worked out from width and height.
    // With the main window centred at (800, 500), a dialog of 400 by 300 moves to (600, 350).
    dialog->adjustSize();
    const QRect r = main->frameGeometry();
    dialog->move(r.center() - QPoint(dialog->width() / 2, dialog->height() / 2));
}

// One step of the guide: caption goes on the button, page is the first title of the tab, and
// operation and explanation are joined into the page's text. The strings are read with fromUtf8,
// so they must be UTF-8.
struct GuideStep {
    const char* caption;
    const char* page;
    const char* operation;
    const char* explanation;
};

// The position in the table ties a button to its page. The constructor loops run to a fixed 10 and
// treat indexes 7 and 8 (steps 8 and 9) specially, so adding, removing or reordering a step means
// changing those numbers too.
const GuideStep kSteps[] = {
    {"1.打开软件(开始)", "开始", "操作：双击桌面上的软件图标启动软件，进入登录窗口。",
     "说明：第一次登录请用默认的系统管理员\"admin\"进入软件。新员工用自己的登录名登录，"
     "员工的权限由\"admin\"在[系统维护->权限设置]中授予。\r\n"
     "      新员工没有密码，只输入登录名即可进入，进入后请在[系统维护->密码修改]中设置自己的密码。\r\n"
     "      登录窗口的[帐套]按钮用来建立和设置帐套。\r\n"
     "      新员工默认的登录名是其姓名每个字的拼音首字母。"},
    {"2.录入基础资料", "录入基础资料", "操作：在软件的主窗口点击[基础资料]，然后依次点击相应的菜单。",
     "说明：基础资料是软件运行的基础，包括员工、门店(部门)、药品、往来单位等，务必准确完整。\r\n"
     "      录入药品之前，请先建立药品类别。\r\n"
     "      每个员工都要指定一个默认的门店(部门)。"},
    {"3.设置帐套选项", "设置帐套选项", "操作：在软件的主窗口点击[系统维护->帐套选项]。",
     "说明：帐套选项决定软件的各种工作方式，请在开始业务之前按本店的实际情况设置好。"},
    {"4.录入期初数据", "录入期初数据", "操作：在软件的主窗口点击[系统维护->期初建帐]。",
     "说明：录入启用软件时的期初库存、往来单位的期初余额和会计科目的期初余额。"},
    {"5.启用帐套", "帐套启用", "操作：在软件的主窗口点击[系统维护->帐套启用]。",
     "说明：期初数据只有在帐套启用后才生效。\r\n"
     "      使用会计功能必须启用帐套，并选择正确的启用年份和月份；只做进销存业务可以不启用。"},
    {"6.录入业务单据", "录入业务单据", "操作：在软件的主窗口点击[业务管理]，然后依次点击相应的菜单。",
     "说明：业务单据包括采购单据、销售单据、库存单据、收款付款单据以及现金银行单据。"},
    {"7.进销存业务查询", "进销存业务查询", "操作：在软件的主窗口点击[业务报表]，然后依次点击相应的菜单。",
     "说明：业务报表包括采购报表、销售报表、库存报表、应收应付报表以及收入支出报表。"},
    {"8.编制记帐凭证", "编制记帐凭证", "操作：在软件的主窗口点击[帐务管理->编制记帐凭证]。",
     "说明：把已审核的业务单据生成记帐凭证，建议每天做一次。\r\n"
     "      已生成凭证的单据不能取消审核，要先删除其凭证。\r\n"
     "      不使用会计功能时不需要做这一步。"},
    {"9.月末结转损益", "月末结转损益", "操作：在软件的主窗口点击[帐务管理->月末结转损益]。",
     "说明：月末把损益类科目结转到本年利润，生成一张结转凭证。\r\n"
     "      结转之前请先审核本月的全部凭证；结转之后本会计期间结帐。\r\n"
     "      不使用会计功能时不需要做这一步。"},
    {"10.年终结转(结束)", "年终结转", "操作：在软件的主窗口点击[系统维护->年终结转]。",
     "说明：年终把上一年的库存和往来余额结转到新的一年。"},
};

}  // namespace

// ---- operation guide ----

TFormOperationGuide::TFormOperationGuide(QWidget* owner, TFormDM& dm) : QDialog(owner), dm_(dm)
{
    setObjectName(QStringLiteral("FormOperationGuide"));
    setWindowTitle(QStringLiteral("操作向导(操作流程)"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral(" 请新用户按照以下步骤启用软件。"), this));
    auto* steps = new QHBoxLayout;
    QHBoxLayout* accounting = nullptr;
    for (int i = 0; i < 10; ++i) {
        auto* b = new QPushButton(QString::fromUtf8(kSteps[i].caption), this);
        b->setObjectName(QStringLiteral("Button%1").arg(i + 1));
        // The tag counts from 0 while the object name counts from 1: Button1 carries tag 0 and
        // opens page 0. Button1Click relies on the tag alone to find the page.
        b->setProperty("Tag", i);
        // Push buttons in a dialog are auto-default unless told otherwise; this keeps Enter from
        // pressing a step button.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, b] { Button1Click(b); });
        Buttons << b;
        QHBoxLayout* into = steps;
        // The group box is made when step 8 comes up and is put into the main row at that point,
        // so it stands between steps 7 and 10. Its own layout then takes the two accounting steps.
        if (i == 7) {
            auto* box = new QGroupBox(QStringLiteral("若不使用会计功能,这两步可以不做"), this);
            box->setObjectName(QStringLiteral("GroupBox1"));
            accounting = new QHBoxLayout(box);
            steps->addWidget(box);
        }
        if (i == 7 || i == 8)
            into = accounting;
        // The arrow goes into the same layout as the button it leads to. For step 8 it therefore
        // stands inside the box, and for step 10 it is back in the main row, right after the box.
        if (i > 0)
            into->addWidget(new QLabel(QStringLiteral("=>"), this));
        into->addWidget(b);
    }
    layout->addLayout(steps);
    Pc = new QTabWidget(this);
    Pc->setObjectName(QStringLiteral("Pc"));
    Pc->setStyleSheet(QStringLiteral("QTabBar::tab { height: 25px; }"));
    for (int i = 0; i < 10; ++i) {
        auto* memo = new QPlainTextEdit(Pc);
        memo->setReadOnly(true);
        memo->setLineWrapMode(QPlainTextEdit::NoWrap);
        memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        // The table's explanations break lines with CR LF; they are turned into plain LF, and a
        // blank line separates them from the operation text.
        memo->setPlainText(QString::fromUtf8(kSteps[i].operation) + QStringLiteral("\n\n") +
                           QString::fromUtf8(kSteps[i].explanation).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        memo->setObjectName(QStringLiteral("TabSheet%1").arg(i + 1));
        Pc->addTab(memo, QString::fromUtf8(kSteps[i].page));
        Memos << memo;
    }
    layout->addWidget(Pc, 1);
    auto* bottom = new QHBoxLayout;
    CheckBox1 = new QCheckBox(QStringLiteral("下次进入软件时不再显示<<操作向导>>窗口"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setLayoutDirection(Qt::RightToLeft);
    btClose = new QPushButton(QStringLiteral("关闭<<操作向导>>窗口"), this);
    btClose->setObjectName(QStringLiteral("btClose"));
    connect(btClose, &QPushButton::clicked, this, &QDialog::accept);
    bottom->addWidget(CheckBox1);
    bottom->addStretch();
    bottom->addWidget(btClose);
    layout->addLayout(bottom);
    resize(900, 420);

    // Runs the click handler once by hand so that the dialog opens with step 1 alone showing. It
    // needs the pages, so it must stay after the loop that adds them.
    Button1Click(Buttons[0]);
    CheckBox1->setChecked(!dm_.IniDefault || dm_.IniDefault->ReadBool(QStringLiteral("Public"), QStringLiteral("ShowOperationGuide"), true));
    centreOnMainWindow(this);
}

// Hides every tab and then shows the one whose index is in the sender's tag. The button must
// therefore be one of those made in the constructor: a button without the property would give 0,
// the first page.
void TFormOperationGuide::Button1Click(QPushButton* sender)
{
    const int page = sender->property("Tag").toInt();
    for (int i = 0; i < Pc->count(); ++i)
        Pc->setTabVisible(i, false);
    Pc->setCurrentIndex(page);
    Pc->setTabText(page, QStringLiteral("【") + sender->text() + QStringLiteral("】操作说明"));
    Pc->setTabVisible(page, true);
}

// Both accept and reject end in done, so the check box is stored whichever way the dialog is
// closed. Without a settings file, or when writing fails, the dialog still closes.
void TFormOperationGuide::done(int result)
{
    if (dm_.IniDefault) {
        try {
            dm_.IniDefault->WriteBool(QStringLiteral("Public"), QStringLiteral("ShowOperationGuide"), CheckBox1->isChecked());
        } catch (const IniError&) {
            // A read-only settings file: the guide shows again next time.
        }
    }
    QDialog::done(result);
}

// ---- tips ----

TFormRjyl::TFormRjyl(QWidget* owner, TFormDM& dm)
    : TChildForm(owner, QStringLiteral("FormRjyl"), QStringLiteral("日积月累")), ADOQuery1(dm.MainConnection), dm_(dm)
{
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    static const char* hints[] = {"首行", "上行", "下行", "尾行", "插入", "删除", "编辑", "保存", "恢愎", "刷新"};
    static const char* faces[] = {"|<", "<", ">", ">|", "+", "-", "▲", "✓", "✕", "↻"};
    // The two arrays are paired by index, and the hint is more than a tooltip: it is the command
    // handed to Navigate. A hint changed here must be changed there as well, character for
    // character, or the button does nothing.
    for (int i = 0; i < 10; ++i) {
        auto* b = new QPushButton(QString::fromUtf8(faces[i]), this);
        const QString hint = QString::fromUtf8(hints[i]);
        b->setObjectName(QStringLiteral("DBNavigator1_") + hint);
        b->setToolTip(hint);
        b->setFlat(true);
        // A click on the navigator leaves the keyboard focus in the grid or the memo, so the user
        // can go on typing where he was.
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QPushButton::clicked, this, [this, hint] { Navigate(hint); });
        bar->addWidget(b);
        DBNavigator1 << b;
    }
    BitBtn1 = new QPushButton(QStringLiteral("退出(&E)"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    connect(BitBtn1, &QPushButton::clicked, this, &QWidget::close);
    bar->addStretch();
    bar->addWidget(BitBtn1);
    layout->addLayout(bar);
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setObjectName(QStringLiteral("Splitter1"));
    DBGridEh1 = new DataGrid(split);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBMemo1 = new QPlainTextEdit(split);
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
    split->addWidget(DBGridEh1);
    split->addWidget(DBMemo1);
    split->setSizes({500, 400});
    layout->addWidget(split, 1);

    // Loads the rows and fills the memo before the handler below is connected. Later fills happen
    // with the handler in place and are covered by loading_.
    reopen();
    // Carries typing in the memo into the ANSWER field of the current row, where it waits for
    // Post. Text equal to the stored value is not set again, so a signal without a real change
    // does not make the row pending.
    connect(DBMemo1, &QPlainTextEdit::textChanged, this, [this] {
        const int row = currentRow();
        if (loading_ || row < 0)
            return;
        if (ADOQuery1.value(row, QStringLiteral("ANSWER")).toString() != DBMemo1->toPlainText())
            ADOQuery1.setValue(row, QStringLiteral("ANSWER"), DBMemo1->toPlainText());
    });
}

// Runs the query again and ends on the first row. The model, the column set-up and the signal
// connection are made on the first call only; later calls keep them, since the model stays bound
// to the same row set.
void TFormRjyl::reopen()
{
    ADOQuery1.Open(QStringLiteral("select * from GG_RJYL order BY ID"), {}, db::Name("GG_RJYL"));
    if (!model_) {
        model_ = new RowSetModel(ADOQuery1, this);
        DBGridEh1->setModel(model_);
        // Hides every column first, so that only the two fields named below appear. A further
        // column in the table, ANSWER included, stays out of the grid unless it is listed there.
        for (GridColumn& g : DBGridEh1->columns())
            g.visible = false;
        for (const auto& [field, width] : {std::pair{"ID", 33}, std::pair{"QUESTION", 432}}) {
            const int i = DBGridEh1->columnOf(QString::fromLatin1(field));
            if (i < 0)
                continue;
            // The same index is used for the grid's columns and the row set's, so this relies on
            // both lists having the same order.
            GridColumn& g = DBGridEh1->columns()[i];
            g.visible = true;
            g.width = width;
            if (!ADOQuery1.columns()[i].SM.isEmpty())
                g.title = ADOQuery1.columns()[i].SM;
        }
        DBGridEh1->applyColumns();
        // A Qt view gets a new selection model when a model is set, so the connection has to come
        // after setModel. The test on the row numbers means that moving between cells of one row
        // posts nothing.
        connect(DBGridEh1->view()->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this](const QModelIndex& now, const QModelIndex& before) {
                    // Leaving a row posts it, as the data set did.
                    if (!moving_ && before.isValid() && now.row() != before.row() && ADOQuery1.HasPendingUpdates())
                        Post();
                    // Comes after the post, so the old row's text has been dealt with before the
                    // memo is filled from the new row.
                    showAnswer();
                });
    }
    reshow(0);
}

void TFormRjyl::reshow(int row)
{
    // Refreshing the model and setting the index can both change the current row. The flag keeps
    // the handler from posting meanwhile, which matters for a freshly inserted row that has no
    // content yet.
    moving_ = true;
    model_->refresh();
    const int id = std::max(0, DBGridEh1->columnOf(QStringLiteral("ID")));
    // A row outside the range, such as the -1 that callers compute for an emptied table, sets no
    // current row.
    if (row >= 0 && row < ADOQuery1.count())
        DBGridEh1->view()->setCurrentIndex(model_->index(row, id));
    moving_ = false;
    // Called directly because the signal may not come: after row 2 is deleted, row 2 can be
    // current again but holds the record that was row 3.
    showAnswer();
}

// Gives -1 when no row is current. The comparison with the row count covers the time between a
// removal and the refresh of the model, when the view may still point past the last row.
int TFormRjyl::currentRow() const
{
    const QModelIndex i = DBGridEh1->view()->currentIndex();
    return i.isValid() && i.row() < ADOQuery1.count() ? i.row() : -1;
}

// Ignores a row out of range and keeps the column the user was in. Unlike reshow it leaves moving_
// alone, so going to another row this way posts the pending one.
void TFormRjyl::setCurrentRow(int row)
{
    if (row < 0 || row >= ADOQuery1.count())
        return;
    const QModelIndex at = DBGridEh1->view()->currentIndex();
    const int column = at.isValid() ? at.column() : std::max(0, DBGridEh1->columnOf(QStringLiteral("ID")));
    DBGridEh1->view()->setCurrentIndex(model_->index(row, column));
}

// Setting the text raises textChanged; loading_ is raised around it so that the handler does not
// take the fill for typing. With no current row the memo is emptied and disabled, because there is
// no record to write to.
void TFormRjyl::showAnswer()
{
    loading_ = true;
    const int row = currentRow();
    DBMemo1->setPlainText(row < 0 ? QString() : ADOQuery1.value(row, QStringLiteral("ANSWER")).toString());
    DBMemo1->setEnabled(row >= 0);
    loading_ = false;
}

bool TFormRjyl::Post()
{
    // Text in an open cell editor is not yet in the row set. It has to be committed before the
    // test for pending changes, or the last edit would be overlooked.
    DBGridEh1->commitEdit();
    // Nothing to write counts as success, so callers that go on only after a good post are not
    // held up.
    if (!ADOQuery1.HasPendingUpdates())
        return true;
    try {
        ADOQuery1.ApplyUpdates();
    } catch (const db::DbError& e) {
        // Reported; the row keeps what was typed and the window stays.
        MsgBox(this, e.message(), QStringLiteral("提示："), mb::IconWarning);
        return false;
    }
    // Repaints the cells without resetting the model, which leaves the current row and the column
    // as they are.
    DBGridEh1->view()->viewport()->update();
    return true;
}

// Takes the row and the last index once, before anything is changed. With no current row, row is
// -1; on an empty table last is -1 too, and setCurrentRow ignores such values, so the four moves
// need no tests of their own.
void TFormRjyl::Navigate(const QString& hint)
{
    const int row = currentRow();
    const int last = ADOQuery1.count() - 1;
    if (hint == QStringLiteral("首行")) {
        setCurrentRow(0);
    } else if (hint == QStringLiteral("上行")) {
        // Clamped at the ends: from row 0 the step back gives max(0, -1) = 0, and from the last of
        // 5 rows the step forward gives min(4, 5) = 4.
        setCurrentRow(std::max(0, row - 1));
    } else if (hint == QStringLiteral("下行")) {
        setCurrentRow(std::min(last, row + 1));
    } else if (hint == QStringLiteral("尾行")) {
        setCurrentRow(last);
    } else if (hint == QStringLiteral("插入")) {
        // The pending row is written before another is added; if that fails, no row is inserted
        // and the user stays with the one that needs correcting.
        if (!Post())
            return;
        // The new row goes in at the current position, or at the row count when none is current.
        // It is not posted here: that happens on leaving it, saving or closing.
        reshow(ADOQuery1.Insert(row < 0 ? ADOQuery1.count() : row));
        DBGridEh1->view()->setFocus();
    } else if (hint == QStringLiteral("删除")) {
        if (row < 0)
            return;
        // No question: the row goes at once.
        ADOQuery1.Remove(row);
        Post();
        // The row that moved up becomes current. Deleting index 4 of 5 leaves 4 rows, so min(4, 3)
        // selects index 3; deleting the only row gives -1 and clears the memo.
        reshow(std::min(row, ADOQuery1.count() - 1));
    } else if (hint == QStringLiteral("编辑")) {
        if (row >= 0) {
            DBGridEh1->view()->setFocus();
            DBGridEh1->view()->edit(DBGridEh1->view()->currentIndex());
        }
    } else if (hint == QStringLiteral("保存")) {
        Post();
    } else if (hint == QStringLiteral("恢愎")) {
        // Committing first moves the text of an open editor into the pending changes, so it is
        // cancelled along with the rest and cannot be committed afterwards.
        DBGridEh1->commitEdit();
        ADOQuery1.CancelUpdates();
        reshow(std::min(row, ADOQuery1.count() - 1));
    } else if (hint == QStringLiteral("刷新")) {
        // Opening the query replaces the rows, so edits are posted first and a failed post stops
        // the refresh.
        if (!Post())
            return;
        reopen();
        // reopen has just gone to row 0; this returns to the former position. It is the position
        // that is kept, not the ID.
        reshow(std::min(row, ADOQuery1.count() - 1));
    }
}

void TFormRjyl::closeEvent(QCloseEvent* event)
{
    // The row being edited is posted as the data set's close did; a failure keeps the window.
    if (!Post()) {
        event->ignore();
        return;
    }
    // The base class removes the tab, so it is reached only once the post has succeeded.
    TChildForm::closeEvent(event);
}

// ---- announcement ----

TFormMsg::TFormMsg(QWidget* owner, TFormDM& dm) : QDialog(owner), dm_(dm)
{
    setObjectName(QStringLiteral("FormMsg"));
    setWindowTitle(QStringLiteral("公告信息"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(this);
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    tbSave = ToolBar1->addAction(QStringLiteral("保存[&S]"));
    tbSave->setObjectName(QStringLiteral("tbSave"));
    tbClear = ToolBar1->addAction(QStringLiteral("清空[&C]"));
    tbClear->setObjectName(QStringLiteral("tbClear"));
    tbExit = ToolBar1->addAction(QStringLiteral("退出[&E]"));
    tbExit->setObjectName(QStringLiteral("tbExit"));
    // Takes the shortcut from the caption, so the text [&S] gives Alt+S. Changing the letter in a
    // caption changes the key with it.
    for (QAction* a : {tbSave, tbClear, tbExit})
        a->setShortcut(QKeySequence::mnemonic(a->text()));
    layout->addWidget(ToolBar1);
    DBMemo1 = new QPlainTextEdit(this);
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
    layout->addWidget(DBMemo1, 1);
    connect(tbSave, &QAction::triggered, this, [this] { tbSaveClick(); });
    connect(tbClear, &QAction::triggered, this, &TFormMsg::tbClearClick);
    connect(tbExit, &QAction::triggered, this, &QDialog::reject);
    resize(520, 360);

    // Only the announcement is read: a server set's login may not read the whole row.
    db::Query q(dm_.MainConnection, QStringLiteral("select ID, MSG from GG_XTBL order by ID"));
    q.exec();
    // On an empty table rowId_ stays null, which later tells tbSaveClick to insert a row instead
    // of updating one.
    if (q.next()) {
        rowId_ = q.value(0);
        DBMemo1->setPlainText(q.value(1).toString());
    }
    centreOnMainWindow(this);
}

bool TFormMsg::tbSaveClick()
{
    const QString text = DBMemo1->toPlainText();
    QString failure;
    try {
        db::Transaction t(dm_.MainConnection);
        // The announcement alone is written: a server set's login may not write the settings
        // beside it in the row.
        if (rowId_.isNull()) {
            db::exec(dm_.MainConnection, QStringLiteral("insert into GG_XTBL (ID, MSG) values (1, :msg)"), {{QStringLiteral("msg"), text}});
        } else {
            db::exec(dm_.MainConnection, QStringLiteral("update GG_XTBL set MSG = :msg where ID = :id"),
                     {{QStringLiteral("msg"), text}, {QStringLiteral("id"), rowId_}});
        }
        t.commit();
        // Set only after the commit. A failed insert leaves the id null, so the next attempt
        // inserts again, while a second save after a good one updates row 1.
        if (rowId_.isNull())
            rowId_ = 1;
    } catch (const db::DbError& e) {
        failure = e.message();
    }
    // The box comes after the transaction ended; the text stays on screen either way.
    if (!failure.isEmpty()) {
        MsgBoxWithReason(this, QStringLiteral("保存失败！"), failure, QStringLiteral("提示："), mb::IconWarning);
        return false;
    }
    MsgBox(nullptr, QStringLiteral("保存成功！"), QStringLiteral("提示："), 0);
    return true;
}

// Empties the memo only; the stored announcement stays until the empty text is saved.
void TFormMsg::tbClearClick()
{
    DBMemo1->clear();
}

// ---- about ----

QString AboutSlogan(int softType)
{
    // Only 1 selects the first slogan; every other value, 0 included, gets the second.
    return softType == 1 ? QStringLiteral("【专业品质 · 放心之选】") : QStringLiteral("【用心服务 · 值得信赖】");
}

TFormAbout::TFormAbout(QWidget* owner, TFormDM& dm) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormAbout"));
    setWindowTitle(QStringLiteral("关于本软件"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(this);
    auto* banner = new QWidget(this);
    banner->setObjectName(QStringLiteral("Image1"));
    banner->setFixedHeight(49);
    // A plain child widget does not paint its background by itself; without this the palette's
    // window colour would not show.
    banner->setAutoFillBackground(true);
    QPalette p = banner->palette();
    p.setColor(QPalette::Window, QColor(0, 128, 128));
    p.setColor(QPalette::WindowText, Qt::white);
    banner->setPalette(p);
    auto* bannerLayout = new QHBoxLayout(banner);
    // Makes a label with an object name. The dialog is only the first parent: adding the label to
    // the banner's layout makes it a child of the banner, from which it takes the white text
    // colour.
    auto named = [this](const char* name, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    lbTitle = named("lbTitle", dm.ProductTitle);
    QFont titleFont(QStringLiteral("华文新魏"));
    titleFont.setPixelSize(21);
    titleFont.setBold(true);
    lbTitle->setFont(titleFont);
    lbTitle->setAlignment(Qt::AlignCenter);
    lbVer = named("lbVer", ProgramVersion());
    bannerLayout->addWidget(lbTitle, 1);
    bannerLayout->addWidget(lbVer);
    layout->addWidget(banner);
    lbCorp = named("lbCorp", QStringLiteral("    研发单位：") + dm.VendorName);
    lbAddr = named("lbAddr", QStringLiteral("        地址：") + dm.VendorAddress);
    lbTele = named("lbTele", QStringLiteral("        电话：") + dm.VendorPhone);
    for (QLabel* l : {lbCorp, lbAddr, lbTele})
        layout->addWidget(l);
    auto* web = new QHBoxLayout;
    web->addWidget(new QLabel(QStringLiteral("        网站："), this));
    lbWeb = named("lbWeb", dm.VendorWebsite);
    lbWeb->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline;"));
    lbWeb->setCursor(Qt::PointingHandCursor);
    // QLabel has no clicked signal, so the dialog watches the label's events and picks out the
    // mouse release in eventFilter.
    lbWeb->installEventFilter(this);
    web->addWidget(lbWeb);
    web->addStretch();
    layout->addLayout(web);
    layout->addWidget(named("lbSystem", QStringLiteral("    操作系统：Linux")));
    layout->addWidget(named("lbDatabase", QStringLiteral("      数据库：SQLite,PostgreSQL")));
    layout->addWidget(named("lbWarning1", QStringLiteral("警告：本软件受著作权法保护，未经许可，")));
    layout->addWidget(named("lbWarning2", QStringLiteral("任何单位和个人不得复制、传播本软件的全部或部分内容。")));
    lbMessage = named("lbMessage", AboutSlogan(dm.SoftType));
    QFont sloganFont(QStringLiteral("华文新魏"));
    sloganFont.setPixelSize(19);
    lbMessage->setFont(sloganFont);
    lbMessage->setAlignment(Qt::AlignCenter);
    layout->addWidget(lbMessage);
    btOK = new QPushButton(QStringLiteral("确定[&O]"), this);
    btOK->setObjectName(QStringLiteral("btOK"));
    btOK->setDefault(true);
    // Ends with mb::IdYes as the result instead of QDialog::Accepted; a caller that looks at the
    // result has to compare with that value.
    connect(btOK, &QPushButton::clicked, this, [this] { done(mb::IdYes); });
    layout->addWidget(btOK, 0, Qt::AlignCenter);
    centreOnMainWindow(this);
}

bool TFormAbout::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lbWeb && event->type() == QEvent::MouseButtonRelease) {
        lbWebClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TFormAbout::lbWebClick()
{
    // The maker's site in the desktop's browser; only a web address leaves the program, and
    // whether a browser came up is not reported.
    const QString text = lbWeb->text().trimmed();
    if (text.isEmpty())
        return;
    // Accepts the text as a user would type it: a bare host name is given the http scheme and so
    // passes the test below.
    QUrl url = QUrl::fromUserInput(text);
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        QDesktopServices::openUrl(url);
}

// The factories read FormDM when a window is made, not here, so registration may come before the
// data module exists, but opening a window may not. The guide and the about dialog ignore the
// owner and are created without a parent.
void RegisterHelpWindows()
{
    WindowRegistry::Register(QStringLiteral("TFormOperationGuide"),
                             [](QWidget*, const QStringList&) { return new TFormOperationGuide(nullptr, *FormDM); });
    WindowRegistry::Register(QStringLiteral("TFormRjyl"), [](QWidget* owner, const QStringList&) { return new TFormRjyl(owner, *FormDM); });
    WindowRegistry::Register(QStringLiteral("TFormMsg"), [](QWidget* owner, const QStringList&) { return new TFormMsg(owner, *FormDM); });
    WindowRegistry::Register(QStringLiteral("TFormAbout"), [](QWidget*, const QStringList&) { return new TFormAbout(nullptr, *FormDM); });
}
