/*
 * Shows ledgers on screen: a list of pieces beside one page of records per kind, the window that
 * enters a record, and the registration of these windows. A move in the ledger or a reset of its
 * model runs SQL_ZBAfterScroll, which reads each page again for the current piece; adding and
 * editing end the same way, while a delete takes out just its row. In the record window the
 * department decides which pieces and employees are offered, and the piece fills the read-only
 * fields. LedgerId carries the piece from one load to the next. Saving checks both boxes, writes
 * the link into the record and then runs the frame's save.
 */
#include "LedgerForms.h"
#include "GSP_JLQJForm.h"
#include "GSP_SBXXForm.h"
#include "QualityBooks.h"

#include "db/Db.h"
#include "docs/DocumentHelpers.h"  // FillComboWithNames
#include "lists/Pickers.h"         // LoadEmployeeLookup, LoadDepartmentLookup
#include "session/DMForm.h"
#include "ui/BLL_2.h"
#include "ui/DataGrid.h"
#include "ui/WindowRegistry.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace gsp {

namespace {
const QString kHint = QStringLiteral("提示：");

// A label without its colon and padding: the drop-down's column title.
QString titleOf(const QString& label)
{
    // Takes out full-width colons and plain spaces wherever they stand: "部    门：" becomes "部门".
    QString t = label;
    t.remove(u'：');
    t.remove(u' ');
    return t;
}

// New offers in an editable box; what it shows (the row's value) stays.
void offer(QComboBox* box, const QList<QVariantMap>& names)
{
    const QString text = box->currentText();
    // Refilling may change the box's text for a moment; with its signals blocked nobody takes that
    // for an edit.
    const QSignalBlocker quiet(box);
    FillComboWithNames(names, box);
    box->setEditText(text);
}
}  // namespace

// ---- The lists --------------------------------------------------------------------------------

void LedgerListShape(TRegisterListForm& l) { BookListShape(l, true, true); }

// Answers "部门" with the text the department box shows; nullopt for another name means there is no
// value here.
std::optional<QVariant> DepartmentOnly(const TRegisterListForm& l, const QString& name)
{
    if (name == QStringLiteral("部门"))
        return QVariant(l.DBLookupComboboxEh_BM->currentText());
    return std::nullopt;
}

// The object name is the key by which FilterBoxText finds the box again, so it must be unique
// within the list window.
QLineEdit* AddFilterBox(TRegisterListForm& l, const QString& label, const QString& name)
{
    auto* box = new QLineEdit(&l);
    box->setObjectName(name);
    l.addToPeriodBar(new QLabel(label, &l));
    l.addToPeriodBar(box);
    return box;
}

// A missing box reads as empty text, which ContainsFilter turns into no filter.
QString FilterBoxText(const TRegisterListForm& l, const QString& name)
{
    const auto* box = l.findChild<QLineEdit*>(name);
    return box ? box->text() : QString();
}

// The query and the labels are captured by value, because the callbacks run long after the
// arguments are gone.
RegisterDescription RecordListDescription(const RecordListQuery& q, const QString& codeLabel, const QString& nameLabel)
{
    RegisterDescription r;
    r.listValues = false;
    r.reportValue = DepartmentOnly;
    r.listExtras = [codeLabel, nameLabel](TRegisterListForm& l) {
        LedgerListShape(l);
        l.lbDepartment->setText(QStringLiteral("部    门："));
        AddFilterBox(l, codeLabel, QStringLiteral("Edit1"));
        AddFilterBox(l, nameLabel, QStringLiteral("Edit2"));
        // The period starts as the current month up to the session date: on the 17th it runs from
        // the 1st to the 17th.
        const QDate today = l.dm().SessionDate;
        l.DateTimePicker1->setDate(QDate(today.year(), today.month(), 1));
        l.DateTimePicker2->setDate(today);
    };
    r.listFilter = [q](TRegisterListForm& l) {
        const db::Dialect& d = l.dm().MainConnection.dialect();
        // The parameters are named "code" and "name" because both conditions can end up in the
        // same statement.
        return BothFilters(ContainsFilter(d, q.codeFilter, QStringLiteral("code"), FilterBoxText(l, QStringLiteral("Edit1"))),
                           ContainsFilter(d, q.nameFilter, QStringLiteral("name"), FilterBoxText(l, QStringLiteral("Edit2"))));
    };
    r.readList = [q](TFormDM& dm, const RegisterListScope& scope, RowSet& rows) { ReadRecordList(dm, q, scope, rows); };
    return r;
}

