#include "FA_ChangeForm.h"

#include "AssetVouchers.h"
#include "ZW_JzpzShowForm.h"
#include "db/Db.h"
#include "lists/Pickers.h"
#include "session/DMForm.h"
#include "ui/BLL_2.h"
#include "ui/DataGrid.h"
#include "ui/HotKeys.h"
#include "ui/WindowRegistry.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <memory>

using assets::AssetCard;
using assets::CardMode;

namespace {

const QString kCaption = QStringLiteral("提示：");
const QString kTypeWindow = QStringLiteral("TFormFA_Type");

QDateEdit* datePicker(QWidget* parent)
{
    auto* d = new QDateEdit(parent);
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return d;
}

QString numberText(const QVariant& v)
{
    return v.isNull() ? QString() : QString::number(v.toDouble(), 'f', 2);
}

}  // namespace

TFormFA_Change::TFormFA_Change(QWidget* owner, TFormDM& dm, CardMode mode)
    : QDialog(owner), dm_(dm), card_(dm.MainConnection, mode)
{
    setObjectName(QStringLiteral("FormFA_Change"));
    setWindowTitle(QStringLiteral("固定资产") + assets::ModeWord(mode));
    auto* layout = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    layout->addWidget(PageControl1);
    auto* basic = new QWidget(PageControl1);
    auto* depreciation = new QWidget(PageControl1);
    auto* attachments = new QWidget(PageControl1);
    PageControl1->addTab(basic, assets::kPageBasic);
    PageControl1->addTab(depreciation, assets::kPageDepreciation);
    PageControl1->addTab(attachments, assets::kPageAttachments);
    // 保存 first: of the buttons that share Alt+S it is the one the letter presses.
    btSave = new QPushButton(QStringLiteral("保存[&S]"), this);
    btVoucher = new QPushButton(QStringLiteral("记账凭证[&S]"), this);
    btDelete = new QPushButton(QStringLiteral("删除[&S]"), this);
    btExit = new QPushButton(QStringLiteral("退出[&E]"), this);
    buildBasicPage(basic);
    buildDepreciationPage(depreciation);
    buildAttachmentPage(attachments);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (auto* b : {btSave, btVoucher, btDelete, btExit}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    connect(btSave, &QPushButton::clicked, this, [this] { SaveFA(false); });
    connect(btVoucher, &QPushButton::clicked, this, &TFormFA_Change::btVoucherClick);
    connect(btDelete, &QPushButton::clicked, this, &TFormFA_Change::btDeleteClick);
    connect(btExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { updateNavigator(); });
    mnemonics_ = new WindowMnemonics(this);

    // Picked dates stay with the card: every redraw shows them, every save takes them.
    for (QDateEdit* d : {dtInDate, dtUseDate, dtCutDate})
        connect(d, &QDateEdit::dateChanged, this, [this] {
            if (!showing_)
                card_.setDates({dtInDate->date(), dtUseDate->date(), dtCutDate->date()});
        });

    // A list that cannot be read is named; the card opens without it.
    for (void (TFormFA_Change::*load)() : {&TFormFA_Change::loadCategories, &TFormFA_Change::loadDepartments}) {
        try {
            (this->*load)();
        } catch (const db::DbError& e) {
            MsgBox(this, e.message(), kCaption, mb::Ok | mb::IconWarning);
        }
    }
    PageControl1->setCurrentIndex(0);
    gridAttachments->setModel(attachmentModel_);
    showAttachments();
    showAsset();
    Edit_Code->setFocus();
    resize(760, 520);
}

// Hidden while the card still exists: the focus leaving a box on the way out takes nothing.
TFormFA_Change::~TFormFA_Change()
{
    showing_ = true;
    hide();
}

TFormFA_Change* TFormFA_Change::CreateFor(QWidget* owner, const QString& modeWord, const QString& code)
{
    const std::optional<CardMode> mode = assets::ModeFromWord(modeWord);
    if (!mode)
        return nullptr;
    auto* w = new TFormFA_Change(owner, *FormDM, *mode);
    if (!code.isEmpty()) {
        w->Edit_Code->setText(code);
        w->codeChanged_ = true;
        w->Edit_CodeExit();
    }
    return w;
}

QLineEdit* TFormFA_Change::addBox(const QString& column, bool number)
{
    auto* e = new QLineEdit(this);
    boxes_.insert(column, e);
    if (number) {
        numbers_.insert(column);
        e->setAlignment(Qt::AlignRight);
    }
    connect(e, &QLineEdit::editingFinished, this, [this, column] { takeBox(column); });
    return e;
}

QComboBox* TFormFA_Change::addChoice(const QString& column, const QStringList& items, bool typed)
{
    auto* c = new QComboBox(this);
    c->setEditable(typed);
    c->addItems(items);
    if (typed) {
        c->setInsertPolicy(QComboBox::NoInsert);
        connect(c->lineEdit(), &QLineEdit::editingFinished, this, [this, column] { takeBox(column); });
    }
    connect(c, &QComboBox::activated, this, [this, column] { takeBox(column); });
    choices_.insert(column, c);
    return c;
}

void TFormFA_Change::buildBasicPage(QWidget* page)
{
    auto* grid = new QGridLayout(page);
    Edit_Code = new QLineEdit(page);
    Edit_Code->setMaxLength(20);
    connect(Edit_Code, &QLineEdit::textEdited, this, [this] {
        codeChanged_ = true;
        card_.clear();
        showAttachments();
        showAsset();
    });
    connect(Edit_Code, &QLineEdit::editingFinished, this, &TFormFA_Change::Edit_CodeExit);
    int row = 0;
    auto put = [&](const QString& label, QWidget* w, int column, int span = 1) {
        grid->addWidget(new QLabel(label, page), row, column * 2);
        grid->addWidget(w, row, column * 2 + 1, 1, span);
    };
    put(QStringLiteral("资产编号："), Edit_Code, 0);
    put(QStringLiteral("资产名称："), addBox(QStringLiteral("Name")), 1);
    ++row;
    put(QStringLiteral("型号规格："), addBox(QStringLiteral("Specs")), 0);
    put(QStringLiteral("生产厂家："), addBox(QStringLiteral("Factory")), 1);
    ++row;
    put(QStringLiteral("生产日期："), addBox(QStringLiteral("ProductionDate")), 0);
    put(QStringLiteral("单位："), addChoice(QStringLiteral("Unit"), {QStringLiteral("台"), QStringLiteral("辆"), QStringLiteral("间")}, true), 1);
    ++row;
    put(QStringLiteral("用途："), addBox(QStringLiteral("Uses")), 0);
    put(QStringLiteral("存放位置："), addBox(QStringLiteral("Locat")), 1);
    ++row;
    cbType = new QComboBox(page);
    connect(cbType, &QComboBox::activated, this, [this] { takeBox(QStringLiteral("TypeCode")); });
    btEditType = new QPushButton(QStringLiteral("＋"), page);
    btEditType->setAutoDefault(false);
    connect(btEditType, &QPushButton::clicked, this, &TFormFA_Change::btEditTypeClick);
    auto* typeRow = new QHBoxLayout;
    typeRow->addWidget(cbType, 1);
    typeRow->addWidget(btEditType);
    grid->addWidget(new QLabel(QStringLiteral("资产类别："), page), row, 0);
    grid->addLayout(typeRow, row, 1);
    auto* inState = addBox(QStringLiteral("InState"));
    inState->setReadOnly(true);
    put(QStringLiteral("是否在册："), inState, 1);
    ++row;
    const QStringList captions{QStringLiteral("固定资产科目："), QStringLiteral("累计折旧科目："), QStringLiteral("折旧费用科目：")};
    for (int i = 0; i < assets::AccountRoles().size(); ++i) {
        const assets::AccountRole& role = assets::AccountRoles()[i];
        auto* code = addBox(role.codeColumn);
        auto* name = addBox(role.nameColumn);
        code->setReadOnly(true);
        name->setReadOnly(true);
        auto* button = new QPushButton(QStringLiteral("..."), page);
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this, i] { pickAccount(i); });
        btAccounts << button;
        auto* line = new QHBoxLayout;
        line->addWidget(code);
        line->addWidget(name, 2);
        line->addWidget(button);
        grid->addWidget(new QLabel(captions[i], page), row, 0);
        grid->addLayout(line, row, 1, 1, 3);
        ++row;
    }
    put(QStringLiteral("备注："), addBox(QStringLiteral("Remark")), 0, 3);
    ++row;
    pcInOut = new QTabWidget(page);
    auto* in = new QWidget(pcInOut);
    auto* inForm = new QFormLayout(in);
    inForm->addRow(QStringLiteral("增加方式："),
                   addChoice(QStringLiteral("AddMode"),
                             QStringLiteral("购入,自建,盘盈,接受投资,接受捐赠,融资租入,其它方式").split(u','), false));
    dtInDate = datePicker(in);
    inForm->addRow(QStringLiteral("入账日期："), dtInDate);
    auto* out = new QWidget(pcInOut);
    auto* outForm = new QFormLayout(out);
    dtCutDate = datePicker(out);
    outForm->addRow(QStringLiteral("减少日期："), dtCutDate);
    auto* cutMode = addChoice(QStringLiteral("CutMode"), QStringLiteral(",出售,报废,盘亏,其它").split(u','), false);
    outForm->addRow(QStringLiteral("减少方式："), cutMode);
    pcInOut->addTab(in, QStringLiteral("入账日期"));
    pcInOut->addTab(out, QStringLiteral("减少日期"));
    grid->addWidget(pcInOut, row, 0, 1, 4);
}

