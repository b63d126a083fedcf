#include "SendSMSForm.h"

#include "SendSMS_ChoiceForm.h"
#include "SmsRecipients.h"
#include "SmsService.h"

#include "base/IniFile.h"
#include "base/Prompter.h"
#include "db/Db.h"
#include "lists/ListPaging.h"
#include "session/DMForm.h"
#include "session/Rights.h"
#include "ui/BLL_2.h"
#include "ui/DataGrid.h"
#include "ui/HotKeys.h"
#include "ui/WaitCursor.h"
#include "ui/WindowRegistry.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QTableView>
#include <QTimeEdit>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString kSection = QStringLiteral("FormSendSMS");
const QString kTick = QStringLiteral("XZ_FLAG");

QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

QToolButton* toolButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(caption);
    return b;
}

QAction* action(QToolBar* bar, const char* name, const QString& caption)
{
    QAction* a = bar->addAction(caption);
    a->setObjectName(QLatin1String(name));
    return a;
}

QString nodeData(int kind, const QString& code) { return QString::number(kind) + u'.' + code; }

}  // namespace

TFormSendSMS::TFormSendSMS(QWidget* owner, TFormDM& dm)
    : TChildForm(owner, QStringLiteral("FormSendSMS"), QStringLiteral("短信群发")), dm_(dm), rows_(dm.MainConnection)
{
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    btOption = action(ToolBar1, "btOption", QStringLiteral("帐户设置[&S]"));
    btSentCount = action(ToolBar1, "btSentCount", QStringLiteral("已发短信[&A]"));
    btBalance = action(ToolBar1, "btBalance", QStringLiteral("短信余量[&C]"));
    btPassword = action(ToolBar1, "btPassword", QStringLiteral("修改密码[&M]"));
    btExit = action(ToolBar1, "btExit", QStringLiteral("退出[&E]"));

    tv1 = new QTreeWidget(this);
    tv1->setObjectName(QStringLiteral("tv1"));
    tv1->setHeaderHidden(true);

    // The filter bar.
    Label_Title = new QLabel(this);
    Label_Title->setObjectName(QStringLiteral("Label_Title"));
    Combo_Field = new QComboBox(this);
    Combo_Field->setObjectName(QStringLiteral("Combo_Field"));
    FillPartnerSearchFields(Combo_Field, 2);
    Edit_Filter = new QLineEdit(this);
    Edit_Filter->setObjectName(QStringLiteral("Edit_Filter"));
    auto* filter = new QGridLayout;
    filter->addWidget(new QLabel(QStringLiteral("过滤(F1)："), this), 0, 0);
    filter->addWidget(Combo_Field, 0, 1);
    filter->addWidget(Edit_Filter, 0, 2, 1, 2);
    const char* const operators[] = {"等于", "大于", "小于"};
    for (int i = 0; i < 3; ++i) {
        Combo_Value[i] = new QComboBox(this);
        Combo_Value[i]->setObjectName(QStringLiteral("Combo_Value%1").arg(i + 1));
        Combo_Value[i]->addItems(sms::ValueFieldCaptions());
        Edit_Value[i] = new QLineEdit(this);
        Edit_Value[i]->setObjectName(QStringLiteral("Edit_Value%1").arg(i + 1));
        filter->addWidget(Combo_Value[i], i + 1, 1);
        filter->addWidget(new QLabel(QString::fromUtf8(operators[i]), this), i + 1, 2);
        filter->addWidget(Edit_Value[i], i + 1, 3);
    }
    btRetrieve = button(this, "btRetrieve", QStringLiteral("汇总"));
    btSelectAll = button(this, "btSelectAll", QStringLiteral("全选"));
    btUnselectAll = button(this, "btUnselectAll", QStringLiteral("全撤"));
    btAddMobiles = button(this, "btAddMobiles", QStringLiteral("添加电话到[接收短信号码列表]中"));
    auto* acts = new QHBoxLayout;
    for (QPushButton* b : {btRetrieve, btSelectAll, btUnselectAll, btAddMobiles})
        acts->addWidget(b);
    acts->addStretch(1);

    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    btFirst = toolButton(this, "btFirst", QStringLiteral("|<"));
    btPrior = toolButton(this, "btPrior", QStringLiteral("<"));
    btNext = toolButton(this, "btNext", QStringLiteral(">"));
    btLast = toolButton(this, "btLast", QStringLiteral(">|"));
    Label_Pager = new QLabel(this);
    Label_Pager->setObjectName(QStringLiteral("Label_Pager"));
    Edit_PageSize = new QLineEdit(this);
    Edit_PageSize->setObjectName(QStringLiteral("Edit_PageSize"));
    Edit_PageSize->setMaximumWidth(60);
    auto* pager = new QHBoxLayout;
    for (QToolButton* b : {btFirst, btPrior, btNext, btLast})
        pager->addWidget(b);
    pager->addWidget(Label_Pager, 1);
    pager->addWidget(new QLabel(QStringLiteral("每页显示行数："), this));
    pager->addWidget(Edit_PageSize);

    // The receivers.
    GroupBox_Receivers = new QGroupBox(QStringLiteral("接收短信号码列表"), this);
    GroupBox_Receivers->setObjectName(QStringLiteral("GroupBox_Receivers"));
    lbMobiles = new QListWidget(GroupBox_Receivers);
    lbMobiles->setObjectName(QStringLiteral("lbMobiles"));
    Edit_Mobile = new QLineEdit(GroupBox_Receivers);
    Edit_Mobile->setObjectName(QStringLiteral("Edit_Mobile"));
    btAddMobile = button(GroupBox_Receivers, "btAddMobile", QStringLiteral("添加"));
    btDelMobile = button(GroupBox_Receivers, "btDelMobile", QStringLiteral("删除"));
    btClearMobiles = button(GroupBox_Receivers, "btClearMobiles", QStringLiteral("清空"));
    auto* rl = new QVBoxLayout(GroupBox_Receivers);
    rl->addWidget(lbMobiles, 1);
    rl->addWidget(Edit_Mobile);
    auto* rb = new QHBoxLayout;
    for (QPushButton* b : {btAddMobile, btDelMobile, btClearMobiles})
        rb->addWidget(b);
    rl->addLayout(rb);

    // The composer.
    auto* composer = new QGroupBox(QStringLiteral("短信内容"), this);
    composer->setObjectName(QStringLiteral("GroupBox_Content"));
    Memo_Content = new QPlainTextEdit(composer);
    Memo_Content->setObjectName(QStringLiteral("Memo_Content"));
    Memo_Content->setContextMenuPolicy(Qt::CustomContextMenu);
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    const char* const inserts[] = {"插入公司名称", "插入公司地址", "插入公司电话"};
    for (int i = 0; i < 3; ++i)
        connect(PopupMenu1->addAction(QString::fromUtf8(inserts[i])), &QAction::triggered, this, [this, i] { InsertCompany(i); });
    btSend = button(composer, "btSend", QStringLiteral("发送短信[&S]"));
    btChoose = button(composer, "btChoose", QStringLiteral("选择短语"));
    btSavePhrase = button(composer, "btSavePhrase", QStringLiteral("保存短语"));
    btClear = button(composer, "btClear", QStringLiteral("清空内容"));
    btCheck = button(composer, "btCheck", QStringLiteral("内容检查"));
    cbTimed = new QCheckBox(QStringLiteral("定时发送："), composer);
    cbTimed->setObjectName(QStringLiteral("cbTimed"));
    const QDateTime now = QDateTime::currentDateTime();
    DateTimePicker_Date = new QDateEdit(now.date(), composer);
    DateTimePicker_Date->setObjectName(QStringLiteral("DateTimePicker_Date"));
    DateTimePicker_Date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    DateTimePicker_Date->setCalendarPopup(true);
    DateTimePicker_Time = new QTimeEdit(now.time(), composer);
    DateTimePicker_Time->setObjectName(QStringLiteral("DateTimePicker_Time"));
    DateTimePicker_Time->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    auto* cl = new QVBoxLayout(composer);
    cl->addWidget(Memo_Content, 1);
    auto* timed = new QHBoxLayout;
    timed->addWidget(cbTimed);
    timed->addWidget(DateTimePicker_Date);
    timed->addWidget(DateTimePicker_Time);
    timed->addStretch(1);
    cl->addLayout(timed);
    auto* cb = new QHBoxLayout;
    for (QPushButton* b : {btSend, btChoose, btSavePhrase, btClear, btCheck})
        cb->addWidget(b);
    cl->addLayout(cb);

    auto* list = new QWidget(this);
    auto* ll = new QVBoxLayout(list);
    ll->setContentsMargins(0, 0, 0, 0);
    ll->addWidget(Label_Title);
    ll->addLayout(filter);
    ll->addLayout(acts);
    ll->addWidget(DBGridEh1, 1);
    ll->addLayout(pager);
    auto* side = new QWidget(this);
    auto* sl = new QVBoxLayout(side);
    sl->setContentsMargins(0, 0, 0, 0);
    sl->addWidget(GroupBox_Receivers, 1);
    sl->addWidget(composer, 1);
    auto* split = new QSplitter(this);
    split->addWidget(tv1);
    split->addWidget(list);
    split->addWidget(side);
    split->setStretchFactor(1, 3);
    split->setStretchFactor(2, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ToolBar1);
    layout->addWidget(split, 1);
    mnemonics()->addToolBar(ToolBar1);

    pageSize_ = dm_.IniDefault ? dm_.IniDefault->ReadInteger(kSection, QStringLiteral("PageSize"), 0) : 0;
    if (dm_.Settings.ForcePage && (pageSize_ == 0 || pageSize_ > dm_.Settings.PageSize7))
        pageSize_ = dm_.Settings.PageSize7;
    Edit_PageSize->setText(QString::number(pageSize_));
    seeSuppliers_ = !CheckOtherRight(dm_, nullptr, QStringLiteral("SEE_GHS"));
    seeMembers_ = !CheckOtherRight(dm_, nullptr, QStringLiteral("HY_SEE"));

    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(f1, &QShortcut::activated, this, [this] { Edit_Filter->setFocus(); });
    connect(tv1, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) { tv1Change(current); });
    connect(Edit_Filter, &QLineEdit::textChanged, this, [this] {
        if (!loading_)
            LoadPage(1);
    });
    connect(Combo_Field, &QComboBox::currentIndexChanged, this, [this] { searchFieldChanged(); });
    connect(Edit_PageSize, &QLineEdit::editingFinished, this, [this] { pageSizeChanged(); });
    connect(btFirst, &QToolButton::clicked, this, [this] { LoadPage(1); });
    connect(btPrior, &QToolButton::clicked, this, [this] { LoadPage(pageNo_ - 1); });
    connect(btNext, &QToolButton::clicked, this, [this] { LoadPage(pageNo_ + 1); });
    connect(btLast, &QToolButton::clicked, this, [this] { LoadPage(pageCount_); });
    connect(btRetrieve, &QPushButton::clicked, this, &TFormSendSMS::btRetrieveClick);
    connect(btSelectAll, &QPushButton::clicked, this, [this] { SelectAll(true); });
    connect(btUnselectAll, &QPushButton::clicked, this, [this] { SelectAll(false); });
    connect(btAddMobiles, &QPushButton::clicked, this, &TFormSendSMS::btAddMobilesClick);
    connect(btAddMobile, &QPushButton::clicked, this, &TFormSendSMS::btAddMobileClick);
    connect(btDelMobile, &QPushButton::clicked, this, &TFormSendSMS::btDelMobileClick);
    connect(btClearMobiles, &QPushButton::clicked, this, &TFormSendSMS::btClearMobilesClick);
    connect(Memo_Content, &QPlainTextEdit::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->exec(Memo_Content->mapToGlobal(at)); });
    connect(btSend, &QPushButton::clicked, this, &TFormSendSMS::btSendClick);
    connect(btChoose, &QPushButton::clicked, this, &TFormSendSMS::btChooseClick);
    connect(btSavePhrase, &QPushButton::clicked, this, &TFormSendSMS::btSavePhraseClick);
    connect(btClear, &QPushButton::clicked, this, [this] { Memo_Content->clear(); });
    connect(btCheck, &QPushButton::clicked, this, &TFormSendSMS::btCheckClick);
    connect(btOption, &QAction::triggered, this, [] { sms::ShowSMSOption(); });
    connect(btSentCount, &QAction::triggered, this, [] { sms::QuerySMSSentCount(); });
    connect(btBalance, &QAction::triggered, this, [] { sms::QuerySMSBalance(); });
    connect(btPassword, &QAction::triggered, this, [] { sms::ChangeSMSPassword(); });
    connect(btExit, &QAction::triggered, this, &QWidget::close);

    buildTree();
    sms::LoadSMSSettings(0);
}

