/*
 * Runs two sibling windows over one shared list: the receipt of transfers and their acceptance.
 * The base form queries the list, and each change of current row reads that transfer's lines
 * afresh through three hooks the windows override. Typed temperatures, locations and inspection
 * values stay in the in-memory line set until the command button gathers them by line number and
 * hands them to one posting call. Every command then reloads the list, so nothing typed outlasts
 * it. The base constructor builds the widgets but loads nothing; each window finishes its own
 * widgets first and then calls ApplyListMode, which starts the first load.
 */
#include "KC_DRSHForm.h"

#include "TransferReceipt.h"

#include "AcceptancePictures.h"

#include "base/DateHelpers.h"
#include "base/Prompter.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "docs/Balances.h"
#include "docs/DocumentHelpers.h"
#include "lists/Pickers.h"
#include "session/DMForm.h"
#include "session/Rights.h"
#include "ui/BLL_2.h"
#include "ui/DataGrid.h"
#include "ui/HotKeys.h"
#include "ui/WindowRegistry.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

namespace inventory {

namespace {

const QString kNotice = QStringLiteral("提示：");

// Auto-default is switched off because Qt turns it on for push buttons inside a dialog, where
// Enter in an edit box would then press one of them.
QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

using Shown = TReceivingListForm::LineColumn;
// The array order is the display order, and field names must match the columns of the list query.
// Only ZJE is marked as a cost, so it alone disappears when costs are hidden.
const Shown kListColumns[] = {
    {"ID", "单据编号"},   {"RQ", "开单日期"},   {"DCBMMC", "调出部门"}, {"DCCKMC", "调出仓库"},
    {"DRBMMC", "调入部门"}, {"DRCKMC", "调入仓库"}, {"ZSL", "总数量"},   {"ZJE", "总金额", true},
    {"YSGJ", "运输工具"}, {"QYSJ", "起运时间"}, {"DHSJ", "到货时间"}, {"QRR", "收货人"},
    {"QRRQ", "收货日期"}, {"YS", "已验收"},     {"YSR", "验收人"},   {"YSRQ", "验收日期"}, {"BZ", "备注"},
};
// Here DJ and JE are the cost columns. Every column starts read-only; QYWD, DHWD and HWBM are
// opened for typing later by adjustLineColumns.
const QList<Shown> kLineColumns = {
    {"XH", "序号"},     {"YPBM", "药品编码"}, {"YPMC", "药品名称"}, {"YPGG", "规格"},     {"JXMC", "剂型"},
    {"CDMC", "产地"},   {"SCCJ", "生产厂家"}, {"PZWH", "批准文号"}, {"SCPH", "生产批号"}, {"SCRQ", "生产日期"},
    {"YXQZ", "有效期至"}, {"JLDW", "单位"},  {"SL", "数量"},       {"DJ", "单价", true},   {"JE", "金额", true},
    {"JS", "整件数"},   {"SS", "散装数"},     {"QYWD", "起运温度"}, {"DHWD", "到货温度"}, {"HWBM", "货位编号"},
};

// Only the listed columns, in their order, titled; the cost columns hidden without the right.
template <typename Columns>
void layColumns(DataGrid& grid, const Columns& shown, bool hideCost)
{
    QList<GridColumn>& columns = grid.columns();
    // Everything is hidden and locked first, so a column the query returns but the table does not
    // list stays out of sight and cannot be edited.
    for (GridColumn& c : columns) {
        c.visible = false;
        c.readOnly = true;
    }
    QHeaderView* header = grid.view()->horizontalHeader();
    int place = 0;
    for (const Shown& s : shown) {
        // A listed field the row set lacks is skipped without using up a place, so the columns
        // after it close the gap.
        const int i = grid.columnOf(QString::fromLatin1(s.field));
        if (i < 0)
            continue;
        columns[i].title = QString::fromUtf8(s.title);
        columns[i].visible = !(s.cost && hideCost);
        // moveSection works on visual positions, not model indices, so the column's present
        // position is looked up on each pass. Places 0 to place-1 are already settled and the
        // section always comes from further right or stays put, so earlier columns are not
        // disturbed. For example, the third column found moves to position 2, wherever the query
        // put it. A hidden cost column still takes its place.
        header->moveSection(header->visualIndex(i), place++);
    }
}

// Only the first character after trimming counts: "T", "yes" and a boolean true (text "true") are
// set, while "F", "1", null and blank text are not.
bool flagSet(const QVariant& v)
{
    const QString t = v.toString().trimmed();
    return !t.isEmpty() && QStringLiteral("TtYy").contains(t.at(0));
}

}  // namespace

TFormKC_DRSH_QR::TFormKC_DRSH_QR(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormKC_DRSH_QR"));
    setWindowTitle(QStringLiteral("收货确认"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto* grid = new QGridLayout(this);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // Editable, so a means of transport outside the four suggestions can be typed.
    ComboBox1->setEditable(true);
    ComboBox1->addItems({QStringLiteral("厢式货车"), QStringLiteral("保温箱"), QStringLiteral("冷藏箱"), QStringLiteral("冷藏车")});
    // Adding items to an empty combo box selects the first one. The reset to -1 must therefore
    // follow addItems, or an untouched box would report the first vehicle as chosen.
    ComboBox1->setCurrentIndex(-1);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    grid->addWidget(new QLabel(QStringLiteral("运输工具："), this), 0, 0);
    grid->addWidget(ComboBox1, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("起运时间："), this), 1, 0);
    grid->addWidget(Edit1, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("到货时间："), this), 2, 0);
    grid->addWidget(Edit2, 2, 1);
    auto* buttons = new QHBoxLayout;
    btSave = button(this, "btSave", QStringLiteral("确定(&O)"));
    btExit = button(this, "btExit", QStringLiteral("取消(&C)"));
    buttons->addStretch();
    buttons->addWidget(btSave);
    buttons->addWidget(btExit);
    grid->addLayout(buttons, 3, 0, 1, 2);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    // The confirm button goes through btSaveClick and not straight to accept, so the dialog cannot
    // close as accepted before both times are checked.
    connect(btSave, &QPushButton::clicked, this, &TFormKC_DRSH_QR::btSaveClick);
    connect(btExit, &QPushButton::clicked, this, &QDialog::reject);
}

// Copies the boxes into the public text members and closes only if both times pass. The members
// are filled before the checks, so a caller may use them only when exec returned Accepted.
void TFormKC_DRSH_QR::btSaveClick()
{
    TransportTool = ComboBox1->currentText().trimmed();
    DepartTimeText = Edit1->text().trimmed();
    ArriveTimeText = Edit2->text().trimmed();
    // An empty time is allowed and skips the check. A rejected one keeps the dialog open with the
    // focus back in its box.
    if (!DepartTimeText.isEmpty() && !IsValidDateText(this, DepartTimeText, QStringLiteral("起运时间"))) {
        Edit1->setFocus();
        return;
    }
    if (!ArriveTimeText.isEmpty() && !IsValidDateText(this, ArriveTimeText, QStringLiteral("到货时间"))) {
        Edit2->setFocus();
        return;
    }
    accept();
}

TReceivingListForm::TReceivingListForm(QWidget* owner, TFormDM& dm, const QString& name, const QString& caption,
                                       Lists lists, QList<LineColumn> lineColumns)
    : TChildForm(owner, name, caption), dm_(dm), depts_(std::make_unique<RowSet>(dm.MainConnection)),
      rows_(std::make_unique<RowSet>(dm.MainConnection)), lines_(std::make_unique<RowSet>(dm.MainConnection)),
      lists_(std::move(lists)), lineColumns_(std::move(lineColumns))
{
    // An invalid session date falls back to the computer's date, which then sets both ends of the
    // default period.
    const QDate today = dm_.SessionDate.isValid() ? dm_.SessionDate : QDate::currentDate();
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    auto* p = panel_ = new QHBoxLayout(panel);
    rb1 = new QRadioButton(lists_.pendingCaption, panel);
    rb1->setObjectName(QStringLiteral("rb1"));
    // Checked before any signal is connected. The command caption and the first query both depend
    // on this choice.
    rb1->setChecked(true);
    rb2 = new QRadioButton(lists_.doneCaption, panel);
    rb2->setObjectName(QStringLiteral("rb2"));
    p->addWidget(rb1);
    p->addWidget(rb2);
    p->addWidget(new QLabel(QStringLiteral("日期范围："), panel));
    // The period runs from the first of the month to the working day: on the 17th it covers the
    // 1st to the 17th.
    DateTimePicker1 = DateHelpers::NewDateBox(panel, "DateTimePicker1", QDate(today.year(), today.month(), 1));
    p->addWidget(DateTimePicker1);
    p->addWidget(new QLabel(QStringLiteral("至"), panel));
    DateTimePicker2 = DateHelpers::NewDateBox(panel, "DateTimePicker2", today);
    p->addWidget(DateTimePicker2);
    ComboBox_sd = new QComboBox(panel);
    ComboBox_sd->setObjectName(QStringLiteral("ComboBox_sd"));
    // Filled before its change signal is connected below, so adding the presets does not overwrite
    // the two default dates.
    DateHelpers::FillDatePresets(ComboBox_sd);
    p->addWidget(ComboBox_sd);
    p->addWidget(new QLabel(QStringLiteral("调入部门："), panel));
    DBLookupComboboxEh_BM = new QComboBox(panel);
    DBLookupComboboxEh_BM->setObjectName(QStringLiteral("DBLookupComboboxEh_BM"));
    p->addWidget(DBLookupComboboxEh_BM, 1);
    tbHZ = button(panel, "tbHZ", QStringLiteral("汇总[&H]"));
    tbGetHWBH = button(panel, "tbGetHWBH", QStringLiteral("提取货位编号[&G]"));
    sbCmd = button(panel, "sbCmd", lists_.pendingCommand);
    tbExit = button(panel, "tbExit", QStringLiteral("退出[&E]"));
    for (QPushButton* b : {tbHZ, tbGetHWBH, sbCmd, tbExit})
        p->addWidget(b);

    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The lines grid is created here but not put into a layout, because the two windows place it
    // differently: one below the list, the other beside the inspection panel.
    DBGridEh2 = new DataGrid(this);
    DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));
    DBGridEh2->view()->installEventFilter(this);
    column_ = new QVBoxLayout(this);
    column_->addWidget(panel);
    column_->addWidget(DBGridEh1, 1);

    // The receiving departments the operator may see, clinic sections included, "全部" chosen.
    LoadDepartmentLookup(dm_, *depts_, false, true, QStringLiteral("ALL"));
    FillLookupBox(DBLookupComboboxEh_BM, *depts_, QStringLiteral("BM"), QStringLiteral("MC"));
    // If the "%" entry is absent, findData gives -1 and nothing is selected; tbHZClick then
    // supplies "%" itself.
    DBLookupComboboxEh_BM->setCurrentIndex(DBLookupComboboxEh_BM->findData(QStringLiteral("%")));

    // The clicked signal comes from the user only, so checking a radio button from code does not
    // reload the list. The lambda calls the virtual method, which reaches the window's own
    // override.
    connect(rb1, &QRadioButton::clicked, this, [this] { ApplyListMode(); });
    connect(rb2, &QRadioButton::clicked, this, [this] { ApplyListMode(); });
    connect(ComboBox_sd, &QComboBox::currentIndexChanged, this, &TReceivingListForm::ComboBox_sdChange);
    connect(tbHZ, &QPushButton::clicked, this, &TReceivingListForm::tbHZClick);
    connect(tbGetHWBH, &QPushButton::clicked, this, &TReceivingListForm::tbGetHWBHClick);
    connect(sbCmd, &QPushButton::clicked, this, [this] { sbCmdClick(); });
    connect(tbExit, &QPushButton::clicked, this, &QWidget::close);
    // A double click in either grid runs the same command as the button, with all its checks.
    connect(DBGridEh1->view(), &QTableView::doubleClicked, this, [this] { sbCmdClick(); });
    connect(DBGridEh2->view(), &QTableView::doubleClicked, this, [this] { sbCmdClick(); });
}