void TFormFA_Change::buildDepreciationPage(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    auto* top = new QFormLayout;
    top->addRow(QStringLiteral("使用情况："),
                addChoice(QStringLiteral("UseState"), QStringLiteral("使用中,未使用,不需用,经营性租出").split(u','), false));
    top->addRow(QStringLiteral("使用部门："), addChoice(QStringLiteral("UseDept"), {}, false));
    layout->addLayout(top);

    auto* entry = new QGroupBox(QStringLiteral("入账信息"), page);
    auto* entryForm = new QFormLayout(entry);
    auto* inDateShown = new QLineEdit(entry);
    inDateShown->setReadOnly(true);
    inDateShown->setObjectName(QStringLiteral("InDateShown"));
    auto* inDateLabel = new QLabel(QStringLiteral("入账日期："), entry);
    entryForm->addRow(inDateLabel, inDateShown);
    reductionOnly << inDateLabel << inDateShown;
    entryForm->addRow(QStringLiteral("原值："), addBox(QStringLiteral("OrgValue"), true));
    lbPreEntry = new QLabel(QStringLiteral("入账前已提折旧期间数："), entry);
    entryForm->addRow(lbPreEntry, addBox(QStringLiteral("LastDepPerid"), true));
    entryForm->addRow(QStringLiteral("入账前已计提折旧："), addBox(QStringLiteral("LastDepValue"), true));
    edNetAtEntry = new QLineEdit(entry);
    edNetAtEntry->setReadOnly(true);
    entryForm->addRow(QStringLiteral("入账净值："), edNetAtEntry);
    dtUseDate = datePicker(entry);
    entryForm->addRow(QStringLiteral("开始使用日期："), dtUseDate);
    layout->addWidget(entry);

    auto* dep = new QGroupBox(QStringLiteral("折旧信息"), page);
    auto* depForm = new QFormLayout(dep);
    depForm->addRow(QStringLiteral("折旧方法："),
                    addChoice(QStringLiteral("DepMode"), {assets::kNoDepreciation, assets::kStraightLine, assets::kWorkLoad}, false));
    lbLife = new QLabel(QStringLiteral("从入账日期起预计使用期间数："), dep);
    depForm->addRow(lbLife, addBox(QStringLiteral("LifeSpan"), true));
    lbWorkUnit = new QLabel(QStringLiteral("工作量计量单位："), dep);
    depForm->addRow(lbWorkUnit, addChoice(QStringLiteral("WorkUnit"), {QStringLiteral("公里"), QString()}, true));
    depForm->addRow(QStringLiteral("净残值："), addBox(QStringLiteral("NetValue"), true));
    auto* netRate = addBox(QStringLiteral("NetRate"), true);
    netRate->setReadOnly(true);
    depForm->addRow(QStringLiteral("净残值率(%)："), netRate);
    lbRate = new QLabel(QStringLiteral("每期折旧率："), dep);
    auto* perRate = addBox(QStringLiteral("PerRate"), true);
    perRate->setReadOnly(true);
    depForm->addRow(lbRate, perRate);
    lbAmount = new QLabel(QStringLiteral("每期折旧额："), dep);
    auto* perValue = addBox(QStringLiteral("PerValue"), true);
    perValue->setReadOnly(true);
    depForm->addRow(lbAmount, perValue);
    // The figures at retirement, shown only in a reduction.
    for (const auto& [column, caption] : {std::pair{"OrgValue", "原值："}, {"AccDepValue", "累计折旧："},
                                          {"RemainderValue", "净值："}}) {
        auto* shown = new QLineEdit(dep);
        shown->setReadOnly(true);
        shown->setAlignment(Qt::AlignRight);
        shown->setObjectName(QStringLiteral("Shown") + QLatin1String(column));
        auto* label = new QLabel(QString::fromUtf8(caption), dep);
        depForm->addRow(label, shown);
        reductionOnly << label << shown;
    }
    layout->addWidget(dep);
    layout->addStretch();
}