// ---- The ledger -------------------------------------------------------------------------------

TLedgerListForm::Records::Records(TFormDM& dm, const LedgerRecords& r) : records(r), rows_(dm.MainConnection) {}

TLedgerListForm::Records::~Records() = default;

int TLedgerListForm::Records::currentRow() const { return ListCurrentRow(*grid, rows_.count()); }

void TLedgerListForm::Records::setCurrentRow(int row) { ListSetCurrentRow(*grid, row, rows_.count()); }

TLedgerListForm::TLedgerListForm(QWidget* owner, TFormDM& dm, const LedgerDescription& l)
    : TRegisterListForm(owner, dm, *l.pieces), l_(l)
{
    // The ledger at the left, its records' pages at the right behind a splitter.
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    // The grid's place is noted before it is removed, so that the splitter goes in exactly there,
    // between the same neighbours.
    const int at = layout->indexOf(DBGridEh1);
    layout->removeWidget(DBGridEh1);
    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->addWidget(DBGridEh1);
    PageControl1 = new QTabWidget(Splitter1);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setTabPosition(QTabWidget::South);
    Splitter1->addWidget(PageControl1);
    Splitter1->setStretchFactor(0, 3);
    Splitter1->setStretchFactor(1, 2);
    layout->insertWidget(at, Splitter1, 1);

    for (int kind = 0; kind < l.records.size(); ++kind) {
        const LedgerRecords& r = l.records[kind];
        // Each kind lives in its own heap object: the model is built over its rows_ and the record
        // window receives its address, so it must not move when records_ grows.
        auto records = std::make_unique<Records>(dm, r);
        Records& sub = *records;
        sub.grid = new DataGrid(PageControl1);
        sub.grid->setObjectName(r.gridName);
        sub.grid->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
        sub.grid->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
        PageControl1->addTab(sub.grid, r.tab);
        // Closed: the records of no piece, in the grid's columns.
        ReadLedgerRecords(dm.MainConnection, r, 0, sub.rows_);
        sub.model_ = std::make_unique<RowSetModel>(sub.rows_);
        sub.grid->setModel(sub.model_.get());
        ShowListColumns(*sub.grid, r.columns);
        sub.grid->applyColumns();

        sub.menu = new QMenu(sub.grid);
        sub.menu->setObjectName(r.menuName);
        sub.add = sub.menu->addAction(QStringLiteral("增加(&A)"));
        sub.edit = sub.menu->addAction(QStringLiteral("编辑(&M)"));
        sub.remove = sub.menu->addAction(QStringLiteral("删除(&D)"));
        // The actions capture the index, not the local reference. It stays valid because records_
        // is filled in the order of l.records and nothing is taken out of it here.
        connect(sub.add, &QAction::triggered, this, [this, kind] { PopupMenuAddClick(kind); });
        connect(sub.edit, &QAction::triggered, this, [this, kind] { PopupMenuEditClick(kind); });
        connect(sub.remove, &QAction::triggered, this, [this, kind] { PopupMenuDeleteClick(kind); });
        sub.grid->view()->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(sub.grid->view(), &QWidget::customContextMenuRequested, this,
                [this, kind](const QPoint& p) { popup(*records_[kind], p); });
        sub.grid->view()->installEventFilter(this);
        records_.push_back(std::move(records));
    }
    // Runs the same path as later reads with piece 0, so the pages start marked as closed and with
    // their column formats set.
    closeRecords();

    // Whenever the ledger's current row changes, or its rows are read or sorted again.
    connect(DBGridEh1->view()->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { SQL_ZBAfterScroll(); });
    // A model reset clears the current index without currentRowChanged being emitted, so the first
    // connection alone would leave the records of the former piece on show.
    connect(DBGridEh1->model(), &QAbstractItemModel::modelReset, this, [this] { SQL_ZBAfterScroll(); });
}

TLedgerListForm::~TLedgerListForm() = default;

// The position is in viewport coordinates, as Qt reports it for a scroll area, so it is mapped
// from the viewport and not from the view.
void TLedgerListForm::popup(Records& r, const QPoint& at) { r.menu->popup(r.grid->view()->viewport()->mapToGlobal(at)); }

