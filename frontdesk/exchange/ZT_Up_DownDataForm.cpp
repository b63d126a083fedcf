/*
 * Runs the two-page exchange window and keeps its table list in step with the store.
 * PageControl1Change loads the active page's GG_TB_ZB rows into SQL_TB_ZB, and writeList sends
 * changed ticks back. Both start buttons store the ticks first, because the exchange reads them
 * again from the store and not from the grid. They then open Con_DB, do the work under a wait
 * cursor, close Con_DB and only after that show the log and the result. filling_ marks the times
 * when the code itself changes the list, so that the grid's change signal does not write it as
 * well.
 */
#include "exchange/ZT_Up_DownDataForm.h"

#include "exchange/BaseDataTransfer.h"
#include "exchange/HeadOffice.h"
#include "exchange/StoreUpload.h"
#include "base/IniFile.h"
#include "base/Prompter.h"
#include "session/DMForm.h"
#include "session/SystemSettings.h"
#include "ui/BLL_2.h"
#include "ui/DataGrid.h"
#include "ui/HotKeys.h"
#include "ui/WaitCursor.h"
#include "ui/WindowRegistry.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString kSection = QStringLiteral("JK");
const QString kNotice = QStringLiteral("提示：");
// The values are tab indexes, so they must follow the order of the addTab calls in the
// constructor.
enum Page { Upload = 0, Download = 1 };

QPushButton* button(const QString& caption, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    // In a QDialog a push button is auto-default, and Enter would press it. Here Enter moves to
    // the next control instead, through eventFilter.
    b->setAutoDefault(false);
    return b;
}

QPlainTextEdit* logMemo(const QString& caption, QVBoxLayout* into, QWidget* parent)
{
    into->addWidget(new QLabel(caption, parent));
    auto* memo = new QPlainTextEdit(parent);
    memo->setReadOnly(true);
    // One report line stays one line on screen; long ones scroll sideways.
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    into->addWidget(memo, 1);
    return memo;
}

exchange::MergeSettings mergeSettings(const TFormDM& dm)
{
    // The values go in by position, so their order must match what MergeSettings expects.
    return {dm.Settings.PriceDecimals, dm.Settings.PointsDecimals, dm.SessionDate};
}

}  // namespace