void TFormFA_Change::buildAttachmentPage(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    gridAttachments = new DataGrid(page);
    attachmentModel_ = new RowSetModel(card_.attachments(), this);
    attachmentModel_->beforeEdit = [this](int, int, const QVariant&) { return card_.attachmentsEditable(); };
    layout->addWidget(gridAttachments);
    navigator = new QWidget(page);
    auto* bar = new QHBoxLayout(navigator);
    bar->setContentsMargins(0, 0, 0, 0);
    QTableView* view = gridAttachments->view();
    auto move = [this, view](int to) {
        const int rows = card_.attachments().count();
        if (rows == 0)
            return;
        const int current = view->currentIndex().isValid() ? view->currentIndex().row() : 0;
        const int row = to == -2 ? 0 : to == 2 ? rows - 1 : std::clamp(current + to, 0, rows - 1);
        view->setCurrentIndex(attachmentModel_->index(row, std::max(0, view->currentIndex().column())));
    };
    for (const auto& [caption, to] : {std::pair{"|<", -2}, {"<", -1}, {">", 1}, {">|", 2}}) {
        auto* b = new QPushButton(QString::fromLatin1(caption), navigator);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [move, to] { move(to); });
        bar->addWidget(b);
    }
    nvInsert = new QPushButton(QStringLiteral("增加"), navigator);
    nvDelete = new QPushButton(QStringLiteral("删除"), navigator);
    for (auto* b : {nvInsert, nvDelete}) {
        b->setAutoDefault(false);
        bar->addWidget(b);
    }
    bar->addStretch();
    connect(nvInsert, &QPushButton::clicked, this, [this, view] {
        const int row = card_.addAttachment();
        if (row < 0)
            return;
        attachmentModel_->refresh();
        gridAttachments->refreshFooter();
        const int name = card_.attachments().columnIndex(QStringLiteral("Name"));
        view->setCurrentIndex(attachmentModel_->index(row, std::max(0, name)));
        view->setFocus();
    });
    connect(nvDelete, &QPushButton::clicked, this, [this, view] {
        if (!card_.attachmentsEditable() || !view->currentIndex().isValid())
            return;
        card_.attachments().Remove(view->currentIndex().row());
        attachmentModel_->refresh();
    });
    layout->addWidget(navigator);
}