bool TLedgerListForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The menu key (or Shift+F10) opens a sub-grid's menu at its current cell on every platform.
        const bool menuKey = key->key() == Qt::Key_Menu || (key->key() == Qt::Key_F10 && (key->modifiers() & Qt::ShiftModifier));
        for (auto& r : records_)
            if (menuKey && watched == r->grid->view()) {
                QTableView* view = r->grid->view();
                // Without a current cell the rectangle is invalid and the menu opens at the grid's
                // top left corner. Returning true ends the key's handling here, so the view does
                // not act on it too.
                const QRect cell = view->visualRect(view->currentIndex());
                popup(*r, cell.isValid() ? cell.center() : QPoint(0, 0));
                return true;
            }
    }
    return TRegisterListForm::eventFilter(watched, event);
}

// Returns 0 when the list was not queried yet or is empty. The callers rely on this: 0 closes the
// record pages and stops an add.
qint64 TLedgerListForm::currentPiece() const
{
    auto& self = const_cast<TLedgerListForm&>(*this);
    if (!queried() || self.TRegisterListForm::rows().count() == 0)
        return 0;
    return self.TRegisterListForm::rows().value(currentRow(), QStringLiteral("ID")).toLongLong();
}

void TLedgerListForm::readRecords(Records& r, qint64 piece)
{
    // The rows come back ordered by ID, so the arrow of an earlier sort by header would no longer
    // be true.
    r.grid->view()->horizontalHeader()->setSortIndicatorShown(false);
    ReadLedgerRecords(dm().MainConnection, r.records, piece, r.rows_);
    // Formats are matched by column name, not position, and go onto the existing display settings
    // so that their other parts are kept. This happens before the refresh, which shows the result.
    for (const RegisterColumn& c : r.records.columns)
        if (const int i = r.rows_.columnIndex(c.field.text()); i >= 0 && !c.format.isEmpty()) {
            RowSet::Column::Display shown = r.rows_.columns()[i].display;
            shown.format = c.format;
            r.rows_.SetDisplay(i, shown);
        }
    // Tells "no piece" from "a piece without records": both have zero rows, but only the second
    // counts as open.
    r.open_ = piece != 0;
    r.model_->refresh();
    r.grid->applyColumns();
    // The newest record is current.
    r.setCurrentRow(r.rows_.count() - 1);
}

void TLedgerListForm::closeRecords()
{
    for (auto& r : records_)
        readRecords(*r, 0);
}

void TLedgerListForm::SQL_ZBAfterScroll()
{
    const qint64 piece = currentPiece();
    for (auto& r : records_)
        readRecords(*r, piece);
}

void TLedgerListForm::PopupMenuAddClick(int kind)
{
    const qint64 piece = currentPiece();
    if (piece == 0)
        return;
    Records& r = *records_[kind];
    {
        // Null rows together with an ID ask makeEdit for a new record of that piece. The inner
        // block destroys the window before the pages are read again.
        std::unique_ptr<QDialog> edit(r.records.makeEdit(dm().MainForm.data(), dm(), nullptr, QString::number(piece)));
        edit->exec();
    }
    // The dialog's result is not looked at, so the pages are read again even after it was closed
    // without saving.
    SQL_ZBAfterScroll();
    r.setCurrentRow(r.rows_.count() - 1);
}

void TLedgerListForm::PopupMenuEditClick(int kind)
{
    Records& r = *records_[kind];
    if (!r.open_ || r.rows_.count() == 0)
        return;
    // The ID is noted first because the window gets the page's rows and can step through them.
    // Afterwards the record that was opened becomes current again, not the one stepped to.
    const QString id = r.rows_.value(r.currentRow(), QStringLiteral("ID")).toString();
    {
        std::unique_ptr<QDialog> edit(r.records.makeEdit(dm().MainForm.data(), dm(), &r, QString()));
        edit->exec();
    }
    // Row numbers may have shifted after this read, so the record is sought by its ID. If it is no
    // longer there, the last row stays current, as readRecords left it.
    SQL_ZBAfterScroll();
    for (int row = 0; row < r.rows_.count(); ++row)
        if (r.rows_.value(row, QStringLiteral("ID")).toString().compare(id, Qt::CaseInsensitive) == 0) {
            r.setCurrentRow(row);
            return;
        }
}

