/*
 * Lists prescriptions with their review state and takes them through submitting, accepting,
 * reviewing, editing and deleting. The constructor loads the options before the first query,
 * because the button states depend on the review mode. The list is replaced as a whole by
 * retrieve, which then chooses a current row; DBEdit_IDChange derives the enabled buttons from
 * that row's state. Handlers take the id from the current row, do their work and call retrieve
 * with it, so the list shows what the database now holds. Beside this a timer looks for new
 * submissions, sharing LastSeenTime with retrieve.
 */
#include "XS_CF_ManagerForm.h"

#include "ClinicGrid.h"
#include "XS_CF_Audit1Form.h"
#include "XS_CF_EditForm.h"

#include "base/DateHelpers.h"
#include "base/Prompter.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "devices/SoundPlayer.h"
#include "docs/DocumentHelpers.h"
#include "lists/Pickers.h"
#include "session/DMForm.h"
#include "session/Rights.h"
#include "ui/BLL_2.h"
#include "ui/DataGrid.h"
#include "ui/WaitCursor.h"
#include "ui/WindowRegistry.h"

#include <QBrush>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace clinic {

namespace {

const QString kNotice = QStringLiteral("提示：");

// Null becomes an empty string and blanks are cut, so ids and states can be compared and tested
// with isEmpty.
QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

QLineEdit* edit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

}  // namespace

