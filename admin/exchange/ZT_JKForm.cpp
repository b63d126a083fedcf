#include "exchange/ZT_JKForm.h"

#include "exchange/BaseDataTransfer.h"
#include "exchange/MergeEngine.h"
#include "base/IniFile.h"
#include "session/DMForm.h"
#include "session/SystemSettings.h"
#include "ui/BLL_2.h"
#include "ui/DataGrid.h"
#include "ui/HotKeys.h"
#include "ui/WaitCursor.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <cmath>

namespace {

const QString kSection = QStringLiteral("JK");
const QString kNotice = QStringLiteral("提示：");
const QString kBaseFile = QStringLiteral("BaseData.db");
enum Tab { HeadReceive = 0, HeadExport = 1, StoreExport = 2, StoreReceive = 3 };

QPushButton* button(const QString& caption, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setAutoDefault(false);
    return b;
}

// A file edit with its "..." button in a row.
QHBoxLayout* fileRow(const QString& label, QLineEdit*& edit, QPushButton*& browse, QWidget* parent)
{
    auto* row = new QHBoxLayout;
    auto* l = new QLabel(label, parent);
    edit = new QLineEdit(parent);
    edit->setMaxLength(255);
    l->setBuddy(edit);
    browse = button(QStringLiteral("..."), parent);
    browse->setFocusPolicy(Qt::NoFocus);
    row->addWidget(l);
    row->addWidget(edit, 1);
    row->addWidget(browse);
    return row;
}

QPlainTextEdit* logMemo(const QString& caption, QVBoxLayout* into, QWidget* parent)
{
    into->addWidget(new QLabel(caption, parent));
    auto* memo = new QPlainTextEdit(parent);
    memo->setReadOnly(true);
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo->setFocusPolicy(Qt::NoFocus);
    into->addWidget(memo, 1);
    return memo;
}

}  // namespace

std::function<QString(QWidget*, const QString&, const QString&)> TFormZT_JK::ChooseFile =
    [](QWidget* owner, const QString& folder, const QString& proposed) {
        QFileDialog d(owner, QStringLiteral("选择文件"), folder, QStringLiteral("Exchange files (*.db)"));
        d.setOption(QFileDialog::DontUseNativeDialog);
        d.setDefaultSuffix(QStringLiteral("db"));
        d.selectFile(proposed);
        return d.exec() == QDialog::Accepted && !d.selectedFiles().isEmpty() ? d.selectedFiles().first() : QString();
    };