void TLedgerListForm::PopupMenuDeleteClick(int kind)
{
    Records& r = *records_[kind];
    if (!r.open_ || r.rows_.count() == 0)
        return;
    const int row = r.currentRow();
    const qint64 id = r.rows_.value(row, QStringLiteral("ID")).toLongLong();
    if (MsgBox(this, QStringLiteral("您确信要删除当前行吗?"), kHint, mb::YesNo | mb::IconQuestion | mb::DefaultButton2) !=
        mb::IdYes)
        return;
    try {
        DeleteRegisterRow(dm().MainConnection, *r.records.records, id);
    } catch (const db::DbError& e) {
        // The row stays in the sub-grid, as it stays in the database.
        MsgBoxWithReason(this, QStringLiteral("删除失败！"), e.message(), kHint, mb::IconWarning);
        return;
    }
    // The database delete has succeeded by now, so the local copy just follows, without another
    // read.
    r.rows_.Remove(row);
    r.rows_.MergeChangeLog();
    r.model_->refresh();
    r.grid->applyColumns();
    // The row that moved up becomes current, or the new last one: deleting row 1 of 5 stays at 1,
    // deleting row 4 of 5 goes to min(4, 3) = 3. An emptied page gives -1.
    r.setCurrentRow(std::min(row, r.rows_.count() - 1));
}

// ---- The record window ------------------------------------------------------------------------

TLedgerRecordForm::TLedgerRecordForm(QWidget* owner, TFormDM& dm, const RegisterDescription& d, const PieceChoice& p,
                                     RegisterRows* parent, const QString& ledgerId)
    : TRegisterEditForm(owner, dm, d, parent), LedgerId(ledgerId), p_(p), departments_(dm.MainConnection),
      pieces_(dm.MainConnection), employees_(dm.MainConnection)
{
    // Above the register's own controls: department, piece, and the piece's columns.
    auto* grid = new QGridLayout;
    // Index 0 puts this block above what the frame's constructor has already laid out.
    static_cast<QVBoxLayout*>(layout())->insertLayout(0, grid);
    DepartmentBox = new QComboBox(this);
    DepartmentBox->setObjectName(QStringLiteral("DBLookupComboboxEh_BM"));
    DepartmentBox->setEditable(false);
    DepartmentName = new QLineEdit(this);
    DepartmentName->setObjectName(QStringLiteral("Edit_BMMC"));
    DepartmentName->setReadOnly(true);
    DepartmentName->setEnabled(false);
    DepartmentName->setFocusPolicy(Qt::NoFocus);
    grid->addWidget(new QLabel(p.departmentLabel, this), 0, 0);
    grid->addWidget(DepartmentBox, 0, 1);
    grid->addWidget(DepartmentName, 0, 2);

    PieceBox = new QComboBox(this);
    PieceBox->setObjectName(p.boxName);
    PieceBox->setEditable(false);
    PieceBox->setMaxVisibleItems(12);
    auto* view = new QTableView(PieceBox);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->verticalHeader()->hide();
    view->setMinimumWidth(560);
    // One column for the code and one for each shown column: three shown columns make four.
    PieceBox->setModel(new QStandardItemModel(0, 1 + int(p.shown.size()), PieceBox));
    PieceBox->setView(view);
    grid->addWidget(new QLabel(p.codeLabel, this), 1, 0);
    grid->addWidget(PieceBox, 1, 1, 1, 2);
    int line = 2;
    for (const auto& [label, column] : p.shown) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QStringLiteral("Edit_") + column.text());
        e->setReadOnly(true);
        e->setEnabled(false);
        e->setFocusPolicy(Qt::NoFocus);
        // The label takes the row and advances the counter, so the field goes to line - 1, the
        // same row: the first pair lands in row 2, below department and piece.
        grid->addWidget(new QLabel(label, this), line++, 0);
        grid->addWidget(e, line - 1, 1, 1, 2);
        PieceFields << e;
    }

    LoadDepartmentLookup(dm, departments_, true, true, QString());
    FillLookupBox(DepartmentBox, departments_, QStringLiteral("BM"), QStringLiteral("MC"));
    // Nothing is chosen until ShowRecordPiece sets the department that belongs to the loaded
    // record.
    DepartmentBox->setCurrentIndex(-1);
    connect(DepartmentBox, &QComboBox::activated, this, [this] {
        // A piece of another department is never linked by mistake: the choice starts again.
        DBLookupComboboxEh_BMKeyValueChanged();
        PieceBox->setCurrentIndex(-1);
        PieceKeyValueChanged();
        markChanged();
    });
    // The signal activated comes from the user's choice alone. Filling the boxes from a record
    // therefore does not mark it as changed.
    connect(PieceBox, &QComboBox::activated, this, [this] {
        PieceKeyValueChanged();
        markChanged();
    });

    // Tab order: department, piece, the register's controls, the buttons.
    QList<QWidget*> order{DepartmentBox, PieceBox};
    for (const EditControl& c : d.controls) {
        order << control(c.column.text());
        // A column with a time part has a second control, which follows its date directly in the
        // order.
        if (QTimeEdit* time = timePicker(c.column.text()))
            order << time;
    }
    order << btPrior << btNext << btSave << btExit;
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
    // The checks of department and piece come first; the frame's save follows.
    disconnect(btSave, &QPushButton::clicked, this, &TRegisterEditForm::btSaveClick);
    // SaveClick calls btSaveClick itself; with the frame's connection still in place, one click
    // would save twice, the first time before the checks.
    connect(btSave, &QPushButton::clicked, this, &TLedgerRecordForm::SaveClick);
    // The frame loaded the first row before these boxes were there.
    ShowRecordPiece();
}