TFormSendSMS::~TFormSendSMS() = default;

void TFormSendSMS::buildTree()
{
    db::Connection& c = dm_.MainConnection;
    const int ahead = sms::BirthdayAheadDays(
        dm_.IniDefault ? dm_.IniDefault->ReadString(QStringLiteral("Public"), QStringLiteral("Birthdy_Alert_Days"), QStringLiteral("0"))
                       : QStringLiteral("0"));
    loading_ = true;
    tv1->clear();
    for (int kind = 1; kind <= 7; ++kind) {
        QString caption = sms::GroupCaption(kind);
        if (kind == sms::Birthdays)
            caption += QStringLiteral("(提前") + QString::number(ahead) + QStringLiteral("天)");
        auto* top = new QTreeWidgetItem(tv1, QStringList{caption});
        top->setData(0, Qt::UserRole, nodeData(kind, QStringLiteral("*")));
        db::Query q(c, kind == sms::Levels
                           ? QStringLiteral("select BM,MC from BM_HYJB where QY_FLAG=:qy order by BM")
                           : QStringLiteral("select BM,MC from BM_DWLB where LX=:lx and FL=:fl and QY_FLAG=:qy order by BM"));
        q.bind(QStringLiteral("qy"), QStringLiteral("T"));
        if (kind != sms::Levels)
            q.bind(QStringLiteral("lx"), sms::GroupPartnerKind(kind)).bind(QStringLiteral("fl"), QStringLiteral("*"));
        q.exec();
        while (q.next()) {
            auto* child = new QTreeWidgetItem(top, QStringList{q.value(1).toString()});
            child->setData(0, Qt::UserRole, nodeData(kind, q.value(0).toString()));
        }
    }
    loading_ = false;
    tv1->setCurrentItem(tv1->topLevelItem(0));
}