TFormZT_JK::TFormZT_JK(QWidget* owner, TFormDM& dm)
    : TChildForm(owner, QStringLiteral("FormZT_JK"), QStringLiteral("帐套数据接口")),
      SQL_TB_ZB(dm.MainConnection),
      SQL_BM_BM(dm.MainConnection),
      dm_(dm)
{
    auto* top = new QHBoxLayout(this);

    // The table list.
    auto* left = new QVBoxLayout;
    auto* captionRow = new QHBoxLayout;
    PanelCaption = new QLabel(this);
    CheckBox1 = new QCheckBox(QStringLiteral("选中"), this);
    captionRow->addWidget(PanelCaption, 1);
    captionRow->addWidget(CheckBox1);
    left->addLayout(captionRow);
    DBGridEh1 = new DataGrid(this);
    left->addWidget(DBGridEh1, 1);
    top->addLayout(left, 2);

    PageControl1 = new QTabWidget(this);
    PageControl1->setStyleSheet(QStringLiteral("QTabBar::tab { height: 30px; }"));
    top->addWidget(PageControl1, 3);
    QPushButton* browse[4] = {};

    {  // 0: the head office receives its stores' files
        auto* page = new QWidget(PageControl1);
        auto* box = new QVBoxLayout(page);
        DBGridEh2 = new DataGrid(page);
        box->addWidget(DBGridEh2, 2);
        auto* row = new QHBoxLayout;
        CheckBox_ALL = new QCheckBox(QStringLiteral("全选(门店)"), page);
        CheckBox_wldw_import = new QCheckBox(QStringLiteral("同时接收新增往来单位(会员)"), page);
        BitBtn11 = button(QStringLiteral("接收[&R]"), page);
        row->addWidget(CheckBox_ALL);
        row->addWidget(CheckBox_wldw_import);
        row->addStretch();
        row->addWidget(BitBtn11);
        box->addLayout(row);
        Memo[0] = logMemo(QStringLiteral("接收信息："), box, page);
        PageControl1->addTab(page, QStringLiteral("1.总店接收门店业务数据"));
    }
    {  // 1: the head office exports base data
        auto* page = new QWidget(PageControl1);
        auto* box = new QVBoxLayout(page);
        box->addLayout(fileRow(QStringLiteral("导出数据文件："), Edit2, browse[1], page));
        auto* row = new QHBoxLayout;
        CheckBox_cxd_export = new QCheckBox(QStringLiteral("同时导出促销单"), page);
        BitBtn21 = button(QStringLiteral("导出[&O]"), page);
        row->addWidget(CheckBox_cxd_export);
        row->addStretch();
        row->addWidget(BitBtn21);
        box->addLayout(row);
        Memo[1] = logMemo(QStringLiteral("导出信息："), box, page);
        PageControl1->addTab(page, QStringLiteral("2.总店导出基础数据"));
    }
    {  // 2: a store exports its business data
        auto* page = new QWidget(PageControl1);
        auto* box = new QVBoxLayout(page);
        auto* dates = new QHBoxLayout;
        DateFrom = new QDateEdit(page);
        DateTo = new QDateEdit(page);
        for (QDateEdit* d : {DateFrom, DateTo}) {
            d->setCalendarPopup(true);
            d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        }
        dates->addWidget(new QLabel(QStringLiteral("业务日期范围："), page));
        dates->addWidget(DateFrom);
        dates->addWidget(new QLabel(QStringLiteral("至"), page));
        dates->addWidget(DateTo);
        dates->addStretch();
        box->addLayout(dates);
        box->addLayout(fileRow(QStringLiteral("导出数据文件："), Edit3, browse[2], page));
        auto* row = new QHBoxLayout;
        CheckBox_wldw_export = new QCheckBox(QStringLiteral("同时导出或上传新增往来单位(会员)"), page);
        BitBtn31 = button(QStringLiteral("导出[&O]"), page);
        BitBtn32 = button(QStringLiteral("自动上传[&A]"), page);
        btSetup3 = button(QStringLiteral("总店数据库配置[&S]"), page);
        row->addWidget(CheckBox_wldw_export);
        row->addStretch();
        row->addWidget(BitBtn31);
        row->addWidget(BitBtn32);
        row->addWidget(btSetup3);
        box->addLayout(row);
        Memo[2] = logMemo(QStringLiteral("导出信息："), box, page);
        PageControl1->addTab(page, QStringLiteral("1.门店导出业务数据"));
    }
    {  // 3: a store receives base data
        auto* page = new QWidget(PageControl1);
        auto* box = new QVBoxLayout(page);
        box->addLayout(fileRow(QStringLiteral("接收数据文件："), Edit4, browse[3], page));
        auto* row = new QHBoxLayout;
        CheckBox_cxd_import = new QCheckBox(QStringLiteral("同时接收或自动下载促销单"), page);
        BitBtn41 = button(QStringLiteral("接收[&I]"), page);
        BitBtn42 = button(QStringLiteral("自动下载[&A]"), page);
        btSetup4 = button(QStringLiteral("总店数据库配置[&S]"), page);
        row->addWidget(CheckBox_cxd_import);
        row->addStretch();
        row->addWidget(BitBtn41);
        row->addWidget(BitBtn42);
        row->addWidget(btSetup4);
        box->addLayout(row);
        Memo[3] = logMemo(QStringLiteral("接收信息："), box, page);
        PageControl1->addTab(page, QStringLiteral("2.门店接收总店基础数据"));
    }

    // FormCreate: the dates, the boxes, the files.
    DateFrom->setDate(dm_.SessionDate);
    DateTo->setDate(dm_.SessionDate);
    IniFile& ini = *dm_.IniDefault;
    CheckBox_wldw_import->setChecked(ini.ReadBool(kSection, QStringLiteral("wldw_import"), true));
    CheckBox_wldw_export->setChecked(ini.ReadBool(kSection, QStringLiteral("wldw_export"), true));
    CheckBox_cxd_import->setChecked(ini.ReadBool(kSection, QStringLiteral("cxd_import"), true));
    CheckBox_cxd_export->setChecked(ini.ReadBool(kSection, QStringLiteral("cxd_export"), true));
    const auto file = [&](const QString& key, const QString& fallback) {
        const QString v = ini.ReadString(kSection, key, QString());
        return v.isEmpty() ? fallback : v;
    };
    Edit2->setText(file(QStringLiteral("File2"), programFile(kBaseFile)));
    Edit3->setText(file(QStringLiteral("File3"), programFile(businessFileName())));
    Edit4->setText(file(QStringLiteral("File4"), programFile(kBaseFile)));

    // The tabs of the set's side; the stored tab kept within them.
    const bool headOffice = dm_.AccountSetKind == 0;
    int index = ini.ReadInteger(kSection, QStringLiteral("ActivePageIndex"), 0);
    if (headOffice && (index > HeadExport || index < 0))
        index = HeadReceive;
    if (!headOffice && (index < StoreExport || index > StoreReceive))
        index = StoreExport;
    for (int t = 0; t < 4; ++t)
        PageControl1->setTabVisible(t, headOffice == (t <= HeadExport));
    PageControl1->setCurrentIndex(index);

    tablesModel_ = std::make_unique<RowSetModel>(SQL_TB_ZB);
    DBGridEh1->setModel(tablesModel_.get());
    PageControl1Change();

    // The stores, in memory: the choice and the indented names are never written.
    SQL_BM_BM.Open(QStringLiteral("select XZ, BM, MC, CC, DataFile from BM_BM order by BM"), {}, db::Name("BM_BM"), {QStringLiteral("BM")});
    for (int r = 0; r < SQL_BM_BM.count(); ++r) {
        SQL_BM_BM.SetStoredValue(r, QStringLiteral("XZ"), QStringLiteral("F"));
        const int level = qMax(0, SQL_BM_BM.value(r, QStringLiteral("CC")).toInt());
        SQL_BM_BM.SetStoredValue(r, QStringLiteral("MC"), QString(4 * level, u' ') + SQL_BM_BM.value(r, QStringLiteral("MC")).toString());
    }
    storesModel_ = std::make_unique<RowSetModel>(SQL_BM_BM);
    storesModel_->setCheckColumn(SQL_BM_BM.columnIndex(QStringLiteral("XZ")), true);
    DBGridEh2->setModel(storesModel_.get());
    for (GridColumn& c : DBGridEh2->columns()) {
        const QString f = c.field.toUpper();
        c.visible = f != QLatin1String("CC");
        c.readOnly = f == QLatin1String("BM") || f == QLatin1String("MC");
        if (f == QLatin1String("XZ"))
            c.title = QStringLiteral("选择");
        else if (f == QLatin1String("BM"))
            c.title = QStringLiteral("编码");
        else if (f == QLatin1String("MC"))
            c.title = QStringLiteral("门店名称"), c.width = 200;
        else if (f == QLatin1String("DATAFILE"))
            c.title = QStringLiteral("门店上传数据文件"), c.ellipsis = true, c.width = 250, c.maxLength = 250;
    }
    DBGridEh2->applyColumns();
    // A store's file ticks it; an emptied one unticks it.
    storesModel_->beforeEdit = [this](int row, int column, const QVariant& value) {
        if (column == SQL_BM_BM.columnIndex(QStringLiteral("DataFile")))
            SQL_BM_BM.SetStoredValue(row, QStringLiteral("XZ"), value.toString().isEmpty() ? QStringLiteral("F") : QStringLiteral("T"));
        return true;
    };

    // Tab leaves the lists for the next control (Enter still walks a row's cells).
    DBGridEh1->view()->setTabKeyNavigation(false);
    DBGridEh2->view()->setTabKeyNavigation(false);
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { PageControl1Change(); });
    connect(CheckBox1, &QCheckBox::clicked, this, [this] { CheckBox1Click(); });
    connect(CheckBox_ALL, &QCheckBox::clicked, this, [this] { CheckBox_ALLClick(); });
    connect(DBGridEh2, &DataGrid::ellipsisClicked, this, [this](int row, const QString&) { DataFileEllipsis(row); });
    connect(tablesModel_.get(), &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& from) {
        if (!filling_)
            writeTick(from.row());
    });
    for (int t = 1; t <= 3; ++t)
        connect(browse[t], &QPushButton::clicked, this, [this, t] { Image2Click(t); });
    connect(btSetup3, &QPushButton::clicked, this, [this] { btSetup3Click(); });
    connect(btSetup4, &QPushButton::clicked, this, [this] { btSetup3Click(); });
    connect(BitBtn11, &QPushButton::clicked, this, [this] { BitBtn11Click(); });
    connect(BitBtn32, &QPushButton::clicked, this, [this] { BitBtn32Click(); });
    connect(BitBtn21, &QPushButton::clicked, this, [this] { BitBtn21Click(); });
    connect(BitBtn31, &QPushButton::clicked, this, [this] { BitBtn31Click(); });
    connect(BitBtn41, &QPushButton::clicked, this, [this] { BitBtn41Click(); });
    connect(BitBtn42, &QPushButton::clicked, this, [this] { BitBtn42Click(); });
}