// SQL_TB_ZB is declared before dm_ and is therefore built first. It has to take its connection
// from the parameter dm, as the reference dm_ is not bound yet at that point.
TFormZT_Up_DownData::TFormZT_Up_DownData(QWidget* owner, TFormDM& dm) : QDialog(owner), SQL_TB_ZB(dm.MainConnection), dm_(dm)
{
    setObjectName(QStringLiteral("FormZT_Up_DownData"));
    setWindowTitle(QStringLiteral("门店上传.下载数据"));
    setModal(true);
    resize(860, 520);
    auto* outer = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    outer->addLayout(top, 1);

    PageControl1 = new QTabWidget(this);
    top->addWidget(PageControl1, 3);
    {  // 0: the upload
        auto* page = new QWidget(PageControl1);
        auto* box = new QVBoxLayout(page);
        auto* dates = new QHBoxLayout;
        DateTimePicker_rq21 = new QDateEdit(page);
        DateTimePicker_rq22 = new QDateEdit(page);
        for (QDateEdit* d : {DateTimePicker_rq21, DateTimePicker_rq22}) {
            d->setCalendarPopup(true);
            d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        }
        dates->addWidget(new QLabel(QStringLiteral("业务日期范围："), page));
        dates->addWidget(DateTimePicker_rq21);
        dates->addWidget(new QLabel(QStringLiteral("至"), page));
        dates->addWidget(DateTimePicker_rq22);
        dates->addStretch();
        box->addLayout(dates);
        auto* row = new QHBoxLayout;
        CheckBox_wldw_upload = new QCheckBox(QStringLiteral("同时上传新增往来单位(会员)"), page);
        BitBtn11 = button(QStringLiteral("开始上传[&A]"), page);
        row->addWidget(CheckBox_wldw_upload);
        row->addStretch();
        row->addWidget(BitBtn11);
        box->addLayout(row);
        Memo1 = logMemo(QStringLiteral("上传信息："), box, page);
        PageControl1->addTab(page, QStringLiteral("1.门店上传业务数据"));
    }
    {  // 1: the download
        auto* page = new QWidget(PageControl1);
        auto* box = new QVBoxLayout(page);
        auto* row = new QHBoxLayout;
        CheckBox_cxd_download = new QCheckBox(QStringLiteral("同时下载促销单"), page);
        BitBtn21 = button(QStringLiteral("开始下载[&A]"), page);
        row->addWidget(CheckBox_cxd_download);
        row->addStretch();
        row->addWidget(BitBtn21);
        box->addLayout(row);
        Memo2 = logMemo(QStringLiteral("下载信息："), box, page);
        PageControl1->addTab(page, QStringLiteral("2.门店下载基础数据"));
    }

    // The table list.
    auto* left = new QVBoxLayout;
    auto* captionRow = new QHBoxLayout;
    PanelTs = new QLabel(this);
    CheckBox1 = new QCheckBox(QStringLiteral("选中"), this);
    captionRow->addWidget(PanelTs, 1);
    captionRow->addWidget(CheckBox1);
    left->addLayout(captionRow);
    DBGridEh1 = new DataGrid(this);
    left->addWidget(DBGridEh1, 1);
    top->addLayout(left, 2);

    auto* buttons = new QHBoxLayout;
    btSetup = button(QStringLiteral("数据库配置[&S]"), this);
    btExit = button(QStringLiteral("退出[&E]"), this);
    buttons->addStretch();
    buttons->addWidget(btSetup);
    buttons->addWidget(btExit);
    outer->addLayout(buttons);

    // FormCreate: the period is today's on every opening; the boxes are the settings'.
    DateTimePicker_rq21->setDate(dm_.SessionDate);
    DateTimePicker_rq22->setDate(dm_.SessionDate);
    // Both boxes start ticked when Default.ini has no value for them; done writes the keys on
    // closing.
    CheckBox_wldw_upload->setChecked(dm_.IniDefault->ReadBool(kSection, QStringLiteral("wldw_upload"), true));
    CheckBox_cxd_download->setChecked(dm_.IniDefault->ReadBool(kSection, QStringLiteral("cxd_download"), true));

    tablesModel_ = std::make_unique<RowSetModel>(SQL_TB_ZB);
    DBGridEh1->setModel(tablesModel_.get());
    // Tab leaves the table for the next control instead of walking through its cells.
    DBGridEh1->view()->setTabKeyNavigation(false);
    PageControl1->setCurrentIndex(Upload);
    // Called by hand because the signal is not connected yet. The connections follow the first
    // fill, so opening the window loads the list once.
    PageControl1Change();

    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { PageControl1Change(); });
    // clicked comes from the user's action only. A setChecked from code does not emit it, so
    // showing the box ticked cannot tick the rows.
    connect(CheckBox1, &QCheckBox::clicked, this, [this] { CheckBox1Click(); });
    // Stores a tick as soon as it is set in the grid. While filling_ is set the running method
    // calls writeList itself, once for all its rows.
    connect(tablesModel_.get(), &QAbstractItemModel::dataChanged, this, [this] {
        if (!filling_ && SQL_TB_ZB.HasPendingUpdates())
            writeList();
    });
    connect(btSetup, &QPushButton::clicked, this, [this] { btSetupClick(); });
    connect(btExit, &QPushButton::clicked, this, [this] { close(); });
    connect(BitBtn11, &QPushButton::clicked, this, [this] { BitBtn11Click(); });
    connect(BitBtn21, &QPushButton::clicked, this, [this] { BitBtn21Click(); });
    // The window sees every key before its controls (Esc and Enter from any of them).
    qApp->installEventFilter(this);
}

TFormZT_Up_DownData::~TFormZT_Up_DownData()
{
    qApp->removeEventFilter(this);
    // Covers a window that is destroyed without having passed through done.
    Con_DB.close();
}