void TFormSendSMS::loadSubCategories(QTreeWidgetItem* node)
{
    db::Query q(dm_.MainConnection, QStringLiteral("select BM,MC from BM_DWLB where LX=:lx and FL=:fl and QY_FLAG=:qy order by BM"));
    q.bind(QStringLiteral("lx"), sms::GroupPartnerKind(kind_)).bind(QStringLiteral("fl"), code_).bind(QStringLiteral("qy"), QStringLiteral("T"));
    q.exec();
    while (q.next()) {
        auto* child = new QTreeWidgetItem(node, QStringList{q.value(1).toString()});
        child->setData(0, Qt::UserRole, nodeData(kind_, q.value(0).toString()));
    }
    node->setExpanded(true);
}

void TFormSendSMS::tv1Change(QTreeWidgetItem* current)
{
    if (loading_ || !current)
        return;
    WaitCursor wait;
    rows_.Close();
    open_ = false;
    pageNo_ = 1;
    const QString data = current->data(0, Qt::UserRole).toString();
    const qsizetype dot = data.indexOf(u'.');
    kind_ = data.left(dot).toInt();
    code_ = data.mid(dot + 1);
    nodeText_ = current->parent() ? current->text(0) : QStringLiteral("全部");
    if (current->parent() && kind_ != sms::Levels && current->childCount() == 0)
        loadSubCategories(current);
    if (!sms::GroupAllowed(kind_, seeSuppliers_, seeMembers_)) {
        pageCount_ = recordCount_ = 0;
        showList();
        UpdatePager(btFirst, btPrior, btNext, btLast, Label_Pager, pageSize_, pageNo_, pageCount_, recordCount_);
        return;
    }
    const bool cards = sms::GroupListsCards(kind_);
    if (cards != cards_ || Combo_Field->count() == 0) {
        loading_ = true;
        FillPartnerSearchFields(Combo_Field, cards ? 1 : 2);
        Edit_Filter->clear();
        loading_ = false;
    }
    cards_ = cards;
    const QDate today = dm_.SessionDate.isValid() ? dm_.SessionDate : QDate::currentDate();
    const int ahead = sms::BirthdayAheadDays(
        dm_.IniDefault ? dm_.IniDefault->ReadString(QStringLiteral("Public"), QStringLiteral("Birthdy_Alert_Days"), QStringLiteral("0"))
                       : QStringLiteral("0"));
    group_ = sms::GroupCondition(dm_.MainConnection.dialect(), kind_, code_, today, ahead);
    LoadPage(1);
}