TReceivingListForm::~TReceivingListForm() = default;

void TReceivingListForm::ApplyListMode()
{
    sbCmd->setText(rb1->isChecked() ? lists_.pendingCommand : lists_.doneCommand);
    tbHZClick();
}

// Changes the two date boxes only. The list keeps its old period until it is queried again.
void TReceivingListForm::ComboBox_sdChange()
{
    const QDate session = dm_.SessionDate.isValid() ? dm_.SessionDate : QDate::currentDate();
    DateHelpers::GetPresetDateRange(ComboBox_sd->currentText(), session, DateTimePicker1, DateTimePicker2);
}

// Reads the list into a separate row set and swaps it in only after the query succeeded, so a
// database error leaves the old list, its model and the lines on screen untouched.
void TReceivingListForm::tbHZClick()
{
    QString dept = DBLookupComboboxEh_BM->currentData().toString();
    if (dept.isEmpty())
        dept = QStringLiteral("%");
    auto fresh = std::make_unique<RowSet>(dm_.MainConnection);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        // The chosen department narrows the query, and the rights filter on DRBMBM is passed as
        // well, so "%" still means only the departments the operator may see.
        OpenReceivingList(*fresh, rb1->isChecked() ? lists_.pending : lists_.done, dept,
                          GetDepartmentFilterSql(dm_, db::Name("DRBMBM"), QStringLiteral("and")),
                          DateTimePicker1->date(), DateTimePicker2->date());
    } catch (const db::DbError& e) {
        // Override cursors stack in Qt, so each path out of the query must restore exactly once.
        // Here it happens before the message box, which would otherwise show the wait cursor.
        QApplication::restoreOverrideCursor();
        MsgBox(this, e.message(), kNotice, mb::IconWarning);
        return;
    }
    QApplication::restoreOverrideCursor();
    // The order matters. After the swap, fresh holds the old rows until the method returns; the
    // view moves to the new model, and only then is the old model deleted, while the rows it was
    // built on still exist.
    RowSetModel* old = listModel_;
    rows_.swap(fresh);
    listModel_ = new RowSetModel(*rows_, this);
    DBGridEh1->setModel(listModel_);
    delete old;
    layColumns(*DBGridEh1, kListColumns, dm_.Settings.HideCost);
    DBGridEh1->applyColumns();
    // A Qt view gets a new selection model with each new model, so this connection has to be made
    // again after every load.
    connect(DBGridEh1->view()->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { loadLines(); });
    // The cursor goes to the first row, in the ID column; max turns a missing column's -1 into
    // column 0.
    if (rows_->count() > 0)
        DBGridEh1->view()->setCurrentIndex(listModel_->index(0, std::max(0, DBGridEh1->columnOf(QStringLiteral("ID")))));
    // With an empty list no row change is signalled, so this call is what clears the previous
    // transfer's lines.
    loadLines();
}