// Loads the list in a fixed order: open the rows, fill gaps in them, store those changes, then
// refresh the grid and set up its columns. When the open fails it returns early and leaves the
// columns and the box as they were.
void TFormZT_Up_DownData::PageControl1Change()
{
    const int page = PageControl1->currentIndex();
    PanelTs->setText(QStringLiteral("<<") + PageControl1->tabText(page) + QStringLiteral(">>功能相关表："));
    filling_ = true;
    QString where;
    QList<QPair<QString, QVariant>> params;
    // The upload page lists the fixed names of UploadTableNames, so any other row of GG_TB_ZB does
    // not appear there. The download page goes by IsType, 1 or 3.
    if (page == Upload) {
        QStringList marks;
        for (int i = 0; i < frontdesk::UploadTableNames().size(); ++i) {
            marks << QStringLiteral(":t") + QString::number(i);
            params << qMakePair(QStringLiteral("t") + QString::number(i), QVariant(frontdesk::UploadTableNames()[i]));
        }
        where = QStringLiteral("TableName in (") + marks.join(u',') + u')';
    } else {
        where = QStringLiteral("(IsType=:a or IsType=:b)");
        params = {{QStringLiteral("a"), QStringLiteral("1")}, {QStringLiteral("b"), QStringLiteral("3")}};
    }
    try {
        SQL_TB_ZB.Open(QStringLiteral("select ID, TableName, DisplayName, IsExecute, IsType, UpDownFlag, BillName from GG_TB_ZB where ") + where +
                           QStringLiteral(" order by ID"),
                       params, db::Name("GG_TB_ZB"), {QStringLiteral("TableName")});
    } catch (const db::DbError& e) {
        // Reset before the box: this return skips the reset at the end, and a flag left set would
        // keep later ticks from being stored.
        filling_ = false;
        MsgBoxWithReason(this, QStringLiteral("打开失败！"), e.message(), kNotice, mb::IconWarning);
        return;
    }
    // Rows without a tick value get F, and a filled BillName replaces a different DisplayName, the
    // same choice UploadTables makes. Comparing first keeps rows that already agree from being
    // changed.
    for (int r = SQL_TB_ZB.count() - 1; r >= 0; --r) {
        if (SQL_TB_ZB.value(r, QStringLiteral("IsExecute")).toString().isEmpty())
            SQL_TB_ZB.setValue(r, QStringLiteral("IsExecute"), QStringLiteral("F"));
        const QString bill = SQL_TB_ZB.value(r, QStringLiteral("BillName")).toString();
        if (!bill.isEmpty() && SQL_TB_ZB.value(r, QStringLiteral("DisplayName")).toString() != bill)
            SQL_TB_ZB.setValue(r, QStringLiteral("DisplayName"), bill);
    }
    // Stores the filled-in values at once; otherwise they would stay pending until the next write.
    writeList();
    tablesModel_->refresh();
    // The grid took its columns when the set had none yet: take them again from the opened set.
    if (DBGridEh1->columns().size() != SQL_TB_ZB.columns().size())
        DBGridEh1->setModel(tablesModel_.get());
    // The column's position is known only once the set is open, so it is looked up on each load.
    tablesModel_->setCheckColumn(SQL_TB_ZB.columnIndex(QStringLiteral("IsExecute")), true);
    for (GridColumn& c : DBGridEh1->columns()) {
        // Compared in upper case, so the spelling of the field names in the set does not matter.
        // The other selected fields stay hidden, and the tick is the one column that can be
        // edited.
        const QString f = c.field.toUpper();
        c.visible = f == QLatin1String("TABLENAME") || f == QLatin1String("DISPLAYNAME") || f == QLatin1String("ISEXECUTE");
        c.readOnly = f != QLatin1String("ISEXECUTE");
        if (f == QLatin1String("TABLENAME"))
            c.title = QStringLiteral("表名");
        else if (f == QLatin1String("DISPLAYNAME"))
            c.title = QStringLiteral("说明"), c.width = 160;
        else if (f == QLatin1String("ISEXECUTE"))
            c.title = QStringLiteral("选中"), c.width = 40;
    }
    DBGridEh1->applyColumns();
    filling_ = false;
    // Shown ticked; no row is ticked by it.
    const QSignalBlocker quiet(CheckBox1);
    CheckBox1->setChecked(true);
}

