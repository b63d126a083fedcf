/*
 * Backs up the connected account set to a file and restores such a file over it, through two
 * dialogs that check the input, ask the questions and leave the work to BackupRestore. The backup
 * dialog fills its fields from the ini section and writes them back whenever it closes. The
 * restore dialog revolves around log_, the rows of GG_LOG_BF: the model shows them, the ticks in
 * column XZ pick entries for deletion, and the file name field alone decides what is restored.
 * After a deletion or a restore the log has to be opened again before its rows are used.
 */
#include "ZT_BackupForm.h"

#include "BackupRestore.h"
#include "session/AccountSetFiles.h"
#include "session/AccountSetList.h"
#include "session/DMForm.h"
#include "db/RowSet.h"
#include "ui/BLL_2.h"
#include "ui/HotKeys.h"
#include "ui/WaitCursor.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace {
const QString kNotice = QStringLiteral("提示：");
// Both dialogs read this ini section: the restore dialog takes BackupPath from it as a second
// folder whose files may be deleted along with their log entries.
const QString kSection = QStringLiteral("Backup");

// The log's backup times to the minute.
class MinuteDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Only the painted text changes; the value keeps its seconds, which the deletion passes on
    // with the file name. Seconds are cut, not rounded: 14:07:59 shows as 14:07. A value that
    // gives no valid time is shown as the base class would show it.
    QString displayText(const QVariant& value, const QLocale& locale) const override
    {
        const QDateTime t = db::toDateTime(value);
        return t.isValid() ? t.toString(QStringLiteral("yyyy-MM-dd hh:mm")) : QStyledItemDelegate::displayText(value, locale);
    }
};
}