// Returns -1 only for an empty list. When the view has no current cell, row 0 stands in, so a
// filled list always yields a row to work on.
int TReceivingListForm::currentRow() const
{
    if (rows_->count() == 0)
        return -1;
    const QModelIndex at = DBGridEh1->view()->currentIndex();
    return at.isValid() ? at.row() : 0;
}

// Takes the values as they were when the list was last read; the database is not asked again here.
// Callers have already ruled out row -1.
QVariantMap TReceivingListForm::currentHeader(int row) const
{
    QVariantMap header;
    for (const char* column : {"ID", "SH", "PZH", "QR", "YS"})
        header.insert(QString::fromLatin1(column), rows_->value(row, QString::fromLatin1(column)));
    return header;
}

// Replaces the lines with a fresh read of the current transfer, so values typed but not yet
// written are dropped when the row changes. With no current row it runs the same path with an
// empty id.
void TReceivingListForm::loadLines()
{
    const int row = currentRow();
    auto fresh = std::make_unique<RowSet>(dm_.MainConnection);
    fresh->Open(QStringLiteral("select * from DBD_MX where ID=:id order by NB"),
                {{QStringLiteral("id"), row < 0 ? QString() : rows_->value(row, QStringLiteral("ID")).toString()}},
                db::Name("DBD_MX"));
    // Same ownership order as in tbHZClick: the old rows live on in fresh until the old model is
    // gone. prepareLines must come after the swap because it edits lines_, and before the new
    // model so that the view first shows the finished values.
    RowSetModel* old = linesModel_;
    lines_.swap(fresh);
    prepareLines(row);
    linesModel_ = new RowSetModel(*lines_, this);
    DBGridEh2->setModel(linesModel_);
    delete old;
    // layColumns locks every column, so adjustLineColumns has to follow it to unlock some, and
    // applyColumns comes last to bring both into the grid. linesShown needs the finished model and
    // its selection model.
    layColumns(*DBGridEh2, lineColumns_, dm_.Settings.HideCost);
    adjustLineColumns();
    DBGridEh2->applyColumns();
    linesShown();
}