// Widgets come first, then the signals, then the data. The department must be selected and the
// options read before the closing btRetrieveClick, which uses both.
TFormXS_CF_Manager::TFormXS_CF_Manager(QWidget* owner, TFormDM& dm)
    : TChildForm(owner, QStringLiteral("FormXS_CF_Manager"), QStringLiteral("远程审方")), dm_(dm),
      rows_(std::make_unique<RowSet>(dm.MainConnection)), depts_(std::make_unique<RowSet>(dm.MainConnection)),
      pairs_(std::make_unique<RowSet>(dm.MainConnection)), player_(std::make_shared<devices::AplaySoundPlayer>())
{
    // The session's date is preferred; this computer's date stands in when the session has none.
    const QDate today = dm_.SessionDate.isValid() ? dm_.SessionDate : QDate::currentDate();
    auto* buttons = new QHBoxLayout;
    btRetrieve = button(this, "btRetrieve", QStringLiteral("查询[&R]"));
    btAdd = button(this, "btAdd", QStringLiteral("新增[&N]"));
    btSubmit = button(this, "btSubmit", QStringLiteral("提交[&S]"));
    btAccept = button(this, "btAccept", QStringLiteral("接收[&J]"));
    btAudit = button(this, "btAudit", QStringLiteral("审方[&A]"));
    btModify = button(this, "btModify", QStringLiteral("编辑[&M]"));
    btDelete = button(this, "btDelete", QStringLiteral("删除[&D]"));
    btOption = button(this, "btOption", QStringLiteral("配置[&O]"));
    btExit = button(this, "btExit", QStringLiteral("退出[&E]"));
    for (QPushButton* b : {btRetrieve, btAdd, btSubmit, btAccept, btAudit, btModify, btDelete, btOption, btExit})
        buttons->addWidget(b);
    buttons->addStretch(1);

    auto* conditions = new QGridLayout;
    DateTimePicker1 = DateHelpers::NewDateBox(this, "DateTimePicker1", today);
    DateTimePicker2 = DateHelpers::NewDateBox(this, "DateTimePicker2", today);
    ComboBox_sd = new QComboBox(this);
    ComboBox_sd->setObjectName(QStringLiteral("ComboBox_sd"));
    {
        const QSignalBlocker block(ComboBox_sd);
        DateHelpers::FillDatePresets(ComboBox_sd);
    }
    Edit_BillNo = edit(this, "Edit_BillNo");
    Edit_CustomerName = edit(this, "Edit_CustomerName");
    DBLookupComboboxEh_BM = new QComboBox(this);
    DBLookupComboboxEh_BM->setObjectName(QStringLiteral("DBLookupComboboxEh_BM"));
    Edit_Addr = edit(this, "Edit_Addr");
    Edit_Tele = edit(this, "Edit_Tele");
    Edit_Filter = edit(this, "Edit_Filter");
    Edit_Filter->setMaxLength(16);
    auto* dates = new QHBoxLayout;
    dates->addWidget(DateTimePicker1);
    dates->addWidget(new QLabel(QStringLiteral("至"), this));
    dates->addWidget(DateTimePicker2);
    dates->addWidget(ComboBox_sd);
    conditions->addWidget(new QLabel(QStringLiteral("日期(F1)："), this), 0, 0);
    conditions->addLayout(dates, 0, 1);
    conditions->addWidget(new QLabel(QStringLiteral("单号："), this), 0, 2);
    conditions->addWidget(Edit_BillNo, 0, 3);
    conditions->addWidget(new QLabel(QStringLiteral("姓名："), this), 0, 4);
    conditions->addWidget(Edit_CustomerName, 0, 5);
    conditions->addWidget(new QLabel(QStringLiteral("部门(F2)："), this), 1, 0);
    conditions->addWidget(DBLookupComboboxEh_BM, 1, 1);
    conditions->addWidget(new QLabel(QStringLiteral("地址："), this), 1, 2);
    conditions->addWidget(Edit_Addr, 1, 3);
    conditions->addWidget(new QLabel(QStringLiteral("电话："), this), 1, 4);
    conditions->addWidget(Edit_Tele, 1, 5);
    conditions->addWidget(new QLabel(QStringLiteral("过滤(F3)："), this), 2, 0);
    conditions->addWidget(Edit_Filter, 2, 1);
    auto* states = new QGridLayout;
    static const char* const names[] = {"全部状态", "处方登记", "处方提交", "审方接收", "审方通过", "审方退回"};
    // The index is also the state number that retrieve puts in the filter, with 0 for all states,
    // so the captions must keep this order. Three go on a row: state 4 sits on row 1, column 1.
    for (int i = 0; i < 6; ++i) {
        RB[i] = new QRadioButton(QString::fromUtf8(names[i]), this);
        RB[i]->setObjectName(QStringLiteral("RB") + QString::number(i));
        states->addWidget(RB[i], i / 3, i % 3);
    }
    RB[0]->setChecked(true);
    auto* stateBox = new QVBoxLayout;
    stateBox->addWidget(new QLabel(QStringLiteral("审方状态"), this));
    stateBox->addLayout(states);
    auto* top = new QHBoxLayout;
    top->addLayout(conditions, 1);
    top->addLayout(stateBox);

    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh1->setToolTip(QStringLiteral("双击－编辑处方标题信息"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addLayout(top);
    layout->addWidget(DBGridEh1, 1);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));

    connect(btRetrieve, &QPushButton::clicked, this, &TFormXS_CF_Manager::btRetrieveClick);
    connect(btAdd, &QPushButton::clicked, this, &TFormXS_CF_Manager::btAddClick);
    connect(btSubmit, &QPushButton::clicked, this, &TFormXS_CF_Manager::btSubmitClick);
    connect(btAccept, &QPushButton::clicked, this, &TFormXS_CF_Manager::btAcceptClick);
    connect(btAudit, &QPushButton::clicked, this, &TFormXS_CF_Manager::btAuditClick);
    connect(btModify, &QPushButton::clicked, this, &TFormXS_CF_Manager::btModifyClick);
    connect(btDelete, &QPushButton::clicked, this, &TFormXS_CF_Manager::btDeleteClick);
    connect(btOption, &QPushButton::clicked, this, &TFormXS_CF_Manager::btOptionClick);
    connect(btExit, &QPushButton::clicked, this, &QWidget::close);
    connect(ComboBox_sd, &QComboBox::currentIndexChanged, this, &TFormXS_CF_Manager::ComboBox_sdChange);
    connect(Edit_Filter, &QLineEdit::textChanged, this, &TFormXS_CF_Manager::Edit_FilterChange);
    connect(DBGridEh1->view(), &QTableView::doubleClicked, this, &TFormXS_CF_Manager::DBGridEh1DblClick);
    connect(Timer1, &QTimer::timeout, this, &TFormXS_CF_Manager::Timer1Timer);

    // Start of the day is the earliest mark for reminders; the first retrieve below passes it to
    // NewestSeen together with the loaded rows.
    LastSeenTime = today.startOfDay();
    // Without the right the queue still works; only the header is not edited by double click.
    if (CheckOtherRight(dm_, this, QStringLiteral("CFTZ"))) {
        // A true result from CheckOtherRight means here that the right is missing. The tooltip
        // goes too, since it promises the double click.
        headerEdit_ = false;
        DBGridEh1->setToolTip(QString());
    }
    LoadDepartmentLookup(dm_, *depts_, false, true, QStringLiteral("ALL"));
    FillLookupBox(DBLookupComboboxEh_BM, *depts_, QStringLiteral("BM"), QStringLiteral("MC"));
    // Selects the entry whose stored code is "%", not one by its caption; retrieve later reads the
    // same stored code through currentData.
    DBLookupComboboxEh_BM->setCurrentIndex(DBLookupComboboxEh_BM->findData(QStringLiteral("%")));
    // Read once for the life of the window and lent to each prescription window by
    // openPrescription.
    LoadIncompatiblePairs(dm_.MainConnection, *pairs_);
    {
        // Title and post decide in btAuditClick whether the operator may review remotely. Without
        // a staff row they stay empty, and an empty post is refused there.
        db::Query q(dm_.MainConnection, QStringLiteral("select ZC, GW, GJBM from BM_YG where BM=:bm"));
        q.bind(QStringLiteral("bm"), dm_.OperatorCode).exec();
        if (q.next()) {
            operatorTitle_ = text(q.value(0));
            operatorPost_ = text(q.value(1));
            operatorNationalCode_ = text(q.value(2));
        }
    }
    // Must come before the first query: retrieve ends in DBEdit_IDChange, which reads the review
    // mode from options_.
    LoadReviewOptions();
    btRetrieveClick();
}