TFormZT_Backup::TFormZT_Backup(QWidget* owner, TFormDM& dm) : QDialog(owner), dm_(dm)
{
    setObjectName(QStringLiteral("FormZT_Backup"));
    setWindowTitle(QStringLiteral("数据备份"));
    auto* top = new QVBoxLayout(this);
    RB1 = new QRadioButton(QStringLiteral("本地备份。当数据库在本地时使用，适用于PostgreSQL、SQLite数据库。"), this);
    RB2 = new QRadioButton(QStringLiteral("异地备份。当数据库不在本地时使用，仅适用于PostgreSQL数据库。"), this);
    RB1->setChecked(true);
    // Both radio buttons have the dialog as parent, so Qt treats them as one exclusive group. With
    // RB2 disabled the user cannot move the choice away from RB1, and done() therefore writes lx0
    // as true.
    RB2->setEnabled(false);
    top->addWidget(RB1);
    auto* form = new QFormLayout;
    LabeledEdit_FileName = new QLineEdit(this);
    LabeledEdit_FileName->setMaxLength(255);
    LabeledEdit_BackupPath = new QLineEdit(this);
    auto* browse = new QPushButton(QStringLiteral("..."), this);
    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(LabeledEdit_BackupPath, 1);
    pathRow->addWidget(browse);
    form->addRow(QStringLiteral("备件文件名称："), LabeledEdit_FileName);
    form->addRow(QStringLiteral("备份文件存放位置："), pathRow);
    top->addLayout(form);
    LabelDefault = new QLabel(QStringLiteral("    系统默认的备份文件存放位置是 ") + defaultFolder(), this);
    LabelDefault->setWordWrap(true);
    top->addWidget(LabelDefault);
    top->addWidget(RB2);
    LabelRemote = new QLabel(QStringLiteral("    这种方式是把当前帐套中的数据备份下来，放在PostgreSQL服务器中本软件的Backup目录中。"
                                            "它要求您将PostgreSQL服务器上本软件所在目录中的Backup目录共享出来，且共享类型为“完全控制”。"),
                             this);
    LabelRemote->setWordWrap(true);
    LabelRemote->setEnabled(false);
    top->addWidget(LabelRemote);
    auto* remote = new QFormLayout;
    LabeledEdit_Server = new QLineEdit(this);
    LabeledEdit_Backup = new QLineEdit(this);
    remote->addRow(QStringLiteral("PostgreSQL服务器名称："), LabeledEdit_Server);
    remote->addRow(QStringLiteral("Backup 目录共享名称："), LabeledEdit_Backup);
    top->addLayout(remote);
    CB1 = new QCheckBox(QStringLiteral("同时将备份文件复制到本机 ") + defaultFolder(), this);
    top->addWidget(CB1);
    for (QWidget* w : {static_cast<QWidget*>(LabeledEdit_Server), static_cast<QWidget*>(LabeledEdit_Backup), static_cast<QWidget*>(CB1)})
        w->setEnabled(false);
    auto* buttons = new QHBoxLayout;
    BitBtn1 = new QPushButton(QStringLiteral("备份[&B]"), this);
    BitBtn2 = new QPushButton(QStringLiteral("退出[&E]"), this);
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    top->addLayout(buttons);

    // The remote keys are read and written back as they were: this program has no remote backup.
    if (dm_.IniDefault) {
        IniFile& ini = *dm_.IniDefault;
        // remoteCopy_ carries lx1 from here to done(), which writes this member and not the state
        // of CB1.
        remoteCopy_ = ini.ReadBool(kSection, QStringLiteral("lx1"), false);
        CB1->setChecked(remoteCopy_);
        LabeledEdit_Server->setText(ini.ReadString(kSection, QStringLiteral("ServerName"), QString()));
        LabeledEdit_Backup->setText(ini.ReadString(kSection, QStringLiteral("BackupName"), QString()));
        LabeledEdit_BackupPath->setText(ini.ReadString(kSection, QStringLiteral("BackupPath"), QString()));
    }
    try {
        // The suggested name takes its time from the server. If the server cannot be asked, this
        // machine's clock stands in, so the dialog still opens with a name filled in.
        LabeledEdit_FileName->setText(BackupRestore::BackupFileName(dm_.AccountSetName, dm_.GetServerNow()));
    } catch (const db::DbError&) {
        LabeledEdit_FileName->setText(BackupRestore::BackupFileName(dm_.AccountSetName, QDateTime::currentDateTime()));
    }
    // The default place exists from the first backup on, and only its owner may look into it.
    QDir().mkpath(defaultFolder());
    // On Unix the execute bit of a folder is the right to enter it; with read and write alone the
    // owner could not reach the files inside. The rights are set anew each time the dialog opens,
    // also on a folder that already existed.
    QFile::setPermissions(defaultFolder(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    connect(BitBtn1, &QPushButton::clicked, this, &TFormZT_Backup::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString start = LabeledEdit_BackupPath->text().isEmpty() ? defaultFolder() : LabeledEdit_BackupPath->text();
        const QString folder = QFileDialog::getExistingDirectory(this, QStringLiteral("选择备份文件存放位置"), start);
        // A cancelled folder dialog returns an empty string, and the path already entered then
        // stays.
        if (!folder.isEmpty())
            LabeledEdit_BackupPath->setText(folder);
    });
}

QString TFormZT_Backup::defaultFolder() const
{
    return BackupRestore::DefaultFolder(dm_.ProgramFolder);
}

// Qt sends accept(), reject() and the closing of the window through done(), so the settings are
// saved however the dialog ends, even when no backup was made. The path is stored as typed, and an
// empty one goes on meaning the default folder.
void TFormZT_Backup::done(int result)
{
    if (dm_.IniDefault) {
        IniFile& ini = *dm_.IniDefault;
        ini.WriteBool(kSection, QStringLiteral("lx0"), RB1->isChecked());
        ini.WriteBool(kSection, QStringLiteral("lx1"), remoteCopy_);
        ini.WriteString(kSection, QStringLiteral("ServerName"), LabeledEdit_Server->text());
        ini.WriteString(kSection, QStringLiteral("BackupName"), LabeledEdit_Backup->text());
        ini.WriteString(kSection, QStringLiteral("BackupPath"), LabeledEdit_BackupPath->text());
    }
    QDialog::done(result);
}

void TFormZT_Backup::keyPressEvent(QKeyEvent* event)
{
    // Enter moves on rather than pressing the dialog's first button (the folder browser).
    if (EnterToNextControl(this, focusWidget(), event->key(), dm_.HotKeyCommand))
        return;
    QDialog::keyPressEvent(event);
}

// Refuses an empty name or a missing folder before anything is written. The dialog stays open
// after success and failure alike, so the user can correct a field and try again.
void TFormZT_Backup::BitBtn1Click()
{
    const QString name = LabeledEdit_FileName->text().trimmed();
    if (name.isEmpty()) {
        MsgBox(this, QStringLiteral("[备份文件名称]还没有填写呢！"), kNotice, mb::IconWarning);
        return;
    }
    // A path of blanks counts as empty: "  " is trimmed to nothing and the default folder is used.
    const QString folder = LabeledEdit_BackupPath->text().trimmed().isEmpty() ? defaultFolder() : LabeledEdit_BackupPath->text().trimmed();
    // isDir() is false for a missing path and also for one that names a plain file. A folder the
    // user typed is not created here; only the default one is, by the constructor.
    if (!QFileInfo(folder).isDir()) {
        MsgBox(this, QStringLiteral("备份文件存放位置[") + folder + QStringLiteral("]不存在。"), kNotice, mb::IconWarning);
        return;
    }
    // The folder /data and the name a.bak give /data/a.bak. QDir::filePath returns an absolute
    // name unchanged, so a full path in the name field takes the place of the folder.
    const QString target = QDir(folder).filePath(name);
    QString error;
    {
        // The inner block ends the wait cursor's life before a message box opens; the error text
        // is carried out of it for that reason.
        WaitCursor wait;
        try {
            BackupRestore::BackupSet(dm_.MainConnection, target, {dm_.ComputerName, dm_.OperatorCode}, dumpProgram);
        } catch (const db::DbError& e) {
            error = e.message();
        }
    }
    if (!error.isEmpty()) {
        MsgBoxWithReason(this, QStringLiteral("数据备份失败！"), error, kNotice, mb::IconWarning);
        return;
    }
    MsgBox(this, QStringLiteral("数据备份成功！"), kNotice, mb::Ok);
}

TFormZT_Restore::TFormZT_Restore(QWidget* owner, TFormDM& dm) : QDialog(owner), dm_(dm)
{
    setObjectName(QStringLiteral("FormZT_Restore"));
    setWindowTitle(QStringLiteral("数据恢复"));
    // The row set has to exist before the model, which is built on a reference to it.
    log_ = std::make_unique<RowSet>(dm_.MainConnection);
    auto* top = new QVBoxLayout(this);
    top->addWidget(new QLabel(QStringLiteral("备份日志"), this));
    DBGridEh1 = new QTableView(this);
    DBGridEh1->setToolTip(QStringLiteral("双击－选择用于恢复的备件文名称"));
    model = new RowSetModel(*log_, this);
    DBGridEh1->setModel(model);
    top->addWidget(DBGridEh1, 1);
    auto* ticks = new QHBoxLayout;
    btAll = new QPushButton(QStringLiteral("全选"), this);
    btNone = new QPushButton(QStringLiteral("全撤"), this);
    BitBtn5 = new QPushButton(QStringLiteral("删除备份日志及文件[&D]"), this);
    ticks->addWidget(btAll);
    ticks->addWidget(btNone);
    ticks->addWidget(BitBtn5);
    ticks->addStretch();
    top->addLayout(ticks);
    auto* fileRow = new QHBoxLayout;
    LabeledEdit_FileName = new QLineEdit(this);
    LabeledEdit_FileName->setMaxLength(255);
    spBrowse = new QPushButton(QStringLiteral("浏览..."), this);
    fileRow->addWidget(new QLabel(QStringLiteral("备件文件："), this));
    fileRow->addWidget(LabeledEdit_FileName, 1);
    fileRow->addWidget(spBrowse);
    top->addLayout(fileRow);
    auto* buttons = new QHBoxLayout;
    BitBtn1 = new QPushButton(QStringLiteral("恢复[&H]"), this);
    BitBtn2 = new QPushButton(QStringLiteral("退出[&E]"), this);
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    top->addLayout(buttons);
    // Push buttons in a QDialog are auto-default unless told otherwise, so Enter could press one
    // of them. Here that might be the deletion or the restore.
    for (QPushButton* b : {btAll, btNone, BitBtn5, spBrowse, BitBtn1, BitBtn2})
        b->setAutoDefault(false);

    // Only the tick is edited in the log; the file a row names stays as it was logged.
    model->beforeEdit = [this](int, int column, const QVariant&) { return column == log_->columnIndex(QStringLiteral("XZ")); };
    connect(model, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& from, const QModelIndex&) {
        if (from.column() == log_->columnIndex(QStringLiteral("XZ")))
            ticked(from.row());
    });
    // A double click only fills in the file to restore. It sets no tick, so it does not mark the
    // row for deletion.
    connect(DBGridEh1, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        LabeledEdit_FileName->setText(log_->value(index.row(), QStringLiteral("BF_FILE")).toString());
    });
    connect(btAll, &QPushButton::clicked, this, [this] { Choice(true); });
    connect(btNone, &QPushButton::clicked, this, [this] { Choice(false); });
    connect(BitBtn5, &QPushButton::clicked, this, &TFormZT_Restore::BitBtn5Click);
    connect(BitBtn1, &QPushButton::clicked, this, &TFormZT_Restore::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    connect(spBrowse, &QPushButton::clicked, this, [this] {
        const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("选择备份文件"), BackupRestore::DefaultFolder(dm_.ProgramFolder),
                                                          QStringLiteral("备份文件(*.bak)"));
        if (!file.isEmpty())
            LabeledEdit_FileName->setText(file);
    });
    openLog();
    // Ticks are stored in the table, so rows can arrive already ticked. Clearing them once the log
    // is open keeps an old selection out of the next deletion.
    Choice(false);
}