void TReceivingListForm::tbGetHWBHClick()
{
    const int row = currentRow();
    // Once the step's flag is set on the transfer itself, whichever list is shown, the locations
    // are not fetched again.
    if (row < 0 || flagSet(rows_->value(row, lists_.doneFlag)))
        return;
    const QString dept = rows_->value(row, QStringLiteral("DRBMBM")).toString();
    const QString warehouse = rows_->value(row, QStringLiteral("DRCKBM")).toString();
    // Each location is looked up by receiving department, warehouse, drug code and batch, and
    // replaces one typed earlier. The result stays in lines_ until the command writes it.
    for (int r = lines_->count() - 1; r >= 0; --r)
        lines_->setValue(r, QStringLiteral("HWBM"),
                         GetStockLocation(dm_, dept, warehouse, lines_->value(r, QStringLiteral("YPBM")).toString(),
                                          lines_->value(r, QStringLiteral("SCPH")).toString(), QString(), 3));
    // The values went straight into the row set, past the model, so the view must be told to show
    // them.
    if (linesModel_)
        linesModel_->refresh();
}

// Sees the key before the grid does, and returning true swallows it. Insert is blocked with any
// modifier, Delete only together with Ctrl; a plain Delete goes through.
bool TReceivingListForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == DBGridEh2->view() && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The lines are the transfer's: no key adds or removes one.
        if (key->key() == Qt::Key_Insert || (key->key() == Qt::Key_Delete && (key->modifiers() & Qt::ControlModifier)))
            return true;
    }
    return TChildForm::eventFilter(watched, event);
}

void TReceivingListForm::keyPressEvent(QKeyEvent* event)
{
    // Enter handling gets the key first, and only a key it did not use reaches the base form.
    if (EnterToNextControl(this, focusWidget(), event->key(), 0))
        return;
    TChildForm::keyPressEvent(event);
}

TFormKC_DRSH::TFormKC_DRSH(QWidget* owner, TFormDM& dm)
    : TReceivingListForm(owner, dm, QStringLiteral("FormKC_DRSH"), QStringLiteral("调入收货"),
                         {ReceivingList::AwaitingReceipt, ReceivingList::Received, QStringLiteral("待收货调拨单"),
                          QStringLiteral("已收货调拨单"), QStringLiteral("确认收货[Q]"), QStringLiteral("取消收货[Q]"),
                          QStringLiteral("QR")},
                         kLineColumns)
{
    // The panel that holds the department box becomes the parent, since the two temperature boxes
    // join the same row.
    QWidget* holder = DBLookupComboboxEh_BM->parentWidget();
    Edit_WD1 = new QLineEdit(holder);
    Edit_WD1->setObjectName(QStringLiteral("Edit_WD1"));
    Edit_WD1->setPlaceholderText(QStringLiteral("起运温度"));
    Edit_WD1->setToolTip(QStringLiteral("起运温度"));
    Edit_WD2 = new QLineEdit(holder);
    Edit_WD2->setObjectName(QStringLiteral("Edit_WD2"));
    Edit_WD2->setPlaceholderText(QStringLiteral("到货温度"));
    Edit_WD2->setToolTip(QStringLiteral("到货温度"));
    // Between the department and the buttons.
    const int at = panel()->indexOf(tbHZ);
    // Both boxes are inserted at the same index, so the second pushes the first to the right. With
    // tbHZ at 9, Edit_WD2 goes to 9, then Edit_WD1 takes 9 and moves Edit_WD2 to 10, which leaves
    // departure before arrival and tbHZ at 11.
    panel()->insertWidget(at, Edit_WD2);
    panel()->insertWidget(at, Edit_WD1);
    column()->addWidget(DBGridEh2, 1);
    // editingFinished comes on Enter and on leaving the box, so a temperature reaches the lines
    // without a button.
    connect(Edit_WD1, &QLineEdit::editingFinished, this, [this] { temperatureLeft(Edit_WD1, 1); });
    connect(Edit_WD2, &QLineEdit::editingFinished, this, [this] { temperatureLeft(Edit_WD2, 2); });
    // Has to be the last step: it touches both temperature boxes and loads the list. Called from
    // the base constructor, it would not have reached this class's overrides.
    ApplyListMode();
}