void TFormFA_Change::loadCategories()
{
    const QString current = cbType->currentData().toString();
    cbType->clear();
    db::Query q(dm_.MainConnection, QStringLiteral("SELECT BM, MC FROM FA_Type WHERE QY_FLAG=:flag ORDER BY BM"));
    q.bind(QStringLiteral("flag"), QStringLiteral("T")).exec();
    while (q.next())
        cbType->addItem(q.value(1).toString(), q.value(0).toString());
    cbType->setCurrentIndex(cbType->findData(current));
}

void TFormFA_Change::loadDepartments()
{
    QComboBox* c = choices_.value(QStringLiteral("UseDept"));
    db::Query q(dm_.MainConnection, QStringLiteral("SELECT MC FROM BM_BM WHERE QY_FLAG=:flag AND CC=:cc ORDER BY BM"));
    q.bind(QStringLiteral("flag"), QStringLiteral("T")).bind(QStringLiteral("cc"), 0).exec();
    while (q.next())
        c->addItem(q.value(0).toString());
}

QWidget* TFormFA_Change::editorOf(const QString& column) const
{
    if (column == QLatin1String("TypeCode"))
        return cbType;
    if (column == QLatin1String("InDate"))
        return dtInDate;
    if (column == QLatin1String("UseDate"))
        return dtUseDate;
    if (column == QLatin1String("CutDate"))
        return dtCutDate;
    if (QComboBox* c = choices_.value(column))
        return c;
    return boxes_.value(column);
}