TFormXS_CF_Manager::~TFormXS_CF_Manager() = default;

// Takes effect at the next tick. The player must not be null, because Timer1Timer dereferences it
// without a check.
void TFormXS_CF_Manager::setSoundPlayer(std::shared_ptr<devices::SoundPlayer> player) { player_ = std::move(player); }

// Called at the start and again after the options window. The timer is stopped first, so an
// interval of zero or less turns polling off even if it was running.
void TFormXS_CF_Manager::LoadReviewOptions()
{
    options_ = ReadQueueOptions(dm_.IniDefault.get(), dm_.ProgramFolder);
    Timer1->stop();
    if (options_.pollSeconds > 0) {
        // A day at most: a larger setting would overflow the timer's milliseconds.
        const qint64 seconds = std::min<qint64>(options_.pollSeconds, kLongestPollSeconds);
        // The product is formed in 64 bits and narrowed afterwards. A setting of 30 gives 30000
        // ms; one day gives 86400000, well inside an int.
        Timer1->setInterval(int(seconds * 1000));
        Timer1->start();
    }
}

// Only moves the two date boxes; the list stays as it is until the next query.
void TFormXS_CF_Manager::ComboBox_sdChange()
{
    const QDate session = dm_.SessionDate.isValid() ? dm_.SessionDate : QDate::currentDate();
    DateHelpers::GetPresetDateRange(ComboBox_sd->currentText(), session, DateTimePicker1, DateTimePicker2);
}

// Gives -1 only for an empty list. Without a valid current cell, or with one beyond the end, the
// first row counts as current: with three rows and a cell on row 5 the answer is 0.
int TFormXS_CF_Manager::currentRow() const
{
    const QModelIndex i = DBGridEh1->view()->currentIndex();
    return i.isValid() && i.row() < rows_->count() ? i.row() : (rows_->count() > 0 ? 0 : -1);
}

