/*
 * Loads prescriptions from CFD_ZB into rows_, shows them in a grid, and returns one chosen row to
 * the caller through the Chosen fields. The constructor builds the widgets and ends with a first
 * btRetrieveClick, so the list is filled before the dialog is shown. After that, each change of
 * row goes through setButtons, which derives the permitted actions from the row's review state.
 * New, edit and delete change the database, then either reload the list or drop the row from it.
 * ChoicePicker, at the end, wraps the dialog for the picker registry and turns the Chosen fields
 * into a map once it has been accepted.
 */
#include "XS_CF_ChoiceForm.h"

#include "ClinicGrid.h"
#include "ReviewQueue.h"
#include "XS_CF_AddForm.h"

#include "base/DateHelpers.h"
#include "base/IniFile.h"
#include "base/Prompter.h"
#include "db/Db.h"
#include "db/SqlText.h"
#include "lists/Pickers.h"
#include "session/DMForm.h"
#include "session/Rights.h"
#include "ui/DataGrid.h"

#include <QApplication>
#include <QBrush>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace clinic {

namespace {

const QString kNotice = QStringLiteral("提示：");

// Null database values become empty strings, so callers can compare or test isEmpty() without a
// separate null check.
QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

// Review state of a row as a number, taken from SFZT. The rest of the code branches on 1 to 5, in
// the order of the radio buttons after "全部".
int state(const RowSet& rows, int row) { return ReviewStateNumber(rows.value(row, QStringLiteral("SFZT"))); }

// A state number without a name still gets a visible label instead of an empty cell.
QString stateName(int s)
{
    const QString name = ReviewStateName(s);
    return name.isEmpty() ? QStringLiteral("不详") : name;
}

// QDialog makes push buttons auto-default, so Enter could click one of them. That is switched off
// because keyPressEvent uses Enter to move the focus.
QPushButton* button(const QString& caption, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setAutoDefault(false);
    return b;
}

}  // namespace

// Rows returned by the pharmacist are drawn red.
class TFormXS_CF_Choice::Model : public RowSetModel {
public:
    using RowSetModel::RowSetModel;
    QVariant data(const QModelIndex& index, int role) const override
    {
        // Only the text colour is overridden, and only for state 5; other roles and rows fall
        // through to the base model. The state is read at each paint, so a refresh is enough to
        // recolour a row.
        if (role == Qt::ForegroundRole && index.isValid() && state(const_cast<Model*>(this)->rowSet(), index.row()) == 5)
            return QBrush(Qt::red);
        return RowSetModel::data(index, role);
    }
};

// The caller owns the returned dialog. Construction already queries the departments and the
// prescriptions, so dm.MainConnection must be usable before this call.
TFormXS_CF_Choice* TFormXS_CF_Choice::CreateFor(QWidget* owner, TFormDM& dm, const RowSet* incompatible,
                                                const QString& customerCode)
{
    return new TFormXS_CF_Choice(owner, dm, incompatible, customerCode);
}