TFormKC_DRSH::~TFormKC_DRSH() = default;

// The temperature boxes belong to the pending list only. They are switched before the base method
// sets the caption and reloads.
void TFormKC_DRSH::ApplyListMode()
{
    const bool pending = rb1->isChecked();
    Edit_WD1->setVisible(pending);
    Edit_WD2->setVisible(pending);
    TReceivingListForm::ApplyListMode();
}

void TFormKC_DRSH::adjustLineColumns()
{
    // The temperatures are typed while the goods wait for their receipt, the location always.
    const bool pending = rb1->isChecked();
    // Works on the grid's column settings between layColumns and applyColumns; columnOf gives -1
    // for a field the query did not return, which is skipped.
    QList<GridColumn>& columns = DBGridEh2->columns();
    for (const char* field : {"QYWD", "DHWD"}) {
        const int i = DBGridEh2->columnOf(QString::fromLatin1(field));
        if (i < 0)
            continue;
        columns[i].readOnly = !pending;
        columns[i].titleColor = pending ? QColor(Qt::blue) : QColor();
    }
    if (const int i = DBGridEh2->columnOf(QStringLiteral("HWBM")); i >= 0)
        columns[i].readOnly = false;
}

// An empty box means "leave the lines alone", not "clear them", and a hidden box must not write
// into lines of the received list.
void TFormKC_DRSH::temperatureLeft(QLineEdit* box, int which)
{
    if (!box->isVisible() || box->text().trimmed().isEmpty())
        return;
    ApplyTemperatureToLines(box->text(), which);
}

// Overwrites the column in every line, including temperatures typed for single lines: "18.5" with
// which 1 puts 18.5 into QYWD throughout. Values for single lines are therefore typed after the
// common one.
void TFormKC_DRSH::ApplyTemperatureToLines(const QString& text, int which)
{
    QLineEdit* box = which == 1 ? Edit_WD1 : Edit_WD2;
    double value = 0;
    // Text that is not a number changes no line and brings the focus back to its box.
    if (!TryTextToFloat(this, text.trimmed(), which == 1 ? QStringLiteral("起运温度") : QStringLiteral("到货温度"), value)) {
        box->setFocus();
        return;
    }
    const QString column = which == 1 ? QStringLiteral("QYWD") : QStringLiteral("DHWD");
    for (int r = lines_->count() - 1; r >= 0; --r)
        lines_->setValue(r, column, value);
    if (linesModel_)
        linesModel_->refresh();
}