TFormZT_Restore::~TFormZT_Restore() = default;

// Runs at the start and again after a deletion or a restore, so each step must bear repeating.
// After a failed open it carries on with whatever columns there are, and the lookups below skip a
// negative index.
void TFormZT_Restore::openLog()
{
    try {
        // The order matters beyond the display: the newest backup comes last, and Choice() takes
        // the last row's file as the one to restore.
        log_->Open(QStringLiteral("select * from GG_LOG_BF order by BF_TIME"), {}, db::Name("GG_LOG_BF"));
    } catch (const db::DbError& e) {
        MsgBoxWithReason(this, QStringLiteral("备份日志打不开！"), e.message(), kNotice, mb::IconWarning);
    }
    model->refresh();
    const int xz = log_->columnIndex(QStringLiteral("XZ"));
    if (xz >= 0)
        model->setCheckColumn(xz, true);
    static const char* const kTitles[][2] = {
        {"XZ", "选择"}, {"BF_TIME", "备份时间"}, {"BF_FILE", "备份文件"}, {"JQH", "机器号"}, {"CZY", "操作员"}};
    // Hiding all columns first and then showing the titled ones keeps any further column of the
    // table out of sight.
    for (int c = 0; c < model->columnCount(); ++c)
        DBGridEh1->setColumnHidden(c, true);  // the set a backup is of serves the restore's check only
    for (const auto& t : kTitles) {
        const int c = log_->columnIndex(QString::fromLatin1(t[0]));
        if (c < 0)
            continue;
        model->setHeaderData(c, Qt::Horizontal, QString::fromUtf8(t[1]), Qt::DisplayRole);
        DBGridEh1->setColumnHidden(c, false);
    }
    // The tick first and narrow, the time to the minute.
    QHeaderView* header = DBGridEh1->horizontalHeader();
    if (xz >= 0) {
        // moveSection() works on visual positions, so the model's column number is translated
        // first. Only the display order changes, and the indexes used elsewhere stay valid. On a
        // repeated call the column is already at 0 and nothing moves.
        header->moveSection(header->visualIndex(xz), 0);
        DBGridEh1->setColumnWidth(xz, header->fontMetrics().horizontalAdvance(QStringLiteral("选择")) + 16);
    }
    // The delegate is made on the first successful open only; later calls find it in place. A view
    // does not own its delegates, so the table is given as parent to free it.
    if (const int time = log_->columnIndex(QStringLiteral("BF_TIME")); time >= 0 && !DBGridEh1->itemDelegateForColumn(time))
        DBGridEh1->setItemDelegateForColumn(time, new MinuteDelegate(DBGridEh1));
}