TFormXS_CF_Choice::TFormXS_CF_Choice(QWidget* owner, TFormDM& dm, const RowSet* incompatible,
                                     const QString& customerCode)
    : QDialog(owner), dm_(dm), incompatible_(incompatible), customerCode_(customerCode), rows_(dm.MainConnection),
      depts_(dm.MainConnection), CdsAuth(dm.MainConnection), SQL_CFD_ZB(dm.MainConnection),
      SQL_CFD_MX(dm.MainConnection)
{
    setObjectName(QStringLiteral("FormXS_CF_Choice"));
    setWindowTitle(QStringLiteral("处方选择"));
    resize(1100, 600);

    // Without an ini object both modes keep their in-class value of 1, the same value used when a
    // key is absent.
    if (dm_.IniDefault) {
        ReviewMode = dm_.IniDefault->ReadInteger(QStringLiteral("CFD"), QStringLiteral("SFLX"), 1);
        VerifyMode = dm_.IniDefault->ReadInteger(QStringLiteral("CFD"), QStringLiteral("YZLX"), 1);
    }

    auto* outer = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    outer->addWidget(PageControl1);
    auto* page = new QWidget(PageControl1);
    PageControl1->addTab(page, QStringLiteral("普通处方"));
    auto* eRx = new QWidget(PageControl1);
    PageControl1->addTab(eRx, QStringLiteral("电子处方"));
    // The page is built in any case. Only its tab is disabled when no insurance module is running
    // or the module offers no electronic prescriptions.
    buildElectronicPage(eRx);
    InsuranceModule* running = dm_.Insurance();
    PageControl1->setTabEnabled(1, running && running->OffersElectronicPrescriptions());

    auto* v = new QVBoxLayout(page);
    auto* row1 = new QHBoxLayout;
    row1->addWidget(new QLabel(QStringLiteral("开方日期："), page));
    DateTimePicker1 = DateHelpers::NewDateBox(page);
    row1->addWidget(DateTimePicker1);
    row1->addWidget(new QLabel(QStringLiteral("至"), page));
    DateTimePicker2 = DateHelpers::NewDateBox(page);
    row1->addWidget(DateTimePicker2);
    ComboBox_sd = new QComboBox(page);
    row1->addWidget(ComboBox_sd);
    row1->addWidget(new QLabel(QStringLiteral("部门："), page));
    DBLookupComboboxEh_BM = new QComboBox(page);
    row1->addWidget(DBLookupComboboxEh_BM, 1);
    btRetrieve = button(QStringLiteral("查询[&R]"), page);
    row1->addWidget(btRetrieve);
    v->addLayout(row1);

    auto* row2 = new QHBoxLayout;
    // The order matters: the index of a caption is the SFZT value it filters on. Index 4, "审方通过",
    // makes the query ask for SFZT = 4, and index 0 asks for no state at all.
    static const char* const radios[] = {"全部", "处方登记", "处方提交", "审方接收", "审方通过", "审方退回"};
    for (int i = 0; i < 6; ++i) {
        RB[i] = new QRadioButton(QString::fromUtf8(radios[i]), page);
        RB[i]->setObjectName(QStringLiteral("RB") + QString::number(i));
        row2->addWidget(RB[i]);
        // clicked fires on user action but not on setChecked, so checking RB[0] below leaves
        // StateFilter at its initial 0, which already matches. A click only stores the number and
        // does not reload the list.
        connect(RB[i], &QRadioButton::clicked, this, [this, i] { StateFilter = i; });
    }
    RB[0]->setChecked(true);
    row2->addWidget(new QLabel(QStringLiteral("快速过滤[F1]："), page));
    Edit_Filter = new QLineEdit(page);
    Edit_Filter->setMaxLength(16);
    // Lets eventFilter take the Up and Down keys while the cursor stays in the filter box.
    Edit_Filter->installEventFilter(this);
    row2->addWidget(Edit_Filter, 1);
    v->addLayout(row2);

    DBGridEh1 = new DataGrid(page);
    v->addWidget(DBGridEh1, 1);

    auto* row3 = new QHBoxLayout;
    row3->addStretch(1);
    // These buttons sit in the outer layout below the tabs, so they stay visible whichever page is
    // open.
    btChoice = button(QStringLiteral("选择[&C]"), this);
    btAdd = button(QStringLiteral("新增[&N]"), this);
    btModify = button(QStringLiteral("编辑[&M]"), this);
    btDelete = button(QStringLiteral("删除[&D]"), this);
    btExit = button(QStringLiteral("退出[&E]"), this);
    btLoadLyt = button(QStringLiteral("提取苓语堂处方"), this);
    btShowImg = button(QStringLiteral("扫码开方[&B]"), this);
    // Depends only on the settings, so it is decided once here; setButtons leaves this button
    // alone and handles btShowImg per row.
    btLoadLyt->setEnabled(!dm_.Settings.AppId.isEmpty());
    btShowImg->setEnabled(false);
    // Positions 0 and 1 come before the stretch added above, which puts these two at the left edge
    // and the other five at the right.
    row3->insertWidget(0, btLoadLyt);
    row3->insertWidget(1, btShowImg);
    for (QPushButton* b : {btChoice, btAdd, btModify, btDelete, btExit})
        row3->addWidget(b);
    outer->addLayout(row3);

    connect(btRetrieve, &QPushButton::clicked, this, &TFormXS_CF_Choice::btRetrieveClick);
    connect(ComboBox_sd, &QComboBox::currentIndexChanged, this, &TFormXS_CF_Choice::ComboBox_sdChange);
    connect(Edit_Filter, &QLineEdit::textChanged, this, &TFormXS_CF_Choice::Edit_FilterChange);
    connect(btChoice, &QPushButton::clicked, this, &TFormXS_CF_Choice::btChoiceClick);
    connect(btAdd, &QPushButton::clicked, this, &TFormXS_CF_Choice::btAddClick);
    connect(btModify, &QPushButton::clicked, this, &TFormXS_CF_Choice::btModifyClick);
    connect(btDelete, &QPushButton::clicked, this, &TFormXS_CF_Choice::btDeleteClick);
    connect(btExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(btLoadLyt, &QPushButton::clicked, this, &TFormXS_CF_Choice::btLoadLytClick);
    connect(btShowImg, &QPushButton::clicked, this, &TFormXS_CF_Choice::btShowImgClick);
    // A double click does not go through the button, so its enabled state is checked here to keep
    // rows that may not be chosen from being taken.
    connect(DBGridEh1->view(), &QTableView::doubleClicked, this, [this] {
        if (btChoice->isEnabled())
            btChoiceClick();
    });

    {
        // Adding items to an empty combo box changes its current index, which would run
        // ComboBox_sdChange and rewrite the dates during construction.
        const QSignalBlocker block(ComboBox_sd);
        DateHelpers::FillDatePresets(ComboBox_sd);
    }
    const QDate session = dm_.SessionDate.isValid() ? dm_.SessionDate : QDate::currentDate();
    DateTimePicker1->setDate(session);
    DateTimePicker2->setDate(session);
    LoadDepartmentLookup(dm_, depts_, false, true, QStringLiteral("ALL"));
    FillLookupBox(DBLookupComboboxEh_BM, depts_, QStringLiteral("BM"), QStringLiteral("MC"));
    // Starts on the operator's own department when the list has it, otherwise on the entry whose
    // value is "%".
    const int own = DBLookupComboboxEh_BM->findData(dm_.OperatorDept);
    DBLookupComboboxEh_BM->setCurrentIndex(own >= 0 ? own : DBLookupComboboxEh_BM->findData(QStringLiteral("%")));

    // Must come after the dates, the department and the grid are set up, because the retrieval
    // reads all of them.
    btRetrieveClick();
    PageControl1->setCurrentIndex(0);
}

TFormXS_CF_Choice::~TFormXS_CF_Choice() { removeRenderedPictures(); }

// Returns -1 when nothing is current or the index lies beyond the rows now in the list, so callers
// need to test only for a negative value.
int TFormXS_CF_Choice::currentRow() const
{
    const QModelIndex i = DBGridEh1->view()->currentIndex();
    return i.isValid() && i.row() < rows_.count() ? i.row() : -1;
}

// An out-of-range row, such as -1 for an empty list, moves nothing but still updates the buttons.
// That explicit call is also needed when the row number stays the same while its content changed,
// as currentRowChanged does not fire then.
void TFormXS_CF_Choice::setCurrentRow(int row)
{
    if (model_ && row >= 0 && row < rows_.count()) {
        int column = DBGridEh1->columnOf(QStringLiteral("ID"));
        DBGridEh1->view()->setCurrentIndex(model_->index(row, column < 0 ? 0 : column));
    }
    setButtons();
}

void TFormXS_CF_Choice::btRetrieveClick()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The destructor gives the cursor back on every way out, including an exception from the
    // query. Override cursors stack, so each set needs exactly one restore.
    struct Restore {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    {
        // Clearing the box would otherwise run Edit_FilterChange and rebuild the view on the old
        // rows just before they are replaced.
        const QSignalBlocker block(Edit_Filter);
        Edit_Filter->clear();
    }
    db::Connection& c = dm_.MainConnection;
    const db::Dialect& d = c.dialect();
    const db::Name table("CFD_ZB");
    const db::Name dept("BMBM");
    // Whole days: the last day ends where the next begins, a fraction of a second included.
    QString sql = QStringLiteral("select * from ") + table.sql(d) + QStringLiteral(" where (YJ=:yj or (RQ>=:rq1 and RQ<:rq2))");
    // From 3 May to 5 May the bounds are 3 May 00:00 inclusive and 6 May 00:00 exclusive. The
    // brackets around the "or" make the conditions appended below apply to rows with YJ = T as
    // well, which skip only the date test.
    QList<QPair<QString, QVariant>> params{{QStringLiteral("yj"), QStringLiteral("T")},
                                           {QStringLiteral("rq1"), DateTimePicker1->date().startOfDay()},
                                           {QStringLiteral("rq2"), DateTimePicker2->date().addDays(1).startOfDay()}};
    AddDepartmentCondition(dm_, dept, DBLookupComboboxEh_BM->currentData().toString(), sql, params);
    if (StateFilter > 0) {
        sql += QStringLiteral(" and SFZT=:sfzt");
        params.append({QStringLiteral("sfzt"), QString::number(StateFilter)});
    }
    // Within equal YJ values the latest date comes last, which fits the jump to the last row at
    // the end of this method.
    sql += QStringLiteral(" order by YJ desc, RQ, ID");

    // The row filter goes together with the text cleared above, so the empty filter box and the
    // new list agree.
    rows_.ClearFilter();
    rows_.Open(sql, params);
    rows_.AddColumn({QStringLiteral("ZTMC"), QStringLiteral("varchar")});
    for (int r = 0; r < rows_.count(); ++r)
        rows_.setValue(r, QStringLiteral("ZTMC"), stateName(state(rows_, r)));

    // The model is created once and keeps referring to rows_; later retrievals only refresh it.
    // The connection must follow setModel, because the view gets a new selection model there, and
    // making it once keeps setButtons from running twice per change.
    if (!model_) {
        model_ = new Model(rows_, this);
        DBGridEh1->setModel(model_);
        connect(DBGridEh1->view()->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                &TFormXS_CF_Choice::setButtons);
        // Column positions are looked up by name, which needs the opened result set.
        model_->setCheckColumn(rows_.columnIndex(QStringLiteral("YY")), true);
        model_->setCheckColumn(rows_.columnIndex(QStringLiteral("YJ")), true);
        DBGridEh1->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    } else {
        model_->refresh();
    }
    // The queue's columns, with the link flag first and the price rise before the comment.
    QList<ShownColumn> shown = PrescriptionListColumns(VeterinaryEdition(dm_));
    shown.prepend({"YY", "引用"});
    // The size is taken after the prepend: ten queue columns become eleven, BL goes in at index
    // 10, and the former last column moves to index 11.
    shown.insert(shown.size() - 1, {"BL", "上浮比例"});
    ShowColumns(*DBGridEh1, shown, false);
    // For an empty result this passes -1, which leaves no current row and disables the row
    // buttons.
    setCurrentRow(rows_.count() - 1);
}

// Filters the loaded rows in memory, without a new query, at each change of the text.
void TFormXS_CF_Choice::Edit_FilterChange()
{
    const QString typed = Edit_Filter->text();
    if (typed.isEmpty()) {
        rows_.ClearFilter();
    } else {
        // The text is captured by value because the filter is kept in rows_ after this method has
        // returned.
        rows_.SetFilter([typed](const RowSet& rows, int row) { return QuickFilterMatches(rows, row, typed); });
    }
    if (model_)
        model_->refresh();
    // When nothing matches, row 0 does not exist, so the call only switches the row buttons off.
    setCurrentRow(0);
}

// Changes the two date boxes only; the list follows at the next retrieval.
void TFormXS_CF_Choice::ComboBox_sdChange()
{
    const QDate session = dm_.SessionDate.isValid() ? dm_.SessionDate : QDate::currentDate();
    DateHelpers::GetPresetDateRange(ComboBox_sd->currentText(), session, DateTimePicker1, DateTimePicker2);
}

// Turns the row buttons off first and then enables what the state permits, so an unknown state or
// no current row leaves them all disabled.
void TFormXS_CF_Choice::setButtons()
{
    for (QPushButton* b : {btChoice, btModify, btDelete, btShowImg})
        b->setEnabled(false);
    const int row = currentRow();
    if (row < 0)
        return;
    const int s = state(rows_, row);
    btShowImg->setEnabled((s == 1 || s == 5) && text(rows_.value(row, QStringLiteral("CFLY"))).contains(QStringLiteral("杏联")));
    switch (s) {
    // States 1 and 5 can still be changed, hence edit and delete. The same button is relabelled
    // "调阅" for states 2 to 4; btModifyClick opens the same window in both cases.
    case 1:
    case 5:
        btModify->setText(QStringLiteral("编辑[&M]"));
        btModify->setEnabled(true);
        btDelete->setEnabled(true);
        break;
    // An approved prescription is the only one that can be chosen, and it falls through to gain
    // the reading button as well.
    case 4:
        btChoice->setEnabled(true);
        [[fallthrough]];
    case 2:
    case 3:
        btModify->setText(QStringLiteral("调阅[&L]"));
        btModify->setEnabled(true);
        break;
    default:
        break;
    }
}

// Repeats the enabled test because the double click and direct callers can reach this without
// pressing the button.
void TFormXS_CF_Choice::btChoiceClick()
{
    const int row = currentRow();
    if (row < 0 || !btChoice->isEnabled())
        return;
    ChoosePrescription(rows_, row);
}

// The steps that can refuse come first, so a false result leaves the Chosen fields untouched and
// the dialog open. With GspCheck a used prescription is refused outright; otherwise the user may
// confirm, with No as the default answer.
bool TFormXS_CF_Choice::ChoosePrescription(RowSet& list, int row)
{
    if (text(list.value(row, QStringLiteral("YY"))) == QLatin1String("T")) {
        if (dm_.Settings.GspCheck) {
            MsgBox(this, QStringLiteral("该处方已被引用过，不能重复引用！"), kNotice, mb::Ok | mb::IconWarning);
            return false;
        }
        if (MsgBox(this, QStringLiteral("该处方已被引用过，您确信要继续引用吗?"), kNotice,
                   mb::YesNo | mb::IconQuestion | mb::DefaultButton2) != mb::IdYes)
            return false;
    }
    if (!fetchPlatformPictures(list, row))
        return false;
    ChosenID = text(list.value(row, QStringLiteral("ID")));
    ChosenMemberCode = text(list.value(row, QStringLiteral("BM")));
    ChosenName = text(list.value(row, QStringLiteral("XM")));
    ChosenAddress = text(list.value(row, QStringLiteral("DZ")));
    ChosenPhone = text(list.value(row, QStringLiteral("DH")));
    ChosenIdNumber = text(list.value(row, QStringLiteral("SFZH")));
    // A null BL converts to 0, the same value the field has when nothing was chosen.
    ChosenBL = list.value(row, QStringLiteral("BL")).toDouble();
    ChosenDoctor = text(list.value(row, QStringLiteral("CFYS")));
    ChosenPharmacist = text(list.value(row, QStringLiteral("SFYS")));
    ChosenDiseaseCode = text(list.value(row, QStringLiteral("JBBM")));
    ChosenDiagnosis = text(list.value(row, QStringLiteral("ZDJG")));
    accept();
    return true;
}

// Reloads the list whatever the result of the window, since it may have saved before being closed.
// For a new prescription the number is known only afterwards, so it is read from the window before
// the block destroys it.
void TFormXS_CF_Choice::openPrescription(const QString& customer, const QString& id)
{
    QString standAt = id;
    {
        const PrescriptionEdition edition =
            VeterinaryEdition(dm_) ? PrescriptionEdition::Veterinary : PrescriptionEdition::Ordinary;
        std::unique_ptr<TFormXS_CF_Add> w(TFormXS_CF_Add::CreateFor(this, dm_, incompatible_, customer, id, 0, edition));
        w->exec();
        if (standAt.isEmpty())
            standAt = w->CurrentID();
    }
    btRetrieveClick();
    // The reload applies the dates, department and state again, so the prescription may no longer
    // be listed; the cursor then stays on the last row.
    standOn(standAt);
}

void TFormXS_CF_Choice::standOn(const QString& id)
{
    if (id.isEmpty())
        return;
    for (int r = 0; r < rows_.count(); ++r)
        if (text(rows_.value(r, QStringLiteral("ID"))) == id) {
            setCurrentRow(r);
            return;
        }
}

void TFormXS_CF_Choice::btAddClick() { openPrescription(customerCode_, QString()); }

void TFormXS_CF_Choice::btModifyClick()
{
    const int row = currentRow();
    const QString id = row < 0 ? QString() : text(rows_.value(row, QStringLiteral("ID")));
    // An empty number would make openPrescription start a new prescription, so nothing opens
    // without one.
    if (!id.isEmpty())
        openPrescription(QString(), id);
}

void TFormXS_CF_Choice::btDeleteClick()
{
    const int row = currentRow();
    if (row < 0 || rows_.count() == 0)
        return;
    // A true result ends the deletion here, before any question is asked.
    if (CheckBillRight(dm_, QStringLiteral("CFD"), QStringLiteral("Delete")))
        return;
    // Only the operator named in ZDR may delete, except for the login "admin", which is compared
    // without regard to case.
    if (dm_.LoginName.toLower() != QLatin1String("admin") &&
        text(rows_.value(row, QStringLiteral("ZDR"))) != dm_.OperatorName) {
        MsgBox(this, QStringLiteral("该处方非您本人录入，不能删除！"), kNotice, mb::Ok | mb::IconWarning);
        return;
    }
    if (MsgBox(this, QStringLiteral("您确信要删除当前行吗?"), kNotice, mb::YesNo | mb::IconQuestion | mb::DefaultButton2) !=
        mb::IdYes)
        return;
    const QString id = text(rows_.value(row, QStringLiteral("ID")));
    db::Connection& c = dm_.MainConnection;
    const db::Dialect& d = c.dialect();
    bool deleted = false;
    {
        // Only a prescription still being written or returned: one submitted meanwhile stays.
        db::Transaction t(c);
        // The header delete doubles as the state check: the list may be stale, but the database
        // row must still be in state 1 or 5. Its row count decides whether the CFD_MX lines go
        // too, and only that path commits, so header and lines disappear together.
        const int headers = db::exec(c,
                                     QStringLiteral("delete from ") + db::Name("CFD_ZB").sql(d) +
                                         QStringLiteral(" where ID=:id and SFZT in (:s1, :s5)"),
                                     {{QStringLiteral("id"), id}, {QStringLiteral("s1"), QStringLiteral("1")},
                                      {QStringLiteral("s5"), QStringLiteral("5")}});
        if (headers == 1) {
            db::exec(c, QStringLiteral("delete from ") + db::Name("CFD_MX").sql(d) + QStringLiteral(" where ID=:id"),
                     {{QStringLiteral("id"), id}});
            t.commit();
            deleted = true;
        }
    }
    if (!deleted) {
        MsgBox(this, QStringLiteral("该处方已被他人修改，不能删除！"), kNotice, mb::Ok | mb::IconWarning);
        return;
    }
    // The row is dropped from the loaded list without a new query, which keeps the filter. The
    // cursor stays at the same position or moves to the new last row: deleting index 4 of five
    // rows gives min(4, 3) = 3, and deleting the only row gives -1.
    rows_.Remove(row);
    model_->refresh();
    setCurrentRow(std::min(row, rows_.count() - 1));
}

void TFormXS_CF_Choice::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        Edit_Filter->setFocus();
        return;
    }
    // Enter moves to the next field like Tab instead of reaching QDialog, which would look for a
    // default button. Other keys, Escape included, keep their dialog behaviour.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TFormXS_CF_Choice::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Edit_Filter && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            // Walk the rows while typing.
            const int row = currentRow() + (key == Qt::Key_Up ? -1 : 1);
            if (row >= 0 && row < rows_.count())
                setCurrentRow(row);
            // The key is consumed even at the first or last row, so it has no other effect in the
            // filter box.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