// Confirms or cancels the receipt of the current transfer. Every check and question comes before
// the posting call, so each early return leaves the database untouched.
void TFormKC_DRSH::sbCmdClick()
{
    const int row = currentRow();
    if (row < 0)
        return;
    const QVariantMap header = currentHeader(row);
    // The direction comes from the transfer's own flag, not from the radio buttons or the button's
    // caption.
    const bool receive = !flagSet(header.value(QStringLiteral("QR")));
    // An accepted transfer must have its acceptance cancelled first; only then can its receipt be
    // taken back.
    if (!receive && flagSet(header.value(QStringLiteral("YS")))) {
        MsgBox(this, kAcceptedBeforeReceiptCancel, kNotice, mb::IconWarning);
        return;
    }
    const QString operation = receive ? QStringLiteral("确认收货") : QStringLiteral("取消收货");
    // Mind the sense of both checks: true means stop. Confirming and cancelling are separate
    // rights, DRQR and DRQX.
    if (CheckOtherRight(dm_, this, receive ? QStringLiteral("DRQR") : QStringLiteral("DRQX")))
        return;
    if (BillStateChanged(dm_, this, header, QStringLiteral("DBD")))
        return;
    // Stays as default-constructed unless the dialog is accepted, and also when a receipt is
    // cancelled.
    ReceiptTransport transport;
    if (receive) {
        TFormKC_DRSH_QR dialog(this);
        // Cancel still confirms, without transport data.
        if (dialog.exec() == QDialog::Accepted)
            transport = {true, dialog.TransportTool, dialog.DepartTimeText, dialog.ArriveTimeText};
    } else if (MsgBox(this, QStringLiteral("您确信要执行[取消收货]吗?"), kNotice,
                      mb::YesNo | mb::IconQuestion | mb::DefaultButton2) != mb::IdYes) {
        return;
    }
    // Collects every line, changed or not, keyed by its NB number. The values come from lines_, so
    // this must happen before tbHZClick replaces them.
    QList<ReceivingLineEdit> edits;
    for (int r = 0; r < lines_->count(); ++r)
        edits.append({lines_->value(r, QStringLiteral("NB")).toInt(),
                      {{QStringLiteral("QYWD"), lines_->value(r, QStringLiteral("QYWD"))},
                       {QStringLiteral("DHWD"), lines_->value(r, QStringLiteral("DHWD"))},
                       {QStringLiteral("HWBM"), lines_->value(r, QStringLiteral("HWBM"))}}});
    // Stays empty on success and otherwise carries the reason to the message below. Catching into
    // a text lets both outcomes share one cursor restore.
    QString failure;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        // The time passed along is midnight of the session date, not the clock time of the click.
        ConfirmTransferReceipt(dm_.MainConnection, header.value(QStringLiteral("ID")).toString(), receive,
                               dm_.OperatorName, QDateTime(dm_.SessionDate, QTime(0, 0)), transport, edits);
    } catch (const PostingError& e) {
        failure = QString::fromUtf8(e.what());
    } catch (const db::DbError& e) {
        failure = e.message();
    }
    QApplication::restoreOverrideCursor();
    // The transaction is over before any box.
    if (failure.isEmpty())
        MsgBox(this, operation + QStringLiteral("成功！"), kNotice, mb::IconInformation);
    else
        MsgBoxWithReason(this, operation + QStringLiteral("失败！"), failure, kNotice, mb::IconWarning);
    // Reloads after a failure too, so the grids show what the database holds, not what was
    // attempted.
    tbHZClick();
}

namespace {

// Unlike the receipt's table, this one adds the stock batch RKPH and leaves out the two
// temperatures. The inspection columns are not listed because the side panel edits them.
const QList<Shown> kAcceptLineColumns = {
    {"XH", "序号"},       {"YPBM", "药品编码"}, {"YPMC", "药品名称"}, {"YPGG", "规格"},     {"JXMC", "剂型"},
    {"CDMC", "产地"},     {"SCCJ", "生产厂家"}, {"PZWH", "批准文号"}, {"SCPH", "生产批号"}, {"RKPH", "入库批号"},
    {"SCRQ", "生产日期"}, {"YXQZ", "有效期至"}, {"JLDW", "单位"},     {"SL", "数量"},       {"DJ", "单价", true},
    {"JE", "金额", true}, {"JS", "整件数"},     {"SS", "散装数"},     {"HWBM", "货位编号"},
};

// One entry drives the panel's label and box, the default value and the value sent at posting. A
// new numeric entry must also be named in inspectionEdited, or it is stored as text.
struct InspectionField {
    // Also serves as the box's object name and as its key in Inspection, so it must be unique.
    const char* column;
    const char* label;
    const char* choices;  // "a|b"; empty: a number (or, for YSR2, the signature)
    const char* fallback;  // the default of an empty value before the acceptance
};
// The order is the order of rows on the panel. An entry with choices gets a combo box: "有|无"
// offers two items, with 有 filled in when the line has no value.
const InspectionField kInspection[] = {
    {"CY_SL", "抽样数量", "", ""},           {"CY_HG", "抽样合格数量", "", ""},
    {"CY_WG", "抽样外观", "合格|不合格", "合格"}, {"CY_BZ", "抽样包装", "合格|不合格", "合格"},
    {"CY_BQ", "抽样标签", "合格|不合格", "合格"}, {"CY_SMS", "抽样说明书", "有|无", "有"},
    {"CY_HGZ", "合格证", "有|无", "有"},        {"HGSL", "验收合格数量", "", ""},
    {"JYBGS", "检验报告书", "有|无", "有"},     {"YSJL", "验收结论", "合格|不合格", "合格"},
    {"YSR2", "验收人二", "", ""},
};

}  // namespace