QLineEdit* TFormFA_Change::box(const QString& column) const
{
    return boxes_.value(column);
}

QComboBox* TFormFA_Change::choice(const QString& column) const
{
    return choices_.value(column);
}

void TFormFA_Change::showAsset()
{
    showing_ = true;
    const bool loaded = card_.loaded();
    const CardMode mode = card_.mode();
    const bool reduction = loaded ? card_.reductionPart() : mode == CardMode::Cut;
    for (auto it = boxes_.cbegin(); it != boxes_.cend(); ++it) {
        const QVariant v = card_.value(it.key());
        it.value()->setText(numbers_.contains(it.key()) ? numberText(v) : v.toString());
    }
    for (auto it = choices_.cbegin(); it != choices_.cend(); ++it) {
        const QString v = card_.value(it.key()).toString();
        const int index = it.value()->findText(v);
        if (it.value()->isEditable())
            it.value()->setEditText(v);
        else
            it.value()->setCurrentIndex(loaded ? index : -1);
    }
    cbType->setCurrentIndex(loaded ? cbType->findData(card_.value(QStringLiteral("TypeCode")).toString()) : -1);
    edNetAtEntry->setText(loaded ? numberText(card_.netValueAtEntry()) : QString());
    const assets::CardDates& dates = card_.dates();
    if (loaded) {
        dtInDate->setDate(dates.inDate.isValid() ? dates.inDate : dm_.SessionDate);
        dtUseDate->setDate(dates.useDate.isValid() ? dates.useDate : dm_.SessionDate);
        dtCutDate->setDate(dates.cutDate.isValid() ? dates.cutDate : dm_.SessionDate);
    }
    findChild<QLineEdit*>(QStringLiteral("InDateShown"))->setText(loaded ? dtInDate->date().toString(QStringLiteral("yyyy-MM-dd")) : QString());
    for (const char* column : {"OrgValue", "AccDepValue", "RemainderValue"})
        findChild<QLineEdit*>(QStringLiteral("Shown") + QLatin1String(column))->setText(numberText(card_.value(QLatin1String(column))));

    // The asset's editors only while an asset is loaded, and then what the card lets change; "＋"
    // edits the categories, so it follows the mode's layout while the card is blank.
    auto enabled = [&](const QString& column) { return loaded && card_.editable(column); };
    for (const QString& column : assets::DescriptiveColumns() + assets::FinancialColumns())
        if (QWidget* w = editorOf(column))
            w->setEnabled(enabled(column));
    btEditType->setEnabled(loaded ? card_.editable(QStringLiteral("AddMode")) : mode != CardMode::Cut);
    for (int i = 0; i < btAccounts.size(); ++i)
        btAccounts[i]->setEnabled(enabled(assets::AccountRoles()[i].codeColumn));
    dtUseDate->setEnabled(loaded && !reduction);
    for (const char* column : {"CutMode", "CutDate"})
        editorOf(QLatin1String(column))->setEnabled(enabled(QLatin1String(column)));
    for (QWidget* w : reductionOnly)
        w->setVisible(reduction);
    pcInOut->setCurrentIndex(reduction ? 1 : 0);
    showLabels();

    for (GridColumn& g : gridAttachments->columns())
        g.readOnly = reduction || g.field == QLatin1String("SN");
    gridAttachments->applyColumns();
    updateNavigator();
    showing_ = false;
}