namespace {

// Adapts the dialog to the picker interface. The window is created, and its first query run, in
// the constructor; Run only shows it.
class ChoicePicker : public Pickers::Picker {
public:
    // request.rows is passed on as the incompatible pairs. The dialog keeps just the pointer, so
    // those rows must outlive the picker.
    ChoicePicker(QWidget* owner, Pickers::Request& request)
        : window_(TFormXS_CF_Choice::CreateFor(owner, *FormDM, request.rows,
                                                request.args.value(QStringLiteral("CustomerCode")).toString()))
    {
    }
    bool Run() override { return window_->exec() == QDialog::Accepted; }
    // Reads the fields after Run; the window still exists because the picker owns it. The keys are
    // plain strings, so renaming one also means changing whoever reads the map.
    QVariantMap Result() const override
    {
        const TFormXS_CF_Choice& w = *window_;
        return {{QStringLiteral("ChosenID"), w.ChosenID},
                {QStringLiteral("ChosenBL"), w.ChosenBL},
                {QStringLiteral("ChosenMemberCode"), w.ChosenMemberCode},
                {QStringLiteral("ChosenName"), w.ChosenName},
                {QStringLiteral("ChosenAddress"), w.ChosenAddress},
                {QStringLiteral("ChosenPhone"), w.ChosenPhone},
                {QStringLiteral("ChosenIdNumber"), w.ChosenIdNumber},
                {QStringLiteral("ChosenDoctor"), w.ChosenDoctor},
                {QStringLiteral("ChosenPharmacist"), w.ChosenPharmacist},
                {QStringLiteral("ChosenDiseaseCode"), w.ChosenDiseaseCode},
                {QStringLiteral("ChosenDiagnosis"), w.ChosenDiagnosis},
                {QStringLiteral("HiRxNo"), w.HiRxNo},
                {QStringLiteral("RxCheckBizSn"), w.RxCheckBizSn}};
    }

private:
    std::unique_ptr<TFormXS_CF_Choice> window_;
};

}  // namespace

// Must run before the picker is requested by this name. Registering creates no window; the lambda
// builds one for each request.
void RegisterPrescriptionChoice()
{
    Pickers::Register(QStringLiteral("TFormXS_CF_Choice"), [](QWidget* owner, Pickers::Request& request) {
        return std::unique_ptr<Pickers::Picker>(new ChoicePicker(owner, request));
    });
}

}  // namespace clinic
