/*
 * Presents a list of account sets in a grid and in edit boxes, and lets the user add, change,
 * delete, create, upgrade and compact the SQLite file or PostgreSQL database behind a row. Changes
 * from the grid and from the boxes meet in AccountSetModel::store, which updates the list and then
 * signals the window to refill its boxes. Before the window appears, exec asks for the
 * administrator password or has a first one set. Database work goes through the shared
 * FormDM->MainConnection, which has to be opened on the right database first and closed before
 * files or databases are swapped. Creation passes its state along in replacing_, buildFile_ and
 * buildDatabase_, which btCreateClick resets before it starts.
 */
#include "ZT_SetupForm.h"

#include "catalogue/AccountSetBuilder.h"
#include "session/AccountSetFiles.h"
#include "AccountSetMaintenance.h"
#include "UserManagerForm.h"
#include "ZT_UpdateDBForm.h"
#include "base/IniFile.h"
#include "ui/BLL_2.h"
#include "ui/MsgUtils.h"
#include "ui/NewPasswordPrompt.h"
#include "session/DMForm.h"
#include "base/Passwords.h"
#include "app/Login.h"
#include "db/PgPass.h"
#include "net/ApiService.h"
#include "ui/WaitCursor.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHostInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkInterface>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kNotice = QStringLiteral("提示：");

void notice(QWidget* owner, const QString& text)
{
    MsgBox(owner, text, kNotice, mb::Ok);
}

// Rebuilding an existing set empties it: the password is asked again, naming the database.
QString rebuildPrompt(const QString& database)
{
    return QStringLiteral("重新创建将清除数据库") + database + QStringLiteral("中的全部数据，请输入系统管理员密码：");
}

// Any answer other than Yes counts as no, and No is the default button, so pressing Enter without
// reading leaves the data alone.
bool askNo(QWidget* owner, const QString& text, const QString& caption)
{
    return MsgBox(owner, text, caption, mb::YesNo | mb::IconQuestion | mb::DefaultButton2) != mb::IdYes;
}

// Ctrl+/: the address a server row's name stands for (a dynamic name's published address).
void showServerAddress(QWidget* owner, const AccountSetRow& r)
{
    // A file set has no server to look up.
    if (r.DBType == 0)
        return;
    FormDM->ServiceLine = r.LineNo;
    // The lookup works on a copy, so the row keeps the name the user typed.
    QString server = r.ServerName;
    // The outcome is kept in locals and reported after the block, when the wait cursor is gone and
    // the message box can be used normally.
    bool unresolved = false;
    QString error;
    {
        WaitCursor wait;
        try {
            unresolved = ResolveDynamicServer(server);
        } catch (const net::HttpError& e) {
            error = e.message();
        }
    }
    if (!error.isEmpty())
        MsgBoxWithReason(owner, QStringLiteral("数据库链接失败！"), error, kNotice, mb::IconWarning);
    else if (unresolved)
        notice(owner, DynamicServerFailureText(server));
    else
        notice(owner, QStringLiteral("您的服务器IP:") + server);
}

}  // namespace

// ---- grid model ----

QVariant AccountSetModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= list_.count())
        return {};
    const AccountSetRow& r = list_.row(index.row());
    // DBType feeds two check columns: 0 ticks cFile, 1 ticks cServer, so the two are not ticked
    // together. ZTType is shown inverted, with 0 as the ticked state.
    if (role == Qt::CheckStateRole) {
        switch (index.column()) {
        case cFile: return r.DBType == 0 ? Qt::Checked : Qt::Unchecked;
        case cServer: return r.DBType == 1 ? Qt::Checked : Qt::Unchecked;
        case cDefault: return r.Default != 0 ? Qt::Checked : Qt::Unchecked;
        case cZTType: return r.ZTType == 0 ? Qt::Checked : Qt::Unchecked;
        default: return {};
        }
    }
    // Display and edit roles share one value, so a cell editor opens with exactly the text that
    // was shown, and the date is in a format that setData reads back.
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    switch (index.column()) {
    case cXH: return r.XH;
    case cMC: return r.MC;
    case cRQ: return r.RQ.date().toString(QStringLiteral("yyyy/MM/dd"));
    case cDBName1: return r.DBName1;
    case cDBName2: return r.DBName2;
    case cServerName: return r.ServerName;
    case cUserID: return r.UserID;
    case cTimeOut: return r.TimeOut;
    case cLineNo: return r.LineNo;
    case cDetail: return r.Detail;
    default: return {};
    }
}

QVariant AccountSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // The section number indexes this array directly, so the titles must stay in the order of the
    // column constants; a new column needs its title at the same position.
    static const char* const titles[] = {"序号", "账套名称", "建账日期", "SQLite", "PostgreSQL", "数据库文件", "数据库",
                                         "服务器", "用户名", "链接超时(秒)", "解析线路", "黙认账套", "总店账套", "说明"};
    return QString::fromUtf8(titles[section]);
}

Qt::ItemFlags AccountSetModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // The serial number is read-only, and setData has no case for it either. The check columns
    // take a tick but no text editor; the rest are edited as text.
    switch (index.column()) {
    case cXH: return f;
    case cFile:
    case cServer:
    case cDefault:
    case cZTType: return f | Qt::ItemIsUserCheckable;
    default: return f | Qt::ItemIsEditable;
    }
}