// After the attachments were read again (or closed): the grid's columns from the set's.
void TFormFA_Change::showAttachments()
{
    attachmentModel_->refresh();
    auto& columns = gridAttachments->columns();
    columns.clear();
    for (const RowSet::Column& c : card_.attachments().columns()) {
        GridColumn g;
        g.field = c.name;
        g.title = c.SM.isEmpty() ? c.name : c.SM;
        g.visible = c.name.compare(QLatin1String("FaCode"), Qt::CaseInsensitive) != 0;
        if (c.LX == QLatin1String("numeric"))
            g.decimals = 2;
        columns << g;
    }
    gridAttachments->applyColumns();
}

void TFormFA_Change::showLabels()
{
    const QString depMode = card_.value(QStringLiteral("DepMode")).toString();
    if (const auto labels = assets::LabelsFor(depMode)) {
        lbLife->setText(labels->life);
        lbRate->setText(labels->rate);
        lbAmount->setText(labels->amount);
        lbPreEntry->setText(labels->preEntry);
        lbWorkUnit->setVisible(labels->workUnitShown);
        choices_.value(QStringLiteral("WorkUnit"))->setVisible(labels->workUnitShown);
    }
}

void TFormFA_Change::updateNavigator()
{
    const bool onPage = PageControl1->currentIndex() == PageControl1->indexOf(gridAttachments->parentWidget());
    navigator->setVisible(onPage && (card_.mode() == CardMode::Add || card_.changeKind() == assets::ChangeKind::Add));
}

void TFormFA_Change::takeBox(const QString& column)
{
    if (showing_ || !card_.loaded())
        return;
    QVariant value;
    if (column == QLatin1String("TypeCode")) {
        value = cbType->currentData();
    } else if (QComboBox* c = choices_.value(column)) {
        value = c->currentText();
    } else if (QLineEdit* e = boxes_.value(column)) {
        if (e->isReadOnly())
            return;
        if (numbers_.contains(column)) {
            bool ok = true;
            const QString text = e->text().trimmed();
            const double n = text.isEmpty() ? 0 : text.toDouble(&ok);
            if (!ok) {
                showAsset();
                return;
            }
            value = n;
        } else {
            value = e->text();
        }
    }
    const QVariant before = card_.value(column);
    const bool same = numbers_.contains(column) ? qRound64(before.toDouble() * 100) == qRound64(value.toDouble() * 100) &&
                                                      !before.isNull()
                                                : before.toString() == value.toString();
    if (!same)
        card_.setValue(column, value.toString().isEmpty() && !numbers_.contains(column) ? QVariant() : value);
    showAsset();
}

void TFormFA_Change::pickAccount(int role)
{
    if (!card_.loaded())
        return;
    const assets::AccountRole& r = assets::AccountRoles()[role];
    QString code, fullName;
    if (PickAccount(r.accountClass, r.searchText, code, fullName))
        card_.setAccount(r, code, fullName);
    showAsset();
}

void TFormFA_Change::focusCode()
{
    Edit_Code->clear();
    Edit_Code->setFocus();
}

void TFormFA_Change::Edit_CodeExit()
{
    if (!codeChanged_)
        return;
    codeChanged_ = false;
    const QString code = Edit_Code->text();
    if (code.isEmpty())
        return;
    QString refusal;
    try {
        refusal = card_.load(code, dm_.SessionDate);
    } catch (const db::DbError& e) {
        refusal = e.message();
    }
    showAttachments();
    showAsset();
    if (!refusal.isEmpty()) {
        MsgBox(this, refusal, kCaption, mb::Ok | mb::IconWarning);
        focusCode();
    }
}

bool TFormFA_Change::SaveFA(bool silent)
{
    if (!card_.loaded())
        return false;
    // The edit in progress: a focused box, or the text typed into a focused editable drop-down.
    if (QWidget* f = focusWidget(); f && f != Edit_Code) {
        QString typedInto;
        for (auto it = choices_.cbegin(); it != choices_.cend(); ++it)
            if (it.value()->isEditable() && (f == it.value() || f == it.value()->lineEdit()))
                typedInto = it.key();
        if (!typedInto.isEmpty())
            takeBox(typedInto);
        else if (auto* e = qobject_cast<QLineEdit*>(f))
            Q_EMIT e->editingFinished();
    }
    gridAttachments->commitEdit();
    const std::optional<assets::CardCheck> check =
        card_.prepareSave({dtInDate->date(), dtUseDate->date(), dtCutDate->date()}, cbType->currentText());
    if (check) {
        showAsset();
        if (check->message.isEmpty())
            return false;
        for (int i = 0; i < PageControl1->count(); ++i)
            if (PageControl1->tabText(i) == check->page)
                PageControl1->setCurrentIndex(i);
        if (QWidget* w = editorOf(check->focus))
            w->setFocus();
        MsgBox(this, check->message, kCaption, mb::Ok | mb::IconWarning);
        return false;
    }
    QString error;
    try {
        card_.write();
    } catch (const db::DbError& e) {
        error = e.message();
    }
    attachmentModel_->refresh();
    showAsset();
    if (!error.isEmpty()) {
        MsgBoxWithReason(this, QStringLiteral("保存失败！"), error, kCaption, mb::Ok | mb::IconWarning);
        return false;
    }
    if (!silent)
        MsgBox(this, QStringLiteral("保存成功！"), kCaption, mb::Ok);
    return true;
}