// The file of the row ticked last ends up in the restore field: ticking row 2 and then row 5
// leaves the file of row 5. A failed save shows no message here, unlike in Choice(); the deletion
// reads the ticks from log_, not from the table.
void TFormZT_Restore::ticked(int row)
{
    if (row >= 0 && row < log_->count() && log_->value(row, QStringLiteral("XZ")).toString() == QLatin1String("T")) {
        LabeledEdit_FileName->setText(log_->value(row, QStringLiteral("BF_FILE")).toString());
        try {
            log_->ApplyUpdates();  // the ticks are stored with the log
        } catch (const db::DbError&) {
        }
    }
}

// Sets or clears the tick of every row and saves them together. Without an XZ column there is
// nothing to tick, and it returns without a message of its own.
void TFormZT_Restore::Choice(bool tick)
{
    if (log_->columnIndex(QStringLiteral("XZ")) < 0)
        return;
    for (int r = 0; r < log_->count(); ++r)
        log_->setValue(r, QStringLiteral("XZ"), tick ? QStringLiteral("T") : QStringLiteral("F"));
    // With three rows this takes row 2, the newest backup. Clearing the ticks leaves the field
    // alone, so a chosen file survives the Choice(false) that follows a restore.
    if (tick && log_->count() > 0)
        LabeledEdit_FileName->setText(log_->value(log_->count() - 1, QStringLiteral("BF_FILE")).toString());
    try {
        log_->ApplyUpdates();
    } catch (const db::DbError& e) {
        MsgBoxWithReason(this, QStringLiteral("保存失败！"), e.message(), kNotice, mb::IconWarning);
    }
    // The values were set in log_ directly and not through the model, so the grid has to be told
    // to show them.
    model->refresh();
}