TFormZT_JK::~TFormZT_JK() = default;

QString TFormZT_JK::programFile(const QString& name) const
{
    return QDir(dm_.ProgramFolder).filePath(QStringLiteral("Backup/") + name);
}

QString TFormZT_JK::businessFileName() const { return QStringLiteral("BusinessData") + dm_.OperatorDept + QStringLiteral(".db"); }

QString TFormZT_JK::exchangeKey() const
{
    return ReadSecretKey(*dm_.IniDefault, QString::fromLatin1(exchange::kKeySection), QString::fromLatin1(exchange::kKeyName));
}

void TFormZT_JK::PageControl1Change()
{
    const int tab = PageControl1->currentIndex();
    PanelCaption->setText(QStringLiteral("<<") + PageControl1->tabText(tab) + QStringLiteral(">>功能相关表："));
    const bool business = tab == HeadReceive || tab == StoreExport;
    filling_ = true;
    SQL_TB_ZB.Open(QStringLiteral("select ID, TableName, DisplayName, IsExecute, IsType, UpDownFlag, BillName from GG_TB_ZB where ") +
                       (business ? QStringLiteral("length(UpDownFlag)>0 and IsType=:a") : QStringLiteral("(IsType=:a or IsType=:b)")) +
                       QStringLiteral(" order by ID"),
                   business ? QList<QPair<QString, QVariant>>{{QStringLiteral("a"), QStringLiteral("2")}}
                            : QList<QPair<QString, QVariant>>{{QStringLiteral("a"), QStringLiteral("1")}, {QStringLiteral("b"), QStringLiteral("3")}},
                   db::Name("GG_TB_ZB"), {QStringLiteral("TableName")});
    for (int r = SQL_TB_ZB.count() - 1; r >= 0; --r) {
        if (SQL_TB_ZB.value(r, QStringLiteral("IsExecute")).toString().isEmpty())
            SQL_TB_ZB.setValue(r, QStringLiteral("IsExecute"), QStringLiteral("F"));
        const QString bill = SQL_TB_ZB.value(r, QStringLiteral("BillName")).toString();
        if (!bill.isEmpty())
            SQL_TB_ZB.setValue(r, QStringLiteral("DisplayName"), bill);
    }
    writeList();
    tablesModel_->refresh();
    // The grid took its columns when the set had none yet: take them again from the opened set.
    if (DBGridEh1->columns().size() != SQL_TB_ZB.columns().size())
        DBGridEh1->setModel(tablesModel_.get());
    tablesModel_->setCheckColumn(SQL_TB_ZB.columnIndex(QStringLiteral("IsExecute")), true);
    for (GridColumn& c : DBGridEh1->columns()) {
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
    const QSignalBlocker quiet(CheckBox1);
    CheckBox1->setChecked(true);
}

void TFormZT_JK::writeList()
{
    // A set that refuses the write is told, never thrown out of the window (or its constructor).
    try {
        SQL_TB_ZB.ApplyUpdates();
    } catch (const db::DbError& e) {
        MsgBoxWithReason(this, QStringLiteral("保存失败！"), e.message(), kNotice, mb::IconWarning);
    }
}

void TFormZT_JK::writeTick(int row)
{
    if (row >= 0 && row < SQL_TB_ZB.count() && SQL_TB_ZB.HasPendingUpdates())
        writeList();
}

void TFormZT_JK::tick(bool on)
{
    filling_ = true;
    for (int r = SQL_TB_ZB.count() - 1; r >= 0; --r)
        SQL_TB_ZB.setValue(r, QStringLiteral("IsExecute"), on ? QStringLiteral("T") : QStringLiteral("F"));
    writeList();
    tablesModel_->refresh();
    filling_ = false;
}

void TFormZT_JK::CheckBox1Click() { tick(CheckBox1->isChecked()); }

void TFormZT_JK::CheckBox_ALLClick()
{
    const QString v = CheckBox_ALL->isChecked() ? QStringLiteral("T") : QStringLiteral("F");
    for (int r = SQL_BM_BM.count() - 1; r >= 0; --r)
        SQL_BM_BM.SetStoredValue(r, QStringLiteral("XZ"), v);
    storesModel_->refresh();
}

void TFormZT_JK::Image2Click(int tab)
{
    QLineEdit* edit = tab == 1 ? Edit2 : tab == 2 ? Edit3 : Edit4;
    const QString chosen = ChooseFile(this, programFile(QString()), tab == 2 ? businessFileName() : kBaseFile);
    if (!chosen.isEmpty())
        edit->setText(chosen);
}

void TFormZT_JK::DataFileEllipsis(int row)
{
    if (row < 0 || row >= SQL_BM_BM.count())
        return;
    const QString chosen = ChooseFile(this, programFile(QString()), businessFileName());
    if (chosen.isEmpty())
        return;
    SQL_BM_BM.setValue(row, QStringLiteral("DataFile"), chosen);
    SQL_BM_BM.SetStoredValue(row, QStringLiteral("XZ"), QStringLiteral("T"));
    storesModel_->refresh();
}

void TFormZT_JK::btSetup3Click()
{
    TFormZT_JK_Database d(this, dm_);
    d.exec();
}

bool TFormZT_JK::ConnectHeadOffice()
{
    std::optional<exchange::Problem> p;
    {
        WaitCursor wait;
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

void TFormZT_JK::report(int tab, const exchange::Outcome& out, const QString& success)
{
    Memo[tab]->setPlainText(out.log.join(u'\n'));
    if (out.stop) {
        const bool warn = out.stop->text != QStringLiteral("数据库链接失败！");
        MsgBoxWithReason(this, out.stop->text, out.stop->reason, kNotice, warn ? mb::IconWarning : mb::Ok);
        return;
    }
    // One closing box: what failed, with the promotions' reason when they were among it.
    if (!out.failed.isEmpty()) {
        const QString text = QStringLiteral("以下数据没有完成：") + out.failed.join(QStringLiteral("、"));
        if (out.promotions)
            MsgBoxWithReason(this, text, out.promotions->reason, kNotice, mb::IconWarning);
        else
            MsgBox(this, text, kNotice, mb::IconWarning);
        return;
    }
    MsgBox(this, success, kNotice, mb::Ok);
}

namespace {
// The export file's name and folder checked as the Part's two messages say; false after a message.
bool exportFileReady(QWidget* owner, const QString& name)
{
    if (name.trimmed().isEmpty()) {
        MsgBox(owner, QStringLiteral("[导出数据文件]还没有填写！"), kNotice, mb::IconWarning);
        return false;
    }
    const QString folder = QFileInfo(name).absolutePath();
    if (!QFileInfo(folder).isDir()) {
        MsgBox(owner, QStringLiteral("导出数据文件位置[") + QDir::toNativeSeparators(folder) + QStringLiteral("]不存在。请重新设置！"), kNotice,
               mb::IconWarning);
        return false;
    }
    return true;
}
}  // namespace

void TFormZT_JK::BitBtn21Click()
{
    if (!exportFileReady(this, Edit2->text()))
        return;
    Memo[HeadExport]->clear();
    exchange::Outcome out;
    {
        WaitCursor wait;
        out = exchange::ExportBaseData(dm_.MainConnection, Edit2->text().trimmed(),
                                       exchange::TickedTables(dm_.MainConnection, exchange::TableList::Base),
                                       CheckBox_cxd_export->isChecked() ? std::optional(exchange::DayRange::PromotionsOf(dm_.SessionDate))
                                                                        : std::nullopt,
                                       {dm_.OperatorDept, exchangeKey()});
    }
    report(HeadExport, out, QStringLiteral("导出成功！"));
}

void TFormZT_JK::BitBtn41Click()
{
    const QString name = Edit4->text().trimmed();
    if (name.isEmpty()) {
        MsgBox(this, QStringLiteral("[接收数据文件]还没有填写！"), kNotice, mb::IconWarning);
        return;
    }
    if (!QFileInfo(name).isFile()) {
        MsgBox(this, QStringLiteral("[接收数据文件]不存在。请重新设置！"), kNotice, mb::IconWarning);
        return;
    }
    Memo[StoreReceive]->clear();
    exchange::Outcome out;
    {
        WaitCursor wait;
        out = exchange::ReceiveBaseData(dm_.MainConnection, name, exchange::TickedTables(dm_.MainConnection, exchange::TableList::Base),
                                        CheckBox_cxd_import->isChecked(), exchangeKey());
    }
    report(StoreReceive, out, QStringLiteral("接收成功！"));
    Q_EMIT dm_.TableChanged(QString());
}

void TFormZT_JK::BitBtn42Click()
{
    Memo[StoreReceive]->clear();
    if (ConnectHeadOffice())
        return;
    exchange::Outcome out;
    {
        WaitCursor wait;
        out = exchange::DownloadBaseData(dm_.MainConnection, Con_DB, exchange::TickedTables(dm_.MainConnection, exchange::TableList::Base),
                                         CheckBox_cxd_import->isChecked() ? std::optional(exchange::DayRange::PromotionsOf(dm_.SessionDate))
                                                                          : std::nullopt,
                                         exchange::DepartmentScope::Of(dm_));
        Con_DB.close();
    }
    report(StoreReceive, out, QStringLiteral("自动下载成功！"));
    Q_EMIT dm_.TableChanged(QString());
}

void TFormZT_JK::BitBtn31Click()
{
    Memo[StoreExport]->clear();
    if (!exportFileReady(this, Edit3->text()))
        return;
    exchange::Outcome out;
    {
        WaitCursor wait;
        const double share = dm_.IniDefault->ReadFloat(kSection, QStringLiteral("BL"), 1.0);
        out = exchange::ExportBusinessData(dm_.MainConnection, Edit3->text().trimmed(),
                                           exchange::TickedTables(dm_.MainConnection, exchange::TableList::Business),
                                           {DateFrom->date(), DateTo->date()}, CheckBox_wldw_export->isChecked(), share,
                                           {dm_.OperatorDept, exchangeKey()});
    }
    report(StoreExport, out, QStringLiteral("导出成功！"));
}

namespace {
exchange::MergeSettings mergeSettings(const TFormDM& dm)
{
    return {dm.Settings.PriceDecimals, dm.Settings.PointsDecimals, dm.SessionDate};
}
}  // namespace

void TFormZT_JK::BitBtn11Click()
{
    DBGridEh2->commitEdit();
    Memo[HeadReceive]->clear();
    QList<exchange::StoreFile> stores;
    for (int r = 0; r < SQL_BM_BM.count(); ++r)
        if (exchange::IsTicked(SQL_BM_BM.value(r, QStringLiteral("XZ")).toString()))
            stores << exchange::StoreFile{SQL_BM_BM.value(r, QStringLiteral("BM")).toString(), SQL_BM_BM.value(r, QStringLiteral("MC")).toString(),
                                          SQL_BM_BM.value(r, QStringLiteral("DataFile")).toString()};
    exchange::Outcome out;
    {
        WaitCursor wait;
        out = exchange::ReceiveStoreData(dm_.MainConnection, stores, exchange::TickedTables(dm_.MainConnection, exchange::TableList::Business),
                                         CheckBox_wldw_import->isChecked(), exchangeKey(), mergeSettings(dm_));
    }
    report(HeadReceive, out, QStringLiteral("接收成功！"));
    Q_EMIT dm_.TableChanged(QString());
}

void TFormZT_JK::BitBtn32Click()
{
    Memo[StoreExport]->clear();
    if (ConnectHeadOffice())
        return;
    exchange::Outcome out;
    {
        WaitCursor wait;
        out = exchange::UploadStoreData(dm_.MainConnection, Con_DB, exchange::TickedTables(dm_.MainConnection, exchange::TableList::Business),
                                        {DateFrom->date(), DateTo->date()}, CheckBox_wldw_export->isChecked(), mergeSettings(dm_));
        Con_DB.close();
    }
    report(StoreExport, out, QStringLiteral("自动上传成功！"));
}

void TFormZT_JK::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    if (EnterToNextControl(this, focusWidget(), event->key(), dm_.HotKeyCommand))
        return;
    TChildForm::keyPressEvent(event);
}

void TFormZT_JK::closeEvent(QCloseEvent* event)
{
    DBGridEh2->commitEdit();
    IniFile& ini = *dm_.IniDefault;
    ini.WriteString(kSection, QStringLiteral("File2"), Edit2->text());
    ini.WriteString(kSection, QStringLiteral("File3"), Edit3->text());
    ini.WriteString(kSection, QStringLiteral("File4"), Edit4->text());
    ini.WriteBool(kSection, QStringLiteral("wldw_import"), CheckBox_wldw_import->isChecked());
    ini.WriteBool(kSection, QStringLiteral("wldw_export"), CheckBox_wldw_export->isChecked());
    ini.WriteBool(kSection, QStringLiteral("cxd_import"), CheckBox_cxd_import->isChecked());
    ini.WriteBool(kSection, QStringLiteral("cxd_export"), CheckBox_cxd_export->isChecked());
    ini.WriteInteger(kSection, QStringLiteral("ActivePageIndex"), PageControl1->currentIndex());
    // Every store's file as it stands, an emptied one too.
    try {
        db::Query q(dm_.MainConnection, QStringLiteral("update BM_BM set DataFile=:f where BM=:b"));
        for (int r = 0; r < SQL_BM_BM.count(); ++r) {
            if (SQL_BM_BM.value(r, QStringLiteral("DataFile")) == SQL_BM_BM.originalValue(r, QStringLiteral("DataFile")))
                continue;
            const QString f = SQL_BM_BM.value(r, QStringLiteral("DataFile")).toString();
            q.bind(QStringLiteral("f"), f.isEmpty() ? QVariant() : QVariant(f)).bind(QStringLiteral("b"), SQL_BM_BM.value(r, QStringLiteral("BM"))).exec();
        }
        if (SQL_TB_ZB.HasPendingUpdates())
            SQL_TB_ZB.ApplyUpdates();
    } catch (const db::DbError& e) {
        MsgBoxWithReason(this, QStringLiteral("保存失败！"), e.message(), kNotice, mb::IconWarning);
    }
    Con_DB.close();
    TChildForm::closeEvent(event);
}

TFormZT_JK_Database::TFormZT_JK_Database(QWidget* owner, TFormDM& dm) : QDialog(owner), dm_(dm)
{
    setObjectName(QStringLiteral("FormZT_JK_Database"));
    setWindowTitle(QStringLiteral("总店数据库服务器(SQLServer)配置"));
    auto* form = new QFormLayout;
    EditServer = new QLineEdit(this);
    EditServer->setPlaceholderText(QStringLiteral("-> 请填服务器名称、IP或ZIvur帐号"));
    EditServer->setToolTip(EditServer->placeholderText());
    EditUser = new QLineEdit(this);
    EditPassword = new QLineEdit(this);
    EditPassword->setEchoMode(QLineEdit::Password);
    EditDbname = new QLineEdit(this);
    form->addRow(QStringLiteral("服务器："), EditServer);
    form->addRow(QStringLiteral("用户名："), EditUser);
    form->addRow(QStringLiteral("密  码："), EditPassword);
    form->addRow(QStringLiteral("数据库："), EditDbname);
    auto* buttons = new QHBoxLayout;
    btSave = button(QStringLiteral("保存[&S]"), this);
    btExit = button(QStringLiteral("退出[&E]"), this);
    buttons->addStretch();
    buttons->addWidget(btSave);
    buttons->addWidget(btExit);
    auto* box = new QVBoxLayout(this);
    box->addLayout(form);
    box->addLayout(buttons);
    const exchange::HeadOfficeSettings s = exchange::ReadHeadOfficeSettings(*dm_.IniDefault);
    EditServer->setText(s.server);
    EditUser->setText(s.user);
    EditPassword->setText(s.password);
    EditDbname->setText(s.dbname);
    connect(btSave, &QPushButton::clicked, this, &TFormZT_JK_Database::SaveClick);
    connect(btExit, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormZT_JK_Database::SaveClick()
{
    try {
        exchange::WriteHeadOfficeSettings(
            *dm_.IniDefault, {EditServer->text(), EditUser->text(), EditPassword->text(), EditDbname->text()});
    } catch (const std::exception& e) {
        MsgBoxWithReason(this, QStringLiteral("保存失败！"), QString::fromLocal8Bit(e.what()), kNotice, mb::IconWarning);
        return;
    }
    MsgBox(this, QStringLiteral("保存成功！"), kNotice, mb::Ok);
}

void TFormZT_JK_Database::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    if (EnterToNextControl(this, focusWidget(), event->key(), dm_.HotKeyCommand))
        return;
    QDialog::keyPressEvent(event);
}