void TFormSendSMS::btRetrieveClick()
{
    QList<sms::ValueRow> rows;
    for (int i = 0; i < 3; ++i)
        rows.append({Combo_Value[i]->currentText(), Edit_Value[i]->text()});
    // Kept as typed: each list builds them for its own tables (the card list names B's columns).
    valueRows_ = rows;
    LoadPage(1);
}

void TFormSendSMS::LoadPage(int pageNo)
{
    if (!sms::GroupAllowed(kind_, seeSuppliers_, seeMembers_))
        return;
    WaitCursor wait;
    pageNo_ = std::max(1, pageNo);
    const SqlFilter search =
        BuildPartnerFilter(dm_.MainConnection.dialect(), Combo_Field->currentText(), Edit_Filter->text(), {}, 0);
    const SqlFilter values = sms::ValueConditions(dm_.MainConnection.dialect(), valueRows_, cards_);
    const SqlFilter where = sms::ListCondition(group_, values, search, cards_);
    if (cards_) {
        sms::OpenCardPage(rows_, where, pageSize_, pageNo_, pageCount_, recordCount_);
    } else {
        OpenPagedQuery(rows_, db::Name("BM_WLDW"), db::Name("BM"), QStringLiteral("*"), where, pageSize_, pageNo_,
                       pageCount_, recordCount_);
        if (pageSize_ == 0 && rows_.count() > 0) {
            recordCount_ = rows_.count();
            pageCount_ = 1;
        }
    }
    if (rows_.columnIndex(kTick) < 0) {
        RowSet::Column tick;
        tick.name = kTick;
        tick.LX = QStringLiteral("varchar");
        tick.KD = 1;
        rows_.AddColumn(tick);
    }
    const int t = rows_.columnIndex(kTick);
    for (int i = 0; i < rows_.count(); ++i)
        rows_.setValue(i, t, QStringLiteral("F"));
    open_ = true;
    showList();
    UpdatePager(btFirst, btPrior, btNext, btLast, Label_Pager, pageSize_, pageNo_, pageCount_, recordCount_);
    Label_Title->setText(QStringLiteral("<< 当前目录：") + sms::GroupCaption(kind_) + QStringLiteral(" -> ") + nodeText_ +
                         (pageSize_ == 0 ? QStringLiteral("(共") + QString::number(recordCount_) + QStringLiteral("条记录)") : QString()) +
                         QStringLiteral(" >>"));
}