void TFormFA_Change::btVoucherClick()
{
    if (!card_.loaded() || !SaveFA(true))
        return;
    RowSet& change = card_.change();
    QString number, error;
    try {
        number = assets::MakeChangeVoucher(dm_.MainConnection, card_.code(),
                                           change.value(0, QStringLiteral("ChangeType")).toString(),
                                           {dm_.SessionDate, dm_.OperatorCode, dm_.OperatorName});
    } catch (const db::DbError& e) {
        error = e.message();
    }
    if (!error.isEmpty()) {
        MsgBoxWithReason(this, QStringLiteral("生成记账凭证失败！"), error, kCaption, mb::Ok | mb::IconWarning);
        return;
    }
    // The card shows the number as stored: nothing of it is pending.
    change.SetStoredValue(0, QStringLiteral("VoucherWord"), QStringLiteral("记"));
    change.SetStoredValue(0, QStringLiteral("VoucherNumber"), number);
    try {
        openVoucher(number);
    } catch (const db::DbError& e) {
        MsgBoxWithReason(this, QStringLiteral("生成记账凭证失败！"), e.message(), kCaption, mb::Ok | mb::IconWarning);
    }
}

void TFormFA_Change::openVoucher(const QString& number)
{
    std::unique_ptr<TFormZW_JzpzShow> voucher(TFormZW_JzpzShow::CreateFor(this, number));
    voucher->exec();
}

void TFormFA_Change::btDeleteClick()
{
    if (!card_.loaded())
        return;
    QString refusal;
    try {
        refusal = card_.deleteRefusal();
    } catch (const db::DbError& e) {
        MsgBoxWithReason(this, QStringLiteral("删除失败！"), e.message(), kCaption, mb::Ok | mb::IconWarning);
        return;
    }
    if (!refusal.isEmpty()) {
        MsgBox(this, refusal, kCaption, mb::Ok | mb::IconWarning);
        return;
    }
    if (MsgBox(this, card_.deleteQuestion(), kCaption, mb::YesNo | mb::IconQuestion | mb::DefaultButton2) != mb::IdYes)
        return;
    QString error;
    try {
        card_.remove();
    } catch (const db::DbError& e) {
        error = e.message();
    }
    if (!error.isEmpty()) {
        showAsset();
        MsgBoxWithReason(this, QStringLiteral("删除失败！"), error, kCaption, mb::Ok | mb::IconWarning);
        return;
    }
    if (!card_.loaded())
        Edit_Code->clear();
    showAttachments();
    showAsset();
    MsgBox(this, QStringLiteral("删除成功！"), kCaption, mb::Ok);
}

void TFormFA_Change::btEditTypeClick()
{
    if (!WindowRegistry::Require(kTypeWindow, QStringLiteral("固定资产分类"), this))
        return;
    WindowRegistry::RunModal(kTypeWindow, this);
    try {
        loadCategories();
    } catch (const db::DbError& e) {
        MsgBox(this, e.message(), kCaption, mb::Ok | mb::IconWarning);
    }
    showAsset();
}

void TFormFA_Change::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        QWidget* active = focusWidget();
        // A refused code keeps the focus in its emptied box.
        if (active == Edit_Code && !card_.loaded())
            return;
        if (EnterToNextControl(this, active, event->key(), 0))
            return;
    }
    QDialog::keyPressEvent(event);
}