// Does nothing when no change is pending, so callers need not check first.
void TFormZT_Up_DownData::writeList()
{
    // A set that refuses the write is told, never thrown out of the window (or its constructor).
    try {
        if (SQL_TB_ZB.HasPendingUpdates())
            SQL_TB_ZB.ApplyUpdates();
    } catch (const db::DbError& e) {
        MsgBoxWithReason(this, QStringLiteral("保存失败！"), e.message(), kNotice, mb::IconWarning);
    }
}

// Sets every listed row to T or F and stores them with one writeList call. filling_ stays set
// until the refresh is over, so the refresh starts no second write.
void TFormZT_Up_DownData::tick(bool on)
{
    filling_ = true;
    for (int r = SQL_TB_ZB.count() - 1; r >= 0; --r)
        SQL_TB_ZB.setValue(r, QStringLiteral("IsExecute"), on ? QStringLiteral("T") : QStringLiteral("F"));
    writeList();
    tablesModel_->refresh();
    filling_ = false;
}

void TFormZT_Up_DownData::CheckBox1Click() { tick(CheckBox1->isChecked()); }

void TFormZT_Up_DownData::btSetupClick()
{
    const QString dialog = QStringLiteral("TFormZT_JK_Database");
    // Require comes first, so the dialog is run only when it is there to be opened.
    if (!WindowRegistry::Require(dialog, QStringLiteral("总店数据库服务器(SQLServer)配置"), this))
        return;
    WindowRegistry::RunModal(dialog, this);
}

// Mind the direction of the result: false means connected, true means the user has already been
// told and the caller must simply return.
bool TFormZT_Up_DownData::ConnectHeadOffice()
{
    std::optional<exchange::Problem> p;
    {
        WaitCursor wait;
        // The settings are read from Default.ini on each call, so changed values count at the next
        // start without reopening the window. The inner block ends the wait cursor before a box
        // appears.
        p = exchange::ConnectHeadOffice(Con_DB, exchange::ReadHeadOfficeSettings(*dm_.IniDefault));
    }
    if (!p)
        return false;
    if (p->reason.isEmpty())
        MsgBox(this, p->text, kNotice, mb::Ok);
    else
        MsgBoxWithReason(this, p->text, p->reason, kNotice, mb::Ok);
    return true;
}

void TFormZT_Up_DownData::BitBtn11Click()
{
    // A tick still being edited in the grid must reach the set first, and then the store, as
    // UploadTables below reads the store.
    DBGridEh1->commitEdit();
    writeList();
    Memo1->clear();
    if (ConnectHeadOffice())
        return;
    exchange::MergeReport report;
    {
        // The head office's connection is this upload's alone: closed on every way out.
        struct Closing {
            db::Connection& c;
            ~Closing() { c.close(); }
        } closing{Con_DB};
        // Declared after closing and so destroyed before it: the cursor goes back first, then the
        // connection closes, both ahead of the boxes below.
        WaitCursor wait;
        try {
            report = frontdesk::UploadToHeadOffice(dm_.MainConnection, Con_DB, frontdesk::UploadTables(dm_.MainConnection),
                                                   DateTimePicker_rq21->date(), DateTimePicker_rq22->date(),
                                                   CheckBox_wldw_upload->isChecked(), mergeSettings(dm_));
        } catch (const db::DbError& e) {
            // The store's own list could not be read: nothing was sent.
            report.failure = exchange::Problem{QStringLiteral("上传失败！"), e.message()};
        }
    }
    // The log is shown on failure too, since tables ahead of the failing one may already have been
    // sent, and it is in place while the box is open.
    Memo1->setPlainText(report.log.join(u'\n'));
    if (report.failure) {
        MsgBoxWithReason(this, report.failure->text, report.failure->reason, kNotice, mb::IconWarning);
        return;
    }
    MsgBox(this, QStringLiteral("上传成功！"), kNotice, mb::Ok);
}