TFormKC_DRYS::TFormKC_DRYS(QWidget* owner, TFormDM& dm)
    : TReceivingListForm(owner, dm, QStringLiteral("FormKC_DRYS"), QStringLiteral("调入验收"),
                         {ReceivingList::AwaitingAcceptance, ReceivingList::Accepted, QStringLiteral("待验收调拨单"),
                          QStringLiteral("已验收调拨单"), QStringLiteral("确认验收[Q]"), QStringLiteral("取消验收[Q]"),
                          QStringLiteral("YS")},
                         kAcceptLineColumns)
{
    auto* inspection = new QWidget(this);
    inspection->setObjectName(QStringLiteral("Panel_YS"));
    auto* form = new QGridLayout(inspection);
    form->addWidget(new QLabel(QStringLiteral("当前行药品验收情况："), inspection), 0, 0, 1, 2);
    // Row 0 holds the heading, so the eleven entries take rows 1 to 11. The counter ends at 12 for
    // the two buttons, and row 13 takes the spare height.
    int at = 1;
    for (const InspectionField& f : kInspection) {
        const QString column = QString::fromLatin1(f.column);
        form->addWidget(new QLabel(QString::fromUtf8(f.label) + QStringLiteral("："), inspection), at, 0);
        QWidget* box;
        if (*f.choices) {
            auto* c = new QComboBox(inspection);
            c->setEditable(true);  // typed text is taken too
            c->addItems(QString::fromUtf8(f.choices).split(u'|'));
            // Connected after the items are added, so filling the box writes nothing. This signal
            // also fires when code changes the text, which is why showInspection raises showing_.
            connect(c, &QComboBox::currentTextChanged, this,
                    [this, column](const QString& t) { inspectionEdited(column, t); });
            box = c;
        } else {
            auto* e = new QLineEdit(inspection);
            // The signature box is read-only and has no edit signal; its value comes from
            // btSignClick.
            if (column == QLatin1String("YSR2"))
                e->setReadOnly(true);
            else
                connect(e, &QLineEdit::textEdited, this, [this, column](const QString& t) { inspectionEdited(column, t); });
            box = e;
        }
        box->setObjectName(column);
        form->addWidget(box, at++, 1);
        Inspection.insert(column, box);
    }
    btSign = button(inspection, "btSign", QStringLiteral("签字"));
    btPicture = button(inspection, "btPicture", QStringLiteral("图片"));
    form->addWidget(btSign, at, 0);
    form->addWidget(btPicture, at, 1);
    form->setRowStretch(at + 1, 1);
    // The pictures are the GSP records' window; without it in this build the button stays off.
    btPicture->setEnabled(WindowRegistry::Has(QStringLiteral("TFormGSP_CheckPic")));

    auto* lower = new QHBoxLayout;
    lower->addWidget(DBGridEh2, 1);
    lower->addWidget(inspection);
    column()->addLayout(lower, 1);
    connect(btSign, &QPushButton::clicked, this, &TFormKC_DRYS::btSignClick);
    connect(btPicture, &QPushButton::clicked, this, &TFormKC_DRYS::btPictureClick);
    // Last, because the load it starts already uses btSign in prepareLines and the Inspection map
    // in linesShown.
    ApplyListMode();
}

TFormKC_DRYS::~TFormKC_DRYS() = default;

// Follows currentRow's rule for the lines: -1 without lines, row 0 when no cell is current.
int TFormKC_DRYS::currentLine() const
{
    if (lines_->count() == 0)
        return -1;
    const QModelIndex at = DBGridEh2->view()->currentIndex();
    return at.isValid() ? at.row() : 0;
}

// Fills gaps only and keeps stored values: an empty CY_SMS becomes 有, while an empty CY_SL stays
// empty because its entry has no default. No refresh is needed, as the new model is not built yet.
void TFormKC_DRYS::prepareLines(int row)
{
    // With no transfer, row is -1 and counts as not accepted, so the flag is never read from a row
    // that does not exist.
    const bool accepted = row >= 0 && flagSet(rows_->value(row, QStringLiteral("YS")));
    btSign->setEnabled(!accepted);
    // Before the acceptance every empty inspection value gets its default, written with it.
    if (!accepted)
        for (int r = 0; r < lines_->count(); ++r)
            for (const InspectionField& f : kInspection)
                if (*f.fallback && lines_->value(r, QString::fromLatin1(f.column)).toString().trimmed().isEmpty())
                    lines_->setValue(r, QString::fromLatin1(f.column), QString::fromUtf8(f.fallback));
}

void TFormKC_DRYS::adjustLineColumns()
{
    // layColumns has locked every column; the location is the only one typed in this grid, and its
    // blue title marks it.
    if (const int i = DBGridEh2->columnOf(QStringLiteral("HWBM")); i >= 0) {
        DBGridEh2->columns()[i].readOnly = false;
        DBGridEh2->columns()[i].titleColor = QColor(Qt::blue);
    }
}

void TFormKC_DRYS::linesShown()
{
    // The lines get a new model on each load and with it a new selection model, so the panel has
    // to be tied to it again.
    connect(DBGridEh2->view()->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { showInspection(); });
    if (lines_->count() > 0)
        DBGridEh2->view()->setCurrentIndex(linesModel_->index(0, 0));
    // Needed when there are no lines: no row change is signalled then, and the panel would keep
    // the last line's values.
    showInspection();
}

// Copies the current line into the boxes, or empties them when there is none.
void TFormKC_DRYS::showInspection()
{
    const int line = currentLine();
    // setEditText makes the combo boxes report a change as if the user had typed. While the flag
    // is up, inspectionEdited ignores it, so merely showing a line never writes back into it.
    showing_ = true;
    for (auto it = Inspection.begin(); it != Inspection.end(); ++it) {
        const QString value = line < 0 ? QString() : lines_->value(line, it.key()).toString();
        if (auto* c = qobject_cast<QComboBox*>(it.value()))
            c->setEditText(value);
        else if (auto* e = qobject_cast<QLineEdit*>(it.value()))
            e->setText(value);
    }
    showing_ = false;
}