void TFormZT_Restore::BitBtn5Click()
{
    if (MsgBox(this, QStringLiteral("您确信要删除吗?"), kNotice, mb::YesNo | mb::IconQuestion | mb::DefaultButton2) != mb::IdYes)
        return;
    QList<BackupRestore::LoggedBackup> chosen;
    // The time and file of each ticked row are copied out, newest first, because openLog()
    // replaces the rows further down.
    for (int r = log_->count() - 1; r >= 0; --r)
        if (log_->value(r, QStringLiteral("XZ")).toString() == QLatin1String("T"))
            chosen << BackupRestore::LoggedBackup{db::toDateTime(log_->value(r, QStringLiteral("BF_TIME"))),
                                                  log_->value(r, QStringLiteral("BF_FILE")).toString()};
    QStringList kept;
    QString error;
    try {
        // Files are deleted only from the default folder and the one saved by the backup dialog.
        // For a ticked file elsewhere the log entry goes, the file stays, and its name comes back
        // in kept for the message.
        const QString own = dm_.IniDefault ? dm_.IniDefault->ReadString(kSection, QStringLiteral("BackupPath"), QString()) : QString();
        kept = BackupRestore::DeleteLoggedBackups(dm_.MainConnection, chosen, {BackupRestore::DefaultFolder(dm_.ProgramFolder), own});
    } catch (const db::DbError& e) {
        error = e.message();
    }
    // The log is read again before any error is reported, so the grid behind the message shows
    // what the table now holds.
    openLog();
    if (!error.isEmpty()) {
        MsgBoxWithReason(this, QStringLiteral("删除失败！"), error, kNotice, mb::IconWarning);
        return;
    }
    if (!kept.isEmpty())
        MsgBox(this, QStringLiteral("以下备份文件不在备份文件夹中，只删除了日志，文件已保留：\r") + kept.join(u'\r'), kNotice, mb::IconWarning);
}

void TFormZT_Restore::keyPressEvent(QKeyEvent* event)
{
    if (EnterToNextControl(this, focusWidget(), event->key(), dm_.HotKeyCommand))
        return;
    QDialog::keyPressEvent(event);
}