void TFormSendSMS::showList()
{
    // The two lists differ in their columns: a model of their own each time.
    auto fresh = std::make_unique<RowSetModel>(rows_);
    DBGridEh1->setModel(fresh.get());
    model_.swap(fresh);
    if (!open_)
        return;
    const struct {
        const char *field, *title;
    } titles[] = {{"XZ_FLAG", "选择"},      {"CARD", "卡号"},     {"BM", "编码"},       {"MC", "名称"},
                  {"XB", "性别"},          {"SR", "生日"},       {"SJ", "手机"},       {"DH", "电话"},
                  {"DZ", "地址"},          {"JWBS", "既往病史"}, {"LJXF", "累计消费"}, {"LJJF", "累计积分"},
                  {"DXJF", "兑现积分"},    {"SYJF", "剩余积分"}, {"DJRQ", "登记日期"}, {"ZJXFRQ", "最近一次消费日期"},
                  {"FKRQ", "发卡日期"},    {"YXQZ", "有效期至"}};
    QList<GridColumn>& columns = DBGridEh1->columns();
    for (GridColumn& c : columns) {
        c.visible = false;
        c.readOnly = true;
    }
    auto* header = DBGridEh1->view()->horizontalHeader();
    int place = 0;
    for (const auto& t : titles) {
        const int i = DBGridEh1->columnOf(QLatin1String(t.field));
        if (i < 0)
            continue;
        columns[i].visible = true;
        columns[i].title = QString::fromUtf8(t.title);
        columns[i].readOnly = columns[i].field != kTick;
        header->moveSection(header->visualIndex(i), place++);
    }
    DBGridEh1->applyColumns();
    model_->setCheckColumn(rows_.columnIndex(kTick), true);
}

void TFormSendSMS::searchFieldChanged()
{
    if (loading_)
        return;
    // Another field starts from an empty text.
    if (Edit_Filter->text().isEmpty())
        LoadPage(1);
    else
        Edit_Filter->clear();
}

void TFormSendSMS::pageSizeChanged()
{
    bool ok = false;
    const int size = Edit_PageSize->text().trimmed().toInt(&ok);
    const int wanted = ok && size > 0 ? size : 0;
    if (wanted == pageSize_)
        return;
    pageSize_ = wanted;
    LoadPage(1);
}

void TFormSendSMS::SelectAll(bool tick)
{
    if (!open_)
        return;
    const int t = rows_.columnIndex(kTick);
    for (int i = 0; i < rows_.count(); ++i)
        rows_.setValue(i, t, tick ? QStringLiteral("T") : QStringLiteral("F"));
    model_->refresh();
}