void TFormZT_Up_DownData::BitBtn21Click()
{
    // Same opening as the upload: TickedTables reads the ticks from the store, so the edit has to
    // be stored before it.
    DBGridEh1->commitEdit();
    writeList();
    Memo2->clear();
    if (ConnectHeadOffice())
        return;
    exchange::Outcome out;
    {
        struct Closing {
            db::Connection& c;
            ~Closing() { c.close(); }
        } closing{Con_DB};
        WaitCursor wait;
        try {
            // Without the tick no range is passed and the promotions are left out. The range is
            // counted from the session's date, not from the computer's clock.
            const std::optional<exchange::DayRange> promotions =
                CheckBox_cxd_download->isChecked() ? std::optional(exchange::DayRange::PromotionsOf(dm_.SessionDate)) : std::nullopt;
            out = exchange::DownloadBaseData(dm_.MainConnection, Con_DB, exchange::TickedTables(dm_.MainConnection, exchange::TableList::Base),
                                             promotions, exchange::DepartmentScope::Of(dm_));
        } catch (const db::DbError& e) {
            // The store's own list could not be read: nothing was replaced.
            out.stop = exchange::Problem{QStringLiteral("下载失败！"), e.message()};
        }
    }
    if (out.promotions) {
        // The till names the promotions as its price-change documents.
        const QString text = QStringLiteral("下载调价(促销)单失败！");
        // Swaps the leading text of matching lines and keeps the rest: with the old text ABC, a
        // line "ABC: timeout" becomes the new text followed by ": timeout". This must run before
        // the assignment below, which overwrites the text being searched for.
        for (QString& line : out.log)
            if (line.startsWith(out.promotions->text))
                line = text + line.mid(out.promotions->text.size());
        out.promotions->text = text;
        // The promotions get a box of their own further down; left in this list they would be
        // named a second time.
        out.failed.removeAll(QStringLiteral("促销单"));
    }
    Memo2->setPlainText(out.log.join(u'\n'));
    // Sent on failure too and before any box, because tables replaced ahead of a stop stay
    // replaced.
    Q_EMIT dm_.TableChanged(QString());
    if (out.stop) {
        // A lost head office reads as the connection's own box.
        const bool lost = out.stop->text == QStringLiteral("数据库链接失败！");
        MsgBoxWithReason(this, out.stop->text, out.stop->reason, kNotice, lost ? mb::Ok : mb::IconWarning);
        return;
    }
    // Failed promotions and unfinished tables are told separately, so one run can end with two
    // boxes. The success box needs both to be absent.
    if (out.promotions)
        MsgBoxWithReason(this, out.promotions->text, out.promotions->reason, kNotice, mb::IconWarning);
    // A table that did not arrive whole is named; only a run without one ends in success.
    if (!out.failed.isEmpty())
        MsgBox(this, QStringLiteral("以下数据没有完成：") + out.failed.join(QStringLiteral("、")), kNotice, mb::IconWarning);
    if (!out.promotions && out.failed.isEmpty())
        MsgBox(this, QStringLiteral("下载成功！"), kNotice, mb::Ok);
}

bool TFormZT_Up_DownData::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    // A key reaches the control that has it first; one it passes on to a parent comes by again,
    // and only Esc and Enter are taken here, so each is taken once.
    auto* w = qobject_cast<QWidget*>(watched);
    // The filter sits on the application and sees the keys of all windows. Objects that are no
    // widgets, and widgets of other windows such as a message box opened from here, are passed on
    // untouched.
    if (!w || w->window() != this)
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Escape) {
        // On a shown dialog close() goes through reject to done, so Esc saves the same things as
        // the exit button.
        close();
        return true;
    }
    if (EnterToNextControl(this, w, key->key(), 0))
        return true;
    return QDialog::eventFilter(watched, event);
}

void TFormZT_Up_DownData::done(int result)
{
    // The flag is set before the work because writeList may show a box, and a second close during
    // it must not repeat the steps. It is never set back, so one window object serves one showing.
    if (!closed_) {
        closed_ = true;
        // Comes before writeList so that a tick still in the editor is stored as well.
        DBGridEh1->commitEdit();
        dm_.IniDefault->WriteBool(kSection, QStringLiteral("wldw_upload"), CheckBox_wldw_upload->isChecked());
        dm_.IniDefault->WriteBool(kSection, QStringLiteral("cxd_download"), CheckBox_cxd_download->isChecked());
        writeList();
        Con_DB.close();
    }
    QDialog::done(result);
}