// Turns the origin found in a backup into words for the question. Without a matching set that has
// a name, or when the list cannot be loaded, the bare database name or path is used, so the
// question can still be asked.
QString TFormZT_Restore::setNamed(const QString& origin) const
{
    // The list names the set whose database or file the backup was made of, where it has one.
    try {
        AccountSetList list(dm_.ZTConnection);
        list.Load();
        for (const AccountSetRow& r : list.rows()) {
            const QString file = AccountSetFiles::NormalizeFileName(dm_.ProgramFolder, r.DBName1);
            // A set of DBType 0 is a file and is compared by its absolute path, the others by
            // DBName2.
            const QString database = r.DBType == 0 ? QFileInfo(file).absoluteFilePath() : r.DBName2;
            // Only sets of the connection's own kind are compared. While connected to SQLite, a
            // row with DBType 1 is passed over even if its DBName2 happened to equal the origin.
            if ((r.DBType == 0) == (dm_.MainConnection.kind() == db::Kind::SQLite) && database == origin && !r.MC.isEmpty())
                return QStringLiteral("账套[") + r.MC + QStringLiteral("](") + origin + u')';
        }
    } catch (const db::DbError&) {
        // no list at hand: the database names it
    }
    return QStringLiteral("数据库[") + origin + u']';
}

// Nothing is touched until the file is known to exist and the user has agreed. A backup of another
// set takes two confirmations, one of the same set takes one, and No is the default button in each
// question.
void TFormZT_Restore::BitBtn1Click()
{
    const QString file = LabeledEdit_FileName->text().trimmed();
    if (file.isEmpty()) {
        MsgBox(this, QStringLiteral("请选择备件文件！"), kNotice, mb::Ok);
        return;
    }
    if (!QFileInfo::exists(file)) {
        MsgBox(this, QStringLiteral("备件文件[") + file + QStringLiteral("]不存在！"), kNotice, mb::Ok);
        return;
    }
    // Another set's backup would put that set's data here: it is named and needs its own yes.
    const QString origin = BackupRestore::OriginOf(file);
    const QString own = BackupRestore::SetOf(dm_.MainConnection);
    // A backup that yields no origin skips this question and gets only the general one below.
    if (!origin.isEmpty() && origin != own) {
        const QString current = QStringLiteral("当前账套[") + dm_.AccountSetName + u']';
        const QString text = QStringLiteral("备份文件[") + file + QStringLiteral("]是") + setNamed(origin) +
                             QStringLiteral("的备份，不是") + current + u'(' + own + QStringLiteral(")的备份！\r\r恢复后") + current +
                             QStringLiteral("的数据将被它替换，您确信要恢复吗?");
        if (MsgBox(this, text, QStringLiteral("提示"), mb::YesNo | mb::IconWarning | mb::DefaultButton2) != mb::IdYes)
            return;
    }
    if (MsgBox(this,
               QStringLiteral("执行恢复后，当前数据库[") + dm_.DatabaseName + QStringLiteral("]的数据将被删除！\r\r您确信要恢复吗?"),
               QStringLiteral("提示"), mb::YesNo | mb::IconQuestion | mb::DefaultButton2) != mb::IdYes)
        return;
    QString error;
    QString afterwards;
    {
        WaitCursor wait;
        // The log was read through the same connection the restore is about to use, so it is
        // closed first. The refresh then empties the grid, which would otherwise still show rows
        // that are gone.
        log_->Close();
        model->refresh();
        try {
            // There are three outcomes: a returned text or a DbError means the restore failed, a
            // text in afterwards means the data is back but something remains to be told, and both
            // empty means full success.
            error = BackupRestore::RestoreSet(dm_.MainConnection, file, {}, &afterwards);
        } catch (const db::DbError& e) {
            error = e.message();
        }
    }
    if (!error.isEmpty())
        MsgBoxWithReason(this, QStringLiteral("数据恢复失败！"), error, kNotice, mb::IconWarning);
    else if (!afterwards.isEmpty())
        MsgBox(this, QStringLiteral("数据已恢复，但") + afterwards, kNotice, mb::IconWarning);
    else
        MsgBox(this, QStringLiteral("数据恢复成功！"), kNotice, mb::Ok);
    // The log was closed above, so it is opened again after a failure as well as after a success.
    openLog();
    Choice(false);
}