bool AccountSetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid())
        return false;
    // The change is made on a copy and reaches the list only through store, so a refused value
    // leaves the row as it was.
    AccountSetRow r = list_.row(index.row());
    const bool checked = value.toInt() == Qt::Checked;
    if (role == Qt::CheckStateRole) {
        // Either type box sets DBType both ways. Ticking cServer on a row with DBType 0 makes it
        // 1, and cFile then shows unticked; unticking cServer makes it 0 again.
        switch (index.column()) {
        case cFile: r.DBType = checked ? 0 : 1; break;
        case cServer: r.DBType = checked ? 1 : 0; break;
        case cDefault: r.Default = checked ? 1 : 0; break;
        case cZTType: r.ZTType = checked ? 0 : 1; break;
        default: return false;
        }
        return store(index.row(), r);
    }
    if (role != Qt::EditRole)
        return false;
    const QString s = value.toString();
    switch (index.column()) {
    case cMC: r.MC = s; break;
    case cRQ: {
        // Slashes are tried first, then hyphens: 2024-03-05 fails the first format, passes the
        // second, and is displayed afterwards as 2024/03/05. Text that fits neither is refused and
        // the old date stays.
        QDate d = QDate::fromString(s, QStringLiteral("yyyy/MM/dd"));
        if (!d.isValid())
            d = QDate::fromString(s, QStringLiteral("yyyy-MM-dd"));
        if (!d.isValid())
            return false;
        r.RQ = d.startOfDay();
        break;
    }
    case cDBName1: r.DBName1 = s; break;
    case cDBName2: r.DBName2 = s; break;
    case cServerName: r.ServerName = s; break;
    case cUserID: r.UserID = s; break;
    // toInt gives 0 for text that is not a number, so such input is stored as 0.
    case cTimeOut: r.TimeOut = s.toInt(); break;
    case cLineNo: {
        // Text that is not a number becomes 0 here and is turned away by the same range check as 6
        // would be.
        const int line = s.toInt();
        if (line < 1 || line > 5)
            return false;
        r.LineNo = line;
        break;
    }
    case cDetail: r.Detail = s; break;
    default: return false;
    }
    return store(index.row(), r);
}

// The one way a changed row gets from the window into the list. False means the list did not take
// the change, and the caller has to put the old value back on screen.
bool AccountSetModel::store(int row, const AccountSetRow& changed)
{
    // Only a row already marked Stored must keep its name. A row without that mark may stay
    // nameless, so its other fields can be filled in first; done() discards unnamed rows at the
    // end.
    if (list_.row(row).Stored && !changed.hasName()) {
        notice(nullptr, AccountSetList::MissingNameText());
        // Nothing has changed in the list, but the signal makes the grid read the row again and
        // show the kept name.
        Q_EMIT dataChanged(index(row, 0), index(row, ColumnCount - 1));
        return false;
    }
    try {
        list_.Update(row, changed);
    } catch (const db::DbError& e) {
        MsgBoxWithReason(nullptr, QStringLiteral("保存失败！"), e.message(), kNotice, mb::IconWarning);
        return false;
    }
    // The default rule may have changed other rows.
    Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
    // The window answers this by refilling its edit boxes, so an edit made in the grid shows up
    // there too.
    Q_EMIT rowStored(row);
    return true;
}

// A full reset also clears the grid's current cell without a currentRowChanged signal, so callers
// select a row or call currentChanged themselves afterwards.
void AccountSetModel::reload()
{
    beginResetModel();
    endResetModel();
}

// ---- window ----