// A row out of range, such as -1 for an empty list, moves nothing but still refreshes the buttons.
void TFormXS_CF_Manager::setCurrentRow(int row)
{
    if (model_ && row >= 0 && row < rows_->count()) {
        // Stands on the ID cell when the grid shows that column, otherwise on the first one.
        const int column = DBGridEh1->columnOf(QStringLiteral("ID"));
        DBGridEh1->view()->setCurrentIndex(model_->index(row, column < 0 ? 0 : column));
    }
    // Called directly because the view reports a change only when the row number differs; a new
    // list standing on the same number would otherwise keep the old button states.
    DBEdit_IDChange();
}

// Empty when there is no row, so callers can test the id alone.
QString TFormXS_CF_Manager::currentValue(const char* column) const
{
    const int row = currentRow();
    return row < 0 ? QString() : text(rows_->value(row, QLatin1String(column)));
}

void TFormXS_CF_Manager::btRetrieveClick() { retrieve(); }

// Reads the conditions, fetches into a separate row set and swaps it in only when the query
// succeeded, so a failed query leaves the old rows and model in place. standOn is the id to stand
// on afterwards; without it, or when the new list lacks it, the last row is taken.
void TFormXS_CF_Manager::retrieve(const QString& standOn)
{
    const WaitCursor wait;
    {
        // Held so that clearing the box does not run Edit_FilterChange, which would refilter the
        // old rows and move the current row.
        const QSignalBlocker block(Edit_Filter);
        Edit_Filter->clear();
    }
    QueueFilter f;
    f.from = DateTimePicker1->date();
    f.to = DateTimePicker2->date();
    f.dept = DBLookupComboboxEh_BM->currentData().toString();
    // Starts at 1: with the first button checked no state is set and the filter keeps its default.
    for (int i = 1; i < 6; ++i)
        if (RB[i]->isChecked())
            f.state = i;
    f.id = Edit_BillNo->text();
    f.name = Edit_CustomerName->text();
    f.address = Edit_Addr->text();
    f.phone = Edit_Tele->text();
    auto fresh = std::make_unique<RowSet>(dm_.MainConnection);
    try {
        OpenReviewQueue(dm_, *fresh, f);
    } catch (const db::DbError& e) {
        MsgBox(this, e.message(), kNotice, mb::Ok | mb::IconWarning);
        return;
    }
    // Shows these two columns with their time of day. A column the query did not return has index
    // -1 and is skipped.
    for (const char* at : {"RQ", "SFRQ"})
        if (const int c = fresh->columnIndex(QLatin1String(at)); c >= 0) {
            RowSet::Column::Display d = fresh->columns()[c].display;
            d.format = QStringLiteral("yyyy-MM-dd hh:mm:ss");
            fresh->SetDisplay(c, d);
        }
    // The order matters. After the swap the previous rows live on in fresh until this function
    // returns, so the old model still has its data; it is deleted only once the grid has the new
    // model, and thus the view never points at a deleted one.
    RowSetModel* old = model_;
    rows_.swap(fresh);
    model_ = new RowSetModel(*rows_, this);
    // Returned prescriptions are drawn red.
    model_->rowForeground = [this](int row) -> QVariant {
        // Evaluated when a row is drawn, through rows_, so it follows the current list. State 5 is
        // the one captioned 审方退回 among the radio buttons.
        return ReviewStateNumber(rows_->value(row, QStringLiteral("SFZT"))) == 5 ? QVariant(QBrush(Qt::red)) : QVariant();
    };
    DBGridEh1->setModel(model_);
    delete old;
    ShowColumns(*DBGridEh1, PrescriptionListColumns(VeterinaryEdition(dm_)), false);
    model_->setCheckColumn(rows_->columnIndex(QStringLiteral("YJ")), true);
    // Repeated for every new list, because a Qt view gets a new selection model with each model
    // and a connection to the previous one would no longer report anything.
    connect(DBGridEh1->view()->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TFormXS_CF_Manager::DBEdit_IDChange);
    // Moves the reminder mark along with what the user has now been shown.
    LastSeenTime = NewestSeen(*rows_, LastSeenTime);
    // With 12 rows this starts at 11; with none it is -1, which setCurrentRow accepts.
    int at = rows_->count() - 1;
    if (!standOn.isEmpty())
        for (int r = 0; r < rows_->count(); ++r)
            if (text(rows_->value(r, QStringLiteral("ID"))) == standOn)
                at = r;
    setCurrentRow(at);
}