// Stores each keystroke in the current line, so the values are complete at any moment the command
// is pressed. The grid shows none of these columns and needs no refresh.
void TFormKC_DRYS::inspectionEdited(const QString& column, const QString& text)
{
    const int line = currentLine();
    if (showing_ || line < 0)
        return;
    if (column == QLatin1String("CY_SL") || column == QLatin1String("CY_HG") || column == QLatin1String("HGSL")) {
        bool ok = false;
        const double v = text.trimmed().toDouble(&ok);
        lines_->setValue(line, column, ok ? QVariant(v) : QVariant());
    } else {
        lines_->setValue(line, column, text.trimmed());
    }
}

void TFormKC_DRYS::btSignClick()
{
    const int row = currentRow();
    const int line = currentLine();
    if (row < 0 || line < 0)
        return;
    QString code, name;
    // A true result ends the signing without a change. The dialog is given the receiving
    // department and the acceptance post.
    if (ShowSignDialog(code, name, rows_->value(row, QStringLiteral("DRBMBM")).toString(), QStringLiteral("验收岗"), this))
        return;
    // Only the name is kept, and only in the line; it reaches the database with the acceptance.
    // showInspection then puts it into the read-only box.
    lines_->setValue(line, QStringLiteral("YSR2"), name);
    showInspection();
}

void TFormKC_DRYS::btPictureClick()
{
    const int line = currentLine();
    if (line < 0 || !WindowRegistry::Require(QStringLiteral("TFormGSP_CheckPic"), QStringLiteral("检验报告图片"), this))
        return;
    // The inspection pictures of the batch's latest purchase acceptance: its picture row of the line.
    const std::optional<AcceptancePictures> found =
        LatestAcceptancePictures(dm_.MainConnection, lines_->value(line, QStringLiteral("YPBM")).toString(),
                                 lines_->value(line, QStringLiteral("SCPH")).toString());
    if (!found) {
        MsgBox(this, QStringLiteral("未找到该药品的验收记录！"), kNotice, mb::IconInformation);
        return;
    }
    // Viewed only: the acceptance's pictures belong to the acceptance, which this window never writes.
    QWidget* w = WindowRegistry::Create(QStringLiteral("TFormGSP_CheckPic"), this, {QStringLiteral("T")});
    if (!w)
        return;
    // Handed over before the window is shown modally, since ShowModal gets nothing but the window.
    w->setProperty("Pictures", found->pictures);
    WindowRegistry::ShowModal(w);
}

// Follows the receipt command's order of checks, but asks for confirmation in both directions and
// uses YS as its flag. It requires the same two rights, DRQR and DRQX.
void TFormKC_DRYS::sbCmdClick()
{
    const int row = currentRow();
    if (row < 0)
        return;
    const QVariantMap header = currentHeader(row);
    const bool accept = !flagSet(header.value(QStringLiteral("YS")));
    const QString operation = accept ? QStringLiteral("确认验收") : QStringLiteral("取消验收");
    if (CheckOtherRight(dm_, this, accept ? QStringLiteral("DRQR") : QStringLiteral("DRQX")))
        return;
    if (BillStateChanged(dm_, this, header, QStringLiteral("DBD")))
        return;
    // The second button, No, is the default, so a stray Enter does not post or cancel anything.
    if (MsgBox(this, QStringLiteral("您确信要执行[") + operation + QStringLiteral("]吗?"), kNotice,
               mb::YesNo | mb::IconQuestion | mb::DefaultButton2) != mb::IdYes)
        return;
    QList<ReceivingLineEdit> edits;
    // Each line sends its location and all inspection columns, including defaults the user never
    // touched and the signature, for a cancellation as well.
    for (int r = 0; r < lines_->count(); ++r) {
        ReceivingLineEdit e{lines_->value(r, QStringLiteral("NB")).toInt(), {}};
        e.values.insert(QStringLiteral("HWBM"), lines_->value(r, QStringLiteral("HWBM")));
        for (const InspectionField& f : kInspection)
            e.values.insert(QString::fromLatin1(f.column), lines_->value(r, QString::fromLatin1(f.column)));
        edits.append(e);
    }
    QString failure;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The lines grid is not repainted while posting runs. The call that enables it again stands
    // after the handlers, so a caught failure also leads there.
    DBGridEh2->setUpdatesEnabled(false);
    try {
        PostTransferAcceptance(dm_.MainConnection, TransferSettingsOf(dm_.Settings),
                               header.value(QStringLiteral("ID")).toString(), accept, dm_.OperatorName,
                               QDateTime(dm_.SessionDate, QTime(0, 0)), edits);
    } catch (const PostingError& e) {
        failure = QString::fromUtf8(e.what());
    } catch (const db::DbError& e) {
        failure = e.message();
    }
    DBGridEh2->setUpdatesEnabled(true);
    QApplication::restoreOverrideCursor();
    if (failure.isEmpty())
        MsgBox(this, operation + QStringLiteral("成功！"), kNotice, mb::IconInformation);
    else
        MsgBoxWithReason(this, operation + QStringLiteral("失败！"), failure, kNotice, mb::IconWarning);
    tbHZClick();
}

}  // namespace inventory