TFormZT_Setup::TFormZT_Setup(QWidget* parent) : QDialog(parent), list_(FormDM->ZTConnection)
{
    setObjectName(QStringLiteral("FormZT_Setup"));
    setWindowTitle(QStringLiteral("账套管理"));
    resize(900, 560);

    auto* top = new QVBoxLayout(this);
    auto* intro = new QLabel(QStringLiteral("功能：用于新建.修改.删除账套。"), this);
    top->addWidget(intro);

    auto* nav = new QHBoxLayout;
    auto navButton = [&](const char* text, const char* hint) {
        auto* b = new QToolButton(this);
        b->setText(QString::fromUtf8(text));
        b->setToolTip(QString::fromUtf8(hint));
        nav->addWidget(b);
        return b;
    };
    btFirst = navButton("|<", "首行");
    btPrior = navButton("<", "上行");
    btNext = navButton(">", "下行");
    btLast = navButton(">|", "尾行");
    btInsert = navButton("+", "增加");
    btDelete = navButton("-", "删除");
    nav->addSpacing(16);
    nav->addWidget(new QLabel(QStringLiteral("账套名称"), this));
    DBEdit_ZTMC = new QLineEdit(this);
    DBEdit_ZTMC->setObjectName(QStringLiteral("DBEdit_ZTMC"));
    DBEdit_ZTMC->setMaxLength(30);
    nav->addWidget(DBEdit_ZTMC);
    nav->addStretch();
    BitBtn1 = new QPushButton(QStringLiteral("退出[&E]"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    nav->addWidget(BitBtn1);
    top->addLayout(nav);

    model = new AccountSetModel(list_, this);
    DBGridEh1 = new QTableView(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setModel(model);
    DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGridEh1->verticalHeader()->hide();
    top->addWidget(DBGridEh1, 1);

    LabelCaption = new QLabel(this);
    top->addWidget(LabelCaption);
    PageControl1 = new QTabWidget(this);
    top->addWidget(PageControl1);

    TabSheetFile = new QWidget;
    auto* fileGrid = new QGridLayout(TabSheetFile);
    fileGrid->addWidget(new QLabel(QStringLiteral("数据库文件："), TabSheetFile), 0, 0);
    DBEdit_DBName1 = new QLineEdit(TabSheetFile);
    DBEdit_DBName1->setObjectName(QStringLiteral("DBEdit_DBName1"));
    fileGrid->addWidget(DBEdit_DBName1, 0, 1);
    spBrowse = new QPushButton(QStringLiteral("浏览..."), TabSheetFile);
    fileGrid->addWidget(spBrowse, 0, 2);
    LabelDataFolder = new QLabel(TabSheetFile);
    fileGrid->addWidget(LabelDataFolder, 1, 0, 1, 3);

    TabSheetServer = new QWidget;
    auto* srvGrid = new QGridLayout(TabSheetServer);
    // Builds one labelled row of the server page. The password box is made here too but is wired
    // separately below, because its text must not be written into the list.
    auto field = [&](int row, const char* label, const char* name) {
        srvGrid->addWidget(new QLabel(QString::fromUtf8(label), TabSheetServer), row, 0);
        auto* e = new QLineEdit(TabSheetServer);
        e->setObjectName(QString::fromLatin1(name));
        srvGrid->addWidget(e, row, 1);
        return e;
    };
    DBEdit_ServerName = field(0, "服务器：", "DBEdit_ServerName");
    DBEdit_ServerName->setPlaceholderText(QStringLiteral("-> 请填服务器名称或IP，端口用逗号或冒号隔开"));
    DBEdit_DBName2 = field(1, "数据库：", "DBEdit_DBName2");
    DBEdit_UserID = field(2, "用户名：", "DBEdit_UserID");
    Edit_UserPass = field(3, "密  码：", "Edit_UserPass");
    Edit_UserPass->setEchoMode(QLineEdit::Password);
    // 42 is the character code of the asterisk, which is what the box shows for each typed
    // character.
    Edit_UserPass->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    MemoAddress = new QPlainTextEdit(TabSheetServer);
    MemoAddress->setReadOnly(true);
    srvGrid->addWidget(MemoAddress, 0, 2, 4, 1);
    btUserManager = new QPushButton(QStringLiteral("数据库用户"), TabSheetServer);
    btUserManager->setObjectName(QStringLiteral("btUserManager"));
    srvGrid->addWidget(btUserManager, 4, 1);

    TabSheetHelp = new QWidget;
    auto* helpLayout = new QVBoxLayout(TabSheetHelp);
    auto* help = new QLabel(QStringLiteral(
        "1、在窗口左上方的导航按钮上点击[+]新建帐套，点击[-]删除帐套；\n"
        "2、若是新建帐套,请务必将[帐套名称]、[数据库类型]等项目填写完整，然后配置相应的数据库参数；若新建帐\n"
        "套是准备正式使用的，请点击[创建正式数据库]按钮，否则请点击[创建演示数据库]按钮。\n"
        "3、若是单机使用软件，建议[数据库类型]选择[SQLite]；若是联网使用，建议[数据库类型]选择[PostgreSQL]，\n"
        "同时安装PostgreSQL数据库。\n"
        "4、[服务器]填服务器名称或IP；端口不是5432时写在后面，用逗号或冒号隔开，如 192.168.1.8,5433 或 192.168.1.8:5433。"),
        TabSheetHelp);
    helpLayout->addWidget(help);

    PageControl1->addTab(TabSheetFile, QStringLiteral("SQLite"));
    PageControl1->addTab(TabSheetServer, QStringLiteral("PostgreSQL"));
    PageControl1->addTab(TabSheetHelp, QStringLiteral("操作方法"));

    auto* buttons = new QHBoxLayout;
    btCreate = new QPushButton(QStringLiteral("创建正式数据库"), this);
    btCreateDemo = new QPushButton(QStringLiteral("创建演示数据库"), this);
    btPublic = new QPushButton(QStringLiteral("压缩修复数据库"), this);
    btUpdateDB = new QPushButton(QStringLiteral("升级数据库"), this);
    btUpdateDB->setObjectName(QStringLiteral("btUpdateDB"));
    buttons->addWidget(btCreate);
    buttons->addWidget(btCreateDemo);
    buttons->addWidget(btPublic);
    buttons->addWidget(btUpdateDB);
    buttons->addStretch();
    top->addLayout(buttons);

    // reject ends in done(), so leaving by this button still writes a pending edit, as closing
    // with Escape does.
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);
    connect(btFirst, &QToolButton::clicked, this, [this] { selectRow(0); });
    // Stepping is clamped at both ends: with three rows, Next on row 2 gives min(2, 3) = 2. On an
    // empty list Prior asks for 0 and Next for -1, and selectRow ignores both.
    connect(btPrior, &QToolButton::clicked, this, [this] { selectRow(std::max(0, currentRow() - 1)); });
    connect(btNext, &QToolButton::clicked, this, [this] { selectRow(std::min(list_.count() - 1, currentRow() + 1)); });
    connect(btLast, &QToolButton::clicked, this, [this] { selectRow(list_.count() - 1); });
    connect(btInsert, &QToolButton::clicked, this, &TFormZT_Setup::btInsertClick);
    connect(btDelete, &QToolButton::clicked, this, &TFormZT_Setup::btDeleteClick);
    // Both creation buttons share one handler; the argument 1 asks for demonstration data.
    connect(btCreate, &QPushButton::clicked, this, [this] { btCreateClick(0); });
    connect(btCreateDemo, &QPushButton::clicked, this, [this] { btCreateClick(1); });
    connect(btPublic, &QPushButton::clicked, this, &TFormZT_Setup::btPublicClick);
    connect(spBrowse, &QPushButton::clicked, this, &TFormZT_Setup::spBrowseClick);
    connect(btUserManager, &QPushButton::clicked, this, &TFormZT_Setup::btUserManagerClick);
    connect(btUpdateDB, &QPushButton::clicked, this, &TFormZT_Setup::btUpdateDBClick);
    for (QLineEdit* e : {DBEdit_ZTMC, DBEdit_DBName1, DBEdit_ServerName, DBEdit_DBName2, DBEdit_UserID})
        connect(e, &QLineEdit::editingFinished, this, [this, e] { editFinished(e); });
    connect(Edit_UserPass, &QLineEdit::editingFinished, this, &TFormZT_Setup::passwordFinished);
    connect(model, &AccountSetModel::rowStored, this, [this](int) { currentChanged(); });

    // Opening: the list, the extra-column setting, the workstation's addresses.
    try {
        // A failed load is reported, but the window still opens with whatever the list holds.
        list_.Load();
    } catch (const db::DbError& e) {
        MsgBoxWithReason(this, QStringLiteral("数据库链接失败！"), e.message(), kNotice, mb::IconWarning);
    }
    model->reload();
    // This must come after setModel, which gives the grid its selection model. It covers moves
    // made with the mouse or the keyboard.
    connect(DBGridEh1->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { currentChanged(); });
    // Without an ini object, or without the entry, the value is 0. buildInto hands it to the
    // builder as the extra-column setting.
    cmMax_ = FormDM->IniDefault ? FormDM->IniDefault->ReadInteger(QStringLiteral("Public"), QStringLiteral("CM_MAX"), 0) : 0;
    // Addresses are assigned by position: the first IPv4 address that is not loopback goes on the
    // local line, the second on the Internet line. value() gives an empty string when there are
    // fewer, so one network card leaves the last line blank.
    QStringList addresses;
    for (const QHostAddress& a : QNetworkInterface::allAddresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback())
            addresses << a.toString();
    MemoAddress->setPlainText(QStringLiteral("计算机名：") + QHostInfo::localHostName() + u'\n' +
                              QStringLiteral("本  地IP：") + addresses.value(0) + u'\n' +
                              QStringLiteral("互联网IP：") + addresses.value(1));
    LabelDataFolder->setText(QStringLiteral("系统默认的数据库存放位置是 ") + AccountSetFiles::DataFolder(programFolder()));
    // An empty list has no row to select, so the boxes and the page are set from a default row
    // instead.
    if (list_.count() > 0)
        selectRow(0);
    else
        currentChanged();
}

QString TFormZT_Setup::programFolder() const
{
    return FormDM->ProgramFolder;
}

int TFormZT_Setup::currentRow() const
{
    const QModelIndex i = DBGridEh1->currentIndex();
    // With no current cell, as after a model reset, the first row counts as current. -1 therefore
    // means the list is empty, and callers test for that before using the index.
    return i.isValid() ? i.row() : (list_.count() > 0 ? 0 : -1);
}

void TFormZT_Setup::selectRow(int row)
{
    // Out-of-range rows are ignored, so callers may pass the result of their arithmetic, including
    // the -1 an empty list produces.
    if (row < 0 || row >= list_.count())
        return;
    DBGridEh1->setCurrentIndex(model->index(row, AccountSetModel::cMC));
    // Called by hand because the grid signals only a change of row: selecting the row that is
    // already current would otherwise leave stale boxes. When the row does change this runs twice,
    // with the same result.
    currentChanged();
}

void TFormZT_Setup::currentChanged()
{
    const int i = currentRow();
    // A default row stands in for an empty list and blanks the boxes. setText does not fire
    // editingFinished, so filling them writes nothing back.
    const AccountSetRow r = i >= 0 ? list_.row(i) : AccountSetRow();
    DBEdit_ZTMC->setText(r.MC);
    DBEdit_DBName1->setText(r.DBName1);
    DBEdit_ServerName->setText(r.ServerName);
    DBEdit_DBName2->setText(r.DBName2);
    DBEdit_UserID->setText(r.UserID);
    // Typed passwords must not carry over from one set to the next.
    Edit_UserPass->clear();
    QString host;
    int port = 0;
    AccountSetFiles::SplitServerName(r.ServerName, host, port);
    // The password itself is never shown. The hint only says that the password file holds an entry
    // for this host, port and user; with no row the file is not consulted.
    Edit_UserPass->setPlaceholderText(i >= 0 && PgPass::HasEntry(host, port, r.UserID) ? QStringLiteral("已保存")
                                                                                       : QString());
    ShowDatabasePage();
}

int TFormZT_Setup::exec()
{
    // While the shipped password is still in force, a new one has to be set; otherwise the
    // existing one is asked for. Cancelling or failing either step returns Rejected and the window
    // never appears.
    const bool shipped = LoginService(*FormDM).InstallationPasswordIsShipped();
    if (shipped ? !SetInstallationPassword() : !AskAdministratorPassword(QStringLiteral("请输入系统管理员密码：")))
        return QDialog::Rejected;
    return QDialog::exec();
}

bool TFormZT_Setup::SetInstallationPassword()
{
    QString typed;
    if (!AskNewPasswordTwice(this, QStringLiteral("系统管理员密码"),
                             QStringLiteral("首次使用，请设置新的系统管理员密码："),
                             QStringLiteral("请再次输入新的系统管理员密码："), typed))
        return false;
    try {
        // If saving fails, false goes back to exec and the window stays closed, so nobody proceeds
        // believing that the new password is in place.
        LoginService(*FormDM).SetInstallationPassword(typed);
    } catch (const IniError& e) {
        MsgBoxWithReason(this, QStringLiteral("系统管理员密码保存失败！"), QString::fromUtf8(e.what()), kNotice,
                         mb::IconWarning);
        return false;
    }
    return true;
}

// Gives one attempt per call. It guards the opening of the window and, with a different prompt,
// the rebuilding of a database that already exists.
bool TFormZT_Setup::AskAdministratorPassword(const QString& prompt)
{
    QString typed;
    if (!InputQueryDialog(QStringLiteral("系统管理员密码"), prompt, typed, 1))
        return false;
    if (LoginService(*FormDM).CheckInstallationPassword(typed))
        return true;
    MsgBox(this, QStringLiteral("系统管理员密码不正确！"), kNotice, mb::IconWarning);
    return false;
}

bool TFormZT_Setup::ShowDatabasePage()
{
    const int i = currentRow();
    const AccountSetRow r = i >= 0 ? list_.row(i) : AccountSetRow();
    LabelCaption->setText(QStringLiteral("请配置[") + r.MC + QStringLiteral("]数据库"));
    // Any type other than 0 counts as a server set. page_ is the copy that the button handlers
    // branch on, so it must follow each change of row or type; currentChanged sees to that.
    page_ = r.DBType == 0 ? 0 : 1;
    PageControl1->setTabVisible(0, page_ == 0);
    PageControl1->setTabVisible(1, page_ == 1);
    // The help tab stays visible throughout, but a change of row or a stored edit brings the
    // database page back to the front.
    PageControl1->setCurrentIndex(page_);
    btPublic->setText(page_ == 0 ? QStringLiteral("压缩修复数据库") : QStringLiteral("清除数据库日志"));
    return true;
}

void TFormZT_Setup::editFinished(QLineEdit* edit)
{
    const int i = currentRow();
    if (i < 0)
        return;
    // Maps a box to its field by reference, so the same mapping serves for comparing, writing and
    // restoring. UserID is the fallback, so a further box needs a branch of its own.
    auto field = [&](AccountSetRow& r) -> QString& {
        return edit == DBEdit_ZTMC        ? r.MC
               : edit == DBEdit_DBName1    ? r.DBName1
               : edit == DBEdit_ServerName ? r.ServerName
               : edit == DBEdit_DBName2    ? r.DBName2
                                           : r.UserID;
    };
    AccountSetRow r = list_.row(i);
    const QString v = edit->text();
    // editingFinished also fires when a box merely loses focus. Unchanged text stops here and
    // causes no database write.
    if (field(r) == v)
        return;
    field(r) = v;
    if (!model->store(i, r)) {
        // After a refusal the list still has the old row, and the box is put back to it; otherwise
        // it would show a value that was never saved.
        AccountSetRow kept = list_.row(i);
        edit->setText(field(kept));
    }
}

// Runs in a fixed order: derive the login password, clear the box, try the password on the server,
// and only then store it.
void TFormZT_Setup::passwordFinished()
{
    const int i = currentRow();
    if (i < 0 || Edit_UserPass->text().isEmpty())
        return;
    const AccountSetRow r = list_.row(i);
    // "md5" and "_com" logins use a password derived from what the user typed.
    const QString password = LoginService(*FormDM).ServerLoginPassword(r.UserID, Edit_UserPass->text());
    // Cleared before any message box can open. A message box takes the focus, which can fire
    // editingFinished again, and the empty box then makes that second call return at once.
    Edit_UserPass->clear();
    // Only a password the server accepted goes to the password file.
    try {
        WaitCursor wait;
        // The test goes to the postgres database because the set's own database may not have been
        // created yet. It uses a separate connection and leaves MainConnection alone.
        db::ConnectParams params = AccountSetFiles::ServerParams(r, QStringLiteral("postgres"));
        params.password = password;
        db::Connection probe;
        probe.open(params);
    } catch (const db::DbError& e) {
        Edit_UserPass->setPlaceholderText(QString());
        MsgBoxWithReason(this, QStringLiteral("数据库链接失败，密码未保存！"), e.message(), kNotice, mb::IconWarning);
        return;
    }
    QString host;
    int port = 0;
    // The name is split as in currentChanged, so the entry is stored under the key that HasEntry
    // looks for later. What is stored is the derived password, not the typed text.
    AccountSetFiles::SplitServerName(r.ServerName, host, port);
    try {
        PgPass::Store(host, port, r.UserID, password);
        Edit_UserPass->setPlaceholderText(QStringLiteral("已保存"));
    } catch (const std::exception& e) {
        Edit_UserPass->setPlaceholderText(QString());
        MsgBoxWithReason(this, QStringLiteral("保存失败！"), QString::fromUtf8(e.what()), kNotice, mb::IconWarning);
    }
}

void TFormZT_Setup::btInsertClick()
{
    try {
        // A new set is dated with the session date, or with today when there is no valid session
        // date.
        const QDate day = FormDM->SessionDate.isValid() ? FormDM->SessionDate : QDate::currentDate();
        const int row = list_.Append(day, programFolder());
        model->reload();
        selectRow(row);
    } catch (const db::DbError& e) {
        MsgBoxWithReason(this, QStringLiteral("保存失败！"), e.message(), kNotice, mb::IconWarning);
    }
}

void TFormZT_Setup::btDeleteClick()
{
    const int i = currentRow();
    if (i < 0)
        return;
    // A row that was never stored goes without a question. Do not read r after Remove, since it
    // may refer to the removed row.
    const AccountSetRow& r = list_.row(i);
    // Only the row goes; the set's file or database stays where it is.
    if (r.Stored && askNo(this, QStringLiteral("您确信要删除账套[") + r.MC + QStringLiteral("]吗?\n\n账套的数据库不会随之删除。"), kNotice))
        return;
    try {
        list_.Remove(i);
    } catch (const db::DbError& e) {
        MsgBoxWithReason(this, QStringLiteral("删除失败！"), e.message(), kNotice, mb::IconWarning);
        return;
    }
    model->reload();
    // The selection stays at the same position, or moves to the new last row: deleting row 2 of
    // three gives min(2, 1) = 1.
    selectRow(std::min(i, list_.count() - 1));
    // With the last row gone, selectRow got -1 and did nothing, so the boxes still show the
    // deleted set until this call blanks them.
    if (list_.count() == 0)
        currentChanged();
}

void TFormZT_Setup::btUpdateDBClick()
{
    if (currentRow() < 0)
        return;
    // Either call leaves MainConnection open on the set's own database, which the update window
    // then works on. On failure they have already told the user why.
    if (page_ == 1 ? !ConnectSqlServer(1) : !ConnectAccess(true))
        return;
    FormDM->DBType = page_;
    {
        // The inner block destroys the window before the connection is closed, so the window never
        // outlives the connection it may use.
        TFormZT_UpdateDB window(this, 1, *FormDM);
        window.exec();
    }
    FormDM->MainConnection.close();
}

void TFormZT_Setup::btUserManagerClick()
{
    // Database users exist only on a server, so a file set stops here. Mode 1 connects to the
    // set's database, and that connection is lent to the window until it closes.
    if (currentRow() < 0 || page_ != 1 || !ConnectSqlServer(1))
        return;
    TFormUserManager window(this, FormDM->MainConnection);
    window.exec();
    FormDM->MainConnection.close();
}

void TFormZT_Setup::spBrowseClick()
{
    const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("选择数据库"),
                                                      AccountSetFiles::DataFolder(programFolder()),
                                                      QStringLiteral("SQLite files (*.db)"));
    if (file.isEmpty())
        return;
    DBEdit_DBName1->setText(file);
    // setText does not fire editingFinished, so the chosen file has to be stored explicitly.
    editFinished(DBEdit_DBName1);
}

// With connect false it only checks that the file is named and present, and closes MainConnection,
// which leaves the file free for compacting. With true it also opens the file.
bool TFormZT_Setup::ConnectAccess(bool connect)
{
    const int i = currentRow();
    const QString typed = i >= 0 ? list_.row(i).DBName1 : QString();
    if (typed.isEmpty()) {
        notice(this, QStringLiteral("[数据库]没有填写！"));
        return false;
    }
    const QString path = AccountSetFiles::NormalizeFileName(programFolder(), typed);
    // Checked before opening because SQLite by default creates a missing file, and a mistyped name
    // would then yield an empty database in place of an error.
    if (!QFileInfo::exists(path)) {
        notice(this, QStringLiteral("数据库") + path + QStringLiteral("不存在！"));
        return false;
    }
    FormDM->MainConnection.close();
    if (!connect)
        return true;
    try {
        FormDM->MainConnection.open(AccountSetFiles::FileParams(path));
    } catch (const db::DbError& e) {
        MsgBoxWithReason(this, QStringLiteral("数据库链接失败！"), e.message(), kNotice, mb::IconWarning);
        return false;
    }
    return true;
}

// Prepares an empty file and leaves its name in buildFile_ and the replace decision in replacing_;
// btCreateClick fills the file and swaps it in.
bool TFormZT_Setup::CreateAccessDatabase()
{
    const int i = currentRow();
    const QString typed = i >= 0 ? list_.row(i).DBName1 : QString();
    if (typed.isEmpty()) {
        notice(this, QStringLiteral("[数据库文件]没有填写！"));
        return false;
    }
    const QString path = AccountSetFiles::NormalizeFileName(programFolder(), typed);
    // An existing file takes both a confirmation and the administrator password. Refusing either
    // returns before anything on disk is touched.
    replacing_ = QFileInfo::exists(path);
    if (replacing_ && askNo(this, QStringLiteral("数据库") + path + QStringLiteral("已存在，您确信要重新创建吗?"), kNotice))
        return false;
    if (replacing_ && !AskAdministratorPassword(rebuildPrompt(path)))
        return false;
    // The new set is built beside the old one, which it replaces only once it is complete.
    buildFile_ = replacing_ ? path + QStringLiteral(".new") : path;
    // Clears what an interrupted attempt may have left. If a.db exists, the build goes to
    // a.db.new, and a leftover of that name must not be built upon.
    AccountSetMaintenance::RemoveSetFile(buildFile_);
    try {
        WaitCursor wait;
        // SQLite creates a file but not the folders above it.
        QDir().mkpath(QFileInfo(buildFile_).absolutePath());
        db::Connection c;
        // Opening and closing at once is what creates the file; btCreateClick opens it again for
        // the build.
        c.open(AccountSetFiles::FileParams(buildFile_));
        c.close();
        AccountSetFiles::ProtectFile(buildFile_);
    } catch (const db::DbError& e) {
        MsgBoxWithReason(this, QStringLiteral("创建数据库失败！"), e.message(), kNotice, mb::IconWarning);
        return false;
    }
    return true;
}

// Opens MainConnection on the postgres database for mode 0, and otherwise on the database being
// built or the set's own. On failure it reports the reason and returns false.
bool TFormZT_Setup::ConnectSqlServer(int mode)
{
    const int i = currentRow();
    const AccountSetRow r = i >= 0 ? list_.row(i) : AccountSetRow();
    // Later checks overwrite earlier ones, so one message names the topmost gap on the page: with
    // both database and server empty, the server is reported.
    QString missing;
    if (r.DBName2.isEmpty())
        missing = QStringLiteral("数据库");
    if (r.UserID.isEmpty())
        missing = QStringLiteral("用户名");
    if (r.ServerName.isEmpty())
        missing = QStringLiteral("服务器");
    if (!missing.isEmpty()) {
        notice(this, u'[' + missing + QStringLiteral("]没有填写！"));
        return false;
    }
    FormDM->MainConnection.close();
    // During a creation buildDatabase_ takes precedence: with DBName2 shop and buildDatabase_
    // shop_n, mode 1 opens shop_n. At other times it is empty and shop is opened, which is why it
    // has to be cleared after each creation.
    const QString database = mode == 0 ? QStringLiteral("postgres") : (buildDatabase_.isEmpty() ? r.DBName2 : buildDatabase_);
    FormDM->ServiceLine = r.LineNo;
    // Only this copy goes to the resolver, so the name in the list is not replaced by a resolved
    // address.
    AccountSetRow server = r;
    bool unresolved = false;
    QString error;
    {
        WaitCursor wait;
        try {
            unresolved = ResolveDynamicServer(server.ServerName);
            if (!unresolved)
                FormDM->MainConnection.open(AccountSetFiles::ServerParams(server, database));
        } catch (const db::DbError& e) {
            error = e.message();
        } catch (const net::HttpError& e) {
            error = e.message();
        }
    }
    if (unresolved) {
        notice(this, DynamicServerFailureText(server.ServerName));
        return false;
    }
    if (!error.isEmpty()) {
        MsgBoxWithReason(this, QStringLiteral("数据库链接失败！"), error, kNotice, mb::IconWarning);
        return false;
    }
    return true;
}

// Creates an empty database and leaves its name in buildDatabase_. MainConnection is still on the
// postgres database afterwards, so the caller has to reconnect before building.
bool TFormZT_Setup::CreateSqlServerDatabase()
{
    const AccountSetRow r = list_.row(currentRow());
    const QString name = r.DBName2;
    // An empty name is let through here because ConnectSqlServer reports it as a missing field,
    // which is the clearer message.
    if (!name.isEmpty() && !AccountSetFiles::IsValidDatabaseName(name)) {
        notice(this, QStringLiteral("[数据库]名称只能由字母、数字和下划线组成，且不能以数字开头！"));
        return false;
    }
    // A database is created from a connection to another one, so this connects to postgres and not
    // to the set's database.
    if (!ConnectSqlServer(0))
        return false;
    if (askNo(this, QStringLiteral("您确信要新建数据库吗?"), kNotice))
        return false;
    db::Connection& server = FormDM->MainConnection;
    try {
        // As with files, an existing database takes a second confirmation and the administrator
        // password before anything is created.
        replacing_ = AccountSetMaintenance::DatabaseExists(server, name);
        if (replacing_ && askNo(this, QStringLiteral("数据库") + name + QStringLiteral("已存在，您确信要重新创建吗?"), kNotice))
            return false;
        if (replacing_ && !AskAdministratorPassword(rebuildPrompt(name)))
            return false;
        // A set that exists is rebuilt under another name and swapped in once it is complete.
        buildDatabase_ = replacing_ ? AccountSetMaintenance::FreeDatabaseName(server, name, QStringLiteral("_n")) : name;
        WaitCursor wait;
        AccountSetMaintenance::CreateDatabase(server, buildDatabase_);
    } catch (const db::DbError& e) {
        // Left in place, the name would send later mode 1 connections to a database that was not
        // created.
        buildDatabase_.clear();
        MsgBoxWithReason(this, QStringLiteral("创建数据库失败！"), e.message(), kNotice, mb::IconWarning);
        return false;
    }
    return true;
}

// Expects MainConnection to be open on the empty target. False means the target is incomplete, and
// the caller has to discard it.
bool TFormZT_Setup::buildInto(bool demonstration)
{
    QString lastQuestion;
    AccountSetBuilder builder(FormDM->MainConnection, Catalogue::builtIn(), [this](const QString& question) {
        // Questions come up while the wait cursor is active. The arrow is pushed on top of it for
        // the dialog and popped afterwards, so waiting resumes as before.
        QApplication::setOverrideCursor(Qt::ArrowCursor);
        const bool goOn = MsgBox(this, question, QStringLiteral("提示"), mb::YesNo | mb::IconQuestion | mb::DefaultButton2) ==
                          mb::IdYes;
        QApplication::restoreOverrideCursor();
        return goOn;
    });
    // Set before the tables are created, so that the setting is there when the builder makes them.
    builder.setExtraColumns(cmMax_);
    try {
        WaitCursor wait;
        // Base data needs the tables, so it is loaded only if creating them succeeded. A false
        // result without an exception brings no message from here.
        return builder.CreateSystemTables() && builder.LoadBaseData(demonstration);
    } catch (const db::DbError& e) {
        MsgBoxWithReason(this, QStringLiteral("创建数据库失败！"), e.message(), kNotice, mb::IconWarning);
        return false;
    }
}

// Both branches follow one plan: create an empty target, connect to it, build, disconnect, then
// swap it in over an old set or discard it if the build failed. The success notice appears only if
// all of that worked.
void TFormZT_Setup::btCreateClick(int tag)
{
    const int i = currentRow();
    if (i < 0)
        return;
    const QString caption = tag == 1 ? QStringLiteral("创建演示数据库") : QStringLiteral("创建正式数据库");
    if (!list_.row(i).hasName()) {
        notice(this, AccountSetList::MissingNameText());
        DBEdit_ZTMC->setFocus();
        return;
    }
    // Starts from a clean state: a name left over from an earlier run would otherwise steer
    // ConnectSqlServer to the wrong database.
    FormDM->MainConnection.close();
    buildFile_.clear();
    buildDatabase_.clear();
    const AccountSetRow r = list_.row(i);
    bool built = false;
    if (page_ == 0) {
        if (!CreateAccessDatabase())
            return;
        try {
            FormDM->MainConnection.open(AccountSetFiles::FileParams(buildFile_));
            built = buildInto(tag == 1);
        } catch (const db::DbError& e) {
            MsgBoxWithReason(this, QStringLiteral("数据库链接失败！"), e.message(), kNotice, mb::IconWarning);
        }
        // The file must be closed before it is moved or removed below.
        FormDM->MainConnection.close();
        const QString path = AccountSetFiles::NormalizeFileName(programFolder(), r.DBName1);
        // A new set was built under its final name and needs no swap. For a rebuild, success also
        // depends on the swap, where an empty string means no error.
        if (built && replacing_) {
            const QString error = AccountSetMaintenance::ReplaceSetFile(buildFile_, path);
            built = error.isEmpty();
            if (!built)
                MsgBoxWithReason(this, QStringLiteral("创建数据库失败！"), error, kNotice, mb::IconWarning);
        }
        if (!built)
            AccountSetMaintenance::RemoveSetFile(buildFile_);  // a set that did not come together is not left half-built
    } else {
        if (!CreateSqlServerDatabase())
            return;
        // buildDatabase_ is set by now, so mode 1 connects to the new database and not to the set
        // it may replace.
        if (ConnectSqlServer(1))
            built = buildInto(tag == 1);
        // PostgreSQL refuses to rename or drop a database that still has sessions, so the build
        // connection goes first. The work then runs on a separate connection to postgres.
        FormDM->MainConnection.close();
        QString error;
        try {
            db::Connection server;
            server.open(AccountSetFiles::ServerParams(r, QStringLiteral("postgres")));
            // Three outcomes: a finished rebuild is swapped in, an unfinished build is dropped,
            // and a finished new database is already in its place and needs nothing.
            if (built && replacing_)
                error = AccountSetMaintenance::ReplaceServerDatabase(server, buildDatabase_, r.DBName2);
            else if (!built)
                error = AccountSetMaintenance::DropDatabase(server, buildDatabase_);
        } catch (const db::DbError& e) {
            error = e.message();
        }
        if (!error.isEmpty()) {
            MsgBoxWithReason(this, QStringLiteral("创建数据库失败！"), error, kNotice, mb::IconWarning);
            built = false;
        }
        buildDatabase_.clear();
    }
    if (built)
        notice(this, caption + QStringLiteral("成功！"));
}

void TFormZT_Setup::btPublicClick()
{
    if (currentRow() < 0)
        return;
    if (page_ == 1) {
        // The server recycles its write-ahead log by itself.
        notice(this, QStringLiteral("PostgreSQL数据库的日志由服务器自动回收，无需清除。"));
        return;
    }
    if (askNo(this, QStringLiteral("您确信要压缩修复数据库吗？"), QStringLiteral("提示")))
        return;
    // This checks the file and also releases it, since compacting should not meet a connection
    // this window still holds.
    if (!ConnectAccess(false))
        return;
    // The name is normalized as in ConnectAccess, so the path compacted is the one whose existence
    // was just checked.
    const QString path = AccountSetFiles::NormalizeFileName(programFolder(), list_.row(currentRow()).DBName1);
    QString error;
    {
        WaitCursor wait;
        error = AccountSetMaintenance::CompactFile(path);
    }
    if (error.isEmpty())
        notice(this, QStringLiteral("压缩修复数据库成功！"));
    else
        MsgBoxWithReason(this, QStringLiteral("压缩修复数据库失败！"), error, kNotice, mb::IconWarning);
}

void TFormZT_Setup::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Slash && (event->modifiers() & Qt::ControlModifier)) {
        const int i = currentRow();
        if (i >= 0)
            showServerAddress(this, list_.row(i));
        // The shortcut is consumed even when the list is empty.
        return;
    }
    // Enter moves on like Tab. Passed to QDialog it would press the default button instead, so a
    // user finishing a field could start an action. The grid is exempt and handles Enter in its
    // own way.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !DBGridEh1->hasFocus()) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}

TFormZT_Setup::~TFormZT_Setup()
{
    // The grid and its model go after the list they show; nothing may react to them meanwhile.
    DBGridEh1->selectionModel()->disconnect(this);
    model->disconnect(this);
    DBGridEh1->setModel(nullptr);
}

// Saves the box that still has the focus, since closing by Escape does not move the focus away
// first. A refused edit is reported but does not keep the window open.
void TFormZT_Setup::done(int result)
{
    // Edits still being typed are written before the window goes.
    if (QWidget* w = focusWidget())
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            if (e == Edit_UserPass)
                passwordFinished();
            else if (e == DBEdit_ZTMC || e == DBEdit_DBName1 || e == DBEdit_ServerName || e == DBEdit_DBName2 ||
                     e == DBEdit_UserID)
                editFinished(e);
        }
    // Has to follow the pending edit: a name typed just before closing is stored by then, and its
    // row is not discarded as unnamed.
    list_.DiscardUnnamed();
    QDialog::done(result);
}