// Filters the rows already loaded, without a new query.
void TFormXS_CF_Manager::Edit_FilterChange()
{
    const QString typed = Edit_Filter->text();
    if (typed.isEmpty())
        rows_->ClearFilter();
    else
        rows_->SetFilter([typed](const RowSet& rows, int row) { return QuickFilterMatches(rows, row, typed); });
    // The row set does its filtering on its own, so the model has to be told to show the changed
    // rows.
    if (model_)
        model_->refresh();
    setCurrentRow(0);
}

// Everything that depends on the row is switched off first, so an empty list leaves these five
// buttons disabled. Query, add, options and exit are not touched.
void TFormXS_CF_Manager::DBEdit_IDChange()
{
    for (QPushButton* b : {btSubmit, btAccept, btAudit, btModify, btDelete})
        b->setEnabled(false);
    const int row = currentRow();
    if (row < 0)
        return;
    const QueueButtons b = QueueButtonsFor(options_.reviewMode, rows_->value(row, QStringLiteral("SFZT")), dm_.LoginName);
    btSubmit->setEnabled(b.submit);
    btAccept->setEnabled(b.accept);
    btAudit->setEnabled(b.audit);
    btDelete->setEnabled(b.remove);
    // The caption doubles as the permission: empty means the button stays disabled and keeps its
    // former text.
    if (!b.modifyCaption.isEmpty()) {
        btModify->setText(b.modifyCaption);
        btModify->setEnabled(true);
    }
}

// An empty id opens a new prescription; mode 0 is used for adding and editing, 1 for reviewing.
// True means that the window was run, not that anything was saved, so callers reload in either
// case.
bool TFormXS_CF_Manager::openPrescription(const QString& id, int mode, QString* newId)
{
    const QString window = PrescriptionWindowClass(dm_);
    if (!Pickers::Require(window, QStringLiteral("处方单"), this))
        return false;
    Pickers::Request request;
    request.args = {{QStringLiteral("MemberCode"), QString()}, {QStringLiteral("ID"), id}, {QStringLiteral("Mode"), mode}};
    // Lent as a plain pointer; pairs_ keeps ownership and outlives the call.
    request.rows = pairs_.get();
    QVariantMap result;
    Pickers::Run(window, request, &result);
    // Empty when the window returned no ID; retrieve then stands on the last row.
    if (newId)
        *newId = text(result.value(QStringLiteral("ID")));
    return true;
}

void TFormXS_CF_Manager::btAddClick()
{
    QString id;
    if (openPrescription(QString(), 0, &id))
        retrieve(id);
}

// A disabled button sends no click, so the test of isEnabled matters for calls that come from
// elsewhere.
void TFormXS_CF_Manager::btModifyClick()
{
    const QString id = currentValue("ID");
    if (id.isEmpty() || !btModify->isEnabled())
        return;
    if (openPrescription(id, 0))
        retrieve(id);
}

