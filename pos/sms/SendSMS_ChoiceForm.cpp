#include "SendSMS_ChoiceForm.h"

#include "SmsRecipients.h"

#include "base/Prompter.h"
#include "db/Db.h"
#include "session/DMForm.h"
#include "ui/BLL_2.h"
#include "ui/DataGrid.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

}  // namespace

TFormSendSMS_Choice::TFormSendSMS_Choice(QWidget* owner, TFormDM& dm)
    : QDialog(owner), dm_(dm), phrases_(dm.MainConnection)
{
    setObjectName(QStringLiteral("FormSendSMS_Choice"));
    setWindowTitle(QStringLiteral("常用短语选择"));

    tv = new QTreeWidget(this);
    tv->setObjectName(QStringLiteral("tv"));
    tv->setHeaderHidden(true);
    Edit_LB = new QLineEdit(this);
    Edit_LB->setObjectName(QStringLiteral("Edit_LB"));
    btAddLB = button(this, "btAddLB", QStringLiteral("增加分类"));
    btDelLB = button(this, "btDelLB", QStringLiteral("删除分类"));
    auto* left = new QWidget(this);
    auto* ll = new QVBoxLayout(left);
    ll->setContentsMargins(0, 0, 0, 0);
    ll->addWidget(tv, 1);
    ll->addWidget(new QLabel(QStringLiteral("分类名称："), left));
    ll->addWidget(Edit_LB);
    auto* lb = new QHBoxLayout;
    lb->addWidget(btAddLB);
    lb->addWidget(btDelLB);
    ll->addLayout(lb);

    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    nvInsert = new QToolButton(this);
    nvInsert->setObjectName(QStringLiteral("nvInsert"));
    nvInsert->setText(QStringLiteral("+"));
    nvDelete = new QToolButton(this);
    nvDelete->setObjectName(QStringLiteral("nvDelete"));
    nvDelete->setText(QStringLiteral("-"));
    DBMemo1 = new QPlainTextEdit(this);
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
    DBMemo1->setMaximumHeight(90);
    auto* right = new QWidget(this);
    auto* rl = new QVBoxLayout(right);
    rl->setContentsMargins(0, 0, 0, 0);
    auto* nav = new QHBoxLayout;
    nav->addWidget(nvInsert);
    nav->addWidget(nvDelete);
    nav->addStretch(1);
    rl->addLayout(nav);
    rl->addWidget(DBGridEh1, 1);
    rl->addWidget(DBMemo1);

    auto* split = new QSplitter(this);
    split->addWidget(left);
    split->addWidget(right);
    split->setStretchFactor(1, 3);

    CheckBox1 = new QCheckBox(QStringLiteral("在短信中加入本公司名称.地址.电话"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    btSave = button(this, "btSave", QStringLiteral("保存[&S]"));
    btOK = button(this, "btOK", QStringLiteral("选中[&O]"));
    btExit = button(this, "btExit", QStringLiteral("退出[&E]"));
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(CheckBox1);
    bottom->addStretch(1);
    bottom->addWidget(btSave);
    bottom->addWidget(btOK);
    bottom->addWidget(btExit);

    auto* top = new QVBoxLayout(this);
    top->addWidget(split, 1);
    top->addLayout(bottom);
    resize(760, 480);

    connect(tv, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) { tvChange(current); });
    connect(nvInsert, &QToolButton::clicked, this, &TFormSendSMS_Choice::nvInsertClick);
    connect(nvDelete, &QToolButton::clicked, this, &TFormSendSMS_Choice::nvDeleteClick);
    connect(btSave, &QPushButton::clicked, this, [this] { Save(); });
    connect(btOK, &QPushButton::clicked, this, &TFormSendSMS_Choice::btOKClick);
    connect(btExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(btAddLB, &QPushButton::clicked, this, &TFormSendSMS_Choice::btAddLBClick);
    connect(btDelLB, &QPushButton::clicked, this, &TFormSendSMS_Choice::btDelLBClick);
    connect(DBGridEh1->view(), &QTableView::doubleClicked, this, &TFormSendSMS_Choice::btOKClick);
    // The box under the grid edits the current phrase's text.
    connect(DBMemo1, &QPlainTextEdit::textChanged, this, [this] {
        const int row = currentRow();
        const int nr = phrases_.columnIndex(QStringLiteral("NR"));
        if (showing_ || row < 0 || nr < 0 || !model_)
            return;
        if (phrases_.value(row, nr).toString() != DBMemo1->toPlainText())
            model_->setData(model_->index(row, nr), DBMemo1->toPlainText(), Qt::EditRole);
    });

    BuildTree();
}

TFormSendSMS_Choice::~TFormSendSMS_Choice() = default;

void TFormSendSMS_Choice::BuildTree()
{
    building_ = true;
    tv->clear();
    db::Query q(dm_.MainConnection, QStringLiteral("select MC from SMS_LB order by ID"));
    q.exec();
    while (q.next())
        new QTreeWidgetItem(tv, QStringList{q.value(0).toString()});
    building_ = false;
    if (tv->topLevelItemCount() > 0)
        tv->setCurrentItem(tv->topLevelItem(0));
    else
        tvChange(nullptr);
}

void TFormSendSMS_Choice::tvChange(QTreeWidgetItem* current)
{
    if (building_)
        return;
    if (phrases_.HasPendingUpdates()) {
        if (MsgBox(this, QStringLiteral("数据没有保存，现在保存吗？"), QStringLiteral("提示"), mb::YesNo | mb::IconQuestion) ==
            mb::IdYes) {
            if (!Save()) {
                // The edits stay: back to their category.
                building_ = true;
                for (int i = 0; i < tv->topLevelItemCount(); ++i)
                    if (tv->topLevelItem(i)->text(0) == category_)
                        tv->setCurrentItem(tv->topLevelItem(i));
                building_ = false;
                return;
            }
        } else {
            phrases_.CancelUpdates();
        }
    }
    category_ = current ? current->text(0) : QString();
    openPhrases();
}

void TFormSendSMS_Choice::openPhrases()
{
    phrases_.Open(QStringLiteral("select * from SMS_ZB where LB=:lb order by ID"), {{QStringLiteral("lb"), category_}},
                  db::Name("SMS_ZB"));
    if (!model_) {
        model_ = std::make_unique<RowSetModel>(phrases_);
        DBGridEh1->setModel(model_.get());
        for (GridColumn& c : DBGridEh1->columns()) {
            c.visible = false;
            const struct {
                const char *field, *title;
                int width;
                bool readOnly;
            } shown[] = {{"ID", "序号", 50, true}, {"NR", "内容", 420, false}, {"ZZ", "作者", 80, true}};
            for (const auto& s : shown)
                if (c.field.compare(QLatin1String(s.field), Qt::CaseInsensitive) == 0) {
                    c.visible = true;
                    c.title = QString::fromUtf8(s.title);
                    c.width = s.width;
                    c.readOnly = s.readOnly;
                }
        }
        DBGridEh1->applyColumns();
        connect(DBGridEh1->view()->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                &TFormSendSMS_Choice::showCurrent);
    } else {
        model_->refresh();
    }
    if (phrases_.count() > 0)
        DBGridEh1->view()->setCurrentIndex(model_->index(0, phrases_.columnIndex(QStringLiteral("NR"))));
    nvInsert->setEnabled(!category_.isEmpty());
    showCurrent();
}

int TFormSendSMS_Choice::currentRow() const
{
    const int row = DBGridEh1->view()->currentIndex().row();
    return row >= 0 && row < phrases_.count() ? row : -1;
}

void TFormSendSMS_Choice::showCurrent()
{
    const int row = currentRow();
    showing_ = true;
    DBMemo1->setPlainText(row < 0 ? QString() : phrases_.value(row, QStringLiteral("NR")).toString());
    showing_ = false;
}

void TFormSendSMS_Choice::nvInsertClick()
{
    if (category_.isEmpty())
        return;
    const int row = phrases_.Append();
    phrases_.setValue(row, QStringLiteral("LB"), category_);
    phrases_.setValue(row, QStringLiteral("ZZ"), dm_.OperatorName);
    model_->refresh();
    DBGridEh1->view()->setCurrentIndex(model_->index(row, phrases_.columnIndex(QStringLiteral("NR"))));
    showCurrent();
    DBMemo1->setFocus();
}

void TFormSendSMS_Choice::nvDeleteClick()
{
    const int row = currentRow();
    if (row < 0)
        return;
    phrases_.Remove(row);
    model_->refresh();
    showCurrent();
}

bool TFormSendSMS_Choice::Save()
{
    try {
        phrases_.ApplyUpdates();
    } catch (const db::DbError& e) {
        MsgBoxWithReason(this, QStringLiteral("保存失败！"), e.message(), QStringLiteral("提示："), mb::IconWarning);
        return false;
    }
    MsgBox(this, QStringLiteral("保存成功！"), QStringLiteral("提示："), mb::Ok);
    return true;
}

void TFormSendSMS_Choice::btOKClick()
{
    const int row = currentRow();
    if (row < 0)
        return;
    chosen_ = phrases_.value(row, QStringLiteral("NR")).toString();
    if (CheckBox1->isChecked())
        chosen_ += sms::CompanyLine(dm_.MainConnection);
    accept();
}

void TFormSendSMS_Choice::btAddLBClick()
{
    const QString name = Edit_LB->text().trimmed();
    if (name.isEmpty())
        return;
    try {
        if (!sms::AddPhraseCategory(dm_.MainConnection, name)) {
            MsgBox(this, QStringLiteral("该分类已存在！"), QStringLiteral("提示："), mb::Ok | mb::IconWarning);
            return;
        }
    } catch (const db::DbError& e) {
        MsgBoxWithReason(this, QStringLiteral("保存失败！"), e.message(), QStringLiteral("提示："), mb::IconWarning);
        return;
    }
    BuildTree();
}

void TFormSendSMS_Choice::btDelLBClick()
{
    if (!tv->currentItem())
        return;
    if (MsgBox(this, QStringLiteral("您确信要删除当前类别及其所属的短信吗?"), QStringLiteral("提示："),
               mb::YesNo | mb::IconQuestion | mb::DefaultButton2) != mb::IdYes)
        return;
    try {
        sms::DeletePhraseCategory(dm_.MainConnection, tv->currentItem()->text(0));
    } catch (const db::DbError& e) {
        MsgBoxWithReason(this, QStringLiteral("删除失败！"), e.message(), QStringLiteral("提示："), mb::IconWarning);
        return;
    }
    // The deleted category's unsaved phrases go with it.
    phrases_.CancelUpdates();
    BuildTree();
}

void TFormSendSMS_Choice::done(int result)
{
    if (phrases_.HasPendingUpdates() &&
        MsgBox(this, QStringLiteral("数据还没有保存，您确信要退出吗？"), QStringLiteral("提示"),
               mb::YesNo | mb::IconQuestion | mb::DefaultButton2) != mb::IdYes)
        return;
    QDialog::done(result);
}