void TFormSendSMS::updateReceiverCaption()
{
    GroupBox_Receivers->setTitle(QStringLiteral("接收短信号码(") + QString::number(lbMobiles->count()) + QStringLiteral("个)"));
}

void TFormSendSMS::btAddMobilesClick()
{
    if (!open_)
        return;
    lbMobiles->addItems(sms::CollectMobiles(rows_, kTick));
    updateReceiverCaption();
}

void TFormSendSMS::btAddMobileClick()
{
    const QString mobile = Edit_Mobile->text().trimmed();
    if (mobile.isEmpty())
        return;
    const QList<QListWidgetItem*> found = lbMobiles->findItems(mobile, Qt::MatchExactly);
    if (!found.isEmpty()) {
        lbMobiles->setCurrentItem(found.first());
        lbMobiles->setFocus();
        return;
    }
    lbMobiles->addItem(mobile);
    updateReceiverCaption();
}

void TFormSendSMS::btDelMobileClick()
{
    delete lbMobiles->currentItem();
    updateReceiverCaption();
}

void TFormSendSMS::btClearMobilesClick()
{
    lbMobiles->clear();
    updateReceiverCaption();
}

QStringList TFormSendSMS::Receivers() const
{
    QStringList out;
    for (int i = 0; i < lbMobiles->count(); ++i)
        out << lbMobiles->item(i)->text();
    return out;
}

void TFormSendSMS::InsertCompany(int which) { Memo_Content->insertPlainText(sms::CompanyInsert(dm_.MainConnection, which)); }

void TFormSendSMS::btChooseClick()
{
    TFormSendSMS_Choice choice(this, dm_);
    if (choice.exec() == QDialog::Accepted)
        Memo_Content->setPlainText(choice.ChosenText());
}

void TFormSendSMS::btSavePhraseClick()
{
    const QString text = Memo_Content->toPlainText();
    if (text.trimmed().isEmpty()) {
        MsgBox(this, QStringLiteral("请先填写[发送内容]!"), QStringLiteral("提示"), mb::Ok | mb::IconWarning);
        return;
    }
    try {
        sms::SavePhrase(dm_.MainConnection, sms::kOwnPhrases, text, dm_.OperatorName);
    } catch (const db::DbError& e) {
        MsgBoxWithReason(this, QStringLiteral("保存失败！"), e.message(), QStringLiteral("提示"), mb::IconWarning);
        return;
    }
    MsgBox(this, QStringLiteral("保存成功!"), QStringLiteral("提示"), mb::Ok | mb::IconInformation);
}

void TFormSendSMS::btCheckClick() { sms::CheckSMSLength(Memo_Content->toPlainText()); }

void TFormSendSMS::btSendClick()
{
    if (MsgBox(this, QStringLiteral("您确信要发送短信吗?"), QStringLiteral("提示"), mb::YesNo | mb::IconQuestion | mb::DefaultButton2) !=
        mb::IdYes)
        return;
    const QString text = Memo_Content->toPlainText();
    if (text.trimmed().isEmpty()) {
        MsgBox(this, QStringLiteral("请先填写[发送内容]!"), QStringLiteral("提示"), mb::Ok | mb::IconWarning);
        return;
    }
    if (lbMobiles->count() == 0) {
        MsgBox(this, QStringLiteral("请先填写[接收短信号码]!"), QStringLiteral("提示"), mb::Ok | mb::IconWarning);
        return;
    }
    const QString sendTime = cbTimed->isChecked() ? DateTimePicker_Date->date().toString(QStringLiteral("yyyy-MM-dd")) + u' ' +
                                                        DateTimePicker_Time->time().toString(QStringLiteral("hh:mm:ss"))
                                                  : QString();
    sms::SendSmsText(Receivers(), text, sendTime);
}

void TFormSendSMS::closeEvent(QCloseEvent* event)
{
    if (dm_.IniDefault)
        dm_.IniDefault->WriteInteger(kSection, QStringLiteral("PageSize"), pageSize_);
    TChildForm::closeEvent(event);
    if (event->isAccepted()) {
        rows_.Close();
        open_ = false;
    }
}

void RegisterSendSmsWindows()
{
    WindowRegistry::Register(QStringLiteral("TFormSendSMS"), [](QWidget* owner, const QStringList&) -> QWidget* {
        return new TFormSendSMS(owner, *FormDM);
    });
}