// The state shown on the list goes along with the id, and a lost outcome is reported as a state
// that has changed meanwhile.
void TFormXS_CF_Manager::btSubmitClick()
{
    const QString id = currentValue("ID");
    const QString shown = currentValue("SFZT");
    if (id.isEmpty() || !btSubmit->isEnabled())
        return;
    ReviewOutcome r;
    try {
        r = SubmitPrescription(dm_.MainConnection, id, shown);
    } catch (const db::DbError& e) {
        r.message = e.message();
    }
    if (r.ok)
        MsgBox(this, QStringLiteral("【提交处方】成功！"), kNotice, mb::Ok);
    else if (r.lost)
        MsgBox(this, QStringLiteral("【提交处方】失败，原因：审方状态已改变！"), kNotice, mb::Ok | mb::IconWarning);
    else
        MsgBox(this, QStringLiteral("【提交处方】失败，原因：") + r.message, kNotice, mb::Ok | mb::IconWarning);
    // Reloads after failure as well, since a failure may mean that the list was out of date.
    retrieve(id);
}

// Follows the same course as submitting, but also hands over the operator's name as the one who
// accepts.
void TFormXS_CF_Manager::btAcceptClick()
{
    const QString id = currentValue("ID");
    const QString shown = currentValue("SFZT");
    if (id.isEmpty() || !btAccept->isEnabled())
        return;
    const ReviewOutcome r = AcceptPrescription(dm_.MainConnection, id, shown, dm_.OperatorName);
    if (r.ok)
        MsgBox(this, QStringLiteral("【接收处方】成功！"), kNotice, mb::Ok);
    else if (r.lost)
        MsgBox(this, QStringLiteral("【接收处方】失败，原因：审方状态已改变！"), kNotice, mb::Ok | mb::IconWarning);
    else
        MsgBox(this, QStringLiteral("【接收处方】失败，原因：") + r.message, kNotice, mb::Ok | mb::IconWarning);
    retrieve(id);
}

// The review mode decides the way: remote review opens the whole prescription, mode 1 asks for the
// result in a small dialog and writes it here, and any other mode does nothing.
void TFormXS_CF_Manager::btAuditClick()
{
    const int row = currentRow();
    if (row < 0 || !btAudit->isEnabled())
        return;
    const QString id = currentValue("ID");
    const QString type = currentValue("CFLX");
    const QString dept = currentValue("BMBM");
    // Taken before the dialog opens, so WriteReview receives the state the user saw when starting
    // the review.
    const QString shown = currentValue("SFZT");
    if (options_.reviewMode == kRemoteReview) {
        // A substring test, so a post field naming several posts passes as long as this one is
        // among them.
        if (!operatorPost_.contains(QStringLiteral("处方审核岗"))) {
            MsgBox(this, QStringLiteral("您在[基础资料->员工资料]中的[岗位]不是[处方审核岗]，不能审方！"), kNotice,
                   mb::Ok | mb::IconWarning);
            return;
        }
        // Also by substring: 执业药师 is refused for a type containing 中药, while 执业中药师 does not
        // contain 执业药师 and goes on.
        if (operatorTitle_.contains(QStringLiteral("执业药师")) && type.contains(QStringLiteral("中药"))) {
            MsgBox(this, QStringLiteral("您在[基础资料->员工资料]中的[职称]是[执业药师]，不能审核中药处方！"), kNotice,
                   mb::Ok | mb::IconWarning);
            return;
        }
        // The result is not written here in this mode; the list is only reloaded once the window
        // has been run.
        if (!openPrescription(id, 1))
            return;
    } else if (options_.reviewMode == 1) {
        std::unique_ptr<TFormXS_CF_Audit1> dialog(
            TFormXS_CF_Audit1::CreateFor(this, dm_, 0, dept, type, options_.verifyMode));
        if (dialog->exec() != QDialog::Accepted)
            return;
        // Copied out before the reset below destroys the dialog. The fields are filled by
        // position, so their order must match ReviewResult.
        const ReviewResult result{dialog->ReviewResult, dialog->ReviewNote, dialog->ReviewerName, operatorNationalCode_};
        dialog.reset();
        ReviewOutcome r;
        try {
            // The server's time is fetched inside the try as well, so a DbError from that call is
            // reported like one from the write.
            r = WriteReview(dm_.MainConnection, id, shown, result, dm_.GetServerNow());
        } catch (const db::DbError& e) {
            r.message = e.message();
        }
        // Success gives no message; the reloaded row shows the new state.
        if (r.lost)
            MsgBox(this, QStringLiteral("【审方】失败，原因：审方状态已改变！"), kNotice, mb::Ok | mb::IconWarning);
        else if (!r.ok)
            MsgBox(this, QStringLiteral("【审方】失败，原因：") + r.message, kNotice, mb::Ok | mb::IconWarning);
    } else {
        return;
    }
    retrieve(id);
}