TLedgerRecordForm::~TLedgerRecordForm() = default;

void TLedgerRecordForm::ShowRecordPiece()
{
    // A stored record brings its own link. A new one keeps LedgerId as it is: the piece given by
    // the caller, or the one remembered by SaveClick.
    if (!record().isNew()) {
        const QVariant link = record().value(p_.link);
        // A null link becomes an empty LedgerId, not "0", because emptiness is what is tested
        // below.
        LedgerId = link.isNull() ? QString() : QString::number(link.toLongLong());
    }
    QString department;
    qint64 piece = 0;
    if (LedgerId.isEmpty()) {
        // Without a piece the window proposes the operator's own department and leaves the piece
        // open.
        department = record().dm().OperatorDept;
    } else if (const std::optional<QString> d = PieceDepartment(record().dm().MainConnection, p_, LedgerId.toLongLong())) {
        department = *d;
        piece = LedgerId.toLongLong();
    }
    // A piece deleted meanwhile leaves both boxes empty: the save stops at 部门.
    DepartmentBox->setCurrentIndex(department.isEmpty() ? -1 : DepartmentBox->findData(department));
    // Setting an index by code emits no activated signal, so the handlers are called by hand. This
    // one must run before the piece is sought: it refills PieceBox, and findData would otherwise
    // search the pieces of the former department.
    DBLookupComboboxEh_BMKeyValueChanged();
    PieceBox->setCurrentIndex(piece == 0 ? -1 : PieceBox->findData(piece));
    PieceKeyValueChanged();
}

void TLedgerRecordForm::DBLookupComboboxEh_BMKeyValueChanged()
{
    const bool chosen = DepartmentBox->currentIndex() >= 0;
    const QString code = chosen ? DepartmentBox->currentData().toString() : QString();
    // The name stays empty when nothing is chosen or the lookup lacks the code; the first match
    // wins.
    QString name;
    for (int r = 0; chosen && r < departments_.count(); ++r)
        if (departments_.value(r, "BM").toString() == code) {
            name = departments_.value(r, "MC").toString().trimmed();
            break;
        }
    DepartmentName->setText(name);
    // Pieces and employees depend on the department, so they are replaced together with its name.
    listDepartment();
}

void TLedgerRecordForm::listDepartment()
{
    // Without a department: no piece and no employee is offered.
    const bool chosen = DepartmentBox->currentIndex() >= 0;
    const QString code = chosen ? DepartmentBox->currentData().toString() : QString();
    ReadDepartmentPieces(record().dm().MainConnection, p_, code, pieces_);
    auto* model = static_cast<QStandardItemModel*>(PieceBox->model());
    {
        // Clearing and filling would otherwise announce passing selections; the blocker ends with
        // this block, once the box is settled.
        const QSignalBlocker quiet(PieceBox);
        model->setRowCount(0);
        QStringList titles{titleOf(p_.codeLabel)};
        for (const auto& shown : p_.shown)
            titles << titleOf(shown.first);
        model->setHorizontalHeaderLabels(titles);
        // Row r of the box is row r of pieces_. showPieceFields uses the box's index directly on
        // pieces_, so the two must be filled together and in the same order.
        for (int r = 0; r < pieces_.count(); ++r) {
            QList<QStandardItem*> items;
            auto* code = new QStandardItem(pieces_.value(r, p_.code.text()).toString());
            // The ID sits under Qt::UserRole, the role that currentData and findData use by
            // default, and as a 64-bit number, the type ShowRecordPiece searches with.
            code->setData(pieces_.value(r, QStringLiteral("ID")).toLongLong(), Qt::UserRole);
            items << code;
            for (const auto& shown : p_.shown)
                items << new QStandardItem(pieces_.value(r, shown.second.text()).toString());
            model->appendRow(items);
        }
        // A combo box makes the first row added to it current on its own. Resetting the index
        // keeps the first piece of the department from being taken as chosen.
        PieceBox->setCurrentIndex(-1);
    }
    QList<QVariantMap> staff;
    if (chosen) {
        LoadEmployeeLookup(record().dm(), employees_, code, QStringLiteral("库管岗"), QString());
        for (int r = 0; r < employees_.count(); ++r)
            staff << QVariantMap{{QStringLiteral("MC"), employees_.value(r, QStringLiteral("MC"))}};
    }
    // Without a department the list is empty, which clears the former offers; offer() keeps the
    // text already in the box. Columns whose control is not a combo box are passed over.
    for (const db::Name& column : p_.employees)
        if (auto* box = qobject_cast<QComboBox*>(control(column.text())))
            offer(box, staff);
}