// Checks in three steps: the rules against the row as listed, then the user's consent, then the
// deletion itself, which can still fail and report why.
void TFormXS_CF_Manager::btDeleteClick()
{
    const int row = currentRow();
    if (row < 0 || !btDelete->isEnabled())
        return;
    const QString id = currentValue("ID");
    const QString refusal = DeleteRefusal(dm_.LoginName, dm_.OperatorName, currentValue("ZDR"),
                                          rows_->value(row, QStringLiteral("SFZT")), rows_->value(row, QStringLiteral("YY")));
    if (!refusal.isEmpty()) {
        MsgBox(this, refusal, kNotice, mb::Ok | mb::IconWarning);
        return;
    }
    // The second button is the default, so pressing Enter at once deletes nothing.
    if (MsgBox(this, QStringLiteral("您确信要删除当前行吗?"), kNotice, mb::YesNo | mb::IconQuestion | mb::DefaultButton2) !=
        mb::IdYes)
        return;
    const ReviewOutcome r = DeletePrescription(dm_.MainConnection, id, dm_.LoginName, dm_.OperatorName);
    if (!r.ok) {
        if (r.lost)
            MsgBox(this, r.message, kNotice, mb::Ok | mb::IconWarning);
        else
            MsgBoxWithReason(this, QStringLiteral("删除失败！"), r.message, kNotice, mb::Ok | mb::IconWarning);
        retrieve(id);
        return;
    }
    // The neighbour's id is read from the old list before retrieve replaces it. Deleting row 4
    // stands on what was row 3; deleting row 0 passes an empty id and ends on the last row.
    retrieve(row > 0 ? text(rows_->value(row - 1, QStringLiteral("ID"))) : QString());
}

void TFormXS_CF_Manager::btOptionClick()
{
    if (!WindowRegistry::Require(QStringLiteral("TFormZL_CF"), QStringLiteral("选项配置"), this))
        return;
    WindowRegistry::RunModal(QStringLiteral("TFormZL_CF"), this);
    // The options window may have changed both the polling interval and the review mode. The timer
    // is set anew here, and the buttons are worked out again from the new mode without fetching
    // the list.
    LoadReviewOptions();
    DBEdit_IDChange();
}

// Does nothing without the right found in the constructor or without a row.
void TFormXS_CF_Manager::DBGridEh1DblClick()
{
    const QString id = currentValue("ID");
    if (!headerEdit_ || id.isEmpty())
        return;
    {
        // The inner block destroys the window before the list is reloaded. The reload follows even
        // when nothing was saved, which also shows other users' changes.
        std::unique_ptr<TFormXS_CF_Edit> w(TFormXS_CF_Edit::CreateFor(this, dm_, id));
        w->exec();
    }
    retrieve(id);
}

void TFormXS_CF_Manager::Timer1Timer()
{
    try {
        // Starts from the mark that retrieve last set, so the search concerns submissions later
        // than those already listed.
        RemindOfSubmissions(dm_.MainConnection, LastSeenTime, options_.soundFile, *player_);
    } catch (const db::DbError&) {
        // A poll that cannot reach the database stays silent; the next tick asks again.
    }
}

// The three keys match the hints in the labels and end here; everything else goes to the base
// window.
void TFormXS_CF_Manager::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_F1:
        DateTimePicker1->setFocus();
        return;
    case Qt::Key_F2:
        DBLookupComboboxEh_BM->setFocus();
        return;
    case Qt::Key_F3:
        Edit_Filter->setFocus();
        return;
    default:
        TChildForm::keyPressEvent(event);
    }
}

}  // namespace clinic