void TLedgerRecordForm::PieceKeyValueChanged() { showPieceFields(); }

void TLedgerRecordForm::showPieceFields()
{
    const int row = PieceBox->currentIndex();
    // PieceFields[i] belongs to p_.shown[i], as the constructor made one field for each in that
    // order. With no piece chosen the fields are cleared.
    for (int i = 0; i < PieceFields.size(); ++i)
        PieceFields[i]->setText(row < 0 ? QString() : pieces_.value(row, p_.shown[i].second.text()).toString());
}

// 0 stands for no choice, which SaveClick passes to the check as empty text.
qint64 TLedgerRecordForm::chosenPiece() const
{
    return PieceBox->currentIndex() < 0 ? 0 : PieceBox->currentData().toLongLong();
}

void TLedgerRecordForm::SaveClick()
{
    // A code is passed on, or empty text when nothing is chosen; a warning ends the save here with
    // the focus on the box to fill in.
    if (WarnIfNotChosen(this, DepartmentBox->currentIndex() < 0 ? QString() : DepartmentBox->currentData().toString(),
                        QStringLiteral("部门"))) {
        DepartmentBox->setFocus();
        return;
    }
    const qint64 piece = chosenPiece();
    if (WarnIfNotChosen(this, piece == 0 ? QString() : QString::number(piece), p_.label)) {
        PieceBox->setFocus();
        return;
    }
    // The piece box is not one of the register's own controls, so the link has to be put into the
    // record before the frame's save runs.
    record().setValue(p_.link, piece);
    btSaveClick();
    // Outside editing the piece is remembered, so that ShowRecordPiece proposes it again when the
    // next new record is loaded.
    if (!editing())
        LedgerId = QString::number(piece);
}

RegisterDescription LedgerRecordDescription()
{
    RegisterDescription r;
    // The frame's department columns are emptied: a record's department is not read from the
    // record but through its piece, see PieceDepartment.
    r.departmentColumn = {};
    r.departmentNameColumn = {};
    r.operatorColumns = {"CZY"};
    // Runs after a row is loaded, so stepping to another record also brings its department and
    // piece into the boxes.
    r.afterLoad = [](TRegisterEditForm& w) {
        // Null while the frame loads the first row from its constructor.
        if (auto* form = qobject_cast<TLedgerRecordForm*>(&w))
            form->ShowRecordPiece();
    };
    return r;
}

// ---- Registration -----------------------------------------------------------------------------

namespace {
// The one list behind both functions below, so the registered windows and the reported class names
// cannot drift apart. The descriptions' addresses are kept in the registered callbacks and must
// live as long as these.
QList<const RegisterDescription*> ledgerRegisters()
{
    return {&EquipmentRegister(), &UsageRegister(), &RepairRegister(), &InstrumentRegister(), &CalibrationRegister()};
}
}  // namespace

void RegisterLedgerWindows()
{
    for (const RegisterDescription* d : ledgerRegisters()) {
        // FormDM is dereferenced when a window is opened, not at registration, so it need not
        // exist yet when this function runs.
        WindowRegistry::Register(d->listClass(), [d](QWidget* owner, const QStringList&) -> QWidget* {
            return d->makeList(owner, *FormDM);
        });
        // Null rows: an edit window opened by its class name has no list behind it to step
        // through.
        WindowRegistry::Register(d->editClass(), [d](QWidget* owner, const QStringList&) -> QWidget* {
            return d->makeEdit(owner, *FormDM, nullptr);
        });
    }
}

// Gives the list class and then the edit class of each register, so five registers make ten
// entries.
QStringList LedgerWindowClasses()
{
    QStringList out;
    for (const RegisterDescription* d : ledgerRegisters())
        out << d->listClass() << d->editClass();
    return out;
}

}  // namespace gsp
